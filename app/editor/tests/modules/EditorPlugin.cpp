// A plug-in of the editor tests: it binds a handler of its own to the
// tests' derived object class, nearer than the binding of its base, and
// keeps that handler's menu in its own resources.
#include "EditorPlugin.h"

#include "app/editor/GEditorHandler.h"
#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hEditorTestPlugin)

class EditorTestPluginHandler : public GEditorHandler
{
public:
    unsigned get_menu_idr() override { return IDR_EDITOR_PLUGIN_MENU; }
    G_DECLARE_META()
};
G_IMPLEMENT_META(EditorTestPluginHandler, GEditorHandler, &g_hEditorTestPlugin)

namespace
{
// The object class lives in the program that loads the plug-in.
GEditorRegistrator gRegistration(&EditorTestPluginHandler::gMetaClass_,
                                 GMetaClass::FindByName("EditorTestDerived"));
} // namespace
