/*
 * Draws a flat ribbon as columns of four-corner patches along a Hermite curve, from the previous
 * cell's frame at the origin to this cell's frame at the apex. calcSegmentsNumber sets the grid
 * that ribbon walks, and ribbon hands each patch to the callback of the OpenGL or the shading
 * path. Both paths share the corner arrays, filled between makeCorners and freeCorners. draw and
 * gl_draw wrap the line cell's drawing in withBackSide, which may run it a second time on shifted
 * ends.
 */
#include "scene3d/vegetation/TapeCell.h"

#include "base/pstream.h"
#include "math/Math.h"
#include "render/GRenderer.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/PictureProfileShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_META(TapeCell, LineCell, &g_h3DModule)
MRV_IMPLEMENT_CELL_POOL(TapeCell)

namespace
{
constexpr uint8_t kTapeCellVersion = 0;
// Lengths below this count as none.
constexpr double kShortest = 1e-12;
// How far the back side of an export stands off the front.
constexpr double kBackSideOffset = 0.01;
// The box: half-width in units of the tension and radius.
constexpr double kBoxWidth = 0.7;
} // namespace

TapeCell::TapeCell(const CellData& d, float len, float tens, unsigned char flag)
    : LineCell(d, len, tens), tapeFlag(flag)
{
}

TapeCell::~TapeCell() = default;

void TapeCell::write(opstream& os)
{
    os.writeByte(kTapeCellVersion);
    LineCell::write(os);
    os.writeByte(tapeFlag);
}

void TapeCell::read(ipstream& is)
{
    // The version byte is consumed first, or the line block would start one byte early.
    is.readByte();
    LineCell::read(is);
    tapeFlag = is.readByte();
    is.check();
}

void TapeCell::displace(GRenderer&, int) {}

void TapeCell::calcSegmentsNumber(GRenderer& renderer, RendererType type)
{
    int along = kMinSegments, across = kMinSegments;
    if (!renderer.getIO())
        along = SegmentsAlongTape, across = SegmentsAcrossTape;
    else if (is_preview_rendering(renderer, type))
    {
        segmentsAlong = segmentsAcross = kMinSegments;
        return;
    }
    else
    {
        long distance = 0;
        if (CellSegments::ClippedPixelDistance(renderer, data.origin, data.apex, distance))
        {
            // One row per 10 pixels, at least 2: 57 pixels give 5 rows, while 15 give 1, raised to
            // 2. When no distance is found, both counts stay at the minimum.
            along = int(std::clamp<long>(distance / kPixelsPerRow, kMinSegments, kMaxSegments));
            across = kColumns;
        }
    }
    if (has_displacement_shaders())
    {
        // Displacement replaces the column count chosen above: both directions take the doubled
        // row count.
        along = across = CellSegments::Doubled(along);
        if (renderer.use_antialiasing_mask())
            along = across = CellSegments::Doubled(along);
    }
    segmentsAlong = along;
    segmentsAcross = across;
}

template <class Draw> void TapeCell::withBackSide(GRenderer& renderer, Draw draw)
{
    backSide = 0;
    draw();
    if (renderer.getIO() || backMaterial == -1 || !MustExportBackSideTo3DS)
        return;
    // Each end moves by 0.01 of the Z axis of its own frame, so the gap follows the ribbon's twist
    // and scales with the axis: a length of 5 lifts by 0.05.
    const Vector3D lift0 = previousData().axes.z * kBackSideOffset;
    const Vector3D lift1 = data.axes.z * kBackSideOffset;
    backSide = 1;
    data.origin += lift0;
    data.apex += lift1;
    draw();
    // The ends and backSide are state of the cell that later drawing reads, so both are put back.
    data.origin -= lift0;
    data.apex -= lift1;
    backSide = 0;
}

void TapeCell::draw(GRenderer& renderer, RendererType type)
{
    withBackSide(renderer, [&] { LineCell::draw(renderer, type); });
}

void TapeCell::gl_draw(GRenderer& renderer)
{
    withBackSide(renderer, [&] { LineCell::gl_draw(renderer); });
}

template <class DrawPatch> void TapeCell::ribbon(GRenderer& renderer, DrawPatch drawPatch)
{
    makeCorners(4, true);
    const CellData& before = previousData();
    // The Y axes reach from the centre line to an edge, so each end is twice its Y axis wide.
    const Vector3D b0 = data.origin + before.axes.y, b1 = data.origin - before.axes.y;
    const Vector3D a0 = data.apex + data.axes.y, a1 = data.apex - data.axes.y;
    const Vector3D t0 = before.axes.x * double(tension), t1 = data.axes.x * double(tension);
    const Vector3D n0 = CellSegments::Unit(before.axes.z), n1 = CellSegments::Unit(data.axes.z);
    const double l = (data.apex - data.origin).length();
    const double s0 = double(tension) * before.axes.x.length(),
                 s1 = double(tension) * data.axes.x.length();
    // Texture position along the ribbon: a spline over the chord length with the tangent lengths
    // as slopes, divided by the chord to run from 0 to 1. A chord of almost no length cannot be a
    // divisor, so u itself is used.
    auto along = [&](double u)
    { return l > kShortest ? Math::HermitSpline(0, l, s0, s1, u) / l : u; };
    auto facing = [&](const Vector3D& point, const Vector3D& normal)
    {
        return renderer.getIO() && (renderer.fromLocalPointToEye(point) & normal) < 0 ? -normal
                                                                                      : normal;
    };
    // At least one of each, because both counts are divisors below.
    const int columns = std::max(segmentsAcross, 1), rows = std::max(segmentsAlong, 1);
    for (int j = 0; j < columns; ++j)
    {
        // With 4 columns, column 1 spans 0.25 to 0.5, where 0 is the +Y edge and 1 the -Y edge.
        // The next column computes the same 0.5, so the two meet without a gap.
        const double w0 = double(j) / columns, w1 = double(j + 1) / columns;
        const Vector3D bottom0 = b0 * (1 - w0) + b1 * w0, bottom1 = b0 * (1 - w1) + b1 * w1;
        const Vector3D top0 = a0 * (1 - w0) + a1 * w0, top1 = a0 * (1 - w1) + a1 * w1;
        cornerPoints[0] = bottom0;
        cornerPoints[1] = bottom1;
        cornerNormals[0] = cornerNormals[1] = n0;
        cornerTangentS[0] = cornerTangentS[1] = b0 - b1;
        cornerTangentT[0] = cornerTangentT[1] = before.axes.x;
        for (int c = 0; c < 4; ++c)
            displace(renderer, c);
        for (int k = 0; k < rows; ++k)
        {
            // With 5 rows, row 2 runs from u0 = 0.4 to u = 0.6.
            const double u = double(k + 1) / rows, u0 = double(k) / rows;
            cornerPoints[2] = CellSegments::Hermite(bottom0, top0, t0, t1, u);
            cornerPoints[3] = CellSegments::Hermite(bottom1, top1, t0, t1, u);
            const Vector3D lowNormal =
                facing(cornerPoints[0], CellSegments::Unit(n0 * (1 - u0) + n1 * u0));
            const Vector3D highNormal =
                facing(cornerPoints[2], CellSegments::Unit(n0 * (1 - u) + n1 * u));
            cornerNormals[0] = cornerNormals[1] = lowNormal;
            cornerNormals[2] = cornerNormals[3] = highNormal;
            cornerTangentS[2] = cornerTangentS[3] =
                CellSegments::Hermite(b0, a0, t0, t1, u) - CellSegments::Hermite(b1, a1, t0, t1, u);
            cornerTangentT[2] = cornerTangentT[3] = before.axes.x * (1 - u) + data.axes.x * u;
            cornerTexture[0] = Vector2D(along(u0), w0);
            cornerTexture[1] = Vector2D(along(u0), w1);
            cornerTexture[2] = Vector2D(along(u), w0);
            cornerTexture[3] = Vector2D(along(u), w1);
            for (int c = 0; c < 4; ++c)
                displace(renderer, c);
            drawPatch();
            // The top edge becomes the bottom edge of the next patch. Normals and texture are not
            // carried over because each row sets all four afresh.
            for (int c = 0; c < 2; ++c)
            {
                cornerPoints[size_t(c)] = cornerPoints[size_t(c) + 2];
                cornerTangentS[size_t(c)] = cornerTangentS[size_t(c) + 2];
                cornerTangentT[size_t(c)] = cornerTangentT[size_t(c) + 2];
            }
            if (renderer.interrupted())
            {
                if (data.tree)
                    data.tree->interrupt_walk();
                // This return skips the call at the end, so the corners are freed here.
                freeCorners();
                return;
            }
        }
    }
    freeCorners();
}

void TapeCell::gl_draw_trunc(GRenderer& renderer)
{
    ribbon(renderer, [&] { gl_drawPatch(1, renderer, 0); });
}

void TapeCell::draw_trunc(GRenderer& renderer, RendererType)
{
    PictureProfileShader::UseNormal(renderer, false);
    const bool displaced = has_displacement_shaders();
    ribbon(renderer,
           [&]
           {
               // Four corners do not bound a displaced surface, so the check against them is
               // skipped.
               if (displaced)
               {
                   drawPatch(1, renderer, 0);
                   return;
               }
               const GClippedSphereType kind =
                   RendererGlobals::checkVertices(4, cornerPoints.data(), renderer);
               // An outside patch is not drawn but still goes to passPatch; the first argument is
               // 0 only for a patch wholly inside.
               if (kind != GClippedSphereOutside)
                   drawPatch(kind != GClippedSphereInside, renderer, 0);
               else
                   passPatch(renderer, 0);
           });
    PictureProfileShader::UseNormal(renderer, false);
}

GBox TapeCell::bounding_box()
{
    // The chord and length below are read from the apex, so it is brought up to date first.
    update_apex();
    if (!data.previous)
        data.previous = &data;
    const CellData& before = *data.previous;
    double r = std::max(data.axes.y.length(), before.axes.y.length());
    // With tension 1 and r = 2, w is 1.7 * 2 = 3.4: the box is 6.8 across Y and Z, and 4 longer
    // than the chord.
    double w = (kBoxWidth * double(tension) + 1) * r;
    double length = (data.apex - data.origin).length() + 2 * r;
    if (has_displacement_shaders())
    {
        w *= CellSegments::kDisplacedWidth;
        // The length grows by the plain radius, so this step must precede the scaling of r.
        length += r;
        r *= CellSegments::kDisplacedRadius;
    }
    const Vector3D x = CellSegments::Unit(data.axes.x), y = CellSegments::Unit(data.axes.y),
                   z = CellSegments::Unit(data.axes.z);
    const Vector3D chord = CellSegments::Unit(data.apex - data.origin);
    box = GBox(data.origin - chord * r - y * w - z * w, x * length, y * (2 * w), z * (2 * w));
    return box;
}
