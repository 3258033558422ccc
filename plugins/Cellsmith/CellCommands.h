// The commands on the selection of cells: a change of the selection made
// undoable, the deletion of the selected cells, the switch of the cell
// selection filter and the size of the selected plant.
#pragma once

#include "plugins/Cellsmith/CellCommandFrame.h"
#include "plugins/Cellsmith/SelectCellsContext.h"

/// Records a change of the cell selection: the context's saved indices
/// before, its selected indices after.
class SelectCellsCommand : public CellCommand
{
public:
    SelectCellsCommand();
    /// Not kept for undo when the context lists no plant.
    explicit SelectCellsCommand(SelectCellsContext& context);
    ~SelectCellsCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    CellIndices old_selection;
    CellIndices new_selection;

    APP_ACTION_FRAME()

private:
    /// The context listing this command's plant with every flag cleared;
    /// null once the plant or the context is gone.
    SelectCellsContext* cleared();
    void select(const CellIndices& indices);
};

/// Takes the selected cells out of the plant; owns them while they are
/// out.
class DeleteCellsCommand : public CellCommand
{
public:
    DeleteCellsCommand();
    ~DeleteCellsCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override { return execute_command(); }

    const CellRecords& get_stored_records() const { return stored_records; }

    APP_ACTION_FRAME()

protected:
    /// The cell is held by no suite of the plant.
    bool is_out_of_tree(const CellSelectionRecord& record) const;

    CellRecords stored_records;
    CellIndices stored_selection;
};

/// Switches the cell selection filter on or off; undo switches again.
class ToggleCellSelectionFilterCommand : public CellCommand
{
public:
    ToggleCellSelectionFilterCommand();
    ~ToggleCellSelectionFilterCommand() override;

    bool execute_command() override;
    bool Undo() override { return execute_command(); }
    bool Redo() override { return execute_command(); }

    APP_ACTION_FRAME()
};

/// Shows the number of cells of the selected plant; never kept for undo.
class GetPlantInfoCommand : public CellCommand
{
public:
    GetPlantInfoCommand();
    ~GetPlantInfoCommand() override;

    /// False without a selected plant.
    bool execute_command() override;

    APP_ACTION_FRAME()
};
