/*
 * Holds a scene object's placement, animation tracks, children and modifiers, and reads and writes
 * them. Placement is a local matrix that assign_loc_matr keeps finite and not flat; set_loc_matr
 * stores through it, then messages the sub-tree and evokes call-backs. The tracks keep rotation
 * with scale apart from the position of the centre, and construct_loc_matr joins the two for a
 * frame. Children that come through insert_before pass the class checks and the G3D_InsertChecker
 * registry before the base class adds them. read takes versions 0 to 9 and brings older layouts
 * into the present one.
 */
#include "scene3d/G3D_Object.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/module/PlacementRepairHook.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/ShadedObject.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

G3D_IMPLEMENT_ANIMATABLE_META(G3D_Object, GResponder, &::G3DStreamBuilder<G3D_Object>)

unsigned long G3D_Object::m_gl_id_counter = 0;
G3D_Scene* G3D_Object::gScene = nullptr;
Projector* G3D_Object::gPointedViewport = nullptr;
G3D_Object::RendererType G3D_Object::gAutomaticRedraw = RendererType::AboveAll;

namespace
{
// Least scale that assign_loc_matr leaves on an axis. An axis scaled to zero would make the matrix
// flat and without an inverse, which locate takes of the parent's global matrix.
const double kMinScale = 1e-9;

// Message of a changed local matrix.
const unsigned long kLocMatrChanged = 8248;

// A placement read from a stream: finite and affine (bottom row 0, 0, 0, 1),
// so that points and centres always have an image.
[[noreturn]] void Damaged()
{
    throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
}
} // namespace

// --- construction -----------------------------------------------------------------------------

unsigned long G3D_Object::NewUid()
{
    // Strips build helper objects (sub-meshes) while they render.
    return std::atomic_ref<unsigned long>(m_gl_id_counter).fetch_add(1) + 1;
}

G3D_Object::G3D_Object() : m_uid(NewUid())
{
    set_options(4, true);
}

G3D_Object::G3D_Object(StreamableInit init) : GResponder(init), m_uid(NewUid()) {}

G3D_Object::G3D_Object(const G3D_Object& other)
    : GResponder(other), GAnimatableObject(other), m_uid(NewUid()), m_locMatr(other.m_locMatr),
      m_flags(other.m_flags)
{
}

G3D_Object::~G3D_Object()
{
    m_modifiers.free_all();
}

void G3D_Object::shut_down()
{
    hide();
    GResponder::shut_down();
    EvokeCallback(object_shut_down, this);
}

G3D_Object* G3D_Object::SceneObject()
{
    return gScene;
}

// --- placement --------------------------------------------------------------------------------

void G3D_Object::set_loc_matr(const Matrix3D& m)
{
    if (m == m_locMatr)
        return;
    // Stored first, as the calls below let others read the placement. What is stored may differ
    // from m when assign_loc_matr had to adjust it.
    assign_loc_matr(m);
    object_modified();
    loc_matr_changed(this);
    EvokeCallback(matrix_changed, this);
}

void G3D_Object::assign_loc_matr(const Matrix3D& m)
{
    Vector3D s = m.get_scale();
    // A repaired column may come back a few units of the last place short
    // of the least scale: it is kept, so a stored placement stays as it is.
    const double keep = kMinScale * (1 - 1e-9);
    // keep is 1e-9 less one part in 1e9: a scale of 0.9999999995e-9 passes unchanged, while 0.5e-9
    // goes on and is raised to 1e-9.
    if (s.x >= keep && s.y >= keep && s.z >= keep && m.isPlacement())
    {
        m_locMatr = m;
        return;
    }
    // NaN compares false: it is replaced too, as is a scale that overflowed.
    for (double* c : {&s.x, &s.y, &s.z})
        if (!(*c >= kMinScale) || !std::isfinite(*c))
            *c = kMinScale;
    // A column that is not a number has no direction: it becomes its axis.
    Matrix3D r = m.get_rotate();
    for (int c = 0; c < 3; ++c)
        if (!std::isfinite(r.elem(0, c)) || !std::isfinite(r.elem(1, c)) ||
            !std::isfinite(r.elem(2, c)))
            for (int row = 0; row < 3; ++row)
                r.set_elem(row, c, row == c ? 1.0 : 0.0);
    Vector3D shift = m.get_shift();
    if (!std::isfinite(shift.x) || !std::isfinite(shift.y) || !std::isfinite(shift.z))
        shift = Vector3D(0, 0, 0);
    m_locMatr = Matrix3D::shift(shift) * r * Matrix3D::scale(s);
    if (const auto told = PlacementRepairHook::Get())
        told(*this);
}

void G3D_Object::loc_matr_changed(G3D_Object* origin)
{
    // Children are told as well, since their world placement moved though their local matrices did
    // not. Each object sends itself in the message; origin goes down unchanged.
    GResponder::Message(this, GEvent::evCommand, kLocMatrChanged, static_cast<void*>(this));
    // A receiver may remove children, so the index is tested again against the present count
    // before at(i).
    for (long i = getCount() - 1; i >= 0; --i)
        if (i < getCount())
            if (G3D_Object* child = at(i))
                child->loc_matr_changed(origin);
}

void G3D_Object::add_loc_matr(const Matrix3D& m)
{
    set_loc_matr(get_loc_matr() * m);
}

void G3D_Object::add_loc_shift(const Vector3D& v)
{
    // The shift is in the object's own space, before its placement: with scale 2 and shift 5,
    // adding 1 moves the origin from 5 to 7.
    set_loc_matr(get_loc_matr() * Matrix3D::shift(v));
}

Matrix3D G3D_Object::make_global() const
{
    Matrix3D result = get_loc_matr();
    for (GResponder* p = get_owner(); p; p = p->get_owner())
        if (G3D_Object* o = g_cast<G3D_Object>(p))
            result = o->get_loc_matr() * result;
    return result;
}

Matrix3D G3D_Object::transform_to(const G3D_Object& other) const
{
    return other.make_local() * make_global();
}

Vector3D G3D_Object::get_shift_vector() const
{
    // This is where the centre lands in the parent's space, not the shift of the matrix: scale 2,
    // shift 5 and centre 1 give 2 * 1 + 5 = 7.
    return m_locMatr * m_center;
}

Matrix3D G3D_Object::get_rot_scale_loc_matr() const
{
    Matrix3D r = m_locMatr;
    r.set_shift(Vector3D(0, 0, 0));
    return r;
}

Matrix3D G3D_Object::construct_loc_matr(const Matrix3D& r, const Vector3D& p) const
{
    // Moves the centre to the origin, turns and scales there, then shifts to p, so the centre
    // lands on p as long as r has no shift. With scale 2, centre 1 and p 7 a point x goes to 2 *
    // (x - 1) + 7, which is 2x + 5.
    return Matrix3D::shift(p) * r * Matrix3D::shift(-m_center);
}

void G3D_Object::set_shift_vector(const Vector3D& p)
{
    set_loc_matr(construct_loc_matr(get_rot_scale_loc_matr(), p));
}

void G3D_Object::set_rot_scale_loc_matr(const Matrix3D& r)
{
    // The present image of the centre is passed back in, so the object turns and scales about its
    // centre.
    set_loc_matr(construct_loc_matr(r, get_shift_vector()));
}

Matrix3D G3D_Object::get_loc_matr_for_frame(long frame)
{
    GMatrix3DAnimatableParameter r(frame);
    GVector3DAnimatableParameter p(frame);
    // Both tracks have to give a value; when either has none, the result is a default matrix and
    // not the present placement.
    if (m_rotScaleTrack.get_parameter_for_frame(frame, r, GAnimationTrack::first_field) &&
        m_positionTrack.get_parameter_for_frame(frame, p, GAnimationTrack::first_field))
        return construct_loc_matr(r.value, p.value);
    return Matrix3D();
}

void G3D_Object::set_center(const Vector3D& c)
{
    // A centre that is not finite (that of a box without end, say) is no
    // centre: the object keeps the one it has, which its record can hold.
    if (!c.is_finite())
        return;
    m_autoCenter = 0;
    const Vector3D old = m_center;
    update_track_with_new_center(old, c);
    m_center = c;
    EvokeCallback(center_changed, this);
}

Vector3D G3D_Object::get_center()
{
    // set_center clears m_autoCenter, so the centre is worked out once. If it is not finite the
    // flag stays set, the old centre is returned, and the next call tries again.
    if (m_autoCenter)
        set_center(v_get_center());
    return m_center;
}

Vector3D G3D_Object::v_get_center()
{
    return bounding_box().getCenter();
}

GBox G3D_Object::bounding_box()
{
    const long n = getCount();
    if (n == 0)
        return GBox(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1));
    if (n == 1)
    {
        if (G3D_Object* child = at(0))
        {
            GBox box = child->bounding_box();
            box.modify(child->get_loc_matr());
            return box;
        }
    }
    // The limits start inside out, so the first corner replaces both. Two unit boxes, one shifted
    // by 2 along x, give lo 0 and hi 3 there, an edge of 3.
    const double big = std::numeric_limits<float>::max();
    Vector3D lo(big, big, big);
    Vector3D hi(-big, -big, -big);
    for (long i = 0; i < n; ++i)
    {
        G3D_Object* child = at(i);
        if (!child)
            continue;
        const GBox box = child->bounding_box();
        const Matrix3D m = child->get_loc_matr();
        for (int v = 0; v < 8; ++v)
        {
            const Vector3D p = m * box.get_vertex(v);
            lo = Vector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    }
    return GBox(lo, Vector3D(hi.x - lo.x, 0, 0), Vector3D(0, hi.y - lo.y, 0),
                Vector3D(0, 0, hi.z - lo.z));
}

Vector3D G3D_Object::location()
{
    return make_global() * bounding_box().getCenter();
}

void G3D_Object::locate(const Vector3D& target, const Vector3D&)
{
    G3D_Object* parent = g_cast<G3D_Object>(get_owner());
    const Matrix3D g = parent ? parent->make_global() : Matrix3D();
    // d is a move in world space; g.inversed() * shift(d) * g turns it into the parent's space.
    // Under a parent of scale 2, a target 4 away gives a local shift of 2. The second argument is
    // not used.
    const Vector3D d = target - location();
    set_loc_matr(g.inversed() * Matrix3D::shift(d) * g * get_loc_matr());
}

GBasicBox G3D_Object::get_bounds(const Matrix3D& m)
{
    GBox box = bounding_box();
    box.modify(m);
    return box.bounds();
}

GBasicBox G3D_Object::get_deep_bounds(const Matrix3D& m)
{
    GBasicBox result = get_bounds(m);
    for (long i = getCount() - 1; i >= 0; --i)
        if (G3D_Object* child = at(i))
            result |= child->get_deep_bounds(m * child->get_loc_matr());
    return result;
}

G3D_Object* G3D_Object::at(long i) const
{
    return g_cast<G3D_Object>(GResponder::at(i));
}

void G3D_Object::go_to_frame(long frame, GAnimationTrack::Field field)
{
    GAnimatableObject::go_to_frame(frame, field);
    // The object's own animation comes first, then the modifiers' parameters, then
    // apply_modifiers: in another order a modifier would work with values of the frame before.
    for (long i = 0; i < m_modifiers.getCount(); ++i)
        if (ExternalObjectModifier* m = m_modifiers.at(i))
            static_cast<GAnimatableObject*>(m)->go_to_frame(frame, field);
    apply_modifiers();
}

bool G3D_Object::keep_place(Matrix3D& place) const
{
    place = m_locMatr;
    return true;
}

void G3D_Object::restore_place(const Matrix3D& place)
{
    set_loc_matr(place);
}

const char* G3D_Object::fault_name() const
{
    const char* label = get_label();
    return label ? label : "";
}

void G3D_Object::update_track_with_new_center(const Vector3D& oldCenter, const Vector3D& newCenter)
{
    const Vector3D d = newCenter - oldCenter;
    for (long i = m_positionTrack.getCount() - 1; i >= 0; --i)
    {
        GVector3DAnimatableParameter* key = m_positionTrack.at(i);
        GMatrix3DAnimatableParameter r(key->frame);
        if (!m_rotScaleTrack.get_parameter_for_frame(key->frame, r, GAnimationTrack::first_field))
            r.value = get_rot_scale_loc_matr();
        // Keeps the whole matrix at the key as it was: the image of the centre moves by r * d.
        // With scale 2 and the centre going from 1 to 3, a position of 7 becomes 7 + 2 * 2 = 11,
        // and 2 * (x - 3) + 11 is still 2x + 5.
        key->value += r.value * d;
    }
}

void G3D_Object::devide_lock_matr_track()
{
    // Splits keys that hold whole matrices, as streams before version 8 do, into a position and a
    // rotation track. m_center has to be set before, as each position is the image of the centre.
    m_positionTrack.remove_all_keys();
    m_rotScaleTrack.SetCenter(Vector3D(0, 0, 0));
    for (long i = m_rotScaleTrack.getCount() - 1; i >= 0; --i)
    {
        GMatrix3DAnimatableParameter* key = m_rotScaleTrack.at(i);
        auto* p = new GVector3DAnimatableParameter(key->frame, key->value * m_center);
        p->ease_to = key->ease_to;
        p->ease_from = key->ease_from;
        p->tension = key->tension;
        p->continuity = key->continuity;
        p->bias = key->bias;
        m_positionTrack.insert_key(p);
        // Cleared only after the position was taken, since key->value * m_center above needs the
        // shift.
        key->value.set_shift(Vector3D(0, 0, 0));
    }
    GAnimationInterpolator* in = m_rotScaleTrack.get_interpolator();
    if (!in)
        return;
    // The position track gets the interpolator kind of the matrix track. Both spline kinds give a
    // spline for the positions, while the rotation goes on linearly. Kinds not named here leave
    // both tracks' interpolators as they are.
    const type_info& t = in->getTypeInfo_();
    if (t == GStepMatrix3DInterpolator::gTypeInfo_)
        m_positionTrack.set_interpolator(new GStepVector3DInterpolator);
    else if (t == GLinearMatrix3DInterpolator::gTypeInfo_)
        m_positionTrack.set_interpolator(new GLinearVector3DInterpolator);
    else if (t == GSplineMatrix3DInterpolator::gTypeInfo_ ||
             t == GHermitSplineMatrix3DInterpolator::gTypeInfo_)
    {
        m_positionTrack.set_interpolator(new GHermitSplineVector3DInterpolator);
        m_rotScaleTrack.set_interpolator(new GLinearMatrix3DInterpolator);
    }
}

// --- labels, states, regimes, colours ---------------------------------------------------------

void G3D_Object::set_label(const char* label)
{
    const char* old = get_label();
    const bool changed = old ? (!label || std::strcmp(old, label) != 0) : label != nullptr;
    GResponder::set_label(label);
    if (changed)
        EvokeCallback(label_changed, this);
}

void G3D_Object::set_state(unsigned long bits, unsigned char on)
{
    GResponder::set_state(bits, on);
    if (bits & 0x1000)
        EvokeCallback(display_changed, this);
}

void G3D_Object::set_regime(unsigned long regime)
{
    const unsigned long old = get_regime();
    GResponder::set_regime(regime);
    const unsigned long now = get_regime();
    if (old != now)
    {
        RegimeInfo info{this, old, now};
        EvokeCallback(regime_changed, &info);
    }
}

RGB_Color G3D_Object::get_default_color(long index)
{
    if (index == 14)
        return RGB_Color(255, 255, 255);
    if (index == 15)
        return RGB_Color(0, 128, 0);
    return GResponder::get_default_color(index);
}

RGB_Color G3D_Object::get_color(RGB_Color c)
{
    if (get_options() & 0x40)
        return GTools::SmartColor(c, ViewPortSettings::BackgroundColor(), 0);
    if (get_state() & 0x1000)
        return c;
    return ViewPortSettings::BackgroundColor();
}

// --- showing --------------------------------------------------------------------------------

void G3D_Object::hide()
{
    if (!is_shown())
        return;
    set_state(sfShown, 0);
    if ((get_options() & ofSelectable) && get_owner())
        get_owner()->reset_current();
}

void G3D_Object::show()
{
    if (is_shown())
        return;
    set_state(sfShown, 1);
    if ((get_options() & ofSelectable) && get_owner())
        get_owner()->set_current(this);
}

// --- children ---------------------------------------------------------------------------------

bool G3D_Object::insert_before(GResponder* child, GResponder* before)
{
    // A destroyed `before` counts as none.
    GPointer weak(before);
    if (!weak)
        before = nullptr;
    G3D_Object* object = g_cast<G3D_Object>(child);
    if (!object)
    {
        // While children are being read, the refusal is also noted, so that read can throw instead
        // of losing the record quietly.
        if (child && m_readingChildren)
            m_foreignChild = true;
        return false;
    }
    // Refuses a child that has an owner, a before that is not a child here, and an object that is
    // this one or stands above it, which would close the owner chain into a ring.
    if (object->get_owner() || (before && !contains(before)) || object == this ||
        isSubobject(object))
        return false;
    if (!pre_insert(object))
        return false;
    // The checks may have changed the children (an object the new one
    // replaces leaves): a `before` gone from them counts as none.
    if (before && (!weak || !contains(before)))
        before = nullptr;
    if (!GResponder::insert_before(child, before))
        return false;
    EvokeCallback(child_inserted, object);
    return true;
}

bool G3D_Object::silent_insert(GResponder* child, bool notify)
{
    if (!GResponder::silent_insert(child))
        return false;
    if (notify)
        EvokeCallback(child_inserted, child);
    return true;
}

bool G3D_Object::silent_remove(GResponder* child, bool notify)
{
    if (!GResponder::silent_remove(child))
        return false;
    if (notify)
    {
        RemoveInfo info{g_cast<G3D_Object>(child), this};
        EvokeCallback(child_removed, &info);
    }
    return true;
}

bool G3D_Object::remove(GResponder* child)
{
    if (!child || child->get_owner() != this)
        return false;
    const bool removed = GResponder::remove(child);
    if (m_lastVisited == child)
        m_lastVisited = nullptr;
    RemoveInfo info{g_cast<G3D_Object>(child), this};
    EvokeCallback(child_removed, &info);
    return removed;
}

bool G3D_Object::can_insert(const GMetaClass* objectClass) const
{
    return objectClass && objectClass->isKindOf(G3D_Object::gMetaClass_) &&
           can_insert_object(objectClass);
}

bool G3D_Object::pre_insert(G3D_Object* child)
{
    // The check by class comes first; pre_insert_object is asked last, as its checkers may already
    // change the children.
    return child && can_insert_object(child->getMetaClass()) && pre_insert_object(child);
}

bool G3D_Object::can_insert_object(const GMetaClass* objectClass) const
{
    if (!objectClass)
        return false;
    return G3D_InsertChecker::AskCanInsert(this, objectClass);
}

bool G3D_Object::pre_insert_object(G3D_Object* child)
{
    return G3D_InsertChecker::AskPreInsert(this, child);
}

// --- modifiers --------------------------------------------------------------------------------

void G3D_Object::attach_modifier(ExternalObjectModifier* m)
{
    if (!m)
        return;
    m->attach_to_object(this, 1);
    m_modifiers.insert(m);
}

void G3D_Object::detach_modifier(ExternalObjectModifier* m)
{
    // A modifier of another object is left alone. One that passes is destroyed, so the caller's
    // pointer is dead afterwards.
    if (!m || m->get_owner() != this || !m_modifiers.contains(m))
        return;
    m_modifiers.remove(m);
    GStreamable::destroy(m);
}

bool G3D_Object::apply_modifiers()
{
    bool changed = false;
    // The loop does not stop at the first change: each enabled modifier is applied, in list order,
    // and a disabled one is passed over.
    for (long i = 0; i < m_modifiers.getCount(); ++i)
        if (ExternalObjectModifier* m = m_modifiers.at(i))
            if (m->isEnable() && m->apply())
                changed = true;
    return changed;
}

void G3D_Object::setup_modifiers()
{
    for (long i = 0; i < m_modifiers.getCount(); ++i)
        if (ExternalObjectModifier* m = m_modifiers.at(i))
            m->set_owner(this);
}

// --- streams ----------------------------------------------------------------------------------

void G3D_Object::write(opstream& os)
{
    old_write(os);
    // The version byte; read takes the fields in this same order, so a change of layout needs a
    // new number and a new branch there.
    os.writeByte(9);
    os << m_locMatr;
    write_subobjects(os);
    os.writeByte(m_flags);
    os << m_rotScaleTrack;
    os.writeDWord(m_autoCenter ? 1 : 0);
    os << m_center;
    os << m_positionTrack;
    os.writeStreamable(&m_modifiers);
}

void G3D_Object::read(ipstream& is)
{
    // Taken and cleared before anything is read, otherwise a child's own read would see the flag
    // meant for this object.
    const bool force = ForceReadSubobjects();
    ForceReadSubobjects(false);
    old_read(is);
    const uint8_t v = is.readByte();
    if (v > 9)
        throw OldVersionOfClass_Exception(v, "G3D_Object");
    if (v == 0 && is.readByte() != 0)
    {
        Vector3D origin, e1, e2, e3;
        is >> origin >> e1 >> e2 >> e3;
        is.check();
        if (!origin.is_finite() || !e1.is_finite() || !e2.is_finite() || !e3.is_finite())
            Damaged();
        // The edges give the axes, and their lengths the scale: edges of length 2, 3 and 4 give
        // scale 2, 3, 4. Of e2 only the length counts.
        set_loc_matr(Matrix3D::hmtr(e1.normalized(), e3.normalized(), origin) *
                     Matrix3D::scale(e1.length(), e2.length(), e3.length()));
    }
    if (v <= 1)
    {
        GString label;
        is >> label;
        is.check();
        set_label(label.isEmpty() ? nullptr : label.c_str());
    }
    if (v >= 1)
    {
        Matrix3D m;
        if (v < 5)
            m.read_old(is);
        else
            is >> m;
        is.check();
        if (!m.isPlacement())
            Damaged();
        assign_loc_matr(m);
    }
    // Versions below 3 give children only when the caller forced it, as G3D_Group::read does.
    if (v >= 3 || force)
    {
        struct Reading
        {
            G3D_Object* self;
            // Clears the flag also when read_subobjects throws; left set, later refusals in
            // insert_before would still be noted as part of a reading.
            ~Reading() { self->m_readingChildren = false; }
        } reading{this};
        m_readingChildren = true;
        m_foreignChild = false;
        read_subobjects(is);
        if (m_foreignChild)
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    }
    m_flags = v >= 4 ? is.readByte() : 0;
    if (v >= 6)
    {
        is >> m_rotScaleTrack;
        for (long i = 0; i < m_rotScaleTrack.getCount(); ++i)
            if (!m_rotScaleTrack.at(i)->value.isPlacement())
                Damaged();
    }
    if (v >= 7)
    {
        m_autoCenter = uint8_t(is.readDWord() & 0xFF);
        is >> m_center;
        if (!m_center.is_finite())
            Damaged();
    }
    else
    {
        // No centre was stored: the flag makes get_center work one out when first asked. Until
        // then zero stands, so for version 6 devide_lock_matr_track takes each key's shift as the
        // position.
        m_center = Vector3D(0, 0, 0);
        m_autoCenter = 1;
    }
    is.check();
    if (v >= 8)
        is >> m_positionTrack;
    else
        devide_lock_matr_track();
    // Positions read, or worked out from the old whole matrices (which can
    // overflow), are written again as they are: they must be finite.
    for (long i = 0; i < m_positionTrack.getCount(); ++i)
        if (!m_positionTrack.at(i)->value.is_finite())
            Damaged();
    if (v >= 9)
    {
        is.readStreamable(&m_modifiers);
        setup_modifiers();
    }
    is.check();
    if (!auxiliary())
        set_options(4, true);
    m_lastVisited = nullptr;
}

// --- call-backs -------------------------------------------------------------------------------

G_IMPLEMENT_CLASS_CALLBACKS(G3D_Object)

// --- what shaders ask -------------------------------------------------------------------------

GBox BoundingBoxOf(G3D_Object& object)
{
    return object.bounding_box();
}
