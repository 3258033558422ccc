/*
 * Supplies the common behaviour of the handlers that present objects as nodes in a properties
 * editor. A handler is built from the class registered for an object, is given that object, and
 * gets its children when fill_subnodes calls the virtual collect_subnodes. Commands it does not
 * handle climb through its parents, while page, toolbar and tree item are reached through the
 * editor that owns it. The preview window, the last previewed object and the visited places are
 * shared by all handlers. Many virtual methods give neutral answers here for derived classes to
 * replace.
 */
#include "app/editor/GEditorHandler.h"
#include "app/commands/ObjectLabels.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/LightCommands.h"
#include "app/editor/EditorNodes.h"
#include "app/editor/PEPage.h"
#include "app/editor/PreviewViewPort.h"
#include "app/editor/PropertiesEditor.h"
#include "gui/GMfcHelpers.h"
#include "gui/NamesMapper.h"
#include "platform/commctrl.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace
{
/// The size of a new preview window.
constexpr int kPreviewSize = 100;

/// Which node (object and handler class) the user looked at, oldest first.
struct VisitedPlace
{
    // Reads null once the object is gone; such an entry stays in the list until RecordVisitedPlace
    // sweeps it out.
    GPointer object;
    const GMetaClass* handlerClass;
};

std::vector<VisitedPlace>& VisitedPlaces()
{
    static std::vector<VisitedPlace> places;
    return places;
}

TGPointer<GProjection>& PreviewWindow()
{
    // Does not keep the window alive: when it reads null, GetPreviewWnd takes it that there is no
    // window and can create a new one.
    static TGPointer<GProjection> window;
    return window;
}

GPointer& LastPreviewed()
{
    static GPointer object;
    return object;
}

HMENU LoadMenuFrom(HINSTANCE module, unsigned id)
{
    return module ? ::LoadMenuA(module, MAKEINTRESOURCE(id)) : nullptr;
}

HMENU LoadMenuFromChain(unsigned id)
{
    // The MFC lookup names the module in the resource chain that holds this menu, so it may come
    // from another module than the handler's.
    return LoadMenuFrom(AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_MENU), id);
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The text must be longer than the ending, so stripping the ending never leaves an empty word.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
} // namespace

// Turns a class name into words by dropping a leading G and one handler ending:
// "GLightEditorHandler" becomes "Light" before NamesMapper spaces it. The G goes only before
// another capital, so "Group" stays whole. A null name is treated as empty text.
CString GEditorHandler::ReadableClassName(const char* name)
{
    std::string word = name ? name : "";
    if (word.size() > 1 && word[0] == 'G' && std::isupper((unsigned char)word[1]))
        word.erase(0, 1);
    // The longer ending has to come first, or "LightEditorHandler" would lose only "Handler" and
    // read "LightEditor". "EditorHandler" alone is not longer than the first ending, so it falls
    // to the second and gives "Editor".
    for (const char* end : {"EditorHandler", "Handler"})
        if (EndsWith(word, end))
        {
            word.erase(word.size() - std::strlen(end));
            break;
        }
    return NamesMapper::ReadableText(word.c_str());
}

G_IMPLEMENT_META(GEditorHandler, GObject, &g_hAppModule)

BEGIN_MESSAGE_MAP(GEditorHandler, CCmdTarget)
ON_UPDATE_COMMAND_UI(ID_PE_TURN_OFF, OnUpdatePeTurnoff)
ON_UPDATE_COMMAND_UI(ID_PE_COPY, OnUpdatePeCopy)
ON_UPDATE_COMMAND_UI(ID_PE_REPLACE, OnUpdatePeModificationCommands)
ON_UPDATE_COMMAND_UI(ID_PE_SHOW_PREVIEW, OnUpdatePeModificationCommands)
ON_UPDATE_COMMAND_UI(ID_PE_ADD, OnUpdatePeModificationCommands)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE, OnUpdatePeModificationCommands)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE_CHILD, OnUpdatePeModificationCommands)
END_MESSAGE_MAP()

GEditorHandler::GEditorHandler() = default;

GEditorHandler::~GEditorHandler()
{
    // Destroying the list also deletes the child handlers it owns, and through their destructors
    // the whole subtree.
    if (m_children)
        GStreamable::destroy(m_children);
    m_children = nullptr;
}

// ---- what a handler class answers ---------------------------------------------------------

PEPage* MakePlainPage(unsigned dialogId, CWnd* parent)
{
    auto* page = new PEPage(dialogId, parent);
    // On success the page passes to the caller; on failure nobody else holds it, so it is deleted
    // here.
    if (!page->Create(g_hAppModule, dialogId, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void ShowAddedChild(GEditorHandler& parent, GObject& added)
{
    // Recorded before the early return, so the place is remembered even when the parent has no
    // editor or no child nodes yet.
    GEditorHandler::SetLastVisitedPlace(added);
    PropertiesEditor* editor = parent.get_property_editor();
    GEditorHandlerCollection* children = parent.get_subnodes();
    if (!editor || !children)
        return;
    // Matches by identity of the object; the first child that edits it wins. Without a match the
    // current node stays as it is.
    for (long i = 0; i < children->getCount(); ++i)
        if (GEditorHandler* child = children->at(i); child && child->get_object() == &added)
        {
            editor->make_current(child);
            return;
        }
}

bool RemoveFromPreview(G3D_Object* object)
{
    // Passing 0 only asks for the window, so removing an object never opens a preview.
    GProjection* window = object ? GEditorHandler::GetPreviewWnd(0) : nullptr;
    WorldViewPort* port = window ? window->get_viewport() : nullptr;
    if (!port || !port->rendering_list().contains(object))
        return false;
    if (port->rendering_running())
        port->wait_rendering();
    // The whole list is replaced by an empty one, so other objects shown beside this one leave the
    // preview too. Callers must not use a preview object after this returns true.
    port->set_rendering_list(G3D_ObjectListToRender());
    return true;
}

PEPage* GEditorHandler::get_editor(CWnd* parent)
{
    return MakePlainPage(IDD_PE_NO_PROPERTIES, parent);
}

unsigned GEditorHandler::get_menu_idr()
{
    return IDR_PE_DEFAULT_MENU;
}

void GEditorHandler::load_menu(CMenu& menu)
{
    // The old menu is destroyed first, because attaching a new handle would otherwise lose track
    // of it.
    if (menu.GetSafeHmenu())
        menu.DestroyMenu();
    const unsigned id = get_menu_idr();
    // The search goes from specific to general: the handler's own module, the resource chain, then
    // the default menu from the chain and from the application module. If all fail the menu stays
    // without a handle, which callers must test for.
    HMENU loaded = LoadMenuFrom(hinstance(), id);
    if (!loaded)
        loaded = LoadMenuFromChain(id);
    if (!loaded)
        loaded = LoadMenuFromChain(IDR_PE_DEFAULT_MENU);
    if (!loaded)
        loaded = LoadMenuFrom(g_hAppModule, IDR_PE_DEFAULT_MENU);
    if (loaded)
        menu.Attach(loaded);
}

void GEditorHandler::load_toolbar(GToolBarLoader&) {}

int GEditorHandler::get_data(PEPage& page)
{
    // Moves the controls' contents into the page's members; 0 means that the exchange or its
    // validation failed.
    return page.UpdateData(TRUE) ? 1 : 0;
}

void GEditorHandler::set_data(PEPage& page)
{
    page.UpdateData(FALSE);
}

CString GEditorHandler::get_caption()
{
    GObject* object = get_object();
    if (!object)
        return CString();
    // A person reads the object's label, else what its class is.
    if (auto* sceneObject = g_cast<G3D_Object>(object))
        return CString(ObjectLabels::Shown(*sceneObject).c_str());
    return NamesMapper::readable_name_for(object->getMetaClass());
}

void GEditorHandler::modify_caption(CString& caption)
{
    // State 0 reads as on and 1 as off. Any other answer, such as the 2 of the base class, leaves
    // the caption unchanged.
    const int state = turn_off(1);
    if (state != 0 && state != 1)
        return;
    const unsigned id = state == 0 ? IDS_PE_CAPTION_ON : IDS_PE_CAPTION_OFF;
    CString format;
    if (!format.LoadString(id))
        format = state == 0 ? "%s  :ON" : "%s  :OFF";
    // The caption takes the place of "%s"; it is never read as a format.
    const std::string text = format.str();
    // With the format "%s  :ON" and the caption "Lamp", `at` is 0 and the result is "Lamp  :ON";
    // the 2 skips the marker itself. A format without the marker is appended to the caption
    // instead.
    const size_t at = text.find("%s");
    if (at == std::string::npos)
        caption += text.c_str();
    else
        caption = (text.substr(0, at) + caption.str() + text.substr(at + 2)).c_str();
}

void GEditorHandler::map_controls_to_tracks(PEPage&) {}

void GEditorHandler::map_tracks_to_dividers(TrackServiceCollection*) {}

bool GEditorHandler::add_to_track_editor()
{
    return true;
}

void GEditorHandler::set_object(GObject* object)
{
    m_object = object;
}

int GEditorHandler::turn_off(int)
{
    return 2;
}

GEditorHandler* GEditorHandler::candrop(DraggedObjectsIterator& dragged)
{
    // The question climbs until an ancestor overrides this method; past the root the answer is
    // null, meaning that no handler takes the drop.
    GEditorHandler* parent = get_parent();
    return parent ? parent->candrop(dragged) : nullptr;
}

int GEditorHandler::catchdrop(const GMover*)
{
    return 0;
}

void GEditorHandler::catchdrag(GMover&) {}

void GEditorHandler::collect_subnodes(GEditorHandlerCollection&) {}

bool GEditorHandler::edit_object(const GObjectPlace&)
{
    return false;
}

int GEditorHandler::check_before_update(PE_Extension*)
{
    return 1;
}

BOOL GEditorHandler::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The handler's own message map comes first; the parent is asked only about what was not
    // handled here.
    if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    // A request to delete a child concerns the direct parent alone, so it stops here instead of
    // reaching a grandparent, which would take it for one of its own children.
    if (id == ID_PE_DELETE_CHILD)
        return FALSE;
    GEditorHandler* parent = get_parent();
    if (!parent)
        return FALSE;
    // Deleting a node is the parent's work, so the command changes its id on the way up. If C lies
    // under B and B under A, an unhandled ID_PE_DELETE in C reaches B as ID_PE_DELETE_CHILD, and A
    // never sees it.
    return parent->OnCmdMsg(id == ID_PE_DELETE ? UINT(ID_PE_DELETE_CHILD) : id, code, extra,
                            handlerInfo);
}

// ---- finding handlers ---------------------------------------------------------------------

GClassRegistry& GEditorHandler::Registrations()
{
    // Built at the first call, so a registration made during static initialization finds the
    // registry ready.
    static GClassRegistry registry;
    return registry;
}

template class GClassRegistrator<&GEditorHandler::Registrations>;

const GMetaClass* GEditorHandler::SelectEditorClassFor(const GMetaClass* objectClass)
{
    return Registrations().select(objectClass);
}

GEditorHandler* GEditorHandler::CreateEditorHandlerFor(const GMetaClass* objectClass)
{
    return Registrations().build<GEditorHandler>(objectClass);
}

GEditorHandler* GEditorHandler::CreateByClassName(const char* name, GObject* object)
{
    // A null object is allowed: the handler then comes back without one, and the caller has to set
    // it. The caller owns the result.
    GEditorHandler* handler = BuildHandler(GMetaClass::FindByName(name));
    if (handler && object)
        handler->set_object(object);
    return handler;
}

GEditorHandler* GEditorHandler::BuildHandler(const GMetaClass* handlerClass)
{
    GRTTIObject* built = handlerClass ? handlerClass->buildObject() : nullptr;
    auto* handler = dynamic_cast<GEditorHandler*>(built);
    // The class named may build something other than a handler; that object goes back to the class
    // that built it.
    if (built && !handler)
        handlerClass->destroyObject(built);
    return handler;
}

GEditorHandler* GEditorHandler::CreateEditorHandlerFor(const GObject* object)
{
    if (!object)
        return nullptr;
    const GObject* target = object;
    GEditorHandler* handler = CreateEditorHandlerFor(target->getMetaClass());
    // If the handler for X answers that it edits Y, it is deleted and the handler registered for Y
    // is tried, until one edits the very object it was given. At most kMaxRedirections such steps
    // are followed, so handlers that point at each other in a circle end in null instead of an
    // endless loop.
    for (int followed = 0; handler; ++followed)
    {
        handler->set_object(const_cast<GObject*>(target));
        GObject* edited = handler->get_object();
        if (edited == target)
            return handler;
        // The handler edits another object: the one registered for that
        // object takes over, as long as the chain stays short.
        delete handler;
        // A handler that accepts no object also ends the search; it has been deleted already, so
        // nothing leaks.
        if (!edited || followed >= kMaxRedirections)
            return nullptr;
        target = edited;
        handler = CreateEditorHandlerFor(target->getMetaClass());
    }
    return nullptr;
}

// ---- the tree of handlers -----------------------------------------------------------------

CString GEditorHandler::get_node_text()
{
    CString text = NamesMapper::user_name_for(getMetaClass());
    // Without a display name the class reads as words, never as code.
    if (getMetaClass() && std::strcmp(text, getMetaClass()->getName()) == 0)
        text = ReadableClassName(getMetaClass()->getName());
    // The on or off mark is added last, since the comparison above needs the bare name.
    modify_caption(text);
    return text;
}

void GEditorHandler::fill_subnodes()
{
    if (m_children)
        m_children->condemn();
    m_children = new GEditorHandlerCollection(true);
    collect_subnodes(*m_children);
    // Runs backwards because at_remove shifts the later entries down; the indices still to be
    // visited stay valid.
    for (long i = m_children->getCount() - 1; i >= 0; --i)
    {
        GEditorHandler* child = m_children->at(i);
        if (!child)
        {
            m_children->at_remove(i);
            continue;
        }
        // The parent link carries command routing, candrop and is_subobject, so it must be set
        // before a child is used.
        child->set_parent(this);
        // A child that brings no object of its own edits the parent's object, as a node showing
        // one aspect of it does.
        if (!child->get_object())
            child->set_object(get_object());
    }
    // An empty list is dropped, so a filled handler without children has a null m_children.
    if (m_children->isEmpty())
    {
        GStreamable::destroy(m_children);
        m_children = nullptr;
    }
}

void GEditorHandler::free_subnodes()
{
    if (m_children)
        m_children->condemn();
    m_children = nullptr;
}

bool GEditorHandler::is_subobject(const GEditorHandler& handler) const
{
    // True when `handler` is an ancestor of this one, at any depth; a handler is not a subobject
    // of itself.
    for (GEditorHandler* p = get_parent(); p; p = p->get_parent())
        if (p == &handler)
            return true;
    return false;
}

GEditorHandler* GEditorHandler::traverse_handlers_tree(bool (*visit)(GEditorHandler&, void*),
                                                       void* data)
{
    // A visitor that returns false stops the walk, and the handler it stopped at is the result;
    // null means that the whole subtree was visited. A parent is visited before its children, and
    // the children from last to first.
    if (!visit(*this, data))
        return this;
    if (m_children)
        for (long i = m_children->getCount() - 1; i >= 0; --i)
            if (GEditorHandler* child = m_children->at(i))
                if (GEditorHandler* found = child->traverse_handlers_tree(visit, data))
                    return found;
    return nullptr;
}

bool GEditorHandler::can_copy()
{
    CMenu menu;
    load_menu(menu);
    // The menu decides: a handler can copy when the menu chosen by get_menu_idr holds the copy
    // command. The menu is loaded and destroyed on each call.
    const bool found = menu.GetSafeHmenu() && GMfcFindSubMenu(menu.GetSafeHmenu(), ID_PE_COPY);
    if (menu.GetSafeHmenu())
        menu.DestroyMenu();
    return found;
}

// ---- the editor that shows the handler ----------------------------------------------------

PropertiesEditor* GEditorHandler::get_property_editor()
{
    // Looked up anew each time and not stored, so the answer follows the editors as they are now;
    // callers must expect null.
    return PropertiesEditor::find_owner_for(this);
}

PEPage* GEditorHandler::get_active_editor()
{
    PropertiesEditor* editor = get_property_editor();
    return editor ? editor->get_current_page() : nullptr;
}

GEditorHandler* GEditorHandler::get_current_handler()
{
    PropertiesEditor* editor = get_property_editor();
    return editor ? editor->get_current_handler() : nullptr;
}

void GEditorHandler::update_toolbar()
{
    if (PropertiesEditor* editor = get_property_editor())
        editor->update_command_toolbar();
}

void GEditorHandler::update_item_name()
{
    if (!m_item)
        return;
    // The item can be renamed only while the tree control has a window.
    if (PropertiesEditor* editor = get_property_editor())
        if (editor->handler_tree().GetSafeHwnd())
            editor->handler_tree().SetItemText(m_item, get_node_text());
}

void GEditorHandler::refresh_subtree()
{
    if (PropertiesEditor* editor = get_property_editor())
        editor->refresh_subtree_of(this);
}

void GEditorHandler::delayed_refresh_subtree()
{
    if (PropertiesEditor* editor = get_property_editor())
        editor->delayed_refresh_subtree_of(this);
}

void GEditorHandler::expand(bool open)
{
    if (!m_item)
        return;
    if (PropertiesEditor* editor = get_property_editor())
        if (editor->handler_tree().GetSafeHwnd())
            editor->handler_tree().Expand(m_item, open ? TVE_EXPAND : TVE_COLLAPSE);
}

// ---- the preview window -------------------------------------------------------------------

GProjection* GEditorHandler::GetPreviewWnd(int create)
{
    GProjection* window = PreviewWindow().get();
    // With `create` zero the method only reports an existing window; otherwise one is made when
    // none is left.
    if (window || !create)
        return window;
    window = GProjection::CreateFrameWindow(AfxGetMainWnd(), SIZE{kPreviewSize, kPreviewSize},
                                            CameraParameters_Info(), false,
                                            RUNTIME_CLASS(PreviewViewPort), false);
    if (!window)
        return nullptr;
    PreviewWindow() = window;
    if (WorldViewPort* port = window->get_viewport())
    {
        port->pass_events_to_objects(false);
        port->draw_background_color(true);
    }
    return window;
}

void GEditorHandler::draw_preview(bool wait)
{
    GProjection* window = GetPreviewWnd(0);
    WorldViewPort* port = window ? window->get_viewport() : nullptr;
    if (!port)
        return;
    window->BringWindowToTop();
    // Sent and not posted, so the window has handled the redraw request before the wait below
    // begins.
    if (port->GetSafeHwnd())
        port->SendMessage(WorldViewPort::kRedrawMessage, 0, 0);
    if (wait)
        port->wait_rendering();
    // Noted even when the rendering is not awaited, so it names the object last sent to the
    // preview, not one known to be finished. Without a preview window nothing is noted.
    LastPreviewed() = get_object();
}

GObject* GEditorHandler::LastPreviewedObject()
{
    return LastPreviewed().get();
}

// ---- visited places -----------------------------------------------------------------------

void GEditorHandler::RecordVisitedPlace(GObject* object, const GMetaClass* handlerClass)
{
    // Each pair of object and handler class is kept once, with the newest at the end: recording A
    // in the list A, gone, B leaves B, A. Entries of vanished objects are swept out in the same
    // pass, which runs backwards so that erasing does not disturb the indices still to come.
    std::vector<VisitedPlace>& places = VisitedPlaces();
    for (size_t i = places.size(); i-- > 0;)
    {
        GObject* o = places[i].object.get();
        if (!o || (o == object && places[i].handlerClass == handlerClass))
            places.erase(places.begin() + long(i));
    }
    places.push_back(VisitedPlace{GPointer(object), handlerClass});
}

void GEditorHandler::set_last_visited_place()
{
    RecordVisitedPlace(get_object(), getMetaClass());
}

void GEditorHandler::SetLastVisitedPlace(GObject& object)
{
    // No handler exists yet, so the registry names the class. The entry is found again only by a
    // handler of exactly that class.
    RecordVisitedPlace(&object, SelectEditorClassFor(object.getMetaClass()));
}

namespace
{
// A shadow map a command adds is the place the editor shows next.
[[maybe_unused]] const bool kShowsNewShadowMaps =
    (InsShadMapCommand::ShowNext = &GEditorHandler::SetLastVisitedPlace, true);
} // namespace

long GEditorHandler::get_visited_place_index() const
{
    GObject* object = get_object();
    if (!object)
        return -1;
    const std::vector<VisitedPlace>& places = VisitedPlaces();
    // A higher index means a later visit, so handlers can be compared by it. Recording another
    // place can shift the indices, so they should not be kept.
    for (size_t i = places.size(); i-- > 0;)
        if (places[i].object.get() == object && places[i].handlerClass == getMetaClass())
            return long(i);
    return -1;
}

long GEditorHandler::VisitedPlacesCount()
{
    // Also counts entries whose object has gone since the last recording.
    return long(VisitedPlaces().size());
}

// ---- command states -----------------------------------------------------------------------

void GEditorHandler::OnUpdatePeTurnoff(CCmdUI* ui)
{
    const int state = turn_off(1);
    // Only -2 disables the command; the check mark depends on the state separately.
    ui->Enable(state != -2);
    ui->SetCheck(state >= 1 ? 1 : 0);
}

void GEditorHandler::OnUpdatePeCopy(CCmdUI* ui)
{
    PEPage* page = get_active_editor();
    // The tests run from left to right, so the menu is loaded by can_copy only when there is a
    // page and no rendering is under way.
    ui->Enable(page && !ViewPortSettings::RenderingRunning() && can_copy() &&
               page->can_copy_clipboard());
}

void GEditorHandler::OnUpdatePeModificationCommands(CCmdUI* ui)
{
    // Disabling answers the update and ends the routing, so no parent can enable the command
    // during a rendering. Otherwise the update goes on to the parents, whose own handlers settle
    // the state.
    if (ViewPortSettings::RenderingRunning())
        ui->Enable(FALSE);
    else
        ui->ContinueRouting();
}

// ---- the child list, the copy/paste handler, registrations -------------------------------

GEditorHandlerCollection::GEditorHandlerCollection(bool owning) : GCollection(2, 2, owning) {}

GEditorHandlerCollection::~GEditorHandlerCollection()
{
    // Has to happen in this destructor: in the base destructor the override of freeItem would no
    // longer be reached.
    shut_down();
}

void GEditorHandlerCollection::freeItem(void* item)
{
    // The collection stores untyped pointers, so the cast is needed for the handler's destructor
    // to run.
    delete static_cast<GEditorHandler*>(item);
}

unsigned CopyPasteHandler::get_menu_idr()
{
    return IDR_PE_COPY_PASTE_MENU;
}
