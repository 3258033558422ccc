// The frame of the application's command and context classes: type
// identity and a meta-class on the application library's module, the
// class's five texts and icon list, and, for a class with a help id of its
// own, its help object on that module.
//
//   class ZoomCommand : public GeneralCommand      // ZoomCommand.h
//   {
//       APP_ACTION_FRAME_WITH_HELP()
//   };
//   APP_ACTION_IMPLEMENT(ZoomCommand, GeneralCommand)  // ZoomCommand.cpp
//   APP_ACTION_IMPLEMENT_HELP(ZoomCommand, 37069)
//
// Texts come from the names map (the name-map variant); a class of the
// resource variant takes its four name texts from one string of this
// library and starts its icon list with one bitmap of it.
//
// Command and context classes of the application carry the frame of `ActionFrame.h`:
// `APP_ACTION_FRAME()` in the class (`APP_ACTION_FRAME_WITH_HELP()` for a help id of its own) and
// `APP_ACTION_IMPLEMENT(Class, Base)` in its source (with `APP_ACTION_IMPLEMENT_HELP(Class, id)`),
// which put the meta-class on this library's module around the scene library's
// `ACTION_DECLARE_INFO` / `ACTION_IMPLEMENT_INFO`; `APP_ACTION_IMPLEMENT_RESOURCE` is the resource
// variant (string 14666 "Camera" and the 16 × 15 bitmap 14735 are there for the creation and area
// commands). A context (`CCmdTarget` first) answers `cast_to_` with the start of the whole object.
#pragma once

#include "app/AppModule.h"
#include "gui/GHelp.h"
#include "scene3d/actions/AbstractAction.h"
#include "scene3d/actions/ActionIconList.h"

/// In the class body of every command or context class.
#define APP_ACTION_FRAME()                                                                         \
    G_DECLARE_META()                                                                               \
    ACTION_DECLARE_INFO()

/// The same for a class with a help id of its own.
#define APP_ACTION_FRAME_WITH_HELP()                                                               \
    APP_ACTION_FRAME()                                                                             \
    static const ::GHelpObject m_helpObject;                                                       \
    unsigned long GetHelpID() const override;

/// In the source of a class built by name (its default constructor).
#define APP_ACTION_IMPLEMENT(Class, Base)                                                          \
    G_IMPLEMENT_META(Class, Base, &::g_hAppModule)                                                 \
    ACTION_IMPLEMENT_INFO(Class)

/// In the source of an abstract class (not built by name).
#define APP_ACTION_IMPLEMENT_ABSTRACT(Class, Base)                                                 \
    G_IMPLEMENT_ABSTRACT_META(Class, Base, &::g_hAppModule)                                        \
    ACTION_IMPLEMENT_INFO(Class)

/// Beside APP_ACTION_IMPLEMENT for a class of APP_ACTION_FRAME_WITH_HELP.
#define APP_ACTION_IMPLEMENT_HELP(Class, help_id)                                                  \
    const ::GHelpObject Class::m_helpObject(&::g_hAppModule, help_id);                             \
    unsigned long Class::GetHelpID() const                                                         \
    {                                                                                              \
        return m_helpObject.GetHelpID();                                                           \
    }

#define APP_ACTION_RESOURCE_TEXT_(Class, Member, Kind, string_id)                                  \
    const char* Class::Member(const char* text, bool reload)                                       \
    {                                                                                              \
        static ::GString stored;                                                                   \
        static bool bInit = true;                                                                  \
        return ::ActionTextStore(*this, Class::gMetaClass_, ::ActionTextKind::Kind, stored, bInit, \
                                 text, reload, string_id);                                         \
    }

/// The resource variant: the tool tip, menu item, status-bar text and
/// description are string `string_id` of this library, the category comes
/// from the names map, and the icon list starts with bitmap `bitmap_id`
/// (width × height, no hot or disabled image).
#define APP_ACTION_IMPLEMENT_RESOURCE(Class, Base, string_id, bitmap_id, width, height)            \
    G_IMPLEMENT_META(Class, Base, &::g_hAppModule)                                                 \
    ACTION_IMPLEMENT_RESOURCE_INFO(Class, string_id, bitmap_id, width, height)

/// The texts and icon of the resource variant alone, for a class whose
/// meta-class names a module of its own (texts and bitmap come from it).
#define ACTION_IMPLEMENT_RESOURCE_INFO(Class, string_id, bitmap_id, width, height)                 \
    ::ActionIconList* Class::ai_icon_list()                                                        \
    {                                                                                              \
        static ::ActionIconList* icon_list = nullptr;                                              \
        static const ::ActionIcon builtin(width, height, bitmap_id);                               \
        return ::ActionIconListStore(*this, Class::gMetaClass_, icon_list, &builtin);              \
    }                                                                                              \
    APP_ACTION_RESOURCE_TEXT_(Class, ai_tooltip, tooltip, string_id)                               \
    APP_ACTION_RESOURCE_TEXT_(Class, ai_menuitem, menuitem, string_id)                             \
    APP_ACTION_RESOURCE_TEXT_(Class, ai_statusbar, statusbar, string_id)                           \
    APP_ACTION_RESOURCE_TEXT_(Class, ai_description, description, string_id)                       \
    ACTION_IMPLEMENT_TEXT_(Class, ai_category, category)
