// A tree control in which several items can be marked at once. The mark is
// the item state TVIS_SELECTED, independent of the caret (focused item);
// Ctrl-click toggles a mark, Shift-click marks the rows up to the caret.
#pragma once

#include "base/TGVector.h"
#include "platform/commctrl.h"
#include "platform/mfc/afxcmn.h"

class GTreeCtrl : public CTreeCtrl
{
    DECLARE_DYNAMIC(GTreeCtrl)
    DECLARE_MESSAGE_MAP()
public:
    typedef bool (*Visitor)(GTreeCtrl& tree, HTREEITEM item, void* data);

    GTreeCtrl();

    static bool UnMarkAllItemsOnClick() { return s_unmarkOnClick; }
    static void UnMarkAllItemsOnClick(bool on) { s_unmarkOnClick = on; }

    void allow_mark(bool on);
    bool mark_allowed() const { return (m_flags & kAllowed) != 0; }
    bool unmark_all_items_on_click() const;
    void unmark_all_items_on_click(bool on);

    void mark_item(HTREEITEM item, bool on);
    void invert_mark_item(HTREEITEM item);
    bool item_marked(HTREEITEM item) const;
    void mark_all(bool on);
    void invert_all_marks();
    void mark_items_between(HTREEITEM a, HTREEITEM b);
    void expand_all();

    HTREEITEM get_marked_item();
    int get_marked_count();
    void get_marked_items(TGSortedVector<HTREEITEM>& items);
    void set_marked_items(const TGSortedVector<HTREEITEM>& items);
    void get_items(TGSortedVector<HTREEITEM>& items);

    /// Walks every top-level item and its descendants, depth first; returns
    /// the item at which visit returned false, or null.
    HTREEITEM traverse_tree(Visitor visit, void* data);
    /// Walks start and its descendants.
    HTREEITEM traverse_tree(HTREEITEM start, Visitor visit, void* data);

    void OnSelectionChanging(NMHDR* notice, LRESULT* result);
    void OnSelectionChanged(NMHDR* notice, LRESULT* result);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);

private:
    enum : unsigned char
    {
        kAllowed = 1,
        kNewMarked = 2,
        kOldMarked = 4,
        kUnmarkOnClick = 8,
        kUnmarkOnClickSet = 16,
    };
    HTREEITEM walk_children(HTREEITEM parent, Visitor visit, void* data);

    unsigned char m_flags = 0;
    static bool s_unmarkOnClick;
};
