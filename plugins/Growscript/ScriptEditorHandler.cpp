#include "ScriptEditorHandler.h"

#include "GrowscriptModule.h"
#include "GrowscriptResource.h"
#include "ScriptHeader.h"
#include "ScriptObjects.h"

G_IMPLEMENT_META(LScriptEditorHandler, LObjectEditorHandler, &g_hGrowscriptModule)

namespace
{
const GEditorRegistrator gScriptEditor(&LScriptEditorHandler::gMetaClass_,
                                       &LScriptComponent::gMetaClass_);
/// The kinds of page are the meta-classes of this prefix and the type.
const char kParameterKindPrefix[] = "LSYSTEM_PARAMETER_";
/// The next page is searched this far after the end of a "PAGE=" entry.
const int kNextPageStep = 5;

using ScriptPageList = std::vector<LSysWeakPointer<LSysParameterHandler, GEditorHandler>>;

/// The first page named `name`, depth first in text order; none for an
/// empty name.
LSysParameterHandler* FindScriptPage(const ScriptPageList& pages, const GString& name)
{
    if (!name.length())
        return nullptr;
    for (const auto& entry : pages)
        if (LSysParameterHandler* page = entry.get())
        {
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
    bool gone = pages.empty();
    for (const auto& page : pages)
        gone = gone || !page.get();
    if (gone)
        collect_handlers();
    auto* before = static_cast<GEditorHandlerCollection*>(m_handedTo.get());
    for (const auto& page : pages)
        if (GEditorHandler* node = page.get())
        {
            if (before && before != &children)
                before->remove(node);
            children.insert(node);
        }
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
        if (page.IsEmpty())
            break;
        const GString kind =
            GString(kParameterKindPrefix) + GString(static_cast<const char*>(type));
        GRTTIObject* built = GMetaClass::BuildByName(kind.c_str());
        auto* handler = g_cast<LSysParameterHandler>(built);
        if (!handler)
            delete built;
        else
        {
            handler->script_editor = this;
            handler->set_object(get_object());
            handler->parse(page, b, a);
            if (LSysParameterHandler* parent = FindScriptPage(pages, handler->parent_page))
                parent->children.emplace_back(handler);
            else
                pages.emplace_back(handler);
        }
        start = a + kNextPageStep;
    }
}
