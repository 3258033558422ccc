// The waterfall's final drawing at 1920 x 1080: the defaults' 20,000
// particles at frame 0 rendered by a view port through 1, 2, 4 and all
// strips, in discs per second, beside the same discs drawn by llvmpipe as
// alpha-blended quads with the same round spot in one call, in a child
// process per thread count so that llvmpipe runs on as many threads.
// Same work: the discs the drawing puts (collected once from the same
// waterfall through the same view), each a camera-facing square of its
// size about its centre whose opacity falls from the middle to the rim as
// the spot shader's, blended over the night background into a picture of
// the same size. Ours also prepares the frame's pieces and lights each
// disc, which the anchor is given done. Prints both rates, their ratio and
// the speed-ups (goal 0.5 x at equal threads).
#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Cataract/WaterFall2Drawing.h"
#include "plugins/Cataract/tests/ParticleRendering.h"

#include "animation/MovieController.h"
#include "app/viewports/ManipulatorContext.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/tests/SceneTestSupport.h"

#include "platform/kernel.h"
#include "platform/opengl.h"
#include "platform/sysinfo.h"

#include "platform/program/BenchmarkRatios.h"
#include "platform/program/GLAnchors.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kFallW = 1920, kFallH = 1080;
/// The side of the anchor's spot texture.
constexpr int kSpotSide = 64;
const Vector3D kFallEye(40, -620, 160), kFallTarget(40, 0, -20);
const Vector2D kFallCorner(-320, -180), kFallWindow(640, 360);

int FallProcessors()
{
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors ? int(info.dwNumberOfProcessors) : 1;
}

/// The defaults' waterfall 60 above the origin, computed to frame 0 and
/// lit by one parallel light.
struct FallScene
{
    particletest::RenderingSettings settings;
    MovieController movie;
    scenetest::Tree<G3D_Scene> scene;
    PositionalLight sun{Vector3D(-200, -250, 300), GFColor(1, 0.95f, 0.85f), 1.0, true};
    WaterFall2* fall = nullptr;

    FallScene()
    {
        MovieController::Set(&movie);
        G3D_Object::SetScene(&scene);
        scene.set_state(GResponder::sfExposed, true);
        fall = new WaterFall2;
        fall->set_loc_matr(Matrix3D::shift({0, 0, 60}) * fall->get_loc_matr());
        scene.insert(fall);
        movie.setCurrentFrame(0, GAnimationTrack::Field(0));
        fall->recalc();
    }
    ~FallScene()
    {
        G3D_Object::SetScene(nullptr);
        MovieController::Set(nullptr);
    }

    /// The discs of a drawing through the whole view.
    std::vector<WF2Disc> discs(GRenderer& r)
    {
        fall->prepare_drawing();
        std::vector<WF2Disc> out;
        fall->collect_discs(r, RendererType::SoftwarePixel, out);
        return out;
    }
};

/// A renderer over the whole picture, seen as the view port sees it.
void FallView(GRenderer& r)
{
    const Vector3D forward = (kFallTarget - kFallEye).normalized();
    const Vector3D up = (Vector3D(0, 0, 1) - forward * forward.z).normalized();
    GViewportInfo v(GViewportPlaneInfo(kFallEye, forward, up),
                    GViewportWindowInfo(kFallCorner, kFallWindow), 0, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    r.setProjectorInfo(ProjectorInfo(v, GPoint(kFallW, kFallH)));
}

std::map<int, double> gFallDiscs;

void WaterfallDrawing(benchmark::State& state)
{
    const int threads = int(state.range(0));
    FallScene s;
    GRenderer counting;
    FallView(counting);
    const double discs = double(s.discs(counting).size());
    gFallDiscs[threads] = discs;
    for (auto _ : state)
    {
        WorldViewPort port;
        const PixelMap* picture =
            particletest::RenderThroughPort(port, {s.fall}, kFallEye, kFallTarget, kFallCorner,
                                            kFallWindow, threads, kFallW, kFallH);
        benchmark::DoNotOptimize(picture);
    }
    // Items are discs, so the run's rates are discs a second.
    state.SetItemsProcessed(int64_t(discs) * state.iterations());
    state.counters["discs"] = discs;
}

/// The anchor: the same discs as textured quads, timed over `frames`
/// frames; seconds a frame, or -1 without a context.
double LlvmpipeFallSeconds(int frames)
{
    std::vector<float> xy, uv, rgba;
    size_t quads = 0;
    {
        FallScene s;
        GRenderer r;
        FallView(r);
        const std::vector<WF2Disc> discs = s.discs(r);
        r.setLocalCSMatrix(s.fall->particle_frame());
        for (const WF2Disc& d : discs)
        {
            const Vector2D c = r.getPoint(d.position);
            const double pixel = CommonManipulatorContext::PixelSize(r, d.position);
            const double half = pixel > 0 ? d.size / pixel / 2 : 1;
            const float x0 = float(c.x - half), x1 = float(c.x + half), y0 = float(c.y - half),
                        y1 = float(c.y + half);
            xy.insert(xy.end(), {x0, y0, x1, y0, x1, y1, x0, y1});
            uv.insert(uv.end(), {0, 0, 1, 0, 1, 1, 0, 1});
            for (int k = 0; k < 4; ++k)
                rgba.insert(rgba.end(), {d.color.red, d.color.green, d.color.blue, d.opacity});
            ++quads;
        }
    }
    mrvbench::GLMemoryTarget target(kFallW, kFallH);
    if (!target.ready())
        return -1;
    // The spot shader's falloff: smoothstep of 1 - distance from the middle.
    std::vector<unsigned char> spot(size_t(kSpotSide) * kSpotSide);
    for (int y = 0; y < kSpotSide; ++y)
        for (int x = 0; x < kSpotSide; ++x)
        {
            const float u = 2 * (x + 0.5f) / kSpotSide - 1, v = 2 * (y + 0.5f) / kSpotSide - 1;
            const float k = std::clamp(1 - std::sqrt(u * u + v * v), 0.0f, 1.0f);
            spot[size_t(y) * kSpotSide + size_t(x)] = (unsigned char)(255 * k * k * (3 - 2 * k));
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kSpotSide, kSpotSide, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 spot.data());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, kFallW, kFallH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kFallW, kFallH, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy.data());
    glTexCoordPointer(2, GL_FLOAT, 0, uv.data());
    glColorPointer(4, GL_FLOAT, 0, rgba.data());
    const RGB_Color& night = particletest::kNight;
    glClearColor(night.red / 255.0f, night.green / 255.0f, night.blue / 255.0f, 1);
    // Once untimed, so that the renderer's code for this state is made.
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_QUADS, 0, GLsizei(4 * std::min<size_t>(quads, 100)));
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_QUADS, 0, GLsizei(4 * quads));
        glFinish();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    glDeleteTextures(1, &texture);
    return seconds / frames;
}
} // namespace

/// The counts the drawing runs on: 1, 2, 4 and all processors.
std::vector<int> WaterfallDrawingThreadCounts()
{
    std::vector<int> counts = {1, 2, 4};
    if (FallProcessors() > 4)
        counts.push_back(FallProcessors());
    return counts;
}

void RegisterWaterfallDrawing()
{
    for (int n : WaterfallDrawingThreadCounts())
        benchmark::RegisterBenchmark("WaterfallDrawing", WaterfallDrawing)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2)
            ->UseRealTime();
}

bool RunWaterfallDrawingChild(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--llvmpipe-waterfall-child") != 0)
        return false;
    std::ofstream(argv[2]) << LlvmpipeFallSeconds(3) << "\n";
    return true;
}

void PrintWaterfallDrawing(const mrvbench::RateReporter& reporter)
{
    char folder[4096] = {};
    GetTempPathA(sizeof folder, folder);
    const std::vector<int> counts = WaterfallDrawingThreadCounts();
    std::map<int, double> ours, gl;
    for (int n : counts)
    {
        ours[n] =
            reporter.rate("WaterfallDrawing/" + std::to_string(n) + "/iterations:2/real_time");
        const double s = mrvbench::LlvmpipeSecondsInChild(n, folder, "--llvmpipe-waterfall-child");
        gl[n] = s > 0 && gFallDiscs.count(n) ? gFallDiscs[n] / s : 0;
    }
    if (ours[1] <= 0)
        return;
    std::printf("\nwaterfall drawing at %d x %d, %.0f discs\n%-8s %14s %14s %10s %10s %10s\n",
                kFallW, kFallH, gFallDiscs[1], "threads", "ours discs/s", "llvmpipe", "ours/llvm",
                "ours up", "llvm up");
    for (int n : counts)
        std::printf("%-8d %14.0f %14.0f %9.2fx %9.2fx %9.2fx\n", n, ours[n], gl[n],
                    gl[n] > 0 ? ours[n] / gl[n] : 0, ours[n] / ours[1],
                    gl[1] > 0 ? gl[n] / gl[1] : 0);
    std::printf("(goal: ours/llvm >= 0.5 x at equal threads)\n");
}
