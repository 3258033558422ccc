// The node tools on lines on meshes: a node is never placed at a free 3-D
// point but where the pick ray meets the mesh, with that point's (s, t),
// and the edits are the undoable line-on-mesh commands. The move, rotate
// and scale tools move the whole area the same way.
#pragma once

#include "plugins/Spinecraft/NodeContexts.h"

#include "math/Vector2D.h"

#include <memory>
#include <vector>

class BrokenLineOnMesh;
class Projector;

/// "Add Nodes To Area Boundary".
class AddNodeToAreaContext : public AddNodeSkeletonEditorContext
{
public:
    /// The module's cursor 107 over the line.
    AddNodeToAreaContext();
    void make_current() override;
    /// Where the ray through the point meets the line's mesh.
    bool calculate_node_location(const GPoint& point, WorldViewPort* port) override;
    void do_insert_node() override;

    APP_ACTION_FRAME_WITH_HELP()

private:
    BrokenLineOnMesh* line() const;
    float m_s = 0;
    float m_t = 0;
};

/// "Delete Nodes From Area Boundary".
class DeleteAreaNodesContext : public DeleteNodeSkeletonEditorContext
{
public:
    /// Every node at a selected position goes, in one step.
    bool delete_selection() override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// Drags the selected nodes of an area line over its mesh: each node goes
/// where the ray through its moved screen point meets the mesh, with that
/// point's (s, t). An increment in which any node's ray misses is dropped
/// whole; a drag is one MoveAreaNodesCommand.
class MoveAreaNodesContext : public MoveSelectedSkeletonNodesContext
{
public:
    /// Every gizmo axis is free.
    static constexpr short kAllAxes = 7;

    MoveAreaNodesContext();
    ~MoveAreaNodesContext() override;

    /// Node i's screen point after this mouse step.
    virtual Vector2D moved_node_point(int index);
    /// The projector of the screen points, in the line's frame.
    virtual void prepare_projector();

    void make_current() override;
    void move_command() override;
    short getRestrictions() override { return kAllAxes; }
    bool start_manipulation(const GPoint& point, int part) override;
    bool during_dragging(const GPoint& point) override;
    /// One increment; the shift of the gizmo is not used.
    void change_loc_matr(Vector3D shift) override;
    /// The vertices and the polygon back to the drag's start.
    bool cancel_dragging(const GPoint& point) override;
    /// Esc during a drag cancels it.
    void onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port) override;
    bool modify_menu(GEnhancedMenu* menu) override { return SelectionContext::modify_menu(menu); }

    const Projector& get_projector() const;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    BrokenLineOnMesh* line() const;
    /// The saved (s, t) and local positions from the line as it is.
    void take_snapshot();
    /// The vertical mouse step as an angle, a full turn a view's height;
    /// false without a view port.
    bool vertical_turn(double& turn) const;
    /// The pick ray through a screen point of the projector, in mesh space.
    void mesh_ray(const Vector2D& q, Vector3D& origin, Vector3D& direction) const;

    std::unique_ptr<Projector> projector;
    std::vector<Vector2D> saved_st;
    std::vector<Vector2D> screen_points;
    Vector2D pivot_screen;
    GPoint current;
    GPoint previous;
};

/// The gizmo of the node-dragging context on area lines.
class MoveAreaNodesSelectorItem : public MoveSkeletonNodesSelectorItem
{
public:
    G_DECLARE_META()
};

/// Moves the whole area over its mesh: every node is selected.
class MoveAreaContext : public MoveAreaNodesContext
{
public:
    void reset() override;
    void make_current() override;
    void set_context_state(int) override { context_state = Moving; }
    bool start_dragging(const GPoint& point) override
    {
        return SelectionContext::start_dragging(point);
    }
    GString getDefaultContext() const override { return GString("MoveContext"); }

    APP_ACTION_FRAME()
};

/// Turns the area about its pivot on screen by the vertical mouse motion;
/// on a terrain in plan view, whatever the view port shows.
class RotateAreaContext : public MoveAreaContext
{
public:
    Vector2D moved_node_point(int index) override;
    void prepare_projector() override;
    GString getDefaultContext() const override { return GString("RotateContext"); }

    APP_ACTION_FRAME()
};

/// Grows the area about its pivot moving up, shrinks it moving down while
/// it is more than 0.1 % of its mesh's size.
class ScaleAreaContext : public RotateAreaContext
{
public:
    Vector2D moved_node_point(int index) override;
    GString getDefaultContext() const override { return GString("ScaleContext"); }
    /// Whether the line's box is still large enough to shrink.
    bool may_shrink() const;

    APP_ACTION_FRAME()
};
