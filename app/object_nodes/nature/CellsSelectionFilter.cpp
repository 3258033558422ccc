/*
 * Holds the settings that decide which plant cells a pick may take, and moves them to and from the
 * filter's page. The three tests read one shared object, and a test whose switch is off lets every
 * cell through. The handler's constructor fills the class dictionary once; the selected types are
 * indices into it, so its order ties the list box, the stored choices and the type test together.
 * The selected materials are indices too, into the materials table of the plant that the node
 * holds.
 */
#include "app/object_nodes/nature/CellsSelectionFilter.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/object_nodes/nature/OscillationHandlers.h"
#include "app/shader_nodes/CellsSelectionFilterPage.h"
#include "gui/NamesMapper.h"
#include "scene3d/actions/AbstractCommand.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/Cell.h"
#include "scene3d/vegetation/Plant.h"

#include <memory>

G_IMPLEMENT_META(CellsSelectionFilterHandler, GEditorHandler, &g_hAppModule)

namespace
{
/// The plug-in's command that switches the filter.
constexpr const char kToggleFilterCommand[] = "ToggleCellSelectionFilterCommand";

/// The list's items at the indices selected, the others not.
void ShowFilterListChoices(CListBox& list, const TGVector<int>& selected)
{
    // Indices beyond the list are skipped. The filter is shared by all plants, so it may hold
    // material 8 from a plant with ten while this plant's list has five rows.
    for (int index : selected)
        if (index >= 0 && index < list.GetCount())
            list.SetSel(index, TRUE);
}

/// The indices of the selected items, in list order.
TGVector<int> FilterListChoices(CListBox& list)
{
    TGVector<int> selected;
    // GetSel answers a negative value on an error, so only a positive one counts as selected.
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetSel(i) > 0)
            selected.append(i);
    return selected;
}
} // namespace

CellsSelectionFilter* CellsSelectionFilter::Get()
{
    // Built on the first call and kept until the program ends; callers must not delete it.
    static CellsSelectionFilter filter;
    return &filter;
}

bool CellsSelectionFilter::filter_by_type(Cell* cell) const
{
    if (!type_filter_on)
        return true;
    // A null cell or a class missing from the dictionary gives a negative index and is refused.
    // With types 0 and 3 selected, a cell whose class stands at 3 passes and one at 2 does not.
    const int index = cell ? classes.indexOf(cell->getMetaClass()) : -1;
    return index >= 0 && selected_types.indexOf(index) >= 0;
}

bool CellsSelectionFilter::filter_by_material(Cell* cell) const
{
    if (!material_filter_on)
        return true;
    // The cell's material number is compared with row numbers of the page's list, which follow the
    // plant's table. With the switch on and nothing selected no cell passes.
    return cell && selected_materials.indexOf(cell->data.material) >= 0;
}

bool CellsSelectionFilter::filter_by_depth(Cell*, int depth) const
{
    // The cell plays no part. Limits 2 and 5 let depths 2, 3, 4 and 5 through.
    return !depth_filter_on || (depth >= min_depth && depth <= max_depth);
}

// ---- CellsSelectionFilterHandler ---------------------------------------------------------------

CellsSelectionFilterHandler::CellsSelectionFilterHandler()
{
    GClassDictionary& classes = CellsSelectionFilter::Get()->classes;
    // Filled only while empty, as a handler is made for each plant and a second fill could disturb
    // the indices in selected_types.
    if (classes.isEmpty())
        CollectCellKinds(classes);
}

PEPage* CellsSelectionFilterHandler::get_editor(CWnd* parent)
{
    // Freed here if the window cannot be created; otherwise the caller takes the page over.
    auto page = std::make_unique<CellsSelectionFilterPage>(parent);
    if (!page->Create(IDD_CELLS_SELECTION_FILTER, parent))
        return nullptr;
    return page.release();
}

unsigned CellsSelectionFilterHandler::get_menu_idr()
{
    return IDR_PE_CELLS_FILTER_MENU;
}

void CellsSelectionFilterHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<Plant>(object) ? object : nullptr);
}

void CellsSelectionFilterHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<CellsSelectionFilterPage*>(&base);
    if (!page || !page->GetSafeHwnd())
        return;
    const CellsSelectionFilter& filter = *CellsSelectionFilter::Get();
    page->m_minDepth = filter.min_depth;
    page->m_maxDepth = filter.max_depth;
    page->m_depthSwitch = filter.depth_filter_on ? 1 : 0;

    // Row i must stand for class i, because choices are stored by row. A list box that sorts its
    // rows would break this.
    CListBox& classes = page->classes();
    classes.ResetContent();
    for (int i = 0; i < filter.classes.getCount(); ++i)
        classes.AddString(NamesMapper::readable_name_for(filter.classes.at(i)));
    ShowFilterListChoices(classes, filter.selected_types);
    page->m_classSwitch = filter.type_filter_on ? 1 : 0;

    if (auto* plant = g_cast<Plant>(get_object()))
    {
        CListBox& materials = page->materials();
        materials.ResetContent();
        if (MaterialsTable* table = plant->get_materials())
            for (long i = 0; i < table->getCount(); ++i)
            {
                // A null entry still gets a row with an empty label, so that the rows after it
                // keep their table index.
                const Shader* material = table->at(i);
                const GString& label = material ? material->get_label() : GString();
                materials.AddString(label.c_str());
            }
        ShowFilterListChoices(materials, filter.selected_materials);
        page->m_materialSwitch = filter.material_filter_on ? 1 : 0;
        page->m_multiple = filter.allow_multiple_selection ? 1 : 0;
        page->expansion().SetCurSel(filter.expand_mode);
    }
    page->UpdateData(FALSE);
}

int CellsSelectionFilterHandler::get_data(PEPage& base)
{
    // Without its plant the page holds no materials to read back.
    auto* page = dynamic_cast<CellsSelectionFilterPage*>(&base);
    // UpdateData comes before the first store, so a refused value leaves the whole filter as it
    // was.
    if (!page || !g_cast<Plant>(get_object()) || !page->UpdateData(TRUE))
        return 0;
    CellsSelectionFilter& filter = *CellsSelectionFilter::Get();
    filter.depth_filter_on = page->m_depthSwitch != 0;
    filter.min_depth = page->m_minDepth;
    filter.max_depth = page->m_maxDepth;
    filter.selected_types = FilterListChoices(page->classes());
    filter.type_filter_on = page->m_classSwitch != 0;
    filter.selected_materials = FilterListChoices(page->materials());
    filter.material_filter_on = page->m_materialSwitch != 0;
    filter.allow_multiple_selection = page->m_multiple != 0;
    const int reach = page->expansion().GetCurSel();
    // With no row chosen GetCurSel is negative and the old expansion stays.
    if (reach >= 0)
        filter.expand_mode = reach;
    return 1;
}

int CellsSelectionFilterHandler::turn_off(int mode)
{
    if (mode == 0)
    {
        // Owned here until it proves to be a command. A null or an object of another class fails
        // the cast, and nothing is run.
        std::unique_ptr<GRTTIObject> built(GMetaClass::BuildByName(kToggleFilterCommand));
        if (auto* command = dynamic_cast<AbstractCommand*>(built.get()))
        {
            // Let go before Do, or the command would be deleted at the end of this block.
            built.release();
            command->Do();
        }
    }
    // Read after the command has run, so that a toggle made by it shows in the answer.
    return CellsSelectionFilter::Get()->enabled ? 0 : 1;
}
