// The skeleton plug-in's module handle and its anchor: meta-classes and
// help objects take the handle's address; exported code that may run on
// behalf of another module finds this module's resources through the
// anchor's meta-class.
//
// The skeleton module: the node commands `CutSkeletonCommand` (an open line split with the piece
// under the line's parent by a child `InsertCommand`, a closed one opened; redo brings back the
// same piece), `AddNodeSkeletonCommand`, `DeleteNodesSkeletonCommand` and
// `MoveNodesSkeletonCommand` on `SkeletonCommandUndoData` (seed, weak line, local positions; undo
// puts new vertices back, so keys are not restored), the whole-line commands
// `CloseSkeletonCommand`, `FractalSkeletonCommand` and `UnFractalSkeletonCommand` (lines given or
// taken from the selection, seeded per record so redo repeats the subdivision; always succeed),
// `SkeletonNodeWorldPosition` (the one routine, built without contraction, by which Delete Nodes'
// positions are recorded and matched); the drawing template `TSkeletonCreationContext<Line>`
// (`SkeletonCreationContext.h`, whole in its header; what it needs of the scene goes through the
// exported `SkeletonCreation` functions) with `SkeletonCreationContext`,
// `StuckSkeletonCreationContext`, `RoadTemplateCreationContext` and their creators in "&Skeleton
// Objects".
#pragma once

#include "base/GObject.h"
#include "platform/windef.h"

extern HINSTANCE g_hSpinecraftModule;

namespace Spinecraft
{
/// Never built: its meta-class only tells which module this is.
class InstanceHolder : public GObject
{
public:
    G_DECLARE_META()
};

/// The module of the anchor's meta-class, whichever module calls.
HINSTANCE Module();
} // namespace Spinecraft

/// The meta-class and texts of a command or context class of this module.
#define SPINECRAFT_ACTION_IMPLEMENT(Class, Base)                                                   \
    G_IMPLEMENT_META(Class, Base, &::g_hSpinecraftModule)                                          \
    ACTION_IMPLEMENT_INFO(Class)

/// The same for a drawing context whose four name texts are string
/// `string_id` of this module and whose icon is its 20 x 20 bitmap
/// `bitmap_id`.
#define SPINECRAFT_ACTION_IMPLEMENT_RESOURCE(Class, Base, string_id, bitmap_id)                    \
    G_IMPLEMENT_META(Class, Base, &::g_hSpinecraftModule)                                          \
    ::ActionIconList* Class::ai_icon_list()                                                        \
    {                                                                                              \
        static ::ActionIconList* icon_list = nullptr;                                              \
        static const ::ActionIcon builtin(20, 20, bitmap_id);                                      \
        return ::ActionIconListStore(*this, Class::gMetaClass_, icon_list, &builtin);              \
    }                                                                                              \
    APP_ACTION_RESOURCE_TEXT_(Class, ai_tooltip, tooltip, string_id)                               \
    APP_ACTION_RESOURCE_TEXT_(Class, ai_menuitem, menuitem, string_id)                             \
    APP_ACTION_RESOURCE_TEXT_(Class, ai_statusbar, statusbar, string_id)                           \
    APP_ACTION_RESOURCE_TEXT_(Class, ai_description, description, string_id)                       \
    ACTION_IMPLEMENT_TEXT_(Class, ai_category, category)

/// Beside it for a class with a help id of its own.
#define SPINECRAFT_ACTION_IMPLEMENT_HELP(Class, help_id)                                           \
    const ::GHelpObject Class::m_helpObject(&::g_hSpinecraftModule, help_id);                      \
    unsigned long Class::GetHelpID() const                                                         \
    {                                                                                              \
        return m_helpObject.GetHelpID();                                                           \
    }
