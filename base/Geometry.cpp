/*
 * Implements rectangle arithmetic, line clipping and the stream and text forms of points,
 * rectangles and class identifiers. A rectangle is kept as origin and size, so its right and
 * bottom lie one past the last cell, while set takes last cells that are included. Edge sums are
 * made in 64 bits and brought back through Clamp32, so extreme coordinates saturate instead of
 * overflowing. The binary readers and writers must agree on field order, since no tags are
 * written.
 */
#include "base/Geometry.h"

#include "base/pstream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

namespace
{
int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}
} // namespace

// --- GPoint ------------------------------------------------------------------

void GPoint::read_old(ipstream& in)
{
    // The cast restores the sign: a stored word of 0xFFFF becomes -1, not 65535.
    x = int16_t(in.readWord());
    y = int16_t(in.readWord());
}

void GPoint::write_old(opstream& out) const
{
    // Keeps the low 16 bits, so only values from -32768 to 32767 read back unchanged.
    out.writeWord(uint16_t(int16_t(x)));
    out.writeWord(uint16_t(int16_t(y)));
}

// --- GRect -------------------------------------------------------------------

int32_t GRect::right() const
{
    return Clamp32(int64_t(x) + w);
}

int32_t GRect::bottom() const
{
    return Clamp32(int64_t(y) + h);
}

GRect& GRect::set(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    x = left;
    y = top;
    // Cells 2 to 4 give a width of 3, after which right() is 5. Passing right() back in here would
    // therefore widen the rectangle by one.
    w = Clamp32(int64_t(right) - left + 1);
    h = Clamp32(int64_t(bottom) - top + 1);
    return *this;
}

GRect& GRect::set(const GPoint& a, const GPoint& b)
{
    return set(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

GRect& GRect::set_origin_size(int32_t left, int32_t top, int32_t width, int32_t height)
{
    x = left;
    y = top;
    w = width;
    h = height;
    return *this;
}

GRect& GRect::normalize()
{
    if (w < 0)
    {
        // The origin moves while w is still negative: x = 5, w = -3 becomes x = 2, w = 3. Negating
        // in 64 bits covers the lowest int32_t, whose opposite does not fit and is held to the
        // maximum.
        x = Clamp32(int64_t(x) + w);
        w = Clamp32(-int64_t(w));
    }
    if (h < 0)
    {
        y = Clamp32(int64_t(y) + h);
        h = Clamp32(-int64_t(h));
    }
    return *this;
}

bool GRect::contains(int32_t px, int32_t py) const
{
    // An empty rectangle needs no test of its own, as no px can be both >= x and < x + w when w <=
    // 0.
    return px >= x && int64_t(px) < int64_t(x) + w && py >= y && int64_t(py) < int64_t(y) + h;
}

bool GRect::contains(const GRect& r) const
{
    if (r.isEmpty() || isEmpty())
        return false;
    // Both ends are exclusive, so equality is allowed and a rectangle that is not empty contains
    // itself.
    return r.x >= x && int64_t(r.x) + r.w <= int64_t(x) + w && r.y >= y &&
           int64_t(r.y) + r.h <= int64_t(y) + h;
}

bool GRect::intersects(const GRect& r) const
{
    return !intersection(r).isEmpty();
}

GRect GRect::intersection(const GRect& r) const
{
    if (isEmpty() || r.isEmpty())
        return GRect(x, y, 0, 0);
    int64_t l = std::max<int64_t>(x, r.x);
    int64_t t = std::max<int64_t>(y, r.y);
    int64_t rr = std::min<int64_t>(int64_t(x) + w, int64_t(r.x) + r.w);
    int64_t bb = std::min<int64_t>(int64_t(y) + h, int64_t(r.y) + r.h);
    // Rectangles that only touch share no cell: columns 0 to 2 end at 3, where a neighbour
    // starting at 3 gives rr == l.
    if (rr <= l || bb <= t)
        return GRect(int32_t(l), int32_t(t), 0, 0);
    return GRect(int32_t(l), int32_t(t), Clamp32(rr - l), Clamp32(bb - t));
}

bool GRect::intersect(const GRect& r)
{
    *this = intersection(r);
    return !isEmpty();
}

GRect& GRect::unite(const GRect& r)
{
    if (r.isEmpty())
        return *this;
    if (isEmpty())
        return *this = r;
    // All four sides are worked out before any field is written, because the far sides need the
    // old origin and size.
    int64_t l = std::min<int64_t>(x, r.x);
    int64_t t = std::min<int64_t>(y, r.y);
    int64_t rr = std::max<int64_t>(int64_t(x) + w, int64_t(r.x) + r.w);
    int64_t bb = std::max<int64_t>(int64_t(y) + h, int64_t(r.y) + r.h);
    x = int32_t(l);
    y = int32_t(t);
    w = Clamp32(rr - l);
    h = Clamp32(bb - t);
    return *this;
}

GRect& GRect::grow(int32_t dx, int32_t dy)
{
    x = Clamp32(int64_t(x) - dx);
    y = Clamp32(int64_t(y) - dy);
    // Both sides move, hence twice dx. Shrinking x = 2, w = 3 by 2 gives x = 4, w = -1, which is
    // empty; normalize would turn that into one cell again.
    w = Clamp32(int64_t(w) + 2 * int64_t(dx));
    h = Clamp32(int64_t(h) + 2 * int64_t(dy));
    return *this;
}

GRect& GRect::offset(int32_t dx, int32_t dy)
{
    x = Clamp32(int64_t(x) + dx);
    y = Clamp32(int64_t(y) + dy);
    return *this;
}

bool GRect::clip_line(GPoint& a, GPoint& b) const
{
    if (isEmpty())
        return false;
    // The cells are the integer points of the closed box [x0, x1] x [y0, y1].
    const double x0 = x, y0 = y;
    // The last cell, not the exclusive edge. Doubles hold all 32-bit coordinates and their
    // differences exactly.
    const double x1 = double(int64_t(x) + w - 1), y1 = double(int64_t(y) + h - 1);
    const double ax = a.x, ay = a.y;
    const double dx = double(b.x) - ax, dy = double(b.y) - ay;
    // The part of the segment still kept, as fractions of the way from a to b.
    double t0 = 0.0, t1 = 1.0;
    // Liang-Barsky: p * t <= q for each of the four sides.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
    for (int i = 0; i < 4; ++i)
    {
        if (p[i] == 0.0)
        {
            // The segment runs parallel to this side, so it is either outside for its whole length
            // or not limited by it.
            if (q[i] < 0.0)
                return false;
            continue;
        }
        double t = q[i] / p[i];
        // A negative p means the segment enters across this side, a positive one that it leaves.
        // In a 10 x 10 rectangle at (0, 0), going from (-5, 5) to (5, 5) gives t = -5 / -10 = 0.5
        // on the left, so a becomes (0, 5) and b stays.
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    auto place = [&](double t)
    {
        // The clamp follows the rounding, so a small error in t cannot put an end outside the box.
        double px = std::clamp(std::round(ax + t * dx), x0, x1);
        double py = std::clamp(std::round(ay + t * dy), y0, y1);
        return GPoint(int32_t(px), int32_t(py));
    };
    GPoint na = place(t0);
    GPoint nb = place(t1);
    a = na;
    b = nb;
    return true;
}

void GRect::read_old(ipstream& in)
{
    x = int16_t(in.readWord());
    y = int16_t(in.readWord());
    w = int16_t(in.readWord());
    h = int16_t(in.readWord());
}

void GRect::write_old(opstream& out) const
{
    out.writeWord(uint16_t(int16_t(x)));
    out.writeWord(uint16_t(int16_t(y)));
    out.writeWord(uint16_t(int16_t(w)));
    out.writeWord(uint16_t(int16_t(h)));
}

// --- stream forms -----------------------------------------------------------

opstream& operator<<(opstream& out, const GPoint& p)
{
    // The unsigned cast keeps the bit pattern, so negative coordinates survive the round trip.
    out.writeDWord(uint32_t(p.x));
    return out.writeDWord(uint32_t(p.y));
}

ipstream& operator>>(ipstream& in, GPoint& p)
{
    p.x = int32_t(in.readDWord());
    p.y = int32_t(in.readDWord());
    return in;
}

opstream& operator<<(opstream& out, const GRect& r)
{
    out.writeDWord(uint32_t(r.x));
    out.writeDWord(uint32_t(r.y));
    out.writeDWord(uint32_t(r.w));
    return out.writeDWord(uint32_t(r.h));
}

ipstream& operator>>(ipstream& in, GRect& r)
{
    // Sizes are taken as stored; a negative one is accepted and makes the rectangle empty.
    r.x = int32_t(in.readDWord());
    r.y = int32_t(in.readDWord());
    r.w = int32_t(in.readDWord());
    r.h = int32_t(in.readDWord());
    return in;
}

opstream& operator<<(opstream& out, const GClassID& id)
{
    out.writeDWord(uint32_t(id.first));
    return out.writeDWord(uint32_t(id.second));
}

ipstream& operator>>(ipstream& in, GClassID& id)
{
    // An unset identifier travels as two words of 0xFFFFFFFF and reads back as (-1, -1), for which
    // isValid is false.
    id.first = int32_t(in.readDWord());
    id.second = int32_t(in.readDWord());
    return in;
}

std::ostream& operator<<(std::ostream& os, const GPoint& p)
{
    return os << '(' << p.x << ", " << p.y << ')';
}

std::ostream& operator<<(std::ostream& os, const GRect& r)
{
    return os << '(' << r.x << ", " << r.y << ' ' << r.w << " x " << r.h << ')';
}

std::ostream& operator<<(std::ostream& os, const GClassID& id)
{
    return os << '(' << id.first << ", " << id.second << ')';
}
