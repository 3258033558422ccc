// The least of the camera editors' handlers: what the property editor asks
// of them for its command tool bar. A camera's handler loads the "Camera"
// tool bar (dolly, field of view, perspective and the camera's own view);
// the light handler (LightHandlers.h) loads the "Spot Light" tool bar
// (dolly, hot spot, fall-off). The library keeps the pictures of both bars
// while it is loaded.
#pragma once

#include "app/editor/GEditorHandler.h"

class GCameraHandler : public GEditorHandler
{
public:
    void load_toolbar(GToolBarLoader& loader) override;

    G_DECLARE_META()
};
