#include "plugins/Sproutgram/RenderTimePlant.h"

#include "plugins/Sproutgram/PlantTarget.h"
#include "plugins/Sproutgram/PlantsGrammar.h"
#include "plugins/Sproutgram/SproutgramModule.h"

#include "animation/MovieController.h"
#include "app/viewports/EditColorHandler.h"
#include "base/pstream.h"
#include "gui/GIdler.h"
#include "gui/dialogs/MsgBox.h"
#include "math/GBox.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "plugins/Grammarcore/LSystemItems.h"
#include "plugins/Grammarcore/Parser.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <memory>
#include <mutex>

G_IMPLEMENT_RTTI(RTLSystem, Plant)
const GMetaClass RTLSystem::gMetaClass_(&g_hSproutgramModule, RTLSystem::gTypeInfo_,
                                        "RTLSystem::RenderingTimeLSystem",
                                        &GDefaultBuilder<RTLSystem>, &GDefaultDestroyer<RTLSystem>,
                                        &Plant::gMetaClass_);
const GMetaClass* RTLSystem::getMetaClass() const
{
    return &gMetaClass_;
}

G_IMPLEMENT_META(RTLSystemHandler, PlantHandler, &g_hSproutgramModule)

namespace
{
constexpr uint8_t kRenderTimePlantVersion = 0;

const GEditorRegistrator gRenderTimePlantEditor(&RTLSystemHandler::gMetaClass_,
                                                &RTLSystem::gMetaClass_);

/// Messages of rebuilds waiting for the interface thread.
struct RenderTimeMessages
{
    std::mutex lock;
    std::vector<GString> due;
};

RenderTimeMessages& WaitingRenderTimeMessages()
{
    // Freed with the module, which can unload: no rendering runs by then.
    static RenderTimeMessages waiting;
    return waiting;
}

/// Made while the module loads: the interface thread of a program
/// without a main window.
const DWORD gRenderTimeLoadingThread = GetCurrentThreadId();

bool OnRenderTimeInterfaceThread()
{
    CWinApp* app = AfxGetApp();
    HWND main = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
    const DWORD gui = main ? GetWindowThreadProcessId(main, nullptr) : gRenderTimeLoadingThread;
    return gui == GetCurrentThreadId();
}

void ShowWaitingRenderTimeMessages()
{
    if (!OnRenderTimeInterfaceThread())
        return;
    std::vector<GString> due;
    {
        RenderTimeMessages& waiting = WaitingRenderTimeMessages();
        std::lock_guard<std::mutex> hold(waiting.lock);
        due.swap(waiting.due);
    }
    for (const GString& text : due)
        MsgBox::message_box(text.c_str(), MsgBox::ErrorFlags);
}

/// Shows, when the interface thread idles, what rebuilds on other threads
/// left; registered once, so that no rendering thread waits to register.
struct RenderTimeMessagesAtIdle : GIdler
{
    void idle() override { ShowWaitingRenderTimeMessages(); }
} gRenderTimeMessagesAtIdle;

// A render-time plant dropped from a library or pasted asks before its
// source runs; one read with a project is asked about with the project.
void AskForInsertedRenderTimePlants(GCallBackReason, void* info, void*)
{
    auto* object = static_cast<G3D_Object*>(info);
    auto* parent = object ? g_cast<G3D_Object>(object->get_owner()) : nullptr;
    if (!parent || parent->reading_children())
        return;
    for (GResponder_Traverser walk(object, true); walk(); ++walk)
        if (auto* plant = g_cast<RTLSystem>(walk.object()))
            if (!plant->script_allowed())
                plant->ask_to_run();
}

struct RenderTimePlantInsertions
{
    RenderTimePlantInsertions()
    {
        G3D_Object::RegisterCallback(G3D_Object::child_inserted, &AskForInsertedRenderTimePlants,
                                     this);
    }
    ~RenderTimePlantInsertions()
    {
        G3D_Object::UnRegisterCallback(G3D_Object::child_inserted, &AskForInsertedRenderTimePlants,
                                       this);
    }
} gRenderTimePlantInsertions;
} // namespace

RTLSystem::RTLSystem() = default;

RTLSystem::RTLSystem(const GObjectPlace& place) : sourcePlace(place) {}

RTLSystem::RTLSystem(const GString& text) : sourceText(text), m_allowed(true) {}

double RTLSystem::ClockTime()
{
    const MovieController* clock = MovieController::Get();
    return clock ? clock->getCurrentTime() : 0.0;
}

bool RTLSystem::is_up_to_date() const
{
    return m_built && builtTime == ClockTime();
}

void RTLSystem::ask_to_run()
{
    // The sources the text reaches are asked about here, on the interface
    // thread, so that no rebuild on a rendering thread meets a question.
    m_allowed = ScriptConsent::ApproveAll({this});
}

void RTLSystem::ensure_built(std::vector<GString>& messages)
{
    if (!m_allowed || is_up_to_date())
        return;
    // A source changed since it was approved would ask its question at the
    // parse; a rendering thread asks nothing and keeps the cells it has.
    if (!OnRenderTimeInterfaceThread() && !MrvIsUnattended() && !ScriptConsent::IsTrusted(*this))
    {
        builtTime = ClockTime();
        m_built = true;
        return;
    }
    rebuild(messages);
}

void RTLSystem::rebuild(std::vector<GString>& messages)
{
    GSingleLock guard(lock);
    // The time first: a build that fails counts for its time too.
    const double now = ClockTime();
    if (CellSuite* cells = root)
    {
        root = current_suite = nullptr;
        last_drawn = nullptr;
        GStreamable::destroy(cells);
    }
    std::unique_ptr<MaterialsTable> kept(materials_lent() ? nullptr : materials.release());

    CellData fresh;
    state = fresh;
    state.previous = &state;

    PlantLSystemTarget target;
    auto* grammar = new PlantsGrammar;
    std::unique_ptr<LParser> parser(sourceText.length() ? new LParser(sourceText, grammar)
                                                        : new LParser(sourcePlace, grammar));
    const bool built =
        PlantLSystemTarget::build_plant(&target, this, *parser, nullptr, nullptr, &messages);
    // A parse error leaves empty cells and says why here; a material that
    // did not load (no cells) has said so already.
    if (!built && root)
        messages.push_back(parser->get_error_message());
    if (kept)
        set_materials(kept.release());
    invalidate();
    m_failure.clear();
    if (!messages.empty())
    {
        std::string first = messages.front().c_str();
        std::replace_if(
            first.begin(), first.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
        m_failure = GString::Format("The plant %s did not grow: %s", carrier_label().c_str(),
                                    first.c_str());
    }
    builtTime = now;
    m_built = true;
    ++m_rebuilds;
}

void RTLSystem::draw(GRenderer& renderer, RendererType type)
{
    std::vector<GString> messages;
    {
        GSingleLock guard(lock);
        ensure_built(messages);
        // Without a user, a frame holding a plant that did not grow fails.
        if (m_failure.length())
            ViewPortSettings::FailFrame(m_failure);
        if (root)
            CellTree::draw(renderer, type);
    }
    ShowMessages(messages);
}

GBox RTLSystem::bounding_box()
{
    std::vector<GString> messages;
    // Without cells, no room at all.
    GBox measured{GBasicBox(Vector3D(0, 0, 0), Vector3D(0, 0, 0))};
    {
        GSingleLock guard(lock);
        ensure_built(messages);
        if (root)
            measured = CellTree::bounding_box();
    }
    ShowMessages(messages);
    return measured;
}

bool RTLSystem::isValid()
{
    return true;
}

void RTLSystem::ShowMessages(const std::vector<GString>& messages)
{
    if (messages.empty())
        return;
    {
        RenderTimeMessages& waiting = WaitingRenderTimeMessages();
        std::lock_guard<std::mutex> hold(waiting.lock);
        waiting.due.insert(waiting.due.end(), messages.begin(), messages.end());
    }
    ShowWaitingRenderTimeMessages();
}

void RTLSystem::write(opstream& os)
{
    GSingleLock guard(lock);
    os.writeByte(kRenderTimePlantVersion);
    Plant::write(os);
    os.writeStreamable(&sourcePlace);
    os << sourceText;
}

void RTLSystem::read(ipstream& is)
{
    GSingleLock guard(lock);
    is.readByte();
    Plant::read(is);
    is.readStreamable(&sourcePlace);
    is >> sourceText;
    // The stored cells stand for time 0; without any, the first drawing
    // builds.
    builtTime = 0;
    m_built = root != nullptr;
    m_allowed = false;
}

GString RTLSystem::carrier_label() const
{
    const char* label = get_label();
    return GString(label && *label ? label : "RTLSystem");
}

GString RTLSystem::carrier_text() const
{
    if (sourceText.length())
        return sourceText;
    GObjectPlace place(sourcePlace);
    GObject* object = place.get(false);
    auto* text = g_cast<LObject>(object);
    const GString found = text ? text->get_string() : GString();
    if (auto* streamable = g_cast<GStreamable>(object))
        GStreamable::destroy(streamable);
    else
        delete object;
    return found;
}

GString RTLSystem::carrier_place() const
{
    return sourcePlace.is_empty() ? GString() : sourcePlace.get_string();
}

void RTLSystemHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    PlantHandler::collect_subnodes(children);
    for (long i = children.getCount() - 1; i >= 0; --i)
    {
        GEditorHandler* child = children.at(i);
        if (g_cast<PlantEditorHandler>(child) || g_cast<GObjectColorHandler>(child))
            children.at_free(i);
    }
}
