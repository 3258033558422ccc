// The cube-face rasteriser beside a plain floating-point loop: both render
// the same 640 x 400 views of six 512-pixel faces, at the same 100 yaw and
// pitch pairs, into the same 24-bit picture on one thread; the loop casts
// each pixel's ray, picks the face by the largest component and divides per
// pixel to find the texel, which is the same work done the direct way.
#include "image/PixelMap.h"
#include "platform/program/BenchmarkRatios.h"
#include "tools/skybowl/raster/CubeFrame.h"
#include "tools/skybowl/raster/CubeRasteriser.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
constexpr int kWidth = 640, kHeight = 400, kFace = 512, kViews = 100;

// Built on the first call and shared by both benchmarks. RenderViews() calls it ahead of its timed
// loop, so building the faces is not measured.
const CubeFrame& Faces()
{
    static const std::unique_ptr<CubeFrame> frame = []
    {
        auto f = std::make_unique<CubeFrame>();
        for (int face = 0; face < CubeFrame::kFaces; ++face)
        {
            auto* map = new PixelMap(kFace, kFace, AbstractImage::RGBAlpha);
            for (int row = 0; row < kFace; ++row)
            {
                // The casts keep the low byte, so column 300 stores 44. The third byte tells the
                // faces apart, as 5 * 40 = 200 still fits.
                unsigned char* p = map->get_pixels_address(row);
                for (int column = 0; column < kFace; ++column, p += 4)
                    p[0] = (unsigned char)column, p[1] = (unsigned char)row,
                    p[2] = (unsigned char)(face * 40), p[3] = 255;
            }
            f->set_face(face, map);
        }
        return f;
    }();
    return *frame;
}

struct Angles
{
    float yaw, pitch;
};

// Depends on the index alone, so both loops see the same views. The yaw covers almost one full
// turn, up to 99 * 0.0628 = 6.22, and the pitch stays within 1.4 radians, short of straight up or
// down.
Angles View(int i)
{
    return {float(i) * 0.0628f, float(std::sin(i * 0.37)) * 1.4f};
}

constexpr float kFov = 1.0471976f;

/// The plain loop: per pixel a floating-point ray, its face and a division.
void PlainRender(const CubeFrame& frame, PixelMap& target, float yaw, float pitch)
{
    const auto dir = [](float a, float b)
    { return Vector3D(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)); };
    // d points ahead, u a quarter turn above it, and r is the step of the ray from one column to
    // the next.
    const Vector3D d = dir(yaw, pitch), u = dir(yaw, pitch + 1.5707964f), r = d * u;
    const int w = target.get_width() / 2, h = target.get_height() / 2;
    // The distance to the picture plane in whole pixels: for h = 200 and 60 degrees, 346.4 becomes
    // 346.
    const float f = float(int(h / std::tan(kFov / 2)));
    // Scaling by 255 around 256 keeps texel indices between about 1 and 511, inside the 512-pixel
    // face.
    const float c = float(kFace / 2), s = c - 1;
    const float dx = float(r.x), dy = float(r.y), dz = float(r.z);
    for (int y = 1 - h; y <= h; ++y)
    {
        // y grows upwards while rows grow downwards: at height 400, y runs from -199 to 200 and
        // fills rows 399 to 0.
        unsigned char* p = target.get_pixels_address(h - y);
        float vx = float(f * d.x - w * r.x + y * u.x), vy = float(f * d.y - w * r.y + y * u.y),
              vz = float(f * d.z - w * r.z + y * u.z);
        for (int x = -w; x < w; ++x, p += 3, vx += dx, vy += dy, vz += dz)
        {
            const float ax = std::fabs(vx), ay = std::fabs(vy), az = std::fabs(vz);
            int face;
            float m, a, b;
            // The largest component picks the axis and its sign the face. The ray (3, 1, -6) gives
            // face 1, m = 6, a = -1 and b = -3; the scale is 255 / 6 = 42.5, so column 213 and row
            // 128 are read.
            if (az >= ay && az >= ax)
                face = vz < 0, m = az, a = -vy, b = vz < 0 ? -vx : vx;
            else if (ay >= ax)
                face = 2 + (vy < 0), m = ay, a = vy < 0 ? -vx : vx, b = -vz;
            else
                face = 4 + (vx < 0), m = ax, a = vx < 0 ? vy : -vy, b = -vz;
            const float scale = s / m;
            const int column = int(c + a * scale), row = int(c + b * scale);
            const unsigned char* t = frame.faces[face]->row_address(row) + 4 * column;
            p[0] = t[0], p[1] = t[1], p[2] = t[2];
        }
    }
}

template <class Render> void RenderViews(benchmark::State& state, Render render)
{
    const CubeFrame& frame = Faces();
    PixelMap target(kWidth, kHeight, AbstractImage::RGB);
    for (auto _ : state)
    {
        for (int i = 0; i < kViews; ++i)
            render(frame, target, View(i));
        // Using a byte of the picture keeps the compiler from dropping the rendering as unused.
        benchmark::DoNotOptimize(target.row_address(0)[0]);
    }
    // Items are pixels, 25,600,000 per iteration, so the reported rates compare pixel throughput.
    state.SetItemsProcessed(state.iterations() * kViews * kWidth * kHeight);
}

void CubeRasteriserViews(benchmark::State& state)
{
    RenderViews(state, [](const CubeFrame& frame, PixelMap& target, Angles a)
                { CubeRasteriser::render(frame, target, a.yaw, a.pitch, kFov); });
}
BENCHMARK(CubeRasteriserViews)->Unit(benchmark::kMillisecond);

void PlainFloatRayViews(benchmark::State& state)
{
    RenderViews(state, [](const CubeFrame& frame, PixelMap& target, Angles a)
                { PlainRender(frame, target, a.yaw, a.pitch); });
}
BENCHMARK(PlainFloatRayViews)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    // The names must match the registered benchmark functions; a ratio of 0 prints nothing.
    if (const double ratio = reporter.ratio("CubeRasteriserViews", "PlainFloatRayViews"))
        std::printf("cube-face rasteriser: %.2f x the plain floating-point loop's speed (goal "
                    ">= 1.0)\n",
                    ratio);
    benchmark::Shutdown();
    return 0;
}
