// The undoable edits of lines on meshes in a scene document: one node added
// and removed again, two nodes deleted in one step, a subdivision undone to
// the exact (s, t) points, a duplicate's area name, a snap made with
// nothing selected; the area editor following the selected line, and the
// line's page.
#include "plugins/Meshpatch/LineOnMeshCommands.h"

#include "plugins/Meshpatch/tests/MeshpatchMeshes.h"

#include "app/AppResource.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/object_nodes/terrain/AreaEditorWindow.h"
#include "app/object_nodes/terrain/AreaHandlers.h"
#include "app/object_nodes/terrain/MeshShaderHandlers.h"
#include "app/viewports/EditColorHandler.h"
#include "app/viewports/SceneCommands.h"
#include "platform/program/MessageBoxAnswer.h"
#include "plugins/Meshpatch/AreaSelectorItems.h"
#include "plugins/Meshpatch/LineOnMeshPage.h"
#include "scene3d/document/CScene.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/selection/SelectionFilters.h"

#include <gtest/gtest.h>

using meshpatchtest::Mesh;

namespace
{
// Each test starts with one sheet mesh in the document, reached through a plain pointer. A command
// run through Do goes onto the undo buffer, so undo.Undo() can follow at once.
struct LineCommands : commandtest::SceneFixture
{
    LineCommands()
    {
        UndoBuffer::SetUndoBufferSize(25);
        mesh = new Mesh;
        meshpatchtest::FillSheet(*mesh);
        doc->insert(mesh);
    }
    // Makes an n-point line that stays well inside the sheet: s starts at 0.1 and stays below 0.9,
    // while t cycles through 0.2, 0.3 and 0.4. With n = 5 the points are (0.1, 0.2), (0.26, 0.3),
    // (0.42, 0.4), (0.58, 0.2) and (0.74, 0.3).
    BrokenLineOnMesh* Line(int n)
    {
        std::vector<Vector2D> points;
        for (int i = 0; i < n; ++i)
            points.emplace_back(0.1 + 0.8 * i / n, 0.2 + 0.1 * (i % 3));
        return meshpatchtest::LineOn(*mesh, points);
    }
    Mesh* mesh = nullptr;
};
} // namespace

TEST_F(LineCommands, AddingAndDeletingNodesIsUndoneAtTheirIndices)
{
    BrokenLineOnMesh* line = Line(5);
    const std::vector<Vector2D> before = line->area_points();
    auto* vertex = new PointOnMesh(Vector3D(0.5, 0.5, 0), 0.5f, 0.5f);
    auto* add = new LineOnMeshAddPointCommand;
    add->set_node(line, vertex, 2);
    ASSERT_TRUE(add->Do());
    EXPECT_EQ(line->points_number(), 6);
    // Pointer equality: the line takes the given vertex itself, not a copy, and the old node 2
    // moves up to index 3. 0.5 has an exact float form, so the polygon's s can be compared without
    // a tolerance.
    EXPECT_EQ(line->point(2), vertex);
    EXPECT_EQ(line->area_points()[2].x, 0.5f);
    undo.Undo();
    EXPECT_EQ(line->points_number(), 5);
    EXPECT_EQ(line->area_points(), before);
    undo.Redo();
    EXPECT_EQ(line->points_number(), 6);
    // Redo brings back the same vertex object, so the command has to keep it alive while the
    // addition is undone.
    EXPECT_EQ(line->point(2), vertex);

    // Nodes 1 and 3 of six in one step, last first; undo puts both back.
    const std::vector<Vector2D> six = line->area_points();
    PointOnMesh* one = line->point(1);
    PointOnMesh* three = line->point(3);
    auto* both = new GeneralCommand;
    // Both indices are worked out on the six-node line, before either deletion runs. Taking 3 out
    // first leaves node 1 where it was; taking 1 out first would move the old node 3 to index 2
    // and make its stored index wrong.
    for (int index : {3, 1})
    {
        auto* del = new LineOnMeshDeletePointCommand;
        del->set_node(line, line->point(index), index);
        both->insert(del);
    }
    ASSERT_TRUE(both->Do());
    EXPECT_EQ(line->points_number(), 4);
    EXPECT_EQ(line->polygon()->count(), 4);
    undo.Undo();
    ASSERT_EQ(line->points_number(), 6);
    EXPECT_EQ(line->point(1), one);
    EXPECT_EQ(line->point(3), three);
    EXPECT_EQ(line->area_points(), six);
}

TEST_F(LineCommands, FractalUndoSnapAndDuplicate)
{
    BrokenLineOnMesh* line = Line(6);
    // Points a rebuild would round: undo must give the saved ones back.
    line->set_area_points({Vector2D(0.1234567891, 0.2), Vector2D(0.7, 0.2345678912),
                           Vector2D(0.6, 0.7), Vector2D(0.2, 0.6)});
    line->rebuild_from_area();
    // Read after the rebuild, so the comparison after each undo measures the command alone and not
    // what rebuild_from_area does to the polygon.
    const std::vector<Vector2D> before = line->area_points();
    SelectorItemList chosen;
    chosen.insert(CreateObjectSelectorItemFor(line));
    selector.new_selection(chosen);
    // The command is handed no line and finds it through the selection, which is why the selection
    // is set first. A closed polygon has as many edges as points and each edge gains one point, so
    // 4 become 8.
    auto* fractal = new LineOnMeshFractalLineCommand;
    ASSERT_TRUE(fractal->Do());
    EXPECT_EQ(line->polygon()->count(), 8);
    undo.Undo();
    EXPECT_EQ(line->area_points(), before);
    EXPECT_EQ(line->points_number(), 4);

    // A snap built with the line selected, then one built with nothing.
    auto* snap = new SnapLineToMeshCommand;
    ASSERT_TRUE(snap->Do());
    EXPECT_NE(line->area_points(), before);
    undo.Undo();
    EXPECT_EQ(line->area_points(), before);
    selector.new_selection(SelectorItemList());
    SnapLineToMeshCommand idle;
    EXPECT_FALSE(idle.execute_command());
    EXPECT_EQ(line->area_points(), before);

    // A duplicate's area takes the first number from 2 free in both forms.
    line->get_area()->set_name("Area 2");
    Area* full = Meshpatch::MakeArea(false);
    full->get_region()->make_full();
    // "Area 3" itself is unused, but this full form blocks the number too: 2 is taken by the line,
    // 3 by this area, and the duplicate gets 4.
    full->set_name("Area 3 (full)");
    mesh->areas()->insert_area(full);
    auto* duplicate = new CreateLineOnMeshCommand;
    ASSERT_TRUE(duplicate->DoDuplicate(line));
    BrokenLineOnMesh* copy = nullptr;
    for (long i = 0; i < mesh->getCount(); ++i)
        if (auto* l = g_cast<BrokenLineOnMesh>(mesh->at(i)); l && l != line)
            copy = l;
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->get_area()->get_own_name().c_str(), "Area 4");
    EXPECT_STREQ(copy->get_label(), "Area 4");
}

TEST_F(LineCommands, DeletingAnAreaLineTakesItsAreaOutOnceAndUndoPutsItBack)
{
    BrokenLineOnMesh* line = Line(4);
    Area* area = line->get_area();
    ASSERT_EQ(mesh->areas()->indexOf(area), 0);
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(line);
    auto* lineItem = g_cast<LineOnMeshSelectorItem>(item);
    ASSERT_NE(lineItem, nullptr);
    EXPECT_TRUE(lineItem->accept_selectable_group(&SelectableAreas::gMetaClass_));
    EXPECT_FALSE(lineItem->accept_selectable_group(&SelectableSkeletons::gMetaClass_));
    auto* del = new DeleteCommand;
    G3D_Object* object = line;
    del->Set(object, SelectionCommand::KeepSelection);
    ASSERT_TRUE(del->Do());
    EXPECT_EQ(mesh->areas()->indexOf(area), -1);
    undo.Undo();
    // indexOf alone would also pass with the area put back twice; the count shows that it is there
    // once. The redo and second undo repeat the check on a command that has already been through
    // one round.
    EXPECT_EQ(mesh->areas()->getCount(), 1);
    EXPECT_EQ(mesh->areas()->indexOf(area), 0);
    undo.Redo();
    EXPECT_EQ(mesh->areas()->getCount(), 0);
    undo.Undo();
    EXPECT_EQ(mesh->areas()->getCount(), 1);
}

TEST_F(LineCommands, SelectingAnAreaLineShowsItsAreaInTheOpenEditorUnlessItsMeshIsChosen)
{
    auto* shader = new MeshShader;
    mesh->attach(shader);
    BrokenLineOnMesh* first = Line(4);
    BrokenLineOnMesh* second = Line(5);
    MeshShaderEditorHandler::load_area_editor(shader, true);
    CAreaEditorWindow* editor = CAreaEditorWindow::Get();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->get_behavior(), first->get_behaviour());
    auto choose = [&](std::initializer_list<G3D_Object*> objects)
    {
        SelectorItemList chosen;
        for (G3D_Object* o : objects)
            chosen.insert(CreateObjectSelectorItemFor(o));
        selector.new_selection(chosen);
    };
    choose({first});
    EXPECT_EQ(editor->get_current_area(), first->get_area());
    choose({second});
    EXPECT_EQ(editor->get_current_area(), second->get_area());
    // With the mesh chosen too the editor stays on its area.
    choose({mesh, first});
    // The selection names first while the editor shows second, so an editor that followed the line
    // in spite of the chosen mesh would show up as first's area.
    EXPECT_EQ(editor->get_current_area(), second->get_area());
    EXPECT_EQ(CAreaEditorWindow::Get(), editor);
    editor->DestroyWindow();
}

TEST_F(LineCommands, TheLinePageChecksTheAmplitudeAndRunsItsButtons)
{
    BrokenLineOnMesh* line = Line(4);
    std::unique_ptr<GEditorHandler> top(GEditorHandler::CreateEditorHandlerFor(line));
    ASSERT_NE(dynamic_cast<BrokenLineOnMeshHandler*>(top.get()), nullptr);
    // "Edit Object Position Track" is off while the line is edited.
    struct StateUI : CCmdUI
    {
        explicit StateUI(UINT id) { m_nID = id; }
        void Enable(BOOL on) override { enabled = on ? 1 : 0; }
        // -1 marks that Enable was never called, which tells a command nobody handled apart from
        // one switched off with 0.
        int enabled = -1;
    } state(ID_OBJECT_TRAJECTORY_EDIT);
    top->OnCmdMsg(ID_OBJECT_TRAJECTORY_EDIT, CN_UPDATE_COMMAND_UI, &state, nullptr);
    EXPECT_EQ(state.enabled, 0);
    GEditorHandlerCollection children(true);
    top->collect_subnodes(children);
    ASSERT_EQ(children.getCount(), 3);
    EXPECT_NE(dynamic_cast<GObjectColorHandler*>(children.at(0)), nullptr);
    auto* handler = dynamic_cast<LineOnMeshEditorHandler*>(children.at(1));
    ASSERT_NE(handler, nullptr);
    EXPECT_NE(dynamic_cast<AreaEditorHandler*>(children.at(2)), nullptr);
    EXPECT_EQ(children.at(2)->get_object(), line->get_area());

    mrvtest::MessageBoxAnswer prompts;
    CWnd host;
    ASSERT_TRUE(
        host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    auto* page = static_cast<LineOnMeshPage*>(handler->get_editor(&host));
    ASSERT_NE(page, nullptr);
    handler->set_data(*page);
    EXPECT_TRUE(page->GetDlgItem(LineOnMeshPage::kSnap)->IsWindowEnabled());
    struct Typed
    {
        const char* text;
        int applied;
        double amplitude;
    };
    // Row order matters: 1.5 is refused while the line still has its starting 0.15, which must
    // survive. 0 and 1 are the ends of the range and both are accepted. The last row leaves 1.0 on
    // the line, so the Fractal button below works with that amplitude.
    for (const Typed& t : {Typed{"1.5", 0, 0.15}, Typed{"0", 1, 0.0}, Typed{"1", 1, 1.0}})
    {
        page->SetDlgItemText(LineOnMeshPage::kAmplitude, t.text);
        EXPECT_EQ(handler->get_data(*page), t.applied) << t.text;
        EXPECT_DOUBLE_EQ(line->get_amplitude(), t.amplitude) << t.text;
    }
    // The buttons run their commands on the selected line.
    SelectorItemList chosen;
    chosen.insert(CreateObjectSelectorItemFor(line));
    selector.new_selection(chosen);
    // A WM_COMMAND with a zero high word is a button click, and SendMessage returns after it is
    // handled, so the result can be checked at once. Fractal doubles 4 points to 8 and Unfractal
    // brings them back to 4.
    page->SendMessage(WM_COMMAND, LineOnMeshPage::kFractal, 0);
    EXPECT_EQ(line->polygon()->count(), 8);
    page->SendMessage(WM_COMMAND, LineOnMeshPage::kUnfractal, 0);
    EXPECT_EQ(line->polygon()->count(), 4);
    const std::vector<Vector2D> before = line->area_points();
    page->SendMessage(WM_COMMAND, LineOnMeshPage::kSnap, 0);
    EXPECT_NE(line->area_points(), before);
    // A full area has no snapping.
    line->polygon()->make_full();
    // The button state is set while the page is loaded, so the page has to be loaded again to
    // notice that the polygon is now full.
    handler->set_data(*page);
    EXPECT_FALSE(page->GetDlgItem(LineOnMeshPage::kSnap)->IsWindowEnabled());
    page->DestroyWindow();
    delete page;
    host.DestroyWindow();
}
