// The context manager's answers to changes of the selection
// (actions/ContextManager.h): they read the selection, which lives in this
// room, above the actions.
#include "scene3d/actions/ContextManager.h"

#include "scene3d/selection/ObjectSelector.h"

void ContextManager::selection_changed(const SelectorItemList& old_selection, bool flag)
{
    SelectorItemList now;
    ObjectSelector::Get()->get_current_selection(now, false);
    AbstractContext* current = GetCurrentContext();
    if (current && now.getCount() == 1 && old_selection.getCount() == 1 &&
        now.at(0)->get_real_object() && old_selection.at(0)->get_real_object() &&
        now.at(0)->get_real_object()->getMetaClass() ==
            old_selection.at(0)->get_real_object()->getMetaClass() &&
        !(flag && !current->check_style(AbstractContext::AC_KeepOnVisibility)))
    {
        activate_context(current, false);
        return;
    }
    if (current)
        activate_context(current->getDefaultContext(), false);
}

void ContextManager::visibility_changed()
{
    SelectorItemList now;
    ObjectSelector::Get()->get_current_selection(now, false);
    selection_changed(now, true);
}
