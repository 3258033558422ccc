// The moon layer: samples of its disk and halo near the moon against a
// transcription of the lit sphere, the picture, its filter and the rims
// written here; a flat disk; its stored record.
#include "plugins/Skysample/MoonGeometry.h"
#include "plugins/Skysample/SunGeometries.h"
#include "plugins/sky/Moon.h"
#include "plugins/sky/tests/SkyTestSupport.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using skytest::Angle;
using skytest::Cross;
using skytest::Dot;
using skytest::PinholeView;
using skytest::Smooth;

namespace
{
// Checks the moon layer by working out each sample twice. Transcription turns a direction into
// disk coordinates and from them gets opacity and colour in double precision, using the same Moon
// fields the layer uses. The layer's own disk and halo geometries then shade that direction, and
// ExpectClose compares the two. The fields are set before prepare_geometry runs, and the
// geometries are made from prepared() after that. Two more tests cover a disk of zero radius and
// the stored record, including records cut short.
constexpr double Pi = std::numbers::pi;
constexpr int W = 160, H = 120;

/// A picture whose texels differ from their neighbours.
PixelMap Picture(int size)
{
    // Red moves by 37 a column and 11 a row, modulo 256, so swapping row and column or missing by
    // one texel changes the colour. In blue the remainder is taken before the subtraction, which
    // keeps the value within 0 to 255.
    PixelMap p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            p.set_pixel(x, y,
                        RGB_Color(uint8_t((37 * x + 11 * y) % 256), uint8_t((5 * x * y) % 256),
                                  uint8_t(255 - (7 * y) % 256)));
    return p;
}

struct Result
{
    double opacity = 0;
    GFColor color;
    // Stays false outside the rim, where there is no colour to compare and just the zero opacity
    // counts.
    bool colored = false;
};

/// The moon of a layer's values as its description gives it.
struct Transcription
{
    // Held by reference and read at the time of each sample, so the moon must outlive the
    // transcription. A null picture means a plain disk of brightness 1.
    const Moon& m;
    const PixelMap* picture;
    double R; // filter radius in texels
    Vector3D X, Y, Z;

    Transcription(const Moon& moon, const PixelMap* p, double radius)
        : m(moon), picture(p), R(radius)
    {
        // Builds a right-handed frame with X towards the moon. For D = (1, 0, 0), c is (0, 1, 0),
        // Z is (0, 0, 1) and Y is (0, 1, 0).
        const Vector3D D = m.m_light_dir.normalized();
        Vector3D c = Cross(Vector3D(0, 0, 1), D);
        // A moon straight up or down has no horizontal perpendicular: the cross product shrinks to
        // nothing and cannot be normalized, so the y axis stands in.
        c = c.length() < 1e-12 ? Vector3D(0, 1, 0) : c.normalized();
        X = D;
        Z = Cross(D, c);
        Y = Cross(Z, X);
    }

    void disk_coordinates(const Vector3D& w, double& u, double& v, double& r) const
    {
        // Angles are counted in half turns. A direction 9 degrees above the centre has b = 0.45,
        // so with a disk radius of 0.05 it gets u = 1, exactly on the rim.
        const double b = Angle(Z, w) / Pi;
        Vector3D q = w.normalized() - Z * Dot(w.normalized(), Z);
        double c = 0;
        // Along Z itself the projection q vanishes and has no azimuth, so c stays 0.
        if (q.length() >= 1e-12)
        {
            c = Angle(X, q) / Pi;
            // The angle between two vectors carries no sign; the side of Y supplies it.
            if (Dot(q, Y) < 0)
                c = -c;
        }
        u = (0.5 - b) / m.m_disk_r;
        // The aspect ratio widens the disk sideways: at 1.3 the rim v = 1 lies at c = 0.065, or
        // 11.7 degrees, against 9 degrees vertically.
        v = c / (m.m_aspect_ratio * m.m_disk_r);
        r = std::sqrt(u * u + v * v);
    }

    GFColor texel(int row, int column) const
    {
        if (!m.m_image_filter)
            return GFColor(picture->get_pixel(column, row));
        double sum[3] = {0, 0, 0};
        int n = 0;
        for (int i = int(column - R); i <= column + R; ++i)
            for (int j = int(row - R); j <= row + R; ++j)
            {
                // Texels beyond the border are left out of both sum and count, so the mean does
                // not darken at the edges.
                if (i < 0 || j < 0 || i >= picture->get_width() || j >= picture->get_height())
                    continue;
                // Keeps the row, the column and the two diagonals through the texel, an
                // eight-armed star. With R = 3 that is 1 + 8 * 3 = 25 texels away from the border
                // and 10 in a corner.
                if (j != row && i != column && std::abs(column - i) != std::abs(row - j))
                    continue;
                const GFColor c(picture->get_pixel(i, j));
                sum[0] += c.red;
                sum[1] += c.green;
                sum[2] += c.blue;
                ++n;
            }
        return n ? GFColor(float(sum[0] / n), float(sum[1] / n), float(sum[2] / n)) : GFColor();
    }

    void moon_color(double u, double v, Result& out) const
    {
        const double f = m.m_moon_phase, rot = m.m_fake_sun_elevation;
        // S is a unit vector towards the light, with its third part pointing at the viewer. Phase
        // 0 gives (0, 0, -1), light from behind; phase pi gives (0, 0, 1) up to rounding, a full
        // moon.
        const double S[3] = {std::sin(rot) * std::sin(f), -std::cos(rot) * std::sin(f),
                             -std::cos(f)};
        // The height of the unit sphere over the disk point, so (u, v, z) is the surface normal
        // and L the cosine to the light.
        const double z = u * u + v * v < 1 ? std::sqrt(1 - u * u - v * v) : 0;
        const double L = u * S[0] + v * S[1] + z * S[2];
        out.color = m.m_moon_ambient;
        double k = 0;
        if (L > 0)
        {
            // The factor 1.25 brings the argument to 1 at L = 0.8, before the surface faces the
            // light squarely.
            k = Smooth(1.25 * L);
            const GFColor& d = m.m_disk_color;
            const GFColor& a = m.m_moon_ambient;
            double B = 1;
            bool inside = true;
            if (picture)
            {
                // Turns the disk point by the same angle as the light. With rot = 0, p = v and q =
                // u, and the disk centre falls on column 48, row 48 of a picture 96 wide.
                const double p = -u * std::sin(rot) + v * std::cos(rot);
                const double q = u * std::cos(rot) + v * std::sin(rot);
                const int column = int(picture->get_width() * (p + 1) / 2);
                const int row = int(picture->get_height() * (q + 1) / 2);
                // p = 1 gives a column equal to the width, which must be refused before the
                // picture is read.
                inside = column >= 0 && column < picture->get_width() && row >= 0 &&
                         row < picture->get_height();
                if (inside)
                {
                    const GFColor P = texel(row, column);
                    B = (P.red + P.green + P.blue) * 0.33333334;
                }
            }
            // Picture brightness scales the lit share alone; the ambient share is weighted by 1 -
            // k. A point off the picture keeps the plain ambient colour, though k still decides
            // its opacity.
            if (inside)
                out.color = GFColor(float(k * B * d.red + (1 - k) * a.red),
                                    float(k * B * d.green + (1 - k) * a.green),
                                    float(k * B * d.blue + (1 - k) * a.blue));
        }
        out.opacity = m.m_transparent_unlit ? k : 1;
    }

    Result disk(const Vector3D& w) const
    {
        double u, v, r;
        disk_coordinates(w, u, v, r);
        const double e = 1 - m.m_soft_edge;
        Result out;
        if (r >= 1)
            return out;
        moon_color(u, v, out);
        out.colored = true;
        // With a soft edge of 0, e is 1 and r is already below 1, so the division by 1 - e is not
        // reached. With 0.2 the fade runs from r = 0.8 to the rim, and r = 0.9 is halfway.
        if (r >= e)
            out.opacity *= 1 - Smooth((r - e) / (1 - e));
        return out;
    }

    Result halo(const Vector3D& w) const
    {
        double u, v, r;
        disk_coordinates(w, u, v, r);
        const double e = 1 - m.m_soft_edge, g = m.m_halo_r / m.m_disk_r;
        Result out;
        if (r >= g)
            return out;
        // The halo is at full alpha under the disk too, then fades from e to g. For radii 0.09 and
        // 0.05, g = 1.8, so with e = 0.8 the middle of the fade is at r = 1.3.
        out.opacity = r < e ? m.m_halo_alpha : (1 - Smooth((r - e) / (g - e))) * m.m_halo_alpha;
        out.color = m.m_halo_color;
        out.colored = true;
        return out;
    }
};

/// Directions within `spread` radians of `centre`.
std::vector<Vector3D> Near(const Vector3D& centre, double spread, int n)
{
    // A fixed seed, so a rerun of the same build meets the same directions.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-spread, spread);
    std::vector<Vector3D> out;
    for (int i = 0; i < n; ++i)
    {
        // Drawn from the last coordinate to the first, one a statement.
        const double z = u(rng), y = u(rng), x = u(rng);
        // The offsets fill a cube, whose corners are sqrt(3) times the spread from the centre.
        out.push_back((centre.normalized() + Vector3D(x, y, z)).normalized());
    }
    return out;
}

void ExpectClose(const SurfaceLocalParameters& s, const Result& want, const char* what)
{
    EXPECT_NEAR(s.output.opacity, want.opacity, 2e-6) << what;
    // At zero opacity the colour is not compared, since it would add nothing to the picture.
    if (want.colored && want.opacity > 0)
    {
        EXPECT_NEAR(s.output.color.red, want.color.red, 2e-6) << what;
        EXPECT_NEAR(s.output.color.green, want.color.green, 2e-6) << what;
        EXPECT_NEAR(s.output.color.blue, want.color.blue, 2e-6) << what;
    }
}
} // namespace

TEST(MoonSamples, DiskAndHaloMatchTheTranscriptionAtItsPhases)
{
    // The moons in the loop are handed its address, so it has to outlive them.
    PixelMap picture = Picture(96);
    const Vector3D towards = Vector3D(0.4, 1.0, 0.5).normalized();
    struct Case
    {
        double phase;
        bool image, filter, transparent;
    };
    const Case cases[] = {{0, false, false, true},      {0, true, true, false},
                          {Pi / 2, false, false, true}, {Pi / 2, true, false, true},
                          {Pi / 2, true, true, false},  {Pi, true, true, true},
                          {Pi, true, false, false},     {Pi, false, false, false}};
    for (const Case& c : cases)
    {
        Moon moon;
        moon.m_light_dir = towards;
        moon.m_disk_r = 0.05;
        moon.m_halo_r = 0.09;
        moon.m_aspect_ratio = 1.3;
        moon.m_soft_edge = 0.2;
        moon.m_moon_phase = c.phase;
        moon.m_image_enabled = c.image;
        moon.m_image_filter = c.filter;
        moon.m_transparent_unlit = c.transparent;
        moon.m_disk_color = GFColor(1.0f, 0.9f, 0.8f);
        moon.m_moon_ambient = GFColor(0.1f, 0.15f, 0.2f);
        moon.m_moon_image_loc = PixelMapLocation(new MemoryPMSequence(&picture, false));
        moon.prepare_geometry();
        GRenderer r;
        r.setProjectorInfo(PinholeView(W, H, towards, 150.0));
        // The filter spans about one pixel of the view: the disk is
        // n = int(2 W disk_r / field angle) pixels wide, a texel radius of
        // picture width / (2 n) + 1.
        const int n = int(2 * W * 0.05 / (2 * std::atan(H / (2 * 150.0))));
        // Here the field angle is 2 atan(0.4) = 0.761 and 16 / 0.761 truncates to n = 21. The
        // integer division 96 / 42 gives 2, so the radius is 3.
        const Transcription want(moon, c.image ? &picture : nullptr, double(96 / (2 * n) + 1));
        ASSERT_EQ(96 / (2 * n) + 1, 3);
        const std::shared_ptr<const Moon::Prepared> prepared = moon.prepared();
        const auto disk = moon.make_disk(*prepared, moon.get_depth(), &r);
        const auto halo = moon.make_halo(*prepared);
        int lit = 0, i = 0;
        for (const Vector3D& w : Near(towards, 0.3, 4000))
        {
            SurfaceLocalParameters s;
            // The eye direction runs from the sky point back to the viewer, hence the minus sign.
            s.eye_direction = -w;
            // The layer's own sample outside a drawing is the disk's.
            if (i++ < 40)
                moon.compute_sample(r, s);
            else
                disk->shade(r, s);
            const Result expected = want.disk(w);
            ExpectClose(s, expected, "disk");
            EXPECT_FLOAT_EQ(s.output.depth, float(moon.get_depth()));
            // Counts expected samples rather than drawn ones, which proves that the directions
            // really reach the lit part and the comparison is not just of empty sky.
            lit += expected.opacity > 0.5;

            SurfaceLocalParameters h;
            h.eye_direction = -w;
            halo->shade(r, h);
            ExpectClose(h, want.halo(w), "halo");
        }
        // Full and half moons show a lit disk; a new moon shows nothing
        // lit (with an opaque unlit part the whole disk is solid).
        if (c.phase > 0 || !c.transparent)
            EXPECT_GT(lit, 50) << c.phase;
        else
            EXPECT_EQ(lit, 0);
    }
}

TEST(MoonSamples, AFlatDiskShowsNothingAndStaysFinite)
{
    Moon moon;
    moon.m_disk_r = 0.0;
    // With an opaque unlit part, a point counted as inside the disk would have opacity 1, so the
    // zeros below show that no point is inside.
    moon.m_transparent_unlit = false;
    moon.prepare_geometry();
    GRenderer r;
    for (const Vector3D& w : Near(moon.m_light_dir, 0.05, 200))
    {
        SurfaceLocalParameters s;
        s.eye_direction = -w;
        moon.compute_sample(r, s);
        EXPECT_EQ(s.output.opacity, 0.0f);
        SurfaceLocalParameters h;
        h.eye_direction = -w;
        moon.make_halo(*moon.prepared())->shade(r, h);
        EXPECT_EQ(h.output.opacity, 0.0f);
        EXPECT_FALSE(std::isnan(h.output.color.red) || std::isnan(s.output.color.red));
    }
    // A disk too narrow for a pixel averages along the whole picture; a
    // view without an angle filters over one texel.
    EXPECT_EQ(Moon::filter_radius(0.0, 64, 640, 0.7), 65.0);
    EXPECT_EQ(Moon::filter_radius(0.05, 64, 640, 0.0), 1.0);
}

TEST(MoonRecord, ReadsBackAndRefusesACutRecord)
{
    Moon moon;
    moon.m_light_dir = Vector3D(1, 2, 1).normalized();
    moon.m_disk_r = 0.02;
    moon.m_halo_color = GFColor(0.3f, 0.2f, 0.1f);
    moon.m_transparent_unlit = false;
    moon.m_image_filter = false;
    moon.m_moon_phase = 2.5;
    // Gives the record an animated value to carry besides the plain fields.
    moon.m_moon_phase_track.insert_key(new GDoubleAnimatableParameter(4, 1.5));
    ompstream os;
    moon.write(os);
    const auto* b = reinterpret_cast<const unsigned char*>(os.buffer());
    const std::vector<unsigned char> bytes(b, b + os.length());
    ASSERT_EQ(bytes.at(0), 0);

    Moon back;
    impstream is(bytes.data(), long(bytes.size()));
    back.read(is);
    EXPECT_EQ(back.m_disk_r, 0.02);
    EXPECT_FALSE(back.m_transparent_unlit);
    EXPECT_FALSE(back.m_image_filter);
    EXPECT_EQ(back.m_moon_phase, 2.5);
    EXPECT_EQ(back.prepared()->disk_h, 0.02) << "prepared anew after reading";
    ompstream again;
    back.write(again);
    const auto* c = reinterpret_cast<const unsigned char*>(again.buffer());
    // Comparing whole records also covers what has no check of its own above, such as the halo
    // colour and the track's key.
    EXPECT_EQ(std::vector<unsigned char>(c, c + again.length()), bytes);

    // The longest cut lacks just the final byte, so even the end of the record must be missed by
    // the reader.
    for (size_t cut : {size_t(1), bytes.size() / 2, bytes.size() - 1})
    {
        Moon partial;
        impstream in(bytes.data(), long(cut));
        EXPECT_THROW(partial.read(in), InvalidPStream_Exception) << cut;
    }
}
