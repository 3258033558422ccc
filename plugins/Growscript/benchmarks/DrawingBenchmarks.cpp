// The speed of drawing services: 256 scripted objects whose 200-line
// service puts triangles, rendered in software through a view port on one
// thread and on all, against 256 objects whose drawing puts the same
// triangles into the same renderers in a loop of C++ (the same work: the
// same triangles, colours and view, without the script). Then SET_PIXEL
// over a 512 x 512 picture against a plain loop of PixelMap::set_pixel
// writing the same colour into a picture of the same size.
#include "plugins/Growscript/RenderableScripts.h"
#include "plugins/Growscript/ScriptGrammar.h"
#include "plugins/Growscript/ScriptObjects.h"

#include "image/PixelMap.h"
#include "platform/program/BenchmarkRatios.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The grid has to hold the objects: 16 x 16 = 256, so kDrawnObjects and kGridSide change together.
constexpr int kDrawnObjects = 256, kServiceTriangles = 200, kGridSide = 16;
constexpr int kPictureSide = 512;
constexpr int kViewW = 640, kViewH = 480;

/// Triangle t of an object: a small fan in its unit cell.
struct Corners
{
    Vector3D a, b, c;
};
// Ten rows of twenty: t = 0 starts at (0, 0) and t = 199 at (0.95, 0.9), whose far corners reach x
// = 1 and y = 1. So 200 triangles just fill the unit box that DirectTriangles reports; t = 200
// would start at y = 1 and leave it.
Corners TriangleOf(int t)
{
    const double x = (t % 20) * 0.05, y = (t / 20) * 0.1;
    return {Vector3D(x, y, 0.1), Vector3D(x + 0.05, y, 0.1), Vector3D(x, y + 0.1, 0.1)};
}

// std::to_string writes six decimals, enough for steps of 0.05 and 0.1, so the script draws the
// corners of TriangleOf. The height 0.1 is spelled out in the text and has to follow TriangleOf by
// hand.
std::string ServiceText()
{
    std::string body;
    for (int t = 0; t < kServiceTriangles; ++t)
    {
        const Corners c = TriangleOf(t);
        body += "PUT_TRIANGLE x0 = " + std::to_string(c.a.x) + ", y0 = " + std::to_string(c.a.y) +
                ", z0 = 0.1, x1 = " + std::to_string(c.b.x) + ", y1 = " + std::to_string(c.b.y) +
                ", z1 = 0.1, x2 = " + std::to_string(c.c.x) + ", y2 = " + std::to_string(c.c.y) +
                ", z2 = 0.1, r = 1, g = 0.5, b = 0.25;\n";
    }
    return "//TARGET=LS_SCRIPT\nOBJECT Fan\nCONSTRUCTOR\n" + body + "END\nEND\n";
}

/// The anchor: the same triangles put by a loop.
class DirectTriangles : public RenderableObject
{
public:
    GBox bounding_box() override { return GBox(GBasicBox(Vector3D(), Vector3D(1, 1, 1))); }
    void draw(GRenderer& r, RendererType) override
    {
        // An object outside this renderer's view costs the box test and no triangles.
        if (!r.isBoxVisible(bounding_box()))
            return;
        // The script's 1, 0.5 and 0.25 as bytes, rounded down: 0.5 * 255 = 127.5 gives 127, 0.25 *
        // 255 = 63.75 gives 63.
        const RGB_Color colour(255, 127, 63);
        for (int t = 0; t < kServiceTriangles; ++t)
        {
            const Corners c = TriangleOf(t);
            r.putTriangle(c.a, c.b, c.c, colour);
        }
    }
};

/// The objects on a grid, rendered through a view port's strips.
class DrawingScene
{
public:
    explicit DrawingScene(bool scripted)
    {
        // Both settings are static, so they stay in force after this scene is gone.
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
        for (int i = 0; i < kDrawnObjects; ++i)
        {
            G3D_Object* object = nullptr;
            if (scripted)
            {
                auto* drawn = new LSProceduralObject;
                auto* service = new LScriptComponent(GString(ServiceText() + "// PAGE=1\n"));
                // The component has two roles: a child of the object and the service under
                // kDrawService. Both use the same pointer, so it has to live as long as the object
                // can be drawn.
                drawn->insert(static_cast<G3D_Object*>(service));
                drawn->register_service(LSProceduralObject::kDrawService, service);
                object = drawn;
            }
            else
                object = new DirectTriangles;
            // Row by row around the origin: object 17 moves to (-8 + 1, -8 + 1) = (-7, -7). The
            // unit cells together cover -8 to 8 both ways and do not overlap.
            object->set_loc_matr(Matrix3D::shift(
                Vector3D(-kGridSide / 2 + i % kGridSide, -kGridSide / 2 + i / kGridSide, 0)));
            m_scene.insert(object);
            m_port.rendering_list().insert(object);
        }
        const Vector3D eye(0, -4, 30), forward = (Vector3D() - eye).normalized();
        // The z axis less its part along forward, which leaves a vector at right angles to the
        // view: about (0, 0.99, 0.13) here. Looking straight down z would leave a zero vector to
        // normalize; the eye's y of -4 prevents that.
        const Vector3D up = (Vector3D(0, 0, 1) - forward * forward.z).normalized();
        GViewportInfo v(GViewportPlaneInfo(eye, forward, up),
                        GViewportWindowInfo(Vector2D(-9, -7), Vector2D(18, 14)), 0, 0.0f);
        v.setEyePosition(Vector3D(0, 0, 1));
        m_port.setProjectorInfo(ProjectorInfo(v, GPoint(kViewW, kViewH)));
        m_port.set_renderer_type(RendererType::SoftwarePixel);
        m_port.background_rendering(true);
    }
    // The list and m_scene hold the same objects. Members are destroyed in reverse order, m_port
    // before m_scene, so the list is emptied first and the port goes without them.
    ~DrawingScene() { m_port.rendering_list().remove_all(); }

    // The port renders in the background, so the wait belongs to the measured work: without it an
    // iteration could end while strips are still being drawn.
    void render(int threads)
    {
        // A static count shared by all ports; it is set before each draw, so a run does not
        // inherit the threads of the one before.
        GForkRendering::m_CPUNumber = threads;
        m_port.draw_list(m_port.rendering_list(), true);
        m_port.wait_rendering();
    }

private:
    G3D_Scene m_scene;
    WorldViewPort m_port;
};

/// Arg: threads (0: all processors); arg 1: scripted (1) or the loop (0).
void Drawing(benchmark::State& state)
{
    // Built before the timed loop, so constructing the objects and setting up the port are not
    // part of the rate.
    DrawingScene scene(state.range(1) != 0);
    for (auto _ : state)
        scene.render(int(state.range(0)));
    // The library multiplies the count by the iterations and divides by the time: 4 iterations in
    // 2 s give 256 * 4 / 2 = 512 draws per second.
    state.counters["draws_per_second"] =
        benchmark::Counter(kDrawnObjects, benchmark::Counter::kIsIterationInvariantRate);
}

// The loops run from 0 to 511 with both ends included, 512 steps a side, which is the count that
// pixels_per_second assumes.
const std::string kSetPixels = "//TARGET=LS_SCRIPT\nOBJECT Pixels CONSTRUCTOR\n"
                               "VAR m = NEW(\"PixelMap\", " +
                               std::to_string(kPictureSide) + ", " + std::to_string(kPictureSide) +
                               ");\nFOR j = 0, " + std::to_string(kPictureSide - 1) +
                               " DO FOR i = 0, " + std::to_string(kPictureSide - 1) +
                               " DO SET_PIXEL bitmap = m, x = i, y = j, r = 1, g = 0.5, b = 0.25,"
                               " a = 1; END END\nEND END\n";

void ScriptSetPixel(benchmark::State& state)
{
    G3D_Scene scene;
    for (auto _ : state)
    {
        // A new target each time, so the rate includes reading the text and making the picture as
        // well as the pixels.
        std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(kSetPixels));
        if (!target || !target->build_from(kSetPixels.c_str(), nullptr, nullptr))
        {
            // Leaving the timed loop early is allowed after SkipWithError; the return also passes
            // over the counter.
            state.SkipWithError("the script did not run");
            return;
        }
    }
    state.counters["pixels_per_second"] = benchmark::Counter(
        double(kPictureSide) * kPictureSide, benchmark::Counter::kIsIterationInvariantRate);
}

void PlainSetPixel(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Made inside the loop because the script makes its picture in each run too.
        PixelMap map(kPictureSide, kPictureSide, AbstractImage::RGBAlpha, nullptr);
        const RGBA_Color c(255, 127, 63, 255);
        for (int y = 0; y < kPictureSide; ++y)
            for (int x = 0; x < kPictureSide; ++x)
                map.set_pixel(x, y, c);
        // Reading a pixel back keeps the compiler from dropping the writes.
        benchmark::DoNotOptimize(map.get_rgba(1, 1));
    }
    state.counters["pixels_per_second"] = benchmark::Counter(
        double(kPictureSide) * kPictureSide, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

// Real time, because the default clock counts the CPU time of the calling thread and would miss
// work done by others. The arguments, the iterations and the clock all become part of the run's
// name, such as "Drawing/1/1/iterations:4/real_time", which PrintDrawingRatios looks up; change
// them together.
BENCHMARK(Drawing)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(ScriptSetPixel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainSetPixel)->Unit(benchmark::kMillisecond)->Iterations(3);

/// What main prints of these runs.
void PrintDrawingRatios(const mrvbench::RateReporter& reporter)
{
    // at() throws when the key is absent, so the name has to be among the counters that main gives
    // the reporter.
    const auto& draws = reporter.kept.at("draws_per_second");
    auto rate = [&](const char* name)
    {
        const auto it = draws.find(name);
        return it == draws.end() ? 0.0 : it->second;
    };
    // A run left out by a filter gives 0, and its line below is then not printed.
    const double scriptOne = rate("Drawing/1/1/iterations:4/real_time"),
                 loopOne = rate("Drawing/1/0/iterations:4/real_time"),
                 scriptAll = rate("Drawing/0/1/iterations:4/real_time"),
                 loopAll = rate("Drawing/0/0/iterations:4/real_time");
    if (scriptOne > 0 && loopOne > 0)
        std::printf("drawing services, one thread: %.0f draws/s, the loop %.0f: %.2f x (goal 0.1 "
                    "x)\n",
                    scriptOne, loopOne, scriptOne / loopOne);
    // The scaling needs the one-thread runs too, which may be absent here; it then prints as 0
    // instead of dividing by zero. For example, 200 draws/s on one thread and 800 on all print
    // 4.00 x.
    if (scriptAll > 0 && loopAll > 0)
        std::printf("drawing services, all threads: %.0f draws/s, the loop %.0f: %.2f x; threads "
                    "scale the services %.2f x, the loop %.2f x\n",
                    scriptAll, loopAll, scriptAll / loopAll,
                    scriptOne > 0 ? scriptAll / scriptOne : 0, loopOne > 0 ? loopAll / loopOne : 0);
    const auto& pixels = reporter.kept.at("pixels_per_second");
    const auto s = pixels.find("ScriptSetPixel/iterations:3"),
               p = pixels.find("PlainSetPixel/iterations:3");
    if (s != pixels.end() && p != pixels.end() && p->second > 0)
        std::printf("SET_PIXEL: %.0f pixels/s, the PixelMap loop %.0f: %.3f x\n", s->second,
                    p->second, s->second / p->second);
}
