/*
 * Rasterises points, lines and triangles into a height matrix, one grid node at a time. Lines and
 * the row spans of triangles end in one routine, which clips to the grid, chooses between the old
 * and the new height, and marks the node. With a bit matrix, overlapping shapes give the same
 * highest or lowest surface in whatever order they come, as long as the settings stay the same.
 * Both matrices belong to the caller and must outlive the projector, which deletes just its own
 * record of written nodes.
 */
#include "scene3d/terrain/ShapeProjector.h"

#include "base/BitSet.h"
#include "math/FMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

GShapeProjector::GShapeProjector(BitMatrix* bits, FMatrix* heights)
    : m_bits(bits), m_heights(heights)
{
    if (heights)
    {
        const long nu = heights->getRows(), nv = heights->getCols();
        if (bits && (long(bits->get_nu()) != nu || long(bits->get_nv()) != nv))
            *bits = BitMatrix(short(nu), short(nv));
        // The last valid indices, not the counts. With neither matrix they stay -1 and every point
        // is rejected.
        m_lastI = int32_t(nu) - 1;
        m_lastJ = int32_t(nv) - 1;
    }
    else if (bits)
    {
        m_lastI = int32_t(bits->get_nu()) - 1;
        m_lastJ = int32_t(bits->get_nv()) - 1;
    }
}

GShapeProjector::~GShapeProjector()
{
    delete m_own;
}

void GShapeProjector::overwrite_initial_values(bool on)
{
    // Switching on while already on keeps the record. To start a fresh layer over earlier writes,
    // switch off and then on again.
    if (on == (m_own != nullptr))
        return;
    delete m_own;
    m_own = nullptr;
    if (on)
        m_own = new BitSet(long(m_lastI + 1) * long(m_lastJ + 1));
}

void GShapeProjector::point(int i, int j, float h)
{
    if (i < 0 || j < 0 || i > m_lastI || j > m_lastJ)
        return;
    // Row-major index into the own record, whose size was fixed from the same last indices.
    const long idx = long(i) * long(m_lastJ + 1) + j;
    const bool marked = m_bits && m_bits->get_bit(i, j);
    // The height contest applies to a node already marked and, in overwrite mode, written by this
    // projector too. Otherwise the new height is taken as it is. With maximal height, 5 then 3
    // keeps 5, but an older layer's 5 gives way to 3.
    if (marked && (!m_own || m_own->test(idx)))
    {
        const float old = m_heights ? (*m_heights)[i][j] : 0.0f;
        if (m_maximal ? !(h > old) : !(h < old))
            return;
    }
    if (m_bits)
        m_bits->set_bit(i, j);
    if (m_own)
        *m_own += idx;
    if (m_heights)
        (*m_heights)[i][j] = h;
}

void GShapeProjector::put_point(const DepthPoint& p)
{
    point(p.x, p.y, p.depth);
}

void GShapeProjector::put_line(const DepthPoint& p, const DepthPoint& q)
{
    const double di = double(q.x) - p.x, dj = double(q.y) - p.y;
    const double length = std::sqrt(di * di + dj * dj);
    if (length == 0.0)
    {
        point(p.x, p.y, p.depth);
        return;
    }
    // The walk runs towards growing i, so i steps by +1 and only j needs a sign.
    const DepthPoint& s = p.x <= q.x ? p : q;
    const DepthPoint& e = p.x <= q.x ? q : p;
    const long ai = long(e.x) - s.x; // >= 0
    const long aj = std::labs(long(e.y) - s.y);
    const int sj = e.y >= s.y ? 1 : -1;
    const bool alongI = ai >= aj;
    const long big = alongI ? ai : aj, small = alongI ? aj : ai;
    long i = s.x, j = s.y, sum = 0;
    for (long k = 0;; ++k)
    {
        const double ri = double(e.x) - i, rj = double(e.y) - j;
        // The share of the way covered, from the distance left to the end: 0 at the start node and
        // 1 at the end node.
        const double t = 1.0 - std::sqrt(ri * ri + rj * rj) / length;
        point(int(i), int(j), float(double(s.depth) * (1.0 - t) + double(e.depth) * t));
        if (k == big)
            break;
        sum += 2 * small;
        if (alongI)
            ++i;
        else
            j += sj;
        // The error is kept doubled to stay in integers. For 4 steps in i and 2 in j, the sum goes
        // 4, 8 (step, back to 0), 4, 8, giving nodes (0,0), (1,0), (2,1), (3,1), (4,2).
        if (sum > big)
        {
            if (alongI)
                j += sj;
            else
                ++i;
            sum -= 2 * big;
        }
    }
}

void GShapeProjector::hline(int i1, int j, float h1, int i2, float h2)
{
    if (j < 0 || j > m_lastJ)
        return;
    // Taken before the swap, which does not change its value. A span of one node gets slope 0 and
    // the height h1.
    const double slope = i1 == i2 ? 0.0 : (double(h2) - h1) / (double(i2) - i1);
    if (i1 > i2)
    {
        std::swap(i1, i2);
        std::swap(h1, h2);
    }
    const int first = std::max(i1, 0), last = std::min(i2, m_lastI);
    // Moves the height to the first node inside the grid: from i -2 at height 10 with slope 1,
    // node 0 starts at 12.
    double h = double(h1) + slope * (first - i1);
    for (int i = first; i <= last; ++i, h += slope)
        point(i, j, float(h));
}

namespace
{
// One edge walked a row at a time.
struct Edge
{
    Edge(const DepthPoint& a, const DepthPoint& b)
        : i(a.x), h(a.depth), di(long(b.x) - a.x), dj(long(b.y) - a.y)
    {
        const double dh = double(b.depth) - a.depth;
        q = dj ? di / dj : 0;
        // Lowers the quotient so that the remainder is positive and a row moves by q or q + 1: -5
        // over 2 rows gives q -3 and r 1, hence steps of -2 and -3.
        if (di < 0)
            --q;
        r = di - q * dj;
        err = 2 * r - dj;
        // Flat edges change height per node moved in i, steep ones per row; either way the full
        // difference is reached at the lower end.
        const bool byI = q != 0 && std::labs(di) > dj;
        perI = byI ? dh / double(di) : 0.0;
        perRow = byI ? 0.0 : (dj ? dh / double(dj) : 0.0);
    }
    void advance()
    {
        long step = q;
        if (err < 0)
            err += 2 * r;
        else
        {
            err += 2 * r - 2 * dj;
            ++step;
        }
        i += step;
        h += perI * double(step) + perRow;
    }
    long i;
    double h;
    long di, dj, q = 0, r = 0, err = 0;
    double perI = 0.0, perRow = 0.0;
};
} // namespace

void GShapeProjector::put_triangle(const DepthPoint& a, const DepthPoint& b, const DepthPoint& c)
{
    const DepthPoint* v[3] = {&a, &b, &c};
    std::stable_sort(v, v + 3,
                     [](const DepthPoint* x, const DepthPoint* y) { return x->y < y->y; });
    const DepthPoint &top = *v[0], &mid = *v[1], &bot = *v[2];
    // All three corners share a row, so there is no edge to walk; the three sides are drawn as
    // spans.
    if (top.y == bot.y)
    {
        hline(a.x, a.y, a.depth, b.x, b.depth);
        hline(b.x, b.y, b.depth, c.x, c.depth);
        hline(a.x, a.y, a.depth, c.x, c.depth);
        return;
    }
    Edge longEdge(top, bot);
    long j = top.y;
    if (top.y < mid.y)
    {
        Edge first(top, mid);
        for (; j <= mid.y; ++j)
        {
            hline(int(first.i), int(j), float(first.h), int(longEdge.i), float(longEdge.h));
            first.advance();
            longEdge.advance();
        }
    }
    if (mid.y < bot.y)
    {
        Edge second(mid, bot);
        // The first loop has already drawn the middle row, so the second edge starts one row below
        // it, level with the long edge.
        if (top.y < mid.y)
            second.advance();
        for (; j <= bot.y; ++j)
        {
            hline(int(second.i), int(j), float(second.h), int(longEdge.i), float(longEdge.h));
            second.advance();
            longEdge.advance();
        }
    }
}
