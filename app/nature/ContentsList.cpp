/*
 * Shows the contents of the current area as a list of icons with names, and serves as both source
 * and target of drags. Item i, image i and entry i of the contents list belong together, and
 * update_list restores that match by rebuilding everything. The area's callbacks arrive in OnArea,
 * which leads through set_area and new_contents_list to such a rebuild. Drops and removals go
 * through the inherited ContentsDragDrop methods and so become undoable commands. Area and list
 * are held weakly, so each use asks for them again and copes with null.
 */
#include "app/nature/ContentsList.h"

#include "gui/NamesMapper.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"

namespace
{
constexpr DWORD kContentsListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_NOCOLUMNHEADER |
                                     LVS_ALIGNLEFT | LVS_NOLABELWRAP | LVS_SINGLESEL |
                                     LVS_OWNERDRAWFIXED;
constexpr UINT kContentsListId = 0;
/// The image list: empty at first, growing by 32.
constexpr int kIconsGrowth = 32;
/// A contents without a picture.
constexpr COLORREF kMissingIconColour = 255;
/// The frame of a selected item, and around the icon.
constexpr COLORREF kSelectedFrameColour = 0;
constexpr int kIconFrame = 4;
/// The room of an item's name under its icon.
constexpr int kNameHeight = 18;
// One table serves registering and unregistering, so the two cannot drift apart when a reason is
// added.
const GCallBackReason kContentsListReasons[] = {GCallBackReason(AreaMadeCurrent),
                                                GCallBackReason(Area::ReasonContentsAdded),
                                                GCallBackReason(Area::ReasonContentsRemoved)};

bool IsNavigationKey(WPARAM key)
{
    switch (key)
    {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
        return true;
    default:
        return false;
    }
}
} // namespace

BEGIN_MESSAGE_MAP(CContentsList, CListCtrl)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT(NM_RCLICK, OnClick)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
ON_WM_DRAWITEM_REFLECT()
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CContentsList::CContentsList() = default;

// OnArea receives this object as a bare pointer, so no registration may outlive it. OnDestroy
// unregisters as well, but runs only if there was a window.
CContentsList::~CContentsList()
{
    for (GCallBackReason reason : kContentsListReasons)
        Area::UnRegisterCallback(reason, &OnArea, this);
}

int CContentsList::Create(CWnd* parent, const CRect& rect)
{
    // Window creation runs OnCreate before it returns, so a failed drop registration there also
    // ends here with 0, before any callback is registered.
    if (!CListCtrl::Create(kContentsListStyle, rect, parent, kContentsListId))
        return 0;
    SetIconSpacing(kItemStep, kIconSize + kIconFrame + kNameHeight);
    for (GCallBackReason reason : kContentsListReasons)
        Area::RegisterCallback(reason, &OnArea, this);
    // An area set before the window existed was stored without being shown, since update_list does
    // nothing without a window; it appears now.
    update_list();
    return 1;
}

int CContentsList::OnCreate(LPCREATESTRUCT cs)
{
    if (CListCtrl::OnCreate(cs) == -1)
        return -1;
    m_registered = Register(this);
    // Answering -1 makes the window creation fail, so there is no list that cannot take drops.
    return m_registered ? 0 : -1;
}

void CContentsList::OnDestroy()
{
    for (GCallBackReason reason : kContentsListReasons)
        Area::UnRegisterCallback(reason, &OnArea, this);
    // Revoked while the window still exists, and only if the registration had worked.
    if (m_registered)
        Revoke();
    m_registered = false;
    CListCtrl::OnDestroy();
}

void CContentsList::set_area(Area* area)
{
    set_current_area(area);
    // A null area passes a null list on, which empties the control.
    new_contents_list(area ? area->get_contents_list() : nullptr);
}

void CContentsList::new_contents_list(ContentsList* list)
{
    m_listRef = list;
    // The plain pointer is kept only when the weak reference took hold; m_lastList records the
    // argument in any case.
    m_list = list && m_listRef.get() ? list : nullptr;
    m_lastList = list;
    update_list();
}

ContentsList* CContentsList::get_contents_list() const
{
    return m_listRef.get() ? m_list : nullptr;
}

// The caller owns the returned bitmap and must delete it; update_list and
// change_contents_representation do so once the image list has made its copy.
HBITMAP CContentsList::make_icon(Contents* contents)
{
    CClientDC screen(this);
    // Made compatible with the window's DC, not the memory DC: a new memory DC holds a monochrome
    // bitmap, and the icon would lose its colours.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen.GetSafeHdc(), kIconSize, kIconSize);
    HDC dc = ::CreateCompatibleDC(screen.GetSafeHdc());
    HGDIOBJ before = ::SelectObject(dc, bitmap);
    PixelMap* picture =
        contents ? contents->get_representation_map(GPoint(kIconSize, kIconSize)) : nullptr;
    if (picture)
        picture->stretch(dc, 0, 0, kIconSize, kIconSize);
    else
    {
        RECT all{0, 0, kIconSize, kIconSize};
        // A COLORREF keeps red in its low byte, so 255 is 0x0000FF, pure red.
        HBRUSH red = ::CreateSolidBrush(kMissingIconColour);
        ::FillRect(dc, &all, red);
        ::DeleteObject(red);
    }
    ::SelectObject(dc, before);
    ::DeleteDC(dc);
    return bitmap;
}

// Rebuilds items and images from scratch with redrawing held back. Both ways out after that point
// must switch redrawing on again, or the control would stay frozen.
void CContentsList::update_list()
{
    if (!m_hWnd)
        return;
    SendMessage(WM_SETREDRAW, FALSE, 0);
    DeleteAllItems();
    ContentsList* list = get_contents_list();
    if (!list || list->getCount() == 0)
    {
        SendMessage(WM_SETREDRAW, TRUE, 0);
        return;
    }
    auto images = std::make_unique<CImageList>();
    images->Create(kIconSize, kIconSize, ILC_COLORDDB, 0, kIconsGrowth);
    // Null entries get an icon too (the red one); skipping them would shift the images of all
    // later items.
    for (long i = 0; i < list->getCount(); ++i)
    {
        HBITMAP icon = make_icon(list->at(i));
        ::ImageList_Add(*images, icon, nullptr);
        ::DeleteObject(icon);
    }
    // The control is given the new images before the assignment below releases the old ones, so it
    // does not keep using a freed list.
    SetImageList(images.get(), LVSIL_NORMAL);
    m_images = std::move(images);
    for (long i = 0; i < list->getCount(); ++i)
    {
        Contents* contents = list->at(i);
        CString text;
        if (!contents)
        {
            GString missing;
            missing.loadString(g_h3DModule, IDS_NO_CONTENTS);
            text = missing.c_str();
        }
        else if (!contents->get_name().isEmpty())
            text = contents->get_name().c_str();
        else
            text = NamesMapper::user_name_for(contents->getMetaClass());
        InsertItem(int(i), text, int(i));
    }
    arrange_list();
    // The earlier selection is lost in a rebuild and the first entry takes its place; if that
    // entry is null, nothing is selected.
    select_contents(list->at(0));
    SendMessage(WM_SETREDRAW, TRUE, 0);
    Invalidate();
}

void CContentsList::arrange_list()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    int x = kItemMargin, y = kItemMargin;
    for (int i = 0; i < GetItemCount(); ++i)
    {
        CRect bounds;
        GetItemRect(i, &bounds, LVIR_BOUNDS);
        // Wraps when the item would pass the right margin, but never at the start of a row, so a
        // very narrow window still gets one item per row. With a margin of 4, a step of 100 and a
        // width of 250, items stand at x = 4 and 104; the third would end at 304, beyond 246, and
        // opens a new row.
        if (x + kItemStep > client.Width() - kItemMargin && x > kItemMargin)
        {
            x = kItemMargin;
            y += bounds.Height() + kRowGap;
        }
        SetItemPosition(i, CPoint(x, y));
        x += kItemStep;
    }
}

// Compares addresses without touching the contents, so it can be asked about a pointer that may be
// out of date. Null gives -1 even if the list has null entries, and duplicates give the first
// position.
int CContentsList::index_of(Contents* contents) const
{
    ContentsList* list = get_contents_list();
    if (!list || !contents)
        return -1;
    for (long i = 0; i < list->getCount(); ++i)
        if (list->at(i) == contents)
            return int(i);
    return -1;
}

void CContentsList::select_contents(Contents* contents)
{
    const int wanted = index_of(contents);
    if (wanted < 0 || !m_hWnd)
        return;
    // Other items lose selection and focus first, and only those that had either are redrawn,
    // which avoids flicker.
    for (int i = 0; i < GetItemCount(); ++i)
        if (i != wanted && GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED))
        {
            SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
            RedrawItems(i, i);
        }
    SetItemState(wanted, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    RedrawItems(wanted, wanted);
}

void CContentsList::change_contents_representation(Contents* contents)
{
    const int i = index_of(contents);
    if (i < 0 || !m_hWnd)
        return;
    // If items and entries no longer match in number, a single icon cannot be placed reliably, so
    // the whole list is rebuilt.
    if (GetItemCount() != get_contents_list()->getCount() || !m_images)
    {
        update_list();
        return;
    }
    HBITMAP icon = make_icon(contents);
    // Fills up until index i exists: with 2 images and i = 3 it adds two, then index 3 is
    // replaced.
    while (m_images->GetImageCount() <= i)
        ::ImageList_Add(*m_images, icon, nullptr);
    ::ImageList_Replace(*m_images, i, icon, nullptr);
    ::DeleteObject(icon);
    LVITEM item{};
    // Only the image is marked as valid, so the item keeps its text; a changed name needs
    // update_list.
    item.mask = LVIF_IMAGE;
    item.iItem = i;
    item.iImage = i;
    SetItem(&item);
    RedrawItems(i, i);
}

Contents* CContentsList::get_selected_contents() const
{
    ContentsList* list = get_contents_list();
    if (!list || !m_hWnd)
        return nullptr;
    // The index is checked against the list as well, because the list can shrink before the
    // control is rebuilt.
    for (int i = GetItemCount() - 1; i >= 0; --i)
        if (GetItemState(i, LVIS_SELECTED) && i < list->getCount())
            return list->at(i);
    return nullptr;
}

Contents* CContentsList::find_contents(const CPoint& point) const
{
    ContentsList* list = get_contents_list();
    if (!list || !m_hWnd)
        return nullptr;
    // Empty space gives -1 and thus null, which a drop takes as having no target.
    const int i = HitTest(point);
    return i >= 0 && i < list->getCount() ? list->at(i) : nullptr;
}

void CContentsList::delete_contents()
{
    Contents* contents = get_selected_contents();
    if (!contents)
        return;
    // The area is asked for afresh, and update_list then selects the first remaining entry.
    remove_contents(get_current_area(), contents);
    update_list();
}

BOOL CContentsList::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)
    {
        // Delete is consumed even when nothing is selected, so it does not reach the frame from
        // here.
        if (msg->wParam == VK_DELETE)
        {
            delete_contents();
            return TRUE;
        }
        // Undo, redo and the accelerators go on to the frame.
        if (IsNavigationKey(msg->wParam))
            return TRUE;
    }
    return CListCtrl::PreTranslateMessage(msg);
}

void CContentsList::OnClick(NMHDR*, LRESULT* result)
{
    if (CWnd* parent = GetParent())
    {
        // The click is sent and handled at once; the selection change is posted, so the parent
        // sees it after this notification has returned.
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), kClicked), LPARAM(m_hWnd));
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), kSelectionChanged),
                            LPARAM(m_hWnd));
    }
    *result = 1;
}

void CContentsList::OnItemChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
}

void CContentsList::OnBeginDrag(NMHDR*, LRESULT* result)
{
    *result = 0;
    Contents* contents = get_selected_contents();
    if (!contents)
        return;
    GMover mover(this);
    mover.add_dragged_object(new StreamableDraggedObject(contents));
    // While the drag runs, OnDragOver reads this flag and refuses the list as a target for its own
    // contents.
    m_dragging = true;
    mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, 0);
    m_dragging = false;
}

void CContentsList::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item || !m_images)
        return;
    // The frame is 4 pixels larger than the icon each way, and the icon is drawn 2 pixels in,
    // which leaves an even border of 2.
    RECT frame{item->rcItem.left, item->rcItem.top, item->rcItem.left + kIconSize + kIconFrame,
               item->rcItem.top + kIconSize + kIconFrame};
    if (item->itemState & ODS_SELECTED)
    {
        HBRUSH black = ::CreateSolidBrush(kSelectedFrameColour);
        ::FrameRect(item->hDC, &frame, black);
        ::DeleteObject(black);
    }
    ::ImageList_Draw(*m_images, int(item->itemID), item->hDC, frame.left + kIconFrame / 2,
                     frame.top + kIconFrame / 2, ILD_NORMAL);
    // The name under the icon, as wide as the step to the next item.
    const CString name = GetItemText(int(item->itemID), 0);
    RECT label{item->rcItem.left, frame.bottom + kItemMargin,
               item->rcItem.left + kItemStep - kItemMargin, item->rcItem.bottom};
    ::SetBkMode(item->hDC, TRANSPARENT);
    ::SetTextColor(item->hDC, ::GetSysColor(COLOR_WINDOWTEXT));
    ::DrawTextA(item->hDC, name, -1, &label,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

DROPEFFECT CContentsList::OnDragOver(COleDataObject* data, DWORD, CPoint point)
{
    GMover* mover = GMover::GetMover(data);
    if (!mover || m_dragging || mover->get_sender() == this || !get_current_area())
        return DROPEFFECT_NONE;
    // The answers of query_drop fit the OLE values: 1 is DROPEFFECT_COPY and 0 is DROPEFFECT_NONE.
    return DROPEFFECT(query_drop(mover, find_contents(point), true));
}

BOOL CContentsList::OnDrop(COleDataObject* data, DROPEFFECT, CPoint point)
{
    GMover* mover = GMover::GetMover(data);
    if (!get_current_area() || !mover || mover->get_sender() == this)
        return FALSE;
    // Looked up before the drop, because added contents can rebuild the list through OnArea and
    // put another item under the point.
    Contents* under = find_contents(point);
    const int done = dropped(mover, under, true);
    // The contents under the mouse may have left the list meanwhile, so it is searched by address
    // before its icon is redrawn.
    if (done && under && index_of(under) >= 0)
    {
        change_contents_representation(under);
        Invalidate();
    }
    return done ? TRUE : FALSE;
}

// Static, with the list itself in data. The type behind info depends on the reason, so each case
// makes its own cast, and calls without info or window are dropped.
void CContentsList::OnArea(GCallBackReason reason, void* info, void* data)
{
    auto* self = static_cast<CContentsList*>(data);
    if (!info || !self->m_hWnd)
        return;
    switch (int(reason))
    {
    case AreaMadeCurrent:
    {
        // Only the window that holds this view.
        auto* made = static_cast<AreaPickInfo*>(info);
        if (made->second == self->GetParent())
            self->set_area(made->area);
        break;
    }
    case Area::ReasonContentsAdded:
    case Area::ReasonContentsRemoved:
    {
        Area* area = static_cast<AreaContentsInfo*>(info)->area;
        // Additions to and removals from other areas are ignored; for the shown area, set_area
        // fetches the contents list again.
        if (area && area == self->get_current_area())
            self->set_area(area);
        break;
    }
    default:
        break;
    }
}
