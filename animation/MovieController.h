// The clock of the animation: frame range, current frame and field, the
// registered animated objects, animate (auto-key) mode and re-timing.
//
// Call-backs (one list for all controllers), with a Reason_BaseInfo:
//   frame_changed  setCurrentFrame (also from the constructor, setFrameRange
//                  and the stream reader)
//   range_changed  setFrameRange and its wrappers, when the range changes
#pragma once

#include "animation/GAnimatableObject.h"
#include "base/CallBack.h"
#include "base/GCollection.h"
#include "base/GString.h"
#include "base/Locks.h"

class GException;

#include <functional>
#include <memory>

/// Maps frames of an old range onto a new one: frames inside are stretched,
/// frames outside keep their distance to the nearer end.
class GFrameInterpolator : public GStreamable
{
public:
    GFrameInterpolator() = default;
    ~GFrameInterpolator() override;

    virtual long calculate_new_frame(long frame);
    virtual void set_range(long old_first, long old_last, long new_first, long new_last);

    /// Byte 0 only: the range is never stored.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    long old_first = 0;
    long old_length = 0;
    long new_first = 0;
    long new_length = 0;
};

/// Shifts frames before a fixed frame by the move of the range's start and
/// the others by the move of its end.
class GFrameShiftInterpolator : public GFrameInterpolator
{
public:
    GFrameShiftInterpolator() = default;
    ~GFrameShiftInterpolator() override;

    long calculate_new_frame(long frame) override;
    void set_range(long old_first, long old_last, long new_first, long new_last) override;
    void set_fix_frame(long frame) { fix_frame = frame; }
    long get_fix_frame() const { return fix_frame; }

    /// Byte 0, then the GFrameInterpolator record.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    long fix_frame = 0;
    long shift_before = 0;
    long shift_after = 0;
};

/// An animation attached to the controller from outside (an imported scene
/// animation). The controller calls apply_frame on every frame change.
class GAuxiliaryAnimation : public GStreamable
{
public:
    GAuxiliaryAnimation() = default;
    ~GAuxiliaryAnimation() override;

    bool apply() const { return m_apply; }
    void apply(bool on) { m_apply = on; }

    /// Moves what the animation drives to the frame.
    virtual void apply_frame(long frame, GAnimationTrack::Field field) = 0;
    /// Turns the animation into keys of the scene's tracks.
    virtual void bake_keys() = 0;
    /// The text shown for the animation.
    virtual GString get_name() const = 0;

    G_DECLARE_META()

private:
    bool m_apply = true;
};

class MovieController
{
public:
    enum Reason
    {
        frame_changed = 0,
        range_changed = 1,
    };

    /// For range_changed the frames and fields are the current ones.
    struct Reason_BaseInfo
    {
        MovieController* controller;
        long old_frame;
        GAnimationTrack::Field old_field;
        long new_frame;
        GAnimationTrack::Field new_field;
    };

    /// Frames 0 to 99, current frame 0 (raises frame_changed).
    MovieController();
    MovieController(const MovieController&) = delete;
    MovieController& operator=(const MovieController&) = delete;
    /// Lets its objects go (they are not destroyed) and clears the global
    /// pointer when it is the global controller.
    virtual ~MovieController();

    long getFirstFrame() const { return m_first; }
    long getFrameCount() const { return m_count; }
    long getLastFrame() const { return long(m_first) + m_count - 1; }
    long getCurrentFrame() const { return m_current; }
    GAnimationTrack::Field getCurrentField() const { return m_field; }
    struct Objects;
    /// The registered objects as they stand, in the order the walks take
    /// from last to first (for looking at them: `at` counts its way).
    class ObjectsList
    {
    public:
        explicit ObjectsList(const Objects& objects) : m_objects(objects) {}
        long getCount() const;
        GAnimatableObject* at(long i) const;

    private:
        const Objects& m_objects;
    };
    const ObjectsList& getObjectsList() const { return m_objectsList; }
    bool isAnimate() const { return m_animate; }
    bool getManualKey() const { return m_manualKey; }
    GAuxiliaryAnimation* get_AuxiliaryAnimation() const { return m_auxiliary; }
    GFrameInterpolator* getFrameInterpolator() const { return m_frameInterpolator; }
    double getProcFrameShift() const { return m_procShift; }
    double getProcTimeScale() const { return m_procScale; }
    /// The current frame, plus 0.5 in the second field.
    double getCurrentTime() const;
    /// getCurrentTime() · procedural time scale + procedural frame shift.
    double getCurrentProcTime() const;

    void setManualKey(bool on) { m_manualKey = on; }
    void setProcFrameShift(double shift) { m_procShift = shift; }
    void setProcTimeScale(double scale) { m_procScale = scale; }

    /// Stores the frame (any frame) and field, moves every object to it
    /// (last to first), then the auxiliary animation, each guarded
    /// (GuardFrameChange); raises frame_changed.
    bool setCurrentFrame(long frame, GAnimationTrack::Field field, bool update = true);
    /// Nothing for first > last or an unchanged range. Otherwise re-times
    /// every key onto the new range (when recalculate), stores it, raises
    /// range_changed and brings a current frame outside it to the nearer
    /// end.
    void setFrameRange(long first, long last, bool recalculate);
    void setFrameCount(long count, bool recalculate);
    /// The last frame stays; the count changes.
    void setFirstFrame(long first, bool recalculate);
    /// Scales the procedural time onto first ... last (when apply).
    void setProcFrameRange(long first, long last, bool apply);
    /// Null is ignored; otherwise the present one is destroyed.
    void setFrameInterpolator(GFrameInterpolator* interpolator);
    /// The present one is destroyed; null allowed.
    void set_AuxiliaryAnimation(GAuxiliaryAnimation* animation);

    /// Runs `move`, a frame change of the object (null: of no object's
    /// own). When geometry refuses what it gives (a degenerate matrix, a
    /// normal of length 0), the object goes back where it stood before and
    /// the fault is told once (ReportFrameFault); nothing is thrown.
    static void GuardFrameChange(GAnimatableObject* object, const char* name, long frame,
                                 const std::function<void()>& move);
    /// The object goes to the frame through GuardFrameChange, as the
    /// controller moves it: every frame change a command makes goes so.
    static void GuardedGoToFrame(GAnimatableObject& object, long frame,
                                 GAnimationTrack::Field field);
    /// The track's value at the frame goes to its object, guarded as a
    /// frame change of that object.
    static void GuardedGoToFrame(GAnimationTrack& track, long frame, GAnimationTrack::Field field);
    /// Tells the fault of a frame change through the handler, the first
    /// time its name and text come in this process.
    static void ReportFrameFault(const char* name, long frame, const GException& fault);
    /// Shows the text of a frame fault; by default it goes to the standard
    /// error. The former handler.
    using FrameFaultHandler = void (*)(const char* text);
    static FrameFaultHandler SetFrameFaultHandler(FrameFaultHandler handler);

    /// Registers the object and moves it to the current frame.
    void addAnimatableObject(GAnimatableObject& object);
    void removeAnimatableObject(GAnimatableObject& object);

    /// Switching on keeps every track's present value as its pending key.
    void setAnimate(bool on);
    /// In animate mode, the key at the current frame that now holds the
    /// object's value; null (and nothing changed) otherwise.
    GAnimatableParameter* applyTrackModification(GAnimationTrack& track);
    void movieRecording(bool on);
    /// Takes range, current frame and a copy of the auxiliary animation of
    /// another controller.
    void assignInfoFromController(const MovieController& other);

    static MovieController* Get() { return gGlobalController; }
    /// Stores the pointer only.
    static void Set(MovieController* controller) { gGlobalController = controller; }

    G_DECLARE_CLASS_CALLBACKS()

    static MovieController* gGlobalController;
    /// Playback settings of the application.
    static bool AnimPlayWhenDragging;
    static bool AnimPlaybackForSelected;
    static bool AnimPlaybackInActiveWVP;

protected:
    /// Re-times every key of every track of every object from the present
    /// range onto first ... last.
    virtual void recalculate_to_range(long first, long last);
    virtual void recalculate_proc_to_range(long first, long last);

private:
    friend opstream& operator<<(opstream& os, MovieController& controller);
    friend ipstream& operator>>(ipstream& is, MovieController& controller);

    LONG m_first = 0;
    LONG m_count = 100;
    LONG m_current = 0;
    GAnimationTrack::Field m_field = GAnimationTrack::first_field;
    /// The registered objects: their list in the order of registering and
    /// their places in it, so that registering and letting go take a time
    /// independent of their number.
    std::unique_ptr<Objects> m_objects;
    ObjectsList m_objectsList{*m_objects};
    GFrameInterpolator* m_frameInterpolator;
    bool m_animate = false;
    bool m_manualKey = false;
    GAuxiliaryAnimation* m_auxiliary = nullptr;
    GCriticalSection m_objectLock;
    double m_procShift = 0;
    double m_procScale = 1;
};

/// Byte 2, first frame, frame count, current frame (32-bit each), the frame
/// interpolator and the auxiliary animation as object pointers, the
/// procedural shift and scale.
opstream& operator<<(opstream& os, MovieController& controller);
/// Reads versions 0 to 2; a newer one is refused. Nothing changes when the
/// record cannot be read.
ipstream& operator>>(ipstream& is, MovieController& controller);
