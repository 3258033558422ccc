/*
 * Builds the fixed inputs of the sky geometry tests and reads their results back as plain values.
 * View and TurnedView make projectors, Directions makes rays, and Shade sends one ray through a
 * geometry and returns its sample. Cases supplies factories rather than objects, so each test gets
 * fresh geometries to change, and Packed turns an element into bytes that can be compared. Random
 * input comes from a given seed, so a failing run can be repeated.
 */
#include "plugins/Skysample/tests/SkyTestSupport.h"

#include "math/Matrix3D.h"
#include "math/ViewportRecords.h"

#include <cmath>
#include <numbers>

namespace skytest
{
// The vertical angle of view follows from the focal length: height 48 and focal 60 give 2 *
// atan(0.4), about 0.76 radians. `look` must be neither zero nor parallel to +Z, which serves as
// the up vector.
Projector View(int width, int height, const Vector3D& look, double focal)
{
    const CameraParameters_Info camera(Vector3D(0, 0, 0), look.normalized(), Vector3D(0, 0, 1),
                                       float(height), float(2 * std::atan(height / (2 * focal))));
    const GPoint size(width, height);
    Projector p;
    p.setProjectorInfo(ProjectorInfo(camera.convert_to_viewport_info(size), size));
    return p;
}

// Overwrites `localToWorld`. The camera stays put and only the local system turns, so callers
// bring world directions into it with the inverse matrix.
Projector TurnedView(Matrix3D& localToWorld)
{
    Projector p = View(64, 48, Vector3D(0, 1, 0.2), 60);
    // The axis leans off +Z, so the turn mixes all three coordinates and a forgotten conversion
    // cannot go unnoticed in one of them.
    localToWorld = Matrix3D::rot(Vector3D(0.2, 0.1, 1), 0.7);
    p.setLocalCSMatrix(localToWorld);
    return p;
}

SurfaceLocalParameters Shade(ABG_SkyLayer& g, const Projector& p, const Vector3D& localRay)
{
    SurfaceLocalParameters s;
    // Starts opaque and at the greatest float depth, so a geometry the ray misses has to clear the
    // opacity itself.
    s.output.opacity = 1.0f;
    s.output.depth = 3.4028235e38f;
    // The eye direction points from the sample back to the eye, against the ray. `localRay` must
    // not be zero.
    s.eye_direction = -localRay.normalized();
    g.shade(p, s);
    return s;
}

// Returns n directions, or 2n when `near` is not zero. The generator's sequence is fixed by the
// standard but the normal distribution's is not, so another standard library may give other
// directions for the same seed.
std::vector<Vector3D> Directions(unsigned seed, int n, const Vector3D& near, double spread)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss;
    std::vector<Vector3D> out;
    // Every vector drawn from its last coordinate to its first, one a
    // statement: arguments have no order of their own.
    const auto drawn = [&]
    {
        const double z = gauss(rng), y = gauss(rng), x = gauss(rng);
        return Vector3D(x, y, z);
    };
    // Normalized Gaussian triples are spread evenly over the sphere; normalized uniform ones would
    // crowd towards the corners of a cube.
    for (int i = 0; i < n; ++i)
        out.push_back(drawn().normalized());
    // `spread` is the standard deviation of each coordinate, not a bound, so some rays fall
    // further out and cross the edge of the shape.
    if (near.sqlength() > 0)
        for (int i = 0; i < n; ++i)
            out.push_back((near + drawn() * spread).normalized());
    return out;
}

PixelMap MoonPicture(int size)
{
    PixelMap m(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Pixel centres mapped to -0.5..0.5. At size 16, pixel (9, 5) gives (0.094, -0.156),
            // which lies in the first sea.
            const double u = (x + 0.5) / size - 0.5, v = (y + 0.5) / size - 0.5;
            const bool sea = std::hypot(u - 0.1, v + 0.15) < 0.12 || std::hypot(u + 0.2, v) < 0.08;
            // Bright pixels run from 200 to 249 and differ by column and row, so swapped axes
            // show. The darkest value, 90, leaves room for the subtractions below.
            const unsigned char c = sea ? 90 : (unsigned char)(200 + (x * 7 + y * 3) % 50);
            m.set_pixel(x, y, RGB_Color(c, (unsigned char)(c - 10), (unsigned char)(c - 20)));
        }
    return m;
}

// Tests refer to these cases by name, and the tests of bad counts rely on the 3 ramp colours and
// 12 spikes.
std::vector<GeometryCase> Cases()
{
    const Vector3D moonDir = Vector3D(-0.4, 1.0, 0.5).normalized();
    return {
        {"SkyLayer", ABG_SkyLayer::ClassID,
         [] { return std::make_unique<ABG_SkyLayer>(5000.0, 1); }, Vector3D()},
        {"Ramp", ABG_RampLayer::ClassID,
         []
         {
             ColorRamp ramp;
             ramp.insert(new OrderedColor(RGB_Color(250, 180, 90), 0.0));
             ramp.insert(new OrderedColor(RGB_Color(120, 160, 230), 0.35));
             ramp.insert(new OrderedColor(RGB_Color(20, 40, 120), 1.0));
             return std::make_unique<ABG_RampLayer>(1e8, 0, 0.7f, 0.1f, 0.3f, 1.1f, 0.8f, false,
                                                    ramp);
         },
         Vector3D()},
        {"SunWithSpikes", ABG_Sun::ClassID,
         []
         {
             auto sun = std::make_unique<ABG_Sun>(1e8 - 100, 2, kSunDir, GFColor(1, 0.9f, 0.7f),
                                                  GFColor(1, 0.6f, 0.3f), 0.02, 0.015, 0.09, 0.07,
                                                  0.55, 0.25, 1.5, 0.05, 0.8);
             for (int i = 0; i < 12; ++i)
                 sun->set_spike(2 * std::numbers::pi * (i + 0.3) / 12, 0.6 + 0.05 * (i % 5));
             return sun;
         },
         kSunDir},
        {"SunPlain", ABG_Sun::ClassID,
         []
         {
             return std::make_unique<ABG_Sun>(1e8 - 100, 0, kSunDir, GFColor(1, 0.9f, 0.7f),
                                              GFColor(1, 0.6f, 0.3f), 0.02, 0.015, 0.09, 0.07, 0.55,
                                              0.25, 1.5, 0.05, 0.8);
         },
         kSunDir},
        {"Halo", ABG_Halo::ClassID,
         []
         {
             return std::make_unique<ABG_Halo>(1e8 - 200, 1, kSunDir, GFColor(0.8f, 0.8f, 1), 0.02,
                                               0.03, 0.2, 0.09, 0.45, 0.3);
         },
         kSunDir},
        {"MoonWithPicture", ABG_Moon::ClassID,
         [moonDir]
         {
             // The picture dies when the lambda returns, which works because the moon keeps its
             // own copy.
             const PixelMap picture = MoonPicture(32);
             return std::make_unique<ABG_Moon>(1e8 - 300, 0, moonDir, GFColor(1, 1, 0.9f),
                                               GFColor(0.4f, 0.4f, 0.5f),
                                               GFColor(0.05f, 0.05f, 0.1f), true, 0.05, 0.04, 0.1,
                                               0.1, 0.3, 0.15, 2.2, 0.4, true, true, 1.5, &picture);
         },
         moonDir},
        {"MoonPlain", ABG_Moon::ClassID,
         [moonDir]
         {
             return std::make_unique<ABG_Moon>(
                 1e8 - 300, 0, moonDir, GFColor(1, 1, 0.9f), GFColor(0.4f, 0.4f, 0.5f),
                 GFColor(0.05f, 0.05f, 0.1f), false, 0.05, 0.04, 0.1, 0.1, 0.3, 0.15, 1.0, -0.3,
                 true, false, 0.0, nullptr);
         },
         moonDir},
        {"Stars", ABG_RandomStars::ClassID,
         []
         {
             return std::make_unique<ABG_RandomStars>(
                 1e8 - 400, 1, 777, 12, 6.0, 2.0, 0.03, 0.4, 0.9, 0.5, 0.8, 0.3, false,
                 GFColor(0.7f, 0.7f, 0.8f), GFColor(0.3f, 0.2f, 0.1f));
         },
         Vector3D()},
    };
}

std::vector<char> Packed(const ABE& e)
{
    // An overrun of up to 64 bytes stays inside the vector and shows as a size larger than
    // SizeOf().
    std::vector<char> bytes(e.SizeOf() + 64); // room for a Pack that overruns
    const int n = e.Pack(bytes.data());
    bytes.resize(size_t(n));
    return bytes;
}
} // namespace skytest
