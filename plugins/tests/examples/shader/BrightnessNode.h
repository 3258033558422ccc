// The node of the example shader in the property editor and its page: one
// slider of the brightness, bound to its track. A shader's node is a
// handler on ShaderEditorHandler (through TableObjectHandler, which keeps
// it to objects of the shader's class), registered for the shader's class;
// its page is a table of fields over a dialog of the module's resources.
#pragma once

#include "app/controls/TablePages.h"
#include "app/shader_nodes/TableObjectHandler.h"

class ExampleBrightnessShader;

MRV_DECLARE_TABLE_PAGE(ExampleBrightnessPage)

class ExampleBrightnessNode
    : public TableObjectHandler<ShaderEditorHandler, ExampleBrightnessShader>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    G_DECLARE_META()
};
