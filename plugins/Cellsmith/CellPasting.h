// The structural edits of the plant editor's commands: the selected cells
// copied into another plant, a copied tree pasted in front of selected
// cells or as forks, patterns (needles, leaves) grown at selected stumps,
// and the choice of one of the plant's materials. Suites are walked from
// their last cell to their first, so insertions leave the positions still
// to come as they were.
#pragma once

#include "math/Matrix3D.h"

#include <memory>
#include <vector>

class Axis;
class BranchInsertion;
class CellSuite;
class Plant;

namespace Cellsmith
{
using BranchInsertions = std::vector<std::unique_ptr<BranchInsertion>>;

/// Copies of the selected cells into the target's current suite, with the
/// nodes that lead to them and no others; the number of cells of the suite.
long copy_selected_cells(CellSuite* suite, Plant& target);
/// In front of every selected cell, copies of the source's root cells in
/// their order, or with `fork` one node whose branch is a copy of the
/// source's root suite (an empty one without cells).
void paste_cells(CellSuite* suite, const Plant* source, bool fork);
/// In front of every selected stump cell a node whose branch is a copy of
/// the pattern set at the stump's end, turned into its frame (normalised
/// unless `keep_scale`) and sized; each insertion is recorded.
void insert_cells_at_stumps(CellSuite* suite, const CellSuite& pattern, BranchInsertions& records,
                            float size, bool keep_scale);
/// Every frame of the suite and below from its rest frame through m.
void transform_frames(CellSuite* suite, const Matrix3D& m);
/// Line cells and leaves take `size` times their mean cross width along
/// them and `size` times their cross axes.
void rescale_pattern_cells(CellSuite* suite, float size);
/// The matrix whose columns are the frame's axes.
Matrix3D frame_matrix(const Axis& frame);
/// One material of the selected plant chosen in the dialog "Select new
/// material"; -1 without a plant, without a choice or on Cancel.
int choose_material();
} // namespace Cellsmith
