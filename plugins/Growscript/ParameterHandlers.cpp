/*
 * Carries parameter values between header pages and the script's text, and lets variation change
 * them there. The text held by the script component is the shared state: a write takes a copy of
 * it, rewrites the copy and stores it back, so a later write builds on the earlier one. Float
 * channels use the same handler methods to mutate a value or to average it over several texts, and
 * both operations pass on from a page to its children. A page's run button first collects the
 * page's values and then runs the script.
 */
#include "plugins/Growscript/ParameterHandlers.h"

#include "plugins/Growscript/GrowscriptModule.h"
#include "plugins/Growscript/GrowscriptResource.h"
#include "plugins/Growscript/ScriptEditorHandler.h"
#include "plugins/Growscript/ScriptHeader.h"
#include "plugins/Growscript/ScriptObjects.h"

#include "gui/application/ScriptConsent.h"
#include "plugins/Grammarcore/Scanning.h"

#include <cmath>
#include <cstdio>

G_IMPLEMENT_RTTI2(LSysParameterHandler, GEditorHandler, VariatorNode)
const GMetaClass LSysParameterHandler::gMetaClass_(
    &g_hGrowscriptModule, LSysParameterHandler::gTypeInfo_, "LSYSTEM_PARAMETER",
    &GTwoBaseBuilder<LSysParameterHandler, GEditorHandler>,
    &GDefaultDestroyer<LSysParameterHandler>, 2, GTwoBases<GEditorHandler, VariatorNode>::list);
const GMetaClass* LSysParameterHandler::getMetaClass() const
{
    return &gMetaClass_;
}

G_IMPLEMENT_META(LSysVarFloatChannelInfo, VariatorChannelInfo, &g_hGrowscriptModule)

namespace
{
/// Hands the living pages to `children`, taking them out of the list that
/// had them before (which the tree condemned), and notes the new list.
void HandOutScriptPages(std::vector<LSysWeakPointer<LSysParameterHandler, GEditorHandler>>& pages,
                        GPointer& handedTo, GEditorHandlerCollection& children)
{
    // On the first call no earlier list is known, so the pages are just inserted.
    auto* before = static_cast<GEditorHandlerCollection*>(handedTo.get());
    for (const auto& page : pages)
        if (LSysParameterHandler* handler = page.get())
        {
            // The lists deal in the GEditorHandler base, so one converted pointer serves both the
            // removal and the insertion.
            GEditorHandler* node = handler;
            if (before && before != &children)
                before->remove(node);
            children.insert(node);
        }
    handedTo = &children;
}
} // namespace

void DeleteUnhandedPages(std::vector<LSysWeakPointer<LSysParameterHandler, GEditorHandler>>& pages)
{
    // A page that has died reads as null here and is skipped, so it is not deleted a second time.
    for (const auto& page : pages)
        if (GEditorHandler* handler = page.get())
            delete handler;
    pages.clear();
}

// ---- the handler ---------------------------------------------------------------------------

LSysParameterHandler::LSysParameterHandler() = default;
LSysParameterHandler::~LSysParameterHandler()
{
    // Once collect_subnodes has run, the list owns the pages, and deleting them here as well would
    // free them twice.
    if (!m_handed)
        DeleteUnhandedPages(children);
}

void LSysParameterHandler::modify_caption(CString& caption)
{
    caption = page_name.c_str();
}

void LSysParameterHandler::set_object(GObject* object)
{
    auto* component = g_cast<LScriptComponent>(object);
    if (!component)
        return;
    script = component;
    GEditorHandler::set_object(object);
}

void LSysParameterHandler::collect_subnodes(GEditorHandlerCollection& list)
{
    HandOutScriptPages(children, m_handedTo, list);
    m_handed = true;
}

GString LSysParameterHandler::script_text() const
{
    LScriptComponent* component = script.get();
    return component ? component->get_string() : GString();
}

void LSysParameterHandler::store_text(const GString& old_text, const std::string& new_text)
{
    LScriptComponent* component = script.get();
    // A rewrite that leaves the text as it was stops here, so the component is not set again for
    // nothing.
    if (!component || new_text == old_text.str())
        return;
    const GString written(new_text.c_str());
    component->set_string(written);
    // The caller's copy of the old text is what gets asked, since the component already holds the
    // new one.
    if (ScriptConsent::IsTrusted(old_text))
        ScriptConsent::Trust(written);
}

void LSysParameterHandler::set_parameter_value(const GString& name, const GString& value,
                                               const GString& suffix)
{
    const GString old_text = script_text();
    std::string text = old_text.str();
    std::string written;
    // WriteStatement changes `text` in place and hands back in `written` the value for the DEFAULT
    // key. When it fails, neither the statement nor the default is touched.
    if (!script.get() || !scriptheader::WriteStatement(text, name.str(), value.str(), written))
        return;
    store_text(old_text, text);
    // This must follow store_text: set_new_default_value reads the script afresh, and would
    // otherwise work on a text without the new statement.
    set_new_default_value(name, GString(written.c_str()), suffix);
}

void LSysParameterHandler::set_new_default_value(const GString& name, const GString& value,
                                                 const GString& suffix)
{
    const GString old_text = script_text();
    std::string text = old_text.str();
    if (scriptheader::SetNewDefaultValue(text, name.str(), value.str(), suffix.str()))
        store_text(old_text, text);
}

GString LSysParameterHandler::reread_parameter(const GString& name)
{
    return GString(scriptheader::RereadParameter(script_text().str(), name.str()).c_str());
}

void LSysParameterHandler::parse(const CString&, int&, int&) {}

GString LSysParameterHandler::field(const char* key, int start, int& end) const
{
    LScriptEditorHandler* editor = script_editor.get();
    return editor ? GString(static_cast<const char*>(editor->get_field_by_name(key, start, end)))
                  : GString();
}

void LSysParameterHandler::run_mutation()
{
    VariatorNode::run_mutation();
    for (const auto& child : children)
        if (LSysParameterHandler* page = child.get())
            page->run_mutation();
}

void LSysParameterHandler::average_parameters(GString& text, const TGCollection<GString>& variants)
{
    TGCollection<VariatorChannelInfo>& own = channels();
    // The same `text` runs through the channels one after another and then through the children,
    // so each mean is added to the ones already written.
    for (long i = 0; i < own.getCount(); ++i)
        if (auto* channel = g_cast<LSysVarFloatChannelInfo>(own.at(i)))
            channel->average_parameter(text, variants);
    for (const auto& child : children)
        if (LSysParameterHandler* page = child.get())
            page->average_parameters(text, variants);
}

// ---- float channels ------------------------------------------------------------------------

LSysVarFloatChannelInfo::LSysVarFloatChannelInfo(VariatorNode* node, const GString& name,
                                                 const GString& suffix, float* value, float* lower,
                                                 float* upper)
    : VariatorChannelInfo(node, name), suffix(suffix), value(value), lower(lower), upper(upper)
{
}

LSysVarFloatChannelInfo::~LSysVarFloatChannelInfo() = default;

LSysParameterHandler* LSysVarFloatChannelInfo::page() const
{
    // A node that is not a script page gives null, which the callers treat as nothing to do.
    return node ? dynamic_cast<LSysParameterHandler*>(node) : nullptr;
}

namespace
{
GString FormatScriptFloat(float value)
{
    char buffer[64];
    // Six decimals are kept, so 0.1234567 becomes "0.123457". The longest float takes 47
    // characters in this form and fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    return GString(buffer);
}
} // namespace

void LSysVarFloatChannelInfo::run_mutation()
{
    Reseed();
    LSysParameterHandler* handler = page();
    if (!value || !lower || !upper || !enabled || level <= 0 || !handler)
        return;
    // The start value comes from the script text, not from `*value`, so a change made to the text
    // since the page was read is respected. An empty result means the parameter was not found, and
    // the channel then leaves everything alone.
    const GString current = handler->reread_parameter(name);
    const float sharpness = std::pow(level, exponent);
    if (!current.length())
        return;
    float v = Scaner::atof(current);
    *value = v;
    // One draw picks the direction and a second one the distance. With v 4, upper 10, level 0.5
    // and exponent 1, an upward step with a second draw of 0.5 gives 4 + 0.5 * 6 * 0.5 = 5.5.
    if (2 * Math::Rand() - 1 >= 0)
        v = v + float(Math::Rand()) * (*upper - v) * sharpness;
    else
        v = v - float(Math::Rand()) * (v - *lower) * sharpness;
    *value = v;
    handler->set_parameter_value(name, FormatScriptFloat(v), suffix);
}

void LSysVarFloatChannelInfo::average_parameter(GString& text,
                                                const TGCollection<GString>& variants)
{
    LSysParameterHandler* handler = page();
    LScriptComponent* component = handler ? handler->script_object() : nullptr;
    if (!enabled || !component || variants.getCount() == 0)
        return;
    float sum = 0;
    for (long i = 0; i < variants.getCount(); ++i)
    {
        // The handler reads from the component, so each variant is placed there for the time of
        // the reading.
        component->set_string(*variants.at(i));
        const GString read = handler->reread_parameter(name);
        if (!read.length())
        {
            // The component holds a variant at this point, so the caller's text has to go back
            // before leaving.
            component->set_string(text);
            return;
        }
        sum += Scaner::atof(read);
    }
    // Values 2, 4 and 9 add up to 15 and give a mean of 5.
    const float mean = (1.0f / float(variants.getCount())) * sum;
    // The mean must be written into `text` and not into the last variant, so the text is put back
    // first. The result is then copied out for the next channel.
    component->set_string(text);
    handler->set_parameter_value(name, FormatScriptFloat(mean), suffix);
    text = component->get_string();
}

// ---- pages ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(LSysParameterPage, PEPage)
ON_BN_CLICKED(IDC_RUN_PAGE_SCRIPT, run_from_page)
END_MESSAGE_MAP()

LSysParameterPage::LSysParameterPage(unsigned dialog, LSysParameterHandler* owner, CWnd* parent)
    : PEPage(dialog, parent), handler(owner), script(owner ? owner->script_object() : nullptr)
{
}

void LSysParameterPage::run_from_page()
{
    RunScriptFromPage(*this, handler.get(), script.get());
}

void RunScriptFromPage(PEPage& page, LSysParameterHandler* handler, LScriptComponent* script)
{
    // UpdateData(TRUE) moves the controls into the page's members, which get_data reads next. Both
    // come before the approval, so the script is approved and run with the values just typed.
    page.UpdateData(TRUE);
    if (!handler || !script)
        return;
    handler->get_data(page);
    if (script->run_approved())
        script->run_and_insert();
}

PEPage* CreateParameterPage(PEPage* page, unsigned dialog, CWnd* parent)
{
    // The page belongs to this function until Create succeeds; after a null result the caller must
    // not use its pointer again.
    if (!page->Create(g_hGrowscriptModule, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}
