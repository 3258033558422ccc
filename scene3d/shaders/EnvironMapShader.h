// EnvironMapShader: the photometric shader that reflects the surroundings
// of its object. What the meshes need of it: the objects left out of its
// maps. The maps, the shading and its record join this class later; until
// then it streams as a plain shader.
#pragma once

#include "base/GObject.h"
#include "scene3d/shaders/Shader.h"

#include <atomic>
#include <vector>

class GCollection;

class EnvironMapShader : public Shader
{
public:
    EnvironMapShader();
    ~EnvironMapShader() override;

    /// Drops the objects destroyed meanwhile, then inserts the others
    /// (as GObject*) into the collection, the last first.
    void get_excluded_objects(GCollection* objects);
    /// Replaces the excluded objects by the collection's (GObject*), taken
    /// the last first; null items are skipped.
    void set_excluded_objects(GCollection* objects);

    /// Set while an environment map is being rendered: post filters leave
    /// such renderings alone.
    static std::atomic<bool> Busy;
    static bool IsBusy() { return Busy.load(); }

    G_DECLARE_RTTI()

private:
    void remove_deleted_objects();

    std::vector<GPointer> m_excluded;
};
