/*
 * Ties the camera class to its editor handler through a registrator and keeps two tool bars'
 * pictures as static objects, which exist from the module's loading to its unloading.
 */
#include "app/object_editors/CameraHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "gui/GToolBarLoader.h"
#include "scene3d/cameras/Camera.h"

G_IMPLEMENT_META(GCameraHandler, GEditorHandler, &g_hAppModule)

namespace
{
const GEditorRegistrator gCameraEditor(&GCameraHandler::gMetaClass_, &Camera::gMetaClass_);

// The pictures of the two bars, 16 by 15 each, found by the bars' titles.
constexpr int kImageWidth = 16, kImageHeight = 15;
// load_toolbar must pass this same title id, because the pictures are found by it.
GToolBarIL gCameraBarImages(&g_hAppModule, IDS_CAMERA_TOOLBAR,
                            GToolBarImages(kImageWidth, kImageHeight, IDB_CAMERA_TOOLBAR));
GToolBarIL gSpotLightBarImages(&g_hAppModule, IDS_SPOT_LIGHT_TOOLBAR,
                               GToolBarImages(kImageWidth, kImageHeight, IDB_SPOT_LIGHT_TOOLBAR));
} // namespace

void GCameraHandler::load_toolbar(GToolBarLoader& loader)
{
    loader.LoadToolBar(g_hAppModule, IDS_CAMERA_TOOLBAR, 0);
}
