// The application's shadows in LightWave's renders: a record per light of
// the request that LightWave has, and the projection geometry of shadow
// views.
#include "hostlink/client/LinkValues.h"
#include "hostlink/lightwave/Rendering.h"
#include "hostlink/lightwave/SceneChanges.h"

#include <cmath>
#include <cstring>

namespace lwlink
{
namespace
{
// Collects a position and axes for each requested light that LightWave has, and builds the
// matrices for views from such a frame. SetUpHostShadows refills the shared record list on each
// call, and HostShadowRecords hands out that same list by reference. ShadowViewMatrix and
// ToLinkProjection are plain calculations that touch no shared state.
constexpr double kHalf = 0.5;
constexpr double kLeastCone = 1e-12;
constexpr std::int32_t kItemFrameCode = 11;

std::vector<HostShadowRecord> g_records;

double DotOf(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
} // namespace

std::vector<HostShadowRecord>& HostShadowRecords()
{
    return g_records;
}

// The distance at which a half-width `a` fills half of the full angle `theta`, in radians: a = 1
// and a right angle give 1. A smaller angle gives a larger result, and zero has no finite one.
double ZoomForAngle(double a, double theta)
{
    return a / std::tan(theta * kHalf);
}

// Points are row vectors, so the view `v` applies first and the screen scaling `s` second.
// frame[0] is the position and frame[1] the depth axis, with the view looking along its negative.
// A point at distance z that way gets depth 0 and w 1; the position itself gets depth z and w 0.
Matrix4 ShadowViewMatrix(const FrameAxes& frame, double z, std::int32_t width, std::int32_t height,
                         double aspect)
{
    const auto& P = frame[0];
    const auto& a = frame[1];
    const auto& b = frame[2];
    const auto& c = frame[3];
    Matrix4 v{};
    for (std::size_t i = 0; i < 3; ++i)
        v[i] = {b[i], c[i], a[i], -a[i] / z};
    const double depth = z - DotOf(P, a);
    v[3] = {-DotOf(P, b), -DotOf(P, c), depth, 1 - depth / z};
    Matrix4 s{};
    for (std::size_t i = 0; i < 4; ++i)
        s[i][i] = 1;
    // For 640 by 480 and aspect 1, the centre lands on (320, 240) and one unit along `b` at w 1
    // moves 240 pixels. The minus sign turns the vertical axis, as rows count downwards.
    s[0][0] = (height * kHalf) / aspect;
    s[1][1] = -(height * kHalf);
    s[3][0] = width * kHalf;
    s[3][1] = height * kHalf;
    Matrix4 r{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            for (std::size_t k = 0; k < 4; ++k)
                r[i][j] += v[i][k] * s[k][j];
    return r;
}

comm::uniMatrix3D ToLinkProjection(const Matrix4& m)
{
    // Swaps the second and third axes in both rows and columns: r[1][3] is m[2][3], and r[3][2] is
    // m[3][1]. Applying it twice gives the first matrix back.
    const std::size_t sigma[4] = {0, 2, 1, 3};
    comm::uniMatrix3D r;
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            r[int(i)][int(j)] = m[sigma[i]][sigma[j]];
    return r;
}

FrameAxes ReadItemFrame(LWItemID item, double time)
{
    FrameAxes frame{};
    RunRequest(
        kItemFrameCode,
        [&](PendingRequest& p)
        {
            p.item = item;
            p.time = time;
        },
        [&](PendingRequest& p)
        {
            for (std::size_t i = 0; i < 4; ++i)
                for (std::size_t j = 0; j < 3; ++j)
                    frame[i][j] = p.itemFrame[i][j];
        });
    return frame;
}

bool SetUpHostShadows(const comm::CClientRenderParams& request, double time)
{
    const PreviewSettings settings = RefreshSceneSettings();
    g_records.clear();
    for (std::size_t i = 0; i < request.shadowInfos.size(); ++i)
    {
        const std::string name =
            hostlink::LinkItemName(request.shadowInfos[i].name, Client().settings.uid);
        if (!FindItemByName(name))
            continue;
        const LWItemID light = FindItemOfKindByName(name, kLWLight);
        if (!light)
            continue;
        // Layout gives the cone's half-angle in radians, as the light's
        // description takes it.
        const auto [type, radius] = ReadLightCone(time, light);
        // `radius` is half the cone, so it is doubled for the comparison. A spotlight with
        // practically no opening is handled like a distant light.
        const bool cone = type == kLWSpotLight && 2 * radius >= kLeastCone;
        std::array<float, 3> p{};
        comm::CShadowProjParamSet scratch;
        // With nothing that casts and receives shadows there is no frame.
        if (!cone && !FrameDistantLight(light, scratch, p))
            continue;
        FrameAxes frame = ReadItemFrame(light, time);
        // The axes stay those of the light; only the position is replaced by the one
        // FrameDistantLight worked out.
        if (!cone)
            frame[0] = {p[0], p[1], p[2]};
        // The index into the request is kept because lights can be skipped: with the second of
        // three missing, the records carry 0 and 2.
        g_records.push_back({std::int32_t(i), frame});
    }
    ApplyShadowVolume();
    // Sent only while the option is off, so a scene that already traces shadows gets no second
    // command.
    if (!(settings.renderOptions & kLWRayTraceShadows))
        RunLayoutCommand("RayTraceShadows");
    return true;
}
} // namespace lwlink
