/*
 * Compares the library's maps, palettes and regions with what the Windows GDI makes of their
 * handles. Drawing tests paint into an off-screen canvas and read single pixels back, so no window
 * is needed. Palette and region tests put the same question to the class and to the GDI function
 * and expect one answer. Much of the care goes into handles: some are kept by the object and
 * renewed after a change, others belong to the caller, who must delete them.
 */
#include "image/GPalette.h"
#include "image/GRegion.h"
#include "image/PixelMap.h"

#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace
{
// A 32-bit DIB section selected into a memory DC, cleared to black.
struct Canvas
{
    // One canvas owns dc and bitmap, while old is the DC's initial bitmap, kept so that it can be
    // selected back.
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;

    Canvas(int w, int h)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // A negative height makes a top-down section, whose first row in memory is the top row.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // 32-bit rows need no padding, so the section is exactly w * h * 4 bytes.
        std::memset(bits, 0, size_t(w) * h * 4);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the
        // initial one goes back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    RGB_Color at(int x, int y) const
    {
        RGB_Color c;
        c.set_color_ref(GetPixel(dc, x, y));
        return c;
    }
};

// Red encodes the column and green the row, so a misplaced pixel shows up. The values stay
// distinct up to x = 12 (250) and y = 8 (245); beyond that the cast wraps. Blue 99 keeps them
// apart from the black canvas.
PixelMap Pattern(int w, int h, int format)
{
    PixelMap m(w, h, format, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.set_pixel(x, y,
                        RGB_Color(static_cast<unsigned char>(10 + x * 20),
                                  static_cast<unsigned char>(5 + y * 30), 99));
    return m;
}
} // namespace

TEST(PixelMapGdi, SectionsAndHeapMapsDrawTheirPixels)
{
    for (int format : {2, 3, 2 | AbstractImage::InMemory, 3 | AbstractImage::InMemory})
    {
        SCOPED_TRACE(format);
        PixelMap m = Pattern(5, 4, format);
        HBITMAP h = m.get_handle();
        ASSERT_TRUE(h);
        if (!(format & AbstractImage::InMemory))
        {
            DIBSECTION ds{};
            // GetObject fills a whole DIBSECTION only for a section; an ordinary bitmap returns
            // the smaller BITMAP size and fails here. The section must use the map's own pixel
            // memory, so writes to the map reach the bitmap without a copy.
            ASSERT_EQ(GetObject(h, sizeof ds, &ds), int(sizeof ds));
            EXPECT_EQ(ds.dsBm.bmBits, m.get_pixels_address());
        }
        Canvas canvas(12, 10);
        // The 5 x 4 map covers columns 3 to 7 and rows 2 to 5, so (7, 5) shows its last pixel and
        // (2, 2) stays black.
        m.draw(canvas.dc, 3, 2);
        EXPECT_EQ(canvas.at(3, 2), m.get_pixel(0, 0));
        EXPECT_EQ(canvas.at(7, 5), m.get_pixel(4, 3));
        EXPECT_EQ(canvas.at(2, 2), RGB_Color());
        // A part, then the whole map stretched twice its size.
        m.draw(canvas.dc, 1, 1, GRect(0, 0, 2, 2));
        // With a rectangle given, the two numbers name the map pixel that lands on the rectangle's
        // corner, not a place on the canvas.
        EXPECT_EQ(canvas.at(0, 0), m.get_pixel(1, 1));
        // Each pixel becomes a 2 x 2 block: (9, 7) falls in the block of (4, 3), and (2, 0) in
        // that of (1, 0).
        m.stretch(canvas.dc, GRect(0, 0, 10, 8));
        EXPECT_EQ(canvas.at(9, 7), m.get_pixel(4, 3));
        EXPECT_EQ(canvas.at(2, 0), m.get_pixel(1, 0));

        // A changed heap map makes a new bitmap with the new pixel.
        m.set_pixel(0, 0, RGB_Color(1, 2, 3));
        m.draw(canvas.dc, 0, 0);
        EXPECT_EQ(canvas.at(0, 0), RGB_Color(1, 2, 3));
    }
}

TEST(PixelMapGdi, IndexSectionsKeepColoursThroughNewPalettes)
{
    const RGB_Color c[3] = {RGB_Color(255, 0, 0), RGB_Color(0, 255, 0), RGB_Color(0, 0, 255)};
    const GPalette p(c, 3, 0);
    PixelMap m(3, 1, 1, &p);
    for (int x = 0; x < 3; ++x)
        m.set_pixel(x, 0, static_cast<unsigned char>(x));
    // The bitmap is made before the palette changes, so the drawing below would show stale colours
    // if its colour table did not follow.
    ASSERT_TRUE(m.get_handle());
    const RGB_Color r[3] = {c[2], c[0], c[1]};
    const GPalette rotated(r, 3, 0);
    // Red, green and blue move from entries 0, 1, 2 to 1, 2, 0. For the pixels to keep their
    // colours, the stored indices have to be remapped the same way.
    EXPECT_EQ(m.set_palette(&rotated, 1), 1);
    Canvas canvas(3, 1);
    m.draw(canvas.dc, 0, 0);
    for (int x = 0; x < 3; ++x)
    {
        EXPECT_EQ(m.get_pixel(x, 0), c[x]);
        EXPECT_EQ(canvas.at(x, 0), c[x]);
    }
}

TEST(GPaletteGdi, HandlesAndNearestColours)
{
    // 40 entries with the first index 5, so set_color takes 5 to 44.
    GPalette p(40, 5);
    std::mt19937 rng(3);
    // Every colour's blue drawn first, then green and red, one a statement:
    // arguments have no order of their own.
    const auto drawn = [&rng]
    {
        const auto blue = static_cast<unsigned char>(rng());
        const auto green = static_cast<unsigned char>(rng());
        const auto red = static_cast<unsigned char>(rng());
        return RGB_Color(red, green, blue);
    };
    for (int i = 5; i < 45; ++i)
        p.set_color(static_cast<unsigned char>(i), drawn());
    HPALETTE h = p.get_HPALETTE();
    ASSERT_TRUE(h);
    // Without a change in between, the palette hands out the handle it already has.
    EXPECT_EQ(p.get_HPALETTE(), h);
    for (int k = 0; k < 500; ++k)
    {
        const RGB_Color c = drawn();
        // get_index counts from the first entry, as the GDI handle does, whereas set_color counts
        // from 5. Colour 5 is therefore entry 0 of the handle, which is what the check below
        // reads.
        ASSERT_EQ(p.get_index(c), GetNearestPaletteIndex(h, c.get_color_ref()));
    }
    // A changed entry shows in the next handle.
    p.set_color(5, RGB_Color(1, 2, 3));
    PALETTEENTRY e{};
    ASSERT_EQ(GetPaletteEntries(p.get_HPALETTE(), 0, 1, &e), 1u);
    EXPECT_EQ(e.peRed, 1);
    EXPECT_EQ(e.peBlue, 3);
    // This handle is separate from the one the palette keeps, and the caller deletes it.
    HPALETTE own = p.create_HPALETTE();
    EXPECT_NE(own, p.get_HPALETTE());
    DeleteObject(own);
    EXPECT_TRUE(GPalette::GetProgramHPALETTE());

    const RGBQUAD q = RGBA_Color(1, 2, 3, 4).rgbquad();
    EXPECT_EQ(q.rgbRed, 1);
    EXPECT_EQ(q.rgbBlue, 3);
    // The alpha value 4 is dropped on the way, not carried into the reserved byte.
    EXPECT_EQ(q.rgbReserved, 0);
    EXPECT_EQ(RGB_Color(q), RGB_Color(1, 2, 3));
    const RGBTRIPLE t = RGB_Color(1, 2, 3);
    EXPECT_EQ(t.rgbtRed, 1);
    EXPECT_EQ(t.rgbtBlue, 3);
    EXPECT_EQ(RGB_Color(t), RGB_Color(1, 2, 3));
    EXPECT_EQ(RGBA_Color(4, 5, 6, 7).rgbtriple().rgbtGreen, 5);
}

TEST(GRegionGdi, HandlesCoverTheSameCells)
{
    // Two rectangles in one band with a gap.
    HRGN a = CreateRectRgn(0, 0, 3, 2);
    HRGN b = CreateRectRgn(5, 0, 8, 2);
    CombineRgn(a, a, b, RGN_OR);
    DeleteObject(b);
    GRegion r(a);
    std::vector<GRegion::Band> bands = r.getBands();
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].x, (std::vector<int>{0, 3, 5, 8}));
    EXPECT_EQ(bands[1].y, 2);
    // The region gives back the very handle it was made from, so the test deletes b but not a.
    EXPECT_EQ(r.getHandle(), a);

    std::mt19937 rng(8);
    // Edges lie between -5 and 45, so the scan from -6 to 45 below also sees a border of uncovered
    // cells on all sides.
    std::uniform_int_distribution<int> pos(-5, 30), size(1, 15);
    for (int round = 0; round < 40; ++round)
    {
        GRegion g;
        for (int i = 0; i < 4; ++i)
        {
            // Drawn from the last argument to the first, one a statement.
            const int height = size(rng), width = size(rng), top = pos(rng), left = pos(rng);
            const GRect rect(left, top, width, height);
            if (i % 3 == 2)
                g -= rect;
            else
                g |= rect;
        }
        HRGN h = g.getHandle();
        if (g.isEmpty())
        {
            EXPECT_EQ(h, nullptr);
            continue;
        }
        ASSERT_TRUE(h);
        // h stays with g, so back is built from a copy of it and not from the same handle.
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(copy, h, nullptr, RGN_COPY);
        const GRegion back(copy);
        for (int y = -6; y < 46; ++y)
            for (int x = -6; x < 46; ++x)
            {
                ASSERT_EQ(bool(PtInRegion(h, x, y)), g.contains(x, y)) << x << "," << y;
                ASSERT_EQ(back.contains(x, y), g.contains(x, y)) << x << "," << y;
            }
        RECT box{};
        GetRgnBox(h, &box);
        const GRect bounds = back.bounding_rect();
        // Left, top and right must agree; the bottoms are not compared, because bounding_rect can
        // reach below the last covered row.
        EXPECT_EQ(box.left, bounds.x);
        EXPECT_EQ(box.top, bounds.y);
        EXPECT_EQ(box.right, bounds.right());
    }
    GRegion empty(CreateRectRgn(0, 0, 0, 0));
    EXPECT_TRUE(empty.isEmpty());
}

TEST(GPaletteGdi, IdentityPaletteTakesTheSystemColours)
{
    GPalette p(10, 0);
    for (int i = 0; i < 10; ++i)
        p.set_color(static_cast<unsigned char>(i), RGB_Color(static_cast<unsigned char>(i), 1, 1));
    p.make_identity_palette();
    EXPECT_EQ(p.getCount(), 256);
    EXPECT_EQ(p.getFirst(), 0);

    HDC screen = GetDC(nullptr);
    const int use = int(GetSystemPaletteUse(screen));
    // NUMCOLORS is -1 on displays deeper than 8 bits, and -1 / 2 is 0, so half is 0 there. With 20
    // static colours half is 10, which reserves entries 0 to 9 and 246 to 255.
    const int half = std::max(0, GetDeviceCaps(screen, NUMCOLORS) / 2);
    PALETTEENTRY system[256];
    GetSystemPaletteEntries(screen, 0, 256, system);
    ReleaseDC(nullptr, screen);
    if (use == SYSPAL_NOSTATIC)
    {
        EXPECT_EQ(p.get_color(255), RGB_Color(255, 255, 255));
        EXPECT_EQ(p.get_peflags(5), PC_NOCOLLAPSE);
        return;
    }
    for (int i = 0; i < 256; ++i)
    {
        if (i < half || i >= 256 - half)
        {
            // system is read just for reserved entries, so with half at 0 it does not matter that
            // a display without a palette leaves the array unfilled.
            EXPECT_EQ(p.get_color(static_cast<unsigned char>(i)),
                      RGB_Color(system[i].peRed, system[i].peGreen, system[i].peBlue));
            EXPECT_EQ(p.get_peflags(static_cast<unsigned char>(i)), 0);
        }
        else
        {
            EXPECT_EQ(p.get_peflags(static_cast<unsigned char>(i)), PC_NOCOLLAPSE);
        }
    }
    // The palette's own colour 5 survives only where the reserved low entries end before it.
    if (half < 5)
    {
        EXPECT_EQ(p.get_color(5), RGB_Color(5, 1, 1));
    }
}
