// The commands that grow and rearrange a plant: inserted branches, fir and
// pine needles and leaves at the selected stumps (undone and redone through
// their branch insertion records), the editor's clipboard of cells (copy,
// cut, paste, fork paste) and the change of the selected cells' material.
#pragma once

#include "plugins/Cellsmith/CellCommands.h"
#include "plugins/Cellsmith/CellPasting.h"

#include <cstdint>
#include <memory>

class CellSuite;
class Plant;

namespace Cellsmith
{
/// The plant on the editor's clipboard; null before a copy. Neither the
/// system's clipboard nor saved.
Plant* clipboard();
/// Chooses a material of the selected plant and gives it to the selected
/// cells as one undoable command; false, with nothing stored, when the
/// choice is cancelled.
bool change_material();
} // namespace Cellsmith

/// Makes inserted side branches undoable through their records.
class InsertBranchesCommand : public CellCommand
{
public:
    InsertBranchesCommand();
    ~InsertBranchesCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override { return execute_command(); }

    Cellsmith::BranchInsertions records;
    /// Done while a tool is being left: the first execution leaves the
    /// tools alone (the one chosen comes next).
    bool leaving_tool = false;

    APP_ACTION_FRAME()

private:
    /// The context forgets its plant; the editor's base context comes back
    /// unless `tools` is false.
    static void close(bool tools = true);
};

/// A cluster of fir needles at the end of every selected stump.
class InsertFirNeedlesCommand : public InsertBranchesCommand
{
public:
    InsertFirNeedlesCommand();
    ~InsertFirNeedlesCommand() override;

    /// False without a selected plant.
    bool execute_command() override;
    bool Redo() override { return InsertBranchesCommand::execute_command(); }
    /// The pattern grown at each stump (the caller's); may set `size`.
    virtual CellSuite* make_pattern(Plant& plant);

    float size = 10.0f;
    /// False: the pattern turns into the stump's frame normalised.
    bool keep_scale = true;

    APP_ACTION_FRAME()

protected:
    /// A jump of length 1, then a needle cluster of the kind.
    CellSuite* needles(Plant& plant, unsigned char kind, float density, float angle,
                       const char* material);
};

/// Pine-needle clusters sized from the plant's height.
class InsertPineNeedlesCommand : public InsertFirNeedlesCommand
{
public:
    InsertPineNeedlesCommand();
    ~InsertPineNeedlesCommand() override;
    CellSuite* make_pattern(Plant& plant) override;

    APP_ACTION_FRAME()
};

/// One leaf, turned at random, sized from the plant's box.
class InsertLeavesCommand : public InsertFirNeedlesCommand
{
public:
    InsertLeavesCommand();
    ~InsertLeavesCommand() override;
    CellSuite* make_pattern(Plant& plant) override;

    /// The start of the leaves' turns, from the module's counter.
    int32_t seed;

    APP_ACTION_FRAME()
};

/// Fills the clipboard with copies of the selected cells.
class CopyCellsCommand : public CellCommand
{
public:
    CopyCellsCommand();
    ~CopyCellsCommand() override;

    /// False without a selected plant.
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

private:
    /// What the clipboard held before, and what this command put there.
    std::unique_ptr<Plant> undo_plant, redo_plant;
};

/// Copies the selected cells to the clipboard, then deletes them; undo
/// brings them back and leaves the clipboard as it is.
class CutCellsCommand : public DeleteCellsCommand
{
public:
    CutCellsCommand();
    ~CutCellsCommand() override;

    APP_ACTION_FRAME()
};

/// Inserts the clipboard's cells in front of every selected cell. It keeps
/// the cells it inserted: undo takes them out and redo puts them back, so
/// every other cell and suite stays the same object.
class PasteCellsCommand : public SelectCellsCommand
{
public:
    PasteCellsCommand();
    ~PasteCellsCommand() override;

    /// False without a plant.
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;
    /// As forks: one node each, holding a copy of the clipboard's cells.
    virtual bool is_fork() const { return false; }

    APP_ACTION_FRAME()

private:
    struct Pasted
    {
        TGPointer<CellSuite> suite;
        TGPointer<Cell> cell;
        long index = -1;
    };
    /// Puts the pasted cells in or takes them out, then lists the plant
    /// with that selection.
    void put(bool in, const CellIndices& selection);

    std::vector<Pasted> pasted;
    bool pasted_in = false;
};

class ForkPasteCellsCommand : public PasteCellsCommand
{
public:
    ForkPasteCellsCommand();
    ~ForkPasteCellsCommand() override;
    bool is_fork() const override { return true; }

    APP_ACTION_FRAME()
};

/// Gives the selected cells another material of their plant.
class ChangeCellMaterialCommand : public CellCommand
{
public:
    ChangeCellMaterialCommand();
    ~ChangeCellMaterialCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override { return execute_command(); }

    /// Set by the issuer: a position of the plant's table.
    int32_t new_material = -1;

    APP_ACTION_FRAME()

private:
    CellRecords stored_records;
    CellIndices stored_selection;
    std::vector<int32_t> old_materials;
};
