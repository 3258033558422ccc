// The five mode toggles of the manipulation tools: they switch one bit of
// the current manipulation context's flags (free X, Y, Z for drags not
// started on an axis; the object's own frame; select and manipulate). They
// are not undoable and refresh nothing; without a manipulation context
// they are disabled and do nothing.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "app/module/Forward.h"

class ManipulationModeCommand : public GeneralCommand
{
public:
    ~ManipulationModeCommand() override;
    bool isEnable() override;
    bool getCheck() override;
    bool execute_command() override;
    short get_bit() const { return bit; }
    /// The current context when it is a manipulation context, else null.
    static CommonManipulatorContext* CurrentManipulator();

    APP_ACTION_FRAME()

protected:
    /// `axis`: the bit is an axis, which the restrictions must allow too.
    /// `checked_when_clear`: the check mark shows the bit clear.
    ManipulationModeCommand(short bit, bool axis, bool checked_when_clear);

private:
    short bit;
    bool axis;
    bool checked_when_clear;
};

class RestrictToXCommand : public ManipulationModeCommand
{
public:
    RestrictToXCommand();
    APP_ACTION_FRAME()
};

class RestrictToYCommand : public ManipulationModeCommand
{
public:
    RestrictToYCommand();
    APP_ACTION_FRAME()
};

class RestrictToZCommand : public ManipulationModeCommand
{
public:
    RestrictToZCommand();
    APP_ACTION_FRAME()
};

class ManipulateInWorldCSCommand : public ManipulationModeCommand
{
public:
    ManipulateInWorldCSCommand();
    APP_ACTION_FRAME()
};

class SelectAndManipulateCommand : public ManipulationModeCommand
{
public:
    SelectAndManipulateCommand();
    APP_ACTION_FRAME()
};
