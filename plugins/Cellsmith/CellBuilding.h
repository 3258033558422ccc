// The routines that lay down and shape cells (a cell continuing a suite,
// the taper of a finished branch, a plant's material by its label) and the
// record of one branching node inserted into a plant, from which its
// insertion is undone, redone and released.
#pragma once

#include "base/GObject.h"
#include "math/Vector3D.h"

#include <cstdint>

class Cell;
class CellData;
class CellSuite;
class CellTree;
class RGB_Color;
class Shader;

namespace Cellsmith
{
/// The cell of class `class_name` from the suite's last cell (or from the
/// template in an empty suite) to `end`, appended; null for an end that
/// does not move or a class that is not registered.
Cell* append_cell(const Vector3D& end, const CellData& templ, CellSuite& suite,
                  const char* class_name);
/// Cross sections from about 2 % of the branch's length at its base to
/// almost nothing at its tip, shrinking as 1 − (k/n)²; a side branch starts
/// at 0.7 of that.
void taper_radii(CellSuite& suite);
/// A Phong material of one colour, labelled.
Shader* make_material(const char* label, const RGB_Color& colour);
/// The cell takes the material of its plant labelled `name`, made and
/// appended to the plant's table when there is none.
void material_by_name(Cell& cell, const char* name);
} // namespace Cellsmith

/// One branching node inserted into a plant. Its references are weak: a
/// record whose node, branch or holder is gone does nothing.
class BranchInsertion
{
public:
    BranchInsertion() = default;
    /// A node out of its holder is the record's, with its branch.
    ~BranchInsertion();
    BranchInsertion(const BranchInsertion&) = delete;
    BranchInsertion& operator=(const BranchInsertion&) = delete;

    /// The node back in its holder at its place.
    void redo();
    /// The node out of its holder, kept.
    void undo();

    TGPointer<CellTree> plant;
    TGPointer<CellSuite> branch;
    TGPointer<Cell> node;
    TGPointer<CellSuite> holder;
    int32_t index = -1;

private:
    /// Holder, node and branch alive and the place known.
    bool usable() const;
};
