// The haze model against a transcription of its formulas, its stream and
// packed forms, and the element on samples.
#include "plugins/Hazesample/Hazesample.h"

#include "base/pstream.h"
#include "math/Projector.h"
#include "render/GRenderingFilter.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// Red lies above the default haze grey of 0.8, green and blue below it, so haze pulls the channels
// in both directions.
const GFColor kRed(0.9f, 0.1f, 0.2f);

/// The haze of one piece, written out from the model's description.
struct Reference
{
    // The tests fill this struct by position: bottom and top altitude, the half distances of red,
    // green and blue, then the haze colour.
    double B, T, Hr, Hg, Hb;
    GFColor k;

    // Share of the layer's haze below the height fraction f, running from 0 to 1. Both branches
    // give 0.5 at f = 0.5, and the slope is 3 sqrt(f / 2) in the lower half, mirrored in the
    // upper.
    static double P(double f)
    {
        return f < 0.5 ? f * std::sqrt(2 * f) : 1 - (1 - f) * std::sqrt(2 * (1 - f));
    }
    // Adds one piece's haze to a colour and opacity in place. The opacity must be below 1, since
    // it is turned back into a thickness by dividing by 1 - opacity.
    void fog(GFColor& c, float& opacity, double distance, double a1, double a2) const
    {
        auto fr = [&](double a) { return std::min(1.0, std::max(0.0, (a - B) / (T - B))); };
        // Mean density along the piece. Fractions are clamped to the layer but the divisor is not,
        // so stretches outside dilute the haze: from -30 to 90 in a layer from -10 to 70 gives 1 *
        // 80 / 120 = 0.67. A level piece would divide by zero and takes the slope of P at its
        // altitude instead.
        const double rho = std::fabs(a1 - a2) >= 1e-12
                               ? std::fabs(P(fr(a1)) - P(fr(a2))) * (T - B) / std::fabs(a1 - a2)
                               : 3 * std::sqrt(0.5 * std::min(fr(a2), 1 - fr(a2)));
        const double x = rho * distance, Hm = (Hr + Hg + Hb) / 3;
        // The opacity so far as a thickness, the inverse of the next step: 0.3 with a mean half
        // distance of 200 gives 0.3 * 200 / 0.7 = 85.7. Thicknesses add up where opacities do not.
        const double m = opacity * Hm / (1 - opacity), o = m + x;
        opacity = float(o / (Hm + o));
        float* ch[3] = {&c.red, &c.green, &c.blue};
        const double H[3] = {Hr, Hg, Hb}, kc[3] = {k.red, k.green, k.blue};
        for (int i = 0; i < 3; ++i)
        {
            // u is the colour with the haze of thickness m taken out again; it is then mixed once
            // with the total thickness o. With m = 0, u is the incoming channel.
            const double u = ((H[i] + m) * *ch[i] - m * kc[i]) / H[i], t = H[i] / (H[i] + o);
            *ch[i] = float(std::min(1.0, std::max(0.0, t * u + (1 - t) * kc[i])));
        }
    }
};

// A tolerance of 0 asks for exact equality, which the tests use where a colour must stay
// untouched.
void ExpectColor(const GFColor& got, const GFColor& want, float tolerance)
{
    EXPECT_NEAR(got.red, want.red, tolerance);
    EXPECT_NEAR(got.green, want.green, tolerance);
    EXPECT_NEAR(got.blue, want.blue, tolerance);
}

void SetHalfDistances(HazeHolder& h, double r, double g, double b)
{
    h.set_half_distance_red(r);
    h.set_half_distance_green(g);
    h.set_half_distance_blue(b);
}
} // namespace

TEST(HazeModel, DefaultsOfTheLayer)
{
    HazeHolder h;
    EXPECT_EQ(double(h.get_topHeight()), 70.0);
    EXPECT_EQ(double(h.get_bottomHeight()), -10.0);
    EXPECT_EQ(double(h.get_maxdistance()), 10000.0);
    EXPECT_TRUE(h.get_volumetric());
    EXPECT_EQ(double(h.get_half_distance_red()), 250.0);
    EXPECT_EQ(double(h.get_half_distance_green()), 200.0);
    EXPECT_EQ(double(h.get_half_distance_blue()), 150.0);
    ExpectColor(h.get_color(), GFColor(0.8f, 0.8f, 0.8f), 0.0f);
    EXPECT_EQ(h.get_intensity(), 1.0);
}

TEST(HazeModel, PiecesAgreeWithTheTranscription)
{
    HazeHolder h;
    h.set_intensity(0.9);
    h.set_color(GFColor(0.6f, 0.7f, 1.0f));
    // The haze colour is taken from the model, so the comparison is about density and mixing, not
    // about how that colour is formed.
    const Reference ref{-10, 70, 250, 200, 150, h.haze_color()};
    struct Case
    {
        float opacity;
        // The cases cover a rise through the whole layer, haze already present, a descent, a level
        // piece, ends outside the layer, and a short piece around the middle altitude 30, where P
        // changes branch.
        double distance, a1, a2;
    } cases[] = {{0.0f, 300, -10, 70}, {0.3f, 120, 5, 40},  {0.0f, 80, 60, 20},
                 {0.7f, 500, 30, 30},  {0.1f, 50, -30, 90}, {0.0f, 10, 29.99, 30.01}};
    for (const Case& c : cases)
    {
        // Both sides change colour and opacity in place, so each needs its own copies.
        GFColor got = kRed, want = kRed;
        float o1 = c.opacity, o2 = c.opacity;
        h.computeFog(got, o1, c.distance, c.a1, c.a2);
        ref.fog(want, o2, c.distance, c.a1, c.a2);
        SCOPED_TRACE(c.distance);
        ExpectColor(got, want, 1e-6f);
        EXPECT_NEAR(o1, o2, 1e-6f);
    }
}

TEST(HazeModel, KnownValuesOfAPiece)
{
    HazeHolder h;
    SetHalfDistances(h, 100, 100, 100);
    // Across the whole layer the density is 1: thickness 100 = H mixes
    // each channel half way to the haze colour.
    GFColor c = kRed;
    float opacity = 0.0f;
    h.computeFog(c, opacity, 100.0, -10.0, 70.0);
    EXPECT_FLOAT_EQ(opacity, 0.5f);
    // With t = 0.5 and haze 0.8: 0.9 becomes 0.45 + 0.4 = 0.85, 0.1 becomes 0.45 and 0.2 becomes
    // 0.5.
    ExpectColor(c, GFColor(0.85f, 0.45f, 0.5f), 1e-6f);

    // Both ends at the bottom, or both at the top: no haze.
    for (double a : {-10.0, 70.0})
    {
        // Colour and opacity are reset on each pass because computeFog builds on what it is given.
        c = kRed;
        opacity = 0.0f;
        h.computeFog(c, opacity, 500.0, a, a);
        EXPECT_EQ(opacity, 0.0f);
        ExpectColor(c, kRed, 1e-6f);
    }

    // An opaque colour stays as it is.
    c = kRed;
    // Reference would divide by zero at this opacity, so the result is compared with the input
    // colour.
    opacity = 1.0f;
    h.computeFog(c, opacity, 300.0, 0.0, 50.0);
    EXPECT_EQ(opacity, 1.0f);
    ExpectColor(c, kRed, 1e-6f);
}

// Splitting a ray must not change its haze. For the level piece at 20 the density is 1.3, so 1000
// units have thickness 1299 and opacity 1299 / 1499 = 0.867. The first half gives 649.5 / 849.5 =
// 0.765, which the second call turns back into 649.5 before adding its own share.
TEST(HazeModel, TwoHalvesOfAPieceEqualTheWhole)
{
    HazeHolder h;
    struct Piece
    {
        double length, a1, a2;
    } pieces[] = {{400, -10, 70}, {260, 0, 50}, {90, 45, 5}, {1000, 20, 20}};
    for (const Piece& p : pieces)
    {
        GFColor whole = kRed, halves = kRed;
        float ow = 0.0f, oh = 0.0f;
        h.computeFog(whole, ow, p.length, p.a1, p.a2);
        // Altitude runs linearly along the piece, so half the length ends at the mean altitude.
        const double mid = (p.a1 + p.a2) / 2;
        h.computeFog(halves, oh, p.length / 2, p.a1, mid);
        // This call must receive the colour and opacity left by the first half; fresh values would
        // lose that half's haze.
        h.computeFog(halves, oh, p.length / 2, mid, p.a2);
        SCOPED_TRACE(p.length);
        ExpectColor(halves, whole, 1e-6f);
        EXPECT_NEAR(oh, ow, 1e-6f);
    }
}

TEST(HazeModel, ZeroHalfDistanceIsFullHazeAndAFlatLayerIsFinite)
{
    HazeHolder h;
    // Reference divides by the half distance, so this limit is checked against the plain haze
    // colour.
    SetHalfDistances(h, 0, 0, 0);
    GFColor c = kRed;
    float opacity = 0.0f;
    h.computeFog(c, opacity, 50.0, 0.0, 40.0);
    ExpectColor(c, h.haze_color(), 0.0f);
    EXPECT_EQ(opacity, 1.0f);

    HazeHolder flat;
    flat.set_topHeight(20.0);
    flat.set_bottomHeight(20.0);
    // With top equal to bottom, height fractions have no divisor; a level piece and a rising one
    // both have to cope with that.
    for (double a2 : {20.0, 30.0})
    {
        c = kRed;
        opacity = 0.0f;
        flat.computeFog(c, opacity, 100.0, 20.0, a2);
        EXPECT_TRUE(std::isfinite(c.red) && std::isfinite(opacity));
        ExpectColor(c, kRed, 0.0f);
    }
    // Flat haze in such a layer: nothing, and no NaN.
    c = kRed;
    // The call reports true even though the colour does not change.
    EXPECT_TRUE(flat.flat_haze(c, 10.0, 20.0));
    ExpectColor(c, kRed, 0.0f);
}

TEST(HazeModel, FlatHazeHalfWayUpMixesByDistance)
{
    HazeRGB haze;
    // Turns modify_color from the volumetric model to the flat one, which looks at the distance
    // and the point's altitude.
    haze.set_volumetric(false);
    const Vector3D eye(0, 0, 30);
    for (double d : {50.0, 400.0})
    {
        GFColor c = kRed;
        // Eye and point share altitude 30, the middle of the layer, so the distance is exactly d
        // and enters the mix unscaled. For d = 50, green has t = 50 / 250 = 0.2 and goes from 0.1
        // to 0.08 + 0.16 = 0.24.
        haze.modify_color(Vector3D(d, 0, 30), c, 0.0f, eye);
        const GFColor k = haze.haze_color();
        const double H[3] = {250, 200, 150};
        const float in[3] = {kRed.red, kRed.green, kRed.blue}, kc[3] = {k.red, k.green, k.blue};
        const float got[3] = {c.red, c.green, c.blue};
        for (int i = 0; i < 3; ++i)
        {
            const double t = d / (d + H[i]);
            EXPECT_NEAR(got[i], (1 - t) * in[i] + t * kc[i], 1e-6) << d << " " << i;
        }
    }
    // Outside the layer or beyond the maximal distance: untouched.
    for (const Vector3D& p : {Vector3D(10, 0, 80), Vector3D(10, 0, -20), Vector3D(20000, 0, 30)})
    {
        // Each point breaks one limit: above the top at 70, below the bottom at -10, or farther
        // than 10000.
        GFColor c = kRed;
        haze.modify_color(p, c, 0.0f, eye);
        ExpectColor(c, kRed, 0.0f);
    }
}

TEST(HazeRGB, StreamRoundTripsAndOldVersionsRead)
{
    HazeRGB haze;
    // The numbers differ from the defaults checked above and the half distances from each other,
    // so a skipped or swapped field shows.
    haze.set_topHeight(120);
    haze.set_bottomHeight(5);
    haze.set_volumetric(true);
    SetHalfDistances(haze, 11, 22, 33);
    haze.set_color(GFColor(0.1f, 0.2f, 0.3f));
    haze.set_intensity(1.5);
    haze.set_maxdistance(777);
    ompstream out;
    haze.save(out);
    const std::string bytes(out.buffer(), size_t(out.length()));
    // The record starts with its version, which decides what load expects after it.
    EXPECT_EQ(bytes[0], 2);

    HazeRGB back;
    impstream in(bytes.data(), long(bytes.size()));
    back.load(in);
    EXPECT_TRUE(back.same_parameters(haze));
    // Comparing the bytes of a second save covers the whole record, whatever same_parameters looks
    // at.
    ompstream again;
    back.save(again);
    EXPECT_EQ(std::string(again.buffer(), size_t(again.length())), bytes);

    // Versions 0 and 1: no volumetric word; version 0 stops before the
    // altitudes and keeps them.
    for (int version : {0, 1})
    {
        ompstream old;
        old.writeByte(uint8_t(version));
        // Written by hand in stream order: maximal distance, half distances, intensity, colour,
        // then their tracks in the same order. Fields carry no tags, so the order is the format.
        old << 777.0 << 11.0 << 22.0 << 33.0 << 1.5 << GFColor(0.1f, 0.2f, 0.3f);
        // The casts give the braced list a single element type.
        for (GAnimationTrack* t : {static_cast<GAnimationTrack*>(&haze.m_max_distance_track),
                                   static_cast<GAnimationTrack*>(&haze.m_half_distance_red_track),
                                   static_cast<GAnimationTrack*>(&haze.m_half_distance_green_track),
                                   static_cast<GAnimationTrack*>(&haze.m_half_distance_blue_track),
                                   static_cast<GAnimationTrack*>(&haze.m_intensity_track),
                                   static_cast<GAnimationTrack*>(&haze.m_color_track)})
            old << *t;
        if (version == 1)
            old << 90.0 << 1.0 << haze.m_max_h_track << haze.m_min_h_track;
        // A new object for each version, so that altitudes missing from version 0 show as the
        // defaults 70 and -10.
        HazeRGB read;
        impstream oldIn(old.buffer(), old.length());
        read.load(oldIn);
        // Records without the volumetric word read as flat haze, although a new layer starts out
        // volumetric.
        EXPECT_FALSE(read.get_volumetric()) << version;
        EXPECT_EQ(double(read.get_half_distance_blue()), 33.0);
        EXPECT_EQ(double(read.get_topHeight()), version == 0 ? 70.0 : 90.0);
        EXPECT_EQ(double(read.get_bottomHeight()), version == 0 ? -10.0 : 1.0);
        // Shows that load did not run past the end of the shorter record.
        EXPECT_FALSE(oldIn.fail()) << version;
    }
}

TEST(HazeRGB, TracksAreNamedAndReachTheFollower)
{
    HazeRGB haze;
    EXPECT_STREQ(haze.m_max_distance_track.getTrackNameForTypeInfo_(),
                 "HazeRGB_m_max_distance_track");
    EXPECT_STREQ(haze.m_min_h_track.getTrackNameForTypeInfo_(), "HazeRGB_m_min_h_track");
    EXPECT_STREQ(haze.m_max_h_track.getTrackNameForTypeInfo_(), "HazeRGB_m_max_h_track");
    EXPECT_STREQ(haze.m_color_track.getTrackNameForTypeInfo_(), "HazeRGB_m_color_track");

    Hazesample element;
    haze.set_follower(&element);
    // Set on the haze alone after attaching; the element can match only if the setters pass their
    // values on.
    haze.set_half_distance_red(42.0);
    haze.set_topHeight(99.0);
    EXPECT_TRUE(element.same_parameters(haze));
    // The element is declared later and so destroyed first; detaching it keeps the haze from
    // holding a dangling pointer.
    haze.set_follower(nullptr);
}

TEST(Hazesample, PacksItsLayoutAndRoundTrips)
{
    Hazesample e;
    e.set_color(GFColor(0.25f, 0.5f, 0.75f));
    e.set_volumetric(false);
    e.set_maxdistance(1234.5);
    SetHalfDistances(e, 1, 2, 3);
    e.set_topHeight(44);
    e.set_bottomHeight(-4);
    e.set_intensity(0.5);
    // Three colour floats (12 bytes), the volumetric byte at 12, then seven doubles from 13 on: 12
    // + 1 + 56 = 69.
    ASSERT_EQ(e.SizeOf(), 69u);
    char bytes[69];
    ASSERT_EQ(e.Pack(bytes), 69);
    float blue;
    double top, intensity;
    // Copied out because the fields are packed without padding, and offsets such as 45 are not
    // aligned for a double.
    std::memcpy(&blue, bytes + 8, 4);
    std::memcpy(&top, bytes + 45, 8);
    std::memcpy(&intensity, bytes + 61, 8);
    EXPECT_EQ(blue, 0.75f);
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(top, 44.0);
    EXPECT_EQ(intensity, 0.5);

    Hazesample back;
    back.Disable(false);
    EXPECT_EQ(back.UnpackChecked(bytes, 68, nullptr), -1);
    EXPECT_TRUE(back.same_parameters(Hazesample())) << "a short record changes nothing";
    EXPECT_EQ(back.UnpackChecked(bytes, 69, nullptr), 69);
    EXPECT_TRUE(back.same_parameters(e));
    EXPECT_FALSE(back.isDisabled()) << "the switch is not packed";

    // The source is switched on first, so the clone's disabled state cannot have been copied from
    // it.
    e.Disable(false);
    std::unique_ptr<ABE> copy(e.clone(nullptr, nullptr));
    auto* clone = dynamic_cast<Hazesample*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->same_parameters(e));
    EXPECT_TRUE(clone->isDisabled());

    // The library's prototype builds elements of the class.
    std::unique_ptr<ABE> built(ABE_Fabric::getFabric().build(Hazesample::ClassID, nullptr));
    // Holds only if the prototype in the library's module file was registered during static
    // initialisation.
    ASSERT_TRUE(dynamic_cast<Hazesample*>(built.get()));
    EXPECT_EQ(built->classID(), Hazesample::ClassID);
}

TEST(Hazesample, SamplesOutsideTheFlatLayerKeepTheirColour)
{
    Projector camera;
    camera.setProjectorInfo(rendertest::PixelAlignedView(20, 20));
    Hazesample e;
    e.set_volumetric(false);
    e.set_bottomHeight(0.0);
    e.set_topHeight(100.0);
    struct Case
    {
        // The depths are chosen against the layer from 0 to 100: 50 inside, 150 above, -5 below.
        long x, y;
        float depth;
        bool hazed;
    } cases[] = {{3, 4, 50.0f, true}, {3, 4, 150.0f, false}, {3, 4, -5.0f, false}};
    for (const Case& c : cases)
    {
        FilterLocalParameters p;
        p.projector = &camera;
        p.output.x = c.x;
        p.output.y = c.y;
        p.output.distance = c.depth;
        p.output.color = kRed;
        e.modify(p);
        GFColor want = kRed;
        // A sample carries only its pixel and depth, so the expected point and eye are rebuilt
        // through the same projector.
        const Vector3D point =
            camera.fromZPixelToWorld(GPoint(int32_t(c.x), int32_t(c.y)), c.depth);
        const Vector3D eye = camera.focusWorldPoint();
        if (c.hazed)
            e.flat_haze(want, (point - eye).length(), point.z);
        SCOPED_TRACE(c.depth);
        ExpectColor(p.output.color, want, 1e-6f);
        EXPECT_EQ(p.output.opacity, 0.0f) << "flat haze adds no opacity";
        if (c.hazed)
        {
            // Without this the test would also pass if flat_haze did nothing. Green is used
            // because it lies farthest from the haze grey.
            EXPECT_GT(std::fabs(p.output.color.green - kRed.green), 1e-4f);
        }
    }
}
