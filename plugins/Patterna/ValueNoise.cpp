/*
 * Computes value noise from tables that Build fills from fixed seeds; until Build has run they
 * hold zeros. A point is split into a cell and a fraction, the cell's four corner values are
 * looked up through the seed, and the fraction blends them. VNoise2D averages two such lattices,
 * one turned by 45 degrees. Evaluations only read the tables, so they need no lock once Build has
 * finished.
 */
#include "plugins/Patterna/ValueNoise.h"

#include "math/Math.h"

#include <cmath>
#include <cstdint>

namespace
{
int32_t gLattice[ValueNoiseTables::LatticeSize][ValueNoiseTables::LatticeSize];
double gValues[ValueNoiseTables::ValueCount];
// A mask can replace the remainder only because the count is a power of two.
constexpr uint32_t ValueMask = ValueNoiseTables::ValueCount - 1;
/// The lattice's entries as the value index reads them, their bits under
/// the mask: the same indices from a table half the size, so that more of
/// it stays in the nearest cache.
uint16_t gLatticeIndex[ValueNoiseTables::LatticeSize][ValueNoiseTables::LatticeSize];
static_assert(ValueMask <= UINT16_MAX);

/// floor(x) as a 32-bit cell: saturated outside the range, NaN at the low end.
inline int32_t Cell(double x)
{
    const double f = std::floor(x);
    // Casting a double outside the int32 range is undefined in C++, so both ends are tested before
    // the cast.
    if (!(f > -2147483648.0))
        return INT32_MIN;
    if (f >= 2147483647.0)
        return INT32_MAX;
    return int32_t(f);
}

constexpr int32_t Period = ValueNoiseTables::LatticePeriod;

inline int Row(int32_t c)
{
    // The remainder keeps the sign of c: -1 gives -1, which becomes row 126.
    const int32_t r = c % Period;
    return int(r < 0 ? r + Period : r);
}

/// The row of the cell after c, whose row is r: the next row, the first
/// after the last, and past the largest cell the wrapped cell's row.
inline int NextRow(int32_t c, int r)
{
    // The wrapped cell does not sit on the next row: INT32_MAX is on row 7 and INT32_MIN on row
    // 119.
    if (c == INT32_MAX)
        return Row(INT32_MIN);
    return r + 1 == Period ? 0 : r + 1;
}

/// The four corner values of the cell (ix, iy): v00, v10, v01, v11.
inline void Corners(int32_t ix, int32_t iy, long seed, double v[4])
{
    // Added as unsigned so that the largest cell wraps, in line with NextRow.
    const int32_t ix1 = int32_t(uint32_t(ix) + 1u);
    const int32_t iy1 = int32_t(uint32_t(iy) + 1u);
    const int r0 = Row(ix), c0 = Row(iy);
    const int r1 = NextRow(ix, r0), c1 = NextRow(iy, c0);
    const uint32_t s = uint32_t(seed);
    const uint32_t sx0 = uint32_t(ix) * s, sx1 = uint32_t(ix1) * s;
    // The masked sum depends only on the low 13 bits of each term, so the shortened entries give
    // the same index as the full ones. For seed 3, cell (2, 5) and entry 8190 the sum 8201 becomes
    // 9.
    v[0] = gValues[(gLatticeIndex[r0][c0] + sx0 + uint32_t(iy)) & ValueMask];
    v[1] = gValues[(gLatticeIndex[r1][c0] + sx1 + uint32_t(iy)) & ValueMask];
    v[2] = gValues[(gLatticeIndex[r0][c1] + sx0 + uint32_t(iy1)) & ValueMask];
    v[3] = gValues[(gLatticeIndex[r1][c1] + sx1 + uint32_t(iy1)) & ValueMask];
}

// Blends a linear and a cubic weight: f = 0.25 gives 0.25 at c = 0, 0.203125 at c = 0.5 and
// 0.15625 at c = 1.
inline double Weight(double f, double c)
{
    return f * ((1.0 - c) + c * f * (3.0 - 2.0 * f));
}

// One lattice evaluation: the constructor does the table reads, so value and grad share them.
struct Lattice
{
    double sx, sy, v[4];
    Lattice(double x, double y, long seed, double c)
    {
        const int32_t ix = Cell(x), iy = Cell(y);
        sx = Weight(x - double(ix), c);
        sy = Weight(y - double(iy), c);
        Corners(ix, iy, seed, v);
    }
    double value() const
    {
        return (1.0 - sy) * ((1.0 - sx) * v[0] + sx * v[1]) + sy * ((1.0 - sx) * v[2] + sx * v[3]);
    }
    Vector2D grad() const
    {
        // This factor is 0 at the cell's borders and 1 in the middle, with 0.75 at sx = 0.25. The
        // smoothness enters only through sx and sy.
        const double gx = 4.0 * sx * (1.0 - sx), gy = 4.0 * sy * (1.0 - sy);
        return Vector2D((1.0 - sy) * gx * (v[1] - v[0]) + sy * gx * (v[3] - v[2]),
                        (1.0 - sx) * gy * (v[2] - v[0]) + sx * gy * (v[3] - v[1]));
    }
};

inline void TwoLayers(double x1, double y1, double x2, double y2, long seed, double& value,
                      Vector2D& grad, double c)
{
    const Lattice a(x1, y1, seed, c), b(x2, y2, seed, c);
    const Vector2D ga = a.grad(), gb = b.grad();
    constexpr double k = VNoise2D::K;
    value = (a.value() + b.value()) * 0.5;
    // The second layer is read at (k(x - y), k(x + y)), which gives these sums by the chain rule.
    // A drift only adds a constant to a coordinate and leaves them unchanged.
    grad = Vector2D((ga.x + k * (gb.x + gb.y)) * 0.5, (ga.y + k * (gb.y - gb.x)) * 0.5);
}
} // namespace

void ValueNoiseTables::Build()
{
    Math::SetRand(LatticeSeed);
    // The order of the draws is part of the pattern: swapping the loops would put the same numbers
    // in other places and change the noise.
    for (int r = 0; r < LatticeSize; ++r)
        for (int c = 0; c < LatticeSize; ++c)
        {
            // Entries run from 10000 to just under 10 million: a draw of 0.5 gives 5005000, whose
            // low 13 bits are 7880.
            gLattice[r][c] = int32_t(Math::Rand() * 9990000.0 + 10000.0);
            gLatticeIndex[r][c] = uint16_t(uint32_t(gLattice[r][c]) & ValueMask);
        }
    Math::SetRand(ValueSeed);
    for (double& v : gValues)
        v = Math::Rand();
}

// Neither index is checked; both must lie in 0..127.
int32_t ValueNoiseTables::lattice(int row, int column)
{
    return gLattice[row][column];
}

double ValueNoiseTables::value(int index)
{
    return gValues[index];
}

double LatticeVNoise2D::value(double x, double y, long seed, double smoothness)
{
    return Lattice(x, y, seed, smoothness).value();
}

Vector2D LatticeVNoise2D::grad(double x, double y, long seed, double smoothness)
{
    return Lattice(x, y, seed, smoothness).grad();
}

void LatticeVNoise2D::get_value_and_grad(double x, double y, long seed, double& value,
                                         Vector2D& grad, double smoothness)
{
    const Lattice l(x, y, seed, smoothness);
    value = l.value();
    grad = l.grad();
}

double VNoise2D::value(double x, double y, long seed, double smoothness)
{
    const double x2 = K * x - K * y, y2 = K * (x + y);
    return (Lattice(x, y, seed, smoothness).value() + Lattice(x2, y2, seed, smoothness).value()) *
           0.5;
}

Vector2D VNoise2D::grad(double x, double y, long seed, double smoothness)
{
    double v;
    Vector2D g;
    get_value_and_grad(x, y, seed, v, g, smoothness);
    return g;
}

void VNoise2D::get_value_and_grad(double x, double y, long seed, double& value, Vector2D& grad,
                                  double smoothness)
{
    TwoLayers(x, y, K * x - K * y, K * (x + y), seed, value, grad, smoothness);
}

void VNoise2D::get_value_and_grad(double t, double x, double y, long seed, double& value,
                                  Vector2D& grad, double smoothness)
{
    // The drift goes in after the turn and with opposite signs, each layer moving along its own y
    // axis; t = 0 gives the still form.
    TwoLayers(x, y + t, K * x - K * y, K * (x + y) - t, seed, value, grad, smoothness);
}

// The points must stay those of the drifting get_value_and_grad, or the caustics would no longer
// match the ripples' slopes.
double VNoise2D::value(double t, double x, double y, long seed, double smoothness)
{
    // The value TwoLayers gives, without the gradients.
    return (Lattice(x, y + t, seed, smoothness).value() +
            Lattice(K * x - K * y, K * (x + y) - t, seed, smoothness).value()) *
           0.5;
}
