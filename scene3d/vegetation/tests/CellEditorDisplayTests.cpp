// The cell editor as a person sees it on an Xvfb screen: in a top view
// drawn in wire frames, the trunk stump picked by a click on its line is
// marked in blue and the manipulator's green box stands around it. Kept as
// build/screenshots/vegetation-cell-editor.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

using namespace mrvtest;

namespace
{
// The smallest rectangle holding every pixel of the colour inside r.
RECT EditorColourBounds(const XwdImage& screen, const RECT& r, uint32_t rgb)
{
    RECT b{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if ((screen.At(x, y) & 0xFFFFFF) == rgb)
            {
                b.left = std::min<long>(b.left, x), b.top = std::min<long>(b.top, y);
                b.right = std::max<long>(b.right, x + 1),
                b.bottom = std::max<long>(b.bottom, y + 1);
            }
    return b;
}
} // namespace

TEST(CellEditorDisplay, APickedCellIsMarkedInsideTheManipulatorsBox)
{
    DisplayStage stage({.prefix = "mrv_cell_editor_"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    ScriptedApp app(stage.x(), {MRV_SCENE3D_CELL_EDITOR_APP}, stage.env());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("READY\n")) << app.said();
    const std::string picked = app.ask("pick", "PICKED");
    ASSERT_EQ(picked.find("NOTHING"), std::string::npos) << app.said();
    long px = 0, py = 0;
    ASSERT_EQ(std::sscanf(picked.c_str(), "PICKED %ld %ld", &px, &py), 2) << app.said();

    const std::string capture = stage.file("view.bgra"), dump = stage.file("view.xwd");
    RECT view{};
    ASSERT_TRUE(ParseSaidRect(app.ask("shot " + capture, "SHOT "), "SHOT", &view)) << app.said();
    XwdImage ours, screen;
    ASSERT_TRUE(ReadComposedScreen(capture, &ours));
    bool taken = false;
    PixelMatch match = TakeXScreenShowing(stage.x(), dump, ours, {view}, &screen, &taken);
    ASSERT_TRUE(taken);
    ASSERT_GT(match.total, 10000);
    EXPECT_EQ(match.same, match.total);
    // The box's green edges lie around the click on every side, and the
    // marked line runs along the stump through it, inside the box.
    const RECT near{std::max<LONG>(view.left, px - 80), std::max<LONG>(view.top, py - 80),
                    std::min<LONG>(view.right, px + 80), std::min<LONG>(view.bottom, py + 80)};
    const RECT green = EditorColourBounds(screen, near, 0x00FF00);
    EXPECT_GT(CountColour(screen, near, 0x00FF00), 40) << "the box";
    EXPECT_LT(green.left, px);
    EXPECT_GT(green.right, px);
    EXPECT_LT(green.top, py);
    EXPECT_GT(green.bottom, py);
    const RECT along{LONG(px - 1), green.top + 2, LONG(px + 2), green.bottom - 2};
    EXPECT_GT(CountColour(screen, along, 0x0000FF), 20) << "the marked cell";
    EXPECT_TRUE(KeepScreenshot(dump, "vegetation-cell-editor.png", CropOf(view)));
    EXPECT_EQ(app.close(), 0u) << app.said();
}
