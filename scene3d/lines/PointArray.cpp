#include "scene3d/lines/PointArray.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "scene3d/lines/GPolyline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
/// A normalised coordinate on the grid, truncated toward zero. Values
/// beyond +-2^29 (and not-numbers, from damaged records) are held at those
/// ends, so that the bounding rectangle's sides stay within 32 bits and the
/// inside test's products of two coordinate differences within 64. The
/// product is taken in the precision of the coordinate.
constexpr int32_t kGridLimit = 1 << 29;
template <class T> int32_t ToGrid(T v)
{
    const T g = v * T(PointArray::GridSize);
    if (!(g > T(-kGridLimit)))
        return -kGridLimit;
    return g < T(kGridLimit) ? int32_t(g) : kGridLimit;
}
} // namespace

PointArray::PointArray(unsigned short n)
{
    re_set(n);
}

PointArray::PointArray(Polyangle* polygon)
{
    re_set(polygon);
    set_bounding_rect();
}

void PointArray::re_set(Polyangle* polygon)
{
    const int n = polygon ? polygon->count() : 0;
    re_set(n);
    for (int i = 0; i < n; ++i)
    {
        const Vector2D p = polygon->get_point_data(i);
        m_points[i] = GPoint(ToGrid(p.x), ToGrid(p.y));
    }
}

PointArray::PointArray(const PointArray& other)
    : m_delta(other.m_delta), m_opacity(other.m_opacity), m_count(other.m_count),
      m_rect(other.m_rect)
{
    if (m_count > 0)
    {
        m_points = new GPoint[size_t(m_count)];
        std::copy(other.m_points, other.m_points + m_count, m_points);
    }
}

PointArray& PointArray::operator=(const PointArray& other)
{
    if (this != &other)
    {
        PointArray copy(other);
        std::swap(m_delta, copy.m_delta);
        std::swap(m_opacity, copy.m_opacity);
        std::swap(m_points, copy.m_points);
        std::swap(m_count, copy.m_count);
        std::swap(m_rect, copy.m_rect);
    }
    return *this;
}

PointArray::~PointArray()
{
    delete[] m_points;
}

void PointArray::re_set(int n)
{
    if (n == m_count && (n == 0 || m_points))
        return;
    delete[] m_points;
    m_points = nullptr;
    m_count = std::max(n, 0);
    if (m_count > 0)
        m_points = new GPoint[size_t(m_count)]();
}

void PointArray::set_bounding_rect()
{
    if (m_count <= 0)
        return;
    int32_t x0 = m_points[0].x, x1 = x0, y0 = m_points[0].y, y1 = y0;
    for (int i = 1; i < m_count; ++i)
    {
        x0 = std::min(x0, m_points[i].x);
        x1 = std::max(x1, m_points[i].x);
        y0 = std::min(y0, m_points[i].y);
        y1 = std::max(y1, m_points[i].y);
    }
    // Sides beyond the integers (points no outline of a chart reaches) are
    // held at their largest.
    auto side = [](int32_t lo, int32_t hi)
    { return int32_t(std::min<int64_t>(int64_t(hi) - lo + 1, INT32_MAX)); };
    m_rect = GRect(x0, y0, side(x0, x1), side(y0, y1));
}

void PointArray::set_delta(double f)
{
    m_delta = f * std::min(m_rect.width(), m_rect.height());
}

bool PointArray::contains(const GPoint& p)
{
    return m_rect.contains(p) && GTools::contains(m_points, m_count, p) != 0;
}

bool PointArray::contains(float x, float y)
{
    const GPoint p(ToGrid(x), ToGrid(y));
    return GTools::contains(m_points, m_count, p) != 0;
}

bool PointArray::points_on_boundary(int i, int j)
{
    const GPoint& a = m_points[i];
    const GPoint& b = m_points[j];
    return (a.x <= 0 && b.x <= 0) || (a.x >= GridSize && b.x >= GridSize) ||
           (a.y <= 0 && b.y <= 0) || (a.y >= GridSize && b.y >= GridSize);
}

float PointArray::get_weight(const GPoint& p)
{
    if (m_delta < 1e-12)
        return float(m_opacity);
    float d = FLT_MAX;
    for (int i = 0; i < m_count; ++i)
    {
        const int j = i + 1 < m_count ? i + 1 : 0;
        if (points_on_boundary(i, j))
            continue;
        const double ex = double(m_points[j].x) - m_points[i].x;
        const double ey = double(m_points[j].y) - m_points[i].y;
        const double len2 = ex * ex + ey * ey;
        if (len2 == 0)
            continue;
        const double wx = double(m_points[i].x) - p.x, wy = double(m_points[i].y) - p.y;
        const double t = -(ex * wx + ey * wy) / len2;
        const bool end = t < 0 || float(t) > 1;
        const double ax = end ? wx : t * ex + wx, ay = end ? wy : t * ey + wy;
        // The distance is at least the larger offset (the root of the sum
        // of squares is rounded from at least its square): an edge whose
        // bound is no nearer than the nearest yet, or than the band, leaves
        // the answer as it is.
        const float bound = float(std::max(std::fabs(ax), std::fabs(ay)));
        if (bound >= d || bound >= m_delta)
            continue;
        const double dist = end ? std::sqrt(wx * wx + wy * wy) : std::hypot(ax, ay);
        d = std::min(d, float(dist));
    }
    if (d >= m_delta)
        return float(m_opacity);
    double u = d / m_delta;
    u = u <= 0 ? 0 : std::min(u, 1.0);
    u = u * u * (3 - 2 * u);
    return float(std::min(u, m_opacity));
}

opstream& operator<<(opstream& os, const PointArray& a)
{
    os.writeDWord(uint32_t(-2));
    os.writeDWord(uint32_t(a.m_count));
    for (int i = 0; i < a.m_count; ++i)
        os << a.m_points[i];
    os << a.m_rect;
    return os;
}

ipstream& operator>>(ipstream& is, PointArray& a)
{
    const int32_t first = int32_t(is.readDWord());
    int version = 0;
    int32_t count = first;
    if (first < 0)
    {
        version = first == INT32_MIN ? INT32_MAX : -first;
        count = int32_t(is.readDWord());
    }
    if (is.fail() || count < 0)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    is.checkCount(uint64_t(count), version < 2 ? 4 : 8);
    std::vector<GPoint> points(static_cast<size_t>(count));
    for (GPoint& p : points)
    {
        if (version < 2)
            p.read_old(is);
        else
            is >> p;
    }
    GRect rect;
    if (version == 1)
        rect.read_old(is);
    else if (version >= 2)
        is >> rect;
    is.check();
    // No outline of a chart lies that far off: damage, which would overflow
    // the rectangle's sides and the inside test.
    for (const GPoint& p : points)
        if (std::abs(int64_t(p.x)) > kGridLimit || std::abs(int64_t(p.y)) > kGridLimit)
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    a.re_set(0);
    a.re_set(count);
    std::copy(points.begin(), points.end(), a.m_points);
    if (version == 0)
        a.set_bounding_rect();
    else
        a.m_rect = rect;
    return is;
}
