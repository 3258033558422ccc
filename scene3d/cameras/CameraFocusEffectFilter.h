// The depth-of-field post filter: pixels in front of and behind the in-focus
// zone of the camera are spread over their neighbourhood with Gaussian
// weights, more the further they lie from the zone, and every pixel becomes
// the weighted mean of what reached it. The picture is processed from top
// to bottom through a sliding window of 2R + 1 rows.
//
// `CameraFocusEffectFilter` (a rendering filter and an animatable object with six parameter tracks)
// blurs a finished `Z_Buffer` by depth zones in one pass through a ring of 2R + 1 rows (R = the
// power rounded, 0 ... 127). Transition kernels are built once per pass for each radius in steps of
// 1/16 pixel (coarser for powers over 32); a radius of 0 (a pixel on a zone border, a zone of width
// 0) keeps the pixel with weight 1, and a pixel nothing reached keeps its colour. It stops on the
// image library's interruption flag, leaving unwritten rows as they were, and shows its progress
// through `RenderingProgress`.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "render/GRenderingFilter.h"

#include <memory>
#include <vector>

class CameraFocusEffectFilter : public GRenderingFilter, public GAnimatableObject
{
public:
    /// Zones of a depth.
    enum Zone
    {
        NearBlur = -2,
        NearIntermediate = -1,
        InFocus = 0,
        FarIntermediate = 1,
        FarBlur = 2,
    };

    CameraFocusEffectFilter();
    ~CameraFocusEffectFilter() override;
    CameraFocusEffectFilter(const CameraFocusEffectFilter&) = delete;
    CameraFocusEffectFilter& operator=(const CameraFocusEffectFilter&) = delete;

    /// Version 2: the filter part, the parameters and their tracks.
    void write(opstream& os) override;
    /// Versions 0 to 2; lengths are scaled by the input scale.
    void read(ipstream& is) override;
    /// The pass over the whole picture; nothing while switched off. Stops,
    /// leaving the rows not yet written as they were, when the rendering
    /// is interrupted.
    void postprocess(Z_Buffer& buffer, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;

    void set_destination(double v) { m_destination = v; }
    /// Negative intervals are stored as 0.
    void set_InFocusInterval(double v) { m_inFocusInterval = v < 0 ? 0 : v; }
    /// Exactly 0 is stored as 1e-6.
    void set_EffectPowerCoeff(double v) { m_power = v == 0 ? 1e-6 : v; }
    void set_MaxDistance(double v) { m_maxDistance = v; }
    void set_FarInterZone(double v) { m_farInterZone = v; }
    void set_NearInterZone(double v) { m_nearInterZone = v; }
    double get_destination() const { return m_destination; }
    double get_InFocusInterval() const { return m_inFocusInterval; }
    double get_EffectPowerCoeff() const { return m_power; }
    double get_MaxDistance() const { return m_maxDistance; }
    double get_FarInterZone() const { return m_farInterZone; }
    double get_NearInterZone() const { return m_nearInterZone; }

    GAnimationTrack& destination_track() { return m_destinationTrack; }
    GAnimationTrack& in_focus_track() { return m_inFocusTrack; }
    GAnimationTrack& power_track() { return m_powerTrack; }
    GAnimationTrack& max_distance_track() { return m_maxDistanceTrack; }
    GAnimationTrack& far_zone_track() { return m_farZoneTrack; }
    GAnimationTrack& near_zone_track() { return m_nearZoneTrack; }

    /// The zone of a depth.
    Zone GetPointLocation(double depth) const;
    /// The distance of a depth from the border of its intermediate zone
    /// (0 outside them), at most 10000.
    double GetDistance(double depth) const;
    /// The window's half height for the present power: the power rounded
    /// half up, within 0 ... 127.
    int GetRadius() const;

    /// "Ignore Max distance": pixels beyond MaxDistance are blurred too.
    int m_ignoreMaxDistance = 0;
    /// The size of the current pass.
    int m_width = 0;
    int m_height = 0;

    G_DECLARE_META()

private:
    struct Kernel;
    /// The transition kernel of radius r (quantised), built once per pass.
    const Kernel& transitionKernel(double r);

    double m_destination = 0;
    double m_inFocusInterval = 1000;
    double m_power = 4;
    double m_maxDistance = 10000000;
    double m_farInterZone = 100;
    double m_nearInterZone = 100;

    /// Lengths, in the units of measure.
    using LengthTrack = OwnerBoundTrack<GSUSDoubleAnimationTrack, CameraFocusEffectFilter>;
    LengthTrack m_destinationTrack;
    LengthTrack m_inFocusTrack;
    OwnerBoundTrack<GDoubleAnimationTrack, CameraFocusEffectFilter> m_powerTrack;
    LengthTrack m_maxDistanceTrack;
    LengthTrack m_farZoneTrack;
    LengthTrack m_nearZoneTrack;

    // Kernels of the current pass by quantised radius.
    std::vector<std::unique_ptr<Kernel>> m_kernels;
    double m_kernelStep = 1.0;
    int m_kernelLimit = 0;
};
