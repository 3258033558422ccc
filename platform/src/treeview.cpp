// The tree view ("SysTreeView32"): items in several roots, expanded rows
// shown one under the other with lines, buttons, state images and images.
// The caret item is the focused one; TVIS_SELECTED may be set on others too
// and draws them selected. A press on an item becomes a click (which moves
// the caret) at the button's release, or TVN_BEGINDRAG when the mouse moves
// past the drag distance first.
#include "platform/src/control_front.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mrv
{
namespace
{
// Source of item ids, shared by all trees and atomic so that trees on different threads get
// distinct ones. It starts at 1 because 0 means no item. An HTREEITEM is this number and not a
// pointer, so the handle of a deleted item is simply not found, even after new items are inserted.
std::atomic<uintptr_t> gNextItem{1};

// One item. Its links to parent and children are ids resolved through Find, so a link to a deleted
// item gives null and not a dangling pointer.
struct TItem
{
    uintptr_t id = 0;
    uintptr_t parent = 0;
    std::vector<uintptr_t> kids;
    std::string text;
    // When set, `text` is empty and TextOf asks the parent each time.
    bool textCallback = false;
    int image = 0, selImage = 0;
    int children = -2; // -2: by the kids; otherwise cChildren
    // TVIS_ bits, with the overlay index in bits 8 to 11 and the state image index in bits 12 to
    // 15.
    UINT state = 0;
    LPARAM param = 0;
};

// State of one tree. `items` owns every item, while `roots` and each item's `kids` hold the order
// as ids; both must change together. As items sit behind unique_ptr, a TItem pointer survives
// insertions and ends with the deletion of that item. Any notification may run code that deletes
// items or the tree, so pointers are looked up again by id afterwards.
struct TreeData : ControlData
{
    std::map<uintptr_t, std::unique_ptr<TItem>> items;
    std::vector<uintptr_t> roots;
    uintptr_t caret = 0, drop = 0;
    // Index into the list made by Rows, not an item id. UpdateScroll brings it back in range when
    // rows come or go.
    int top = 0; // first row shown
    int indent = 19;
    int itemHeight = 0; // 0: from the font and images
    HIMAGELIST normal = nullptr, stateList = nullptr;
    COLORREF bk = CLR_NONE, fg = CLR_NONE;
    // Zero when no press is pending. A drag, a release or the loss of the capture clears it, so a
    // press leads to one outcome at most.
    uintptr_t press = 0; // item pressed, waiting for release or drag
    POINT pressAt{};
    // Remembered at the press, because the release has to tell a second click on the caret from
    // the click that first moves it there.
    bool pressOnCaretLabel = false;
    bool pressOnCheckBox = false; // a TVS_CHECKBOXES press on the state image
    // Non-null while a label is being edited.
    HWND edit = nullptr;
    uintptr_t editItem = 0;
};

TreeData* DataOf(HWND h)
{
    // May be null once the window is being torn down, so callers test it again after each
    // notification.
    return ControlDataOf<TreeData>(h);
}

HTREEITEM H(uintptr_t id)
{
    return reinterpret_cast<HTREEITEM>(id);
}

TItem* Find(TreeData* d, HTREEITEM h)
{
    // Null and TVI_ROOT are no item's id and so give null like an unknown handle.
    auto it = d->items.find(reinterpret_cast<uintptr_t>(h));
    return it == d->items.end() ? nullptr : it->second.get();
}

TItem* Find(TreeData* d, uintptr_t id)
{
    return Find(d, H(id));
}

std::vector<uintptr_t>& Siblings(TreeData* d, const TItem* it)
{
    // The parent is sure to exist: DeleteTree removes children before their parent.
    if (it->parent)
        return Find(d, it->parent)->kids;
    return d->roots;
}

int Depth(TreeData* d, const TItem* it)
{
    int n = 0;
    // A root's parent id 0 is not found, which ends the walk: a root has depth 0.
    for (TItem* p = Find(d, it->parent); p; p = Find(d, p->parent))
        ++n;
    return n;
}

bool Expanded(const TItem* it)
{
    return (it->state & TVIS_EXPANDED) != 0;
}

/// The rows shown: items whose ancestors are all expanded, in order.
std::vector<uintptr_t> Rows(TreeData* d)
{
    // Walks depth first with a stack of lists and the next index in each, without recursion. Roots
    // A and D, with A expanded over B and C, give A, B, C, D. The list is built anew at each call,
    // so callers that need it several times keep a copy.
    std::vector<uintptr_t> out;
    std::vector<std::pair<const std::vector<uintptr_t>*, size_t>> stack{{&d->roots, 0}};
    while (!stack.empty())
    {
        auto& [list, i] = stack.back();
        if (i >= list->size())
        {
            stack.pop_back();
            continue;
        }
        // The index moves on before the push below, which may relocate the stack and leave `list`
        // and `i` dangling.
        TItem* it = Find(d, (*list)[i++]);
        out.push_back(it->id);
        if (Expanded(it) && !it->kids.empty())
            stack.push_back({&it->kids, 0});
    }
    return out;
}

int RowOf(TreeData* d, uintptr_t id)
{
    std::vector<uintptr_t> rows = Rows(d);
    auto at = std::find(rows.begin(), rows.end(), id);
    // -1 for an unknown item and for one under a collapsed ancestor.
    return at == rows.end() ? -1 : int(at - rows.begin());
}

int RowHeight(HWND h, TreeData* d)
{
    // A height set by message wins over font and images.
    if (d->itemHeight > 0)
        return d->itemHeight;
    // The tallest need decides: text of 13 pixels asks for 16, a 16 pixel image for 17, and the
    // row becomes 17.
    int ht = TextHeight(h) + 3;
    int cx = 0, cy = 0;
    if (d->normal && ImageList_GetIconSize(d->normal, &cx, &cy))
        ht = std::max(ht, cy + 1);
    if (d->stateList && ImageList_GetIconSize(d->stateList, &cx, &cy))
        ht = std::max(ht, cy + 1);
    return ht;
}

int VisibleRows(HWND h, TreeData* d)
{
    RECT c;
    GetClientRect(h, &c);
    // Whole rows only: 100 pixels at 16 each give 6. At least 1, so that paging and EnsureVisible
    // still work in a window lower than one row.
    return std::max(1, Height(c) / RowHeight(h, d));
}

std::string TextOf(HWND h, TreeData* d, TItem* it)
{
    if (!it->textCallback)
        return it->text;
    // The parent may write into this buffer or point `pszText` at a string of its own; the result
    // is read through `pszText` to allow both.
    char buffer[260] = {};
    NMTVDISPINFOA di{};
    di.item.mask = TVIF_TEXT;
    di.item.hItem = H(it->id);
    di.item.state = it->state;
    di.item.lParam = it->param;
    di.item.pszText = buffer;
    di.item.cchTextMax = sizeof buffer;
    // Kept aside because the item may be gone when the parent returns.
    uintptr_t id = it->id;
    SendNotify(h, TVN_GETDISPINFOA, &di.hdr);
    // Without the window or the item the text is empty; `it` is not touched again.
    if (!IsWindow(h) || !Find(DataOf(h), id))
        return std::string();
    (void)d;
    // A parent that answers with null or the callback marker itself gives an empty text.
    return di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACK ? std::string(di.item.pszText)
                                                                    : std::string();
}

bool HasChildren(const TItem* it)
{
    // A count given by the caller wins over the real children. An item declared with 1 and no kids
    // shows a button, so the parent can add the children when it is expanded.
    return it->children == -2 ? !it->kids.empty() : it->children != 0;
}

/// Parts of an item's row, in client coordinates.
struct RowLayout
{
    RECT row{};
    int buttonX = -1; // centre of the button, -1 when there is none
    RECT stateIcon{}, icon{}, label{};
};

RowLayout LayoutRow(HWND h, TreeData* d, TItem* it, int row)
{
    RowLayout l;
    RECT c;
    GetClientRect(h, &c);
    int rh = RowHeight(h, d);
    DWORD style = ControlStyle(h);
    // Rows are placed relative to `top`: with height 16 and `top` 2, row 5 spans 48 to 64.
    l.row = RECT{0, (row - d->top) * rh, std::max(c.right, 1), (row - d->top + 1) * rh};
    int level = Depth(d, it) + ((style & TVS_LINESATROOT) ? 1 : 0);
    // Content starts after one indent per level. Depth 1 with TVS_LINESATROOT is level 2, so
    // indent 19 gives x 38 and a button centred at 38 - 9 = 29. Without that style roots have
    // level 0 and no button.
    int x = level * d->indent;
    if ((style & TVS_HASBUTTONS) && level > 0)
        l.buttonX = x - d->indent / 2;
    int cx = 0, cy = 0;
    // Index 0 means no state image, so the first picture in that list is not shown.
    UINT stateImage = (it->state & TVIS_STATEIMAGEMASK) >> 12;
    // Without a picture the rectangle below has no width. The next part then starts at the same x,
    // and HitTest cannot hit the missing one.
    if (d->stateList && stateImage > 0 && ImageList_GetIconSize(d->stateList, &cx, &cy))
    {
        l.stateIcon = RECT{x, l.row.top, x + cx, l.row.bottom};
        x += cx;
    }
    else
        l.stateIcon = RECT{x, l.row.top, x, l.row.bottom};
    if (d->normal && ImageList_GetIconSize(d->normal, &cx, &cy))
    {
        l.icon = RECT{x, l.row.top, x + cx, l.row.bottom};
        x += cx + 3;
    }
    else
        l.icon = RECT{x, l.row.top, x, l.row.bottom};
    // Asked for last, since TextOf may call the parent; `it` is not used after it here.
    std::string text = TextOf(h, d, it);
    // The 4 extra pixels are the 2 on each side that Paint leaves around the text.
    l.label = RECT{x, l.row.top, x + TextWidth(h, text) + 4, l.row.bottom};
    return l;
}

void UpdateScroll(HWND h, TreeData* d)
{
    int rows = int(Rows(d).size());
    int page = VisibleRows(h, d);
    // Keeps the last page full: 10 rows and a page of 4 allow `top` up to 6. This happens even
    // with TVS_NOSCROLL, as keys and messages still scroll.
    d->top = std::clamp(d->top, 0, std::max(0, rows - page));
    if (ControlStyle(h) & TVS_NOSCROLL)
        return;
    // The largest position is the last row's index; with the page given, Windows sizes the thumb
    // and stops it at rows - page.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, std::max(rows - 1, 0), UINT(page), d->top, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    ShowScrollBar(h, SB_VERT, rows > page);
}

void Changed(HWND h, TreeData* d)
{
    // Needed after anything that alters the number or height of rows: it corrects `top` and the
    // scroll bar before the repaint.
    UpdateScroll(h, d);
    InvalidateRect(h, nullptr, TRUE);
}

void FillItem(TreeData*, const TItem* it, TVITEMA& out)
{
    // Text is not included; the label edit adds it and its mask bit itself.
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    out.hItem = H(it->id);
    out.state = it->state;
    out.stateMask = 0xFFFF;
    out.lParam = it->param;
    out.iImage = it->image;
    out.iSelectedImage = it->selImage;
}

/// Fills a NMTREEVIEW and sends it; returns the parent's answer.
LRESULT NotifyTree(HWND h, UINT code, UINT action, TItem* oldItem, TItem* newItem, POINT pt = {})
{
    TreeData* d = DataOf(h);
    // Zeroed, so the side without an item reaches the parent as a null handle. Values are copied
    // in before sending, and the items are not read afterwards.
    NMTREEVIEWA nm{};
    nm.action = action;
    if (oldItem)
        FillItem(d, oldItem, nm.itemOld);
    if (newItem)
        FillItem(d, newItem, nm.itemNew);
    nm.ptDrag = pt;
    return SendNotify(h, code, &nm.hdr);
}

void EnsureVisible(HWND h, TreeData* d, TItem* it)
{
    // Ancestors are opened directly, without TVN_ITEMEXPANDING or TVN_ITEMEXPANDED. This
    // guarantees that RowOf below finds the item.
    for (TItem* p = Find(d, it->parent); p; p = Find(d, p->parent))
        p->state |= TVIS_EXPANDED;
    int row = RowOf(d, it->id);
    int page = VisibleRows(h, d);
    // Scrolls as little as possible: with `top` 0 and a page of 4, row 6 makes `top` 3, so the
    // item becomes the last row shown, and row 2 changes nothing.
    if (row < d->top)
        d->top = row;
    else if (row >= d->top + page)
        d->top = row - page + 1;
    Changed(h, d);
}

/// Moves the caret with the notifications; false when the parent refused.
bool SelectCaret(HWND h, uintptr_t id, UINT action)
{
    TreeData* d = DataOf(h);
    // Choosing the present caret again succeeds without a notification. An id of 0 takes the caret
    // away.
    if (!d || d->caret == id)
        return true;
    TItem* oldItem = Find(d, d->caret);
    TItem* newItem = Find(d, id);
    // Ids are kept over the notification, as the parent may delete either item while it decides.
    uintptr_t oldId = oldItem ? oldItem->id : 0;
    // A nonzero answer refuses the change, and nothing has been altered yet.
    if (NotifyTree(h, TVN_SELCHANGINGA, action, oldItem, newItem))
        return false;
    d = DataOf(h);
    if (!d)
        return false;
    oldItem = Find(d, oldId);
    newItem = Find(d, id);
    if (oldItem)
        oldItem->state &= ~TVIS_SELECTED;
    // If the new item vanished during the notification, the tree is left with no caret.
    d->caret = newItem ? newItem->id : 0;
    if (newItem)
    {
        // Marked before EnsureVisible and the final notification, so a parent that asks sees the
        // finished selection.
        newItem->state |= TVIS_SELECTED;
        EnsureVisible(h, d, newItem);
    }
    InvalidateRect(h, nullptr, TRUE);
    NotifyTree(h, TVN_SELCHANGEDA, action, oldItem, newItem);
    return true;
}

bool IsInside(TreeData* d, uintptr_t id, uintptr_t ancestor)
{
    // Starts at the item itself, so an item counts as inside its own subtree. DeleteItem relies on
    // this when the caret is the very item deleted.
    for (TItem* p = Find(d, id); p; p = Find(d, p->parent))
        if (p->id == ancestor)
            return true;
    return false;
}

bool Expand(HWND h, TItem* it, UINT code, bool user)
{
    TreeData* d = DataOf(h);
    uintptr_t id = it->id;
    // The low two bits hold the action; TVE_COLLAPSERESET is a flag above them and is tested on
    // `code`.
    UINT action = code & 3;
    bool expanded = Expanded(it);
    if (action == TVE_TOGGLE)
        action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    // Nothing to do when the item is already as asked: expanding then answers true and collapsing
    // false. A reset goes on regardless, because it has the once-expanded mark to clear as well.
    if ((action == TVE_EXPAND) == expanded && !(code & TVE_COLLAPSERESET))
        return action == TVE_EXPAND ? true : false;
    if (action == TVE_EXPAND && !HasChildren(it))
        return false;
    // The user's action notifies each time; a message does so until the item has been expanded
    // once.
    bool notify = user || !(it->state & TVIS_EXPANDEDONCE);
    // A nonzero answer stops the change. The parent may also add children here, or delete the
    // item, hence the new lookup below.
    if (notify && NotifyTree(h, TVN_ITEMEXPANDINGA, action, nullptr, it))
        return false;
    d = DataOf(h);
    if (!d || !(it = Find(d, id)))
        return false;
    if (action == TVE_EXPAND)
        it->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
    {
        it->state &= ~TVIS_EXPANDED;
        // With the mark gone, the next expansion by message notifies again.
        if (code & TVE_COLLAPSERESET)
            it->state &= ~TVIS_EXPANDEDONCE;
        // A caret hidden by the collapse moves up to the collapsed item. EnsureVisible opens only
        // ancestors, so this does not expand the item again.
        if (d->caret && d->caret != id && IsInside(d, d->caret, id))
            SelectCaret(h, id, TVC_UNKNOWN);
    }
    // Moving the caret sends notifications, so the tree is looked up once more.
    if ((d = DataOf(h)) == nullptr)
        return false;
    Changed(h, d);
    if (notify && (it = Find(d, id)) != nullptr)
        NotifyTree(h, TVN_ITEMEXPANDEDA, action, nullptr, it);
    return true;
}

void DeleteTree(HWND h, uintptr_t id)
{
    TreeData* d = DataOf(h);
    TItem* it = d ? Find(d, id) : nullptr;
    if (!it)
        return;
    // The last child first: each then leaves the end of its list, so an
    // item of many children goes in linear time.
    std::vector<uintptr_t> kids = it->kids;
    // The loop runs over a copy of the list, because each recursive call removes its item from
    // `kids`.
    for (auto k = kids.rbegin(); k != kids.rend(); ++k)
        DeleteTree(h, *k);
    if (!(d = DataOf(h)) || !(it = Find(d, id)))
        return;
    // Children are reported before their parent, and each item while it can still be found, so the
    // parent can free what `lParam` refers to.
    NotifyTree(h, TVN_DELETEITEMA, 0, it, nullptr);
    if (!(d = DataOf(h)) || !(it = Find(d, id)))
        return;
    auto& sib = Siblings(d, it);
    // The usual case when deleting from the back; the removal below searches the whole list for an
    // item elsewhere in it.
    if (!sib.empty() && sib.back() == id)
        sib.pop_back();
    else
        sib.erase(std::remove(sib.begin(), sib.end(), id), sib.end());
    // The caret is not handled here: DeleteItem and OnDeleteItem clear it before they call.
    if (d->drop == id)
        d->drop = 0;
    d->items.erase(id);
}

void DeleteItem(HWND h, uintptr_t id)
{
    TreeData* d = DataOf(h);
    TItem* it = Find(d, id);
    if (!it)
        return;
    // The successor has to be picked while the sibling list is intact: the next sibling, else the
    // previous, else the parent. With A, B and C and the caret in B's subtree, deleting B picks C,
    // while deleting C with the caret there picks B.
    uintptr_t next = 0;
    if (d->caret && IsInside(d, d->caret, id))
    {
        auto& sib = Siblings(d, it);
        auto at = std::find(sib.begin(), sib.end(), id);
        if (at + 1 != sib.end())
            next = *(at + 1);
        else if (at != sib.begin())
            next = *(at - 1);
        else
            next = it->parent;
        // The caret leaves quietly; its successor is chosen afterwards.
        Find(d, d->caret)->state &= ~TVIS_SELECTED;
        // With the caret already 0, the later SelectCaret reports an empty old item and not one
        // that has been deleted.
        d->caret = 0;
    }
    DeleteTree(h, id);
    if ((d = DataOf(h)) == nullptr)
        return;
    // The parent may have deleted the successor too while it handled the notifications.
    if (next && Find(d, next))
        SelectCaret(h, next, TVC_UNKNOWN);
    if ((d = DataOf(h)) != nullptr)
        Changed(h, d);
}

HTREEITEM Insert(HWND h, TreeData* d, const TVINSERTSTRUCTA* is)
{
    TItem* parent = nullptr;
    if (is->hParent && is->hParent != TVI_ROOT)
    {
        // An unknown parent refuses the insertion before anything is created.
        parent = Find(d, is->hParent);
        if (!parent)
            return nullptr;
    }
    auto item = std::make_unique<TItem>();
    item->id = gNextItem++;
    item->parent = parent ? parent->id : 0;
    const TVITEMA& src = is->item;
    if (src.mask & TVIF_TEXT)
    {
        if (src.pszText == LPSTR_TEXTCALLBACK)
            item->textCallback = true;
        else if (src.pszText)
            item->text = src.pszText;
    }
    if (src.mask & TVIF_IMAGE)
        item->image = src.iImage;
    if (src.mask & TVIF_SELECTEDIMAGE)
        item->selImage = src.iSelectedImage;
    if (src.mask & TVIF_PARAM)
        item->param = src.lParam;
    if (src.mask & TVIF_CHILDREN)
        item->children = src.cChildren;
    // Just the bits named by the mask count. TVIS_SELECTED is dropped, so a new item does not look
    // selected without being made so afterwards.
    if (src.mask & TVIF_STATE)
        item->state = src.state & src.stateMask & ~TVIS_SELECTED;
    std::vector<uintptr_t>& sib = parent ? parent->kids : d->roots;
    size_t at = sib.size();
    if (is->hInsertAfter == TVI_FIRST)
        at = 0;
    else if (is->hInsertAfter == TVI_SORT)
    {
        at = 0;
        // Passes over equal names, so a new "pear" goes after an existing "Pear". This finds the
        // right place when the siblings are already in order; it does not sort them.
        while (at < sib.size() && NoCaseCompare(Find(d, sib[at])->text, item->text) <= 0)
            ++at;
    }
    else if (is->hInsertAfter && is->hInsertAfter != TVI_LAST)
    {
        // If the item to follow is not among these siblings, the new one goes to the end.
        auto pos = std::find(sib.begin(), sib.end(), reinterpret_cast<uintptr_t>(is->hInsertAfter));
        if (pos != sib.end())
            at = size_t(pos - sib.begin()) + 1;
    }
    // Read before the move below empties `item`.
    uintptr_t id = item->id;
    sib.insert(sib.begin() + ptrdiff_t(at), id);
    // Must be done before Changed: Rows looks up each listed id and uses the item without a null
    // test.
    d->items[id] = std::move(item);
    Changed(h, d);
    return H(id);
}

HTREEITEM NextItem(HWND h, TreeData* d, UINT code, HTREEITEM from)
{
    TItem* it = Find(d, from);
    switch (code)
    {
    case TVGN_ROOT:
        return d->roots.empty() ? nullptr : H(d->roots.front());
    case TVGN_CARET:
        return d->caret ? H(d->caret) : nullptr;
    case TVGN_DROPHILITE:
        return d->drop ? H(d->drop) : nullptr;
    case TVGN_CHILD:
        // Asked for the child of nothing or of TVI_ROOT, the tree gives the first root.
        if (!from || from == TVI_ROOT)
            return d->roots.empty() ? nullptr : H(d->roots.front());
        return it && !it->kids.empty() ? H(it->kids.front()) : nullptr;
    case TVGN_PARENT:
        return it && it->parent ? H(it->parent) : nullptr;
    case TVGN_NEXT:
    case TVGN_PREVIOUS:
    {
        if (!it)
            return nullptr;
        auto& sib = Siblings(d, it);
        auto at = std::find(sib.begin(), sib.end(), it->id);
        if (code == TVGN_NEXT)
            return at + 1 != sib.end() ? H(*(at + 1)) : nullptr;
        return at != sib.begin() ? H(*(at - 1)) : nullptr;
    }
    // The row at the top of the window.
    case TVGN_FIRSTVISIBLE:
    {
        std::vector<uintptr_t> rows = Rows(d);
        return d->top < int(rows.size()) ? H(rows[size_t(d->top)]) : nullptr;
    }
    // The last of all rows that expansion makes available, even if it lies below the window's
    // edge.
    case TVGN_LASTVISIBLE:
    {
        std::vector<uintptr_t> rows = Rows(d);
        return rows.empty() ? nullptr : H(rows.back());
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE:
    {
        if (!it)
            return nullptr;
        // Steps through the rows as shown, so it crosses levels: after a parent's last child comes
        // the parent's next sibling. An item under a collapsed ancestor has no neighbours here.
        std::vector<uintptr_t> rows = Rows(d);
        auto at = std::find(rows.begin(), rows.end(), it->id);
        if (at == rows.end())
            return nullptr;
        if (code == TVGN_NEXTVISIBLE)
            return at + 1 != rows.end() ? H(*(at + 1)) : nullptr;
        return at != rows.begin() ? H(*(at - 1)) : nullptr;
    }
    default:
        (void)h;
        return nullptr;
    }
}

UINT HitTest(HWND h, TreeData* d, POINT p, uintptr_t* item)
{
    *item = 0;
    RECT c;
    GetClientRect(h, &c);
    // Outside the client area the directions combine, for instance above and to the right, and no
    // item is reported.
    UINT flags = 0;
    if (p.y < 0)
        flags |= TVHT_ABOVE;
    if (p.y >= c.bottom)
        flags |= TVHT_BELOW;
    if (p.x < 0)
        flags |= TVHT_TOLEFT;
    if (p.x >= c.right)
        flags |= TVHT_TORIGHT;
    if (flags)
        return flags;
    std::vector<uintptr_t> rows = Rows(d);
    // With `top` 2 and rows of 16, y 40 falls in row 2 + 2 = 4.
    int row = d->top + p.y / RowHeight(h, d);
    if (row < 0 || row >= int(rows.size()))
        return TVHT_NOWHERE;
    TItem* it = Find(d, rows[size_t(row)]);
    *item = it->id;
    RowLayout l = LayoutRow(h, d, it, row);
    // The parts are tested from right to left, so each test may assume the point lies left of the
    // earlier ones.
    if (p.x >= l.label.right)
        return TVHT_ONITEMRIGHT;
    if (p.x >= l.label.left)
        return TVHT_ONITEMLABEL;
    if (p.x >= l.icon.left && p.x < l.icon.right)
        return TVHT_ONITEMICON;
    if (p.x >= l.stateIcon.left && p.x < l.stateIcon.right)
        return TVHT_ONITEMSTATEICON;
    // Five pixels to each side of the centre count, over the row's full height: a button at 29
    // takes x from 24 to 34. An item without children has no button and falls through to the
    // indent.
    if (l.buttonX >= 0 && HasChildren(it) && std::abs(p.x - l.buttonX) <= 5)
        return TVHT_ONITEMBUTTON;
    return TVHT_ONITEMINDENT;
}

void EndEdit(HWND h, bool cancel)
{
    TreeData* d = DataOf(h);
    // Does nothing when no label is being edited, so callers need not check.
    if (d && d->edit)
        EndLabelEdit(d->edit, cancel);
}

HWND EditLabel(HWND h, uintptr_t id)
{
    TreeData* d = DataOf(h);
    // An edit already open is finished first and its text offered to the parent. That runs the
    // parent's code, so the data is fetched again.
    EndEdit(h, false);
    if (!(d = DataOf(h)))
        return nullptr;
    TItem* it = Find(d, id);
    if (!it)
        return nullptr;
    if (GetFocus() != h)
        SetFocus(h);
    // The label must have a row on the screen before the edit box can be placed over it.
    EnsureVisible(h, d, it);
    NMTVDISPINFOA di{};
    FillItem(d, it, di.item);
    std::string text = TextOf(h, d, it);
    di.item.mask |= TVIF_TEXT;
    // Points into the local string, which outlives the notification.
    di.item.pszText = const_cast<LPSTR>(text.c_str());
    // A nonzero answer forbids the edit.
    if (SendNotify(h, TVN_BEGINLABELEDITA, &di.hdr))
        return nullptr;
    if (!(d = DataOf(h)) || !(it = Find(d, id)))
        return nullptr;
    // Laid out after the notification, since the parent may have changed the item or scrolled the
    // tree.
    RowLayout l = LayoutRow(h, d, it, RowOf(d, id));
    RECT c;
    GetClientRect(h, &c);
    // The box starts one pixel left of the label and reaches at least to the client area's right
    // edge, to leave room for typing.
    RECT r{l.label.left - 1, l.label.top, std::max(l.label.right + 20, c.right), l.label.bottom};
    d->editItem = id;
    HWND tree = h;
    // The callback holds the window and the id and no pointers, as the tree's data or the item may
    // be gone when the edit ends.
    d->edit = BeginLabelEdit(h, r, text,
                             [tree, id](bool cancelled)
                             {
                                 TreeData* td = DataOf(tree);
                                 if (!td)
                                     return;
                                 HWND e = td->edit;
                                 // Cleared before the parent is told, so that an EndEdit made from
                                 // its handler finds no open edit. The handle is kept in `e` to
                                 // read the text.
                                 td->edit = nullptr;
                                 td->editItem = 0;
                                 TItem* item = Find(td, id);
                                 if (!item)
                                     return;
                                 std::string now = WindowText(e);
                                 NMTVDISPINFOA end{};
                                 FillItem(td, item, end.item);
                                 end.item.mask |= TVIF_TEXT;
                                 // A null text tells the parent that the edit was cancelled.
                                 end.item.pszText = cancelled ? nullptr : now.data();
                                 end.item.cchTextMax = int(now.size()) + 1;
                                 LRESULT keep = SendNotify(tree, TVN_ENDLABELEDITA, &end.hdr);
                                 if ((td = DataOf(tree)) == nullptr)
                                     return;
                                 // The new text is stored when the parent answers nonzero;
                                 // otherwise the old label stays.
                                 if (!cancelled && keep && (item = Find(td, id)) != nullptr)
                                 {
                                     item->text = now;
                                     // A label typed by the user replaces one supplied by
                                     // callback.
                                     item->textCallback = false;
                                 }
                                 InvalidateRect(tree, nullptr, TRUE);
                             });
    return d->edit;
}

void Paint(HWND h, HDC dc, TreeData* d)
{
    RECT c;
    GetClientRect(h, &c);
    // CLR_NONE means no colour was set, so the system's is read at each paint and follows a change
    // of scheme.
    COLORREF bk = d->bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : d->bk;
    HBRUSH bg = CreateSolidBrush(bk);
    FillRect(dc, &c, bg);
    DeleteObject(bg);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
    SetBkMode(dc, TRANSPARENT);
    DWORD style = ControlStyle(h);
    bool focused = GetFocus() == h;
    std::vector<uintptr_t> rows = Rows(d);
    int rh = RowHeight(h, d);
    COLORREF lineColor = GetSysColor(COLOR_GRAYTEXT);
    // Starts at the first row shown and stops at the first one below the client area, so the cost
    // depends on the window's height and not on the number of rows after it.
    for (int row = d->top; row < int(rows.size()); ++row)
    {
        TItem* it = Find(d, rows[size_t(row)]);
        RowLayout l = LayoutRow(h, d, it, row);
        if (l.row.top >= c.bottom)
            break;
        int mid = (l.row.top + l.row.bottom) / 2;
        int level = Depth(d, it) + ((style & TVS_LINESATROOT) ? 1 : 0);
        if ((style & TVS_HASLINES) && level > 0)
        {
            // This item's branch, then the lines of ancestors that go on.
            auto& sib = Siblings(d, it);
            // A last sibling's line ends at the middle of its row, and the first root's begins
            // there, as nothing is joined beyond them.
            bool last = sib.back() == it->id;
            bool first = !it->parent && sib.front() == it->id;
            // The line runs through the button's centre, and at the same x when there is no
            // button, so that siblings line up.
            int x = l.buttonX >= 0 ? l.buttonX : level * d->indent - d->indent / 2;
            DrawDottedLine(dc, x, first ? mid : l.row.top, x, last ? mid : l.row.bottom - 1,
                           lineColor);
            DrawDottedLine(dc, x, mid, level * d->indent - 2, mid, lineColor);
            int lv = level - 1;
            // Each step goes up one ancestor and one column left. A line passes through this row
            // where the ancestor has later siblings. At level 3 with indent 19 the columns are 38
            // - 9 = 29 and 19 - 9 = 10. `lv > 0` stops before the roots' column when that is not
            // shown.
            for (TItem* p = Find(d, it->parent); p && lv > 0; p = Find(d, p->parent), --lv)
            {
                auto& ps = Siblings(d, p);
                if (ps.back() != p->id)
                {
                    int px = lv * d->indent - d->indent / 2;
                    DrawDottedLine(dc, px, l.row.top, px, l.row.bottom - 1, lineColor);
                }
            }
        }
        if (l.buttonX >= 0 && HasChildren(it))
        {
            // A box of 9 by 9 pixels centred on the button, drawn after the lines so that it
            // covers them.
            RECT b{l.buttonX - 4, mid - 4, l.buttonX + 5, mid + 5};
            HBRUSH white = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
            FillRect(dc, &b, white);
            DeleteObject(white);
            HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
            FrameRect(dc, &b, frame);
            DeleteObject(frame);
            HBRUSH ink = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
            RECT hline{l.buttonX - 2, mid, l.buttonX + 3, mid + 1};
            FillRect(dc, &hline, ink);
            // The horizontal bar alone is a minus; a collapsed item gets the upright one as well
            // and shows a plus.
            if (!Expanded(it))
            {
                RECT vline{l.buttonX, mid - 2, l.buttonX + 1, mid + 3};
                FillRect(dc, &vline, ink);
            }
            DeleteObject(ink);
        }
        UINT stateImage = (it->state & TVIS_STATEIMAGEMASK) >> 12;
        if (d->stateList && stateImage > 0)
            ImageList_Draw(d->stateList, int(stateImage), dc, l.stateIcon.left,
                           l.row.top + (rh - Height(l.stateIcon)) / 2, ILD_TRANSPARENT);
        bool selected = (it->state & (TVIS_SELECTED | TVIS_DROPHILITED)) != 0;
        // Without the focus, the selected caret is highlighted just under TVS_SHOWSELALWAYS. Other
        // selected items and the drop target are highlighted either way.
        bool highlight =
            (it->state & TVIS_DROPHILITED) ||
            (selected && (focused || (style & TVS_SHOWSELALWAYS) || it->id != d->caret));
        if (d->normal)
        {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(d->normal, &cx, &cy);
            // A drop target keeps its normal image; the other one is for TVIS_SELECTED.
            int image = (it->state & TVIS_SELECTED) ? it->selImage : it->image;
            // The overlay index has the same bits in the item state as in the drawing flags, so it
            // is passed on without a shift.
            UINT ild = ILD_TRANSPARENT | (it->state & TVIS_OVERLAYMASK) |
                       (highlight && focused ? ILD_SELECTED : 0);
            ImageList_Draw(d->normal, image, dc, l.icon.left, l.row.top + (rh - cy) / 2, ild);
        }
        RECT label = l.label;
        std::string text = TextOf(h, d, it);
        // Leaves the loop and not the function, so the old font is still put back into the device
        // context.
        if (!(d = DataOf(h)))
            break;
        if (highlight)
        {
            // A highlight without the focus turns to the button face colour, except on a drop
            // target.
            bool active = focused || (it->state & TVIS_DROPHILITED);
            HBRUSH hb = GetSysColorBrush(active ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
            FillRect(dc, &label, hb);
            SetTextColor(dc, GetSysColor(active ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        }
        else
            SetTextColor(dc, d->fg == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : d->fg);
        RECT tr{label.left + 2, label.top, label.right - 2, label.bottom};
        DrawTextA(dc, text.c_str(), int(text.size()), &tr,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (focused && it->id == d->caret)
            DrawFocusRect(dc, &label);
    }
    SelectObject(dc, oldFont);
}

bool GetItem(HWND h, TreeData* d, TVITEMA* out)
{
    TItem* it = out ? Find(d, out->hItem) : nullptr;
    if (!it)
        return false;
    // The caller's mask picks the state bits to return.
    if (out->mask & TVIF_STATE)
        out->state = it->state & out->stateMask;
    if (out->mask & TVIF_IMAGE)
        out->iImage = it->image;
    if (out->mask & TVIF_SELECTEDIMAGE)
        out->iSelectedImage = it->selImage;
    if (out->mask & TVIF_PARAM)
        out->lParam = it->param;
    // A count left open is answered as 0 or 1, not as the real number of children.
    if (out->mask & TVIF_CHILDREN)
        out->cChildren = it->children == -2 ? (it->kids.empty() ? 0 : 1) : it->children;
    // Text comes last: TextOf may run the parent's code, and `it` is not read after that.
    if ((out->mask & TVIF_TEXT) && out->pszText && out->cchTextMax > 0)
    {
        std::string text = TextOf(h, d, it);
        // `cchTextMax` includes the final zero, so a buffer of 5 takes 4 characters and longer
        // text is cut.
        size_t n = std::min(text.size(), size_t(out->cchTextMax - 1));
        text.copy(out->pszText, n);
        out->pszText[n] = 0;
    }
    return true;
}

bool SetItem(HWND h, TreeData* d, const TVITEMA* in)
{
    TItem* it = in ? Find(d, in->hItem) : nullptr;
    if (!it)
        return false;
    if (in->mask & TVIF_TEXT)
    {
        it->textCallback = in->pszText == LPSTR_TEXTCALLBACK;
        // A null text and the callback marker both leave the stored text empty.
        it->text = in->pszText && !it->textCallback ? in->pszText : "";
    }
    if (in->mask & TVIF_IMAGE)
        it->image = in->iImage;
    if (in->mask & TVIF_SELECTEDIMAGE)
        it->selImage = in->iSelectedImage;
    if (in->mask & TVIF_PARAM)
        it->param = in->lParam;
    if (in->mask & TVIF_CHILDREN)
        it->children = in->cChildren;
    // Bits outside the mask keep their value. Setting TVIS_SELECTED here marks the item without
    // moving the caret.
    if (in->mask & TVIF_STATE)
        it->state = (it->state & ~in->stateMask) | (in->state & in->stateMask);
    Changed(h, d);
    return true;
}

void Scroll(HWND h, TreeData* d, int top)
{
    int rows = int(Rows(d).size());
    // Any requested row is accepted and brought into the range that keeps the last page full.
    int t = std::clamp(top, 0, std::max(0, rows - VisibleRows(h, d)));
    if (t != d->top)
    {
        d->top = t;
        Changed(h, d);
    }
}

LRESULT OnKey(HWND h, TreeData* d, WPARAM key)
{
    NMTVKEYDOWN kd{};
    kd.wVKey = WORD(key);
    // The answer is not used; the key is handled whatever the parent returns, provided the tree
    // still exists.
    SendNotify(h, TVN_KEYDOWN, &kd.hdr);
    if (!(d = DataOf(h)))
        return 0;
    std::vector<uintptr_t> rows = Rows(d);
    if (rows.empty())
        return 0;
    // -1 without a caret, or when it has no row. Down then goes to row 0, and so does Up, as its
    // target is held at 0.
    int row = d->caret ? RowOf(d, d->caret) : -1;
    TItem* caret = Find(d, d->caret);
    int page = VisibleRows(h, d);
    int target = -1;
    switch (key)
    {
    case VK_UP:
        target = std::max(row - 1, 0);
        break;
    case VK_DOWN:
        target = std::min(row + 1, int(rows.size()) - 1);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = int(rows.size()) - 1;
        break;
    case VK_PRIOR:
        // Moves one row less than a page, so one row stays in common: from row 10 with a page of
        // 6, up goes to 5 and down to 15.
        target = std::max(row - page + 1, 0);
        break;
    case VK_NEXT:
        target = std::min(row + page - 1, int(rows.size()) - 1);
        break;
    case VK_LEFT:
        // An open item is closed first; a further press moves to the parent.
        if (caret && Expanded(caret) && HasChildren(caret))
            Expand(h, caret, TVE_COLLAPSE, true);
        else if (caret && caret->parent)
            SelectCaret(h, caret->parent, TVC_BYKEYBOARD);
        return 0;
    case VK_RIGHT:
        if (caret && HasChildren(caret))
        {
            // The mirror of the left key: open first, then go to the first child. An item that
            // merely declares children stays where it is once expanded.
            if (!Expanded(caret))
                Expand(h, caret, TVE_EXPAND, true);
            else if (!caret->kids.empty())
                SelectCaret(h, caret->kids.front(), TVC_BYKEYBOARD);
        }
        return 0;
    case VK_ADD:
    case VK_SUBTRACT:
        if (caret)
            Expand(h, caret, key == VK_ADD ? TVE_EXPAND : TVE_COLLAPSE, true);
        return 0;
    case VK_F2:
        if (caret && (ControlStyle(h) & TVS_EDITLABELS))
            EditLabel(h, caret->id);
        return 0;
    case VK_RETURN:
        SendNotify(h, NM_RETURN, nullptr);
        return 0;
    default:
        return 0;
    }
    // Page down with no caret and a page of one row leaves the target at -1, which this test
    // drops.
    if (target >= 0 && target < int(rows.size()))
        SelectCaret(h, rows[size_t(target)], TVC_BYKEYBOARD);
    return 0;
}

// ---- the mouse -------------------------------------------------------------------------------

LRESULT OnButtonDown(HWND h, TreeData* d, bool right, LPARAM lp)
{
    // Ending an edit notifies the parent, so `d` is replaced by the data the helper returns, and
    // null ends the handling.
    if (!(d = EndEditAndTakeFocus<TreeData>(h, EndEdit)))
        return 0;
    POINT p = PointOf(lp);
    uintptr_t id = 0;
    UINT where = HitTest(h, d, p, &id);
    if (right)
    {
        // A right press gives up a pending left one and does not move the caret.
        d->press = 0;
        RightClick(h, nullptr);
        return 0;
    }
    // The button acts at the press, without waiting for the release, and takes no capture.
    if (where & TVHT_ONITEMBUTTON)
    {
        Expand(h, Find(d, id), TVE_TOGGLE, true);
        return 0;
    }
    // The space beside the label and the indent count as the item too, so the whole row can be
    // clicked.
    if (where & (TVHT_ONITEM | TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT))
    {
        d->press = id;
        d->pressAt = p;
        d->pressOnCaretLabel = id == d->caret && (where & TVHT_ONITEMLABEL);
        d->pressOnCheckBox = (where & TVHT_ONITEMSTATEICON) && (ControlStyle(h) & TVS_CHECKBOXES);
        // Lets the release or a drag outside the window still reach the tree.
        SetCapture(h);
    }
    return 0;
}

/// A pressed item dragged past the drag distance begins a drag.
LRESULT OnMouseMove(HWND h, TreeData* d, WPARAM wp, LPARAM lp)
{
    if (!d->press || GetCapture() != h || !(wp & MK_LBUTTON) ||
        !PastDragDistance(d->pressAt, PointOf(lp)))
        return 0;
    // Copied and cleared before ReleaseCapture, whose WM_CAPTURECHANGED also zeroes `press`. With
    // `press` at 0, later moves start no second drag and the release is not taken as a click.
    uintptr_t id = d->press;
    POINT at = d->pressAt;
    d->press = 0;
    ReleaseCapture();
    // With TVS_DISABLEDRAGDROP the press is still used up, so it ends as neither a drag nor a
    // click.
    if (!(ControlStyle(h) & TVS_DISABLEDRAGDROP))
        if (TreeData* now = DataOf(h))
            if (TItem* it = Find(now, id))
                NotifyTree(h, TVN_BEGINDRAGA, 0, nullptr, it, at);
    return 0;
}

/// The release of a press on an item clicks it: the caret moves there
/// unless the parent takes NM_CLICK, and a press on the caret's label
/// edits it once the double-click time has passed.
LRESULT OnButtonUp(HWND h, TreeData* d)
{
    // Everything needed is copied first, as releasing the capture clears `press`.
    uintptr_t id = d->press;
    bool editable = d->pressOnCaretLabel && (ControlStyle(h) & TVS_EDITLABELS);
    const bool checkBox = d->pressOnCheckBox;
    d->press = 0;
    d->pressOnCheckBox = false;
    if (GetCapture() == h)
        ReleaseCapture();
    // An id of 0 means there was no press on an item, or that a drag or a lost capture has ended
    // it.
    if (!id || !DataOf(h))
        return 0;
    const bool taken = SendNotify(h, NM_CLICK, nullptr) != 0;
    // The check box turns after the parent heard of the click.
    if (checkBox && (d = DataOf(h)) != nullptr)
        if (TItem* it = Find(d, id))
        {
            const UINT mark = (it->state & TVIS_STATEIMAGEMASK) >> 12;
            // Image 2 turns to 1 and any other to 2, so state bits 0x1000 become 0x2000 and the
            // next click turns them back.
            it->state = (it->state & ~UINT(TVIS_STATEIMAGEMASK)) | ((mark == 2 ? 1u : 2u) << 12);
            InvalidateRect(h, nullptr, FALSE);
        }
    // Tested after the check box, which therefore turns even when the parent takes the click.
    if (taken)
        return 0;
    if (!(d = DataOf(h)) || !Find(d, id))
        return 0;
    SelectCaret(h, id, TVC_BYMOUSE);
    // Delayed so that a double click can still cancel it; OnDoubleClick stops the timer.
    if (editable)
        StartLabelEditTimer(h);
    return 0;
}

LRESULT OnTimer(HWND h, TreeData* d, WPARAM wp, LPARAM lp)
{
    if (!LabelEditTimerFired(h, wp))
        return DefWindowProcA(h, WM_TIMER, wp, lp);
    // The caret is read when the timer fires, and the edit is dropped if the focus has gone
    // elsewhere in the meantime.
    if (d->caret && GetFocus() == h)
        EditLabel(h, d->caret);
    return 0;
}

/// A double click the parent does not take toggles the item.
LRESULT OnDoubleClick(HWND h, TreeData* d, LPARAM lp)
{
    // The first click of the pair may have started the timer, and an edit must not open over the
    // double click.
    KillTimer(h, kLabelEditTimer);
    uintptr_t id = 0;
    // Found before the notification, whose handler may scroll or change the tree.
    UINT where = HitTest(h, d, PointOf(lp), &id);
    if (SendNotify(h, NM_DBLCLK, nullptr))
        return 0;
    if (!(d = DataOf(h)))
        return 0;
    // TVHT_ONITEM covers image, label and state image. A double click on the button, the indent or
    // the free space beside the label does not toggle.
    if (TItem* it = Find(d, id); it && (where & TVHT_ONITEM))
        Expand(h, it, TVE_TOGGLE, true);
    return 0;
}

LRESULT OnWheel(HWND h, TreeData* d, WPARAM wp)
{
    // Three rows for each whole notch. The delta is signed and positive when turned away from the
    // user, so -120 adds 3 to `top`.
    Scroll(h, d, d->top - 3 * (short(HIWORD(wp)) / WHEEL_DELTA));
    return 0;
}

// ---- items -----------------------------------------------------------------------------------

void DeleteAllItems(HWND h)
{
    TreeData* d;
    // The data and the list are read afresh each round, since each deletion notifies the parent.
    // Going from the back keeps the removal from `roots` cheap.
    while ((d = DataOf(h)) != nullptr && !d->roots.empty())
        DeleteTree(h, d->roots.back());
}

/// Deletes an item and its children; null or TVI_ROOT: every item.
LRESULT OnDeleteItem(HWND h, TreeData* d, HTREEITEM item)
{
    if (item && item != TVI_ROOT)
    {
        if (!Find(d, item))
            return FALSE;
        DeleteItem(h, reinterpret_cast<uintptr_t>(item));
        return TRUE;
    }
    // The caret is dropped first, so clearing the tree neither picks successors nor sends
    // selection notifications.
    if (TItem* caret = Find(d, d->caret))
        caret->state &= ~TVIS_SELECTED;
    d->caret = 0;
    DeleteAllItems(h);
    if ((d = DataOf(h)) != nullptr)
    {
        d->top = 0;
        Changed(h, d);
    }
    return TRUE;
}

LRESULT OnExpand(HWND h, TreeData* d, UINT code, HTREEITEM item)
{
    TItem* it = Find(d, item);
    // Passed as not the user's, so notifications stop once the item has been expanded.
    return it ? Expand(h, it, code, false) : FALSE;
}

/// The item is named by the first bytes of the rectangle; `labelOnly`
/// asks for its label, else its whole row.
LRESULT OnGetItemRect(HWND h, TreeData* d, bool labelOnly, RECT* r)
{
    if (!r)
        return FALSE;
    HTREEITEM item;
    // Copied bytewise because a RECT may be less strictly aligned than a handle.
    std::memcpy(&item, r, sizeof item);
    TItem* it = Find(d, item);
    int row = it ? RowOf(d, it->id) : -1;
    // An item without a row, such as one under a collapsed parent, has no rectangle.
    if (row < 0)
        return FALSE;
    RowLayout l = LayoutRow(h, d, it, row);
    *r = labelOnly ? l.label : l.row;
    return TRUE;
}

LRESULT OnSetImageList(HWND h, TreeData* d, WPARAM which, HIMAGELIST list)
{
    HIMAGELIST& slot = which == TVSIL_STATE ? d->stateList : d->normal;
    HIMAGELIST old = slot;
    slot = list;
    Changed(h, d);
    // The former list goes back to the caller; the tree does not destroy it.
    return LRESULT(old);
}

LRESULT SetDropTarget(HWND h, TreeData* d, TItem* it)
{
    // The mark is taken from the old target before the new one gets it, which also works when both
    // are the same item.
    if (TItem* old = Find(d, d->drop))
        old->state &= ~TVIS_DROPHILITED;
    d->drop = it ? it->id : 0;
    if (it)
        it->state |= TVIS_DROPHILITED;
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

/// Makes the item (null: none) the caret, the drop target or the first
/// row shown.
LRESULT OnSelectItem(HWND h, TreeData* d, WPARAM which, HTREEITEM item)
{
    TItem* it = Find(d, item);
    // A null handle is a valid request for none, whereas a handle that is not found is refused.
    if (item && !it)
        return FALSE;
    switch (which)
    {
    case TVGN_CARET:
        return SelectCaret(h, it ? it->id : 0, TVC_UNKNOWN);
    case TVGN_DROPHILITE:
        return SetDropTarget(h, d, it);
    case TVGN_FIRSTVISIBLE:
        if (it)
        {
            // Opens the ancestors first, so that RowOf finds a row. Scroll may still stop short of
            // putting the item at the top when too few rows follow it.
            EnsureVisible(h, d, it);
            Scroll(h, d, RowOf(d, it->id));
        }
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT OnHitTest(HWND h, TreeData* d, TVHITTESTINFO* hi)
{
    if (!hi)
        return 0;
    uintptr_t id = 0;
    hi->flags = HitTest(h, d, hi->pt, &id);
    hi->hItem = id ? H(id) : nullptr;
    return LRESULT(hi->hItem);
}

LRESULT OnEnsureVisible(HWND h, TreeData* d, HTREEITEM item)
{
    TItem* it = Find(d, item);
    if (!it)
        return FALSE;
    EnsureVisible(h, d, it);
    return TRUE;
}

/// Sorts the children of `parent` (null or TVI_ROOT: the roots) by `cb`,
/// or by their texts without regard to case when there is none.
LRESULT SortChildren(HWND h, TreeData* d, HTREEITEM parent, const TVSORTCB* cb)
{
    TItem* p = Find(d, parent);
    // `p` is null for the roots as well, so an unknown parent has to be told apart by its handle.
    if (parent && parent != TVI_ROOT && !p)
        return FALSE;
    std::vector<uintptr_t>& kids = p ? p->kids : d->roots;
    // Stable, so items that compare equal keep their order. One level is sorted; the children of
    // each item move along with it untouched.
    std::stable_sort(kids.begin(), kids.end(),
                     [&](uintptr_t a, uintptr_t b)
                     {
                         TItem* ia = Find(d, a);
                         TItem* ib = Find(d, b);
                         if (cb)
                             return cb->lpfnCompare(ia->param, ib->param, cb->lParam) < 0;
                         // Compares stored texts without asking the parent, so items with a
                         // callback text count as empty.
                         return NoCaseCompare(ia->text, ib->text) < 0;
                     });
    Changed(h, d);
    return TRUE;
}

LRESULT OnSortChildrenBy(HWND h, TreeData* d, const TVSORTCB* cb)
{
    // Without a record this sorts the roots by text.
    return SortChildren(h, d, cb ? cb->hParent : nullptr, cb);
}

// ---- the rest of the control -----------------------------------------------------------------

/// A positive height, or the height by the font and images for the others.
LRESULT OnSetItemHeight(HWND h, TreeData* d, int height)
{
    // Measured before the change, so the answer is the height that was in use even if it came from
    // the font.
    int old = RowHeight(h, d);
    d->itemHeight = height > 0 ? height : 0;
    Changed(h, d);
    return old;
}

LRESULT OnSetIndent(HWND h, TreeData* d, int indent)
{
    d->indent = std::max(indent, 5);
    Changed(h, d);
    return 0;
}

/// A colour; -1 stands for the system's.
LRESULT ColorAnswer(COLORREF c)
{
    // CLR_NONE is an unsigned 32 bit value; cast directly to a 64 bit result it would be
    // 4294967295 and not -1.
    return c == CLR_NONE ? -1 : LRESULT(c);
}

LRESULT SetColor(HWND h, COLORREF& slot, LPARAM lp)
{
    // Passing -1 stores CLR_NONE, which brings back the system's colour.
    COLORREF old = std::exchange(slot, COLORREF(lp));
    InvalidateRect(h, nullptr, TRUE);
    return ColorAnswer(old);
}

LRESULT Route(HWND h, TreeData* d, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_SIZE:
        // A new height changes the page, which may move `top` and show or hide the scroll bar.
        UpdateScroll(h, d);
        return 0;
    case WM_KEYDOWN:
        return OnKey(h, d, wp);
    case WM_VSCROLL:
        Scroll(h, d, ScrollRequestTop(wp, d->top, VisibleRows(h, d), 1 << 20));
        return 0;
    case WM_MOUSEWHEEL:
        return OnWheel(h, d, wp);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        return OnButtonDown(h, d, m == WM_RBUTTONDOWN, lp);
    case WM_MOUSEMOVE:
        return OnMouseMove(h, d, wp, lp);
    case WM_LBUTTONUP:
        return OnButtonUp(h, d);
    case WM_CAPTURECHANGED:
        // Losing the capture to another window cancels the press, so a later release does not
        // click.
        d->press = 0;
        return 0;
    case WM_TIMER:
        return OnTimer(h, d, wp, lp);
    case WM_LBUTTONDBLCLK:
        return OnDoubleClick(h, d, lp);
    case WM_DESTROY:
        // The edit is cancelled while its item still exists. Then the items go one by one, so the
        // parent hears TVN_DELETEITEM for each while the tree's data is still there.
        EndEdit(h, true);
        DeleteAllItems(h);
        return DefWindowProcA(h, m, wp, lp);

    case TVM_INSERTITEMA:
        return lp ? LRESULT(Insert(h, d, reinterpret_cast<const TVINSERTSTRUCTA*>(lp))) : 0;
    case TVM_DELETEITEM:
        return OnDeleteItem(h, d, reinterpret_cast<HTREEITEM>(lp));
    case TVM_EXPAND:
        return OnExpand(h, d, UINT(wp), reinterpret_cast<HTREEITEM>(lp));
    case TVM_GETITEMRECT:
        return OnGetItemRect(h, d, wp != 0, reinterpret_cast<RECT*>(lp));
    case TVM_GETCOUNT:
        return LRESULT(d->items.size());
    case TVM_GETINDENT:
        return d->indent;
    case TVM_SETINDENT:
        return OnSetIndent(h, d, int(wp));
    case TVM_GETIMAGELIST:
        return LRESULT(wp == TVSIL_STATE ? d->stateList : d->normal);
    case TVM_SETIMAGELIST:
        return OnSetImageList(h, d, wp, reinterpret_cast<HIMAGELIST>(lp));
    case TVM_GETNEXTITEM:
        return LRESULT(NextItem(h, d, UINT(wp), reinterpret_cast<HTREEITEM>(lp)));
    case TVM_SELECTITEM:
        return OnSelectItem(h, d, wp, reinterpret_cast<HTREEITEM>(lp));
    case TVM_GETITEMA:
        return GetItem(h, d, reinterpret_cast<TVITEMA*>(lp));
    case TVM_SETITEMA:
        return SetItem(h, d, reinterpret_cast<const TVITEMA*>(lp));
    case TVM_GETITEMSTATE:
    {
        TItem* it = Find(d, reinterpret_cast<HTREEITEM>(wp));
        // `lp` is the mask of wanted state bits; an unknown item answers 0.
        return it ? LRESULT(it->state & UINT(lp)) : 0;
    }
    case TVM_EDITLABELA:
    {
        TItem* it = Find(d, reinterpret_cast<HTREEITEM>(lp));
        return it ? LRESULT(EditLabel(h, it->id)) : 0;
    }
    case TVM_GETEDITCONTROL:
        return LRESULT(d->edit);
    case TVM_ENDEDITLABELNOW:
        EndEdit(h, wp != 0);
        return TRUE;
    case TVM_GETVISIBLECOUNT:
        return VisibleRows(h, d);
    case TVM_HITTEST:
        return OnHitTest(h, d, reinterpret_cast<TVHITTESTINFO*>(lp));
    case TVM_ENSUREVISIBLE:
        return OnEnsureVisible(h, d, reinterpret_cast<HTREEITEM>(lp));
    case TVM_SORTCHILDREN:
        return SortChildren(h, d, reinterpret_cast<HTREEITEM>(lp), nullptr);
    case TVM_SORTCHILDRENCB:
        return OnSortChildrenBy(h, d, reinterpret_cast<const TVSORTCB*>(lp));
    case TVM_SETITEMHEIGHT:
        // Read as a signed 16 bit number, so -1 arrives negative and restores the automatic
        // height.
        return OnSetItemHeight(h, d, int(short(wp)));
    case TVM_GETITEMHEIGHT:
        return RowHeight(h, d);
    case TVM_SETBKCOLOR:
        return SetColor(h, d->bk, lp);
    case TVM_SETTEXTCOLOR:
        return SetColor(h, d->fg, lp);
    case TVM_GETBKCOLOR:
        return ColorAnswer(d->bk);
    case TVM_GETTEXTCOLOR:
        return ColorAnswer(d->fg);
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

// Changed doubles as the font handler, since a new font alters the row height and so the page and
// scroll range.
constexpr ControlFront<TreeData> kTreeView{.paint = Paint,
                                           .route = Route,
                                           .fontChanged = Changed,
                                           .dialogCode = DLGC_WANTARROWS | DLGC_WANTCHARS,
                                           .focus = FocusShow::Notified};
} // namespace

void RegisterTreeViewClass()
{
    // OnDoubleClick depends on CS_DBLCLKS: without it Windows sends a second WM_LBUTTONDOWN
    // instead of WM_LBUTTONDBLCLK.
    RegisterSystemClass(WC_TREEVIEW, ControlProc<TreeData, kTreeView>, CS_DBLCLKS, 0,
                        LoadCursorA(nullptr, IDC_ARROW), nullptr);
}
} // namespace mrv
