// Drawing on DCs: lines and mix modes, shapes, brushes, 3-D edges, system
// colours, fonts, text extents and text drawing.
#include "platform/tests/WinTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace wintest;

namespace
{
// Gives each drawing test its own memory DC with a white 64 x 64 bitmap selected, so no window is
// needed. A test draws through `dc` and reads the result back pixel by pixel; marks from earlier
// steps of the same test stay until it paints over them.
struct Canvas : ::testing::Test
{
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    void SetUp() override
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = 64;
        // A negative height makes the rows run from the top down in memory.
        bi.bmiHeader.biHeight = -64;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The bitmap owns this memory, so it goes with DeleteObject in TearDown. At 32 bits a
        // pixel the rows need no padding: 64 * 64 * 4 = 16384 bytes cover it exactly.
        std::memset(bits, 0xFF, 64 * 64 * 4); // white
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bmp);
    }
    void TearDown() override
    {
        // The order matters: a bitmap still selected into a DC cannot be deleted, so the first one
        // goes back in before the DC and the bitmap are freed.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    COLORREF At(int x, int y) { return GetPixel(dc, x, y); }
    // Looks for the exact colour over the whole bitmap, so a test has to count before it draws
    // anything else in that colour.
    int Count(COLORREF c)
    {
        int n = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                n += At(x, y) == c;
        return n;
    }
};

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0);
} // namespace

TEST_F(Canvas, LinesLeaveOutTheirLastPointAndXorTwiceRestores)
{
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ oldPen = SelectObject(dc, red);
    MoveToEx(dc, 2, 3, nullptr);
    LineTo(dc, 8, 3);
    // The line from 2 to 8 paints columns 2 to 7, while the current position still moves on to 8.
    EXPECT_EQ(At(2, 3), kRed);
    EXPECT_EQ(At(7, 3), kRed);
    EXPECT_EQ(At(8, 3), kWhite);
    POINT p;
    GetCurrentPositionEx(dc, &p);
    EXPECT_EQ(p.x, 8);
    // A diagonal touches one pixel per column.
    MoveToEx(dc, 10, 10, nullptr);
    // Ten columns across and five rows down: columns 10 to 19 get one pixel each, and the end
    // point (20, 15) is left out, which makes 10.
    LineTo(dc, 20, 15);
    int n = 0;
    for (int x = 10; x < 20; ++x)
        for (int y = 9; y < 17; ++y)
            n += At(x, y) == kRed;
    EXPECT_EQ(n, 10);
    // A rubber band: XOR twice leaves nothing behind.
    SetROP2(dc, R2_XORPEN);
    MoveToEx(dc, 0, 30, nullptr);
    LineTo(dc, 60, 50);
    EXPECT_EQ(At(0, 30), RGB(0, 255, 255)); // white XOR red
    MoveToEx(dc, 0, 30, nullptr);
    LineTo(dc, 60, 50);
    // The second pass has to hit exactly the pixels of the first: cyan XOR red is white again, and
    // one stray pixel would leave cyan behind.
    EXPECT_EQ(Count(RGB(0, 255, 255)), 0);
    SetROP2(dc, R2_NOT);
    MoveToEx(dc, 0, 60, nullptr);
    // R2_NOT inverts what is there and ignores the pen's colour, so the red pen turns white into
    // black.
    LineTo(dc, 10, 60);
    EXPECT_EQ(At(5, 60), kBlack);
    EXPECT_EQ(GetROP2(dc), R2_NOT);
    SelectObject(dc, oldPen);
    DeleteObject(red);
}

TEST_F(Canvas, RectanglesEllipsesAndPolygonsFillWithTheBrushInsideThePen)
{
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldBrush = SelectObject(dc, blue);
    Rectangle(dc, 4, 4, 14, 10);
    EXPECT_EQ(At(4, 4), kBlack);  // the pen
    EXPECT_EQ(At(13, 9), kBlack); // right and bottom are exclusive
    EXPECT_EQ(At(14, 9), kWhite);
    EXPECT_EQ(At(5, 5), RGB(0, 0, 255));
    // The outline is 10 x 6 pixels: two full rows of 10, and two sides of the 4 rows between them,
    // 28 in all. The count comes before the ellipse, whose outline is black too.
    EXPECT_EQ(Count(kBlack), 2 * 10 + 2 * 4);
    // The box covers columns 20 to 39, so column x mirrors to 59 - x: 20 pairs with 39, and 29
    // with 30.
    Ellipse(dc, 20, 20, 40, 40);
    EXPECT_EQ(At(30, 30), RGB(0, 0, 255));
    EXPECT_EQ(At(20, 20), kWhite); // the corner stays
    EXPECT_EQ(At(29, 20), kBlack); // the top of the outline
    // Symmetric about its centre.
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 30; ++x)
            EXPECT_EQ(At(x, y), At(59 - x, y)) << x << "," << y;
    // The slanted side runs along x + y = 64. (46, 6) adds up to 52 and lies inside; (59, 19) adds
    // up to 78 and lies outside.
    POINT tri[3] = {{44, 4}, {60, 4}, {44, 20}};
    SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, tri, 3);
    EXPECT_EQ(At(46, 6), RGB(0, 0, 255));
    EXPECT_EQ(At(59, 19), kWhite);
    SelectObject(dc, oldBrush);
    DeleteObject(blue);
}

TEST_F(Canvas, BrushesFillRectsFramesFocusRectsAndEdges)
{
    RECT r{0, 0, 8, 8};
    // A system colour index plus one may stand in for a brush handle; the one added keeps index 0
    // from looking like a null brush.
    FillRect(dc, &r, HBRUSH(COLOR_BTNFACE + 1));
    EXPECT_EQ(At(7, 7), RGB(192, 192, 192));
    RECT f{10, 0, 20, 10};
    FrameRect(dc, &f, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(At(10, 0), kBlack);
    EXPECT_EQ(At(19, 9), kBlack);
    EXPECT_EQ(At(11, 1), kWhite);
    HBRUSH cross = CreateHatchBrush(HS_CROSS, kRed);
    RECT h{0, 16, 16, 32};
    SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &h, cross);
    // The pattern repeats every 8 pixels from the DC's origin, with its lines in the last column
    // and row of each cell: column 7, and row 16 + 7 = 23.
    EXPECT_EQ(At(7, 16), kRed); // the vertical line of the 8 x 8 cross
    EXPECT_EQ(At(0, 23), kRed); // the horizontal one
    EXPECT_EQ(At(1, 17), kWhite);
    DeleteObject(cross);
    RECT fr{30, 30, 50, 40};
    DrawFocusRect(dc, &fr);
    EXPECT_EQ(At(30, 30), kBlack);
    EXPECT_EQ(At(31, 30), kWhite); // dotted
    // The focus rectangle is drawn by XOR, so the same call again takes it away.
    DrawFocusRect(dc, &fr);
    EXPECT_EQ(Count(kBlack), 0 + 2 * 10 + 2 * 8); // only the frame rect is black
    RECT e{40, 0, 60, 12};
    // A raised edge is two pixels wide: an outer ring and an inner one, each light at the top left
    // and dark at the bottom right. BF_MIDDLE fills what is left inside.
    DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    EXPECT_EQ(At(40, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(At(41, 1), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(At(59, 11), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(58, 10), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(At(50, 6), GetSysColor(COLOR_BTNFACE));
}

TEST(SystemColours, TheClassicPalette)
{
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
    // Both names are the same colour index, so this checks that asking twice gives one shared
    // brush and not a new one.
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_3DFACE));
    LOGBRUSH lb;
    GetObject(GetSysColorBrush(COLOR_HIGHLIGHT), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(0, 0, 128));
    EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_BTNFACE))); // stock: stays
    EXPECT_EQ(GetObjectType(GetSysColorBrush(COLOR_BTNFACE)), DWORD(OBJ_BRUSH));
}

TEST_F(Canvas, TextExtentsAreStableAndAdditive)
{
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAscent, 10);
    EXPECT_EQ(tm.tmDescent, 3);
    // The height is ascent plus descent, 10 + 3 = 13; the internal leading of 2 is part of that
    // and not added to it.
    EXPECT_EQ(tm.tmInternalLeading, 2);
    char face[32];
    GetTextFace(dc, sizeof face, face);
    EXPECT_STREQ(face, "MS Sans Serif");
    SIZE whole, part;
    GetTextExtentPoint32(dc, "Rendering", 9, &whole);
    int sum = 0;
    for (const char* c = "Rendering"; *c; ++c)
    {
        // Measures the one character at `c`. The sum equals the whole only if no kerning or
        // overhang is added between characters.
        GetTextExtentPoint32(dc, c, 1, &part);
        sum += part.cx;
    }
    EXPECT_EQ(whole.cx, sum);
    EXPECT_EQ(whole.cy, 13);
    GetTextExtentPoint32(dc, "W", 1, &part);
    EXPECT_GT(part.cx, 0);
    GetTextExtentPoint32(dc, "", 0, &part);
    EXPECT_EQ(part.cx, 0);
    // UTF-8 counts characters, not bytes.
    SIZE u1, u2;
    // The length passed is in bytes, 2 for this one character.
    GetTextExtentPoint32(dc, "\xC3\xB6", 2, &u1); // ö
    GetTextExtentPoint32(dc, "o", 1, &u2);
    EXPECT_EQ(u1.cx, u2.cx);
    // A bigger and a bold font are wider.
    HFONT big = CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ was = SelectObject(dc, big);
    SIZE b;
    GetTextExtentPoint32(dc, "Rendering", 9, &b);
    EXPECT_GT(b.cx, whole.cx);
    LOGFONT lf;
    GetObject(big, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -16);
    SelectObject(dc, was);
    DeleteObject(big);
    // Fixed-pitch fonts have one advance for all characters.
    HFONT mono = CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, FIXED_PITCH, "Courier New");
    // The return value is not needed: `was` still holds the GUI font from the first switch and is
    // selected again below.
    SelectObject(dc, mono);
    SIZE i, m;
    GetTextExtentPoint32(dc, "i", 1, &i);
    GetTextExtentPoint32(dc, "M", 1, &m);
    EXPECT_EQ(i.cx, m.cx);
    GetTextMetrics(dc, &tm);
    EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH); // set means variable pitch
    SelectObject(dc, was);
    DeleteObject(mono);
}

TEST_F(Canvas, TextDrawsInsideItsExtentWithAlignmentAndBackground)
{
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE s;
    GetTextExtentPoint32(dc, "Hi", 2, &s);
    SetBkColor(dc, RGB(0, 255, 0));
    SetTextColor(dc, kRed);
    TextOut(dc, 5, 5, "Hi", 2); // opaque: the cell gets the background
    // Every pixel of the cell is either background or text colour, so the sum holds only while
    // glyphs are drawn without blended edge pixels.
    EXPECT_EQ(Count(RGB(0, 255, 0)) + Count(kRed), s.cx * s.cy);
    EXPECT_GT(Count(kRed), 10);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (At(x, y) != kWhite)
            {
                EXPECT_GE(x, 5);
                EXPECT_LT(x, 5 + s.cx);
                EXPECT_GE(y, 5);
                EXPECT_LT(y, 5 + s.cy);
            }
    // Right and baseline alignment put the text left of and above the point.
    RECT clear{0, 0, 64, 64};
    // Wipes the first text, so that red pixels found below come from the second one alone.
    FillRect(dc, &clear, HBRUSH(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
    TextOut(dc, 40, 30, "Hi", 2);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (At(x, y) == kRed)
            {
                EXPECT_LT(x, 40);
                EXPECT_GE(x, 40 - s.cx);
                // The point's y is the baseline; row 30 itself is allowed, and "Hi" has nothing
                // that hangs below it.
                EXPECT_LT(y, 30 + 1);
            }
    SetTextAlign(dc, TA_LEFT | TA_TOP);
}

TEST_F(Canvas, DrawTextMeasuresWrapsAndUnderlinesMnemonics)
{
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE file;
    GetTextExtentPoint32(dc, "File", 4, &file);
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT draws nothing: it writes the size needed into the rectangle and returns the
    // height.
    EXPECT_EQ(DrawText(dc, "&File", -1, &r, DT_CALCRECT | DT_SINGLELINE), 13);
    EXPECT_EQ(r.right, file.cx); // the prefix takes no room
    RECT n{0, 0, 0, 0};
    DrawText(dc, "&File", -1, &n, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(n.right, r.right);
    SIZE one;
    GetTextExtentPoint32(dc, "oak pine", 8, &one);
    // One pixel too narrow for the whole text, so it breaks at the space into two lines of 13. At
    // the exact width, below, it still fits on one.
    RECT w{0, 0, one.cx - 1, 0};
    EXPECT_EQ(DrawText(dc, "oak pine", -1, &w, DT_CALCRECT | DT_WORDBREAK), 26); // two lines
    RECT fit{0, 0, one.cx, 0};
    EXPECT_EQ(DrawText(dc, "oak pine", -1, &fit, DT_CALCRECT | DT_WORDBREAK), 13);
    // Centred text sits in the middle; the mnemonic is underlined.
    SetBkMode(dc, TRANSPARENT);
    RECT box{0, 0, 64, 20};
    DrawText(dc, "&File", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // `bottom` ends as the lowest row with ink, which is the underline, since "File" has no
    // descenders.
    int left = 64, right = -1, bottom = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 64; ++x)
            if (At(x, y) == kBlack)
                left = std::min(left, x), right = std::max(right, x), bottom = std::max(bottom, y);
    // Centred ink in columns 0 to 63 has left + right = 63; a difference of 3 in the sum is a
    // shift of one and a half pixels.
    EXPECT_LE(std::abs((left + right) - 63), 3);
    int under = 0;
    for (int x = 0; x < 64; ++x)
        under += At(x, bottom) == kBlack;
    EXPECT_GE(under, 4); // the underline of "F" is a row of ink
    RECT ell{0, 30, 30, 50};
    // A copy, because DT_CALCRECT overwrites the rectangle it is given.
    RECT calc = ell;
    DrawText(dc, "a long line of text", -1, &calc, DT_END_ELLIPSIS | DT_SINGLELINE | DT_CALCRECT);
    EXPECT_LE(calc.right, 30);
}

TEST_F(Canvas, PixelsAndSelectedObjects)
{
    EXPECT_TRUE(SetPixelV(dc, 3, 4, RGB(1, 2, 3)));
    EXPECT_EQ(GetPixel(dc, 3, 4), RGB(1, 2, 3));
    // Columns end at 63, so 64 is the first one outside.
    EXPECT_EQ(GetPixel(dc, 64, 0), CLR_INVALID);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), HGDIOBJ(pen));
    // A new DC starts with the stock black pen, which is why the shapes in the other tests have
    // black outlines.
    EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen)); // still selected
    SaveDC(dc);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    // -1 goes back to the latest SaveDC, which brings back the red pen selected at that time.
    RestoreDC(dc, -1);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), HGDIOBJ(pen));
    SelectObject(dc, oldPen);
    // The same call that failed above succeeds once the pen is no longer selected.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), DWORD(OBJ_FONT));
}
