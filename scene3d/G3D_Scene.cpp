#include "scene3d/G3D_Scene.h"

#include "scene3d/Scene3DMeta.h"
#include "scene3d/UndoBuffer.h"

G_IMPLEMENT_META(G3D_Scene, G3D_Group, &g_h3DModule)

UndoBuffer G3D_Scene::Undo_Buffer;

G3D_Scene::G3D_Scene() = default;

G3D_Scene::~G3D_Scene()
{
    if (Scene() == this)
        SetScene(nullptr);
}
