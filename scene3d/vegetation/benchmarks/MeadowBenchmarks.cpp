// A meadow patch of 10^6 clump positions drawn at 1920 x 1080 into an
// A-buffer: clumps, blades and antialiased segments per second, beside the
// same renderer drawing a uniform sample of the segments that drawing
// emitted, recorded once, through putAALine2 alone in a plain loop (the
// same work: the same segments, widths, colours and line ids into the same
// buffer; the meadow adds the seeding, ballistic stepping and per-blade
// lighting). Then one meadow drawn by 1 and by all cores' strips.
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/Meadow.h"
#include "scene3d/vegetation/WindInTheGrass.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Rates a meadow's drawing against the bare line calls it makes. A counting renderer records a
// sample of the segments in one untimed drawing; each timed pass then draws the meadow again and
// replays that sample through a second renderer set up by the same helper, so the two rates differ
// by the meadow's own work. The other benchmark renders the same patch through a forked rendering,
// first with one thread and then with one per core. Both take their grass and view from the
// helpers here.
constexpr int kMeadowBenchW = 1920, kMeadowBenchH = 1080;
// 999 spacings across the patch: 1000 x 1000 positions.
constexpr float kMeadowBenchRadius = 50.0f;
// The square root of 99.8 is about 9.99 positions per unit of length; over the patch's 100 units
// that makes the 999 spacings.
constexpr float kMeadowBenchDensity = 99.8f;
// Every this many segments one is kept for the plain loop.
constexpr long kMeadowSampleEvery = 8;

// Seconds on a clock that setting the system time cannot move back; only the difference of two
// calls means anything.
double MeadowNow()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Straight down onto the patch, parallel, 1920 x 1080.
ProjectorInfo MeadowBenchView()
{
    // The window is 100 by 56.25 units: its sides have the picture's ratio, so pixels are square,
    // and the patch runs past the top and bottom edges.
    const double w = 2.0 * kMeadowBenchRadius, h = w * kMeadowBenchH / kMeadowBenchW;
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, 20), Vector3D(0, 0, -1), Vector3D(0, 1, 0)),
                    GViewportWindowInfo(Vector2D(-w / 2, -h / 2), Vector2D(w, h)), 0, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    return ProjectorInfo(v, GPoint(kMeadowBenchW, kMeadowBenchH));
}

// Opacity and history are not kept: the replay passes 1.0 and a history of its own.
struct MeadowBenchSegment
{
    Vector3D a, b;
    float w1, w2;
    GFColor c;
    long id;
};

// Every call is passed on to the base after counting, so the counted drawing still fills the
// buffer. The using declaration keeps the other putAALine2 overloads visible, which the override
// would otherwise hide.
class CountingMeadowRenderer : public GFilledPolygonRenderer
{
public:
    using GRenderer::putAALine2;
    void putAALine2(const Vector3D& a, const Vector3D& b, float w1, float w2, const GFColor& c,
                    float opacity, SLineHist* hist, long id) override
    {
        // Tested before the count goes up, so segments 0, 8, 16 and so on are kept; 17 segments
        // leave 3 in the sample.
        if (recording && segments % kMeadowSampleEvery == 0)
            sample.push_back({a, b, w1, w2, c, id});
        // A blade's segments follow on from each other.
        if (segments == 0 || !(a == m_last))
            ++blades;
        // Segments A-B, B-C, D-E count as two blades. Setting `segments` to 0 before a drawing
        // makes its first segment open a blade whatever end point the last drawing left here.
        m_last = b;
        ++segments;
        GFilledPolygonRenderer::putAALine2(a, b, w1, w2, c, opacity, hist, id);
    }
    long segments = 0, blades = 0;
    bool recording = false;
    std::vector<MeadowBenchSegment> sample;

private:
    Vector3D m_last;
};

// One setup for both renderers keeps the comparison fair. The buffer is only referred to and must
// outlive the renderer.
GRenderer& MeadowBenchRenderer(GRenderer& r, A_Buffer& buffer)
{
    r.setProjectorInfo(MeadowBenchView());
    r.setIO(new GRendererABufferInputOutput(buffer), true);
    r.setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
    return r;
}

// A meadow is given a plain pointer to this data, so the caller keeps the result alive while its
// meadows draw.
std::unique_ptr<GrassDialogData> MeadowBenchGrass()
{
    auto grass = std::make_unique<GrassDialogData>();
    grass->clumpsDensity = kMeadowBenchDensity;
    grass->clumpNBlades = 2;
    grass->clumpDeltaNBlades = 1;
    grass->bladesWidth = 0.2f;
    grass->get_wind()->switch_on(true);
    grass->settle(nullptr);
    return grass;
}

void BM_MeadowDrawn(benchmark::State& state)
{
    LightSource::Ambient(GFColor(0.5f, 0.5f, 0.5f));
    auto grass = MeadowBenchGrass();
    // Declared ahead of the renderers that write into them, and so destroyed after them.
    A_Buffer buffer(kMeadowBenchW, kMeadowBenchH), plainBuffer(kMeadowBenchW, kMeadowBenchH);
    CountingMeadowRenderer drawing;
    MeadowBenchRenderer(drawing, buffer);
    GFilledPolygonRenderer plain;
    MeadowBenchRenderer(plain, plainBuffer);
    Meadow meadow(kMeadowBenchRadius, Vector2D(0, 0), grass.get(), nullptr);
    drawing.recording = true;
    // The clump counter is shared by all meadows, so a drawing's clumps are the difference across
    // it. Unsigned subtraction stays right even if the counter wraps.
    uint32_t clumps0 = Clump::get_id();
    meadow.draw(drawing, RendererType::SoftwarePixel);
    const long perDrawing = drawing.segments;
    const uint32_t clumpsPerDrawing = Clump::get_id() - clumps0;
    // Must be off before the loop, or the sample would grow with each pass and the replay with it.
    drawing.recording = false;

    double tDraw = 0, tPlain = 0;
    long drawn = 0, looped = 0, clumps = 0, blades = 0;
    for (auto _ : state)
    {
        // Both buffers are emptied before the clock starts, so neither rate pays for clearing and
        // neither side draws over its last pass.
        buffer.ClearBuffer(RGB_Color(0, 0, 0));
        plainBuffer.ClearBuffer(RGB_Color(0, 0, 0));
        drawing.segments = drawing.blades = 0;
        clumps0 = Clump::get_id();
        double t = MeadowNow();
        meadow.draw(drawing, RendererType::SoftwarePixel);
        tDraw += MeadowNow() - t;
        clumps += long(Clump::get_id() - clumps0);
        drawn += drawing.segments;
        blades += drawing.blades;
        t = MeadowNow();
        GRenderer::SLineHist hist;
        // The history is fresh here already, so a first segment whose id happened to be -1 would
        // still start properly.
        long id = -1;
        for (const MeadowBenchSegment& s : drawing.sample)
        {
            // Segments of one line share a history; a new id starts an empty one, so that a line
            // is not joined to the one before it.
            if (s.id != id)
                hist = GRenderer::SLineHist(), id = s.id;
            plain.putAALine2(s.a, s.b, s.w1, s.w2, s.c, 1.0f, &hist, s.id);
        }
        tPlain += MeadowNow() - t;
        looped += long(drawing.sample.size());
    }
    // `get_count()` is in spacings and positions are one more: 999 + 1 squared is 10^6.
    state.counters["positions"] = double(meadow.get_count() + 1) * (meadow.get_count() + 1);
    state.counters["clumps_per_drawing"] = double(clumpsPerDrawing);
    state.counters["segments_per_drawing"] = double(perDrawing);
    state.counters["clumps_per_s"] = double(clumps) / tDraw;
    state.counters["blades_per_s"] = double(blades) / tDraw;
    state.counters["segments_per_s"] = double(drawn) / tDraw;
    state.counters["plain_segments_per_s"] = double(looped) / tPlain;
    // At least 0.5 when seeding, stepping and lighting cost no more than
    // the segments themselves.
    state.counters["meadow_vs_plain_segments"] =
        (double(drawn) / tDraw) / (double(looped) / tPlain);
}
BENCHMARK(BM_MeadowDrawn)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each strip makes a meadow of its own, so the threads share just the buffer and the grass
// settings, both held by reference and needed until the run ends.
class MeadowBenchFork : public GForkRendering
{
public:
    MeadowBenchFork(A_Buffer& buffer, GrassDialogData& grass, int threads)
        : m_buffer(buffer), m_grass(grass), m_threads(threads)
    {
        set_projector_info(MeadowBenchView());
    }
    int get_rendering_threads_count() const override { return m_threads; }
    GRenderer* create_renderer() override
    {
        // No projector is set here, unlike in MeadowBenchRenderer: the view was given to the fork
        // in its constructor.
        auto* r = new GFilledPolygonRenderer;
        r->setIO(new GRendererABufferInputOutput(m_buffer), true);
        r->setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
        return r;
    }
    void render_strip(GRenderer& r) override
    {
        Meadow meadow(kMeadowBenchRadius, Vector2D(0, 0), &m_grass, nullptr);
        meadow.draw(r, RendererType::SoftwarePixel);
    }

private:
    A_Buffer& m_buffer;
    GrassDialogData& m_grass;
    int m_threads;
};

void BM_MeadowThreadScaling(benchmark::State& state)
{
    LightSource::Ambient(GFColor(0.5f, 0.5f, 0.5f));
    auto grass = MeadowBenchGrass();
    // hardware_concurrency may return 0 when the count is unknown; one thread is then used.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    auto timed = [&](int threads)
    {
        // A new buffer per run, made and cleared before the clock starts.
        A_Buffer buffer(kMeadowBenchW, kMeadowBenchH);
        buffer.ClearBuffer(RGB_Color(0, 0, 0));
        MeadowBenchFork fork(buffer, *grass, threads);
        fork.separate_main_thread(false);
        const double t = MeadowNow();
        fork.run();
        return MeadowNow() - t;
    };
    double one = 0, all = 0;
    for (auto _ : state)
    {
        one += timed(1);
        all += timed(cores);
    }
    state.counters["threads"] = cores;
    // Times of 8 s and 2 s give 4; a perfect result would equal the thread count.
    state.counters["one_meadow_speedup"] = one / all;
}
BENCHMARK(BM_MeadowThreadScaling)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
