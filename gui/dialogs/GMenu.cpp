/*
 * Shows context menus for owners that are not frame windows by swapping the owner's window
 * procedure during tracking. Meanwhile ContextMenuProc sends each opening pop-up through
 * UpdateItems and hands other messages to the procedure kept in s_previous. ProcSwap ties the swap
 * to a scope, so it is undone when tracking returns. Items can also be moved from one menu to
 * another, and cursors are loaded on demand.
 */
#include "gui/dialogs/GMenu.h"

#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/windows_ui.h"

#include <vector>

namespace
{
// One context menu at a time: the owner's own procedure while tracking.
WNDPROC s_previous = nullptr;

void UpdateItems(CWnd* owner, HMENU menu)
{
    CMenu* popup = CMenu::FromHandle(menu);
    CCmdUI state;
    state.m_pMenu = popup;
    state.m_nIndexMax = UINT(::GetMenuItemCount(menu));
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex)
    {
        state.m_nID = ::GetMenuItemID(menu, int(state.m_nIndex));
        if (state.m_nID == 0)
            continue; // separator
        if (state.m_nID == UINT(-1))
        {
            HMENU sub = ::GetSubMenu(menu, int(state.m_nIndex));
            state.m_pSubMenu = sub ? CMenu::FromHandle(sub) : nullptr;
            if (!sub)
                continue;
            // A sub-menu has no command id, so its first item's id stands in for it; one that
            // starts with a separator or a further sub-menu is skipped.
            state.m_nID = ::GetMenuItemID(sub, 0);
            if (state.m_nID == 0 || state.m_nID == UINT(-1))
                continue;
            state.DoUpdate(owner, FALSE);
        }
        else
        {
            state.m_pSubMenu = nullptr;
            // Ids below 0xF000 are greyed when the owner has no handler for them; those from
            // 0xF000 up keep their state.
            state.DoUpdate(owner, state.m_nID < 0xF000);
        }
        // Items removed by the handler: go on at the right place.
        UINT count = UINT(::GetMenuItemCount(menu));
        if (count < state.m_nIndexMax)
        {
            // With five items and one removed at index 2, the index drops to 1 and the loop goes
            // on at 2, where the old item 3 now stands. A removal at index 0 wraps the unsigned
            // index, and the loop's ++ brings it back to 0.
            state.m_nIndex -= state.m_nIndexMax - count;
            while (state.m_nIndex < count &&
                   ::GetMenuItemID(menu, int(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
}

LRESULT CALLBACK ContextMenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITMENUPOPUP:
        if (::GetCapture() == hwnd)
            ::ReleaseCapture();
        if (!HIWORD(lParam))
            if (CWnd* owner = CWnd::FromHandlePermanent(hwnd))
                UpdateItems(owner, (HMENU)wParam);
        return 0;
    case WM_MENUSELECT:
    case WM_ENTERIDLE:
    case WM_COMMANDHELP:
    {
        LRESULT result = ::CallWindowProc(s_previous, hwnd, message, wParam, lParam);
        if (result)
            return result;
        CWnd* owner = CWnd::FromHandle(hwnd);
        if (CFrameWnd* frame = owner ? owner->GetParentFrame() : nullptr)
            return frame->SendMessage(message, wParam, lParam);
        return 0;
    }
    default:
        return ::CallWindowProc(s_previous, hwnd, message, wParam, lParam);
    }
}

// Puts the owner's procedure back however the tracking ends.
struct ProcSwap
{
    HWND hwnd = nullptr;
    WNDPROC saved = nullptr;
    explicit ProcSwap(HWND h) : hwnd(h)
    {
        saved = s_previous;
        s_previous = (WNDPROC)::SetWindowLongPtr(h, GWLP_WNDPROC, (LONG_PTR)&ContextMenuProc);
    }
    ~ProcSwap()
    {
        // A command may have destroyed the window during tracking; s_previous is reset even then.
        if (::IsWindow(hwnd))
            ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, (LONG_PTR)s_previous);
        s_previous = saved;
    }
};
} // namespace

GMenu::~GMenu()
{
    if (m_hMenu)
        DestroyMenu();
}

int GMenu::TrackPopupMenu(unsigned flags, int x, int y, CWnd* owner, const RECT* rect)
{
    HMENU popup = ::GetSubMenu(m_hMenu, 0);
    if (!popup || !owner)
        return 0;
    // CFrameWnd updates its menu items itself on WM_INITMENUPOPUP, so a frame needs no swap.
    if (owner->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        return ::TrackPopupMenu(popup, flags, x, y, 0, owner->m_hWnd, rect);
    ProcSwap swap(owner->m_hWnd);
    return ::TrackPopupMenu(popup, flags, x, y, 0, owner->m_hWnd, rect);
}

// Takes item 0 of the source until none is left and advances the position, which keeps the order:
// two items inserted at 3 land at 3 and 4. After a failure the items moved so far stay, and the
// source is destroyed all the same.
int GMenu::InsertMenu(unsigned position, CMenu* source)
{
    if (!source || !source->m_hMenu)
        return 0;
    HMENU from = source->m_hMenu;
    if (position == unsigned(-1))
        position = UINT(::GetMenuItemCount(m_hMenu));
    int ok = 1;
    while (::GetMenuItemCount(from) > 0)
    {
        MENUITEMINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE;
        bool good = ::GetMenuItemInfo(from, 0, TRUE, &info) != FALSE;
        std::vector<char> text;
        if (good)
        {
            info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS |
                         MIIM_DATA | MIIM_STRING;
            info.dwTypeData = nullptr;
            info.cch = 0;
            if (!(info.fType & MFT_SEPARATOR))
            {
                // This call only yields the text length; the buffer gets one more character for
                // the terminator, 5 for "Open".
                good = ::GetMenuItemInfo(from, 0, TRUE, &info) != FALSE;
                text.assign(size_t(info.cch) + 1, '\0');
                info.dwTypeData = text.data();
                info.cch = UINT(text.size());
            }
            else
                info.fMask &= ~UINT(MIIM_STRING);
            good = good && ::GetMenuItemInfo(from, 0, TRUE, &info) &&
                   ::InsertMenuItem(m_hMenu, position, TRUE, &info);
        }
        ::RemoveMenu(from, 0, MF_BYPOSITION);
        if (!good)
        {
            ok = 0;
            break;
        }
        ++position;
    }
    source->DestroyMenu();
    return ok;
}

GCursor::operator HICON() const
{
    // A failed load is tried again at the next call. A string name is kept as a pointer, so it
    // must stay valid until a load has succeeded.
    if (!m_cursor && m_name)
    {
        if (HINSTANCE module = AfxFindResourceHandle(m_name, RT_GROUP_CURSOR))
            m_cursor = ::LoadCursor(module, m_name);
        if (!m_cursor)
            m_cursor = ::LoadCursor(nullptr, m_name);
    }
    return (HICON)m_cursor;
}
