// FuzzyCell: the needle cell of conifers and fine foliage, a stump that
// draws a cloud of soft points, a brush of needles along itself or a tuft
// of pine needles from its origin. The needles are never stored: every
// drawing makes them anew from the cell's seed, so they stand still from
// frame to frame, thread to thread and preview to rendering. Their number
// follows the plant's foliage density (its shadow density in previews) and
// the cell's size on the screen; an export turns them into a cross of four
// quads under a needle picture with transparency.
//
// The needle cell `FuzzyCell` (a `StumpCell`) draws soft points (a `SoftSphere` at the middle of
// its curve), needles along itself or a pine tuft from its origin, made anew at every drawing from
// its seed through the thread's generator, so the same needles come out on every thread and strip;
// their number follows its box on the screen (a short tuft its pixel length) and the plant's
// foliage density (the shadow density in previews); one `RenderableLine` draws them all, a needle
// that may leave the view cut to the whole picture's view, never the strip's; `FastNeedles` (0 all
// slow, 1 fast for plants that areas place, 2 all fast; not yet set counts as 2) draws them flat;
// an export turns a cell into four quads of two triangles under a copy of its material labelled
// with "_3ds" and a `PictureOpacityShader` of the needle picture (`PineNeedlesMask`,
// `SpruceNeedlesMask`), appended once to the plant's table and found again by label; records of
// version 2 (below 2 the angle π/3), a count that is no number, negative or above 10^6 refused. Its
// class-wide settings `FuzzyCell::FastNeedles` and `FuzzyCell::NoTransparency` are set by project
// bodies of version 4 (the soft spheres read the second through
// `SoftSphere::PointsWithoutTransparency`).
#pragma once

#include "base/GFile.h"
#include "scene3d/module/Forward.h"
#include "scene3d/vegetation/StumpCell.h"

#include <cstdint>

class FuzzyCell : public StumpCell
{
public:
    /// When needles are drawn the fast, flat way.
    enum NeedlesType : unsigned char
    {
        AllSlow = 0,
        FastInAreas = 1,
        AllFast = 2,
        Undefined = 255,
    };
    /// What a cell draws.
    enum NeedleKind : unsigned char
    {
        SoftPoints = 1,
        AlongCell = 2,
        PineTuft = 3,
    };
    /// The suffix of a cell's export material's label.
    static constexpr const char* ExportSuffix = "_3ds";

    /// Soft points, one of them, seed 0.
    FuzzyCell();
    /// A stump of length 1, no tension, one-sided, to be clipped.
    explicit FuzzyCell(const CellData& data);
    ~FuzzyCell() override;

    MRV_DECLARE_CELL_POOL()

    /// Skeletons and wire frames as a line; else the cell's kind, culled by
    /// its sphere, flat when the needles are fast.
    void draw(GRenderer& renderer, RendererType type) override;
    void gl_draw(GRenderer& renderer) override;
    /// The box of the cell's kind (the stump's for the others), kept.
    GBox bounding_box() override;
    /// Byte 2, the stump's block, kind, count, seed, angle.
    void write(opstream& os) override;
    /// Before tree version 5 no byte; below cell version 2 the angle π/3
    /// (from 3 one more byte follows).
    void read(ipstream& is) override;

    virtual void gl_pels_fill(GRenderer& renderer);
    virtual void gl_lines_fill(GRenderer& renderer);
    virtual void gl_pine_needles_fill(GRenderer& renderer);
    virtual void pels_fill(GRenderer& renderer, RendererType type);
    virtual void lines_fill(GRenderer& renderer, RendererType type);
    virtual void pine_needles_fill(GRenderer& renderer, RendererType type);

    /// The plant's densities (1 without a plant).
    double get_foliage_density() const;
    double get_shadow_density() const;
    /// Whether needles draw flat: all fast, or fast in areas for a plant
    /// no responder owns. Not yet set counts as all fast.
    unsigned char check_fast_needles() const;

    GBox box_Pels();
    GBox box_Lines();
    GBox box_PineNeedles();

    /// Whether the back material names the export material, looked up by
    /// label when not yet known.
    bool has_material_for_3ds();
    /// A copy of the material labelled with the suffix, under an opacity
    /// picture of needles, appended to the plant's table.
    void make_material_for_3ds();
    Shader* get_material_for_3ds();
    /// The first three corners as one triangle.
    void save_for_3ds(GRenderer& renderer);
    /// Four quads around the cell, eight triangles, in the export material.
    void export_needles_to_3ds(GRenderer& renderer);

    unsigned char needleKind = SoftPoints;
    float needleCount = 1.0f;
    int32_t seed = 0;
    float needleAngle = 1.0471976f;
    unsigned char needsClipping = 1;

    static inline NeedlesType FastNeedles = Undefined;
    /// Needle pictures of the export: pine tufts, the other kinds.
    static inline GFile PineNeedlesMask{"3dsndl2.tif"};
    static inline GFile SpruceNeedlesMask{"3dsndl1.tif"};
    /// Soft-sphere points are fully opaque or fully clear.
    static inline unsigned char NoTransparency = 0;

    G_DECLARE_META()

private:
    /// The soft-point centre: the middle of the line cell's curve.
    Vector3D pels_centre() const;
    /// The plant's density this renderer counts with.
    double counting_density(GRenderer& renderer, RendererType type) const;
    template <class Draw> void pels(Draw drawSphere);
    template <class Draw>
    void needles_along(GRenderer& renderer, bool gl, RendererType type, Draw drawLine);
    template <class Draw>
    void pine_needles(GRenderer& renderer, bool gl, RendererType type, Draw drawLine);
};
