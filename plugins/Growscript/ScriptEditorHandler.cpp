/*
 * Connects script objects to the properties editor and carries out the copy, delete and preview
 * commands on them. collect_handlers scans the script text for page entries and builds a tree of
 * parameter handlers; collect_subnodes then passes the top level to the editor's list, and
 * ownership goes with it, which m_handed records. The script and the pages are held through weak
 * pointers, so a get() can return null between two calls. A preview's output stays in m_previewed
 * until the next successful preview or the destructor.
 */
#include "plugins/Growscript/ScriptEditorHandler.h"

#include "plugins/Growscript/GrowscriptModule.h"
#include "plugins/Growscript/GrowscriptResource.h"
#include "plugins/Growscript/ScriptHeader.h"
#include "plugins/Growscript/ScriptObjects.h"
#include "plugins/Growscript/ScriptTranslator.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/PropertiesEditor.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

G_IMPLEMENT_META(LScriptEditorHandler, LObjectEditorHandler, &g_hGrowscriptModule)

BEGIN_MESSAGE_MAP(LScriptEditorHandler, LObjectEditorHandler)
ON_COMMAND(ID_OBJECT_DUPLICATE, On3DOCopy)
ON_COMMAND(ID_OBJECT_DELETE, On3DODelete)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
END_MESSAGE_MAP()

namespace
{
// Only the construction matters, during static initialisation: it pairs the handler's meta-class
// with that of the script component. No code here uses the object by name.
const GEditorRegistrator gScriptEditor(&LScriptEditorHandler::gMetaClass_,
                                       &LScriptComponent::gMetaClass_);
/// The kinds of page are the meta-classes of this prefix and the type.
const char kParameterKindPrefix[] = "LSYSTEM_PARAMETER_";
/// The next page is searched this far after the end of a "PAGE=" entry.
const int kNextPageStep = 5;
/// A warning with the buttons Yes and No.
const unsigned long kScriptDeleteQuestion = 0x300;
/// The light a preview adds to a scene without any.
const Vector3D kScriptPreviewLightAt(10, 10, 10);
const RGB_Color kScriptPreviewLightColour(255, 255, 255);
const double kScriptPreviewLightIntensity = 1.0;
/// The ambient grey a preview gives a black ambient light.
const float kScriptPreviewAmbient = 0.3f;

using ScriptPageList = std::vector<LSysWeakPointer<LSysParameterHandler, GEditorHandler>>;

/// The first page named `name`, depth first in text order; none for an
/// empty name.
LSysParameterHandler* FindScriptPage(const ScriptPageList& pages, const GString& name)
{
    // Without this test a page that declares no parent would match the first page whose own name
    // is empty and be nested under it.
    if (!name.length())
        return nullptr;
    for (const auto& entry : pages)
        if (LSysParameterHandler* page = entry.get())
        {
            // The page is compared before its children, and its whole subtree before the next
            // sibling. With duplicate names the one met first in this order wins.
            if (page->page_name.str() == name.str())
                return page;
            if (LSysParameterHandler* found = FindScriptPage(page->children, name))
                return found;
        }
    return nullptr;
}
} // namespace

LScriptEditorHandler::~LScriptEditorHandler()
{
    // The preview output belongs to this handler whatever happened to the pages. The pages are
    // deleted only while no list has taken them, otherwise they would be deleted twice.
    drop_previewed();
    if (!m_handed)
        DeleteUnhandedPages(pages);
}

void LScriptEditorHandler::set_object(GObject* object)
{
    auto* component = g_cast<LScriptComponent>(object);
    if (!component)
        return;
    script = component;
    GEditorHandler::set_object(object);
}

PEPage* LScriptEditorHandler::get_editor(CWnd* parent)
{
    return CreateParameterPage(new LScriptLibraryPage(script.get(), parent),
                               IDD_SCRIPT_LIBRARY_PAGE, parent);
}

void LScriptEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // One vanished page is enough to rebuild them all, because the weak pointers tell that a page
    // is gone but not what it declared.
    bool gone = pages.empty();
    for (const auto& page : pages)
        gone = gone || !page.get();
    if (gone)
        collect_handlers();
    auto* before = static_cast<GEditorHandlerCollection*>(m_handedTo.get());
    for (const auto& page : pages)
        if (GEditorHandler* node = page.get())
        {
            // A node must not stay in two lists, since the list that holds it owns it. It
            // therefore leaves the earlier list before it enters the new one.
            if (before && before != &children)
                before->remove(node);
            children.insert(node);
        }
    // From here on the destructor and collect_handlers leave the pages alone; m_handedTo remembers
    // which list to take them from next time.
    m_handedTo = &children;
    m_handed = true;
}

CString LScriptEditorHandler::get_field_by_name(CString key, int start, int& end)
{
    LScriptComponent* component = script.get();
    if (!component)
        return CString();
    return CString(scriptheader::FieldByName(component->get_string().str(),
                                             static_cast<const char*>(key), start, end)
                       .c_str());
}

void LScriptEditorHandler::collect_handlers()
{
    // Pages still owned here are deleted before the list is cleared. Pages already handed over are
    // merely forgotten, and the new ones count as unhanded until collect_subnodes runs again.
    if (!m_handed)
        DeleteUnhandedPages(pages);
    pages.clear();
    m_handed = false;
    LScriptComponent* component = script.get();
    if (!component)
        return;
    int start = 0, a = 0, b = 0;
    for (;;)
    {
        const CString page = get_field_by_name("PAGE=", start, a);
        const CString type = get_field_by_name("TYPE=", a, b);
        // An empty page name ends the scan just as a missing PAGE= entry does, so pages after an
        // empty one are not built.
        if (page.IsEmpty())
            break;
        const GString kind =
            GString(kParameterKindPrefix) + GString(static_cast<const char*>(type));
        GRTTIObject* built = GMetaClass::BuildByName(kind.c_str());
        auto* handler = g_cast<LSysParameterHandler>(built);
        // The cast gives null both for an unknown kind and for a built object of another class.
        // The delete covers both, as deleting null does nothing; the scan then goes on after this
        // entry.
        if (!handler)
            delete built;
        else
        {
            handler->script_editor = this;
            handler->set_object(get_object());
            handler->parse(page, b, a);
            // The lookup comes after parse because it needs parent_page. Only pages built so far
            // can be found, so a page that names a later one as its parent stays at the top level.
            if (LSysParameterHandler* parent = FindScriptPage(pages, handler->parent_page))
                parent->children.emplace_back(handler);
            else
                pages.emplace_back(handler);
        }
        start = a + kNextPageStep;
    }
}

G3D_Object* LScriptEditorHandler::scene_object() const
{
    return g_cast<G3D_Object>(get_object());
}

void LScriptEditorHandler::On3DOCopy()
{
    G3D_Object* object = scene_object();
    // The owner is needed as the place for the copy, so an object without one cannot be
    // duplicated.
    if (!object || !object->get_owner())
        return;
    const char* label = object->get_label();
    GString name(label ? label : "");
    if (MsgBox::InputBox(IDS_NEW_OBJECT_NAME, name, unsigned(-1)) != 1)
        return;
    // The object may have gone while the box was up.
    object = scene_object();
    if (!object || !object->get_owner())
        return;
    auto* copy = dynamic_cast<G3D_Object*>(object->clone(true));
    if (!copy)
        return;
    copy->set_label(name.c_str());
    // A refused insert leaves the copy without an owner, so it is destroyed here.
    if (!object->get_owner()->insert(copy))
        GStreamable::Destroy(copy);
}

void LScriptEditorHandler::On3DODelete()
{
    G3D_Object* object = scene_object();
    if (!object)
        return;
    const char* label = object->get_label();
    if (GMessageBox(kScriptDeleteQuestion, g_hAppModule, IDS_DELETE_OBJECT_QUESTION,
                    label ? label : "") != IDYES)
        return;
    // The object is fetched again because it may have gone while the question was open; the
    // earlier pointer must not be used after the box.
    if (G3D_Object* still = scene_object())
        still->condemn();
}

void LScriptEditorHandler::drop_previewed()
{
    if (!m_previewed)
        return;
    // The preview window forgets the object unless it shows another one.
    GProjection* window = GEditorHandler::GetPreviewWnd(0);
    if (WorldViewPort* port = window ? window->get_viewport() : nullptr)
        if (port->rendering_list().contains(g_cast<G3D_Object>(m_previewed)))
            port->reset_rendering_list(false);
    // The port's list is reset before this call, otherwise it would keep a pointer to a destroyed
    // object.
    ScriptTranslator::Destroy(m_previewed);
    m_previewed = nullptr;
}

void LScriptEditorHandler::OnPePreview()
{
    PropertiesEditor* editor = PropertiesEditor::find_owner_for(this);
    if (!editor || !editor->get_current_page())
        return;
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    WorldViewPort* port = window && window->m_hWnd ? window->get_viewport() : nullptr;
    if (!port)
        return;
    // The values on the open page go to its handler before the script runs, so that the preview
    // can reflect edits that were not stored yet.
    if (GEditorHandler* current = editor->get_current_handler())
        current->set_data(*editor->get_current_page());
    LScriptComponent* component = script.get();
    if (!component || !component->run_approved())
        return;
    GObject* output = component->run_and_take_output();
    auto* object = g_cast<G3D_Object>(output);
    if (!object)
    {
        // The output is the caller's to free. One that is no scene object cannot be shown and is
        // destroyed, while the previous preview stays as it is.
        if (output)
            ScriptTranslator::Destroy(output);
        return;
    }
    G3D_Scene* scene = G3D_Object::Scene();
    if (scene && LightSource::gList.empty())
    {
        auto* light = new UniformLightSource3D(
            UniformLightSource3D::Parallel, kScriptPreviewLightAt, Vector3D(0, 0, 0),
            kScriptPreviewLightColour, kScriptPreviewLightIntensity);
        if (!scene->insert(light))
            GStreamable::Destroy(light);
    }
    const GFColor ambient = LightSource::Ambient();
    // Only a fully black ambient light is replaced; a single component other than 0 keeps the
    // scene's setting.
    if (ambient.red == 0 && ambient.green == 0 && ambient.blue == 0)
        LightSource::Ambient(
            GFColor(kScriptPreviewAmbient, kScriptPreviewAmbient, kScriptPreviewAmbient));
    // The old output goes only now, when a new one is certain. It must go before m_previewed is
    // overwritten, or nothing would own it any more.
    drop_previewed();
    m_previewed = output;
    G3D_ObjectListToRender list;
    list.insert(object);
    port->set_rendering_list(list);
    draw_preview(false);
}
