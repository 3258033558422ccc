// HermitLeaf: one leaf of a plant, two mirrored halves of cubic Hermite
// curves from its root to its tip whose end tangents blend from the edge
// pair to the midrib pair, cut into patches whose count follows the leaf's
// size on the screen; the plant's foliage densities thin leaves out the
// same way in every rendering, and an export adds the back side.
#pragma once

#include "scene3d/vegetation/ShadedCell.h"

#include <cstdint>

class HermitLeaf : public ShadedCell
{
public:
    /// The bounds of the leaf's measure of its screen size.
    static constexpr int kMinMeasure = 2;
    static constexpr int kMaxMeasure = 45;

    HermitLeaf() = default;
    explicit HermitLeaf(const CellData& data);
    ~HermitLeaf() override;

    MRV_DECLARE_CELL_POOL()

    /// Byte 2, the shaded block, the twelve shape numbers.
    void write(opstream& os) override;
    /// Trees below version 5 (or a byte below 2) hold a plain cell block.
    void read(ipstream& is) override;
    void gl_draw(GRenderer& renderer) override;
    void draw(GRenderer& renderer, RendererType type) override;
    GBox bounding_box() override;
    /// Origin from the previous cell's apex, apex := the tip.
    void update_apex() override;

    virtual void gl_draw_half(GRenderer& renderer, int side);
    /// Counts the patches: from the settings without an output, else from
    /// the box on the screen; false when the box is not seen.
    virtual bool visibleThrough(GRenderer& renderer);
    virtual void draw_half(GRenderer& renderer, RendererType type, int side);

    /// Side +1, then the mirror half.
    void gl_draw_surface(GRenderer& renderer);
    void draw_surface(GRenderer& renderer, RendererType type);
    bool should_draw_back_side(GRenderer& renderer) const;
    void gl_draw_back_side_for_3ds(GRenderer& renderer);
    void draw_back_side_for_3ds(GRenderer& renderer, RendererType type);
    /// The point of a half at (u, t): u = 0 the edge, 1 the midrib.
    Vector3D surfacePoint(double u, double t) const;

    float Tz = 0, Tx = 0, Vox = 0, Voz = 0, Vtx = 0, Vtz = 0;
    float Wox = 0, Woy = 0, Woz = 0, Wtx = 0, Wty = 0, Wtz = 0;

    int32_t segmentsAcross = 2;
    int32_t segmentsAlong = 5;
    int32_t lastMeasure = 0;
    unsigned char leafInterrupted = 0;

    /// Counts for a renderer without an output.
    static inline int SegmentsAlongLeaf = 5;
    static inline int SegmentsAcrossLeaf = 5;

    G_DECLARE_META()

private:
    /// The thinning: true when the leaf is left out at that density.
    bool thinnedOut(double density) const;
    double density(GRenderer& renderer, RendererType type) const;
    template <class DrawPatch> void half(GRenderer& renderer, int side, DrawPatch drawPatch);
    template <class Surface> void backSideFor3ds(Surface surface);
};
