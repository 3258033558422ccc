// The output of a view port's renderers: what each buffer kind answers and
// takes, origins of strips, lines, and the changed rectangle the window
// is shown.
#include "render/tests/fixtures/RenderFixtures.h"

#include "base/Locks.h"
#include "platform/program/TestSupport.h"

#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/Z_Buffer.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GRendererViewportInputOutput.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/WorldViewPortRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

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
    EXPECT_EQ(sink.getTellDepthMode(), GRendererInputOutput::NoDepthMode);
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

// A strip's sink keeps the writes and reads of a plain depth buffer in its
// own columns (3 to 5 here): what strays into a neighbour's is dropped, and
// a neighbour's pixels answer as beyond the picture.
TEST(ViewPortSink, StripsStayInTheirOwnColumns)
{
    WorldViewPort port;
    Prepare(port, WorldViewPort::BT_ZBuffer, false);
    Z_Buffer& z = *port.get_depth_buffer();
    const RGB_Color back(1, 2, 3), ink(255, 255, 255);
    z.FillBuffer(back, 100.0f);
    auto owned = std::make_unique<GRendererViewportInputOutput>(port);
    GRendererViewportInputOutput& strip = *owned;
    strip.set_origin(GPoint(3, 0));
    strip.set_strip_columns(3, 3);
    port.take_dirty_rect();

    // In strip coordinates: -1 and 3 lie in the neighbours' columns.
    for (int x : {-1, 0, 3})
        strip.set_pixel(x, 0, 1.0f, ink);
    strip.set_color(-1, 1, ink);
    strip.set_depth(3, 1, 1.0f);
    const GFColor white(1, 1, 1);
    const SurfaceOutputParameters run[] = {Sample(-1, 2, 1.0f, white, 1.0f, 1.0f),
                                           Sample(1, 2, 1.0f, white, 1.0f, 1.0f),
                                           Sample(3, 2, 1.0f, white, 1.0f, 1.0f)};
    strip.set_points(run, 3);
    strip.set_point(Sample(3, 3, 1.0f, white, 1.0f, 1.0f));
    strip.set_point(Sample(2, 3, 1.0f, white, 1.0f, 1.0f));
    strip.put_line(-3, 4, 1.0f, 6, 4, 1.0f, ink);

    // Columns written in rows 0 to 4.
    const std::vector<std::vector<int>> inked = {{3}, {}, {4}, {5}, {3, 4, 5}};
    for (int y = 0; y < int(inked.size()); ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool in = std::count(inked[size_t(y)].begin(), inked[size_t(y)].end(), x) > 0;
            EXPECT_EQ(z.GetPixel(x, y), in ? ink : back) << x << ", " << y;
            EXPECT_EQ(z.GetDepth(x, y), in ? 1.0f : 100.0f) << x << ", " << y;
        }
    EXPECT_EQ(strip.get_depth(0, 0), 1.0f);
    EXPECT_EQ(strip.get_color(0, 0), ink);
    EXPECT_EQ(strip.get_depth(-1, 0), Z_Buffer::EmptyDepth);
    EXPECT_EQ(strip.get_color(-1, 0), RGB_Color());
    EXPECT_EQ(strip.get_depth(3, 5), Z_Buffer::EmptyDepth);

    // What the strip gathered is handed over when it ends at the latest.
    owned.reset();
    const GRect changed = port.take_dirty_rect();
    EXPECT_EQ(changed.x, 3);
    EXPECT_EQ(changed.x + changed.w, 6);
}

// A shaded polygon's wholly covered rows go straight into a strip's plain
// depth buffer: only the strip's columns (3 to 5) take them, and the
// changed rectangle is theirs.
TEST(ViewPortSink, ShadedRowsStayInTheStripsColumnsAndAreMarked)
{
    WorldViewPort port;
    Prepare(port, WorldViewPort::BT_ZBuffer, false);
    Z_Buffer& z = *port.get_depth_buffer();
    const RGB_Color back(1, 2, 3);
    z.FillBuffer(back, 100.0f);
    auto owned = std::make_unique<GRendererViewportInputOutput>(port);
    owned->set_strip_columns(3, 3);
    port.take_dirty_rect();

    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setProjectorInfo(rendertest::PixelAlignedView(8, 6));
    r.setIO(owned.get(), false);
    rendertest::LambertEvaluator lambert(GFColor(1.0f, 0.5f, 0.25f), Vector3D(0, 0, -1), 0.2f);
    r.setEvaluator(&lambert, false);
    GRenderablePolygon poly(3);
    const Vector3D corners[3] = {Vector3D(-20, -20, 3), Vector3D(40, -20, 3), Vector3D(-20, 40, 3)};
    for (int k = 0; k < 3; ++k)
    {
        poly.at(k)->position = corners[k];
        poly.at(k)->normal = Vector3D(0, 0, -1);
    }
    r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
    r.setEvaluator(nullptr, false);

    const RGB_Color lit(255, 128, 64);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool in = x >= 3 && x < 6;
            EXPECT_EQ(z.GetPixel(x, y), in ? lit : back) << x << ", " << y;
            EXPECT_EQ(z.GetDepth(x, y), in ? 3.0f : 100.0f) << x << ", " << y;
        }
    owned.reset();
    EXPECT_EQ(port.take_dirty_rect(), GRect(3, 0, 3, 6));
}

// Translucent shaded rows of a picture with alpha leave the same colours and
// depths (each sample at the farthest depth over its pixel) whether they go
// through the sink's row buffer or through the sink sample by sample.
TEST(ViewPortSink, TranslucentShadedRowsKeepTheirPixelsDepthRanges)
{
    struct SampleBySample : GRendererViewportInputOutput
    {
        using GRendererViewportInputOutput::GRendererViewportInputOutput;
        Z_Buffer* row_buffer(long&, long&, bool&) override { return nullptr; }
    };
    std::vector<float> depths[2];
    std::vector<RGBA_Color> colours[2];
    for (int way = 0; way < 2; ++way)
    {
        WorldViewPort port;
        Prepare(port, WorldViewPort::BT_ZBuffer, true);
        Z_Buffer& z = *port.get_depth_buffer();
        z.FillBuffer(RGB_Color(10, 20, 30), 100.0f);
        std::unique_ptr<GRendererViewportInputOutput> sink =
            way == 0 ? std::make_unique<GRendererViewportInputOutput>(port)
                     : std::make_unique<SampleBySample>(port);
        GFilledPolygonRenderer r;
        r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
        r.setProjectorInfo(rendertest::PixelAlignedView(8, 6));
        r.setIO(sink.get(), false);
        rendertest::LambertEvaluator glass(GFColor(1.0f, 0.5f, 0.25f), Vector3D(0, 0, -1), 0.2f,
                                           0.5f);
        r.setEvaluator(&glass, false);
        GRenderablePolygon poly(3);
        // Tilted: each pixel's corners lie at other depths than its centre.
        const Vector3D corners[3] = {Vector3D(-20, -20, 3), Vector3D(40, -20, 9),
                                     Vector3D(-20, 40, 6)};
        for (int k = 0; k < 3; ++k)
        {
            poly.at(k)->position = corners[k];
            poly.at(k)->normal = Vector3D(0, 0, -1);
            poly.at(k)->output.opacity = 0.5f;
        }
        r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
        r.setEvaluator(nullptr, false);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
            {
                depths[way].push_back(z.GetDepth(x, y));
                colours[way].push_back(z.get_rgba(x, y));
            }
    }
    EXPECT_EQ(depths[0], depths[1]);
    EXPECT_EQ(colours[0], colours[1]);
    // The plane's depth is 6 + 0.1 x + 0.05 y: pixel (2, 2) has 6.375 at
    // its centre and 6.45 at its farthest corner.
    EXPECT_NEAR(depths[0][2 * 8 + 2], 6.45, 1e-5);
    EXPECT_NE(colours[0][0], RGBA_Color(RGB_Color(10, 20, 30)));
}

// A strip writes its own columns while another thread holds the view port's
// lock, into a plain depth buffer and into an A-buffer; what it changed
// reaches the port once the lock is free.
TEST(ViewPortSink, StripsWriteWithoutThePortsLock)
{
    for (auto type : {WorldViewPort::BT_ZBuffer, WorldViewPort::BT_ABuffer})
    {
        WorldViewPort port;
        Prepare(port, type, false);
        port.take_dirty_rect();
        auto strip = std::make_unique<GRendererViewportInputOutput>(port);
        strip->set_strip_columns(0, 4);
        std::atomic<bool> written{false};
        mrvtest::Latch held, release;
        std::thread holder(
            [&]
            {
                GSingleLock lock(port.rendering_critical_section());
                held.open();
                release.wait();
            });
        ASSERT_TRUE(held.wait());
        std::thread writer(
            [&]
            {
                strip->set_pixel(1, 1, 1.0f, RGB_Color(200, 0, 0));
                const SurfaceOutputParameters s = Sample(2, 2, 1.0f, GFColor(0, 1, 0), 1.0f, 1.0f);
                strip->set_points(&s, 1);
                strip->put_line(0, 3, 1.0f, 3, 3, 1.0f, RGB_Color(0, 0, 200));
                written = true;
            });
        EXPECT_TRUE(mrvtest::WaitUntil([&] { return written.load(); })) << "type " << type;
        release.open();
        writer.join();
        holder.join();
        if (type == WorldViewPort::BT_ABuffer)
            strip->flush_caches(0, 3);
        strip.reset();
        EXPECT_EQ(port.get_depth_buffer()->GetPixel(1, 1), RGB_Color(200, 0, 0)) << "type " << type;
        // The A-buffer's flush marks every row of the strip's columns.
        const GRect changed =
            type == WorldViewPort::BT_ABuffer ? GRect(0, 0, 4, 6) : GRect(0, 1, 4, 3);
        EXPECT_EQ(port.take_dirty_rect(), changed) << "type " << type;
    }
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
    sink.setTellDepthMode(A_Buffer::DepthOpaque);
    EXPECT_EQ(sink.getTellDepthMode(), A_Buffer::DepthOpaque);
    const SurfaceOutputParameters s = Sample(1, 1, 4.0f, GFColor(1, 0, 0), 0.5f, 1.0f);
    sink.set_point(s);
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(1, 1)), 1);
    // A ready-made element without opacity is taken over and released.
    SurfaceOutputParameters e = Sample(2, 1, 4.0f, GFColor(0, 1, 0), 0.0f, 1.0f);
    e.element = ABV_C::create(a.getPMR(), 4.0f, 1.0f, GFColor(0, 1, 0));
    sink.set_point(e);
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(2, 1)), 0);
    // So is one that covers nothing; one that covers is stored.
    SurfaceOutputParameters c = Sample(3, 1, 4.0f, GFColor(0, 1, 0), 1.0f, 0.0f);
    c.element = ABV_C::create(a.getPMR(), 4.0f, 1.0f, GFColor(0, 1, 0));
    sink.set_point(c);
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(3, 1)), 0);
    c.coverage = 1.0f;
    c.element = ABV_C::create(a.getPMR(), 4.0f, 1.0f, GFColor(0, 1, 0));
    sink.set_point(c);
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(3, 1)), 1);
}

TEST(ViewPortSink, ReadyMadeElementsWithoutAnABuffer)
{
    // Taken over and released by any buffer kind (the leak checker of the
    // sanitizer build watches), and nothing is drawn for them: the picture,
    // the depths and the changed rectangle stay as they were.
    for (auto type : {WorldViewPort::BT_ZBuffer, WorldViewPort::BT_PyramidalZBuffer,
                      WorldViewPort::BT_PixelMap})
    {
        SCOPED_TRACE(int(type));
        WorldViewPort port;
        Prepare(port, type, false);
        GRendererViewportInputOutput sink(port);
        PixelMap& picture = *port.getBuffer();
        const RGB_Color back(9, 8, 7);
        picture.full_fill(back);
        const float depth = sink.get_depth(1, 1);
        port.take_dirty_rect();
        for (float coverage : {0.0f, 0.5f, 1.0f})
        {
            SurfaceOutputParameters e = Sample(1, 1, 4.0f, GFColor(0, 1, 0), 1.0f, coverage);
            e.element = ABV_C::create(nullptr, 4.0f, 1.0f, GFColor(0, 1, 0));
            sink.set_points(&e, 1);
            e.element = ABV_C::create(nullptr, 4.0f, 1.0f, GFColor(0, 1, 0));
            sink.set_point(e);
        }
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(picture.get_pixel(x, y), back) << x << ", " << y;
        EXPECT_EQ(sink.get_depth(1, 1), depth);
        EXPECT_EQ(port.take_dirty_rect().w, 0);
    }
}

// At ratio 2 the window shows the mean of the 2 x 2 block of the written
// pixel at the halved position; at ratio 3 the block is tent-weighted.
TEST(ViewPortSink, CompressedPictureReachesTheWindowReduced)
{
    WorldViewPort port;
    port.setProjectorInfo(rendertest::PixelAlignedView(12, 6));
    port.alpha_channel(false);
    port.pixel_compressing_ratio(2);
    port.prepare_buffer(WorldViewPort::BT_ZBuffer);
    Z_Buffer& z = *port.get_depth_buffer();
    z.FillBuffer(RGB_Color(0, 0, 0), Z_Buffer::EmptyDepth);
    port.take_dirty_rect();
    GRendererViewportInputOutput sink(port);
    sink.set_pixel(5, 3, 1.0f, RGB_Color(200, 100, 40));
    PixelMap screen(6, 3, AbstractImage::RGB);
    screen.full_fill(RGB_Color(9, 9, 9));
    const GRect changed = port.present_changes(screen);
    EXPECT_EQ(changed, GRect(2, 1, 1, 1));
    EXPECT_EQ(screen.get_pixel(2, 1), RGB_Color(50, 25, 10));
    EXPECT_EQ(screen.get_pixel(0, 0), RGB_Color(9, 9, 9)) << "unchanged parts stay";

    PixelMap big(3, 3, AbstractImage::RGB), small(1, 1, AbstractImage::RGB);
    big.full_fill(RGB_Color(0, 0, 0));
    big.set_pixel(1, 1, RGB_Color(160, 0, 0));
    WVP_ScreenCopy(big, small, 3, GRect(0, 0, 1, 1));
    EXPECT_EQ(small.get_pixel(0, 0).red, 160 * 4 / 16);
}

TEST(ViewPortSink, BufferAndRendererForEachRendererType)
{
    const bool pyramid = ViewPortSettings::UsePyramidalDepthBuffer();
    struct Case
    {
        RendererType type;
        bool always, useA, usePyramid;
        WorldViewPort::BufferType buffer;
        GFilledPolygonRenderer::PolygonRendererType shading; // of the software types
    };
    const Case cases[] = {
        {RendererType::Skeleton, false, true, false, WorldViewPort::BT_PixelMap},
        {RendererType::Wireframe, true, true, false, WorldViewPort::BT_ZBuffer},
        {RendererType::SoftwarePixel, false, true, true, WorldViewPort::BT_ABuffer,
         GFilledPolygonRenderer::PerPixel},
        {RendererType::SoftwareVertex, false, false, true, WorldViewPort::BT_PyramidalZBuffer,
         GFilledPolygonRenderer::PerVertex},
        {RendererType::SoftwarePixel, false, false, false, WorldViewPort::BT_ZBuffer,
         GFilledPolygonRenderer::PerPixel},
    };
    for (const Case& c : cases)
    {
        WorldViewPort port;
        port.always_depth_buffered(c.always);
        port.UseABuffer(c.useA);
        ViewPortSettings::UsePyramidalDepthBuffer(c.usePyramid);
        port.set_renderer_type(c.type);
        EXPECT_EQ(port.getBufferType(), c.buffer) << "type " << int(c.type);
        EXPECT_EQ(port.getBuffer()->get_width(), port.get_resolution().x);
        std::unique_ptr<GRenderer> r(port.create_renderer(true));
        ASSERT_NE(r, nullptr);
        auto* filled = dynamic_cast<GFilledPolygonRenderer*>(r.get());
        EXPECT_EQ(filled != nullptr, IsSoftware(c.type));
        if (filled)
        {
            EXPECT_EQ(filled->get_renderer_type(), c.shading);
        }
        EXPECT_NE(dynamic_cast<GRendererViewportInputOutput*>(r->getIO()), nullptr);
    }
    ViewPortSettings::UsePyramidalDepthBuffer(pyramid);
    WorldViewPort port;
    port.set_renderer_type(RendererType::AboveAll);
    EXPECT_EQ(port.create_renderer(false), nullptr);
}

// A strip's sink into an A-buffer writes its own columns (3 to 5) without
// the lock: what strays into a neighbour's is given back, lines are cut at
// the strip's sides, a neighbour's depths answer as beyond the picture,
// and what it changed reaches the window when its caches are flushed.
TEST(ViewPortSink, ABufferStripsStayInTheirOwnColumns)
{
    WorldViewPort port;
    Prepare(port, WorldViewPort::BT_ABuffer, true);
    A_Buffer& a = *port.get_a_buffer();
    a.initCaches();
    GRendererViewportInputOutput strip(port);
    strip.set_origin(GPoint(3, 0));
    strip.set_strip_columns(3, 3);
    port.take_dirty_rect();

    const GFColor red(1, 0, 0);
    SurfaceOutputParameters run[] = {Sample(-1, 2, 1.0f, red, 1.0f, 1.0f),
                                     Sample(1, 2, 1.0f, red, 1.0f, 1.0f),
                                     Sample(3, 2, 1.0f, red, 1.0f, 1.0f)};
    run[0].element = ABV_C::create(a.getPMR(), 1.0f, 1.0f, red);
    strip.set_points(run, 3);
    strip.set_point(Sample(2, 3, 1.0f, red, 1.0f, 1.0f));
    strip.set_point(Sample(3, 3, 1.0f, red, 1.0f, 1.0f));
    strip.put_line(-3, 4, 1.0f, 6, 4, 1.0f, RGB_Color(255, 255, 255));
    strip.flush_caches(3, 5);

    const std::vector<std::vector<int>> kept = {{}, {}, {4}, {5}, {3, 4, 5}};
    for (int y = 0; y < int(kept.size()); ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool in = std::count(kept[size_t(y)].begin(), kept[size_t(y)].end(), x) > 0;
            EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(x, y)), in ? 1 : 0) << x << ", " << y;
        }
    EXPECT_EQ(strip.get_depth(1, 2), 1.0f);
    EXPECT_EQ(strip.get_depth(-1, 2), Z_Buffer::EmptyDepth);
    EXPECT_EQ(strip.get_depth(3, 2), Z_Buffer::EmptyDepth);
    EXPECT_EQ(port.take_dirty_rect(), GRect(3, 0, 3, 6)) << "the strip's columns, every row";
    a.deleteCaches();
}

// A port off screen (a camera's frame for its files) marks nothing, into
// whatever buffer; on screen again, it marks.
TEST(ViewPortSink, AnOffScreenPortMarksNothing)
{
    for (auto type : {WorldViewPort::BT_ZBuffer, WorldViewPort::BT_ABuffer,
                      WorldViewPort::BT_PyramidalZBuffer, WorldViewPort::BT_PixelMap})
    {
        WorldViewPort port;
        Prepare(port, type, false);
        port.take_dirty_rect();
        port.off_screen(true);
        {
            GRendererViewportInputOutput sink(port);
            const SurfaceOutputParameters s = Sample(2, 2, 1.0f, GFColor(1, 1, 1), 1.0f, 1.0f);
            sink.set_points(&s, 1);
            sink.set_pixel(4, 4, 1.0f, RGB_Color(9, 9, 9));
            sink.put_line(0, 1, 1.0f, 7, 1, 1.0f, RGB_Color(9, 9, 9));
        }
        EXPECT_EQ(port.take_dirty_rect().w, 0) << "type " << type;
        port.off_screen(false);
        {
            GRendererViewportInputOutput sink(port);
            sink.set_pixel(4, 4, 1.0f, RGB_Color(9, 9, 9));
        }
        EXPECT_EQ(port.take_dirty_rect(), GRect(4, 4, 1, 1)) << "type " << type;
    }
}
