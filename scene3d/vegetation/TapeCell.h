// TapeCell: a flat ribbon across the cell's Y axis, from the previous
// cell's width at its origin to its own at its apex, drawn as a grid of
// four-corner patches whose side chooses the front or back material; the
// base of the road cells.
//
// Front normals turn to the eye; an export also draws the back side with `backMaterial`; `displace`
// is the hook of the road cells.
#pragma once

#include "scene3d/vegetation/LineCell.h"

class TapeCell : public LineCell
{
public:
    /// The least rows and columns of a tape, and pixels per row.
    static constexpr int kMinSegments = 2;
    static constexpr int kPixelsPerRow = 10;
    /// Columns of a tape seen by a shading renderer.
    static constexpr int kColumns = 4;

    TapeCell() = default;
    TapeCell(const CellData& data, float length, float tension, unsigned char tapeFlag);
    ~TapeCell() override;

    MRV_DECLARE_CELL_POOL()

    /// The ribbon; for a renderer without output also its back side when
    /// it has a back material and the export asks for it.
    void gl_draw(GRenderer& renderer) override;
    void draw(GRenderer& renderer, RendererType type) override;
    GBox bounding_box() override;
    void gl_draw_trunc(GRenderer& renderer) override;
    void draw_trunc(GRenderer& renderer, RendererType type) override;
    void calcSegmentsNumber(GRenderer& renderer, RendererType type) override;
    /// Byte 0, the line block, tapeFlag.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// Moves corner c of the patch about to be drawn; nothing here.
    virtual void displace(GRenderer& renderer, int corner);

    unsigned char tapeFlag = 1;
    int32_t segmentsAcross = kColumns;

    /// Counts for a renderer without an output.
    static inline int SegmentsAlongTape = 5;
    static inline int SegmentsAcrossTape = 4;

    G_DECLARE_META()

private:
    template <class Draw> void withBackSide(GRenderer& renderer, Draw draw);
    template <class DrawPatch> void ribbon(GRenderer& renderer, DrawPatch drawPatch);
};
