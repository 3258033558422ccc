// The Fresnel water shader: its reflectance against Fresnel's equations,
// every pixel of a water quad over a red floor against a transcription of
// the shading, the background cache, the same water through the A-buffer,
// the surface record's place in the A-buffer's list, and its records.
#include "plugins/Aqualume/WaterPhotometryShader.h"
#include "plugins/Aquasample/WaterSamples.h"

#include "base/pstream.h"
#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "render/A_Buffer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int W = 160, H = 120;
constexpr double kPi = 3.14159265358979323846;
const RGB_Color kRedFloor(200, 30, 30);
constexpr float kFloorDepth = 20.0f;

/// Fresnel's equations by the cosines: the share P of p-polarised light
/// and 1 - P of s-polarised light reflected at incidence theta into a
/// medium of index n.
double FresnelByCosines(double n, double P, double theta)
{
    const double ci = std::cos(theta), si = std::sin(theta);
    const double st = si / n;
    if (st >= 1.0)
        return 1.0;
    const double ct = std::sqrt(1.0 - st * st);
    const double rs = (ci - n * ct) / (ci + n * ct);
    const double rp = (n * ci - ct) / (n * ci + ct);
    return P * rp * rp + (1.0 - P) * rs * rs;
}

/// Keeps the ambient light a test sets.
struct AmbientKeeper
{
    GFColor saved = LightSource::Ambient();
    explicit AmbientKeeper(const GFColor& c) { LightSource::Ambient(c); }
    ~AmbientKeeper() { LightSource::Ambient(saved); }
};

/// A renderer over a depth buffer that holds the red floor.
struct FloorRenderer : GRenderer
{
    FloorRenderer() : floor(W, H, AbstractImage::RGB)
    {
        setProjectorInfo(rendertest::PixelAlignedView(W, H));
        floor.FillDepth(kFloorDepth);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                floor.SetPixel(x, y, kRedFloor);
        setIO(new GRendererZBufferInputOutput(floor), true);
    }
    Z_Buffer floor;
};

/// A renderer over an A-buffer holding the red floor as plain samples.
struct ABufferFloorRenderer : GRenderer
{
    ABufferFloorRenderer() : buffer(W, H)
    {
        setProjectorInfo(rendertest::PixelAlignedView(W, H));
        buffer.initCaches();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                buffer.PutGFPixel(x, y, kFloorDepth, GFColor(kRedFloor), 1.0f);
        buffer.flushCaches(0, W - 1); // by columns
        setIO(new GRendererABufferInputOutput(buffer), true);
    }
    A_Buffer buffer;
};

/// The quad's sample at a pixel: the water slopes from depth 6 on the left
/// to 16 on the right; its normal leans with the pixel's place, upward
/// (positive z) or toward the eye.
SurfaceLocalParameters QuadSample(int x, int y, bool upward)
{
    SurfaceLocalParameters s;
    s.output.x = x;
    s.output.y = y;
    s.output.depth = float(6.0 + 10.0 * x / W);
    s.output.min_depth = s.output.max_depth = s.output.depth;
    s.output.coverage = 1.0f;
    s.output.mask = ABV_C::FullMask;
    s.output.surface_id = 3;
    s.output.color = GFColor(0.05f, 0.1f, 0.15f);
    s.position = Vector3D(x, -y, s.output.depth);
    const double lean = (x - W / 2.0) / W, tilt = (y - H / 2.0) / H;
    s.normal = Vector3D(lean, tilt, upward ? 1.0 : -1.0).normalized();
    s.eye_direction = Vector3D(0.2, -0.1, upward ? 1.0 : -1.0).normalized();
    return s;
}

/// The shader with the mirror image of its base open to the test.
struct OpenWater : WaterPhotometryShader
{
    using WaterPhotometryShader::GetPlaneColor;
};

/// The shading as defined, step by step, for a sample over background B at
/// depth D0; the light, highlight and mirror image are the base's.
GFColor TranscribedWater(OpenWater& w, SurfaceLocalParameters s, GRenderer& r, GFColor B, double D0)
{
    const double z = s.output.depth;
    const GFColor C = s.output.color + w.getSurfaceColor();
    s.output.color = C;
    const GFColor ph = Shader::phong(s, r, w.GetN());
    const GFColor S(C.red * w.GetKs() * ph.red, C.green * w.GetKs() * ph.green,
                    C.blue * w.GetKs() * ph.blue);
    const GFColor di = Shader::diffuse(s, r);
    const GFColor amb = LightSource::Ambient();
    const GFColor Dl((w.GetKd() * di.red + w.GetKa() * amb.red) * C.red,
                     (w.GetKd() * di.green + w.GetKa() * amb.green) * C.green,
                     (w.GetKd() * di.blue + w.GetKa() * amb.blue) * C.blue);
    s.output.color = Dl;
    const GFColor E = w.GetPlaneColor(s, r);
    const Vector3D V = s.eye_direction.normalized();
    const double theta = std::acos(std::clamp(V & s.normal, -1.0, 1.0));
    const double R =
        std::clamp(theta <= 1e-12 ? std::pow((w.getSnellCoeff() - 1) / (w.getSnellCoeff() + 1), 2)
                                  : FresnelByCosines(w.getSnellCoeff(), w.getPolarization(), theta),
                   0.0, 1.0);
    if (w.getShallowLighting() && s.normal.z > 0)
    {
        const double t = std::acos(s.normal.z) * 6 / kPi;
        const GFColor& a = w.getShallowColorAmplitude();
        B = GFColor(float(B.red + t * a.red), float(B.green + t * a.green),
                    float(B.blue + t * a.blue));
    }
    const double d = D0 - z, dd = w.getDepth();
    const double f = dd == 0 ? (d > 0 ? 1 : 0) : std::clamp(d / dd, 0.0, 1.0);
    auto refract = [&](float b, float sc, float dc)
    {
        const double wc = (1 - f) * sc + f * dc;
        return float(f * f * dc + (1 - f) * (1 - f * f * wc) * b);
    };
    const GFColor& sc = w.getSurfaceColor();
    const GFColor& dc = w.getDeepColor();
    const GFColor T(refract(B.red, sc.red, dc.red), refract(B.green, sc.green, dc.green),
                    refract(B.blue, sc.blue, dc.blue));
    HSV_Color hsv{RGB_Color(T)};
    hsv.saturation = (unsigned char)std::min(255.0, std::trunc(hsv.saturation * w.getSaturation()));
    hsv.value = (unsigned char)std::min(255.0, std::trunc(hsv.value * w.getValue()));
    const GFColor Tp{RGB_Color(hsv)};
    const double kr = w.getReflectionCoeff(), kp = w.getPhongCoeff();
    auto mixc = [&](float t, float e, float sp, float dl)
    { return float((1 - R) * t + R * kr * (e + sp) + kp * dl); };
    return GFColor(mixc(Tp.red, E.red, S.red, Dl.red), mixc(Tp.green, E.green, S.green, Dl.green),
                   mixc(Tp.blue, E.blue, S.blue, Dl.blue));
}

int ChannelGap(const RGB_Color& a, const RGB_Color& b)
{
    return std::max(
        {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

long ListedTimes(const ABS_C* body)
{
    long n = 0;
    for (long i = 0; i < A_Buffer::GetABSCount(); ++i)
        n += A_Buffer::GetABS(i) == body;
    return n;
}

/// A mirror image of a gradient over the whole picture.
PixelMap* MirrorPicture()
{
    auto* map = new PixelMap(W, H, AbstractImage::RGB);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            map->set_pixel(x, y, RGB_Color(uint8_t(x), uint8_t(2 * y), 180));
    return map;
}
} // namespace

TEST(FresnelWater, ReflectanceFollowsFresnelsEquations)
{
    WaterPhotometryShader w;
    w.setSnellCoeff(1.33);
    EXPECT_NEAR(w.reflectance(0.0), 0.020059312, 1e-9);
    EXPECT_NEAR(w.reflectance(0.0), std::pow(0.33 / 2.33, 2), 1e-15);
    for (double P : {0.0, 0.8, 1.0})
    {
        w.setPolarization(P);
        for (double degrees : {30.0, 60.0, 89.9})
        {
            const double theta = degrees * kPi / 180;
            EXPECT_NEAR(w.reflectance(theta), FresnelByCosines(1.33, P, theta), 1e-9)
                << "P " << P << " at " << degrees;
        }
        EXPECT_GT(w.reflectance(89.9 * kPi / 180), 0.98) << P;
    }
    // An index below 1: finite below the critical angle (30 degrees for
    // 0.5), total reflection beyond it.
    w.setSnellCoeff(0.5);
    w.setPolarization(0.8);
    for (double degrees : {0.0, 10.0, 29.0})
    {
        const double r = w.reflectance(degrees * kPi / 180);
        EXPECT_TRUE(std::isfinite(r)) << degrees;
        EXPECT_NEAR(r, degrees == 0 ? 1.0 / 9.0 : FresnelByCosines(0.5, 0.8, degrees * kPi / 180),
                    1e-9);
    }
    for (double degrees : {30.5, 45.0, 89.9})
        EXPECT_EQ(w.reflectance(degrees * kPi / 180), 1.0) << degrees;
}

TEST(FresnelWater, EveryPixelOfAQuadOverAFloorFollowsTheShading)
{
    AmbientKeeper ambient(GFColor(0.3f, 0.3f, 0.3f));
    PositionalLight sun(Vector3D(-200, -300, 400), GFColor(1, 1, 1), 1.0, true);
    const struct
    {
        double deep;
        bool spots;
        double saturation, value;
    } cases[] = {
        {10, false, 0.8, 0.7}, {0, false, 0.8, 0.7}, {10, true, 0.8, 0.7}, {10, false, 3.0, 3.0}};
    for (const auto& c : cases)
    {
        OpenWater w;
        w.setDeepColor(GFColor(0.0f, 0.15f, 0.3f));
        w.setDepth(c.deep);
        w.setShallowLighting(c.spots);
        w.setShallowColorAmplitude(GFColor(0.3f, 0.3f, 0.2f));
        w.setSaturation(c.saturation);
        w.setValue(c.value);
        w.SetFace(0, MirrorPicture());
        FloorRenderer r;
        w.prepare_to_draw(nullptr, r);
        int worst = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                SurfaceLocalParameters s = QuadSample(x, y, c.spots);
                const GFColor expected = TranscribedWater(w, s, r, GFColor(kRedFloor), kFloorDepth);
                ASSERT_TRUE(w.doit(s, r));
                worst = std::max(worst, ChannelGap(RGB_Color(s.output.color), RGB_Color(expected)));
            }
        EXPECT_LE(worst, 2) << "deep " << c.deep << " spots " << c.spots << " saturation "
                            << c.saturation;
    }
}

TEST(FresnelWater, OutsideThePictureAndOverWhatTheCacheHolds)
{
    AmbientKeeper ambient(GFColor(0.3f, 0.3f, 0.3f));
    OpenWater w;
    FloorRenderer r;
    // Without a cache (never prepared) nothing is shaded.
    SurfaceLocalParameters s = QuadSample(5, 5, false);
    EXPECT_FALSE(w.doit(s, r));
    w.prepare_to_draw(nullptr, r);
    // Outside the picture: false, the sample as it was.
    for (auto [x, y] : {std::pair{-1, 5}, {W, 5}, {5, -1}, {5, H}})
    {
        SurfaceLocalParameters out = QuadSample(0, 0, false);
        out.output.x = x;
        out.output.y = y;
        const SurfaceLocalParameters before = out;
        EXPECT_FALSE(w.doit(out, r));
        EXPECT_EQ(out.output.color, before.output.color);
        EXPECT_EQ(out.output.opacity, before.output.opacity);
    }
    // The first sample of a pixel remembers the floor; the water is then
    // drawn over it.
    SurfaceLocalParameters first = QuadSample(40, 30, false);
    ASSERT_TRUE(w.doit(first, r));
    ASSERT_NE(w.cache(r), nullptr);
    EXPECT_EQ(w.cache(r)->buffer.GetDepth(40, 30), kFloorDepth);
    r.floor.SetDepth(40, 30, first.output.depth);
    r.floor.SetPixel(40, 30, RGB_Color(first.output.color));
    // A second sample in front of it is shaded against the floor the
    // cache holds, not against the water.
    SurfaceLocalParameters second = QuadSample(40, 30, false);
    second.output.depth = first.output.depth - 2.0f;
    const GFColor expected = TranscribedWater(w, second, r, GFColor(kRedFloor), kFloorDepth);
    ASSERT_TRUE(w.doit(second, r));
    EXPECT_LE(ChannelGap(RGB_Color(second.output.color), RGB_Color(expected)), 2);
    // One behind the water already drawn is transparent with its colour.
    SurfaceLocalParameters behind = QuadSample(40, 30, false);
    behind.output.depth = first.output.depth + 1.0f;
    ASSERT_TRUE(w.doit(behind, r));
    EXPECT_EQ(behind.output.opacity, 0.0f);
    EXPECT_EQ(RGB_Color(behind.output.color), RGB_Color(first.output.color));
    // A sample covering two sub-samples or fewer leaves the cache empty.
    SurfaceLocalParameters thin = QuadSample(41, 30, false);
    thin.output.coverage = 2.0f / 32.0f;
    ASSERT_TRUE(w.doit(thin, r));
    EXPECT_EQ(w.cache(r)->buffer.GetDepth(41, 30), WaterBackgroundCache::Empty);
}

TEST(FresnelWater, TheABufferShowsTheSameWaterAndListsTheBodyWhileEnabled)
{
    AmbientKeeper ambient(GFColor(0.3f, 0.3f, 0.3f));
    PositionalLight sun(Vector3D(-200, -300, 400), GFColor(1, 1, 1), 1.0, true);
    for (bool spots : {false, true})
    {
        WaterPhotometryShader w;
        w.setDeepColor(GFColor(0.0f, 0.15f, 0.3f));
        w.setShallowLighting(spots);
        w.setShallowColorAmplitude(GFColor(0.3f, 0.3f, 0.2f));
        w.SetFace(0, MirrorPicture());
        w.fill_body();
        FloorRenderer z;
        ABufferFloorRenderer a;
        w.prepare_to_draw(nullptr, z);
        w.prepare_to_draw(nullptr, a);
        std::vector<RGB_Color> depthBuffer(size_t(W * H));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                SurfaceLocalParameters s = QuadSample(x, y, spots);
                ASSERT_TRUE(w.doit(s, z));
                depthBuffer[size_t(y * W + x)] = RGB_Color(s.output.color);
                SurfaceLocalParameters sa = QuadSample(x, y, spots);
                ASSERT_TRUE(w.doit(sa, a));
                ASSERT_NE(sa.output.element, nullptr);
                a.buffer.PutABV(x, y, sa.output.element);
            }
        a.buffer.flushCaches(0, W - 1); // by columns
        int worst = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                float o = 0;
                const GFColor c = a.buffer.Look(a.buffer.getPixelInfo(x, y), x, y, o);
                worst = std::max(worst, ChannelGap(RGB_Color(c), depthBuffer[size_t(y * W + x)]));
            }
        EXPECT_LE(worst, 3) << "spots " << spots;
    }

    // Disabled, enabled and deleted between renderings: listed once while
    // enabled, never after.
    const ABS_Water* body;
    {
        WaterPhotometryShader w;
        body = w.body();
        EXPECT_EQ(ListedTimes(body), 1);
        w.notifyShadik(true);
        EXPECT_EQ(ListedTimes(body), 1);
        w.notifyShadik(false);
        EXPECT_EQ(ListedTimes(body), 0);
        w.notifyShadik(true);
        EXPECT_EQ(ListedTimes(body), 1);
    }
    EXPECT_EQ(ListedTimes(body), 0);
}

TEST(FresnelWater, RecordsRoundTripAndVersionZeroHasNoTracks)
{
    WaterPhotometryShader w;
    w.setSurfaceColor(GFColor(0.1f, 0.2f, 0.3f));
    w.setDepth(4.5);
    w.setSnellCoeff(1.5);
    w.setSaturation(2.0);
    w.setShallowLighting(true);
    w.snell_coeff_track().insert_key(new GDoubleAnimatableParameter(5, 1.4));
    ompstream os;
    w.write(os);
    const std::string bytes(os.buffer(), size_t(os.length()));
    ASSERT_EQ(bytes[0], 1);
    WaterPhotometryShader back;
    impstream is(bytes.data(), long(bytes.size()));
    back.read(is);
    EXPECT_EQ(is.bytesLeft(), 0);
    EXPECT_EQ(back.getSnellCoeff(), 1.5);
    EXPECT_EQ(double(back.getDepth()), 4.5);
    EXPECT_TRUE(back.getShallowLighting());
    EXPECT_EQ(back.body()->saturation, 2.0f); // the record follows the fields
    ompstream again;
    back.write(again);
    EXPECT_EQ(std::string(again.buffer(), size_t(again.length())), bytes);

    // Version 0: the same fields, no tracks.
    WaterPhotometryShader plain;
    plain.setSnellCoeff(1.2);
    ompstream full;
    plain.write(full);
    // The nine empty tracks are the tail of the record.
    std::string v0(full.buffer(), size_t(full.length()));
    WaterPhotometryShader probe;
    ompstream tracksOnly;
    probe.write(tracksOnly);
    ompstream head;
    static_cast<EnvironMapShader&>(probe).EnvironMapShader::write(head);
    const size_t fields = 12 + 12 + 7 * 8 + 12 + 4;
    const size_t trackBytes = size_t(tracksOnly.length()) - 1 - size_t(head.length()) - fields;
    v0.resize(v0.size() - trackBytes);
    v0[0] = 0;
    WaterPhotometryShader old;
    old.snell_coeff_track().insert_key(new GDoubleAnimatableParameter(5, 1.4));
    impstream is0(v0.data(), long(v0.size()));
    old.read(is0);
    EXPECT_EQ(is0.bytesLeft(), 0);
    EXPECT_EQ(old.getSnellCoeff(), 1.2);
}

TEST(FresnelWater, AnAttachedObjectIsNotMirrored)
{
    WaterPhotometryShader w;
    scenetest::Tree<RenderableObject> river;
    w.attaching_to_object(&river, true);
    GCollection excluded(4, 4, false);
    w.get_excluded_objects(&excluded);
    EXPECT_GE(excluded.indexOf(&river), 0);
    w.attaching_to_object(&river, true); // twice: still once
    GCollection again(4, 4, false);
    w.get_excluded_objects(&again);
    EXPECT_EQ(again.getCount(), excluded.getCount());
    w.attaching_to_object(&river, false);
}

TEST(FresnelWaterThreads, EachRendererKeepsItsOwnCacheOnItsThread)
{
    // One shader, a renderer per thread as in a threaded rendering: every
    // thread's pixels are those of one thread alone.
    AmbientKeeper ambient(GFColor(0.3f, 0.3f, 0.3f));
    WaterPhotometryShader w;
    w.setDeepColor(GFColor(0.0f, 0.15f, 0.3f));
    w.setShallowLighting(true);
    auto shade = [&](int y0, int y1, std::vector<RGB_Color>& out)
    {
        FloorRenderer r;
        w.prepare_to_draw(nullptr, r);
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < W; ++x)
            {
                // Each pixel twice: the second is shaded against the cache.
                SurfaceLocalParameters s = QuadSample(x, y, true);
                w.doit(s, r);
                r.floor.SetDepth(x, y, s.output.depth);
                r.floor.SetPixel(x, y, RGB_Color(s.output.color));
                SurfaceLocalParameters again = QuadSample(x, y, true);
                again.output.depth -= 1.0f;
                w.doit(again, r);
                out[size_t(y * W + x)] = RGB_Color(again.output.color);
            }
    };
    std::vector<RGB_Color> one(size_t(W * H));
    shade(0, H, one);
    std::vector<RGB_Color> many(size_t(W * H));
    std::vector<std::thread> threads;
    constexpr int kBands = 4;
    for (int t = 0; t < kBands; ++t)
        threads.emplace_back(shade, H * t / kBands, H * (t + 1) / kBands, std::ref(many));
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(many, one);
}

// A water plane over a red-tiled floor beside a hill under a sky, shaded
// pixel by pixel against the depth buffer behind it (the floor, with the
// water thickening from the left shore to the right) and the plane map of
// the mirrored scene. The hill is mirrored strongly near the horizon, the
// floor shows through the shallows and the deep colour takes over where
// the water is deeper. Kept as build/screenshots/aqualume-water.png.
TEST(FresnelWater, APictureOfWaterBesideAHill)
{
    constexpr int PW = 320, PH = 200, Horizon = 70;
    constexpr float WaterDepth = 5.0f, FarDepth = 1e6f;
    AmbientKeeper ambient(GFColor(0.3f, 0.3f, 0.3f));
    PositionalLight sun(Vector3D(-200, 300, 400), GFColor(1, 1, 1), 1.0, true);
    const RGB_Color hill(70, 110, 50);
    auto above = [&](int x, int y)
    {
        const double top = Horizon - 45 * std::exp(-std::pow((x - 240) / 32.0, 2));
        if (y >= top)
            return hill;
        const double t = double(y) / Horizon;
        return RGB_Color(uint8_t(90 + 100 * t), uint8_t(140 + 75 * t), uint8_t(210 + 30 * t));
    };
    auto thickness = [&](int x) { return 0.3 + 24.0 * std::pow(double(x) / PW, 1.5); };

    Z_Buffer behind(PW, PH, AbstractImage::RGB);
    auto* mirror = new PixelMap(PW, PH, AbstractImage::RGB);
    for (int y = 0; y < PH; ++y)
        for (int x = 0; x < PW; ++x)
        {
            if (y < Horizon)
            {
                behind.SetPixel(x, y, above(x, y));
                behind.SetDepth(x, y, FarDepth);
            }
            else
            {
                // Tiles of a floor receding to the horizon.
                const double dist = 1.0 / (y - Horizon + 4);
                const int u = int(std::floor((x - PW / 2.0) * dist * 0.5));
                const int v = int(std::floor(dist * 60));
                behind.SetPixel(x, y,
                                (u + v) % 2 ? RGB_Color(190, 40, 35) : RGB_Color(120, 25, 25));
                behind.SetDepth(x, y, float(WaterDepth + thickness(x)));
            }
            // The plane map holds the scene mirrored about the horizon.
            const int mirrored = std::clamp(2 * Horizon - y, 0, Horizon - 1);
            mirror->set_pixel(x, PH - 1 - y, above(x, mirrored));
        }
    struct : GRenderer
    {
    } r;
    r.setProjectorInfo(rendertest::PixelAlignedView(PW, PH));
    r.setIO(new GRendererZBufferInputOutput(behind), true);

    WaterPhotometryShader w;
    w.setDeepColor(GFColor(0.05f, 0.25f, 0.35f));
    w.SetFace(0, mirror);
    w.prepare_to_draw(nullptr, r);
    PixelMap picture(PW, PH, AbstractImage::RGB);
    for (int y = 0; y < PH; ++y)
        for (int x = 0; x < PW; ++x)
        {
            if (y < Horizon)
            {
                picture.set_pixel(x, y, behind.GetPixel(x, y));
                continue;
            }
            SurfaceLocalParameters s;
            s.output.x = x;
            s.output.y = y;
            s.output.depth = WaterDepth;
            s.output.coverage = 1.0f;
            s.position = Vector3D(x, y, WaterDepth); // world y is the pixel row
            s.normal =
                Vector3D(0.04 * std::sin(x * 0.21 + y * 0.05), 0.04 * std::cos(y * 0.37), 1.0)
                    .normalized();
            // From nearly grazing at the horizon to 50 degrees at the bottom.
            const double theta = (88.0 - 38.0 * (y - Horizon) / (PH - 1 - Horizon)) * kPi / 180;
            s.eye_direction = Vector3D(0, std::sin(theta), std::cos(theta));
            ASSERT_TRUE(w.doit(s, r));
            picture.set_pixel(x, y, RGB_Color(s.output.color));
        }
    // Near the horizon the reflectance is high and the hill's green shows
    // in the water below it; the shallows show the red floor; the deep
    // water its own blue-green.
    EXPECT_GT(w.reflectance(87.0 * kPi / 180), 0.5);
    const RGB_Color mirrored = picture.get_pixel(240, Horizon + 2);
    EXPECT_GT(mirrored.green, mirrored.red);
    EXPECT_GT(mirrored.green, mirrored.blue);
    const RGB_Color shallow = picture.get_pixel(12, PH - 10);
    EXPECT_GT(shallow.red, 1.5 * shallow.green);
    EXPECT_GT(shallow.red, 1.5 * shallow.blue);
    const RGB_Color deep = picture.get_pixel(PW - 12, PH - 10);
    EXPECT_GE(deep.blue, deep.red);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(picture, "aqualume-water"));
}
