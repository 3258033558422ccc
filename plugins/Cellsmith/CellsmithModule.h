// The plant editor module: its handle, which every resource and string of
// the module is loaded through and every meta-class names, and the frame
// of its action classes.
#pragma once

#include "app/commands/ActionFrame.h"
#include "platform/windef.h"
#include "scene3d/actions/ActionInfoWithIcon.h"

extern HINSTANCE g_hCellsmithModule;

namespace Cellsmith
{
/// The help id of the plant editing contexts.
constexpr unsigned long kPlantEditorHelpId = 40002;
/// The size of the actions' icons, and of the plant creation's.
constexpr int kIconWidth = 16, kIconHeight = 15;
constexpr int kCreatorIconSize = 20;

/// The help of the plant editing contexts.
extern const GHelpObject gPlantEditorHelp;

/// A cursor of this module.
HCURSOR Cursor(unsigned id);
} // namespace Cellsmith

/// The meta-class and texts of an action class of this module, without an
/// icon.
#define CELLSMITH_ACTION_IMPLEMENT(Class, Base)                                                    \
    G_IMPLEMENT_META(Class, Base, &::g_hCellsmithModule)                                           \
    ACTION_IMPLEMENT_INFO(Class)

/// The same for a class whose icon list starts with its 16 x 15 bitmap.
#define CELLSMITH_ACTION_IMPLEMENT_ICON(Class, Base, bitmap_id)                                    \
    G_IMPLEMENT_META(Class, Base, &::g_hCellsmithModule)                                           \
    ACTION_IMPLEMENT_INFO_WITH_ICON(Class, ::Cellsmith::kIconWidth, ::Cellsmith::kIconHeight,      \
                                    ::g_hCellsmithModule, bitmap_id)

/// The same for a class whose four name texts are string `string_id` of
/// this module and whose icon list starts with its 20 x 20 bitmap.
#define CELLSMITH_ACTION_IMPLEMENT_RESOURCE(Class, Base, string_id, bitmap_id)                     \
    G_IMPLEMENT_META(Class, Base, &::g_hCellsmithModule)                                           \
    ACTION_IMPLEMENT_ICON_LIST(Class, ::Cellsmith::kCreatorIconSize,                               \
                               ::Cellsmith::kCreatorIconSize, ::g_hCellsmithModule, bitmap_id)     \
    APP_ACTION_RESOURCE_TEXT_(Class, ai_tooltip, tooltip, string_id)                               \
    APP_ACTION_RESOURCE_TEXT_(Class, ai_menuitem, menuitem, string_id)                             \
    APP_ACTION_RESOURCE_TEXT_(Class, ai_statusbar, statusbar, string_id)                           \
    APP_ACTION_RESOURCE_TEXT_(Class, ai_description, description, string_id)                       \
    ACTION_IMPLEMENT_TEXT_(Class, ai_category, category)
