/*
 * Keeps a camera as a centre in the object's frame, a separate target object, an up vector, and a
 * picture height with its opening angle; eye and focus length are worked out from these on demand.
 * Moving the centre shifts the object's matrix and recomputes the up vector, because the view
 * direction has changed. A drag saves its starting state in m_drag, derives each step from that
 * state according to the regime, and finally passes changed values to the animation tracks.
 * Manager and target point at each other, so the link is cut before either goes away.
 */
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/module/Scene3DModule.h"

#include "animation/MovieController.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cmath>

G3D_IMPLEMENT_ANIMATABLE_META(Projector_Manager, G3D_Object, &::G3DStreamBuilder<Projector_Manager>)

const double Projector_Manager::MaxRasterAngle = M_PI * 0.9994444105360243;

namespace
{
const double kDegPerRad = 57.29577951308232;
const double kRadPerDeg = 0.017453292519943295;
} // namespace

// --- tracks -----------------------------------------------------------------------------------

namespace
{
using CenterKey = ProjectorCenterTrack::Key;
void TakeProjectorCenter(const Projector_Manager& owner, CenterKey& key)
{
    // The centre is worked out through the global matrix, which the
    // manager may bring up to date.
    key.value = const_cast<Projector_Manager&>(owner).get_center();
}
// Playing a key goes through set_center, so the object is moved until its centre lies on the
// stored world point, and the up vector follows.
void ApplyProjectorCenter(Projector_Manager& owner, const CenterKey& key)
{
    owner.set_center(key.value);
}
} // namespace

// --- construction -----------------------------------------------------------------------------

#define PM_TRACKS                                                                                  \
    m_center_track(*this, "Projector_Manager_m_center_track", &TakeProjectorCenter,                \
                   &ApplyProjectorCenter),                                                         \
        m_raster_angle_track(*this, "Projector_Manager_m_raster_angle_track",                      \
                             TrackAccessors<&Projector_Manager::track_get_raster_angle,            \
                                            &Projector_Manager::track_set_raster_angle>()),        \
        m_height_track(*this, "Projector_Manager_m_height_track",                                  \
                       TrackAccessors<&Projector_Manager::track_get_height,                        \
                                      &Projector_Manager::track_set_height>()),                    \
        m_careen_track(*this, "Projector_Manager_m_careen_track",                                  \
                       TrackAccessors<&Projector_Manager::track_get_careen,                        \
                                      &Projector_Manager::track_set_careen>())

Projector_Manager::Projector_Manager() : PM_TRACKS
{
    m_target = create_ViewTarget(Vector3D(20, 0, 0));
    init_fields();
}

// The target has to exist before set_center runs, since the up vector is computed from the
// direction towards it. raster_angle is stored as given, so it must already lie between 0 and
// MaxRasterAngle; height goes through its setter and is kept positive.
Projector_Manager::Projector_Manager(const Vector3D& center, const Vector3D& target, float careen,
                                     float raster_angle, float height)
    : PM_TRACKS
{
    m_target = create_ViewTarget(target);
    init_fields();
    set_center(center);
    // The up vector set_careen computes is the one every move of the
    // animation clock, and so every project read, gives the view.
    set_careen(careen);
    m_raster_angle = raster_angle;
    set_height(height);
}

// No target is made here: read supplies the one in the record.
Projector_Manager::Projector_Manager(StreamableInit init) : G3D_Object(init), PM_TRACKS
{
    init_fields();
}

void Projector_Manager::init_fields()
{
    set_state(0x1001, true);
    // The object passes itself as the call-back's data, so the destructor must unregister with the
    // same three arguments.
    MovieController::RegisterCallback(MovieController::frame_changed, &MovieClockMoved, this);
}

Projector_Manager::~Projector_Manager()
{
    // Unregistered first, so that no clock move reaches an object already being taken apart.
    MovieController::UnRegisterCallback(MovieController::frame_changed, &MovieClockMoved, this);
    if (ViewTarget* t = target())
    {
        t->set_manager(nullptr);
        // A target that sits in a responder tree belongs to its owner and survives; only an
        // unowned one is destroyed here.
        if (!t->get_owner())
            GStreamable::destroy(t);
    }
}

void Projector_Manager::MovieClockMoved(GCallBackReason, void*, void* data)
{
    // Centre or target may be animated, and either one turns the view direction, so the up vector
    // is worked out again at each frame change.
    static_cast<Projector_Manager*>(data)->recalculate_up();
}

ViewTarget* Projector_Manager::create_ViewTarget(const Vector3D& position)
{
    return new ViewTarget(position, this);
}

// The old target is detached from its manager and its owner before it is destroyed; passing the
// present target again leaves it alone. The new one is stored as it is: its own link to the
// manager is not set here.
void Projector_Manager::set_ViewTargetObject(ViewTarget* t)
{
    if (ViewTarget* old = target(); old && old != t)
    {
        old->set_manager(nullptr);
        if (GResponder* owner = old->get_owner())
            owner->remove(old);
        GStreamable::destroy(old);
    }
    m_target = t;
}

// --- derived quantities -----------------------------------------------------------------------

Vector3D Projector_Manager::get_center()
{
    return make_global() * m_local_center;
}

Vector3D Projector_Manager::get_target()
{
    // Without a target the view looks along the world's x axis, so a direction of length 1 is
    // still available.
    ViewTarget* t = target();
    return t ? t->get_target() : get_center() + Vector3D(1, 0, 0);
}

// Half the height over the tangent of half the angle: height 2 at 90 degrees gives 1. Angle 0
// means a parallel view and yields 0, which also avoids dividing by zero; an angle beyond 180
// degrees would give a negative length and is cut to 0.
float Projector_Manager::CalcFocusLen(float angle, float height)
{
    if (angle == 0)
        return 0;
    const double f = height * 0.5 / std::tan(angle * 0.5);
    return f < 0 ? 0 : float(f);
}

double Projector_Manager::CalcHeight(double distance, double angle)
{
    return std::tan(angle * 0.5) * (2 * distance);
}

// The inverse of CalcFocusLen: focus 1 and height 2 give 2 * atan(1), which is 90 degrees. Focus 0
// maps back to angle 0, the parallel view, and not to 180 degrees.
float Projector_Manager::CalcFOV(float focus, float height, float)
{
    if (focus == 0)
        return 0;
    return float(2 * std::atan(height * 0.5 / focus));
}

float Projector_Manager::get_focus_distance()
{
    return CalcFocusLen(m_raster_angle, m_height);
}

Vector3D Projector_Manager::get_eye()
{
    // The centre lies on the picture plane, one focus length in front of the eye. In a parallel
    // view the focus length is 0 and both points coincide.
    return get_center() - get_dir().normalized() * double(get_focus_distance());
}

// Two cross products give the vector perpendicular to dir that lies nearest to the z axis, which
// is then turned about dir by the angle. For dir (1, 0, 0) and angle 0, v is (0, -1, 0) and w is
// (0, 0, 1).
Vector3D Projector_Manager::CalcUp(double angle, const Vector3D& dir)
{
    Vector3D v = dir * Vector3D(0, 0, 1);
    // Looking straight up or down, the product with z vanishes and gives no direction, so y takes
    // its place: dir (0, 0, 1) gets (0, 1, 0) as its up vector.
    if (v.length() < 0.0001)
        v = dir * Vector3D(0, 1, 0);
    Vector3D w = v * dir;
    Vector3D r = Matrix3D::rot(dir, angle) & w;
    r.normalize();
    return r;
}

Vector3D Projector_Manager::get_local_eye()
{
    return make_local() * get_eye();
}

Vector3D Projector_Manager::get_local_center()
{
    return make_local() * get_center();
}

Vector3D Projector_Manager::get_local_dir()
{
    return make_local() & get_dir();
}

Vector3D Projector_Manager::get_local_up()
{
    return (get_loc_matr() & m_up).normalized();
}

// --- setters ----------------------------------------------------------------------------------

void Projector_Manager::set_raster_angle(float a)
{
    m_raster_angle = a;
    if (m_raster_angle < 0)
        m_raster_angle = 0;
    // The limit is about 179.9 degrees. At 180 the focus length would shrink to 0, which elsewhere
    // stands for a parallel view.
    if (m_raster_angle > MaxRasterAngle)
        m_raster_angle = float(MaxRasterAngle);
    EvokeCallback(parameter_changed, this);
}

void Projector_Manager::set_height(float h)
{
    // Written so that a NaN fails the comparison and also becomes 0.0001. The opening angle stays,
    // so the focus length changes in proportion to the height.
    m_height = h > 0.0001f ? h : 0.0001f;
    EvokeCallback(parameter_changed, this);
}

void Projector_Manager::set_aspect_ratio(float r)
{
    m_aspect_ratio = r;
    EvokeCallback(parameter_changed, this);
}

void Projector_Manager::set_width(float w)
{
    // The ratio is height over width, so the height is kept: 3 high and 4 wide gives 0.75.
    set_aspect_ratio(m_height / w);
}

void Projector_Manager::set_focus_distance(float d)
{
    if (d < 0)
        d = 0;
    // The focus length is not stored; it is turned into the opening angle for the present height,
    // so the height must be set first. A distance of 0 makes the view parallel.
    set_raster_angle(CalcFOV(d, m_height, m_aspect_ratio));
}

void Projector_Manager::set_careen(float c)
{
    // One full turn is added or taken off, so 190 degrees becomes -170. The result lies within
    // half a turn either way only if the input is within one and a half turns.
    if (c > M_PI)
        c = float(c - 2 * M_PI);
    else if (c < -M_PI)
        c = float(c + 2 * M_PI);
    m_careen = c;
    recalculate_up();
}

void Projector_Manager::set_up(const Vector3D& u)
{
    // Only the vector changes; m_careen keeps its value, so the two need not agree afterwards.
    m_up = u.normalized();
    EvokeCallback(parameter_changed, this);
}

void Projector_Manager::set_local_up(const Vector3D& u)
{
    set_up(make_global() & u.normalized());
}

// The centre is moved by shifting the object's matrix, not by changing m_local_center. The world
// offset is first taken into the object's frame, without translation because it is a difference:
// under a global scale of 2, a move of 10 becomes a shift of 5. The target is not moved here,
// hence the new up vector.
void Projector_Manager::set_center(const Vector3D& c)
{
    const Vector3D d = c - get_center();
    const Vector3D local = make_global().inversed() & d;
    add_loc_matr(Matrix3D::shift(local));
    recalculate_up();
}

void Projector_Manager::locate(const Vector3D& p, const Vector3D&)
{
    set_center(p);
}

Vector3D Projector_Manager::location()
{
    return get_center();
}

void Projector_Manager::set_target(const Vector3D& p)
{
    if (ViewTarget* t = target())
        t->set_target(p);
}

void Projector_Manager::set_dir(const Vector3D& d)
{
    set_target(get_center() + d);
}

void Projector_Manager::set_local_dir(const Vector3D& d)
{
    set_dir(make_global() & d);
}

void Projector_Manager::set_targeted(bool b)
{
    if (b == m_targeted)
        return;
    // The flag is kept even when there is no parent or target to act on. Otherwise the target
    // enters the tree right after the manager, or leaves it if it has the same parent; it is not
    // destroyed either way.
    m_targeted = b;
    GResponder* parent = get_owner();
    ViewTarget* t = target();
    if (!parent || !t)
        return;
    if (b)
        parent->insert_after(t, this);
    else if (t->get_owner() == parent)
        parent->remove(t);
}

void Projector_Manager::set_label(const char* label)
{
    G3D_Object::set_label(label);
    if (ViewTarget* t = target())
    {
        const GString suffix(12072u);
        const GString text = GString::Format(GString(g_h3DModule, 12210u).c_str(),
                                             label ? label : "", suffix.c_str());
        // The target's name is built from the manager's, with a null label formatted as empty
        // text.
        t->set_label(text.c_str());
    }
}

// --- call-backs -------------------------------------------------------------------------------

G_IMPLEMENT_CLASS_CALLBACKS(Projector_Manager)

void Projector_Manager::object_modified()
{
    // While fresh copies a view port's camera, its setters end up here through the matrix;
    // returning early keeps half-copied values from being announced.
    if (get_fresh_event())
        return;
    EvokeCallback(parameter_changed, this);
    recalculate_up();
    G3D_Object::object_modified();
}

void Projector_Manager::set_loc_matr(const Matrix3D& m)
{
    G3D_Object::set_loc_matr(m);
    object_modified();
}

void Projector_Manager::loc_matr_changed(G3D_Object* origin)
{
    G3D_Object::loc_matr_changed(origin);
    object_modified();
}

// --- following a view port --------------------------------------------------------------------

void Projector_Manager::refresh(WorldViewPort* viewport)
{
    // A view port without a projector needs no test here, since fresh ignores a null pointer.
    fresh(ViewPortSettings::ProjectorOf(viewport));
}

void Projector_Manager::fresh(Projector* p)
{
    if (get_fresh_event() || !p)
        return;
    set_fresh_event(true);
    const CameraParameters_Info c = p->getCameraInfo();
    // Measured before anything is changed, since centre and target are both about to move.
    const double L = (get_target() - get_eye()).length();
    const double a = c.angle;
    // A parallel view (angle 0) has no focus: the eye is the centre.
    const double f = a > 0 ? c.height * 0.5 / std::tan(a * 0.5) : 0.0;
    m_up = c.up.normalized();
    m_height = std::max(float(c.height), 0.0001f);
    // The height must already be stored, because the angle is computed from it. In a parallel view
    // f is 0 and the angle becomes 0 again.
    m_raster_angle = CalcFOV(float(std::max(f, 0.0)), m_height, m_aspect_ratio);
    set_center(c.position);
    // The eye lies f behind the centre, so L - f beyond the centre keeps the old distance from eye
    // to target: with L 20 and f 5 the target is placed 15 in front.
    set_target(get_center() + c.normal.normalized() * (L - f));
    set_fresh_event(false);
}

// --- state and drawing ------------------------------------------------------------------------

void Projector_Manager::set_state(unsigned long bits, unsigned char on)
{
    G3D_Object::set_state(bits, on);
    // Bit 0x40 takes precedence over the target's focus, so setting it drops the flag that draw
    // and mouse_ran_round also consult.
    if ((bits & 0x40) && on)
        m_target_focused = false;
}

void Projector_Manager::target_changed_focus_state(bool focused)
{
    m_target_focused = focused;
}

void Projector_Manager::hide()
{
    G3D_Object::hide();
    if (ViewTarget* t = target(); t && t->is_shown())
        t->hide();
}

void Projector_Manager::show()
{
    G3D_Object::show();
    if (ViewTarget* t = target(); t && !t->is_shown())
        t->show();
}

void Projector_Manager::draw(GRenderer& renderer, RendererType type)
{
    if (IsSoftware(type))
        return;
    if (!get_state(0x40) && !m_target_focused)
        draw_unselected(renderer);
}

bool Projector_Manager::in(const Projector& projector, const GPoint& mouse)
{
    const Vector3D eye = get_local_eye();
    // A point outside the clipping volume has no usable pixel position, so it is rejected before
    // it is projected.
    if (!projector.clipping_volume().contains(eye))
        return false;
    const GPoint p = projector.Point(eye);
    // Horizontal and vertical distances are added: 3 across and 2 down make 5, a hit under the
    // limit of 6 but a miss under the tighter limit of 4 used while focused.
    const long d = std::labs(long(p.x) - mouse.x) + std::labs(long(p.y) - mouse.y);
    if (d < (focused_in() ? 4 : 6))
    {
        m_focus_part = 1;
        return true;
    }
    return false;
}

GBox Projector_Manager::bounding_box()
{
    const float F = get_focus_distance();
    const double dist = (get_target() - get_eye()).length();
    // Similar triangles: the picture's half height and width grow by this factor from the focus
    // length out to the target. With focus 5, distance 20 and height 4, k is 4 and h is 8. A
    // parallel view divides by 1 in place of 0.
    const double k = dist / (F == 0 ? 1.0 : double(F));
    const double h = m_height * 0.5 * std::max(k, 1.0);
    const double w = get_width() * 0.5 * std::max(k, 1.0);
    // The largest extent serves in every direction, so the result is a cube about the local centre
    // that needs no regard to where the camera points.
    const double r = std::max(std::max(h, w), dist);
    const Vector3D c = m_local_center;
    return GBox(c - Vector3D(r, r, r), Vector3D(2 * r, 0, 0), Vector3D(0, 2 * r, 0),
                Vector3D(0, 0, 2 * r));
}

void Projector_Manager::shut_down()
{
    if (ViewTarget* t = target())
    {
        // Looks both ways along the owner chains, for a target below the manager and a manager
        // below the target. In either case the target is left to the tree; only an independent one
        // is retired here.
        bool related = false;
        for (GResponder* r = t->get_owner(); r && !related; r = r->get_owner())
            related = r == this;
        for (GResponder* r = get_owner(); r && !related; r = r->get_owner())
            related = r == t;
        if (!related)
        {
            t->set_manager(nullptr);
            t->hide();
            if (GResponder* owner = t->get_owner())
                owner->remove(t);
            t->condemn();
            // Cleared so that the destructor does not reach for the target again.
            m_target = nullptr;
        }
    }
    G3D_Object::shut_down();
}

// --- commands and drags -----------------------------------------------------------------------

bool Projector_Manager::used_status_line_command(unsigned long c)
{
    return c >= RegimeMove && c <= RegimePersp;
}

namespace
{
// The mouse shapes of the scene objects' cursor list.
constexpr int kShapeArrow = 0, kShapeHand = 1, kShapeCross = 2, kShapeOpenHand = 3,
              kShapeClosedHand = 4, kShapeTarget = 5;
constexpr int32_t kFirstButton = 1;
} // namespace

bool Projector_Manager::ViewRegime(unsigned long regime)
{
    // The range test relies on the regimes from RegimeRoll to RegimePersp being numbered in order;
    // 17007 lies outside it and is added by hand.
    return (regime >= RegimeRoll && regime <= RegimePersp) || regime == 17007;
}

void Projector_Manager::handle_event(GEvent& e)
{
    if (e.what == GEvent::evMouseDown && (e.mouse.buttons & kFirstButton) && get_state(0x40))
    {
        const unsigned long r = get_regime();
        if (r == RegimeMove)
        {
            mouse_shape(e, kShapeClosedHand);
            drag3D(e, 0);
        }
        else if (ViewRegime(r))
        {
            mouse_shape(e, kShapeCross);
            drag3D(e, 0);
        }
    }
    if (e.what == GEvent::evCommand && e.command >= 17001 && e.command <= 17007)
    {
        // The command number itself serves as the regime, and clearing the event keeps the base
        // class from handling the same command again.
        set_regime(e.command);
        clear_event(e);
        return;
    }
    G3D_Object::handle_event(e);
}

void Projector_Manager::mouse_ran_round(const GEvent& event)
{
    GEvent& e = const_cast<GEvent&>(event);
    if (get_state(0x40))
    {
        const unsigned long r = get_regime();
        if (r == RegimeMove)
            mouse_shape(e, kShapeOpenHand);
        else if (ViewRegime(r))
            mouse_shape(e, kShapeTarget);
        else
            G3D_Object::mouse_ran_round(event);
    }
    else if (m_target_focused)
        focus_in_target_shape(event);
    else
        G3D_Object::mouse_ran_round(event);
}

void Projector_Manager::focus_in_target_shape(const GEvent& event)
{
    GEvent& e = const_cast<GEvent&>(event);
    switch (m_focus_part)
    {
    case 1:
        mouse_shape(e, kShapeOpenHand);
        break;
    case 2:
    case 3:
        mouse_shape(e, kShapeCross);
        break;
    case 4:
    case 5:
        mouse_shape(e, kShapeHand);
        break;
    default:
        mouse_shape(e, kShapeArrow);
        break;
    }
}

G3D_Dragger* Projector_Manager::start_drag3D(GEvent& event)
{
    // Saved before the base starts the drag, because the drag steps are computed from this state
    // and not from the preceding step.
    DragStateSave(event);
    return G3D_Object::start_drag3D(event);
}

void Projector_Manager::DragStateSave(GEvent& e)
{
    m_drag.local_center = m_local_center;
    m_drag.x = e.mouse.x;
    m_drag.y = e.mouse.y;
    m_drag.careen = m_careen;
    m_drag.raster_angle = m_raster_angle;
    m_drag.dir = get_dir();
    m_drag.unit_dir = m_drag.dir.normalized();
    m_drag.height = m_height;
    m_drag.up = m_up;
    m_drag.target = get_target();
    m_drag.event = e;
    m_drag.shift = GEvent::GetShiftState(false);
}

void Projector_Manager::DragStateRestore()
{
    m_raster_angle = m_drag.raster_angle;
    m_local_center = m_drag.local_center;
    m_careen = m_drag.careen;
    m_height = m_drag.height;
    m_up = m_drag.up;
    // Comes last because it places the target relative to the centre, which must already be
    // restored.
    set_dir(m_drag.dir);
}

void Projector_Manager::when_3D_dragged(Projector& p, const GPoint& now, const GPoint& last)
{
    switch (get_regime())
    {
    case RegimeMove:
        DragMove(p, now, last);
        break;
    case RegimeRoll:
        DragRoll(p, now, last);
        break;
    case RegimeFOV:
        DragFOV(p, now, last);
        break;
    case RegimeDolly:
        DragDolly(p, now, last);
        break;
    case RegimePersp:
        DragPersp(p, now, last);
        break;
    default:
        break;
    }
    // Announces the change and renews the up vector before the information line reads the values.
    object_modified();
    echo_changes();
}

namespace
{
bool ControlHeld(ShiftState s)
{
    return (s & kbCtrl) != 0;
}
} // namespace

void Projector_Manager::DragMove(Projector& p, GPoint now, GPoint)
{
    const Vector3D d = p.pixelToWorld(now) - p.pixelToWorld(GPoint{m_drag.x, m_drag.y});
    set_center(make_global() * m_drag.local_center + d);
    // Ctrl, as it was at the press, takes the target along by the same offset.
    if (ControlHeld(m_drag.shift))
        set_target(m_drag.target + d);
    set_up(wsc_up_calculation());
}

void Projector_Manager::DragRoll(Projector&, GPoint now, GPoint)
{
    double c = m_drag.careen + (now.x - m_drag.x) * kRadPerDeg;
    // One pixel is one degree, counted from the press: 30 pixels to the right of careen 0 gives 30
    // degrees. The clamp stops the roll at half a turn, where set_careen alone would wrap round.
    set_careen(float(std::clamp(c, -M_PI, M_PI)));
}

void Projector_Manager::DragFOV(Projector&, GPoint now, GPoint)
{
    double a = m_drag.raster_angle + (now.x - m_drag.x) * kRadPerDeg;
    // One pixel is one degree here too. The lower limit of 1.1 degrees keeps a drag from reaching
    // angle 0 and turning the view parallel.
    set_raster_angle(float(std::clamp(a, 1.1 * kRadPerDeg, 178.9 * kRadPerDeg)));
}

void Projector_Manager::DragDolly(Projector& p, GPoint now, GPoint)
{
    // Only the horizontal movement counts. A length has no sign, so the side of the press point
    // decides it: right goes towards the target, left away from it.
    double s = (p.pixelToWorld(now.x, 0) - p.pixelToWorld(m_drag.x, 0)).length();
    if (now.x <= m_drag.x)
        s = -s;
    const Vector3D v = m_drag.unit_dir * s;
    set_center(make_global() * m_drag.local_center + v);
    // The regime is tested because DragPersp also calls this method, and its compensation needs
    // the target to stay where it is.
    if (get_regime() == RegimeDolly && ControlHeld(m_drag.shift))
        set_target(m_drag.target + v);
}

void Projector_Manager::DragPersp(Projector& p, GPoint now, GPoint last)
{
    DragDolly(p, now, last);
    // The height seen at the target's distance when the drag began is held constant by opening or
    // closing the angle. At distance 10 and 90 degrees it is 20; moved up to distance 5, the angle
    // becomes 2 * atan(2), about 127 degrees, and the target keeps its size in the picture.
    const double h = CalcHeight(m_drag.dir.length(), m_drag.raster_angle);
    set_raster_angle(CalcFOV(float(get_dir().length()), float(h), 0));
}

void Projector_Manager::echo_changes()
{
    const char* name = get_label();
    // An unnamed camera is reported under its class name, so the format never receives a null.
    if (!name || !*name)
        name = getMetaClass()->getName();
    switch (get_regime())
    {
    case RegimeRoll:
        MsgBox::put_information(GString(g_h3DModule, 12162u).c_str(), name, m_careen * kDegPerRad);
        break;
    case RegimeFOV:
        MsgBox::put_information(GString(g_h3DModule, 12163u).c_str(), name,
                                m_raster_angle * kDegPerRad);
        break;
    case RegimeDolly:
        MsgBox::put_information(GString(g_h3DModule, 12161u).c_str(), name, get_dir().length());
        break;
    case RegimeMove:
    case RegimePersp:
        MsgBox::PutVectorInfo(get_center());
        break;
    default:
        break;
    }
}

void Projector_Manager::TargetDragFinish()
{
    modify_tracks();
}

void Projector_Manager::modify_tracks()
{
    MovieController* mc = MovieController::Get();
    if (!mc)
        return;
    if (m_local_center != m_drag.local_center)
        mc->applyTrackModification(m_center_track);
    // Exact comparison is enough: m_drag holds a plain copy of the field, so an untouched value
    // compares equal and its track is left alone.
    if (m_raster_angle != m_drag.raster_angle)
        mc->applyTrackModification(m_raster_angle_track);
    if (m_height != m_drag.height)
        mc->applyTrackModification(m_height_track);
    if (m_careen != m_drag.careen)
        mc->applyTrackModification(m_careen_track);
}

// --- streaming --------------------------------------------------------------------------------

void Projector_Manager::write(opstream& os)
{
    // The version byte tells read which layout follows; a change in the order or set of fields
    // below needs a new number and a matching branch there.
    os.writeByte(6);
    G3D_Object::write(os);
    os << m_local_center;
    os.writeStreamablePointer(target(), false);
    os << m_raster_angle << m_height << m_aspect_ratio << m_careen;
    os << m_up;
    os.writeByte(m_show_cone ? 1 : 0);
    os << m_center_track << m_raster_angle_track << m_height_track << m_careen_track;
    os.writeDWord(m_targeted ? 1 : 0);
}

void Projector_Manager::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    if (v > 6)
        throw OldVersionOfClass_Exception(v, "Projector_Manager");
    G3D_Object::read(is);
    // An object that is read over may already have a target; it is unlinked, taken from its owner
    // and destroyed before the record's own target replaces it.
    if (ViewTarget* old = target())
    {
        old->set_manager(nullptr);
        m_target = nullptr;
        if (GResponder* owner = old->get_owner())
            owner->remove(old);
        GStreamable::destroy(old);
    }
    const double scale = GSUSInfo::InputScale();
    auto read_target = [&]()
    {
        // Anything but a view target reads as none.
        ViewTarget* t = is.readPointer<ViewTarget>();
        if (t)
            t->set_manager(this);
        m_target = t;
    };
    if (v >= 3)
    {
        is >> m_local_center;
        read_target();
        float A, height, aspect, careen;
        is >> A >> height >> aspect >> careen;
        is >> m_up;
        is.checkFinite({m_local_center.x, m_local_center.y, m_local_center.z, A, height, aspect,
                        careen, m_up.x, m_up.y, m_up.z});
        m_show_cone = is.readByte() != 0;
        // Heights and focus lengths are scaled to the present units, angles and ratios are not.
        // The height comes before the branch below, where set_focus_distance depends on it.
        m_height = float(height * scale);
        m_careen = careen;
        if (v >= 4)
        {
            m_raster_angle = A;
            is >> m_center_track;
            // Centre keys are copied into the position track only if that one is empty, so
            // existing position keys are not doubled. The shift leads from centre to position, and
            // each value is taken into the parent's frame at the key's own time, since the parent
            // may be moving as well.
            if (m_center_track.getCount() > 0 && m_positionTrack.getCount() == 0)
            {
                const Vector3D shift = G3D_Object::get_center() - get_local_center_simple();
                for (long i = 0; i < m_center_track.getCount(); ++i)
                {
                    auto* key =
                        static_cast<GVector3DAnimatableParameter*>(m_center_track.key_at(i));
                    Vector3D value = key->value + shift;
                    if (G3D_Object* parent = g_cast<G3D_Object>(get_owner()))
                        value = G3DTools::MakeLocalForFrame(parent, key->frame) * value;
                    m_positionTrack.insert_key(new GVector3DAnimatableParameter(key->frame, value));
                }
            }
            is >> m_raster_angle_track >> m_height_track >> m_careen_track;
        }
        else
            set_focus_distance(float(A * scale));
        set_aspect_ratio(aspect);
    }
    else
    {
        Vector3D P;
        is >> P;
        if (v == 2)
            read_target();
        else
        {
            Vector3D Q;
            is >> Q;
            is.checkFinite({Q.x, Q.y, Q.z});
            // Before version 2 the target was stored as a plain point in the object's frame, so a
            // target object is made at its world position.
            m_target = create_ViewTarget(make_global() * Q);
        }
        float focus, height, aspect, careen;
        is >> focus >> height >> aspect >> careen;
        is.checkFinite({P.x, P.y, P.z, focus, height, aspect, careen});
        focus = float(focus * scale);
        height = float(height * scale);
        m_height = height;
        m_aspect_ratio = aspect;
        m_careen = careen;
        // These records hold a focus length where later ones hold the angle; it is converted after
        // both lengths have been scaled.
        m_raster_angle = CalcFOV(focus, height, aspect);
        set_local_center(P);
        if (v >= 1)
        {
            Vector3D up;
            is >> up;
            m_show_cone = is.readByte() != 0;
            is.checkFinite({up.x, up.y, up.z});
            set_local_up(up);
        }
        else
            m_show_cone = true;
    }
    m_target_focused = false;
    m_recurse_event = false;
    m_mode = false;
    // Records before version 6 do not carry the flag, and m_targeted then keeps the value it had.
    if (v >= 6)
        m_targeted = is.readDWord() != 0;
    is.check();
}
