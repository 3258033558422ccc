// The water shader: the Fresnel factor against Snell's law, the colour of
// water over what lies behind it, pixels covered once, and its records.
#include "scene3d/shaders/WaterShader.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/Z_Buffer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/shaders/ShadingLight.h"
#include "scene3d/shaders/tests/ShadedSheets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr double kDeg = M_PI / 180.0;
constexpr int kWaterW = 16, kWaterH = 12;

/// The s-polarised amplitude from Snell's law, written from the textbook
/// form (n1 cos θ − n2 cos θt) / (n1 cos θ + n2 cos θt), from air.
double SnellAmplitude(double theta, double n2)
{
    const double t = std::asin(std::sin(theta) / n2);
    return std::fabs((std::cos(theta) - n2 * std::cos(t)) / (std::cos(theta) + n2 * std::cos(t)));
}

/// A renderer drawing into a small depth buffer.
struct DepthTarget
{
    Z_Buffer z{kWaterW, kWaterH};
    GRenderer r;
    DepthTarget()
    {
        r.setProjectorInfo(rendertest::PixelAlignedView(kWaterW, kWaterH));
        r.setIO(new GRendererZBufferInputOutput(z), true);
        r.clear(RGB_Color(0, 0, 0));
    }
};

/// A sample of the pixel seen straight along its normal.
SurfaceLocalParameters Sample(long x, long y, float depth)
{
    SurfaceLocalParameters s;
    s.output.x = x;
    s.output.y = y;
    s.output.depth = depth;
    s.normal = Vector3D(0, 0, -1);
    s.eye_direction = Vector3D(0, 0, -1);
    s.output.color = GFColor(1, 1, 1);
    return s;
}

/// Water that only transmits: no light of its own and no mirror.
std::unique_ptr<WaterShader> DarkWater(float deep_at)
{
    auto water = std::make_unique<WaterShader>();
    water->SetKa(0);
    water->SetKd(0);
    water->SetKs(0);
    water->SetDepth(deep_at);
    water->SetWaterSurfaceColor(RGB_Color(200, 100, 0));
    water->SetWaterDeepColor(RGB_Color(0, 50, 250));
    return water;
}

std::vector<uint8_t> Bytes(opstream& os)
{
    auto& m = static_cast<ompstream&>(os);
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(m.buffer()),
                                reinterpret_cast<const uint8_t*>(m.buffer()) + m.length());
}
} // namespace

TEST(WaterShader, FresnelIsTheAmplitudeOfSnellsLaw)
{
    const struct
    {
        double degrees, value;
    } cases[] = {{0, 0.142857}, {45, 0.230358}, {80, 0.676180}};
    for (const auto& c : cases)
    {
        const double r = WaterShader::Fresnel(c.degrees * kDeg, 4.0 / 3.0);
        EXPECT_NEAR(r, c.value, 1e-6) << c.degrees;
        EXPECT_NEAR(r, SnellAmplitude(c.degrees * kDeg, 4.0 / 3.0), 1e-6) << c.degrees;
    }
    // Grazing views reflect nearly everything; from a denser medium past
    // the critical angle everything is.
    EXPECT_GT(WaterShader::Fresnel(89.9 * kDeg, 4.0 / 3.0), 0.99);
    EXPECT_EQ(WaterShader::Fresnel(80 * kDeg, 0.75), 1.0);
}

TEST(WaterShader, ThicknessTintsWhatLiesBehind)
{
    // Nothing of the water's own light: the colour is (1 − R)·T with R the
    // Fresnel factor along the normal and T the transmitted colour.
    const double keep = 1.0 - (4.0 / 3.0 - 1.0) / (4.0 / 3.0 + 1.0);
    const GFColor surface(RGB_Color(200, 100, 0)), deep(RGB_Color(0, 50, 250));
    const GFColor behind(RGB_Color(40, 80, 120));
    const auto mix = [](const GFColor& a, const GFColor& b, double t)
    {
        return GFColor(float((1 - t) * a.red + t * b.red), float((1 - t) * a.green + t * b.green),
                       float((1 - t) * a.blue + t * b.blue));
    };
    const GFColor half_body = mix(surface, deep, 0.5);
    const struct
    {
        float deep_at, thickness;
        GFColor transmitted;
    } cases[] = {
        {0, 5, deep},                         // any water is deep when deep at is 0
        {0, 0, behind},                       // no water lets all through
        {30, 30, deep},                       // deep at reached
        {30, 60, deep},                       // and beyond
        {30, 15, mix(behind, half_body, 0.5)} // smoothstep of one half is one half
    };
    for (const auto& c : cases)
    {
        DepthTarget t;
        t.r.putPixel(3, 4, 50.0f, static_cast<RGB_Color>(behind));
        auto water = DarkWater(c.deep_at);
        water->prepare_to_draw(nullptr, t.r);
        SurfaceLocalParameters s = Sample(3, 4, 50.0f - c.thickness);
        ASSERT_TRUE(water->doit(s, t.r));
        water->relax_after_draw(nullptr, t.r);
        EXPECT_NEAR(s.output.color.red, keep * c.transmitted.red, 1e-5)
            << c.deep_at << " " << c.thickness;
        EXPECT_NEAR(s.output.color.green, keep * c.transmitted.green, 1e-5)
            << c.deep_at << " " << c.thickness;
        EXPECT_NEAR(s.output.color.blue, keep * c.transmitted.blue, 1e-5)
            << c.deep_at << " " << c.thickness;
    }
}

TEST(WaterShader, SamplesOutsideThePictureOrBelowRefractionOneStayFinite)
{
    DepthTarget t;
    WaterShader water;
    water.SetCRefraction(0.75f);
    water.prepare_to_draw(nullptr, t.r);
    SurfaceLocalParameters outside = Sample(kWaterW, 0, 1.0f);
    EXPECT_FALSE(water.doit(outside, t.r));
    EXPECT_EQ(outside.output.color.red, 1.0f);
    SurfaceLocalParameters slanted = Sample(2, 2, 1.0f);
    slanted.eye_direction = Vector3D(std::sin(80 * kDeg), 0, -std::cos(80 * kDeg));
    ASSERT_TRUE(water.doit(slanted, t.r));
    EXPECT_TRUE(std::isfinite(slanted.output.color.red));
    EXPECT_TRUE(std::isfinite(slanted.output.color.green));
    EXPECT_TRUE(std::isfinite(slanted.output.color.blue));
    water.relax_after_draw(nullptr, t.r);
}

TEST(WaterShader, CoveredPixelsStayCoveredWhileAnyThreadDraws)
{
    DepthTarget t;
    auto water = DarkWater(30);
    water->prepare_to_draw(nullptr, t.r); // a first thread
    SurfaceLocalParameters first = Sample(5, 6, 20.0f);
    ASSERT_TRUE(water->doit(first, t.r));
    t.r.putPixel(5, 6, 20.0f, static_cast<RGB_Color>(first.output.color));
    water->prepare_to_draw(nullptr, t.r);  // a second one joins
    water->relax_after_draw(nullptr, t.r); // the first is done
    water->prepare_to_draw(nullptr, t.r);  // a third joins
    SurfaceLocalParameters second = Sample(5, 6, 10.0f);
    ASSERT_TRUE(water->doit(second, t.r));
    EXPECT_EQ(second.output.opacity, 0.0f);
    EXPECT_EQ(static_cast<RGB_Color>(second.output.color), t.r.getOldColor(5, 6));
    water->relax_after_draw(nullptr, t.r);
    water->relax_after_draw(nullptr, t.r);

    // A new rendering starts clear.
    water->prepare_to_draw(nullptr, t.r);
    SurfaceLocalParameters again = Sample(5, 6, 10.0f);
    ASSERT_TRUE(water->doit(again, t.r));
    EXPECT_EQ(again.output.opacity, 1.0f);
    water->relax_after_draw(nullptr, t.r);
}

TEST(WaterShader, RecordsOfEveryVersionRead)
{
    WaterShader water;
    water.SetWaterSurfaceColor(RGB_Color(1, 2, 3));
    water.SetWaterDeepColor(RGB_Color(4, 5, 6));
    water.SetDepth(12.5f);
    water.SetCRefraction(1.5f);
    water.SetReflectionIntensity(0.75f);
    ompstream os;
    water.write(os);
    const std::vector<uint8_t> bytes = Bytes(os);
    EXPECT_EQ(bytes[0], 5);
    {
        WaterShader back;
        impstream is(bytes.data(), long(bytes.size()));
        back.read(is);
        EXPECT_EQ(is.tellg(), long(bytes.size()));
        EXPECT_EQ(back.get_WaterColorSurface(), RGB_Color(1, 2, 3));
        EXPECT_EQ(back.get_WaterColorDeep(), RGB_Color(4, 5, 6));
        EXPECT_EQ(back.get_WaterDeepAt(), 12.5f);
        EXPECT_EQ(back.GetCRefraction(), 1.5f);
        EXPECT_EQ(back.GetReflectionIntensity(), 0.75f);
        EXPECT_EQ(back.GetType(), EnvironMapShader::PlaneMap);
    }

    // Version 1: the base shader, the colour, six numbers of which the
    // fourth was the depth, a word.
    ompstream old;
    old.writeByte(1);
    Shader base(Shader::MaterialShader, "lake");
    base.write(old);
    old << RGB_Color(10, 20, 30);
    for (float f : {1.0f, 2.0f, 3.0f, 7.0f, 5.0f, 6.0f})
        old << f;
    old.writeWord(9);
    const std::vector<uint8_t> first = Bytes(old);
    WaterShader from_first;
    impstream is(first.data(), long(first.size()));
    from_first.read(is);
    EXPECT_EQ(is.tellg(), long(first.size()));
    EXPECT_EQ(from_first.get_WaterDeepAt(), 21.0f);
    EXPECT_EQ(from_first.get_WaterColorDeep(), RGB_Color(10, 20, 30));
    EXPECT_EQ(from_first.GetCRefraction(), 4.0f / 3.0f);
    EXPECT_EQ(from_first.getType(), Shader::PhotometricShader);

    // A depth that is not a number is refused.
    ompstream bad;
    bad.writeByte(2);
    base.write(bad);
    bad << RGB_Color(1, 1, 1) << RGB_Color(2, 2, 2) << std::numeric_limits<float>::quiet_NaN()
        << 0.0f << 0.0f;
    const std::vector<uint8_t> refused = Bytes(bad);
    WaterShader target;
    impstream bis(refused.data(), long(refused.size()));
    EXPECT_THROW(target.read(bis), InvalidPStream_Exception);
    EXPECT_EQ(target.get_WaterDeepAt(), 30.0f);
}

TEST(WaterThreads, ASecondWaterPolygonOverACoveredPixelAddsNothing)
{
    // Far water over the whole picture, nearer water over its left half:
    // the nearer adds nothing where the far one covered the pixels, whether
    // it is a polygon of the same object or of another object drawn later
    // with the same shader.
    const GFColor saved = ShadingLight::Ambient();
    ShadingLight::Ambient(GFColor(0.5f, 0.5f, 0.5f));
    const sheets::Quad far{0, 0, kWaterW * 4, kWaterH * 4, 40, 0, 1, 1, 0};
    const sheets::Quad near{0, 0, kWaterW * 2, kWaterH * 4, 20, 0, 1, 1, 0};
    for (int threads : {1, 7})
    {
        sheets::SheetObject one({far});
        one.attach(new WaterShader);
        const PixelMap alone = sheets::Render(one, kWaterW * 4, kWaterH * 4, threads);
        sheets::SheetObject two({far, near});
        two.attach(new WaterShader);
        const PixelMap both = sheets::Render(two, kWaterW * 4, kWaterH * 4, threads);
        sheets::SheetObject first({far}), second({near});
        first.attach(new WaterShader);
        second.borrow_shaders(first.get_shaders());
        // The list is drawn from its first object on.
        const PixelMap shared =
            sheets::Render({&first, &second}, kWaterW * 4, kWaterH * 4, threads);
        second.borrow_shaders(nullptr);
        for (const PixelMap* picture : {&both, &shared})
        {
            int differing = 0;
            for (int y = 0; y < alone.get_height(); ++y)
                for (int x = 0; x < alone.get_width(); ++x)
                    differing += !(alone.get_pixel(x, y) == picture->get_pixel(x, y));
            EXPECT_EQ(differing, 0) << threads << " threads";
        }
        EXPECT_NE(alone.get_pixel(kWaterW, kWaterH), RGB_Color(0, 0, 0)) << threads << " threads";
    }
    ShadingLight::Ambient(saved);
}

TEST(WaterShader, CoverageBufferSamplesCarryTheWaterVolume)
{
    // Into a coverage buffer the sample's opacity is the Fresnel factor and
    // a water volume of the shader's colours rides with it when deep at is
    // positive.
    for (float deep_at : {25.0f, 0.0f})
    {
        A_Buffer a(kWaterW, kWaterH);
        a.ClearBuffer(RGB_Color(0, 0, 0));
        GRenderer r;
        r.setProjectorInfo(rendertest::PixelAlignedView(kWaterW, kWaterH));
        r.setIO(new GRendererABufferInputOutput(a), true);
        auto water = DarkWater(deep_at);
        water->prepare_to_draw(nullptr, r);
        SurfaceLocalParameters s = Sample(4, 4, 10.0f);
        ASSERT_TRUE(water->doit(s, r));
        EXPECT_NEAR(s.output.opacity, 1.0 / 7.0, 1e-6) << deep_at;
        auto* volume = dynamic_cast<ABV_PWater*>(s.output.element);
        EXPECT_EQ(volume != nullptr, deep_at > 0) << deep_at;
        if (volume)
        {
            ASSERT_NE(volume->body, nullptr);
            EXPECT_EQ(volume->body->depth_scale, deep_at);
            EXPECT_EQ(static_cast<RGB_Color>(volume->body->deep_color), RGB_Color(0, 50, 250));
            EXPECT_EQ(static_cast<RGB_Color>(volume->body->shallow_color), RGB_Color(200, 100, 0));
        }
        // A second layer over the same pixel is still drawn: the buffer
        // sorts the layers itself.
        r.putPoint(s.output);
        SurfaceLocalParameters again = Sample(4, 4, 5.0f);
        ASSERT_TRUE(water->doit(again, r));
        EXPECT_GT(again.output.opacity, 0.0f);
        r.putPoint(again.output);
        water->relax_after_draw(nullptr, r);
    }
}

namespace
{
/// Water that counts the samples reaching it with an element already
/// riding on them (left over from an earlier pixel) and the volumes made.
class WaterWatchingElements : public WaterShader
{
public:
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override
    {
        if (s.output.element)
            ++arrivedWithElement;
        const bool done = WaterShader::doit(s, renderer);
        if (dynamic_cast<ABV_PWater*>(s.output.element))
            ++volumes;
        return done;
    }
    std::atomic<int> arrivedWithElement{0};
    std::atomic<int> volumes{0};
};
} // namespace

TEST(WaterThreads, WaterRenderedThroughTheABufferMakesAVolumePerSample)
{
    // Water carrying its volume, through the A-buffer: every sample reaches
    // the shader bare and gets a volume of its own (one left over from an
    // earlier pixel would be put into two pixels, and freed while a pixel
    // still lists it), and flat water gives one colour everywhere, on any
    // number of threads.
    const GFColor saved = ShadingLight::Ambient();
    ShadingLight::Ambient(GFColor(0.5f, 0.5f, 0.5f));
    const sheets::Quad waterQuad{0, 0, kWaterW * 4, kWaterH * 4, 20, 0, 1, 1, 0};
    std::vector<PixelMap> pictures;
    for (int threads : {1, 7})
    {
        sheets::SheetObject waterSheet({waterQuad});
        auto* water = new WaterWatchingElements;
        water->SetKa(1);
        water->SetKd(0);
        water->SetKs(0);
        water->SetDepth(25.0f);
        water->SetWaterSurfaceColor(RGB_Color(200, 100, 0));
        water->SetWaterDeepColor(RGB_Color(0, 50, 250));
        waterSheet.attach(water);
        pictures.push_back(sheets::Render(waterSheet, kWaterW * 4, kWaterH * 4, threads, true));
        EXPECT_EQ(water->arrivedWithElement.load(), 0) << threads << " threads";
        EXPECT_GE(water->volumes.load(), kWaterW * 4 * kWaterH * 4) << threads << " threads";
    }
    const RGB_Color middle = pictures[0].get_pixel(kWaterW * 2, kWaterH * 2);
    EXPECT_NE(middle, RGB_Color(0, 0, 0));
    for (const PixelMap& picture : pictures)
    {
        int differing = 0;
        for (int y = 0; y < picture.get_height(); ++y)
            for (int x = 0; x < picture.get_width(); ++x)
                differing += !(picture.get_pixel(x, y) == middle);
        EXPECT_EQ(differing, 0);
    }
    ShadingLight::Ambient(saved);
}
