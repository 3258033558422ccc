// The property handler of cameras mirrored from 3ds Max: the camera's pages
// and tool bar, without modifier pages (3ds Max moves the camera).
#pragma once

#include "app/object_nodes/cameras/CameraHandlers.h"

class MaxCameraHandler : public GCameraHandler
{
public:
    /// The camera's sub-nodes less every ExternalModifiersHandler.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};
