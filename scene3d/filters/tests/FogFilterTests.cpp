// The scene's fog filters, uniform and two-coloured: their post passes up
// to the maximum distance, in bands of rows and within the rendered field,
// the volumetric fog over the background, their stages and their streams.
#include "base/pstream.h"
#include "render/Pyramidal_Z_Buffer.h"
#include "render/Z_Buffer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/filters/SceneFilters.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
// The info a post pass needs for a picture of this size; without a field argument the default
// field info is used.
RFilterInfo WholePicture(int width, int height, GFieldRenderingInfo field = GFieldRenderingInfo())
{
    return RFilterInfo{rendertest::PixelAlignedView(width, height), field};
}

// The length is passed on because the stream is binary and may hold zero bytes, which would end a
// plain C string early.
std::string Bytes(GStreamable& object)
{
    ompstream os;
    object.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

TEST(SceneFogFilters, UniformFogReachesItsMaximumDistanceAndNoFurther)
{
    const RGB_Color fogColour(200, 210, 220);
    constexpr float kMaximum = 5000.0f;
    FogRFilter fog(100.0, GFColor(fogColour), kMaximum);
    Z_Buffer z(4, 1);
    z.FillColor(RGB_Color(0, 0, 0));
    // One pixel for each case: inside the fog, exactly at the limit, just past it, and far behind
    // everything.
    const float depths[4] = {50.0f, kMaximum, kMaximum + 0.5f, 3e38f};
    for (int x = 0; x < 4; ++x)
        z.SetDepth(x, 0, depths[x]);
    fog.postprocess(z, WholePicture(4, 1));
    // Depth 50 must be fogged only in part, so the pixel is neither its old black nor the full fog
    // colour.
    EXPECT_NE(z.GetPixel(0, 0), RGB_Color(0, 0, 0));
    EXPECT_NE(z.GetPixel(0, 0), fogColour);
    EXPECT_EQ(z.GetPixel(1, 0), fogColour) << "exactly at the maximum distance";
    EXPECT_EQ(z.GetPixel(2, 0), RGB_Color(0, 0, 0)) << "beyond it";
    EXPECT_EQ(z.GetPixel(3, 0), RGB_Color(0, 0, 0));
    // The element follows every setter and the switch.
    fog.set_distance(7);
    fog.set_maxdistance(70);
    fog.set_color(GFColor(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(fog.element()->distance, 7);
    EXPECT_EQ(fog.element()->maxdistance, 70);
    EXPECT_FLOAT_EQ(fog.element()->color.green, 0.5f);
    fog.Disable(true);
    EXPECT_EQ(fog.is_turnoff(), 1);
    EXPECT_TRUE(fog.element()->isDisabled());
    fog.Disable(false);
    EXPECT_FALSE(fog.element()->isDisabled());
    // Used inside the A-buffer's resolution; it also offers the post pass
    // that fogs a finished picture, as above.
    EXPECT_TRUE(fog.UseAtStage(GRenderingFilter::InABufferStage));
    // The two queries differ: UseAtStage names the one stage where the filter runs by itself,
    // while CanUse is a bit mask of the stages it is able to serve.
    EXPECT_FALSE(fog.UseAtStage(GRenderingFilter::PostProcessStage));
    for (auto stage : {GRenderingFilter::InABufferStage, GRenderingFilter::PostProcessStage})
        EXPECT_NE(fog.CanUse() & static_cast<unsigned long>(stage), 0u) << stage;
}

// The uniform fog's pass runs in bands of rows on several threads: the
// picture equals that of one pass, and rows outside the field stay.
TEST(SceneThreads, UniformFogInBandsEqualsOnePass)
{
    // The thread count is a global shared with other tests. It is put back before the first
    // ASSERT, which would leave the function early and skip the restore.
    const int cpu = GForkRendering::m_CPUNumber;
    FogRFilter fog(100.0, GFColor(0.9f, 0.8f, 0.7f), 150.0);
    const RFilterInfo info =
        WholePicture(5, 300, GFieldRenderingInfo(GFieldRenderingInfo::FirstField, 1));
    std::vector<Z_Buffer> pictures;
    for (int threads : {1, 4})
    {
        // A fresh buffer for each thread count, since the pass changes it in place and a second
        // run would fog already fogged pixels.
        Z_Buffer z(5, 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 5; ++x)
            {
                z.SetPixel(x, y, RGB_Color((unsigned char)(x * 50), (unsigned char)y, 30));
                // Depth grows down the picture and crosses the maximum of 150 near row 250 in
                // column 0 (250 * 0.6), so the bands cover both fogged rows and rows left alone.
                z.SetDepth(x, y, float(y) * 0.6f + float(x));
            }
        GForkRendering::m_CPUNumber = threads;
        fog.postprocess(z, info);
        pictures.push_back(z);
    }
    GForkRendering::m_CPUNumber = cpu;
    long fogged = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 5; ++x)
        {
            const RGB_Color before((unsigned char)(x * 50), (unsigned char)y, 30);
            ASSERT_EQ(pictures[0].GetPixel(x, y), pictures[1].GetPixel(x, y)) << x << ", " << y;
            if (!info.field_info.row_in_field(y))
            {
                EXPECT_EQ(pictures[1].GetPixel(x, y), before) << x << ", " << y;
            }
            // Rows outside the field are unchanged and add nothing here. The count shows that the
            // fog did run, as two untouched pictures would also be equal.
            fogged += !(pictures[1].GetPixel(x, y) == before);
        }
    EXPECT_GT(fogged, 300);
}

// A plain depth buffer is fogged in place, any other through its calls:
// both give the same bytes, in three and four bytes a pixel, for rows of
// any width (the in-place pass takes four pixels a step), depths at the
// fog's ends (0, its distance, its maximum, none, NaN) and fog colours
// that make bytes of 0 and 255.
TEST(SceneFogFilters, UniformFogInPlaceEqualsItsCalls)
{
    constexpr int kH = 23;
    struct Case
    {
        int width;
        double distance, maximum;
        GFColor colour;
    };
    // Width 37 is nine steps of four and one pixel left over, 41 is ten and one, 4 is exactly one
    // step, and 3 never fills a step. Colour parts outside 0 to 1 test the limiting to a byte.
    const Case cases[] = {{37, 60.0, 90.0, GFColor(0.7f, 0.8f, 0.9f)},
                          {4, 60.0, 90.0, GFColor(0.7f, 0.8f, 0.9f)},
                          {3, 25.0, 1e6, GFColor(1.0f, 0.0f, 1.5f)},
                          {41, 25.0, 1e6, GFColor(1.0f, -0.25f, 0.999f)}};
    for (const Case& c : cases)
        for (const AbstractImage::MapFormat format : {AbstractImage::RGB, AbstractImage::RGBAlpha})
        {
            const int kW = c.width;
            FogRFilter fog(c.distance, c.colour, c.maximum);
            Z_Buffer plain(kW, kH, format);
            // The derived class stands for any buffer that is not a plain one, so it takes the
            // route through the calls.
            Pyramidal_Z_Buffer derived(kW, kH, format);
            const float ends[] = {0.0f, float(c.distance), float(c.maximum), -1.0f,
                                  std::numeric_limits<float>::quiet_NaN()};
            for (Z_Buffer* z : {static_cast<Z_Buffer*>(&plain), static_cast<Z_Buffer*>(&derived)})
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                    {
                        z->SetPixel(x, y,
                                    RGB_Color((unsigned char)(x * 7), (unsigned char)(y * 11),
                                              (unsigned char)(x * y)));
                        // Written after SetPixel with the same colour, so only the alpha is new.
                        // It varies by column, from 200 down to 160 at x = 40, so a pass that
                        // mixed up the alphas of neighbouring pixels would show.
                        if (format == AbstractImage::RGBAlpha)
                            z->set_rgba_direct(
                                x, y,
                                RGBA_Color((unsigned char)(x * 7), (unsigned char)(y * 11),
                                           (unsigned char)(x * y), (unsigned char)(200 - x)));
                        // Near, in the fog, beyond it, at the background
                        // and at the fog's ends.
                        const int kind = (x + y) % 7;
                        // The diagonals cycle through the kinds. Pixel (2, 3) has kind 5 and takes
                        // ends[9 % 5], the NaN; pixel (1, 1) has kind 2 and gets 20 - 10 = 10.
                        // Ordinary depths run from -10 to 109, on both sides of the 60 and 90 used
                        // by the first two cases.
                        const float depth = kind == 6   ? Z_Buffer::EmptyDepth
                                            : kind == 5 ? ends[(x * 3 + y) % 5]
                                                        : float((x * 13 + y * 7) % 120) - 10.0f;
                        z->SetDepth(x, y, depth);
                    }
            fog.postprocess(plain, WholePicture(kW, kH));
            fog.postprocess(derived, WholePicture(kW, kH));
            long changed = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                {
                    ASSERT_EQ(plain.GetPixel(x, y), derived.GetPixel(x, y))
                        << format << " " << kW << " at " << x << ", " << y;
                    // GetPixel compares the colour alone; this one also covers the alpha byte of
                    // the four-byte format.
                    ASSERT_EQ(plain.get_rgba(x, y), derived.get_rgba(x, y)) << x << ", " << y;
                    changed += !(plain.GetPixel(x, y) == RGB_Color((unsigned char)(x * 7),
                                                                   (unsigned char)(y * 11),
                                                                   (unsigned char)(x * y)));
                }
            // Guards against both routes doing nothing and so agreeing: at width 37, more than 283
            // of the 851 pixels must have changed. Counting one buffer is enough, as the two were
            // just found equal.
            EXPECT_GT(changed, kW * kH / 3) << format << " " << kW;
        }
}

TEST(SceneFogFilters, PostPassesKeepToTheRenderedField)
{
    FogRFilter fog;
    // Top and bottom share the same strength and the same white, so a row's height should not
    // decide whether it is fogged.
    TwoColorFogRFilter layered(100.0, 0.0, 1.0, 1.0, 1000.0, -1000.0, GFColor(1, 1, 1),
                               GFColor(1, 1, 1), 5000.0);
    layered.set_volumetric(false);
    for (int which = 0; which < 2; ++which)
    {
        Z_Buffer z(3, 6);
        // Depth 60 lies within the maximum distance of both filters, so a row can stay black only
        // because of the field.
        z.FillBuffer(RGB_Color(0, 0, 0), 60.0f);
        const RFilterInfo info =
            WholePicture(3, 6, GFieldRenderingInfo(GFieldRenderingInfo::FirstField, 1));
        if (which == 0)
            fog.postprocess(z, info);
        else
            layered.postprocess(z, info);
        for (int y = 0; y < 6; ++y)
        {
            const bool inField = info.field_info.row_in_field(y);
            // Compares two truth values, so it fails both when a row of the field is missed and
            // when a row outside it is fogged.
            EXPECT_EQ(z.GetPixel(1, y) != RGB_Color(0, 0, 0), inField)
                << (which ? "two-colour" : "uniform") << " row " << y;
        }
    }
}

TEST(SceneFogFilters, VolumetricFogAlsoCoversTheBackground)
{
    for (bool volumetric : {true, false})
    {
        // The maximum distance of 50 is far nearer than the empty background, so only the
        // volumetric switch can bring fog there.
        TwoColorFogRFilter fog(100.0, 0.0, 1.0, 1.0, 1000.0, -1000.0, GFColor(1, 1, 1),
                               GFColor(1, 1, 1), 50.0);
        fog.set_volumetric(volumetric);
        Z_Buffer z(2, 2);
        z.FillBuffer(RGB_Color(0, 0, 0), Z_Buffer::EmptyDepth);
        fog.process_fog(z, WholePicture(2, 2));
        EXPECT_EQ(z.GetPixel(0, 0) != RGB_Color(0, 0, 0), volumetric);
    }
}

TEST(SceneFogFilters, FogStreams)
{
    FogRFilter fog(12.0, GFColor(0.5f, 0.25f, 1.0f), 345.0);
    const std::string v1 = Bytes(fog);
    FogRFilter back;
    impstream is(v1.data(), long(v1.size()));
    back.read(is);
    EXPECT_EQ(double(back.get_distance()), 12.0);
    EXPECT_EQ(double(back.get_maxdistance()), 345.0);
    // Reading must also refresh the element, not just the filter's own values.
    EXPECT_EQ(back.element()->maxdistance, 345.0);

    // Version 0 has no maximum-distance track.
    FogRFilter empty;
    // Measures how many bytes a track without keys takes. The track inside v1 has no keys either,
    // so the lengths match.
    ompstream track;
    track << empty.maxdistance_track();
    // The maximum-distance track is written last, so cutting its length off the end leaves the
    // older layout.
    std::string v0 = v1.substr(0, v1.size() - size_t(track.length()));
    // The stream begins with the version number, so clearing its first byte turns 1 into 0 and the
    // reader takes the older path.
    v0[0] = 0;
    FogRFilter old;
    impstream is0(v0.data(), long(v0.size()));
    old.read(is0);
    // Shows that the values before the missing track are still read in their right places.
    EXPECT_EQ(double(old.get_distance()), 12.0);
    EXPECT_EQ(old.maxdistance_track().getCount(), 0);

    // Every number differs from the others, so two values swapped between write and read would
    // show in the checks below.
    TwoColorFogRFilter layered(80, 5, 0.3, 0.9, 40, 2, GFColor(1, 0, 0), GFColor(0, 0, 1), 900);
    layered.set_volumetric(false);
    const std::string bytes = Bytes(layered);
    TwoColorFogRFilter read;
    impstream is2(bytes.data(), long(bytes.size()));
    read.read(is2);
    EXPECT_EQ(double(read.get_farest()), 80);
    EXPECT_EQ(double(read.get_topHeight()), 40);
    EXPECT_FALSE(read.get_volumetric());
    // The switch is kept in the element as well, so it is checked there separately after the read.
    EXPECT_FALSE(read.element()->get_volumetric());
    EXPECT_EQ(double(read.element()->get_maxdistance()), 900);
}
