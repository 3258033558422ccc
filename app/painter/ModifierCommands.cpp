/*
 * Two undoable commands act on terrain modifiers held by weak reference, so a modifier deleted in
 * the meantime leaves them nothing to change. Toggling is its own inverse, and so is exchanging
 * two different priorities: undo and redo just run the step again. Only where equal priorities
 * first had to be made distinct does the exchange keep the old values in m_spread, and undo
 * restores from there.
 */
#include "app/painter/ModifierCommands.h"

#include "app/commands/ActionFrame.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/ZMatrix.h"

APP_ACTION_IMPLEMENT(TurnoffLandscapeModifierCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(TurnoffLandscapeModifierCommand, 40047)

TurnoffLandscapeModifierCommand::TurnoffLandscapeModifierCommand()
{
    set_mask(LandscapePainter | PropertiesReset | 0x3D);
}
TurnoffLandscapeModifierCommand::~TurnoffLandscapeModifierCommand() = default;

void TurnoffLandscapeModifierCommand::Set(MeshModifierBehaviour* modifier)
{
    m_modifier = modifier;
}

bool TurnoffLandscapeModifierCommand::execute_command()
{
    MeshModifierBehaviour* modifier = m_modifier.get();
    if (!modifier)
        return false;
    modifier->set_enabled(!modifier->get_enabled());
    modifier->force_rebuild_skin();
    return true;
}

APP_ACTION_IMPLEMENT(SwapModifierPriorityCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(SwapModifierPriorityCommand, 40048)

SwapModifierPriorityCommand::SwapModifierPriorityCommand()
{
    set_mask(LandscapePainter | PropertiesPage | 0x3D);
}
SwapModifierPriorityCommand::~SwapModifierPriorityCommand() = default;

void SwapModifierPriorityCommand::Set(MeshModifierBehaviour* first, MeshModifierBehaviour* second)
{
    m_first = first;
    m_second = second;
}

void SwapModifierPriorityCommand::swapPriorities()
{
    MeshModifierBehaviour* first = m_first.get();
    MeshModifierBehaviour* second = m_second.get();
    if (!first || !second)
        return;
    // An empty list tells Undo that a second exchange is enough; entries left from an earlier run
    // would make it restore outdated priorities.
    m_spread.clear();
    // Exchanging equal values would change nothing. Three modifiers all at 5 are numbered 3, 2, 1
    // first, and exchanging the outer two then gives 1, 2, 3.
    if (first != second && first->get_priority() == second->get_priority())
    {
        // Highest first: n, n - 1, ..., 1 keeps the order the skin uses.
        TGSortedVector<TMeshModifierBehaviour> modifiers;
        MeshModifierBehaviour::get_post_process_modifiers(first->get_mesh(), modifiers);
        const long count = modifiers.getCount();
        for (long i = 0; i < count; ++i)
            if (MeshModifierBehaviour* modifier = modifiers.at(i).get())
            {
                // The old value has to be saved before the next statement overwrites it.
                m_spread.emplace_back(modifier, modifier->get_priority());
                modifier->set_priority(double(count - i));
            }
    }
    const double remembered = first->get_priority();
    first->set_priority(second->get_priority());
    second->set_priority(remembered);
    first->force_rebuild_skin();
}

bool SwapModifierPriorityCommand::execute_command()
{
    swapPriorities();
    return true;
}

bool SwapModifierPriorityCommand::Undo()
{
    // After the restore below the two priorities are equal again, so a redo numbers and exchanges
    // them afresh.
    if (m_spread.empty())
        return execute_command();
    for (auto& [modifier, priority] : m_spread)
        if (MeshModifierBehaviour* alive = modifier.get())
        {
            alive->set_priority(priority);
            alive->force_rebuild_skin();
        }
    return true;
}
