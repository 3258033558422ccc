/*
 * Holds the CRect operations that compare edges or round. The three that combine rectangles work
 * out the result in locals before they write the object, so a or b may point to the object itself.
 */
#include "platform/mfc/afxgeometry.h"

#include <algorithm>
#include <cstdint>

void CRect::NormalizeRect()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

BOOL CRect::IntersectRect(const RECT* a, const RECT* b)
{
    // Touching edges share no area: a right edge of 10 against a left edge of 10 gives width 0, so
    // the result is FALSE.
    CRect r(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
            std::min(a->bottom, b->bottom));
    if (r.IsRectEmpty())
    {
        SetRectEmpty();
        return FALSE;
    }
    *this = r;
    return TRUE;
}

BOOL CRect::UnionRect(const RECT* a, const RECT* b)
{
    CRect ra(a), rb(b);
    if (ra.IsRectEmpty())
    {
        if (rb.IsRectEmpty())
        {
            SetRectEmpty();
            return FALSE;
        }
        *this = rb;
        return TRUE;
    }
    if (rb.IsRectEmpty())
    {
        *this = ra;
        return TRUE;
    }
    SetRect(std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
            std::max(ra.bottom, rb.bottom));
    return TRUE;
}

BOOL CRect::SubtractRect(const RECT* a, const RECT* b)
{
    CRect r(a);
    CRect cut;
    // Without an overlap a is kept as it is, so an empty a gives FALSE but is not set to zero.
    if (r.IsRectEmpty() || !cut.IntersectRect(&r, b))
    {
        *this = r;
        return !IsRectEmpty();
    }
    if (cut.left == r.left && cut.right == r.right)
    {
        // b spans the whole width: it may take off the top or the bottom.
        if (cut.top == r.top)
            r.top = std::min(cut.bottom, r.bottom);
        else if (cut.bottom == r.bottom)
            r.bottom = cut.top;
    }
    else if (cut.top == r.top && cut.bottom == r.bottom)
    {
        // {0, 0, 10, 10} less {0, 0, 4, 10} gives {4, 0, 10, 10}; a cut from 3 to 6 touches
        // neither side and changes nothing.
        if (cut.left == r.left)
            r.left = std::min(cut.right, r.right);
        else if (cut.right == r.right)
            r.right = cut.left;
    }
    if (r.IsRectEmpty())
    {
        SetRectEmpty();
        return FALSE;
    }
    *this = r;
    return TRUE;
}

namespace
{
LONG Scale(LONG v, int multiply, int divide)
{
    if (divide == 0)
        return -1;
    // The product can exceed a LONG, so it is formed in 64 bits. -5 * 1 / 2 becomes -((5 + 1) / 2)
    // = -3.
    int64_t p = int64_t(v) * multiply;
    int64_t d = divide;
    if (d < 0)
    {
        d = -d;
        p = -p;
    }
    // Rounded half away from zero, as MulDiv does.
    int64_t q = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
    return LONG(q);
}
} // namespace

CRect CRect::MulDiv(int multiply, int divide) const
{
    return CRect(Scale(left, multiply, divide), Scale(top, multiply, divide),
                 Scale(right, multiply, divide), Scale(bottom, multiply, divide));
}
