// LineCell: a curved piece of a branch drawn as a thin line along a cubic
// Hermite curve from its origin to its apex, the base of the stump and tape
// cells; with the helpers the cell kinds share to count their segments by
// their size on the screen.
//
// Level of detail (`calcSegmentsNumber`, `visibleThrough`): without an output the class-wide "Flora
// for 3DS" counts (`LineCell::LineSegments`, `StumpCell::SegmentsAlongStump`/`SegmentsAcrossStump`,
// `TapeCell::SegmentsAlongTape`/`SegmentsAcrossTape`,
// `HermitLeaf::SegmentsAlongLeaf`/`SegmentsAcrossLeaf`); in a preview the least (stump 3 x 3, tape
// 2 x 2, line 2); otherwise 5 pixels a segment along a line or stump (3 to 40, 2 when clipped
// away), 10 a tape row (2 to 40, 4 across), the leaf from the root of its screen rectangle (2 to 45
// along, its square root across); displacement doubles stumps and tapes (2n + 3), and again with an
// antialiasing mask.
//
// Cells are measured in the whole picture's raster, not in the strip a renderer draws
// (`CellSegments::PictureOrigin`: a strip's point plus its origin in the whole, truncated once,
// `math/PictureRaster.h`; a line or tape is cut to the whole picture's window), a stump outside the
// view still counts its rings for the stump after it, and a patch left out still sets the side the
// next patch follows, so every strip hands the renderer the same triangles in the same order
// (`PlantPicture.StripsOfThePictureDrawThePlantAsTheWholeDoes`). Each kind takes its objects from a
// pool of its own size (`MRV_DECLARE_CELL_POOL`).
#pragma once

#include "scene3d/vegetation/ShadedCell.h"

#include <cstdint>

class GPoint;
class GRect;

namespace CellSegments
{
// Cells are measured in the raster of the whole picture, never in the
// strip a renderer draws, so a cell gets the same count on every strip.
/// The renderer's origin in the whole picture's raster: (0, 0) for a
/// renderer that draws the whole.
GPoint PictureOrigin(const GRenderer& renderer);
/// |dx| + |dy| of the two points' pixels in the whole picture.
long PixelDistance(const GRenderer& renderer, const Vector3D& a, const Vector3D& b);
/// The pixel distance of the part of a to b inside the whole picture's view
/// (its window, the view plane when it cuts, and the additional clipping);
/// false when nothing is left.
bool ClippedPixelDistance(const GRenderer& renderer, const Vector3D& a, const Vector3D& b,
                          long& distance);
/// The box's pixel rectangle in the whole picture (as onScreenRect).
GRect PictureRect(const GRenderer& renderer, const GBox& box);
/// The cubic Hermite curve from p0 to p1 with end tangents t0, t1 at u.
Vector3D Hermite(const Vector3D& p0, const Vector3D& p1, const Vector3D& t0, const Vector3D& t1,
                 double u);
/// The unit vector along v; a zero vector stays zero.
Vector3D Unit(const Vector3D& v);
/// The doubled detail of displaced (and again of antialiased) surfaces.
constexpr int Doubled(int n)
{
    return 2 * n + 3;
}
/// The growth of a displaced surface's box: across, and of the radius
/// before the origin.
constexpr double kDisplacedWidth = 3.0, kDisplacedRadius = 1.5;
} // namespace CellSegments

class LineCell : public ShadedCell
{
public:
    /// The bounds of the segments along a line, stump or tape.
    static constexpr int kMaxSegments = 40;
    static constexpr int kMinLineSegments = 3;
    /// Pixels per segment along a line or stump.
    static constexpr int kPixelsPerSegment = 5;

    LineCell() = default;
    LineCell(const CellData& data, float length, float tension);
    ~LineCell() override;

    MRV_DECLARE_CELL_POOL()

    void gl_draw(GRenderer& renderer) override;
    void draw(GRenderer& renderer, RendererType type) override;
    GBox bounding_box() override;
    /// apex := origin + length X.
    void update_apex() override;
    /// Byte 2, the shaded block, length, tension.
    void write(opstream& os) override;
    /// Trees below version 5 (or a byte below 2) hold a plain cell block;
    /// tension 1.0 below version 4.
    void read(ipstream& is) override;

    virtual void gl_draw_trunc(GRenderer& renderer);
    /// With an output: the box seen (counting the segments for the shaded
    /// types); without one the counts from the settings, and true.
    virtual bool visibleThrough(GRenderer& renderer, RendererType type);
    virtual void draw_trunc(GRenderer& renderer, RendererType type);
    /// The previous line cell's tension, else 0.
    virtual void getPreviousTension();
    virtual void calcSegmentsNumber(GRenderer& renderer, RendererType type);

    float length = 1.0f;
    float tension = 1.0f;
    int32_t segmentsAlong = 3;
    float previousTension = 1.0f;

    /// Segments of a line for a renderer without an output.
    static inline int LineSegments = 5;

    G_DECLARE_META()

protected:
    /// The previous cell's data (its own without one).
    const CellData& previousData() const;

private:
    template <class DrawLine> void trunc(DrawLine drawLine);
};
