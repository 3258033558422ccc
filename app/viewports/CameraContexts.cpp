/*
 * Turns drags on a gizmo into changes of one projector manager: its distance, field of view, roll
 * or position. Where a context handles the drag itself, start_manipulation saves the state,
 * change_loc_matr applies each step straight to the scene, stop_dragging records a command from
 * the saved state to the present one, and cancel_dragging writes the saved state back. The saved
 * values must therefore be taken before the first step and stay untouched until the drag ends. The
 * manager is looked up again through single_item at each stage, and registrators at file scope
 * bind contexts to the Scale, Rotate and Move tools.
 */
#include "app/viewports/CameraContexts.h"

#include "app/viewports/ManipulationCommands.h"
#include "app/viewports/ObjectClassItems.h"
#include "app/viewports/ScaleContexts.h"
#include "render/GRenderer.h"
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/selection/ObjectSelector.h"

#include <algorithm>
#include <cmath>

APP_ACTION_IMPLEMENT(ProjectorManagerDollyContext, G3DObjectMoveContext)
APP_ACTION_IMPLEMENT_HELP(ProjectorManagerDollyContext, 40108)
APP_ACTION_IMPLEMENT(ProjectorManagerPerspContext, ProjectorManagerDollyContext)
APP_ACTION_IMPLEMENT_HELP(ProjectorManagerPerspContext, 40109)
G_IMPLEMENT_META(FOVContextSelectorItem, RotateContextSelectorItem, &g_hAppModule)
APP_ACTION_IMPLEMENT(ProjectorManagerFOVContext, G3DObjectRotateContext)
APP_ACTION_IMPLEMENT_HELP(ProjectorManagerFOVContext, 40112)
APP_ACTION_IMPLEMENT(ProjectorManagerRollContext, G3DObjectRotateContext)
APP_ACTION_IMPLEMENT_HELP(ProjectorManagerRollContext, 40110)
APP_ACTION_IMPLEMENT(ProjectorManagerMoveContext, G3DObjectMoveContext)
APP_ACTION_IMPLEMENT_HELP(ProjectorManagerMoveContext, 40111)

BEGIN_MESSAGE_MAP(ProjectorManagerDollyContext, G3DObjectMoveContext)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(ProjectorManagerPerspContext, ProjectorManagerDollyContext)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(ProjectorManagerFOVContext, G3DObjectRotateContext)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(ProjectorManagerRollContext, G3DObjectRotateContext)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(ProjectorManagerMoveContext, G3DObjectMoveContext)
END_MESSAGE_MAP()

const float ConeAngleLimits::kMax = float(M_PI * 179.9 / 180);
// Both limits are in radians: about 3.13985 for the upper and 0.01745 for this one. The upper
// limit stays short of π because tan(angle / 2), which sizes the cross in calc_axis, has its pole
// there.
const float ConeAngleLimits::kMin = float(M_PI / 180);

double ConeAngleLimits::Hold(double angle)
{
    // The float limits are widened to double so that all three arguments of std::clamp have one
    // type. An angle of 3.3 comes back as about 3.13985, and 0 as about 0.01745.
    return std::clamp(angle, double(kMin), double(kMax));
}

FOVContextSelectorItem::FOVContextSelectorItem() = default;

FOVContextSelectorItem::~FOVContextSelectorItem() = default;

const GCursor* FOVContextSelectorItem::get_sel_cursor()
{
    // The cursor is borrowed from MoveContextSelectorItem by address, so the caller must not
    // delete it.
    return &MoveContextSelectorItem::MoveCursor();
}

namespace
{
/// The Scale tool drags a selected camera's field of view.
const ScaleContextRegistrator gCameraFieldOfView(&ProjectorManagerFOVContext::gMetaClass_,
                                                 &CameraSelectorItem::gMetaClass_);
/// The Rotate and Move tools roll and move selected cameras and lights.
/// The field-of-view context (and the light tools on it) takes its gizmo's
/// colours and cursor from its own item.
const ObjectSelectorItemRegistrator gFieldOfViewGizmos(FOVContextSelectorItem::gMetaClass_,
                                                       ProjectorManagerFOVContext::gMetaClass_);
const RotateContextRegistrator gCameraRoll(&ProjectorManagerRollContext::gMetaClass_,
                                           &CameraSelectorItem::gMetaClass_);
// Uniform lights can share the camera contexts because ManagerOf casts the selected object to
// Projector_Manager and asks for nothing specific to a camera.
const RotateContextRegistrator gLightRoll(&ProjectorManagerRollContext::gMetaClass_,
                                          &UniformLightSelectorItem::gMetaClass_);
const MoveContextRegistrator gCameraMove(&ProjectorManagerMoveContext::gMetaClass_,
                                         &CameraSelectorItem::gMetaClass_);
const MoveContextRegistrator gLightMove(&ProjectorManagerMoveContext::gMetaClass_,
                                        &UniformLightSelectorItem::gMetaClass_);

/// The field of view the cross is drawn for: half the width of the view
/// port's drag, 90 degrees.
constexpr float kHalfTurn = float(M_PI / 2);
/// The cross spans two thirds of the view's half size at the target.
constexpr double kCrossShare = 2.0 / 3.0;
/// Arrowheads of the cross, in pixels at their tips.
constexpr double kHeadLength = 15, kHeadWidth = 8;

/// The camera tools take only X, in the manager's own frame, and never let
/// the mode commands change the frame.
void CameraFlags(short& flags, short& mask)
{
    using C = CommonManipulatorContext;
    // Bits other than the three axes and the frame pass through unchanged: FreeY | FreeZ becomes
    // FreeX | ObjectFrame. The bit operations promote to int, hence the casts back to short.
    flags = short((flags & ~(C::FreeY | C::FreeZ)) | C::FreeX | C::ObjectFrame);
    mask = short(mask & ~C::ObjectFrame);
}

/// The one selected manager, or the manager of the one selected target.
Projector_Manager* SelectedManager()
{
    // Null when there is no selector, when the selected object is neither a target nor a manager,
    // or when a target has no manager. The make_current methods take null as a refusal.
    ObjectSelector* selector = ObjectSelector::Get();
    GObject* selected = selector ? selector->get_selected_object(true) : nullptr;
    // The target is tried first so that selecting it leads to its manager; the tools never take
    // the target itself as their object.
    if (auto* target = g_cast<ViewTarget>(selected))
        return target->manager();
    return g_cast<Projector_Manager>(selected);
}

Projector_Manager* ManagerOf(G3DObjectSelectorItem* item)
{
    // An empty item and an object of another class both give null, so each caller has to test the
    // result.
    return item ? g_cast<Projector_Manager>(item->g3D_Object()) : nullptr;
}

/// The frame of the camera tools: X along the line of sight and Z across
/// it, or the two swapped; the identity when the axes do not make one.
Matrix3D SightFrame(Projector_Manager* manager, bool across)
{
    if (!manager)
        return Matrix3D::gHI;
    // With the sight along (1, 0, 0) and up along (0, 0, 1), the cross product gives the sideways
    // axis s = (0, -1, 0).
    Vector3D d = manager->get_dir();
    d.normalize();
    Vector3D s = d * manager->get_up();
    s.normalize();
    // A zero sight vector, or an up vector parallel to the sight, leaves no sideways direction;
    // the identity then stands in for a degenerate matrix.
    if (d.length() == 0 || s.length() == 0)
        return Matrix3D::gHI;
    // The origin is zero, so the frame carries orientation alone and can be applied to directions.
    const Vector3D zero(0, 0, 0);
    return across ? Matrix3D::hmtr(s, d, zero) : Matrix3D::hmtr(d, s, zero);
}
} // namespace

// ------------------------------------------------------------------ dolly

ProjectorManagerDollyContext::ProjectorManagerDollyContext()
{
    // ProjectorManagerPerspContext gets the same flags through this constructor, so it does not
    // set them itself.
    CameraFlags(MC_Flag, MC_Mask);
}

ProjectorManagerDollyContext::~ProjectorManagerDollyContext() = default;

Projector_Manager* ProjectorManagerDollyContext::manager() const
{
    return ManagerOf(single_item.get());
}

void ProjectorManagerDollyContext::make_current()
{
    // The selection is tested before the base call, so a refused selection changes nothing here.
    Projector_Manager* selected = SelectedManager();
    if (!selected)
        return;
    // The qualified call goes directly to CommonManipulatorContext. take_single_object follows it
    // and puts the manager into single_item, where manager() finds it even if the target was
    // selected.
    CommonManipulatorContext::make_current();
    take_single_object(*selected);
}

void ProjectorManagerDollyContext::prepare_LocalCSMatrix(GRenderer& renderer)
{
    renderer.setLocalCSMatrix(SightFrame(manager(), false));
}

// ------------------------------------------------------------ perspective

ProjectorManagerPerspContext::ProjectorManagerPerspContext() = default;
ProjectorManagerPerspContext::~ProjectorManagerPerspContext() = default;

bool ProjectorManagerPerspContext::start_manipulation(const GPoint& point, int part)
{
    Projector_Manager* m = manager();
    if (!m)
        return false;
    // Angle and sight vector are saved before the base starts the move, since change_loc_matr
    // derives every later angle from this pair.
    start_angle = m->get_raster_angle();
    start_dir = m->get_dir();
    return ProjectorManagerDollyContext::start_manipulation(point, part);
}

void ProjectorManagerPerspContext::change_loc_matr(Vector3D w)
{
    // The base moves the camera first; the distance read below has to be the one after this step.
    ProjectorManagerDollyContext::change_loc_matr(w);
    Projector_Manager* m = manager();
    if (!m)
        return;
    // The height of the view at the target is computed from the start values at each step and not
    // from the previous step, so rounding does not add up over a long drag. As the camera comes
    // closer, the same height needs a wider angle: at half the distance, tan(angle / 2) doubles.
    const double height = Projector_Manager::CalcHeight(start_dir.length(), start_angle);
    const double distance = m->get_dir().length();
    m->set_raster_angle(m->CalcFOV(float(distance), float(height), 1.0f));
}

bool ProjectorManagerPerspContext::stop_dragging(const GPoint& point)
{
    // Without a drag in progress there is no start state to record, so the base handles the event.
    if (!isManipulating())
        return ProjectorManagerDollyContext::stop_dragging(point);
    // The move can be recorded just when the base saved one matrix, the one from before the drag.
    // Otherwise the drag ends without a command.
    if (Projector_Manager* m = manager(); m && saved_matrices.size() == 1)
    {
        // Move and angle go into one group, so that a single undo restores both; undoing one alone
        // would change the size of the target plane in the picture.
        auto* group = new GeneralCommand;
        auto* move = new G3DObjectManipulationCommand;
        move->Set(m, saved_matrices[0], m->get_loc_matr(), Position);
        group->insert(move);
        auto* angle = new ProjectorManagerFOVCommand;
        angle->Set(m, start_angle, m->get_raster_angle());
        group->insert(angle);
        group->Do();
    }
    end_manipulation();
    return true;
}

bool ProjectorManagerPerspContext::cancel_dragging(const GPoint& point)
{
    if (!isManipulating())
        return ProjectorManagerDollyContext::cancel_dragging(point);
    if (Projector_Manager* m = manager())
    {
        // The matrix is restored when one was saved, the angle in either case, because
        // change_loc_matr alters both directly.
        if (saved_matrices.size() == 1)
            m->set_loc_matr(saved_matrices[0]);
        m->set_raster_angle(start_angle);
    }
    end_manipulation();
    return true;
}

// ---------------------------------------------------------- field of view

ProjectorManagerFOVContext::ProjectorManagerFOVContext()
{
    // The rotate base scales a drag by this sensitivity, here π/2 for the whole height of the view
    // port.
    angle_sensitivity = kHalfTurn;
    CameraFlags(MC_Flag, MC_Mask);
}

ProjectorManagerFOVContext::~ProjectorManagerFOVContext() = default;

Projector_Manager* ProjectorManagerFOVContext::manager() const
{
    return ManagerOf(single_item.get());
}

void ProjectorManagerFOVContext::make_current()
{
    Projector_Manager* selected = SelectedManager();
    if (!selected)
        return;
    CommonManipulatorContext::make_current();
    take_single_object(*selected);
}

bool ProjectorManagerFOVContext::start_manipulation(const GPoint&, int part)
{
    // The base method is not called: a field-of-view drag changes no matrix, so the angle is all
    // the state to save. The manipulating flag and the handle part must then be set here.
    Projector_Manager* m = manager();
    if (getRestrictions() == 0 || !m)
        return false;
    start_angle = m->get_raster_angle();
    set_manipulating(true);
    handle_part = part;
    return true;
}

void ProjectorManagerFOVContext::change_loc_matr(Vector3D angles)
{
    // The step is added to the present angle and held at once, so a drag past a limit does not
    // build up an excess. From 170 degrees, a step of 20 gives 179.9, and a step of -5 after it
    // gives 174.9.
    if (Projector_Manager* m = manager())
        m->set_raster_angle(float(ConeAngleLimits::Hold(m->get_raster_angle() + angles.x)));
}

bool ProjectorManagerFOVContext::stop_dragging(const GPoint& point)
{
    if (!isManipulating())
        return G3DObjectRotateContext::stop_dragging(point);
    // If the manager is gone, no command is made, but the drag is still ended below.
    if (Projector_Manager* m = manager())
    {
        auto* command = new ProjectorManagerFOVCommand;
        command->Set(m, start_angle, m->get_raster_angle());
        command->Do();
    }
    end_manipulation();
    return true;
}

bool ProjectorManagerFOVContext::cancel_dragging(const GPoint& point)
{
    if (!isManipulating())
        return G3DObjectRotateContext::cancel_dragging(point);
    // The steps were written to the manager without a command, so writing the start angle back is
    // the whole of the undo.
    if (Projector_Manager* m = manager())
        m->set_raster_angle(start_angle);
    end_manipulation();
    return true;
}

Vector3D ProjectorManagerFOVContext::get_pivot_point()
{
    Projector_Manager* m = manager();
    // The gizmo sits at the target and not at the camera, because the cross shows the size of the
    // view there.
    ViewTarget* target = m ? m->target() : nullptr;
    return target ? target->make_global().get_shift() : Vector3D(0, 0, 0);
}

void ProjectorManagerFOVContext::prepare_LocalCSMatrix(GRenderer& renderer)
{
    // With the frame swapped, X runs sideways and Z along the sight, so the X and Y arms of the
    // cross lie in the plane of the picture.
    renderer.setLocalCSMatrix(SightFrame(manager(), true));
}

Vector3D ProjectorManagerFOVContext::calc_axis(GRenderer&, const Vector3D&)
{
    Projector_Manager* m = manager();
    ViewTarget* target = m ? m->target() : nullptr;
    // A parallel view has no size that grows with the distance.
    if (!target || m->get_raster_angle() <= 0)
        return Vector3D(0, 0, 0);
    // The half size of the view that the angle spans at the target's
    // distance, straight from the angle: a camera's focus distance is
    // measured across its width, which would shrink the cross by the
    // aspect ratio.
    const double distance = (target->make_global().get_shift() - m->get_eye()).length();
    // The angle spans the full view, hence its half. At 90 degrees and distance 9, half is 9 and
    // the X extent 6; an aspect ratio of 0.75 makes the Y extent 4.5.
    const double half = distance * std::tan(m->get_raster_angle() / 2.0);
    return Vector3D(kCrossShare * half, kCrossShare * m->get_aspect_ratio() * half, 0);
}

void ProjectorManagerFOVContext::draw_axis(GRenderer& renderer, const Vector3D& point,
                                           unsigned char axis)
{
    RGB_Color color;
    // X is the one free axis, so the whole cross, both arms, is drawn as the X handle. Calls for
    // other axes, or a part without a colour, draw nothing.
    if (axis != FreeX || !part_color(axis, color))
        return;
    const Vector3D extent = calc_axis(renderer, point);
    // calc_axis answers zero extents when there is no cross to show.
    if (extent.x <= 0 || extent.y <= 0)
        return;
    // Arrowheads are limited to half of the shorter arm, so the heads cannot grow over the centre
    // when the cross is small on the screen.
    const double cap = std::min(extent.x, extent.y) / 2;
    const Vector3D ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);
    const auto arm = [&](const Vector3D& along, double length, const Vector3D& u)
    {
        const Vector3D ends[2] = {point + along * -length, point + along * length};
        renderer.putLine(ends[0], ends[1], color);
        for (int i = 0; i < 2; ++i)
        {
            // The pixel size is taken at each end because in perspective the two ends can lie at
            // different depths. With a cap of 30, a pixel size of 1 gives a head of 15 by 8; a
            // pixel size of 3 would need 45, so the head becomes 30 by 15.
            const double p = PixelSize(renderer, ends[i]);
            const bool small = kHeadLength * p >= cap;
            const double head = small ? cap : kHeadLength * p;
            const double width = small ? cap / 2 : kHeadWidth * p;
            draw_arrow(renderer, ends[i], along * (i ? 1.0 : -1.0), u, ez, float(head),
                       float(width), color);
        }
    };
    arm(ex, extent.x, ey);
    arm(ey, extent.y, ex);
}

// ------------------------------------------------------------------- roll

ProjectorManagerRollContext::ProjectorManagerRollContext()
{
    CameraFlags(MC_Flag, MC_Mask);
}

ProjectorManagerRollContext::~ProjectorManagerRollContext() = default;

Projector_Manager* ProjectorManagerRollContext::manager() const
{
    return ManagerOf(single_item.get());
}

void ProjectorManagerRollContext::make_current()
{
    Projector_Manager* selected = SelectedManager();
    if (!selected)
        return;
    CommonManipulatorContext::make_current();
    take_single_object(*selected);
}

short ProjectorManagerRollContext::get_restrictions(G3DObjectSelectorItem* item)
{
    Projector_Manager* m = ManagerOf(item);
    // A targeted manager keeps its sight on the target, which leaves the roll about X as its
    // single freedom.
    return !m || m->get_targeted() ? FreeX : short(FreeAxes);
}

void ProjectorManagerRollContext::prepare_LocalCSMatrix(GRenderer& renderer)
{
    renderer.setLocalCSMatrix(SightFrame(manager(), false));
}

bool ProjectorManagerRollContext::start_manipulation(const GPoint&, int part)
{
    Projector_Manager* m = manager();
    if (getRestrictions() == 0 || !m)
        return false;
    // A targeted manager saves its roll, a free one both matrices. Stop and cancel ask
    // get_targeted again to choose the saved values, so that state must not change during a drag.
    if (m->get_targeted())
        start_roll = m->get_careen();
    else if (ViewTarget* target = m->target())
    {
        start_manager = m->get_loc_matr();
        start_target = target->get_loc_matr();
    }
    else
        return false;
    set_manipulating(true);
    handle_part = part;
    return true;
}

void ProjectorManagerRollContext::change_loc_matr(Vector3D a)
{
    Projector_Manager* m = manager();
    if (!m)
        return;
    if (m->get_targeted())
    {
        // Each step is added to the present roll; start_roll serves just for the command and for
        // cancelling.
        m->set_careen(float(m->get_careen() + a.x));
        return;
    }
    ViewTarget* target = m->target();
    // For a turn about one axis the sum of the absolute values is its size, and dividing by it
    // gives a signed unit axis: (0, -0.2, 0) gives turn 0.2 and axis (0, -1, 0). Zero is refused
    // below because of that division.
    const double turn = std::abs(a.x) + std::abs(a.y) + std::abs(a.z);
    if (!target || turn == 0)
        return;
    // Eye, target and up vector are read before anything is written, since moving the target
    // changes the sight they are measured against.
    const Vector3D eye = m->make_global().get_shift();
    const Vector3D at = target->make_global().get_shift();
    const Vector3D axis = SightFrame(m, false) & (a * (1 / turn));
    const Matrix3D r = Matrix3D::rot(axis, 2 * turn);
    const Vector3D dir = r & (at - eye);
    const Vector3D up = r & m->get_up();
    // The roll is measured against p, the horizontal direction square to the new sight. The sign
    // comes from the side of the sight on which p * up falls.
    const Vector3D p = dir * Vector3D(0, 0, 1);
    double roll = p ^ up;
    if (((p * up) & dir) < 0)
        roll = -roll;
    // The target lands at eye + dir in world space, whatever its parent.
    target->set_loc_matr(Matrix3D::shift(ParentGlobal(*target).inversed() * (eye + dir)));
    // The quarter turn makes a level camera come out as zero: sight (1, 0, 0) and up (0, 0, 1)
    // give p = (0, -1, 0), an angle of π/2 made negative, and so a roll of 0. It is set after the
    // target, because it belongs to the new line of sight.
    m->set_careen(float(roll + M_PI / 2));
}

bool ProjectorManagerRollContext::stop_dragging(const GPoint& point)
{
    if (!isManipulating())
        return G3DObjectRotateContext::stop_dragging(point);
    if (Projector_Manager* m = manager())
    {
        // One command class serves both cases: two roll values for a targeted manager, or the
        // matrices of manager and target before and after for a free one.
        auto* command = new ProjectorManagerRollCommand;
        if (m->get_targeted())
            command->Set(m, start_roll, m->get_careen());
        else if (ViewTarget* target = m->target())
            command->Set(m, start_manager, m->get_loc_matr(), start_target, target->get_loc_matr());
        command->Do();
    }
    end_manipulation();
    return true;
}

bool ProjectorManagerRollContext::cancel_dragging(const GPoint& point)
{
    if (!isManipulating())
        return G3DObjectRotateContext::cancel_dragging(point);
    if (Projector_Manager* m = manager())
    {
        if (m->get_targeted())
            m->set_careen(start_roll);
        else if (ViewTarget* target = m->target())
        {
            // Both matrices go back, since a free turn writes the target's position and the
            // manager's roll.
            m->set_loc_matr(start_manager);
            target->set_loc_matr(start_target);
        }
    }
    end_manipulation();
    return true;
}

// ------------------------------------------------------------------- move

ProjectorManagerMoveContext::ProjectorManagerMoveContext() = default;
ProjectorManagerMoveContext::~ProjectorManagerMoveContext() = default;

Projector_Manager* ProjectorManagerMoveContext::manager() const
{
    return ManagerOf(single_item.get());
}

bool ProjectorManagerMoveContext::moves_with_target() const
{
    Projector_Manager* m = manager();
    return m && !m->get_targeted() && m->target();
}

bool ProjectorManagerMoveContext::start_manipulation(const GPoint& point, int part)
{
    Projector_Manager* m = manager();
    if (getRestrictions() == 0 || !m)
        return false;
    // A targeted manager, or one without a target, is an ordinary object to move, and the base
    // keeps its own start state for it.
    if (!moves_with_target())
        return G3DObjectMoveContext::start_manipulation(point, part);
    start_manager = m->get_loc_matr();
    start_target = m->target()->get_loc_matr();
    set_manipulating(true);
    handle_part = part;
    return true;
}

void ProjectorManagerMoveContext::change_loc_matr(Vector3D w)
{
    if (!moves_with_target())
    {
        G3DObjectMoveContext::change_loc_matr(w);
        return;
    }
    Projector_Manager* m = manager();
    ViewTarget* target = m->target();
    // The drag w is a world displacement, and each object needs it along its own axes. With a
    // manager turned 90 degrees about Z, w = (1, 0, 0) becomes a shift of length 1 along its Y
    // axis. Equal world shifts leave the line of sight unchanged.
    const Matrix3D toCamera = m->make_global().inversed();
    const Matrix3D toTarget = target->make_global().inversed();
    m->add_loc_matr(Matrix3D::shift(toCamera & w));
    target->add_loc_matr(Matrix3D::shift(toTarget & w));
}

bool ProjectorManagerMoveContext::stop_dragging(const GPoint& point)
{
    // This test has to match the choice made in start_manipulation, because the start matrices are
    // filled just for the joint move.
    if (!isManipulating() || !moves_with_target())
        return G3DObjectMoveContext::stop_dragging(point);
    Projector_Manager* m = manager();
    auto* command = new ProjectorManagerRollCommand;
    // Recording both objects in one command lets a single undo bring back camera and target
    // together.
    command->Set(m, start_manager, m->get_loc_matr(), start_target, m->target()->get_loc_matr());
    command->Do();
    end_manipulation();
    return true;
}

bool ProjectorManagerMoveContext::cancel_dragging(const GPoint& point)
{
    if (!isManipulating() || !moves_with_target())
        return G3DObjectMoveContext::cancel_dragging(point);
    Projector_Manager* m = manager();
    m->set_loc_matr(start_manager);
    m->target()->set_loc_matr(start_target);
    end_manipulation();
    return true;
}
