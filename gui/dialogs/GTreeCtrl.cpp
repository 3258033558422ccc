/*
 * Lets a tree control hold several marked items by using the TVIS_SELECTED state as the mark, next
 * to the control's single caret. Bulk operations walk the tree through traverse_tree with a plain
 * function and a data pointer. OnLButtonDown handles clicks with Ctrl or Shift itself and leaves
 * plain clicks to the control. The control's selection notices then either reduce the marks to the
 * new caret item or restore the marks noted just before the change.
 */
#include "gui/dialogs/GTreeCtrl.h"

#include "platform/windows_ui.h"

#include <algorithm>

bool GTreeCtrl::s_unmarkOnClick = true;

IMPLEMENT_DYNAMIC(GTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(GTreeCtrl, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_SELCHANGING, OnSelectionChanging)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelectionChanged)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

GTreeCtrl::GTreeCtrl()
{
    if (s_unmarkOnClick)
        m_flags |= kUnmarkOnClick;
}

void GTreeCtrl::allow_mark(bool on)
{
    m_flags = on ? (m_flags | kAllowed) : (m_flags & ~kAllowed);
}

bool GTreeCtrl::unmark_all_items_on_click() const
{
    // Until the setter has run, the shared default is read on each call, so a later change of it
    // still reaches this tree.
    if (m_flags & kUnmarkOnClickSet)
        return (m_flags & kUnmarkOnClick) != 0;
    return s_unmarkOnClick;
}

void GTreeCtrl::unmark_all_items_on_click(bool on)
{
    m_flags = on ? (m_flags | kUnmarkOnClick) : (m_flags & ~kUnmarkOnClick);
    // Records that a choice was made, so an explicit false differs from no choice: bit 16 set with
    // bit 8 clear gives false even while the default is true.
    m_flags |= kUnmarkOnClickSet;
}

void GTreeCtrl::mark_item(HTREEITEM item, bool on)
{
    // A null item is ignored; the selection handlers rely on this when there is no old or new
    // item.
    if (item)
        SetItemState(item, on ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

void GTreeCtrl::invert_mark_item(HTREEITEM item)
{
    mark_item(item, !item_marked(item));
}

bool GTreeCtrl::item_marked(HTREEITEM item) const
{
    return item && (GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0;
}

HTREEITEM GTreeCtrl::walk_children(HTREEITEM parent, Visitor visit, void* data)
{
    // The next sibling is fetched after the visit, so a visitor must not delete the item it is
    // given. A non-null stop is passed up through every level and ends the whole walk.
    for (HTREEITEM child = GetChildItem(parent); child; child = GetNextSiblingItem(child))
    {
        if (!visit(*this, child, data))
            return child;
        if (HTREEITEM stop = walk_children(child, visit, data))
            return stop;
    }
    return nullptr;
}

HTREEITEM GTreeCtrl::traverse_tree(HTREEITEM start, Visitor visit, void* data)
{
    if (!start)
        return nullptr;
    if (!visit(*this, start, data))
        return start;
    return walk_children(start, visit, data);
}

HTREEITEM GTreeCtrl::traverse_tree(Visitor visit, void* data)
{
    for (HTREEITEM root = GetRootItem(); root; root = GetNextSiblingItem(root))
        if (HTREEITEM stop = traverse_tree(root, visit, data))
            return stop;
    return nullptr;
}

void GTreeCtrl::mark_all(bool on)
{
    traverse_tree(
        [](GTreeCtrl& tree, HTREEITEM item, void* data)
        {
            tree.mark_item(item, *static_cast<bool*>(data));
            return true;
        },
        &on);
    // The caret goes after the marks: when marks are kept on a click, the selection handlers then
    // find the old item unmarked and leave it so.
    if (!on)
        Select(nullptr, TVGN_CARET);
}

void GTreeCtrl::invert_all_marks()
{
    traverse_tree(
        [](GTreeCtrl& tree, HTREEITEM item, void*)
        {
            tree.invert_mark_item(item);
            return true;
        },
        nullptr);
}

// Works on rows, so the order of a and b does not matter, and items outside the span lose their
// mark. With rows 16 pixels high, a at 32-48 and b at 80-96 give the span 32-96; a row at 96-112
// only touches its edge, the intersection is empty and the item is unmarked. Items under a
// collapsed parent have no rectangle and are unmarked too.
void GTreeCtrl::mark_items_between(HTREEITEM a, HTREEITEM b)
{
    CRect ra, rb;
    GetItemRect(a, &ra, FALSE);
    GetItemRect(b, &rb, FALSE);
    CRect span;
    span.UnionRect(&ra, &rb);
    traverse_tree(
        [](GTreeCtrl& tree, HTREEITEM item, void* data)
        {
            CRect r, meet;
            bool inside = tree.GetItemRect(item, &r, FALSE) &&
                          meet.IntersectRect(&r, static_cast<CRect*>(data));
            tree.mark_item(item, inside);
            return true;
        },
        &span);
}

void GTreeCtrl::expand_all()
{
    traverse_tree(
        [](GTreeCtrl& tree, HTREEITEM item, void*)
        {
            tree.Expand(item, TVE_EXPAND);
            return true;
        },
        nullptr);
}

HTREEITEM GTreeCtrl::get_marked_item()
{
    // The visitor returns false at a marked item, so the walk's stopping point is the first marked
    // item in tree order, or null.
    return traverse_tree(
        [](GTreeCtrl& tree, HTREEITEM item, void*) { return !tree.item_marked(item); }, nullptr);
}

int GTreeCtrl::get_marked_count()
{
    int count = 0;
    traverse_tree(
        [](GTreeCtrl& tree, HTREEITEM item, void* data)
        {
            if (tree.item_marked(item))
                ++*static_cast<int*>(data);
            return true;
        },
        &count);
    return count;
}

void GTreeCtrl::get_marked_items(TGSortedVector<HTREEITEM>& items)
{
    // Items are added to what the vector already holds; it is not emptied first.
    traverse_tree(
        [](GTreeCtrl& tree, HTREEITEM item, void* data)
        {
            if (tree.item_marked(item))
                static_cast<TGSortedVector<HTREEITEM>*>(data)->insert(item);
            return true;
        },
        &items);
}

void GTreeCtrl::set_marked_items(const TGSortedVector<HTREEITEM>& items)
{
    traverse_tree(
        [](GTreeCtrl& tree, HTREEITEM item, void* data)
        {
            auto* wanted = static_cast<const TGSortedVector<HTREEITEM>*>(data);
            // Replaces the marks instead of adding to them: an item missing from the set is
            // unmarked, and an empty set clears the tree.
            tree.mark_item(item, wanted->find(item) >= 0);
            return true;
        },
        const_cast<TGSortedVector<HTREEITEM>*>(&items));
}

void GTreeCtrl::get_items(TGSortedVector<HTREEITEM>& items)
{
    traverse_tree(
        [](GTreeCtrl&, HTREEITEM item, void* data)
        {
            static_cast<TGSortedVector<HTREEITEM>*>(data)->insert(item);
            return true;
        },
        &items);
}

void GTreeCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    UINT where = 0;
    HTREEITEM hit = mark_allowed() ? HitTest(point, &where) : nullptr;
    // Clicks beside the item, such as on its expand button, keep the control's own behaviour.
    if (!hit || !(where & TVHT_ONITEM))
    {
        Default();
        return;
    }
    bool ctrl = (flags & MK_CONTROL) != 0;
    bool shift = (flags & MK_SHIFT) != 0;
    if (ctrl && shift)
    {
        // The control handles the click first, so that its selection change is over before the
        // marks are reset to the clicked item.
        Default();
        mark_all(false);
        mark_item(hit, true);
    }
    else if (ctrl)
        invert_mark_item(hit);
    else if (shift)
    {
        // Ctrl and Shift clicks do not move the caret, so repeated Shift-clicks extend from the
        // same item.
        if (HTREEITEM caret = GetSelectedItem())
            mark_items_between(caret, hit);
        else
            mark_item(hit, true);
    }
    else
        Default();
}

void GTreeCtrl::OnLButtonUp(UINT, CPoint)
{
    Default();
}

void GTreeCtrl::OnSelectionChanging(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    if (!mark_allowed() || unmark_all_items_on_click())
        return;
    auto* tv = reinterpret_cast<NMTREEVIEW*>(notice);
    // The control changes TVIS_SELECTED itself when the caret moves, so both marks are noted here,
    // before the change, for OnSelectionChanged to restore.
    m_flags &= ~(kNewMarked | kOldMarked);
    if (item_marked(tv->itemNew.hItem))
        m_flags |= kNewMarked;
    if (item_marked(tv->itemOld.hItem))
        m_flags |= kOldMarked;
}

void GTreeCtrl::OnSelectionChanged(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    auto* tv = reinterpret_cast<NMTREEVIEW*>(notice);
    if (mark_allowed() && !unmark_all_items_on_click())
    {
        mark_item(tv->itemOld.hItem, (m_flags & kOldMarked) != 0);
        mark_item(tv->itemNew.hItem, (m_flags & kNewMarked) != 0);
        return;
    }
    // Also taken when marking is not allowed. Without a new item the empty set clears every mark.
    TGSortedVector<HTREEITEM> only;
    if (tv->itemNew.hItem)
        only.insert(tv->itemNew.hItem);
    set_marked_items(only);
}
