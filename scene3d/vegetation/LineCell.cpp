/*
 * Draws a branch piece as a chain of short straight lines along a cubic Hermite curve, and
 * supplies the screen measurements that decide how many lines the chain has. A draw first asks
 * visibleThrough, which tests the box and sets segmentsAlong; trunc then walks the curve and
 * passes one reused line object to the drawing callback. Measurements go through PictureOrigin, so
 * a strip of a picture counts as the whole would. The curve starts with the previous cell's axes
 * and tension, so that cell must be up to date before this one is drawn.
 */
#include "scene3d/vegetation/LineCell.h"

#include "base/pstream.h"
#include "image/Colors.h"
#include "math/GClippingVolume.h"
#include "math/Math.h"
#include "math/PictureRaster.h"
#include "render/GRenderer.h"
#include "scene3d/lines/RenderableLine.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/CellTree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

G_IMPLEMENT_META(LineCell, ShadedCell, &g_h3DModule)
MRV_IMPLEMENT_CELL_POOL(LineCell)

namespace
{
constexpr uint8_t kLineCellVersion = 2;
// The first tree version whose cells carry a version byte, the first whose
// line cells store their tension, and the first line version holding a
// shaded block.
constexpr uint8_t kLineCellFirstVersionedTree = 5;
constexpr uint8_t kFirstWithTension = 4;
constexpr uint8_t kFirstShadedLine = 2;
// A mixed normal shorter than this falls back to the first corner's.
constexpr double kShortestNormal = 0.01;
// The half-width of a line's box in units of its tension and radius.
constexpr float kLineBoxWidth = 0.7f;
} // namespace

GPoint CellSegments::PictureOrigin(const GRenderer& renderer)
{
    // A renderer whose whole is its own raster (one set up alone) counts
    // from its own corner; a strip of a forked rendering from its place in
    // the whole.
    const ProjectorInfo& own = renderer.getProjectorInfo();
    const ProjectorInfo& whole = renderer.get_full_projector_info(GRenderer::FullViewport);
    if (whole.getResolution() == own.getResolution() &&
        whole.getResolutionOrigin() == own.getResolutionOrigin())
        return GPoint(0, 0);
    return own.getResolutionOrigin();
}

long CellSegments::PixelDistance(const GRenderer& renderer, const Vector3D& a, const Vector3D& b)
{
    const GPoint origin = PictureOrigin(renderer);
    const Vector2D pa = PictureRaster::Point(renderer, a, origin);
    const Vector2D pb = PictureRaster::Point(renderer, b, origin);
    // Each coordinate becomes a whole pixel before the subtraction; pixels (10, 10) and (13, 14)
    // are 3 + 4 = 7 apart.
    return std::labs(long(PictureRaster::Coordinate(pa.x)) -
                     long(PictureRaster::Coordinate(pb.x))) +
           std::labs(long(PictureRaster::Coordinate(pa.y)) - long(PictureRaster::Coordinate(pb.y)));
}

namespace
{
// Cuts the parameter range [t0, t1] of p + t d to where w + t dw >= 0;
// false when nothing is left (Liang-Barsky).
bool LineCellKeepSide(double w, double dw, double& t0, double& t1)
{
    // A segment parallel to the side has no crossing to compute, and t would divide by zero: it is
    // kept or dropped as a whole.
    if (dw == 0)
        return w >= 0;
    // With w = -1 and dw = 4 the side is crossed at t = 0.25; w grows along the segment, so t0
    // rises to 0.25.
    const double t = -w / dw;
    if (dw > 0)
        t0 = std::max(t0, t);
    else
        t1 = std::min(t1, t);
    return t0 <= t1;
}
} // namespace

bool CellSegments::ClippedPixelDistance(const GRenderer& renderer, const Vector3D& a,
                                        const Vector3D& b, long& distance)
{
    Vector3D ca = a, cb = b;
    // The view plane and the additional clipping are alike on every strip;
    // the window's sides are cut in the whole picture's raster below (a
    // segment in front of the view plane projects to a segment).
    if (renderer.isPerspective() || renderer.cut_in_parallel_projection())
    {
        double t0 = 0, t1 = 1;
        const double da = renderer.getDepth(ca), db = renderer.getDepth(cb);
        if (!LineCellKeepSide(da, db - da, t0, t1))
            return false;
        const Vector3D d = cb - ca;
        // The far end goes first: both ends are measured from the uncut start, which the next line
        // overwrites.
        cb = ca + d * t1;
        ca = ca + d * t0;
    }
    if (renderer.additional_clipping().getCount() > 0)
    {
        GClippingVolume extra = renderer.additional_clipping();
        // The ends are local points, so the copied volume is brought into local space before it
        // cuts them.
        extra.inv_modify(renderer.fromLocalToWorld().forward());
        if (!extra.clip_segment(ca, cb))
            return false;
    }
    const GPoint origin = PictureOrigin(renderer);
    const ProjectorInfo& whole = renderer.get_full_projector_info(GRenderer::FullViewport);
    const Vector2D pa = PictureRaster::Point(renderer, ca, origin);
    const Vector2D pb = PictureRaster::Point(renderer, cb, origin);
    const double dx = pb.x - pa.x, dy = pb.y - pa.y;
    double t0 = 0, t1 = 1;
    if (!LineCellKeepSide(pa.x, dx, t0, t1) ||
        !LineCellKeepSide(double(whole.getXResolution()) - pa.x, -dx, t0, t1) ||
        !LineCellKeepSide(pa.y, dy, t0, t1) ||
        !LineCellKeepSide(double(whole.getYResolution()) - pa.y, -dy, t0, t1))
        return false;
    // Written only when something is left. In a window 100 wide, a level segment from x = -50 to
    // 150 is kept from t0 = 0.25 to t1 = 0.75, that is from 0 to 100, and measures 100.
    distance = std::labs(long(PictureRaster::Coordinate(pa.x + dx * t1)) -
                         long(PictureRaster::Coordinate(pa.x + dx * t0))) +
               std::labs(long(PictureRaster::Coordinate(pa.y + dy * t1)) -
                         long(PictureRaster::Coordinate(pa.y + dy * t0)));
    return true;
}

GRect CellSegments::PictureRect(const GRenderer& renderer, const GBox& box)
{
    return PictureRaster::ScreenRect(renderer, box, PictureOrigin(renderer));
}

Vector3D CellSegments::Hermite(const Vector3D& p0, const Vector3D& p1, const Vector3D& t0,
                               const Vector3D& t1, double u)
{
    return Vector3D(Math::HermitSpline(p0.x, p1.x, t0.x, t1.x, u),
                    Math::HermitSpline(p0.y, p1.y, t0.y, t1.y, u),
                    Math::HermitSpline(p0.z, p1.z, t0.z, t1.z, u));
}

Vector3D CellSegments::Unit(const Vector3D& v)
{
    return v.normalized();
}

LineCell::LineCell(const CellData& d, float len, float tens)
    : ShadedCell(d), length(len), tension(tens)
{
}

LineCell::~LineCell() = default;

const CellData& LineCell::previousData() const
{
    return data.previous ? *data.previous : data;
}

void LineCell::update_apex()
{
    data.apex = data.origin + data.axes.x * double(length);
}

void LineCell::write(opstream& os)
{
    os.writeByte(kLineCellVersion);
    ShadedCell::write(os);
    os << length << tension;
}

void LineCell::read(ipstream& is)
{
    const uint8_t tree = CellTree::saved_version;
    uint8_t v = 0;
    if (tree >= kLineCellFirstVersionedTree)
        v = is.readByte();
    // A tree below 5 has no version byte and v stays 0: a tree of 4 gives a plain block, length
    // and tension, a tree of 3 ends at the length.
    if (tree < kLineCellFirstVersionedTree || v < kFirstShadedLine)
        Cell::read(is);
    else
        ShadedCell::read(is);
    is >> length;
    tension = 1.0f;
    if (tree >= kFirstWithTension)
        is >> tension;
    is.check();
    // The count is not stored in the stream; this value holds until the next calcSegmentsNumber.
    segmentsAlong = 3;
}

void LineCell::getPreviousTension()
{
    // Stays 0 after a cell of another kind, which gives the curve in trunc a start tangent of zero
    // length.
    previousTension = 0.0f;
    if (auto* previous = g_cast<LineCell>(getPrevious()))
        previousTension = previous->tension;
}

bool LineCell::visibleThrough(GRenderer& renderer, RendererType type)
{
    if (!renderer.getIO())
    {
        calcSegmentsNumber(renderer, type);
        return true;
    }
    // The box where the cell stands now, deformed or moved since the tree
    // last measured it.
    if (!renderer.isBoxVisible(bounding_box()))
        return false;
    // Types up to Wireframe keep the count they had.
    if (type > RendererType::Wireframe)
        calcSegmentsNumber(renderer, type);
    return true;
}

void LineCell::calcSegmentsNumber(GRenderer& renderer, RendererType type)
{
    if (!renderer.getIO())
    {
        segmentsAlong = LineSegments;
        return;
    }
    if (is_preview_rendering(renderer, type))
    {
        segmentsAlong = 2;
        return;
    }
    long distance = 0;
    if (!CellSegments::ClippedPixelDistance(renderer, data.origin, data.apex, distance))
    {
        segmentsAlong = 2;
        return;
    }
    // 73 pixels give 14 segments; 12 pixels give 2, raised to 3; 400 pixels give 80, cut to 40.
    segmentsAlong =
        int(std::clamp<long>(distance / kPixelsPerSegment, kMinLineSegments, kMaxSegments));
}

void LineCell::draw(GRenderer& renderer, RendererType type)
{
    if (!visibleThrough(renderer, type))
        return;
    // Types outside this range get the straight chord from origin to apex, whatever the tension
    // and the count.
    if (type < RendererType::OpenGL || type > RendererType::AboveAll)
        renderer.putLine(data.origin, data.apex);
    else
        draw_trunc(renderer, type);
}

void LineCell::gl_draw(GRenderer& renderer)
{
    // No visibility test and no count here: the curve is cut by whatever segmentsAlong holds from
    // the last count, or by its starting 3.
    gl_draw_trunc(renderer);
}

template <class DrawLine> void LineCell::trunc(DrawLine drawLine)
{
    getPreviousTension();
    const CellData& before = previousData();
    makeCorners(2, false);
    cornerPoints[0] = data.origin;
    cornerPoints[1] = data.apex;
    cornerNormals[0] = before.axes.z;
    cornerNormals[1] = data.axes.z;
    cornerTexture[0] = Vector2D(0, 0);
    cornerTexture[1] = Vector2D(0, 1);
    // The start tangent follows the previous cell's X axis with its full tension, the end tangent
    // this cell's with half. Two line cells in a row therefore share the direction at their joint,
    // though not the tangent's length.
    const Vector3D t0 = before.axes.x * double(previousTension);
    const Vector3D t1 = data.axes.x * (0.5 * double(tension));

    Vector3D points[2] = {data.origin, data.origin};
    Vector3D normals[2] = {before.axes.z, before.axes.z};
    Vector2D texture[2] = {Vector2D(0, 0), Vector2D(0, 1)};
    // One line object serves the whole curve: the loop rewrites the arrays it was given and draws
    // it again.
    RenderableLine line(points, normals, texture, Cell::stdColor, false);
    const int count = std::max(segmentsAlong, 1);
    for (int k = 1; k <= count; ++k)
    {
        const double u = double(float(k) / float(count));
        points[1] = CellSegments::Hermite(data.origin, data.apex, t0, t1, u);
        const Vector3D mixed =
            CellSegments::Unit(cornerNormals[0] * (1 - u) + cornerNormals[1] * u);
        // Opposite normals cancel halfway: at u = 0.5 the mix is zero, and a zero vector has no
        // direction to shade by, so the first corner's normal stands in.
        normals[1] = mixed.length() < kShortestNormal ? cornerNormals[0] : mixed;
        texture[1].x = (1 - u) * cornerTexture[0].x + u * cornerTexture[1].x;
        drawLine(line);
        points[0] = points[1];
        normals[0] = normals[1];
        texture[0] = texture[1];
    }
    freeCorners();
}

void LineCell::gl_draw_trunc(GRenderer& renderer)
{
    trunc([&](RenderableLine& line) { gl_drawWithLocalMaterials(&line, renderer); });
}

void LineCell::draw_trunc(GRenderer& renderer, RendererType type)
{
    trunc([&](RenderableLine& line) { drawWithLocalMaterials(&line, renderer, type); });
}

GBox LineCell::bounding_box()
{
    update_apex();
    if (!data.previous)
        data.previous = &data;
    const CellData& before = *data.previous;
    const double r = std::max({data.axes.y.length(), data.axes.z.length(), before.axes.y.length(),
                               before.axes.z.length()});
    // With tension 1 and a longest axis of 0.5 the half-width is 0.35, so the box is 0.7 across.
    const double w = double(kLineBoxWidth * tension) * r;
    const Vector3D x = CellSegments::Unit(data.axes.x), y = CellSegments::Unit(data.axes.y),
                   z = CellSegments::Unit(data.axes.z);
    const double l = (data.apex - data.origin).length();
    box = GBox(data.origin - y * w - z * w, x * l, y * (2 * w), z * (2 * w));
    return box;
}
