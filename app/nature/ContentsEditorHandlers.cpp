/*
 * Gives the editor tree's nodes for area contents a caption and an on/off switch, which the tree,
 * renderable-object and grass handlers inherit unchanged.
 */
#include "app/nature/ContentsEditorHandlers.h"

#include "app/AppModule.h"
#include "scene3d/areas/Contents.h"

G_IMPLEMENT_META(ContentsEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(TreeContentsEditorHandler, ContentsEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(RenderableObjectContentsEditorHandler, ContentsEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GrassEditorHandler, ContentsEditorHandler, &g_hAppModule)

void ContentsEditorHandler::modify_caption(CString& caption)
{
    if (auto* contents = g_cast<Contents>(get_object());
        contents && !contents->get_name().isEmpty())
        caption = contents->get_name().c_str();
    // Called last, so that the base works on the caption that already holds the name.
    GEditorHandler::modify_caption(caption);
}

int ContentsEditorHandler::turn_off(int mode)
{
    auto* contents = g_cast<Contents>(get_object());
    if (!contents)
        return 0;
    // Other modes only ask: mode 1 on enabled contents returns 0 and changes nothing.
    if (mode == 0)
        contents->set_enabled(!contents->get_enabled());
    return contents->get_enabled() ? 0 : 1;
}
