// Skybowl as a person uses it: the program started on an X screen of its
// own with a face picture on its command line, keys pressed with xdotool,
// its state and dialogs read from what it says, the screen taken by xwd.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace mrvtest;

/// The faces, their colours and where the program looks for them.
constexpr const char* kFaces[] = {"_UP", "_DN", "_FT", "_BK", "_RT", "_LF"};
constexpr const char* kColours[] = {"#87CEEB", "#A52A2A", "#008000",
                                    "#000080", "#800080", "#FFD700"};

struct State
{
    int frames = -1, current = -1, animate = -1, focal = -1, width = 0, height = 0;
    double fov = 0, effective = 0, yaw = 0;
};

class SkybowlDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!stage.skip.empty())
        {
            EXPECT_FALSE(InContinuousIntegration()) << stage.skip;
            MRV_SKIP_UNLESS_CI(stage.skip);
        }
    }

    /// Six faces named sky<face><suffix>.bmp, each of its colour with a mark
    /// as wide as `mark` tenths.
    void MakeFaces(const std::string& suffix, int mark = 1, const char* leaveOut = nullptr)
    {
        for (int face = 0; face < 6; ++face)
        {
            if (leaveOut && std::string(kFaces[face]) == leaveOut)
                continue;
            const std::string path =
                stage.file(std::string("sky") + kFaces[face] + suffix + ".bmp");
            const std::string rectangle = "rectangle 4,4 " + std::to_string(6 * mark + 4) + ",20";
            ASSERT_TRUE(RunCommand(QuoteArgument(FindTool("convert")) + " -size 64x64 " +
                                   QuoteArgument(std::string("xc:") + kColours[face]) +
                                   " -fill white -draw " + QuoteArgument(rectangle) +
                                   " -type TrueColor " + QuoteArgument("BMP3:" + path)));
        }
    }

    std::unique_ptr<ScriptedApp> Start(const std::string& picture)
    {
        auto app = std::make_unique<ScriptedApp>(
            stage.x(), std::vector<std::string>{InProgramFolder("skybowl"), picture},
            stage.env({"MRV_SCRIPTED=1"}));
        return app;
    }

    static State Ask(ScriptedApp& app)
    {
        State s;
        const std::string line = app.ask("state", "STATE ");
        std::sscanf(line.c_str(),
                    "STATE frames %d current %d animate %d fov %lf effective %lf focal %d yaw %lf "
                    "size %d %d",
                    &s.frames, &s.current, &s.animate, &s.fov, &s.effective, &s.focal, &s.yaw,
                    &s.width, &s.height);
        app.waitFor("SHOWN\n");
        return s;
    }

    /// Asks until the state passes `ready`; false when it never did within
    /// the bound.
    template <class Ready> static bool AskUntil(ScriptedApp& app, Ready ready, State* state)
    {
        return WaitUntil(
            [&]
            {
                *state = Ask(app);
                return ready(*state);
            });
    }

    /// Waits for the view, clicks into it (the focus for the keys) and
    /// gives its rectangle on the screen.
    bool FocusView(ScriptedApp& app, RECT* view)
    {
        if (!app.waitFor("SHOWN\n") || !ParseAnnouncedView(app.said(), view))
            return false;
        return Click(stage.x(),
                     POINT{(view->left + view->right) / 2, (view->top + view->bottom) / 2});
    }

    DisplayStage stage{{.tools = {"xwd", "xdotool", "convert"}, .prefix = "mrv-skybowl-"}};
};
} // namespace

TEST_F(SkybowlDisplay, ANumberedFaceLoadsTheFollowingFramesAndAnimatesUntilSpace)
{
    for (const char* frame : {"0001", "0002", "0003"})
        MakeFaces(frame, frame[3] - '0');
    auto app = Start(stage.file("sky_UP0001.bmp"));
    ASSERT_TRUE(app->started());
    RECT view{};
    ASSERT_TRUE(FocusView(*app, &view)) << app->said();
    // The frame fits the view to the render size.
    EXPECT_EQ(view.right - view.left, 320);
    EXPECT_EQ(view.bottom - view.top, 200);
    State state = Ask(*app);
    EXPECT_EQ(state.frames, 3);
    EXPECT_EQ(state.animate, 1);

    ASSERT_TRUE(PressKeys(stage.x(), {"space"}));
    ASSERT_TRUE(AskUntil(
        *app, [](const State& s) { return s.animate == 0; }, &state))
        << app->said();
    EXPECT_EQ(app->close(), 0u);
}

TEST_F(SkybowlDisplay, OneFrameTurnsAndZoomsWithTheKeys)
{
    MakeFaces("");
    auto app = Start(stage.file("sky_UP.bmp"));
    ASSERT_TRUE(app->started());
    RECT view{};
    ASSERT_TRUE(FocusView(*app, &view)) << app->said();
    State state = Ask(*app);
    EXPECT_EQ(state.frames, 1);
    EXPECT_EQ(state.animate, 0);
    EXPECT_NEAR(state.fov, 60, 1e-3);

    // Ahead is the right face ("_RT").
    XwdImage screen;
    const std::string dump = stage.file("skybowl.xwd");
    ASSERT_TRUE(TakeXScreen(stage.x(), dump, &screen));
    EXPECT_EQ(screen.At((view.left + view.right) / 2, (view.top + view.bottom) / 2) & 0xFFFFFF,
              0x800080u);

    // Ten presses of Home move the eye half way to the sphere:
    // 2 atan(0.5 tan 30 degrees).
    ASSERT_TRUE(PressKeys(stage.x(), std::vector<std::string>(10, "Home")));
    const double zoomed = 2 * std::atan(0.5 * std::tan(M_PI / 6)) * 180 / M_PI;
    ASSERT_TRUE(AskUntil(
        *app, [&](const State& s) { return std::fabs(s.effective - zoomed) < 0.05; }, &state))
        << "effective " << state.effective << " against " << zoomed;
    EXPECT_NEAR(state.effective, 32.2, 0.05);

    // 180 turns of 2 degrees to the right: once round.
    ASSERT_TRUE(PressKeys(stage.x(), std::vector<std::string>(180, "Right")));
    ASSERT_TRUE(AskUntil(
        *app, [](const State& s) { return std::fabs(s.yaw - 2 * M_PI) < 1e-3; }, &state))
        << "yaw " << state.yaw;

    // Turned to a corner of the cube, three faces meet without a seam: every
    // pixel shows a face's colour or its white mark.
    std::vector<std::string> keys(22, "Right");
    keys.insert(keys.end(), 15, "Up");
    ASSERT_TRUE(PressKeys(stage.x(), keys));
    ASSERT_TRUE(AskUntil(
        *app, [](const State& s) { return std::fabs(s.yaw - 2 * M_PI - 22 * 0.0349066) < 1e-3; },
        &state));
    ASSERT_TRUE(TakeXScreen(stage.x(), dump, &screen));
    long faceColoured = CountColour(screen, view, 0xFFFFFF);
    for (const char* colour : kColours)
        faceColoured += CountColour(screen, view, std::stoul(colour + 1, nullptr, 16));
    EXPECT_EQ(faceColoured, long(view.right - view.left) * (view.bottom - view.top));
    EXPECT_TRUE(KeepScreenshot(dump, "skybowl.png", CropOf(view)));
    EXPECT_EQ(app->close(), 0u);
}

TEST_F(SkybowlDisplay, TheRasterAngleDialogShowsSixtyAndNinetyGivesNinetyNinePixels)
{
    MakeFaces("");
    auto app = Start(stage.file("sky_UP.bmp"));
    ASSERT_TRUE(app->started());
    RECT view{};
    ASSERT_TRUE(FocusView(*app, &view)) << app->said();
    EXPECT_EQ(Ask(*app).focal, 173);

    app->say("command 32773");
    ASSERT_TRUE(app->waitFor("DIALOG ")) << app->said();
    ASSERT_TRUE(app->waitFor("SHOWN\n"));
    EXPECT_NE(app->said().find("TEXT 1003 60\n"), std::string::npos) << app->said();
    ASSERT_TRUE(PressKeys(stage.x(), {"End", "BackSpace", "BackSpace", "9", "0", "Return"}));
    State state;
    ASSERT_TRUE(AskUntil(
        *app, [](const State& s) { return s.fov > 89; }, &state))
        << app->said();
    // 90 degrees in single precision is a little more: 99 pixels, not 100.
    EXPECT_EQ(state.focal, 99);
    EXPECT_EQ(app->close(), 0u);
}

TEST_F(SkybowlDisplay, AMissingFaceIsSaidAndLeavesAnEmptyView)
{
    MakeFaces("", 1, "_LF");
    auto app = Start(stage.file("sky_UP.bmp"));
    ASSERT_TRUE(app->started());
    ASSERT_TRUE(app->waitFor("DIALOG ")) << app->said();
    ASSERT_TRUE(app->waitFor("SHOWN\n"));
    EXPECT_NE(app->said().find("Cannot load file  " + stage.file("sky.bmp")), std::string::npos)
        << app->said();
    ASSERT_TRUE(PressKeys(stage.x(), {"Return"}));
    ASSERT_TRUE(app->waitFor("VIEW ")) << app->said();
    State state;
    ASSERT_TRUE(AskUntil(
        *app, [](const State& s) { return s.frames >= 0; }, &state));
    EXPECT_EQ(state.frames, 0);
    EXPECT_EQ(state.current, -1);
    EXPECT_EQ(app->close(), 0u);
}

TEST_F(SkybowlDisplay, EscapeWhileTheFollowingFramesLoadStopsTheLoading)
{
    MakeFaces("");
    // A long sequence of small dark faces: one frame made, the others
    // linked to it.
    constexpr int kFrames = 2000;
    constexpr uint32_t kDark = 0x101010;
    for (const char* face : kFaces)
    {
        const std::string first = stage.file(std::string("sky") + face + "0001.bmp");
        ASSERT_TRUE(RunCommand(QuoteArgument(FindTool("convert")) +
                               " -size 8x8 xc:#101010 -type TrueColor " +
                               QuoteArgument("BMP3:" + first)));
        for (int n = 2; n <= kFrames; ++n)
        {
            char name[64];
            std::snprintf(name, sizeof name, "sky%s%04d.bmp", face, n);
            std::error_code error;
            std::filesystem::create_symlink(first, stage.file(name), error);
            ASSERT_FALSE(error) << error.message();
        }
    }
    auto app = Start(stage.file("sky_UP.bmp"));
    ASSERT_TRUE(app->started());
    RECT view{};
    ASSERT_TRUE(FocusView(*app, &view)) << app->said();
    app->say("command 57601");
    ASSERT_TRUE(app->waitFor("DIALOG ")) << app->said();
    ASSERT_TRUE(app->waitFor("SHOWN\n"));
    ASSERT_TRUE(PressKeys(stage.x(), TypedName(stage.file("sky_UP0001.bmp"))));
    // The dark frames are being shown: the loading runs. Escape ends it.
    XwdImage screen;
    const POINT middle{(view.left + view.right) / 2, (view.top + view.bottom) / 2};
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            return TakeXScreen(stage.x(), stage.file("loading.xwd"), &screen) &&
                   (screen.At(middle.x, middle.y) & 0xFFFFFF) == kDark;
        }));
    ASSERT_TRUE(PressKeys(stage.x(), {"Escape"}));
    const State state = Ask(*app);
    EXPECT_GT(state.frames, 1);
    EXPECT_LT(state.frames, kFrames);
    EXPECT_EQ(state.animate, 1);
    EXPECT_EQ(app->close(), 0u);
}
