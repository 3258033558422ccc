#include "app/commands/LightCommands.h"

#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/ShadowsCollection.h"

APP_ACTION_IMPLEMENT(InsShadMapCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(DelShadMapCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(SwitchLightTypeCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(SwitchTargetingCommand, GeneralCommand)

InsShadMapCommand::InsShadMapCommand()
{
    set_mask(kUpdateMask);
}

InsShadMapCommand::~InsShadMapCommand()
{
    // Not added: the map is the command's.
    if (!isDone())
        GStreamable::destroy(shadow_map);
}

DelShadMapCommand::DelShadMapCommand()
{
    set_mask(kUpdateMask);
}

DelShadMapCommand::~DelShadMapCommand()
{
    // Removed: the map is the command's.
    if (isDone())
        GStreamable::destroy(shadow_map);
}

SwitchLightTypeCommand::SwitchLightTypeCommand()
    : shadows_before(std::make_unique<ShadowsCollection>()),
      shadows_after(std::make_unique<ShadowsCollection>())
{
    set_mask(kUpdateMask);
}

SwitchLightTypeCommand::~SwitchLightTypeCommand() = default;

SwitchTargetingCommand::SwitchTargetingCommand()
{
    set_mask(kUpdateMask);
}

SwitchTargetingCommand::~SwitchTargetingCommand() = default;
