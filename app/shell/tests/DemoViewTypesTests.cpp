// The demo scene seen through its camera in an off-screen view port, in the
// render types a person chooses from the tool bar: each type shows the
// terrain and the blocks as they are, in their own colours.
#include "app/demo/tests/fixtures/DemoFixtures.h"

#include "platform/program/ScreenComparison.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/document/CScene.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
constexpr int kWidth = 320, kHeight = 240;

/// The demo through its camera, drawn once in the render type into an
/// off-screen layer, as the perspective view shows it.
class DemoView
{
public:
    explicit DemoView(demotest::DemoProject& demo, RendererType type)
        : m_gl(1000.0, RGB_Color(0, 0, 0))
    {
        m_view.set_resolution(GPoint(kWidth, kHeight), true);
        m_gl.setProjectorInfo(m_view.getProjectorInfo());
        m_gl.SetWindow(nullptr);
        m_view.opengl_renderer(&m_gl);
        m_view.set_renderer_type(type);
        demo.show_in(m_view);
        m_view.draw_scene(true);
        m_view.rendering_list().remove(&demo.document());
        const GLDIBLayer* l = m_gl.getLayer(0);
        m_picture.resize_and_reformat(kWidth, kHeight, AbstractImage::MapFormat(2));
        const int stride = ((l->getWidth() * 24 + 31) / 32) * 4;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const unsigned char* p =
                    l->getBits() + size_t(l->getHeight() - 1 - y) * size_t(stride) + 3 * size_t(x);
                m_picture.set_pixel(x, y, RGB_Color(p[2], p[1], p[0]));
            }
    }
    ~DemoView()
    {
        m_view.opengl_renderer(nullptr);
        m_gl.FinishDrawing(nullptr);
    }
    const PixelMap& picture() const { return m_picture; }

private:
    OpenGLRenderer m_gl;
    WorldViewPort m_view{true};
    PixelMap m_picture;
};

/// The share of the picture's pixels that `is` holds for.
template <class Test> double Share(const PixelMap& p, Test is)
{
    long n = 0;
    for (int y = 0; y < p.get_height(); ++y)
        for (int x = 0; x < p.get_width(); ++x)
            n += is(p.get_pixel(x, y));
    return double(n) / double(p.get_width() * p.get_height());
}
} // namespace

TEST(DemoViewTypes, SmoothOpenGLShowsTheLitTerrainAndTheBlocks)
{
    demotest::DemoProject demo;
    ASSERT_EQ(demo.failure(), "");
    DemoView view(demo, RendererType::OpenGL);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(view.picture(), "demo-smooth-opengl"));
    const double black = Share(view.picture(), [](const RGB_Color& c)
                               { return c.red < 20 && c.green < 20 && c.blue < 20; });
    const double green = Share(view.picture(), [](const RGB_Color& c)
                               { return c.green > c.red + 20 && c.green > c.blue + 20; });
    const double red = Share(view.picture(), [](const RGB_Color& c)
                             { return c.red > c.green + 60 && c.red > c.blue + 60; });
    EXPECT_LT(black, 0.05) << "the terrain is drawn unlit";
    EXPECT_GT(green, 0.2) << "no grassy terrain";
    EXPECT_GT(red, 0.0005) << "no red block";
}
