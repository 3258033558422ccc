// The LightWave entries of File > Import and File > Export, answered as a
// user answers them: their menu texts, objects (those below the listed ones
// too) written one file a mesh named after it and read back under their
// names, the scene dialogs' choices kept for the next run
// of the entry, the motion entries' messages, and the input scale given
// back as it was found.
#include "plugins/Lwexchange/tests/LWMeshTestSupport.h"
#include "plugins/Lwexchange/tests/LWTestSupport.h"

#include "plugins/Lwexchange/LWExchange.h"
#include "plugins/Lwexchange/LWSConverter.h"
#include "plugins/Lwexchange/LwexchangeModule.h"
#include "plugins/Lwexchange/LwexchangeResource.h"
#include "plugins/testsupport/ExchangeProgram.h"

#include "animation/MovieController.h"
#include "base/GSUSInfo.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

using namespace LightWave;
using lwtest::Bytes;
using lwtest::Form;

namespace
{
constexpr int kLoadBoxes[] = {IDC_LWS_OBJECTS,    IDC_LWS_BONES,   IDC_LWS_LIGHTS,
                              IDC_LWS_CAMERAS,    IDC_LWS_AMBIENT, IDC_LWS_FRAME_RANGE,
                              IDC_LWS_EVERY_FRAME};
constexpr int kSaveBoxes[] = {IDC_LWS_VERSION_1, IDC_LWS_EVERY_FRAME};

/// Reads the boxes into `seen` ("1" checked), sets them to `states` ("."
/// leaves one) and presses the button.
template <size_t n>
std::function<void(HWND)> Choose(const int (&boxes)[n], const std::string& states, int button,
                                 std::string* seen)
{
    return [=](HWND dialog)
    {
        char caption[64] = {};
        GetWindowTextA(dialog, caption, sizeof caption);
        *seen = std::string(caption) + ":";
        for (int id : boxes)
            *seen += IsDlgButtonChecked(dialog, id) == BST_CHECKED ? '1' : '0';
        for (size_t i = 0; i < states.size() && i < n; ++i)
            if (states[i] != '.')
                CheckDlgButton(dialog, boxes[i], states[i] == '1' ? BST_CHECKED : BST_UNCHECKED);
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    };
}

GOwned<Emulated3DSMesh> Triangle(const char* label, double x)
{
    return lwtest::TriangleMesh(Vector3D(x, 0, 0), Vector3D(x + 1, 2, 0), Vector3D(x, 0, 3), label);
}

/// A program with a scene, its movie controller, no unit question, the
/// input scale 0.25 and the dialogs' choices of a new run.
struct LWMenuEntries : exchangetest::ExchangeProgram
{
    LWMenuEntries()
    {
        LWSLoadDialog::Kept() = LWSLoadDialog::Options();
        LWSSaveDialog::Kept() = LWSSaveDialog::Options();
    }
    /// Runs the entry while the user acts in its dialog.
    bool InDialog(const std::function<void(HWND)>& user, const std::function<void()>& run)
    {
        return mrvtest::ActInDialogs({user},
                                     [&]
                                     {
                                         run();
                                         return true;
                                     })
            .opened;
    }
};
} // namespace

TEST_F(LWMenuEntries, TheSixEntriesAndTheirMenuTexts)
{
    const struct
    {
        G3D_MenuBasedClass* entry;
        const char *class_name, *menu;
    } entries[] = {
        {new LWOExporter, "LightWave::LWOExporter", "LightWave objects..."},
        {new LWSExporter, "LightWave::LWSExporter", "LightWave scene..."},
        {new MOTExporter, "LightWave::MOTExporter", "LightWave motion file..."},
        {new LWOImporter, "LightWave::LWOImporter", "LightWave objects..."},
        {new LWSImporter, "LightWave::LWSImporter", "LightWave scene..."},
        {new MOTImporter, "LightWave::MOTImporter", "LightWave motion file..."},
    };
    for (const auto& e : entries)
    {
        GString menu;
        e.entry->menu_name(menu);
        EXPECT_EQ(menu, e.menu) << e.class_name;
        EXPECT_STREQ(e.entry->getClassName(), e.class_name);
        delete e.entry;
    }
}

TEST_F(LWMenuEntries, ObjectsGoIntoFilesNamedAfterThemAndComeBackUnderTheirNames)
{
    auto first = Triangle("Red Box", 0), second = Triangle("b/c", 10), third = Triangle("", 20);
    auto group = GOwned<G3D_Object>(new G3D_Object);
    group->set_label("Group");
    group->set_loc_matr(Matrix3D::shift(Vector3D(0, 0, 100)));
    auto* below = Triangle("Red Box", 30).release();
    group->insert(below);
    G3D_Object_List list;
    for (G3D_Object* object : {(G3D_Object*)first.get(), (G3D_Object*)second.get(),
                               (G3D_Object*)third.get(), group.get()})
        list.insert(object);
    const std::string chosen = folder.file("box.lwo");
    // A file the export would replace besides the chosen one is asked for.
    mrvtest::WriteText(folder.file("Red Box.lwo"), "older");
    {
        mrvtest::MessageBoxAnswer no(IDNO);
        LWOExporter().export_objects_list(chosen.c_str(), list);
        ASSERT_EQ(no.count(), 1u);
        EXPECT_NE(no.texts()[0].find(folder.file("Red Box.lwo")), std::string::npos)
            << no.texts()[0];
        EXPECT_EQ(mrvtest::ReadText(folder.file("Red Box.lwo")), "older");
    }
    mrvtest::MessageBoxAnswer yes(IDYES);
    LWOExporter().export_objects_list(chosen.c_str(), list);
    EXPECT_DOUBLE_EQ(GSUSInfo::InputScale(), 0.25);
    // The mesh below the group too, at its world place; the unlabelled one
    // under the chosen name.
    for (const char* name : {"Red Box.lwo", "b_c.lwo", "box.lwo", "Red Box_1.lwo"})
        EXPECT_TRUE(std::filesystem::is_regular_file(folder.file(name))) << name;
    lwtest::RecordingFile written;
    ASSERT_TRUE(written.read_file(folder.file("b_c.lwo").c_str()));
    const auto& points = written.seen_layers.back().points;
    ASSERT_EQ(points.size(), 3u);
    // The second mesh, Y and Z exchanged, at one scale (the unit ratio's).
    const double k = points[0].x / 10;
    EXPECT_GT(k, 0);
    EXPECT_EQ(points,
              (std::vector<LWVector>{{10 * k, 0, 0}, {11 * k, 0, 2 * k}, {10 * k, 3 * k, 0}}));
    lwtest::RecordingFile placed;
    ASSERT_TRUE(placed.read_file(folder.file("Red Box_1.lwo").c_str()));
    EXPECT_EQ(placed.seen_layers.back().points.at(0), (LWVector{30 * k, 100 * k, 0}));

    // OpenSceneGraph reads the files (Debian's assimp builds no mesh of an
    // "LWOB" file).
    LW_REQUIRE(mrvtest::HaveTool("osgconv"), "osgconv (openscenegraph)");
    for (const char* name : {"Red Box.lwo", "b_c.lwo"})
    {
        const std::string text = folder.file(std::string(name) + ".osgt");
        std::string out;
        ASSERT_TRUE(mrvtest::RunCommand("osgconv " + mrvtest::QuoteArgument(folder.file(name)) +
                                            " " + mrvtest::QuoteArgument(text),
                                        &out))
            << out;
        EXPECT_NE(mrvtest::ReadText(text).find("Mode TRIANGLES"), std::string::npos) << name;
    }

    // A file of one object comes back under the file's name, numbered when
    // the scene holds it already.
    for (const char* label : {"Red Box", "Red Box0"})
    {
        G3D_Object_List read;
        LWOImporter().import_objects(folder.file("Red Box.lwo").c_str(), read);
        ASSERT_EQ(read.getCount(), 1);
        EXPECT_STREQ(read.at(0)->get_label(), label);
        scene.insert(read.at(0));
    }

    // Three layers of "tree.lwo": named layers keep their names, an
    // unnamed one is labelled from "tree".
    Bytes chunks;
    chunks.chunk("TAGS", Bytes().s0("Bark"));
    for (const char* name : {"Trunk", "Crown", ""})
        chunks.chunk("LAYR", Bytes().u2(0).u2(0).vec(0, 0, 0).s0(name))
            .chunk("PNTS", Bytes().vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0))
            .chunk("POLS", Bytes().id("FACE").u2(3).u2s({0, 1, 2}));
    const std::string tree = folder.file("tree.lwo");
    mrvtest::WriteText(tree, Form("LWO2", chunks));
    G3D_Object_List read;
    LWOImporter().import_objects(tree.c_str(), read);
    ASSERT_EQ(read.getCount(), 3);
    std::vector<std::string> labels;
    for (long i = 0; i < read.getCount(); ++i)
    {
        labels.push_back(read.at(i)->get_label());
        scene.insert(read.at(i));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Trunk", "Crown", "tree0"}));
    EXPECT_DOUBLE_EQ(GSUSInfo::InputScale(), 0.25);
}

TEST(LWObjectFileNames, OneFileAnObjectNamedAfterIt)
{
    const struct
    {
        std::vector<std::string> labels;
        std::vector<std::string> files;
    } cases[] = {
        {{"Rock"}, {"/d/car.lwo"}},
        {{"Rock", "rock", ""}, {"/d/Rock.lwo", "/d/rock_1.lwo", "/d/car.lwo"}},
        {{"", ""}, {"/d/car.lwo", "/d/car_1.lwo"}},
        {{"a:b", "..x"}, {"/d/a_b.lwo", "/d/x.lwo"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectFileNames("/d/car.lwo", c.labels), c.files) << c.labels.size();
}

TEST_F(LWMenuEntries, TheSceneDialogsKeepTheirChoicesForTheNextRun)
{
    LWSScene record;
    record.version = 3;
    auto cube = std::make_unique<LWObject>();
    cube->name = "Cube";
    record.items.push_back(std::move(cube));
    record.first_frame = 11;
    record.last_frame = 41;
    record.ambient_color[1].value = 0.5;
    record.ambient_intensity[0].value = 1;
    const std::string scene_file = folder.file("scene.lws");
    ASSERT_TRUE(record.write_lws(scene_file.c_str()));

    std::string first, second;
    G3D_Object_List none;
    ASSERT_TRUE(InDialog(Choose(kLoadBoxes, "0000110", IDOK, &first),
                         [&] { LWSImporter().import_objects(scene_file.c_str(), none); }));
    EXPECT_EQ(first, "LightWave Scene:1111001");
    EXPECT_EQ(none.getCount(), 0);
    EXPECT_NEAR(scene.get_ambient_color().green, 0.5, 1 / 255.0);
    EXPECT_EQ(controller.getFirstFrame(), 10);
    EXPECT_EQ(controller.getFrameCount(), 31);
    InDialog(Choose(kLoadBoxes, "", IDCANCEL, &second),
             [&] { LWSImporter().import_objects(scene_file.c_str(), none); });
    EXPECT_EQ(second, "LightWave Scene:0000110");

    auto mesh = Triangle("Rock", 0);
    G3D_Object_List list;
    list.insert(mesh.get());
    const std::string out = folder.file("out.lws");
    ASSERT_TRUE(InDialog(Choose(kSaveBoxes, "1", IDOK, &first),
                         [&] { LWSExporter().export_objects_list(out.c_str(), list); }));
    EXPECT_EQ(first, "LightWave Scene:01");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.file("Rock.LWO")));
    EXPECT_EQ(mrvtest::ReadText(out).rfind("LWSC\r\n1\r\n", 0), 0u);
    InDialog(Choose(kSaveBoxes, "", IDCANCEL, &second),
             [&] { LWSExporter().export_objects_list(out.c_str(), list); });
    EXPECT_EQ(second, "LightWave Scene:11");
    EXPECT_DOUBLE_EQ(GSUSInfo::InputScale(), 0.25);
}

TEST_F(LWMenuEntries, MotionsNeedOneObjectAndKeepTheirKeyFrames)
{
    auto a = Triangle("a", 0), b = Triangle("b", 1);
    G3D_Object_List two;
    two.insert(a.get());
    two.insert(b.get());
    const std::string motion = folder.file("a.mot");
    {
        mrvtest::MessageBoxAnswer answer(IDOK);
        MOTExporter().export_objects_list(motion.c_str(), two);
        // From the menu, the refusal comes before any file is asked for:
        // nothing is selected, so the list is not one object.
        MOTExporter().export_it();
        MOTImporter().import_it();
        GString seven, eight;
        seven.loadString(g_hLwexchangeModule, IDS_LW_ONE_OBJECT_PER_MOTION);
        eight.loadString(g_hLwexchangeModule, IDS_LW_SELECT_OBJECT_FOR_MOTION);
        EXPECT_EQ(answer.texts(),
                  (std::vector<std::string>{seven.c_str(), seven.c_str(), eight.c_str()}));
    }
    EXPECT_FALSE(std::filesystem::exists(motion));

    // Keys at frames 0 and 10 go out and come back at those frames.
    for (long frame : {0L, 10L})
    {
        a->set_loc_matr(Matrix3D::shift(Vector3D(double(frame), 0, 0)));
        a->get_position_track().set_key_from_object(frame);
    }
    LWSConverter out;
    out.result.insert(a.get());
    ASSERT_TRUE(out.write_mot(motion.c_str()));
    out.result.remove_all();
    LWSConverter in;
    in.result.insert(b.get());
    ASSERT_TRUE(in.read_mot(motion.c_str()));
    in.result.remove_all();
    std::vector<long> frames;
    for (long i = 0; i < b->get_position_track().getCount(); ++i)
        frames.push_back(b->get_position_track().key_at(i)->frame);
    EXPECT_EQ(frames, (std::vector<long>{0, 10}));
}
