// Volume light: a ground under a point light, seen from two metres up. In
// depth-buffer pictures the sampling modes against the full one, the bands
// and threads they are filtered in and Esc, the ambient part alone, a slab above
// the scene; in A-buffer renderings the specks against the depth-buffer
// haze, their place beside a translucent sample and the strips and threads
// a picture is rendered in; and the stored form with its weak light
// references.
#include "plugins/sky/VolumetricHazeFilter.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "platform/program/ScreenComparison.h"
#include "plugins/Volhazesample/HazeSpeck.h"
#include "render/A_Buffer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
constexpr int kVolumeW = 64, kVolumeH = 48;

ProjectorInfo GroundView(int w = kVolumeW, int h = kVolumeH)
{
    const double pixel = 0.02 * kVolumeW / w;
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, 2), Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
                    GViewportWindowInfo(Vector2D(-w * pixel / 2, -h * pixel / 2),
                                        Vector2D(w * pixel, h * pixel)),
                    1, 1.0f);
    return ProjectorInfo(v, GPoint(w, h));
}

const RGB_Color kGrey(60, 70, 50);

/// The depth of pixel (x, y) of the view: the ground at z = 0, else a far
/// sky.
float GroundDepth(const GRenderer& r, int x, int y)
{
    const Vector3D eye = r.focusWorldPoint();
    const Vector3D q = r.pixelToWorld(x, y), d = (q - eye).normalized();
    const double s = d.z < -1e-6 ? -q.z / d.z : 1e6;
    return float(std::min(s, 1e6) * std::fabs(d & r.getWorldNormal()));
}

/// A ground of one colour at z = 0 and a sky of the same colour far off,
/// as the finished depth-buffer picture of the view.
struct Ground
{
    explicit Ground(RGB_Color colour = kGrey, int w = kVolumeW, int h = kVolumeH) : z(w, h)
    {
        GRenderer view;
        view.setProjectorInfo(GroundView(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                z.set_pixel(x, y, colour);
                z.SetDepth(x, y, GroundDepth(view, x, y));
            }
    }
    std::vector<RGB_Color> pixels() const
    {
        std::vector<RGB_Color> v;
        for (int y = 0; y < z.get_height(); ++y)
            for (int x = 0; x < z.get_width(); ++x)
                v.push_back(z.get_pixel(x, y));
        return v;
    }
    Z_Buffer z;
};

struct LitScene : ::testing::Test
{
    LitScene()
    {
        G3D_Object::SetScene(&scene);
        scene.set_state(GResponder::sfExposed, true);
        scene.insert(light);
        light->powerOn(true);
        LightSource::Ambient(GFColor(1, 1, 1));
    }
    ~LitScene() override { G3D_Object::SetScene(nullptr); }

    /// The filter's picture of the ground, in bands on `threads` threads.
    static std::vector<RGB_Color> Render(VolumetricHazeFilter& f, RGB_Color colour = kGrey,
                                         int threads = 1, int w = kVolumeW, int h = kVolumeH)
    {
        const int saved = GForkRendering::m_CPUNumber;
        GForkRendering::m_CPUNumber = threads;
        Ground g(colour, w, h);
        f.postprocess(g.z, RFilterInfo{GroundView(w, h), {}});
        GForkRendering::m_CPUNumber = saved;
        return g.pixels();
    }
    /// The filter's picture of the ground as opaque samples of an A-buffer,
    /// rendered in `strips` strips, each on a thread of its own.
    static std::vector<RGB_Color> RenderABuffer(VolumetricHazeFilter& f, int strips,
                                                RGB_Color colour = kGrey, int w = kVolumeW,
                                                int h = kVolumeH)
    {
        const ProjectorInfo whole = GroundView(w, h);
        A_Buffer a(w, h);
        a.initCaches();
        a.set_projector_info(whole, nullptr);
        GRenderer view;
        view.setProjectorInfo(whole);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                a.PutGFPixel(x, y, GroundDepth(view, x, y), GFColor(colour), 1.0f);
        a.flushCaches(0, w - 1);
        std::vector<std::thread> threads;
        for (int i = 0; i < strips; ++i)
            threads.emplace_back(
                [&, i]
                {
                    int start, width;
                    GForkRendering::StripOf(w, strips, i, start, width);
                    GRenderer r;
                    r.setProjectorInfo(GForkRendering::StripInfo(whole, start, width));
                    r.setIO(new GRendererABufferInputOutput(a), true);
                    f.postprocess(r, true);
                });
        for (std::thread& t : threads)
            t.join();
        std::vector<RGB_Color> v;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const RGBA_Color c = a.get_rgba(x, y);
                v.push_back(RGB_Color(c.red, c.green, c.blue));
            }
        return v;
    }
    static void Setup(VolumetricHazeFilter& f, int mode)
    {
        f.m_max_depth = 60.0f;
        f.m_min_steps = 20.0f;
        f.m_mask_size = mode;
    }
    scenetest::Tree<G3D_Scene> scene;
    UniformLightSource3D* light =
        new UniformLightSource3D(UniformLightSource3D::Point, Vector3D(3, 25, 6), Vector3D(0, 0, 0),
                                 RGB_Color(255, 240, 220), 1.0);
};

/// The picture smoothed as the depth-buffer path smooths its haze with a
/// 3 x 3 window: each inner pixel the mean of its neighbours whose depth is
/// within 10 % of its own.
std::vector<RGB_Color> Smoothed(const std::vector<RGB_Color>& picture)
{
    GRenderer view;
    view.setProjectorInfo(GroundView());
    std::vector<RGB_Color> out = picture;
    for (int y = 1; y < kVolumeH - 1; ++y)
        for (int x = 1; x < kVolumeW - 1; ++x)
        {
            const float dc = GroundDepth(view, x, y);
            double sum[3] = {0, 0, 0};
            int n = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                {
                    const float d = GroundDepth(view, x + i, y + j);
                    if (std::fabs(d - dc) / (d + dc) >= 0.1f && (i || j))
                        continue;
                    const RGB_Color& c = picture[size_t(y + j) * kVolumeW + x + i];
                    sum[0] += c.red;
                    sum[1] += c.green;
                    sum[2] += c.blue;
                    ++n;
                }
            out[size_t(y) * kVolumeW + x] = RGB_Color((unsigned char)std::lround(sum[0] / n),
                                                      (unsigned char)std::lround(sum[1] / n),
                                                      (unsigned char)std::lround(sum[2] / n));
        }
    return out;
}

int LargestDifference(const std::vector<RGB_Color>& a, const std::vector<RGB_Color>& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max({largest, std::abs(a[i].red - b[i].red),
                            std::abs(a[i].green - b[i].green), std::abs(a[i].blue - b[i].blue)});
    return largest;
}

double MeanDifference(const std::vector<RGB_Color>& a, const std::vector<RGB_Color>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i].red - b[i].red) + std::abs(a[i].green - b[i].green) +
               std::abs(a[i].blue - b[i].blue);
    return sum / (3.0 * double(a.size()));
}
} // namespace

TEST_F(LitScene, SamplingModesAgreeWithTheFullOne)
{
    const std::vector<RGB_Color> plain = Ground().pixels();
    VolumetricHazeFilter full;
    Setup(full, 0);
    const std::vector<RGB_Color> every = Render(full);
    EXPECT_GT(MeanDifference(every, plain), 3.0) << "the haze shows";
    EXPECT_EQ(Render(full), every) << "a frame rendered twice is the same";
    VolumetricHazeFilter unknown;
    Setup(unknown, 7);
    EXPECT_EQ(Render(unknown), every) << "mode 7 is mode 0";
    for (int mode : {1, 2, 3, 4})
    {
        VolumetricHazeFilter sparse;
        Setup(sparse, mode);
        EXPECT_LT(MeanDifference(Render(sparse), every), 2.0) << "mode " << mode;
    }
}

TEST_F(LitScene, DepthBufferBandsOnManyThreadsGiveThePictureOfOneAndEscLeavesIt)
{
    // Tall enough for eight bands of rows; every mode and both windows.
    constexpr int w = 16, h = 520;
    for (int mode : {0, 1, 2, 3, 4})
        for (int window : {0, 1})
        {
            VolumetricHazeFilter f;
            Setup(f, mode);
            f.m_filter_size = window;
            const std::vector<RGB_Color> one = Render(f, kGrey, 1, w, h);
            EXPECT_GT(MeanDifference(one, Ground(kGrey, w, h).pixels()), 3.0) << mode;
            EXPECT_EQ(Render(f, kGrey, 8, w, h), one) << "mode " << mode << ", window " << window;
        }
    // Esc before the run: the bands stop before their haze is added.
    VolumetricHazeFilter f;
    Setup(f, 3);
    GTools::Interrupt();
    const std::vector<RGB_Color> escaped = Render(f, kGrey, 8, w, h);
    GTools::ResetInterrupt();
    EXPECT_EQ(escaped, Ground(kGrey, w, h).pixels());
}

TEST_F(LitScene, ExcludedLightsLeaveTheAmbientPartAndASlabAboveLeavesThePicture)
{
    const std::vector<RGB_Color> plain = Ground().pixels();
    VolumetricHazeFilter lit;
    Setup(lit, 0);
    VolumetricHazeFilter ambient;
    Setup(ambient, 0);
    ambient.exclude_light(light);
    const std::vector<RGB_Color> withLight = Render(lit), withoutLight = Render(ambient);
    EXPECT_GT(MeanDifference(withLight, withoutLight), 1.0);
    EXPECT_GT(MeanDifference(withoutLight, plain), 0.5) << "the ambient haze stays";
    // With the light off as well the haze is the ambient part alone: the
    // same picture.
    light->powerOn(false);
    EXPECT_EQ(Render(lit), withoutLight);
    light->powerOn(true);

    VolumetricHazeFilter above;
    Setup(above, 0);
    above.m_min_h = 100.0f;
    above.m_max_h = 100.0f;
    VolumetricHazeFilter ambientAbove;
    Setup(ambientAbove, 0);
    ambientAbove.m_ambient = 0.0f;
    ambientAbove.m_min_h = 100.0f;
    ambientAbove.m_max_h = 200.0f;
    EXPECT_EQ(Render(ambientAbove), plain) << "no sample lies in the slab";
    const std::vector<RGB_Color> flat = Render(above); // a flat slab gives no NaN
    EXPECT_EQ(flat.size(), plain.size());
    VolumetricHazeFilter zeroDepth;
    Setup(zeroDepth, 3);
    zeroDepth.m_max_depth = 0.0f;
    EXPECT_EQ(Render(zeroDepth), plain) << "a clipping depth of 0 gives no haze";
}

TEST_F(LitScene, ABufferSpecksAgreeWithTheDepthBufferHaze)
{
    // Over a black ground both paths give the light the haze adds: the
    // depth buffer's sum of the light averaged between samples, the
    // A-buffer's specks. The depth buffer also smooths over 3 x 3 pixels of
    // similar depth; smoothed alike, the specks' picture is within two
    // levels (the averaging and the rounding of the 8-bit picture).
    const RGB_Color black(0, 0, 0);
    VolumetricHazeFilter f;
    Setup(f, 0);
    f.m_filter_size = 0;
    const std::vector<RGB_Color> depth = Render(f, black);
    EXPECT_GT(MeanDifference(depth, Ground(black).pixels()), 3.0) << "the haze shows";
    for (int threads : {1, 8})
    {
        const std::vector<RGB_Color> specks = RenderABuffer(f, threads, black);
        EXPECT_LE(LargestDifference(Smoothed(specks), depth), 2) << threads;
        EXPECT_LT(MeanDifference(specks, depth), 0.5) << threads;
    }
}

TEST_F(LitScene, HazeLiesBehindAndInFrontOfATranslucentSample)
{
    A_Buffer a(kVolumeW, kVolumeH);
    a.initCaches();
    a.set_projector_info(GroundView(), nullptr);
    GRenderer r;
    r.setProjectorInfo(GroundView());
    // A pixel of the ground some 30 m off, a translucent sample half-way.
    int x = kVolumeW / 2, y = kVolumeH - 1;
    while (y > 0 && GroundDepth(r, x, y) < 30.0f)
        --y;
    const float d = GroundDepth(r, x, y);
    ASSERT_LT(d, 60.0f);
    a.PutGFPixel(x, y, d, GFColor(kGrey), 1.0f);
    a.PutGFPixel(x, y, d / 2, GFColor(0, 0, 1), 0.5f);
    a.flushCaches(0, kVolumeW - 1);
    r.setIO(new GRendererABufferInputOutput(a), true);
    VolumetricHazeFilter f;
    Setup(f, 0);
    f.postprocess(r, true);

    const pixelInfo* p = a.getPixelInfo(x, y);
    ASSERT_EQ(A_Buffer::getCount(p), 4);
    const ABV_C* const* e = p->elements;
    EXPECT_EQ(e[0]->classID(), VolumetricHazeSpeckShadik::ClassID);
    EXPECT_EQ(e[1]->zmin, d / 2);
    EXPECT_EQ(e[2]->classID(), VolumetricHazeSpeckShadik::ClassID);
    EXPECT_EQ(e[3]->zmin, d);
    EXPECT_LE(e[0]->zmax, d / 2) << "the near speck ends at the sample";
    EXPECT_GE(e[2]->zmin, d / 2);
    EXPECT_LE(e[2]->zmax, d);
    for (const ABV_C* speck : {e[0], e[2]})
        EXPECT_TRUE(speck->opacity > 0 && speck->opacity < 1 && speck->zmin < speck->zmax);
}

TEST_F(LitScene, StripsAndThreadsLeaveTheABufferPictureUnchanged)
{
    VolumetricHazeFilter f;
    Setup(f, 0);
    f.m_glow = 1.5f;
    f.m_glow_radius = 0.3f;
    constexpr int w = 480, h = 360;
    const std::vector<RGB_Color> one = RenderABuffer(f, 1, kGrey, w, h);
    for (int strips : {3, 8})
        EXPECT_EQ(RenderABuffer(f, strips, kGrey, w, h), one) << strips;
    Z_Buffer picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.set_pixel(x, y, one[size_t(y) * w + x]);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(picture, "volume-light-specks"));

    // A slab above everything the rays reach puts no speck in.
    VolumetricHazeFilter above;
    Setup(above, 0);
    above.m_min_h = 100.0f;
    above.m_max_h = 200.0f;
    EXPECT_EQ(RenderABuffer(above, 8), Ground().pixels());
}

TEST_F(LitScene, StoredFormKeepsParametersAndWeakLightReferences)
{
    VolumetricHazeFilter f;
    f.m_amplitude = 2.5f;
    f.m_max_depth = 300.0f;
    f.m_min_h = -20.0f;
    f.m_glow_color = GFColor(0.1f, 0.2f, 0.3f);
    f.m_mask_size = 2;
    f.exclude_light(light);
    ompstream out;
    out.writeStreamablePointer(light, true);
    f.write(out);

    impstream in(out.buffer(), out.length());
    auto* lightBack = in.readOwnedPointer<UniformLightSource3D>();
    ASSERT_NE(lightBack, nullptr);
    const double before = GSUSInfo::InputScale();
    GSUSInfo::InputScale(GSUSInfo::Scale() * 2.0);
    VolumetricHazeFilter back;
    back.read(in);
    GSUSInfo::InputScale(before * GSUSInfo::Scale());
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(back.m_amplitude, 2.5f);
    EXPECT_FLOAT_EQ(back.m_max_depth, 600.0f);
    EXPECT_FLOAT_EQ(back.m_min_h, -40.0f);
    EXPECT_EQ(back.m_glow_color.blue, 0.3f);
    EXPECT_EQ(back.m_mask_size, 2);
    ASSERT_EQ(back.excluded_lights().size(), 1u);
    EXPECT_EQ(back.excluded_lights()[0].get(), static_cast<LightSource*>(lightBack));
    GStreamable::destroy(lightBack);
    EXPECT_EQ(back.excluded_lights()[0].get(), nullptr) << "a deleted light excludes nothing";

    // It is then written as a null pointer and read back as an empty one.
    ompstream again;
    back.write(again);
    VolumetricHazeFilter third;
    impstream in2(again.buffer(), again.length());
    third.read(in2);
    EXPECT_FALSE(in2.fail());
    ASSERT_EQ(third.excluded_lights().size(), 1u);
    EXPECT_EQ(third.excluded_lights()[0].get(), nullptr);
    impstream cut(again.buffer(), 20);
    EXPECT_ANY_THROW(third.read(cut));
}
