// The material editor's tool bars: the set box, the sample and render-type
// boxes and the colour button, the five preview switches; the main
// window's selection-filter and render-type boxes; the editor's document
// as an object of the scene and its creation.
#include "app/editor/PreviewViewPort.h"
#include "app/frame/ActionToolBar.h"
#include "app/material_editor/MaterialEditor.h"
#include "app/material_editor/MaterialEditorControls.h"
#include "app/material_editor/MaterialEditorSceneObject.h"
#include "app/materials/MaterialEditorModel.h"
#include "app/materials/tests/MaterialEditorStage.h"
#include "app/viewports/Creators.h"

#include "gui/pickers/GColorPicker.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/selection/SelectionFilters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using metest::MaterialEditorStage;
using metest::PressButton;

namespace
{
struct MaterialEditorBars : MaterialEditorStage
{
    // The base's constructor has already run and set the UI path to the scratch folder.
    MaterialEditorBars() { contexts.Init(); }
    ~MaterialEditorBars() override
    {
        // The chooser is a static pointer shared by all colour buttons, so a test's replacement
        // would otherwise reach the tests after it.
        GColorButton::PickColor = pickBefore;
        // Only the filter test fills this static list; for the others the delete meets null.
        // Setting it to null matters because that test starts by expecting no list.
        delete ObjectSelector::m_FilterList;
        ObjectSelector::m_FilterList = nullptr;
    }
    static AbstractCtrlOwner& Owner(const char* name)
    {
        AbstractCtrlOwner* owner = AbstractCtrlOwner::GetByName(GString(name));
        EXPECT_NE(owner, nullptr) << name;
        return *owner;
    }
    /// The owner's control on the editor's tool bars.
    template <class Control> Control* InBars(const char* name)
    {
        AbstractCtrlOwner& owner = Owner(name);
        // An owner can have controls in several windows at once, so the type alone is not enough.
        // IsChild also accepts deeper descendants, which lets controls inside the editor's tool
        // bars count.
        for (int i = 0; i < owner.getCtrlCount(); ++i)
            if (auto* control = dynamic_cast<Control*>(owner.getCtrl(i));
                control && editor.IsChild(control))
                return control;
        return nullptr;
    }
    static std::string Shown(CComboBox& combo)
    {
        // The window text of a combo box is what its field shows, which need not be an entry of
        // its list.
        CString text;
        combo.GetWindowText(text);
        return LPCSTR(text);
    }
    /// The control's notification as its tool bar passes it on.
    static void Notify(CWnd& control, int code)
    {
        // The arguments are those of WM_COMMAND: the control's id in the low word, the code in the
        // high word and the window handle as LPARAM. SetCurSel sends no notification by itself, so
        // the tests call this after it.
        LRESULT result = 0;
        AbstractCtrlOwner::ProcessCmdMsg(false, MAKEWPARAM(control.GetDlgCtrlID(), code),
                                         LPARAM(control.m_hWnd), &result);
    }
    // Null both when there is no set and when the set has no current material.
    MaterialItem* item() { return set() ? set()->getMaterialItem() : nullptr; }
    /// The icon's pixels, to tell whether it was rendered again.
    std::vector<uint32_t> Icon()
    {
        // Without a picture the result stays empty, so a test must first check that there are
        // pixels before comparing two icons.
        std::vector<uint32_t> pixels;
        PixelMap* map = item() ? item()->map : nullptr;
        for (int y = 0; map && y < map->get_height(); ++y)
            for (int x = 0; x < map->get_width(); ++x)
            {
                const RGB_Color c = map->get_pixel(x, y);
                // Packed as 0xRRGGBB, so pure red is 0xFF0000; alpha is left out of the
                // comparison.
                pixels.push_back(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
            }
        return pixels;
    }

    // Initialised with the fixture, before the test body can replace the chooser.
    bool (*pickBefore)(RGB_Color&, CWnd*) = GColorButton::PickColor;
};
} // namespace

TEST_F(MaterialEditorBars, TheSetBoxShowsNoneRenamesOnlyToAFreeLabelAndTheOthersFollow)
{
    ASSERT_TRUE(Window());
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(editor.toolbar(i), nullptr) << i;
    auto* box = InBars<CComboBox>("MaterialSetMECtrlOwner");
    ASSERT_NE(box, nullptr);
    // With no sets at all the box shows a placeholder and takes no input.
    EXPECT_EQ(Shown(*box), "None");
    EXPECT_FALSE(box->IsWindowEnabled());

    ASSERT_TRUE(PressButton<CreateMaterialSetMECommand>());
    ASSERT_TRUE(PressButton<CreateMaterialSetMECommand>());
    // The box is refilled by this call; the set created last is the current one and is shown.
    editor.ResetMaterialSetCombo();
    EXPECT_TRUE(box->IsWindowEnabled());
    EXPECT_EQ(Shown(*box), "Material Set 2");
    // A second box elsewhere, as on a floating copy of the bar.
    AbstractCtrlOwner& owner = Owner("MaterialSetMECtrlOwner");
    // Its parent is the main window, so the lookup in the editor's bars never returns this one.
    auto* other = dynamic_cast<CComboBox*>(owner.CreateCtrl(main, false, CPoint(0, 0), 0));
    ASSERT_NE(other, nullptr);

    // The edited set is the second, and this label belongs to the first. The rename must be
    // refused, or two sets would share a label.
    box->SetWindowText("Material Set 1");
    Notify(*box, CBN_EDITCHANGE);
    EXPECT_EQ(set()->getLabel(), GString("Material Set 2")) << "another set's label is taken";
    box->SetWindowText("Stones");
    Notify(*box, CBN_EDITCHANGE);
    EXPECT_EQ(set()->getLabel(), GString("Stones"));
    // Only the first box was notified, so its owner must have passed the new label to the other.
    EXPECT_EQ(Shown(*other), "Stones");

    // Choosing the first set makes it current, one step to undo.
    box->SetCurSel(0);
    Notify(*box, CBN_SELENDOK);
    EXPECT_EQ(sets().getMaterialSetIndex(), 0);
    EXPECT_EQ(Shown(*other), "Material Set 1");
    // The choice goes to the editor's own undo buffer, and one step brings back the index 1.
    own().Undo();
    EXPECT_EQ(sets().getMaterialSetIndex(), 1);
    // The stage destroys only the editor's window, and this box does not belong to it.
    other->DestroyWindow();
}

TEST_F(MaterialEditorBars, WithoutAMaterialThePreviewBoxesShowTheirDefaultsAndACancelKeepsTheColour)
{
    ASSERT_TRUE(Window());
    Fill(1);
    set()->setMaterialIndex(-1);
    // The index was changed directly on the set, so the controls learn of it only through this
    // call.
    editor.ResetMaterialCtrls();
    auto* sample = InBars<CComboBox>("PreviewSampleMECtrlOwner");
    auto* type = InBars<CComboBox>("PreviewRenderTypeMECtrlOwner");
    auto* colour = InBars<GColorButton>("PreviewBgColorMECtrlOwner");
    ASSERT_TRUE(sample && type && colour);
    EXPECT_EQ(Shown(*sample), "Sphere");
    EXPECT_EQ(Shown(*type), "Production");
    EXPECT_EQ(colour->get_color(), RGB_Color(0, 0, 0));

    set()->setMaterialIndex(0);
    // Written straight into the item: the boxes show neither value until they are reset.
    item()->background = RGB_Color(10, 20, 30);
    item()->sample = MaterialItem::Cube;
    editor.ResetMaterialCtrls();
    EXPECT_EQ(Shown(*sample), "Cube");
    EXPECT_EQ(colour->get_color(), RGB_Color(10, 20, 30));
    // Renders the icon once with the present settings, to have pixels for the comparisons below.
    editor.UpdateCurrentMap(true);
    const std::vector<uint32_t> icon = Icon();

    // Static because the chooser is a plain function pointer: a lambda that captures a local
    // variable could not be assigned to it.
    static int asked = 0;
    // This chooser changes the colour and then reports a cancel. A button that used the colour
    // without looking at the result would turn red.
    GColorButton::PickColor = [](RGB_Color& c, CWnd*)
    {
        ++asked;
        c = RGB_Color(255, 0, 0);
        return false;
    };
    Notify(*colour, BN_CLICKED);
    EXPECT_EQ(asked, 1) << "the chooser opened once";
    EXPECT_EQ(item()->background, RGB_Color(10, 20, 30));
    EXPECT_EQ(colour->get_color(), RGB_Color(10, 20, 30));
    EXPECT_EQ(Icon(), icon);

    GColorButton::PickColor = [](RGB_Color& c, CWnd*)
    {
        c = RGB_Color(255, 0, 0);
        return true;
    };
    // An accepted colour reaches the icon at once only with auto-update on; otherwise the icon
    // would wait for a refresh and the comparison below would fail.
    doc().setAutoUpdate(true);
    Notify(*colour, BN_CLICKED);
    EXPECT_EQ(item()->background, RGB_Color(255, 0, 0));
    EXPECT_NE(Icon(), icon) << "the icon shows the new background";

    // The enumerator serves as the list position, so the box's entries must keep the order of the
    // enumeration.
    type->SetCurSel(MaterialItem::DraftPreview);
    Notify(*type, CBN_SELENDOK);
    EXPECT_EQ(item()->render_type, MaterialItem::DraftPreview);
}

TEST_F(MaterialEditorBars, ThePreviewSwitchesRenderAsAutoUpdateAsksAndKeepTheBackLight)
{
    ASSERT_TRUE(Window());
    Fill(1);
    set()->setMaterialIndex(-1);
    // The commands are made here only to be asked for their state. Without a current material all
    // five are disabled, and pressing one returns false.
    EXPECT_FALSE(UpdatePreviewMECommand().isEnable());
    EXPECT_FALSE(AutoUpdatePreviewMECommand().isEnable());
    EXPECT_FALSE(PreviewBgMapMECommand().isEnable());
    EXPECT_FALSE(PreviewSceneLtMECommand().isEnable());
    EXPECT_FALSE(PreviewBackLtMECommand().isEnable());
    EXPECT_FALSE(PressButton<PreviewBgMapMECommand>());

    set()->setMaterialIndex(0);
    // With auto-update off, only the refresh button renders, so each change of the icon can be
    // traced to one press.
    doc().setAutoUpdate(false);
    ASSERT_TRUE(PressButton<UpdatePreviewMECommand>());
    const std::vector<uint32_t> plain = Icon();
    ASSERT_FALSE(plain.empty());
    // The starting state is remembered rather than assumed, as the test needs only that the switch
    // turns it over.
    const bool checker = item()->checkerboard;
    ASSERT_TRUE(PressButton<PreviewBgMapMECommand>());
    EXPECT_NE(item()->checkerboard, checker);
    EXPECT_EQ(PreviewBgMapMECommand().getCheck(), item()->checkerboard);
    EXPECT_EQ(Icon(), plain) << "auto-update off: the icon waits for Refresh";
    ASSERT_TRUE(PressButton<UpdatePreviewMECommand>());
    const std::vector<uint32_t> board = Icon();
    EXPECT_NE(board, plain);

    // Switching auto-update on renders at once, switching it off does not.
    ASSERT_TRUE(PressButton<PreviewBgMapMECommand>());
    ASSERT_TRUE(PressButton<AutoUpdatePreviewMECommand>());
    EXPECT_TRUE(AutoUpdatePreviewMECommand().getCheck());
    EXPECT_EQ(Icon(), plain);
    // Changed behind the switches' back, so the item and its icon now disagree. If switching
    // auto-update off rendered, the icon would no longer equal the plain one.
    item()->checkerboard = !item()->checkerboard;
    doc().setAutoUpdate(true);
    ASSERT_TRUE(PressButton<AutoUpdatePreviewMECommand>());
    EXPECT_FALSE(doc().getAutoUpdate());
    EXPECT_EQ(Icon(), plain);

    // Under the scene's lights the back light is disabled and kept.
    item()->back_light = true;
    // The back light is on when the scene's lights take over: its button can't be pressed but
    // still shows as checked, and the second press below finds the value unchanged.
    ASSERT_TRUE(PressButton<PreviewSceneLtMECommand>());
    EXPECT_TRUE(item()->scene_lighting);
    EXPECT_FALSE(PreviewBackLtMECommand().isEnable());
    EXPECT_TRUE(PreviewBackLtMECommand().getCheck());
    ASSERT_TRUE(PressButton<PreviewSceneLtMECommand>());
    EXPECT_TRUE(PreviewBackLtMECommand().isEnable());
    EXPECT_TRUE(item()->back_light);
    // Filling the set ended by flushing this buffer, so any step found here would come from the
    // switches.
    EXPECT_FALSE(own().canUndo()) << "the switches are not undone";
}

TEST_F(MaterialEditorBars, TheFilterBoxWaitsForTheFiltersAndARenderTypeReachesNewPreviews)
{
    SelectionFilterCtrlOwner& filters =
        dynamic_cast<SelectionFilterCtrlOwner&>(Owner("SelectionFilterCtrlOwner"));
    ASSERT_EQ(ObjectSelector::m_FilterList, nullptr);
    // Without a filter list the owner makes no control and returns null, so its callers must
    // expect that.
    EXPECT_EQ(filters.CreateCtrl(main, false, CPoint(0, 0), 0), nullptr);
    // Builds the filter list, after which the same call succeeds.
    selector.Init();
    ASSERT_NE(ObjectSelector::m_FilterList, nullptr);
    auto* first = dynamic_cast<CComboBox*>(filters.CreateCtrl(main, false, CPoint(0, 0), 0));
    auto* second = dynamic_cast<CComboBox*>(filters.CreateCtrl(main, true, CPoint(0, 30), 0));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetCount(), int(ObjectSelector::m_FilterList->getCount()));
    // Position 1 becomes the active filter, and the second box follows without a notification of
    // its own.
    first->SetCurSel(1);
    Notify(*first, CBN_SELENDOK);
    EXPECT_EQ(ObjectSelector::m_FilterList->GetActiveFilter(), 1);
    EXPECT_EQ(second->GetCurSel(), 1);
    first->DestroyWindow();
    second->DestroyWindow();

    // The default is shared by the whole program, so it is put back at the end.
    const int before = PreviewViewPort::GetDefaultRenderType();
    // Starting from the draft type makes sure that choosing production is a real change.
    PreviewViewPort::SetDefaultRenderType(PreviewViewPort::DraftPreview);
    AbstractCtrlOwner& types = Owner("PreviewRenderTypeCtrlOwner");
    auto* box = dynamic_cast<CComboBox*>(types.CreateCtrl(main, false, CPoint(0, 0), 0));
    ASSERT_NE(box, nullptr);
    box->SetCurSel(PreviewViewPort::Production);
    Notify(*box, CBN_SELENDOK);
    // Made after the choice, since the default is what a new preview takes up. Production shows as
    // both the A-buffer and anti-aliasing being on.
    PreviewViewPort made;
    EXPECT_TRUE(made.UseABuffer());
    EXPECT_TRUE(made.UseAntiAliasing());
    box->DestroyWindow();
    PreviewViewPort::SetDefaultRenderType(before);
}

TEST_F(MaterialEditorBars, ADocumentInTheSceneIsEmptyAndNoToolMovesIt)
{
    // The count of the editor's own document, which the new object in the scene must leave alone.
    const long before = doc().getMaterialSets()->getCount();
    auto* command = new CreateMEObjectCommand;
    ASSERT_TRUE(command->Do());
    MaterialEditorObject* made = nullptr;
    // Walks the scene's objects and keeps the last one of this class.
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* object = g_cast<MaterialEditorObject>(it.object()))
            made = object;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getMaterialSets()->getCount(), 0);
    EXPECT_EQ(doc().getMaterialSets()->getCount(), before);
    // The document must get a selector item of its own class, whose zero restrictions leave the
    // shift, scale and rotate tools no direction to work in.
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(made);
    auto* document = dynamic_cast<MEObjectSelectorItem*>(item);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->getShiftRestrictions(), 0);
    EXPECT_EQ(document->getScaleRestrictions(), 0);
    EXPECT_EQ(document->getRotateRestrictions(), 0);
    // This is the scene's undo buffer, not the editor's own, because the command worked on the
    // scene.
    undo.Undo();

    // The vista point's creator runs its command and leaves the list.
    TessinVistaPointCreator creator;
    G3D_Object_List list;
    creator.create_objects(list);
    EXPECT_EQ(list.getCount(), 0);
}
