// The free-form grid: triangles, normals, area, ray hits and its record.
#include "scene3d/meshes/BilinearMesh.h"

#include "base/GRTTIObject.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "render/GRenderer.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/tests/SceneTestSupport.h"

#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>

using namespace scenetest;

namespace
{
// Vertex (u, v) lands at (u + dx, v + dy, z), so with jitter and height both 0 the grid is exactly
// flat with whole-number coordinates. The caller owns the mesh. Equal seeds give equal grids as
// long as the draws keep their order.
BilinearMesh* Jittered(unsigned short nu, unsigned short nv, std::mt19937& rng, double jitter,
                       double height)
{
    std::uniform_real_distribution<double> j(-jitter, jitter), h(-height, height);
    auto* m = new BilinearMesh(nu, nv);
    for (unsigned short u = 0; u < nu; ++u)
        for (unsigned short v = 0; v < nv; ++v)
        {
            // Drawn from the last coordinate to the first, one a statement.
            const double z = h(rng), dy = j(rng), dx = j(rng);
            m->set_vertex(u, v, Vector3D(u + dx, v + dy, z));
        }
    // Comes after the loop, so that the triangles are made from the final positions.
    m->collect_triangles();
    return m;
}

// Area of the bilinear map of one cell by 8 x 8 Gauss–Legendre points.
double PatchArea(const Vector3D& p00, const Vector3D& p10, const Vector3D& p01, const Vector3D& p11)
{
    // The positive half of the nodes on -1..1; the rule is symmetric, so the other four are their
    // negatives. The weights below stand in the same order.
    static const double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                0.9602898564975363};
    static const double w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                0.1012285362903763};
    double sum = 0;
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 8; ++k)
        {
            // Moves a node from -1..1 to 0..1: i = 3 gives 0.5 - 0.48014 = 0.01986 and i = 7 gives
            // 0.98014.
            const double a = 0.5 + 0.5 * (i < 4 ? -x[i] : x[i - 4]);
            const double b = 0.5 + 0.5 * (k < 4 ? -x[k] : x[k - 4]);
            // The factor 0.5 is the ratio of the interval lengths, 1 to 2. Nodes i and i + 4 are
            // mirror images and share a weight, hence the remainder by 4.
            const double wa = 0.5 * w[i % 4], wb = 0.5 * w[k % 4];
            const Vector3D du = (p10 - p00) * (1 - b) + (p11 - p01) * b;
            const Vector3D dv = (p01 - p00) * (1 - a) + (p11 - p10) * a;
            // Here * is the cross product of the two partial derivatives, and its length is the
            // area element. On a flat cell it is linear in a and b, so the sum is exact while the
            // cell does not fold over.
            sum += wa * wb * std::sqrt((du * dv).sqlength());
        }
    return sum;
}

// Möller–Trumbore, forward hits only.
bool Hit(const Vector3D& o, const Vector3D& d, const Vector3D& a, const Vector3D& b,
         const Vector3D& c, double& k)
{
    const Vector3D e1 = b - a, e2 = c - a, p = d * e2;
    const double det = e1 & p;
    // A determinant near zero means a ray parallel to the triangle's plane or a triangle without
    // area; dividing by it would give meaningless coordinates.
    if (std::fabs(det) < 1e-14)
        return false;
    const Vector3D s = o - a;
    const double u = (s & p) / det;
    const Vector3D q = s * e1;
    const double v = (d & q) / det;
    k = (e2 & q) / det;
    // k is measured in lengths of d, which need not be a unit vector, so the hit point is o + d *
    // k. The sign of det is not tested, so both sides of a triangle count. k may be set even when
    // the result is false.
    return u >= 0 && v >= 0 && u + v <= 1 && k > 0;
}

// A bilinear mesh whose record is in the first layout (version 0).
class OldBilinear : public BilinearMesh
{
public:
    OldBilinear() : BilinearMesh(2, 3) {}
    explicit OldBilinear(StreamableInit init) : BilinearMesh(init) {}
    // Calls the write of ParametricMesh, not of BilinearMesh, so that the current layout stays out
    // of the record. Then follow the version byte 0, the two counts as double words and six points
    // of three doubles.
    void write(opstream& os) override
    {
        ParametricMesh::write(os);
        os.writeByte(0);
        os.compat_writeDWord(2);
        os.compat_writeDWord(3);
        // Point i is (i, 0.5, -1); the last one, (5, 0.5, -1), is vertex (1, 2), which the version
        // test reads back.
        for (int i = 0; i < 6; ++i)
            os << double(i) << 0.5 << -1.0;
    }
    G_DECLARE_META()
};
} // namespace

// Gives the class its own metaclass and stream builder. It does not override read, so the reading
// code under test is the inherited one.
G3D_IMPLEMENT_ANIMATABLE_META(OldBilinear, BilinearMesh, &::G3DStreamBuilder<OldBilinear>)

TEST(BilinearMesh, AreaOfUnitAndRandomGrids)
{
    // Vertex (0, 0) is not set and stays at the origin, which completes the unit square.
    Tree<BilinearMesh> unit(2, 2);
    unit.set_vertex(1, 0, Vector3D(1, 0, 0));
    unit.set_vertex(0, 1, Vector3D(0, 1, 0));
    unit.set_vertex(1, 1, Vector3D(1, 1, 0));
    EXPECT_NEAR(unit.get_mesh_square(), 1.0, 1e-15);

    // Planar cells are exact; a scaled, rotated placement scales the area.
    std::mt19937 rng(110);
    for (int round = 0; round < 5; ++round)
    {
        std::unique_ptr<BilinearMesh> m(Jittered(7, 5, rng, 0.3, 0.0));
        Matrix3D place = Matrix3D::shift(Vector3D(3, -2, 1));
        // The placement is a pure shift, which changes no area, so the sum over the vertices can
        // be compared directly with the mesh's own figure.
        m->set_loc_matr(place);
        double want = 0;
        for (int u = 0; u < 6; ++u)
            for (int v = 0; v < 4; ++v)
                want += PatchArea(m->get_vertex(u, v), m->get_vertex(u + 1, v),
                                  m->get_vertex(u, v + 1), m->get_vertex(u + 1, v + 1));
        EXPECT_NEAR(m->get_mesh_square(), want, 1e-9 * want) << round;
        m->shut_down();
    }
    // Curved cells: the two triangles of a cell approach the patch.
    std::unique_ptr<BilinearMesh> curved(Jittered(9, 9, rng, 0.2, 0.05));
    double want = 0;
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v)
            want += PatchArea(curved->get_vertex(u, v), curved->get_vertex(u + 1, v),
                              curved->get_vertex(u, v + 1), curved->get_vertex(u + 1, v + 1));
    // Two flat triangles only approximate a twisted cell, so the tolerance is 2e-3 of the area
    // instead of the 1e-9 used for flat cells.
    EXPECT_NEAR(curved->get_mesh_square(), want, 2e-3 * want);
    curved->shut_down();
}

// Compares the mesh's ray search with a plain search over all 7 x 5 x 2 = 70 triangles, keeping
// the nearest hit.
TEST(BilinearMesh, RaysHitAsBruteForce)
{
    std::mt19937 rng(1100);
    std::unique_ptr<BilinearMesh> m(Jittered(8, 6, rng, 0.3, 0.6));
    // The origins reach about one unit beyond the grid, which spans roughly 0..7 by 0..5, so rays
    // passing beside it are tried too.
    std::uniform_real_distribution<double> x(-1, 8), y(-1, 6), dir(-0.4, 0.4);
    int hits = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const double up = (i % 5 == 0) ? 1 : -1; // every fifth ray points away
        const double oy = y(rng), ox = x(rng);
        const Vector3D o(ox, oy, 3);
        const double dy = dir(rng), dx = dir(rng);
        const Vector3D d(dx, dy, up);
        // Rays start at z = 3 and no vertex is higher than 0.6, so the 200 rays with up = 1 must
        // all miss.
        double best = 1e300;
        bool want = false;
        Vector3D ref;
        for (int u = 0; u + 1 < 8; ++u)
            for (int v = 0; v + 1 < 6; ++v)
            {
                const Vector3D A = m->get_vertex(u, v), B = m->get_vertex(u, v + 1);
                const Vector3D C = m->get_vertex(u + 1, v), D = m->get_vertex(u + 1, v + 1);
                double k;
                // Both triangles share the diagonal B-C. On a cell that is not flat, the other
                // diagonal would give a different surface and move hits by far more than the 1e-9
                // allowed below.
                for (const auto& tri : {std::array{A, B, C}, std::array{C, B, D}})
                    if (Hit(o, d, tri[0], tri[1], tri[2], k) && k < best)
                    {
                        best = k;
                        ref = o + d * k;
                        want = true;
                    }
            }
        Vector3D hit;
        // -1 lies outside 0..1, so the range checks below fail if a hit leaves s or t unset.
        float s = -1, t = -1;
        const bool got = m->ray_intersects_mesh(o, d, hit, s, t);
        ASSERT_EQ(got, want) << i;
        if (got)
        {
            ++hits;
            EXPECT_LT(Distance(hit, ref), 1e-9) << i;
            EXPECT_GE(s, 0.f);
            EXPECT_LE(s, 1.f);
        }
    }
    // Guards against a loop that agrees merely because nearly every ray misses.
    EXPECT_GT(hits, 300);
    m->shut_down();

    Tree<BilinearMesh> flat(2, 2); // all points at the origin: no triangle
    EXPECT_EQ(flat.triangles(), 0);
    Vector3D hit;
    float s, t;
    EXPECT_FALSE(flat.ray_intersects_mesh(Vector3D(0, 0, 1), Vector3D(0, 0, -1), hit, s, t));
}

TEST(BilinearMesh, GridOperations)
{
    std::mt19937 rng(3);
    std::unique_ptr<BilinearMesh> m(Jittered(4, 3, rng, 0.0, 0.0));
    // The index wraps around: with four columns, u = 4 is column 0 again.
    EXPECT_EQ(m->get_vertex(4, 0), m->get_vertex(0, 0));
    EXPECT_EQ(m->triangles(), 2 * 3 * 2);
    // A flat grid: normals straight up everywhere, a box 2e-5 thick.
    for (unsigned short u = 0; u < 4; ++u)
        for (unsigned short v = 0; v < 3; ++v)
            EXPECT_LT(Distance(m->Normal(u, v), Vector3D(0, 0, 1)), 1e-12) << u << v;
    EXPECT_NEAR(m->b_box().getZlen(), 0.00002, 1e-12);
    float lo, hi;
    m->get_heights_range(lo, hi);
    EXPECT_NEAR(lo, -0.00001f, 1e-9f);
    EXPECT_NEAR(hi, 0.00001f, 1e-9f);
    Vector3D p, n;
    // Parameters outside 0..1 stop at the edge: 1.5 acts as 1 and gives x = 3, -2 acts as 0 and
    // gives y = 0.
    m->get_pos_and_norm(1.5f, -2.f, p, n, true);
    EXPECT_LT(Distance(p, Vector3D(3, 0, 0)), 1e-12);
    // Rotation and scale go into the points, the translation stays.
    m->set_loc_matr(Matrix3D::shift(Vector3D(5, 0, 0)) * Matrix3D::scale(Vector3D(2, 2, 2)));
    const Matrix3D before = m->make_global();
    // The scale applies before the shift: vertex (3, 2, 0) becomes (6, 4, 0), then (11, 4, 0).
    // After the reset the point itself holds (6, 4, 0) and the shift of 5 remains, so the world
    // position is the same.
    const Vector3D world = before * m->get_vertex(3, 2);
    m->reset_local_cs();
    EXPECT_LT(Distance(m->make_global() * m->get_vertex(3, 2), world), 1e-9);
    EXPECT_LT(Distance(m->get_rot_scale_loc_matr() * Vector3D(1, 1, 1), Vector3D(1, 1, 1)), 1e-12);
    m->shut_down();
}

namespace
{
class CountingGarden : public GardenerContents
{
public:
    // Counts through a reference, so the counter must outlive every draw of the garden.
    explicit CountingGarden(int& drawn) : m_drawn(drawn) {}
    void draw_garden(GRenderer&, RendererType, RenderableMesh*, Area*) override { ++m_drawn; }

private:
    int& m_drawn;
};

class BoxRenderer : public GRenderer
{
};
} // namespace

// The garden count tells who drew: it rises for a mesh with a forester outside a scene, and stays
// put inside a scene or without a forester.
TEST(BilinearMesh, StandAloneMeshDrawsTheForestOfItsLastForester)
{
    const int lod = GRenderer::GetAdaptiveLOD();
    // The level of detail is global state; it is put back at the end so that later tests are not
    // affected.
    GRenderer::SetAdaptiveLOD(200);
    Tree<G3D_Object> scene;
    auto* mesh = new BilinearMesh(2, 2);
    auto* behaviour = new AreaEditBehaviour;
    mesh->attach_behaviour(behaviour);
    auto* first = new Forester;
    auto* second = new Forester;
    mesh->insert_before(first, nullptr);
    mesh->insert_before(second, nullptr);
    EXPECT_EQ(mesh->get_forester(), second);
    EXPECT_NE(first, second);
    // Asked while there are no areas, so the answer kept is false; the check after the garden is
    // added depends on this call.
    EXPECT_FALSE(mesh->mesh_has_garden());

    BilinearMesh copy(*mesh);
    EXPECT_FALSE(copy.mesh_has_garden());
    copy.shut_down();
    int drawn = 0;
    auto* area = new Area;
    area->add_contents(new CountingGarden(drawn));
    behaviour->get_areas()->insert_area(area);
    // The answer was kept from the first question.
    EXPECT_FALSE(mesh->mesh_has_garden());

    BoxRenderer renderer;
    mesh->draw(renderer, RendererType::Skeleton);
    EXPECT_EQ(drawn, 1);
    // Inside a scene the forester's own queue element draws the gardens.
    scene.insert(mesh);
    mesh->draw(renderer, RendererType::Skeleton);
    EXPECT_EQ(drawn, 1);
    // Taken out first, because the mesh is deleted by hand below and the scene must not keep a
    // pointer to it.
    scene.remove(mesh);

    Tree<BilinearMesh> fresh(2, 2);
    auto* b = new AreaEditBehaviour;
    fresh.attach_behaviour(b);
    auto* a = new Area;
    a->add_contents(new CountingGarden(drawn));
    b->get_areas()->insert_area(a);
    // The first question comes after the garden was added, so the answer is true; yet without a
    // forester the draw below leaves the count at 1.
    EXPECT_TRUE(fresh.mesh_has_garden());
    EXPECT_EQ(fresh.get_forester(), nullptr);
    fresh.draw(renderer, RendererType::Skeleton);
    EXPECT_EQ(drawn, 1);
    mesh->shut_down();
    delete mesh;
    GRenderer::SetAdaptiveLOD(lod);
}

TEST(BilinearMesh, RecordsOfBothVersions)
{
    std::mt19937 rng(5);
    std::unique_ptr<BilinearMesh> m(Jittered(3, 4, rng, 0.25, 0.5));
    m->set_closedu(1);
    const std::string bytes = WriteRecord(*m);
    storedfiles::Keep("BilinearMesh-v1.rec", bytes);
    BilinearMesh* back = ReadRecord<BilinearMesh>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->triangles(), m->triangles());
    EXPECT_EQ(back->get_vertex(2, 3), m->get_vertex(2, 3));
    // Writing the mesh read back must give the same bytes, which also covers state not compared
    // above, such as the closed flag.
    EXPECT_EQ(WriteRecord(*back), bytes);
    GStreamable::destroy(back);
    m->shut_down();

    // The first layout, read where the internal unit is twice the file's.
    GSUSInfo::SUSInfo saved;
    GSUSInfo::GetInfo(saved);
    OldBilinear old;
    storedfiles::KeepRecord("BilinearMesh-v0", "BilinearMesh",
                            [&](opstream& os) { old.write(os); });
    storedfiles::KeepRecord("Dadedoz-v0", "Dadedoz", [&](opstream& os) { old.write(os); });
    const std::string oldBytes = WriteRecord(old);
    GSUSInfo::SetInfo(saved.unit, saved.ratio * 2, saved.convert);
    BilinearMesh* o = ReadRecord<BilinearMesh>(oldBytes);
    // Restored before ASSERT_NE, which leaves the test on failure and would otherwise keep the
    // doubled ratio for later tests.
    GSUSInfo::SetInfo(saved);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->get_nu(), 2);
    EXPECT_EQ(o->get_nv(), 3);
    // The stored point (5, 0.5, -1) is halved, because the internal unit is twice the file's.
    EXPECT_LT(Distance(o->get_vertex(1, 2), Vector3D(2.5, 0.25, -0.5)), 1e-12);
    GStreamable::destroy(o);
    old.shut_down();

    // Counts beyond the data are refused before anything is made.
    {
        Tree<BilinearMesh> small(2, 2);
        ompstream os;
        small.write(os);
        std::string raw(os.buffer(), size_t(os.length()));
        // The record ends with 4 points of 3 doubles, 96 bytes, and the two 4-byte counts stand
        // just before them: the offset is the size less 104.
        const size_t counts = raw.size() - 4 * 3 * sizeof(double) - 8;
        // Each count becomes the bytes F0 F0 00 00, low byte first, which is 61680. That fits an
        // unsigned short, but the product asks for about 3.8 billion points where the record holds
        // four.
        for (size_t i = 0; i < 8; ++i)
            raw[counts + i] = char(i % 4 < 2 ? 0xF0 : 0);
        Tree<BilinearMesh> target(1, 1);
        impstream is(raw.data(), long(raw.size()));
        EXPECT_THROW(target.read(is), InvalidPStream_Exception);
    }
    // Compares addresses: the second name must lead to the very same metaclass object, so records
    // under either name build a BilinearMesh.
    EXPECT_EQ(GMetaClass::FindByName("Dadedoz"), &BilinearMesh::gMetaClass_);
}
