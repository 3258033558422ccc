// The light tools in the headless top view of the manipulation fixture
// (400 x 300 pixels; a drag over the whole height is 90 degrees, or 100·π/2
// scene units of radius): the hot spot follows a fall-off dragged below it
// and comes back to exactly its start, one undo step gives back both, a
// radius stops at 0, a point light offers nothing to drag, and the cross
// spans the cone at the target.
#include "app/viewports/SpotLightContexts.h"
#include "app/viewports/tests/ManipulationFixture.h"

#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/projection/ViewTarget.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace manipulationtest;

namespace
{
// The lights keep their angles in radians while the tests state them in degrees. One pixel of drag
// in the 300-pixel view is 90/300 = 0.3 degrees.
constexpr double kDegree = M_PI / 180;
using Light = UniformLightSource3D;

// calc_axis needs a renderer to draw with, but the cross test wants just the extent it returns, so
// lines and polygons are dropped here.
class NoDrawing : public GRenderer
{
public:
    void putLine(const Vector3D&, const Vector3D&, const RGB_Color&) override {}
    void putPolygon(GRenderablePolygon&, bool, bool) override {}
};

struct LightTool : Tool
{
    // The light goes into the document and becomes the selection before a test picks its tool, so
    // that the tool finds it. The tests keep the pointer for reading and do not delete it.
    Light* Shine(Light::LightType type)
    {
        auto* light =
            new Light(type, Vector3D(-10, 0, 0), Vector3D(0, 10, 0), RGB_Color(255, 255, 255), 1.0);
        doc->insert(light);
        Select({light});
        return light;
    }
    Light* Spot(double hotspot, double falloff)
    {
        Light* light = Shine(Light::Spot);
        light->setFalloff(falloff * kDegree);
        light->setHotspot(hotspot * kDegree);
        return light;
    }
    GPoint OnTarget(Light* light) { return Pixel(Shift(light->target())); }
    // dy counts from the press point, not from the previous step: Step(at, -100) followed by
    // Step(at, 0) brings the mouse back to where it was pressed.
    void Step(GPoint from, int dy) { Move(GPoint(from.x, from.y + dy)); }
};

TEST_F(LightTool, TheHotSpotFollowsTheFalloffDownAndBackToExactlyItsStart)
{
    Light* light = Spot(40, 60);
    // Read back from the light instead of computed again, so that the EXPECT_EQ checks below
    // compare with exactly what it stored.
    const double hot = light->getHotspot(), fall = light->getFalloff();
    UseTool("SpotLightFalloffContext");
    ASSERT_STREQ(Current(), "SpotLightFalloffContext");
    const GPoint at = OnTarget(light);
    Draw();
    Press(at);
    Step(at, -100); // up a third: 30 degrees narrower
    EXPECT_NEAR(light->getFalloff(), 30 * kDegree, 1e-6);
    // A hot spot of 40 degrees does not fit in a fall-off of 30, so it is pushed down to the same
    // 30.
    EXPECT_NEAR(light->getHotspot(), 30 * kDegree, 1e-6);
    Step(at, 0);
    EXPECT_EQ(light->getHotspot(), hot) << "back to, never above, its start";
    // 30 pixels down are 9 degrees: the fall-off goes from 60 to 69, and the hot spot, which
    // already fits, stays at 40.
    Step(at, 30);
    EXPECT_EQ(light->getHotspot(), hot);
    Release(GPoint(at.x, at.y + 30));
    EXPECT_NEAR(light->getFalloff(), 69 * kDegree, 1e-6);

    undo.Undo();
    EXPECT_EQ(light->getFalloff(), fall);
    EXPECT_EQ(light->getHotspot(), hot);
    undo.Redo();
    EXPECT_NEAR(light->getFalloff(), 69 * kDegree, 1e-6);
    EXPECT_EQ(light->getHotspot(), hot);
}

TEST_F(LightTool, DragsEndAtTheLimitsAndOneUndoGivesBackBothValues)
{
    // The starts are 40 and 60 degrees. 100 pixels add 30, so the hot spot reaches 70 and takes
    // the fall-off along; -300 pixels would give 40 - 90 = -50, held at 1. For the fall-off, 600
    // pixels would give 60 + 180 = 240, held at 179.9, and -300 would give -30, held at 1 with the
    // hot spot pulled down to it.
    const struct
    {
        const char* tool;
        int pixels;
        double hot, fall; ///< degrees after the drag
    } cases[] = {
        {"SpotLightHotspotContext", 100, 70, 70}, // the fall-off grows with it
        {"SpotLightHotspotContext", -300, 1, 60},
        {"SpotLightFalloffContext", 600, 40, 179.9},
        {"SpotLightFalloffContext", -300, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tool);
        SCOPED_TRACE(c.pixels);
        // Each row gets a new selected light, so a limit reached in one row does not become the
        // start of the next.
        Light* light = Spot(40, 60);
        const double hot = light->getHotspot(), fall = light->getFalloff();
        UseTool(c.tool);
        ASSERT_STREQ(Current(), c.tool);
        const GPoint at = OnTarget(light);
        Drag(at, GPoint(at.x, at.y + c.pixels));
        EXPECT_NEAR(light->getHotspot(), c.hot * kDegree, 1e-6);
        EXPECT_NEAR(light->getFalloff(), c.fall * kDegree, 1e-6);
        undo.Undo();
        EXPECT_EQ(light->getHotspot(), hot);
        EXPECT_EQ(light->getFalloff(), fall);
        // Leaving the tool makes the next row enter its own afresh, with that row's light
        // selected.
        UseTool("SelectionContext");
    }
}

TEST_F(LightTool, ALongDownwardRadiusDragStopsAtZeroAndUndoGivesBothRadiiBack)
{
    Light* light = Shine(Light::Volumetric);
    light->setRadius(50);
    light->setHotRadius(20);
    UseTool("SpotLightFalloffContext");
    ASSERT_STREQ(Current(), "SpotLightFalloffContext");
    const GPoint at = OnTarget(light);
    Draw();
    Press(at);
    // Radii run against the angles: dragging down shrinks them. 30 pixels take off about 15.7,
    // leaving 34.3, still above the hot radius of 20, which therefore stays.
    Step(at, kHeight / 10); // 100·(π/2)/10 smaller
    EXPECT_NEAR(light->getRadius(), 50 - 10 * M_PI / 2, 1e-6);
    EXPECT_EQ(light->getHotRadius(), 20);
    // The whole height would take about 157 off a radius of 50, so it ends at exactly 0 and pulls
    // the hot radius down too.
    Step(at, kHeight);
    Release(GPoint(at.x, at.y + kHeight));
    EXPECT_EQ(light->getRadius(), 0);
    EXPECT_EQ(light->getHotRadius(), 0);
    undo.Undo();
    EXPECT_EQ(light->getRadius(), 50);
    EXPECT_EQ(light->getHotRadius(), 20);
}

TEST_F(LightTool, APointLightHasNoFalloffToDrag)
{
    Light* light = Shine(Light::Point);
    UseTool("SpotLightFalloffContext");
    // The tool does become current for a point light; what tells that it has nothing to drag is
    // its empty set of restrictions.
    auto* context = dynamic_cast<SpotLightFalloffContext*>(ContextManager::GetCurrentContext());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->getRestrictions(), 0);
    const double radius = light->getRadius(), fall = light->getFalloff();
    const GPoint at = OnTarget(light);
    // Counted just before the drag, so that steps left by the set-up do not matter and an empty
    // step from the drag would show.
    const long steps = undo.getCount();
    Drag(at, GPoint(at.x, at.y + 100));
    EXPECT_EQ(light->getRadius(), radius);
    EXPECT_EQ(light->getFalloff(), fall);
    EXPECT_EQ(undo.getCount(), steps);
}

TEST_F(LightTool, TheCrossSpansTheConeAtTheTarget)
{
    Light* light = Spot(20, 50);
    for (const char* tool : {"SpotLightHotspotContext", "SpotLightFalloffContext"})
    {
        SCOPED_TRACE(tool);
        UseTool(tool);
        // This cast has to succeed for both tools, since a fall-off context is also a hot spot
        // context; the narrower cast below tells which angle the cross must show.
        auto* context = dynamic_cast<SpotLightHotspotContext*>(ContextManager::GetCurrentContext());
        ASSERT_NE(context, nullptr);
        const double angle = dynamic_cast<SpotLightFalloffContext*>(context) ? light->getFalloff()
                                                                             : light->getHotspot();
        const Vector3D at = Shift(light->target());
        // The angle is the cone's full opening, so half of it gives the radius at the target: a
        // factor of tan 25° = 0.466 for the fall-off of 50 degrees and tan 10° = 0.176 for the hot
        // spot of 20.
        const double r = (at - light->get_eye()).length() * std::tan(angle / 2);
        NoDrawing renderer;
        const Vector3D extent = context->calc_axis(renderer, at);
        EXPECT_NEAR(extent.x, r, 1e-6);
        EXPECT_NEAR(extent.y, r, 1e-6);
        UseTool("SelectionContext");
        Select({light});
    }
}
} // namespace
