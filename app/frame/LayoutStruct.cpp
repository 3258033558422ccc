/*
 * Holds the description of a window arrangement and the geometry of its fourteen kinds.
 * get_pane_rects is the one place where a kind becomes rectangles, and its result for a kind must
 * agree with get_pane_count, which callers use separately. Current gives the one shared descriptor
 * that the layout dialog's result is stored in and the main frame reads.
 */
#include "app/frame/LayoutStruct.h"

#include "platform/windef.h"

namespace
{
/// The view types of the four default panes: top, front, left, perspective.
constexpr int kDefaultViews[LayoutStruct::kMaxPanes] = {4, 0, 2, 7};
} // namespace

LayoutStruct::LayoutStruct()
    : panes{GFrameViewType(nullptr), GFrameViewType(nullptr), GFrameViewType(nullptr),
            GFrameViewType(nullptr)}
{
    // Gives each pane a projection, so a fresh descriptor can be applied as it is.
    for (int i = 0; i < kMaxPanes; ++i)
        panes[i].set(GFrameViewType::Projection, kDefaultViews[i]);
}

// Builds the panes through the default constructor first, then assigns over them.
LayoutStruct::LayoutStruct(const LayoutStruct& other) : LayoutStruct()
{
    *this = other;
}

LayoutStruct& LayoutStruct::operator=(const LayoutStruct& other)
{
    if (this == &other)
        return *this;
    // Copies member by member, so a field added to the struct has to be added here too or copies
    // will lose it.
    kind = other.kind;
    for (int i = 0; i < kMaxPanes; ++i)
        panes[i] = other.panes[i];
    animation_controls = other.animation_controls;
    track_editor = other.track_editor;
    properties_editor = other.properties_editor;
    creation_toolbar = other.creation_toolbar;
    library = other.library;
    properties_on_left = other.properties_on_left;
    library_default_position = other.library_default_position;
    return *this;
}

LayoutStruct& LayoutStruct::Current()
{
    // Created on the first call and kept until the program ends; callers change it in place.
    static LayoutStruct current;
    return current;
}

int LayoutStruct::get_pane_count(int kind)
{
    if (kind == 0)
        return 1;
    if (kind >= 1 && kind <= 4)
        return 2;
    if (kind >= 5 && kind <= 8)
        return 3;
    if (kind >= 9 && kind <= 13)
        return 4;
    return 0;
}

int LayoutStruct::get_pane_rects(int kind, const RECT& r, RECT* p)
{
    const LONG L = r.left, T = r.top, R = r.right, B = r.bottom, W = R - L, H = B - T;
    // Splits share no pixel column or row in their start values: with L = 0 and W = 100 the left
    // pane ends at x = 50 and the right one starts at 51.
    const LONG x = L + W / 2, y = T + H / 2;
    // Two thirds are multiplied before dividing, which keeps the rounding small: a width of 100
    // gives 33 and 66.
    const LONG x13 = L + W / 3, x23 = L + 2 * W / 3, y13 = T + H / 3, y23 = T + 2 * H / 3;
    auto set = [p](int i, LONG l, LONG t, LONG rr, LONG b) { p[i] = RECT{l, t, rr, b}; };
    switch (kind)
    {
    case 0:
        set(0, L, T, R, B);
        break;
    case 1:
        set(0, L, T, x, B), set(1, x + 1, T, R, B);
        break;
    case 2:
    case 3:
    case 4:
    {
        // Kinds 2, 3 and 4 differ only in the height of the split: half, one third or two thirds.
        const LONG s = kind == 2 ? y : kind == 3 ? y13 : y23;
        set(0, L, T, R, s), set(1, L, s + 1, R, B);
        break;
    }
    case 5:
        set(0, L, T, x, y), set(1, L, y + 1, x, B), set(2, x + 1, T, R, B);
        break;
    case 6:
        set(0, L, T, x, B), set(1, x + 1, T, R, y), set(2, x + 1, y + 1, R, B);
        break;
    case 7:
        set(0, L, T, x, y), set(1, x + 1, T, R, y), set(2, L, y + 1, R, B);
        break;
    case 8:
        set(0, L, T, R, y), set(1, L, y + 1, x, B), set(2, x + 1, y + 1, R, B);
        break;
    case 9:
        set(0, L, T, x13, y13), set(1, L, y13 + 1, x13, y23), set(2, L, y23 + 1, x13, B),
            set(3, x13 + 1, T, R, B);
        break;
    case 10:
        set(0, L, T, x23, B), set(1, x23 + 1, T, R, y13), set(2, x23 + 1, y13 + 1, R, y23),
            set(3, x23 + 1, y23 + 1, R, B);
        break;
    case 11:
        set(0, L, T, x13, y13), set(1, x13 + 1, T, x23, y13), set(2, x23 + 1, T, R, y13),
            set(3, L, y13 + 1, R, B);
        break;
    case 12:
        set(0, L, T, R, y23), set(1, L, y23 + 1, x13, B), set(2, x13 + 1, y23 + 1, x23, B),
            set(3, x23 + 1, y23 + 1, R, B);
        break;
    case 13:
        set(0, L, T, x, y), set(1, x + 1, T, R, y), set(2, L, y + 1, x, B),
            set(3, x + 1, y + 1, R, B);
        break;
    default:
        // An unknown kind writes nothing to p. For the others p needs room for as many entries as
        // the kind has panes, kMaxPanes at most.
        return 0;
    }
    return get_pane_count(kind);
}
