// The plant editor's routines on cell trees: listing the cells of a plant,
// widening and filtering a selection, the cell under a pixel, the plant's
// size, and the four edits of the selected cells (shift, bend, scale,
// rotate). Every walk goes through a suite in order and descends into the
// child suite of each node; the selection is read through each cell's
// record.
//
// The free routines: `CellOperations.h` (collect, expand, filter, pick, count, shift, bend, scale,
// rotate, the previous geometric cell), `CellBuilding.h` (`append_cell`, `taper_radii`,
// `material_by_name`, the record `BranchInsertion`), `CellPasting.h` (copy, paste, fork, patterns
// at stumps, `choose_material` on dialog 122, `MaterialChoiceDialog.h`). A deletion releases only
// removed cells that no suite of the plant holds; how the creator, the clipboard and the growing
// commands undo is in its `README.md`, "The plant editor". Cursors 102, 105-110 and 139-141, bitmap
// 114 and the 16 x 15 icons of the commands, menu 104 with strings 12185 and 12187, strings 12183
// and 12184, name table 64500.
//
// `cellsmith_selection_app` shows a band's selection on an Xvfb screen (`cellsmith-selection.png`)
// and, with "creator", a trunk being drawn and dialog 122 (`cellsmith-creator.png`,
// `cellsmith-material.png`); `PlantEditorDisplay` drives a copy of the program with the module
// beside it through xdotool in one start (`cellsmith-palette.png`, `cellsmith-shift.png`,
// `cellsmith-scale-page.png`).
#pragma once

#include "plugins/Cellsmith/SelectCellsContext.h"

#include "math/Vector3D.h"

class Matrix3D;
class Projector;

namespace Cellsmith
{
/// Below this a length or an angle counts as none.
constexpr double kTiny = 1e-12;

/// The shortest turn taking the direction `from` onto the direction `to`,
/// both of unit length; false when they are parallel.
bool shortest_turn(const Vector3D& from, const Vector3D& to, Matrix3D& turn);
/// A branching node: a cell of exactly the plain class.
bool is_node(const Cell* cell);
/// The cell's record says it is selected.
bool is_selected(const Cell* cell);

/// Appends one record per cell of the suite and below, depth first; with
/// `select_new` a cell without a record comes out selected. The cells are
/// linked to their records by link_records once the list is complete.
void collect_cells(CellRecords& records, Plant* plant, CellSuite* suite, CellSuite* parent_suite,
                   int32_t parent_index, bool select_new);
/// Every listed cell's record field set to its record.
void link_records(CellRecords& records);
/// Every cell of the suite and below unlinked from its record.
void unlink_cells(CellSuite* suite);
/// From the first selected cell of a suite on, the later cells of that
/// suite too; with `subtree` the child suites of selected nodes whole, else
/// nodes end unselected.
void expand_selection(CellSuite* suite, bool selected, bool subtree);
/// Clears the selection of cells the cell selection filter refuses.
void filter_selection(CellRecords& records);
/// The first record whose cell, not a node, has its segment within 2
/// pixels of (x, y); -1 when none.
int pick_cell_segment(const CellRecords& records, const Projector& view, long x, long y,
                      const Matrix3D& plant_matrix);
/// Shows the number of the plant's cells, nodes included.
void show_plant_info(Plant* plant);
void copy_indices(const CellIndices& from, CellIndices& to);

void shift_cells(CellRecords& records, CellSuite* suite, const Vector3D& v);
struct BendParameters
{
    CellRecords* records = nullptr;
    CellSuite* suite = nullptr;
    Vector3D v;
    float angle = 0;
    Vector3D axis = Vector3D(0, 1, 0);
};
void bend_cells(BendParameters parameters);
/// The first axis takes the z factor, the second the y and the third the x
/// factor; a factor that would make an axis vanish leaves it alone.
void scale_cells(CellRecords& records, CellSuite* suite, const Vector3D& factors);
/// Turns by the sum of the absolute components about v.
void rotate_cells(CellRecords& records, CellSuite* suite, const Vector3D& v);
/// The nearest cell before this one in branch order that is not a node,
/// climbing to the suites of the owning nodes; null when none.
Cell* previous_geometric_cell(Cell* cell);
} // namespace Cellsmith
