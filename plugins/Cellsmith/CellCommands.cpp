/*
 * Applies and reverses changes of the cell selection and takes selected cells out of a plant,
 * beside a filter switch and a plant count. Selections are indices into the selection context's
 * records, so the context has to list the command's plant before they are applied. Deletion copies
 * the chosen records, removes their cells and has the plant listed again; undo puts the cells back
 * first and the selection after them. The stored records keep hold of the removed cells, and the
 * destructor kills those still out of the plant.
 */
#include "plugins/Cellsmith/CellCommands.h"

#include "plugins/Cellsmith/CellOperations.h"
#include "plugins/Cellsmith/PlantEditorContext.h"

#include "app/object_nodes/nature/CellsSelectionFilter.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"

#include <algorithm>

namespace
{
/// Room for the records of removed cells.
constexpr size_t kStoredRoom = 100;

// Searches depth first through each cell's branch; a null suite ends the descent with false.
bool Holds(const CellSuite* suite, const Cell* cell)
{
    for (long i = 0; suite && i < suite->getCount(); ++i)
        if (suite->at(i) == cell || Holds(suite->at(i)->branch, cell))
            return true;
    return false;
}
} // namespace

// --- selection ---------------------------------------------------------------------------------

SelectCellsCommand::SelectCellsCommand() = default;

SelectCellsCommand::SelectCellsCommand(SelectCellsContext& from)
{
    plant = from.get_plant();
    new_selection = from.get_selected();
    old_selection = from.get_saved();
    // Without a plant, cleared() would have nothing to return to, so no undo is offered.
    if (!from.get_plant())
        SetEnableUndo(false);
}

SelectCellsCommand::~SelectCellsCommand() = default;

SelectCellsContext* SelectCellsCommand::cleared()
{
    Plant* edited = edited_plant();
    SelectCellsContext* live = context();
    if (!edited || !live)
        return nullptr;
    // The indices name records of this plant: a context listing another
    // one lists this one again.
    if (live->get_records().empty() || live->get_plant() != edited)
        live->set_plant(edited, false);
    for (CellSelectionRecord& record : live->get_records())
        record.selected = false;
    return live;
}

void SelectCellsCommand::select(const CellIndices& indices)
{
    // Runs only after cleared() has returned a context, so live is not tested again. An index
    // outside the present records sets no flag.
    SelectCellsContext* live = context();
    CellRecords& records = live->get_records();
    for (int32_t i : indices)
        if (i >= 0 && size_t(i) < records.size())
            records[size_t(i)].selected = true;
    Cellsmith::copy_indices(indices, live->get_selected());
}

bool SelectCellsCommand::execute_command()
{
    if (!cleared())
        return false;
    select(new_selection);
    return true;
}

bool SelectCellsCommand::Undo()
{
    // With the plant or the context gone there is nothing to reverse, and this counts as done;
    // execute_command answers false in the same case.
    if (!cleared())
        return true;
    select(old_selection);
    Cellsmith::return_to_cell_selection(true);
    return true;
}

bool SelectCellsCommand::Redo()
{
    execute_command();
    Cellsmith::return_to_cell_selection(true);
    return true;
}

// --- deletion ----------------------------------------------------------------------------------

DeleteCellsCommand::DeleteCellsCommand() : CellCommand(Cellsmith::kCellEditMask)
{
    stored_records.reserve(kStoredRoom);
}

bool DeleteCellsCommand::is_out_of_tree(const CellSelectionRecord& record) const
{
    const Cell* cell = record.cell.get();
    if (const CellSuite* suite = record.suite.get(); suite && suite->contains(cell))
        return false;
    // Without a plant there is no tree left to search, so a cell that its recorded suite does not
    // hold counts as out.
    const Plant* owner = edited_plant();
    return !owner || !Holds(owner->root, cell);
}

DeleteCellsCommand::~DeleteCellsCommand()
{
    // Only a cell that no suite of the plant holds is the command's: one
    // put back, wherever it stands now, stays the plant's.
    for (auto r = stored_records.rbegin(); r != stored_records.rend(); ++r)
        if (Cell* cell = r->cell.get(); cell && is_out_of_tree(*r))
            Cell::Kill(cell);
}

// Redo runs this as well: the records are gathered afresh from the context's current selection,
// which Undo has put back.
bool DeleteCellsCommand::execute_command()
{
    stored_records.clear();
    stored_selection.clear();
    SelectCellsContext* live = context();
    if (!live)
        return false;
    plant = live->get_plant();
    CellRecords& records = live->get_records();
    CellIndices& chosen = live->get_selected();
    // chosen refers to the context's own list, which is emptied below, so undo depends on this
    // copy.
    stored_selection = chosen;
    for (int32_t i : chosen)
        if (i >= 0 && size_t(i) < records.size())
        {
            stored_records.push_back(records[size_t(i)]);
            records[size_t(i)].selected = false;
        }
    chosen.clear();
    // Within one suite the positions ascend: removing from the back keeps
    // the earlier ones valid.
    for (auto r = stored_records.rbegin(); r != stored_records.rend(); ++r)
    {
        CellSuite* suite = r->suite.get();
        Cell* cell = r->cell.get();
        // The record must still describe the suite: the position is checked against the count
        // before it is read, and the cell there must be the recorded one. A second record of a
        // cell already removed is passed over here.
        if (!suite || !cell || r->index >= suite->getCount() || suite->at(r->index) != cell)
            continue;
        suite->at_remove(r->index);
        cell->editor_record = nullptr;
        Cellsmith::unlink_cells(cell->branch);
    }
    if (Plant* edited = edited_plant())
        edited->invalidate();
    // The removals have shifted positions within the suites, so the plant is listed again before
    // the records are used further.
    live->set_plant(edited_plant(), false);
    Cellsmith::return_to_cell_selection(false);
    return true;
}

bool DeleteCellsCommand::Undo()
{
    if (!edited_plant())
        return true;
    // Going forwards reverses the removal from the back. If b and d were taken from a b c d, b
    // returns at 1, giving a b c, and d then fits at 3.
    for (const CellSelectionRecord& r : stored_records)
    {
        CellSuite* suite = r.suite.get();
        Cell* cell = r.cell.get();
        if (!suite || !cell || suite->contains(cell))
            continue;
        suite->at_insert(std::min(long(r.index), suite->getCount()), cell);
    }
    if (Plant* edited = edited_plant())
        edited->invalidate();
    if (SelectCellsContext* live = context())
    {
        // The order matters: the stored indices name records of the full plant, so it is listed
        // first, then the indices are copied, and the flags are set from them last.
        live->set_plant(edited_plant(), false);
        Cellsmith::copy_indices(stored_selection, live->get_selected());
        live->sync_flags();
    }
    Cellsmith::return_to_cell_selection(true);
    return true;
}

// --- the filter switch -------------------------------------------------------------------------

ToggleCellSelectionFilterCommand::ToggleCellSelectionFilterCommand() = default;

ToggleCellSelectionFilterCommand::~ToggleCellSelectionFilterCommand() = default;

bool ToggleCellSelectionFilterCommand::execute_command()
{
    CellsSelectionFilter& filter = *CellsSelectionFilter::Get();
    // No earlier state is stored: a second run flips the switch back, which lets Undo and Redo
    // both call this method.
    filter.enabled = !filter.enabled;
    Cellsmith::refresh_filter_page();
    return true;
}

// --- plant information -------------------------------------------------------------------------

GetPlantInfoCommand::GetPlantInfoCommand()
{
    // The command stores no state that an undo could bring back.
    SetEnableUndo(false);
}

GetPlantInfoCommand::~GetPlantInfoCommand() = default;

bool GetPlantInfoCommand::execute_command()
{
    Plant* chosen = Cellsmith::selected_plant();
    if (!chosen)
        return false;
    Cellsmith::show_plant_info(chosen);
    return true;
}
