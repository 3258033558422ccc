// The depth-of-field filter: every pixel of a finished picture is the mean
// of the colours where a bundle of rays through it meets the depth image,
// taken as a height field. Each ray passes the pixel exactly at the focus
// depth, so pixels at the focus distance stay sharp. Positions are 16.16,
// depths 8.24 and colours 8.8 fixed point; a pyramid of minimum depths
// lets a ray skip the cells that lie wholly behind it.
//
// The depth-of-field filter `DOF2Filter`: the depths mapped toward the focus depth in 8.24 fixed
// point, a disc of (2N+1)^2 aperture rays per pixel (N the accuracy, clamped to 100) from a near to
// a far offset through the pixel at the focus depth, traced through the depth image with a
// minimum-depth pyramid that skips cells behind a ray and splits a ray at the mid lines of the
// cells it crosses; 16.16 positions, `MulDiv` divisions and 8.8 colours as integer arithmetic, bit
// for bit; rows in bands on the renderings' threads, reading copies of the colours and depths;
// pictures under 2 pixels, parallel views and accuracies of 0 or less stay as they are; Esc and an
// interrupted renderer stop after the current row. String table 100-103, 64500-64501.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "render/GRenderingFilter.h"

#include <cstdint>

class DOF2Filter : public GRenderingFilter, public GAnimatableObject
{
public:
    /// The page's largest accuracy; larger ones from files are taken as it.
    static constexpr int MaxAccuracy = 100;

    DOF2Filter();
    ~DOF2Filter() override;

    /// Filters in place; Esc (asked before each row) leaves the rows not
    /// yet done as rendered.
    void postprocess(Z_Buffer& buffer, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;
    /// The same, also stopping once the renderer is interrupted.
    void filter(Z_Buffer& buffer, const ProjectorInfo& view, GRenderer* renderer) const;

    double get_ApertureSize() const { return m_ApertureSize; }
    /// Raised to 1e-6.
    void set_ApertureSize(double a);
    double get_FocusDistance() const { return m_FocusDistance; }
    /// Raised to 0.
    void set_FocusDistance(double d);
    double get_FocusRange() const { return m_FocusRange; }
    void set_FocusRange(double r) { m_FocusRange = r; }
    int32_t get_Accuracy() const { return m_Accuracy; }
    void set_Accuracy(int32_t n) { m_Accuracy = n; }

    /// Version 1: the filter, the three parameters (the two lengths scaled
    /// by the input scale on reading), the accuracy, the three tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

    OwnerBoundTrack<GDoubleAnimationTrack, DOF2Filter> m_ApertureSize_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, DOF2Filter> m_FocusDistance_track, m_FocusRange_track;

private:
    double m_ApertureSize = 100.0;
    double m_FocusDistance = 1000.0;
    double m_FocusRange = 0.0;
    int32_t m_Accuracy = 2;
};
