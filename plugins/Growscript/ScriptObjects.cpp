#include "plugins/Growscript/ScriptObjects.h"

#include "plugins/Growscript/GrowscriptModule.h"
#include "plugins/Growscript/GrowscriptResource.h"
#include "plugins/Growscript/ScriptGrammar.h"
#include "plugins/Growscript/ScriptTranslator.h"

#include "animation/MovieController.h"
#include "app/editor/PropertiesEditor.h"
#include "base/pstream.h"
#include "gui/application/ScriptConsent.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/objectdb/ODBPlacement.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "platform/module.h"
#include "plugins/lsystem/LSystemDocTemplate.h"
#include "scene3d/G3D_Scene.h"

#include <memory>

G_IMPLEMENT_META2(LScriptComponent, G3D_Object, LObject, &g_hGrowscriptModule)
G_IMPLEMENT_RTTI(LScriptODBCreator, ODBCreator)
const GMetaClass LScriptODBCreator::gMetaClass_(&g_hGrowscriptModule, LScriptODBCreator::gTypeInfo_,
                                                "Growscript::LScriptODBCreator",
                                                &GDefaultBuilder<LScriptODBCreator>,
                                                &GDefaultDestroyer<LScriptODBCreator>,
                                                &ODBCreator::gMetaClass_);
const GMetaClass* LScriptODBCreator::getMetaClass() const
{
    return &gMetaClass_;
}

namespace
{
const char kScriptPagesMark[] = "PAGE=";
const unsigned char kScriptObjectVersion = 0;
/// Where a script object's text came from when nobody said.
const char kScriptUnknownOrigin[] = "a library or project";
/// The longest module string the page lists read.
const int kScriptStringBuffer = 1024;

/// A script object loaded from a library remembers the entry it came from,
/// which its consent question and its error messages name.
class ScriptOriginConversion : public ObjectDatabase::ConversionObject
{
public:
    GStreamable* convert_loaded_object(GStreamable* object, ObjectDatabase& database,
                                       const GResourceFullName& name) override
    {
        if (auto* script = g_cast<LScriptComponent>(object))
            script->origin = GObjectPlace(new ODB_ObjectPlacement(database, name)).get_string();
        return object;
    }
};

ScriptOriginConversion* const gScriptOrigins = []
{
    auto* conversion = new ScriptOriginConversion;
    ObjectDatabase::AddConversion(conversion);
    return conversion;
}();
void ForgetScriptOrigins()
{
    ObjectDatabase::RemoveConversion(gScriptOrigins);
    delete gScriptOrigins;
}
const GModuleDtor gScriptOriginsDtor(&ForgetScriptOrigins);
} // namespace

namespace
{
/// The parse error of a run on insertion, naming the place the script came
/// from (the run shows other failures itself).
void ShowRunFailure(const ScriptLSystemTarget& target, const GString& from)
{
    if (target.error_line < 0)
        return;
    MsgBox::message_box(
        ("The script from \"" + from + "\" was not run:\n" + target.error_message.str()).c_str(),
        MsgBox::ErrorFlags);
}
} // namespace

// ---- script object -------------------------------------------------------------------------

LScriptComponent::LScriptComponent() = default;

LScriptComponent::LScriptComponent(const GString& text) : LObject(text) {}

LScriptComponent::LScriptComponent(const LScriptComponent& other)
    : G3D_Object(other), LObject(other), origin(other.origin)
{
}

LScriptComponent::~LScriptComponent()
{
    follow_frames(false);
}

ScriptLSystemTarget* LScriptComponent::make_target()
{
    LSystemTarget* target = LSystemTarget::build_target(get_string());
    if (!target)
        return nullptr;
    auto* script = g_cast<ScriptLSystemTarget>(target);
    if (!script)
    {
        delete target;
        return nullptr;
    }
    script->component = this;
    return script;
}

GObject* LScriptComponent::run_and_take_output()
{
    std::unique_ptr<ScriptLSystemTarget> target(make_target());
    if (!target)
        return nullptr;
    target->build_from(CString(get_string().c_str()), nullptr, nullptr);
    GObject* output = target->output.get();
    target->output.reset();
    return output;
}

void LScriptComponent::run_and_insert()
{
    GObject* output = run_and_take_output();
    if (!output)
        return;
    auto* object = g_cast<G3D_Object>(output);
    G3D_Scene* scene = G3D_Object::Scene();
    if (object && scene)
        scene->insert(object);
    else
        ScriptTranslator::Destroy(output);
}

bool LScriptComponent::run_approved()
{
    const char* label = G3D_Object::get_label();
    return ScriptConsent::Approve(label ? label : "", origin, get_string());
}

bool LScriptComponent::has_pages() const
{
    return get_string().str().find(kScriptPagesMark) != std::string::npos;
}

void LScriptComponent::FrameChanged(GCallBackReason, void*, void* data)
{
    auto* script = static_cast<LScriptComponent*>(data);
    // A run that changes the frame itself does not start another.
    if (script->m_running || script->G3D_Object::isCondemned())
        return;
    script->m_running = true;
    script->run_and_insert();
    script->m_running = false;
}

void LScriptComponent::follow_frames(bool on)
{
    if (on == m_following)
        return;
    const GCallBackReason frameChanged(MovieController::frame_changed);
    if (on)
        MovieController::RegisterCallback(frameChanged, &FrameChanged, this);
    else
        MovieController::UnRegisterCallback(frameChanged, &FrameChanged, this);
    m_following = on;
}

void LScriptComponent::set_state(unsigned long bits, unsigned char on)
{
    G3D_Object::set_state(bits, on);
    // Out of its parent, a resident script follows no more frames.
    if (bits == sfInserted && !on)
        follow_frames(false);
    if (bits != sfInserted || !on || has_pages() || m_following)
        return;
    // A record read with its parent is a project or a library being read:
    // nothing runs then.
    auto* parent = g_cast<G3D_Object>(G3D_Object::get_owner());
    if (parent && parent->reading_children())
        return;
    const GString from = origin.length() ? origin : GString(kScriptUnknownOrigin);
    const char* label = G3D_Object::get_label();
    if (!ScriptConsent::Approve(label ? label : G3D_Object::getClassName(), from, get_string()))
        return;
    std::unique_ptr<ScriptLSystemTarget> target(make_target());
    if (!target)
        return;
    m_running = true;
    if (!target->build_from(CString(get_string().c_str()), nullptr, nullptr))
        ShowRunFailure(*target, from);
    m_running = false;
    // The first run's output object has no owner but the run.
    if (GObject* output = target->output.get())
    {
        target->output.reset();
        ScriptTranslator::Destroy(output);
    }
    if (target->resident)
        follow_frames(true);
    else if (SuspendedDestruction::IsEnabled())
        G3D_Object::condemn();
}

void LScriptComponent::write(opstream& os)
{
    os.writeByte(kScriptObjectVersion);
    G3D_Object::write(os);
    LObject::write(os);
}

void LScriptComponent::read(ipstream& is)
{
    is.readByte();
    G3D_Object::read(is);
    LObject::read(is);
}

// ---- library -------------------------------------------------------------------------------

void LScriptODBCreator::create_object(ObjectDatabase*, GResourceFullName&, GObject*& object,
                                      GString&)
{
    GString text;
    load_string(text, IDS_NEW_SCRIPT_TEXT);
    // The program's own text runs without a question.
    ScriptConsent::Trust(text);
    object = static_cast<LObject*>(new LScriptComponent(text));
}

bool LScriptODBCreator::get_menu_text(GString& text)
{
    return load_string(text, IDS_SCRIPT_CAPTION);
}

BEGIN_MESSAGE_MAP(LScriptLibraryPage, PEPage)
ON_BN_CLICKED(IDC_RUN_SCRIPT, OnRunScript)
ON_BN_CLICKED(IDC_EDIT_SCRIPT, OnEditScript)
END_MESSAGE_MAP()

LScriptLibraryPage::LScriptLibraryPage(LScriptComponent* script, CWnd* parent)
    : PEPage(IDD_SCRIPT_LIBRARY_PAGE, parent), script(script)
{
}

void LScriptLibraryPage::OnRunScript()
{
    if (script && script->run_approved())
        script->run_and_insert();
}

void LScriptLibraryPage::OnEditScript()
{
    PropertiesEditor* editor = PropertiesEditor::get_editor();
    auto* mediator = editor ? g_cast<ODB_Mediator>(editor->get_current_object()) : nullptr;
    if (!mediator || !mediator->get_DB())
        return;
    LSystemDocTemplate::open_editor_for(
        GObjectPlace(new ODB_ObjectPlacement(*mediator->get_DB(), mediator->get_DB_resname())));
}

void ResourceStrings::load_all(HINSTANCE module, unsigned first, int count)
{
    for (int i = 0; i < count; ++i)
    {
        char buffer[kScriptStringBuffer] = {};
        const int length = LoadStringA(module, first + unsigned(i), buffer, sizeof buffer);
        append(GString(length > 0 ? buffer : ""));
    }
}

int ResourceStrings::indexOf(const GString& text) const
{
    for (long i = 0; i < count(); ++i)
        if (at(i).str() == text.str())
            return int(i);
    return -1;
}
