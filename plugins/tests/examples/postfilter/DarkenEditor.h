// The editor of the example filter in the property editor and its page:
// one number, the amount in percent, bound to its track. A post filter's
// editor is a handler on GRenderingFilterEditorHandler (through
// TableObjectHandler, which keeps it to objects of the filter's class),
// registered for the filter's class; its page is a table of fields over a
// dialog of the module's resources.
#pragma once

#include "app/controls/TablePages.h"
#include "app/shader_nodes/GRenderingFilterEditorHandler.h"
#include "app/shader_nodes/TableObjectHandler.h"

class ExampleDarkenFilter;

MRV_DECLARE_TABLE_PAGE(ExampleDarkenPage)

class ExampleDarkenEditor
    : public TableObjectHandler<GRenderingFilterEditorHandler, ExampleDarkenFilter>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    G_DECLARE_META()
};
