#include "FunctionPlotPage.h"
#include "SproutgramModule.h"

#include "app/browsers/LibraryObjectPages.h"

namespace
{
constexpr unsigned kFunctionPlotDialog = 101;

const GEditorRegistrator gFunctionPlotEditor(&FunctionOnGridHandler::gMetaClass_,
                                             &FunctionOnGrid::gMetaClass_);
} // namespace

G_IMPLEMENT_RTTI2(FunctionOnGridHandler, CopyPasteHandler, ODBObjectInPlaceEditor)
const GMetaClass FunctionOnGridHandler::gMetaClass_(&g_hSproutgramModule,
                                                    FunctionOnGridHandler::gTypeInfo_,
                                                    "FunctionOnGridHandler",
                                                    &GDefaultBuilder<FunctionOnGridHandler>,
                                                    &GDefaultDestroyer<FunctionOnGridHandler>,
                                                    &GEditorHandler::gMetaClass_);
const GMetaClass* FunctionOnGridHandler::getMetaClass() const
{
    return &gMetaClass_;
}

FunctionPlotPage::FunctionPlotPage(CWnd* parent) : PEPage(kFunctionPlotDialog, parent) {}

void FunctionOnGridHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<FunctionOnGrid>(object));
}

PEPage* FunctionOnGridHandler::get_editor(CWnd* parent)
{
    auto* page = new FunctionPlotPage(parent);
    if (!page->Create(g_hSproutgramModule, kFunctionPlotDialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void FunctionOnGridHandler::set_data(PEPage& page)
{
    auto* plot = dynamic_cast<FunctionPlotPage*>(&page);
    auto* function = g_cast<FunctionOnGrid>(get_object());
    if (plot)
        plot->function.reset(function ? g_cast<FunctionOnGrid>(function->clone(true)) : nullptr);
    GEditorHandler::set_data(page);
}

int FunctionOnGridHandler::get_data(PEPage& page)
{
    auto* plot = dynamic_cast<FunctionPlotPage*>(&page);
    auto* function = g_cast<FunctionOnGrid>(get_object());
    if (!plot || !plot->function || !function || !GEditorHandler::get_data(page))
        return 0;
    // The copy's count holds, however many values the plot had.
    function->values = plot->function->values;
    if (auto* entry = g_cast<ODBObjectPropertiesHandler>(get_parent()))
        entry->store_object_to_library();
    return 1;
}
