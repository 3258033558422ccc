/*
 * Collides particle steps with triangle meshes in the mesh's local frame. fill() copies the faces
 * through the derived class's face() and vertex(), and update_transform() must then set the frame
 * and bounding box before intersect() is asked. A query converts both ends of the step, rejects
 * what misses the grown box, and lets contact() or crossing() walk a box tree that is built on
 * first use. Their hits are pointers into the triangle list, so they hold only until another
 * triangle is added.
 */
#include "plugins/Cataract/psys/MeshBCObject.h"

#include "math/GBox.h"
#include "math/VectorAxis.h"
#include "scene3d/meshes/GTriMesh.h"
#include "scene3d/meshes/RenderableMesh.h"

#include <algorithm>
#include <limits>

namespace
{
/// Determinants below this mean the step runs along the triangle or the
/// triangle has no area.
constexpr double kMeshLeastDeterminant = 1e-12;

Vector3D MeshCross(const Vector3D& a, const Vector3D& b)
{
    return Vector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double MeshDot(const Vector3D& a, const Vector3D& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/// Triangles a leaf of the collision tree holds at most.
constexpr int32_t kMeshLeafTriangles = 4;
/// The tree's depth is far below this for any mesh a 32-bit count holds.
constexpr int kMeshTreeStack = 96;
/// Boxes are widened by this share of their size, so that a step along a
/// face is not lost to rounding.
constexpr double kMeshBoxPadding = 1e-9;

Vector3D MeshMin(const Vector3D& a, const Vector3D& b)
{
    return Vector3D(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3D MeshMax(const Vector3D& a, const Vector3D& b)
{
    return Vector3D(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

/// Whether the segment p + s (q - p), s in [0, until], meets the box.
bool MeshSegmentMeetsBox(const Vector3D& p, const Vector3D& q, const Vector3D& lo,
                         const Vector3D& hi, double until)
{
    // Each axis trims the range of s that lies between its two planes. A step from x = 0 to 10
    // against a box from 2 to 4 keeps 0.2 to 0.4, and misses if until is 0.1.
    double s0 = 0, s1 = until;
    for (int k = 0; k < 3; ++k)
    {
        const double a = AxisValue(p, k), d = AxisValue(q, k) - a;
        const double l = AxisValue(lo, k), h = AxisValue(hi, k);
        // A step parallel to these planes cannot be divided by d; it is either between them for
        // its whole length or outside.
        if (d == 0)
        {
            if (a < l || a > h)
                return false;
            continue;
        }
        double e0 = (l - a) / d, e1 = (h - a) / d;
        if (e0 > e1)
            std::swap(e0, e1);
        s0 = std::max(s0, e0);
        s1 = std::min(s1, e1);
        if (s0 > s1)
            return false;
    }
    return true;
}
} // namespace

// A triangle without area gets a zero normal and stays in the list; the determinant tests in both
// searches reject it later. Centroid and radius are fixed here, while the corners are read again
// at each exact test.
void TriangleBCObject::add_triangle(int32_t i0, int32_t i1, int32_t i2)
{
    const Vector3D v0 = vertex(i0), v1 = vertex(i1), v2 = vertex(i2);
    BCTriangle tri;
    tri.i0 = i0;
    tri.i1 = i1;
    tri.i2 = i2;
    tri.normal = BCUnit(MeshCross(v1 - v0, v2 - v0));
    tri.centroid = (v0 + v1 + v2) * (1.0 / 3.0);
    tri.radius2 = std::max({(v0 - tri.centroid).sqlength(), (v1 - tri.centroid).sqlength(),
                            (v2 - tri.centroid).sqlength()});
    m_triangles.push_back(tri);
}

// Appends without clearing, so a second call would double the triangles. Faces that give no valid
// indices are skipped, which means a triangle's position in the list can differ from its face
// number.
void TriangleBCObject::fill()
{
    const long n = face_count();
    for (long f = 0; f < n; ++f)
    {
        int32_t idx[3];
        if (face(f, idx))
            add_triangle(idx[0], idx[1], idx[2]);
    }
}

void TriangleBCObject::ensure_tree()
{
    // The count is enough to notice a change because triangles are only ever appended, never
    // replaced or removed.
    if (m_tree_triangles == m_triangles.size() && !m_nodes.empty())
        return;
    m_nodes.clear();
    m_order.resize(m_triangles.size());
    std::vector<Vector3D> centres(m_triangles.size());
    for (size_t i = 0; i < m_triangles.size(); ++i)
    {
        m_order[i] = int32_t(i);
        centres[i] = m_triangles[i].centroid;
    }
    // Only a first estimate. Ten triangles reserve 6 nodes, but splitting into 5 + 5 and then 2 +
    // 3 twice makes 7, so the vector may still grow while building.
    m_nodes.reserve(2 * m_triangles.size() / size_t(kMeshLeafTriangles) + 1);
    build_node(0, int32_t(m_order.size()), centres);
    m_tree_triangles = m_triangles.size();
    fit_tree();
}

// Writes nodes in preorder: the node itself, its whole first subtree, then the second. The first
// child is therefore at + 1 and only the second needs an index. Nodes are addressed by index
// throughout because the recursive calls push to m_nodes and may move its storage.
int32_t TriangleBCObject::build_node(int32_t begin, int32_t end, std::vector<Vector3D>& centres)
{
    const int32_t at = int32_t(m_nodes.size());
    m_nodes.push_back(Node());
    if (end - begin <= kMeshLeafTriangles)
    {
        // A count above 0 is what marks a leaf for fit_tree() and walk_tree(); inner nodes keep 0.
        m_nodes[size_t(at)].first = begin;
        m_nodes[size_t(at)].count = end - begin;
        return at;
    }
    // Split at the median of the centroids along their widest axis.
    Vector3D lo = centres[size_t(m_order[size_t(begin)])], hi = lo;
    for (int32_t i = begin + 1; i < end; ++i)
    {
        lo = MeshMin(lo, centres[size_t(m_order[size_t(i)])]);
        hi = MeshMax(hi, centres[size_t(m_order[size_t(i)])]);
    }
    const Vector3D size = hi - lo;
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
    // Splitting by position rather than by coordinate gives two halves of nearly equal size even
    // when all centroids coincide, so the recursion ends and the depth stays logarithmic.
    const int32_t middle = begin + (end - begin) / 2;
    // Only the division around the middle is needed, not a full sort. Comparing indices on equal
    // coordinates makes the order total, so which triangles land in each half does not depend on
    // the library's partitioning.
    std::nth_element(m_order.begin() + begin, m_order.begin() + middle, m_order.begin() + end,
                     [&](int32_t a, int32_t b)
                     {
                         const double ca = AxisValue(centres[size_t(a)], axis),
                                      cb = AxisValue(centres[size_t(b)], axis);
                         return ca < cb || (ca == cb && a < b);
                     });
    build_node(begin, middle, centres);
    const int32_t second = build_node(middle, end, centres);
    m_nodes[size_t(at)].second = second;
    return at;
}

void TriangleBCObject::fit_tree()
{
    // Children follow their parent, so a backward pass sees them first.
    for (size_t n = m_nodes.size(); n-- > 0;)
    {
        Node& node = m_nodes[n];
        if (node.count > 0)
        {
            const BCTriangle& t0 = m_triangles[size_t(m_order[size_t(node.first)])];
            node.lo = node.hi = vertex(t0.i0);
            for (int32_t i = node.first; i < node.first + node.count; ++i)
            {
                const BCTriangle& t = m_triangles[size_t(m_order[size_t(i)])];
                for (const int32_t v : {t.i0, t.i1, t.i2})
                {
                    const Vector3D p = vertex(v);
                    node.lo = MeshMin(node.lo, p);
                    node.hi = MeshMax(node.hi, p);
                }
            }
        }
        else
        {
            const Node& a = m_nodes[n + 1];
            const Node& b = m_nodes[size_t(node.second)];
            node.lo = MeshMin(a.lo, b.lo);
            node.hi = MeshMax(a.hi, b.hi);
        }
        // The fixed 1e-12 gives thickness to the box of a flat, axis-aligned triangle, where the
        // relative share is 0 on one axis. Inner boxes are built from padded children and padded
        // again, so they keep enclosing them.
        const Vector3D pad = (node.hi - node.lo) * kMeshBoxPadding + Vector3D(1, 1, 1) * 1e-12;
        node.lo = node.lo - pad;
        node.hi = node.hi + pad;
    }
}

void TriangleBCObject::update_transform(int32_t)
{
    if (m_owner)
        m_frame.update(*m_owner, *m_mesh);
    // The two corners are sorted per axis because the tests in intersect() rely on the low corner
    // being the smaller on every axis.
    const GBasicBox b = m_mesh->bounding_box().bounds();
    m_box_lo =
        Vector3D(std::min(b.origin().x, b.opposite().x), std::min(b.origin().y, b.opposite().y),
                 std::min(b.origin().z, b.opposite().z));
    m_box_hi =
        Vector3D(std::max(b.origin().x, b.opposite().x), std::max(b.origin().y, b.opposite().y),
                 std::max(b.origin().z, b.opposite().z));
}

// Depth-first walk from the root at node 0; the tree must exist before the call. Each inner node
// taken off the stack puts two back, so the stack grows by one entry per level at most.
template <class Meets, class Visit>
void TriangleBCObject::walk_tree(const Vector3D& near, Meets meets, Visit visit) const
{
    int32_t stack[kMeshTreeStack];
    int top = 0;
    stack[top++] = 0;
    while (top > 0)
    {
        const int32_t n = stack[--top];
        const Node& node = m_nodes[size_t(n)];
        if (!meets(node.lo, node.hi))
            continue;
        if (node.count == 0)
        {
            // The child nearer first: its finds prune the other.
            const Node& a = m_nodes[size_t(n + 1)];
            const Node& b = m_nodes[size_t(node.second)];
            const bool a_first =
                (near - (a.lo + a.hi) * 0.5).sqlength() <= (near - (b.lo + b.hi) * 0.5).sqlength();
            // The nearer child is pushed last and so comes off first. Boxes are tested when taken
            // off, not when pushed, which lets a hit found in the nearer child rule out the
            // waiting one.
            stack[top++] = a_first ? node.second : n + 1;
            stack[top++] = a_first ? n + 1 : node.second;
            continue;
        }
        for (int32_t i = node.first; i < node.first + node.count; ++i)
            visit(m_triangles[size_t(m_order[size_t(i)])]);
    }
}

// Looks for the triangle with the smallest height of q above its plane, among those whose prism
// over the face contains q. best is left at distance when nothing is found.
const BCTriangle* TriangleBCObject::contact(const Vector3D& q, double distance, double& best)
{
    best = distance;
    const BCTriangle* hit = nullptr;
    ensure_tree();
    if (m_nodes.empty())
        return nullptr;
    // A point can hover outside a triangle's box and still be in reach, so every box is grown by
    // the full distance.
    const Vector3D reach(distance, distance, distance);
    const auto meets = [&](const Vector3D& lo_box, const Vector3D& hi_box)
    {
        const Vector3D lo = lo_box - reach, hi = hi_box + reach;
        return q.x >= lo.x && q.x <= hi.x && q.y >= lo.y && q.y <= hi.y && q.z >= lo.z &&
               q.z <= hi.z;
    };
    walk_tree(q, meets,
              [&](const BCTriangle& tri)
              {
                  const Vector3D v0 = vertex(tri.i0);
                  const double di = MeshDot(q - v0, tri.normal);
                  // A negative height means q is behind the face, which is how back faces are left
                  // out. Written as a negated condition, it also rejects a NaN.
                  if (!(di >= 0 && di < distance))
                      return;
                  const Vector3D e1 = vertex(tri.i1) - v0, e2 = vertex(tri.i2) - v0;
                  const Vector3D c = MeshCross(e2, tri.normal);
                  // den is twice the triangle's area, and a and b are the weights of the second
                  // and third corner times den, so no division is needed. For corners (0,0,0),
                  // (2,0,0), (0,2,0) and q = (0.5, 0.5, 0.1), den is 4 and a and b are 1: inside,
                  // since 1 + 1 <= 4.
                  const double den = MeshDot(e1, c);
                  if (!(den >= kMeshLeastDeterminant))
                      return;
                  const Vector3D w = q - v0;
                  const double a = MeshDot(w, c);
                  if (!(a >= 0 && a <= den))
                      return;
                  const double b = MeshDot(MeshCross(e1, w), tri.normal);
                  if (!(b >= 0 && a + b <= den))
                      return;
                  // Ties go to the lowest triangle, whatever order the tree gives.
                  if (di < best || (di == best && hit && &tri < hit))
                  {
                      best = di;
                      hit = &tri;
                  }
              });
    return hit;
}

// Finds the smallest fraction of p to q at which the step enters a front face. When nothing is
// hit, best stays at the largest double, so the returned pointer has to be checked first.
const BCTriangle* TriangleBCObject::crossing(const Vector3D& p, const Vector3D& q, double& best)
{
    best = std::numeric_limits<double>::max();
    const Vector3D r = q - p;
    // A particle that did not move has no direction to test and can cross nothing.
    if (r.sqlength() == 0)
        return nullptr;
    const Vector3D u = BCUnit(r);
    const BCTriangle* hit = nullptr;
    ensure_tree();
    if (m_nodes.empty())
        return nullptr;
    // Boxes beyond the best crossing so far hold none nearer.
    const auto meets = [&](const Vector3D& lo, const Vector3D& hi)
    { return MeshSegmentMeetsBox(p, q, lo, hi, std::min(1.0, best)); };
    walk_tree(p, meets,
              [&](const BCTriangle& tri)
              {
                  const Vector3D w = tri.centroid - p;
                  const double s = MeshDot(w, u);
                  // Cheap rejection: the squared distance from the centroid to the step's line
                  // against the bounding sphere. For w = (3,4,0) and u = (1,0,0) it is 25 - 9 =
                  // 16, so a triangle with radius2 = 9 is dropped.
                  if (w.sqlength() - s * s > tri.radius2)
                      return;
                  const Vector3D v0 = vertex(tri.i0);
                  const Vector3D t = p - v0;
                  // The start has to be on or in front of the plane and the end on or behind it.
                  if (!(MeshDot(t, tri.normal) >= 0 && MeshDot(v0 - q, tri.normal) >= 0))
                      return;
                  const Vector3D e1 = vertex(tri.i1) - v0, e2 = vertex(tri.i2) - v0;
                  const Vector3D cr = MeshCross(r, e2);
                  // den is positive only when the step runs against the normal, so back faces and
                  // parallel steps fail here. As in contact(), a and b are corner weights scaled
                  // by den.
                  const double den = MeshDot(e1, cr);
                  if (!(den >= kMeshLeastDeterminant))
                      return;
                  const double a = MeshDot(t, cr);
                  if (!(a >= 0 && a <= den))
                      return;
                  const Vector3D d = MeshCross(t, e1);
                  const double b = MeshDot(r, d);
                  if (!(b >= 0 && a + b <= den))
                      return;
                  // Dividing only after all tests have passed. For the triangle (0,0,0), (2,0,0),
                  // (0,2,0) and a step from (0.5, 0.5, 1) to (0.5, 0.5, -3), den is 16 and the
                  // fraction is 4 / 16 = 0.25.
                  const double ti = MeshDot(e2, d) / den;
                  // Ties go to the lowest triangle, whatever order the tree gives.
                  if (ti < best || (ti == best && hit && &tri < hit))
                  {
                      best = ti;
                      hit = &tri;
                  }
              });
    return hit;
}

// Contact takes precedence over crossing when both are sought. t is then the height above the
// triangle, otherwise the fraction of the step.
int TriangleBCObject::intersect(float distance, const BaseParticle& from, const BaseParticle& to,
                                float& t, vec3f& push_dir, vec3f& normal, int modes)
{
    // The box grown by the contact distance: a flat mesh has a box without
    // thickness, and a fast particle ends beyond a thin one.
    const Vector3D q = m_frame.local(to.pos);
    const Vector3D p = m_frame.local(from.pos);
    const double g = distance;
    auto inside = [&](const Vector3D& v)
    {
        return v.x >= m_box_lo.x - g && v.x <= m_box_hi.x + g && v.y >= m_box_lo.y - g &&
               v.y <= m_box_hi.y + g && v.z >= m_box_lo.z - g && v.z <= m_box_hi.z + g;
    };
    const bool end_inside = inside(q);
    if (end_inside && (modes & kBCSeekContact))
    {
        double best = 0;
        if (const BCTriangle* hit = contact(q, distance, best))
        {
            // Particles are pushed along the face normal, unlike on terrain, where the push goes
            // along the frame's up vector.
            normal = push_dir = m_frame.owner_dir(hit->normal);
            t = float(best);
            return kBCContact;
        }
    }
    if (!(modes & kBCSeekCrossing))
        return kBCNothing;
    // An end point inside the grown box already proves that the step meets it, so the slab test is
    // needed only for ends outside.
    if (!end_inside)
    {
        // The segment must meet the grown box (slabs).
        double s0 = 0, s1 = 1;
        const double lo[3] = {m_box_lo.x - g, m_box_lo.y - g, m_box_lo.z - g};
        const double hi[3] = {m_box_hi.x + g, m_box_hi.y + g, m_box_hi.z + g};
        const double a[3] = {p.x, p.y, p.z}, d[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
        for (int k = 0; k < 3; ++k)
        {
            if (d[k] == 0)
            {
                if (a[k] < lo[k] || a[k] > hi[k])
                    return kBCNothing;
                continue;
            }
            double e0 = (lo[k] - a[k]) / d[k], e1 = (hi[k] - a[k]) / d[k];
            if (e0 > e1)
                std::swap(e0, e1);
            s0 = std::max(s0, e0);
            s1 = std::min(s1, e1);
            if (s0 > s1)
                return kBCNothing;
        }
    }
    double best = 0;
    const BCTriangle* hit = crossing(p, q, best);
    if (!hit || best < 0 || best > 1)
        return kBCNothing;
    normal = push_dir = m_frame.owner_dir(hit->normal);
    t = float(best);
    return kBCCrossing;
}

// The mesh is passed on for the frame and the bounding box and kept a second time under its own
// type for reading faces and vertices.
MeshBCObject::MeshBCObject(G3D_Object* owner, RenderableMesh* mesh)
    : TriangleBCObject(owner, mesh), m_renderable(mesh)
{
}

long MeshBCObject::face_count()
{
    return m_renderable->get_faces_count();
}

// One index out of range drops the whole face. indices may be partly written by then, so callers
// must ignore it after false.
bool MeshBCObject::face(long f, int32_t indices[3])
{
    long v[3] = {0, 0, 0};
    if (!m_renderable->get_face(f, v, 3))
        return false;
    const long n = m_renderable->get_vertices_count();
    for (int k = 0; k < 3; ++k)
    {
        if (v[k] < 0 || v[k] >= n)
            return false;
        indices[k] = int32_t(v[k]);
    }
    return true;
}

Vector3D MeshBCObject::vertex(int32_t index)
{
    return m_renderable->get_vertex(index);
}

TriMeshBCObject::TriMeshBCObject(G3D_Object* owner, GTriMesh* mesh)
    : TriangleBCObject(owner, mesh), m_trimesh(mesh)
{
}

long TriMeshBCObject::face_count()
{
    return m_trimesh->GetFacesCount();
}

// Checks each corner against the vertex count as it is read, so vertex() can take the stored
// indices without testing them again.
bool TriMeshBCObject::face(long f, int32_t indices[3])
{
    for (int k = 0; k < 3; ++k)
    {
        const int i = m_trimesh->GetFaceVertexIndex(int(f), k);
        if (i < 0 || i >= m_trimesh->GetVertexCount())
            return false;
        indices[k] = i;
    }
    return true;
}

Vector3D TriMeshBCObject::vertex(int32_t index)
{
    return m_trimesh->GetVertex(index);
}
