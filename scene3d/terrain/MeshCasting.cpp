/*
 * Finds where a ray first meets a parametric mesh and reports the point, its distance and its
 * surface parameters. A check resets the members, brings the ray into the mesh's frame and clips
 * it to the bounding box. A height grid is then walked cell by cell along the ray, while other
 * meshes are searched through a hierarchy of cell boxes. Both ways end in the same triangle test,
 * which keeps the nearest hit in members that the searches read back to skip what lies farther.
 * Because of that shared state, one object can serve only one check at a time.
 */
#include "scene3d/terrain/MeshCasting.h"

#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
// A limit distance of this size means that no limit applies.
const double kNoLimit = 1e20;
} // namespace

MeshCasting::MeshCasting(ParametricMesh* mesh) : m_mesh(mesh) {}

bool MeshCasting::Cast(ParametricMesh& mesh, const Vector3D& origin, const Vector3D& direction,
                       Vector3D& hit, double& distance, float& u, float& v)
{
    MeshCasting casting(&mesh);
    // A zero point switches the limit off in Reset_fields, so this cast reaches any distance
    // although limited is passed as true. The outputs are left untouched on a miss.
    Vector3D result(0, 0, 0);
    if (!casting.check(origin, direction, result, true))
        return false;
    hit = result;
    // check works on its own copies of origin and direction, so origin is still in world
    // coordinates here, like result.
    distance = (result - origin).length();
    u = casting.hit().s;
    v = casting.hit().t;
    return true;
}

// result is read as well as written: with limited set, the point it holds on entry bounds how far
// a hit may lie. It is overwritten only on success.
bool MeshCasting::check(Vector3D origin, Vector3D direction, Vector3D& result, bool limited)
{
    if (!m_mesh || m_mesh->get_nu() < 2 || m_mesh->get_nv() < 2)
        return false;
    // Must come first, since it moves origin and direction into the mesh's frame, in which the
    // tests below work.
    Reset_fields(origin, direction, result, limited);
    Vector3D entry, exit;
    if (!Test_for_correctness(origin, direction))
        return false;
    if (!Test_for_BBox_intersect(origin, direction, entry, exit))
        return false;
    m_grid = g_cast<ProjectableMesh>(m_mesh);
    const bool hit =
        m_grid ? Make_Tracing(origin, direction, entry, exit) : Make_Checking(origin, direction);
    if (!hit)
        return false;
    return Prepare_Answer(origin, result);
}

void MeshCasting::Reset_fields(Vector3D& origin, Vector3D& direction, Vector3D point, bool limited)
{
    m_toWorld = m_mesh->make_global();
    m_identity = true;
    // An exact comparison of the 16 elements; when they all match, the ray is used as it is,
    // without an inversion and its rounding.
    for (int k = 0; k < 16 && m_identity; ++k)
        m_identity = m_toWorld[k] == Matrix3D::gHI[k];
    if (!m_identity)
    {
        const Matrix3D toLocal = m_toWorld.inversed();
        origin = toLocal * origin;
        direction = toLocal & direction;
    }
    m_limit = Intersect_Point();
    m_hit = Intersect_Point();
    m_hitT = 0;
    m_hitNow = false;
    // Measured after the transform, because a scaled mesh changes the length of the direction,
    // which is not normalised.
    m_directionLength = direction.length();
    m_nu = m_mesh->get_nu();
    m_nv = m_mesh->get_nv();
    // At least 1, as Triangle divides by these counts to get s and t.
    m_uFaces = std::max<unsigned short>(m_mesh->get_u_faces(), 1);
    m_vFaces = std::max<unsigned short>(m_mesh->get_v_faces(), 1);
    if (limited && !(point == Vector3D(0, 0, 0)))
    {
        // Measured in world coordinates, where the answer is compared.
        m_limit.point = point;
        m_limit.distance = (point - (m_identity ? origin : m_toWorld * origin)).length();
    }
    else
        m_limit.distance = kNoLimit;
}

bool MeshCasting::Test_for_correctness(const Vector3D&, const Vector3D& direction) const
{
    // Rejects a direction with no component above 1e-6 in size, and one of NaNs, before anything
    // divides by its length. It need not be of unit length, but (1e-7, 0, 0) is refused.
    return std::fabs(direction.x) > 1e-6 || std::fabs(direction.y) > 1e-6 ||
           std::fabs(direction.z) > 1e-6;
}

bool MeshCasting::Test_for_BBox_intersect(const Vector3D& origin, const Vector3D& direction,
                                          Vector3D& entry, Vector3D& exit)
{
    // The axis-aligned hull of the mesh's box, widened a little so that a
    // flat or upright mesh (a box without thickness) is met too.
    const GBox box = m_mesh->bounding_box();
    Vector3D lo = box.get_vertex(0), hi = lo;
    for (int v = 1; v < 8; ++v)
    {
        const Vector3D p = box.get_vertex(v);
        lo = Vector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    const double pad = 1e-9 * (1 + (hi - lo).length() + lo.length());
    // The range of ray parameters inside the box, narrowed axis by axis. With origin x = -5,
    // direction x = 2 and a slab from 0 to 10, the x axis leaves 2.5 to 7.5.
    double t0 = -1e300, t1 = 1e300;
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    const double l[3] = {lo.x - pad, lo.y - pad, lo.z - pad};
    const double h[3] = {hi.x + pad, hi.y + pad, hi.z + pad};
    for (int a = 0; a < 3; ++a)
    {
        // Parallel to this pair of planes: the axis cannot narrow the range, it can only rule the
        // ray out.
        if (d[a] == 0)
        {
            if (o[a] < l[a] || o[a] > h[a])
                return false;
            continue;
        }
        double ta = (l[a] - o[a]) / d[a], tb = (h[a] - o[a]) / d[a];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 > t1 || t1 < 0)
        return false;
    // An origin inside the box becomes the entry itself, so the part behind it is not searched.
    entry = t0 >= 0 ? origin + direction * t0 : origin;
    exit = origin + direction * t1;
    return true;
}

bool MeshCasting::Make_Checking(const Vector3D& origin, const Vector3D& direction)
{
    // Squares of cells whose boxes the ray misses, or meets only beyond
    // the nearest hit so far, are passed over.
    const std::shared_ptr<const ParametricMesh::CellBoxes> boxes = m_mesh->cell_boxes();
    Intersect_Point scratch;
    bool any = false;
    const double o[3] = {origin.x, origin.y, origin.z};
    // A zero component gives an infinity. Planes on both sides of the origin then leave the range
    // open, planes on one side empty it, and a NaN arises only when a plane passes through the
    // origin.
    const double inv[3] = {1 / direction.x, 1 / direction.y, 1 / direction.z};
    const auto Meets = [&](const float* box)
    {
        // Starting the upper end at the nearest hit makes boxes that begin beyond it fail the
        // test.
        double t0 = 0, t1 = m_hitNow ? m_hitT : 1e300;
        for (int a = 0; a < 3; ++a)
        {
            double ta = (box[a] - o[a]) * inv[a], tb = (box[3 + a] - o[a]) * inv[a];
            if (std::isnan(ta) || std::isnan(tb))
            {
                // Parallel to the slab: inside or not.
                if (o[a] < box[a] || o[a] > box[3 + a])
                    return false;
                continue;
            }
            if (ta > tb)
                std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
        }
        return t0 <= t1;
    };
    const long uf = m_uFaces, vf = m_vFaces;
    // Visits one square of the hierarchy and recurses into its children; the lambda receives
    // itself as self, since it cannot name itself. Level 0 covers cells directly, and higher
    // levels cover squares of the level below.
    const auto Square = [&](auto& self, int level, long bu, long bv) -> void
    {
        const ParametricMesh::CellBoxes::Level& L = boxes->levels[size_t(level)];
        if (!Meets(&L.box[size_t(bu * L.nbv + bv) * 6]))
            return;
        if (level == 0)
        {
            // Both triangles of each cell are tested even after a hit, as a later one may be
            // nearer. The minimum cuts off squares that overhang the mesh's edge.
            for (long u = bu * L.side; u < std::min(uf, bu * L.side + L.side); ++u)
                for (long v = bv * L.side; v < std::min(vf, bv * L.side + L.side); ++v)
                    for (short k = 0; k < 2; ++k)
                        any |= Get_ray_patch_intersection(
                            origin, direction, static_cast<unsigned short>(u),
                            static_cast<unsigned short>(v), k, scratch);
            return;
        }
        const ParametricMesh::CellBoxes::Level& C = boxes->levels[size_t(level - 1)];
        // Children along one side of a square. With sides of 32 and 8 cells f is 4, so square 1
        // covers children 4 to 7.
        const long f = L.side / C.side;
        for (long cu = bu * f; cu < std::min(C.nbu, bu * f + f); ++cu)
            for (long cv = bv * f; cv < std::min(C.nbv, bv * f + f); ++cv)
                self(self, level - 1, cu, cv);
    };
    if (!boxes)
        return false;
    const int top = int(boxes->levels.size()) - 1;
    const ParametricMesh::CellBoxes::Level& T = boxes->levels[size_t(top)];
    for (long bu = 0; bu < T.nbu; ++bu)
        for (long bv = 0; bv < T.nbv; ++bv)
            Square(Square, top, bu, bv);
    return any;
}

bool MeshCasting::Make_Tracing(const Vector3D& origin, const Vector3D& direction,
                               const Vector3D& entry, const Vector3D& exit)
{
    ProjectableMesh* grid = m_grid;
    // Closed grids join their last nodes back to the first. The walk reads row i + 1 and column j
    // + 1 without wrapping, whereas Make_Checking reaches its corners through wrapped indices.
    if (grid->get_closedu() || grid->get_closedv())
        return Make_Checking(origin, direction);
    // Cells are met in the order of the ray: once a hit lies before the
    // next cell's part of the ray, nothing later can be nearer.
    const Vector3D span = exit - entry;
    // tEntry and tSpan convert a parameter of the entry-exit segment into one of the ray. For a
    // direction of length 2, entry 6 away and exit 16 away, they are 3 and 5, so 0.5 on the
    // segment is 5.5 on the ray.
    const double tEntry = m_directionLength > 0 ? ((entry - origin) & direction) /
                                                      (m_directionLength * m_directionLength)
                                                : 0;
    const double tSpan = (span & direction) / (m_directionLength * m_directionLength);
    const float x0 = grid->get_x(0), y0 = grid->get_y(0);
    const float dx = grid->get_dx(), dy = grid->get_dy();
    // walk_cells takes a plain function and a data pointer, so what Visit needs travels in this
    // struct. Its pointers refer to arguments and locals of this call, which outlive the walk.
    struct Walk
    {
        MeshCasting* self;
        const Vector3D *origin, *direction;
        const ProjectableMesh* grid;
        double tEntry, tSpan;
        float x0, y0, dx, dy;
        Intersect_Point scratch;
        bool any = false;
        const Vector3D *entry, *span;
        static bool Visit(void* data, long i, long j, double t0, double t1)
        {
            Walk& w = *static_cast<Walk*>(data);
            MeshCasting& m = *w.self;
            // True ends the walk: the kept hit lies before the point where the ray enters this
            // cell.
            if (m.m_hitNow && m.m_hitT < w.tEntry + t0 * w.tSpan)
                return true;
            const float* r0 = (*w.grid)[i];
            const float* r1 = (*w.grid)[i + 1];
            // The corners as get_vertex gives them.
            const double xa = w.x0 + float(i) * w.dx, xb = w.x0 + float(i + 1) * w.dx;
            const double ya = w.y0 + float(j) * w.dy, yb = w.y0 + float(j + 1) * w.dy;
            const Vector3D p00(xa, ya, r0[j]), p01(xa, yb, r0[j + 1]);
            const Vector3D p10(xb, ya, r1[j]), p11(xb, yb, r1[j + 1]);
            const auto ci = static_cast<unsigned short>(i), cj = static_cast<unsigned short>(j);
            // Over each triangle the height of the segment above the
            // triangle's plane is linear in the segment's parameter: a
            // triangle is tested only where that height changes its sign
            // (or comes near 0) over the part of the segment above it.
            const Vector3D& S = *w.entry;
            const Vector3D& D = *w.span;
            // Position within the cell, 0 to 1 along each side, as a linear function of the
            // segment parameter.
            const double u0 = (S.x - xa) / (xb - xa), du = D.x / (xb - xa);
            const double v0 = (S.y - ya) / (yb - ya), dv = D.y / (yb - ya);
            const double z00 = r0[j], z01 = r0[j + 1], z10 = r1[j], z11 = r1[j + 1];
            // Height of the segment above the plane of triangle k. Triangle 0 is the half with u +
            // v up to 1, built from z00, and triangle 1 is the other half, built from z11.
            const auto Gap = [&](double t, int k)
            {
                const double u = u0 + t * du, v = v0 + t * dv;
                const double plane = k == 0 ? z00 + u * (z10 - z00) + v * (z01 - z00)
                                            : z11 + (1 - u) * (z01 - z11) + (1 - v) * (z10 - z11);
                return S.z + t * D.z - plane;
            };
            // Grows with the heights involved, so that rounding does not drop a triangle the ray
            // just touches; the exact decision is left to Triangle.
            const double margin =
                1e-7 * (1 + std::fabs(z00) + std::fabs(z11) + std::fabs(S.z) + std::fabs(D.z));
            // The parameter where the segment crosses the diagonal u + v = 1.
            const double g0 = u0 + v0 - 1 + t0 * (du + dv), g1 = u0 + v0 - 1 + t1 * (du + dv);
            for (int k = 0; k < 2; ++k)
            {
                double ta = t0, tb = t1;
                const bool in0 = k == 0 ? g0 <= 1e-9 : g0 >= -1e-9;
                const bool in1 = k == 0 ? g1 <= 1e-9 : g1 >= -1e-9;
                if (!in0 && !in1)
                    continue;
                // The segment changes halves inside the cell, so the range is cut at the diagonal.
                // For g0 = -0.2, g1 = 0.6, t0 = 0.1 and t1 = 0.5 the cut is at 0.2: triangle 0
                // ends there and triangle 1 starts there.
                if (in0 != in1 && g0 != g1)
                {
                    const double td = t0 + (t1 - t0) * g0 / (g0 - g1);
                    (in0 ? tb : ta) = td;
                }
                const double ga = Gap(ta, k), gb = Gap(tb, k);
                if ((ga > margin && gb > margin) || (ga < -margin && gb < -margin))
                    continue;
                // The full ray is passed, not the clipped segment, so the hit parameters compare
                // with m_hitT. The corner order must match Get_ray_patch_intersection, because
                // Triangle derives s and t from it.
                if (k == 0)
                    w.any |=
                        m.Triangle(*w.origin, *w.direction, p00, p01, p10, ci, cj, 0, w.scratch);
                else
                    w.any |=
                        m.Triangle(*w.origin, *w.direction, p01, p11, p10, ci, cj, 1, w.scratch);
            }
            return false;
        }
    } walk{this, &origin, &direction, grid, tEntry, tSpan,  x0,
           y0,   dx,      dy,         {},   false,  &entry, &span};
    grid->walk_cells(entry, exit, &Walk::Visit, &walk);
    return walk.any;
}

bool MeshCasting::Get_ray_patch_intersection(const Vector3D& origin, const Vector3D& direction,
                                             unsigned short i, unsigned short j, short k,
                                             Intersect_Point& found)
{
    // The wrap closes the seam: with 8 nodes, cell 7 of a closed mesh joins node 7 to node 0. On
    // an open mesh the last cell stops one node earlier and nothing wraps.
    const auto u1 = static_cast<unsigned short>((i + 1) % m_nu);
    const auto v1 = static_cast<unsigned short>((j + 1) % m_nv);
    if (k == 0)
        return Triangle(origin, direction, m_mesh->get_vertex(i, j), m_mesh->get_vertex(i, v1),
                        m_mesh->get_vertex(u1, j), i, j, 0, found);
    return Triangle(origin, direction, m_mesh->get_vertex(i, v1), m_mesh->get_vertex(u1, v1),
                    m_mesh->get_vertex(u1, j), i, j, 1, found);
}

bool MeshCasting::Triangle(const Vector3D& origin, const Vector3D& direction, const Vector3D& A,
                           const Vector3D& B, const Vector3D& C, unsigned short i, unsigned short j,
                           short k, Intersect_Point& found)
{
    // The ray against the plane of the triangle, then the barycentric
    // weights of the crossing in three dimensions, so that upright and
    // mirrored grids are met as well as height fields.
    const Vector3D e1 = B - A, e2 = C - A;
    // Between vectors * is the cross product and & the dot product. The sign of det is not tested,
    // so a triangle is hit from either side.
    const Vector3D p = direction * e2;
    const double det = e1 & p;
    // Makes the parallel test relative to the lengths of the edges and the direction, so it does
    // not depend on the mesh's scale.
    const double scale2 = e1.sqlength() * e2.sqlength() * m_directionLength * m_directionLength;
    if (!(det * det > 1e-24 * scale2))
        return false; // parallel to the plane, or a degenerate triangle
    const Vector3D q = origin - A;
    const double beta = (q & p) / det;
    const Vector3D r = q * e1;
    const double gamma = (direction & r) / det;
    const double t = (e2 & r) / det;
    const double tol = 1e-12;
    // The small tolerance lets a ray through a shared edge count for its triangles instead of
    // slipping between them; a negative t lies behind the origin.
    if (beta < -tol || gamma < -tol || beta + gamma > 1 + tol || t < 0)
        return false;
    const Vector3D hit = origin + direction * t;
    found.point = hit;
    found.i = i;
    found.j = j;
    found.distance = (hit - origin).length();
    if (k == 0)
    {
        // Here B is one step in v from A and C one step in u, so gamma moves s and beta moves t.
        // With i = 3, gamma = 0.5 and 10 faces, s is 0.35.
        found.s = float((i + std::clamp(gamma, 0.0, 1.0)) / m_uFaces);
        found.t = float((j + std::clamp(beta, 0.0, 1.0)) / m_vFaces);
    }
    else
    {
        // A = (i, j + 1), B = (i + 1, j + 1), C = (i + 1, j).
        found.s = float((i + std::clamp(beta + gamma, 0.0, 1.0)) / m_uFaces);
        // Only C lies back at j. With j = 2, gamma = 0.5 and 10 faces, t is 0.25.
        found.t = float((j + 1 - std::clamp(gamma, 0.0, 1.0)) / m_vFaces);
    }
    // On equal t the triangle tested later wins. A farther hit still returns true but leaves the
    // kept one alone.
    if (!m_hitNow || t <= m_hitT)
    {
        m_hit = found;
        m_hitT = t;
        m_found = m_hitNow = true;
    }
    return true;
}

bool MeshCasting::Prepare_Answer(const Vector3D& origin, Vector3D& result)
{
    // m_hit keeps its point in the mesh's frame; only the result is given in world coordinates.
    const Vector3D worldHit = m_identity ? m_hit.point : m_toWorld * m_hit.point;
    const Vector3D worldOrigin = m_identity ? origin : m_toWorld * origin;
    // Testing the nearest hit is enough, as others on the ray lie no closer. A hit exactly at the
    // limit is accepted.
    if (m_limit.distance < kNoLimit && (worldHit - worldOrigin).length() > m_limit.distance)
        return false;
    result = worldHit;
    return true;
}
