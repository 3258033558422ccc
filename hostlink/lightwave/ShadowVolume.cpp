// The volumetric "CommShadowVolume", through which the application's
// shadow buffers darken LightWave's picture, and the custom object
// "CommBoundingBox", the wire-frame box of the application's objects in
// Layout's views.
#include "hostlink/lightwave/Rendering.h"

#include <cmath>
#include <new>

namespace lwlink
{
namespace
{
// Largest difference allowed in each component between the ray's direction and the unit vector to
// a light. It comes to roughly half a degree, so a ray still finds its light despite rounding.
constexpr double kSameDirection = 0.01;
constexpr double kGrazing = -0.1;
constexpr double kFarShadow = 2e10;
constexpr double kFarClipShare = 0.9999;
// Distance in pixels at which a weight reaches zero. The block's corner at iu - 2, iv - 2 is at
// least 2.8 away, so it adds nothing.
constexpr double kFilterReach = 2.3;
constexpr int kFilterRadius = 2;

using Vec = std::array<double, 3>;

double Dot(const Vec& a, const Vec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec Normalised(Vec v)
{
    const double l = std::sqrt(Dot(v, v));
    // A zero vector comes back unchanged instead of being divided by zero, so the result is not
    // certain to have length 1.
    if (l > 0)
        for (double& x : v)
            x /= l;
    return v;
}

double SmoothStep(double a, double b, double x)
{
    // Needs a and b to differ. With a = 0, b = 2.3 and x = 1.15, t is 0.5 and so is the result;
    // outside the range it stays at 0 or 1.
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

/// The normal of the mask's pixel under the point; false outside it.
bool MaskNormal(const NormalMask& mask, const Vec& p, Vec& normal)
{
    // Row-major 4 x 4 matrix applied to a column vector. Elements 8 to 11 are not used, as only
    // the pixel's position is wanted, not its depth.
    const auto& m = mask.projection;
    const double w = m[12] * p[0] + m[13] * p[1] + m[14] * p[2] + m[15];
    if (std::fabs(w) < kNoProjection)
        return false;
    const double x = (m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3]) / w;
    const double y = (m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7]) / w;
    const int ix = int(x), iy = int(y);
    // The last test covers a mask with fewer records than width x height, such as one not filled
    // yet.
    if (ix < 0 || iy < 0 || ix >= mask.width || iy >= mask.height ||
        std::size_t(mask.width) * std::size_t(iy) + std::size_t(ix) >= mask.records.size())
        return false;
    const auto& r = mask.records[std::size_t(mask.width) * std::size_t(iy) + std::size_t(ix)];
    normal = {r[1], r[2], r[3]};
    return true;
}

LWInstance VolumeCreate(void*, void*, LWError* error)
{
    // The number is never read; it only gives the host a non-null instance. The nothrow form turns
    // a failed allocation into an error text and a null result instead of an exception.
    auto* instance = new (std::nothrow) std::int32_t(0);
    if (!instance && error)
        *error = "Couldn't allocate instance data.";
    return instance;
}
LWInstance BoxCreate(void*, void*, LWError* error)
{
    auto* instance = new (std::nothrow) std::int32_t(0);
    if (!instance && error)
        *error = "Couldn't allocate 4 bytes!";
    return instance;
}
void Destroy(LWInstance instance)
{
    // Serves both handlers, so both create functions must go on allocating a std::int32_t.
    delete static_cast<std::int32_t*>(instance);
}
const char* VolumeDescribe(LWInstance)
{
    return "CommShadowComputation";
}
const char* BoxDescribe(LWInstance)
{
    return "CommBoundingBox";
}
LWError Init(LWInstance, int)
{
    return nullptr;
}
void Cleanup(LWInstance) {}
LWError NewTime(LWInstance, int, double)
{
    return nullptr;
}
double VolumeEvaluate(LWInstance, LWVolumeAccess* access)
{
    ShadowRay(*access);
    return 1.0;
}
unsigned VolumeFlags(LWInstance)
{
    return 1;
}
const LWItemID* NoItems(LWInstance)
{
    return nullptr;
}
void NoChange(LWInstance, const LWItemID*) {}

void BoxEvaluate(LWInstance, const LWCustomObjAccess* access)
{
    constexpr double h = 0.5;
    const double corners[8][3] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                                  {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    // The first four edges close the ring at z = -0.5, the next four the ring at z = 0.5, and the
    // last four join corner i to corner i + 4.
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : edges)
        access->line(access->dispData, corners[edge[0]], corners[edge[1]], kLWCoordinatesObject);
}
unsigned BoxFlags(LWInstance)
{
    return 0;
}
} // namespace

// Returns the weighted share, 0 to 1, of the pixels around (u, v) that shadow depth z. gx and gy
// are the change of depth per pixel, so a slanted surface is compared along its own plane and does
// not shadow itself.
double FilteredShadow(const comm::CShadowBuffer& buffer, double u, double v, double z, double gx,
                      double gy)
{
    const int w = buffer.Width(), h = buffer.Height();
    if (z >= kFarShadow || u < 0 || u >= w || v < 0 || v >= h)
        return 0;
    const int iu = int(u), iv = int(v);
    double total = 0, shadowed = 0;
    for (int j = iv - kFilterRadius; j <= iv + kFilterRadius; ++j)
        for (int i = iu - kFilterRadius; i <= iu + kFilterRadius; ++i)
        {
            // Pixels off the buffer are left out of both sums, so the share at a border is taken
            // over the remaining pixels and is not thinned.
            if (i < 0 || j < 0 || i >= w || j >= h)
                continue;
            const double dx = i - u, dy = j - v;
            // With u = 10.5, v = 20, i = 10 and j = 20 the distance is 0.5 and the weight about
            // 0.88.
            const double weight = 1 - SmoothStep(0, kFilterReach, std::sqrt(dx * dx + dy * dy));
            total += weight;
            if (dx * gx + dy * gy + z < buffer.At(i, j))
                shadowed += weight;
        }
    return total > 0 ? shadowed / total : 0;
}

// Finds the light the ray is aimed at, takes the surface normal from the camera's mask, and adds
// one sample for each of that light's projection sets that shadows the origin. Without a matching
// light or a normal nothing is added.
void ShadowRay(LWVolumeAccess& access)
{
    const CaptureState& c = Capture();
    if (!(access.flags & kLWVolumeShadowRay) || !c.params ||
        c.params->renderType != comm::kRenderWithShadowMaps)
        return;
    const Vec o{access.o[0], access.o[1], access.o[2]};
    const Vec dir{access.dir[0], access.dir[1], access.dir[2]};
    const HostShadowRecord* found = nullptr;
    Vec L{};
    double dist = 0;
    // The first record in line with the ray wins. Leaving the loop there also keeps dist and L at
    // that light's values, which the slope below needs.
    for (const HostShadowRecord& record : HostShadowRecords())
    {
        const Vec d{record.light[0][0] - o[0], record.light[0][1] - o[1],
                    record.light[0][2] - o[2]};
        dist = std::sqrt(Dot(d, d));
        L = Normalised(d);
        if (std::fabs(L[0] - dir[0]) < kSameDirection &&
            std::fabs(L[1] - dir[1]) < kSameDirection && std::fabs(L[2] - dir[2]) < kSameDirection)
        {
            found = &record;
            break;
        }
    }
    if (!found)
        return;
    const NormalMask& mask = CameraMask();
    Vec N{};
    if (!MaskNormal(mask, o, N))
        return;
    double d = Dot(N, L);
    // A normal turned away from the light is replaced by the direction to the camera, and d is
    // worked out again for the tests below.
    if (d <= 0)
    {
        N = Normalised({mask.camera[0] - o[0], mask.camera[1] - o[1], mask.camera[2] - o[2]});
        d = Dot(N, L);
    }
    if (found->infoIndex < 0 || std::size_t(found->infoIndex) >= c.params->shadowInfos.size())
        return;
    const auto& sets = c.params->shadowInfos[std::size_t(found->infoIndex)].sets;
    const Vec& F = found->light[1];
    const Vec& R = found->light[2];
    const Vec& U = found->light[3];
    for (const comm::CShadowProjParamSet& set : sets)
    {
        double s = 0;
        if (d <= 0)
        {
            // With the light behind the surface no buffer is read: d = -0.3 adds nothing, while d
            // = -0.05 counts as full shadow.
            if (d <= kGrazing)
                continue;
            s = 1;
        }
        else
        {
            // The link's axes have y and z exchanged against Layout's. The point is a row vector,
            // multiplied from the left.
            const double p[4] = {o[0], o[2], o[1], 1};
            double q[4] = {};
            for (int col = 0; col < 4; ++col)
                for (int row = 0; row < 4; ++row)
                    q[col] += p[row] * set.projection[row][col];
            const double w = q[3] > 0 ? q[3] : 1;
            const double f = set.depthOffset;
            // d is above zero in this branch, so the division holds. With F equal to L, f = 0.01,
            // dist = 100 and d = 0.5, t is 4; a map 512 wide and R·N = 0.5 then give gx of about
            // 0.004.
            const double t = 2 * Dot(F, L) * Dot(F, L) * f * dist / d;
            const double gx = Dot(R, N) * t / set.map.Width();
            const double gy = -Dot(U, N) * t / set.map.Height();
            s = FilteredShadow(set.map, q[0] / w, q[1] / w, q[2] + f, gx, gy);
        }
        if (s > 0)
        {
            // Placed just inside the far clip distance: a farClip of 1000 gives 999.9.
            const LWVolumeSample sample{access.farClip * kFarClipShare, 0, {s, s, s}, {1, 1, 1}};
            access.addSample(access.ray, &sample);
        }
    }
}

int VolumetricActivate(int version, LWGlobalFunc, void* local, void*)
{
    // The version is checked before local is cast, because the handler's layout depends on it. A
    // null handler is answered as success with nothing filled in.
    if (version != kLWHandlerVersion)
        return kLWActivateBadVersion;
    auto* handler = static_cast<LWVolumetricHandler*>(local);
    if (!handler)
        return kLWActivateOk;
    *handler->inst = {nullptr, VolumeCreate, Destroy, NoCopy, NoLoad, NoSave, VolumeDescribe};
    *handler->rend = {Init, Cleanup, NewTime};
    handler->evaluate = VolumeEvaluate;
    handler->flags = VolumeFlags;
    return kLWActivateOk;
}

int BoundingBoxActivate(int version, LWGlobalFunc, void* local, void*)
{
    if (version != kLWCustomObjVersion)
        return kLWActivateBadVersion;
    auto* handler = static_cast<LWCustomObjHandler*>(local);
    if (!handler)
        return kLWActivateOk;
    *handler->inst = {nullptr, BoxCreate, Destroy, NoCopy, NoLoad, NoSave, BoxDescribe};
    *handler->item = {NoItems, NoChange};
    *handler->rend = {Init, Cleanup, NewTime};
    handler->evaluate = BoxEvaluate;
    handler->flags = BoxFlags;
    return kLWActivateOk;
}
} // namespace lwlink
