// Small value types: integer points and rectangles, class identifiers.
// All fields are 32-bit, in memory and in streams.
#pragma once

#include <cstdint>
#include <iosfwd>

class opstream;
class ipstream;

class GPoint
{
public:
    int32_t x = 0;
    int32_t y = 0;

    constexpr GPoint() = default;
    constexpr GPoint(int32_t px, int32_t py) : x(px), y(py) {}

    constexpr bool operator==(const GPoint& p) const { return x == p.x && y == p.y; }
    constexpr bool operator!=(const GPoint& p) const { return !(*this == p); }
    constexpr GPoint operator+(const GPoint& p) const { return GPoint(x + p.x, y + p.y); }
    constexpr GPoint operator-(const GPoint& p) const { return GPoint(x - p.x, y - p.y); }
    GPoint& operator+=(const GPoint& p)
    {
        x += p.x;
        y += p.y;
        return *this;
    }
    GPoint& operator-=(const GPoint& p)
    {
        x -= p.x;
        y -= p.y;
        return *this;
    }

    /// The older stream form: x and y as signed 16-bit values.
    void read_old(ipstream& in);
    void write_old(opstream& out) const;
};

/// A rectangle of whole cells: origin (left, top) and size. It holds the
/// cells left <= x < left + width and top <= y < top + height; a width or
/// height of 0 or less makes it empty.
class GRect
{
public:
    int32_t x = 0; // left
    int32_t y = 0; // top
    int32_t w = 0; // width
    int32_t h = 0; // height

    constexpr GRect() = default;
    constexpr GRect(int32_t left, int32_t top, int32_t width, int32_t height)
        : x(left), y(top), w(width), h(height)
    {
    }
    GRect(const GPoint& origin, const GPoint& size) : x(origin.x), y(origin.y), w(size.x), h(size.y)
    {
    }

    int32_t left() const { return x; }
    int32_t top() const { return y; }
    int32_t width() const { return w; }
    int32_t height() const { return h; }
    /// The first column and row past the rectangle (held to 32 bits).
    int32_t right() const;
    int32_t bottom() const;
    GPoint origin() const { return GPoint(x, y); }
    GPoint size() const { return GPoint(w, h); }
    bool isEmpty() const { return w <= 0 || h <= 0; }

    /// From the first and last cell, both included: width = r - l + 1. A
    /// last cell before the first gives an empty rectangle.
    GRect& set(int32_t left, int32_t top, int32_t right, int32_t bottom);
    /// The rectangle spanned by two cells (both included), in any order.
    GRect& set(const GPoint& a, const GPoint& b);
    GRect& set_origin_size(int32_t left, int32_t top, int32_t width, int32_t height);
    /// Turns a negative width or height round, keeping the cells covered.
    GRect& normalize();

    bool contains(int32_t px, int32_t py) const;
    bool contains(const GPoint& p) const { return contains(p.x, p.y); }
    /// True when every cell of r lies in this rectangle (r not empty).
    bool contains(const GRect& r) const;
    bool intersects(const GRect& r) const;
    /// Cuts this rectangle to the common part; false (and empty) when there
    /// is none.
    bool intersect(const GRect& r);
    GRect intersection(const GRect& r) const;
    /// The smallest rectangle holding both (an empty one counts for nothing).
    GRect& unite(const GRect& r);
    /// Moves every side outwards by dx and dy (inwards when negative).
    GRect& grow(int32_t dx, int32_t dy);
    GRect& offset(int32_t dx, int32_t dy);

    /// Clips the segment from a to b to the cells of the rectangle. Both
    /// ends end up on cells inside it, along the segment as closely as whole
    /// cells allow; false (and the points unchanged) when the segment misses
    /// the rectangle or the rectangle is empty.
    bool clip_line(GPoint& a, GPoint& b) const;

    bool operator==(const GRect& r) const { return x == r.x && y == r.y && w == r.w && h == r.h; }
    bool operator!=(const GRect& r) const { return !(*this == r); }

    /// The older stream form: left, top, width, height as signed 16-bit values.
    void read_old(ipstream& in);
    void write_old(opstream& out) const;
};

/// A class identifier: two signed 32-bit words, (-1, -1) when unset.
class GClassID
{
public:
    int32_t first = -1;
    int32_t second = -1;

    constexpr GClassID() = default;
    constexpr GClassID(int32_t a, int32_t b) : first(a), second(b) {}

    constexpr bool operator==(const GClassID& c) const
    {
        return first == c.first && second == c.second;
    }
    constexpr bool operator!=(const GClassID& c) const { return !(*this == c); }
    constexpr bool operator<(const GClassID& c) const
    {
        return first != c.first ? first < c.first : second < c.second;
    }
    constexpr bool isValid() const { return first != -1 || second != -1; }
};

/// Stream forms: GPoint x, y; GRect left, top, width, height; GClassID first,
/// second; each a 32-bit little-endian value.
opstream& operator<<(opstream& out, const GPoint& p);
ipstream& operator>>(ipstream& in, GPoint& p);
opstream& operator<<(opstream& out, const GRect& r);
ipstream& operator>>(ipstream& in, GRect& r);
opstream& operator<<(opstream& out, const GClassID& id);
ipstream& operator>>(ipstream& in, GClassID& id);

// Text forms, as failed test comparisons show them: "(x, y)", "(x, y w x h)", "(first, second)".
std::ostream& operator<<(std::ostream& os, const GPoint& p);
std::ostream& operator<<(std::ostream& os, const GRect& r);
std::ostream& operator<<(std::ostream& os, const GClassID& id);
