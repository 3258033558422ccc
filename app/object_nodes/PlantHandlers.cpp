/*
 * Puts a plant into the editor tree and turns clicks on its editor page into commands for the
 * plant's cell editor. A command button ends in send_command, which reads the page's controls,
 * stores the choices in the cell editor's static options and then delivers one shared event
 * carrying the command code. Those options belong to the class, not to a plant, so they outlive a
 * page and a newly loaded page picks them up. Setting a material bypasses the event: the page
 * opens a modal chooser that writes the chosen table index into the active cell.
 */
#include "app/object_nodes/PlantHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/shader_nodes/MaterialHandlers.h"
#include "gui/responders/GEvent.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/Cell.h"
#include "scene3d/vegetation/CellLocalManipulator.h"
#include "scene3d/vegetation/Plant.h"

G_IMPLEMENT_META(PlantHandler, ManipulatableColorObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(PlantEditorHandler, GEditorHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(PlantHandler, ModifyObjectHandler)
ON_COMMAND(ID_PLANT_LANDING, OnRoLanding)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(PlantEditorPage, PEPage)
ON_BN_CLICKED(IDC_PLANT_MANIPULATE, OnManipulate)
ON_BN_CLICKED(IDC_PLANT_CUT, OnCut)
ON_BN_CLICKED(IDC_PLANT_COPY, OnCopy)
ON_BN_CLICKED(IDC_PLANT_DELETE, OnDelete)
ON_BN_CLICKED(IDC_PLANT_PASTE, OnPaste)
ON_BN_CLICKED(IDC_PLANT_INSERT, OnInsert)
ON_BN_CLICKED(IDC_PLANT_SET_MATERIAL, OnSetMaterial)
END_MESSAGE_MAP()

namespace
{
const GEditorRegistrator gPlantEditor(&PlantHandler::gMetaClass_, &Plant::gMetaClass_);

/// The one event that carries the page's commands to the cell editors.
GEvent gPlantEditorCommand;
} // namespace

// ---- the plant node --------------------------------------------------------------------------

unsigned PlantHandler::get_menu_idr()
{
    return IDR_PE_OBJECT_MENU;
}

void PlantHandler::load_toolbar(GToolBarLoader& loader)
{
    loader.LoadToolBar(nullptr, IDS_TOOLBAR_PLANT, 0);
}

void PlantHandler::set_object(GObject* object)
{
    ManipulatableObjectHandler::set_object(object);
}

Plant* PlantHandler::plant() const
{
    return g_cast<Plant>(get_object());
}

void PlantHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    Plant* edited = plant();
    // Without a plant the node gets no children at all, not even the inherited ones.
    if (!edited)
        return;
    ManipulatableColorObjectHandler::collect_subnodes(children);
    if (edited->get_deformers())
        children.insert(
            GEditorHandler::CreateByClassName("DeformersListHandler", edited->get_deformers()));
    if (edited->get_materials())
    {
        // Made directly and given the table here, unlike the neighbours that are looked up by
        // class name.
        auto* materials = new MaterialsTableEditorHandler;
        materials->set_object(edited->get_materials());
        children.insert(materials);
    }
    // These two edit the plant itself.
    children.insert(GEditorHandler::CreateByClassName("AirBrushShadowHandler", nullptr));
    children.insert(GEditorHandler::CreateByClassName("CellsSelectionFilterHandler", nullptr));
}

void PlantHandler::OnRoLanding()
{
    if (Plant* edited = plant())
        edited->projectOnToMesh();
}

// ---- the plant-editor node -------------------------------------------------------------------

PEPage* PlantEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new PlantEditorPage(this, parent);
    // The page is handed out only once its window exists; on failure the caller gets null and has
    // nothing to free.
    if (!page->Create(IDD_PLANT_EDITOR, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void PlantEditorHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(object);
}

PlantEditorPage::PlantEditorPage(PlantEditorHandler* handler, CWnd* parent)
    : PEPage(IDD_PLANT_EDITOR, parent), m_handler(handler)
{
}

CellLocalManipulator* PlantEditorPage::manipulator() const
{
    // The cast is to CellTree, not Plant, so the page's cell commands need only a cell tree, while
    // OnSetMaterial also needs a plant for its materials.
    auto* tree = m_handler ? g_cast<CellTree>(m_handler->get_object()) : nullptr;
    return tree ? tree->getLocalManipulator() : nullptr;
}

void PlantEditorPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PLANT_SINGLE_CELL, m_single);
    DDX_Control(dx, IDC_PLANT_BRANCH, m_branch);
    DDX_Control(dx, IDC_PLANT_SUB_TREE, m_subTree);
    DDX_Control(dx, IDC_PLANT_FORK, m_forkCheck);
    // Only loading takes the static options, and it must do so before the DDX calls below copy the
    // members into the controls. When saving, the block is skipped so that the user's choices are
    // not replaced by the old options.
    if (!dx->m_bSaveAndValidate && manipulator())
    {
        if (CellLocalManipulator::forkOption)
            m_fork = 1;
        m_affected = CellLocalManipulator::manipulatorOptions;
    }
    DDX_Check(dx, IDC_PLANT_FORK, m_fork);
    // The radio value is the button's position in its group, counted from the first, so 0 means
    // the single cell; -1 would mean that no button is set.
    DDX_Radio(dx, IDC_PLANT_SINGLE_CELL, m_affected);
}

void PlantEditorPage::send_command(unsigned code)
{
    CellLocalManipulator* editor = manipulator();
    if (!editor)
        return;
    // The order matters: save the controls, store the options, then reload. Loading reads the
    // static options back, so if they were stored after it, a user switching from 0 to 2 would see
    // the button jump back to 0, and 0 would be sent. An unchecked fork box likewise stays off
    // only because forkOption is already 0 by then.
    UpdateData(TRUE);
    CellLocalManipulator::forkOption = m_fork ? 1 : 0;
    CellLocalManipulator::manipulatorOptions = uint16_t(m_affected);
    UpdateData(FALSE);
    // The event is shared by all pages, so both fields are set again for each command, right
    // before delivery.
    gPlantEditorCommand.what = GEvent::evCommand;
    gPlantEditorCommand.command = code;
    editor->handle_event(gPlantEditorCommand);
}

void PlantEditorPage::OnManipulate()
{
    send_command(CellLocalManipulator::ManipulateCell);
}
void PlantEditorPage::OnCut()
{
    send_command(CellLocalManipulator::CutElement);
}
void PlantEditorPage::OnCopy()
{
    send_command(CellLocalManipulator::CopyElement);
}
void PlantEditorPage::OnDelete()
{
    send_command(CellLocalManipulator::DeleteElement);
}
void PlantEditorPage::OnPaste()
{
    send_command(CellLocalManipulator::PasteElement);
}
void PlantEditorPage::OnInsert()
{
    send_command(CellLocalManipulator::InsertCell);
}

void PlantEditorPage::OnSetMaterial()
{
    auto* edited = m_handler ? g_cast<Plant>(m_handler->get_object()) : nullptr;
    CellLocalManipulator* editor = manipulator();
    // The chooser opens only when there is a cell to change and at least one material to offer;
    // otherwise the click does nothing.
    if (!edited || !editor || !editor->active_cell || !edited->get_materials() ||
        edited->get_materials()->getCount() == 0)
        return;
    SelectMaterialDialog dialog(this);
    // The dialog only borrows the plant and the cell; both must live until DoModal returns.
    dialog.plant = edited;
    dialog.cell = editor->active_cell;
    dialog.DoModal();
}

// ---- the material chooser --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SelectMaterialDialog, CDialog)
ON_LBN_SELCHANGE(IDC_PLANT_MATERIAL_LIST, OnSelectionChange)
END_MESSAGE_MAP()

SelectMaterialDialog::SelectMaterialDialog(CWnd* parent) : CDialog(IDD_SELECT_MATERIAL, parent) {}

void SelectMaterialDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PLANT_MATERIAL_LIST, m_list);
}

BOOL SelectMaterialDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.ResetContent();
    MaterialsTable* table = plant ? plant->get_materials() : nullptr;
    // An empty slot still gets a row, because OnOK stores the row number as the material index:
    // with slot 1 empty, the third row must still mean material 2.
    for (long i = 0; table && i < table->getCount(); ++i)
        m_list.AddString(table->at(i) ? table->at(i)->get_label().c_str() : "");
    // An index outside the table selects no row, which leaves OK disabled until the user picks
    // one.
    if (cell)
        m_list.SetCurSel(cell->data.material);
    // SetCurSel sends no selection notice, so the state of the OK button is set by hand here.
    OnSelectionChange();
    return TRUE;
}

void SelectMaterialDialog::OnSelectionChange()
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_list.GetCurSel() >= 0);
}

void SelectMaterialDialog::OnOK()
{
    const int chosen = m_list.GetCurSel();
    if (chosen < 0)
        return;
    // The cell changes only here, so cancelling leaves its material as it was.
    if (cell)
        cell->data.material = chosen;
    CDialog::OnOK();
}
