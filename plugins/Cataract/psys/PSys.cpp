/*
 * Carries particle records forward in time, one frame after another, splitting each frame into
 * substeps. eval drives the array: it reserves room for all planned births at once, flies the
 * older records through a frame, then places and flies that frame's newborns. Within an interval,
 * fly repeats free flight, contact search and response until the time is used up. The response
 * leaves in the record the acceleration and drag that the next flight reads, so a newborn has to
 * pass through settle before its first fly. Death is just an age at the life time; such records
 * stay in place until the final compaction.
 */
#include "plugins/Cataract/psys/PSys.h"

#include "base/CLog.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

namespace
{
/// Below this drag rate the flight is ballistic.
constexpr float kBallisticDrag = 1e-10f;
/// Below this trace time no trace is kept.
constexpr float kNoTraceTime = 1e-12f;
/// Below this relative speed a flake brakes fully.
constexpr float kFlakeStillSpeed = 1e-10f;
/// The least drag rate of a flake.
constexpr float kFlakeLeastDrag = 0.001f;
/// Records ahead of the one flying whose memory is fetched.
constexpr int64_t kPrefetchAhead = 4;

void PSysNormalizeQuaternion(float q[4])
{
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // An all-zero quaternion stays zero here instead of turning into NaN.
    if (n > 0)
        for (int i = 0; i < 4; ++i)
            q[i] /= n;
}
} // namespace

WF2Particle& WF2Particle::operator=(const WF2Particle& other)
{
    if (this == &other)
        return *this;
    static_cast<BaseParticle&>(*this) = other;
    foam = other.foam;
    if (other.trace_count != 0)
    {
        trace_count = std::clamp(other.trace_count, 0, kTraceCapacity);
        // A head outside the kept slots becomes -1, so the next account_step writes slot 0.
        trace_head =
            other.trace_head >= 0 && other.trace_head < trace_count ? other.trace_head : -1;
        std::copy(other.trace, other.trace + trace_count, trace);
    }
    return *this;
}

void WF2Particle::account_step(const PSysT<WF2Particle>& engine, float h)
{
    if (engine.trace_time > kNoTraceTime)
    {
        if (trace_count == 0)
        {
            // Sized once, at the first step: 25 frames per second and 0.5 s give int(13.5) = 13
            // slots, while 1 s gives 26, clamped to 25.
            trace_count =
                std::clamp(int(double(engine.fps) * engine.trace_time + 1.0), 0, kTraceCapacity);
            trace_head = -1;
        }
        if (trace_count > 0)
        {
            // The trace is a ring with one slot per flight segment, so a collision within a step
            // uses an extra slot. With 13 slots, head 12 is followed by 0, which overwrites the
            // oldest position.
            trace_head = (trace_head + 1) % trace_count;
            trace[trace_head] = pos;
        }
    }
    age += h;
    // No foam stays none: the decay is only worked out for foam there is.
    if (foam != 0.0f)
        foam *= std::exp(-engine.foam_decay * h);
}

vec3f ZivaParticle::flake_normal() const
{
    // (0, 0, 1) turned by q = (w, x, y, z): the third column of its matrix.
    const float w = orientation[0], x = orientation[1], y = orientation[2], z = orientation[3];
    return {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
}

void ZivaParticle::account_step(const PSysT<ZivaParticle>& engine, float h)
{
    age += h;
    if (engine.mode != ZivaEngineFields::kFlakes)
        return;
    // A quaternion holds half the turning angle, hence the 0.5.
    const float half = spin * h * 0.5f;
    const float s = std::sin(half);
    const float a[4] = {std::cos(half), s * spin_axis.x, s * spin_axis.y, s * spin_axis.z};
    const float* b = orientation;
    // The step's turn multiplies from the left, so it applies after the existing orientation and
    // spin_axis is read in the particle frame, not in the flake's own axes.
    float r[4] = {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
                  a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
                  a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
                  a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
    // Float products drift off the unit sphere over many steps.
    PSysNormalizeQuaternion(r);
    std::copy(r, r + 4, orientation);
}

void BCObjectList::append(BCObject* object)
{
    if (!object)
        return;
    // The link is cleared because the object becomes the tail, and walks over the list end at a
    // null next.
    object->next = nullptr;
    (m_last ? m_last->next : m_first) = object;
    m_last = object;
    ++m_count;
}

void BCObjectList::clear()
{
    for (BCObject* o = m_first; o;)
    {
        // The link must be read before the delete destroys it.
        BCObject* next = o->next;
        delete o;
        o = next;
    }
    m_first = m_last = nullptr;
    m_count = 0;
}

template <class P> bool ParticleArrayT<P>::reset(int64_t n, int32_t at)
{
    release();
    frame = at;
    return grow(n, at);
}

// With extra at 0 this cannot fail and only stamps the frame, which is how eval uses it. On a
// refusal the records already held are released too.
template <class P> bool ParticleArrayT<P>::grow(int64_t extra, int32_t at)
{
    frame = at;
    if (extra == 0)
        return true;
    const int64_t whole = int64_t(count) + extra;
    // The sum is made in 64 bits so that it cannot overflow. The budget also keeps the total
    // within int32_t for the cast below: a 360-byte WF2Particle allows about 5.9 million records.
    if (extra < 0 || whole > kMemoryBudget / int64_t(sizeof(P)))
    {
        MRV_LOG("particle array of %lld records refused: over the budget of %lld bytes",
                static_cast<long long>(whole), static_cast<long long>(kMemoryBudget));
        release();
        frame = kNoFrame;
        return false;
    }
    P* block = new (std::nothrow) P[size_t(whole)];
    if (!block)
    {
        MRV_LOG("particle array of %lld records refused: out of memory",
                static_cast<long long>(whole));
        release();
        frame = kNoFrame;
        return false;
    }
    std::copy(records, records + count, block);
    delete[] records;
    records = block;
    count = int32_t(whole);
    return true;
}

// Survivors slide down over the dead and keep their order. The block itself is not shrunk; just
// count drops.
template <class P> void ParticleArrayT<P>::remove_dead(float limit)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (records[i].age < limit)
        {
            if (kept != i)
                records[kept] = records[i];
            ++kept;
        }
    count = kept;
}

template <class P> void ParticleArrayT<P>::release()
{
    delete[] records;
    records = nullptr;
    count = 0;
}

template <class P>
inline void PSysT<P>::integrate(float h, const BaseParticle& from, BaseParticle& to)
{
    const float k = from.drag;
    const vec3f a = from.acc, v = from.vel, p = from.pos;
    // The general formula divides by the drag rate, so a vanishing rate takes the plain parabola
    // instead.
    if (k < kBallisticDrag)
    {
        to.vel = v + a * h;
        to.pos = p + v * h + a * (h * h * 0.5f);
        return;
    }
    const float e = std::exp(-k * h);
    const float inverse = 1.0f / k;
    // This is the velocity the particle tends to. As acc normally holds wind * drag + gravity, it
    // equals wind + gravity / drag: a drag of 0.1 and gravity of -10 give -100 along that axis in
    // still air.
    const vec3f w = a * inverse;
    to.vel = (v - w) * e + w;
    to.pos = p + (v - w) * ((1.0f - e) * inverse) + w * h;
}

template <class P>
inline int PSysT<P>::find_contact(const BaseParticle& from, BaseParticle& to, float& t,
                                  BCContact& contact, int modes)
{
    // No fraction reaches 2, so the first crossing is accepted; the strict comparison below then
    // leaves ties with the earlier object.
    t = 2.0f;
    // Starting at contact_distance with no object is what respond recognises as touching nothing.
    contact = BCContact{contact_distance, {}, {}, nullptr};
    int kind = kBCNothing;
    for (BCObject* o = bc_objects.first(); o; o = o->next)
    {
        float ti = 0;
        vec3f d, n;
        const int r = o->intersect(contact_distance, from, to, ti, d, n, modes);
        if (r == kBCCrossing && ti < t)
        {
            t = ti;
            contact = BCContact{0.0f, d, n, o};
            kind = kBCCrossing;
            // Once a crossing is known, the end point will be pulled back, so contacts measured at
            // the old end no longer matter.
            modes = kBCSeekCrossing;
        }
        else if (r == kBCContact && ti < contact.distance)
        {
            contact = BCContact{ti, d, n, o};
            kind = kBCContact;
        }
    }
    if (kind == kBCCrossing)
    {
        // The point is interpolated on the straight segment, because that is what the objects
        // tested, not the curved flight.
        to.pos = from.pos + (to.pos - from.pos) * t;
        to.vel = from.vel + (to.vel - from.vel) * t;
        return kind;
    }
    t = 1.0f;
    return kind;
}

template <class P> inline void PSysT<P>::apply_forces(P& p) const
{
    if constexpr (std::is_same_v<P, ZivaParticle>)
        if (this->mode == ZivaEngineFields::kFlakes)
        {
            const vec3f n = p.flake_normal();
            const vec3f rel = p.vel - wind;
            const float s = std::sqrt(dot(rel, rel));
            // The factor is the cosine between normal and relative velocity: flat-on gives 1, and
            // at 60 degrees an air_drag of 0.1 becomes 0.05. Edge-on it falls to the least drag.
            const float factor = s < kFlakeStillSpeed ? 1.0f : std::fabs(dot(n, rel)) / s;
            p.drag = std::max(air_drag * factor, kFlakeLeastDrag);
            p.acc = wind * p.drag + gravity;
            return;
        }
    // Larger particles brake less. The size must be non-zero, and its default is 0, so the
    // generator has to set it.
    p.drag = air_drag / p.size;
    p.acc = wind * p.drag + gravity;
}

template <class P> inline void PSysT<P>::impact(P& p, float vn) const
{
    if constexpr (std::is_same_v<P, WF2Particle>)
    {
        // vn is negative here, so f is below 1 and foam moves towards 1: a gain of 0.4 and vn of
        // -5 give f = 0.135, taking foam from 0 to 0.865.
        const float f = std::exp(this->foam_gain * vn);
        p.foam = f * (p.foam - 1.0f) + 1.0f;
        if (p.age < 0)
            p.age = 0;
    }
}

template <class P> inline bool PSysT<P>::respond(double t, P& p, const BCContact& c, bool drawing)
{
    // Forces are rebuilt from scratch on each call, so the changes made below for sliding last for
    // one segment and friction does not pile up.
    apply_forces(p);
    if (c.distance >= contact_distance || !c.object)
        return true;
    const vec3f b = c.normal, a = c.push_dir;
    // Particles are held half a contact distance off the surface. With a distance of 1, a crossing
    // (distance 0) is pushed out by 0.5.
    const float hz = contact_distance * 0.5f;
    if (hz > c.distance)
        p.pos += a * (hz - c.distance);
    float vn = dot(b, p.vel);
    if (c.object->absorbs(float(t), p, vn, b, drawing))
    {
        p.age = life_time;
        return false;
    }
    if (vn > rest_speed)
        return true;
    // With rest_speed 1 and bounce 0.5, an approach at -4 leaves at 2 and flies on; one at -1.5
    // leaves at 0.75, too slow, and goes on to slide.
    if (vn < -rest_speed)
    {
        impact(p, vn);
        p.vel -= b * ((c.object->bounce + 1.0f) * vn);
        vn = -(c.object->bounce * vn);
        if (vn > rest_speed)
            return true;
    }
    if (hz < c.distance)
        p.pos -= a * (c.distance - hz);
    p.vel -= b * vn;
    const float an = dot(p.acc, b);
    if (an < 0)
    {
        p.acc -= b * an;
        // an is negative, so this raises the drag: -10 with friction 0.1 adds 1 per second.
        p.drag -= an * c.object->friction;
    }
    return true;
}

template <class P>
bool PSysT<P>::fly(double t0, double t1, P& p, CallBack* cb, PSysCallBackData& data)
{
    for (int segments = 0; t0 < t1 && p.age < life_time; ++segments)
    {
        if (segments == kMaxSegmentsPerInterval)
            break;
        float h = float(t1 - t0);
        // The flight goes into a copy of the moving part only; the trace
        // is written in place, as a full copy would have it.
        BaseParticle q = p;
        integrate(h, p, q);
        float f = 1.0f;
        BCContact contact;
        find_contact(p, q, f, contact, kBCSeekBoth);
        h *= f;
        if (cb)
        {
            // The full copy is made just for the call-back, which sees the step's end before the
            // response changes it.
            const P before = p;
            p.pos = q.pos;
            p.vel = q.vel;
            p.account_step(*this, h);
            cb->psysDrawSeg(before, p, h, data);
        }
        else
        {
            p.pos = q.pos;
            p.vel = q.vel;
            p.account_step(*this, h);
        }
        // A whole segment ends exactly at t1, not a rounding short of it.
        t0 = f == 1.0f ? t1 : t0 + double(h);
        if (!respond(t0, p, contact, cb != nullptr))
            return false;
    }
    return p.age < life_time;
}

template <class P>
bool PSysT<P>::advance(double t0, double t1, P& p, CallBack* cb, PSysCallBackData& data)
{
    return fly(t0, t1, p, cb, data);
}

template <class P>
void PSysT<P>::advance_steps(int n, double t0, double dt, P& p, CallBack* cb,
                             PSysCallBackData& data)
{
    // Times are computed from t0 by index rather than summed, so rounding does not build up.
    for (int i = 0; i < n; ++i)
        if (!fly(t0 + i * dt, t0 + (i + 1) * dt, p, cb, data))
            return;
}

template <class P> bool PSysT<P>::settle(double t, P& p, bool drawing)
{
    for (BCObject* o = bc_objects.first(); o; o = o->next)
        if (o->is_inside(p))
        {
            p.age = life_time;
            return false;
        }
    // A segment of zero length: nothing can be crossed, so contacts alone are sought.
    BaseParticle to = p;
    float f = 0;
    BCContact contact;
    find_contact(p, to, f, contact, kBCSeekContact);
    return respond(t, p, contact, drawing);
}

template <class P>
bool PSysT<P>::eval(int32_t frame, Array& arr, CallBack* cb, PSysCallBackData& data)
{
    if (!generator || fps < 1 || substeps < 1)
    {
        if (generator)
            MRV_LOG("particle evaluation skipped: %d frames per second, %d steps per frame",
                    int(fps), int(substeps));
        arr.grow(0, frame);
        return false;
    }
    if (arr.frame == frame)
        return false;
    int32_t s = arr.frame;
    // A fresh array is at kNoFrame, the largest int32_t, so it also comes through here and starts
    // at the generator's first frame.
    if (arr.frame > frame)
    {
        s = generator->first_frame();
        arr.reset(0, s);
        for (BCObject* o = bc_objects.first(); o; o = o->next)
            o->reset_to_frame(s);
        if (s >= frame)
        {
            arr.grow(0, frame);
            return false;
        }
    }
    data.done = 0;
    data.total = 0;
    int64_t born = 0;
    const int64_t m0 = arr.count;
    // The totals move nothing; Esc is heard while they are summed.
    for (int64_t g = s; g < frame; ++g)
    {
        born += std::max<int32_t>(generator->planned(int32_t(g)), 0);
        // Each frame counts its old particles plus all born so far: 10 old and 5 births in each of
        // two frames give 15 + 20 = 35.
        data.total += born + m0;
        PSysCallBackData quiet;
        if (cb && cb->psysEvalEnd(quiet))
        {
            arr.frame = frame;
            return true;
        }
    }
    if (!arr.grow(born, frame))
        return false;

    const double dt = step();
    int64_t m = m0;
    for (int64_t g = s; g < frame; ++g)
    {
        const double tg = double(g) / fps;
        for (int64_t i = 0; i < m; ++i)
        {
            // The records are large: the next ones are fetched while this
            // one flies.
            if (i + kPrefetchAhead < m)
                __builtin_prefetch(&arr.records[i + kPrefetchAhead]);
            P& p = arr.records[i];
            double t = tg;
            for (int k = 0; k < substeps; ++k)
            {
                if (!fly(t, t + dt, p, nullptr, data))
                    break;
                t += dt;
            }
            if (cb && cb->psysEvalEnd(data))
                return true;
            ++data.done;
        }
        const int64_t nb = std::max<int32_t>(generator->count(int32_t(g)), 0);
        // The array was sized from planned, so births beyond that number are dropped rather than
        // written past its end.
        for (int64_t i = 0; i < nb && m < arr.count; ++i)
        {
            P& p = arr.records[m];
            const float moment = generator->init(p);
            const float tau = std::clamp(moment, 0.0f, 1.0f);
            const double tb = double(tau) / fps + tg;
            // A record the generator could not place is never born: it
            // meets nothing and goes with the dead.
            if (moment < 0)
                p.age = life_time;
            else if (settle(tb, p, false))
            {
                // The newborn first flies to the next substep boundary, then in whole steps. With
                // 2 substeps and tau 0.3, kb is 1: it flies from 0.3 to 0.5 of the frame, then one
                // full step.
                const int kb = int(std::ceil(double(substeps) * tau));
                const double tend = kb * dt + tg;
                if (fly(tb, tend, p, nullptr, data))
                    for (int k = 0; k < substeps - kb; ++k)
                        if (!fly(tend + k * dt, tend + (k + 1) * dt, p, nullptr, data))
                            break;
            }
            if (cb && cb->psysEvalEnd(data))
                return true;
            ++data.done;
            ++m;
        }
    }
    arr.remove_dead(life_time);
    return false;
}

// The template bodies are in this source file, so another particle type needs its own
// instantiations here.
template class PSysT<WF2Particle>;
template class PSysT<ZivaParticle>;
template class ParticleArrayT<WF2Particle>;
template class ParticleArrayT<ZivaParticle>;
