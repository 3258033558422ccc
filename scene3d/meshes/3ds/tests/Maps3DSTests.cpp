// The 3DS picture maps and masks: look-ups (wrapped, mirrored, median),
// gradients and folding against implementations written here, the
// placement of every mapping version, the tints, the pyramid upkeep, and
// records of every version read to their end.
#include "scene3d/meshes/3ds/Simple3DSMap.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "platform/program/TestSupport.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/PyramidalFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// Wraps a bare picture as a location that a mask can take. The pictures the tests hand in are
// locals declared before the mask, so they outlive the location that refers to them; keep that
// order in new tests.
PixelMapLocation Holding(PixelMap* map)
{
    return PixelMapLocation(new MemoryPMSequence(map, false));
}

// One seed gives one picture on any platform, since mt19937's sequence is fixed. The draws run row
// by row, so changing the loop order or the order of the channels changes the picture.
PixelMap Random(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    PixelMap m(w, h, AbstractImage::RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Blue drawn first, one a statement: arguments have no order.
            const uint8_t blue = uint8_t(rng()), green = uint8_t(rng()), red = uint8_t(rng());
            m.set_pixel(x, y, RGB_Color(red, green, blue));
        }
    return m;
}

void ExpectColor(const GFColor& a, const GFColor& b, double tolerance = 2e-5)
{
    EXPECT_NEAR(a.red, b.red, tolerance);
    EXPECT_NEAR(a.green, b.green, tolerance);
    EXPECT_NEAR(a.blue, b.blue, tolerance);
}

// ---- the look-ups, written again from their definitions

double Value(const GFColor& c)
{
    // The mean of the absolute channels goes through the smooth step a * a * (3 - 2a), which keeps
    // 0, 0.5 and 1 where they are and flattens the ends.
    const double a = (std::fabs(c.red) + std::fabs(c.green) + std::fabs(c.blue)) / 3;
    return a * a * (3 - 2 * a);
}

// Does no wrapping: callers bring x and y into the picture first.
GFColor Pixel(const PixelMap& m, int x, int y)
{
    return GFColor(m.get_pixel(x, y));
}

int Mod(long a, int n)
{
    // In C++ the remainder keeps the sign of the dividend, so -1 % 7 is -1; adding n and reducing
    // again gives 6.
    return int(((a % n) + n) % n);
}

// The middle one, ranked by Value, of the nine pixels around (x, y). Bilinear passes coordinates
// inside the picture, so fold meets at most one step past an edge. Mirrored, with size 7, -1
// becomes 1 while 7 becomes 6: the low edge skips its own pixel and the high edge repeats it.
GFColor Median(const PixelMap& m, int x, int y, bool mirror)
{
    const int w = m.get_width(), h = m.get_height();
    auto fold = [&](int n, int size)
    {
        if (!mirror)
            return Mod(n, size);
        if (n < 0)
            n = -n;
        if (n >= size)
            n = 2 * size - 1 - n;
        return std::clamp(n, 0, size - 1);
    };
    // Stable sort by value: equal values keep their visiting order
    // reversed, as a later pixel goes before an equal one ranked earlier.
    std::vector<std::pair<double, GFColor>> ranked;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
        {
            const GFColor c = Pixel(m, fold(x + i, w), fold(y + j, h));
            // Rounded to float before ranking, so values that differ only beyond float precision
            // count as equal and fall under the tie rule.
            const double v = double(float(Value(c)));
            auto at = std::find_if(ranked.begin(), ranked.end(),
                                   [v](const auto& r) { return r.first >= v; });
            ranked.insert(at, {v, c});
        }
    // Nine are ranked, so index 4 has four on either side. On a 1 x 1 picture all nine are the
    // same pixel.
    return ranked[4].second;
}

// Expects u and v from 0 to 1: int() cuts towards zero and % keeps the sign, so coordinates well
// below 0 would give negative indices.
GFColor Bilinear(const PixelMap& m, float u, float v, bool mirror, bool median)
{
    const int w = m.get_width(), h = m.get_height();
    // Mirroring lays the picture out twice, so 7 columns make 14 positions and W is 13; without it
    // W is 6. A side of one pixel gives 0 unmirrored, and both neighbours are then pixel 0.
    const int W = mirror ? 2 * w - 1 : w - 1, H = mirror ? 2 * h - 1 : h - 1;
    const double xs = W * double(u), ys = H * double(v);
    int x0 = int(xs) % (W + 1), x1 = (x0 + 1) % (W + 1);
    int y0 = int(ys) % (H + 1), y1 = (y0 + 1) % (H + 1);
    const double fx = xs - std::floor(xs), fy = ys - std::floor(ys);
    if (mirror)
    {
        // Columns run forwards and then back: with w = 7, position 7 folds to column 6 and 13 to
        // column 0.
        x0 = x0 >= w ? W - x0 : x0;
        x1 = x1 >= w ? W - x1 : x1;
        // Rows run the other way round, back first and then forwards: with h = 5, position 0 is
        // row 4, positions 4 and 5 are row 0, and 9 is row 4 again.
        y0 = y0 < h ? h - 1 - y0 : y0 - h;
        y1 = y1 < h ? h - 1 - y1 : y1 - h;
    }
    // The median is taken at each of the four corners and the blend comes after, not the reverse.
    auto tap = [&](int x, int y) { return median ? Median(m, x, y, mirror) : Pixel(m, x, y); };
    const GFColor a = tap(x0, y0), b = tap(x1, y0), c = tap(x0, y1), d = tap(x1, y1);
    auto mix = [&](float GFColor::*ch)
    {
        return float((1 - fx) * (1 - fy) * a.*ch + fx * (1 - fy) * b.*ch + (1 - fx) * fy * c.*ch +
                     fx * fy * d.*ch);
    };
    return GFColor(mix(&GFColor::red), mix(&GFColor::green), mix(&GFColor::blue));
}

// The slope is the blended Value one pixel to the left, and one pixel up, minus the blended Value
// here, so it is positive where the neighbour is brighter. It takes no mirror or median flag,
// because the look-ups are expected to give the same gradient under all four settings.
Vector2D Gradient(const PixelMap& m, float u, float v)
{
    const int w = m.get_width(), h = m.get_height();
    const int W = w - 1, H = h - 1;
    const double xs = W * double(u), ys = H * double(v);
    const int x = int(xs), y = int(ys);
    const double fx = xs - x, fy = ys - y;
    // The clamp matters for pictures one pixel wide or high: there W or H is 0 and the previous
    // index below comes out as -1.
    auto V = [&](int a, int b)
    { return double(float(Value(Pixel(m, std::clamp(a, 0, W), std::clamp(b, 0, H))))); };
    auto I = [&](int a, int b)
    {
        // The right and lower neighbours wrap to index 0 past the last pixel.
        const int a1 = a + 1 > W ? 0 : a + 1, b1 = b + 1 > H ? 0 : b + 1;
        return (1 - fx) * (1 - fy) * V(a, b) + fx * (1 - fy) * V(a1, b) + (1 - fx) * fy * V(a, b1) +
               fx * fy * V(a1, b1);
    };
    const int xm = x - 1 < 0 ? W - 1 : x - 1, ym = y - 1 < 0 ? H - 1 : y - 1;
    // Both differences use the same fx and fy, so only the whole-pixel position moves.
    return Vector2D(I(xm, y) - I(x, y), I(x, ym) - I(x, y));
}

/// A pyramid that counts its rebuilds.
class CountingPyramid : public PyramidalFilter
{
public:
    // The counter belongs to the mask and not to the pyramid, so the count carries on when one
    // pyramid is dropped and another made.
    explicit CountingPyramid(int& rebuilds) : m_rebuilds(rebuilds) {}
    void rebuild_maps() override
    {
        ++m_rebuilds;
        // The real rebuild must still run, or the mask would work with a pyramid that holds no
        // levels for its picture.
        PyramidalFilter::rebuild_maps();
    }

private:
    int& m_rebuilds;
};

class CountingMask : public MAT_MASK
{
public:
    int rebuilds = 0;

protected:
    PyramidalFilter* new_pyramid() const override
    {
        // new_pyramid is const but the pyramid needs a counter it can change. Casting const away
        // is allowed here because the test's mask is not itself a const object.
        return new CountingPyramid(const_cast<CountingMask*>(this)->rebuilds);
    }
};

// ---- old records, written here byte by byte

/// An empty track of the type's record.
template <class Track> void EmptyTrack(opstream& os)
{
    // A track needs an owner to be constructed. The owner is declared first so that it is still
    // there when the track is destroyed.
    GAnimatableObject owner;
    Track track(owner);
    os << track;
}

/// A picture-map record of version v on the empty location with strength 77.
void WriteMapRecord(opstream& os, uint8_t v)
{
    PixelMapLocation none;
    os.writeByte(v);
    if (v >= 3)
    {
        // From version 3 on the location and its track come before the strength; up to version 2
        // the strength comes first and the location's track last.
        os.writeByte(0);
        os.writeStreamable(&none);
        os.writeDWord(1);
        EmptyTrack<PixelMapLocationAnimationTrack>(os);
        os.writeWord(77);
        EmptyTrack<GDoubleAnimationTrack>(os);
    }
    else
    {
        os.writeWord(77);
        // Version 2 streams a location object where versions 0 and 1 hold only the picture's name
        // as a string.
        if (v == 2)
            os.writeStreamable(&none);
        else
            os << GString("");
        if (v >= 1)
            EmptyTrack<GDoubleAnimationTrack>(os);
        if (v == 2)
            EmptyTrack<PixelMapLocationAnimationTrack>(os);
    }
    if (v >= 4)
    {
        // Read back as the pyramidal scale 0.25 and the filter type 1; older records leave these
        // at 1 and 0.
        os << 0.25f;
        os.writeDWord(1);
    }
}

/// A mask record of version v: tiling 0x12, blur 0.5, scales 2 and 3,
/// offsets 0.1 and 0.2, angle 90 (degrees before version 2).
void WriteMaskRecord(opstream& os, uint8_t v)
{
    os.writeByte(v);
    // The picture-map record inside has a version of its own, which follows the mask's up to 4 and
    // stays there for later masks.
    WriteMapRecord(os, std::min<uint8_t>(v, 4));
    os.writeWord(0x12);
    os << 0.5f << 2.0f << 3.0f << 0.1f << 0.2f << (v < 2 ? 90.0f : float(std::acos(-1.0) / 2));
    if (v >= 1)
        for (int i = 0; i < 6; ++i)
            EmptyTrack<GDoubleAnimationTrack>(os);
    // The mapping version, here mvTextureCoordinates. It ends the record in all versions that have
    // it but 4.
    if (v >= 3)
        os.writeWord(2);
    // Only version 4 has this extra DWord, and RecordsOfEveryVersion expects the Negative flag in
    // the tiling for that version alone.
    if (v == 4)
        os.writeDWord(7);
}

// Checking the end position catches a reader that skips a field or takes one too many, even when
// the values tested afterwards happen to be right. The stream reads from the buffer of os, which
// must stay unchanged meanwhile.
template <class T> void ReadToTheEnd(T& object, const ompstream& os)
{
    impstream is(os.buffer(), os.length());
    object.read(is);
    EXPECT_FALSE(is.fail());
    EXPECT_EQ(is.tellg(), os.length());
}
} // namespace

TEST(Maps3DS, LookupsMatchTheirDefinitions)
{
    std::mt19937 rng(74);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const PixelMap seven = Random(7, 5, 1);
    // Sides of a single pixel, where the span W or H is 0 and neighbours fall on the pixel itself.
    const PixelMap tall = Random(1, 5, 2), wide = Random(7, 1, 3), dot = Random(1, 1, 4);
    for (const PixelMap* picture : {&seven, &tall, &wide, &dot})
        for (const bool mirror : {false, true})
            for (const bool median : {false, true})
            {
                SCOPED_TRACE(testing::Message()
                             << picture->get_width() << "x" << picture->get_height() << " mirror "
                             << mirror << " median " << median);
                Simple3DSMap map;
                map.set_tiling(mirror ? Simple3DSMap::Mirror : 0);
                map.set_median(median);
                const int samples = picture == &seven ? 10000 : 500;
                for (int i = 0; i < samples; ++i)
                {
                    // The distribution covers 0 up to but not including 1, so the far edge is put
                    // in by hand, once for u and once for v.
                    const float u = i == 0 ? 1.0f : unit(rng), v = i == 1 ? 1.0f : unit(rng);
                    ExpectColor(map.get_color(picture, u, v),
                                Bilinear(*picture, u, v, mirror, median));
                    const Vector2D g = map.get_gradient(picture, u, v),
                                   e = Gradient(*picture, u, v);
                    EXPECT_NEAR(g.x, e.x, 2e-5);
                    EXPECT_NEAR(g.y, e.y, 2e-5);
                    // Stops at the first mismatch; otherwise one error could be reported for up to
                    // 46,000 samples.
                    if (HasFailure())
                        return;
                }
            }
    // Coordinates that are no numbers, or far beyond the picture, read
    // nothing.
    Simple3DSMap map;
    // 1e30 times the span does not fit an int, and neither does a value that is no number, so the
    // look-up has to turn these away before converting.
    for (const float far : {std::nanf(""), 1e30f, -1e30f})
    {
        ExpectColor(map.get_color(&seven, far, 0.5f), GFColor());
        EXPECT_EQ(map.get_gradient(&seven, 0.5f, far).y, 0);
    }
    // Without a picture: black and no slope.
    Simple3DSMap empty;
    ExpectColor(empty.get_color(nullptr, 0.5f, 0.5f), GFColor());
    EXPECT_EQ(empty.get_gradient(nullptr, 0.5f, 0.5f).x, 0);
}

TEST(Maps3DS, KnownValues)
{
    // With five rows H is 4, so v = row / 4 lands exactly on a row and the expected colour is a
    // single pixel, not a blend.
    const PixelMap picture = Random(7, 5, 9);
    Simple3DSMap map;
    // u = 1 reads the last column (its right neighbour wraps with weight 0).
    for (int row = 0; row < 5; ++row)
        ExpectColor(map.get_color(&picture, 1.0f, row / 4.0f), Pixel(picture, 6, row));
    // Mirrored: u = 0.5 reaches the last column, v = 0 the last row.
    map.set_tiling(Simple3DSMap::Mirror);
    ExpectColor(map.get_color(&picture, 0.0f, 0.0f), Pixel(picture, 0, 4));
    // The mirrored span is 13, so 6 / 13 lands on column 6 up to rounding, which the tolerance
    // takes in. At 0.5 the position is 6.5, between 6 and 7, and both fold to column 6.
    ExpectColor(map.get_color(&picture, 6.0f / 13, 0.0f), Pixel(picture, 6, 4));

    struct Fold
    {
        float x, folded;
    };
    // Fractions count up from the whole number below, so -0.25 gives 0.75. Whole numbers keep an
    // edge: the odd ones here give 1 and the even ones 0. All these values are exact in float, so
    // they can be compared for equality.
    for (const Fold& f : {Fold{2.0f, 0.0f}, Fold{3.0f, 1.0f}, Fold{-0.25f, 0.75f}, Fold{1.0f, 1.0f},
                          Fold{0.0f, 0.0f}, Fold{-1.0f, 1.0f}, Fold{1.5f, 0.5f}})
        EXPECT_EQ(MAT_MASK::clamp_to_0_1(f.x), f.folded) << f.x;

    struct ToValue
    {
        GFColor c;
        float value;
    };
    // For (-1, 0, 0) the sign is dropped and the mean is 1/3, so the value is 1/9 * 7/3 = 7/27.
    for (const ToValue& t : {ToValue{{1, 1, 1}, 1.0f}, ToValue{{0.5f, 0.5f, 0.5f}, 0.5f},
                             ToValue{{-1, 0, 0}, 7.0f / 27}, ToValue{{0, 0, 0}, 0.0f}})
        EXPECT_NEAR(map.color_to_value(t.c), t.value, 1e-6);

    // Tints: a value below 0.0001 is exactly the first colour, above
    // 0.9999 the second; the RGB tint maps each channel to its colour.
    MAT_MAP tinted;
    tinted.set_tiling(Simple3DSMap::Tint);
    tinted.set_mix_colors(GFColor(0.1f, 0.2f, 0.3f), GFColor(0.9f, 0.8f, 0.7f));
    // One input per branch: (0.01, 0, 0) has mean 0.0033 and value about 0.00003, below the lower
    // limit; white has value 1, above the upper one; the grey has value 0.5 and lands halfway, at
    // 0.5 in all three channels.
    for (const GFColor& in : {GFColor(0.01f, 0, 0), GFColor(1, 1, 1), GFColor(0.5f, 0.5f, 0.5f)})
    {
        GFColor c = in;
        tinted.modify_color(c);
        const float a = tinted.color_to_value(in);
        const GFColor expected = a < 0.0001f ? GFColor(0.1f, 0.2f, 0.3f)
                                 : a > 0.9999f
                                     ? GFColor(0.9f, 0.8f, 0.7f)
                                     : GFColor(0.1f + 0.8f * a, 0.2f + 0.6f * a, 0.3f + 0.4f * a);
        ExpectColor(c, expected);
    }
    MAT_MAP swapped;
    // Negative makes (0.75, 0.5, 0) into (0.25, 0.5, 1), and the tints then send red to blue and
    // blue to red, giving (1, 0.5, 0.25). With these tints the two steps give the same in either
    // order.
    swapped.set_tiling(Simple3DSMap::RGBTint | Simple3DSMap::Negative);
    swapped.set_tints(GFColor(0, 0, 1), GFColor(0, 1, 0), GFColor(1, 0, 0));
    GFColor c(0.75f, 0.5f, 0.0f);
    swapped.modify_color(c);
    ExpectColor(c, GFColor(1.0f, 0.5f, 0.25f));
}

TEST(Maps3DS, PlacementOfEveryMappingVersion)
{
    // The five values all differ and none is 0 or 1, so a swapped, dropped or wrongly signed term
    // changes the result.
    const float us = 1.5f, vs = -0.75f, uo = 0.2f, vo = -0.1f, angle = 0.4f;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-0.5f, 1.5f);
    for (const bool old : {false, true})
        for (const auto version :
             {MAT_MASK::mvOld, MAT_MASK::mvCurrent, MAT_MASK::mvTextureCoordinates})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << " old " << old);
            // This switch belongs to the class and not to one mask, so it is put back after the
            // loops.
            MAT_MASK::OldMapping(old);
            MAT_MASK mask;
            mask.set_mapping_version(version);
            mask.set_map_params(us, vs, uo, vo, angle);
            const double c = std::cos(angle), s = std::sin(angle);
            double m00, m01, m10, m11;
            // The current version and the newer form of the old one rotate first and then scale,
            // so us multiplies the first row and vs the second. Under OldMapping the scaling comes
            // first, so us and vs go with the columns.
            if (version == MAT_MASK::mvCurrent)
                m00 = c * us, m01 = s * us, m10 = s * vs, m11 = -c * vs;
            else if (!old)
                m00 = c * us, m01 = -s * us, m10 = s * vs, m11 = c * vs;
            else
                m00 = c * us, m01 = -s * vs, m10 = s * us, m11 = c * vs;
            for (int i = 0; i < 200; ++i)
            {
                const float u = unit(rng), v = unit(rng);
                // These stay as they are for mvTextureCoordinates, which passes coordinates
                // through whatever OldMapping says.
                double eu = u, ev = v;
                if (version == MAT_MASK::mvCurrent)
                {
                    // The offsets are taken off before the matrix, with the opposite sign for v;
                    // the old version below adds them after it.
                    eu = m00 * (u - uo - 0.5) + m01 * (v + vo - 0.5) + 0.5;
                    ev = m10 * (u - uo - 0.5) + m11 * (v + vo - 0.5) + 0.5;
                }
                else if (version == MAT_MASK::mvOld && !old)
                {
                    // Here v is turned round before the matrix, while under OldMapping the turn is
                    // made on the finished result.
                    const double f = 1.0 - v;
                    eu = m00 * (u - 0.5) + m01 * (f - 0.5) + uo + 0.5;
                    ev = m10 * (u - 0.5) + m11 * (f - 0.5) + vo + 0.5;
                }
                else if (version == MAT_MASK::mvOld)
                {
                    eu = m00 * (u - 0.5) + m01 * (v - 0.5) + uo;
                    ev = 1.0 - (m10 * u + m11 * v + vo);
                }
                // modify_coords changes its arguments in place, so the clipped and the unclipped
                // call each start from fresh copies.
                float pu = u, pv = v;
                mask.modify_coords(pu, pv, false);
                EXPECT_NEAR(pu, eu, 1e-5);
                EXPECT_NEAR(pv, ev, 1e-5);
                // Clipping folds into the unit square, except version 2.
                float cu = u, cv = v;
                mask.modify_coords(cu, cv, true);
                const bool folds = version != MAT_MASK::mvTextureCoordinates;
                // Folding jumps between 1 and 0 at whole numbers, where a tiny rounding difference
                // would show up as an error of 1. Another seed or sample count may hit such a
                // spot.
                EXPECT_NEAR(cu, folds ? MAT_MASK::clamp_to_0_1(float(eu)) : u, 1e-5);
                EXPECT_NEAR(cv, folds ? MAT_MASK::clamp_to_0_1(float(ev)) : v, 1e-5);
            }
        }
    MAT_MASK::OldMapping(false);
}

TEST(Maps3DS, SurfaceLookupsClipAndRestoreTheSample)
{
    PixelMap picture = Random(8, 8, 3);
    MAT_MASK mask;
    // Filter type 1 works without a pyramid, so the colour comes straight from the picture.
    mask.set_filter_type(1);
    mask.set_map_location(Holding(&picture));
    mask.update_filter();
    ASSERT_EQ(mask.get_current_map(), &picture);
    EXPECT_EQ(mask.get_pyramid(), nullptr);

    GRenderer renderer;
    SurfaceLocalParameters s;
    s.u = 0.3f;
    s.v = 0.6f;
    // The look-up may change the sample while it works, so a derivative is set as well as u and v
    // to see that all of them are put back.
    s.dPdu = Vector3D(1, 2, 3);
    GFColor c;
    ASSERT_TRUE(mask.get_surface_color(s, renderer, c));
    // Version 1 with unit scales turns v round: 0.6 → 0.4.
    ExpectColor(c, mask.get_color(nullptr, 0.3f, 0.4f));
    EXPECT_EQ(s.u, 0.3f);
    EXPECT_EQ(s.v, 0.6f);
    EXPECT_EQ(s.dPdu, Vector3D(1, 2, 3));
    // Texture coordinates as they are: 1.5 stays and the look-up fails.
    mask.set_mapping_version(MAT_MASK::mvTextureCoordinates);
    s.u = 1.5f;
    EXPECT_FALSE(mask.get_surface_color(s, renderer, c));
    EXPECT_EQ(s.u, 1.5f);
    // Strength 0 switches the map off.
    s.u = 0.5f;
    // u is back inside the picture, so only the strength can make this look-up fail.
    mask.set_strength(0);
    EXPECT_FALSE(mask.get_surface_color(s, renderer, c));
}

TEST(Maps3DS, PyramidIsRebuiltOncePerPicture)
{
    PixelMap first = Random(32, 32, 1), second = Random(16, 16, 2);
    CountingMask mask;
    mask.set_map_location(Holding(&first));
    mask.update_filter();
    EXPECT_EQ(mask.rebuilds, 1);
    // The scale is not part of what the pyramid is built from, so the next update keeps it.
    mask.set_pyramidal_scale(3.0f);
    mask.update_filter();
    EXPECT_EQ(mask.rebuilds, 1);
    // The picture is only exchanged here; the pyramid follows at the next update_filter. The count
    // goes on from 1 to 2.
    mask.set_map_location(Holding(&second));
    mask.update_filter();
    EXPECT_EQ(mask.rebuilds, 2);
    ASSERT_TRUE(mask.get_pyramid());
    EXPECT_EQ(mask.get_pyramid()->get_map(), &second);
    // Another filter type, or no picture, drops the pyramid.
    mask.set_filter_type(1);
    mask.update_filter();
    EXPECT_EQ(mask.get_pyramid(), nullptr);
    // Back to the filter type that builds a pyramid, so that the missing picture alone explains
    // why there is none.
    mask.set_filter_type(0);
    mask.set_map_location(PixelMapLocation());
    mask.update_filter();
    EXPECT_EQ(mask.get_pyramid(), nullptr);
    EXPECT_EQ(mask.get_current_map(), nullptr);
}

TEST(Maps3DS, RecordsOfEveryVersion)
{
    const double pi = std::acos(-1.0);
    for (uint8_t v = 0; v <= MAT_MASK::Version; ++v)
    {
        SCOPED_TRACE(testing::Message() << "mask version " << int(v));
        ompstream os;
        WriteMaskRecord(os, v);
        MAT_MASK mask;
        ReadToTheEnd(mask, os);
        EXPECT_EQ(mask.get_strength(), 77);
        EXPECT_EQ(mask.get_median(), v >= 3);
        EXPECT_EQ(mask.get_pyramidal_scale(), v >= 4 ? 0.25f : 1.0f);
        EXPECT_EQ(mask.get_filter_type(), v >= 4 ? 1 : 0);
        EXPECT_EQ(mask.get_tiling(), v == 4 ? 0x12 | Simple3DSMap::Negative : 0x12);
        EXPECT_NEAR(mask.get_rotangle(), pi / 2, 1e-6);
        EXPECT_EQ(mask.get_uscale(), 2.0);
        // The record holds a float, so the expected value is 0.2f widened to double; the double
        // 0.2 would not be equal.
        EXPECT_EQ(mask.get_voffset(), double(0.2f));
        EXPECT_EQ(mask.get_mapping_version(),
                  v >= 3 ? MAT_MASK::mvTextureCoordinates : MAT_MASK::mvOld);
    }
    for (uint8_t v = 0; v <= MAT_MAP::Version; ++v)
    {
        SCOPED_TRACE(testing::Message() << "map version " << int(v));
        ompstream os;
        os.writeByte(v);
        // The mask record inside is of the current version for all map versions, so what differs
        // comes from the map's own fields.
        WriteMaskRecord(os, MAT_MASK::Version);
        if (v == 0)
            for (int i = 0; i < 5; ++i)
            {
                // Version 0 stores colours as bytes, blue first. 51 * i out of 255 is 0.2 * i, so
                // these are the same five colours that later versions store as floats.
                const uint8_t bgr[3] = {0, uint8_t(51 * i), 255};
                os.writeBytes(bgr, 3);
            }
        else
        {
            for (int i = 0; i < 5; ++i)
                os << GFColor(1.0f, 0.2f * i, 0.0f);
            if (v == 1)
                os.writeDWord(1).writeDWord(0);
            for (int i = 0; i < 5; ++i)
                EmptyTrack<GFColorAnimationTrack>(os);
        }
        MAT_MAP map;
        ReadToTheEnd(map, os);
        // The second of the five colours, i = 1.
        ExpectColor(map.get_mix_c2(), GFColor(1.0f, 0.2f, 0.0f));
        EXPECT_EQ(map.get_tiling(), v == 1 ? 0x12 | Simple3DSMap::Tint : 0x12);
    }
}

TEST(Maps3DS, CurrentRecordsRoundTripByteForByte)
{
    MAT_MAP map;
    map.set_strength(42);
    map.set_tiling(Simple3DSMap::Mirror | Simple3DSMap::Tint);
    map.set_median(true);
    map.set_map_params(2, -3, 0.25f, 0.5f, 1.0f);
    map.set_blur(0.3);
    map.set_pyramidal_scale(0.5f);
    map.set_mix_colors(GFColor(0.1f, 0.2f, 0.3f), GFColor(0.4f, 0.5f, 0.6f));
    ompstream first;
    map.write(first);
    MAT_MAP back;
    ReadToTheEnd(back, first);
    ompstream second;
    // Writing the copy again compares all stored fields at once: one that was lost on reading
    // would come out with its default and change the bytes.
    back.write(second);
    ASSERT_EQ(first.length(), second.length());
    EXPECT_EQ(std::string(first.buffer(), size_t(first.length())),
              std::string(second.buffer(), size_t(second.length())));
    // A version from a later build is refused, the map kept.
    ompstream later;
    // The version byte is all this record holds, so the reader must refuse it before touching the
    // map, whose strength stays 42.
    later.writeByte(MAT_MAP::Version + 1);
    impstream is(later.buffer(), later.length());
    EXPECT_THROW(back.read(is), InvalidPStream_Exception);
    EXPECT_EQ(back.get_strength(), 42);

    // A mask's mapping of no kind is refused by its value.
    MAT_MASK mask;
    ompstream masked;
    mask.write(masked);
    std::string bytes(masked.buffer(), size_t(masked.length()));
    const int16_t unknown = 9;
    // The mapping version is the last word of a mask record of the current version. A field added
    // after it would make this overwrite something else.
    std::memcpy(&bytes[bytes.size() - 2], &unknown, 2);
    impstream damaged(bytes.data(), long(bytes.size()));
    try
    {
        mask.read(damaged);
        // Without this a read that throws nothing would let the test pass.
        ADD_FAILURE() << "taken";
    }
    catch (const InvalidPStream_Exception& e)
    {
        EXPECT_STREQ(e.what(), "MAT_MASK: mapping 9 is unknown");
    }
}

// Old records name their pictures in lower case; the file is found
// whatever the case of its name on disk.
TEST(Maps3DS, LowerCasePictureNamesFindTheirFiles)
{
    mrvtest::ScratchFolder folder;
    const std::string real = folder.file("Stone.tga");
    ASSERT_TRUE(Random(4, 4, 1).save(real.c_str()));
    // A mask of version 0 around a picture-map record of version 0.
    ompstream os;
    // Written by hand because WriteMaskRecord puts an empty name in its old records.
    os.writeByte(0);
    os.writeByte(0);
    os.writeWord(100);
    os << GString(folder.file("stone.tga").c_str());
    os.writeWord(0);
    os << 1.0f << 1.0f << 1.0f << 0.0f << 0.0f << 0.0f;
    MAT_MASK mask;
    ReadToTheEnd(mask, os);
    // The mask must report the name as spelt on disk, not as stored in the record. This also tells
    // the two apart on file systems that ignore case, where opening the lower-case name would work
    // anyway.
    EXPECT_EQ(std::string(mask.get_picture_filename().c_str()), real);
    ASSERT_TRUE(mask.get_map());
    EXPECT_EQ(mask.get_map()->get_width(), 4);
}
