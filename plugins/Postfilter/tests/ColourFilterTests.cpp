// The box, flicker, gamma, HSV and levels filters on pictures: known
// values, and ImageMagick's operators on the same pictures.
#include "plugins/Postfilter/tests/PostfilterTestSupport.h"

#include "plugins/Huesample/HueElements.h"
#include "plugins/Postfilter/BoxFilter.h"
#include "plugins/Postfilter/ColorFilters.h"

#include "base/pstream.h"
#include "platform/program/TestSupport.h"
#include "render/A_Buffer.h"
#include "scene3d/shaders/EnvironMapShader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace pftest;

namespace
{
/// A flicker filter (the one buildable box filter) with a kernel of n x n
/// weights w(i, j).
void SetKernel(BoxFilter& f, int n, const std::function<float(int, int)>& w)
{
    f.set_size(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            f.set_weight(i, j, w(i, j));
}

Z_Buffer Uniform(int w, int h, const RGB_Color& c)
{
    Z_Buffer z(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            z.set_pixel(x, y, c);
    return z;
}

const RFilterInfo kInfo{};
} // namespace

TEST(BoxFilters, FlickerBlendsNeighbouringRows)
{
    Z_Buffer z = Uniform(7, 7, RGB_Color(0, 0, 0));
    for (int x = 0; x < 7; ++x)
        z.set_pixel(x, 3, RGB_Color(255, 255, 255));
    ReducingVideoFlickeringFilter flicker;
    flicker.postprocess(z, kInfo);
    for (int x = 0; x < 7; ++x)
    {
        const int rows[7] = {z.get_pixel(x, 0).red, z.get_pixel(x, 1).red, z.get_pixel(x, 2).red,
                             z.get_pixel(x, 3).red, z.get_pixel(x, 4).red, z.get_pixel(x, 5).red,
                             z.get_pixel(x, 6).red};
        EXPECT_EQ((std::vector<int>(rows, rows + 7)), (std::vector<int>{0, 0, 64, 128, 64, 0, 0}))
            << "column " << x;
    }

    // A uniform picture keeps its colour in every column of the inner
    // rows; a quarter of the weight falls outside at the top and bottom.
    Z_Buffer grey = Uniform(5, 4, RGB_Color(200, 100, 40));
    flicker.postprocess(grey, kInfo);
    for (int x = 0; x < 5; ++x)
    {
        EXPECT_EQ(grey.get_pixel(x, 1), RGB_Color(200, 100, 40));
        EXPECT_EQ(grey.get_pixel(x, 2), RGB_Color(200, 100, 40));
        EXPECT_EQ(grey.get_pixel(x, 0), RGB_Color(150, 75, 30));
        EXPECT_EQ(grey.get_pixel(x, 3), RGB_Color(150, 75, 30));
    }

    // Nothing while an environment map is rendered.
    Z_Buffer busy = Uniform(3, 3, RGB_Color(9, 9, 9));
    EnvironMapShader::Busy = true;
    flicker.postprocess(busy, kInfo);
    EnvironMapShader::Busy = false;
    EXPECT_EQ(busy.get_pixel(1, 0), RGB_Color(9, 9, 9));
}

TEST(BoxFilters, KernelsAsATable)
{
    const Z_Buffer photo = PhotoLike(24, 18);
    // One kernel from a file: a 1 x 1 kernel read into the flicker filter.
    ReducingVideoFlickeringFilter one;
    SetKernel(one, 1, [](int, int) { return 2.0f; });
    ompstream file;
    one.write(file);

    struct Case
    {
        const char* name;
        std::function<void(BoxFilter&)> kernel;
        std::function<RGB_Color(const Z_Buffer&, int, int)> want;
    } cases[] = {
        {"1 x 1 identity", [](BoxFilter& f) { SetKernel(f, 1, [](int, int) { return 1.0f; }); },
         [](const Z_Buffer& p, int x, int y) { return p.get_pixel(x, y); }},
        {"all zero", [](BoxFilter& f) { SetKernel(f, 3, [](int, int) { return 0.0f; }); },
         [](const Z_Buffer&, int, int) { return RGB_Color(0, 0, 0); }},
        {"from a file",
         [&file](BoxFilter& f)
         {
             impstream in(file.buffer(), file.length());
             f.read(in);
         },
         [](const Z_Buffer& p, int x, int y) { return p.get_pixel(x, y); }},
        {"3 x 3 mean", [](BoxFilter& f) { SetKernel(f, 3, [](int, int) { return 1.0f; }); },
         [](const Z_Buffer& p, int x, int y)
         {
             int sum[3] = {0, 0, 0};
             for (int dy = -1; dy <= 1; ++dy)
                 for (int dx = -1; dx <= 1; ++dx)
                 {
                     const int u = x + dx, v = y + dy;
                     if (u < 0 || v < 0 || u >= p.get_width() || v >= p.get_height())
                         continue;
                     const RGB_Color c = p.get_pixel(u, v);
                     sum[0] += c.red, sum[1] += c.green, sum[2] += c.blue;
                 }
             auto mean = [](int s) { return (unsigned char)(int(s / 9.0 + 0.5)); };
             return RGB_Color(mean(sum[0]), mean(sum[1]), mean(sum[2]));
         }},
    };
    for (const Case& c : cases)
    {
        ReducingVideoFlickeringFilter filter;
        c.kernel(filter);
        Z_Buffer z(photo);
        filter.postprocess(z, kInfo);
        int wrong = 0;
        for (int y = 0; y < z.get_height(); ++y)
            for (int x = 0; x < z.get_width(); ++x)
            {
                const RGB_Color got = z.get_pixel(x, y), want = c.want(photo, x, y);
                wrong += std::abs(got.red - want.red) > 1 || std::abs(got.green - want.green) > 1 ||
                         std::abs(got.blue - want.blue) > 1;
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

namespace
{
/// The n x n kernel as every pixel's float sum over the window (black
/// outside), in the kernel's order from its last entry, divided by the
/// float sum of the weights and rounded to a byte: the general kernel's
/// bytes, which the filter's two passes must give too.
std::vector<unsigned char> GeneralSums(const Z_Buffer& p, const BoxFilter& f)
{
    const int n = f.get_size(), h = n / 2, W = p.get_width(), H = p.get_height();
    const bool alpha = p.get_format() != AbstractImage::RGB;
    float total = 0.0f;
    for (int i = n - 1; i >= 0; --i)
        for (int j = n - 1; j >= 0; --j)
            total += f.get_weight(i, j);
    std::vector<unsigned char> bytes;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            float s[4] = {0, 0, 0, 0};
            for (int i = n - 1; i >= 0; --i)
                for (int j = n - 1; j >= 0; --j)
                {
                    const int u = x + i - h, v = y + j - h;
                    if (u < 0 || v < 0 || u >= W || v >= H)
                        continue;
                    const RGBA_Color c = p.get_rgba(u, v);
                    const float e[4] = {c.blue * (1.0f / 255.0f), c.green * (1.0f / 255.0f),
                                        c.red * (1.0f / 255.0f), c.alpha * (1.0f / 255.0f)};
                    for (int k = 0; k < 4; ++k)
                        s[k] += f.get_weight(i, j) * e[k];
                }
            for (int k = 0; k < (alpha ? 4 : 3); ++k)
            {
                const float m = s[k] / total;
                bytes.push_back(!(m > 0.0f) ? 0
                                : m >= 1.0f ? 255
                                            : (unsigned char)(m * 255.0f + 0.5f));
            }
        }
    return bytes;
}

std::vector<unsigned char> Bytes(const Z_Buffer& z)
{
    std::vector<unsigned char> bytes;
    const bool alpha = z.get_format() != AbstractImage::RGB;
    for (int y = 0; y < z.get_height(); ++y)
        for (int x = 0; x < z.get_width(); ++x)
        {
            const RGBA_Color c = z.get_rgba(x, y);
            bytes.insert(bytes.end(), {c.blue, c.green, c.red});
            if (alpha)
                bytes.push_back(c.alpha);
        }
    return bytes;
}
} // namespace

// Boxes and kernels of one row times one column run as two passes; their
// bytes are the general sum's, also where a mean lies on a rounding
// boundary (the even boxes' halves) and with alpha.
TEST(BoxFilters, BoxesAndSeparableKernelsGiveTheGeneralSumsBytes)
{
    const float bell[5] = {0.1f, 0.7f, 1.3f, 0.7f, 0.1f};
    const float sharp[3] = {-0.5f, 2.0f, -0.5f};
    struct Case
    {
        const char* name;
        int n;
        std::function<float(int, int)> w;
    } cases[] = {
        {"2 x 2 box", 2, [](int, int) { return 1.0f; }},
        {"3 x 3 box of ninths", 3, [](int, int) { return 1.0f / 9.0f; }},
        {"4 x 4 box", 4, [](int, int) { return 0.3f; }},
        {"7 x 7 box", 7, [](int, int) { return 2.0f; }},
        {"flicker column", 3, [](int i, int j) { return i == 1 ? (j == 1 ? 0.5f : 0.25f) : 0.0f; }},
        {"bell", 5, [&](int i, int j) { return bell[i] * bell[j]; }},
        {"sharpening", 3, [&](int i, int j) { return sharp[i] * sharp[j]; }},
        {"not separable", 3, [](int i, int j) { return i == j ? 1.0f : 0.5f; }},
    };
    const Z_Buffer photo = PhotoLike(37, 23);
    for (AbstractImage::MapFormat format : {AbstractImage::RGB, AbstractImage::RGBAlpha})
    {
        Z_Buffer picture(photo.get_width(), photo.get_height(), format);
        for (int y = 0; y < picture.get_height(); ++y)
            for (int x = 0; x < picture.get_width(); ++x)
            {
                const RGB_Color c = photo.get_pixel(x, y);
                // Noise in the low bits reaches many sums.
                const int noise = (x * 37 + y * 11) % 7;
                picture.set_pixel(x, y,
                                  RGBA_Color((unsigned char)(c.red ^ noise), c.green,
                                             (unsigned char)(c.blue + noise),
                                             (unsigned char)(x * 9 + y * 5)));
            }
        for (const Case& c : cases)
        {
            ReducingVideoFlickeringFilter filter;
            SetKernel(filter, c.n, c.w);
            Z_Buffer z(picture);
            filter.postprocess(z, kInfo);
            EXPECT_EQ(Bytes(z), GeneralSums(picture, filter)) << c.name << ", format " << format;
        }
    }
}

TEST(ColourFilters, NeutralSettingsLeavePicturesBitIdentical)
{
    const Z_Buffer photo = PhotoLike(32, 20);
    GammaCorrectionFilter gamma;
    HSVFilter hsv;
    Z_Buffer a(photo), b(photo);
    gamma.postprocess(a, kInfo);
    hsv.postprocess(b, kInfo);
    EXPECT_EQ(RGBBytes(a), RGBBytes(photo));
    EXPECT_EQ(RGBBytes(b), RGBBytes(photo));

    // An A-buffer picture is the elements' work: the filters pass it by.
    A_Buffer ab(4, 4);
    ab.set_pixel(1, 2, RGB_Color(10, 20, 30));
    gamma.set_gamma(2.0);
    hsv.set_S_Coeff(0.0);
    gamma.postprocess(ab, kInfo);
    hsv.postprocess(ab, kInfo);
    EXPECT_EQ(ab.get_pixel(1, 2), RGB_Color(10, 20, 30));

    // The HSV correction itself: no saturation gives greys of the value.
    Z_Buffer c(photo);
    hsv.postprocess(c, kInfo);
    const RGB_Color g = c.get_pixel(5, 5), o = photo.get_pixel(5, 5);
    EXPECT_EQ(g.red, g.green);
    EXPECT_EQ(g.green, g.blue);
    EXPECT_EQ(g.red, std::max({o.red, o.green, o.blue}));
}

TEST(ColourFilters, GammaTableEdges)
{
    GammaShadik zero;
    zero.gamma = 0.0;
    zero.construct_table();
    for (int v = 0; v < 255; ++v)
        ASSERT_EQ(zero.table[v], 0) << v;
    EXPECT_EQ(zero.table[255], 255);

    // The same gamma again does not rebuild the table.
    GammaCorrectionFilter filter;
    filter.set_gamma(2.0);
    filter.element()->table[100] = 7;
    filter.set_gamma(2.0);
    EXPECT_EQ(filter.element()->table[100], 7);
    filter.set_gamma(1.0);
    EXPECT_EQ(filter.element()->table[100], 100);

    // HSV coefficients stay in the page's range.
    HSVFilter hsv;
    hsv.set_H_Coeff(-4.0);
    hsv.set_V_Coeff(1e6);
    EXPECT_EQ(hsv.get_H_Coeff(), 0.0);
    EXPECT_EQ(hsv.get_V_Coeff(), 255.0);
    EXPECT_EQ(hsv.element()->m_V, 255.0);
}

TEST(ColourFilters, LevelsStretchAndMeasure)
{
    // Red from 64 to 192 by default (autolevels) becomes 0 to 255.
    Z_Buffer z(129, 2);
    for (int x = 0; x <= 128; ++x)
        for (int y = 0; y < 2; ++y)
            z.set_pixel(x, y, RGB_Color((unsigned char)(64 + x), 77, (unsigned char)(x)));
    RGBLevelsFilter levels;
    levels.postprocess(z, kInfo);
    EXPECT_EQ(z.get_pixel(0, 0).red, 0);
    EXPECT_EQ(z.get_pixel(128, 1).red, 255);
    EXPECT_NEAR(z.get_pixel(64, 0).red, 128, 1);
    // A constant channel collapses to the target minimum.
    EXPECT_EQ(z.get_pixel(10, 0).green, 0);
    const RGBLevelsFilter::Levels measured = levels.get_levels();
    EXPECT_FLOAT_EQ(measured.lo[0], 64 / 255.0f);
    EXPECT_FLOAT_EQ(measured.hi[0], 192 / 255.0f);
    EXPECT_FLOAT_EQ(measured.lo[1], 77 / 255.0f);
    EXPECT_FLOAT_EQ(measured.hi[1], 77 / 255.0f);
    EXPECT_FLOAT_EQ(measured.lo[2], 0.0f);
    EXPECT_FLOAT_EQ(measured.hi[2], 128 / 255.0f);

    // Nothing while an environment map is rendered.
    Z_Buffer busy = Uniform(2, 2, RGB_Color(100, 100, 100));
    EnvironMapShader::Busy = true;
    levels.postprocess(busy, kInfo);
    EnvironMapShader::Busy = false;
    EXPECT_EQ(busy.get_pixel(0, 0), RGB_Color(100, 100, 100));
}

// The levels' tracks write the twelve levels under the lock that automatic
// levels and the page take: one thread plays the tracks while another
// measures pictures (ThreadSanitizer sees every write), and the frame the
// tracks were played to last gives its levels.
TEST(RGBLevelsThreads, TheTracksWriteTheLevelsUnderTheLockAutomaticLevelsTake)
{
    RGBLevelsFilter levels;
    for (GDoubleAnimationTrack* track : {static_cast<GDoubleAnimationTrack*>(&levels.m_r_track),
                                         static_cast<GDoubleAnimationTrack*>(&levels.m_tB_track)})
    {
        track->insert_key(new GDoubleAnimatableParameter(0, 0.1));
        track->insert_key(new GDoubleAnimatableParameter(10, 0.3));
    }
    constexpr int kFrames = 400, kPictures = 100;
    std::thread player(
        [&levels]
        {
            for (int i = 0; i < kFrames; ++i)
                levels.go_to_frame(i % 11, GAnimationTrack::first_field);
        });
    for (int i = 0; i < kPictures; ++i)
    {
        Z_Buffer z = Uniform(8, 4, RGB_Color(40, 90, 200));
        levels.postprocess(z, kInfo);
    }
    player.join();
    levels.set_autolevels(false);
    levels.go_to_frame(5, GAnimationTrack::first_field);
    const RGBLevelsFilter::Levels l = levels.get_levels();
    EXPECT_NEAR(l.lo[0], 0.2f, 1e-6);
    EXPECT_NEAR(l.target_hi[2], 0.2f, 1e-6);
}

TEST(ColourFiltersAgainstImageMagick, MeanGammaAndLevels)
{
    if (!HaveImageMagick())
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    for (const Z_Buffer& picture : {Ramp(40, 30), PhotoLike(40, 30)})
    {
        const int w = picture.get_width(), h = picture.get_height();

        ReducingVideoFlickeringFilter mean;
        SetKernel(mean, 3, [](int, int) { return 1.0f; });
        Z_Buffer m(picture);
        mean.postprocess(m, kInfo);
        const std::string im = ThroughImageMagick(
            picture, "-define convolve:scale=! -morphology Convolve 3x3:1,1,1,1,1,1,1,1,1");
        ASSERT_FALSE(im.empty());
        EXPECT_LE(LargestDifference(RGBBytes(m), im, w, h, 1), 1) << "3 x 3 mean";

        GammaCorrectionFilter gamma;
        gamma.set_gamma(2.2);
        Z_Buffer g(picture);
        gamma.postprocess(g, kInfo);
        EXPECT_LE(LargestDifference(RGBBytes(g), ThroughImageMagick(picture, "-gamma 2.2"), w, h),
                  1)
            << "gamma";

        RGBLevelsFilter levels;
        levels.set_autolevels(false);
        RGBLevelsFilter::Levels l = levels.get_levels();
        for (int c = 0; c < 3; ++c)
        {
            l.lo[c] = 64 / 255.0f;
            l.hi[c] = 192 / 255.0f;
        }
        levels.set_levels(l);
        Z_Buffer v(picture);
        levels.postprocess(v, kInfo);
        EXPECT_LE(
            LargestDifference(RGBBytes(v), ThroughImageMagick(picture, "-level 25%,75%"), w, h), 1)
            << "levels";
    }
}
