// Line editing as a person sees it on an Xvfb screen: a top view of a spline
// under its cursor in tension mode shows the curve, its vertex markers and
// the magenta and cyan tangent handles of the current vertex; the "Cut
// line" box proposes the spline's next free label and gives it on OK. Kept
// as build/screenshots/lines-spline-cursor.png and lines-cut-line.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace mrvtest;

namespace
{
// Pixels of a clear green of any brightness: the curve and its markers.
long LinesCountGreen(const XwdImage& screen, const RECT& r)
{
    long n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            const uint32_t c = screen.At(x, y);
            n += (c >> 8 & 0xFF) > 90 && (c >> 16 & 0xFF) < 40 && (c & 0xFF) < 40;
        }
    return n;
}
} // namespace

TEST(LinesDisplay, ASplineUnderItsCursorAndTheCutLineBox)
{
    DisplayStage stage({.prefix = "mrv_lines_"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    ScriptedApp app(stage.x(), {MRV_SCENE3D_LINES_APP}, stage.env());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("READY\n")) << app.said();

    // The top view.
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
    EXPECT_GT(LinesCountGreen(screen, view), 600) << "the curve and its markers";
    EXPECT_GT(CountColour(screen, view, 0xFF00FF), 5) << "the in-tangent handle";
    EXPECT_GT(CountColour(screen, view, 0x00FFFF), 5) << "the out-tangent handle";
    EXPECT_TRUE(KeepScreenshot(dump, "lines-spline-cursor.png", CropOf(view)));

    // The cut box with its proposed label.
    const std::string boxCapture = stage.file("box.bgra"), boxDump = stage.file("box.xwd");
    app.say("cut " + boxCapture);
    RECT box{};
    ASSERT_TRUE(ParseSaidRect(app.waitForLine("DIALOG"), "DIALOG", &box)) << app.said();
    const std::string label = app.waitForLine("LABEL");
    EXPECT_NE(label.find("LABEL Line010"), std::string::npos) << label;
    ASSERT_TRUE(ReadComposedScreen(boxCapture, &ours));
    match = TakeXScreenShowing(stage.x(), boxDump, ours, {box}, &screen, &taken);
    ASSERT_TRUE(taken);
    ASSERT_GT(match.total, 1000);
    EXPECT_EQ(match.same, match.total);
    EXPECT_TRUE(KeepScreenshot(boxDump, "lines-cut-line.png", CropOf(box)));
    app.say("accept");
    EXPECT_NE(app.waitForLine("LABELLED").find("LABELLED Line010"), std::string::npos)
        << app.said();
    EXPECT_EQ(app.close(), 0u) << app.said();
}
