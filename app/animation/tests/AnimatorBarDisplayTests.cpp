// The animator bar and the animation parameters dialog on an Xvfb screen:
// a film 0 to 99 at frame 25 on a key of the bar's current track with
// automatic keys on. The bar shows "25", its Set/Remove key button checked
// and the automatic-key button pressed (its red picture), the manual one
// released; the dialog shows 0, 99 and "None". The screenshots are kept as
// build/screenshots/animator-bar.png and animation-parameters.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace mrvtest;

namespace
{
/// The rectangle the program said after `name`.
bool SaidAnimatorRect(const std::string& said, const char* name, RECT* r)
{
    const size_t at = said.find(std::string(name) + " ");
    long l = 0, t = 0, rr = 0, b = 0;
    if (at == std::string::npos || std::sscanf(said.c_str() + at + std::string(name).size(),
                                               "%ld %ld %ld %ld", &l, &t, &rr, &b) != 4)
        return false;
    *r = RECT{LONG(l), LONG(t), LONG(rr), LONG(b)};
    return true;
}

/// Pixels of one colour inside a rectangle of the screen.
int CountAnimatorColour(const XwdImage& screen, const RECT& r, uint32_t colour)
{
    int n = 0;
    for (int y = std::max(0L, long(r.top)); y < std::min(long(screen.height), long(r.bottom)); ++y)
        for (int x = std::max(0L, long(r.left)); x < std::min(long(screen.width), long(r.right));
             ++x)
            n += screen.At(x, y) == colour;
    return n;
}
} // namespace

TEST(AnimatorBarDisplay, ShowsTheFrameTheCheckedKeyAndThePressedAutomaticKeyButton)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const std::string dump = stage.file("screen.xwd");
    ScriptedApp app(stage.x(), {MRV_ANIMATOR_BAR_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    const std::string said = app.said();
    EXPECT_EQ(app.close(), 0u) << said;
    ASSERT_TRUE(taken) << said;

    EXPECT_NE(said.find("FIELD 25\n"), std::string::npos) << said;
    EXPECT_NE(said.find("KEY 1\n"), std::string::npos) << said;
    EXPECT_NE(said.find("AUTO 1\n"), std::string::npos) << said;
    EXPECT_NE(said.find("MANUAL 0\n"), std::string::npos) << said;
    EXPECT_NE(said.find("PARAMETERS 0 99 None\n"), std::string::npos) << said;
    RECT bar{}, dialog{};
    ASSERT_TRUE(SaidAnimatorRect(said, "BAR", &bar)) << said;
    ASSERT_TRUE(SaidAnimatorRect(said, "DIALOG", &dialog)) << said;

    // The pressed automatic-key picture is a red disc; the released
    // manual-key picture a grey diamond, with no pressed blue.
    constexpr uint32_t kPressedRed = 0xC00000, kReleasedGrey = 0x808080, kPressedBlue = 0x0000C0;
    EXPECT_GT(CountAnimatorColour(screen, bar, kPressedRed), 400);
    EXPECT_GT(CountAnimatorColour(screen, bar, kReleasedGrey), 300);
    EXPECT_EQ(CountAnimatorColour(screen, bar, kPressedBlue), 0);
    // The frame buttons' green play pictures show on the main tool bar.
    EXPECT_GT(CountAnimatorColour(screen, bar, 0x008000), 40);

    EXPECT_TRUE(KeepScreenshot(dump, "animator-bar.png", CropOf(bar)));
    EXPECT_TRUE(KeepScreenshot(dump, "animation-parameters.png", CropOf(dialog)));
}
