/*
 * Records animation frames to the cameras' output files, and sets up a renderer that looks at the
 * whole scene. A recording runs from prepare_to_recording through one of the record calls to
 * end_of_recording, which restores the frame remembered at the start. The record overloads all end
 * in the one taking a range, which calls record_frame until a frame fails. The failure text and
 * the file list describe the last frame tried, while the recording time is shared by all
 * recorders.
 */
#include "scene3d/document/GRecorder.h"

#include "animation/MovieController.h"
#include "base/ScopeExit.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/CameraOutputFormat.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>
#include <ctime>
#include <vector>

unsigned long GRecorder::gLastRecordingTime = 0;

int64_t get_rend_time()
{
    return int64_t(std::time(nullptr));
}

unsigned long diff_rend_time(int64_t end, int64_t start)
{
    return end > start ? (unsigned long)(end - start) : 0;
}

GRecorder::GRecorder(MovieController& controller)
    : m_controller(controller), m_currentFrame(controller.getCurrentFrame())
{
}

bool GRecorder::prepare_to_recording(bool check_paths)
{
    // Checked before anything changes, so a refusal leaves the controller as it was and needs no
    // end_of_recording.
    if (check_paths && !Camera::CheckAllFilePaths())
        return false;
    // Must come before the guard, whose end_of_recording goes back to this frame if starting the
    // recording throws.
    m_currentFrame = m_controller.getCurrentFrame();
    GScopeFail undo([this] { end_of_recording(); });
    m_controller.movieRecording(true);
    return true;
}

bool GRecorder::record(bool flag)
{
    const long first = m_controller.getFirstFrame();
    const long count = m_controller.getFrameCount();
    if (count <= 0)
    {
        // An empty range counts as a success that took no time, so the time of an earlier
        // recording does not linger.
        LastRecordingTime(0);
        return true;
    }
    return record(first, m_controller.getLastFrame(), 1, flag);
}

bool GRecorder::record(long frame, bool flag)
{
    return record(frame, frame, 1, flag);
}

bool GRecorder::record(long first, long last, long step, bool flag)
{
    if (step < 1)
        step = 1;
    const int64_t start = get_rend_time();
    bool ok = true;
    for (long frame = first; frame <= last;)
    {
        if (!record_frame(frame, flag))
        {
            ok = false;
            break;
        }
        // The next frame without passing LONG_MAX.
        if (last - frame < step)
            break;
        frame += step;
    }
    // Set after a failed range too, with the time spent up to the failure.
    LastRecordingTime(diff_rend_time(get_rend_time(), start));
    return ok;
}

bool GRecorder::record_frame(long frame, bool flag)
{
    GCollection list(10, 10, false);
    Camera::GetCameraList(list);
    // The cameras are chosen before the first one renders, so a state that changes during the
    // frame does not alter who takes part.
    std::vector<Camera*> active;
    for (long i = 0; i < list.getCount(); ++i)
    {
        auto* camera = static_cast<Camera*>(list.at(i));
        if (camera->get_state(0x1000))
            active.push_back(camera);
    }
    m_failure.clear();
    m_written.clear();
    ViewPortSettings::BeginFrame();
    for (Camera* camera : active)
    {
        // The files the camera is about to write, as its rendering names them.
        CameraOutputFormatList outputs;
        camera->collect_output_formats_for_frame(outputs, frame);
        // A camera that could not render its frame fails it as a cancelled
        // rendering does.
        const bool rendered = camera->render_frame(frame, flag, false);
        // Waits even when the camera has already reported failure, so the frame is not left while
        // view ports are still rendering.
        const bool waited = WorldViewPort::WaitRendering();
        const GString failed = ViewPortSettings::FrameFailure();
        if (!waited || !rendered || !failed.isEmpty())
        {
            // An object's reason goes before the camera's own error. The file list is emptied as
            // well, dropping files of cameras that had already succeeded in this frame.
            m_failure = failed.isEmpty() ? camera->get_output_error() : failed;
            m_written.clear();
            return false;
        }
        for (long i = 0; i < outputs.getCount(); ++i)
            if (outputs.item(i)->get_writer())
                m_written.push_back(outputs.item(i)->get_filename().c_str());
    }
    return true;
}

void GRecorder::end_of_recording()
{
    // Recording is switched off first, so the jump back to the remembered frame is not made in
    // recording mode.
    m_controller.movieRecording(false);
    m_controller.setCurrentFrame(m_currentFrame, GAnimationTrack::first_field, true);
}

void GRecorder::interrupt()
{
    // Reaches the recorder through WaitRendering: record_frame sees the cancelled wait and returns
    // false, which ends the range.
    WorldViewPort::CancelRendering();
}

// ---------------------------------------------------------------- whole-scene renderer

UnloadObjectsRenderer::UnloadObjectsRenderer()
{
    GBox box;
    if (G3D_Scene* scene = G3D_Object::Scene())
        box = scene->bounding_box();
    double w = box.getXlen(), h = box.getYlen(), d = box.getZlen();
    // An empty (or broken) scene is seen as a unit box.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w + h + d))
    {
        w = h = d = 1;
    }
    if (!(d >= 0) || !std::isfinite(d))
        d = 1;
    // A box of 10 x 4 x 6 gives a plane through (0, 0, -6) and a window from (-5, -2) with size 10
    // x 4.
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, -d), Vector3D(0, 0, 1), Vector3D(0, 1, 0)),
                    GViewportWindowInfo(Vector2D(-w / 2, -h / 2), Vector2D(w, h)), 0, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    setViewportInfo(v);
}

UnloadObjectsRenderer::~UnloadObjectsRenderer() = default;

void UnloadObjectsRenderer::collect(G3D_Object* object)
{
    objects.insert(object);
}

bool UnloadObjectsRenderer::isBoxVisible(const GBox&) const
{
    // Passes that skip objects by their box therefore skip none.
    return true;
}

void UnloadObjectsRenderer::putBox(const GBox&) {}

void UnloadObjectsRenderer::putBox(const GBox&, const RGB_Color&) {}
