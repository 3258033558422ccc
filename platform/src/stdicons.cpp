// The standard icons and cursors, drawn by us from small pictures.
#include "platform/src/draw_internal.h"

#include <cmath>
#include <cstring>
#include <map>

namespace mrv
{
namespace
{
/// A 32 x 32 image: colour pixels (0x00RRGGBB) and a transparency mask.
struct Canvas
{
    // Indexed row first, [y][x]. Black and untouched pixels both hold colour 0, so only the opaque
    // array tells them apart.
    Pixel color[32][32] = {};
    bool opaque[32][32] = {};
    // Points outside the image are dropped, which lets the shape helpers run over the edge without
    // checks of their own. A later point replaces an earlier one, so pictures are built from back
    // to front.
    void Put(int x, int y, COLORREF c)
    {
        if (x < 0 || y < 0 || x >= 32 || y >= 32)
            return;
        color[y][x] = PixelOf(c);
        opaque[y][x] = true;
    }
    // Distances are measured from pixel centres, and the outer 1.2 pixels take the edge colour.
    // For a centre of 16, 16 and radius 14, pixel (16, 2) lies about 13.5 away: within 14 and
    // beyond 12.8, so it is edge.
    void Disc(double cx, double cy, double r, COLORREF fill, COLORREF edge)
    {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d <= r)
                    Put(x, y, d > r - 1.2 ? edge : fill);
            }
    }
    // The right and bottom bounds are excluded: Rect(12, 8, 20, 10) fills columns 12 to 19 of rows
    // 8 and 9.
    void Rect(int l, int t, int r, int b, COLORREF c)
    {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                Put(x, y, c);
    }
    /// A picture of characters: '.' transparent, 'k' black, 'w' white.
    void Pic(const char* const* rows, int n, int ox, int oy)
    {
        // Rows may differ in length, as each ends at its own terminating zero, but n must not
        // exceed the number of strings given. Characters other than 'k' and 'w' leave the canvas
        // as it was.
        for (int y = 0; y < n; ++y)
            for (int x = 0; rows[y][x]; ++x)
            {
                char c = rows[y][x];
                if (c == 'k')
                    Put(ox + x, oy + y, RGB(0, 0, 0));
                else if (c == 'w')
                    Put(ox + x, oy + y, RGB(255, 255, 255));
            }
    }
};

// Turns the canvas into a one-bit mask and a 32-bit colour bitmap and joins them.
// CreateIconIndirect makes its own copies, so both bitmaps are deleted here and only the icon is
// handed on.
HICON Make(const Canvas& c, bool cursor, int hotX, int hotY)
{
    // The mask: 1 where the screen shows through; colour 0 there.
    BYTE maskBits[32 * 4] = {};
    // Each mask row takes 4 bytes with the leftmost pixel in the highest bit: x = 10 falls in byte
    // 1 as 0x80 >> 2 = 0x20.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (!c.opaque[y][x])
                maskBits[y * 4 + x / 8] |= BYTE(0x80 >> (x % 8));
    HBITMAP mask = CreateBitmap(32, 32, 1, 1, maskBits);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 32;
    // A negative height makes the rows run from the top down, matching the canvas; a positive one
    // would turn the picture upside down.
    bi.bmiHeader.biHeight = -32;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The pointer stays null if the section could not be created, and then there is nothing to
    // fill.
    if (bits)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                static_cast<Pixel*>(bits)[y * 32 + x] = c.opaque[y][x] ? c.color[y][x] : 0;
    ICONINFO ii{!cursor, DWORD(hotX), DWORD(hotY), mask, color};
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(mask);
    DeleteObject(color);
    return icon;
}

// 19 rows of growing length with the tip in the first character, so the hot spot at 0, 0 is the
// tip itself. The dots inside the lower rows keep the gap beside the tail transparent.
const char* const kArrow[] = {"k",           "kk",         "kwk",        "kwwk",      "kwwwk",
                              "kwwwwk",      "kwwwwwk",    "kwwwwwwk",   "kwwwwwwwk", "kwwwwwwwwk",
                              "kwwwwwkkkkk", "kwwkwwk",    "kwk.kwwk",   "kk..kwwk",  "k....kwwk",
                              ".....kwwk",   "......kwwk", "......kwwk", ".......kk"};

// 15 rows of 7 characters with the stem in column 3. Drawn at 12, 8 the stem stands at x = 15 and
// the middle row at y = 15, which is the hot spot Draw gives it.
const char* const kIBeam[] = {"kkk.kkk", "...k...", "...k...", "...k...", "...k...",
                              "...k...", "...k...", "...k...", "...k...", "...k...",
                              "...k...", "...k...", "...k...", "...k...", "kkk.kkk"};

// The same number can name an icon and a cursor with different pictures: 32513 is the error sign
// as an icon and the I-beam as a cursor. The flag therefore picks the switch first. Both switches
// have a default, so each id yields some picture.
HICON Draw(int id, bool cursor)
{
    Canvas c;
    if (!cursor)
    {
        switch (id)
        {
        case 32513: // hand (error)
            c.Disc(16, 16, 14, RGB(255, 0, 0), RGB(128, 0, 0));
            // Two diagonals through the centre form the white cross on rows 10 to 22; t makes each
            // stroke three pixels wide.
            for (int i = -6; i <= 6; ++i)
                for (int t = -1; t <= 1; ++t)
                {
                    c.Put(16 + i + t, 16 + i, RGB(255, 255, 255));
                    c.Put(16 + i + t, 16 - i, RGB(255, 255, 255));
                }
            break;
        case 32514: // question
            c.Disc(16, 16, 14, RGB(255, 255, 255), RGB(0, 0, 128));
            // The question mark is put together from blocks: top bar, right side, hook, stem and,
            // after a gap, the dot.
            c.Rect(12, 8, 20, 10, RGB(0, 0, 128));
            c.Rect(18, 10, 20, 15, RGB(0, 0, 128));
            c.Rect(15, 15, 19, 17, RGB(0, 0, 128));
            c.Rect(15, 17, 17, 20, RGB(0, 0, 128));
            c.Rect(15, 22, 17, 24, RGB(0, 0, 128));
            break;
        case 32515: // exclamation: a yellow triangle
            for (int y = 3; y < 29; ++y)
            {
                // The triangle widens by a pixel on each side every second row: row 3 covers
                // columns 15 and 16, row 28 covers 3 to 28. The loop excludes 16 + half, which is
                // why the right outline is at 15 + half.
                int half = (y - 3) / 2 + 1;
                for (int x = 16 - half; x < 16 + half; ++x)
                    c.Put(x, y,
                          (x == 16 - half || x == 15 + half || y == 28) ? RGB(0, 0, 0)
                                                                        : RGB(255, 255, 0));
            }
            c.Rect(15, 10, 17, 21, RGB(0, 0, 0));
            c.Rect(15, 23, 17, 25, RGB(0, 0, 0));
            break;
        case 32516: // asterisk (information)
            c.Disc(16, 16, 14, RGB(255, 255, 255), RGB(0, 0, 128));
            c.Rect(15, 8, 18, 11, RGB(0, 0, 255));
            c.Rect(15, 13, 18, 24, RGB(0, 0, 255));
            c.Rect(13, 23, 20, 24, RGB(0, 0, 255));
            break;
        default: // application, logo
            // A small window: a white sheet, a dark blue title strip over its top five rows, then
            // black lines at the bottom and both sides.
            c.Rect(2, 4, 30, 28, RGB(255, 255, 255));
            c.Rect(2, 4, 30, 9, RGB(0, 0, 128));
            for (int x = 2; x < 30; ++x)
                c.Put(x, 27, RGB(0, 0, 0));
            for (int y = 4; y < 28; ++y)
                c.Put(2, y, RGB(0, 0, 0)), c.Put(29, y, RGB(0, 0, 0));
            break;
        }
        return Make(c, false, 16, 16);
    }
    int hx = 0, hy = 0;
    switch (id)
    {
    case 32513: // I-beam
        c.Pic(kIBeam, 15, 12, 8);
        hx = 15, hy = 15;
        break;
    case 32514: // wait: an hourglass
        for (int y = 0; y < 20; ++y)
        {
            // The half width falls from 9 to 0 over the first ten rows and grows back over the
            // next ten. Row 0 spans columns 6 to 25, the neck only 15 and 16; the two bars drawn
            // afterwards close the glass above and below.
            int half = y < 10 ? 9 - y : y - 10;
            for (int x = 16 - half - 1; x <= 16 + half; ++x)
                c.Put(x, 6 + y,
                      (x == 16 - half - 1 || x == 16 + half) ? RGB(0, 0, 0) : RGB(255, 255, 255));
        }
        c.Rect(6, 5, 27, 6, RGB(0, 0, 0));
        c.Rect(6, 26, 27, 27, RGB(0, 0, 0));
        hx = 16, hy = 16;
        break;
    case 32515: // cross
        c.Rect(15, 4, 16, 28, RGB(0, 0, 0));
        c.Rect(4, 15, 28, 16, RGB(0, 0, 0));
        // The two one-pixel lines meet at this point.
        hx = 15, hy = 15;
        break;
    case 32516: // up arrow
        // The head starts as the single pixel 16, 4, the hot spot, and is 15 pixels wide in its
        // last row, where the shaft takes over.
        for (int y = 0; y < 8; ++y)
            for (int x = 16 - y; x <= 16 + y; ++x)
                c.Put(x, 4 + y, RGB(0, 0, 0));
        c.Rect(14, 12, 19, 28, RGB(0, 0, 0));
        hx = 16, hy = 4;
        break;
    case 32642:
    case 32643:
    case 32644:
    case 32645:
    case 32646: // sizing arrows
    {
        // 32646 sets both flags and so gets the two bars crossed; the diagonal ids set neither.
        bool h = id == 32644 || id == 32646, v = id == 32645 || id == 32646;
        if (h)
            c.Rect(6, 15, 27, 17, RGB(0, 0, 0));
        if (v)
            c.Rect(15, 6, 17, 27, RGB(0, 0, 0));
        // One diagonal falls to the right; for 32643 the column is mirrored, so i = 6 starts at x
        // = 26 instead of 6. The second pixel per row thickens the line.
        if (id == 32642 || id == 32643)
            for (int i = 6; i < 27; ++i)
                for (int t = 0; t < 2; ++t)
                    c.Put(id == 32642 ? i + t : 32 - i - t, i, RGB(0, 0, 0));
        hx = 16, hy = 16;
        break;
    }
    case 32648: // no
        c.Disc(16, 16, 11, RGB(255, 255, 255), RGB(0, 0, 0));
        for (int i = -7; i <= 7; ++i)
            c.Put(16 + i, 16 + i, RGB(0, 0, 0)), c.Put(17 + i, 16 + i, RGB(0, 0, 0));
        hx = 16, hy = 16;
        break;
    default: // arrow, hand, app-starting, help
        c.Pic(kArrow, 19, 0, 0);
        break;
    }
    return Make(c, true, hx, hy);
}
} // namespace

// Names given as strings and ids outside the range yield null. The handle comes from a cache
// shared by all callers, so a caller must not destroy it: later calls would be given the same dead
// handle.
HICON MrvSystemImage(LPCSTR name, bool cursor)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    int id = int(ULONG_PTR(name));
    if (id < 32512 || id > 32651)
        return nullptr;
    static auto* cache = new std::map<int, HICON>; // lives as long as the process
    // Held over lookup, drawing and insertion, so two threads asking for the same image cannot
    // both draw it. The mutex is recursive, so code reached from Draw may lock it again on this
    // thread.
    std::lock_guard<std::recursive_mutex> g(GdiLock());
    // Icon and cursor of one id need separate entries: 32513 gives key 65026 for the icon and
    // 65027 for the cursor.
    int key = id * 2 + (cursor ? 1 : 0);
    auto it = cache->find(key);
    if (it != cache->end())
        return it->second;
    HICON icon = Draw(id, cursor);
    (*cache)[key] = icon;
    return icon;
}
} // namespace mrv
