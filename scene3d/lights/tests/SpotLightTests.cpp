// The spot light data: fall-off against its closed form at the range, the
// cone's edge and behind the light, and its record read back to its end.
#include "scene3d/lights/SpotLightSource.h"

#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
/// A spot at `eye` along `axis`, white.
class SpotUnderTest : public SpotLightSource
{
public:
    // Cone and delta are in radians, measured from the axis: full light reaches out to cone -
    // delta and ends at cone.
    SpotUnderTest(const Vector3D& eye, const Vector3D& axis, double cone, double delta,
                  double radius)
        : SpotLightSource(2.0, cone, delta, radius, 0.5), eye(eye), axis(axis.normalized())
    {
        powerOn(false);
    }
    Vector3D get_light_axis() const override { return axis; }
    // The three channels differ, so a swapped or dropped one shows in the result.
    GFColor get_light_color(const Vector3D&) const override { return GFColor(1, 0.5f, 0); }
    // Not normalized: its length is the distance to the light.
    Vector3D direction_to_light(const Vector3D& point) const override { return eye - point; }

    Vector3D eye, axis;
};

// Adds nothing to GRenderer; it only fills the renderer argument of get_intensity.
class SpotLightPlainRenderer : public GRenderer
{
};
} // namespace

TEST(SpotLightSource, FallOffAtTheRangeTheEdgeAndBehind)
{
    SpotUnderTest s(Vector3D(0, 0, 10), Vector3D(0, 0, -1), 0.5, 0.2, 20);
    // Cosines of the cone's edge and of the hot spot's edge, 0.5 - 0.2 = 0.3.
    const double co = std::cos(0.5), ci = std::cos(0.3);
    // A point at this distance from the eye, tilted off the axis in the xz plane; at(0, 5) is (0,
    // 0, 5).
    const auto at = [&](double angle, double distance)
    { return Vector3D(distance * std::sin(angle), 0, 10 - distance * std::cos(angle)); };
    // The range is inclusive: z = -10 is exactly 20 from the eye and fully lit, a millionth
    // farther is dark. The rim is halved in cosine, not in angle: the mean of co and ci lies at
    // about 0.412 rad, not 0.4.
    const struct
    {
        const char* what;
        Vector3D p;
        double expected;
    } cases[] = {
        {"on the axis at the range", Vector3D(0, 0, -10), 1.0},
        {"just beyond the range", Vector3D(0, 0, -10.000001), 0.0},
        {"behind the light", Vector3D(0, 0, 15), 0.0},
        {"at the light", Vector3D(0, 0, 10), 0.0},
        {"inside the hot spot", at(0.25, 5), 1.0},
        {"half-way in the rim", at(std::acos((co + ci) / 2), 5), 0.5},
        {"beyond the cone", at(0.6, 5), 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(s.getFallOff(c.p), c.expected, 1e-9) << c.what;

    SpotLightPlainRenderer r;
    // Inside the hot spot the fall-off is 1, so the result is intensity 2 times the colour (1,
    // 0.5, 0). The normal adds no cosine factor.
    const GFColor lit = s.get_intensity(r, at(0.1, 5), Vector3D(0, 0, 1));
    EXPECT_FLOAT_EQ(lit.red, 2.0f);
    EXPECT_FLOAT_EQ(lit.green, 1.0f);
    EXPECT_FLOAT_EQ(lit.blue, 0.0f);

    // Hot spot = cone: full light inside, none on or beyond the edge; a cone
    // of 0 lights nothing and gives no NaN.
    s.data().cone_delta = 0;
    // With no rim co equals ci, so a blend across it would divide by zero. The points lie just to
    // either side of the edge.
    EXPECT_EQ(s.getFallOff(at(0.5 - 1e-6, 5)), 1.0);
    EXPECT_EQ(s.getFallOff(at(0.5 + 1e-6, 5)), 0.0);
    // The delta is still 0 here, so the point at angle 0 lies exactly on the cone's edge and must
    // stay dark.
    s.data().cone_angle = 0;
    for (double a : {0.0, 0.1})
    {
        const GFColor c = s.get_intensity(r, at(a, 5), Vector3D(0, 0, 1));
        EXPECT_TRUE(std::isfinite(c.red));
        EXPECT_EQ(c.red, 0.0f);
    }
}

TEST(SpotLightSource, RecordOfEveryVersionReadsToItsEnd)
{
    SpotUnderTest s(Vector3D(0, 0, 10), Vector3D(0, 0, -1), 0.5, 0.2, 20);
    ompstream os;
    s.write(os);
    // Copied by length, since a binary record can hold zero bytes.
    const std::string v4(os.buffer(), size_t(os.length()));
    // Cone, delta and radius start at 0, so the values expected below can only come from the
    // record.
    SpotUnderTest back(Vector3D(0, 0, 0), Vector3D(1, 0, 0), 0, 0, 0);
    impstream is(v4.data(), long(v4.size()));
    back.read(is);
    EXPECT_EQ(is.bytesLeft(), 0);
    EXPECT_EQ(back.data().intensity, 2.0);
    EXPECT_EQ(back.data().cone_angle, 0.5);
    EXPECT_EQ(back.data().cone_delta, 0.2);
    EXPECT_EQ(back.data().radius, 20.0);
    EXPECT_EQ(back.data().diameter, 0.5);
    EXPECT_EQ(back.get_shadows().getCount(), 1);

    // Versions 1 to 3: an unused double, then none, one or two unused bytes
    // (1, 2), no diameter.
    for (int v = 1; v <= 3; ++v)
    {
        ompstream o;
        o.writeByte(uint8_t(v));
        // The qualified call writes the base part alone; the virtual one would write a whole
        // current record.
        s.LightSource::write(o);
        // Intensity, cone angle, cone delta and radius, in the order they are read.
        o << 1.0 << 0.4 << 0.1 << 7.0;
        if (v <= 2)
            o << 99.0;
        if (v == 1 || v == 2)
            o.writeByte(5);
        // Version 1 thus ends in a double and one byte, version 2 in a double and two bytes,
        // version 3 right after the radius. A reader that skips the wrong amount fails the
        // bytesLeft check.
        if (v == 2)
            o.writeByte(6);
        impstream old(o.buffer(), o.length());
        back.read(old);
        EXPECT_EQ(old.bytesLeft(), 0) << v;
        EXPECT_EQ(back.data().radius, 7.0) << v;
        EXPECT_EQ(back.data().cone_delta, 0.1) << v;
    }

    // The numbers of version 0 are five floats.
    const unsigned char floats[20] = {0x00, 0x00, 0xC0, 0x3F, 0xCD, 0xCC, 0xCC, 0x3E, 0xCD, 0xCC,
                                      0xCC, 0x3D, 0x00, 0x00, 0x48, 0x42, 0x00, 0x00, 0x00, 0x00};
    impstream v0(reinterpret_cast<const char*>(floats), 20);
    SpotLightSource::Data d;
    // Reads the numbers alone, so the buffer holds no version byte and no base part.
    SpotLightSource::ReadVersion0Numbers(v0, d);
    EXPECT_EQ(v0.bytesLeft(), 0);
    EXPECT_EQ(d.intensity, 1.5);
    // Widening a float keeps its rounding, so the expected value goes through float too; 0.4f is
    // not equal to the double 0.4, while 1.5 and 50 are exact in both.
    EXPECT_EQ(d.cone_angle, double(0.4f));
    EXPECT_EQ(d.cone_delta, double(0.1f));
    EXPECT_EQ(d.radius, 50.0);
}
