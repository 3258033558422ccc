// The advanced texture shaders: super-sampling's look-ups and weights,
// soft borders across tile edges, masks and picture opacity, the filters
// rebuilt when a view port starts a rendering, records of every version and
// of the older names, and a super-sampled picture that does not depend on
// the number of rendering threads.
#include "scene3d/shaders/AdvancedTextureShader.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMapTools.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/PyramidalFilter.h"
#include "scene3d/shaders/tests/ShadedSheets.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using sheets::Holding;
using sheets::Seeded;

namespace
{
class PlainTextureRenderer : public GRenderer
{
};

PixelMap Filled(int w, int h, const RGB_Color& c)
{
    PixelMap m(w, h, AbstractImage::RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.set_pixel(x, y, c);
    return m;
}

void ExpectColor(const GFColor& actual, const GFColor& expected, double tolerance = 1e-5)
{
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
}

/// A shader whose look-ups are counted: each gives the colour its number
/// picks and records the texel-to-pixel ratio it was handed.
class CountingShader : public AdvancedTextureShader
{
public:
    using AdvancedTextureShader::AdvancedTextureShader;
    GFColor get_texture_color_at_ratio(SurfaceLocalParameters&, GRenderer&, float, float,
                                       float& alpha, float ratio) override
    {
        alpha = 0.0f;
        ratios.push_back(ratio);
        return colour(int(ratios.size()) - 1);
    }
    std::function<GFColor(int)> colour;
    std::vector<float> ratios;
};
} // namespace

// The footprint decides the count: g below 1 is one look-up and four of
// weight 0 over X = 1; above the largest count 16 it is 61 look-ups of
// weight 1 and four of weight 0 over X = 61. Every look-up gets the same
// texel-to-pixel ratio, the sample's own.
TEST(AdvancedTextureShader, SuperSamplingCountsItsLookUpsAndWeights)
{
    PixelMap picture = Seeded(4, 4, AbstractImage::RGB, 1);
    PlainTextureRenderer r;
    struct Case
    {
        const char* what;
        float scale;
        size_t lookups;
        int weighted; // look-ups whose weight is 1
    };
    for (const Case& c : {Case{"g below 1", 1e-4f, 5, 1}, Case{"g above 16", 1.0f, 65, 61}})
    {
        SCOPED_TRACE(c.what);
        CountingShader shader(Holding(&picture),
                              new AdvancedMappingParameters(c.scale, c.scale, 0, 0, 0));
        shader.set_filtering_method(TextureShader::BoxFiltered);
        shader.set_supersampling(2);
        shader.update_internal_parameters();
        // Weighted look-ups give 1, the others a colour that would show.
        shader.colour = [&](int i) { return i < c.weighted ? GFColor(1, 1, 1) : GFColor(9, 9, 9); };
        // Tangents of nothing leave the pixel steps at (1, 0) and (0, 1).
        SurfaceLocalParameters s;
        s.u = 0.3f;
        s.v = 0.6f;
        ASSERT_TRUE(shader.doit(s, r));
        EXPECT_EQ(shader.ratios.size(), c.lookups);
        ExpectColor(s.output.color, GFColor(1, 1, 1));
        const double f = double(c.scale) * c.scale; // the footprint's area
        for (float ratio : shader.ratios)
            EXPECT_FLOAT_EQ(ratio, float(1.0 / (f * 8 * 2 + 1e-12)));
    }

    // Without super-sampling, one look-up with no ratio.
    CountingShader plain(Holding(&picture), nullptr);
    plain.colour = [](int) { return GFColor(0.5f, 0.5f, 0.5f); };
    SurfaceLocalParameters s;
    ASSERT_TRUE(plain.doit(s, r));
    EXPECT_EQ(plain.ratios, std::vector<float>{TextureShader::NoTexelRatio});

    // Super-sampling without a picture leaves the sample alone.
    AdvancedTextureShader empty(PixelMapLocation(), nullptr);
    empty.set_filtering_method(TextureShader::BoxFiltered);
    empty.set_supersampling(2);
    s.output.color = GFColor(0.25f, 0.5f, 0.75f);
    EXPECT_FALSE(empty.doit(s, r));
    ExpectColor(s.output.color, GFColor(0.25f, 0.5f, 0.75f));
}

// The rate sets the box filter's block; filters are rebuilt only when a
// software rendering of a view port that is no preview starts.
TEST(AdvancedTextureShader, RateAndFiltersFollowRenderingStarts)
{
    PixelMap picture = Seeded(64, 64, AbstractImage::RGB, 2);
    AdvancedTextureShader shader(Holding(&picture), nullptr);
    struct Rate
    {
        double rate;
        float relative;
    };
    for (const Rate& c : {Rate{0.5, 0.0f}, Rate{1.0, 0.0f}, Rate{2.0, 0.25f}, Rate{4.0, 0.375f}})
    {
        shader.set_supersampling(c.rate);
        shader.update_internal_parameters();
        EXPECT_EQ(shader.get_anti_aliasing(), c.relative) << c.rate;
    }

    shader.set_filtering_method(TextureShader::BoxFiltered);
    shader.set_supersampling(2);
    WorldViewPort port;
    ViewPortSettings::Reason_BaseInfo info{&port};
    for (RendererType type : {RendererType::OpenGL, RendererType::Wireframe})
    {
        port.set_renderer_type(type);
        ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawObjects, &info);
        EXPECT_FALSE(shader.get_filtered_picture());
    }
    port.set_renderer_type(RendererType::SoftwarePixel);
    ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawObjects, &info);
    ASSERT_TRUE(shader.get_filtered_picture());
    EXPECT_EQ(shader.get_block_size(), 17); // trunc(64 · 0.25 + 1)

    // Neither super-sampling nor another method: no filters at all.
    shader.set_supersampling(0);
    ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawObjects, &info);
    EXPECT_FALSE(shader.get_filtered_picture());
    EXPECT_FALSE(shader.get_pyramid());
    // The pyramid learns the linear mapping.
    shader.set_filtering_method(TextureShader::Pyramidal);
    ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawObjects, &info);
    EXPECT_TRUE(shader.get_pyramid());
}

// With soft border b the picture's part beyond 1/(1 + b) fades in over its
// first b: u = 0.1 with b = 0.25 blends the look-ups at 0.08 and 0.864.
TEST(AdvancedTextureShader, SoftBordersFadeTheFarMarginIn)
{
    PixelMap picture = Seeded(64, 8, AbstractImage::RGB, 3);
    AdvancedTextureShader shader(Holding(&picture), nullptr);
    shader.set_filtering_method(TextureShader::Bilinear);
    shader.set_x_soft_border(0.25f);
    PlainTextureRenderer r;
    SurfaceLocalParameters s;
    float alpha;
    const float v = 0.4f;
    const auto plain = [&](float u)
    { return PixelMapTools::BilinearApproximation(picture, u, v, false); };
    const float m = 0.32f * 0.32f * (3 - 2 * 0.32f);
    ExpectColor(shader.get_texture_color(s, r, 0.1f, v, alpha),
                plain(0.08f) * m + plain(0.864f) * (1 - m));
    // Beyond the border one look-up, at u/(1 + b).
    ExpectColor(shader.get_texture_color(s, r, 0.75f, v, alpha), plain(0.6f));
    // Border 0: the plain look-up.
    shader.set_x_soft_border(0);
    ExpectColor(shader.get_texture_color(s, r, 0.1f, v, alpha), plain(0.1f));
    // Along v the same.
    shader.set_y_soft_border(0.25f);
    const auto plainV = [&](float t)
    { return PixelMapTools::BilinearApproximation(picture, 0.5f, t, false); };
    ExpectColor(shader.get_texture_color(s, r, 0.5f, 0.1f, alpha),
                plainV(0.08f) * m + plainV(0.864f) * (1 - m));
}

// A picture whose left and right margins differ, tiled along u: with soft
// border 0.2 the colour changes no more across a tile edge than inside a
// tile; without it the edge jumps.
TEST(AdvancedTextureShader, SoftBordersHideTheTileEdges)
{
    PixelMap picture(64, 4, AbstractImage::RGB);
    std::mt19937 rng(4);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int ramp = x * 4 + int(rng() % 8);
            picture.set_pixel(x, y, RGB_Color(uint8_t(ramp), uint8_t(255 - ramp), 128));
        }
    PlainTextureRenderer r;
    const auto largestSteps = [&](float border, double& acrossEdge, double& inside)
    {
        AdvancedTextureShader shader(Holding(&picture),
                                     new AdvancedMappingParameters(1, 1, 0, 0, 0));
        shader.set_filtering_method(TextureShader::Bilinear);
        shader.set_x_soft_border(border);
        acrossEdge = inside = 0;
        constexpr int kSteps = 512;
        GFColor before;
        for (int i = 0; i <= 3 * kSteps; ++i)
        {
            SurfaceLocalParameters s;
            s.u = float(i) / kSteps + 0.5f / kSteps; // never on an edge itself
            s.v = 0.5f;
            shader.doit(s, r);
            const GFColor c = s.output.color;
            if (i > 0)
            {
                const double step =
                    std::max({std::fabs(c.red - before.red), std::fabs(c.green - before.green)});
                double& largest = i % kSteps == 0 ? acrossEdge : inside;
                largest = std::max(largest, step);
            }
            before = c;
        }
    };
    double edge, inside;
    largestSteps(0.2f, edge, inside);
    EXPECT_LE(edge, inside);
    largestSteps(0.0f, edge, inside);
    EXPECT_GT(edge, 10 * inside);
}

// Black texels are holes: the opacity is the weight on the others (set,
// not multiplied), the colour their mean.
TEST(AdvancedTextureShader, MaskedHolesAndPictureOpacity)
{
    PixelMap picture(2, 2, AbstractImage::RGB);
    picture.set_pixel(0, 0, RGB_Color(200, 100, 50));
    picture.set_pixel(1, 0, RGB_Color(100, 100, 100));
    picture.set_pixel(0, 1, RGB_Color(0, 200, 0));
    picture.set_pixel(1, 1, RGB_Color(0, 0, 0));
    AdvancedMaskedTextureShader masked(Holding(&picture), nullptr);
    EXPECT_TRUE(masked.isTranslucent());
    PlainTextureRenderer r;
    struct Case
    {
        float u, v;
        float opacity;
        GFColor colour;
    };
    for (const Case& c : {Case{0, 0, 1.0f, GFColor(RGB_Color(200, 100, 50))},
                          Case{0.5f, 0.5f, 0.75f,
                               (GFColor(RGB_Color(200, 100, 50)) +
                                GFColor(RGB_Color(100, 100, 100)) + GFColor(RGB_Color(0, 200, 0))) /
                                   3.0f}})
    {
        SurfaceLocalParameters s;
        s.u = c.u;
        s.v = c.v;
        s.output.opacity = 0.5f;
        ASSERT_TRUE(masked.doit(s, r));
        EXPECT_FLOAT_EQ(s.output.opacity, c.opacity) << c.u;
        ExpectColor(s.output.color, c.colour);
    }
    masked.update_filter();
    EXPECT_TRUE(dynamic_cast<MaskedPyramidalFilter*>(masked.get_pyramid()));

    // Picture opacity: white leaves opacity and colour, black makes the
    // sample clear, through each of its paths.
    PixelMap white = Filled(8, 8, RGB_Color(255, 255, 255));
    PixelMap black = Filled(8, 8, RGB_Color(0, 0, 0));
    struct Path
    {
        const char* what;
        unsigned method;
        float scale;
        bool filters;
    };
    for (const Path& p : {Path{"pyramid", TextureShader::Pyramidal, 2.0f, true},
                          Path{"bilinear cell", TextureShader::Pyramidal, 0.0f, false},
                          Path{"the texture's look-up", TextureShader::Bilinear, 2.0f, false},
                          Path{"super-sampled", TextureShader::BoxFiltered, 2.0f, true}})
        for (PixelMap* m : {&white, &black})
        {
            SCOPED_TRACE(p.what);
            PictureOpacityShader opacity(Holding(m), nullptr);
            EXPECT_EQ(opacity.getType(), PictureOpacityShader::OpacityShader);
            opacity.set_filtering_method(int(p.method));
            opacity.set_pyramidal_scale(p.scale);
            if (p.method == TextureShader::BoxFiltered)
                opacity.set_supersampling(2);
            if (p.filters)
            {
                opacity.update_internal_parameters();
                opacity.update_filter();
            }
            EXPECT_EQ(bool(opacity.get_pyramid()),
                      p.method == TextureShader::Pyramidal && p.filters);
            SurfaceLocalParameters s;
            s.u = s.v = 0.3f;
            s.output.color = GFColor(0.1f, 0.2f, 0.3f);
            s.output.opacity = 0.8f;
            ASSERT_TRUE(opacity.doit(s, r));
            EXPECT_NEAR(s.output.opacity, m == &white ? 0.8f : 0.0f, 1e-5);
            ExpectColor(s.output.color, GFColor(0.1f, 0.2f, 0.3f));
        }
    // Without a picture the sample stays.
    PictureOpacityShader none;
    SurfaceLocalParameters s;
    EXPECT_FALSE(none.doit(s, r));
    EXPECT_EQ(s.output.opacity, 1.0f);
}

// Alpha is a transparency: the opacity is multiplied by 1 − alpha, in the
// plain path and averaged over the super-sampled look-ups.
TEST(AdvancedTextureShader, PictureAlphaScalesTheOpacity)
{
    PixelMap picture(4, 4, AbstractImage::RGBAlpha);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture.set_pixel(x, y, RGBA_Color(10, 20, 30, 51)); // alpha 0.2
    PlainTextureRenderer r;
    for (double rate : {0.0, 2.0})
    {
        AdvancedTextureShader shader(Holding(&picture),
                                     new AdvancedMappingParameters(0.5f, 0.5f, 0, 0, 0));
        shader.set_filtering_method(TextureShader::BoxFiltered);
        shader.set_use_alpha(true);
        shader.set_supersampling(rate);
        shader.update_internal_parameters();
        SurfaceLocalParameters s;
        s.u = s.v = 0.4f;
        ASSERT_TRUE(shader.doit(s, r));
        EXPECT_NEAR(s.output.opacity, 0.8f, 1e-5) << rate;
        ExpectColor(s.output.color, GFColor(RGB_Color(10, 20, 30)), 1e-5);
    }
}

namespace
{
std::string Bytes(const ompstream& os)
{
    return std::string(os.buffer(), size_t(os.length()));
}

/// A pointer record of the class name with the body.
std::string Record(const char* className, const std::function<void(opstream&)>& body)
{
    scenetest::FixtureRecord record(className, body);
    ompstream os;
    os.writeStreamablePointer(&record, true);
    return Bytes(os);
}

template <class T> std::unique_ptr<T, void (*)(GStreamable*)> ReadRecord(const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    GStreamable* o = is.readPointer();
    EXPECT_EQ(is.tellg(), long(bytes.size()));
    return std::unique_ptr<T, void (*)(GStreamable*)>(dynamic_cast<T*>(o), &GStreamable::destroy);
}
} // namespace

// Records of each version and of the older names read into the advanced
// shaders, and what is written reads back the same.
TEST(AdvancedTextureShader, RecordsOfEveryVersionAndOldName)
{
    const char* file = "stored-picture.tga"; // no such picture: none is read
    TextureShader base(file, new AdvancedMappingParameters(2, 3, 0.5f, 0.25f, 0));
    base.set_filtering_method(TextureShader::BoxFiltered);
    base.set_pyramidal_scale(1.5f);
    const auto texture = [&](opstream& os) { base.write(os); };
    struct Case
    {
        const char* stem;
        const char* name;
        std::function<void(opstream&)> body;
        float x_border, y_border;
        double rate;
        double max_samples;
        const type_info& type;
    };
    const Case cases[] = {
        {"TextureShader-v9", "TextureShader", texture, 0, 0, 0, 16,
         AdvancedTextureShader::gTypeInfo_},
        {"CubeFacesTextureShader-v9", "CubeFacesTextureShader", texture, 0, 0, 0, 16,
         AdvancedTextureShader::gTypeInfo_},
        {"AdvancedTextureShader-v0", "AdvancedTextureShader",
         [&](opstream& os)
         {
             os.writeByte(0);
             base.write(os);
             os.writeWord(1);
         },
         0.1f, 0.1f, 0, 16, AdvancedTextureShader::gTypeInfo_},
        {"AdvancedTextureShader-v1", "AdvancedTextureShader",
         [&](opstream& os)
         {
             os.writeByte(1);
             base.write(os);
             os << 0.125f << 0.25f;
         },
         0.125f, 0.25f, 0, 16, AdvancedTextureShader::gTypeInfo_},
        {"AdvancedTextureShader-v2", "AdvancedTextureShader",
         [&](opstream& os)
         {
             os.writeByte(2);
             base.write(os);
             os << 0.125f << 0.25f;
             os.writeDWord(250);
         },
         0.125f, 0.25f, 2.5, 16, AdvancedTextureShader::gTypeInfo_},
        {"MaskedTextureShader-v9", "MaskedTextureShader", texture, 0, 0, 0, 16,
         AdvancedMaskedTextureShader::gTypeInfo_},
        {"PictureOpacityShader-v0", "PictureOpacityShader",
         [&](opstream& os)
         {
             os.writeByte(0);
             base.write(os);
         },
         0, 0, 0, 16, PictureOpacityShader::gTypeInfo_},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stem);
        storedfiles::KeepRecord(c.stem, c.name, c.body);
        auto shader = ReadRecord<AdvancedTextureShader>(Record(c.name, c.body));
        ASSERT_TRUE(shader);
        EXPECT_EQ(&shader->getTypeInfo_(), &c.type);
        EXPECT_EQ(shader->get_x_soft_border(), c.x_border);
        EXPECT_EQ(shader->get_y_soft_border(), c.y_border);
        EXPECT_DOUBLE_EQ(shader->get_supersampling(), c.rate);
        EXPECT_EQ(shader->get_max_samples(), c.max_samples);
        EXPECT_EQ(shader->get_filtering_method(), unsigned(TextureShader::BoxFiltered));
        EXPECT_EQ(shader->get_pyramidal_scale(), 1.5f);
        EXPECT_EQ(shader->get_mapping()->get_y_scale(), 3.0f);
        EXPECT_EQ(shader->getType(), c.type == PictureOpacityShader::gTypeInfo_
                                         ? PictureOpacityShader::OpacityShader
                                         : Shader::MappingShader);
    }

    // The current versions go round whole, each under its own class.
    AdvancedTextureShader advanced(file, 2, 3, 0.5f, 0.25f, 0);
    advanced.set_x_soft_border(0.2f);
    advanced.set_supersampling(3);
    advanced.set_max_samples(24.7);
    EXPECT_EQ(advanced.get_max_samples(), 24);
    AdvancedMaskedTextureShader masked(file);
    masked.set_y_soft_border(0.3f);
    PictureOpacityShader opacity(file);
    opacity.set_supersampling(1.5);
    for (AdvancedTextureShader* s : {&advanced, static_cast<AdvancedTextureShader*>(&masked),
                                     static_cast<AdvancedTextureShader*>(&opacity)})
    {
        ompstream os;
        os.writeStreamablePointer(s, true);
        const std::string bytes = Bytes(os);
        const std::string stem = std::string(s->getClassName()) + "-current";
        storedfiles::KeepRecord(stem, s->getClassName(), [&](opstream& o) { s->write(o); });
        auto back = ReadRecord<AdvancedTextureShader>(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(&back->getTypeInfo_(), &s->getTypeInfo_());
        ompstream again;
        again.writeStreamablePointer(back.get(), true);
        EXPECT_EQ(Bytes(again), bytes) << stem;
        std::unique_ptr<GStreamable, void (*)(GStreamable*)> copy(s->clone(true),
                                                                  &GStreamable::destroy);
        EXPECT_EQ(&copy->getTypeInfo_(), &s->getTypeInfo_());
    }

    // A plain texture shader's record names its old class and reads into
    // an advanced one.
    ompstream os;
    os.writeStreamablePointer(&base, true);
    auto read = ReadRecord<AdvancedTextureShader>(Bytes(os));
    ASSERT_TRUE(read);
    EXPECT_EQ(&read->getTypeInfo_(), &AdvancedTextureShader::gTypeInfo_);

    // A later version and records cut short are refused.
    ompstream later;
    later.writeByte(4);
    base.write(later);
    AdvancedTextureShader refused;
    impstream laterStream(later.buffer(), later.length());
    EXPECT_THROW(refused.read(laterStream), GException);
    ompstream current;
    advanced.write(current);
    const std::string whole = Bytes(current);
    for (size_t cut = 0; cut < whole.size(); cut += 5)
    {
        AdvancedTextureShader damaged;
        impstream is(whole.data(), long(cut));
        EXPECT_THROW(damaged.read(is), GException) << cut;
    }
}

namespace
{
/// Colours of one sample a pixel of a sheet across a pixel-aligned view,
/// shaded by one shader on `threads` threads at once, each with a renderer
/// of its own, as rendering threads shade.
std::vector<GFColor> ShadedOnThreads(Shader& shader, int threads, int W, int H)
{
    std::vector<SurfaceLocalParameters> samples;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            SurfaceLocalParameters s;
            s.position = Vector3D(x + 0.5, y + 0.5, 10);
            s.normal = Vector3D(0, 0, -1);
            s.dPdu = Vector3D(W / 2.0, 0, 0);
            s.dPdv = Vector3D(0, -H / 3.0, 0);
            s.u = float((x + 0.5) / W * 2);
            s.v = float(3 - (y + 0.5) / H * 3);
            samples.push_back(s);
        }
    const size_t share = (samples.size() + size_t(threads) - 1) / size_t(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back(
            [&, i]
            {
                rendertest::TestRenderer r(W, H);
                const size_t end = std::min(samples.size(), share * size_t(i + 1));
                for (size_t k = share * size_t(i); k < end; ++k)
                    shader.doit(samples[k], r);
            });
    for (std::thread& t : workers)
        t.join();
    std::vector<GFColor> colours;
    for (const SurfaceLocalParameters& s : samples)
        colours.push_back(s.output.color);
    return colours;
}
} // namespace

// Super-sampled with soft borders, the colours are the same to the last
// bit on one thread and on seven; through a view port, whose rendering
// start builds the filters, the pictures are alike too.
TEST(AdvancedTextureShader, SuperSampledPictureDoesNotDependOnThreads)
{
    constexpr int W = 96, H = 64;
    PixelMap picture = Seeded(32, 32, AbstractImage::RGB, 5);
    sheets::SheetObject sheet({sheets::Quad{4, 4, 92, 60, 10, 0, 2.0, 3.0, 0.0, 6}});
    auto* shader =
        new AdvancedTextureShader(Holding(&picture), new AdvancedMappingParameters(1, 1, 0, 0, 0));
    shader->set_filtering_method(TextureShader::BoxFiltered);
    shader->set_supersampling(2);
    shader->set_x_soft_border(0.2f);
    shader->set_y_soft_border(0.2f);
    sheet.attach(shader);
    const PixelMap one = sheets::Render(sheet, W, H, 1);
    // The rendering's start built the filtered picture.
    ASSERT_TRUE(shader->get_filtered_picture());

    const std::vector<GFColor> single = ShadedOnThreads(*shader, 1, W, H);
    const std::vector<GFColor> seven = ShadedOnThreads(*shader, 7, W, H);
    ASSERT_EQ(single.size(), seven.size());
    long differing = 0;
    for (size_t i = 0; i < single.size(); ++i)
        differing += std::memcmp(&single[i], &seven[i], sizeof(GFColor)) != 0;
    EXPECT_EQ(differing, 0);

    // The view port's strips place samples a rounding apart: its pictures
    // agree to a level.
    const PixelMap strips = sheets::Render(sheet, W, H, 7);
    long apart = 0, inside = 0, textured = 0;
    const RGB_Color background = one.get_pixel(0, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const RGB_Color a = one.get_pixel(x, y), b = strips.get_pixel(x, y);
            apart += std::max({std::abs(a.red - b.red), std::abs(a.green - b.green),
                               std::abs(a.blue - b.blue)}) > 1;
            if (x > 8 && x < 88 && y > 8 && y < 56)
            {
                ++inside;
                textured += !(a == background);
            }
        }
    EXPECT_EQ(apart, 0);
    EXPECT_GT(textured, inside * 9 / 10);
}
