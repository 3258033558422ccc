// Pens, brushes, system colours, lines, shapes and 3-D frames.
#include "platform/src/draw_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mrv
{
namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;

// Implements GDI-style drawing in software: pens and brushes are heap objects, and lines and
// shapes become pixels in the bitmap selected into a device context. A drawing call such as LineTo
// takes the GDI lock, finds the DC, converts logical points to device points and builds a Plotter,
// which clips to the drawable area. Filled shapes travel as lists of bands, each a range of rows
// sharing the same horizontal spans, so rectangles, ellipses and regions go through one fill
// routine. The lock is recursive because these functions call each other while holding it. The
// Plotter is declared after the lock, so its destructor reports the changed area while the lock is
// still held.
COLORREF gSysColors[31] = {
    RGB(192, 192, 192), // scroll bar
    RGB(0, 128, 128),   // desktop
    RGB(0, 0, 128),     // active caption
    RGB(128, 128, 128), // inactive caption
    RGB(192, 192, 192), // menu
    RGB(255, 255, 255), // window
    RGB(0, 0, 0),       // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(255, 255, 255), // caption text
    RGB(192, 192, 192), // active border
    RGB(192, 192, 192), // inactive border
    RGB(128, 128, 128), // app workspace
    RGB(0, 0, 128),     // highlight
    RGB(255, 255, 255), // highlight text
    RGB(192, 192, 192), // button face
    RGB(128, 128, 128), // button shadow
    RGB(128, 128, 128), // grey text
    RGB(0, 0, 0),       // button text
    RGB(192, 192, 192), // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(0, 0, 0),       // 3-D dark shadow
    RGB(223, 223, 223), // 3-D light
    RGB(0, 0, 0),       // info text
    RGB(255, 255, 225), // info background
    RGB(180, 180, 180), //
    RGB(0, 0, 255),     // hot light
    RGB(16, 132, 208),  // gradient active caption
    RGB(181, 181, 181), // gradient inactive caption
    RGB(0, 0, 128),     // menu highlight
    RGB(192, 192, 192), // menu bar
};

// Filled on demand by GetSysColorBrush. A null entry means that no brush for that colour index has
// been requested yet.
BrushObject* gSysBrushes[31] = {};

// The stock flag is true for brushes shared through the stock and system colour caches, and false
// for those made by the Create functions. AddObject runs last, once the fields are set.
BrushObject* NewBrush(UINT style, COLORREF color, int hatch, bool stock)
{
    auto* b = new BrushObject;
    b->style = style;
    b->color = color;
    b->hatch = hatch;
    b->stock = stock;
    AddObject(b);
    return b;
}

PenObject* NewPen(int style, int width, COLORREF color, bool stock)
{
    auto* p = new PenObject;
    p->style = style;
    // Width 0 or a negative width becomes 1, so StrokeLine can rely on at least one pixel.
    p->width = std::max(1, width);
    p->color = color;
    p->stock = stock;
    AddObject(p);
    return p;
}

/// Bit i of the mix mode's truth table over (pen, destination).
Pixel Rop2(int rop, Pixel p, Pixel d)
{
    // The mix modes start at 1, so subtracting 1 gives the four-bit truth table. R2_COPYPEN is 13,
    // giving 12, bits 2 and 3, which reduces to the pen alone. R2_XORPEN is 7, giving 6, bits 1
    // and 2, which is pen XOR destination.
    unsigned code = unsigned(rop - 1) & 15;
    Pixel out = 0;
    if (code & 1)
        out |= ~p & ~d;
    if (code & 2)
        out |= ~p & d;
    if (code & 4)
        out |= p & ~d;
    if (code & 8)
        out |= p & d;
    // The complements above also set the top byte, so the result is cut back to 24 colour bits.
    return out & 0xFFFFFF;
}

// Tells whether a pixel lies on a line of the 8 by 8 hatch cell. Coordinates are relative to the
// brush origin, and an unknown hatch value hits nothing.
bool HatchHit(int hatch, int x, int y)
{
    // Masking also wraps negative offsets correctly: -1 becomes 7, where the remainder operator
    // would give -1 and break the pattern left of or above the origin.
    x &= 7, y &= 7;
    switch (hatch)
    {
    case HS_HORIZONTAL:
        return y == 7;
    case HS_VERTICAL:
        return x == 7;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x == 7 - y;
    case HS_CROSS:
        return x == 7 || y == 7;
    case HS_DIAGCROSS:
        return x == y || x == 7 - y;
    default:
        return false;
    }
}
} // namespace

// ---- plotting helpers ---------------------------------------------------------------------

Plotter::Plotter(DcObject* d) : dc(d), target(d ? d->state.bitmap : nullptr)
{
    // Without a bitmap the area stays empty and the plotting methods return early, so callers can
    // draw without testing for a target themselves.
    if (!target)
        return;
    area = Drawable(dc);
}

// Relies on the bands being sorted from top to bottom without overlap: a row above the current
// band cannot be in a later one, and the first band containing the row decides the answer.
bool Plotter::In(int x, int y) const
{
    for (const Band& b : area)
    {
        if (y < b.top)
            return false;
        if (y >= b.bottom)
            continue;
        for (const auto& s : b.spans)
            if (x >= s.first && x < s.second)
                return true;
        return false;
    }
    return false;
}

// Plots one clipped pixel and is used where pixels are chosen singly, as in lines and focus dots.
// It searches the clip bands on each call, so solid areas go through FillSpans instead.
void Plotter::Plot(int x, int y, Pixel color, int rop)
{
    if (!target || !In(x, y))
        return;
    Pixel d = target->Get(x, y);
    Pixel v = rop == R2_COPYPEN ? color : Rop2(rop, color, d);
    // Only the low 24 bits change. The destination's top byte is carried over in all mix modes.
    target->Put(x, y, (v & 0xFFFFFF) | (d & 0xFF000000));
    Note(x, y, x + 1, y + 1);
}

void Plotter::Note(int l, int t, int r, int b)
{
    // An empty dirty rectangle is replaced, not extended. Otherwise a first pixel at (50, 50)
    // would be merged with the initial corner and enlarge the reported area.
    if (dirty.right <= dirty.left)
        dirty = RECT{l, t, r, b};
    else
    {
        dirty.left = std::min<LONG>(dirty.left, l);
        dirty.top = std::min<LONG>(dirty.top, t);
        dirty.right = std::max<LONG>(dirty.right, r);
        dirty.bottom = std::max<LONG>(dirty.bottom, b);
    }
}

// Fills the part of the shape inside the drawable area. The shape must already be in device
// coordinates. A null brush draws nothing and leaves the dirty rectangle alone.
void Plotter::FillSpans(const std::vector<Band>& shape, const BrushObject* brush, int rop)
{
    if (!target || !brush || brush->style == BS_NULL)
        return;
    // Clipping the whole shape once means the pixel loop below needs no call to In.
    std::vector<Band> bands = CombineBands(shape, area, RGN_AND);
    Pixel c = Resolve(dc, brush->color);
    Pixel bk = Resolve(dc, dc->state.bk);
    // Hatches and patterns are anchored to the device position of logical (0, 0), not to the
    // shape, so neighbouring fills with the same brush join without a seam.
    POINT org = ToDevice(dc, 0, 0);
    for (const Band& b : bands)
        for (int y = b.top; y < b.bottom; ++y)
            for (const auto& s : b.spans)
            {
                // The whole span is noted before its pixels are visited, so the dirty area may
                // include gaps that a transparent hatch leaves untouched.
                Note(s.first, y, s.second, y + 1);
                for (int x = s.first; x < s.second; ++x)
                {
                    Pixel v = c;
                    if (brush->style == BS_HATCHED)
                    {
                        if (!HatchHit(brush->hatch, x - org.x, y - org.y))
                        {
                            // Gaps between hatch lines keep the destination in transparent mode.
                            // In opaque mode they take the DC's background colour and still go
                            // through the mix mode.
                            if (dc->state.bkMode == TRANSPARENT)
                                continue;
                            v = bk;
                        }
                    }
                    else if (brush->style == BS_PATTERN && !brush->pattern.empty())
                        v = brush->pattern[size_t(((y - org.y) & 7) * 8 + ((x - org.x) & 7))];
                    Pixel d = target->Get(x, y);
                    Pixel out = rop == R2_COPYPEN ? v : Rop2(rop, v, d);
                    target->Put(x, y, (out & 0xFFFFFF) | (d & 0xFF000000));
                }
            }
}

// Reports the union of all drawing in one NoteDrawn call when the Plotter goes out of scope.
// Nothing is reported if no pixel or span was noted.
Plotter::~Plotter()
{
    if (dc && dirty.right > dirty.left)
        NoteDrawn(dc, dirty.left, dirty.top, dirty.right, dirty.bottom);
}

// An empty slot in the DC state stands for the default object, here the black stock pen, so
// callers get a pen even if none was ever selected.
PenObject* PenOf(const DcObject* d)
{
    return d->state.pen ? static_cast<PenObject*>(d->state.pen)
                        : static_cast<PenObject*>(StockDrawObject(BLACK_PEN));
}

BrushObject* BrushOf(const DcObject* d)
{
    return d->state.brushObj ? static_cast<BrushObject*>(d->state.brushObj)
                             : static_cast<BrushObject*>(StockDrawObject(WHITE_BRUSH));
}

// Accepts either a real brush handle or a small number that is a system colour index plus one. For
// example, COLOR_WINDOW is 5, so the value 6 yields the brush for index 5. The offset keeps index
// 0 distinct from a null handle.
BrushObject* BrushFromHandle(HBRUSH h)
{
    ULONG_PTR v = ULONG_PTR(h);
    if (v >= 1 && v <= 31)
        return static_cast<BrushObject*>(Find(GetSysColorBrush(int(v - 1)), GdiObject::Brush));
    return static_cast<BrushObject*>(Find(h, GdiObject::Brush));
}

// ---- objects -------------------------------------------------------------------------------

GdiObject* StockDrawObject(int id)
{
    static GdiObject* stock[20] = {};
    // Identifiers 9 and 15 give null like those outside the table, so neither reaches the font
    // fallback in the switch.
    if (id < 0 || id >= 20 || id == 9 || id == 15)
        return nullptr;
    Lock g(GdiLock());
    // Each object is created at its first request and kept, so later requests return the same
    // pointer.
    if (!stock[id])
    {
        switch (id)
        {
        case WHITE_BRUSH:
            stock[id] = NewBrush(BS_SOLID, RGB(255, 255, 255), 0, true);
            break;
        case LTGRAY_BRUSH:
            stock[id] = NewBrush(BS_SOLID, RGB(192, 192, 192), 0, true);
            break;
        case GRAY_BRUSH:
            stock[id] = NewBrush(BS_SOLID, RGB(128, 128, 128), 0, true);
            break;
        case DKGRAY_BRUSH:
            stock[id] = NewBrush(BS_SOLID, RGB(64, 64, 64), 0, true);
            break;
        case BLACK_BRUSH:
            stock[id] = NewBrush(BS_SOLID, RGB(0, 0, 0), 0, true);
            break;
        case NULL_BRUSH:
            stock[id] = NewBrush(BS_NULL, 0, 0, true);
            break;
        case DC_BRUSH:
            stock[id] = NewBrush(BS_SOLID, RGB(255, 255, 255), 0, true);
            break;
        case WHITE_PEN:
            stock[id] = NewPen(PS_SOLID, 1, RGB(255, 255, 255), true);
            break;
        case BLACK_PEN:
        case DC_PEN:
            stock[id] = NewPen(PS_SOLID, 1, RGB(0, 0, 0), true);
            break;
        case NULL_PEN:
            stock[id] = NewPen(PS_NULL, 1, 0, true);
            break;
        // The pen and brush identifiers are handled above. What remains is passed on to StockFont.
        default:
            stock[id] = StockFont(id);
            break;
        }
    }
    return stock[id];
}

// Puts an object into the DC slot matching its kind and returns the one it replaces, so that the
// caller can restore it later. An object that is not a pen, brush or font changes nothing and
// gives null.
HGDIOBJ SelectDrawObject(DcObject* d, HGDIOBJ object)
{
    auto* o = static_cast<GdiObject*>(object);
    GdiObject** slot = nullptr;
    int stockId = 0;
    if (Find(o, GdiObject::Pen))
        slot = &d->state.pen, stockId = BLACK_PEN;
    else if (Find(o, GdiObject::Brush))
        slot = &d->state.brushObj, stockId = WHITE_BRUSH;
    else if (Find(o, GdiObject::Font))
        slot = &d->state.font, stockId = SYSTEM_FONT;
    else
        return nullptr;
    GdiObject* old = *slot;
    // The new object is counted before the old one is released. If both are the same object, its
    // count goes from 1 to 2 and back to 1, and never touches zero, which could trigger a pending
    // deletion.
    ++o->selected;
    *slot = o;
    // The DC also keeps a copy of the brush colour, which must follow the selected brush.
    if (o->kind == GdiObject::Brush)
        d->state.brush = static_cast<BrushObject*>(o)->color;
    // An empty slot meant the default object, so its stock equivalent is returned and can be
    // selected back like any other.
    if (!old)
        return StockDrawObject(stockId);
    --old->selected;
    // An object whose deletion was postponed while selected is released once no DC uses it. Null
    // is returned because the old handle may no longer be valid.
    if (old->deleteLater && old->selected == 0)
    {
        ReleaseIfDeleted(old);
        return nullptr;
    }
    return old;
}

HGDIOBJ CurrentDrawObject(DcObject* d, UINT type)
{
    switch (type)
    {
    case OBJ_PEN:
        return PenOf(d);
    case OBJ_BRUSH:
        return BrushOf(d);
    case OBJ_FONT:
        return d->state.font ? d->state.font : StockDrawObject(SYSTEM_FONT);
    default:
        return nullptr;
    }
}

// Copies an object's description into the buffer, or returns the size needed if the buffer is
// null. Pens and brushes are copied whole or not at all, while a font description may be cut to
// the size given. An unrecognised object gives 0.
int GetDrawObject(HGDIOBJ object, int size, void* buffer)
{
    auto* o = static_cast<GdiObject*>(object);
    if (auto* p = static_cast<PenObject*>(Find(o, GdiObject::Pen)))
    {
        if (!buffer)
            return sizeof(LOGPEN);
        if (size < int(sizeof(LOGPEN)))
            return 0;
        // The pen width travels in the x member of a point; y is set to 0.
        LOGPEN lp{UINT(p->style), POINT{p->width, 0}, p->color};
        std::memcpy(buffer, &lp, sizeof lp);
        return sizeof lp;
    }
    if (auto* b = static_cast<BrushObject*>(Find(o, GdiObject::Brush)))
    {
        if (!buffer)
            return sizeof(LOGBRUSH);
        if (size < int(sizeof(LOGBRUSH)))
            return 0;
        LOGBRUSH lb{b->style, b->color, ULONG_PTR(b->hatch)};
        std::memcpy(buffer, &lb, sizeof lb);
        return sizeof lb;
    }
    if (auto* f = static_cast<FontObject*>(Find(o, GdiObject::Font)))
    {
        if (!buffer)
            return sizeof(LOGFONTA);
        int n = std::min<int>(size, sizeof(LOGFONTA));
        std::memcpy(buffer, &f->lf, size_t(n));
        return n;
    }
    return 0;
}
} // namespace mrv

using namespace mrv;

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;

/// Device points of a line from (x0, y0) to (x1, y1) without its end.
template <typename F> void Bresenham(int x0, int y0, int x1, int y1, F plot)
{
    // dy is kept negative so that one error term serves both axes and all directions. From (0, 0)
    // to (3, 1), dx is 3, dy is -1 and err starts at 2, and the points plotted are (0, 0), (1, 0)
    // and (2, 1).
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int n = 0;
    // The test comes before the plot, so the end point is left out and a line of zero length draws
    // nothing.
    while (!(x0 == x1 && y0 == y1))
    {
        plot(x0, y0, n++);
        int e2 = 2 * err;
        if (e2 >= dy)
            err += dy, x0 += sx;
        if (e2 <= dx)
            err += dx, y0 += sy;
    }
}

// Decides from the step number along the line whether a styled pen is down. PS_DASH repeats every
// 24 steps, 18 drawn and 6 skipped; PS_DASHDOT repeats every 30, with 18 on, 6 off, 3 on and 3
// off. Other styles draw at each step.
bool PenDraws(int style, int n)
{
    switch (style)
    {
    case PS_DASH:
        return n % 24 < 18;
    case PS_DOT:
        return n % 6 < 3;
    case PS_DASHDOT:
        return n % 30 < 18 || (n % 30 >= 24 && n % 30 < 27);
    case PS_DASHDOTDOT:
        return n % 36 < 18 || (n % 36 >= 24 && n % 36 < 27) || (n % 36 >= 30 && n % 36 < 33);
    default:
        return true;
    }
}

// Draws one segment given in logical points with the current pen and mix mode. The step count
// starts at 0 for each call, so a dash pattern restarts at each corner of a polyline.
void StrokeLine(DcObject* d, Plotter& pl, POINT a, POINT b)
{
    PenObject* pen = PenOf(d);
    if (pen->style == PS_NULL)
        return;
    Pixel c = Resolve(d, pen->color);
    int rop = d->state.rop2;
    POINT da = ToDevice(d, a.x, a.y), db = ToDevice(d, b.x, b.y);
    // The width counts device pixels. A wide pen stamps a square at each step: width 3 covers
    // offsets -1 to 1, and width 2 covers -1 and 0.
    int w = pen->width;
    Bresenham(da.x, da.y, db.x, db.y,
              [&](int x, int y, int n)
              {
                  if (!PenDraws(pen->style, n))
                      return;
                  if (w <= 1)
                      pl.Plot(x, y, c, rop);
                  else
                      for (int j = -(w / 2); j < w - w / 2; ++j)
                          for (int i = -(w / 2); i < w - w / 2; ++i)
                              pl.Plot(x + i, y + j, c, rop);
              });
}

// Accepts corners in either order, then returns the device rectangle as bands. The right and
// bottom edges are not included.
std::vector<Band> DeviceRect(const DcObject* d, int l, int t, int r, int b)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    POINT a = ToDevice(d, l, t), z = ToDevice(d, r, b);
    return RectBands(a.x, a.y, z.x, z.y);
}

/// The pixels inside an ellipse in a device rectangle [l, r) x [t, b).
std::vector<Band> EllipseBands(int l, int t, int r, int b)
{
    std::vector<Band> out;
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    double rx = (r - l) / 2.0, ry = (b - t) / 2.0;
    if (rx <= 0 || ry <= 0)
        return out;
    for (int y = t; y < b; ++y)
    {
        // Each row is measured at its pixel centre, hence the added 0.5. In a 4 by 4 box, row 0
        // gives dy -0.75 and a half width of about 1.32, so the span is [1, 3). Rows 1 and 2 both
        // give [0, 4).
        double dy = (y + 0.5 - cy) / ry;
        double s = 1.0 - dy * dy;
        if (s < 0)
            continue;
        double half = rx * std::sqrt(s);
        // A pixel belongs to the row if its centre lies within the chord. The final 1 turns the
        // last included pixel into an exclusive end.
        int x0 = int(std::ceil(cx - half - 0.5)), x1 = int(std::floor(cx + half - 0.5)) + 1;
        if (x1 <= x0)
            continue;
        Band band{y, y + 1, {{x0, x1}}};
        // Equal neighbouring rows are merged into one band, so the 4 by 4 example yields three
        // bands, not four.
        if (!out.empty() && out.back().bottom == y && out.back().spans == band.spans)
            out.back().bottom = y + 1;
        else
            out.push_back(band);
    }
    return out;
}

std::vector<Band> Outline(const std::vector<Band>& shape)
{
    // The shape minus the shape shrunk by one pixel in each direction.
    std::vector<Band> inner = shape;
    auto shift = [](std::vector<Band> s, int dx, int dy)
    {
        for (Band& b : s)
        {
            b.top += dy, b.bottom += dy;
            for (auto& sp : b.spans)
                sp.first += dx, sp.second += dx;
        }
        return s;
    };
    // After the four intersections a pixel remains only if its left, right, upper and lower
    // neighbours are in the shape too. A 3 by 3 square keeps just its centre, leaving a ring of 8
    // pixels; a shape one or two pixels wide is all outline.
    inner = CombineBands(inner, shift(shape, 1, 0), RGN_AND);
    inner = CombineBands(inner, shift(shape, -1, 0), RGN_AND);
    inner = CombineBands(inner, shift(shape, 0, 1), RGN_AND);
    inner = CombineBands(inner, shift(shape, 0, -1), RGN_AND);
    return CombineBands(shape, inner, RGN_DIFF);
}

// Paints ready-made outline bands in the pen's colour and mix mode. Only the null style is
// examined here; width and dashes have no effect on this path.
void StrokeBands(DcObject* d, Plotter& pl, const std::vector<Band>& bands)
{
    PenObject* pen = PenOf(d);
    if (pen->style == PS_NULL)
        return;
    // A temporary brush on the stack is enough, because FillSpans uses it only during the call. It
    // is never registered as an object.
    BrushObject tmp;
    tmp.style = BS_SOLID;
    tmp.color = pen->color;
    pl.FillSpans(bands, &tmp, d->state.rop2);
}
} // namespace

HPEN CreatePen(int style, int width, COLORREF color)
{
    Lock g(GdiLock());
    // The handle is the object's own address, cast to the public type.
    return reinterpret_cast<HPEN>(NewPen(style, width, color, false));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    return pen ? CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    Lock g(GdiLock());
    return reinterpret_cast<HBRUSH>(NewBrush(BS_SOLID, color, 0, false));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    Lock g(GdiLock());
    return reinterpret_cast<HBRUSH>(NewBrush(BS_HATCHED, color, hatch, false));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    Lock g(GdiLock());
    auto* bm = static_cast<BitmapObject*>(Find(bitmap, GdiObject::Bitmap));
    if (!bm)
        return nullptr;
    BrushObject* b = NewBrush(BS_PATTERN, 0, 0, false);
    // The top left 8 by 8 pixels are copied, so later changes to the bitmap do not affect the
    // brush. Cells beyond a smaller bitmap become 0, which is black.
    b->pattern.resize(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            b->pattern[size_t(y * 8 + x)] =
                x < bm->width && y < bm->height ? bm->Get(x, y) & 0xFFFFFF : 0;
    return reinterpret_cast<HBRUSH>(b);
}

// The meaning of lbHatch depends on the style: a hatch number for BS_HATCHED, a bitmap handle for
// BS_PATTERN. The null style returns the shared stock brush instead of a new object, and styles
// not listed become solid.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return nullptr;
    switch (brush->lbStyle)
    {
    case BS_NULL:
        return reinterpret_cast<HBRUSH>(StockDrawObject(NULL_BRUSH));
    case BS_HATCHED:
        return CreateHatchBrush(int(brush->lbHatch), brush->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default:
        return CreateSolidBrush(brush->lbColor);
    }
}

// Generates a setter and getter for one integer in the DC state. The valid argument is an
// expression that may use the setter's parameter, value. The setter returns the previous setting,
// or 0 without a change if the DC or the value is rejected.
#define MRV_DC_INT(getter, setter, field, valid)                                                   \
    int setter(HDC dc, int value)                                                                  \
    {                                                                                              \
        Lock g(GdiLock());                                                                         \
        DcObject* d = DcOf(dc);                                                                    \
        if (!d || !(valid))                                                                        \
            return 0;                                                                              \
        int old = d->state.field;                                                                  \
        d->state.field = value;                                                                    \
        return old;                                                                                \
    }                                                                                              \
    int getter(HDC dc)                                                                             \
    {                                                                                              \
        Lock g(GdiLock());                                                                         \
        DcObject* d = DcOf(dc);                                                                    \
        return d ? d->state.field : 0;                                                             \
    }

// This range, 1 to 16, is what makes the subtraction in Rop2 land on 0 to 15.
MRV_DC_INT(GetROP2, SetROP2, rop2, value >= R2_BLACK && value <= R2_WHITE)
MRV_DC_INT(GetBkMode, SetBkMode, bkMode, value == TRANSPARENT || value == OPAQUE)
MRV_DC_INT(GetPolyFillMode, SetPolyFillMode, polyFillMode, value == ALTERNATE || value == WINDING)

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return FALSE;
    if (previous)
        *previous = d->state.position;
    // The position is stored in logical units and converted only when a line is drawn.
    d->state.position = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT position)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d || !position)
        return FALSE;
    *position = d->state.position;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return FALSE;
    Plotter pl(d);
    StrokeLine(d, pl, d->state.position, POINT{x, y});
    // The end pixel was not drawn, but becomes the start of the next line. A chain of LineTo calls
    // therefore plots each joint once, which matters for XOR mixing.
    d->state.position = POINT{x, y};
    return TRUE;
}

// Draws the connected segments through one Plotter, so the changed area is reported once. The DC's
// current position is neither used nor moved, and the very last point is not drawn.
BOOL Polyline(HDC dc, const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return FALSE;
    Plotter pl(d);
    for (int i = 1; i < count; ++i)
        StrokeLine(d, pl, points[i - 1], points[i]);
    return TRUE;
}

BOOL PolylineTo(HDC dc, const POINT* points, DWORD count)
{
    if (!points)
        return FALSE;
    // Each segment goes through LineTo, which starts at the current position and moves it. A count
    // of 0 succeeds without drawing.
    for (DWORD i = 0; i < count; ++i)
        if (!LineTo(dc, points[i].x, points[i].y))
            return FALSE;
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return FALSE;
    std::vector<POINT> dev(static_cast<size_t>(count));
    // The region is built from device points because FillSpans expects device bands, while the
    // edges below use the original logical points, which StrokeLine converts itself.
    for (int i = 0; i < count; ++i)
        dev[size_t(i)] = ToDevice(d, points[i].x, points[i].y);
    HRGN r = CreatePolygonRgn(dev.data(), count, d->state.polyFillMode);
    Plotter pl(d);
    if (auto* ro = static_cast<RegionObject*>(Find(r, GdiObject::Region)))
        pl.FillSpans(ro->bands, BrushOf(d), R2_COPYPEN);
    // The region is only needed for the fill and must be deleted here, as no one else holds its
    // handle.
    DeleteObject(r);
    // The modulo joins the last point back to the first. The edges are stroked after the fill so
    // that they lie on top.
    for (int i = 0; i < count; ++i)
        StrokeLine(d, pl, points[i], points[(i + 1) % count]);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return FALSE;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    Plotter pl(d);
    PenObject* pen = PenOf(d);
    // With a visible pen the brush leaves a one-pixel border free, so the outline mixes with the
    // original destination, not with fresh brush colour. For 0 to 10 the fill covers 1 to 8 and
    // the outline sits at 0 and 9.
    int inset = pen->style == PS_NULL ? 0 : 1;
    pl.FillSpans(DeviceRect(d, left + inset, top + inset, right - inset, bottom - inset),
                 BrushOf(d), R2_COPYPEN);
    if (pen->style != PS_NULL)
    {
        // A thin solid outline can be painted as bands. Wide or dashed pens need StrokeLine, which
        // knows about width and style; its corners use right - 1 and bottom - 1 because those
        // edges are exclusive.
        if (pen->width <= 1 && pen->style == PS_SOLID)
            StrokeBands(d, pl, Outline(DeviceRect(d, left, top, right, bottom)));
        else
        {
            POINT p[4] = {
                {left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
            for (int i = 0; i < 4; ++i)
                StrokeLine(d, pl, p[i], p[(i + 1) % 4]);
        }
    }
    return TRUE;
}

// Builds the ellipse in device space, fills it entirely and then paints its outline over the fill.
// Unlike Rectangle, the edge pixels receive the brush first, so a mixing pen combines with the
// brush colour there.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return FALSE;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    POINT a = ToDevice(d, left, top), z = ToDevice(d, right, bottom);
    std::vector<Band> shape = EllipseBands(a.x, a.y, z.x, z.y);
    Plotter pl(d);
    pl.FillSpans(shape, BrushOf(d), R2_COPYPEN);
    StrokeBands(d, pl, Outline(shape));
    return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return FALSE;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    POINT a = ToDevice(d, left, top), z = ToDevice(d, right, bottom);
    // The corner ellipses may not exceed the rectangle. At the limit in both directions, the four
    // corners coincide in one full ellipse.
    width = std::min(width, z.x - a.x);
    height = std::min(height, z.y - a.y);
    // The shape is a union of two crossing rectangles and four corner ellipses. For a 20 by 10 box
    // with 6 by 6 corners, the rectangles cover x 3 to 17 at full height and y 3 to 7 at full
    // width. Merging before painting avoids inner outlines.
    std::vector<Band> shape = RectBands(a.x + width / 2, a.y, z.x - width / 2, z.y);
    shape = CombineBands(shape, RectBands(a.x, a.y + height / 2, z.x, z.y - height / 2), RGN_OR);
    for (int cy : {0, 1})
        for (int cx : {0, 1})
        {
            int x0 = cx ? z.x - width : a.x, y0 = cy ? z.y - height : a.y;
            shape = CombineBands(shape, EllipseBands(x0, y0, x0 + width, y0 + height), RGN_OR);
        }
    Plotter pl(d);
    pl.FillSpans(shape, BrushOf(d), R2_COPYPEN);
    StrokeBands(d, pl, Outline(shape));
    return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    // A pattern fill is a blit without a source, so the null source DC and zero origin are
    // placeholders.
    return BitBlt(dc, x, y, width, height, nullptr, 0, 0, rop);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect)
        return 0;
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    // Because of this lookup, callers may pass a system colour index plus one instead of a brush
    // handle.
    BrushObject* b = BrushFromHandle(brush);
    if (!d || !b)
        return 0;
    Plotter pl(d);
    pl.FillSpans(DeviceRect(d, rect->left, rect->top, rect->right, rect->bottom), b, R2_COPYPEN);
    return 1;
}

// Paints the one-pixel inner edge of the rectangle with the given brush; the selected pen plays no
// part. Empty rectangles give 0.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect || IsRectEmpty(rect))
        return 0;
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    BrushObject* b = BrushFromHandle(brush);
    if (!d || !b)
        return 0;
    Plotter pl(d);
    pl.FillSpans(Outline(DeviceRect(d, rect->left, rect->top, rect->right, rect->bottom)), b,
                 R2_COPYPEN);
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect)
{
    if (!rect)
        return FALSE;
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return FALSE;
    // XOR with white flips all 24 colour bits, so 0x204060 becomes 0xDFBF9F, and inverting the
    // same rectangle again restores it.
    BrushObject white;
    white.style = BS_SOLID;
    white.color = RGB(255, 255, 255);
    Plotter pl(d);
    pl.FillSpans(DeviceRect(d, rect->left, rect->top, rect->right, rect->bottom), &white,
                 R2_XORPEN);
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    if (!rect || IsRectEmpty(rect))
        return FALSE;
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return FALSE;
    Plotter pl(d);
    POINT a = ToDevice(d, rect->left, rect->top), z = ToDevice(d, rect->right, rect->bottom);
    // The outline is walked pixel by pixel, since only every second one is drawn. XOR makes a
    // second call with the same rectangle remove the focus frame.
    std::vector<Band> outline = Outline(RectBands(a.x, a.y, z.x, z.y));
    for (const Band& b : outline)
        for (int y = b.top; y < b.bottom; ++y)
            for (const auto& s : b.spans)
                for (int x = s.first; x < s.second; ++x)
                    if (((x + y) & 1) == 0)
                        pl.Plot(x, y, 0xFFFFFF, R2_XORPEN);
    return TRUE;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    auto* r = static_cast<RegionObject*>(Find(region, GdiObject::Region));
    BrushObject* b = BrushFromHandle(brush);
    if (!d || !r || !b)
        return FALSE;
    // A copy is shifted to the device origin, because the region belongs to the caller and must
    // keep its own coordinates.
    std::vector<Band> bands = r->bands;
    POINT o = ToDevice(d, 0, 0);
    for (Band& band : bands)
    {
        band.top += o.y, band.bottom += o.y;
        for (auto& s : band.spans)
            s.first += o.x, s.second += o.x;
    }
    Plotter pl(d);
    pl.FillSpans(bands, b, R2_COPYPEN);
    return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN region)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return FALSE;
    // The selected brush's address serves as its handle. FillRgn takes the lock again, which the
    // recursive mutex permits.
    return FillRgn(dc, region, reinterpret_cast<HBRUSH>(BrushOf(d)));
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int, int)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    auto* r = static_cast<RegionObject*>(Find(region, GdiObject::Region));
    BrushObject* b = BrushFromHandle(brush);
    if (!d || !r || !b)
        return FALSE;
    // Taking the outline before the shift gives the same result as after it, since moving a region
    // does not change its shape.
    std::vector<Band> bands = Outline(r->bands);
    POINT o = ToDevice(d, 0, 0);
    for (Band& band : bands)
    {
        band.top += o.y, band.bottom += o.y;
        for (auto& s : band.spans)
            s.first += o.x, s.second += o.x;
    }
    Plotter pl(d);
    pl.FillSpans(bands, b, R2_COPYPEN);
    return TRUE;
}

// Draws up to two nested one-pixel rings on the sides chosen by the flags, working inward on a
// copy of the rectangle. With both rings on all sides, (0, 0, 20, 20) shrinks to (2, 2, 18, 18),
// which is what BF_MIDDLE fills and BF_ADJUST hands back.
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags)
{
    if (!rect)
        return FALSE;
    RECT r = *rect;
    auto line = [&](const RECT& l, int color) { FillRect(dc, &l, GetSysColorBrush(color)); };
    auto ring = [&](int tl, int br)
    {
        if (flags & BF_MONO)
            tl = br = COLOR_WINDOWFRAME;
        if (flags & BF_LEFT)
            line(RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
        if (flags & BF_TOP)
            line(RECT{r.left, r.top, r.right, r.top + 1}, tl);
        // Right and bottom are drawn after left and top, so their colour wins at the top right and
        // bottom left corners.
        if (flags & BF_RIGHT)
            line(RECT{r.right - 1, r.top, r.right, r.bottom}, br);
        if (flags & BF_BOTTOM)
            line(RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
        // The rectangle shrinks only after all four sides are drawn, as each of them uses its full
        // extent. Sides not requested stay where they are.
        if (flags & BF_LEFT)
            r.left++;
        if (flags & BF_TOP)
            r.top++;
        if (flags & BF_RIGHT)
            r.right--;
        if (flags & BF_BOTTOM)
            r.bottom--;
    };
    UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    if (flags & BF_FLAT)
    {
        if (edge)
            ring(COLOR_BTNSHADOW, COLOR_BTNSHADOW);
        if (inner)
            ring(COLOR_BTNFACE, COLOR_BTNFACE);
    }
    else
    {
        // The light comes from the top left: raised edges are bright there and dark at the bottom
        // right, and sunken ones the reverse. BF_SOFT exchanges the two bright tones between the
        // outer and inner raised rings.
        if (outer == BDR_RAISEDOUTER)
            ring((flags & BF_SOFT) ? COLOR_3DHILIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        else if (outer == BDR_SUNKENOUTER)
            ring(COLOR_BTNSHADOW, COLOR_3DHILIGHT);
        if (inner == BDR_RAISEDINNER)
            ring((flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_3DHILIGHT, COLOR_BTNSHADOW);
        else if (inner == BDR_SUNKENINNER)
            ring(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    if (flags & BF_MIDDLE)
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

// An index outside the table gives 0, which cannot be told apart from black.
DWORD GetSysColor(int index)
{
    if (index < 0 || index >= 31)
        return 0;
    return gSysColors[index];
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= 31)
        return nullptr;
    Lock g(GdiLock());
    // The brush is created once per index and marked as stock, so repeated calls return the same
    // handle.
    if (!gSysBrushes[index])
        gSysBrushes[index] = NewBrush(BS_SOLID, gSysColors[index], 0, true);
    return reinterpret_cast<HBRUSH>(gSysBrushes[index]);
}

BOOL SetSysColors(int count, const INT* indices, const COLORREF* colors)
{
    if (!indices || !colors)
        return FALSE;
    Lock g(GdiLock());
    // Indices outside the table are skipped without failing the call, and a later duplicate
    // overrides an earlier one.
    for (int i = 0; i < count; ++i)
        if (indices[i] >= 0 && indices[i] < 31)
        {
            gSysColors[indices[i]] = colors[i];
            // A cached brush is recoloured in place, so handles already given out stay valid and
            // paint with the new colour. Indices without a brush pick it up when GetSysColorBrush
            // creates one.
            if (gSysBrushes[indices[i]])
                gSysBrushes[indices[i]]->color = colors[i];
        }
    return TRUE;
}
