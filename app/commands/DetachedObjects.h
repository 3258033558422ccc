// Scene objects a command keeps out of the scene and owns while they are
// out (deleted objects while the deletion is in effect, a created one
// while the creation is not). Destroying them makes their weak pointers
// live again first, so that objects that own each other (a light and the
// target it keeps out of the tree) still see each other, and destroys each
// object once: one another took with it is passed over.
#pragma once

#include "base/GObject.h"
#include "scene3d/module/Forward.h"

#include <vector>

class DetachedObjects
{
public:
    DetachedObjects() = default;
    DetachedObjects(const DetachedObjects&) = delete;
    DetachedObjects& operator=(const DetachedObjects&) = delete;

    void add(G3D_Object* object);
    void clear() { objects.clear(); }
    bool empty() const { return objects.empty(); }
    size_t size() const { return objects.size(); }
    G3D_Object* at(size_t i) const { return objects[i].object; }

    /// Destroys every object that still lives and is out of every tree,
    /// then lets the object selector free the items of what went.
    void destroy_all();

    /// Lets the weak pointers of the object and its sub-tree read it again
    /// (false: read null).
    static void EnableSubtree(G3D_Object& object, bool enable);

private:
    struct Entry
    {
        GPointer weak; ///< tells whether the object is gone, also while detached
        G3D_Object* object;
    };
    std::vector<Entry> objects;
};
