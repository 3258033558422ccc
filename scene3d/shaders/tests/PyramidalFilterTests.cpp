// Texture pyramids: the levels against the kernel written out here, the
// choice of levels by footprint, the averages beyond the last level, the
// masked, opacity and bump variants, and the diagnostic dump.
#include "scene3d/shaders/PyramidalFilter.h"

#include "image/PixelMap.h"
#include "math/Vector2D.h"
#include "platform/program/TestSupport.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/tests/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace
{
class PyramidalFilterPlainRenderer : public GRenderer
{
};

/// A pyramid whose pixels all have the footprint the test sets: `x` and `y`
/// are the steps of the texture coordinates per pixel.
template <class Base> class Footprint : public Base
{
public:
    using Base::Base;
    /// A pixel `texels` texels wide along x on a picture `width` wide.
    void texels(double texels, int width) { x = Vector2D(texels / width, 0), y = Vector2D(0, 0); }
    Vector2D x{1, 0}, y{0, 1};

protected:
    void getPixelInverseImageAt(GRenderer&, SurfaceLocalParameters&, Vector2D& along_x,
                                Vector2D& along_y) override
    {
        along_x = x;
        along_y = y;
    }
};

PixelMap Filled(int w, int h, const RGBA_Color& c)
{
    PixelMap m(w, h, AbstractImage::RGBAlpha);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.set_pixel(x, y, c);
    return m;
}

/// The pyramid's kernel, written out: 1 at the centre, 0.8 at the sides,
/// 0.7 at the corners, over 7.
RGBA_Color Kernel(const PixelMap& m, int x, int y)
{
    double sum[4] = {0, 0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const double w = dx == 0 && dy == 0 ? 1.0 : dx == 0 || dy == 0 ? 0.8 : 0.7;
            const RGBA_Color t = m.get_rgba(x + dx, y + dy);
            sum[0] += w * t.red, sum[1] += w * t.green, sum[2] += w * t.blue, sum[3] += w * t.alpha;
        }
    auto byte = [](double v) { return uint8_t(std::lround(v / 7.0)); };
    return RGBA_Color(byte(sum[0]), byte(sum[1]), byte(sum[2]), byte(sum[3]));
}

int Distance(const RGBA_Color& a, const RGBA_Color& b)
{
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green),
                     std::abs(a.blue - b.blue), std::abs(a.alpha - b.alpha)});
}
} // namespace

// Each level halves the one before to an odd size, texel by texel the
// kernel at every other texel; colour and alpha alike.
TEST(PyramidalFilter, LevelsAreTheKernelAtEveryOtherTexel)
{
    for (int format : {AbstractImage::RGB, AbstractImage::RGBAlpha})
    {
        SCOPED_TRACE(format);
        const PixelMap picture = sheets::Seeded(256, 256, format, 7);
        PyramidalFilter pyramid;
        pyramid.set_map(&picture);
        EXPECT_EQ(pyramid.set_levels(&picture, 4, 4), 7);
        pyramid.rebuild_maps();
        const int sizes[] = {256, 127, 63, 31, 15, 7, 3};
        for (int i = 0; i < 7; ++i)
        {
            ASSERT_TRUE(pyramid.get_map(i));
            EXPECT_EQ(pyramid.get_map(i)->get_width(), sizes[i]);
            EXPECT_EQ(pyramid.get_map(i)->get_height(), sizes[i]);
        }
        EXPECT_EQ(pyramid.get_map(0), &picture);
        EXPECT_EQ(pyramid.get_map(7), nullptr);
        int worst = 0;
        for (int i = 1; i < 7; ++i)
        {
            const PixelMap& level = *pyramid.get_map(i);
            const PixelMap& previous = *pyramid.get_map(i - 1);
            for (int y = 0; y < level.get_height(); ++y)
                for (int x = 0; x < level.get_width(); ++x)
                {
                    RGBA_Color expected = Kernel(previous, 2 * x + 1, 2 * y + 1);
                    if (format == AbstractImage::RGB)
                        expected.alpha = 0;
                    worst = std::max(worst, Distance(level.get_rgba(x, y), expected));
                }
        }
        EXPECT_LE(worst, 1);
    }
}

// Beyond the last level the average stands in; a four-channel picture keeps
// its opacity there and in every level, instead of turning transparent.
TEST(PyramidalFilter, AlphaIsAveragedLikeTheColour)
{
    // Transparency 0.6 on average, a pattern of colours.
    PixelMap picture = sheets::Seeded(64, 64, AbstractImage::RGBAlpha, 3);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            RGBA_Color c = picture.get_rgba(x, y);
            c.alpha = (x + y) % 2 ? 133 : 173;
            picture.set_pixel(x, y, c);
        }
    Footprint<PyramidalFilter> pyramid;
    pyramid.set_map(&picture);
    pyramid.set_levels(&picture, 4, 4);
    pyramid.rebuild_maps();
    ASSERT_EQ(pyramid.get_levels_count(), 5);
    for (int i = 1; i < 5; ++i)
    {
        const RGBA_Color c = pyramid.get_map(i)->get_rgba(1, 1);
        EXPECT_NEAR(c.alpha, 153, 10) << i; // not snapped to 255
    }
    EXPECT_NEAR(pyramid.get_averaged_alpha(), 0.6, 0.02);

    PyramidalFilterPlainRenderer r;
    SurfaceLocalParameters s;
    for (double texels : {0.5, 40.0, 1e4})
    {
        SCOPED_TRACE(texels);
        pyramid.texels(texels, 64);
        float alpha = -1;
        const GFColor c = pyramid.get_color(s, r, 0.5f, 0.5f, &alpha);
        EXPECT_NEAR(alpha, 0.6, 0.1);
        if (texels > 1e3)
        {
            EXPECT_EQ(c, pyramid.get_averaged_color());
            EXPECT_NEAR(c.red, 0.5, 0.05);
        }
    }

    // Inverted alpha: once, however often the pyramid is rebuilt.
    PyramidalFilter inverted(true);
    inverted.set_map(&picture);
    inverted.set_levels(&picture, 4, 4);
    inverted.rebuild_maps();
    inverted.rebuild_maps();
    EXPECT_EQ(inverted.get_map(0)->get_rgba(0, 0).alpha, 255 - 173);
    EXPECT_EQ(picture.get_rgba(0, 0).alpha, 173);
    EXPECT_NEAR(inverted.get_averaged_alpha(), 0.4, 0.02);
}

// Every level shows the picture in the same place: on ramps (red along
// x, green along y) each level read alone gives the value of level 0.
TEST(PyramidalFilter, LevelsLieOverTheSamePlaces)
{
    PixelMap ramp(256, 256, AbstractImage::RGB);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ramp.set_pixel(x, y, RGB_Color(uint8_t(x), uint8_t(y), 0));
    Footprint<PyramidalFilter> pyramid;
    pyramid.set_map(&ramp);
    pyramid.set_levels(&ramp, 4, 4);
    pyramid.rebuild_maps();
    PyramidalFilterPlainRenderer r;
    SurfaceLocalParameters s;
    for (int level = 1; level < pyramid.get_levels_count(); ++level)
    {
        SCOPED_TRACE(level);
        // A footprint of threshold level − 1: wholly the level itself.
        pyramid.texels(std::sqrt(double(pyramid.pixel_ratio(level - 1))), 256);
        for (float u : {0.3f, 0.37f, 0.5f, 0.7f}) // within the coarsest level
        {
            const GFColor c = pyramid.get_color(s, r, u, 1.0f - u, nullptr);
            EXPECT_NEAR(c.red * 255, u * 255, 1.0) << u;
            EXPECT_NEAR(c.green * 255, (1.0f - u) * 255, 1.0) << u;
        }
    }
}

TEST(PyramidalFilter, APictureTooNarrowBuildsNoLevels)
{
    const PixelMap picture = Filled(2, 8, RGBA_Color(200, 100, 50, 0));
    Footprint<PyramidalFilter> pyramid;
    pyramid.set_map(&picture);
    pyramid.set_levels(3);
    pyramid.rebuild_maps();
    EXPECT_EQ(pyramid.get_levels_count(), 3);
    EXPECT_EQ(pyramid.get_map(1), nullptr);
    // Its average is its own colour, not black.
    const GFColor mean = pyramid.get_averaged_color();
    EXPECT_NEAR(mean.red, 200 / 255.0, 1e-5);
    EXPECT_NEAR(mean.blue, 50 / 255.0, 1e-5);
    PyramidalFilterPlainRenderer r;
    SurfaceLocalParameters s;
    pyramid.texels(100, 2);
    EXPECT_EQ(pyramid.get_color(s, r, 0.5f, 0.5f, nullptr), mean);
}

// Footprints against the thresholds (3, 15, 63 texels² at scale 1): the
// level below, the blend towards the next, and beyond.
TEST(PyramidalFilter, FootprintsChooseTheirLevels)
{
    const PixelMap picture = sheets::Seeded(64, 64, AbstractImage::RGB, 5);
    Footprint<PyramidalFilter> pyramid;
    pyramid.set_map(&picture);
    pyramid.set_levels(&picture, 4, 4);
    pyramid.rebuild_maps();
    ASSERT_EQ(pyramid.get_levels_count(), 5);
    EXPECT_EQ(pyramid.pixel_ratio(0), 3);
    EXPECT_EQ(pyramid.pixel_ratio(4), 1023);
    struct Case
    {
        float scale;
        double squared; // texels²
        int lower;
        float t;
        bool found;
    };
    const Case cases[] = {
        {1, 0.75, 0, 0.25f, true}, {1, 3, 0, 1.0f, true},     {1, 9, 1, 0.5f, true},
        {1, 1000, 4, 0.0f, true},  {1, 1100, 4, 0.0f, false}, {0, 0.25, 4, 0.0f, false},
        {2, 6, 0, 1.0f, true},
    };
    PyramidalFilterPlainRenderer r;
    SurfaceLocalParameters s;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " footprint " << c.squared);
        pyramid.set_scale(c.scale);
        pyramid.texels(std::sqrt(c.squared), 64);
        EXPECT_NEAR(pyramid.get_pixel_ratio(s, r), c.squared, 1e-9);
        const PixelMap *lower = nullptr, *upper = nullptr;
        float t = -1;
        EXPECT_EQ(pyramid.get_mip_maps(s, r, lower, upper, t), c.found);
        if (!c.found)
        {
            EXPECT_EQ(pyramid.get_color(s, r, 0.3f, 0.3f, nullptr), pyramid.get_averaged_color());
            continue;
        }
        EXPECT_EQ(lower, pyramid.get_map(c.lower));
        EXPECT_EQ(upper, pyramid.get_map(c.lower + 1));
        if (c.lower < 4)
        {
            EXPECT_NEAR(t, c.t, 1e-6);
        }
    }
}

// The footprint is the larger pixel step in texels: a picture 16 times
// wider than high, placed a quarter turned, picks the level it picks
// unturned.
TEST(PyramidalFilter, FootprintsOfTurnedPicturesAreTheSame)
{
    const PixelMap picture = sheets::Seeded(256, 16, AbstractImage::RGB, 9);
    Footprint<PyramidalFilter> pyramid;
    pyramid.set_map(&picture);
    pyramid.set_levels(5);
    PyramidalFilterPlainRenderer r;
    SurfaceLocalParameters s;
    // One texel a pixel: u along x, v along y; then u along y, v along x.
    pyramid.x = Vector2D(1.0 / 256, 0);
    pyramid.y = Vector2D(0, 1.0 / 16);
    const double plain = pyramid.get_pixel_ratio(s, r);
    pyramid.x = Vector2D(0, 1.0 / 16);
    pyramid.y = Vector2D(1.0 / 256, 0);
    EXPECT_DOUBLE_EQ(pyramid.get_pixel_ratio(s, r), plain);
    EXPECT_DOUBLE_EQ(plain, 1.0);
    // The same through a mapping matrix that swaps (s, t) into (u, v).
    pyramid.x = Vector2D(0, 1.0 / 256);
    pyramid.y = Vector2D(1.0 / 16, 0);
    pyramid.set_mapping_matrix(0, 1, 1, 0);
    EXPECT_DOUBLE_EQ(pyramid.get_pixel_ratio(s, r), 1.0);
}

TEST(PyramidalFilter, MaskedPicturesLeaveTheirHolesOut)
{
    // All black: no colour, wholly transparent.
    const PixelMap black = Filled(16, 16, RGBA_Color(0, 0, 0, 0));
    MaskedPyramidalFilter empty;
    empty.set_map(&black);
    empty.set_levels(&black, 4, 4);
    empty.rebuild_maps();
    EXPECT_EQ(empty.get_averaged_color(), GFColor());
    EXPECT_EQ(empty.get_averaged_alpha(), 1.0f);

    // Red, with every third column black: the levels stay red, with the
    // holes' share of alpha.
    PixelMap striped = Filled(17, 17, RGBA_Color(255, 0, 0, 0));
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; x += 3)
            striped.set_pixel(x, y, RGBA_Color(0, 0, 0, 0));
    MaskedPyramidalFilter masked;
    masked.set_map(&striped);
    masked.set_levels(&striped, 4, 4);
    masked.rebuild_maps();
    EXPECT_EQ(masked.get_map(0)->get_rgba(0, 0).alpha, 255);
    EXPECT_EQ(masked.get_map(0)->get_rgba(1, 0).alpha, 0);
    const RGBA_Color level1 = masked.get_map(1)->get_rgba(2, 2);
    EXPECT_EQ(RGB_Color(level1.red, level1.green, level1.blue), RGB_Color(255, 0, 0));
    // Around texel (5, 5) the column to the right is black: 2.2 of 7.
    EXPECT_NEAR(level1.alpha, 255 * (0.8 + 2 * 0.7) / 7, 1);
    EXPECT_NEAR(masked.get_averaged_color().red, 1.0, 1e-6);
    EXPECT_NEAR(masked.get_averaged_alpha(), 6.0 / 17, 1e-6);
}

TEST(PyramidalFilter, OpacityComesFromBrightness)
{
    PixelMap picture = Filled(16, 16, RGBA_Color(255, 255, 255, 0));
    for (int y = 0; y < 16; ++y)
        picture.set_pixel(0, y, RGBA_Color(51, 102, 0, 0));
    for (bool maxChannel : {true, false})
    {
        SCOPED_TRACE(maxChannel);
        Footprint<OpacityPyramidalFilter> opacity(maxChannel);
        opacity.set_map(&picture);
        opacity.set_levels(&picture, 4, 4);
        opacity.rebuild_maps();
        const float dark = maxChannel ? 1 - 102 / 255.0f : 1 - 153 / 765.0f;
        EXPECT_EQ(opacity.get_map(0)->get_rgba(0, 3).alpha, uint8_t(dark * 255));
        EXPECT_EQ(opacity.get_map(0)->get_rgba(5, 3).alpha, 0);
        EXPECT_NEAR(opacity.get_averaged_alpha(), dark / 16, 1e-6);
        PyramidalFilterPlainRenderer r;
        SurfaceLocalParameters s;
        opacity.texels(0.1, 16);
        float alpha = -1;
        EXPECT_EQ(opacity.get_color(s, r, 0.0f, 0.5f, &alpha), GFColor());
        EXPECT_NEAR(alpha, uint8_t(dark * 255) / 255.0f, 0.01);
    }
}

TEST(PyramidalFilter, BumpGradientsFollowTheIntensity)
{
    // Brightness rising along x by 8 a texel, flat along y.
    PixelMap ramp(32, 32, AbstractImage::RGB);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ramp.set_pixel(x, y, RGB_Color(uint8_t(x * 8), uint8_t(x * 8), uint8_t(x * 8)));
    Footprint<BumpingPyramidalFilter> bump;
    bump.set_map(&ramp);
    bump.set_levels(&ramp, 4, 4);
    bump.rebuild_maps();
    PyramidalFilterPlainRenderer r;
    SurfaceLocalParameters s;
    bump.texels(0.5, 32);
    const Vector2D g = bump.get_gradient(s, r, 0.5f, 0.5f);
    EXPECT_NEAR(g.x, 16 / 255.0, 1e-3); // right minus left: two texels
    EXPECT_NEAR(g.y, 0.0, 1e-6);
    // Beyond the last level: no gradient.
    bump.texels(1e4, 32);
    EXPECT_EQ(bump.get_gradient(s, r, 0.5f, 0.5f), Vector2D(0, 0));
}

// The dump writes every level as a TGA file that reads back as the level,
// and the tint marks the levels above 0 by colour.
TEST(PyramidalFilter, DumpWritesEveryLevel)
{
    const PixelMap picture = sheets::Seeded(40, 40, AbstractImage::RGB, 11);
    PyramidalFilter pyramid;
    pyramid.set_map(&picture);
    pyramid.set_levels(&picture, 4, 4);
    pyramid.rebuild_maps();
    mrvtest::ScratchFolder folder;
    pyramid.debug(folder.path().c_str(), "bark", false);
    for (int i = 0; i < pyramid.get_levels_count(); ++i)
    {
        SCOPED_TRACE(i);
        const std::string file = folder.file("bark/mipmap_" + std::to_string(i) + ".tga");
        PixelMap back(0, 0, AbstractImage::RGB);
        ASSERT_NO_THROW(back.load(file.c_str()));
        const PixelMap& level = *pyramid.get_map(i);
        ASSERT_EQ(back.get_width(), level.get_width());
        EXPECT_EQ(back.get_pixel(2, 3), level.get_pixel(2, 3));
    }
    pyramid.debug(folder.path().c_str(), "tinted", true);
    EXPECT_EQ(pyramid.get_map(1)->get_pixel(0, 0), RGB_Color(255, 0, 0));
    EXPECT_EQ(pyramid.get_map(2)->get_pixel(0, 0), RGB_Color(0, 255, 0));
    EXPECT_EQ(pyramid.get_map(0), &picture);
}
