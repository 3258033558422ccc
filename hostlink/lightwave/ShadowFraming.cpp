// The framing of a parallel light's shadow view on the objects that cast
// and receive shadows (code 17), and the camera-view normal mask of
// "CoopCamera" (code 18) with its scan-line rasteriser.
#include "hostlink/lightwave/MeshSnapshot.h"
#include "hostlink/lightwave/Rendering.h"
#include "hostlink/lightwave/SceneChanges.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace lwlink
{
namespace
{
constexpr double kPullBack = 0.001;
constexpr double kHalfOf = 0.5;
constexpr float kLargest = 3.4028235e38f;
constexpr double kTiny = 1e-6;
constexpr std::int32_t kFrameCode = 17, kMaskCode = 18;
constexpr std::size_t kFirstCorners = 3;

// The one mask of the module. The worker of code 18 fills it and CameraMask hands out a reference
// to this same object, so what a caller reads through it changes with the next
// RefreshCooperationMask.
NormalMask g_mask;

Float3 Plus(const Float3& a, const Float3& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

comm::uniVector3D Link(const Float3& v)
{
    return {v[0], v[2], v[1]};
}

double EdgeDepth(const MaskCorner& a, const MaskCorner& b, float cx, float cy)
{
    if (std::fabs(cx - a[0]) < kTiny && std::fabs(cy - a[1]) < kTiny)
        return a[2];
    if (std::fabs(a[2]) < kNoProjection)
        return a[2];
    // The depths weight the position along the edge, so halfway across is not the mean depth. From
    // x = 0 at depth 1 to x = 10 at depth 3, the point x = 5 has r = 3 and den = 20, and its depth
    // is 1 + 2 * 5 / 20 = 1.5.
    const double r = double(b[2]) / a[2];
    // Measuring along the axis on which the point lies farther from the corner keeps an upright or
    // level edge from dividing by nearly nothing.
    const bool alongY = std::fabs(cy - a[1]) >= std::fabs(cx - a[0]);
    const double c = alongY ? cy : cx, a0 = alongY ? a[1] : a[0], b0 = alongY ? b[1] : b[0];
    const double den = (1 - r) * c + r * b0 - a0;
    return std::fabs(den) < kNoProjection ? a[2] : a[2] + (b[2] - a[2]) * (c - a0) / den;
}

using Span = std::pair<MaskCorner, MaskCorner>;

std::optional<Span> ScanLineSpan(const std::vector<MaskCorner>& corners, float y)
{
    std::vector<MaskCorner> crossings;
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const MaskCorner& a = corners[i];
        const MaskCorner& b = corners[(i + 1) % n];
        const double dy = double(a[1]) - b[1];
        if (std::fabs(dy) >= kTiny)
        {
            const double t = (a[1] - y) / dy;
            // Each edge owns its start but not its end, so a corner lying on the line counts once,
            // for the edge that leaves it. An edge from y = 2 to y = 6 meets the line y = 3 at t =
            // -1 / -4 = 0.25.
            if (t < 0 || t >= 1)
                continue;
            const float x = float((1 - t) * a[0] + t * b[0]);
            const float py = float((1 - t) * a[1] + t * b[1]);
            crossings.push_back({x, py, float(EdgeDepth(a, b, x, py))});
            // The search stops at the second crossing, which is all a convex outline has. The pair
            // is ordered by x because RowSpan and the pixel loop expect the left end first.
            if (crossings.size() == 2)
                return crossings[0][0] <= crossings[1][0] ? Span{crossings[0], crossings[1]}
                                                          : Span{crossings[1], crossings[0]};
        }
        else if (std::fabs(y - a[1]) < kTiny)
            return a[0] < b[0] ? Span{a, b} : Span{b, a};
    }
    // The line only touches a corner here, so the span has no width but still carries that
    // corner's depth.
    if (crossings.size() == 1)
        return Span{crossings[0], crossings[0]};
    return std::nullopt;
}

// Joins the spans at the top and bottom line of a pixel row, so slanted edges cover the pixels
// they pass through: 2 to 5 above and 3 to 8 below give 2 to 8. Whole corners are picked, so each
// end keeps its own depth.
std::optional<Span> RowSpan(const std::optional<Span>& upper, const std::optional<Span>& lower)
{
    if (upper && lower)
        return Span{lower->first[0] < upper->first[0] ? lower->first : upper->first,
                    lower->second[0] > upper->second[0] ? lower->second : upper->second};
    return upper ? upper : lower;
}
} // namespace

// Follows the same rule as AimPoint: a target item replaces the light's rotation with a look-at
// matrix, and otherwise the target is the point at the light's range along -y, the forward axis
// after the pre-rotation. The target's own pre-rotation does not matter, since only its position
// is used.
Affine3x4 LightFrameAt(LWItemID light, double time, Float3& target, LWGlobalFunc global)
{
    const Affine3x4 m = ItemMatrixAt(light, time, true, false, global);
    const auto* items = Service<LWItemInfo>(global, kLWItemInfo);
    const auto* lights = Service<LWLightInfo>(global, kLWLightInfo);
    if (const LWItemID aim = items->target(light))
    {
        target = ItemMatrixAt(aim, time, true, false, global).t;
        return LookAtMatrix(target, m);
    }
    target = m.Apply({0, -float(lights->range(light, time)), 0});
    return m;
}

void FrameShadowLight(LWGlobalFunc global)
{
    PendingRequest& p = Pending();
    const auto* items = Service<LWItemInfo>(global, kLWItemInfo);
    const auto* scene = Service<LWSceneInfo>(global, kLWSceneInfo);
    const auto* objects = Service<LWObjectInfo>(global, kLWObjectInfo);
    // Set before the first return, so each early exit, including the one for a scene without
    // suitable points, reads as "not framed" to FrameDistantLight.
    p.framed = false;
    if (!items || !Service<LWLightInfo>(global, kLWLightInfo) || !scene || !objects)
        return;
    const double time = p.renderFrame / scene->framesPerSecond;
    Float3 q{};
    const Affine3x4 m = LightFrameAt(p.item, time, q, global);
    Affine3x4 inverse;
    if (!InverseOf(m, inverse))
        inverse = Affine3x4{};
    Float3 dir{m.t[0] - q[0], m.t[1] - q[1], m.t[2] - q[2]};
    const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    if (length > 0)
        for (float& v : dir)
            v /= length;
    Float3 low{kLargest, kLargest, kLargest}, high{-kLargest, -kLargest, -kLargest};
    bool any = false;
    constexpr int kBoth = kLWCastsShadows | kLWReceivesShadows;
    for (LWItemID object = items->first(kLWObject, 0); object; object = items->next(object))
    {
        if (!objects->shadowOpts || (objects->shadowOpts(object) & kBoth) != kBoth)
            continue;
        // Takes base positions from the object's axes to the world and then into the light's axes.
        // Composing the two once per object leaves a single transform per point.
        const Affine3x4 c = inverse.After(ItemMatrixAt(object, time, false, false, global));
        ObjectSnapshot* snapshot = TakeObjectSnapshot(object, global, kBasePositions);
        if (!snapshot)
            continue;
        for (const SnapshotPoint& point : snapshot->points)
        {
            const Float3 v = c.Apply(point.position[kBasePositions]);
            for (std::size_t i = 0; i < 3; ++i)
                low[i] = std::min(low[i], v[i]), high[i] = std::max(high[i], v[i]);
            any = true;
        }
        FreeObjectSnapshot(snapshot);
    }
    // Without a point, low and high still hold their starting extremes and would give a
    // meaningless box.
    if (!any)
        return;
    const float ext = std::max(high[0] - low[0], high[1] - low[1]);
    const float cx = (high[0] + low[0]) * float(kHalfOf), cz = (high[2] + low[2]) * float(kHalfOf);
    // The light looks along -y, so high[1] is the side of the box nearest to it.
    const Float3 centre = m.Apply({cx, high[1], cz});
    const double k = ZoomForAngle(1, kNarrowView);
    const double dist = k * ext * kHalfOf;
    for (std::size_t i = 0; i < 3; ++i)
        p.setResults[i] = float(centre[i] + dist * dir[i]);
    // The three points of the set lie slightly closer to the scene than the returned position:
    // with k = 100 and ext = 4, dist is 200 and pull is 200 - 0.05 = 199.95.
    const double pull = dist - k * kPullBack * kHalfOf;
    const Float3 w{float(pull * dir[0]), float(pull * dir[1]), float(pull * dir[2])};
    const float h = ext * float(kHalfOf);
    if (auto* set = static_cast<comm::CShadowProjParamSet*>(p.setArgument))
    {
        set->first = Link(Plus(centre, w));
        set->second = Link(Plus(m.Apply({h, high[1], cz}), w));
        set->third = Link(Plus(m.Apply({cx, high[1], h}), w));
    }
    p.framed = true;
}

bool FrameDistantLight(LWItemID light, comm::CShadowProjParamSet& set, Float3& position)
{
    bool framed = false;
    const std::int32_t frame = Capture().currentFrame;
    // The request carries a pointer to the caller's set, so it is cleared both with the answer and
    // after the call. The flag is preset to false; when it stays so, position is not written.
    RunRequest(
        kFrameCode,
        [&](PendingRequest& p)
        {
            p.item = light;
            p.setArgument = &set;
            p.renderFrame = frame;
            p.framed = false;
        },
        [&](PendingRequest& p)
        {
            framed = p.framed;
            if (framed)
                position = {p.setResults[0], p.setResults[1], p.setResults[2]};
            p.setArgument = nullptr;
        });
    Pending().setArgument = nullptr;
    return framed;
}

NormalMask& CameraMask()
{
    return g_mask;
}

// The matrix is row by row and acts on column vectors. Only x and y are divided by w; out[2] stays
// an undivided depth, which the rasteriser needs for its interpolation. On false, out is left
// untouched, and ProjectPoint passes that on without telling its caller.
bool ProjectPointChecked(const std::array<double, 16>& m, const double p[3], double out[3])
{
    const double w = m[12] * p[0] + m[13] * p[1] + m[14] * p[2] + m[15];
    if (std::fabs(w) < kNoProjection)
        return false;
    out[0] = (m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3]) / w;
    out[1] = (m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7]) / w;
    out[2] = m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11];
    return true;
}

void ProjectPoint(const std::array<double, 16>& m, const double p[3], double out[3])
{
    ProjectPointChecked(m, p, out);
}

void ClearMask(NormalMask& mask, std::int32_t width, std::int32_t height)
{
    const std::size_t count = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    if (count == 0)
        return;
    mask.width = width;
    mask.height = height;
    if (mask.records.size() != count)
        mask.records.assign(count, {});
    // Only the depth is reset, so any first surface wins the pixel. The normals keep their old
    // values until then, and a reader has to check the depth before using them.
    for (auto& record : mask.records)
        record[0] = kLargest;
}

bool RasterizePolygon(const std::vector<MaskCorner>& corners, NormalMask& mask,
                      const std::array<float, 3>& normal)
{
    const int W = mask.width, H = mask.height;
    int xmin = W, ymin = H, xmax = -1, ymax = -1;
    for (const MaskCorner& c : corners)
    {
        if (c[0] < xmin)
            xmin = int(c[0]);
        if (c[0] > xmax)
            xmax = int(c[0]);
        if (c[1] < ymin)
            ymin = int(c[1]);
        if (c[1] > ymax)
            ymax = int(c[1]);
    }
    ymin = std::max(ymin, 0);
    ymax = std::min(ymax, H - 1);
    // Bounds are whole pixels, so a polygon within one row or column is skipped: corners from y =
    // 3.2 to 3.9 give 3 for both ends.
    if (xmin >= xmax || ymin >= ymax)
        return false;
    std::optional<Span> upper = ScanLineSpan(corners, float(ymin));
    for (int row = ymin; row <= ymax; ++row)
    {
        const std::optional<Span> lower = ScanLineSpan(corners, float(row + 1));
        const std::optional<Span> span = RowSpan(upper, lower);
        // The bottom line of this row is the top line of the next, which saves a scan. It has to
        // move on before the `continue`, or an empty row would leave a stale span behind.
        upper = lower;
        if (!span)
            continue;
        const MaskCorner& l = span->first;
        const MaskCorner& r = span->second;
        if (l[2] < kTiny || r[2] < kTiny)
            continue;
        const double ratio = double(r[2]) / l[2];
        for (int x = std::max(int(l[0]), 0); x <= std::min(int(r[0]), W - 1); ++x)
        {
            const double den = (1 - ratio) * x + ratio * r[0] - l[0];
            const double d =
                std::fabs(den) < kNoProjection ? l[2] : l[2] + (x - l[0]) * (r[2] - l[2]) / den;
            auto& record = mask.records[std::size_t(row) * std::size_t(W) + std::size_t(x)];
            // The nearest surface keeps the pixel, and on equal depth the one drawn first. The
            // index stays in range only if ClearMask sized the records for this width and height.
            if (d >= kTiny && d < record[0])
                record = {float(d), normal[0], normal[1], normal[2]};
        }
    }
    return true;
}

std::array<double, 16> MaskProjection(const Affine3x4& inverse, double zoom, std::int32_t width,
                                      std::int32_t height, double pixelAspect)
{
    const double a = height > 0 ? double(width) / height * pixelAspect : 1;
    double inv = zoom != 0 ? 1 / zoom : 0;
    // With no usable zoom the last row of k is zero, so w is 0 for each point and
    // ProjectPointChecked refuses them all.
    if (std::fabs(inv) <= kNoProjection)
        inv = 0;
    const double sx = width / (2 * a), sy = -height * kHalfOf;
    // After the division by w = z / zoom the view axis lands in the middle of the picture, and y
    // runs downward. For 640 by 480, pixel aspect 1 and zoom 2, sx is 240 and sy is -240, so the
    // camera-space point (1, 1, 4) lands at x = 880 / 2 = 440 and y = 240 / 2 = 120, with a depth
    // of 4 - 2 = 2.
    const double k[4][4] = {
        {sx, 0, sx * a * inv, 0}, {0, sy, -sy * inv, 0}, {0, 0, 1, -zoom}, {0, 0, inv, 0}};
    // The inverse as a matrix on column vectors.
    double c[4][4] = {};
    const Float3* axes[3] = {&inverse.x, &inverse.y, &inverse.z};
    for (std::size_t i = 0; i < 3; ++i)
    {
        for (std::size_t j = 0; j < 3; ++j)
            c[i][j] = (*axes[j])[i];
        c[i][3] = inverse.t[i];
    }
    c[3][3] = 1;
    std::array<double, 16> m{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            for (std::size_t n = 0; n < 4; ++n)
                m[i * 4 + j] += k[i][n] * c[n][j];
    return m;
}

void CameraViewMaskWorker(LWGlobalFunc global)
{
    PendingRequest& p = Pending();
    const double time = p.time;
    const auto* items = Service<LWItemInfo>(global, kLWItemInfo);
    const auto* cameras = Service<LWCameraInfo>(global, kLWCameraInfo);
    if (!items || !Service<LWSceneInfo>(global, kLWSceneInfo) || !cameras)
        return;
    const LWItemID camera = FindItemByName(kCoopCamera);
    if (!camera)
        return;
    const double zoom = cameras->zoomFactor(camera, time);
    const double aspect = cameras->pixelAspect(camera, time);
    int w = 0, h = 0;
    cameras->resolution(camera, &w, &h);
    g_mask.width = w;
    g_mask.height = h;
    // No pre-rotation here: MaskProjection expects the view along z, the camera's own forward
    // axis.
    const Affine3x4 m = ItemMatrixAt(camera, time, false, false, global);
    Affine3x4 inverse;
    if (!InverseOf(m, inverse))
        inverse = Affine3x4{};
    g_mask.projection = MaskProjection(inverse, zoom, w, h, aspect);
    g_mask.camera = m.t;
    if (!items->first(kLWObject, 0))
        return;
    ClearMask(g_mask, w, h);
    std::vector<MaskCorner> corners;
    corners.reserve(kFirstCorners);
    for (LWItemID object = items->first(kLWObject, 0); object; object = items->next(object))
    {
        // The final positions are projected with the camera's inverse alone, without an item
        // matrix, unlike the base positions in FrameShadowLight.
        ObjectSnapshot* snapshot = TakeObjectSnapshot(object, global, kFinalPositions);
        if (!snapshot)
            continue;
        for (const SnapshotPolygon& polygon : snapshot->polygons)
        {
            corners.clear();
            bool projected = true;
            for (const SnapshotCorner& corner : polygon.corners)
            {
                // A corner whose point is unknown, or that cannot be
                // projected, leaves its polygon out.
                if (corner.point < 0 || std::size_t(corner.point) >= snapshot->points.size())
                {
                    projected = false;
                    break;
                }
                const Float3& f =
                    snapshot->points[std::size_t(corner.point)].position[kFinalPositions];
                const double point[3] = {f[0], f[1], f[2]};
                double out[3] = {};
                if (!ProjectPointChecked(g_mask.projection, point, out))
                {
                    projected = false;
                    break;
                }
                corners.push_back({float(out[0]), float(out[1]), float(out[2])});
            }
            if (projected && corners.size() >= kFirstCorners)
                RasterizePolygon(corners, g_mask, polygon.normal[kFinalPositions]);
        }
        FreeObjectSnapshot(snapshot);
    }
}

void RefreshCooperationMask(double time)
{
    // Without the camera the mask is emptied, so that results of an earlier frame are not taken
    // for this one.
    if (FindItemByName(kCoopCamera))
        RunRequest(kMaskCode, [&](PendingRequest& p) { p.time = time; });
    else
        g_mask = NormalMask{};
}
} // namespace lwlink
