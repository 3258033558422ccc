// Where a cloud layer lies: on a sphere concentric with a spherical earth
// (its centre R below the world origin), H above the origin's level. A ray
// finds the shell; a horizontal position on it becomes the two noise
// coordinates by a turn, a scale and a shift; a noise gradient goes back
// to world axes. Every clouds layer embeds one and stores it in place.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"

class GRenderer;
class ipstream;
class opstream;

class SkyMapping : public GObject, public GAnimatableObject
{
public:
    SkyMapping();
    SkyMapping(const SkyMapping&) = delete;
    SkyMapping& operator=(const SkyMapping&) = delete;
    ~SkyMapping() override;

    /// Version 0, the radius and height, the shifts, scales and angle, the
    /// tracks.
    void write(opstream& os);
    /// Radius and height scaled by the input unit scale.
    void read(ipstream& is);

    /// Where the ray from `point` along the unit `dir` meets the shell: t
    /// (negative when it never does) and the point moved by t along the
    /// ray. The near root counts from -`tolerance` (R + H) on, so that a
    /// point placed on the shell does not fall to the far root by rounding.
    void intersect(const Vector3D& dir, GRenderer* renderer, double& t, Vector3D& point,
                   double tolerance = 0.0) const;
    /// A horizontal world position to noise coordinates.
    void transform(double& x, double& y) const;
    /// A noise gradient to world axes; a zero scale gives no gradient.
    Vector2D back_transform(const Vector2D& g) const;

    void set_angle(double a);
    void set_scale_x(double s);
    void set_scale_y(double s);

    double m_earth_r = 6e6;
    double m_atmosphere_h = 5000.0;
    double m_shift_x = 0.0;
    double m_shift_y = 0.0;
    double m_scale_x = 0.0001;
    double m_scale_y = 0.0001;
    double m_angle = 0.0;

    OwnerBoundTrack<GSUSDoubleAnimationTrack, SkyMapping> m_earth_r_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, SkyMapping> m_atmosphere_h_track;
    OwnerBoundTrack<GDoubleAnimationTrack, SkyMapping> m_shift_x_track;
    OwnerBoundTrack<GDoubleAnimationTrack, SkyMapping> m_shift_y_track;
    OwnerBoundTrack<GDoubleAnimationTrack, SkyMapping> m_angle_track;
    OwnerBoundTrack<GDoubleAnimationTrack, SkyMapping> m_scale_x_track;
    OwnerBoundTrack<GDoubleAnimationTrack, SkyMapping> m_scale_y_track;

    G_DECLARE_META()

private:
    void refresh_turn();

    double m_cos = 1.0;
    double m_sin = 0.0;
};
