// maxlink60 on an X screen: the busy dialog while the application reads
// the scene and the About dialog of the Communication Panel, the frame
// buffer after a rendering for the application, and the filter's
// connection dialog, and a plane under a support light that casts the
// shadow of the application's box. The screenshots are kept in
// build/screenshots/ as max-busy.png, max-about.png,
// max-render-for-application.png, max-filter-control.png,
// max-support-light-shadow.png and, after a spot light was created by a
// drag, max-spot-viewport.png, and its modify panel max-light-panels.png; the
// environment window with the Liaison atmospheric's panels as
// max-liaison-panels.png.
#include "hostlink/max/tests/MaxLinkTestSupport.h"

#include "platform/program/DisplayStage.h"

namespace
{
using namespace mrvtest;

/// Where the dialog said as `word` lies, once it is taken into `screen`.
bool Take(ScriptedApp& app, const DisplayStage& stage, const std::string& word, RECT& where,
          XwdImage& screen)
{
    return app.waitFor(word + "\n") &&
           TakeWhenShown(app, stage, stage.file(word + ".xwd"), &screen) &&
           ReportLines(app.said(), word).rect(word, &where);
}

/// maxsim on the stage with a copy of maxlink60 in `folder`, whose program
/// folder holds mixpeer as "morvane"; `peer` (and `also`) are mixpeer's
/// settings.
std::unique_ptr<ScriptedApp> MaxOnScreen(const DisplayStage& stage, const std::string& name,
                                         const std::string& peer, std::filesystem::path& folder,
                                         const std::string& also = "")
{
    folder = maxtest::TestFolder(name);
    std::filesystem::copy_file(MAXLINK60, folder / "maxlink60.so");
    std::filesystem::create_directories(folder / "programs");
    std::filesystem::copy_file(MIXPEER, folder / "programs" / "morvane");
    std::ofstream(folder / "maxlink60.ini")
        << "[maxlink]\nProgramFolder=" << (folder / "programs").string() << "\n";
    const std::filesystem::path built = std::filesystem::path(MAXLINK60).parent_path();
    return std::make_unique<ScriptedApp>(
        stage.x(), std::vector<std::string>{MAXSIM},
        stage.env({peer, also.empty() ? peer : also,
                   "LD_LIBRARY_PATH=" + built.string() + ":" + (built / ".." / "bin").string()}));
}

/// maxsim with maxlink60 on an X screen: `run` starts it and says a
/// script, `shown` takes the screen once the program names a window and
/// keeps the window's crop as a screenshot.
class MaxLinkDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!stage.skip.empty())
            MRV_SKIP_UNLESS_CI(stage.skip);
    }
    /// maxsim started as MaxOnScreen starts it; then each line of the
    /// script, "load" standing for the load of its copy of maxlink60.
    bool run(const std::string& name, const std::string& peer,
             const std::vector<std::string>& script, const std::string& also = "")
    {
        app = MaxOnScreen(stage, name, peer, folder, also);
        if (!app->started())
            return false;
        for (const std::string& line : script)
            app->say(line == "load" ? "load " + (folder / "maxlink60.so").string() : line);
        return true;
    }
    /// The window said as `word`, once on the screen, into `where` and
    /// `screen`; its crop kept as `png`.
    bool shown(const std::string& word, const std::string& png)
    {
        if (!Take(*app, stage, word, where, screen))
            return false;
        EXPECT_TRUE(KeepScreenshot(stage.file(word + ".xwd"), png, CropOf(where)));
        return true;
    }
    /// Lets the program go on from the window shown; it ends cleanly.
    void finish()
    {
        app->say("go");
        EXPECT_EQ(app->close(), 0u) << app->said();
    }
    /// The pixels of that colour in the window last shown.
    long colour(uint32_t rgb) const { return CountColour(screen, where, rgb); }

    DisplayStage stage{{.tools = {"xwd"}}};
    std::filesystem::path folder;
    std::unique_ptr<ScriptedApp> app;
    RECT where{};
    XwdImage screen;
};

TEST_F(MaxLinkDisplay, TheBusyDialogAndTheAboutDialogOnTheScreen)
{
    ASSERT_TRUE(run("maxlink-display", "MIXPEER_CAMERA=Cam01",
                    {"camera Cam01 0 -100 20", "load", "utility 0", "answer yes",
                     "shot busy \"MV communication\"", "shot about \"About MV communication\"",
                     "press 0 1031", "serve 200"}));
    // The application lists the cameras: the main thread waits in the
    // busy dialog, which stays until this test lets it go.
    ASSERT_TRUE(shown("busy", "max-busy.png")) << app->said();
    EXPECT_GT(colour(0x000000), 0);
    const RECT busy = where;
    app->say("go");
    app->say("press 0 1034");
    ASSERT_TRUE(shown("about", "max-about.png")) << app->said();
    EXPECT_GT(where.right - where.left, busy.right - busy.left);
    app->say("ok");
    EXPECT_EQ(app->close(), 0u) << app->said();
}

TEST_F(MaxLinkDisplay, TheFrameBufferShowsTheBoxesCutWhereTheApplicationsGroundIsNearer)
{
    // A box at the centre of the application's camera and one to its right;
    // the application's ground covers the left half of the frame, and with
    // it the centre box's left half.
    ASSERT_TRUE(run("maxlink-render-display", "MIXPEER_RENDER=1",
                    {"box Centre 0 0 0", "box Right 30 0 0", "load", "utility 0", "answer yes",
                     "press 0 1031", "until-frame 2 60000"}));
    ASSERT_TRUE(shown("frame", "max-render-for-application.png")) << app->said();
    EXPECT_GT(colour(0x0000FF), 0) << "the application's ground";
    EXPECT_GT(colour(0x8C8C8C), 0) << "the right box's front";
    finish();
}

TEST_F(MaxLinkDisplay, ASupportLightCastsTheApplicationsBoxShadowOnAPlane)
{
    // The application's file of a spot light that sees a box below it.
    const std::filesystem::path maps = maxtest::TestFolder("maxlink-shadow-maps") / "spot.shm";
    std::string written;
    ASSERT_TRUE(RunCommand(std::string(MAXSHMWRITER) + " " + maps.string(), &written)) << written;
    ASSERT_TRUE(run("maxlink-shadow-display", "MIXPEER_LIGHT=" + maps.string(),
                    {"floor Floor 200", "load", "utility 0", "answer yes", "press 0 1031",
                     "until-frame 2 60000"},
                    "MIXPEER_RENDER=1"));
    ASSERT_TRUE(shown("frame", "max-support-light-shadow.png")) << app->said();
    // The plane fills the frame: black only where the box's shadow falls.
    const long area = (where.right - where.left) * (where.bottom - where.top);
    const long shadow = colour(0x000000);
    EXPECT_GT(shadow, 100) << app->said();
    EXPECT_LT(shadow, area / 4);
    finish();
}

TEST_F(MaxLinkDisplay, ASpotLightCreatedByADragShowsItsIconConeAndTarget)
{
    ASSERT_TRUE(
        run("maxlink-spot-display", "MIXPEER_NONE=1",
            {"load", "create 3", "drag 320 240 420 140", "end-create", "nodes", "until-viewport"}));
    ASSERT_TRUE(shown("viewport", "max-spot-viewport.png")) << app->said();
    EXPECT_NE(app->said().find("nodes MRVSpotLight01 MRVSpotLight01.target"), std::string::npos)
        << app->said();
    EXPECT_GT(colour(0xFFFF00), 100) << "the cone's circles and lines";
    EXPECT_GT(colour(0xFFE600), 10) << "the target's box";
    EXPECT_GT(colour(0xFFFFFF), 10) << "the selected light's icon";
    finish();
}

TEST_F(MaxLinkDisplay, TheModifyPanelOfASpotLightShowsItsRollupsWithTheLightsValues)
{
    // An orange light with a narrow cone; the hotspot typed too near the
    // falloff pushes the falloff out.
    ASSERT_TRUE(run("maxlink-panels-display", "MIXPEER_NONE=1",
                    {"load", "create 3", "drag 320 240 420 140", "end-create",
                     "modify MRVSpotLight01", "type 0 1017 255", "type 0 1021 128", "type 0 1023 0",
                     "type 0 1068 1.5", "type 2 1028 40", "type 2 1026 39", "until-panel"}));
    ASSERT_TRUE(shown("panel", "max-light-panels.png")) << app->said();
    EXPECT_NE(
        app->said().find("rollups \"General parameters\" \"Shadow Parameters\" \"Spot light\""),
        std::string::npos)
        << app->said();
    EXPECT_GT(colour(0xFF8000), 200) << "the colour swatch";
    EXPECT_GT(colour(0x000000), 500) << "the texts and arrows";
    finish();
}

TEST_F(MaxLinkDisplay, TheFiltersConnectionDialogSaysConnected)
{
    ASSERT_TRUE(run("maxlink-filter-display", "MIXPEER_ONLY_ANSWERS=1",
                    {"load", "utility 0", "answer yes", "press 0 1031",
                     "shot control \"MV Communication\"", "filter control"}));
    ASSERT_TRUE(shown("control", "max-filter-control.png")) << app->said();
    EXPECT_GT(colour(0x000000), 0);
    app->say("ok");
    app->say("dialogs");
    EXPECT_TRUE(app->waitFor("|Connected|")) << app->said();
    EXPECT_EQ(app->close(), 0u) << app->said();
}

TEST_F(MaxLinkDisplay, TheLiaisonPanelsShowTheConnectionBothSidesAndTheApplicationsCameras)
{
    ASSERT_TRUE(run("maxlink-liaison-display", "MIXPEER_CAMERAS=Cam01 Cam02",
                    {"load", "utility 0", "answer yes", "press 0 1031", "units 4 2.5",
                     "range 170 16150", "atmospheric 4", "environment 0", "until-environment"}));
    ASSERT_TRUE(shown("environment", "max-liaison-panels.png")) << app->said();
    EXPECT_GT(colour(0x1C2A5A), 1000) << "the logo";
    app->say("go");
    app->say("env-page 0");
    app->say("env-page 2");
    EXPECT_TRUE(app->waitFor("page \"Lodestar|+|State:|Connected|Disconnect|Parameters|MV|Unit = "
                             "1.00 Meters|Frames: 0 to 99|3DS MAX|Unit = 2.50 centimeters|Frames: "
                             "1 to 100|Fit units|Fit frames\"\n"))
        << app->said();
    EXPECT_TRUE(app->waitFor("page \"Camera Import|Cam01|Cam02|Import|Update\"\n")) << app->said();
    EXPECT_EQ(app->close(), 0u) << app->said();
}
} // namespace
