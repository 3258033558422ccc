/*
 * Keeps one current context in a static pointer and hands it the view ports' mouse, key, cursor,
 * command and draw calls. Input passes through route, which asks preTranslateEvent and binds the
 * view port before the handler runs; a left click the current context refuses goes on to the
 * background contexts. activate_context switches tools: it shuts the old context down, then the
 * new one makes itself current, remembering its predecessor for RestoreContext if it has
 * AC_Backup. Drops go by the class of the object passed in, whatever context is current.
 * AcceptDropMeta objects enter themselves in a shared map of drop rules.
 */
#include "scene3d/actions/ContextManager.h"

#include "gui/dialogs/MsgBox.h"

#include "base/GRTTIObject.h"
#include "gui/dialogs/GMenu.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/BaseViewportContext.h"
#include "scene3d/actions/Shortcuts.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <map>

G_IMPLEMENT_ABSTRACT_META(AbstractContext, AbstractAction, &g_h3DModule)
G_IMPLEMENT_ABSTRACT_META(AbstractDragDropContext, AbstractContext, &g_h3DModule)
G_IMPLEMENT_ABSTRACT_META(AbstractDraggingContext, AbstractContext, &g_h3DModule)
G_IMPLEMENT_META(ContextManager, ActionManager, &g_h3DModule)

TGPointer<AbstractContext> ContextManager::CurrentContext;

// ---------------------------------------------------------------- contexts

AbstractContext::~AbstractContext() = default;

// True even when there is no manager or the context is disabled, so the result does not tell
// whether the switch took place.
bool AbstractContext::activate()
{
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(this, true);
    return true;
}

void AbstractContext::make_current()
{
    // The backup must come before the assignment: BackupCurrentContext reads CurrentContext, and
    // would find this context there instead of its predecessor.
    if (check_style(AC_Backup))
        BackupCurrentContext();
    ContextManager::CurrentContext = this;
}

void AbstractContext::set_style(unsigned long bits, bool on)
{
    m_style = on ? (m_style | bits) : (m_style & ~bits);
}

void AbstractContext::BackupCurrentContext()
{
    AbstractContext* current = ContextManager::GetCurrentContext();
    // Activated again while current, the context keeps its older predecessor; storing itself would
    // make RestoreContext return to the same context.
    if (current == this)
        return;
    // A transient context is never remembered itself, its predecessor is. If a selection tool gave
    // way to a transient one and that gives way to this context, RestoreContext goes back to the
    // selection tool.
    if (current && current->check_style(AC_Transient))
        m_previous = current->getPreviousContext();
    else
        m_previous = current;
}

// With no predecessor stored, activate_context gets null and returns at once, so the present
// context stays current.
void AbstractContext::RestoreContext()
{
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(getPreviousContext(), true);
}

void AbstractContext::full_redraw(bool dragging)
{
    if (ContextManager* manager = ContextManager::Get())
        manager->FullRedraw(dragging);
}

void AbstractContext::full_redraw_all(bool dragging)
{
    if (ContextManager* manager = ContextManager::Get())
        manager->FullRedrawAll(dragging);
}

void AbstractContext::context_redraw(bool dragging)
{
    if (ContextManager* manager = ContextManager::Get())
        manager->ContextRedraw(dragging);
}

void AbstractContext::context_redraw_all(bool dragging)
{
    if (ContextManager* manager = ContextManager::Get())
        manager->ContextRedrawAll(dragging);
}

// As the keys stood when the message being handled was given, not as they
// are held now: a busy program reads a click after its keys were let go.
bool AbstractContext::isShift()
{
    // The high bit says that the key is down; the low bit, the toggle state, is masked out.
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

bool AbstractContext::isCtrl()
{
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

bool AbstractContext::isAlt()
{
    return (GetKeyState(VK_MENU) & 0x8000) != 0;
}

// ---------------------------------------------------------------- dragging

namespace
{
std::vector<AbstractDraggingContext*>& LiveDraggingContexts()
{
    // Never destroyed: contexts of a manager that is itself a static (an
    // application's member) leave the list after the other statics went.
    static auto* live = new std::vector<AbstractDraggingContext*>;
    return *live;
}
} // namespace

AbstractDraggingContext::AbstractDraggingContext()
{
    LiveDraggingContexts().push_back(this);
}

AbstractDraggingContext::~AbstractDraggingContext()
{
    auto& live = LiveDraggingContexts();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Walks every live dragging context, not just the current one, since an idle tool also keeps the
// last view port it was given and would be left with a dangling pointer.
void AbstractDraggingContext::ViewportDestroyed(WorldViewPort* port)
{
    for (AbstractDraggingContext* context : LiveDraggingContexts())
        if (context->m_viewport == port)
            context->m_viewport = nullptr;
}

void AbstractDraggingContext::onKeyDown(unsigned, unsigned, unsigned, WorldViewPort*) {}
void AbstractDraggingContext::onKeyUp(unsigned, unsigned, unsigned, WorldViewPort*) {}

void AbstractDraggingContext::onMouseMove(unsigned, GPoint point, WorldViewPort* port)
{
    set_viewport(port);
    during_edit_draging(point);
}

// A press during a drag cancels it instead of starting another. The result matters to
// ContextManager::onLButtonDown, which offers a refused click to the background contexts; the base
// cancel_dragging answers true, so a cancelling click goes no further.
bool AbstractDraggingContext::onLButtonDown(unsigned, GPoint point, WorldViewPort* port)
{
    set_viewport(port);
    if (isDragging())
    {
        const bool taken = cancel_dragging(point);
        m_dragButton = 0;
        return taken;
    }
    // Set before start_dragging runs, and left at 1 whatever that returns; onMButtonDown relies on
    // it.
    m_dragButton = 1;
    return start_dragging(point);
}

void AbstractDraggingContext::onLButtonUp(unsigned, GPoint point, WorldViewPort* port)
{
    set_viewport(port);
    if (isDragging())
    {
        stop_dragging(point);
        m_dragButton = 0;
    }
}

void AbstractDraggingContext::onLButtonDblClk(unsigned, GPoint, WorldViewPort* port)
{
    set_viewport(port);
}

// The right button has two roles: during a drag it cancels, otherwise it opens the context's menu
// through right_button.
void AbstractDraggingContext::onRButtonDown(unsigned, GPoint point, WorldViewPort* port)
{
    set_viewport(port);
    if (isDragging())
    {
        cancel_dragging(point);
        m_dragButton = 0;
    }
    else
        right_button(point);
}

void AbstractDraggingContext::onRButtonUp(unsigned, GPoint, WorldViewPort* port)
{
    set_viewport(port);
}

void AbstractDraggingContext::onRButtonDblClk(unsigned, GPoint, WorldViewPort* port)
{
    set_viewport(port);
}

bool AbstractDraggingContext::onMButtonDown(unsigned flags, GPoint point, WorldViewPort* port)
{
    const bool taken = onLButtonDown(flags, point, port);
    // The left-button code has left 1 here if it began a drag and 0 if it cancelled one, so only a
    // new drag is marked 16 as the middle button's.
    if (m_dragButton == 1)
        m_dragButton = 16;
    return taken;
}

void AbstractDraggingContext::onMButtonUp(unsigned flags, GPoint point, WorldViewPort* port)
{
    onLButtonUp(flags, point, port);
}

void AbstractDraggingContext::onMButtonDblClk(unsigned, GPoint, WorldViewPort* port)
{
    set_viewport(port);
}

void AbstractDraggingContext::onMouseWheel(unsigned, short, GPoint, WorldViewPort* port)
{
    set_viewport(port);
}

// False with Alt held, or with Shift and Ctrl together; true otherwise, also with no key held.
// Shift alone gives true, Shift+Ctrl false.
bool AbstractDraggingContext::isReservedKeys()
{
    if (isAlt())
        return false;
    return !(isShift() && isCtrl());
}

bool AbstractDraggingContext::during_edit_draging(const GPoint& point)
{
    if (!isDragging())
        return false;
    during_dragging(point);
    return true;
}

// Answers false where cancel_dragging answers true. The mouse capture is released even when no
// drag is under way.
bool AbstractDraggingContext::stop_dragging(const GPoint&)
{
    if (isDragging())
        setDragging(false);
    ::ReleaseCapture();
    return false;
}

bool AbstractDraggingContext::cancel_dragging(const GPoint&)
{
    setDragging(false);
    ::ReleaseCapture();
    return true;
}

bool AbstractDraggingContext::right_button(const GPoint& point)
{
    run_right_button_menu(point);
    return true;
}

void AbstractDraggingContext::set_viewport(WorldViewPort* port)
{
    m_viewport = port;
}

WorldViewPort* AbstractDraggingContext::get_viewport() const
{
    return m_viewport;
}

GClassRegistry& ContextManager::DragDropRegistry()
{
    // A function's static is built at the first call, so class registrators that run during static
    // initialisation find the registry ready whatever the order of the translation units.
    static GClassRegistry registry;
    return registry;
}

template class GClassRegistrator<&ContextManager::DragDropRegistry>;

// ---------------------------------------------------------------- manager

ContextManager::ContextManager() = default;

// CurrentContext is static and outlives any one manager. It is cleared only if the current context
// is among this manager's own items; one that belongs to another manager stays current.
ContextManager::~ContextManager()
{
    // The contexts are the manager's actions and go with it.
    if (AbstractContext* current = CurrentContext.get())
        if (indexOf(current) >= 0)
            CurrentContext = nullptr;
}

// Null also when the system's manager is a plain ActionManager, which is why callers test the
// result before use.
ContextManager* ContextManager::Get()
{
    ActionManager* manager = ActionManager::Get();
    return manager ? g_cast<ContextManager>(manager) : nullptr;
}

AbstractContext* ContextManager::GetCurrentContext()
{
    return CurrentContext.get();
}

void ContextManager::Init()
{
    // The order is fixed: the base class creates the actions, collect_contexts picks from them,
    // and only then can SelectionContext be found by name.
    ActionManager::Init();
    collect_contexts();
    activate_context(GString("SelectionContext"), true);
}

void ContextManager::Reset()
{
    activate_context(GString("SelectionContext"), true);
}

void ContextManager::collect_contexts()
{
    // Emptied first so that a second Init does not list a context twice. The order of the list is
    // the order in which refused clicks are offered.
    m_background.clear();
    for (long i = 0; i < getCount(); ++i)
    {
        auto* action = static_cast<AbstractAction*>(at(i));
        if (action && action->isKindOf("BackgroundContext"))
            if (AbstractContext* context = g_cast<AbstractContext>(action))
                m_background.push_back(context);
    }
}

// A null or disabled context changes nothing: the old one is neither shut down nor replaced.
void ContextManager::activate_context(AbstractContext* context, bool redraw)
{
    if (!context || !context->isEnable())
        return;
    AbstractContext* old = GetCurrentContext();
    // Read before shut_down, while the old context can still give the prompt it showed. It decides
    // below whether an empty prompt of the new context must clear the status line; if neither has
    // one, the line is left alone.
    const GString said = old ? old->status_prompt() : GString();
    if (old)
        old->shut_down();
    context->make_current();
    // The status line says how the tool is used, or what the last one said
    // goes.
    if (const GString prompt = context->status_prompt(); !prompt.isEmpty())
        MsgBox::PutInfo("%s", prompt.c_str());
    else if (!said.isEmpty())
        MsgBox::PutInfo();
    // Either context's AC_Redraw is enough: the old one may have left drawing to remove, the new
    // one may have some to show.
    if (redraw && ((old && old->check_style(AbstractContext::AC_Redraw)) ||
                   context->check_style(AbstractContext::AC_Redraw)))
        ContextRedrawAll(false);
}

void ContextManager::activate_context(const GString& class_name, bool redraw)
{
    AbstractAction* action = get_action_for_id(get_id(class_name));
    // An action that is not a context casts to null, which the other overload ignores.
    activate_context(action ? g_cast<AbstractContext>(action) : nullptr, redraw);
}

const GMetaClass* ContextManager::SelectAbstractDragDropContextFor(const GMetaClass* objectClass)
{
    return DragDropRegistry().select(objectClass);
}

// Works in two steps: the registry selects a context class for the object's class, then the
// manager supplies its prototype of that class. Null if either step finds nothing.
AbstractDragDropContext*
ContextManager::GetAbstractDragDropContextFor(const GMetaClass* objectClass)
{
    const GMetaClass* contextClass = SelectAbstractDragDropContextFor(objectClass);
    ContextManager* manager = Get();
    if (!contextClass || !manager)
        return nullptr;
    AbstractAction* action = manager->get_action_for_meta(contextClass);
    return action ? g_cast<AbstractDragDropContext>(action) : nullptr;
}

AbstractDragDropContext* ContextManager::GetAbstractDragDropContextFor(const GObject* object)
{
    return object ? GetAbstractDragDropContextFor(object->getMetaClass()) : nullptr;
}

// The gate for events: nothing passes while rendering runs. True implies a context that is not
// null, so route uses its pointer without a further test.
bool ContextManager::preTranslateEvent(AbstractDraggingContext* context, WorldViewPort* port)
{
    if (ViewPortSettings::RenderingRunning() || !context)
        return false;
    return context->preTranslateEvent(port);
}

AbstractDraggingContext* ContextManager::route(WorldViewPort* port)
{
    AbstractContext* current = GetCurrentContext();
    auto* context = current ? g_cast<AbstractDraggingContext>(current) : nullptr;
    if (!preTranslateEvent(context, port))
        return nullptr;
    context->set_viewport(port);
    return context;
}

void ContextManager::onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port)
{
    if (!port)
        return;
    if (AbstractDraggingContext* context = route(port))
        context->onKeyDown(key, repeat, flags, port);
}

void ContextManager::onMouseMove(unsigned flags, GPoint point, WorldViewPort* port)
{
    AbstractContext* current = GetCurrentContext();
    auto* dragging = current ? g_cast<AbstractDraggingContext>(current) : nullptr;
    // Must be read before route, which overwrites it. Putting it back afterwards keeps a mere move
    // over another view port from rebinding the tool.
    WorldViewPort* before = dragging ? dragging->get_viewport() : nullptr;
    if (AbstractDraggingContext* context = route(port))
    {
        context->onMouseMove(flags, point, port);
        context->set_viewport(before);
    }
}

void ContextManager::onLButtonDown(unsigned flags, GPoint point, WorldViewPort* port)
{
    AbstractDraggingContext* context = route(port);
    if (context && context->onLButtonDown(flags, point, port))
        return;
    for (AbstractContext* candidate : m_background)
    {
        auto* background = g_cast<BackgroundContext>(candidate);
        if (!background)
            continue;
        // Switched on before the context is asked, so that both preTranslateEvent and
        // onLButtonDown can see that the click was a refused one. It stays on for the context that
        // takes the click and goes off for each that declines.
        background->set_background_mode(true);
        if (preTranslateEvent(background, port))
        {
            background->set_viewport(port);
            if (background->onLButtonDown(flags, point, port))
            {
                // Activated only after it took the click, so a context that declines never
                // displaces the current tool.
                activate_context(background, true);
                return;
            }
        }
        background->set_background_mode(false);
    }
}

// Generates the handlers that need nothing beyond routing. A result such as onMButtonDown's bool
// is dropped.
#define MRV_ROUTE(handler)                                                                         \
    void ContextManager::handler(unsigned flags, GPoint point, WorldViewPort* port)                \
    {                                                                                              \
        if (AbstractDraggingContext* context = route(port))                                        \
            context->handler(flags, point, port);                                                  \
    }
MRV_ROUTE(onLButtonUp)
MRV_ROUTE(onLButtonDblClk)
MRV_ROUTE(onRButtonDown)
MRV_ROUTE(onRButtonUp)
MRV_ROUTE(onRButtonDblClk)
MRV_ROUTE(onMButtonDown)
MRV_ROUTE(onMButtonUp)
MRV_ROUTE(onMButtonDblClk)
#undef MRV_ROUTE

int ContextManager::onMouseWheel(unsigned flags, short delta, GPoint point, WorldViewPort* port)
{
    AbstractDraggingContext* context = route(port);
    if (!context)
        return 0;
    context->onMouseWheel(flags, delta, point, port);
    // Says that a context received the wheel, not that it did anything with it.
    return 1;
}

int ContextManager::onSetCursor(GPoint point, WorldViewPort* port)
{
    if (AbstractDraggingContext* context = route(port))
    {
        context->onSetCursor(point);
        return 1;
    }
    static const GCursor arrow("IDC_GCARROW");
    ::SetCursor(arrow);
    // The arrow has been set, yet the answer is 0, as no context dealt with the cursor.
    return 0;
}

int ContextManager::onCmdMsg(unsigned id, int code, void* extra, AFX_CMDHANDLERINFO* info,
                             WorldViewPort* port)
{
    AbstractDraggingContext* context = route(port);
    return context ? context->OnCmdMsg(id, code, extra, info) : 0;
}

// Does not go through route, so the context is drawn also while rendering runs and without asking
// preTranslateEvent. The view port is lent for the one call: a tool bound to port A that is drawn
// in port B is bound to A again afterwards.
void ContextManager::do_draw(GRenderer& renderer, RendererType type, WorldViewPort* port)
{
    AbstractContext* current = GetCurrentContext();
    if (!current)
        return;
    auto* dragging = g_cast<AbstractDraggingContext>(current);
    if (!dragging)
    {
        current->do_draw(renderer, type);
        return;
    }
    WorldViewPort* before = dragging->get_viewport();
    dragging->set_viewport(port);
    dragging->do_draw(renderer, type);
    dragging->set_viewport(before);
}

int ContextManager::onDragOver(void* data, unsigned keyState, const GPoint& point, GObject* object)
{
    AbstractDragDropContext* context = GetAbstractDragDropContextFor(object);
    return context ? context->onDragOver(data, keyState, point, object) : 0;
}

int ContextManager::onDrop(void* data, unsigned keyState, const GPoint& point, GObject* object)
{
    AbstractDragDropContext* context = GetAbstractDragDropContextFor(object);
    // With no context the answer is 1, whereas onDragOver answers 0.
    return context ? context->onDrop(data, keyState, point, object) : 1;
}

void ContextManager::onDragLeave(GObject* object)
{
    if (AbstractDragDropContext* context = GetAbstractDragDropContextFor(object))
        context->onDragLeave(object);
}

// True means that the key has an action name assigned; activate_action returns nothing, so its
// outcome is not reported.
bool ContextManager::processShortcut(unsigned key, unsigned, int flags, void* data)
{
    const char* name = ShortcutManager::Get()->getAction(key, flags, data);
    if (!name || !*name)
        return false;
    activate_action(GString(name));
    return true;
}

void ContextManager::RedrawBackbuffer()
{
    MaskRedraw(12, false);
}

void ContextManager::RedrawBackbufferAll()
{
    MaskRedrawAll(12, false);
}

// The mask 48 is 32 + 16 and so contains ContextRedraw's 32; RedrawBackbuffer's 12 (8 + 4) shares
// no bit with either.
void ContextManager::FullRedraw(bool dragging)
{
    MaskRedraw(48, dragging);
}

void ContextManager::FullRedrawAll(bool dragging)
{
    MaskRedrawAll(48, dragging);
}

void ContextManager::ContextRedraw(bool dragging)
{
    MaskRedraw(32, dragging);
}

void ContextManager::ContextRedrawAll(bool dragging)
{
    MaskRedrawAll(32, dragging);
}

// ---------------------------------------------------------------- drop rules

namespace
{
std::multimap<const GMetaClass*, const AcceptDropMeta*>& DropRules()
{
    // A multimap, as several rules may name the same contents class. Static rules call this from
    // their constructor, so the map is complete before they are and is destroyed after them.
    static std::multimap<const GMetaClass*, const AcceptDropMeta*> rules;
    return rules;
}

// Derivation steps from `from` up to `to`, or -1.
long Steps(const GMetaClass* from, const GMetaClass* to)
{
    // The class itself counts 0 and its direct base 1; an unrelated class, or a null `from`, gives
    // -1.
    long n = 0;
    for (const GMetaClass* m = from; m; m = m->getBaseDerivedFrom(), ++n)
        if (m == to)
            return n;
    return -1;
}
} // namespace

AcceptDropMeta::AcceptDropMeta(const GMetaClass* contents, const AcceptDropTable* table)
    : m_contents(contents), m_table(table)
{
    DropRules().emplace(contents, this);
}

AcceptDropMeta::~AcceptDropMeta()
{
    auto range = DropRules().equal_range(m_contents);
    // Erasing by key would also remove other rules for the same class, so the entry is found by
    // its pointer. The loop must end after erase, which invalidates the iterator.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == this)
        {
            DropRules().erase(it);
            break;
        }
}

// Matches the exact class only; a rule for a base class is not found for a derived one.
const AcceptDropMeta* AcceptDropMeta::Find(const GMetaClass* contents)
{
    auto it = DropRules().find(contents);
    return it == DropRules().end() ? nullptr : it->second;
}

AcceptDropMeta::CouldAcceptType AcceptDropMeta::can_accept(const GMetaClass* dropped,
                                                           bool extended) const
{
    if (!dropped)
        return Refused;
    if (!m_table)
        return NoRule;
    // The first deciding row wins, so order matters, and a row with null meta ends the table. For
    // a class D derived from B, the rows (B, 2), (D, 0) refuse D; in the reverse order they accept
    // it. Kind 1 without `extended` decides nothing and the search goes on.
    for (const AcceptDropTable* row = m_table; row->meta; ++row)
    {
        if (Steps(dropped, row->meta) < 0)
            continue;
        if (row->kind == 0 || (row->kind == 1 && extended))
            return Accepted;
        if (row->kind == 2)
            return Refused;
    }
    return NoRule;
}

// Here the nearest class decides, not the row order: with the rows (B, 2), (D, 0), a dropped D has
// accept 0 and refuse 1, giving 0, though can_accept refuses it.
unsigned AcceptDropMeta::distance_to(const GMetaClass* dropped, bool extended) const
{
    if (!m_table || !dropped)
        return 0xFFFFFFFFu;
    long accept = -1, refuse = -1;
    for (const AcceptDropTable* row = m_table; row->meta; ++row)
    {
        const long steps = Steps(dropped, row->meta);
        if (steps < 0)
            continue;
        if (row->kind == 0 || (row->kind == 1 && extended))
            accept = accept < 0 ? steps : std::min(accept, steps);
        else if (row->kind == 2)
            refuse = refuse < 0 ? steps : std::min(refuse, steps);
    }
    // On equal distances the refusal wins. The value for no acceptance is the largest 32-bit
    // number, so it loses any search for the smallest distance.
    if (accept >= 0 && (refuse < 0 || accept < refuse))
        return unsigned(accept);
    return 0xFFFFFFFFu;
}
