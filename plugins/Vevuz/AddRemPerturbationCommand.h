// AddRemPerturbationCommand: the undoable step that puts a perturbation set
// onto a river as a behaviour and into the river's sets, or takes it out of
// both. The waterfall and rain plug-ins run it with undo switched off.
#pragma once

#include "app/commands/PropertyCommands.h"

class AddRemPerturbationCommand : public AddRemoveBehaviourCommand
{
public:
    explicit AddRemPerturbationCommand(bool add = true);
    ~AddRemPerturbationCommand() override;
    APP_ACTION_FRAME()

protected:
    /// Fails unless the object is a river and the behaviour a set.
    int add_property() override;
    int remove_property() override;
};
