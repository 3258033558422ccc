/*
 * Tints a picture's colours with fog, either by distance alone or by a layer between two heights
 * with its own density and colour at top and bottom. The holders keep and stream the settings; the
 * filters copy them from a holder, pack them into bytes and change a pixel's colour and opacity in
 * modify. For a volumetric layer, holder and filter share Volumetric2ColorFogBehavior, which cuts
 * the sight ray into pieces that only rise or only fall and hands them to computeFog, farthest
 * first. computeFog lays each piece over the colour and opacity so far, using
 * transmittanceIntegral for what still shows through, so the pieces must keep that order.
 */
#include "render/Fog.h"
#include "render/RawBytes.h"

#include "render/GRenderingFilter.h"

#include "math/GClippingVolume.h"
#include "math/Projector.h"
#include "math/SpecialFunctions.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using mrv_rawbytes::get;
using mrv_rawbytes::put;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoOverSqrtPi = 1.12837916709551257390;
// Densities beyond this are all the same: nothing shows through.
constexpr double kMaxDensity = 1e150;

using mrv_fog::mixColor;
using mrv_fog::smoothstep;

// Turns a failed stream state into an exception. The readers call it before they use what they
// read and before they assign any member.
void checkRead(ipstream& is)
{
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
}

double density(double v)
{
    // NaN is tested first because std::clamp would hand it back. Negative densities become 0 and
    // infinity becomes kMaxDensity.
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, kMaxDensity);
}
} // namespace

// --- distance fog ----------------------------------------------------------------------------

const ::type_info FogHolder::gTypeInfo_("FogHolder");

FogHolder::FogHolder(double distance, double maxdistance, const GFColor& color)
    : distance(distance), maxdistance(maxdistance), color(color)
{
}

FogHolder::~FogHolder() = default;

const ::type_info& FogHolder::getTypeInfo_() const
{
    return gTypeInfo_;
}

// Matches the exact type only; any other type gives null. The result points to this same object
// with const removed.
void* FogHolder::cast_to_(const ::type_info& type) const
{
    return type == gTypeInfo_ ? const_cast<FogHolder*>(this) : nullptr;
}

// Writes version 1: distance, colour, then maxdistance. The order must stay in step with read.
void FogHolder::write(opstream& os) const
{
    os.writeByte(1);
    os << distance << color << maxdistance;
}

// Reads versions 0 and 1. All values go to locals first, so a truncated stream throws with the
// object unchanged.
void FogHolder::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    checkRead(is);
    if (v > 1)
        throw OldVersionOfClass_Exception(v, "FogHolder");
    double d = 0.0;
    GFColor c;
    is >> d >> c;
    checkRead(is);
    // Version 0 has no maxdistance, so the object keeps its present one, which is not scaled
    // again.
    double m = maxdistance;
    if (v >= 1)
    {
        is >> m;
        checkRead(is);
        m *= GSUSInfo::InputScale();
    }
    distance = d * GSUSInfo::InputScale();
    color = c;
    maxdistance = m;
}

FogShadik::FogShadik(double distance, double maxdistance, const GFColor& color)
    : distance(distance), maxdistance(maxdistance), color(color)
{
}

FogShadik::FogShadik(const FogHolder& h)
    : FogShadik(h.get_distance(), h.get_maxdistance(), h.get_color())
{
}

// Ignores both arguments and allocates with new; only the three settings carry over to the copy.
ABE* FogShadik::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    return new FogShadik(distance, maxdistance, color);
}

unsigned FogShadik::SizeOf() const
{
    // Two doubles and three floats, 16 + 12 bytes; Pack and Unpack must move exactly this many.
    return 28;
}

int FogShadik::Pack(char* out) const
{
    put(out, distance);
    put(out, maxdistance);
    put(out, color.red);
    put(out, color.green);
    put(out, color.blue);
    return 28;
}

// Reads the fields in the order Pack wrote them, unaligned and without padding, and returns the
// bytes used.
int FogShadik::Unpack(char* in, ABS_C*)
{
    const char* at = in;
    get(at, distance);
    get(at, maxdistance);
    get(at, color.red);
    get(at, color.green);
    get(at, color.blue);
    return 28;
}

void FogShadik::modify(FilterLocalParameters& p) const
{
    p.output.opacity = 0.0f;
    const double d = p.output.distance;
    if (d > maxdistance)
        return;
    // Written as a negated test so that a NaN from 0 / 0 also leaves the pixel alone, as zero and
    // negative ratios do.
    const double k = d / distance;
    if (!(k > 0.0))
        return;
    if (k > 1.0)
    {
        p.output.color = color; // opacity stays 0
        return;
    }
    const double s = smoothstep(k);
    p.output.color = mixColor(p.output.color, color, s);
    p.output.opacity = float(s);
}

// --- the fog layer -----------------------------------------------------------------------------

TwoLevelFog::TwoLevelFog(double topHeight, double bottomHeight, double maxdistance, bool volumetric)
    : bottomHeight(bottomHeight), topHeight(topHeight), maxdistance(maxdistance),
      volumetric(volumetric)
{
}

TwoLevelFog::~TwoLevelFog() = default;

// Follows the ray from the eye E to the point P and adds the fog of each part inside the layer. In
// each piece the first height is the end nearer the eye and the second the farther end. Opacity
// starts at 0 here and builds up over the pieces.
void TwoLevelFog::Volumetric2ColorFogBehavior(const Vector3D& P, GFColor& color, float& opacity,
                                              const Vector3D& E) const
{
    opacity = 0.0f;
    const double b = bottomHeight, t = topHeight;
    const double zE = E.z, zP = P.z;
    const double dx = P.x - E.x, dy = P.y - E.y, dz = zP - zE;
    const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A zero or infinite ray and a layer without thickness add no fog; this also keeps the
    // divisions by r below valid.
    if (!(r > 0.0) || !std::isfinite(r) || !(t > b))
        return;
    // The bend below only lifts the ray, so one that starts above the layer and rises can't come
    // back into it.
    if (zE > t && zP > zE)
        return; // above the layer and rising
    const double horizontal = dx * dx + dy * dy;
    // The ray is bent upwards: at distance s its height is zE + D*s + A*s*s. For a level ray the
    // lift at maxdistance equals the layer's thickness: with a thickness of 100 and maxdistance
    // 1000, A is 0.0001 and the lift at 1000 is 100. A vertical ray isn't bent, nor is any ray
    // when maxdistance is 0 or less.
    const double A =
        maxdistance > 0.0 ? (t - b) / (maxdistance * maxdistance) * horizontal / (r * r) : 0.0;
    const double D = dz / r;
    auto piece = [&](double length, double z0, double z1)
    { computeFog(color, opacity, length, z0, z1); };

    // Too small a bend would make the divisions by 2A below unstable; the negated test sends NaN
    // this way too.
    if (!(A >= 1e-12))
    {
        // A straight ray: the part of it inside the layer.
        const double z0 = std::clamp(zE, b, t), z1 = std::clamp(zP, b, t);
        // The share of the ray's height change that lies in the layer gives the length. With a
        // layer from 0 to 100, zE 50, zP 150 and r 200, it is 200 * 50 / 100 = 100. A level ray is
        // inside for its whole length or not at all, and computeFog ignores length 0.
        double length;
        if (dz != 0.0)
            length = r * std::fabs(z1 - z0) / std::fabs(dz);
        else
            length = zE >= b && zE <= t ? r : 0.0;
        piece(length, z0, z1);
        return;
    }

    // C is the bent ray's height at its far end, and replaces zP in all the cases below.
    const double C = zP + A * r * r;
    // The distance at which the bent ray is lowest: it falls before sv and rises after it. A value
    // of 0 or less means it rises from the start.
    const double sv = -D / (2.0 * A);
    auto disc = [&](double y) { return D * D - 4.0 * A * (zE - y); };
    // The bent ray crosses height y going down at sMinus(y) and going up at sPlus(y). Clamping the
    // discriminant keeps the root real when the curve just touches y or rounding makes it slightly
    // negative.
    auto sMinus = [&](double y) { return (-D - std::sqrt(std::max(disc(y), 0.0))) / (2.0 * A); };
    auto sPlus = [&](double y) { return (std::sqrt(std::max(disc(y), 0.0)) - D) / (2.0 * A); };
    // True if the whole curve, extended past both ends if need be, gets down to the layer's
    // bottom. The cases below use it only once they know that the turning point matters.
    const bool reachesBottom = disc(b) >= 0.0;
    const double zv = zE + D * sv + A * sv * sv;

    if (zE <= b)
    {
        // The curve opens upwards, so with both ends at or below the bottom no part between them
        // can enter the layer.
        if (C <= b)
            return;
        if (C > t)
            piece(sPlus(t) - sPlus(b), b, t);
        else
            piece(r - sPlus(b), b, C);
    }
    else if (zE <= t)
    {
        if (C <= b)
            piece(sMinus(b), zE, b);
        else if (C <= t)
        {
            // The lowest point lies outside the ray, so the height only rises or only falls and
            // one piece is enough.
            if (sv <= 0.0 || sv >= r)
                piece(r, zE, C);
            else if (reachesBottom)
            {
                // The ray leaves through the bottom and comes back. The stretch below the layer
                // adds nothing, and the returning part is farther from the eye, so it goes first.
                piece(r - sPlus(b), b, C);
                piece(sMinus(b), zE, b);
            }
            else
            {
                // The ray turns inside the layer, so it is split at its lowest height zv;
                // computeFog takes height as changing evenly along a piece.
                piece(r - sv, zv, C);
                piece(sv, zE, zv);
            }
        }
        else if (sv <= 0.0)
            piece(sPlus(t), zE, t);
        else if (reachesBottom)
        {
            piece(sPlus(t) - sPlus(b), b, t);
            piece(sMinus(b), zE, b);
        }
        else
        {
            piece(sPlus(t) - sv, zv, t);
            piece(sv, zE, zv);
        }
    }
    else
    {
        if (C <= b)
            piece(sMinus(b) - sMinus(t), t, b);
        else if (C <= t)
        {
            // The ray ends before its lowest point, so it enters through the top and is still
            // falling at C.
            if (r < sv)
                piece(r - sMinus(t), t, C);
            else if (reachesBottom)
            {
                piece(r - sPlus(b), b, C);
                piece(sMinus(b) - sMinus(t), t, b);
            }
            else
            {
                piece(r - sv, zv, C);
                piece(sv - sMinus(t), t, zv);
            }
        }
        else
        {
            // Both ends are above the layer: either the curve never dips to the top, or it would
            // do so only beyond the end of the ray.
            if (disc(t) < 0.0 || sMinus(t) > r)
                return;
            if (reachesBottom)
            {
                piece(sPlus(t) - sPlus(b), b, t);
                piece(sMinus(b) - sMinus(t), t, b);
            }
            else
            {
                piece(sPlus(t) - sv, zv, t);
                piece(sv - sMinus(t), t, zv);
            }
        }
    }
}

// --- two-colour fog ----------------------------------------------------------------------------

const GFColor TwoColorFogParameters::DefaultColor(0.5f, 0.5f, 0.5f);

TwoColorFogParameters::TwoColorFogParameters(double farest, double nearest, double top,
                                             double bottom, double topHeight, double bottomHeight,
                                             const GFColor& top_color, const GFColor& bottom_color,
                                             double maxdistance, bool volumetric)
    : TwoLevelFog(topHeight, bottomHeight, maxdistance, volumetric), bottom(bottom), top(top),
      farest(farest), nearest(nearest), bottom_color(bottom_color), top_color(top_color)
{
}

// Sums the power series of erfi, the imaginary error function, until a term is no larger than
// 1e-12 or 500 terms are added.
double TwoColorFogParameters::erfiSeries(double x)
{
    if (std::fabs(x) <= 1e-12)
        return 0.0;
    // x^(2n+1) / (n! (2n+1)), from term to term.
    const double x2 = x * x;
    // power holds x^(2n+1) / n! without the divisor 2n+1. For x = 1 the terms are 1, then 1/3,
    // then 0.5 / 5 = 0.1.
    double power = x, sum = x;
    for (int n = 1; n <= 500; ++n)
    {
        power *= x2 / n;
        const double term = power / (2 * n + 1);
        if (!(std::fabs(term) > 1e-12))
            break;
        sum += term;
    }
    return kTwoOverSqrtPi * sum;
}

// Fourth-order expansion in d of exp(a^2)(erf(a + d) - erf(a)). For large a and small d the two
// erf values nearly agree, and subtracting them would lose the digits.
double TwoColorFogParameters::risingExpansion(double a, double d)
{
    return kTwoOverSqrtPi * (d - a * d * d + (2 * a * a - 1) * d * d * d / 3 +
                             a * (0.5 - a * a / 3) * d * d * d * d);
}

// The like expansion of exp(-a^2)(erfi(a) - erfi(a + d)). Here d is negative, as density falls
// along the piece, so the leading term is positive.
double TwoColorFogParameters::fallingExpansion(double a, double d)
{
    return -kTwoOverSqrtPi * (d + a * d * d + (2 * a * a + 1) * d * d * d / 3 +
                              a * (0.5 + a * a / 3) * d * d * d * d);
}

// Density runs evenly from M at the near end to K at the far end over a span delta of layer
// height. Sets T to the share of light that passes the whole piece, exp(-(M + K) / 2 * delta)
// outside the scaled series case, and returns the integral of the share passed up to each point. M
// and K must be finite and not negative, and delta above 0.
double TwoColorFogParameters::transmittanceIntegral(double M, double K, double delta, double& T,
                                                    bool series)
{
    const double lambda = (K - M) / delta;
    // Scales both densities so that the smaller is 100, which limits the exponentials and series
    // below: 200 and 400 become 100 and 200. For this reason mu is worked out again from the
    // scaled values.
    if (series && M > 100.0 && K > 100.0)
    {
        const double f = 100.0 / std::min(M, K);
        M *= f;
        K *= f;
    }
    // The general formulas divide by the density slope, so a slight slope uses the mean instead: M
    // = 1 and K = 1.1 pass, since 1.2 < 2.1.
    if (std::fabs(K - M) * 12.0 < M + K)
    {
        // Nearly constant density.
        const double rho = (M + K) / 2.0, x = rho * delta;
        T = std::exp(-x);
        if (series)
            return (1.0 - T) / rho;
        // expm1 keeps the digits for thin fog, where 1 - exp(-x) would cancel.
        return x > 0.0 ? -std::expm1(-x) / rho : delta;
    }
    T = 1.0;
    // With both densities 0 the test above fails and the slope is 0. T = 1 with integral 0 tells
    // computeFog that there is no fog.
    if (lambda == 0.0)
        return 0.0;
    const double mu = std::fabs(series ? (K - M) / delta : lambda);
    const double s = std::sqrt(2.0 * mu);
    // Completing the square turns the exponent into a difference of squares, with a and b its
    // limits at the near and far ends.
    const double a = M / s, b = K / s, d = b - a;
    // The products below, times this, are the integral.
    const double scale = std::sqrt(kPi / (2.0 * mu));
    if (K > M)
    {
        T = std::exp(-(K - M) * (K + M) / (2.0 * mu));
        if (std::fabs(a) > 3.0 && std::fabs(d) < 0.05)
            return scale * risingExpansion(a, d);
        // The scaled form after this avoids exp(a * a), which overflows for large a; erfcx stays
        // at most 1 because a and b are not negative.
        if (series)
            return scale * std::exp(a * a) * (SpecialFunctions::erf(b) - SpecialFunctions::erf(a));
        // exp(a^2)(erf(b) - erf(a)) = erfcx(a) - exp(a^2 - b^2) erfcx(b).
        return scale * (SpecialFunctions::erfcx(a) - T * SpecialFunctions::erfcx(b));
    }
    T = std::exp(-(M - K) * (M + K) / (2.0 * mu));
    if (std::fabs(a) > 5.0 && std::fabs(d) < 0.05)
        return scale * fallingExpansion(a, d);
    if (series)
        return scale * std::exp(-a * a) * (erfiSeries(a) - erfiSeries(b));
    // exp(-a^2)(erfi(a) - erfi(b)) = (2/sqrt(pi)) (dawson(a) - exp(b^2 - a^2) dawson(b)).
    return scale * kTwoOverSqrtPi * (SpecialFunctions::dawson(a) - T * SpecialFunctions::dawson(b));
}

// Lays one piece of fog, seen from z0 at the near end to z1 at the far end, over the colour and
// opacity behind it. farest is the length over which density 1 gives an optical depth of 1.
void TwoColorFogParameters::computeFog(GFColor& color, float& opacity, double length, double z0,
                                       double z1) const
{
    const double b = bottomHeight, t = topHeight;
    if (!(length > 0.0) || !(farest > 0.0) || !std::isfinite(length) || b == t ||
        !std::isfinite(b) || !std::isfinite(t) || std::isnan(z0) || std::isnan(z1))
        return;
    const double thickness = std::fabs(t - b);
    const double lo = std::min(b, t), hi = std::max(b, t);
    // Height as a share of the layer: 0 at bottomHeight, 1 at topHeight, clamped outside.
    auto fraction = [&](double z) { return std::clamp((z - b) / (t - b), 0.0, 1.0); };
    const double db = density(bottom), dt = density(top);
    // Combines opacities as layers: 0.5 so far and a piece with T = 0.5 give 0.5 + 0.5 * 0.5 =
    // 0.75.
    auto finish = [&](double T)
    { opacity = float(double(opacity) + (1.0 - double(opacity)) * (1.0 - T)); };

    // Dividing by the height difference would be unstable here, so density and colour are taken as
    // constant, at z0. For a thickness of 256 this means a difference below 10.
    if (std::fabs(z0 - z1) < thickness / 25.6)
    {
        // A nearly level piece.
        if (z0 < lo || z0 > hi || z1 < lo || z1 > hi)
            return;
        const double h = fraction(z0);
        const double tau = length * ((1.0 - h) * db + h * dt) / farest;
        const double T = std::exp(-tau);
        color = color * float(T) + colorAt(h) * float(1.0 - T);
        finish(T);
        return;
    }
    const double h0 = fraction(z0), h1 = fraction(z1);
    if (h0 == h1)
        return;
    // Optical depth per unit of density over the full layer height. With length 200, thickness
    // 100, farest 1000 and a height change of 50, k is 0.4; over the half layer crossed that gives
    // 0.2, which is 200 / 1000.
    const double k = length * thickness / (farest * std::fabs(z0 - z1));
    const double lambda = k * (dt - db);
    const double M = k * db + lambda * h0, K = k * db + lambda * h1;
    const double delta = std::fabs(h1 - h0);
    // Very large densities can overflow to infinity, or to NaN when multiplied by a zero fraction.
    if (!std::isfinite(M) || !std::isfinite(K))
    {
        // Nothing shows through: the fog's colour where the piece starts.
        color = colorAt(h0);
        finish(0.0);
        return;
    }
    double T;
    const double I = transmittanceIntegral(M, K, delta, T);
    if (T == 1.0 && I == 0.0)
        return;
    const GFColor Cd = top_color - bottom_color;
    const float sigma = h1 > h0 ? 1.0f : -1.0f;
    // Integration by parts: the colours at the two ends plus the colour's slope times the integral
    // I. sigma gives the slope's sign along the ray, and the last term is the background that
    // still shows through.
    color = colorAt(h0) - colorAt(h1) * float(T) + Cd * (sigma * float(I)) + color * float(T);
    finish(T);
}

// --- two-colour holder -------------------------------------------------------------------------

const ::type_info TwoColorFogHolder::gTypeInfo_("TwoColorFogHolder");

TwoColorFogHolder::TwoColorFogHolder(double farest, double nearest, double top, double bottom,
                                     double topHeight, double bottomHeight,
                                     const GFColor& top_color, const GFColor& bottom_color,
                                     double maxdistance)
    : TwoColorFogParameters(farest, nearest, top, bottom, topHeight, bottomHeight, top_color,
                            bottom_color, maxdistance, true)
{
}

const ::type_info& TwoColorFogHolder::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* TwoColorFogHolder::cast_to_(const ::type_info& type) const
{
    return type == gTypeInfo_ ? const_cast<TwoColorFogHolder*>(this) : nullptr;
}

// Tells the caller how far c was changed. The volumetric branch measures its own opacity from 0,
// and the caller's float is not used in either branch.
TwoColorFogHolder::FogType TwoColorFogHolder::modify_color(const Vector3D& sample, GFColor& c,
                                                           float&, const Vector3D& eye) const
{
    if (volumetric)
    {
        float local = 0.0f;
        Volumetric2ColorFogBehavior(sample, c, local, eye);
        return local < 1e-6f ? NoFog : local > 0.999999f ? Replaced : Tinted;
    }
    const double L = (sample - eye).length();
    const double z = sample.z;
    // Besides limiting the fog's range, this rejects farest <= nearest, so the division for q
    // below is by a positive number.
    if (L < nearest || z < bottomHeight || z > topHeight || farest <= nearest || L > maxdistance)
        return NoFog;
    GFColor F = top_color;
    double rho = top;
    // With equal heights the fraction would divide by zero, so the top's colour and density stand
    // for the whole layer.
    if (topHeight != bottomHeight)
    {
        const double e = smoothstep((z - bottomHeight) / (topHeight - bottomHeight));
        rho = (1.0 - e) * bottom + e * top;
        F = top_color * float(e) + bottom_color * float(1.0 - e);
    }
    // With nearest 100, farest 500, L = 300 and density 1, q is 0.5; density 3 makes it 1.5 and
    // the fog replaces the colour.
    const double q = (L - nearest) / (farest - nearest) * rho;
    if (q > 1.0)
    {
        c = F;
        return Replaced;
    }
    c = mixColor(c, F, smoothstep(q));
    return Tinted;
}

// Writes version 2, bottom before top in each pair, unlike the constructor, which takes top first.
void TwoColorFogHolder::write(opstream& os) const
{
    os.writeByte(2);
    os << bottom_color << top_color << bottom << top << farest << nearest << bottomHeight
       << topHeight << maxdistance;
    os.writeDWord(volumetric ? 1u : 0u);
}

// Accepts versions 0 to 2. Lengths and heights are multiplied by the input scale, densities are
// not, and members change only after the last successful check.
void TwoColorFogHolder::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    checkRead(is);
    if (v > 2)
        throw OldVersionOfClass_Exception(v, "TwoColorFogHolder");
    GFColor bc, tc;
    double bd, td, f, n, bh, th;
    is >> bc >> tc >> bd >> td >> f >> n >> bh >> th;
    checkRead(is);
    const double s = GSUSInfo::InputScale();
    double m = maxdistance;
    bool vol = volumetric;
    // Version 1 added maxdistance and version 2 the volumetric flag. Version 1 data turns
    // volumetric off, while version 0 data leaves both members as they were.
    if (v > 0)
    {
        is >> m;
        m *= s;
        if (v < 2)
            vol = false;
        else
            vol = is.readDWord() != 0;
        checkRead(is);
    }
    bottom_color = bc;
    top_color = tc;
    bottom = bd;
    top = td;
    farest = f * s;
    nearest = n * s;
    bottomHeight = bh * s;
    topHeight = th * s;
    maxdistance = m;
    volumetric = vol;
}

// --- two-colour filter -------------------------------------------------------------------------

TwoColorFogShadik::TwoColorFogShadik(double farest, double nearest, double top, double bottom,
                                     double topHeight, double bottomHeight,
                                     const GFColor& top_color, const GFColor& bottom_color,
                                     double maxdistance)
    : TwoColorFogParameters(farest, nearest, top, bottom, topHeight, bottomHeight, top_color,
                            bottom_color, maxdistance, true)
{
}

TwoColorFogShadik::TwoColorFogShadik(const TwoColorFogHolder& h)
    : TwoColorFogParameters(static_cast<const TwoColorFogParameters&>(h))
{
}

ABE* TwoColorFogShadik::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    return new TwoColorFogShadik(*this);
}

unsigned TwoColorFogShadik::SizeOf() const
{
    // Six floats, seven doubles and one flag byte: 24 + 56 + 1.
    return 81;
}

// put moves out forward, so after the colours and doubles it points at byte 80, where the flag
// goes. Unpack relies on the same order.
int TwoColorFogShadik::Pack(char* out) const
{
    for (const GFColor* c : {&bottom_color, &top_color})
    {
        put(out, c->red);
        put(out, c->green);
        put(out, c->blue);
    }
    for (double v : {bottom, top, farest, nearest, bottomHeight, topHeight, maxdistance})
        put(out, v);
    *out = char(volumetric ? 1 : 0);
    return 81;
}

int TwoColorFogShadik::Unpack(char* in, ABS_C*)
{
    const char* at = in;
    for (GFColor* c : {&bottom_color, &top_color})
    {
        get(at, c->red);
        get(at, c->green);
        get(at, c->blue);
    }
    for (double* v : {&bottom, &top, &farest, &nearest, &bottomHeight, &topHeight, &maxdistance})
        get(at, *v);
    volumetric = *at != 0;
    return 81;
}

// Rebuilds the pixel's world point from its position and distance, then fogs the ray from the
// focus to it. Without a projector, or when clip_segment returns false, the colour stays and
// opacity is 0.
void TwoColorFogShadik::modify(FilterLocalParameters& p) const
{
    p.output.opacity = 0.0f;
    const Projector* projector = p.projector;
    if (!projector)
        return;
    Vector3D E = projector->focusWorldPoint();
    Vector3D P = projector->fromZPixelToWorld(GPoint{int32_t(p.output.x), int32_t(p.output.y)},
                                              double(p.output.distance));
    const GClippingVolume& clip = projector->clipping_volume();
    if (clip.getCount() > 5 && !clip.clip_segment(E, P))
        return;
    if (volumetric)
    {
        Volumetric2ColorFogBehavior(P, p.output.color, p.output.opacity, E);
        return;
    }
    const double L = (P - E).length();
    const double z = P.z;
    // Gives the height test a margin that grows with distance, 0.1 at L = 1000, so that rounding
    // in the rebuilt point does not drop pixels at the layer's edges.
    const double tol = L * 0.0001;
    // Written as conditions that must hold, so a NaN distance or height fails them and the pixel
    // gets no fog.
    if (!(nearest <= L && L < maxdistance && nearest < farest && bottomHeight - tol <= z &&
          z <= topHeight + tol))
        return;
    GFColor F = top_color;
    double rho = top;
    if (topHeight != bottomHeight)
    {
        // The margin lets z lie slightly outside the layer, so the fraction is clamped before
        // smoothing.
        const double e =
            smoothstep(std::clamp((z - bottomHeight) / (topHeight - bottomHeight), 0.0, 1.0));
        rho = (1.0 - e) * bottom + e * top;
        F = top_color * float(e) + bottom_color * float(1.0 - e);
    }
    const double q = (L - nearest) / (farest - nearest) * rho;
    if (q > 1.0)
    {
        p.output.color = F;
        p.output.opacity = 1.0f;
        return;
    }
    const double s = smoothstep(q);
    p.output.color = mixColor(p.output.color, F, s);
    p.output.opacity = float(s);
}

namespace
{
// The prototypes, so that packed atmospheres can be rebuilt.
FogShadik gProtoFog(GClassID(889155186, 962667760));
TwoColorFogShadik gProtoTwoColorFog(GClassID(1643714363, 1272066916));
} // namespace
