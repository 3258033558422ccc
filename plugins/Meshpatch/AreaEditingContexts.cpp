/*
 * Edits the nodes of an existing area line: adds and deletes them, drags some of them, or moves,
 * turns and scales the whole area. A drag works in pixels: each node's screen point is shifted,
 * sent back as a ray and placed where that ray meets the mesh, so nodes stay on the surface. The
 * snapshot taken at the start serves both cancelling and the old state of the final command. The
 * whole-area contexts select every node and mostly replace just the rule that moves a screen
 * point.
 */
#include "plugins/Meshpatch/AreaEditingContexts.h"

#include "plugins/Meshpatch/LineOnMesh.h"
#include "plugins/Meshpatch/LineOnMeshCommands.h"
#include "plugins/Meshpatch/MeshpatchModule.h"

#include "math/GBox.h"
#include "math/Projector.h"
#include "platform/windows_ui.h"
#include "plugins/Spinecraft/SkeletonNodePositions.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/GPicking.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cmath>

namespace
{
// The refresh of the line edits: the view ports and their layers.
const unsigned long kNodesMask = 40;
constexpr unsigned kAddNodeCursorId = 107;
constexpr unsigned kEscape = 27;
constexpr double kTwoPi = 6.283185307179586;
/// The plan view of a terrain is this many pixels square.
constexpr int kPlanResolution = 300;
/// Shrinking stops when the line's box is this share of the mesh's.
constexpr double kSmallestShare = 0.001;
// Keeps may_shrink from dividing by the size of a mesh that has practically none.
constexpr double kTinyMesh = 1e-12;

/// The selected object as a line on a mesh, or null.
BrokenLineOnMesh* SelectedAreaLine()
{
    ObjectSelector* selector = ObjectSelector::Get();
    return selector ? g_cast<BrokenLineOnMesh>(selector->get_selected_object(false)) : nullptr;
}

/// Half the diagonal of a box.
double HalfDiagonal(const GBox& box)
{
    return (box.getCenter() - box.getOrigin()).length();
}

/// Half the diagonal of the box around the line's vertices (a line's own
/// box pads a flat direction to one unit, and an area on a flat mesh is
/// flat).
double HalfDiagonal(BrokenLineOnMesh& line)
{
    if (line.points_number() == 0)
        return 0;
    Vector3D lo = line.get_vertex(0), hi = lo;
    for (unsigned short i = 1; i < line.points_number(); ++i)
    {
        const Vector3D v = line.get_vertex(i);
        lo = Vector3D(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = Vector3D(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
    // Vertices spanning (0, 0, 0) to (3, 4, 0) have a diagonal of 5 and give 2.5.
    return (hi - lo).length() / 2;
}
} // namespace

AddNodeToAreaContext::AddNodeToAreaContext()
{
    cursor = LoadCursorA(g_hMeshpatchModule, MAKEINTRESOURCE(kAddNodeCursorId));
}

BrokenLineOnMesh* AddNodeToAreaContext::line() const
{
    return g_cast<BrokenLineOnMesh>(target_line.get());
}

void AddNodeToAreaContext::make_current()
{
    AddNodeSkeletonEditorContext::make_current();
    if (BrokenLineOnMesh* l = line())
        l->update_matrices();
}

// Keeps the hit's s and t in the members for do_insert_node, and its position converted from world
// to line space. A miss returns false and leaves new_node_location as it was.
bool AddNodeToAreaContext::calculate_node_location(const GPoint& point, WorldViewPort* port)
{
    BrokenLineOnMesh* l = line();
    RenderableMesh* mesh = l ? l->mesh() : nullptr;
    Vector3D hit;
    if (!mesh || !port || !GPicking::intersect(point, port, mesh, hit, m_s, m_t))
        return false;
    l->update_matrices();
    new_node_location = l->world_to_line() * hit;
    return true;
}

void AddNodeToAreaContext::do_insert_node()
{
    BrokenLineOnMesh* l = line();
    if (!l || segment <= 0)
        return;
    auto* add = new LineOnMeshAddPointCommand;
    add->set_node(l, new PointOnMesh(new_node_location, m_s, m_t), segment);
    add->Do();
    // Runs after the command so that the new node is covered too.
    l->fix_wrapping();
}

bool DeleteAreaNodesContext::delete_selection()
{
    auto* l = g_cast<BrokenLineOnMesh>(target_line.get());
    if (!l)
        return false;
    const Matrix3D global = l->make_global();
    auto* step = new GeneralCommand;
    step->set_mask(kNodesMask);
    // Going from the last node down puts higher indices into the step first: with nodes 1 and 3
    // chosen, removing 3 does not shift 1.
    for (int n = l->points_number() - 1; n >= 0; --n)
    {
        const Vector3D p = SkeletonNodeWorldPosition(global, l->point(n)->get_vertex());
        bool chosen = false;
        // Nodes are matched by world position with exact equality, so selected_points must hold
        // values computed in the same way from the same matrix. Two nodes at one position are both
        // deleted.
        for (long k = 0; k < selected_points.getCount() && !chosen; ++k)
            chosen = selected_points[k].x == p.x && selected_points[k].y == p.y &&
                     selected_points[k].z == p.z;
        if (!chosen)
            continue;
        auto* del = new LineOnMeshDeletePointCommand;
        del->set_node(l, l->point(n), n);
        step->insert(del);
    }
    // The selection describes nodes that are about to disappear, so it is emptied before the step
    // runs.
    selected_points.clear();
    selected_indices.clear();
    const bool done = step->Do();
    context_redraw_all(false);
    return done;
}

// --- dragging nodes over the mesh ----------------------------------------------------------------

MoveAreaNodesContext::MoveAreaNodesContext() : projector(std::make_unique<Projector>()) {}

MoveAreaNodesContext::~MoveAreaNodesContext() = default;

BrokenLineOnMesh* MoveAreaNodesContext::line() const
{
    return g_cast<BrokenLineOnMesh>(target_line.get());
}

const Projector& MoveAreaNodesContext::get_projector() const
{
    return *projector;
}

// Records s, t and the line-space position of each node, indexed by node. Later users compare
// these sizes with points_number() and do nothing with the snapshot if the line has gained or lost
// nodes. The screen points are only sized here; start_manipulation fills them.
void MoveAreaNodesContext::take_snapshot()
{
    BrokenLineOnMesh* l = line();
    saved_st.clear();
    start_positions.clear();
    if (!l)
        return;
    for (int i = 0; i < l->points_number(); ++i)
    {
        saved_st.emplace_back(l->point(i)->s, l->point(i)->t);
        start_positions.append(l->get_vertex(static_cast<unsigned short>(i)));
    }
    screen_points.assign(saved_st.size(), Vector2D());
}

void MoveAreaNodesContext::make_current()
{
    MoveSelectedSkeletonNodesContext::make_current();
    if (BrokenLineOnMesh* l = line())
        l->update_matrices();
    take_snapshot();
}

void MoveAreaNodesContext::prepare_projector()
{
    // Works on a copy of the port's projection, so the local matrix set below does not alter the
    // port. With that matrix, getPoint takes line-space positions straight to pixels.
    if (WorldViewPort* port = get_viewport())
        *projector = static_cast<const Projector&>(*port);
    if (BrokenLineOnMesh* l = line())
        projector->setLocalCSMatrix(l->line_to_world());
}

bool MoveAreaNodesContext::start_manipulation(const GPoint& point, int part)
{
    SelectionContext::start_manipulation(point, part);
    // Equal points make the first offset zero.
    current = previous = point;
    BrokenLineOnMesh* l = line();
    if (!l)
        return true;
    // The order matters: the snapshot uses the line as it stands and sizes screen_points, and the
    // projector must be ready before any point is projected.
    l->update_matrices();
    take_snapshot();
    prepare_projector();
    for (size_t i = 0; i < screen_points.size(); ++i)
        screen_points[i] = projector->getPoint(start_positions[long(i)]);
    // The pivot is in world space while the projector expects line space, hence the conversion.
    pivot_screen = projector->getPoint(l->world_to_line() * get_pivot_point());
    return true;
}

bool MoveAreaNodesContext::during_dragging(const GPoint& point)
{
    // Offsets are taken step by step as current minus previous, so previous may catch up only
    // after the base call has used both. Moving from x 100 to 104 shifts the nodes by 4 pixels.
    current = point;
    const bool done = MoveSelectedSkeletonNodesContext::during_dragging(point);
    previous = current;
    return done;
}

Vector2D MoveAreaNodesContext::moved_node_point(int index)
{
    return screen_points[size_t(index)] +
           Vector2D(double(current.x - previous.x), double(current.y - previous.y));
}

// Turns a pixel into a ray in mesh space. The caller must have checked that there is a line.
void MoveAreaNodesContext::mesh_ray(const Vector2D& q, Vector3D& origin, Vector3D& direction) const
{
    const Projector& p = *projector;
    const GPoint& size = p.get_resolution();
    const ProjectorInfo& info = p.getProjectorInfo();
    // Pixels count downwards and the window upwards, hence the 1 - y. With left -2, width 4 and
    // 400 pixels across, x 100 gives -1; with bottom -1, height 2 and 200 pixels down, y 50 gives
    // 0.5.
    const Vector3D plane(info.getLeft() + info.getWidth() * q.x / size.x,
                         info.getBottom() + (1 - q.y / size.y) * info.getHeight(), 0);
    const Vector3D world = p.fromWorldToViewport().inverse() * plane;
    // In perspective each ray runs from the focus through its point; in a parallel view all rays
    // share the view direction.
    const Vector3D d =
        p.isPerspective() ? (world - p.focusWorldPoint()).normalized() : p.getWorldDir();
    const BrokenLineOnMesh* l = line();
    // A direction takes only the rotation, since a translation would bend it; the origin takes the
    // full transform.
    direction = (l->world_to_mesh_rotation() * d).normalized();
    origin = l->world_to_mesh() * world;
    // A parallel view's plane may cut through the mesh or lie behind its surface, so the ray
    // starts a mesh diagonal further back.
    if (!p.isPerspective())
        origin = origin - direction * l->mesh_diagonal();
}

// Ignores the vector passed in and places the selected nodes from their screen points instead. It
// works in two passes, all or nothing: if one of three rays misses the mesh, none of the three
// nodes moves, and the outline keeps its shape.
void MoveAreaNodesContext::change_loc_matr(Vector3D)
{
    BrokenLineOnMesh* l = line();
    RenderableMesh* mesh = l ? l->mesh() : nullptr;
    const int count = l ? l->points_number() : 0;
    const int k = selected_indices.getCount();
    if (!mesh || context_state == Selecting || k <= 0 || k > count ||
        int(screen_points.size()) != count)
        return;
    struct Step
    {
        Vector2D q;
        Vector3D hit;
        float s = 0, t = 0;
    };
    std::vector<Step> steps(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j)
    {
        const int index = selected_indices[j];
        if (index < 0 || index >= count)
            return;
        Step& step = steps[size_t(j)];
        step.q = moved_node_point(index);
        Vector3D origin, direction;
        mesh_ray(step.q, origin, direction);
        if (!mesh->ray_intersects_mesh(origin, direction, step.hit, step.s, step.t))
            return;
    }
    for (int j = 0; j < k; ++j)
    {
        // Two numberings meet here: j counts the selection and indexes selected_points, while
        // index is the node's number in the line and indexes screen_points.
        const int index = selected_indices[j];
        const Step& step = steps[size_t(j)];
        PointOnMesh* p = l->point(index);
        l->set_vertex(l->mesh_to_line() * step.hit, static_cast<unsigned short>(index));
        p->s = step.s;
        p->t = step.t;
        selected_points[j] = l->mesh_to_world() * step.hit;
        // The unrounded pixel position is kept as the start of the next step.
        screen_points[size_t(index)] = step.q;
    }
    l->update_internal_data();
}

bool MoveAreaNodesContext::cancel_dragging(const GPoint& point)
{
    const bool done = MoveSelectedSkeletonNodesContext::cancel_dragging(point);
    // The s and t come back from the snapshot after the base class has cancelled, on the node and
    // in the area's polygon alike, so that the two agree.
    if (BrokenLineOnMesh* l = line(); l && int(saved_st.size()) == l->points_number())
        for (int i = 0; i < l->points_number(); ++i)
        {
            l->point(i)->s = float(saved_st[size_t(i)].x);
            l->point(i)->t = float(saved_st[size_t(i)].y);
            l->set_area_point(i, l->point(i)->s, l->point(i)->t);
        }
    ::ReleaseCapture();
    context_redraw_all(false);
    return done;
}

void MoveAreaNodesContext::onKeyDown(unsigned key, unsigned repeat, unsigned flags,
                                     WorldViewPort* port)
{
    if (key == kEscape && isDragging())
    {
        // Escape during a drag ends here and is not passed on; at other times the base class gets
        // the key.
        set_viewport(port);
        cancel_dragging(getLastPoint());
        return;
    }
    MoveSelectedSkeletonNodesContext::onKeyDown(key, repeat, flags, port);
}

void MoveAreaNodesContext::move_command()
{
    BrokenLineOnMesh* l = line();
    // Records nothing unless the line is still the selected one and the snapshot matches its node
    // count.
    if (!l || l != SelectedAreaLine() || start_positions.getCount() != l->points_number() ||
        int(saved_st.size()) != l->points_number())
        return;
    // Must precede the loop, so that the new nodes are recorded with their corrected coordinates.
    l->fix_wrapping();
    auto* command = new MoveAreaNodesCommand;
    command->set_mask(kNodesMask);
    command->set_line(l);
    // The line already shows the result of the drag, so the new state is read from it and the old
    // one from the snapshot.
    for (int i = 0; i < l->points_number(); ++i)
    {
        const auto v = static_cast<unsigned short>(i);
        command->old_nodes.push_back(
            {start_positions[i], float(saved_st[size_t(i)].x), float(saved_st[size_t(i)].y)});
        command->new_nodes.push_back({l->get_vertex(v), l->point(i)->s, l->point(i)->t});
    }
    command->Do();
    // The gizmo follows the nodes.
    pivot = get_pivot_point();
}

// --- the whole area ------------------------------------------------------------------------------

void MoveAreaContext::reset()
{
    // change_loc_matr returns early while the state is Selecting; the whole area is ready to drag
    // at once.
    context_state = Moving;
    selected_points.clear();
    selected_indices.clear();
    start_positions.clear();
    saved_st.clear();
    if (BrokenLineOnMesh* l = SelectedAreaLine())
    {
        target_line = l;
        l->update_matrices();
        const Matrix3D global = l->make_global();
        // Every node is selected in line order, so selection index and node index are the same
        // here. Without a selected line the lists stay empty and dragging moves nothing.
        selected.assign(size_t(l->points_number()), true);
        for (int i = 0; i < l->points_number(); ++i)
        {
            const auto v = static_cast<unsigned short>(i);
            saved_st.emplace_back(l->point(i)->s, l->point(i)->t);
            start_positions.append(l->get_vertex(v));
            selected_indices.append(i);
            selected_points.append(SkeletonNodeWorldPosition(global, l->get_vertex(v)));
        }
        screen_points.assign(saved_st.size(), Vector2D());
    }
}

void MoveAreaContext::make_current()
{
    MoveAreaNodesContext::make_current();
    pivot = get_pivot_point();
}

// Turns this step's vertical pointer movement into an angle, one full turn for the height of the
// view: 150 pixels down in a view 600 high give a quarter turn, about 1.571. Without a view or
// height it returns false, and callers leave the node in place.
bool MoveAreaNodesContext::vertical_turn(double& turn) const
{
    WorldViewPort* port = get_viewport();
    const int height = port ? port->compressed_Y_size() : 0;
    if (height <= 0)
        return false;
    turn = double(current.y - previous.y) * kTwoPi / height;
    return true;
}

Vector2D RotateAreaContext::moved_node_point(int index)
{
    const Vector2D& p = screen_points[size_t(index)];
    double a = 0;
    if (!vertical_turn(a))
        return p;
    const double x = p.x - pivot_screen.x, y = p.y - pivot_screen.y;
    // As y grows downwards, a positive angle turns clockwise on the screen: a quarter turn takes
    // the offset (10, 0) to (0, 10), below the pivot.
    return Vector2D(pivot_screen.x + x * std::cos(a) - y * std::sin(a),
                    pivot_screen.y + x * std::sin(a) + y * std::cos(a));
}

void RotateAreaContext::prepare_projector()
{
    BrokenLineOnMesh* l = line();
    RenderableMesh* mesh = l ? l->mesh() : nullptr;
    // Meshes that are not a ProjectableMesh turn in the plane of the current view.
    if (!mesh || !g_cast<ProjectableMesh>(mesh))
    {
        MoveAreaNodesContext::prepare_projector();
        return;
    }
    // A plan view over the terrain's box.
    GBox box = mesh->bounding_box();
    // The box is moved to world space first, so the plan view follows the mesh's own placement and
    // rotation.
    box.modify(mesh->make_global());
    const Vector3D e1 = box.getX(), e2 = box.getY(), e3 = box.getZ();
    const double w = e1.length(), h = e2.length();
    // Looks down along the box's third edge with the second edge as up. The plane lies a full edge
    // above the centre: for a box 20 high, 10 above its top.
    const GViewportPlaneInfo plane(box.getCenter() + e3, -e3.normalized(), e2.normalized());
    const GViewportWindowInfo window(Vector2D(-w / 2, -h / 2), Vector2D(w, h));
    // From here on screen points and pivot are pixels of this plan, not of the port. That works
    // because mesh_ray reads the same projector and the pointer contributes only an angle.
    projector->setProjectorInfo(ProjectorInfo(GViewportInfo(plane, window, 0, 1),
                                              GPoint(kPlanResolution, kPlanResolution)));
    projector->setLocalCSMatrix(l->line_to_world());
}

bool ScaleAreaContext::may_shrink() const
{
    BrokenLineOnMesh* l = line();
    RenderableMesh* mesh = l ? l->mesh() : nullptr;
    if (!mesh)
        return false;
    const double meshSize = HalfDiagonal(mesh->bounding_box());
    // For a mesh with half diagonal 100, shrinking goes on while the line's is above 0.1. The size
    // test comes first to protect the division.
    return meshSize > kTinyMesh && HalfDiagonal(*l) / meshSize > kSmallestShare;
}

Vector2D ScaleAreaContext::moved_node_point(int index)
{
    const Vector2D& p = screen_points[size_t(index)];
    double turn = 0;
    if (!vertical_turn(turn))
        return p;
    // The factor is at least 1 and shrinking uses its inverse, so the area can neither collapse to
    // a point in one step nor flip over. A turn of 1.571 downwards scales by 1 / 2.571, about
    // 0.389; the same turn upwards scales by 2.571.
    double f = std::fabs(turn) + 1;
    // At the size limit the factor is 1, so only growing still has an effect. change_loc_matr asks
    // for all points before it moves a node, so every node gets the same factor in a step.
    if (turn > 0)
        f = may_shrink() ? 1 / f : 1;
    return pivot_screen + (p - pivot_screen) * f;
}
