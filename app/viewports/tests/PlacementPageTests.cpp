// The placement pages of the property editor, driven through their fields:
// the move page in display units inside a moved group, the rotate page's
// axis and angle about the pivot, the scale page's size along the box's
// edges, the range and zero-axis checks and the refill while a drag holds
// the mouse; the pivot page's choices; the height page; the edit colours
// that become the object's own; the pages of an empty and of a multiple
// selection; the page command that undoes a page change to the exact
// matrix; and the placement pages' channels in the curve editor's tree.
// Expected matrices are worked out by hand in the tests.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackService.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/controls/TablePages.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PageCommands.h"
#include "app/editor/PropertiesEditor.h"
#include "app/keyframes/GCurveEditorTree.h"
#include "app/viewports/EditColorHandler.h"
#include "app/viewports/ManipulatorHandlers.h"
#include "app/viewports/PivotPages.h"
#include "app/viewports/SelectionStateHandlers.h"

#include "base/GSUSInfo.h"
#include "gui/NamesMapper.h"
#include "math/GBox.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/editing/Manipulator.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using commandtest::SceneFixture;

/// What the object pages give every movable object: a "Manipulator" node.
class PlacedObjectHandler : public GEditorHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override
    {
        children.insert(new ManipulatorHandler);
    }
    G_DECLARE_META()
};

G_IMPLEMENT_META(PlacedObjectHandler, GEditorHandler, &g_hAppModule)

namespace
{
constexpr double kPlacementPi = 3.14159265358979323846;

Matrix3D RotZ90Placed(double x, double y, double z)
{
    // Rows of a quarter turn about Z followed by the shift, written out.
    const double rows[16] = {0, -1, 0, x, 1, 0, 0, y, 0, 0, 1, z, 0, 0, 0, 1};
    return Matrix3D(rows);
}

void ExpectMatrixNear(const Matrix3D& got, const Matrix3D& want)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << "element " << i;
}

void ExpectVectorNear(const Vector3D& got, const Vector3D& want, double tolerance = 1e-12)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

/// The view scale: displayed value = scene value / scale (a custom unit of
/// `scale` metres, the scene in metres).
struct ViewScaleFor
{
    explicit ViewScaleFor(double scale) : before(GSUSInfo::GetViewInfo())
    {
        GSUSInfo::SUSViewInfo info = before;
        info.view = GSUSInfo::ViewCustom;
        info.custom = SUSUnit::Metres;
        info.customRatio = scale;
        GSUSInfo::SetViewInfo(info);
    }
    ~ViewScaleFor() { GSUSInfo::SetViewInfo(before); }
    GSUSInfo::SUSViewInfo before;
};

/// A 2-unit box with its pivot at its centre, in a group, and a property
/// editor showing the box's "Manipulator" branch.
struct PlacementPages : SceneFixture
{
    PlacementPages()
    {
        box->set_center(Vector3D(1, 1, 1));
        group->insert(box);
        doc->insert(group);
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 500, 600,
                                  nullptr, nullptr));
        EXPECT_TRUE(editor.CreateEditorWindow(&host));
        editor.ShowWindow(SW_SHOW);
        root->set_object(box);
        editor.set_root_handler(root);
        root->fill_subnodes();
    }
    ~PlacementPages() override
    {
        editor.set_current(nullptr, nullptr);
        editor.set_root_handler(nullptr);
        editor.DestroyWindow();
        host.DestroyWindow();
        ManipulatorParametres::Move = stepsBefore;
    }
    /// The child page of that class made current; its page.
    ManipulatorPEPage* Show(GEditorHandler* handler)
    {
        editor.make_current(handler);
        return dynamic_cast<ManipulatorPEPage*>(editor.get_current_page());
    }
    /// Types the texts into the page's fields and applies them.
    int Type(std::initializer_list<std::pair<unsigned, const char*>> entries)
    {
        PEPage* page = editor.get_current_page();
        for (const auto& [id, text] : entries)
            page->SetDlgItemText(int(id), text);
        return editor.get_current_handler()->get_data(*page);
    }
    Vector3D Shown(ManipulatorPEPage& page)
    {
        return Vector3D(page.values[0].get(), page.values[1].get(), page.values[2].get());
    }

    Box3D* box = new Box3D(Vector3D(0, 0, 0), Vector3D(2, 0, 0), Vector3D(0, 2, 0),
                           Vector3D(0, 0, 2), RGB_Color(0, 0, 0));
    G3D_Object* group = new G3D_Object;
    CWnd host;
    PropertiesEditor editor;
    ManipulatorHandler* root = new ManipulatorHandler;
    Vector3D stepsBefore = ManipulatorParametres::Move;
};
} // namespace

TEST_F(PlacementPages, TheMovePageTypesGlobalDisplayUnitsAndItsPageCommandUndoesExactly)
{
    ViewScaleFor hundred(100);
    group->set_loc_matr(RotZ90Placed(100, 200, 300));
    box->set_loc_matr(Matrix3D::shift(Vector3D(10, 0, 0)));
    const Matrix3D before = box->get_loc_matr();
    ManipulatorPEPage* page = Show(root->get_shift_handler());
    ASSERT_TRUE(page);
    // The pivot (11, 1, 1) in the group: turned to (-1, 11, 1), shifted.
    ExpectVectorNear(Shown(*page), Vector3D(0.99, 2.11, 3.01));
    // The step row belongs to the manipulator's own page.
    EXPECT_FALSE(page->GetDlgItem(IDC_MANIP_STEP_X)->IsWindowVisible());

    auto* command = new GeneralPEPageCommand;
    command->set_editor(&editor);
    // Global (100, 200, 300) is the group's origin: the pivot at the
    // group's (0, 0, 0), the box's matrix a shift by minus the pivot.
    ASSERT_EQ(
        Type({{IDC_MANIP_X, "1"}, {IDC_MANIP_Y, "2"}, {IDC_MANIP_Z, "3"}, {IDC_MANIP_STEP_X, "2"}}),
        1);
    ExpectMatrixNear(box->get_loc_matr(), Matrix3D::shift(Vector3D(-1, -1, -1)));
    EXPECT_DOUBLE_EQ(ManipulatorParametres::Move.x, 200);
    ASSERT_TRUE(command->Do());
    const Matrix3D after = box->get_loc_matr();

    ASSERT_TRUE(undo.canUndo());
    undo.Undo();
    EXPECT_EQ(box->get_loc_matr(), before);
    ExpectVectorNear(Shown(*page), Vector3D(0.99, 2.11, 3.01));
    undo.Redo();
    EXPECT_EQ(box->get_loc_matr(), after);
    // The stored step shows as typed.
    root->get_shift_handler()->set_data(*page);
    EXPECT_DOUBLE_EQ(page->values[ManipulatorPEPage::StepX].get(), 2);
}

TEST_F(PlacementPages, TheRotatePageReplacesTheRotationAboutThePivot)
{
    box->set_center(Vector3D(1, 0, 0));
    box->set_loc_matr(Matrix3D::shift(Vector3D(5, 0, 0)) *
                      Matrix3D::rot(Vector3D(1, 0, 0), kPlacementPi / 6));
    ManipulatorPEPage* page = Show(root->get_rotation_handler());
    ASSERT_TRUE(page);
    EXPECT_NEAR(page->values[ManipulatorPEPage::Angle].get(), 30, 1e-9);

    // 90 degrees about the parent's Z through the pivot (6, 0, 0): the 30
    // degrees about X are gone.
    ASSERT_EQ(
        Type({{IDC_MANIP_X, "0"}, {IDC_MANIP_Y, "0"}, {IDC_MANIP_Z, "2"}, {IDC_MANIP_ANGLE, "90"}}),
        1);
    ExpectMatrixNear(box->get_loc_matr(), RotZ90Placed(6, -1, 0));
    ExpectVectorNear(Shown(*page), Vector3D(0, 0, 1));
    EXPECT_NEAR(page->values[ManipulatorPEPage::Angle].get(), 90, 1e-9);

    // No turn at all is a turn of 8e-5 radians about the axis.
    box->set_center(Vector3D(0, 0, 0));
    box->set_loc_matr(Matrix3D::gHI);
    ASSERT_EQ(
        Type({{IDC_MANIP_X, "1"}, {IDC_MANIP_Y, "0"}, {IDC_MANIP_Z, "0"}, {IDC_MANIP_ANGLE, "0"}}),
        1);
    const double c = std::cos(8e-5), s = std::sin(8e-5);
    const double rows[16] = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
    ExpectMatrixNear(box->get_loc_matr(), Matrix3D(rows));
    ExpectVectorNear(Shown(*page), Vector3D(1, 0, 0), 1e-9);
    EXPECT_NEAR(page->values[ManipulatorPEPage::Angle].get(), 8e-5 * 180 / kPlacementPi, 1e-9);

    // A zero axis is refused with the warning; the matrix stays.
    const Matrix3D kept = box->get_loc_matr();
    mrvtest::MessageBoxAnswer boxes(IDOK);
    EXPECT_EQ(Type({{IDC_MANIP_X, "0"}, {IDC_MANIP_Y, "0"}, {IDC_MANIP_Z, "0"}}), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("The axis vector can't be zero."), std::string::npos);
    EXPECT_EQ(box->get_loc_matr(), kept);
}

TEST_F(PlacementPages, TheScalePageSizesAlongTheEdgesAboutThePivot)
{
    box->set_loc_matr(RotZ90Placed(3, 0, 0));
    ManipulatorPEPage* page = Show(root->get_scale_handler());
    ASSERT_TRUE(page);
    ExpectVectorNear(Shown(*page), Vector3D(2, 2, 2));
    const Vector3D pivot = box->get_shift_vector();

    ASSERT_EQ(Type({{IDC_MANIP_X, "1"}}), 1);
    ExpectVectorNear(ScaleHandler::GetSize(*box), Vector3D(1, 2, 2));
    ExpectVectorNear(box->get_shift_vector(), pivot);
    ExpectMatrixNear(box->get_loc_matr().get_rotate(), RotZ90Placed(0, 0, 0));
    // The pivot (1, 1, 1) turned to (-1, 1, 1), shifted to (2, 1, 1); X
    // scaled by a half about it.
    ExpectMatrixNear(box->get_loc_matr(), Matrix3D::shift(Vector3D(2, 1, 1)) *
                                              RotZ90Placed(0, 0, 0) * Matrix3D::scale(0.5, 1, 1) *
                                              Matrix3D::shift(Vector3D(-1, -1, -1)));

    const Matrix3D kept = box->get_loc_matr();
    mrvtest::MessageBoxAnswer boxes(IDOK);
    EXPECT_EQ(Type({{IDC_MANIP_X, "0"}}), 0);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(box->get_loc_matr(), kept);
}

TEST_F(PlacementPages, ARefillDuringADragShowsTheValuesAndOpensNoBox)
{
    ManipulatorPEPage* page = Show(root->get_scale_handler());
    ASSERT_TRUE(page);
    mrvtest::MessageBoxAnswer boxes(IDOK);
    const struct
    {
        bool captured;
        size_t boxes;
    } drags[] = {{true, 0}, {false, 1}};
    double length = 4;
    for (const auto& drag : drags)
    {
        page->SetDlgItemText(IDC_MANIP_X, "0");
        if (drag.captured)
            editor.SetCapture();
        box->set_loc_matr(Matrix3D::scale(length / 2, 1, 1));
        if (drag.captured)
            ::ReleaseCapture();
        EXPECT_EQ(boxes.boxes().size(), drag.boxes) << drag.captured;
        EXPECT_NEAR(page->values[ManipulatorPEPage::X].get(), length, 1e-12) << drag.captured;
        length += 2;
    }
}

TEST_F(PlacementPages, TheManipulatorsPagesFollowItsMode)
{
    std::unique_ptr<Manipulator, GStreamableDestroyer> manipulator(new Manipulator(box, true));
    manipulator->change_regime(Manipulator::ScaleRegime);
    auto* branch = new ManipulatorEditorHandler;
    branch->set_object(manipulator.get());
    editor.set_current(nullptr, nullptr);
    editor.set_root_handler(branch);
    root = nullptr;
    branch->fill_subnodes();
    // The first showing of the move page turns the editor to the mode's
    // page, with the step row shown.
    editor.make_current(branch->get_shift_handler());
    EXPECT_TRUE(mrvtest::PumpMessagesUntil(
        [&] { return editor.get_current_handler() == branch->get_scale_handler(); }));
    EXPECT_TRUE(editor.get_current_page()->GetDlgItem(IDC_MANIP_STEP_X)->IsWindowVisible());
    // From then on the move page switches the manipulators to moving, and
    // a mode set elsewhere turns the editor.
    editor.make_current(branch->get_shift_handler());
    EXPECT_EQ(Manipulator::Regime(), Manipulator::MoveRegime);
    manipulator->change_regime(Manipulator::RotateRegime);
    EXPECT_EQ(editor.get_current_handler(), branch->get_rotation_handler());
}

TEST_F(PlacementPages, ThePivotPageMovesThePivotAndFindsItsChoiceAgain)
{
    ViewScaleFor ten(10);
    box->set_loc_matr(Matrix3D::shift(Vector3D(10, 0, 0)));
    GEditorHandler* pivotHandler = root->get_subnodes()->at(3);
    editor.make_current(pivotHandler);
    auto* page = dynamic_cast<CPESetCenterDialog*>(editor.get_current_page());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->choice, CPESetCenterDialog::BoxCentre);
    ExpectVectorNear(Vector3D(page->x.get(), page->y.get(), page->z.get()),
                     Vector3D(1.1, 0.1, 0.1));
    EXPECT_TRUE(page->GetDlgItem(IDC_PIVOT_X)->GetStyle() & ES_READONLY);

    // "Define" with the global point (1, 0.2, 0) in display units: the
    // box's own (0, 2, 0), which is no predefined point.
    page->CheckRadioButton(IDC_PIVOT_BOX_CENTER, IDC_PIVOT_DEFINE, IDC_PIVOT_DEFINE);
    page->UpdateData(TRUE);
    page->UpdateData(FALSE);
    page->SetDlgItemText(IDC_PIVOT_X, "1");
    page->SetDlgItemText(IDC_PIVOT_Y, "0.2");
    page->SetDlgItemText(IDC_PIVOT_Z, "0");
    ASSERT_EQ(pivotHandler->get_data(*page), 1);
    ExpectVectorNear(box->get_center(), Vector3D(0, 2, 0));
    EXPECT_EQ(page->choice, CPESetCenterDialog::Defined);

    // A pivot at a predefined point selects its choice whenever the page
    // is filled.
    const struct
    {
        Vector3D pivot;
        int choice;
    } pivots[] = {{{1, 1, 0}, CPESetCenterDialog::BottomCentre},
                  {{0, 0, 0}, CPESetCenterDialog::Origin},
                  {{1, 1, 1}, CPESetCenterDialog::BoxCentre}};
    for (const auto& k : pivots)
    {
        box->set_center(k.pivot);
        EXPECT_EQ(page->choice, k.choice) << k.choice;
    }
}

TEST_F(PlacementPages, EmptyAndMultipleSelectionsShowWhyNothingIsEdited)
{
    GString names;
    ASSERT_TRUE(names.loadString(g_hAppModule, IDS_NAMES_TABLE_RENDERING));
    NamesMapper::Initialize(CString(names.c_str()));
    auto* other = new G3D_Object;
    doc->insert(other);
    SelectorItemList none, two;
    two += box;
    two += other;
    const struct
    {
        SelectorItemList* list;
        const char* node;
        const char* text;
    } selections[] = {{&none, "No selection", "No object selected"},
                      {&two, "Multiple selection", "Multiple objects selected "}};
    for (const auto& k : selections)
    {
        MultipleSelectionHandler list;
        list.set_object(k.list);
        list.fill_subnodes();
        ASSERT_TRUE(list.get_subnodes());
        ASSERT_EQ(list.get_subnodes()->getCount(), 1);
        GEditorHandler* child = list.get_subnodes()->at(0);
        EXPECT_EQ(std::string(child->get_node_text()), k.node);
        std::unique_ptr<PEPage> page(child->get_editor(&editor));
        ASSERT_TRUE(page);
        char text[64] = {};
        ::GetWindowText(::GetWindow(page->m_hWnd, GW_CHILD), text, sizeof text);
        EXPECT_STREQ(text, k.text);
        page->DestroyWindow();
    }
    MultipleSelectionHandler notAList;
    notAList.set_object(box);
    notAList.fill_subnodes();
    EXPECT_EQ(notAList.get_object(), nullptr);
    EXPECT_TRUE(!notAList.get_subnodes() || notAList.get_subnodes()->getCount() == 0);
}

TEST_F(PlacementPages, TheHeightPageChangesOnlyTheGlobalHeight)
{
    ViewScaleFor ten(10);
    group->set_loc_matr(RotZ90Placed(100, 200, 300));
    box->set_loc_matr(Matrix3D::shift(Vector3D(10, 0, 0)));
    const Vector3D before = group->get_loc_matr() * box->get_shift_vector();
    GEditorHandler* height = root->get_subnodes()->at(4);
    ASSERT_TRUE(height);
    EXPECT_STREQ(height->getMetaClass()->getName(), "LandingHandler");
    editor.make_current(height);
    ASSERT_TRUE(editor.get_current_page());
    CString shown;
    editor.get_current_page()->GetDlgItemText(IDC_LANDING_HEIGHT, shown);
    EXPECT_STREQ(shown, "30.1");

    editor.get_current_page()->SetDlgItemText(IDC_LANDING_HEIGHT, "-5");
    ASSERT_EQ(height->get_data(*editor.get_current_page()), 1);
    ExpectVectorNear(group->get_loc_matr() * box->get_shift_vector(),
                     Vector3D(before.x, before.y, -50), 1e-9);
}

TEST_F(PlacementPages, AChosenEditColourBecomesTheObjectsOwn)
{
    const RGB_Color red(255, 0, 0), blue(0, 0, 255);
    const struct
    {
        unsigned colourId, switchId;
        long entry;
        bool (GResponder::*fromParent)() const;
        void (GResponder::*setFromParent)(bool);
    } colours[] = {{IDC_OBJECT_COLOR_NORMAL, IDC_OBJECT_COLOR_NORMAL_PARENT,
                    GObjectColorHandler::NormalEntry, &GResponder::use_parent_color,
                    &GResponder::set_use_parent_color},
                   {IDC_OBJECT_COLOR_SELECTED, IDC_OBJECT_COLOR_SELECTED_PARENT,
                    GObjectColorHandler::SelectionEntry, &GResponder::use_parent_select_color,
                    &GResponder::set_use_parent_select_color}};
    for (const auto& k : colours)
    {
        group->set_palette_entry(k.entry, red);
        (box->*k.setFromParent)(true);
        GObjectColorHandler handler;
        handler.set_object(box);
        std::unique_ptr<PEPage> page(handler.get_editor(&host));
        ASSERT_TRUE(page);
        handler.set_data(*page);
        auto& table = static_cast<TablePEPage&>(*page);
        EXPECT_EQ(table.value_of(k.switchId)->number, 1) << k.entry;
        table.value_of(k.colourId)->colour = blue;
        page->UpdateData(FALSE);
        ASSERT_EQ(handler.get_data(*page), 1);
        EXPECT_FALSE((box->*k.fromParent)()) << k.entry;
        const RGB_Color own = box->get_palette_entry(k.entry);
        EXPECT_TRUE(own.red == 0 && own.green == 0 && own.blue == 255) << k.entry;
        page->DestroyWindow();
    }
}

TEST_F(PlacementPages, TheEditorShowsTheBranchOfAnObjectInDisplayUnits)
{
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
    const GEditorRegistrator boxes(&PlacedObjectHandler::gMetaClass_, &Box3D::gMetaClass_);
    ViewScaleFor hundred(100);
    group->set_loc_matr(RotZ90Placed(100, 200, 300));
    box->set_loc_matr(Matrix3D::shift(Vector3D(10, 0, 0)));
    box->set_label("box");
    editor.set_current(nullptr, nullptr);
    editor.set_root_handler(nullptr);
    root = nullptr;
    editor.set_new_object(box, false, true);
    GEditorHandler* top = editor.get_root_handler();
    ASSERT_TRUE(top && top->get_subnodes() && top->get_subnodes()->getCount() == 1);
    auto* branch = dynamic_cast<ManipulatorHandler*>(top->get_subnodes()->at(0));
    ASSERT_TRUE(branch && branch->get_subnodes());
    EXPECT_EQ(std::string(branch->get_node_text()), "Manipulator");
    const char* const labels[] = {"Move", "Scale", "Rotate", "Object Pivot",
                                  "Height above Surface"};
    ASSERT_EQ(branch->get_subnodes()->getCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(branch->get_subnodes()->at(i)->get_node_text()), labels[i]);
    // The tree holds the branch and its five pages below the object's
    // root, which has no item of its own.
    EXPECT_EQ(editor.handler_tree().GetCount(), 6u);

    editor.make_current(branch->get_shift_handler());
    CString shown;
    editor.get_current_page()->GetDlgItemText(IDC_MANIP_Y, shown);
    EXPECT_STREQ(shown, "2.11");
    EXPECT_TRUE(mrvtest::KeepWindowScreenshot(editor.m_hWnd, "move-page.png"));
    editor.make_current(branch->get_subnodes()->at(3));
    ASSERT_TRUE(dynamic_cast<CPESetCenterDialog*>(editor.get_current_page()));
    EXPECT_TRUE(mrvtest::KeepWindowScreenshot(editor.m_hWnd, "pivot-page.png"));
    editor.set_current(nullptr, nullptr);
    editor.set_root_handler(nullptr);
    NamesMapper::Reset();
    NamesMapper::Restore(namesBefore);
}

TEST_F(PlacementPages, ThePlacementPagesChannelsShowInTheCurveEditorsTree)
{
    ViewScaleFor scale(2.0);
    box->set_label("box");
    box->set_shift_vector(Vector3D(4, 6, 8));
    GCurveEditor& curves = GCurveEditor::getEditor();
    GCurveEditorTree pane;
    ASSERT_TRUE(pane.CreateEx(0, AfxRegisterWndClass(0), "tree", WS_POPUP, 0, 0, 200, 300, nullptr,
                              nullptr));
    curves.setPanes(&pane, nullptr);
    GCurveEditorSceneTree& tree = pane.getSceneTree();
    tree.updateObjectTree();

    // The box's channels, as the tree lists them: the move page's position,
    // the scale page's sizes, the height page's height; the rotate page has
    // none.
    struct Channel
    {
        std::string name;
        TrackServiceItem* item;
    };
    std::vector<Channel> channels;
    auto collect = [&](auto&& self, HTREEITEM parent) -> void
    {
        for (HTREEITEM child = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); child;
             child = tree.GetNextSiblingItem(child))
        {
            auto* node = tree.nodeOf(child);
            if (node && node->kind == GCurveEditorSceneTree::CENode::Track)
            {
                auto* item = static_cast<TrackServiceItem*>(node->subject);
                if (item->get_track() == &box->get_position_track() ||
                    item->get_track() == &box->get_rot_scale_track())
                    channels.push_back({std::string(LPCSTR(tree.GetItemText(child))), item});
            }
            self(self, child);
        }
    };
    collect(collect, nullptr);
    const struct
    {
        const char* name;
        RGB_Color colour;
        double shown; ///< at frame 0, in display units
    } want[] = {{"X ", GCurveEditor::getRColor(), 2},
                {"Y ", GCurveEditor::getGColor(), 3},
                {"Z ", GCurveEditor::getBColor(), 4},
                {"Scale X ", GCurveEditor::getRColor(), 1},
                {"Scale Y ", GCurveEditor::getGColor(), 1},
                {"Scale Z ", GCurveEditor::getBColor(), 1},
                {"Height above zero", GCurveEditor::getDColor(), 4}};
    ASSERT_EQ(channels.size(), std::size(want));
    for (size_t i = 0; i < channels.size(); ++i)
    {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(channels[i].name, want[i].name);
        EXPECT_TRUE(channels[i].item->get_color() == want[i].colour);
        EXPECT_NEAR(channels[i].item->get_divider()->get_value(channels[i].item->get_track(), 0),
                    want[i].shown, 1e-9);
    }
    curves.setPanes(nullptr, nullptr);
    pane.DestroyWindow();
}
