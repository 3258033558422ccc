/*
 * Lets the user move, rotate or scale a box that stands for an object, and passes the resulting
 * matrix on only at acceptance. Mouse drags and keys both end in shift(), rotate() or scale(),
 * which apply the modification mask, change the box's own matrix and fire a call-back. The regime
 * is one static value, so a switch in one manipulator holds for the others too, and
 * enable_modification() moves it off a regime that the new mask bars. accept() and cancel() fire
 * their call-back before asking for destruction, so listeners still get a live manipulator.
 */
#include "scene3d/editing/Manipulator.h"

#include "animation/MovieController.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "math/VectorAxis.h"
#include "render/GRenderer.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cmath>

G3D_IMPLEMENT_ANIMATABLE_META(Manipulator, Box3D, &::G3DStreamBuilder<Manipulator>)
G3D_IMPLEMENT_ANIMATABLE_META(GroupManipulator, Manipulator, &::G3DStreamBuilder<GroupManipulator>)

Vector3D ManipulatorParametres::Move(1, 1, 1);
Vector3D ManipulatorParametres::Scale(2, 2, 2);
Vector3D ManipulatorParametres::Rotate(2, 2, 2);

unsigned long Manipulator::gRegime = Manipulator::MoveRegime;

namespace
{
// Lengths and factors below this count as zero, which keeps divisions by an edge and normalised
// axes finite.
constexpr double kTiny = 1e-12;
constexpr double kPi = 3.14159265358979323846;
// read() branches on this number, so a change to the record's layout needs a new value here and a
// matching branch there.
constexpr uint8_t kManipulatorVersion = 1;
// Objects a group record may hold: far more than any selection.
constexpr uint32_t kMaxGroupObjects = 1u << 20;

// Returns null for a regime without a hint; set_regime() then clears the information line instead.
const char* RegimeText(unsigned long regime)
{
    switch (regime)
    {
    case Manipulator::RotateRegime:
        return "For Rotation use mouse and 'Tab' to select axes or [Shift] -'X', -'Y', -'Z'";
    case Manipulator::ScaleRegime:
        return "For Scaling use mouse and 'Tab' to select axes or '+', '-', [Shift] -'X', -'Y', "
               "-'Z'";
    case Manipulator::MoveRegime:
        return "For Moving use mouse and 'Tab' to select axes or  [Shift] Arrows, -'PgUp', "
               "-'PgDn'";
    default:
        return nullptr;
    }
}

// Which of x, y, z a shift or scale mode takes.
void ModeAxes(int mode, bool axes[3])
{
    // The rows follow the order of ShiftModes: mode 4 (XZ_Shift) gives x and z, mode 6
    // (Free_Shift) gives all three. A mode outside 0 to 6 takes no axis.
    static const bool table[7][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                                     {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (int i = 0; i < 3; ++i)
        axes[i] = mode >= 0 && mode < 7 && table[mode][i];
}

// The factor that makes an edge longer by the step: length 10 with step 5 gives 1.5. A step of -10
// gives 0, which scale() later replaces by 1, so dragging past the opposite side does not mirror
// the box.
double Factor(double length, double step)
{
    return length >= kTiny ? (length + step) / length : 1.0;
}
} // namespace

// ---------------------------------------------------------------- construction

Manipulator::Manipulator(G3D_Object* object, bool drag_flag)
    : Box3D(object ? object->bounding_box() : GBox(), RGB_Color(0, 0, 255)), m_object(object),
      m_dragFlag(drag_flag ? 1 : 0)
{
    Vector3D centre(0.5, 0.5, 0.5);
    if (object)
    {
        set_loc_matr(object->get_loc_matr());
        centre = object->get_center();
    }
    set_center(centre);
    init(object != nullptr);
}

// With no object behind the box, accepting changes no matrix but its own, and scale() uses a
// different pivot.
Manipulator::Manipulator(const GBox& box, bool drag_flag)
    : Box3D(box, RGB_Color(0, 0, 255)), m_dragFlag(drag_flag ? 1 : 0)
{
    set_center(Vector3D(0.5, 0.5, 0.5));
    init(false);
}

// init() is not run here, since matrix, object and mask come later from read(); until then the
// field defaults hold.
Manipulator::Manipulator(StreamableInit init) : Box3D(init)
{
    auxiliary(true);
    shouldWrite(false);
}

// Must run after the constructor has placed the matrix, so that the old matrix and the previous
// step both start from the final position.
void Manipulator::init(bool hasObject)
{
    m_oldLocMatr = get_loc_matr();
    m_previousStep = m_oldLocMatr;
    set_options(0x1 | 0x4, true);
    set_label(NamesMapper::user_name_for(getMetaClass()));
    auxiliary(true);
    shouldWrite(false);
    m_shiftMode = Free_Shift;
    m_scaleMode = Free_Shift;
    m_rotateMode = X_Rotate;
    // The object's answer may bar the current regime, in which case building a manipulator already
    // changes the shared one.
    if (hasObject)
        enable_modification(ask_enable_mask(get_object()));
}

Manipulator::~Manipulator() = default;

void Manipulator::shut_down()
{
    MsgBox::put_information();
    Box3D::shut_down();
}

// ---------------------------------------------------------------- stream

void Manipulator::write(opstream& os)
{
    // The order of these writes is the record's layout and read() depends on it. The axis modes
    // and the previous step are not among them.
    Box3D::write(os);
    os.writeByte(kManipulatorVersion);
    os.writeStreamablePointer(get_object(), false);
    os.writeByte(m_dragFlag);
    os << m_oldLocMatr;
    os.writeWord(m_mask);
}

void Manipulator::read(ipstream& is)
{
    Box3D::read(is);
    const uint8_t version = is.readByte();
    // The fields are read into locals and assigned after the last check(), so if a check throws,
    // this class's own members keep their earlier values.
    is.check();
    G3D_Object* object = is.readPointer<G3D_Object>();
    const uint8_t flag = is.readByte();
    Matrix3D old;
    is >> old;
    uint16_t mask = DefaultMask;
    if (version >= 1)
        mask = is.readWord();
    is.check();
    m_object = object;
    m_dragFlag = flag;
    m_oldLocMatr = old;
    m_previousStep = old;
    // Goes through enable_modification() rather than setting m_mask, so the current regime is
    // tested against the mask just read.
    enable_modification(mask);
}

// ---------------------------------------------------------------- regimes

bool Manipulator::valid_const(unsigned long regime) const
{
    switch (regime)
    {
    case RotateRegime:
        return (m_mask & 0x038) != 0;
    case ScaleRegime:
        return (m_mask & 0x1C0) != 0;
    case MoveRegime:
        return (m_mask & 0x007) != 0;
    default:
        return true;
    }
}

// A barred regime is refused silently, with no call-back. Otherwise gRegime is set first, so the
// commands, the hint and the listeners see the new value.
void Manipulator::set_regime(unsigned long regime)
{
    if (!valid_const(regime))
        return;
    gRegime = regime;
    // These are the three regime commands. All are unchecked before one is checked, so they behave
    // like radio buttons; any other regime leaves the three unchecked.
    for (unsigned long id : {1074ul, 1075ul, 18001ul})
        GResponder::check_command(id, false);
    if (regime == RotateRegime || regime == ScaleRegime || regime == MoveRegime)
        GResponder::check_command(regime, true);
    if (const char* text = RegimeText(regime))
        MsgBox::put_information("%s", text);
    else
        MsgBox::put_information();
    EvokeCallback(RegimeChanged, this);
}

// Skips the change when the regime already holds, so a repeated arrow key does not announce it
// again at each step.
void Manipulator::switch_to(unsigned long regime)
{
    if (gRegime != regime)
        change_regime(regime);
}

// Falls back in the order move, scale, rotate. Mask 0x008 during moving leads to rotation, since
// only a rotate bit is set. A mask without any of the nine axis bits finds no valid regime and
// leaves the current one.
void Manipulator::enable_modification(uint16_t mask)
{
    m_mask = mask;
    if (valid_const(gRegime))
        return;
    for (unsigned long regime : {1ul * MoveRegime, 1ul * ScaleRegime, 1ul * RotateRegime})
        if (valid_const(regime))
        {
            change_regime(regime);
            return;
        }
}

uint16_t Manipulator::ask_enable_mask(GResponder* object)
{
    if (!object)
        return DefaultMask;
    GEvent event;
    event.what = 1024;
    event.command = 1258;
    // Filled in beforehand, so a receiver that answers without touching the data still yields the
    // default. Only the low 16 bits of the answer are kept.
    event.data = DefaultMask;
    if (!GResponder::Message(object, event))
        return DefaultMask;
    return uint16_t(uint32_t(event.data) & 0xFFFF);
}

// ---------------------------------------------------------------- events

void Manipulator::handle_event(GEvent& event)
{
    Box3D::handle_event(event);
    // A drag can end in accept(), which asks for this object's destruction, so after drag3D() the
    // event is cleared only if the weak pointer still holds.
    GPointer alive(this);
    switch (event.what)
    {
    case GEvent::evMouseDown:
        if (event.mouse.buttons == 2)
        {
            // The event is cleared first because cancel() and accept() finish by requesting
            // destruction.
            clear_event(event);
            cancel();
        }
        else if (event.mouse.word4 == 2)
        {
            clear_event(event);
            accept();
        }
        else
        {
            if (gRegime == MoveRegime)
                mouse_shape(event, 23 + int(m_shiftMode));
            drag3D(event, m_dragFlag);
            if (alive)
                clear_event(event);
        }
        break;
    case GEvent::evKeyDown:
        key(event);
        break;
    case GEvent::evCommand:
        switch (event.command)
        {
        case 2:
            clear_event(event);
            cancel();
            break;
        case 1006:
            clear_event(event);
            accept();
            break;
        // The regime values double as command ids, so the command is passed on unchanged.
        case RotateRegime:
        case ScaleRegime:
        case MoveRegime:
            change_regime(event.command);
            clear_event(event);
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

// A handled key reaches the clear_event() at the end; an unknown one returns early with the event
// intact. Accept and cancel clear it themselves and return, so nothing here runs after the
// destruction request.
void Manipulator::key(GEvent& event)
{
    const uint16_t code = event.keyCode();
    const Vector3D s = ManipulatorParametres::Scale;
    // Arrow keys work from any regime by switching to moving first. If the mask refuses that
    // switch, shift() still drops each barred axis.
    const auto moveBy = [&](long dx, long dy, long dz)
    {
        switch_to(MoveRegime);
        shift(dx, dy, dz);
    };
    // Makes '-' undo '+': a factor of 2 becomes 0.5. A zero step becomes 1, which leaves the size
    // alone.
    const auto inverse = [](double v) { return v != 0 ? 1.0 / v : 1.0; };
    switch (code)
    {
    // Tab steps through the modes of the current regime and wraps round: Free_Shift (6) goes to (6
    // + 1) % 7 = 0, X_Shift. The cursor shape is a base number plus the mode, so the order of the
    // shapes must match the enums.
    case 9:
        if (gRegime == MoveRegime)
        {
            m_shiftMode = ShiftModes((int(m_shiftMode) + 1) % 7);
            mouse_shape(event, 16 + int(m_shiftMode));
        }
        else if (gRegime == ScaleRegime)
        {
            m_scaleMode = ScaleModes((int(m_scaleMode) + 1) % 7);
            mouse_shape(event, 6 + int(m_scaleMode));
        }
        else if (gRegime == RotateRegime)
        {
            m_rotateMode = RotateModes((int(m_rotateMode) + 1) % 3);
            mouse_shape(event, 13 + int(m_rotateMode));
        }
        break;
    // Each move key has a second code 512 higher that takes ten steps: 11 and 523, 28 and 540.
    case 11:
        moveBy(0, 0, 1);
        break;
    case 12:
        moveBy(0, 0, -1);
        break;
    case 523:
        moveBy(0, 0, 10);
        break;
    case 524:
        moveBy(0, 0, -10);
        break;
    case 28:
        moveBy(-1, 0, 0);
        break;
    case 29:
        moveBy(1, 0, 0);
        break;
    case 30:
        moveBy(0, -1, 0);
        break;
    case 31:
        moveBy(0, 1, 0);
        break;
    case 540:
        moveBy(-10, 0, 0);
        break;
    case 541:
        moveBy(10, 0, 0);
        break;
    case 542:
        moveBy(0, -10, 0);
        break;
    case 543:
        moveBy(0, 10, 0);
        break;
    case 13:
    case 32:
        clear_event(event);
        accept();
        return;
    case 27:
        clear_event(event);
        cancel();
        return;
    case 43:
        switch_to(ScaleRegime);
        scale(s.x, s.y, s.z);
        break;
    case 45:
        switch_to(ScaleRegime);
        scale(inverse(s.x), inverse(s.y), inverse(s.z));
        break;
    case 'x':
    case 'y':
    case 'z':
    case 'X':
    case 'Y':
    case 'Z':
    {
        // Upper case reverses the action: it negates the rotation axis or inverts the scale
        // factor. 'Y' gives axis 1, hence a turn about (0, -1, 0) while rotating, or a y factor of
        // 0.5 with the default step while scaling.
        const bool upper = code < 'a';
        const int axis = code - (upper ? 'X' : 'x');
        if (gRegime == RotateRegime)
        {
            // The key also selects the axis for later mouse drags and for the line that draw()
            // shows.
            m_rotateMode = RotateModes(axis);
            mouse_shape(event, 13 + axis);
            Vector3D a(axis == 0, axis == 1, axis == 2);
            rotate_around_axis(upper ? a * -1.0 : a);
        }
        else if (gRegime == ScaleRegime)
        {
            double f[3] = {1, 1, 1};
            const double k = AxisValue(s, axis);
            f[axis] = upper ? inverse(k) : k;
            scale(f[0], f[1], f[2]);
        }
        else
            return;
        break;
    }
    default:
        return; // for other responders
    }
    clear_event(event);
}

void Manipulator::mouse_ran_round(const GEvent& event)
{
    GEvent& e = const_cast<GEvent&>(event);
    switch (gRegime)
    {
    case RotateRegime:
        // The shapes lie in adjoining blocks: 6 to 12 for scaling, 13 to 15 for rotating, 16 to 22
        // and 23 to 29 for moving. The clamp keeps an odd rotate mode from reaching into a
        // neighbouring block.
        mouse_shape(e, 13 + std::clamp(int(m_rotateMode), 0, 2));
        break;
    case ScaleRegime:
        mouse_shape(e, 6 + int(m_scaleMode));
        break;
    case MoveRegime:
        mouse_shape(e, ((get_state() & 0x80) ? 23 : 16) + int(m_shiftMode));
        break;
    default:
        mouse_shape(e, 0);
        break;
    }
}

void Manipulator::mouse_shape_in(GEvent& event, int shape)
{
    Projector* port = ViewPortSettings::FirstProjector();
    GPoint pixel;
    if (!port || !ViewPortSettings::CursorInFirstViewPort(pixel))
        return;
    // The ray is brought into the manipulator's own frame, where its box is defined. The eye-ward
    // direction is negated so that the ray runs into the scene.
    const Matrix3D local = make_local();
    const Vector3D origin = local * port->pixelToWorld(pixel);
    const Vector3D direction = local & -port->fromPixelToEye(pixel);
    Vector3D entry, exit;
    if (bounding_box().intersect(origin, direction, entry, exit) != 0)
        mouse_shape(event, shape);
}

bool Manipulator::in(const Projector&, const GPoint&)
{
    return true;
}

// ---------------------------------------------------------------- dragging

G3D_Dragger* Manipulator::start_drag3D(GEvent& event)
{
    // The pointed view port is remembered because when_3D_dragged() copies its projector again at
    // each step. Without one no drag starts.
    m_pointedProjector = PointedViewport();
    if (!m_pointedProjector)
        return nullptr;
    return new ManipulatorDragger(*this, *m_pointedProjector, event);
}

void Manipulator::when_3D_dragged(Projector& projector, const GPoint& current,
                                  const GPoint& previous)
{
    if (gRegime == MoveRegime)
        shift_dragger(projector, current, previous);
    else if (gRegime == RotateRegime)
        rotate_dragger(projector, current, previous);
    else
        grow_dragger(projector, current, previous);
    // After the step the caller's projector is refreshed and given the manipulator's new matrix.
    // The next pixel difference is then measured in the frame as it now stands; with the old
    // matrix, steps after a turn or scaling would go astray.
    if (m_pointedProjector)
        projector = *m_pointedProjector;
    projector.setLocalCSMatrix(make_global());
}

double Manipulator::depth_factor(const Projector& projector)
{
    if (!projector.isPerspective())
        return 1.0;
    // With focus distance 10 and depth 30 the factor is (30 + 10) / 10 = 4, so a farther box moves
    // more per pixel and keeps up with the cursor. A zero focus distance gives a non-finite value
    // and falls back to 1.
    const double f = projector.getProjectorInfo().focus_distance();
    const Vector3D c = bounding_box().getCenter();
    const double k = (projector.getDepth(c) + f) / f;
    return std::isfinite(k) ? k : 1.0;
}

void Manipulator::shift_dragger(Projector& projector, const GPoint& current, const GPoint& previous)
{
    // The difference of two points is a step in the manipulator's frame, so the shift mode cuts it
    // along the box's own axes. shift() then applies the mask on top.
    Vector3D d = projector.pixelToLocal(current) - projector.pixelToLocal(previous);
    bool axes[3];
    ModeAxes(int(m_shiftMode), axes);
    if (!axes[0])
        d.x = 0;
    if (!axes[1])
        d.y = 0;
    if (!axes[2])
        d.z = 0;
    shift(d * depth_factor(projector));
}

void Manipulator::grow_dragger(Projector& projector, const GPoint& current, const GPoint& previous)
{
    grow_by((projector.pixelToLocal(current) - projector.pixelToLocal(previous)) *
            depth_factor(projector));
}

void Manipulator::grow_by(const Vector3D& s)
{
    const GBox box = bounding_box();
    const double L[3] = {box.getXlen(), box.getYlen(), box.getZlen()};
    const double d[3] = {s.x, s.y, s.z};
    double k[3] = {1, 1, 1};
    const int mode = int(m_scaleMode);
    // In free mode the strongest component decides for all three axes, which keeps the
    // proportions. Step (1, -4, 2) on a box of 10 x 8 x 10 picks y: (8 - 4) / 8 = 0.5 for each
    // axis. On a tie the earlier axis wins.
    if (mode == Free_Shift)
    {
        int i = 0;
        if (std::fabs(d[1]) > std::fabs(d[i]))
            i = 1;
        if (std::fabs(d[2]) > std::fabs(d[i]))
            i = 2;
        const double u = Factor(L[i], d[i]);
        k[0] = k[1] = k[2] = u;
    }
    else
    {
        // In the other modes each chosen axis gets its own factor and the rest stay at 1.
        bool axes[3];
        ModeAxes(mode, axes);
        for (int i = 0; i < 3; ++i)
            if (axes[i])
                k[i] = Factor(L[i], d[i]);
    }
    scale(k[0], k[1], k[2]);
}

void Manipulator::rotate_dragger(Projector&, const GPoint& current, const GPoint& previous)
{
    Vector3D centre, axis;
    double angle = 0;
    rotation_params(current, previous, centre, axis, angle);
    rotate(centre, axis, angle);
}

void Manipulator::rotation_params(const GPoint& current, const GPoint& previous, Vector3D& centre,
                                  Vector3D& axis, double& angle)
{
    centre = get_center();
    const GBox box = bounding_box();
    // Stays zero for an unknown mode or a box edge too short to give a direction; rotate() then
    // does nothing.
    axis = Vector3D(0, 0, 0);
    const Vector3D* edges[3] = {&box.getX(), &box.getY(), &box.getZ()};
    const int mode = int(m_rotateMode);
    if (mode >= 0 && mode < 3)
    {
        const double length = edges[mode]->length();
        if (length >= kTiny)
            axis = *edges[mode] / length;
    }
    // One pixel of horizontal movement is one degree, so 90 pixels give a quarter turn. Vertical
    // movement has no effect.
    angle = double(current.x - previous.x) * kPi / 180.0;
}

// ---------------------------------------------------------------- transforms

void Manipulator::set_loc_matr(const Matrix3D& m)
{
    m_previousStep = get_loc_matr();
    Box3D::set_loc_matr(m);
}

void Manipulator::shift(const Vector3D& v)
{
    Vector3D d = v;
    if (!(m_mask & MoveX))
        d.x = 0;
    if (!(m_mask & MoveY))
        d.y = 0;
    if (!(m_mask & MoveZ))
        d.z = 0;
    add_loc_matr(Matrix3D::shift(d));
    // The position is shown only during a drag, as the centre in world coordinates.
    if (GetDragger())
        MsgBox::PutVectorInfo(make_global() * get_center());
    EvokeCallback(Shifted, this);
}

void Manipulator::rotate(const Vector3D& centre, const Vector3D& axis, double angle)
{
    Vector3D a = axis;
    if (!(m_mask & RotateX))
        a.x = 0;
    if (!(m_mask & RotateY))
        a.y = 0;
    if (!(m_mask & RotateZ))
        a.z = 0;
    // Reached when the mask has removed the whole axis or the input is degenerate; no call-back
    // follows. The negated comparison also catches a NaN length.
    if (!(a.length() >= kTiny) || !std::isfinite(angle))
        return;
    // The rotation is built in world space. The axis is the difference of two transformed points,
    // so the translation cancels out.
    const Matrix3D M = make_global();
    const Vector3D C = M * centre;
    const Vector3D A = M * (centre + a) - C;
    const Matrix3D R = Matrix3D::rot(C, A, angle);
    // P is the global matrix of the nearest owner that is a 3D object. The new world matrix should
    // be R * P * L, with L the local one, and since world equals P times local, the new local
    // matrix is the inverse of P times R * P * L.
    Matrix3D P = Matrix3D::gHI;
    for (GResponder* p = get_owner(); p; p = p->get_owner())
        if (G3D_Object* o = g_cast<G3D_Object>(p))
        {
            P = o->make_global();
            break;
        }
    set_loc_matr(P.inversed() * R * P * get_loc_matr());
    EvokeCallback(Rotated, this);
}

void Manipulator::scale(double sx, double sy, double sz)
{
    double f[3] = {sx, sy, sz};
    const uint16_t bits[3] = {ScaleX, ScaleY, ScaleZ};
    // Zero, negative, tiny and non-finite factors and barred axes all become 1, so one bad
    // component does not spoil the others.
    for (int i = 0; i < 3; ++i)
        if (!(f[i] > kTiny) || !std::isfinite(f[i]) || !(m_mask & bits[i]))
            f[i] = 1;
    // Uniform scaling needs all three scale bits. The largest factor that differs from 1 is used
    // for all axes: (1, 0.5, 1) becomes 0.5 throughout, and (2, 0.5, 1) becomes 2. If all are 1
    // there is nothing to do and no call-back is fired.
    if (m_mask & UniformOnly)
    {
        if ((m_mask & (ScaleX | ScaleY | ScaleZ)) != (ScaleX | ScaleY | ScaleZ))
            return;
        double u = 0;
        for (double v : f)
            if (v != 1)
                u = std::max(u, v);
        if (u == 0)
            return;
        f[0] = f[1] = f[2] = u;
    }
    // An object is scaled about its centre. Without one, as in a group, the pivot is the middle of
    // the box's face at z origin, so that face keeps its plane while the box grows along z.
    const GBox box = bounding_box();
    const Vector3D pivot =
        get_object() ? get_center() : box.getOrigin() + box.getX() / 2 + box.getY() / 2;
    // Factors between 1e-12 and 1e-9 pass the test above; raising them to 1e-9 keeps the matrix
    // further from singular.
    for (double& v : f)
        v = std::max(std::fabs(v), 1e-9);
    // Read from the right: move the pivot to zero, scale, move it back, then apply the old matrix.
    // The pivot therefore keeps its place.
    set_loc_matr(get_loc_matr() * Matrix3D::shift(pivot) * Matrix3D::scale(f[0], f[1], f[2]) *
                 Matrix3D::shift(pivot * -1.0));
    if (GetDragger())
    {
        const Matrix3D M = make_global();
        MsgBox::put_information("%g x %g x %g", (M & box.getX()).length(),
                                (M & box.getY()).length(), (M & box.getZ()).length());
    }
    EvokeCallback(Scaled, this);
}

void Manipulator::shift(long dx, long dy, long dz)
{
    // The view port that took the key; the first one when none did.
    Projector* view = PointedViewport();
    if (!view)
        view = ViewPortSettings::FirstProjector();
    if (!view)
        return;
    Projector p(*view);
    // A copy, so setting the local frame does not disturb the view port's own projector.
    p.setLocalCSMatrix(make_global());
    const GPoint res = p.get_resolution();
    const Vector2D size = p.getProjectorInfo().getViewportWindowInfo().getSize();
    // Pixels per unit of the view window: 800 pixels over 4 units give 200, so ten pixels are 0.05
    // units. A window of zero size gives a non-finite value and the key is ignored below.
    const double fx = res.x / size.x, fy = res.y / size.y;
    const double k = std::max(fx, fy);
    if (!(fx > 0) || !(fy > 0) || !std::isfinite(k))
        return;
    const Vector3D m = ManipulatorParametres::Move;
    const Vector3D v = p.getWorldXort() * (double(dx) * m.x / fx) -
                       p.getWorldYort() * (double(dy) * m.y / fy) -
                       p.getWorldZort() * (double(dz) * m.z / k);
    // The step was built along the view's axes in world space, while shift() expects the
    // manipulator's frame.
    shift(make_local() & (v * depth_factor(p)));
}

void Manipulator::rotate_around_axis(const Vector3D& axis)
{
    rotate(get_center(), axis, get_rotation_angle(axis));
}

// The sign of the axis is ignored, since the direction of the turn is already in the axis. z is
// tested before y, and x is the fallback; (0, -1, 0) takes the y step, by default 2 degrees or
// about 0.035 radians.
double Manipulator::get_rotation_angle(const Vector3D& axis)
{
    const Vector3D& r = ManipulatorParametres::Rotate;
    const double degrees = std::fabs(axis.z) > kTiny ? r.z : std::fabs(axis.y) > kTiny ? r.y : r.x;
    return degrees * kPi / 180.0;
}

// ---------------------------------------------------------------- accepting

void Manipulator::select_object()
{
    SelectWithOwners(get_object());
}

void Manipulator::SelectWithOwners(G3D_Object* object)
{
    if (!object)
        return;
    // Collected from the inside out and selected in reverse. For an object in a group in a scene,
    // with neither owner in state 0x40, the order is scene, group, object.
    std::vector<GResponder*> chain;
    for (GResponder* p = object->get_owner(); p && !(p->get_state() & 0x40); p = p->get_owner())
        chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->select();
    object->select();
}

// modify_object() is virtual, so a group hands its matrix over through the same path. Destruction
// is requested last, after the selection and the call-back have used this object.
void Manipulator::accept()
{
    hide();
    modify_object();
    MsgBox::put_information();
    select_object();
    EvokeCallback(Accepted, this);
    suspended_destruction();
}

void Manipulator::cancel()
{
    MsgBox::put_information();
    select_object();
    EvokeCallback(Cancelled, this);
    suspended_destruction();
}

void Manipulator::modify_object()
{
    modify_object_location_matrix(*this, get_object());
}

// The object is hidden while its matrix changes and shown again at the end. Listeners hear
// ObjectModified after the matrix is set but before the animation tracks are updated; without a
// controller the tracks are left alone.
void Manipulator::modify_object_location_matrix(Manipulator& manipulator, G3D_Object* object)
{
    if (!object)
        return;
    object->hide();
    object->set_loc_matr(manipulator.get_loc_matr());
    EvokeCallback(ObjectModified, &manipulator);
    if (MovieController* controller = MovieController::Get())
    {
        controller->applyTrackModification(object->get_rot_scale_track());
        controller->applyTrackModification(object->get_position_track());
    }
    object->show();
}

// ---------------------------------------------------------------- drawing

RGB_Color Manipulator::getColor(GBox::Vertex a, GBox::Vertex b)
{
    // The three edges that leave V0 are blue and the others green, which marks the box's origin.
    return a != GBox::V0 && b != GBox::V0 ? RGB_Color(0, 255, 0) : RGB_Color(0, 0, 255);
}

void Manipulator::draw(GRenderer& renderer, RendererType type)
{
    Box3D::draw(renderer, type);
    if (IsSoftware(type))
        return;
    const GBox box = bounding_box();
    const Vector3D o = box.get_vertex(GBox::V0);
    // The far ends of the x, y and z edges from V0, in the order in which the letters are drawn
    // below.
    const GBox::Vertex ends[3] = {GBox::V1, GBox::V3, GBox::V4};
    for (int i = 0; i < 3; ++i)
    {
        Vector3D end = box.get_vertex(ends[i]);
        const Vector2D a = renderer.getPoint(o), b = renderer.getPoint(end);
        const double pixels = std::sqrt((b - a).sqlength());
        // Pushes the letter about four pixels beyond the edge's end: an edge 100 pixels long is
        // extended by 4 percent. An edge seen end-on has no length on screen and is not extended.
        if (pixels > 0 && std::isfinite(pixels))
            end = end + (end - o) * (4.0 / pixels);
        const Vector2D c = renderer.getPoint(end);
        // Must come before the rounding, which has no usable result for a non-finite coordinate.
        if (!std::isfinite(c.x) || !std::isfinite(c.y))
            continue;
        const long cx = std::lround(c.x), cy = std::lround(c.y);
        const GRect r(int32_t(cx - 4), int32_t(cy - 4), 8, 8);
        const float depth = renderer.GetDepth(end);
        const RGB_Color colour = get_color(getColor(GBox::V0, ends[i]));
        if (i == 0)
            renderer.putXchar(r, depth, colour);
        else if (i == 1)
            renderer.putYchar(r, depth, colour);
        else
            renderer.putZchar(r, depth, colour);
    }
    // The yellow line shows the rotation axis through the centre, two edge lengths long, whatever
    // the regime.
    const Vector3D centre = get_center();
    Vector3D edge(0, 0, 0);
    if (m_rotateMode == X_Rotate)
        edge = box.getX();
    else if (m_rotateMode == Y_Rotate)
        edge = box.getY();
    else if (m_rotateMode == Z_Rotate)
        edge = box.getZ();
    renderer.putLine(centre - edge, centre + edge, RGB_Color(255, 255, 0));
}

// ---------------------------------------------------------------- call-backs

G_IMPLEMENT_CLASS_CALLBACKS(Manipulator)

// ---------------------------------------------------------------- group

GroupManipulator::GroupManipulator(GCollection* objects, bool drag_flag)
    : Manipulator(GBox(), drag_flag)
{
    // Must come first, because live_objects() reads the weak pointers that take() fills.
    take(objects);
    GBasicBox all;
    bool first = true;
    for (G3D_Object* o : live_objects())
    {
        // Bounds are taken in world coordinates so that objects under different owners can be
        // joined. The first one replaces the empty start box, which would otherwise pull the
        // result towards itself.
        const GBasicBox b = o->get_deep_bounds(o->make_global());
        if (first)
            all = b;
        else
        {
            all.origin(Vector3D(std::min(all.origin().x, b.origin().x),
                                std::min(all.origin().y, b.origin().y),
                                std::min(all.origin().z, b.origin().z)));
            const Vector3D hi(std::max(all.opposite().x, b.opposite().x),
                              std::max(all.opposite().y, b.opposite().y),
                              std::max(all.opposite().z, b.opposite().z));
            all.size(hi - all.origin());
        }
        first = false;
    }
    if (!first)
        set_bounding_box(GBox(all));
    // The label is set again because init() ran inside the base constructor, when the object was
    // still a plain Manipulator.
    set_label(NamesMapper::user_name_for(getMetaClass()));
}

GroupManipulator::GroupManipulator(StreamableInit init) : Manipulator(init) {}

GroupManipulator::~GroupManipulator() = default;

// Takes ownership of the list and frees the previous one. The entries are cast without a check, so
// the list must hold only G3D_Object instances. Null leaves an empty group.
void GroupManipulator::take(GCollection* objects)
{
    m_objects.reset(objects);
    m_weak.clear();
    if (!objects)
        return;
    // The list holds the objects, not their ownership.
    objects->setOwner(false);
    for (long i = 0; i < objects->getCount(); ++i)
        m_weak.emplace_back(static_cast<G3D_Object*>(objects->at(i)));
}

std::vector<G3D_Object*> GroupManipulator::live_objects() const
{
    std::vector<G3D_Object*> live;
    for (const TGPointer<G3D_Object>& p : m_weak)
        if (G3D_Object* o = p.get())
            live.push_back(o);
    return live;
}

void GroupManipulator::write(opstream& os)
{
    os.writeByte(0);
    Manipulator::write(os);
    // One snapshot supplies both the count and the pointers, so the two agree in the record.
    const std::vector<G3D_Object*> live = live_objects();
    os.writeDWord(uint32_t(live.size()));
    for (G3D_Object* o : live)
        os.writeStreamablePointer(o, false);
}

void GroupManipulator::read(ipstream& is)
{
    is.readByte();
    Manipulator::read(is);
    const uint32_t count = is.readDWord();
    is.check();
    // Each pointer takes at least a byte.
    if (count > kMaxGroupObjects)
        throw InvalidPStream_Exception("Bad file format");
    // The count is checked before the list is allocated, so a damaged record cannot ask for a huge
    // one.
    is.checkCount(count);
    // Owns the list until take() receives it, so an exception while reading pointers does not leak
    // it. With a count of zero it stays null and the loop does not run.
    std::unique_ptr<GCollection> objects;
    if (count)
        objects = std::make_unique<GCollection>(long(count), 2, false);
    for (uint32_t i = 0; i < count; ++i)
        if (G3D_Object* o = is.readPointer<G3D_Object>())
            objects->v_insert(o);
    is.check();
    take(objects.release());
}

void GroupManipulator::modify_object()
{
    for (G3D_Object* o : live_objects())
        modify_object_location_matrix(*this, o);
}

// ---------------------------------------------------------------- dragger

ManipulatorDragger::ManipulatorDragger(G3D_Object& manipulator, Projector& projector, GEvent& event)
    : G3D_Dragger(&manipulator, projector, event), m_start(manipulator.get_loc_matr())
{
}

void ManipulatorDragger::handle_event(GEvent& event)
{
    // Noted before the base class handles the event, so the test does not depend on what remains
    // of the event afterwards.
    const bool doubleClick = event.what == GEvent::evMouseDown && event.mouse.word4 == 2;
    GPointer alive(m_object);
    G3D_Dragger::handle_event(event);
    if (doubleClick && alive)
        if (Manipulator* m = g_cast<Manipulator>(m_object))
            m->accept();
}

// A rejected drag puts back the matrix from the drag's start, then fires the current regime's
// call-back so that listeners who followed the drag see the return. The restoring call also makes
// the dragged matrix the previous step.
void ManipulatorDragger::stop_dragging(bool accepted)
{
    if (!accepted)
        if (Manipulator* m = g_cast<Manipulator>(m_object))
        {
            m->set_loc_matr(m_start);
            const unsigned long regime = m->get_regime();
            if (regime == Manipulator::RotateRegime)
                Manipulator::EvokeCallback(Manipulator::Rotated, m);
            else if (regime == Manipulator::ScaleRegime)
                Manipulator::EvokeCallback(Manipulator::Scaled, m);
            else if (regime == Manipulator::MoveRegime)
                Manipulator::EvokeCallback(Manipulator::Shifted, m);
        }
    MsgBox::PutVectorInfo();
    G3D_Dragger::stop_dragging(accepted);
}
