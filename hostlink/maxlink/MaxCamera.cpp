// Cameras and their view targets mirrored from 3ds Max.
#include "hostlink/maxlink/MaxObjects.h"

#include "hostlink/mix/MixObjects.h"

#include "animation/MovieController.h"
#include "base/pstream.h"

#include <cmath>

G_IMPLEMENT_META(MRV_MAX::ViewTargetFromMAX, ViewTarget, nullptr)

MRV_MAX_IMPLEMENT_META(MRV_MAX::CameraFromMAX, Camera, &::GDefaultBuilder<MRV_MAX::CameraFromMAX>)

namespace
{
// Versions 1 and 2 carry the up track after the link's fields, and version 2 the up vector as
// well. Version 3 writes neither.
constexpr std::uint8_t kCameraVersion = 3;
} // namespace

namespace MRV_MAX
{
ViewTargetFromMAX::~ViewTargetFromMAX() = default;

CameraFromMAX::CameraFromMAX()
    : MaxObject(kCamera),
      m_MaxUp_track(*this, "CameraFromMAX_m_MaxUp_track",
                    TrackAccessors<&CameraFromMAX::m_MaxUp, &CameraFromMAX::m_MaxUp>())
{
    // The base made its target before this class was there.
    const Vector3D at = target() ? target()->get_target() : Vector3D(0, 0, 0);
    // Called from here, create_ViewTarget is this class's own, so the camera gets a
    // ViewTargetFromMAX at the point the earlier target held, or at the origin when there was
    // none.
    set_ViewTargetObject(create_ViewTarget(at));
}

CameraFromMAX::~CameraFromMAX() = default;

ViewTarget* CameraFromMAX::create_ViewTarget(const Vector3D& position)
{
    return new ViewTargetFromMAX(position, this);
}

void CameraFromMAX::write(opstream& os)
{
    os.writeByte(kCameraVersion);
    Camera::write(os);
    write_link(os);
}

void CameraFromMAX::read(ipstream& is)
{
    const std::uint8_t version = is.readByte();
    Camera::read(is);
    const bool named = read_link(is);
    if (version == 1 || version == 2)
        is >> m_MaxUp_track;
    if (version == 2)
        is >> m_MaxUp;
    // A loaded camera already has its targeted state, so the next record goes through set_targeted
    // instead of writing the field.
    m_TargetedKnown = 1;
    if (!named)
        forget();
}

bool CameraFromMAX::apply(const mix::MIX_ObjectEntry& entry)
{
    // A record is taken only under the very name this camera is linked by; a nameless one is
    // refused before anything changes.
    if (!entry.m_Name || m_MaxName != entry.m_Name.get())
        return false;
    const auto* record = dynamic_cast<const mix::MIX_Camera*>(entry.m_Object.get());
    if (!record)
        return false;
    const Vector3D eye = record->m_Eye;
    const Vector3D direction = record->m_Direction;
    const Vector3D up = record->m_Up.normalized();
    const bool targeted = record->m_Targeted != 0;
    if (m_TargetedKnown)
        set_targeted(targeted);
    else
    {
        // The first record only establishes the state, so the field is written directly.
        m_targeted = targeted;
        m_TargetedKnown = 1;
    }
    // Read after the state was set above: a targeted camera takes the record's roll, a free one
    // has it worked out from its direction and normalized up vector.
    const double roll = get_targeted() ? double(record->m_Roll) : MaxRoll(direction, up);
    set_height(float(2.0 * get_aspect_ratio() * std::tan(double(GetFOV()) / 2)));
    SetFOV(record->m_FOV);
    SetTarget(eye + direction);
    SetEye(eye);
    SetRoll(float(roll));
    // The keys are made from the camera's present values, so they must come after all the setters.
    const long frame = record->m_FirstFrame;
    get_position_track().set_key_from_object(frame);
    center_track().set_key_from_object(frame);
    raster_angle_track().set_key_from_object(frame);
    careen_track().set_key_from_object(frame);
    if (ViewTarget* t = target())
        t->get_position_track().set_key_from_object(frame);
    return true;
}

bool CameraFromMAX::Update()
{
    mix::MIX_ObjectList answer;
    if (!ask_animation(std::make_unique<mix::MIX_Camera>(), answer))
        return false;
    // The old keys go only once an answer is in hand; a failed request leaves the animation as it
    // was.
    center_track().free_all();
    raster_angle_track().free_all();
    careen_track().free_all();
    if (ViewTarget* t = target())
        t->get_position_track().free_all();
    if (!ApplyFromLast(answer, [this](const mix::MIX_ObjectEntry& e) { return apply(e); }))
        return false;
    // Each applied record leaves the camera at that record's values, so camera and target are
    // brought back to the current frame.
    ToCurrentFrame(*this, target());
    return true;
}
} // namespace MRV_MAX
