// The tape: flat and curved ribbons, the profiles along the length against
// their known points, the strip's rings, the winding in (u, v), the ring
// axes, the placement of children and the refused profile lists.
#include "plugins/Greenfetch/PlantEngine/Tape.h"
#include "plugins/Greenfetch/tests/PlantTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace planttest;

namespace
{
/// A straight tape of length 2 along x, radius 0.5.
std::string tape(const std::string& settings)
{
    return "model.t = PE.Tape(2.0, 0.5, " + settings + ")\n";
}

RCPtr<PE::Component> emitTape(PlantGeom& g, const char* name = "t",
                              const RCPtr<PE::Component>& parent = {})
{
    RCPtr<PE::Component> t = component<PE::Tape>(name, parent);
    t->emit(g, PlantMatrix());
    return t;
}

const PE::Tape& asTape(const RCPtr<PE::Component>& c)
{
    return static_cast<const PE::Tape&>(*c);
}

/// The vertices per path fraction.
std::map<float, int> pointsAcross(const PlantMesh& m)
{
    std::map<float, int> out;
    for (const PlantVertex& v : m.vertices)
        ++out[v.v];
    return out;
}

TEST(PlantTape, StraightProfilesMakeAFlatRibbon)
{
    for (int geom : {1, 2})
    {
        SCOPED_TRACE(geom);
        compileObjects(tape("geom=" + std::to_string(geom) +
                            ", lod=1.0, path=PE.Spline3D([(0, 0, 0), (1, 0.3, 0), (2, 0, 0.4)])"));
        PlantEngine::Session session;
        PlantGeom g;
        RCPtr<PE::Component> t = emitTape(g);
        EXPECT_TRUE(asTape(t).isFlat());
        const std::map<float, int> across = pointsAcross(g.meshes[0]);
        for (const auto& [v, count] : across)
            EXPECT_EQ(count, 2) << v;
        // At lod 1 the strip has 17 rings per unit of the path.
        if (geom == 1)
            EXPECT_EQ(across.size(), 18u);
        if (geom == 2)
            expectCoverOfSquares(g.meshes[0], asTape(t).ranges(), Winding::Clockwise);
    }
}

TEST(PlantTape, ACurvedSecondProfileKeepsItsShape)
{
    compileObjects(tape("geom=1, lod=1.0, profile1=PE.Spline2D([(-1, 0), (0, 1), (1, 0)])"));
    PlantEngine::Session session;
    PlantGeom g;
    RCPtr<PE::Component> t = emitTape(g);
    EXPECT_FALSE(asTape(t).isFlat());
    // The middle of the last cross-section stands off the chord of its ends
    // by nearly the radius (the tent's peak at y = 1 along N).
    const PlantMesh& m = g.meshes[0];
    const size_t k = 13, last = m.vertices.size() - k;
    const Vec3f a = m.vertices[last].position(), b = m.vertices[last + k - 1].position();
    const Vec3f mid = m.vertices[last + k / 2].position();
    EXPECT_GT(length(mid - (a + b) * 0.5f), 0.4f);
}

TEST(PlantTape, ProfilesAlongTheLengthAreMetAndBlended)
{
    // Horizontal (-1, 0)-(1, 0) at the ends; vertical (0, -1)-(0, 1) where
    // the list puts it.
    const std::string vertical = "PE.Spline2D([(0, -1), (0, 1)])";
    const std::string other = "PE.Spline2D([(0.5, -1), (0.5, 1)])";
    struct Case
    {
        const char* what;
        std::string profiles;
        float f, w;
        Vec2f want;
    } cases[] = {
        {"at the entry", "[(0.5, " + vertical + ")]", 0.5f, 0.0f, Vec2f(0, -1)},
        {"at the entry's middle", "[(0.5, " + vertical + ")]", 0.5f, 0.5f, Vec2f(0, 0)},
        {"half-way there: the smooth step at 1/2", "[(0.5, " + vertical + ")]", 0.25f, 0.0f,
         Vec2f(-0.5f, -0.5f)},
        {"a quarter there: 5/32 of the way", "[(0.5, " + vertical + ")]", 0.125f, 1.0f,
         Vec2f(1 - 5.0f / 32, 5.0f / 32)},
        {"an entry at 0 replaces profile0", "[(0.0, " + vertical + ")]", 0.0f, 1.0f, Vec2f(0, 1)},
        {"the later of two at one place", "[(0.5, " + vertical + "), (0.5, " + other + ")]", 0.5f,
         0.0f, Vec2f(0.5f, -1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        compileObjects(tape("profiles=" + c.profiles));
        PlantEngine::Session session;
        RCPtr<PE::Component> t = component<PE::Tape>("t");
        const Vec2f got = asTape(t).profilePoint(c.f, c.w);
        EXPECT_NEAR(got.x, c.want.x, 1e-3f);
        EXPECT_NEAR(got.y, c.want.y, 1e-3f);
    }
}

TEST(PlantTape, RingAxesChildrenAndSeams)
{
    // Without twist the profile point (1, 0) lies along B = N x T and (0, 1)
    // along N, at r(f) from the path.
    compileObjects(tape("geom=1, lod=0.0, path=PE.Spline3D([(0, 0, 0), (1, 0.5, 0), (2, 0, 1)]), "
                        "profile0=PE.Spline2D([(1, 0), (0, 1)]), "
                        "profile1=PE.Spline2D([(1, 0), (0, 1)])") +
                   "model.c = PE.SimpCyl()\nmodel.c.jpoint = PE.JPoint(0.37, 1)\n"
                   "model.closed = PE.Tape(1.0, 0.2, geom=1, lod=0.0, "
                   "profile0=PE.Spline2D([(1, 0), (0, 1), (-1, 0), (0, -1)], True), "
                   "profile1=PE.Spline2D([(1, 0), (0, 1), (-1, 0), (0, -1)], True))\n");
    PlantEngine::Session session;
    PlantGeom g;
    RCPtr<PE::Component> t = emitTape(g);
    const PE::Tape& tp = asTape(t);
    const PlantMesh& m = g.meshes[0];
    for (size_t i = 0; i + 1 < m.vertices.size(); i += 2)
    {
        const float s = m.vertices[i].v, p = tp.path().arcToParam(s);
        const Vec3f C = tp.path().position(p) * 2.0f, T = tp.path().tangent(p);
        const Vec3f N = tp.path().sideVector(p, T), B = cross(N, T);
        expectNear(m.vertices[i].position() - C, B * 0.5f, 1e-4f);
        expectNear(m.vertices[i + 1].position() - C, N * 0.5f, 1e-4f);
    }
    // A child on the surface stays on the smooth path.
    RCPtr<PE::Component> child = component<PE::SimpCyl>("c", t);
    expectNear(child->position, tp.path().position(tp.path().arcToParam(0.37f)) * 2.0f);

    // A closed profile: its seam's two vertices share a place but keep two
    // normals.
    PlantGeom closedGeometry;
    emitTape(closedGeometry, "closed");
    const PlantMesh& c = closedGeometry.meshes[0];
    const size_t k = 3;
    int differing = 0;
    for (size_t ring = 0; ring < c.vertices.size() / k; ++ring)
    {
        const PlantVertex &first = c.vertices[ring * k], &last = c.vertices[ring * k + k - 1];
        expectNear(first.position(), last.position(), 1e-4f);
        differing += length(first.normal() - last.normal()) > 1e-3f;
    }
    EXPECT_GT(differing, 0);
}

TEST(PlantTape, BadProfileListsRaiseNamingThem)
{
    const char* cases[] = {
        "[5]",
        "[(0.5,)]",
        "[(0.5, 3)]",
        "[('x', PE.Spline2D([(0, 0), (1, 0)]))]",
        "[(float('nan'), PE.Spline2D([(0, 0), (1, 0)]))]",
    };
    for (const char* profiles : cases)
    {
        SCOPED_TRACE(profiles);
        compileObjects("model.root = PE.Tape(profiles=" + std::string(profiles) + ")\n");
        const PlantError& e = failedBuild();
        EXPECT_EQ(e.engineFile, "PlantEngine/Tape");
        EXPECT_NE(e.engineMessage.find("profiles"), std::string::npos) << e.engineMessage;
        EXPECT_EQ(e.engineLine, 103);
    }
}
} // namespace
