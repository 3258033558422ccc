// The key view's selected keys of one track, by frame, and the operation a
// drag makes of them: a shift, a scale about a frame or a slide. Applied,
// the operation is one undoable command of key moves or copies, and the
// selection follows the keys.
//
// `GKeySelection` keeps the selected frames and the pending operation, maps frames through it and
// applies it as one composite of key moves or copies; keys that move together are parked past every
// key and target first, so none displaces another, and one undo restores every frame. Zooms stop at
// 32000 pixels (16000 where the system's version word has its high bit set, `GetVersion`). Buttons
// are set only when their state changes, so an idle pass paints nothing.
#pragma once

#include "base/GObject.h"

#include <vector>

class GAnimationTrack;

class GKeySelection
{
public:
    enum Operation
    {
        NoOperation = 0,
        ShiftOperation = 1,
        ScaleOperation = 2,
        SlideOperation = 3,
    };

    /// The track whose keys the frames name (kept weakly); the selection
    /// is emptied.
    void set_track(GAnimationTrack* track);
    GAnimationTrack* get_track() const { return m_track.get(); }

    const std::vector<long>& frames() const { return m_frames; }
    bool empty() const { return m_frames.empty(); }
    bool is_selected(long frame) const;
    void clear() { m_frames.clear(); }
    /// Keys of the track whose frames lie in [first, last]: only these,
    /// these too, or each switched.
    void select_range(long first, long last);
    void add_range(long first, long last);
    void toggle_range(long first, long last);
    /// Drops frames that no longer carry a key.
    void revalidate();

    void set_operation(int operation, long first, long last);
    int get_operation() const { return m_operation; }
    void set_offset(long offset) { m_offset = offset; }
    long get_offset() const { return m_offset; }
    long get_first() const { return m_first; }
    long get_last() const { return m_last; }
    /// Where the pending operation takes the key at `frame`.
    long map_frame(long frame) const;
    /// Runs the operation as one command (copies of the selected keys with
    /// `copy`, except in a slide) and clears it; false when no key moved.
    /// Keys that move together never displace each other.
    bool apply(bool copy);

private:
    void insert(long frame);

    std::vector<long> m_frames;
    TGPointer<GAnimationTrack> m_track;
    int m_operation = NoOperation;
    long m_first = 0;
    long m_last = 0;
    long m_offset = 0;
};
