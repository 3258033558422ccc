// The output of a view port's renderers: what each buffer kind answers and
// takes, origins of strips, lines, and the changed rectangle the window
// is shown.
#include "render/tests/RenderFixtures.h"

#include "render/A_Buffer.h"
#include "render/Z_Buffer.h"
#include "scene3d/GRendererViewportInputOutput.h"
#include "scene3d/WorldViewPort.h"

#include <gtest/gtest.h>

namespace
{
void Prepare(WorldViewPort& port, WorldViewPort::BufferType type, bool alpha)
{
    port.setProjectorInfo(rendertest::PixelAlignedView(8, 6));
    port.alpha_channel(alpha);
    port.prepare_buffer(type);
}

SurfaceOutputParameters Sample(long x, long y, float depth, const GFColor& c, float opacity,
                               float coverage)
{
    SurfaceOutputParameters s;
    s.x = x;
    s.y = y;
    s.depth = depth;
    s.min_depth = depth;
    s.max_depth = depth;
    s.color = c;
    s.opacity = opacity;
    s.coverage = coverage;
    return s;
}
} // namespace

TEST(ViewPortSink, WithoutDepthOrABuffer)
{
    WorldViewPort port;
    Prepare(port, WorldViewPort::BT_PixelMap, false);
    GRendererViewportInputOutput sink(port);
    EXPECT_EQ(sink.get_depth(1, 1), 3.4028235e38f);
    EXPECT_EQ(sink.PutABS(nullptr), -1);
    EXPECT_EQ(sink.getTellDepthMode(), -1);
    EXPECT_FALSE(sink.HasABuffer());
    EXPECT_FALSE(sink.can_clip_by_z_buffer());
    sink.set_pixel(2, 3, 1.0f, RGB_Color(9, 8, 7));
    EXPECT_EQ(port.getBuffer()->get_pixel(2, 3), RGB_Color(9, 8, 7));
    EXPECT_EQ(port.take_dirty_rect(), GRect(2, 3, 1, 1));
    EXPECT_EQ(port.take_dirty_rect().w, 0);
}

TEST(ViewPortSink, StripsClearAndTakePicturesOnlyAtTheOrigin)
{
    WorldViewPort port;
    Prepare(port, WorldViewPort::BT_ZBuffer, false);
    Z_Buffer& z = *port.get_depth_buffer();
    z.FillBuffer(RGB_Color(1, 2, 3), 5.0f);
    GRendererViewportInputOutput strip(port);
    strip.set_origin(GPoint(4, 0));
    strip.clear_color(RGB_Color(200, 0, 0));
    strip.clear_depth(9.0f);
    EXPECT_EQ(z.GetPixel(0, 0), RGB_Color(1, 2, 3));
    EXPECT_EQ(z.GetDepth(0, 0), 5.0f);
    // A strip's pixels land at its origin.
    strip.set_pixel(1, 1, 2.0f, RGB_Color(7, 7, 7));
    EXPECT_EQ(z.GetPixel(5, 1), RGB_Color(7, 7, 7));

    GRendererViewportInputOutput first(port);
    PixelMap other(3, 3, AbstractImage::RGB);
    other.full_fill(RGB_Color(50, 50, 50));
    first.put_map(other);
    EXPECT_EQ(z.GetPixel(0, 0), RGB_Color(1, 2, 3)) << "a picture of another size";
    PixelMap same(8, 6, AbstractImage::RGB);
    same.full_fill(RGB_Color(60, 70, 80));
    first.put_map(same);
    EXPECT_EQ(z.GetPixel(3, 3), RGB_Color(60, 70, 80));
    EXPECT_EQ(z.GetDepth(3, 3), Z_Buffer::EmptyDepth);
    first.clear_color(RGB_Color(200, 0, 0));
    EXPECT_EQ(z.GetPixel(7, 5), RGB_Color(200, 0, 0));
}

TEST(ViewPortSink, TranslucentFullyCoveredSamples)
{
    // Without alpha the sample is blended over the stored colour and takes
    // the depth; with alpha it is put as a float pixel with its opacity.
    for (bool alpha : {false, true})
    {
        WorldViewPort port;
        Prepare(port, WorldViewPort::BT_ZBuffer, alpha);
        Z_Buffer& z = *port.get_depth_buffer();
        z.FillBuffer(RGB_Color(0, 0, 0), 100.0f);
        GRendererViewportInputOutput sink(port);
        const SurfaceOutputParameters s = Sample(2, 2, 10.0f, GFColor(1, 1, 1), 0.5f, 1.0f);
        sink.set_points(&s, 1);
        EXPECT_NEAR(z.GetPixel(2, 2).red, 127.5, 1.0) << alpha;
        EXPECT_EQ(z.GetDepth(2, 2), 10.0f) << alpha;
        // Nothing drawn for a sample without opacity.
        const SurfaceOutputParameters none = Sample(3, 3, 1.0f, GFColor(1, 1, 1), 0.0f, 1.0f);
        sink.set_point(none);
        EXPECT_EQ(z.GetDepth(3, 3), 100.0f);
    }
}

TEST(ViewPortSink, PerspectiveLinesBehindTheEyeAreLeftOut)
{
    WorldViewPort port(true);
    port.prepare_buffer(WorldViewPort::BT_ZBuffer);
    Z_Buffer& z = *port.get_depth_buffer();
    z.FillBuffer(RGB_Color(0, 0, 0), Z_Buffer::EmptyDepth);
    GRendererViewportInputOutput sink(port);
    sink.put_line(1, 1, -1.0f, 6, 1, 5.0f, RGB_Color(255, 255, 255));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(z.GetPixel(x, 1), RGB_Color(0, 0, 0));
    sink.put_line(1, 1, 1.0f, 6, 1, 5.0f, RGB_Color(255, 255, 255));
    EXPECT_EQ(z.GetPixel(3, 1), RGB_Color(255, 255, 255));
}

TEST(ViewPortSink, ABufferSamplesAndElements)
{
    WorldViewPort port;
    Prepare(port, WorldViewPort::BT_ABuffer, true);
    A_Buffer& a = *port.get_a_buffer();
    GRendererViewportInputOutput sink(port);
    EXPECT_TRUE(sink.HasABuffer());
    EXPECT_EQ(sink.getABuffer(), &a);
    sink.setTellDepthMode('O');
    EXPECT_EQ(sink.getTellDepthMode(), 'O');
    const SurfaceOutputParameters s = Sample(1, 1, 4.0f, GFColor(1, 0, 0), 0.5f, 1.0f);
    sink.set_point(s);
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(1, 1)), 1);
    // A ready-made element without opacity is taken over and released.
    SurfaceOutputParameters e = Sample(2, 1, 4.0f, GFColor(0, 1, 0), 0.0f, 1.0f);
    e.element = ABV_C::create(a.getPMR(), 4.0f, 1.0f, GFColor(0, 1, 0));
    sink.set_point(e);
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(2, 1)), 0);
}
