// The application object's own commands: help contexts of menu commands
// become the help ids of what they stand for; the three lights stand at the
// first view port's camera; companion programs get file names unchanged and
// a missing one is reported; the design history hides and shows the
// finished terrain without an undo step; the default landscape is one grey
// area over the whole terrain.
#include "app/commands/tests/CommandTestScene.h"
#include "app/external/MenuBasedClasses.h"
#include "app/rendering/RenderOptionsDialog.h"
#include "app/shell/CMrv20App.h"
#include "app/shell/StepCommands.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "base/GObjectPlace.h"
#include "base/ScopeExit.h"
#include "gui/GMfcHelpers.h"
#include "gui/NamesMapper.h"
#include "gui/pickers/GStandardDialog.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/shaders/RipplesShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/sky/Clouds.h"
#include "scene3d/terrain/MeshModifierShader.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// A creator whose help id is its own.
class HelpCreator : public G3D_Creator
{
public:
    explicit HelpCreator(unsigned long id) : id(id) {}
    unsigned long GetHelpID() const override { return id; }
    unsigned long id;
};

// Help commands passed to TranslateHelpData: the first two have their contexts translated,
// kContents is left alone.
constexpr UINT kContext = 1, kPopup = 8, kContents = 3;
// Added to a menu command's id to form its help context: command 37150 arrives as 65536 + 37150 =
// 102686.
constexpr DWORD kMenuHelp = 0x10000;

struct AppHandlers : SceneFixture
{
};

/// A stand-in program in `folder`: it writes its working folder and its
/// arguments, one a line, to "<program>.args", then says it ended.
std::string StandIn(const mrvtest::ScratchFolder& folder, const std::string& name)
{
    const std::string program = folder.file(name);
    {
        // The inner block closes the script before anyone starts it; Linux refuses to execute a
        // file that is still open for writing.
        std::ofstream script(program);
        // The ".done" file is made after the arguments are written, so once it exists ".args" is
        // complete.
        script << "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > \"$0.args\"\n: > \"$0.done\"\n";
    }
    // A file made through a stream has no execute permission, and without it the program could not
    // be started.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

/// What the stand-in wrote once it has ended (within a bound); empty when
/// it did not run. Ready for its next start.
std::string Started(const std::string& program)
{
    // Polls every 10 ms for at most a minute. A program that was not started costs the whole
    // minute and then gives an empty string.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(program + ".done") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream written(program + ".args");
    std::stringstream text;
    text << written.rdbuf();
    // Both files go, or the next wait for the same program would end at once on the old marker and
    // read the old arguments.
    std::filesystem::remove(program + ".done");
    std::filesystem::remove(program + ".args");
    return text.str();
}

/// The variable set for the scope, then as it was.
struct ScopedVariable
{
    // Keeps the name's pointer, not a copy, so the name must outlive the object; the tests pass
    // literals. The old value is copied, since changing the environment may invalidate what getenv
    // returned.
    ScopedVariable(const char* name, const std::string& value) : name(name)
    {
        if (const char* was = std::getenv(name))
            old = was, had = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { had ? ::setenv(name, old.c_str(), 1) : ::unsetenv(name); }
    const char* name;
    std::string old;
    // Tells a variable that was set but empty from one that was not set: the first is set back to
    // "", the second removed.
    bool had = false;
};
} // namespace

TEST(AppHelp, MenuContextsBecomeTheHelpOfWhatTheCommandStandsFor)
{
    // Owns the creators; the vector beside it holds bare pointers in the form TranslateHelpData
    // takes, so this one has to live through the whole test.
    std::vector<std::unique_ptr<HelpCreator>> owned;
    std::vector<G3D_Creator*> creators;
    // Help ids 500 to 507 give away the index: a result ending in 506 came from creators[6].
    for (unsigned long i = 0; i < 8; ++i)
        creators.push_back(owned.emplace_back(std::make_unique<HelpCreator>(500 + i)).get());
    // Command 37150 stands for index 6, so 37175 would be index 31, past the eight creators here.
    // It still counts as translated though its data stays as it was, so the return value does not
    // say whether the data changed.
    const struct
    {
        DWORD data;
        UINT command;
        bool translated;
        DWORD after;
    } cases[] = {
        {kMenuHelp + 37150, kContext, true, kMenuHelp + 506}, // the seventh creator
        {kMenuHelp + 37150, kPopup, true, kMenuHelp + 506},
        {kMenuHelp + 37175, kContext, true, kMenuHelp + 37175}, // no creator there
        {kMenuHelp + 38430, kContext, true, 103963},            // a camera rendering
        {kMenuHelp + 37410, kContext, true, 102935},            // an importer
        {kMenuHelp + 37686, kContext, true, 103191},            // the last exporter
        {kMenuHelp + 39230, kContext, true, 104735},
        {kMenuHelp + 12345, kContext, true, kMenuHelp + 12345}, // no action for it
        {kMenuHelp, kContext, false, kMenuHelp},                // not a menu command
        {kMenuHelp + 37150, kContents, false, kMenuHelp + 37150},
        {0x20000, kContext, false, 0x20000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.data);
        // A copy, because the call rewrites its argument in place.
        DWORD data = c.data;
        EXPECT_EQ(CMrv20App::TranslateHelpData(data, c.command, creators), c.translated);
        EXPECT_EQ(data, c.after);
    }
}

TEST_F(AppHandlers, TheThreeLightsStandAtTheFirstViewPortsCamera)
{
    const Vector3D none(0, 0, 0), up(0, 0, 1);
    // Without a view port: at (0, 0, 1) looking at the origin.
    std::unique_ptr<UniformLightSource3D> alone(
        CMrv20App::MakeLight(UniformLightSource3D::Parallel));
    // This light is made before any view port is opened below; once one is open, MakeLight goes by
    // its camera.
    EXPECT_EQ(alone->get_center(), up);

    GProjection* frame = Open(WorldViewPort::WVP_Perspective);
    ASSERT_NE(frame, nullptr);
    WorldViewPort* view = WorldViewPort::GetFirst();
    ASSERT_NE(view, nullptr);
    // Looking down, so that the view port's ground grid ends before the
    // horizon.
    const Vector3D d(0, 0.6, -0.8), viewUp(0, 0.8, 0.6), at(3, 4, 5);
    // The direction d has length 1 (0.36 + 0.64) and is perpendicular to viewUp (0.48 - 0.48 = 0).
    // Minus d is (0, -0.6, 0.8), the place expected of the parallel light at the origin.
    const struct
    {
        int type;
        Vector3D camera, center;
    } cases[] = {
        // At the origin a parallel light stands at minus the target.
        {UniformLightSource3D::Parallel, none, Vector3D(0, -0.6, 0.8)},
        {UniformLightSource3D::Parallel, at, at},
        {UniformLightSource3D::Point, none, none},
        {UniformLightSource3D::Spot, at, at},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        view->camera(CameraParameters_Info(c.camera, d, viewUp, 10.0f, 0.8f));
        // Makes sure the view port took the camera as given; otherwise a wrong light below could
        // be the view port's doing.
        ASSERT_EQ(view->getCameraInfo().position, c.camera);
        std::unique_ptr<UniformLightSource3D> light(CMrv20App::MakeLight(c.type));
        EXPECT_EQ(int(light->getLightType()), c.type);
        EXPECT_EQ(light->get_center(), c.center);
        EXPECT_EQ(light->getLightColor(), RGB_Color(255, 255, 255));
        EXPECT_DOUBLE_EQ(light->getIntensity(), 1.0);
        if (c.type == UniformLightSource3D::Spot)
        {
            // The spot aims at the point one direction vector before the camera: from (3, 4, 5) at
            // (3, 4.6, 4.2). The tolerance allows for rounding.
            const Vector3D aim = light->get_target() - (c.camera + d);
            EXPECT_LT(aim.length(), 1e-9);
        }
    }
}

TEST_F(AppHandlers, TheDefaultLandscapeIsOneGreyAreaOverAThousandUnitsSquare)
{
    // The application's names of classes, as the program reads them.
    const NamesMapper::Tables names = NamesMapper::Current();
    GString table;
    ASSERT_TRUE(table.loadString(g_hAppModule, IDS_NAMES_TABLE_OBJECT_PAGES));
    // Replaces the tables that the whole process shares, which is why the current ones were saved
    // first. They must be in place before MakeLandscape, whose label is checked below.
    NamesMapper::Initialize(CString(table.c_str()));
    std::unique_ptr<ZMatrix, void (*)(ZMatrix*)> terrain(CMrv20App::MakeLandscape(), [](ZMatrix* t)
                                                         { GStreamable::destroy(t); });
    // Put back as soon as the landscape is made and before the next ASSERT, so a failure below
    // cannot leave these names to other tests.
    NamesMapper::Restore(names);
    // 64 cells of 15.625 from -500 reach +500 on both axes.
    EXPECT_EQ(terrain->get_power_two(), 6);
    EXPECT_DOUBLE_EQ(terrain->get_size(), 1000.0);
    // Named for people, not by its class: "Landscape" and the first free number.
    const std::string label = terrain->get_label();
    // rfind from position 0 can match only at the start, so this asks whether the label begins
    // with the word.
    EXPECT_EQ(label.rfind("Landscape", 0), 0u) << label;
    // The word has nine letters. Without this check a bare "Landscape" would pass the next line,
    // which finds no wrong character in an empty rest.
    EXPECT_GT(label.size(), 9u) << label;
    EXPECT_EQ(label.find_first_not_of("0123456789", 9), std::string::npos) << label;
    ASSERT_NE(MeshShader::Of(terrain.get()), nullptr);
    EXPECT_STREQ(MeshShader::Of(terrain.get())->get_label().c_str(), "Area Editor");
    EXPECT_NE(MeshModifierShader::Of(terrain.get()), nullptr);
    // The area editor's one area covers the chart with grey Phong material.
    auto* editing = g_cast<MeshAreaBehaviour>(AreaEditBehaviour::Of(terrain.get()));
    ASSERT_NE(editing, nullptr);
    ASSERT_EQ(editing->get_areas()->getCount(), 1);
    Area* area = editing->get_areas()->area_at(0);
    EXPECT_STREQ(area->get_own_name().c_str(), "Area 1");
    ASSERT_NE(area->get_region(), nullptr);
    // Four points: the corners of the one region.
    EXPECT_EQ(area->get_region()->count(), 4);
    ASSERT_EQ(area->get_contents_count(), 1);
    auto* contents = g_cast<FloraContents>(area->get_contents(0));
    ASSERT_NE(contents, nullptr);
    EXPECT_STREQ(contents->get_name().c_str(), "Default material");
    Shader* material = contents->get_material();
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->getCount(), 2);
    EXPECT_NE(g_cast<PhongPhotometricShader>(material->at(0)), nullptr);
    auto* grey = g_cast<ConstantColorShader>(material->at(1));
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->get_color(), RGB_Color(128, 128, 128));
    // One forester draws the area's objects, not two.
    int foresters = 0;
    // The qualified call takes G3D_Object's own `at`, whatever ZMatrix may offer under that name.
    // Children of other classes cast to null and add 0.
    for (long i = 0; i < terrain->getCount(); ++i)
        foresters += g_cast<Forester>(terrain->G3D_Object::at(i)) != nullptr;
    EXPECT_EQ(foresters, 1);
}

TEST(AppCompanions, FileNamesReachTheProgramUnchangedAndAMissingOneIsReported)
{
    mrvtest::ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // The file is called VIEWER but asked for as "viewer.exe": the start has to find it without
    // the extension and regardless of case.
    const std::string program = StandIn(folder, "VIEWER");
    // Quotes of both kinds, a dollar, backquotes, backslashes and spaces: a shell would expand,
    // split or strip them, so any step that passed the name through one unquoted would change it.
    const std::string name = "it's \"odd\" $HOME `id` \\\"x\\ y.png";
    mrvtest::MessageBoxAnswer boxes;
    ASSERT_TRUE(CMrv20App::StartCompanion(GString((folder.path() + "/").c_str()), "viewer.exe",
                                          {"1", name}, folder.path().c_str()));
    EXPECT_EQ(Started(program), folder.path() + "\n1\n" + name + "\n");
    EXPECT_TRUE(boxes.boxes().empty());

    // The folder holds no such program. The message names it as it was asked for, extension and
    // capitals included, after the folder.
    EXPECT_FALSE(CMrv20App::StartCompanion(GString((folder.path() + "/").c_str()), "SKYBOWL.EXE",
                                           {}, nullptr));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Can't start\n " + folder.path() + "/SKYBOWL.EXE");
}

TEST(AppCompanions, EachViewerStartsWithTheFileInItsFolderAndMoviesGoToThePlayer)
{
    mrvtest::ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // The programs as they are built, in small letters and without ".EXE",
    // and the desktop's opener, found first in PATH.
    for (const char* name : {"rasterlook", "skybowl", "clipforge", "xdg-open"})
        StandIn(folder, name);
    ScopedVariable path("PATH", folder.path() + ":" + std::getenv("PATH"));
    // Given a fixed value so that the result does not depend on whether the machine running the
    // tests has a display.
    ScopedVariable display("DISPLAY", ":99");
    // The folder is used as a prefix, hence the slash at its end. The setting is shared by the
    // whole process and is emptied at the end of the test.
    CMrv20App::SetCompanionFolder(GString((folder.path() + "/").c_str()));
    std::filesystem::create_directory(folder.file("pics"));
    const std::string pics = folder.file("pics");
    // The extensions mix small and capital letters on purpose: "clip.AVI" and "run.flc" both have
    // to be taken for movies.
    for (const char* name : {"a b.png", "sky_UP.bmp", "clip.AVI", "run.flc"})
        std::ofstream(pics + "/" + name) << "x";
    // Keeps the real chooser to put back at the end; until then the replacement answers at once
    // with sChosen and no dialog opens.
    const auto chosen = GStandardDialog::ChooseFile;
    // Static so that the replacement can use it without capturing anything.
    static std::string sChosen;
    GStandardDialog::ChooseFile = [](const char*, const char*, bool, GFile& file)
    {
        file = GFile(sChosen.c_str());
        return true;
    };
    mrvtest::MessageBoxAnswer boxes;
    const struct
    {
        const char* what;
        // Run inside the loop and not while the table is built, so a command that needs a chosen
        // file sets sChosen just before it is read.
        std::function<void()> command;
        const char* program;
        std::string folder; // where it runs; empty: the application's
        std::string arguments;
    } cases[] = {
        {"a picture in the image viewer",
         [&] { CMrv20App::doViewPicture((pics + "/a b.png").c_str()); }, "rasterlook", pics,
         "1\n" + pics + "/a b.png\n"},
        {"a movie in the system's player",
         [&] { CMrv20App::doViewPicture((pics + "/clip.AVI").c_str()); }, "xdg-open", "",
         pics + "/clip.AVI\n"},
        {"Open Dereroze: the chosen picture in the panorama viewer",
         [&]
         {
             sChosen = pics + "/sky_UP.bmp";
             CMrv20App::ViewPanorama();
         },
         "skybowl", pics, "1\n" + pics + "/sky_UP.bmp\n"},
        {"Open Image File: a movie in the system's player",
         [&]
         {
             sChosen = pics + "/run.flc";
             CMrv20App::ViewFile();
         },
         "xdg-open", "", pics + "/run.flc\n"},
        {"Make AVI: the movie maker in the program folder", [] { CMrv20App::MakeMovie(); },
         "clipforge", folder.path(), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.command();
        // Waits for this program to end and clears its files. The system's player appears in two
        // cases, and the second must not read what the first left.
        const std::string said = Started(folder.file(c.program));
        // The first line is the working folder and the rest the arguments; no line break at all
        // means that the program did not run.
        const size_t line = said.find('\n');
        ASSERT_NE(line, std::string::npos) << said;
        // The movies' cases leave the folder open, and only their arguments are compared.
        if (!c.folder.empty())
            EXPECT_EQ(said.substr(0, line), c.folder);
        EXPECT_EQ(said.substr(line + 1), c.arguments);
    }
    EXPECT_TRUE(boxes.boxes().empty());
    // A missing file starts nothing.
    CMrv20App::doViewPicture((pics + "/gone.png").c_str());
    // The picture case above had its ".args" removed when it was read, so one found here would
    // come from the missing file.
    EXPECT_FALSE(std::filesystem::exists(folder.file("rasterlook.args")));
    // Both the chooser and the companion folder are static; left as they are, later tests would
    // use a folder that is gone.
    GStandardDialog::ChooseFile = chosen;
    CMrv20App::SetCompanionFolder(GString());
}

TEST_F(AppHandlers, TheDesignStepsHideAndShowTheFinishedTerrainWithoutAnUndoStep)
{
    auto* terrain = new ZMatrix(2, 0, 0, 1, 1);
    doc->insert(terrain);
    // The order matters: the step back has to show the terrain that the step forward has just
    // hidden.
    const struct
    {
        bool forward;
        bool visible;
    } steps[] = {{true, false}, {false, true}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.forward);
        if (step.forward)
        {
            StepForwardCommand prototype;
            ASSERT_TRUE(prototype.activate());
        }
        else
        {
            StepBackwardCommand prototype;
            ASSERT_TRUE(prototype.activate());
        }
        EXPECT_EQ(terrain->get_visible(), step.visible);
        EXPECT_FALSE(undo.canUndo());
    }
}

namespace
{
// The file's bytes, unconverted. A file that cannot be opened reads as empty, so two missing files
// would compare equal; the test asserts both writes before it compares.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}
} // namespace

TEST(AppObjectFiles, AnObjectSavedIsReadBackEqualAndAFileOfAnythingElseIsRefused)
{
    mrvtest::ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    auto* stone = new G3D_Group;
    stone->set_label("Stone");
    auto* moss = new G3D_Object;
    moss->set_label("Moss");
    // A child inside the group shows that the file carries what an object contains, not just the
    // object.
    stone->insert(moss);
    const std::string first = folder.file("stone.3oz"), again = folder.file("again.3oz");
    ASSERT_TRUE(CMrv20App::WriteObjectFile(first.c_str(), *stone));
    mrvtest::MessageBoxAnswer boxes;
    G3D_Object* read = CMrv20App::ReadObjectFile(first.c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->get_label(), "Stone");
    ASSERT_EQ(read->getCount(), 1);
    EXPECT_STREQ(static_cast<G3D_Object*>(read->first())->get_label(), "Moss");
    // Written again, the same bytes.
    ASSERT_TRUE(CMrv20App::WriteObjectFile(again.c_str(), *read));
    // Equal bytes also cover the fields that the label and count checks do not look at.
    EXPECT_EQ(Bytes(again), Bytes(first));
    EXPECT_TRUE(boxes.boxes().empty());
    // The object read belongs to the caller, who frees it through GStreamable::destroy.
    GStreamable::destroy(read);
    GStreamable::destroy(stone);

    // A file of a shader, and no file at all: the error box, nothing read.
    const std::string shader = folder.file("shader.3oz"), missing = folder.file("none.3oz");
    {
        // A properly stored object of the wrong class: it has to be refused for what it is, not
        // because the file is damaged.
        Shader material;
        GObjectPlace place(shader.c_str(), 1);
        ASSERT_TRUE(place.put(&material, false));
    }
    for (const std::string& path : {shader, missing})
    {
        SCOPED_TRACE(path);
        // The boxes add up over the passes; cleared, the count of 1 below is this path's own.
        boxes.clear();
        EXPECT_EQ(CMrv20App::ReadObjectFile(path.c_str()), nullptr);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Can't load object from file\n" + path);
    }
}

// The water command puts a rippled water surface into the scene, the cloud
// layer command a labelled cloud layer.
TEST(AppCreation, WaterAndCloudsLayerJoinTheScene)
{
    CMrv20App app;
    scenetest::Tree<G3D_Scene> scene;
    // The create commands take no scene: they put their objects into the one set here.
    G3D_Object::SetScene(&scene);
    app.OnCreateWater();
    app.OnCreateCloudsLayer();
    // Unset before the first ASSERT, which may leave the test early: the scene is a local and must
    // not stay set after it is gone.
    G3D_Object::SetScene(nullptr);
    ASSERT_EQ(scene.getCount(), 2);
    auto* water = g_cast<WaterSurface>(scene.at(0));
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->get_nu(), 33);
    // With 33 points the last index is 32, so the difference is the whole width of the surface.
    EXPECT_NEAR(water->get_x(32) - water->get_x(0), 30.30303, 1e-4);
    Shader* shaders = water->get_shaders();
    ASSERT_NE(shaders, nullptr);
    // The ripples may stand anywhere among the water's shaders, so all of them are looked through.
    bool rippled = false;
    for (long i = 0; i < shaders->getCount(); ++i)
        rippled = rippled || g_cast<RipplesShader>(shaders->at(i)) != nullptr;
    EXPECT_TRUE(rippled);
    auto* layer = g_cast<Clouds>(scene.at(1));
    ASSERT_NE(layer, nullptr);
    EXPECT_STRNE(layer->get_label(), "");
}

// The road template command adds an empty road template line, whose
// points the user places next, to a scene that holds something.
TEST(AppCreation, RoadTemplateCommandAddsATemplateLine)
{
    CMrv20App app;
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    app.OnCreateRoadTemplate();
    EXPECT_EQ(scene.getCount(), 0) << "an empty scene stays empty";
    app.OnCreateWater();
    // The same command as before, now with the water in the scene, which is what lets it add its
    // line.
    app.OnCreateRoadTemplate();
    G3D_Object::SetScene(nullptr);
    ASSERT_EQ(scene.getCount(), 2);
    RoadTemplateLine* line = nullptr;
    // Looked up by class, so the test does not depend on where in the scene the line is put.
    for (long i = 0; i < scene.getCount(); ++i)
        if (auto* found = g_cast<RoadTemplateLine>(scene.at(i)))
            line = found;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->points_number(), 0);
}

TEST(AppEnabling, CreateAndPluginCommandsAreGrayedWhileARenderingRuns)
{
    CMrv20App app;
    // Commands that have a range of ids are tried at single places in it: the fourth creator, the
    // first importer and the exporter 31 after the first.
    const struct
    {
        UINT id;
        bool idle, rendering;
    } rows[] = {
        {ID_CREATE_CAMERA, true, false},
        {ID_CREATE_SKY, true, false},
        {ID_CREATE_LIGHT_SPOT, true, false},
        {ID_OBJECT_LOAD, true, false},
        {ID_OBJECT_SAVE, true, false},
        {G3D_MenuBasedClass::kCreatorsFirstId + 3, true, false},
        {G3D_MenuBasedClass::kImportersFirstId, true, false},
        {G3D_MenuBasedClass::kExportersFirstId + 31, true, false},
        {ID_CREATE_WATER, true, false},
        {ID_CREATE_CLOUDS_LAYER, true, false},
        {ID_CREATE_ROAD, true, false},
        {ID_CREATE_FLIPBOARD, true, false},
        // Without cameras, any camera's rendering.
        {ID_CAMERA_RENDER_FIRST, true, false},
    };
    for (bool rendering : {false, true})
    {
        // One flag for the whole process, which stands in for a running rendering here. It is
        // cleared after the loop, or later tests would find their commands grey.
        ViewPortSettings::SequentialRendering(rendering);
        for (const auto& row : rows)
            EXPECT_EQ(GMfcCommandEnabled(app, row.id), rendering ? row.rendering : row.idle)
                << row.id << (rendering ? " while rendering" : "");
    }
    ViewPortSettings::SequentialRendering(false);
}

// Two flip boards made one after the other are labelled apart.
TEST(AppCreation, FlipBoardsJoinTheSceneLabelledFromTheirClass)
{
    CMrv20App app;
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    app.OnCreateFlipboard();
    app.OnCreateFlipboard();
    G3D_Object::SetScene(nullptr);
    ASSERT_EQ(scene.getCount(), 2);
    std::vector<std::string> labels;
    for (long i = 0; i < scene.getCount(); ++i)
        if (auto* board = g_cast<FlipBoard>(scene.at(i)))
            labels.push_back(board->get_label());
    ASSERT_EQ(labels.size(), 2u);
    // Sorted so that the order of the boards in the scene does not matter; the label ending in 0
    // then comes first.
    std::sort(labels.begin(), labels.end());
    // Needed before the next lines: on an empty label size() - 1 would wrap round and back() would
    // be undefined.
    ASSERT_FALSE(labels[0].empty());
    // The labels may differ in their last character alone, 0 for the first board and 1 for the
    // second.
    EXPECT_EQ(labels[0].substr(0, labels[0].size() - 1), labels[1].substr(0, labels[1].size() - 1));
    EXPECT_EQ(labels[0].back(), '0');
    EXPECT_EQ(labels[1].back(), '1');
}

// A camera's rendering is enabled for a camera marked for final rendering,
// never while a rendering runs.
TEST(AppEnabling, ACamerasRenderingNeedsTheCameraMarkedForFinalRendering)
{
    CMrv20App app;
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    auto* marked = new Camera;
    auto* plain = new Camera;
    scene.insert(marked);
    scene.insert(plain);
    // Both states are set outright, so the test does not rely on how a new camera starts.
    marked->set_state(kMarkedForRendering, 1);
    plain->set_state(kMarkedForRendering, 0);
    GCollection cameras(2, 2, false);
    Camera::GetCameraList(cameras);
    ASSERT_EQ(cameras.getCount(), 2);
    // A command's offset from ID_CAMERA_RENDER_FIRST is the camera's index in the camera list.
    // That list need not follow the order of insertion, so the ids are worked out from it.
    const UINT markedId = ID_CAMERA_RENDER_FIRST + (cameras.at(0) == marked ? 0 : 1);
    const UINT plainId = ID_CAMERA_RENDER_FIRST + (cameras.at(0) == marked ? 1 : 0);
    // The third id has no camera, since the list holds two, and stays disabled even when idle.
    const struct
    {
        UINT id;
        bool idle;
    } rows[] = {{markedId, true}, {plainId, false}, {ID_CAMERA_RENDER_FIRST + 2, false}};
    for (bool rendering : {false, true})
    {
        ViewPortSettings::SequentialRendering(rendering);
        for (const auto& row : rows)
            EXPECT_EQ(GMfcCommandEnabled(app, row.id), row.idle && !rendering)
                << row.id << (rendering ? " while rendering" : "");
    }
    ViewPortSettings::SequentialRendering(false);
    G3D_Object::SetScene(nullptr);
}

namespace
{
// The application's update of a menu's first item, command id.
void UpdateFirstItem(CMrv20App& app, CMenu& menu, UINT id)
{
    // Filled in by hand the way MFC does it before a menu opens: the menu, the item's index, the
    // number of items and the command id.
    CCmdUI cmd;
    cmd.m_pMenu = &menu;
    cmd.m_nIndex = 0;
    cmd.m_nIndexMax = menu.GetMenuItemCount();
    cmd.m_nID = id;
    // FALSE keeps DoUpdate from disabling an item merely because no handler exists, so a grey item
    // is the work of the application's own update.
    cmd.DoUpdate(&app, FALSE);
}
} // namespace

// The recent files of the File menu are grey while a rendering runs; an
// empty list leaves its item disabled.
TEST(AppEnabling, TheRecentFilesAreGreyWhileARenderingRuns)
{
    CMrv20App app;
    // The list covers four entries, whose command ids run upwards from ID_FILE_MRU_FILE1.
    app.m_pRecentFileList = new CRecentFileList(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 4);
    auto update = [&](CMenu& menu) { UpdateFirstItem(app, menu, ID_FILE_MRU_FILE1); };
    // For an id that is not in the menu GetMenuState gives -1, with all bits set, which would read
    // as grey here. That is why the loop below first checks that the item exists.
    auto grey = [](CMenu& menu, UINT id)
    { return (menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    {
        CMenu empty;
        empty.CreatePopupMenu();
        empty.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
        update(empty);
        EXPECT_TRUE(grey(empty, ID_FILE_MRU_FILE1)) << "no recent file";
    }
    app.m_pRecentFileList->Add("/tmp/first.mrv");
    app.m_pRecentFileList->Add("/tmp/second.mrv");
    for (bool rendering : {false, true})
    {
        SCOPED_TRACE(rendering ? "while rendering" : "idle");
        ViewPortSettings::SequentialRendering(rendering);
        // A fresh menu for each pass, because the update turns the one placeholder into an item
        // for each recent file: two here, with neighbouring ids.
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
        update(menu);
        for (UINT id : {UINT(ID_FILE_MRU_FILE1), UINT(ID_FILE_MRU_FILE1 + 1)})
        {
            EXPECT_NE(menu.GetMenuState(id, MF_BYCOMMAND), UINT(-1)) << id;
            EXPECT_EQ(grey(menu, id), rendering) << id;
        }
    }
    ViewPortSettings::SequentialRendering(false);
}

// The View menu's last picture is asked at every menu update: that makes no
// private folder in the temporary folder before a picture is kept.
TEST(AppEnabling, TheLastPictureItemMakesNoFolderBeforeAPictureIsKept)
{
    const mrvtest::ScratchFolder own("mrv-last-item-");
    const char* before = std::getenv("TMPDIR");
    // Copied now, since the pointer from getenv may no longer hold the old value once TMPDIR is
    // changed. After that `before` just tells whether the variable was set.
    const std::string previous = before ? before : "";
    // Runs on every way out, a failed ASSERT included. The picture is removed while TMPDIR still
    // names this test's folder, and then the variable is put back; a null value deletes it.
    GScopeExit restore(
        [&]
        {
            WorldViewPort::RemoveLastRenderedPicture();
            SetEnvironmentVariableA("TMPDIR", before ? previous.c_str() : nullptr);
        });
    // A picture kept by an earlier test would enable the item from the start.
    WorldViewPort::RemoveLastRenderedPicture();
    ASSERT_TRUE(SetEnvironmentVariableA("TMPDIR", own.path().c_str()));
    CMrv20App app;
    // Builds a new menu for each question, so no state is carried over from the previous update.
    auto enabled = [&]
    {
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, ID_VIEW_LAST_RENDERED_PICTURE, "Last Rendered Picture");
        UpdateFirstItem(app, menu, ID_VIEW_LAST_RENDERED_PICTURE);
        return (menu.GetMenuState(ID_VIEW_LAST_RENDERED_PICTURE, MF_BYCOMMAND) & MF_GRAYED) == 0;
    };
    // Asked several times, as menus are updated again and again; none of the updates may leave a
    // folder behind.
    for (int update = 0; update < 3; ++update)
        EXPECT_FALSE(enabled());
    EXPECT_TRUE(std::filesystem::is_empty(own.path()));

    // Asking for the name is what makes the private folder, though not yet the picture in it, so
    // the item has to stay grey on the next check.
    const std::string name = WorldViewPort::GetLastRenderedPictureFileName().c_str();
    ASSERT_FALSE(name.empty());
    EXPECT_FALSE(enabled()) << "a folder without its picture";
    // Two bytes will do: the item depends on the file being there, not on a picture that can be
    // read.
    mrvtest::WriteBytes(name, {0xFF, 0xD8});
    // A kept picture enables the item only if the setting for saving the last picture is on, so
    // the test follows the setting instead of assuming it.
    EXPECT_EQ(enabled(), ViewPortSettings::NeedSaveLastRenderedPicture());
    WorldViewPort::RemoveLastRenderedPicture();
    EXPECT_TRUE(std::filesystem::is_empty(own.path()));
    EXPECT_FALSE(enabled());
}

TEST(AppRenderingTime, HoursMinutesAndSecondsOfBothTimes)
{
    // 3725 seconds are 1 x 3600 + 2 x 60 + 5, shown as 1:02:05. Minutes and seconds take two
    // digits, hours as many as they need: 86400 gives 24:00:00 and does not turn into a day.
    const struct
    {
        unsigned long rendering, recording;
        const char* text;
    } cases[] = {
        {0, 59,
         "Last rendering: 0:00:00 (0 seconds)\nLast animation recording: 0:00:59 (59 seconds)"},
        {3725, 86400,
         "Last rendering: 1:02:05 (3725 seconds)\nLast animation recording: 24:00:00 (86400 "
         "seconds)"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CMrv20App::RenderingTimeText(c.rendering, c.recording).c_str(), c.text);
}
