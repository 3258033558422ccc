// GRegion: a set of integer pixel positions held as horizontal bands of
// half-open x intervals, with set algebra, tests, clipping and a stream
// form. Regions are values: copies share one record until the first change.
#pragma once

#include "base/Geometry.h"
#include "platform/windef.h"

#include <iosfwd>
#include <vector>

class opstream;
class ipstream;

class GRegion
{
public:
    /// One band: the rows from y up to the next band's y, covered by the
    /// intervals [x0, x1), [x2, x3), ... of its sorted transitions. An empty
    /// list is a gap; the last band of a region is always empty.
    struct Band
    {
        int y;
        std::vector<int> x;
        bool operator==(const Band& b) const { return y == b.y && x == b.x; }
    };

    GRegion() = default;
    GRegion(const GRect& r);
    GRegion(const GRegion& r);
    /// Takes over the handle: it is destroyed with the region's record.
    explicit GRegion(HRGN handle);
    ~GRegion();

    GRegion& operator=(const GRegion& r);
    GRegion& operator=(const GRect& r);
    GRegion& operator=(HRGN handle);

    void Empty();
    bool isEmpty() const { return m_record == nullptr; }
    void pack() {}

    // Set operations in place.
    GRegion& operator|=(const GRect& r);
    GRegion& operator|=(const GRegion& r);
    GRegion& operator+=(const GRect& r) { return *this |= r; }
    GRegion& operator+=(const GRegion& r) { return *this |= r; }
    GRegion& operator&=(const GRect& r);
    GRegion& operator&=(const GRegion& r);
    GRegion& operator-=(const GRect& r);
    GRegion& operator-=(const GRegion& r);
    GRegion& operator^=(const GRegion& r);
    /// Translation.
    GRegion& operator+=(const GPoint& d);
    GRegion& operator-=(const GPoint& d);

    friend GRegion operator+(const GRegion& a, const GRegion& b) { return GRegion(a) |= b; }
    friend GRegion operator+(const GRegion& a, const GRect& b) { return GRegion(a) |= b; }
    friend GRegion operator+(const GRect& a, const GRegion& b) { return GRegion(a) |= b; }
    friend GRegion operator+(const GRegion& a, const GPoint& d) { return GRegion(a) += d; }
    friend GRegion operator+(const GPoint& d, const GRegion& a) { return GRegion(a) += d; }
    friend GRegion operator-(const GRegion& a, const GRegion& b) { return GRegion(a) -= b; }
    friend GRegion operator-(const GRegion& a, const GRect& b) { return GRegion(a) -= b; }
    friend GRegion operator-(const GRegion& a, const GPoint& d) { return GRegion(a) -= d; }
    friend GRegion operator|(const GRegion& a, const GRegion& b) { return GRegion(a) |= b; }
    friend GRegion operator|(const GRegion& a, const GRect& b) { return GRegion(a) |= b; }
    friend GRegion operator|(const GRect& a, const GRegion& b) { return GRegion(a) |= b; }
    friend GRegion operator&(const GRegion& a, const GRegion& b) { return GRegion(a) &= b; }
    friend GRegion operator&(const GRegion& a, const GRect& b) { return GRegion(a) &= b; }
    friend GRegion operator&(const GRect& a, const GRegion& b) { return GRegion(a) &= b; }
    friend GRegion operator^(const GRegion& a, const GRegion& b) { return GRegion(a) ^= b; }

    /// Same record, or the same bands with the same transitions.
    bool operator==(const GRegion& r) const;
    bool operator!=(const GRegion& r) const { return !(*this == r); }

    bool contains(int x, int y) const;
    bool contains(const GPoint& p) const { return contains(p.x, p.y); }
    bool contains(const GRect& r) const;
    bool contains(const GRegion& r) const;
    bool hasCommonParts(const GRect& r) const;
    bool hasCommonParts(const GRegion& r) const;

    /// (0, 0, 0, 0) for an empty region.
    GRect bounding_rect() const;

    /// Called for every interval, bands top to bottom and intervals left to
    /// right, with inclusive corners; enumeration stops when it returns false.
    typedef bool (*EnumerateFunction)(int left, int top, int right, int bottom, void* data);
    void enumerate(EnumerateFunction f, void* data) const;

    /// The pieces of the row segment inside the region as (first, last)
    /// pairs; returns their number. `out` has room for every interval of the
    /// row; the second form writes at most `pairs` pairs.
    int clip_hline(int x1, int y, int x2, int* out) const;
    int clip_hline(int x1, int y, int x2, int* out, int pairs) const;
    /// The pieces of the box as (left, top, right, bottom) quadruples, all
    /// inclusive; returns their number. The second form writes at most
    /// `boxes` quadruples.
    int clip_box(int x1, int y1, int x2, int y2, int* out) const;
    int clip_box(int x1, int y1, int x2, int y2, int* out, int boxes) const;

    /// The cached Windows region (made on first use; owned by the region),
    /// null for an empty region.
    HRGN getHandle() const;

    /// The region made from rectangles (left, top, right, bottom: right and
    /// bottom exclusive) sorted by top, then left, as a Windows region's data
    /// lists them. Throws GLibraryException "Overlapped rectangles!" when two
    /// of them overlap within a band.
    static GRegion FromRectangles(const int* ltrb, int count);
    /// The rectangles of the region, one per interval (left, top, right,
    /// bottom, right and bottom exclusive), bands top to bottom.
    std::vector<int> getRectangles() const;
    /// A copy of the band list (empty for an empty region).
    std::vector<Band> getBands() const;
    /// The number of intervals.
    long getIntervalCount() const;

private:
    struct Record;
    enum Operation
    {
        OpUnion,
        OpIntersection,
        OpDifference
    };

    void release();
    /// The record's cached Windows region; setting one takes it over.
    HRGN cachedHandle() const;
    void cacheHandle(HRGN handle) const;
    /// Makes the record unshared and drops its caches.
    void changing();
    void combine(const std::vector<Band>& other, Operation op);
    void setBands(std::vector<Band>&& bands);
    const Band* bandAt(int y, const Band** next) const;

    Record* m_record = nullptr;
};

/// Stream form: byte 0, the 32-bit number of intervals, then each interval
/// as a GRect (start, band y, width, band height).
opstream& operator<<(opstream& os, const GRegion& r);
ipstream& operator>>(ipstream& is, GRegion& r);
/// Text dump: "Empty\n", or each interval as "\nleft top right bottom",
/// then a newline.
std::ostream& operator<<(std::ostream& os, const GRegion& r);
