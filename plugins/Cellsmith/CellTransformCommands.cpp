/*
 * Keeps two snapshots of cell data and writes either one back. store_states fills the before or
 * the after list through the virtual take, which decides what cells are kept; executing and
 * redoing write the after list, undoing the before list. Both snapshots must therefore be stored
 * before the command is executed. take appends without clearing, so a second call with the same
 * flag would add to the list.
 */
#include "plugins/Cellsmith/CellTransformCommands.h"

#include "scene3d/actions/ContextManager.h"
#include "scene3d/vegetation/Cell.h"
#include "scene3d/vegetation/Plant.h"

namespace
{
bool SameFrame(const Axis& a, const Axis& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

namespace Cellsmith
{
CellState::CellState(Cell& from)
    : cell(&from), origin(from.data.origin), apex(from.data.apex), axes(from.data.axes),
      rest_axes(from.data.rest_axes), material(from.data.material)
{
}

bool CellState::operator==(const CellState& other) const
{
    // The cell itself is compared too, so changed() also sees a difference when the two lists hold
    // other cells or another order.
    return cell.get() == other.cell.get() && origin == other.origin && apex == other.apex &&
           SameFrame(axes, other.axes) && SameFrame(rest_axes, other.rest_axes) &&
           material == other.material;
}

void CellState::restore() const
{
    Cell* into = cell.get();
    if (!into)
        return;
    into->data.origin = origin;
    into->data.apex = apex;
    into->data.axes = axes;
    into->data.rest_axes = rest_axes;
    into->data.material = material;
}
} // namespace Cellsmith

ShiftCellsCommand::ShiftCellsCommand() = default;

ShiftCellsCommand::ShiftCellsCommand(SelectCellsContext& context)
{
    plant = context.get_plant();
}

ShiftCellsCommand::~ShiftCellsCommand() = default;

void ShiftCellsCommand::set_source_context(const AbstractContext& context)
{
    // Only the class name is kept, so undo does not depend on this context object still existing.
    source_context = GString(context.getMetaClass()->getName());
}

void ShiftCellsCommand::take(Cellsmith::CellStates& into)
{
    SelectCellsContext* live = context();
    if (!live || !edited_plant())
        return;
    // The selection holds positions in the records. With 5 records, a selection of 1 and 7 can
    // yield only record 1.
    const CellRecords& records = live->get_records();
    for (int32_t i : live->get_selected())
        if (i >= 0 && size_t(i) < records.size())
            if (Cell* cell = records[size_t(i)].cell.get())
                into.emplace_back(*cell);
}

void ShiftCellsCommand::store_states(bool before)
{
    take(before ? before_states : after_states);
}

void ShiftCellsCommand::restore_states(const Cellsmith::CellStates& states)
{
    for (const Cellsmith::CellState& state : states)
        state.restore();
    if (Plant* edited = edited_plant())
        edited->invalidate();
}

bool ShiftCellsCommand::execute_command()
{
    // Unlike Redo, this neither redraws the views nor activates a context.
    restore_states(after_states);
    return true;
}

void ShiftCellsCommand::back_to(const Cellsmith::CellStates& states)
{
    restore_states(states);
    ContextManager* manager = ContextManager::Get();
    if (!manager)
        return;
    manager->ContextRedrawAll(true);
    // Without a stored source context the active one stays as it is.
    if (!source_context.isEmpty())
        manager->activate_context(source_context, true);
}

bool ShiftCellsCommand::Undo()
{
    back_to(before_states);
    return true;
}

bool ShiftCellsCommand::Redo()
{
    back_to(after_states);
    return true;
}

BendCellsCommand::BendCellsCommand() = default;

BendCellsCommand::BendCellsCommand(SelectCellsContext&) {}

BendCellsCommand::~BendCellsCommand() = default;

void BendCellsCommand::take(Cellsmith::CellStates& into)
{
    SelectCellsContext* live = context();
    Plant* listed = live ? live->get_plant() : nullptr;
    if (!listed)
        return;
    // The constructors leave the plant unset, so it is taken here, along with every recorded cell
    // whether selected or not.
    plant = listed;
    for (const CellSelectionRecord& record : live->get_records())
        if (Cell* cell = record.cell.get())
            into.emplace_back(*cell);
}

ScaleCellsCommand::ScaleCellsCommand() = default;

// Only the type differs from bending: the snapshots come from the inherited take.
ScaleCellsCommand::ScaleCellsCommand(SelectCellsContext& context) : BendCellsCommand(context) {}

ScaleCellsCommand::~ScaleCellsCommand() = default;

RotateCellsCommand::RotateCellsCommand() = default;

RotateCellsCommand::RotateCellsCommand(SelectCellsContext& context) : BendCellsCommand(context) {}

RotateCellsCommand::~RotateCellsCommand() = default;
