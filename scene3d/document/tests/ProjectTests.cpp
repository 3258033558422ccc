// The scene root's stream and the project file: header, round trips across
// processes, refused and damaged files that leave the scene as it was, the
// held project, incremental save names and the question before closing.
#include "scene3d/tests/SceneTestSupport.h"

#include "base/FileSystem.h"
#include "gui/dialogs/GPreference.h"
#include "image/BMPReaderWriter.h"
#include "platform/mfc/afxcmd.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows.h"
#include "render/GRenderingFilter.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/CameraOutputFormat.h"
#include "scene3d/document/CScene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/SpotLightSource3D.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/Road.h"
#include "scene3d/vegetation/RoadFootprint.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace scenetest;

namespace
{
// A filter that carries a number.
class MarkFilter : public GRenderingFilter
{
public:
    // The rendering hooks do nothing: this filter exists only to be streamed with a scene, so a
    // project test needs no renderer to check that a filter's own data survives.
    void preprocess(GRenderer&, bool) override {}
    void postprocess(Z_Buffer&, GRenderer&) override {}
    void postprocess(Z_Buffer&, const RFilterInfo&) override {}
    void postprocess(GRenderer&, bool) override {}
    void write(opstream& os) override
    {
        // The base part goes first and `mark` after it; read() takes them in the same order.
        // Changing the order in one of the two would make `mark` pick up bytes that belong to the
        // base.
        GRenderingFilter::write(os);
        os << mark;
    }
    void read(ipstream& is) override
    {
        GRenderingFilter::read(is);
        is >> mark;
    }
    int mark = 0;
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(MarkFilter, GRenderingFilter, &g_h3DModule)

namespace
{
// A setting of the whole program kept in projects while `written` is set.
class GrassPrefs : public GPreference
{
public:
    // Both are empty so the number never reaches the program's own settings store. It travels
    // through the project stream alone, which lets a test trace any change of `density` to a
    // project load.
    void save() override {}
    void load() override {}
    void save_project_data(opstream& os) override
    {
        // While `written` is false nothing goes into the stream, so projects saved by the other
        // tests carry no density. A test that turns it on has to turn it off again right after
        // saving, since the flag is shared by the whole process.
        if (written)
            os << density;
    }
    void load_project_data(ipstream& is) override
    {
        is >> density;
        // Counts the calls, which the value alone can't show: a project that carries the setting
        // twice ends with one density but two loads.
        ++loads;
    }
    // Static, because the tests never hold a GrassPrefs object: they call the preferences list or
    // load a project and look at the class afterwards. The values outlive a test, so a test resets
    // `density` and `loads` before it relies on them.
    static inline bool written = false;
    static inline int density = 0;
    static inline int loads = 0;
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(GrassPrefs, GPreference, &g_h3DModule)

namespace
{
// Message boxes answered by the test; the document is the current scene.
struct ProjectFixture : ::testing::Test
{
    // Read at the moment a box appears, not when the test starts, so a test can change the reply
    // between two questions. It is declared before `boxes`, whose lambda reads it through `this`;
    // members are destroyed in reverse order, so the reply outlives the handler that uses it.
    std::atomic<int> answer{IDOK};
    mrvtest::MessageBoxAnswer boxes{[this](const mrvtest::MessageBoxSeen&)
                                    { return answer.load(); }};
};
using SceneProject = ProjectFixture;

// Fills a scene with content that depends on `objects` alone, so two calls with the same count
// build the same scene and their saved bytes can be compared. The filter, colours, frame range and
// the directly-to-current flag do not vary with the count.
void Populate(G3D_Scene& scene, int objects)
{
    for (int i = 0; i < objects; ++i)
    {
        // The cast wraps above 255, so object 300 gets red 44. The position still tells such
        // objects apart, as x is `i` itself.
        auto* p = new Point3D(Vector3D(i, i % 7, -i), RGB_Color((unsigned char)i, 9, 200));
        // Objects 0, 10, 20 and so on get two position keys and the rest get none. With 1000
        // objects that makes 100 animated ones, the number the round trip test counts; with 2 to 5
        // objects it is just the first.
        if (i % 10 == 0)
        {
            p->get_position_track().insert_key(
                new GVector3DAnimatableParameter(5, Vector3D(i, 1, 2)));
            p->get_position_track().insert_key(
                new GVector3DAnimatableParameter(50, Vector3D(2, i, 1)));
        }
        scene.insert(p);
    }
    auto* filter = new MarkFilter;
    filter->mark = 77;
    scene.get_filters().insert(filter);
    // The colour parts here and below are sums of powers of two, which a float holds exactly, so
    // the tests can compare them with == after a round trip.
    scene.get_ambient_color_track().insert_key(
        new GFColorAnimatableParameter(3, GFColor(0.25f, 0.5f, 0.75f)));
    scene.get_background_color_track().insert_key(
        new GFColorAnimatableParameter(8, GFColor(0.125f, 0.25f, 0.5f)));
    // The same colour as the track's key above, so the check on the background colour holds
    // whether the scene answers with the plain value or with the one from the track.
    scene.set_background_color(GFColor(0.125f, 0.25f, 0.5f));
    scene.get_controller().setFrameRange(10, 250, false);
    scene.set_directly_to_current(true);
}

} // namespace

TEST_F(SceneProject, AProjectStartsWithItsHeaderAndReadsBackWhole)
{
    CScene doc;
    Populate(doc, 1000);
    const std::string bytes = scenetest::SaveProject(doc);
    ASSERT_GT(bytes.size(), 6u);
    // The length is given explicitly, here and wherever bytes are built from a literal in these
    // tests, because a string made from a bare literal stops at the first zero byte. The sixth
    // byte is the body version, 7 for what is written now.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x05MRV2\x07", 6));

    CScene other;
    ASSERT_TRUE(scenetest::LoadProject(other, bytes));
    EXPECT_EQ(other.getCount(), 1000);
    EXPECT_EQ(other.get_background_color(), GFColor(0.125f, 0.25f, 0.5f));
    EXPECT_EQ(other.get_controller().getFirstFrame(), 10);
    EXPECT_EQ(other.get_controller().getLastFrame(), 250);
    EXPECT_TRUE(other.get_directly_to_current());
    ASSERT_EQ(other.get_filters().getCount(), 1);
    auto* filter = g_cast<MarkFilter>(other.get_filters().at(0));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->mark, 77);
    ASSERT_EQ(other.get_ambient_color_track().getCount(), 1);
    EXPECT_EQ(other.get_ambient_color_track().at(0)->value, GFColor(0.25f, 0.5f, 0.75f));
    ASSERT_EQ(other.get_background_color_track().getCount(), 1);
    EXPECT_EQ(other.get_background_color_track().at(0)->frame, 8);
    // Adds one for an object with exactly two position keys, so a key lost or doubled in reading
    // lowers the sum below 100.
    int tracked = 0;
    for (long i = 0; i < other.getCount(); ++i)
        if (auto* o = g_cast<G3D_Object>(other.at(i)))
            tracked += o->get_position_track().getCount() == 2;
    EXPECT_EQ(tracked, 100);
    // Saving the loaded scene must give the first bytes again. This covers the state that the
    // checks above do not name one by one.
    EXPECT_EQ(scenetest::SaveProject(other), bytes);
}

TEST_F(SceneProject, ASecondProcessReadsAndWritesTheSameBytes)
{
    // The test plays two parts. The parent finds no MRV_PROJECT_IN, writes a project and starts
    // this same program filtered to this same test; the child finds the variable, does the load
    // and save, and returns before it could start a child of its own.
    if (const char* in = std::getenv("MRV_PROJECT_IN"))
    {
        // The child: load, save again.
        CScene doc;
        // A failed assertion makes the child's test run end with a nonzero exit code, which is how
        // the parent learns of it.
        ASSERT_TRUE(doc.loadProject(in));
        // The parent sets both variables before it starts the child, so this one is present
        // whenever MRV_PROJECT_IN is. Setting only the first by hand would build a string from a
        // null pointer.
        const std::string out = std::getenv("MRV_PROJECT_OUT");
        ofpstream os(out.c_str(), IO_Write | IO_Create);
        doc.save_desktop(os);
        return;
    }
    mrvtest::ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string in = folder.file("scene.mrv"), out = folder.file("again.mrv");
    std::string bytes;
    {
        CScene doc;
        Populate(doc, 1000);
        bytes = scenetest::SaveProject(doc);
        mrvtest::WriteBytes(in, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
    char self[4096];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    ASSERT_GT(n, 0u);
    // The child inherits these from the parent's environment. They are cleared before the result
    // is asserted, because a failing ASSERT leaves the function at once and a repeated run in this
    // process would then take the child's branch.
    SetEnvironmentVariableA("MRV_PROJECT_IN", in.c_str());
    SetEnvironmentVariableA("MRV_PROJECT_OUT", out.c_str());
    std::string output;
    // Starts as a failure, so a run that never fills in an exit code is not taken for a success.
    DWORD code = 1;
    const bool ran = mrvtest::RunProgram(mrvtest::QuoteArgument(self) +
                                             " --gtest_filter=SceneProject.ASecondProcess*",
                                         &output, &code);
    SetEnvironmentVariableA("MRV_PROJECT_IN", nullptr);
    SetEnvironmentVariableA("MRV_PROJECT_OUT", nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(code, 0u) << output;
    const std::vector<unsigned char> again = mrvtest::ReadBytes(out);
    // Equal bytes across processes show that nothing in the file depends on the state of the
    // process that wrote it, such as addresses or the order of registration at run time.
    EXPECT_EQ(std::string(again.begin(), again.end()), bytes);
}

TEST_F(SceneProject, WrongHeadersAreRefusedAndTheSceneStays)
{
    CScene doc;
    Populate(doc, 3);
    const std::string good = scenetest::SaveProject(doc);
    // Drops the five header bytes but keeps the body version and all that follows. The cases below
    // put a different header before an otherwise good body, so a refusal can be put down to the
    // header alone.
    const std::string body = good.substr(5);
    struct Case
    {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"", "Bad file format"},
        {std::string("\x01", 1) + "MRV2" + body, "Bad file format"},
        {std::string("\x06", 1) + "MRV2" + body, "Bad file format"},
        {std::string("\x05", 1) + "MRV1" + body, "Bad file format"},
        {std::string("\x05", 1) + "MRV", "Bad file format"},
        {std::string("\x04", 1) + "MRV2" + body, "Bad file format"},
        {std::string("\x04", 1) + "MRV1" + body, "Can't load DLL with old classes"},
        {std::string("\x00", 1) + body, "Can't load DLL with old classes"},
        {std::string("\x03", 1) + body, "Can't load DLL with old classes"},
    };
    // Takes over from the fixture's handler to collect the texts of this test. It is cleared
    // before a case, so the last text belongs to that case and not to one before it.
    mrvtest::MessageBoxAnswer ok(IDOK);
    for (const Case& c : cases)
    {
        ok.clear();
        EXPECT_FALSE(scenetest::LoadProject(doc, c.bytes)) << c.message;
        ASSERT_GE(ok.count(), 1u) << c.message;
        EXPECT_EQ(ok.texts().back(), c.message);
        EXPECT_EQ(doc.getCount(), 3);
    }
    // After all the refusals the scene must still save to the bytes it had at the start; the
    // object count checked in the loop would miss a changed colour or track.
    EXPECT_EQ(scenetest::SaveProject(doc), good);
    // A body of version 0 whose scene label is cut short: the label the
    // scene had is not freed twice.
    const char cutLabel[] = "\x05MRV2\x00\x21\x00\x00\x00\x00\x00\x00\x00\x08\x00\x00\x00"
                            "\x00\x00\x00\xf0\x3f\x00\xe3\x00\x00G3D_Modif";
    // `sizeof` counts the literal's closing zero, hence the minus one. strlen would not do, as the
    // data has zero bytes inside.
    EXPECT_FALSE(scenetest::LoadProject(doc, std::string(cutLabel, sizeof cutLabel - 1)));
    EXPECT_EQ(scenetest::SaveProject(doc), good);
    // A scene record of the plain root class needs the old converter.
    G3D_Scene plain;
    // Builds a project by hand with the right header and body version 7, so the reader gets as far
    // as the scene record. What it finds there is a G3D_Scene where a document writes a CScene,
    // and that alone causes the refusal.
    ompstream os;
    os << (unsigned char)5;
    os.writeBytes("MRV2", 4);
    os << (unsigned char)7;
    os.writeStreamable(&plain);
    ok.clear();
    EXPECT_FALSE(scenetest::LoadProject(doc, std::string(os.buffer(), size_t(os.length()))));
    ASSERT_GE(ok.count(), 1u);
    EXPECT_EQ(ok.texts().back(), "Can't load DLL with old classes");
    EXPECT_EQ(doc.getCount(), 3);
}

TEST_F(SceneProject, EachBodyVersionReadsItsOwnSettingsBeforeTheWindows)
{
    CScene doc;
    // States what the test relies on: a newly made document has become the current scene, since no
    // other one is alive.
    ASSERT_EQ(G3D_Object::Scene(), static_cast<G3D_Scene*>(&doc));
    Populate(doc, 3);
    // This setting belongs to the whole process, so it is remembered here and put back after the
    // loop, where it could otherwise change later tests.
    const bool pyramidal = ViewPortSettings::UsePyramidalDepthBuffer();
    const std::string good = scenetest::SaveProject(doc);
    // Header and body version, the scene, an empty windows block.
    ASSERT_EQ(good.substr(good.size() - 9), std::string("\xFF\xFF\xFF\xFF\x02\0\0\0\0", 9));
    // Skips the header and body version (6 bytes) in front and the windows block (9 bytes) behind.
    // The loop puts the scene between other settings and window blocks to compose a body of any
    // version.
    const std::string scene = good.substr(6, good.size() - 6 - 9);
    const std::string windows = good.substr(good.size() - 9);
    const std::string oldWindows("\0\0\0\0", 4); // block version 1, no window
    const std::string tooManyWindows("\xFF\xFF\xFF\xFF\x02\x40\0\0\0", 9);
    const std::string noPreferences("\x01\0\0\0\0", 5);
    // One composed body and the state expected after loading it. Version 4 carries three setting
    // bytes: 01 02 01 gives pyramidal on, needles 2 and no-transparency 1, while 07 FE 00 shows
    // that any nonzero first byte means on and that needles is unsigned, 254. Versions 6 and 7
    // carry none here, and 5 carries a preferences block. Needles 255 is the Undefined set before
    // a load, so it means "not touched".
    struct Case
    {
        char version;
        std::string settings;
        std::string windows;
        bool ok;
        bool pyramidal; // the settings afterwards
        int needles;
        int noTransparency;
    } cases[] = {
        {7, "", windows, true, false, 255, 0},
        {6, "", oldWindows, true, false, 255, 0},
        {5, noPreferences, windows, true, false, 255, 0},
        {4, std::string("\x01\x02\x01", 3), windows, true, true, 2, 1},
        {4, std::string("\x00\x01\x00", 3), oldWindows, true, false, 1, 0},
        {4, std::string("\x07\xFE\x00", 3), windows, true, true, 254, 0},
        // Settings missing or where they do not belong, or a bad windows
        // block after them: refused, and nothing of them is kept.
        {4, "", windows, false, false, 255, 0},
        {4, std::string("\x01\x02", 2), windows, false, false, 255, 0},
        {4, std::string("\x01\x02\x01", 3), tooManyWindows, false, false, 255, 0},
        {5, "", windows, false, false, 255, 0},
        {7, std::string("\x01\x02\x01", 3), windows, false, false, 255, 0},
    };
    for (const Case& c : cases)
    {
        // Back to the defaults before a case, so that what is checked afterwards comes from this
        // load and not from an earlier one that succeeded.
        ViewPortSettings::UsePyramidalDepthBuffer(false);
        FuzzyCell::FastNeedles = FuzzyCell::Undefined;
        FuzzyCell::NoTransparency = 0;
        // Adding a char appends it as one raw byte, which is what the body version has to be;
        // std::to_string would write its digit.
        const std::string bytes =
            std::string("\x05MRV2", 5) + c.version + scene + c.settings + c.windows;
        // Names the failing case by version and block sizes: "4/3/9" is version 4 with three
        // setting bytes and the nine-byte windows block.
        const std::string label = std::to_string(int(c.version)) + "/" +
                                  std::to_string(c.settings.size()) + "/" +
                                  std::to_string(c.windows.size());
        EXPECT_EQ(scenetest::LoadProject(doc, bytes), c.ok) << label;
        EXPECT_EQ(ViewPortSettings::UsePyramidalDepthBuffer(), c.pyramidal) << label;
        EXPECT_EQ(int(FuzzyCell::FastNeedles), c.needles) << label;
        EXPECT_EQ(int(FuzzyCell::NoTransparency), c.noTransparency) << label;
        EXPECT_EQ(doc.getCount(), 3) << label;
    }
    ViewPortSettings::UsePyramidalDepthBuffer(pyramidal);
    FuzzyCell::FastNeedles = FuzzyCell::Undefined;
    FuzzyCell::NoTransparency = 0;
    // The loads that succeeded replaced the scene with the same scene and the others left it
    // alone, so after all the cases it still saves to the same bytes.
    EXPECT_EQ(scenetest::SaveProject(doc), good);
}

TEST_F(SceneProject, ProjectPreferencesAreSetOnlyByALoadThatSucceeds)
{
    CScene doc;
    ASSERT_EQ(G3D_Object::Scene(), static_cast<G3D_Scene*>(&doc));
    Populate(doc, 2);
    // On only around the two saves: the first puts density 41 into the project, the second puts 43
    // into a separate block. Loading does not look at the flag.
    GrassPrefs::written = true;
    GrassPrefs::density = 41;
    const std::string good = scenetest::SaveProject(doc);
    GrassPrefs::written = false;
    std::string bad = good;
    // The damage sits in the last four bytes, behind the preferences. A reader that applied
    // settings as it met them would have set the density to 41 before it noticed, and the first
    // case below would catch that.
    bad.replace(bad.size() - 4, 4, std::string("\x40\0\0\0", 4)); // 64 windows, no data
    // A body of version 5 carries them after the scene as well.
    const std::string scene = good.substr(6, good.size() - 6 - 9);
    ompstream block;
    GrassPrefs::written = true;
    GrassPrefs::density = 43;
    GPreferencesList(true).save_project_data(block);
    GrassPrefs::written = false;
    const std::string prefs(block.buffer(), size_t(block.length()));
    // The scene part cut from `good` still holds density 41, and the block behind it holds 43.
    // Both are loaded in that order, so the count is 2 and the later value, 43, stays.
    const std::string v5 =
        std::string("\x05MRV2\x05", 6) + scene + prefs + good.substr(good.size() - 9);

    const struct
    {
        const std::string* bytes;
        bool ok;
        int density;
        int loads;
    } cases[] = {{&bad, false, 0, 0}, {&good, true, 41, 1}, {&v5, true, 43, 2}};
    for (const auto& c : cases)
    {
        GrassPrefs::density = 0;
        GrassPrefs::loads = 0;
        // The expected number of loads is 0, 1 and 2 in the three cases, so it also serves to name
        // the failing one.
        EXPECT_EQ(scenetest::LoadProject(doc, *c.bytes), c.ok) << c.loads;
        EXPECT_EQ(GrassPrefs::density, c.density) << c.loads;
        EXPECT_EQ(GrassPrefs::loads, c.loads) << c.loads;
    }
    // The flag is static, so a load that left it set, after a refusal or a success, would affect
    // whatever reads next.
    EXPECT_FALSE(G3D_Scene::TrialRead());
}

TEST_F(SceneProject, TruncatedAndFlippedFilesNeverHarmTheScene)
{
    CScene source;
    Populate(source, 40);
    const std::string good = scenetest::SaveProject(source);
    CScene doc;
    Populate(doc, 5);
    const std::string mine = scenetest::SaveProject(doc);
    mrvtest::MessageBoxAnswer ok(IDOK);
    // The step grows with the position: every length from 0 to 16 is tried, then 18, and near 1600
    // the step is about 100. The start of the file is covered closely, and a long file still takes
    // few rounds.
    for (size_t cut = 0; cut < good.size(); cut += 1 + cut / 16)
    {
        ASSERT_FALSE(scenetest::LoadProject(doc, good.substr(0, cut))) << cut;
        ASSERT_EQ(doc.getCount(), 5) << cut;
    }
    // A constant seed gives the same damage in each run, so the round number printed by a failure
    // is enough to repeat it.
    std::mt19937 random(20261217);
    for (int round = 0; round < 300; ++round)
    {
        std::string bad = good;
        // Three single-bit flips. Two may hit the same bit and cancel, but with an odd number at
        // least one bit always ends up different from the good file.
        for (int flips = 0; flips < 3; ++flips)
            bad[random() % bad.size()] ^= char(1 << (random() % 8));
        // Either outcome is allowed, as a flip inside a number or a label can still give a
        // readable project. What is checked is that a refusal leaves the scene saving to exactly
        // its former bytes.
        if (!scenetest::LoadProject(doc, bad))
        {
            ASSERT_EQ(scenetest::SaveProject(doc), mine) << round;
            continue;
        }
        // Accepted: the scene is the file's now; start again from ours.
        ASSERT_TRUE(scenetest::LoadProject(doc, mine));
    }
}

namespace
{
// Records what the document's update handler decides, with no menu behind it. `enabled` starts as
// true, so the first expected false proves that the handler really ran.
class FetchState : public CCmdUI
{
public:
    FetchState() { m_nID = CScene::ID_FILE_FETCH; }
    void Enable(BOOL on) override { enabled = on != FALSE; }
    bool enabled = true;
};
} // namespace

TEST_F(SceneProject, HeldProjectIsFetchedByCommandUntilAnotherProjectReplacesIt)
{
    CScene doc;
    Populate(doc, 4);
    EXPECT_FALSE(doc.canFetch());
    // Set before holding to show that a hold does not count as a save: the scene must still be
    // marked as modified afterwards.
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.holdProject());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.canFetch());
    EXPECT_TRUE(FileSystem::Exists(CScene::GetHeldDesktopFileName().c_str()));
    // Makes five objects, so the count of 4 after the fetch proves that the contents came back
    // from the held file. The hold survives the fetch and can be fetched again.
    doc.insert(new Point3D);
    ASSERT_TRUE(doc.fetchProject());
    EXPECT_EQ(doc.getCount(), 4);
    EXPECT_TRUE(doc.canFetch());
    // Another project replaces the contents: the held one is gone.
    CScene other;
    Populate(other, 2);
    ASSERT_TRUE(scenetest::LoadProject(doc, scenetest::SaveProject(other)));
    EXPECT_FALSE(doc.canFetch());
    EXPECT_FALSE(FileSystem::Exists(CScene::GetHeldDesktopFileName().c_str()));

    // The same through the document's commands (one test: one held file).
    {
        CScene commanded;
        Populate(commanded, 3);
        FetchState state;
        // OnCmdMsg returns true when some handler took the message, so this also checks that the
        // command is wired to the document. Nothing is held at this point, as the load above
        // removed the file.
        ASSERT_TRUE(
            commanded.OnCmdMsg(CScene::ID_FILE_FETCH, CN_UPDATE_COMMAND_UI, &state, nullptr));
        EXPECT_FALSE(state.enabled);
        ASSERT_TRUE(commanded.OnCmdMsg(CScene::ID_FILE_HOLD, CN_COMMAND, nullptr, nullptr));
        commanded.OnCmdMsg(CScene::ID_FILE_FETCH, CN_UPDATE_COMMAND_UI, &state, nullptr);
        EXPECT_TRUE(state.enabled);
        // No fetch while a rendering runs.
        ViewPortSettings::SequentialRendering(true);
        commanded.OnCmdMsg(CScene::ID_FILE_FETCH, CN_UPDATE_COMMAND_UI, &state, nullptr);
        EXPECT_FALSE(state.enabled);
        // Must be off again before the command is sent below, and before the test ends, because
        // the flag is shared by the whole process.
        ViewPortSettings::SequentialRendering(false);
        commanded.insert(new Point3D);
        ASSERT_TRUE(commanded.OnCmdMsg(CScene::ID_FILE_FETCH, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(commanded.getCount(), 3);
        // The held file's name is the same for all documents, so it is removed here to keep a
        // later test from finding a project it did not hold.
        commanded.removeHeldProject();
    }
}

TEST(SceneProjectNames, IncrementalSavesCountTheLastTwoDigits)
{
    // The number counts only if the name ends in two digits: scene07 gives scene08, and 99 runs
    // over to 100. A single digit is part of the name, so 7 becomes 701. Just the last extension
    // is set aside, as a1.x.mrv shows, and a dot in a folder name is not taken for one.
    const struct
    {
        const char* path;
        const char* next;
    } cases[] = {
        {"/p/scene07.mrv", "/p/scene08.mrv"},  {"/p/scene.mrv", "/p/scene01.mrv"},
        {"/p/scene99.mrv", "/p/scene100.mrv"}, {"/p/7.mrv", "/p/701.mrv"},
        {"/p.d/scene", "/p.d/scene01"},        {"/p/a1.x.mrv", "/p/a1.x01.mrv"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CScene::NextIncrementalName(c.path), c.next) << c.path;
}

namespace
{
// Records Save As offers instead of asking for a name.
class OfferingScene : public CScene
{
public:
    // A null path is the framework's way of asking for a new name, which would open a dialog and
    // stall the test. Returning FALSE acts like a user who cancelled it; a real path goes on to
    // the normal save.
    BOOL DoSave(LPCSTR path, BOOL replace) override
    {
        if (!path)
        {
            ++offered;
            return FALSE;
        }
        return CScene::DoSave(path, replace);
    }
    int offered = 0;
};
} // namespace

TEST_F(SceneProject, IncrementalSaveWritesTheNextNameOrOffersSaveAs)
{
    mrvtest::ScratchFolder folder;
    OfferingScene doc;
    Populate(doc, 2);
    const std::string first = folder.file("scene07.mrv");
    ASSERT_TRUE(doc.DoSave(first.c_str(), TRUE));
    CScene::m_IncrementalSave = true;
    // The name is now scene07, so this save goes to scene08 and the document takes that name. The
    // next one would be scene09, which the test has by then filled with other text: the save must
    // leave that file alone and turn to Save As once.
    EXPECT_TRUE(doc.DoFileSave());
    EXPECT_STREQ(doc.GetPathName(), folder.file("scene08.mrv").c_str());
    EXPECT_TRUE(FileSystem::Exists(folder.file("scene08.mrv").c_str()));
    mrvtest::WriteText(folder.file("scene09.mrv"), "taken");
    EXPECT_FALSE(doc.DoFileSave());
    EXPECT_EQ(doc.offered, 1);
    EXPECT_EQ(mrvtest::ReadText(folder.file("scene09.mrv")), "taken");
    // Static, and so still set for later tests unless it is turned off here.
    CScene::m_IncrementalSave = false;
}

TEST_F(SceneProject, SaveModifiedAsksOnlyForAModifiedScene)
{
    mrvtest::ScratchFolder folder;
    CScene doc;
    const std::string path = folder.file("asked.mrv");
    // With a path set, the "Yes" case can save without asking for a name. FALSE keeps the path out
    // of the list of recent files.
    doc.SetPathName(path.c_str(), FALSE);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(boxes.count(), 0u);
    // The order matters: the file must not exist after Cancel and No, so the case that writes it
    // comes last. Cancel returns FALSE, which stops the closing, while No lets it go on without
    // saving.
    const struct
    {
        int answer;
        BOOL result;
        bool saved;
    } cases[] = {{IDCANCEL, FALSE, false}, {IDNO, TRUE, false}, {IDYES, TRUE, true}};
    for (const auto& c : cases)
    {
        doc.SetModifiedFlag(TRUE);
        answer = c.answer;
        EXPECT_EQ(doc.SaveModified(), c.result) << c.answer;
        EXPECT_EQ(FileSystem::Exists(path.c_str()), c.saved) << c.answer;
    }
    // One question for each of the three modified rounds and none for the unmodified scene at the
    // start.
    EXPECT_EQ(boxes.count(), 3u);
}

TEST_F(SceneProject, ACopiedProjectRendersBesideItself)
{
    // A target inside the project's folder is kept relative to it; one
    // elsewhere stays as the user set it.
    mrvtest::ScratchFolder original, copy, elsewhere;
    const std::string inside = original.file("frames/shot.bmp");
    const std::string outside = elsewhere.file("shot.bmp");
    {
        CScene doc;
        for (const std::string& target : {inside, outside})
        {
            auto* camera =
                new Camera(Vector3D(-70, -60, 35), Vector3D(0, 0, 4), 0, 0.9f, 0.1f, 320, 240);
            CameraOutputFormatList outputs;
            auto* output = new CameraOutputFormat(new BMPReaderWriter);
            output->set_filename(GFile(target.c_str()), false);
            outputs.insert(output);
            camera->set_output_formats(outputs);
            doc.insert(camera);
        }
        ASSERT_TRUE(doc.DoSave(original.file("demo.mrv").c_str(), TRUE));
    }
    const std::string copied = copy.file("demo.mrv");
    mrvtest::WriteBytes(copied, mrvtest::ReadBytes(original.file("demo.mrv")));
    // Collects the first output's file name of each camera. A camera that lost its output adds an
    // empty string, so the comparison fails instead of passing over it. The result is sorted
    // because the scratch folders' names, and so the order of the paths, differ from run to run.
    const auto targets = [](CScene& doc)
    {
        std::vector<std::string> found;
        for (long i = 0; i < doc.getCount(); ++i)
            if (auto* camera = g_cast<Camera>(doc.at(i)))
            {
                CameraOutputFormatList outputs;
                camera->get_output_formats(outputs);
                found.push_back(outputs.getCount() ? outputs.item(0)->get_filename().c_str() : "");
            }
        std::sort(found.begin(), found.end());
        return found;
    };
    // The inside target has moved along to the copy's folder, although only the project file was
    // copied and no "frames" folder is there. The outside one is unchanged.
    std::vector<std::string> expected{copy.file("frames/shot.bmp"), outside};
    std::sort(expected.begin(), expected.end());
    // Opened by the user, and read by a job.
    CScene opened;
    ASSERT_TRUE(opened.OnOpenDocument(copied.c_str()));
    EXPECT_EQ(targets(opened), expected);
    CScene job;
    ASSERT_TRUE(job.loadProject(copied.c_str()));
    EXPECT_EQ(targets(job), expected);
}

TEST(SceneDocumentClass, TheFrameworkMakesTheDocumentByName)
{
    // Looks the class up by its text name and makes an object through it, as the framework does
    // for a document. This works only while CScene keeps its run-time class declaration with
    // dynamic creation.
    CRuntimeClass* rc = CRuntimeClass::FromName("CScene");
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->m_pBaseClass, RUNTIME_CLASS(COleServerDoc));
    CObject* made = rc->CreateObject();
    auto* doc = dynamic_cast<CScene*>(made);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetRuntimeClass(), rc);
    // Deleted through the CObject pointer it came as, which is fine since CObject's destructor is
    // virtual.
    delete made;
}

TEST_F(SceneProject, SceneRootKeepsItsStatesAndServices)
{
    CScene doc;
    EXPECT_EQ(G3D_Object::Scene(), static_cast<G3D_Scene*>(&doc));
    EXPECT_EQ(MovieController::Get(), &doc.get_controller());
    {
        // A second document made while the first is alive must not take over the movie controller.
        // The inner block ends it, so the checks that follow also run after its destruction.
        CScene second;
        EXPECT_EQ(MovieController::Get(), &doc.get_controller());
    }
    const unsigned long before = doc.get_state();
    doc.set_state(0x40, 0);
    EXPECT_EQ(doc.get_state() & 0x40, before & 0x40);
    GBox box = doc.bounding_box();
    EXPECT_EQ(box.getOrigin(), Vector3D(0, 0, 0));
    doc.ShutDownServices();
    EXPECT_EQ(UndoBuffer::Get()->getCount(), 0);
    EXPECT_EQ(Tracer::check(), 0);
}

// A project of one object of each kind made in code is written the same
// after it has been read: read, write, read and write again give the
// bytes of the first writing.
TEST_F(SceneProject, EveryKindOfObjectIsWrittenAgainAsItWasRead)
{
    // Holds a function instead of a ready object, so an object is made inside the document that
    // takes it and the table itself owns nothing.
    struct Kind
    {
        const char* name;
        std::function<G3D_Object*()> make;
    };
    const Kind kinds[] = {
        {"parallel light",
         []
         {
             return new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(60, -40, 70),
                                             Vector3D(0, 0, 0), RGB_Color(255, 244, 220), 1.0);
         }},
        {"parallel light with shadows",
         []
         {
             auto* sun =
                 new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(60, -40, 70),
                                          Vector3D(0, 0, 0), RGB_Color(255, 244, 220), 1.0);
             sun->addShadowMap(false);
             sun->shadowOn(true);
             return sun;
         }},
        {"point light",
         []
         {
             return new UniformLightSource3D(UniformLightSource3D::Point, Vector3D(5, 6, 7),
                                             Vector3D(0, 0, 0), RGB_Color(200, 200, 255), 0.5);
         }},
        {"spot light with shadows",
         []
         {
             return new LightWithShadow(Vector3D(10, 10, 30), Vector3D(0, 0, 0),
                                        RGB_Color(255, 255, 255), 1.0, 0.5, 0.1, 1.0, 0.0);
         }},
        {"camera with an output",
         []
         {
             auto* camera =
                 new Camera(Vector3D(-70, -60, 35), Vector3D(0, 0, 4), 0, 0.9f, 0.1f, 320, 240);
             CameraOutputFormatList outputs;
             auto* output = new CameraOutputFormat(new BMPReaderWriter);
             output->set_filename(GFile("frames/shot.bmp"), false);
             outputs.insert(output);
             camera->set_output_formats(outputs);
             return camera;
         }},
        {"sky", [] { return new NewSkyWithClouds(); }},
        {"terrain", [] { return new ZMatrix(5, -16, -16, 1, 1); }},
        {"ground with shaders",
         []
         {
             auto* ground = new ProjectableMesh(9, 9, -4, -4, 1, 1);
             ground->set(4, 4, 2.5f);
             ground->attach(new ConstantColorShader(RGB_Color(96, 140, 64)));
             ground->attach(new PhongPhotometricShader(0.8f, 0.6f, 0.05f, 8.0f));
             return ground;
         }},
        {"grid", [] { return new BilinearMesh(4, 5); }},
        {"skeleton line",
         []
         {
             auto* line = new BrokenLine3D();
             line->insert_last(Vector3D(0, 1, 2));
             line->insert_last(Vector3D(3, 4, 5));
             line->attach(new BrokLineLandModificator());
             return line;
         }},
        {"box",
         []
         {
             return new Box3D(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0),
                              Vector3D(0, 0, 1), RGB_Color(1, 2, 3));
         }},
    };
    for (const Kind& k : kinds)
    {
        SCOPED_TRACE(k.name);
        std::string first;
        {
            // The first document is gone before the bytes are read, so the loaded scene can't lean
            // on objects that are still alive from the writing.
            CScene doc;
            doc.insert(k.make());
            first = scenetest::SaveProject(doc);
        }
        CScene again;
        ASSERT_TRUE(scenetest::LoadProject(again, first));
        const std::string second = scenetest::SaveProject(again);
        // The sizes are compared first because their failure prints two readable numbers. The
        // contents are compared inside EXPECT_TRUE, which keeps a mismatch from dumping whole
        // binary projects into the log.
        EXPECT_EQ(second.size(), first.size());
        EXPECT_TRUE(second == first);
        CScene third;
        ASSERT_TRUE(scenetest::LoadProject(third, second));
        EXPECT_TRUE(scenetest::SaveProject(third) == second);
    }
}

// A camera that keeps to a road keeps it across a project: the link names
// the road read, and the second write is the first byte for byte.
TEST_F(SceneProject, ACameraAboveARoadKeepsItsRoad)
{
    std::string first;
    {
        CScene doc;
        G3D_Object::SetScene(&doc);
        auto* line = new RoadTemplateLine();
        line->insert_last(Vector3D(0, 0, 0));
        line->insert_last(Vector3D(10, 0, 0));
        doc.insert(line);
        auto* road = new Road(line);
        // The road becomes a child of the line it follows, not of the scene, which is why the
        // search after loading looks one level down.
        line->insert(road);
        road->build();
        auto* camera = new Camera(Vector3D(0, -5, 3), Vector3D(5, 0, 0), 0, 0.9f, 0.1f, 64, 48);
        camera->attach(new CameraAboveRoadBehavior(road));
        doc.insert(camera);
        first = scenetest::SaveProject(doc);
        // Cleared while `doc` is still alive, so the current scene never points at a destroyed
        // document.
        G3D_Object::SetScene(nullptr);
    }
    CScene again;
    G3D_Object::SetScene(&again);
    ASSERT_TRUE(scenetest::LoadProject(again, first));
    Camera* camera = nullptr;
    Road* road = nullptr;
    for (long i = 0; i < again.getCount(); ++i)
    {
        // Keeps the first camera and the first road found. g_cast gives null for an object of
        // another kind, hence the `object &&` test in the inner loop.
        auto* object = g_cast<G3D_Object>(again.at(i));
        camera = camera ? camera : g_cast<Camera>(object);
        for (long k = 0; object && k < object->getCount(); ++k)
            road = road ? road : g_cast<Road>(object->at(k));
    }
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(road, nullptr);
    CameraAboveRoadBehavior* above = nullptr;
    for (GBehaviour* b = camera->get_behaviours(); b; b = b->get_next())
        above = above ? above : g_cast<CameraAboveRoadBehavior>(b);
    ASSERT_NE(above, nullptr) << "the behaviour was skipped";
    // Compares pointers: the behaviour must refer to the very road that sits under the loaded
    // line, not to an equal copy of its own.
    EXPECT_EQ(above->get_road(), road);
    EXPECT_EQ(scenetest::SaveProject(again), first);
    G3D_Object::SetScene(nullptr);
}

namespace
{
// A box whose class exists only while a test says so, as the class of a
// plug-in that is missing when the project is read again.
class TransientBox : public Box3D
{
public:
    using Box3D::Box3D;
    static inline const GMetaClass* Meta = nullptr;
    // While `Meta` is set the object passes for that class, so it is that name which ends up in
    // the project. Without it the object is a plain box.
    const GMetaClass* getMetaClass() const override { return Meta ? Meta : Box3D::getMetaClass(); }
};

std::string FileBytesOf(const std::string& path)
{
    const std::vector<unsigned char> b = mrvtest::ReadBytes(path);
    return std::string(b.begin(), b.end());
}
} // namespace

// A project holding objects of a class this program cannot make reads with
// them left out and says so once; saved over its own file it first asks,
// and "No" keeps the file as it was.
TEST(SceneProjectLeftOut, ObjectsOfUnknownClassesAreLeftOutToldAndNotSavedSilently)
{
    std::vector<std::string> said;
    int answer = IDNO;
    mrvtest::MessageBoxAnswer boxes{[&](const mrvtest::MessageBoxSeen& seen)
                                    {
                                        said.push_back(seen.text);
                                        return answer;
                                    }};
    std::string bytes;
    {
        // Lives only in this block, and its end takes the class out of the registry, as the
        // FindByName check below confirms. `doc` is declared later and so is destroyed before it.
        GMetaClass transient(nullptr, Box3D::gTypeInfo_, "TransientBox", &G3DStreamBuilder<Box3D>,
                             &GDefaultDestroyer<Box3D>, &Box3D::gMetaClass_);
        TransientBox::Meta = &transient;
        CScene doc;
        auto* kept = new Box3D(RGB_Color(1, 2, 3));
        kept->set_label("kept");
        doc.insert(kept);
        for (int i = 0; i < 2; ++i)
            doc.insert(new TransientBox(RGB_Color(4, 5, 6)));
        bytes = scenetest::SaveProject(doc);
        // Reset before `transient` goes out of scope. The pointer is static and would otherwise
        // refer to a destroyed class, which the boxes could still ask for while `doc` is being
        // destroyed.
        TransientBox::Meta = nullptr;
    }
    ASSERT_EQ(GMetaClass::FindByName("TransientBox"), nullptr);
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("old.mrv");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    CScene doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    // Opening through the framework sets the path after OnOpenDocument; here the test calls that
    // function directly and has to do it. A save to this path then counts as a save over the
    // project's own file.
    doc.SetPathName(path.c_str(), FALSE);
    ASSERT_EQ(doc.getCount(), 1);
    EXPECT_STREQ(doc.at(0)->get_label(), "kept");
    // Two objects were left out but there is a single message, which gives the number for the
    // class: "TransientBox: 2".
    ASSERT_EQ(said.size(), 1u) << "told once";
    EXPECT_NE(said[0].find("TransientBox: 2"), std::string::npos) << said[0];
    EXPECT_STREQ(doc.get_left_out().c_str(), "TransientBox: 2\n");

    said.clear();
    EXPECT_FALSE(doc.DoSave(path.c_str(), TRUE));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Save it over its file"), std::string::npos) << said[0];
    EXPECT_EQ(FileBytesOf(path), bytes) << "the file was written over";
    answer = IDYES;
    EXPECT_TRUE(doc.DoSave(path.c_str(), TRUE));
    // The bytes must differ now, as the file no longer holds the two boxes. With the smaller scene
    // saved, file and scene agree and the list of left-out classes is emptied.
    EXPECT_NE(FileBytesOf(path), bytes);
    EXPECT_TRUE(doc.get_left_out().isEmpty());
}
