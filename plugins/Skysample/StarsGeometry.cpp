/*
 * Computes the stars seen along a ray from random draws that are repeated for each pixel. derive
 * turns the parameters into two rotations and must run again after the seed or the angles change.
 * slp_at_dir carries the ray through both, asks get_stars_color for the first field, turns the ray
 * on by SecondField, asks for the second and adds the colours. get_stars_color finds the ray's
 * cell, seeds a Draws from it and replays that cell's stars. Each number depends on how many were
 * drawn before it, so changing the order or number of draws moves the stars.
 */
#include "plugins/Skysample/StarsGeometry.h"

#include "plugins/Skysample/PackedBytes.h"

#include "math/Math.h"
#include "render/SurfaceParameters.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

using namespace skysample;

namespace
{
/// The spread of a cell's height and depth: 1.2 - 0.8 as doubles give it.
constexpr double kCellSpread = 1.2 - 0.8;
// The literal 0.4 differs from this in its last bits. Cell sizes go into the seeds of
// get_stars_color, so even so small a change could bring other stars.
static_assert(std::bit_cast<uint64_t>(kCellSpread) == 0x3FD9999999999998ull);
constexpr double kCellBase = 0.8;
/// The orientation's angle spans -100 to 100 radians.
constexpr double kOrientationAngle = 200.0;

/// The second field: the grid turned about (1, 1, 1) by the angle between
/// (1, 1, 1) and (1, 0, 0).
const Matrix3D& SecondField()
{
    static const Matrix3D turn =
        Matrix3D::rot(Vector3D(1, 1, 1), Vector3D(1, 1, 1) ^ Vector3D(1, 0, 0));
    return turn;
}

/// The numbers of the thread's generator (Math::SetRand, Math::Rand) from
/// a seed of its own, so that drawing leaves the thread's state alone.
class Draws
{
public:
    explicit Draws(long seed) : m_state(int32_t(seed)) {}
    double next()
    {
        m_state = int32_t(Math::RandomStep(m_state));
        return double(m_state) * 0x1p-31;
    }

private:
    int32_t m_state;
};

/// A seed from a computed number, truncated toward zero; numbers no seed
/// holds give 0.
long SeedOf(double v)
{
    const double t = std::trunc(v);
    // The negated test also catches NaN; converting a number outside the range of int64_t would be
    // undefined.
    if (!(t > -9.0e18 && t < 9.0e18))
        return 0;
    return long(int64_t(t));
}

double Largest(const Vector3D& d)
{
    return std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
}

void PutStarColor(PackWriter& w, const GFColor& c)
{
    w.put(c.red);
    w.put(c.green);
    w.put(c.blue);
}

bool GetStarColor(PackReader& r, GFColor& c)
{
    return r.get(c.red) && r.get(c.green) && r.get(c.blue);
}
} // namespace

ABG_RandomStars::ABG_RandomStars(GClassID id) : ABE_Kind(id) {}

ABG_RandomStars::ABG_RandomStars(TGSNumber<double, 1> depth, int mix_mode, int seed, int cells,
                                 double stars_per_cell, double delta_stars_per_cell, double size,
                                 double min_size, double alpha, double latitude, double angle,
                                 double axis_azimuth, bool above_horizon_only, GFColor color,
                                 GFColor color_delta)
    : ABE_Kind(depth, mix_mode), m_seed(seed), m_cells(cells), m_stars_per_cell(stars_per_cell),
      m_delta_stars_per_cell(delta_stars_per_cell), m_size(size), m_min_size(min_size),
      m_alpha(alpha), m_latitude(latitude), m_angle(angle), m_axis_azimuth(axis_azimuth),
      m_above_horizon_only(above_horizon_only), m_color(color), m_color_delta(color_delta)
{
    derive();
}

ABG_RandomStars::~ABG_RandomStars() = default;

void ABG_RandomStars::derive()
{
    const Vector3D axis(std::sin(m_axis_azimuth), std::cos(m_axis_azimuth), -std::sin(m_latitude));
    m_sky_turn = Matrix3D::rot(axis, m_angle);
    // The same draws for every pixel of one seed.
    Draws rand(m_seed);
    const double q1 = 2 * rand.next() - 1;
    const double q2 = 2 * rand.next() - 1;
    const double q3 = 2 * rand.next() - 1;
    const double a = kOrientationAngle * rand.next() - kOrientationAngle / 2;
    m_orientation = Matrix3D::rot(Vector3D(q3, q2, q1), a);
}

ABE* ABG_RandomStars::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    auto* copy = new ABG_RandomStars(*this);
    copy->setOwner(nullptr);
    return copy;
}

unsigned ABG_RandomStars::SizeOf() const
{
    return PackedSize;
}

int ABG_RandomStars::Pack(char* out) const
{
    PackWriter w(out);
    packBase(w);
    w.put(int32_t(m_seed));
    w.put(int32_t(m_cells));
    for (double v : {m_stars_per_cell, m_delta_stars_per_cell, m_size, m_min_size, m_alpha,
                     m_latitude, m_angle, m_axis_azimuth})
        w.put(v);
    w.putBool(m_above_horizon_only);
    PutStarColor(w, m_color);
    PutStarColor(w, m_color_delta);
    return int(w.written());
}

int ABG_RandomStars::Unpack(char* in, ABS_C* body)
{
    return int(UnpackChecked(in, LONG_MAX, body));
}

long ABG_RandomStars::UnpackChecked(const char* in, long available, ABS_C*)
{
    PackReader r(in, available);
    ABG_RandomStars f;
    int32_t seed = 0, cells = 0;
    if (!f.unpackBase(r) || !r.get(seed) || !r.get(cells))
        return -1;
    f.m_seed = seed;
    f.m_cells = cells;
    for (double* v : {&f.m_stars_per_cell, &f.m_delta_stars_per_cell, &f.m_size, &f.m_min_size,
                      &f.m_alpha, &f.m_latitude, &f.m_angle, &f.m_axis_azimuth})
        if (!r.get(*v))
            return -1;
    if (!r.getBool(f.m_above_horizon_only) || !GetStarColor(r, f.m_color) ||
        !GetStarColor(r, f.m_color_delta))
        return -1;
    // The two rotations are not among the packed fields, so they are rebuilt before adopt copies
    // f.
    f.derive();
    return adopt(*this, f, r.read());
}

GFColor ABG_RandomStars::get_stars_color(const Vector3D& v, double& weight, double density) const
{
    const double N = m_cells;
    // x picks a slab, the slab's draw sets the cell size in y, and the cell found in y sets the
    // size in z, so each seed needs the step before it. With 10 cells, x = 0.25 falls in slab
    // floor(12.5) = 12, whose centre is 12.5 / 10 - 1 = 0.25.
    const double cx = std::floor((v.x + 1) * N);
    Draws x(SeedOf(m_seed + cx));
    const double Ny = (kCellBase + x.next() * kCellSpread) * N;
    const double cy = std::floor((v.y + 1) * Ny);
    Draws y(SeedOf(cy * Ny + m_seed + cx));
    const double Nz = (kCellBase + y.next() * kCellSpread) * N;
    const double cz = std::floor((v.z + 1) * Nz);
    Draws rand(SeedOf((cz * Nz + cy) * Ny + m_seed + cx));

    // With 10 stars per cell, a delta of 4, a draw of 0.75 and a density of 0.5 this is (0.5 * 4 +
    // 10) * 0.5 = 6.
    const double wanted =
        std::trunc(((2 * rand.next() - 1) * m_delta_stars_per_cell + m_stars_per_cell) * density);
    // NaN and negative numbers give no stars, and the cap comes before the conversion so that a
    // huge number cannot overflow long.
    const long count = wanted > 0 ? long(std::min(wanted, double(MaxStarsPerCell))) : 0;
    const Vector3D c((cx + 0.5) / N - 1, (cy + 0.5) / Ny - 1, (cz + 0.5) / Nz - 1);
    const double hx = 0.5 / N, hy = 0.5 / Ny, hz = 0.5 / Nz;
    const double smallest = m_min_size * m_min_size * m_size;
    double red = 0, green = 0, blue = 0;
    for (long k = 0; k < count; ++k)
    {
        double R = rand.next() * (m_size - smallest) + smallest;
        const double ay = 2 * rand.next() - 1;
        const double px = (2 * rand.next() - 1) * hx + c.x;
        const double py = ay * hy + c.y;
        const double pz = (2 * rand.next() - 1) * hz + c.z;
        const Vector3D s = Vector3D(px, py, pz).normalized();
        // G is minus the distance from the star to the nearest wall of its cell, and positive
        // outside. The star was drawn inside the cell, but moving it onto the unit sphere may have
        // carried it out.
        const double G = std::max(
            {std::fabs(s.x - c.x) - hx, std::fabs(s.y - c.y) - hy, std::fabs(s.z - c.z) - hz});
        // The cell alone decides this, not v, so the pixels of a cell skip the same stars and the
        // later draws stay in step.
        if (G >= -smallest)
            continue;
        // A pixel in the next cell does not look at this star, so its disk must end at the wall: a
        // star 0.02 from the wall gets a radius of at most 0.02.
        R = std::min(R, -G);
        const double ang = s ^ v;
        const double g1 = rand.next(), g2 = rand.next(), g3 = rand.next();
        const double t = R != 0 ? clamp01(ang / R) : (ang > 0 ? 1.0 : 0.0);
        const double w = 1 - smooth(t);
        red += w * (m_color.red + g2 * m_color_delta.red);
        green += w * (m_color.green + g1 * m_color_delta.green);
        blue += w * (m_color.blue + g3 * m_color_delta.blue);
        weight += w;
    }
    return GFColor(float(red), float(green), float(blue));
}

void ABG_RandomStars::slp_at_dir(const Projector&, SurfaceLocalParameters& s)
{
    s.output.depth = float(m_depth);
    const Vector3D r = -s.eye_direction;
    // The horizon is tested on the ray before the sky's turn, so turning the sky leaves the
    // horizon in place.
    if (r.z < 0 && m_above_horizon_only)
    {
        s.output.opacity = 0.0f;
        s.output.color = GFColor();
        return;
    }
    Vector3D d = (m_sky_turn & r).normalized();
    d *= m_orientation;
    double weight = 0.0;
    // The largest component of a unit vector runs from about 0.577 on a diagonal to 1 on an axis.
    // The first field therefore thins out to nothing toward the axes of its grid, while the second
    // is densest at the axes of its own.
    const GFColor c1 = get_stars_color(d, weight, 1 - Largest(d));
    const float a1 = float(weight * m_alpha);
    d *= SecondField();
    const GFColor c2 = get_stars_color(d, weight, Largest(d));
    s.output.color = GFColor(c1.red + c2.red, c1.green + c2.green, c1.blue + c2.blue);
    s.output.opacity = float(weight * m_alpha + a1);
}
