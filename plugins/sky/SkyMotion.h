// The turn of the celestial sphere that a layer with a fixed pattern on the
// sky applies to its directions: the observer's latitude, the azimuth of
// the axis towards the North Pole and the angle turned about it, each
// animatable. The layers embed one and store it inside their own record.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "math/Matrix3D.h"

class ipstream;
class opstream;

class SkyMotion : public GObject, public GAnimatableObject
{
public:
    SkyMotion();
    SkyMotion(const SkyMotion&) = delete;
    SkyMotion& operator=(const SkyMotion&) = delete;
    ~SkyMotion() override;

    /// Version 0, then each track before its angle: latitude, angle, axis.
    void write(opstream& os);
    /// Any version byte is taken; the angles are not lengths.
    void read(ipstream& is);

    /// The rotation about (sin axis, cos axis, -sin latitude) by the angle.
    Matrix3D turn() const;

    double m_latitude = 0.0;
    double m_angle = 0.0;
    double m_axis_azimuth = 0.0;
    OwnerBoundTrack<GDoubleAnimationTrack, SkyMotion> m_latitude_track;
    OwnerBoundTrack<GDoubleAnimationTrack, SkyMotion> m_angle_track;
    OwnerBoundTrack<GDoubleAnimationTrack, SkyMotion> m_axis_azimuth_track;

    G_DECLARE_META()
};
