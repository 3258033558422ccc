// The class-level texts of an action from its display names, with an icon
// list that starts with one bitmap of the action's module.
#pragma once

#include "scene3d/actions/AbstractAction.h"
#include "scene3d/actions/ActionIconList.h"

/// The class's icon list, started with the width × height bitmap
/// `bitmap_id` of `module` (a module handle).
#define ACTION_IMPLEMENT_ICON_LIST(Class, width, height, module, bitmap_id)                        \
    ::ActionIconList* Class::ai_icon_list()                                                        \
    {                                                                                              \
        static ::ActionIconList* icon_list = nullptr;                                              \
        static const ::ActionIcon builtin(width, height, module, bitmap_id);                       \
        return ::ActionIconListStore(*this, Class::gMetaClass_, icon_list, &builtin);              \
    }

/// In the source of a class that uses ACTION_DECLARE_INFO: the texts as
/// ACTION_IMPLEMENT_INFO makes them, and the icon list started with the
/// width × height bitmap `bitmap_id` of `module` (a module handle).
#define ACTION_IMPLEMENT_INFO_WITH_ICON(Class, width, height, module, bitmap_id)                   \
    ACTION_IMPLEMENT_ICON_LIST(Class, width, height, module, bitmap_id)                            \
    ACTION_IMPLEMENT_TEXT_(Class, ai_tooltip, tooltip)                                             \
    ACTION_IMPLEMENT_TEXT_(Class, ai_menuitem, menuitem)                                           \
    ACTION_IMPLEMENT_TEXT_(Class, ai_statusbar, statusbar)                                         \
    ACTION_IMPLEMENT_TEXT_(Class, ai_description, description)                                     \
    ACTION_IMPLEMENT_TEXT_(Class, ai_category, category)
