/*
 * Blurs a finished picture along the motion of the camera that rendered it. Two passes share the
 * binding m_camera: the overload taking the renderer finds the scene camera and stores it, and the
 * overload taking the buffer blurs with whatever is bound by then. m_lock guards the pointer, not
 * the blur. The binding is saved with the two lengths.
 */
#include "plugins/Postfilter/CameraMotionBlurFilter.h"

#include "plugins/Postfilter/PostfilterModule.h"
#include "plugins/Postfilter/RenderingCamera.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "render/GRenderer.h"
#include "render/Z_Buffer.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/filters/Z_Buffer_Tools.h"

#include <memory>

G_IMPLEMENT_META(CameraMotionBlurFilter, GRenderingFilter, &g_hPostfilterModule)

namespace
{
// Spells out a track's initialiser from the field's name: m_subframe_prev gives
// m_subframe_prev_track, named "CameraMotionBlurFilter_m_subframe_prev_track". Renaming the field
// therefore renames the track as well.
#define FIELD_TRACK(field)                                                                         \
    field##_track(                                                                                 \
        *this, "CameraMotionBlurFilter_" #field "_track",                                          \
        TrackAccessors<&CameraMotionBlurFilter::field, &CameraMotionBlurFilter::field>())
} // namespace

CameraMotionBlurFilter::CameraMotionBlurFilter()
    : GRenderingFilter(NormalClass), FIELD_TRACK(m_subframe_prev), FIELD_TRACK(m_subframe_next)
{
}

CameraMotionBlurFilter::~CameraMotionBlurFilter() = default;

Camera* CameraMotionBlurFilter::get_camera() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_camera.get();
}

void CameraMotionBlurFilter::set_camera(Camera* camera)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_camera = camera;
}

void CameraMotionBlurFilter::postprocess(GRenderer& renderer, bool)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The lock is held from here through the search, so get_camera on another thread waits instead
    // of seeing the moment without a camera.
    m_camera.reset();
    m_camera = FindRenderingCamera(renderer);
}

void CameraMotionBlurFilter::postprocess(Z_Buffer& z, const RFilterInfo&)
{
    // The binding is taken once, under the lock, for the whole blur.
    Camera* camera = get_camera();
    if (!camera)
        return;
    MsgBox::put_information("Applying Camera Motion Blur Filter....");
    std::unique_ptr<PixelMap> blurred(ApplyCameraMotionBlurFilter(
        z, [camera] { return camera->GetParameters(0, 0); }, float(m_subframe_prev),
        float(m_subframe_next)));
    MsgBox::put_information("");
    // The qualified call copies the colours through the base picture and leaves the depths alone.
    if (blurred)
        z.PixelMap::copy(*blurred);
}

void CameraMotionBlurFilter::write(opstream& os)
{
    os.writeByte(0);
    GRenderingFilter::write(os);
    os << m_subframe_prev << m_subframe_next;
    os.writeStreamablePointer(get_camera(), false);
}

void CameraMotionBlurFilter::read(ipstream& is)
{
    is.readByte();
    GRenderingFilter::read(is);
    double prev = 0, next = 0;
    is >> prev >> next;
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    // Lengths and camera go into locals first, so a truncated stream leaves the filter's own
    // fields as they were.
    Camera* camera = is.readPointer<Camera>();
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    m_subframe_prev = prev;
    m_subframe_next = next;
    set_camera(camera);
}
