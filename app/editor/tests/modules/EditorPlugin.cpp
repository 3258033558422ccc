// A plug-in of the editor tests: it binds a handler of its own to the
// tests' derived object class, nearer than the binding of its base, keeps
// that handler's menu in its own resources and adds a property editor
// extension.
#include "app/editor/tests/modules/EditorPlugin.h"

#include "app/editor/GEditorHandler.h"
#include "app/editor/PEExtensions.h"
#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hEditorTestPlugin)

class EditorTestPluginHandler : public GEditorHandler
{
public:
    unsigned get_menu_idr() override { return IDR_EDITOR_PLUGIN_MENU; }
    G_DECLARE_META()
};
G_IMPLEMENT_META(EditorTestPluginHandler, GEditorHandler, &g_hEditorTestPlugin)

/// An extension kind of the plug-in: every editor made while the plug-in
/// is loaded gets one.
class EditorTestPluginExtension : public PE_Extension
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(EditorTestPluginExtension, PE_Extension, &g_hEditorTestPlugin)

namespace
{
// The object class lives in the program that loads the plug-in.
GEditorRegistrator gRegistration(&EditorTestPluginHandler::gMetaClass_,
                                 GMetaClass::FindByName("EditorTestDerived"));
} // namespace
