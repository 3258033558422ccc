/*
 * Links selection lists to the property editor: the registered root handler adds one child
 * according to the list's count, and that child supplies a plain dialog page.
 */
#include "app/viewports/SelectionStateHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/EditorNodes.h"
#include "scene3d/selection/ObjectSelector.h"

G_IMPLEMENT_META(MultipleSelectionHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(NoSelectionHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(MultiSelectionHandler, GEditorHandler, &g_hAppModule)

namespace
{
const GEditorRegistrator gSelectionListEditor(&MultipleSelectionHandler::gMetaClass_,
                                              &SelectorItemList::gMetaClass_);
} // namespace

void MultipleSelectionHandler::set_object(GObject* object)
{
    // Another kind of object becomes null through the cast, and collect_subnodes then adds no
    // child.
    GEditorHandler::set_object(g_cast<SelectorItemList>(object));
}

void MultipleSelectionHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* list = g_cast<SelectorItemList>(get_object());
    if (!list)
        return;
    // The count is compared only with zero, so a list of one item also gets MultiSelectionHandler.
    if (list->getCount() > 0)
        children.insert(new MultiSelectionHandler);
    else
        children.insert(new NoSelectionHandler);
}

PEPage* NoSelectionHandler::get_editor(CWnd* parent)
{
    return MakePlainPage(IDD_NO_SELECTION, parent);
}

PEPage* MultiSelectionHandler::get_editor(CWnd* parent)
{
    return MakePlainPage(IDD_MULTI_SELECTION, parent);
}
