/*
 * Maintains coarser depth matrices above a depth buffer so that a rectangle can be judged hidden
 * without reading all its pixels. Wholesale changes call build_pyramid to size the levels and then
 * update_filtration to fill them from the bottom up, while a single pixel change climbs through
 * update_filtration_at. clipped_by_depth picks a starting level and descends only where a cell
 * leaves the answer open. Matrices are indexed [x][y], so getRows is the width and getCols the
 * height.
 */
#include "render/Pyramidal_Z_Buffer.h"

#include "render/RendModule.h"

#include "base/pstream.h"

#include <algorithm>
#include <atomic>

namespace
{
// Both settings are shared by all buffers. Relaxed access is enough because no other data is
// published through them. The setters store any value and the code that uses it clamps it. A
// pyramid already built keeps its level count until the next build_pyramid.
std::atomic<int> g_bufferMinSide{1};
std::atomic<int> g_rectMinSide{3};
} // namespace

G_IMPLEMENT_META_BUILDER(Pyramidal_Z_Buffer, Z_Buffer, &g_hRendModule,
                         &Pyramidal_Z_Buffer::BuildByName)

GRTTIObject* Pyramidal_Z_Buffer::BuildByName()
{
    // The constructor makes one level even at 0 x 0, so the pyramid is freed again to reach
    // m_nLevels == 0, the state in which clipped_by_depth scans pixels.
    auto* z = new Pyramidal_Z_Buffer(0, 0, AbstractImage::RGB);
    z->free_pyramid();
    return static_cast<PixelMap*>(z);
}

// --- life --------------------------------------------------------------------------------

Pyramidal_Z_Buffer::Pyramidal_Z_Buffer(long width, long height, AbstractImage::MapFormat format)
    : Z_Buffer(width, height, format)
{
    build_pyramid();
    update_filtration();
}

Pyramidal_Z_Buffer::Pyramidal_Z_Buffer(const Z_Buffer& other) : Z_Buffer(other)
{
    build_pyramid();
    update_filtration();
}

// The levels are held by unique_ptr and cannot be copied, so the base copies the depths and this
// buffer derives its own levels from them.
Pyramidal_Z_Buffer::Pyramidal_Z_Buffer(const Pyramidal_Z_Buffer& other) : Z_Buffer(other)
{
    build_pyramid();
    update_filtration();
}

Pyramidal_Z_Buffer& Pyramidal_Z_Buffer::operator=(const Pyramidal_Z_Buffer& other)
{
    // The cast selects the Z_Buffer overload; without it this operator would call itself without
    // end.
    return *this = static_cast<const Z_Buffer&>(other);
}

Pyramidal_Z_Buffer& Pyramidal_Z_Buffer::operator=(const Z_Buffer& other)
{
    if (&other == this)
        return *this;
    // Must be read before the base assignment, after which both sizes agree and a change can no
    // longer be seen.
    const bool resized = other.PixelMap::get_width() != PixelMap::get_width() ||
                         other.PixelMap::get_height() != PixelMap::get_height();
    Z_Buffer::operator=(other);
    // The second condition covers a buffer whose pyramid was freed: its size may match while it
    // has no levels to filter into.
    if (resized || m_nLevels == 0)
        build_pyramid();
    update_filtration();
    return *this;
}

Pyramidal_Z_Buffer::~Pyramidal_Z_Buffer()
{
    free_pyramid();
}

GStreamable* Pyramidal_Z_Buffer::clone() const
{
    return new Pyramidal_Z_Buffer(*this);
}

GStreamable* Pyramidal_Z_Buffer::clone(bool) const
{
    return clone();
}

int Pyramidal_Z_Buffer::get_buffer_format() const
{
    return BF_Pyramidal_Z_Buffer;
}

// --- settings ----------------------------------------------------------------------------

int Pyramidal_Z_Buffer::GetBufferMinSideLength()
{
    return g_bufferMinSide.load(std::memory_order_relaxed);
}

void Pyramidal_Z_Buffer::SetBufferMinSideLength(int length)
{
    g_bufferMinSide.store(length, std::memory_order_relaxed);
}

int Pyramidal_Z_Buffer::GetRectMinSideLength()
{
    return g_rectMinSide.load(std::memory_order_relaxed);
}

void Pyramidal_Z_Buffer::SetRectMinSideLength(int length)
{
    g_rectMinSide.store(length, std::memory_order_relaxed);
}

// --- the pyramid -------------------------------------------------------------------------

int Pyramidal_Z_Buffer::get_optimal_level_for(int width, int height)
{
    // A minimum side below 1 would never end the halving of a side of 1.
    const int minSide = std::max(1, GetBufferMinSideLength());
    // Halving rounds up, so a side of 5 goes 5, 3, 2, 1 and gives 4 levels at the default minimum
    // of 1. A size of 0 x 0 still gives 1.
    int c = std::max(width, height);
    int count = 1;
    while (c > minSide)
    {
        c = (c + 1) >> 1;
        ++count;
    }
    return count;
}

void Pyramidal_Z_Buffer::free_pyramid()
{
    m_levels.clear();
    m_nLevels = 0;
}

void Pyramidal_Z_Buffer::allocate_pyramid()
{
    // free_pyramid also zeroes m_nLevels, so the wanted count is saved across the call.
    const long levels = m_nLevels;
    free_pyramid();
    m_nLevels = levels;
    if (m_nLevels <= 0)
        return;
    long w = getRows(), h = getCols();
    for (long i = 1; i < m_nLevels; ++i)
    {
        // Rounds up like get_optimal_level_for, so an odd last row or column keeps a parent and no
        // side shrinks to 0: 5 x 3 pixels get levels of 3 x 2, 2 x 1 and 1 x 1.
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        m_levels.push_back(std::make_unique<FMatrix>(int(w), int(h)));
    }
}

void Pyramidal_Z_Buffer::build_pyramid()
{
    m_nLevels = get_optimal_level_for(int(getRows()), int(getCols()));
    allocate_pyramid();
}

// The first child always exists because level sizes round up; the others may not. Over a width of
// 5, cell 2 of the level above has child 4 but no child 5.
float Pyramidal_Z_Buffer::largestChild(int level, long x, long y) const
{
    const FMatrix& below = levelMatrix(level - 1);
    const long w = below.getRows(), h = below.getCols();
    const long x0 = 2 * x, y0 = 2 * y;
    float v = below[x0][y0];
    if (x0 + 1 < w)
        v = std::max(v, below[x0 + 1][y0]);
    if (y0 + 1 < h)
    {
        v = std::max(v, below[x0][y0 + 1]);
        if (x0 + 1 < w)
            v = std::max(v, below[x0 + 1][y0 + 1]);
    }
    return v;
}

void Pyramidal_Z_Buffer::update_filtration()
{
    // Ascending order matters: each level is computed from the one below, which must already be
    // current.
    for (int i = 1; i < m_nLevels; ++i)
    {
        FMatrix& level = levelMatrix(i);
        for (long x = 0; x < level.getRows(); ++x)
        {
            float* column = level[x];
            for (long y = 0; y < level.getCols(); ++y)
                column[y] = largestChild(i, x, y);
        }
    }
}

// The pixel must already hold new_depth, since a rescan reads it back. Take four children 0.9,
// 0.4, 0.3, 0.2 under a parent of 0.9. Raising 0.4 to 0.6 stops at once, as 0.4 was not the
// largest. Lowering 0.9 to 0.5 forces a rescan, and the parent becomes 0.5.
void Pyramidal_Z_Buffer::update_filtration_at(long x, long y, float old_depth, float new_depth)
{
    if (m_nLevels < 2)
        return;
    float v = new_depth, o = old_depth;
    for (int i = 0; i + 1 < m_nLevels; ++i)
    {
        FMatrix& parent = levelMatrix(i + 1);
        const long px = x >> 1, py = y >> 1;
        const float f = parent[px][py];
        if (v >= f)
            parent[px][py] = v;
        else if (o < f)
            return; // not the largest child: nothing above changes
        else
        {
            v = largestChild(i + 1, px, py);
            parent[px][py] = v;
        }
        // One level up, this parent is the changed child: f is its old value and v its new one.
        o = f;
        x = px;
        y = py;
    }
}

// Valid only when every pixel holds this depth; the maximum of equal values is that value, so no
// filtering is needed.
void Pyramidal_Z_Buffer::fill_pyramid(float depth)
{
    for (int i = 1; i < m_nLevels; ++i)
        levelMatrix(i).fill(depth);
}

// --- depth changes -----------------------------------------------------------------------

void Pyramidal_Z_Buffer::resize(long width, long height)
{
    Z_Buffer::resize(width, height);
    build_pyramid();
    update_filtration();
}

void Pyramidal_Z_Buffer::SetDepth(long x, long y, float depth)
{
    if (!inside(x, y))
        return;
    // The old depth is read before the write because update_filtration_at needs it to tell whether
    // this pixel was its parent's largest.
    const float old = (*this)[x][y];
    (*this)[x][y] = depth;
    update_filtration_at(x, y, old, depth);
}

void Pyramidal_Z_Buffer::FillDepth(float depth)
{
    Z_Buffer::FillDepth(depth);
    fill_pyramid(depth);
}

// --- streams -----------------------------------------------------------------------------

void Pyramidal_Z_Buffer::write(opstream& os)
{
    os.writeByte(0);
    Z_Buffer::write(os);
}

void Pyramidal_Z_Buffer::read(ipstream& is)
{
    // Consumes the byte that write puts first, so that the base starts reading at its own data.
    is.readByte();
    try
    {
        Z_Buffer::read(is);
    }
    catch (...)
    {
        // A refused stream may have left depths of another size: the levels
        // must still match them.
        build_pyramid();
        update_filtration();
        throw;
    }
    build_pyramid();
    update_filtration();
}

long Pyramidal_Z_Buffer::Unpack(char* in)
{
    const long n = Z_Buffer::Unpack(in);
    build_pyramid();
    update_filtration();
    return n;
}

long Pyramidal_Z_Buffer::Unpack(const char* in, long available)
{
    const long n = Z_Buffer::Unpack(in, available);
    if (n > 0)
    {
        build_pyramid();
        update_filtration();
    }
    return n;
}

// --- the depth test ----------------------------------------------------------------------

GRect Pyramidal_Z_Buffer::filter_to_level(int level, const GRect& r)
{
    // Works from the first and last pixel, not from the size. At level 2, x 5 with width 6 covers
    // pixels 5 to 10, hence cells 1 to 2 and a width of 2. The rectangle needs at least one pixel:
    // width 0 at x 5 would still yield one column.
    const int32_t left = r.x >> level, top = r.y >> level;
    return GRect(left, top, ((r.x + r.w - 1) >> level) - left + 1,
                 ((r.y + r.h - 1) >> level) - top + 1);
}

int Pyramidal_Z_Buffer::get_optimal_start_level(const GRect& r) const
{
    // With a negative minimum the loop would never end, since a side of 0 stays 0.
    const int minSide = std::max(0, GetRectMinSideLength());
    int c = std::max(r.w, r.h);
    int count = 0;
    while (c > minSide)
    {
        c >>= 1;
        ++count;
    }
    // A longer side of 20 goes 10, 5, 2 at the default minimum of 3 and asks for level 3, capped
    // at the top level. The choice affects the cost, not the answer. With no pyramid this would
    // give -1, so clipped_by_depth handles that case first.
    return int(std::min<long>(count, m_nLevels - 1));
}

bool Pyramidal_Z_Buffer::clipped_by_depth_recursive(const GRect& r, int x, int y, float depth,
                                                    int level) const
{
    // r stays in pixels through the recursion and is mapped anew at each level. A cell outside the
    // mapped rectangle has no pixel of r under it and cannot make r visible.
    const GRect rl = filter_to_level(level, r);
    if (!rl.contains(x, y))
        return true;
    // The cell holds the largest depth below it, so if that is nearer, every pixel under it is. An
    // equal depth does not count as nearer. The negated form makes a NaN `depth` answer true, as
    // the pixel loop in clipped_by_depth does.
    if (!(depth_at_level(level, x, y) >= depth))
        return true;
    if (level == 0)
        return false;
    // A cell off the border of rl has all its pixels in r, so its largest depth belongs to a pixel
    // of r and settles the answer. For pixels 5 to 18 at level 2, the cells are 1 to 4: cells 2
    // and 3 cover 8 to 15, all inside, while cell 1 covers 4 to 7 and straddles the edge.
    const bool inner = x != rl.x && x != rl.x + rl.w - 1 && y != rl.y && y != rl.y + rl.h - 1;
    if (inner)
        return false;
    // A border cell: its children straddle the rectangle's edge. Children
    // beyond the level below lie outside the buffer and so outside r.
    const FMatrix& below = levelMatrix(level - 1);
    const int cx[4] = {2 * x, 2 * x + 1, 2 * x, 2 * x + 1};
    const int cy[4] = {2 * y, 2 * y, 2 * y + 1, 2 * y + 1};
    for (int k = 0; k < 4; ++k)
    {
        if (cx[k] >= below.getRows() || cy[k] >= below.getCols())
            continue;
        if (!clipped_by_depth_recursive(r, cx[k], cy[k], depth, level - 1))
            return false;
    }
    return true;
}

bool Pyramidal_Z_Buffer::clipped_by_depth(const GRect& rect, float depth) const
{
    // Cutting the rectangle to the buffer keeps every later index in range; nothing further down
    // checks the upper bound of the starting cells.
    GRect r(0, 0, int32_t(getRows()), int32_t(getCols()));
    if (!r.intersect(rect))
        return true;
    if (m_nLevels == 0)
    {
        // Never built (made by name and not read): the pixels answer.
        for (int32_t x = r.x; x < r.x + r.w; ++x)
            for (int32_t y = r.y; y < r.y + r.h; ++y)
                if ((*this)[x][y] >= depth)
                    return false;
        return true;
    }
    const int level = get_optimal_start_level(r);
    for (int32_t cy = r.y >> level; cy <= (r.y + r.h - 1) >> level; ++cy)
        for (int32_t cx = r.x >> level; cx <= (r.x + r.w - 1) >> level; ++cx)
            if (!clipped_by_depth_recursive(r, cx, cy, depth, level))
                return false;
    return true;
}
