// Drawing into pixel maps: runs, lines, bars, triangles, fills, row
// transfers and copies between maps.
#include "image/GPalette.h"
#include "image/PixelMap.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------- lines and areas

void PixelMap::hline(int x1, int y, int x2, RGB_Color c, unsigned char xor_mode)
{
    // Both ends are inclusive and may come in either order. fill_triangle relies on this, as it
    // passes its two edge columns unsorted.
    if (x2 < x1)
        std::swap(x1, x2);
    if (!m_buffer || y < 0 || y >= m_height || x2 < 0 || x1 >= m_width)
        return;
    // The test above guarantees some overlap, so n is at least 1 after trimming: x1 = -3 and x2 =
    // 4 on a map 10 wide give columns 0 to 4 and n = 5.
    x1 = std::max(x1, 0);
    x2 = std::min(x2, m_width - 1);
    const int n = x2 - x1 + 1;
    switch (Layout(m_format))
    {
    case Index:
    {
        if (!m_palette)
            return;
        unsigned char* p = index_ptr(x1, y);
        if (xor_mode)
        {
            // XOR combines with the colour's own index(), while plain drawing writes the nearest
            // palette entry; both modes need a palette.
            const unsigned char i = c.index();
            for (int k = 0; k < n; ++k)
                p[k] ^= i;
        }
        else
            std::memset(p, m_palette->nearest_entry(c), size_t(n));
        break;
    }
    case RGB:
    {
        RGB_Color* p = rgb_ptr(x1, y);
        // A grey has three equal bytes, so a single memset of 3 * n bytes can write the run.
        if (xor_mode)
            for (int k = 0; k < n; ++k)
                p[k] ^= c;
        else if (c.red == c.green && c.green == c.blue)
            std::memset(static_cast<void*>(p), c.red, size_t(n) * 3);
        else
            std::fill(p, p + n, c);
        break;
    }
    case RGBAlpha:
    {
        RGBA_Color* p = rgba_ptr(x1, y);
        if (xor_mode)
        {
            const RGBA_Color x(c);
            for (int k = 0; k < n; ++k)
                p[k] ^= x;
        }
        else
            std::fill(p, p + n, RGBA_Color(c));
        break;
    }
    default:
        return;
    }
    // The exits above return before any pixel changes, so the cached bitmap is dropped only after
    // a real write.
    image_modified();
}

void PixelMap::vline(int x, int y1, int y2, RGB_Color c, unsigned char xor_mode)
{
    if (y2 < y1)
        std::swap(y1, y2);
    if (!m_buffer || x < 0 || x >= m_width || y2 < 0 || y1 >= m_height)
        return;
    // Trimming first bounds the loop by the map's height; write_pixel then deals with the format
    // at each point.
    y1 = std::max(y1, 0);
    y2 = std::min(y2, m_height - 1);
    const PixelWrite how = xor_mode ? PixelWrite::Xor : PixelWrite::Set;
    for (int y = y1; y <= y2; ++y)
        write_pixel(x, y, c, how);
}

// Steps along the longer axis with an integer error term. Both ends are drawn and each point is
// visited once, so a second XOR pass undoes the first. Nothing is clipped beforehand: write_pixel
// ignores points outside, and the number of steps follows the line's length, not the map's size.
void PixelMap::line(int x1, int y1, int x2, int y2, RGB_Color c, unsigned char xor_mode)
{
    if (y1 == y2)
    {
        hline(x1, y1, x2, c, xor_mode);
        return;
    }
    if (x1 == x2)
    {
        vline(x1, y1, y2, c, xor_mode);
        return;
    }
    // Going left to right leaves only the sign of the y step to choose, and gives the same pixels
    // whichever end is passed first.
    if (x2 < x1)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const PixelWrite how = xor_mode ? PixelWrite::Xor : PixelWrite::Set;
    auto plot = [&](int x, int y) { write_pixel(x, y, c, how); };
    const long dx = long(x2) - x1, dy = y2 > y1 ? long(y2) - y1 : long(y1) - y2;
    const int s = y2 > y1 ? 1 : -1;
    int x = x1, y = y1;
    // e holds the drift from the true line, scaled by twice the longer extent. From (0,0) to
    // (4,2), dx = 4 and dy = 2: e becomes 4, which is a tie and stays on row 0; then 8, which
    // moves to row 1 and resets e to 0. The points are (0,0), (1,0), (2,1), (3,1), (4,2).
    long e = 0;
    plot(x, y);
    if (dx >= dy)
    {
        while (x != x2)
        {
            ++x;
            e += 2 * dy;
            if (e > dx)
            {
                y += s;
                e -= 2 * dx;
            }
            plot(x, y);
        }
    }
    else
    {
        while (y != y2)
        {
            y += s;
            e += 2 * dx;
            if (e > dy)
            {
                ++x;
                e -= 2 * dy;
            }
            plot(x, y);
        }
    }
}

void PixelMap::bar(int x1, int y1, int x2, int y2, RGB_Color c, unsigned char xor_mode)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (!m_buffer || x2 < 0 || y2 < 0 || x1 >= m_width || y1 >= m_height)
        return;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, m_width - 1);
    y2 = std::min(y2, m_height - 1);
    // The rows are already trimmed, so a bar reaching far outside the map costs no extra passes.
    for (int y = y1; y <= y2; ++y)
        hline(x1, y, x2, c, xor_mode);
}

namespace
{
struct Point
{
    int x, y;
};

// Integer stepping along a triangle edge, one row at a time.
struct Edge
{
    // x is the column on the current row, q the whole columns added per row, r twice the
    // remainder, e the running error and h the number of rows.
    long x, q, r, e, h;

    // b must lie below a: h is a divisor and has to be positive.
    Edge(const Point& a, const Point& b) : x(a.x)
    {
        h = long(b.y) - a.y;
        const long dx = long(b.x) - a.x;
        q = dx / h;
        // Division truncates toward zero, so a leftward edge takes one column more and the
        // remainder stays non-negative. For dx = -3, h = 2: q = -2, r = 2, e = 0, and the steps
        // give -1, then -3, ending exactly on b.
        if (dx < 0)
            q -= 1;
        r = 2 * (dx - q * h);
        e = r - h;
    }
    void step()
    {
        x += q;
        // Half columns round to the right: dx = 3 over 2 rows goes 0, 2, 3.
        if (e >= 0)
        {
            x += 1;
            e += r - 2 * h;
        }
        else
            e += r;
    }
};

int Clip(long v)
{
    // Keeps the column within int range for hline; a column left of the map stays left of it.
    return int(std::clamp<long>(v, -(1L << 30), 1L << 30));
}
} // namespace

void PixelMap::fill_triangle(int x1, int y1, int x2, int y2, int x3, int y3, RGB_Color c,
                             unsigned char xor_mode)
{
    const Point p1{x1, y1}, p2{x2, y2}, p3{x3, y3};
    Point a = p1, b = p2;
    // From here a is no lower than b, and p3 is then placed around them, giving T.y <= M.y <= B.y.
    // Heights 5, 1, 3 make p2 the top, p3 the middle and p1 the bottom.
    if (!(p1.y < p2.y))
        a = p2, b = p1;
    Point T, M, B;
    if (p3.y < a.y)
        T = p3, M = a, B = b;
    else if (p3.y > b.y)
        T = a, M = b, B = p3;
    else
        T = a, M = p3, B = b;
    // A triangle without height draws nothing, and longEdge could not divide by its zero height.
    if (T.y == B.y)
        return;

    // One edge object serves both halves, so its position must carry over from the first loop to
    // the second.
    Edge longEdge(T, B);
    bool drew = false;
    if (T.y != M.y)
    {
        Edge shortEdge(T, M);
        for (int y = T.y; y <= M.y; ++y)
        {
            hline(Clip(shortEdge.x), y, Clip(longEdge.x), c, xor_mode);
            shortEdge.step();
            longEdge.step();
        }
        drew = true;
    }
    if (M.y != B.y)
    {
        Edge shortEdge(M, B);
        int y = M.y;
        // Row M.y is already drawn and longEdge has stepped past it. The new edge must move down
        // one row as well, or the sides would be out of step; drawing the row again would cancel
        // it in XOR mode. With a flat top nothing was drawn, and the loop starts at M.y itself.
        if (drew)
        {
            shortEdge.step();
            ++y;
        }
        for (; y <= B.y; ++y)
        {
            hline(Clip(shortEdge.x), y, Clip(longEdge.x), c, xor_mode);
            shortEdge.step();
            longEdge.step();
        }
    }
}

void PixelMap::full_fill(RGB_Color c)
{
    if (!m_buffer)
        return;
    switch (Layout(m_format))
    {
    case Index:
        if (!m_palette)
            return;
        std::memset(m_buffer, m_palette->nearest_entry(c), size_t(m_size));
        break;
    case RGB:
        // A grey may overwrite the row padding too, so the whole buffer is one memset. Other
        // colours go row by row, because padding breaks the 3-byte pattern: 5 pixels take 15 bytes
        // in a 16-byte row.
        if (c.red == c.green && c.green == c.blue)
            std::memset(m_buffer, c.red, size_t(m_size));
        else
            for (int y = 0; y < m_height; ++y)
                std::fill(rgb_ptr(0, y), rgb_ptr(0, y) + m_width, c);
        break;
    case RGBAlpha:
    {
        // 32-bit rows have no padding, so the pixels form one continuous array.
        const RGBA_Color v(c.red, c.green, c.blue, 255);
        std::fill(reinterpret_cast<RGBA_Color*>(m_buffer),
                  reinterpret_cast<RGBA_Color*>(m_buffer) + long(m_width) * m_height, v);
        break;
    }
    default:
        return;
    }
    image_modified();
}

// ---------------------------------------------------------------- row transfers

template <class Pixel, class Store>
void PixelMap::put_run(const Pixel* src, int x, int y, int n, Store store)
{
    int skip;
    if (!clip_run(x, y, n, skip))
        return;
    // The source moves on by the pixels cut off at the left: with x = -3, src[3] lands in column
    // 0.
    src += skip;
    for (int i = 0; i < n; ++i)
        store(x + i, src[i]);
    image_modified();
}

void PixelMap::put_hline(const unsigned char* src, int x, int y, int n)
{
    // Indices are stored as they are, with no palette lookup, so colour maps ignore them.
    if (Layout(m_format) != Index)
        return;
    put_run(src, x, y, n, [this, y](int px, unsigned char i) { set_index_direct(px, y, i); });
}

template <class Pixel, class Accept>
void PixelMap::put_colors(const Pixel* src, int x, int y, int n, Accept accept)
{
    switch (Layout(m_format))
    {
    case Index:
        if (m_palette)
            put_run(src, x, y, n,
                    [&](int px, const Pixel& c)
                    {
                        // accept sees the source colour before conversion, so a colour that merely
                        // shares the key's palette entry is still drawn.
                        if (accept(c))
                            set_index_direct(px, y, m_palette->nearest_entry(RGB_Color(c)));
                    });
        break;
    case RGB:
        put_run(src, x, y, n,
                [&](int px, const Pixel& c)
                {
                    if (accept(c))
                        set_rgb_direct(px, y, RGB_Color(c));
                });
        break;
    case RGBAlpha:
        put_run(src, x, y, n,
                [&](int px, const Pixel& c)
                {
                    if (accept(c))
                        set_rgba_direct(px, y, RGBA_Color(c));
                });
        break;
    default:
        break;
    }
}

void PixelMap::put_hline(const RGB_Color* src, int x, int y, int n)
{
    put_colors(src, x, y, n, [](const RGB_Color&) { return true; });
}

void PixelMap::put_hline(const RGBA_Color* src, int x, int y, int n)
{
    put_colors(src, x, y, n, [](const RGBA_Color&) { return true; });
}

void PixelMap::put_hline(const unsigned char* src, int x, int y, int n, unsigned char key)
{
    if (Layout(m_format) != Index)
        return;
    put_run(src, x, y, n,
            [this, y, key](int px, unsigned char i)
            {
                if (i != key)
                    set_index_direct(px, y, i);
            });
}

void PixelMap::put_hline(const RGB_Color* src, int x, int y, int n, RGB_Color key)
{
    put_colors(src, x, y, n, [key](const RGB_Color& c) { return c != key; });
}

void PixelMap::put_hline(const RGBA_Color* src, int x, int y, int n, RGBA_Color key)
{
    put_colors(src, x, y, n, [key](const RGBA_Color& c) { return c != key; });
}

// ---------------------------------------------------------------- copies

void PixelMap::put_map(int x, int y, const PixelMap& src)
{
    put_map(x, y, src, GRect(0, 0, src.m_width, src.m_height));
}

void PixelMap::put_map(int x, int y, const PixelMap& src, GRect r)
{
    // r is trimmed to the source, but x and y do not shift with it: they place the corner of the
    // trimmed rectangle.
    if (!src.m_buffer || !r.intersect(GRect(0, 0, src.m_width, src.m_height)))
        return;
    // Going from the bottom row up lets a map be copied downwards onto itself, as each row is read
    // before it is overwritten.
    for (int i = r.h - 1; i >= 0; --i)
    {
        const unsigned char* row = src.row_address(r.y + i);
        switch (Layout(src.m_format))
        {
        case Index:
            put_hline(row + r.x, x, y + i, r.w);
            break;
        case RGB:
            put_hline(reinterpret_cast<const RGB_Color*>(row) + r.x, x, y + i, r.w);
            break;
        case RGBAlpha:
            put_hline(reinterpret_cast<const RGBA_Color*>(row) + r.x, x, y + i, r.w);
            break;
        default:
            return;
        }
    }
}

void PixelMap::put_map(int x, int y, const PixelMap& src, RGB_Color key)
{
    put_map(x, y, src, key, GRect(0, 0, src.m_width, src.m_height));
}

void PixelMap::put_map(int x, int y, const PixelMap& src, RGB_Color key, GRect r)
{
    if (!src.m_buffer || !r.intersect(GRect(0, 0, src.m_width, src.m_height)))
        return;
    // The key must be looked up in the source's palette; the copy without a key needs no such
    // palette.
    if (Layout(src.m_format) == Index && !src.m_palette)
        return;
    // Looked up once for all rows. Every pixel with this index is left out, even if the entry only
    // approximates the key colour.
    const unsigned char keyIndex =
        Layout(src.m_format) == Index ? src.m_palette->nearest_entry(key) : 0;
    for (int i = r.h - 1; i >= 0; --i)
    {
        const unsigned char* row = src.row_address(r.y + i);
        switch (Layout(src.m_format))
        {
        case Index:
            put_hline(row + r.x, x, y + i, r.w, keyIndex);
            break;
        case RGB:
            put_hline(reinterpret_cast<const RGB_Color*>(row) + r.x, x, y + i, r.w, key);
            break;
        case RGBAlpha:
            put_hline(reinterpret_cast<const RGBA_Color*>(row) + r.x, x, y + i, r.w,
                      RGBA_Color(key));
            break;
        default:
            return;
        }
    }
}
