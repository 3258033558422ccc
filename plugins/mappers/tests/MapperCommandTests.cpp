// The parametric-coordinates and smoothing-groups commands on a selected
// mesh of the command tests' scene, their dialogs driven by messages and
// their message boxes answered by script: the new coordinates and groups,
// undo and redo, the listeners, and each way the parameter step fails.
#include "plugins/mappers/MapperCommands.h"
#include "plugins/mappers/MappingModifier.h"

#include "plugins/mappers/tests/MapperMeshes.h"

#include "app/commands/tests/CommandTestScene.h"
#include "app/viewports/SelectionCommands.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Collects the info pointer of each callback in call order, so a test can check both how often the
// listeners were told and with what.
struct HeardMapperCommand
{
    std::vector<void*> infos;
};

// The data argument is the pointer handed over at registration, here the address of a
// HeardMapperCommand, which must therefore outlive the registration.
void HearMapperCommand(GCallBackReason, void* info, void* data)
{
    static_cast<HeardMapperCommand*>(data)->infos.push_back(info);
}

// Adds a prepared mesh and helpers for comparing coordinates to the scene fixture, whose document
// and undo list the tests use.
struct MapperCommands : commandtest::SceneFixture
{
    /// A box mesh in the scene, selected, with coordinates of its own.
    Emulated3DSMesh* SelectedBox()
    {
        auto* mesh = new Emulated3DSMesh;
        mapperstest::FillBox(*mesh, Vector3D(0, 0, 0), Vector3D(4, 2, 1));
        // Vertex 3, for instance, gets (0.3, 0.5). No two vertices share a pair, so a mix-up on
        // undo would show, and none is (0, 0), since a mesh with only zero coordinates is refused
        // by the command.
        for (long i = 0; i < mesh->get_vertices_count(); ++i)
            mesh->set_parametric_coordinates(i, 0.1f * float(i), 0.5f);
        mesh->set_planar_mapping(false);
        doc->insert(mesh);
        G3D_Object* object = mesh;
        auto* select = new SelectionCommand;
        select->Set(object, SelectionCommand::NewSelection);
        select->Do();
        // Starts the undo list empty after the selection, so that the counts of 1 and 0 checked
        // later concern only the commands under test.
        undo.flush();
        return mesh;
    }
    static std::vector<Vector2D> Coordinates(const Emulated3DSMesh& mesh)
    {
        std::vector<Vector2D> out;
        for (long i = 0; i < const_cast<Emulated3DSMesh&>(mesh).get_vertices_count(); ++i)
        {
            float s, t;
            mesh.get_parametric_coordinates(i, s, t);
            out.emplace_back(s, t);
        }
        return out;
    }
    // Rounds to float pairs, because the mesh hands its coordinates out as floats while a
    // modifier's results arrive as Vector2D. After the rounding both sides can be compared
    // exactly, with no tolerance.
    static std::vector<std::pair<float, float>> Flat(const std::vector<Vector2D>& v)
    {
        std::vector<std::pair<float, float>> out;
        for (const Vector2D& c : v)
            out.emplace_back(float(c.x), float(c.y));
        return out;
    }
};

/// Types the texts into the dialog's edits, clicks the buttons, then OK.
std::function<void(HWND)> Filling(std::vector<std::pair<int, const char*>> texts,
                                  std::vector<int> clicks = {})
{
    // Captures copies, since the returned function runs after Filling's own parameters are gone.
    // The copied texts are still bare pointers, so callers must pass strings that live until the
    // dialog has handled them, as literals do.
    return [texts, clicks](HWND dialog)
    {
        // Posted messages are handled in the order they were posted: buttons first, so that a
        // choice is made before its edits are typed, then the texts, and OK last, when all values
        // are in place.
        for (int id : clicks)
            PostMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
        for (const auto& [id, text] : texts)
            PostMessage(GetDlgItem(dialog, id), WM_SETTEXT, 0, LPARAM(text));
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    };
}
} // namespace

TEST_F(MapperCommands, ParametricCoordinatesAreReplacedUndoneAndRedoneWithTheListenersTold)
{
    Emulated3DSMesh* mesh = SelectedBox();
    const auto before = Coordinates(*mesh);
    HeardMapperCommand heard;
    // Registered before the command runs, so that the first run is heard as well as the undo and
    // the redo.
    MappingModifier::RegisterCallback(MappingModifier::CoordinatesReplaced, &HearMapperCommand,
                                      &heard);
    auto* command = new MappingModifierCommand;
    EXPECT_TRUE(command->isEnable());
    // Cylinder about x, shifted: the modifier's own answer is expected.
    const auto run = mrvtest::ActInDialog(
        Filling({{1034, "1"}, {1035, "0"}, {1036, "0"}, {1037, "0.5"}}, {1041}),
        [command] { return command->Do(); });
    EXPECT_TRUE(run.opened);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(undo.getCount(), 1);
    // Repeats by hand what the dialog was given: direction (1, 0, 0) from edits 1034 to 1036,
    // shift 0.5 along x from 1037, and the cylinder type from button 1041.
    MappingModifier expected;
    expected.set_owner(mesh);
    expected.set_mapping_type(MappingModifier::Cylinder);
    expected.set_dir(Vector3D(1, 0, 0));
    expected.set_shift(Vector3D(0.5, 0, 0));
    std::vector<Vector2D> old, want;
    // The mesh holds the new coordinates now; the expected ones do not
    // depend on them.
    expected.apply_mapping(old, want);
    const auto after = Coordinates(*mesh);
    EXPECT_EQ(Flat(after), Flat(want));
    EXPECT_FALSE(mesh->get_planar_mapping());
    undo.Undo();
    EXPECT_EQ(Flat(Coordinates(*mesh)), Flat(before));
    EXPECT_FALSE(mesh->get_planar_mapping());
    undo.Redo();
    EXPECT_EQ(Flat(Coordinates(*mesh)), Flat(after));
    // One call each for Do, Undo and Redo makes three.
    ASSERT_EQ(heard.infos.size(), 3u);
    for (void* info : heard.infos)
        EXPECT_EQ(info, command->get_modifier());
    // Takes the same three arguments as the registration, and comes before heard goes out of
    // scope, as the listener would otherwise write into a dead local.
    MappingModifier::UnRegisterCallback(MappingModifier::CoordinatesReplaced, &HearMapperCommand,
                                        &heard);

    // A planar mapping sets the planar flag; undo restores it.
    auto* planar = new MappingModifierCommand;
    // Nothing is typed or clicked, so OK accepts the dialog's starting values, which are planar.
    ASSERT_TRUE(mrvtest::ActInDialog(Filling({}), [planar] { return planar->Do(); }).result);
    EXPECT_TRUE(mesh->get_planar_mapping());
    undo.Undo();
    EXPECT_FALSE(mesh->get_planar_mapping());
}

// Each block has its own MessageBoxAnswer, so the boxes counted there belong to that block's
// command alone. Where run.opened is false, the refusal came before the parameter dialog was
// shown.
TEST_F(MapperCommands, FailingStepsStoreNothingAndSayWhy)
{
    Emulated3DSMesh* mesh = SelectedBox();
    const auto before = Flat(Coordinates(*mesh));
    {
        // A zero direction: message 3 after the dialog.
        mrvtest::MessageBoxAnswer answer(IDOK);
        auto* command = new MappingModifierCommand;
        const auto run = mrvtest::ActInDialog(Filling({{1034, "0"}, {1035, "0"}, {1036, "0"}}),
                                              [command] { return command->Do(); });
        EXPECT_TRUE(run.opened);
        EXPECT_FALSE(run.result);
        ASSERT_EQ(answer.texts().size(), 1u);
        EXPECT_EQ(answer.texts()[0],
                  "Zero direction vector. Parametric coordinates couldn't be set.");
    }
    {
        // Texture vertices of its own: No leaves everything as it was.
        mesh->set_texvert_count(3);
        mrvtest::MessageBoxAnswer answer(IDNO);
        auto* command = new MappingModifierCommand;
        const auto run = mrvtest::ActInDialog(Filling({}), [command] { return command->Do(); });
        EXPECT_FALSE(run.opened);
        EXPECT_FALSE(run.result);
        ASSERT_EQ(answer.boxes().size(), 1u);
        EXPECT_EQ(answer.boxes()[0].text,
                  "The mesh selected has got its own texture coordinates.\nSetting new "
                  "parametric coordinates will overwrite\nthe previous set, which may result "
                  "in incorrect texturing.\nDo you want to continue anyway?");
        // The low four bits of a message box type hold the button set; icon and default button
        // flags lie above them. A type of 0x24, yes/no with a question icon, masks to 4, which is
        // MB_YESNO.
        EXPECT_EQ(answer.boxes()[0].type & 0xF, UINT(MB_YESNO));
        mesh->set_texvert_count(0);
    }
    {
        // Only zero coordinates: message 5, which ends with a blank.
        for (long i = 0; i < mesh->get_vertices_count(); ++i)
            mesh->set_parametric_coordinates(i, 0, 0);
        mrvtest::MessageBoxAnswer answer(IDOK);
        auto* command = new MappingModifierCommand;
        const auto run = mrvtest::ActInDialog(Filling({}), [command] { return command->Do(); });
        EXPECT_FALSE(run.opened);
        EXPECT_FALSE(run.result);
        ASSERT_EQ(answer.texts().size(), 1u);
        EXPECT_EQ(answer.texts()[0], "Parametric coordinates are not allocated in the mesh "
                                     "selected.\nThe command can not be executed. ");
    }
    // Covers all three failures at once: SelectedBox emptied the list, and none of the commands
    // may have added to it.
    EXPECT_EQ(undo.getCount(), 0);
}

TEST_F(MapperCommands, SmoothingGroupsByTypeWithUndo)
{
    Emulated3DSMesh* mesh = SelectedBox();
    const long faces = mesh->get_faces_count();
    ASSERT_EQ(mesh->get_smooth_group(), nullptr);

    // Single: every face in group 1; undo takes the array away again.
    auto* single = new SmoothingGroupsCommand;
    ASSERT_TRUE(
        mrvtest::ActInDialog(Filling({}, {1046}), [single] { return single->Do(); }).result);
    ASSERT_NE(mesh->get_smooth_group(), nullptr);
    // The array holds one entry per face and carries no length, so the face count taken at the
    // start bounds the copy.
    EXPECT_EQ(std::vector<uint32_t>(mesh->get_smooth_group(), mesh->get_smooth_group() + faces),
              std::vector<uint32_t>(size_t(faces), 1u));
    undo.Undo();
    EXPECT_EQ(mesh->get_smooth_group(), nullptr);
    // Puts the groups back, as the next command needs an array to remove and its undo one to
    // restore.
    undo.Redo();
    ASSERT_NE(mesh->get_smooth_group(), nullptr);

    // None: no array; undo brings the previous one back.
    auto* none = new SmoothingGroupsCommand;
    ASSERT_TRUE(mrvtest::ActInDialog(Filling({}), [none] { return none->Do(); }).result);
    EXPECT_EQ(mesh->get_smooth_group(), nullptr);
    undo.Undo();
    ASSERT_NE(mesh->get_smooth_group(), nullptr);
    EXPECT_EQ(mesh->get_smooth_group()[0], 1u);

    // By angle at 0 degrees: what the mesh's grouping by 0 radians gives a
    // twin of it.
    mapperstest::Mesh twin;
    mapperstest::FillBox(twin, Vector3D(0, 0, 0), Vector3D(4, 2, 1));
    // The twin gets a copy of the groups, so that regrouping it cannot touch the array of the mesh
    // being tested.
    auto* same = new uint32_t[size_t(faces)];
    std::copy(mesh->get_smooth_group(), mesh->get_smooth_group() + faces, same);
    twin.set_smooth_group(same, mesh->is_smooth_as3ds());
    twin.auto_smooth(0.0, -1);
    ASSERT_NE(twin.get_smooth_group(), nullptr);
    // Points into the twin, which has to stay alive and unchanged until the comparison below.
    const uint32_t* wanted = twin.get_smooth_group();
    auto* angle = new SmoothingGroupsCommand;
    ASSERT_TRUE(
        mrvtest::ActInDialog(Filling({{1048, "0"}}, {1047}), [angle] { return angle->Do(); })
            .result);
    ASSERT_NE(mesh->get_smooth_group(), nullptr);
    EXPECT_EQ(std::vector<uint32_t>(mesh->get_smooth_group(), mesh->get_smooth_group() + faces),
              std::vector<uint32_t>(wanted, wanted + faces));

    // A cancelled dialog stores nothing.
    const int count = undo.getCount();
    auto* cancelled = new SmoothingGroupsCommand;
    const auto run =
        mrvtest::ActInDialog([](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); },
                             [cancelled] { return cancelled->Do(); });
    EXPECT_TRUE(run.opened);
    EXPECT_FALSE(run.result);
    EXPECT_EQ(undo.getCount(), count);
}

TEST_F(MapperCommands, TheFirstViewPortGivesTheDirectionAndAChangedMeshIsLeftAlone)
{
    // Opened before the command runs, because button 1044 takes its direction from the first view
    // port.
    GProjection* frame = Open(WorldViewPort::WVP_Front);
    ASSERT_NE(frame, nullptr);
    WorldViewPort* port = WorldViewPort::GetFirst();
    ASSERT_NE(port, nullptr);
    Emulated3DSMesh* mesh = SelectedBox();
    // The port's normal is in world space and the modifier's direction in the mesh's own, so it is
    // carried over with the local matrix and brought to length 1.
    const Vector3D want = (mesh->make_local() & port->getWorldNormal()).normalized();
    auto* command = new MappingModifierCommand;
    ASSERT_TRUE(
        mrvtest::ActInDialog(Filling({}, {1044}), [command] { return command->Do(); }).result);
    ASSERT_NE(command->get_modifier(), nullptr);
    EXPECT_NEAR((command->get_modifier()->get_dir() - want).length(), 0, 1e-6);
    // Guards the check above: were the wanted direction (0, 0, 1), the dialog's starting value, it
    // would pass even if the button did nothing.
    EXPECT_NE(want, Vector3D(0, 0, 1));

    // A vertex count changed since: undo and redo refuse and change nothing.
    const auto now = Flat(Coordinates(*mesh));
    std::vector<Vector3D> points;
    for (long i = 0; i < mesh->get_vertices_count(); ++i)
        points.push_back(mesh->get_vertex(i));
    // The box's eight corners plus one make nine vertices, while the command stored coordinates
    // for eight.
    points.push_back(Vector3D(9, 9, 9));
    mapperstest::FillMapperMesh(*mesh, points, {{0, 1, 2}});
    const auto grown = Flat(Coordinates(*mesh));
    // Called on the command itself and not through the undo list, so that the refusal can be read
    // from the return value.
    EXPECT_FALSE(command->Undo());
    EXPECT_FALSE(command->Redo());
    EXPECT_EQ(Flat(Coordinates(*mesh)), grown);
    // Makes sure the vertex count really changed, nine against eight; otherwise the refusals would
    // prove nothing.
    EXPECT_NE(grown.size(), now.size());
    frame->DestroyWindow();
}
