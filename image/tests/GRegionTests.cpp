/*
 * Checks region algebra, queries, serialisation and rectangle conversion against a plain boolean
 * grid and against values worked out by hand. The randomised tests apply the same operations to a
 * GRegion and to a grid side by side and then compare them cell by cell, so both must receive the
 * same operation code at each step. Generated rectangles stay within the grid's range, because its
 * accessors do no range check. The other tests pin exact band lists, text and stream bytes for
 * small shapes, mostly the union of two overlapping squares.
 */
#include "image/GRegion.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

namespace
{
// A boolean raster over [-8, 72) x [-8, 72), the reference for the algebra.
constexpr int kLo = -8, kHi = 72, kN = kHi - kLo;

// Coordinates are shifted by kLo and stored row first: cell (-8, -8) is at [0][0] and (71, 71) at
// [79][79]. get and set do not check their arguments, so callers must stay in [-8, 72) on both
// axes.
struct Raster
{
    bool cell[kN][kN] = {};
    bool get(int x, int y) const { return cell[y - kLo][x - kLo]; }
    void set(int x, int y, bool v) { cell[y - kLo][x - kLo] = v; }
    void rect(const GRect& r, int op)
    {
        for (int y = kLo; y < kHi; ++y)
            for (int x = kLo; x < kHi; ++x)
            {
                const bool in = r.contains(x, y);
                bool& c = cell[y - kLo][x - kLo];
                // Codes 0, 1 and 2 are union, intersection and difference; any other value is
                // exclusive or. The whole grid is walked, not just r, because intersection also
                // clears cells outside r.
                c = op == 0 ? (c || in) : op == 1 ? (c && in) : op == 2 ? (c && !in) : (c != in);
            }
    }
    // Both grids share one offset, so raw indices line up. The codes must keep the meaning they
    // have in rect, and 3 must stay exclusive or to match the ^= branch of the algebra test.
    void combine(const Raster& o, int op)
    {
        for (int y = 0; y < kN; ++y)
            for (int x = 0; x < kN; ++x)
            {
                bool& c = cell[y][x];
                const bool in = o.cell[y][x];
                c = op == 0 ? (c || in) : op == 1 ? (c && in) : op == 2 ? (c && !in) : (c != in);
            }
    }
    bool any() const
    {
        for (auto& row : cell)
            for (bool c : row)
                if (c)
                    return true;
        return false;
    }
};

// ASSERT_EQ leaves just this function at the first wrong cell, which spares up to 6400 messages;
// the calling test carries on.
void ExpectSameCells(const GRegion& region, const Raster& raster)
{
    for (int y = kLo; y < kHi; ++y)
        for (int x = kLo; x < kHi; ++x)
            ASSERT_EQ(region.contains(x, y), raster.get(x, y)) << "at " << x << "," << y;
    EXPECT_EQ(region.isEmpty(), !raster.any());
}

// Band lists are sorted, even, and end with an empty band.
void ExpectWellFormed(const GRegion& region)
{
    const auto bands = region.getBands();
    if (region.isEmpty())
        return;
    // Stops here on a short list, since back() and front() below need at least one element.
    ASSERT_GE(bands.size(), 2u);
    EXPECT_TRUE(bands.back().x.empty());
    EXPECT_FALSE(bands.front().x.empty());
    for (size_t i = 0; i < bands.size(); ++i)
    {
        if (i)
        {
            EXPECT_LT(bands[i - 1].y, bands[i].y);
        }
        // x holds start and end columns in pairs, the end exclusive, hence the even count. Strict
        // order also rules out touching runs: {0, 2, 2, 4} fails at 2 < 2 and has to be stored as
        // {0, 4}.
        EXPECT_EQ(bands[i].x.size() % 2, 0u);
        for (size_t k = 1; k < bands[i].x.size(); ++k)
            EXPECT_LT(bands[i].x[k - 1], bands[i].x[k]);
    }
}

GRect RandomRect(std::mt19937& rng)
{
    // The smallest corner is -4 and the largest edge 48 + 20 = 68, so results fit the raster with
    // a margin. Sizes from -2 to 0 give degenerate rectangles, which the operators then meet as
    // well.
    std::uniform_int_distribution<int> pos(-4, 48), size(-2, 20);
    // Drawn from the last argument to the first, one a statement: arguments
    // have no order of their own.
    const int height = size(rng), width = size(rng), top = pos(rng), left = pos(rng);
    return GRect(left, top, width, height);
}

// Builds the region and its raster twin in step. The raster must arrive cleared, because the
// region starts empty.
GRegion RandomRegion(std::mt19937& rng, Raster& raster)
{
    GRegion region;
    const int n = std::uniform_int_distribution<int>(1, 5)(rng);
    for (int i = 0; i < n; ++i)
    {
        const GRect r = RandomRect(rng);
        // The first step is a union, since intersecting or subtracting from an empty region would
        // leave it empty. Exclusive or is not drawn here.
        const int op = i == 0 ? 0 : std::uniform_int_distribution<int>(0, 2)(rng);
        raster.rect(r, op);
        if (op == 0)
            region |= r;
        else if (op == 1)
            region &= r;
        else
            region -= r;
    }
    return region;
}

// The call's parentheses keep the commas of a braced list from splitting the arguments of
// EXPECT_EQ.
std::vector<GRegion::Band> B(std::initializer_list<GRegion::Band> bands)
{
    return bands;
}
} // namespace

TEST(GRegion, AlgebraMatchesBooleanRaster)
{
    // A fixed seed makes a failing round come up again on the next run with the same standard
    // library.
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round)
    {
        Raster ra, rb;
        GRegion a = RandomRegion(rng, ra);
        const GRegion b = RandomRegion(rng, rb);
        ExpectSameCells(a, ra);
        const GRegion before = a;
        const Raster rbefore = ra;
        // The number picks the region operator below and is also passed to Raster::combine, so the
        // case order must follow combine's codes. 300 rounds give 75 of each.
        const int op = round % 4;
        switch (op)
        {
        case 0:
            a |= b;
            break;
        case 1:
            a &= b;
            break;
        case 2:
            a -= b;
            break;
        default:
            a ^= b;
        }
        ra.combine(rb, op);
        SCOPED_TRACE(round);
        ExpectSameCells(a, ra);
        ExpectWellFormed(a);
        // The copy taken before the change keeps the old cells.
        ExpectSameCells(before, rbefore);

        Raster common = rbefore;
        common.combine(rb, 1);
        EXPECT_EQ(before.hasCommonParts(b), common.any());
        // rest is b minus the old a: the cells of b that lie outside. Containment needs it to be
        // blank.
        Raster rest = rb;
        rest.combine(rbefore, 2);
        // Two empty regions share the empty record: contained.
        EXPECT_EQ(before.contains(b), before.isEmpty() && b.isEmpty()
                                          ? true
                                          : !before.isEmpty() && !b.isEmpty() && !rest.any());
    }
}

TEST(GRegion, QueriesMatchBooleanRaster)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 100; ++round)
    {
        Raster raster;
        const GRegion region = RandomRegion(rng, raster);
        SCOPED_TRACE(round);

        // Bounding box: the extremes of the covered cells.
        int l = kHi, t = kHi, r = kLo - 1, b = kLo - 1;
        // l and t start above any cell and r and b below any, so the first covered cell sets all
        // four.
        for (int y = kLo; y < kHi; ++y)
            for (int x = kLo; x < kHi; ++x)
                if (raster.get(x, y))
                    l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        const GRect box = region.bounding_rect();
        if (region.isEmpty())
        {
            EXPECT_EQ(box, GRect(0, 0, 0, 0));
        }
        else
        {
            EXPECT_EQ(box.x, l);
            // r is the last covered column, while right() is exclusive: cells 3 to 7 give r = 7
            // and right() = 8.
            EXPECT_EQ(box.right(), r + 1);
            EXPECT_EQ(box.y, t);
            // The last band may be a trailing gap, so the box can reach lower.
            EXPECT_GE(box.bottom(), b + 1);
        }

        // clip_hline: the covered runs of a row segment.
        int out[2 * 64];
        for (int y = kLo; y < kHi; y += 3)
        {
            // The arguments run right, row, left, with both ends inclusive. Runs come back as
            // inclusive pairs. Columns 2 to 40 are 39 cells, so at most 20 separate runs, well
            // within the 64 that out can take.
            const int n = region.clip_hline(40, y, 2, out);
            std::vector<bool> got(kN, false);
            for (int k = 0; k < n; ++k)
            {
                ASSERT_LE(out[2 * k], out[2 * k + 1]);
                for (int x = out[2 * k]; x <= out[2 * k + 1]; ++x)
                    got[x - kLo] = true;
            }
            for (int x = kLo; x < kHi; ++x)
                ASSERT_EQ(got[x - kLo], x >= 2 && x <= 40 && raster.get(x, y)) << x << "," << y;
        }

        // clip_box: the pieces tile the covered cells of the box exactly.
        std::vector<int> boxes(4 * (region.getIntervalCount() + 1));
        // The order is right, bottom, left, top, all inclusive, while a piece comes back as left,
        // top, right, bottom. The extra slot in boxes keeps the buffer non-empty for a region
        // without intervals.
        const int n = region.clip_box(30, 35, 5, 0, boxes.data());
        Raster got;
        for (int k = 0; k < n; ++k)
            for (int y = boxes[4 * k + 1]; y <= boxes[4 * k + 3]; ++y)
                for (int x = boxes[4 * k]; x <= boxes[4 * k + 2]; ++x)
                {
                    // A cell seen twice means two pieces overlap, which the comparison after the
                    // loop could not reveal.
                    ASSERT_FALSE(got.get(x, y));
                    got.set(x, y, true);
                }
        for (int y = kLo; y < kHi; ++y)
            for (int x = kLo; x < kHi; ++x)
                ASSERT_EQ(got.get(x, y),
                          x >= 5 && x <= 30 && y >= 0 && y <= 35 && raster.get(x, y));

        // contains(rect) against the raster.
        const GRect probe = RandomRect(rng);
        // An empty probe is not contained in anything, and an empty region contains no rectangle.
        // The range test in the loop comes before raster.get because get does not check.
        bool all = !probe.isEmpty() && !region.isEmpty();
        for (int y = probe.y; all && y < probe.bottom(); ++y)
            for (int x = probe.x; all && x < probe.right(); ++x)
                all = x >= kLo && x < kHi && y >= kLo && y < kHi && raster.get(x, y);
        EXPECT_EQ(region.contains(probe), all);
    }
}

TEST(GRegion, UnionBandsAndEdgeCases)
{
    GRegion u(GRect(0, 0, 10, 10));
    u |= GRect(5, 5, 10, 10);
    // Rows 0 to 4 belong to the first square, rows 5 to 9 to both, giving 0 to 15, and rows 10 to
    // 14 to the second. The empty band at 15 closes the list.
    EXPECT_EQ(u.getBands(), B({{0, {0, 10}}, {5, {0, 15}}, {10, {5, 15}}, {15, {}}}));
    EXPECT_TRUE(u.contains(14, 9));
    EXPECT_FALSE(u.contains(15, 9));
    EXPECT_EQ(u.bounding_rect(), GRect(0, 0, 15, 15));
    int out[4];
    ASSERT_EQ(u.clip_hline(20, 7, -5, out), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 14);

    GRegion d(GRect(0, 0, 10, 10));
    d -= GRect(0, 0, 10, 10);
    EXPECT_TRUE(d.isEmpty());

    // Degenerate rectangles and empty operands.
    GRegion r(GRect(0, 0, 4, 4));
    const GRegion keep = r;
    r |= GRect(1, 1, 0, 5);
    r -= GRect(1, 1, -3, 5);
    r |= GRegion();
    EXPECT_EQ(r, keep);
    // An empty rectangle is ignored by union and difference, but intersecting with it must clear
    // the region.
    r &= GRect(0, 0, 0, 0);
    EXPECT_TRUE(r.isEmpty());

    // Same record: & keeps, - and ^ empty.
    GRegion s = keep;
    s &= s;
    EXPECT_EQ(s, keep);
    s -= s;
    EXPECT_TRUE(s.isEmpty());
    s = keep;
    s ^= s;
    EXPECT_TRUE(s.isEmpty());

    const GRegion e1, e2;
    EXPECT_FALSE(e1.hasCommonParts(e2));
    EXPECT_TRUE(e1.contains(e2));
    EXPECT_TRUE(e1 == e2);
    EXPECT_FALSE(e1 == keep);
}

TEST(GRegion, StructuralEqualityAndTranslation)
{
    // The same cells in another band division are not equal.
    GRegion a(GRect(0, 0, 4, 4));
    GRegion b(GRect(0, 0, 4, 2));
    b |= GRect(0, 2, 4, 2);
    // Containment both ways is the test for equal cells; == also compares the bands, and b keeps
    // its division at y = 2.
    EXPECT_TRUE(a.contains(b) && b.contains(a));
    EXPECT_NE(a, b);

    GRegion u(GRect(0, 0, 10, 10));
    u |= GRect(5, 5, 10, 10);
    GRegion moved = u + GPoint(3, -2);
    EXPECT_TRUE(moved.contains(3, -2));
    EXPECT_FALSE(moved.contains(2, -2));
    moved += GPoint(-3, 2);
    EXPECT_EQ(moved, u);
    EXPECT_EQ(u - GPoint(1, 1) + GPoint(1, 1), u);
}

TEST(GRegion, CopiesShareUntilChanged)
{
    GRegion a(GRect(0, 0, 5, 5));
    GRegion b = a;
    b |= GRect(10, 10, 1, 1);
    EXPECT_FALSE(a.contains(10, 10));
    EXPECT_TRUE(b.contains(10, 10));
    // Sharing is now tried the other way round: a takes b's cells, and changing a must leave b as
    // it was.
    a = b;
    EXPECT_EQ(a, b);
    a -= GRect(0, 0, 5, 5);
    EXPECT_TRUE(b.contains(0, 0));
    EXPECT_FALSE(a.contains(0, 0));
}

TEST(GRegion, BoundingRectBeyondSixteenBits)
{
    GRegion r(GRect(-100000, 70000, 200000, 5));
    r |= GRect(40000, -40000, 10, 10);
    // The right edge is -100000 + 200000 = 100000 and the bottom 70005, so the height is 70005 +
    // 40000 = 110005.
    EXPECT_EQ(r.bounding_rect(), GRect(-100000, -40000, 200000, 110005));
    EXPECT_TRUE(r.contains(99999, 70004));
    // Far apart rows cost no memory per row.
    GRegion far(GRect(0, -1000000000, 1, 1));
    far |= GRect(0, 1000000000, 1, 1);
    EXPECT_TRUE(far.contains(0, 1000000000));
    EXPECT_FALSE(far.contains(0, 0));
}

TEST(GRegion, EnumerateStreamAndTextDump)
{
    GRegion u(GRect(0, 0, 10, 10));
    u |= GRect(5, 5, 10, 10);

    std::ostringstream text;
    text << u;
    // Each line is one interval as left, top, right, bottom with inclusive ends, so the band {5,
    // {0, 15}} up to row 10 prints as 0 5 14 9.
    EXPECT_EQ(text.str(), "\n0 0 9 4\n0 5 14 9\n5 10 14 14\n");
    std::ostringstream empty;
    empty << GRegion();
    EXPECT_EQ(empty.str(), "Empty\n");

    int seen = 0;
    // Returning false ends the walk: the second call sees 2 < 2 fail, so the third interval is not
    // visited.
    u.enumerate([](int, int, int, int, void* n) { return ++*static_cast<int*>(n) < 2; }, &seen);
    EXPECT_EQ(seen, 2);

    ompstream out;
    out << u;
    // One leading byte, a four-byte count and 16 bytes for each of the three rectangles: 53 in
    // all.
    ASSERT_EQ(out.length(), 1 + 4 + 3 * 16);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(out.buffer());
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 3);
    // Second interval: left 0, top 5, width 15, height 5.
    int32_t second[4];
    // Skips the 5 header bytes and the first rectangle. Offset 21 is not a multiple of four, so
    // the values are copied out instead of read through an int pointer.
    std::memcpy(second, out.buffer() + 5 + 16, sizeof second);
    EXPECT_EQ(second[0], 0);
    EXPECT_EQ(second[1], 5);
    EXPECT_EQ(second[2], 15);
    EXPECT_EQ(second[3], 5);

    impstream in(out.buffer(), out.length());
    // Starts with a cell of its own to show that reading replaces the old contents instead of
    // adding to them.
    GRegion back(GRect(100, 100, 1, 1));
    in >> back;
    EXPECT_TRUE(back.contains(u) && u.contains(back));
    EXPECT_FALSE(back.contains(100, 100));
}

TEST(GRegion, CorruptStreamIsRefused)
{
    // A count far beyond the data.
    const unsigned char huge[] = {0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0};
    // The four count bytes, lowest first, are 0x7FFFFFFF, but only four bytes follow, less than
    // one rectangle.
    impstream in(huge, sizeof huge);
    GRegion r;
    EXPECT_THROW(in >> r, InvalidPStream_Exception);

    // A count of two with one rectangle's bytes.
    ompstream out;
    out << GRegion(GRect(1, 2, 3, 4));
    std::string bytes(out.buffer(), size_t(out.length()));
    // One rectangle makes a stream of 21 bytes; a count of two would need 37.
    bytes[1] = 2;
    impstream cut(bytes.data(), long(bytes.size()));
    EXPECT_THROW(cut >> r, InvalidPStream_Exception);
}

TEST(GRegion, FromRectangles)
{
    // Two rectangles in one band with a gap.
    const int two[] = {0, 0, 3, 2, 5, 0, 8, 2};
    // The input is left, top, right, bottom with exclusive ends, and the second argument counts
    // rectangles, not ints.
    GRegion r = GRegion::FromRectangles(two, 2);
    EXPECT_EQ(r.getBands(), B({{0, {0, 3, 5, 8}}, {2, {}}}));
    // Touching rectangles join; the round trip through getRectangles holds.
    GRegion u(GRect(0, 0, 10, 10));
    u |= GRect(5, 5, 10, 10);
    u |= GRect(20, 5, 2, 2);
    const std::vector<int> rects = u.getRectangles();
    EXPECT_EQ(GRegion::FromRectangles(rects.data(), int(rects.size() / 4)), u);
    const int touching[] = {0, 0, 2, 1, 2, 0, 4, 1};
    EXPECT_EQ(GRegion::FromRectangles(touching, 2).getBands(), B({{0, {0, 4}}, {1, {}}}));

    const int overlapping[] = {0, 0, 5, 2, 3, 0, 8, 2};
    EXPECT_THROW(GRegion::FromRectangles(overlapping, 2), GLibraryException);

    // Rectangles not in banded order still give their cells.
    const int loose[] = {0, 0, 10, 10, 20, 5, 30, 15};
    // The second rectangle starts at row 5 while the first still runs to row 10, so their rows
    // interleave. (15, 7) lies in the gap between them.
    GRegion l = GRegion::FromRectangles(loose, 2);
    EXPECT_TRUE(l.contains(0, 9));
    EXPECT_TRUE(l.contains(25, 14));
    EXPECT_FALSE(l.contains(15, 7));
}
