// The regular grid of sample points that holds a cloud's volume: Index3D,
// integer grid coordinates, and FloatArray3DManager, which knows the grid's
// size and spacing and reads float arrays laid out on it (i fastest, then
// j, then k), interpolated trilinearly. The arrays belong to their users.
// Sample point (i, j, k) lies at (i, j, k) * step in the cloud's frame.
//
// The volumetric cumulonimbus: `Index3D` and `FloatArray3DManager` (a regular grid of step-spaced
// samples with inline trilinear lookups; far faces read through the last cell; counts in 64 bits),
// `MultipleScatteringShader` (optics, five tracks, lights held weakly and bound again by world
// direction after a project is read, density and flux arrays under a budget of 2^24 voxels; single
// scattering: flux marched towards each light with Beer's law, view rays with the Cornette-Shanks
// phase and a jitter seeded per pixel, so pictures match on any number of threads; shadow rays),
// `Cumulonimbus` (the scene object "Cumulonimbus": grid, seed, profile spline and its track,
// rebuild mark, the seeded body of a profiled ellipsoid and soft spheres, `draw_shadow` for
// shadow-map renderings, `draw_cloud` over a finished depth buffer, labels "Cumulonimbus%d") and
// the A-buffer filter `Stormcell` (farthest cloud first; packed with every parameter, unpacked only
// through `UnpackChecked` into detached clouds that touch no scene, their voxels made once a
// process for given parameters and frame behind a lock).
//
// Who inserts the filter: the library's rendering hook (`ViewPortSettings::RegisterRenderingHook`,
// reasons 1 and 2) gives every full A-buffer rendering whose objects hold shown clouds one
// `Stormcell` in the atmosphere's second list, its clouds prepared for the frame, and takes it out
// when the rendering ends; depth-buffer renderings get no cloud picture. Shadow maps take the cloud
// as translucent occluders when they are A-buffer maps (`draw_shadow` answers a `ShadowsEvaluator`
// with an A-buffer sink, or a depth-matrix sink without an evaluator).
#pragma once

#include "math/GBox.h"
#include "math/Vector3D.h"

#include <algorithm>
#include <cstdint>

struct Index3D
{
    int32_t i = 0, j = 0, k = 0;

    Index3D() = default;
    Index3D(int i, int j, int k) : i(int32_t(i)), j(int32_t(j)), k(int32_t(k)) {}

    bool operator==(const Index3D& o) const { return i == o.i && j == o.j && k == o.k; }
    Index3D operator+(const Index3D& o) const { return {i + o.i, j + o.j, k + o.k}; }
    Index3D operator-(const Index3D& o) const { return {i - o.i, j - o.j, k - o.k}; }
    Index3D operator*(int n) const { return {i * n, j * n, k * n}; }
    /// Truncating toward zero; by 0 the index unchanged.
    Index3D operator/(int n) const { return n == 0 ? *this : Index3D(i / n, j / n, k / n); }
    Index3D& operator+=(const Index3D& o);
    Index3D& operator-=(const Index3D& o);
    Index3D iabs() const;

    /// (-1, -1, -1): the answer for positions outside a grid.
    static const Index3D Invalid;
};

class FloatArray3DManager
{
public:
    FloatArray3DManager() = default;
    FloatArray3DManager(const FloatArray3DManager&) = default;
    FloatArray3DManager& operator=(const FloatArray3DManager&) = default;

    /// Size and step; the count is computed in 64 bits (see get_count64).
    void init(const Index3D& size, double step);

    long get_index(int i, int j, int k) const
    {
        return i + long(m_size.i) * (j + long(m_size.j) * k);
    }
    long get_index(const Index3D& c) const { return get_index(c.i, c.j, c.k); }
    Index3D get_index_3d(long n) const;
    /// The cell holding p; Invalid outside the box. On a far face the
    /// coordinate is the last sample plane, which has no cell.
    Index3D get_index_3d(const Vector3D& p) const;
    bool valid_index(long n) const { return n >= 0 && n < m_count; }
    /// True when c names a cell.
    bool valid_index_3d(const Index3D& c) const
    {
        return c.i >= 0 && c.i < m_size.i - 1 && c.j >= 0 && c.j < m_size.j - 1 && c.k >= 0 &&
               c.k < m_size.k - 1;
    }
    Vector3D get_pos(int i, int j, int k) const
    {
        return Vector3D(i * m_step, j * m_step, k * m_step);
    }
    Vector3D get_pos(const Index3D& c) const { return get_pos(c.i, c.j, c.k); }
    Vector3D get_pos(long n) const { return get_pos(get_index_3d(n)); }

    const Index3D& get_ijk_max() const { return m_size; }
    /// imax * jmax * kmax; 0 when that does not fit 31 bits.
    long get_count() const { return m_count; }
    /// imax * jmax * kmax in 64 bits (negative sizes give 0, a count past
    /// 64 bits the largest).
    static int64_t count_of(const Index3D& size);
    double get_step() const { return m_step; }
    double get_voxel_cross_section() const { return m_crossSection; }
    const GBox& get_box() const { return m_box; }

    /// Trilinear interpolation in a cell at fractions frac (each in [0, 1]).
    float get_value_of(const float* data, const Index3D& cell, const Vector3D& frac) const
    {
        const long sj = m_size.i, sk = long(m_size.i) * m_size.j;
        const float* f = data + get_index(cell);
        return Blend(f, sj, sk, frac.x, frac.y, frac.z);
    }
    /// The interpolated value at p; 0 outside the box. On a far face the
    /// last cell is used, so the face's own samples are read. Inline: it
    /// runs for every step of every view ray.
    float get_value_of(const float* data, const Vector3D& p) const
    {
        if (!(p.x >= 0.0 && p.y >= 0.0 && p.z >= 0.0 && p.x <= m_far.x && p.y <= m_far.y &&
              p.z <= m_far.z && m_hasCells))
            return 0.0f;
        // In steps; a far face has no cell of its own: the last cell reaches it.
        const double u = p.x * m_invStep, v = p.y * m_invStep, w = p.z * m_invStep;
        const int i = std::min(int(u), m_lastCell.i), j = std::min(int(v), m_lastCell.j),
                  k = std::min(int(w), m_lastCell.k);
        return Blend(data + i + m_size.i * j + m_strideK * k, m_size.i, m_strideK, u - i, v - j,
                     w - k);
    }

    /// The blend of one cell, corners f[0], f[1], f[sj], f[sj + 1] and the
    /// same plus sk: on each plane f00 + fx (f10 - f00) + fy (f01 - f00) +
    /// fx fy (f00 + f11 - f01 - f10), then the planes by fz, written as the
    /// equal nested blends along x, y and z.
    static float Blend(const float* f, long sj, long sk, double fx, double fy, double fz)
    {
        const double x00 = f[0] + fx * (double(f[1]) - f[0]);
        const double x10 = f[sj] + fx * (double(f[sj + 1]) - f[sj]);
        const double x01 = f[sk] + fx * (double(f[sk + 1]) - f[sk]);
        const double x11 = f[sk + sj] + fx * (double(f[sk + sj + 1]) - f[sk + sj]);
        const double lower = x00 + fy * (x10 - x00), upper = x01 + fy * (x11 - x01);
        return float(lower + fz * (upper - lower));
    }

private:
    Index3D m_size{0, 0, 0};
    long m_count = 0;
    double m_step = 1.0;
    double m_invStep = 1.0;
    double m_crossSection = 0.7853981633974483;
    GBox m_box{Vector3D(), Vector3D(), Vector3D(), Vector3D()};
    /// The box's far corner, for the containment test.
    Vector3D m_far;
    // For the lookups: the last cell, the stride of k, whether there are cells.
    Index3D m_lastCell{-1, -1, -1};
    long m_strideK = 0;
    bool m_hasCells = false;
};
