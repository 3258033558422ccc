/*
 * Stores an area as horizontal bands sorted by y. A band lists the x positions where cover starts
 * and stops and holds until the next band's y, so the last band only closes the area; a region
 * without cover has no record. The set operations turn rectangles into bands and send both lists
 * through combine, which merges them row by row and hands the result to setBands. Copies share one
 * counted record, and changing gives a region its own before an edit. Tests and queries read the
 * bands or check whether a temporary region comes out empty.
 */
#include "image/GRegion.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/GdiBridge.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>

// Shared by the copies of a region and deleted with the last of them; refs starts at 1 for the
// region that made it. It owns the handle.
struct GRegion::Record
{
    int refs = 1;
    std::vector<Band> bands;
    GRect bbox; // valid while width and height are positive
    HRGN handle = nullptr;

    ~Record() { GrphDeleteGdiObject(handle); }
};

namespace
{
const std::vector<int> kNoTransitions;

int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

std::vector<GRegion::Band> RectBands(const GRect& r)
{
    std::vector<GRegion::Band> bands(2);
    bands[0].y = r.top();
    bands[0].x = {r.left(), r.right()};
    bands[1].y = r.bottom();
    return bands;
}

// One row of a set operation: the transitions of both rows walked in
// increasing x with a two-bit state (bit 1 for a, bit 2 for b); a
// transition is kept where the state before or after it is `value`.
std::vector<int> CombineRow(const std::vector<int>& a, const std::vector<int>& b, int value,
                            bool intersection)
{
    // With a {0, 10} and b {5, 15} the state runs 0, 1, 3, 2, 0. Value 0 keeps the steps at 0 and
    // 15, the union; value 3 those at 5 and 10, the intersection; value 1 those at 0 and 5, the
    // part of a outside b.
    std::vector<int> out;
    size_t ia = 0, ib = 0;
    int state = 0;
    while (ia < a.size() || ib < b.size())
    {
        // A finished list has its bit back at 0, as its transitions come in pairs, so state 3
        // can't occur again.
        if (intersection && (ia >= a.size() || ib >= b.size()))
            break;
        const int before = state;
        int x;
        if (ib >= b.size() || (ia < a.size() && a[ia] < b[ib]))
        {
            x = a[ia++];
            state ^= 1;
        }
        else if (ia >= a.size() || b[ib] < a[ia])
        {
            x = b[ib++];
            state ^= 2;
        }
        else
        {
            // Equal positions are one step, so that touching intervals join: in a union of {0, 5}
            // and {5, 10} the state goes from 1 to 2 at 5 without passing 0, and {0, 10} comes
            // out.
            x = a[ia++];
            ++ib;
            state ^= 3;
        }
        if (before == value || state == value)
            out.push_back(x);
    }
    return out;
}
} // namespace

GRegion::GRegion(const GRect& r)
{
    *this = r;
}

GRegion::GRegion(const GRegion& r) : m_record(r.m_record)
{
    if (m_record)
        ++m_record->refs;
}

GRegion::~GRegion()
{
    release();
}

void GRegion::release()
{
    if (m_record && --m_record->refs == 0)
        delete m_record;
    m_record = nullptr;
}

GRegion& GRegion::operator=(const GRegion& r)
{
    if (r.m_record == m_record)
        return *this;
    Record* keep = r.m_record;
    if (keep)
        ++keep->refs;
    release();
    m_record = keep;
    return *this;
}

GRegion& GRegion::operator=(const GRect& r)
{
    release();
    if (!r.isEmpty())
        setBands(RectBands(r));
    return *this;
}

void GRegion::Empty()
{
    release();
}

HRGN GRegion::cachedHandle() const
{
    return m_record ? m_record->handle : nullptr;
}

// The record takes ownership, and regions sharing it see the same handle. An empty region has
// nowhere to keep one, so the handle is deleted here and the caller must not go on using it.
void GRegion::cacheHandle(HRGN handle) const
{
    if (!m_record)
    {
        GrphDeleteGdiObject(handle);
        return;
    }
    if (m_record->handle != handle)
        GrphDeleteGdiObject(m_record->handle);
    m_record->handle = handle;
}

// Must run before the bands are edited. A shared record is left to its other holders with its box
// and handle, and this region gets a copy of the bands alone. An unshared one is edited in place,
// so the box and handle made from the old bands have to go.
void GRegion::changing()
{
    if (!m_record)
        return;
    if (m_record->refs > 1)
    {
        Record* copy = new Record;
        copy->bands = m_record->bands;
        --m_record->refs;
        m_record = copy;
    }
    m_record->bbox = GRect();
    GrphDeleteGdiObject(m_record->handle);
    m_record->handle = nullptr;
}

void GRegion::setBands(std::vector<Band>&& bands)
{
    // The last band is left out, as it has no height. Dropping the record when nothing is covered
    // is what lets contains and hasCommonParts test a temporary result with isEmpty.
    bool covered = false;
    for (size_t i = 0; i + 1 < bands.size() && !covered; ++i)
        covered = !bands[i].x.empty();
    if (!covered)
    {
        release();
        return;
    }
    if (!m_record)
        m_record = new Record;
    else
        changing();
    m_record->bands = std::move(bands);
}

// Needs a record, so the callers deal with an empty region first. ca and cb point to the row in
// force in each list, and each y where either list has a band gives one merged row. setBands comes
// last because it may free or replace A.
void GRegion::combine(const std::vector<Band>& B, Operation op)
{
    const std::vector<Band>& A = m_record->bands;
    const int value = op == OpIntersection ? 3 : op == OpDifference ? 1 : 0;
    std::vector<Band> result;
    size_t i = 0, j = 0;
    const std::vector<int>* ca = &kNoTransitions;
    const std::vector<int>* cb = &kNoTransitions;
    bool started = false;
    for (;;)
    {
        const bool endA = i >= A.size(), endB = j >= B.size();
        if (endA && endB)
            break;
        // The ended list closed with an empty row, so no later row can cover anything.
        if (op == OpIntersection && (endA || endB))
            break;
        if (op == OpDifference && endA)
            break;
        int y;
        if (endA)
            y = B[j].y;
        else if (endB)
            y = A[i].y;
        else
            y = std::min(A[i].y, B[j].y);
        if (!endA && A[i].y == y)
            ca = &A[i++].x;
        if (!endB && B[j].y == y)
            cb = &B[j++].x;
        std::vector<int> row = CombineRow(*ca, *cb, value, op == OpIntersection);
        // Leading empty rows are dropped, so the first band has cover; later ones stay, because
        // they end the band above.
        if (!started && row.empty())
            continue;
        started = true;
        result.push_back(Band{y, std::move(row)});
    }
    setBands(std::move(result));
}

// ---------------------------------------------------------------- set operations

GRegion& GRegion::operator|=(const GRect& r)
{
    if (r.isEmpty())
        return *this;
    if (!m_record)
        return *this = r;
    combine(RectBands(r), OpUnion);
    return *this;
}

GRegion& GRegion::operator|=(const GRegion& r)
{
    if (!r.m_record)
        return *this;
    if (!m_record)
        return *this = r;
    const std::vector<Band> other = r.m_record->bands; // r may be this region
    combine(other, OpUnion);
    return *this;
}

GRegion& GRegion::operator&=(const GRect& r)
{
    if (!m_record)
        return *this;
    if (r.isEmpty())
    {
        Empty();
        return *this;
    }
    combine(RectBands(r), OpIntersection);
    return *this;
}

GRegion& GRegion::operator&=(const GRegion& r)
{
    if (r.m_record == m_record)
        return *this;
    if (!r.m_record || !m_record)
    {
        Empty();
        return *this;
    }
    combine(r.m_record->bands, OpIntersection);
    return *this;
}

GRegion& GRegion::operator-=(const GRect& r)
{
    if (r.isEmpty() || !m_record)
        return *this;
    combine(RectBands(r), OpDifference);
    return *this;
}

GRegion& GRegion::operator-=(const GRegion& r)
{
    if (!r.m_record || !m_record)
        return *this;
    if (r.m_record == m_record)
    {
        Empty();
        return *this;
    }
    combine(r.m_record->bands, OpDifference);
    return *this;
}

GRegion& GRegion::operator^=(const GRegion& r)
{
    if (r.m_record == m_record)
    {
        Empty();
        return *this;
    }
    // The common part has to be taken before this region changes. For {0, 10} and {5, 15} it is
    // {5, 10}, and the union {0, 15} less that leaves {0, 5, 10, 15}.
    GRegion common(*this);
    common &= r;
    *this |= r;
    *this -= common;
    return *this;
}

GRegion& GRegion::operator+=(const GPoint& d)
{
    if (!m_record || (d.x == 0 && d.y == 0))
        return *this;
    changing();
    // Coordinates wrap like 32-bit machine integers rather than overflow.
    auto shift = [](int v, int by)
    { return static_cast<int>(static_cast<uint32_t>(v) + static_cast<uint32_t>(by)); };
    for (Band& band : m_record->bands)
    {
        band.y = shift(band.y, d.y);
        for (int& x : band.x)
            x = shift(x, d.x);
    }
    return *this;
}

GRegion& GRegion::operator-=(const GPoint& d)
{
    // Negated as unsigned, since the smallest int has no positive counterpart and negating it as
    // int would overflow.
    return *this += GPoint(static_cast<int32_t>(0u - static_cast<uint32_t>(d.x)),
                           static_cast<int32_t>(0u - static_cast<uint32_t>(d.y)));
}

bool GRegion::operator==(const GRegion& r) const
{
    if (m_record == r.m_record)
        return true;
    if (!m_record || !r.m_record)
        return false;
    return m_record->bands == r.m_record->bands;
}

// ---------------------------------------------------------------- tests

const GRegion::Band* GRegion::bandAt(int y, const Band** next) const
{
    if (!m_record)
        return nullptr;
    const std::vector<Band>& bands = m_record->bands;
    // Finds the first band below y; the one before it holds the row. With bands at 0, 5 and 10, y
    // 7 gives the band at 5 and y 10 none. The pointers handed out last only until the region
    // changes.
    auto it = std::upper_bound(bands.begin(), bands.end(), y,
                               [](int value, const Band& b) { return value < b.y; });
    if (it == bands.begin() || it == bands.end())
        return nullptr; // above the first band, or at or below the last
    const Band* band = &*(it - 1);
    if (band->x.empty())
        return nullptr;
    if (next)
        *next = &*it;
    return band;
}

bool GRegion::contains(int x, int y) const
{
    const Band* band = bandAt(y, nullptr);
    if (!band)
        return false;
    // Counts the transitions at or left of x; an odd count is inside. For {10, 20}, x 10 and 19
    // count 1, while x 20 counts 2 and is outside.
    const size_t n = std::upper_bound(band->x.begin(), band->x.end(), x) - band->x.begin();
    return (n & 1) != 0;
}

bool GRegion::contains(const GRect& r) const
{
    if (!m_record || r.isEmpty())
        return false;
    GRegion rest(r);
    rest -= *this;
    return rest.isEmpty();
}

bool GRegion::contains(const GRegion& r) const
{
    if (m_record == r.m_record)
        return true;
    if (!m_record || !r.m_record)
        return false;
    GRegion rest(r);
    rest -= *this;
    return rest.isEmpty();
}

bool GRegion::hasCommonParts(const GRect& r) const
{
    if (!m_record || r.isEmpty())
        return false;
    GRegion common(*this);
    common &= r;
    return !common.isEmpty();
}

bool GRegion::hasCommonParts(const GRegion& r) const
{
    if (!m_record || !r.m_record)
        return false;
    if (m_record == r.m_record)
        return true;
    GRegion common(*this);
    common &= r;
    return !common.isEmpty();
}

// ---------------------------------------------------------------- queries

GRect GRegion::bounding_rect() const
{
    if (!m_record)
        return GRect(0, 0, 0, 0);
    if (m_record->bbox.w > 0 && m_record->bbox.h > 0)
        return m_record->bbox;
    const std::vector<Band>& bands = m_record->bands;
    int64_t left = INT64_MAX, right = INT64_MIN;
    for (const Band& b : bands)
    {
        if (b.x.empty())
            continue;
        left = std::min<int64_t>(left, b.x.front());
        right = std::max<int64_t>(right, b.x.back());
    }
    const int64_t top = bands.front().y, bottom = bands.back().y;
    // The differences are taken in 64 bits: from -2147483648 to 2147483647 the width is
    // 4294967295, which is clamped to 2147483647.
    GRect box(Clamp32(left), Clamp32(top), Clamp32(right - left), Clamp32(bottom - top));
    m_record->bbox = box;
    return box;
}

// Rectangles go out from top to bottom and left to right with inclusive corners, hence the - 1. f
// must not change this region, as the loop holds references into its bands.
void GRegion::enumerate(EnumerateFunction f, void* data) const
{
    if (!m_record)
        return;
    const std::vector<Band>& bands = m_record->bands;
    for (size_t i = 0; i + 1 < bands.size(); ++i)
    {
        const std::vector<int>& x = bands[i].x;
        for (size_t k = 0; k + 1 < x.size(); k += 2)
            if (!f(x[k], bands[i].y, x[k + 1] - 1, bands[i + 1].y - 1, data))
                return;
    }
}

int GRegion::clip_hline(int x1, int y, int x2, int* out) const
{
    return clip_hline(x1, y, x2, out, INT_MAX);
}

// Both ends are inclusive and may come in either order. For a row {0, 10, 20, 30}, x from 5 to 25
// writes 5, 9, 20, 25 and returns 2. out needs two ints for each pair that may be written.
int GRegion::clip_hline(int x1, int y, int x2, int* out, int pairs) const
{
    const Band* band = bandAt(y, nullptr);
    if (!band)
        return 0;
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    int n = 0;
    for (size_t k = 0; k + 1 < band->x.size() && n < pairs; k += 2)
    {
        const int s = band->x[k], e = band->x[k + 1];
        if (s > right)
            break;
        if (e - 1 >= left)
        {
            out[2 * n] = std::max(s, left);
            out[2 * n + 1] = std::min(right, e - 1);
            ++n;
        }
    }
    return n;
}

int GRegion::clip_box(int x1, int y1, int x2, int y2, int* out) const
{
    return clip_box(x1, y1, x2, y2, out, INT_MAX);
}

// Writes left, top, right, bottom, all inclusive, for each interval of each band met. If the bands
// at 0 and 5 both cover {0, 10} and 10 closes them, the box from 2, 3 to 4, 7 gives 2, 3, 4, 4 and
// 2, 5, 4, 7.
int GRegion::clip_box(int x1, int y1, int x2, int y2, int* out, int boxes) const
{
    if (!m_record)
        return 0;
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    const std::vector<Band>& bands = m_record->bands;
    int n = 0;
    for (size_t i = 0; i + 1 < bands.size() && n < boxes; ++i)
    {
        const Band& band = bands[i];
        if (band.x.empty())
            continue;
        if (band.y > bottom)
            break;
        const int nextY = bands[i + 1].y;
        if (nextY - 1 < top)
            continue;
        for (size_t k = 0; k + 1 < band.x.size() && n < boxes; k += 2)
        {
            const int g = band.x[k], h = band.x[k + 1];
            if (g > right)
                break;
            if (h - 1 >= left)
            {
                out[4 * n] = std::max(g, left);
                out[4 * n + 1] = std::max(band.y, top);
                out[4 * n + 2] = std::min(right, h - 1);
                out[4 * n + 3] = std::min(bottom, nextY - 1);
                ++n;
            }
        }
    }
    return n;
}

long GRegion::getIntervalCount() const
{
    long n = 0;
    if (m_record)
        for (size_t i = 0; i + 1 < m_record->bands.size(); ++i)
            n += long(m_record->bands[i].x.size() / 2);
    return n;
}

// Right and bottom are exclusive, as FromRectangles expects them, whereas enumerate gives
// inclusive ones.
std::vector<int> GRegion::getRectangles() const
{
    std::vector<int> out;
    if (!m_record)
        return out;
    const std::vector<Band>& bands = m_record->bands;
    for (size_t i = 0; i + 1 < bands.size(); ++i)
        for (size_t k = 0; k + 1 < bands[i].x.size(); k += 2)
            out.insert(out.end(), {bands[i].x[k], bands[i].y, bands[i].x[k + 1], bands[i + 1].y});
    return out;
}

std::vector<GRegion::Band> GRegion::getBands() const
{
    return m_record ? m_record->bands : std::vector<Band>();
}

// ---------------------------------------------------------------- from rectangles

namespace
{
// The band whose y is `y`: the last band at or above it, or a new empty
// band put after that one (`inserted`). `split` tells whether a new band
// cut a covered band in two.
size_t FindOrInsertBand(std::vector<GRegion::Band>& bands, int y, bool& inserted, bool& split)
{
    auto it = std::upper_bound(bands.begin(), bands.end(), y,
                               [](int value, const GRegion::Band& b) { return value < b.y; });
    inserted = false;
    split = false;
    if (it != bands.begin() && (it - 1)->y == y)
        return size_t(it - 1 - bands.begin());
    split = it != bands.begin() && !(it - 1)->x.empty();
    inserted = true;
    it = bands.insert(it, GRegion::Band{y, {}});
    return size_t(it - bands.begin());
}

// Puts [a, b) into a sorted transition list, joining touching intervals.
void InsertInterval(std::vector<int>& x, int a, int b)
{
    if (x.empty())
    {
        x = {a, b};
        return;
    }
    size_t t = 0, steps = 0;
    while (t + 1 < x.size() && x[t + 1] <= a)
        ++t, ++steps;
    // After an odd number of steps t is on an interval's end, so a lies in the gap behind it. {10,
    // 20} with a = 15 makes no step and throws.
    if ((steps & 1) == 0 || x[t] > a)
        throw GLibraryException("Overlapped rectangles!");
    if (t + 1 < x.size() && x[t + 1] < b)
        throw GLibraryException("Overlapped rectangles!");
    if (x[t] == a)
    {
        x[t] = b;
        // The new interval filled a whole gap: 20 to 30 put into {10, 20, 30, 40} gives {10, 30,
        // 30, 40}, and removing the equal pair leaves {10, 40}.
        if (t + 1 < x.size() && x[t + 1] == b)
            x.erase(x.begin() + long(t), x.begin() + long(t) + 2);
        return;
    }
    if (t + 1 < x.size() && x[t + 1] == b)
        x[t + 1] = a;
    else
        x.insert(x.begin() + long(t) + 1, {a, b});
}
} // namespace

// First tries to build the bands directly, which works for rectangles in the layout getRectangles
// gives. One that cuts a covered band, or doesn't end at the very next band, sends the whole list
// through the union instead.
GRegion GRegion::FromRectangles(const int* r, int count)
{
    std::vector<Band> bands;
    bool banded = true;
    for (int i = 0; i < count && banded; ++i)
    {
        const int l = r[4 * i], t = r[4 * i + 1], rt = r[4 * i + 2], b = r[4 * i + 3];
        if (l >= rt || t >= b)
            continue;
        bool inserted, split;
        const size_t top = FindOrInsertBand(bands, t, inserted, split);
        const bool wasGap = bands[top].x.empty();
        InsertInterval(bands[top].x, l, rt);
        banded = !split;
        // After 0, 0, 10, 5 a rectangle 20, 0, 30, 3 puts a band at 3 into a covered one, which
        // would cut the first rectangle short, so banded turns false.
        const size_t bottom = FindOrInsertBand(bands, b, inserted, split);
        // A new bottom band may only close a band that this rectangle opened.
        banded = banded && bottom == top + 1 && (!inserted || wasGap);
    }
    GRegion region;
    if (banded)
    {
        region.setBands(std::move(bands));
        return region;
    }
    // Not the banded layout of a region's data: unite them one by one.
    for (int i = 0; i < count; ++i)
        region |=
            GRect(r[4 * i], r[4 * i + 1], r[4 * i + 2] - r[4 * i], r[4 * i + 3] - r[4 * i + 1]);
    return region;
}

// ---------------------------------------------------------------- streams

opstream& operator<<(opstream& os, const GRegion& r)
{
    os.writeByte(0);
    // The count has to equal the number of rectangles written below; both walk the intervals of
    // every band but the last.
    os.writeDWord(uint32_t(r.getIntervalCount()));
    const std::vector<int> rects = r.getRectangles();
    for (size_t i = 0; i + 3 < rects.size(); i += 4)
        os << GRect(rects[i], rects[i + 1], rects[i + 2] - rects[i], rects[i + 3] - rects[i + 1]);
    return os;
}

ipstream& operator>>(ipstream& is, GRegion& r)
{
    is.readByte();
    const uint32_t count = is.readDWord();
    is.check();
    is.checkCount(count, 16);
    r.Empty();
    for (uint32_t i = 0; i < count; ++i)
    {
        GRect rect;
        is >> rect;
        is.check();
        r |= rect;
    }
    return is;
}

std::ostream& operator<<(std::ostream& os, const GRegion& r)
{
    if (r.isEmpty())
        return os << "Empty\n";
    // A lambda without captures fits the plain function pointer, so the stream travels through
    // data. A 10 by 5 region at 0, 0 prints 0 0 9 4.
    r.enumerate(
        [](int left, int top, int right, int bottom, void* data)
        {
            *static_cast<std::ostream*>(data)
                << '\n'
                << left << ' ' << top << ' ' << right << ' ' << bottom;
            return true;
        },
        &os);
    return os << '\n';
}
