// The shipped example plants built at several levels of detail and in both
// mesh modes: finite numbers, indices in range, and the same bytes for the
// same generation seed.
#include "plugins/Greenfetch/tests/PlantTestSupport.h"

#include "base/pstream.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace planttest;

namespace
{
std::string example(const char* name)
{
    // Read from the engine folder itself, so the test covers the plants as they lie beside the
    // Python package.
    return mrvtest::ReadText(std::string(GREENFETCH_ENGINE_FOLDER) + "/" + name);
}

bool finite(const PlantVertex& v)
{
    // These are the nine floating-point fields of a vertex; std::isfinite refuses infinities and
    // NaN alike. The joint number is an integer and is checked in expectSound().
    for (float x : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v, v.weight})
        if (!std::isfinite(x))
            return false;
    return true;
}

/// Every vertex finite, every index (vertex, material, joint) in range.
void expectSound(IPlantGeom& g)
{
    for (int m = 0; m < g.getMeshCount(); ++m)
    {
        IPlantMesh& mesh = *g.getMesh(m);
        const int vertices = mesh.getVertexCount();
        for (int i = 0; i < vertices; ++i)
        {
            const PlantVertex& v = mesh.getVertices()[i];
            ASSERT_TRUE(finite(v)) << "mesh " << m << " vertex " << i;
            // -1 means that the vertex hangs on no joint.
            ASSERT_GE(v.joint, -1);
            ASSERT_LT(v.joint, g.getJointCount());
        }
        for (int i = 0; i < mesh.getTriangleCount(); ++i)
        {
            const PlantTriangle& t = mesh.getTriangles()[i];
            // Compared as unsigned numbers, a negative index would turn into a huge one and fail
            // this same test, so no lower bound is needed.
            ASSERT_LT(t.a, uint32_t(vertices));
            ASSERT_LT(t.b, uint32_t(vertices));
            ASSERT_LT(t.c, uint32_t(vertices));
            ASSERT_GE(t.material, 0);
            ASSERT_LT(t.material, g.getMaterialCount());
        }
    }
    // A parent comes before its children, which rules out loops. Joint 0 can thus have only a
    // negative parent, which makes it a root.
    for (int j = 0; j < g.getJointCount(); ++j)
        ASSERT_LT(g.getJoint(j)->parent, j);
}

TEST(PlantExamples, BuildSoundlyAtEveryDetail)
{
    // Eighteen builds: three plants, three levels of detail and two mesh modes. The settings are
    // appended behind the script, so they run last and override what it gave its model.
    for (const char* name : {"Tree.py", "SimplePlant.py", "Grass.py"})
        for (const char* lod : {"0.0", "0.5", "1.0"})
            for (const char* geom : {"1", "2"})
            {
                SCOPED_TRACE(std::string(name) + " lod " + lod + " geom " + geom);
                // The settings go to the tree; the other plants ignore them.
                ASSERT_TRUE(compileScript(example(name) + "\nmodel.lod = " + lod +
                                          "\nmodel.geom = " + geom + "\n"))
                    << engine().getError()->message;
                GeometryHolder g(buildGeometry());
                // Must come before the first use through the arrow, since a failed build leaves
                // the holder empty.
                ASSERT_TRUE(g.g);
                EXPECT_GT(g->getMeshCount(), 0);
                expectSound(*g.g);
            }
}

TEST(PlantExamples, TheTreeBuildsTheSameBytesForTheSameSeed)
{
    ASSERT_TRUE(compileScript(example("Tree.py"))) << engine().getError()->message;
    // Builds anew at each call and returns the written bytes. A failed build gives an empty
    // string.
    auto chunk = [&]()
    {
        GeometryHolder g(buildGeometry());
        ompstream out;
        if (g.g)
            g->write(out, true);
        return std::string(out.buffer(), size_t(out.length()));
    };
    const std::string first = chunk();
    // Guards the comparison below: two failed builds would give two empty strings, which are equal
    // as well.
    EXPECT_GT(first.size(), 10000u);
    EXPECT_EQ(first.substr(0, 4), "VLO1");
    EXPECT_EQ(chunk(), first);
    // Another seed must change the bytes, or the equality above would hold for a tree that ignores
    // its seed. The setter also drops the built state, so the next chunk() really builds.
    engine().setGenerationSeed(2);
    EXPECT_NE(chunk(), first);
    // The engine is shared, so the seed goes back to its default of 1 for the tests that follow.
    engine().setGenerationSeed(1);
}
} // namespace
