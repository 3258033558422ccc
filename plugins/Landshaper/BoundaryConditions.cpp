/*
 * Gives a terrain a closed four-point line around its grid when the modifier is attached, and
 * condemns that line when the modifier is destroyed. Attaching first searches the terrain's
 * children with is_border_line and builds a new line only when none passes. The test and the
 * builder must agree on corner order, height and shift, or a line made earlier would not be found
 * again.
 */
#include "plugins/Landshaper/BoundaryConditions.h"

#include "plugins/Landshaper/LandshaperModule.h"

#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/terrain/ZMatrix.h"

LANDSHAPER_IMPLEMENT_MODIFIER_META(BoundaryConditions, MeshModifierBehaviour)

BoundaryConditions::~BoundaryConditions()
{
    // The pointer reads null if the line was destroyed first, so only a line that still exists is
    // condemned.
    if (ProjectableBrokenLine3D* line = m_boundary_line.get())
        line->condemn();
}

bool BoundaryConditions::is_border_line(ZMatrix& terrain, GResponder* child)
{
    auto* line = g_cast<ProjectableBrokenLine3D>(child);
    if (!line || !line->get_closed() || line->points_number() != 4 || line->get_shift_x() != 0 ||
        line->get_shift_y() != 0)
        return false;
    const unsigned short n = terrain.get_nu(), m = terrain.get_nv();
    // With one node a side the corners would coincide, and with none n - 1 would wrap to 65535.
    if (n < 2 || m < 2)
        return false;
    const unsigned short last_i = static_cast<unsigned short>(n - 1);
    const unsigned short last_j = static_cast<unsigned short>(m - 1);
    const Vector3D corners[4] = {Vector3D(terrain.get_x(0), terrain.get_y(0), 0),
                                 Vector3D(terrain.get_x(last_i), terrain.get_y(0), 0),
                                 Vector3D(terrain.get_x(last_i), terrain.get_y(last_j), 0),
                                 Vector3D(terrain.get_x(0), terrain.get_y(last_j), 0)};
    for (unsigned short k = 0; k < 4; ++k)
    {
        // The comparison is exact and depends on the order. Both sides come from get_x and get_y
        // of the same nodes, so no tolerance is needed, but the same corners starting from another
        // node are refused.
        const Vector3D p = line->get_vertex(k);
        if (p.x != corners[k].x || p.y != corners[k].y || p.z != 0)
            return false;
    }
    return true;
}

void BoundaryConditions::attaching_to_object(GResponder* responder, unsigned char attach)
{
    MeshModifierBehaviour::attaching_to_object(responder, attach);
    auto* terrain = attach ? g_cast<ZMatrix>(responder) : nullptr;
    // Detaching ends here too, and this method then leaves the line and the pointer to it as they
    // are.
    if (!terrain)
        return;
    GResponder& node = *terrain;
    for (long k = 0; k < node.getCount(); ++k)
        if (is_border_line(*terrain, node.at(k)))
        {
            m_boundary_line = g_cast<ProjectableBrokenLine3D>(node.at(k));
            return;
        }
    auto* line = new ProjectableBrokenLine3D(0);
    m_boundary_line = line;
    terrain->insert(line);
    const unsigned short last_i = static_cast<unsigned short>(terrain->get_nu() - 1);
    const unsigned short last_j = static_cast<unsigned short>(terrain->get_nv() - 1);
    line->insert_last(Vector3D(terrain->get_x(0), terrain->get_y(0), 0));
    line->insert_last(Vector3D(terrain->get_x(last_i), terrain->get_y(0), 0));
    line->insert_last(Vector3D(terrain->get_x(last_i), terrain->get_y(last_j), 0));
    line->insert_last(Vector3D(terrain->get_x(0), terrain->get_y(last_j), 0));
    line->set_shift_x(0);
    line->set_shift_y(0);
    line->set_closed(1);
    line->change_regime(0);
}
