/*
 * Each command flips one bit in the flags of whichever manipulation context is current and reports
 * that bit back as its check mark. The state stays in the context and the command holds no copy,
 * so a change of context changes what the commands show. The shared base does the work, and the
 * concrete classes differ in the bit and the two switches they pass to its constructor.
 */
#include "app/viewports/ModeCommands.h"

#include "app/viewports/ManipulatorContext.h"
#include "base/GRTTIObject.h"
#include "scene3d/actions/ContextManager.h"

APP_ACTION_IMPLEMENT_ABSTRACT(ManipulationModeCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(RestrictToXCommand, ManipulationModeCommand)
APP_ACTION_IMPLEMENT(RestrictToYCommand, ManipulationModeCommand)
APP_ACTION_IMPLEMENT(RestrictToZCommand, ManipulationModeCommand)
APP_ACTION_IMPLEMENT(ManipulateInWorldCSCommand, ManipulationModeCommand)
APP_ACTION_IMPLEMENT(SelectAndManipulateCommand, ManipulationModeCommand)

ManipulationModeCommand::ManipulationModeCommand(short bit, bool axis, bool checked_when_clear)
    : bit(bit), axis(axis), checked_when_clear(checked_when_clear)
{
    SetEnableUndo(false);
    set_mask(0);
}

ManipulationModeCommand::~ManipulationModeCommand() = default;

CommonManipulatorContext* ManipulationModeCommand::CurrentManipulator()
{
    AbstractContext* current = ContextManager::GetCurrentContext();
    return current ? g_cast<CommonManipulatorContext>(current) : nullptr;
}

bool ManipulationModeCommand::isEnable()
{
    CommonManipulatorContext* context = CurrentManipulator();
    if (!context || !(context->get_MC_Mask() & bit))
        return false;
    // An axis bit must be in the mask and also in the restrictions, so an axis the target may not
    // move along is greyed out.
    return !axis || (context->getRestrictions() & bit) != 0;
}

bool ManipulationModeCommand::getCheck()
{
    if (!isEnable())
        return false;
    // The second lookup needs no null check because isEnable() has just found a context.
    const bool set = (CurrentManipulator()->get_MC_Flag() & bit) != 0;
    return checked_when_clear ? !set : set;
}

bool ManipulationModeCommand::execute_command()
{
    CommonManipulatorContext* context = CurrentManipulator();
    if (!context)
        return false;
    // A bit outside the mask leaves the flags alone, yet the command still reports success.
    if (context->get_MC_Mask() & bit)
        context->add_MC_Flag(bit, !(context->get_MC_Flag() & bit));
    return true;
}

RestrictToXCommand::RestrictToXCommand()
    : ManipulationModeCommand(CommonManipulatorContext::FreeX, true, false)
{
}

RestrictToYCommand::RestrictToYCommand()
    : ManipulationModeCommand(CommonManipulatorContext::FreeY, true, false)
{
}

RestrictToZCommand::RestrictToZCommand()
    : ManipulationModeCommand(CommonManipulatorContext::FreeZ, true, false)
{
}

// World coordinates are in use while ObjectFrame is clear, hence the inverted check mark.
ManipulateInWorldCSCommand::ManipulateInWorldCSCommand()
    : ManipulationModeCommand(CommonManipulatorContext::ObjectFrame, false, true)
{
}

SelectAndManipulateCommand::SelectAndManipulateCommand()
    : ManipulationModeCommand(CommonManipulatorContext::SelectAndManipulate, false, false)
{
}
