// The leaf primitives: the folded quad, the needle's fan, the Hermite blade
// against the curve evaluated here, and their skeleton rules.
#include "plugins/Greenfetch/PlantEngine/Leaves.h"
#include "plugins/Greenfetch/tests/PlantTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace planttest;

namespace
{
// Each test compiles a short script that hangs components on `model`, then opens a Session, looks
// the components up by name and emits them into a PlantGeom whose meshes are checked vertex by
// vertex. The scripts are compiled before the Session opens, and the Session stays open while
// components are in use. Expected positions come from geometry worked out in the tests. The
// skeleton test goes one step further and hands the filled PlantGeom to buildSkeleton, which sets
// joints and weights on the vertices already emitted.
constexpr float kPi = 3.14159265f;

/// Emits the component `name` of class T (made under `parent`) into `g`.
template <class T>
RCPtr<PE::Component> emitted(PlantGeom& g, const char* name,
                             const RCPtr<PE::Component>& parent = {})
{
    RCPtr<PE::Component> c = component<T>(name, parent);
    // The default matrix is the identity, so vertices arrive in the leaf's own coordinates. Meshes
    // are appended, so their index in `g` follows the order of the calls.
    c->emit(g, PlantMatrix());
    return c;
}
} // namespace

TEST(PlantLeaves, SimpleLeafFoldsAlongItsMidrib)
{
    // The third argument is the fold angle in radians: 0 leaves the leaf in the plane z = 0, a
    // quarter turn stands both halves up.
    compileObjects("model.flat = PE.SimpLeaf(2.0, 0.5, 0.0)\n"
                   "model.upright = PE.SimpLeaf(2.0, 0.5, 1.5707963267948966)\n");
    PlantEngine::Session session;
    PlantGeom g;
    emitted<PE::SimpLeaf>(g, "flat");
    emitted<PE::SimpLeaf>(g, "upright");
    // ASSERT stops the test here, since the code below indexes both meshes.
    ASSERT_EQ(g.meshes.size(), 2u);
    const PlantMesh& flat = g.meshes[0];
    ASSERT_EQ(flat.vertices.size(), 6u);
    EXPECT_EQ(flat.triangles.size(), 4u);
    for (const PlantVertex& v : flat.vertices)
    {
        EXPECT_EQ(v.z, 0);
        expectNear(v.normal(), Vec3f(0, 0, 1));
    }
    // Every face of the flat leaf faces its normals.
    for (const PlantTriangle& t : flat.triangles)
    {
        const Vec3f a = flat.vertices[t.a].position(), b = flat.vertices[t.b].position(),
                    c = flat.vertices[t.c].position();
        // A positive z means the corners run counter-clockwise seen from +z, which agrees with the
        // normal (0, 0, 1).
        EXPECT_GT(cross(b - a, c - a).z, 0);
    }
    // Folded by a right angle both halves stand at y = 0 and reach z = w.
    const PlantMesh& upright = g.meshes[1];
    // Vertices 1 and 4 are left out: only the four outer ones rise to the width of 0.5.
    for (int i : {0, 2, 3, 5})
    {
        const PlantVertex& v = upright.vertices[size_t(i)];
        EXPECT_NEAR(v.y, 0, 1e-6f);
        EXPECT_NEAR(v.z, 0.5f, 1e-6f);
        EXPECT_NEAR(v.nz, 0, 1e-6f);
        // The sign is left open; only the direction along y matters here.
        EXPECT_NEAR(std::fabs(v.ny), 1, 1e-6f);
    }
}

TEST(PlantLeaves, NeedleFanFollowsTheDetail)
{
    struct Case
    {
        float lod;
        int triangles;
        bool twoSided;
        float spread; // the angle the fan covers
    } cases[] = {
        {1.0f, 5, false, 2 * kPi},
        {0.29f, 2, true, 2 * kPi / 3},
        {0.0f, 1, true, kPi / 2},
    };
    // The script is compiled anew for each level of detail, and the Session ends with the loop
    // body, before the next compile.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lod);
        compileObjects("model.n = PE.Needle(2.0, 0.1, lod=" + std::to_string(c.lod) + ")\n");
        PlantEngine::Session session;
        PlantGeom g;
        emitted<PE::Needle>(g, "n");
        const PlantMesh& m = g.meshes[0];
        ASSERT_EQ(m.triangles.size(), size_t(c.triangles));
        EXPECT_EQ(m.twoSided != 0, c.twoSided);
        const PlantVertex& last = m.vertices.back();
        // The angle is measured about x, from y towards z. atan2 stays within -pi to pi, so a full
        // fan, whose last vertex is back near angle 0, needs 2 pi added. The spreads 2 pi / 3 and
        // pi / 2 are read off directly.
        EXPECT_NEAR(std::atan2(last.z, last.y) + (c.spread > kPi ? 2 * kPi : 0), c.spread, 1e-5f);
        // Vertices come in threes, one set per triangle: first the tip at x = 2, the needle's
        // length, then a rim point 0.1 from the axis.
        for (size_t i = 0; i < m.vertices.size(); i += 3)
        {
            expectNear(m.vertices[i].position(), Vec3f(2, 0, 0));
            EXPECT_NEAR(std::hypot(m.vertices[i + 1].y, m.vertices[i + 1].z), 0.1f, 1e-6f);
        }
    }
}

TEST(PlantLeaves, HermiteBladeRunsFromBaseToTip)
{
    // For `line` the end point and all six tangents lie along x, so the blade has no width and no
    // face has a direction. Its normals must then be exactly zero, a comparison NaN would fail.
    compileObjects("x = PE.Vector3f(1, 0, 0)\n"
                   "model.line = PE.HermLeaf(PE.Vector3f(1, 0, 0), 1.0, x, x, x, x, x, x)\n"
                   "model.blade = PE.HermLeaf(PE.Vector3f(0, 2, 0), 0.5, prim_scale=2.0)\n");
    PlantEngine::Session session;
    PlantGeom g;
    emitted<PE::HermLeaf>(g, "line");
    emitted<PE::HermLeaf>(g, "blade");
    const PlantMesh& line = g.meshes[0];
    // Two strips of 11 rows with 2 vertices each make 44; 10 steps per strip with 2 triangles each
    // make 40.
    ASSERT_EQ(line.vertices.size(), 44u);
    EXPECT_EQ(line.triangles.size(), 40u);
    for (const PlantVertex& v : line.vertices)
    {
        EXPECT_NEAR(v.y, 0, 1e-6f);
        EXPECT_NEAR(v.z, 0, 1e-6f);
        EXPECT_GE(v.x, -1e-6f);
        EXPECT_LE(v.x, 1 + 1e-6f);
        EXPECT_EQ(v.normal(), Vec3f());
    }

    // The default blade, size 0.5 x 2: its curves (with the package's
    // tangents, scaled) evaluated here by the Hermite basis.
    const Vec3f E(0, 2, 0);
    // One row per curve, start tangent then end tangent: the two edges are rows 0 and 2, the
    // middle curve is row 1.
    const Vec3f tangents[3][2] = {{{0.5f, 0.6f, 0}, {0.5f, -0.6f, 0}},
                                  {{1, 0, 0.1f}, {1, 0, -0.1f}},
                                  {{0.5f, -0.6f, 0}, {0.5f, 0.6f, 0}}};
    auto curve = [&](int k, float t)
    {
        const Vec3f a = tangents[k][0], b = tangents[k][1];
        // The start point is the origin, so its term drops out. The end tangent's basis function
        // is negative between 0 and 1, hence the minus. For k = 1 and t = 0.5 this gives (0, 1, 0)
        // + (0, 0, 0.1) * 0.25 = (0, 1, 0.025).
        return E * (t * t * (3 - 2 * t)) + (a * (1 - t) - b * t) * (t * (1 - t));
    };
    const PlantMesh& blade = g.meshes[1];
    for (int strip = 0; strip < 2; ++strip)
        for (int i = 0; i <= 10; ++i)
            for (int side = 0; side < 2; ++side)
            {
                // Each strip holds 22 vertices, in pairs along t. Strip 1, i = 3, side 1 is vertex
                // 22 + 6 + 1 = 29, on curve 2 at t = 0.3 with u = 1. Curve 1 is stored twice, as
                // side 1 of the first strip and side 0 of the second.
                const PlantVertex& v = blade.vertices[size_t(22 * strip + 2 * i + side)];
                const float t = float(i) / 10;
                expectNear(v.position(), curve(strip + side, t));
                EXPECT_FLOAT_EQ(v.v, t);
                EXPECT_FLOAT_EQ(v.u, 0.5f * float(strip + side));
                if (i == 0)
                    expectNear(v.position(), Vec3f());
                if (i == 10)
                    expectNear(v.position(), E);
            }
}

TEST(PlantLeaves, SkeletonBindsRigidLeavesAndNeedlesToTheParentJoint)
{
    compileObjects("model.disc = PE.Disc(1.0)\n"
                   "model.herm = PE.HermLeaf(flexible=0)\n"
                   "model.simp = PE.SimpLeaf(flexible=0)\n"
                   "model.needle = PE.Needle(flexible=1)\n"
                   "model.bendy = PE.SimpLeaf(flexible=1)\n");
    PlantEngine::Session session;
    RCPtr<PE::Component> disc = component<PE::Disc>("disc");
    struct Case
    {
        const char* name;
        int parentJoint;
        size_t jointsAfter;
    } cases[] = {
        {"herm", 0, 1},
        {"simp", 0, 1},
        {"simp", -1, 0}, // rigid without a joint: bound to none, weight 1
        {"needle", 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " on joint " + std::to_string(c.parentJoint));
        PlantGeom g;
        // The first letter picks the template argument, which has to be fixed at compile time; a
        // new case needs a name this chain can tell apart.
        RCPtr<PE::Component> leaf = c.name[0] == 'h'   ? emitted<PE::HermLeaf>(g, c.name, disc)
                                    : c.name[0] == 's' ? emitted<PE::SimpLeaf>(g, c.name, disc)
                                                       : emitted<PE::Needle>(g, c.name, disc);
        // Joint 0 must exist before a leaf can be bound to it. The count staying at 1 then shows
        // that the leaf added none, even for the needle with flexible=1.
        if (c.parentJoint >= 0)
            g.joints.resize(1);
        leaf->buildSkeleton(g, Vec3f(), Basis3f::identity(), PlantMatrix(), c.parentJoint, 1);
        EXPECT_EQ(g.joints.size(), c.jointsAfter);
        for (const PlantVertex& v : g.meshes[0].vertices)
        {
            EXPECT_EQ(v.joint, c.parentJoint);
            EXPECT_EQ(v.weight, 1);
        }
    }

    // A flexible leaf and a root needle make a joint of their own, its
    // segment along the leaf, and weigh the vertices by v.
    for (const char* name : {"bendy", "needle"})
    {
        SCOPED_TRACE(name);
        PlantGeom g;
        RCPtr<PE::Component> leaf = name[0] == 'b' ? emitted<PE::SimpLeaf>(g, name, disc)
                                                   : emitted<PE::Needle>(g, name, disc);
        // With -1 there is no parent joint, so the one the leaf makes gets index 0.
        leaf->buildSkeleton(g, Vec3f(), Basis3f::identity(), PlantMatrix(), -1, 0);
        ASSERT_EQ(g.joints.size(), 1u);
        EXPECT_EQ(g.joints[0].segment.x, name[0] == 'b' ? 1.0f : 0.1f);
        for (const PlantVertex& v : g.meshes[0].vertices)
        {
            EXPECT_EQ(v.joint, 0);
            // The weight is a step, not a ramp: vertices with v below 0.5 get 0 yet still name
            // joint 0.
            EXPECT_EQ(v.weight, v.v >= 0.5f ? 1.0f : 0.0f);
        }
    }
}
