/*
 * Collects objects with a weak pointer each and later destroys those still alive and without an
 * owner. destroy_all works in two passes, the first waking the weak pointers of whole subtrees.
 * The selector is refreshed last, when the list is already empty.
 */
#include "app/commands/DetachedObjects.h"

#include "scene3d/G3D_Object.h"
#include "scene3d/selection/ObjectSelector.h"

void DetachedObjects::add(G3D_Object* object)
{
    if (object)
        objects.push_back(Entry{GPointer(object), object});
}

void DetachedObjects::EnableSubtree(G3D_Object& object, bool enable)
{
    for (long i = 0; i < object.getCount(); ++i)
        if (G3D_Object* child = object.at(i))
            EnableSubtree(*child, enable);
    object.enableSmartPointers(enable);
}

void DetachedObjects::destroy_all()
{
    if (objects.empty())
        return;
    // This pass must finish before the first destruction, which may reach other entries through
    // their weak pointers.
    for (Entry& entry : objects)
        if (!entry.weak.expired())
            EnableSubtree(*entry.object, true);
    for (Entry& entry : objects)
        // One destroyed with another reads as gone; one back in a tree
        // belongs to it.
        if (!entry.weak.expired() && !entry.object->get_owner())
            GStreamable::destroy(entry.object);
    objects.clear();
    if (ObjectSelector* selector = ObjectSelector::Get())
        selector->Refresh();
}
