#include "scene3d/G3D_Scene.h"

#include "scene3d/Scene3DMeta.h"

G_IMPLEMENT_META(G3D_Scene, G3D_Group, &g_h3DModule)

G3D_Scene::G3D_Scene() = default;

G3D_Scene::~G3D_Scene()
{
    if (Scene() == this)
        SetScene(nullptr);
}
