// CellSuite: one branch of a plant, an ordered, owning list of cells; the
// first starts at the apex of the cell owning the branch (the root branch
// at the tree's root point), every further one at the apex of the cell
// before it.
//
// It resets the rest shape, turns, inverts and searches its cells by class.
#pragma once

#include "base/GCollection.h"
#include "scene3d/vegetation/Cell.h"

class GMetaClass;
class Matrix3D;

class CellSuite : public TGCollection<Cell>
{
public:
    CellSuite();
    ~CellSuite() override;

    /// Sum of the lengths of the cells (origin to apex).
    double get_length() const;
    /// The branch and all below it back in their rest frames, starting
    /// at `start`; sets the parents of the branches below.
    void reset_repers(const Vector3D& start);
    /// Every frame turned by `m`, the branch starting at `start`.
    void modify_with(const Vector3D& start, const Matrix3D& m);
    /// A new branch (the caller's) of deep clones in reverse order, each
    /// growing the other way; this branch is unchanged.
    CellSuite* invert_order() const;
    /// The tree's deformers on the whole branch.
    void apply_deformers();
    /// Some cell here or below is exactly of that class.
    bool contains_cells_of_type(const GMetaClass& meta) const;

    void freeItem(void* item) override;
    /// A cell entry of another class is refused with the stream error.
    void* read_item(ipstream& is) override;

    int32_t depth = 0;
    CellSuite* parent = nullptr;
    /// Where the branch and all below it stood at the tree's last box
    /// computation (none before one); a drawing skips a side branch by it.
    GBasicBox bounds;
    Cell* current = nullptr;

    G_DECLARE_META()
};
