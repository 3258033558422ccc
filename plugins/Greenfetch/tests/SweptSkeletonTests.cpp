// The joint chain of the swept primitives: segments along the path, the
// children hung on the segment that carries them, rigid and short
// components, and the vertex weights of a stretch.
#include "plugins/Greenfetch/PlantEngine/Branch.h"
#include "plugins/Greenfetch/tests/PlantTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace planttest;

namespace
{
TEST(PlantSweptSkeleton, JointsFollowThePathAndCarryTheChildren)
{
    compileObjects("model.root = PE.Branch(3.0, 0.2, geom=1, lod=0.5)\n"
                   "rigid = PE.Branch(1.0, 0.05, geom=1, lod=0.0, flexible=0)\n"
                   "tip = PE.SimpCyl(0.02, 0.5, lod=0.0)\n"
                   "short = PE.Branch(0.005, 0.01, geom=1, lod=0.0)\n"
                   "model.root.joints.append(PE.Joint(rigid, [0.5]))\n"
                   "model.root.joints.append(PE.Joint(tip, [1.0]))\n"
                   "model.root.joints.append(PE.Joint(short, [0.2]))\n");
    GeometryHolder g(buildGeometry());
    ASSERT_TRUE(g.g);
    ASSERT_EQ(g->getMeshCount(), 4);

    // The root's chain: level 0, one joint per segment, in path order.
    std::vector<int> chain;
    for (int i = 0; i < g->getJointCount(); ++i)
    {
        const PlantJoint& j = *g->getJoint(i);
        EXPECT_LT(j.parent, i);
        if (j.level == 0)
            chain.push_back(i);
    }
    const int n = int(chain.size());
    ASSERT_GE(n, 2);
    ASSERT_LE(n, 8);
    for (int k = 0; k < n; ++k)
    {
        const PlantJoint& j = *g->getJoint(chain[size_t(k)]);
        EXPECT_EQ(j.segmentIndex, k);
        EXPECT_EQ(j.segmentCount, n);
        EXPECT_FLOAT_EQ(j.start, float(k) / float(n));
        EXPECT_FLOAT_EQ(j.end, float(k + 1) / float(n));
        EXPECT_EQ(j.parent, k == 0 ? -1 : chain[size_t(k - 1)]);
        // The segments add up to the straight path of length 3 along x.
        EXPECT_NEAR(j.segment.x, 3.0f / float(n), 1e-4f);
    }
    // The root's first rest transform is turned a quarter about z: its x
    // axis becomes the plant's y.
    const Vec3f turned = g->getJoint(chain[0])->local.transformDirection(Vec3f(1, 0, 0));
    EXPECT_NEAR(turned.x, 0, 1e-6f);
    EXPECT_NEAR(turned.y, 1, 1e-6f);

    auto segmentOf = [&](float s) { return chain[size_t(std::min(int(s * float(n)), n - 1))]; };
    // The rigid branch follows the joint of its segment fully.
    IPlantMesh* rigid = g->getMesh(1);
    for (int i = 0; i < rigid->getVertexCount(); ++i)
    {
        EXPECT_EQ(rigid->getVertices()[i].joint, segmentOf(0.5f));
        EXPECT_EQ(rigid->getVertices()[i].weight, 1);
    }
    // The child at s = 1 hangs on the last segment with a joint of its own.
    IPlantMesh* tip = g->getMesh(2);
    const int tipJoint = tip->getVertices()[0].joint;
    ASSERT_GE(tipJoint, 0);
    EXPECT_EQ(g->getJoint(tipJoint)->parent, chain.back());
    EXPECT_EQ(g->getJoint(tipJoint)->level, 1);
    // A flexible branch of length 0.01 or less makes no joint: its vertices
    // go to the joint it hangs on.
    IPlantMesh* shortOne = g->getMesh(3);
    for (int i = 0; i < shortOne->getVertexCount(); ++i)
        EXPECT_EQ(shortOne->getVertices()[i].joint, segmentOf(0.2f));
    EXPECT_EQ(g->getJointCount(), n + 1);
}

TEST(PlantSweptSkeleton, StretchWeightsFadeInAndBoundariesGoToTheLaterJoint)
{
    compileObjects("model.b = PE.Branch(2.0, 0.1, geom=1, lod=1.0)\n");
    PlantEngine::Session session;
    RCPtr<PE::Component> b = component<PE::Branch>("b");
    PlantGeom g;
    b->emit(g, PlantMatrix());
    g.joints.resize(2);
    g.joints[0].start = 0;
    g.joints[0].end = 0.5f;
    g.joints[1].start = 0.5f;
    g.joints[1].end = 1;
    b->weightJoint(g, 0);
    b->weightJoint(g, 1);
    for (const PlantVertex& v : g.meshes[0].vertices)
    {
        const float s0 = v.v < 0.5f ? 0 : 0.5f;
        const float h = std::min((v.v - s0) / 0.25f, 1.0f);
        EXPECT_EQ(v.joint, v.v < 0.5f ? 0 : 1) << v.v;
        EXPECT_NEAR(v.weight, h * h * (3 - 2 * h), 1e-6f) << v.v;
    }
    // The ring at v = 0.5 lies on the boundary: the later joint, weight 0.
    bool boundary = false;
    for (const PlantVertex& v : g.meshes[0].vertices)
        if (v.v == 0.5f)
        {
            boundary = true;
            EXPECT_EQ(v.joint, 1);
            EXPECT_EQ(v.weight, 0);
        }
    EXPECT_TRUE(boundary);
}
} // namespace
