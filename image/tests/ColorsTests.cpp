/*
 * Checks the colour types: their memory layout, stream and text forms, operators, and the
 * conversions between RGB and the float, HSV, YIQ and YUV forms. Known values are tested one by
 * one, then ForColorGrid runs a coarse grid of colours through the integer conversions and
 * compares them with floating-point formulas. The tolerances there allow for rounding to whole
 * numbers, and hues are compared with HueDistance because they wrap around.
 */
#include "image/Colors.h"

#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace
{
// The length is passed explicitly because the streamed bytes contain zeros.
std::string ColorsBytes(ompstream& s)
{
    return std::string(s.buffer(), size_t(s.length()));
}

// Every 17th level of each channel, black and white included.
template <class F> void ForColorGrid(F f)
{
    // 15 steps of 17 reach exactly 255, giving 16 levels per channel and 4096 colours. The
    // counters are int because an unsigned char could never reach 256 to end the loop.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17)
                f(RGB_Color(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                            static_cast<unsigned char>(b)));
}

// Hue distance on a circle of 256 units.
int HueDistance(double a, double b)
{
    // Hues 255 and 1 differ by 254 on a line but by min(254, 2) = 2 on the circle. The result is
    // rounded, so a limit of 1 admits distances just under 1.5.
    double d = std::fabs(a - b);
    d = std::fmod(d, 256.0);
    return int(std::lround(std::min(d, 256.0 - d)));
}
} // namespace

TEST(Colors, ByteLayoutsAndWindowsForms)
{
    // The sizes show that there is no padding, which the byte-wise checks below rely on.
    static_assert(sizeof(RGB_Color) == 3 && sizeof(RGBA_Color) == 4);
    static_assert(sizeof(YIQ_Color) == 6 && sizeof(GFColor) == 12);
    const RGB_Color c(10, 20, 30);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&c);
    // Memory holds blue, green, red, the reverse of the constructor's order.
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10);
    // Here red is the lowest byte: 10 is 0x0A, 20 is 0x14 and 30 is 0x1E.
    EXPECT_EQ(c.get_color_ref(), 0x001E140Au);

    RGB_Color d;
    // The top byte 0xFF has no channel to go to and is dropped.
    d.set_color_ref(0xFF332211u);
    EXPECT_EQ(d, RGB_Color(0x11, 0x22, 0x33));

    RGBA_Color a(1, 2, 3, 4);
    a ^= RGBA_Color(1, 1, 1, 1);
    // The exclusive or leaves alpha alone, otherwise 4 ^ 1 would give 5. The complement below does
    // include alpha.
    EXPECT_EQ(a, RGBA_Color(0, 3, 2, 4));
    EXPECT_EQ(~RGBA_Color(0, 255, 1, 2), RGBA_Color(255, 0, 254, 253));
    EXPECT_EQ(RGB_Color(RGBA_Color(5, 6, 7, 8)), RGB_Color(5, 6, 7));
    EXPECT_TRUE(!RGB_Color());
    // Alpha counts here: a colour with only alpha set is not zero.
    EXPECT_FALSE(!RGBA_Color(0, 0, 0, 1));
    // SRGB_Color lists blue first, and the missing alpha becomes 0.
    EXPECT_EQ(RGBA_Color(SRGB_Color{3, 2, 1}), RGBA_Color(1, 2, 3, 0));

    RGB_Color x(0x0F, 0xF0, 0xAA);
    x ^= RGB_Color(0xFF, 0xFF, 0x0F);
    EXPECT_EQ(x, RGB_Color(0xF0, 0x0F, 0xA5));
}

TEST(Colors, ObjectStreamForms)
{
    ompstream out;
    out << RGB_Color(10, 20, 30) << RGBA_Color(1, 2, 3, 4) << HSV_Color(7, 8, 9)
        << YIQ_Color(-2, 300, 5) << GFColor(0.5f, 1.0f, -2.0f);
    // The values follow each other without headers, 28 bytes in all. RGB goes out as blue, green,
    // red, with alpha last, while HSV keeps its own order. YIQ uses signed 16-bit little-endian
    // numbers, so -2 is fe ff and 300 is 2c 01, and the floats take four bytes each.
    const std::string expected =
        std::string("\x1e\x14\x0a", 3) + std::string("\x03\x02\x01\x04", 4) +
        std::string("\x07\x08\x09", 3) + std::string("\xfe\xff\x2c\x01\x05\x00", 6) +
        std::string("\x00\x00\x00\x3f\x00\x00\x80\x3f\x00\x00\x00\xc0", 12);
    EXPECT_EQ(ColorsBytes(out), expected);

    // Nothing in the data marks the types, so they must be read in the order they were written.
    impstream in(out.buffer(), out.length());
    RGB_Color c;
    RGBA_Color a;
    HSV_Color h;
    YIQ_Color y;
    GFColor f;
    in >> c >> a >> h >> y >> f;
    EXPECT_EQ(c, RGB_Color(10, 20, 30));
    EXPECT_EQ(a, RGBA_Color(1, 2, 3, 4));
    EXPECT_EQ(h, HSV_Color(7, 8, 9));
    EXPECT_EQ(y, YIQ_Color(-2, 300, 5));
    EXPECT_EQ(f, GFColor(0.5f, 1.0f, -2.0f));
}

TEST(Colors, TextForms)
{
    std::ostringstream os;
    os << RGB_Color(1, 2, 3) << '|' << RGBA_Color(4, 5, 6, 7) << '|' << YUV_Color(-1, 2, -3) << '|'
       << GFColor(0.25f, 1.0f, 0.0f);
    // Channels appear as decimal numbers, not as characters, in red, green, blue order whatever
    // the memory layout.
    EXPECT_EQ(os.str(), "1 2 3|4 5 6 7|-1 2 -3|0.25 1 0");

    std::istringstream is("257 2 3  9 8 7 6");
    RGB_Color c;
    RGBA_Color a;
    is >> c >> a;
    EXPECT_EQ(c, RGB_Color(1, 2, 3)); // the low byte of each value
    EXPECT_EQ(a, RGBA_Color(9, 8, 7, 6));
}

TEST(Colors, FloatConversions)
{
    // 0.5 * 255 is 127.5 and rounds up to 128. Values outside 0 to 1 go to the nearest end, and
    // NaN, which fails every ordered comparison, must give 0.
    EXPECT_EQ(GFColor::FloatToUChar(0.5f), 128);
    EXPECT_EQ(GFColor::FloatToUChar(1.0f), 255);
    EXPECT_EQ(GFColor::FloatToUChar(7.0f), 255);
    EXPECT_EQ(GFColor::FloatToUChar(-0.1f), 0);
    EXPECT_EQ(GFColor::FloatToUChar(std::nanf("")), 0);
    EXPECT_EQ(GFColor::FloatToUChar(0.2f), 51);

    // Every byte survives the float form and comes back.
    for (int v = 0; v < 256; ++v)
    {
        const unsigned char b = static_cast<unsigned char>(v);
        const GFColor f(RGB_Color(b, 0, 255));
        EXPECT_NEAR(f.red, v / 255.0, 1e-6);
        EXPECT_EQ(RGB_Color(f), RGB_Color(b, 0, 255));
    }

    GFColor c(2.0f, -1.0f, std::nanf(""));
    c.clamp();
    EXPECT_EQ(c, GFColor(1.0f, 0.0f, 0.0f));
    // A channel that is negative or NaN counts as dark, so only one above zero makes the colour
    // non-black, however small it is.
    EXPECT_TRUE(!GFColor(0.0f, -1.0f, std::nanf("")));
    EXPECT_FALSE(!GFColor(0.0f, 0.0f, 1e-9f));

    GFColor m(0.5f, 0.25f, 1.0f);
    EXPECT_EQ(m * GFColor(2.0f, 4.0f, 0.5f), GFColor(1.0f, 1.0f, 0.5f));
    // Arithmetic doesn't limit its results: 1.5 and 2.0 stay until clamp is called.
    EXPECT_EQ(m + 1.0f, GFColor(1.5f, 1.25f, 2.0f));
    EXPECT_EQ(m / 0.5f, GFColor(1.0f, 0.5f, 2.0f));
    EXPECT_EQ(m - GFColor(0.5f, 0.25f, 1.0f), GFColor());
    EXPECT_NE(GFColor(0.5f, 0, 0), GFColor(0.5000001f, 0, 0));
}

TEST(Colors, HsvKnownValues)
{
    EXPECT_EQ(HSV_Color(RGB_Color(255, 0, 0)), HSV_Color(0, 255, 255));
    // A full turn is 256 units and fractions are cut off: green lies at 85.33, blue at 170.67 and
    // yellow at 42.67, giving 85, 170 and 42.
    EXPECT_EQ(HSV_Color(RGB_Color(0, 255, 0)).hue, 85);
    EXPECT_EQ(HSV_Color(RGB_Color(0, 0, 255)).hue, 170);
    EXPECT_EQ(HSV_Color(RGB_Color(255, 255, 0)).hue, 42);
    EXPECT_EQ(HSV_Color(RGB_Color(0, 255, 255)).hue, 128);
    EXPECT_EQ(HSV_Color(RGB_Color(255, 0, 255)).hue, 213);
    // A grey has no hue of its own, so hue and saturation are both 0 and the value carries the
    // level.
    EXPECT_EQ(HSV_Color(RGB_Color(77, 77, 77)), HSV_Color(0, 0, 77));
    EXPECT_EQ(RGB_Color(HSV_Color(0, 0, 99)), RGB_Color(99, 99, 99));
    EXPECT_EQ(RGB_Color(HSV_Color(0, 255, 255)), RGB_Color(255, 0, 0));
    // Hue 255 lies in the last sector: red is the largest channel.
    const RGB_Color last(HSV_Color(255, 255, 255));
    EXPECT_EQ(last.red, 255);
    EXPECT_EQ(last.green, 0);
    // Hue 255 is 5.98 sixths of a turn, just short of pure red, so a trace of blue is left.
    EXPECT_GT(last.blue, 0);
}

// The integer conversions against the textbook floating-point HSV model.
TEST(Colors, HsvAgreesWithFloatModel)
{
    ForColorGrid(
        [](const RGB_Color& c)
        {
            const double r = c.red, g = c.green, b = c.blue;
            const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
            const HSV_Color h(c);
            // A failed ASSERT leaves only this lambda, and the grid goes on with the next colour.
            ASSERT_EQ(h.value, mx);
            // Greys have to leave here, since the hue formulas divide by mx - mn.
            if (mx == mn)
            {
                EXPECT_EQ(h.saturation, 0);
                return;
            }
            EXPECT_NEAR(h.saturation, 255.0 * (mx - mn) / mx, 1.0);
            double hue; // in sixths of a turn
            if (mx == r)
                hue = (g - b) / (mx - mn);
            else if (mx == g)
                hue = 2.0 + (b - r) / (mx - mn);
            else
                hue = 4.0 + (r - g) / (mx - mn);
            // The red case can be negative: magenta (255, 0, 255) gives -1 sixth, or -42.67, and
            // adding a full turn makes it 213.33.
            const double expected = std::fmod(hue * 256.0 / 6.0 + 256.0, 256.0);
            EXPECT_LE(HueDistance(h.hue, expected), 1) << c << " gives hue " << int(h.hue);

            // Back to RGB within the error of an 8-bit hue.
            const RGB_Color back(h);
            // The limit applies to the errors of the three channels added together.
            EXPECT_LE(std::abs(back.red - c.red) + std::abs(back.green - c.green) +
                          std::abs(back.blue - c.blue),
                      12)
                << c << " -> " << back;
        });
}

TEST(Colors, YiqYuvKnownValues)
{
    const RGB_Color white(255, 255, 255);
    // The luma weights add up to 1 and each chroma row adds up to 0, so white keeps 255 and has no
    // chroma.
    EXPECT_EQ(YIQ_Color(white), YIQ_Color(255, 0, 0));
    EXPECT_EQ(YUV_Color(white), YUV_Color(255, 0, 0));
    EXPECT_EQ(RGB_Color(YIQ_Color(255, 0, 0)), white);
    EXPECT_EQ(RGB_Color(YUV_Color(255, 0, 0)), white);
    // Pure red: Y 76.245 -> 76, I 151.98 -> 152, Q 53.805 -> 54.
    EXPECT_EQ(YIQ_Color(RGB_Color(255, 0, 0)), YIQ_Color(76, 152, 54));
    // Pure blue: U = (-0 + 111180 + 500) / 1000 = 111, V = (-25500 + 500) / 1000 = -25.
    EXPECT_EQ(YUV_Color(RGB_Color(0, 0, 255)), YUV_Color(29, 111, -25));
    // Out-of-range values clamp.
    EXPECT_EQ(RGB_Color(YUV_Color(300, 0, 0)), white);
    EXPECT_EQ(RGB_Color(YIQ_Color(-50, 0, 0)), RGB_Color(0, 0, 0));
}

// The integer conversions against the floating-point matrices.
TEST(Colors, YiqYuvAgreeWithMatrices)
{
    ForColorGrid(
        [](const RGB_Color& c)
        {
            const double r = c.red, g = c.green, b = c.blue;
            const YIQ_Color yiq(c);
            const YUV_Color yuv(c);
            EXPECT_NEAR(yiq.y, 0.299 * r + 0.587 * g + 0.114 * b, 1.0);
            // Negative values round toward zero after the +0.5 shift: up to 1.5 off.
            EXPECT_NEAR(yiq.i, 0.596 * r - 0.274 * g - 0.322 * b, 1.5);
            // Pure green shows why 1.0 isn't enough: -0.522 * 255 is -133.11, the shift gives
            // -132.61, and cutting that off leaves -132, which is 1.11 away.
            EXPECT_NEAR(yiq.q, 0.211 * r - 0.522 * g + 0.311 * b, 1.5);
            EXPECT_NEAR(yuv.u, -0.147 * r - 0.289 * g + 0.436 * b, 1.5);
            EXPECT_NEAR(yuv.v, 0.615 * r - 0.515 * g - 0.100 * b, 1.5);

            // Back through the inverse matrices, applied to the integer values.
            auto clamp = [](double v) { return std::min(255.0, std::max(0.0, v)); };
            // Using the already rounded values means that only the way back is measured. Y is
            // taken from yiq and also serves the YUV checks, so both conversions must give the
            // same luma.
            const double Y = yiq.y, I = yiq.i, Q = yiq.q, U = yuv.u, V = yuv.v;
            const RGB_Color a(yiq), u(yuv);
            EXPECT_NEAR(a.red, clamp(Y + 0.956 * I + 0.623 * Q), 1.5) << c;
            // The exact result can leave the byte range: pure red, stored as (76, 152, 54), gives
            // 76 - 41.34 - 34.99 = -0.34 for green, which is limited to 0.
            EXPECT_NEAR(a.green, clamp(Y - 0.272 * I - 0.648 * Q), 1.5) << c;
            EXPECT_NEAR(a.blue, clamp(Y - 1.105 * I + 1.705 * Q), 1.5) << c;
            EXPECT_NEAR(u.red, clamp(Y + 1.140 * V), 1.5) << c;
            EXPECT_NEAR(u.green, clamp(Y - 0.396 * U - 0.581 * V), 1.5) << c;
            EXPECT_NEAR(u.blue, clamp(Y + 2.029 * U), 1.5) << c;
            // And near the colour it came from.
            EXPECT_LE(std::abs(a.red - c.red) + std::abs(a.green - c.green) +
                          std::abs(a.blue - c.blue),
                      8)
                << c;
            EXPECT_LE(std::abs(u.red - c.red) + std::abs(u.green - c.green) +
                          std::abs(u.blue - c.blue),
                      8)
                << c;
        });
}
