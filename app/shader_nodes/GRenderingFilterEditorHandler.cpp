/*
 * Gives the filter handlers a shared menu, an on/off switch and dragging, all acting on
 * get_object(); the fog shader handlers call DragStreamedObject too.
 */
#include "app/shader_nodes/GRenderingFilterEditorHandler.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "gui/responders/GMover.h"
#include "render/GRenderingFilter.h"

G_IMPLEMENT_ABSTRACT_META(GRenderingFilterEditorHandler, GEditorHandler, &g_hAppModule)

unsigned GRenderingFilterEditorHandler::get_menu_idr()
{
    return IDR_PE_FOG_MENU;
}

int GRenderingFilterEditorHandler::turn_off(int mode)
{
    auto* filter = g_cast<GRenderingFilter>(get_object());
    if (!filter)
        return 2;
    // Only mode 0 toggles; any other mode just reports the state. 2 above means the object is no
    // rendering filter.
    if (mode == 0)
        filter->turn_off(filter->is_turnoff() ? 0 : 1);
    return filter->is_turnoff();
}

void GRenderingFilterEditorHandler::catchdrag(GMover& mover)
{
    DragStreamedObject(get_object(), mover);
}

void DragStreamedObject(GObject* object, GMover& mover)
{
    if (auto* streamable = g_cast<GStreamable>(object))
    {
        // The object must be added before do_dragdrop runs the drag. An object that is not
        // streamable starts none.
        mover.add_dragged_object(new StreamableDraggedObject(streamable));
        mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, 0);
    }
}
