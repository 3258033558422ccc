// A view port's software rendering on 1, 2, 4 and all processors: a
// shading-bound scene (seeded triangles, per-sample Lambert, the distance
// fog) at 1920 x 1080, beside the same triangles drawn by llvmpipe on a
// memory context driven directly, running a small GLSL program, in a child
// process per thread count so that llvmpipe uses as many threads as the
// view port.
// The run ends with both speed-ups over their own one-thread time, the
// throughput ratio to llvmpipe at each count, the time with and without the
// per-pixel screen mirror, the share of time in the view port's lock and
// the strip imbalance with sky on one half, and the processor time per
// frame (which stays flat over the thread counts when the strips share the
// work without waste, however busy the machine is).
// Same work at every count: each covered pixel's normal interpolated and
// made unit, lit by the same Lambert terms and fogged by the same
// smoothstep of its depth (the view port's depth: its eye stands
// kViewPortEyeDistance before the triangles' plane), into a picture and
// depths of the same size with one sample a pixel (goal 0.3 of llvmpipe's
// speed on one thread, 0.2 through a material).
// The same again through the scene's materials: a constant colour and a
// Phong shader of the same Lambert terms (no highlight), lit by a white
// parallel light from the same direction over an ambient of 0.2, beside the
// same llvmpipe program (the same work: each pixel's normal made unit, the
// Lambert terms, the fog's smoothstep).
#include "scene3d/tests/RenderTestScene.h"
#include "scene3d/tests/SceneTestSupport.h"

#include "render/OpenGLRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/filters/SceneFilters.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GRendererViewportInputOutput.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "platform/fileapi.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/module.h"
#include "platform/opengl.h"
#include "platform/processes.h"
#include "platform/sysinfo.h"

#include "platform/program/BenchmarkRatios.h"
#include "platform/program/GLAnchors.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace scenetest;

namespace
{
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kTriangles = 4000;
/// Where the fog is whole: the triangles' depths in the view port run from
/// about 100 to 200.
constexpr double kFogDistance = 250.0;
/// A parallel view port stands its eye this far before the nearest of the
/// scene (WorldViewPort::update_viewport_parameters): the triangles at z
/// have depth z + kViewPortEyeDistance in its depth buffer and its fog.
constexpr double kViewPortEyeDistance = 100.0;

const std::vector<Tri>& Triangles()
{
    static const std::vector<Tri> tris = SeededTriangles(kTriangles, kWidth, kHeight, 2024, 120);
    return tris;
}

int Processors()
{
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors ? int(info.dwNumberOfProcessors) : 1;
}

/// A scene with the fog, a view port of type 5 into a depth buffer and
/// the triangles.
struct Stage
{
    Stage(const std::vector<Tri>& tris) : object(tris)
    {
        G3D_Object::SetScene(&scene);
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
        scene.get_filters().insert(new FogRFilter(kFogDistance, GFColor(0.7f, 0.8f, 0.9f), 1e6));
        port.setProjectorInfo(rendertest::PixelAlignedView(kWidth, kHeight));
        port.UseABuffer(false);
        port.set_renderer_type(RendererType::SoftwarePixel);
        port.background_rendering(true);
        object.set_loc_matr(Matrix3D::shift(Vector3D(-kWidth / 2.0, -kHeight / 2.0, 0)));
        port.rendering_list().insert(&object);
    }
    ~Stage()
    {
        port.rendering_list().remove_all();
        G3D_Object::SetScene(nullptr);
    }
    void render(int threads)
    {
        GForkRendering::m_CPUNumber = threads;
        port.draw_list(port.rendering_list(), true);
        port.wait_rendering();
    }

    scenetest::Tree<G3D_Scene> scene;
    TriangleObject object;
    WorldViewPort port;
};

std::map<int, double> gLockShare;
/// Milliseconds of the last frame outside its strips (preparation,
/// filters, reduction, thread start).
std::map<int, double> gSerial;
/// Processor seconds of the whole process per frame: beside the frames per
/// second it tells lost parallelism from a machine busy with others.
std::map<int, double> gCpu;

void ViewPort(benchmark::State& state)
{
    const int threads = int(state.range(0));
    Stage stage(Triangles());
    stage.render(threads); // once untimed
    GRendererViewportInputOutput::TakeLockSeconds();
    GRendererViewportInputOutput::MeasureLockTime(true);
    double wall = 0, last = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        stage.render(threads);
        last = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        wall += last;
    }
    GRendererViewportInputOutput::MeasureLockTime(false);
    if (state.iterations() > 0)
        gCpu[threads] =
            double(std::clock() - cpuStart) / CLOCKS_PER_SEC / double(state.iterations());
    if (state.iterations() > 0)
        gSerial[threads] = 1e3 * (last - GForkRendering::LastStripsSpan());
    gLockShare[threads] = GRendererViewportInputOutput::TakeLockSeconds() / (wall * threads);
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

/// The triangles shaded through a material on one thread.
void ViewPortMaterial(benchmark::State& state)
{
    const GFColor ambient = ShadingLight::Ambient();
    ShadingLight::Ambient(GFColor(0.2f, 0.2f, 0.2f));
    {
        PositionalLight sun(Vector3D(0.3, -0.4, -1).normalized(), GFColor(1, 1, 1), 1.0, true);
        Shader material;
        material.insert(new ConstantColorShader(RGB_Color(230, 179, 128)));
        material.insert(new PhongPhotometricShader(1.0f, 0.8f, 0.0f, 1.0f));
        ShaderRendererEvaluator evaluator(&material, true);
        Stage stage(Triangles());
        stage.object.set_evaluator(&evaluator);
        stage.render(1);
        for (auto _ : state)
            stage.render(1);
        state.counters["frames/s"] =
            benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
    ShadingLight::Ambient(ambient);
}

void ViewPortWithoutMirror(benchmark::State& state)
{
    const int threads = int(state.range(0));
    Stage stage(Triangles());
    ViewPortSettings::SetUsePutPixel(false);
    stage.render(threads);
    for (auto _ : state)
        stage.render(threads);
    ViewPortSettings::SetUsePutPixel(true);
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

/// Strip times with a cheap sky over the left half and the triangles on
/// the right half.
std::vector<double> SkyOnOneHalf(int threads)
{
    std::vector<Tri> tris;
    const Vector3D n(0, 0, -1);
    tris.push_back(Tri{
        {Vector3D(0, 0, 99), Vector3D(kWidth / 2.0, 0, 99), Vector3D(kWidth / 2.0, kHeight, 99)},
        {n, n, n}});
    tris.push_back(
        Tri{{Vector3D(0, 0, 99), Vector3D(kWidth / 2.0, kHeight, 99), Vector3D(0, kHeight, 99)},
            {n, n, n}});
    for (const Tri& t : Triangles())
    {
        Tri moved = t;
        for (Vector3D& p : moved.p)
            p.x = kWidth / 2.0 + p.x / 2.0;
        tris.push_back(moved);
    }
    Stage stage(tris);
    stage.render(threads);
    return GForkRendering::LastStripSeconds();
}

// ---- llvmpipe ------------------------------------------------------------------------------

/// The view port's shading per pixel: the unit normal lit by the test
/// Lambert evaluator's terms (ambient 0.2, the light towards (0.3, -0.4,
/// -1)), then the fog filter's smoothstep of the view port's depth over
/// kFogDistance.
std::string ShadedVertex()
{
    char text[512];
    std::snprintf(text, sizeof text, R"(#version 120
varying vec3 N;
varying float D;
void main()
{
    N = gl_Normal;
    D = -gl_Vertex.z + %.1f;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
})",
                  kViewPortEyeDistance);
    return text;
}

std::string ShadedFragment()
{
    const Vector3D l = Vector3D(0.3, -0.4, -1).normalized();
    char text[1024];
    std::snprintf(text, sizeof text, R"(#version 120
varying vec3 N;
varying float D;
const vec3 L = vec3(%.9f, %.9f, %.9f);
const vec3 albedo = vec3(0.9, 0.7, 0.5);
const vec3 fog = vec3(0.7, 0.8, 0.9);
void main()
{
    float lit = max(dot(normalize(N), L), 0.0);
    vec3 c = albedo * (0.2 + 0.8 * lit);
    float k = D / %.1f;
    if (k > 1.0)
        c = fog;
    else if (k > 0.0)
        c = mix(c, fog, k * k * (3.0 - 2.0 * k));
    gl_FragColor = vec4(c, 1.0);
})",
                  l.x, l.y, l.z, kFogDistance);
    return text;
}

/// The triangles shaded per pixel by llvmpipe (OSMesa on a memory
/// context, not through the platform's OpenGL layer, whose hand-off would
/// cap llvmpipe's scaling); seconds per frame (median of `frames`), or a
/// negative value.
double LlvmpipeShadedSeconds(int frames)
{
    mrvbench::GLMemoryTarget target(kWidth, kHeight);
    const std::string vertex = ShadedVertex(), fragment = ShadedFragment();
    if (!target.ready() || !mrvbench::BuildProgram(vertex.c_str(), fragment.c_str()))
        return -1;
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, kHeight, 0, 0, 101);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Positions as the fixed-function anchor gives them (OpenGL's eye looks
    // along -z); normals as the view port's samples have them.
    std::vector<float> xyz, normals;
    for (const Tri& t : Triangles())
        for (int k = 0; k < 3; ++k)
        {
            xyz.insert(xyz.end(), {float(t.p[k].x), float(t.p[k].y), float(-t.p[k].z)});
            normals.insert(normals.end(), {float(t.n[k].x), float(t.n[k].y), float(t.n[k].z)});
        }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, xyz.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    std::vector<double> times;
    for (int i = 0; i <= frames; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        glClearColor(0.28f, 0.28f, 0.28f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(xyz.size() / 3));
        glFinish();
        if (i > 0) // the first frame builds the renderer's code
            times.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/// Runs this program again with llvmpipe on `threads` threads; `child`
/// says which anchor the child times.
double LlvmpipeInChild(int threads, const char* child)
{
    char folder[4096] = {};
    GetTempPathA(sizeof folder, folder);
    return mrvbench::LlvmpipeSecondsInChild(threads, folder, child);
}

std::vector<int> ThreadCounts()
{
    std::vector<int> counts = {1, 2, 4};
    if (Processors() > 4)
        counts.push_back(Processors());
    return counts;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--llvmpipe-child") == 0)
    {
        std::ofstream(argv[2]) << LlvmpipeShadedSeconds(5) << "\n";
        return 0;
    }
    const std::vector<int> counts = ThreadCounts();
    for (int n : counts)
        benchmark::RegisterBenchmark("ViewPort", ViewPort)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
    benchmark::RegisterBenchmark("ViewPortMaterial", ViewPortMaterial)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ViewPortWithoutMirror", ViewPortWithoutMirror)
        ->Arg(counts.back())
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    mrvbench::RateReporter reporter("frames/s");
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;

    const auto ours = [&](int n)
    { return reporter.rate("ViewPort/" + std::to_string(n) + "/iterations:3/real_time"); };
    std::map<int, double> gl;
    for (int n : counts)
        if (const double s = LlvmpipeInChild(n, "--llvmpipe-child"); s > 0)
            gl[n] = 1.0 / s;
    std::printf("\n%-8s %12s %12s %10s %10s %12s %10s %10s %10s\n", "threads", "ours f/s",
                "llvmpipe f/s", "ours up", "llvm up", "ours/llvm", "lock", "serial ms", "cpu ms/f");
    for (int n : counts)
    {
        const double o = ours(n), g = gl.count(n) ? gl[n] : 0;
        std::printf("%-8d %12.3f %12.3f %9.2fx %9.2fx %11.2fx %9.2f%% %10.1f %10.1f\n", n, o, g,
                    ours(1) > 0 ? o / ours(1) : 0, g > 0 && gl.count(1) ? g / gl[1] : 0,
                    g > 0 ? o / g : 0, 100 * gLockShare[n], gSerial[n], 1e3 * gCpu[n]);
    }
    if (gl.count(1) && ours(1) > 0)
    {
        const double s = 1.0 / gl[1];
        std::printf("per-sample shading, 1 thread: %.3f f/s, llvmpipe per-pixel Lambert and fog "
                    "%.3f f/s: %.2fx (goal 0.3x)\n",
                    ours(1), 1.0 / s, ours(1) * s);
        if (const double m = reporter.rate("ViewPortMaterial/iterations:3/real_time"); m > 0)
            std::printf("the same through a material (constant colour, Phong), 1 thread: %.3f "
                        "f/s: %.2fx llvmpipe (goal 0.2x)\n",
                        m, m * s);
    }
    const int all = counts.back();
    const double without =
        reporter.rate("ViewPortWithoutMirror/" + std::to_string(all) + "/iterations:3/real_time");
    if (without > 0 && ours(all) > 0)
        std::printf("%d threads without the per-pixel screen mirror: %.3f f/s (%.2fx with it)\n",
                    all, without, without / ours(all));
    const std::vector<double> strips = SkyOnOneHalf(all);
    if (!strips.empty())
    {
        const double longest = *std::max_element(strips.begin(), strips.end());
        const double shortest = *std::min_element(strips.begin(), strips.end());
        double sum = 0;
        for (double s : strips)
            sum += s;
        std::printf("sky on the left half, %d strips: longest %.1f ms, shortest %.1f ms, "
                    "longest / mean %.2f\n",
                    int(strips.size()), longest * 1e3, shortest * 1e3,
                    longest / (sum / double(strips.size())));
    }
    benchmark::Shutdown();
    return 0;
}
