/*
 * Refreshes one of two things: a plant that is the only selected object, or else the nearest tree
 * contents among the handler's parents, whose placed boxes are cleared.
 */
#include "app/nature/EditedPlant.h"

#include "app/editor/GEditorHandler.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/TreeContents.h"

void invalidate_edited_plant(GEditorHandler* handler)
{
    if (ObjectSelector* selector = ObjectSelector::Get())
    {
        G3D_Object_List selected;
        selector->get_selected_G3D_Object_List(selected, false);
        if (selected.getCount() == 1)
            if (auto* plant = g_cast<Plant>(selected.at(0)))
            {
                plant->gl_invalidate_lists();
                plant->need_rebuild_box(true);
                return;
            }
    }
    // The walk begins at the parent, so the handler's own object is not tested, and a null handler
    // ends it at once.
    for (GEditorHandler* up = handler ? handler->get_parent() : nullptr; up; up = up->get_parent())
        if (auto* trees = g_cast<TreeContents>(up->get_object()))
        {
            trees->clear_placed_boxes();
            return;
        }
}
