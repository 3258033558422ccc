// The modifiers of cameras. CameraCollisionDetector keeps a camera a least
// height above chosen surfaces: at every change of the movie clock it
// measures the projection centre's height above them and lifts camera and
// target together when the camera is too low. CameraAlongRoadAnimator holds
// the settings for flying a camera along a road, which the editors' key-frame
// command reads; applying it changes nothing.
//
// Offered for cameras and their subclasses: `CameraCollisionDetector` lifts a camera that is lower
// than its height above its surfaces by the shortfall and the frame's diagonal, with its target
// (whose position keys, when it has none, lose the last lift first), only while switched on and
// owned by a camera; switching it off lowers such a target by the last lift.
// `CameraAlongRoadAnimator` keeps the settings of a flight along the nearest road (record version
// 1); its pages and the build of the path are in
// `app/object_nodes/cameras/CameraModifierHandlers.h`.
#pragma once

#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/CallBack.h"
#include "base/GObject.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/meshes/water/SurfaceDetector.h"
#include "scene3d/module/Forward.h"

#include <cstdint>

class CameraCollisionDetector : public ExternalObjectModifier
{
public:
    static constexpr uint8_t kVersion = 0;
    static constexpr double kDefaultHeight = 10.0;

    CameraCollisionDetector();
    ~CameraCollisionDetector() override;
    CameraCollisionDetector(const CameraCollisionDetector&) = delete;
    CameraCollisionDetector& operator=(const CameraCollisionDetector&) = delete;

    double get_HeightAboveSurface() const { return m_HeightAboveSurface; }
    void set_HeightAboveSurface(double h) { m_HeightAboveSurface = h; }
    SurfaceDetector& get_detector() { return m_detector; }
    double getOldJump() const { return m_OldJump; }
    void setOldJump(double jump) { m_OldJump = jump; }
    GSUSDoubleAnimationTrack& height_track() { return m_HeightAboveSurface_track; }

    /// Lifts a camera owner that is too low over the surfaces, with its
    /// target; 1 when it moved the camera. Nothing while switched off.
    int apply() override;
    /// Switching off takes the last lift back from a target that no keys
    /// hold; the camera stays where it is.
    void setEnable(int on) override;

    void write(opstream& os) override;
    /// Lengths are scaled by the unit input scale.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    static void ClockMoved(GCallBackReason reason, void* info, void* data);
    Camera* camera() const;

    SurfaceDetector m_detector;
    double m_HeightAboveSurface = kDefaultHeight;
    double m_OldJump = 0;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, CameraCollisionDetector> m_HeightAboveSurface_track;
};

class CameraAlongRoadAnimator : public ExternalObjectModifier
{
public:
    static constexpr uint8_t kVersion = 1;

    CameraAlongRoadAnimator();
    CameraAlongRoadAnimator(const CameraAlongRoadAnimator& other);
    ~CameraAlongRoadAnimator() override;
    CameraAlongRoadAnimator& operator=(const CameraAlongRoadAnimator&) = delete;

    void set_default_parameters();
    /// Attached to an object, the road nearest its location is followed;
    /// detached, none.
    void attach_to_object(G3D_Object* object, int attach) override;
    Road* get_road() const { return m_road.get(); }
    void set_road(Road* road);

    /// Gives every camera that an old road carried an animator of the
    /// road's stored settings, unless it has one for that road.
    static void AttachToOldRoads(G3D_Object* root);

    void write(opstream& os) override;
    /// Lengths but the tilt are scaled by the unit input scale.
    void read(ipstream& is) override;

    int32_t m_first_frame = 0;
    int32_t m_point_step = 1;
    int32_t m_frames_per_point = 10;
    bool m_reverse = false;
    int32_t m_look_ahead = 5;
    double m_height = 1.0;
    bool m_use_vista_points = true;
    double m_tilt = 0.0;
    double m_reach = 10.0;
    double m_side_offset = 0.0;

    G_DECLARE_META()

private:
    TGPointer<Road> m_road;
};
