// The camera tools of the view ports, which change a projector manager (a
// camera or a three-dimensional light) by dragging. Each is made current
// only with one selected manager, or the view target of one; the manager
// is then the tool's object, also when its target was selected.
//
// ProjectorManagerDollyContext moves the camera along its line of sight
// while the target stays. ProjectorManagerPerspContext (a dolly zoom) also
// changes the field of view so that the plane through the target keeps its
// size in the picture; its drag is one undo step of two commands.
// ProjectorManagerFOVContext drags the field of view: a drag across the
// whole view-port height changes it by 90 degrees, held between 1 and 179.9
// degrees, while a cross at the target shows the half size of the view
// there.
//
// With a camera or light selected, the Rotate tool runs
// ProjectorManagerRollContext: a targeted camera rolls about its line of
// sight (the roll passes π and goes on from −π); a free one turns its
// target about itself, which keeps the target's distance. The Move tool
// runs ProjectorManagerMoveContext: a free camera moves together with its
// target, so that it looks the same way; a targeted one moves alone.
//
// They work on one projector manager: the selected one, or the manager of a selected view target
// (`make_current` refuses any other selection; `CommonManipulatorContext::take_single_object` makes
// the manager the single item). `ProjectorManagerDollyContext` (only X, along the line of sight)
// and `ProjectorManagerPerspContext` (the dolly zoom, one undo group of a move and a
// `ProjectorManagerFOVCommand`) move the camera; the target stays.
//
// `ProjectorManagerFOVContext` (90 degrees per view-port height, held by `ConeAngleLimits` to 1 ...
// 179.9 degrees) draws a cross at the target of ⅔ · D · tan(α/2) straight from the angle (a
// camera's focus distance is measured across its width) and none for a parallel camera. The Rotate
// and Move tools run `ProjectorManagerRollContext` and `ProjectorManagerMoveContext` for cameras
// and uniform lights: a targeted manager rolls, or moves alone; a free one turns its target about
// itself (placed through the target's parent, so its distance holds under a turned parent) or moves
// with it, recorded by `ProjectorManagerRollCommand`. The Scale tool runs the field-of-view context
// for cameras and `SpotLightFalloffContext` for lights.
#pragma once

#include "app/viewports/MoveContexts.h"
#include "app/viewports/RotateContexts.h"
#include "scene3d/module/Forward.h"

/// The angles the field of view and the spot-light cones are held within.
struct ConeAngleLimits
{
    static const float kMax; ///< 179.9 degrees
    static const float kMin; ///< 1 degree
    /// The angle limited to the two, the ends inside.
    static double Hold(double angle);
};

class ProjectorManagerDollyContext : public G3DObjectMoveContext
{
public:
    ProjectorManagerDollyContext();
    ~ProjectorManagerDollyContext() override;

    void make_current() override;
    GString getDefaultContext() const override { return GString("SelectionContext"); }
    void prepare_LocalCSMatrix(GRenderer& renderer) override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    short get_restrictions(G3DObjectSelectorItem*) override { return FreeX; }
    /// The manager that the tool works on, or null.
    Projector_Manager* manager() const;

    DECLARE_MESSAGE_MAP()
};

class ProjectorManagerPerspContext : public ProjectorManagerDollyContext
{
public:
    ProjectorManagerPerspContext();
    ~ProjectorManagerPerspContext() override;

    bool start_manipulation(const GPoint& point, int part) override;
    void change_loc_matr(Vector3D w) override;
    bool stop_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    float start_angle = 0;
    Vector3D start_dir{0, 0, 0};

    DECLARE_MESSAGE_MAP()
};

/// The gizmo item of the field-of-view context and of the light tools
/// built on it: the move cursor over the cross, where the rotate tools show
/// the rotate cursor.
class FOVContextSelectorItem : public RotateContextSelectorItem
{
public:
    FOVContextSelectorItem();
    ~FOVContextSelectorItem() override;
    const GCursor* get_sel_cursor() override;

    G_DECLARE_META()
};

class ProjectorManagerFOVContext : public G3DObjectRotateContext
{
public:
    ProjectorManagerFOVContext();
    ~ProjectorManagerFOVContext() override;

    void make_current() override;
    GString getDefaultContext() const override { return GString("SelectionContext"); }
    bool start_manipulation(const GPoint& point, int part) override;
    void change_loc_matr(Vector3D angles) override;
    bool stop_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;
    /// The world position of the manager's target (zero without one).
    Vector3D get_pivot_point() override;
    void prepare_LocalCSMatrix(GRenderer& renderer) override;
    void draw_axis(GRenderer& renderer, const Vector3D& point, unsigned char axis) override;
    /// The half-extents of the cross along X and Y of the local frame:
    /// two thirds of the half size of the view at the target's distance;
    /// zero without a manager, a target or a perspective.
    virtual Vector3D calc_axis(GRenderer& renderer, const Vector3D& point);

    APP_ACTION_FRAME_WITH_HELP()

protected:
    short get_restrictions(G3DObjectSelectorItem*) override { return FreeX; }
    Projector_Manager* manager() const;

    float start_angle = 0;

    DECLARE_MESSAGE_MAP()
};

class ProjectorManagerRollContext : public G3DObjectRotateContext
{
public:
    ProjectorManagerRollContext();
    ~ProjectorManagerRollContext() override;

    void make_current() override;
    bool start_manipulation(const GPoint& point, int part) override;
    void change_loc_matr(Vector3D angles) override;
    bool stop_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;
    void prepare_LocalCSMatrix(GRenderer& renderer) override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    /// X alone for a targeted manager (or none), all three for a free one.
    short get_restrictions(G3DObjectSelectorItem* item) override;
    Projector_Manager* manager() const;

    float start_roll = 0;
    Matrix3D start_manager = Matrix3D::gHI;
    Matrix3D start_target = Matrix3D::gHI;

    DECLARE_MESSAGE_MAP()
};

class ProjectorManagerMoveContext : public G3DObjectMoveContext
{
public:
    ProjectorManagerMoveContext();
    ~ProjectorManagerMoveContext() override;

    bool start_manipulation(const GPoint& point, int part) override;
    void change_loc_matr(Vector3D w) override;
    bool stop_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    Projector_Manager* manager() const;
    /// A free manager with its target: both move.
    bool moves_with_target() const;

    Matrix3D start_manager = Matrix3D::gHI;
    Matrix3D start_target = Matrix3D::gHI;

    DECLARE_MESSAGE_MAP()
};
