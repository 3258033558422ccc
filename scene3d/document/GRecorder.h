// The animation recorder: every frame of a range is rendered by every camera
// whose output is on, one camera after the other, until a frame fails; and
// the renderer that sees the whole scene, for passes over every object.
//
// `GRecorder` renders each frame of a range through every camera whose output is on, one after the
// other, waiting for the view ports each time; a frame a camera could not render, or whose
// rendering was cancelled, ends the range with false. Steps below 1 count as 1, the range never
// steps past `LONG_MAX`, and a clock set back measures 0 s. `UnloadObjectsRenderer` looks at the
// whole scene (a unit box when it has no extent) in a parallel view and takes every box as visible,
// for passes over all objects.
#pragma once

#include "render/GRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/ObjectCollector.h"

#include <cstdint>
#include <vector>

class MovieController;

/// Seconds of the calendar clock.
int64_t get_rend_time();
/// Whole seconds from start to end; 0 when the clock went back.
unsigned long diff_rend_time(int64_t end, int64_t start);

class GRecorder
{
public:
    explicit GRecorder(MovieController& controller);

    /// False when asked to check the cameras' output paths and they are not
    /// all valid; else remembers the current frame and starts recording.
    bool prepare_to_recording(bool check_paths);
    /// The controller's whole range.
    bool record(bool flag);
    bool record(long frame, bool flag);
    /// first, first + step, ... up to last; a step below 1 counts as 1.
    /// False after the first frame that failed, which ends the range.
    bool record(long first, long last, long step, bool flag);
    /// Stops recording and goes back to the remembered frame.
    void end_of_recording();
    /// Cancels the view ports' rendering.
    void interrupt();
    /// Why the last frame that failed was not recorded, when a camera told
    /// (its output could not be written) or an object failed the frame
    /// (ViewPortSettings::FailFrame); empty otherwise.
    const GString& get_failure() const { return m_failure; }
    /// The files the cameras wrote for the last frame recorded, in their
    /// order.
    const std::vector<GString>& written_files() const { return m_written; }

    static unsigned long LastRecordingTime() { return gLastRecordingTime; }
    static void LastRecordingTime(unsigned long seconds) { gLastRecordingTime = seconds; }

private:
    bool record_frame(long frame, bool flag);

    MovieController& m_controller;
    long m_currentFrame;
    GString m_failure;
    std::vector<GString> m_written;
    static unsigned long gLastRecordingTime;
};

/// Sees the whole scene from outside it in a parallel view and takes every
/// box as visible, drawing none.
class UnloadObjectsRenderer : public GRenderer, public ObjectCollector
{
public:
    UnloadObjectsRenderer();
    ~UnloadObjectsRenderer() override;

    /// Into the objects.
    void collect(G3D_Object* object) override;

    bool isBoxVisible(const GBox& box) const override;
    void putBox(const GBox& box) override;
    void putBox(const GBox& box, const RGB_Color& c) override;

    G3D_Object_List objects;
};
