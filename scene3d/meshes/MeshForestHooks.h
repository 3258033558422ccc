// What a mesh asks of its forest (`Forester`), a class of a room above the
// meshes. The forests install their answers when the library loads; until
// then a mesh has no forest.
#pragma once

#include "base/InstalledHook.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/RendererType.h"

class GRenderer;

class MeshForestHooks : public GInstalledHook<MeshForestHooks>
{
public:
    /// The object as a forest, or null.
    virtual Forester* forest_of(G3D_Object* object) = 0;
    /// Draws the forest's gardens through the renderer.
    virtual void draw_forest(Forester& forest, GRenderer& renderer, RendererType type) = 0;
    /// Draws them into an OpenGL renderer.
    virtual void gl_draw_forest(Forester& forest, GRenderer& renderer) = 0;

protected:
    ~MeshForestHooks() = default;
};
