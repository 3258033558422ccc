// The grid of a parametric mesh: faces, line walks, steps, coordinates,
// the ray test against single triangles and the stream.
#include "scene3d/meshes/ParametricMesh.h"

#include "base/GException.h"
#include "base/Geometry.h"
#include "base/TGVector.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace scenetest;

namespace
{
// A grid of stored vertices; its record may carry an older form of the
// mesh part.
class Grid : public ParametricMesh
{
public:
    using ParametricMesh::get_vertex;

    Grid() : Grid(2, 2) {}
    Grid(unsigned short nu, unsigned short nv) : m_nu(nu), m_nv(nv) { fill(); }
    // Leaves both sizes 0 and the points empty until read() fills them. get_vertex divides by the
    // sizes, so it must not be called before then.
    explicit Grid(StreamableInit init) : ParametricMesh(init) {}

    unsigned short get_nu() const override { return m_nu; }
    unsigned short get_nv() const override { return m_nv; }
    Vector3D get_vertex(unsigned short u, unsigned short v) override
    {
        // Points lie row by row: in a 3 x 3 grid (2, 1) is entry 5. The modulo lets a closed mesh
        // ask for the line after the last: (3, 1) gives entry 3, the start of the same row. The
        // size_t keeps the product from overflowing int.
        return m_points[u % m_nu + size_t(v % m_nv) * m_nu];
    }
    void set_vertex(unsigned short u, unsigned short v, const Vector3D& p) override
    {
        // Unlike get_vertex this does not wrap, so u and v must lie below the sizes.
        m_points[u + size_t(v) * m_nu] = p;
    }
    Vector3D Normal(unsigned short u, unsigned short v) override
    {
        // Differs from vertex to vertex and has length 1 only at (0, 0), so a caller that needs a
        // unit normal has to normalise it.
        return Vector3D(0, 0, 1) + Vector3D(0.1 * u, 0, 0) + Vector3D(0, 0.1 * v, 0);
    }

    // The older mesh parts: 0 with two spare words, 1 without auto details.
    static int OldVersion;
    // Signed so that a test can store a step below 1; -3 goes out as the word 65533.
    static short OldStep;

    void write(opstream& os) override
    {
        // A negative OldVersion means the current form. The value is static and so acts on every
        // Grid written while it is set.
        if (OldVersion < 0)
            ParametricMesh::write(os);
        else
        {
            // The part of RenderableMesh stays in its current form; just the parametric part after
            // it is written by hand in the old layout.
            RenderableMesh::write(os);
            os.writeByte(uint8_t(OldVersion));
            // Two nonzero words that a reader must step over; one that took the first for the mesh
            // step would report 7.
            if (OldVersion == 0)
                os.writeWord(7).writeWord(9);
            // The flags are fixed and do not come from the mesh, so a value read back can be told
            // from the one the written grid held.
            os.writeWord(uint16_t(OldStep)).writeByte(0).writeByte(1).writeByte(0).writeByte(1);
        }
        // The sizes close the record in all three forms, in the order read() takes them.
        os.writeWord(m_nu).writeWord(m_nv);
    }
    void read(ipstream& is) override
    {
        ParametricMesh::read(is);
        m_nu = is.readWord();
        m_nv = is.readWord();
        // Positions are not in the record: a grid read back has its vertices on the flat unit
        // lattice, whatever set_vertex did before writing.
        fill();
    }

    G_DECLARE_META()

private:
    void fill()
    {
        m_points.assign(size_t(m_nu) * m_nv, Vector3D());
        for (unsigned short v = 0; v < m_nv; ++v)
            for (unsigned short u = 0; u < m_nu; ++u)
                m_points[u + size_t(v) * m_nu] = Vector3D(u, v, 0);
    }

    unsigned short m_nu = 0, m_nv = 0;
    std::vector<Vector3D> m_points;
};
int Grid::OldVersion = -1;
short Grid::OldStep = 1;

// Sets the level of detail for one scope. The level is static in GRenderer, so the destructor puts
// it back even when a failed ASSERT leaves the test early, and nested scopes unwind to the outer
// level.
struct LOD
{
    explicit LOD(int lod) : old(GRenderer::GetAdaptiveLOD()) { GRenderer::SetAdaptiveLOD(lod); }
    ~LOD() { GRenderer::SetAdaptiveLOD(old); }
    int old;
};

// Gathers the vertex indices a line walk visits, in order, so that a whole walk can be compared
// with one list.
std::vector<unsigned> Walk(const ParametricMesh& mesh, bool along_u, bool skip_first = false)
{
    std::vector<unsigned> seen;
    for (ParametricMeshLineIterator it(mesh, along_u, skip_first); it; ++it)
        seen.push_back(it.index());
    return seen;
}

// Möller–Trumbore, the nearest forward hit; the reference of the grid's
// triangle test.
bool BruteHit(const Vector3D& o, const Vector3D& d, const Vector3D& a, const Vector3D& b,
              const Vector3D& c, Vector3D& hit)
{
    const Vector3D e1 = b - a, e2 = c - a;
    // Between two vectors * is the cross product and & the dot product.
    const Vector3D p = d * e2;
    const double det = e1 & p;
    // A determinant near 0 means that the ray runs along the triangle's plane or that the triangle
    // has no area. Taking the absolute value lets triangles facing either way count.
    if (std::fabs(det) < 1e-14)
        return false;
    const Vector3D s = o - a;
    const double u = (s & p) / det;
    const Vector3D q = s * e1;
    const double v = (d & q) / det;
    // u and v are the weights of b and c, and 1 - u - v is the weight of a. The hit is inside
    // while none of the three is negative; edges count as inside.
    if (u < 0 || v < 0 || u + v > 1)
        return false;
    hit = o + d * ((e2 & q) / det);
    return true;
}
} // namespace

G3D_IMPLEMENT_ANIMATABLE_META(Grid, ParametricMesh, &::G3DStreamBuilder<Grid>)

TEST(ParametricMeshGrid, FacesOpenAndClosed)
{
    Grid open(3, 3);
    Grid closed(3, 3);
    closed.set_closedu(1);
    // Two by two cells of two triangles make 8. Closing u adds a cell between columns 2 and 0 in
    // each of the two rows, so 3 * 2 * 2 = 12.
    EXPECT_EQ(open.get_faces_count(), 8);
    EXPECT_EQ(closed.get_faces_count(), 12);
    struct Case
    {
        Grid* mesh;
        long face;
        long a, b, c;
    } cases[] = {
        {&open, 0, 0, 1, 4},   {&open, 1, 0, 4, 3},   {&open, 7, 4, 8, 7},
        {&closed, 4, 2, 0, 3}, {&closed, 5, 2, 3, 5},
    };
    // Faces come in pairs per cell, split along the diagonal from its first vertex. Open face 7 is
    // the second half of cell 3, whose first vertex is 4: 4, 8, 7. Closed face 4 starts the
    // closing cell at vertex 2, so its next column is 0 again: 2, 0, 3.
    for (const Case& k : cases)
    {
        // No expected corner is -1, so a slot that get_face leaves unwritten shows up as a
        // failure.
        long f[3] = {-1, -1, -1};
        ASSERT_TRUE(k.mesh->get_face(k.face, f, 3)) << k.face;
        EXPECT_EQ(f[0], k.a) << k.face;
        EXPECT_EQ(f[1], k.b) << k.face;
        EXPECT_EQ(f[2], k.c) << k.face;
    }
    long f[4];
    // Eight faces are numbered 0 to 7, so 8 is the first one out of range. A request for four
    // corners is refused even for a face that exists.
    EXPECT_FALSE(open.get_face(8, f, 3));
    EXPECT_FALSE(open.get_face(-1, f, 3));
    EXPECT_FALSE(open.get_face(0, f, 4));
    // Every face of the closed grid indexes an existing vertex.
    for (long i = 0; i < closed.get_faces_count(); ++i)
    {
        ASSERT_TRUE(closed.get_face(i, f, 3));
        for (int c = 0; c < 3; ++c)
            EXPECT_LT(f[c], closed.get_vertices_count());
    }
}

TEST(ParametricMeshGrid, LineWalksAndMeshStep)
{
    LOD lod(101);
    struct Case
    {
        unsigned short lines;
        bool closed;
        short step;
        std::vector<unsigned> seen;
    } cases[] = {
        {11, false, 3, {0, 4, 7, 10}}, {11, false, 4, {0, 5, 10}},    {11, false, 7, {0, 10}},
        {5, false, 10, {0, 4}},        {4, true, 1, {0, 1, 2, 3, 0}},
    };
    for (const Case& k : cases)
    {
        Grid g(k.lines, 2);
        g.set_closedu(k.closed);
        g.change_mesh_step(k.step);
        EXPECT_EQ(Walk(g, true), k.seen) << k.lines << " step " << k.step;
        // Skipping the first drops just the leading entry; the closed walk keeps its final 0 and
        // becomes 1, 2, 3, 0.
        std::vector<unsigned> rest(k.seen.begin() + 1, k.seen.end());
        EXPECT_EQ(Walk(g, true, true), rest);
    }
    Grid g(3, 3);
    // A step of 0 would never advance a walk, so it is raised to 1.
    g.change_mesh_step(0);
    EXPECT_EQ(g.get_mesh_step(), 1);
    // From here the step follows the level of detail instead of the stored value: the lower the
    // level, the coarser the step, and 101 gives the same 10 as 100.
    g.setAutoDetails(true);
    struct Step
    {
        int lod;
        short step;
    } steps[] = {{100, 10}, {0, 50}, {50, 20}, {101, 10}};
    for (const Step& s : steps)
    {
        // Nested in the outer LOD, so each pass ends back at level 101.
        LOD l(s.lod);
        EXPECT_EQ(g.get_mesh_step(), s.step) << s.lod;
    }
}

TEST(ParametricMeshGrid, ParametricCoordinatesAndDerivatives)
{
    Grid open(3, 4);
    for (unsigned short v = 0; v < 4; ++v)
        for (unsigned short u = 0; u < 3; ++u)
            open.set_vertex(u, v, Vector3D(u * u, v, u * v));
    // Inside a cell the position is bilinear in the four corners.
    const Vector3D p = open.position_from_parametric_coordinates(0.75, 0.5);
    // 0.75 of 2 cells and 0.5 of 3 cells are both 1.5, the middle of cell (1, 1). The edge
    // midpoints are a = (2.5, 1, 1.5) and b = (2.5, 2, 3), so the position is (2.5, 1.5, 2.25).
    const Vector3D a = Vector3D(1, 1, 1) + (Vector3D(4, 1, 2) - Vector3D(1, 1, 1)) * 0.5;
    const Vector3D b = Vector3D(1, 2, 2) + (Vector3D(4, 2, 4) - Vector3D(1, 2, 2)) * 0.5;
    EXPECT_LT(Distance(p, a + (b - a) * 0.5), 1e-12);
    // Coordinate 1 belongs to the range and must land on the last vertex, though no cell begins
    // there.
    EXPECT_LT(Distance(open.position_from_parametric_coordinates(1, 1), Vector3D(4, 3, 6)), 1e-12);
    Grid closed(4, 2);
    closed.set_closedu(1);
    // On a closed grid s = 1 has gone all the way round to column 0, so x is 0 and not 3.
    EXPECT_LT(Distance(closed.position_from_parametric_coordinates(1, 1), Vector3D(0, 1, 0)),
              1e-12);
    // Below, above and not a number. NAN compares false with everything, so a test for s < 0 or s
    // > 1 alone would let it through.
    for (const auto& st : {std::pair{-0.1, 0.0}, {0.0, 1.5}, {NAN, 0.0}})
    {
        try
        {
            open.position_from_parametric_coordinates(st.first, st.second);
            // Reached just when nothing was thrown. The try block is used because the error number
            // has to be looked at as well, which EXPECT_THROW does not do.
            ADD_FAILURE() << st.first << " " << st.second;
        }
        catch (const GLibraryException& e)
        {
            EXPECT_EQ(e.getNumber(), 12152u);
        }
        EXPECT_THROW(open.normal_from_parametric_coordinates(st.first, st.second),
                     GLibraryException);
    }
    // The normals of Grid are mostly longer than 1, so this length shows that the blended normal
    // is normalised.
    EXPECT_NEAR(open.normal_from_parametric_coordinates(0.3, 0.7).length(), 1.0, 1e-12);
    float s, t;
    open.get_parametric_coordinates(5, s, t); // (2, 1)
    // Vertex 5 is 2 + 1 * 3, so s is 2 of 2 cells and t is 1 of 3.
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(t, 1.0f / 3);
    Vector3D du, dv;
    open.get_position_derivative(2, 3, du, dv); // taken back to (1, 2)
    // Vertex (2, 3) has no next column or row, hence the step back to the last cell. The
    // differences are scaled by the line counts 3 and 4, not the cell counts 2 and 3, giving du =
    // (9, 0, 6) and dv = (0, 4, 4).
    EXPECT_LT(Distance(du, (Vector3D(4, 2, 4) - Vector3D(1, 2, 2)) * 3), 1e-12);
    EXPECT_LT(Distance(dv, (Vector3D(1, 3, 3) - Vector3D(1, 2, 2)) * 4), 1e-12);
}

TEST(ParametricMeshGrid, RayCrossesTriangleAsBruteForce)
{
    Grid g(6, 5);
    // A fixed seed makes a failing ray number come up again on the next run.
    std::mt19937 rng(34);
    std::uniform_real_distribution<double> h(-0.4, 0.4), any(-1, 1);
    for (unsigned short v = 0; v < 5; ++v)
        for (unsigned short u = 0; u < 6; ++u)
        {
            // Drawn from the last coordinate to the first, one a statement.
            const double z = h(rng), dy = h(rng) * 0.5, dx = h(rng) * 0.5;
            // Shifts of at most 0.2 sideways keep neighbouring vertices at least 0.6 apart, so
            // cells never fold over. The heights bend each cell, so its two triangles lie in
            // different planes.
            g.set_vertex(u, v, Vector3D(u + dx, v + dy, z));
        }
    int hits = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // The last column and row are drawn too, though no cell starts there; a miss is expected
        // for them.
        const int u = int(rng() % 6), v = int(rng() % 5);
        const bool first = rng() % 2;
        const double oy = any(rng), ox = any(rng);
        // The start is above all vertices, whose heights stay within 0.4 of 0, and the direction
        // goes down, so any crossing lies ahead of the ray.
        const Vector3D o(u + 0.5 + ox, v + 0.5 + oy, 3);
        const double dy = any(rng) * 0.3, dx = any(rng) * 0.3;
        const Vector3D d(dx, dy, -1);
        Vector3D hit, ref;
        float s = -1, t = -1;
        const bool got = g.ray_crosses_triangle(o, d, u, v, first, hit, s, t);
        bool want = false;
        if (u <= 4 && v <= 3)
        {
            const Vector3D A = g.get_vertex(u, v), C = g.get_vertex(u + 1, v + 1);
            // The same split as in get_face: the first triangle takes the corner along u, the
            // second the one along v, and both share the diagonal from A to C.
            want = first ? BruteHit(o, d, A, g.get_vertex(u + 1, v), C, ref)
                         : BruteHit(o, d, A, C, g.get_vertex(u, v + 1), ref);
        }
        ASSERT_EQ(got, want) << i;
        if (got)
        {
            ++hits;
            EXPECT_LT(Distance(hit, ref), 1e-9);
            // The returned coordinates are for the whole grid, so they must fall into this cell's
            // share: a fifth of s and a quarter of t. The margin covers float rounding.
            EXPECT_GE(s, u / 5.0f - 1e-6f);
            EXPECT_LE(s, (u + 1) / 5.0f + 1e-6f);
            EXPECT_GE(t, v / 4.0f - 1e-6f);
            EXPECT_LE(t, (v + 1) / 4.0f + 1e-6f);
        }
    }
    // Agreement on misses alone would prove little, so enough rays have to hit.
    EXPECT_GT(hits, 50);
}

TEST(ParametricMeshGrid, NeighboursAndNearestVertex)
{
    Grid g(4, 3);
    TGSortedVector<long> set;
    // A stale entry that must be gone after the call, which replaces the contents of the set.
    set.insert(99);
    g.neighbouring_vertices(5, set);
    std::vector<long> got;
    for (long i = 0; i < set.getCount(); ++i)
        got.push_back(set[i]);
    // Vertex 5 is (1, 1): 4 and 6 lie along its row, 1 and 9 along its column, and 10 across the
    // diagonal of a cell.
    EXPECT_EQ(got, (std::vector<long>{1, 4, 6, 9, 10}));
    g.neighbouring_vertices(0, set);
    EXPECT_EQ(set.getCount(), 3); // 1, 4 and 5; 0 itself is never one
    // The grid is flat, so the height 5 adds the same to every distance and (2, 2) wins: 2 + 2 * 4
    // = 10.
    EXPECT_EQ(g.nearest_vertex(Vector3D(2.2, 1.9, 5)), 10);
}

TEST(ParametricMeshGrid, CurrentRecordRoundTripsAndOlderOnesRead)
{
    Grid g(3, 4);
    // Stored beside the automatic step: while auto details are on the mesh reports 10, and once
    // they are off this 5 appears again.
    g.change_mesh_step(5);
    g.set_closedv(1);
    g.set_double_sided(1);
    g.set_smoothed(0);
    g.setAutoDetails(true);
    const std::string bytes = WriteRecord(g);
    Grid* back = ReadRecord<Grid>(bytes);
    ASSERT_NE(back, nullptr);
    {
        LOD lod(101);
        EXPECT_EQ(back->get_mesh_step(), 10);
        back->setAutoDetails(false);
        EXPECT_EQ(back->get_mesh_step(), 5);
        // Turned back on so that the copy is in its original state for the byte comparison below.
        back->setAutoDetails(true);
    }
    EXPECT_EQ(back->get_closedv(), 1);
    EXPECT_EQ(back->get_closedu(), 0);
    EXPECT_EQ(back->get_double_sided(), 1);
    EXPECT_EQ(back->get_smoothed(), 0);
    EXPECT_EQ(back->get_nv(), 4);
    // Equal bytes also cover recorded values that have no check of their own above.
    EXPECT_EQ(WriteRecord(*back), bytes);
    GStreamable::destroy(back);

    // Older parts: the spare words of 0 are skipped, a step below 1 is 1
    // and auto details stay off.
    for (int version : {0, 1})
    {
        Grid::OldVersion = version;
        Grid::OldStep = short(version == 0 ? -3 : 6);
        const std::string old = WriteRecord(g);
        // Reset right after the one write it is meant for, as later writes of any Grid would
        // otherwise use the old form.
        Grid::OldVersion = -1;
        Grid* o = ReadRecord<Grid>(old);
        ASSERT_NE(o, nullptr) << version;
        LOD lod(101);
        // The written grid has auto details on, but the older part has no place for them.
        EXPECT_FALSE(o->isAutoDetails());
        EXPECT_EQ(o->get_mesh_step(), version == 0 ? 1 : 6);
        EXPECT_EQ(o->get_smoothed(), 0);
        EXPECT_EQ(o->get_closedu(), 1);
        EXPECT_EQ(o->get_closedv(), 0);
        EXPECT_EQ(o->get_double_sided(), 1);
        EXPECT_EQ(o->get_nu(), 3);
        EXPECT_EQ(o->get_nv(), 4);
        GStreamable::destroy(o);
    }
}

TEST(ParametricMeshGrid, SubMeshWindows)
{
    Grid g(5, 4);
    g.set_closedu(1);
    struct Case
    {
        int uf, vf, ul, vl;
        unsigned short nu, nv;
        bool closedu;
        int first; // the window's vertex (0, 0) in the parent, -1 for empty
    } cases[] = {
        {0, 0, 4, 2, 5, 4, true, 0},    // the whole grid, closing face taken in
        {1, 1, 2, 1, 3, 2, false, 6},   // an inner window
        {3, 0, 60, 60, 3, 4, false, 3}, // clipped to the parent
        {4, 3, 2, 1, 0, 0, false, -1},  // last before first: empty
    };
    for (const Case& k : cases)
    {
        ParametricSubMesh w(g, static_cast<unsigned short>(k.uf), static_cast<unsigned short>(k.vf),
                            static_cast<unsigned short>(k.ul), static_cast<unsigned short>(k.vl));
        if (k.first < 0)
        {
            // An empty window still reports one vertex, so the face count is what tells it is
            // empty.
            EXPECT_EQ(w.get_vertices_count(), 1);
            EXPECT_EQ(w.get_faces_count(), 0);
        }
        else
        {
            EXPECT_EQ(w.get_nu(), k.nu) << k.uf << k.ul;
            EXPECT_EQ(w.get_nv(), k.nv);
            EXPECT_EQ(w.get_closedu(), k.closedu);
            EXPECT_EQ(w.get_vertex(0, 0), g.get_vertex(long(k.first)));
        }
        w.shut_down();
    }
    // The last column has no cell of its own.
    Vector3D hit;
    float s, t;
    EXPECT_FALSE(
        g.ray_crosses_triangle(Vector3D(4, 0, 1), Vector3D(0, 0, -1), 4, 0, true, hit, s, t));
}

namespace
{
constexpr int RW = 64, RH = 48;

// A 5 x 5 grid with lines on pixels 5, 15, ..., 45, heights rising along u,
// its normals towards the eye or away from it.
class PixelGrid : public Grid
{
public:
    // box_shift moves just the bounding box; the vertices stay put, so tests can tell box checks
    // from line checks.
    explicit PixelGrid(bool facing, double box_shift = 0)
        : Grid(5, 5), m_facing(facing), m_boxShift(box_shift)
    {
        for (unsigned short v = 0; v < 5; ++v)
            for (unsigned short u = 0; u < 5; ++u)
                set_vertex(u, v, Vector3D(10.0 * u + 5, 10.0 * v + 5, 5.0 + u));
    }
    Vector3D Normal(unsigned short, unsigned short) override
    {
        return Vector3D(0, 0, m_facing ? -1 : 1);
    }

protected:
    void create_bounding_box() override
    {
        // A corner and three edge vectors. Unshifted, the box spans 5 to 45 in x and y and 5 to 9
        // in z, exactly the extent of the vertices.
        cache_box(GBox(Vector3D(5 + m_boxShift, 5, 5), Vector3D(40, 0, 0), Vector3D(0, 40, 0),
                       Vector3D(0, 0, 4)));
    }

private:
    bool m_facing;
    double m_boxShift;
};

struct Raster
{
    Raster() : map(RW, RH), io(map, false)
    {
        renderer.setProjectorInfo(rendertest::PixelAlignedView(RW, RH));
        renderer.setIO(&io, false);
        // lit() takes anything but black as drawn, so the picture has to start black.
        io.clear_color(RGB_Color(0, 0, 0));
    }
    ~Raster() { renderer.setIO(nullptr, false); }
    bool lit(int x, int y) const
    {
        const RGB_Color c = map.get_pixel(x, y);
        return c.red || c.green || c.blue;
    }
    // Order matters: io is built on map and the renderer uses io, so they are created in this
    // order and destroyed in reverse.
    PixelMap map;
    GRendererPixelMapInputOutput io;
    GRenderer renderer;
};

struct PointedPort
{
    explicit PointedPort(RendererType type) : old(G3D_Object::PointedViewport())
    {
        port.set_renderer_type(type);
        G3D_Object::PointedViewport(&port);
    }
    // Runs before the member port is destroyed, so the shared pointer never refers to a dead view
    // port.
    ~PointedPort() { G3D_Object::PointedViewport(old); }
    Projector* old;
    WorldViewPort port{false};
};
} // namespace

TEST(ParametricMeshGrid, GridLinesDrawnAtTheMeshStepInTheSelectorColours)
{
    LOD lod(101);
    struct Case
    {
        short step;
        bool facing;
        std::vector<int> lines; // pixel columns and rows of the drawn lines
    } cases[] = {
        {1, true, {5, 15, 25, 35, 45}},
        {1, false, {5, 15, 25, 35, 45}},
        {2, true, {5, 25, 45}},
        {3, true, {5, 45}}, // the walk ends on the last line
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " facing " << c.facing);
        PixelGrid mesh(c.facing);
        mesh.change_mesh_step(c.step);
        Raster r;
        mesh.draw(r.renderer, RendererType::Wireframe);
        const RGB_Color pal = mesh.get_pal();
        // Lines whose normals face away from the eye are drawn at half the mesh's colour.
        const RGB_Color want = c.facing ? pal : RGB_Color(pal.red / 2, pal.green / 2, pal.blue / 2);
        for (int at = 5; at <= 45; at += 10)
        {
            const bool drawn = std::find(c.lines.begin(), c.lines.end(), at) != c.lines.end();
            // Midway between rows and columns, away from crossings.
            EXPECT_EQ(r.lit(at, 10), drawn) << "column " << at;
            EXPECT_EQ(r.lit(10, at), drawn) << "row " << at;
        }
        // Each case has at least two lines, and row 20 lies between grid rows, so this pixel
        // belongs to one column line alone.
        const RGB_Color got = r.map.get_pixel(c.lines[1], 20);
        EXPECT_EQ(got.red, want.red);
        EXPECT_EQ(got.green, want.green);
        EXPECT_EQ(got.blue, want.blue);
        EXPECT_FALSE(r.lit(20, 20)); // cell inside
    }

    // A selector that has nothing for the mesh in colour-coded drawing
    // draws no lines.
    ObjectSelector* selector = ObjectSelector::Get();
    // The selector is shared, so its mode is saved here and restored before the result is checked.
    const int mode = selector->get_draw_mode();
    selector->set_draw_mode(ObjectSelector::DrawColorCoded);
    PixelGrid mesh(true);
    Raster coded;
    mesh.draw(coded.renderer, RendererType::Wireframe);
    selector->set_draw_mode(mode);
    EXPECT_FALSE(coded.lit(5, 10));
}

TEST(ParametricMeshGrid, InvisibleMeshDrawsNothing)
{
    LOD lod(101);
    PixelGrid mesh(true);
    // Without an area-edit behaviour the flag reads false and cannot be set.
    mesh.set_invisible(true);
    EXPECT_FALSE(mesh.get_invisible());
    mesh.attach_behaviour(new AreaEditBehaviour);
    // Going from true back to false on the same mesh shows that hiding it can be undone.
    for (const bool invisible : {true, false})
    {
        mesh.set_invisible(invisible);
        EXPECT_EQ(mesh.get_invisible(), invisible);
        Raster r;
        mesh.draw(r.renderer, RendererType::Wireframe);
        EXPECT_EQ(r.lit(5, 10), !invisible);
    }
}

TEST(ParametricMeshGrid, PickingByGridLinesOrBoxEdges)
{
    LOD lod(101);
    PixelGrid mesh(true);
    mesh.change_mesh_step(2); // lines on 5, 25, 45
    GRenderer projector;
    projector.setProjectorInfo(rendertest::PixelAlignedView(RW, RH));
    // The cases put the reach of a line at 3 pixels or more but under 6. Which lines count depends
    // on the renderer type of the pointed view port: the drawn grid lines for Wireframe, the edges
    // of the box for Skeleton and BoundingBoxes.
    struct Case
    {
        RendererType type;
        GPoint pixel;
        bool hit;
    } cases[] = {
        {RendererType::Wireframe, GPoint(25, 12), true},      // on a drawn line
        {RendererType::Wireframe, GPoint(28, 12), true},      // 3 pixels off
        {RendererType::Wireframe, GPoint(31, 12), false},     // 6 pixels off
        {RendererType::Wireframe, GPoint(15, 12), false},     // on a line skipped by the step
        {RendererType::Wireframe, GPoint(58, 30), false},     // outside the box
        {RendererType::Skeleton, GPoint(7, 30), true},        // near a box edge
        {RendererType::BoundingBoxes, GPoint(25, 30), false}, // on a grid line but no box edge
        {RendererType::Skeleton, GPoint(25, 30), false},
        {RendererType::OpenGL, GPoint(25, 12), false}, // no children to visit
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "type " << int(c.type) << " at " << c.pixel.x << ", " << c.pixel.y);
        PointedPort port(c.type);
        EXPECT_EQ(mesh.in(projector, c.pixel), c.hit);
    }
    // Without a world view port the object's own picking: the box edges.
    EXPECT_TRUE(mesh.in(projector, GPoint(45, 30)));
    // Column 25 is a drawn grid line but no box edge, while 45 above is both.
    EXPECT_FALSE(mesh.in(projector, GPoint(25, 30)));
    EXPECT_TRUE(mesh.in_lines(projector, GPoint(45, 30)));

    // Lines count only where the sight line meets the box.
    PixelGrid shifted(true, 100);
    shifted.change_mesh_step(2);
    PointedPort port(RendererType::Wireframe);
    EXPECT_TRUE(shifted.in_lines(projector, GPoint(25, 12)));
    EXPECT_FALSE(shifted.in(projector, GPoint(25, 12)));
}

TEST(ParametricMeshGrid, FlatPictures)
{
    // Grid rows and columns white on green; '#' white, '.' green.
    struct Case
    {
        // Lines are spread over the picture by cell: 3 columns make 2 cells, so a width of 4 puts
        // them at 0, 2 and 4, and the last falls outside. With 5 columns on 4 pixels every pixel
        // is on a line.
        unsigned short nu, nv;
        GRect rect;
        std::vector<const char*> rows;
    } cases[] = {
        {3, 3, GRect(0, 0, 4, 4), {"####", "#.#.", "####", "#.#."}},
        {3, 2, GRect(0, 0, 4, 3), {"####", "#.#.", "#.#."}},
        {5, 3, GRect(0, 0, 1, 1), {"####", "####", "####", "####"}}, // too small: 4 square
        {4, 4, GRect(0, 0, 6, 3), {"######", "######", "######"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nu << " x " << c.nv);
        Grid mesh(c.nu, c.nv);
        std::unique_ptr<PixelMap> map(mesh.get_2D_representation(c.rect));
        ASSERT_TRUE(map);
        EXPECT_EQ(map->get_format(), PixelMap::RGB);
        ASSERT_EQ(map->get_height(), int(c.rows.size()));
        ASSERT_EQ(map->get_width(), int(std::strlen(c.rows[0])));
        for (int y = 0; y < map->get_height(); ++y)
            for (int x = 0; x < map->get_width(); ++x)
            {
                const RGB_Color p = map->get_pixel(x, y);
                const bool white = c.rows[size_t(y)][x] == '#';
                EXPECT_EQ(p.red, white ? 255 : 30) << x << ", " << y;
                EXPECT_EQ(p.green, white ? 255 : 60) << x << ", " << y;
            }
    }

    // Any mesh: right by bottom of one colour.
    Grid mesh(3, 3);
    // The qualified call goes past the override of the parametric mesh. The rectangle starts at
    // (2, 1) and is 5 by 3, so its right and bottom are 7 and 4, the size of the picture.
    std::unique_ptr<PixelMap> plain(mesh.RenderableMesh::get_2D_representation(GRect(2, 1, 5, 3)));
    ASSERT_EQ(plain->get_width(), 7);
    ASSERT_EQ(plain->get_height(), 4);
    EXPECT_EQ(plain->get_format(), PixelMap::RGBAlpha);
    const RGB_Color corner = plain->get_pixel(6, 3);
    EXPECT_EQ(corner.red, 40);
    EXPECT_EQ(corner.green, 20);
    EXPECT_EQ(corner.blue, 20);
    // Here the right edge is -5 + 2 = -3. A picture object still comes back, with width 0.
    std::unique_ptr<PixelMap> none(mesh.RenderableMesh::get_2D_representation(GRect(-5, -5, 2, 2)));
    EXPECT_EQ(none->get_width(), 0);
}
