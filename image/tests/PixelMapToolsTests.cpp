// Resizing, sampling, masks, loading and numbered file series.
#include "image/GPalette.h"
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "image/PixelMapTools.h"

#include "base/pstream.h"
#include "base/zpstream.h"
#include "math/Vector2D.h"

#include "image/tests/ImageTestSupport.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>

using imgtest::TempDir;

namespace
{
struct MapDeleter
{
    // Maps are released through GStreamable::destroy, both those made here and those the tools
    // hand over to the caller.
    void operator()(PixelMap* m) const { GStreamable::destroy(m); }
};
typedef std::unique_ptr<PixelMap, MapDeleter> MapPtr;

MapPtr Noise(int w, int h, unsigned seed)
{
    MapPtr m(new PixelMap(w, h, AbstractImage::RGBAlpha, nullptr));
    // The generator yields the same numbers for the same seed everywhere, so the pixels are
    // repeatable. The casts below keep the low eight bits of each number.
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Alpha drawn first, then blue, green and red, one a statement:
            // arguments have no order of their own.
            const auto alpha = static_cast<unsigned char>(rng());
            const auto blue = static_cast<unsigned char>(rng());
            const auto green = static_cast<unsigned char>(rng());
            const auto red = static_cast<unsigned char>(rng());
            m->set_pixel(x, y, RGBA_Color(red, green, blue, alpha));
        }
    return m;
}

/// Length of the overlap of [a0, a1) and [b0, b1).
long long Overlap(long long a0, long long a1, long long b0, long long b1)
{
    // Intervals that do not meet give a negative difference, which becomes 0: for [0, 3) and [5,
    // 10) it is 3 - 5 = -2.
    return std::max(0LL, std::min(a1, b1) - std::max(a0, b0));
}

/// The exact area average: in units where a source pixel is D long and a
/// destination pixel S long, each source pixel weighs its overlap with
/// the destination pixel; the sums are divided by sw * sh, truncating.
RGBA_Color AreaReference(const PixelMap& src, int dw, int dh, int x, int y)
{
    // The widths are held as long long so that the scaled positions and weighted sums are computed
    // in 64 bits. Shrinking 2 x 1 to 1 x 1, both source pixels weigh 1 and the area is 2, so black
    // and white give 255 / 2 = 127.
    const long long sw = src.get_width(), sh = src.get_height();
    long long sum[4] = {0, 0, 0, 0};
    for (long long j = 0; j < sh; ++j)
    {
        // A source row that does not touch the destination row has weight 0, and the inner loop is
        // then skipped by its condition.
        const long long wy = Overlap(j * dh, (j + 1) * dh, y * sh, (y + 1) * sh);
        for (long long i = 0; wy && i < sw; ++i)
        {
            const long long wx = Overlap(i * dw, (i + 1) * dw, x * sw, (x + 1) * sw);
            const RGBA_Color p = src.get_rgba(int(i), int(j));
            sum[0] += wx * wy * p.red, sum[1] += wx * wy * p.green;
            sum[2] += wx * wy * p.blue, sum[3] += wx * wy * p.alpha;
        }
    }
    // A destination pixel is sw long and sh high in these units and wholly covered by source
    // pixels, so its weights add up to exactly this area. An even colour therefore comes out
    // unchanged.
    const long long area = sw * sh;
    return RGBA_Color(
        static_cast<unsigned char>(sum[0] / area), static_cast<unsigned char>(sum[1] / area),
        static_cast<unsigned char>(sum[2] / area), static_cast<unsigned char>(sum[3] / area));
}

void ExpectNear(const GFColor& c, float r, float g, float b)
{
    EXPECT_NEAR(c.red, r, 1e-5f);
    EXPECT_NEAR(c.green, g, 1e-5f);
    EXPECT_NEAR(c.blue, b, 1e-5f);
}

void Touch(const std::string& path, const char* text = "x")
{
    // The text is written without its terminating zero. The series tests look only at file names,
    // so one byte is enough for them.
    imgtest::WriteBytes(path, std::vector<unsigned char>(text, text + std::strlen(text)));
}
} // namespace

TEST(PixelMapTools, AreaAverageMatchesTheExactOverlaps)
{
    // The left pixel is never set and counts as black. The exact mean would be 127.5, which is
    // truncated, not rounded.
    MapPtr two(new PixelMap(2, 1, AbstractImage::RGB, nullptr));
    two->set_pixel(1, 0, RGB_Color(255, 255, 255));
    MapPtr one(PixelMapTools::Resize(*two, 1, 1, false));
    EXPECT_EQ(one->get_pixel(0, 0), RGB_Color(127, 127, 127));

    const MapPtr src = Noise(13, 7, 5);
    // The sizes cover shrinking and enlarging in both directions, each direction alone, an exact
    // doubling, and narrower but taller at once. Most ratios are not whole, so source pixels are
    // split between destination pixels.
    const int sizes[][2] = {{5, 3}, {13, 2}, {4, 7}, {29, 11}, {1, 1}, {26, 14}, {7, 13}};
    for (const auto& size : sizes)
    {
        MapPtr dst(PixelMapTools::Resize(*src, size[0], size[1], false));
        ASSERT_EQ(dst->get_width(), size[0]);
        for (int y = 0; y < size[1]; ++y)
            for (int x = 0; x < size[0]; ++x)
                ASSERT_EQ(dst->get_rgba(x, y), AreaReference(*src, size[0], size[1], x, y))
                    << size[0] << "x" << size[1] << " at " << x << "," << y;
    }

    // Same size copies; an empty destination is left alone.
    MapPtr same(new PixelMap(13, 7, AbstractImage::RGBAlpha, nullptr));
    // This form fills a map the caller made instead of returning a new one.
    PixelMapTools::Resize(*src, *same, false);
    EXPECT_EQ(same->get_rgba(12, 6), src->get_rgba(12, 6));
    PixelMap empty(0, 0, AbstractImage::RGB, nullptr);
    PixelMapTools::Resize(*src, empty, true);
    EXPECT_EQ(empty.get_width(), 0);
}

TEST(PixelMapTools, NearestNeighbourCopiesSourcePixelsAsIs)
{
    // All 256 entries exist, so every index written below is a valid one.
    GPalette palette(256, 0);
    MapPtr src(new PixelMap(7, 5, AbstractImage::Index, &palette));
    // The columns stay below 10, so each pixel has an index of its own, up to 46, and a wrong
    // source pixel cannot go unnoticed.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            src->set_pixel(x, y, static_cast<unsigned char>(10 * y + x));
    MapPtr dst(PixelMapTools::Resize(*src, 16, 3, true));
    ASSERT_EQ(dst->get_format(), AbstractImage::Index);
    // The steps are source pixels for each destination pixel in 16.16 fixed point. Horizontally 7
    // / 16 becomes 28672; column 5 gives 143360, and the shift by 16 leaves source column 2.
    // Vertically 5 / 3 is truncated to 109226, so row 2 reads source row 3.
    const long stepX = (7L << 16) / 16, stepY = (5L << 16) / 3;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(dst->get_index(k, r),
                      src->get_index(int((k * stepX) >> 16), int((r * stepY) >> 16)));

    // Different formats average even when fast.
    MapPtr rgb(new PixelMap(3, 2, AbstractImage::RGB, nullptr));
    MapPtr srgb = Noise(6, 4, 1);
    // The fast flag is set, yet the source has alpha and the destination has not, so pixels cannot
    // be copied as they are. Each result is the mean of a 2 x 2 block.
    PixelMapTools::Resize(*srgb, *rgb, true);
    const RGBA_Color want = AreaReference(*srgb, 3, 2, 2, 1);
    EXPECT_EQ(rgb->get_pixel(2, 1), RGB_Color(want.red, want.green, want.blue));
}

TEST(PixelMapTools, BilinearWeightsAndSamples)
{
    int x0, y0, x1, y1;
    float w00, w10, w01, w11;
    // Positions run from 0 to 1 over the distance between the first and last pixel: 1.0 on four
    // columns is 1.0 * 3 = 3, the last one. Its right neighbour wraps to column 0 but weighs
    // nothing.
    PixelMapTools::BilinearCoeff(4, 4, 1.0f, 1.0f, x0, y0, x1, y1, w00, w10, w01, w11, false);
    EXPECT_EQ(x0, 3);
    EXPECT_EQ(y0, 3);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(y1, 0);
    EXPECT_FLOAT_EQ(w00, 1);
    EXPECT_FLOAT_EQ(w10, 0);
    EXPECT_FLOAT_EQ(w01, 0);
    EXPECT_FLOAT_EQ(w11, 0);
    // Here 0.5 * 3 = 1.5, halfway between columns 1 and 2, so both get half the weight; row 0 is
    // met exactly.
    PixelMapTools::BilinearCoeff(4, 4, 0.5f, 0.0f, x0, y0, x1, y1, w00, w10, w01, w11, false);
    EXPECT_EQ(x0, 1);
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(y1, 1);
    EXPECT_FLOAT_EQ(w00, 0.5f);
    EXPECT_FLOAT_EQ(w10, 0.5f);
    EXPECT_FLOAT_EQ(w01, 0);
    EXPECT_FLOAT_EQ(w11, 0);
    // Wrapping brings positions back into the map.
    PixelMapTools::BilinearCoeff(4, 4, 2.0f, -0.5f, x0, y0, x1, y1, w00, w10, w01, w11, true);
    // The column is 2.0 * 3 = 6, brought back to 6 - 4 = 2. The row ends up as the last one, whose
    // next neighbour is row 0.
    EXPECT_EQ(x0, 2);
    EXPECT_EQ(x1, 3);
    EXPECT_EQ(y0, 3);
    EXPECT_EQ(y1, 0);

    // A 3 x 2 map: the point a quarter of the way between columns 1 and 2
    // of the two rows, halfway down.
    PixelMap m(3, 2, AbstractImage::RGBAlpha, nullptr);
    m.set_pixel(1, 0, RGBA_Color(255, 0, 0, 0));
    m.set_pixel(2, 0, RGBA_Color(0, 255, 0, 255));
    m.set_pixel(1, 1, RGBA_Color(0, 0, 255, 0));
    m.set_pixel(2, 1, RGBA_Color(255, 255, 255, 255));
    // On three columns the distance is 2, so u gives column 1.25 and v gives row 0.5. The corners
    // in column 1 weigh 0.375 each, those in column 2 weigh 0.125 each.
    const float u = 1.25f / 2, v = 0.5f;
    // Red is 0.375 from the upper left corner and 0.125 from the lower right, together 0.5. Green
    // has the two right corners, 0.25, and blue 0.375 + 0.125 = 0.5.
    ExpectNear(PixelMapTools::BilinearApproximation(m, u, v, false), 0.5f, 0.25f, 0.5f);
    float alpha = 0;
    ExpectNear(PixelMapTools::BilinearApproximation(m, u, v, alpha, false, false), 0.5f, 0.25f,
               0.5f);
    // Alpha is interpolated with the same weights: only the two right corners have any, 0.125
    // each.
    EXPECT_NEAR(alpha, 0.25f, 1e-6f);
    // Transparent: the opaque corners (alpha 1) drop out.
    ExpectNear(PixelMapTools::BilinearApproximation(m, u, v, alpha, false, true), 0.5f, 0, 0.5f);
    // Corners that drop out also leave the sum of weights: above, red was 0.375 / 0.75 = 0.5
    // again. In this map all four drop out, no weight is left, and the result must be black.
    PixelMap opaque(2, 2, AbstractImage::RGBAlpha, nullptr);
    opaque.full_fill(RGB_Color(9, 9, 9));
    ExpectNear(PixelMapTools::BilinearApproximation(opaque, 0.3f, 0.3f, alpha, false, true), 0, 0,
               0);

    // The neighbours one pixel around, wrapping round the edges.
    PixelMap ramp(4, 3, AbstractImage::RGB, nullptr);
    // Red tells the column and green the row, so each neighbour below can be identified by its
    // colour.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            ramp.set_pixel(x, y,
                           RGB_Color(static_cast<unsigned char>(50 * x),
                                     static_cast<unsigned char>(100 * y), 0));
    GFColor left, right, up, down;
    PixelMapTools::BilinearApproximation4(ramp, 0.0f, 0.0f, left, right, up, down, false);
    // At the first pixel the left neighbour is column 3, red 150, and the upper one is row 2,
    // green 200.
    ExpectNear(left, 150 / 255.0f, 0, 0);
    ExpectNear(right, 50 / 255.0f, 0, 0);
    ExpectNear(up, 0, 200 / 255.0f, 0);
    ExpectNear(down, 0, 100 / 255.0f, 0);
}

TEST(PixelMapTools, AverageAlongLineAndMasks)
{
    PixelMap ramp(11, 3, AbstractImage::RGB, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 11; ++x)
            ramp.set_pixel(x, y, RGB_Color(static_cast<unsigned char>(20 * x), 0, 0));
    // Samples at x = 2, 3, ..., 8 on row 1: their mean is x = 5.
    GFColor mean = PixelMapTools::AverageAlongLine(&ramp, Vector2D(8, 1), Vector2D(2, 1), 6);
    EXPECT_NEAR(mean.red, 100 / 255.0f, 1e-5f);
    // Halfway points interpolate; points outside are clamped to the edge.
    mean = PixelMapTools::AverageAlongLine(&ramp, Vector2D(0.5, 1), Vector2D(0.5, 1), 1);
    EXPECT_NEAR(mean.red, 10 / 255.0f, 1e-5f);
    // Column 40 is held at the last column, 10, whose red is 200, and the rows from -3 to 9 at
    // rows 0 to 2.
    mean = PixelMapTools::AverageAlongLine(&ramp, Vector2D(40, -3), Vector2D(40, 9), 4);
    EXPECT_NEAR(mean.red, 200 / 255.0f, 1e-5f);

    PixelMap colours(3, 1, AbstractImage::RGB, nullptr);
    // One step in a single channel is enough to make a pixel white in the mask; only pure black
    // stays black.
    colours.set_pixel(1, 0, RGB_Color(0, 0, 1));
    colours.set_pixel(2, 0, RGB_Color(200, 3, 0));
    MapPtr mask(PixelMapTools::ConvertToMask(colours));
    EXPECT_EQ(mask->get_pixel(0, 0), RGB_Color(0, 0, 0));
    EXPECT_EQ(mask->get_pixel(1, 0), RGB_Color(255, 255, 255));
    EXPECT_EQ(mask->get_pixel(2, 0), RGB_Color(255, 255, 255));
}

TEST(PixelMapTools, LoadAndSave)
{
    TempDir dir;
    const MapPtr src = Noise(5, 4, 3);
    const std::string bmp = dir.file("p.bmp");
    ASSERT_TRUE(PixelMapTools::SaveToFile(src.get(), bmp.c_str(), false));
    MapPtr loaded(PixelMapTools::LoadFromFile(bmp.c_str()));
    ASSERT_NE(loaded, nullptr);
    // Only the colour is compared after the bitmap file; alpha is compared for the stored objects
    // below.
    EXPECT_EQ(loaded->get_pixel(4, 3), src->get_pixel(4, 3));
    MapPtr typed(PixelMapTools::LoadFromFilePixelMapOrZBF(bmp.c_str()));
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->get_pixel(2, 1), src->get_pixel(2, 1));

    // A stored object, plain and deflate-compressed.
    for (bool compressed : {false, true})
    {
        // Both names end in .obj, so the extension does not tell the loader which of the two forms
        // it has.
        const std::string stored = dir.file(compressed ? "z.obj" : "s.obj");
        {
            // The stream lives in a block of its own, because it must be destroyed, and the file
            // with it finished, before the load below.
            std::unique_ptr<opstream> os;
            if (compressed)
                os.reset(new ozpstream(stored.c_str(), IO_Write | IO_Create));
            else
                os.reset(new ofpstream(stored.c_str(), IO_Write | IO_Create));
            os->writeStreamablePointer(src.get(), false);
        }
        MapPtr object(PixelMapTools::LoadFromFile(stored.c_str()));
        ASSERT_NE(object, nullptr) << compressed;
        EXPECT_EQ(object->get_rgba(3, 2), src->get_rgba(3, 2));
    }

    // One file exists but is no image, the other does not exist; the loader answers both with
    // null.
    Touch(dir.file("junk.bmp"), "not a picture at all");
    EXPECT_EQ(PixelMapTools::LoadFromFile(dir.file("junk.bmp").c_str()), nullptr);
    EXPECT_EQ(PixelMapTools::LoadFromFile(dir.file("none.bmp").c_str()), nullptr);
    EXPECT_EQ(PixelMapTools::LoadFromFilePixelMapOrZBF(dir.file("junk.bmp").c_str()), nullptr);

    // No codec writes the extension: false, and nothing is written.
    EXPECT_FALSE(PixelMapTools::SaveToFile(src.get(), dir.file("p.nocodec").c_str(), false));
    // The cast gives the null pointer a type. A null map is refused even though the extension has
    // a codec.
    EXPECT_FALSE(
        PixelMapTools::SaveToFile(static_cast<const PixelMap*>(nullptr), bmp.c_str(), false));
    // The whole directory is listed, so a leftover under a name that merely contains the extension
    // is found as well.
    std::string listing;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        listing += entry.path().filename().string() + "\n";
    EXPECT_EQ(listing.find("nocodec"), std::string::npos) << listing;
}

TEST(PixelMapTools, NumberedSeriesFromAFileName)
{
    TempDir dir;
    // Only the first two belong to the series: the third has no digits at the end, and the last
    // has a different text before its number.
    for (const char* name : {"img0003.tif", "img0005.tif", "imgabcd.tif", "other0004.tif"})
        Touch(dir.file(name));

    std::unique_ptr<PixelMapSequence, void (*)(PixelMapSequence*)> plain(
        PixelMapTools::GetSequence(dir.file("img0005.tif").c_str(), false),
        [](PixelMapSequence* s) { GStreamable::destroy(s); });
    ASSERT_NE(plain, nullptr);
    // Without filling, the missing number 4 gets no place, so 3 and 5 are neighbours in the
    // sequence.
    ASSERT_EQ(plain->getCount(), 2);
    TGVector<GObjectPlace> places;
    static_cast<DiskPMSequence&>(*plain).get_sequence(places);
    EXPECT_EQ(places[1].get_filename().str(), dir.file("img0005.tif"));

    PixelMapLocation location;
    // A position that cannot be right is set beforehand, to show that the call moves the location
    // to the file it was given.
    location.set_index(7);
    ASSERT_TRUE(PixelMapTools::GetSequence(dir.file("img0005.tif").c_str(), location, false));
    EXPECT_EQ(location.get_map_count(), 2);
    EXPECT_EQ(location.get_index(), 1);
    ASSERT_TRUE(PixelMapTools::GetSequence(dir.file("img0005.tif").c_str(), location, true));
    // With filling, the numbers 3, 4 and 5 all get places, and the file named moves from position
    // 1 to 2.
    EXPECT_EQ(location.get_map_count(), 3);
    EXPECT_EQ(location.get_index(), 2);
    EXPECT_EQ(location.get_name(nullptr).str(), dir.file("img0005.tif"));
    location.set_index(1);
    EXPECT_EQ(location.get_name(nullptr).str(), dir.file("img0004.tif")); // filled in
    // A place filled in has a name but no file behind it.
    EXPECT_FALSE(location.exists());

    // Found without regard to case, in the order of the numbers.
    Touch(dir.file("IMG0002.TIF"));
    ASSERT_TRUE(PixelMapTools::GetSequence(dir.file("img0003.tif").c_str(), location, true));
    // The numbers now run from 2 to 5, with 4 still filled in, and img0003.tif comes second.
    EXPECT_EQ(location.get_map_count(), 4);
    EXPECT_EQ(location.get_index(), 1);
    location.set_index(0);
    // The name is kept as the directory has it, not changed to the case of the file asked for.
    EXPECT_EQ(location.get_name(nullptr).str(), dir.file("IMG0002.TIF"));

    // Without trailing digits: the file alone, or nothing.
    Touch(dir.file("single.tif"));
    // Again a wrong position first, which must become 0 for a sequence of one file.
    location.set_index(5);
    ASSERT_TRUE(PixelMapTools::GetSequence(dir.file("single.tif").c_str(), location, true));
    EXPECT_EQ(location.get_map_count(), 1);
    EXPECT_EQ(location.get_index(), 0);
    location.set_index(3);
    EXPECT_FALSE(PixelMapTools::GetSequence(dir.file("missing.tif").c_str(), location, true));
    // On failure the location loses its former sequence but keeps its index.
    EXPECT_EQ(location.get_sequence(), nullptr);
    EXPECT_EQ(location.get_index(), 3);

    // Movies by extension, whatever their case.
    std::unique_ptr<PixelMapSequence, void (*)(PixelMapSequence*)> avi(
        PixelMapTools::GetSequence(dir.file("clip.AVI").c_str(), false),
        [](PixelMapSequence* s) { GStreamable::destroy(s); });
    // No such file was created: the type follows from the extension alone, before anything is
    // opened. The cast gives null for a sequence of another type.
    EXPECT_NE(dynamic_cast<AVIPMSequence*>(avi.get()), nullptr);
    std::unique_ptr<PixelMapSequence, void (*)(PixelMapSequence*)> flc(
        PixelMapTools::GetSequence(dir.file("clip.Flc").c_str(), false),
        [](PixelMapSequence* s) { GStreamable::destroy(s); });
    EXPECT_NE(dynamic_cast<FLICPMSequence*>(flc.get()), nullptr);
}

TEST(PixelMapTools, HugeGapsAreNotFilled)
{
    TempDir dir;
    // Filling from 1 to 9999999 would take almost ten million places for three files, so the
    // series keeps just the files there are.
    Touch(dir.file("s0000001.png"));
    Touch(dir.file("s0100002.png"));
    Touch(dir.file("s9999999.png"));
    PixelMapLocation location;
    ASSERT_TRUE(PixelMapTools::GetSequence(dir.file("s0100002.png").c_str(), location, true));
    EXPECT_EQ(location.get_map_count(), 3);
    EXPECT_EQ(location.get_index(), 1);
    std::remove(dir.file("s9999999.png").c_str());
    ASSERT_TRUE(PixelMapTools::GetSequence(dir.file("s0100002.png").c_str(), location, true));
    // With the last file gone the numbers span 1 to 100002, and this range is filled. Number n
    // then stands at position n - 1, so the file named is at 100001.
    EXPECT_EQ(location.get_map_count(), 100002);
    EXPECT_EQ(location.get_index(), 100001);
}
