// The plant node: its children in their fixed order, the nature editors'
// nodes once their classes exist, "Landing"; the plant-editor page: the
// manipulator's options shown and handed back, and the material chooser.
#include "app/commands/tests/CommandTestScene.h"
#include "app/object_nodes/PlantHandlers.h"
#include "app/object_nodes/nature/AirBrushShadowHandlers.h"
#include "app/shader_nodes/MaterialHandlers.h"

#include "app/AppResource.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/DialogUser.h"
#include "platform/windows_ui.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/vegetation/Cell.h"
#include "scene3d/vegetation/CellLocalManipulator.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/SamplePlants.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using commandtest::SceneFixture;
using scenetest::Tree;

namespace
{
// One child node cut down to its handler's metaclass and the object it edits. Both are plain
// pointers copied out of the node, so a list of these can still be compared after the node itself
// is freed, as long as the edited object lives.
struct PlantChild
{
    const GMetaClass* cls;
    GObject* object;
};

// Collects the children that a handler builds for an object, in the order of its collection. The
// pairs are copied out before free_subnodes, so the caller holds nothing that belongs to the
// handler. A handler without a collection gives an empty list, the same result as an empty
// collection.
std::vector<PlantChild> PlantChildren(GEditorHandler& handler, GObject& object)
{
    handler.set_object(&object);
    handler.fill_subnodes();
    std::vector<PlantChild> found;
    if (GEditorHandlerCollection* children = handler.get_subnodes())
        for (long i = 0; i < children->getCount(); ++i)
            found.push_back({children->at(i)->getMetaClass(), children->at(i)->get_object()});
    handler.free_subnodes();
    return found;
}

/// A sample plant with three named materials; its one cell wears `material`.
std::unique_ptr<Plant, GStreamableDestroyer> MaterialPlant(int material)
{
    std::unique_ptr<Plant, GStreamableDestroyer> plant(SamplePlants::Build(0));
    auto* table = new MaterialsTable;
    for (const char* label : {"Bark", "Leaf", "Moss"})
        table->insert(new Shader(Shader::MaterialShader, label));
    plant->set_materials(table);
    plant->root->at(0)->data.material = material;
    return plant;
}

// The fork and manipulator options are statics of CellLocalManipulator, shared by every test in
// the program. The constructor copies them and the destructor writes them back, so a test here may
// set them freely, even if it ends early on a failed assertion.
struct PlantPages : SceneFixture
{
    PlantPages()
    {
        forkBefore = CellLocalManipulator::forkOption;
        optionsBefore = CellLocalManipulator::manipulatorOptions;
    }
    ~PlantPages() override
    {
        CellLocalManipulator::forkOption = forkBefore;
        CellLocalManipulator::manipulatorOptions = optionsBefore;
    }
    /// The page that a handler made by class name builds for the object.
    PlantEditorPage* OpenPage(GObject& object)
    {
        handler.reset(GEditorHandler::CreateByClassName("PlantEditorHandler", &object));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that has a result. The test goes on after a failure here, so each
        // caller has to assert on the returned pointer before using it.
        EXPECT_NE(handler, nullptr);
        // An editor of some other type becomes null in the cast, just as a missing handler does.
        // The static_cast below can therefore only meet a PlantEditorPage or null.
        page.reset(handler ? dynamic_cast<PlantEditorPage*>(handler->get_editor(main)) : nullptr);
        EXPECT_NE(page, nullptr);
        return static_cast<PlantEditorPage*>(page.get());
    }
    // Asks the button itself and not a member of the page, so the tests see what the user would
    // see.
    bool Checked(unsigned id) const
    {
        return ::SendMessage(::GetDlgItem(page->m_hWnd, int(id)), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // The click is sent, not posted, so the page has dealt with it by the time this returns and
    // the test can look at the result at once.
    void Click(unsigned id) const
    {
        ::SendMessage(::GetDlgItem(page->m_hWnd, int(id)), BM_CLICK, 0, 0);
    }

    uint16_t forkBefore = 0;
    uint16_t optionsBefore = 0;
    // Members are destroyed in reverse order, so at the end of a test the page goes before the
    // handler that made it.
    std::unique_ptr<GEditorHandler> handler;
    std::unique_ptr<PEPage> page;
};
} // namespace

TEST_F(PlantPages, APlantShowsItsNodesInOrder)
{
    auto plant = MaterialPlant(0);
    ManipulatableColorObjectHandler common;
    // The nodes of the common handler for the same plant are taken as the expected start of the
    // list. The test thus checks what the plant adds after them without fixing how many common
    // nodes there are.
    const std::vector<PlantChild> base = PlantChildren(common, *plant);
    ASSERT_FALSE(base.empty());

    PlantHandler node;
    // The deformer list's and the cell filter's nodes are the nature
    // editors' own.
    const GMetaClass* deformers = GMetaClass::FindByName("DeformersListHandler");
    const GMetaClass* filter = GMetaClass::FindByName("CellsSelectionFilterHandler");
    ASSERT_NE(deformers, nullptr);
    ASSERT_NE(filter, nullptr);
    std::vector<PlantChild> wanted = base;
    wanted.push_back({deformers, plant->get_deformers()});
    wanted.push_back({&MaterialsTableEditorHandler::gMetaClass_, plant->get_materials()});
    // The air-brush shadow is always there.
    wanted.push_back({&AirBrushShadowHandler::gMetaClass_, plant.get()});
    wanted.push_back({filter, plant.get()});
    const std::vector<PlantChild> shown = PlantChildren(node, *plant);
    // Fatal, because the loop below indexes both lists by the same i.
    ASSERT_EQ(shown.size(), wanted.size());
    for (size_t i = 0; i < shown.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(shown[i].cls->getName(), wanted[i].cls->getName());
        // Common nodes are matched by class name alone. From base.size() on, the node must also
        // edit the expected object: the deformers, the materials table, then the plant itself
        // twice.
        if (i >= base.size())
        {
            EXPECT_EQ(shown[i].object, wanted[i].object);
        }
    }

    // Anything but a plant has no nodes here.
    Tree<ProjectableMesh> land(2, 2, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(PlantChildren(node, land).empty());
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(&Plant::gMetaClass_),
              &PlantHandler::gMetaClass_);
    EXPECT_EQ(node.get_menu_idr(), unsigned(IDR_PE_OBJECT_MENU));
}

TEST_F(PlantPages, LandingSetsThePlantDownOnTheLandscapeBelowIt)
{
    // Heights x + 2y over the grid.
    Tree<ProjectableMesh> land(6, 6, 0.0f, 0.0f, 1.0f, 1.0f);
    // These heights lie on one plane, so the height between grid points is the same whichever way
    // a grid square is split into triangles.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            land.set(i, j, float(i + 2 * j));
    // The plant leaves its unique_ptr here because it is next inserted into the landscape, and the
    // test does not delete it afterwards.
    auto* plant = MaterialPlant(0).release();
    plant->box = GBox(GBasicBox(Vector3D(1, 1, 0), Vector3D(2, 2, 1)));
    plant->root_offset = Vector3D(0.5, 0.5, 0);
    plant->need_rebuild_box(false);
    plant->set_loc_matr(Matrix3D::shift(Vector3D(0, 1, 5)));
    land.silent_insert(plant, false);

    PlantHandler node;
    node.set_object(plant);
    // Sent as a command and not called directly, so the entry that ties ID_PLANT_LANDING to the
    // handler is tested too. The result is true only if something handled the command.
    EXPECT_TRUE(node.OnCmdMsg(ID_PLANT_LANDING, CN_COMMAND, nullptr, nullptr));
    // The box corner (1, 1) and the offset 0.5 put the root point at (1.5, 1.5), and the shift by
    // 1 in y moves it to (1.5, 2.5). The ground there is 1.5 + 2 * 2.5 = 6.5, which the foot must
    // reach from its start at 5.
    const Vector3D foot = plant->get_loc_matr() * plant->get_root_point();
    EXPECT_NEAR(foot.z, 1.5 + 2 * 2.5, 1e-6);

    // Without a plant the command does nothing.
    PlantHandler empty;
    empty.set_object(&land);
    empty.OnRoLanding();
    EXPECT_EQ(empty.plant(), nullptr);
}

TEST_F(PlantPages, TheForkCheckFollowsTheManipulatorUntilTheUserClearsIt)
{
    auto plant = MaterialPlant(0);
    CellLocalManipulator::forkOption = 0;
    CellLocalManipulator::manipulatorOptions = CellLocalManipulator::SubTree;
    PlantEditorPage* shown = OpenPage(*plant);
    ASSERT_NE(shown, nullptr);
    shown->UpdateData(FALSE);
    EXPECT_FALSE(Checked(IDC_PLANT_FORK));
    EXPECT_TRUE(Checked(IDC_PLANT_SUB_TREE));

    CellLocalManipulator::forkOption = 1;
    shown->UpdateData(FALSE);
    EXPECT_TRUE(Checked(IDC_PLANT_FORK));
    // Cleared elsewhere: the page keeps its check.
    CellLocalManipulator::forkOption = 0;
    shown->UpdateData(FALSE);
    EXPECT_TRUE(Checked(IDC_PLANT_FORK));

    // The user clears it and picks "Branch": a command hands both over.
    Click(IDC_PLANT_FORK);
    Click(IDC_PLANT_BRANCH);
    Click(IDC_PLANT_COPY);
    // The option was 0 before the command as well, so this shows that the tick kept from earlier
    // was not handed back as 1.
    EXPECT_EQ(CellLocalManipulator::forkOption, 0);
    EXPECT_EQ(CellLocalManipulator::manipulatorOptions, CellLocalManipulator::Branch);
    shown->UpdateData(FALSE);
    EXPECT_FALSE(Checked(IDC_PLANT_FORK));
    EXPECT_TRUE(Checked(IDC_PLANT_BRANCH));
}

TEST_F(PlantPages, TheMaterialChooserOpensOnTheCellsMaterialAndRefusesNoChoice)
{
    struct Case
    {
        int material;   // the cell's before
        int pick;       // the list line chosen, -1 none
        int after;      // the cell's after
        bool okEnabled; // when the dialog opened
    } cases[] = {{1, 2, 2, true}, {1, -1, 1, true}, {7, -1, 7, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.material);
        auto plant = MaterialPlant(c.material);
        PlantEditorPage* shown = OpenPage(*plant);
        ASSERT_NE(shown, nullptr);
        CellLocalManipulator* editor = plant->getLocalManipulator();
        editor->active_cell = plant->root->at(0);
        // Starts at -2 because -1 is the list's own answer for no selection. A dialog whose list
        // was never read cannot pass for one with nothing selected.
        int selected = -2, lines = 0;
        bool okEnabled = false;
        std::string caption;
        const mrvtest::DialogRun run = mrvtest::ActInDialog(
            [&](HWND window)
            {
                char text[64] = {};
                ::GetWindowText(window, text, sizeof text);
                caption = text;
                HWND list = ::GetDlgItem(window, IDC_PLANT_MATERIAL_LIST);
                selected = int(::SendMessage(list, LB_GETCURSEL, 0, 0));
                lines = int(::SendMessage(list, LB_GETCOUNT, 0, 0));
                okEnabled = ::IsWindowEnabled(::GetDlgItem(window, IDOK)) != FALSE;
                // The closing commands are posted, so the dialog handles them after this function
                // has returned and not while it is still at work on the window.
                if (c.pick >= 0)
                {
                    ::SendMessage(list, LB_SETCURSEL, WPARAM(c.pick), 0);
                    ::PostMessage(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                    return;
                }
                // OK first (refused while nothing is selected), then Cancel.
                ::PostMessage(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                ::PostMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            },
            [&]
            {
                shown->OnSetMaterial();
                return true;
            });
        ASSERT_TRUE(run.opened);
        EXPECT_EQ(caption, "Select material");
        EXPECT_EQ(lines, 3);
        EXPECT_EQ(selected, c.material < 3 ? c.material : -1);
        EXPECT_EQ(okEnabled, c.okEnabled);
        EXPECT_EQ(plant->root->at(0)->data.material, c.after);
        // Cleared while the plant still exists, so no pointer to its cell is left in the
        // manipulator when the plant is destroyed at the end of the round.
        editor->active_cell = nullptr;
    }
}

TEST_F(PlantPages, SetMaterialDoesNothingWithoutACellOrMaterialsOrAPlant)
{
    Tree<ProjectableMesh> land(2, 2, 0.0f, 0.0f, 1.0f, 1.0f);
    auto noCell = MaterialPlant(0);
    // Built without the helper, so no table is set. The cell is made active all the same, which
    // leaves the materials as the one thing that is lacking.
    std::unique_ptr<Plant, GStreamableDestroyer> noMaterials(SamplePlants::Build(0));
    noMaterials->getLocalManipulator()->active_cell = noMaterials->root->at(0);
    auto emptyTable = MaterialPlant(0);
    emptyTable->set_materials(new MaterialsTable);
    emptyTable->getLocalManipulator()->active_cell = emptyTable->root->at(0);
    for (GObject* object :
         {static_cast<GObject*>(&land), static_cast<GObject*>(noCell.get()),
          static_cast<GObject*>(noMaterials.get()), static_cast<GObject*>(emptyTable.get())})
    {
        PlantEditorPage* shown = OpenPage(*object);
        ASSERT_NE(shown, nullptr);
        // No dialog is expected. The first function is there only to cancel one that opens after
        // all, so that the test fails and does not wait for a user.
        const mrvtest::DialogRun run = mrvtest::ActInDialog(
            [](HWND window) { ::PostMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); },
            [&]
            {
                shown->OnSetMaterial();
                return true;
            });
        EXPECT_FALSE(run.opened);
    }
    noMaterials->getLocalManipulator()->active_cell = nullptr;
    emptyTable->getLocalManipulator()->active_cell = nullptr;
}
