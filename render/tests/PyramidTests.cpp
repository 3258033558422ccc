/*
 * Checks a depth buffer that keeps coarser levels above its pixels, where a cell of level n holds
 * the farthest depth of the pixels in a square of side 2^n. Two brute-force helpers recompute
 * cells and rectangle answers from the raw pixels, and the tests compare these with what the
 * levels report after writes, fills, copies, streaming, resizing and unpacking. The rectangle
 * query is true when each covered pixel is strictly nearer than the given depth, so a stale cell
 * would show up as a wrong answer. The minimum side length is a static setting, which the tests
 * share.
 */
#include "render/Pyramidal_Z_Buffer.h"

#include "base/pstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

namespace
{
constexpr float Empty = Z_Buffer::EmptyDepth;

/// Reaches the protected parts for the tests.
class Pyramid : public Pyramidal_Z_Buffer
{
public:
    using Pyramidal_Z_Buffer::get_optimal_start_level;
    using Pyramidal_Z_Buffer::Pyramidal_Z_Buffer;
};

/// The farthest depth of the pixels under a cell, by brute force.
float BruteCell(const Z_Buffer& z, int level, int cx, int cy)
{
    float v = -Empty;
    // Rows run along x here: getRows() is the width and the first index of z is x.
    const long w = z.getRows(), h = z.getCols();
    // Cells on the far edges may cover fewer pixels, hence the clamps. In a 5 x 3 buffer, level 1
    // cell (2,1) spans x 4 to 5 and y 2 to 3, but only pixel (4,2) exists.
    for (long x = long(cx) << level; x < std::min(w, long(cx + 1) << level); ++x)
        for (long y = long(cy) << level; y < std::min(h, long(cy + 1) << level); ++y)
            v = std::max(v, z[x][y]);
    return v;
}

// Compares each cell with the pixels themselves, not with its child cells, so an error passed up
// from a lower level is caught too. A failed ASSERT returns from this helper only; the calling
// test goes on. With fewer than two levels nothing is compared.
void ExpectInvariant(const Pyramidal_Z_Buffer& z)
{
    long w = z.getRows(), h = z.getCols();
    for (int level = 1; level < z.get_n_levels(); ++level)
    {
        // Halving rounds up, so an odd last column or row keeps a cell of its own: 37, 19, 10, 5,
        // 3, 2, 1.
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                ASSERT_EQ(z.depth_at_level(level, x, y), BruteCell(z, level, x, y))
                    << "level " << level << " cell " << x << "," << y;
    }
}

// Clips the rectangle to the buffer first, so one with no pixel inside gives true. The far edges
// are summed as long so that they can't overflow int.
bool BruteClipped(const Z_Buffer& z, const GRect& r, float depth)
{
    for (long x = std::max(0, r.x); x < std::min<long>(z.getRows(), long(r.x) + r.w); ++x)
        for (long y = std::max(0, r.y); y < std::min<long>(z.getCols(), long(r.y) + r.h); ++y)
            if (!(z[x][y] < depth))
                return false;
    return true;
}
} // namespace

TEST(PyramidalZBuffer, LevelCountsAndStartLevels)
{
    // The count is one plus the halvings, rounded up, that bring the longer side to 1: 5, 3, 2, 1
    // makes four levels. A 0 x 0 buffer still has one.
    struct Case
    {
        int w, h, levels;
    } cases[] = {{640, 480, 11}, {1024, 768, 11}, {5, 3, 4}, {2, 2, 2}, {1, 1, 1}, {0, 0, 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(Pyramidal_Z_Buffer::get_optimal_level_for(c.w, c.h), c.levels)
            << c.w << "x" << c.h;
        Pyramidal_Z_Buffer z(c.w, c.h);
        EXPECT_EQ(z.get_n_levels(), c.levels);
        EXPECT_TRUE(z.check_level(c.levels - 1));
        EXPECT_FALSE(z.check_level(c.levels));
        EXPECT_FALSE(z.check_level(-1));
    }
    Pyramid z(640, 480);
    // The expected values fit floor(log2(longer side)) - 1: 100 gives 6 - 1 = 5, and 3 gives 1 - 1
    // = 0.
    EXPECT_EQ(z.get_optimal_start_level(GRect(0, 0, 100, 20)), 5);
    EXPECT_EQ(z.get_optimal_start_level(GRect(0, 0, 4, 4)), 1);
    EXPECT_EQ(z.get_optimal_start_level(GRect(0, 0, 3, 3)), 0);
    // First and last pixels are shifted, not the width: x 5 to 14 becomes cells 1 to 3, so width
    // 3, and y 3 to 4 becomes 0 to 1, so height 2.
    EXPECT_EQ(Pyramidal_Z_Buffer::filter_to_level(2, GRect(5, 3, 10, 2)), GRect(1, 0, 3, 2));

    Pyramidal_Z_Buffer::SetBufferMinSideLength(1000);
    Pyramidal_Z_Buffer single(500, 500);
    // Put back before anything else is built, as later tests expect full pyramids. The buffer
    // already made keeps its single level.
    Pyramidal_Z_Buffer::SetBufferMinSideLength(1);
    EXPECT_EQ(single.get_n_levels(), 1);
    single.SetDepth(10, 10, 1.0f);
    EXPECT_FALSE(single.clipped_by_depth(GRect(0, 0, 500, 500), 2.0f));
    EXPECT_TRUE(single.clipped_by_depth(GRect(10, 10, 1, 1), 2.0f));
}

TEST(PyramidalZBuffer, SmallBuffersFollowTheirPixels)
{
    Pyramidal_Z_Buffer z(2, 2);
    z.FillDepth(5.0f);
    z.SetDepth(0, 0, 1.0f);
    EXPECT_EQ(z.depth_at_level(1, 0, 0), 5.0f);
    // The top cell may fall only once the last of its four pixels has come nearer; until then a
    // remaining 5 holds it up.
    z.SetDepth(1, 0, 1.0f);
    z.SetDepth(0, 1, 1.0f);
    z.SetDepth(1, 1, 1.0f);
    EXPECT_EQ(z.depth_at_level(1, 0, 0), 1.0f);
    z.SetDepth(1, 1, 9.0f);
    EXPECT_EQ(z.depth_at_level(1, 0, 0), 9.0f);
    // Outside: nothing changes.
    z.SetDepth(-1, 0, 100.0f);
    z.SetDepth(2, 0, 100.0f);
    EXPECT_EQ(z.depth_at_level(1, 0, 0), 9.0f);

    Pyramidal_Z_Buffer odd(5, 3);
    ASSERT_EQ(odd.get_n_levels(), 4);
    odd.FillDepth(0.0f);
    odd.SetDepth(4, 0, 2.0f);
    odd.SetDepth(4, 1, 3.0f);
    odd.SetDepth(4, 2, 7.0f);
    EXPECT_EQ(odd.depth_at_level(1, 2, 0), 3.0f);
    EXPECT_EQ(odd.depth_at_level(1, 2, 1), 7.0f);
    EXPECT_EQ(odd.depth_at_level(3, 0, 0), 7.0f);
    ExpectInvariant(odd);
}

TEST(PyramidalZBuffer, EmptyAndFilledBuffers)
{
    Pyramidal_Z_Buffer z(640, 480);
    ExpectInvariant(z);
    EXPECT_FALSE(z.clipped_by_depth(GRect(13, 17, 200, 100), 1e30f));
    z.FillDepth(1.0f);
    EXPECT_TRUE(z.clipped_by_depth(GRect(0, 0, 640, 480), 2.0f));
    EXPECT_FALSE(z.clipped_by_depth(GRect(0, 0, 640, 480), 1.0f)); // equal is not nearer
    // Partly outside: the part inside counts; wholly outside: true.
    EXPECT_TRUE(z.clipped_by_depth(GRect(600, 400, 100, 100), 2.0f));
    EXPECT_TRUE(z.clipped_by_depth(GRect(700, 0, 10, 10), 0.5f));
    // ClearBuffer reaches the levels through FillDepth.
    z.ClearBuffer(RGB_Color());
    EXPECT_EQ(z.depth_at_level(5, 3, 3), Empty);

    // A 4 x 4 rectangle all nearer but one pixel on its edge.
    Pyramidal_Z_Buffer q(64, 64);
    q.FillDepth(1.0f);
    q.SetDepth(21, 10, 6.0f);
    // The rectangle covers x 18 to 21 and so includes the far pixel at 21. Moved left by one it
    // ends at 20, yet level 1 cell 10 covers both 20 and 21, so the right answer needs a look at
    // the pixels below that cell.
    EXPECT_FALSE(q.clipped_by_depth(GRect(18, 10, 4, 4), 5.0f));
    EXPECT_TRUE(q.clipped_by_depth(GRect(18, 10, 4, 4), 6.5f));
    EXPECT_TRUE(q.clipped_by_depth(GRect(17, 10, 4, 4), 5.0f));
}

// Random depth writes by every drawing path keep every cell the maximum of
// its children, and the rectangle test equals the brute-force answer.
TEST(PyramidalZBuffer, RandomUpdatesAndTestsAgreeWithBruteForce)
{
    std::mt19937 rng(20261216);
    // An odd size, a power of two, and a strip whose short side stays at 1 while the other still
    // halves.
    for (const auto& size : {std::pair{37, 23}, std::pair{64, 64}, std::pair{1, 9}})
    {
        const int w = size.first, h = size.second;
        Pyramidal_Z_Buffer z(w, h);
        // Coordinates reach three pixels past each edge, so writes outside the buffer are
        // exercised as well.
        std::uniform_int_distribution<int> px(-3, w + 2), py(-3, h + 2), op(0, 4);
        std::uniform_real_distribution<float> depth(0.0f, 100.0f);
        for (int step = 0; step < 400; ++step)
        {
            // Every call's numbers drawn from its last argument to its first,
            // one a statement: arguments have no order of their own.
            switch (op(rng))
            {
            case 0:
            case 1:
            {
                const float d = depth(rng);
                const int y = py(rng), x = px(rng);
                z.SetDepth(x, y, d);
                break;
            }
            case 2:
            {
                const float d = depth(rng);
                const int y = py(rng), x = px(rng);
                z.PutPixel(x, y, d, RGB_Color(1, 2, 3));
                break;
            }
            case 3:
            {
                const float d1 = depth(rng);
                const int x1 = px(rng);
                const float d0 = depth(rng);
                const int y = py(rng), x0 = px(rng);
                // The ends are drawn independently, so x0 may lie to the right of x1.
                z.HLine(x0, y, d0, x1, d1, RGB_Color(), false);
                break;
            }
            default:
            {
                const float d2 = depth(rng);
                const int y2 = py(rng), x2 = px(rng);
                const float d1 = depth(rng);
                const int y1 = py(rng), x1 = px(rng);
                const float d0 = depth(rng);
                const int y0 = py(rng), x0 = px(rng);
                z.FillTriangle(x0, y0, d0, x1, y1, d1, x2, y2, d2, RGB_Color(), false);
                break;
            }
            }
            if (step % 50 == 0)
            {
                const int y = py(rng), x = px(rng);
                z.SetDepth(x, y, Empty); // a far write lowers nothing wrongly
            }
        }
        ExpectInvariant(z);
        // Rectangles may hang over an edge or miss the buffer altogether, but are never empty,
        // since sides start at 1.
        std::uniform_int_distribution<int> rx(-10, w + 5), ry(-10, h + 5),
            rs(1, std::max(w, h) + 10);
        for (int i = 0; i < 2000; ++i)
        {
            const int height = rs(rng), width = rs(rng), top = ry(rng), left = rx(rng);
            const GRect r(left, top, width, height);
            const float d = depth(rng) + 10.0f;
            ASSERT_EQ(z.clipped_by_depth(r, d), BruteClipped(z, r, d))
                << r.x << "," << r.y << " " << r.w << "x" << r.h << " at " << d;
        }
    }
}

TEST(PyramidalZBuffer, CopiesStreamsAndResizes)
{
    Pyramidal_Z_Buffer z(9, 7);
    z.FillDepth(4.0f);
    z.SetDepth(8, 6, 2.0f);
    z.SetDepth(3, 3, 11.0f);

    Pyramidal_Z_Buffer copy(z);
    copy.SetDepth(3, 3, 1.0f);
    // The 11 at (3,3) alone decides the top cell, so lowering it in the copy would show here if
    // both used the same levels.
    EXPECT_EQ(z.depth_at_level(z.get_n_levels() - 1, 0, 0), 11.0f); // levels not shared
    ExpectInvariant(copy);

    Z_Buffer plain(3, 2);
    plain.SetDepth(1, 1, 8.0f);
    Pyramidal_Z_Buffer fromPlain(plain);
    EXPECT_EQ(fromPlain.get_n_levels(), 3);
    ExpectInvariant(fromPlain);
    copy = plain; // another size: rebuilt
    EXPECT_EQ(copy.get_n_levels(), 3);
    ExpectInvariant(copy);

    ompstream os;
    os.writeStreamablePointer(&z, true);
    // Built with an explicit length because the stream is binary and may hold zero bytes.
    const std::string bytes(os.buffer(), size_t(os.length()));
    impstream is(bytes.data(), long(bytes.size()));
    std::unique_ptr<Z_Buffer> back(is.readPointer<Z_Buffer>());
    // Read through the base type, so the cast proves that the stream restored the derived class.
    // The pointer is borrowed; back owns the object.
    auto* read = dynamic_cast<Pyramidal_Z_Buffer*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->get_buffer_format(), 4);
    for (long x = 0; x < 9; ++x)
        for (long y = 0; y < 7; ++y)
            ASSERT_EQ(read->GetDepth(x, y), z.GetDepth(x, y));
    EXPECT_EQ(read->get_n_levels(), z.get_n_levels());
    ExpectInvariant(*read);

    // Made by name: no pyramid until read.
    std::unique_ptr<GRTTIObject> made(Pyramidal_Z_Buffer::gMetaClass_.buildObject());
    ASSERT_NE(made, nullptr);
    auto* bare = static_cast<Pyramidal_Z_Buffer*>(made->cast_to_(Pyramidal_Z_Buffer::gTypeInfo_));
    ASSERT_NE(bare, nullptr);
    // Unlike a 0 x 0 buffer built by size, this one has no levels at all, and the query must cope
    // with that.
    EXPECT_EQ(bare->get_n_levels(), 0);
    EXPECT_TRUE(bare->clipped_by_depth(GRect(0, 0, 4, 4), 1.0f));

    ompstream payload;
    z.write(payload);
    ASSERT_GT(payload.length(), 1);
    EXPECT_EQ(payload.buffer()[0], 0);

    // Same size: still rebuilt and refiltered.
    z.resize(9, 7);
    ExpectInvariant(z);
    z.resize(20, 3);
    EXPECT_EQ(z.get_n_levels(), 6);
    ExpectInvariant(z);

    // Packed form: the levels follow the unpacked depths.
    std::vector<char> packed(size_t(read->SizeOf()));
    read->Pack(packed.data());
    Pyramidal_Z_Buffer unpacked(2, 2);
    unpacked.Unpack(packed.data());
    EXPECT_EQ(unpacked.get_n_levels(), 5);
    ExpectInvariant(unpacked);
}
