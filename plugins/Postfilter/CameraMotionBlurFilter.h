// Camera motion blur: after a rendering the filter recognises the scene
// camera that made it, and blurs the finished picture along that camera's
// motion toward the previous and the next frame.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "render/GRenderingFilter.h"

#include <mutex>

class Camera;

class CameraMotionBlurFilter : public GRenderingFilter, public GAnimatableObject
{
public:
    CameraMotionBlurFilter();
    ~CameraMotionBlurFilter() override;

    /// Binds the scene camera whose view the renderer has, or none.
    void postprocess(GRenderer& renderer, bool flag) override;
    /// Blurs the colours along the bound camera's motion; depths stay.
    /// Without a bound camera, or with both lengths 0, nothing changes.
    void postprocess(Z_Buffer& buffer, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;

    /// The binding, read under the lock.
    Camera* get_camera() const;
    void set_camera(Camera* camera);

    /// Version 0: the filter, the two lengths, the bound camera.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

    double m_subframe_prev = 0.5;
    double m_subframe_next = 0.5;
    OwnerBoundTrack<GDoubleAnimationTrack, CameraMotionBlurFilter> m_subframe_prev_track,
        m_subframe_next_track;

private:
    TGPointer<Camera> m_camera;
    mutable std::mutex m_lock;
};
