/*
 * Derives the grid's extent, strides and last cell once in init, so the inline lookups need only
 * compare, multiply and blend. The index conversions rely on the same layout, with i fastest and k
 * slowest.
 */
#include "plugins/Stormcell/VoxelGrid.h"

#include <cmath>
#include <cstdlib>
#include <limits>

const Index3D Index3D::Invalid{-1, -1, -1};

Index3D& Index3D::operator+=(const Index3D& o)
{
    i += o.i;
    j += o.j;
    k += o.k;
    return *this;
}

Index3D& Index3D::operator-=(const Index3D& o)
{
    i -= o.i;
    j -= o.j;
    k -= o.k;
    return *this;
}

Index3D Index3D::iabs() const
{
    return {std::abs(i), std::abs(j), std::abs(k)};
}

int64_t FloatArray3DManager::count_of(const Index3D& s)
{
    if (s.i <= 0 || s.j <= 0 || s.k <= 0)
        return 0;
    int64_t n = 0;
    // Saturating instead of wrapping keeps a huge size from passing init's 31-bit test as a small
    // count.
    if (__builtin_mul_overflow(int64_t(s.i), int64_t(s.j), &n) ||
        __builtin_mul_overflow(n, int64_t(s.k), &n))
        return std::numeric_limits<int64_t>::max();
    return n;
}

void FloatArray3DManager::init(const Index3D& size, double step)
{
    m_size = size;
    m_step = step;
    m_invStep = step != 0.0 ? 1.0 / step : 0.0;
    const int64_t n = count_of(size);
    // A count of 0 also clears m_hasCells below, so interpolation by position returns 0 without
    // reading the array.
    m_count = n <= std::numeric_limits<int32_t>::max() ? long(n) : 0;
    m_crossSection = step * step * M_PI * 0.25;
    // Samples span one step fewer than their number: 50 at step 3 reach 147.
    const double ex = step * (size.i - 1), ey = step * (size.j - 1), ez = step * (size.k - 1);
    m_box = GBox(Vector3D(0, 0, 0), Vector3D(ex, 0, 0), Vector3D(0, ey, 0), Vector3D(0, 0, ez));
    m_far = Vector3D(ex, ey, ez);
    m_lastCell = Index3D(size.i - 2, size.j - 2, size.k - 2);
    m_strideK = long(size.i) * size.j;
    m_hasCells = m_count > 0 && size.i >= 2 && size.j >= 2 && size.k >= 2;
}

Index3D FloatArray3DManager::get_index_3d(long n) const
{
    const long p = long(m_size.i) * m_size.j;
    if (p <= 0)
        return Index3D::Invalid;
    // With 50 x 50 planes, n = 2653 lies in plane 1 with remainder 153, giving (3, 3, 1).
    return {int((n % p) % m_size.i), int((n % p) / m_size.i), int(n / p)};
}

Index3D FloatArray3DManager::get_index_3d(const Vector3D& p) const
{
    // The box is axis-aligned at the origin: the containment test of its
    // faces (included) is three comparisons a side.
    if (!(p.x >= 0.0 && p.y >= 0.0 && p.z >= 0.0 && p.x <= m_far.x && p.y <= m_far.y &&
          p.z <= m_far.z))
        return Index3D::Invalid;
    // Coordinates are not negative here, so truncation rounds down; 147 at step 3 gives 49, which
    // valid_index_3d rejects for 50 samples.
    return {int(p.x / m_step), int(p.y / m_step), int(p.z / m_step)};
}
