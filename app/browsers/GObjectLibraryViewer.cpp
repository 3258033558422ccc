/*
 * Shows the entries of an object database as icons in a list control and turns menu commands,
 * label edits, drags and dropped files into changes of that database. The viewer is both the
 * window and the database, so a change is made in the database first; the call-back then discards
 * the cached contents or corrects one label, and posted messages read the contents again and save.
 * List items, mediators, images and composed pictures share one index and are filled together by
 * validate_content. Drops are sorted into library entries, whole folders, files and other objects,
 * each with its own path to the copying, moving, linking or storing code.
 */
#include "app/browsers/GObjectLibraryViewer.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/GLibraryWindows.h"
#include "app/browsers/GReplaceObjectDialog.h"
#include "app/editor/ObjectRepresentation.h"
#include "base/GCollection.h"
#include "base/GFile.h"
#include "base/TGVector.h"
#include "gui/GLongTask.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/objectdb/ODBPlacement.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "image/PixelMapTools.h"
#include "platform/shellapi.h"
#include "platform/windows_ui.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

// ---------------------------------------------------------------- creators

ODBCreator::~ODBCreator() = default;
G_IMPLEMENT_ABSTRACT_META(ODBCreator, GRTTIObject, &::g_hAppModule)

namespace
{
GRTTIObject* BuildMaterialODBCreator()
{
    // The object is handed out through a plain pointer, so whoever calls the builder has to delete
    // it.
    return new MaterialODBCreator;
}
} // namespace

G_IMPLEMENT_META_BUILDER(MaterialODBCreator, ODBCreator, &::g_hAppModule, BuildMaterialODBCreator)

void MaterialODBCreator::create_object(ObjectDatabase*, GResourceFullName&, GObject*& object,
                                       GString& proposed)
{
    // The caller takes over the finished material: OnCreateObject appends it to the database and
    // destroys it afterwards. The grey is the middle of the 0 to 255 range in all three channels.
    auto* material = new Shader(Shader::MaterialShader);
    material->insert(new PhongPhotometricShader);
    material->insert(new ConstantColorShader(RGB_Color(128, 128, 128)));
    object = material;
    // An empty proposal makes OnCreateObject fall back on the name NamesMapper gives for the
    // object's class.
    proposed = GString();
}

bool MaterialODBCreator::get_menu_text(GString& text)
{
    return load_string(text, IDS_LIB_MATERIAL_CREATOR);
}

// ---------------------------------------------------------------- viewer

const GCallBackReason GObjectLibraryViewer::Reason_ViewerActivated;
const GCallBackReason GObjectLibraryViewer::Reason_GainedFocus;
const GCallBackReason GObjectLibraryViewer::Reason_ItemClicked;
const GCallBackReason GObjectLibraryViewer::Reason_ContentInvalidated;
const GCallBackReason GObjectLibraryViewer::Reason_ContentValidated;

IMPLEMENT_DYNAMIC(GObjectLibraryViewer, CListCtrl)

BEGIN_MESSAGE_MAP(GObjectLibraryViewer, CListCtrl)
ON_WM_CREATE()
ON_WM_SETFOCUS()
ON_WM_DROPFILES()
ON_MESSAGE(GObjectLibraryViewer::MsgDelayedSaving, OnDelayedSaving)
ON_MESSAGE(GObjectLibraryViewer::MsgValidateContent, OnValidateContent)
ON_MESSAGE(GObjectLibraryViewer::MsgDeleteItems, OnDeleteItems)
ON_COMMAND(GObjectLibraryViewer::CmdPack, OnODBPack)
ON_UPDATE_COMMAND_UI(GObjectLibraryViewer::CmdPack, OnUpdateODBPack)
ON_COMMAND(GObjectLibraryViewer::CmdDelete, OnODBDelete)
ON_UPDATE_COMMAND_UI(GObjectLibraryViewer::CmdDelete, OnUpdateODBDelete)
ON_COMMAND(GObjectLibraryViewer::CmdArrange, OnODBArrange)
ON_COMMAND_RANGE(GObjectLibraryViewer::CmdFirstCreator,
                 GObjectLibraryViewer::CmdFirstCreator + GObjectLibraryViewer::MenuRange - 1,
                 OnCreateObject)
ON_UPDATE_COMMAND_UI_RANGE(GObjectLibraryViewer::CmdFirstCreator,
                           GObjectLibraryViewer::CmdFirstCreator + GObjectLibraryViewer::MenuRange -
                               1,
                           OnUpdateCreateObject)
ON_NOTIFY_REFLECT(LVN_BEGINLABELEDIT, OnBeginLabelEdit)
ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, OnEndLabelEdit)
ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
ON_NOTIFY_REFLECT(LVN_KEYDOWN, OnKeyDown)
ON_NOTIFY_REFLECT(LVN_GETDISPINFO, OnGetDispInfo)
ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
END_MESSAGE_MAP()

namespace
{
/// The viewers alive, so that a drop finds the viewer of a database.
std::vector<GObjectLibraryViewer*>& LiveLibraryViewers()
{
    // Being local to the function, the list is built at its first use, whatever the order in which
    // static objects elsewhere are constructed.
    static std::vector<GObjectLibraryViewer*> viewers;
    return viewers;
}

/// Bitmap resources as pictures.
PixelMap* LibraryBitmapResource(UINT id)
{
    HBITMAP bitmap = ::LoadBitmapA(g_hAppModule, MAKEINTRESOURCE(id));
    // Null tells the caller that the resource is missing. The constructor stores it as it is, and
    // load_icon then does without the overlay or starts from a blank picture.
    if (!bitmap)
        return nullptr;
    BITMAP info{};
    ::GetObjectA(bitmap, sizeof info, &info);
    auto* map = new PixelMap(info.bmWidth, info.bmHeight, PixelMap::RGB);
    HDC screen = ::GetDC(nullptr);
    HDC from = ::CreateCompatibleDC(screen);
    // A pixel can be read only while the bitmap is selected into a device context. The previous
    // object is kept so that it can be selected back, because GDI does not delete a bitmap that is
    // still selected.
    HGDIOBJ old = ::SelectObject(from, bitmap);
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x)
        {
            const COLORREF c = ::GetPixel(from, x, y);
            map->set_pixel(x, y, RGB_Color(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    ::SelectObject(from, old);
    ::DeleteDC(from);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(bitmap);
    // The new map belongs to the caller; the constructor puts it straight into an owning pointer.
    return map;
}

GString LibraryString(UINT id)
{
    return GString(g_hAppModule, id);
}

/// A Yes/No box; the window that had the focus gets it back.
bool LibraryAskYes(const GString& text)
{
    HWND focus = ::GetFocus();
    // Only IDYES counts as consent, so any other way of leaving the box is a refusal and the
    // callers leave the database as it is.
    const bool yes = MsgBox::message_box(text.c_str(), 0x0103) == IDYES;
    // The window that had the focus may have been destroyed while the box was open, hence the test
    // before the focus goes back.
    if (focus && ::IsWindow(focus))
        ::SetFocus(focus);
    return yes;
}

/// The file a dropped path names when it is a regular file, a symbolic
/// link being followed only to one.
bool LibraryRegularFile(const GString& path, GString& real)
{
    // Passing the error code keeps is_regular_file and canonical from throwing: a missing or
    // unreadable path comes back as false. The result is written to real only on success, as an
    // absolute path with its links resolved.
    std::error_code error;
    const std::filesystem::path given(path.c_str());
    if (!std::filesystem::is_regular_file(given, error))
        return false;
    const std::filesystem::path target = std::filesystem::canonical(given, error);
    if (error)
        return false;
    real = target.string().c_str();
    return true;
}

constexpr unsigned long kLibraryCtrlKey = MK_CONTROL;
constexpr unsigned long kLibraryShiftKey = MK_SHIFT;
// Length limit for the names that build_unique_names makes by adding a number; names that are free
// as proposed are not measured against it.
constexpr int kLibraryMaxEntryName = 255;
} // namespace

GObjectLibraryViewer::GObjectLibraryViewer() : ObjectDatabase(nullptr, IO_ReadWrite)
{
    m_defaultIcon.reset(GBitmapStretcher::LoadPixelMap("LibraryDefaultIcon.bmp"));
    // The bitmap file is tried first and the built-in resource second. When both fail the pointer
    // stays null, and load_icon composes blank pictures for entries without an icon.
    if (!m_defaultIcon)
        m_defaultIcon.reset(LibraryBitmapResource(IDB_LIBRARY_DEFAULT_ICON));
    m_overlay.reset(LibraryBitmapResource(IDB_LIBRARY_SHORTCUT));
    // The call-back gets this object as its data for any reason, so the destructor has to
    // unregister with exactly the same three arguments.
    ResourceFile::RegisterCallback(GAnyReason, &ResourceFileCallBackFunc, this);
    LiveLibraryViewers().push_back(this);
}

// The order matters. The call-back and the list of live viewers go first, so that nothing can
// reach a half-destroyed viewer while the window, the contents and the database are taken down.
// The base class close is called by name, since the viewer's own close would also invalidate the
// contents and notify listeners.
GObjectLibraryViewer::~GObjectLibraryViewer()
{
    ResourceFile::UnRegisterCallback(GAnyReason, &ResourceFileCallBackFunc, this);
    auto& live = LiveLibraryViewers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (GetSafeHwnd())
        DestroyWindow();
    m_contents.reset();
    ObjectDatabase::close();
}

// Looks for the very object first and only then for a viewer on the same server. Several viewers
// may share one server, and a single pass testing both could return another viewer than the one
// asked for. The result is null when no live viewer matches.
GObjectLibraryViewer* GObjectLibraryViewer::ViewerOf(const ObjectDatabase* database)
{
    if (!database)
        return nullptr;
    for (GObjectLibraryViewer* viewer : LiveLibraryViewers())
        if (static_cast<const ObjectDatabase*>(viewer) == database)
            return viewer;
    for (GObjectLibraryViewer* viewer : LiveLibraryViewers())
        if (viewer->get_server() && viewer->get_server() == database->get_server())
            return viewer;
    return nullptr;
}

// Null when the parent is no GLibraryWindow. The creator list lives in that window, so without it
// the creation commands are disabled and do nothing.
GLibraryWindow* GObjectLibraryViewer::library_window() const
{
    return dynamic_cast<GLibraryWindow*>(GetParent());
}

bool GObjectLibraryViewer::open(const char* name, int mode)
{
    const bool opened = ResourceFile::open(name, mode);
    // Done on failure too, so that the list does not go on showing entries of what was open
    // before.
    invalidate_content();
    return opened && is_open();
}

void GObjectLibraryViewer::close()
{
    // The database is closed before the contents are dropped: validate_content then finds it
    // closed and builds an empty list instead of reading the old entries back.
    ObjectDatabase::close();
    invalidate_content();
}

bool GObjectLibraryViewer::pack()
{
    GWaitCursor wait;
    return ObjectDatabase::pack();
}

int GObjectLibraryViewer::OnCreate(LPCREATESTRUCT cs)
{
    // Returning -1 from here makes the creation of the window fail, which is also the outcome when
    // the drop registration below does not succeed.
    if (CListCtrl::OnCreate(cs) == -1)
        return -1;
    if (!Register(this))
        return -1;
    if (m_accelerators.load(IDR_LIBRARY_ACCELERATORS))
        m_accelerators.assign_to(GetSafeHwnd());
    ::DragAcceptFiles(GetSafeHwnd(), TRUE);
    // The list starts with no images and grows by 32 at a time; validate_content sets the real
    // count. The image size is fixed here from the icon size in force when the window is created.
    m_images.Create(m_iconSize.cx, m_iconSize.cy, ILC_COLORDDB, 0, 32);
    SetImageList(&m_images, LVSIL_NORMAL);
    return 0;
}

BOOL GObjectLibraryViewer::PreTranslateMessage(MSG* msg)
{
    // Accelerators are tried before the list control sees the key, so a key in the table becomes a
    // command of this window and goes no further.
    if (m_accelerators.table() &&
        ::TranslateAcceleratorA(GetSafeHwnd(), m_accelerators.table(), msg))
        return TRUE;
    return CListCtrl::PreTranslateMessage(msg);
}

// Takes ownership of the filter and deletes the previous one. Null removes filtering. The new
// filter takes effect when the contents are next read.
void GObjectLibraryViewer::set_filter(ODB_ContentsFilter* filter)
{
    m_filter.reset(filter);
    invalidate_content();
}

// Reads the contents first if they were invalidated. The array stays with the viewer and dies at
// the next invalidation, so callers must not keep the pointer across a change of the database.
const ODB_MediatorsArray* GObjectLibraryViewer::get_current_contents()
{
    validate_content();
    return m_contents.get();
}

void GObjectLibraryViewer::select_item(int index, bool)
{
    // Sets the selected bit of this one item and clears nothing, which lets mark_items select
    // several entries one after another.
    SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
}

void GObjectLibraryViewer::get_selected_items(ODB_MediatorsArray& result)
{
    validate_content();
    if (!m_contents || !GetSafeHwnd())
        return;
    // List index and array index are the same number, so the item states can be read directly
    // against m_contents. Without a window there is no selection and the result is left as it
    // came.
    for (long i = 0; i < m_contents->getCount(); ++i)
        if (GetItemState(int(i), LVIS_SELECTED) & LVIS_SELECTED)
            result.insert(&m_contents->at(i));
}

// Delivers names instead of mediators. Names stay usable while entries are being removed, whereas
// the first removal can make the call-back discard the mediators and the selection with them.
void GObjectLibraryViewer::get_selected_names(TGVector<GResourceFullName>& names)
{
    validate_content();
    if (!m_contents || !GetSafeHwnd())
        return;
    for (long i = 0; i < m_contents->getCount(); ++i)
        if (GetItemState(int(i), LVIS_SELECTED) & LVIS_SELECTED)
            names.append(m_contents->at(i).get_DB_resname());
}

// Forgets everything read from the database and asks for a new read through a posted message. A
// null m_contents is the mark for "to be read", as opposed to an empty array, which means "read,
// nothing there". Without a window no message is posted, and the contents are read when next asked
// for.
void GObjectLibraryViewer::invalidate_content()
{
    if (GetSafeHwnd())
        DeleteAllItems();
    m_contents.reset();
    m_composed.clear();
    m_loadedIcons.clear();
    // What the second field points to depends on the reason: null for the two content reasons, the
    // viewer for a gained focus, the mediator for a clicked item.
    LibraryViewerNotice notice{get_server(), nullptr};
    ResourceFile::EvokeCallback(Reason_ContentInvalidated, &notice);
    if (GetSafeHwnd())
        PostMessage(MsgValidateContent, 0, 0);
}

LRESULT GObjectLibraryViewer::OnValidateContent(WPARAM, LPARAM)
{
    MSG pending;
    // Takes the remaining requests of the same kind out of the queue. If twenty removals posted
    // twenty messages, the first one handled reads the contents and the other nineteen vanish.
    while (
        ::PeekMessageA(&pending, GetSafeHwnd(), MsgValidateContent, MsgValidateContent, PM_REMOVE))
    {
    }
    validate_content();
    return 0;
}

// Does nothing while m_contents is set, so calling it before each use costs little. Otherwise it
// reads the current directory, with subfolders if the option asks for them, applies the filter and
// rebuilds the list. With a closed database the outcome is an empty array, not null.
void GObjectLibraryViewer::validate_content()
{
    if (m_contents)
        return;
    GWaitCursor wait;
    auto contents = std::make_unique<ODB_MediatorsArray>();
    if (is_open())
        get_contents(get_current_directory(), *contents, (Options() & ShowSubtrees) != 0);
    if (m_filter)
        contents->apply_filter(*m_filter);
    // The array has to be in place, and the two icon vectors sized to it, before the first
    // load_icon: that method returns at once without m_contents and indexes the vectors without
    // testing their size.
    m_contents = std::move(contents);
    const int n = int(m_contents->getCount());
    m_loadedIcons.assign(size_t(n), false);
    m_composed.clear();
    m_composed.resize(size_t(n));
    if (GetSafeHwnd())
    {
        DeleteAllItems();
        m_images.SetImageCount(UINT(n));
        // Images are all composed before the items go in, because item i is inserted with image
        // number i.
        for (int i = 0; i < n; ++i)
            load_icon(i);
        for (int i = 0; i < n; ++i)
            InsertItem(LVIF_TEXT | LVIF_IMAGE, i, m_contents->at(i).get_DB_key().c_str(), 0, 0, i,
                       0);
        adjustItemPositions();
    }
    LibraryViewerNotice notice{get_server(), nullptr};
    ResourceFile::EvokeCallback(Reason_ContentValidated, &notice);
}

// The viewer keeps the picture. Null for an index out of range or a picture not composed yet.
const PixelMap* GObjectLibraryViewer::composed_icon(int i) const
{
    return i >= 0 && size_t(i) < m_composed.size() ? m_composed[size_t(i)].get() : nullptr;
}

// Composes the picture of one entry, once per read of the contents; m_loadedIcons blocks a second
// run. An entry without an icon of its own gets the default one, and a picture of another size is
// scaled to the icon size.
void GObjectLibraryViewer::load_icon(int i)
{
    if (!m_contents || i < 0 || i >= int(m_contents->getCount()) || m_loadedIcons[size_t(i)])
        return;
    ODB_Mediator& mediator = m_contents->at(i);
    const PixelMap* icon = mediator.get_icon();
    const PixelMap* source = icon ? icon : m_defaultIcon.get();
    std::unique_ptr<PixelMap> picture;
    // The picture is a copy even when the size already fits, since the shortcut mark may be
    // painted on it next and the default icon is shared by many entries.
    if (source && source->get_width() == m_iconSize.cx && source->get_height() == m_iconSize.cy)
        picture = std::make_unique<PixelMap>(*source);
    else if (source)
        picture.reset(PixelMapTools::Resize(*source, m_iconSize.cx, m_iconSize.cy, false));
    if (!picture)
        picture = std::make_unique<PixelMap>(m_iconSize.cx, m_iconSize.cy, PixelMap::RGB);
    if (mediator.is_reference() && m_overlay)
    {
        // The mark sits in the lower left corner and replaces the pixels under it. With icons 48
        // high and a mark 12 high, top is 36 and rows 36 to 47 are overwritten.
        const int oh = m_overlay->get_height(), top = m_iconSize.cy - oh;
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < m_overlay->get_width(); ++x)
                picture->set_pixel(x, top + y, m_overlay->get_pixel(x, y));
    }
    if (m_images.m_hImageList)
    {
        // Replace needs an existing slot, so the image list is stretched when the index lies
        // beyond its end.
        if (m_images.GetImageCount() < i + 1)
            m_images.SetImageCount(UINT(i + 1));
        m_images.Replace(i, CBitmap::FromHandle(picture->get_handle()), nullptr);
    }
    m_composed[size_t(i)] = std::move(picture);
    // Must come after the last use of source, which may point at the mediator's own icon. From
    // here on only the composed picture is kept.
    mediator.unload_icon();
    m_loadedIcons[size_t(i)] = true;
}

void GObjectLibraryViewer::OnGetDispInfo(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    auto* info = reinterpret_cast<NMLVDISPINFO*>(notice);
    const int i = info->item.iItem;
    if (!m_contents || i < 0 || i >= int(m_contents->getCount()))
        return;
    if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0)
    {
        // strncpy writes no terminator when the key fills the space, so the last byte is set by
        // hand. A buffer of 260 takes at most 259 characters of the key.
        std::strncpy(info->item.pszText, m_contents->at(i).get_DB_key().c_str(),
                     size_t(info->item.cchTextMax - 1));
        info->item.pszText[info->item.cchTextMax - 1] = 0;
    }
    if (info->item.mask & LVIF_IMAGE)
    {
        load_icon(i);
        info->item.iImage = i;
    }
}

void GObjectLibraryViewer::set_item_size(const CSize& size)
{
    if (size == m_iconSize)
        return;
    m_iconSize = size;
    adjustItemPositions();
}

void GObjectLibraryViewer::adjustItemPositions()
{
    const int n = GetSafeHwnd() ? GetItemCount() : 0;
    if (n == 0)
        return;
    // The first item stands for all: its bounding box gives the cell size used for the whole grid.
    CRect first;
    GetItemRect(0, &first, LVIR_BOUNDS);
    CRect client;
    GetClientRect(&client);
    const DWORD style = GetStyle();
    // The width of a visible scroll bar is added back, so the layout does not depend on whether
    // the bar happens to be there. A client width of 383 beside a bar of 17 counts as 400.
    const int width =
        client.Width() + ((style & WS_VSCROLL) ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
    const int height =
        client.Height() + ((style & WS_HSCROLL) ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
    for (int k = 0; k < n; ++k)
        SetItemPosition(k, ItemPosition(k, n, first.Size(), m_iconSize.cx, CSize(width, height)));
    EnsureVisible(0, FALSE);
}

// Places item k of n in a grid whose columns are an icon width plus 2 apart and whose rows are a
// cell height plus 2 apart. For a 75 by 80 cell, 48 wide icons and a 400 by 300 area, m is 27 / 2
// - 2 = 11 and there are 389 / 50 = 7 columns, so item 8 lands in column 1, row 1, at (63, 84).
CPoint GObjectLibraryViewer::ItemPosition(int k, int n, CSize cell, int iconWidth, CSize area)
{
    const int w0 = cell.cx, h0 = cell.cy, cx = iconWidth;
    const int m = cx < w0 ? (w0 - cx) / 2 - 2 : 0;
    int columns = (area.cx - m) / (cx + 2);
    // An area too low for two rows gets a single row of all n items, and so does one too narrow
    // for a column. The latter also keeps the divisor below from being zero, provided n is
    // positive, which adjustItemPositions ensures.
    if (area.cy / (h0 + 2) < 2 || columns <= 0)
        columns = n;
    return CPoint(m + 2 + (k % columns) * (cx + 2), 2 + (k / columns) * (h0 + 2));
}

void GObjectLibraryViewer::OnODBArrange()
{
    adjustItemPositions();
}

// Posts a message instead of saving at once, so a run of changes ends in one flush.
// OnDelayedSaving handles the first message and removes the others waiting in the queue.
void GObjectLibraryViewer::delayed_saving()
{
    if (GetSafeHwnd())
        PostMessage(MsgDelayedSaving, 0, 0);
}

LRESULT GObjectLibraryViewer::OnDelayedSaving(WPARAM, LPARAM)
{
    MSG pending;
    while (::PeekMessageA(&pending, GetSafeHwnd(), MsgDelayedSaving, MsgDelayedSaving, PM_REMOVE))
    {
    }
    flush();
    return 0;
}

// Tells whether entries of the folder belong in the list: with the subtree option the current
// directory and what lies below it, otherwise the current directory alone.
bool GObjectLibraryViewer::shown(const GResourcePath& folder) const
{
    if (Options() & ShowSubtrees)
        return folder.is_subdirectory(get_current_directory(), true);
    return folder == get_current_directory();
}

void GObjectLibraryViewer::ResourceFileCallBackFunc(GCallBackReason reason, void* info, void* data)
{
    auto* viewer = static_cast<GObjectLibraryViewer*>(data);
    // The viewer's own reasons must leave here, because they carry a LibraryViewerNotice, which
    // the cast below would misread as a ResourceFileNotice. A new reason with such a notice has to
    // join this test.
    if (reason == Reason_ViewerActivated || reason == Reason_GainedFocus ||
        reason == Reason_ItemClicked || reason == Reason_ContentInvalidated ||
        reason == Reason_ContentValidated || reason == ObjectDatabase::Reason_MediatorModified)
        return;
    auto* notice = static_cast<ResourceFileNotice*>(info);
    // The call-back hears about all resource files. Only notices from the server this viewer works
    // on matter, and a viewer without a server ignores everything.
    if (!notice || !viewer->get_server() || notice->server != viewer->get_server())
        return;
    if (reason == ResourceFile::Reason_TypeRemoved || reason == ResourceFile::Reason_ItemRemoved ||
        reason == ResourceFile::Reason_ItemCopied || reason == ResourceFile::Reason_ItemPut)
    {
        // A removal names the entry in old_name, a put or a copy in new_name. The list is read
        // again only if that entry is of a mediator type and its folder is shown.
        const GResourceFullName& name =
            reason == ResourceFile::Reason_ItemRemoved || reason == ResourceFile::Reason_TypeRemoved
                ? notice->old_name
                : notice->new_name;
        if (IsMediatorType(name.get_type()) && viewer->shown(name.get_path()))
            viewer->invalidate_content();
    }
    else if (reason == ResourceFile::Reason_ItemRenamed)
    {
        // With the contents already discarded there is nothing to correct, since the coming read
        // picks up the new name by itself.
        if (viewer->m_contents && IsMediatorType(notice->old_name.get_type()))
        {
            const bool newMediator = IsMediatorType(notice->new_name.get_type());
            const bool oldShown = viewer->shown(notice->old_name.get_path());
            const bool newShown = viewer->shown(notice->new_name.get_path());
            // An entry that enters or leaves the shown folders changes the number of items and
            // forces a new read. One that stays in view only gets a new label, which keeps the
            // selection and scroll position; one that stays out of view changes nothing.
            if (!newMediator || oldShown != newShown)
                viewer->invalidate_content();
            else if (oldShown && viewer->GetSafeHwnd())
            {
                const GString& name = notice->new_name.get_name();
                // Searched by the new name, so the mediators must already carry it when this
                // notice arrives.
                for (long i = viewer->m_contents->getCount() - 1; i >= 0; --i)
                    if (viewer->m_contents->at(i).get_DB_resname() == notice->new_name)
                    {
                        viewer->SetItemText(int(i), 0, name.c_str());
                        break;
                    }
            }
        }
    }
    else if (reason == ResourceFile::Reason_DirectoryRemoved ||
             reason == ResourceFile::Reason_DirectoryEmptied)
    {
        if (viewer->shown(notice->old_path))
            viewer->invalidate_content();
    }
    else if (reason == ResourceFile::Reason_DirectoryRenamed)
    {
        // Only a folder that moves into or out of view calls for a new read.
        if (viewer->shown(notice->old_path) != viewer->shown(notice->new_path))
            viewer->invalidate_content();
    }
    else if (reason == ResourceFile::Reason_CurrentDirectoryChanged)
    {
        // Several files can share a server while each has its own current directory, so a change
        // of directory counts only when it is this viewer's own.
        if (notice->file == static_cast<ResourceFile*>(viewer))
            viewer->invalidate_content();
    }
    // Reached by every notice from this server that got past the tests above, including reasons
    // with no branch of their own.
    viewer->delayed_saving();
}

// ---------------------------------------------------------------- commands

void GObjectLibraryViewer::OnODBPack()
{
    if (is_writable())
        pack();
}

void GObjectLibraryViewer::OnUpdateODBPack(CCmdUI* ui)
{
    ui->Enable(is_writable());
}

void GObjectLibraryViewer::OnODBDelete()
{
    delete_selected_items();
}

LRESULT GObjectLibraryViewer::OnDeleteItems(WPARAM, LPARAM)
{
    delete_selected_items();
    return 0;
}

void GObjectLibraryViewer::OnUpdateODBDelete(CCmdUI* ui)
{
    ui->Enable(is_writable());
}

void GObjectLibraryViewer::delete_selected_items()
{
    if (!is_writable())
        return;
    TGVector<GResourceFullName> names;
    get_selected_names(names);
    if (names.getCount() == 0)
        return;
    // Asked once for the whole selection and only if the option is set. The names were collected
    // beforehand and hold whatever happens to the list meanwhile.
    if ((Options() & ConfirmDelete) && !LibraryAskYes(LibraryString(IDS_LIB_CONFIRM_DELETE)))
        return;
    delete_items(names);
}

void GObjectLibraryViewer::delete_items(const TGVector<GResourceFullName>& names)
{
    for (long i = names.getCount() - 1; i >= 0; --i)
        remove_object(names[i]);
}

void GObjectLibraryViewer::OnUpdateCreateObject(CCmdUI* ui)
{
    GLibraryWindow* window = library_window();
    // The command number less CmdFirstCreator is the index into the window's creators. The command
    // range may be wider than that list, so numbers past its end stay disabled.
    ui->Enable(is_writable() && window &&
               int(ui->m_nID - CmdFirstCreator) < int(window->creators().size()));
}

void GObjectLibraryViewer::OnCreateObject(UINT id)
{
    GLibraryWindow* window = library_window();
    const int index = int(id) - int(CmdFirstCreator);
    if (!window || !is_writable() || index < 0 || index >= int(window->creators().size()))
        return;
    GResourceFullName name(get_current_directory(), "", MediatorResourceType.c_str());
    GObject* object = nullptr;
    GString proposed;
    window->creators()[size_t(index)]->create_object(this, name, object, proposed);
    // Only streamable objects can be stored. Anything else a creator returns is deleted here, and
    // a null object just ends the command.
    auto* streamable = g_cast<GStreamable>(object);
    if (!streamable)
    {
        if (object)
            delete object;
        return;
    }
    if (proposed.isEmpty())
        proposed = LPCSTR(NamesMapper::user_name_for(object->getMetaClass()));
    GString entry = proposed;
    const GString format = LibraryString(IDS_LIB_NEW_OBJECT_NAME);
    // Each try starts from the proposed name, not from the previous try, so numbers do not pile
    // up. The format text gets the name and then k, counting from 0, and has to use k: otherwise
    // each try would give the same name and the loop would not end.
    for (int k = 0; object_exists(get_current_directory(), entry.c_str()); ++k)
        entry = GString::Format(format.c_str(), proposed.c_str(), k);
    name.set_name(entry.c_str());
    append_object(streamable, name, new ODB_InternalObject);
    // The object still belongs to this method after append_object, so it is destroyed here.
    GStreamable::destroy(streamable);
    // The append makes the call-back drop the contents and post a request to read them. Reading
    // right now puts the new item in the list so that its label can be edited, and the posted
    // request then finds valid contents and does not disturb the edit.
    validate_content();
    if (!m_contents || !GetSafeHwnd())
        return;
    for (long i = m_contents->getCount() - 1; i >= 0; --i)
        if (m_contents->at(i).get_DB_resname() == name)
        {
            // A list control opens a label for editing only while it has the focus.
            SetFocus();
            EditLabel(int(i));
            break;
        }
}

// ---------------------------------------------------------------- label editing

void GObjectLibraryViewer::OnBeginLabelEdit(NMHDR*, LRESULT* result)
{
    *result = is_writable() ? 0 : 1;
}

void GObjectLibraryViewer::OnEndLabelEdit(NMHDR* notice, LRESULT* result)
{
    // The list changes through the database's call-back, never here.
    *result = 0;
    auto* info = reinterpret_cast<NMLVDISPINFO*>(notice);
    const int i = info->item.iItem;
    // A null text means that the edit was cancelled.
    if (!info->item.pszText || !m_contents || i < 0 || i >= int(m_contents->getCount()))
        return;
    if (!*info->item.pszText)
    {
        MsgBox::message_box(LibraryString(IDS_SCT_EMPTY_NAME).c_str(), MsgBox::ErrorFlags);
        SetFocus();
        EditLabel(i);
        return;
    }
    // A copy, not a reference: removing an existing entry below can make the call-back discard
    // m_contents while the old name is still needed for the renaming.
    const GResourceFullName old = m_contents->at(i).get_DB_resname();
    if (old.get_name() == GString(info->item.pszText))
        return;
    GResourceFullName renamed(old.get_path(), info->item.pszText, old.get_type().c_str());
    if (object_exists(renamed))
    {
        const GString text =
            GString::Format(LibraryString(IDS_LIB_OBJECT_EXISTS).c_str(), info->item.pszText);
        if (!LibraryAskYes(text))
            return;
        remove_object(renamed);
    }
    // The label itself follows through the call-back. If the contents are still there it is
    // changed in place; if the removal above dropped them, the next read brings the new name.
    rename_object(old, renamed);
}

// ---------------------------------------------------------------- focus and clicks

void GObjectLibraryViewer::OnSetFocus(CWnd* old)
{
    CListCtrl::OnSetFocus(old);
    on_gained_focus();
}

void GObjectLibraryViewer::on_gained_focus()
{
    LibraryViewerNotice notice{get_server(), this};
    ResourceFile::EvokeCallback(Reason_GainedFocus, &notice);
}

void GObjectLibraryViewer::OnDblClk(NMHDR*, LRESULT* result)
{
    *result = 0;
    item_clicked();
}

void GObjectLibraryViewer::OnKeyDown(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    const WORD key = reinterpret_cast<NMLVKEYDOWN*>(notice)->wVKey;
    if (key == VK_RETURN || key == VK_SPACE)
        item_clicked();
}

void GObjectLibraryViewer::item_clicked()
{
    // A click is reported only for exactly one selected item; with none or several, double-click,
    // Enter and Space do nothing.
    if (!m_contents || GetSelectedCount() != 1)
        return;
    POSITION at = GetFirstSelectedItemPosition();
    const int i = GetNextSelectedItem(at);
    if (i < 0 || i >= int(m_contents->getCount()))
        return;
    LibraryViewerNotice notice{get_server(), &m_contents->at(i)};
    ResourceFile::EvokeCallback(Reason_ItemClicked, &notice);
    // The registered call-backs run first and the hook, if one is set, last. The hook receives
    // this viewer as its data.
    if (GCallBackFunction clicked = ItemClickedHook::Get())
        clicked(Reason_ItemClicked, &notice, this);
}

// ---------------------------------------------------------------- dragged entries

const type_info ODB_DraggedObject::gTypeInfo_("ODB_DraggedObject");
const type_info ODB_DraggedTree::gTypeInfo_("ODB_DraggedTree");

namespace
{
// Describes where the entry is stored without loading the object. Null if there is no mediator or
// the mediator has no database. The place is new at each call and goes to set_object_place.
GObjectPlace* LibraryPlaceOfEntry(ODB_Mediator* mediator)
{
    if (!mediator || !mediator->get_DB())
        return nullptr;
    return new GObjectPlace(
        new ODB_ObjectPlacement(*mediator->get_DB(), mediator->get_DB_resname()));
}
} // namespace

ODB_DraggedObject::ODB_DraggedObject(ODB_Mediator* mediator) : m_mediator(mediator)
{
    if (mediator)
        set_object_name(mediator->get_DB_key());
    set_object_place(LibraryPlaceOfEntry(mediator));
}

ODB_DraggedObject::~ODB_DraggedObject() = default;

const GMetaClass* ODB_DraggedObject::get_object_class_id()
{
    return m_mediator ? m_mediator->get_object_class_identifier() : nullptr;
}

PixelMap* ODB_DraggedObject::get_icon()
{
    const PixelMap* icon = m_mediator ? m_mediator->get_icon() : nullptr;
    // Hands out a copy, since the mediator may unload its own icon at any time, as load_icon makes
    // it do. The receiver deletes it, as drop_non_DB_object does through a unique_ptr.
    return icon ? new PixelMap(*icon) : nullptr;
}

GObject* ODB_DraggedObject::copy_object()
{
    if (!m_mediator || !m_mediator->get_DB())
        return nullptr;
    return m_mediator->get_DB()->get_object(m_mediator->get_DB_resname());
}

// Answers for its own type and passes other types up to the base class. The drop code recognises a
// dragged entry through this cast, so each dragged class needs its own type_info and its own
// override.
void* ODB_DraggedObject::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<ODB_DraggedObject*>(this);
    return DraggedObject::cast_to_(type);
}

ODB_DraggedTree::ODB_DraggedTree(ObjectDatabase& database, const GResourcePath& folder)
    : m_database(database), m_folder(folder)
{
    set_object_name(folder.last());
}

ODB_DraggedTree::~ODB_DraggedTree() = default;

void* ODB_DraggedTree::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<ODB_DraggedTree*>(this);
    return DraggedObject::cast_to_(type);
}

// ---------------------------------------------------------------- drags and drops

DROPEFFECT GObjectLibraryViewer::EffectForKeys(unsigned long keys, DROPEFFECT fallback)
{
    // Both keys together have to be tested before either alone, or a link would be taken for a
    // copy. The fallback is used only when neither key is down.
    const bool ctrl = (keys & kLibraryCtrlKey) != 0, shift = (keys & kLibraryShiftKey) != 0;
    if (ctrl && shift)
        return DROPEFFECT_LINK;
    if (ctrl)
        return DROPEFFECT_COPY;
    if (shift)
        return DROPEFFECT_MOVE;
    return fallback;
}

void GObjectLibraryViewer::OnBeginDrag(NMHDR*, LRESULT* result)
{
    *result = 0;
    ODB_MediatorsArray selected;
    get_selected_items(selected);
    if (selected.getCount() == 0)
        return;
    // The mediators given to the mover are those of m_contents, not copies, so the dragged objects
    // depend on the contents staying in place.
    GMover mover(this, 0, 0);
    // In list order, not in the array's.
    for (long i = 0; m_contents && i < m_contents->getCount(); ++i)
        if (GetItemState(int(i), LVIS_SELECTED) & LVIS_SELECTED)
            mover.add_dragged_object(new ODB_DraggedObject(&m_contents->at(i)));
    mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
}

DROPEFFECT GObjectLibraryViewer::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT GObjectLibraryViewer::OnDragOver(COleDataObject* data, DWORD keyState, CPoint)
{
    return drag_objects_over(get_current_directory(), data, keyState);
}

BOOL GObjectLibraryViewer::OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint)
{
    return drop_objects(get_current_directory(), data, effect);
}

DROPEFFECT GObjectLibraryViewer::drag_objects_over(const GResourcePath& target,
                                                   COleDataObject* data, unsigned long keys)
{
    if (!is_writable() || !data)
        return DROPEFFECT_NONE;
    if (data->IsDataAvailable(CF_HDROP))
        return EffectForKeys(keys, DROPEFFECT_COPY);
    GMover* mover = GMover::GetMover(data);
    if (!mover)
        return DROPEFFECT_NONE;
    // The first dragged object decides how the whole drag is treated.
    DraggedObject* first = mover->dragged_object(0);
    if (first && g_cast_dragged<ODB_DraggedObject>(first))
    {
        bool fromHere = false, elsewhere = false;
        // Looks for an entry that does not already lie in the target folder, and stops at the
        // first. If there is none, dropping would change nothing and is refused. The path is read
        // only when same is true, which guarantees a mediator.
        for (int i = 0; i < mover->get_dragged_object_count() && !elsewhere; ++i)
        {
            auto* dragged = g_cast_dragged<ODB_DraggedObject>(mover->dragged_object(i));
            ODB_Mediator* mediator = dragged ? dragged->get_mediator() : nullptr;
            const bool same =
                mediator && mediator->get_DB() && mediator->get_DB()->get_server() == get_server();
            fromHere = fromHere || same;
            elsewhere = !same || mediator->get_DB_resname().get_path() != target;
        }
        if (!elsewhere)
            return DROPEFFECT_NONE;
        // With no key held, entries from this server are moved and foreign ones copied.
        return EffectForKeys(keys, fromHere ? DROPEFFECT_MOVE : DROPEFFECT_COPY);
    }
    if (auto* tree = first ? g_cast_dragged<ODB_DraggedTree>(first) : nullptr)
    {
        DROPEFFECT fallback = DROPEFFECT_COPY;
        if (tree->get_DB().get_server() == get_server())
        {
            // A folder cannot be dropped on itself or on anything below it.
            if (target.is_subdirectory(tree->get_path(), true))
                return DROPEFFECT_NONE;
            fallback = DROPEFFECT_MOVE;
        }
        // A folder is never linked, and it is moved only out of a writable database. An effect
        // that gets masked away becomes a copy: Ctrl and Shift together ask for a link, the mask
        // leaves nothing, and the answer is copy.
        const DROPEFFECT allowed =
            tree->get_DB().is_writable() ? DROPEFFECT_COPY | DROPEFFECT_MOVE : DROPEFFECT_COPY;
        const DROPEFFECT effect = EffectForKeys(keys, fallback) & allowed;
        return effect ? effect : DROPEFFECT_COPY;
    }
    // Objects from outside a library can only be copied. Shift alone asks for a move, the mask
    // turns that into no effect, and the drop is refused.
    return EffectForKeys(keys, DROPEFFECT_COPY) & DROPEFFECT_COPY;
}

bool GObjectLibraryViewer::drop_objects(const GResourcePath& target, COleDataObject* data,
                                        DROPEFFECT effect)
{
    if (!data)
        return false;
    if (data->IsDataAvailable(CF_HDROP))
    {
        if (HGLOBAL files = data->GetGlobalData(CF_HDROP))
            drop_files(target, HDROP(files), effect);
        return true;
    }
    GMover* mover = GMover::GetMover(data);
    if (!mover)
        return false;
    DraggedObject* first = mover->dragged_object(0);
    if (auto* entry = first ? g_cast_dragged<ODB_DraggedObject>(first) : nullptr)
    {
        ObjectDatabase* sourceDB =
            entry->get_mediator() ? entry->get_mediator()->get_DB() : nullptr;
        GObjectLibraryViewer* source = ViewerOf(sourceDB);
        // The names are gathered before anything is changed, because the changes below can discard
        // the contents the dragged mediators came from.
        TGVector<GResourceFullName> names;
        for (int i = 0; i < mover->get_dragged_object_count(); ++i)
            if (auto* d = g_cast_dragged<ODB_DraggedObject>(mover->dragged_object(i)))
                if (d->get_mediator())
                    names.append(d->get_mediator()->get_DB_resname());
        if (!sourceDB)
            return true;
        // A move has to delete from the source through its viewer. Where no viewer is found for
        // the source database, the entries are copied.
        if (effect & DROPEFFECT_MOVE && source)
            move_dropped_items_from(target, *source, names);
        else if (effect & DROPEFFECT_LINK)
            link_dropped_items_from(target, *sourceDB, names);
        else
            copy_dropped_items_from(target, *sourceDB, names);
        return true;
    }
    if (auto* tree = first ? g_cast_dragged<ODB_DraggedTree>(first) : nullptr)
    {
        if (effect & DROPEFFECT_MOVE)
            move_dropped_directory_from(target, tree->get_DB(), tree->get_path());
        else
            copy_dropped_directory_from(target, tree->get_DB(), tree->get_path());
        return true;
    }
    drop_non_DB_object(target, *mover);
    return true;
}

// True without a question when the option is off. The text resource receives the library's file
// name first and the readable target folder second, so the translations have to keep that order.
bool GObjectLibraryViewer::confirm(unsigned option, unsigned text, const GResourcePath& target)
{
    if (!(Options() & option))
        return true;
    return LibraryAskYes(GString::Format(LibraryString(text).c_str(),
                                         get_filename().get_name().c_str(),
                                         target.get_readable_form().c_str()));
}

void GObjectLibraryViewer::copy_dropped_items_from(const GResourcePath& target,
                                                   ObjectDatabase& source,
                                                   const TGVector<GResourceFullName>& names)
{
    if (names.getCount() == 0 || !confirm(ConfirmCopy, IDS_LIB_CONFIRM_COPY, target))
        return;
    copy_items_from(target, source, names);
}

void GObjectLibraryViewer::copy_items_from(const GResourcePath& target, ObjectDatabase& source,
                                           const TGVector<GResourceFullName>& names)
{
    TGVector<GResourceFullName> targets;
    for (const GResourceFullName& name : names)
        targets.append(GResourceFullName(target, name.get_name().c_str(), name.get_type().c_str()));
    copy_items_from(targets, source, names);
}

bool GObjectLibraryViewer::copy_items_from(const TGVector<GResourceFullName>& targets,
                                           ObjectDatabase& source,
                                           const TGVector<GResourceFullName>& names,
                                           TGVector<GResourceFullName>* done)
{
    // Mode 1 asks before each replacement and mode 2 replaces without asking. It is set back here,
    // so an answer of "replace all" lasts for one operation only.
    m_replaceMode = 1;
    TGVector<GResourceFullName> copied;
    bool cancelled = false;
    {
        GWaitCursor wait;
        for (long i = 0; i < names.getCount() && i < targets.getCount(); ++i)
        {
            const GResourceFullName& to = targets[i];
            // An entry copied onto itself is passed over and not reported as copied, so a caller
            // that deletes what was copied leaves it alone.
            if (source.get_server() == get_server() && to == names[i])
                continue;
            if (object_exists(to) && (Options() & ConfirmReplace) && m_replaceMode == 1)
            {
                const int answer = GReplaceObjectDialog::Ask(to);
                if (answer == IDCANCEL)
                {
                    // Cancelling stops the loop but undoes nothing: entries copied so far stay,
                    // are selected and are reported in done, and the false result tells the caller
                    // that the rest is missing.
                    cancelled = true;
                    break;
                }
                if (answer == IDNO)
                    continue;
                if (answer == GReplaceObjectDialog::ReplaceAll)
                    m_replaceMode = 2;
            }
            source.copy_object_to(names[i], *this, to);
            if (object_exists(to))
                copied.append(names[i]);
        }
    }
    // The copied list holds source names, while the selection needs target names, hence the way
    // back through the parallel lists.
    TGVector<GResourceFullName> marks;
    for (long i = 0; i < names.getCount() && i < targets.getCount(); ++i)
        for (const GResourceFullName& c : copied)
            if (c == names[i])
                marks.append(targets[i]);
    mark_items(marks);
    if (done)
        *done = copied;
    return !cancelled;
}

void GObjectLibraryViewer::mark_items(const TGVector<GResourceFullName>& names)
{
    // The copies have just invalidated the contents, so they must be read again before the new
    // entries can be found and selected.
    validate_content();
    if (!m_contents || !GetSafeHwnd())
        return;
    for (const GResourceFullName& name : names)
        for (long i = m_contents->getCount() - 1; i >= 0; --i)
            if (m_contents->at(i).get_DB_resname() == name)
            {
                select_item(int(i), true);
                break;
            }
}

void GObjectLibraryViewer::move_dropped_items_from(const GResourcePath& target,
                                                   GObjectLibraryViewer& source,
                                                   const TGVector<GResourceFullName>& names)
{
    if (names.getCount() == 0 || !confirm(ConfirmMove, IDS_LIB_CONFIRM_MOVE, target))
        return;
    // Within one server a move is a renaming: name and type stay, and only the folder changes.
    if (source.get_server() == get_server())
    {
        for (const GResourceFullName& name : names)
            rename_object(
                name, GResourceFullName(target, name.get_name().c_str(), name.get_type().c_str()));
        return;
    }
    TGVector<GResourceFullName> targets, copied;
    for (const GResourceFullName& name : names)
        targets.append(GResourceFullName(target, name.get_name().c_str(), name.get_type().c_str()));
    copy_items_from(targets, source, names, &copied);
    // Only what was really copied leaves the source.
    source.delete_items(copied);
}

void GObjectLibraryViewer::link_dropped_items_from(const GResourcePath& target,
                                                   ObjectDatabase& source,
                                                   const TGVector<GResourceFullName>& names)
{
    if (names.getCount() == 0 || !confirm(ConfirmShortcut, IDS_LIB_CONFIRM_LINK, target))
        return;
    m_replaceMode = 1;
    TGVector<GResourceFullName> marks;
    for (const GResourceFullName& name : names)
    {
        GResourceFullName to(target, name.get_name().c_str(), name.get_type().c_str());
        marks.append(to);
        if (object_exists(to) && (Options() & ConfirmReplace) && m_replaceMode == 1)
        {
            const int answer = GReplaceObjectDialog::Ask(to);
            // Cancelling leaves the shortcuts already made in place and selects nothing.
            if (answer == IDCANCEL)
                return;
            if (answer == IDNO)
                continue;
            if (answer == GReplaceObjectDialog::ReplaceAll)
                m_replaceMode = 2;
        }
        // No object is passed, since the entry only refers to the one in the source database.
        append_object(nullptr, to, new ODB_ReferenceToObject(source, name));
    }
    mark_items(marks);
}

void GObjectLibraryViewer::copy_dropped_directory_from(const GResourcePath& target,
                                                       ObjectDatabase& source,
                                                       const GResourcePath& folder)
{
    ODB_MediatorsArray entries;
    source.get_contents(folder, entries, true);
    if (entries.getCount() == 0 || !confirm(ConfirmCopy, IDS_LIB_CONFIRM_COPY, target))
        return;
    TGVector<GResourceFullName> names, targets;
    for (long i = 0; i < entries.getCount(); ++i)
    {
        const GResourceFullName& name = entries.at(i).get_DB_resname();
        GResourcePath path = name.get_path();
        // The part exchanged is the folder's parent, not the folder, so the folder's own name
        // survives. Dropping a/b on x takes an entry from a/b/c to x/b/c.
        path.rename_path_from_root(folder.parent(), target);
        names.append(name);
        targets.append(GResourceFullName(path, name.get_name().c_str(), name.get_type().c_str()));
    }
    copy_items_from(targets, source, names);
}

void GObjectLibraryViewer::move_dropped_directory_from(const GResourcePath& target,
                                                       ObjectDatabase& source,
                                                       const GResourcePath& folder)
{
    if (!confirm(ConfirmMove, IDS_LIB_CONFIRM_MOVE, target))
        return;
    if (source.get_server() == get_server())
    {
        // The same result as the path exchange for foreign databases: the folder arrives under the
        // target with its own last name.
        rename_directory(folder, target + folder.last().c_str());
        return;
    }
    ODB_MediatorsArray entries;
    source.get_contents(folder, entries, true);
    if (entries.getCount() == 0 || !confirm(ConfirmCopy, IDS_LIB_CONFIRM_COPY, target))
        return;
    TGVector<GResourceFullName> names, targets, copied;
    for (long i = 0; i < entries.getCount(); ++i)
    {
        const GResourceFullName& name = entries.at(i).get_DB_resname();
        GResourcePath path = name.get_path();
        path.rename_path_from_root(folder.parent(), target);
        names.append(name);
        targets.append(GResourceFullName(path, name.get_name().c_str(), name.get_type().c_str()));
    }
    copy_items_from(targets, source, names, &copied);
    // A folder whose copy was declined in part keeps what stayed.
    if (copied.getCount() == names.getCount())
        source.remove_directory(folder);
    else
        for (long i = copied.getCount() - 1; i >= 0; --i)
            source.remove_object(copied[i]);
}

// Makes the proposed names distinct, then lets the user edit them in a dialog. False means that
// the dialog was left without agreement, and names is then unchanged. Otherwise names holds what
// the dialog returned, so callers also limit their loops by its count.
bool GObjectLibraryViewer::build_unique_names(TGVector<GString>& names)
{
    std::vector<GString> accepted;
    const GString fallback = LibraryString(IDS_LIB_OBJECT);
    // A name is taken if an earlier one of this batch has it or an entry does. Without the first
    // test, two dropped files called Cube would both keep that name.
    auto taken = [&](const GString& name)
    {
        return std::find(accepted.begin(), accepted.end(), name) != accepted.end() ||
               object_exists(get_current_directory(), name.c_str());
    };
    for (const GString& proposed : names)
    {
        if (!proposed.isEmpty() && !taken(proposed))
        {
            accepted.push_back(proposed);
            continue;
        }
        // An empty proposal is replaced by the general text and still gets a number, so it never
        // appears bare.
        const std::string base = proposed.isEmpty() ? fallback.c_str() : proposed.c_str();
        for (int k = 0;; ++k)
        {
            const std::string number = std::to_string(k);
            // The base is cut so that the number fits within 255 characters. Cube becomes Cube0,
            // then Cube1; a base of 300 characters with k = 10 is cut to 253 and ends in 10.
            const std::string name = base.substr(0, size_t(kLibraryMaxEntryName) -
                                                        std::min(number.size(), base.size())) +
                                     number;
            if (!taken(name.c_str()))
            {
                accepted.push_back(name.c_str());
                break;
            }
        }
    }
    GStringCollection list(long(accepted.size()) + 1, 10, true);
    for (const GString& name : accepted)
        list.append(name.c_str());
    if (!GStandardDialog::RenameList(LibraryString(IDS_LIB_RENAME_OBJECTS).c_str(), list))
        return false;
    names = TGVector<GString>();
    for (long i = 0; i < list.getCount(); ++i)
        names.append(*list.at(i));
    return true;
}

void GObjectLibraryViewer::OnDropFiles(HDROP drop)
{
    drop_files(get_current_directory(), drop, DROPEFFECT_COPY);
}

void GObjectLibraryViewer::drop_files(const GResourcePath& target, HDROP files, DROPEFFECT effect)
{
    std::vector<GString> paths;
    const UINT n = ::DragQueryFileA(files, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i)
    {
        // With a null buffer the call returns the length without the terminator, so one byte is
        // added for it and cut off again below. A path of 8 characters is read into 9 bytes and
        // then shortened to 8.
        std::string path(::DragQueryFileA(files, i, nullptr, 0) + 1, '\0');
        ::DragQueryFileA(files, i, path.data(), UINT(path.size()));
        path.resize(std::strlen(path.c_str()));
        paths.push_back(path.c_str());
    }
    ::DragFinish(files);
    drop_files(target, paths, effect);
}

void GObjectLibraryViewer::drop_files(const GResourcePath& target,
                                      const std::vector<GString>& files, DROPEFFECT effect)
{
    if (!is_writable())
        return;
    std::vector<GString> readable;
    TGVector<GString> names;
    for (const GString& file : files)
    {
        // A symbolic link counts only when it leads to a regular file.
        GString real;
        if (!LibraryRegularFile(file, real))
            continue;
        // Both lists grow together, so readable[k] belongs to names[k]. The content comes from the
        // resolved file, while the entry is named after the path that was dropped, which for a
        // link is the link's own name.
        readable.push_back(real);
        names.append(GFile(file).get_name());
    }
    if (readable.empty() || !build_unique_names(names))
        return;
    GWaitCursor wait;
    for (size_t k = 0; k < readable.size() && long(k) < names.getCount(); ++k)
        drop_one_object(
            GResourceFullName(target, names[long(k)].c_str(), MediatorResourceType.c_str()),
            GObjectPlace(readable[k].c_str(), 1), nullptr, effect);
}

void GObjectLibraryViewer::drop_non_DB_object(const GResourcePath& target, const GMover& mover)
{
    TGVector<GString> names;
    for (int i = 0; i < mover.get_dragged_object_count(); ++i)
        names.append(mover.dragged_object(i)->get_object_name());
    if (!build_unique_names(names))
        return;
    GWaitCursor wait;
    for (int i = 0; i < mover.get_dragged_object_count() && i < names.getCount(); ++i)
    {
        DraggedObject* dragged = mover.dragged_object(i);
        GObjectPlace place;
        // A place the dragged object brings along is preferred. Otherwise its live object is
        // wrapped in an in-memory place, and an object offering neither is passed over.
        if (GObjectPlace* own = dragged->get_object_place())
            place = *own;
        else if (auto* live = g_cast<GStreamable>(dragged->get_object(false)))
            place = GObjectPlace(new GObjectInMemoryPlacement(live));
        if (place.is_empty())
            continue;
        std::unique_ptr<PixelMap> icon(dragged->get_icon());
        drop_one_object(GResourceFullName(target, names[i].c_str(), MediatorResourceType.c_str()),
                        place, icon.get(), DROPEFFECT_COPY);
    }
}

// Stores one object as a new entry and gives it an icon. A copy reads the object now and stores
// it; a link stores only its place, except for pixel maps, which are wrapped in a PixelMapLocation
// either way. Objects of a class that is not streamable are ignored.
void GObjectLibraryViewer::drop_one_object(const GResourceFullName& name,
                                           const GObjectPlace& placeIn, const PixelMap* icon,
                                           DROPEFFECT effect)
{
    GObjectPlace place(placeIn);
    const GMetaClass* kind = place.get_class();
    if (!kind || !kind->isKindOf(&GStreamable::gMetaClass_))
        return;
    std::unique_ptr<GStreamable> read;
    if (!(effect & DROPEFFECT_LINK))
    {
        // Reading is put off for links, whose object is not stored. An object that cannot be cast
        // is deleted here, as nothing else owns it yet.
        GObject* object = place.get(false);
        read.reset(g_cast<GStreamable>(object));
        if (!read)
        {
            if (object)
                delete object;
            return;
        }
    }
    std::unique_ptr<PixelMap> picture;
    std::unique_ptr<GStreamable> stored;
    // Only borrowed: it may point at the caller's icon, at picture, or at a representation
    // obtained from stored. Both owners are therefore declared outside the branches and live until
    // the icon has been set.
    const PixelMap* shownIcon = icon;
    if (kind->isKindOf(&PixelMap::gMetaClass_))
    {
        auto* location = new PixelMapLocation;
        if (effect & DROPEFFECT_LINK)
        {
            location->set_sequence(new DiskPMSequence(place));
            // For a linked pixel map the picture is loaded just to serve as the icon; the entry
            // itself keeps only the place.
            picture.reset(g_cast<PixelMap>(place.get(false)));
        }
        else
        {
            // A copied pixel map is written as a resource of its own, with the entry's path and
            // name but another type, so the two do not collide. The location stored in the entry
            // then points to that resource in this database.
            GResourceFullName resource(name.get_path(), name.get_name().c_str(), "PixelMap.Object");
            put(read.get(), resource, false);
            location->set_sequence(
                new DiskPMSequence(GObjectPlace(new ResourceObjectPlacement(*this, resource))));
            // Ownership passes on only after put has used the object. The plain cast is valid
            // because the class was checked to be a PixelMap.
            picture.reset(static_cast<PixelMap*>(read.release()));
        }
        stored.reset(location);
        if (!shownIcon)
            shownIcon = picture.get();
    }
    else
    {
        stored = std::move(read);
        if (!shownIcon && stored)
            shownIcon = get_object_representation(stored.get());
    }
    // Nothing is stored only for a linked object that is no pixel map. Its entry becomes an
    // external one that holds the place.
    if (stored)
        append_object(stored.get(), name, new ODB_InternalObject);
    else
        append_object(nullptr, name, new ODB_ExternalObject(place));
    if (shownIcon)
        if (ODB_Mediator* mediator = get_mediator(name))
            mediator->set_icon(
                PixelMapTools::Resize(*shownIcon, m_iconSize.cx, m_iconSize.cy, true));
}
