// The junction weld: a child branch attached with dist 2 lands on its
// parent's surface (judged by a point-on-triangle test written here); tube
// children and tube parents take their reduced parts; a child along the
// parent's path is tested against the whole parent.
#include "plugins/Greenfetch/PlantEngine/Branch.h"
#include "plugins/Greenfetch/tests/PlantTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace planttest;

namespace
{
/// A straight parent of length 2 and radius 0.5 along x, and a thin child
/// at its middle turned a quarter (ay) so that it grows out sideways.
std::string junction(int parentGeom, int childGeom, const char* turn = "1.5707963")
{
    return "model.root = PE.Branch(2.0, 0.5, shape=PE.Spline(((0, 1), (1, 1))), geom=" +
           std::to_string(parentGeom) +
           ", lod=1.0)\n"
           "model.child = PE.Branch(1.0, 0.1, geom=" +
           std::to_string(childGeom) +
           ", lod=1.0)\n"
           "model.child.jpoint = PE.JPoint(0.5, 2, 0.0, " +
           turn +
           ")\n"
           "model.root.joints.append(PE.Joint(model.child, [model.child.jpoint]))\n";
}

/// The smallest distance from P to a triangle of the mesh whose plane it
/// nearly touches and whose inside holds its projection.
double distanceToSurface(IPlantMesh& mesh, const Vec3f& P)
{
    double best = 1e30;
    const PlantVertex* v = mesh.getVertices();
    for (int i = 0; i < mesh.getTriangleCount(); ++i)
    {
        const PlantTriangle& t = mesh.getTriangles()[i];
        const Vec3f a = v[t.a].position(), b = v[t.b].position(), c = v[t.c].position();
        const Vec3f n = normalize(cross(b - a, c - a));
        const double d = dot(P - a, n);
        const Vec3f q = P - n * float(d);
        // The projection lies inside when it is on the inner side of all
        // three edges (with a small allowance for rounding).
        const float e0 = dot(cross(b - a, q - a), n), e1 = dot(cross(c - b, q - b), n),
                    e2 = dot(cross(a - c, q - c), n);
        if (e0 >= -1e-7f && e1 >= -1e-7f && e2 >= -1e-7f)
            best = std::min(best, std::fabs(d));
    }
    return best;
}

TEST(PlantWeld, AWeldedChildStartsOnItsParentsSurface)
{
    compileObjects(junction(2, 2));
    GeometryHolder g(buildGeometry(nullptr, false));
    ASSERT_TRUE(g.g);
    ASSERT_EQ(g->getMeshCount(), 2);
    IPlantMesh& parent = *g->getMesh(0);
    IPlantMesh& child = *g->getMesh(1);
    int base = 0;
    for (int i = 0; i < child.getVertexCount(); ++i)
    {
        const PlantVertex& v = child.getVertices()[i];
        if (v.v != 0)
            continue;
        ++base;
        EXPECT_LT(distanceToSurface(parent, v.position()), 1e-4 * 0.5) << "u " << v.u;
    }
    EXPECT_GE(base, 15);
}

TEST(PlantWeld, ModesThatDoNotWeld)
{
    struct Case
    {
        const char* what;
        int parentGeom, childGeom;
        const char* turn;
        bool junctions; // the child got junction points
        bool bent;      // the child bent its base
    } cases[] = {
        {"both adaptive", 2, 2, "1.5707963", true, true},
        {"a tube child", 2, 1, "1.5707963", true, false},
        {"a tube parent", 1, 2, "1.5707963", false, false},
        {"a child along the path misses", 2, 2, "0.0", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        compileObjects(junction(c.parentGeom, c.childGeom, c.turn));
        PlantEngine::Session session;
        RCPtr<PE::Component> parent = component<PE::Branch>("root");
        RCPtr<PE::Component> child = component<PE::Branch>("child", parent);
        parent->children.push_back(child);
        const Vec3f shiftBefore = child->shift;
        PlantGeom g;
        parent->emit(g, PlantMatrix());
        child->emit(g, child->localMatrix());
        const PE::Branch& p = static_cast<const PE::Branch&>(*parent);
        const PE::Branch& b = static_cast<const PE::Branch&>(*child);
        EXPECT_EQ(!b.junctionPoints.empty(), c.junctions);
        EXPECT_EQ(!b.baseOffsets.empty(), c.bent);
        if (c.parentGeom != 1 && c.junctions)
            EXPECT_NE(child->shift, shiftBefore);
        if (c.turn[0] == '0')
        {
            // Parallel to the parent: every ray was tested against every
            // triangle of the parent.
            const size_t rays = b.baseRing.size() - 1;
            EXPECT_EQ(p.weldTriangleTests, rays * g.meshes[0].triangles.size());
        }
        else if (c.parentGeom != 1 && c.childGeom != 1)
            // The window around s keeps the tests to a few of the triangles.
            EXPECT_LT(p.weldTriangleTests, b.baseRing.size() * g.meshes[0].triangles.size() / 4);
        parent->detachTree();
    }
}
} // namespace
