// Regions: bands of rows holding sorted, disjoint x intervals.
#include "platform/src/gdi_internal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace mrv
{
namespace
{
// Decides whether a cell belongs to the result, given whether each source covers it. Every mode
// answers false when neither source covers the cell, and CombineSpans and CombineBands rely on
// that: they only look between edges of the inputs, never outside them.
bool Keep(bool a, bool b, int mode)
{
    switch (mode)
    {
    case RGN_AND:
        return a && b;
    case RGN_OR:
        return a || b;
    case RGN_XOR:
        return a != b;
    case RGN_DIFF:
        return a && !b;
    default:
        return a;
    }
}

// Spans are half-open and sorted, so the only candidate is the last span that starts at or before
// x. With spans 0-10 and 20-30, x = 20 is inside, while x = 10 finds 0-10 and fails the test
// against its end.
bool Inside(const std::vector<std::pair<int, int>>& spans, int x)
{
    auto it = std::upper_bound(spans.begin(), spans.end(), x,
                               [](int v, const std::pair<int, int>& s) { return v < s.first; });
    return it != spans.begin() && x < std::prev(it)->second;
}

// Cuts the line at every edge of both inputs. Between two neighbouring edges neither input
// changes, so testing the left edge settles the whole cell. For a = 0-10, b = 5-15 and RGN_XOR the
// cuts are 0, 5, 10, 15; cells 0-5 and 10-15 are kept and 5-10 is dropped.
std::vector<std::pair<int, int>> CombineSpans(const std::vector<std::pair<int, int>>& a,
                                              const std::vector<std::pair<int, int>>& b, int mode)
{
    std::vector<int> xs;
    for (auto& s : a)
        xs.push_back(s.first), xs.push_back(s.second);
    for (auto& s : b)
        xs.push_back(s.first), xs.push_back(s.second);
    std::sort(xs.begin(), xs.end());
    // An edge shared by both inputs would otherwise give a cell of zero width.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i + 1 < xs.size(); ++i)
    {
        if (!Keep(Inside(a, xs[i]), Inside(b, xs[i]), mode))
            continue;
        // Touching cells are joined so that equal coverage always yields equal span lists; Push
        // and EqualRgn compare the lists directly.
        if (!out.empty() && out.back().second == xs[i])
            out.back().second = xs[i + 1];
        else
            out.emplace_back(xs[i], xs[i + 1]);
    }
    return out;
}

// Finds the spans covering row y, or null in a gap between bands. The cursor only moves forward,
// so a caller must ask for rows in rising order; a full sweep then passes over each band once. The
// pointer refers into bands and must not outlive it.
const std::vector<std::pair<int, int>>* SpansAt(const std::vector<Band>& bands, size_t& cursor,
                                                int y)
{
    while (cursor < bands.size() && bands[cursor].bottom <= y)
        ++cursor;
    if (cursor < bands.size() && bands[cursor].top <= y)
        return &bands[cursor].spans;
    return nullptr;
}

/// Appends a band, joining it to the last one when they continue each other.
void Push(std::vector<Band>& out, int top, int bottom, std::vector<std::pair<int, int>> spans)
{
    // A band without spans is never stored; Bounds takes the first and last span of each band
    // without checking.
    if (spans.empty() || top >= bottom)
        return;
    if (!out.empty() && out.back().bottom == top && out.back().spans == spans)
        out.back().bottom = bottom;
    else
        out.push_back(Band{top, bottom, std::move(spans)});
}
} // namespace

// The same cutting as in CombineSpans, applied to rows: within a strip between two cuts both
// inputs are constant, so one span merge serves all its rows. Uniting rows 0-10 and 5-15 with
// equal spans gives strips 0-5, 5-10 and 10-15, which Push joins into one band 0-15. The result is
// built apart from the inputs, so a caller may assign it over either of them.
std::vector<Band> CombineBands(const std::vector<Band>& a, const std::vector<Band>& b, int mode)
{
    if (mode == RGN_COPY)
        return a;
    std::vector<int> ys;
    for (const Band& x : a)
        ys.push_back(x.top), ys.push_back(x.bottom);
    for (const Band& x : b)
        ys.push_back(x.top), ys.push_back(x.bottom);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    static const std::vector<std::pair<int, int>> kNone;
    std::vector<Band> out;
    size_t ca = 0, cb = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i)
    {
        const auto* sa = SpansAt(a, ca, ys[i]);
        const auto* sb = SpansAt(b, cb, ys[i]);
        Push(out, ys[i], ys[i + 1], CombineSpans(sa ? *sa : kNone, sb ? *sb : kNone, mode));
    }
    return out;
}

// Corners may come in either order. The right and bottom edges are exclusive, so equal edges cover
// nothing and give an empty list rather than an empty band.
std::vector<Band> RectBands(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (left == right || top == bottom)
        return {};
    return {Band{top, bottom, {{left, right}}}};
}

// Looks for the last band that starts at or above y, as Inside does for x. The test against its
// bottom rejects rows that fall in a gap between bands.
bool BandsContain(const std::vector<Band>& bands, int x, int y)
{
    auto it = std::upper_bound(bands.begin(), bands.end(), y,
                               [](int v, const Band& b) { return v < b.top; });
    return it != bands.begin() && y < std::prev(it)->bottom && Inside(std::prev(it)->spans, x);
}
} // namespace mrv

using namespace mrv;

namespace
{
// Null stands for a handle that names no region, and callers must check for it. They take GdiLock
// before the lookup and keep it while they use the object.
RegionObject* RegionOf(HRGN h)
{
    return static_cast<RegionObject*>(Find(h, GdiObject::Region));
}

// Counting is enough because bands and spans that continue each other have been joined; a
// rectangle split over two bands would be reported as complex.
int Complexity(const std::vector<Band>& bands)
{
    if (bands.empty())
        return NULLREGION;
    return bands.size() == 1 && bands[0].spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The handle is the address of the new object. Callers hold GdiLock, as the object is added to the
// shared set here.
HRGN NewRegion(std::vector<Band> bands)
{
    auto* r = new RegionObject;
    r->bands = std::move(bands);
    AddObject(r);
    return reinterpret_cast<HRGN>(r);
}

// Spans are sorted, so the first and last of each band give its horizontal extent, but every band
// must be visited since widths differ. Top and bottom come straight from the first and last band.
// An empty region gives an all-zero rectangle.
RECT Bounds(const std::vector<Band>& bands)
{
    RECT r{0, 0, 0, 0};
    if (bands.empty())
        return r;
    r.left = INT_MAX;
    r.right = INT_MIN;
    for (const Band& b : bands)
    {
        r.left = std::min<LONG>(r.left, b.spans.front().first);
        r.right = std::max<LONG>(r.right, b.spans.back().second);
    }
    r.top = bands.front().top;
    r.bottom = bands.back().bottom;
    return r;
}
} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    std::lock_guard<std::recursive_mutex> g(GdiLock());
    return NewRegion(RectBands(left, top, right, bottom));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

// Samples the polygon along the centre line of each pixel row, pairs the edge crossings into spans
// by the fill mode and joins equal neighbouring rows into bands. The last point connects back to
// the first. A polygon of no height still gives a valid handle, to an empty region.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 3 || (fillMode != ALTERNATE && fillMode != WINDING))
        return nullptr;
    long minY = LONG_MAX, maxY = LONG_MIN;
    for (int i = 0; i < count; ++i)
    {
        minY = std::min<long>(minY, points[i].y);
        maxY = std::max<long>(maxY, points[i].y);
    }
    if (maxY - minY > (1L << 20))
        return nullptr; // beyond any raster
    std::vector<Band> bands;
    std::vector<std::pair<double, int>> crossings;
    for (long y = minY; y < maxY; ++y)
    {
        // Vertices have whole coordinates, so a line at a half never passes through one and no
        // crossing is counted twice.
        const double yc = double(y) + 0.5;
        crossings.clear();
        for (int i = 0; i < count; ++i)
        {
            const POINT& p = points[i];
            const POINT& q = points[(i + 1) % count];
            // A horizontal edge cannot cross the line and would divide by zero below.
            if (p.y == q.y)
                continue;
            double y0 = p.y, y1 = q.y;
            if (!((yc >= y0 && yc < y1) || (yc >= y1 && yc < y0)))
                continue;
            double x = p.x + (yc - y0) * double(q.x - p.x) / (y1 - y0);
            // The sign records whether the edge runs down or up, which the winding mode adds up.
            crossings.emplace_back(x, q.y > p.y ? 1 : -1);
        }
        std::sort(crossings.begin(), crossings.end());
        std::vector<std::pair<int, int>> spans;
        auto addSpan = [&](double xa, double xb)
        {
            // A pixel belongs to the span when its centre lies from xa up to but not including xb.
            // For 1.2 to 3.6 this gives l = 1 and r = 4, columns 1 to 3 with centres 1.5, 2.5 and
            // 3.5.
            int l = int(std::ceil(xa - 0.5)), r = int(std::ceil(xb - 0.5));
            if (l >= r)
                return;
            // Crossings arrive sorted, so a new span can only touch or overlap the last one;
            // joining there keeps the list sorted and disjoint.
            if (!spans.empty() && spans.back().second >= l)
                spans.back().second = std::max(spans.back().second, r);
            else
                spans.emplace_back(l, r);
        };
        if (fillMode == ALTERNATE)
        {
            // Alternate filling takes crossings in pairs: inside from the first to the second,
            // outside up to the third.
            for (size_t k = 0; k + 1 < crossings.size(); k += 2)
                addSpan(crossings[k].first, crossings[k + 1].first);
        }
        else
        {
            // Winding filling stays inside while the running sum is not zero. Directions 1, 1, -1,
            // -1 give sums 1, 2, 1 for the three gaps, so all are filled, where alternate mode
            // would leave the middle one out.
            int winding = 0;
            for (size_t k = 0; k + 1 < crossings.size(); ++k)
            {
                winding += crossings[k].second;
                if (winding != 0)
                    addSpan(crossings[k].first, crossings[k + 1].first);
            }
        }
        if (spans.empty())
            continue;
        if (!bands.empty() && bands.back().bottom == int(y) && bands.back().spans == spans)
            bands.back().bottom = int(y) + 1;
        else
            bands.push_back(Band{int(y), int(y) + 1, spans});
    }
    // The lock is needed only to register the object; the work above uses nothing shared.
    std::lock_guard<std::recursive_mutex> g(GdiLock());
    return NewRegion(std::move(bands));
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    std::lock_guard<std::recursive_mutex> g(GdiLock());
    RegionObject* r = RegionOf(region);
    if (!r)
        return FALSE;
    r->bands = RectBands(left, top, right, bottom);
    return TRUE;
}

int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode)
{
    std::lock_guard<std::recursive_mutex> g(GdiLock());
    RegionObject* d = RegionOf(dest);
    RegionObject* a = RegionOf(source1);
    // RGN_COPY ignores the second source, so its handle need not be valid.
    RegionObject* b = mode == RGN_COPY ? a : RegionOf(source2);
    if (!d || !a || !b || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    // The destination may also be one of the sources, because the new bands are complete before
    // they replace the old.
    d->bands = CombineBands(a->bands, b->bands, mode);
    return Complexity(d->bands);
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    std::lock_guard<std::recursive_mutex> g(GdiLock());
    RegionObject* r = RegionOf(region);
    if (!r)
        return ERROR;
    // Moving everything by the same amount keeps order, gaps and joins intact, so no merging is
    // needed.
    for (Band& b : r->bands)
    {
        b.top += dy;
        b.bottom += dy;
        for (auto& s : b.spans)
            s.first += dx, s.second += dx;
    }
    return Complexity(r->bands);
}

int GetRgnBox(HRGN region, LPRECT box)
{
    std::lock_guard<std::recursive_mutex> g(GdiLock());
    RegionObject* r = RegionOf(region);
    if (!r || !box)
        return ERROR;
    *box = Bounds(r->bands);
    return Complexity(r->bands);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    std::lock_guard<std::recursive_mutex> g(GdiLock());
    RegionObject* r = RegionOf(region);
    return r && BandsContain(r->bands, x, y);
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
    std::lock_guard<std::recursive_mutex> g(GdiLock());
    RegionObject* r = RegionOf(region);
    if (!r || !rect)
        return FALSE;
    // The rectangle hits the region when their intersection has area. Sharing only an edge does
    // not count: 0-10 and 10-20 have no column in common.
    return !CombineBands(r->bands, RectBands(rect->left, rect->top, rect->right, rect->bottom),
                         RGN_AND)
                .empty();
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    std::lock_guard<std::recursive_mutex> g(GdiLock());
    RegionObject* ra = RegionOf(a);
    RegionObject* rb = RegionOf(b);
    if (!ra || !rb)
        return FALSE;
    if (ra->bands.size() != rb->bands.size())
        return FALSE;
    // Comparing band by band is valid because equal areas are held in the same joined form,
    // however they were built.
    for (size_t i = 0; i < ra->bands.size(); ++i)
        if (ra->bands[i].top != rb->bands[i].top || ra->bands[i].bottom != rb->bands[i].bottom ||
            ra->bands[i].spans != rb->bands[i].spans)
            return FALSE;
    return TRUE;
}

DWORD GetRegionData(HRGN region, DWORD size, LPRGNDATA data)
{
    std::lock_guard<std::recursive_mutex> g(GdiLock());
    RegionObject* r = RegionOf(region);
    if (!r)
        return 0;
    std::vector<RECT> rects;
    for (const Band& b : r->bands)
        for (const auto& s : b.spans)
            rects.push_back(RECT{s.first, b.top, s.second, b.bottom});
    // The size needed is returned even when the buffer is absent or too small, and nothing is
    // written then. A caller can ask with a null pointer first and call again with enough room.
    DWORD needed = DWORD(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    if (!data || size < needed)
        return needed;
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = DWORD(rects.size());
    data->rdh.nRgnSize = DWORD(rects.size() * sizeof(RECT));
    data->rdh.rcBound = Bounds(r->bands);
    if (!rects.empty())
        std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
    return needed;
}

HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data)
{
    // The order of the tests matters: size must cover the header before its fields are read, and
    // dwSize must not exceed size before the subtraction. Dividing the remaining bytes, instead of
    // multiplying nCount, avoids overflow.
    if (transform || !data || size < sizeof(RGNDATAHEADER) ||
        data->rdh.dwSize < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES ||
        data->rdh.dwSize > size || data->rdh.nCount > (size - data->rdh.dwSize) / sizeof(RECT))
        return nullptr;
    std::vector<RECT> rects(data->rdh.nCount);
    if (!rects.empty())
        std::memcpy(rects.data(), reinterpret_cast<const char*>(data) + data->rdh.dwSize,
                    rects.size() * sizeof(RECT));
    // Rows of rectangles first, then the rows united, keeps the work small.
    std::sort(rects.begin(), rects.end(),
              [](const RECT& a, const RECT& b)
              { return a.top != b.top ? a.top < b.top : a.left < b.left; });
    std::vector<Band> bands;
    // Uniting one rectangle at a time accepts overlapping, reversed and empty input and still
    // leaves joined, disjoint bands.
    for (const RECT& rc : rects)
        bands = CombineBands(bands, RectBands(rc.left, rc.top, rc.right, rc.bottom), RGN_OR);
    std::lock_guard<std::recursive_mutex> g(GdiLock());
    return NewRegion(std::move(bands));
}
