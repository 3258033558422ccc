// The ramp and bitmap layers and the sky's rotation: ramp pictures against
// a transcription of the gradient written here, the bitmap layer's window
// coordinates of known directions and its colours from a coded picture,
// and the stored records of all three.
#include "plugins/Skysample/RampGeometry.h"
#include "plugins/sky/AltostratusClouds.h"
#include "plugins/sky/BitmapSkyLayer.h"
#include "plugins/sky/RampLayer.h"
#include "plugins/sky/SkyMotion.h"
#include "plugins/sky/tests/SkyTestSupport.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "image/PixelMapSequence.h"
#include "math/ViewportRecords.h"
#include "render/A_Buffer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using skytest::DrawLayer;
using skytest::PinholeView;

namespace
{
// Tests the ramp layer, the bitmap layer and the records of the sky's parts. Ramp pictures are
// drawn through DrawLayer and held against Expected, which rebuilds the colour for a pixel's
// direction; the A-buffer path is then held against the depth-buffer path. The bitmap layer is
// asked directly, through picture_point for window coordinates and opacity and through
// compute_sample for colours. For the records, StoredCase wraps four types in functions so that
// one loop can write, read and cut them all. The last test changes the global units while writing
// and puts them back before reading.
constexpr double kRampPi = std::numbers::pi;

/// The rotation of v about the unit axis k by a (Rodrigues).
Vector3D Turn(const Vector3D& v, const Vector3D& k, double a)
{
    // d is the part of v along the axis and kv the cross product k x v, so k must have length 1.
    // Turning (0, 1, 0) about the x axis by a quarter turn gives (0, 0, 1).
    const double c = std::cos(a), s = std::sin(a), d = k.x * v.x + k.y * v.y + k.z * v.z;
    const Vector3D kv(k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x);
    return Vector3D(v.x * c + kv.x * s + k.x * d * (1 - c), v.y * c + kv.y * s + k.y * d * (1 - c),
                    v.z * c + kv.z * s + k.z * d * (1 - c));
}

struct Stop
{
    // Stops are listed in ascending order, since Expected searches between neighbours.
    double position;
    // Kept as doubles so that the interpolated colour is not rounded before it is compared.
    double r, g, b; // 0..255
};

struct RampCase
{
    const char* name;
    // Held as float so that the layer and Expected start from the same rounded number.
    float mixture, horizon, bank, bankAzimuth;
    bool linear;
    std::vector<Stop> stops;
};

/// The gradient's colour towards `towards`, in bytes, written from the
/// layer's description.
void Expected(const RampCase& c, const Vector3D& towards, double out[3])
{
    // The bank turns the view direction about a horizontal axis. With a bank of pi/4 about azimuth
    // 30 degrees, a level direction at azimuth 120 is raised to 45 degrees, so s becomes 0.707.
    const Vector3D v =
        Turn(towards, Vector3D(std::cos(c.bankAzimuth), std::sin(c.bankAzimuth), 0), c.bank);
    const double s = v.z / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const double h = c.horizon;
    // Rescales the height above the horizon to 0..1; at or below the horizon t is 0. A horizon of
    // 1 leaves no range to divide by. For h = 0.1, s = 0.55 gives t = 0.5.
    const double t = h == 1 ? 0.0 : std::clamp((s - h) / (1 - h), 0.0, 1.0);
    // A mixture of 0 is a hard step: the first colour up to the horizon, the end of the ramp just
    // above it. Otherwise the ramp is finished at t = mixture, so t = 0.5 with mixture 0.6 gives b
    // = 0.833.
    double b = c.mixture == 0 ? (t > 0 ? 1.0 : 0.0) : std::clamp(t / c.mixture, 0.0, 1.0);
    if (!c.linear)
        b = b * b * (3 - 2 * b);
    const Stop* lo = &c.stops[0];
    // With both ends on the first stop and u = 0, the result is the first colour unless a pair is
    // found. That also holds past the last stop: with stops ending at 0.7, b = 0.8 matches no pair
    // and gives the first colour again.
    const Stop* hi = lo;
    double u = 0;
    if (b >= 1e-12)
        for (size_t n = 1; n < c.stops.size(); ++n)
            if (c.stops[n - 1].position < b && b <= c.stops[n].position)
            {
                // A value exactly on a stop belongs to the pair below it and takes that stop's
                // colour through u = 1. Between 0.3 and 0.7, b = 0.5 gives u = 0.5, and the
                // colours (90, 200, 60) and (10, 30, 240) mix to (50, 115, 150).
                lo = &c.stops[n - 1];
                hi = &c.stops[n];
                const double span = hi->position - lo->position;
                // Two stops almost on top of each other would divide by nearly nothing, so the
                // lower colour is used.
                u = span > 1e-12 ? (b - lo->position) / span : 0.0;
                break;
            }
    out[0] = u * hi->r + (1 - u) * lo->r;
    out[1] = u * hi->g + (1 - u) * lo->g;
    out[2] = u * hi->b + (1 - u) * lo->b;
}

RampLayer* MakeRamp(const RampCase& c)
{
    // The caller owns the layer; the picture test puts it in a unique_ptr.
    auto* layer = new RampLayer;
    layer->m_mixture_param = c.mixture;
    layer->m_horizont_cos = c.horizon;
    layer->m_bank_angle = c.bank;
    layer->m_bank_azimuth = c.bankAzimuth;
    layer->m_linear_ramp = c.linear;
    // Removes the colours a new layer may start with, so that the ramp holds the case's stops and
    // no others.
    layer->m_SkyColor.free_all();
    for (const Stop& s : c.stops)
        layer->m_SkyColor.insert(
            new OrderedColor(RGB_Color(uint8_t(s.r), uint8_t(s.g), uint8_t(s.b)), s.position));
    return layer;
}

const std::vector<Stop> kDefaultStops = {{0.0, 100, 160, 220}, {1.0, 40, 60, 130}};

// The cases single out the branches of the gradient. "linear" and "smooth" differ in their flag
// alone, "mixture 0" takes the hard step, and the last case has a ramp that ends below 1.
const RampCase kRampCases[] = {
    {"defaults", 0.2f, 0.0f, 0.0f, 0.0f, false, kDefaultStops},
    {"bank pi/4 at 30 degrees", 0.5f, 0.0f, float(kRampPi / 4), float(kRampPi / 6), false,
     kDefaultStops},
    {"linear", 0.6f, 0.1f, 0.0f, 0.0f, true, kDefaultStops},
    {"smooth", 0.6f, 0.1f, 0.0f, 0.0f, false, kDefaultStops},
    {"mixture 0", 0.0f, 0.2f, 0.0f, 0.0f, false, kDefaultStops},
    {"last stop at 0.7",
     0.6f,
     0.0f,
     0.0f,
     0.0f,
     true,
     {{0.0, 250, 120, 20}, {0.3, 90, 200, 60}, {0.7, 10, 30, 240}}},
};
} // namespace

TEST(RampLayerPicture, EveryPixelFollowsTheGradient)
{
    constexpr int W = 320, H = 240;
    const ProjectorInfo view = PinholeView(W, H, Vector3D(0, 1, 0), 180);
    Projector p;
    p.setProjectorInfo(view);
    // Pixel directions are measured from this point, so the test takes them from the same
    // projection the layer is drawn with.
    const Vector3D eye = p.focusLocalPoint();
    for (const RampCase& c : kRampCases)
    {
        std::unique_ptr<RampLayer> layer(MakeRamp(c));
        PixelMap picture(W, H);
        auto* sink = new GRendererPixelMapInputOutput(picture, true);
        // The picture starts out magenta at a very great depth. A pixel the layer fails to cover
        // keeps that colour, which is far from all the ramps here, and is counted as bad.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                sink->set_pixel(x, y, 1e30f, RGB_Color(255, 0, 255));
        DrawLayer(*layer, view, sink);
        int bad = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                double want[3];
                Expected(c, (p.pixelToLocal(x, y) - eye).normalized(), want);
                const RGB_Color got = picture.get_pixel(x, y);
                const double diff =
                    std::max({std::fabs(got.red - want[0]), std::fabs(got.green - want[1]),
                              std::fabs(got.blue - want[2])});
                // One step of a byte is allowed for rounding. Bad pixels are all counted, but just
                // the first three of a case are printed, since bad is raised whenever the
                // difference is too large.
                if (diff > 1.0 && bad++ < 3)
                    ADD_FAILURE() << c.name << " at " << x << "," << y << ": " << int(got.red)
                                  << " " << int(got.green) << " " << int(got.blue) << " want "
                                  << want[0] << " " << want[1] << " " << want[2];
            }
        EXPECT_EQ(bad, 0) << c.name;
    }
}

TEST(RampLayerPicture, ABufferGeometryMatchesTheDepthBufferPicture)
{
    constexpr int W = 64, H = 48;
    const ProjectorInfo view = PinholeView(W, H, Vector3D(0, 1, 0), 40);
    RampLayer layer;
    layer.m_bank_angle = 0.3f;
    layer.m_bank_azimuth = 1.0f;
    PixelMap depthBuffer(W, H);
    auto* sink = new GRendererPixelMapInputOutput(depthBuffer, true);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            sink->set_pixel(x, y, 1e30f, RGB_Color(255, 0, 255));
    DrawLayer(layer, view, sink);

    A_Buffer a(W, H);
    // The same magenta as in the depth-buffer picture, at the largest float depth, so both
    // drawings start from equal backgrounds.
    a.set_fill(GFColor(1, 0, 1), 1.0f, 3.4028235e38f);
    a.initCaches();
    a.set_projector_info(view, nullptr);
    DrawLayer(layer, view, new GRendererABufferInputOutput(a));
    // Makes sure the layer arrived as one geometry before its pixels are compared.
    ASSERT_EQ(a.getABGsCount(), 1);
    // Comes after the drawing and before the first get_rgba, so that the pixels read below include
    // what was drawn.
    a.flushCaches(0, W - 1);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const RGBA_Color c = a.get_rgba(x, y);
            // Both paths must agree to the byte, with alpha left aside. The assertion ends the
            // test at the first difference instead of reporting up to 3072 pixels.
            ASSERT_EQ(RGB_Color(c.red, c.green, c.blue), depthBuffer.get_pixel(x, y))
                << x << "," << y;
        }
}

namespace
{
struct WindowCase
{
    const char* name;
    // Applied to a new default layer, so a case states just what differs from the defaults.
    std::function<void(BitmapSkyLayer&)> set;
    // Need not have length 1; the test normalizes it.
    Vector3D towards;
    double x, y, opacity;
};

void MirrorsOff(BitmapSkyLayer& l)
{
    // With mirrors off, the default window maps azimuth / 360 degrees to x and elevation / 90
    // degrees to y. With them on, both are taken from 1, so azimuth 90 on the horizon moves from
    // (0.25, 0) to (0.75, 1).
    l.m_mirror_x = l.m_mirror_y = false;
}

/// Azimuth 90 degrees, elevation 45: u = 0.25, t = 0.5 with mirrors off.
const Vector3D kSide45(0, 1, 1);
} // namespace

TEST(BitmapSkyLayerWindow, DirectionsMapToKnownPicturePoints)
{
    // Most results can be worked out from the unmirrored point. The half window gives (0.25 -
    // 0.125) / (0.375 - 0.125) = 0.5, and the azimuth shift gives 0.25 - 0.25 = 0. The turn by pi
    // goes about the picture's centre and takes 0.25 to 0.75. Below the horizon y stays at the
    // horizon's value. A band of no height cannot be divided by, so y jumps from 0 below it to 1
    // above it.
    const WindowCase cases[] = {
        {"horizon at azimuth 0", [](BitmapSkyLayer&) {}, Vector3D(1, 0, 0), 1.0, 1.0, 1.0},
        {"straight up", [](BitmapSkyLayer&) {}, Vector3D(0, 0, 1), 1.0, 0.0, 1.0},
        {"straight down, mirrors off", MirrorsOff, Vector3D(0, 0, -1), 0.0, 0.0, 1.0},
        {"horizon at azimuth 90", [](BitmapSkyLayer&) {}, Vector3D(0, 1, 0), 0.75, 1.0, 1.0},
        {"horizon at azimuth 270", [](BitmapSkyLayer&) {}, Vector3D(0, -1, 0), 0.25, 1.0, 1.0},
        {"30 degrees up, mirrors off", MirrorsOff, Vector3D(std::sqrt(3.0), 0, 1), 0.0, 1 / 3.0,
         1.0},
        {"band of no height, above",
         [](BitmapSkyLayer& l) { MirrorsOff(l), l.m_min_angle = l.m_max_angle = 0.6; },
         Vector3D(1, 0, 1), 0.0, 1.0, 1.0},
        {"band of no height, below",
         [](BitmapSkyLayer& l) { MirrorsOff(l), l.m_min_angle = l.m_max_angle = 0.6; },
         Vector3D(1, 0, 0.1), 0.0, 0.0, 1.0},
        {"turned by pi", [](BitmapSkyLayer& l) { MirrorsOff(l), l.m_rotate = kRampPi; }, kSide45,
         0.75, 0.5, 1.0},
        {"azimuth shift of a quarter turn",
         [](BitmapSkyLayer& l) { MirrorsOff(l), l.m_azimuth_shift = 0.25; }, Vector3D(0, 1, 0), 0.0,
         0.0, 1.0},
        {"the sky turned a quarter about the north axis",
         [](BitmapSkyLayer& l) { MirrorsOff(l), l.m_sky_rotation.m_angle = kRampPi / 2; },
         Vector3D(0, 0, 1), 0.0, 0.0, 1.0},
        {"half window of azimuths",
         [](BitmapSkyLayer& l) { MirrorsOff(l), l.m_left_angle = 0.125, l.m_right_angle = 0.375; },
         kSide45, 0.5, 0.5, 1.0},
    };
    for (const WindowCase& c : cases)
    {
        BitmapSkyLayer layer;
        c.set(layer);
        // The starting values of -1 match none of the expected results, so an output left unset
        // fails the check.
        float x = -1, y = -1;
        double opacity = -1;
        layer.picture_point(c.towards.normalized(), x, y, opacity);
        EXPECT_NEAR(x, c.x, 1e-5) << c.name;
        EXPECT_NEAR(y, c.y, 1e-5) << c.name;
        EXPECT_NEAR(opacity, c.opacity, 1e-6) << c.name;
    }
}

TEST(BitmapSkyLayerWindow, FadingModesDimTowardsTheEdges)
{
    struct Row
    {
        // A plain integer rather than the enumeration, so that a mode without a name, 9, can be
        // tried; it is expected to act like OpacityOnly.
        int32_t mode;
        Vector3D towards;
        double opacity;
    };
    // Window centre: azimuth 180, elevation 45 (u = t = 0.5); kSide45 has
    // u = 0.25, t = 0.5; the corner is azimuth 0 on the horizon.
    const Vector3D centre(-1, 0, 1), corner(1, 0, 0);
    // The fade-out value of 0.6 is the peak of the fading modes. kSide45 lies halfway between the
    // centre and the side edge, and its 0.45 is 0.6 * (1 - 0.5 * 0.5). Vertical fading ignores
    // that sideways offset and leaves 0.6.
    const Row rows[] = {
        {BitmapSkyLayer::OpacityOnly, corner, 0.6},  {BitmapSkyLayer::Radial, centre, 0.6},
        {BitmapSkyLayer::Radial, corner, 0.0},       {BitmapSkyLayer::Radial, kSide45, 0.45},
        {BitmapSkyLayer::Vertical, kSide45, 0.6},    {BitmapSkyLayer::Vertical, corner, 0.0},
        {BitmapSkyLayer::Horizontal, kSide45, 0.45}, {BitmapSkyLayer::Horizontal, centre, 0.6},
        {BitmapSkyLayer::Alpha, centre, 0.0},        {9, corner, 0.6},
    };
    for (const Row& r : rows)
    {
        BitmapSkyLayer layer;
        MirrorsOff(layer);
        layer.m_fade_out = 0.6;
        layer.m_fading_mode = r.mode;
        float x, y;
        double opacity = -1;
        layer.picture_point(r.towards.normalized(), x, y, opacity);
        EXPECT_NEAR(opacity, r.opacity, 1e-6) << r.mode << " " << r.towards.x;
    }
}

TEST(BitmapSkyLayerWindow, SamplesShowTheCodedTexels)
{
    // Each texel codes its column and row.
    constexpr int W = 64, H = 32;
    // Red is at most 4 * 63 = 252 and green at most 8 * 31 = 248, so both fit a byte and a colour
    // names exactly one texel. The picture is declared before the layer, which is later given its
    // address, and so outlives it.
    PixelMap picture(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            picture.set_pixel(x, y, RGB_Color(uint8_t(4 * x), uint8_t(8 * y), 77));
    BitmapSkyLayer layer;
    SurfaceLocalParameters s;
    GRenderer r;
    s.eye_direction = Vector3D(-1, 0, 0);
    // Sampled before a picture is set: the layer must then be fully transparent.
    layer.compute_sample(r, s);
    EXPECT_EQ(s.output.opacity, 0.0f) << "no picture";

    layer.m_map_location = PixelMapLocation(new MemoryPMSequence(&picture, false));
    struct Row
    {
        Vector3D towards;
        int column, row;
    };
    // Mirrors on: the horizon at azimuth 0 is the last column and row, the
    // zenith the last column of row 0.
    for (const Row& t : {Row{Vector3D(1, 0, 0), W - 1, H - 1}, Row{Vector3D(0, 0, 1), W - 1, 0}})
    {
        s.eye_direction = -t.towards;
        layer.compute_sample(r, s);
        EXPECT_EQ(s.output.opacity, 1.0f);
        // Exact equality: at these corners the sample has to be one texel's colour, with no
        // neighbour mixed in.
        EXPECT_EQ(RGB_Color(s.output.color), picture.get_pixel(t.column, t.row))
            << t.column << "," << t.row;
        EXPECT_EQ(s.output.depth, float(layer.get_depth()));
    }
    // A turn of pi takes the corner texel to the opposite corner.
    layer.m_mirror_x = layer.m_mirror_y = false;
    layer.m_rotate = kRampPi;
    // Looks a hair above the horizon at azimuth 0, which is close to (0, 0) without mirrors and
    // close to (1, 1) after the turn.
    s.eye_direction = Vector3D(-1, 0, -0.001).normalized();
    layer.compute_sample(r, s);
    const RGB_Color got(s.output.color);
    // The tolerance is one column in red, and one row in green below.
    EXPECT_NEAR(got.red, 4 * (W - 1), 4);
    EXPECT_NEAR(got.green, 8 * (H - 1), 8);
}

namespace
{
struct StoredCase
{
    const char* name;
    // Returns a new, filled object that the caller must delete; the test holds it in a unique_ptr.
    std::function<GObject*()> make;
    std::function<void(GObject&, opstream&)> write;
    std::function<void(GObject&, ipstream&)> read;
};

template <class T> StoredCase Stored(const char* name, std::function<void(T&)> fill)
{
    // The returned functions keep their own copy of fill, as they outlive this call. The casts in
    // write and read are right just for objects from the same case's make, so functions of
    // different cases must not be mixed.
    return {name,
            [fill]
            {
                auto* o = new T;
                fill(*o);
                return static_cast<GObject*>(o);
            },
            [](GObject& o, opstream& os) { static_cast<T&>(o).write(os); },
            [](GObject& o, ipstream& is) { static_cast<T&>(o).read(is); }};
}

std::vector<unsigned char> Bytes(const ompstream& os)
{
    const auto* b = reinterpret_cast<const unsigned char*>(os.buffer());
    // A copy, so the bytes do not depend on the stream's buffer afterwards.
    return std::vector<unsigned char>(b, b + os.length());
}
} // namespace

TEST(SkyLayerRecords, WrittenReadAndWrittenAgainAreTheSameBytes)
{
    // The tracks get a key so that the animated part of the records has content as well.
    const StoredCase cases[] = {
        Stored<SkyMotion>("sky motion",
                          [](SkyMotion& m)
                          {
                              m.m_latitude = 0.7;
                              m.m_angle = -1.25;
                              m.m_axis_azimuth = 2.5;
                              m.m_angle_track.insert_key(new GDoubleAnimatableParameter(12, 0.5));
                          }),
        Stored<RampLayer>("ramp",
                          [](RampLayer& l)
                          {
                              l.m_mixture_param = 0.35f;
                              l.m_bank_angle = 0.4f;
                              l.m_alpha = 0.75f;
                              l.m_linear_ramp = true;
                              l.m_SkyColor.insert(new OrderedColor(RGB_Color(1, 2, 3), 0.5));
                              l.m_bank_azimuth_track.insert_key(
                                  new GDoubleAnimatableParameter(4, 1.5));
                          }),
        Stored<BitmapSkyLayer>("bitmap",
                               [](BitmapSkyLayer& l)
                               {
                                   l.m_min_angle = 0.3;
                                   l.m_right_angle = 0.8;
                                   l.m_rotate = 0.2;
                                   l.m_mirror_y = false;
                                   l.m_fading_mode = BitmapSkyLayer::Alpha;
                                   l.m_sky_rotation.m_latitude = 0.9;
                                   l.m_fade_out_track.insert_key(
                                       new GDoubleAnimatableParameter(7, 0.25));
                               }),
        Stored<AltostratusClouds>("altostratus",
                                  [](AltostratusClouds& l)
                                  {
                                      l.set_depth(1234.5);
                                      l.set_blend_mode(SkyLayer::ApplyIfBrighter);
                                      l.m_mapping.m_atmosphere_h = 3300;
                                      l.m_photometry.kd = 0.7;
                                      l.m_noise.m_spectrum_width = 2.5;
                                      l.m_noise.m_turbulence_track.insert_key(
                                          new GDoubleAnimatableParameter(3, 0.25));
                                  }),
    };
    for (const StoredCase& c : cases)
    {
        std::unique_ptr<GObject> original(c.make());
        ompstream first;
        c.write(*original, first);
        const std::vector<unsigned char> bytes = Bytes(first);
        ASSERT_EQ(bytes.at(0), 0) << c.name;

        // The object to read into is already filled the same way. Reading must therefore replace
        // its colours and keys: a ramp that added the stored ones to its own would write a longer
        // record the second time.
        std::unique_ptr<GObject> back(c.make());
        impstream is(bytes.data(), long(bytes.size()));
        c.read(*back, is);
        ompstream second;
        c.write(*back, second);
        EXPECT_EQ(Bytes(second), bytes) << c.name;

        // Cut anywhere, the record is refused with the stream error.
        for (size_t cut : {size_t(1), bytes.size() / 2, bytes.size() - 1})
        {
            // A new object for each cut, so a read that failed partway cannot influence the next
            // one.
            std::unique_ptr<GObject> partial(c.make());
            impstream in(bytes.data(), long(cut));
            EXPECT_THROW(c.read(*partial, in), InvalidPStream_Exception) << c.name << " " << cut;
        }
    }
}

TEST(SkyLayerRecords, InputScaleScalesTheDepthAlone)
{
    BitmapSkyLayer bitmap;
    bitmap.set_depth(3000.0);
    bitmap.m_min_angle = 0.25;
    bitmap.m_sky_rotation.m_angle = 0.5;
    RampLayer ramp;
    ramp.set_depth(4000.0);
    ramp.m_bank_angle = 0.5f;
    GSUSInfo::SUSInfo units;
    // The units are shared by the whole program, so they are saved here and restored once the
    // records are written.
    GSUSInfo::GetInfo(units);
    // Doubles the ratio for the writing alone. The records then carry twice the ratio in force
    // when they are read, and lengths have to grow by 2.
    GSUSInfo::SetInfo(units.unit, units.ratio * 2, false);
    ompstream scaled;
    bitmap.write(scaled);
    ramp.write(scaled);
    GSUSInfo::SetInfo(units);

    BitmapSkyLayer bitmapBack;
    RampLayer rampBack;
    // Both records lie in one stream and are read in the order they were written. The bitmap layer
    // must consume exactly its own bytes, or the ramp would start reading in the wrong place.
    impstream is(scaled.buffer(), scaled.length());
    bitmapBack.read(is);
    rampBack.read(is);
    // The input scale is shared state like the units, so a default one is put in place before the
    // checks.
    GSUSInfo::InputScale(GSUSInfo::Scale());
    // 3000 * 2, while the window angle and the nested rotation keep their values because they are
    // not lengths. The numbers are exact in binary, which allows comparison without a tolerance.
    EXPECT_EQ(bitmapBack.get_depth(), 6000.0);
    EXPECT_EQ(bitmapBack.m_min_angle, 0.25);
    EXPECT_EQ(bitmapBack.m_sky_rotation.m_angle, 0.5);
    EXPECT_EQ(rampBack.get_depth(), 8000.0);
    EXPECT_EQ(rampBack.m_bank_angle, 0.5f);
}
