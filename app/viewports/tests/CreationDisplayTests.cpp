// A camera creation drag in an empty top view on an Xvfb screen: the live
// camera's target and the red, green and blue axes stand under the mouse
// while the button is held; then the Create menu opened by the keyboard
// shows its "Light Source" pop-up with the three lights. The screenshots
// are kept as build/screenshots/create-camera.png and
// create-menu-lights.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

using namespace mrvtest;

namespace
{
/// The pixels within `reach` of the point whose one channel (16 red, 8
/// green, 0 blue) stands out: at least 150 with the other two below 130.
long Near(const XwdImage& screen, long cx, long cy, int reach, int strong)
{
    auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    long n = 0;
    for (long y = cy - reach; y <= cy + reach; ++y)
        for (long x = cx - reach; x <= cx + reach; ++x)
        {
            const uint32_t c = screen.At(int(x), int(y));
            bool near = channel(c, strong) >= 150;
            for (int shift : {0, 8, 16})
                if (shift != strong)
                    near = near && channel(c, shift) < 130;
            n += near;
        }
    return n;
}
} // namespace

TEST(CreationDisplay, TheCameraDragShowsItsAxesAndTheCreateMenuItsLights)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const XServer& x = stage.x();
    const std::string dragDump = stage.file("drag.xwd"), menuDump = stage.file("menu.xwd");

    ScriptedApp app(x, {MRV_CREATE_CAMERA_APP}, stage.env());
    ASSERT_TRUE(app.started());
    RECT view{};
    const bool ready = app.waitFor("SHOWN\n") && ParseAnnouncedView(app.said(), &view);
    XwdImage before, dragged, menu;
    const bool beforeTaken = ready && TakeXScreen(x, stage.file("before.xwd"), &before);
    const std::string at = beforeTaken ? app.ask("drag", "DRAGGED") : std::string();
    long tx = 0, ty = 0;
    const bool draggedTaken = std::sscanf(at.c_str(), "DRAGGED %ld %ld", &tx, &ty) == 2 &&
                              TakeXScreen(x, dragDump, &dragged);
    const std::string popup = draggedTaken ? app.ask("menu", "MENU") : std::string();
    const std::string items = popup.empty() ? std::string() : app.waitForLine("ITEMS");
    long left = 0, top = 0, right = 0, bottom = 0;
    const bool menuTaken =
        std::sscanf(popup.c_str(), "MENU %ld %ld %ld %ld", &left, &top, &right, &bottom) == 4 &&
        TakeXScreen(x, menuDump, &menu);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(draggedTaken) << app.said();
    ASSERT_TRUE(menuTaken) << app.said();

    // The axes start at the target under the mouse: the red X and green Y
    // axes show beside it now and did not before (the blue Z axis points at
    // the eye of a top view).
    for (int strong : {16, 8})
    {
        EXPECT_GT(Near(dragged, tx, ty, 80, strong), 20) << strong;
        EXPECT_EQ(Near(before, tx, ty, 80, strong), 0) << strong;
    }
    EXPECT_EQ(items, "ITEMS Point Light|Parallel Light|Spot Light");
    // The pop-up is drawn: its window is not one flat colour.
    std::set<uint32_t> colours;
    for (long y = top; y < bottom; ++y)
        for (long px = left; px < right; ++px)
            colours.insert(menu.At(int(px), int(y)));
    EXPECT_GT(colours.size(), 2u);

    EXPECT_TRUE(KeepScreenshot(dragDump, "create-camera.png", "720x660+0+0"));
    EXPECT_TRUE(KeepScreenshot(menuDump, "create-menu-lights.png", "720x660+0+0"));
}
