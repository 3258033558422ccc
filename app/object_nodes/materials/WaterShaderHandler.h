// The water shader's node: the environment map's page and children
// ("Phong Photometry", "Exclude Objects"), then "Refraction" and "Colors";
// "Preview" renders the water preview, opening it when needed.
#pragma once

#include "app/object_nodes/materials/EnvironmentMapHandlers.h"

class WaterShaderHandler : public EnvironmentMapHandler
{
public:
    /// Keeps a water shader, else none.
    void set_object(GObject* object) override;
    /// The map's children, then a new refraction and colours node.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    void OnPePreview();

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};
