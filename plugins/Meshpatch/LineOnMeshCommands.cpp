/*
 * Wraps the edits of a line on a mesh as commands, most of which can be undone. What they keep for
 * undo is (s, t) data, because the 3-D vertices can be derived from it again. Commands that change
 * single points update the vertex and the polygon together, while those that replace the whole
 * polygon call rebuild_from_area afterwards. The line is fetched through m_line.get() at each use,
 * and a command does nothing when that gives null.
 */
#include "plugins/Meshpatch/LineOnMeshCommands.h"

#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/selection/ObjectSelector.h"

namespace
{
// The refresh of the line edits: the view ports and their layers.
const unsigned long kLineMask = 40;
const unsigned long kCorrectMask = 2;

BrokenLineOnMesh* LineOnMeshWithPolygon(ProjectableBrokenLine3D* line)
{
    auto* onMesh = g_cast<BrokenLineOnMesh>(line);
    return onMesh && onMesh->polygon() ? onMesh : nullptr;
}

/// The records of lines on meshes keep their (s, t) points, as (s, t, 0).
void KeepAreaPoints(TGVector<SkeletonCommandUndoData>& records)
{
    // The 3-D positions are overwritten by the pairs. RestoreAreaPoints picks its reading of the
    // record with the same LineOnMeshWithPolygon test, so the two functions must be changed
    // together.
    for (SkeletonCommandUndoData& record : records)
        if (BrokenLineOnMesh* line = LineOnMeshWithPolygon(record.get_line()))
        {
            record.positions = TGVector<Vector3D>(4);
            for (const Vector2D& p : line->area_points())
                record.positions.append(Vector3D(p.x, p.y, 0));
        }
}

/// Puts the kept (s, t) points back; false for a line of another kind.
bool RestoreAreaPoints(SkeletonCommandUndoData& record)
{
    BrokenLineOnMesh* line = LineOnMeshWithPolygon(record.get_line());
    if (!line)
        return false;
    std::vector<Vector2D> points;
    for (long i = 0; i < record.positions.getCount(); ++i)
        points.emplace_back(record.positions[i].x, record.positions[i].y);
    // The polygon comes first, since rebuild_from_area makes the vertices from it. The area cannot
    // be null here, because the line was chosen for having a polygon.
    line->set_area_points(points);
    line->rebuild_from_area();
    line->set_label(line->get_area()->get_name().c_str());
    line->update_internal_data();
    return true;
}
} // namespace

bool CreateLineOnMeshCommand::duplicate_object()
{
    if (!CreateObjectCommand::duplicate_object())
        return false;
    auto* line = g_cast<BrokenLineOnMesh>(object);
    if (line && line->get_behaviour() && line->get_area())
    {
        // The search starts at 2, so a copy gets "Area 2" if neither that name nor its full form
        // is taken.
        const GString name = Meshpatch::NextAreaName(line->get_behaviour()->get_areas(), 2);
        line->get_area()->set_name(name.c_str());
        line->set_label(name.c_str());
    }
    return true;
}

LineOnMeshAddPointCommand::LineOnMeshAddPointCommand()
{
    set_mask(kLineMask);
}

LineOnMeshAddPointCommand::~LineOnMeshAddPointCommand()
{
    // Outside the line the vertex belongs to the command and is destroyed with it; inside, it
    // belongs to the line. m_inLine must therefore change with every insertion and removal.
    if (!m_inLine)
        GStreamable::destroy(m_vertex);
}

void LineOnMeshAddPointCommand::set_node(BrokenLineOnMesh* line, PointOnMesh* vertex, int index)
{
    m_line = line;
    m_vertex = vertex;
    m_index = index;
    m_inLine = false;
    if (vertex)
        m_point = Vector2D(vertex->s, vertex->t);
}

bool LineOnMeshAddPointCommand::insert()
{
    BrokenLineOnMesh* line = m_line.get();
    if (!line || !m_vertex || m_inLine)
        return false;
    line->insert_at_vertex(m_vertex, static_cast<unsigned short>(m_index), 1);
    m_inLine = true;
    // This edit is hidden from AreaChanged by m_updating. A rebuild here would delete the vertex
    // just inserted, to which m_vertex still points.
    line->insert_area_point(m_index, m_point.x, m_point.y);
    return true;
}

bool LineOnMeshAddPointCommand::take_out()
{
    BrokenLineOnMesh* line = m_line.get();
    if (!line || !m_inLine)
        return false;
    // The vertex is taken out rather than deleted, so that insert can put the same object back.
    line->take_vertex(static_cast<unsigned short>(m_index));
    m_inLine = false;
    line->remove_area_point(m_index);
    return true;
}

bool LineOnMeshAddPointCommand::execute_command()
{
    return insert();
}

bool LineOnMeshAddPointCommand::Undo()
{
    return take_out();
}

LineOnMeshDeletePointCommand::LineOnMeshDeletePointCommand()
{
    set_mask(0);
}

void LineOnMeshDeletePointCommand::set_node(BrokenLineOnMesh* line, PointOnMesh* vertex, int index)
{
    LineOnMeshAddPointCommand::set_node(line, vertex, index);
    // The state is the reverse of an addition: the vertex starts in the line, so insert refuses
    // until take_out has run.
    m_inLine = true;
    // Undo gives the polygon its own point back, not the vertex's floats.
    if (line && index >= 0 && index < int(line->area_points().size()))
        m_point = line->area_points()[size_t(index)];
}

LineOnMeshFractalLineCommand::LineOnMeshFractalLineCommand()
{
    // Runs after the base constructor, so the records it works on exist by then, and before the
    // command changes the line.
    KeepAreaPoints(records);
}

void LineOnMeshFractalLineCommand::restore_data(int i)
{
    // Lines of other kinds are left to the base class, and an index outside the records is
    // ignored.
    if (i >= 0 && i < records.getCount() && !RestoreAreaPoints(records[i]))
        FractalSkeletonCommand::restore_data(i);
}

LineOnMeshUnfractalLineCommand::LineOnMeshUnfractalLineCommand()
{
    KeepAreaPoints(records);
}

void LineOnMeshUnfractalLineCommand::restore_data(int i)
{
    if (i >= 0 && i < records.getCount() && !RestoreAreaPoints(records[i]))
        UnFractalSkeletonCommand::restore_data(i);
}

MoveAreaNodesCommand::MoveAreaNodesCommand()
{
    set_mask(kLineMask);
}

MoveAreaNodesCommand::~MoveAreaNodesCommand() = default;

bool MoveAreaNodesCommand::apply_nodes(const std::vector<Node>& nodes)
{
    BrokenLineOnMesh* line = m_line.get();
    // The nodes must cover the whole line; a different count is refused before anything has been
    // changed.
    if (!line || nodes.size() != line->points_number())
        return false;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        PointOnMesh* p = line->point(int(i));
        p->s = nodes[i].s;
        p->t = nodes[i].t;
        line->set_vertex(nodes[i].position, static_cast<unsigned short>(i));
        // Goes through set_area_point so that no rebuild replaces the vertices while the loop is
        // still placing them.
        line->set_area_point(int(i), nodes[i].s, nodes[i].t);
    }
    return true;
}

SnapLineToMeshCommand::SnapLineToMeshCommand()
{
    set_mask(kLineMask);
    ObjectSelector* selector = ObjectSelector::Get();
    m_line = selector ? g_cast<BrokenLineOnMesh>(selector->get_selected_object(false)) : nullptr;
    // The points are taken at construction, so the command has to be created before the line is
    // altered.
    if (BrokenLineOnMesh* line = m_line.get())
        m_before = line->area_points();
}

SnapLineToMeshCommand::~SnapLineToMeshCommand() = default;

bool SnapLineToMeshCommand::execute_command()
{
    BrokenLineOnMesh* line = m_line.get();
    if (!line || !line->polygon())
        return false;
    line->snap_to_mesh_points();
    // If snapping was refused, this equals the points before it, and Undo and Redo put the same
    // shape back.
    m_after = line->area_points();
    return true;
}

bool SnapLineToMeshCommand::put_back(const std::vector<Vector2D>& points)
{
    BrokenLineOnMesh* line = m_line.get();
    if (!line || !line->polygon())
        return false;
    // No fix_wrapping is needed for Redo, because m_after was read after snapping had already made
    // the polygon continuous.
    line->set_area_points(points);
    line->rebuild_from_area();
    return true;
}

bool SnapLineToMeshCommand::Undo()
{
    return put_back(m_before);
}

bool SnapLineToMeshCommand::Redo()
{
    return put_back(m_after);
}

CorrectPointsCommand::CorrectPointsCommand()
{
    set_mask(kCorrectMask);
    SetEnableUndo(false);
}

CorrectPointsCommand::CorrectPointsCommand(BrokenLineOnMesh* line) : CorrectPointsCommand()
{
    m_line = line;
}

bool CorrectPointsCommand::execute_command()
{
    BrokenLineOnMesh* line = m_line.get();
    if (!line)
        return false;
    // The polygon is only read; the vertices are made anew from it.
    line->rebuild_from_area();
    return true;
}
