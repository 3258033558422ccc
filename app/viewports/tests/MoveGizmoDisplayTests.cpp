// The demo project in a perspective view on an Xvfb screen with a box
// selected in the move tool: the screen shows the gizmo's three axes in red,
// green and blue with their arrow heads and the cyan pivot square; then a
// rubber band dragged from empty space inverts the pixels of its outline.
// The scale and rotate tools show the same axes with cube and ball heads.
// The screenshots are kept as build/screenshots/move-gizmo.png,
// rubber-band.png, scale-gizmo.png and rotate-gizmo.png; a camera in the
// field-of-view tool and a spot light in the hot-spot tool show their red
// cross at the box, kept as fov-gizmo.png and spot-gizmo.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace mrvtest;

namespace
{
/// The pixels of the view within 48 of the colour in every channel.
long Near(const XwdImage& screen, const RECT& v, uint32_t colour)
{
    auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    long n = 0;
    for (int y = v.top; y < v.bottom; ++y)
        for (int x = v.left; x < v.right; ++x)
        {
            const uint32_t c = screen.At(x, y);
            bool near = true;
            for (int shift : {0, 8, 16})
                near = near && std::abs(channel(c, shift) - channel(colour, shift)) <= 48;
            n += near;
        }
    return n;
}

bool IsRed(uint32_t c)
{
    return ((c >> 16) & 0xFF) >= 200 && ((c >> 8) & 0xFF) < 110 && (c & 0xFF) < 110;
}

// The gizmo's built-in colours: the X, Y and Z axes and the pivot square.
constexpr uint32_t kGizmo[] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x00FFFFu};
} // namespace

TEST(MoveGizmoDisplay, TheGizmoShowsItsAxesAndPivotAndTheBandInvertsItsOutline)
{
    DisplayStage stage({.storedDemo = true});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string gizmoDump = stage.file("gizmo.xwd"), bandDump = stage.file("band.xwd");

    ScriptedApp app(stage.x(), {MRV_MOVE_GIZMO_APP, MRV_STORED_DEMO}, stage.env());
    ASSERT_TRUE(app.started());
    RECT view{};
    XwdImage gizmo, band;
    const bool gizmoTaken = TakeWhenShown(app, stage, gizmoDump, &gizmo, &view);
    const bool banded = gizmoTaken && !app.ask("band", "BANDED").empty();
    const bool bandTaken = banded && TakeXScreen(stage.x(), bandDump, &band);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(bandTaken) << app.said();

    // The Y axis runs away from the eye and is the shortest on screen.
    for (uint32_t c : kGizmo)
        EXPECT_GT(Near(gizmo, view, c), 8) << std::hex << c;

    // The band's top edge runs from (10, 10) to (200, 10) of the view.
    long inverted = 0;
    for (int px = 10; px <= 200; ++px)
        inverted +=
            gizmo.At(view.left + px, view.top + 10) != band.At(view.left + px, view.top + 10);
    EXPECT_GT(inverted, 60);

    EXPECT_TRUE(KeepScreenshot(gizmoDump, "move-gizmo.png", "720x620+0+0"));
    EXPECT_TRUE(KeepScreenshot(bandDump, "rubber-band.png", "720x620+0+0"));
}

TEST(MoveGizmoDisplay, TheScaleAndRotateGizmosShowTheirAxesWithTheirOwnHeads)
{
    DisplayStage stage({.storedDemo = true});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const struct
    {
        const char* tool;
        const char* kept;
    } tools[] = {{"ScaleContext", "scale-gizmo.png"}, {"RotateContext", "rotate-gizmo.png"}};
    XwdImage shown[2];
    RECT views[2]{};
    for (int i = 0; i < 2; ++i)
    {
        const std::string dump = stage.file(std::string(tools[i].tool) + ".xwd");
        ScriptedApp app(stage.x(), {MRV_MOVE_GIZMO_APP, MRV_STORED_DEMO, tools[i].tool},
                        stage.env());
        ASSERT_TRUE(app.started());
        const bool taken = TakeWhenShown(app, stage, dump, &shown[i], &views[i]);
        EXPECT_EQ(app.close(), 0u) << app.said();
        ASSERT_TRUE(taken) << tools[i].tool << ": " << app.said();
        for (uint32_t c : kGizmo)
            EXPECT_GT(Near(shown[i], views[i], c), 8) << tools[i].tool << " " << std::hex << c;
        EXPECT_TRUE(KeepScreenshot(dump, tools[i].kept, "720x620+0+0"));
    }
    // The same axes at the same place: only the heads tell them apart.
    ASSERT_EQ(views[0].left, views[1].left);
    long differ = 0;
    for (int y = views[0].top; y < views[0].bottom; ++y)
        for (int px = views[0].left; px < views[0].right; ++px)
            differ += shown[0].At(px, y) != shown[1].At(px, y);
    EXPECT_GT(differ, 20);
}

TEST(MoveGizmoDisplay, TheCameraAndSpotLightToolsShowTheirCrossAtTheTarget)
{
    DisplayStage stage({.storedDemo = true});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const struct
    {
        const char* tool;
        const char* kept;
    } tools[] = {{"ProjectorManagerFOVContext", "fov-gizmo.png"},
                 {"SpotLightHotspotContext", "spot-gizmo.png"},
                 {"SelectionContext", nullptr}};
    XwdImage shown[3];
    RECT views[3]{};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(tools[i].tool);
        const std::string dump = stage.file(std::string(tools[i].tool) + ".xwd");
        ScriptedApp app(stage.x(), {MRV_MOVE_GIZMO_APP, MRV_STORED_DEMO, tools[i].tool},
                        stage.env());
        ASSERT_TRUE(app.started());
        const bool taken = TakeWhenShown(app, stage, dump, &shown[i], &views[i]);
        EXPECT_EQ(app.close(), 0u) << app.said();
        ASSERT_TRUE(taken) << app.said();
        if (tools[i].kept)
            EXPECT_TRUE(KeepScreenshot(dump, tools[i].kept, "720x620+0+0"));
    }
    // Against the same scene in the selection tool, pixel by pixel: the
    // crosses add pixels in the X axis' red.
    const RECT& v = views[2];
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(views[i].left, v.left);
        long added = 0;
        for (int y = v.top; y < v.bottom; ++y)
            for (int px = v.left; px < v.right; ++px)
                added += IsRed(shown[i].At(px, y)) && !IsRed(shown[2].At(px, y));
        EXPECT_GT(added, 40) << tools[i].tool;
    }
}
