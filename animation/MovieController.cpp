/*
 * Holds the current frame and range of an animation and brings registered objects to each new
 * frame. A frame change stores the frame first, walks the objects under m_objectLock, then moves
 * the auxiliary animation, and raises the call-back last. Object moves go through
 * GuardFrameChange, so a geometry fault in one object is reported and the walk goes on to the
 * next. A range change re-times the keys through the frame interpolator while the old range is
 * still stored. The controller owns its interpolator and auxiliary animation but not the objects,
 * which keep a list of their controllers that must match this registration.
 */
#include "animation/MovieController.h"

#include "animation/AnimModule.h"
#include "base/BaseStrings.h"
#include "base/GException.h"
#include "math/GeometryExceptions.h"
#include "math/Matrix3D.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

G_IMPLEMENT_META(GFrameInterpolator, GStreamable, &g_hAnimModule)
G_IMPLEMENT_META(GFrameShiftInterpolator, GFrameInterpolator, &g_hAnimModule)
G_IMPLEMENT_ABSTRACT_META(GAuxiliaryAnimation, GStreamable, &g_hAnimModule)

MovieController* MovieController::gGlobalController = nullptr;
bool MovieController::AnimPlayWhenDragging = true;
bool MovieController::AnimPlaybackForSelected = true;
bool MovieController::AnimPlaybackInActiveWVP = true;

namespace
{
void Forget(std::vector<MovieController*>& controllers, MovieController* controller)
{
    // Removes every match and does nothing when there is none, so callers need not test for
    // membership first.
    controllers.erase(std::remove(controllers.begin(), controllers.end(), controller),
                      controllers.end());
}
} // namespace

// --- frame faults ------------------------------------------------------------------------

namespace
{
void ToStandardError(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
}

// One set of fault state for the whole process; lock guards both handler and told.
struct FrameFaults
{
    std::mutex lock;
    MovieController::FrameFaultHandler handler = &ToStandardError;
    std::set<std::string> told;
};

FrameFaults& Faults()
{
    // Built on first use, so a controller constructed during static initialisation can already
    // report a fault.
    static FrameFaults faults;
    return faults;
}
} // namespace

// Only Geometry_Exception is handled here. Another kind of exception from move passes to the
// caller, and the place is not restored.
void MovieController::GuardFrameChange(GAnimatableObject* object, const char* name, long frame,
                                       const std::function<void()>& move)
{
    Matrix3D place;
    // The place must be taken before move runs, because a refused change may already have altered
    // the object. With a null object kept is false and a fault is only reported.
    const bool kept = object && object->keep_place(place);
    try
    {
        move();
    }
    catch (const Geometry_Exception& fault)
    {
        if (kept)
            try
            {
                object->restore_place(place);
            }
            catch (const Geometry_Exception&)
            {
                // It stays where the refused change left it.
            }
        ReportFrameFault(name, frame, fault);
    }
}

void MovieController::GuardedGoToFrame(GAnimatableObject& object, long frame,
                                       GAnimationTrack::Field field)
{
    GuardFrameChange(&object, object.fault_name(), frame,
                     [&] { object.go_to_frame(frame, field); });
}

void MovieController::GuardedGoToFrame(GAnimationTrack& track, long frame,
                                       GAnimationTrack::Field field)
{
    GAnimatableObject* object = track.get_object();
    // A track without an object passes an empty name, which ReportFrameFault replaces by a general
    // one.
    GuardFrameChange(object, object ? object->fault_name() : "", frame,
                     [&] { track.go_to_frame(frame, field); });
}

void MovieController::ReportFrameFault(const char* name, long frame, const GException& fault)
{
    const std::string who = name && *name ? name : "An object";
    const std::string what = fault.what();
    FrameFaultHandler handler = nullptr;
    {
        std::lock_guard<std::mutex> hold(Faults().lock);
        // The frame is not part of the key: the same fault of one object at frames 10 and 11 is
        // told once. The entry is made even when the handler is null, so setting a handler later
        // does not bring that fault back.
        if (!Faults().told.insert(who + "\n" + what).second)
            return;
        handler = Faults().handler;
    }
    const std::string text = "\"" + who + "\" cannot go to frame " + std::to_string(frame) +
                             " and stays where it was: " + what;
    // Called after the lock is released, because a handler that calls SetFrameFaultHandler or
    // causes another report would otherwise lock the same std::mutex twice.
    if (handler)
        handler(text.c_str());
}

MovieController::FrameFaultHandler MovieController::SetFrameFaultHandler(FrameFaultHandler handler)
{
    // Null is accepted and silences the reports; the returned handler lets a caller put the former
    // one back.
    std::lock_guard<std::mutex> hold(Faults().lock);
    return std::exchange(Faults().handler, handler);
}

// --- GFrameInterpolator ------------------------------------------------------------------

GFrameInterpolator::~GFrameInterpolator() = default;

// With set_range(0, 99, 0, 199) the lengths are 99 and 199: frame 50 gives 50 * 199 / 99 = 100,
// frame 99 gives 199, frame 110 gives 210 and frame -5 stays -5.
long GFrameInterpolator::calculate_new_frame(long frame)
{
    // Fields and frame are within the 32-bit range, so sums fit in 64 bits;
    // the product of two lengths may not, and is formed in 128.
    long long f = ClampToFrame(frame);
    long long oldEnd = (long long)old_first + old_length;
    if (f <= old_first)
        return long(f - old_first + new_first);
    if (f >= oldEnd)
        return long(f - oldEnd + new_first + new_length);
    // Reached only strictly between the two ends, so old_length is at least 2 here. A range of one
    // frame has length 0 and is caught by the tests above, which keeps the division from a zero
    // divisor.
    __int128 scaled = (__int128)(f - old_first) * new_length / old_length;
    return long(scaled + new_first);
}

// a and b are the old first and last frame, c and d the new ones. The lengths are last minus
// first, one less than the frame count, so that last maps exactly onto last.
void GFrameInterpolator::set_range(long a, long b, long c, long d)
{
    old_first = ClampToFrame(a);
    old_length = long(ClampToFrame(b)) - old_first;
    new_first = ClampToFrame(c);
    new_length = long(ClampToFrame(d)) - new_first;
}

void GFrameInterpolator::write(opstream& os)
{
    os.writeByte(0);
}

void GFrameInterpolator::read(ipstream& is)
{
    // The range members keep their values; recalculate_to_range calls set_range before it maps any
    // key.
    is.readByte();
}

// --- GFrameShiftInterpolator ---------------------------------------------------------------

GFrameShiftInterpolator::~GFrameShiftInterpolator() = default;

long GFrameShiftInterpolator::calculate_new_frame(long frame)
{
    long long f = ClampToFrame(frame);
    // The fixed frame itself moves with the later part. Going from 0...99 to 10...149 the shifts
    // are 10 and 50, so with fix_frame 40, frame 39 becomes 49 and frame 40 becomes 90.
    return long(f < fix_frame ? f + shift_before : f + shift_after);
}

void GFrameShiftInterpolator::set_range(long a, long b, long c, long d)
{
    GFrameInterpolator::set_range(a, b, c, d);
    shift_before = long(ClampToFrame(c)) - ClampToFrame(a);
    shift_after = long(ClampToFrame(d)) - ClampToFrame(b);
}

void GFrameShiftInterpolator::write(opstream& os)
{
    os.writeByte(0);
    GFrameInterpolator::write(os);
}

void GFrameShiftInterpolator::read(ipstream& is)
{
    // The own byte comes before the base record, in the order write puts them.
    is.readByte();
    GFrameInterpolator::read(is);
}

// --- GAuxiliaryAnimation --------------------------------------------------------------------

GAuxiliaryAnimation::~GAuxiliaryAnimation() = default;

// --- MovieController ---------------------------------------------------------------------------

/// The list holds null where an object left; it closes up once they are
/// more than the objects left, but never while a walk goes over it.
struct MovieController::Objects
{
    std::vector<GAnimatableObject*> list;
    // Index in list of each registered object. Objects that left are erased here at once, so its
    // size is the true count while list may still hold nulls.
    std::unordered_map<const GAnimatableObject*, size_t> places;
    size_t gone = 0;
    // A count rather than a flag, because walks can nest: the end of an inner walk must not allow
    // the list to close up under the outer one.
    std::atomic<int> walking{0};

    /// False when the object is registered already.
    bool add(GAnimatableObject* object)
    {
        // list.size() is the index the push_back below will fill, so the two steps belong
        // together. A duplicate changes neither container.
        if (!places.emplace(object, list.size()).second)
            return false;
        list.push_back(object);
        return true;
    }
    void remove(const GAnimatableObject* object)
    {
        auto it = places.find(object);
        if (it == places.end())
            return;
        // Nulling the slot instead of erasing it keeps the other indices in places valid, and
        // those of a running walk.
        list[it->second] = nullptr;
        places.erase(it);
        ++gone;
        // With 5 slots the second removal gives 4 > 5 and leaves the nulls; the third gives 6 > 5
        // and closes the list up to 2. The order of the remaining objects is kept, but their
        // indices must be written anew.
        if (walking.load() == 0 && 2 * gone > list.size())
        {
            list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
            for (size_t i = 0; i < list.size(); ++i)
                places[list[i]] = i;
            gone = 0;
        }
    }
    /// f on every object, last to first, under the lock that registering
    /// and letting go take; objects registered meanwhile (by f, on this
    /// thread) wait for the next walk, those let go meanwhile are left out.
    template <class F> void walk(GCriticalSection& lock, F f)
    {
        // setCurrentFrame already holds this lock when it starts a walk, so the lock must allow
        // the same thread to enter again.
        GSingleLock hold(lock);
        ++walking;
        // Goes by index because f may register objects and make the vector reallocate, which would
        // invalidate iterators. New objects land above i and are not reached.
        for (size_t i = list.size(); i-- > 0;)
            if (i < list.size() && list[i])
                f(*list[i]);
        --walking;
    }
};

// m_objectsList binds a reference to *m_objects, so m_objects must stay declared before it in the
// class.
MovieController::MovieController()
    : m_objects(std::make_unique<Objects>()), m_frameInterpolator(new GFrameInterpolator)
{
    setCurrentFrame(0, GAnimationTrack::first_field, true);
}

MovieController::~MovieController()
{
    if (gGlobalController == this)
        gGlobalController = nullptr;
    {
        GSingleLock lock(m_objectLock);
        // Takes this controller out of each object's own list, so an object that lives longer does
        // not keep a pointer to it.
        for (GAnimatableObject* object : m_objects->list)
            if (object)
                Forget(object->m_controllers, this);
        m_objects->list.clear();
        m_objects->places.clear();
    }
    if (m_frameInterpolator)
        GStreamable::destroy(m_frameInterpolator);
    m_frameInterpolator = nullptr;
    if (m_auxiliary)
        GStreamable::destroy(m_auxiliary);
    m_auxiliary = nullptr;
}

long MovieController::ObjectsList::getCount() const
{
    return long(m_objects.places.size());
}

GAnimatableObject* MovieController::ObjectsList::at(long i) const
{
    // The index counts live objects only: in {A, null, B}, at(1) passes A, skips the null without
    // counting it and returns B. A negative index or one past the end gives null.
    for (GAnimatableObject* object : m_objects.list)
        if (object && i-- == 0)
            return object;
    return nullptr;
}

double MovieController::getCurrentTime() const
{
    return m_field != GAnimationTrack::first_field ? m_current + 0.5 : double(m_current);
}

double MovieController::getCurrentProcTime() const
{
    return getCurrentTime() * m_procScale + m_procShift;
}

bool MovieController::setCurrentFrame(long frame, GAnimationTrack::Field field, bool)
{
    // An object registered meanwhile goes to the new frame after the walk.
    GSingleLock lock(m_objectLock);
    // Filled before m_current and m_field are overwritten; the new frame is put in after the
    // moves, so listeners get the clamped frame and not the argument.
    Reason_BaseInfo info{this, m_current, m_field, 0, field};
    m_current = ClampToFrame(frame);
    m_field = field;
    m_objects->walk(m_objectLock,
                    [&](GAnimatableObject& object) { GuardedGoToFrame(object, m_current, field); });
    // Released here so that this call does not hold the object lock while the auxiliary animation
    // and the call-backs run.
    lock.unlock();
    if (m_auxiliary)
        GuardFrameChange(nullptr, m_auxiliary->get_name().c_str(), m_current,
                         [&] { m_auxiliary->apply_frame(m_current, field); });
    info.new_frame = m_current;
    EvokeCallback(frame_changed, &info);
    return true;
}

void MovieController::setFrameRange(long first, long last, bool recalculate)
{
    // A range must fit the 32-bit frames and counts of keys and streams.
    if (first > last || first != ClampToFrame(first) || last != ClampToFrame(last))
        return;
    long count = last - first + 1;
    if (count > INT32_MAX)
        return;
    if (first == m_first && count == m_count)
        return;
    // Must come before the new range is stored: recalculate_to_range takes the old range from
    // m_first and getLastFrame().
    if (recalculate)
        recalculate_to_range(first, last);
    m_first = LONG(first);
    m_count = LONG(count);
    Reason_BaseInfo info{this, m_current, m_field, m_current, m_field};
    EvokeCallback(range_changed, &info);
    // Listeners of range_changed run first and can still see a current frame outside the range.
    // Shrinking 0...99 to 0...49 at frame 80 raises range_changed with frame 80, then
    // frame_changed with 49.
    if (m_current < first)
        setCurrentFrame(first, GAnimationTrack::first_field, true);
    else if (m_current > last)
        setCurrentFrame(last, GAnimationTrack::first_field, true);
}

void MovieController::setFrameCount(long count, bool recalculate)
{
    // First frame 10 and count 50 give last frame 59. A count of 0 or less puts last before first,
    // which setFrameRange ignores.
    setFrameRange(m_first, long(m_first) + count - 1, recalculate);
}

void MovieController::setFirstFrame(long first, bool recalculate)
{
    setFrameRange(first, getLastFrame(), recalculate);
}

void MovieController::setProcFrameRange(long first, long last, bool apply)
{
    if (last >= first && apply)
        recalculate_proc_to_range(first, last);
}

void MovieController::setFrameInterpolator(GFrameInterpolator* interpolator)
{
    // The same pointer must be turned away, or the code below would destroy the interpolator it is
    // about to store. The controller owns what it accepts.
    if (!interpolator || interpolator == m_frameInterpolator)
        return;
    if (m_frameInterpolator)
        GStreamable::destroy(m_frameInterpolator);
    m_frameInterpolator = interpolator;
}

void MovieController::set_AuxiliaryAnimation(GAuxiliaryAnimation* animation)
{
    if (animation == m_auxiliary)
        return;
    if (m_auxiliary)
        GStreamable::destroy(m_auxiliary);
    m_auxiliary = animation;
}

void MovieController::addAnimatableObject(GAnimatableObject& object)
{
    GSingleLock lock(m_objectLock);
    if (m_objects->add(&object))
    {
        std::vector<MovieController*>& controllers = object.m_controllers;
        if (std::find(controllers.begin(), controllers.end(), this) == controllers.end())
            controllers.push_back(this);
    }
    // Done under the lock, so another thread cannot change the frame between registering and
    // moving. An object registered already is only moved again.
    GuardedGoToFrame(object, m_current, m_field);
}

void MovieController::removeAnimatableObject(GAnimatableObject& object)
{
    GSingleLock lock(m_objectLock);
    m_objects->remove(&object);
    Forget(object.m_controllers, this);
}

void MovieController::setAnimate(bool on)
{
    // Only the change from off to on takes values; calling it again while on leaves the pending
    // keys as they are.
    if (!m_animate && on)
    {
        // The values from before the animation become the pending keys.
        m_objects->walk(m_objectLock,
                        [](GAnimatableObject& object)
                        {
                            GAnimationTrackList& tracks = object.track_list();
                            for (long j = tracks.getCount() - 1; j >= 0; --j)
                                if (j < tracks.getCount())
                                    tracks.at(j)->keep_object_value();
                        });
    }
    m_animate = on;
}

GAnimatableParameter* MovieController::applyTrackModification(GAnimationTrack& track)
{
    if (!m_animate)
        return nullptr;
    return track.set_key_from_object(m_current);
}

void MovieController::movieRecording(bool on)
{
    m_objects->walk(m_objectLock, [on](GAnimatableObject& object) { object.movie_recording(on); });
}

void MovieController::assignInfoFromController(const MovieController& other)
{
    bool animate = m_animate;
    // Animate mode is off while the frame moves. Restoring it at the end through setAnimate takes
    // the pending keys from the objects as they stand at the new frame.
    setAnimate(false);
    GAuxiliaryAnimation* copy = nullptr;
    if (other.m_auxiliary)
    {
        GStreamable* clone = other.m_auxiliary->clone(true);
        copy = g_cast<GAuxiliaryAnimation>(clone);
        // A clone of another type is destroyed here, and the controller then ends up without an
        // auxiliary animation.
        if (!copy && clone)
            GStreamable::destroy(clone);
    }
    // Copied, like the clone above, before this controller's animation and range change, so the
    // result also holds when other is this controller.
    long first = other.getFirstFrame();
    long last = other.getLastFrame();
    long current = other.m_current;
    set_AuxiliaryAnimation(copy);
    setFrameRange(first, last, false);
    setCurrentFrame(current, GAnimationTrack::first_field, true);
    setAnimate(animate);
}

void MovieController::recalculate_to_range(long first, long last)
{
    if (!m_frameInterpolator)
        return;
    GFrameInterpolator& map = *m_frameInterpolator;
    map.set_range(m_first, getLastFrame(), first, last);
    m_objects->walk(m_objectLock,
                    [&map](GAnimatableObject& object)
                    {
                        GAnimationTrackList& tracks = object.track_list();
                        for (long j = tracks.getCount() - 1; j >= 0; --j)
                        {
                            GAnimationTrack& track = *tracks.at(j);
                            for (long k = track.getCount() - 1; k >= 0; --k)
                            {
                                GAnimatableParameter& key = *track.key_at(k);
                                // The map clamps its input only, and a shift can carry the result
                                // past the frame limits, so the result is clamped too.
                                key.frame = ClampToFrame(map.calculate_new_frame(key.frame));
                            }
                            // Shrinking can put several keys on one frame: from 0...99 to 0...9,
                            // frame 10 gives 10 * 9 / 99 = 0 and meets the key at 0. This waits
                            // until all keys of the track have moved.
                            track.remove_equal_keys();
                        }
                    });
}

void MovieController::recalculate_proc_to_range(long first, long last)
{
    double d = double(last) - double(first);
    // Equal ends would divide by zero, so they count as a distance of 1.
    if (d <= 0)
        d = 1;
    double r = m_count / d;
    // Turns the procedural time t into t * r + first, on top of the present shift and scale, so
    // repeated calls add up. With 100 frames and 0...50, r is 2: the scale goes from 1 to 2, and
    // to 4 on a second call.
    m_procShift = m_procShift * r + double(first);
    m_procScale = m_procScale * r;
}

G_IMPLEMENT_CLASS_CALLBACKS(MovieController)

// --- streams
// --------------------------------------------------------------------------------------

namespace
{
// The reader accepts records up to this number and reads later additions by version: the auxiliary
// animation from 1, the procedural values from 2.
const uint8_t kControllerVersion = 2;

template <class T> void DestroyObject(T* object)
{
    if (object)
        GStreamable::destroy(object);
}
} // namespace

opstream& operator<<(opstream& os, MovieController& c)
{
    // The field, animate mode and registered objects are not stored; reading sets the first field
    // and keeps the reader's own mode and objects.
    os.writeByte(kControllerVersion);
    os.writeDWord(uint32_t(c.m_first));
    os.writeDWord(uint32_t(c.m_count));
    os.writeDWord(uint32_t(c.m_current));
    os.writeStreamablePointer(c.m_frameInterpolator, false);
    os.writeStreamablePointer(c.m_auxiliary, false);
    os << c.m_procShift << c.m_procScale;
    return os;
}

ipstream& operator>>(ipstream& is, MovieController& c)
{
    // Everything is read before anything changes.
    uint8_t version = is.readByte();
    // The cast to int32_t restores the sign: a stored 0xFFFFFFFB is read as -5 and not as a large
    // positive frame.
    long first = int32_t(is.readDWord());
    long count = int32_t(is.readDWord());
    long current = int32_t(is.readDWord());
    is.check();
    if (version > kControllerVersion)
        throw OldVersionOfClass_Exception(version, "MovieController");
    GFrameInterpolator* frames = is.readOwnedPointer<GFrameInterpolator>();
    GAuxiliaryAnimation* auxiliary = nullptr;
    // Start from the controller's present values, which therefore stay when a record older than
    // version 2 has none.
    double shift = c.m_procShift;
    double scale = c.m_procScale;
    try
    {
        if (version >= 1)
            auxiliary = is.readOwnedPointer<GAuxiliaryAnimation>();
        if (version >= 2)
            is >> shift >> scale;
        is.check();
    }
    catch (...)
    {
        // Until they are handed to c, both objects belong to this function, so a failed read must
        // destroy them before passing the exception on.
        DestroyObject(frames);
        DestroyObject(auxiliary);
        throw;
    }

    bool animate = c.m_animate;
    c.setAnimate(false);
    // Re-timing always has a map.
    c.setFrameInterpolator(frames ? frames : new GFrameInterpolator);
    c.set_AuxiliaryAnimation(auxiliary);
    c.m_procShift = shift;
    c.m_procScale = scale;
    c.setFrameRange(first, first + count - 1, false);
    // Comes after the range, because setFrameRange may itself move the current frame to an end of
    // the new range.
    c.setCurrentFrame(current, GAnimationTrack::first_field, true);
    c.setAnimate(animate);
    return is;
}
