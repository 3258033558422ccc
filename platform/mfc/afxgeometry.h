// CPoint, CSize and CRect: the Win32 structures with operators. A rectangle
// holds its left and top edges and excludes its right and bottom edges.
#pragma once

#include "platform/windef.h"

// Adds constructors, operators and rectangle arithmetic to POINT, SIZE and RECT. The classes add
// no data, so their objects can stand wherever the plain structures are expected, and a plain
// structure converts back by itself. In CRect's operators the operand's type picks the meaning: a
// point or size moves the rectangle, a RECT pointer gives amounts to grow or shrink the edges.
// Edges are put in order only by NormalizeRect, so a width or height may be negative until then.
class CSize;
class CRect;

class CPoint : public POINT
{
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    CPoint(POINT p) : POINT(p) {}
    explicit CPoint(SIZE s) : POINT{s.cx, s.cy} {}
    /// x from the low word, y from the high word (both signed).
    explicit CPoint(DWORD packed) : POINT{SHORT(LOWORD(packed)), SHORT(HIWORD(packed))} {}

    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }

    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint& operator+=(SIZE s)
    {
        Offset(s);
        return *this;
    }
    CPoint& operator-=(SIZE s)
    {
        Offset(-s.cx, -s.cy);
        return *this;
    }
    CPoint& operator+=(POINT p)
    {
        Offset(p);
        return *this;
    }
    CPoint& operator-=(POINT p)
    {
        Offset(-p.x, -p.y);
        return *this;
    }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    /// The distance between two points.
    CSize operator-(POINT p) const;
    // Moves a copy of the rectangle by this point. The body stands at the end of the file, where
    // CRect is complete.
    CRect operator+(const RECT* r) const;
    CRect operator-(const RECT* r) const;
};

class CSize : public SIZE
{
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
    CSize(SIZE s) : SIZE(s) {}
    explicit CSize(POINT p) : SIZE{p.x, p.y} {}
    // The low word is cx and the high word cy, both signed: 0xFFFF0005 gives cx = 5 and cy = -1.
    explicit CSize(DWORD packed) : SIZE{SHORT(LOWORD(packed)), SHORT(HIWORD(packed))} {}

    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    CSize& operator+=(SIZE s)
    {
        cx += s.cx;
        cy += s.cy;
        return *this;
    }
    CSize& operator-=(SIZE s)
    {
        cx -= s.cx;
        cy -= s.cy;
        return *this;
    }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CPoint operator+(POINT p) const { return CPoint(cx + p.x, cy + p.y); }
    CPoint operator-(POINT p) const { return CPoint(cx - p.x, cy - p.y); }
    CRect operator+(const RECT* r) const;
    CRect operator-(const RECT* r) const;
};

class CRect : public RECT
{
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // A null pointer gives the all-zero rectangle, whereas CopyRect and EqualRect read through
    // their pointer without a test.
    CRect(const RECT* r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}
    // right and bottom are computed: point (10, 20) and size (30, 40) give {10, 20, 40, 60}.
    CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    CRect(POINT topLeft, POINT bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}
    {
    }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // A live view, not a copy: writing to it changes left and top. It relies on RECT storing left
    // and top next to each other in the order of x and y, and on CPoint having no data of its own.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // The division rounds toward zero, so the edges 0 and 5 give 2, and -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    void SwapLeftRight()
    {
        LONG t = left;
        left = right;
        right = t;
    }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    /// No area: width or height is zero or negative.
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    /// All four coordinates are zero.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT p) const
    {
        // With left 0 and right 10, x from 0 to 9 is inside. A rectangle whose edges are in the
        // wrong order contains no point.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }

    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRect(POINT topLeft, POINT bottomRight)
    {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    // The cast selects RECT's own assignment. CRect's operator= for a RECT calls CopyRect, so
    // without the cast the two would call each other without end.
    void CopyRect(const RECT* r) { *static_cast<RECT*>(this) = *r; }
    BOOL EqualRect(const RECT* r) const
    {
        return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
    }

    void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(const RECT* r) { InflateRect(r->left, r->top, r->right, r->bottom); }
    void InflateRect(int l, int t, int r, int b)
    {
        // Each edge moves outward by its own amount: {10, 10, 20, 20} inflated by 2 and 3 becomes
        // {8, 7, 22, 23}, 4 wider and 6 higher.
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // No limit is applied: deflating a width of 10 by 6 gives -2, which IsRectEmpty reports as
    // empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(const RECT* r) { InflateRect(-r->left, -r->top, -r->right, -r->bottom); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }

    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    /// Swaps edges so that width and height are not negative.
    void NormalizeRect();

    /// The common part; an empty rectangle (all zero) and FALSE when none.
    BOOL IntersectRect(const RECT* a, const RECT* b);
    /// The smallest rectangle holding both; empty ones are left out.
    BOOL UnionRect(const RECT* a, const RECT* b);
    /// a without b where b covers a whole side of a; else a. FALSE when empty.
    BOOL SubtractRect(const RECT* a, const RECT* b);

    CRect& operator=(const RECT& r)
    {
        CopyRect(&r);
        return *this;
    }
    bool operator==(const RECT& r) const { return EqualRect(&r); }
    bool operator!=(const RECT& r) const { return !EqualRect(&r); }
    CRect& operator+=(POINT p)
    {
        OffsetRect(p);
        return *this;
    }
    CRect& operator+=(SIZE s)
    {
        OffsetRect(s);
        return *this;
    }
    // Grows the edges instead of moving them, unlike += with a point or a size; passing a
    // rectangle's address picks this form.
    CRect& operator+=(const RECT* r)
    {
        InflateRect(r);
        return *this;
    }
    CRect& operator-=(POINT p)
    {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
    CRect& operator-=(SIZE s)
    {
        OffsetRect(-s.cx, -s.cy);
        return *this;
    }
    CRect& operator-=(const RECT* r)
    {
        DeflateRect(r);
        return *this;
    }
    CRect& operator&=(const RECT& r)
    {
        CRect a(*this);
        // The BOOL is dropped: rectangles without overlap leave all zeros here, so test
        // IsRectEmpty afterwards.
        IntersectRect(&a, &r);
        return *this;
    }
    CRect& operator|=(const RECT& r)
    {
        CRect a(*this);
        UnionRect(&a, &r);
        return *this;
    }
    CRect operator+(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(p);
        return r;
    }
    CRect operator-(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }
    CRect operator+(SIZE s) const
    {
        CRect r(*this);
        r.OffsetRect(s);
        return r;
    }
    CRect operator-(SIZE s) const
    {
        CRect r(*this);
        r.OffsetRect(-s.cx, -s.cy);
        return r;
    }
    CRect operator+(const RECT* d) const
    {
        CRect r(*this);
        r.InflateRect(d);
        return r;
    }
    CRect operator-(const RECT* d) const
    {
        CRect r(*this);
        r.DeflateRect(d);
        return r;
    }
    CRect operator&(const RECT& o) const
    {
        CRect r;
        r.IntersectRect(this, &o);
        return r;
    }
    // An empty operand is ignored, so a running total can start from a default CRect and take in
    // rectangles one by one.
    CRect operator|(const RECT& o) const
    {
        CRect r;
        r.UnionRect(this, &o);
        return r;
    }
    /// Scales every coordinate by multiply / divide, rounded.
    CRect MulDiv(int multiply, int divide) const;
};

inline CSize CPoint::operator-(POINT p) const
{
    return CSize(x - p.x, y - p.y);
}
inline CRect CPoint::operator+(const RECT* r) const
{
    CRect c(r);
    c.OffsetRect(x, y);
    return c;
}
// The rectangle moves by the negated point: CPoint(10, 20) minus {15, 25, 40, 50} gives {5, 5, 30,
// 30}, its position as seen from that point.
inline CRect CPoint::operator-(const RECT* r) const
{
    CRect c(r);
    c.OffsetRect(-x, -y);
    return c;
}
inline CRect CSize::operator+(const RECT* r) const
{
    // CRect's pointer constructor turns null into zeros, so a null r yields a rectangle without
    // area at (cx, cy).
    CRect c(r);
    c.OffsetRect(cx, cy);
    return c;
}
inline CRect CSize::operator-(const RECT* r) const
{
    CRect c(r);
    c.OffsetRect(-cx, -cy);
    return c;
}
