// The curve editor on an Xvfb screen: an object's X, Y and Z channels
// marked, keys at 0, 30 and 60 on a film 0 to 49 at frame 20, statistics on
// and the key at 30 of X selected. The eleven buttons show "Select key"
// checked; the curves are red, green and blue, bright inside the film and
// dimmed beyond it, with white key markers and the selected one red. The
// screenshot is kept as build/screenshots/curve-editor.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace mrvtest;

TEST(CurveEditorDisplay, ShowsTheMarkedChannelsBrightInsideTheFilmAndTheSelectedKey)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    ShownRun run;
    ASSERT_TRUE(ShowAndCheck(stage, {MRV_CURVE_EDITOR_APP}, dump, &run, false));
    const XwdImage& screen = run.screen;
    const std::string& said = run.said;

    EXPECT_NE(said.find("BUTTONS 11\n"), std::string::npos) << said;
    EXPECT_NE(said.find("PICTURES 11\n"), std::string::npos) << said;
    EXPECT_NE(said.find("SELECT 1\n"), std::string::npos) << said;
    EXPECT_NE(said.find("LISTED X Y Z\n"), std::string::npos) << said;
    RECT area{};
    ASSERT_TRUE(ParseSaidRect(said, "AREA", &area)) << said;

    // Bright and dimmed red, green and blue curves; white key markers.
    for (uint32_t colour : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x7F0000u, 0x007F00u, 0x00007Fu})
        EXPECT_GT(CountColour(screen, area, colour), 40) << std::hex << colour;
    EXPECT_GT(CountColour(screen, area, 0xFFFFFF), 60);
    // The current-frame line.
    EXPECT_GT(CountColour(screen, area, 0x00965A), 100);

    EXPECT_TRUE(KeepScreenshot(dump, "curve-editor.png"));
}
