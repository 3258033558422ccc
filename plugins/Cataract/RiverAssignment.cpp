/*
 * Lets the user pick a river for an object or take it away, undoably. PressRiverButton either runs
 * an unbinding command at once or enters the named context with the object as target. A later pick
 * reaches proceed_selection, which fills a new command, runs it and leaves the context. Commands
 * touch the object only through river_of and bind, which each kind of object supplies, and their
 * target and rivers must be set before Do.
 */
#include "plugins/Cataract/RiverAssignment.h"

#include "plugins/Cataract/WaterFall2.h"

#include "plugins/Vevuz/RiverSurface.h"

#include "scene3d/G3D_Object.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/selection/SelectionFilters.h"

#include <cstring>

// --- the command -----------------------------------------------------------------------

RiverAssignCommand::RiverAssignCommand()
{
    set_mask(kUpdateMask);
}

RiverAssignCommand::~RiverAssignCommand() = default;

bool RiverAssignCommand::bind_target(RiverSurface* river)
{
    // A null river is a valid argument and unbinds; only a vanished target or one that bind
    // refuses gives false.
    GObject* object = target.get();
    return object && bind(object, river);
}

bool RiverAssignCommand::execute_command()
{
    return bind_target(new_river.get());
}

bool RiverAssignCommand::Undo()
{
    // The result is kept aside so that the base class's step runs even when the binding failed;
    // Redo does the same.
    const bool bound = bind_target(old_river.get());
    return GeneralCommand::Undo() && bound;
}

bool RiverAssignCommand::Redo()
{
    const bool bound = bind_target(new_river.get());
    return GeneralCommand::Redo() && bound;
}

// --- the context ----------------------------------------------------------------------

RiverAssignContext::RiverAssignContext() = default;

RiverAssignContext::~RiverAssignContext() = default;

void RiverAssignContext::make_current()
{
    SelectionContext::make_current();
    // The filter has to be saved before the water filter is set, else restore_filter would bring
    // back the water filter itself.
    save_filter();
    if (GSelectionFilterList* filters = ObjectSelector::m_FilterList)
        filters->SetActiveFilter(&SelectableWaterObjects::gMetaClass_);
}

void RiverAssignContext::save_filter()
{
    const GSelectionFilterList* filters = ObjectSelector::m_FilterList;
    if (!filters)
        return;
    for (long i = 0; i < filters->getCount(); ++i)
        if (filters->at(i) && filters->at(i)->isActive())
        {
            saved_filter = unsigned(i);
            return;
        }
}

void RiverAssignContext::restore_filter()
{
    if (GSelectionFilterList* filters = ObjectSelector::m_FilterList)
        filters->SetActiveFilter(long(saved_filter));
}

void RiverAssignContext::leave()
{
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(GString("SelectionContext"), true);
    restore_filter();
}

// An empty pick, a pick of something other than a river or a vanished target makes no command, but
// still ends the context.
bool RiverAssignContext::proceed_selection(ObjectSelectorItem*& item)
{
    GObject* object = target.get();
    auto* river = item ? g_cast<RiverSurface>(item->get_object()) : nullptr;
    if (object && river)
    {
        RiverAssignCommand* command = new_command();
        command->target = object;
        // Read before Do, which replaces the river the object holds; Undo depends on it.
        command->old_river = command->river_of(object);
        command->new_river = river;
        command->Do();
    }
    leave();
    return true;
}

bool RiverAssignContext::proceed_selection(SelectorItemList&)
{
    leave();
    return true;
}

void PressRiverButton(GObject* object, RiverAssignCommand* unbind, const char* context)
{
    if (!object)
    {
        delete unbind;
        return;
    }
    if (RiverSurface* river = unbind->river_of(object))
    {
        // new_river stays empty, so running the command binds no river.
        unbind->target = object;
        unbind->old_river = river;
        unbind->Do();
        return;
    }
    delete unbind;
    ContextManager* manager = ContextManager::Get();
    if (!manager)
        return;
    manager->activate_context(GString(context), true);
    // The activation may have left another context current. The name is compared as well as the
    // type, so the object is not handed to the context of another kind of object.
    if (auto* pick = dynamic_cast<RiverAssignContext*>(ContextManager::GetCurrentContext());
        pick && std::strcmp(pick->getMetaClass()->getName(), context) == 0)
        pick->target = object;
}

// --- the waterfall's pair ----------------------------------------------------------------

RiverSurface* WF2AssignRiverCommand::river_of(GObject* object) const
{
    auto* w = g_cast<WaterFall2>(object);
    return w ? w->get_river() : nullptr;
}

bool WF2AssignRiverCommand::bind(GObject* object, RiverSurface* river)
{
    auto* w = g_cast<WaterFall2>(object);
    if (!w)
        return false;
    // set_river also marks the waterfall for rebuilding, so undo and redo do too.
    w->set_river(river);
    return true;
}
