// A sky layer that lays a picture over a window of the dome: a band of
// altitudes and a range of azimuths, turned with the sky's rotation and an
// azimuth shift, faded towards the window's edges, turned within the
// window and mirrored on either axis.
#pragma once

#include "plugins/sky/SkyLayer.h"
#include "plugins/sky/SkyMotion.h"

#include "animation/GDoubleAnimation.h"
#include "animation/PixelMapLocationAnimation.h"
#include "image/PixelMapLocation.h"

#include <cstdint>

class BitmapSkyLayer : public SkyLayer
{
public:
    /// How the opacity falls towards the window's edges; Alpha makes the
    /// layer transparent.
    enum Fading : int32_t
    {
        OpacityOnly = 0,
        Radial = 1,
        Vertical = 2,
        Horizontal = 3,
        Alpha = 4,
    };

    BitmapSkyLayer();
    ~BitmapSkyLayer() override;

    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// The picture's colour where the direction falls in the window.
    void compute_sample(GRenderer& renderer, SurfaceLocalParameters& sample) override;

    /// The picture coordinates (x along the width, y along the height) and
    /// the opacity of a direction towards the sky, before the look-up.
    void picture_point(const Vector3D& towards, float& x, float& y, double& opacity) const;

    PixelMapLocation m_map_location;
    /// Altitudes: 0 straight down, 0.5 the horizon, 1 straight up.
    double m_min_angle = 0.5;
    double m_max_angle = 1.0;
    /// Azimuths in turns.
    double m_left_angle = 0.0;
    double m_right_angle = 1.0;
    double m_azimuth_shift = 0.0;
    double m_fade_out = 1.0;
    /// The picture's turn in the window, radians.
    double m_rotate = 0.0;
    bool m_mirror_x = true;
    bool m_mirror_y = true;
    SkyMotion m_sky_rotation;
    int32_t m_fading_mode = OpacityOnly;

    OwnerBoundTrack<PixelMapLocationAnimationTrack, BitmapSkyLayer> m_map_location_track;
    OwnerBoundTrack<GDoubleAnimationTrack, BitmapSkyLayer> m_min_angle_track;
    OwnerBoundTrack<GDoubleAnimationTrack, BitmapSkyLayer> m_max_angle_track;
    OwnerBoundTrack<GDoubleAnimationTrack, BitmapSkyLayer> m_left_angle_track;
    OwnerBoundTrack<GDoubleAnimationTrack, BitmapSkyLayer> m_right_angle_track;
    OwnerBoundTrack<GDoubleAnimationTrack, BitmapSkyLayer> m_azimuth_shift_track;
    OwnerBoundTrack<GDoubleAnimationTrack, BitmapSkyLayer> m_fade_out_track;
    OwnerBoundTrack<GDoubleAnimationTrack, BitmapSkyLayer> m_rotate_track;

    G_DECLARE_META()
};
