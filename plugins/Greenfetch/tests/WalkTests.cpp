// Plant components, the component walk and the geometry pass, and the
// simple primitives, on small models written here.
#include "plugins/Greenfetch/PlantEngine/SimplePrims.h"
#include "plugins/Greenfetch/tests/PlantTestSupport.h"

#include "base/pstream.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace planttest;

namespace
{
// Single precision like the engine's own angles, so a half turn in the script can be compared with
// `EXPECT_FLOAT_EQ` directly.
constexpr float kPi = 3.14159265f;

// ---- components ----

TEST(PlantComponents, RootReadsNoAttachmentAndKeepsTheIdentityPlacement)
{
    // Both attachment attributes are deleted from `c`, which is made below with no parent: a root
    // must come out at the origin with the identity matrix without needing them. The two `twoside`
    // values differ in Python type, the integer 1 here and a real `True` on `t`.
    compileObjects("model.c = PE.SimpCyl(0.5, 2.0, twoside=1, twist_angle=180.0)\n"
                   "del model.c.norm\n"
                   "del model.c.jpoint\n"
                   "model.t = PE.SimpCyl(twoside=True)\n");
    // Declared before the components so that it is destroyed after them: locals go in reverse
    // order, and a component must release its Python objects while the session is still open.
    PlantEngine::Session session; // the components hold Python objects
    RCPtr<PE::Component> c = component<PE::SimpCyl>("c");
    EXPECT_EQ(c->position, Vec3f());
    EXPECT_EQ(c->localMatrix(), PlantMatrix());
    EXPECT_FALSE(c->twoSided); // 1 is no True
    // The script gives `twist_angle` in degrees and the component keeps radians, so 180 becomes
    // pi.
    EXPECT_FLOAT_EQ(c->twistAngle, kPi);
    EXPECT_TRUE(component<PE::SimpCyl>("t")->twoSided);
}

// The letters of `rot_order` name the axes, while the angles are taken by position: `rotate.x`
// goes with the first letter, whichever axis that is. In "ZYX" a lone `rotate.x` of 0.3 is
// therefore a turn about z. These angles are in radians, unlike `twist_angle`.
TEST(PlantComponents, RotationOrderTurnsByPosition)
{
    // With z = pi / 3 the cosine is 0.5. An order of two letters leaves the third turn without an
    // axis, and a rotation about a zero vector keeps only its cosine term, hence the expected
    // scaling by 0.5.
    const float a = 0.3f, b = 0.7f, z = kPi / 3;
    const PlantMatrix X = PlantMatrix::rotationAboutAxis(Vec3f(1, 0, 0), a);
    const PlantMatrix Y = PlantMatrix::rotationAboutAxis(Vec3f(0, 1, 0), b);
    struct Case
    {
        const char* order;
        Vec3f rotate;
        PlantMatrix want;
    } cases[] = {
        {"XY", Vec3f(a, b, 0), PlantMatrix::multiply(Y, X)},
        // The zero third axis scales the turn by the cosine of its angle.
        {"XY", Vec3f(a, 0, z), PlantMatrix::multiply(PlantMatrix::scaling(0.5f, 0.5f, 0.5f), X)},
        // Z, Y, X turns first by rotate.x about z.
        {"ZYX", Vec3f(a, 0, 0), PlantMatrix::rotationAboutAxis(Vec3f(0, 0, 1), a)},
        {"XYZ", Vec3f(a, b, 0), PlantMatrix::multiply(Y, X)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        // `std::to_string` writes six decimals, so an angle reaches the script with an error of up
        // to 5e-7. The tolerance of 1e-5 below leaves room for that.
        compileObjects("model.c = PE.SimpCyl(rot_order='" + std::string(c.order) +
                       "', rotate=PE.Vector3f(" + std::to_string(c.rotate.x) + ", " +
                       std::to_string(c.rotate.y) + ", " + std::to_string(c.rotate.z) + "))\n");
        PlantEngine::Session session;
        const PlantMatrix got = component<PE::SimpCyl>("c")->localMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-5f) << "element " << i;
    }
}

TEST(PlantComponents, NormalsOfCoplanarTrianglesAreTheirPlanes)
{
    compileObjects("model.c = PE.SimpCyl()\n");
    PlantEngine::Session session;
    RCPtr<PE::Component> c = component<PE::SimpCyl>("c");
    PlantMesh mesh;
    // Both triangles wind the same way. For (0, 1, 2) the cross product of the edges (2, 0, 0) and
    // (2, 2, 2) is (0, -4, 4), and (0, 2, 3) gives the same, so the unit normal is (0, -s, s).
    // Corners 0 and 2 belong to both triangles, 1 and 3 to one, and the result must not depend on
    // that.
    const Vec3f corners[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 2}, {0, 2, 2}}; // the plane y = z
    for (const Vec3f& p : corners)
    {
        PlantVertex v;
        v.setPosition(p);
        mesh.vertices.push_back(v);
    }
    mesh.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    c->computeNormals(mesh);
    const float s = std::sqrt(0.5f);
    for (const PlantVertex& v : mesh.vertices)
        expectNear(v.normal(), Vec3f(0, -s, s));
}

// ---- the walk and the pass ----

/// Records what a build reports; cancels after `cancelAfter` reports.
struct Recorder : IBuildProgress
{
    void begin() override { ++begun; }
    // The text that comes with a report is dropped; the tests compare the counts alone.
    void progress(int done, int total, const std::string&) override
    {
        reports.push_back({done, total});
    }
    void stop() override { ++stopped; }
    // The answer depends on the reports received so far: 0 cancels before the first one, 2 cancels
    // once two have arrived, and the default of -1 never cancels.
    bool isCancelled() override { return cancelAfter >= 0 && int(reports.size()) >= cancelAfter; }

    int begun = 0, stopped = 0, cancelAfter = -1;
    std::vector<std::pair<int, int>> reports;
};

TEST(PlantWalk, ModelsThatAnswerNoPrimitiveBuildNothing)
{
    // None of these roots leads to a primitive, and that is no error: `build` answers true and the
    // state is Built. A caller has to test the geometry for null and can't take a successful build
    // as proof that there is one.
    for (const char* root : {"None", "model", "PE.Group()"})
    {
        SCOPED_TRACE(root);
        compileObjects(std::string("model.root = ") + root + "\n");
        EXPECT_TRUE(engine().build(nullptr, true));
        EXPECT_EQ(engine().state(), PlantEngine::State_Built);
        EXPECT_EQ(engine().takeGeometry(true), nullptr);
    }
}

// A Revo whose shape counts its calls: one per ring, so an emission at
// lod 0 costs four.
// (A callable object, not a function: a function in the instance's
// dictionary is a function attribute of the walk.)
// (A script's functions see the model, not its top-level names.)
const char* const kCountingRevo = "model.calls = []\n"
                                  "class Shape:\n"
                                  "    def __init__(self, calls):\n"
                                  "        self.calls = calls\n"
                                  "    def __call__(self, x):\n"
                                  "        self.calls.append(x)\n"
                                  "        return 1.0\n"
                                  "leaf = PE.Revo(0.5, 0.1, Shape(model.calls), lod=0.0)\n";

TEST(PlantWalk, RepeatedPointsOfOneObjectAreEmittedOnceAndCopied)
{
    // The joint without an object holds a point but adds no mesh. The second joint puts the same
    // `leaf` at three points, and since nothing in it depends on the point, one emission serves
    // all three.
    compileObjects(std::string(kCountingRevo) +
                   "model.root = PE.SimpCyl(0.1, 2.0, lod=0.0)\n"
                   "model.root.joints.append(PE.Joint(None, [0.5]))\n"
                   "model.root.joints.append(PE.Joint(leaf, [0.2, 0.5, 0.8]))\n");
    GeometryHolder g(buildGeometry());
    ASSERT_TRUE(g.g);
    // One call for each of the four rings. Emitting the leaf at each point would give 12, as in
    // the next test.
    EXPECT_EQ(modelFloats("calls").size(), 4u); // emitted once
    ASSERT_EQ(g->getMeshCount(), 4);            // the stem and three copies
    // The stem has 2 rings of 4 vertices, each copy 4 rings of 5: 8 + 60 = 68.
    EXPECT_EQ(g->getVertexCount(), 8 + 3 * 20);
    // Each copy is the one emission placed by its own matrix.
    for (int m = 1; m < 4; ++m)
    {
        PlantMatrix M;
        g->getMesh(m)->getMatrix(M);
        EXPECT_EQ(g->getMesh(m)->getParent(), 0);
        // Undoing the mesh's own matrix brings its vertices back to the leaf's space, so one set
        // of expected positions serves all three copies.
        const PlantMatrix back = M.inverse();
        for (int i = 0; i < 20; ++i)
        {
            // Vertices run round a ring first, then along the length. For i = 7 that is ring 1 and
            // a = pi, so the point is (0.5 / 3, -0.1, 0).
            const float a = float(i % 5) * kPi / 2, x = 0.5f * float(i / 5) / 3;
            expectNear(back.transformPoint(g->getMesh(m)->getVertices()[i].position()),
                       Vec3f(x, 0.1f * std::cos(a), 0.1f * std::sin(a)), 1e-4f);
        }
    }
}

TEST(PlantWalk, FunctionAttributesMakeFreshInstancesPerPoint)
{
    // `grow` reads the point of the instance it is given and answers 0.7, 1.0 and 1.3 for the
    // three points, so the result for one point can't stand in for another. The walk has to make
    // an instance for each point before calling it.
    compileObjects(std::string(kCountingRevo) +
                   "model.seen = []\n"
                   "def grow(inst, m):\n"
                   "    m.seen.append(inst.jpoint.s)\n"
                   "    return 0.5 + inst.jpoint.s\n"
                   "leaf.length_of = grow\n"
                   "model.root = PE.SimpCyl(0.1, 2.0, lod=0.0)\n"
                   "model.root.joints.append(PE.Joint(leaf, [0.2, 0.5, 0.8]))\n");
    GeometryHolder g(buildGeometry());
    ASSERT_TRUE(g.g);
    // Compared exactly and in double, in the order of the joint's list. Passing s through a float
    // on the way would already change 0.2 and fail here.
    EXPECT_EQ(modelFloats("seen"), (std::vector<double>{0.2, 0.5, 0.8}));
    EXPECT_EQ(modelFloats("calls").size(), 12u); // emitted three times, never copied
    EXPECT_EQ(g->getMeshCount(), 4);
}

TEST(PlantWalk, ProgressCountsEveryComponentAndACancelDropsTheGeometry)
{
    compileObjects("model.root = PE.Disc(1.0)\n"
                   "model.root.joints.append(PE.Joint(PE.SimpCyl(), [0.0, 0.25, 0.5]))\n");
    Recorder record;
    GeometryHolder g(buildGeometry(&record));
    ASSERT_TRUE(g.g);
    EXPECT_EQ(record.begun, 1);
    // One disc and three cylinders. The total is 4 from the first report on, so the components
    // have to be counted before reporting starts.
    EXPECT_EQ(record.reports, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));

    // The two values stop the build at different stages, told apart by the engine line. With 0 it
    // stops before any report, at 1112, next to the depth and size errors 1113 and 1114 of the
    // test below. With 2 it stops at 1425, after half of the components were reported.
    for (int cancelAfter : {0, 2})
    {
        SCOPED_TRACE(cancelAfter);
        // The build above left a finished result, so the engine is reset and the script compiled
        // again before each cancelled build.
        engine().invalidate();
        ASSERT_TRUE(engine().compile("plant"));
        Recorder cancel;
        cancel.cancelAfter = cancelAfter;
        const PlantError& e = failedBuild(&cancel);
        EXPECT_EQ(e.engineMessage, "Build interrupted!");
        EXPECT_EQ(e.engineFile, "PlantEngine/PlantEngineImpl");
        EXPECT_EQ(e.engineLine, cancelAfter == 0 ? 1112 : 1425);
        // `stop` has to come once on a cancelled build too, so that a progress display is closed.
        EXPECT_EQ(cancel.stopped, 1);
        EXPECT_EQ(engine().takeGeometry(false), nullptr);
        // A cancel discards the build, not the compiled script: the engine falls back to Compiled.
        EXPECT_EQ(engine().state(), PlantEngine::State_Compiled);
    }
}

TEST(PlantWalk, BadModelsFailTheBuild)
{
    // These scripts compile, and the faults appear when the model is walked. Nested joints
    // multiply: the large model has 1 + 401 + 401 * 500 = 200902 components from a few lines of
    // script. An unknown primitive reports the same line as the root and as a linked object.
    struct Case
    {
        const char* what;
        const char* objects;
        const char* message;
        int line;
    } cases[] = {
        {"a link to itself",
         "model.root = PE.Disc()\n"
         "model.root.joints.append(PE.Joint(model.root, [0.0]))\n",
         "model too deep", 1113},
        {"more components than a plant has",
         "inner = PE.Disc()\n"
         "inner.joints.append(PE.Joint(PE.Disc(), [0.0] * 500))\n"
         "model.root = PE.Disc()\n"
         "model.root.joints.append(PE.Joint(inner, [0.0] * 401))\n",
         "model too large", 1114},
        {"a primitive the engine does not know",
         "class Odd(PE.Component):\n    pass\nmodel.root = Odd()\n", "", 1096},
        {"a link to one",
         "model.root = PE.Disc()\n"
         "class Odd(PE.Component):\n    pass\n"
         "model.root.joints.append(PE.Joint(Odd(), [0.0]))\n",
         "", 1096},
        {"a group answering a group",
         "class G(PE.Group):\n"
         "    def __call__(self):\n"
         "        return PE.Group()\n"
         "model.root = PE.Disc()\n"
         "model.root.joints.append(PE.Joint(G(), [0.0]))\n",
         "A group must answer a primitive component", 1191},
        {"joints that are no list", "model.root = PE.Disc()\nmodel.root.joints = 5\n", "", 1131},
        {"a component without material", "model.root = PE.Disc()\ndel model.root.material\n",
         "Attribute \"material\" is missing", 43},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        compileObjects(c.objects);
        const PlantError& e = failedBuild();
        EXPECT_EQ(e.engineMessage, c.message);
        EXPECT_EQ(e.engineLine, c.line);
        EXPECT_EQ(engine().takeGeometry(false), nullptr);
    }
}

// ---- the primitives ----

TEST(PlantPrimitives, MeshesAndPlacements)
{
    compileObjects("model.revo = PE.Revo(2.0, 0.5, lambda x: -1.0, lod=0.0)\n"
                   "model.cyl = PE.SimpCyl(0.5, 3.0, lod=0.0)\n"
                   "model.disc = PE.Disc(2.0)\n"
                   "model.ball = PE.Ball(1.5)\n"
                   "model.gen = PE.GenRevo(4.0, 1.0, lod=0.0)\n"
                   "model.child = PE.SimpCyl()\n");
    PlantEngine::Session session;

    // Revo at lod 0: rings of 5 at 0, pi/2, pi, 3 pi/2, 2 pi; 4 rings; 24
    // faces; a seam pair per ring; a negative shape counts by its size.
    RCPtr<PE::Component> revo = component<PE::Revo>("revo");
    // Shared by the Revo and the cylinder, which become meshes 0 and 1. The checks through `rings`
    // come before the cylinder is emitted, as adding a mesh may move those already stored.
    PlantGeom g;
    revo->emit(g, PlantMatrix());
    ASSERT_EQ(g.meshes.size(), 1u);
    const PlantMesh& rings = g.meshes[0];
    EXPECT_EQ(rings.vertices.size(), 20u);
    // Three bands between four rings, four quads to a band, two triangles to a quad: 3 * 4 * 2 =
    // 24.
    EXPECT_EQ(rings.triangles.size(), 24u);
    // The first and last vertex of each ring share a place, at angles 0 and 2 pi. Ring r gives the
    // pair (5r, 5r + 4), for example (10, 14) for ring 2.
    EXPECT_EQ(revo->seamPairs,
              (std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {5, 9}, {10, 14}, {15, 19}}));
    for (int i = 0; i < 20; ++i)
    {
        const float a = float(i % 5) * kPi / 2, x = 2.0f * float(i / 5) / 3;
        expectNear(rings.vertices[size_t(i)].position(),
                   Vec3f(x, 0.5f * std::cos(a), 0.5f * std::sin(a)));
    }

    // GenRevo at lod 0 along the straight profile from (0, 1) to (1, 0):
    // rings evenly along it, x = length e, r = radius (1 - e).
    RCPtr<PE::Component> gen = component<PE::GenRevo>("gen");
    PlantGeom profiled;
    gen->emit(profiled, PlantMatrix());
    ASSERT_EQ(profiled.meshes[0].vertices.size(), 20u);
    EXPECT_EQ(profiled.meshes[0].triangles.size(), 24u);
    for (int i = 0; i < 20; ++i)
    {
        // For i = 10 this is ring 2 with e = 2/3 and a = 0, so the point is (8/3, 1/3, 0). At e =
        // 1 the radius is 0: the last ring shrinks to one point but keeps its five vertices and
        // its triangles.
        const float e = float(i / 5) / 3, a = float(i % 5) * kPi / 2;
        expectNear(profiled.meshes[0].vertices[size_t(i)].position(),
                   Vec3f(4 * e, (1 - e) * std::cos(a), (1 - e) * std::sin(a)), 1e-4f);
    }

    // SimpCyl at lod 0: 3 sides, 8 vertices, 6 faces, normals away from x.
    RCPtr<PE::Component> cyl = component<PE::SimpCyl>("cyl");
    cyl->emit(g, PlantMatrix());
    const PlantMesh& tube = g.meshes[1];
    // Three sides need four vertices at each end, because the seam's is repeated: 2 * 4 = 8
    // vertices and 3 * 2 = 6 triangles.
    EXPECT_EQ(tube.vertices.size(), 8u);
    EXPECT_EQ(tube.triangles.size(), 6u);
    for (const PlantVertex& v : tube.vertices)
    {
        EXPECT_EQ(v.nx, 0);
        EXPECT_NEAR(v.ny * v.y + v.nz * v.z, 0.5f, 1e-5f); // outward, unit
        // Emission alone binds nothing: joint and weight keep these values until `buildSkeleton`
        // runs.
        EXPECT_EQ(v.joint, -1);
        EXPECT_EQ(v.weight, 0);
    }

    enum Parent
    {
        OnDisc,
        OnBall,
        OnGenRevo,
        OnCylinder,
    };
    // A disc turns s into an angle of 2 pi s in the yz plane, so 0.25 lies on +z. A ball's v runs
    // from +x to -x. The cylinder takes x = 3 * 0.5 and steps out by its radius along -z. A
    // GenRevo's places don't follow its ring formula: s = 0 gives x = -4, while its first ring is
    // at x = 0.
    struct Place
    {
        const char* what;
        Parent parent;
        const char* point;
        Vec3f want;
    } places[] = {
        {"disc at s = 0", OnDisc, "PE.JPoint(0.0)", Vec3f(0, 2, 0)},
        {"disc at s = 0.25", OnDisc, "PE.JPoint(0.25)", Vec3f(0, 0, 2)},
        {"ball at u = v = 0", OnBall, "PE.JPoint(u=0.0, v=0.0)", Vec3f(1.5f, 0, 0)},
        {"ball at v = 1", OnBall, "PE.JPoint(u=0.0, v=1.0)", Vec3f(-1.5f, 0, 0)},
        {"generic revo at s = 0.5", OnGenRevo, "PE.JPoint(0.5)", Vec3f()},
        {"generic revo at s = 0", OnGenRevo, "PE.JPoint(0.0)", Vec3f(-4, 0, 0)},
        {"cylinder at s = 0.5 on its surface", OnCylinder, "PE.JPoint(0.5, dist=1)",
         Vec3f(1.5f, 0, -0.5f)},
    };
    for (const Place& p : places)
    {
        SCOPED_TRACE(p.what);
        // The child's `jpoint` is part of the script, so each place compiles it again. Every
        // script holds all four parents, and `p.parent` picks the one to attach to.
        compileObjects("model.disc = PE.Disc(2.0)\nmodel.ball = PE.Ball(1.5)\n"
                       "model.gen = PE.GenRevo(4.0, 1.0, lod=0.0)\n"
                       "model.cyl = PE.SimpCyl(0.5, 3.0, lod=0.0)\n"
                       "model.child = PE.SimpCyl()\nmodel.child.jpoint = " +
                       std::string(p.point) + "\n");
        const RCPtr<PE::Component> parent = p.parent == OnDisc      ? component<PE::Disc>("disc")
                                            : p.parent == OnBall    ? component<PE::Ball>("ball")
                                            : p.parent == OnGenRevo ? component<PE::GenRevo>("gen")
                                                                    : component<PE::SimpCyl>("cyl");
        RCPtr<PE::Component> child = component<PE::SimpCyl>("child", parent);
        expectNear(child->position, p.want);
        if (p.parent == OnDisc)
            EXPECT_NEAR(std::hypot(child->position.y, child->position.z), 2, 1e-5f);
    }
}

TEST(PlantPrimitives, SkeletonBindsRigidAndWeighsFlexible)
{
    // A rigid primitive on a joint: every vertex bound with weight 1. (Only
    // a child reads "flexible".)
    compileObjects("model.disc = PE.Disc(1.0)\n"
                   "model.rigid = PE.SimpCyl(0.1, 1.0, lod=0.0, flexible=0)\n");
    {
        // The inner scope closes the session and frees its components before the next script is
        // compiled.
        PlantEngine::Session session;
        RCPtr<PE::Component> rigid = component<PE::SimpCyl>("rigid", component<PE::Disc>("disc"));
        PlantGeom g;
        rigid->emit(g, PlantMatrix());
        // A rigid primitive makes no joint of its own, so the test supplies joint 0 for it to bind
        // to. The count must still be 1 afterwards.
        g.joints.resize(1);
        rigid->buildSkeleton(g, Vec3f(), Basis3f::identity(), PlantMatrix(), 0, 1);
        EXPECT_EQ(g.joints.size(), 1u);
        for (const PlantVertex& v : g.meshes[0].vertices)
        {
            EXPECT_EQ(v.joint, 0);
            EXPECT_EQ(v.weight, 1);
        }
    }

    // Under a disc: a flexible primitive makes a root joint and weighs its
    // vertices along v; a rigid one on no joint keeps joint -1, weight 0.
    compileObjects("model.root = PE.Disc(1.0)\n"
                   "rigid = PE.SimpCyl(0.1, 1.0, lod=0.0, flexible=0)\n"
                   "bendy = PE.Revo(1.0, 0.1, lod=1.0)\n"
                   "model.root.joints.append(PE.Joint(rigid, [0.5]))\n"
                   "model.root.joints.append(PE.Joint(bendy, [0.0]))\n");
    GeometryHolder g(buildGeometry());
    ASSERT_TRUE(g.g);
    // The one joint belongs to `bendy`, which is flexible without asking for it. Its parent is -1
    // because the disc above it has no joint.
    ASSERT_EQ(g->getJointCount(), 1);
    EXPECT_EQ(g->getJoint(0)->parent, -1);
    // The disc adds no mesh, so the children are meshes 0 and 1 in the order of the root's joints.
    ASSERT_EQ(g->getMeshCount(), 2);
    IPlantMesh* rigid = g->getMesh(0);
    for (int i = 0; i < rigid->getVertexCount(); ++i)
    {
        EXPECT_EQ(rigid->getVertices()[i].joint, -1);
        EXPECT_EQ(rigid->getVertices()[i].weight, 0);
    }
    IPlantMesh* bendy = g->getMesh(1);
    for (int i = 0; i < bendy->getVertexCount(); ++i)
    {
        const PlantVertex& v = bendy->getVertices()[i];
        EXPECT_EQ(v.joint, 0);
        if (v.v == 0)
            EXPECT_EQ(v.weight, 0);
        if (v.v >= 0.5f)
            EXPECT_EQ(v.weight, 1);
        // A smooth step over the first half of the length: v = 0.125 gives w = 0.25 and a weight
        // of 0.15625, v = 0.25 gives 0.5. From v = 0.5 on, w is held at 1 and the weight is
        // exactly 1.
        const float w = std::min(2 * v.v, 1.0f);
        EXPECT_NEAR(v.weight, w * w * (3 - 2 * w), 1e-6f);
    }
}

TEST(PlantBuild, TheFixturePlantBuildsTheSameBytesForTheSameSeed)
{
    const std::string script =
        mrvtest::ReadText(std::string(GREENFETCH_TEST_DATA) + "/FixturePlant.py");
    ASSERT_TRUE(compileScript(script)) << engine().getError()->message;
    // Builds again from the script compiled above and answers the written geometry, or an empty
    // string if there is none.
    auto chunk = [&]()
    {
        GeometryHolder g(buildGeometry());
        ompstream out;
        if (g.g)
            g->write(out, true);
        // The chunk is binary and may hold zero bytes, so its length is passed explicitly.
        return std::string(out.buffer(), size_t(out.length()));
    };
    const std::string first = chunk();
    // Without this, builds that produce nothing would compare equal and pass.
    EXPECT_GT(first.size(), 1000u);
    EXPECT_EQ(chunk(), first);
    // Another seed must change the bytes and going back to 1 must restore them, so a build may
    // carry nothing over from the one before. It also fixes 1 as the seed in force for the first
    // build.
    engine().setGenerationSeed(2);
    EXPECT_NE(chunk(), first);
    engine().setGenerationSeed(1);
    EXPECT_EQ(chunk(), first);
}
} // namespace

namespace
{
TEST(PlantBuild, AMaterialEditReachesTheBuiltGeometry)
{
    // `bark` is listed in `UIparams`, which makes its settings reachable as parameters. The twin
    // differs from it in name alone, the third material in colour.
    ASSERT_TRUE(
        compileScript("class M(PE.Group):\n"
                      "    def __init__(self):\n"
                      "        PE.Group.__init__(self)\n"
                      "        self.bark = PE.Material('Bark', color=PE.Color3f(0.4, 0.3, 0.2))\n"
                      "        self.UIparams = ['bark']\n"
                      "    def __call__(self):\n"
                      "        stem = PE.SimpCyl(material=self.bark, lod=0.0)\n"
                      "        twin = PE.Material('Twin', color=PE.Color3f(0.4, 0.3, 0.2))\n"
                      "        other = PE.Material('Other', color=PE.Color3f(0.9, 0.9, 0.9))\n"
                      "        stem.joints.append(PE.Joint(PE.SimpCyl(material=twin), [0.5]))\n"
                      "        stem.joints.append(PE.Joint(PE.SimpCyl(material=other), [1.0]))\n"
                      "        return stem\n"
                      "model = M()\n"));
    ASSERT_TRUE(engine().build(nullptr, false));
    // With false the geometry stays with the engine: the later call answers the same pointer, so
    // the test must not free it.
    PlantGeom* g = engine().takeGeometry(false);
    ASSERT_NE(g, nullptr);
    // Materials are merged by their settings, not their names, and the merged one keeps the name
    // met first, "Bark".
    ASSERT_EQ(g->getMaterialCount(), 2); // Bark and its twin are one
    RCPtr<PlantParam> transp = engine().params()->findByName("transp");
    ASSERT_TRUE(transp);
    // Writing the value changes the parameter alone; `paramChanged` is what carries it to the
    // geometry.
    static_cast<PlantParamNum*>(transp.get())->value = 0.5f;
    EXPECT_TRUE(engine().paramChanged(transp->asInterface()));
    // The edit is applied in place: the state stays Built and the pointer taken earlier remains
    // valid and shows the new value, with no second build.
    EXPECT_EQ(engine().state(), PlantEngine::State_Built);
    EXPECT_EQ(engine().takeGeometry(false), g);
    EXPECT_EQ(g->getMaterial(0)->transp, 0.5f);
    EXPECT_EQ(g->getMaterial(0)->name, "Bark");
    EXPECT_EQ(g->getMaterial(1)->transp, 0); // the other material is untouched
}
} // namespace
