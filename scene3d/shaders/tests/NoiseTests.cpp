// Lattice noise against a model built here from the seed-1 generator, its
// invariants, the octave sums, bias and gain, and the parameter blocks and
// noise functions with their streams.

#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/shaders/NoiseFunction.h"
#include "scene3d/shaders/NoisyEffects.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/Math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
/// The tables as the noise is meant to build them, with its own generator.
struct Model
{
    int64_t state = 1;
    std::vector<int> P;
    std::vector<std::array<double, 2>> G2;
    std::vector<std::array<double, 3>> G3;

    int64_t next()
    {
        state = (843314861LL * state + 453816693LL) % 2147483648LL;
        return state;
    }
    double rand() { return double(next()) / 2147483648.0; }
    double rand1() { return 2.0 * rand() - 1.0; }

    Model()
    {
        state = 1;
        for (int k = 0; k < 150; ++k)
            next();
        for (int i = 0; i < 514; ++i)
        {
            double x, y, z, s;
            do
            {
                x = rand1();
                y = rand1();
                s = x * x + y * y;
            } while (s > 1 || s <= 1e-12);
            G2.push_back({x / std::sqrt(s), y / std::sqrt(s)});
            rand();
            do
            {
                x = rand1();
                y = rand1();
                z = rand1();
                s = x * x + y * y + z * z;
            } while (s > 1 || s <= 1e-12);
            s = std::sqrt(s);
            G3.push_back({x / s, y / s, z / s});
            P.push_back(int(std::floor(rand() * (256 - 1e-12))));
        }
    }

    static double fade(double t) { return t * t * (3 - 2 * t); }
    /// The cell by truncation toward zero, as the noise finds it; a value
    /// beyond 32 bits, or no number, falls into the cell of -2^31.
    static long cell(double t)
    {
        return t > -2147483649.0 && t < 2147483648.0 ? long(std::trunc(t)) : -2147483648L;
    }

    double noise2(double x, double y) const
    {
        const double tx = x + 16000, ty = y + 16000;
        // Cells by truncation toward zero, as the noise finds them.
        const long cx = cell(tx), cy = cell(ty);
        const double fx = tx - double(cx), fy = ty - double(cy);
        const int x0 = int((cx % 256 + 256) % 256), y0 = int((cy % 256 + 256) % 256);
        double v[2][2];
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
            {
                const auto& g = G2[P[(x0 + a) % 256] + (y0 + b) % 256];
                v[a][b] = g[0] * (fx - a) + g[1] * (fy - b);
            }
        const double sx = fade(fx), sy = fade(fy);
        return (1 - sy) * ((1 - sx) * v[0][0] + sx * v[1][0]) +
               sy * ((1 - sx) * v[0][1] + sx * v[1][1]);
    }

    double noise3(double x, double y, double z) const
    {
        const double t[3] = {x + 16000, y + 16000, z + 16000};
        int c[3];
        double f[3];
        for (int k = 0; k < 3; ++k)
        {
            const long ck = cell(t[k]);
            c[k] = int((ck % 256 + 256) % 256);
            f[k] = t[k] - double(ck);
        }
        double v[2][2][2];
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                for (int e = 0; e < 2; ++e)
                {
                    const int row = P[P[(c[0] + a) % 256] + (c[1] + b) % 256];
                    const auto& g = G3[row + (c[2] + e) % 256];
                    v[a][b][e] = g[0] * (f[0] - a) + g[1] * (f[1] - b) + g[2] * (f[2] - e);
                }
        const double sx = fade(f[0]), sy = fade(f[1]), sz = fade(f[2]);
        double plane[2];
        for (int e = 0; e < 2; ++e)
            plane[e] = (1 - sy) * ((1 - sx) * v[0][0][e] + sx * v[1][0][e]) +
                       sy * ((1 - sx) * v[0][1][e] + sx * v[1][1][e]);
        return (1 - sz) * plane[0] + sz * plane[1];
    }

    double sum2(double x, double y, unsigned n, bool turb) const
    {
        const double th = 0.09285913269570062 * M_PI, c = std::cos(th), s = std::sin(th);
        const double ox = double(12.432f), oy = double(45.876f);
        double v = noise2(x, y), total = turb ? std::fabs(v) : v, f = 1;
        for (unsigned k = 1; k < n; ++k)
        {
            f *= 1.89489745;
            x = x * f + ox;
            y = y * f + oy;
            v = noise2(c * x + s * y, c * y - s * x);
            total += (turb ? std::fabs(v) : v) / f;
        }
        return total;
    }

    double sum3(double x, double y, double z, unsigned n, bool turb) const
    {
        const double R[3][3] = {{0.8545006f, 0.462278f, -0.23691313f},
                                {0.48691934f, -0.55396205f, 0.6753041f},
                                {0.18093735f, -0.69240534f, -0.69845295f}};
        const double o[3] = {12.432f, 45.876f, 67.89f};
        double p[3] = {x, y, z};
        double v = noise3(x, y, z), total = turb ? std::fabs(v) : v, f = 1;
        for (unsigned k = 1; k < n; ++k)
        {
            f *= 1.89489745;
            for (int i = 0; i < 3; ++i)
                p[i] = p[i] * f + o[i];
            double w[3];
            for (int i = 0; i < 3; ++i)
                w[i] = R[i][0] * p[0] + R[i][1] * p[1] + R[i][2] * p[2];
            v = noise3(w[0], w[1], w[2]);
            total += (turb ? std::fabs(v) : v) / f;
        }
        return total;
    }
};

const Model& TheModel()
{
    static const Model m;
    return m;
}

template <class T> std::vector<uint8_t> Bytes(T& object)
{
    ompstream os;
    object.write(os);
    const auto* b = reinterpret_cast<const uint8_t*>(os.buffer());
    return std::vector<uint8_t>(b, b + os.length());
}
} // namespace

TEST(Noise, SumsMatchTheModelOnRandomPoints)
{
    NoisyEffects::Init2D(8);
    const Model& m = TheModel();
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> coord(-300.0, 300.0);
    for (unsigned n : {1u, 3u, 6u})
        for (int i = 0; i < 10000; ++i)
        {
            const double x = coord(gen), y = coord(gen), z = coord(gen);
            const bool turb = i % 2 == 0;
            const Vector2D p2(x, y);
            const Vector3D p3(x, y, z);
            const double a2 = turb ? NoisyEffects::turbulence(p2, n) : NoisyEffects::fractal(p2, n);
            const double a3 = turb ? NoisyEffects::turbulence(p3, n) : NoisyEffects::fractal(p3, n);
            ASSERT_NEAR(a2, m.sum2(x, y, n, turb), 1e-12) << n << " " << x << " " << y;
            ASSERT_NEAR(a3, m.sum3(x, y, z, n, turb), 1e-12)
                << n << " " << x << " " << y << " " << z;
        }
}

TEST(Noise, CoordinatesAtAndBeyondTheCellsEdgesMatchTheModel)
{
    // Shifted by the noise's 16000, each lies on a side of a 32-bit cell's
    // bounds: the last cells within them, the first values beyond, far
    // beyond; each noise and three-octave sum is the model's.
    NoisyEffects::Init2D(8);
    const Model& m = TheModel();
    const auto same = [](double got, double want)
    { return got == want || std::fabs(got - want) <= 1e-12 * std::max(1.0, std::fabs(want)); };
    for (double t :
         {2147483647.5, 2147483647.999, 2147483648.0, 2147483649.5, 3e9, 1e15, -2147483647.5,
          -2147483648.0, -2147483648.5, -2147483648.999, -2147483649.0, -2147483650.5, -3e9, -1e15})
    {
        const double x = t - 16000.0;
        EXPECT_PRED2(same, NoisyEffects::noise(Vector2D(x, 0.375)), m.noise2(x, 0.375)) << t;
        EXPECT_PRED2(same, NoisyEffects::noise(Vector2D(0.625, x)), m.noise2(0.625, x)) << t;
        EXPECT_PRED2(same, NoisyEffects::noise(Vector3D(0.25, x, 0.5)), m.noise3(0.25, x, 0.5))
            << t;
        EXPECT_PRED2(same, NoisyEffects::noise(Vector3D(x, 0.5, 0.75)), m.noise3(x, 0.5, 0.75))
            << t;
        EXPECT_PRED2(same, NoisyEffects::turbulence(Vector3D(0.5, 0.75, x), 3),
                     m.sum3(0.5, 0.75, x, 3, true))
            << t;
    }
}

TEST(Noise, Invariants)
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> coord(-500.0, 500.0);
    std::uniform_int_distribution<int> cell(-1000, 1000);
    double mean2 = 0, mean3 = 0;
    const int count = 20000;
    for (int i = 0; i < count; ++i)
    {
        // Drawn from the last coordinate to the first, one a statement:
        // arguments have no order of their own.
        const double qy = cell(gen), qx = cell(gen);
        const Vector2D q(qx, qy);
        const double rz = cell(gen), ry = cell(gen), rx = cell(gen);
        const Vector3D r(rx, ry, rz);
        ASSERT_EQ(NoisyEffects::noise(q), 0.0);
        ASSERT_EQ(NoisyEffects::noise(r), 0.0);
        const double x = coord(gen), y = coord(gen), z = coord(gen);
        const double v2 = NoisyEffects::noise(Vector2D(x, y));
        const double v3 = NoisyEffects::noise(Vector3D(x, y, z));
        ASSERT_LE(std::fabs(v2), std::sqrt(2.0) / 2 + 1e-12);
        ASSERT_LE(std::fabs(v3), std::sqrt(3.0) / 2 + 1e-12);
        // One period is 256 cells per axis; the shift is exact in doubles
        // for coordinates of this size only up to rounding of the fraction.
        ASSERT_NEAR(NoisyEffects::noise(Vector2D(x + 256, y - 512)), v2, 1e-9);
        ASSERT_NEAR(NoisyEffects::noise(Vector3D(x - 256, y, z + 256)), v3, 1e-9);
        mean2 += v2;
        mean3 += v3;
    }
    EXPECT_NEAR(mean2 / count, 0.0, 0.01);
    EXPECT_NEAR(mean3 / count, 0.0, 0.01);

    const Vector2D p(3.3, -7.9);
    EXPECT_EQ(NoisyEffects::turbulence(p, 0), std::fabs(NoisyEffects::noise(p)));
    EXPECT_EQ(NoisyEffects::fractal(p, 1), NoisyEffects::noise(p));
    EXPECT_EQ(NoisyEffects::noise_gradient(Vector3D(1.2, 3.4, 5.6)).z, 1.0);
    const Vector3D c = NoisyEffects::noise3D(p);
    EXPECT_EQ(c.y, NoisyEffects::noise(p + NoisyEffects::O2));
    EXPECT_EQ(c.z, NoisyEffects::noise(p - NoisyEffects::O2));
}

TEST(Noise, RebuildGivesTheSameTablesAndLeavesTheGeneratorOnItsSequence)
{
    const Vector3D p(1.7, 2.9, -4.2);
    const double before = NoisyEffects::noise(p);
    NoisyEffects::Release();
    NoisyEffects::Init2D(8);
    // The model draws the whole build; the thread's generator continues it.
    Model m;
    EXPECT_EQ(Math::LRand(), m.next());
    EXPECT_EQ(NoisyEffects::noise(p), before);
    EXPECT_EQ(NoisyEffects::TableMask(), 255);
}

namespace
{
/// Coordinates whose cells the 32-bit lattice holds (16000 is added first).
constexpr double kWithinTheCells = 2147483648.0 - 16000.0;

/// Octave sums of a finite point over every octave count: finite and
/// within the bound of their octaves while each sample point (scaled and
/// shifted from octave to octave, then turned) stays in the cells; beyond
/// that, and for any count, defined: turbulence is never negative and the
/// same call gives the same answer.
template <class V> void CheckOctaveSums(const V& start, const V& offset, double bound)
{
    const double L = NoisyEffects::Lacunarity;
    // The sums' own recurrence: the point is replaced by p * f + offset.
    unsigned within = 1;
    V p = start;
    for (double f = L;; f *= L)
    {
        p = p * f + offset;
        if (!(std::sqrt(p.sqlength()) < kWithinTheCells))
            break;
        ++within;
    }
    ASSERT_GE(within, 3u);
    const double sumBound = bound * L / (L - 1.0) + 1e-12;
    for (unsigned n = 1; n <= within; ++n)
    {
        const double fractal = NoisyEffects::fractal(start, n);
        const double turbulence = NoisyEffects::turbulence(start, n);
        EXPECT_TRUE(std::isfinite(fractal)) << n;
        EXPECT_LE(std::fabs(fractal), sumBound) << n;
        EXPECT_GE(turbulence, 0.0) << n;
        EXPECT_LE(turbulence, sumBound) << n;
    }
    for (unsigned n : {within + 1, 40u, 400u, 65535u})
    {
        const double turbulence = NoisyEffects::turbulence(start, n);
        EXPECT_FALSE(turbulence < 0.0) << n;
        const double once = NoisyEffects::fractal(start, n),
                     again = NoisyEffects::fractal(start, n);
        EXPECT_EQ(std::memcmp(&once, &again, sizeof once), 0) << n;
    }
    EXPECT_EQ(NoisyEffects::fractal(start, 0), NoisyEffects::fractal(start, 1));
}
} // namespace

TEST(Noise, OutOfRangeCoordinatesAndOctaveCountsAreDefined)
{
    CheckOctaveSums(Vector2D(123.4, -5.6), NoisyEffects::O2, std::sqrt(2.0) / 2);
    CheckOctaveSums(Vector2D(-0.37, 0.81), NoisyEffects::O2, std::sqrt(2.0) / 2);
    CheckOctaveSums(Vector3D(123.4, -5.6, 3.0), NoisyEffects::O3, std::sqrt(3.0) / 2);

    // Finite points beyond the cells all fall into one cell, whose table
    // entries are read within their bounds (the sanitizer build watches);
    // on the edge of the cells the noise is still its bounded self.
    const double edge = std::floor(kWithinTheCells) - 1.0;
    for (double x : {edge + 0.25, -edge - 0.25})
    {
        EXPECT_LE(std::fabs(NoisyEffects::noise(Vector2D(x, 0.5))), std::sqrt(2.0) / 2) << x;
        EXPECT_LE(std::fabs(NoisyEffects::noise(Vector3D(0.5, x, 0.25))), std::sqrt(3.0) / 2) << x;
    }
    for (double x : {1e10, -1e12, 1e300})
    {
        (void)NoisyEffects::noise(Vector2D(x, 0.5));
        (void)NoisyEffects::noise(Vector3D(0.5, 0.25, x));
    }

    // A coordinate that is no number, or infinite, gives no number that
    // could pass for noise.
    for (const Vector2D p : {Vector2D(NAN, 1.0), Vector2D(0.5, INFINITY), Vector2D(-INFINITY, 2.5)})
    {
        EXPECT_FALSE(std::isfinite(NoisyEffects::noise(p))) << p.x << ", " << p.y;
        EXPECT_FALSE(std::isfinite(NoisyEffects::fractal(p, 3))) << p.x << ", " << p.y;
        EXPECT_FALSE(std::isfinite(NoisyEffects::turbulence(p, 3))) << p.x << ", " << p.y;
    }
    for (const Vector3D p : {Vector3D(1e300, -1e300, INFINITY), Vector3D(0.5, NAN, 0.5)})
    {
        EXPECT_FALSE(std::isfinite(NoisyEffects::noise(p))) << p.x << ", " << p.y << ", " << p.z;
        EXPECT_FALSE(std::isfinite(NoisyEffects::fractal(p, 3)));
    }
}

TEST(Noise, BiasAndGain)
{
    for (double t : {0.05, 0.3, 0.5, 0.77, 0.99})
    {
        EXPECT_NEAR(NoisyEffects::bias(0.5, t), t, 1e-15);
        for (double a : {0.1, 0.4, 0.8})
            EXPECT_NEAR(NoisyEffects::bias(a, t), std::pow(t, std::log(a) / std::log(0.5)), 1e-14);
    }
    for (double g : {0.0, 0.2, 0.5, 0.9})
        EXPECT_NEAR(NoisyEffects::gain(g, 0.5), 0.5, 1e-15);
}

TEST(NoiseFunction, EvaluationAndMapping)
{
    NoiseFunction2D f2;
    const Vector2D p(0.37, 12.81);
    EXPECT_EQ(f2.value(p), std::fabs(NoisyEffects::noise(p)));
    EXPECT_EQ(f2.value(VectorND(p)).x, f2.value(p));

    NoiseFunction3D f3;
    NewNoiseData3D& d = *f3.parameters3D();
    d.m_noise_type = 0;
    d.m_octaves = 3;
    d.m_amplitude = 2.0f;
    d.m_shift = 0.25f;
    d.m_x_frequency = 3.0f;
    d.m_z_origin = 1.5f;
    const Vector3D q(0.1, 0.2, 0.3);
    const Vector3D mapped(3.0 * 0.1, 0.2, double(float(0.3 + 1.5)));
    EXPECT_NEAR(f3.value(q), NoisyEffects::fractal(mapped, 3) * 2.0 + 0.25, 1e-12);

    NoiseFunction plain;
    EXPECT_EQ(plain.value(VectorND(4.0, 5.0, 6.0)).y, 5.0);
}

TEST(NoiseFunction, StreamsRoundTripAndRefuseMissingBlocks)
{
    // Version 1 of the block: no tracks.
    {
        ompstream os;
        os.writeByte(1);
        os.writeWord(0);
        os.writeWord(5);
        os << 0.5f << 0.125f;
        NewNoiseData d;
        impstream is(os.buffer(), os.length());
        d.read(is);
        EXPECT_EQ(d.m_noise_type, 0);
        EXPECT_EQ(d.m_octaves, 5);
        EXPECT_EQ(d.m_shift, 0.125f);
        EXPECT_EQ(is.tellg(), os.length());
    }
    NoiseFunction3D f;
    f.parameters3D()->m_octaves = 4;
    f.parameters3D()->m_z_frequency = 0.75f;
    const std::vector<uint8_t> bytes = Bytes(f);
    NoiseFunction3D g(GStreamable::streamableInit);
    impstream is(bytes.data(), long(bytes.size()));
    g.read(is);
    ASSERT_NE(g.parameters3D(), nullptr);
    EXPECT_EQ(g.parameters3D()->m_octaves, 4);
    EXPECT_EQ(g.parameters3D()->m_z_frequency, 0.75f);
    EXPECT_EQ(Bytes(g), bytes);

    // A null block, and a 2-D block under a 3-D function.
    ompstream nullBlock;
    nullBlock.writeByte(1);
    nullBlock.writeStreamablePointer(nullptr, true);
    NoiseFunction2D f2;
    const std::vector<uint8_t> twoD = Bytes(f2);
    for (const auto& [data, length] :
         {std::pair{static_cast<const void*>(nullBlock.buffer()), nullBlock.length()},
          std::pair{static_cast<const void*>(twoD.data()), long(twoD.size())}})
    {
        NoiseFunction3D h(GStreamable::streamableInit);
        impstream in(data, length);
        EXPECT_THROW(h.read(in), InvalidPStream_Exception);
        EXPECT_EQ(h.get_parameters(), nullptr);
    }
}

TEST(NewNoiseData, CopiesValuesButNotKeys)
{
    NewNoiseData2D d;
    d.m_x_origin = 3.0f;
    d.m_octaves = 2;
    NewNoiseData2D c(d);
    EXPECT_EQ(c.m_x_origin, 3.0f);
    EXPECT_EQ(c.m_octaves, 2);
    EXPECT_EQ(c.track_list().getCount(), d.track_list().getCount());
}
