// LinkUI as a person uses it, end to end: the real program on the demo
// project with its link object logged in, the stand-in Maya with its
// plug-in attached to the same session, and LinkUI started by the link
// page's "Start Server UI", all driven by xdotool on one X screen. LinkUI
// lists both clients, copies a Maya mesh into the program's scene (its
// tree and views show it) and a mesh of the program to Maya, and has the
// program render a frame through its camera with Maya's wall and without
// it: the two pictures differ where the wall stands, red, and nowhere else. The screens are kept as
// build/screenshots/linkui-*.png. The same with the stand-in XSI and
// LinkUI's script: the frame rendered before and after XSI came differs
// where XSI's cube stands.
#include "app/shell/tests/ScenarioDriver.h"
#include "hostlink/server/tests/LinkTestSupport.h"
#include "tools/linkui/tests/LinkUIState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

using namespace mrvtest;

namespace
{
constexpr const char* kSettings = "HKEY_CURRENT_USER\\software\\Velmark\\Morvane 4\\Host link";
constexpr const char* kPassword = "Tamarind7";
constexpr int kClients = 1010, kObjects = 1011, kCopy = 1013, kRemove = 1014, kRender = 1016,
              kPicture = 1018;
constexpr int kWidthField = 1042, kHeightField = 1043, kOk = 1;

/// The program's link settings as its registry file keeps them: its
/// server's port and the session's password.
void WriteLinkSettings(const std::string& registry, int port)
{
    char text[512];
    std::snprintf(
        text, sizeof text,
        "; Morvane registry\n\n[%s]\n\"Port\"=dword:%08x\n\"Session password\"=sz:\"%s\"\n",
        kSettings, unsigned(port), kPassword);
    WriteText(registry, text);
}

/// The enabled states of the link page's five buttons, "?" for one not
/// shown.
std::string Row(const std::map<std::string, MorvaneScenario::Control>& controls)
{
    std::string row;
    for (const char* text : {"Connect to Server", "Disconnect from Server", "Start Server UI",
                             "Start Server", "Stop Server"})
    {
        const auto found = controls.find(text);
        row += found == controls.end() ? '?' : found->second.enabled ? '1' : '0';
    }
    return row;
}

/// The host's cube of half side 6 about (-35, -30, 24), which Maya and XSI
/// place there in the world of the link: the box its vertices fill in
/// the program's scene.
void ExpectTheHostsCube(const MorvaneScenario& s, const std::string& label)
{
    const auto found = s.bounds.find(label);
    ASSERT_NE(found, s.bounds.end()) << label;
    const std::array<double, 6> wanted{-41, -36, 18, -29, -24, 30};
    for (size_t i = 0; i < wanted.size(); ++i)
        EXPECT_NEAR(found->second[i], wanted[i], 1e-6) << label << " " << i;
}

/// A binary PPM as LinkUI's script writes it; false when it is none.
bool ReadPpm(const std::string& path, XwdImage* out)
{
    const std::string bytes = ReadText(path);
    int width = 0, height = 0, used = 0;
    if (std::sscanf(bytes.c_str(), "P6\n%d %d\n255\n%n", &width, &height, &used) != 2 ||
        used <= 0 || bytes.size() != size_t(used) + size_t(width) * size_t(height) * 3)
        return false;
    out->width = width;
    out->height = height;
    out->pixels.clear();
    for (size_t i = size_t(used); i < bytes.size(); i += 3)
        out->pixels.push_back(uint32_t(static_cast<unsigned char>(bytes[i])) << 16 |
                              uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                              static_cast<unsigned char>(bytes[i + 2]));
    return true;
}

/// Keeps a picture as build/screenshots/<name> when ImageMagick is there.
void KeepPicture(const std::string& path, const std::string& name)
{
    if (!HaveTool("convert"))
        return;
    const std::string shots = InProgramFolder("../screenshots");
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    EXPECT_TRUE(RunCommand(QuoteArgument(FindTool("convert")) + " " + QuoteArgument(path) + " " +
                           QuoteArgument(shots + "/" + name)));
}

class LinkUIEndToEnd : public ::testing::Test
{
protected:
    /// LinkUI's state as it last wrote it.
    linkuitest::State Read() { return linkuitest::ParseState(ReadText(stateFile)); }
    /// Waits until LinkUI's state holds.
    template <class Holds> bool Await(Holds holds, linkuitest::State& s)
    {
        return WaitUntil(
            [&]
            {
                s = Read();
                return holds(s);
            });
    }
    bool ClickRow(const linkuitest::State& s, int list, int i)
    {
        const auto found = s.rows.find({list, i});
        return found != s.rows.end() &&
               Click(scenario->stage().x(),
                     POINT{found->second.left + 8, (found->second.top + found->second.bottom) / 2});
    }
    /// Picks the object of the client (by its UID): its line in the
    /// client's object list is selected.
    void Pick(const std::string& from, const std::string& object, linkuitest::State& s)
    {
        ASSERT_TRUE(Await([](const linkuitest::State& n) { return n.busy == 0; }, s));
        ASSERT_TRUE(ClickRow(s, kClients, s.client(from))) << s.clients;
        ASSERT_TRUE(Await([&](const linkuitest::State& n)
                          { return n.shown == from && n.busy == 0 && n.object(object) >= 0; },
                          s))
            << s.shown << " " << s.names << " " << s.status;
        ASSERT_TRUE(ClickRow(s, kObjects, s.object(object)));
        ASSERT_TRUE(Await([&](const linkuitest::State& n)
                          { return n.selected == std::to_string(n.object(object)); },
                          s))
            << s.selected;
    }
    /// Picks the object of the client (by its UID) and copies it to the
    /// other client, which the status line names as a person knows it.
    void CopyTo(const std::string& from, const std::string& object, const std::string& to)
    {
        linkuitest::State s;
        ASSERT_NO_FATAL_FAILURE(Pick(from, object, s));
        ASSERT_TRUE(Click(scenario->stage().x(), s.centre(kCopy)));
        ASSERT_TRUE(Await([](const linkuitest::State& n) { return n.active == "Copy to"; }, s))
            << s.active;
        // The only other client is offered first: "Copy" copies to it.
        ASSERT_TRUE(s.has(kOk));
        ASSERT_TRUE(Click(scenario->stage().x(), s.centre(kOk)));
        ASSERT_TRUE(Await([&](const linkuitest::State& n)
                          { return n.busy == 0 && n.status.find("Copied to " + to) == 0; },
                          s))
            << ReadText(stateFile);
    }

    /// Picks the object of the client and removes it there.
    void RemoveFrom(const std::string& from, const std::string& object, const std::string& named)
    {
        linkuitest::State s;
        ASSERT_NO_FATAL_FAILURE(Pick(from, object, s));
        ASSERT_TRUE(Click(scenario->stage().x(), s.centre(kRemove)));
        ASSERT_TRUE(Await([&](const linkuitest::State& n)
                          { return n.busy == 0 && n.status == "Removed 1 object from " + named; },
                          s))
            << s.status;
    }
    /// "Render...": the program's camera, 160 x 120, a depth buffer; the
    /// picture as the window shows it.
    XwdImage RenderThroughTheProgramsCamera(int renders)
    {
        linkuitest::State ui;
        XwdImage picture;
        if (!Await([](const linkuitest::State& n) { return n.busy == 0; }, ui))
            return picture;
        EXPECT_TRUE(Click(scenario->stage().x(), ui.centre(kRender)));
        EXPECT_TRUE(Await([](const linkuitest::State& n) { return n.active == "Render"; }, ui));
        EXPECT_EQ(ui.texts[1040], "Morvane: Demo camera");
        for (const auto& [field, value] :
             {std::pair{kWidthField, "160"}, std::pair{kHeightField, "120"}})
        {
            EXPECT_TRUE(Click(scenario->stage().x(), ui.centre(field)));
            std::vector<std::string> keys = TypedName(value);
            keys.pop_back();
            EXPECT_TRUE(PressKeys(scenario->stage().x(), keys));
        }
        EXPECT_TRUE(PressKeys(scenario->stage().x(), {"Return"}));
        EXPECT_TRUE(Await(
            [&](const linkuitest::State& n) { return n.renders == renders && n.busy == 0; }, ui))
            << ui.status;
        EXPECT_EQ(ui.status, "Rendered Depth buffer of 160 x 120 at frame 1 by 2 clients");
        EXPECT_EQ(ui.pictureWidth, 160);
        XwdImage screen;
        const std::string dump = folder.file("screen.xwd");
        EXPECT_TRUE(TakeXScreen(scenario->stage().x(), dump, &screen));
        EXPECT_TRUE(KeepScreenshot(dump, "linkui-rendering-" + std::to_string(renders) + ".png",
                                   CropOf(ui.frame)));
        const RECT r = ui.rects.at(kPicture);
        picture.width = int(r.right - r.left);
        picture.height = int(r.bottom - r.top);
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                picture.pixels.push_back(screen.At(int(x), int(y)));
        return picture;
    }

    /// The program on the demo project, its server on the port, its link
    /// object made by its creation button and logged in by its page. With
    /// a state file, the LinkUI it starts writes its state there.
    void StartLoggedIn(int port, const char* state)
    {
        // The program, and LinkUI and the hosts after it, find the server's
        // port.
        setenv("MRV_LINK_PORT", std::to_string(port).c_str(), 1);
        if (state)
            setenv("MRV_LINKUI_STATE", state, 1);
        scenario =
            std::make_unique<MorvaneScenario>(kDisplayScreen, [&](const DisplayStage& stage)
                                              { WriteLinkSettings(stage.file("registry"), port); });
        unsetenv("MRV_LINKUI_STATE");
        MorvaneScenario& s = *scenario;
        MRV_SCENARIO_OR_SKIP(s);
        ASSERT_TRUE(s.started) << s.app().said();
        const int before = s.objects;
        ASSERT_TRUE(s.press("CreateCommObjectCommand"));
        EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == before + 1; }))
            << s.lastSaid();
        std::map<std::string, MorvaneScenario::Control> page;
        ASSERT_TRUE(WaitUntil([&] { return Row(page = s.controls()) == "10001"; })) << Row(page);
        ASSERT_TRUE(s.click(MorvaneScenario::Middle(page["Connect to Server"].rect)));
        ASSERT_TRUE(WaitUntil([&] { return Row(page = s.controls()) == "01100"; })) << Row(page);
    }
    void TearDown() override { unsetenv("MRV_LINK_PORT"); }

    ScratchFolder folder{"mrv-linkui-"};
    std::string stateFile = folder.file("linkui-state");
    std::unique_ptr<MorvaneScenario> scenario;
};
} // namespace

TEST_F(LinkUIEndToEnd, LinkUIFromTheLinkPageMovesObjectsAndRendersBetweenMayaAndTheProgram)
{
    const int port = linktest::FreePort();
    ASSERT_NO_FATAL_FAILURE(StartLoggedIn(port, stateFile.c_str()));
    if (IsSkipped())
        return;
    MorvaneScenario& s = *scenario;
    std::map<std::string, MorvaneScenario::Control> page = s.controls();
    const int before = s.objects - 1;

    // 2. Maya with its plug-in, a red wall between the program's camera
    // and its terrain, the program's frames.
    const std::string done = folder.file("done");
    {
        std::ofstream script(folder.file("maya.txt"));
        script << "scene cube\nrange 1 4\nbox Wall 6 -35 -30 24\nload " << MAYALINK_70
               << "\nmel \"commObj -s session -p " << kPassword
               << " -id Maya -sd off;\"\nserve 100000 " << done << "\nmel \"ls -type transform;\"\n"
               << "unload " << MAYALINK_70 << "\n";
    }
    linktest::ChildProgram maya(std::string(MAYASIM) + " --api 700 " + folder.file("maya.txt"));
    ASSERT_TRUE(maya.Started());

    // 3. "Start Server UI": LinkUI lists the program and Maya.
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(page["Start Server UI"].rect)));
    linkuitest::State ui;
    ASSERT_TRUE(Await([](const linkuitest::State& n)
                      { return n.window && n.clients == "mv4,Maya" && n.busy == 0; },
                      ui))
        << ReadText(stateFile);
    EXPECT_EQ(ui.status, "Attached to the session");
    XwdImage screen;
    const std::string dump = folder.file("screen.xwd");
    ASSERT_TRUE(TakeXScreen(s.stage().x(), dump, &screen));
    EXPECT_TRUE(KeepScreenshot(dump, "linkui-clients.png", CropOf(ui.frame)));

    // 4. Maya's wall into the program: in its tree and its views.
    ASSERT_TRUE(s.take());
    const XwdImage beforeCopy = s.screen;
    ASSERT_NO_FATAL_FAILURE(CopyTo("Maya", "Wall", "Morvane"));
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == before + 2; }))
        << s.lastSaid();
    EXPECT_TRUE(WaitUntil([&] { return s.item("[Maya] Wall").has_value(); }));
    // Where Maya has it (its scene is Z-up).
    ExpectTheHostsCube(s, "[Maya] Wall");
    // LinkUI's window covers a part of the views: two of them at least
    // show the wall.
    ASSERT_FALSE(s.ports.empty());
    int showing = 0;
    EXPECT_TRUE(s.waitForScreen(
        [&](const XwdImage& now)
        {
            showing = 0;
            for (const auto& [type, port] : s.ports)
            {
                const PixelMatch m = CompareScreens(now, beforeCopy, {port});
                showing += m.total > 0 && double(m.total - m.same) >= 0.001 * double(m.total);
            }
            return showing >= 2;
        }))
        << showing << " views changed";
    s.keep("linkui-copied-wall");

    // 5. The program's lake into Maya (its blocks are polygon meshes, which
    // the link does not describe).
    ASSERT_NO_FATAL_FAILURE(CopyTo("mv4", "Lake", "Maya"));
    ASSERT_TRUE(Await([](const linkuitest::State& n) { return n.busy == 0; }, ui));
    ASSERT_TRUE(ClickRow(ui, kClients, ui.client("Maya")));
    ASSERT_TRUE(Await([](const linkuitest::State& n)
                      { return n.shown == "Maya" && n.busy == 0 && n.object("[mv4] Lake") >= 0; },
                      ui))
        << ui.names;

    // 6. "Render...": the program's camera, 160 x 120, a depth buffer, with
    // Maya's wall alone (the program's copy of it removed), then without
    // it: the wall hides the terrain where it stands, and only there.
    ASSERT_NO_FATAL_FAILURE(RemoveFrom("mv4", "[Maya] Wall", "Morvane"));
    const XwdImage withWall = RenderThroughTheProgramsCamera(1);
    ASSERT_NO_FATAL_FAILURE(RemoveFrom("Maya", "Wall", "Maya"));
    const XwdImage withoutWall = RenderThroughTheProgramsCamera(2);
    ASSERT_EQ(withWall.pixels.size(), withoutWall.pixels.size());
    ASSERT_FALSE(withWall.pixels.empty());
    auto red = [](uint32_t p)
    { return int(p >> 16 & 0xFF) > 120 && int(p >> 8 & 0xFF) < 60 && int(p & 0xFF) < 60; };
    long changed = 0, redWhereChanged = 0, redWithout = 0;
    for (size_t i = 0; i < withWall.pixels.size(); ++i)
    {
        if (withWall.pixels[i] == withoutWall.pixels[i])
            continue;
        ++changed;
        redWhereChanged += red(withWall.pixels[i]);
        redWithout += red(withoutWall.pixels[i]);
    }
    const long area = long(withWall.pixels.size());
    EXPECT_GT(changed, area / 50) << "Maya's wall";
    EXPECT_LT(changed, area / 2);
    // Where the pictures differ the wall stands, red, and without it the
    // program's terrain or sky shows.
    EXPECT_GT(redWhereChanged, changed * 9 / 10);
    EXPECT_EQ(redWithout, 0);
    // Above the hill the sky shows, bright, as in the program's own
    // rendering: no map the lake's mirror rendered for the frame.
    long darkSky = 0;
    for (int y = 0; y < withoutWall.height / 8; ++y)
        for (int x = 0; x < withoutWall.width; ++x)
        {
            const uint32_t p =
                withoutWall.pixels[size_t(y) * size_t(withoutWall.width) + size_t(x)];
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            darkSky += r + g + b < 150 || g > b + 10;
        }
    EXPECT_EQ(darkSky, 0) << "the sky of the picture";

    // 7. Tab walks the window's controls and comes back to the clients.
    ASSERT_TRUE(Click(s.stage().x(), ui.centre(kClients)));
    ASSERT_TRUE(Await([](const linkuitest::State& n) { return n.focus == kClients; }, ui))
        << ui.focus;
    std::vector<int> walked;
    for (int i = 0; i < 8; ++i)
    {
        ASSERT_TRUE(PressKeys(s.stage().x(), {"Tab"}));
        const int last = ui.focus;
        ASSERT_TRUE(Await([&](const linkuitest::State& n) { return n.focus != last; }, ui));
        walked.push_back(ui.focus);
    }
    EXPECT_EQ(walked[0], kObjects);
    EXPECT_NE(std::find(walked.begin(), walked.end(), kRender), walked.end());
    EXPECT_NE(std::find(walked.begin(), walked.end(), kClients), walked.end());

    // 8. Escape ends LinkUI; Maya's scene holds the lake.
    ASSERT_TRUE(PressKeys(s.stage().x(), {"Escape"}));
    std::ofstream(done).put('\n');
    const std::string said = maya.Finish();
    EXPECT_NE(said.find("mv4_Lake"), std::string::npos) << said;
}

TEST_F(LinkUIEndToEnd, LinkUIsScriptMovesObjectsAndRendersBetweenXsiAndTheProgram)
{
    const int port = linktest::FreePort();
    ASSERT_NO_FATAL_FAILURE(StartLoggedIn(port, nullptr));
    if (IsSkipped())
        return;
    MorvaneScenario& s = *scenario;
    const int before = s.objects;

    // LinkUI's script: the program's frame alone, then with XSI once it
    // came, the objects both ways.
    const std::string alone = folder.file("alone.ppm"), both = folder.file("both.ppm");
    {
        std::ofstream script(folder.file("linkui.txt"));
        script << "render mv4 \"Demo camera\" 1 80 60 depth " << alone
               << "\nwait 2 60\ncopy xsi1 Cube mv4\ncopy mv4 Lake xsi1\nobjects xsi1\n"
               << "render mv4 \"Demo camera\" 1 80 60 depth " << both << "\n";
    }
    ScriptedApp linkui(s.stage().x(),
                       {InProgramFolder("LinkUI"), "--script", folder.file("linkui.txt"), "session",
                        "127.0.0.1:" + std::to_string(port)},
                       {});
    linkui.say(kPassword);
    ASSERT_FALSE(linkui.waitForLine("ok Rendered").empty()) << linkui.said();

    // XSI with its link, a cube between the program's camera and its
    // terrain (XSI's Y is the link's Z, its Z the link's -Y).
    const std::string presets = folder.file("xsi/Data/DSPresets/Shaders/Volume");
    std::filesystem::create_directories(presets);
    std::ofstream(presets + "/LinkZVolumeShader.Preset")
        << "LinkZVolumeShader " << MRV_DEPTH_SHADER << "\n";
    const std::string done = folder.file("done");
    {
        std::ofstream script(folder.file("xsi.txt"));
        script << "install " << folder.file("xsi") << "\nrenderer " << MRV_STANDIN_DRIVER
               << "\nbox Cube -35 24 30 6\nregister " << XSILINK
               << "\ncreate link XsiLink.XsiLinkServer\ncall link Go session " << kPassword
               << " xsi1 LOCAL_HOST\nserve 100000 " << done << "\nrelease link\nunload\n";
    }
    setenv("TMPDIR", folder.path().c_str(), 1);
    linktest::ChildProgram xsi(std::string(XSISIM) + " " + folder.file("xsi.txt"));
    unsetenv("TMPDIR");
    ASSERT_TRUE(xsi.Started());

    // XSI's frames are not the program's: the program asks, and Return
    // takes XSI's.
    const std::optional<RECT> question = s.dialog();
    ASSERT_TRUE(question.has_value()) << s.lastSaid();
    const POINT middle = MorvaneScenario::Middle(*question);
    ASSERT_TRUE(RunXdotool(s.stage().x(), {"mousemove", std::to_string(middle.x),
                                           std::to_string(middle.y), "key", "Return"}));
    ASSERT_TRUE(linkui.waitFor("status ")) << linkui.said();
    const std::string said = linkui.said();
    EXPECT_NE(said.find("ok Copied to Morvane as \"[xsi1] Cube\"\n"), std::string::npos) << said;
    EXPECT_NE(said.find("ok Copied to XSI as \"[mv4] Lake\"\n"), std::string::npos) << said;
    EXPECT_NE(said.find("\"[mv4] Lake\" (Mesh)"), std::string::npos) << said;
    EXPECT_NE(said.find("status 0\n"), std::string::npos) << said;
    EXPECT_EQ(linkui.finish(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return s.item("[xsi1] Cube").has_value(); }));
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == before + 1; }));
    ExpectTheHostsCube(s, "[xsi1] Cube");

    // XSI's cube hides a part of the terrain, and only that part changed.
    XwdImage first, second;
    ASSERT_TRUE(ReadPpm(alone, &first));
    ASSERT_TRUE(ReadPpm(both, &second));
    ASSERT_EQ(first.pixels.size(), second.pixels.size());
    long changed = 0;
    for (size_t i = 0; i < first.pixels.size(); ++i)
        changed += first.pixels[i] != second.pixels[i];
    EXPECT_GT(changed, long(first.pixels.size()) / 50);
    EXPECT_LT(changed, long(first.pixels.size()) / 2);
    KeepPicture(both, "linkui-xsi-rendering.png");

    std::ofstream(done).put('\n');
    xsi.Finish();
    EXPECT_EQ(xsi.ExitCode(), 0u);
}

// On a desktop with a window manager (openbox), as a person meets the link:
// another user's program holds the link's port, so the program's server
// cannot listen and Connect finds that program; then the port is free, a
// Connect is refused and the next one logs in; LinkUI started by hand
// opens its window after its log-in, "Start Server UI" brings that window
// up, and the window manager's switcher finds both windows.
TEST_F(LinkUIEndToEnd, OnADesktopThePageSaysWhoHoldsThePortAndLinkUIIsFoundAgain)
{
    std::string user;
    if (!RunCommand("id -u", &user) || user != "0\n")
        GTEST_SKIP() << "only root can make a process of another user";
    const int port = linktest::FreePort();
    const std::string portText = std::to_string(port);
    auto stranger = linktest::StartRawPeer(port, "listening");
    ASSERT_EQ(stranger->ReadLine(), "listening");
    setenv("MRV_LINK_PORT", portText.c_str(), 1);
    std::optional<Openbox> wm;
    scenario =
        std::make_unique<MorvaneScenario>(kDisplayScreen,
                                          [&](const DisplayStage& stage)
                                          {
                                              WriteLinkSettings(stage.file("registry"), port);
                                              wm.emplace(stage);
                                          });
    MorvaneScenario& s = *scenario;
    MRV_SCENARIO_OR_SKIP(s);
    MRV_OPENBOX_OR_SKIP(wm);
    ASSERT_TRUE(s.started) << s.app().said();
    const int before = s.objects;
    ASSERT_TRUE(s.press("CreateCommObjectCommand"));
    ASSERT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == before + 1; }));
    std::map<std::string, MorvaneScenario::Control> page;
    ASSERT_TRUE(WaitUntil([&] { return Row(page = s.controls()) == "10010"; })) << Row(page);

    // A box that says a thing, closed with Return as a person does.
    auto box = [&](const std::string& words)
    {
        const std::optional<RECT> shown = s.dialog();
        ASSERT_TRUE(shown.has_value()) << s.lastSaid();
        EXPECT_NE(s.texts().find(words), std::string::npos) << words << "\n" << s.texts();
        const POINT middle = MorvaneScenario::Middle(*shown);
        ASSERT_TRUE(RunXdotool(s.stage().x(), {"mousemove", std::to_string(middle.x),
                                               std::to_string(middle.y), "key", "Return"}));
    };
    // The server cannot listen: "Start Server" stays, and says why.
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(page["Start Server"].rect)));
    ASSERT_NO_FATAL_FAILURE(
        box("The link server could not listen on port " + portText + ": another program uses it"));
    EXPECT_TRUE(WaitUntil([&] { return Row(page = s.controls()) == "10010"; })) << Row(page);
    // Connect finds the other program: nothing goes to it, the box says
    // the connection failed and the status line why, and the window takes
    // the next click at once.
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(page["Connect to Server"].rect)));
    ASSERT_NO_FATAL_FAILURE(box("Connection failed"));
    EXPECT_TRUE(WaitUntil([&] { return Row(page = s.controls()) == "10010"; })) << Row(page);
    ASSERT_TRUE(s.readViews());
    EXPECT_EQ(s.info, "Another program of user nobody holds port " + portText +
                          "; the password was not sent.");
    EXPECT_EQ(stranger->Finish(), "listening\ngot 0\n");

    // The port free, the server listens.
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(page["Start Server"].rect)));
    ASSERT_TRUE(WaitUntil([&] { return Row(page = s.controls()) == "10001"; })) << Row(page);
    // Another program made the session with another password: refused.
    linktest::Peer other(port);
    ASSERT_TRUE(other.link.CreateSession("session", "Other99"));
    ASSERT_TRUE(other.link.AttachClient("session", "Other99", "lw"));
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(page["Connect to Server"].rect)));
    ASSERT_NO_FATAL_FAILURE(box("Connection failed"));
    EXPECT_TRUE(WaitUntil([&] { return Row(page = s.controls()) == "10001"; })) << Row(page);
    ASSERT_TRUE(s.readViews());
    EXPECT_EQ(s.info, "The session \"session\" refused the application: Invalid password.");
    // That session gone with its client, the next Connect logs in.
    ASSERT_TRUE(other.link.DetachClient());
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(page["Connect to Server"].rect)));
    ASSERT_TRUE(WaitUntil([&] { return Row(page = s.controls()) == "01100"; })) << Row(page);

    // LinkUI by hand: its log-in, typed into, opens its window.
    ScriptedApp byHand(s.stage().x(), {InProgramFolder("LinkUI")},
                       s.stage().env({"MRV_SCRIPTED=1"}));
    auto ask = [&]
    {
        const std::string line = byHand.ask("state", "STATE ");
        byHand.waitFor("SHOWN\n");
        const std::string said = byHand.said();
        return linkuitest::ParseState(said.substr(said.rfind(line)));
    };
    ASSERT_TRUE(byHand.waitFor("SHOWN\n")) << byHand.said();
    linkuitest::State ui = ask();
    for (const auto& [id, text] :
         {std::pair{1001, "127.0.0.1:" + portText}, std::pair{1003, std::string(kPassword)}})
    {
        ASSERT_TRUE(ui.has(id));
        ASSERT_TRUE(Click(s.stage().x(), ui.centre(id)));
        std::vector<std::string> keys{"End"};
        keys.insert(keys.end(), 24, "BackSpace");
        for (char c : text)
            keys.push_back(c == ':' ? "colon" : c == '.' ? "period" : std::string(1, c));
        ASSERT_TRUE(PressKeys(s.stage().x(), keys));
    }
    ASSERT_TRUE(PressKeys(s.stage().x(), {"Return"}));
    ASSERT_TRUE(WaitUntil([&] { return (ui = ask()).window && ui.clients == "mv4"; }))
        << byHand.said();
    const std::string title = "LinkUI - session on 127.0.0.1:" + portText;

    // "Start Server UI" starts LinkUI, which brings this window up and
    // ends, idle for the page (which then says nothing).
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(page["Start Server UI"].rect)));
    EXPECT_TRUE(WaitUntil([&] { return (ui = ask()).raised == 1; })) << ui.raised;

    // The switcher of the window manager goes between the two windows.
    std::set<std::string> seen;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(RunXdotool(s.stage().x(), {"key", "alt+Tab"}));
        std::string now;
        EXPECT_TRUE(WaitUntil([&] { return !(now = s.focusedName()).empty(); }));
        seen.insert(now);
    }
    EXPECT_TRUE(seen.count("Morvane")) << *seen.begin();
    EXPECT_TRUE(seen.count(title)) << *seen.begin();
    EXPECT_EQ(byHand.close(), 0u) << byHand.said();
}
