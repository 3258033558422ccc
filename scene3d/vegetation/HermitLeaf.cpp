/*
 * Draws a leaf as two mirrored halves, each a surface of Hermite curves running from the cell's
 * origin to its tip. In draw, visibleThrough first culls the leaf and picks the segment counts,
 * then the leaf may be thinned out, and draw_surface sends each half through half, which walks the
 * patches and hands them to a callback. The corner arrays, segment counts and interruption flag
 * are members shared along this path, and the second half is made by negating Woy and Wty for a
 * while. One leaf object therefore serves one drawing at a time.
 */
#include "scene3d/vegetation/HermitLeaf.h"

#include "base/pstream.h"
#include "math/Math.h"
#include "render/GRenderer.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/PictureProfileShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/LineCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_META(HermitLeaf, ShadedCell, &g_h3DModule)
MRV_IMPLEMENT_CELL_POOL(HermitLeaf)

namespace
{
constexpr uint8_t kHermitLeafVersion = 2;
constexpr uint8_t kFirstVersionedTree = 5;
// The seed of the thinning per unit of the rest X axis' component sum.
constexpr double kSeedScale = 1000.0;
// The screen measure per pixel of the box's side: with and without an
// antialiasing mask.
constexpr double kMeasureAntialiased = 0.5, kMeasurePlain = 0.1;
// Patches of an exported or displaced leaf per class-wide segment, and of
// a displaced leaf per unit of the measure's root.
constexpr int kExportDisplacedFactor = 3, kDisplacedFactor = 4;
// The largest weight of a Hermite end tangent, and the least margin.
constexpr double kTangentBulge = 4.0 / 27.0;
constexpr double kSmallestMargin = 1e-12, kLeastMargin = 1e-11;
// How far the back side of an export stands off the front.
constexpr double kBackSideOffset = 0.01;

using CellSegments::Hermite;
using CellSegments::Unit;

Vector3D Abs(const Vector3D& v)
{
    return Vector3D(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

Vector3D Max(const Vector3D& a, const Vector3D& b)
{
    return Vector3D(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

Vector3D Min(const Vector3D& a, const Vector3D& b)
{
    return Vector3D(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
} // namespace

HermitLeaf::HermitLeaf(const CellData& d) : ShadedCell(d) {}

HermitLeaf::~HermitLeaf() = default;

void HermitLeaf::write(opstream& os)
{
    // Goes before the base class's part, because read needs it to choose how that part is read.
    os.writeByte(kHermitLeafVersion);
    ShadedCell::write(os);
    // read takes the twelve values in this same order, so a change here must be made there too.
    for (float f : {Tz, Tx, Vox, Voz, Vtx, Vtz, Wox, Woy, Woz, Wtx, Wty, Wtz})
        os << f;
}

void HermitLeaf::read(ipstream& is)
{
    // Must be set before the cells are read: trees older than version 5 hold no version byte here,
    // and taking one would shift everything after it.
    const uint8_t tree = CellTree::saved_version;
    uint8_t v = 0;
    if (tree >= kFirstVersionedTree)
        v = is.readByte();
    // Without a version byte v stays 0; those leaves, and versioned ones below 2, hold only the
    // plain Cell part.
    if (tree < kFirstVersionedTree || v < kHermitLeafVersion)
        Cell::read(is);
    else
        ShadedCell::read(is);
    for (float* f : {&Tz, &Tx, &Vox, &Voz, &Vtx, &Vtz, &Wox, &Woy, &Woz, &Wtx, &Wty, &Wtz})
        is >> *f;
    is.check();
}

// The previous cell's apex must be up to date before this runs, since the leaf starts there;
// without a previous cell the origin stays as it is.
void HermitLeaf::update_apex()
{
    if (data.previous && data.has_previous())
        data.origin = data.previous->apex;
    data.apex = data.origin + data.axes.Vector(Tx, 0, Tz);
}

// Blends the end tangents from the edge (u = 0) to the midrib (u = 1). Origin and tip are the same
// for every u, so all curves meet at both ends. The midrib tangents have no y part, so negating
// Woy and Wty leaves the midrib in place and the halves join there.
Vector3D HermitLeaf::surfacePoint(double u, double t) const
{
    const Axis& a = data.axes;
    const Vector3D tip = data.origin + a.Vector(Tx, 0, Tz);
    const Vector3D vo = a.Vector(Vox, 0, Voz), vt = a.Vector(Vtx, 0, Vtz);
    const Vector3D wo = a.Vector(Wox, Woy, Woz), wt = a.Vector(Wtx, Wty, Wtz);
    return Hermite(data.origin, tip, wo * (1 - u) + vo * u, wt * (1 - u) + vt * u, t);
}

// Returns false for a leaf out of view; otherwise leaves the segment counts that half reads. A
// renderer without an IO gets fixed counts and no visibility test, as its result has no screen
// size to go by.
bool HermitLeaf::visibleThrough(GRenderer& renderer)
{
    const bool displaced = has_displacement_shaders();
    if (!renderer.getIO())
    {
        segmentsAcross = SegmentsAlongLeaf;
        segmentsAlong = SegmentsAcrossLeaf;
        if (displaced)
            segmentsAcross = segmentsAlong = kExportDisplacedFactor * SegmentsAlongLeaf;
        return true;
    }
    // Also brings origin, apex and the stored box up to date through update_apex.
    const GBox seen = bounding_box();
    if (!renderer.isBoxVisible(seen))
        return false;
    const GRect rect = CellSegments::PictureRect(renderer, seen);
    const double scale = renderer.use_antialiasing_mask() ? kMeasureAntialiased : kMeasurePlain;
    // A box of 200 by 50 pixels has a mean side of 100, so k is 10 without a mask and 50 with one,
    // unless clamped. That gives 10 segments along and 3 across, or 50 and 7.
    const int k = std::clamp(int(std::sqrt(double(rect.w) * double(rect.h)) * scale), kMinMeasure,
                             kMaxMeasure);
    lastMeasure = k;
    const int root = int(std::sqrt(double(k)));
    segmentsAlong = k;
    segmentsAcross = root;
    // Displacement needs detail in both directions, so the grid becomes square: k = 10 gives 12 by
    // 12.
    if (displaced)
        segmentsAcross = segmentsAlong = kDisplacedFactor * root;
    return true;
}

// Fills the four corners for one patch after another and calls drawPatch, which reads them from
// the members. Corners 0 and 1 lie nearer the root, 2 and 3 nearer the tip. Side is 1 or -1; for
// -1 the caller must already have negated Woy and Wty.
template <class DrawPatch> void HermitLeaf::half(GRenderer& renderer, int side, DrawPatch drawPatch)
{
    segmentsAcross = std::max(segmentsAcross, 1);
    if (segmentsAlong < 1)
        return;
    const int n = segmentsAcross, m = segmentsAlong;
    const Axis& a = data.axes;
    const Vector3D tip = data.origin + a.Vector(Tx, 0, Tz);
    const Vector3D vo = a.Vector(Vox, 0, Voz), vt = a.Vector(Vtx, 0, Vtz);
    const Vector3D wo = a.Vector(Wox, Woy, Woz), wt = a.Vector(Wtx, Wty, Wtz);

    // The reference normals at the root and the tip, edge and midrib.
    Vector3D q = Unit(vo * a.y);
    if (q.length() == 0)
        q = Unit(a.z);
    Vector3D r = -1.0 * Unit(vo * wo);
    if (r.length() == 0)
        r = q;
    // The cross product changes sign with the mirrored edge tangents; turning each normal to q's
    // side keeps both halves facing the same way and stops blended normals from cancelling out.
    if ((r & q) < 0)
        r = -1.0 * r;
    Vector3D s = Unit(vt * a.y);
    if (s.length() == 0)
        s = Unit(a.z);
    if ((s & q) < 0)
        s = -1.0 * s;
    Vector3D uTip = -1.0 * Unit(vt * wt);
    if (uTip.length() == 0)
        uTip = s;
    if ((uTip & q) < 0)
        uTip = -1.0 * uTip;
    auto rootNormal = [&](double u) { return q * (1 - u) + r * u; };
    auto tipNormal = [&](double u) { return s * (1 - u) + uTip * u; };
    // Side 1 maps u to u / 2 and side -1 to 1 - u / 2, so both halves meet at 0.5, the middle of
    // the picture, where u = 1.
    auto texture = [&](double u, double t)
    { return Vector2D(t, (1 - side) / 2.0 + side * u / 2.0); };
    auto along = [&](double u, double t)
    { return (wo * (1 - t) + wt * t) * u + (vo * (1 - t) + vt * t) * (1 - u); };

    makeCorners(4, true);
    for (int i = 0; i < n; ++i)
    {
        const double u0 = double(i) / n, u1 = double(i + 1) / n;
        // Each strip starts again at the root, where all curves meet, so its first patch has two
        // coinciding corners.
        cornerPoints[0] = cornerPoints[1] = data.origin;
        cornerNormals[0] = rootNormal(u0);
        cornerNormals[1] = rootNormal(u1);
        // These values last only when there is a single row (m = 1); with more rows the first one
        // replaces them.
        for (auto& d : cornerTangentS)
            d = a.y * double(-Woy);
        for (int j = 0; j < m; ++j)
        {
            const double t0 = double(j) / m, t1 = double(j + 1) / m;
            cornerPoints[2] = surfacePoint(u0, t1);
            cornerPoints[3] = surfacePoint(u1, t1);
            cornerNormals[2] = Unit(rootNormal(u0) * (1 - t1) + tipNormal(u0) * t1);
            cornerNormals[3] = Unit(rootNormal(u1) * (1 - t1) + tipNormal(u1) * t1);
            cornerTexture[0] = texture(u0, t0);
            cornerTexture[1] = texture(u1, t0);
            cornerTexture[2] = texture(u0, t1);
            cornerTexture[3] = texture(u1, t1);
            // At t = 1 both curves reach the tip and their difference vanishes, so the last row
            // keeps the tangents of the row before.
            if (j < m - 1)
                cornerTangentS[2] = cornerTangentS[3] = (Hermite(data.origin, tip, vo, vt, t1) -
                                                         Hermite(data.origin, tip, wo, wt, t1)) *
                                                        (2.0 * side);
            // The curves also meet at the root, so the first row borrows the tangents from its far
            // corners.
            if (j == 0)
            {
                cornerTangentS[0] = cornerTangentS[2];
                cornerTangentS[1] = cornerTangentS[3];
            }
            cornerTangentT[0] = along(u0, t0);
            cornerTangentT[1] = along(u1, t0);
            cornerTangentT[2] = along(u0, t1);
            cornerTangentT[3] = along(u1, t1);
            drawPatch();
            // The far corners become the near ones of the next patch, so neighbours share exactly
            // the same points and normals.
            for (size_t c = 0; c < 2; ++c)
            {
                cornerPoints[c] = cornerPoints[c + 2];
                cornerNormals[c] = cornerNormals[c + 2];
                cornerTangentS[c] = cornerTangentS[c + 2];
            }
            // Checked after every patch. The flag makes the callers skip the other half and the
            // back side, and the corners are freed on this exit as well.
            if (leafInterrupted || renderer.interrupted())
            {
                leafInterrupted = 1;
                if (data.tree)
                    data.tree->interrupt_walk();
                freeCorners();
                return;
            }
        }
    }
    freeCorners();
}

void HermitLeaf::gl_draw_half(GRenderer& renderer, int side)
{
    half(renderer, side, [&] { gl_drawPatch(1, renderer, side < 0); });
}

void HermitLeaf::draw_half(GRenderer& renderer, RendererType, int side)
{
    const bool displaced = has_displacement_shaders();
    half(renderer, side,
         [&]
         {
             // The four corners do not bound a displaced surface, so the test on them is left out
             // and clipping stays on.
             if (displaced)
             {
                 drawPatch(1, renderer, side < 0);
                 return;
             }
             const GClippedSphereType kind =
                 RendererGlobals::checkVertices(4, cornerPoints.data(), renderer);
             // Clipping is asked for only when the corners are not wholly inside; a patch outside
             // goes to passPatch instead of being drawn.
             if (kind != GClippedSphereOutside)
                 drawPatch(kind != GClippedSphereInside, renderer, side < 0);
             else
                 passPatch(renderer, side < 0);
         });
}

void HermitLeaf::gl_draw_surface(GRenderer& renderer)
{
    gl_draw_half(renderer, 1);
    Woy = -Woy, Wty = -Wty;
    if (!leafInterrupted)
        gl_draw_half(renderer, -1);
    // Runs after an interruption too, since the leaf must not stay mirrored: write would store the
    // negated values.
    Woy = -Woy, Wty = -Wty;
}

void HermitLeaf::draw_surface(GRenderer& renderer, RendererType type)
{
    draw_half(renderer, type, 1);
    Woy = -Woy, Wty = -Wty;
    if (!leafInterrupted)
        draw_half(renderer, type, -1);
    Woy = -Woy, Wty = -Wty;
}

bool HermitLeaf::should_draw_back_side(GRenderer& renderer) const
{
    return !renderer.getIO() && backMaterial != -1 && MustExportBackSideTo3DS;
}

// Runs the surface with the back material, lifted along the frame's z so that the two sides do not
// coincide. The curves start from data.origin, so moving it moves the whole leaf; material,
// position and flag are put back afterwards.
template <class Surface> void HermitLeaf::backSideFor3ds(Surface surface)
{
    const int32_t front = data.material;
    data.material = backMaterial;
    backSide = 1;
    const Vector3D lift = data.axes.z * kBackSideOffset;
    data.origin += lift;
    data.apex += lift;
    surface();
    data.origin -= lift;
    data.apex -= lift;
    backSide = 0;
    data.material = front;
}

void HermitLeaf::gl_draw_back_side_for_3ds(GRenderer& renderer)
{
    backSideFor3ds([&] { gl_draw_surface(renderer); });
}

void HermitLeaf::draw_back_side_for_3ds(GRenderer& renderer, RendererType type)
{
    backSideFor3ds([&] { draw_surface(renderer, type); });
}

// The seed comes from the rest axes, so a leaf gets the same draw each time and does not flicker
// between frames. Rest X axes (1, 0, 0) and (0, 1, 0) both give seed 1000 and so share one fate.
// Raising the share never drops a leaf that was kept before.
bool HermitLeaf::thinnedOut(double share) const
{
    const Vector3D& x = data.rest_axes.x;
    Math::SetRand(long((x.x + x.y + x.z) * kSeedScale));
    return Math::Rand() > share;
}

double HermitLeaf::density(GRenderer& renderer, RendererType type) const
{
    const Plant* p = plant();
    if (!p)
        return 1.0;
    return is_preview_rendering(renderer, type) ? p->foliage_shadow_density : p->foliage_density;
}

void HermitLeaf::draw(GRenderer& renderer, RendererType type)
{
    leafInterrupted = 0;
    PictureProfileShader::UseNormal(renderer, false);
    backSide = 0;
    if (!visibleThrough(renderer))
        return;
    // Types below OpenGL get one line from origin to tip, with no thinning.
    if (type >= RendererType::OpenGL)
    {
        if (thinnedOut(density(renderer, type)))
            return;
        draw_surface(renderer, type);
        if (should_draw_back_side(renderer) && !leafInterrupted)
            draw_back_side_for_3ds(renderer, type);
    }
    else
        renderer.putLine(data.origin, data.origin + data.axes.Vector(Tx, 0, Tz));
}

// Makes no visibility test and sets no segment counts, so half works with those already in the
// members.
void HermitLeaf::gl_draw(GRenderer& renderer)
{
    leafInterrupted = 0;
    backSide = 0;
    const Plant* p = plant();
    if (thinnedOut(p ? p->foliage_density : 1.0))
        return;
    gl_draw_surface(renderer);
}

GBox HermitLeaf::bounding_box()
{
    update_apex();
    const Axis& a = data.axes;
    const Vector3D vo = a.Vector(Vox, 0, Voz), vt = a.Vector(Vtx, 0, Vtz);
    const Vector3D wo = a.Vector(Wox, Woy, Woz), wt = a.Vector(Wtx, Wty, Wtz);
    // A Hermite tangent's weight peaks at 4/27, at a third of the way from its own end, while the
    // rest of the curve stays between origin and tip. Two tangents with a component of 27 thus
    // widen the box by 4 + 4 = 8.
    Vector3D e = (Max(Abs(vo), Abs(wo)) + Max(Abs(vt), Abs(wt))) * kTangentBulge;
    // A leaf flat along a world axis would otherwise give a box without thickness there.
    for (double* c : {&e.x, &e.y, &e.z})
        if (*c < kSmallestMargin)
            *c = kLeastMargin;
    const Vector3D& o = data.origin;
    const Vector3D& tip = data.apex;
    Vector3D low = Min(o - e, tip - e), high = Max(o + e, tip + e);
    // Leaves room for the displaced surface: half the distance from origin to tip on every side,
    // so 2 for a leaf of length 4.
    if (has_displacement_shaders())
    {
        const double grow = 0.5 * (tip - o).length();
        low = low - Vector3D(grow, grow, grow);
        high = high + Vector3D(grow, grow, grow);
    }
    box = GBox(GBasicBox(low, high));
    return box;
}
