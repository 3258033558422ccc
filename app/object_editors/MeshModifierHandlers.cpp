/*
 * Lets the property editor query or switch a terrain's mesh modifier and limits the area node to
 * such modifiers.
 */
#include "app/object_editors/MeshModifierHandlers.h"

#include "app/AppModule.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"

int MeshModifierHandler::turn_off(int mode)
{
    auto* modifier = g_cast<MeshModifierBehaviour>(get_object());
    if (!modifier)
        return 0;
    // The result is read after the switch: an enabled modifier gives 1 with mode 0, but 0 with
    // another mode.
    if (mode == 0)
    {
        modifier->set_enabled(!modifier->get_enabled());
        modifier->set_changed(true);
    }
    modifier->force_rebuild_skin();
    return modifier->get_enabled() ? 0 : 1;
}

void MeshModifierHandler::collect_subnodes(GEditorHandlerCollection&) {}

G_IMPLEMENT_META(MeshModifierInAreaHandler, GEditorHandler, &g_hAppModule)

void MeshModifierInAreaHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<MeshModifierBehaviour>(object));
}
