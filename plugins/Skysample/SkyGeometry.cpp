/*
 * Turns a pixel's line of sight into a background sample. getABV fills a sample with the pixel's
 * eye direction, passes it to the virtual slp_at_dir, where a derived layer puts its own formula,
 * and wraps the resulting depth, opacity and colour in the sample class of the mix mode. The free
 * functions and SunFrame are the maths such formulas share. Packing starts with packBase, and
 * unpackBase reads the same order into a temporary object that adopt then copies over the real
 * one.
 */
#include "plugins/Skysample/SkyGeometry.h"

#include "plugins/Skysample/PackedBytes.h"

#include "math/Projector.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/SurfaceParameters.h"

#include <climits>
#include <cmath>
#include <numbers>

using namespace skysample;

namespace
{
/// Lengths at or below this are taken for zero.
constexpr double kTiny = 1e-12;
constexpr float kFarDepth = 3.4028235e38f;
} // namespace

// --- helpers ------------------------------------------------------------------------------

double skysample::clamp01(double t)
{
    if (t > 1.0)
        return 1.0;
    return t > 0.0 ? t : 0.0;
}

double skysample::smooth(double t)
{
    t = clamp01(t);
    return t * t * (3.0 - 2.0 * t);
}

double skysample::ramp01(double value, double low, double high)
{
    if (high == low)
        return value > low ? 1.0 : 0.0;
    // low may lie above high, which turns the ramp round: value 2 between low 3 and high 1 gives
    // (2 - 3) / (1 - 3) = 0.5.
    return clamp01((value - low) / (high - low));
}

SunFrame SunFrame::Of(const Vector3D& direction)
{
    SunFrame f;
    f.X = direction.normalized();
    Vector3D t = Vector3D(0, 0, 1) * f.X;
    // A direction straight up or down has no horizontal normal, so +Y stands in. For (0, 0, 1) the
    // frame becomes X = (0, 0, 1), Y = (0, 1, 0), Z = (-1, 0, 0).
    if (t.length() < kTiny)
        t = Vector3D(0, 1, 0);
    else
        t.normalize();
    f.Z = f.X * t;
    f.Y = f.Z * f.X;
    return f;
}

void SunFrame::angles(const Vector3D& ray, double& a0, double& a1, double& a2) const
{
    const Vector3D n = ray.normalized();
    a0 = (X ^ n) / std::numbers::pi;
    a2 = (Z ^ n) / std::numbers::pi;
    // q is the ray with its part along Z removed, so a1 measures the turn about Z alone. A ray
    // along Z leaves nothing to measure and keeps a1 at 0; a ray along X gives a0 = 0, a1 = 0 and
    // a2 = 0.5.
    Vector3D q = n - Z * (n & Z);
    a1 = 0.0;
    if (q.length() < kTiny)
        return;
    q.normalize();
    a1 = (X ^ q) / std::numbers::pi;
    if ((q & Y) < 0.0)
        a1 = -a1;
}

Vector3D skysample::WorldRay(const Projector& projector, const SurfaceLocalParameters& sample)
{
    return projector.fromLocalToWorld().forward() & (-sample.eye_direction);
}

// --- the base -----------------------------------------------------------------------------

ABG_SkyLayer::ABG_SkyLayer(GClassID id) : ABE_Kind(id) {}

ABG_SkyLayer::ABG_SkyLayer(TGSNumber<double, 1> depth, int mix_mode)
    : m_depth(depth), m_mix_mode(mix_mode)
{
}

ABG_SkyLayer::~ABG_SkyLayer() = default;

ABE* ABG_SkyLayer::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    auto* copy = new ABG_SkyLayer(*this);
    copy->setOwner(nullptr);
    return copy;
}

unsigned ABG_SkyLayer::SizeOf() const
{
    return PackedSize;
}

void ABG_SkyLayer::packBase(PackWriter& out) const
{
    out.put(double(m_depth));
    out.put(int32_t(m_mix_mode));
}

bool ABG_SkyLayer::unpackBase(PackReader& in)
{
    // Both values are read before either member is set, so a short input leaves the base as it
    // was.
    double depth = 0.0;
    int32_t mix = 0;
    if (!in.get(depth) || !in.get(mix))
        return false;
    m_depth = depth;
    m_mix_mode = mix;
    return true;
}

int ABG_SkyLayer::Pack(char* out) const
{
    PackWriter w(out);
    packBase(w);
    return int(w.written());
}

int ABG_SkyLayer::Unpack(char* in, ABS_C* body)
{
    return int(UnpackChecked(in, LONG_MAX, body));
}

long ABG_SkyLayer::UnpackChecked(const char* in, long available, ABS_C*)
{
    PackReader r(in, available);
    ABG_SkyLayer fresh;
    if (!fresh.unpackBase(r))
        return -1;
    return adopt(*this, fresh, r.read());
}

void ABG_SkyLayer::slp_at_dir(const Projector&, SurfaceLocalParameters& s)
{
    s.output.opacity = 0.0f;
    s.output.color = GFColor();
}

ABV_C* ABG_SkyLayer::getABV(long x, long y, const Projector& projector,
                            FixedAlloc::PoolManagerRegistry* registry)
{
    SurfaceLocalParameters s;
    s.output.x = x;
    s.output.y = y;
    s.output.depth = kFarDepth;
    s.output.opacity = 1.0f;
    // Points from the pixel to the focus, against the line of sight; formulas negate it to get the
    // ray.
    s.eye_direction =
        (projector.focusLocalPoint() - projector.pixelToLocal(int32_t(x), int32_t(y))).normalized();
    slp_at_dir(projector, s);
    // The test is negated so that a NaN opacity also gives no sample.
    if (!(s.output.opacity > 0.0f))
        return nullptr;
    switch (m_mix_mode)
    {
    case MixAdd:
        return ABV_M_ADD::create(registry, s.output.depth, s.output.opacity, s.output.color);
    case MixMax:
        return ABV_M_MAX::create(registry, s.output.depth, s.output.opacity, s.output.color);
    default:
        return ABV_C::create(registry, s.output.depth, s.output.opacity, s.output.color);
    }
}

void ABG_SkyLayer::OnDraw(A_Buffer* buffer, float threshold)
{
    if (!buffer)
        return;
    // For a layer at depth 1000 this is 2002.
    const float behind = float((double(m_depth) + 1.0) * 2.0);
    {
        // Readers apply the backgrounds pixel by pixel: they wait while the
        // depths change.
        GSWMRWriteLock lock(buffer->getABGsGuard());
        const long n = buffer->getABGsCount();
        for (long i = 0; i < n; ++i)
        {
            ABG_C* g = buffer->getABG(i);
            // The class id must match before the cast below; null entries and other backgrounds
            // are passed over.
            if (!g || g->classID() != ABG_ZBuffer::classIDRef())
                continue;
            auto* z = static_cast<ABG_ZBuffer*>(g);
            Z_Buffer& depths = z->getZBuffer();
            const long w = depths.get_width(), h = depths.get_height();
            for (long yy = 0; yy < h; ++yy)
                for (long xx = 0; xx < w; ++xx)
                    if (depths.GetDepth(xx, yy) >= threshold)
                        depths.SetDepth(xx, yy, behind);
            z->updateDepths();
        }
    }
    buffer->updateABGs();
}
