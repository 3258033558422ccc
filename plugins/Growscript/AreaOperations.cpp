#include "AreaOperations.h"

#include "scene3d/G3D_Group.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/meshes/RenderableMesh.h"

long area_contents_count(Area* area)
{
    return area ? area->get_contents_count() : 0;
}

Contents* area_contents_at(Area* area, long index)
{
    if (!area || index < 0 || index >= area->get_contents_count())
        return nullptr;
    return area->get_contents(int(index));
}

void add_area_contents(Area* area, Contents* contents)
{
    if (area && contents)
        area->add_contents(contents);
}

GString area_name(Area* area)
{
    return area ? area->get_name() : GString();
}

void set_area_name(Area* area, const GString& name)
{
    if (area)
        area->set_name(name.c_str());
}

void show_area(Area* area, bool on)
{
    if (area)
        area->set_hidden(!on);
}

namespace
{
/// Calls `visit` with each area collection of the scene's meshes.
template <class Visit> void ForEachSceneAreaCollection(Visit visit)
{
    for (Scene_Iterator walk(true); walk(); ++walk)
        if (auto* mesh = g_cast<RenderableMesh>(walk.object()))
            if (AreaCollection* areas = mesh->get_areas_list())
                visit(*areas);
}
} // namespace

void delete_area(Area* area)
{
    if (!area)
        return;
    bool held = false;
    ForEachSceneAreaCollection(
        [&](AreaCollection& areas)
        {
            const long index = held ? -1 : areas.indexOf(area);
            if (index >= 0)
            {
                areas.delete_area(index);
                held = true;
            }
        });
    // An area outside the scene's meshes belongs to a mesh the run holds.
}

void delete_contents(Contents* contents)
{
    if (!contents)
        return;
    ForEachSceneAreaCollection(
        [&](AreaCollection& areas)
        {
            for (long a = 0; a < areas.getCount(); ++a)
                if (Area* area = areas.area_at(int(a)))
                    for (long i = area->get_contents_count() - 1; i >= 0; --i)
                        if (area->get_contents(int(i)) == contents)
                            area->remove_contents(int(i));
        });
    // Taken from every area: nobody holds it any more.
    GStreamable::destroy(contents);
}
