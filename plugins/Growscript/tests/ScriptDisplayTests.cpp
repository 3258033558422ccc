// The program on an Xvfb screen. It opens a project holding a script
// carrier that came from a library: the consent question names the carrier
// and the library file and shows the script's first lines; "Don't run"
// trusts nothing, so the next opening asks again, and "Run" trusts the
// text (build/screenshots/script-consent.png). A script compiled from its
// source window writes the information line and asks a question of two
// lines (build/screenshots/growscript-dialogs.png).
#include "app/shell/CMRVScene.h"
#include "base/pstream.h"
#include "gui/GuiResource.h"
#include "gui/application/ScriptConsent.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"
#include "plugins/lsystem/LSystemResource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
// The same bytes are stored in the carrier and hashed by the test, so the hash searched for in the
// registry file belongs to exactly this text. The dialog is checked for the line "OBJECT Fence".
const char kConsentScript[] = "//TARGET=LS_SCRIPT\nOBJECT Fence\nCONSTRUCTOR\n"
                              "  VAR f = FILE(\"posts.txt\", 0, 2);\n"
                              "  WRITELN id = f, string = \"post\";\nEND\nEND\n";

// Reads the file as it is, without changing line ends. A file that does not exist yet gives an
// empty string, which lets the tests poll for output a script has still to write.
std::string ConsentFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

/// A project of one carrier with the script, from the library file.
void WriteConsentProject(const std::string& path, const std::string& library)
{
    // The plug-in is loaded into the test's own process first, because the carrier class is then
    // looked up by name and the setter for its script is taken from the plug-in's exports.
    // ASSERT_NE returns from the enclosing function, which therefore has to return void.
    HMODULE plugin = LoadLibraryA(MRV_GROWSCRIPT_TEST_CARRIER);
    ASSERT_NE(plugin, nullptr);
    using SetScript = void (*)(G3D_Object*, const char*, const char*);
    auto setScript = reinterpret_cast<SetScript>(GetProcAddress(plugin, "GsSetCarrierScript"));
    ASSERT_NE(setScript, nullptr);
    {
        // The inner block destroys the stream and then the scene before FreeLibrary. The carrier's
        // code lies in the plug-in, so nothing that may still call into it can outlive the block.
        CMRVScene scene;
        auto* carrier = g_cast<G3D_Object>(GMetaClass::FindByName("GsTestCarrier")->buildObject());
        ASSERT_NE(carrier, nullptr);
        carrier->set_label("Growing fence");
        setScript(carrier, kConsentScript, library.c_str());
        scene.insert(carrier);
        ofpstream os(path.c_str(), IO_Write | IO_Create);
        scene.save_desktop(os);
    }
    FreeLibrary(plugin);
}

/// The controls' texts the program answered for its dialog, by id.
std::map<int, std::string> DialogTexts(ScriptedApp& app)
{
    // The program answers with one line for each control, and the loop ends at the first line that
    // lacks the blank after TEXT. For "TEXT 1 Run" the part from the sixth character is "1 Run":
    // the id reads as 1, the rest of the line is " Run", and dropping its first blank leaves
    // "Run".
    app.say("texts");
    std::map<int, std::string> texts;
    for (std::string line = app.waitForLine("TEXT"); line.rfind("TEXT ", 0) == 0;
         line = app.waitForLine("TEXT"))
    {
        std::istringstream words(line.substr(5));
        int id = 0;
        words >> id;
        std::string text;
        std::getline(words, text);
        // A control without text leaves nothing after the id. The test for empty is needed because
        // substr(1) throws on an empty string.
        texts[id] = text.empty() ? text : text.substr(1);
    }
    return texts;
}

/// A copy of the program with the plug-ins named (from the program folder
/// or by their paths) beside it; the program's path.
std::string ProgramWith(const ScratchFolder& folder, const std::vector<std::string>& plugins)
{
    namespace fs = std::filesystem;
    // The second name is built from the first, so their order in this declaration matters.
    const std::string bin = folder.path() + "/bin", program = bin + "/morvane";
    fs::create_directories(bin);
    // copy_file throws when the target exists, so a scratch folder can take one such copy of the
    // program.
    fs::copy_file(MRV_MORVANE, program);
    fs::permissions(program, fs::perms::owner_all);
    for (const std::string& plugin : plugins)
    {
        // A name without a slash is taken from the program folder, so "lsystem.mxm" comes from
        // MRV_BIN_DIR. A name with a slash is used as the path it is, and only its last part is
        // kept for the copy: "a/b.mxm" becomes bin/b.mxm.
        const fs::path from = plugin.find('/') == std::string::npos ? fs::path(MRV_BIN_DIR) / plugin
                                                                    : fs::path(plugin);
        fs::copy_file(from, bin + "/" + from.filename().string());
    }
    return program;
}

/// Keeps the part of the dump inside the rectangle as the screenshot.
bool KeepScreenPart(const std::string& dump, const std::string& name, const RECT& r)
{
    // The part is given as width x height + left + top. A rectangle from (100, 50) to (500, 350)
    // gives "400x300+100+50".
    return KeepScreenshot(dump, name,
                          std::to_string(r.right - r.left) + "x" +
                              std::to_string(r.bottom - r.top) + "+" + std::to_string(r.left) +
                              "+" + std::to_string(r.top));
}

// One run of the program opens the same project twice, first refusing and then accepting. The
// order matters: an approval in the first round would leave the second without a dialog to wait
// for.
TEST(ScriptDisplay, OpeningAProjectAsksForItsCarriersScriptAndDontRunTrustsNothing)
{
    if (!HaveTool("xwd"))
        MRV_SKIP_UNLESS_CI("xwd is not installed");
    XServer x{"1280x1024x24"};
    if (!x.skip.empty())
        MRV_SKIP_UNLESS_CI(x.skip);
    ScratchFolder folder("script-consent-display");
    // The test carrier is the single plug-in beside this copy.
    const std::string program = ProgramWith(folder, {MRV_GROWSCRIPT_TEST_CARRIER});
    const std::string library = folder.file("fences.odb");
    const std::string project = folder.file("fences.mrv");
    // The project is written before the program starts. The library path goes in as the carrier's
    // origin, and the test does not create a file there itself.
    WriteConsentProject(project, library);
    const std::string registry = folder.file("registry");
    // The hash is worked out here, in the test's process, and later compared with what the other
    // process wrote to its registry file.
    const std::string hash = ScriptConsent::Hash(GString(kConsentScript));

    // The copied program lies outside the build folder, so LD_LIBRARY_PATH leads it to the shared
    // libraries there. TMPDIR and MRV_REGISTRY_FILE keep temporary files and settings in the
    // scratch folder, so approvals on the machine itself play no part.
    ScriptedApp app(x, {program},
                    {"MRV_SCRIPTED=1", "LD_LIBRARY_PATH=" MRV_BIN_DIR, "TMPDIR=" + folder.path(),
                     "MRV_REGISTRY_FILE=" + registry});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    for (const bool run : {false, true})
    {
        // The word "dialog" at the end goes with commands that are expected to bring up a box: the
        // test then reads a DIALOG line with the box's rectangle and has to press a button before
        // the command can finish.
        app.say("open " + project + " dialog");
        RECT box{};
        ASSERT_TRUE(ParseSaidRect(app.waitForLine("DIALOG"), "DIALOG", &box)) << app.said();
        // The wait for SHOWN comes before the texts are read and the screen is dumped, so both see
        // the dialog drawn.
        ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
        std::map<int, std::string> texts = DialogTexts(app);
        // Both parts come from WriteConsentProject: the label set on the carrier and the library
        // path given to its setter.
        EXPECT_NE(texts[IDC_GV_SCRIPT_ABOUT].find("\"Growing fence\" from \"" + library + "\""),
                  std::string::npos)
            << texts[IDC_GV_SCRIPT_ABOUT];
        EXPECT_NE(texts[IDC_GV_SCRIPT_LINES].find("OBJECT Fence"), std::string::npos)
            << texts[IDC_GV_SCRIPT_LINES];
        EXPECT_EQ(texts[IDOK], "Run");
        EXPECT_EQ(texts[IDCANCEL], "Don't run");
        // One picture is enough, so it is taken in the refusing round. It has to happen before the
        // button is pressed, while the box is still on the screen.
        if (!run)
        {
            const std::string dump = folder.file("consent.xwd");
            XwdImage screen;
            ASSERT_TRUE(TakeXScreen(x, dump, &screen));
            EXPECT_GT(box.right - box.left, 200);
            EXPECT_TRUE(KeepScreenPart(dump, "script-consent.png", box));
        }
        app.say("press " + std::to_string(run ? IDOK : IDCANCEL));
        EXPECT_EQ(app.waitForLine("OPENED"), "OPENED") << app.said();
        ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
        // Refused, the text stays untrusted and the next opening asks again.
        if (!run)
        {
            // This has to be checked within the first round, since the second round puts the hash
            // into the same file.
            EXPECT_EQ(ConsentFileText(registry).find(hash), std::string::npos);
        }
    }
    // The program is closed before the registry file is read for the last time, so settings it
    // writes as late as its exit are counted too.
    EXPECT_EQ(app.close(), 0u) << app.said();
    EXPECT_NE(ConsentFileText(registry).find(hash), std::string::npos);
}

TEST(ScriptDisplay, AScriptWritesTheInformationLineAndAsksAQuestionOfTwoLines)
{
    if (!HaveTool("xwd"))
        MRV_SKIP_UNLESS_CI("xwd is not installed");
    XServer x{"1280x1024x24"};
    if (!x.skip.empty())
        MRV_SKIP_UNLESS_CI(x.skip);
    ScratchFolder folder("script-dialogs-display");
    // These names have no slash, so ProgramWith takes the three plug-ins from the program folder.
    const std::string program =
        ProgramWith(folder, {"Grammarcore.mxm", "lsystem.mxm", "Growscript.mxm"});
    const std::string source = folder.file("ask.l");
    const std::string answer = folder.file("answer.txt");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program opens it. Binary mode keeps the "\r\n" line ends as written, while "\\n" reaches
    // the script as a backslash and an n, the line break inside its question.
    std::ofstream(source, std::ios::binary)
        << "//TARGET=LS_SCRIPT\r\nOBJECT Ask\r\nCONSTRUCTOR\r\n"
           "  INFOLINE text = \"Growing the fence posts\";\r\n"
           "  VAR a = YESNO(\"The posts are placed.\\nGrow the rails too?\"), f = FILE(\""
        << answer
        << "\", 0, 2);\r\n"
           "  WRITELN id = f, string = FORMAT(\"%d\", a);\r\nEND\r\nEND\r\n";

    ScriptedApp app(x, {program},
                    {"MRV_SCRIPTED=1", "LD_LIBRARY_PATH=" MRV_BIN_DIR, "TMPDIR=" + folder.path(),
                     "MRV_REGISTRY_FILE=" + folder.file("registry")});
    ASSERT_TRUE(app.started());
    RECT main{};
    // The condition goes from left to right: the view's rectangle is parsed out of the program's
    // output after SHOWN has arrived.
    ASSERT_TRUE(app.waitFor("SHOWN\n") && ParseAnnouncedView(app.said(), &main)) << app.said();
    EXPECT_EQ(app.ask("open " + source, "OPENED"), "OPENED") << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    // Compiled from its window, the script is trusted: the question is its own.
    app.say("command " + std::to_string(ID_COMPILE_LSYSTEM) + " dialog");
    RECT box{};
    // The question comes from YESNO inside the constructor, so the script is halted halfway while
    // the box is open: INFOLINE has run, and the answer file has not been written.
    ASSERT_TRUE(ParseSaidRect(app.waitForLine("DIALOG"), "DIALOG", &box)) << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    // The test does not rely on the ids of the controls in this box. It joins their texts, with
    // "|" between, and searches the whole.
    std::string shown;
    for (const auto& [id, text] : DialogTexts(app))
        shown += text + "|";
    // The blank after the full stop stands where the question has its line break, as the program
    // answers each control's text on a single line.
    EXPECT_NE(shown.find("The posts are placed. "), std::string::npos) << shown;
    EXPECT_NE(shown.find("Grow the rails too?"), std::string::npos) << shown;
    const std::string dump = folder.file("dialogs.xwd");
    XwdImage screen;
    ASSERT_TRUE(TakeXScreen(x, dump, &screen));
    // The whole screen is kept here and not just the box, because the information line lies
    // outside the box.
    EXPECT_TRUE(KeepScreenshot(dump, "growscript-dialogs.png"));
    app.say("press " + std::to_string(IDYES));
    // The script goes on in the other process after the button is pressed, so the file is polled.
    // YESNO gives 1 for Yes, which "%d" and WRITELN turn into "1\n". Until then the file is
    // missing or empty and reads as something else.
    EXPECT_TRUE(WaitUntil([&] { return ConsentFileText(answer) == "1\n"; }))
        << ConsentFileText(answer);
    EXPECT_EQ(app.close(), 0u) << app.said();
}
} // namespace

namespace
{
// A single script opens four views and writes a line to view.txt for each thing it finds. The test
// waits for the last line and compares the whole file at once, so a new WRITELN in the script
// needs its line in the expected text at the same place.
TEST(ScriptDisplay, AScriptOpensViewsAndRendersThemInWireframeAndInSoftware)
{
    if (!HaveTool("xwd"))
        MRV_SKIP_UNLESS_CI("xwd is not installed");
    XServer x{"1280x1024x24"};
    if (!x.skip.empty())
        MRV_SKIP_UNLESS_CI(x.skip);
    ScratchFolder folder("script-view-display");
    const std::string program =
        ProgramWith(folder, {"Grammarcore.mxm", "lsystem.mxm", "Growscript.mxm"});
    const std::string source = folder.file("view.l");
    const std::string out = folder.file("view.txt");
    const std::string picture = folder.file("rendered.bmp");
    // The order inside the script counts. "rendered" is written after SAVE_PICTURE, so whoever
    // sees that word knows that the earlier lines are written and the picture has been saved.
    std::ofstream(source, std::ios::binary)
        << "//TARGET=LS_SCRIPT\r\nOBJECT Views\r\nCONSTRUCTOR\r\n"
           "  VAR f = FILE(\""
        << out
        << "\", 0, 2), m = NEW(\"Mesh\", 8, 8), p = NEW(\"PixelMap\", 2, 2);\r\n"
           "  SET_LOCATION id = m, x = 6, y = -4, z = 0;\r\n"
           "  OPEN_VIEW;\r\n"
           "  VAR v = OPEN_VIEW.view;\r\n"
           "  GET_RESOLUTION bitmap = v;\r\n"
           "  WRITELN id = f, string = FORMAT(\"%d %d\", GET_RESOLUTION.x, GET_RESOLUTION.y);\r\n"
           "  OPEN_VIEW posX = -2, posZ = 6, dirZ = -0.6, lookAt = p;\r\n"
           "  VAR w = OPEN_VIEW.view;\r\n"
           "  WRITELN id = f, string = FORMAT(\"%d\", OPEN_VIEW.lookAt);\r\n"
           "  RENDER view = w, shading = 2;\r\n"
           "  WRITELN id = f, string = FORMAT(\"%d\", GET_ZBUFFER(w));\r\n"
           // The default view looks along +x: the mesh ahead is seen, one
           // behind is not; its vertical field is its raster angle.
           "  VAR back = NEW(\"Mesh\", 2, 2);\r\n"
           "  SET_LOCATION id = back, x = -12, y = 0, z = 0;\r\n"
           "  GET_VISIBLE_SIZE view = v, id = m;\r\n"
           "  IF (GET_VISIBLE_SIZE.onScreenX > 0) THEN WRITELN id = f, string = \"seen\"; ENDIF\r\n"
           "  GET_VISIBLE_SIZE view = v, id = back;\r\n"
           "  WRITELN id = f, string = FORMAT(\"%d %d\", GET_VISIBLE_SIZE.onScreenX,"
           " GET_VISIBLE_SIZE.x1);\r\n"
           "  GET_CAMERA_PARAMETERS id = v;\r\n"
           "  WRITELN id = f, string = FORMAT(\"%d\", GET_CAMERA_PARAMETERS.VFOV * 1000 + 0.5);\r\n"
           "  OPEN_VIEW raster = 0, height = 20;\r\n"
           "  GET_CAMERA_PARAMETERS id = OPEN_VIEW.view;\r\n"
           "  WRITELN id = f, string = FORMAT(\"%d %d\", GET_CAMERA_PARAMETERS.HFOV,"
           " GET_CAMERA_PARAMETERS.VFOV);\r\n"
           // Rendered in software from the program's own thread, a view
           // from above a square has its picture and its depths when RENDER
           // returns.
           "  VAR q = NEW(\"Mesh\", 2, 2);\r\n"
           "  SET_VERTEX id = q, s = 0, t = 0, x = -2, y = -2, z = 0;\r\n"
           "  SET_VERTEX id = q, s = 1, t = 0, x = 2, y = -2, z = 0;\r\n"
           "  SET_VERTEX id = q, s = 0, t = 1, x = -2, y = 2, z = 0;\r\n"
           "  SET_VERTEX id = q, s = 1, t = 1, x = 2, y = 2, z = 0;\r\n"
           "  SET_LOCATION id = q, x = 30, y = 0, z = 0;\r\n"
           "  OPEN_VIEW posX = 30, posZ = 8, dirX = 0, dirZ = -1, upX = 1, upZ = 0;\r\n"
           "  VAR s = OPEN_VIEW.view;\r\n"
           "  RENDER view = s, shading = 5;\r\n"
           "  IF (GET_ZBUFFER(s) > 0) THEN WRITELN id = f, string = \"depths\"; ENDIF\r\n"
           "  SAVE_PICTURE view = s, file = \""
        << picture
        << "\";\r\n"
           "  WRITELN id = f, string = \"rendered\";\r\nEND\r\nEND\r\n";

    ScriptedApp app(x, {program},
                    {"MRV_SCRIPTED=1", "LD_LIBRARY_PATH=" MRV_BIN_DIR, "TMPDIR=" + folder.path(),
                     "MRV_REGISTRY_FILE=" + folder.file("registry")});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    EXPECT_EQ(app.ask("open " + source, "OPENED"), "OPENED") << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    // No "dialog" follows the command here, since compiling this script is expected to bring up no
    // question.
    app.say("command " + std::to_string(ID_COMPILE_LSYSTEM));
    // Waits for the script's last line and not just for the file to exist, because a file read
    // halfway through would fail the exact comparison below.
    EXPECT_TRUE(
        WaitUntil([&] { return ConsentFileText(out).find("rendered") != std::string::npos; }))
        << ConsentFileText(out) << app.said();
    // In order: the first view's resolution; a pixel map given as lookAt; depths after shading 2;
    // the mesh ahead; the mesh behind, with size 0 and x1 of -1; the default vertical field; both
    // fields for raster 0; depths after shading 5; the end. The vertical field of 1 is written as
    // 1 * 1000 + 0.5, which "%d" cuts to 1000, so the half rounds to the nearest thousandth.
    EXPECT_EQ(ConsentFileText(out), "320 240\n-1\n-1\nseen\n0 -1\n1000\n0 0\ndepths\nrendered\n");
    // The square stands out of the background in the picture rendered.
    if (HaveTool("identify"))
    {
        // Opaque where the square lies, clear in the corner.
        EXPECT_EQ(IdentifyPicture(picture, "%w %h %[fx:p{160,120}.a] %[fx:p{2,2}.a]"),
                  "320 240 1 0");
    }
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    // The source window goes, so that the views it covered show.
    const unsigned kCloseDocument = 0xE102, kExit = 0xE141, kAnswerNo = 7;
    app.say("command " + std::to_string(kCloseDocument));
    // The dump has to wait until the views are drawn again without the source window over them.
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    const std::string dump = folder.file("view.xwd");
    XwdImage screen;
    ASSERT_TRUE(TakeXScreen(x, dump, &screen));
    EXPECT_TRUE(KeepScreenshot(dump, "growscript-open-view.png"));
    // The scene the script changed is not saved.
    app.say("command " + std::to_string(kExit) + " dialog");
    RECT box{};
    ASSERT_TRUE(ParseSaidRect(app.waitForLine("DIALOG"), "DIALOG", &box)) << app.said();
    app.say("press " + std::to_string(kAnswerNo));
    // The exit command is already under way, so the test takes the exit code with finish() and
    // does not ask the program to close a second time.
    EXPECT_EQ(app.finish(), 0u) << app.said();
}
} // namespace
