// CellDeformer: the base of what bends a plant's cells before they are
// drawn (the wind); it may carry animated parameters. The base bends
// nothing.
#pragma once

#include "animation/GAnimatableObject.h"
#include "base/GObject.h"
#include "scene3d/module/Forward.h"

class CellDeformer : public GStreamable, public GAnimatableObject
{
public:
    CellDeformer() = default;
    ~CellDeformer() override;
    CellDeformer(const CellDeformer&) = delete;
    CellDeformer& operator=(const CellDeformer&) = delete;

    /// Bends a whole branch.
    virtual void apply(CellSuite* suite);
    /// Bends one cell's frame.
    virtual void apply(CellData& data);
    /// Before a walk of the tree, and after it.
    virtual void prepare(CellTree* tree);
    virtual void relax();

    /// One byte 0.
    void write(opstream& os) override;
    /// One byte, ignored.
    void read(ipstream& is) override;

    G_DECLARE_META()
};
