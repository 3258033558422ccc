// The scene of the texture benchmarks: a seeded 1024 x 1024 RGB picture,
// samples of an oblique ground plane through seeded pixels below the
// horizon as the rasteriser hands them to shaders, and the anchor, a plain
// bilinear loop over the picture's rows.
#pragma once

#include "image/PixelMap.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace texturebench
{
constexpr int kSize = 1024;
constexpr int kW = 640, kH = 480;
constexpr double kFocus = 400.0;
constexpr double kTile = 480.0;
constexpr int kSamples = 1 << 14;

class PlainRenderer : public GRenderer
{
};

inline void Look(GRenderer& r)
{
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(0, -1, 0)),
                    GViewportWindowInfo(Vector2D(-kW / 2.0, -kH / 2.0), Vector2D(kW, kH)), 1,
                    float(kFocus));
    v.setEyePosition(Vector3D(0, 0, kFocus));
    r.setProjectorInfo(ProjectorInfo(v, GPoint(kW, kH)));
}

inline PixelMap& Picture()
{
    static PixelMap picture = []
    {
        std::mt19937 rng(17);
        PixelMap m(kSize, kSize, AbstractImage::RGB);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                // Blue drawn first, one a statement: arguments have no order.
                const uint8_t blue = uint8_t(rng()), green = uint8_t(rng()), red = uint8_t(rng());
                m.set_pixel(x, y, RGB_Color(red, green, blue));
            }
        return m;
    }();
    return picture;
}

/// Samples of the ground y = kH / 2 through seeded pixels below the horizon,
/// as the rasteriser hands them to shaders.
inline std::vector<SurfaceLocalParameters> Samples(GRenderer& r)
{
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> px(0, kW - 1), py(kH / 2 + 1, kH - 1);
    const Vector3D eye = r.focusLocalPoint();
    std::vector<SurfaceLocalParameters> samples(kSamples);
    for (SurfaceLocalParameters& s : samples)
    {
        const int x = px(rng), y = py(rng);
        const Vector3D q = (r.pixelToLocal(x, y) + r.pixelToLocal(x + 1, y + 1)) * 0.5;
        const Vector3D d = q - eye;
        s.position = eye + d * ((kH / 2.0 - eye.y) / d.y);
        s.normal = Vector3D(0, -1, 0);
        s.u = float(s.position.x / kTile);
        s.v = float(s.position.z / kTile);
        s.dPdu = Vector3D(kTile, 0, 0);
        s.dPdv = Vector3D(0, 0, kTile);
        s.output.x = x;
        s.output.y = y;
    }
    return samples;
}

/// The anchor: a plain bilinear loop over the picture's rows.
inline GFColor PlainBilinear(const PixelMap& m, float s, float t)
{
    const float u = s - std::floor(s), v = t - std::floor(t);
    const float x = u * float(m.get_width() - 1), y = v * float(m.get_height() - 1);
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, m.get_width() - 1), y1 = std::min(y0 + 1, m.get_height() - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    const RGB_Color* r0 = reinterpret_cast<const RGB_Color*>(m.row_address(y0));
    const RGB_Color* r1 = reinterpret_cast<const RGB_Color*>(m.row_address(y1));
    const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    constexpr float k = 1.0f / 255.0f;
    const auto channel = [&](unsigned char RGB_Color::*c)
    {
        return (w00 * float(r0[x0].*c) + w10 * float(r0[x1].*c) + w01 * float(r1[x0].*c) +
                w11 * float(r1[x1].*c)) *
               k;
    };
    return GFColor(channel(&RGB_Color::red), channel(&RGB_Color::green), channel(&RGB_Color::blue));
}

template <class F> double Seconds(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace texturebench
