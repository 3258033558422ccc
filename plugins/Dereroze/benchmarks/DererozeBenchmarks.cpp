// The longitude-latitude picture of six 1024 x 1024 faces (4096 x 2048
// pixels), assembled on one thread and on every core, beside a plain
// nearest-face resampling loop written here: for each pixel the same
// direction from its longitude and latitude, the same choice of the face
// along the largest component, the same nearest texel stored, on one
// thread. Prints the assembly's rate as a share of the loop's, and its
// scaling from one thread to all cores.
#include "plugins/Dereroze/Dereroze.h"

#include "image/PixelMap.h"
#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kSide = 1024;

Dereroze& Panorama()
{
    static Dereroze* panorama = []
    {
        auto* p = new Dereroze;
        for (int face = 0; face < Dereroze::kFaces; ++face)
        {
            auto* picture = new PixelMap(kSide, kSide, AbstractImage::RGBAlpha);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    picture->set_rgba_direct(
                        x, y, RGBA_Color(uint8_t(x), uint8_t(y), uint8_t(face * 40), 255));
            p->set_face_picture(face, picture);
        }
        return p;
    }();
    return *panorama;
}

void Assembly(benchmark::State& state)
{
    Dereroze& p = Panorama();
    for (auto _ : state)
        p.assemble_spherical(unsigned(state.range(0)));
    state.SetItemsProcessed(state.iterations() * int64_t(4 * kSide) * (2 * kSide));
}

/// The plain loop: faces as arrays of four-byte texels.
void NearestFaceLoop(benchmark::State& state)
{
    static std::array<std::vector<uint32_t>, 6> faces;
    for (int f = 0; f < 6; ++f)
        faces[f].assign(size_t(kSide) * kSide, 0x01020304u * uint32_t(f + 1));
    std::vector<uint32_t> out(size_t(4 * kSide) * (2 * kSide));
    const int W = 4 * kSide, H = 2 * kSide;
    const float dphi = float(2 * std::numbers::pi / (W - 1)),
                dtheta = float(std::numbers::pi / (H - 1));
    for (auto _ : state)
    {
        for (int x = 0; x < W; ++x)
        {
            const float phi = float(2 * std::numbers::pi) - float(x) * dphi;
            const float cphi = std::cos(phi), sphi = std::sin(phi);
            for (int y = 0; y < H; ++y)
            {
                const float theta = float(std::numbers::pi / 2) - float(y) * dtheta;
                const float v[3] = {std::cos(theta) * cphi, std::cos(theta) * sphi,
                                    std::sin(theta)};
                int axis = 2;
                if (std::fabs(v[1]) > std::fabs(v[axis]))
                    axis = 1;
                if (std::fabs(v[0]) > std::fabs(v[axis]))
                    axis = 0;
                const int face = (2 - axis) * 2 + (v[axis] < 0);
                const float M = std::fabs(v[axis]);
                const float p = v[(axis + 1) % 3] / M, q = v[(axis + 2) % 3] / M;
                const int u = std::clamp(int((p + 1) * 0.5f * (kSide - 1) + 0.5f), 0, kSide - 1);
                const int w =
                    std::clamp(int((1 - (q + 1) * 0.5f) * (kSide - 1) + 0.5f), 0, kSide - 1);
                out[size_t(y) * W + x] = faces[face][size_t(w) * kSide + u];
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(W) * H);
}

const int kPanoramaCores =
    int(std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1);

BENCHMARK(Assembly)->Arg(1)->Arg(kPanoramaCores)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(NearestFaceLoop)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const std::string one = "Assembly/1/real_time",
                      all = "Assembly/" + std::to_string(kPanoramaCores) + "/real_time";
    const double ratio = reporter.ratio(one, "NearestFaceLoop/real_time");
    if (ratio > 0)
        std::printf("Panorama assembly, 1 thread: %6.3f x the nearest-face loop (goal 1.0 x)\n",
                    ratio);
    const double scaling = reporter.ratio(all, one);
    if (scaling > 0)
        std::printf("Panorama assembly on %d threads: %6.2f x one thread (aim 6 x on 8)\n",
                    kPanoramaCores, scaling);
    benchmark::Shutdown();
    return 0;
}
