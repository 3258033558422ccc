/*
 * Wraps image lists and the common controls in classes whose methods mostly become one window
 * message through Send, and runs one shared tooltip window per thread for the framework.
 * Convenience overloads fill a Win32 structure and hand it to the overload that sends it, with
 * mask bits telling the control which members to read. Image list handles that come back from a
 * control are wrapped by objects in a per-thread map that own nothing. For the framework's tips,
 * CWnd::EnableToolTips marks a window, and AfxFilterToolTipMessage later looks at mouse messages,
 * finds the marked window and registers the tool under the cursor.
 */
#include "platform/mfc/afximpl.h"

#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxmodule.h"

#include <cstring>
#include <map>
#include <memory>

IMPLEMENT_DYNCREATE(CImageList, CObject)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)

namespace
{
// Common path of the wrappers to their control. It takes a const window so that const getters can
// use it, and it reads m_hWnd without a check, so the object pointer must not be null. Callers
// cast the LRESULT back to the type their message returns.
LRESULT Send(const CWnd* w, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return ::SendMessageA(w->m_hWnd, message, wParam, lParam);
}

/// Temporary image-list objects of this thread; they never own their list.
struct TempLists
{
    // Keyed by handle, so repeated lookups of one list on a thread give the same object.
    std::map<HIMAGELIST, std::unique_ptr<CImageList>> map;
    // This body runs before the map member is destroyed. Clearing the handles first makes each
    // CImageList destructor return early, so thread exit neither destroys lists that belong to
    // others nor searches the map while it is being torn down.
    ~TempLists()
    {
        for (auto& [h, l] : map)
            l->m_hImageList = nullptr;
    }
};
// One map per thread, so no lock is needed, but a pointer from FromHandle belongs to the thread
// that asked for it.
thread_local TempLists tTempLists;

// Gives the label edit box of a tree or list view its CEdit type.
CEdit* EditOf(HWND hwnd)
{
    return CWnd::FromHandleAs<CEdit>(hwnd);
}
} // namespace

// ---- image lists ------------------------------------------------------------------------------

CImageList::~CImageList()
{
    // Destroys the list if the object still holds one. Call Detach first when the handle has to
    // outlive the object.
    DeleteImageList();
}

// Returns this thread's temporary object for a handle, making it on first use. The pointer stays
// valid until DeleteImageList runs for the same list on this thread or the thread ends;
// AfxDeleteTempMaps does not clear these objects. Callers must not delete it, because the map owns
// it.
CImageList* CImageList::FromHandle(HIMAGELIST list)
{
    if (!list)
        return nullptr;
    // Indexing inserts an empty slot for an unknown handle, which the test below then fills.
    auto& slot = tTempLists.map[list];
    if (!slot)
    {
        slot = std::make_unique<CImageList>();
        slot->m_hImageList = list;
    }
    return slot.get();
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

// Passes the numeric id in the form of a resource name, so that both overloads share one search
// for the module.
BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    return Create(MAKEINTRESOURCE(bitmapId), cx, grow, mask);
}

BOOL CImageList::Create(LPCSTR bitmapName, int cx, int grow, COLORREF mask)
{
    // The module that holds the bitmap has to be found first, since ImageList_LoadImageA looks in
    // just the one it is given.
    HINSTANCE module = AfxFindResourceHandle(bitmapName, RT_BITMAP);
    return Attach(ImageList_LoadImageA(module, bitmapName, cx, grow, mask, IMAGE_BITMAP, 0));
}

// Makes an independent copy, so the two objects each own a list and can be destroyed in either
// order. A null source gives FALSE.
BOOL CImageList::Create(CImageList* other)
{
    return other ? Attach(ImageList_Duplicate(other->m_hImageList)) : FALSE;
}

// Takes ownership of the handle. It refuses null, which is how a failed ImageList call in the
// Create overloads turns into FALSE, and it refuses when the object already holds a list. Empty
// the object with DeleteImageList or Detach before filling it again.
BOOL CImageList::Attach(HIMAGELIST list)
{
    if (!list || m_hImageList)
        return FALSE;
    m_hImageList = list;
    return TRUE;
}

// Hands ownership to the caller and leaves the object empty, so its destructor does nothing. Null
// comes back when there was no list.
HIMAGELIST CImageList::Detach()
{
    HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}

// Destroys the list and empties the object; a second call finds no handle and returns FALSE.
// Pointers that FromHandle gave out on this thread for the same list are dead afterwards, unless
// the call is made on that temporary object itself. Only the calling thread's map is searched.
BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // A temporary object of the list forgets it before it goes, so that it
    // does not destroy the list a second time.
    if (auto it = tTempLists.map.find(m_hImageList); it != tTempLists.map.end())
    {
        // Ownership moves out of the map before the erase, because erasing a filled slot would
        // delete an object that may be the one running this method.
        std::unique_ptr<CImageList> temporary = std::move(it->second);
        tTempLists.map.erase(it);
        if (temporary.get() == this)
        {
            // The temporary is this very object, so the unique_ptr must let go of it. Otherwise it
            // would delete the object at the end of the scope while its own method is still
            // running.
            temporary.release();
            return ImageList_Destroy(Detach());
        }
        // With a null handle the temporary's destructor, which runs at the closing brace, returns
        // at once and leaves the list for the call below.
        temporary->m_hImageList = nullptr;
    }
    // Detach clears the member before ImageList_Destroy runs, so the object no longer refers to
    // the list even if the destroy call fails.
    return ImageList_Destroy(Detach());
}

int CImageList::GetImageCount() const
{
    return ImageList_GetImageCount(m_hImageList);
}

BOOL CImageList::SetImageCount(UINT count)
{
    return ImageList_SetImageCount(m_hImageList, count);
}

COLORREF CImageList::SetBkColor(COLORREF color)
{
    return ImageList_SetBkColor(m_hImageList, color);
}

COLORREF CImageList::GetBkColor() const
{
    return ImageList_GetBkColor(m_hImageList);
}

BOOL CImageList::GetImageInfo(int index, IMAGEINFO* info) const
{
    return ImageList_GetImageInfo(m_hImageList, index, info);
}

int CImageList::Add(CBitmap* bitmap, CBitmap* mask)
{
    // A null mask is passed on as a null handle, which suits lists made without a mask. The result
    // is the index of the first new image, or -1 on failure.
    return ImageList_Add(m_hImageList, bitmap ? HBITMAP(*bitmap) : nullptr,
                         mask ? HBITMAP(*mask) : nullptr);
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    // The mask is built from the bitmap: pixels of the given colour become transparent.
    return ImageList_AddMasked(m_hImageList, bitmap ? HBITMAP(*bitmap) : nullptr, mask);
}

int CImageList::Add(HICON icon)
{
    return ImageList_AddIcon(m_hImageList, icon);
}

// Later images move down by one, so stored indices above the removed one must be adjusted. An
// index of -1 removes all images.
BOOL CImageList::Remove(int index)
{
    return ImageList_Remove(m_hImageList, index);
}

BOOL CImageList::Replace(int index, CBitmap* bitmap, CBitmap* mask)
{
    return ImageList_Replace(m_hImageList, index, bitmap ? HBITMAP(*bitmap) : nullptr,
                             mask ? HBITMAP(*mask) : nullptr);
}

int CImageList::Replace(int index, HICON icon)
{
    return ImageList_ReplaceIcon(m_hImageList, index, icon);
}

// Creates a new icon, which the caller must destroy.
HICON CImageList::ExtractIcon(int index)
{
    return ImageList_GetIcon(m_hImageList, index, 0);
}

BOOL CImageList::Draw(CDC* dc, int index, POINT at, UINT style)
{
    return dc ? ImageList_Draw(m_hImageList, index, dc->m_hDC, at.x, at.y, style) : FALSE;
}

BOOL CImageList::SetOverlayImage(int image, int overlay)
{
    return ImageList_SetOverlayImage(m_hImageList, image, overlay);
}

// ---- tree view ---------------------------------------------------------------------------------

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // WS_CHILD is added here, so callers pass just the tree and window styles they want.
    return CreateEx(0, WC_TREEVIEW, nullptr, style | WS_CHILD, rect, parent, id);
}

UINT CTreeCtrl::GetCount() const
{
    return UINT(Send(this, TVM_GETCOUNT));
}

UINT CTreeCtrl::GetIndent() const
{
    return UINT(Send(this, TVM_GETINDENT));
}

void CTreeCtrl::SetIndent(UINT indent)
{
    Send(this, TVM_SETINDENT, indent);
}

CImageList* CTreeCtrl::GetImageList(UINT which) const
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(Send(this, TVM_GETIMAGELIST, which)));
}

// Returns the list that was set before, or null if there was none. The result is a temporary
// object from FromHandle, so it carries no ownership; a null argument takes the list away from the
// control.
CImageList* CTreeCtrl::SetImageList(CImageList* list, int which)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        Send(this, TVM_SETIMAGELIST, WPARAM(which), LPARAM(list ? list->m_hImageList : nullptr))));
}

// Single entry for walking the tree: the named getters below differ only in the TVGN code. Those
// that ask about the whole control, such as the root or the selection, pass a null item. A null
// result means that there is no such item.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const
{
    return reinterpret_cast<HTREEITEM>(Send(this, TVM_GETNEXTITEM, code, LPARAM(item)));
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_CHILD);
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_NEXT);
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_PREVIOUS);
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_PARENT);
}

HTREEITEM CTreeCtrl::GetFirstVisibleItem() const
{
    return GetNextItem(nullptr, TVGN_FIRSTVISIBLE);
}

HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_NEXTVISIBLE);
}

HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_PREVIOUSVISIBLE);
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    return GetNextItem(nullptr, TVGN_CARET);
}

HTREEITEM CTreeCtrl::GetDropHilightItem() const
{
    return GetNextItem(nullptr, TVGN_DROPHILITE);
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    return GetNextItem(nullptr, TVGN_ROOT);
}

BOOL CTreeCtrl::GetItem(TVITEM* item) const
{
    return BOOL(Send(this, TVM_GETITEMA, 0, LPARAM(item)));
}

BOOL CTreeCtrl::SetItem(TVITEM* item)
{
    return BOOL(Send(this, TVM_SETITEMA, 0, LPARAM(item)));
}

// Fills the whole structure, but the control reads just the members named in mask. That is why the
// single-purpose setters below can pass zeros for the rest without wiping the item's text, images
// or data.
BOOL CTreeCtrl::SetItem(HTREEITEM item, UINT mask, LPCSTR text, int image, int selectedImage,
                        UINT state, UINT stateMask, LPARAM param)
{
    TVITEMA it{};
    it.hItem = item;
    it.mask = mask;
    it.pszText = const_cast<LPSTR>(text);
    it.iImage = image;
    it.iSelectedImage = selectedImage;
    it.state = state;
    it.stateMask = stateMask;
    it.lParam = param;
    return SetItem(&it);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    return UINT(Send(this, TVM_GETITEMSTATE, WPARAM(item), mask));
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    // The state mask limits the change to its own bits; the others keep their value.
    return SetItem(item, TVIF_STATE, nullptr, 0, 0, state, mask, 0);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    TVITEMA it{};
    it.hItem = item;
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // On failure the two outputs are left untouched, so callers have to look at the result before
    // using them.
    if (!GetItem(&it))
        return FALSE;
    image = it.iImage;
    selectedImage = it.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    return SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, image, selectedImage, 0, 0, 0);
}

// Reads through a fixed buffer of 1024 bytes, so at most 1023 characters come back. The buffer
// starts zeroed, which makes the result an empty string if the control does not know the item.
CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    char buffer[1024] = {};
    TVITEMA it{};
    it.hItem = item;
    it.mask = TVIF_TEXT;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    GetItem(&it);
    return CString(buffer);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCSTR text)
{
    return SetItem(item, TVIF_TEXT, text, 0, 0, 0, 0, 0);
}

// The structure starts zeroed, so an item that cannot be read gives 0. That looks the same as an
// item whose stored data is 0.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEMA it{};
    it.hItem = item;
    it.mask = TVIF_PARAM;
    GetItem(&it);
    return DWORD_PTR(it.lParam);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    return SetItem(item, TVIF_PARAM, nullptr, 0, 0, 0, 0, LPARAM(data));
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const
{
    if (!rect)
        return FALSE;
    // TVM_GETITEMRECT takes its input from the output buffer: the item handle has to sit at the
    // start of the rectangle when the message is sent. memcpy puts it there without treating the
    // RECT as a different type. The control then overwrites it with the coordinates.
    std::memcpy(rect, &item, sizeof item);
    return BOOL(Send(this, TVM_GETITEMRECT, WPARAM(textOnly), LPARAM(rect)));
}

CEdit* CTreeCtrl::GetEditControl() const
{
    return EditOf(reinterpret_cast<HWND>(Send(this, TVM_GETEDITCONTROL)));
}

UINT CTreeCtrl::GetVisibleCount() const
{
    return UINT(Send(this, TVM_GETVISIBLECOUNT));
}

// Reads the child count that the control holds for the item. An item that cannot be read gives
// FALSE.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    TVITEMA it{};
    it.hItem = item;
    it.mask = TVIF_CHILDREN;
    GetItem(&it);
    return it.cChildren != 0;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM item) const
{
    // The state image index sits in bits 12 to 15, where check boxes use 1 for clear and 2 for
    // checked. A state of 0x2000 shifts down to 2 and gives TRUE; 0x1000 gives 1 and FALSE. An
    // item without a state image gives 0 and also counts as unchecked.
    return (GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == 2;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM item, BOOL check)
{
    // Index 0 would mean no state image and hide the box, so clearing writes 1 rather than 0.
    // INDEXTOSTATEIMAGEMASK shifts the index up by 12 bits, the reverse of GetCheck.
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK);
}

SHORT CTreeCtrl::SetItemHeight(SHORT height)
{
    return SHORT(Send(this, TVM_SETITEMHEIGHT, WPARAM(height)));
}

SHORT CTreeCtrl::GetItemHeight() const
{
    return SHORT(Send(this, TVM_GETITEMHEIGHT));
}

COLORREF CTreeCtrl::SetBkColor(COLORREF color)
{
    return COLORREF(Send(this, TVM_SETBKCOLOR, 0, LPARAM(color)));
}

COLORREF CTreeCtrl::SetTextColor(COLORREF color)
{
    return COLORREF(Send(this, TVM_SETTEXTCOLOR, 0, LPARAM(color)));
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT insert)
{
    return reinterpret_cast<HTREEITEM>(Send(this, TVM_INSERTITEMA, 0, LPARAM(insert)));
}

// The other convenience overloads end here. As in SetItem, mask decides which members count, so
// the text-only overload can pass 0 for both images. A null result means that the item was not
// inserted.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state,
                                UINT stateMask, LPARAM param, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCTA is{};
    is.hParent = parent;
    is.hInsertAfter = after;
    is.item.mask = mask;
    is.item.pszText = const_cast<LPSTR>(text);
    is.item.iImage = image;
    is.item.iSelectedImage = selectedImage;
    is.item.state = state;
    is.item.stateMask = stateMask;
    is.item.lParam = param;
    return InsertItem(&is);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0,
                      0, parent, after);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    return BOOL(Send(this, TVM_DELETEITEM, 0, LPARAM(item)));
}

BOOL CTreeCtrl::DeleteAllItems()
{
    // TVI_ROOT stands for the invisible root, and deleting it takes every item with it.
    return DeleteItem(TVI_ROOT);
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    return BOOL(Send(this, TVM_EXPAND, code, LPARAM(item)));
}

// The code picks what is meant: the caret item, the drop highlight or the first visible row. For
// the caret and the drop highlight, a null item removes the current one.
BOOL CTreeCtrl::Select(HTREEITEM item, UINT code)
{
    return BOOL(Send(this, TVM_SELECTITEM, code, LPARAM(item)));
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    return Select(item, TVGN_CARET);
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM item)
{
    return Select(item, TVGN_DROPHILITE);
}

BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM item)
{
    return Select(item, TVGN_FIRSTVISIBLE);
}

// Starts editing in place. The edit box belongs to the control and goes away when editing ends, so
// do not keep the pointer beyond that.
CEdit* CTreeCtrl::EditLabel(HTREEITEM item)
{
    return EditOf(reinterpret_cast<HWND>(Send(this, TVM_EDITLABELA, 0, LPARAM(item))));
}

BOOL CTreeCtrl::EndEditLabelNow(BOOL cancel)
{
    return BOOL(Send(this, TVM_ENDEDITLABELNOW, WPARAM(cancel)));
}

// The point is in client coordinates of the tree. flags may be null when the caller wants just the
// item; otherwise it tells which part was hit, also when the returned item is null.
HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const
{
    TVHITTESTINFO hi{};
    hi.pt = point;
    HTREEITEM item = HitTest(&hi);
    if (flags)
        *flags = hi.flags;
    return item;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* info) const
{
    return reinterpret_cast<HTREEITEM>(Send(this, TVM_HITTEST, 0, LPARAM(info)));
}

BOOL CTreeCtrl::SortChildren(HTREEITEM item)
{
    return BOOL(Send(this, TVM_SORTCHILDREN, 0, LPARAM(item)));
}

// The comparison function receives the lParam values of two items, not their handles, so items
// need their data set before sorting.
BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB sort)
{
    return BOOL(Send(this, TVM_SORTCHILDRENCB, 0, LPARAM(sort)));
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    return BOOL(Send(this, TVM_ENSUREVISIBLE, 0, LPARAM(item)));
}

// ---- list view ---------------------------------------------------------------------------------

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, WC_LISTVIEW, nullptr, style | WS_CHILD, rect, parent, id);
}

COLORREF CListCtrl::GetBkColor() const
{
    return COLORREF(Send(this, LVM_GETBKCOLOR));
}

BOOL CListCtrl::SetBkColor(COLORREF color)
{
    return BOOL(Send(this, LVM_SETBKCOLOR, 0, LPARAM(color)));
}

CImageList* CListCtrl::GetImageList(int which) const
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(Send(this, LVM_GETIMAGELIST, WPARAM(which))));
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        Send(this, LVM_SETIMAGELIST, WPARAM(which), LPARAM(list ? list->m_hImageList : nullptr))));
}

int CListCtrl::GetItemCount() const
{
    return int(Send(this, LVM_GETITEMCOUNT));
}

BOOL CListCtrl::GetItem(LVITEM* item) const
{
    return BOOL(Send(this, LVM_GETITEMA, 0, LPARAM(item)));
}

BOOL CListCtrl::SetItem(const LVITEM* item)
{
    return BOOL(Send(this, LVM_SETITEMA, 0, LPARAM(item)));
}

// Zeroes the structure and fills it from the arguments; mask tells the control which of them to
// use. Item data belongs to the whole row, so LVIF_PARAM goes with subitem 0.
BOOL CListCtrl::SetItem(int item, int subItem, UINT mask, LPCSTR text, int image, UINT state,
                        UINT stateMask, LPARAM param)
{
    LVITEMA it{};
    it.iItem = item;
    it.iSubItem = subItem;
    it.mask = mask;
    it.pszText = const_cast<LPSTR>(text);
    it.iImage = image;
    it.state = state;
    it.stateMask = stateMask;
    it.lParam = param;
    return SetItem(&it);
}

// The search begins after the given item, so -1 starts it at the first one. A result of -1 means
// that nothing further matches the flags.
int CListCtrl::GetNextItem(int item, int flags) const
{
    return int(Send(this, LVM_GETNEXTITEM, WPARAM(item), MAKELPARAM(flags, 0)));
}

// Stores index plus one in the POSITION so that null can mean the end. With item 0 selected the
// value is 1; with no selection GetNextItem gives -1 and the value is 0, which is null.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    return reinterpret_cast<POSITION>(INT_PTR(1 + GetNextItem(-1, LVNI_SELECTED)));
}

// Undoes the plus one to get the current index, then looks ahead for the next. With items 0 and 3
// selected, position 1 returns 0 and becomes 4, then 4 returns 3 and becomes null. Test the
// position before calling, since a null one returns -1 and starts over. Positions are indices, so
// inserting or deleting rows during the loop shifts what they point at.
int CListCtrl::GetNextSelectedItem(POSITION& position) const
{
    int index = int(reinterpret_cast<INT_PTR>(position)) - 1;
    position = reinterpret_cast<POSITION>(INT_PTR(1 + GetNextItem(index, LVNI_SELECTED)));
    return index;
}

int CListCtrl::FindItem(LVFINDINFO* find, int start) const
{
    return int(Send(this, LVM_FINDITEMA, WPARAM(start), LPARAM(find)));
}

CSize CListCtrl::SetIconSpacing(int cx, int cy)
{
    // Both directions pack two 16-bit values into one number: the new spacing goes in as a pair of
    // words, and the previous spacing comes back the same way, width in the low word.
    const LRESULT before = Send(this, LVM_SETICONSPACING, 0, MAKELPARAM(cx, cy));
    return CSize(LOWORD(before), HIWORD(before));
}

BOOL CListCtrl::GetItemRect(int item, LPRECT rect, UINT code) const
{
    if (!rect)
        return FALSE;
    // The control reads the wanted part of the item, such as the icon or the label, from the left
    // member before it writes the result. It must therefore be set just before sending.
    rect->left = LONG(code);
    return BOOL(Send(this, LVM_GETITEMRECT, WPARAM(item), LPARAM(rect)));
}

BOOL CListCtrl::GetItemPosition(int item, LPPOINT point) const
{
    return BOOL(Send(this, LVM_GETITEMPOSITION, WPARAM(item), LPARAM(point)));
}

BOOL CListCtrl::SetItemPosition(int item, POINT point)
{
    // The coordinates travel as two 16-bit words, so each has to fit between -32768 and 32767.
    return BOOL(Send(this, LVM_SETITEMPOSITION, WPARAM(item), MAKELPARAM(point.x, point.y)));
}

int CListCtrl::GetStringWidth(LPCSTR text) const
{
    return int(Send(this, LVM_GETSTRINGWIDTHA, 0, LPARAM(text)));
}

CEdit* CListCtrl::GetEditControl() const
{
    return EditOf(reinterpret_cast<HWND>(Send(this, LVM_GETEDITCONTROL)));
}

BOOL CListCtrl::GetColumn(int column, LVCOLUMN* info) const
{
    return BOOL(Send(this, LVM_GETCOLUMNA, WPARAM(column), LPARAM(info)));
}

BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* info)
{
    return BOOL(Send(this, LVM_SETCOLUMNA, WPARAM(column), LPARAM(info)));
}

int CListCtrl::GetColumnWidth(int column) const
{
    return int(Send(this, LVM_GETCOLUMNWIDTH, WPARAM(column)));
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    // Just the low word carries the width, so a value of -1 arrives as 0xFFFF.
    return BOOL(Send(this, LVM_SETCOLUMNWIDTH, WPARAM(column), MAKELPARAM(width, 0)));
}

COLORREF CListCtrl::GetTextColor() const
{
    return COLORREF(Send(this, LVM_GETTEXTCOLOR));
}

BOOL CListCtrl::SetTextColor(COLORREF color)
{
    return BOOL(Send(this, LVM_SETTEXTCOLOR, 0, LPARAM(color)));
}

COLORREF CListCtrl::GetTextBkColor() const
{
    return COLORREF(Send(this, LVM_GETTEXTBKCOLOR));
}

BOOL CListCtrl::SetTextBkColor(COLORREF color)
{
    return BOOL(Send(this, LVM_SETTEXTBKCOLOR, 0, LPARAM(color)));
}

int CListCtrl::GetTopIndex() const
{
    return int(Send(this, LVM_GETTOPINDEX));
}

int CListCtrl::GetCountPerPage() const
{
    return int(Send(this, LVM_GETCOUNTPERPAGE));
}

BOOL CListCtrl::SetItemState(int item, LVITEM* info)
{
    return BOOL(Send(this, LVM_SETITEMSTATE, WPARAM(item), LPARAM(info)));
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    // LVM_SETITEMSTATE takes the item from wParam and uses only the state and its mask, so nothing
    // else needs filling. An item index of -1 applies the change to all items.
    LVITEMA it{};
    it.state = state;
    it.stateMask = mask;
    return SetItemState(item, &it);
}

UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    return UINT(Send(this, LVM_GETITEMSTATE, WPARAM(item), LPARAM(mask)));
}

// Copies through a 1024-byte buffer, so longer texts are cut. An unknown item or column leaves the
// zeroed buffer empty.
CString CListCtrl::GetItemText(int item, int subItem) const
{
    char buffer[1024] = {};
    GetItemText(item, subItem, buffer, sizeof buffer);
    return CString(buffer);
}

// length includes the terminating null, so a buffer of 10 holds 9 characters. The result is the
// number of characters copied.
int CListCtrl::GetItemText(int item, int subItem, LPSTR buffer, int length) const
{
    LVITEMA it{};
    it.iSubItem = subItem;
    it.pszText = buffer;
    it.cchTextMax = length;
    return int(Send(this, LVM_GETITEMTEXTA, WPARAM(item), LPARAM(&it)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text)
{
    LVITEMA it{};
    it.iSubItem = subItem;
    it.pszText = const_cast<LPSTR>(text);
    return BOOL(Send(this, LVM_SETITEMTEXTA, WPARAM(item), LPARAM(&it)));
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    return SetItem(item, 0, LVIF_PARAM, nullptr, 0, 0, 0, LPARAM(data));
}

// As with the tree, the zeroed structure means that a failed read returns 0.
DWORD_PTR CListCtrl::GetItemData(int item) const
{
    LVITEMA it{};
    it.iItem = item;
    it.mask = LVIF_PARAM;
    GetItem(&it);
    return DWORD_PTR(it.lParam);
}

UINT CListCtrl::GetSelectedCount() const
{
    return UINT(Send(this, LVM_GETSELECTEDCOUNT));
}

DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    // The zero wParam means no mask, so the given value replaces the whole set of extended styles.
    // To add one style, combine it with GetExtendedStyle first. The previous styles are returned.
    return DWORD(Send(this, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(style)));
}

DWORD CListCtrl::GetExtendedStyle() const
{
    return DWORD(Send(this, LVM_GETEXTENDEDLISTVIEWSTYLE));
}

int CListCtrl::GetSelectionMark() const
{
    return int(Send(this, LVM_GETSELECTIONMARK));
}

int CListCtrl::SetSelectionMark(int index)
{
    return int(Send(this, LVM_SETSELECTIONMARK, 0, LPARAM(index)));
}

int CListCtrl::InsertItem(const LVITEM* item)
{
    return int(Send(this, LVM_INSERTITEMA, 0, LPARAM(item)));
}

int CListCtrl::InsertItem(int item, LPCSTR text)
{
    return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int item, LPCSTR text, int image)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, item, text, 0, 0, image, 0);
}

// Inserts a row; the subitem stays 0 because only whole rows can be inserted, and further columns
// are filled with SetItemText. Use the returned index for that, since a sorting list may place the
// row elsewhere than asked. -1 reports failure.
int CListCtrl::InsertItem(UINT mask, int item, LPCSTR text, UINT state, UINT stateMask, int image,
                          LPARAM param)
{
    LVITEMA it{};
    it.mask = mask;
    it.iItem = item;
    it.pszText = const_cast<LPSTR>(text);
    it.state = state;
    it.stateMask = stateMask;
    it.iImage = image;
    it.lParam = param;
    return InsertItem(&it);
}

BOOL CListCtrl::DeleteItem(int item)
{
    return BOOL(Send(this, LVM_DELETEITEM, WPARAM(item)));
}

BOOL CListCtrl::DeleteAllItems()
{
    return BOOL(Send(this, LVM_DELETEALLITEMS));
}

int CListCtrl::HitTest(LVHITTESTINFO* info) const
{
    return int(Send(this, LVM_HITTEST, 0, LPARAM(info)));
}

// Takes client coordinates and returns the item index, or -1 if the point is on no item. The flags
// are optional and are also written on a miss.
int CListCtrl::HitTest(CPoint point, UINT* flags) const
{
    LVHITTESTINFO hi{};
    hi.pt = point;
    int i = HitTest(&hi);
    if (flags)
        *flags = hi.flags;
    return i;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* info)
{
    return int(Send(this, LVM_SUBITEMHITTEST, 0, LPARAM(info)));
}

BOOL CListCtrl::EnsureVisible(int item, BOOL partialOk)
{
    return BOOL(Send(this, LVM_ENSUREVISIBLE, WPARAM(item), LPARAM(partialOk)));
}

BOOL CListCtrl::Scroll(CSize size)
{
    return BOOL(Send(this, LVM_SCROLL, WPARAM(size.cx), LPARAM(size.cy)));
}

BOOL CListCtrl::RedrawItems(int first, int last)
{
    // Both ends of the range are included. The rows are only marked for painting.
    return BOOL(Send(this, LVM_REDRAWITEMS, WPARAM(first), LPARAM(last)));
}

BOOL CListCtrl::Update(int item)
{
    return BOOL(Send(this, LVM_UPDATE, WPARAM(item)));
}

BOOL CListCtrl::Arrange(UINT code)
{
    return BOOL(Send(this, LVM_ARRANGE, WPARAM(code)));
}

CEdit* CListCtrl::EditLabel(int item)
{
    return EditOf(reinterpret_cast<HWND>(Send(this, LVM_EDITLABELA, WPARAM(item))));
}

int CListCtrl::InsertColumn(int column, const LVCOLUMN* info)
{
    return int(Send(this, LVM_INSERTCOLUMNA, WPARAM(column), LPARAM(info)));
}

// A width or subitem of -1 means "not given": its mask bit stays clear and the control uses its
// default. So (0, "Name", LVCFMT_LEFT, 80, -1) sends text, format and width but no subitem.
int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int subItem)
{
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.pszText = const_cast<LPSTR>(heading);
    c.fmt = format;
    if (width != -1)
    {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem != -1)
    {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return InsertColumn(column, &c);
}

BOOL CListCtrl::DeleteColumn(int column)
{
    return BOOL(Send(this, LVM_DELETECOLUMN, WPARAM(column)));
}

// The comparison function gets the lParam values of two rows, not their indices, plus data as its
// third argument. Rows therefore need SetItemData, or a param at insertion, before they can be
// told apart.
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data)
{
    return BOOL(Send(this, LVM_SORTITEMS, WPARAM(data), LPARAM(compare)));
}

// ---- tool tips ---------------------------------------------------------------------------------

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    return CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0, 0, 0,
                    AfxGetSafeHwnd(parent), nullptr);
}

// Builds the identity of a tool, the pair of window and id by which the control finds it again.
// With toolId 0 and a window, the window itself is the tool: its parent is the holder and its
// handle the id. Otherwise wnd is the holder and toolId the id. The whole structure is reset, so
// callers set text, rectangle and extra flags after this call.
void CToolTipCtrl::FillInfo(TOOLINFOA& info, CWnd* wnd, UINT_PTR toolId) const
{
    info = TOOLINFOA{};
    info.cbSize = sizeof info;
    if (toolId == 0 && wnd)
    {
        info.hwnd = ::GetParent(wnd->m_hWnd);
        info.uFlags = TTF_IDISHWND;
        info.uId = reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
    }
    else
    {
        info.hwnd = AfxGetSafeHwnd(wnd);
        info.uId = toolId;
    }
}

// The text is limited to 255 characters by the local buffer. A tool that is not found leaves the
// buffer zeroed and gives an empty string.
void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR toolId) const
{
    char buffer[256] = {};
    TOOLINFOA ti;
    FillInfo(ti, wnd, toolId);
    ti.lpszText = buffer;
    Send(this, TTM_GETTEXTA, sizeof buffer, LPARAM(&ti));
    text = buffer;
}

BOOL CToolTipCtrl::GetToolInfo(CToolInfo& info, CWnd* wnd, UINT_PTR toolId) const
{
    // Only the TOOLINFOA base of the object is reset here. The text buffer in the derived part is
    // outside it, so it is emptied separately, and the text pointer has to be aimed at it after
    // this call.
    FillInfo(info, wnd, toolId);
    info.szText[0] = 0;
    info.lpszText = info.szText;
    return BOOL(Send(this, TTM_GETTOOLINFOA, 0, LPARAM(static_cast<TOOLINFOA*>(&info))));
}

void CToolTipCtrl::SetToolInfo(LPTOOLINFO info)
{
    Send(this, TTM_SETTOOLINFOA, 0, LPARAM(info));
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR toolId, LPCRECT rect)
{
    TOOLINFOA ti;
    FillInfo(ti, wnd, toolId);
    // A null rect sends the empty rectangle left by FillInfo.
    if (rect)
        ti.rect = *rect;
    Send(this, TTM_NEWTOOLRECTA, 0, LPARAM(&ti));
}

int CToolTipCtrl::GetToolCount() const
{
    return int(Send(this, TTM_GETTOOLCOUNT));
}

int CToolTipCtrl::GetDelayTime(DWORD which) const
{
    return int(Send(this, TTM_GETDELAYTIME, which));
}

// Sets the automatic time, from which the control works out the initial, reshow and display delays
// together. Use the other overload to change a single one.
void CToolTipCtrl::SetDelayTime(UINT delay)
{
    Send(this, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(delay, 0));
}

void CToolTipCtrl::SetDelayTime(DWORD which, int time)
{
    // The time in milliseconds fits in the low word: 500 goes as 0x01F4.
    Send(this, TTM_SETDELAYTIME, which, MAKELPARAM(time, 0));
}

int CToolTipCtrl::SetMaxTipWidth(int width)
{
    return int(Send(this, TTM_SETMAXTIPWIDTH, 0, LPARAM(width)));
}

void CToolTipCtrl::SetTipBkColor(COLORREF color)
{
    Send(this, TTM_SETTIPBKCOLOR, WPARAM(color));
}

void CToolTipCtrl::SetTipTextColor(COLORREF color)
{
    Send(this, TTM_SETTIPTEXTCOLOR, WPARAM(color));
}

void CToolTipCtrl::Activate(BOOL activate)
{
    Send(this, TTM_ACTIVATE, WPARAM(activate));
}

// With a null rect the whole window becomes the tool and toolId is ignored. Such a tool is
// registered under its window handle, so later calls to DelTool or UpdateTipText must pass 0 as
// the id. With a rect the tool is an area of wnd known by toolId.
BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT rect, UINT_PTR toolId)
{
    TOOLINFOA ti;
    FillInfo(ti, wnd, rect ? toolId : 0);
    // A whole-window tool has the control subclass the window and watch its mouse messages. Area
    // tools do not get this flag, so their mouse messages must reach the control through
    // RelayEvent.
    if (!rect)
        ti.uFlags |= TTF_SUBCLASS;
    else
        ti.rect = *rect;
    // Passing the module and the id instead of a text leaves it to the control to load the string
    // from the resources.
    ti.hinst = AfxFindStringResourceHandle(textId);
    ti.lpszText = MAKEINTRESOURCE(textId);
    return BOOL(Send(this, TTM_ADDTOOLA, 0, LPARAM(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT rect, UINT_PTR toolId)
{
    TOOLINFOA ti;
    FillInfo(ti, wnd, rect ? toolId : 0);
    if (!rect)
        ti.uFlags |= TTF_SUBCLASS;
    else
        ti.rect = *rect;
    ti.lpszText = const_cast<LPSTR>(text);
    return BOOL(Send(this, TTM_ADDTOOLA, 0, LPARAM(&ti)));
}

// The pair of wnd and toolId has to produce the same identity as when the tool was added;
// otherwise the control finds nothing to remove.
void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFOA ti;
    FillInfo(ti, wnd, toolId);
    Send(this, TTM_DELTOOLA, 0, LPARAM(&ti));
}

BOOL CToolTipCtrl::HitTest(CWnd* wnd, CPoint point, LPTOOLINFO info) const
{
    TTHITTESTINFOA hi{};
    hi.hwnd = AfxGetSafeHwnd(wnd);
    hi.pt = point;
    hi.ti.cbSize = sizeof hi.ti;
    BOOL hit = BOOL(Send(this, TTM_HITTESTA, 0, LPARAM(&hi)));
    // The caller's structure is written only on a hit and may be null when just the answer
    // matters.
    if (hit && info)
        *info = hi.ti;
    return hit;
}

void CToolTipCtrl::RelayEvent(LPMSG msg)
{
    Send(this, TTM_RELAYEVENT, 0, LPARAM(msg));
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFOA ti;
    FillInfo(ti, wnd, toolId);
    ti.lpszText = const_cast<LPSTR>(text);
    Send(this, TTM_UPDATETIPTEXTA, 0, LPARAM(&ti));
}

void CToolTipCtrl::UpdateTipText(UINT textId, CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFOA ti;
    FillInfo(ti, wnd, toolId);
    // FillInfo has cleared the module handle, so it is set afterwards. The control needs it
    // together with the id to find the string.
    ti.hinst = AfxFindStringResourceHandle(textId);
    ti.lpszText = MAKEINTRESOURCE(textId);
    Send(this, TTM_UPDATETIPTEXTA, 0, LPARAM(&ti));
}

void CToolTipCtrl::Update()
{
    Send(this, TTM_UPDATE);
}

void CToolTipCtrl::Pop()
{
    Send(this, TTM_POP);
}

// ---- the framework's tips -----------------------------------------------------------------------

namespace
{
// Tooltip state of one thread. At most one tool is registered in the shared control at a time, the
// one under the cursor, and these fields describe it.
struct ThreadTips
{
    HWND tip = nullptr;
    HWND owner = nullptr; // the window whose tool is current
    // Copy of the registered tool, kept because deleting it needs the same window and id with
    // which it was added.
    TOOLINFOA last{};
    // Result of the last hit test; -1 means that no tool is registered.
    INT_PTR lastHit = -1;
};
thread_local ThreadTips tTips;

// Returns the thread's tooltip window, making it on first use. The handle is checked with IsWindow
// because the tip is owned by a top-level window and is destroyed along with it; the next call
// then makes a new one. The result is null if creation fails.
HWND ThreadTip(HWND forWindow)
{
    if (tTips.tip && ::IsWindow(tTips.tip))
        return tTips.tip;
    // Climbs to the topmost parent so that the tip is owned by a top-level window and not tied to
    // a child that may go sooner.
    HWND top = forWindow;
    for (HWND up = ::GetParent(top); up; up = ::GetParent(top))
        top = up;
    tTips.tip = ::CreateWindowExA(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, top, nullptr,
                                  nullptr, nullptr);
    // A new control knows no tools, so what was remembered about the former one must be forgotten.
    // Otherwise the next hit could pass for the same tool and never be added.
    tTips.lastHit = -1;
    tTips.owner = nullptr;
    return tTips.tip;
}

// Takes the current tool out of the control, hides its tip and resets the state. With no tool
// registered it sends nothing, so it may be called at any time.
void DropLastTool()
{
    if (tTips.tip && tTips.lastHit != -1)
    {
        ::SendMessageA(tTips.tip, TTM_DELTOOLA, 0, LPARAM(&tTips.last));
        ::SendMessageA(tTips.tip, TTM_POP, 0, 0);
    }
    tTips.lastHit = -1;
    tTips.owner = nullptr;
}
} // namespace

void CWnd::EnableToolTips(BOOL enable)
{
    if (enable)
    {
        m_nFlags |= WF_TOOLTIPS;
        ThreadTip(m_hWnd);
        return;
    }
    m_nFlags &= ~WF_TOOLTIPS;
    // The tip is shared by the thread, so the current tool is dropped only if it belongs to this
    // window. The control itself stays for others.
    if (tTips.owner == m_hWnd)
        DropLastTool();
}

// Hides the tip that is showing but keeps the tool registered.
void CWnd::CancelToolTips(BOOL)
{
    if (tTips.tip && ::IsWindow(tTips.tip))
        ::SendMessageA(tTips.tip, TTM_POP, 0, 0);
}

// Runs for messages before they are translated and only looks at them: the message itself is not
// changed or consumed. It finds the window that answers for tips, asks it which tool is under the
// cursor, swaps the registered tool if that changed, and relays the message so that the control
// can time and show the tip.
void AfxFilterToolTipMessage(MSG* msg)
{
    UINT m = msg->message;
    if (m != WM_MOUSEMOVE && m != WM_NCMOUSEMOVE && m != WM_LBUTTONDOWN && m != WM_LBUTTONUP &&
        m != WM_RBUTTONDOWN && m != WM_RBUTTONUP && m != WM_MBUTTONDOWN && m != WM_MBUTTONUP)
        return;
    CWnd* owner = nullptr;
    // The nearest marked window wins, starting with the one that got the message. A marked dialog
    // thus answers for its unmarked child controls. Permanent objects alone are considered, so
    // looking does not create temporary ones.
    for (HWND h = msg->hwnd; h; h = ::GetParent(h))
        if (CWnd* w = CWnd::FromHandlePermanent(h); w && (w->m_nFlags & WF_TOOLTIPS))
        {
            owner = w;
            break;
        }
    if (!owner)
    {
        // The cursor has moved to a window without tips, so the old tool must not linger.
        if (tTips.lastHit != -1)
            DropLastTool();
        return;
    }
    HWND tip = ThreadTip(owner->m_hWnd);
    if (!tip)
        return;
    POINT p = msg->pt;
    ::ScreenToClient(owner->m_hWnd, &p);
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // Over the frame or caption nothing counts as hit, which drops the current tool. Elsewhere the
    // owner decides, by a point in its client coordinates, and fills in the tool's window and id.
    INT_PTR hit = m == WM_NCMOUSEMOVE ? -1 : owner->OnToolHitTest(CPoint(p), &ti);
    // The number alone is not enough, since two windows can use the same one; the owner and the
    // tool's identity have to agree too. Moving within tool 100 keeps it registered, while moving
    // to tool 101, or to a tool 100 in another window, replaces it.
    bool same = hit == tTips.lastHit && tTips.owner == owner->m_hWnd &&
                ti.hwnd == tTips.last.hwnd && ti.uId == tTips.last.uId;
    if (!same)
    {
        DropLastTool();
        if (hit != -1)
        {
            // This flag is MFC's own mark on a hit and not one the tooltip control defines, so it
            // is removed before the control sees the structure.
            ti.uFlags &= ~TTF_NOTBUTTON;
            ::SendMessageA(tip, TTM_ADDTOOLA, 0, LPARAM(&ti));
            ::SendMessageA(tip, TTM_ACTIVATE, TRUE, 0);
            tTips.last = ti;
            // Deleting a tool needs just its identity. Storing the callback marker keeps no
            // pointer to a text whose lifetime is up to the window.
            tTips.last.lpszText = LPSTR_TEXTCALLBACK;
            tTips.lastHit = hit;
            tTips.owner = owner->m_hWnd;
        }
    }
    if (hit == -1)
        return;
    // The control finds the tool by the window that holds it.
    MSG relay = *msg;
    // For a tool that is a window, the id is its handle, so the copy is addressed to that window.
    // For an area tool it goes to the window that holds the area. In both cases the position is
    // worked out again from the screen point, because lParam was relative to the window that first
    // got the message.
    if (ti.uFlags & TTF_IDISHWND)
    {
        relay.hwnd = reinterpret_cast<HWND>(ti.uId);
        POINT c = msg->pt;
        ::ScreenToClient(relay.hwnd, &c);
        relay.lParam = MAKELPARAM(c.x, c.y);
    }
    else
    {
        relay.hwnd = ti.hwnd;
        POINT c = msg->pt;
        ::ScreenToClient(relay.hwnd, &c);
        relay.lParam = MAKELPARAM(c.x, c.y);
    }
    if (m == WM_NCMOUSEMOVE)
        relay.message = WM_MOUSEMOVE;
    ::SendMessageA(tip, TTM_RELAYEVENT, 0, LPARAM(&relay));
}

// ---- tool bar ----------------------------------------------------------------------------------

BOOL CToolBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CreateEx(0, TOOLBARCLASSNAME, nullptr, style | WS_CHILD, rect, parent, id))
        return FALSE;
    // The control must learn the size of TBBUTTON before buttons or bitmaps are added, so this is
    // done right after creation. It tells the control which layout of the structure the program
    // uses.
    Send(this, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    return TRUE;
}

BOOL CToolBarCtrl::IsButtonEnabled(int id) const
{
    return BOOL(Send(this, TB_ISBUTTONENABLED, WPARAM(id)));
}

BOOL CToolBarCtrl::IsButtonChecked(int id) const
{
    return BOOL(Send(this, TB_ISBUTTONCHECKED, WPARAM(id)));
}

// Pressed is the momentary state while a button is held down; checked is the lasting one of a
// toggle. These queries take command ids, not positions.
BOOL CToolBarCtrl::IsButtonPressed(int id) const
{
    return BOOL(Send(this, TB_ISBUTTONPRESSED, WPARAM(id)));
}

BOOL CToolBarCtrl::IsButtonHidden(int id) const
{
    return BOOL(Send(this, TB_ISBUTTONHIDDEN, WPARAM(id)));
}

BOOL CToolBarCtrl::IsButtonIndeterminate(int id) const
{
    return BOOL(Send(this, TB_ISBUTTONINDETERMINATE, WPARAM(id)));
}

// Replaces all state bits at once, so a value without TBSTATE_ENABLED disables the button.
// EnableButton, CheckButton and the like change a single bit instead.
BOOL CToolBarCtrl::SetState(int id, UINT state)
{
    return BOOL(Send(this, TB_SETSTATE, WPARAM(id), MAKELPARAM(state, 0)));
}

int CToolBarCtrl::GetState(int id) const
{
    return int(Send(this, TB_GETSTATE, WPARAM(id)));
}

BOOL CToolBarCtrl::GetButton(int index, LPTBBUTTON button) const
{
    return BOOL(Send(this, TB_GETBUTTON, WPARAM(index), LPARAM(button)));
}

int CToolBarCtrl::GetButtonCount() const
{
    return int(Send(this, TB_BUTTONCOUNT));
}

// Takes the position of the button, while GetRect below takes its command id. The two numbers are
// easy to mix up because both are plain ints.
BOOL CToolBarCtrl::GetItemRect(int index, LPRECT rect) const
{
    return BOOL(Send(this, TB_GETITEMRECT, WPARAM(index), LPARAM(rect)));
}

BOOL CToolBarCtrl::GetRect(int id, LPRECT rect) const
{
    return BOOL(Send(this, TB_GETRECT, WPARAM(id), LPARAM(rect)));
}

void CToolBarCtrl::SetButtonStructSize(int size)
{
    Send(this, TB_BUTTONSTRUCTSIZE, WPARAM(size));
}

BOOL CToolBarCtrl::SetButtonSize(CSize size)
{
    return BOOL(Send(this, TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy)));
}

BOOL CToolBarCtrl::SetBitmapSize(CSize size)
{
    return BOOL(Send(this, TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)));
}

CSize CToolBarCtrl::GetButtonSize() const
{
    DWORD s = DWORD(Send(this, TB_GETBUTTONSIZE));
    // Width is in the low word and height in the high word: 0x00160017 means 23 wide and 22 high.
    return CSize(LOWORD(s), HIWORD(s));
}

CToolTipCtrl* CToolBarCtrl::GetToolTips() const
{
    return CWnd::FromHandleAs<CToolTipCtrl>(reinterpret_cast<HWND>(Send(this, TB_GETTOOLTIPS)));
}

void CToolBarCtrl::SetToolTips(CToolTipCtrl* tips)
{
    Send(this, TB_SETTOOLTIPS, WPARAM(AfxGetSafeHwnd(tips)));
}

// Names the window that receives the bar's notifications; the window hierarchy does not change.
void CToolBarCtrl::SetOwner(CWnd* owner)
{
    Send(this, TB_SETPARENT, WPARAM(AfxGetSafeHwnd(owner)));
}

void CToolBarCtrl::SetRows(int rows, BOOL larger, LPRECT rect)
{
    // The row count and the permission to use more rows than asked share wParam, in its low and
    // high word. The resulting size of the bar is written to rect.
    Send(this, TB_SETROWS, MAKEWPARAM(rows, larger), LPARAM(rect));
}

int CToolBarCtrl::GetRows() const
{
    return int(Send(this, TB_GETROWS));
}

BOOL CToolBarCtrl::SetCmdID(int index, UINT id)
{
    return BOOL(Send(this, TB_SETCMDID, WPARAM(index), LPARAM(id)));
}

// No buffer size is passed on, so the buffer must have room for the full text and its null.
// Passing a null text returns the length alone, or -1 if there is no such button.
int CToolBarCtrl::GetButtonText(UINT id, LPSTR text) const
{
    return int(Send(this, TB_GETBUTTONTEXTA, id, LPARAM(text)));
}

BOOL CToolBarCtrl::SetIndent(int indent)
{
    return BOOL(Send(this, TB_SETINDENT, WPARAM(indent)));
}

// Returns the former list as a temporary object, or null if none was set. The same holds for the
// hot and disabled lists below.
CImageList* CToolBarCtrl::SetImageList(CImageList* list)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        Send(this, TB_SETIMAGELIST, 0, LPARAM(list ? list->m_hImageList : nullptr))));
}

CImageList* CToolBarCtrl::GetImageList() const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Send(this, TB_GETIMAGELIST)));
}

CImageList* CToolBarCtrl::SetHotImageList(CImageList* list)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        Send(this, TB_SETHOTIMAGELIST, 0, LPARAM(list ? list->m_hImageList : nullptr))));
}

CImageList* CToolBarCtrl::GetHotImageList() const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Send(this, TB_GETHOTIMAGELIST)));
}

CImageList* CToolBarCtrl::SetDisabledImageList(CImageList* list)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        Send(this, TB_SETDISABLEDIMAGELIST, 0, LPARAM(list ? list->m_hImageList : nullptr))));
}

CImageList* CToolBarCtrl::GetDisabledImageList() const
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(Send(this, TB_GETDISABLEDIMAGELIST)));
}

void CToolBarCtrl::SetStyle(DWORD style)
{
    Send(this, TB_SETSTYLE, 0, LPARAM(style));
}

DWORD CToolBarCtrl::GetStyle() const
{
    return DWORD(Send(this, TB_GETSTYLE));
}

BOOL CToolBarCtrl::SetButtonWidth(int min, int max)
{
    return BOOL(Send(this, TB_SETBUTTONWIDTH, 0, MAKELPARAM(min, max)));
}

BOOL CToolBarCtrl::SetMaxTextRows(int rows)
{
    return BOOL(Send(this, TB_SETMAXTEXTROWS, WPARAM(rows)));
}

// The caller sets cbSize and dwMask in info first; the mask names the members to fetch. The result
// is the button's index, or -1 on failure.
int CToolBarCtrl::GetButtonInfo(UINT id, TBBUTTONINFO* info) const
{
    return int(Send(this, TB_GETBUTTONINFOA, id, LPARAM(info)));
}

BOOL CToolBarCtrl::SetButtonInfo(UINT id, TBBUTTONINFO* info)
{
    return BOOL(Send(this, TB_SETBUTTONINFOA, id, LPARAM(info)));
}

int CToolBarCtrl::GetHotItem() const
{
    return int(Send(this, TB_GETHOTITEM));
}

int CToolBarCtrl::SetHotItem(int hot)
{
    // An index of -1 leaves no item hot. The return value is the former hot item, again -1 if
    // there was none.
    return int(Send(this, TB_SETHOTITEM, WPARAM(hot)));
}

BOOL CToolBarCtrl::GetMaxSize(LPSIZE size) const
{
    return BOOL(Send(this, TB_GETMAXSIZE, 0, LPARAM(size)));
}

DWORD CToolBarCtrl::SetExtendedStyle(DWORD style)
{
    return DWORD(Send(this, TB_SETEXTENDEDSTYLE, 0, LPARAM(style)));
}

DWORD CToolBarCtrl::GetExtendedStyle() const
{
    return DWORD(Send(this, TB_GETEXTENDEDSTYLE));
}

int CToolBarCtrl::HitTest(LPPOINT point) const
{
    // A result of zero or more is the button under the point. A negative one means that the point
    // is on a separator or on no button.
    return int(Send(this, TB_HITTEST, 0, LPARAM(point)));
}

BOOL CToolBarCtrl::EnableButton(int id, BOOL enable)
{
    return BOOL(Send(this, TB_ENABLEBUTTON, WPARAM(id), MAKELPARAM(enable, 0)));
}

BOOL CToolBarCtrl::CheckButton(int id, BOOL check)
{
    return BOOL(Send(this, TB_CHECKBUTTON, WPARAM(id), MAKELPARAM(check, 0)));
}

BOOL CToolBarCtrl::PressButton(int id, BOOL press)
{
    return BOOL(Send(this, TB_PRESSBUTTON, WPARAM(id), MAKELPARAM(press, 0)));
}

BOOL CToolBarCtrl::HideButton(int id, BOOL hide)
{
    return BOOL(Send(this, TB_HIDEBUTTON, WPARAM(id), MAKELPARAM(hide, 0)));
}

BOOL CToolBarCtrl::Indeterminate(int id, BOOL indeterminate)
{
    return BOOL(Send(this, TB_INDETERMINATE, WPARAM(id), MAKELPARAM(indeterminate, 0)));
}

int CToolBarCtrl::AddBitmap(int count, UINT bitmapId)
{
    // With a module given, the second member is read as a resource id. The result is the index of
    // the first new image, which buttons refer to.
    TBADDBITMAP ab{AfxFindResourceHandle(MAKEINTRESOURCE(bitmapId), RT_BITMAP), bitmapId};
    return int(Send(this, TB_ADDBITMAP, WPARAM(count), LPARAM(&ab)));
}

int CToolBarCtrl::AddBitmap(int count, CBitmap* bitmap)
{
    // A null module tells the control that the second member is a bitmap handle and not a resource
    // id.
    TBADDBITMAP ab{nullptr, reinterpret_cast<UINT_PTR>(bitmap ? HBITMAP(*bitmap) : nullptr)};
    return int(Send(this, TB_ADDBITMAP, WPARAM(count), LPARAM(&ab)));
}

BOOL CToolBarCtrl::AddButtons(int count, LPTBBUTTON buttons)
{
    return BOOL(Send(this, TB_ADDBUTTONSA, WPARAM(count), LPARAM(buttons)));
}

BOOL CToolBarCtrl::InsertButton(int index, LPTBBUTTON button)
{
    return BOOL(Send(this, TB_INSERTBUTTONA, WPARAM(index), LPARAM(button)));
}

BOOL CToolBarCtrl::DeleteButton(int index)
{
    return BOOL(Send(this, TB_DELETEBUTTON, WPARAM(index)));
}

BOOL CToolBarCtrl::MoveButton(UINT from, UINT to)
{
    return BOOL(Send(this, TB_MOVEBUTTON, WPARAM(from), LPARAM(to)));
}

UINT CToolBarCtrl::CommandToIndex(UINT id) const
{
    // An id that is not on the bar gives -1 from the control, which becomes the largest UINT here.
    // Compare with UINT(-1) rather than testing for a negative value.
    return UINT(Send(this, TB_COMMANDTOINDEX, id));
}

int CToolBarCtrl::AddString(UINT stringId)
{
    HINSTANCE module = AfxFindStringResourceHandle(stringId);
    // A module in wParam makes the control take lParam as a string id; AddStrings passes 0 there,
    // which makes it a pointer to text.
    return int(Send(this, TB_ADDSTRINGA, WPARAM(module), LPARAM(stringId)));
}

// The texts follow one another, each with its null, and a second null ends the list:
// "Open\0Save\0\0" adds two. The result is the index of the first one.
int CToolBarCtrl::AddStrings(LPCSTR texts)
{
    return int(Send(this, TB_ADDSTRINGA, 0, LPARAM(texts)));
}

// Call this after changing button or bitmap sizes or adding strings, so that the bar fits its new
// contents.
void CToolBarCtrl::AutoSize()
{
    Send(this, TB_AUTOSIZE);
}

// ---- CSliderCtrl

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, TRACKBAR_CLASS, nullptr, style | WS_CHILD, rect, parent, id);
}

int CSliderCtrl::GetPos() const
{
    return int(Send(this, TBM_GETPOS));
}
void CSliderCtrl::SetPos(int pos)
{
    // The TRUE asks the control to redraw the thumb at its new place.
    Send(this, TBM_SETPOS, TRUE, LPARAM(pos));
}
int CSliderCtrl::GetRangeMin() const
{
    return int(Send(this, TBM_GETRANGEMIN));
}
int CSliderCtrl::GetRangeMax() const
{
    return int(Send(this, TBM_GETRANGEMAX));
}
void CSliderCtrl::GetRange(int& min, int& max) const
{
    min = GetRangeMin();
    max = GetRangeMax();
}
void CSliderCtrl::SetRangeMin(int min, BOOL redraw)
{
    Send(this, TBM_SETRANGEMIN, WPARAM(redraw), LPARAM(min));
}
void CSliderCtrl::SetRangeMax(int max, BOOL redraw)
{
    Send(this, TBM_SETRANGEMAX, WPARAM(redraw), LPARAM(max));
}
// Sends the two ends separately, so each is a full integer; the combined message would squeeze
// both into 16-bit words. The first step never redraws, so the bar is painted at most once, with
// both ends in place.
void CSliderCtrl::SetRange(int min, int max, BOOL redraw)
{
    SetRangeMin(min, FALSE);
    SetRangeMax(max, redraw);
}
int CSliderCtrl::GetLineSize() const
{
    return int(Send(this, TBM_GETLINESIZE));
}
int CSliderCtrl::SetLineSize(int size)
{
    return int(Send(this, TBM_SETLINESIZE, 0, LPARAM(size)));
}
int CSliderCtrl::GetPageSize() const
{
    return int(Send(this, TBM_GETPAGESIZE));
}
int CSliderCtrl::SetPageSize(int size)
{
    return int(Send(this, TBM_SETPAGESIZE, 0, LPARAM(size)));
}
void CSliderCtrl::GetSelection(int& min, int& max) const
{
    min = int(Send(this, TBM_GETSELSTART));
    max = int(Send(this, TBM_GETSELEND));
}
void CSliderCtrl::SetSelection(int min, int max)
{
    // Redraw is off for the start and on for the end, so the half-changed selection is not
    // painted.
    Send(this, TBM_SETSELSTART, FALSE, LPARAM(min));
    Send(this, TBM_SETSELEND, TRUE, LPARAM(max));
}
void CSliderCtrl::ClearSel(BOOL redraw)
{
    Send(this, TBM_CLEARSEL, WPARAM(redraw));
}
BOOL CSliderCtrl::SetTic(int pos)
{
    return BOOL(Send(this, TBM_SETTIC, 0, LPARAM(pos)));
}
// Takes effect on a slider created with automatic ticks; otherwise ticks are placed one by one
// with SetTic.
void CSliderCtrl::SetTicFreq(int freq)
{
    Send(this, TBM_SETTICFREQ, WPARAM(freq));
}
// Gives the logical position of a tick, in the units of the range. GetTicPos gives its place in
// the window instead.
int CSliderCtrl::GetTic(int index) const
{
    return int(Send(this, TBM_GETTIC, WPARAM(index)));
}
int CSliderCtrl::GetTicPos(int index) const
{
    return int(Send(this, TBM_GETTICPOS, WPARAM(index)));
}
UINT CSliderCtrl::GetNumTics() const
{
    return UINT(Send(this, TBM_GETNUMTICS));
}
void CSliderCtrl::ClearTics(BOOL redraw)
{
    Send(this, TBM_CLEARTICS, WPARAM(redraw));
}
void CSliderCtrl::GetChannelRect(LPRECT rect) const
{
    Send(this, TBM_GETCHANNELRECT, 0, LPARAM(rect));
}
void CSliderCtrl::GetThumbRect(LPRECT rect) const
{
    Send(this, TBM_GETTHUMBRECT, 0, LPARAM(rect));
}
void CSliderCtrl::SetThumbLength(int length)
{
    Send(this, TBM_SETTHUMBLENGTH, WPARAM(length));
}
int CSliderCtrl::GetThumbLength() const
{
    return int(Send(this, TBM_GETTHUMBLENGTH));
}

// ---- CStatusBarCtrl

BOOL CStatusBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, STATUSCLASSNAME, nullptr, style | WS_CHILD, rect, parent, id);
}

BOOL CStatusBarCtrl::SetText(LPCSTR text, int part, int type)
{
    // The part is in the low byte and the drawing type in the bits above, so the two combine
    // without overlap: part 2 with SBT_POPOUT (0x0200) sends 0x0202.
    return BOOL(Send(this, SB_SETTEXTA, WPARAM(part | type), LPARAM(text)));
}

CString CStatusBarCtrl::GetText(int part, int* type) const
{
    // One message answers two questions: the low word is the length and the high word the drawing
    // type. 0x02000005 means five characters of type 0x0200.
    LRESULT info = Send(this, SB_GETTEXTLENGTHA, WPARAM(part));
    if (type)
        *type = HIWORD(info);
    // An owner-drawn part holds a value of the program instead of characters, so there is no text
    // to copy. The type has already been stored for the caller by then.
    if (HIWORD(info) & SBT_OWNERDRAW)
        return CString();
    CString text;
    // The length does not count the null, hence one more byte. ReleaseBuffer is then given the
    // length so that the string ends exactly there.
    LPSTR buffer = text.GetBuffer(LOWORD(info) + 1);
    Send(this, SB_GETTEXTA, WPARAM(part), LPARAM(buffer));
    text.ReleaseBuffer(LOWORD(info));
    return text;
}

int CStatusBarCtrl::GetTextLength(int part, int* type) const
{
    LRESULT info = Send(this, SB_GETTEXTLENGTHA, WPARAM(part));
    if (type)
        *type = HIWORD(info);
    return LOWORD(info);
}

// rightEdges holds count client coordinates, one for the right side of each part; -1 lets a part
// reach to the border of the bar.
BOOL CStatusBarCtrl::SetParts(int count, int* rightEdges)
{
    return BOOL(Send(this, SB_SETPARTS, WPARAM(count), LPARAM(rightEdges)));
}

// Returns the number of parts the bar has, which may be more than count. Passing 0 and null asks
// for the number alone.
int CStatusBarCtrl::GetParts(int count, int* rightEdges) const
{
    return int(Send(this, SB_GETPARTS, WPARAM(count), LPARAM(rightEdges)));
}

// The array must have room for three ints: horizontal border, vertical border and the gap between
// parts.
BOOL CStatusBarCtrl::GetBorders(int* borders) const
{
    return BOOL(Send(this, SB_GETBORDERS, 0, LPARAM(borders)));
}

BOOL CStatusBarCtrl::GetBorders(int& horizontal, int& vertical, int& spacing) const
{
    // Starts at zero, so a failed query sets all three outputs to 0 rather than leaving them
    // undefined.
    int b[3] = {};
    BOOL ok = GetBorders(b);
    horizontal = b[0], vertical = b[1], spacing = b[2];
    return ok;
}

void CStatusBarCtrl::SetMinHeight(int height)
{
    Send(this, SB_SETMINHEIGHT, WPARAM(height));
}

BOOL CStatusBarCtrl::SetSimple(BOOL simple)
{
    // The answer of the message is not used; the method reports TRUE in every case. Simple mode
    // shows a single text in place of the parts, which come back when it is switched off.
    Send(this, SB_SIMPLE, WPARAM(simple));
    return TRUE;
}

BOOL CStatusBarCtrl::IsSimple() const
{
    return BOOL(Send(this, SB_ISSIMPLE));
}

BOOL CStatusBarCtrl::GetRect(int part, LPRECT rect) const
{
    return BOOL(Send(this, SB_GETRECT, WPARAM(part), LPARAM(rect)));
}
