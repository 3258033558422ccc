// Colour deviations through their gradients (black stops standing for the
// base colour), the older noisy textures, and their streams.

#include "scene3d/shaders/ColorDeviation.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/shaders/NoiseFunction.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/ColorCollections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/// A deviation whose value is t everywhere (amplitude 0, shift t).
void SetConstant(NewColorDeviation2D& d, float t)
{
    // With the amplitude at zero the noise term drops out, so the point handed to get_color no
    // longer matters and the shift alone picks the place on the gradient.
    NewNoiseData* p = d.get_noise_data()->get_parameters();
    p->m_amplitude = 0.0f;
    p->m_shift = t;
}

void SetStops(OrderedColorCollection& g, std::initializer_list<std::pair<RGB_Color, double>> stops)
{
    // Emptied first so that the gradient holds just the listed stops. The helper keeps no pointer
    // to the stops it allocates; once inserted they are the collection's.
    g.free_all();
    for (const auto& [c, p] : stops)
        g.insert(new OrderedColor(c, p));
}

std::vector<uint8_t> ColorDeviationBytes(GStreamable& object)
{
    // Uses write itself and not writeStreamablePointer, so the bytes must be read back by read on
    // an object of the same class that the caller has already built.
    ompstream os;
    object.write(os);
    // The buffer belongs to the local stream, so its bytes are copied out before the stream goes
    // away.
    const auto* b = reinterpret_cast<const uint8_t*>(os.buffer());
    return std::vector<uint8_t>(b, b + os.length());
}

// All three channels differ from each other and from the colours below, so a result equal to the
// base colour cannot be mistaken for a black stop taken literally.
const RGB_Color kBase(10, 200, 30);
const RGB_Color kRed(255, 0, 0), kBlue(0, 0, 255), kBlack(0, 0, 0), kWhite(255, 255, 255);
} // namespace

TEST(ColorDeviation, GradientLookupTable)
{
    // Each row gives a gradient, a place on it and the colour expected there. Red to blue at 0.25
    // gives 255 * 0.75 = 191.25 and 255 * 0.25 = 63.75, rounded to 191 and 64. In the last row
    // 0.25 lies halfway between red at 0 and black at 0.5, so half red meets half base colour;
    // that mean is computed through GFColor so that it is rounded by the same conversion as the
    // result.
    struct Case
    {
        std::vector<std::pair<RGB_Color, double>> stops;
        float t;
        RGB_Color expected;
    } cases[] = {
        {{{kBlack, 0.0}, {kWhite, 1.0}}, 0.0f, kBase}, // the black stop is the base colour
        {{{kBlack, 0.0}, {kWhite, 1.0}}, 1.0f, kWhite},
        {{{kBlack, 0.0}, {kWhite, 1.0}}, 7.0f, kWhite}, // clamped
        {{{kRed, 0.0}, {kBlue, 0.8}}, 0.9f, kBlue},     // beyond the last stop
        {{{kRed, 0.2}, {kBlue, 1.0}}, 0.1f, kRed},      // before the first stop
        {{{kRed, 0.5}}, 0.9f, kRed},                    // a single stop
        {{{kBlack, 0.5}}, 0.2f, kBase},
        {{{kRed, 0.0}, {kBlue, 1.0}}, 0.25f, RGB_Color(191, 0, 64)},
        {{{kRed, 0.0}, {kWhite, 0.5}, {kBlue, 1.0}}, 0.5f, kWhite}, // on a stop
        // A black stop in the middle blends towards the base colour.
        {{{kRed, 0.0}, {kBlack, 0.5}, {kBlue, 1.0}},
         0.25f,
         RGB_Color(GFColor(kRed) * 0.5f + GFColor(kBase) * 0.5f)},
    };
    for (const Case& c : cases)
    {
        NewColorDeviation2D d;
        SetConstant(d, c.t);
        d.get_color_data()->free_all();
        for (const auto& [color, p] : c.stops)
            d.get_color_data()->insert(new OrderedColor(color, p));
        // The point is arbitrary, because the deviation has been made constant.
        const RGB_Color got = d.get_color(kBase, VectorND(0.3, 0.4, 0.0));
        EXPECT_EQ(got, c.expected) << "t " << c.t << " got " << int(got.red) << ","
                                   << int(got.green) << "," << int(got.blue);
    }
}

// The gradient a drawing prepares for its rows gives each sample's colour.
TEST(ColorDeviation, APreparedGradientGivesTheSamplesColours)
{
    // The stops are spaced unevenly on purpose: they start after 0, end before 1, and leave a gap
    // of just 0.05 between 0.3 and 0.35.
    OrderedColorCollection g;
    SetStops(
        g, {{kRed, 0.1}, {kBlack, 0.3}, {kWhite, 0.35}, {kBlue, 0.75}, {RGB_Color(5, 6, 7), 0.9}});
    const DeviationGradient prepared(g);
    // The hand-picked places lie beyond both ends, exactly on stops and at NaN, which compares
    // false with every stop. Both look-ups must settle these the same way; the loop below then
    // adds 1001 places in steps of 0.001.
    std::vector<double> ts = {-1.0, 0.1, 0.3, 0.75, 0.9, 2.0, std::nan("")};
    for (int k = 0; k <= 1000; ++k)
        ts.push_back(k / 1000.0);
    // The direct look-up serves as the reference, and the comparison is exact, without a
    // tolerance. ASSERT stops at the first place that differs and prints it.
    for (double t : ts)
        ASSERT_EQ(DeviationColor(g, kBase, t), prepared.color(kBase, t)) << t;
}

TEST(ColorDeviation, DeviationIsTheNoiseFunctionsValue)
{
    // Built for reading, before read: no members, nothing dereferenced.
    NewColorDeviation3D bare(GStreamable::streamableInit);
    // Without a noise function and a gradient the base colour must come back unchanged.
    EXPECT_EQ(bare.get_color(kBase, VectorND(1.5, 2.5, 3.5)), kBase);
    NoiseFunction3D noBlock(GStreamable::streamableInit);
    EXPECT_EQ(noBlock.value(Vector3D(1.5, 2.5, 3.5)), 0.0);

    NewColorDeviation3D d3;
    // The cast relies on a 3-D deviation creating a NoiseFunction3D for itself; the z frequency is
    // reached through that class's own parameter block.
    NewNoiseData3D* p = static_cast<NoiseFunction3D*>(d3.get_noise_data())->parameters3D();
    p->m_octaves = 3;
    p->m_z_frequency = 2.0f;
    const Vector3D q(1.25, -2.5, 0.75);
    // The z coordinate is scaled before the noise is taken: 0.75 * 2 = 1.5. The scaled value goes
    // through float here because the comparison is exact and the rounding has to match.
    EXPECT_EQ(d3.deviation(VectorND(q)),
              NoisyEffects::turbulence(Vector3D(q.x, q.y, double(float(2.0 * q.z))), 3));
    NewColorDeviation plain;
    // The plain deviation returns x as it stands; y and z are set to 9 to show that they have no
    // influence.
    EXPECT_EQ(plain.deviation(VectorND(0.625, 9.0, 9.0)), 0.625);
    NewColorDeviation2D d2;
    // With the default parameters the 2-D value is the magnitude of a single noise sample, and the
    // z of 99 is ignored.
    EXPECT_EQ(d2.deviation(VectorND(3.5, 0.25, 99.0)),
              std::fabs(NoisyEffects::noise(Vector2D(3.5, 0.25))));
}

TEST(ColorDeviation, OlderNoisyTextures)
{
    Texture t;
    // A new texture starts at 0, a value the setter does not give back: it clamps to 1 to 11, so 0
    // becomes 1 and 12 becomes 11. Stepping on from 11 wraps round to 1.
    EXPECT_EQ(t.get_anzats(), 0);
    t.set_anzats(0);
    EXPECT_EQ(t.get_anzats(), 1);
    t.set_anzats(12);
    EXPECT_EQ(t.get_anzats(), 11);
    t.set_next_anzats();
    EXPECT_EQ(t.get_anzats(), 1);
    t.get_noise_data()->x_frequency = 2.0f;
    t.get_noise_data()->y_frequency = 4.0f;
    t.get_noise_data()->octaves = 3;
    EXPECT_DOUBLE_EQ(t.get_period(), 0.03125);
    // Two black stops: the base colour everywhere.
    EXPECT_EQ(t.get_color(kBase, Vector2D(0.3, 0.7)), kBase);

    NormalDeviation n;
    n.get_noise_data()->origin = Vector2D(1.0, 2.0);
    n.get_noise_data()->x_frequency = 3.0f;
    const Vector2D q(0.5, 0.25);
    // The origin is added before the frequency is applied: (0.5 + 1.0) * 3 = 4.5.
    EXPECT_EQ(n.Local_to_Noise(q).x, 4.5);
    const Vector2D f = NoisyEffects::fractal2D(n.Local_to_Noise(q), 1);
    const Vector3D bent = n.get_normal(Vector3D(0, 0, 1), Vector3D(1, 0, 0), Vector3D(0, 1, 0), q);
    // The axes passed in are the unit x and y, so the two fractal values are added straight to x
    // and y of the normal (0, 0, 1), and the sum is brought back to length 1.
    const Vector3D expected = Vector3D(f.x, f.y, 1.0).normalized();
    EXPECT_NEAR(bent.x, expected.x, 1e-12);
    EXPECT_NEAR(bent.y, expected.y, 1e-12);

    // Round trip of the older record (shift before amplitude).
    ColorDeviation c;
    // Shift and amplitude get different values, so reading them in the wrong order would show.
    c.get_noise_data()->shift = 0.5f;
    c.get_noise_data()->amplitude = 2.0f;
    const std::vector<uint8_t> bytes = ColorDeviationBytes(c);
    ColorDeviation r(GStreamable::streamableInit);
    impstream is(bytes.data(), long(bytes.size()));
    r.read(is);
    EXPECT_EQ(r.get_noise_data()->shift, 0.5f);
    EXPECT_EQ(r.get_noise_data()->amplitude, 2.0f);
    EXPECT_EQ(r.get_color_data()->getCount(), 2);
}

TEST(ColorDeviation, StreamsRoundTripAndRefuseMissingParts)
{
    NewColorDeviation2D d;
    SetStops(*d.get_color_data(), {{kRed, 0.0}, {kBlue, 0.6}, {kWhite, 1.0}});
    d.get_noise_data()->get_parameters()->m_octaves = 5;
    const std::vector<uint8_t> bytes = ColorDeviationBytes(d);
    NewColorDeviation2D r(GStreamable::streamableInit);
    {
        impstream is(bytes.data(), long(bytes.size()));
        r.read(is);
        // The reader must stop exactly at the end of the record, since in a longer stream the next
        // object would begin there.
        EXPECT_EQ(is.tellg(), long(bytes.size()));
    }
    EXPECT_EQ(*r.get_color_data(), *d.get_color_data());
    EXPECT_EQ(r.get_noise_data()->get_parameters()->m_octaves, 5);
    // Writing the copy again also covers fields that are not compared one by one above.
    EXPECT_EQ(ColorDeviationBytes(r), bytes);

    // Version 1: no track after the two pointers.
    {
        ompstream os;
        // The record is put together by hand: the version byte, the gradient, then the noise
        // function. The check of the position below shows that nothing more is looked for.
        os.writeByte(1);
        os.writeStreamablePointer(d.get_color_data(), true);
        os.writeStreamablePointer(d.get_noise_data(), true);
        NewColorDeviation2D v1(GStreamable::streamableInit);
        impstream is(os.buffer(), os.length());
        v1.read(is);
        EXPECT_EQ(is.tellg(), os.length());
        EXPECT_EQ(v1.get_color_data()->getCount(), 3);
    }

    // An empty gradient, a null one, a null function, a plain function
    // under a 2-D deviation: each refused, nothing left dangling.
    OrderedColorCollection empty;
    NoiseFunction plain;
    // Each row pairs one unusable part with a usable one, so the two parts are tried separately.
    struct Bad
    {
        GStreamable* gradient;
        GStreamable* noise;
    } bad[] = {{&empty, d.get_noise_data()},
               {nullptr, d.get_noise_data()},
               {d.get_color_data(), nullptr},
               {d.get_color_data(), &plain}};
    for (const Bad& b : bad)
    {
        ompstream os;
        os.writeByte(2);
        os.writeStreamablePointer(b.gradient, true);
        os.writeStreamablePointer(b.noise, true);
        // The object is destroyed at the end of each pass, after a read that stopped midway, so
        // its destructor has to cope with parts that were never set.
        NewColorDeviation2D x(GStreamable::streamableInit);
        impstream is(os.buffer(), os.length());
        EXPECT_THROW(x.read(is), InvalidPStream_Exception);
    }
}
