// A forked rendering of one plant into an A-buffer, each strip drawing the
// plant where it crosses it: the pictures the plant tests compare across
// thread counts.
#pragma once

#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewbase/GForkRendering.h"

namespace vegetationtest
{
/// `strips` 0 takes one strip a thread.
class PlantFork : public GForkRendering
{
public:
    PlantFork(A_Buffer& buffer, Plant& plant, int threads, int width, int height, int strips = 0)
        : m_buffer(buffer), m_plant(plant), m_threads(threads), m_strips(strips)
    {
        set_projector_info(rendertest::PixelAlignedView(width, height));
    }
    int get_rendering_threads_count() const override { return m_threads; }
    int get_strips_count() const override
    {
        return m_strips > 0 ? m_strips : GForkRendering::get_strips_count();
    }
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
        m_plant.begin_render(r, 0);
        m_plant.draw(r, RendererType::SoftwarePixel);
        m_plant.end_render(r);
    }

private:
    A_Buffer& m_buffer;
    Plant& m_plant;
    int m_threads;
    int m_strips;
};
} // namespace vegetationtest
