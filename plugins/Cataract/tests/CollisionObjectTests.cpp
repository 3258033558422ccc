#include "plugins/Cataract/psys/LandBCObject.h"
#include "plugins/Cataract/psys/MeshBCObject.h"

#include "math/GBox.h"
#include "scene3d/meshes/GTriMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/RenderableMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
// The tilted terrain of the tests: 33 x 33 points one unit apart, heights
// rising along x with a twist, so that the bilinear surface is not a plane.
double CollTiltHeight(int i, int j)
{
    return 0.5 * i + 0.02 * i * j;
}

// An independent bilinear height of that terrain at (x, y).
double CollTiltBilinear(double x, double y)
{
    const int i = std::min(int(x), 31), j = std::min(int(y), 31);
    const double fu = x - i, fv = y - j;
    const double a = CollTiltHeight(i, j) * (1 - fu) + CollTiltHeight(i + 1, j) * fu;
    const double b = CollTiltHeight(i, j + 1) * (1 - fu) + CollTiltHeight(i + 1, j + 1) * fu;
    return a * (1 - fv) + b * fv;
}

BaseParticle CollAt(float x, float y, float z)
{
    BaseParticle p;
    p.pos = {x, y, z};
    p.size = 1;
    return p;
}

// The waterfall's place (the identity) and the tilted terrain beside it.
struct CollLand
{
    G3D_Object owner;
    GOwned<ProjectableMesh> terrain{new ProjectableMesh(33, 33, 0, 0, 1, 1)};
    LandBCObject land{&owner, terrain.get()};

    CollLand()
    {
        for (int i = 0; i < 33; ++i)
            for (int j = 0; j < 33; ++j)
                terrain->set(i, j, float(CollTiltHeight(i, j)));
        terrain->reset_bounding_box();
        land.update_transform(0);
    }
    int hit(const BaseParticle& from, const BaseParticle& to, int modes, float& t, vec3f& n)
    {
        vec3f push;
        return land.intersect(1.0f, from, to, t, push, n, modes);
    }
};
} // namespace

// A drop onto the tilted terrain crosses where the step meets the bilinear
// surface, with the surface's normal tipped against the slope; let go on
// it, a particle slides downhill and stays on the surface.
TEST(LandCollision, DropCrossesAtTheBilinearHeightThenSlidesDownhill)
{
    CollLand c;
    const double x = 10.3, y = 12.7, h = CollTiltBilinear(x, y);
    float t = -1;
    vec3f n;
    ASSERT_EQ(c.hit(CollAt(float(x), float(y), float(h + 5)),
                    CollAt(float(x + 0.4), float(y), float(h - 5)), kBCSeekBoth, t, n),
              kBCCrossing);
    const double cx = x + 0.4 * t, cz = h + 5 - 10.0 * t;
    EXPECT_NEAR(cz, CollTiltBilinear(cx, y), 1e-4);
    EXPECT_LT(n.x, 0);
    EXPECT_GT(n.z, 0);
    EXPECT_NEAR(dot(n, n), 1.0f, 1e-5);

    PSys engine;
    engine.bc_objects.append(new LandBCObject(&c.owner, c.terrain.get()));
    engine.bc_objects.first()->update_transform(0);
    engine.bc_objects.first()->friction = 0.1f;
    engine.gravity = {0, 0, -10};
    WF2Particle p;
    p.pos = {float(x), float(y), float(h + 0.2)};
    p.size = 1;
    PSysCallBackData data;
    ASSERT_TRUE(engine.settle(0, p, false));
    engine.advance_steps(50, 0, engine.step(), p, nullptr, data);
    EXPECT_LT(p.pos.x, x - 1.0);
    const double under = CollTiltBilinear(p.pos.x, p.pos.y);
    EXPECT_GE(p.pos.z, under - 1e-3);
    EXPECT_LT(p.pos.z, under + engine.contact_distance);
}

// The contact and crossing answers at the grid's edges, within and beyond
// the contact distance, and for steps that leave or enter the grid.
TEST(LandCollision, ContactsAndCrossingsAtTheEdgesOfTheGrid)
{
    CollLand c;
    const double far = CollTiltBilinear(32, 5.5);
    struct Case
    {
        const char* name;
        BaseParticle from, to;
        int modes;
        int want;
        double want_t; // negative: not checked
    };
    const double h = CollTiltBilinear(5.5, 5.5);
    const std::vector<Case> cases = {
        {"far edge uses the last cell", CollAt(32, 5.5, float(far + 2)),
         CollAt(32, 5.5, float(far + 0.3)), kBCSeekBoth, kBCContact, 0.3},
        {"within the contact distance", CollAt(5.5, 5.5, float(h + 3)),
         CollAt(5.5, 5.5, float(h + 0.5)), kBCSeekBoth, kBCContact, 0.5},
        {"beyond the contact distance", CollAt(5.5, 5.5, float(h + 3)),
         CollAt(5.5, 5.5, float(h + 1.5)), kBCSeekBoth, kBCNothing, -1},
        {"contact asked without it", CollAt(5.5, 5.5, float(h + 3)),
         CollAt(5.5, 5.5, float(h + 0.5)), kBCSeekCrossing, kBCNothing, -1},
        {"a step that ends outside the grid", CollAt(30, 5, 40), CollAt(34, 5, -40), kBCSeekBoth,
         kBCNothing, -1},
        {"below the heights in crossing-only mode", CollAt(5.5, 5.5, 30), CollAt(5.5, 5.5, -30),
         kBCSeekCrossing, kBCNothing, -1},
        {"below the heights in the combined mode", CollAt(5.5, 5.5, 30), CollAt(5.5, 5.5, -30),
         kBCSeekBoth, kBCCrossing, (30 - h) / 60},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        float t = -1;
        vec3f n;
        ASSERT_EQ(c.hit(k.from, k.to, k.modes, t, n), k.want);
        if (k.want_t >= 0)
            EXPECT_NEAR(t, k.want_t, 1e-4);
    }

    // A step from outside the grid to below the surface inside it is
    // clipped to the grid and crosses on the surface.
    const BaseParticle out = CollAt(-4, 6, 3),
                       in = CollAt(4, 6, float(CollTiltBilinear(4, 6) - 0.5));
    float t = -1;
    vec3f n;
    ASSERT_EQ(c.hit(out, in, kBCSeekCrossing, t, n), kBCCrossing);
    EXPECT_GE(t, 0.5f);
    const double cx = -4 + 8.0 * t, cz = 3 + (in.pos.z - 3) * t;
    EXPECT_NEAR(cz, CollTiltBilinear(cx, 6), 1e-4);
}

// A new particle is inside only below the surface and within the heights.
TEST(LandCollision, InsideOnlyBelowTheSurfaceWithinTheHeights)
{
    CollLand c;
    const double h = CollTiltBilinear(20.5, 3.5);
    EXPECT_TRUE(c.land.is_inside(CollAt(20.5, 3.5, float(h - 0.1))));
    EXPECT_FALSE(c.land.is_inside(CollAt(20.5, 3.5, float(h + 0.1))));
    EXPECT_FALSE(c.land.is_inside(CollAt(20.5, 3.5, -1)));
    EXPECT_FALSE(c.land.is_inside(CollAt(-0.5, 3.5, float(h - 0.1))));
}

namespace
{
// A renderable mesh of given vertices and faces whose chosen face is not
// given as three indices.
class CollQuadMesh : public RenderableMesh
{
public:
    std::vector<Vector3D> vertices;
    std::vector<std::array<long, 3>> faces;
    long refused = -1;

    long get_vertices_count() override { return long(vertices.size()); }
    Vector3D get_vertex(long i) override { return vertices[size_t(i)]; }
    long get_faces_count() override { return long(faces.size()); }
    bool get_face(long f, long* out, int count) override
    {
        if (f == refused || count != 3)
            return false;
        std::copy(faces[size_t(f)].begin(), faces[size_t(f)].end(), out);
        return true;
    }
    GBox bounding_box() override
    {
        GBasicBox b;
        for (const Vector3D& v : vertices)
            b.add_point(v);
        return GBox(b);
    }
};

// A flat quad (0, 0)-(10, 10) in z = 0 facing up, of two triangles.
CollQuadMesh* CollQuad()
{
    auto* m = new CollQuadMesh;
    m->vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    m->faces = {{0, 1, 2}, {0, 2, 3}};
    return m;
}
} // namespace

// A particle resting on the front of a flat quad gets a contact at its
// height with the quad's normal, although the quad's box has no thickness;
// one beyond the quad's edge gets none; a refused face is left out.
TEST(MeshCollision, RestingOnAFlatQuad)
{
    G3D_Object owner;
    GOwned<CollQuadMesh> quad(CollQuad());
    MeshBCObject object(&owner, quad.get());
    object.fill();
    object.update_transform(0);
    ASSERT_EQ(object.triangles().size(), 2u);
    EXPECT_NEAR(object.triangles()[0].normal.z, 1.0, 1e-12);
    EXPECT_NEAR(object.triangles()[1].radius2, 500.0 / 9, 1e-9);

    struct Case
    {
        const char* name;
        vec3f at;
        int want;
    };
    const std::vector<Case> cases = {
        {"over the first triangle", {7, 3, 0.4f}, kBCContact},
        {"over the second triangle", {2, 8, 0.4f}, kBCContact},
        {"beyond the edge", {10.5f, 5, 0.4f}, kBCNothing},
        {"below the quad", {5, 5, -0.4f}, kBCNothing},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        BaseParticle from, to;
        from.pos = k.at + vec3f{0, 0, 0.01f};
        to.pos = k.at;
        float t = -1;
        vec3f push, n;
        ASSERT_EQ(object.intersect(1.0f, from, to, t, push, n, kBCSeekBoth), k.want);
        if (k.want == kBCContact)
        {
            EXPECT_NEAR(t, 0.4f, 1e-6);
            EXPECT_EQ(n, (vec3f{0, 0, 1}));
        }
    }

    GOwned<CollQuadMesh> holed(CollQuad());
    holed->refused = 1;
    MeshBCObject partial(&owner, holed.get());
    partial.fill();
    ASSERT_EQ(partial.triangles().size(), 1u);
    EXPECT_EQ(partial.triangles()[0].i2, 2);
}

// A wall of two triangles in x = 5 facing -x stops a fast particle coming
// from the front at the crossing fraction, though its step ends beyond the
// wall's box, and lets the same step from behind pass.
TEST(MeshCollision, AWallStopsFromTheFrontOnly)
{
    G3D_Object owner;
    GOwned<GTriMesh> wall(new GTriMesh);
    wall->SetVertexCount(4);
    wall->AllocateVertices();
    wall->SetVertex(0, {5, -5, -5});
    wall->SetVertex(1, {5, -5, 5});
    wall->SetVertex(2, {5, 5, 5});
    wall->SetVertex(3, {5, 5, -5});
    wall->SetFacesCount(2);
    wall->AllocateFaces();
    wall->SetFace(0, 0, 1, 2);
    wall->SetFace(1, 0, 2, 3);
    TriMeshBCObject object(&owner, wall.get());
    object.fill();
    object.update_transform(0);
    ASSERT_EQ(object.triangles().size(), 2u);
    EXPECT_NEAR(object.triangles()[0].normal.x, -1.0, 1e-12);

    struct Case
    {
        const char* name;
        vec3f from, to;
        int want;
        float t;
    };
    const std::vector<Case> cases = {
        {"fast from the front", {1, 1, 2}, {21, 1, 2}, kBCCrossing, 0.2f},
        {"from the front on the diagonal", {0, 0, 0}, {10, 0, 0}, kBCCrossing, 0.5f},
        {"the same from behind", {21, 1, 2}, {1, 1, 2}, kBCNothing, 0},
        {"passing beside the wall", {1, 6, 2}, {21, 6, 2}, kBCNothing, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        BaseParticle from, to;
        from.pos = k.from;
        to.pos = k.to;
        float t = -1;
        vec3f push, n;
        ASSERT_EQ(object.intersect(1.0f, from, to, t, push, n, kBCSeekBoth), k.want);
        if (k.want == kBCCrossing)
        {
            EXPECT_NEAR(t, k.t, 1e-6);
            EXPECT_NEAR(n.x, -1.0f, 1e-6);
        }
    }
}

namespace
{
// A lumpy 41 x 41 sheet of 3,200 triangles facing up, for the searches
// through the collision tree.
GTriMesh* CollSheet()
{
    constexpr int n = 41;
    auto* sheet = new GTriMesh;
    sheet->SetVertexCount(n * n);
    sheet->AllocateVertices();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            sheet->SetVertex(i * n + j, {double(i), double(j),
                                         2 * std::sin(i * 0.3) * std::cos(j * 0.2) + 0.1 * i});
    sheet->SetFacesCount(2 * (n - 1) * (n - 1));
    sheet->AllocateFaces();
    int f = 0;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j)
        {
            const int a = i * n + j;
            sheet->SetFace(f++, a, a + n, a + 1);
            sheet->SetFace(f++, a + 1, a + n, a + n + 1);
        }
    return sheet;
}

// The first front face a segment crosses, every triangle tested in turn
// (Moller and Trumbore's test), ties to the lowest: -1 for none.
int CollFirstCrossing(GTriMesh& m, const Vector3D& p, const Vector3D& q, double& best)
{
    int found = -1;
    best = 2;
    const Vector3D d = q - p;
    for (int f = 0; f < m.GetFacesCount(); ++f)
    {
        const Vector3D v0 = m.GetFaceVertex(f, 0), e1 = m.GetFaceVertex(f, 1) - v0,
                       e2 = m.GetFaceVertex(f, 2) - v0;
        const Vector3D normal = e1 * e2;
        if ((d & normal) >= 0)
            continue; // from behind or along the face
        const Vector3D h = d * e2;
        const double det = e1 & h;
        const Vector3D s = p - v0;
        const double u = (s & h) / det;
        const Vector3D k = s * e1;
        const double v = (d & k) / det, t = (e2 & k) / det;
        if (u < 0 || v < 0 || u + v > 1 || t < 0 || t > 1)
            continue;
        if (t < best)
        {
            best = t;
            found = f;
        }
    }
    return found;
}
} // namespace

// Steps onto a sheet of thousands of triangles: the search through the
// tree finds the crossing that testing every triangle finds, at the same
// fraction, and misses none.
TEST(MeshCollision, TheTreeFindsWhatEveryTriangleFinds)
{
    G3D_Object owner;
    GOwned<GTriMesh> sheet(CollSheet());
    TriMeshBCObject object(&owner, sheet.get());
    object.fill();
    object.update_transform(0);
    auto step = [&](const Vector3D& p, const Vector3D& q, float& t)
    {
        BaseParticle from, to;
        from.pos = {float(p.x), float(p.y), float(p.z)};
        to.pos = {float(q.x), float(q.y), float(q.z)};
        vec3f push, n;
        t = -1;
        return object.intersect(0.0f, from, to, t, push, n, kBCSeekCrossing);
    };
    int crossings = 0;
    for (int k = 0; k < 400; ++k)
    {
        const double x = 0.5 + 0.0975 * k, y = 39.5 - 0.0931 * k;
        // Starts from just above the sheet to high above it, so that the
        // crossings fall all along the steps.
        const Vector3D p(x, y, 6.5 + 0.05 * k), q(x + 0.7 * std::sin(k), y - 0.4, -2.5);
        // The segment in the single precision the particles carry.
        const Vector3D pf(float(p.x), float(p.y), float(p.z)),
            qf(float(q.x), float(q.y), float(q.z));
        double want_t = 0;
        const int want = CollFirstCrossing(*sheet, pf, qf, want_t);
        float t = 0;
        const int got = step(p, q, t);
        ASSERT_EQ(got == kBCCrossing, want >= 0) << "step " << k;
        if (want >= 0)
        {
            ++crossings;
            EXPECT_NEAR(t, want_t, 1e-5) << "step " << k;
        }
    }
    EXPECT_GT(crossings, 300);
}
