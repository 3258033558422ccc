/*
 * Ties a command to one scene object and reports each completed do, undo or redo to that object's
 * selector item. The weak reference decides whether the stored pointer may still be used, so code
 * here goes through get_object.
 */
#include "app/commands/G3DObjectGeneralCommand.h"

#include "scene3d/G3D_Object.h"
#include "scene3d/selection/ObjectSelector.h"

APP_ACTION_IMPLEMENT(G3DObjectGeneralCommand, GeneralAnimationCommand)

G3DObjectGeneralCommand::G3DObjectGeneralCommand()
{
    add_cmd_mask(kTellObject, true);
}

G3DObjectGeneralCommand::~G3DObjectGeneralCommand() = default;

void G3DObjectGeneralCommand::set_object(G3D_Object* target)
{
    const GObject* seen = target;
    object_ref = seen;
    given = target;
    // A target the reference could not hold is stored as null, since its deletion would go
    // unnoticed.
    object = !target || object_ref.get() == seen ? target : nullptr;
}

G3D_Object* G3DObjectGeneralCommand::get_object()
{
    return object_ref.get() ? object : nullptr;
}

void G3DObjectGeneralCommand::action_done(unsigned long cmd_mask, ActionType type)
{
    GeneralAnimationCommand::action_done(cmd_mask, type);
    G3D_Object* target = get_object();
    if (!target)
        return;
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(static_cast<GObject*>(target));
    if (item && item->is_G3D_Item())
        if (auto* commanded = dynamic_cast<CommandedObjectItem*>(item))
            commanded->command_action_done(cmd_mask);
}
