/*
 * Shows a library entry in the properties editor as a node with pages for its icon, its movie and,
 * where it can be written, the stored object itself. A click in a library viewer reaches
 * ODB_PE_Extension, which runs one undoable step: it puts the object read from the library into
 * the shared editable_property and then selects the entry. ODBObjectPropertiesHandler builds its
 * sub-handler from that shared object, so the assignment has to come before the nodes are
 * collected. Icons are stored at once, movies when the handler takes the page's data, and the
 * object on its page's save button.
 */
#include "app/browsers/LibraryObjectPages.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/GObjectLibraryViewer.h"
#include "app/editor/PropertiesEditor.h"
#include "app/viewports/SelectionCommands.h"
#include "base/GFile.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/objectdb/ODBAttributes.h"
#include "gui/objectdb/ODBPlacement.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "platform/vfw.h"
#include "platform/windows_ui.h"
#include "scene3d/selection/ObjectSelector.h"

#include <memory>

G_IMPLEMENT_META(ODBMediatorMainHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(ODBMediatorIconHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(ODBMediatorMovieHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(ODBObjectPropertiesHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(ODB_PE_Extension, PE_Extension, &g_hAppModule)
APP_ACTION_IMPLEMENT(AssignODBPropertyCommand, GeneralCommand)

IMPLEMENT_DYNAMIC(ODBIconPage, PEPage)
IMPLEMENT_DYNAMIC(ODBMoviePage, PEPage)
IMPLEMENT_DYNAMIC(ODBObjectPropertiesPage, PEPage)

TGPointer<GObject> ODBObjectPropertiesHandler::editable_property;

namespace
{
// A static object, so the main handler is registered for mediators before any editor can ask for
// one.
const GEditorRegistrator gLibraryEntryEditor(&ODBMediatorMainHandler::gMetaClass_,
                                             &ODB_Mediator::gMetaClass_);

GString LibraryPageString(UINT id)
{
    return GString(g_hAppModule, id);
}

/// The handler's object as a mediator that belongs to a library, or null.
ODB_Mediator* LibraryEntryOf(const GEditorHandler& handler)
{
    // A mediator without a database counts as no entry, so callers can use get_DB() on the result
    // without another check.
    auto* mediator = g_cast<ODB_Mediator>(handler.get_object());
    return mediator && mediator->get_DB() ? mediator : nullptr;
}

// Accepts null, so pages can pass their mediator unchecked.
bool WritableEntry(const ODB_Mediator* mediator)
{
    return mediator && mediator->get_DB() && mediator->get_DB()->is_writable();
}

/// A reference's target library opens for writing too; true for any other
/// entry.
bool ReferencedLibraryWritable(ODB_Mediator& mediator)
{
    auto* reference = g_cast<ODB_ReferenceToObject>(&mediator);
    if (!reference)
        return true;
    const GFile target = reference->get_referenced_DB_filename();
    // Opening for reading and writing is itself the test; the probe is local and lives only for
    // this call. A target that cannot be opened gives false.
    ObjectDatabase probe(target.c_str(), IO_ReadWrite);
    return probe.is_open() && probe.is_writable();
}

/// The stored movie's name of the entry; empty without one.
GString StoredMovieName(ODB_Mediator& mediator)
{
    // The attribute belongs to the caller and is deleted on return, so the name is handed back by
    // value.
    std::unique_ptr<ODB_ObjectAttribute> attribute(
        mediator.get_attribute(&ODB_MovieAttribute::gMetaClass_));
    auto* movie = g_cast<ODB_MovieAttribute>(attribute.get());
    return movie ? movie->get_movie_name(true) : GString();
}
} // namespace

// ---------------------------------------------------------------- the entry's node

CString ODBMediatorMainHandler::get_caption()
{
    auto* mediator = g_cast<ODB_Mediator>(get_object());
    return mediator ? CString(mediator->get_DB_key().c_str()) : CString();
}

// The icon and movie nodes are there for every entry, even in a read-only library. The object's
// node needs a writable entry, a writable target if the entry is a reference, and a selected
// mediator.
void ODBMediatorMainHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    children.insert(new ODBMediatorIconHandler);
    children.insert(new ODBMediatorMovieHandler);
    auto* mediator = g_cast<ODB_Mediator>(get_object());
    if (WritableEntry(mediator) && ReferencedLibraryWritable(*mediator))
    {
        ObjectSelector* selector = ObjectSelector::Get();
        if (auto* selected =
                selector ? g_cast<ODB_Mediator>(selector->get_selected_object(false)) : nullptr)
        {
            auto* properties = new ODBObjectPropertiesHandler;
            properties->set_object(selected);
            // Builds the sub-handler from editable_property now, so that it exists when the new
            // node is asked for its own subnodes.
            properties->edit_properties_of_object();
            children.insert(properties);
        }
    }
    GEditorHandler::collect_subnodes(children);
}

// ---------------------------------------------------------------- icon

PEPage* ODBMediatorIconHandler::get_editor(CWnd* parent)
{
    auto* page = new ODBIconPage(parent);
    if (!page->Create(g_hAppModule, IDD_LIB_ICON_PAGE, parent))
    {
        // Without a window the page is of no use, and the caller gets only null, so it is deleted
        // here.
        delete page;
        return nullptr;
    }
    return page;
}

int ODBMediatorIconHandler::get_data(PEPage& page)
{
    // "Load" stores the icon at once: nothing to take from the page.
    return LibraryEntryOf(*this) ? GEditorHandler::get_data(page) : 0;
}

void ODBMediatorIconHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<ODBIconPage*>(&base);
    if (!page)
        return;
    ODB_Mediator* mediator = LibraryEntryOf(*this);
    // Set before the early return, so that a page whose entry is gone holds null and its buttons
    // do nothing.
    page->mediator = mediator;
    if (!mediator)
        return;
    page->show_icon(mediator->get_icon());
    GEditorHandler::set_data(base);
}

BEGIN_MESSAGE_MAP(ODBIconPage, PEPage)
ON_BN_CLICKED(IDC_LIB_LOAD, OnLoad)
ON_BN_CLICKED(IDC_LIB_SAVE, OnSave)
END_MESSAGE_MAP()

ODBIconPage::ODBIconPage(CWnd* parent) : PEPage(IDD_LIB_ICON_PAGE, parent) {}

ODBIconPage::~ODBIconPage() = default;

void ODBIconPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // Data is exchanged many times, but a control may be attached to its window only once.
    if (!m_bound)
    {
        DDX_Control(dx, IDC_LIB_ICON, m_view);
        DDX_Control(dx, IDC_LIB_LOAD, m_load);
        m_view.set_draw_type(GPixelMapView::Proportional);
        m_bound = true;
    }
    // Loading changes the entry, so its button follows the library's write state; saving to a file
    // only reads and stays enabled.
    if (!dx->m_bSaveAndValidate)
        m_load.EnableWindow(WritableEntry(mediator));
}

void ODBIconPage::show_icon(const PixelMap* icon)
{
    if (!m_view.GetSafeHwnd())
        return;
    // The view gets a copy, so the caller's picture stays its own; null empties the view.
    m_view.set_map(icon ? new PixelMap(*icon) : nullptr, true);
    m_view.Invalidate();
}

bool ODBIconPage::set_icon(PixelMap* loaded)
{
    // Takes ownership first, so the loaded picture is freed on every path, also when the entry
    // refuses it. Null, when nothing was loaded, ends in false.
    const std::unique_ptr<PixelMap> picture(loaded);
    if (!picture || !WritableEntry(mediator))
        return false;
    // The icon is requested at 64 x 64, the side the library viewer uses for its list.
    PixelMap* icon = PixelMapTools::Resize(*picture, GObjectLibraryViewer::IconSide,
                                           GObjectLibraryViewer::IconSide, false);
    if (!icon)
        return false;
    // show_icon copies the picture, so the same one can then go to the mediator; it is not deleted
    // here.
    show_icon(icon);
    mediator->set_icon(icon);
    return true;
}

void ODBIconPage::OnLoad()
{
    // Checked before the file dialog, so that the user is not asked for a picture that set_icon
    // would refuse.
    if (!WritableEntry(mediator))
        return;
    GFile name;
    set_icon(GStandardDialog::LoadPixelMap(LibraryPageString(IDS_LIB_LOAD_ICON).c_str(), &name));
}

void ODBIconPage::OnSave()
{
    PixelMap* icon = mediator ? mediator->get_icon() : nullptr;
    if (!icon)
        return;
    GFile file;
    GStandardDialog::SavePixelMap(LibraryPageString(IDS_LIB_SAVE_ICON).c_str(), icon, file);
}

// ---------------------------------------------------------------- movie

PEPage* ODBMediatorMovieHandler::get_editor(CWnd* parent)
{
    auto* page = new ODBMoviePage(parent);
    if (!page->Create(g_hAppModule, IDD_LIB_MOVIE_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void ODBMediatorMovieHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<ODBMoviePage*>(&base);
    if (!page)
        return;
    ODB_Mediator* mediator = LibraryEntryOf(*this);
    page->mediator = mediator;
    if (!mediator)
        return;
    // Filled before the base call, so that a transfer to the window made there finds the name to
    // open.
    page->movie_name = StoredMovieName(*mediator);
    GEditorHandler::set_data(base);
}

int ODBMediatorMovieHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<ODBMoviePage*>(&base);
    ODB_Mediator* mediator = LibraryEntryOf(*this);
    if (!page || !mediator || !GEditorHandler::get_data(base))
        return 0;
    // An unchanged name writes nothing, so merely looking at the page leaves the library alone.
    if (StoredMovieName(*mediator) == page->movie_name)
        return 1;
    std::unique_ptr<ODB_ObjectAttribute> attribute(
        mediator->get_attribute(&ODB_MovieAttribute::gMetaClass_));
    auto* movie = g_cast<ODB_MovieAttribute>(attribute.get());
    if (!page->movie_name.isEmpty())
    {
        if (!movie)
        {
            attribute.reset(new ODB_MovieAttribute);
            movie = static_cast<ODB_MovieAttribute*>(attribute.get());
            // A new attribute is attached to the entry before it receives its movie. The
            // unique_ptr keeps owning it, exactly as it owns one fetched from the mediator.
            mediator->set_attribute(movie, false);
        }
        movie->set_movie(page->movie_name.c_str());
    }
    else
    {
        // An empty name means no movie: the attribute is cleared while it is still at hand, then
        // removed from the entry.
        if (movie)
            movie->set_movie(nullptr);
        mediator->remove_attribute(&ODB_MovieAttribute::gMetaClass_);
    }
    return 1;
}

BEGIN_MESSAGE_MAP(ODBMoviePage, PEPage)
ON_BN_CLICKED(IDC_LIB_LOAD, OnLoad)
ON_BN_CLICKED(IDC_LIB_SAVE, OnSave)
ON_WM_DESTROY()
END_MESSAGE_MAP()

ODBMoviePage::ODBMoviePage(CWnd* parent) : PEPage(IDD_LIB_MOVIE_PAGE, parent) {}

ODBMoviePage::~ODBMoviePage() = default;

BOOL ODBMoviePage::OnInitDialog()
{
    // Creation can fail; the other methods therefore test m_movie, and the page works on without a
    // player.
    m_movie = MCIWndCreate(m_hWnd, AfxGetInstanceHandle(), kMovieWindowStyle, nullptr);
    if (m_movie)
    {
        MCIWndSetRepeat(m_movie, TRUE);
        // The placeholder from the dialog template only marks the area. Its screen rectangle is
        // converted to the page's client coordinates for the movie window, and then it is
        // destroyed.
        if (CWnd* place = GetDlgItem(IDC_LIB_MOVIE_PLACE))
        {
            CRect area;
            place->GetWindowRect(&area);
            ScreenToClient(&area);
            ::MoveWindow(m_movie, area.left, area.top, area.Width(), area.Height(), TRUE);
            place->DestroyWindow();
        }
    }
    // Called last, so that a data transfer made there already finds the movie window.
    return PEPage::OnInitDialog();
}

void ODBMoviePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    if (!m_bound)
    {
        DDX_Control(dx, IDC_LIB_LOAD, m_load);
        m_bound = true;
    }
    const bool writable = WritableEntry(mediator);
    if (!dx->m_bSaveAndValidate)
        m_load.EnableWindow(writable);
    // Without a player movie_name stays as set_data left it, so get_data sees no change.
    if (!m_movie)
        return;
    if (dx->m_bSaveAndValidate)
    {
        // Zeroed, so that a window without a file yields an empty name, which get_data takes as a
        // removed movie.
        char name[kMaxMovieName] = {};
        MCIWndGetFileName(m_movie, name, kMaxMovieName);
        movie_name = name;
        return;
    }
    // The stored movie opens whether or not the entry is writable; only
    // then are other files refused.
    MCIWndChangeStyles(m_movie, MCIWNDF_NOOPEN, 0);
    if (!movie_name.isEmpty())
        open_movie(movie_name.c_str());
    // The second argument is the mask, the third the value: 0 clears the no-open style for a
    // writable entry, the flag itself sets it for any other.
    MCIWndChangeStyles(m_movie, MCIWNDF_NOOPEN, writable ? 0 : MCIWNDF_NOOPEN);
}

// Starts from the whole client area and cuts off every child window, such as the control bar. With
// a client area of 320 x 240 and a bar from y = 212 to 240, the picture gets 320 x 212.
void ODBMoviePage::fit_movie()
{
    if (!m_movie)
        return;
    RECT dest{};
    ::GetClientRect(m_movie, &dest);
    for (HWND child = ::GetWindow(m_movie, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT))
    {
        RECT bar{};
        ::GetWindowRect(child, &bar);
        ::MapWindowPoints(nullptr, m_movie, reinterpret_cast<POINT*>(&bar), 2);
        RECT rest{};
        // SubtractRect fails when nothing would be left; the last usable area is then kept.
        if (::SubtractRect(&rest, &dest, &bar))
            dest = rest;
    }
    MCIWndPutDest(m_movie, &dest);
}

bool ODBMoviePage::open_movie(const char* file)
{
    if (!m_movie || !file || MCIWndOpen(m_movie, file, 0) != 0)
        return false;
    // Fitted only after opening, as the destination applies to the movie now loaded.
    fit_movie();
    return true;
}

bool ODBMoviePage::save_movie(const char* file)
{
    bool saved = false;
    if (mediator)
    {
        std::unique_ptr<ODB_ObjectAttribute> attribute(
            mediator->get_attribute(&ODB_MovieAttribute::gMetaClass_));
        auto* movie = g_cast<ODB_MovieAttribute>(attribute.get());
        // The movie comes from the entry's attribute, not from the player, so a file just opened
        // but not yet stored is not what gets saved. A missing attribute and a failed extraction
        // end in the same message.
        saved = movie && movie->extract_movie(file);
    }
    if (!saved)
        MsgBox::message_box(LibraryPageString(IDS_LIB_CANNOT_SAVE_MOVIE).c_str(),
                            MsgBox::ErrorFlags);
    return saved;
}

void ODBMoviePage::OnLoad()
{
    if (!mediator)
        return;
    GFile file;
    // Only opens the file in the player; the entry receives it when get_data runs, at the latest
    // in OnDestroy while this is the current page.
    if (MsgBox::FileBox(LibraryPageString(IDS_LIB_MOVIE_FILTER).c_str(),
                        LibraryPageString(IDS_LIB_LOAD_MOVIE).c_str(), file, 0) == 1)
        open_movie(file.c_str());
}

void ODBMoviePage::OnSave()
{
    if (!mediator)
        return;
    GFile file;
    if (MsgBox::FileBox(LibraryPageString(IDS_LIB_MOVIE_FILTER).c_str(),
                        LibraryPageString(IDS_LIB_SAVE_MOVIE).c_str(), file, 1) == 1)
        save_movie(file.c_str());
}

void ODBMoviePage::OnDestroy()
{
    // Leaving the page stores the movie it shows.
    PropertiesEditor* editor = get_editor();
    if (GEditorHandler* handler = get_handler();
        handler && editor && editor->get_current_page() == this)
        handler->get_data(*this);
    PEPage::OnDestroy();
    // The player closes only after the handler has taken its data, because the movie's file name
    // is read from this window.
    if (m_movie)
        ::SendMessage(m_movie, WM_CLOSE, 0, 0);
    m_movie = nullptr;
}

// ---------------------------------------------------------------- the stored object's pages

ODBObjectPropertiesHandler::~ODBObjectPropertiesHandler()
{
    // The sub-handler is this handler's own until collect_subnodes has put it into a collection;
    // after that, deleting it here would free it twice.
    if (!m_handedOver)
        delete m_sub.get();
}

void ODBObjectPropertiesHandler::reset_editable_property()
{
    editable_property = nullptr;
}

PEPage* ODBObjectPropertiesHandler::get_editor(CWnd* parent)
{
    auto* page = new ODBObjectPropertiesPage(this, parent);
    if (!page->Create(g_hAppModule, IDD_LIB_OBJECT_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

// Works once: a second call keeps the existing sub-handler. With no object in editable_property
// the user gets a message and the node stays without subnodes.
void ODBObjectPropertiesHandler::edit_properties_of_object()
{
    if (m_sub)
        return;
    if (GObject* object = editable_property.get())
        m_sub = GEditorHandler::CreateEditorHandlerFor(object);
    else
        MsgBox::message_box(LibraryPageString(IDS_LIB_CANNOT_READ_OBJECT).c_str(),
                            MsgBox::ErrorFlags);
}

void ODBObjectPropertiesHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // Handed over a single time, since a second insertion would give the same handler to two
    // collections.
    if (m_sub && !m_handedOver)
    {
        children.insert(m_sub.get());
        m_handedOver = true;
    }
    GEditorHandler::collect_subnodes(children);
}

bool ODBObjectPropertiesHandler::store_object_to_library()
{
    GEditorHandler* sub = m_sub.get();
    if (!sub)
        return false;
    // An in-place editor saves its own place; one that was given none is
    // stored into the entry as any other object.
    auto* own =
        static_cast<ODBObjectInPlaceEditor*>(sub->cast_to_(ODBObjectInPlaceEditor::gTypeInfo_));
    // An editor with a place of its own decides the result alone; the entry below is then not
    // touched.
    if (own && !own->object_location().is_empty())
        return own->save_object();
    ODB_Mediator* mediator = LibraryEntryOf(*this);
    if (!mediator || !sub->get_object())
        return false;
    // Database and resource name are the same pair by which entry_clicked reads the object, so the
    // edited one is stored under the entry's name.
    GObjectPlace place(new ODB_ObjectPlacement(*mediator->get_DB(), mediator->get_DB_resname()));
    return place.put(sub->get_object(), false);
}

BEGIN_MESSAGE_MAP(ODBObjectPropertiesPage, PEPage)
ON_BN_CLICKED(IDC_LIB_SAVE_CHANGES, OnSaveChanges)
END_MESSAGE_MAP()

ODBObjectPropertiesPage::ODBObjectPropertiesPage(ODBObjectPropertiesHandler* owner, CWnd* parent)
    : PEPage(IDD_LIB_OBJECT_PAGE, parent), handler(owner)
{
}

void ODBObjectPropertiesPage::OnSaveChanges()
{
    if (handler)
        handler->store_object_to_library();
}

// ---------------------------------------------------------------- the editor's extension

ODB_PE_Extension::ODB_PE_Extension()
{
    // Registered for every reason, with this object as data. The destructor has to pass the same
    // three values, or the call-back would reach a deleted extension.
    ResourceFile::RegisterCallback(GAnyReason, &LibraryCallBack, this);
}

ODB_PE_Extension::~ODB_PE_Extension()
{
    ResourceFile::UnRegisterCallback(GAnyReason, &LibraryCallBack, this);
}

// Reads the entry's object and makes it the edited one. Returns false, with nothing changed, when
// there is no selector, no selector item for the mediator or no database.
bool ODB_PE_Extension::entry_clicked(ODB_Mediator& mediator)
{
    ObjectSelector* selector = ObjectSelector::Get();
    ObjectSelectorItem* item = selector ? CreateObjectSelectorItemFor(&mediator) : nullptr;
    if (!item || !mediator.get_DB())
        return false;
    auto* assign = new AssignODBPropertyCommand;
    assign->Set(ODBObjectPropertiesHandler::editable_property.get(),
                mediator.get_DB()->get_object(mediator.get_DB_resname()));
    auto* step = new GeneralCommand;
    // The assignment goes in before the selection, so that nodes built for the newly selected
    // entry find its object and not the previous one. Being one step, both are undone together.
    step->insert(assign);
    // A click on the entry already selected reads its object afresh but adds no second selection.
    if (selector->get_selected_item(false) != item)
    {
        auto* select = new SelectionCommand;
        select->Set(item, SelectionCommand::NewSelection);
        step->insert(select);
    }
    return step->Do();
}

void ODB_PE_Extension::LibraryCallBack(GCallBackReason reason, void* info, void* data)
{
    auto* self = static_cast<ODB_PE_Extension*>(data);
    PropertiesEditor* editor = self->live_editor();
    // One step per click: only the main editor's extension acts.
    if (!editor || editor != PropertiesEditor::get_editor() || !self->on_editor_thread())
        return;
    // The type behind info depends on the reason: a LibraryViewerNotice for clicks, a
    // ResourceFileNotice for renaming. Each branch may cast only to its own.
    if (reason == GObjectLibraryViewer::Reason_ItemClicked)
    {
        auto* notice = static_cast<LibraryViewerNotice*>(info);
        if (auto* mediator = notice ? static_cast<ODB_Mediator*>(notice->subject) : nullptr)
            self->entry_clicked(*mediator);
    }
    else if (reason == ResourceFile::Reason_ItemRenamed)
    {
        auto* notice = static_cast<ResourceFileNotice*>(info);
        auto* shown = g_cast<ODB_Mediator>(editor->get_current_object());
        // The mediator already carries the new name at this point: after "Box" became "Cube" it
        // answers "Cube". Comparing the server too keeps an entry of the same name in another
        // library from matching.
        if (notice && shown && shown->get_DB() && shown->get_DB()->get_server() == notice->server &&
            shown->get_DB_resname() == notice->new_name)
        {
            editor->set_caption(shown->get_DB_key().c_str());
            self->need_update_page();
        }
    }
    else if (reason == ResourceFile::Reason_ItemRemoved)
    {
        // The shown entry went with its mediator.
        if (!editor->get_current_object() &&
            g_cast<ODBMediatorMainHandler>(editor->get_root_handler()))
            editor->reset_object();
    }
}

// ---------------------------------------------------------------- the command

AssignODBPropertyCommand::AssignODBPropertyCommand()
{
    SetEnableUndo(true);
    set_mask(kUpdateMask);
}

AssignODBPropertyCommand::~AssignODBPropertyCommand()
{
    // The object this command no longer needs is the old one while the command is done, and the
    // new one if it was undone or never run.
    GObject* unused = isDone() ? m_old.get() : m_new.get();
    // Null is normal, as the first click has no previous object. The object still being edited is
    // spared, whichever side it is on.
    if (unused && unused != ODBObjectPropertiesHandler::editable_property.get())
        unused->condemn();
}

void AssignODBPropertyCommand::Set(GObject* oldObject, GObject* newObject)
{
    // Both objects are fixed before the command runs; undo and redo then only switch between them.
    m_old = oldObject;
    m_new = newObject;
}

bool AssignODBPropertyCommand::execute_command()
{
    // Only the shared pointer changes. The previous object is neither copied nor deleted, which
    // lets Undo bring it back with the edits made to it.
    ODBObjectPropertiesHandler::editable_property = m_new.get();
    return true;
}

bool AssignODBPropertyCommand::Undo()
{
    ODBObjectPropertiesHandler::editable_property = m_old.get();
    return GeneralCommand::Undo();
}

bool AssignODBPropertyCommand::Redo()
{
    // The same assignment as the first run; the library is not read again.
    execute_command();
    return GeneralCommand::Redo();
}
