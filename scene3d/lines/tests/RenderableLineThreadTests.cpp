// Renderable lines drawn by the strips of one picture on eight threads:
// the same picture as one thread draws, and lights whose visibility no
// rendering thread writes. Run under ThreadSanitizer (scripts/test.sh
// --tsan).
#include "scene3d/lines/RenderableLine.h"

#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
constexpr int kThreadW = 96, kThreadH = 48;

struct ThreadSegment
{
    Vector3D p[2];
    Vector3D n[2];
    Vector2D c[2];
    double width;
    RendererType type; // flat or shaded
};

/// Seeded segments inside the picture: walked, banded and flat ones.
std::vector<ThreadSegment> Segments()
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> x(1, kThreadW - 1), y(1, kThreadH - 1), z(5, 50),
        u(-1, 1);
    std::vector<ThreadSegment> v;
    for (int i = 0; i < 60; ++i)
    {
        ThreadSegment s;
        for (int k = 0; k < 2; ++k)
        {
            // Drawn from the last coordinate to the first, one a statement.
            const double pz = z(rng), py = y(rng), px = x(rng);
            s.p[k] = Vector3D(px, py, pz);
            const double ny = u(rng), nx = u(rng);
            s.n[k] = Vector3D(nx, ny, -1).normalized();
            s.c[k] = Vector2D(k, 1 - k);
        }
        s.width = i % 3 == 0 ? 0.0 : 0.5 + (i % 5);
        s.type = i % 4 == 3 ? RendererType::OpenGL : RendererType::SoftwareVertex;
        v.push_back(s);
    }
    return v;
}

/// Strips of filled-polygon renderers into one coverage buffer, shading
/// through the scene's evaluator.
class LineFork : public GForkRendering
{
public:
    LineFork(A_Buffer& buffer, const std::vector<ThreadSegment>& segments, Shader& material,
             int threads)
        : m_buffer(buffer), m_segments(segments), m_material(material), m_threads(threads)
    {
        set_projector_info(rendertest::PixelAlignedView(kThreadW, kThreadH));
    }
    int get_rendering_threads_count() const override { return m_threads; }
    GRenderer* create_renderer() override
    {
        auto* r = new GFilledPolygonRenderer;
        r->setIO(new GRendererABufferInputOutput(m_buffer), true);
        r->setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
        return r;
    }
    void render_strip(GRenderer& r) override
    {
        for (const ThreadSegment& s : m_segments)
        {
            // Known to lie inside the picture: strips do not clip them.
            RenderableLine line(s.p, s.n, s.c, RGB_Color(90, 160, 220), true);
            line.borrow_shaders(&m_material);
            line.set_width(s.width);
            line.draw(r, s.type);
            line.borrow_shaders(nullptr);
        }
    }

private:
    A_Buffer& m_buffer;
    const std::vector<ThreadSegment>& m_segments;
    Shader& m_material;
    int m_threads;
};
} // namespace

TEST(LineThreads, EightStripsDrawWhatOneDrawsAndLeaveTheLightsAlone)
{
    LightSource::Ambient(GFColor(0.1f, 0.1f, 0.1f));
    PositionalLight shown(Vector3D(30, -20, -100), GFColor(1, 1, 1), 1.0, true);
    PositionalLight hidden(Vector3D(-40, 60, -80), GFColor(0.2f, 1.0f, 0.4f), 1.0, true);
    hidden.set_visibility(0);
    Shader material(Shader::MaterialShader, nullptr);
    material.insert(new ConstantColorShader(RGB_Color(200, 180, 120)));
    material.insert(new PhongPhotometricShader(0.2f, 0.8f, 0.4f, 12.0f));
    const std::vector<ThreadSegment> segments = Segments();

    auto picture = [&](int threads)
    {
        auto buffer = std::make_unique<A_Buffer>(kThreadW, kThreadH);
        buffer->ClearBuffer(RGB_Color(0, 0, 0));
        LineFork fork(*buffer, segments, material, threads);
        fork.separate_main_thread(false);
        fork.run();
        return buffer;
    };
    const auto one = picture(1);
    const auto eight = picture(8);
    long differing = 0, drawn = 0;
    for (int x = 0; x < kThreadW; ++x)
        for (int y = 0; y < kThreadH; ++y)
        {
            differing += !(one->GetPixel(x, y) == eight->GetPixel(x, y));
            drawn += !(one->GetPixel(x, y) == RGB_Color(0, 0, 0));
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, kThreadW * kThreadH / 10);
    EXPECT_TRUE(shown.isVisible());
    EXPECT_FALSE(hidden.isVisible());
}
