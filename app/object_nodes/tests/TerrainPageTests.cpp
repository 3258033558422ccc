// The landscape's node and its pages: the grid size chosen among 2^n + 1
// points per side, the lines detail with its "Auto" switch, the commands
// that need a square grid, the move of the placement's scale into the grid
// that leaves every vertex and child where it was; the skin's values and
// rebuild option, and the modifiers below the skin, added as one step and
// switched all together.
#include "app/object_nodes/terrain/MeshModifierHandlers.h"
#include "app/object_nodes/terrain/TerrainHandlers.h"
#include "app/object_nodes/terrain/TerrainPages.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppResource.h"
#include "app/painter/LandPriorities.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/tests/ClassPickerUser.h"
#include "platform/program/DialogUser.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/GProjection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using editorpages::Probe;
using editorpages::Prompts;

/// Modifier classes of the tests, offered by the skin's "Add...", with a
/// node of their own.
class SkinTestModifier : public MeshModifierBehaviour
{
public:
    G_DECLARE_META()
};
// Two concrete classes are needed so that the picker can tick several at once and the tests can
// tell by meta class which modifier was attached or shown first.
class SkinTestModifierA : public SkinTestModifier
{
public:
    G_DECLARE_META()
};
class SkinTestModifierB : public SkinTestModifier
{
public:
    G_DECLARE_META()
};
class SkinTestModifierHandler : public MeshModifierHandler
{
public:
    G_DECLARE_META()
};
// The common base is abstract, so only the two classes below can be created, yet its meta class
// still serves to register one node class for both.
G_IMPLEMENT_ABSTRACT_META(SkinTestModifier, MeshModifierBehaviour, nullptr)
G_IMPLEMENT_META(SkinTestModifierA, SkinTestModifier, nullptr)
G_IMPLEMENT_META(SkinTestModifierB, SkinTestModifier, nullptr)
G_IMPLEMENT_META(SkinTestModifierHandler, GEditorHandler, nullptr)

namespace
{
// Registers the node class when the program starts, before any test runs. It is tied to the base
// class, so modifiers of class A and of class B both get a node of this kind under the skin.
const GEditorRegistrator gSkinTestModifierEditor(&SkinTestModifierHandler::gMetaClass_,
                                                 &SkinTestModifier::gMetaClass_);
} // namespace

namespace
{
struct TerrainSettings : editorpages::EditorPages
{
    TerrainSettings()
    {
        doc->insert(terrain);
        // The level of detail is a setting of the renderer shared by all tests, so it is fixed
        // here and put back in the destructor. Members are initialised before this body runs, so
        // lodBefore already holds the earlier value.
        GRenderer::SetAdaptiveLOD(kTerrainFullDetail);
    }
    ~TerrainSettings() override
    {
        // The editor lets go of the landscape here, before the base fixture is destroyed, so that
        // no page or node is still attached to it during the rest of the teardown.
        editor.set_new_object(nullptr, false, true);
        GRenderer::SetAdaptiveLOD(lodBefore);
    }
    GEditorHandler* ShowSettings()
    {
        return Show(*terrain, ZMatrixSettingsEditorHandler::gMetaClass_);
    }
    /// A grid of 33 x 20 points.
    void MakeOblong() { static_cast<ProjectableMesh&>(*terrain).changeNumberPoints(33, 20); }

    /// The mesh step as stored, not thinned for speed.
    static constexpr int kTerrainFullDetail = 101;
    const int lodBefore = GRenderer::GetAdaptiveLOD();
    /// 257 x 257 points.
    ZMatrix* terrain = new ZMatrix(8, 0, 0, 1, 1);
};

// The number in each name is the count of cells per side, one less than the points: IDC_MR_256
// stands for 257 x 257 points.
constexpr unsigned kTerrainSizeButtons[] = {IDC_MR_32,   IDC_MR_64,   IDC_MR_128,
                                            IDC_MR_256,  IDC_MR_512,  IDC_MR_1024,
                                            IDC_MR_2048, IDC_MR_4096, IDC_MR_8192};
} // namespace

TEST_F(TerrainSettings, TheGridSizeIsChosenAmongSquareGridsAndAppliedOnlyWhenItChanges)
{
    ASSERT_NE(ShowSettings(), nullptr);
    ASSERT_NE(dynamic_cast<MeshResolutionPage*>(Page()), nullptr);
    // The fixture's grid is made with 8, which gives 2^8 + 1 = 257 points per side and so checks
    // the button for 256.
    EXPECT_EQ(Checked(IDC_MR_256), BST_CHECKED);
    EXPECT_TRUE(Visible(IDC_MR_CONVERT)) << "the landscape's node shows it";
    Click(IDC_MR_1024);
    EXPECT_EQ(terrain->get_nu(), 1025);
    EXPECT_EQ(terrain->get_nv(), 1025);
    // One height is set as a mark. The point count would be 1025 after a second resize as well, so
    // only the mark can show that the second click left the grid alone.
    terrain->set(3, 4, 7.0f);
    ShowSettings();
    EXPECT_EQ(Checked(IDC_MR_1024), BST_CHECKED);
    Click(IDC_MR_1024);
    EXPECT_EQ(terrain->get_nu(), 1025);
    EXPECT_FLOAT_EQ(terrain->get_z(3, 4), 7.0f) << "applying again resizes nothing";
}

TEST_F(TerrainSettings, AnOblongGridShowsNoSizeAndCanBeNeitherClearedSmoothedNorGivenAreas)
{
    MakeOblong();
    ASSERT_NE(ShowSettings(), nullptr);
    // 33 is 2^5 + 1, but 20 is no such number and the sides differ, so no button matches, not even
    // the one for 32.
    for (unsigned id : kTerrainSizeButtons)
    {
        EXPECT_EQ(Checked(id), BST_UNCHECKED) << id;
        EXPECT_FALSE(Enabled(id)) << id;
    }
    // Entering the detail stores the whole page. With no size checked, that must not be taken as a
    // wish for another grid.
    EXPECT_TRUE(Enter(IDC_MESH_LINES_DETAIL, "50"));
    EXPECT_EQ(terrain->get_nu(), 33) << "the grid stays as it was";
    EXPECT_EQ(terrain->get_nv(), 20);

    ZMatrixEditorHandler node;
    node.set_object(terrain);
    for (unsigned id : {ID_ZMATRIX_CLEAR, ID_ZMATRIX_SMOOTH, ID_ZMATRIX_CREATE_AREA})
        EXPECT_FALSE(Probe(node, id).enabled) << id;
    // A single raised vertex is something both smoothing and clearing would change. The handlers
    // are called directly, past the greyed menu, so they have to refuse the oblong grid
    // themselves.
    terrain->set(1, 1, 5.0f);
    node.OnSmooth();
    node.OnClear();
    EXPECT_FLOAT_EQ(terrain->get_z(1, 1), 5.0f);
}

TEST_F(TerrainSettings, TheSkinCommandFollowsTheRebuildOptionAndDoesNothingWithoutItsPlugIn)
{
    ZMatrixEditorHandler node;
    node.set_object(terrain);
    EXPECT_TRUE(Probe(node, ID_ZMATRIX_SMOOTH).enabled);
    EXPECT_FALSE(Probe(node, ID_ZMATRIX_CREATE_AREA).enabled) << "no area context registered";
    // Option 0 means never, the value the page's "Never" button stores, and greys the command; 2,
    // on request, enables it.
    terrain->set_option_rebuild_skin(0);
    EXPECT_FALSE(Probe(node, ID_ZMATRIX_MAKE_SKIN).enabled);
    terrain->set_option_rebuild_skin(2);
    EXPECT_TRUE(Probe(node, ID_ZMATRIX_MAKE_SKIN).enabled);
    terrain->set(2, 2, 4.0f);
    const int steps = Steps();
    // The command is enabled at this point, but calling it still changes no height and leaves no
    // step; the same goes for the area command, which is greyed.
    node.OnMakeSkin();
    node.OnCreateArea();
    EXPECT_FLOAT_EQ(terrain->get_z(2, 2), 4.0f);
    EXPECT_EQ(Steps(), steps);

    // A node whose object is no landscape has to grey its commands instead of failing on the
    // object.
    G3D_Object other;
    ZMatrixEditorHandler none;
    none.set_object(&other);
    for (unsigned id : {ID_ZMATRIX_MAKE_SKIN, ID_ZMATRIX_CLEAR, ID_ZMATRIX_SMOOTH})
        EXPECT_FALSE(Probe(none, id).enabled) << id;
}

TEST_F(TerrainSettings, TheLinesDetailSetsAWholeMeshStepUnlessAutoAndRefusesValuesBelowOne)
{
    // "Auto" greys the detail field, so it has to be off before a value can be typed.
    terrain->setAutoDetails(false);
    ASSERT_NE(ShowSettings(), nullptr);
    EXPECT_TRUE(Enabled(IDC_MESH_LINES_DETAIL));
    ASSERT_TRUE(Enter(IDC_MESH_LINES_DETAIL, "30"));
    // The step is 100 divided by the detail, cut to a whole number: 100 / 30 = 3.33 gives 3. Shown
    // again, the page works back from the stored step, so the field reads 33.33 and not the 30
    // that was typed.
    EXPECT_EQ(terrain->get_mesh_step(), 3);
    ShowSettings();
    EXPECT_NEAR(Number(IDC_MESH_LINES_DETAIL), 100.0 / 3, 0.01);

    for (const char* refused : {"0", "0.5", "101", "x"})
    {
        ShowSettings();
        // The counter is set to zero for each value, so that exactly one prompt per refusal can be
        // checked.
        Prompts() = 0;
        const int steps = Steps();
        EXPECT_FALSE(Enter(IDC_MESH_LINES_DETAIL, refused)) << refused;
        EXPECT_EQ(Prompts(), 1) << refused;
        EXPECT_EQ(terrain->get_mesh_step(), 3) << refused;
        EXPECT_EQ(Steps(), steps) << refused;
    }

    ShowSettings();
    Click(IDC_MR_AUTO);
    EXPECT_TRUE(terrain->isAutoDetails());
    EXPECT_FALSE(Enabled(IDC_MESH_LINES_DETAIL));
    Click(IDC_MR_LOD);
    EXPECT_EQ(terrain->get_enable_lod(), true);
    EXPECT_FALSE(Enabled(IDC_MR_SHIELDING));
    GEditorHandler* node = ShowSettings();
    ASSERT_NE(Page(), nullptr);
    // A greyed field can still be given text by code. Stored through get_data, 10 would make the
    // step 100 / 10 = 10 if "Auto" did not keep the page from using it. "Auto" is then switched
    // off so that the step read is the stored one.
    Control(IDC_MESH_LINES_DETAIL)->SetWindowText("10");
    ASSERT_EQ(node->get_data(*Page()), 1);
    terrain->setAutoDetails(false);
    EXPECT_EQ(terrain->get_mesh_step(), 3) << "with \"Auto\" the step is kept";
}

TEST_F(TerrainSettings, ConvertingScaleToSizeKeepsEveryVertexAndChildWhereItWas)
{
    auto* small = new ZMatrix(2, 1, 2, 1, 1);
    doc->insert(small);
    // The grid has 2^2 + 1 = 5 points per side. Heights of 2u + v differ between (u, v) and (v, u)
    // off the diagonal, so mixed-up axes would show.
    for (unsigned short u = 0; u < small->get_nu(); ++u)
        for (unsigned short v = 0; v < small->get_nv(); ++v)
            small->set(u, v, float(u * 2 + v));
    // The centre lies away from the origin, and the placement below shifts, turns and scales by a
    // different factor on each axis, so that a conversion which ignored one of these would move
    // the vertices.
    small->set_center(Vector3D(3, 4, 5));
    const Matrix3D placed = Matrix3D::shift(Vector3D(10, -2, 1)) *
                            Matrix3D::rot(Vector3D(0, 0, 1), 0.5) * Matrix3D::scale(2, 3, 0.5);
    small->set_loc_matr(placed);
    auto* child = new G3D_Object;
    small->insert(child);
    child->set_loc_matr(Matrix3D::shift(Vector3D(1, 1, 1)));
    // Taken before the conversion, since the child's matrix is relative to the landscape and has
    // to change along with it for the child to stay in place.
    const Matrix3D childWorld = placed * child->get_loc_matr();
    const float dx = small->get_dx(), dy = small->get_dy();
    std::vector<Vector3D> before;
    for (unsigned short u = 0; u < small->get_nu(); ++u)
        for (unsigned short v = 0; v < small->get_nv(); ++v)
            before.push_back(placed * small->get_vertex(u, v));

    ConvertScaleToSize(*small);

    EXPECT_FLOAT_EQ(small->get_dx(), 2 * dx);
    EXPECT_FLOAT_EQ(small->get_dy(), 3 * dy);
    // The height at (4, 2) was 4 * 2 + 2 = 10, and the scale of 0.5 along z brings it to 5.
    EXPECT_FLOAT_EQ(small->get_z(4, 2), 0.5f * 10);
    const Vector3D scale = small->get_loc_matr().get_scale();
    EXPECT_NEAR(scale.x, 1, 1e-9);
    EXPECT_NEAR(scale.y, 1, 1e-9);
    EXPECT_NEAR(scale.z, 1, 1e-9);
    size_t k = 0;
    for (unsigned short u = 0; u < small->get_nu(); ++u)
        for (unsigned short v = 0; v < small->get_nv(); ++v, ++k)
        {
            // k runs through the vertices in the same u, v order in which before was filled; the
            // two loops have to stay alike. The tolerance is wider than the one for the scale
            // because heights and spacings are floats.
            const Vector3D now = small->get_loc_matr() * small->get_vertex(u, v);
            EXPECT_NEAR((now - before[k]).length(), 0, 1e-4) << u << "," << v;
        }
    const Vector3D origin(0, 0, 0);
    const Vector3D childNow = small->get_loc_matr() * child->get_loc_matr() * origin;
    EXPECT_NEAR((childNow - childWorld * origin).length(), 0, 1e-4);
}

TEST_F(TerrainSettings, TheLandscapeShowsItsSettingsSkinAndThenEveryMeshShader)
{
    terrain->attach(new MeshShader("Rock"));
    // Both shaders are of the same class, so the collection has to accept duplicates before the
    // second one is attached.
    terrain->get_shaders()->setDuplicates(true);
    terrain->attach(new MeshShader("Grass"));
    editor.set_new_object(terrain, false, true);
    GEditorHandler* root = editor.get_root_handler();
    ASSERT_NE(root, nullptr);
    GEditorHandlerCollection* children = root->get_subnodes();
    ASSERT_NE(children, nullptr);
    std::vector<std::string> tail;
    for (long i = 0; i < children->getCount(); ++i)
        tail.push_back(children->at(i)->getMetaClass()->getName());
    // Needed before the erase: with fewer than four nodes, tail.end() - 4 would point before the
    // start. Only the last four are compared, which leaves open what nodes come before them.
    ASSERT_GE(tail.size(), 4u);
    tail.erase(tail.begin(), tail.end() - 4);
    EXPECT_EQ(tail,
              (std::vector<std::string>{"ZMatrixSettingsEditorHandler", "ZMatrixSkinEditorHandler",
                                        "MeshShaderEditorHandler", "MeshShaderEditorHandler"}));
}

namespace
{
struct TerrainSkin : TerrainSettings
{
    GEditorHandler* ShowSkin() { return Show(*terrain, ZMatrixSkinEditorHandler::gMetaClass_); }
    /// A skeleton line over the landscape that shapes it.
    void AddLine()
    {
        auto* line = new BrokenLine3D();
        line->insert_last(Vector3D(10, 10, 5));
        line->insert_last(Vector3D(200, 10, 5));
        // This behaviour is what makes the line shape the landscape. The line runs from x = 10 to
        // x = 200 at y = 10 with a height of 5, so it passes over (100, 10), where the height is
        // read later.
        line->attach(new BrokLineLandModificator());
        doc->insert(line);
    }
    // Returns the pointer it was given, so a test can create, attach and keep a modifier in one
    // expression. The order of the calls is the order of the nodes under the skin.
    MeshModifierBehaviour* Attach(MeshModifierBehaviour* modifier)
    {
        terrain->attach_behaviour(modifier);
        return modifier;
    }
    static std::vector<bool> SwitchedOn(const std::vector<MeshModifierBehaviour*>& modifiers)
    {
        std::vector<bool> on;
        for (MeshModifierBehaviour* m : modifiers)
            on.push_back(m->get_enabled());
        return on;
    }
};

} // namespace

TEST_F(TerrainSkin, TheSkinValuesShowScaledAndAreStoredAsTheyShow)
{
    terrain->set_scale_time(0.35f);
    terrain->set_dispersion(0.73f);
    ASSERT_NE(ShowSkin(), nullptr);
    ASSERT_NE(dynamic_cast<SkinPage*>(Page()), nullptr);
    // The page shows the time scale times 10 as a whole number and the dispersion times 100: 0.35
    // shows as 3 and 0.73 as 73.
    EXPECT_EQ(Number(IDC_SKIN_EVOLUTION), 3);
    EXPECT_EQ(Number(IDC_SKIN_ROUGHNESS), 73);
    EXPECT_EQ(Checked(IDC_SKIN_SMART), BST_CHECKED);
    ASSERT_TRUE(Enter(IDC_SKIN_ROUGHNESS, "50"));
    // Only the roughness was edited, but the whole page is stored, so the evolution takes the
    // value it shows: 3 / 10 = 0.3 replaces the 0.35 set above.
    EXPECT_FLOAT_EQ(terrain->get_scale_time(), 0.3f);
    EXPECT_FLOAT_EQ(terrain->get_dispersion(), 0.5f);
    Click(IDC_SKIN_REQUEST);
    EXPECT_EQ(terrain->get_option_rebuild_skin(), 2);

    for (const char* refused : {"101", "-1", "x"})
    {
        ShowSkin();
        Prompts() = 0;
        const int steps = Steps();
        EXPECT_FALSE(Enter(IDC_SKIN_EVOLUTION, refused)) << refused;
        EXPECT_EQ(Prompts(), 1) << refused;
        EXPECT_FLOAT_EQ(terrain->get_scale_time(), 0.3f) << refused;
        EXPECT_EQ(Steps(), steps) << refused;
    }
}

TEST_F(TerrainSkin, MakeSkinNowNeedsSkeletonLinesAndARebuildOptionOtherThanNever)
{
    ASSERT_NE(ShowSkin(), nullptr);
    EXPECT_FALSE(Enabled(IDC_SKIN_MAKE_NOW)) << "no skeleton line";
    AddLine();
    ShowSkin();
    EXPECT_TRUE(Enabled(IDC_SKIN_MAKE_NOW));
    Click(IDC_SKIN_NEVER);
    // The button follows the click at once, without the page being shown again. Further down the
    // page is reopened to check that the stored option greys it too.
    EXPECT_FALSE(Enabled(IDC_SKIN_MAKE_NOW));
    EXPECT_EQ(terrain->get_option_rebuild_skin(), 0);
    ZMatrixEditorHandler node;
    node.set_object(terrain);
    EXPECT_FALSE(Probe(node, ID_ZMATRIX_MAKE_SKIN).enabled);
    ShowSkin();
    EXPECT_FALSE(Enabled(IDC_SKIN_MAKE_NOW));

    // An option the buttons do not name leaves it enabled.
    auto* page = dynamic_cast<SkinPage*>(Page());
    ASSERT_NE(page, nullptr);
    // An index of -1 selects none of the radio buttons, and UpdateData(FALSE) carries it from the
    // member to the controls.
    page->radio_index = -1;
    page->UpdateData(FALSE);
    EXPECT_TRUE(Enabled(IDC_SKIN_MAKE_NOW));

    Click(IDC_SKIN_SMART);
    Click(IDC_SKIN_MAKE_NOW);
    EXPECT_GT(terrain->get_z(100, 10), 1.0f) << "the line raised the skin";
}

TEST_F(TerrainSkin, AnOblongGridHasNoSkinNode)
{
    MakeOblong();
    // A null node is the expected answer here: the skin needs a square grid, while the settings
    // node stays for any grid.
    EXPECT_EQ(ShowSkin(), nullptr);
    EXPECT_NE(ShowSettings(), nullptr);
}

TEST_F(TerrainSkin, ModifiersPickedTogetherAreOneStepAndTheFirstOneIsShown)
{
    // Gives the two classes the names the dialog lists; the ticking below finds them by these
    // texts and not by their class names.
    NamesMapper::Initialize(
        CString("SkinTestModifierA=(Skin Test A) SkinTestModifierB=(Skin Test B)"));
    GEditorHandler* skin = ShowSkin();
    ASSERT_NE(skin, nullptr);
    const int steps = Steps();
    // The command opens a modal dialog and returns only when it is closed. The first function
    // therefore does the ticking from inside the open dialog, and the second one sends the command
    // that opens it.
    auto run = mrvtest::ActInDialog(
        [](HWND box) {
            mrvtest::TickClassesAndConfirm(box, {"Skin Test A", "Skin Test B"});
        },
        [&]
        {
            Command(*skin, ID_PE_ADD);
            return true;
        });
    ASSERT_TRUE(run.opened);
    std::vector<const GMetaClass*> attached;
    for (GBehaviour* b = terrain->get_behaviours(); b; b = b->get_next())
        if (g_cast<MeshModifierBehaviour>(b))
            attached.push_back(b->getMetaClass());
    // Both lists are sorted by address, so the comparison asks which classes were attached and not
    // in what order.
    std::sort(attached.begin(), attached.end());
    std::vector<const GMetaClass*> picked{&SkinTestModifierA::gMetaClass_,
                                          &SkinTestModifierB::gMetaClass_};
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(attached, picked);
    EXPECT_EQ(Steps(), steps + 1);
    GEditorHandler* current = editor.get_current_handler();
    ASSERT_NE(current, nullptr);
    ASSERT_NE(current->get_object(), nullptr);
    EXPECT_EQ(current->get_object()->getMetaClass(), &SkinTestModifierA::gMetaClass_);

    undo.Undo();
    // The landscape had no behaviours before the command, so an empty list means that the single
    // step held both modifiers.
    EXPECT_EQ(terrain->get_behaviours(), nullptr) << "one undo takes both away";
}

TEST_F(TerrainSkin, DisableAllSwitchesEveryModifierButNotThePriorities)
{
    std::vector<MeshModifierBehaviour*> modifiers{Attach(new SkinTestModifierA),
                                                  Attach(new SkinTestModifierB)};
    GEditorHandler* skin = ShowSkin();
    ASSERT_NE(skin, nullptr);
    // Called with 1, turn_off only reports and switches nothing: -1 while the modifiers are on, 2
    // once all of them are off. The command is what changes them.
    EXPECT_EQ(skin->turn_off(1), -1);
    EXPECT_NE(Probe(*skin, ID_PE_TURN_OFF).checked, 1);
    Command(*skin, ID_PE_TURN_OFF);
    EXPECT_EQ(SwitchedOn(modifiers), (std::vector<bool>{false, false}));
    // The node is looked up again after each command instead of using the old pointer, since the
    // tree may have been built anew.
    skin = Node(ZMatrixSkinEditorHandler::gMetaClass_);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->turn_off(1), 2);
    EXPECT_EQ(Probe(*skin, ID_PE_TURN_OFF).checked, 1);
    Command(*skin, ID_PE_TURN_OFF);
    EXPECT_EQ(SwitchedOn(modifiers), (std::vector<bool>{true, true}));

    // The children: the priorities first, then one node per modifier.
    skin = Node(ZMatrixSkinEditorHandler::gMetaClass_);
    ASSERT_NE(skin, nullptr);
    GEditorHandlerCollection* children = skin->get_subnodes();
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->getCount(), 3);
    EXPECT_TRUE(children->at(0)->isKindOf("ZMatrixModifiersPrioritiesHandler"));
    EXPECT_EQ(children->at(1)->get_object(), modifiers[0]);
    EXPECT_EQ(children->at(2)->get_object(), modifiers[1]);
}

TEST_F(TerrainSkin, ThePrioritiesPageListsThePostProcessModifiersWithTheirSwitches)
{
    MeshModifierBehaviour* low = Attach(new SkinTestModifierA);
    MeshModifierBehaviour* high = Attach(new SkinTestModifierB);
    // The priorities run against the order of attaching, so the list can show the second modifier
    // first only if it sorts by priority, highest on top.
    low->set_priority(1);
    high->set_priority(5);
    high->set_enabled(false);
    ASSERT_NE(Show(*terrain, ZMatrixModifiersPrioritiesHandler::gMetaClass_), nullptr);
    auto* page = dynamic_cast<GLandPrioritiesPEPage*>(Page());
    ASSERT_NE(page, nullptr);
    CListCtrl& list = page->priorities().list();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemData(0), DWORD_PTR(high));
    EXPECT_EQ(list.GetItemData(1), DWORD_PTR(low));
    // In a list view with check boxes, state image 1 is the empty box and 2 the ticked one. The
    // first row is the modifier switched off above.
    EXPECT_EQ(list.GetItemState(0, LVIS_STATEIMAGEMASK), unsigned(INDEXTOSTATEIMAGEMASK(1)));
    EXPECT_EQ(list.GetItemState(1, LVIS_STATEIMAGEMASK), unsigned(INDEXTOSTATEIMAGEMASK(2)));

    // Checked on the page, the modifier is switched on in one step, and
    // Up on the second row puts it first in another.
    const int steps = Steps();
    // Setting the state image makes the list notify its page just as a click on the box does, so
    // the switch and its undo step come from the page's own handler.
    list.SetItemState(0, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
    EXPECT_TRUE(high->get_enabled());
    EXPECT_EQ(Steps(), steps + 1);
    // The page and its list are fetched again because the step just made may have replaced them.
    page = dynamic_cast<GLandPrioritiesPEPage*>(Page());
    ASSERT_NE(page, nullptr);
    CListCtrl& shown = page->priorities().list();
    shown.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    page->priorities().upButton().SendMessage(BM_CLICK, 0, 0);
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_GT(low->get_priority(), high->get_priority());
}

TEST_F(TerrainSkin, ThePreviewLandscapeTakesTheSkinValuesAndItsOwnLine)
{
    ZMatrixSkinEditorHandler skin;
    ZMatrix* preview = skin.preview_landscape();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->get_nu(), 65);
    EXPECT_EQ(preview->get_nv(), 65);
    EXPECT_FLOAT_EQ(float(preview->get_x(0)), -500.0f);
    // 65 points from -500 at a spacing of 1000 / 65 = 15.38 make 64 cells, so the last point lies
    // at about 484.6.
    EXPECT_FLOAT_EQ(float(preview->get_dx()), 1000.0f / 65.0f);
    int lines = 0;
    for (long i = 0; i < preview->getCount(); ++i)
        lines += g_cast<ProjectableBrokenLine3D>(static_cast<GResponder*>(preview)->at(i)) ? 1 : 0;
    EXPECT_EQ(lines, 1);
    terrain->set_scale_time(0.6f);
    terrain->set_dispersion(0.2f);
    skin.set_object(terrain);
    skin.OnPreview();
    EXPECT_FLOAT_EQ(preview->get_scale_time(), 0.6f);
    EXPECT_FLOAT_EQ(preview->get_dispersion(), 0.2f);
    // The fixture's landscape is given no heights or lines in this test, and only its skin values
    // are expected in the preview, so a height above 100 has to come from the preview's own line.
    float highest = 0;
    for (unsigned short u = 0; u < preview->get_nu(); ++u)
        for (unsigned short v = 0; v < preview->get_nv(); ++v)
            highest = std::max(highest, float(preview->get_z(u, v)));
    EXPECT_GT(highest, 100.0f) << "its own line raised the preview";
    // The preview window exists only if OnPreview opened one; it is closed here so that it does
    // not stay open after the test.
    if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
        window->DestroyWindow();
}
