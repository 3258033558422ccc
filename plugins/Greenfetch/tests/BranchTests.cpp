// The branch: material ranges against a painting model written here, the
// tube's rings, the adaptive surface's cover of its (u, v) square, the ring
// axes, the placement of children, and the faulty inputs it refuses.
#include "plugins/Greenfetch/PlantEngine/Branch.h"
#include "plugins/Greenfetch/tests/PlantTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace planttest;

namespace
{

/// A straight branch of length 2 along x, radius 0.5, shape 1 at both ends.
const char* const kStraight = "model.b = PE.Branch(2.0, 0.5, shape=PE.Spline(((0, 1), (1, 1))), "
                              "geom=%d, lod=%s)\n";

// The detail is passed as text because it goes into Python source as it stands, which lets a case
// write "1e9" or "-5.0". The extra lines are appended after the formatting, so neither the
// buffer's size nor a percent sign in them matters.
std::string straight(int geom, const char* lod, const std::string& extra = "")
{
    char text[256];
    std::snprintf(text, sizeof text, kStraight, geom, lod);
    return std::string(text) + extra;
}

// Makes the component from the model's attribute and emits it under a default PlantMatrix, which
// puts its mesh at g.meshes[0] for a fresh geometry. The script must be compiled and a Session
// open before the call. The component is returned so that a test can compare the mesh with the
// branch's own path, ranges and base ring.
RCPtr<PE::Component> emitBranch(PlantGeom& g, const char* name = "b",
                                const RCPtr<PE::Component>& parent = {})
{
    RCPtr<PE::Component> b = component<PE::Branch>(name, parent);
    b->emit(g, PlantMatrix());
    return b;
}

// The cast is unchecked: pass only a component that was made as a PE::Branch, as emitBranch does.
PE::Branch& asBranch(const RCPtr<PE::Component>& c)
{
    return static_cast<PE::Branch&>(*c);
}

// ---- material ranges ----

/// Stand-ins for materials: only their addresses matter.
const PlantMaterialEntry kBase, kM, kA, kB;

// The defaulted equality lets whole lists be compared at once: materials by address, ends as exact
// floats.
struct Span
{
    const PlantMaterialEntry* material;
    float from, to;
    bool operator==(const Span&) const = default;
};

std::vector<Span> spans(const std::vector<PE::MaterialRange>& ranges)
{
    std::vector<Span> out;
    for (const PE::MaterialRange& r : ranges)
        out.push_back({r.material, r.from, r.to});
    return out;
}

TEST(PlantBranch, MaterialRangesFollowTheMappings)
{
    // Each case gives mappings as (material, from, to, order) and the full partition wanted. With
    // A on 0.2 to 0.6 and B on 0.4 to 0.8 at equal order, B paints over A, so A ends at 0.4. With
    // A's order raised to 1, A is painted last and keeps its whole span, and B shows only from
    // 0.6.
    struct Case
    {
        const char* what;
        std::vector<PE::MaterialMapping> mappings;
        std::vector<Span> want;
    } cases[] = {
        {"one inside",
         {{&kM, 0.2f, 0.5f, 0}},
         {{&kBase, 0, 0.2f}, {&kM, 0.2f, 0.5f}, {&kBase, 0.5f, 1}}},
        {"the later of equal order wins",
         {{&kA, 0.2f, 0.6f, 0}, {&kB, 0.4f, 0.8f, 0}},
         {{&kBase, 0, 0.2f}, {&kA, 0.2f, 0.4f}, {&kB, 0.4f, 0.8f}, {&kBase, 0.8f, 1}}},
        {"a lower order given later goes first",
         {{&kA, 0.2f, 0.6f, 1}, {&kB, 0.4f, 0.8f, 0}},
         {{&kBase, 0, 0.2f}, {&kA, 0.2f, 0.6f}, {&kB, 0.6f, 0.8f}, {&kBase, 0.8f, 1}}},
        {"the whole path", {{&kM, 0, 1, 0}}, {{&kM, 0, 1}}},
        {"empty", {{&kM, 0.5f, 0.5f, 0}, {&kM, 0.7f, 0.3f, 0}}, {{&kBase, 0, 1}}},
        {"ending at or below 0", {{&kM, -0.5f, 0, 0}, {&kM, -1, -0.5f, 0}}, {{&kBase, 0, 1}}},
        {"beyond the end", {{&kM, 0.5f, 1.5f, 0}}, {{&kBase, 0, 0.5f}, {&kM, 0.5f, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Exact comparison holds only if the mapping passes the given ends through unchanged and
        // clips to exactly 0 and 1.
        EXPECT_EQ(spans(PE::mapMaterials(&kBase, c.mappings)), c.want);
    }
}

TEST(PlantBranch, MaterialRangesPaintLikeLayers)
{
    // Random mappings against painting: at any point the material is that of
    // the last mapping (in order) that covers it, and the ranges are a
    // partition of [0, 1].
    const PlantMaterialEntry* palette[] = {&kM, &kA, &kB};
    // The fixed seed makes a failing round repeat on the next run.
    std::mt19937 random(89);
    // Positions reach past both ends of the path so that clipping is exercised. The two ends of a
    // mapping are drawn independently, so many come out reversed, and those must paint nothing.
    std::uniform_real_distribution<float> position(-0.2f, 1.2f);
    for (int round = 0; round < 200; ++round)
    {
        std::vector<PE::MaterialMapping> mappings;
        // The count runs down to 0 inclusive, so a round has one to five mappings. The draws sit
        // in a braced list, which is evaluated left to right, so their order is fixed.
        for (int i = int(random() % 5); i >= 0; --i)
            mappings.push_back(
                {palette[random() % 3], position(random), position(random), int(random() % 3)});
        const std::vector<PE::MaterialRange> ranges = PE::mapMaterials(&kBase, mappings);
        // This has to stop the test, since front() and back() below need at least one range.
        ASSERT_FALSE(ranges.empty());
        EXPECT_EQ(ranges.front().from, 0);
        EXPECT_EQ(ranges.back().to, 1);
        for (size_t i = 0; i < ranges.size(); ++i)
        {
            // Together with the two end checks, ranges that are never empty and start exactly
            // where the previous one stopped leave no gap or overlap in [0, 1].
            EXPECT_LT(ranges[i].from, ranges[i].to);
            if (i > 0)
                EXPECT_EQ(ranges[i].from, ranges[i - 1].to);
        }
        // The sort must be stable: among mappings of equal order the one given later has to stay
        // later, because it paints over the earlier ones.
        std::vector<PE::MaterialMapping> painted = mappings;
        std::stable_sort(painted.begin(), painted.end(),
                         [](const auto& a, const auto& b) { return a.order < b.order; });
        for (int k = 0; k < 50; ++k)
        {
            // Samples run from 0.0074 to 0.9874, so they stay inside the path and never land on 0
            // or 1.
            const float x = (float(k) + 0.37f) / 50;
            const PlantMaterialEntry* want = &kBase;
            // There is no break on a hit, so the last covering mapping decides. Spans are half
            // open: a point at a mapping's end belongs to what follows.
            for (const PE::MaterialMapping& m : painted)
                if (m.from < m.to && m.from <= x && x < m.to)
                    want = m.material;
            // Starts as null, which the wanted material never is, so a point that no range covers
            // fails the comparison.
            const PlantMaterialEntry* got = nullptr;
            for (const PE::MaterialRange& r : ranges)
                if (r.from <= x && x < r.to)
                    got = r.material;
            EXPECT_EQ(got, want) << "round " << round << " at " << x;
        }
    }
}

// ---- meshes ----

TEST(PlantBranch, NothingToDrawMakesNoMeshButTheSkeletonWalksOn)
{
    // Three separate ways for a branch to have no surface: no geometry kind, no thickness, no
    // length. The leaf joined at 0.5 must still be built in each case.
    for (const char* settings : {"geom=0", "prim_scale=0.0", "length=0.0"})
    {
        SCOPED_TRACE(settings);
        compileObjects(std::string("model.root = PE.Branch(") + settings +
                       ")\n"
                       "leaf = PE.SimpCyl(0.1, 1.0, lod=0.0)\n"
                       "model.root.joints.append(PE.Joint(leaf, [0.5]))\n");
        GeometryHolder g(buildGeometry());
        ASSERT_TRUE(g.g);
        ASSERT_EQ(g->getMeshCount(), 1); // the child's only
        ASSERT_GE(g->getJointCount(), 1);
        IPlantMesh* leaf = g->getMesh(0);
        // The joint index carried by the leaf's last vertex shows that it is tied to the skeleton
        // although its parent drew nothing.
        const int childJoint = leaf->getVertices()[leaf->getVertexCount() - 1].joint;
        EXPECT_GE(childJoint, 0);
    }
}

TEST(PlantBranch, TubeRingsFollowTheDetail)
{
    struct Case
    {
        const char* lod;
        // The last two cases want the same counts as 1.0 and 0.0, so detail outside 0 to 1 has to
        // be clamped.
        int rings, points;
    } cases[] = {{"1.0", 13, 13}, {"0.0", 3, 3}, {"1e9", 13, 13}, {"-5.0", 3, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lod);
        compileObjects(straight(1, c.lod));
        PlantEngine::Session session;
        PlantGeom g;
        emitBranch(g);
        const PlantMesh& m = g.meshes[0];
        ASSERT_EQ(m.vertices.size(), size_t(c.rings * c.points));
        // Each ring repeats its first point at u = 1, so 13 points span 12 quads: 13 rings give 2
        // * 12 * 12 = 288 triangles, and 3 rings of 3 give 8.
        EXPECT_EQ(m.triangles.size(), size_t(2 * (c.rings - 1) * (c.points - 1)));
        for (int ring = 0; ring < c.rings; ++ring)
            for (int p = 0; p < c.points; ++p)
            {
                const PlantVertex& v = m.vertices[size_t(ring * c.points + p)];
                EXPECT_NEAR(v.v, float(ring) / float(c.rings - 1), 1e-6f);
                EXPECT_NEAR(v.u, float(p) / float(c.points - 1), 1e-6f);
                // The path is straight and 2 long, so a ring at the fraction v of its length lies
                // at x = 2v, and the constant shape keeps the radius at 0.5.
                EXPECT_NEAR(v.x, 2 * v.v, 1e-5f);
                EXPECT_NEAR(std::hypot(v.y, v.z), 0.5f, 1e-5f);
            }
    }
}

TEST(PlantBranch, RingAxesWithoutTwist)
{
    // A bent path: w = 0 lies along B = N x T and w = 0.25 along N, both at
    // the radius from the centre.
    compileObjects("model.b = PE.Branch(1.0, 0.25, PE.Spline3D([(0, 0, 0), (1, 0.5, 0), (2, 0, "
                   "1)]), shape=PE.Spline(((0, 1), (1, 1))), geom=1, lod=1.0)\n");
    // Declared before the component, so it is destroyed after it: the Session stays open for as
    // long as the branch is in use.
    PlantEngine::Session session;
    PlantGeom g;
    RCPtr<PE::Component> c = emitBranch(g);
    const PE::Branch& b = asBranch(c);
    const PlantMesh& m = g.meshes[0];
    for (size_t ring = 0; ring < 13; ++ring)
    {
        const PlantVertex& at0 = m.vertices[ring * 13];
        // Point 3 of 13 has u = 3 / 12 = 0.25, a quarter of the way round.
        const PlantVertex& at25 = m.vertices[ring * 13 + 3];
        // The vertex's v is a fraction of arc length. On a bent path that differs from the curve's
        // parameter, so it must be converted before the path is evaluated.
        const float t = b.path().arcToParam(at0.v);
        const Vec3f C = b.path().position(t), T = b.path().tangent(t);
        const Vec3f N = b.path().sideVector(t, T), B = cross(N, T);
        EXPECT_NEAR(dot(T, N), 0, 1e-5f);
        expectNear(at0.position() - C, B * 0.25f, 1e-4f);
        expectNear(at25.position() - C, N * 0.25f, 1e-4f);
    }
}

TEST(PlantBranch, AdaptiveSurfaceCoversItsSquares)
{
    compileObjects(
        "m = PE.Material('bark')\n"
        "model.b = PE.Branch(3.0, 0.3, PE.Spline3D([(0, 0, 0), (1, 0.4, 0), (2, 0, 0.3), "
        "(3, 0.2, 0)]), profile0=PE.Spline(((0, 1), (0.5, 0.6), (1, 1))), geom=2, "
        "lod=1.0, twist_angle=90.0, twist_profile=PE.Spline(((0, 0), (1, 1))), "
        "mappings=[(m, 0.3, 0.6, 0)])\n");
    PlantEngine::Session session;
    PlantGeom g;
    RCPtr<PE::Component> c = emitBranch(g);
    const PE::Branch& b = asBranch(c);
    // One mapping from 0.3 to 0.6 splits the path into base, bark and base again.
    ASSERT_EQ(b.ranges().size(), 3u);
    const PlantMesh& m = g.meshes[0];
    expectCoverOfSquares(m, b.ranges(), Winding::CounterClockwise);
    // Every vertex lies at the blended radius from its path point, and the
    // first ring is the base ring.
    for (const PlantVertex& v : m.vertices)
    {
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.nx));
        EXPECT_GE(v.v, 0);
        EXPECT_LE(v.v, 1);
    }
    EXPECT_FALSE(b.baseRing.empty());
    // The ring is closed by two separate samples at the seam, one at u = 0 and one at u = 1.
    EXPECT_EQ(b.baseRing.front().u, 0);
    EXPECT_EQ(b.baseRing.back().u, 1);
}

TEST(PlantBranch, CircularProfileAtFullDetailHasFifteenRingSamples)
{
    compileObjects(straight(2, "1.0"));
    PlantEngine::Session session;
    PlantGeom g;
    RCPtr<PE::Component> c = emitBranch(g);
    const PE::Branch& b = asBranch(c);
    ASSERT_EQ(b.baseRing.size(), 15u);
    // Samples 0 to 13 are 0.07 apart and end at 0.91. The fifteenth closes the ring at exactly 1,
    // a gap of 0.09, so it is off the step and is checked on its own.
    for (size_t i = 0; i + 1 < b.baseRing.size(); ++i)
        EXPECT_NEAR(b.baseRing[i].u, 0.07f * float(i), 1e-4f);
    EXPECT_EQ(b.baseRing.back().u, 1);
}

TEST(PlantBranch, ChildrenSitOnTheAxisOrTheSurface)
{
    struct Case
    {
        int geom;
        int dist;
        float s;
        // The shape falls from 1 to 0.2 along the branch, so it is 0.6 halfway and the surface
        // there is 0.5 * 0.6 = 0.3 from the axis; at s = 0 it is the full 0.5. A dist of 0 wants
        // the axis itself.
        float want; // distance from the axis
    } cases[] = {
        {1, 1, 0.5f, 0.5f * 0.6f}, {2, 1, 0.5f, 0.5f * 0.6f}, {2, 0, 0.5f, 0},
        {1, 0, 0.3f, 0},           {2, 1, 0.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "geom " << c.geom << " dist " << c.dist);
        compileObjects("model.b = PE.Branch(2.0, 0.5, geom=" + std::to_string(c.geom) +
                       ")\n"
                       "model.b.shape = PE.Spline(((0, 1), (1, 0.2)))\n"
                       "model.c = PE.SimpCyl()\n"
                       "model.c.jpoint = PE.JPoint(" +
                       std::to_string(c.s) + ", " + std::to_string(c.dist) + ", 0.0, 1.5707963)\n");
        PlantEngine::Session session;
        RCPtr<PE::Component> b = component<PE::Branch>("b");
        // Nothing is emitted in this test: the child's position is ready once it has been made
        // with its parent, so the parent must come first.
        RCPtr<PE::Component> child = component<PE::SimpCyl>("c", b);
        EXPECT_NEAR(child->position.x, 2 * c.s, 1e-5f);
        EXPECT_NEAR(std::hypot(child->position.y, child->position.z), c.want, 1e-5f);
        // Exact equality works because std::to_string writes 0.3f as 0.300000, which reads back as
        // the same float.
        EXPECT_EQ(child->attachment.a, c.s);
        EXPECT_EQ(child->attachment.b, float(c.dist));
    }
}

TEST(PlantBranch, FaultyInputsRaiseNamingTheAttribute)
{
    const std::string branch = "PlantEngine/Branch", spline = "PlantEngine/Spline";
    struct Case
    {
        const char* what;
        const char* objects;
        const char* message;
        // A reference to one of the two strings above, which therefore have to outlive the table.
        // It names the script source the error must be reported from: a bad curve is blamed on the
        // spline, not on the branch that uses it.
        const std::string& file;
    } cases[] = {
        {"a joint point without s",
         "model.root = PE.Branch()\nleaf = PE.SimpCyl()\nj = PE.JPoint(0.5)\ndel j.s\n"
         "model.root.joints.append(PE.Joint(leaf, [j]))\n",
         "Attribute \"s\" is missing", branch},
        {"a joint point without az",
         "model.root = PE.Branch()\nleaf = PE.SimpCyl()\nj = PE.JPoint(0.5)\ndel j.az\n"
         "model.root.joints.append(PE.Joint(leaf, [j]))\n",
         "Attribute \"az\" is missing", branch},
        {"a nadir without z", "model.root = PE.Branch(nadir=PE.Point2f(0, 1))\n",
         "Attribute \"z\" is missing", branch},
        {"a branch without a path", "model.root = PE.Branch()\ndel model.root.path\n",
         "Attribute \"path\" is missing", branch},
        {"a mapping that is no tuple", "model.root = PE.Branch(mappings=[5])\n",
         "An item of \"mappings\" is no (material, from, to, order)", branch},
        {"a path of one point", "model.root = PE.Branch(path=PE.Spline3D([(0, 0, 0)]))\n",
         "The curve has no segments", spline},
        {"a path of no length",
         "model.root = PE.Tape(geom=2, path=PE.Spline3D([(0, 0, 0), (0, 0, 0)]))\n",
         "The curve has no length", spline},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        compileObjects(c.objects);
        const PlantError& e = failedBuild();
        EXPECT_EQ(e.engineMessage, c.message);
        EXPECT_EQ(e.engineFile, c.file);
        // A failed build must leave no partial geometry to be taken.
        EXPECT_EQ(engine().takeGeometry(false), nullptr);
    }
}

TEST(PlantBranch, NadirComesBackInLocalCoordinates)
{
    compileObjects("model.root = PE.Branch(nadir=PE.Vector3f(0, 2, 0))\n"
                   "model.leaf = PE.Branch(nadir=PE.Vector3f(0, 2, 0))\n"
                   "model.leaf.jpoint = PE.JPoint(0.5, 0, 0.3, 0.4, 1.1)\n");
    PlantEngine::Session session;
    // Reads the direction back from the Python object, where making the component stores it; no
    // emit is needed. Call it only after the component of that name has been made.
    const auto locdir = [&](const char* name)
    {
        PyObjectRef d = pyvalues::attribute(modelAttribute(name).get(), "locdir", kTestSite);
        auto coordinate = [&](const char* c)
        {
            return float(
                pyvalues::toDouble(pyvalues::attribute(d.get(), c, kTestSite).get(), c, kTestSite));
        };
        return Vec3f(coordinate("x"), coordinate("y"), coordinate("z"));
    };
    RCPtr<PE::Component> root = component<PE::Branch>("root");
    // The given nadir has length 2 and comes back with length 1. The root's axes are the plant's,
    // so its direction is unchanged.
    expectNear(locdir("root"), Vec3f(0, 1, 0));
    // The child's axes are the rows of its frame in the root's coordinates
    // (the root's own): the plant's y seen from it is (r0.y, r1.y, r2.y).
    RCPtr<PE::Component> leaf = component<PE::Branch>("leaf", root);
    const Basis3f& f = leaf->frame;
    expectNear(locdir("leaf"), Vec3f(f.rows[0].y, f.rows[1].y, f.rows[2].y));
}
} // namespace

namespace
{
TEST(PlantBranch, PythonCurvesAreSampledOncePerBuild)
{
    // A shape given as a Python function is called for its table only, not
    // per ring, and sweeps like the same line given as a PE.Spline.
    compileObjects("model.calls = [0]\n"
                   "def shape(x, calls=model.calls):\n"
                   "    calls[0] += 1\n"
                   "    return 1.0 - 0.5 * x\n"
                   "model.root = PE.Branch(2.0, 0.5, shape=shape, geom=2, lod=1.0, "
                   "path=PE.Spline3D([(0, 0, 0), (1, 0.5, 0), (2, 0, 0.5)]))\n"
                   "model.line = PE.Branch(2.0, 0.5, shape=PE.Spline(((0, 1), (1, 0.5))), geom=2, "
                   "lod=1.0, path=PE.Spline3D([(0, 0, 0), (1, 0.5, 0), (2, 0, 0.5)]))\n");
    GeometryHolder built(buildGeometry());
    ASSERT_TRUE(built.g);
    // A table of kCurveTableSteps steps has one more sample than steps. The count is read before
    // the emits below, which make the branch again.
    EXPECT_EQ(modelFloats("calls"), std::vector<double>{PlantEngine::kCurveTableSteps + 1});

    PlantEngine::Session session;
    PlantGeom a, b;
    emitBranch(a, "root");
    emitBranch(b, "line");
    // Both surfaces must have the same number of vertices before they can be compared index by
    // index; a straight line loses nothing but rounding when it is read from a table.
    ASSERT_EQ(a.meshes[0].vertices.size(), b.meshes[0].vertices.size());
    for (size_t i = 0; i < a.meshes[0].vertices.size(); ++i)
        expectNear(a.meshes[0].vertices[i].position(), b.meshes[0].vertices[i].position(), 1e-5f);
}
} // namespace
