/*
 * Checks drawing, palette, region and image calls by comparing what they produce with answers
 * worked out separately: a formula for each pixel, a brute-force search, a grid of booleans or
 * bytes written out by hand. Most drawing tests go through one helper that pairs a device context
 * with directly readable pixel memory, so a call can draw through the handle and the test can read
 * the result from memory. Random input comes from fixed seeds, so a failure repeats on the next
 * run, but adding or moving a draw changes all later values from that generator. Handles are given
 * back in a set order: an object is selected out of its context before it is deleted.
 */
#include "platform/gdi.h"
#include "platform/module.h"

#include "platform/tests/data/TestResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{
/// A DIB section selected into its own memory DC.
struct Surface
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // The object the new DC held before the bitmap went in. It has to go back in before the bitmap
    // can be deleted.
    HGDIOBJ old = nullptr;
    // Points into memory owned by the bitmap, so it is valid only as long as the bitmap is.
    BYTE* bits = nullptr;
    // The stride counts bytes, including the padding at the end of a row.
    int width, height, bpp, stride;

    // Rows are rounded up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // gives 4 units, so the stride is 16 bytes. The colour table may hold at most 256 entries, the
    // room set aside below.
    Surface(int w, int h, int bitCount = 32, bool topDown = true,
            const std::vector<RGBQUAD>& table = {})
        : width(w), height(h), bpp(bitCount), stride(int(((w * bitCount + 31) / 32) * 4))
    {
        // The vector starts zeroed, so header fields not set below are 0.
        std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
        bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi->bmiHeader.biWidth = w;
        // A negative height asks for a top-down bitmap, where row 0 comes first in memory.
        bmi->bmiHeader.biHeight = topDown ? -h : h;
        bmi->bmiHeader.biPlanes = 1;
        bmi->bmiHeader.biBitCount = WORD(bitCount);
        bmi->bmiHeader.biCompression = BI_RGB;
        bmi->bmiHeader.biClrUsed = DWORD(table.size());
        if (!table.empty())
            std::memcpy(bmi->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
        // Stays null if the section cannot be created, and bits is then null too.
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Surface()
    {
        // The order matters: a bitmap still selected into a DC cannot be deleted, so the old
        // object goes back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Works for 32-bit surfaces only, since it steps 4 bytes a pixel. The row is counted in memory
    // order, which equals the drawing coordinate only when the surface is top-down. Nothing checks
    // the range, so callers must keep x and y inside the surface.
    uint32_t& At(int x, int y) { return *reinterpret_cast<uint32_t*>(bits + y * stride + 4 * x); }
    // Takes one random value per pixel, row by row, and fills all 32 bits. The unused top byte is
    // therefore random as well, and tests that compare whole values also cover what happens to it.
    void Fill(std::mt19937& rng)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                At(x, y) = uint32_t(rng());
    }
};

TEST(Gdi, DibSectionLayoutBottomUpAndTopDown)
{
    Surface up(5, 3, 24, false);
    ASSERT_TRUE(up.bitmap && up.bits);
    // Five pixels take 15 bytes, and one byte of padding completes the row.
    EXPECT_EQ(up.stride, 16);
    EXPECT_EQ(SetPixel(up.dc, 2, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
    // Row 0 (the top) lies last in memory; bytes are blue, green, red.
    const BYTE* top = up.bits + 2 * 16 + 3 * 2;
    EXPECT_EQ((std::vector<BYTE>{top[0], top[1], top[2]}), (std::vector<BYTE>{3, 2, 1}));
    up.bits[0] = 9; // bottom-left pixel, blue
    // Row 0 of the memory is y = 2 here, because the surface is three rows high and stored
    // bottom-up.
    EXPECT_EQ(GetPixel(up.dc, 0, 2), RGB(0, 0, 9));

    Surface down(3, 2, 32, true);
    SetPixel(down.dc, 1, 1, RGB(10, 20, 30));
    // A COLORREF keeps red in its low byte, but the pixel in memory keeps blue there, so RGB(10,
    // 20, 30) reads back as 0x0A141E. The mask leaves the top byte out of the comparison.
    EXPECT_EQ(down.At(1, 1) & 0xFFFFFF, 0x0A141Eu);
    // The surface is 3 pixels wide, so x = 3 is the first column outside it.
    EXPECT_EQ(GetPixel(down.dc, 3, 0), CLR_INVALID);

    DIBSECTION ds;
    // The full DIBSECTION size comes back only for a bitmap made as a DIB section.
    ASSERT_EQ(GetObject(up.bitmap, sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 16);
    EXPECT_EQ(ds.dsBm.bmBits, up.bits);
    EXPECT_EQ(ds.dsBmih.biHeight, 3);
    BITMAP bm;
    ASSERT_EQ(GetObject(down.bitmap, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // A bitmap still selected cannot be deleted.
    EXPECT_FALSE(DeleteObject(down.bitmap));
}

TEST(Gdi, OriginsMoveLogicalCoordinates)
{
    Surface s(8, 8);
    // A device coordinate is the logical one minus the window origin plus the viewport origin.
    // Logical (1, 1) thus lands on (1 - 1 + 3, 1 - 0 + 2) = (3, 3).
    SetViewportOrgEx(s.dc, 3, 2, nullptr);
    SetWindowOrgEx(s.dc, 1, 0, nullptr);
    SetPixel(s.dc, 1, 1, RGB(255, 0, 0));
    EXPECT_EQ(s.At(3, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(GetPixel(s.dc, 1, 1), RGB(255, 0, 0));
    RECT box;
    // The clip box is given in logical units, so the mapping runs backwards: device 0 to 8 becomes
    // -2 to 6 in x (minus 3, plus 1) and -2 to 6 in y (minus 2).
    EXPECT_EQ(GetClipBox(s.dc, &box), SIMPLEREGION);
    EXPECT_EQ((std::vector<LONG>{box.left, box.top, box.right, box.bottom}),
              (std::vector<LONG>{-2, -2, 6, 6}));
}

// One raster operation and the same operation as a formula on whole 32-bit pixels. The arguments
// are pattern, source and old destination, in that order.
struct RopCase
{
    const char* name;
    DWORD rop;
    std::function<uint32_t(uint32_t p, uint32_t s, uint32_t d)> expected;
};

class RasterOperations : public ::testing::TestWithParam<RopCase>
{
};

TEST_P(RasterOperations, PixelByPixel)
{
    std::mt19937 rng(1234);
    Surface src(13, 9), dst(13, 9);
    src.Fill(rng);
    dst.Fill(rng);
    // The blit overwrites the destination while many operations depend on its old value, so the
    // old pixels are kept here.
    std::vector<uint32_t> before;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            before.push_back(dst.At(x, y));
    // Blit a part: (2, 1) of size 9 x 7 from (3, 2) of the source.
    ASSERT_TRUE(BitBlt(dst.dc, 2, 1, 9, 7, src.dc, 3, 2, GetParam().rop));
    const uint32_t white = 0x00FFFFFFu; // the pattern: the default white brush
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
        {
            uint32_t d = before[size_t(y * 13 + x)];
            // Half-open bounds of the 9 x 7 rectangle at (2, 1): x runs from 2 to 10 and y from 1
            // to 7.
            bool inside = x >= 2 && x < 11 && y >= 1 && y < 8;
            // Source (3, 2) goes to target (2, 1), so the source pixel lies one to the right and
            // one down. It is read only inside the rectangle; at the last column or row x + 1 or y
            // + 1 would leave the surface. Outside, the old pixel must be untouched.
            uint32_t want = inside ? GetParam().expected(white, src.At(x + 1, y + 1), d) : d;
            ASSERT_EQ(dst.At(x, y), want) << x << "," << y;
        }
}

// The last argument turns each case's name into the test's name, so names must be unique and made
// of letters, digits or underscores. PATCOPY is expected to leave the top byte 0, as in the brush
// colour, while WHITENESS sets all 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Gdi, RasterOperations,
    ::testing::Values(
        RopCase{"SRCCOPY", SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
        RopCase{"SRCPAINT", SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
        RopCase{"SRCAND", SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
        RopCase{"SRCINVERT", SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
        RopCase{"SRCERASE", SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
        RopCase{"NOTSRCCOPY", NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
        RopCase{"NOTSRCERASE", NOTSRCERASE,
                [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
        RopCase{"MERGEPAINT", MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
        RopCase{"MERGECOPY", MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
        RopCase{"DSTINVERT", DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
        RopCase{"PATINVERT", PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
        RopCase{"PATCOPY", PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
        RopCase{"BLACKNESS", BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
        RopCase{"WHITENESS", WHITENESS, [](uint32_t, uint32_t, uint32_t) { return 0xFFFFFFFFu; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Gdi, OrOfA24BitLayerOntoA32BitOne)
{
    Surface layer(4, 2, 24, false), target(4, 2);
    std::mt19937 rng(7);
    target.Fill(rng);
    // Four pixels of 3 bytes fill the 12-byte stride exactly, so there is no padding among these
    // bytes.
    for (int i = 0; i < layer.stride * 2; ++i)
        layer.bits[i] = BYTE(rng());
    std::vector<uint32_t> before;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            before.push_back(target.At(x, y));
    ASSERT_TRUE(BitBlt(target.dc, 0, 0, 4, 2, layer.dc, 0, 0, SRCPAINT));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const BYTE* p = layer.bits + (1 - y) * layer.stride + 3 * x; // bottom-up rows
            uint32_t s = p[0] | p[1] << 8 | p[2] << 16;
            // The 24-bit source has no fourth byte and s is 0 there, so the target's own top byte
            // must come through the OR unchanged.
            EXPECT_EQ(target.At(x, y), before[size_t(y * 4 + x)] | s);
        }
}

TEST(Gdi, BlitsStayInsideTargetAndClipRegion)
{
    Surface src(6, 6), dst(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            src.At(x, y) = 0x00FFFFFF, dst.At(x, y) = 0;
    // The slanted edge is the line x + y = 6. A pixel counts when its centre is inside: x + 0.5 +
    // y + 0.5 < 6, or x + y < 5. Centres with x + y = 5 lie exactly on the edge and are expected
    // to be left out.
    POINT tri[3] = {{0, 0}, {6, 0}, {0, 6}};
    HRGN clip = CreatePolygonRgn(tri, 3, ALTERNATE);
    ASSERT_EQ(SelectClipRgn(dst.dc, clip), COMPLEXREGION);
    // The rectangle reaches past both surfaces on all sides. Both origins are -2, so every pixel
    // that remains keeps its own coordinates.
    ASSERT_TRUE(BitBlt(dst.dc, -2, -2, 20, 20, src.dc, -2, -2, SRCCOPY));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            bool in = x + y < 5; // pixel centre inside the triangle
            EXPECT_EQ(dst.At(x, y), in ? 0x00FFFFFFu : 0u) << x << "," << y;
            EXPECT_EQ(PtInRegion(clip, x, y), in ? TRUE : FALSE);
        }
    // A null region removes the clipping. The handle in clip still belongs to the test, which
    // queried it after selecting it and deletes it itself.
    SelectClipRgn(dst.dc, nullptr);
    DeleteObject(clip);
}

// A stretch mode and the way it merges a 2 x 2 cell into one pixel: a and b are the upper left and
// right source pixels, c and d the lower ones.
struct StretchCase
{
    const char* name;
    int mode;
    std::function<uint32_t(uint32_t a, uint32_t b, uint32_t c, uint32_t d)> combine;
};

class StretchModes : public ::testing::TestWithParam<StretchCase>
{
};

TEST_P(StretchModes, HalvingCombinesEachCell)
{
    std::mt19937 rng(99);
    Surface src(8, 6), dst(4, 3);
    src.Fill(rng);
    SetStretchBltMode(dst.dc, GetParam().mode);
    // Halving 8 x 6 to 4 x 3 makes each target pixel cover exactly four source pixels, so the
    // expected value needs no fractional weights.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 3, src.dc, 0, 0, 8, 6, SRCCOPY));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.At(x, y),
                      GetParam().combine(src.At(2 * x, 2 * y), src.At(2 * x + 1, 2 * y),
                                         src.At(2 * x, 2 * y + 1), src.At(2 * x + 1, 2 * y + 1)))
                << x << "," << y;
}

// Averages each of the four bytes on its own, so no sum carries into the neighbouring channel.
// Adding 2 before dividing rounds halves up: 1, 1, 2 and 2 sum to 6, and (6 + 2) / 4 gives 2.
uint32_t Average(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    uint32_t out = 0;
    for (int k = 0; k < 32; k += 8)
    {
        uint32_t sum = ((a >> k) & 255) + ((b >> k) & 255) + ((c >> k) & 255) + ((d >> k) & 255);
        out |= ((sum + 2) / 4) << k;
    }
    return out;
}

// ColorOnColor drops pixels and keeps the upper left one; the AND lets dark bits win and the OR
// lets light bits win. Here too the last argument supplies the test names.
INSTANTIATE_TEST_SUITE_P(Gdi, StretchModes,
                         ::testing::Values(StretchCase{"ColorOnColor", COLORONCOLOR,
                                                       [](uint32_t a, uint32_t, uint32_t, uint32_t)
                                                       { return a; }},
                                           StretchCase{"BlackOnWhite", BLACKONWHITE,
                                                       [](uint32_t a, uint32_t b, uint32_t c,
                                                          uint32_t d) { return a & b & c & d; }},
                                           StretchCase{"WhiteOnBlack", WHITEONBLACK,
                                                       [](uint32_t a, uint32_t b, uint32_t c,
                                                          uint32_t d) { return a | b | c | d; }},
                                           StretchCase{"Halftone", HALFTONE, Average}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Gdi, StretchDoublesAndStretchDIBitsCountsFromTheBottom)
{
    std::mt19937 rng(5);
    Surface src(3, 2), dst(6, 4);
    src.Fill(rng);
    // Doubling merges nothing, so each source pixel simply fills a 2 x 2 block, and halving the
    // target coordinate finds it.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 6, 4, src.dc, 0, 0, 3, 2, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dst.At(x, y), src.At(x / 2, y / 2));

    // A bottom-up 32-bit DIB of 2 x 3: rows in memory are bottom, middle, top.
    uint32_t dib[6] = {0x000001, 0x000002, 0x000003, 0x000004, 0x000005, 0x000006};
    // Zeroed first, which also leaves the compression at BI_RGB, whose value is 0.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 3;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    Surface out(2, 2);
    // Source rectangle (0, 0, 2 x 2) measured from the bottom: bottom two rows.
    ASSERT_EQ(StretchDIBits(out.dc, 0, 0, 2, 2, 0, 0, 2, 2, dib, &info, DIB_RGB_COLORS, SRCCOPY),
              3);
    // The 3 expected from the call above is the height of the whole DIB, not the two rows that
    // were drawn. The middle row holds 3 and 4, the bottom row 1 and 2.
    EXPECT_EQ(out.At(0, 0), 0x000003u); // middle row on top
    EXPECT_EQ(out.At(1, 1), 0x000002u); // bottom row below
}

// Builds a logical palette from a list of entries; the caller must delete the handle. LOGPALETTE
// already contains one entry, so the buffer has room for one more than is needed. The count is
// stored in a WORD.
HPALETTE MakePalette(const std::vector<PALETTEENTRY>& entries)
{
    std::vector<BYTE> mem(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(entries.size());
    std::memcpy(lp->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
    return CreatePalette(lp);
}

TEST(Gdi, ConversionsThroughSetAndGetDIBits)
{
    // RGBQUAD lists blue first, so {0, 0, 255, 0} is red. The colours below are the same four in
    // the same order, and one index serves both arrays.
    const RGBQUAD table[4] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    const COLORREF colors[4] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    struct Layout
    {
        WORD bits;
        std::vector<BYTE> rows; // bottom-up rows of 4 pixels, padded to 4 bytes
    };
    // Pixels top row: 0 1 2 3, bottom row: 3 2 1 0.
    const std::vector<Layout> layouts = {
        {1, {0x50, 0, 0, 0, 0x50, 0, 0, 0}},       // 1 bit: indices 0,1,0,1 / 0,1,0,1
        {4, {0x32, 0x10, 0, 0, 0x01, 0x23, 0, 0}}, // 4 bits
        {8, {3, 2, 1, 0, 0, 1, 2, 3}},             // 8 bits
        {24, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0}},
    };
    for (const Layout& l : layouts)
    {
        std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD));
        auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
        // The positive height of 2 makes the rows bottom-up. Only depths of up to 8 bits use the
        // colour table, so the 24-bit layout announces no entries.
        bmi->bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 2, 1, l.bits, BI_RGB, 0, 0, 0,
                          l.bits <= 8 ? 4u : 0u,    0};
        std::memcpy(bmi->bmiColors, table, sizeof table);
        HDC screen = GetDC(nullptr);
        HBITMAP ddb = CreateCompatibleBitmap(screen, 4, 2);
        ASSERT_EQ(SetDIBits(screen, ddb, 0, 2, l.rows.data(), bmi, DIB_RGB_COLORS), 2) << l.bits;
        HDC mem = CreateCompatibleDC(screen);
        // Selected only after SetDIBits and taken out again before GetDIBits, because both calls
        // need a bitmap that is not selected into a DC.
        HGDIOBJ old = SelectObject(mem, ddb);
        for (int x = 0; x < 4; ++x)
        {
            // One bit can tell only the first two colours apart, so that layout repeats 0, 1 in
            // both rows; the others count up on top and down below.
            int topIndex = l.bits == 1 ? x % 2 : x;
            int bottomIndex = l.bits == 1 ? x % 2 : 3 - x;
            EXPECT_EQ(GetPixel(mem, x, 0), colors[topIndex]) << l.bits << " top " << x;
            EXPECT_EQ(GetPixel(mem, x, 1), colors[bottomIndex]) << l.bits << " bottom " << x;
        }
        // Back to 8 bits through the DC's palette: the indices come back.
        SelectObject(mem, old);
        // The channels change places here: RGBQUAD starts with blue, PALETTEENTRY with red.
        std::vector<PALETTEENTRY> entries;
        for (const RGBQUAD& q : table)
            entries.push_back(PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
        HPALETTE pal = MakePalette(entries);
        HPALETTE oldPal = SelectPalette(mem, pal, FALSE);
        // Two rows of four 8-bit pixels need no padding, so 8 bytes are enough. The filler 0xEE is
        // not a valid index, so a byte left unwritten would show up in the comparison.
        std::vector<BYTE> out(8, 0xEE);
        bmi->bmiHeader.biBitCount = 8;
        // Has to be set again because the 24-bit layout left it at 0.
        bmi->bmiHeader.biClrUsed = 4;
        std::memcpy(bmi->bmiColors, table, sizeof table);
        ASSERT_EQ(GetDIBits(mem, ddb, 0, 2, out.data(), bmi, DIB_RGB_COLORS), 2);
        EXPECT_EQ(std::memcmp(bmi->bmiColors, table, sizeof table), 0);
        // Only the 8-bit layout stores its rows in the same form as the output, so only there can
        // the bytes be compared directly.
        if (l.bits == 8)
        {
            EXPECT_EQ(out, l.rows);
        }
        // The palette must leave the DC before it is deleted.
        SelectPalette(mem, oldPal, FALSE);
        DeleteObject(pal);
        DeleteDC(mem);
        DeleteObject(ddb);
        ReleaseDC(nullptr, screen);
    }
}

TEST(Gdi, MonochromeMeetsColour)
{
    // A 1-bit device bitmap: rows padded to 2 bytes; 1010 on top, 0101 below.
    const BYTE rows[4] = {0xA0, 0, 0x50, 0};
    HBITMAP mono = CreateBitmap(4, 2, 1, 1, rows);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    Surface colour(4, 2);
    // When a 1-bit source is drawn on a colour target, 0 bits take the target's text colour and 1
    // bits its background colour.
    SetTextColor(colour.dc, RGB(255, 0, 0));
    SetBkColor(colour.dc, RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(colour.dc, 0, 0, 4, 2, monoDc, 0, 0, SRCCOPY));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // 0xA0 starts with the bits 1010 and 0x50 with 0101, so the 1 bits are where x + y is
            // even.
            bool one = ((x + y) % 2) == 0;
            EXPECT_EQ(colour.At(x, y) & 0xFFFFFF, one ? 0x0000FFu : 0xFF0000u) << x << "," << y;
        }
    // Colour to monochrome: the source background colour becomes 1 (white).
    SetBkColor(colour.dc, RGB(255, 0, 0));
    ASSERT_TRUE(BitBlt(monoDc, 0, 0, 4, 2, colour.dc, 0, 0, SRCCOPY));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Red came from the 0 bits, and red is now the background colour that turns into 1.
            // The pattern therefore returns inverted: (0, 0) was 1, was drawn blue, and is now
            // black.
            bool wasText = ((x + y) % 2) != 0; // red pixels
            EXPECT_EQ(GetPixel(monoDc, x, y), wasText ? RGB(255, 255, 255) : RGB(0, 0, 0));
        }
    // A bitmap compatible with a DC holding a monochrome bitmap is monochrome.
    HBITMAP again = CreateCompatibleBitmap(CreateCompatibleDC(nullptr), 2, 2);
    BITMAP bm;
    GetObject(again, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
    DeleteObject(again);
}

// Reference answer for GetNearestPaletteIndex, by squared distance over all entries. The strict
// comparison keeps the first of several equal entries, so the lowest index wins. A bestD of -1
// means nothing has been compared yet; an empty list gives 0.
UINT BruteNearest(const std::vector<PALETTEENTRY>& p, COLORREF c)
{
    UINT best = 0;
    long bestD = -1;
    for (UINT i = 0; i < p.size(); ++i)
    {
        long dr = long(p[i].peRed) - GetRValue(c), dg = long(p[i].peGreen) - GetGValue(c),
             db = long(p[i].peBlue) - GetBValue(c);
        long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD)
            bestD = d, best = i;
    }
    return best;
}

TEST(Palettes, NearestIndexTakesLowestOnTies)
{
    std::vector<PALETTEENTRY> e = {{10, 0, 0, 0}, {0, 10, 0, 0}, {0, 0, 10, 0}, {10, 0, 0, 0}};
    HPALETTE p = MakePalette(e);
    ASSERT_TRUE(p);
    EXPECT_EQ(GetNearestPaletteIndex(p, RGB(0, 0, 0)), 0u);  // three at distance 100
    EXPECT_EQ(GetNearestPaletteIndex(p, RGB(10, 0, 0)), 0u); // exact twice
    // Entries 1 and 2 are both at 25 + 25 = 50 from this colour, while entry 0 is at 150.
    EXPECT_EQ(GetNearestPaletteIndex(p, RGB(0, 5, 5)), 1u);  // 1 and 2 tie
    // Moving one step towards blue breaks the tie: entry 1 is at 36 + 36 = 72, entry 2 at 16 + 16
    // = 32.
    EXPECT_EQ(GetNearestPaletteIndex(p, RGB(0, 4, 6)), 2u);
    PALETTEENTRY back[4];
    // Ten entries are asked for from index 1, but only three remain, and the count returned says
    // so. The first one written is entry 1, the green one.
    EXPECT_EQ(GetPaletteEntries(p, 1, 10, back), 3u);
    EXPECT_EQ(back[0].peGreen, 10);
    DeleteObject(p);

    std::mt19937 rng(42);
    // Four levels a channel allow 64 different colours, so 256 entries are certain to contain
    // repeats.
    std::vector<PALETTEENTRY> big(256);
    for (auto& x : big) // few levels, so ties are common
        x = PALETTEENTRY{BYTE(rng() % 4 * 85), BYTE(rng() % 4 * 85), BYTE(rng() % 4 * 85), 0};
    HPALETTE q = MakePalette(big);
    for (int i = 0; i < 2000; ++i)
    {
        // Red drawn first, one a statement: the operands of the macro's sum
        // have no order of their own.
        const auto red = rng() % 256, green = rng() % 256, blue = rng() % 256;
        COLORREF c = RGB(red, green, blue);
        ASSERT_EQ(GetNearestPaletteIndex(q, c), BruteNearest(big, c));
    }
    DeleteObject(q);
}

TEST(Palettes, TrueColourScreenAnswersStably)
{
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), -1);
    EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetSystemPaletteUse(screen), UINT(SYSPAL_STATIC));
    PALETTEENTRY sys[256];
    EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, sys), 256u);
    EXPECT_EQ(sys[255].peRed, 255);
    EXPECT_EQ(sys[0].peRed, 0);
    std::vector<PALETTEENTRY> e = {{1, 2, 3, PC_NOCOLLAPSE}, {4, 5, 6, 0}};
    HPALETTE p = MakePalette(e);
    HPALETTE previous = SelectPalette(screen, p, FALSE);
    EXPECT_EQ(previous, GetStockObject(DEFAULT_PALETTE));
    // No entries are remapped, since this screen does not report a hardware palette.
    EXPECT_EQ(RealizePalette(screen), 0u);
    // PALETTEINDEX names an entry of the palette selected into the DC, so index 1 resolves to the
    // second entry of e.
    EXPECT_EQ(GetNearestColor(screen, PALETTEINDEX(1)), RGB(4, 5, 6));
    // Selecting returns the palette being replaced. This also frees p from the screen DC before it
    // is deleted.
    EXPECT_EQ(SelectPalette(screen, previous, FALSE), p);
    DeleteObject(p);
    ReleaseDC(nullptr, screen);
}

// ---- regions against a boolean raster ----

constexpr int kGrid = 40;
using Raster = std::vector<bool>;

// Right and bottom are exclusive, as in a GDI rectangle: {2, 3, 5, 4} marks x = 2, 3 and 4 in row
// 3 only.
Raster RectRaster(const RECT& r)
{
    Raster out(kGrid * kGrid);
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x)
            out[size_t(y * kGrid + x)] = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    return out;
}

/// Crossing-number test at pixel centres.
Raster PolygonRaster(const std::vector<POINT>& pts)
{
    Raster out(kGrid * kGrid);
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x)
        {
            // Corners have whole coordinates and centres end in .5, so a centre is never level
            // with a corner. An edge that passes the first test below is therefore not horizontal,
            // and the division cannot be by zero.
            double px = x + 0.5, py = y + 0.5;
            bool in = false;
            // j trails i by one, starting at the last corner, so the closing edge is covered too.
            // Each edge crossed to the right of the centre flips the answer, the same odd-even
            // rule as ALTERNATE. The list must not be empty.
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
                if ((pts[i].y > py) != (pts[j].y > py) &&
                    px < pts[j].x + (py - pts[j].y) * double(pts[i].x - pts[j].x) /
                                        double(pts[i].y - pts[j].y))
                    in = !in;
            out[size_t(y * kGrid + x)] = in;
        }
    return out;
}

// Also probes two pixels beyond the grid on every side, where the region must be empty. A failed
// ASSERT leaves only this helper, so the calling test carries on.
void ExpectSame(HRGN r, const Raster& want, const char* what)
{
    for (int y = -2; y < kGrid + 2; ++y)
        for (int x = -2; x < kGrid + 2; ++x)
        {
            bool in = x >= 0 && y >= 0 && x < kGrid && y < kGrid && want[size_t(y * kGrid + x)];
            ASSERT_EQ(PtInRegion(r, x, y) != 0, in) << what << " at " << x << "," << y;
        }
}

TEST(Regions, AlgebraMatchesABooleanRaster)
{
    std::mt19937 rng(2024);
    for (int round = 0; round < 30; ++round)
    {
        RECT a{LONG(rng() % 30), LONG(rng() % 30), 0, 0};
        // Width and height are each 1 to 12, so the rectangle is never empty.
        a.right = a.left + 1 + LONG(rng() % 12);
        a.bottom = a.top + 1 + LONG(rng() % 12);
        std::vector<POINT> poly;
        // The limit is drawn again each time the condition is tested, which ends with 3 to 5
        // corners. Those draws are part of the random sequence. Edges may cross each other; the
        // odd-even rule covers that as well.
        for (int i = 0; i < 3 + int(rng() % 3); ++i)
            poly.push_back(POINT{LONG(rng() % kGrid), LONG(rng() % kGrid)});
        HRGN ra = CreateRectRgnIndirect(&a);
        HRGN rb = CreatePolygonRgn(poly.data(), int(poly.size()), ALTERNATE);
        ASSERT_TRUE(ra && rb);
        Raster A = RectRaster(a), B = PolygonRaster(poly);
        ExpectSame(rb, B, "polygon");
        // Pairs a combine mode with the same rule on two booleans. The lambdas capture nothing, so
        // they convert to plain function pointers.
        struct Op
        {
            int mode;
            const char* name;
            bool (*f)(bool, bool);
        } ops[] = {{RGN_AND, "and", [](bool x, bool y) { return x && y; }},
                   {RGN_OR, "or", [](bool x, bool y) { return x || y; }},
                   {RGN_XOR, "xor", [](bool x, bool y) { return x != y; }},
                   {RGN_DIFF, "diff", [](bool x, bool y) { return x && !y; }},
                   {RGN_COPY, "copy", [](bool x, bool) { return x; }}};
        for (const Op& op : ops)
        {
            // CombineRgn writes into a region that already exists, so an empty one is made first.
            HRGN r = CreateRectRgn(0, 0, 0, 0);
            int kind = CombineRgn(r, ra, rb, op.mode);
            Raster want(kGrid * kGrid);
            bool any = false;
            // Stores the expected pixel and, in the same step, notes whether any pixel is set.
            for (size_t i = 0; i < want.size(); ++i)
                any |= (want[i] = op.f(A[i], B[i]));
            ExpectSame(r, want, op.name);
            // Only the empty result is checked by kind; whether the rest are simple or complex is
            // left open.
            EXPECT_EQ(kind == NULLREGION, !any) << op.name;
            // Through region data and back: the same pixels, the same bands.
            DWORD size = GetRegionData(r, 0, nullptr);
            // The call with a null buffer returned the number of bytes needed, and the second call
            // fills exactly that many.
            std::vector<BYTE> data(size);
            ASSERT_EQ(GetRegionData(r, size, reinterpret_cast<RGNDATA*>(data.data())), size);
            HRGN copy = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(data.data()));
            ASSERT_TRUE(copy);
            EXPECT_TRUE(EqualRgn(r, copy)) << op.name;
            DeleteObject(copy);
            DeleteObject(r);
        }
        // In place, with the destination as a source.
        CombineRgn(ra, ra, rb, RGN_OR);
        // The in-place call comes after the loop because it overwrites ra, which every operation
        // above reads. A and B still describe the original shapes.
        Raster both(kGrid * kGrid);
        for (size_t i = 0; i < both.size(); ++i)
            both[i] = A[i] || B[i];
        ExpectSame(ra, both, "in place");
        DeleteObject(ra);
        DeleteObject(rb);
    }
}

TEST(Regions, DataBandsBoxAndOffset)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    ASSERT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
    DWORD size = GetRegionData(a, 0, nullptr);
    // A 32-byte header is followed by three rectangles of 16 bytes each.
    ASSERT_EQ(size, 32u + 3 * 16u);
    std::vector<BYTE> data(size);
    GetRegionData(a, size, reinterpret_cast<RGNDATA*>(data.data()));
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    EXPECT_EQ(rd->rdh.iType, DWORD(RDH_RECTANGLES));
    EXPECT_EQ(rd->rdh.nCount, 3u);
    EXPECT_EQ(rd->rdh.nRgnSize, 48u);
    const RECT* r = reinterpret_cast<const RECT*>(rd->Buffer);
    std::vector<LONG> flat;
    for (int i = 0; i < 3; ++i)
        flat.insert(flat.end(), {r[i].left, r[i].top, r[i].right, r[i].bottom});
    // The overlapping squares split into three bands from top to bottom: y 0 to 5 spans x 0 to 10,
    // y 5 to 10 spans 0 to 15, and y 10 to 15 spans 5 to 15.
    EXPECT_EQ(flat, (std::vector<LONG>{0, 0, 10, 5, 0, 5, 15, 10, 5, 10, 15, 15}));
    RECT box;
    EXPECT_EQ(GetRgnBox(a, &box), COMPLEXREGION);
    EXPECT_EQ((std::vector<LONG>{box.left, box.top, box.right, box.bottom}),
              (std::vector<LONG>{0, 0, 15, 15}));
    OffsetRgn(a, 3, -2);
    // After the shift by (3, -2), (17, 12) corresponds to the old (14, 14), the last pixel of the
    // second square. (18, 12) corresponds to (15, 14), just past its exclusive right edge.
    EXPECT_TRUE(PtInRegion(a, 17, 12));
    EXPECT_FALSE(PtInRegion(a, 18, 12));
    RECT probe{20, 20, 30, 30};
    EXPECT_FALSE(RectInRegion(a, &probe));
    // Damaged region data is refused.
    rd->rdh.nCount = 1000;
    // A count of 1000 would need 16000 bytes of rectangles, far more than the buffer holds.
    EXPECT_EQ(ExtCreateRegion(nullptr, size, rd), nullptr);
    // The count is put right first, so the wrong type is the only reason left to refuse the data.
    rd->rdh.nCount = 3;
    rd->rdh.iType = 2;
    EXPECT_EQ(ExtCreateRegion(nullptr, size, rd), nullptr);
    // Left equals right, so the rectangle has no width and contains no pixels.
    HRGN empty = CreateRectRgn(4, 4, 4, 9);
    EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(empty);
}

// ---- images from resources ----

TEST(Images, BitmapIconAndCursorFromResources)
{
    HMODULE self = GetModuleHandleA(nullptr);
    HBITMAP tiny = LoadBitmapA(self, MAKEINTRESOURCE(IDB_TINY));
    ASSERT_TRUE(tiny);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, tiny);
    const COLORREF want[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                                 {RGB(255, 255, 255), RGB(0, 0, 0), RGB(128, 128, 128)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(GetPixel(mem, x, y), want[y][x]) << x << "," << y;
    // The bitmap leaves the DC before either of them is deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(tiny);

    HICON dot = LoadIconA(self, MAKEINTRESOURCE(IDI_DOT));
    ASSERT_TRUE(dot);
    Surface s(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            s.At(x, y) = 0x00336699;
    ASSERT_TRUE(DrawIcon(s.dc, 1, 1, dot));
    // An o marks an opaque pixel of the 4 x 4 icon; at a dot the background must show through.
    const char* shape[4] = {".oo.", "oooo", "oooo", ".oo."};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            bool inIcon = x >= 1 && x < 5 && y >= 1 && y < 5;
            bool opaque = inIcon && shape[y - 1][x - 1] == 'o';
            // The icon is drawn at (1, 1), hence the offset of one into the shape. In the pixel
            // value 0xFF8000 red is 255 and green 128.
            EXPECT_EQ(s.At(x, y) & 0xFFFFFF, opaque ? 0xFF8000u : 0x336699u) << x << "," << y;
        }
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(dot, &info));
    EXPECT_TRUE(info.fIcon);
    BITMAP bm;
    GetObject(info.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // GetIconInfo hands out bitmaps that the caller owns, so both are deleted here, separately
    // from the icon.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    EXPECT_TRUE(DestroyIcon(dot));
    // The first call ended the handle's life, so a second one must report failure.
    EXPECT_FALSE(DestroyIcon(dot));

    HCURSOR cross = LoadCursorA(self, MAKEINTRESOURCE(IDC_TEST_CROSS));
    ASSERT_TRUE(cross);
    ASSERT_TRUE(GetIconInfo(cross, &info));
    // The same structure serves icons and cursors; fIcon tells them apart, and the hotspot matters
    // for a cursor.
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 1u);
    EXPECT_EQ(info.yHotspot, 2u);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    DestroyCursor(cross);
    EXPECT_EQ(LoadIconA(self, MAKEINTRESOURCE(4242)), nullptr);
}

TEST(Images, BitmapFileReadBackAndDamagedFilesRefused)
{
    // The environment variable takes precedence over the directory compiled into the test.
    const char* data = std::getenv("MRV_TEST_DATA");
    if (!data)
        data = MRV_PLATFORM_TEST_DATA;
    // Write a 2 x 2 BMP file by hand and load it as a DIB section.
    std::string path = std::string("/tmp/mrv-gdi-test-") + std::to_string(getpid()) + ".bmp";
    // A 14-byte file header, a 40-byte info header and 16 bytes of pixels. Fields not set below
    // stay 0.
    BYTE file[14 + 40 + 16] = {};
    file[0] = 'B', file[1] = 'M';
    // Offset of the pixel data, 14 + 40. The field is little-endian, so its low byte is enough.
    file[10] = 54;
    BITMAPINFOHEADER h{40, 2, 2, 1, 24, BI_RGB, 16, 0, 0, 0, 0};
    std::memcpy(file + 14, &h, 40);
    // Each row is 6 bytes of blue, green, red plus 2 of padding. The first row, red and green, is
    // the bottom one; the second is blue and white.
    const BYTE pixels[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    std::memcpy(file + 54, pixels, 16);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(file, 1, sizeof file, f);
    std::fclose(f);
    HBITMAP b = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_TRUE(b);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, b);
    EXPECT_EQ(GetPixel(mem, 0, 1), RGB(255, 0, 0)); // bottom row first in the file
    EXPECT_EQ(GetPixel(mem, 1, 1), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(255, 255, 255));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(b);
    // Cut short: refused.
    f = std::fopen(path.c_str(), "wb");
    // Leaves 65 of the 70 bytes: the two padding bytes and the whole white pixel are missing,
    // while both headers are intact and still promise them.
    std::fwrite(file, 1, sizeof file - 5, f);
    std::fclose(f);
    EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    std::remove(path.c_str());
    // Asks for an icon from the test data directory; this does not touch the temporary file
    // removed just before.
    EXPECT_EQ(LoadImageA(nullptr, (std::string(data) + "/tiny.pix").c_str(), IMAGE_ICON, 0, 0,
                         LR_LOADFROMFILE),
              nullptr);
}
} // namespace
