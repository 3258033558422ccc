// The demo project in a top view in wire frame on an Xvfb screen, with the
// ground and the sun grouped and the group selected: the X screen shows the
// group's members in the selection colour (white), not in their own green,
// and the boxes, the demo's blocks and its camera in their own colours. The screenshot
// is kept as build/screenshots/selection.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

using namespace mrvtest;

namespace
{
/// The number of pixels of each colour inside the view.
std::map<uint32_t, long> Colours(const XwdImage& screen, const RECT& v)
{
    std::map<uint32_t, long> n;
    for (int y = v.top; y < v.bottom; ++y)
        for (int x = v.left; x < v.right; ++x)
            ++n[screen.At(x, y)];
    return n;
}

constexpr uint32_t kSelected = 0xFFFFFFu;     // the selection colour
constexpr uint32_t kOwnGreenBack = 0x004000u; // the ground's far lines in its own green
constexpr uint32_t kCameraBlue = 0x0000FFu;   // cameras' own colour
// The boxes the program adds, where the ground's grid leaves them to be seen.
constexpr uint32_t kBoxes[] = {0xC83C28u, 0x3CA046u, 0x325AC8u};
// The demo's blocks in their own line colours.
constexpr uint32_t kBlocks[] = {0xFF4838u, 0xFFE840u, 0xA0B0FFu};
} // namespace

TEST(SelectionDisplay, TheSelectedGroupShowsInTheSelectionColourAndTheRestInTheirOwn)
{
    DisplayStage stage({.storedDemo = true});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    ShownRun run;
    // The program reports its view once the X screen shows it.
    ASSERT_TRUE(ShowAndCheck(stage, {MRV_SELECTION_APP, MRV_STORED_DEMO}, dump, &run));
    const RECT& view = run.view;
    const XwdImage& screen = run.screen;
    ASSERT_EQ(screen.width, 1280);
    std::map<uint32_t, long> colours = Colours(screen, view);

    // The ground's grid and the sun's symbol in the selection colour; the
    // ground's far lines in none of its own.
    EXPECT_GT(colours[kSelected], 200);
    EXPECT_EQ(colours[kOwnGreenBack], 0);
    // The boxes in their own colours; the camera in the cameras'.
    long boxes = 0;
    for (uint32_t c : kBoxes)
        boxes += colours[c];
    EXPECT_GT(boxes, 30);
    for (uint32_t c : kBlocks)
        EXPECT_GT(colours[c], 8) << std::hex << c;
    EXPECT_GT(colours[kCameraBlue], 20);

    EXPECT_TRUE(KeepScreenshot(dump, "selection.png", "720x620+0+0"));
}
