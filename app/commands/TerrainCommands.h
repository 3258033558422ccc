// "Render OpenGL Texture": renders the preview texture of every selected
// terrain again. It changes no scene data and leaves no undo step.
#pragma once

#include "app/commands/GeneralCommand.h"

class HWRebuildGlobalTextureCommand : public GeneralCommand
{
public:
    /// A bit the command sets as it always did; no refresh reads it.
    static constexpr unsigned long kUnreadBit = 0x2;
    static constexpr unsigned long kUpdateMask =
        ContextLayer | MainLayer | ContextBackBuffer | MainBackBuffer | kUnreadBit;

    HWRebuildGlobalTextureCommand();
    ~HWRebuildGlobalTextureCommand() override;

    /// The selected terrains in the selection's order; other objects are
    /// skipped. Succeeds also with nothing to do.
    bool execute_command() override;

    APP_ACTION_FRAME_WITH_HELP()
};
