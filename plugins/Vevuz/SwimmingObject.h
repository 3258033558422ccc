// SwimmingObject: the modifier that makes a scene object float on a river.
// During its frame interval it carries the object downstream with the flow
// (or only up and down with the water), turns it with the channel or at a
// steady rate and sways it by rolling and pitching; outside the interval
// the object follows its own keys. It is bound to the first river whose
// channel holds the object's centre at the initial frame.
//
// Its record: the ExternalObjectModifier part, byte 3, the initial matrix,
// the initial frame, the channel position, water level, rolling, pitching,
// swaying period, the animation type, the river, speed coefficient and
// rotation speed, four tracks, the frame interval and its two tracks.
// Values read are clamped into the ranges of its page; a later version is
// read as the newest and logged.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/CallBack.h"
#include "base/GObject.h"
#include "math/Matrix3D.h"
#include "scene3d/ExternalObjectModifier.h"

#include <cstdint>

class RiverSurface;

class SwimmingObject : public ExternalObjectModifier
{
public:
    static constexpr uint8_t kRecordVersion = 3;
    /// The kinds of procedural animation.
    enum AnimationType : int32_t
    {
        kVerticalOnly = 0,
        kAlongChannel = 1,
        kConstantOrientation = 2,
        kUniformRotation = 3,
    };
    /// The page's ranges, which values read are held to as well.
    static constexpr double kMaxWaterLevel = 10000, kMaxSpeedCoefficient = 100;
    static constexpr double kMaxFrame = 100000;
    static constexpr double kMinSwayPeriod = 0.1, kMaxSwayPeriod = 10000;
    /// A swaying period shorter than a frame counts as one frame.
    static constexpr double kLeastSwayFrames = 1;

    SwimmingObject();
    ~SwimmingObject() override;
    SwimmingObject(const SwimmingObject&) = delete;
    SwimmingObject& operator=(const SwimmingObject&) = delete;

    /// Refuses skies, clouds, rivers, the scene, the projector manager and
    /// roads (looked up by name); takes every other object.
    int need_attach(const GMetaClass& objectClass) override;
    /// The base, then find_river when attaching.
    void attach_to_object(G3D_Object* object, int attach) override;
    /// Moves the owner for the current frame; 1 when it set a new place.
    int apply() override;
    /// The tracks go to the frame, which becomes the current one.
    void go_to_frame(long frame, GAnimationTrack::Field field) override;
    /// The river's frame rate changed by factor: the swaying period
    /// lengthens by it, the rotation slows by it, and the river is found
    /// again.
    virtual void rescale(double factor);

    /// Binds the object to the first river whose channel holds its centre
    /// at the initial frame and records its place there; unbinds it when
    /// no river does.
    void find_river();
    RiverSurface* get_river() const;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    // The fields the pages edit.
    double water_level = 0;
    double speed_coefficient = 1.0;
    int32_t initial_frame = 0;
    int32_t final_frame = 0;
    double roll_amplitude;
    double pitch_amplitude;
    double sway_period = 15;
    double rotation_speed;
    int32_t animation_type = kConstantOrientation;

    // What find_river recorded.
    float u = 0, v = 0;
    Matrix3D initial_matrix;
    int32_t assigned_frame = 0;
    int32_t current_frame = 0;

    using LengthTrack = OwnerBoundTrack<GSUSDoubleAnimationTrack, SwimmingObject>;
    using PlainTrack = OwnerBoundTrack<GDoubleAnimationTrack, SwimmingObject>;
    LengthTrack water_level_track;
    PlainTrack roll_track, pitch_track, period_track;
    PlainTrack initial_frame_track, final_frame_track;

    G_DECLARE_META()

private:
    static void Manipulated(GCallBackReason reason, void* info, void* data);
    /// Types 1 to 3: the owner's place (and turn) at frame f; false when a
    /// river query fails.
    bool float_along(RiverSurface& river, const Matrix3D& m, long f);

    TGPointer<RiverSurface> m_river;
};
