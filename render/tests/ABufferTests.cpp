/*
 * Checks how an A-buffer keeps a depth-sorted list of samples for each pixel and resolves that
 * list to one colour and opacity. Tests create elements from the buffer's own memory, insert them,
 * then read the list or the result of Look; the larger ones compare with a second way to the same
 * answer, such as a plain sorted vector, an unindexed list or another buffer. Tuning values and
 * the atmosphere's filter lists are shared by all buffers, so tests that change them restore the
 * values through a scope object or empty the lists before their filters go out of scope. Samples
 * sent through the Put calls can wait in an insertion cache, which is why several tests call
 * flushCaches before reading pixels. Random tests use fixed seeds, so a failure repeats.
 */
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/Fog.h"
#include "render/GRenderer.h"
#include "render/GRenderingFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace
{
const GFColor kRed(1, 0, 0), kGreen(0, 1, 0), kBlue(0, 0, 1);

// Compares the three channels separately within an absolute tolerance. Opacity is not part of it,
// so callers check that on its own.
void ExpectABufferColor(const GFColor& c, const GFColor& want, float tol = 1e-5f)
{
    EXPECT_NEAR(c.red, want.red, tol);
    EXPECT_NEAR(c.green, want.green, tol);
    EXPECT_NEAR(c.blue, want.blue, tol);
}

/// Restores the class-wide tuning values a test changes.
struct TuningScope
{
    // The values are read when the object is constructed, so it has to be declared before the
    // first setter call of a test.
    short limit = A_Buffer::getLimit(), reserved = A_Buffer::getReserved();
    short up = A_Buffer::getGrowUpDelta(), down = A_Buffer::getGrowDownDelta();
    short pairs = A_Buffer::getPairBlendDepth();
    short indexed = A_Buffer::getIndexedLength();
    // Runs also when a failed ASSERT returns from the test early, so later tests still start from
    // the values found here.
    ~TuningScope()
    {
        A_Buffer::setIndexedLength(indexed);
        // The setters bound what they are given: with a limit of 20, a reserved value of 25 reads
        // back as 4. The limit is therefore held at the larger of the saved and the current value
        // while the reserved value goes back, and only then set to the saved one.
        A_Buffer::setLimit(std::max<short>(limit, A_Buffer::getLimit()));
        A_Buffer::setReserved(reserved);
        A_Buffer::setLimit(limit);
        A_Buffer::setGrowDownDelta(down);
        A_Buffer::setGrowUpDelta(up);
        A_Buffer::setPairBlendDepth(pairs);
    }
};

/// A buffer with pools and helpers to fill one pixel.
struct Pixel
{
    A_Buffer buffer{4, 4};
    // Has to run before the first make, which takes its memory from getPMR.
    Pixel() { buffer.initCaches(); }
    // The helpers all work on pixel (1, 1), so one object tests one list; a case that needs an
    // empty list makes a new Pixel.
    pixelInfo* p() { return buffer.getPixelInfo(1, 1); }
    // The last argument passes zmin as the sample's depth too. By default the sample has surface
    // 0, all 32 mask bits and the full area. Mask and area are independent arguments: a partial
    // mask does not reduce the area by itself.
    ABV_C* make(float zmin, float zmax, float opacity, const GFColor& c, long surf = 0,
                uint32_t mask = ~0u, float area = 1.0f)
    {
        return ABV_C::create(buffer.getPMR(), zmin, zmax, opacity, c, surf, mask, area, zmin);
    }
    // Hands the new element to insert and returns its answer: false means the sample was dropped.
    // True does not mean the list got longer, as a glued sample also gives true.
    bool put(float zmin, float zmax, float opacity, const GFColor& c, long surf = 0,
             uint32_t mask = ~0u, float area = 1.0f)
    {
        return buffer.insert(p(), make(zmin, zmax, opacity, c, surf, mask, area));
    }
    GFColor look(float& opacity) { return buffer.Look(p(), 1, 1, opacity); }
};

// Checks the rules of a pixel's list: starts never decrease from front to back (equal ones are
// allowed), slots from count up to allocated are null, and count does not exceed allocated. Only
// zmin is compared, so ranges may overlap.
bool Sorted(const pixelInfo* p)
{
    for (short i = 1; i < p->count; ++i)
        if (p->elements[i - 1]->zmin > p->elements[i]->zmin)
            return false;
    for (short i = p->count; i < p->allocated; ++i)
        if (p->elements[i])
            return false;
    return p->count <= p->allocated;
}
} // namespace

TEST(ABufferInsert, EdgeCases)
{
    {
        Pixel px;
        EXPECT_TRUE(px.put(5, 6, 1.0f, kRed));
        EXPECT_EQ(px.p()->count, 1);
        // One element is held, yet three slots are allocated: the array grows in steps, not by one
        // slot for each element.
        EXPECT_EQ(px.p()->allocated, 3);
        // Behind an opaque, covering element: dropped.
        EXPECT_FALSE(px.put(7, 8, 0.5f, kBlue, 3));
        EXPECT_EQ(px.p()->count, 1);
    }
    {
        // The same surface touching the previous element is glued into it.
        Pixel px;
        px.put(1, 2, 0.5f, kRed, 9);
        // Ranges 1 to 2 and 2 to 3 share the depth 2, which is enough for gluing. The result is
        // one element from 1 to 3, so insert reports true while the count stays at 1.
        EXPECT_TRUE(px.put(2, 3, 0.5f, kRed, 9));
        EXPECT_EQ(px.p()->count, 1);
        EXPECT_EQ(px.p()->elements[0]->zmax, 3.0f);
        // Another surface at a distance is not.
        px.put(4, 5, 0.5f, kRed, 8);
        EXPECT_EQ(px.p()->count, 2);
    }
    {
        // An opaque, covering element removes everything wholly behind it.
        Pixel px;
        // The blue ranges start at 10, 11, 12, 13 and 14, and the green one at 11.2. Red ends at
        // 10.2, so everything starting later goes, while the blue one starting at 10 overlaps
        // red's range and stays: two elements remain of seven.
        for (int i = 0; i < 5; ++i)
            px.put(10.0f + i, 10.5f + i, 0.5f, kBlue, 100 + i);
        px.put(11.2f, 11.3f, 0.5f, kGreen, 7);
        EXPECT_TRUE(px.put(1, 10.2f, 1.0f, kRed, 3));
        ASSERT_EQ(px.p()->count, 2);
        EXPECT_EQ(px.p()->elements[0]->surf_id, 3);
        EXPECT_EQ(px.p()->elements[1]->surf_id, 100);
        EXPECT_TRUE(Sorted(px.p()));
    }
    {
        // An empty mask is dropped beyond position 3.
        Pixel px;
        // The four samples start at 0, 1, 2 and 3. The empty one at 2.5 lands at index 3 and is
        // kept; the one at 9 would land at index 5 and is refused, so five elements remain.
        for (int i = 0; i < 4; ++i)
            px.put(float(i), float(i), 0.5f, kBlue, 100 + i);
        EXPECT_TRUE(px.put(2.5f, 2.5f, 0.5f, kRed, 50, 0));
        EXPECT_FALSE(px.put(9, 9, 0.5f, kRed, 51, 0));
        EXPECT_EQ(px.p()->count, 5);
    }
    {
        // Ids glue at once even at a distance; other ids do not.
        Pixel px;
        // The two elements with id 4 lie two units apart and still become one. The element with id
        // 5 has the same surface and colour, so the id alone keeps it separate.
        px.buffer.insert(px.p(), ABV_id::create(px.buffer.getPMR(), 1, 0.5f, kRed, 0, 4));
        px.buffer.insert(px.p(), ABV_id::create(px.buffer.getPMR(), 3, 0.5f, kRed, 0, 4));
        EXPECT_EQ(px.p()->count, 1);
        px.buffer.insert(px.p(), ABV_id::create(px.buffer.getPMR(), 5, 0.5f, kRed, 0, 5));
        EXPECT_EQ(px.p()->count, 2);
    }
    // Declared ahead of the setters, since the values below are out of range on purpose and would
    // otherwise stay in force for the tests that follow.
    TuningScope keep;
    A_Buffer::setLimit(2);
    A_Buffer::setReserved(25);
    EXPECT_EQ(A_Buffer::getLimit(), 20);
    EXPECT_EQ(A_Buffer::getReserved(), 4);
    A_Buffer::setGrowUpDelta(7);
    EXPECT_EQ(A_Buffer::getGrowUpDelta(), 3);
}

// Seeded random inserts of distinct transparent and opaque surfaces. Without
// packing the lists must equal a plain sorted list with the opaque cuts;
// with packing at the default limit they stay sorted, never grow past the
// limit by insertion, and every opaque element still cuts what lies behind.
TEST(ABufferInsert, RandomInsertsAgainstSortedLists)
{
    // One entry of the reference list. The tag is the insertion number, which the real element
    // carries in its red channel; a float holds whole numbers up to 100000 exactly, so the two can
    // be compared for equality.
    struct Ref
    {
        float zmin, zmax;
        bool opaque;
        int tag;
    };
    TuningScope keep;
    for (int phase = 0; phase < 2; ++phase)
    {
        SCOPED_TRACE(phase);
        // A pixel gets about 100000 / 64, or some 1560, insertions, so a limit of 30000 is out of
        // reach and nothing is packed in the first phase. The limit of 20 in the second is reached
        // soon.
        if (phase == 0)
            A_Buffer::setLimit(30000);
        else
            A_Buffer::setLimit(20);
        A_Buffer buffer(16, 4);
        buffer.initCaches();
        std::vector<std::vector<Ref>> model(64);
        std::mt19937 rng(1234 + phase);
        std::uniform_real_distribution<float> depth(0.0f, 100.0f), extent(0.0f, 4.0f);
        bool packed = false;
        for (int i = 0; i < 100000; ++i)
        {
            // Numbers 0 to 63 map onto the 16 by 4 buffer row by row: 37 becomes x = 5, y = 2.
            const int pix = int(rng() % 64);
            pixelInfo* p = buffer.getPixelInfo(pix % 16, pix / 16);
            const bool opaque = rng() % 8 == 0;
            const float zmin = depth(rng), zmax = zmin + extent(rng);
            // The first phase uses full masks only, because the reference list knows no partial
            // coverage. In the second about half the samples cover 16 of the 32 subsamples, and
            // opaque ones among those may not cut what lies behind them.
            const uint32_t mask = phase == 0 || rng() % 2 ? ~0u : 0xFFFF0000u;
            // Surface numbers i + 1 differ between all samples and are never zero, so no two
            // inserts belong to the same surface and gluing cannot disturb the comparison.
            ABV_C* e = ABV_C::create(buffer.getPMR(), zmin, zmax, opaque ? 1.0f : 0.5f,
                                     GFColor(float(i), 0, 0), i + 1, mask, 1.0f, zmin);
            // Has to be read before insert, which may replace the array with a larger one.
            const short oldAllocated = p->allocated;
            const bool kept = buffer.insert(p, e);
            ASSERT_TRUE(Sorted(p)) << i;
            // Growing by three slots must stay below the limit. At limit 20 an array of 15 may
            // become 18, but one of 17 or more may not take another three, so the list has to be
            // packed instead.
            ASSERT_FALSE(oldAllocated + 3 >= A_Buffer::getLimit() &&
                         p->allocated == oldAllocated + 3)
                << "grew to the limit";
            packed = packed || buffer.getTimesPacked() > 0;
            if (kept && opaque && mask == ~0u)
            {
                // Holds with packing too: once an opaque sample with a full mask is kept, nothing
                // in the pixel may start behind its end.
                for (short k = 0; k < p->count; ++k)
                    ASSERT_FALSE(p->elements[k]->zmin > zmax) << "not cut behind " << i;
            }

            // Packing merges elements, which the plain list does not imitate, so the second phase
            // is checked only by the rules above.
            if (phase == 1)
                continue;
            // The plain list: hidden, sorted in front of equal depths, cut.
            std::vector<Ref>& list = model[size_t(pix)];
            auto pos = std::lower_bound(list.begin(), list.end(), zmin,
                                        [](const Ref& r, float z) { return r.zmin < z; });
            // Looked for only when the new sample would go last. An opaque entry has already
            // removed what started behind its end, so a sample hidden by it finds nothing further
            // back to be placed in front of.
            bool hidden = false;
            if (pos == list.end())
                for (const Ref& r : list)
                    hidden = hidden || (r.opaque && r.zmax < zmin);
            ASSERT_EQ(kept, !hidden) << i;
            if (hidden)
                continue;
            // The returned iterator replaces the old one, as inserting into a vector may move its
            // storage.
            pos = list.insert(pos, Ref{zmin, zmax, opaque, i});
            if (opaque)
            {
                // The search starts after the new entry, so that it cannot remove itself. The sum
                // is done in double because a float near 100 would lose the 1e-12 altogether. The
                // list is sorted, so everything from the first hit on lies behind the opaque end.
                auto stop = std::find_if(pos + 1, list.end(),
                                         [zmax](const Ref& r)
                                         { return double(r.zmin) > double(zmax) + 1e-12; });
                list.erase(stop, list.end());
            }
            ASSERT_EQ(size_t(p->count), list.size()) << i;
            // Equal tags at equal positions prove the same samples in the same order, not just the
            // same number of them.
            for (size_t k = 0; k < list.size(); ++k)
                ASSERT_EQ(int(p->elements[k]->color.red), list[k].tag) << i;
        }
        // Guards the test itself: the first phase must not have packed and the second must have,
        // or the checks for packing would have tested nothing.
        EXPECT_EQ(packed, phase == 1);
        long used = 0;
        for (int pix = 0; pix < 64; ++pix)
            used += buffer.getPixelInfo(pix % 16, pix / 16)->count;
        // The running total has to follow insertions, cuts, drops and packing alike to match the
        // counts added up here.
        EXPECT_EQ(buffer.getTotUsed(), used);
    }
}

// Seeded inserts of surfaces that come back, touch, glue at once (ids),
// cover part of a pixel or all of it, or lie at no number's depth: lists that insert through their
// index hold what plain lists hold, bit for bit, with and without packing.
TEST(ABufferInsert, IndexedListsHoldWhatPlainListsHold)
{
    TuningScope keep;
    struct Outcome
    {
        std::vector<bool> kept;
        // Bits are compared instead of floats because a NaN is unequal to itself, and some depths
        // here are NaN; comparing floats would fail on lists that are identical.
        std::vector<std::vector<uint32_t>> pixels; // every element's fields' bits
        long packed = 0, packedSum = 0;
    };
    // Fills one buffer under the given settings and returns all that can be observed. The seed
    // depends on the number of surfaces alone and no draw depends on what insert answers, so two
    // runs differing only in limit or indexed length receive the same samples.
    auto run = [](short limit, short indexedLength, int surfaces)
    {
        A_Buffer::setLimit(limit);
        A_Buffer::setIndexedLength(indexedLength);
        A_Buffer buffer(8, 4);
        buffer.initCaches();
        std::mt19937 rng(77 + surfaces);
        Outcome out;
        for (int i = 0; i < 40000; ++i)
        {
            const int pix = int(rng() % 32);
            // Depths on a grid of quarters, some ranges reaching the next,
            // a few not a number.
            const float zmin = rng() % 400 == 0 ? std::nanf("") : float(rng() % 400) * 0.25f;
            // Quarters are exact in a float, so a range of 0.25 ends precisely where the next grid
            // depth starts, and surfaces really touch. One sample in eight gets such a range; the
            // rest have none.
            const float zmax = zmin + (rng() % 8 == 0 ? 0.25f : 0.0f);
            // One number a statement: arguments and operands have no order.
            const long size = long(rng() % uint32_t(surfaces) + 1);
            const long surf = size * (rng() % 3 == 0 ? -1 : 1);
            const bool opaque = rng() % 40 == 0;
            const uint32_t masks[] = {~0u, 0xFFFF0000u, 0x0000FFFFu, 0x00FF00FFu, 0u};
            // Five draws in nine take the full mask directly and the others pick one of five
            // evenly, so about 64 % are full and some 9 % are empty. The area follows from the
            // bits: 0x00FF00FF has 16 of 32 and gives 0.5.
            const uint32_t mask = masks[rng() % 9 < 5 ? 0 : rng() % 5];
            const float green = float(rng() % 256) / 255, red = float(rng() % 256) / 255;
            const GFColor c(red, green, 0.5f);
            ABV_C* e =
                rng() % 10 == 0
                    ? static_cast<ABV_C*>(ABV_id::create(
                          buffer.getPMR(), zmin, opaque ? 1.0f : 0.4f, c, surf, long(rng() % 3)))
                    : ABV_C::create(buffer.getPMR(), zmin, zmax, opaque ? 1.0f : 0.4f, c, surf,
                                    mask, float(std::popcount(mask)) / 32, zmin);
            out.kept.push_back(buffer.insert(buffer.getPixelInfo(pix % 8, pix / 8), e));
        }
        for (int pix = 0; pix < 32; ++pix)
        {
            const pixelInfo* p = buffer.getPixelInfo(pix % 8, pix / 8);
            std::vector<uint32_t> bits;
            auto put = [&bits](float v) { bits.push_back(std::bit_cast<uint32_t>(v)); };
            for (short k = 0; k < p->count; ++k)
            {
                const ABV_C* e = p->elements[k];
                for (float v : {e->zmin, e->zmax, e->depth, e->opacity, e->area, e->color.red,
                                e->color.green, e->color.blue})
                    put(v);
                bits.push_back(uint32_t(e->surf_id));
                bits.push_back(e->mask);
            }
            float opacity;
            // The resolved colour and opacity are stored after the elements, so a difference in
            // the resolve shows up as well as one in the list.
            const GFColor c = buffer.Look(p, pix % 8, pix / 8, opacity);
            for (float v : {c.red, c.green, c.blue, opacity})
                put(v);
            out.pixels.push_back(bits);
        }
        out.packed = buffer.getTimesPacked();
        out.packedSum = buffer.getSumPackResult();
        return out;
    };
    for (short limit : {short(30000), short(20)})
        for (int surfaces : {5, 60, 3000})
        {
            SCOPED_TRACE(testing::Message() << "limit " << limit << ", surfaces " << surfaces);
            // With MaxCount as the length for indexing the lists stay plain; with 1 in the run
            // below the index is in use almost from the start.
            const Outcome plain = run(limit, A_Buffer::MaxCount, surfaces);
            const Outcome indexed = run(limit, 1, surfaces);
            EXPECT_EQ(plain.kept, indexed.kept);
            EXPECT_EQ(plain.packed, indexed.packed);
            EXPECT_EQ(plain.packedSum, indexed.packedSum);
            size_t longest = 0;
            for (size_t k = 0; k < plain.pixels.size(); ++k)
            {
                EXPECT_EQ(plain.pixels[k], indexed.pixels[k]) << "pixel " << k;
                // An element adds ten words and the resolve four more per pixel, so the
                // whole-number division gives the element count: 65 elements make 654 words, and
                // 654 / 10 is 65. It runs for limit 20 as well, so a list may hold more elements
                // than the limit.
                longest = std::max(longest, plain.pixels[k].size() / 10);
            }
            // The lists grew long enough to be indexed.
            EXPECT_GT(longest, 64u);
        }
}

// The samples are transparent, lie apart (0 to 0.5, 1 to 1.5 and so on) and have different
// surfaces, so neither cutting nor gluing can shorten the list. The last thousand have to be
// merged for the count to stay at MaxCount.
TEST(ABufferInsert, ThousandsOfTransparentSurfacesStayWithinTheCount)
{
    A_Buffer buffer(1, 1);
    buffer.initCaches();
    pixelInfo* p = buffer.getPixelInfo(0, 0);
    const int n = A_Buffer::MaxCount + 1000;
    for (int i = 0; i < n; ++i)
    {
        ABV_C* e = ABV_C::create(buffer.getPMR(), float(i), float(i) + 0.5f, 0.1f, kRed, i + 1, ~0u,
                                 1.0f, float(i));
        buffer.insert(p, e);
        // Checked after every insert, since a count that overflowed its type could come out
        // negative and be brought back by later steps.
        ASSERT_GT(p->count, 0);
    }
    EXPECT_EQ(p->count, A_Buffer::MaxCount);
    EXPECT_TRUE(Sorted(p));
    EXPECT_EQ(buffer.getWorstPackResult(), A_Buffer::MaxCount);
    // The merged element carries the light of everything merged into it.
    EXPECT_GT(p->elements[p->count - 1]->opacity, 0.1f);
}

TEST(ABufferResolve, CasesAgainstComputedColours)
{
    struct Sample
    {
        float zmin, zmax, opacity;
        GFColor color;
        long surf;
        uint32_t mask;
        float area;
    };
    // One resolve by hand: the samples to insert, the fill behind them and the expected result.
    // Colours come out weighted by opacity, so half-opaque red over nothing is 0.5 red, not full
    // red.
    struct Case
    {
        const char* what;
        std::vector<Sample> samples;
        GFColor fill;
        float fillOpacity;
        GFColor color;
        float opacity;
    };
    // Red over blue, both 0.5: blue gets 0.5 of the remaining 0.5, so 0.25, and the opacity is
    // 0.75. In the two-thirds case red reaches 1 unit in front of blue's range and 2 units behind
    // it, matching shares of 1/3 and 2/3. In the last case red covers 8 of 32 subsamples, 0.25;
    // green gets 0.75 × 0.5 = 0.375, and both add up to 0.625.
    const Case cases[] = {
        {"empty pixel gives the fill",
         {},
         GFColor(0.2f, 0.3f, 0.4f),
         0.0f,
         GFColor(0.2f, 0.3f, 0.4f),
         0.0f},
        {"empty pixel, opaque fill", {}, kBlue, 1.0f, kBlue, 1.0f},
        {"opaque front", {{1, 1, 1.0f, kRed, 0, ~0u, 1.0f}}, kBlue, 1.0f, kRed, 1.0f},
        {"half opacity over nothing",
         {{1, 1, 0.5f, kRed, 0, ~0u, 1.0f}},
         GFColor(),
         0.0f,
         GFColor(0.5f, 0, 0),
         0.5f},
        {"red 0.5 over blue 0.5",
         {{1, 1, 0.5f, kRed, 1, ~0u, 1.0f}, {2, 2, 0.5f, kBlue, 2, ~0u, 1.0f}},
         GFColor(),
         0.0f,
         GFColor(0.5f, 0, 0.25f),
         0.75f},
        {"over an opaque fill",
         {{1, 1, 0.5f, kRed, 1, ~0u, 1.0f}},
         kBlue,
         1.0f,
         GFColor(0.5f, 0, 0.5f),
         1.0f},
        {"equal ranges blend half and half",
         {{1, 3, 1.0f, kRed, 1, ~0u, 1.0f}, {1, 3, 1.0f, kBlue, 2, ~0u, 1.0f}},
         GFColor(),
         0.0f,
         GFColor(0.5f, 0, 0.5f),
         1.0f},
        {"nearer start stays in front",
         {{1, 3, 1.0f, kRed, 1, ~0u, 1.0f}, {2, 3, 1.0f, kBlue, 2, ~0u, 1.0f}},
         GFColor(),
         0.0f,
         kRed,
         1.0f},
        {"interpenetration by share: blue in front two thirds",
         {{0, 4, 1.0f, kRed, 1, ~0u, 1.0f}, {1, 2, 1.0f, kBlue, 2, ~0u, 1.0f}},
         GFColor(),
         0.0f,
         GFColor(1.0f / 3, 0, 2.0f / 3),
         1.0f},
        {"the positive side in front, stored behind",
         {{1, 2, 1.0f, kBlue, 5, ~0u, 1.0f}, {1, 2, 1.0f, kRed, -5, ~0u, 1.0f}},
         GFColor(),
         0.0f,
         kBlue,
         1.0f},
        {"half the pixel covered",
         {{1, 1, 1.0f, kRed, 1, 0x0000FFFFu, 0.5f}},
         kBlue,
         1.0f,
         GFColor(0.5f, 0, 0.5f),
         1.0f},
        {"disjoint halves",
         {{1, 1, 1.0f, kRed, 1, 0x0000FFFFu, 0.5f}, {2, 2, 1.0f, kGreen, 2, 0xFFFF0000u, 0.5f}},
         GFColor(),
         0.0f,
         GFColor(0.5f, 0.5f, 0),
         1.0f},
        {"a quarter of the subsamples in front of a half-transparent back",
         {{1, 1, 1.0f, kRed, 1, 0x000000FFu, 0.25f}, {2, 2, 0.5f, kGreen, 2, ~0u, 1.0f}},
         GFColor(),
         0.0f,
         GFColor(0.25f, 0.375f, 0),
         0.625f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Pixel px;
        px.buffer.set_fill(c.fill, c.fillOpacity, Z_Buffer::EmptyDepth);
        for (const Sample& s : c.samples)
            px.put(s.zmin, s.zmax, s.opacity, s.color, s.surf, s.mask, s.area);
        // Makes sure that no sample was glued, cut or dropped, so that the resolve really works on
        // the list the case describes.
        ASSERT_EQ(size_t(px.p()->count), c.samples.size());
        // Starts outside the valid range, so an opacity that Look failed to write cannot pass as a
        // result.
        float o = -1.0f;
        ExpectABufferColor(px.look(o), c.color);
        EXPECT_NEAR(o, c.opacity, 1e-5f);
    }
}

/// A sample that behaves as a plain one but is not of its class, so the
/// resolve asks it everything through its virtual calls.
struct VirtualSample : ABV_C
{
    using ABV_C::ABV_C;
};

TEST(ABufferResolve, PlainSamplesResolveToTheBitsOfTheGeneralWay)
{
    // Random lists of thin samples apart in depth (the resolve's short way)
    // with partial and full masks, opaque ones among them, some touching or
    // overlapping a neighbour (the general way throughout), against the
    // same lists of samples that the resolve cannot take as plain.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int round = 0; round < 800; ++round)
    {
        SCOPED_TRACE(round);
        A_Buffer plain(2, 1), general(2, 1);
        for (A_Buffer* b : {&plain, &general})
        {
            b->initCaches();
            // Every third round has an opaque fill; the others let 0.7 of what lies behind
            // through, so both ends of the resolve are compared.
            b->set_fill(GFColor(0.2f, 0.4f, 0.6f), round % 3 == 0 ? 1.0f : 0.3f,
                        Z_Buffer::EmptyDepth);
        }
        const int count = 1 + int(rng() % 24);
        float z = 1.0f;
        for (int i = 0; i < count; ++i)
        {
            // Kind 0 is opaque with a full mask, 1 opaque with a random one, 2 covers a single
            // subsample, 3 has an area that does not follow from its mask, 4 starts at the
            // previous sample's depth, and 5 is one unit thick, so it can reach past the next
            // start, which is 0.5 to 1.5 further on.
            const int kind = int(rng() % 8);
            const bool opaque = kind == 0 || kind == 1;
            const uint32_t mask = kind == 0 ? ~0u : kind == 2 ? 1u << (rng() % 32) : rng();
            const float opacity = opaque ? 1.0f : 0.1f + 0.8f * u(rng);
            const float area = kind == 3 ? u(rng) : float(ABE_BitCount(mask)) / 32.0f;
            z += kind == 4 ? 0.0f : 0.5f + u(rng);
            const float zmax = z + (kind == 5 ? 1.0f : 0.0f);
            // Blue drawn first, one a statement: arguments have no order.
            const float blue = u(rng), green = u(rng), red = u(rng);
            const GFColor c(red, green, blue);
            plain.insert(plain.getPixelInfo(0, 0),
                         ABV_C::create(plain.getPMR(), z, zmax, opacity, c, i + 1, mask, area, z));
            // Built with placement new from the same kind of memory, as ABV_C::create would return
            // a plain ABV_C and both buffers would take the same way.
            general.insert(general.getPixelInfo(0, 0),
                           new (general.getPMR())
                               VirtualSample(z, zmax, opacity, c, i + 1, mask, area, z));
        }
        float oP, oG;
        const GFColor cP = plain.Look(plain.getPixelInfo(0, 0), 0, 0, oP);
        const GFColor cG = general.Look(general.getPixelInfo(0, 0), 0, 0, oG);
        const float got[] = {cP.red, cP.green, cP.blue, oP};
        const float want[] = {cG.red, cG.green, cG.blue, oG};
        // Compares the bytes, so even a different sign of zero or a rounding in the last bit
        // counts as a difference.
        EXPECT_EQ(std::memcmp(got, want, sizeof got), 0)
            << got[0] << " " << got[1] << " " << got[2] << " " << got[3] << " against " << want[0]
            << " " << want[1] << " " << want[2] << " " << want[3];
    }
}

TEST(ABufferResolve, PrioritiesAndWater)
{
    {
        // A cover sample goes in front of a plain one it interpenetrates.
        Pixel px;
        // Red runs from 1 to 3 and the cover sample from 2 to 4. By depth alone red would be in
        // front, as it starts and ends nearer; the pure blue result shows that the kind of sample
        // decides first.
        px.put(1, 3, 1.0f, kRed, 1);
        px.buffer.insert(px.p(),
                         ABV_Cover::create(px.buffer.getPMR(), 2, 4, 1.0f, kBlue, 2, ~0u, 1.0f, 2));
        float o;
        ExpectABufferColor(px.look(o), kBlue);
    }
    {
        // Red seen through five units of water of scale 10: half red, a
        // quarter of each water colour.
        ABS_PWater water(kGreen, kBlue, 10.0f);
        // The body is a local object, so it is taken out again as soon as the samples are in. What
        // follows then works without the registered body, which is the point of the check on
        // getBody below.
        A_Buffer::PutABS(&water);
        Pixel px;
        px.buffer.PutABV(
            1, 1,
            ABV_PWater::create(px.buffer.getPMR(), 0, 0, 0.0f, GFColor(), &water, ~0u, 1.0f, 0, 3));
        px.buffer.PutABV(1, 1, ABV_C::create(px.buffer.getPMR(), 5.0f, 1.0f, kRed));
        A_Buffer::RemoveABS(&water);
        px.buffer.flushCaches(0, 3); // the second waited in the insertion cache
        ASSERT_EQ(px.p()->count, 2);
        // The buffer works on its own copy of the body.
        EXPECT_NE(px.p()->elements[0]->getBody(), &water);
        float o;
        // Five units at scale 10 give 0.5: half of red comes through, and the other half is shared
        // by the two water colours at 0.25 each.
        ExpectABufferColor(px.look(o), GFColor(0.5f, 0.25f, 0.25f));
        EXPECT_NEAR(o, 1.0f, 1e-6f);
    }
}

TEST(ABufferResolve, InterpenetratingPairsAreBounded)
{
    TuningScope keep;
    // Three interpenetrating samples: the bound does not change the result.
    auto fill = [](Pixel& px, int n)
    {
        // Each range starts later and ends earlier than the one before (0 to 10, 0.1 to 9.95, 0.2
        // to 9.9), so they are nested and every pair interpenetrates. Three samples make 3 pairs,
        // twenty make 190.
        for (int i = 0; i < n; ++i)
            px.put(float(i) * 0.1f, 10.0f - float(i) * 0.05f, 0.3f,
                   GFColor(float(i % 3 == 0), float(i % 3 == 1), float(i % 3 == 2)), i + 1);
    };
    Pixel small;
    fill(small, 3);
    float o1, o2;
    A_Buffer::setPairBlendDepth(100);
    const GFColor full = small.look(o1);
    A_Buffer::setPairBlendDepth(4);
    // The setting is read at resolve time: the same list is looked at again without being
    // refilled.
    ExpectABufferColor(small.look(o2), full);
    EXPECT_NEAR(o1, o2, 1e-6f);

    // Twenty resolve at once, within the range of colours and opacities.
    Pixel many;
    fill(many, 20);
    ASSERT_EQ(many.p()->count, 20);
    float o;
    const GFColor c = many.look(o);
    // Twenty layers of 0.3 leave 0.7 to the power of 20, about 0.0008, so the opacity should be
    // close to 1. As each sample is a pure red, green or blue, the three channels together cannot
    // exceed the opacity.
    EXPECT_GT(o, 0.9f);
    EXPECT_LE(o, 1.0f + 1e-5f);
    EXPECT_LE(c.red + c.green + c.blue, 1.0f + 1e-4f);

    // Without any budget the dominant order alone.
    Pixel two;
    two.put(0, 4, 1.0f, kRed, 1);
    two.put(1, 2, 1.0f, kBlue, 2); // blue in front two thirds of the share
    // With blending of the pair the result would be 1/3 red and 2/3 blue, as in the table of
    // cases. At depth 0 the order with the larger share takes all of it.
    A_Buffer::setPairBlendDepth(0);
    ExpectABufferColor(two.look(o), kBlue);
}

TEST(ABufferResolve, BetweenTwoDepthsAndTransparencyMaps)
{
    Pixel px;
    px.put(5, 5, 1.0f, kRed, 1);
    // Transparency goes in and comes out through the same variable: 1 lets everything through and
    // 0 nothing. It is set back to 1 ahead of the later calls so that each starts from an open
    // view.
    float t = 1.0f;
    // An empty stretch: the background alone.
    ExpectABufferColor(px.buffer.lookAt(1, 1, kBlue, t, 6.0f, 6.0f, nullptr), kBlue);
    EXPECT_EQ(t, 1.0f);
    // The element inside the stretch covers the background.
    t = 1.0f;
    ExpectABufferColor(px.buffer.lookAt(1, 1, kBlue, t, 0.0f, 10.0f, nullptr), kRed);
    EXPECT_NEAR(t, 0.0f, 1e-6f);
    // A stretch that ends before it: the background.
    t = 1.0f;
    ExpectABufferColor(px.buffer.lookAt(1, 1, kBlue, t, 0.0f, 4.0f, nullptr), kBlue);
    EXPECT_NEAR(t, 1.0f, 1e-6f);

    // Transparency maps: subsample bits, and the far side plus 35 %.
    Pixel map;
    map.put(1, 3, 0.5f, kRed, 1, 0x000000FFu); // the lowest row of subsamples
    map.put(4, 4, 0.5f, kRed, 2);
    double d = -1;
    // At y = 1.9 the point misses the lowest row of subsamples, so only the second sample counts:
    // 0.8 × 0.5 = 0.4, with its depth 4 reported. At y = 1.1 both count, 0.8 × 0.5 × 0.5 = 0.2. Up
    // to depth 3.6 the second is out of reach and 0.8 remains, as it does in the empty pixel (0,
    // 0).
    EXPECT_FLOAT_EQ(map.buffer.transparencyAA(1.5, 1.9, 0.8f, 100.0, d), 0.4f);
    EXPECT_EQ(d, 4.0);
    EXPECT_FLOAT_EQ(map.buffer.transparencyAA(1.5, 1.1, 0.8f, 100.0, d), 0.2f);
    EXPECT_FLOAT_EQ(map.buffer.transparencyAA(1.5, 1.9, 0.8f, 3.6, d), 0.8f);
    EXPECT_FLOAT_EQ(map.buffer.transparencyAA(0.5, 0.5, 0.8f, 100.0, d), 0.8f);
}

TEST(ABufferLines, AntiAliasedLineSamplesGoIntoTheBuffer)
{
    GRenderer::ABufferLineSampleWriter writer = GRenderer::GetABufferLineSampleWriter();
    // Line drawing reaches the buffer through this function pointer, so it has to be set before
    // anything can be written.
    ASSERT_NE(writer, nullptr);
    A_Buffer buffer(4, 4);
    buffer.initCaches();
    // The last argument selects the class of the sample: false gives a plain one, true one that
    // carries the number before it as its id. The checks on classID below rely on this.
    writer(buffer, 2, 1, 3.0f, 0.5f, kRed, 0, false);
    writer(buffer, 2, 1, 4.0f, 0.5f, kRed, 9, true);
    writer(buffer, 7, 1, 4.0f, 0.5f, kRed, 9, true); // outside: released
    buffer.flushCaches(0, 3);
    const pixelInfo* p = buffer.getPixelInfo(2, 1);
    ASSERT_EQ(p->count, 2);
    EXPECT_EQ(p->elements[0]->classID(), ABV_C::classIDRef());
    EXPECT_EQ(p->elements[1]->classID(), ABV_id::classIDRef());
    EXPECT_EQ(static_cast<ABV_id*>(p->elements[1])->id, 9);
}

TEST(ABufferCopy, CopiesListsAndBodies)
{
    // Declared before both buffers, so it is destroyed after them; it is unregistered only once
    // the copy has been made.
    ABS_PWater water(kGreen, kBlue, 10.0f);
    A_Buffer::PutABS(&water);
    A_Buffer a(3, 3);
    a.initCaches();
    a.PutABV(1, 2, ABV_PWater::create(a.getPMR(), 0, 1, 0.5f, kRed, &water, ~0u, 1.0f, 0, 3));
    a.PutABV(1, 2, ABV_C::create(a.getPMR(), 5.0f, 1.0f, kRed));
    A_Buffer b(a);
    A_Buffer::RemoveABS(&water);
    const pixelInfo* pa = a.getPixelInfo(1, 2);
    const pixelInfo* pb = b.getPixelInfo(1, 2);
    ASSERT_EQ(pb->count, pa->count);
    // The copy owns its elements: same class and start at the same position, but different
    // objects. The bodies are duplicated as well, so neither buffer depends on the other's.
    for (short i = 0; i < pa->count; ++i)
    {
        EXPECT_NE(pb->elements[i], pa->elements[i]);
        EXPECT_EQ(pb->elements[i]->classID(), pa->elements[i]->classID());
        EXPECT_EQ(pb->elements[i]->zmin, pa->elements[i]->zmin);
    }
    EXPECT_NE(pb->elements[0]->getBody(), pa->elements[0]->getBody());
    EXPECT_NE(pb->elements[0]->getBody(), nullptr);
    float oa, ob;
    ExpectABufferColor(b.Look(pb, 1, 2, ob), a.Look(pa, 1, 2, oa));
    EXPECT_EQ(b.get_buffer_format(), 5);
    b.resize(2, 2);
    // Resizing empties the pixels and leaves getPMR null, so no element can be created from that
    // buffer at this point.
    EXPECT_EQ(b.getPixelInfo(1, 1)->count, 0);
    EXPECT_EQ(b.getPMR(), nullptr);
}

TEST(ABufferRelease, EveryWayOfFillingIsEmptiedAgain)
{
    // Emptying is skipped while no pixel took an array: each way of
    // filling pixels, first and again on the runs kept from before, must
    // leave nothing behind the emptyings a frame starts with.
    auto empty = [](A_Buffer& b)
    {
        for (long y = 0; y < b.get_height(); ++y)
            for (long x = 0; x < b.get_width(); ++x)
                if (b.getPixelInfo(x, y)->count != 0 || b.getPixelInfo(x, y)->elements)
                    return false;
        return true;
    };
    // Inserts n thin transparent samples into row 1, one unit apart and on different surfaces, so
    // none is glued or cut and the list really grows.
    auto put = [](A_Buffer& b, long x, long n)
    {
        for (long k = 0; k < n; ++k)
            b.insert(b.getPixelInfo(x, 1), ABV_C::create(b.getPMR(), 1.0f + k, 1.0f + k, 0.5f, kRed,
                                                         k + 1, ~0u, 1.0f, 1.0f + k));
    };
    A_Buffer source(4, 3);
    source.initCaches();
    put(source, 2, 3);
    // The packed size is asked for first to allocate the line, and packHLine has to fill exactly
    // that many bytes. The same bytes then serve to fill the other buffers.
    std::vector<char> line(size_t(source.sizeOfHLine(1)));
    ASSERT_EQ(source.packHLine(1, line.data()), long(line.size()));
    struct Way
    {
        const char* what;
        std::function<void(A_Buffer&)> fill;
    };
    // The functions hold references to source and line, both of which outlive them. Each way gives
    // a pixel its array by a different route: first insert, growth, unpacking and assignment.
    const Way ways[] = {
        {"one sample", [&](A_Buffer& b) { put(b, 1, 1); }},
        {"a list that grows", [&](A_Buffer& b) { put(b, 1, 40); }},
        {"a line unpacked", [&](A_Buffer& b) { b.unpackHLine(1, line.data(), long(line.size())); }},
        {"a copy", [&](A_Buffer& b) { b = source; }},
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.what);
        A_Buffer b(4, 3);
        // The second round refills the same buffer after it has been emptied, which catches a
        // record of filled pixels that is right only for a new buffer.
        for (int round = 0; round < 2; ++round)
        {
            b.initCaches();
            way.fill(b);
            // Without this a way that stored nothing would pass the checks for emptiness below.
            ASSERT_FALSE(empty(b));
            b.FillColor(RGB_Color(0, 0, 0));
            EXPECT_TRUE(empty(b));
            b.FillDepth(Z_Buffer::EmptyDepth);
            EXPECT_TRUE(empty(b));
        }
    }
}

// Eight rendering threads share one buffer, each in its own columns; the
// pools and counters are shared.
TEST(ABufferThreads, EightThreadsInsertIntoDisjointColumns)
{
    A_Buffer buffer(64, 16);
    buffer.initCaches();
    std::vector<std::thread> threads;
    std::vector<int> kept(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&buffer, &kept, t]()
            {
                std::mt19937 rng(77 + t);
                std::uniform_real_distribution<float> depth(0.0f, 50.0f);
                for (int i = 0; i < 20000; ++i)
                {
                    // Thread 3, for example, stays in columns 24 to 31. No two threads touch the
                    // same pixel, so what is tested under contention is what they share through
                    // the buffer.
                    const long x = t * 8 + long(rng() % 8), y = long(rng() % 16);
                    const float z = depth(rng);
                    ABV_C* e = nullptr;
                    if (rng() % 4 == 0)
                        e = ABV_id::create(buffer.getPMR(), z, 0.5f, kRed, 0, long(rng() % 3));
                    else
                    {
                        // The mask, the surface, then the opacity: one a
                        // statement, as arguments have no order.
                        const unsigned long mask = rng();
                        // Surfaces run from -20 to 19, so returning surfaces, both signs and zero
                        // occur and gluing happens alongside inserting and cutting.
                        const long surface = long(rng() % 40) - 20;
                        const float opacity = rng() % 6 ? 0.4f : 1.0f;
                        e = ABV_C::create(buffer.getPMR(), z, z + 1.0f, opacity, kGreen, surface,
                                          mask, 1.0f, z);
                    }
                    kept[size_t(t)] += buffer.insert(buffer.getPixelInfo(x, y), e);
                }
                // Resolves its own columns while other threads may still be inserting into theirs.
                for (long x = t * 8; x < t * 8 + 8; ++x)
                    for (long y = 0; y < 16; ++y)
                    {
                        float o;
                        buffer.Look(buffer.getPixelInfo(x, y), x, y, o);
                    }
            });
    // All threads must have ended before the lists and the total are read, and before the locals
    // they refer to go away.
    for (std::thread& th : threads)
        th.join();
    long used = 0;
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 64; ++x)
        {
            const pixelInfo* p = buffer.getPixelInfo(x, y);
            ASSERT_TRUE(Sorted(p));
            used += p->count;
        }
    // A lost update of the shared counter by any thread would show up as a difference from the
    // counted elements.
    EXPECT_EQ(buffer.getTotUsed(), used);
    EXPECT_GT(used, 64 * 16);
}

// The atmosphere's filters see the camera of the buffer that resolves,
// whichever thread it runs on.
TEST(ABufferResolve, AtmosphereSeesTheResolvingBuffersCamera)
{
    // Records the projector passed to each call and halves the colour, so the test sees both that
    // the filter ran and for which buffer.
    class CameraFilter : public ABF
    {
    public:
        CameraFilter() { Disable(false); }
        void modify(FilterLocalParameters& p) const override
        {
            seen.push_back(p.projector);
            p.output.color = p.output.color * 0.5f;
        }
        // Mutable because modify is const. It needs no lock: the second thread starts after the
        // first resolve and is joined before the list is read.
        mutable std::vector<const Projector*> seen;
    };
    CameraFilter fog;
    ABS_F::the_atmosfere->second_filters.insert(&fog);
    A_Buffer a(2, 2), b(2, 2);
    a.set_fill(kRed, 1.0f, 10.0f);
    float o;
    // The pixel holds no element, so it is the opaque red fill that passes through the filter and
    // comes out at half strength.
    ExpectABufferColor(a.Look(a.getPixelInfo(0, 0), 0, 0, o), GFColor(0.5f, 0, 0));
    std::thread(
        [&b]()
        {
            float ob;
            b.Look(b.getPixelInfo(1, 1), 1, 1, ob);
        })
        .join();
    // The lists hold a pointer to a local filter, which therefore has to leave them before the
    // test ends.
    ABS_F::the_atmosfere->second_filters.remove_all();
    // Exactly one call for each resolve, the first from this thread and the second from the other
    // one.
    ASSERT_EQ(fog.seen.size(), 2u);
    EXPECT_EQ(fog.seen[0], &a.getProjector());
    EXPECT_EQ(fog.seen[1], &b.getProjector());
}

TEST(ABufferResolve, AFilterJoiningTheAtmosphereActsFromTheNextResolve)
{
    class Halving : public ABF
    {
    public:
        Halving() { Disable(false); }
        void modify(FilterLocalParameters& p) const override
        {
            p.output.color = p.output.color * 0.5f;
        }
    };
    A_Buffer a(1, 1);
    a.set_fill(kBlue, 1.0f, 50.0f);
    // Covers half the pixel at opacity 0.5, so sample and fill both contribute: red 0.5 × 0.5 =
    // 0.25 and blue 1 - 0.25 = 0.75 unfiltered. A filter has to reach both parts to lower both
    // channels.
    a.insert(a.getPixelInfo(0, 0),
             ABV_C::create(a.getPMR(), 5, 5, 0.5f, GFColor(1, 1, 0), 1, 0x0000FFFFu, 0.5f, 5));
    float o0, o1, o2;
    const GFColor before = a.Look(a.getPixelInfo(0, 0), 0, 0, o0);
    Halving fog;
    for (ABFList* list :
         {&ABS_F::the_atmosfere->first_filters, &ABS_F::the_atmosfere->second_filters})
    {
        list->insert(&fog);
        const GFColor with = a.Look(a.getPixelInfo(0, 0), 0, 0, o1);
        list->remove_all();
        // Tests for a clear drop instead of an exact half, so the same check serves both filter
        // lists.
        EXPECT_LT(with.red, before.red * 0.75f);
        EXPECT_LT(with.blue, before.blue * 0.75f);
        // Exact equality, since taking the filter out must bring back the very same resolve and
        // not one that still remembers the filter.
        const GFColor after = a.Look(a.getPixelInfo(0, 0), 0, 0, o2);
        EXPECT_EQ(after.red, before.red);
        EXPECT_EQ(after.green, before.green);
        EXPECT_EQ(after.blue, before.blue);
        EXPECT_EQ(o2, o0);
    }
}

// Pixels holding one plain sample alone share its resolve while a scope
// lives, only where the atmosphere looks at nothing but the sample (a
// distance fog): runs of equal samples, samples that differ only in depth, in
// coverage or behind a translucent one, and told colours are drawn to the
// bits and depths of the buffer that resolves every pixel, whatever
// filters the atmosphere holds.
TEST(ABufferResolve, LoneSamplesShareResolvesOnlyWhereThePixelDoesNotShow)
{
    // Its effect depends on the column: factor 1 at x = 0 and 0.5 at x = 20. Equal samples in
    // different columns thus have different results, and one resolve must not stand for another.
    class ColumnTint : public ABF
    {
    public:
        void modify(FilterLocalParameters& p) const override
        {
            p.output.color = p.output.color * (1.0f / (1.0f + 0.05f * float(p.output.x)));
        }
    };
    FogShadik fog(100.0, 1000.0, GFColor(0.6f, 0.7f, 0.8f));
    ColumnTint tint;
    // The last field is whether sharing is expected. It is false only where the tint is enabled; a
    // tint that is in the list but switched off does not prevent sharing.
    struct Case
    {
        const char* name;
        bool fog, tint, tintOn, shared;
    };
    const Case cases[] = {
        {"no filter", false, false, false, true},
        {"a distance fog", true, false, false, true},
        {"a fog and a filter that sees the pixel", true, true, true, false},
        {"a fog and that filter switched off", true, true, false, true},
    };
    constexpr long W = 24, H = 10;
    for (const Case& c : cases)
    {
        fog.Disable(!c.fog);
        tint.Disable(!c.tintOn);
        if (c.fog)
            ABS_F::the_atmosfere->second_filters.insert(&fog);
        if (c.tint)
            ABS_F::the_atmosfere->first_filters.insert(&tint);
        // Two pairs: one takes samples and resolves them from its lists, the other stays empty and
        // asks ResolveAlone. In each pair only the second buffer gets a scope that shares.
        A_Buffer full(W, H), shared(W, H), emptyFull(W, H), emptyShared(W, H);
        long reused = 0;
        for (A_Buffer* a : {&full, &shared, &emptyFull, &emptyShared})
        {
            a->FillBuffer(RGB_Color(9, 19, 29), A_Buffer::FarDepth);
            a->set_fill(GFColor(0.1f, 0.2f, 0.3f), 1.0f, 2000.0f);
            a->initCaches();
            const bool sharing = a == &shared || a == &emptyShared;
            // A null buffer gives a scope that shares nothing, so all four go through the same
            // code. It has to live until after flushCaches, as samples still waiting are put in
            // there.
            const A_Buffer::LoneResolves scope(sharing ? a : nullptr);
            EXPECT_EQ(scope.shared(), sharing && c.shared) << c.name;
            for (long y = 0; y < H; ++y)
                for (long x = 0; x < W; ++x)
                {
                    // Blue changes with each row, so equal samples occur only within a row. The
                    // depth switches every three columns between 50 to 59 and 400, which gives
                    // short runs and samples that differ in depth alone.
                    const RGB_Color rgb(uint8_t(40 + 10 * (y / 3)), 90, uint8_t(200 - y));
                    const float z = x % 6 < 3 ? 50.0f + float(y) : 400.0f;
                    if (a == &emptyFull || a == &emptyShared)
                    {
                        // The colour is asked for first, while the pixel is still empty, and then
                        // drawn, so that the final comparison covers told colours too.
                        RGB_Color told;
                        ASSERT_TRUE(a->ResolveAlone(x, y, z, rgb, &told));
                        a->PutPixel(x, y, 1.0f, told);
                        continue;
                    }
                    // The left half of the row gets fully covering samples, the right half ones
                    // that cover 16 of 32 subsamples, so the fill shows through there.
                    if (x < W / 2)
                        a->PutPixel(x, y, z, rgb);
                    else
                        a->PutAAPixel(x, y, z, GFColor(rgb), 1.0f, z, z, 0.5f, 0x0000FFFFu, 0);
                    // Puts a translucent sample in front in columns 5, 12 and 19 of even rows.
                    // These pixels hold more than one sample and may not take a result made for a
                    // lone one.
                    if (x % 7 == 5 && y % 2 == 0)
                        a->PutGFPixel(x, y, 10.0f, kGreen, 0.5f);
                }
            a->flushCaches(0, W - 1);
            // Read while the scope is still alive, and added up over both sharing buffers; the two
            // scopes without a buffer are included in the sum as well.
            reused += scope.reused();
        }
        if (c.shared)
            EXPECT_GT(reused, W * H / 2) << c.name;
        else
            EXPECT_EQ(reused, 0) << c.name;
        for (const auto& [one, other] : {std::pair{&full, &shared}, {&emptyFull, &emptyShared}})
            for (long y = 0; y < H; ++y)
                for (long x = 0; x < W; ++x)
                {
                    const RGBA_Color a = one->get_rgba(int(x), int(y));
                    const RGBA_Color b = other->get_rgba(int(x), int(y));
                    ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue &&
                                a.alpha == b.alpha)
                        << c.name << ", pixel " << x << "," << y;
                    // The qualified name calls the depth function of Z_Buffer itself, past any
                    // version that A_Buffer may have.
                    ASSERT_EQ(one->Z_Buffer::GetDepth(x, y), other->Z_Buffer::GetDepth(x, y))
                        << c.name << ", pixel " << x << "," << y;
                }
        // An opaque sample over the fill leaves the pixel opaque: no
        // transparency in the picture's fourth byte, shared or not.
        for (const A_Buffer* a : {&full, &shared})
            EXPECT_EQ(a->get_rgba(0, 0).alpha, 0) << c.name;
        // Emptied after every case, because the next one inserts the same two filters again and
        // decides afresh which of them take part.
        ABS_F::the_atmosfere->first_filters.remove_all();
        ABS_F::the_atmosfere->second_filters.remove_all();
    }
}

// A pixel that holds nothing tells what an opaque sample put there alone
// shows once drawn, through the atmosphere, to the bits the picture gets;
// a pixel that holds something, or whose column has an element waiting, is
// not told, and asking changes nothing.
TEST(ABufferResolve, ASampleAloneResolvesAsPutAndDrawn)
{
    // Depends on distance and column, so an answer worked out for the wrong depth or pixel shows.
    // At distance 1000 and x = 0, f is 0.5: half the sample's colour and half the fog's.
    class DepthFog : public ABF
    {
    public:
        DepthFog() { Disable(false); }
        void modify(FilterLocalParameters& p) const override
        {
            const float f = 1.0f / (1.0f + p.output.distance * 0.001f + float(p.output.x) * 0.01f);
            p.output.color = p.output.color * f + GFColor(0.3f, 0.4f, 0.5f) * (1.0f - f);
        }
    };
    DepthFog fog;
    ABS_F::the_atmosfere->second_filters.insert(&fog);
    constexpr long W = 8, H = 40;
    A_Buffer drawn(W, H), asked(W, H);
    for (A_Buffer* a : {&drawn, &asked})
    {
        a->FillBuffer(RGB_Color(9, 9, 9), A_Buffer::FarDepth);
        a->initCaches();
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> depth(1.0f, 2e6f);
    int told = 0;
    for (long y = 0; y < H; ++y)
        for (long x = 0; x < W; ++x)
        {
            const RGB_Color c(byte(random), byte(random), byte(random));
            const float z = depth(random);
            RGB_Color alone;
            // Without a place for the colour the call only answers whether it could be told.
            // Neither this nor the next call may leave an element in the pixel.
            ASSERT_TRUE(asked.ResolveAlone(x, y, z, c, nullptr));
            ASSERT_TRUE(asked.ResolveAlone(x, y, z, c, &alone));
            EXPECT_EQ(asked.getPixelInfo(x, y)->count, 0);
            drawn.PutPixel(x, y, z, c);
            // Brings the sample into its pixel before it is read back, as it might still wait in
            // the column's cache.
            drawn.flushCaches(x, x);
            const RGB_Color put = drawn.GetPixel(x, y);
            EXPECT_EQ(alone.red, put.red) << x << "," << y;
            EXPECT_EQ(alone.green, put.green) << x << "," << y;
            EXPECT_EQ(alone.blue, put.blue) << x << "," << y;
            // Counts results that differ from the background (9, 9, 9), so that two pictures left
            // at their background could not pass as equal.
            told += alone.red != 9 || alone.green != 9 || alone.blue != 9;
            RGB_Color again;
            // The same question is refused now that the pixel holds the sample just drawn.
            EXPECT_FALSE(drawn.ResolveAlone(x, y, z, c, &again));
        }
    EXPECT_GT(told, W * H / 2);
    // An element waiting in a column's insertion cache: no pixel of the
    // column is told.
    A_Buffer waiting(2, 2);
    waiting.initCaches();
    waiting.PutPixel(0, 1, 5.0f, RGB_Color(1, 2, 3));
    waiting.PutAAPixel(0, 1, 6.0f, kRed, 0.5f, 6.0f, 6.0f, 1.0f, ~0u, 3);
    RGB_Color out;
    // Two samples went to this pixel but only one is in its list, so the other is still waiting.
    // That blocks the empty pixel (0, 0) in the same column, while column 1 can still be told; x =
    // 2 lies outside the buffer and is refused.
    EXPECT_EQ(waiting.getPixelInfo(0, 1)->count, 1);
    EXPECT_FALSE(waiting.ResolveAlone(0, 0, 1.0f, RGB_Color(1, 2, 3), &out));
    EXPECT_TRUE(waiting.ResolveAlone(1, 0, 1.0f, RGB_Color(1, 2, 3), &out));
    EXPECT_FALSE(waiting.ResolveAlone(2, 0, 1.0f, RGB_Color(1, 2, 3), &out));
    ABS_F::the_atmosfere->second_filters.remove_all();
}
