/*
 * Moves numbers between dialog pages and the cell a handler holds. An edit reaches
 * OnChangeParameter, which lets the handler's get_data copy the page into the cell and then
 * redraws the preview; set_data copies the other way with the page's loading flag raised, so that
 * filling the fields does not count as editing them. Finishing a page first has the source's
 * manager write the cell back and then finalizes that manager. ModuleSamplePlant owns the plant
 * being shown and takes it out of the preview before destroying it.
 */
#include "plugins/Sproutgram/CellSamplePages.h"
#include "plugins/Sproutgram/PlantTarget.h"
#include "plugins/Sproutgram/SproutgramModule.h"
#include "plugins/Sproutgram/SproutgramResource.h"

#include "app/editor/EditorNodes.h"
#include "base/GString.h"
#include "plugins/lsystem/LSystemView.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <iterator>

G_IMPLEMENT_META(HLeafHandler, GEditorHandler, &g_hSproutgramModule)
G_IMPLEMENT_META(FuzzyCellHandler, GEditorHandler, &g_hSproutgramModule)

namespace
{
// Each id is used twice, by its page's constructor and by the Create call in CellSamplePageOn; the
// two have to agree.
constexpr unsigned kLeafEditorDialog = 2262;
constexpr unsigned kFillEditorDialog = 264;
/// The fill types, in the order of their codes.
constexpr unsigned kFillTypeNames[] = {IDS_FILL_EMPTY, IDS_FILL_AIR_BRUSH, IDS_FILL_FIR_NEEDLES,
                                       IDS_FILL_PINE_NEEDLES};

// These two objects do their work in their constructors, when the module's statics are
// initialised: they pair each handler class with the cell class it edits.
const GEditorRegistrator gHermitLeafEditor(&HLeafHandler::gMetaClass_, &HermitLeaf::gMetaClass_);
const GEditorRegistrator gFuzzyCellEditor(&FuzzyCellHandler::gMetaClass_, &FuzzyCell::gMetaClass_);

// Builds a page and its window, or answers null with the page already deleted. The handler is set
// before Create, so that anything the page does while its window is being made can already reach
// it.
template <class Page> PEPage* CellSamplePageOn(unsigned dialog, CWnd* parent, GEditorHandler* owner)
{
    auto* page = new Page(parent);
    page->handler = owner;
    if (!page->Create(g_hSproutgramModule, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

/// The leaf's numbers in the page's order (Tx before Tz).
float* LeafFields(HermitLeaf& leaf, int index)
{
    // The order must match LeafEditorPage::kFieldIds and values, because all three are read with
    // the same index: 3 is Voz here, IDC_LEAF_VOZ there and values[3] on the page. The index is
    // not checked and must lie in 0 to 11.
    float* const fields[LeafEditorPage::kFields] = {&leaf.Tx,  &leaf.Tz,  &leaf.Vox, &leaf.Voz,
                                                    &leaf.Vtx, &leaf.Vtz, &leaf.Wox, &leaf.Woy,
                                                    &leaf.Woz, &leaf.Wtx, &leaf.Wty, &leaf.Wtz};
    return fields[index];
}

/// The cell's new shape reaches its end point and its plant's drawing.
void ReshapeSampleCell(Cell& cell)
{
    // The end point comes first, so that the plant is marked for redrawing with the cell already
    // in its new shape. A cell that belongs to no tree gets only the new end point.
    cell.update_apex();
    if (CellTree* tree = cell.data.tree)
        tree->invalidate();
}

/// The handler's load of the page, the fields' own changes ignored.
class LoadingSamplePage
{
public:
    // A page of another class gives a null pointer here, and the guard then does nothing.
    explicit LoadingSamplePage(PEPage& page) : m_page(dynamic_cast<CellSamplePage*>(&page))
    {
        if (m_page)
            m_page->loading = true;
    }
    // Clears the flag instead of restoring its earlier value, so two guards on the same page must
    // not be nested.
    ~LoadingSamplePage()
    {
        if (m_page)
            m_page->loading = false;
    }
    LoadingSamplePage(const LoadingSamplePage&) = delete;
    LoadingSamplePage& operator=(const LoadingSamplePage&) = delete;

private:
    CellSamplePage* m_page;
};
} // namespace

// ------------------------------------------------------------- the base page

CellSamplePage::CellSamplePage(CWnd* parent, unsigned dialogId) : PEPage(dialogId, parent) {}

// Null both for a page without a source view and for a view whose manager is of another kind;
// callers treat the two alike and skip the write-back.
PlantLSysManager* CellSamplePage::source_manager() const
{
    if (!source_view)
        return nullptr;
    return g_cast<PlantLSysManager>(source_view->get_manager());
}

void CellSamplePage::OnFinishEditing()
{
    if (PlantLSysManager* manager = source_manager())
        manager->finalize();
}

// The parsed value is dropped: it only decides whether the text is ready. The handler then reads
// the whole page again through the data exchange.
void CellSamplePage::OnFieldChanged(UINT id)
{
    if (loading)
        return;
    CString text;
    GetDlgItemText(int(id), text);
    double value = 0;
    if (GParseNumberText(text, value))
        OnChangeParameter();
}

void CellSamplePage::OnChangeParameter()
{
    // The loading flag is tested here as well as in OnFieldChanged, because the fill page's
    // message map calls this method directly. The handler is null until CellSamplePageOn sets it.
    if (!handler || loading)
        return;
    // The result is not used: when the page cannot be read the cell keeps its old numbers and the
    // preview is still drawn.
    handler->get_data(*this);
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    WorldViewPort* port = window ? window->get_viewport() : nullptr;
    if (!port)
        return;
    if (auto* cell = g_cast<Cell>(handler->get_object()))
    {
        ReshapeSampleCell(*cell);
        // Aims the view at the whole plant, not at the edited cell alone.
        if (CellTree* tree = cell->data.tree)
            port->look_at_object(tree, false, true);
    }
    // A rendering still running would keep its type.
    port->wait_rendering();
    port->set_renderer_type(RendererType::OpenGL);
    port->draw_scene(true);
}

// ------------------------------------------------------------------- the leaf

const unsigned LeafEditorPage::kFieldIds[kFields] = {
    IDC_LEAF_TX,  IDC_LEAF_TZ,  IDC_LEAF_VOX, IDC_LEAF_VOZ, IDC_LEAF_VTX, IDC_LEAF_VTZ,
    IDC_LEAF_WOX, IDC_LEAF_WOY, IDC_LEAF_WOZ, IDC_LEAF_WTX, IDC_LEAF_WTY, IDC_LEAF_WTZ};

// The range runs from 1477 to 1500, wider than the twelve field ids inside it. The finish button,
// 1476, lies just below it and needs its own entry.
BEGIN_MESSAGE_MAP(LeafEditorPage, CellSamplePage)
ON_CONTROL_RANGE(EN_CHANGE, LeafEditorPage::IDC_LEAF_TX, LeafEditorPage::IDC_LEAF_WTZ,
                 OnFieldChanged)
ON_BN_CLICKED(LeafEditorPage::IDC_LEAF_FINISH, OnFinishClicked)
END_MESSAGE_MAP()

LeafEditorPage::LeafEditorPage(CWnd* parent) : CellSamplePage(parent, kLeafEditorDialog) {}

void LeafEditorPage::DoDataExchange(CDataExchange* dx)
{
    CellSamplePage::DoDataExchange(dx);
    // All edits are attached before the first number is transferred. When the page is being
    // loaded, each transfer sets an edit's text and so raises EN_CHANGE, which is why loading has
    // to happen under LoadingSamplePage.
    for (int i = 0; i < kFields; ++i)
        DDX_Control(dx, int(kFieldIds[i]), m_edits[i]);
    for (int i = 0; i < kFields; ++i)
        DDX_Double(dx, int(kFieldIds[i]), values[i]);
}

void LeafEditorPage::OnFinishEditing()
{
    // The write-back must precede the base call, which finalizes the same manager.
    if (PlantLSysManager* manager = source_manager())
        manager->write_back_leaf();
    CellSamplePage::OnFinishEditing();
}

// ------------------------------------------------------------------- the fill

BEGIN_MESSAGE_MAP(FillEditorPage, CellSamplePage)
ON_EN_CHANGE(FillEditorPage::IDC_FILL_ANGLE, OnChangeParameter)
ON_EN_CHANGE(FillEditorPage::IDC_FILL_DENSITY, OnChangeParameter)
ON_EN_CHANGE(FillEditorPage::IDC_FILL_LENGTH, OnChangeParameter)
ON_EN_CHANGE(FillEditorPage::IDC_FILL_SEED, OnChangeParameter)
ON_CBN_SELCHANGE(FillEditorPage::IDC_FILL_TYPE, OnTypeChanged)
ON_BN_CLICKED(FillEditorPage::IDC_FILL_FINISH, OnFinishClicked)
END_MESSAGE_MAP()

FillEditorPage::FillEditorPage(CWnd* parent) : CellSamplePage(parent, kFillEditorDialog) {}

void FillEditorPage::DoDataExchange(CDataExchange* dx)
{
    CellSamplePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_FILL_TENSION, m_tensionEdit);
    DDX_Control(dx, IDC_FILL_LENGTH, m_lengthEdit);
    DDX_Control(dx, IDC_FILL_TYPE, m_type);
    DDX_Control(dx, IDC_FILL_DENSITY, m_densityEdit);
    // This limit goes to the edit control itself; the DDV_MinMaxDouble further down checks the
    // number once it has been transferred.
    DDV_MinMaxNumEdit(dx, m_densityEdit, 0, kMaxDensity);
    DDX_Control(dx, IDC_FILL_ANGLE, m_angleEdit);
    DDV_MinMaxNumEdit(dx, m_angleEdit, 0, kMaxAngle);
    DDX_Control(dx, IDC_FILL_SEED, m_seedEdit);
    DDX_Double(dx, IDC_FILL_ANGLE, angle);
    // A DDV check has to follow the DDX call of its own field, because on failure it returns the
    // focus to the control handled last. When the page is being saved, an angle of 181 fails here
    // and ends the exchange, so the density and the fields after it are not read.
    DDV_MinMaxDouble(dx, angle.get(), 0, kMaxAngle);
    DDX_Double(dx, IDC_FILL_DENSITY, density);
    DDV_MinMaxDouble(dx, density.get(), 0, kMaxDensity);
    DDX_Double(dx, IDC_FILL_LENGTH, length);
    DDX_Text(dx, IDC_FILL_SEED, seed);
    DDX_Double(dx, IDC_FILL_TENSION, tension);
}

void FillEditorPage::OnFinishEditing()
{
    if (PlantLSysManager* manager = source_manager())
        manager->write_back_fill();
    CellSamplePage::OnFinishEditing();
}

// --------------------------------------------------------------- the handlers

void HLeafHandler::set_object(GObject* object)
{
    if (g_cast<HermitLeaf>(object))
        GEditorHandler::set_object(object);
}

PEPage* HLeafHandler::get_editor(CWnd* parent)
{
    return CellSamplePageOn<LeafEditorPage>(kLeafEditorDialog, parent, this);
}

int HLeafHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<LeafEditorPage*>(&page);
    auto* leaf = g_cast<HermitLeaf>(get_object());
    // The base call stands last in the test, so it runs only for a matching page and leaf, and
    // before the loop that uses the page's values.
    if (!values || !leaf || !GEditorHandler::get_data(page))
        return 0;
    for (int i = 0; i < LeafEditorPage::kFields; ++i)
        *LeafFields(*leaf, i) = float(values->values[i].get());
    ReshapeSampleCell(*leaf);
    return 1;
}

void HLeafHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<LeafEditorPage*>(&page);
    auto* leaf = g_cast<HermitLeaf>(get_object());
    if (!values || !leaf)
        return;
    // Filling the members touches no control, so the guard is needed only for the base call that
    // follows.
    for (int i = 0; i < LeafEditorPage::kFields; ++i)
        values->values[i] = double(*LeafFields(*leaf, i));
    LoadingSamplePage load(page);
    GEditorHandler::set_data(page);
}

void FuzzyCellHandler::set_object(GObject* object)
{
    if (g_cast<FuzzyCell>(object))
        GEditorHandler::set_object(object);
}

PEPage* FuzzyCellHandler::get_editor(CWnd* parent)
{
    return CellSamplePageOn<FillEditorPage>(kFillEditorDialog, parent, this);
}

int FuzzyCellHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<FillEditorPage*>(&page);
    auto* cell = g_cast<FuzzyCell>(get_object());
    if (!values || !cell || !GEditorHandler::get_data(page))
        return 0;
    // GetCurSel answers -1 when nothing is selected. Only 0 to 3, the indices of kFillTypeNames,
    // are stored; otherwise the cell keeps its kind.
    const int type = values->type_box().GetCurSel();
    if (type >= 0 && type < int(std::size(kFillTypeNames)))
        cell->needleKind = static_cast<unsigned char>(type);
    cell->needleAngle = float(values->angle.get());
    // The page's density and the cell's needleCount are the same number under two names.
    cell->needleCount = float(values->density.get());
    cell->length = float(values->length.get());
    cell->seed = values->seed;
    cell->tension = float(values->tension.get());
    ReshapeSampleCell(*cell);
    return 1;
}

void FuzzyCellHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<FillEditorPage*>(&page);
    auto* cell = g_cast<FuzzyCell>(get_object());
    if (!values || !cell)
        return;
    // Raised before the list is touched, earlier than in the leaf's handler, because this method
    // also changes a control directly.
    LoadingSamplePage load(page);
    GComboBoxCtrl& types = values->type_box();
    // Without a window for the list only the numbers are loaded.
    if (types.GetSafeHwnd())
    {
        // The page can be loaded more than once; without this, each load would add the four names
        // again.
        types.ResetContent();
        for (unsigned name : kFillTypeNames)
            types.AddString(GString(g_hSproutgramModule, name).c_str());
        // Uses the kind as a list index, so the list must keep the order in which the names were
        // added; a sorting combo box would select the wrong one. A kind above 3 selects nothing,
        // and get_data then leaves it unchanged.
        types.SetCurSel(cell->needleKind);
    }
    values->angle = double(cell->needleAngle);
    values->density = double(cell->needleCount);
    values->length = double(cell->length);
    values->seed = cell->seed;
    values->tension = double(cell->tension);
    GEditorHandler::set_data(page);
}

// ---- ModuleSamplePlant -------------------------------------------------------------------------

ModuleSamplePlant::ModuleSamplePlant()
{
    // The preview window's slot is made first, so that it outlives this one.
    GEditorHandler::GetPreviewWnd(0);
}

ModuleSamplePlant::~ModuleSamplePlant()
{
    reset();
}

// The cast holds because reset, which takes a Plant, is the only place that fills m_plant.
Plant* ModuleSamplePlant::get() const
{
    return static_cast<Plant*>(m_plant.get());
}

// The new plant is stored before the old one goes, so get() does not answer the dying plant during
// the removal. Handing in the plant already held changes nothing, and a plant destroyed elsewhere
// reads as null here and is not destroyed twice.
void ModuleSamplePlant::reset(Plant* plant)
{
    Plant* old = get();
    m_plant = plant;
    if (!old || old == plant)
        return;
    // The preview must let go of the plant while it still exists.
    RemoveFromPreview(old);
    GStreamable::destroy(old);
}
