// JumpCell: an invisible cell that moves the drawing position forward by
// its length along its X axis.
#pragma once

#include "scene3d/vegetation/Cell.h"

class JumpCell : public Cell
{
public:
    JumpCell() = default;
    JumpCell(const CellData& data, float length);
    ~JumpCell() override;

    MRV_DECLARE_CELL_POOL()

    /// Only the apex.
    void gl_draw(GRenderer& renderer) override;
    void draw(GRenderer& renderer, RendererType type) override;
    /// A thin box 1.2 lengths along X.
    GBox bounding_box() override;
    /// Origin from the previous cell's apex, apex := origin + length X.
    void update_apex() override;
    /// Byte 0, the cell's block, the length.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    float length = 1.0f;

    G_DECLARE_META()
};
