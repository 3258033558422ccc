// The clouds layer drawn: each pixel's cloud over the image against a
// transcription of the sample written here on the shell, pattern and light
// that their own tests check; its queue element and box; the older record
// of the layer before it showed clouds; the in-cloud fog in strips on
// threads of their own, which leave every depth mode as it was; the
// clouds' shadow in a light's depth map.
#include "plugins/sky/AltostratusClouds.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "math/ViewportRecords.h"
#include "render/A_Buffer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/RenderingQueue.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr float kCloudsFar = 3.4028235e38f;

/// A perspective view with its eye at `eye` looking along `look`, +Z up.
ProjectorInfo CloudsView(int w, int h, const Vector3D& eye, const Vector3D& look)
{
    const auto view = [&](const Vector3D& at)
    {
        const CameraParameters_Info camera(at, look.normalized(), Vector3D(0, 0, 1), float(h),
                                           float(2 * std::atan(h / (2.0 * w))));
        return ProjectorInfo(camera.convert_to_viewport_info(GPoint(w, h)), GPoint(w, h));
    };
    GRenderer probe;
    probe.setProjectorInfo(view(eye));
    return view(eye + (eye - probe.focusWorldPoint()));
}

double CloudsSmooth(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

int ChannelOff(const RGB_Color& a, const RGB_Color& b)
{
    return std::max(
        {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

/// The scene's one parallel light, switched on for a test's life.
struct OneSunLight
{
    UniformLightSource3D light{UniformLightSource3D::Parallel, Vector3D(40, 100, 60),
                               Vector3D(0, 0, 0), RGB_Color(255, 235, 210), 1.0};
    OneSunLight() { light.powerOn(true); }
    ~OneSunLight() { light.powerOn(false); }
};

/// What the layer should leave at a pixel over `background` with `stored`
/// depth: the cloud where the pixel's view meets the shell, faded by its
/// nearness to what is drawn, mixed over the image by its opacity.
RGB_Color TranscribedPixel(AltostratusClouds& l, GRenderer& r, int x, int y,
                           const RGB_Color& background, float stored)
{
    const Vector3D eye = r.focusLocalPoint();
    const Vector3D V = (r.pixelToLocal(x, y) - eye).normalized();
    double t = -1;
    Vector3D P = eye;
    l.m_mapping.intersect(V, nullptr, t, P, GenericCloudsLayer::ShellTolerance);
    if (t < 0)
        return background;
    double u = P.x, v = P.y;
    l.m_mapping.transform(u, v);
    double rho = 0, alpha = 0;
    Vector2D g;
    l.m_noise.evaluate(u, v, t, rho, alpha, g);
    const double m = r.getDepth(P), O = l.m_noise.m_opacity_depth;
    alpha *= CloudsSmooth((double(stored) - m) / O);
    if (!(alpha > 0) || double(stored) < double(float(m)))
        return background;
    SurfaceLocalParameters s;
    s.output.x = x;
    s.output.y = y;
    s.position = P;
    s.eye_direction = V;
    s.normal = Vector3D(0, 0, eye.z < l.m_mapping.m_atmosphere_h ? 1 : -1);
    const Vector2D gw = l.m_mapping.back_transform(g);
    GFColor c;
    l.m_photometry.shade(c, s, gw.x, gw.y, rho, alpha, r);
    const float a = float(alpha);
    const GFColor o(background);
    return RGB_Color(GFColor(a * c.red + (1 - a) * o.red, a * c.green + (1 - a) * o.green,
                             a * c.blue + (1 - a) * o.blue));
}
} // namespace

TEST(CloudsLayerPicture, PixelsFollowTheTranscribedCloudFromBelowAndAbove)
{
    OneSunLight sun;
    const RGB_Color background(40, 90, 170);
    AltostratusClouds layer;
    const double H = layer.m_mapping.m_atmosphere_h;
    struct View
    {
        const char* name;
        int w, h;
        Vector3D eye, look;
        bool seesClouds;
    } const views[] = {
        {"from the ground, up towards the light", 640, 360, Vector3D(0, 0, 10),
         Vector3D(0.3, 1, 0.35), true},
        {"from above the clouds, down", 160, 90, Vector3D(0, 0, 2 * H), Vector3D(0.2, 1, -0.6),
         true},
        {"from above the clouds, up", 160, 90, Vector3D(0, 0, 2 * H), Vector3D(0.2, 1, 0.4), false},
    };
    for (const View& v : views)
    {
        SCOPED_TRACE(v.name);
        PixelMap picture(v.w, v.h);
        GRenderer r;
        r.setProjectorInfo(CloudsView(v.w, v.h, v.eye, v.look));
        r.setIO(new GRendererPixelMapInputOutput(picture, true), true);
        rendertest::ConstantEvaluator evaluator;
        r.setEvaluator(&evaluator, false);
        r.getIO()->clear_color(background);
        r.getIO()->clear_depth(kCloudsFar);
        // The lowest rows hold a scene nearer than any cloud, the rows
        // above them one just behind the clouds' fading depth.
        std::vector<float> stored(size_t(v.w) * v.h, kCloudsFar);
        for (int y = v.h * 3 / 4; y < v.h; ++y)
            for (int x = 0; x < v.w; ++x)
            {
                stored[size_t(y) * v.w + x] = y > v.h * 7 / 8 ? 50.0f : 2e4f;
                r.getIO()->set_depth(x, y, stored[size_t(y) * v.w + x]);
            }
        layer.draw(r, RendererType::SoftwarePixel);
        r.setEvaluator(nullptr, false);

        GRenderer view;
        view.setProjectorInfo(CloudsView(v.w, v.h, v.eye, v.look));
        long close = 0, clouded = 0;
        for (int y = 0; y < v.h; ++y)
            for (int x = 0; x < v.w; ++x)
            {
                const RGB_Color want =
                    TranscribedPixel(layer, view, x, y, background, stored[size_t(y) * v.w + x]);
                close += ChannelOff(picture.get_pixel(x, y), want) <= 2;
                clouded += ChannelOff(picture.get_pixel(x, y), background) > 2;
                if (y > v.h * 7 / 8)
                    EXPECT_EQ(picture.get_pixel(x, y), background) << x << "," << y;
            }
        EXPECT_GE(close, long(v.w) * v.h * 99 / 100);
        if (v.seesClouds)
            EXPECT_GT(clouded, long(v.w) * v.h / 4);
        else
            EXPECT_EQ(clouded, 0);
    }
}

TEST(CloudsLayerQueue, AfterTheSkyFarthestShellFirstInsideItsBox)
{
    rendertest::TestRenderer r(8, 8);
    r.setProjectorInfo(CloudsView(8, 8, Vector3D(0, 0, 0), Vector3D(0, 0.6, 0.8)));
    AltostratusClouds low, high;
    low.m_mapping.m_atmosphere_h = 2000;
    high.m_mapping.m_atmosphere_h = 5000;
    SkyLayer sky;
    RenderingQueue queue(r);
    low.collect_objects_for_draw(queue, r, RendererType::SoftwarePixel, 0);
    sky.collect_objects_for_draw(queue, r, RendererType::SoftwarePixel, 0);
    high.collect_objects_for_draw(queue, r, RendererType::SoftwarePixel, 0);
    ASSERT_EQ(queue.getCount(), 3);
    const auto objectAt = [&](int i) { return static_cast<G3D_RQElement*>(queue.at(i))->object(); };
    EXPECT_EQ(objectAt(0), &sky);
    EXPECT_EQ(objectAt(1), &high);
    EXPECT_EQ(objectAt(2), &low);
    EXPECT_EQ(queue.at(1)->get_type(), 4);
    // Up at 0.8 of the vertical from the origin the shell lies about H / 0.8
    // away (the earth's curve is far).
    EXPECT_NEAR(queue.at(1)->get_distance(), -5000 / 0.8, 5.0);
    EXPECT_NEAR(queue.at(2)->get_distance(), -2000 / 0.8, 2.0);

    const GBox box = high.bounding_box();
    const Vector3D lo = box.get_vertex(0), hi = box.get_vertex(7);
    EXPECT_EQ(std::min(lo.x, hi.x), -5000);
    EXPECT_EQ(std::max(lo.y, hi.y), 5000);
    EXPECT_EQ(std::min(lo.z, hi.z), 0);
    EXPECT_EQ(std::max(lo.z, hi.z), 5000);
}

TEST(CloudsLayerStream, OlderRecordOfTheLayerWithoutCloudsReadsWithDefaultClouds)
{
    SkyLayer older;
    older.set_depth(4321.0);
    older.set_blend_mode(SkyLayer::ApplyIfBrighter);
    ompstream os;
    os.writeByte(0);
    older.write(os);
    const std::string bytes(os.buffer(), size_t(os.length()));
    AltostratusClouds read, fresh;
    {
        impstream is(bytes.data(), long(bytes.size()));
        read.read(is);
    }
    EXPECT_EQ(read.get_depth(), 4321.0);
    EXPECT_EQ(read.get_blend_mode(), SkyLayer::ApplyIfBrighter);
    EXPECT_EQ(read.m_mapping.m_atmosphere_h, fresh.m_mapping.m_atmosphere_h);
    EXPECT_EQ(read.m_noise.m_spectrum_width, fresh.m_noise.m_spectrum_width);
    for (size_t cut : {size_t(1), size_t(2), bytes.size() / 2, bytes.size() - 1})
    {
        AltostratusClouds partial;
        impstream is(bytes.data(), long(cut));
        EXPECT_THROW(partial.read(is), InvalidPStream_Exception) << cut;
    }
}

TEST(CloudsLayerFog, WeightIsOneAtTheCloudHeightAndNoneAnOpacityDepthAway)
{
    AltostratusClouds l;
    const double H = l.m_mapping.m_atmosphere_h, O = l.m_noise.m_opacity_depth;
    struct Row
    {
        double z, depth, weight;
    } const rows[] = {
        {H, O, 1.0},         {H + O / 2, O, 0.25}, {H - O / 2, O, 0.25}, {H + O, O, 0.0},
        {H - 2 * O, O, 0.0}, {H, 0.0, 1.0},        {H + 1, 0.0, 0.0},
    };
    for (const Row& row : rows)
    {
        l.m_noise.m_opacity_depth = row.depth;
        EXPECT_DOUBLE_EQ(l.in_cloud_weight(row.z), row.weight) << row.z - H << " " << row.depth;
    }
}

/// The colour of the scene an opaque wall 500 in front of the camera.
const GFColor kWallColor(0.1f, 0.2f, 0.5f);

/// The layer drawn by a camera just below the cloud height, looking down at
/// a wall, into an A-buffer in `strips` strips, each on a thread of its
/// own; the resolved picture.
std::vector<RGB_Color> InCloudStrips(AltostratusClouds& layer, int strips, bool& modesKept)
{
    constexpr int w = 64, h = 24;
    const double below = layer.m_noise.m_opacity_depth / 4;
    const ProjectorInfo whole = CloudsView(
        w, h, Vector3D(0, 0, layer.m_mapping.m_atmosphere_h - below), Vector3D(0.1, 1, -0.4));
    A_Buffer a(w, h);
    a.set_fill(GFColor(0, 0, 0), 1.0f, kCloudsFar);
    a.initCaches();
    a.set_projector_info(whole, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a.PutGFPixel(x, y, 500.0f, kWallColor, 1.0f);
    a.flushCaches(0, w - 1);
    const A_Buffer::DepthMode before = A_Buffer::getTellDepthMode();
    std::vector<int> kept(size_t(strips), 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < strips; ++i)
        threads.emplace_back(
            [&, i]
            {
                int start, width;
                GForkRendering::StripOf(w, strips, i, start, width);
                GRenderer r;
                r.setProjectorInfo(GForkRendering::StripInfo(whole, start, width));
                auto* sink = new GRendererABufferInputOutput(a);
                sink->set_origin(GPoint(start, 0));
                r.setIO(sink, true);
                rendertest::ConstantEvaluator evaluator;
                r.setEvaluator(&evaluator, false);
                const GRendererInputOutput::DepthMode mine = sink->getTellDepthMode();
                layer.draw(r, RendererType::SoftwarePixel);
                r.setEvaluator(nullptr, false);
                a.flushCaches(start, start + width - 1);
                kept[size_t(i)] = sink->getTellDepthMode() == mine;
            });
    for (std::thread& t : threads)
        t.join();
    modesKept = A_Buffer::getTellDepthMode() == before &&
                std::all_of(kept.begin(), kept.end(), [](int k) { return k == 1; });
    std::vector<RGB_Color> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const RGBA_Color c = a.get_rgba(x, y);
            v.push_back(RGB_Color(c.red, c.green, c.blue));
        }
    return v;
}

TEST(CloudsLayerThreads, InCloudFogOnEightStripsIsTheOneStripPictureAndKeepsDepthModes)
{
    OneSunLight sun;
    AltostratusClouds layer;
    layer.m_noise.m_alpha0 = -1.0; // a cloud wherever the camera is
    bool keptOne = false, keptEight = false;
    const std::vector<RGB_Color> one = InCloudStrips(layer, 1, keptOne);
    const std::vector<RGB_Color> eight = InCloudStrips(layer, 8, keptEight);
    EXPECT_TRUE(keptOne);
    EXPECT_TRUE(keptEight);
    EXPECT_EQ(eight, one);
    // The clouds lie behind the wall; only the fog veils it, everywhere.
    const RGB_Color wall(kWallColor);
    const auto walls = [&](const std::vector<RGB_Color>& v)
    { return std::count_if(v.begin(), v.end(), [&](const RGB_Color& c) { return c == wall; }); };
    EXPECT_EQ(walls(one), 0);
    layer.hide();
    bool keptHidden = false;
    EXPECT_EQ(walls(InCloudStrips(layer, 8, keptHidden)), long(one.size()))
        << "a hidden layer has no fog";
}

TEST(CloudsLayerShadow, OpaqueCloudsShadowEveryTexelOfALightsDepthMap)
{
    // Clouds opaque wherever they are near and thin far away: a shadow
    // sample that slipped to the shell's far side would be left out.
    AltostratusClouds layer;
    layer.m_noise.m_alpha0 = -1.0;
    layer.m_noise.m_alpha_in_distance = 0.1;
    constexpr int n = 48;
    rendertest::TestRenderer r(n, n, true);
    r.getIO()->clear_depth(kCloudsFar);
    layer.draw(r, RendererType::SoftwarePixel);
    std::vector<float> depth;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            depth.push_back(r.getIO()->get_depth(x, y));
    const float first = depth.front();
    EXPECT_LT(first, kCloudsFar);
    EXPECT_EQ(std::count(depth.begin(), depth.end(), first), long(depth.size()));

    // A plain clouds layer casts no shadow.
    GenericCloudsLayer plain;
    rendertest::TestRenderer q(n, n, true);
    q.getIO()->clear_depth(kCloudsFar);
    plain.draw(q, RendererType::SoftwarePixel);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            ASSERT_EQ(q.getIO()->get_depth(x, y), kCloudsFar);
}
