// The depth-of-field filter against a transcription of its fixed-point rays
// written here, which walks every ray down to single pixel cells without
// the pyramid of minimum depths; the cases that keep a picture; and its
// bands of rows on many threads, whole and stopped.
#include "plugins/Focusblur/DOF2Filter.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "render/Z_Buffer.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// ---- the transcription ---------------------------------------------------------------------

/// a * b / c of the 64-bit product, rounded half away from zero.
int32_t Scaled(int64_t a, int64_t b, int64_t c)
{
    // The sign is taken off before the division and put back after it, because integer division
    // truncates toward zero: 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 * 1 / 2 gives -4. A zero c
    // would divide by zero, so callers pass only divisors they know to be nonzero.
    const int64_t p = a * b;
    const int64_t q = (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c);
    return int32_t((p < 0) != (c < 0) ? -q : q);
}

// A point on a ray, or an offset from a pixel until `Transcribed` adds the pixel's position. x and
// y are 16.16 pixels; z is a mapped depth in which 16777216 means 1.0.
struct P
{
    int64_t x, y, z;
};

struct Picture
{
    int W, H;
    std::vector<int64_t> d; // mapped depth
    std::vector<int64_t> c; // channel * 256
    int64_t D(int x, int y) const { return d[size_t(y * W + x)]; }
    int64_t C(int x, int y, int ch) const { return c[size_t((y * W + x) * 4 + ch)]; }

    // Surface depth at a 16.16 position, bilinear between the four pixels around it. The position
    // must lie within the picture, at most on its last row and column.
    int64_t depth(int64_t px, int64_t py) const
    {
        // Adding 1 makes a position one unit below a pixel read as that pixel: 65535 gives u =
        // 65536, so i = 1 and fx = 0. The splits in `walk` and the limits in `Transcribed` both
        // produce such positions.
        const int64_t u = px + 1, v = py + 1, i = u / 65536, j = v / 65536;
        const int64_t fx = u % 65536, fy = v % 65536;
        auto along = [&](int64_t row)
        {
            // A fraction of 0 or 1 counts as lying on the pixel. The neighbour is then not read,
            // which matters in the last column, where there is none.
            if (fx < 2)
                return D(int(i), int(row));
            const int64_t t = (D(int(i) + 1, int(row)) - D(int(i), int(row))) * fx;
            // floor rounds a falling slope downward, where an integer division would round it
            // toward zero: a product of -1 lowers the depth by 1, not by 0. The products stay near
            // 2^40, so the double holds them exactly.
            return D(int(i), int(row)) + int64_t(std::floor(double(t) / 65536.0));
        };
        if (fy < 2)
            return along(j);
        const int64_t top = along(j), bottom = along(j + 1);
        return top + int64_t(std::floor(double((bottom - top) * fy) / 65536.0));
    }
    int64_t colour(int64_t px, int64_t py, int ch) const
    {
        const int64_t u = px + 1, v = py + 1, i = u / 65536, j = v / 65536;
        // Colours are weighted with 15 bits, not the 16 used for depths: the fraction is halved
        // and the divisor is 32768. A fraction of 32768 becomes 16384, an even mix of the two
        // pixels.
        const int64_t wx = (u % 65536) / 2, wy = (v % 65536) / 2;
        auto along = [&](int64_t row)
        {
            const int64_t c0 = C(int(i), int(row), ch);
            if (u % 65536 < 2)
                return c0;
            const int64_t c1 = C(int(i) + 1, int(row), ch);
            return c0 + int64_t(std::floor(double((c1 - c0) * wx) / 32768.0));
        };
        const int64_t top = along(j);
        if (v % 65536 < 2)
            return top;
        return top + int64_t(std::floor(double((along(j + 1) - top) * wy) / 32768.0));
    }
    /// The lowest mapped depth of the four pixels around a pixel cell.
    int64_t cell_min(int64_t x, int64_t y) const
    {
        // Reads one column and one row past the cell's own, so x and y must lie below the last
        // column and row.
        const int i = int(x / 65536), j = int(y / 65536);
        return std::min({D(i, j), D(i + 1, j), D(i, j + 1), D(i + 1, j + 1)});
    }

    /// Splits the segment down to pixel cells and takes the first of them
    /// whose surface the segment meets.
    bool walk(P a, P b, int64_t cx, int64_t cy, int64_t size, P& hit) const
    {
        // The end of the recursion, a cell between four neighbouring pixels. Depth grows along a
        // ray, so b.z is the deepest the segment gets; a surface whose lowest corner lies beyond
        // that cannot be met here.
        if (size == 65536)
        {
            if (cell_min(a.x, a.y) > b.z)
                return false;
            // Only the depth at the segment's end decides a hit: if the surface is still behind
            // the ray there, the search goes on in the next cell.
            const int64_t De = depth(b.x, b.y);
            if (De > b.z)
                return false;
            const int64_t Ds = depth(a.x, a.y);
            // Takes surface and ray as straight lines between the two ends and solves for where
            // their gap is zero. With a.z = 0, b.z = 200 and a surface at 100 on both ends, num =
            // -100 and den = -200, so the hit is halfway. A zero den means that the gap does not
            // change; the start is taken then, which also avoids the division.
            const int64_t num = a.z - Ds, den = De - Ds - (b.z - a.z);
            hit = den == 0 ? a
                           : P{a.x + Scaled(b.x - a.x, num, den), a.y + Scaled(b.y - a.y, num, den),
                               a.z + Scaled(b.z - a.z, num, den)};
            return true;
        }
        // An end lying exactly on a mid line is moved one unit back if the rest of the segment is
        // on the lower side, so that both ends fall in the same half. A segment running along the
        // line has both ends moved, as the test for b sees the already moved a.
        const int64_t h = size / 2, mx = cx + h, my = cy + h;
        if (a.x == mx && a.x >= b.x)
            a.x -= 1;
        if (a.y == my && a.y >= b.y)
            a.y -= 1;
        if (b.x == mx && b.x >= a.x)
            b.x -= 1;
        if (b.y == my && b.y >= a.y)
            b.y -= 1;
        auto go = [&](const P& s, const P& e)
        {
            // The start alone selects the quadrant, so every piece passed in must have its end in
            // that same quadrant.
            const int64_t ox = (s.x >= mx) ? mx : cx, oy = (s.y >= my) ? my : cy;
            return walk(s, e, ox, oy, h, hit);
        };
        const bool colA = a.x >= mx, colB = b.x >= mx, rowA = a.y >= my, rowB = b.y >= my;
        // One-unit steps that keep the two pieces on their own sides of a mid line. With mx =
        // 131072, a segment going right is cut into a piece ending at 131071 and one starting at
        // 131072; going left, the first ends at 131072 and the second starts at 131071.
        const int64_t ia = a.x < b.x, ib = b.x < a.x, ja = a.y < b.y, jb = b.y < a.y;
        if (colA == colB && rowA == rowB)
            return go(a, b);
        // yx and zx are the row and depth where the segment meets the vertical mid line, xy and zy
        // the column and depth at the horizontal one. Each is computed only when the ends lie on
        // different sides of that line, which is what keeps its divisor from being zero.
        const int64_t yx = colA != colB ? a.y + Scaled(mx - a.x, b.y - a.y, b.x - a.x) : 0;
        const int64_t zx = colA != colB ? a.z + Scaled(mx - a.x, b.z - a.z, b.x - a.x) : 0;
        const int64_t xy = rowA != rowB ? a.x + Scaled(my - a.y, b.x - a.x, b.y - a.y) : 0;
        const int64_t zy = rowA != rowB ? a.z + Scaled(my - a.y, b.z - a.z, b.y - a.y) : 0;
        // Pieces are tried from the start onward and || stops at the first hit, so the surface
        // nearest the ray's beginning wins. Swapping the operands would return a later crossing.
        if (rowA == rowB)
            return go(a, P{mx - ia, yx, zx}) || go(P{mx - ib, yx, zx}, b);
        if (colA == colB)
            return go(a, P{xy, my - ja, zy}) || go(P{xy, my - jb, zy}, b);
        // The segment passes through the centre of the square, so it goes straight to the opposite
        // quadrant and needs two pieces, not three.
        if (xy == mx || yx == my)
            return go(a, P{mx - ia, my - ja, zx}) || go(P{mx - ib, my - jb, zx}, b);
        // Through the quadrant beside the start, the lines in the order met.
        if ((xy < mx && a.x < b.x) || (xy > mx && a.x > b.x))
            return go(a, P{xy, my - ja, zy}) || go(P{xy, my - jb, zy}, P{mx - ia, yx, zx}) ||
                   go(P{mx - ib, yx, zx}, b);
        // The first test took the segments that meet the horizontal line first; this one takes
        // those that reach the vertical line before it.
        if ((yx < my && a.y < b.y) || (yx > my && a.y > b.y))
            return go(a, P{mx - ia, yx, zx}) || go(P{mx - ib, yx, zx}, P{xy, my - ja, zy}) ||
                   go(P{xy, my - jb, zy}, b);
        // Reached when the rounded crossings fit neither order; the segment then counts as meeting
        // nothing.
        return false;
    }
};

// Shortens an offset from a pixel until it lies within the given limits, scaling all three
// components by one ratio: with hix = 100, (200, 100, z) becomes (100, 50, z / 2). The limits must
// enclose 0. A component outside them is then nonzero and can serve as the divisor.
P Clip(P o, int64_t lox, int64_t hix, int64_t loy, int64_t hiy)
{
    const bool ox = o.x < lox || o.x > hix, oy = o.y < loy || o.y > hiy;
    auto onX = [&]
    {
        const int64_t l = o.x > hix ? hix : lox;
        return P{l, Scaled(o.y, l, o.x), Scaled(o.z, l, o.x)};
    };
    auto onY = [&]
    {
        const int64_t l = o.y > hiy ? hiy : loy;
        return P{Scaled(o.x, l, o.y), l, Scaled(o.z, l, o.y)};
    };
    if (ox && oy)
    {
        // With both components outside, the x limit is tried first; if y is still outside after
        // that, the y limit is the tighter one and the offset is scaled from the original again.
        const P s = onX();
        return s.y < loy || s.y > hiy ? onY() : s;
    }
    return ox ? onX() : oy ? onY() : o;
}

/// The picture the filter is to make, as RGBA bytes.
std::vector<RGBA_Color> Transcribed(const Z_Buffer& z, double F, double aperture, double focus,
                                    double range, int N)
{
    Picture p{z.get_width(), z.get_height(), {}, {}};
    // Depths are mapped as d / (d + F), which takes 0 to 0 and infinity to 1. For focus 10 and F
    // 1, b is 11 and zf is 10 / 11, about 0.909.
    const double b = focus / F + 1, zf = 1 - 1 / b;
    const int64_t Zf = int64_t(zf * 16777216.0);
    for (int y = 0; y < p.H; ++y)
        for (int x = 0; x < p.W; ++x)
        {
            // Negative depths count as 0. Since u is a depth difference divided by F, a range of 3
            // at F = 2 reaches 6 units of depth to either side of the focus.
            const double a = std::max(0.0, double(z.GetDepth(x, y))) / F + 1, u = std::fabs(a - b);
            const double e = range > 0 ? u / range : 1;
            // The weight falls smoothly from 1 at the focus to 0 at the range's end; e = 0.5 gives
            // 0.25 * (1 - 3) + 1 = 0.5. A weight of 1 replaces the depth by the focus depth. At
            // range 0 only a depth exactly in focus gets it, and e is fixed at 1 so that nothing
            // is divided by 0.
            const double w = u <= 0 ? 1 : u >= range ? 0 : e * e * (2 * e - 3) + 1;
            p.d.push_back(int64_t((1 - 1 / (a - w * (a - b))) * 16777216.0));
            const RGBA_Color c = z.get_rgba(x, y);
            for (int v : {int(c.red), int(c.green), int(c.blue), int(c.alpha)})
                p.c.push_back(v * 256);
        }
    // The aperture is a percentage of the picture's diagonal and R is half of it, in pixels: 100
    // on a 5 x 4 picture gives about 3.2.
    const double R = aperture * 0.5 * std::hypot(double(p.W), double(p.H)) * 0.01;
    // The side of the root square in cells, a power of two so that halving ends exactly at single
    // cells: a 17 x 5 picture has 16 cells across and gets S = 16, a 2 x 2 one gets 1.
    int64_t S = 1;
    while (S < std::max(p.W - 1, p.H - 1))
        S *= 2;
    // The farthest position a ray may take, one unit short of the last column or row. It still
    // belongs to the last cell, so `cell_min` finds its right and lower neighbours inside the
    // picture.
    const int64_t X = (p.W - 1) * 65536 - 1, Y = (p.H - 1) * 65536 - 1;
    std::vector<RGBA_Color> out;
    for (int y = 0; y < p.H; ++y)
        for (int x = 0; x < p.W; ++x)
        {
            // The pixel's own colour is the first sample, so n starts at 1 and the mean is defined
            // even if every ray misses.
            int64_t px = x * 65536, py = y * 65536, n = 1, sum[4];
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] = p.colour(px, py, ch);
            // A pixel mapped exactly to the focus depth casts no rays and keeps its bytes
            // unchanged.
            if (p.D(x, y) != Zf)
            {
                // Brings pixels of the last column and row onto the limits X and Y. Without this
                // step X - px would be -1, the limits given to `Clip` would no longer enclose 0,
                // and a ray with a zero offset would divide by it.
                px -= x == p.W - 1;
                py -= y == p.H - 1;
                for (int i = -N; i <= N; ++i)
                    for (int j = -N; j <= N; ++j)
                    {
                        // Leaves the disc without its centre: 4 rays for N = 1, and 12 of the 25
                        // grid points for N = 2.
                        if ((i == 0 && j == 0) || i * i + j * j > N * N)
                            continue;
                        P a = Clip(P{int64_t(-j * R * zf * 65536 / N),
                                     int64_t(-i * R * zf * 65536 / N), 0},
                                   -px, X - px, -py, Y - py);
                        P e = Clip(P{int64_t(j * R * (1 - zf) * 65536 / N),
                                     int64_t(i * R * (1 - zf) * 65536 / N), 16777216},
                                   -px, X - px, -py, Y - py);
                        a.x += px, a.y += py, e.x += px, e.y += py;
                        // A surface exactly at the ray's start is a hit there; one in front of it
                        // drops the ray. Dropped rays and those that meet nothing are not counted
                        // in n, so they do not darken the mean.
                        const int64_t Ds = p.depth(a.x, a.y);
                        P hit = a;
                        if (Ds < a.z || (Ds > a.z && !p.walk(a, e, 0, 0, S * 65536, hit)))
                            continue;
                        for (int ch = 0; ch < 4; ++ch)
                            sum[ch] += p.colour(hit.x, hit.y, ch);
                        ++n;
                    }
            }
            // Both divisions truncate: first the mean in 8.8, then its whole part as the byte.
            auto byte = [&](int ch) { return (unsigned char)(sum[ch] / n / 256); };
            out.push_back(RGBA_Color(byte(0), byte(1), byte(2), byte(3)));
        }
    return out;
}

// ---- pictures ------------------------------------------------------------------------------

ProjectorInfo Perspective(int W, int H, double F)
{
    return ProjectorInfo(GViewportInfo(GViewportPlaneInfo(), GViewportWindowInfo(), 1, float(F)),
                         GPoint(W, H));
}

/// A far tilted ground with a near block and a pixel behind the eye.
Z_Buffer Scene(int W, int H, float focus)
{
    Z_Buffer z(W, H, AbstractImage::RGBAlpha);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            // The block stands at 0.4 of the focus distance, the ground runs from 0.7 of it to
            // beyond it, so rays meet surfaces on both sides of the focus. Alpha varies too, which
            // puts all four channels to the test.
            const bool block = x >= W / 3 && x < W / 2 + 1 && y >= H / 3;
            z.SetRGBAPixel(x, y,
                           RGBA_Color((unsigned char)(37 * x + 11 * y),
                                      (unsigned char)(200 - 23 * y),
                                      (unsigned char)(block ? 250 : 60 + 13 * x),
                                      (unsigned char)(255 - 17 * x)));
            z.SetDepth(x, y, block ? focus * 0.4f : focus * (0.7f + 0.35f * float(y + x % 3)));
        }
    // Set after the loop, as it overrides what the loop stored; the mapping takes this depth as 0.
    z.SetDepth(0, H - 1, -5.0f);
    z.SetDepth(W - 1, 0, focus); // exactly in focus
    return z;
}

std::vector<RGBA_Color> Pixels(const Z_Buffer& z)
{
    std::vector<RGBA_Color> v;
    for (int y = 0; y < z.get_height(); ++y)
        for (int x = 0; x < z.get_width(); ++x)
            v.push_back(z.get_rgba(x, y));
    return v;
}

// Names the differing pixels as text, so a failed comparison prints where they are: with W = 5,
// index 7 becomes (2,1). An empty result means equal pictures. `want` must hold at least as many
// pixels as `got`.
std::string Differences(const std::vector<RGBA_Color>& got, const std::vector<RGBA_Color>& want,
                        int W)
{
    std::string s;
    for (size_t i = 0; i < got.size(); ++i)
        if (!(got[i] == want[i]))
            s += " (" + std::to_string(i % W) + "," + std::to_string(i / W) + ")";
    return s;
}
} // namespace

TEST(DOF2Filter, SmallPicturesMatchTheTranscribedRays)
{
    // The cases vary the focal value, the range with and without a blend, and accuracies 1 to 5,
    // down to a 2 x 2 picture that has a single cell.
    struct Case
    {
        int W, H;
        double F, aperture, focus, range;
        int accuracy;
    } cases[] = {
        {5, 4, 1.0, 100.0, 10.0, 0.0, 1}, {7, 6, 2.0, 60.0, 10.0, 3.0, 2},
        {9, 3, 0.5, 250.0, 20.0, 0.0, 3}, {6, 6, 1.0, 1000.0, 4.0, 50.0, 4},
        {2, 2, 1.0, 100.0, 10.0, 0.0, 2}, {17, 5, 3.0, 30.0, 7.0, 1.0, 5},
    };
    for (const Case& c : cases)
    {
        Z_Buffer z = Scene(c.W, c.H, float(c.focus));
        // Computed before filtering, because the filter overwrites the colours in `z`.
        const std::vector<RGBA_Color> want =
            Transcribed(z, c.F, c.aperture, c.focus, c.range, c.accuracy);
        DOF2Filter filter;
        filter.set_ApertureSize(c.aperture);
        filter.set_FocusDistance(c.focus);
        filter.set_FocusRange(c.range);
        filter.set_Accuracy(c.accuracy);
        filter.postprocess(z, RFilterInfo{Perspective(c.W, c.H, c.F), {}});
        const std::vector<RGBA_Color> got = Pixels(z);
        EXPECT_EQ(Differences(got, want, c.W), "") << c.W << "x" << c.H << " N " << c.accuracy;
        // Guards against a comparison that passes because neither side changed anything.
        EXPECT_NE(Differences(got, Pixels(Scene(c.W, c.H, float(c.focus))), c.W), "")
            << "the picture is blurred";
        EXPECT_EQ(got[size_t(c.W - 1)], Scene(c.W, c.H, float(c.focus)).get_rgba(c.W - 1, 0))
            << "a pixel at the focus distance keeps its colour";
    }
}

TEST(DOF2Filter, PicturesItCannotFilterStayAsTheyWere)
{
    // Accuracy 0 comes only from a file; a parallel view has no focus; a
    // picture one pixel high has no cells; an interrupted renderer stops.
    DOF2Filter stored;
    // The 0 travels through a write and a read, which shows that loading does not raise it.
    stored.set_Accuracy(0);
    ompstream out;
    stored.write(out);
    DOF2Filter zero;
    impstream in(out.buffer(), out.length());
    zero.read(in);
    ASSERT_EQ(zero.get_Accuracy(), 0);

    struct Case
    {
        const char* what;
        int W, H;
        double F;
        const DOF2Filter* filter;
        bool interrupted;
    } cases[] = {{"accuracy 0", 6, 5, 1.0, &zero, false},
                 {"parallel view", 6, 5, 0.0, &stored, false},
                 {"one row", 6, 1, 1.0, &stored, false},
                 {"interrupted", 6, 5, 1.0, &stored, true}};
    DOF2Filter defaults;
    for (const Case& c : cases)
    {
        // Entries that point to `stored` run a default filter instead, whose accuracy is 2. Their
        // pictures would be blurred but for the condition the case names, not for an accuracy of
        // 0.
        const DOF2Filter& f = c.filter == &stored ? defaults : *c.filter;
        Z_Buffer z = Scene(c.W, c.H, 1000.0f);
        GRenderer renderer;
        renderer.interrupt_rendering(c.interrupted);
        f.filter(z, Perspective(c.W, c.H, c.F), &renderer);
        EXPECT_EQ(Differences(Pixels(z), Pixels(Scene(c.W, c.H, 1000.0f)), c.W), "") << c.what;
    }
}

TEST(DOF2Filter, AccuracyFromFilesIsBoundedAndLengthsFollowTheInputScale)
{
    DOF2Filter filter;
    // The setter keeps 1000 as it is; the limit applies only while filtering, so the value also
    // survives writing and reading below.
    filter.set_Accuracy(1000);
    filter.set_FocusDistance(8.0);
    filter.set_FocusRange(2.0);
    filter.set_ApertureSize(-3.0);
    EXPECT_EQ(filter.get_ApertureSize(), 1e-6);
    filter.set_ApertureSize(200.0);
    Z_Buffer z = Scene(4, 3, 8.0f);
    filter.postprocess(z, RFilterInfo{Perspective(4, 3, 1.0), {}});
    EXPECT_EQ(Differences(Pixels(z), Transcribed(Scene(4, 3, 8.0f), 1.0, 200.0, 8.0, 2.0, 100), 4),
              "")
        << "accuracy over 100 works as 100";

    ompstream out;
    filter.write(out);
    // Opened after writing, so only the reading is affected. The expected factor is asked of
    // GSUSInfo rather than assumed; the two lengths take it, the aperture and the accuracy do not.
    GInputScaleScope unit(GSUSInfo::Scale() * 4.0);
    const double scale = GSUSInfo::InputScale();
    DOF2Filter back;
    impstream in(out.buffer(), out.length());
    back.read(in);
    EXPECT_FALSE(in.fail());
    EXPECT_DOUBLE_EQ(back.get_FocusDistance(), 8.0 * scale);
    EXPECT_DOUBLE_EQ(back.get_FocusRange(), 2.0 * scale);
    EXPECT_EQ(back.get_ApertureSize(), 200.0);
    EXPECT_EQ(back.get_Accuracy(), 1000);

    // A record cut off after 30 bytes must raise an exception rather than leave the filter half
    // read without notice.
    impstream cut(out.buffer(), 30);
    EXPECT_THROW(back.read(cut), InvalidPStream_Exception);
}

TEST(DOF2Filter, BandsOfRowsOnManyThreadsGiveThePictureOfOne)
{
    // The thread count is shared by the whole program, so it is put back for the tests that
    // follow.
    const int saved = GForkRendering::m_CPUNumber;
    DOF2Filter filter;
    filter.set_FocusDistance(10.0);
    filter.set_ApertureSize(20.0);
    std::vector<RGBA_Color> pictures[2];
    for (int threads : {1, 8})
    {
        GForkRendering::m_CPUNumber = threads;
        Z_Buffer z = Scene(40, 520, 10.0f);
        filter.postprocess(z, RFilterInfo{Perspective(40, 520, 1.0), {}});
        // The comparison serves as the index: the run on one thread goes to 0, that on eight to 1.
        pictures[threads == 8] = Pixels(z);
    }
    GForkRendering::m_CPUNumber = saved;
    EXPECT_EQ(Differences(pictures[1], pictures[0], 40), "");
    EXPECT_NE(Differences(pictures[0], Pixels(Scene(40, 520, 10.0f)), 40), "");
}

TEST(DOF2Filter, EscOrAnInterruptedRendererStopsTheBandsOnEveryThread)
{
    // Eight bands of rows on threads of their own. The renderer's
    // interruption test, which the leading band asks before each of its
    // rows, asks for the stop (or presses Esc) at its third call. Every row
    // is then either filtered as a whole run filters it or left as it was,
    // each band filtered a first part of its rows, and the leading band
    // stopped when it was told to.
    constexpr int W = 40, H = 520;
    const int saved = GForkRendering::m_CPUNumber;
    GForkRendering::m_CPUNumber = 8;
    DOF2Filter filter;
    filter.set_FocusDistance(10.0);
    filter.set_ApertureSize(20.0);
    Z_Buffer whole = Scene(W, H, 10.0f);
    filter.filter(whole, Perspective(W, H, 1.0), nullptr);
    const std::vector<RGBA_Color> done = Pixels(whole), before = Pixels(Scene(W, H, 10.0f));

    struct Call
    {
        bool esc;
        int calls = 0;
    };
    // Captures nothing and receives its counter through the data pointer. The first two calls let
    // the work go on; from the third on it either reports an interruption itself or raises the Esc
    // flag and reports none.
    const auto ask = [](GRenderer&, void* data)
    {
        auto* c = static_cast<Call*>(data);
        if (++c->calls < 3)
            return false;
        if (!c->esc)
            return true;
        GTools::Interrupt();
        return false;
    };
    struct Case
    {
        const char* what;
        bool esc;
        // An interruption reported at the third call stops before row three, leaving 2 rows at
        // most. Esc is raised within that call, which itself returns false, so a third row may
        // still be done.
        int leadingRows; // the most rows the leading band filters
    } cases[] = {{"an interrupted renderer", false, 2}, {"Esc", true, 3}};
    for (const Case& c : cases)
    {
        Z_Buffer z = Scene(W, H, 10.0f);
        GRenderer renderer;
        Call call{c.esc};
        renderer.setInterruptFunc(ask, &call);
        filter.filter(z, Perspective(W, H, 1.0), &renderer);
        // Read before the reset, since the flag outlives the filter and would stop the next case
        // at once. It must be set only in the Esc case.
        const bool escaped = GTools::GetFlag();
        GTools::ResetInterrupt();
        EXPECT_EQ(escaped, c.esc) << c.what;
        const std::vector<RGBA_Color> got = Pixels(z);
        std::vector<int> state(H); // 1 filtered, 0 as it was, -1 neither
        for (int y = 0; y < H; ++y)
        {
            const auto row = [&](const std::vector<RGBA_Color>& v) {
                return std::equal(got.begin() + y * W, got.begin() + (y + 1) * W,
                                  v.begin() + y * W);
            };
            // A filtered row can be compared with the whole run even where its neighbours were
            // left undone, because the rays read copies of the picture.
            state[size_t(y)] = row(done) ? 1 : row(before) ? 0 : -1;
        }
        EXPECT_EQ(std::count(state.begin(), state.end(), -1), 0) << c.what;
        // Each band holds at least 64 rows: the leading one the first 64.
        // Its rows ask once each, its progress may ask too: it filtered its
        // first one to `leadingRows` rows and stopped.
        const auto first = std::find(state.begin(), state.end(), 0) - state.begin();
        // If no row was left as it was, `first` is H and the upper bound fails.
        EXPECT_GE(first, 1) << c.what;
        EXPECT_LE(first, c.leadingRows) << c.what;
        for (int y = int(first); y < 64; ++y)
            EXPECT_EQ(state[size_t(y)], 0) << c.what << ", row " << y;
        // The other bands' filtered rows lie in at most one run each.
        int runs = 0;
        // Counts each change from an untouched to a filtered row. Seven bands follow the leading
        // one and each may begin such a run once; a band that resumed after a gap could push the
        // count above 7.
        for (int y = 64; y < H; ++y)
            runs += state[size_t(y)] == 1 && state[size_t(y - 1)] == 0;
        EXPECT_LE(runs, 7) << c.what;
    }
    GForkRendering::m_CPUNumber = saved;
}
