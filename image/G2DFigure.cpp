/*
 * Turns lines, circles, ellipses, triangles and polygons into integer pixels or horizontal spans,
 * and passes them to a callback along with the caller's data pointer. No drawing or clipping
 * happens here, so the callback has to deal with coordinates outside its target. Curves are worked
 * out for one part and mirrored, while filled shapes go row by row. Pixels and spans may be
 * reported more than once, which matters to callbacks that blend or invert.
 */
#include "image/G2DFigure.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

// Bresenham stepping along the longer axis, with both ends included. Ordering the ends by x makes
// a segment cover the same pixels in either direction. From (0,0) to (4,2), e reaches 4, which is
// not above dx, then 8, so y rises at x = 2 and again at x = 4.
void G2DFigure::Line(long x1, long y1, long x2, long y2, PointFunction f, void* data)
{
    if (x2 < x1)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const long dx = x2 - x1;
    const long dy = y2 - y1;
    const long ady = std::labs(dy);
    const long sy = dy < 0 ? -1 : 1;
    long x = x1, y = y1, e = 0;
    if (dx >= ady)
    {
        for (;;)
        {
            f(x, y, data);
            if (x == x2)
                break;
            ++x;
            e += 2 * ady;
            if (e > dx)
            {
                y += sy;
                e -= 2 * dx;
            }
        }
    }
    else
    {
        for (;;)
        {
            f(x, y, data);
            if (y == y2)
                break;
            y += sy;
            e += 2 * dx;
            if (e > ady)
            {
                ++x;
                e -= 2 * ady;
            }
        }
    }
}

// Walks one octant and mirrors it eight ways. At the top of each pass d equals i² + R² - r², the
// deviation from the true circle, and R shrinks when d grows beyond it. For r = 3 the octant is
// (3,0), (3,1), (2,2). Points on the axes and diagonals repeat.
void G2DFigure::Circle(long cx, long cy, long r, PointFunction f, void* data)
{
    if (r < 0)
        return;
    long R = r, d = 0;
    for (long i = 0; i <= R; ++i)
    {
        f(cx + R, cy + i, data);
        f(cx - R, cy + i, data);
        f(cx + R, cy - i, data);
        f(cx - R, cy - i, data);
        f(cx + i, cy + R, data);
        f(cx - i, cy + R, data);
        f(cx + i, cy - R, data);
        f(cx - i, cy - R, data);
        d += 2 * i + 1;
        if (d > R)
        {
            d -= 2 * R - 1;
            --R;
        }
    }
}

void G2DFigure::Disk(long cx, long cy, long r, SpanFunction f, void* data)
{
    if (r < 0)
        return;
    long R = r, d = 0;
    for (long i = 0; i <= R; ++i)
    {
        f(cx - R, cy + i, cx + R, data);
        f(cx - R, cy - i, cx + R, data);
        d += 2 * i + 1;
        if (d > R)
        {
            // Row R gets its cap only when R is about to shrink, because i is then the widest
            // half-width that row will have. For r = 3, rows ±3 are drawn at i = 1 with half-width
            // 1.
            f(cx - i, cy + R, cx + i, data);
            f(cx - i, cy - R, cx + i, data);
            d -= 2 * R - 1;
            --R;
        }
    }
}

namespace
{
// The midpoint ellipse; `emit` gets each (x, y) of the first quadrant.
template <class Emit> void EllipseSteps(long a, long b, Emit emit)
{
    // The squares and their products with the radii quickly outgrow 32 bits, so all terms are long
    // long.
    const long long A2 = (long long)a * a;
    const long long B2 = (long long)b * b;
    long long x = 0, y = b;
    long long f = A2 / 4 + B2 - A2 * b;
    long long g = 2 * A2 * b;
    long long o = 0;
    // o is 2·B2·x and g is 2·A2·y; while o is smaller the curve is flat and x advances every time.
    // For a = 2, b = 1 this emits (0,1) and (1,1), and the second loop adds (2,0).
    while (o < g)
    {
        emit(x, y);
        if (f > 0)
        {
            --y;
            g -= 2 * A2;
            f -= g;
        }
        f += o + 2 * B2 + B2;
        o += 2 * B2;
        ++x;
    }
    // Shifts the decision value from choosing between two rows to choosing between two columns,
    // because from here on y drops at every step.
    f += ((3 * (A2 - B2)) / 2 - g - o) / 2;
    while (y >= 0)
    {
        emit(x, y);
        if (f < 0)
        {
            ++x;
            o += 2 * B2;
            f += o;
        }
        --y;
        g -= 2 * A2;
        f += A2 - g;
    }
}
} // namespace

void G2DFigure::Ellipse(long cx, long cy, long a, long b, PointFunction f, void* data)
{
    EllipseSteps(a, b,
                 [&](long long x, long long y)
                 {
                     f(long(cx + x), long(cy + y), data);
                     f(long(cx - x), long(cy + y), data);
                     f(long(cx + x), long(cy - y), data);
                     f(long(cx - x), long(cy - y), data);
                 });
}

void G2DFigure::FillEllipse(long cx, long cy, long a, long b, SpanFunction f, void* data)
{
    EllipseSteps(a, b,
                 [&](long long x, long long y)
                 {
                     // On the flat part of the curve the same row comes up with a growing x, so it
                     // is filled several times with ever wider spans.
                     f(long(cx - x), long(cy + y), long(cx + x), data);
                     f(long(cx - x), long(cy - y), long(cx + x), data);
                 });
}

namespace
{
/// An edge stepped one row at a time, its x exact at both ends.
struct EdgeStep
{
    long x, q, r2, dy2, error;
    // Needs to.y greater than from.y, since dy is a divisor. For a leftward edge q is lowered by
    // one so that the remainder is positive and step only ever has to correct by +1: dx = -3, dy =
    // 2 gives q = -2 and x offsets 0, -1, -3.
    EdgeStep(const GPoint& from, const GPoint& to)
    {
        const long dy = long(to.y) - from.y;
        const long dx = long(to.x) - from.x;
        x = from.x;
        q = dx / dy;
        if (dx < 0)
            --q;
        r2 = 2 * (dx - q * dy);
        dy2 = 2 * dy;
        error = r2 - dy;
    }
    void step()
    {
        x += q;
        if (error < 0)
            error += r2;
        else
        {
            ++x;
            error += r2 - dy2;
        }
    }
};
} // namespace

// Sorts the corners so that t, m, b run from top to bottom, then fills between the long edge tb
// and the two short ones. As m may lie on either side of tb, a span's first x can be greater than
// its last.
void G2DFigure::FillTriangle(const GPoint points[3], SpanFunction f, void* data)
{
    GPoint t, m;
    if (points[0].y < points[1].y)
        t = points[0], m = points[1];
    else
        t = points[1], m = points[0];
    GPoint b = points[2];
    if (b.y < t.y)
        std::swap(t, b), std::swap(m, b); // b, t, m
    else if (b.y > m.y)
    {
    }
    else
        std::swap(m, b); // t, b, m
    if (t.y == m.y && m.y == b.y)
    {
        // All corners share one row and their x order is unknown, so the three pairs together
        // cover the full extent.
        f(t.x, t.y, b.x, data);
        f(t.x, t.y, m.x, data);
        f(m.x, t.y, b.x, data);
        return;
    }
    EdgeStep tb(t, b);
    long y = t.y;
    bool stepped = false;
    if (m.y != t.y)
    {
        EdgeStep tm(t, m);
        for (; y <= m.y; ++y)
        {
            f(tm.x, y, tb.x, data);
            tm.step();
            tb.step();
        }
        stepped = true;
    }
    if (b.y != m.y)
    {
        EdgeStep mb(m, b);
        // The upper half has already drawn row m.y and moved tb past it, so mb must skip that row
        // as well to stay level.
        if (stepped)
            mb.step();
        for (; y <= b.y; ++y)
        {
            f(mb.x, y, tb.x, data);
            mb.step();
            tb.step();
        }
    }
}

// Even-odd fill: each row's edge crossings are sorted and joined in pairs. Edge positions build up
// from row to row, so rows must be visited in order without gaps.
void G2DFigure::FillPoly(int n, const GPoint* points, SpanFunction f, void* data)
{
    if (n < 2 || !points)
        return;
    long ymin = points[0].y, ymax = points[0].y;
    for (int i = 1; i < n; ++i)
    {
        ymin = std::min<long>(ymin, points[i].y);
        ymax = std::max<long>(ymax, points[i].y);
    }
    // Per call: the x and error of every edge, and the crossings of a row.
    struct Edge
    {
        long x = 0, error = 0;
    };
    std::vector<Edge> edges(static_cast<size_t>(n));
    std::vector<long> crossings;
    crossings.reserve(size_t(n));
    for (long y = ymin; y <= ymax; ++y)
    {
        crossings.clear();
        for (int k = 0; k < n; ++k)
        {
            GPoint upper = points[k];
            GPoint lower = points[(k + 1) % n];
            if (upper.y == lower.y)
                continue;
            if (lower.y < upper.y)
                std::swap(upper, lower);
            Edge& e = edges[size_t(k)];
            // An edge's upper end sets its start but adds no crossing, while its lower end does. A
            // corner where one edge ends and the next begins thus counts once, which keeps the
            // crossings even.
            if (y == upper.y)
            {
                e.x = upper.x;
                e.error = 0;
                continue;
            }
            if (y < upper.y || y > lower.y)
                continue;
            const long dx = long(lower.x) - upper.x;
            const long dy = long(lower.y) - upper.y;
            const long step = dx < 0 ? -1 : 1;
            e.error += 2 * std::labs(dx);
            // Flat edges can move several pixels per row: from (0,0) to (3,2), x is 1 on the first
            // row and 3 on the second.
            while (e.error > dy)
            {
                e.error -= 2 * dy;
                e.x += step;
            }
            crossings.push_back(e.x);
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            f(crossings[i], y, crossings[i + 1], data);
    }
}
