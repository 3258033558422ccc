// LightWave on an X screen as a person sees it. The panel "Comm Utility":
// lwsim runs "Liaison LW", a click on "Connect to Server" connects to the
// application, and the buttons swap (build/screenshots/lightwave-panel.png).
// A render of type 1, in which the application's shadow buffer of a box
// falls on LightWave's ground (lightwave-application-shadow.png), and a
// Layout view with two bounding boxes the link applied
// (lightwave-bounding-boxes.png).
#include "hostlink/lightwave/tests/LightWaveTestSupport.h"

#include "platform/program/DisplayStage.h"

#include "hostlink/comm/protocol/Payloads.h"

namespace
{
using namespace mrvtest;

// What one "show" command yields. Button 0 connects, button 1 disconnects, and button 2 depends on
// files in the temporary folder.
struct Shown
{
    RECT panel{}, buttons[3]{};
    bool enabled[3]{};
    XwdImage screen;
};

// Has lwsim show the panel, takes the screen and reads the reported rectangles. The word names the
// image file and picks the report's lines, so each call in a run uses its own.
bool Show(ScriptedApp& app, const DisplayStage& stage, const std::string& word, Shown& shown)
{
    app.say("show " + word);
    if (!TakeWhenShown(app, stage, stage.file(word + ".xwd"), &shown.screen))
        return false;
    // Read only after the wait above, since lwsim is a separate process and its report comes some
    // time after the command.
    const ReportLines report(app.said(), word);
    if (!report.rect("panel", &shown.panel))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "button" + std::to_string(i);
        std::string enabled;
        // A missing line fails the whole call, and shown may then be partly filled.
        if (!report.rect(name, &shown.buttons[i]) || !report.text("ENABLED " + name, &enabled))
            return false;
        shown.enabled[i] = enabled == "1";
    }
    return true;
}

/// Whether the label is drawn in the text colour of an enabled button.
bool LabelInBlack(const XwdImage& screen, RECT button)
{
    // Shrinks the rectangle by 5 on each side so that dark pixels of the button's frame don't pass
    // for its label.
    InflateRect(&button, -5, -5);
    return CountColour(screen, button, 0x000000) > 0;
}

TEST(LightWaveDisplay, ThePanelConnectsAndSwapsItsButtonsOnTheScreen)
{
    DisplayStage stage({.tools = {"xwd", "xdotool"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    lwtest::Application application;
    // Written before lwsim starts, with the port the fake application listens on. The stream is a
    // temporary, so the file is closed and complete at the end of the statement.
    std::ofstream(std::filesystem::path(stage.folder()) / "LightWaveLink.ini")
        << "[connection]\nsession=session\npassword=tamarind\nuid=lw\nserver=127.0.0.1\nport="
        << application.server.Port() << "\n";
    ScriptedApp app(stage.x(), {LWSIM}, stage.env());
    ASSERT_TRUE(app.started());
    app.say(std::string("load ") + LIGHTWAVELINK);
    app.say("generic");
    Shown opened;
    ASSERT_TRUE(Show(app, stage, "opened", opened)) << app.said();
    EXPECT_TRUE(opened.enabled[0]);
    EXPECT_FALSE(opened.enabled[1]);

    // The answer is made ready before the click, because the link connects as soon as the button
    // is pressed. finish() below collects the outcome.
    application.answer({0});
    const RECT& go = opened.buttons[0];
    ASSERT_TRUE(Click(stage.x(), POINT{(go.left + go.right) / 2, (go.top + go.bottom) / 2}));
    // The buttons swap after the answer has come back, so the screen is taken only once the second
    // one is enabled.
    app.say("until 20000 \"Disconnect from Server\" enabled");
    Shown connected;
    ASSERT_TRUE(Show(app, stage, "connected", connected)) << app.said();
    ASSERT_TRUE(application.finish());
    EXPECT_FALSE(connected.enabled[0]);
    EXPECT_TRUE(connected.enabled[1]);
    // Whether the temporary folder holds files depends on the machine, so the button is compared
    // with the link's own check and not with a fixed value.
    EXPECT_EQ(connected.enabled[2], lwlink::CheckTempFolder() == lwlink::TempFolderState::HasFiles);
    EXPECT_FALSE(LabelInBlack(connected.screen, connected.buttons[0])); // ghosted
    EXPECT_TRUE(LabelInBlack(connected.screen, connected.buttons[1]));
    EXPECT_EQ(LabelInBlack(connected.screen, connected.buttons[2]), connected.enabled[2]);
    EXPECT_TRUE(KeepScreenshot(stage.file("connected.xwd"), "lightwave-panel.png",
                               CropOf(connected.panel)));

    // Layout's end detaches.
    application.expect();
    // The request to detach is sent while lwsim shuts down, so the application has to be expecting
    // it before this call and is finished after it.
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(application.finish());
    EXPECT_EQ(application.requests.back().code, comm::kDetachClient);
}

/// lwsim under Xvfb with LightWaveLink connected to the fake application.
class ConnectedOnScreen
{
public:
    // Returns early when the stage cannot run, leaving app null. A test must therefore look at
    // stage.skip before it touches app.
    explicit ConnectedOnScreen(const std::vector<std::string>& scene) : stage({.tools = {"xwd"}})
    {
        if (!stage.skip.empty())
            return;
        std::ofstream(std::filesystem::path(stage.folder()) / "LightWaveLink.ini")
            << "[connection]\nsession=session\npassword=tamarind\nuid=lw\nserver=127.0.0.1\nport="
            << application.server.Port() << "\nrender_pause_ms=0\n";
        app =
            std::make_unique<ScriptedApp>(stage.x(), std::vector<std::string>{LWSIM}, stage.env());
        // The scene is built before the module is loaded, so it is complete when the link
        // connects.
        for (const std::string& line : scene)
            app->say(line);
        app->say(std::string("load ") + LIGHTWAVELINK);
        app->say("generic");
        application.answer({0});
        app->say("press \"Connect to Server\"");
        // finish() is not reached if lwsim did not start, as no connection would come then.
        connected = app->started() && application.finish();
    }
    /// Sends the notification while lwsim serves; its result code.
    std::int32_t notify(std::int32_t code, const std::vector<comm::COutgoingMessage>& blocks)
    {
        // lwsim serves until this file appears. One left by an earlier call would end the serving
        // at once, so it is removed before the command is given.
        const std::string done = stage.file("served");
        std::filesystem::remove(done);
        app->say("serve 60000 " + done);
        // Stays -1, or is set back to it, if the notification cannot be sent or its answer cannot
        // be read; otherwise it is the code from the link.
        std::int32_t result = -1;
        comm::CReceivedMessages answer;
        if (!application.server.Notify(code, blocks) ||
            !application.server.ReadAnswer(code, result, answer))
            result = -1;
        // Written after a failure too, so that lwsim stops serving and takes the next command.
        std::ofstream(done).put('\n');
        return result;
    }
    /// Says the word and where the window lies; takes the screen.
    bool shown(const std::string& verb, const std::string& word, RECT& where, XwdImage& screen)
    {
        app->say(verb + " " + word);
        // The verb is also the key of the reported rectangle: "picture shadow" is answered by a
        // rectangle named "picture" under the word "shadow".
        return TakeWhenShown(*app, stage, stage.file(word + ".xwd"), &screen) &&
               ReportLines(app->said(), word).rect(verb, &where);
    }
    // The same order as at the end of the panel test: expect the detaching, close lwsim, then
    // finish. There is nothing to close if the stage was skipped.
    ~ConnectedOnScreen()
    {
        if (!app)
            return;
        application.expect();
        app->close();
        application.finish();
    }

    // Members are destroyed in reverse order, so lwsim goes before the application it talks to and
    // the display it runs on.
    DisplayStage stage;
    lwtest::Application application;
    std::unique_ptr<ScriptedApp> app;
    bool connected = false;
};

/// The pixels of a rectangle darker than `level` in red.
long DarkPixels(const XwdImage& screen, const RECT& r, unsigned level)
{
    long n = 0;
    // The rectangle is clipped to the screen, so one that reaches outside it reads no pixels
    // beyond the image. An empty rectangle counts 0.
    for (int y = std::max(0, int(r.top)); y < std::min(screen.height, int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(screen.width, int(r.right)); ++x)
            n += (screen.At(x, y) >> 16 & 0xFF) < level;
    return n;
}

TEST(LightWaveDisplay, TheApplicationsShadowOfABoxFallsOnLightWavesGround)
{
    // The spot hangs 10 above the ground and is turned to look straight down, which puts the box's
    // shadow in the middle of the picture.
    ConnectedOnScreen lw({"floor Ground 10 0", "light spot Key 0 10 0", "turn Key 0 90 0",
                          "cone Key 80", "raytrace Key"});
    if (!lw.stage.skip.empty())
        MRV_SKIP_UNLESS_CI(lw.stage.skip);
    ASSERT_TRUE(lw.connected) << lw.app->said();
    comm::CClientRenderParams request;
    request.renderType = comm::kRenderWithShadowMaps;
    request.firstFrame = request.lastFrame = 1;
    comm::SceneObjectDesc& v = request.viewport;
    // The view comes from the request's matrix, not from a camera of the scene.
    v.Block().Param("WCSMatrix").Values() = {
        {0, comm::MultiValue::OfMatrix(lwtest::LookingDown())}};
    v.Block().Set("XRes", comm::MultiValue::OfInt(64));
    v.Block().Set("YRes", comm::MultiValue::OfInt(48));
    // The shadow is tied to LightWave's light by name, with the link's prefix before "Key".
    request.shadowInfos = {lwtest::BoxShadow("[lw] Key")};
    // Its size agrees with XRes and YRes above.
    const comm::CZBuffer buffer(64, 48, 1);
    ASSERT_EQ(lw.notify(comm::kRenderZBuffer, {request, buffer}), 0) << lw.app->said();
    RECT picture{};
    XwdImage screen;
    ASSERT_TRUE(lw.shown("picture", "shadow", picture, screen)) << lw.app->said();
    // Four screen pixels a pixel: the box's shadow in the middle, lit ground around.
    const LONG cx = (picture.left + picture.right) / 2, cy = (picture.top + picture.bottom) / 2;
    // 32 screen pixels square, which is 8 x 8 rendered pixels. All 1024 must be darker than 60.
    const RECT middle{cx - 16, cy - 16, cx + 16, cy + 16};
    // 16 screen pixels square, or 4 x 4 rendered ones, set in by 2 from the picture's edge. None
    // may be darker than 150, which leaves a wide gap to the shadow's limit.
    const RECT corner{picture.left + 2, picture.top + 2, picture.left + 18, picture.top + 18};
    EXPECT_EQ(DarkPixels(screen, middle, 60), 32 * 32);
    EXPECT_EQ(DarkPixels(screen, corner, 150), 0);
    EXPECT_TRUE(KeepScreenshot(lw.stage.file("shadow.xwd"), "lightwave-application-shadow.png",
                               CropOf(picture)));
}

TEST(LightWaveDisplay, TwoBoundingBoxesOfTheLinkAreWireFrameCubesInLayoutsView)
{
    ConnectedOnScreen lw({});
    if (!lw.stage.skip.empty())
        MRV_SKIP_UNLESS_CI(lw.stage.skip);
    ASSERT_TRUE(lw.connected) << lw.app->said();
    for (double x : {-1.5, 1.5})
    {
        comm::CSetObjectNotification set;
        set.node.desc = comm::SceneObjectDesc(comm::kBoundingBox, x < 0 ? "Left" : "Right");
        set.node.desc.DefineObject();
        comm::uniMatrix3D m;
        m.SetIdentity();
        // Row 3 of the matrix is the translation, so the boxes stand 1.5 to either side of the
        // origin.
        m[3][0] = x;
        set.node.desc.SetParam("WCSMatrix", comm::MultiValue::OfMatrix(m));
        set.create = true;
        // Each box travels in a notification of its own, and the second is sent only if the first
        // was accepted.
        ASSERT_EQ(lw.notify(comm::kSetObject, {set}), 0) << lw.app->said();
    }
    RECT view{};
    XwdImage screen;
    ASSERT_TRUE(lw.shown("view", "boxes", view, screen)) << lw.app->said();
    // A cube has 12 edges, so two of them make 24 lines.
    EXPECT_NE(lw.app->said().find("LINES 24"), std::string::npos) << lw.app->said();
    const LONG cx = (view.left + view.right) / 2;
    // Each half of the view must hold black lines of its own, so two boxes drawn in one place
    // would fail even with the right number of lines.
    EXPECT_GT(CountColour(screen, RECT{view.left, view.top, cx, view.bottom}, 0x000000), 40);
    EXPECT_GT(CountColour(screen, RECT{cx, view.top, view.right, view.bottom}, 0x000000), 40);
    EXPECT_TRUE(
        KeepScreenshot(lw.stage.file("boxes.xwd"), "lightwave-bounding-boxes.png", CropOf(view)));
}
} // namespace
