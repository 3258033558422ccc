// StumpCell: a piece of trunk or branch drawn as a tube of elliptic rings
// along the line cell's Hermite curve; its first ring is the last ring of
// the stump before it, so a branch has no cracks, and its ring normals
// lean towards the thinner end of a tapering tube.
#pragma once

#include "scene3d/module/Forward.h"
#include "scene3d/vegetation/LineCell.h"

#include <memory>

class StumpCell : public LineCell
{
public:
    /// The most nodes of a ring after the taper factor.
    static constexpr int kMaxAcross = 100;
    /// The least segments along and around a stump.
    static constexpr int kMinSegments = 3;

    StumpCell();
    StumpCell(const CellData& data, float length, float tension, unsigned char doubleSided = 0);
    ~StumpCell() override;

    MRV_DECLARE_CELL_POOL()

    GBox bounding_box() override;
    /// The line cell's apex; the ring hand-over at the apex.
    void update_apex() override;
    void gl_draw_trunc(GRenderer& renderer) override;
    void draw_trunc(GRenderer& renderer, RendererType type) override;
    void calcSegmentsNumber(GRenderer& renderer, RendererType type) override;
    /// Culled, it still counts its segments and measures its tube, so the
    /// stump after it starts with the ring it would have ended on.
    bool visibleThrough(GRenderer& renderer, RendererType type) override;
    /// Byte 1, the line block, doubleSided.
    void write(opstream& os) override;
    /// doubleSided 0 below tree version 4; the drawing state reset.
    void read(ipstream& is) override;

    /// A new ring of segmentsAcross + 1 nodes around ringCentre at
    /// texture t (the caller's).
    virtual NodesChain* fillChainAt(float t);

    std::unique_ptr<NodesChain> lowerChain;
    std::unique_ptr<NodesChain> upperChain;
    /// The nodes around a ring (less the closing node) as last drawn.
    int32_t segmentsAcross = 3;
    /// The count around before the taper factor, as last counted: every
    /// drawing, also an OpenGL redraw that counts nothing, starts from it.
    int32_t acrossBeforeTaper = 3;
    Vector3D ringCentre;
    Axis ringAxes;
    float radiusDropY = 0, radiusDropZ = 0, radiusSumY = 0, radiusSumZ = 0, chordLength = 0;
    unsigned char doubleSided = 0;

    /// Counts for a renderer without an output.
    static inline int SegmentsAlongStump = 4;
    static inline int SegmentsAcrossStump = 6;

    G_DECLARE_META()

private:
    /// The radius drops and sums, the chord and the count around after the
    /// taper factor, from this stump's and the previous one's frames.
    void measure_tube();
    /// The bands from the first ring to the apex; false when interrupted.
    template <class DrawBand> void tube(GRenderer& renderer, DrawBand drawBand);
};
