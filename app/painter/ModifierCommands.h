// Switching a terrain modifier on or off and exchanging the priorities of
// two modifiers, each one undo step.
//
// The undoable switch of a terrain modifier and the exchange of two modifiers' priorities.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "base/GObject.h"
#include "scene3d/module/Forward.h"

#include <utility>
#include <vector>

class TurnoffLandscapeModifierCommand : public GeneralCommand
{
public:
    TurnoffLandscapeModifierCommand();
    ~TurnoffLandscapeModifierCommand() override;
    void Set(MeshModifierBehaviour* modifier);
    /// Toggles the modifier's enabled flag and marks the skin; false
    /// without a modifier.
    bool execute_command() override;
    bool Undo() override { return execute_command(); }
    bool Redo() override { return execute_command(); }
    APP_ACTION_FRAME_WITH_HELP()

private:
    TGPointer<MeshModifierBehaviour> m_modifier;
};

class SwapModifierPriorityCommand : public GeneralCommand
{
public:
    SwapModifierPriorityCommand();
    ~SwapModifierPriorityCommand() override;
    void Set(MeshModifierBehaviour* first, MeshModifierBehaviour* second);
    /// Exchanges the two priorities. Equal ones first become distinct over
    /// all the terrain's post-process modifiers, in their present order,
    /// so that the exchange reorders them; undo restores every priority.
    void swapPriorities();
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override { return execute_command(); }
    APP_ACTION_FRAME_WITH_HELP()

private:
    TGPointer<MeshModifierBehaviour> m_first;
    TGPointer<MeshModifierBehaviour> m_second;
    /// The priorities before they were made distinct; empty when they
    /// were not.
    std::vector<std::pair<TGPointer<MeshModifierBehaviour>, double>> m_spread;
};
