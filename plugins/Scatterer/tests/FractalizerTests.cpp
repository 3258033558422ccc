// Fractalizers: how each shifts a sample against the noise read at its
// mesh parameters, and their records.
#include "plugins/Scatterer/AreaFractalizer.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/Vector2D.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/NoisyEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
/// Samples spread over the unit square, each with its own point and a
/// tilted unit normal.
SurfaceLocalParameters SampleAt(int i)
{
    SurfaceLocalParameters p;
    // Keeps the fractional part, so the samples wrap around within the unit square: i = 30 gives
    // 1.11 and so u = 0.11. The result depends on i alone, which lets tests call this again to get
    // the unshifted sample.
    p.u = float(0.037 * i - std::floor(0.037 * i));
    p.v = float(0.061 * i - std::floor(0.061 * i));
    p.position = Vector3D(10.0 * i, -3.0 * i, 0.5 * i);
    // Already of unit length, as 0.36 + 0.64 = 1, and the x part of 0.6 is what the exposure test
    // compares against.
    p.normal = Vector3D(0.6, 0, 0.8);
    return p;
}

const int kFractalizerSamples = 200;

std::unique_ptr<AreaFractalizer> Make(int kind)
{
    // Kinds 0, 1 and 2 are the boundary, altitude and exposure fractalizers. The loops over kinds
    // in the tests below rely on this numbering.
    switch (kind)
    {
    case 0:
        return std::make_unique<AreaFractalizer>();
    case 1:
        return std::make_unique<LocationFractalizer>();
    default:
        return std::make_unique<NormalFractalizer>();
    }
}
} // namespace

TEST(Fractalizers, ShiftByTheAmplitudeTimesTheNoiseAtTheScaledParameters)
{
    struct Case
    {
        const char* what;
        double amplitude, scale;
        int details;
    };
    const Case cases[] = {{"the defaults", 0.05, 100, 2},
                          {"a negative amplitude", -0.3, 7, 3},
                          {"one octave", 0.2, 11, 1},
                          {"no amplitude", 0, 100, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AreaFractalizer boundary;
        LocationFractalizer altitude;
        // The cast gives both list entries the same pointer type, without which the list's type
        // could not be deduced.
        for (AreaFractalizer* f : {&boundary, static_cast<AreaFractalizer*>(&altitude)})
        {
            f->set_amplitude(c.amplitude);
            f->set_scale(c.scale);
            f->set_details(c.details);
        }
        for (int i = 0; i < kFractalizerSamples; ++i)
        {
            const SurfaceLocalParameters before = SampleAt(i);
            // The parameters are widened to double before scaling. A product taken in float could
            // round differently, and the exact comparisons below would then fail.
            const Vector2D at(double(before.u) * c.scale, double(before.v) * c.scale);
            SurfaceLocalParameters p = before;
            boundary.apply(p);
            const Vector2D q = NoisyEffects::fractal2D(at, unsigned(c.details));
            // The sum is formed in double and rounded to float once, so equality can be exact.
            // With an amplitude of -0.3, a noise value of 0.5 shifts u by -0.15.
            EXPECT_EQ(p.u, float(before.u + c.amplitude * q.x));
            EXPECT_EQ(p.v, float(before.v + c.amplitude * q.y));
            // The boundary kind moves the mesh parameters and leaves the point alone; the altitude
            // kind, checked next, does the reverse.
            EXPECT_EQ(p.position.x, before.position.x);

            SurfaceLocalParameters h = before;
            altitude.apply(h);
            // Three noise components, but still read at the same two scaled parameters, not at the
            // sample's position.
            const Vector3D d = NoisyEffects::fractal3D(at, unsigned(c.details));
            EXPECT_DOUBLE_EQ(h.position.x, before.position.x + c.amplitude * d.x);
            EXPECT_DOUBLE_EQ(h.position.y, before.position.y + c.amplitude * d.y);
            EXPECT_DOUBLE_EQ(h.position.z, before.position.z + c.amplitude * d.z);
            EXPECT_EQ(h.u, before.u);
            if (c.amplitude == 0)
            {
                EXPECT_EQ(p.u, before.u);
                EXPECT_EQ(h.position.z, before.position.z);
            }
        }
    }
    // The octave count matters: one octave is not two.
    AreaFractalizer one, two;
    one.set_details(1);
    two.set_details(2);
    int differ = 0;
    for (int i = 0; i < kFractalizerSamples; ++i)
    {
        SurfaceLocalParameters a = SampleAt(i), b = SampleAt(i);
        one.apply(a);
        two.apply(b);
        differ += a.u != b.u;
    }
    // Asks for more than half and not for all, since two different shifts may still round to the
    // same float.
    EXPECT_GT(differ, kFractalizerSamples / 2);
}

TEST(Fractalizers, OppositeAmplitudesShiftOppositeWays)
{
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        auto up = Make(kind), down = Make(kind);
        up->set_amplitude(0.4);
        down->set_amplitude(-0.4);
        for (int i = 0; i < kFractalizerSamples; ++i)
        {
            const SurfaceLocalParameters before = SampleAt(i);
            SurfaceLocalParameters a = before, b = before;
            up->apply(a);
            down->apply(b);
            // The boundary result is a float, hence the wider tolerance; the altitude result is a
            // double. The exposure kind brings its normal back to unit length, so opposite
            // amplitudes need not give mirrored normals and none are compared.
            if (kind == 0)
                EXPECT_NEAR(a.u - before.u, before.u - b.u, 1e-6);
            else if (kind == 1)
                EXPECT_NEAR(a.position.z - before.position.z, before.position.z - b.position.z,
                            1e-9);
        }
    }
}

TEST(Fractalizers, TheExposureFractalizerAlwaysLeavesAUnitNormal)
{
    NormalFractalizer exposure;
    // Amplitudes of -2 and 10 outweigh the unit normal itself, so a result that was not rescaled
    // would be far from length 1.
    for (double amplitude : {0.0, 0.05, -2.0, 10.0})
    {
        exposure.set_amplitude(amplitude);
        int turned = 0;
        for (int i = 0; i < kFractalizerSamples; ++i)
        {
            SurfaceLocalParameters p = SampleAt(i);
            exposure.apply(p);
            EXPECT_NEAR(p.normal.length(), 1.0, 1e-12);
            // Counts the normals that really moved. Without it, a fractalizer that did nothing
            // would pass the length check.
            turned += std::fabs(p.normal.x - 0.6) > 1e-9;
            EXPECT_EQ(p.u, SampleAt(i).u);
        }
        if (amplitude != 0)
            EXPECT_GT(turned, kFractalizerSamples / 2);
        else
            EXPECT_EQ(turned, 0);
    }
}

TEST(FractalizerRecord, KindsStartWithTheirOwnVersionByteAndRoundTrip)
{
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        auto original = Make(kind);
        // The scale, amplitude and octave count all differ from the defaults, so a field left out
        // of the record would show up after reading.
        original->set_scale(33);
        original->set_amplitude(-1.5);
        original->set_details(5);
        original->set_enabled(false);
        ompstream os;
        original->write(os);
        // Built with an explicit length because the record holds zero bytes, which would end a
        // plain C string early.
        const std::string bytes(os.buffer(), size_t(os.length()));
        // Fatal, because the next checks index the first two bytes.
        ASSERT_GE(bytes.size(), 2u);
        // The altitude and exposure records lead with two zero bytes, the
        // boundary record with one and then the contents part's version.
        EXPECT_EQ(bytes[0], 0);
        EXPECT_EQ(bytes[1] == 0, kind != 0);

        auto back = Make(kind);
        impstream is(bytes.data(), long(bytes.size()));
        back->read(is);
        EXPECT_EQ(back->get_scale(), 33);
        EXPECT_EQ(back->get_amplitude(), -1.5);
        EXPECT_EQ(back->get_details(), 5);
        EXPECT_FALSE(back->get_enabled());
        ompstream again;
        back->write(again);
        // Writing the copy again also catches stored state that the getters above do not reach.
        EXPECT_EQ(std::string(again.buffer(), size_t(again.length())), bytes);
    }
}

TEST(FractalizerRecord, HostileValuesAreRefusedOrKeptHarmless)
{
    // A scale that is not a number is refused, the object unchanged.
    AreaFractalizer bad;
    // The setter and the write both let the value through, so the refusal has to come from the
    // read.
    bad.set_scale(std::nan(""));
    ompstream os;
    bad.write(os);
    AreaFractalizer back;
    impstream is(os.buffer(), os.length());
    EXPECT_THROW(back.read(is), InvalidPStream_Exception);
    EXPECT_EQ(back.get_scale(), 100.0);

    // Two billion octaves shade as the most the page allows.
    AreaFractalizer many, seven;
    // The setter takes the huge count, and the limit takes effect when shading. The result must
    // match that of MaxDetails for the same sample.
    many.set_details(2000000000);
    seven.set_details(AreaFractalizer::MaxDetails);
    SurfaceLocalParameters a = SampleAt(3), b = SampleAt(3);
    many.apply(a);
    seven.apply(b);
    EXPECT_EQ(a.u, b.u);
}
