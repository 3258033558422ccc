// One frame of a fixed scene through a camera at 1920 x 1080: as one part,
// as 2 x 2 parts and as two video fields, in the same run. The run ends
// with the ratios of the tiled and the fielded frame against the whole one,
// and the time the caller waits for a worker rendering to start.
#include "scene3d/tests/RenderTestScene.h"

#include "image/BMPReaderWriter.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace scenetest;

namespace
{
// The triangle field, the camera's eye and aim at (960, 540), and the picture size all derive from
// these two, so changing them keeps the scene centred in the frame.
constexpr int W = 1920, H = 1080;

TriangleObject& Scene()
{
    // Built at the first call and shared by the three frame benchmarks, which therefore draw the
    // same triangles. It is held by pointer and never deleted, so no destructor runs for it at
    // exit.
    static TriangleObject* scene = new TriangleObject(SeededTriangles(3000, W, H, 17, 160));
    return *scene;
}

mrvtest::ScratchFolder& Scratch()
{
    static mrvtest::ScratchFolder folder("mrv_cambench");
    return folder;
}

std::string Folder()
{
    return Scratch().path();
}

struct BenchCamera
{
    BenchCamera(unsigned long parts, bool fields)
        : camera(Vector3D(W / 2.0, H / 2.0, -120), Vector3D(W / 2.0, H / 2.0, 50), 0, 1.4f, 0.1f, W,
                 H)
    {
        camera.set_state(0x1000, true);
        CameraOutputFormatList list;
        auto* f = new CameraOutputFormat(new BMPReaderWriter);
        // The name differs for each configuration, so no benchmark writes over another's picture:
        // 2 parts give frame2.bmp, 1 part with fields gives frame1f.bmp.
        const std::string file =
            Folder() + "/frame" + std::to_string(parts) + (fields ? "f" : "") + ".bmp";
        f->set_filename(GFile(file.c_str()), false);
        list.insert(f);
        camera.set_output_formats(list);
        camera.set_output_overwrite(true);
        // The same count goes to both axes, so parts = 2 means 4 tiles.
        camera.set_viewport_parts_by_x(parts);
        camera.set_viewport_parts_by_y(parts);
        camera.set_field_rendering(fields);
        camera.set_viewport_rendering_type(3);
        camera.movie_recording(true);
        if (WorldViewPort* port = camera.GetWVP(0))
            port->rendering_list().insert(&Scene());
    }
    // The body runs before the camera member is destroyed, so the shared scene object is out of
    // the view port's list by then and the next benchmark can insert it again.
    ~BenchCamera()
    {
        if (WorldViewPort* port = camera.GetWVP(0))
            port->rendering_list().remove_all();
        camera.movie_recording(false);
    }
    Camera camera;
};

// The camera is set up before the loop, so only render_frame is timed. The frame number runs on
// over the iterations, 1 to 8 with the registered count.
void Frame(benchmark::State& state, unsigned long parts, bool fields)
{
    G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
    BenchCamera c(parts, fields);
    long frame = 1;
    for (auto _ : state)
        if (!c.camera.render_frame(frame++, true, false))
            state.SkipWithError("the frame was not rendered");
    // One item an iteration makes the item rate a frame rate, which main turns into ratios.
    state.SetItemsProcessed(state.iterations());
}

void WholeFrame(benchmark::State& state)
{
    Frame(state, 1, false);
}
void TiledFrame(benchmark::State& state)
{
    Frame(state, 2, false);
}
void FieldedFrame(benchmark::State& state)
{
    Frame(state, 1, true);
}

// From the call to the return of a worker rendering: the caller waits for
// the worker's start event only.
void WorkerStart(benchmark::State& state)
{
    G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
    // Nothing is inserted into this camera's rendering list, and the rendering itself lies outside
    // the timed span.
    Camera camera(Vector3D(0, 0, -10), Vector3D(0, 0, 10), 0, 1.0f, 0.1f, 64, 48);
    camera.set_state(0x1000, true);
    CameraOutputFormatList list;
    auto* f = new CameraOutputFormat(new BMPReaderWriter);
    f->set_filename(GFile((Folder() + "/start.bmp").c_str()), false);
    list.insert(f);
    camera.set_output_formats(list);
    camera.set_output_overwrite(true);
    for (auto _ : state)
    {
        // Preparation comes before the clock is read, so its cost stays out of the result.
        if (!camera.PrepareViewportToRender())
        {
            state.SkipWithError("the camera refused to render");
            break;
        }
        const auto t0 = std::chrono::steady_clock::now();
        camera.RenderPreparedViewport(false, false);
        const auto t1 = std::chrono::steady_clock::now();
        // In seconds, as manual timing expects; the polling below is therefore not counted.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // The worker is still rendering when the call returns. The next preparation has to wait
        // until film mode has ended.
        while (camera.get_film_mode())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    camera.CloseViewportFrame();
    state.SetItemsProcessed(state.iterations());
}
} // namespace

// The frames run on the view port's threads: rates are per wall-clock time.
BENCHMARK(WholeFrame)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(TiledFrame)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(FieldedFrame)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(WorkerStart)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

namespace
{
/// The rate of the benchmark whose name begins with `prefix`.
double Rate(const mrvbench::RateReporter& r, const std::string& prefix)
{
    // The library appends settings to the name, such as "/iterations:8", so only the beginning is
    // compared; the first match wins.
    for (const auto& [name, rate] : r.rates)
        if (name.rfind(prefix, 0) == 0)
            return rate;
    // Zero stands for a benchmark that did not run, for instance one left out by a filter; main
    // tests for it before dividing.
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    mrvtest::MessageBoxAnswer yes(IDYES);
    benchmark::Initialize(&argc, argv);
    mrvbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double whole = Rate(reporter, "WholeFrame");
    // Rates are inverse to times, so the whole frame's rate goes on top: 10 frames a second whole
    // and 8 tiled give 1.25 times the time.
    const double tiled =
        whole > 0 && Rate(reporter, "TiledFrame") > 0 ? whole / Rate(reporter, "TiledFrame") : 0;
    const double fielded = whole > 0 && Rate(reporter, "FieldedFrame") > 0
                               ? whole / Rate(reporter, "FieldedFrame")
                               : 0;
    if (tiled > 0)
        std::printf("2 x 2 parts take %.2f x the time of one part (goal <= 1.15)\n", tiled);
    if (fielded > 0)
        std::printf("two fields take %.2f x the time of one frame (goal <= 2.1)\n", fielded);
    const double starts = Rate(reporter, "WorkerStart");
    // Starts per second become microseconds per start: a rate of 20000 prints 50.0.
    if (starts > 0)
        std::printf("a worker rendering starts within %.1f microseconds\n", 1e6 / starts);
    benchmark::Shutdown();
    // The goals are printed for the reader only; a ratio above them does not alter the exit code.
    return 0;
}
