/*
 * Draws a light as an ellipse around a direction: ABG_Sun has a disk, a soft rim, a fading halo
 * and optional spikes, ABG_Halo a glow of one colour. Both pass the world ray to light_angles and
 * compare the angles with their radii. The sun then measures the ray again in the flat coordinates
 * of get_disk_coord, where in_spike works, and lays the spikes over the rest. m_frame,
 * m_spike_reach and m_spikes_ascend are derived, so code that changes the direction, the spikes or
 * the spike radius must rebuild them.
 */
#include "plugins/Skysample/SunGeometries.h"

#include "plugins/Skysample/PackedBytes.h"

#include "math/Math.h"
#include "render/SurfaceParameters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

using namespace skysample;

namespace
{
constexpr double kSunTiny = 1e-12;
/// The soft rim of a disk that has spikes.
constexpr double kSpikedSoftEdge = 0.8;
/// A halo as wide as its disk fades over this much more.
constexpr double kThinHalo = 1.05;
/// Spikes each side of the one nearest in angle that may reach a point.
constexpr int kSpikeReach = 5;

void PutSunColor(PackWriter& w, const GFColor& c)
{
    w.put(c.red);
    w.put(c.green);
    w.put(c.blue);
}

bool GetSunColor(PackReader& r, GFColor& c)
{
    return r.get(c.red) && r.get(c.green) && r.get(c.blue);
}

void PutVector(PackWriter& w, const Vector3D& v)
{
    w.put(v.x);
    w.put(v.y);
    w.put(v.z);
}

bool GetVector(PackReader& r, Vector3D& v)
{
    return r.get(v.x) && r.get(v.y) && r.get(v.z);
}

/// c0 (1 - f) + c1 f.
GFColor Mix(const GFColor& c0, const GFColor& c1, double f)
{
    return GFColor(float((1 - f) * c0.red + f * c1.red), float((1 - f) * c0.green + f * c1.green),
                   float((1 - f) * c0.blue + f * c1.blue));
}
} // namespace

// --- the sun ------------------------------------------------------------------------------

ABG_Sun::ABG_Sun(GClassID id) : ABE_Kind(id) {}

// m_frame is built from m_dir, so the class has to declare m_dir before it; the order of this list
// does not decide that. The direction is normalised here because get_disk_coord uses it as a unit
// vector.
ABG_Sun::ABG_Sun(TGSNumber<double, 1> depth, int mix_mode, const Vector3D& dir,
                 const GFColor& disk_color, const GFColor& halo_color, double disk_rx,
                 double disk_ry, double halo_rx, double halo_ry, double halo_alpha,
                 double soft_edge, double spike_radius, double spike_width, double opacity_coeff)
    : ABE_Kind(depth, mix_mode), m_spike_radius(spike_radius), m_spike_width(spike_width),
      m_opacity_coeff(opacity_coeff), m_dir(dir.normalized()), m_disk_color(disk_color),
      m_halo_color(halo_color), m_disk_rx(disk_rx), m_disk_ry(disk_ry), m_halo_rx(halo_rx),
      m_halo_ry(halo_ry), m_halo_alpha(halo_alpha), m_soft_edge(soft_edge),
      m_frame(SunFrame::Of(m_dir))
{
}

ABG_Sun::~ABG_Sun() = default;

void ABG_Sun::set_spike(double angle, double length)
{
    m_spikes.push_back(SunSpike{angle, length, std::cos(angle), std::sin(angle)});
    survey_spikes();
}

// Prepares the two shortcuts of in_spike: the radius beyond which no spike reaches, and whether
// the angles can be searched by halves. Lengths 1 and 3 with a spike radius of 2 give a reach of
// 6.
void ABG_Sun::survey_spikes()
{
    m_spike_reach = 0.0;
    m_spikes_ascend = true;
    for (size_t i = 0; i < m_spikes.size(); ++i)
    {
        const double L = m_spikes[i].length * m_spike_radius;
        if (L > m_spike_reach)
            m_spike_reach = L;
        // Equal angles still count as ascending; a NaN angle fails the comparison and sends
        // in_spike to the linear search.
        if (i > 0 && !(m_spikes[i - 1].angle <= m_spikes[i].angle))
            m_spikes_ascend = false;
    }
}

ABE* ABG_Sun::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    auto* copy = new ABG_Sun(*this);
    copy->setOwner(nullptr);
    copy->m_frame = SunFrame::Of(m_dir);
    // The spikes are added again one by one, so their cosines, sines and the survey are computed
    // afresh from angle and length.
    copy->clear_spikes();
    for (const SunSpike& s : m_spikes)
        copy->set_spike(s.angle, s.length);
    return copy;
}

unsigned ABG_Sun::SizeOf() const
{
    // The size grows with each spike, so a buffer for Pack must be measured after the last
    // set_spike.
    return PackedHead + PackedSpike * unsigned(m_spikes.size());
}

int ABG_Sun::Pack(char* out) const
{
    PackWriter w(out);
    packBase(w);
    PutVector(w, m_dir);
    PutSunColor(w, m_disk_color);
    PutSunColor(w, m_halo_color);
    for (double v : {m_disk_rx, m_disk_ry, m_halo_rx, m_halo_ry, m_halo_alpha, m_soft_edge,
                     m_spike_radius, m_spike_width, m_opacity_coeff})
        w.put(v);
    w.put(int32_t(m_spikes.size()));
    for (const SunSpike& s : m_spikes)
    {
        w.put(s.angle);
        w.put(s.length);
        w.put(s.cos_angle);
        w.put(s.sin_angle);
    }
    return int(w.written());
}

int ABG_Sun::Unpack(char* in, ABS_C* body)
{
    return int(UnpackChecked(in, LONG_MAX, body));
}

long ABG_Sun::UnpackChecked(const char* in, long available, ABS_C*)
{
    PackReader r(in, available);
    ABG_Sun f;
    int32_t n = 0;
    if (!f.unpackBase(r) || !GetVector(r, f.m_dir) || !GetSunColor(r, f.m_disk_color) ||
        !GetSunColor(r, f.m_halo_color))
        return -1;
    for (double* v : {&f.m_disk_rx, &f.m_disk_ry, &f.m_halo_rx, &f.m_halo_ry, &f.m_halo_alpha,
                      &f.m_soft_edge, &f.m_spike_radius, &f.m_spike_width, &f.m_opacity_coeff})
        if (!r.get(*v))
            return -1;
    // The count is checked against the bytes left before it sizes the vector, so a large count in
    // a short input is refused without allocating. It also lets the loop below read without
    // testing each value.
    if (!r.get(n) || n < 0 || n > r.left() / long(PackedSpike))
        return -1;
    f.m_spikes.resize(size_t(n));
    for (SunSpike& s : f.m_spikes)
    {
        r.get(s.angle);
        r.get(s.length);
        r.get(s.cos_angle);
        r.get(s.sin_angle);
    }
    f.m_frame = SunFrame::Of(f.m_dir);
    f.survey_spikes();
    return adopt(*this, f, r.read());
}

// Projects the ray on two axes across the sun's direction, scaled by 10. The first coordinate runs
// upward and the second horizontally, so a spike of angle 0 points up. The horizontal one is
// multiplied by ry / rx, which makes the elliptical disk round here. For a sun at (1, 0, 0), a ray
// with a z of 0.1 and no y lands at (1, 0).
Vector2D ABG_Sun::get_disk_coord(const Vector3D& w) const
{
    Vector3D t = Vector3D(0, 0, 1) * m_dir;
    if (t.length() < kSunTiny)
        t = Vector3D(0, 1, 0);
    else
        t.normalize();
    const Vector3D s = m_dir * t;
    return Vector2D(10 * (s & w), 10 * (t & w) * m_disk_ry / m_disk_rx);
}

bool ABG_Sun::in_spike(const Vector2D& p, double& out) const
{
    const long n = long(m_spikes.size());
    if (n == 0)
        return true;
    const double r = Vector2D::norm(p);
    // The centre has no angle, and p.x / r below would divide by zero; it counts as fully on a
    // spike.
    if (r < kSunTiny)
    {
        out = 1.0;
        return true;
    }
    // Beyond every spike's length nothing is on a spike.
    if (!(r < m_spike_reach))
    {
        out = 0.0;
        return false;
    }
    // acos covers half a turn only, so the sign of p.y chooses the half and phi runs from 0 to 2
    // pi.
    double phi = Math::acos(p.x / r);
    if (p.y < 0)
        phi = 2 * std::numbers::pi - phi;
    // The first spike after phi (0 when none); ascending angles are
    // searched by halves.
    long k = 0;
    if (phi > m_spikes[0].angle)
    {
        if (m_spikes_ascend)
        {
            // The first spike was tested above, so the search starts at the second. With angles 0,
            // 1 and 2, a phi of 1.5 gives k = 2, and 2.5 wraps round to k = 0.
            auto after = std::upper_bound(m_spikes.begin() + 1, m_spikes.end(), phi,
                                          [](double a, const SunSpike& s) { return a < s.angle; });
            k = after == m_spikes.end() ? 0 : long(after - m_spikes.begin());
        }
        else
            for (long i = 1; i < n; ++i)
                if (phi < m_spikes[size_t(i)].angle)
                {
                    k = i;
                    break;
                }
    }
    double prod = 1.0;
    for (long j = k - kSpikeReach; j <= k + kSpikeReach; ++j)
    {
        // The remainder of a negative j is negative or zero in C++, hence the added n: j = -5 with
        // 8 spikes gives index 3.
        const SunSpike& s = m_spikes[size_t(((j % n) + n) % n)];
        const double L = s.length * m_spike_radius;
        if (!(r < L))
            continue;
        // c is the distance along the spike's axis. A spike leaves the centre on one side only, so
        // points with no positive c are behind it.
        const double c = s.cos_angle * p.x + s.sin_angle * p.y;
        if (!(c >= kSunTiny))
            continue;
        const double dist = Vector2D::norm(Vector2D(c * s.cos_angle - p.x, c * s.sin_angle - p.y));
        // The width grows with the square of the length, so a spike twice as long is four times as
        // wide.
        const double W = m_spike_width * s.length * s.length;
        if (!(dist < W))
            continue;
        // a falls toward the tip and b toward the sides. On the axis halfway out, a = 0.25 and b =
        // 1, so the factor is 1 - 0.0625 = 0.9375. Multiplying the factors lets overlapping spikes
        // strengthen each other without passing 1.
        const double a = (1 - r / L) * (1 - r / L);
        const double b = smooth(1 - dist / W);
        prod *= 1 - a * a * b * b;
    }
    out = 1 - prod;
    return prod < 1 - kSunTiny;
}

void ABG_Sun::slp_at_dir(const Projector& projector, SurfaceLocalParameters& s)
{
    s.output.depth = float(m_depth);
    const Vector3D w = WorldRay(projector, s);
    double a0, a1, a2;
    light_angles(w, a0, a1, a2);
    const double h = a1;
    // Passing through float drops the low bits of v; without it, pixels at the edges of the disk
    // could change slightly.
    const double v = double(float(0.5 - a2));
    const double rho2 = (h / m_disk_rx) * (h / m_disk_rx) + (v / m_disk_ry) * (v / m_disk_ry);
    // The rim is measured on the squared radius: a soft edge of 0.36 starts it at 0.64, which is
    // 0.8 of the way out. With spikes it starts at 0.2, about 0.45 of the way out.
    const double e = 1 - (m_spikes.empty() ? m_soft_edge : kSpikedSoftEdge);
    if (rho2 < e)
    {
        s.output.opacity = 1.0f;
        s.output.color = m_disk_color;
    }
    else if (rho2 < 1)
    {
        // The rim leads from the solid disk to the halo's inner value, so the two meet without a
        // step. Halfway, with a halo alpha of 0.4, the opacity is 0.5 + 0.5 * 0.4 = 0.7.
        const double f = smooth(ramp01(rho2, e, 1));
        s.output.opacity = float((1 - f) + f * m_halo_alpha);
        s.output.color = Mix(m_disk_color, m_halo_color, f);
    }
    else
    {
        const double r2 = h * h + v * v;
        if (r2 >= kSunTiny)
        {
            // P and Q are the squared cosine and sine of the point's direction from the centre.
            // They give the radius of each ellipse in that direction, so the fade runs from the
            // disk's edge to the halo's edge along one line.
            const double P = h * h / r2, Q = v * v / r2;
            const double inner =
                1 / std::sqrt(P / (m_disk_rx * m_disk_rx) + Q / (m_disk_ry * m_disk_ry));
            double outer = 1 / std::sqrt(P / (m_halo_rx * m_halo_rx) + Q / (m_halo_ry * m_halo_ry));
            // Also taken when the halo is smaller than the disk; it keeps the division below from
            // a zero or negative width.
            if (outer - inner < kSunTiny)
                outer = kThinHalo * inner;
            const double t = clamp01((std::sqrt(r2) - inner) / (outer - inner));
            s.output.opacity = float(m_halo_alpha * (1 - smooth(t)));
            s.output.color = m_halo_color;
        }
    }
    double g = 0.0;
    if (!m_spikes.empty() && m_opacity_coeff > kSunTiny && in_spike(get_disk_coord(w), g))
    {
        const double k = g * m_opacity_coeff;
        // The spike covers part of what the disk or halo left open: k = 0.5 over an opacity of 0.4
        // gives 1 - 0.5 * 0.6 = 0.7.
        s.output.opacity = float(1 - (1 - k) * (1 - s.output.opacity));
        s.output.color = Mix(s.output.color, m_disk_color, k);
    }
}

// --- the halo -----------------------------------------------------------------------------

ABG_Halo::ABG_Halo(GClassID id) : ABE_Kind(id) {}

ABG_Halo::ABG_Halo(TGSNumber<double, 1> depth, int mix_mode, const Vector3D& dir,
                   const GFColor& color, double disk_rx, double disk_ry, double halo_rx,
                   double halo_ry, double halo_alpha, double soft_edge)
    : ABE_Kind(depth, mix_mode), m_dir(dir.normalized()), m_color(color), m_disk_rx(disk_rx),
      m_disk_ry(disk_ry), m_halo_rx(halo_rx), m_halo_ry(halo_ry), m_halo_alpha(halo_alpha),
      m_soft_edge(soft_edge), m_frame(SunFrame::Of(m_dir))
{
}

ABG_Halo::~ABG_Halo() = default;

ABE* ABG_Halo::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    auto* copy = new ABG_Halo(*this);
    copy->setOwner(nullptr);
    copy->m_frame = SunFrame::Of(m_dir);
    return copy;
}

unsigned ABG_Halo::SizeOf() const
{
    return PackedSize;
}

int ABG_Halo::Pack(char* out) const
{
    PackWriter w(out);
    packBase(w);
    PutVector(w, m_dir);
    PutSunColor(w, m_color);
    for (double v : {m_disk_rx, m_disk_ry, m_halo_rx, m_halo_ry, m_halo_alpha, m_soft_edge})
        w.put(v);
    return int(w.written());
}

int ABG_Halo::Unpack(char* in, ABS_C* body)
{
    return int(UnpackChecked(in, LONG_MAX, body));
}

long ABG_Halo::UnpackChecked(const char* in, long available, ABS_C*)
{
    PackReader r(in, available);
    ABG_Halo f;
    if (!f.unpackBase(r) || !GetVector(r, f.m_dir) || !GetSunColor(r, f.m_color))
        return -1;
    // The bytes carry no field names, so this order has to match the one in Pack.
    for (double* v :
         {&f.m_disk_rx, &f.m_disk_ry, &f.m_halo_rx, &f.m_halo_ry, &f.m_halo_alpha, &f.m_soft_edge})
        if (!r.get(*v))
            return -1;
    f.m_frame = SunFrame::Of(f.m_dir);
    return adopt(*this, f, r.read());
}

void ABG_Halo::slp_at_dir(const Projector& projector, SurfaceLocalParameters& s)
{
    s.output.depth = float(m_depth);
    double a0, a1, a2;
    light_angles(WorldRay(projector, s), a0, a1, a2);
    const double x = a1 / m_disk_rx, y = (0.5 - a2) / m_disk_ry;
    const double rho = std::sqrt(x * x + y * y);
    const double e = 1 - m_soft_edge;
    // The outer edge in units of the disk's radius, taken from the vertical radii and used in all
    // directions. A disk with no height gives 0, which leaves no fading part.
    const double F = m_disk_ry > kSunTiny ? m_halo_ry / m_disk_ry : 0.0;
    if (rho < e)
    {
        s.output.opacity = float(m_halo_alpha);
        s.output.color = m_color;
    }
    else if (rho < F)
    {
        // With a soft edge of 0.2 and F = 3, the fade runs from 0.8 to 3, so a rho of 1.9 is
        // halfway and gets half of m_halo_alpha.
        s.output.opacity = float((1 - smooth(ramp01(rho, e, F))) * m_halo_alpha);
        s.output.color = m_color;
    }
    else
        s.output.opacity = 0.0f;
}
