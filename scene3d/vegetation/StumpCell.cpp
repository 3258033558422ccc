/*
 * Draws a plant's stem piece as a tapering tube that joins the piece before it without a visible
 * break. The segment counts come first, then measure_tube records radii and length, and tube
 * sweeps a ring of nodes along a Hermite curve, handing each pair of neighbouring rings to a
 * drawing step as a band. The ring centre and axes are shared state: fillChainAt reads them, tube
 * moves them, and they end at the apex. The next stump reads them there, together with the counts
 * and measures, so culled cells must leave them up to date as well.
 */
#include "scene3d/vegetation/StumpCell.h"

#include "base/pstream.h"
#include "render/GRenderer.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/PictureProfileShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/NodesChain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

G_IMPLEMENT_META(StumpCell, LineCell, &g_h3DModule)
MRV_IMPLEMENT_CELL_POOL(StumpCell)

namespace
{
constexpr uint8_t kStumpCellVersion = 1;
constexpr uint8_t kStumpCellFirstVersionedTree = 5;
constexpr uint8_t kFirstDoubleSided = 4;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The largest weight of a Hermite end tangent.
constexpr double kStumpCellTangentBulge = 4.0 / 27.0;

// A length of a pixel distance along one axis: never 0.
long AtLeastOne(long d)
{
    return d == 0 ? 1 : d;
}
} // namespace

StumpCell::StumpCell() = default;

StumpCell::StumpCell(const CellData& d, float len, float tens, unsigned char both)
    : LineCell(d, len, tens), ringCentre(data.apex), ringAxes(data.axes), doubleSided(both)
{
    previousTension = tension;
}

StumpCell::~StumpCell() = default;

void StumpCell::update_apex()
{
    // The base class must run first, as the ring takes over the apex and axes it computes.
    LineCell::update_apex();
    ringCentre = data.apex;
    ringAxes = data.axes;
}

void StumpCell::write(opstream& os)
{
    os.writeByte(kStumpCellVersion);
    LineCell::write(os);
    os.writeByte(doubleSided);
}

void StumpCell::read(ipstream& is)
{
    const uint8_t tree = CellTree::saved_version;
    // The layout depends on the tree's version, not the cell's byte. Tree 5 has both the version
    // byte and the double-sided flag, tree 4 has just the flag, and tree 3 has neither and reads
    // as single-sided.
    if (tree >= kStumpCellFirstVersionedTree)
        is.readByte();
    LineCell::read(is);
    doubleSided = tree >= kFirstDoubleSided ? is.readByte() : 0;
    is.check();
    // The ring, counts and chains are not streamed; they are reset here so that nothing of an
    // earlier drawing survives a read.
    ringCentre = data.apex;
    ringAxes = data.axes;
    segmentsAcross = acrossBeforeTaper = 3;
    segmentsAlong = 3;
    previousTension = 1.0f;
    lowerChain.reset();
    upperChain.reset();
    radiusDropY = radiusDropZ = 0;
}

void StumpCell::calcSegmentsNumber(GRenderer& renderer, RendererType type)
{
    // Without an output there is no pixel size to measure, so fixed counts serve.
    if (!renderer.getIO())
    {
        segmentsAlong = SegmentsAlongStump;
        acrossBeforeTaper = segmentsAcross = SegmentsAcrossStump;
        return;
    }
    int along = kMinSegments, across = kMinSegments;
    if (!is_preview_rendering(renderer, type))
    {
        const long q =
            CellSegments::PixelDistance(renderer, data.origin, data.apex) / kPixelsPerSegment;
        along = int(std::clamp<long>(q, kMinSegments, kMaxSegments));
        const long dy = AtLeastOne(
            CellSegments::PixelDistance(renderer, data.origin, data.origin + data.axes.y));
        const long dz = AtLeastOne(
            CellSegments::PixelDistance(renderer, data.origin, data.origin + data.axes.z));
        // The count around grows with the geometric mean of the two radii in pixels plus the
        // length term: 9 and 16 pixels with q = 5 give 12 + 5 = 17 before clamping.
        across = int(std::clamp<long>(long(std::sqrt(double(dy * dz)) + double(q)), kMinSegments,
                                      kMaxSegments));
    }
    if (has_displacement_shaders())
    {
        along = CellSegments::Doubled(along), across = CellSegments::Doubled(across);
        if (renderer.use_antialiasing_mask())
            along = CellSegments::Doubled(along), across = CellSegments::Doubled(across);
    }
    segmentsAlong = along;
    // The untapered count is kept apart because measure_tube overwrites segmentsAcross and may run
    // again; starting from this value, the taper is not applied twice.
    acrossBeforeTaper = segmentsAcross = across;
}

NodesChain* StumpCell::fillChainAt(float t)
{
    // At least one segment, so the angle step has a divisor. The caller owns the ring returned.
    const int count = std::max(segmentsAcross, 1);
    auto* ring = new NodesChain(count + 1);
    const double step = kTwoPi / count;
    const Vector3D along = CellSegments::Unit(ringAxes.x);
    for (int i = 0; i < count; ++i)
    {
        const float a = float(i * step);
        const float c = std::cos(a), s = std::sin(a);
        const Vector3D r = ringAxes.z * double(s) + ringAxes.y * double(c);
        ring->v[size_t(i)] = ringCentre + r;
        ring->q[size_t(i)] = Vector2D(a / kTwoPi, t);
        // The sign tells whether the tube narrows (k positive) or widens towards the apex, and so
        // which way the normal tilts along the axis. With radii falling from 3 to 1 over a chord
        // of 2, the first node has k = 8 and b = 2, so its normal leans 45 degrees forward.
        const double k = c * radiusDropY * radiusSumY * c + s * radiusDropZ * s * radiusSumZ;
        const double m = std::sqrt(double(s * radiusDropZ) * double(s * radiusDropZ) +
                                   double(c * radiusDropY) * double(c * radiusDropY));
        const double b = k >= 0 ? m : -m;
        ring->n[size_t(i)] =
            CellSegments::Unit(CellSegments::Unit(r) * double(chordLength) + along * b);
    }
    // The last node repeats the first in place and normal, but its texture coordinate is 1 instead
    // of 0. Four segments give 0, 0.25, 0.5, 0.75 and 1, so the picture wraps without running
    // backwards over the seam.
    ring->v[size_t(count)] = ring->v[0];
    ring->n[size_t(count)] = ring->n[0];
    ring->q[size_t(count)] = Vector2D(1.0, t);
    return ring;
}

void StumpCell::measure_tube()
{
    const CellData& before = previousData();
    const double rY0 = before.axes.y.length(), rZ0 = before.axes.z.length();
    const double rY1 = data.axes.y.length(), rZ1 = data.axes.z.length();
    radiusDropY = float(rY0 - rY1);
    radiusDropZ = float(rZ0 - rZ1);
    radiusSumY = float(rY1 + rY0);
    radiusSumZ = float(rZ1 + rZ0);
    chordLength = float((data.apex - data.origin).length());
    // Each term stays below 1, since a difference of radii cannot exceed their sum, so the count
    // at most triples before the cap. Both radii shrinking from 1 to 0 give 0.5 + 0.5 + 1 = 2, and
    // 8 segments become 16.
    const double taper = std::fabs(radiusDropZ) / (radiusSumZ + 1.0) +
                         std::fabs(radiusDropY) / (radiusSumY + 1.0) + 1.0;
    segmentsAcross = std::min(int(taper * acrossBeforeTaper), kMaxAcross);
}

bool StumpCell::visibleThrough(GRenderer& renderer, RendererType type)
{
    if (LineCell::visibleThrough(renderer, type))
        return true;
    // Culled, yet the next stump starts with this one's last ring: leave
    // the counts and the ring a drawing would have left.
    if (type > RendererType::Wireframe)
    {
        calcSegmentsNumber(renderer, type);
        measure_tube();
    }
    ringCentre = data.apex;
    ringAxes = data.axes;
    return false;
}

template <class DrawBand> void StumpCell::tube(GRenderer& renderer, DrawBand drawBand)
{
    // Tubes wear the front material, and a fixed side lets begin_render and end_render find the
    // same one.
    backSide = 0;
    getPreviousTension();
    const CellData& before = previousData();
    // Must come before the shape is saved below, because it sets the across count and the
    // measures.
    measure_tube();
    ringCentre = data.origin;
    ringAxes = before.axes;
    const double rY0 = before.axes.y.length(), rZ0 = before.axes.z.length();
    const double rY1 = data.axes.y.length(), rZ1 = data.axes.z.length();

    // The shape of this cell's bands, while the first ring may be another's.
    const int32_t across = segmentsAcross, along = segmentsAlong;
    const float shape[5] = {radiusDropY, radiusDropZ, radiusSumY, radiusSumZ, chordLength};
    Cell* previous = getPrevious();
    // A cell can be its own predecessor, as bounding_box links a first cell to itself. For a real
    // one, the first ring is built from its ring, counts and measures, so that nodes and normals
    // match the ring it ended with.
    if (previous != this && previous && previous->isKindOf(getMetaClass()))
    {
        const auto& p = static_cast<const StumpCell&>(*previous);
        ringCentre = p.ringCentre;
        ringAxes = p.ringAxes;
        previousTension = p.tension;
        segmentsAcross = p.segmentsAcross;
        segmentsAlong = p.segmentsAlong;
        radiusDropY = p.radiusDropY;
        radiusDropZ = p.radiusDropZ;
        radiusSumY = p.radiusSumY;
        radiusSumZ = p.radiusSumZ;
        chordLength = p.chordLength;
    }
    // The start tangent uses the previous cell's tension, copied above when that cell is a stump,
    // so the curve goes on smoothly from it.
    const Vector3D t0 = before.axes.x * double(previousTension);
    const Vector3D t1 = data.axes.x * double(tension);
    lowerChain.reset(fillChainAt(0));
    // The borrowed values served the first ring only; the cell's own must be back before the
    // remaining rings are made, and for the next stump to read.
    segmentsAcross = across;
    segmentsAlong = along;
    radiusDropY = shape[0], radiusDropZ = shape[1], radiusSumY = shape[2], radiusSumZ = shape[3],
    chordLength = shape[4];
    ringCentre = data.origin;
    ringAxes = before.axes;

    const bool displaced = has_displacement_shaders();
    const int count = std::max(segmentsAlong, 1);
    for (int k = 1; k <= count; ++k)
    {
        const double u = double(float(k) / float(count));
        ringCentre = CellSegments::Hermite(data.origin, data.apex, t0, t1, u);
        ringAxes.x = before.axes.x * (1 - u) + data.axes.x * u;
        // Blending two axes of different direction shortens the result: halfway between
        // perpendicular unit vectors it is about 0.71 long. Taking the unit vector and scaling it
        // by the blended radius keeps the tube from pinching.
        ringAxes.y = CellSegments::Unit(before.axes.y * (1 - u) + data.axes.y * u) *
                     ((1 - u) * rY0 + u * rY1);
        ringAxes.z = CellSegments::Unit(before.axes.z * (1 - u) + data.axes.z * u) *
                     ((1 - u) * rZ0 + u * rZ1);
        upperChain.reset(fillChainAt(float(u)));
        Cylinder band(lowerChain.get(), upperChain.get(), doubleSided || displaced, !displaced,
                      Cell::stdColor);
        drawBand(band);
        // Leaving the loop still reaches the lines below, so an interrupted drawing also frees the
        // chains and leaves the ring at the apex.
        if (renderer.interrupted())
            break;
        // This band's upper ring becomes the next one's lower ring, so each ring is computed once
        // and neighbouring bands share their nodes.
        lowerChain = std::move(upperChain);
    }
    lowerChain.reset();
    upperChain.reset();
    ringCentre = data.apex;
    ringAxes = data.axes;
}

void StumpCell::gl_draw_trunc(GRenderer& renderer)
{
    tube(renderer,
         [&](Cylinder& band)
         {
             gl_set_active_material(renderer);
             band.gl_draw(renderer);
         });
}

void StumpCell::draw_trunc(GRenderer& renderer, RendererType type)
{
    PictureProfileShader::UseNormal(renderer, true);
    const bool shading = type > RendererType::OpenGL;
    tube(renderer,
         [&](Cylinder& band)
         {
             // The material is set and relaxed around each band, and only for renderer types
             // beyond OpenGL.
             if (shading)
                 begin_render(renderer);
             band.draw(renderer, type);
             if (shading)
                 end_render(renderer);
         });
    PictureProfileShader::UseNormal(renderer, false);
}

GBox StumpCell::bounding_box()
{
    update_apex();
    // A first cell becomes its own predecessor, so the radii at both ends can be read without a
    // null test.
    if (!data.previous)
        data.previous = &data;
    const CellData& before = *data.previous;
    double r = std::max({data.axes.y.length(), data.axes.z.length(), before.axes.y.length(),
                         before.axes.z.length()});
    // The curve can swing away from its chord by a share of the tangent, hence the extra width: an
    // axis of length 2.7 with tension 1 adds 0.4 to the radius.
    double w = data.axes.x.length() * double(tension) * kStumpCellTangentBulge + r;
    const double l = (data.apex - data.origin).length();
    double along = l + 2 * r;
    if (has_displacement_shaders())
    {
        w *= CellSegments::kDisplacedWidth;
        // The length grows by the plain radius, so this has to happen before r is scaled; the
        // scaled r then only moves the box's start further back.
        along += r;
        r *= CellSegments::kDisplacedRadius;
    }
    const Vector3D x = CellSegments::Unit(data.axes.x), y = CellSegments::Unit(data.axes.y),
                   z = CellSegments::Unit(data.axes.z);
    const Vector3D chord = CellSegments::Unit(data.apex - data.origin);
    box = GBox(data.origin - chord * r - y * w - z * w, x * along, y * (2 * w), z * (2 * w));
    return box;
}
