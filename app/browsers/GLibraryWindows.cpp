/*
 * Builds the object library browser out of nested windows: a main window splits into two
 * explorers, and each explorer splits into a folder tree and a library window that holds a stack
 * of viewers, the one at index 0 being shown. Commands climb from the tree to its library window,
 * which asks its active viewer first. Changes come back the other way, as ResourceFile callbacks
 * that bring trees and title up to date, so most tree edits only tell the viewer and wait for the
 * notice. Open libraries are kept through save and load on streams, while splitter sizes go
 * separately through Serialize on an archive.
 */
#include "app/browsers/GLibraryWindows.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"
#include "app/browsers/GObjectLibraryViewer.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/GObjectPlace.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/mfc/afxcmd.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/afxfile.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kLibraryMenuOffset = 5;

// Reads a text from the string resources of this module.
GString LibraryWindowString(UINT id)
{
    return GString(g_hAppModule, id);
}

/// The popup of `menu` (at any depth) that holds the command, and its
/// position there.
CMenu* LibraryPopupHolding(CMenu* menu, UINT id, int* position)
{
    if (!menu)
        return nullptr;
    const int n = int(menu->GetMenuItemCount());
    for (int i = 0; i < n; ++i)
    {
        // An entry that opens a submenu has no command id of its own, so it does not match here
        // and is searched through the recursion below. A plain entry has no submenu, and the null
        // check at the top ends that branch. When nothing is found, position is left untouched.
        if (menu->GetMenuItemID(i) == id)
        {
            *position = i;
            return menu;
        }
        if (CMenu* found = LibraryPopupHolding(menu->GetSubMenu(i), id, position))
            return found;
    }
    return nullptr;
}

/// The parent of a popup inside `menu`, and the popup's position there.
CMenu* LibraryParentOf(CMenu* menu, HMENU popup, int* position)
{
    if (!menu)
        return nullptr;
    const int n = int(menu->GetMenuItemCount());
    for (int i = 0; i < n; ++i)
        if (CMenu* sub = menu->GetSubMenu(i))
        {
            // The native handle identifies the popup, since the CMenu objects around it may differ
            // from call to call.
            if (sub->GetSafeHmenu() == popup)
            {
                *position = i;
                return menu;
            }
            if (CMenu* found = LibraryParentOf(sub, popup, position))
                return found;
        }
    return nullptr;
}

// Tells whether a message asks for the context menu. F10 is a system key and usually comes as
// WM_SYSKEYDOWN, so both key messages are tested; the high bit of GetKeyState means that Shift is
// down.
bool LibraryContextKey(const MSG* msg)
{
    if (msg->message == WM_CONTEXTMENU)
        return true;
    return (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_F10 &&
           (::GetKeyState(VK_SHIFT) & 0x8000);
}

/// The point of a context menu opened from the keyboard.
CPoint LibraryKeyboardMenuPoint(CWnd& wnd)
{
    CPoint at(kLibraryMenuOffset, kLibraryMenuOffset);
    wnd.ClientToScreen(&at);
    return at;
}

/// Fits the first child splitter of a window to its client area.
void LibraryFitSplitter(CWnd& owner, CSplitterWnd& splitter, UINT type, int cx, int cy)
{
    // A minimized window reports an empty client area; fitting to it would squeeze the panes.
    if (type == SIZE_MINIMIZED || cx <= 0 || cy <= 0 || !splitter.GetSafeHwnd())
        return;
    splitter.MoveWindow(0, 0, cx, cy);
    (void)owner;
}

void LibraryFillBackground(CWnd& wnd, CDC* dc)
{
    // The brush belongs to the system and must not be deleted.
    CRect client;
    wnd.GetClientRect(&client);
    ::FillRect(dc->GetSafeHdc(), &client, ::GetSysColorBrush(COLOR_WINDOW));
}
} // namespace

// ---------------------------------------------------------------- library window

IMPLEMENT_DYNCREATE(GLibraryWindow, CWnd)

BEGIN_MESSAGE_MAP(GLibraryWindow, CWnd)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_CONTEXTMENU()
ON_WM_RBUTTONUP()
ON_WM_LBUTTONDOWN()
ON_WM_INITMENUPOPUP()
ON_COMMAND(GLibraryWindow::CmdNew, OnODBNew)
ON_COMMAND(GLibraryWindow::CmdOpen, OnODBOpen)
ON_COMMAND(GLibraryWindow::CmdClose, OnODBClose)
ON_UPDATE_COMMAND_UI(GLibraryWindow::CmdClose, OnUpdateODBClose)
ON_COMMAND(GLibraryWindow::CmdTreeNew, OnODBNew)
ON_COMMAND(GLibraryWindow::CmdTreeOpen, OnODBOpen)
ON_COMMAND(GLibraryWindow::CmdTreeClose, OnODBClose)
ON_UPDATE_COMMAND_UI(GLibraryWindow::CmdTreeClose, OnUpdateODBClose)
ON_COMMAND_RANGE(GLibraryWindow::CmdFirstViewer,
                 GLibraryWindow::CmdFirstViewer + GObjectLibraryViewer::MenuRange - 1,
                 OnActivateViewer)
END_MESSAGE_MAP()

GLibraryWindow::GLibraryWindow()
{
    // Makes one object of each class derived from ODBCreator and keeps it for the life of the
    // window. An object that turns out to be of another kind is handed back to its class. The
    // order matters: BuildContextMenu numbers the creator commands by position in m_creators.
    GClassDictionary classes;
    ODBCreator::gMetaClass_.getDerivedClasses(classes, true);
    for (int i = 0; i < classes.getCount(); ++i)
    {
        GRTTIObject* made = classes.at(i)->buildObject();
        if (auto* creator = g_cast<ODBCreator>(made))
            m_creators.push_back(creator);
        else if (made)
            classes.at(i)->destroyObject(made);
    }
}

GLibraryWindow::~GLibraryWindow()
{
    // The list owns its viewers, whether or not they have a window.
    for (GObjectLibraryViewer* viewer : m_viewers)
        delete viewer;
    m_viewers.clear();
    for (ODBCreator* creator : m_creators)
        delete creator;
}

GObjectLibraryViewer* GLibraryWindow::getViewer(int index) const
{
    // An index out of range gives null, which covers a menu command whose viewer is no longer
    // there.
    return index >= 0 && index < getViewerCount() ? m_viewers[size_t(index)] : nullptr;
}

int GLibraryWindow::findViewerIndex(GObjectLibraryViewer* viewer) const
{
    auto at = std::find(m_viewers.begin(), m_viewers.end(), viewer);
    return at == m_viewers.end() ? -1 : int(at - m_viewers.begin());
}

// Opens a library, or finds the viewer that already shows it, and activates that viewer. The
// database opened first serves to test the file, to clear a new one and to compare servers; the
// viewer then opens the file for itself. Returns null when the file does not open or the viewer's
// window cannot be made. With ask false a failure to open is silent, as load needs for libraries
// that are gone.
GObjectLibraryViewer* GLibraryWindow::openODBFile(const char* name, int mode, bool ask, bool create)
{
    GFile file(name ? name : "");
    auto database = std::make_unique<ObjectDatabase>(file.c_str(), mode);
    // Each round lets the user point to another place for the file, until it opens or the question
    // is declined. A new library is not asked about.
    while (!database->is_open() && !create && ask)
    {
        if (!GObjectFilePlacement::s_AskFunction || !GObjectFilePlacement::s_AskFunction(file))
            break;
        file.expand();
        database = std::make_unique<ObjectDatabase>(file.c_str(), mode);
    }
    if (!database->is_open())
    {
        if (ask)
            MsgBox::message_box(
                GString::Format(LibraryWindowString(IDS_LIB_CANNOT_OPEN).c_str(), file.c_str())
                    .c_str(),
                MsgBox::ErrorFlags);
        return nullptr;
    }
    // This clears whatever the name opened, so an existing file loses its contents. The overwrite
    // prompt in onOpen comes before it.
    if (create)
    {
        database->empty();
        database->pack();
    }
    GObjectLibraryViewer* result = nullptr;
    // Two viewers on one file would share a server, so an equal server means that the library is
    // already open here. That viewer is reused as it stands, and mode is not applied to it.
    for (GObjectLibraryViewer* viewer : m_viewers)
        if (viewer->get_server() == database->get_server())
            result = viewer;
    if (!result)
    {
        auto viewer = std::make_unique<GObjectLibraryViewer>();
        CRect client;
        if (GetSafeHwnd())
            GetClientRect(&client);
        // Created hidden, because bringViewerTo decides by position which viewer shows. If the
        // window fails, the unique_ptr deletes the viewer, which is not in the list yet.
        if (GetSafeHwnd() && !viewer->Create(m_viewerStyle & ~WS_VISIBLE, client, this, 0))
            return nullptr;
        viewer->open(file.c_str(), mode);
        result = viewer.release();
        m_viewers.push_back(result);
    }
    // Held until here so that its server is still there for the comparison and while the viewer
    // opens the file.
    database.reset();
    activateViewer(result);
    return result;
}

// Moves a viewer within the stack and shows the one in front. With A, B, C open, bringing C to 0
// gives C, A, B: C is shown, the others hidden. Returns the position used, or -1 for a viewer that
// is not in this window. The activation notice goes out even if the front viewer stayed the same.
int GLibraryWindow::bringViewerTo(int position, GObjectLibraryViewer* viewer)
{
    const int index = findViewerIndex(viewer);
    if (!viewer || index < 0)
        return -1;
    // The viewer was found, so the list is not empty and the upper bound is at least 0. The bound
    // also fits the insertion after the erase, when the list is one shorter.
    position = std::clamp(position, 0, getViewerCount() - 1);
    m_viewers.erase(m_viewers.begin() + index);
    m_viewers.insert(m_viewers.begin() + position, viewer);
    for (size_t i = 0; i < m_viewers.size(); ++i)
        if (m_viewers[i]->GetSafeHwnd())
            m_viewers[i]->ShowWindow(i == 0 ? SW_SHOW : SW_HIDE);
    GObjectLibraryViewer* active = getActiveLib();
    LibraryViewerNotice notice{active ? active->get_server() : nullptr, active};
    ResourceFile::EvokeCallback(GObjectLibraryViewer::Reason_ViewerActivated, &notice);
    return position;
}

// Takes the viewer out of the list before telling anyone, so that listeners who ask for the active
// viewer get its successor, and deletes it last. Closing a viewer behind the front one sends no
// activation notice from here.
void GLibraryWindow::closeViewer(GObjectLibraryViewer* viewer)
{
    const int index = findViewerIndex(viewer);
    if (index < 0)
        return;
    m_viewers.erase(m_viewers.begin() + index);
    if (index == 0)
    {
        if (GObjectLibraryViewer* next = getActiveLib())
            activateViewer(next);
        else
        {
            // With no viewer left, a notice that names none lets listeners drop what they showed.
            LibraryViewerNotice notice;
            ResourceFile::EvokeCallback(GObjectLibraryViewer::Reason_ViewerActivated, &notice);
        }
    }
    delete viewer;
}

void GLibraryWindow::onOpen(bool create)
{
    DWORD flags = OFN_LONGNAMES | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    // A new file may replace another after a prompt; an old one must exist and can be ticked as
    // read-only.
    flags |= create ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY : OFN_FILEMUSTEXIST | OFN_SHAREAWARE;
    if (GObjectLibraryViewer::Options() & GObjectLibraryViewer::OpenReadOnly)
        flags |= OFN_READONLY;
    CFileDialog dialog(create ? FALSE : TRUE, "odb", nullptr, flags,
                       LibraryWindowString(IDS_LIB_FILES_FILTER).c_str(), AfxGetMainWnd());
    // The dialog structure keeps only the pointer to the title, so this string must outlive
    // DoModal.
    const GString title = LibraryWindowString(IDS_SELECT_LIBRARY_FILE);
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    // The read-only tick counts only when opening: a new library has to be written.
    const int mode = !create && dialog.GetReadOnlyPref() ? IO_Read : IO_ReadWrite;
    openODBFile(LPCSTR(dialog.GetPathName()), mode, true, create);
}

void GLibraryWindow::OnODBNew()
{
    onOpen(true);
}

void GLibraryWindow::OnODBOpen()
{
    onOpen(false);
}

void GLibraryWindow::OnODBClose()
{
    if (GObjectLibraryViewer* viewer = getActiveLib())
        closeViewer(viewer);
}

void GLibraryWindow::OnUpdateODBClose(CCmdUI* ui)
{
    ui->Enable(getActiveLib() != nullptr);
}

void GLibraryWindow::OnActivateViewer(UINT id)
{
    // The inverse of the numbering in BuildContextMenu: CmdFirstViewer + 2 is the viewer at index
    // 2.
    if (GObjectLibraryViewer* viewer = getViewer(int(id - CmdFirstViewer)))
        activateViewer(viewer);
}

// Writes a version byte, the number of viewers and, for each, its file, open mode and current
// folder, front viewer first. ReadRecord must follow the same order, and so must the empty record
// written by GLibraryMainWindow::save.
void GLibraryWindow::save(opstream& os)
{
    os.writeByte(1);
    os.writeDWord(uint32_t(m_viewers.size()));
    for (GObjectLibraryViewer* viewer : m_viewers)
    {
        os << viewer->get_filename();
        os.writeDWord(uint32_t(viewer->io_mode()));
        os << viewer->get_current_directory();
    }
}

// Reads one window's record without opening anything, so it also serves to step over a record that
// has no window. Version 0 holds file names alone; mode and folder then keep the defaults of
// SavedViewer.
std::vector<GLibraryWindow::SavedViewer> GLibraryWindow::ReadRecord(ipstream& is)
{
    const int version = is.readByte();
    const uint32_t count = is.readDWord();
    is.check();
    // The count comes from the stream, so it is checked before the loop relies on it.
    is.checkCount(count, 4);
    std::vector<SavedViewer> saved;
    for (uint32_t i = 0; i < count; ++i)
    {
        GFile file;
        GResourcePath folder;
        SavedViewer viewer;
        is >> file;
        if (version >= 1)
        {
            viewer.mode = int(is.readDWord());
            is >> folder;
        }
        is.check();
        viewer.file = file;
        for (long k = 0; k < folder.getCount(); ++k)
            viewer.folder.push_back(folder[k]);
        saved.push_back(viewer);
    }
    return saved;
}

// Reopens the saved libraries in their order and closes the ones that were not saved. If A, B and
// C are saved and B no longer opens, A goes to 0 and C to 1, and every viewer from 2 on is closed.
// A record from which nothing opens therefore leaves the window empty.
void GLibraryWindow::load(ipstream& is)
{
    // Read before the option is tested: the stream must stand behind this record even when nothing
    // is reopened.
    const std::vector<SavedViewer> saved = ReadRecord(is);
    if (!(GObjectLibraryViewer::Options() & GObjectLibraryViewer::OpenWithProject))
        return;
    int reopened = 0;
    for (const SavedViewer& record : saved)
    {
        GFile file(record.file);
        file.redirect();
        GObjectLibraryViewer* viewer = openODBFile(file.c_str(), record.mode, false, false);
        if (!viewer)
            continue;
        GResourcePath folder;
        for (const GString& part : record.folder)
            folder.append(part.c_str());
        // The folder may have been removed since the record was saved; the viewer then keeps the
        // folder it opened with.
        if (viewer->directory_exists(folder))
            viewer->set_current_directory(folder);
        // Opening activates the viewer, so it is moved to its saved place afterwards.
        bringViewerTo(reopened, viewer);
        ++reopened;
    }
    // From the end, so that the indices still to be visited do not shift.
    for (int i = getViewerCount() - 1; i >= reopened; --i)
        closeViewer(getViewer(i));
}

// Loads the menu and replaces its two placeholder entries, found by command id, with the current
// creators and open libraries. The popup returned belongs to the menu argument and is valid only
// as long as that lives. Returns null when the resource cannot be loaded.
CMenu* GLibraryWindow::BuildContextMenu(CMenu& menu)
{
    if (!menu.Attach(::LoadMenuA(g_hAppModule, MAKEINTRESOURCE(IDR_LIBRARY_MENU))))
        return nullptr;
    CMenu* popup = menu.GetSubMenu(0);
    GObjectLibraryViewer* active = getActiveLib();
    int at = 0;
    if (CMenu* creators = LibraryPopupHolding(popup, GObjectLibraryViewer::CmdFirstCreator, &at))
    {
        // Objects can be created only in a writable active library. Otherwise the whole submenu is
        // taken out through its parent.
        if (!m_creators.empty() && active && active->is_writable())
        {
            creators->RemoveMenu(UINT(at), MF_BYPOSITION);
            // The ids reserved for these commands end after MenuRange entries; creators beyond
            // that are not listed.
            const int n = std::min(int(m_creators.size()), GObjectLibraryViewer::MenuRange);
            for (int i = 0; i < n; ++i)
            {
                GString text;
                m_creators[size_t(i)]->get_menu_text(text);
                creators->AppendMenu(MF_STRING, GObjectLibraryViewer::CmdFirstCreator + UINT(i),
                                     text.c_str());
            }
        }
        else if (CMenu* parent = LibraryParentOf(popup, creators->GetSafeHmenu(), &at))
            parent->DeleteMenu(UINT(at), MF_BYPOSITION);
    }
    if (CMenu* opened = LibraryPopupHolding(popup, CmdFirstViewer, &at))
    {
        opened->RemoveMenu(UINT(at), MF_BYPOSITION);
        // The message map covers MenuRange ids from CmdFirstViewer on, so further libraries get no
        // entry.
        const int n = std::min(getViewerCount(), GObjectLibraryViewer::MenuRange);
        for (int i = 0; i < n; ++i)
            opened->AppendMenu(MF_STRING, CmdFirstViewer + UINT(i),
                               m_viewers[size_t(i)]->get_filename().c_str());
    }
    return popup;
}

void GLibraryWindow::OnContextMenu(CWnd*, CPoint point)
{
    // Must live until TrackPopupMenu returns, since the popup is part of it.
    CMenu menu;
    if (CMenu* popup = BuildContextMenu(menu))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

// The base handler is not called: the default answer to this message is a WM_CONTEXTMENU, which
// would open the menu a second time.
void GLibraryWindow::OnRButtonUp(UINT, CPoint point)
{
    SetFocus();
    ClientToScreen(&point);
    OnContextMenu(this, point);
}

void GLibraryWindow::OnLButtonDown(UINT, CPoint)
{
    SetFocus();
}

void GLibraryWindow::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    // Runs the update handlers through OnCmdMsg just before the popup appears, so entries are
    // enabled for the viewer that is active now. The system menu is left alone.
    if (!sysMenu && popup)
        CCmdUI::UpdateMenu(popup, this, TRUE);
}

// The active viewer gets the command first; what it does not handle falls to this window's own
// message map.
BOOL GLibraryWindow::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (GObjectLibraryViewer* viewer = getActiveLib())
        if (viewer->GetSafeHwnd() && viewer->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL GLibraryWindow::PreTranslateMessage(MSG* msg)
{
    if (LibraryContextKey(msg))
    {
        // Opened at the window's corner, as a key press has no pointer position. Returning TRUE
        // keeps the message from being dispatched as well.
        OnContextMenu(this, LibraryKeyboardMenuPoint(*this));
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

BOOL GLibraryWindow::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~WS_BORDER;
    return CWnd::PreCreateWindow(cs);
}

// The splitter makes this pane from its run-time class, and the object ends with its window. It
// must live on the heap and must not be deleted again after the window is destroyed.
void GLibraryWindow::PostNcDestroy()
{
    delete this;
}

void GLibraryWindow::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (type == SIZE_MINIMIZED || cx <= 0 || cy <= 0)
        return;
    // Hidden viewers are resized too, so that bringing one to the front needs no layout.
    for (GObjectLibraryViewer* viewer : m_viewers)
        if (viewer->GetSafeHwnd())
            viewer->MoveWindow(0, 0, cx, cy);
}

BOOL GLibraryWindow::OnEraseBkgnd(CDC* dc)
{
    LibraryFillBackground(*this, dc);
    return TRUE;
}

// ---------------------------------------------------------------- folder tree

IMPLEMENT_DYNCREATE(GLibraryTreeViewer, CTreeCtrl)

BEGIN_MESSAGE_MAP(GLibraryTreeViewer, CTreeCtrl)
ON_WM_CREATE()
ON_WM_SETFOCUS()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_CONTEXTMENU()
ON_COMMAND(GLibraryTreeViewer::CmdAddFolder, OnODBInsertSubdirectory)
ON_UPDATE_COMMAND_UI(GLibraryTreeViewer::CmdAddFolder, OnUpdateODBInsertSubdirectory)
ON_COMMAND(GLibraryTreeViewer::CmdRemoveFolder, OnODBRemoveDirectory)
ON_UPDATE_COMMAND_UI(GLibraryTreeViewer::CmdRemoveFolder, OnUpdateODBRemoveDirectory)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, OnBeginLabelEdit)
ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, OnEndLabelEdit)
ON_NOTIFY_REFLECT(TVN_BEGINDRAG, OnBeginDrag)
ON_NOTIFY_REFLECT(TVN_BEGINRDRAG, OnBeginDrag)
END_MESSAGE_MAP()

GLibraryTreeViewer::GLibraryTreeViewer()
{
    // The destructor must unregister with the same reason, function and pointer, or later notices
    // would reach a deleted tree.
    ResourceFile::RegisterCallback(GAnyReason, &CallBackFunc, this);
}

GLibraryTreeViewer::~GLibraryTreeViewer()
{
    ResourceFile::UnRegisterCallback(GAnyReason, &CallBackFunc, this);
}

BOOL GLibraryTreeViewer::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CTreeCtrl::Create(style, rect, parent, id);
}

// The splitter knows the pane only as a window class, so the tree view's class name is put in
// here. TVS_EDITLABELS is what makes the renaming with EditLabel possible.
BOOL GLibraryTreeViewer::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.lpszClass = WC_TREEVIEW;
    cs.style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS |
                TVS_SHOWSELALWAYS | WS_TABSTOP;
    cs.style &= ~WS_BORDER;
    return CTreeCtrl::PreCreateWindow(cs);
}

int GLibraryTreeViewer::OnCreate(LPCREATESTRUCT cs)
{
    if (CTreeCtrl::OnCreate(cs) == -1)
        return -1;
    // Returning -1 makes the creation of the window fail, so a tree that could not be registered
    // does not come into being.
    return Register(this) ? 0 : -1;
}

void GLibraryTreeViewer::PostNcDestroy()
{
    delete this;
}

// Climbs from the tree to the splitter and on to the explorer, then down to the pane beside the
// tree. A missing link gives null, as can happen while the panes are still being made, and callers
// take that as no library.
GLibraryWindow* GLibraryTreeViewer::getLibraryWindow() const
{
    CWnd* splitter = GetParent();
    auto* explorer = splitter ? dynamic_cast<GLibraryExplorer*>(splitter->GetParent()) : nullptr;
    return explorer ? explorer->getLibraryWindow() : nullptr;
}

GObjectLibraryViewer* GLibraryTreeViewer::getViewer() const
{
    GLibraryWindow* window = getLibraryWindow();
    return window ? window->getActiveLib() : nullptr;
}

bool GLibraryTreeViewer::writable() const
{
    GObjectLibraryViewer* viewer = getViewer();
    return viewer && viewer->is_writable();
}

// Rebuilds the whole tree from the active viewer; without one it stays empty. The root item
// carries the library's name and stands for the empty path, with the folders below it.
void GLibraryTreeViewer::fill_tree()
{
    if (!GetSafeHwnd())
        return;
    // Clearing and selecting make the control report selection changes; the flag keeps
    // OnSelChanged from passing them to the viewer as the user's choice.
    m_filling = true;
    DeleteAllItems();
    if (GObjectLibraryViewer* viewer = getViewer())
    {
        std::string label = GLibraryMainWindow::DisplayName(*viewer).c_str();
        if (GObjectLibraryViewer::Options() & GObjectLibraryViewer::ShowSubtrees)
            label += std::string(" (") + LibraryWindowString(IDS_LIB_ALL).c_str() + ")";
        HTREEITEM root = InsertItem(label.c_str());
        insert_subdirectories(root, GResourcePath());
        Expand(root, TVE_EXPAND);
        if (HTREEITEM current = find_item(viewer->get_current_directory()))
            SelectItem(current);
    }
    m_filling = false;
}

// Adds the folders below path under item, then theirs, until a folder has none. All names of a
// level are gathered before anything is inserted.
void GLibraryTreeViewer::insert_subdirectories(HTREEITEM item, const GResourcePath& path)
{
    GObjectLibraryViewer* viewer = getViewer();
    if (!viewer)
        return;
    std::vector<std::string> names;
    for (GResourceDirectoryIterator it(*viewer, path); it; ++it)
        names.push_back(it.current().last().c_str());
    // Sorted by byte value, so capitals come before small letters. The erase below needs equal
    // names side by side.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b)
              { return std::strcmp(a.c_str(), b.c_str()) < 0; });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names)
        insert_subdirectories(InsertItem(name.c_str(), item), path + name.c_str());
}

// Climbs from the item to the root, then appends the labels in reverse. For Oak under Trees under
// the root, it collects Oak, Trees and yields Trees, Oak. The root's label is left out because it
// names the library; the root itself, or a null item, gives the empty path.
void GLibraryTreeViewer::build_path(HTREEITEM item, GResourcePath& path) const
{
    path.clear();
    std::vector<std::string> labels;
    for (HTREEITEM at = item; at && GetParentItem(at); at = GetParentItem(at))
        labels.push_back(LPCSTR(GetItemText(at)));
    for (auto it = labels.rbegin(); it != labels.rend(); ++it)
        path.append(it->c_str());
}

GResourcePath GLibraryTreeViewer::build_path(HTREEITEM item) const
{
    GResourcePath path;
    build_path(item, path);
    return path;
}

// Follows the path down from the root, one label per level. The empty path gives the root item; a
// missing level or an empty tree gives null.
HTREEITEM GLibraryTreeViewer::find_item(const GResourcePath& path) const
{
    HTREEITEM item = GetRootItem();
    for (long i = 0; item && i < path.getCount(); ++i)
    {
        HTREEITEM child = GetChildItem(item);
        while (child && GString(LPCSTR(GetItemText(child))) != path[i])
            child = GetNextSiblingItem(child);
        item = child;
    }
    return item;
}

void GLibraryTreeViewer::directory_removed(const GResourcePath& path)
{
    // The root is excluded, since deleting it would clear the whole tree.
    if (HTREEITEM item = find_item(path); item && !path.is_root())
        DeleteItem(item);
}

// Adds the item for a new folder together with the levels above it that are missing. If only Trees
// is known and Trees, Oak, Old is reported, Oak is put under Trees and Old under Oak. A folder
// already in the tree is left as it is, so a repeated notice does no harm.
void GLibraryTreeViewer::directory_created(const GResourcePath& path)
{
    if (find_item(path) || !GetRootItem())
        return;
    GResourcePath known = path;
    // Ends at the root at the latest, which exists because of the check above.
    while (!known.is_root() && !find_item(known))
        known.remove_last();
    HTREEITEM item = find_item(known);
    for (long i = known.getCount(); item && i < path.getCount(); ++i)
        item = InsertItem(path[i].c_str(), item);
}

void GLibraryTreeViewer::directory_renamed(const GResourcePath& oldPath,
                                           const GResourcePath& newPath)
{
    HTREEITEM item = find_item(oldPath);
    // With the same parent only the label changes, which keeps the item's children, selection and
    // expansion. Otherwise the item has to move to another branch.
    if (item && oldPath.parent() == newPath.parent())
        SetItemText(item, newPath.last().c_str());
    else
    {
        directory_removed(oldPath);
        directory_created(newPath);
    }
}

// Follows a change made in the viewer. The flag stops OnSelChanged from sending the same folder
// back to the viewer; its former value is restored because the call may come in the middle of a
// fill. A folder without an item clears the selection.
void GLibraryTreeViewer::current_directory_changed(const GResourcePath& path)
{
    const bool filling = m_filling;
    m_filling = true;
    SelectItem(find_item(path));
    m_filling = filling;
}

// Receives notices from all libraries and filters out those for this tree. The type behind info
// depends on the reason, so the reason has to be tested before each cast.
void GLibraryTreeViewer::CallBackFunc(GCallBackReason reason, void* info, void* data)
{
    auto* tree = static_cast<GLibraryTreeViewer*>(data);
    if (!tree->GetSafeHwnd())
        return;
    GObjectLibraryViewer* viewer = tree->getViewer();
    if (reason == GObjectLibraryViewer::Reason_ViewerActivated)
    {
        auto* notice = static_cast<LibraryViewerNotice*>(info);
        GLibraryWindow* window = tree->getLibraryWindow();
        // Each tree hears of each activation; only one whose own library window has that viewer in
        // front is rebuilt.
        if (!notice || !window || notice->subject != window->getActiveLib())
            return;
        tree->fill_tree();
        CWnd* parent = tree->GetParent();
        if (auto* splitter = dynamic_cast<CSplitterWnd*>(parent))
        {
            int width = 0, minimum = 0;
            splitter->GetColumnInfo(0, width, minimum);
            // The explorer creates the tree column with no width, so the first activation opens
            // it. A column the user has made wider is kept.
            if (width < kTreeWidth)
            {
                splitter->SetColumnInfo(0, kTreeWidth, 0);
                splitter->RecalcLayout();
            }
        }
        return;
    }
    // These reasons are dropped before the cast below, which reads info as a ResourceFileNotice.
    if (reason == GObjectLibraryViewer::Reason_GainedFocus ||
        reason == GObjectLibraryViewer::Reason_ItemClicked ||
        reason == GObjectLibraryViewer::Reason_ContentInvalidated ||
        reason == GObjectLibraryViewer::Reason_ContentValidated ||
        reason == ObjectDatabase::Reason_MediatorModified)
        return;
    auto* notice = static_cast<ResourceFileNotice*>(info);
    // Compared by server, so that a folder changed through another viewer of the same library also
    // shows here. The current folder belongs to a single viewer, hence the extra test on the file
    // further down.
    if (!viewer || !notice || notice->server != viewer->get_server())
        return;
    if (reason == ResourceFile::Reason_DirectoryRemoved)
        tree->directory_removed(notice->old_path);
    else if (reason == ResourceFile::Reason_DirectoryCreated)
        tree->directory_created(notice->new_path);
    else if (reason == ResourceFile::Reason_DirectoryRenamed)
        tree->directory_renamed(notice->old_path, notice->new_path);
    else if (reason == ResourceFile::Reason_CurrentDirectoryChanged &&
             notice->file == static_cast<ResourceFile*>(viewer))
        tree->current_directory_changed(notice->new_path);
}

void GLibraryTreeViewer::OnSelChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    GObjectLibraryViewer* viewer = getViewer();
    // Only a selection made in the tree itself goes on to the viewer, not one set by fill_tree or
    // current_directory_changed.
    if (m_filling || !viewer)
        return;
    viewer->set_current_directory(build_path(GetSelectedItem()));
}

// Creates a folder under the selected one, makes it current and starts editing its label so that
// the user can name it at once.
void GLibraryTreeViewer::OnODBInsertSubdirectory()
{
    GObjectLibraryViewer* viewer = getViewer();
    HTREEITEM selected = GetSelectedItem();
    if (!writable() || !selected)
        return;
    const GResourcePath parent = build_path(selected);
    const GString format = LibraryWindowString(IDS_LIB_NEW_FOLDER_NAME);
    GResourcePath folder;
    // Tries the numbers from 0 and takes the first free name: if the names for 0 and 1 exist, the
    // folder gets 2.
    for (int k = 0;; ++k)
    {
        folder = parent + GString::Format(format.c_str(), k).c_str();
        if (!viewer->directory_exists(folder))
            break;
    }
    viewer->create_subdirectory(folder);
    viewer->set_current_directory(folder);
    // The item comes from directory_created when the notice arrives; if there is none, the folder
    // simply keeps its numbered name.
    if (HTREEITEM item = find_item(folder))
    {
        SetFocus();
        EditLabel(item);
    }
}

void GLibraryTreeViewer::OnUpdateODBInsertSubdirectory(CCmdUI* ui)
{
    ui->Enable(writable() && GetSelectedItem() != nullptr);
}

// Removes the selected folder, but not the root, which is the library itself.
void GLibraryTreeViewer::OnODBRemoveDirectory()
{
    GObjectLibraryViewer* viewer = getViewer();
    HTREEITEM selected = GetSelectedItem();
    if (!writable() || !selected || selected == GetRootItem())
        return;
    const GResourcePath folder = build_path(selected);
    // A folder that holds objects is removed only when the user agrees.
    if (GObjectLibraryViewer::Options() & GObjectLibraryViewer::ConfirmDelete)
    {
        // Any answer other than yes leaves the folder in place; an empty folder goes without a
        // question.
        ODB_MediatorsArray inside;
        viewer->get_contents(folder, inside, true);
        if (inside.getCount() > 0 &&
            MsgBox::message_box(LibraryWindowString(IDS_LIB_CONFIRM_DELETE).c_str(), 0x0103) !=
                IDYES)
            return;
    }
    // The item is not deleted here: directory_removed does that when the notice comes, as for
    // removals made elsewhere.
    viewer->remove_directory(folder);
}

void GLibraryTreeViewer::OnUpdateODBRemoveDirectory(CCmdUI* ui)
{
    HTREEITEM selected = GetSelectedItem();
    ui->Enable(writable() && selected && selected != GetRootItem());
}

void GLibraryTreeViewer::OnBeginLabelEdit(NMHDR* notice, LRESULT* result)
{
    // A result of 1 refuses the edit. The root is refused because its label is the library's
    // display name and not a folder.
    auto* info = reinterpret_cast<NMTVDISPINFO*>(notice);
    *result = (!writable() || info->item.hItem == GetRootItem()) ? 1 : 0;
}

// Applies an edited folder name. The result stays 0, so the control does not take over the text by
// itself and the label changes only after the checks below. A null text means that the edit was
// cancelled.
void GLibraryTreeViewer::OnEndLabelEdit(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    auto* info = reinterpret_cast<NMTVDISPINFO*>(notice);
    GObjectLibraryViewer* viewer = getViewer();
    if (!info->item.pszText || !viewer || !info->item.hItem)
        return;
    if (!*info->item.pszText)
    {
        MsgBox::message_box(LibraryWindowString(IDS_SCT_EMPTY_NAME).c_str(), MsgBox::ErrorFlags);
        SetFocus();
        // An empty name cannot stand for a folder, so editing starts again on the same item.
        EditLabel(info->item.hItem);
        return;
    }
    const GResourcePath old = build_path(info->item.hItem);
    const GResourcePath renamed = old.parent() + info->item.pszText;
    if (renamed == old)
        return;
    // Set before the rename: when the notice arrives, the old path no longer finds an item and the
    // new one does, so directory_removed and directory_created both leave the tree unchanged.
    SetItemText(info->item.hItem, info->item.pszText);
    viewer->rename_directory(old, renamed);
}

// Serves left and right button drags alike. The item dragged is the one in the notice, which need
// not be the selected one.
void GLibraryTreeViewer::OnBeginDrag(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    auto* info = reinterpret_cast<NMTREEVIEW*>(notice);
    GObjectLibraryViewer* viewer = getViewer();
    if (!viewer || !info->itemNew.hItem)
        return;
    GMover mover(this);
    mover.add_dragged_object(new ODB_DraggedTree(*viewer, build_path(info->itemNew.hItem)));
    mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
}

DROPEFFECT GLibraryTreeViewer::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(data, keyState, point);
}

// Asks the viewer what a drop on the folder under the pointer would do, and highlights that folder
// if a drop is possible. Below the last item the root stands in, so empty space means the top of
// the library.
DROPEFFECT GLibraryTreeViewer::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point)
{
    GObjectLibraryViewer* viewer = getViewer();
    if (!viewer)
        return DROPEFFECT_NONE;
    HTREEITEM item = HitTest(point);
    if (!item)
        item = GetRootItem();
    const DROPEFFECT effect = viewer->drag_objects_over(build_path(item), data, keyState);
    if (effect != DROPEFFECT_NONE)
        SelectDropTarget(item);
    return effect;
}

void GLibraryTreeViewer::OnDragLeave()
{
    SelectDropTarget(nullptr);
}

BOOL GLibraryTreeViewer::OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint)
{
    GObjectLibraryViewer* viewer = getViewer();
    if (!viewer)
        return FALSE;
    // The highlight set by OnDragOver is the target, so it must be read before it is cleared.
    // Without one the drop goes to the top folder.
    HTREEITEM target = GetDropHilightItem();
    const GResourcePath path = target ? build_path(target) : GResourcePath();
    SelectDropTarget(nullptr);
    return viewer->drop_objects(path, data, effect);
}

void GLibraryTreeViewer::OnSetFocus(CWnd* old)
{
    CTreeCtrl::OnSetFocus(old);
    // Lets the title follow the explorer the user works in, since the main window listens for this
    // notice.
    if (GObjectLibraryViewer* viewer = getViewer())
        viewer->on_gained_focus();
}

void GLibraryTreeViewer::OnRButtonDown(UINT, CPoint)
{
    // A right click keeps the selection.
}

// As in the library window, the base handler is left out so that the menu opens once. The menu's
// folder commands act on the selected item, not on the one under the pointer.
void GLibraryTreeViewer::OnRButtonUp(UINT, CPoint point)
{
    SetFocus();
    ClientToScreen(&point);
    OnContextMenu(this, point);
}

void GLibraryTreeViewer::OnContextMenu(CWnd*, CPoint point)
{
    CMenu menu;
    if (!menu.Attach(::LoadMenuA(g_hAppModule, MAKEINTRESOURCE(IDR_LIBRARY_TREE_MENU))))
        return;
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

// The tree's own commands come first; the rest goes to the library window, which in turn asks its
// active viewer before itself.
BOOL GLibraryTreeViewer::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CTreeCtrl::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    GLibraryWindow* window = getLibraryWindow();
    return window && window->OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL GLibraryTreeViewer::PreTranslateMessage(MSG* msg)
{
    if (LibraryContextKey(msg))
    {
        OnContextMenu(this, LibraryKeyboardMenuPoint(*this));
        return TRUE;
    }
    return CTreeCtrl::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- explorer

IMPLEMENT_DYNCREATE(GLibraryExplorer, CWnd)

BEGIN_MESSAGE_MAP(GLibraryExplorer, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

GLibraryWindow* GLibraryExplorer::getLibraryWindow() const
{
    return m_splitter.GetSafeHwnd() ? dynamic_cast<GLibraryWindow*>(m_splitter.GetPane(0, 1))
                                    : nullptr;
}

GLibraryTreeViewer* GLibraryExplorer::getTreeViewer() const
{
    return m_splitter.GetSafeHwnd() ? dynamic_cast<GLibraryTreeViewer*>(m_splitter.GetPane(0, 0))
                                    : nullptr;
}

BOOL GLibraryExplorer::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style = (cs.style & ~WS_BORDER) | WS_TABSTOP;
    return CWnd::PreCreateWindow(cs);
}

// Makes the tree on the left with no width and the library window on the right across the whole
// area; the tree opens when a viewer is first activated. If a pane fails, so does the explorer.
int GLibraryExplorer::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    if (!m_splitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE | WS_TABSTOP) ||
        !m_splitter.CreateView(0, 0, RUNTIME_CLASS(GLibraryTreeViewer), CSize(0, 0), nullptr) ||
        !m_splitter.CreateView(0, 1, RUNTIME_CLASS(GLibraryWindow), client.Size(), nullptr))
        return -1;
    return 0;
}

void GLibraryExplorer::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    LibraryFitSplitter(*this, m_splitter, type, cx, cy);
}

void GLibraryExplorer::PostNcDestroy()
{
    delete this;
}

void GLibraryExplorer::Serialize(CArchive& archive)
{
    // Only the sizes of the inner splitter are kept here; the open libraries are written by
    // GLibraryWindow::save.
    GLibraryMainWindow::SerializeSplitter(m_splitter, archive);
}

// ---------------------------------------------------------------- main window

IMPLEMENT_DYNCREATE(GLibraryMainWindow, CWnd)

BEGIN_MESSAGE_MAP(GLibraryMainWindow, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

GLibraryMainWindow::GLibraryMainWindow(unsigned int templateId)
    : m_templateId(templateId ? templateId : IDD_LIBRARY_TEMPLATE)
{
    ResourceFile::RegisterCallback(GAnyReason, &CallBackFunc, this);
}

GLibraryMainWindow::~GLibraryMainWindow()
{
    // Unregistered before the window goes, so that a notice sent while the panes are torn down
    // cannot reach this object.
    ResourceFile::UnRegisterCallback(GAnyReason, &CallBackFunc, this);
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL GLibraryMainWindow::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~WS_BORDER;
    return CWnd::PreCreateWindow(cs);
}

// Finds the list style for the viewers, then builds the two explorers, the second with no width
// and so closed at first.
int GLibraryMainWindow::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Used when the template cannot be loaded or has no such list.
    unsigned long viewerStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_NOCOLUMNHEADER |
                                LVS_EDITLABELS | LVS_NOLABELWRAP | LVS_SHOWSELALWAYS | LVS_ICON;
    if (m_templateId)
    {
        // The template lends its styles and its list's.
        HWND lender = ::CreateDialogParamA(g_hAppModule, MAKEINTRESOURCE(m_templateId),
                                           GetSafeHwnd(), nullptr, 0);
        if (lender)
        {
            if (HWND list = ::GetDlgItem(lender, IDC_LIBRARY_TEMPLATE_LIST))
                viewerStyle = DWORD(::GetWindowLongA(list, GWL_STYLE)) | LVS_SHOWSELALWAYS;
            ::DestroyWindow(lender);
        }
    }
    CRect client;
    GetClientRect(&client);
    if (!m_splitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE | WS_TABSTOP) ||
        !m_splitter.CreateView(0, 0, RUNTIME_CLASS(GLibraryExplorer), client.Size(), nullptr) ||
        !m_splitter.CreateView(0, 1, RUNTIME_CLASS(GLibraryExplorer), CSize(0, client.Height()),
                               nullptr))
        return -1;
    // Must come before a library is opened: openODBFile uses this style for each viewer window it
    // creates.
    for (int column = 0; column < 2; ++column)
        if (GLibraryWindow* window = getWindow(0, column))
            window->setViewerStyle(viewerStyle);
    m_splitter.MoveWindow(&client);
    return 0;
}

void GLibraryMainWindow::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // While the second explorer is closed the first takes the whole width.
    if (m_splitter.GetSafeHwnd() && m_splitter.GetColumnCount() == 2 && cx > 0)
    {
        // Once the second explorer has a width, this step is skipped and the division between the
        // two is left to the splitter.
        int second = 0, minimum = 0;
        m_splitter.GetColumnInfo(1, second, minimum);
        if (second == 0)
            m_splitter.SetColumnInfo(0, cx, 0);
    }
    LibraryFitSplitter(*this, m_splitter, type, cx, cy);
}

BOOL GLibraryMainWindow::OnEraseBkgnd(CDC* dc)
{
    LibraryFillBackground(*this, dc);
    return TRUE;
}

// Finds the library window at a splitter position, whether the pane is one itself or an explorer
// that contains one. Positions out of range give null.
GLibraryWindow* GLibraryMainWindow::getWindow(int row, int column) const
{
    if (!m_splitter.GetSafeHwnd() || row < 0 || column < 0 || row >= m_splitter.GetRowCount() ||
        column >= m_splitter.GetColumnCount())
        return nullptr;
    CWnd* pane = m_splitter.GetPane(row, column);
    if (auto* window = dynamic_cast<GLibraryWindow*>(pane))
        return window;
    auto* explorer = dynamic_cast<GLibraryExplorer*>(pane);
    return explorer ? explorer->getLibraryWindow() : nullptr;
}

// Falls back to the first window when no pane is active, for example before the user has clicked
// into one.
GLibraryWindow* GLibraryMainWindow::getActiveWindow() const
{
    if (!m_splitter.GetSafeHwnd())
        return nullptr;
    int row = 0, column = 0;
    if (!const_cast<CSplitterWnd&>(m_splitter).GetActivePane(&row, &column))
        return getWindow(0, 0);
    return getWindow(row, column);
}

GObjectLibraryViewer* GLibraryMainWindow::getActiveLib() const
{
    GLibraryWindow* window = getActiveWindow();
    return window ? window->getActiveLib() : nullptr;
}

// Prefers the name a registered hook gives for the file; without a hook, or if it returns an empty
// text, the file's own name is used.
GString GLibraryMainWindow::DisplayName(const GObjectLibraryViewer& viewer)
{
    const GFile& file = viewer.get_filename();
    if (const LibraryNamer name_of = LibraryNameHook::Get())
    {
        GString name = name_of(file);
        if (!name.isEmpty())
            return name;
    }
    return file.get_name();
}

// Without a viewer the title is the plain library text; a read-only library gets a format of its
// own.
CString GLibraryMainWindow::Title(const GObjectLibraryViewer* viewer)
{
    const GString library = LibraryWindowString(IDS_LIB_TITLE);
    if (!viewer)
        return library.c_str();
    const UINT format = viewer->is_writable() ? IDS_LIB_TITLE_FORMAT : IDS_LIB_TITLE_READ_ONLY;
    return GString::Format(LibraryWindowString(format).c_str(), library.c_str(),
                           DisplayName(*viewer).c_str())
        .c_str();
}

void GLibraryMainWindow::update_title(const GObjectLibraryViewer* viewer)
{
    // The title belongs to the surrounding container; under any other parent nothing is changed.
    if (auto* container = dynamic_cast<GContainerDialog*>(GetParent()))
        container->SetWindowText(Title(viewer));
}

// Only activation and focus change the title. Both are read here as a LibraryViewerNotice, so the
// test on the reason must come before the cast.
void GLibraryMainWindow::CallBackFunc(GCallBackReason reason, void* info, void* data)
{
    auto* window = static_cast<GLibraryMainWindow*>(data);
    if (reason != GObjectLibraryViewer::Reason_ViewerActivated &&
        reason != GObjectLibraryViewer::Reason_GainedFocus)
        return;
    auto* notice = static_cast<LibraryViewerNotice*>(info);
    if (window->GetSafeHwnd() && notice)
        window->update_title(static_cast<GObjectLibraryViewer*>(notice->subject));
}

// Writes a leading byte, the grid size and one record per pane, row by row. A main window without
// a splitter writes a 0 x 0 grid.
void GLibraryMainWindow::save(opstream& os)
{
    const int rows = m_splitter.GetSafeHwnd() ? m_splitter.GetRowCount() : 0;
    const int columns = m_splitter.GetSafeHwnd() ? m_splitter.GetColumnCount() : 0;
    os.writeByte(0);
    os.writeDWord(uint32_t(rows));
    os.writeDWord(uint32_t(columns));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            if (GLibraryWindow* window = getWindow(r, c))
                window->save(os);
            else
            {
                // An empty record in the form of GLibraryWindow::save: load assigns records by
                // position, so a pane must not be left out.
                os.writeByte(1);
                os.writeDWord(0);
            }
        }
}

void GLibraryMainWindow::load(ipstream& is)
{
    is.readByte();
    const int32_t rows = int32_t(is.readDWord()), columns = int32_t(is.readDWord());
    is.check();
    // Tested before the product is formed, because a negative count would turn into a huge
    // unsigned one. Two non-negative 32-bit counts cannot overflow the 64-bit product.
    if (rows < 0 || columns < 0)
        throw InvalidPStream_Exception();
    is.checkCount(uint64_t(rows) * uint64_t(columns), 5);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            // A saved pane that does not exist here is still read, so that the records after it go
            // to the right windows.
            if (GLibraryWindow* window = getWindow(r, c))
                window->load(is);
            else
                GLibraryWindow::ReadRecord(is);
        }
}

// Steps over what save wrote without needing a window. It must be kept in line with load.
void GLibraryMainWindow::Skip(ipstream& is)
{
    is.readByte();
    const int32_t rows = int32_t(is.readDWord()), columns = int32_t(is.readDWord());
    is.check();
    if (rows < 0 || columns < 0)
        throw InvalidPStream_Exception();
    is.checkCount(uint64_t(rows) * uint64_t(columns), 5);
    for (int64_t i = 0; i < int64_t(rows) * columns; ++i)
        GLibraryWindow::ReadRecord(is);
}

// Stores or restores row and column sizes: both counts, then a current and a minimum size for each
// row and each column. A splitter of 1 row and 2 columns thus takes 2 + 2 + 4 = 8 numbers.
void GLibraryMainWindow::SerializeSplitter(CSplitterWnd& splitter, CArchive& archive)
{
    if (archive.IsStoring())
    {
        const int rows = splitter.GetSafeHwnd() ? splitter.GetRowCount() : 0;
        const int columns = splitter.GetSafeHwnd() ? splitter.GetColumnCount() : 0;
        archive << rows << columns;
        for (int r = 0; r < rows; ++r)
        {
            int current = 0, minimum = 0;
            splitter.GetRowInfo(r, current, minimum);
            archive << current << minimum;
        }
        for (int c = 0; c < columns; ++c)
        {
            int current = 0, minimum = 0;
            splitter.GetColumnInfo(c, current, minimum);
            archive << current << minimum;
        }
        return;
    }
    int rows = 0, columns = 0;
    archive >> rows >> columns;
    // Bounds the loops below before a damaged count can drive them.
    if (rows < 0 || columns < 0 || rows > 16 || columns > 16)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // A layout for another grid is read to its end but not applied, so the archive stays in step.
    const bool fits = splitter.GetSafeHwnd() && rows == splitter.GetRowCount() &&
                      columns == splitter.GetColumnCount();
    for (int r = 0; r < rows; ++r)
    {
        int current = 0, minimum = 0;
        archive >> current >> minimum;
        if (fits)
            splitter.SetRowInfo(r, std::max(current, 0), std::max(minimum, 0));
    }
    for (int c = 0; c < columns; ++c)
    {
        int current = 0, minimum = 0;
        archive >> current >> minimum;
        if (fits)
            splitter.SetColumnInfo(c, std::max(current, 0), std::max(minimum, 0));
    }
    // Sizes set above take effect with the new layout.
    if (fits)
        splitter.RecalcLayout();
}

// Stores a byte saying that explorer layouts follow, the outer splitter, then each explorer from
// left to right. An archive with 0 in that byte ends after the outer splitter.
void GLibraryMainWindow::Serialize(CArchive& archive)
{
    BYTE explorers = 1;
    if (archive.IsStoring())
        archive << explorers;
    else
        archive >> explorers;
    SerializeSplitter(m_splitter, archive);
    if (!explorers)
        return;
    const int columns = m_splitter.GetSafeHwnd() ? m_splitter.GetColumnCount() : 0;
    for (int c = 0; c < columns; ++c)
        if (auto* explorer = dynamic_cast<GLibraryExplorer*>(m_splitter.GetPane(0, c)))
            explorer->Serialize(archive);
}
