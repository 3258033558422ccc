// The sky geometries' samples against transcriptions of their formulas
// written here on their own, over sampled directions and the named cases.
#include "plugins/Skysample/tests/SkyTestSupport.h"

#include "math/Math.h"
#include "math/Matrix3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace skytest;

namespace
{
// Single-precision values just below 1 are about 6e-8 apart, so this leaves room for a few
// roundings and little more.
constexpr double kTol = 1e-6;
const double kPi = std::numbers::pi;

// A NaN fails both comparisons and comes out as 0.
double Clamp(double t)
{
    return t > 1 ? 1 : (t > 0 ? t : 0);
}
double Smooth(double t)
{
    t = Clamp(t);
    return t * t * (3 - 2 * t);
}
/// Angle between two vectors, 0 when either is zero.
double Angle(const Vector3D& a, const Vector3D& b)
{
    const double la = std::sqrt(a & a), lb = std::sqrt(b & b);
    if (la <= 1e-12 || lb <= 1e-12)
        return 0;
    // Between vectors, & is the dot product. Rounding can push the quotient for parallel vectors
    // just past 1, where acos would give NaN, hence the clamp.
    return std::acos(std::clamp((a & b) / (la * lb), -1.0, 1.0));
}
Vector3D Unit(const Vector3D& v)
{
    const double l = std::sqrt(v & v);
    return l <= 1e-12 ? Vector3D() : v * (1 / l);
}

// What a formula says a sample should be. The colour is compared only once color() has been
// called; opacity and depth are compared in any case.
struct Expected
{
    double opacity = 1;
    double r = 0, g = 0, b = 0;
    bool colored = false;
    void color(double rr, double gg, double bb)
    {
        r = rr;
        g = gg;
        b = bb;
        colored = true;
    }
    void color(const GFColor& c) { color(c.red, c.green, c.blue); }
};

// Depth is passed through rather than computed, so it must be equal to the bit once narrowed to
// float. Colour is left out at zero opacity, where it can't be seen.
void ExpectMatches(const SurfaceLocalParameters& s, const Expected& e, double depth,
                   const char* what)
{
    EXPECT_NEAR(s.output.opacity, e.opacity, kTol) << what;
    EXPECT_EQ(s.output.depth, float(depth)) << what;
    if (e.colored && e.opacity > 0)
    {
        EXPECT_NEAR(s.output.color.red, e.r, kTol) << what;
        EXPECT_NEAR(s.output.color.green, e.g, kTol) << what;
        EXPECT_NEAR(s.output.color.blue, e.b, kTol) << what;
    }
}

/// The sun-centred frame and angles, as written down.
struct Frame
{
    // X points at the light, Y lies level and Z completes the frame on the upper side. For a light
    // at (0, 1, 0), t and Y are (-1, 0, 0) and Z is (0, 0, 1).
    Vector3D X, Y, Z;
    explicit Frame(const Vector3D& dir)
    {
        X = Unit(dir);
        Vector3D t(-X.y, X.x, 0); // (0, 0, 1) x X
        // For a light at the zenith or nadir the cross product vanishes and no level direction
        // stands out, so a fixed one is taken; the layers must choose the same.
        t = std::sqrt(t & t) < 1e-12 ? Vector3D(0, 1, 0) : Unit(t);
        Z = Vector3D(X.y * t.z - X.z * t.y, X.z * t.x - X.x * t.z, X.x * t.y - X.y * t.x);
        Y = Vector3D(Z.y * X.z - Z.z * X.y, Z.z * X.x - Z.x * X.z, Z.x * X.y - Z.y * X.x);
    }
    // Results are in half-turns: a0 from X, a2 from Z, and a1 the signed turn about Z, positive
    // towards Y. Straight at the light they are 0, 0 and 0.5, which is why callers use 0.5 - a2 as
    // the height above the light.
    void angles(const Vector3D& w, double& a0, double& a1, double& a2) const
    {
        const Vector3D n = Unit(w);
        a0 = Angle(X, n) / kPi;
        a2 = Angle(Z, n) / kPi;
        Vector3D q = n - Z * (n & Z);
        a1 = 0;
        // Along Z no turn about Z is defined; a1 stays 0.
        if (std::sqrt(q & q) < 1e-12)
            return;
        q = Unit(q);
        a1 = Angle(X, q) / kPi;
        if ((q & Y) < 0)
            a1 = -a1;
    }
};

// --- the ramp ---------------------------------------------------------------------------

struct RampParams
{
    float mixture, horizon, bank, azimuth, alpha;
    bool linear;
    std::vector<std::pair<RGB_Color, double>> colors;
};

Expected RampSample(const RampParams& p, const Vector3D& ray)
{
    const Matrix3D rot = Matrix3D::rot(
        Vector3D(std::cos(double(p.azimuth)), std::sin(double(p.azimuth)), 0), p.bank);
    const Vector3D v = rot & ray;
    // The sine of the ray's elevation after the bank; dividing by the length lets the ray have any
    // length but zero.
    const double s = v.z / std::sqrt(v & v);
    double t;
    // A horizon of 1 would divide by zero. Since a sine passes 1 only by rounding, t is then 0
    // nearly everywhere.
    if (p.horizon == 1.0f)
        t = s > 1 ? 1 : 0;
    else
        t = Clamp((s - p.horizon) / (1 - p.horizon));
    // Mixture 0 turns the gradient into a step: whatever lies above the horizon takes b = 1.
    double b = p.mixture == 0 ? (t > 0 ? 1 : 0) : Clamp(t / p.mixture);
    if (!p.linear)
        b = Smooth(b);
    Expected e;
    e.opacity = p.alpha;
    auto col = [&](size_t i) { return GFColor(p.colors[i].first); };
    const size_t n = p.colors.size();
    GFColor c = col(0);
    // A b outside the intervals keeps the first colour, even past the last one: with colours at 0,
    // 0.3 and 0.8, b = 0.9 reads as the colour at 0.
    if (b >= 1e-12 && n >= 2)
        for (size_t i = 1; i < n; ++i)
            if (p.colors[i - 1].second < b && b <= p.colors[i].second)
            {
                const double d = p.colors[i].second - p.colors[i - 1].second;
                const double w = d > 1e-12 ? (b - p.colors[i - 1].second) / d : 0;
                const GFColor c0 = col(i - 1), c1 = col(i);
                e.color(w * c1.red + (1 - w) * c0.red, w * c1.green + (1 - w) * c0.green,
                        w * c1.blue + (1 - w) * c0.blue);
                return e;
            }
    e.color(c);
    return e;
}

ABG_RampLayer MakeRamp(const RampParams& p)
{
    ColorRamp ramp;
    for (const auto& [c, at] : p.colors)
        ramp.insert(new OrderedColor(c, at));
    return ABG_RampLayer(123.0, 0, p.mixture, p.horizon, p.bank, p.azimuth, p.alpha, p.linear,
                         ramp);
}
} // namespace

TEST(SkyFormulas, RampAgainstItsFormula)
{
    const Projector view = View(32, 32, Vector3D(0, 1, 0), 30);
    const std::vector<std::pair<RGB_Color, double>> defaults = {{RGB_Color(100, 160, 220), 0.0},
                                                                {RGB_Color(40, 60, 130), 1.0}};
    // In order: the plain ramp; bank, azimuth, smoothing and alpha together; mixture 0; horizon 1;
    // a negative horizon with three colours that end at 0.8; and a single colour.
    const RampParams cases[] = {
        {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, true, defaults},
        {0.6f, 0.2f, 0.4f, 2.0f, 0.7f, false, defaults},
        {0.0f, 0.3f, 0.0f, 0.0f, 1.0f, true, defaults},
        {0.5f, 1.0f, 0.0f, 0.0f, 1.0f, true, defaults},
        {0.8f,
         -0.2f,
         1.2f,
         -0.5f,
         0.9f,
         false,
         {{RGB_Color(255, 0, 0), 0.0}, {RGB_Color(0, 255, 0), 0.3}, {RGB_Color(0, 0, 255), 0.8}}},
        {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, true, {{RGB_Color(9, 99, 199), 0.4}}},
    };
    int k = 0;
    for (const RampParams& p : cases)
    {
        ABG_RampLayer g = MakeRamp(p);
        for (const Vector3D& d : Directions(unsigned(40 + k++), 300))
            ExpectMatches(Shade(g, view, d), RampSample(p, d), 123.0, "ramp");
    }

    // The default ramp, linear over the whole sky: the first colour at the
    // horizon, the second at the zenith, halfway at 30 degrees.
    ABG_RampLayer defaultRamp = MakeRamp(cases[0]);
    // The sine of 30 degrees is 0.5, and with horizon 0 and mixture 1 that goes through unchanged
    // as b.
    const Vector3D at30(0, std::cos(kPi / 6), std::sin(kPi / 6));
    struct Row
    {
        Vector3D ray;
        GFColor want;
    };
    const GFColor c0(RGB_Color(100, 160, 220)), c1(RGB_Color(40, 60, 130));
    const Row rows[] = {
        {Vector3D(1, 0, 0), c0},
        {Vector3D(0, 0, 1), c1},
        {at30, GFColor((c0.red + c1.red) / 2, (c0.green + c1.green) / 2, (c0.blue + c1.blue) / 2)}};
    for (const Row& r : rows)
    {
        const SurfaceLocalParameters s = Shade(defaultRamp, view, r.ray);
        EXPECT_NEAR(s.output.color.red, r.want.red, kTol);
        EXPECT_NEAR(s.output.color.green, r.want.green, kTol);
        EXPECT_NEAR(s.output.color.blue, r.want.blue, kTol);
    }
    // A bank of a quarter turn about azimuth 0 lays the gradient's axis down:
    // the zenith reads as the horizon.
    RampParams banked = cases[0];
    // The quarter turn about the x axis brings (0, 0, 1) level, so its sine and b come out at
    // about 0 and the first colour is expected.
    banked.bank = float(kPi / 2);
    ABG_RampLayer tilted = MakeRamp(banked);
    const SurfaceLocalParameters z = Shade(tilted, view, Vector3D(0, 0, 1));
    EXPECT_NEAR(z.output.color.red, c0.red, 1e-5);
}

TEST(SkyFormulas, RampOpacityThreshold)
{
    struct Row
    {
        float alpha;
        bool transparent;
    };
    // 0.9999f and 0.99990004f are neighbouring floats, so the two rows pin the limit exactly:
    // 0.9999f still counts as transparent, the next float up does not.
    const Row rows[] = {{1.0f, false}, {0.99990004f, false}, {0.9999f, true}, {0.5f, true}};
    ABG_RampLayer defaults;
    for (const Row& r : rows)
        EXPECT_EQ(ABG_RampLayer(1, 0, 1, 0, 0, 0, r.alpha, true, defaults.ramp()).isTransparent(),
                  r.transparent)
            << r.alpha;
}

// --- sun and halo -----------------------------------------------------------------------

namespace
{
struct SunParams
{
    Vector3D dir;
    // rx and hrx are radii across, ry and hry upwards, in half-turns. Spike lengths are factors of
    // spikeRadius, and spikeWidth is scaled by the length squared.
    double rx, ry, hrx, hry, halpha, soft, spikeRadius, spikeWidth, coeff;
    std::vector<std::pair<double, double>> spikes;
};
const GFColor kDisk(1, 0.9f, 0.7f), kHalo(1, 0.5f, 0.2f);

// How strongly the spikes cover a point of the disk's plane, with px upwards and py across. Needs
// at least one spike, since it reads the first without a check. Full strength at the very centre,
// where no angle is defined.
double InSpike(const SunParams& p, double px, double py, bool& on)
{
    const long n = long(p.spikes.size());
    const double r = std::hypot(px, py);
    if (r < 1e-12)
    {
        on = true;
        return 1;
    }
    // acos covers only half the circle; a negative py mirrors the angle into the other half,
    // giving 0 to 2 pi like the spikes' angles.
    double phi = std::acos(std::clamp(px / r, -1.0, 1.0));
    if (py < 0)
        phi = 2 * kPi - phi;
    // The first spike beyond phi. Past the last one the loop sets nothing and k stays 0, which is
    // the next spike round the circle.
    long k = 0;
    if (phi > p.spikes[0].first)
        for (long i = 1; i < n; ++i)
            if (phi < p.spikes[size_t(i)].first)
            {
                k = i;
                break;
            }
    double prod = 1;
    // Eleven spikes around k, with indices wrapped: of 16 spikes, j = -5 reads number 11. With
    // fewer than 11, some are counted more than once; a lone spike counts eleven times, so a
    // strength of 0.1 becomes 1 - 0.9^11, about 0.69. The layer is held to the same counting.
    for (long j = k - 5; j <= k + 5; ++j)
    {
        const auto& [angle, length] = p.spikes[size_t(((j % n) + n) % n)];
        const double L = length * p.spikeRadius;
        if (!(r < L))
            continue;
        // The point's distance along the spike's axis. Behind the centre it is negative and the
        // spike is skipped, so a spike runs one way only.
        const double c = std::cos(angle) * px + std::sin(angle) * py;
        if (!(c >= 1e-12))
            continue;
        const double dist = std::hypot(c * std::cos(angle) - px, c * std::sin(angle) - py);
        const double W = p.spikeWidth * length * length;
        if (!(dist < W))
            continue;
        // Fades along the spike and across it. With length 0.5 and spikeRadius 1.2 the reach is
        // 0.6; on the axis at 0.3, a is 0.25 and b is 1, for a strength of 0.0625. Multiplying the
        // remainders keeps overlapping spikes from passing 1.
        const double a = std::pow(1 - r / L, 2), b = Smooth(1 - dist / W);
        prod *= 1 - a * a * b * b;
    }
    on = prod < 1 - 1e-12;
    return 1 - prod;
}

// Works in three zones by squared elliptical radius, disk, rim and halo, and then lays the spikes
// over the result.
Expected SunSample(const SunParams& p, const Vector3D& w)
{
    const Frame f(p.dir);
    double a0, a1, a2;
    f.angles(w, a0, a1, a2);
    const double h = a1, v = float(0.5 - a2);
    const double rho2 = std::pow(h / p.rx, 2) + std::pow(v / p.ry, 2);
    // Having any spikes replaces the soft edge by 0.8, even when coeff is 0 and the spikes don't
    // show. The limit applies to the squared radius: 0.25 starts the rim at 0.75, about 0.87 of
    // the radius.
    const double e = 1 - (p.spikes.empty() ? p.soft : 0.8);
    Expected x;
    x.color(0, 0, 0);
    if (rho2 < e)
        x.color(kDisk);
    else if (rho2 < 1)
    {
        // The rim goes from the opaque disk to the halo at halpha. With soft 0.25 and halpha 0.6,
        // rho2 = 0.875 gives fr = 0.5, opacity 0.8 and green halfway between 0.9 and 0.5.
        double fr = e == 1 ? (rho2 > e ? 1 : 0) : Clamp((rho2 - e) / (1 - e));
        fr = Smooth(fr);
        x.opacity = (1 - fr) + fr * p.halpha;
        x.color((1 - fr) * kDisk.red + fr * kHalo.red, (1 - fr) * kDisk.green + fr * kHalo.green,
                (1 - fr) * kDisk.blue + fr * kHalo.blue);
    }
    else
    {
        const double r2 = h * h + v * v;
        if (r2 >= 1e-12)
        {
            // P and Q weigh the two axes for this direction, so Rin and Rout are the ellipses'
            // radii along it. Straight up with ry 0.015 and hry 0.07, a point at 0.0425 is halfway
            // and has half of halpha.
            const double P = h * h / r2, Q = v * v / r2;
            const double Rin = 1 / std::sqrt(P / (p.rx * p.rx) + Q / (p.ry * p.ry));
            double Rout = 1 / std::sqrt(P / (p.hrx * p.hrx) + Q / (p.hry * p.hry));
            // A halo no wider than the disk would leave nothing to divide by; it gets a narrow
            // band of 5 percent instead.
            if (Rout - Rin < 1e-12)
                Rout = 1.05 * Rin;
            x.opacity = p.halpha * (1 - Smooth((std::sqrt(r2) - Rin) / (Rout - Rin)));
            x.color(kHalo);
        }
    }
    if (!p.spikes.empty() && p.coeff > 1e-12)
    {
        Vector3D t(-p.dir.y, p.dir.x, 0);
        t = std::sqrt(t & t) < 1e-12 ? Vector3D(0, 1, 0) : Unit(t);
        const Vector3D d = Unit(p.dir);
        const Vector3D s(d.y * t.z - d.z * t.y, d.z * t.x - d.x * t.z, d.x * t.y - d.y * t.x);
        bool on = false;
        // Spikes use ten times the sines, not the angles: a reach of 0.6 means a sine of 0.06,
        // about 3.4 degrees. The factor ry / rx stretches the horizontal so that an elliptical
        // disk's spikes are measured as if it were round.
        const double g = InSpike(p, 10 * (s & w), 10 * (t & w) * p.ry / p.rx, on);
        if (on)
        {
            const double k = g * p.coeff;
            // Covers what is already there: k = 0.4 over opacity 0.3 gives 1 - 0.6 * 0.7 = 0.58.
            // The colour is mixed by k alone, whatever the opacity beneath.
            x.opacity = 1 - (1 - k) * (1 - x.opacity);
            x.color((1 - k) * x.r + k * kDisk.red, (1 - k) * x.g + k * kDisk.green,
                    (1 - k) * x.b + k * kDisk.blue);
        }
    }
    return x;
}

ABG_Sun MakeSun(const SunParams& p)
{
    ABG_Sun sun(555.0, 0, p.dir, kDisk, kHalo, p.rx, p.ry, p.hrx, p.hry, p.halpha, p.soft,
                p.spikeRadius, p.spikeWidth, p.coeff);
    for (const auto& [angle, length] : p.spikes)
        sun.set_spike(angle, length);
    return sun;
}

// The quarter step keeps the first spike off angle 0: for 16 it stands at 5.6 degrees. Lengths
// cycle through 0.5, 0.6, 0.7 and 0.8, so neighbours differ in reach and width.
std::vector<std::pair<double, double>> Spikes(int n)
{
    std::vector<std::pair<double, double>> s;
    for (int i = 0; i < n; ++i)
        s.push_back({2 * kPi * (i + 0.25) / n, 0.5 + 0.1 * (i % 4)});
    return s;
}
} // namespace

TEST(SkyFormulas, SunAgainstItsFormulaWithSpikesOnAndOff)
{
    Matrix3D toWorld;
    const Projector view = TurnedView(toWorld);
    // The formulas work in world directions, while Shade is given them in the view's own frame, so
    // each direction is turned back before it is passed in.
    const Matrix3D toLocal = toWorld.inversed();
    const Vector3D dir = Vector3D(0.2, 1, 0.3).normalized();
    // In order: no spikes; 16 spikes; spikes with coeff 0; a halo as small as the disk with one
    // spike; a sun at the zenith, where the frame falls back to its fixed axis; and spikes out of
    // order.
    const SunParams cases[] = {
        {dir, 0.02, 0.015, 0.09, 0.07, 0.6, 0.25, 1.2, 0.05, 0.8, {}},
        {dir, 0.02, 0.015, 0.09, 0.07, 0.6, 0.25, 1.2, 0.05, 0.8, Spikes(16)},
        {dir, 0.02, 0.015, 0.09, 0.07, 0.6, 0.25, 1.2, 0.05, 0.0, Spikes(16)},
        {dir, 0.02, 0.02, 0.02, 0.02, 0.6, 0.0, 1.2, 0.05, 0.8, Spikes(1)},
        {Vector3D(0, 0, 1), 0.03, 0.03, 0.1, 0.1, 0.5, 1.0, 1.5, 0.1, 1.0, Spikes(30)},
        // Angles out of order are taken as they come.
        {dir,
         0.02,
         0.015,
         0.09,
         0.07,
         0.6,
         0.25,
         1.2,
         0.08,
         0.8,
         {{3.0, 0.6}, {1.0, 0.5}, {5.0, 0.7}, {0.5, 0.6}, {2.0, 0.55}, {4.4, 0.65}}},
    };
    int k = 0;
    for (const SunParams& p : cases)
    {
        ABG_Sun sun = MakeSun(p);
        for (const Vector3D& w : Directions(unsigned(70 + k++), 400, p.dir, 0.05))
            ExpectMatches(Shade(sun, view, toLocal & w), SunSample(p, w), 555.0, "sun");
    }
    // Straight at the sun: the disk, opaque.
    ABG_Sun plain = MakeSun(cases[0]);
    const SurfaceLocalParameters centre = Shade(plain, view, toLocal & dir);
    EXPECT_EQ(centre.output.opacity, 1.0f);
    EXPECT_EQ(centre.output.color.green, kDisk.green);
}

TEST(SkyFormulas, HaloAgainstItsFormula)
{
    Matrix3D toWorld;
    const Projector view = TurnedView(toWorld);
    const Matrix3D toLocal = toWorld.inversed();
    struct HaloParams
    {
        Vector3D dir;
        double rx, ry, hrx, hry, alpha, soft;
    };
    // The second case has F = e = 1, which would divide by zero if it were not caught. The third
    // has a disk of no height: rho is infinite or NaN, both comparisons fail and the opacity is 0
    // throughout.
    const HaloParams cases[] = {
        {Vector3D(-0.5, 1, 0.2).normalized(), 0.02, 0.03, 0.2, 0.09, 0.45, 0.3},
        {Vector3D(0, 0, 1), 0.04, 0.04, 0.1, 0.04, 0.8, 0.0},
        {Vector3D(1, 0, 0), 0.03, 0.0, 0.1, 0.1, 0.8, 0.5},
    };
    const GFColor color(0.7f, 0.8f, 1);
    int k = 0;
    for (const HaloParams& p : cases)
    {
        ABG_Halo halo(77.0, 0, p.dir, color, p.rx, p.ry, p.hrx, p.hry, p.alpha, p.soft);
        const Frame f(p.dir);
        for (const Vector3D& w : Directions(unsigned(90 + k++), 400, p.dir, 0.1))
        {
            double a0, a1, a2;
            f.angles(w, a0, a1, a2);
            const double rho = std::hypot(a1 / p.rx, (0.5 - a2) / p.ry);
            // Unlike the sun's, this limit applies to the radius itself, and hrx has no part in
            // the formula. In the first case e = 0.7 and F = 3, so rho = 1.85 is halfway and gives
            // 0.225, half of alpha.
            const double e = 1 - p.soft, F = p.ry > 1e-12 ? p.hry / p.ry : 0;
            Expected x;
            x.color(color);
            if (rho < e)
                x.opacity = p.alpha;
            else if (rho < F)
                x.opacity =
                    (1 - Smooth(F == e ? (rho > e ? 1 : 0) : Clamp((rho - e) / (F - e)))) * p.alpha;
            else
                x.opacity = 0;
            ExpectMatches(Shade(halo, view, toLocal & w), x, 77.0, "halo");
        }
    }
}

// --- the moon ---------------------------------------------------------------------------

namespace
{
struct MoonParams
{
    double rx, ry, soft, phase, elevation, filterRadius;
    bool darkTransparent, image, filter;
};
const GFColor kLit(1, 0.95f, 0.85f), kDark(0.05f, 0.06f, 0.1f);

GFColor Texel(const PixelMap& m, int i, int j)
{
    return GFColor(m.get_pixel(i, j));
}

// Averages the texels on the row, column and two diagonals through the centre. Radius 2 takes 17
// of the 25 in the square, fewer at the picture's edge, where those outside are left out of the
// count; radius 0 takes the centre alone.
GFColor Filtered(const PixelMap& m, int column, int row, double r)
{
    double red = 0, green = 0, blue = 0;
    int n = 0;
    for (int i = int(std::trunc(column - r)); i <= column + r; ++i)
        for (int j = int(std::trunc(row - r)); j <= row + r; ++j)
        {
            if (i < 0 || j < 0 || i >= m.get_width() || j >= m.get_height())
                continue;
            if (!(i == column || j == row || std::abs(column - i) == std::abs(row - j)))
                continue;
            const GFColor c = Texel(m, i, j);
            red += c.red;
            green += c.green;
            blue += c.blue;
            ++n;
        }
    return n ? GFColor(float(red / n), float(green / n), float(blue / n)) : GFColor();
}

Expected MoonSample(const MoonParams& p, const PixelMap& picture, const Vector3D& dir,
                    const Vector3D& w)
{
    // The direction the light comes from, with z towards the eye: phase pi leaves it at (0, 0, 1),
    // a full moon, and phase 0 turns it to (0, 0, -1), behind the disk.
    const Vector3D S = (Matrix3D::rot(Vector3D(0, 0, 1), p.elevation) *
                        Matrix3D::rot(Vector3D(1, 0, 0), kPi - p.phase)) &
                       Vector3D(0, 0, 1);
    const double isin = -std::sin(p.elevation), icos = std::cos(p.elevation);
    double a0, a1, a2;
    Frame(dir).angles(w, a0, a1, a2);
    // Here x runs upwards and y across, each as a fraction of its radius.
    const double y = a1 / p.rx, x = (0.5 - a2) / p.ry;
    const double rho = std::hypot(x, y), e = 1 - p.soft;
    Expected out;
    if (rho >= 1 && !(rho < e))
    {
        out.opacity = 0;
        return out;
    }
    // Treats the disk as the near half of a unit ball, so (x, y, z) is also its surface normal: x
    // = 0.6, y = 0 gives z = 0.8.
    const double z = x * x + y * y < 1 ? std::sqrt(1 - x * x - y * y) : 0;
    double L = 0;
    GFColor c = kDark;
    const double g = x * S.x + y * S.y + z * S.z;
    if (g > 0)
    {
        // The factor 1.25 reaches full light at g = 0.8, so a full moon is evenly bright out to
        // 0.6 of its radius and darkens only beyond.
        L = Smooth(1.25 * g);
        if (p.image)
        {
            // Picture coordinates turned by the elevation: at pi / 2, A is y and B is -x.
            const double A = x * icos - y * isin, B = x * isin + y * icos;
            const double col = std::trunc(picture.get_width() * (B + 1) * 0.5),
                         row = std::trunc(picture.get_height() * (A + 1) * 0.5);
            // B = 1 gives column 24 of a picture 24 wide, one past the end. Such a point keeps the
            // dark colour, though L still sets its opacity.
            if (col >= 0 && col < picture.get_width() && row >= 0 && row < picture.get_height())
            {
                const GFColor T = p.filter ? Filtered(picture, int(col), int(row), p.filterRadius)
                                           : Texel(picture, int(col), int(row));
                // Only the picture's mean brightness is used, and it scales the lit colour but not
                // the dark one.
                const float lum = (T.red + T.green + T.blue) * 0.33333334f;
                c = GFColor(float(L * lum * kLit.red + (1 - L) * kDark.red),
                            float(L * lum * kLit.green + (1 - L) * kDark.green),
                            float(L * lum * kLit.blue + (1 - L) * kDark.blue));
            }
        }
        else
            c = GFColor(float(L * kLit.red + (1 - L) * kDark.red),
                        float(L * kLit.green + (1 - L) * kDark.green),
                        float(L * kLit.blue + (1 - L) * kDark.blue));
    }
    out.color(c);
    // With a transparent dark side the light itself is the opacity, so the unlit part vanishes
    // instead of covering the stars.
    out.opacity = p.darkTransparent ? L : 1;
    if (!(rho < e))
    {
        const double f = e == 1 ? (rho > e ? 1 : 0) : Clamp((rho - e) / (1 - e));
        out.opacity *= 1 - Smooth(f);
    }
    return out;
}
} // namespace

TEST(SkyFormulas, MoonAgainstItsFormulaAtItsPhases)
{
    Matrix3D toWorld;
    const Projector view = TurnedView(toWorld);
    const Matrix3D toLocal = toWorld.inversed();
    const Vector3D dir = Vector3D(-0.3, 1, 0.45).normalized();
    const PixelMap picture = MoonPicture(24);
    // Full, half and new moon, the last with the dark side opaque and transparent; then the
    // picture turned by a quarter, filtered with radius 2, and filtered with radius 0 and a hard
    // edge.
    const MoonParams cases[] = {
        {0.05, 0.04, 0.15, kPi, 0.0, 0, false, false, false},
        {0.05, 0.04, 0.15, kPi / 2, 0.0, 0, true, false, false},
        {0.05, 0.04, 0.15, 0.0, 0.0, 0, false, false, false},
        {0.05, 0.04, 0.15, 0.0, 0.0, 0, true, false, false},
        {0.05, 0.05, 0.1, 2.5, kPi / 2, 0, false, true, false},
        {0.06, 0.04, 0.2, 2.0, 0.4, 2.0, true, true, true},
        {0.06, 0.04, 0.0, 2.0, -0.4, 0.0, false, true, true},
    };
    int k = 0;
    for (const MoonParams& p : cases)
    {
        SCOPED_TRACE(k);
        // The grey colour and the 0.1, 0.1 and 0.5 have no part in MoonSample, so a layer that let
        // them into its samples would fail here.
        ABG_Moon moon(321.0, 0, dir, kLit, GFColor(0.3f, 0.3f, 0.3f), kDark, p.darkTransparent,
                      p.rx, p.ry, 0.1, 0.1, 0.5, p.soft, p.phase, p.elevation, p.image, p.filter,
                      p.filterRadius, &picture);
        for (const Vector3D& w : Directions(unsigned(120 + k++), 300, dir, 0.06))
            ExpectMatches(Shade(moon, view, toLocal & w), MoonSample(p, picture, dir, w), 321.0,
                          "moon");
    }
    // Full moon: the fake sun faces the eye. New moon: the dark side only.
    ABG_Moon full(1, 0, dir, kLit, GFColor(), kDark, false, 0.05, 0.05, 0, 0, 0, 0.1, kPi, 0, false,
                  false, 0, nullptr);
    EXPECT_NEAR(full.fake_sun_dir().z, 1.0, 1e-12);
    const SurfaceLocalParameters c = Shade(full, view, toLocal & dir);
    EXPECT_NEAR(c.output.color.red, kLit.red, kTol);
    ABG_Moon dark(1, 0, dir, kLit, GFColor(), kDark, true, 0.05, 0.05, 0, 0, 0, 0.1, 0, 0, false,
                  false, 0, nullptr);
    EXPECT_EQ(Shade(dark, view, toLocal & dir).output.opacity, 0.0f);
}

// --- the stars --------------------------------------------------------------------------

namespace
{
struct StarParams
{
    int seed, cells;
    double perCell, delta, size, minSize, alpha, latitude, angle, azimuth;
    bool above;
};
const GFColor kStar(0.6f, 0.65f, 0.7f), kStarDelta(0.4f, 0.3f, 0.2f);

// Rebuilds the stars of the one cell that v falls in. Reseeding gives the same stars for each
// direction in the cell, and the number and order of Rand() calls must match the layer's, or later
// values shift. Adds to weight without clearing it.
GFColor StarsOfCell(const StarParams& p, const Vector3D& v, double& weight, double density)
{
    const double N = p.cells;
    // Coordinates from -1 to 1 become cells 0 to 2 N: with N = 8, x = 0.3 is in cell 10, whose
    // centre is 10.5 / 8 - 1 = 0.3125.
    const double cx = std::floor((v.x + 1) * N);
    Math::SetRand(long(p.seed + cx));
    // Kept as a difference because in doubles it isn't quite 0.4, and the floors and seeds below
    // depend on the last bits.
    const double q = 1.2 - 0.8;
    const double Ny = (0.8 + Math::Rand() * q) * N;
    const double cy = std::floor((v.y + 1) * Ny);
    // Each axis is seeded from the cells found so far, so Ny depends on the column alone and Nz on
    // column and row.
    Math::SetRand(long(cy * Ny + p.seed + cx));
    const double Nz = (0.8 + Math::Rand() * q) * N;
    const double cz = std::floor((v.z + 1) * Nz);
    Math::SetRand(long((cz * Nz + cy) * Ny + p.seed + cx));
    // Truncated, so less than one star means none. With 30 per cell, a draw of 0.5 and density
    // 0.4, there are 12.
    const long count = long(((2 * Math::Rand() - 1) * p.delta + p.perCell) * density);
    const Vector3D c((cx + 0.5) / N - 1, (cy + 0.5) / Ny - 1, (cz + 0.5) / Nz - 1);
    const double hx = 0.5 / N, hy = 0.5 / Ny, hz = 0.5 / Nz;
    const double small = p.minSize * p.minSize * p.size;
    double r = 0, g = 0, b = 0;
    for (long i = 0; i < count; ++i)
    {
        // Sizes run from small to size: with size 0.05 and minSize 0.5, from 0.0125 to 0.05.
        double R = Math::Rand() * (p.size - small) + small;
        const double ay = 2 * Math::Rand() - 1;
        const double px = (2 * Math::Rand() - 1) * hx + c.x;
        const double py = ay * hy + c.y;
        const double pz = (2 * Math::Rand() - 1) * hz + c.z;
        const Vector3D s = Unit(Vector3D(px, py, pz));
        // Moving the star out to the sphere may carry it from its cell. G is its signed distance
        // from the nearest wall, negative inside.
        const double G = std::max(
            {std::fabs(s.x - c.x) - hx, std::fabs(s.y - c.y) - hy, std::fabs(s.z - c.z) - hz});
        // Only v's own cell is searched, so a star across a wall would be cut off. Those without
        // room for the smallest size are dropped, before their colour draws, and the rest are
        // shrunk to fit.
        if (G >= -small)
            continue;
        R = std::min(R, -G);
        const double ang = Angle(s, v);
        // All three are drawn whatever the star's weight, to keep the sequence; the first goes to
        // green, the second to red.
        const double g1 = Math::Rand(), g2 = Math::Rand(), g3 = Math::Rand();
        const double t = R != 0 ? Clamp(ang / R) : (ang > 0 ? 1 : 0);
        const double w = 1 - Smooth(t);
        r += w * (kStar.red + g2 * kStarDelta.red);
        g += w * (kStar.green + g1 * kStarDelta.green);
        b += w * (kStar.blue + g3 * kStarDelta.blue);
        weight += w;
    }
    return GFColor(float(r), float(g), float(b));
}

Expected StarsSample(const StarParams& p, const Vector3D& ray)
{
    Expected e;
    // Tested on the ray as given, before the sky is turned, so the horizon stays put while the
    // stars move.
    if (ray.z < 0 && p.above)
    {
        e.opacity = 0;
        e.color(0, 0, 0);
        return e;
    }
    const Vector3D axis(std::sin(p.azimuth), std::cos(p.azimuth), -std::sin(p.latitude));
    Vector3D d = Unit(Matrix3D::rot(axis, p.angle) & ray);
    Math::SetRand(p.seed);
    // Declarators are evaluated from left to right, which fixes the order of the draws; as
    // arguments of one call their order would be unspecified.
    const double q1 = 2 * Math::Rand() - 1, q2 = 2 * Math::Rand() - 1, q3 = 2 * Math::Rand() - 1;
    const double a = 200 * Math::Rand() - 100;
    d = Matrix3D::rot(Vector3D(q3, q2, q1), a) * d;
    auto largest = [](const Vector3D& v) {
        return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    };
    double weight = 0;
    const GFColor c1 = StarsOfCell(p, d, weight, 1 - largest(d));
    // Taken between the two calls, while weight runs on through both, so the first set counts
    // twice in the opacity: weights 0.2 and 0.1 with alpha 0.9 give 0.27 + 0.18 = 0.45.
    const float a1 = float(weight * p.alpha);
    // A turn of about 54.7 degrees gives the second set a different pattern from the first. Their
    // densities, 1 - largest and largest, are each taken from the direction in use at the time.
    d = Matrix3D::rot(Vector3D(1, 1, 1), std::acos(1 / std::sqrt(3.0))) * d;
    const GFColor c2 = StarsOfCell(p, d, weight, largest(d));
    e.color(c1.red + c2.red, c1.green + c2.green, c1.blue + c2.blue);
    e.opacity = weight * p.alpha + a1;
    return e;
}

ABG_RandomStars MakeStars(const StarParams& p)
{
    return ABG_RandomStars(9.0, 0, p.seed, p.cells, p.perCell, p.delta, p.size, p.minSize, p.alpha,
                           p.latitude, p.angle, p.azimuth, p.above, kStar, kStarDelta);
}
} // namespace

TEST(SkyFormulas, StarsAgainstTheirFormula)
{
    const Projector view = View(16, 16, Vector3D(0, 1, 0), 20);
    // The second case covers a negative seed, a fixed count per cell, minSize 1, which makes all
    // stars start at one size, and rays below the horizon.
    const StarParams cases[] = {
        {12345, 8, 30.0, 5.0, 0.05, 0.5, 0.9, 0.3, 0.7, 1.1, false},
        {-7, 3, 80.0, 0.0, 0.05, 1.0, 1.0, 0.0, 0.0, 0.0, true},
        {42, 20, 4.0, 3.0, 0.01, 0.2, 0.5, -0.4, 2.0, -0.6, false},
    };
    int k = 0;
    for (const StarParams& p : cases)
    {
        ABG_RandomStars stars = MakeStars(p);
        // Counts directions that met a star; without it the comparison could pass on empty sky
        // alone.
        int lit = 0;
        for (const Vector3D& d : Directions(unsigned(150 + k++), 500))
        {
            const Expected e = StarsSample(p, d);
            ExpectMatches(Shade(stars, view, d), e, 9.0, "stars");
            lit += e.opacity > 0;
        }
        EXPECT_GT(lit, 5) << "the directions must meet stars";
    }
}

TEST(SkyFormulas, NoStarsPerCellGiveNoSample)
{
    // With both perCell and delta at 0, the count is 0 in each cell whatever is drawn, so no pixel
    // needs a sample and none needs pools.
    const StarParams none{5, 10, 0.0, 0.0, 0.05, 0.5, 1.0, 0, 0, 0, false};
    ABG_RandomStars stars = MakeStars(none);
    const Projector view = View(24, 24, Vector3D(0, 1, 1), 10);
    for (long y = 0; y < 24; ++y)
        for (long x = 0; x < 24; ++x)
            EXPECT_EQ(stars.getABV(x, y, view, nullptr), nullptr);
}
