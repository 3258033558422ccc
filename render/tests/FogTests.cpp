// The distance fog, the layered two-colour fog and its integral, and both
// as atmosphere filters of the A-buffer.
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/Fog.h"
#include "render/GRenderingFilter.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include "math/Projector.h"
#include "math/SpecialFunctions.h"

#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace rendertest;

namespace
{
const GFColor kFogRed(1, 0, 0), kFogBlue(0, 0, 1), kFogWhite(1, 1, 1), kFogDark(0.1f, 0.2f, 0.3f);

// Compares channel by channel. A tolerance of 0 demands an unchanged colour, and the text names
// the failing case when called from a loop.
void ExpectFogColor(const GFColor& c, const GFColor& want, float tol, const std::string& where = "")
{
    EXPECT_NEAR(c.red, want.red, tol) << where;
    EXPECT_NEAR(c.green, want.green, tol) << where;
    EXPECT_NEAR(c.blue, want.blue, tol) << where;
}

/// A layer from height 0 to 10, farest 100, white at the top and dark at
/// the bottom.
TwoColorFogHolder Layer(double bottom, double top, bool volumetric = true)
{
    // The constructor takes top before bottom for densities, heights and colours, while this
    // helper takes the bottom density first. Swapping them would turn the layer's gradient over.
    TwoColorFogHolder f(100.0, 0.0, top, bottom, 10.0, 0.0, kFogWhite, kFogDark);
    f.set_volumetric(volumetric);
    return f;
}

/// The piece integrated numerically: the colour behind seen through fog
/// whose density (per farest) and colour follow the height.
GFColor FogByQuadrature(const TwoColorFogHolder& f, GFColor behind, double length, double z0,
                        double z1, double& transmittance)
{
    const int n = 200000;
    double tau = 0.0;
    double r = 0, g = 0, b = 0;
    const double ds = length / n;
    for (int i = 0; i < n; ++i)
    {
        // Samples the middle of the step, which for a density linear in height gives the step's
        // mean exactly while the path stays inside the layer.
        const double z = z0 + (z1 - z0) * (i + 0.5) / n;
        const double h = std::clamp((z - 0.0) / 10.0, 0.0, 1.0);
        // Densities are per farest: density 1 over a length of 100 with farest 100 gives an
        // optical depth of 1.
        const double rho = ((1 - h) * f.get_bottom() + h * f.get_top()) / double(f.get_farest());
        // Share of this step in the final colour: what the fog in front lets through, times what
        // the step itself absorbs. expm1 keeps the digits that 1 - exp(-x) would lose, as x is
        // about 5e-6 for density 1 and length 100. The weights add up to 1 - T, so together with
        // the colour behind they make a true blend.
        const double w = std::exp(-tau) * -std::expm1(-rho * ds);
        const GFColor c =
            f.get_bottom_color() + (f.get_top_color() - f.get_bottom_color()) * float(h);
        r += w * c.red;
        g += w * c.green;
        b += w * c.blue;
        // Added only after the weight is taken, so a step is dimmed by the fog in front of it and
        // not by itself.
        tau += rho * ds;
    }
    transmittance = std::exp(-tau);
    const float T = float(transmittance);
    return GFColor(float(r), float(g), float(b)) + behind * T;
}

/// Exposes the holders' stream parts.
struct StreamedFog : TwoColorFogHolder
{
    using TwoColorFogHolder::read;
    using TwoColorFogHolder::write;
};
struct StreamedDistanceFog : FogHolder
{
    using FogHolder::read;
    using FogHolder::write;
};
} // namespace

TEST(DistanceFog, HolderAndFilterAtTheTestDistances)
{
    const FogHolder holder(100.0, 120.0, kFogBlue);
    const FogShadik filter(holder);
    // A new filter starts disabled. modify() still works when called directly, as below, but a
    // filter meant for the atmosphere has to be enabled first.
    EXPECT_TRUE(filter.isDisabled());
    struct Case
    {
        double d;
        bool fogged;
        GFColor color;
        float filterOpacity;
    } const cases[] = {
        {50.0, true, GFColor(0.5f, 0, 0.5f), 0.5f},
        {100.0, true, kFogBlue, 1.0f},
        {110.0, true, kFogBlue, 0.0f}, // complete fog: the filter reports no share
        {0.0, false, kFogRed, 0.0f},
        {130.0, false, kFogRed, 0.0f}, // beyond the maximum
        {-5.0, false, kFogRed, 0.0f},
    };
    // At 50 the share is 50 / 100 = 0.5, giving half red and half blue. From 100 up to the maximum
    // of 120 the fog is complete, and at 130 the colour is left as it was.
    for (const Case& c : cases)
    {
        const std::string where = "at " + std::to_string(c.d);
        GFColor color = kFogRed;
        EXPECT_EQ(holder.modify_color(c.d, color), c.fogged) << where;
        ExpectFogColor(color, c.color, 1e-6f, where);
        FilterLocalParameters p;
        p.output.color = kFogRed;
        p.output.distance = float(c.d);
        // The starting opacity differs from all expected values, so the filter must write its
        // share even where it adds no fog; leaving 0.7 in place would fail.
        p.output.opacity = 0.7f;
        filter.modify(p);
        ExpectFogColor(p.output.color, c.color, 1e-6f, where);
        EXPECT_NEAR(p.output.opacity, c.filterOpacity, 1e-6f) << where;
    }
}

TEST(LayeredFog, LevelPiecesAndPiecesOutsideTheLayer)
{
    const TwoColorFogHolder f = Layer(1.0, 1.0);
    // Level inside the layer, densities 1 and 1, length 100 = farest:
    // T = e^-1, 63.2 % of the way to the fog colour at that height.
    GFColor c = kFogRed;
    float o = 0.0f;
    f.computeFog(c, o, 100.0, 5.0, 5.0);
    const float T = std::exp(-1.0f);
    // Height 5 is halfway up the layer, so the fog colour is the mean of white and dark.
    const GFColor F = (kFogWhite + kFogDark) * 0.5f;
    ExpectFogColor(c, kFogRed * T + F * (1 - T), 1e-6f);
    EXPECT_NEAR(o, 1 - T, 1e-6f);
    // Both ends below the bottom, or above the top: nothing changes.
    for (double z : {-3.0, 12.0})
    {
        c = kFogRed;
        // A nonzero start shows that the opacity passed in is kept, not reset to 0, when the piece
        // misses the layer.
        o = 0.25f;
        f.computeFog(c, o, 50.0, z, z + 1.5);
        ExpectFogColor(c, kFogRed, 0.0f);
        EXPECT_EQ(o, 0.25f);
    }
    c = kFogRed;
    o = 0.0f;
    f.computeFog(c, o, 50.0, -6.0, -1.0); // h0 = h1 = 0
    ExpectFogColor(c, kFogRed, 0.0f);
}

TEST(LayeredFog, SlopedPiecesAgainstQuadrature)
{
    // Densities, path length and end heights, with z0 at the eye. Exchanging z0 and z1 keeps the
    // opacity but changes the colour, because the fog nearest the eye weighs most.
    struct Case
    {
        double bottom, top, length, z0, z1;
        float tol = 2e-4f;
    } const cases[] = {
        {1.0, 1.0, 100.0, 0.0, 10.0},
        {0.2, 3.0, 60.0, 1.0, 9.0},
        {3.0, 0.2, 60.0, 1.0, 9.0},
        {3.0, 0.2, 60.0, 9.0, 1.0},
        {0.0, 2.0, 200.0, 2.0, 10.0},
        {5.0, 0.0, 30.0, 8.0, 0.5},
        {0.5, 40.0, 90.0, 0.0, 10.0},
        {40.0, 0.5, 90.0, 10.0, 0.0},
        {0.0, 0.0, 50.0, 1.0, 9.0},
        // Nearly constant density is taken at its mean.
        {1.0, 1.05, 80.0, 0.0, 10.0, 5e-3f},
    };
    for (const Case& k : cases)
    {
        const std::string where = std::to_string(k.bottom) + " " + std::to_string(k.top) + " " +
                                  std::to_string(k.z0) + "->" + std::to_string(k.z1);
        const TwoColorFogHolder f = Layer(k.bottom, k.top);
        GFColor c = kFogRed;
        float o = 0.0f;
        f.computeFog(c, o, k.length, k.z0, k.z1);
        double T;
        // Worked case: densities 3 and 0.2 from height 1 to 9 have the mean 1.6, so length 60
        // gives depth 0.6 * 1.6 = 0.96 and T = 0.383.
        const GFColor want = FogByQuadrature(f, kFogRed, k.length, k.z0, k.z1, T);
        ExpectFogColor(c, want, k.tol, where);
        // The opacity keeps its tight tolerance even for nearly constant density: for a linear
        // density the mean gives the exact depth, here 1.025 * 0.8 = 0.82. Only the colour
        // weighting is approximate.
        EXPECT_NEAR(o, 1 - T, 2e-5) << where;
    }
}

TEST(LayeredFog, DenseAndThinFogStayFiniteAndMonotone)
{
    // Must stay in ascending order, since the loop compares each opacity with that of the
    // previous, thinner fog. The range runs from no fog to infinite density, so overflow and
    // infinity minus infinity have to be handled inside computeFog.
    const double scales[] = {0.0, 1e-9, 1e-3, 0.1,  1,     10,    99,      101,
                             1e3, 1e5,  1e8,  1e15, 1e100, 1e300, INFINITY};
    const double thicknesses[] = {1e-6, 0.01, 1.0, 10.0, 1e4};
    struct Piece
    {
        double from, to; // fractions of the thickness
    } const pieces[] = {{0.0, 1.0}, {1.0, 0.0}, {0.3, 0.31}, {0.9, 0.2}, {0.5, 0.5}};
    for (double thick : thicknesses)
        for (const Piece& pc : pieces)
            for (double length : {1e-3, 1.0, 1e3, 1e7})
            {
                // Restarts for each geometry, because opacities are comparable only while the
                // density alone changes; -1 lets the first value pass.
                float last = -1.0f;
                for (double s : scales)
                {
                    // Top and bottom densities grow together in the ratio 6 to 1, so the gradient
                    // also becomes extreme and not just the mean.
                    TwoColorFogHolder f(100.0, 0.0, 3.0 * s, 0.5 * s, thick, 0.0, kFogWhite,
                                        kFogDark);
                    GFColor c = kFogRed;
                    float o = 0.0f;
                    f.computeFog(c, o, length, pc.from * thick, pc.to * thick);
                    const std::string where = "thickness " + std::to_string(thick) + " scale " +
                                              std::to_string(s) + " length " +
                                              std::to_string(length);
                    ASSERT_TRUE(std::isfinite(c.red) && std::isfinite(c.green) &&
                                std::isfinite(c.blue) && std::isfinite(o))
                        << where;
                    // A blend of the colour and the fog colours.
                    EXPECT_GE(c.red, 0.1f - 1e-4f) << where;
                    EXPECT_LE(c.red, 1.0f + 1e-4f) << where;
                    EXPECT_GE(c.blue, 0.0f - 1e-4f) << where;
                    EXPECT_LE(c.blue, 1.0f + 1e-4f) << where;
                    EXPECT_GE(o, 0.0f);
                    EXPECT_LE(o, 1.0f);
                    EXPECT_GE(o, last - 1e-6f) << where; // more fog never lets more through
                    last = o;
                }
            }
    // Very dense fog hides what lies behind; the eye end's fog colour shows.
    TwoColorFogHolder f = Layer(2e4, 5e4);
    GFColor c = kFogRed;
    float o = 0.0f;
    f.computeFog(c, o, 100.0, 0.0, 10.0);
    EXPECT_NEAR(o, 1.0f, 1e-6f);
    ExpectFogColor(c, kFogDark, 1e-4f);
}

TEST(LayeredFog, ScaledFormAgreesWithTheSeriesAndTheExpansions)
{
    // Ordinary densities: the older unscaled form gives the same integral.
    const double cases[][2] = {{0.3, 2.0}, {2.0, 0.3}, {1.0, 6.0}, {8.0, 1.5}};
    for (const double* mk : cases)
    {
        double T1, T2;
        // The last argument picks the form: left out it is the scaled one, true gives the series.
        // The transmittance comes back through the fourth argument and must not depend on that
        // choice.
        const double scaled = TwoColorFogParameters::transmittanceIntegral(mk[0], mk[1], 1.0, T1);
        const double series =
            TwoColorFogParameters::transmittanceIntegral(mk[0], mk[1], 1.0, T2, true);
        EXPECT_NEAR(scaled, series, 1e-6 * scaled) << mk[0] << " " << mk[1];
        EXPECT_DOUBLE_EQ(T1, T2);
    }
    // Just past the thresholds the expansions meet the direct differences.
    const double a = 3.01, d = 0.049;
    // As erfcx(x) = exp(x^2) * erfc(x), this equals exp(a^2) * (erfc(a) - erfc(a + d)). Written
    // with erfcx, the large and tiny factors never appear apart; the exponent here is only about
    // -0.297.
    const double rising = SpecialFunctions::erfcx(a) -
                          std::exp(a * a - (a + d) * (a + d)) * SpecialFunctions::erfcx(a + d);
    EXPECT_NEAR(TwoColorFogParameters::risingExpansion(a, d), rising, 1e-3 * rising);
    const double a2 = 5.01, d2 = -0.049, b2 = a2 + d2;
    // The same idea for erfi, as erfi(x) = 2 / sqrt(pi) * exp(x^2) * dawson(x): this is exp(-a2^2)
    // * (erfi(a2) - erfi(b2)). Since b2 = 4.961 lies below a2, the exponent is negative and
    // nothing overflows.
    const double falling =
        2 / std::sqrt(3.14159265358979323846) *
        (SpecialFunctions::dawson(a2) - std::exp(b2 * b2 - a2 * a2) * SpecialFunctions::dawson(b2));
    EXPECT_NEAR(TwoColorFogParameters::fallingExpansion(a2, d2), falling, 1e-3 * falling);
    // erfi by its series against Dawson's integral.
    for (double x : {0.0, 1e-13, 0.5, 2.0, 4.0})
        EXPECT_NEAR(TwoColorFogParameters::erfiSeries(x),
                    2 / std::sqrt(3.14159265358979323846) * std::exp(x * x) *
                        SpecialFunctions::dawson(x),
                    1e-9 * std::exp(x * x))
            << x;
}

TEST(LayeredFog, VolumetricRaysThroughTheLayer)
{
    TwoColorFogHolder f = Layer(1.0, 2.0);
    {
        // A vertical ray from below to above: exactly the layer's thickness.
        GFColor c = kFogRed, want = kFogRed;
        float o = 0.0f, ow = 0.0f;
        // The sample point comes first and the eye last. The ray runs upward from -5 to 20, so the
        // matching piece goes from height 0 to 10.
        f.Volumetric2ColorFogBehavior(Vector3D(3, 4, 20), c, o, Vector3D(3, 4, -5));
        f.computeFog(want, ow, 10.0, 0.0, 10.0);
        ExpectFogColor(c, want, 1e-6f);
        EXPECT_NEAR(o, ow, 1e-6f);
        EXPECT_GT(o, 0.0f);
    }
    {
        // Eye above, sample below: the part between the two crossings; the
        // sinking of the layer is slight at these distances.
        const Vector3D eye(0, 0, 30), sample(40, 0, -10);
        GFColor want = kFogRed;
        float ow = 0.0f;
        // The ray drops 40 units and 10 of them lie in the layer, so a quarter of its length of
        // 56.57 is fogged, about 14.14. It enters at the top, hence 10 before 0.
        f.computeFog(want, ow, (sample - eye).length() * 10.0 / 40.0, 10.0, 0.0);
        // A smaller maximum distance makes the layer sink more along the ray, so the flat-layer
        // reference fits less well and the tolerance is widened for 1e3.
        for (double maxdistance : {1e12, 1e5, 1e3})
        {
            f.set_maxdistance(maxdistance);
            GFColor c = kFogRed;
            float o = 0.0f;
            f.Volumetric2ColorFogBehavior(sample, c, o, eye);
            const float tol = maxdistance > 1e4 ? 1e-4f : 2e-2f;
            ExpectFogColor(c, want, tol, std::to_string(maxdistance));
            EXPECT_NEAR(o, ow, tol);
        }
        // The holder is shared by the blocks of this test, so the changed value is put back before
        // the next one.
        f.set_maxdistance(100000.0);
    }
    {
        // A level ray inside the layer is fogged over its whole length.
        f.set_maxdistance(1e12);
        GFColor c = kFogRed, want = kFogRed;
        float o = 0.0f, ow = 0.0f;
        f.Volumetric2ColorFogBehavior(Vector3D(60, 0, 5), c, o, Vector3D(0, 0, 5));
        f.computeFog(want, ow, 60.0, 5.0, 5.0);
        ExpectFogColor(c, want, 1e-6f);
        f.set_maxdistance(100000.0);
    }
    // Above the layer and rising: nothing; the holder reports the kind.
    GFColor c = kFogRed;
    float unused = 0.0f;
    EXPECT_EQ(f.modify_color(Vector3D(0, 0, 40), c, unused, Vector3D(0, 0, 20)),
              TwoColorFogHolder::NoFog);
    // From height 1 to 9 the mean density is 1.5 over 8 units, a depth of 0.12, so most of the
    // colour behind remains.
    EXPECT_EQ(f.modify_color(Vector3D(0, 0, 9), c, unused, Vector3D(0, 0, 1)),
              TwoColorFogHolder::Tinted);
    // The depth is now 8 * 1e6 / 100 = 80000, where exp(-depth) underflows to 0 and nothing of the
    // colour behind is left.
    TwoColorFogHolder dense = Layer(1e6, 1e6);
    EXPECT_EQ(dense.modify_color(Vector3D(0, 0, 9), c, unused, Vector3D(0, 0, 1)),
              TwoColorFogHolder::Replaced);
}

TEST(LayeredFog, DirectFormWithoutVolume)
{
    // Both fog colours are white, so the height has no influence on the colour and only the
    // distance is tested.
    TwoColorFogHolder f(80.0, 20.0, 1.0, 1.0, 10.0, 0.0, kFogWhite, kFogWhite);
    f.set_volumetric(false);
    GFColor c = kFogRed;
    float unused = 0.0f;
    // L = 50: q = 0.5 -> s = 0.5.
    EXPECT_EQ(f.modify_color(Vector3D(50, 0, 5), c, unused, Vector3D(0, 0, 5)),
              TwoColorFogHolder::Tinted);
    // The share is (50 - 20) / (80 - 20) = 0.5, so red mixed half and half with white gives (1,
    // 0.5, 0.5).
    ExpectFogColor(c, GFColor(1, 0.5f, 0.5f), 1e-6f);
    c = kFogRed;
    EXPECT_EQ(f.modify_color(Vector3D(5, 0, 5), c, unused, Vector3D(0, 0, 5)),
              TwoColorFogHolder::NoFog); // nearer than `nearest`
    EXPECT_EQ(f.modify_color(Vector3D(200, 0, 5), c, unused, Vector3D(0, 0, 5)),
              TwoColorFogHolder::Replaced);
}

TEST(FogFilters, PackedSizesAndRoundTrips)
{
    // The numbers are all different, so two fields exchanged between Pack and Unpack would show up
    // in the getters below.
    TwoColorFogShadik t(80.0, 2.0, 0.7, 1.3, 12.0, -1.0, kFogBlue, kFogRed, 5000.0);
    t.set_volumetric(false);
    t.Disable(false);
    // Matches seven doubles, two colours of three floats and one byte: 56 + 24 + 1. That leaves no
    // room for the disabled flag, which is why the clone is checked for it separately.
    ASSERT_EQ(t.SizeOf(), 81u);
    std::string bytes(81, '\0');
    EXPECT_EQ(t.Pack(bytes.data()), 81);
    const ABE_Fabric& fabric = ABE_Fabric::getFabric();
    std::unique_ptr<ABE> built(fabric.build(TwoColorFogShadik::classIDRef(), nullptr));
    auto* u = dynamic_cast<TwoColorFogShadik*>(built.get());
    // Stops the test here if the fabric built another type, since the following lines dereference
    // the pointer.
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Unpack(bytes.data(), nullptr), 81);
    EXPECT_EQ(u->get_farest(), 80.0);
    EXPECT_EQ(u->get_nearest(), 2.0);
    EXPECT_EQ(u->get_top(), 0.7);
    EXPECT_EQ(u->get_bottom(), 1.3);
    EXPECT_EQ(u->get_topHeight(), 12.0);
    EXPECT_EQ(u->get_bottomHeight(), -1.0);
    EXPECT_EQ(u->get_maxdistance(), 5000.0);
    EXPECT_FALSE(u->get_volumetric());
    EXPECT_EQ(u->get_top_color(), kFogBlue);
    EXPECT_EQ(u->get_bottom_color(), kFogRed);
    std::unique_ptr<ABE> copy(t.clone(nullptr, nullptr));
    EXPECT_FALSE(static_cast<ABF*>(copy.get())->isDisabled()); // the flag is cloned
    std::string again(81, '\0');
    copy->Pack(again.data());
    // Equal bytes cover all packed fields at once, without going through the getters.
    EXPECT_EQ(again, bytes);

    FogShadik d(100.0, 900.0, kFogBlue);
    // Two doubles and one colour of three floats: 16 + 12 = 28.
    ASSERT_EQ(d.SizeOf(), 28u);
    std::string dbytes(28, '\0');
    d.Pack(dbytes.data());
    std::unique_ptr<ABE> db(fabric.build(FogShadik::classIDRef(), nullptr));
    ASSERT_NE(dynamic_cast<FogShadik*>(db.get()), nullptr);
    db->Unpack(dbytes.data(), nullptr);
    EXPECT_EQ(static_cast<FogShadik*>(db.get())->maxdistance, 900.0);
    EXPECT_EQ(static_cast<FogShadik*>(db.get())->color, kFogBlue);
}

TEST(FogFilters, HolderStreamsOfEveryVersion)
{
    StreamedFog f;
    f.set_bottom_color(kFogRed);
    f.set_farest(70.0);
    f.set_maxdistance(321.0);
    f.set_volumetric(true);
    ompstream os;
    f.write(os);
    StreamedFog g;
    // Set against the streamed value, so the true found after the read can only have come from the
    // stream.
    g.set_volumetric(false);
    {
        impstream is(os.buffer(), os.length());
        g.read(is);
    }
    EXPECT_EQ(g.get_bottom_color(), kFogRed);
    EXPECT_EQ(g.get_farest(), 70.0);
    EXPECT_EQ(g.get_maxdistance(), 321.0);
    EXPECT_TRUE(g.get_volumetric());

    // Version 1 has no volumetric word (false); version 0 stops after the
    // heights (maximum distance and switch kept).
    std::string v1(os.buffer(), size_t(os.length()) - 4);
    // An old stream is made from the current one by cutting the last 4-byte word and rewriting the
    // leading version byte. This works because the remaining fields keep their places.
    v1[0] = 1;
    StreamedFog h;
    {
        impstream is(v1.data(), long(v1.size()));
        h.read(is);
    }
    EXPECT_FALSE(h.get_volumetric());
    EXPECT_EQ(h.get_maxdistance(), 321.0);
    // Cuts 12 bytes: the 8-byte maximum distance and the 4-byte switch.
    std::string v0(os.buffer(), size_t(os.length()) - 12);
    v0[0] = 0;
    StreamedFog k;
    // A value that is neither in the stream nor the default shows that a version 0 read leaves
    // this field alone.
    k.set_maxdistance(55.0);
    {
        impstream is(v0.data(), long(v0.size()));
        k.read(is);
    }
    EXPECT_TRUE(k.get_volumetric());
    EXPECT_EQ(k.get_maxdistance(), 55.0);
    EXPECT_EQ(k.get_farest(), 70.0);
    // Cut short: refused, the holder unchanged.
    StreamedFog cut;
    {
        // 20 bytes end in the middle of the fields. For the holder to stay unchanged, read() must
        // have all values before it stores any; farest still being the default 100 checks that.
        impstream is(os.buffer(), 20);
        EXPECT_THROW(cut.read(is), InvalidPStream_Exception);
    }
    EXPECT_EQ(cut.get_farest(), 100.0);

    StreamedDistanceFog d;
    d.set_distance(40.0);
    d.set_color(kFogBlue);
    ompstream ds;
    d.write(ds);
    StreamedDistanceFog e;
    impstream is(ds.buffer(), ds.length());
    e.read(is);
    EXPECT_EQ(e.get_distance(), 40.0);
    EXPECT_EQ(e.get_color(), kFogBlue);
    EXPECT_EQ(e.get_maxdistance(), 100000.0);
}

TEST(FogFilters, ResolveWithFogInTheAtmosphere)
{
    A_Buffer a(4, 4);
    a.set_projector_info(PixelAlignedView(4, 4), nullptr);
    a.initCaches();
    a.PutGFPixel(1, 1, 50.0f, kFogRed, 1.0f);
    a.PutGFPixel(2, 2, 150.0f, kFogRed, 1.0f);
    FogShadik fog(100.0, 1000.0, kFogBlue);
    // Needed because the filter is created disabled.
    fog.Disable(false);
    // The atmosphere's list is global and receives pointers to locals of this test. Both filters
    // must be taken out again before they go out of scope, or later resolves would use dead
    // objects.
    ABFList& list = ABS_F::the_atmosfere->first_filters;
    list.insert(&fog);
    float o;
    ExpectFogColor(a.Look(a.getPixelInfo(1, 1), 1, 1, o), GFColor(0.5f, 0, 0.5f), 1e-5f);
    // Depth 150 lies past the full-fog distance of 100 but within the maximum of 1000, so the fog
    // replaces the colour completely.
    ExpectFogColor(a.Look(a.getPixelInfo(2, 2), 2, 2, o), kFogBlue, 1e-5f);

    // The layered filter sees the resolving buffer's camera and fogs as the
    // holder does between the same points.
    TwoColorFogShadik layer(100.0, 0.0, 2.0, 1.0, 200.0, 0.0, kFogWhite, kFogDark, 1e4);
    layer.Disable(false);
    // The distance fog has to leave first, otherwise both fogs would act on the pixel and the
    // holder's result would not match.
    list.at_remove(list.indexOf(&fog));
    list.insert(&layer);
    const GFColor seen = a.Look(a.getPixelInfo(1, 1), 1, 1, o);
    list.at_remove(list.indexOf(&layer));
    const Projector& camera = a.getProjector();
    GFColor want = kFogRed;
    float unused;
    TwoColorFogHolder holder(100.0, 0.0, 2.0, 1.0, 200.0, 0.0, kFogWhite, kFogDark, 1e4);
    // Rebuilds the two ends the filter uses: the world point of pixel (1, 1) at depth 50 and the
    // camera's focus as the eye. The holder has the same parameters as the filter.
    holder.modify_color(camera.fromZPixelToWorld(GPoint(1, 1), 50.0), want, unused,
                        camera.focusWorldPoint());
    ExpectFogColor(seen, want, 1e-5f);
    // Without this, the comparison above would also hold if neither side applied any fog.
    EXPECT_GT(std::fabs(seen.red - 1.0f), 1e-3f);
}
