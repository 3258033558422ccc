/*
 * Rebuilds the global texture of each terrain in the current selection; selected objects of other
 * kinds are passed over.
 */
#include "app/commands/TerrainCommands.h"

#include "scene3d/G3D_Group.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/terrain/ZMatrix.h"

APP_ACTION_IMPLEMENT(HWRebuildGlobalTextureCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(HWRebuildGlobalTextureCommand, 40093)

HWRebuildGlobalTextureCommand::HWRebuildGlobalTextureCommand()
{
    SetEnableUndo(false);
    set_mask(kUpdateMask);
}

HWRebuildGlobalTextureCommand::~HWRebuildGlobalTextureCommand() = default;

bool HWRebuildGlobalTextureCommand::execute_command()
{
    // Having no selector counts as success with nothing to do, just like an empty selection, where
    // the loop runs zero times.
    ObjectSelector* selector = ObjectSelector::Get();
    if (!selector)
        return true;
    G3D_Object_List selected;
    selector->get_selected_G3D_Object_List(selected, false);
    for (long i = 0; i < selected.getCount(); ++i)
        if (auto* terrain = g_cast<ZMatrix>(selected.at(i)))
            terrain->create_global_texture();
    return true;
}
