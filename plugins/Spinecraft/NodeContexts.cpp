/*
 * Lets the user cut a skeleton line, add nodes to it, delete them and move them with the mouse in
 * a view port. The contexts hit-test the line in pixels, gather segments or node indices, and hand
 * the change to a command object; a move also writes the vertices directly while the drag runs.
 * Deleting and moving share the selection code of SelectNodesSkeletonEditorContext, which keeps a
 * flag for each node plus parallel lists of indices and world positions. Vertices are stored in
 * the line's own co-ordinates, while picking, drawing and shifting use world co-ordinates, so
 * values are converted at each crossing. make_current must run before a drag, because it finds the
 * target line and sizes the flags.
 */
#include "plugins/Spinecraft/NodeContexts.h"

#include "plugins/Spinecraft/SkeletonCommands.h"
#include "plugins/Spinecraft/SkeletonCreationContext.h"
#include "plugins/Spinecraft/SkeletonNodePositions.h"
#include "plugins/Spinecraft/SpinecraftModule.h"
#include "plugins/Spinecraft/TrajectoryEditor.h"

#include "app/viewports/ManipulatorContext.h"
#include "app/viewports/ObjectClassItems.h"
#include "base/GRTTIObject.h"
#include "gui/dialogs/GMenu.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "platform/gdi.h"
#include "platform/windows_ui.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/GPicking.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cmath>

// The contexts' meta-classes, registered in this order.
SPINECRAFT_ACTION_IMPLEMENT(CutSkeletonEditorContext, SelectionContext)
SPINECRAFT_ACTION_IMPLEMENT_HELP(CutSkeletonEditorContext, 124)
SPINECRAFT_ACTION_IMPLEMENT(AddNodeSkeletonEditorContext, SelectionContext)
SPINECRAFT_ACTION_IMPLEMENT_HELP(AddNodeSkeletonEditorContext, 121)
SPINECRAFT_ACTION_IMPLEMENT(SelectNodesSkeletonEditorContext, G3DObjectMoveContext)
SPINECRAFT_ACTION_IMPLEMENT(DeleteNodeSkeletonEditorContext, SelectNodesSkeletonEditorContext)
SPINECRAFT_ACTION_IMPLEMENT_HELP(DeleteNodeSkeletonEditorContext, 122)
SPINECRAFT_ACTION_IMPLEMENT(MoveNodesSkeletonEditorContext, SelectionContext)
SPINECRAFT_ACTION_IMPLEMENT_HELP(MoveNodesSkeletonEditorContext, 120)
SPINECRAFT_ACTION_IMPLEMENT(MoveSelectedSkeletonNodesContext, SelectNodesSkeletonEditorContext)
G_IMPLEMENT_META(MoveSkeletonNodesSelectorItem, ManipulatorSelectorItem, &g_hSpinecraftModule)

namespace
{
constexpr unsigned kCutCursorId = 103;
constexpr unsigned kAddNodeCursorId = 104;
constexpr unsigned kDeleteNodeCursorId = 105;
constexpr unsigned kMoveNodesCursorId = 106;
/// The share of the vertex count, times the line's effect on adjacent
/// points, that a soft move reaches on each side.
constexpr double kSoftReachPerVertex = 0.125;
/// How far from the mouse the item of a node context is looked for.
constexpr unsigned kNodeItemRadius = 3;
const RGB_Color kSelectedNodeColour(255, 0, 0);

HCURSOR SpinecraftCursor(unsigned id)
{
    return LoadCursorA(Spinecraft::Module(), MAKEINTRESOURCE(id));
}

/// The view port's projector carrying the line's matrix.
Projector LineProjector(ProjectableBrokenLine3D& line, WorldViewPort& port)
{
    // A copy is changed here, so the port's own projector keeps its local matrix.
    Projector view(static_cast<const Projector&>(port));
    view.setLocalCSMatrix(line.make_global());
    return view;
}

ProjectableBrokenLine3D* SelectedSkeletonLine()
{
    ObjectSelector* selector = ObjectSelector::Get();
    GObject* selected = selector ? selector->get_selected_object(true) : nullptr;
    return selected ? g_cast<ProjectableBrokenLine3D>(selected) : nullptr;
}

/// The line's colour from the object selector; false when it gives none.
bool SkeletonLineColour(ProjectableBrokenLine3D& line, RGB_Color& colour)
{
    ObjectSelector* selector = ObjectSelector::Get();
    return selector && selector->get_color(colour, &line);
}

/// Points of size 4 in world co-ordinates.
void DrawSkeletonNodes(GRenderer& renderer, const std::vector<Vector3D>& points,
                       const RGB_Color& colour)
{
    // The points carry the line's matrix already; leaving another local matrix set would transform
    // them twice.
    renderer.setLocalCSMatrix(Matrix3D::gHI);
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    if (!gl || points.empty())
        return;
    gl->setPointSize(4);
    gl->setColor(colour);
    gl->begin(OpenGLRenderer::gPoints);
    for (const Vector3D& p : points)
        gl->putVertex(p);
    gl->end();
    // The point size is renderer state that outlasts this call, so it is put back to 1 for
    // whatever is drawn next.
    gl->setPointSize(1);
}

std::vector<Vector3D> SkeletonWorldNodes(ProjectableBrokenLine3D& line)
{
    std::vector<Vector3D> out;
    // Taken once and used for every vertex, so all the nodes of one result belong to the same
    // placement of the line.
    const Matrix3D global = line.make_global();
    for (unsigned short i = 0; i < line.points_number(); ++i)
        out.push_back(SkeletonNodeWorldPosition(global, line.get_vertex(i)));
    return out;
}

/// The skeleton line of the item under the point, or null.
ProjectableBrokenLine3D* SkeletonLineUnder(ObjectSelectorItem* item)
{
    GObject* object = item ? item->get_object() : nullptr;
    return object ? g_cast<ProjectableBrokenLine3D>(object) : nullptr;
}
} // namespace

// --- hit tests ---------------------------------------------------------------------------------

int SkeletonNodeHits::Segment(ProjectableBrokenLine3D& line, WorldViewPort* port,
                              const GPoint& pixel)
{
    // Segments count from 1, so 0 can mean no hit: segment 1 joins nodes 0 and 1. On a closed line
    // of 5 nodes, segment 5 joins node 4 back to node 0.
    return port ? line.in_line(LineProjector(line, *port), pixel) : 0;
}

int SkeletonNodeHits::Node(ProjectableBrokenLine3D& line, WorldViewPort* port, const GPoint& pixel)
{
    // Nodes count from 0, so a miss is -1 here and not 0 as for segments. Callers that mix up the
    // two would take the first node for a miss.
    return port ? line.in_item(LineProjector(line, *port), pixel) : -1;
}

// --- cut -----------------------------------------------------------------------------------------

CutSkeletonEditorContext::CutSkeletonEditorContext() : cursor(SpinecraftCursor(kCutCursorId)) {}

CutSkeletonEditorContext::~CutSkeletonEditorContext() = default;

void CutSkeletonEditorContext::make_current()
{
    SelectionContext::make_current();
    context_redraw_all(false);
}

bool CutSkeletonEditorContext::onLButtonDown(unsigned flags, GPoint point, WorldViewPort* port)
{
    if (isReservedKeys())
    {
        set_viewport(port);
        // An item under the mouse settles the click: it either cuts or returns false. Only a click
        // on empty space, or one without the reserved keys, goes on to the base handling at the
        // end.
        if (ObjectSelectorItem* item = get_item(point, kNodeItemRadius, nullptr))
        {
            ProjectableBrokenLine3D* line = SkeletonLineUnder(item);
            if (!line)
                return false;
            const int segment = SkeletonNodeHits::Segment(*line, port, point);
            if (segment == 0)
                return false;
            return (new CutSkeletonCommand(line, segment))->Do();
        }
    }
    return BaseViewportContext::onLButtonDown(flags, point, port);
}

void CutSkeletonEditorContext::onLButtonDblClk(unsigned flags, GPoint point, WorldViewPort* port)
{
    // Windows sends a double-click message in place of the second press, so without this the
    // second of two quick clicks would not cut.
    onLButtonDown(flags, point, port);
}

void CutSkeletonEditorContext::onSetCursor(const GPoint&)
{
    SkeletonCreation::ShowCursor(cursor);
}

bool CutSkeletonEditorContext::modify_menu(GEnhancedMenu* menu)
{
    SelectionContext::modify_menu(menu);
    return SkeletonCreation::AppendCreationMenu(menu);
}

void CutSkeletonEditorContext::do_draw(GRenderer& renderer, RendererType type)
{
    SelectionContext::do_draw(renderer, type);
    ProjectableBrokenLine3D* line = SelectedSkeletonLine();
    RGB_Color colour;
    // Drawn after the base context's own drawing, and only when the selector supplies a colour for
    // the line.
    if (line && SkeletonLineColour(*line, colour))
        DrawSkeletonNodes(renderer, SkeletonWorldNodes(*line), colour);
}

// --- add nodes -----------------------------------------------------------------------------------

AddNodeSkeletonEditorContext::AddNodeSkeletonEditorContext()
    : cursor(SpinecraftCursor(kAddNodeCursorId))
{
}

AddNodeSkeletonEditorContext::~AddNodeSkeletonEditorContext() = default;

void AddNodeSkeletonEditorContext::make_current()
{
    // Segment 0 with end node -1 is the idle state. need_start_manipulation refuses to begin while
    // a segment is still set, so a value left from an earlier use would block the first drag.
    segment = 0;
    end_node = -1;
    target_line = nullptr;
    SelectionContext::make_current();
    if (ProjectableBrokenLine3D* line = SelectedSkeletonLine())
        target_line = line;
    context_redraw_all(false);
}

// Decides what a new node will be attached to. A hit on a segment puts it between that segment's
// two nodes; otherwise only the first or last node of an open line is accepted, and the line is
// extended from there. On a line of 6 nodes, those are nodes 0 and 5. A closed line has no ends,
// so it needs a segment hit.
bool AddNodeSkeletonEditorContext::need_start_manipulation(const GPoint& point)
{
    if (segment != 0)
        return false;
    ProjectableBrokenLine3D* line = SkeletonLineUnder(get_item(point, kNodeItemRadius, nullptr));
    if (!line)
        return false;
    WorldViewPort* port = get_viewport();
    segment = SkeletonNodeHits::Segment(*line, port, point);
    if (segment == 0)
    {
        if (line->get_closed())
            return false;
        end_node = SkeletonNodeHits::Node(*line, port, point);
        if (end_node != 0 && end_node != line->points_number() - 1)
        {
            // The rejected inner node is forgotten again, since do_draw and the insertion would
            // take any index of 0 or more as the node to extend from.
            end_node = -1;
            return false;
        }
    }
    target_line = line;
    return true;
}

// Turns the mouse position into a place for the new node. A pixel fixes only two dimensions, so
// the depth along the viewing direction is borrowed from the existing nodes: from the end node
// when extending, or blended from both neighbours when splitting a segment.
bool AddNodeSkeletonEditorContext::calculate_node_location(const GPoint& point, WorldViewPort* port)
{
    ProjectableBrokenLine3D* line = target_line.get();
    if (!line || !port || !may_add_node())
        return false;
    const int count = line->points_number();
    const Matrix3D global = line->make_global();
    const Vector3D d = port->getWorldDir();
    const Vector3D centre = port->getWorldCenter();
    // The depth is the distance from the port's centre measured along its viewing direction, the
    // dot product of the offset with that direction.
    auto depth = [&](const Vector3D& p) { return (p - centre) & d; };
    auto world = [&](int i)
    { return SkeletonNodeWorldPosition(global, line->get_vertex(static_cast<unsigned short>(i))); };
    double z = 0;
    if (segment == 0)
    {
        if (end_node < 0 || end_node >= count)
            return false;
        z = depth(world(end_node));
    }
    else
    {
        // Checked again on every call, because the node count is read afresh and the segment
        // number was found when the drag began.
        if (segment > count || count == 0)
            return false;
        const Vector3D a = world(segment - 1);
        // The last segment of a closed line wraps round to node 0; without this case, the index
        // would run one past the end.
        const Vector3D b = world(segment == count ? 0 : segment);
        const Vector3D h = GPicking::intersect(point, port, false);
        // Each depth is multiplied by the distance to the other node. With da 1, db 3 and depths
        // 10 at a and 14 at b, the result is (14 * 1 + 10 * 3) / 4 = 11, close to a. The sum is
        // zero only when the point lies on both nodes, and the division is then skipped.
        const double da = (h - a).length(), db = (h - b).length();
        // The nearer neighbour weighs more; on a neighbour, its own depth.
        z = da + db > 0 ? (depth(b) * da + depth(a) * db) / (da + db) : depth(a);
    }
    // Stored in the line's own co-ordinates, as its vertices are; do_draw multiplies by the line's
    // matrix again to show it.
    new_node_location = line->make_local() * port->fromZPixelToWorld(point, z);
    return true;
}

void AddNodeSkeletonEditorContext::do_insert_node()
{
    if (ProjectableBrokenLine3D* line = target_line.get())
        (new AddNodeSkeletonCommand(line, segment, end_node, new_node_location))->Do();
}

bool AddNodeSkeletonEditorContext::during_dragging(const GPoint& point)
{
    if (!may_add_node() || !calculate_node_location(point, get_viewport()))
        return false;
    context_redraw_all(true);
    return true;
}

bool AddNodeSkeletonEditorContext::stop_dragging(const GPoint& point)
{
    if (!isManipulating())
        return SelectionContext::stop_dragging(point);
    set_manipulating(false);
    setDragging(false);
    ::ReleaseCapture();
    // The location is computed once more for the release point, so the node lands there and not
    // where the last mouse move left it.
    if (!may_add_node() || !calculate_node_location(point, get_viewport()))
        return false;
    do_insert_node();
    // Reset only after the insertion, which reads the line, the segment and the end node. Clearing
    // the segment also lets the next drag start.
    target_line = nullptr;
    segment = 0;
    end_node = -1;
    return true;
}

bool AddNodeSkeletonEditorContext::cancel_dragging(const GPoint& point)
{
    // Cleared before the base call and the redraw, so the preview lines to the pending node are no
    // longer drawn.
    segment = 0;
    end_node = -1;
    set_manipulating(false);
    SelectionContext::cancel_dragging(point);
    context_redraw_all(false);
    return true;
}

void AddNodeSkeletonEditorContext::onSetCursor(const GPoint&)
{
    SkeletonCreation::ShowCursor(cursor);
}

void AddNodeSkeletonEditorContext::do_draw(GRenderer& renderer, RendererType type)
{
    SelectionContext::do_draw(renderer, type);
    ProjectableBrokenLine3D* line = target_line.get();
    RGB_Color colour;
    if (!line || line->points_number() == 0 || !SkeletonLineColour(*line, colour))
        return;
    const std::vector<Vector3D> nodes = SkeletonWorldNodes(*line);
    const int count = int(nodes.size());
    const Vector3D at = line->make_global() * new_node_location;
    renderer.setLocalCSMatrix(Matrix3D::gHI);
    // The preview shows the line as it would become: two lines from the neighbours when a segment
    // is split, or one from the end node when the line is extended. Both index checks guard
    // against a line whose node count has changed since the hit.
    if (segment > 0 && segment <= count)
    {
        renderer.putLine(nodes[size_t(segment - 1)], at, colour);
        renderer.putLine(nodes[size_t(segment == count ? 0 : segment)], at, colour);
    }
    else if (segment == 0 && end_node >= 0 && end_node < count)
        renderer.putLine(nodes[size_t(end_node)], at, colour);
    DrawSkeletonNodes(renderer, nodes, colour);
}

bool AddNodeSkeletonEditorContext::modify_menu(GEnhancedMenu* menu)
{
    SelectionContext::modify_menu(menu);
    return SkeletonCreation::AppendCreationMenu(menu);
}

// --- select nodes --------------------------------------------------------------------------------

SelectNodesSkeletonEditorContext::SelectNodesSkeletonEditorContext()
{
    set_rect_method(NoRect);
}

SelectNodesSkeletonEditorContext::~SelectNodesSkeletonEditorContext() = default;

void SelectNodesSkeletonEditorContext::make_current()
{
    selected_indices.clear();
    selected_points.clear();
    modifier_mode = Plain;
    CommonManipulatorContext::make_current();
    // With both corners equal the selection rectangle is empty until the mouse moves.
    current_point = getStartPoint();
    target_line = nullptr;
    if (ProjectableBrokenLine3D* line = SelectedSkeletonLine())
    {
        target_line = line;
        // One flag for each node, all off. Both arrays must keep the same length, since the
        // modifier code walks them by a common index.
        selected.assign(size_t(line->points_number()), false);
        previous_selection.assign(size_t(line->points_number()), false);
    }
    context_redraw_all(false);
}

bool SelectNodesSkeletonEditorContext::start_dragging(const GPoint& point)
{
    if (!target_line.get())
        return false;
    // Kept as it was when the drag began. Each mouse move combines the rectangle with this copy
    // and not with its own last result, so nodes that leave a shrinking rectangle lose the flag it
    // gave them.
    previous_selection = selected;
    modifier_mode = isShift() ? Shift : isCtrl() ? Ctrl : Plain;
    return SelectionContext::start_dragging(point);
}

bool SelectNodesSkeletonEditorContext::during_dragging(const GPoint& point)
{
    AbstractDraggingContext::during_dragging(point);
    current_point = point;
    ProjectableBrokenLine3D* line = target_line.get();
    if (!line)
        return false;
    collect_selected_nodes(line);
    context_redraw_all(true);
    return true;
}

// Rebuilds the selection from the rectangle between the start point and the current point, then
// applies the modifier key. If the rectangle holds no node, the one under the mouse is tried
// instead, which makes a plain click work. Returns the number of selected nodes, or 0 without a
// line or a port.
int SelectNodesSkeletonEditorContext::collect_selected_nodes(ProjectableBrokenLine3D* line)
{
    WorldViewPort* port = get_viewport();
    if (!line || !port)
        return 0;
    const GPoint start = getStartPoint();
    // The drag may go in any direction, so the corners are sorted. A drag from (50, 80) to (20,
    // 100) gives x from 20 to 50 and y from 80 to 100, edges included.
    rect_min_x = std::min(start.x, current_point.x);
    rect_max_x = std::max(start.x, current_point.x);
    rect_min_y = std::min(start.y, current_point.y);
    rect_max_y = std::max(start.y, current_point.y);
    const int count = line->points_number();
    selected.assign(size_t(count), false);
    // Fits the earlier flags to the present node count, new ones being off, so that process_shift
    // and process_ctrl stay within bounds.
    previous_selection.resize(size_t(count), false);
    Projector view(static_cast<const Projector&>(*port));
    // The nodes below are in world co-ordinates already, so the line's matrix must not be applied
    // by the projector as well.
    view.setLocalCSMatrix(Matrix3D::gHI);
    const std::vector<Vector3D> nodes = SkeletonWorldNodes(*line);
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        const GPoint p = view.getPixel(nodes[size_t(i)]);
        if (p.x >= rect_min_x && p.x <= rect_max_x && p.y >= rect_min_y && p.y <= rect_max_y)
            selected[size_t(i)] = any = true;
    }
    // Stays -1 when the rectangle found nodes. The modifier functions read a negative index as a
    // rectangle selection and any other as a click on one node.
    int hit = -1;
    if (!any)
    {
        hit = SkeletonNodeHits::Node(*line, port, current_point);
        if (hit >= 0 && hit < count)
            selected[size_t(hit)] = true;
        else
            hit = -1;
    }
    if (modifier_mode == Shift)
        process_shift(hit);
    else if (modifier_mode == Ctrl)
        process_ctrl(hit);
    else
        previous_selection.assign(size_t(count), false);
    // Both lists are filled in the same pass, so entry j of one belongs to entry j of the other;
    // moving, cancelling and deleting rely on this.
    selected_indices.clear();
    selected_points.clear();
    for (int i = 0; i < count; ++i)
        if (selected[size_t(i)])
        {
            selected_indices.append(i);
            selected_points.append(nodes[size_t(i)]);
        }
    return selected_indices.getCount();
}

// A rectangle adds its nodes to the earlier selection. A click on one node selects the whole run
// from the lowest to the highest index among it and the earlier nodes: with 2 and 7 selected, a
// click on 4 selects 2 to 7; with only 2 selected, it selects 2 to 4.
void SelectNodesSkeletonEditorContext::process_shift(int index)
{
    const size_t n = selected.size();
    if (index < 0)
    {
        for (size_t i = 0; i < n; ++i)
            selected[i] = selected[i] || previous_selection[i];
        return;
    }
    int first = index, last = index;
    for (size_t i = 0; i < n; ++i)
        if (previous_selection[i])
        {
            first = std::min(first, int(i));
            last = std::max(last, int(i));
        }
    for (int i = first; i <= last; ++i)
        selected[size_t(i)] = true;
}

// A rectangle flips its nodes against the earlier selection: with 1 and 2 selected, a rectangle
// over 2 and 3 leaves 1 and 3. A click starts from the earlier selection and flips just that node.
void SelectNodesSkeletonEditorContext::process_ctrl(int index)
{
    const size_t n = selected.size();
    if (index < 0)
    {
        for (size_t i = 0; i < n; ++i)
            selected[i] = selected[i] != previous_selection[i];
        return;
    }
    selected = previous_selection;
    selected[size_t(index)] = !selected[size_t(index)];
}

void SelectNodesSkeletonEditorContext::onSetCursor(const GPoint& point)
{
    if (cursor)
        SkeletonCreation::ShowCursor(cursor);
    else
        G3DObjectMoveContext::onSetCursor(point);
}

void SelectNodesSkeletonEditorContext::do_draw(GRenderer& renderer, RendererType)
{
    ProjectableBrokenLine3D* line = target_line.get();
    RGB_Color colour;
    if (!line || !SkeletonLineColour(*line, colour))
        return;
    DrawSkeletonNodes(renderer, SkeletonWorldNodes(*line), colour);
    // Drawn second, so the selected colour covers the ordinary one on the same nodes.
    DrawSkeletonNodes(renderer,
                      std::vector<Vector3D>(selected_points.begin(), selected_points.end()),
                      kSelectedNodeColour);
}

bool SelectNodesSkeletonEditorContext::modify_menu(GEnhancedMenu* menu)
{
    G3DObjectMoveContext::modify_menu(menu);
    return SkeletonCreation::AppendCreationMenu(menu);
}

// --- delete nodes --------------------------------------------------------------------------------

DeleteNodeSkeletonEditorContext::DeleteNodeSkeletonEditorContext()
{
    cursor = SpinecraftCursor(kDeleteNodeCursorId);
}

DeleteNodeSkeletonEditorContext::~DeleteNodeSkeletonEditorContext() = default;

bool DeleteNodeSkeletonEditorContext::start_dragging(const GPoint& point)
{
    if (!target_line.get())
        return false;
    // Passes over the selecting base class, so modifier_mode keeps the Plain value from
    // make_current, and Shift and Ctrl have no effect on which nodes are deleted.
    return AbstractDraggingContext::start_dragging(point);
}

bool DeleteNodeSkeletonEditorContext::stop_dragging(const GPoint& point)
{
    ProjectableBrokenLine3D* line = target_line.get();
    WorldViewPort* port = get_viewport();
    if (!port || !line)
        return SelectionContext::stop_dragging(point);
    current_point = point;
    // Covers a rectangle as well as a click, since the collection falls back to the node under the
    // mouse.
    const int n = collect_selected_nodes(line);
    AbstractDraggingContext::stop_dragging(point);
    if (n > 0)
    {
        current_point = getStartPoint();
        return delete_selection();
    }
    const int hit = SkeletonNodeHits::Node(*line, port, point);
    if (hit < 0 || hit >= line->points_number())
        return false;
    selected_indices.clear();
    selected_points.clear();
    selected_indices.append(hit);
    selected_points.append(SkeletonNodeWorldPosition(*line, static_cast<unsigned short>(hit)));
    return delete_selection();
}

bool DeleteNodeSkeletonEditorContext::delete_selection()
{
    ProjectableBrokenLine3D* line = target_line.get();
    if (!line)
        return false;
    // The command is given world positions and not indices. The lists are emptied before it runs,
    // since indices gathered earlier would not fit a line that has lost nodes.
    auto* command = new DeleteNodesSkeletonCommand(line, selected_points);
    selected_points.clear();
    selected_indices.clear();
    return command->Do();
}

// --- move nodes ----------------------------------------------------------------------------------

MoveNodesSkeletonEditorContext::MoveNodesSkeletonEditorContext() = default;

MoveNodesSkeletonEditorContext::~MoveNodesSkeletonEditorContext() = default;

GClassRegistry& MoveNodesSkeletonEditorContext::Registry()
{
    // Built on the first call, so registrators that run during static initialisation find it ready
    // in whatever order the source files are initialised.
    static GClassRegistry registry;
    return registry;
}

template class GClassRegistrator<&MoveNodesSkeletonEditorContext::Registry>;

// --- move selected nodes -------------------------------------------------------------------------

namespace
{
// These two objects exist for what their constructors do during static initialisation; nothing
// refers to them by name afterwards.
const MoveNodesSkeletonEditorContextRegistrator
    gSkeletonNodeMoves(&MoveSelectedSkeletonNodesContext::gMetaClass_,
                       &ProjectableBrokenLine3DSelectorItem::gMetaClass_);
const ObjectSelectorItemRegistrator
    gSkeletonNodeGizmos(MoveSkeletonNodesSelectorItem::gMetaClass_,
                        MoveSelectedSkeletonNodesContext::gMetaClass_);
} // namespace

MoveSelectedSkeletonNodesContext::MoveSelectedSkeletonNodesContext()
{
    cursor = SpinecraftCursor(kMoveNodesCursorId);
    set_rect_method(LinesRect);
}

MoveSelectedSkeletonNodesContext::~MoveSelectedSkeletonNodesContext() = default;

// Records where every vertex stands, in the line's own co-ordinates, for undoing or cancelling a
// move. The two selection lists are emptied, but the flags in selected are left alone, and
// start_dragging depends on that for Shift and Ctrl.
void MoveSelectedSkeletonNodesContext::reset()
{
    selected_points.clear();
    selected_indices.clear();
    start_positions.clear();
    if (ProjectableBrokenLine3D* line = target_line.get())
        for (unsigned short i = 0; i < line->points_number(); ++i)
            start_positions.append(line->get_vertex(i));
}

void MoveSelectedSkeletonNodesContext::clear_selected_nodes()
{
    selected_points.clear();
    selected_indices.clear();
    selected.assign(selected.size(), false);
}

void MoveSelectedSkeletonNodesContext::make_current()
{
    // Must come before reset, which reads the vertices of the target line found here.
    SelectNodesSkeletonEditorContext::make_current();
    set_context_state(Selecting);
    reset();
}

void MoveSelectedSkeletonNodesContext::shut_down()
{
    set_context_state(Selecting);
    // The trajectory editor shows the tracks of the nodes chosen here.
    TrackSpinecraftContext::last_selected_skeleton(target_line.get(), selected_indices);
    // Emptied only after the indices have been passed on above; the other order would hand over an
    // empty selection.
    selected_indices.clear();
    selected_points.clear();
    start_positions.clear();
    weights.clear();
    SelectNodesSkeletonEditorContext::shut_down();
}

GString MoveSelectedSkeletonNodesContext::getDefaultContext() const
{
    ObjectSelector* selector = ObjectSelector::Get();
    G3D_Object_List chosen;
    if (!selector || !selector->get_selected_G3D_Object_List(chosen, true))
        return GString("SelectionContext");
    // A single chosen object that is not a skeleton line is enough to fall back to the general
    // selection context.
    for (long i = 0; i < chosen.getCount(); ++i)
        if (!chosen.at(i) || !g_cast<ProjectableBrokenLine3D>(chosen.at(i)))
            return GString("SelectionContext");
    return GString("MoveNodesSkeletonEditorContext");
}

// Chooses between moving and selecting. A plain press on a node selects just that node and moves
// it at once. A press on a node with Shift or Ctrl changes the selection and moves nothing.
// Elsewhere the base class decides: if it accepts the drag, the present selection is moved,
// otherwise a new selection rectangle begins.
bool MoveSelectedSkeletonNodesContext::start_dragging(const GPoint& point)
{
    ProjectableBrokenLine3D* line = target_line.get();
    if (!line)
        return false;
    const int k = SkeletonNodeHits::Node(*line, get_viewport(), point);
    if (k >= 0 && !isShift() && !isCtrl())
    {
        // Has to come before the node is appended, because it empties the lists. The flags are set
        // by hand below, since the soft weights are computed from them and not from the lists.
        reset();
        selected_points.append(SkeletonNodeWorldPosition(*line, static_cast<unsigned short>(k)));
        selected_indices.append(k);
        selected.assign(size_t(line->points_number()), false);
        selected[size_t(k)] = true;
        set_context_state(Moving);
        prepare_soft_manipulation_data();
        // The manipulator stands on the node from now on.
        pivot = get_pivot_point();
        return SelectNodesSkeletonEditorContext::start_dragging(point);
    }
    if (k >= 0)
    {
        AbstractDraggingContext::start_dragging(point);
        current_point = point;
        set_manipulating(true);
        reset();
        // The flags still hold the earlier selection after reset, so the clicked node is combined
        // with it.
        previous_selection = selected;
        modifier_mode = isShift() ? Shift : Ctrl;
        collect_selected_nodes(line);
        set_context_state(Selecting);
        return false;
    }
    if (SelectNodesSkeletonEditorContext::start_dragging(point))
    {
        set_context_state(Moving);
        prepare_soft_manipulation_data();
        return true;
    }
    reset();
    set_context_state(Selecting);
    return false;
}

bool MoveSelectedSkeletonNodesContext::during_dragging(const GPoint& point)
{
    if (context_state == Selecting)
        return SelectNodesSkeletonEditorContext::during_dragging(point);
    return CommonMoveContext::during_dragging(point);
}

// Adds the shift to where the nodes stand now, so successive calls accumulate. A soft move carries
// all vertices, each by its weight; otherwise only the selected ones follow. The shift is in world
// co-ordinates, so positions go out through the line's matrix and back through its inverse.
void MoveSelectedSkeletonNodesContext::change_loc_matr(Vector3D shift)
{
    ProjectableBrokenLine3D* line = target_line.get();
    if (!line || context_state == Selecting)
        return;
    const Matrix3D global = line->make_global();
    const Matrix3D local = global.inversed();
    const int count = line->points_number();
    // The weights are used only if they match the present node count; otherwise the move falls
    // back to the selected nodes alone.
    if (line->get_enable_soft_manipulation() && int(weights.size()) == count)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto v = static_cast<unsigned short>(i);
            const Vector3D moved = SkeletonNodeWorldPosition(global, line->get_vertex(v)) +
                                   shift * double(weights[size_t(i)]);
            line->set_vertex(local * moved, v);
        }
        // Selected nodes have weight 1, so the full shift keeps this list equal to their vertices.
        for (Vector3D& p : selected_points)
            p += shift;
    }
    else
        for (int j = 0; j < selected_indices.getCount(); ++j)
        {
            const int index = selected_indices[j];
            if (index < 0 || index >= count)
                continue;
            selected_points[j] += shift;
            line->set_vertex(local * selected_points[j], static_cast<unsigned short>(index));
        }
    // Called once after all vertices are set, rather than for each of them.
    line->update_internal_data();
}

bool MoveSelectedSkeletonNodesContext::stop_dragging(const GPoint& point)
{
    if (!target_line.get())
        return false;
    if (context_state == Moving)
    {
        // Needs the positions from before the drag, so it must run before start_positions is
        // refilled. reset would not do for the refill, as it would also drop the selection.
        move_command();
        // The next drag on the manipulator starts where this one ended.
        start_positions.clear();
        for (unsigned short i = 0; i < target_line->points_number(); ++i)
            start_positions.append(target_line->get_vertex(i));
    }
    set_context_state(selected_indices.getCount() > 0 ? Moving : Selecting);
    set_manipulating(false);
    setDragging(false);
    ::ReleaseCapture();
    // Makes the rectangle empty again, which stops do_draw from showing it.
    current_point = getStartPoint();
    context_redraw_all(false);
    return false;
}

void MoveSelectedSkeletonNodesContext::move_command()
{
    if (ProjectableBrokenLine3D* line = target_line.get())
        (new MoveNodesSkeletonCommand(line, start_positions, selected_indices))->Do();
}

bool MoveSelectedSkeletonNodesContext::cancel_dragging(const GPoint& point)
{
    if (ProjectableBrokenLine3D* line = target_line.get())
    {
        const Matrix3D global = line->make_global();
        // The smaller of the two counts, so neither the line nor the saved positions are read past
        // their end.
        const int count = std::min(int(line->points_number()), int(start_positions.getCount()));
        for (int j = 0; j < selected_indices.getCount(); ++j)
            if (selected_indices[j] >= 0 && selected_indices[j] < count)
                selected_points[j] =
                    SkeletonNodeWorldPosition(global, start_positions[selected_indices[j]]);
        // Every vertex is put back and not just the selected ones, because a soft move shifts
        // their neighbours too.
        for (int i = 0; i < count; ++i)
            line->set_vertex(start_positions[i], static_cast<unsigned short>(i));
        line->update_internal_data();
    }
    current_point = getStartPoint();
    return CommonManipulatorContext::cancel_dragging(point);
}

// The mean of the selected world positions: (0, 0, 0) and (4, 2, 0) give (2, 1, 0). An empty
// selection gives the origin, which also avoids dividing by zero.
Vector3D MoveSelectedSkeletonNodesContext::get_pivot_point()
{
    if (!target_line.get() || selected_points.getCount() == 0)
        return Vector3D(0, 0, 0);
    Vector3D sum(0, 0, 0);
    for (const Vector3D& p : selected_points)
        sum += p;
    return sum / double(selected_points.getCount());
}

void MoveSelectedSkeletonNodesContext::do_draw(GRenderer& renderer, RendererType type)
{
    if (!target_line.get())
        return;
    SelectNodesSkeletonEditorContext::do_draw(renderer, type);
    // The manipulator and the rectangle exclude each other: the first belongs to moving, the
    // second to a selection whose mouse has left its start point.
    if (context_state >= Moving)
        CommonManipulatorContext::do_draw(renderer, type);
    else if (!(current_point == getStartPoint()) && get_viewport() == WorldViewPort::GetFirst())
    {
        set_rect_method(LinesRect);
        draw_rect(GPoint(rect_min_x, rect_min_y), GPoint(rect_max_x, rect_max_y));
        set_rect_method(NoRect);
    }
}

int MoveSelectedSkeletonNodesContext::get_adjacent_points_number() const
{
    ProjectableBrokenLine3D* line = target_line.get();
    if (!line)
        return 0;
    // Rounded down: 40 nodes with an effect of 0.5 give 40 * 0.5 * 0.125 = 2.5, so 2 nodes on each
    // side.
    return int(line->points_number() * line->get_effect_on_adjacent() * kSoftReachPerVertex);
}

float MoveSelectedSkeletonNodesContext::get_shift_coeff(int distance) const
{
    // Falls smoothly from 1 at the selected node to 0 one step beyond the reach. With a reach of
    // 2, distance 1 gives x = 2/3 and a weight of about 0.74, distance 2 gives x = 1/3 and about
    // 0.26, and distance 3 gives 0.
    double x = 1.0 - double(distance) / double(adjacent_points + 1);
    if (x <= 0)
        return 0;
    x = std::min(x, 1.0);
    return float(x * x * (3 - 2 * x));
}

// Computes how much of a shift each node follows, in two passes over the vertex order. The first
// measures from the nearest selected node before, the second adds the share from the nearest one
// after. It reads the selected flags, so these must be final before the call.
void MoveSelectedSkeletonNodesContext::prepare_soft_manipulation_data()
{
    ProjectableBrokenLine3D* line = target_line.get();
    if (!line || !line->get_enable_soft_manipulation())
        return;
    adjacent_points = get_adjacent_points_number();
    const int count = line->points_number();
    weights.assign(size_t(count), 0.0f);
    auto is_selected = [&](int i)
    { return i >= 0 && i < int(selected.size()) && selected[size_t(i)]; };
    // Distances run along the vertex order only, never across the closing segment.
    for (int i = 0, last = -1; i < count; ++i)
    {
        if (is_selected(i))
        {
            weights[size_t(i)] = 1;
            continue;
        }
        if (is_selected(i - 1))
            last = i - 1;
        if (last >= 0 && i - last <= adjacent_points)
            weights[size_t(i)] = get_shift_coeff(i - last);
    }
    for (int i = count - 1, next = -1; i >= 0; --i)
    {
        if (is_selected(i))
        {
            weights[size_t(i)] = 1;
            continue;
        }
        if (is_selected(i + 1))
            next = i + 1;
        // Shares from both sides add up, but never beyond 1, so no node overtakes the selection.
        // With nodes 2 and 5 selected and a reach of 2, node 3 gets about 0.74 + 0.26 = 1.
        if (next >= 0 && next - i <= adjacent_points)
            weights[size_t(i)] = std::min(1.0f, weights[size_t(i)] + get_shift_coeff(next - i));
    }
}

MoveSkeletonNodesSelectorItem::MoveSkeletonNodesSelectorItem() = default;

MoveSkeletonNodesSelectorItem::~MoveSkeletonNodesSelectorItem() = default;

const GCursor* MoveSkeletonNodesSelectorItem::get_sel_cursor()
{
    // Static, so the returned pointer stays valid after the call. All items share this one cursor,
    // and each call assigns it again.
    static GCursor cursor(static_cast<HCURSOR>(nullptr));
    cursor = GCursor(SpinecraftCursor(kMoveNodesCursorId));
    return &cursor;
}
