// One meadow drawn by the strips of a picture on 1, 4 and 7 threads, and
// twice on one: byte-identical pictures, every thread with its own wind
// field and generator, the shared grass block only read. Run under
// ThreadSanitizer (scripts/test.sh --tsan).
#include "scene3d/vegetation/Meadow.h"

#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/WindInTheGrass.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr int kMeadowThreadW = 160, kMeadowThreadH = 96;

// From the south and above onto a patch about the origin, parallel.
ProjectorInfo MeadowThreadView()
{
    const Vector3D target(0, 0, 0.2), eye(0, -6, 5);
    const Vector3D forward = (target - eye).normalized();
    // World z less its part along forward, so up stands square to the view: forward is about (0,
    // 0.78, -0.62) and up comes out as (0, 0.62, 0.78). A view straight down would leave nothing
    // to normalize.
    const Vector3D up = (Vector3D(0, 0, 1) - forward * forward.z).normalized();
    GViewportInfo v(GViewportPlaneInfo(eye, forward, up),
                    GViewportWindowInfo(Vector2D(-2.5, -1.5), Vector2D(5, 3)), 0, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    return ProjectorInfo(v, GPoint(kMeadowThreadW, kMeadowThreadH));
}

class MeadowFork : public GForkRendering
{
public:
    MeadowFork(A_Buffer& buffer, GrassDialogData& grass, int threads)
        : m_buffer(buffer), m_grass(grass), m_threads(threads)
    {
        set_projector_info(MeadowThreadView());
    }
    int get_rendering_threads_count() const override { return m_threads; }
    // Each call builds a renderer with an input/output and an evaluator of its own; behind them
    // all lies the one m_buffer.
    GRenderer* create_renderer() override
    {
        auto* r = new GFilledPolygonRenderer;
        r->set_renderer_type(GFilledPolygonRenderer::PerPixel);
        r->setIO(new GRendererABufferInputOutput(m_buffer), true);
        r->setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
        return r;
    }
    void render_strip(GRenderer& r) override
    {
        // Built anew for each strip, so strips share no Meadow object, only the grass block behind
        // the pointer.
        Meadow meadow(2.0f, Vector2D(0, 0), &m_grass, nullptr);
        meadow.draw(r, RendererType::SoftwarePixel);
    }

private:
    // Held by reference: the buffer and the grass must outlive run().
    A_Buffer& m_buffer;
    GrassDialogData& m_grass;
    int m_threads;
};
} // namespace

TEST(MeadowThreads, AnyNumberOfThreadsDrawsTheSamePicture)
{
    LightSource::Ambient(GFColor(0.4f, 0.4f, 0.4f));
    PositionalLight sun(Vector3D(-20, -30, 40), GFColor(1, 1, 0.9f), 1.0, true);
    GrassDialogData grass;
    grass.clumpsDensity = 12;
    grass.bladesWidth = 0.04f;
    grass.get_wind()->switch_on(true);
    // A fixed time: pictures made one after another can only match if the wind stands at the same
    // moment in all of them.
    grass.get_wind()->set_local_time(1.5);
    grass.get_wind()->set_azimuth(30);
    // Comes after the last setting and before the first fork, while no strip is being drawn from
    // the block.
    grass.settle(nullptr);

    auto picture = [&](int threads)
    {
        auto buffer = std::make_unique<A_Buffer>(kMeadowThreadW, kMeadowThreadH);
        buffer->ClearBuffer(RGB_Color(0, 0, 0));
        MeadowFork fork(*buffer, grass, threads);
        fork.separate_main_thread(false);
        fork.run();
        return buffer;
    };
    const auto one = picture(1);
    long drawn = 0;
    for (int x = 0; x < kMeadowThreadW; ++x)
        for (int y = 0; y < kMeadowThreadH; ++y)
            drawn += !(one->GetPixel(x, y) == RGB_Color(0, 0, 0));
    // More than 1920 of the 15360 pixels must differ from the black the buffer was cleared to;
    // otherwise empty pictures would pass as equal.
    EXPECT_GT(drawn, kMeadowThreadW * kMeadowThreadH / 8);
    // The 1 repeats the reference run and shows that one thread gives the same picture twice.
    // Neither 160 nor 96 divides by 7, so that count cannot cut the picture into equal strips.
    for (int threads : {1, 4, 7})
    {
        const auto other = picture(threads);
        long differing = 0;
        for (int x = 0; x < kMeadowThreadW; ++x)
            for (int y = 0; y < kMeadowThreadH; ++y)
                differing += !(one->GetPixel(x, y) == other->GetPixel(x, y));
        EXPECT_EQ(differing, 0) << threads << " threads";
    }
}
