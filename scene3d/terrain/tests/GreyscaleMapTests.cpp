// Greyscale maps: grey levels of values, ranges, resampling, turns, blends
// and pastes, pictures read and written by ImageMagick, and records.
#include "scene3d/terrain/GreyscaleMap.h"

#include "base/GException.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "platform/gdi.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxgeometry.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/// A map whose cell [r][c] is 10·r + c.
GreyscaleMap Numbered(int rows, int columns)
{
    GreyscaleMap m(rows, columns, 0, 100);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m[r][c] = float(10 * r + c);
    return m;
}

/// A grey ramp: palette entry k is (k, 255 - k, k / 2).
std::vector<RGB_Color> Ramp()
{
    std::vector<RGB_Color> p(GreyscaleMap::kLevels);
    for (int k = 0; k < GreyscaleMap::kLevels; ++k)
        p[size_t(k)] = RGB_Color(uint8_t(k), uint8_t(255 - k), uint8_t(k / 2));
    return p;
}

/// An off-screen device context over a bitmap filled with a colour.
struct MemoryDC
{
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    MemoryDC(int w, int h)
    {
        dc.CreateCompatibleDC(nullptr);
        CDC screen;
        screen.Attach(::GetDC(nullptr));
        bitmap.CreateCompatibleBitmap(&screen, w, h);
        ::ReleaseDC(nullptr, screen.Detach());
        old = dc.SelectObject(&bitmap);
        CBrush fill(RGB(1, 2, 3));
        const CRect all(0, 0, w, h);
        dc.FillRect(&all, &fill);
    }
    ~MemoryDC() { dc.SelectObject(old); }
    COLORREF at(int x, int y) const { return dc.GetPixel(x, y); }
};

COLORREF Ref(const RGB_Color& c)
{
    return RGB(c.red, c.green, c.blue);
}

bool HaveMagick()
{
    static const bool have = mrvtest::HaveTool("convert") && mrvtest::HaveTool("identify") &&
                             mrvtest::HaveTool("compare");
    return have;
}

std::string Quoted(const std::string& s)
{
    return mrvtest::QuoteArgument(s);
}
} // namespace

TEST(GreyscaleMap, GreyLevelsAndRanges)
{
    GreyscaleMap m(1, 6, 0, 100);
    const float values[] = {-5, 0, 50, 99.9f, 100, 150};
    const int ids[] = {0, 0, 127, 254, 255, 255};
    for (int c = 0; c < 6; ++c)
        m[0][c] = values[c];
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(m.pickColor(c, 0), ids[c]) << values[c];
    EXPECT_EQ(m.pickColor(6, 0), 0) << "outside: the level of 0";
    EXPECT_EQ(m.pickColor(0, -1), 0);

    GreyscaleMap kept(m), doubled(m);
    kept.setColorRange(0, 200, false);
    doubled.setColorRange(0, 200, true);
    for (int c = 0; c < 6; ++c)
    {
        EXPECT_EQ(kept[0][c], values[c]);
        EXPECT_FLOAT_EQ(doubled[0][c], 2 * values[c]);
    }
    EXPECT_EQ(doubled.getMaxColor(), 200);
    // A range of no width does not divide by zero.
    GreyscaleMap flat(1, 1, 5, 5);
    flat.setColorRange(0, 10, true);
    EXPECT_EQ(flat.pickColor(0, 0), 0);

    // Widening keeps the values and only ever grows the range.
    GreyscaleMap wide(m, 0, 100);
    wide.findMinMaxColors();
    EXPECT_EQ(wide.getMinColor(), -5);
    EXPECT_EQ(wide.getMaxColor(), 150);
    EXPECT_EQ(wide[0][2], 50);
    GreyscaleMap narrow(1, 1, -10, 10);
    narrow.findMinMaxColors();
    EXPECT_EQ(narrow.getMinColor(), -10);
    EXPECT_EQ(narrow.getMaxColor(), 10);

    // A new map reads zero everywhere, also where a written one lay.
    for (int round = 0; round < 3; ++round)
    {
        {
            GreyscaleMap used = Numbered(40, 40);
        }
        GreyscaleMap fresh(40, 40, 0, 100);
        int nonzero = 0;
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 40; ++c)
                nonzero += fresh[r][c] != 0.0f;
        EXPECT_EQ(nonzero, 0) << "round " << round;
    }
}

TEST(GreyscaleMap, TurnsResamplesBlendsAndPastes)
{
    // A quarter turn (t = 0.75) is the exact permutation new[r][c] =
    // old[n - 1 - c][r]; t = 0.5 leaves the map; four quarters come back.
    for (int n : {1, 4, 5})
    {
        const GreyscaleMap old = Numbered(n, n);
        GreyscaleMap turned(old);
        turned.rotateImage01(0.75);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                EXPECT_EQ(turned[r][c], old[n - 1 - c][r]) << n << ": " << r << ", " << c;
        for (int k = 0; k < 3; ++k)
            turned.rotateImage01(0.75);
        GreyscaleMap same(old);
        same.rotateImage01(0.5);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
            {
                EXPECT_EQ(turned[r][c], old[r][c]);
                EXPECT_EQ(same[r][c], old[r][c]);
            }
    }
    // An eighth of a turn leaves the corners without a source.
    GreyscaleMap eighth = Numbered(8, 8);
    eighth.rotateImage01(0.625);
    EXPECT_TRUE(GreyscaleMap::isEmptyCell(eighth[0][0]));
    EXPECT_FALSE(GreyscaleMap::isEmptyCell(eighth[4][4]));
    GreyscaleMap oblong = Numbered(2, 3);
    oblong.rotateImage01(0.75);
    EXPECT_EQ(oblong[1][2], 12) << "a map that is not square is left alone";

    // Halving averages blocks of four; tripling a 2 × 2 map overlaps two
    // old cells in its middle row and column.
    GreyscaleMap half = Numbered(4, 4);
    half.resizeImage(2, 2);
    EXPECT_FLOAT_EQ(half[0][0], 5.5f);
    EXPECT_FLOAT_EQ(half[1][1], 27.5f);
    GreyscaleMap grown = Numbered(2, 2);
    grown.resizeImage(3, 3);
    const float expected[3][3] = {{0, 0.5f, 1}, {5, 5.5f, 6}, {10, 10.5f, 11}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(grown[r][c], expected[r][c]) << r << ", " << c;

    GreyscaleMap a = Numbered(2, 2), b(2, 2, 0, 1), blend, odd(3, 2, 0, 1);
    b.fill(100);
    blend.blendImages(&a, &b, 0.25f);
    EXPECT_FLOAT_EQ(blend[1][1], 0.25f * 11 + 0.75f * 100);
    blend.blendImages(&a, &odd, 0.5f);
    EXPECT_EQ(blend.getRows(), 2) << "sizes that differ change nothing";
    a.blendImages(&a, &b, 0.5f);
    EXPECT_FLOAT_EQ(a[1][0], 55);

    // A 2 × 2 map stretched to 4 × 4 and pasted at (-1, 2) of a 4 × 5 map:
    // only rows 2 and 3 and columns 0 to 2 are inside.
    GreyscaleMap target(4, 5, 0, 100);
    target.fill(-1);
    Numbered(2, 2).drawImage(&target, CRect(-1, 2, 2, 5));
    const float pasted[4][5] = {
        {-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}, {0, 1, 1, -1, -1}, {0, 1, 1, -1, -1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(target[r][c], pasted[r][c]) << r << ", " << c;
}

TEST(GreyscaleMap, DrawsItsPictureIntoADeviceContext)
{
    const std::vector<RGB_Color> palette = Ramp();
    // Drawn at its size, every pixel is the palette entry of its cell's
    // grey level; the context's stretch mode comes back.
    const GreyscaleMap m = Numbered(4, 4);
    MemoryDC one(6, 6);
    one.dc.SetStretchBltMode(COLORONCOLOR);
    m.drawImage(&one.dc, CRect(1, 1, 5, 5), palette.data());
    EXPECT_EQ(one.dc.GetStretchBltMode(), COLORONCOLOR);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(one.at(c + 1, r + 1), Ref(palette[size_t(m.colorId(m[r][c]))]))
                << r << ", " << c;
    EXPECT_EQ(one.at(0, 0), RGB(1, 2, 3)) << "outside the rectangle nothing is drawn";

    // Halved, each pixel is the rounded mean of the four entries of its
    // block, as the half-tone stretch averages.
    MemoryDC half(2, 2);
    m.drawImage(&half.dc, CRect(0, 0, 2, 2), palette.data());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            int sum[3] = {0, 0, 0};
            for (int r = 2 * y; r < 2 * y + 2; ++r)
                for (int c = 2 * x; c < 2 * x + 2; ++c)
                {
                    const RGB_Color& e = palette[size_t(m.colorId(m[r][c]))];
                    sum[0] += e.red;
                    sum[1] += e.green;
                    sum[2] += e.blue;
                }
            EXPECT_EQ(half.at(x, y), RGB((sum[0] + 2) / 4, (sum[1] + 2) / 4, (sum[2] + 2) / 4))
                << x << ", " << y;
        }

    // The summary of a 3 x 4 map with a 2 x 2 stroke of 50 at (1, 1), over
    // the region of columns 1 to 3, rows 0 to 2 (the region's column 4 lies
    // outside the map and is clipped).
    GreyscaleMap stroke(2, 2, 0, 100);
    stroke.fill(50);
    const GreyscaleMap base = Numbered(3, 4);
    MemoryDC summary(3, 3);
    base.drawSummaryImage(&summary.dc, &stroke, CRect(0, 0, 3, 3), CRect(1, 1, 3, 3),
                          CRect(1, 0, 5, 3), palette.data());
    for (int r = 0; r < 3; ++r)
        for (int c = 1; c < 4; ++c)
        {
            const bool stroked = r >= 1 && r <= 2 && c >= 1 && c <= 2;
            const float v = base[r][c] + (stroked ? 50.0f : 0.0f);
            EXPECT_EQ(summary.at(c - 1, r), Ref(palette[size_t(base.colorId(v))]))
                << r << ", " << c;
        }
    MemoryDC untouched(2, 2);
    GreyscaleMap().drawImage(&untouched.dc, CRect(0, 0, 2, 2), palette.data());
    base.drawSummaryImage(&untouched.dc, nullptr, CRect(0, 0, 2, 2), CRect(), CRect(9, 9, 12, 12),
                          palette.data());
    EXPECT_EQ(untouched.at(1, 1), RGB(1, 2, 3)) << "an empty map or region draws nothing";
}

TEST(GreyscaleMap, PicturesThroughImageMagick)
{
    if (!HaveMagick())
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    mrvtest::ScratchFolder dir("mrv_grey");

    // A picture ImageMagick writes: white, black, and green 200 with red 10.
    const std::vector<unsigned char> raw = {255, 255, 255, 0, 0, 0, 10, 200, 30};
    mrvtest::WriteBytes(dir.file("in.rgb"), raw);
    const std::string in = dir.file("in.bmp");
    ASSERT_TRUE(mrvtest::RunCommand("convert -size 3x1 -depth 8 rgb:" + Quoted(dir.file("in.rgb")) +
                                    " " + Quoted(in)));
    GreyscaleMap m(2, 2, 0, 100);
    ASSERT_TRUE(m.loadImage(GFile(in.c_str()), true));
    ASSERT_EQ(m.getRows(), 1);
    ASSERT_EQ(m.getCols(), 3);
    EXPECT_FLOAT_EQ(m[0][0], 100.0f * 65280 / 65535);
    EXPECT_FLOAT_EQ(m[0][1], 0);
    EXPECT_FLOAT_EQ(m[0][2], 100.0f * (151 * 200 + 105 * 10) / 65535);
    GreyscaleMap resampled(2, 2, 0, 100);
    ASSERT_TRUE(resampled.loadImage(GFile(in.c_str()), false));
    EXPECT_EQ(resampled.getCols(), 2) << "resampled back to its size";
    GreyscaleMap untouched = Numbered(2, 2);
    EXPECT_FALSE(untouched.loadImage(GFile(dir.file("none.bmp").c_str()), false));
    EXPECT_FALSE(untouched.loadImage(GFile(dir.file("in.rgb").c_str()), false));
    EXPECT_EQ(untouched[1][1], 11);

    // A map saved as BMP through a palette of colours: ImageMagick finds
    // a picture of its size whose every pixel is the palette entry of the
    // value's grey level.
    RGB_Color palette[GreyscaleMap::kLevels];
    for (int i = 0; i < GreyscaleMap::kLevels; ++i)
        palette[i] = RGB_Color(uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
    GreyscaleMap saved(2, 3, 0, 100);
    const float values[2][3] = {{0, 25, 50}, {75, 100, 120}};
    std::vector<unsigned char> expected;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
        {
            saved[r][c] = values[r][c];
            const RGB_Color p = palette[saved.pickColor(c, r)];
            expected.insert(expected.end(), {p.red, p.green, p.blue});
        }
    const std::string out = dir.file("out.bmp");
    ASSERT_TRUE(saved.saveImage(GFile(out.c_str()), palette));
    std::string facts;
    ASSERT_TRUE(mrvtest::RunCommand("identify -format \"%m %w %h\" " + Quoted(out), &facts));
    EXPECT_EQ(facts, "BMP3 3 2");
    mrvtest::WriteBytes(dir.file("expected.rgb"), expected);
    const std::string reference = dir.file("expected.bmp");
    ASSERT_TRUE(mrvtest::RunCommand("convert -size 3x2 -depth 8 rgb:" +
                                    Quoted(dir.file("expected.rgb")) + " " + Quoted(reference)));
    EXPECT_TRUE(mrvtest::RunCommand("compare -metric AE " + Quoted(out) + " " + Quoted(reference) +
                                    " null:"));
    // Saved through a grey palette and read back, level L comes again as
    // 256·L/65535 of the range.
    RGB_Color greys[GreyscaleMap::kLevels];
    for (int i = 0; i < GreyscaleMap::kLevels; ++i)
        greys[i] = RGB_Color(uint8_t(i), uint8_t(i), uint8_t(i));
    const std::string grey = dir.file("grey.bmp");
    ASSERT_TRUE(saved.saveImage(GFile(grey.c_str()), greys));
    GreyscaleMap back(0, 100);
    ASSERT_TRUE(back.loadImage(GFile(grey.c_str()), true));
    ASSERT_EQ(back.getRows(), 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(back[r][c], 100.0f * 256 * saved.pickColor(c, r) / 65535);
}

TEST(GreyscaleMap, RecordsRoundTripOrAreRefused)
{
    GreyscaleMap m = Numbered(3, 2);
    m.setColorRange(-4, 40, false);
    ompstream os;
    m.write(os);
    const std::string bytes(os.buffer(), size_t(os.length()));
    {
        impstream is(bytes.data(), long(bytes.size()));
        GreyscaleMap back;
        back.read(is);
        EXPECT_EQ(back.getRows(), 3);
        EXPECT_EQ(back.getCols(), 2);
        EXPECT_EQ(back[2][1], 21);
        EXPECT_EQ(back.getMinColor(), -4);
        EXPECT_EQ(back.pickColor(0, 0), m.pickColor(0, 0));
    }
    struct Case
    {
        const char* what;
        std::string bytes;
    } const cases[] = {
        {"cut short", bytes.substr(0, bytes.size() - 6)},
        {"rows beyond the record", std::string("\xF0\xFF\xFF\x0F\x02\0\0\0", 8) + bytes.substr(8)},
    };
    for (const Case& c : cases)
    {
        impstream is(c.bytes.data(), long(c.bytes.size()));
        GreyscaleMap back;
        EXPECT_THROW(back.read(is), InvalidPStream_Exception) << c.what;
    }
}
