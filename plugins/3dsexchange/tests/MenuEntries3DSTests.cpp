// The 3DS entries of File > Import and File > Export, answered as a user
// answers them: the import's options start as the first run's and then as
// the last OK left them, cancelling imports nothing, linked children reach
// the scene inside their parents, meshes placed by a dummy node where the
// file shows them, points no face uses counted when one lay far away, the
// meshes without mapping are listed sorted; an export that is cancelled
// leaves the target as it was, one leaves a file of the name it writes
// into first alone, the materials question decides the material chunks,
// cameras alone give camera records, the writer's warnings show in the
// log dialog; every operation gives the input scale back as it found it.
#include "plugins/3dsexchange/tests/Scenes3DS.h"

#include "animation/MovieController.h"
#include "app/AppResource.h"
#include "app/external/ImportReport.h"
#include "base/GSUSInfo.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "plugins/3dsexchange/Exchange3DS.h"
#include "plugins/3dsexchange/ExchangeResource.h"
#include "plugins/testsupport/ExchangeProgram.h"
#include "plugins/testsupport/SceneDump.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace _3DSExportImport;
using namespace scenes3ds;

namespace
{
const std::string kMenuModels = MRV_ASSIMP_MODELS;

constexpr int kBoxes[] = {IDC_3DS_MESHES,    IDC_3DS_MATERIALS,   IDC_3DS_LIGHTS,  IDC_3DS_CAMERAS,
                          IDC_3DS_KEYFRAMES, IDC_3DS_FRAME_COUNT, IDC_3DS_AMBIENT, IDC_3DS_PLACE};

/// The boxes' states as "1" and "0", in the order of kBoxes.
std::string Checks(HWND dialog)
{
    std::string states;
    for (int id : kBoxes)
        states += IsDlgButtonChecked(dialog, id) == BST_CHECKED ? '1' : '0';
    return states;
}

void Press(HWND dialog, int button)
{
    PostMessage(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

/// Sets the boxes to the states ("1", "0", or "." to leave one) and
/// presses the button; `seen` gets the states found.
std::function<void(HWND)> Choose(const std::string& states, int button, std::string* seen)
{
    return [=](HWND dialog)
    {
        if (seen)
            *seen = Checks(dialog);
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i] != '.')
                CheckDlgButton(dialog, kBoxes[i], states[i] == '1' ? BST_CHECKED : BST_UNCHECKED);
        Press(dialog, button);
    };
}

/// The window text of a dialog and the strings of its list box.
struct Shown
{
    std::string caption;
    std::vector<std::string> items;
};

std::function<void(HWND)> ReadList(Shown* shown)
{
    return [shown](HWND dialog)
    {
        char text[256] = {};
        GetWindowTextA(dialog, text, sizeof text);
        shown->caption = text;
        HWND list = GetDlgItem(dialog, IDC_3DS_NO_MAPPING_LIST);
        const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
        {
            char item[256] = {};
            SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(item));
            shown->items.push_back(item);
        }
        Press(dialog, IDOK);
    };
}

/// A mesh of one triangle at the height, without mapping.
Owned<Emulated3DSMesh> Unmapped(const char* label, double z = 0)
{
    Owned<Emulated3DSMesh> mesh(new Emulated3DSMesh);
    mesh->set_vertex_count(3);
    for (long i = 0; i < 3; ++i)
        mesh->ivector(i) = Vector3D(double(i & 1), double(i >> 1), z);
    mesh->set_face_count(1);
    for (short k = 0; k < 3; ++k)
        mesh->ivertex(0, k, k);
    mesh->set_label(label);
    return mesh;
}

/// A program with a scene, its movie controller, the unit settings and the
/// kept import options as a new run has them.
struct MenuEntries3DS : exchangetest::ExchangeProgram
{
    MenuEntries3DS() { Load3DSDialog::Kept() = Load3DSDialog::Options(); }
    /// Imports the file through the dialogs the users answer; the objects,
    /// which the scene then holds.
    std::vector<G3D_Object*> Import(const std::string& file,
                                    std::vector<std::function<void(HWND)>> users,
                                    bool* opened = nullptr)
    {
        _3DSImporter importer;
        G3D_Object_List list;
        const mrvtest::DialogRun run =
            mrvtest::ActInDialogs(users,
                                  [&]
                                  {
                                      importer.import_objects(file.c_str(), list);
                                      return true;
                                  });
        if (opened)
            *opened = run.opened;
        // The scene takes them, as the application's insertion does.
        std::vector<G3D_Object*> objects;
        for (long i = 0; i < list.getCount(); ++i)
            scene.insert(objects.emplace_back(list.at(i)));
        return objects;
    }
};
} // namespace

TEST_F(MenuEntries3DS, TheOptionsStartAsTheFirstRunsAndThenAsTheLastOkLeftThem)
{
    REQUIRE_3DS_TOOL(kMenuModels);
    const std::string file = kMenuModels + "/CameraRollAnim.3ds";
    std::string first, second, third;
    bool opened = false;
    // Cameras off, Ambient on, then OK.
    auto objects = Import(file, {Choose("...0..1.", IDOK, &first)}, &opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(first, "11111000") << "Meshes to Keyframes checked, the rest not";
    for (G3D_Object* o : objects)
        EXPECT_EQ(g_cast<Camera>(o), nullptr) << "no camera with Cameras unchecked";
    // The next import starts with those choices; a cancel there imports
    // nothing and keeps them.
    EXPECT_TRUE(Import(file, {Choose("1111111.", IDCANCEL, &second)}).empty());
    EXPECT_EQ(second, "11101010");
    Import(file, {Choose("", IDCANCEL, &third)});
    EXPECT_EQ(third, "11101010");
    EXPECT_DOUBLE_EQ(GSUSInfo::InputScale(), 0.25) << "the input scale is given back";
}

TEST_F(MenuEntries3DS, ACancelledUnitQuestionImportsNothing)
{
    REQUIRE_3DS_TOOL(kMenuModels);
    GSUSInfo::SetInfo(units.unit, units.ratio, true);
    bool opened = false;
    EXPECT_TRUE(Import(kMenuModels + "/CameraRollAnim.3ds",
                       {[](HWND unit) { Press(unit, IDCANCEL); }}, &opened)
                    .empty());
    EXPECT_TRUE(opened) << "the unit question was asked";
    EXPECT_DOUBLE_EQ(GSUSInfo::InputScale(), 0.25);
}

TEST_F(MenuEntries3DS, AChildReachesTheSceneInsideItsParentWithTheCamerasRollKeys)
{
    REQUIRE_3DS_TOOL(kMenuModels);
    // Box02's key-framer parent is the camera.
    const auto objects =
        Import(kMenuModels + "/CameraRollAnimWithChildObject.3ds", {Choose("", IDOK, nullptr)});
    Camera* camera = nullptr;
    std::vector<std::string> meshes;
    for (G3D_Object* o : objects)
    {
        if (auto* c = g_cast<Camera>(o))
            camera = c;
        if (g_cast<Emulated3DSMesh>(o))
            meshes.push_back(o->get_label());
    }
    ASSERT_NE(camera, nullptr);
    EXPECT_GE(camera->careen_track().getCount(), 2) << "the roll keys";
    EXPECT_EQ(meshes, std::vector<std::string>{"Box01"}) << "the child is not at the top level";
    ASSERT_EQ(camera->getCount(), 1);
    EXPECT_STREQ(static_cast<G3D_Object*>(camera->at(0))->get_label(), "Box02");
    EXPECT_NE(g_cast<Emulated3DSMesh>(camera->at(0)), nullptr);
}

TEST_F(MenuEntries3DS, AChildWhoseParentWasNotImportedStaysAtTheTopLevel)
{
    REQUIRE_3DS_TOOL(kMenuModels);
    // Cameras unchecked: Box02's parent, the camera, is not imported.
    const auto objects =
        Import(kMenuModels + "/CameraRollAnimWithChildObject.3ds", {Choose("...0", IDOK, nullptr)});
    std::vector<std::string> meshes;
    for (G3D_Object* o : objects)
        if (g_cast<Emulated3DSMesh>(o))
            meshes.push_back(o->get_label());
    EXPECT_EQ(meshes, (std::vector<std::string>{"Box01", "Box02"}));
}

TEST_F(MenuEntries3DS, ANodeMadeItsOwnGrandparentStaysAtTheTopLevel)
{
    using namespace chunks3ds;
    // A's parent is B and B's parent is A: A is its own grandparent.
    const std::string file = folder.file("cycle.3ds");
    auto node = [](const char* name, uint16_t id, uint16_t parent) -> Chunk {
        return {0xB002, "", {{0xB030, Word(id), {}}, NodeHeader(name, parent)}};
    };
    mrvtest::WriteText(file,
                       AnimatedFile({Material("Red"), QuadMesh("A", "Red"), QuadMesh("B", "Red")},
                                    {node("A", 1, 2), node("B", 2, 1)}));
    const auto objects = Import(file, {Choose("", IDOK, nullptr)});
    std::vector<std::string> top;
    G3D_Object* a = nullptr;
    G3D_Object* b = nullptr;
    for (G3D_Object* o : objects)
        if (g_cast<Emulated3DSMesh>(o))
            top.push_back(o->get_label());
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* mesh = g_cast<Emulated3DSMesh>(it.object()))
            (std::string(mesh->get_label()) == "A" ? a : b) = mesh;
    EXPECT_EQ(top, std::vector<std::string>{"A"});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(g_cast<G3D_Object>(a->get_owner()), static_cast<G3D_Object*>(&scene))
        << "A stays at the top level";
    EXPECT_EQ(g_cast<G3D_Object>(b->get_owner()), a);
}

TEST_F(MenuEntries3DS, MeshesWithoutMappingAreListedSortedAndOnlyWhenMeshesAreRead)
{
    const std::string file = folder.file("unmapped.3ds");
    {
        auto b = Unmapped("b"), a = Unmapped("a");
        Write(file, {b.get(), a.get()}, {}, false);
    }
    Shown shown;
    bool opened = false;
    auto objects = Import(file, {Choose("", IDOK, nullptr), ReadList(&shown)}, &opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(objects.size(), 2u);
    EXPECT_EQ(shown.caption, "Warning!");
    EXPECT_EQ(shown.items, (std::vector<std::string>{"a", "b"}));
    // Meshes unchecked: no warning, nothing imported.
    Shown none;
    objects = Import(file, {Choose("0", IDOK, nullptr), ReadList(&none)}, &opened);
    EXPECT_FALSE(opened) << "no second dialog";
    EXPECT_TRUE(objects.empty());
}

TEST_F(MenuEntries3DS, MeshesUnderADummyComeInWhereTheFileShowsThem)
{
    const std::string file = folder.file("dummy.3ds");
    mrvtest::WriteText(file, chunks3ds::DummyPlacedFile());
    Shown unmapped;
    const auto objects = Import(file, {Choose("", IDOK, nullptr), ReadList(&unmapped)});
    ASSERT_EQ(objects.size(), 2u);
    // After the import's frame change, at frame 0.
    const struct
    {
        const char* name;
        Vector3D low, high;
    } expected[] = {{"Near", {5, -4, 0}, {7, -2, 2}}, {"Far", {8, -1, 0}, {10, 1, 2}}};
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.name);
        auto it =
            std::find_if(objects.begin(), objects.end(),
                         [&](G3D_Object* o) { return std::string(o->get_label()) == e.name; });
        ASSERT_NE(it, objects.end());
        auto* mesh = g_cast<Emulated3DSMesh>(*it);
        ASSERT_NE(mesh, nullptr);
        const Matrix3D global = mesh->make_global();
        Vector3D low(1e30, 1e30, 1e30), high(-1e30, -1e30, -1e30);
        for (long i = 0; i < mesh->get_vertices_count(); ++i)
        {
            const Vector3D p = global * mesh->ivector(i);
            low = Vector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
        EXPECT_NEAR((low - e.low).length(), 0, 1e-5);
        EXPECT_NEAR((high - e.high).length(), 0, 1e-5);
    }
}

TEST_F(MenuEntries3DS, PointsNoFaceUsesAreCountedWhenOneLayFarFromTheRest)
{
    using namespace chunks3ds;
    const struct
    {
        float away;
        const char* said;
    } cases[] = {
        {6.2e35f, "2 points of meshes that no face used were left out."},
        {3, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.away);
        const std::string file = folder.file("sparse.3ds");
        mrvtest::WriteText(
            file,
            File({Material("Red"),
                  MeshObject("Sparse", {{0, 0, 0}, {c.away, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 2, 2}},
                             {{0, 2, 3}}, "Red", {0})}));
        ImportReport report(file);
        Shown unmapped;
        const auto objects = Import(file, {Choose("", IDOK, nullptr), ReadList(&unmapped)});
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(g_cast<Emulated3DSMesh>(objects[0])->get_vertices_count(), 3);
        EXPECT_EQ(report.text(), c.said);
    }
}

TEST_F(MenuEntries3DS, PlacedMeshesLandOnTheSurfaceBelowOrAboveThem)
{
    // A floor at z = -2 below the mesh at 0 and above the one at -5: the
    // first casts its ray down, the second up, and both land on it.
    auto* floor = Unmapped("floor").release();
    floor->ivector(0) = Vector3D(-10, -10, -2);
    floor->ivector(1) = Vector3D(10, -10, -2);
    floor->ivector(2) = Vector3D(0, 20, -2);
    scene.insert(floor);
    const std::string file = folder.file("placed.3ds");
    {
        auto high = Unmapped("high", 0), low = Unmapped("low", -5);
        Write(file, {high.get(), low.get()}, {}, false);
    }
    Shown ignored;
    auto objects = Import(file, {Choose(".......1", IDOK, nullptr), ReadList(&ignored)});
    ASSERT_EQ(objects.size(), 2u);
    for (G3D_Object* o : objects)
    {
        SCOPED_TRACE(o->get_label());
        EXPECT_NEAR(o->location().z, -2.0, 1e-6);
    }
}

TEST_F(MenuEntries3DS, FrameCountWithoutAnAnimationLengthLeavesTheRange)
{
    const std::string file = folder.file("still.3ds");
    {
        auto a = Unmapped("a");
        Write(file, {a.get()}, {}, false);
    }
    controller.setFrameRange(5, 40, false);
    Shown ignored;
    Import(file, {Choose(".....1", IDOK, nullptr), ReadList(&ignored)});
    EXPECT_EQ(controller.getFirstFrame(), 5);
    EXPECT_EQ(controller.getLastFrame(), 40);
}

namespace
{
/// Exports through the message-box answer and the dialogs' users.
struct Exported
{
    std::vector<std::string> boxes;
    bool opened = false;
};

Exported Export(const std::string& file, const std::vector<G3D_Object*>& objects, int answer,
                std::vector<std::function<void(HWND)>> users)
{
    mrvtest::MessageBoxAnswer boxes(answer);
    _3DSExporter exporter;
    G3D_Object_List list;
    for (G3D_Object* o : objects)
        list.insert(o);
    Exported done;
    done.opened = mrvtest::ActInDialogs(users,
                                        [&]
                                        {
                                            exporter.export_objects_list(file.c_str(), list);
                                            return true;
                                        })
                      .opened;
    done.boxes = boxes.texts();
    return done;
}
} // namespace

TEST_F(MenuEntries3DS, ACancelledExportLeavesTheTargetByteForByte)
{
    const std::string file = folder.file("kept.3ds");
    const std::string before = "not a 3DS file, but the user's";
    mrvtest::WriteText(file, before);
    auto box = BoxMesh("Box", MaterialEntry("Meadow"));
    // Cancel at the materials question.
    const Exported asked = Export(file, {box.get()}, IDCANCEL, {});
    EXPECT_EQ(asked.boxes, (std::vector<std::string>{"Save with materials?"}));
    EXPECT_EQ(mrvtest::ReadText(file), before);
    // Cancel at the unit question.
    GSUSInfo::SetInfo(units.unit, units.ratio, true);
    const Exported unit =
        Export(file, {box.get()}, IDYES, {[](HWND dialog) { Press(dialog, IDCANCEL); }});
    EXPECT_TRUE(unit.opened);
    EXPECT_EQ(mrvtest::ReadText(file), before);
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
    EXPECT_DOUBLE_EQ(GSUSInfo::InputScale(), 0.25);
}

TEST_F(MenuEntries3DS, AFileNamedAsTheWritersPartLeavesTheExportAlone)
{
    // The user's own "<target>.part" and ".part1" stay as they were.
    const std::string file = folder.file("scene.3ds");
    mrvtest::WriteText(file + ".part", "the user's");
    mrvtest::WriteText(file + ".part1", "the user's too");
    auto box = BoxMesh("Box", MaterialEntry("Meadow"));
    Export(file, {box.get()}, IDYES, {});
    EXPECT_EQ(mrvtest::ReadText(file + ".part"), "the user's");
    EXPECT_EQ(mrvtest::ReadText(file + ".part1"), "the user's too");
    EXPECT_FALSE(std::filesystem::exists(file + ".part2"));
    Reader3DS back;
    Read(back, mrvtest::ReadText(file));
    EXPECT_EQ(back.mesh_count(), 1);
}

TEST_F(MenuEntries3DS, TheAnswersDecideMaterialsAndCamerasBecomeCameraRecords)
{
    REQUIRE_3DS_TOOL(MRV_3DSDUMP_TOOL);
    auto box = BoxMesh("Box", MaterialEntry("Meadow"));
    Owned<Camera> camera(new Camera);
    camera->set_label("Cam");
    const struct
    {
        const char* name;
        std::vector<G3D_Object*> objects;
        int answer;
        bool materials, geometry, cameras;
    } cases[] = {
        {"with materials", {box.get()}, IDYES, true, true, false},
        {"without", {box.get()}, IDNO, false, true, false},
        {"cameras alone", {camera.get()}, IDYES, false, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = folder.file("answers.3ds");
        Export(file, c.objects, c.answer, {});
        const std::string bytes = mrvtest::ReadText(file);
        ASSERT_GT(bytes.size(), 6u);
        const Node root = Parse(bytes, 0);
        EXPECT_EQ(!root.all(0xAFFF).empty(), c.materials);
        EXPECT_EQ(!root.all(0x4130).empty(), c.materials);
        EXPECT_EQ(!root.all(0x4100).empty(), c.geometry);
        EXPECT_EQ(!root.all(0x4700).empty(), c.cameras);
        // lib3ds reads what was written.
        const std::string dump = RunTool(std::string(MRV_3DSDUMP_TOOL) + " " + file);
        EXPECT_EQ(dump.find("Box") != std::string::npos, c.geometry) << dump;
    }
}

TEST_F(MenuEntries3DS, TheWritersWarningsShowInTheLogDialog)
{
    Owned<Emulated3DSMesh> big(new Emulated3DSMesh);
    const long n = 70000;
    big->set_vertex_count(n);
    for (long i = 0; i < n; ++i)
        big->ivector(i) = Vector3D(double(i), 0, 0);
    big->set_face_count(1);
    for (short k = 0; k < 3; ++k)
        big->ivertex(0, k, k);
    big->set_label("Ribbon");
    std::string caption, text;
    const Exported done = Export(folder.file("big.3ds"), {big.get()}, IDNO,
                                 {[&](HWND log)
                                  {
                                      char t[4096] = {};
                                      GetWindowTextA(log, t, sizeof t);
                                      caption = t;
                                      GetDlgItemTextA(log, IDC_SECURE_LOG_TEXT, t, sizeof t);
                                      text = t;
                                      Press(log, IDOK);
                                  }});
    EXPECT_TRUE(done.opened);
    EXPECT_EQ(caption, "Log");
    EXPECT_NE(text.find("Too many vertices (70000) at 'Ribbon'"), std::string::npos) << text;
}

TEST_F(MenuEntries3DS, AnExportImportedAgainGivesTheSceneDumpItWasWrittenFrom)
{
    auto box = BoxMesh("Box", MaterialEntry("Meadow"));
    box->set_loc_matr(Matrix3D::shift(Vector3D(2, 3, 4)));
    auto spot = SpotLight("Spot");
    const std::string written = exchangetest::DumpObjects({box.get(), spot.get()}, false);
    ASSERT_NE(written.find("  material \"Meadow\" texture \"\" bump \"\"\n"), std::string::npos)
        << written;
    // Imported meshes are made area-editable, which takes their material
    // into the contents of their areas: a second export of what was
    // imported still writes it.
    std::vector<G3D_Object*> exported{box.get(), spot.get()};
    for (const char* round : {"first.3ds", "second.3ds"})
    {
        SCOPED_TRACE(round);
        const std::string file = folder.file(round);
        Export(file, exported, IDYES, {});
        const auto back = Import(file, {Choose("", IDOK, nullptr)});
        // The targets the import hands back beside their lights were not
        // listed, and the meshes' area editing adds objects below them.
        exported.clear();
        for (G3D_Object* o : back)
            if (!g_cast<ViewTarget>(o))
                exported.push_back(o);
        EXPECT_EQ(exchangetest::DumpObjects(exported, false), written);
    }
}
