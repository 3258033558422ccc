#include "app/object_editors/CameraHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "gui/GToolBarLoader.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"

G_IMPLEMENT_META(GCameraHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GUniformLightSource3DHandler, GEditorHandler, &g_hAppModule)

namespace
{
const GEditorRegistrator gCameraEditor(&GCameraHandler::gMetaClass_, &Camera::gMetaClass_);
const GEditorRegistrator gLightEditor(&GUniformLightSource3DHandler::gMetaClass_,
                                      &UniformLightSource3D::gMetaClass_);

// The pictures of the two bars, 16 by 15 each, found by the bars' titles.
constexpr int kImageWidth = 16, kImageHeight = 15;
GToolBarIL gCameraBarImages(&g_hAppModule, IDS_CAMERA_TOOLBAR,
                            GToolBarImages(kImageWidth, kImageHeight, IDB_CAMERA_TOOLBAR));
GToolBarIL gSpotLightBarImages(&g_hAppModule, IDS_SPOT_LIGHT_TOOLBAR,
                               GToolBarImages(kImageWidth, kImageHeight, IDB_SPOT_LIGHT_TOOLBAR));
} // namespace

void GCameraHandler::load_toolbar(GToolBarLoader& loader)
{
    loader.LoadToolBar(g_hAppModule, IDS_CAMERA_TOOLBAR, 0);
}

void GUniformLightSource3DHandler::load_toolbar(GToolBarLoader& loader)
{
    auto* light = g_cast<UniformLightSource3D>(get_object());
    if (!light || (light->getLightType() != UniformLightSource3D::Spot &&
                   light->getLightType() != UniformLightSource3D::Volumetric))
        return;
    loader.LoadToolBar(g_hAppModule, IDS_SPOT_LIGHT_TOOLBAR, 0);
}
