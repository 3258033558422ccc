// The soft edge filter: where a pixel of a depth-buffer picture has
// neighbours clearly behind it, the pixel is mixed with them and they are
// pulled toward its new colour, softening the silhouettes of near objects.
// Works in place and honours field rendering.
//
// `SoftEdgeFilter` (registered "SoftEdgeZBufferFilter": mixes a pixel with the 3 x 3 neighbours
// lying behind it and pulls them toward the result, in place, rows of the rendered field only),
// `CameraMotionBlurFilter` (binds, under its lock once per rendering, the scene camera whose first
// tile has the renderer's eye, direction, raster angle and focus distance exactly,
// `FindRenderingCamera` of `RenderingCamera.h`, and blurs with `ApplyCameraMotionBlurFilter`),
// `ShadowMaskRecorder` (while a recorder in the scene's filters is on, `ShadowMaskRecording` is set
// so the picture has no shadows; per pixel 1 - shadowed over unshadowed light of the switched-on
// lights, averaged over the raster points, handed with the paths of `Camera::MakeOutputPath` to
// `Camera::save_bitmaps`; only one recorder may be inserted); the name tables 64500-64502.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "render/GRenderer.h"
#include "render/GRenderingFilter.h"

#include <mutex>

class SoftEdgeFilter : public GRenderingFilter, public GAnimatableObject
{
public:
    SoftEdgeFilter();
    ~SoftEdgeFilter() override;

    /// Copies the renderer's field information under the lock.
    void postprocess(GRenderer& renderer, bool flag) override;
    /// The interior pixels, rows from the top, columns from the left.
    void postprocess(Z_Buffer& buffer, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;

    GFieldRenderingInfo get_field_info() const;

    /// Version 0: the filter, the two lengths (scaled by the input scale
    /// on reading), the two strengths, the four tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

    double m_delta_depth = 1.0;
    double m_start_depth = 0.0;
    double m_max_effect = 0.5;
    double m_blur_weight = 0.5;

    OwnerBoundTrack<GSUSDoubleAnimationTrack, SoftEdgeFilter> m_delta_depth_track,
        m_start_depth_track;
    OwnerBoundTrack<GDoubleAnimationTrack, SoftEdgeFilter> m_max_effect_track, m_blur_weight_track;

private:
    GFieldRenderingInfo m_field_info;
    mutable std::mutex m_lock;
};
