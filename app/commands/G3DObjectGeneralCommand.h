// Commands on one scene object: the object is held by a weak reference (a
// deleted or detached object reads as none), and after every do, undo and
// redo the object's selector item hears of it (command-mask bit 1 makes
// the item raise the scene objects' call-back command_done).
//
// `G3DObjectGeneralCommand` holds its object by a weak pointer (null once deleted or detached) and
// after its keys tells the object's item through `CommandedObjectItem`, the abstract base that the
// scene-object items of `app/viewports/` derive from (with command-mask bit 1 the item raises
// `G3D_Object::command_done`).
#pragma once

#include "app/commands/GeneralAnimationCommand.h"
#include "scene3d/module/Forward.h"

/// What a selector item of scene objects hears of the commands on its
/// object; the items derive from it.
class CommandedObjectItem
{
public:
    virtual ~CommandedObjectItem() = default;
    virtual void command_action_done(unsigned long cmd_mask) = 0;
};

class G3DObjectGeneralCommand : public GeneralAnimationCommand
{
public:
    /// Command-mask bit of a command that tells its object's listeners.
    static constexpr unsigned long kTellObject = 0x1;

    G3DObjectGeneralCommand();
    ~G3DObjectGeneralCommand() override;

    virtual void set_object(G3D_Object* object);
    /// The object; null once it is gone or detached.
    virtual G3D_Object* get_object();
    /// The keys, then the object's item.
    void action_done(unsigned long cmd_mask, ActionType type) override;

    APP_ACTION_FRAME()

private:
    GPointer object_ref;
    G3D_Object* object = nullptr;
    G3D_Object* given = nullptr; // as last set, kept when the reference could not hold it
};
