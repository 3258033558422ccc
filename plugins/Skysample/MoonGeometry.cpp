#include "plugins/Skysample/MoonGeometry.h"

#include "plugins/Skysample/PackedBytes.h"

#include "math/Matrix3D.h"
#include "render/SurfaceParameters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

using namespace skysample;

namespace
{
/// The light reaches full strength from this cosine on (times 1/0.8).
constexpr double kFullLight = 1.25;
constexpr float kThird = 0.33333334f;

void PutColor(PackWriter& w, const GFColor& c)
{
    w.put(c.red);
    w.put(c.green);
    w.put(c.blue);
}

bool GetColor(PackReader& r, GFColor& c)
{
    return r.get(c.red) && r.get(c.green) && r.get(c.blue);
}

/// A picture of its own, the other's size, format and pixels.
void CopyPicture(PixelMap& to, const PixelMap& from)
{
    to.resize_and_reformat(from.get_width(), from.get_height(), from.get_format());
    to.copy(from);
}
} // namespace

ABG_Moon::ABG_Moon()
{
    set_fake_sun_dir();
    m_fake_sun_dir = Vector3D();
}

ABG_Moon::ABG_Moon(GClassID id) : ABE_Kind(id)
{
    set_fake_sun_dir();
    m_fake_sun_dir = Vector3D();
}

ABG_Moon::ABG_Moon(TGSNumber<double, 1> depth, int mix_mode, const Vector3D& dir,
                   const GFColor& disk_color, const GFColor& halo_color,
                   const GFColor& moon_ambient, bool dark_side_transparent, double disk_rx,
                   double disk_ry, double halo_rx, double halo_ry, double halo_alpha,
                   double soft_edge, double moon_phase, double fake_sun_elevation, bool use_image,
                   bool filter_image, double filter_radius, const PixelMap* image)
    : ABE_Kind(depth, mix_mode), m_dir(dir.normalized()), m_disk_color(disk_color),
      m_moon_ambient(moon_ambient), m_halo_color(halo_color), m_disk_rx(disk_rx),
      m_disk_ry(disk_ry), m_halo_rx(halo_rx), m_halo_ry(halo_ry), m_halo_alpha(halo_alpha),
      m_soft_edge(soft_edge), m_use_image(use_image && image != nullptr),
      m_filter_image(filter_image), m_dark_side_transparent(dark_side_transparent),
      m_filter_radius(filter_radius), m_moon_phase(moon_phase),
      m_fake_sun_elevation(fake_sun_elevation), m_frame(SunFrame::Of(m_dir))
{
    set_fake_sun_dir();
    if (m_use_image)
        CopyPicture(m_image, *image);
}

ABG_Moon::ABG_Moon(const ABG_Moon& other)
    : ABE_Kind(other), m_dir(other.m_dir), m_disk_color(other.m_disk_color),
      m_moon_ambient(other.m_moon_ambient), m_halo_color(other.m_halo_color),
      m_disk_rx(other.m_disk_rx), m_disk_ry(other.m_disk_ry), m_halo_rx(other.m_halo_rx),
      m_halo_ry(other.m_halo_ry), m_halo_alpha(other.m_halo_alpha), m_soft_edge(other.m_soft_edge),
      m_use_image(other.m_use_image), m_filter_image(other.m_filter_image),
      m_dark_side_transparent(other.m_dark_side_transparent),
      m_filter_radius(other.m_filter_radius), m_moon_phase(other.m_moon_phase),
      m_fake_sun_elevation(other.m_fake_sun_elevation), m_frame(other.m_frame),
      m_fake_sun_dir(other.m_fake_sun_dir), m_image_sin(other.m_image_sin),
      m_image_cos(other.m_image_cos)
{
    CopyPicture(m_image, other.m_image);
}

ABG_Moon& ABG_Moon::operator=(const ABG_Moon& other)
{
    if (this == &other)
        return *this;
    ABE_Kind::operator=(other);
    m_dir = other.m_dir;
    m_disk_color = other.m_disk_color;
    m_moon_ambient = other.m_moon_ambient;
    m_halo_color = other.m_halo_color;
    m_disk_rx = other.m_disk_rx;
    m_disk_ry = other.m_disk_ry;
    m_halo_rx = other.m_halo_rx;
    m_halo_ry = other.m_halo_ry;
    m_halo_alpha = other.m_halo_alpha;
    m_soft_edge = other.m_soft_edge;
    m_use_image = other.m_use_image;
    m_filter_image = other.m_filter_image;
    m_dark_side_transparent = other.m_dark_side_transparent;
    m_filter_radius = other.m_filter_radius;
    m_moon_phase = other.m_moon_phase;
    m_fake_sun_elevation = other.m_fake_sun_elevation;
    CopyPicture(m_image, other.m_image);
    m_frame = other.m_frame;
    m_fake_sun_dir = other.m_fake_sun_dir;
    m_image_sin = other.m_image_sin;
    m_image_cos = other.m_image_cos;
    return *this;
}

ABG_Moon::~ABG_Moon() = default;

void ABG_Moon::set_fake_sun_dir()
{
    const Matrix3D rz = Matrix3D::rot(Vector3D(0, 0, 1), m_fake_sun_elevation);
    const Matrix3D rx = Matrix3D::rot(Vector3D(1, 0, 0), std::numbers::pi - m_moon_phase);
    m_fake_sun_dir = (rz * rx) & Vector3D(0, 0, 1);
    m_image_sin = -std::sin(m_fake_sun_elevation);
    m_image_cos = std::cos(m_fake_sun_elevation);
}

ABE* ABG_Moon::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    auto* copy = new ABG_Moon(*this);
    copy->setOwner(nullptr);
    copy->m_frame = SunFrame::Of(m_dir);
    copy->set_fake_sun_dir();
    return copy;
}

unsigned ABG_Moon::SizeOf() const
{
    return PackedHead + (m_use_image ? unsigned(m_image.SizeOf()) : 0u);
}

int ABG_Moon::Pack(char* out) const
{
    PackWriter w(out);
    packBase(w);
    w.put(m_dir.x);
    w.put(m_dir.y);
    w.put(m_dir.z);
    PutColor(w, m_disk_color);
    PutColor(w, m_halo_color);
    PutColor(w, m_moon_ambient);
    for (double v : {m_disk_rx, m_disk_ry, m_halo_rx, m_halo_ry, m_halo_alpha, m_soft_edge,
                     m_moon_phase, m_fake_sun_elevation})
        w.put(v);
    w.putBool(m_use_image);
    w.putBool(m_filter_image);
    w.putBool(m_dark_side_transparent);
    w.put(m_filter_radius);
    long n = w.written();
    if (m_use_image)
        n += m_image.Pack(out + n);
    return int(n);
}

int ABG_Moon::Unpack(char* in, ABS_C* body)
{
    return int(UnpackChecked(in, LONG_MAX, body));
}

long ABG_Moon::UnpackChecked(const char* in, long available, ABS_C*)
{
    PackReader r(in, available);
    ABG_Moon f;
    if (!f.unpackBase(r) || !r.get(f.m_dir.x) || !r.get(f.m_dir.y) || !r.get(f.m_dir.z) ||
        !GetColor(r, f.m_disk_color) || !GetColor(r, f.m_halo_color) ||
        !GetColor(r, f.m_moon_ambient))
        return -1;
    for (double* v : {&f.m_disk_rx, &f.m_disk_ry, &f.m_halo_rx, &f.m_halo_ry, &f.m_halo_alpha,
                      &f.m_soft_edge, &f.m_moon_phase, &f.m_fake_sun_elevation})
        if (!r.get(*v))
            return -1;
    if (!r.getBool(f.m_use_image) || !r.getBool(f.m_filter_image) ||
        !r.getBool(f.m_dark_side_transparent) || !r.get(f.m_filter_radius))
        return -1;
    if (f.m_use_image)
    {
        // The picture's own reader checks its size against what is left;
        // a size it cannot take (negative, no pixel format) is damage too.
        int32_t head[3] = {0, 0, 0};
        if (r.left() < long(sizeof head))
            return -1;
        std::memcpy(head, r.here(), sizeof head);
        const long n = f.m_image.Unpack(r.here(), r.left());
        if (n <= 0 || f.m_image.get_width() != head[1] || f.m_image.get_height() != head[2])
            return -1;
        r.advance(n);
    }
    f.m_frame = SunFrame::Of(f.m_dir);
    f.set_fake_sun_dir();
    return adopt(*this, f, r.read());
}

GFColor ABG_Moon::get_filtered_color(int column, int row) const
{
    const double r = m_filter_radius;
    const int w = m_image.get_width(), h = m_image.get_height();
    // The loops of the star, cut to the picture (texels outside count for
    // nothing).
    const double i0 = std::max(0.0, std::trunc(column - r)),
                 j0 = std::max(0.0, std::trunc(row - r));
    const double i1 = std::min(double(w - 1), column + r), j1 = std::min(double(h - 1), row + r);
    double red = 0, green = 0, blue = 0;
    long count = 0;
    auto take = [&](int i, int j)
    {
        const GFColor c(m_image.get_pixel(i, j));
        red += c.red;
        green += c.green;
        blue += c.blue;
        ++count;
    };
    if (!(i0 <= i1) || !(j0 <= j1))
        return GFColor();
    for (int i = int(i0); i <= int(i1); ++i)
    {
        if (i == column)
        {
            for (int j = int(j0); j <= int(j1); ++j)
                take(i, j);
            continue;
        }
        const int d = std::abs(column - i);
        for (int j : {row - d, row, row + d})
            if (j >= j0 && j <= j1)
                take(i, j);
    }
    if (count == 0)
        return GFColor();
    return GFColor(float(red / count), float(green / count), float(blue / count));
}

void ABG_Moon::get_moon_color(double x, double y, GFColor& color, float& alpha) const
{
    const double q = x * x + y * y;
    const double z = q < 1 ? std::sqrt(1 - q) : 0.0;
    color = m_moon_ambient;
    double L = 0.0;
    const double g = x * m_fake_sun_dir.x + y * m_fake_sun_dir.y + z * m_fake_sun_dir.z;
    if (g > 0)
    {
        L = smooth(kFullLight * g);
        GFColor lit = m_disk_color;
        bool shown = true;
        if (m_use_image)
        {
            const double A = x * m_image_cos - y * m_image_sin;
            const double B = x * m_image_sin + y * m_image_cos;
            const double column = std::trunc(m_image.get_width() * (B + 1) * 0.5);
            const double row = std::trunc(m_image.get_height() * (A + 1) * 0.5);
            shown = column >= 0 && column < m_image.get_width() && row >= 0 &&
                    row < m_image.get_height();
            if (shown)
            {
                const GFColor T = m_filter_image
                                      ? get_filtered_color(int(column), int(row))
                                      : GFColor(m_image.get_pixel(int(column), int(row)));
                const float lum = (T.red + T.green + T.blue) * kThird;
                lit = GFColor(lum * m_disk_color.red, lum * m_disk_color.green,
                              lum * m_disk_color.blue);
            }
        }
        if (shown)
            color = GFColor(float(L * lit.red + (1 - L) * m_moon_ambient.red),
                            float(L * lit.green + (1 - L) * m_moon_ambient.green),
                            float(L * lit.blue + (1 - L) * m_moon_ambient.blue));
    }
    alpha = m_dark_side_transparent ? float(L) : 1.0f;
}

void ABG_Moon::slp_at_dir(const Projector& projector, SurfaceLocalParameters& s)
{
    s.output.depth = float(m_depth);
    // A disk without width or height shows nothing.
    if (m_disk_rx == 0.0 || m_disk_ry == 0.0)
    {
        s.output.opacity = 0.0f;
        return;
    }
    double a0, a1, a2;
    light_angles(WorldRay(projector, s), a0, a1, a2);
    const double y = a1 / m_disk_rx, x = (0.5 - a2) / m_disk_ry;
    const double rho = std::sqrt(x * x + y * y);
    const double e = 1 - m_soft_edge;
    if (!(rho < 1.0) && !(rho < e))
    {
        s.output.opacity = 0.0f;
        return;
    }
    get_moon_color(x, y, s.output.color, s.output.opacity);
    if (rho >= e)
        s.output.opacity = float(s.output.opacity * (1 - smooth(ramp01(rho, e, 1))));
}
