/*
 * Raises cameras that come too near a surface, and keeps the settings for flights along roads. The
 * lifting class registers with the movie clock when constructed, so every frame change runs
 * apply(), which measures, moves centre and target by the same amount and remembers it in
 * m_OldJump. A later lift or a switch-off takes that amount back from a target without position
 * keys. The road class picks the nearest road when attached, and reading a project turns settings
 * stored in old roads into such modifiers on their cameras. Both classes save a version byte, the
 * base record and then their own fields, in an order that write() and read() must share.
 */
#include "scene3d/cameras/CameraModifiers.h"

#include "animation/MovieController.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lines/RoadDetector.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/vegetation/Road.h"

#include <cmath>

G3D_IMPLEMENT_ANIMATABLE_META(CameraCollisionDetector, ExternalObjectModifier,
                              &::GDefaultBuilder<CameraCollisionDetector>)
G3D_IMPLEMENT_ANIMATABLE_META(CameraAlongRoadAnimator, ExternalObjectModifier,
                              &::GDefaultBuilder<CameraAlongRoadAnimator>)

namespace
{
// Offered for cameras and every class derived from them.
const GModifierRegistrator gCollisionForCameras(&CameraCollisionDetector::gMetaClass_,
                                                &Camera::gMetaClass_, false);
const GModifierRegistrator gAlongRoadForCameras(&CameraAlongRoadAnimator::gMetaClass_,
                                                &Camera::gMetaClass_, false);

/// The position track of an object holds keys: its position comes from
/// them at every frame, so a lift does not stay on it.
bool PositionIsKeyed(G3D_Object& object)
{
    return object.get_position_track().getCount() > 0;
}

/// After a project is read, old roads hand their camera settings on.
void OldRoadsReadWithTheProject(GCallBackReason, void* info, void*)
{
    CameraAlongRoadAnimator::AttachToOldRoads(static_cast<G3D_Object*>(info));
}

// Registering from the constructor of a static object puts the conversion in place when the module
// is loaded, without anyone calling it.
struct OldRoadsListener
{
    OldRoadsListener()
    {
        G3D_Object::RegisterCallback(G3D_Object::project_read, &OldRoadsReadWithTheProject,
                                     nullptr);
    }
} gOldRoadsListener;
} // namespace

// --- the collision detector -------------------------------------------------------------------

CameraCollisionDetector::CameraCollisionDetector()
    : m_HeightAboveSurface_track(*this, "CameraCollisionDetector_m_HeightAboveSurface_track",
                                 TrackAccessors<&CameraCollisionDetector::get_HeightAboveSurface,
                                                &CameraCollisionDetector::set_HeightAboveSurface>())
{
    MovieController::RegisterCallback(MovieController::frame_changed, &ClockMoved, this);
}

CameraCollisionDetector::~CameraCollisionDetector()
{
    // The same function and data pointer as in the constructor; a registration left behind would
    // let the clock call apply() on a destroyed object.
    MovieController::UnRegisterCallback(GAnyReason, &ClockMoved, this);
}

void CameraCollisionDetector::ClockMoved(GCallBackReason, void*, void* data)
{
    static_cast<CameraCollisionDetector*>(data)->apply();
}

Camera* CameraCollisionDetector::camera() const
{
    // Null when the owner is not a Camera, so apply() and setEnable() test the result before using
    // it.
    return g_cast<Camera>(static_cast<GObject*>(get_owner()));
}

int CameraCollisionDetector::apply()
{
    Camera* c = camera();
    if (!c || !isEnable())
        return 0;
    Vector3D e = c->get_center();
    const Vector3D s = m_detector.put_on_surface(e);
    // Signed: negative when the projection centre lies below the surface.
    const double h = e.z - s.z;
    Vector3D t = c->get_target();
    const double film = c->get_height();
    const double aspect = c->get_aspect_ratio();
    // The frame's diagonal from its height and height / aspect: 0.03 and 0.75 give a width of 0.04
    // and a diagonal of 0.05. An aspect of 0 leaves the height alone instead of dividing by zero.
    const double d = std::sqrt(film * film + (aspect != 0 ? (film / aspect) * (film / aspect) : 0));
    const double wanted = m_HeightAboveSurface;
    // A camera exactly at the wanted height does not pass here; it is still lifted, by the
    // diagonal alone. When it passes, the last lift is forgotten, so a later switch-off lowers
    // nothing.
    if (wanted < h)
    {
        m_OldJump = 0;
        return 0;
    }
    // A keyed camera returns to its low position each frame, an unkeyed target does not. With a
    // lift of 6 per frame a target at 1 goes to 7 and stays there; without this subtraction it
    // would be at 13 after the second frame.
    if (!c->target() || !PositionIsKeyed(*c->target()))
        t.z -= m_OldJump;
    // The distance from h up to wanted, taken by sign. Heights 4 and 10 give 6; -3 and 10 lie on
    // both sides of the surface and give 3 + 10 = 13. An h of 0 counts as not positive, and the
    // sum is then just the wanted height.
    double x = (h > 0) == (wanted > 0) ? std::abs(std::abs(h) - std::abs(wanted))
                                       : std::abs(wanted) + std::abs(h);
    x += d;
    m_OldJump = x;
    e.z += x;
    t.z += x;
    c->set_center(e);
    c->SetTarget(t);
    return 1;
}

void CameraCollisionDetector::setEnable(int on)
{
    ExternalObjectModifier::setEnable(on);
    Camera* c = camera();
    if (on || !c)
        return;
    Vector3D t = c->get_target();
    if (!c->target() || !PositionIsKeyed(*c->target()))
        t.z -= m_OldJump;
    // Cleared so that switching off twice does not lower the target twice.
    m_OldJump = 0;
    c->SetTarget(t);
}

void CameraCollisionDetector::write(opstream& os)
{
    os.writeByte(kVersion);
    ExternalObjectModifier::write(os);
    os << m_HeightAboveSurface;
    os.writeStreamable(&m_detector);
    os << m_HeightAboveSurface_track;
}

void CameraCollisionDetector::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    if (v > kVersion)
        throw InvalidPStream_Exception();
    ExternalObjectModifier::read(is);
    double height = 0;
    is >> height;
    // The height goes through a local so that the finite check comes before the scaling and the
    // member.
    is.checkFinite({height});
    m_HeightAboveSurface = height * GSUSInfo::InputScale();
    is.readStreamable(&m_detector);
    is >> m_HeightAboveSurface_track;
    is.check();
    // The lift is not part of the record, so a detector just read has nothing to take back.
    m_OldJump = 0;
}

// --- the along-road animator ------------------------------------------------------------------

CameraAlongRoadAnimator::CameraAlongRoadAnimator()
{
    set_default_parameters();
}

// Lists each field by hand: a new setting has to be added here as well as in
// set_default_parameters(), write() and read(). The copy follows the same road as its source.
CameraAlongRoadAnimator::CameraAlongRoadAnimator(const CameraAlongRoadAnimator& o)
    : ExternalObjectModifier(o), m_first_frame(o.m_first_frame), m_point_step(o.m_point_step),
      m_frames_per_point(o.m_frames_per_point), m_reverse(o.m_reverse),
      m_look_ahead(o.m_look_ahead), m_height(o.m_height), m_use_vista_points(o.m_use_vista_points),
      m_tilt(o.m_tilt), m_reach(o.m_reach), m_side_offset(o.m_side_offset), m_road(o.m_road)
{
}

CameraAlongRoadAnimator::~CameraAlongRoadAnimator() = default;

void CameraAlongRoadAnimator::set_default_parameters()
{
    m_first_frame = 0;
    m_point_step = 1;
    m_frames_per_point = 10;
    m_reverse = false;
    m_look_ahead = 5;
    m_height = 1.0;
    m_use_vista_points = true;
    m_tilt = 0.0;
    m_reach = 10.0;
    m_side_offset = 0.0;
}

void CameraAlongRoadAnimator::set_road(Road* road)
{
    m_road = road;
}

void CameraAlongRoadAnimator::attach_to_object(G3D_Object* object, int attach)
{
    // The base class goes first because get_owner() is asked right after it.
    ExternalObjectModifier::attach_to_object(object, attach);
    if (!attach || !get_owner())
    {
        m_road.reset();
        return;
    }
    RoadDetector roads;
    m_road = roads.getClosestRoadTo(get_owner()->location());
}

void CameraAlongRoadAnimator::AttachToOldRoads(G3D_Object* root)
{
    if (!root)
        return;
    for (GResponder_Traverser it(root, true); it(); ++it)
    {
        auto* road = g_cast<Road>(static_cast<GObject*>(it.object()));
        if (!road || !road->get_old_camera_settings())
            continue;
        auto* camera = g_cast<Camera>(road->get_camera_object());
        if (!camera)
            continue;
        // Makes the conversion repeatable: a camera that already has an animator for this very
        // road is left alone, while one for another road does not count.
        bool has = false;
        G3D_Modifiers_List& modifiers = camera->get_modifiers();
        for (long i = 0; i < modifiers.getCount() && !has; ++i)
            if (auto* a = g_cast<CameraAlongRoadAnimator>(
                    static_cast<GObject*>(static_cast<ExternalObjectModifier*>(modifiers.at(i)))))
                has = a->get_road() == road;
        if (has)
            continue;
        const Road::OldCameraSettings& old = *road->get_old_camera_settings();
        // The side offset is not among the copied settings and keeps the 0 of the defaults.
        auto* animator = new CameraAlongRoadAnimator;
        animator->m_first_frame = old.first_frame;
        animator->m_point_step = old.point_step;
        animator->m_frames_per_point = old.frames_per_point;
        animator->m_reverse = old.reverse;
        animator->m_look_ahead = old.look_ahead;
        animator->m_height = old.height;
        animator->m_use_vista_points = old.use_vista_points;
        animator->m_tilt = old.tilt;
        animator->m_reach = old.reach;
        camera->attach_modifier(animator);
        // Set after attaching, since attach_to_object() chooses the nearest road and would replace
        // the one whose settings were just copied.
        animator->set_road(road);
    }
}

void CameraAlongRoadAnimator::write(opstream& os)
{
    os.writeByte(kVersion);
    ExternalObjectModifier::write(os);
    os.writeDWord(uint32_t(m_first_frame));
    os.writeDWord(uint32_t(m_point_step));
    os.writeDWord(uint32_t(m_frames_per_point));
    os.writeByte(m_reverse ? 1 : 0);
    os.writeDWord(uint32_t(m_look_ahead));
    os << m_height;
    os.writeByte(m_use_vista_points ? 1 : 0);
    os << m_tilt << m_reach;
    os.writeStreamablePointer(m_road.get(), false);
    // Last in the record because version 0 ends before it; read() takes it from version 1 on.
    os << m_side_offset;
}

void CameraAlongRoadAnimator::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    if (v > kVersion)
        throw InvalidPStream_Exception();
    ExternalObjectModifier::read(is);
    const double scale = GSUSInfo::InputScale();
    // The cast restores negative values: -5 is written as 4294967291 and comes back as -5.
    m_first_frame = int32_t(is.readDWord());
    m_point_step = int32_t(is.readDWord());
    m_frames_per_point = int32_t(is.readDWord());
    m_reverse = is.readByte() != 0;
    m_look_ahead = int32_t(is.readDWord());
    double height = 0, tilt = 0, reach = 0, side = 0;
    is >> height;
    m_use_vista_points = is.readByte() != 0;
    is >> tilt >> reach;
    Road* road = is.readPointer<Road>();
    // In a version 0 record the next bytes belong to whatever follows, so nothing is read and the
    // offset stays 0.
    if (v >= 1)
        is >> side;
    is.check();
    is.checkFinite({height, tilt, reach, side});
    m_height = height * scale;
    m_tilt = tilt;
    m_reach = reach * scale;
    m_side_offset = v >= 1 ? side * scale : 0.0;
    m_road = road;
}
