// The context manager's answers to changes of the selection
// (actions/ContextManager.h): they read the selection, which lives in this
// room, above the actions.
#include "scene3d/actions/ContextManager.h"

#include "scene3d/selection/ObjectSelector.h"

namespace
{
/// The class of a lone item's object; null for another count, an item the
/// selector freed or an object destroyed (a deleted object of the old
/// selection is never touched).
const GMetaClass* LoneObjectClass(const SelectorItemList& list)
{
    if (list.getCount() != 1)
        return nullptr;
    const ObjectSelectorItem* item = list.at(0);
    if (!ObjectSelector::Get()->holds(item) || item->object_destroyed())
        return nullptr;
    const GObject* object = item->get_real_object();
    return object ? object->getMetaClass() : nullptr;
}
} // namespace

void ContextManager::selection_changed(const SelectorItemList& old_selection, bool flag)
{
    SelectorItemList now;
    ObjectSelector::Get()->get_current_selection(now, false);
    AbstractContext* current = GetCurrentContext();
    const GMetaClass* lone = LoneObjectClass(now);
    if (current && lone && lone == LoneObjectClass(old_selection) &&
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
