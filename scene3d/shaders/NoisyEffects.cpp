/*
 * Computes gradient noise on a lattice of unit cells that repeats after gMask + 1 cells along each
 * axis, and derives the vector, colour and octave forms by evaluating it at shifted and scaled
 * points. The tables are shared by all calls and must be built before the first one, because the
 * evaluation indexes them without a test. Their contents follow from a fixed seed and a fixed
 * sequence of draws, so a change to that sequence changes the noise. The bias and gain curves do
 * not use the tables.
 */
#include "scene3d/shaders/NoisyEffects.h"

#include "base/GRTTIObject.h"
#include "image/Colors.h"
#include "math/Math.h"

#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
int gMask = 0;
// Random numbers from 0 to gMask, drawn independently, so values may repeat; this is not a
// permutation.
std::vector<int> gP;
std::vector<Vector2D> gG2;
std::vector<Vector3D> gG3;
const double gLnHalf = std::log(0.5);
const double gCos = std::cos(0.09285913269570062 * M_PI);
const double gSin = std::sin(0.09285913269570062 * M_PI);
const double R[3][3] = {{double(0.8545006f), double(0.462278f), double(-0.23691313f)},
                        {double(0.48691934f), double(-0.55396205f), double(0.6753041f)},
                        {double(0.18093735f), double(-0.69240534f), double(-0.69845295f)}};
constexpr double N = 16000.0;

// Truncation toward zero; INT32_MIN for values out of range or NaN (the
// processor's own answer for those, without a test).
inline int32_t to_cell(double t)
{
#if defined(__SSE2__)
    return _mm_cvttsd_si32(_mm_set_sd(t));
#else
    // Written as a negated range test so that NaN, which fails both comparisons, also returns
    // here; the cast below is undefined for such values.
    if (!(t > -2147483649.0 && t < 2147483648.0))
        return INT32_MIN;
    return int32_t(t);
#endif
}

// The two lattice lines around a coordinate: their table indices and the coordinate's signed
// distance from each.
struct LatticeAxis
{
    int c0, c1;
    double r0, r1;
};

inline LatticeAxis axis(double v)
{
    // The shift makes t positive for v above -16000, where truncation equals floor. For v = -2.25
    // and mask 255: t = 15997.75, c = 15997, c0 = 125, c1 = 126, r0 = 0.75, r1 = -0.25.
    const double t = v + N;
    const int32_t c = to_cell(t);
    LatticeAxis a;
    // Masking keeps the index inside the table even for INT32_MIN, which gives 0.
    a.c0 = int(uint32_t(c) & uint32_t(gMask));
    // The last cell's upper neighbour is cell 0, so the pattern repeats without a seam.
    a.c1 = (a.c0 + 1) & gMask;
    a.r0 = t - double(c);
    a.r1 = a.r0 - 1.0;
    return a;
}

inline double fade(double t)
{
    // The slope is 0 at t = 0 and t = 1, so neighbouring cells join without a crease.
    return t * t * (3.0 - 2.0 * t);
}

inline double lerp(double s, double a, double b)
{
    return (1.0 - s) * a + s * b;
}

inline Vector2D rotate2(const Vector2D& p)
{
    // Turns the point clockwise by about 16.7 degrees.
    return Vector2D(gCos * p.x + gSin * p.y, gCos * p.y - gSin * p.x);
}

inline Vector3D rotate3(const Vector3D& p)
{
    // The rows of R are perpendicular and of unit length up to rounding, so this is a pure
    // rotation and keeps distances.
    return Vector3D(R[0][0] * p.x + R[0][1] * p.y + R[0][2] * p.z,
                    R[1][0] * p.x + R[1][1] * p.y + R[1][2] * p.z,
                    R[2][0] * p.x + R[2][1] * p.y + R[2][2] * p.z);
}

/// 2-D gradient noise at p (the octave sums call it in line).
[[gnu::always_inline]] inline double Noise(const Vector2D& p)
{
    const LatticeAxis ax = axis(p.x), ay = axis(p.y);
    // The x cell selects a random number, and adding the y cell to it gives the gradient's slot.
    // The sum is not masked; the tables are long enough for it.
    const int i = gP[size_t(ax.c0)], j = gP[size_t(ax.c1)];
    const Vector2D& g00 = gG2[size_t(i + ay.c0)];
    const Vector2D& g10 = gG2[size_t(j + ay.c0)];
    const Vector2D& g01 = gG2[size_t(i + ay.c1)];
    const Vector2D& g11 = gG2[size_t(j + ay.c1)];
    const double sx = fade(ax.r0), sy = fade(ay.r0);
    // Each corner contributes its gradient's dot product with the offset from that corner, so the
    // noise is 0 at lattice points.
    const double e0 = lerp(sx, ax.r0 * g00.x + ay.r0 * g00.y, ax.r1 * g10.x + ay.r0 * g10.y);
    const double e1 = lerp(sx, ax.r0 * g01.x + ay.r1 * g01.y, ax.r1 * g11.x + ay.r1 * g11.y);
    return lerp(sy, e0, e1);
}

/// 3-D gradient noise at p.
[[gnu::always_inline]] inline double Noise(const Vector3D& p)
{
    const LatticeAxis ax = axis(p.x), ay = axis(p.y), az = axis(p.z);
    const int i = gP[size_t(ax.c0)], j = gP[size_t(ax.c1)];
    const int b00 = gP[size_t(i + ay.c0)], b10 = gP[size_t(j + ay.c0)];
    const int b01 = gP[size_t(i + ay.c1)], b11 = gP[size_t(j + ay.c1)];
    auto dot = [](const Vector3D& g, double x, double y, double z)
    { return g.x * x + g.y * y + g.z * z; };
    const double sx = fade(ax.r0), sy = fade(ay.r0), sz = fade(az.r0);
    double plane[2];
    for (int k = 0; k < 2; ++k)
    {
        // The z cell is added last, so the four hashes above serve both z planes.
        const int z = k ? az.c1 : az.c0;
        const double rz = k ? az.r1 : az.r0;
        const double a = lerp(sx, dot(gG3[size_t(b00 + z)], ax.r0, ay.r0, rz),
                              dot(gG3[size_t(b10 + z)], ax.r1, ay.r0, rz));
        const double b = lerp(sx, dot(gG3[size_t(b01 + z)], ax.r0, ay.r1, rz),
                              dot(gG3[size_t(b11 + z)], ax.r1, ay.r1, rz));
        plane[k] = lerp(sy, a, b);
    }
    return lerp(sz, plane[0], plane[1]);
}

// Sums n octaves, with 0 counting as 1. Each later octave is divided by its f.
template <bool Abs, class V> double octaves(V p, unsigned n, const V& offset)
{
    double v = Noise(p);
    double sum = Abs ? std::fabs(v) : v;
    if (n <= 1)
        return sum;
    double f = 1.0;
    for (unsigned k = 1; k < n; ++k)
    {
        f *= NoisyEffects::Lacunarity;
        // p keeps its earlier scaling, so the factors compound: the third octave has f = 3.59, but
        // its point is scaled by 1.89 * 3.59 = 6.80 in all.
        p = p * f + offset;
        // The vector type is told by its size. The rotation turns later octaves' lattices against
        // the first one's and is not carried over in p.
        if constexpr (sizeof(V) == sizeof(Vector2D))
            v = Noise(rotate2(p));
        else
            v = Noise(rotate3(p));
        sum += (Abs ? std::fabs(v) : v) / f;
    }
    return sum;
}

void build_tables()
{
    NoisyEffects::Init2D(8);
}
void release_tables()
{
    NoisyEffects::Release();
}
// Defined after the tables, so the vectors are constructed before this object.
GModuleCtor gNoiseCtor(build_tables);
GModuleDtor gNoiseDtor(release_tables);
} // namespace

// Float literals widened to double; plain double literals would differ slightly and move the
// sampled points.
const Vector2D NoisyEffects::O2(double(12.432f), double(45.876f));
const Vector3D NoisyEffects::O3(double(12.432f), double(45.876f), double(67.89f));

void NoisyEffects::Init2D(int n)
{
    const int B = 1 << n;
    // Release leaves gMask as it was, so the mask alone does not show that tables exist.
    if (!gP.empty() && gMask == B - 1)
        return;
    gMask = B - 1;
    Math::SetRand(1);
    // 514 for n = 8. The largest index is a gP value of 255 plus a cell index of 255, which is
    // 510.
    const size_t size = size_t(2 * gMask + 4);
    gP.assign(size, 0);
    gG2.assign(size, Vector2D());
    gG3.assign(size, Vector3D());
    Math::SetRand(1);
    for (int k = 0; k < 150; ++k)
        Math::LRand();
    for (size_t i = 0; i < size; ++i)
    {
        double gx, gy, gz, s;
        // Draws again when the point lies outside the unit circle or is too short to be
        // normalised.
        do
        {
            gx = Math::Rand(1.0);
            gy = Math::Rand(1.0);
            s = gx * gx + gy * gy;
        } while (s > 1.0 || s <= 1e-12);
        s = std::sqrt(s);
        gG2[i] = Vector2D(gx / s, gy / s);
        // The result is unused, but the draw advances the generator and so affects all later
        // entries.
        Math::Rand();
        do
        {
            gx = Math::Rand(1.0);
            gy = Math::Rand(1.0);
            gz = Math::Rand(1.0);
            s = gx * gx + gy * gy + gz * gz;
        } while (s > 1.0 || s <= 1e-12);
        s = std::sqrt(s);
        gG3[i] = Vector3D(gx / s, gy / s, gz / s);
        // Subtracting 1e-12 keeps even a draw of 1.0 at gMask instead of gMask + 1.
        gP[i] = int(Math::Rand() * (gMask + 1 - 1e-12));
    }
}

void NoisyEffects::Release()
{
    gP.clear();
    gG2.clear();
    gG3.clear();
    // clear alone would keep the memory reserved.
    gP.shrink_to_fit();
    gG2.shrink_to_fit();
    gG3.shrink_to_fit();
}

int NoisyEffects::TableMask()
{
    return gMask;
}

double NoisyEffects::noise(const Vector2D& p)
{
    return Noise(p);
}

double NoisyEffects::noise(const Vector3D& p)
{
    return Noise(p);
}

Vector2D NoisyEffects::noise2D(const Vector2D& p)
{
    // The second channel is the same noise sampled at a fixed offset, so one set of tables serves
    // all channels.
    return Vector2D(noise(p), noise(p + O2));
}
Vector2D NoisyEffects::noise2D(const Vector3D& p)
{
    return Vector2D(noise(p), noise(p + O3));
}
Vector3D NoisyEffects::noise3D(const Vector2D& p)
{
    return Vector3D(noise(p), noise(p + O2), noise(p - O2));
}
Vector3D NoisyEffects::noise3D(const Vector3D& p)
{
    return Vector3D(noise(p), noise(p + O3), noise(p - O3));
}
GFColor NoisyEffects::color_noise(const Vector2D& p)
{
    const Vector3D v = noise3D(p);
    // Noise is signed, and the components are passed on without scaling or clamping.
    return GFColor(float(v.x), float(v.y), float(v.z));
}
GFColor NoisyEffects::color_noise(const Vector3D& p)
{
    const Vector3D v = noise3D(p);
    return GFColor(float(v.x), float(v.y), float(v.z));
}

double NoisyEffects::turbulence(Vector2D p, unsigned n)
{
    return octaves<true>(p, n, O2);
}
double NoisyEffects::turbulence(Vector3D p, unsigned n)
{
    return octaves<true>(p, n, O3);
}
double NoisyEffects::fractal(Vector2D p, unsigned n)
{
    return octaves<false>(p, n, O2);
}
double NoisyEffects::fractal(Vector3D p, unsigned n)
{
    return octaves<false>(p, n, O3);
}

#define NOISE_CHANNELS(Name, Sum, Offset, PointType)                                               \
    Vector2D NoisyEffects::Name##2D(const PointType& p, unsigned n)                                \
    {                                                                                              \
        return Vector2D(Sum(p, n), Sum(p + Offset, n));                                            \
    }                                                                                              \
    Vector3D NoisyEffects::Name##3D(const PointType& p, unsigned n)                                \
    {                                                                                              \
        return Vector3D(Sum(p, n), Sum(p + Offset, n), Sum(p - Offset, n));                        \
    }                                                                                              \
    GFColor NoisyEffects::color_##Name(const PointType& p, unsigned n)                             \
    {                                                                                              \
        const Vector3D v = Name##3D(p, n);                                                         \
        return GFColor(float(v.x), float(v.y), float(v.z));                                        \
    }

NOISE_CHANNELS(turbulence, turbulence, O2, Vector2D)
NOISE_CHANNELS(turbulence, turbulence, O3, Vector3D)
NOISE_CHANNELS(fractal, fractal, O2, Vector2D)
NOISE_CHANNELS(fractal, fractal, O3, Vector3D)
#undef NOISE_CHANNELS

Vector2D NoisyEffects::noise_gradient(const Vector2D& p)
{
    const double q = noise(p);
    // Backward differences over a step of 0.01, hence the factor 100: a rise of 0.002 gives 0.2.
    return Vector2D(100.0 * (q - noise(Vector2D(p.x - 0.01, p.y))),
                    100.0 * (q - noise(Vector2D(p.x, p.y - 0.01))));
}

Vector3D NoisyEffects::noise_gradient(const Vector3D& p)
{
    const double q = noise(p);
    return Vector3D(100.0 * (q - noise(Vector3D(p.x - 0.01, p.y, p.z))),
                    100.0 * (q - noise(Vector3D(p.x, p.y - 0.01, p.z))), 1.0);
}

double NoisyEffects::bias(double a, double b)
{
    // bias(a, 0.5) is a, and bias(0.25, 0.25) is 0.0625. With a between 0 and 1, b = 0 gives 0 by
    // way of infinite logarithms.
    return std::exp(std::log(a) * std::log(b) / gLnHalf);
}

double NoisyEffects::gain(double g, double t)
{
    // Two mirrored bias curves that meet at 0.5: gain(0.75, 0.25) is 0.125 and gain(0.75, 0.75) is
    // 0.875.
    if (t < 0.5)
        return 0.5 * bias(1.0 - g, 2.0 * t);
    return 1.0 - 0.5 * bias(1.0 - g, 2.0 - 2.0 * t);
}
