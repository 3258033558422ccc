// Pictures of a river: a software rendering, and the
// skeleton view with its flow arrows, compared pixel by pixel with where
// the channel and its shores lie, and kept as screenshots.
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverSurface.h"

#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <gtest/gtest.h>

using rivertest::RiverScene;

namespace
{
constexpr int kPictureW = 320, kPictureH = 160;
// The river's shift: its left shore (y = 0) lies on row 130, its right one
// (y = -100) on row 30, from column 10 to column 310.
const Vector3D kPictureShift(10, 130, 50);

// A line renderer that draws the uncoloured lines in one colour into a
// raster of its sink.
class ShoreLineRenderer : public rendertest::TestRenderer
{
public:
    ShoreLineRenderer() : rendertest::TestRenderer(kPictureW, kPictureH, true) {}
    void putLine(const Vector3D& a, const Vector3D& b) override
    {
        GRenderer::putLine(a, b, RGB_Color(255, 255, 255));
    }
    using rendertest::TestRenderer::putLine;
};
} // namespace

// The water fills the channel and ends at both shores; the background
// stays around it.
TEST(RiverPictures, TheRenderedWaterFillsTheChannel)
{
    RiverScene s;
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    GFilledPolygonRenderer r;
    r.setProjectorInfo(rendertest::PixelAlignedView(kPictureW, kPictureH));
    auto* sink = new rendertest::RecordingSink(kPictureW, kPictureH, true);
    r.setIO(sink, true);
    const RGB_Color background(72, 72, 72);
    r.clearColor(background);
    rendertest::LambertEvaluator water(GFColor(0.2f, 0.4f, 0.9f), Vector3D(0.3, -0.4, 1), 0.3f);
    r.setEvaluator(&water, false);
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setLocalCSMatrix(Matrix3D::shift(kPictureShift));
    s.river->draw(r, RendererType::SoftwarePixel);
    PixelMap picture(kPictureW, kPictureH, AbstractImage::RGB);
    int wrong = 0;
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x)
        {
            const RGB_Color c = sink->get_color(x, y);
            picture.set_pixel(x, y, c);
            // One pixel of rasterising slack along the edges.
            const bool inside = x > 11 && x < 309 && y > 31 && y < 129;
            const bool outside = x < 9 || x > 311 || y < 29 || y > 131;
            const bool wet = c.blue > c.red + 40;
            wrong += (inside && !wet) || (outside && !(c == background));
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(picture, "vevuz-river-rendered"));
}

// The skeleton view: both shores and the two end lines, and on each shore
// three arrow heads pointing downstream (+x): each head's tip is drawn
// and its base stands across the shore behind it.
TEST(RiverPictures, TheSkeletonShowsShoresAndArrows)
{
    RiverScene s;
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    ShoreLineRenderer r;
    r.setLocalCSMatrix(Matrix3D::shift(kPictureShift));
    s.river->draw(r, RendererType::Skeleton);
    PixelMap picture(kPictureW, kPictureH, AbstractImage::RGB);
    auto drawn = [&](int x, int y) { return r.sink().get_color(x, y) == RGB_Color(255, 255, 255); };
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x)
            picture.set_pixel(x, y, r.sink().get_color(x, y));
    for (int x = 12; x < 308; x += 7)
    {
        EXPECT_TRUE(drawn(x, 130)) << x;
        EXPECT_TRUE(drawn(x, 30)) << x;
        // Between the shores only the arrows' short bases are drawn.
        EXPECT_FALSE(drawn(x, 80)) << x;
    }
    for (int y = 32; y < 128; y += 5)
    {
        EXPECT_TRUE(drawn(10, y)) << y;
        EXPECT_TRUE(drawn(310, y)) << y;
    }
    // Arrow k of the 29 pieces of a shore ends at sample k (n - 1) / 29;
    // its base stands across the shore halfway back to the piece's start,
    // a quarter piece wide on each side.
    for (const TGVector<Vector3D>* shore :
         {&s.river->get_left_points(), &s.river->get_right_points()})
    {
        const long n = shore->getCount();
        for (int k : {8, 16, 24})
        {
            const Vector3D tip = (*shore)[long(k) * (n - 1) / 29] + kPictureShift;
            const Vector3D from = (*shore)[long(k - 1) * (n - 1) / 29] + kPictureShift;
            const int baseX = int(0.5 * (tip.x + from.x) + 0.5), row = int(tip.y + 0.5);
            const double half = (tip.x - from.x) / 4;
            ASSERT_GT(half, 2.0);
            auto across = [&](int y)
            { return drawn(baseX - 1, y) || drawn(baseX, y) || drawn(baseX + 1, y); };
            EXPECT_TRUE(across(row + 2)) << k;
            EXPECT_TRUE(across(row - 2)) << k;
            // Behind the base, off the shore, nothing: the head points ahead.
            EXPECT_FALSE(drawn(baseX - 3, row + 2)) << k;
            EXPECT_TRUE(drawn(int(tip.x + 0.5), row)) << k;
        }
    }
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(picture, "vevuz-river-skeleton"));
}
