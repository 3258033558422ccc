/*
 * Blurs a rendered picture in place by depth, scattering each source pixel over its neighbours
 * instead of gathering from them. postprocess drives the pass: GetPointLocation picks a pixel's
 * zone, GetDistance and transitionKernel give the kernel of the two intermediate zones, and colour
 * and weight sums build up in ring buffers until no later source row can reach a row, which is
 * then written. The kernel cache must have its step, limit and slots set before transitionKernel
 * runs, and it lives for one pass. read and write stream the parameters and tracks in one shared
 * order, so a change to either needs the other.
 */
#include "scene3d/cameras/CameraFocusEffectFilter.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "render/Z_Buffer.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <cmath>

G3D_IMPLEMENT_ANIMATABLE_META(CameraFocusEffectFilter, GRenderingFilter,
                              &::GDefaultBuilder<CameraFocusEffectFilter>)

namespace
{
constexpr uint8_t kFocusVersion = 2;
// Bounds the ring buffers as well as the blur: at most 2 * 127 + 1 = 255 rows are held at once.
constexpr int kMaxRadius = 127;
constexpr double kMaxTransition = 10000.0;

// exp(−(i² + j²) / 2σ²) / (σ √(2π)); the distance of offsets (i, j) is
// their Euclidean length (the larger one when the other is 0).
double Gauss(int i, int j, double sigma)
{
    // Weights need not sum to 1, since writeRow divides by the weight collected. The factor
    // 1/sigma still matters where kernels of different radius meet: at offset 0, sigma 1 gives
    // about 0.40 and sigma 2 about 0.20, so the sharper source counts for more.
    const double d2 = double(i) * i + double(j) * j;
    return std::exp(-d2 / (2.0 * sigma * sigma)) / (sigma * std::sqrt(2.0 * M_PI));
}

unsigned char ToByte(float v)
{
    // Written as a negated test so that NaN also gives 0. Both range checks come before the cast,
    // which would be undefined for values outside a byte; in between, halves round up (127.5
    // becomes 128).
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return (unsigned char)(v + 0.5f);
}
} // namespace

// Holds one quadrant of a symmetric kernel. Offsets run from -t to t and are looked up by absolute
// value, with a row stride of t + 1.
struct CameraFocusEffectFilter::Kernel
{
    int t = 0;
    // (t + 1)² weights, row i (|dy|) by column j (|dx|).
    std::vector<float> w;
};

// The tracks bind to this object through its getters and setters. The plain parameters are
// declared before them in the class, so they already hold their defaults when the tracks are
// built.
CameraFocusEffectFilter::CameraFocusEffectFilter()
    : GRenderingFilter(NormalClass),
      m_destinationTrack(*this, "CameraFocusEffectFilter_m_destination_track",
                         TrackAccessors<&CameraFocusEffectFilter::get_destination,
                                        &CameraFocusEffectFilter::set_destination>()),
      m_inFocusTrack(*this, "CameraFocusEffectFilter_m_InFocusInterval_track",
                     TrackAccessors<&CameraFocusEffectFilter::get_InFocusInterval,
                                    &CameraFocusEffectFilter::set_InFocusInterval>()),
      m_powerTrack(*this, "CameraFocusEffectFilter_m_EffectPowerCoeff_track",
                   TrackAccessors<&CameraFocusEffectFilter::get_EffectPowerCoeff,
                                  &CameraFocusEffectFilter::set_EffectPowerCoeff>()),
      m_maxDistanceTrack(*this, "CameraFocusEffectFilter_m_MaxDistance_track",
                         TrackAccessors<&CameraFocusEffectFilter::get_MaxDistance,
                                        &CameraFocusEffectFilter::set_MaxDistance>()),
      m_farZoneTrack(*this, "CameraFocusEffectFilter_m_FarIntermediateZone_track",
                     TrackAccessors<&CameraFocusEffectFilter::get_FarInterZone,
                                    &CameraFocusEffectFilter::set_FarInterZone>()),
      m_nearZoneTrack(*this, "CameraFocusEffectFilter_m_NearIntermediateZone_track",
                      TrackAccessors<&CameraFocusEffectFilter::get_NearInterZone,
                                     &CameraFocusEffectFilter::set_NearInterZone>())
{
}

// Defined here, not in the header, because destroying the cached unique_ptr objects needs the
// complete Kernel type.
CameraFocusEffectFilter::~CameraFocusEffectFilter() = default;

void CameraFocusEffectFilter::write(opstream& os)
{
    os.writeByte(kFocusVersion);
    GRenderingFilter::write(os);
    os << m_destination << m_inFocusInterval << m_power;
    os << m_destinationTrack << m_inFocusTrack << m_powerTrack;
    os << m_maxDistance;
    os << m_maxDistanceTrack;
    os.writeDWord(uint32_t(int32_t(m_ignoreMaxDistance)));
    os << m_farInterZone << m_nearInterZone;
    os << m_farZoneTrack << m_nearZoneTrack;
}

void CameraFocusEffectFilter::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    // A record newer than this code is refused before its fields are read, as their layout is
    // unknown here.
    if (version > kFocusVersion)
        throw OldVersionOfClass_Exception(version, "CameraFocusEffectFilter");
    GRenderingFilter::read(is);
    const double scale = GSUSInfo::InputScale();
    // Values go through locals and setters, so a stored negative interval becomes 0 and a stored
    // power of 0 becomes 1e-6. Lengths take the input scale; the power is a radius in pixels and
    // does not.
    double destination = 0, interval = 0, power = 0;
    is >> destination >> interval >> power;
    is.check();
    set_destination(destination * scale);
    set_InFocusInterval(interval * scale);
    set_EffectPowerCoeff(power);
    is >> m_destinationTrack >> m_inFocusTrack >> m_powerTrack;
    // Older records lack the later fields, and the object then keeps the values it already has:
    // the maximum distance for version 0, the ignore flag and zone widths for versions 0 and 1.
    if (version >= 1)
    {
        double maximum = 0;
        is >> maximum;
        is.check();
        set_MaxDistance(maximum * scale);
        is >> m_maxDistanceTrack;
    }
    if (version >= 2)
    {
        const int32_t ignore = int32_t(is.readDWord());
        double farZone = 0, nearZone = 0;
        is >> farZone >> nearZone;
        is.check();
        m_ignoreMaxDistance = ignore;
        set_FarInterZone(farZone * scale);
        set_NearInterZone(nearZone * scale);
        is >> m_farZoneTrack >> m_nearZoneTrack;
    }
    is.check();
}

// The order of the tests settles shared borders. With D = 500, I = 1000 and both zones 100: 400 is
// NearBlur, 450 and 500 are NearIntermediate, 1000 is InFocus, 1500 and 1600 are FarIntermediate,
// 1601 is FarBlur. With an interval of 0, depth D itself counts as near.
CameraFocusEffectFilter::Zone CameraFocusEffectFilter::GetPointLocation(double d) const
{
    const double D = m_destination, I = m_inFocusInterval;
    if (!m_ignoreMaxDistance && d > m_maxDistance)
        return InFocus;
    if (d <= D - m_nearInterZone)
        return NearBlur;
    if (d <= D)
        return NearIntermediate;
    if (D + I <= d && d <= D + I + m_farInterZone)
        return FarIntermediate;
    if (d < D + I)
        return InFocus;
    return FarBlur;
}

// Measured from the in-focus side of the zone, so the blur grows away from focus: with D = 500 and
// I = 1000, depth 1530 gives 30 and depth 450 gives 50.
double CameraFocusEffectFilter::GetDistance(double d) const
{
    double r = 0;
    switch (GetPointLocation(d))
    {
    case FarIntermediate:
        r = std::fabs(d - m_destination - m_inFocusInterval);
        break;
    case NearIntermediate:
        r = std::fabs(d - m_destination);
        break;
    default:
        break;
    }
    return std::min(r, kMaxTransition);
}

int CameraFocusEffectFilter::GetRadius() const
{
    if (!(m_power > 0))
        return 0;
    // Tested before the conversion, so a huge power cannot overflow the int.
    if (m_power + 0.5 >= kMaxRadius)
        return kMaxRadius;
    return int(m_power + 0.5);
}

// The reference stays valid through the pass because m_kernels is not resized while pixels are
// spread. For power 4, distance 50 and zone 100, r is 2; with a step of 1/16 the key is 32, sigma
// is 4/3 and t is 2.
const CameraFocusEffectFilter::Kernel& CameraFocusEffectFilter::transitionKernel(double r)
{
    // Radii are cached in steps of m_kernelStep; a radius of (nearly) 0,
    // or none at all (a zone of width 0), keeps the pixel with weight 1.
    long key = std::isfinite(r) && r > 0 ? std::lround(r / m_kernelStep) : 0;
    key = std::min<long>(key, m_kernelLimit);
    std::unique_ptr<Kernel>& slot = m_kernels[size_t(key)];
    if (slot)
        return *slot;
    slot = std::make_unique<Kernel>();
    Kernel& k = *slot;
    if (key == 0)
    {
        k.w.assign(1, 1.0f);
        return k;
    }
    const double rq = double(key) * m_kernelStep;
    const double sigma = 2.0 * rq / 3.0;
    const int R = GetRadius();
    // The half width must not exceed R, because the ring holds just R rows on either side of the
    // source row.
    k.t = std::min(int(rq + 0.5), R);
    const int t = k.t, n = t + 1;
    k.w.assign(size_t(n) * n, 0.0f);
    for (int i = 0; i <= t; ++i)
        for (int j = 0; i + j <= t && j <= t; ++j)
            k.w[size_t(i) * n + j] = float(Gauss(j, i, sigma));
    // Beyond the diagonal the kernel is mirrored across it.
    for (int i = 0; i <= t; ++i)
        for (int j = t - i + 1; j <= t; ++j)
            k.w[size_t(i) * n + j] = k.w[size_t(t - j) * n + (t - i)];
    return k;
}

void CameraFocusEffectFilter::postprocess(Z_Buffer& buffer, const RFilterInfo&)
{
    if (is_turnoff())
        return;
    const long w = std::min<long>(buffer.PixelMap::get_width(), buffer.getRows());
    const long h = std::min<long>(buffer.PixelMap::get_height(), buffer.getCols());
    m_width = int(std::max<long>(w, 0));
    m_height = int(std::max<long>(h, 0));
    const int R = GetRadius();
    // With a radius of 0 every pixel reaches only itself: nothing changes.
    if (w <= 0 || h <= 0 || R == 0)
        return;

    const long n = 2L * R + 1;
    std::vector<float> colour(size_t(n * w) * 3, 0.0f);
    std::vector<float> weight(size_t(n * w), 0.0f);
    std::vector<double> depth(size_t(n * w), 0.0);
    // The second modulo keeps negative rows in range. With R = 4 and n = 9, row -4 maps to slot 5,
    // the slot that row 5 takes next.
    const auto slot = [n](long row) { return ((row % n) + n) % n; };
    const auto loadDepths = [&](long row)
    {
        double* d = &depth[size_t(slot(row) * w)];
        for (long x = 0; x < w; ++x)
            d[x] = row < h ? double(buffer.GetDepth(x, row)) : 0.0;
    };
    const auto emptyRow = [&](long row)
    {
        const long s = slot(row);
        std::fill_n(&colour[size_t(s * w) * 3], size_t(w) * 3, 0.0f);
        std::fill_n(&weight[size_t(s * w)], size_t(w), 0.0f);
        std::fill_n(&depth[size_t(s * w)], size_t(w), 0.0);
    };
    const auto writeRow = [&](long row)
    {
        const long s = slot(row);
        const float* c = &colour[size_t(s * w) * 3];
        const float* wt = &weight[size_t(s * w)];
        for (long x = 0; x < w; ++x)
        {
            if (!(wt[x] > 0.0f) || !std::isfinite(wt[x]))
                continue; // nothing reached it: the pixel stays
            const float k = 1.0f / wt[x];
            RGB_Color out(ToByte(c[3 * x] * k), ToByte(c[3 * x + 1] * k), ToByte(c[3 * x + 2] * k));
            buffer.SetPixel(x, row, out);
        }
    };

    // The full kernel, by |dy| and |dx|.
    const double sigma = 2.0 * m_power / 3.0;
    Kernel full;
    full.t = R;
    full.w.resize(size_t(R + 1) * (R + 1));
    for (int i = 0; i <= R; ++i)
        for (int j = 0; j <= R; ++j)
            full.w[size_t(i) * (R + 1) + j] = float(Gauss(i, j, sigma));

    // The step grows with the power to bound the cache. Power 4 gives a step of 1/16, a limit of
    // 65 and 66 slots; power 100 gives a step of about 0.195 and some 513 slots.
    m_kernels.clear();
    m_kernelStep = std::max(1.0 / 16.0, std::max(double(R), std::fabs(m_power)) / 512.0);
    m_kernelLimit = int(std::max(double(R), std::fabs(m_power)) / m_kernelStep) + 1;
    m_kernels.resize(size_t(m_kernelLimit) + 1);

    // Adds colour c to each neighbour whose depth is at least the threshold, which keeps a source
    // from bleeding over pixels in front of that depth. Columns are clipped once in advance: x = 1
    // with t = 4 starts at dx = -1.
    const auto spread = [&](long x, long y, const Kernel& k, double threshold, const float* c)
    {
        const int t = k.t, stride = t + 1;
        const long x0 = std::max<long>(-t, -x), x1 = std::min<long>(t, w - 1 - x);
        for (long dy = -t; dy <= t; ++dy)
        {
            const long row = y + dy;
            if (row < 0 || row >= h)
                continue;
            const long s = slot(row) * w;
            const double* d = &depth[size_t(s)];
            float* col = &colour[size_t(s) * 3];
            float* wt = &weight[size_t(s)];
            const float* kr = &k.w[size_t(std::labs(dy)) * stride];
            for (long dx = x0; dx <= x1; ++dx)
            {
                const long tx = x + dx;
                // The negated comparison also skips a NaN depth.
                if (!(d[tx] >= threshold))
                    continue;
                const float kw = kr[std::labs(dx)];
                col[3 * tx] += kw * c[0];
                col[3 * tx + 1] += kw * c[1];
                col[3 * tx + 2] += kw * c[2];
                wt[tx] += kw;
            }
        }
    };

    RenderingProgress progress(GString("Field of view filtering. Done %2.1lf%%."));
    // Row 0 spreads down to row R, so these depths must be in the ring before the loop starts.
    for (long row = 0; row <= R && row < h; ++row)
        loadDepths(row);
    const double D = m_destination, I = m_inFocusInterval;
    const double farStart = D + I + m_farInterZone;
    for (long y = 0; y < h; ++y)
    {
        const long s = slot(y) * w;
        for (long x = 0; x < w; ++x)
        {
            const double d = depth[size_t(s + x)];
            const RGB_Color pixel = buffer.GetPixel(x, y);
            const float c[3] = {float(pixel.red), float(pixel.green), float(pixel.blue)};
            switch (GetPointLocation(d))
            {
            case InFocus:
            {
                float* col = &colour[size_t(s + x) * 3];
                col[0] = c[0];
                col[1] = c[1];
                col[2] = c[2];
                weight[size_t(s + x)] = 1.0f;
                break;
            }
            // Near pixels spread over everything with a depth of 0 or more, sharp pixels included,
            // while far pixels reach just those at farStart or beyond, so the background does not
            // smear over the subject.
            case NearBlur:
                spread(x, y, full, 0.0, c);
                break;
            case FarBlur:
                spread(x, y, full, farStart, c);
                break;
            case NearIntermediate:
                spread(x, y, transitionKernel(m_power * GetDistance(d) / m_nearInterZone), d, c);
                break;
            // Spreads twice: a kernel sized by distance onto pixels at its own depth or behind,
            // then the full one onto the far zone, where the two sets of weights add up.
            case FarIntermediate:
                spread(x, y, transitionKernel(m_power * GetDistance(d) / m_farInterZone), d, c);
                spread(x, y, full, farStart, c);
                break;
            }
        }
        if (y % 10 == 0)
            progress.info(double(y + 1) / double(h));
        if (GTools::InterruptedByKey())
        {
            m_kernels.clear();
            return;
        }
        // Row y - R has now received its last contribution. Since R is at least 1 here, it was
        // already read as a source, so writing in place does not feed blurred colours back in.
        if (y >= R)
            writeRow(y - R);
        // Rows y - R and y + R + 1 share a slot, so the order is write, empty, load: emptying
        // later would wipe the new depths, and emptying earlier would lose the finished sums.
        emptyRow(y - R);
        if (y + R + 1 < h)
            loadDepths(y + R + 1);
    }
    // The loop ends with row h - 1 - R written; these are the remaining R rows, or the whole
    // picture when it has fewer than R rows.
    for (long row = std::max<long>(0, h - R); row < h; ++row)
        writeRow(row);
    m_kernels.clear();
}
