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

TEST(MaxLinkDisplay, TheBusyDialogAndTheAboutDialogOnTheScreen)
{
    DisplayStage stage({.tools = {"xwd"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    std::filesystem::path folder;
    auto started = MaxOnScreen(stage, "maxlink-display", "MIXPEER_CAMERA=Cam01", folder);
    ScriptedApp& app = *started;
    ASSERT_TRUE(app.started());
    const std::vector<std::string> script{"camera Cam01 0 -100 20",
                                          "load " + (folder / "maxlink60.so").string(),
                                          "utility 0",
                                          "answer yes",
                                          "shot busy \"MV communication\"",
                                          "shot about \"About MV communication\"",
                                          "press 0 1031",
                                          "serve 200"};
    for (const std::string& line : script)
        app.say(line);
    // The application lists the cameras: the main thread waits in the
    // busy dialog, which stays until this test lets it go.
    RECT busy{}, about{};
    XwdImage screen;
    ASSERT_TRUE(Take(app, stage, "busy", busy, screen)) << app.said();
    EXPECT_GT(CountColour(screen, busy, 0x000000), 0);
    EXPECT_TRUE(KeepScreenshot(stage.file("busy.xwd"), "max-busy.png", CropOf(busy)));
    app.say("go");
    app.say("press 0 1034");
    ASSERT_TRUE(Take(app, stage, "about", about, screen)) << app.said();
    EXPECT_GT(about.right - about.left, busy.right - busy.left);
    EXPECT_TRUE(KeepScreenshot(stage.file("about.xwd"), "max-about.png", CropOf(about)));
    app.say("ok");
    EXPECT_EQ(app.close(), 0u) << app.said();
}
TEST(MaxLinkDisplay, TheFrameBufferShowsTheBoxesCutWhereTheApplicationsGroundIsNearer)
{
    DisplayStage stage({.tools = {"xwd"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    std::filesystem::path folder;
    auto started = MaxOnScreen(stage, "maxlink-render-display", "MIXPEER_RENDER=1", folder);
    ScriptedApp& app = *started;
    ASSERT_TRUE(app.started());
    // A box at the centre of the application's camera and one to its right;
    // the application's ground covers the left half of the frame, and with
    // it the centre box's left half.
    const std::vector<std::string> script{
        "box Centre 0 0 0",   "box Right 30 0 0", "load " + (folder / "maxlink60.so").string(),
        "utility 0",          "answer yes",       "press 0 1031",
        "until-frame 2 60000"};
    for (const std::string& line : script)
        app.say(line);
    RECT frame{};
    XwdImage screen;
    ASSERT_TRUE(Take(app, stage, "frame", frame, screen)) << app.said();
    EXPECT_GT(CountColour(screen, frame, 0x0000FF), 0) << "the application's ground";
    EXPECT_GT(CountColour(screen, frame, 0x8C8C8C), 0) << "the right box's front";
    EXPECT_TRUE(
        KeepScreenshot(stage.file("frame.xwd"), "max-render-for-application.png", CropOf(frame)));
    app.say("go");
    EXPECT_EQ(app.close(), 0u) << app.said();
}
TEST(MaxLinkDisplay, ASupportLightCastsTheApplicationsBoxShadowOnAPlane)
{
    DisplayStage stage({.tools = {"xwd"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    // The application's file of a spot light that sees a box below it.
    const std::filesystem::path maps = maxtest::TestFolder("maxlink-shadow-maps") / "spot.shm";
    std::string written;
    ASSERT_TRUE(RunCommand(std::string(MAXSHMWRITER) + " " + maps.string(), &written)) << written;
    std::filesystem::path folder;
    auto started = MaxOnScreen(stage, "maxlink-shadow-display", "MIXPEER_LIGHT=" + maps.string(),
                               folder, "MIXPEER_RENDER=1");
    ScriptedApp& app = *started;
    ASSERT_TRUE(app.started());
    const std::vector<std::string> script{
        "floor Floor 200", "load " + (folder / "maxlink60.so").string(),
        "utility 0",       "answer yes",
        "press 0 1031",    "until-frame 2 60000"};
    for (const std::string& line : script)
        app.say(line);
    RECT frame{};
    XwdImage screen;
    ASSERT_TRUE(Take(app, stage, "frame", frame, screen)) << app.said();
    // The plane fills the frame: black only where the box's shadow falls.
    const int area = int((frame.right - frame.left) * (frame.bottom - frame.top));
    const int shadow = CountColour(screen, frame, 0x000000);
    EXPECT_GT(shadow, 100) << app.said();
    EXPECT_LT(shadow, area / 4);
    EXPECT_TRUE(
        KeepScreenshot(stage.file("frame.xwd"), "max-support-light-shadow.png", CropOf(frame)));
    app.say("go");
    EXPECT_EQ(app.close(), 0u) << app.said();
}

TEST(MaxLinkDisplay, ASpotLightCreatedByADragShowsItsIconConeAndTarget)
{
    DisplayStage stage({.tools = {"xwd"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    std::filesystem::path folder;
    auto started = MaxOnScreen(stage, "maxlink-spot-display", "MIXPEER_NONE=1", folder);
    ScriptedApp& app = *started;
    ASSERT_TRUE(app.started());
    const std::vector<std::string> script{"load " + (folder / "maxlink60.so").string(),
                                          "create 3",
                                          "drag 320 240 420 140",
                                          "end-create",
                                          "nodes",
                                          "until-viewport"};
    for (const std::string& line : script)
        app.say(line);
    RECT port{};
    XwdImage screen;
    ASSERT_TRUE(Take(app, stage, "viewport", port, screen)) << app.said();
    EXPECT_NE(app.said().find("nodes MRVSpotLight01 MRVSpotLight01.target"), std::string::npos)
        << app.said();
    EXPECT_GT(CountColour(screen, port, 0xFFFF00), 100) << "the cone's circles and lines";
    EXPECT_GT(CountColour(screen, port, 0xFFE600), 10) << "the target's box";
    EXPECT_GT(CountColour(screen, port, 0xFFFFFF), 10) << "the selected light's icon";
    EXPECT_TRUE(KeepScreenshot(stage.file("viewport.xwd"), "max-spot-viewport.png", CropOf(port)));
    app.say("go");
    EXPECT_EQ(app.close(), 0u) << app.said();
}

TEST(MaxLinkDisplay, TheModifyPanelOfASpotLightShowsItsRollupsWithTheLightsValues)
{
    DisplayStage stage({.tools = {"xwd"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    std::filesystem::path folder;
    auto started = MaxOnScreen(stage, "maxlink-panels-display", "MIXPEER_NONE=1", folder);
    ScriptedApp& app = *started;
    ASSERT_TRUE(app.started());
    // An orange light with a narrow cone; the hotspot typed too near the
    // falloff pushes the falloff out.
    const std::vector<std::string> script{"load " + (folder / "maxlink60.so").string(),
                                          "create 3",
                                          "drag 320 240 420 140",
                                          "end-create",
                                          "modify MRVSpotLight01",
                                          "type 0 1017 255",
                                          "type 0 1021 128",
                                          "type 0 1023 0",
                                          "type 0 1068 1.5",
                                          "type 2 1028 40",
                                          "type 2 1026 39",
                                          "until-panel"};
    for (const std::string& line : script)
        app.say(line);
    RECT panel{};
    XwdImage screen;
    ASSERT_TRUE(Take(app, stage, "panel", panel, screen)) << app.said();
    EXPECT_NE(
        app.said().find("rollups \"General parameters\" \"Shadow Parameters\" \"Spot light\""),
        std::string::npos)
        << app.said();
    EXPECT_GT(CountColour(screen, panel, 0xFF8000), 200) << "the colour swatch";
    EXPECT_GT(CountColour(screen, panel, 0x000000), 500) << "the texts and arrows";
    EXPECT_TRUE(KeepScreenshot(stage.file("panel.xwd"), "max-light-panels.png", CropOf(panel)));
    app.say("go");
    EXPECT_EQ(app.close(), 0u) << app.said();
}

TEST(MaxLinkDisplay, TheFiltersConnectionDialogSaysConnected)
{
    DisplayStage stage({.tools = {"xwd"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    std::filesystem::path folder;
    auto started = MaxOnScreen(stage, "maxlink-filter-display", "MIXPEER_ONLY_ANSWERS=1", folder);
    ScriptedApp& app = *started;
    ASSERT_TRUE(app.started());
    const std::vector<std::string> script{
        "load " + (folder / "maxlink60.so").string(), "utility 0",     "answer yes", "press 0 1031",
        "shot control \"MV Communication\"",          "filter control"};
    for (const std::string& line : script)
        app.say(line);
    RECT control{};
    XwdImage screen;
    ASSERT_TRUE(Take(app, stage, "control", control, screen)) << app.said();
    EXPECT_GT(CountColour(screen, control, 0x000000), 0);
    EXPECT_TRUE(
        KeepScreenshot(stage.file("control.xwd"), "max-filter-control.png", CropOf(control)));
    app.say("ok");
    app.say("dialogs");
    EXPECT_TRUE(app.waitFor("|Connected|")) << app.said();
    EXPECT_EQ(app.close(), 0u) << app.said();
}

TEST(MaxLinkDisplay, TheLiaisonPanelsShowTheConnectionBothSidesAndTheApplicationsCameras)
{
    DisplayStage stage({.tools = {"xwd"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    std::filesystem::path folder;
    auto started =
        MaxOnScreen(stage, "maxlink-liaison-display", "MIXPEER_CAMERAS=Cam01 Cam02", folder);
    ScriptedApp& app = *started;
    ASSERT_TRUE(app.started());
    const std::vector<std::string> script{"load " + (folder / "maxlink60.so").string(),
                                          "utility 0",
                                          "answer yes",
                                          "press 0 1031",
                                          "units 4 2.5",
                                          "range 170 16150",
                                          "atmospheric 4",
                                          "environment 0",
                                          "until-environment"};
    for (const std::string& line : script)
        app.say(line);
    RECT window{};
    XwdImage screen;
    ASSERT_TRUE(Take(app, stage, "environment", window, screen)) << app.said();
    EXPECT_GT(CountColour(screen, window, 0x1C2A5A), 1000) << "the logo";
    EXPECT_TRUE(
        KeepScreenshot(stage.file("environment.xwd"), "max-liaison-panels.png", CropOf(window)));
    app.say("go");
    app.say("env-page 0");
    app.say("env-page 2");
    EXPECT_TRUE(app.waitFor("page \"Lodestar|+|State:|Connected|Disconnect|Parameters|MV|Unit = "
                            "1.00 Meters|Frames: 0 to 99|3DS MAX|Unit = 2.50 centimeters|Frames: "
                            "1 to 100|Fit units|Fit frames\"\n"))
        << app.said();
    EXPECT_TRUE(app.waitFor("page \"Camera Import|Cam01|Cam02|Import|Update\"\n")) << app.said();
    EXPECT_EQ(app.close(), 0u) << app.said();
}
} // namespace
