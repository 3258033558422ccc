// Selecting cells of the edited plant: a click picks the cell whose segment
// passes under the cursor, a drag selects by band, Ctrl adds to the earlier
// selection, and the selection widens to the rest of a branch or a whole
// sub-tree and is narrowed by the cell selection filter. The one live
// context owns the records of the plant's cells, which every plant context
// and cell command reads.
//
// `SelectCellsContext` lists the selected plant's cells as `CellSelectionRecord`s (weak cell,
// suite, plant and parent suite), linked from each cell's `Cell::editor_record`, picks a segment
// within 2 pixels (never a node) or a band (borders included), merges with Ctrl, widens by the
// filter's expand mode, narrows by the filter while it is switched on, and draws the starts (points
// of size 4) and the selected cells in red; the live context is the latest made
// (`Cellsmith::selection_context()`), and one that goes hands the editor back to the one made
// before it, none at last.
#pragma once

#include "app/viewports/SelectionContext.h"
#include "base/GObject.h"
#include "math/Vector3D.h"

#include <cstdint>
#include <vector>

class CellSuite;
class Plant;

/// One cell of the listed plant, in depth-first order.
class CellSelectionRecord
{
public:
    TGPointer<Cell> cell;
    /// The cell's position in its suite.
    int32_t index = -1;
    bool selected = false;
    TGPointer<Plant> plant;
    TGPointer<CellSuite> suite;
    /// The position of the node that owns the suite in its own suite; -1
    /// for the root suite.
    int32_t parent_index = -1;
    TGPointer<CellSuite> parent_suite;
};

using CellRecords = std::vector<CellSelectionRecord>;
using CellIndices = std::vector<int32_t>;

class SelectCellsContext : public SelectionContext
{
public:
    /// Room made at once for the records and the selected indices.
    static constexpr size_t kRecordRoom = 4096, kIndexRoom = 1024;

    SelectCellsContext();
    ~SelectCellsContext() override;
    GString status_prompt() const override
    {
        return "Click a cell to select it, or drag a rectangle round several; Ctrl adds to the "
               "selection.";
    }

    virtual void select_in_rectangle(Plant* plant, bool issue_command);
    /// Ctrl merge, expansion, filter, then the undoable command when asked;
    /// the number of selected records.
    virtual int apply_selection(Plant* plant, bool issue_command);
    /// Lists the plant's cells anew; with `select_new` the cells that had
    /// no record come out selected. The number of records.
    virtual int set_plant(Plant* plant, bool select_new);
    virtual void clear_selection();
    /// The selected indices from the records' flags, in record order.
    virtual void sync_indices();
    /// The records' flags from the selected indices.
    virtual void sync_flags();
    /// The mean of the listed cells' ends in world co-ordinates.
    virtual Vector3D centre();

    void make_current() override;
    /// The palette hides at the next idle step unless a plant context
    /// shows it again.
    void shut_down() override;
    void do_draw(GRenderer& renderer, RendererType type) override;
    void onSetCursor(const GPoint& point) override;
    bool start_dragging(const GPoint& point) override;
    bool during_dragging(const GPoint& point) override;
    bool stop_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;
    void run_right_button_menu(const GPoint&) override {}
    GString getDefaultContext() const override { return GString("SelectCellsContext"); }

    Plant* get_plant() const { return plant.get(); }
    CellRecords& get_records() { return records; }
    CellIndices& get_selected() { return selected; }
    CellIndices& get_saved() { return saved; }
    HCURSOR get_cursor() const { return current_cursor; }

    APP_ACTION_FRAME()

protected:
    /// The plant listed, as long as it lives.
    Plant* listed_plant() const { return plant.get(); }
    void clear_flags();
    /// Unlinks the cells of the listed plant from their records.
    void unlink_cells();
    /// Whether the cell's link is one of the present records.
    bool listed_here(const Cell& cell) const;

    TGPointer<Plant> plant;
    CellRecords records;
    CellIndices selected;
    CellIndices saved;
    /// Cell, Branch, Sub-tree; then the same with Ctrl held.
    HCURSOR cursors[6] = {};
    HCURSOR current_cursor = nullptr;
    int32_t left = 0, right = 0, top = 0, bottom = 0;

private:
    /// The live context made before this one.
    SelectCellsContext* made_before = nullptr;
};

namespace Cellsmith
{
/// The live cell selection context, the latest made; when it is destroyed
/// an earlier one still alive takes over, and with none it is null.
SelectCellsContext* selection_context();
/// The page of the cell selection filter in the main property editor,
/// when it shows one, is renamed and made current.
void refresh_filter_page();
} // namespace Cellsmith
