#include "AreaEditingContexts.h"

#include "LineOnMesh.h"
#include "LineOnMeshCommands.h"

#include "plugins/Spinecraft/SkeletonNodePositions.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/viewports/GPicking.h"

namespace
{
// The refresh of the line edits: the view ports and their layers.
const unsigned long kNodesMask = 40;
} // namespace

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
    for (int n = l->points_number() - 1; n >= 0; --n)
    {
        const Vector3D p = SkeletonNodeWorldPosition(global, l->point(n)->get_vertex());
        bool chosen = false;
        for (long k = 0; k < selected_points.getCount() && !chosen; ++k)
            chosen = selected_points[k].x == p.x && selected_points[k].y == p.y &&
                     selected_points[k].z == p.z;
        if (!chosen)
            continue;
        auto* del = new LineOnMeshDeletePointCommand;
        del->set_node(l, l->point(n), n);
        step->insert(del);
    }
    selected_points.clear();
    selected_indices.clear();
    const bool done = step->Do();
    context_redraw_all(false);
    return done;
}
