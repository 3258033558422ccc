/*
 * Builds an area on a mesh click by click, then hands it over as one command. Activation keeps a
 * mesh whose coordinates fit. Each pick leaves its position, s and t in the members, and a hit
 * becomes both a node of the line and a point of the area's polygon, so the two lists must stay in
 * step. Finishing closes the line and puts its area into the mesh's collection.
 */
#include "plugins/Meshpatch/AreaCreationContext.h"

#include "plugins/Meshpatch/LineOnMeshCommands.h"
#include "plugins/Meshpatch/MeshpatchModule.h"

#include "app/viewports/SelectionCommands.h"
#include "gui/dialogs/MsgBox.h"
#include "math/Vector2D.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/areas/Area.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/GPicking.h"

namespace
{
const unsigned kBackspaceKey = 8;

void Warn(unsigned id, const char* fallback)
{
    MsgBox::message_box(Meshpatch::kWarningOk, "%s", Meshpatch::Text(id, fallback).c_str());
}
} // namespace

AreaCreationContext::AreaCreationContext() = default;

AreaCreationContext::~AreaCreationContext() = default;

RenderableMesh* AreaCreationContext::get_mesh() const
{
    // Only make_current assigns m_mesh, after a g_cast to RenderableMesh, so the static cast
    // holds. Callers check for null.
    return static_cast<RenderableMesh*>(m_mesh.get());
}

bool AreaCreationContext::CoordinatesFit(RenderableMesh* mesh)
{
    if (auto* imported = g_cast<Emulated3DSMesh>(mesh);
        imported && !imported->has_parametric_coordinates())
    {
        Warn(Meshpatch::kNoCoordinates, "The mesh selected has not parametric coordinates.");
        return false;
    }
    Vector2D lo, hi;
    // Both bounds are inclusive: s running from 0 to 1 passes, s reaching 1.2 gets the message.
    mesh->get_min_max_st(lo, hi);
    if (lo.x >= 0 && lo.y >= 0 && hi.x <= 1 && hi.y <= 1)
        return true;
    Warn(Meshpatch::kImproperCoordinates, "The mesh selected has improper parametric coordinates.");
    return false;
}

void AreaCreationContext::make_current()
{
    m_hit = false;
    ObjectSelector* selector = ObjectSelector::Get();
    GObject* selected = selector ? selector->get_selected_object(true) : nullptr;
    // A selection that is not a mesh leaves m_mesh alone, so the mesh kept earlier is used again.
    if (auto* mesh = g_cast<RenderableMesh>(selected))
        m_mesh = mesh;
    RenderableMesh* mesh = get_mesh();
    if (mesh && CoordinatesFit(mesh))
    {
        TSkeletonCreationContext<BrokenLineOnMesh>::make_current();
        return;
    }
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(GString("SelectionContext"), true);
}

bool AreaCreationContext::pick_point(int x, int y, WorldViewPort* port)
{
    RenderableMesh* mesh = get_mesh();
    m_hit = mesh && GPicking::intersect(GPoint(x, y), port, mesh, m_position, m_s, m_t);
    if (m_hit)
        creator.current_point = m_position;
    return m_hit;
}

bool AreaCreationContext::make_area(BrokenLineOnMesh& line)
{
    RenderableMesh* mesh = get_mesh();
    if (!mesh)
        return false;
    // A mesh without area behaviour still returns true: nodes go on being added, and commit_line
    // condemns the line in the end.
    MeshAreaBehaviour* behaviour = Meshpatch::AreaBehaviourOf(mesh);
    if (!behaviour)
        return true; // the line stays without area
    Area* area = Meshpatch::MakeArea(mesh->is_closed());
    area->set_name(Meshpatch::NextAreaName(behaviour->get_areas(), 2).c_str());
    line.set_area(area);
    // The line carries the behaviour so that commit_line can reach the collection. The area itself
    // is not inserted here, so a line given up halfway leaves the collection as it was.
    line.set_behaviour(behaviour);
    return true;
}

void AreaCreationContext::add_point(int x, int y, WorldViewPort* port)
{
    if (!pick_point(x, y, port))
        return;
    BrokenLineOnMesh* line = line_under_construction();
    if (!line->get_mesh())
    {
        line->set_mesh(get_mesh());
        line->update_matrices();
    }
    if (!line->get_area() && !make_area(*line))
        return;
    // The node is appended, so the count has grown by the time the next line reads it: with 3
    // nodes, both the node and its polygon point get index 3.
    line->insert_at_vertex(new PointOnMesh(m_position, m_s, m_t), line->points_number(), 1);
    line->insert_area_point(line->points_number() - 1, m_s, m_t);
}

void AreaCreationContext::commit_line(BrokenLineOnMesh* line)
{
    current_line = nullptr;
    RenderableMesh* mesh = get_mesh();
    AreaEditBehaviour* behaviour = line ? line->get_behaviour() : nullptr;
    // An area needs a collection: a line without one is not created.
    if (!line || !mesh || !line->get_area() || !behaviour || !behaviour->get_areas())
    {
        SkeletonCreation::Condemn(line);
        return;
    }
    last_committed_line = line;
    line->fix_wrapping();
    line->set_closed(1);
    line->set_label(line->get_area()->get_name().c_str());
    // The check keeps an area that is already in the collection from being inserted twice.
    if (!behaviour->get_areas()->contains(line->get_area()))
        behaviour->get_areas()->insert_area(line->get_area());
    auto* step = new GeneralCommand;
    auto* create = new CreateObjectCommand;
    // Creation is the first part of the step, because correcting the points and selecting the line
    // both work on the created line.
    create->set_object(line);
    create->set_parent_object(mesh);
    step->insert(create);
    step->insert(new CorrectPointsCommand(line));
    auto* select = new SelectionCommand;
    G3D_Object* object = line;
    select->Set(object, SelectionCommand::NewSelection);
    select->SetEnableUndo(false);
    step->insert(select);
    step->Do();
}

void AreaCreationContext::onKeyDown(unsigned key, unsigned repeat, unsigned flags,
                                    WorldViewPort* port)
{
    BrokenLineOnMesh* line = current_line.get();
    if (key == kBackspaceKey && line && line->points_number() > 0)
    {
        // The polygon loses its last point with the node.
        line->remove_area_point(line->points_number() - 1);
        line->delete_vertex(static_cast<unsigned short>(line->points_number() - 1));
        AbstractDraggingContext::onKeyDown(key, repeat, flags, port);
        return;
    }
    TSkeletonCreationContext<BrokenLineOnMesh>::onKeyDown(key, repeat, flags, port);
}
