// The commands that make a drag of cells undoable: each keeps the cells'
// data before and after the drag, and undo and redo write one of them back.
// Shift keeps the selected cells, bend, scale and rotate every cell of the
// plant.
#pragma once

#include "plugins/Cellsmith/CellCommands.h"

#include "base/GString.h"
#include "math/Vector3D.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <vector>

class AbstractContext;

namespace Cellsmith
{
/// The geometry and material of one cell, kept with a weak reference to the
/// cell it was taken from; a restore skips a cell that is gone and never
/// writes the links of the tree.
struct CellState
{
    TGPointer<Cell> cell;
    Vector3D origin;
    Vector3D apex;
    Axis axes;
    Axis rest_axes;
    int32_t material = -1;

    explicit CellState(Cell& from);
    bool operator==(const CellState& other) const;
    void restore() const;
};
using CellStates = std::vector<CellState>;
} // namespace Cellsmith

/// Moves the selected cells: their data before and after the drag.
class ShiftCellsCommand : public DeleteCellsCommand
{
public:
    ShiftCellsCommand();
    /// Takes the context's plant.
    explicit ShiftCellsCommand(SelectCellsContext& context);
    ~ShiftCellsCommand() override;

    /// One snapshot into the list before (`before`) or after the drag.
    virtual void store_states(bool before);
    /// Writes a snapshot back into its cells and invalidates the plant.
    virtual void restore_states(const Cellsmith::CellStates& states);
    /// The drag changed some cell.
    bool changed() const { return !(before_states == after_states); }
    /// The context whose class undo and redo activate again.
    void set_source_context(const AbstractContext& context);

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    const Cellsmith::CellStates& get_before() const { return before_states; }
    const Cellsmith::CellStates& get_after() const { return after_states; }

    APP_ACTION_FRAME()

protected:
    /// The snapshot of the cells this command keeps.
    virtual void take(Cellsmith::CellStates& into);
    /// Written back, the views redrawn, the source context active again.
    void back_to(const Cellsmith::CellStates& states);

    Cellsmith::CellStates before_states;
    Cellsmith::CellStates after_states;
    GString source_context;
};

/// Bends the selected cells; keeps every cell of the plant.
class BendCellsCommand : public ShiftCellsCommand
{
public:
    BendCellsCommand();
    /// The argument is not used: the first snapshot takes the plant.
    explicit BendCellsCommand(SelectCellsContext& context);
    ~BendCellsCommand() override;

    APP_ACTION_FRAME()

protected:
    void take(Cellsmith::CellStates& into) override;
};

/// Scales the cross sections of the selected cells.
class ScaleCellsCommand : public BendCellsCommand
{
public:
    ScaleCellsCommand();
    explicit ScaleCellsCommand(SelectCellsContext& context);
    ~ScaleCellsCommand() override;

    APP_ACTION_FRAME()
};

/// Rotates the selected cells.
class RotateCellsCommand : public BendCellsCommand
{
public:
    RotateCellsCommand();
    explicit RotateCellsCommand(SelectCellsContext& context);
    ~RotateCellsCommand() override;

    APP_ACTION_FRAME()
};
