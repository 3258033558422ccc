/*
 * Orders projected areas by how much of the view port they cover. A ProjectedArea works out its
 * key once, when built, and the list compares only those keys, so an outline changed later does
 * not move its record.
 */
#include "scene3d/meshes/AreasOnViewportList.h"

#include "scene3d/G3D_Object.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/module/Scene3DModule.h"

#include <algorithm>

G_IMPLEMENT_META(AreasOnViewportList, GSortedCollection, &g_h3DModule)

ProjectedArea::ProjectedArea(PointArray* outline, Area* area, RenderableMesh* mesh)
    : m_outline(outline), m_area(area), m_mesh(static_cast<G3D_Object*>(mesh))
{
    Polyangle* region = area ? area->get_region() : nullptr;
    if (region && region->is_full())
        m_key = INT32_MAX;
    else if (!outline)
        m_key = 0;
    else
    {
        // The product is taken in 64 bits and capped below INT32_MAX, so a partial area never ties
        // with a whole-mesh one. An outline of 300 by 200 gives 60000 / 10000 = 6.
        const GRect& r = outline->get_rect();
        const int64_t size = int64_t(std::max(0, r.width())) * std::max(0, r.height()) / 10000;
        m_key = int32_t(std::min<int64_t>(size, INT32_MAX - 1));
    }
}

ProjectedArea::~ProjectedArea()
{
    delete m_outline;
}

Area* ProjectedArea::area() const
{
    return static_cast<Area*>(m_area.get());
}

RenderableMesh* ProjectedArea::mesh() const
{
    return g_cast<RenderableMesh>(static_cast<G3D_Object*>(m_mesh.get()));
}

AreasOnViewportList::AreasOnViewportList() : GSortedCollection(10, 10, true)
{
    setDuplicates(true);
}

AreasOnViewportList::~AreasOnViewportList()
{
    // Must run here: once the base destructor starts, a virtual call no longer reaches this
    // class's freeItem().
    shut_down();
}

const void* AreasOnViewportList::keyOf(const void* item) const
{
    return item;
}

int AreasOnViewportList::compare(const void* key1, const void* key2) const
{
    const int32_t a = static_cast<const ProjectedArea*>(key1)->key();
    const int32_t b = static_cast<const ProjectedArea*>(key2)->key();
    return a < b ? -1 : (a > b ? 1 : 0);
}

void AreasOnViewportList::freeItem(void* item)
{
    delete static_cast<ProjectedArea*>(item);
}
