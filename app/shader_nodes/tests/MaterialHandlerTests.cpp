// The material and materials-table nodes: which objects get them and the
// material node at the end of a renderable object's tree; shaders added
// with the replace question, in the picked order; the preview redrawn only
// when its settings change and its sample objects; drops of part shaders
// and materials; the copied material; the table's order, additions and
// moves with undo; the title page of flora contents.
#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "app/shader_nodes/MaterialHandlers.h"

#include "app/AppResource.h"
#include "app/editor/ObjectRepresentation.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/responders/GMover.h"
#include "gui/tests/ClassPickerUser.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/meshes/Cube.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/SoftSphere.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// A second class of the colour's type.
class MatTestColour : public Shader
{
public:
    // Passing MappingShader puts this class in conflict with ConstantColorShader, which is what
    // brings up the replace question.
    MatTestColour() : Shader(MappingShader) {}
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(MatTestColour, Shader, nullptr)

namespace
{
// Each entry pairs a class name with the text shown for it. The tests repeat these texts
// literally, in the replace question and when ticking classes in the picker, so a changed entry
// here must be changed there too.
const NamesMapperInitializer
    gMaterialTestNames(CString("ConstantColorShader=(Constant Color) MatTestColour=(Test Colour) "
                               "TuneHSVShader=(A Tune HSV) ConstantOpacityShader=(B Opacity) "
                               "PhongPhotometricShader=(C Phong)"));

/// An update request that notes whether it was enabled.
struct MaterialUpdateProbe : CCmdUI
{
    bool enabled = false;
    // Setting m_bEnableChanged tells MFC's DoUpdate that an update handler has decided. Left
    // unset, DoUpdate would call Enable again according to whether a command handler exists, and
    // overwrite the noted answer.
    void Enable(BOOL on) override
    {
        enabled = on != FALSE;
        m_bEnableChanged = TRUE;
    }
};

// Asks the target the way a menu would. With TRUE as second argument, a command that has no update
// handler is enabled if the target handles the command and disabled if it does not.
bool MaterialCommandEnabled(CCmdTarget& target, unsigned id)
{
    MaterialUpdateProbe probe;
    probe.m_nID = id;
    probe.m_nIndexMax = 1;
    probe.DoUpdate(&target, TRUE);
    return probe.enabled;
}

/// The classes of the material's children (their order is the
/// material's sorting by type).
std::set<const GMetaClass*> MaterialChildClasses(const Shader& material)
{
    std::set<const GMetaClass*> classes;
    for (long i = 0; i < material.getCount(); ++i)
        classes.insert(material.at(i)->getMetaClass());
    return classes;
}

/// The command-test scene with a property editor, message boxes answered.
struct MaterialNodes : SceneFixture
{
    // The sample type, the background settings and the copied material are static in
    // MaterialEditorHandler and outlive a test. Resetting them here gives each test the plain
    // sphere, no background colour and no copied material, whatever ran before.
    MaterialNodes()
    {
        EXPECT_TRUE(editor.CreateEditorWindow(main));
        editor.ShowWindow(SW_SHOW);
        DropClipboard();
        MaterialEditorHandler::sample_type = 0;
        MaterialEditorHandler::use_checker_board = 0;
        MaterialEditorHandler::use_background_color = 0;
        MaterialEditorHandler::background_color = GFColor(0.0f, 0.0f, 0.0f);
    }
    // Takes down the editor, then the preview window if there is one, and flushes the undo steps
    // afterwards, so the next test starts with an empty history.
    ~MaterialNodes() override
    {
        editor.DestroyWindow();
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
        undo.flush();
        DropClipboard();
    }
    static void DropClipboard()
    {
        // The copied material is destroyed through GStreamable and the static pointer cleared at
        // once. The constructor and the destructor both come through here, and a pointer left set
        // would be destroyed twice.
        if (MaterialEditorHandler::material_clipboard)
            GStreamable::Destroy(MaterialEditorHandler::material_clipboard);
        MaterialEditorHandler::material_clipboard = nullptr;
    }
    /// The object shown, its root node current; the root handler.
    GEditorHandler* Show(GObject& object)
    {
        // The root node is made current explicitly, so that the current page and the editor's
        // commands belong to the object itself. With no root handler the result is null, which
        // callers have to check.
        editor.set_new_object(&object, false, true);
        if (GEditorHandler* root = editor.get_root_handler())
            editor.make_current(root);
        return editor.get_root_handler();
    }
    MaterialEditorHandler* ShowMaterial(Shader& material)
    {
        // Null when the root handler is of another class, hence the assertion after each use.
        return dynamic_cast<MaterialEditorHandler*>(Show(material));
    }
    // get_current() is the index of the latest step, so one more gives the count: with nothing
    // stored it is -1 and the result 0, after three steps it is 2 and the result 3.
    int Steps() const { return undo.get_current() + 1; }

    PropertiesEditor editor;
};
} // namespace

TEST_F(MaterialNodes, ShadersWithoutAHandlerAndTablesGetTheirNodesAndAnObjectEndsWithItsMaterial)
{
    struct Case
    {
        const GMetaClass* object;
        const GMetaClass* handler;
    } cases[] = {
        {&Shader::gMetaClass_, &MaterialEditorHandler::gMetaClass_},
        {&MaterialsTable::gMetaClass_, &MaterialsTableEditorHandler::gMetaClass_},
    };
    // The handler is chosen from the object's class alone; no object or window is needed for this
    // part.
    for (const Case& c : cases)
        EXPECT_EQ(GEditorHandler::SelectEditorClassFor(c.object), c.handler) << c.object->getName();

    auto* material = new Shader(Shader::MaterialShader, "Stone");
    material->insert(new ConstantColorShader(RGB_Color(200, 10, 10)));
    material->insert(new ConstantOpacityShader(0.5f));
    auto* cube =
        new Cube(GBox(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1)));
    cube->new_shaders(material, true);
    GEditorHandler* root = Show(*cube);
    ASSERT_NE(root, nullptr);
    GEditorHandlerCollection* children = root->get_subnodes();
    ASSERT_NE(children, nullptr);
    ASSERT_GT(children->getCount(), 0);
    // The material node comes after whatever other nodes the cube has, so it is looked up from the
    // end rather than at a fixed index. The count was checked to be above zero first.
    GEditorHandler* last = children->at(children->getCount() - 1);
    ASSERT_NE(dynamic_cast<MaterialEditorHandler*>(last), nullptr);
    EXPECT_EQ(last->get_object(), material);
    // Its two children in the material's order; the caption is the label.
    ASSERT_NE(last->get_subnodes(), nullptr);
    ASSERT_EQ(last->get_subnodes()->getCount(), 2);
    EXPECT_EQ(last->get_subnodes()->at(0)->get_object(), material->at(0));
    EXPECT_EQ(last->get_subnodes()->at(1)->get_object(), material->at(1));
    EXPECT_EQ(std::string((const char*)last->get_node_text()), "Stone");
    editor.set_new_object(material, false, true);
    GStreamable::Destroy(cube);
}

TEST_F(MaterialNodes, AShaderOfAHeldTypeAsksAndOnlyYesReplacesTheChildInOneStep)
{
    Shader material(Shader::MaterialShader, "Brick");
    auto* present = new ConstantColorShader(RGB_Color(1, 2, 3));
    material.insert(present);
    MaterialEditorHandler* handler = ShowMaterial(material);
    ASSERT_NE(handler, nullptr);
    const std::string question =
        "Test Colour shader can not coexist with Constant Color shader. Replace old one?";
    // "yes" has to come last: the first two answers leave the old child in place, so the same
    // question comes up again, while "yes" swaps the child and would change the names in any later
    // question.
    struct Case
    {
        const char* what;
        int answer;
        bool replaced;
    } cases[] = {{"no", IDNO, false}, {"cancel", IDCANCEL, false}, {"yes", IDYES, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mrvtest::MessageBoxAnswer answer(c.answer);
        const int steps = Steps();
        auto* added = new MatTestColour;
        // Returns 1 when the shader went into the material and 0 when it was refused. A refused
        // shader still belongs to the caller, who destroys it below; an inserted one must not be
        // destroyed here.
        const int inserted = handler->insert_shader(added);
        ASSERT_EQ(answer.texts(), std::vector<std::string>{question});
        EXPECT_EQ(inserted, c.replaced ? 1 : 0);
        if (!inserted)
            GStreamable::Destroy(added);
        ASSERT_EQ(material.getCount(), 1);
        // The cast gives both branches a common type, as pointers to two sibling classes do not
        // convert to each other. The comparison is by address: the very object passed in is
        // expected, not a copy.
        EXPECT_EQ(material.at(0), c.replaced ? static_cast<Shader*>(added) : present);
        EXPECT_EQ(Steps(), steps + (c.replaced ? 1 : 0));
    }
    // One undo brings the old child back.
    undo.Undo();
    // The replacement was stored as a single step, so one undo removes the new child and restores
    // the same old object, not merely an equal one.
    ASSERT_EQ(material.getCount(), 1);
    EXPECT_EQ(material.at(0), present);
}

TEST_F(MaterialNodes, ThreePickedClassesGoInInThePickedOrderAndTheFirstIsVisited)
{
    Shader material(Shader::MaterialShader, "Moss");
    ASSERT_NE(ShowMaterial(material), nullptr);
    auto run = mrvtest::ActInDialog(
        [](HWND box) {
            // Runs while the picker opened by the command below is up; the texts are those
            // registered at the top for the three classes.
            mrvtest::TickClassesAndConfirm(box, {"A Tune HSV", "B Opacity", "C Phong"});
        },
        [&]
        {
            // Sent, not posted, so the call returns after the picker has closed and the shaders
            // are in, and the checks can follow directly.
            editor.SendMessage(WM_COMMAND, ID_PE_ADD, 0);
            return true;
        });
    ASSERT_TRUE(run.opened);
    ASSERT_EQ(material.getCount(), 3);
    // One undo step for each picked class, which the loop at the end relies on.
    EXPECT_EQ(Steps(), 3);
    // The dialog hands the picked classes over in the order it offers
    // them; undone one by one, the last of them goes first.
    GClassDictionary offered;
    CollectAllDescendantsMetaClasses(Shader::gMetaClass_, offered);
    // Each match is put at the front, so the list ends up reversed: classes offered as A, B, C are
    // stored as C, B, A. Its back is therefore the first one inserted, and walking it from the
    // front gives the order in which the undos remove them.
    std::vector<const GMetaClass*> order;
    for (int i = 0; i < offered.getCount(); ++i)
        for (const GMetaClass* mine :
             {&TuneHSVShader::gMetaClass_, &ConstantOpacityShader::gMetaClass_,
              &PhongPhotometricShader::gMetaClass_})
            if (offered.at(i) == mine)
                order.insert(order.begin(), mine);
    ASSERT_EQ(order.size(), 3u);
    Shader* first = nullptr;
    // The first insertion is looked up by class, not by index, because the material sorts its
    // children by type and position 0 need not hold the shader that went in first.
    for (long i = 0; i < material.getCount(); ++i)
        if (material.at(i)->getMetaClass() == order.back())
            first = material.at(i);
    ASSERT_NE(first, nullptr);
    editor.set_new_object(&material, false, true);
    ASSERT_NE(editor.get_current_handler(), nullptr);
    EXPECT_EQ(editor.get_current_handler()->get_object(), first);
    for (const GMetaClass* gone : order)
    {
        // The three classes differ, so each undo must shrink the set by exactly one. Together with
        // the absence of the expected class, this shows which shader was removed.
        const size_t before = MaterialChildClasses(material).size();
        undo.Undo();
        const std::set<const GMetaClass*> after = MaterialChildClasses(material);
        ASSERT_EQ(after.size() + 1, before);
        EXPECT_EQ(after.count(gone), 0u) << gone->getName();
    }
}

TEST_F(MaterialNodes, ThePreviewIsRedrawnOnlyWhenItsSettingsChange)
{
    Shader material(Shader::MaterialShader, "Clay");
    material.insert(new ConstantColorShader(RGB_Color(180, 120, 60)));
    ASSERT_NE(GEditorHandler::GetPreviewWnd(1), nullptr);
    MaterialEditorHandler* handler = ShowMaterial(material);
    ASSERT_NE(handler, nullptr);
    auto* page = dynamic_cast<MaterialTitleDlg*>(editor.get_current_page());
    ASSERT_NE(page, nullptr);
    // A redraw is recognised by a new sample object: get_data returns 1 in both cases, so the
    // address of the last sample is compared before and after. The old pointer is compared but not
    // read, since its object may be gone by then.
    const auto redrawn = [&](const std::function<void()>& change)
    {
        const G3D_Object* before = MaterialEditorHandler::LastSampleObject();
        change();
        EXPECT_EQ(handler->get_data(*page), 1);
        return MaterialEditorHandler::LastSampleObject() != before;
    };
    // The flag off: a colour alone redraws nothing.
    EXPECT_FALSE(redrawn([&] { page->background_button().set_color(RGB_Color(255, 0, 0)); }));
    // The red picked while the flag was off is still on the button, so ticking the box is the one
    // change here and is enough for a redraw.
    EXPECT_TRUE(redrawn([&] { page->CheckDlgButton(IDC_REPRESENTATION_USE_BACKGROUND, 1); }));
    EXPECT_EQ(MaterialEditorHandler::use_background_color, 1);
    // The flag on: a new colour redraws, the same one does not.
    EXPECT_TRUE(redrawn([&] { page->background_button().set_color(RGB_Color(0, 255, 0)); }));
    EXPECT_FALSE(redrawn([] {}));
    // The static holds a GFColor while the button was given an RGB_Color; converting it back lets
    // the two be compared as the same type.
    EXPECT_EQ(RGB_Color(MaterialEditorHandler::background_color), RGB_Color(0, 255, 0));
    // The preview took the rendering as the material's picture.
    EXPECT_NE(get_object_representation(&material), nullptr);
    // The material is a local, so the picture stored for it is removed while the object still
    // exists.
    set_object_representation(&material, nullptr);
}

TEST_F(MaterialNodes, EachSampleTypeBuildsItsObjectAndUnknownOnesThePlainSphere)
{
    Shader material(Shader::MaterialShader, "Glass");
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    ASSERT_NE(window, nullptr);
    MaterialEditorHandler* handler = ShowMaterial(material);
    ASSERT_NE(handler, nullptr);
    // The mesh column counts for spheres alone: types 0 and 2 both give a SoftSphere, the first as
    // a mesh and the second not. Types 3 to 5 give a plant and skip both flags. Type 9 stands for
    // an unknown value and must match the row of type 0.
    struct Case
    {
        int type;
        bool cube;
        bool mesh;
        const char* cell; // the sample plant's one cell, or none
    } cases[] = {{0, false, true, nullptr},       {1, true, false, nullptr},
                 {2, false, false, nullptr},      {3, false, false, "StumpCell"},
                 {4, false, false, "HermitLeaf"}, {5, false, false, "FuzzyCell"},
                 {9, false, true, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Set directly on the static, without the title page; set_sample_object then builds the
        // object for that type. The fixture's constructor puts the value back to 0 for the next
        // test.
        MaterialEditorHandler::sample_type = c.type;
        handler->set_sample_object();
        G3D_Object* sample = MaterialEditorHandler::LastSampleObject();
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->isForPreview(), 1);
        // Exactly one object in the list means that each new sample takes the place of the one
        // before it, rather than being added beside it.
        EXPECT_EQ(window->get_viewport()->rendering_list().getCount(), 1);
        EXPECT_EQ(window->get_viewport()->rendering_list().at(0), sample);
        if (c.cell)
        {
            // The plant wears a copy of the material as its only one.
            auto* plant = dynamic_cast<Plant*>(sample);
            ASSERT_NE(plant, nullptr);
            ASSERT_EQ(plant->root->getCount(), 1);
            EXPECT_STREQ(plant->root->at(0)->getMetaClass()->getName(), c.cell);
            ASSERT_EQ(plant->get_materials()->getCount(), 1);
            ASSERT_NE(plant->getMaterial(0), nullptr);
            // A different address with the same label shows that the plant got a copy and not the
            // edited material itself.
            EXPECT_NE(plant->getMaterial(0), &material);
            EXPECT_STREQ(plant->getMaterial(0)->get_label(), "Glass");
            // The plant keeps its material in its materials list, so the checks of shape and
            // shaders below apply to cubes and spheres.
            continue;
        }
        auto* sphere = dynamic_cast<SoftSphere*>(sample);
        EXPECT_EQ(dynamic_cast<Cube*>(sample) != nullptr, c.cube);
        if (!c.cube)
        {
            ASSERT_NE(sphere, nullptr);
            EXPECT_EQ(sphere->get_as_mesh(), c.mesh);
            EXPECT_EQ(sphere->get_radius(), 100.0);
        }
        // The sample wears a copy of the material.
        auto* renderable = dynamic_cast<RenderableObject*>(sample);
        ASSERT_NE(renderable, nullptr);
        ASSERT_NE(renderable->get_shaders(), nullptr);
        EXPECT_NE(renderable->get_shaders(), &material);
    }
}

TEST_F(MaterialNodes, DroppedPartShadersGoInAsCopiesAndAMaterialAfterThemIsIgnored)
{
    Shader material(Shader::MaterialShader, "Bark");
    MaterialEditorHandler* handler = ShowMaterial(material);
    ASSERT_NE(handler, nullptr);
    // The dropped shaders are locals that die with the test, so the material must take copies;
    // holding these very objects would leave it with children it cannot own.
    ConstantOpacityShader opacity(0.25f);
    PhongPhotometricShader phong;
    Shader other(Shader::MaterialShader, "Other");
    other.insert(new TuneHSVShader);
    {
        // The order of the dragged objects matters: part shaders come first here, so the material
        // dropped after them is passed over, and catchdrop still reports 1.
        GMover mover;
        mover.add_dragged_object(new StreamableDraggedObject(&opacity));
        mover.add_dragged_object(new StreamableDraggedObject(&phong));
        mover.add_dragged_object(new StreamableDraggedObject(&other));
        EXPECT_EQ(handler->catchdrop(&mover), 1);
    }
    ASSERT_EQ(MaterialChildClasses(material),
              (std::set<const GMetaClass*>{&ConstantOpacityShader::gMetaClass_,
                                           &PhongPhotometricShader::gMetaClass_}));
    EXPECT_NE(material.at(0), &opacity);
    EXPECT_NE(material.at(1), &phong);
    // One step for each of the two copied shaders and none for the ignored material.
    EXPECT_EQ(Steps(), 2);
    // A material first replaces the children, its label stays.
    {
        GMover mover;
        mover.add_dragged_object(new StreamableDraggedObject(&other));
        mover.add_dragged_object(new StreamableDraggedObject(&opacity));
        EXPECT_EQ(handler->catchdrop(&mover), 1);
    }
    // The TuneHSVShader of "Other" is the single child left: both earlier children are gone, and
    // the opacity shader dropped after the material was not added.
    EXPECT_EQ(MaterialChildClasses(material),
              std::set<const GMetaClass*>{&TuneHSVShader::gMetaClass_});
    EXPECT_EQ(std::string(material.get_label().c_str()), "Bark");
    // Replacing all children counts as one step, so the total goes from 2 to 3.
    EXPECT_EQ(Steps(), 3);
}

TEST_F(MaterialNodes, ReplaceMaterialWaitsForACopyAndThenTakesItsChildrenInOneStep)
{
    Shader source(Shader::MaterialShader, "Source");
    source.insert(new ConstantColorShader(RGB_Color(9, 9, 9)));
    source.insert(new ConstantOpacityShader(0.3f));
    Shader target(Shader::MaterialShader, "Target");
    target.insert(new PhongPhotometricShader);

    MaterialEditorHandler* handler = ShowMaterial(source);
    ASSERT_NE(handler, nullptr);
    // The fixture's constructor cleared the copied material, so there is nothing to replace with
    // yet.
    EXPECT_FALSE(MaterialCommandEnabled(*handler, ID_PE_REPLACE_MATERIAL));
    editor.SendMessage(WM_COMMAND, ID_PE_COPY_MATERIAL, 0);
    ASSERT_NE(MaterialEditorHandler::material_clipboard, nullptr);
    // Copying changes no object of the scene and so stores no undo step.
    EXPECT_EQ(Steps(), 0);

    // The copy sits in a static, so it survives the switch to another material and can be applied
    // there.
    handler = ShowMaterial(target);
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(MaterialCommandEnabled(*handler, ID_PE_REPLACE_MATERIAL));
    editor.SendMessage(WM_COMMAND, ID_PE_REPLACE_MATERIAL, 0);
    EXPECT_EQ(MaterialChildClasses(target),
              (std::set<const GMetaClass*>{&ConstantColorShader::gMetaClass_,
                                           &ConstantOpacityShader::gMetaClass_}));
    EXPECT_EQ(std::string(target.get_label().c_str()), "Target");
    EXPECT_EQ(Steps(), 1);
    // Both new children go and the old one returns with one undo, as the whole replacement is a
    // single step.
    undo.Undo();
    EXPECT_EQ(MaterialChildClasses(target),
              std::set<const GMetaClass*>{&PhongPhotometricShader::gMetaClass_});
    // The menu under a table offers Delete.
    EXPECT_EQ(handler->get_menu_idr(), unsigned(IDR_PE_MATERIAL_MENU));
}

// ---- the materials table -----------------------------------------------------------------------

namespace
{
struct MaterialsTableNodes : MaterialNodes
{
    MaterialsTableNodes()
    {
        // One-letter labels let Order() spell the whole table as a short string, "abc" at the
        // start.
        for (const char* name : {"a", "b", "c"})
            table.insert(new Shader(Shader::MaterialShader, name));
    }
    MaterialsTablePage* ShowTable()
    {
        Show(table);
        // Null when the current page is of another class. The pointer is worth fetching again
        // after a move or an undo, as the tests below do.
        return dynamic_cast<MaterialsTablePage*>(editor.get_current_page());
    }
    std::string Order() const
    {
        std::string order;
        for (long i = 0; i < table.getCount(); ++i)
            order += table.at(i)->get_label().c_str();
        return order;
    }
    static void Click(MaterialsTablePage& page, unsigned id)
    {
        // Sends what a button sends its parent when clicked: the id in the low word, BN_CLICKED in
        // the high word and the button's handle as LPARAM. The move is done when the call returns.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         LPARAM(page.GetDlgItem(int(id))->m_hWnd));
    }

    MaterialsTable table;
};
} // namespace

TEST_F(MaterialsTableNodes, UpOnTheFirstAndDnOnTheLastStoreNothingAndMovesUndoWithTheSelection)
{
    MaterialsTablePage* page = ShowTable();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->list().GetCount(), 3);
    // Up on "a" at index 0 and Down on "c" at index 2 have nowhere to go: both the order and the
    // undo history must stay as they were.
    page->list().SetCurSel(0);
    Click(*page, IDC_MATERIALS_UP);
    page->list().SetCurSel(2);
    Click(*page, IDC_MATERIALS_DOWN);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Order(), "abc");

    page->list().SetCurSel(0);
    Click(*page, IDC_MATERIALS_DOWN);
    page = dynamic_cast<MaterialsTablePage*>(editor.get_current_page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->list().GetCurSel(), 1);
    Click(*page, IDC_MATERIALS_DOWN);
    EXPECT_EQ(Order(), "bca");
    EXPECT_EQ(Steps(), 2);
    // The same path backwards: each undo restores the order before one click and selects the line
    // "a" stood on at that moment, 1 and then 0.
    const struct
    {
        const char* order;
        int selected;
    } back[] = {{"bac", 1}, {"abc", 0}};
    for (const auto& b : back)
    {
        undo.Undo();
        EXPECT_EQ(Order(), b.order);
        page = dynamic_cast<MaterialsTablePage*>(editor.get_current_page());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->list().GetCurSel(), b.selected);
    }
}

TEST_F(MaterialsTableNodes, AnUndoAfterThePageClosedBringsTheTablesPageBackFirst)
{
    MaterialsTablePage* page = ShowTable();
    ASSERT_NE(page, nullptr);
    page->list().SetCurSel(1);
    Click(*page, IDC_MATERIALS_DOWN);
    ASSERT_EQ(Order(), "acb");
    Shader elsewhere(Shader::MaterialShader, "elsewhere");
    // Showing another object closes the table's page, so the undo has no list to update until it
    // has brought the table back into the editor.
    Show(elsewhere);
    undo.Undo();
    EXPECT_EQ(Order(), "abc");
    EXPECT_EQ(editor.get_current_object(), &table);
    EXPECT_NE(dynamic_cast<MaterialsTablePage*>(editor.get_current_page()), nullptr);
}

TEST_F(MaterialsTableNodes, TheListsOrderIsAppliedAndOnlyMaterialsTheTableHoldsAreTaken)
{
    MaterialsTablePage* page = ShowTable();
    ASSERT_NE(page, nullptr);
    CListBox& list = page->list();
    // The list reversed by hand.
    std::vector<Shader*> lines;
    for (int i = 0; i < 3; ++i)
        lines.push_back(static_cast<Shader*>(list.GetItemDataPtr(i)));
    list.ResetContent();
    // Each line is added together with its material pointer, since get_data works out the new
    // order from the item data. AddString returns the index that the pointer is then attached to.
    for (int i = 2; i >= 0; --i)
        list.SetItemDataPtr(list.AddString(lines[size_t(i)]->get_label().c_str()),
                            lines[size_t(i)]);
    auto* handler = editor.get_current_handler();
    ASSERT_NE(handler, nullptr);
    ASSERT_EQ(handler->get_data(*page), 1);
    EXPECT_EQ(Order(), "cba");

    // A material taken out of the table meanwhile is not put back.
    Shader* gone = table.at(0);
    table.remove(gone);
    ASSERT_EQ(handler->get_data(*page), 1);
    EXPECT_EQ(Order(), "ba");
    GStreamable::Destroy(gone);
    // The line for "c" now points to a destroyed object, so get_data may compare that pointer with
    // the table's materials but must not read through it.
    ASSERT_EQ(handler->get_data(*page), 1);
    EXPECT_EQ(Order(), "ba");
    // One the list does not show yet stays in the table, at its end.
    table.insert(new Shader(Shader::MaterialShader, "d"));
    ASSERT_EQ(handler->get_data(*page), 1);
    // The lines still in both give "b" and "a"; "d", unknown to the list, follows them.
    EXPECT_EQ(Order(), "bad");
}

TEST_F(MaterialsTableNodes, AddNamesTheNewEntryUntitledAndADroppedUnnamedOneNewMaterial)
{
    ASSERT_NE(ShowTable(), nullptr);
    // Add on a table inserts a new material directly after the existing three, at index 3, with no
    // picker to answer.
    editor.SendMessage(WM_COMMAND, ID_PE_ADD, 0);
    ASSERT_EQ(table.getCount(), 4);
    EXPECT_EQ(std::string(table.at(3)->get_label().c_str()), "Untitled");
    EXPECT_TRUE(table.at(3)->isMaterial());

    Shader unnamed(Shader::MaterialShader);
    unnamed.set_label(nullptr);
    Shader named(Shader::MaterialShader, "Named");
    ConstantOpacityShader part;
    auto* handler = dynamic_cast<MaterialsTableEditorHandler*>(editor.get_root_handler());
    ASSERT_NE(handler, nullptr);
    GMover mover;
    mover.add_dragged_object(new StreamableDraggedObject(&named));
    mover.add_dragged_object(new StreamableDraggedObject(&part));
    EXPECT_EQ(handler->catchdrop(&mover), 1);
    // The table grows by one for two dragged objects: the named material is copied in, while the
    // opacity shader, not being a material, is left out.
    ASSERT_EQ(table.getCount(), 5);
    EXPECT_EQ(std::string(table.at(4)->get_label().c_str()), "Named");
    EXPECT_NE(table.at(4), &named);
    EXPECT_EQ(Steps(), 2);
    // One undo for the drop and one for the added entry lead back to the three original materials.
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(Order(), "abc");
}

// ---- the title page of flora contents ----------------------------------------------------------

namespace
{
// The callback is handed nothing but the contents, so the count is kept in a global, which the
// test sets to zero before use.
int gRefreshedContents = 0;
void CountContentsRefresh(Contents&)
{
    ++gRefreshedContents;
}
} // namespace

TEST_F(MaterialNodes, TypingOnTheTitlePageOfFloraContentsRenamesTheContents)
{
    FloraContents contents("Heath"); // with its material "Heath"
    ASSERT_NE(contents.get_material(), nullptr);
    contents.get_material()->insert(new ConstantColorShader(RGB_Color(90, 140, 40)));
    SetContentsPictureRefresh(&CountContentsRefresh);
    gRefreshedContents = 0;
    ASSERT_EQ(contents.get_representation_map(), nullptr);

    // The handler is used on its own here, without the properties editor, so the test itself
    // creates the page, fills it and deletes it at the end.
    MaterialEditorHandler handler;
    handler.set_object(&contents);
    ASSERT_EQ(handler.get_object(), &contents);
    PEPage* page = handler.get_editor(main);
    ASSERT_NE(page, nullptr);
    handler.set_data(*page);
    // The picture it had not had is stored in the contents.
    EXPECT_NE(contents.get_representation_map(), nullptr);
    // Filling the page stores the missing picture and calls the refresh callback once.
    EXPECT_EQ(gRefreshedContents, 1);

    // Setting the text makes the edit notify the page as typing would, and the contents are
    // renamed at once, without a call of get_data. An empty text is taken as a name too.
    page->SetDlgItemText(IDC_REPRESENTATION_NAME, "Heather");
    EXPECT_EQ(std::string(contents.get_name().c_str()), "Heather");
    page->SetDlgItemText(IDC_REPRESENTATION_NAME, "");
    EXPECT_EQ(std::string(contents.get_name().c_str()), "");
    // The callback is global state, so it is unhooked before the test ends; otherwise later tests
    // would still call the counter.
    SetContentsPictureRefresh(nullptr);
    page->DestroyWindow();
    delete page;
    set_object_representation(&contents, nullptr);
}
