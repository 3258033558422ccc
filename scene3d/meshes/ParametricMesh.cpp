/*
 * Answers the geometry, picking, drawing and streaming questions of a vertex grid whose nodes come
 * from virtual methods. Flat vertex numbers run along u first, and each cell splits into two
 * triangles. Wireframe drawing and wireframe picking walk the same grid lines at the same step, so
 * a line that is not drawn cannot be picked. The bounding box and the box hierarchy are made on
 * demand and kept, so code that moves vertices must drop them with reset_bounding_box. The sub
 * mesh at the end stores a window and passes its vertex access on to a parent mesh.
 */
#include "scene3d/meshes/ParametricMesh.h"

#include "base/GException.h"
#include "base/Geometry.h"
#include "base/TGVector.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "math/GBox.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRenderer.h"
#include "scene3d/meshes/ParametricMeshRenderer.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// The null builder fits an abstract class: streams cannot create one, while ParametricSubMesh
// below passes a real builder.
G3D_IMPLEMENT_ANIMATABLE_META(ParametricMesh, RenderableMesh, nullptr)

namespace
{
constexpr unsigned kOutOfRangeText = 12152;
} // namespace

ParametricMesh::ParametricMesh()
{
    set_state(SelectionDisplayBit, 1);
}

ParametricMesh::ParametricMesh(NoAreaFollowing tag) : RenderableMesh(tag)
{
    set_state(SelectionDisplayBit, 1);
}

// Written out by hand because the mutex member cannot be copied. The cell boxes start empty too
// and are made again from the copy's own vertices. A new data member has to be added to this list
// or copies lose it.
ParametricMesh::ParametricMesh(const ParametricMesh& other)
    : RenderableMesh(other), m_autoDetails(other.m_autoDetails), m_closedu(other.m_closedu),
      m_closedv(other.m_closedv), m_doubleSided(other.m_doubleSided), m_smoothed(other.m_smoothed),
      m_meshStep(other.m_meshStep)
{
}

ParametricMesh::~ParametricMesh() = default;

namespace
{
// Held only around the cached boxes' pointers: drawing threads ask for a
// mesh's box while another may be making it.
std::mutex gBoxLock;
} // namespace

// The two locks are taken one after the other, not nested, so this method imposes no lock order. A
// caller still holding the shared pointer from cell_boxes keeps the old hierarchy alive after the
// reset.
void ParametricMesh::reset_bounding_box()
{
    {
        std::lock_guard<std::mutex> lock(gBoxLock);
        m_box.reset();
    }
    std::lock_guard<std::mutex> lock(m_cellBoxesLock);
    m_cellBoxes.reset();
}

// Builds the lowest level from the vertices and each higher level from the one below. The lock is
// held for the whole build, so a second thread waits and gets the finished result. The mutex is
// not recursive, so a get_vertex override must not call cell_boxes or reset_bounding_box on the
// same mesh.
std::shared_ptr<const ParametricMesh::CellBoxes> ParametricMesh::cell_boxes()
{
    std::lock_guard<std::mutex> lock(m_cellBoxesLock);
    if (m_cellBoxes)
        return m_cellBoxes;
    const long uf = get_u_faces(), vf = get_v_faces(), nu = get_nu(), nv = get_nv();
    // A mesh without faces gives null, which callers must test for. Nothing is cached then, so the
    // next call looks at the face counts again.
    if (uf < 1 || vf < 1)
        return nullptr;
    constexpr long kSide = 2, kFactor = 4;
    auto boxes = std::make_shared<CellBoxes>();
    CellBoxes::Level first;
    first.side = kSide;
    // Rounded up so that leftover cells get a square: 5 faces make 3 squares, the last one cell
    // wide.
    first.nbu = (uf + kSide - 1) / kSide;
    first.nbv = (vf + kSide - 1) / kSide;
    first.box.resize(size_t(first.nbu * first.nbv) * 6);
    for (size_t k = 0; k < first.box.size(); k += 6)
        for (int a = 0; a < 3; ++a)
        {
            // Each box starts inside out, low at the largest float and high at the lowest, so the
            // first point sets both ends.
            first.box[k + a] = 3.4028234663852886e38f;
            first.box[k + 3 + a] = -3.4028234663852886e38f;
        }
    const auto Grow = [](float* b, const Vector3D& p)
    {
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a)
        {
            // Converting a double to float can round it inwards. One float step outwards keeps the
            // exact point inside the box.
            b[a] = std::min(b[a], float(std::nextafter(float(c[a]), -3.4e38f)));
            b[3 + a] = std::max(b[3 + a], float(std::nextafter(float(c[a]), 3.4e38f)));
        }
    };
    for (long u = 0; u < uf; ++u)
        for (long v = 0; v < vf; ++v)
        {
            // Squares are numbered with v running fastest, unlike vertices. With nbv 4, cell (5,
            // 3) falls in square 2 * 4 + 1 = 9, whose six floats start at 54.
            float* b = &first.box[size_t((u / kSide) * first.nbv + v / kSide) * 6];
            // All four corners count, so neighbouring squares overlap on their shared nodes. The
            // modulo closes a closed direction: with nu 8, face 7 spans nodes 7 and 0.
            for (long du = 0; du < 2; ++du)
                for (long dv = 0; dv < 2; ++dv)
                    Grow(b, get_vertex(static_cast<unsigned short>((u + du) % nu),
                                       static_cast<unsigned short>((v + dv) % nv)));
        }
    boxes->levels.push_back(std::move(first));
    // Stops once a level has at most 2 squares each way. For 100 faces the counts along that
    // direction go 50, 13, 4, 1.
    while (boxes->levels.back().nbu > 2 || boxes->levels.back().nbv > 2)
    {
        // This reference points into the vector, so it must not be used after the push_back below,
        // which may move the levels.
        const CellBoxes::Level& c = boxes->levels.back();
        CellBoxes::Level up;
        up.side = c.side * kFactor;
        up.nbu = (c.nbu + kFactor - 1) / kFactor;
        up.nbv = (c.nbv + kFactor - 1) / kFactor;
        up.box.resize(size_t(up.nbu * up.nbv) * 6);
        for (size_t k = 0; k < up.box.size(); k += 6)
            for (int a = 0; a < 3; ++a)
            {
                up.box[k + a] = 3.4028234663852886e38f;
                up.box[k + 3 + a] = -3.4028234663852886e38f;
            }
        for (long i = 0; i < c.nbu; ++i)
            for (long j = 0; j < c.nbv; ++j)
            {
                const float* from = &c.box[size_t(i * c.nbv + j) * 6];
                float* to = &up.box[size_t((i / kFactor) * up.nbv + j / kFactor) * 6];
                for (int a = 0; a < 3; ++a)
                {
                    // No further widening is needed here, since the lower boxes were already
                    // rounded outwards.
                    to[a] = std::min(to[a], from[a]);
                    to[3 + a] = std::max(to[3 + a], from[3 + a]);
                }
            }
        boxes->levels.push_back(std::move(up));
    }
    m_cellBoxes = boxes;
    return m_cellBoxes;
}

void ParametricMesh::create_bounding_box()
{
    // The base class is named explicitly: a virtual call would come back to bounding_box and from
    // there to this method without end.
    cache_box(G3D_Object::bounding_box());
}

void ParametricMesh::cache_box(const GBox& box)
{
    // Allocated before the lock is taken, so other threads wait for little more than the pointer
    // change.
    auto made = std::make_unique<GBox>(box);
    std::lock_guard<std::mutex> lock(gBoxLock);
    m_box = std::move(made);
}

GBox ParametricMesh::bounding_box()
{
    {
        // The box is copied out while the lock is held, because another thread may reset the
        // pointer right afterwards.
        std::lock_guard<std::mutex> lock(gBoxLock);
        if (m_box)
            return *m_box;
    }
    // Two threads may make it at once; both make the same box.
    create_bounding_box();
    {
        // A reset can fall between making the box and this second look. The last line then
        // computes a box without caching it.
        std::lock_guard<std::mutex> lock(gBoxLock);
        if (m_box)
            return *m_box;
    }
    return G3D_Object::bounding_box();
}

void ParametricMesh::object_modified()
{
    RenderableMesh::object_modified();
    // This counts changes but does not itself drop the cached boxes, which is the work of
    // reset_bounding_box.
    ++m_version;
}

void ParametricMesh::draw(GRenderer& renderer, RendererType type)
{
    if (get_invisible())
        return;
    RenderableMesh::draw(renderer, type);
    if (type == RendererType::Wireframe)
    {
        draw_line(renderer);
        return;
    }
    if (type == RendererType::Skeleton)
    {
        renderer.putBox(bounding_box());
        return;
    }
    if (!must_render(renderer, type))
        return;
    begin_render(renderer, true);
    auto* filled = dynamic_cast<GFilledPolygonRenderer*>(&renderer);
    // The renderer's smoothing flag is saved, set to this mesh's value for the run and put back,
    // so that objects drawn later do not inherit it. A return added in between would have to
    // restore it and call end_render.
    const bool smoothed = filled && filled->get_smoothed_normal();
    if (filled)
        filled->set_smoothed_normal(m_smoothed != 0);
    ParametricMeshRenderer(*this, renderer).run();
    if (filled)
        filled->set_smoothed_normal(smoothed);
    end_render(renderer);
}

void ParametricMesh::draw_line(GRenderer& renderer)
{
    RGB_Color color;
    ObjectSelector* selector = ObjectSelector::Get();
    // When the selector gives no colour, no grid lines are drawn at all.
    if (!selector->get_color(color, this, 0))
        return;
    // In modes other than 0 and 2 both colours stay equal, so the facing test below has no visible
    // effect. In those two modes (200, 100, 51) becomes (100, 50, 25).
    RGB_Color back = color;
    const int mode = selector->get_draw_mode();
    if (mode == 0 || mode == 2)
    {
        back.red = static_cast<unsigned char>(color.red / 2);
        back.green = static_cast<unsigned char>(color.green / 2);
        back.blue = static_cast<unsigned char>(color.blue / 2);
    }
    WalkGridLines(
        *this,
        [&](unsigned short u0, unsigned short v0, unsigned short u1, unsigned short v1)
        {
            const Vector3D a = get_vertex(u0, v0);
            const Vector3D b = get_vertex(u1, v1);
            const Vector3D n = Normal(u1, v1) * -1.0;
            // The normal was negated, so this holds when the normal points away from the eye or is
            // edge-on within 0.001. Only the end point b is tested, and its result colours the
            // whole segment.
            const bool away = (n & renderer.fromLocalPointToEye(b)) >= -0.001;
            renderer.putLine(a, b, away ? back : color);
            return true;
        },
        [&] { return !renderer.interrupted(); });
}

bool ParametricMesh::in_lines(const Projector& projector, GPoint pixel)
{
    bool hit = false;
    WalkGridLines(
        *this,
        [&](unsigned short u0, unsigned short v0, unsigned short u1, unsigned short v1)
        {
            Vector3D a = get_vertex(u0, v0);
            Vector3D b = get_vertex(u1, v1);
            // The clipping test comes first, so a segment it rejects is not projected to pixels.
            if (projector.clipping_volume().clip_segment(a, b) &&
                GTools::line_contains_point(projector.getPixel(a), projector.getPixel(b), 4, pixel))
                hit = true;
            // Returning false on the first hit ends the walk over both directions.
            return !hit;
        },
        [] { return true; });
    return hit;
}

bool ParametricMesh::in(const Projector& projector, const GPoint& mouse)
{
    RendererType type = RendererType::BoundingBoxes;
    // Without a renderer type for the pointed view port, or with a type that does not draw lines,
    // the usual object picking decides.
    if (!ViewPortSettings::RendererTypeOf(PointedViewport(), type) || !IsLineDrawing(type))
        return G3D_Object::in(projector, mouse);
    switch (type)
    {
    case RendererType::Wireframe:
    {
        const Vector3D origin = projector.pixelToLocal(mouse);
        const Vector3D direction = projector.fromPixelToEye(mouse);
        // The whole sight line: the box may lie on either side of the view plane.
        double t1 = 0, t2 = 0;
        // The box test is cheap and comes first, so the grid is walked just for sight lines that
        // meet the box.
        return bounding_box().intersect(origin, direction, t1, t2) && in_lines(projector, mouse);
    }
    case RendererType::BoundingBoxes:
    case RendererType::Skeleton:
    {
        const GBox box = bounding_box();
        // The 12 box edges are tested one by one, so pointing at the middle of a box face, away
        // from its edges, is no hit.
        for (int i = 0; i < 12; ++i)
        {
            Vector3D a, b;
            box.edge(i, a, b);
            if (projector.clipping_volume().clip_segment(a, b) &&
                GTools::line_contains_point(projector.getPixel(a), projector.getPixel(b), 4, mouse))
                return true;
        }
        return false;
    }
    default:
        return findVisitedObject(projector, mouse) != nullptr;
    }
}

PixelMap* ParametricMesh::get_2D_representation(const GRect& rect)
{
    const int nu = get_nu(), nv = get_nv();
    // If either side of the rectangle is below n, both become n. A grid of 11 by 5 nodes in an 8
    // by 20 rectangle gives a 10 by 10 picture.
    const int n = std::max(0, std::max(nu, nv) - 1);
    int w = std::max(0, int(rect.width())), h = std::max(0, int(rect.height()));
    if (w < n || h < n)
        w = h = n;
    auto* map = new PixelMap(w, h, PixelMap::RGB);
    const RGB_Color ground(30, 60, 30), line(255, 255, 255);
    // A line falls where the accumulated grid spacing passes a whole step.
    std::vector<char> column(size_t(w), 0);
    // Starting at 1 puts a line on the first column. With 5 nodes over 8 pixels the spacing is
    // 0.5, so lines fall on columns 0, 2, 4 and 6, and the last grid line would lie just past the
    // edge.
    double acc = 1;
    for (int x = 0; x < w; ++x)
    {
        if (acc >= 1)
        {
            column[size_t(x)] = 1;
            acc -= std::floor(acc);
        }
        acc += double(nu - 1) / w;
    }
    acc = 1;
    for (int y = 0; y < h; ++y)
    {
        const bool row = acc >= 1;
        if (row)
            acc -= std::floor(acc);
        acc += double(nv - 1) / h;
        for (int x = 0; x < w; ++x)
            map->set_pixel(x, y, row || column[size_t(x)] ? line : ground);
    }
    return map;
}

void ParametricMesh::display_selection(unsigned char on)
{
    set_state(SelectionDisplayBit, on);
}

short ParametricMesh::get_mesh_step() const
{
    // The level of detail acts as a percentage: a step of 10 at 50 becomes 10 / 0.5 = 20, and
    // above 100 the step is unchanged. At 0 a fixed 50 avoids the division by zero.
    const short base = m_autoDetails ? get_auto_step() : m_meshStep;
    const int lod = GRenderer::GetAdaptiveLOD();
    if (lod > 100)
        return base;
    const double x = lod * 0.01;
    if (x == 0)
        return 50;
    return short(base / x);
}

void ParametricMesh::get_parametric_coordinats(long u, long v, double& s, double& t)
{
    // Dividing by faces rather than nodes makes both ends fit. In an open direction of 5 nodes,
    // node 4 gives 4 / 4 = 1. In a closed one of 8, node 7 gives 0.875 and 1 is node 0 again.
    const unsigned short uf = get_u_faces(), vf = get_v_faces();
    s = uf ? double(u) / uf : 0.0;
    t = vf ? double(v) / vf : 0.0;
}

void ParametricMesh::get_parametric_coordinates(long vertex, float& s, float& t) const
{
    const long nu = get_nu();
    if (nu == 0)
    {
        s = t = 0;
        return;
    }
    const unsigned short uf = get_u_faces(), vf = get_v_faces();
    s = uf ? float(double(vertex % nu) / uf) : 0.0f;
    t = vf ? float(double(vertex / nu) / vf) : 0.0f;
}

namespace
{
// Cell and fraction of a parametric coordinate along one direction.
void Locate(double s, unsigned short faces, unsigned short count, bool closed, unsigned short& i,
            unsigned short& next, double& f)
{
    // With 4 faces, 0.6 gives x = 2.4, so cell 2 and fraction 0.4. At exactly 1 an open direction
    // of 5 nodes gives node 4 twice with fraction 0, and a closed one of 8 wraps to node 0.
    const double x = s * faces;
    long k = long(x);
    f = x - double(k);
    if (!closed && count > 0 && k > long(count) - 1)
        k = long(count) - 1;
    i = static_cast<unsigned short>(count ? (closed ? k % count : k) : 0);
    long n = long(i) + 1;
    if (n >= long(count))
        n = closed ? 0 : long(count) - 1;
    next = static_cast<unsigned short>(n < 0 ? 0 : n);
}
} // namespace

Vector3D ParametricMesh::interpolate(double s, double t, bool normals)
{
    // Written as a negated test so that NaN, which fails each comparison, throws as well.
    if (!(s >= 0 && s <= 1 && t >= 0 && t <= 1))
        throw GLibraryException(kOutOfRangeText);
    unsigned short i, in, j, jn;
    double fs, ft;
    Locate(s, get_u_faces(), get_nu(), m_closedu, i, in, fs);
    Locate(t, get_v_faces(), get_nv(), m_closedv, j, jn, ft);
    auto corner = [&](unsigned short u, unsigned short v)
    { return normals ? Normal(u, v) : get_vertex(u, v); };
    const Vector3D p0 = corner(i, j), p1 = corner(in, j);
    const Vector3D p2 = corner(i, jn), p3 = corner(in, jn);
    const Vector3D a = p0 + (p1 - p0) * fs;
    const Vector3D b = p2 + (p3 - p2) * fs;
    return a + (b - a) * ft;
}

Vector3D ParametricMesh::position_from_parametric_coordinates(double s, double t)
{
    return interpolate(s, t, false);
}

Vector3D ParametricMesh::interpolate_normal(double s, double t)
{
    return interpolate(s, t, true);
}

Vector3D ParametricMesh::normal_from_parametric_coordinates(double s, double t)
{
    // Blending shortens normals: halfway between two perpendicular unit normals the length is
    // about 0.71, hence the normalizing.
    return interpolate_normal(s, t).normalized();
}

void ParametricMesh::get_position_derivative(int u, int v, Vector3D& du, Vector3D& dv)
{
    const int nu = get_nu(), nv = get_nv();
    // The last node of an open direction has no next node, so the difference of the last cell is
    // used. In a closed direction the next node wraps to 0 instead. A single open node ends up as
    // its own neighbour and gives a zero derivative.
    if (!m_closedu && u >= nu - 1)
        u = nu - 2;
    if (!m_closedv && v >= nv - 1)
        v = nv - 2;
    u = std::max(u, 0);
    v = std::max(v, 0);
    const int un = u < nu - 1 ? u + 1 : 0;
    const int vn = v < nv - 1 ? v + 1 : 0;
    const Vector3D p = get_vertex(static_cast<unsigned short>(u), static_cast<unsigned short>(v));
    du = (get_vertex(static_cast<unsigned short>(un), static_cast<unsigned short>(v)) - p) * nu;
    dv = (get_vertex(static_cast<unsigned short>(u), static_cast<unsigned short>(vn)) - p) * nv;
}

Vector3D ParametricMesh::get_vertex(long index)
{
    // Undoes the numbering u + v * nu: with nu 5, index 13 is column 3 of row 2. The zero test
    // guards the division, but the index itself is not checked and must lie within the vertex
    // count.
    const long nu = get_nu();
    if (nu == 0)
        return Vector3D();
    return get_vertex(static_cast<unsigned short>(index % nu),
                      static_cast<unsigned short>(index / nu));
}

Vector3D ParametricMesh::get_normal(long index)
{
    const long nu = get_nu();
    if (nu == 0)
        return Vector3D(0, 0, 1);
    return Normal(static_cast<unsigned short>(index % nu), static_cast<unsigned short>(index / nu));
}

long ParametricMesh::nearest_vertex(const Vector3D& point)
{
    const unsigned short nu = get_nu(), nv = get_nv();
    long best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (unsigned short u = 0; u < nu; ++u)
        for (unsigned short v = 0; v < nv; ++v)
        {
            // Squared distances order points just as distances do, without a root. The strict
            // comparison keeps the first of equally near vertices, the one with the lower u, and
            // an empty grid gives 0.
            const double d = (get_vertex(u, v) - point).sqlength();
            if (d < bestDistance)
            {
                bestDistance = d;
                best = u + long(v) * nu;
            }
        }
    return best;
}

bool ParametricMesh::get_face(long face, long* vertices, int count)
{
    if (face < 0 || face >= get_faces_count() || count != 3 || !vertices)
        return false;
    const long nu = get_nu(), nv = get_nv();
    const long uf = get_u_faces();
    // Cells are counted by faces per row but vertices by nodes per row, which differ in an open
    // mesh. With nu 5 and 4 faces along u, face 11 is the second half of cell 5, at column 1 of
    // row 1, and gives vertices 6, 12 and 11.
    const long cell = face / 2;
    const long row = cell / uf, column = cell % uf;
    const long nextColumn = column + 1 >= nu ? 0 : column + 1;
    const long nextRow = row + 1 >= nv ? 0 : row + 1;
    const long a = column + row * nu, b = nextColumn + row * nu;
    const long d = column + nextRow * nu, e = nextColumn + nextRow * nu;
    vertices[0] = a;
    if (face % 2 == 0)
    {
        vertices[1] = b;
        vertices[2] = e;
    }
    else
    {
        vertices[1] = e;
        vertices[2] = d;
    }
    return true;
}

void ParametricMesh::neighbouring_vertices(long vertex, TGSortedVector<long>& set)
{
    RenderableMesh::neighbouring_vertices(vertex, set);
    const long nu = get_nu();
    const long total = nu * get_nv();
    // The two diagonal offsets follow the diagonal along which get_face splits a cell. The other
    // diagonal is not an edge of the mesh.
    for (const long n :
         {vertex - 1, vertex + 1, vertex + nu, vertex - nu, vertex - nu - 1, vertex + nu + 1})
        if (n > 0 && n < total)
            set.insert(n);
}

bool ParametricMesh::LineCrossesTriangle(const Vector3D& origin, const Vector3D& direction,
                                         const Vector3D& A, const Vector3D& e1, const Vector3D& e2,
                                         bool rayOnly, Vector3D& hit, double& b1, double& b2)
{
    const double l1 = std::sqrt(e1.sqlength()), l2 = std::sqrt(e2.sqlength());
    if (l1 < 1e-12 || l2 < 1e-12)
        return false;
    // Cross product of the edges. A direction almost at right angles to it runs along the plane
    // and is refused before the division by nd.
    const Vector3D n = e1 * e2;
    const double nd = n & direction;
    if (std::fabs(nd) < 1e-12)
        return false;
    const double k = (n & (A - origin)) / nd;
    if (rayOnly && k < 0)
        return false;
    const Vector3D p = origin + direction * k;
    const Vector3D w = p - A;
    const Vector3D g1 = e1 / l1, g2 = e2 / l2;
    // The hit is split along the two edges, which need not be perpendicular: c is the cosine
    // between them, and det nears 0 when they are almost parallel. For edges (2, 0, 0) and (0, 4,
    // 0) and w = (1, 1, 0), c is 0, b1 is 0.5 and b2 is 0.25.
    const double c = g1 & g2;
    const double det = 1 - c * c;
    if (det < 1e-12)
        return false;
    b1 = ((w & g1) - c * (w & g2)) / (l1 * det);
    b2 = ((w & g2) - c * (w & g1)) / (l2 * det);
    // A point on the edge opposite A is refused. Inside the grid it goes to the neighbouring cell,
    // whose own A lies on that edge. The weights are already written when this returns false,
    // while hit is left alone.
    if (!(b1 >= 0 && b1 <= 1 && b2 >= 0 && b2 <= 1 && b1 + b2 < 1))
        return false;
    hit = p;
    return true;
}

bool ParametricMesh::ray_crosses_triangle(const Vector3D& origin, const Vector3D& direction, int u,
                                          int v, bool first, Vector3D& hit, float& s, float& t)
{
    const int nu = get_nu(), nv = get_nv();
    if (u < 0 || v < 0 || u > nu - 2 || v > nv - 2)
        return false;
    const auto U = [](int x) { return static_cast<unsigned short>(x); };
    const int cu[3] = {u, u + 1, first ? u + 1 : u};
    const int cv[3] = {v, first ? v : v + 1, v + 1};
    const Vector3D A = get_vertex(U(cu[0]), U(cv[0]));
    const Vector3D e1 = get_vertex(U(cu[1]), U(cv[1])) - A;
    const Vector3D e2 = get_vertex(U(cu[2]), U(cv[2])) - A;
    double b1 = 0, b2 = 0;
    // Passing false for rayOnly means that crossings behind the origin count too.
    if (!LineCrossesTriangle(origin, direction, A, e1, e2, false, hit, b1, b2))
        return false;
    double ps[3], pt[3];
    for (int i = 0; i < 3; ++i)
        get_parametric_coordinats(cu[i], cv[i], ps[i], pt[i]);
    // The weights of the hit also blend the corners' chart coordinates, taken as differences from
    // A so that a chart wrapping between corners works. From 0.9 to 0.0 the difference -0.9
    // becomes 0.1, and a weight of 0.5 gives 0.95.
    s = float(
        IntoUnit(ps[0] + b1 * WrapDifference(ps[1] - ps[0]) + b2 * WrapDifference(ps[2] - ps[0])));
    t = float(
        IntoUnit(pt[0] + b1 * WrapDifference(pt[1] - pt[0]) + b2 * WrapDifference(pt[2] - pt[0])));
    return true;
}

void ParametricMesh::write(opstream& os)
{
    RenderableMesh::write(os);
    // Read back as the version of this part. The fields after it must keep the order that read
    // expects.
    os.writeByte(2);
    os.writeWord(uint16_t(m_meshStep));
    os.writeByte(m_smoothed);
    os.writeByte(m_closedu);
    os.writeByte(m_closedv);
    os.writeByte(m_doubleSided);
    os.writeDWord(m_autoDetails ? 1 : 0);
}

void ParametricMesh::read(ipstream& is)
{
    RenderableMesh::read(is);
    const uint8_t version = is.readByte();
    if (version == 0)
    {
        // Version 0 holds two more words here, which are skipped to keep the following fields
        // aligned.
        is.readWord();
        is.readWord();
    }
    m_meshStep = short(is.readWord());
    if (m_meshStep < 1)
        m_meshStep = 1;
    m_smoothed = is.readByte();
    m_closedu = is.readByte();
    m_closedv = is.readByte();
    m_doubleSided = is.readByte();
    {
        std::lock_guard<std::mutex> lock(gBoxLock);
        m_box.reset();
    }
    // Streams before version 2 end without this field, so it must not be read from them.
    m_autoDetails = version >= 2 ? is.readDWord() != 0 : false;
}

ParametricMeshLineIterator::ParametricMeshLineIterator(const ParametricMesh& mesh, bool along_u,
                                                       bool skip_first)
{
    m_step = std::max<int>(1, mesh.get_mesh_step());
    m_count = along_u ? mesh.get_nu() : mesh.get_nv();
    const bool closed = along_u ? mesh.get_closedu() : mesh.get_closedv();
    // A closed direction gets one more position past its last node, which index() turns back into
    // 0. With 8 nodes, position 8 draws the closing line.
    m_limit = m_count + (closed && m_count ? 1 : 0);
    const int d = int(m_limit) - 1;
    if (d > 0)
    {
        // The remainder is spread by making the first strides one longer. For 11 nodes and step 4
        // there are 10 intervals with remainder 2, so the threshold is 10 and the walk goes 0, 5,
        // 10.
        m_threshold = (d % m_step) * (m_step + 1);
        // The remainder exceeds the number of strides, so the step itself grows. For 12 nodes and
        // step 4 the threshold would be 15, so the step becomes 11 / 2 = 5 with threshold 6, and
        // the walk goes 0, 6, 11.
        if (int(m_limit) < m_threshold)
        {
            const int q = std::max(1, d / m_step);
            m_step = std::max(1, d / q);
            m_threshold = (d % m_step) * (m_step + 1);
        }
    }
    else
        m_threshold = 0;
    if (skip_first)
        ++*this;
}

ParametricMeshLineIterator& ParametricMeshLineIterator::operator++()
{
    m_position += m_step;
    // The test comes after the step has been added, which is what gives exactly one longer stride
    // for each unit of the remainder.
    if (m_position < m_threshold)
        ++m_position;
    return *this;
}

G3D_IMPLEMENT_ANIMATABLE_META(ParametricSubMesh, ParametricMesh,
                              &::G3DStreamBuilder<ParametricSubMesh>)

ParametricSubMesh::ParametricSubMesh(ParametricMesh& mesh) : ParametricMesh(NoAreaFollowing())
{
    set_mesh(mesh);
}

ParametricSubMesh::ParametricSubMesh(ParametricMesh& mesh, unsigned short u_first,
                                     unsigned short v_first, unsigned short u_last,
                                     unsigned short v_last)
    : ParametricMesh(NoAreaFollowing())
{
    set_mesh(mesh, u_first, v_first, u_last, v_last);
}

ParametricSubMesh::~ParametricSubMesh() = default;

void ParametricSubMesh::set_mesh(ParametricMesh& mesh)
{
    // A parent without faces along a direction makes -1 wrap to 65535 here. The clipping in the
    // other overload brings it back to -1 and so to the empty window.
    set_mesh(mesh, 0, 0, static_cast<unsigned short>(mesh.get_u_faces() - 1),
             static_cast<unsigned short>(mesh.get_v_faces() - 1));
}

void ParametricSubMesh::set_mesh(ParametricMesh& m, unsigned short u_first, unsigned short v_first,
                                 unsigned short u_last, unsigned short v_last)
{
    // Kept as a plain pointer, so the parent must outlive this window. The two flags below are
    // copied once and do not follow later changes of the parent.
    m_mesh = &m;
    set_double_sided(m.get_double_sided());
    set_smoothed(m.get_smoothed());
    set_closedu(0);
    set_closedv(0);
    const int uf = m.get_u_faces(), vf = m.get_v_faces();
    int ul = std::min<int>(u_last, uf - 1), vl = std::min<int>(v_last, vf - 1);
    if (ul >= u_first && vl >= v_first && uf >= u_first && vf >= v_first)
    {
        // A window over all faces of a closed parent becomes closed itself. With 8 nodes and faces
        // 0 to 7, the last face drops to 6 so that get_nu gives 6 - 0 + 2 = 8 nodes; otherwise
        // node 0 would count twice.
        if (m.get_closedu() && u_first == 0 && m.get_nu() == ul + 1)
        {
            set_closedu(1);
            --ul;
        }
        if (m.get_closedv() && v_first == 0 && m.get_nv() == vl + 1)
        {
            set_closedv(1);
            --vl;
        }
        m_uFirst = u_first;
        m_vFirst = v_first;
        m_uLast = static_cast<unsigned short>(ul);
        m_vLast = static_cast<unsigned short>(vl);
    }
    else
    {
        // These values make get_nu and get_nv give 0 - 1 + 2 = 1, one node and hence no faces.
        m_uFirst = m_vFirst = 1;
        m_uLast = m_vLast = 0;
    }
    // Boxes made for an earlier window would not fit the new one.
    reset_bounding_box();
}

Vector3D ParametricSubMesh::get_vertex(unsigned short u, unsigned short v)
{
    return m_mesh ? m_mesh->get_vertex(static_cast<unsigned short>(u + m_uFirst),
                                       static_cast<unsigned short>(v + m_vFirst))
                  : Vector3D();
}

void ParametricSubMesh::set_vertex(unsigned short u, unsigned short v, const Vector3D& p)
{
    if (m_mesh)
        m_mesh->set_vertex(static_cast<unsigned short>(u + m_uFirst),
                           static_cast<unsigned short>(v + m_vFirst), p);
}

Vector3D ParametricSubMesh::Normal(unsigned short u, unsigned short v)
{
    return m_mesh ? m_mesh->Normal(static_cast<unsigned short>(u + m_uFirst),
                                   static_cast<unsigned short>(v + m_vFirst))
                  : Vector3D(0, 0, 1);
}

void ParametricSubMesh::get_parametric_coordinats(long u, long v, double& s, double& t)
{
    // Gives coordinates in the parent's chart, so a triangle hit found through a window carries s
    // and t of the whole mesh.
    if (m_mesh)
        m_mesh->get_parametric_coordinats(u + m_uFirst, v + m_vFirst, s, t);
    else
        s = t = 0;
}

Vector3D ParametricSubMesh::position_from_parametric_coordinates(double s, double t)
{
    // Here s and t are the parent's coordinates as well, so no window offset is applied.
    return m_mesh ? m_mesh->position_from_parametric_coordinates(s, t) : Vector3D();
}

void ParametricSubMesh::get_position_derivative(int u, int v, Vector3D& du, Vector3D& dv)
{
    // Without a parent, du and dv keep whatever the caller had in them.
    if (m_mesh)
        m_mesh->get_position_derivative(u + m_uFirst, v + m_vFirst, du, dv);
}

void ParametricSubMesh::write(opstream& os)
{
    ParametricMesh::write(os);
    os.writeByte(0);
    os.writePointer(m_mesh);
    os.writeWord(m_uFirst).writeWord(m_vFirst).writeWord(m_uLast).writeWord(m_vLast);
}

void ParametricSubMesh::read(ipstream& is)
{
    ParametricMesh::read(is);
    is.readByte();
    m_mesh = g_cast<ParametricMesh>(is.readPointer());
    // The window is taken as stored, and its closed flags come from the base part. Passing these
    // numbers through set_mesh would open a closed window, since its last face was already lowered
    // by one.
    m_uFirst = is.readWord();
    m_vFirst = is.readWord();
    m_uLast = is.readWord();
    m_vLast = is.readWord();
}
