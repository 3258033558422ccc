// The demo scene recorded through its camera as a render job records it,
// once as it is, once with a haze filter and once with a gamma filter of
// 1.8 added to the project's filters. The pictures are kept as
// build/screenshots/postfilter-haze.png and postfilter-gamma.png.
#include "plugins/Postfilter/ColorFilters.h"
#include "plugins/Postfilter/HazeFilters.h"

#include "app/demo/tests/fixtures/DemoFixtures.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/document/CScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace
{
/// The ground's pixels: green above red and blue (the sky, the haze and the
/// blocks are not).
bool Ground(const RGB_Color& c)
{
    return c.green > c.red && c.green > c.blue;
}

/// Over the ground pixels of rows y0 to y1 (exclusive): how far they moved
/// from their colour toward the haze colour k (0 not at all, 1 all the
/// way), and how far the hazed ones are from k.
struct Haze
{
    double share = 0, distance = 0;
    int pixels = 0;
};
Haze Measure(const PixelMap& plain, const PixelMap& hazed, const GFColor& k, int y0, int y1)
{
    Haze h;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < plain.get_width(); ++x)
        {
            const RGB_Color before = plain.get_pixel(x, y);
            if (!Ground(before))
                continue;
            const GFColor b(before), a(hazed.get_pixel(x, y));
            const double dr = k.red - b.red, dg = k.green - b.green, db = k.blue - b.blue;
            h.share += ((a.red - b.red) * dr + (a.green - b.green) * dg + (a.blue - b.blue) * db) /
                       (dr * dr + dg * dg + db * db);
            h.distance += std::sqrt((k.red - a.red) * (k.red - a.red) +
                                    (k.green - a.green) * (k.green - a.green) +
                                    (k.blue - a.blue) * (k.blue - a.blue));
            ++h.pixels;
        }
    if (h.pixels)
    {
        h.share /= h.pixels;
        h.distance /= h.pixels;
    }
    return h;
}

/// Puts a filter into the project's filters; its element enters the
/// atmosphere as a filter read with a project does.
template <class Filter> Filter* Add(CScene& document, Filter* filter)
{
    document.get_filters().insert(filter);
    filter->InsertShadik();
    return filter;
}

class PostfilterPictures : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(demo.failure(), "");
        first = std::make_unique<PixelMap>(demo.record());
        ASSERT_GT(first->get_width(), 0);
    }
    demotest::DemoProject demo;
    /// The frame without the filter.
    std::unique_ptr<PixelMap> first;
};
} // namespace

TEST_F(PostfilterPictures, TheDemosFarGroundFadesIntoTheHaze)
{
    const HazeFilter* haze = Add(demo.document(), new HazeFilter);
    const PixelMap& plain = *first;
    const PixelMap hazed = demo.record();
    ASSERT_EQ(hazed.get_height(), plain.get_height());
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(hazed, "postfilter-haze"));

    // The ground rises from the picture's foot to the far hills under the
    // sky; row by row upwards it takes ever more of the haze colour.
    const GFColor k = haze->haze().haze_color();
    const int h = plain.get_height();
    const Haze far = Measure(plain, hazed, k, 0, h / 2);
    const Haze near = Measure(plain, hazed, k, h - h / 16, h);
    ASSERT_GT(far.pixels, 200);
    ASSERT_GT(near.pixels, 1000);
    EXPECT_GT(far.share, 0.5);
    EXPECT_LT(near.share, 0.3);
    EXPECT_LT(far.distance, near.distance / 2);
    double below = Measure(plain, hazed, k, h - 5, h).share;
    for (int y = h - 10; y >= h / 3; y -= 5)
    {
        const Haze row = Measure(plain, hazed, k, y, y + 5);
        if (row.pixels < 50)
            continue;
        EXPECT_GE(row.share, below - 0.02) << "rows from " << y;
        below = row.share;
    }
}

TEST_F(PostfilterPictures, GammaBrightensTheDemosMidTones)
{
    GammaCorrectionFilter* gamma = Add(demo.document(), new GammaCorrectionFilter);
    gamma->set_gamma(1.8);
    const PixelMap& plain = *first;
    const PixelMap graded = demo.record();
    ASSERT_EQ(graded.get_height(), plain.get_height());
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(graded, "postfilter-gamma"));

    // Every mid-tone channel comes out brighter, by a good part of what the
    // curve adds there (at 128 it adds 55 levels); black and white stay.
    long mid = 0, darker = 0;
    double gained = 0;
    for (int y = 0; y < plain.get_height(); ++y)
        for (int x = 0; x < plain.get_width(); ++x)
        {
            const RGB_Color a = plain.get_pixel(x, y), b = graded.get_pixel(x, y);
            for (auto [before, after] :
                 {std::pair{a.red, b.red}, {a.green, b.green}, {a.blue, b.blue}})
                if (before >= 64 && before <= 192)
                {
                    ++mid;
                    darker += after < before;
                    gained += after - before;
                }
        }
    ASSERT_GT(mid, plain.get_width() * plain.get_height() / 4);
    EXPECT_EQ(darker, 0);
    EXPECT_GT(gained / mid, 25.0);
}
