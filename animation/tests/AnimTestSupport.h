// Helpers shared by the animation tests.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/MovieController.h"
#include "base/pstream.h"

#include <limits>
#include <string>
#include <vector>

namespace animtest
{
/// An animated object with one double property and its track.
class ValueObject : public GAnimatableObject
{
public:
    class ValueTrack : public GDoubleAnimationTrack
    {
    public:
        explicit ValueTrack(ValueObject& o) : GDoubleAnimationTrack(o), m_owner(o) {}
        const char* getTrackNameForTypeInfo_() const override
        {
            return "ValueObject_m_value_track";
        }
        void apply_to_object(const GDoubleAnimatableParameter& key) override
        {
            m_owner.value = key.value;
            ++m_owner.applied;
        }
        void read_from_object(GDoubleAnimatableParameter& key) override
        {
            key.value = m_owner.value;
        }

    private:
        ValueObject& m_owner;
    };

    ValueObject() : track(*this) {}
    void movie_recording(bool on) override { recording.push_back(on); }

    double value = 0;
    int applied = 0;
    std::vector<bool> recording;
    ValueTrack track;
};

/// A key that counts the live instances of its class.
struct CountedKey : GDoubleAnimatableParameter
{
    CountedKey(long frame, double v) : GDoubleAnimatableParameter(frame, v) { ++alive; }
    ~CountedKey() override { --alive; }
    static int alive;
};

/// Keys (frame, value) on a fresh double track with the given interpolator.
inline void AddKeys(GDoubleAnimationTrack& track,
                    std::initializer_list<std::pair<long, double>> keys)
{
    for (const auto& k : keys)
        track.insert_key(new GDoubleAnimatableParameter(k.first, k.second));
}

/// The track's value at a frame and field (NaN when it has none).
inline double ValueAt(GDoubleAnimationTrack& track, long frame,
                      GAnimationTrack::Field field = GAnimationTrack::first_field)
{
    GDoubleAnimatableParameter out(0, 0);
    if (!track.get_parameter_for_frame(frame, out, field))
        return std::numeric_limits<double>::quiet_NaN();
    return out.value;
}

/// The cubic with values p0, p1 and slopes m0, m1 at u = 0 and 1, in the
/// power basis.
inline double Cubic(double p0, double m0, double p1, double m1, double u)
{
    double a = 2 * p0 + m0 - 2 * p1 + m1;
    double b = -3 * p0 - 2 * m0 + 3 * p1 - m1;
    return ((a * u + b) * u + m0) * u + p0;
}

/// Track call-backs as (reason, track, key, frame of the key then).
struct TrackEvent
{
    int reason;
    GAnimationTrack* track;
    GAnimatableParameter* key;
    bool operator==(const TrackEvent& o) const
    {
        return reason == o.reason && track == o.track && key == o.key;
    }
};

class TrackEvents
{
public:
    TrackEvents() { GAnimationTrack::RegisterCallback(GAnyReason, &On, this); }
    ~TrackEvents() { GAnimationTrack::UnRegisterCallback(GAnyReason, &On, this); }
    std::vector<TrackEvent> take()
    {
        std::vector<TrackEvent> e;
        e.swap(events);
        return e;
    }
    std::vector<TrackEvent> events;
    std::vector<long> frames;

private:
    static void On(GCallBackReason reason, void* info, void* data)
    {
        auto* self = static_cast<TrackEvents*>(data);
        auto* i = static_cast<GAnimationTrack::Reason_BaseInfo*>(info);
        self->events.push_back({int(reason), i->track, i->key});
        self->frames.push_back(i->key ? i->key->frame : -999);
    }
};

/// Controller call-backs as (reason, old frame, old field, new frame, new field).
struct ControllerEvent
{
    int reason;
    long oldFrame;
    int oldField;
    long newFrame;
    int newField;
    bool operator==(const ControllerEvent& o) const
    {
        return reason == o.reason &&
               (reason != 0 || (oldFrame == o.oldFrame && oldField == o.oldField &&
                                newFrame == o.newFrame && newField == o.newField));
    }
};

class ControllerEvents
{
public:
    ControllerEvents() { MovieController::RegisterCallback(GAnyReason, &On, this); }
    ~ControllerEvents() { MovieController::UnRegisterCallback(GAnyReason, &On, this); }
    std::vector<ControllerEvent> take()
    {
        std::vector<ControllerEvent> e;
        e.swap(events);
        return e;
    }
    std::vector<ControllerEvent> events;

private:
    static void On(GCallBackReason reason, void* info, void* data)
    {
        auto* i = static_cast<MovieController::Reason_BaseInfo*>(info);
        static_cast<ControllerEvents*>(data)->events.push_back(
            {int(reason), i->old_frame, int(i->old_field), i->new_frame, int(i->new_field)});
    }
};

/// Writes with a function into memory and returns the bytes.
template <class F> std::string Written(F write)
{
    ompstream os;
    write(os);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace animtest
