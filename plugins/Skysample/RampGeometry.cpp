#include "plugins/Skysample/RampGeometry.h"

#include "plugins/Skysample/PackedBytes.h"

#include "math/Matrix3D.h"
#include "render/SurfaceParameters.h"

#include <climits>
#include <cmath>
#include <memory>

using namespace skysample;

namespace
{
constexpr double kRampTiny = 1e-12;
/// An opacity from which the layer hides what lies behind it.
constexpr double kOpaque = 0.9999;
} // namespace

ABG_RampLayer::ABG_RampLayer()
{
    default_ramp();
}

ABG_RampLayer::ABG_RampLayer(GClassID id) : ABE_Kind(id)
{
    default_ramp();
}

void ABG_RampLayer::default_ramp()
{
    m_ramp.insert(new OrderedColor(RGB_Color(100, 160, 220), 0.0));
    m_ramp.insert(new OrderedColor(RGB_Color(40, 60, 130), 1.0));
}

ABG_RampLayer::ABG_RampLayer(TGSNumber<double, 1> depth, int mix_mode, float mixture_param,
                             float horizont_cos, float bank_angle, float bank_azimuth, float alpha,
                             bool linear, const ColorRamp& ramp)
    : ABE_Kind(depth, mix_mode), m_mixture_param(mixture_param), m_horizont_cos(horizont_cos),
      m_bank_angle(bank_angle), m_bank_azimuth(bank_azimuth), m_alpha(alpha), m_linear(linear),
      m_ramp(ramp)
{
    derive();
}

void ABG_RampLayer::derive()
{
    const Vector3D axis(std::cos(double(m_bank_azimuth)), std::sin(double(m_bank_azimuth)), 0.0);
    m_bank_turn = Matrix3D::rot(axis, m_bank_angle);
}

ABG_RampLayer::ABG_RampLayer(const ABG_RampLayer& other) = default;
ABG_RampLayer& ABG_RampLayer::operator=(const ABG_RampLayer& other) = default;
ABG_RampLayer::~ABG_RampLayer() = default;

ABE* ABG_RampLayer::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    auto* copy = new ABG_RampLayer(*this);
    copy->setOwner(nullptr);
    return copy;
}

unsigned ABG_RampLayer::SizeOf() const
{
    return PackedHead + PackedColor * unsigned(m_ramp.getCount());
}

int ABG_RampLayer::Pack(char* out) const
{
    PackWriter w(out);
    packBase(w);
    w.put(m_mixture_param);
    w.put(m_horizont_cos);
    w.put(m_bank_angle);
    w.put(m_bank_azimuth);
    w.put(m_alpha);
    w.putBool(m_linear);
    const int32_t n = int32_t(m_ramp.getCount());
    w.put(n);
    for (int32_t i = 0; i < n; ++i)
    {
        const OrderedColor* c = m_ramp.at(i);
        w.put(c->color.red);
        w.put(c->color.green);
        w.put(c->color.blue);
        w.put(c->position);
    }
    return int(w.written());
}

int ABG_RampLayer::Unpack(char* in, ABS_C* body)
{
    return int(UnpackChecked(in, LONG_MAX, body));
}

long ABG_RampLayer::UnpackChecked(const char* in, long available, ABS_C*)
{
    PackReader r(in, available);
    ABG_RampLayer fresh;
    int32_t n = 0;
    if (!fresh.unpackBase(r) || !r.get(fresh.m_mixture_param) || !r.get(fresh.m_horizont_cos) ||
        !r.get(fresh.m_bank_angle) || !r.get(fresh.m_bank_azimuth) || !r.get(fresh.m_alpha) ||
        !r.getBool(fresh.m_linear) || !r.get(n))
        return -1;
    if (n < 0 || n > r.left() / long(PackedColor))
        return -1;
    fresh.m_ramp.free_all();
    fresh.m_ramp.setLimit(n);
    for (int32_t i = 0; i < n; ++i)
    {
        unsigned char red = 0, green = 0, blue = 0;
        double position = 0.0;
        r.get(red);
        r.get(green);
        r.get(blue);
        r.get(position);
        auto c = std::make_unique<OrderedColor>(RGB_Color(red, green, blue), position);
        // A position met before keeps its first colour.
        if (fresh.m_ramp.at(fresh.m_ramp.insert(c.get())) == c.get())
            c.release();
    }
    fresh.derive();
    return adopt(*this, fresh, r.read());
}

bool ABG_RampLayer::isTransparent() const
{
    return !(double(m_alpha) >= kOpaque);
}

double ABG_RampLayer::spatial_parameter(const Vector3D& v) const
{
    const double s = v.z / v.length();
    if (m_horizont_cos == 1.0f)
        return s > 1.0 ? 1.0 : 0.0;
    return clamp01((s - m_horizont_cos) / (1.0 - m_horizont_cos));
}

GFColor ABG_RampLayer::color_at(double b) const
{
    const long n = m_ramp.getCount();
    if (n == 0)
        return GFColor();
    const GFColor first(m_ramp.at(0)->color);
    if (b < kRampTiny || n < 2)
        return first;
    auto within = [this, b](long i)
    { return m_ramp.at(i - 1)->position < b && b <= m_ramp.at(i)->position; };
    long i = n - 1;
    if (!within(i))
    {
        i = 1;
        while (i < n && !within(i))
            ++i;
        if (i == n)
            return first;
    }
    const double p0 = m_ramp.at(i - 1)->position, p1 = m_ramp.at(i)->position;
    const float w = p1 - p0 > kRampTiny ? float((b - p0) / (p1 - p0)) : 0.0f;
    const GFColor c0(m_ramp.at(i - 1)->color), c1(m_ramp.at(i)->color);
    return GFColor(w * c1.red + (1 - w) * c0.red, w * c1.green + (1 - w) * c0.green,
                   w * c1.blue + (1 - w) * c0.blue);
}

void ABG_RampLayer::slp_at_dir(const Projector&, SurfaceLocalParameters& s)
{
    s.output.depth = float(m_depth);
    const Vector3D d = -s.eye_direction;
    const Vector3D v = m_bank_turn & d;
    const double t = spatial_parameter(v);
    double b = m_mixture_param == 0.0f ? (t > 0.0 ? 1.0 : 0.0) : clamp01(t / m_mixture_param);
    if (!m_linear)
        b = smooth(b);
    s.output.opacity = m_alpha;
    s.output.color = color_at(b);
}
