/*
 * Keeps a river's own list of perturbation sets in step with its behaviours. In both directions
 * the two references are cast, the base command does the behaviour part, and the river's list
 * changes last, after that part has succeeded.
 */
#include "plugins/Vevuz/AddRemPerturbationCommand.h"

#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "app/commands/ActionFrame.h"

G_IMPLEMENT_META(AddRemPerturbationCommand, AddRemoveBehaviourCommand, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(AddRemPerturbationCommand)

AddRemPerturbationCommand::AddRemPerturbationCommand(bool add) : AddRemoveBehaviourCommand(add) {}

AddRemPerturbationCommand::~AddRemPerturbationCommand() = default;

int AddRemPerturbationCommand::add_property()
{
    auto* river = g_cast<RiverSurface>(object_ref.get());
    auto* set = g_cast<RiverPerturbations>(property_ref.get());
    // The casts are tested first, so a pair of the wrong classes fails before the base command has
    // changed anything.
    if (!river || !set || AddRemoveBehaviourCommand::add_property() == kFailed)
        return kFailed;
    river->add_perturbation_set(set);
    return 0;
}

int AddRemPerturbationCommand::remove_property()
{
    auto* river = g_cast<RiverSurface>(object_ref.get());
    auto* set = g_cast<RiverPerturbations>(property_ref.get());
    if (!river || !set || AddRemoveBehaviourCommand::remove_property() == kFailed)
        return kFailed;
    river->remove_perturbation_set(set);
    return 0;
}
