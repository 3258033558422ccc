/*
 * Carries out the edits that grow a plant or change its cells, and keeps what undoing them needs.
 * The needle and leaf commands build a small pattern suite, have insert_cells_at_stumps turn it
 * into insertion records, and leave the actual change to the base class's execution. Copying fills
 * one clipboard plant shared by the whole module, and pasting inserts from it and remembers the
 * inserted cells. Paste and material change depend on the live selection context: indices mean
 * positions in its records, so the plant must be listed before they are read and listed again
 * after cells come or go.
 */
#include "plugins/Cellsmith/TreeCommands.h"

#include "plugins/Cellsmith/CellBuilding.h"
#include "plugins/Cellsmith/CellOperations.h"
#include "plugins/Cellsmith/PlantEditorContext.h"

#include "math/Math.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/Plant.h"

#include <algorithm>
#include <cstdint>

namespace
{
/// The plant on the clipboard, the module's own.
std::unique_ptr<Plant>& Clipboard()
{
    static std::unique_ptr<Plant> held;
    return held;
}

/// The start of the next leaf insertion's turns.
int32_t gLeafSeeds = 0;

/// Room for the records of the cells whose material changes.
constexpr size_t kMaterialRecordRoom = 100;

constexpr float kFirDensity = 30.0f, kFirAngle = 1.1f;
constexpr float kPineDensity = 50.0f, kPineAngle = 3.0f;
/// Pine clusters as a share of the plant's height, leaves of its box.
constexpr double kPineShare = 0.04, kLeafShare = 0.05;
inline constexpr const char kFirNeedles[] = "Fir Needles";
inline constexpr const char kPineNeedles[] = "Pine Needles";
inline constexpr const char kLeaves[] = "Leaves";

/// The module's own generator of the leaves' turns, uniform in [0, 1).
class LeafTurns
{
public:
    explicit LeafTurns(int32_t seed) : state(seed) {}
    double next()
    {
        state = Math::RandomStep(state);
        // The mask keeps the low 31 bits, so the value isn't negative and the largest, 2147483647,
        // still divides to less than 1; 1073741824 gives 0.5.
        return double(state & 0x7fffffff) / 2147483648.0;
    }

private:
    long state;
};

/// A plant of copies of the plant's cells and materials.
std::unique_ptr<Plant> CopyOf(const Plant& from)
{
    auto copy = std::make_unique<Plant>();
    // A missing root or table becomes an empty one, so a copy has both even when the source has
    // neither. current_suite must name the copy's own root, not a suite of the source.
    copy->root = from.root ? static_cast<CellSuite*>(from.root->clone(true)) : new CellSuite;
    copy->current_suite = copy->root;
    const MaterialsTable* table = from.get_materials();
    copy->set_materials(table ? static_cast<MaterialsTable*>(table->clone(true))
                              : new MaterialsTable);
    return copy;
}

/// The cell and everything below it name the plant.
void Belong(Cell& cell, Plant& plant)
{
    cell.data.tree = &plant;
    for (long i = 0; cell.branch && i < cell.branch->getCount(); ++i)
        Belong(*cell.branch->at(i), plant);
}

/// A jump of length 1 that begins a pattern.
Cell* Jump()
{
    auto* jump = new JumpCell;
    jump->length = 1.0f;
    return jump;
}
} // namespace

namespace Cellsmith
{
Plant* clipboard()
{
    return Clipboard().get();
}

bool change_material()
{
    const int chosen = choose_material();
    if (chosen < 0)
        return false;
    auto* command = new ChangeCellMaterialCommand;
    command->new_material = chosen;
    return command->Do();
}
} // namespace Cellsmith

// --- inserted branches -------------------------------------------------------------------------

InsertBranchesCommand::InsertBranchesCommand() : CellCommand(Cellsmith::kCellEditMask) {}

InsertBranchesCommand::~InsertBranchesCommand() = default;

void InsertBranchesCommand::close(bool tools)
{
    // Dropping the plant empties the records and the selection, whose positions no longer fit once
    // branches have come or gone.
    if (SelectCellsContext* live = context())
        live->set_plant(nullptr, false);
    if (tools)
        Cellsmith::return_to_plant_editor();
}

bool InsertBranchesCommand::execute_command()
{
    for (auto& record : records)
        record->redo();
    // The flag counts for one execution: with leaving_tool set, the first run calls close(false),
    // and a later redo calls close(true).
    close(!leaving_tool);
    leaving_tool = false;
    return true;
}

bool InsertBranchesCommand::Undo()
{
    for (auto& record : records)
        record->undo();
    close();
    return true;
}

// --- needles and leaves ------------------------------------------------------------------------

InsertFirNeedlesCommand::InsertFirNeedlesCommand() = default;

InsertFirNeedlesCommand::~InsertFirNeedlesCommand() = default;

bool InsertFirNeedlesCommand::execute_command()
{
    Plant* chosen = Cellsmith::selected_plant();
    if (!chosen)
        return false;
    plant = chosen;
    // make_pattern has to run before size is read below, because the pine and leaf versions work
    // out size inside it. The pattern itself is deleted on return.
    std::unique_ptr<CellSuite> pattern(make_pattern(*chosen));
    if (pattern)
        Cellsmith::insert_cells_at_stumps(chosen->root, *pattern, records, size, keep_scale);
    // The records made above are applied by the base execution. Redo goes straight there, so a
    // repeat doesn't build a second set.
    return InsertBranchesCommand::execute_command();
}

CellSuite* InsertFirNeedlesCommand::needles(Plant& owner, unsigned char kind, float density,
                                            float angle, const char* material)
{
    auto* pattern = new CellSuite;
    pattern->insert(Jump());
    CellData data;
    data.reset();
    auto* cluster = new FuzzyCell(data);
    cluster->needleKind = kind;
    cluster->needleCount = density;
    // The seed comes from the cluster's address, cut to 32 bits, so it can differ from one run to
    // the next.
    cluster->seed = int32_t(reinterpret_cast<uintptr_t>(cluster));
    cluster->needleAngle = angle;
    cluster->data.tree = &owner;
    Cellsmith::material_by_name(*cluster, material);
    pattern->insert(cluster);
    return pattern;
}

CellSuite* InsertFirNeedlesCommand::make_pattern(Plant& owner)
{
    return needles(owner, FuzzyCell::AlongCell, kFirDensity, kFirAngle, kFirNeedles);
}

InsertPineNeedlesCommand::InsertPineNeedlesCommand()
{
    keep_scale = false;
}

InsertPineNeedlesCommand::~InsertPineNeedlesCommand() = default;

CellSuite* InsertPineNeedlesCommand::make_pattern(Plant& owner)
{
    CellSuite* pattern =
        needles(owner, FuzzyCell::PineTuft, kPineDensity, kPineAngle, kPineNeedles);
    size = float(kPineShare * owner.bounding_box().getZlen());
    return pattern;
}

// Taking the seed at construction gives successive commands 0, 1, 2 and so on, and one command
// gets the same turns however often its pattern is made.
InsertLeavesCommand::InsertLeavesCommand() : seed(gLeafSeeds++)
{
    keep_scale = false;
}

InsertLeavesCommand::~InsertLeavesCommand() = default;

CellSuite* InsertLeavesCommand::make_pattern(Plant& owner)
{
    LeafTurns turns(seed);
    auto* pattern = new CellSuite;
    pattern->insert(Jump());
    auto* leaf = new HermitLeaf;
    leaf->data.tree = &owner;
    Axis& frame = leaf->data.axes;
    // One draw from [0, 1) feeds each random value, in this order, so moving or adding a draw
    // changes the leaf a seed yields. A draw of 0.5 gives turns of 0, 0.95 and 0 and a Tx of 1.
    // The second and third turns use the axes as the turns before left them.
    frame.Rotate(Matrix3D::rot(frame.x, turns.next() * 12 - 6));
    frame.Rotate(Matrix3D::rot(frame.y, 0.75 + turns.next() * (1.15 - 0.75)));
    frame.Rotate(Matrix3D::rot(frame.z, turns.next() - 0.5));
    leaf->data.rest_axes = frame;
    leaf->Tz = 0;
    leaf->Tx = float(0.9 + turns.next() * (1.1 - 0.9));
    leaf->Vox = 1;
    leaf->Voz = 0.5f;
    leaf->Vtx = 1;
    leaf->Vtz = 1;
    leaf->Wox = 1;
    leaf->Woy = 1;
    leaf->Woz = 0;
    leaf->Wtx = 1;
    leaf->Wty = -1;
    leaf->Wtz = 1;
    Cellsmith::material_by_name(*leaf, kLeaves);
    pattern->insert(leaf);
    leaf->update_apex();
    const GBox box = owner.bounding_box();
    // The three extents are added, not averaged: a box of 100 by 100 by 200 gives 0.05 * 400 = 20.
    size = float(kLeafShare * (box.getXlen() + box.getYlen() + box.getZlen()));
    return pattern;
}

// --- the clipboard -----------------------------------------------------------------------------

CopyCellsCommand::CopyCellsCommand() = default;

CopyCellsCommand::~CopyCellsCommand() = default;

bool CopyCellsCommand::execute_command()
{
    Plant* source = Cellsmith::selected_plant();
    if (!source)
        return false;
    plant = source;
    undo_plant = Clipboard() ? CopyOf(*Clipboard()) : nullptr;
    auto made = std::make_unique<Plant>();
    const MaterialsTable* table = source->get_materials();
    made->set_materials(table ? static_cast<MaterialsTable*>(table->clone(true))
                              : new MaterialsTable);
    Cellsmith::copy_selected_cells(source->root, *made);
    // A separate copy: the clipboard owns the plant it holds and destroys it when another replaces
    // it, while Redo still needs the contents.
    redo_plant = CopyOf(*made);
    Clipboard() = std::move(made);
    return true;
}

bool CopyCellsCommand::Undo()
{
    Clipboard() = undo_plant ? CopyOf(*undo_plant) : nullptr;
    return true;
}

bool CopyCellsCommand::Redo()
{
    Clipboard() = redo_plant ? CopyOf(*redo_plant) : nullptr;
    return true;
}

CutCellsCommand::CutCellsCommand()
{
    insert(new CopyCellsCommand);
}

CutCellsCommand::~CutCellsCommand() = default;

// --- pasting -----------------------------------------------------------------------------------

PasteCellsCommand::PasteCellsCommand()
{
    set_mask(Cellsmith::kCellEditMask);
    SelectCellsContext* live = context();
    plant = live ? live->get_plant() : nullptr;
    if (!edited_plant())
        SetEnableUndo(false);
}

PasteCellsCommand::~PasteCellsCommand()
{
    // Cells taken out by an undo are the command's.
    if (pasted_in)
        return;
    for (const Pasted& p : pasted)
    {
        // Both pointers are weak and may have gone null. A cell that is back in its suite is left
        // to that suite.
        Cell* cell = p.cell.get();
        CellSuite* suite = p.suite.get();
        if (cell && (!suite || !suite->contains(cell)))
            Cell::Kill(cell);
    }
}

namespace
{
/// The cells without a record are those just pasted; nothing below them
/// is listed apart.
template <class Out> void CollectPasted(CellSuite* suite, Plant& owner, Out& out)
{
    for (long i = 0; suite && i < suite->getCount(); ++i)
    {
        Cell* cell = suite->at(i);
        // This works because execute_command lists the plant before pasting, which gives the older
        // cells their records. i is the position with the pasted cells in place, the one put
        // relies on.
        if (!cell->editor_record)
        {
            Belong(*cell, owner);
            out.push_back({suite, cell, i});
        }
        else if (Cellsmith::is_node(cell))
            CollectPasted(cell->branch, owner, out);
    }
}
} // namespace

bool PasteCellsCommand::execute_command()
{
    Plant* edited = edited_plant();
    SelectCellsContext* live = context();
    if (!edited || !live)
        return false;
    // Relisting empties the selection, so a plant that is already listed is left as it is and
    // old_selection still gets the user's cells.
    if (live->get_plant() != edited)
        live->set_plant(edited, false);
    old_selection = live->get_selected();
    pasted.clear();
    if (const Plant* source = Cellsmith::clipboard())
    {
        Cellsmith::paste_cells(edited->root, source, is_fork());
        CollectPasted(edited->root, *edited, pasted);
    }
    pasted_in = true;
    edited->invalidate();
    // The older cells are still linked to their records, so the pasted ones count as new and come
    // out selected; unlinking first would select the whole plant.
    live->set_plant(edited, true);
    live->sync_indices();
    new_selection = live->get_selected();
    if (ContextManager* manager = ContextManager::Get())
        manager->ContextRedrawAll(true);
    return true;
}

void PasteCellsCommand::put(bool in, const CellIndices& selection)
{
    Plant* edited = edited_plant();
    if (!edited || in == pasted_in)
        return;
    // Order matters, as each index counts the cells pasted before it. Where A B became X A Y B, X
    // is stored at 0 and Y at 2: putting back X, then Y, restores X A Y B, while Y first would
    // give A B Y and then X A B Y. Taking out runs backwards.
    if (in)
        for (const Pasted& p : pasted)
        {
            CellSuite* suite = p.suite.get();
            Cell* cell = p.cell.get();
            if (suite && cell && !suite->contains(cell))
                suite->at_insert(std::min(p.index, suite->getCount()), cell);
        }
    else
        for (auto p = pasted.rbegin(); p != pasted.rend(); ++p)
            if (CellSuite* suite = p->suite.get(); suite && suite->contains(p->cell.get()))
            {
                Cell* cell = p->cell.get();
                suite->remove(cell);
                // Cells taken out lose their links with everything below them, since the records
                // they point into are remade by set_plant; left alone, they would also pass for
                // listed ones.
                cell->editor_record = nullptr;
                Cellsmith::unlink_cells(cell->branch);
            }
    pasted_in = in;
    edited->invalidate();
    if (SelectCellsContext* live = context())
    {
        // The listing empties the selection, so the indices are copied in after it, and the flags
        // are set from them last.
        live->set_plant(edited, false);
        Cellsmith::copy_indices(selection, live->get_selected());
        live->sync_flags();
    }
    Cellsmith::return_to_cell_selection(true);
}

bool PasteCellsCommand::Undo()
{
    put(false, old_selection);
    return true;
}

bool PasteCellsCommand::Redo()
{
    put(true, new_selection);
    return true;
}

ForkPasteCellsCommand::ForkPasteCellsCommand() = default;

ForkPasteCellsCommand::~ForkPasteCellsCommand() = default;

// --- materials ---------------------------------------------------------------------------------

ChangeCellMaterialCommand::ChangeCellMaterialCommand() : CellCommand(Cellsmith::kCellEditMask)
{
    stored_records.reserve(kMaterialRecordRoom);
}

ChangeCellMaterialCommand::~ChangeCellMaterialCommand() = default;

bool ChangeCellMaterialCommand::execute_command()
{
    // Redo runs this again and takes the live selection, not a stored one; it reaches the same
    // cells because Undo puts that selection back.
    stored_records.clear();
    stored_selection.clear();
    old_materials.clear();
    SelectCellsContext* live = context();
    if (!live)
        return true;
    plant = live->get_plant();
    stored_selection = live->get_selected();
    CellRecords& records = live->get_records();
    for (int32_t i : stored_selection)
    {
        if (i < 0 || size_t(i) >= records.size())
            continue;
        const CellSelectionRecord& record = records[size_t(i)];
        Cell* cell = record.cell.get();
        if (!cell)
            continue;
        // The two lists grow together, so position i in both is the same cell, also when some
        // indices were skipped; the old material is read before it is overwritten.
        stored_records.push_back(record);
        old_materials.push_back(cell->data.material);
        cell->data.material = new_material;
    }
    if (Plant* edited = edited_plant())
        edited->invalidate();
    return true;
}

bool ChangeCellMaterialCommand::Undo()
{
    for (size_t i = 0; i < stored_records.size(); ++i)
        if (Cell* cell = stored_records[i].cell.get())
            cell->data.material = old_materials[i];
    if (Plant* edited = edited_plant())
        edited->invalidate();
    SelectCellsContext* live = context();
    if (!live)
        return true;
    // Forgetting the plant forces a fresh listing. Activating the context may already list the
    // selected plant through make_current, and the test below fills in when it didn't.
    live->set_plant(nullptr, false);
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(live->getDefaultContext(), true);
    if (!live->get_plant())
        live->set_plant(Cellsmith::selected_plant(), false);
    CellRecords& records = live->get_records();
    for (CellSelectionRecord& record : records)
        record.selected = false;
    live->get_selected().clear();
    // Both forms of the selection are rebuilt here; positions beyond the present list are dropped.
    for (int32_t i : stored_selection)
        if (i >= 0 && size_t(i) < records.size())
        {
            records[size_t(i)].selected = true;
            live->get_selected().push_back(i);
        }
    if (ContextManager* manager = ContextManager::Get())
        manager->ContextRedrawAll(true);
    return true;
}
