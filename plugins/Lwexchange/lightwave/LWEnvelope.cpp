// Envelope channels and their evaluation (see LWEnvelope.h).
#include "plugins/Lwexchange/lightwave/LWEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace LightWave
{
namespace
{
/// Halvings of a two-dimensional Bezier's parameter before the best so far
/// is taken.
constexpr int kMostHalvings = 60;
/// The longest span of frames that every frame fills.
constexpr int64_t kMostFilledFrames = 1 << 20;

/// How many spans a wrap passed, within the range of the integers.
int WrapCount(double v)
{
    // Tested first because converting a NaN or an out-of-range double to int is undefined; larger
    // counts are held at the limits.
    if (!std::isfinite(v))
        return 0;
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483647.0 ? -2147483647 : int(v);
}

/// A time wrapped into the keys' range, with the number of wraps.
double Wrap(double v, double lo, double hi, int* wraps)
{
    const double r = hi - lo;
    if (r == 0)
    {
        *wraps = 0;
        return lo;
    }
    // With keys from 0 to 2, v = 5 gives 5 - 2 * 2 = 1 and 2 wraps, and v = -1 gives 1 and -1
    // wraps. The half added below, away from zero, makes the truncation in WrapCount round to the
    // nearest whole number.
    const double wrapped = lo + v - r * std::floor(v / r);
    *wraps = -WrapCount((wrapped - v) / r + (wrapped > v ? 0.5 : -0.5));
    return wrapped;
}

/// The factor that scales a neighbour's tangent to a span; 0 for a
/// neighbour at the span's own time.
double SpanRatio(double spanLength, double widerLength)
{
    return widerLength != 0 ? spanLength / widerLength : 0;
}

/// A divisor of a two-dimensional Bezier handle.
double HandleRatio(double v, double divisor)
{
    // A handle with almost no time extent would give an endless slope; the fixed factor avoids
    // that division.
    return std::fabs(divisor) < 0.00001 ? v * 100000 : v / divisor;
}

// The curve between key number first and the key after it, which must exist. It refers to the
// channel's keys, so they must outlive it unchanged. The earlier key's shape decides the outgoing
// tangent, the later key's shape the incoming one and the way the span is interpolated.
class KeySpan
{
public:
    KeySpan(const std::vector<LWKey>& keys, size_t first) : m_keys(keys), m_i(first) {}

    const LWKey& k0() const { return m_keys[m_i]; }
    const LWKey& k1() const { return m_keys[m_i + 1]; }
    const LWKey* prev() const { return m_i > 0 ? &m_keys[m_i - 1] : nullptr; }
    const LWKey* next() const { return m_i + 2 < m_keys.size() ? &m_keys[m_i + 2] : nullptr; }

    // The tangent at the earlier key, as a change of value over the whole span rather than per
    // second. For TCB and linear keys with a previous key it is taken across both spans and scaled
    // to this one: linear keys 0, 10, 20 one second apart give 1/2 * (10 + 10) = 10.
    double outgoing() const
    {
        const LWKey &a = k0(), &b = k1();
        const double d = b.value - a.value, span = b.time - a.time;
        const LWKey* p = prev();
        switch (a.shape)
        {
        case LWKey::TCB:
        {
            const double t = a.params[0], c = a.params[1], bias = a.params[2];
            // With tension, continuity and bias all 0 both factors are 1, so between evenly spaced
            // keys the tangent is half the difference of the two neighbours' values.
            const double ka = (1 - t) * (1 + c) * (1 + bias), kb = (1 - t) * (1 - c) * (1 - bias);
            return p ? SpanRatio(span, b.time - p->time) * (ka * (a.value - p->value) + kb * d)
                     : kb * d;
        }
        case LWKey::Hermite:
        case LWKey::Bezier:
            return p ? a.params[4] * SpanRatio(span, b.time - p->time) : a.params[4];
        case LWKey::Linear:
            return p ? SpanRatio(span, b.time - p->time) * (a.value - p->value + d) : d;
        case LWKey::Bezier2D:
            return HandleRatio(a.params[3] * span, a.params[2]);
        default:
            return 0;
        }
    }

    // The counterpart of outgoing() at the later key, looking at the key after it; in the TCB
    // factors the signs of continuity are swapped.
    double incoming() const
    {
        const LWKey &a = k0(), &b = k1();
        const double d = b.value - a.value, span = b.time - a.time;
        const LWKey* n = next();
        switch (b.shape)
        {
        case LWKey::TCB:
        {
            const double t = b.params[0], c = b.params[1], bias = b.params[2];
            const double ka = (1 - t) * (1 - c) * (1 + bias), kb = (1 - t) * (1 + c) * (1 - bias);
            return n ? SpanRatio(span, n->time - a.time) * (kb * (n->value - b.value) + ka * d)
                     : ka * d;
        }
        case LWKey::Hermite:
        case LWKey::Bezier:
            return n ? b.params[3] * SpanRatio(span, n->time - a.time) : b.params[3];
        case LWKey::Linear:
            return n ? SpanRatio(span, n->time - a.time) * (n->value - b.value + d) : d;
        case LWKey::Bezier2D:
            return HandleRatio(b.params[1] * span, b.params[0]);
        default:
            return 0;
        }
    }

    /// The value at a time inside the span.
    double at(double t) const
    {
        const LWKey &a = k0(), &b = k1();
        // Times on a key are answered before the division below, which for a span of no length
        // would be 0 / 0.
        if (t == a.time)
            return a.value;
        if (t == b.time)
            return b.value;
        const double u = (t - a.time) / (b.time - a.time);
        switch (b.shape)
        {
        case LWKey::TCB:
        case LWKey::Hermite:
        case LWKey::Bezier:
        {
            // Hermite weights: at u = 0.5 they are 0.5 and 0.5 for the values, 0.125 and -0.125
            // for the tangents, so values 0 and 10 with both tangents 10 give 5.
            const double h2 = 3 * u * u - 2 * u * u * u, h1 = 1 - h2;
            const double h4 = u * u * u - u * u, h3 = h4 - u * u + u;
            return h1 * a.value + h2 * b.value + h3 * outgoing() + h4 * incoming();
        }
        case LWKey::Linear:
            return a.value + u * (b.value - a.value);
        case LWKey::Stepped:
            return a.value;
        case LWKey::Bezier2D:
            return bezier2d(t);
        default:
            return 0;
        }
    }

private:
    static double Cubic(const double p[4], double u)
    {
        const double c1 = 3 * (p[1] - p[0]);
        const double c2 = 3 * (p[2] - p[1]) - c1;
        const double c3 = p[3] - p[0] - c1 - c2;
        return p[0] + c1 * u + c2 * u * u + c3 * u * u * u;
    }

    double bezier2d(double t) const
    {
        const LWKey &a = k0(), &b = k1();
        // The earlier key supplies its own outgoing handle only if it is two-dimensional itself;
        // other shapes use those parameters differently, so the handle is set a third of the span
        // along.
        const bool own = a.shape == LWKey::Bezier2D;
        const double times[4] = {a.time,
                                 own ? a.time + a.params[2] : a.time + (b.time - a.time) / 3,
                                 b.time + b.params[0], b.time};
        const double values[4] = {a.value, own ? a.value + a.params[3] : a.value + a.params[1] / 3,
                                  b.value + b.params[1], b.value};
        // The curve's parameter at the time, by halving; a curve that does
        // not come near the time (crossing handles) stops after a bounded
        // number of halvings with the best parameter so far.
        double lo = 0, hi = 1, u = 0.5;
        for (int i = 0; i < kMostHalvings; ++i)
        {
            // Halving counts on the curve's time rising with u: a time beyond t lowers the upper
            // bound, any other raises the lower one, until within 0.0001 seconds.
            u = 0.5 * (lo + hi);
            const double x = Cubic(times, u);
            if (std::fabs(t - x) <= 0.0001)
                break;
            (x > t ? hi : lo) = u;
        }
        return Cubic(values, u);
    }

    const std::vector<LWKey>& m_keys;
    size_t m_i;
};
} // namespace

void LWChannel::size_keys(int n)
{
    keys.assign(size_t(n > 0 ? n : 0), LWKey{});
}

void LWChannel::set_key(int i, double time, int32_t shape, std::initializer_list<double> params)
{
    if (i < 0 || i >= key_count())
        return;
    LWKey& key = keys[size_t(i)];
    key.value = value;
    key.time = time;
    key.shape = shape;
    key.params.fill(0);
    size_t k = 0;
    for (double p : params)
        if (k < key.params.size())
            key.params[k++] = p;
}

void LWChannel::reset()
{
    keys.clear();
    value = 0;
    pre_behaviour = post_behaviour = Constant;
}

double LWChannel::evaluate(double t) const
{
    if (keys.empty())
        return value;
    if (keys.size() == 1)
        return keys.front().value;
    const LWKey &first = keys.front(), &last = keys.back();
    const size_t n = keys.size();
    double offset = 0;
    int wraps = 0;
    if (t < first.time || t > last.time)
    {
        const bool before = t < first.time;
        switch (before ? pre_behaviour : post_behaviour)
        {
        case Reset:
            return 0;
        case Constant:
            return before ? first.value : last.value;
        case Repeat:
            t = Wrap(t, first.time, last.time, &wraps);
            break;
        case Oscillate:
            t = Wrap(t, first.time, last.time, &wraps);
            if (wraps % 2)
                t = last.time - first.time - t;
            break;
        case OffsetRepeat:
            t = Wrap(t, first.time, last.time, &wraps);
            // With values 0 to 10 over 0 to 2 seconds, time 5 wraps twice to time 1 and gets 20
            // added; before the first key the count is negative, so the offset changes sign.
            offset = wraps * (last.value - first.value);
            break;
        case LinearBehaviour:
        {
            if (before)
            {
                const KeySpan span(keys, 0);
                // The tangent covers the whole span, so dividing by its length gives the slope per
                // second: linear keys 0 at 0 s and 10 at 2 s give -5 at -1 s.
                const double length = span.k1().time - first.time;
                return first.value +
                       (length != 0 ? (t - first.time) * span.outgoing() / length : 0);
            }
            const KeySpan span(keys, n - 2);
            const double length = last.time - span.k0().time;
            return last.value + (length != 0 ? (t - last.time) * span.incoming() / length : 0);
        }
        default:
            break;
        }
    }
    // Stops at the last pair at the latest, so a later key exists. A time exactly on an inner key
    // ends the earlier span, so of several keys at one time the first gives its value.
    size_t i = 0;
    while (i + 2 < n && t > keys[i + 1].time)
        ++i;
    return KeySpan(keys, i).at(t) + offset;
}

int32_t KeyFrame(double time, double fps)
{
    // At 30 frames a second, 1.01 seconds is 30.3 and becomes frame 30. The negated test below
    // also catches NaN.
    const double frame = std::trunc(fps * time + 0.5);
    // Times from a file may be anything; frames stay integers.
    if (!(frame > -2147483647.0))
        return -2147483647;
    return frame < 2147483647.0 ? int32_t(frame) : 2147483647;
}

void AddFrame(std::vector<int32_t>& frames, int32_t frame)
{
    const auto at = std::lower_bound(frames.begin(), frames.end(), frame);
    if (at == frames.end() || *at != frame)
        frames.insert(at, frame);
}

void FillFrames(std::vector<int32_t>& frames)
{
    if (frames.size() < 2)
        return;
    // In 64 bits, as frames may lie near both ends of the int32_t range and their difference would
    // overflow.
    const int64_t first = frames.front(), last = frames.back();
    // Key times from a file may lie far apart: such a span keeps its keys.
    if (last - first >= kMostFilledFrames)
        return;
    frames.clear();
    frames.reserve(size_t(last - first + 1));
    for (int64_t f = first; f <= last; ++f)
        frames.push_back(int32_t(f));
}

// The kind's number is its channel count, which is how reset() recognises a motion by its 9
// channels.
LWChannelGroup::LWChannelGroup(Kind kind) : channels(size_t(kind))
{
    reset();
}

void LWChannelGroup::reset()
{
    for (LWChannel& c : channels)
        c.reset();
    if (count() == Motion)
        for (int i = ScaleX; i < Motion; ++i)
            channels[size_t(i)].value = 1.0;
}

// A channel without keys evaluates to its own value and so stays as it was. A following set_key()
// on the group stores the values left here.
void LWChannelGroup::evaluate(double time)
{
    for (LWChannel& c : channels)
        c.value = c.evaluate(time);
}

void LWChannelGroup::size_keys(int n)
{
    for (LWChannel& c : channels)
        c.size_keys(n);
}

void LWChannelGroup::set_key(int i, double time, int32_t shape)
{
    for (LWChannel& c : channels)
        c.set_key(i, time, shape);
}

void LWChannelGroup::collect_key_frames(std::vector<int32_t>& frames, double fps) const
{
    for (const LWChannel& c : channels)
        for (const LWKey& k : c.keys)
            AddFrame(frames, KeyFrame(k.time, fps));
}

bool LWChannelGroup::any_keys() const
{
    for (const LWChannel& c : channels)
        if (!c.keys.empty())
            return true;
    return false;
}
} // namespace LightWave
