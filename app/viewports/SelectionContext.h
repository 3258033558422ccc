// The default mouse context of the view ports: "Select Object". So far it
// only has the catalogue's texts and the navigation of every view-port
// tool; selecting by click and rubber band comes with it later.
#pragma once

#include "app/commands/ActionFrame.h"
#include "scene3d/actions/BaseViewportContext.h"

class SelectionContext : public BaseViewportContext
{
public:
    SelectionContext();
    ~SelectionContext() override;

    APP_ACTION_FRAME_WITH_HELP()
};
