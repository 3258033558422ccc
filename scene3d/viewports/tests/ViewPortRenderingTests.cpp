// Software renderings of a view port: pictures through the view port's
// strips and outputs against one renderer, every buffer kind on several
// threads, the save buffer's reduction, the one-rendering gate,
// cancellation and what a rendering changes for its time.
#include "scene3d/tests/RenderTestScene.h"
#include "scene3d/tests/SceneTestSupport.h"

#include "animation/MovieController.h"
#include "image/GTools.h"
#include "math/GeometryExceptions.h"
#include "platform/messages.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "render/A_Buffer.h"
#include "render/GRendererInputOutput.h"
#include "render/Pyramidal_Z_Buffer.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/filters/SceneFilters.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/RenderingProgress.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/WorldViewPortRendering.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace scenetest;

namespace
{
constexpr int kViewPortRenderingW = 120, kViewPortRenderingH = 80;

/// Class-wide settings of renderings, restored afterwards.
class RenderingSettings
{
public:
    RenderingSettings()
        : m_cpu(GForkRendering::m_CPUNumber), m_auto(G3D_Object::WhatAutomaticRedraw()),
          m_pyramid(ViewPortSettings::UsePyramidalDepthBuffer())
    {
        // Software types are rendered on threads only above this type.
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
    }
    ~RenderingSettings()
    {
        GForkRendering::m_CPUNumber = m_cpu;
        G3D_Object::WhatAutomaticRedraw(m_auto);
        ViewPortSettings::UsePyramidalDepthBuffer(m_pyramid);
        ViewPortSettings::NeedSaveLastRenderedPicture(true);
        GTools::ResetInterrupt();
    }

private:
    int m_cpu;
    RendererType m_auto;
    bool m_pyramid;
};

/// A view port on a pixel-aligned view of the test raster. A rendering
/// centres the view port's window on its eye; `Place` moves objects so that
/// their local (x, y) lands on pixel (x, y) then.
void Aim(WorldViewPort& port, int width = kViewPortRenderingW, int height = kViewPortRenderingH)
{
    port.setProjectorInfo(rendertest::PixelAlignedView(width, height));
}

void Place(G3D_Object& object, const WorldViewPort& port)
{
    object.set_loc_matr(Matrix3D::shift(
        Vector3D(-port.get_resolution().x / 2.0, -port.get_resolution().y / 2.0, 0)));
}

/// The buffer kind of the view port's software renderings.
void UseBuffer(WorldViewPort& port, int kind)
{
    port.UseABuffer(kind == WorldViewPort::BT_ABuffer);
    ViewPortSettings::UsePyramidalDepthBuffer(kind == WorldViewPort::BT_PyramidalZBuffer);
}

/// Renders the view port's list and waits for the end.
void Render(WorldViewPort& port, int threads, bool onThreads)
{
    GForkRendering::m_CPUNumber = threads;
    port.background_rendering(onThreads);
    port.draw_list(port.rendering_list(), true);
    port.wait_rendering();
}

/// The finished picture (the resolved one for an A-buffer).
const PixelMap& Picture(const WorldViewPort& port)
{
    return *port.get_picture();
}

/// Records the view ports' call-back reasons from any thread.
class ViewportLog
{
public:
    ViewportLog() { ViewPortSettings::RegisterCallback(GAnyReason, &Record, this); }
    ~ViewportLog() { ViewPortSettings::UnRegisterCallback(GAnyReason, &Record, this); }
    std::vector<std::pair<int, WorldViewPort*>> events()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_events;
    }
    int count(int reason)
    {
        int n = 0;
        for (auto& e : events())
            n += e.first == reason;
        return n;
    }

private:
    static void Record(GCallBackReason reason, void* info, void* data)
    {
        auto* self = static_cast<ViewportLog*>(data);
        auto* i = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
        std::lock_guard<std::mutex> l(self->m_lock);
        self->m_events.emplace_back(int(reason), i ? i->viewport : nullptr);
    }
    std::mutex m_lock;
    std::vector<std::pair<int, WorldViewPort*>> m_events;
};

/// Two triangles covering a rectangle at one depth, lit head-on.
std::vector<Tri> Quad(double x0, double y0, double x1, double y1, double z)
{
    const Vector3D n(0, 0, -1);
    return {Tri{{Vector3D(x0, y0, z), Vector3D(x1, y0, z), Vector3D(x1, y1, z)}, {n, n, n}},
            Tri{{Vector3D(x0, y0, z), Vector3D(x1, y1, z), Vector3D(x0, y1, z)}, {n, n, n}}};
}

/// The Lambert fixture's colour of a head-on surface.
GFColor HeadOn(const GFColor& albedo)
{
    const double lit = Vector3D(0, 0, -1) & Vector3D(0.3, -0.4, -1).normalized();
    return albedo * float(0.2 + 0.8 * lit);
}
} // namespace

// 200 opaque triangles through the view port's strips and outputs equal,
// pixel and depth, the same triangles drawn by one renderer into a depth
// buffer.
TEST(ViewPortRendering, OpaqueTrianglesEqualOneRendererIntoADepthBuffer)
{
    RenderingSettings settings;
    WorldViewPort port;
    Aim(port);
    UseBuffer(port, WorldViewPort::BT_ZBuffer);
    port.set_renderer_type(RendererType::SoftwarePixel);
    TriangleObject object(SeededTriangles(200, kViewPortRenderingW, kViewPortRenderingH, 31));
    Place(object, port);
    port.rendering_list().insert(&object);
    Render(port, 4, true);
    ASSERT_NE(port.get_depth_buffer(), nullptr);
    const Z_Buffer& got = *port.get_depth_buffer();

    Z_Buffer reference(kViewPortRenderingW, kViewPortRenderingH, got.get_format());
    reference.set_min_allowed_depth(got.get_min_allowed_depth());
    reference.FillColor(port.get_background_color(RendererType::SoftwarePixel));
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setProjectorInfo(port.getProjectorInfo());
    r.setIO(new GRendererZBufferInputOutput(reference), true);
    r.setLocalCSMatrix(object.make_global());
    object.DrawInto(r);

    long colours = 0, depths = 0;
    for (int x = 0; x < kViewPortRenderingW; ++x)
        for (int y = 0; y < kViewPortRenderingH; ++y)
        {
            colours += !(got.GetPixel(x, y) == reference.GetPixel(x, y));
            depths += got.GetDepth(x, y) != reference.GetDepth(x, y);
        }
    EXPECT_EQ(colours, 0);
    EXPECT_EQ(depths, 0);
    // At ratio 1 the save buffer is the picture.
    ASSERT_NE(port.getSaveBuffer(), nullptr);
    EXPECT_EQ(mrvtest::DifferingPixels(*port.getSaveBuffer(), got, 0), 0);
    port.rendering_list().remove_all();
}

// Translucent triangles in fog, in each buffer kind: any number of threads gives
// the picture of one thread (within a level on 0.1 % of the pixels), and
// strips drawn one after another give the threaded picture exactly.
TEST(ViewPortRendering, EveryBufferKindOnSeveralThreads)
{
    RenderingSettings settings;
    Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    scene.get_filters().insert(new FogRFilter(40.0, GFColor(0.7f, 0.8f, 0.9f), 10000.0));
    TriangleObject opaque(SeededTriangles(80, kViewPortRenderingW, kViewPortRenderingH, 41));
    TriangleObject glass(SeededTriangles(80, kViewPortRenderingW, kViewPortRenderingH, 42), 0.45f,
                         GFColor(0.2f, 0.5f, 0.9f));
    for (int kind :
         {WorldViewPort::BT_ZBuffer, WorldViewPort::BT_PyramidalZBuffer, WorldViewPort::BT_ABuffer})
    {
        WorldViewPort one;
        Aim(one);
        Place(opaque, one);
        Place(glass, one);
        UseBuffer(one, kind);
        one.set_renderer_type(RendererType::SoftwarePixel);
        ASSERT_EQ(one.getBufferType(), kind);
        one.rendering_list().insert(&opaque);
        one.rendering_list().insert(&glass);
        Render(one, 1, true);
        for (int threads : {3, 4, 7})
        {
            WorldViewPort threaded, sequential;
            for (WorldViewPort* p : {&threaded, &sequential})
            {
                Aim(*p);
                UseBuffer(*p, kind);
                p->set_renderer_type(RendererType::SoftwarePixel);
                p->rendering_list().insert(&opaque);
                p->rendering_list().insert(&glass);
            }
            Render(threaded, threads, true);
            Render(sequential, threads, false);
            // At most one level apart, on at most one pixel in a thousand.
            int largest = 0;
            EXPECT_LE(mrvtest::DifferingPixels(Picture(threaded), Picture(one), 0, &largest),
                      kViewPortRenderingW * kViewPortRenderingH / 1000)
                << "kind " << kind << ", " << threads << " threads";
            EXPECT_LE(largest, 1) << "kind " << kind << ", " << threads << " threads";
            EXPECT_EQ(mrvtest::DifferingPixels(Picture(sequential), Picture(threaded), 0), 0)
                << "kind " << kind << ", " << threads << " threads";
            threaded.rendering_list().remove_all();
            sequential.rendering_list().remove_all();
        }
        one.rendering_list().remove_all();
    }
    G3D_Object::SetScene(nullptr);
}

// In the A-buffer, a translucent quad over an opaque one gives the "over"
// of their colours inside.
TEST(ViewPortRendering, ABufferCompositesOver)
{
    RenderingSettings settings;
    WorldViewPort port;
    Aim(port);
    UseBuffer(port, WorldViewPort::BT_ABuffer);
    port.set_renderer_type(RendererType::SoftwarePixel);
    const GFColor backAlbedo(0.9f, 0.3f, 0.1f), frontAlbedo(0.1f, 0.6f, 0.8f);
    const float alpha = 0.4f;
    TriangleObject back(Quad(-50, -30, 30, 30, 60), 1.0f, backAlbedo);
    TriangleObject front(Quad(-30, -20, 50, 20, 20), alpha, frontAlbedo);
    port.rendering_list().insert(&back);
    port.rendering_list().insert(&front);
    Render(port, 3, true);
    const GFColor b = HeadOn(backAlbedo), f = HeadOn(frontAlbedo);
    const GFColor over = f * alpha + b * (1 - alpha);
    const PixelMap& picture = Picture(port);
    // The interior of the overlap, in pixels of the view as the rendering left it.
    const Vector2D p0 = port.getPoint(Vector3D(-27, -17, 20));
    const Vector2D p1 = port.getPoint(Vector3D(27, 17, 20));
    int checked = 0;
    for (int y = int(std::min(p0.y, p1.y)); y <= int(std::max(p0.y, p1.y)); y += 3)
        for (int x = int(std::min(p0.x, p1.x)); x <= int(std::max(p0.x, p1.x)); x += 3)
        {
            const GFColor got(picture.get_pixel(x, y));
            EXPECT_NEAR(got.red, over.red, 1.0 / 255 + 1e-6) << x << ", " << y;
            EXPECT_NEAR(got.green, over.green, 1.0 / 255 + 1e-6) << x << ", " << y;
            EXPECT_NEAR(got.blue, over.blue, 1.0 / 255 + 1e-6) << x << ", " << y;
            ++checked;
        }
    EXPECT_GT(checked, 100);
    port.rendering_list().remove_all();
}

// A shown background map of the view's size lies behind a software
// rendering in every buffer kind; one of another size, or not shown,
// leaves the background colour.
TEST(ViewPortRendering, AShownBackgroundMapLiesBehindTheObjects)
{
    RenderingSettings settings;
    const RGB_Color colour(0, 0, 255), left(255, 255, 255), right(0, 0, 0);
    TriangleObject quad(Quad(-10, -10, 10, 10, 20), 1.0f, GFColor(0.9f, 0.3f, 0.1f));
    for (int kind :
         {WorldViewPort::BT_ZBuffer, WorldViewPort::BT_PyramidalZBuffer, WorldViewPort::BT_ABuffer})
        for (const bool shown : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind << (shown ? " shown" : " hidden"));
            WorldViewPort port;
            Aim(port);
            UseBuffer(port, kind);
            port.set_renderer_type(RendererType::SoftwarePixel);
            auto* map = new PixelMap(kViewPortRenderingW, kViewPortRenderingH, AbstractImage::RGB);
            map->full_fill(right);
            map->bar(0, 0, kViewPortRenderingW / 2 - 1, kViewPortRenderingH - 1, left, 0);
            port.set_background_map(map);
            port.draw_background_map(shown);
            port.draw_background_color(true);
            port.set_background_color(colour);
            port.rendering_list().insert(&quad);
            Render(port, 3, true);
            const PixelMap& picture = Picture(port);
            EXPECT_EQ(picture.get_pixel(2, 2), shown ? left : colour);
            EXPECT_EQ(picture.get_pixel(kViewPortRenderingW - 3, 2), shown ? right : colour);
            const RGB_Color middle =
                picture.get_pixel(kViewPortRenderingW / 2, kViewPortRenderingH / 2);
            EXPECT_TRUE(middle != left && middle != right && middle != colour)
                << "the quad is in front";
            port.rendering_list().remove_all();
        }
}

// The save buffer's reduction weighs a block by a tent: ratio 2 equally,
// ratio 3 with corners 1, edges 2 and the middle 4; the depth is the
// block's nearest.
TEST(ViewPortRendering, SaveBufferReduction)
{
    struct Case
    {
        unsigned ratio;
        int i, j;     // the lit sample in the block
        int expected; // its share of 240 in the target pixel
    };
    const Case cases[] = {
        {2, 0, 0, 60}, {2, 1, 1, 60}, {3, 0, 0, 15}, {3, 1, 0, 30}, {3, 1, 1, 60}, {3, 2, 1, 30},
    };
    for (const Case& c : cases)
    {
        const int f = int(c.ratio);
        Z_Buffer source(4 * f, 2 * f, AbstractImage::RGB);
        source.FillBuffer(RGB_Color(0, 0, 0), 50.0f);
        source.SetPixel(f + c.i, f + c.j, RGB_Color(240, 240, 240));
        source.SetDepth(f + c.i, f + c.j, 7.0f);
        Z_Buffer target(4, 2, AbstractImage::RGB);
        WVP_ReducePicture(source, target, c.ratio, GFieldRenderingInfo(), false);
        EXPECT_EQ(target.get_pixel(1, 1).red, c.expected) << f << ": " << c.i << ", " << c.j;
        EXPECT_EQ(target.get_pixel(0, 0).red, 0);
        EXPECT_FLOAT_EQ(target.GetDepth(1, 1), 7.0f);
        EXPECT_FLOAT_EQ(target.GetDepth(0, 0), 50.0f);
    }
    // A 640 x 480 buffer at ratio 2 gives a 320 x 240 save buffer.
    RenderingSettings settings;
    WorldViewPort port;
    Aim(port, 640, 480);
    port.pixel_compressing_ratio(2);
    UseBuffer(port, WorldViewPort::BT_ZBuffer);
    port.set_renderer_type(RendererType::SoftwareVertex);
    Render(port, 2, true);
    ASSERT_NE(port.getSaveBuffer(), nullptr);
    EXPECT_EQ(port.getSaveBuffer()->get_width(), 320);
    EXPECT_EQ(port.getSaveBuffer()->get_height(), 240);
}

namespace
{
/// Enough work that a rendering is still running when the test acts.
std::vector<Tri> Heavy()
{
    return SeededTriangles(6000, 400, 300, 5, 160);
}
} // namespace

// Only one software rendering runs at a time: a second view port's
// rendering begins after the first has ended.
TEST(ViewPortRendering, SecondViewPortWaitsForTheGate)
{
    RenderingSettings settings;
    TriangleObject heavy(Heavy());
    // The second rendering only has to wait for the first: a light one
    // would start at once, were the gate open.
    TriangleObject light(SeededTriangles(60, 400, 300, 5, 160));
    WorldViewPort a, b;
    for (auto [p, object] : {std::pair(&a, &heavy), std::pair(&b, &light)})
    {
        Aim(*p, 400, 300);
        UseBuffer(*p, WorldViewPort::BT_ZBuffer);
        p->set_renderer_type(RendererType::SoftwarePixel);
        Place(*object, *p);
        p->rendering_list().insert(object);
        p->background_rendering(true);
    }
    ViewportLog log;
    GForkRendering::m_CPUNumber = 2;
    a.draw_list(a.rendering_list(), true);
    b.draw_list(b.rendering_list(), true);
    EXPECT_TRUE(ViewPortSettings::RenderingRunning());
    a.wait_rendering();
    b.wait_rendering();
    std::vector<std::pair<int, WorldViewPort*>> order;
    for (auto& e : log.events())
        if (e.first == ViewPortSettings::Reason_DrawObjects ||
            e.first == ViewPortSettings::Reason_DrawEnded)
            order.push_back(e);
    ASSERT_EQ(order.size(), 4u);
    // Begin and end of one view port, then of the other.
    EXPECT_EQ(order[0].second, order[1].second);
    EXPECT_EQ(order[0].first, ViewPortSettings::Reason_DrawObjects);
    EXPECT_EQ(order[1].first, ViewPortSettings::Reason_DrawEnded);
    EXPECT_EQ(order[2].second, order[3].second);
    EXPECT_NE(order[0].second, order[2].second);
    EXPECT_FALSE(ViewPortSettings::RenderingRunning());
    a.rendering_list().remove_all();
    b.rendering_list().remove_all();
}

namespace
{
/// An object whose placement has no image: its bounds cannot be formed.
class ImagelessObject : public G3D_Object
{
public:
    GBox bounding_box() override { throw NormalToPlaneHasZeroLength_Exception(); }
};

std::vector<std::string>& ToldFaults()
{
    static std::vector<std::string> told;
    return told;
}
} // namespace

// A frame that geometry refuses is left undrawn and told once; nothing
// leaves the drawing, and the view port can draw again.
TEST(ViewPortRendering, AFrameWithoutAnImageIsToldOnceAndLeftUndrawn)
{
    RenderingSettings settings;
    const auto before = MovieController::SetFrameFaultHandler([](const char* text)
                                                              { ToldFaults().push_back(text); });
    ImagelessObject imageless;
    for (RendererType type : {RendererType::SoftwarePixel, RendererType::Wireframe})
    {
        WorldViewPort port;
        Aim(port);
        port.set_renderer_type(type);
        port.rendering_list().insert(&imageless);
        EXPECT_NO_THROW(port.draw_list(port.rendering_list(), true));
        EXPECT_FALSE(port.rendering_running());
        port.rendering_list().remove_all();
    }
    EXPECT_EQ(ToldFaults().size(), 1u);
    MovieController::SetFrameFaultHandler(before);
}

// Cancelling twice raises reason 3 once and stops the rendering; Escape
// (the global interruption) cancels the view port that renders.
TEST(ViewPortRendering, CancellationAndEscape)
{
    RenderingSettings settings;
    TriangleObject heavy(Heavy());
    WorldViewPort port;
    Aim(port, 400, 300);
    UseBuffer(port, WorldViewPort::BT_ZBuffer);
    port.set_renderer_type(RendererType::SoftwarePixel);
    Place(heavy, port);
    port.rendering_list().insert(&heavy);
    port.background_rendering(true);
    GForkRendering::m_CPUNumber = 2;

    ViewportLog log;
    port.draw_list(port.rendering_list(), true);
    EXPECT_TRUE(
        mrvtest::WaitUntil([&] { return log.count(ViewPortSettings::Reason_DrawObjects) > 0; }));
    port.cancel_rendering(true);
    port.cancel_rendering(true);
    EXPECT_FALSE(port.wait_rendering());
    EXPECT_EQ(log.count(ViewPortSettings::Reason_RenderingCanceled), 1);
    EXPECT_EQ(log.count(ViewPortSettings::Reason_DrawEnded), 1);
    EXPECT_FALSE(port.rendering_running());

    // A new rendering clears the old cancellation and the interruption.
    port.draw_list(port.rendering_list(), true);
    EXPECT_TRUE(
        mrvtest::WaitUntil([&] { return log.count(ViewPortSettings::Reason_DrawObjects) > 1; }));
    EXPECT_FALSE(GTools::GetFlag());
    GTools::Interrupt();
    EXPECT_FALSE(port.wait_rendering());
    EXPECT_TRUE(port.rendering_was_canceled());
    EXPECT_EQ(log.count(ViewPortSettings::Reason_RenderingCanceled), 2);
    EXPECT_EQ(log.count(ViewPortSettings::Reason_DrawEnded), 2);

    // Drawing on a view port that renders does nothing.
    port.draw_list(port.rendering_list(), true);
    EXPECT_TRUE(
        mrvtest::WaitUntil([&] { return log.count(ViewPortSettings::Reason_DrawObjects) > 2; }));
    const size_t before = log.events().size();
    port.draw_list(port.rendering_list(), true);
    EXPECT_EQ(log.events().size(), before);
    port.cancel_rendering();
    EXPECT_FALSE(port.rendering_running());
    port.rendering_list().remove_all();
}

namespace
{
/// The most asks a thread's pace lets through in `seconds`: one in 2 ms,
/// one more wherever the stride halves (asks 8 ms apart), and the 21 of a
/// stride doubling from one to its widest.
double MostPacedAsks(double seconds, int threads)
{
    return threads * (seconds / 0.002 + seconds / 0.008 + 21.0);
}
} // namespace

// A rendering's strips ask for Escape, and the reports of its objects read
// the clock, at a pace: a thread asks the window system and reads the clock
// about once every 2 to 8 ms however often its loops ask, and no more.
TEST(ViewPortRendering, StripsAskForEscapeAndTheClockAtAPace)
{
    RenderingSettings settings;
    TriangleObject heavy(Heavy());
    WorldViewPort port;
    Aim(port, 400, 300);
    UseBuffer(port, WorldViewPort::BT_ZBuffer);
    port.set_renderer_type(RendererType::SoftwarePixel);
    Place(heavy, port);
    port.rendering_list().insert(&heavy);
    constexpr int kThreads = 3;
    const std::uint64_t polls = GTools::PacedKeyPolls();
    const auto start = std::chrono::steady_clock::now();
    Render(port, kThreads, true);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::uint64_t asked = GTools::PacedKeyPolls() - polls;
    EXPECT_GT(asked, 0u);
    EXPECT_LE(double(asked), MostPacedAsks(seconds, kThreads)) << seconds << " s";
    port.rendering_list().remove_all();

    // Reports made as fast as a loop goes, on as many threads.
    const std::uint64_t reads = RenderingProgress::ClockReads();
    std::vector<std::thread> reporters;
    const auto begun = std::chrono::steady_clock::now();
    for (int t = 0; t < kThreads; ++t)
        reporters.emplace_back(
            []
            {
                RenderingProgress progress(GString("%2.1lf%%"));
                for (int i = 0; i < 2000000; ++i)
                    progress.info(i / 2e6);
            });
    for (std::thread& t : reporters)
        t.join();
    const double spent =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    const std::uint64_t read = RenderingProgress::ClockReads() - reads;
    EXPECT_GT(read, 0u);
    EXPECT_LE(double(read), MostPacedAsks(spent, kThreads)) << spent << " s";
}

namespace
{
/// Call-backs and rendering hooks with the threads they ran on.
class ThreadedLog
{
public:
    typedef std::vector<std::pair<int, std::thread::id>> Calls;
    ThreadedLog()
    {
        ViewPortSettings::RegisterCallback(GAnyReason, &Call, this);
        ViewPortSettings::RegisterRenderingHook(GAnyReason, &Hook, this);
    }
    ~ThreadedLog()
    {
        ViewPortSettings::UnRegisterRenderingHook(GAnyReason, &Hook, this);
        ViewPortSettings::UnRegisterCallback(GAnyReason, &Call, this);
    }
    Calls calls()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_calls;
    }
    Calls hooks()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_hooks;
    }
    void clear()
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_calls.clear();
        m_hooks.clear();
    }
    static std::vector<int> Reasons(const Calls& calls)
    {
        std::vector<int> r;
        for (auto& c : calls)
            r.push_back(c.first);
        return r;
    }
    /// A view port whose rendering the hook of its start cancels.
    std::atomic<WorldViewPort*> cancelOnStart{nullptr};

private:
    static void Call(GCallBackReason reason, void*, void* data)
    {
        auto* self = static_cast<ThreadedLog*>(data);
        std::lock_guard<std::mutex> l(self->m_lock);
        self->m_calls.emplace_back(int(reason), std::this_thread::get_id());
    }
    static void Hook(GCallBackReason reason, void* info, void* data)
    {
        auto* self = static_cast<ThreadedLog*>(data);
        {
            std::lock_guard<std::mutex> l(self->m_lock);
            self->m_hooks.emplace_back(int(reason), std::this_thread::get_id());
        }
        auto* i = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
        if (reason == ViewPortSettings::Reason_DrawObjects &&
            i->viewport == self->cancelOnStart.load())
            i->viewport->cancel_rendering(true);
    }
    std::mutex m_lock;
    Calls m_calls, m_hooks;
};

/// Dispatches the posted call-backs of this thread's windows.
void DispatchCallbacks()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WorldViewPort::kCallbackMessage,
                        WorldViewPort::kCallbackMessage, PM_REMOVE))
        DispatchMessageA(&msg);
}
} // namespace

// A view port's call-backs raised on a rendering's threads are posted to
// its window's thread: the rendering ends without waiting for that thread,
// and they run there, in order, once its messages are dispatched. The
// rendering hooks run at once on the rendering's threads. Call-backs still
// posted for a view port that is destroyed are dropped.
TEST(ViewPortRendering, CallbacksArePostedToTheWindowsThread)
{
    MrvSetHeadless(TRUE);
    RenderingSettings settings;
    CWinApp app("ViewPortRenderingTest");
    CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    // The window deletes its view when destroyed.
    auto* port = new WorldViewPort;
    ASSERT_TRUE(port->Create(nullptr, "View", WS_CHILD | WS_VISIBLE,
                             CRect(0, 0, kViewPortRenderingW, kViewPortRenderingH), &owner, 1,
                             nullptr));
    port->validate_scene();
    Aim(*port);
    UseBuffer(*port, WorldViewPort::BT_ZBuffer);
    port->set_renderer_type(RendererType::SoftwarePixel);
    TriangleObject object(SeededTriangles(20, kViewPortRenderingW, kViewPortRenderingH, 5));
    Place(object, *port);
    port->rendering_list().insert(&object);
    DispatchCallbacks();
    const std::thread::id ui = std::this_thread::get_id();
    ThreadedLog log;

    Render(*port, 3, true);
    EXPECT_FALSE(port->rendering_running());
    // Only the start, raised on this thread, has run.
    EXPECT_EQ(ThreadedLog::Reasons(log.calls()), std::vector<int>({0}));
    DispatchCallbacks();
    ThreadedLog::Calls calls = log.calls();
    EXPECT_EQ(ThreadedLog::Reasons(calls), std::vector<int>({0, 1, 2}));
    for (auto& c : calls)
        EXPECT_EQ(c.second, ui) << c.first;
    const ThreadedLog::Calls hooks = log.hooks();
    ASSERT_EQ(ThreadedLog::Reasons(hooks), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(hooks[0].second, ui);
    EXPECT_NE(hooks[1].second, ui);
    EXPECT_NE(hooks[2].second, ui);

    // Cancelled on the rendering's thread as it starts.
    log.clear();
    log.cancelOnStart = port;
    GForkRendering::m_CPUNumber = 3;
    port->draw_list(port->rendering_list(), true);
    EXPECT_FALSE(port->wait_rendering());
    EXPECT_EQ(ThreadedLog::Reasons(log.calls()), std::vector<int>({0}));
    DispatchCallbacks();
    calls = log.calls();
    EXPECT_EQ(ThreadedLog::Reasons(calls), std::vector<int>({0, 1, 3, 2}));
    for (auto& c : calls)
        EXPECT_EQ(c.second, ui) << c.first;

    log.clear();
    log.cancelOnStart = nullptr;
    Render(*port, 3, true);
    port->rendering_list().remove_all();
    port->DestroyWindow();
    DispatchCallbacks();
    EXPECT_EQ(ThreadedLog::Reasons(log.calls()), std::vector<int>({0}));
}

namespace
{
/// Progress reports with the threads they ran on; the first one, made on
/// this thread, renders the view port from inside the call-back.
struct ProgressLog
{
    static void Record(GCallBackReason, void* info, void* data)
    {
        auto* self = static_cast<ProgressLog*>(data);
        self->reports.emplace_back(static_cast<RenderingProgress::Info*>(info)->percent,
                                   std::this_thread::get_id());
        if (self->port)
        {
            WorldViewPort* port = self->port;
            self->port = nullptr;
            Render(*port, 3, true);
            self->duringRendering = self->reports.size();
        }
    }
    std::vector<std::pair<double, std::thread::id>> reports;
    WorldViewPort* port = nullptr;
    size_t duringRendering = 0;
};
} // namespace

// The progress of a rendering's threads (the fog's pass) is posted to the
// window's thread: the rendering ends while that thread sits inside a
// progress call-back and dispatches nothing, and the reports run there
// afterwards, from 0 to 100 %.
TEST(ViewPortRendering, ProgressIsPostedToTheWindowsThread)
{
    MrvSetHeadless(TRUE);
    RenderingSettings settings;
    const unsigned period = RenderingProgress::GetTimePeriodToTest();
    RenderingProgress::SetTimePeriodToTest(0);
    Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    scene.get_filters().insert(new FogRFilter(40.0, GFColor(0.7f, 0.8f, 0.9f), 10000.0));
    CWinApp app("ViewPortProgressTest");
    CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    auto* port = new WorldViewPort;
    ASSERT_TRUE(port->Create(nullptr, "View", WS_CHILD | WS_VISIBLE,
                             CRect(0, 0, kViewPortRenderingW, kViewPortRenderingH), &owner, 1,
                             nullptr));
    port->validate_scene();
    Aim(*port);
    UseBuffer(*port, WorldViewPort::BT_ZBuffer);
    port->set_renderer_type(RendererType::SoftwarePixel);
    TriangleObject object(SeededTriangles(20, kViewPortRenderingW, kViewPortRenderingH, 5));
    Place(object, *port);
    port->rendering_list().insert(&object);
    DispatchCallbacks();
    const std::thread::id ui = std::this_thread::get_id();

    ProgressLog log;
    log.port = port;
    RenderingProgress::RegisterCallback(RenderingProgress::Reason_RenderingInformationRefresh,
                                        &ProgressLog::Record, &log);
    {
        // Its 0 % runs here at once, and renders.
        RenderingProgress outer(GString("Outer %2.1lf%%"));
    }
    EXPECT_EQ(log.duringRendering, 1u) << "no report of the rendering ran before dispatching";
    EXPECT_FALSE(port->rendering_running());
    const size_t before = log.reports.size();
    DispatchCallbacks();
    RenderingProgress::UnRegisterCallback(RenderingProgress::Reason_RenderingInformationRefresh,
                                          &ProgressLog::Record, &log);
    ASSERT_GE(log.reports.size(), before + 2);
    EXPECT_EQ(log.reports[before].first, 0.0);
    EXPECT_EQ(log.reports.back().first, 100.0);
    for (size_t i = 0; i < log.reports.size(); ++i)
    {
        EXPECT_EQ(log.reports[i].second, ui) << i;
        if (i > before)
        {
            EXPECT_GE(log.reports[i].first, log.reports[i - 1].first) << i;
        }
    }
    port->rendering_list().remove_all();
    port->DestroyWindow();
    G3D_Object::SetScene(nullptr);
    RenderingProgress::SetTimePeriodToTest(period);
}

namespace
{
/// A view port whose renderings leave the scene's filters out.
class NoFilterViewPort : public WorldViewPort
{
public:
    bool need_apply_filters() override { return false; }
};

/// Notes whether the scene's first filter is off while it draws.
class FilterWitness : public G3D_Object
{
public:
    void draw(GRenderer&, RendererType) override
    {
        if (G3D_Scene* s = Scene())
            seenOff.store(static_cast<GRenderingFilter*>(s->get_filters().at(0))->is_turnoff());
    }
    std::atomic<int> seenOff{-1};
};
} // namespace

// What a rendering turns off for its time is restored after it.
TEST(ViewPortRendering, FiltersAreRestoredAfterTheRendering)
{
    RenderingSettings settings;
    Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    auto* filter = new GRenderingFilter;
    scene.get_filters().insert(filter);
    FilterWitness witness;
    NoFilterViewPort port;
    Aim(port);
    UseBuffer(port, WorldViewPort::BT_ZBuffer);
    port.set_renderer_type(RendererType::SoftwarePixel);
    port.rendering_list().insert(&witness);
    Render(port, 2, true);
    EXPECT_EQ(witness.seenOff.load(), 1);
    EXPECT_EQ(filter->is_turnoff(), 0);
    port.rendering_list().remove_all();
    G3D_Object::SetScene(nullptr);
}

// A disabled view port of an OpenGL type ends idle without call-backs of
// the drawing.
namespace
{
/// Draws as a sky does, straight into its strip's output: a far vertical
/// line down every column, then on every third row a nearer horizontal
/// line whose colour is made from the pixel it reads back first.
class StripLinesObject : public G3D_Object
{
public:
    static RGB_Color Far() { return RGB_Color(40, 120, 200); }
    /// The nearer line's colour over a read pixel.
    static RGB_Color Near(const RGB_Color& read)
    {
        return RGB_Color((unsigned char)(255 - read.red), read.blue, read.green);
    }
    void draw(GRenderer& r, RendererType) override
    {
        GRendererInputOutput* io = r.getIO();
        const int w = r.raster_width(), h = r.raster_height();
        for (int x = 0; x < w; ++x)
            io->put_line(x, 0, 50.0f, x, h - 1, 50.0f, Far());
        for (int y = 0; y < h; y += 3)
            io->put_line(0, y, 40.0f, w - 1, y, 40.0f, Near(io->get_color(0, y)));
    }
};
} // namespace

// Lines drawn and read back by the strips themselves (as the sky's are) give
// the same picture on any number of threads, in every buffer kind.
TEST(ViewPortRendering, LinesOfTheStripsOnSeveralThreads)
{
    RenderingSettings settings;
    StripLinesObject lines;
    for (int kind :
         {WorldViewPort::BT_ZBuffer, WorldViewPort::BT_PyramidalZBuffer, WorldViewPort::BT_ABuffer})
        for (int threads : {1, 3, 8})
        {
            WorldViewPort port;
            Aim(port);
            UseBuffer(port, kind);
            port.set_renderer_type(RendererType::SoftwarePixel);
            port.rendering_list().insert(&lines);
            Render(port, threads, true);
            const PixelMap& got = Picture(port);
            long wrong = 0;
            for (int y = 0; y < kViewPortRenderingH; ++y)
                for (int x = 0; x < kViewPortRenderingW; ++x)
                {
                    const RGB_Color want = y % 3 == 0
                                               ? StripLinesObject::Near(StripLinesObject::Far())
                                               : StripLinesObject::Far();
                    wrong += !(got.get_pixel(x, y) == want);
                }
            EXPECT_EQ(wrong, 0) << "kind " << kind << ", " << threads << " threads";
            port.rendering_list().remove_all();
        }
}

TEST(ViewPortRendering, DisabledViewPortEndsIdle)
{
    WorldViewPort port;
    port.set_renderer_type(RendererType::OpenGL);
    port.disable_viewport(true);
    ViewportLog log;
    port.draw_list(port.rendering_list(), true);
    EXPECT_FALSE(port.rendering_running());
    EXPECT_TRUE(log.events().empty());
}

TEST(ViewPortRendering, SequentialRenderingHolds)
{
    EXPECT_FALSE(ViewPortSettings::RenderingRunning());
    {
        WVP_SequentialRendering outer;
        WVP_SequentialRendering inner;
        EXPECT_TRUE(ViewPortSettings::RenderingRunning());
    }
    EXPECT_FALSE(ViewPortSettings::RenderingRunning());
}

// A full rendering first renders the shadow maps of the lights that cast
// shadows, unless the view port is told not to (a camera's later parts of
// a frame reuse the maps of its first); a light without shadows gets none.
TEST(ViewPortRendering, AFullRenderingRendersTheShadowMapsFirst)
{
    RenderingSettings settings;
    Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    TriangleObject object(Quad(10, 10, 60, 40, 20));
    for (const bool prepare : {false, true})
    {
        UniformLightSource3D sun(UniformLightSource3D::Parallel, Vector3D(0, 0, -50),
                                 Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
        UniformLightSource3D unshadowed(UniformLightSource3D::Parallel, Vector3D(0, 0, -50),
                                        Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
        sun.shadowOn(true);
        ASSERT_FALSE(sun.shadowMap(0)->has_map());
        WorldViewPort port;
        Aim(port);
        Place(object, port);
        port.set_renderer_type(RendererType::SoftwarePixel);
        port.rendering_list().insert(&object);
        port.SetPrepareShadowMaps(prepare);
        Render(port, 2, true);
        EXPECT_EQ(sun.shadowMap(0)->has_map(), prepare);
        EXPECT_FALSE(unshadowed.shadowMap(0)->has_map());
        port.rendering_list().remove_all();
    }
    G3D_Object::SetScene(nullptr);
}
