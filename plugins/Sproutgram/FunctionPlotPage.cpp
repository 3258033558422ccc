/*
 * Connects function plots to their editing page. set_data gives the page a clone of the plot, the
 * page's editor draws on that clone, and get_data copies the values back and stores the library
 * entry. Until get_data succeeds, the plot itself stays unchanged.
 */
#include "plugins/Sproutgram/FunctionPlotPage.h"
#include "plugins/Sproutgram/SproutgramModule.h"

#include "app/browsers/LibraryObjectPages.h"

namespace
{
constexpr unsigned kFunctionPlotDialog = 101;

// Constructed when the module is loaded, which pairs the handler class with the plot class without
// any explicit call.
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

BEGIN_MESSAGE_MAP(FunctionPlotPage, PEPage)
ON_WM_LBUTTONDOWN()
ON_BN_CLICKED(IDC_SAVE_PICTURE, OnSavePicture)
END_MESSAGE_MAP()

FunctionPlotPage::FunctionPlotPage(CWnd* parent) : PEPage(kFunctionPlotDialog, parent) {}

BOOL FunctionPlotPage::OnInitDialog()
{
    PEPage::OnInitDialog();
    editor.SubclassDlgItem(IDC_PLOT_AREA, this);
    coordinates.SubclassDlgItem(IDC_PLOT_COORDINATES, this);
    editor.label = &coordinates;
    // show_function may have run before the window existed, so the plot the page already holds is
    // passed on here.
    editor.function = function.get();
    return TRUE;
}

void FunctionPlotPage::show_function(FunctionOnGrid* copy)
{
    // This frees the previous copy while the editor still points to it, so nothing may draw until
    // editor.function is set below.
    function.reset(copy);
    if (copy)
        copy->keep_both_ends();
    editor.function = copy;
    // A stroke begun on the old plot must not go on in the new one.
    editor.drawing = 0;
    if (editor.m_hWnd)
        editor.Invalidate(TRUE);
}

void FunctionPlotPage::OnLButtonDown(UINT flags, CPoint point)
{
    editor.drawing = 0;
    PEPage::OnLButtonDown(flags, point);
}

void FunctionPlotPage::OnSavePicture()
{
    editor.save_picture();
}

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
        plot->show_function(function ? g_cast<FunctionOnGrid>(function->clone(true)) : nullptr);
    GEditorHandler::set_data(page);
}

int FunctionOnGridHandler::get_data(PEPage& page)
{
    auto* plot = dynamic_cast<FunctionPlotPage*>(&page);
    auto* function = g_cast<FunctionOnGrid>(get_object());
    // The base class's get_data is tested last, so it runs only when there is a plot to write to,
    // and its refusal leaves the plot untouched.
    if (!plot || !plot->function || !function || !GEditorHandler::get_data(page))
        return 0;
    // The copy's count holds, however many values the plot had.
    function->values = plot->function->values;
    // The values must already be in the plot at this point, since it is the plot and not the
    // page's copy that belongs to the entry. Under any other parent there is nothing to store.
    if (auto* entry = g_cast<ODBObjectPropertiesHandler>(get_parent()))
        entry->store_object_to_library();
    return 1;
}
