/*
 * Draws on small maps and checks which pixels changed. Most shapes are drawn in kInk on a black
 * map from Blank, then read back as a set of points through Inked and compared with a fixed list,
 * an unclipped drawing or plain geometry. The random cases use fixed seeds, so a given standard
 * library repeats the same shapes. The later tests copy rows and whole maps, with attention to
 * clipping, keys and palette lookup.
 */
#include "image/GPalette.h"
#include "image/PixelMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>

namespace
{
const RGB_Color kInk(200, 100, 50);

std::set<std::pair<int, int>> Inked(const PixelMap& m)
{
    // Only exact matches with kInk count, and a set makes the order of drawing irrelevant when
    // shapes are compared.
    std::set<std::pair<int, int>> points;
    for (int y = 0; y < m.get_height(); ++y)
        for (int x = 0; x < m.get_width(); ++x)
            if (m.get_pixel(x, y) == kInk)
                points.insert({x, y});
    return points;
}

PixelMap Blank(int w = 16, int h = 16, int format = 2)
{
    PixelMap m(w, h, format, nullptr);
    m.full_fill(RGB_Color(0, 0, 0));
    return m;
}

typedef std::set<std::pair<int, int>> Points;

// Signed distance of (px, py) from the line through a and b, positive on
// the triangle's side.
double EdgeDistance(double ax, double ay, double bx, double by, double cx, double cy, double px,
                    double py)
{
    // (nx, ny) is perpendicular to the edge, and the third corner decides which side is positive.
    // For a = (0, 0), b = (4, 0), c = (0, 3), the point (1, 2) gives 2 and (1, -1) gives -1. Equal
    // a and b would divide by zero, so callers use the result only when the area is above 0.
    const double nx = ay - by, ny = bx - ax;
    const double len = std::hypot(nx, ny);
    double d = (nx * (px - ax) + ny * (py - ay)) / len;
    const double side = nx * (cx - ax) + ny * (cy - ay);
    return side < 0 ? -d : d;
}
} // namespace

TEST(PixelMapDraw, LinesFollowTheErrorTerm)
{
    PixelMap m = Blank();
    m.line(0, 0, 3, 1, kInk, 0);
    EXPECT_EQ(Inked(m), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    m = Blank();
    // Swapped ends must give the same pixels, not a mirrored rounding.
    m.line(3, 1, 0, 0, kInk, 0);
    EXPECT_EQ(Inked(m), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    m = Blank();
    m.line(0, 0, 1, 3, kInk, 0);
    EXPECT_EQ(Inked(m), (Points{{0, 0}, {0, 1}, {1, 2}, {1, 3}}));

    // Every line is 8-connected, one pixel per step of its long axis, ends
    // included, and clipped points are simply left out.
    std::mt19937 rng(5);
    // These coordinates overrun the 16 by 16 map on every side. Shifted by 10 they become 4 to 31,
    // which fits the 40 by 40 map and gives the unclipped line as reference.
    std::uniform_int_distribution<int> c(-6, 21);
    for (int i = 0; i < 200; ++i)
    {
        const int x1 = c(rng), y1 = c(rng), x2 = c(rng), y2 = c(rng);
        PixelMap big = Blank(40, 40);
        big.line(x1 + 10, y1 + 10, x2 + 10, y2 + 10, kInk, 0);
        const Points all = Inked(big);
        EXPECT_EQ(long(all.size()), std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1);
        EXPECT_TRUE(all.count({x1 + 10, y1 + 10}) && all.count({x2 + 10, y2 + 10}));
        PixelMap small = Blank();
        small.line(x1, y1, x2, y2, kInk, 0);
        // Together the two loops demand equality inside the small map: nothing extra drawn,
        // nothing missing, so clipping cannot bend the line.
        for (const auto& p : Inked(small))
            EXPECT_TRUE(all.count({p.first + 10, p.second + 10}));
        for (const auto& p : all)
        {
            const int x = p.first - 10, y = p.second - 10;
            if (x >= 0 && y >= 0 && x < 16 && y < 16)
            {
                EXPECT_EQ(small.get_pixel(x, y), kInk);
            }
        }
    }
}

TEST(PixelMapDraw, RunsBarsAndFills)
{
    PixelMap m = Blank(10, 5);
    m.hline(-5, 2, 100, kInk, 0);
    EXPECT_EQ(Inked(m).size(), 10u);
    EXPECT_EQ(m.get_pixel(9, 2), kInk);
    m = Blank(10, 5);
    m.hline(12, 2, 20, kInk, 0);
    m.hline(0, 5, 3, kInk, 0);
    m.hline(-3, -1, 3, kInk, 0);
    m.vline(10, 0, 4, kInk, 0);
    EXPECT_TRUE(Inked(m).empty());
    // The ends are in reverse order and both off the map; rows 0 to 4 remain.
    m.vline(2, 9, -9, kInk, 0);
    EXPECT_EQ(Inked(m).size(), 5u);

    // xor twice restores; grey runs fill every byte.
    PixelMap x = Blank(6, 3);
    x.bar(1, 0, 4, 2, RGB_Color(7, 7, 7), 0);
    x.bar(0, 1, 5, 1, kInk, 1);
    x.bar(0, 1, 5, 1, kInk, 1);
    EXPECT_EQ(x.get_pixel(1, 1), RGB_Color(7, 7, 7));
    EXPECT_EQ(x.get_pixel(0, 1), RGB_Color(0, 0, 0));

    PixelMap a(3, 2, 3, nullptr);
    a.full_fill(RGB_Color(1, 2, 3));
    EXPECT_EQ(a.get_rgba(2, 1), RGBA_Color(1, 2, 3, 255));
    // A bar with an RGB colour writes alpha 0, unlike full_fill, which set 255 above.
    a.bar(-10, -10, 10, 10, RGB_Color(1, 2, 3), 0);
    EXPECT_EQ(a.get_rgba(2, 1), RGBA_Color(1, 2, 3, 0));
    a.set_pixel(0, 0, RGBA_Color(0, 0, 0, 9));
    // The xor run changes the colour bytes but leaves alpha at 9.
    a.hline(0, 0, 0, RGB_Color(1, 1, 1), 1);
    EXPECT_EQ(a.get_rgba(0, 0), RGBA_Color(1, 1, 1, 9));

    // Index maps: runs through the palette.
    const RGB_Color c[2] = {RGB_Color(0, 0, 0), kInk};
    const GPalette p(c, 2, 0);
    PixelMap idx(5, 2, 1, &p);
    idx.full_fill(RGB_Color(10, 10, 10));
    EXPECT_EQ(idx.get_index(4, 1), 0);
    // The colour is matched to the nearest entry: squared distance 300 to kInk against 45800 to
    // black, so index 1 is stored.
    idx.bar(1, 0, 3, 1, RGB_Color(190, 90, 40), 0);
    EXPECT_EQ(idx.get_index(2, 1), 1);
    EXPECT_EQ(idx.get_pixel(0, 0), RGB_Color(0, 0, 0));
}

TEST(PixelMapDraw, Triangles)
{
    PixelMap m = Blank();
    m.fill_triangle(1, 5, 9, 5, 4, 5, kInk, 0);
    EXPECT_TRUE(Inked(m).empty());

    // A flat top is drawn from its top row down to its bottom row.
    m.fill_triangle(2, 3, 10, 3, 6, 9, kInk, 0);
    std::set<int> rows;
    for (const auto& p : Inked(m))
        rows.insert(p.second);
    EXPECT_EQ(*rows.begin(), 3);
    EXPECT_EQ(*rows.rbegin(), 9);
    EXPECT_EQ(rows.size(), 7u);
    for (int x = 2; x <= 10; ++x)
        EXPECT_EQ(m.get_pixel(x, 3), kInk);

    // Random triangles: every drawn pixel lies within a pixel of the
    // triangle, every pixel well inside it is drawn, and no row is drawn
    // outside the corners' rows.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> c(-4, 35);
    for (int i = 0; i < 300; ++i)
    {
        const int x1 = c(rng), y1 = c(rng), x2 = c(rng), y2 = c(rng), x3 = c(rng), y3 = c(rng);
        PixelMap t = Blank(32, 32);
        t.fill_triangle(x1, y1, x2, y2, x3, y3, kInk, 0);
        // This is twice the triangle's area, and 0 when the corners lie on one line. Such cases
        // skip the distance checks and keep only the row check.
        const double area = std::abs(double(x2 - x1) * (y3 - y1) - double(x3 - x1) * (y2 - y1));
        const int top = std::min({y1, y2, y3}), bottom = std::max({y1, y2, y3});
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                // The smallest of the three distances is positive inside the triangle and negative
                // outside it.
                const double d = std::min({EdgeDistance(x1, y1, x2, y2, x3, y3, x, y),
                                           EdgeDistance(x2, y2, x3, y3, x1, y1, x, y),
                                           EdgeDistance(x3, y3, x1, y1, x2, y2, x, y)});
                const bool inked = t.get_pixel(x, y) == kInk;
                if (inked)
                {
                    EXPECT_TRUE(y >= top && y <= bottom);
                    if (area > 0)
                    {
                        EXPECT_GE(d, -1.5) << i << ": " << x << "," << y;
                    }
                }
                else if (area > 0 && y >= top && y <= bottom)
                {
                    EXPECT_LT(d, 1.0) << i << ": " << x << "," << y;
                }
            }
    }
}

TEST(PixelMapDraw, RowTransfersAndKeys)
{
    PixelMap m = Blank(4, 2);
    const RGB_Color key(1, 1, 1);
    const RGB_Color src[3] = {RGB_Color(5, 0, 0), key, RGB_Color(0, 5, 0)};
    m.put_hline(src, 0, 0, 3, key);
    EXPECT_EQ(m.get_pixel(0, 0), RGB_Color(5, 0, 0));
    EXPECT_EQ(m.get_pixel(1, 0), RGB_Color(0, 0, 0));
    EXPECT_EQ(m.get_pixel(2, 0), RGB_Color(0, 5, 0));
    // The first two colours fall left of the map, so the third lands at x = 0.
    m.put_hline(src, -2, 1, 3);
    EXPECT_EQ(m.get_pixel(0, 1), RGB_Color(0, 5, 0));
    const PixelMap before = m;
    m.put_hline(src, 0, -1, 3);
    m.put_hline(src, 0, 2, 3);
    m.put_hline(src, 4, 0, 3);
    m.put_hline(src, -3, 0, 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(m.get_pixel(x, y), before.get_pixel(x, y));

    // The RGBA key compares alpha too.
    PixelMap a(3, 1, 3, nullptr);
    a.full_fill(RGB_Color(0, 0, 0));
    const RGBA_Color k(1, 1, 1, 0);
    const RGBA_Color s[3] = {RGBA_Color(1, 1, 1, 5), k, RGBA_Color(2, 2, 2, 2)};
    // The first colour matches the key except for alpha 5, so it is copied; the second matches
    // fully and leaves the old pixel.
    a.put_hline(s, 0, 0, 3, k);
    EXPECT_EQ(a.get_rgba(0, 0), RGBA_Color(1, 1, 1, 5));
    EXPECT_EQ(a.get_rgba(1, 0), RGBA_Color(0, 0, 0, 255));
}

TEST(PixelMapDraw, MapCopies)
{
    const RGB_Color c[3] = {RGB_Color(0, 0, 0), RGB_Color(255, 0, 0), RGB_Color(0, 0, 255)};
    const GPalette p(c, 3, 0);
    PixelMap idx(3, 3, 1, &p);
    idx.full_fill(RGB_Color(0, 0, 0));
    // The cast selects the overload that stores a palette index instead of matching a colour.
    idx.set_pixel(1, 1, static_cast<unsigned char>(2));

    PixelMap rgb = Blank(3, 3);
    rgb.set_pixel(2, 2, RGB_Color(9, 9, 9));
    rgb.put_map(0, 0, idx); // an index source copies only into index maps
    EXPECT_EQ(rgb.get_pixel(1, 1), RGB_Color(0, 0, 0));
    EXPECT_EQ(rgb.get_pixel(2, 2), RGB_Color(9, 9, 9));

    PixelMap source = Blank(2, 2);
    source.set_pixel(0, 0, RGB_Color(250, 10, 0));
    source.set_pixel(1, 1, RGB_Color(10, 0, 200));
    // (250, 10, 0) is nearest to red, so index 1 replaces the 2 stored at the centre; (10, 0, 200)
    // is nearest to blue, index 2.
    idx.put_map(1, 1, source); // nearest indices
    EXPECT_EQ(idx.get_index(1, 1), 1);
    EXPECT_EQ(idx.get_index(2, 2), 2);
    EXPECT_EQ(idx.get_index(0, 0), 0);

    // A part, moved, with a key.
    PixelMap big = Blank(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            big.set_pixel(
                x, y, RGB_Color(static_cast<unsigned char>(x), static_cast<unsigned char>(y), 1));
    PixelMap dst = Blank(4, 4);
    // The rectangle starts at (2, 3) and its width 10 is cut to the 4 columns big has left. Source
    // (x, y) goes to (x - 3, y - 2): column 2 falls off the left, (3, 3) lands at (0, 1), and
    // column 3 of dst gets nothing.
    dst.put_map(-1, 1, big, GRect(2, 3, 10, 2));
    EXPECT_EQ(dst.get_pixel(0, 1), RGB_Color(3, 3, 1));
    EXPECT_EQ(dst.get_pixel(3, 2), RGB_Color(0, 0, 0));
    EXPECT_EQ(dst.get_pixel(2, 2), RGB_Color(5, 4, 1));
    EXPECT_EQ(dst.get_pixel(0, 0), RGB_Color(0, 0, 0));
    PixelMap keyed = Blank(6, 6);
    keyed.full_fill(RGB_Color(7, 7, 7));
    // Each colour in big names its own position, so this key holds back the pixel at (2, 2) alone.
    keyed.put_map(0, 0, big, RGB_Color(2, 2, 1));
    EXPECT_EQ(keyed.get_pixel(2, 2), RGB_Color(7, 7, 7));
    EXPECT_EQ(keyed.get_pixel(3, 2), RGB_Color(3, 2, 1));
}
