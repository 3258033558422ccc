// The editor handlers of the Patterna shaders.
#pragma once

#include "app/handlers/ShaderHandlers.h"

/// The branch remapping has no parameters: its editor is the common page
/// of shaders.
class StrechSCoordinateHandler : public ShaderEditorHandler
{
public:
    ~StrechSCoordinateHandler() override;
    G_DECLARE_META()
};
