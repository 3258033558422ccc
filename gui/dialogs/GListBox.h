// Small controls: a list box whose horizontal scroll range follows its
// widest line, a context menu routed through command updates even when a
// control owns it, and cursors named by resource.
#pragma once

#include "platform/mfc/afxwin.h"

#include <vector>

class GListBox : public CListBox
{
    DECLARE_DYNAMIC(GListBox)
public:
    GListBox() = default;

    void LockHExtentUpdate() { m_locked = TRUE; }
    void UnlockHExtentUpdate() { m_locked = FALSE; }
    /// Measures every line again and sets the scroll range.
    void UpdateHExtent();
    /// Tab stops in pixels, as last set.
    const std::vector<int>& PixelTabStops() const { return m_tabs; }

    /// For a window's OnToolHitTest: the tool of `list`'s item under
    /// `point` (in `owner`'s client), its id `base` + the item's position,
    /// its rectangle the item's, its text asked for with TTN_NEEDTEXT; -1
    /// when the point is on no item.
    static INT_PTR ItemToolHitTest(const CListBox& list, const CWnd& owner, CPoint point,
                                   TOOLINFOA* info, UINT_PTR base);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void InsertNewExtent(int index, const char* text);
    void InsertNewExtent(int index, const char* text, CDC* dc);
    void InitTabStops();

private:
    BOOL m_locked = FALSE;
    std::vector<int> m_widths;
    int m_widest = 0;
    std::vector<int> m_tabs;
    bool m_tabsSet = false;
};
