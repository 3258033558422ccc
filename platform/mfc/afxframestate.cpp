// The frame's message bar and menu prompts, bar toggles, and the dock state
// of its bars.
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxexcept.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Drives the frame's message bar and menu items and records, stores and restores the layout of its
// control bars. Both SetMessageText overloads and OnMenuSelect send WM_SETMESSAGESTRING;
// OnSetMessageString answers it, writes the bar and keeps m_nIDTracking and m_nIDLastMessage in
// step. The layout travels in a CDockState: GetDockState fills it from the live windows, SaveState
// and LoadState move it through the application's profile, Serialize through an archive, and
// SetDockState applies it. Bars are matched by control id alone, so they must exist before a
// layout is applied and still have their windows when one is taken.
IMPLEMENT_SERIAL(CDockState, CObject, 2)

// ---- status texts ----------------------------------------------------------------------------

CWnd* CFrameWnd::GetMessageBar()
{
    return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
}

void CFrameWnd::GetMessageString(UINT id, CString& message) const
{
    // Emptied first, so a command without a string yields an empty prompt rather than the caller's
    // old text.
    message.Empty();
    CString full;
    if (!full.LoadString(id))
        return;
    // "Open a file\nOpen" gives the prompt "Open a file"; OnToolTipText takes the other half,
    // "Open".
    int end = full.Find('\n');
    message = end >= 0 ? full.Left(end) : full;
}

BOOL CFrameWnd::OnToolTipText(UINT, NMHDR* notice, LRESULT* result)
{
    auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(notice);
    // The command comes from the notice itself; the id argument is not used. An id of 0 or one
    // without a string returns FALSE and leaves the notice as it was.
    const UINT_PTR id = notice->idFrom;
    CString full;
    if (!id || !full.LoadString(UINT(id)))
        return FALSE;
    const int end = full.Find('\n');
    // A string without a newline gives an empty tip, yet the notice still counts as handled.
    const CString text = end >= 0 ? full.Mid(end + 1) : CString();
    // One byte of szText is held back for the terminating zero, so a longer text is cut to fit.
    const int n = std::min(text.GetLength(), int(sizeof tip->szText) - 1);
    std::memcpy(tip->szText, LPCSTR(text), size_t(n));
    tip->szText[n] = 0;
    // The text is copied into the notice because the local CString is gone once this returns. The
    // null hinst tells the tooltip that lpszText is a string and not a resource id.
    tip->lpszText = tip->szText;
    tip->hinst = nullptr;
    *result = 0;
    return TRUE;
}

void CFrameWnd::SetMessageText(LPCSTR text)
{
    // The id goes as 0, so a literal text leaves both tracking fields at 0. The next menu item
    // with a prompt id therefore differs from the last message and replaces the text.
    SendMessage(WM_SETMESSAGESTRING, 0, LPARAM(text));
}

void CFrameWnd::SetMessageText(UINT id)
{
    SendMessage(WM_SETMESSAGESTRING, WPARAM(id), 0);
}

// A text in lParam wins over the command in wParam; with both 0 the bar is cleared. The ids are
// recorded even when there is no bar, and the previous id is returned so that a sender can put
// that prompt back later.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    UINT last = m_nIDLastMessage;
    if (CWnd* bar = GetMessageBar())
    {
        // Declared outside the branches because shown may point into it until SetWindowText has
        // run.
        CString text;
        LPCSTR shown = "";
        if (lParam)
            shown = reinterpret_cast<LPCSTR>(lParam);
        else if (wParam)
        {
            GetMessageString(UINT(wParam), text);
            shown = text;
        }
        bar->SetWindowText(shown);
        // Paints the bar now instead of when the queue next runs dry, so the prompt appears even
        // if the caller goes on working.
        bar->UpdateWindow();
        // The bar may belong to an outer frame: it tracks the text too.
        CFrameWnd* owner = bar->GetParentFrame();
        if (owner && owner != this)
            owner->m_nIDLastMessage = owner->m_nIDTracking = UINT(wParam);
    }
    m_nIDLastMessage = m_nIDTracking = UINT(wParam);
    return LRESULT(last);
}

void CFrameWnd::OnMenuSelect(UINT item, UINT flags, HMENU menu)
{
    (void)menu;
    CFrameWnd* top = GetTopLevelFrame();
    if (!top)
        top = this;
    // Windows reports a closed menu with flags 0xFFFF and a null menu handle. This has to be
    // tested first, since 0xFFFF also contains the separator and pop-up bits checked below.
    if (flags == 0xFFFF && menu == nullptr)
    {
        // The menu closed: back to the idle text.
        m_nIDTracking = top->m_bHelpMode ? AFX_IDS_HELPMODEMESSAGE : AFX_IDS_IDLEMESSAGE;
        SendMessage(WM_SETMESSAGESTRING, WPARAM(m_nIDTracking));
        return;
    }
    // Tracking 0 makes OnSetMessageString clear the bar, which is how separators and pop-ups show
    // nothing.
    if (item == 0 || (flags & (MF_SEPARATOR | MF_POPUP)))
        m_nIDTracking = 0;
    else if (item >= 0xF000 && item < 0xF1F0)
        m_nIDTracking = AFX_IDS_SCFIRST + ((item - 0xF000) >> 4); // system commands
    else if (item >= AFX_IDM_FIRST_MDICHILD)
        m_nIDTracking = AFX_IDS_MDICHILD; // every child window alike
    else
        m_nIDTracking = item;
    // Sent only on a change, so moving between items with the same prompt, such as two MDI child
    // windows, does not repaint the bar.
    if (m_nIDTracking != m_nIDLastMessage)
        SendMessage(WM_SETMESSAGESTRING, WPARAM(m_nIDTracking));
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    // The window's system menu is left to Windows, so its items are neither updated nor greyed
    // here.
    if (sysMenu || !popup)
        return;
    CCmdUI::UpdateMenu(popup, this, m_bAutoMenuEnable);
}

// Walks the items by position and offers each command to target through DoUpdate. One CCmdUI
// serves the whole walk, and handlers may change the menu meanwhile, so the index and the item
// count are put right after each call.
void CCmdUI::UpdateMenu(CMenu* popup, CCmdTarget* target, BOOL disableIfNoHandler)
{
    CCmdUI state;
    state.m_pMenu = popup;
    state.m_nIndexMax = popup->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex)
    {
        state.m_nID = popup->GetMenuItemID(int(state.m_nIndex));
        if (state.m_nID == 0)
            continue; // a separator
        if (state.m_nID == UINT(-1))
        {
            // A pop-up follows its first item; it is never disabled for
            // want of a handler.
            state.m_pSubMenu = popup->GetSubMenu(int(state.m_nIndex));
            // The pop-up borrows the id of its first item for the update. When that item is a
            // separator (0) or another pop-up (-1), or the pop-up is empty, there is no command to
            // ask and the pop-up is left alone.
            if (!state.m_pSubMenu || (state.m_nID = state.m_pSubMenu->GetMenuItemID(0)) == 0 ||
                state.m_nID == UINT(-1))
                continue;
            state.DoUpdate(target, FALSE);
        }
        else
        {
            state.m_pSubMenu = nullptr;
            // m_pSubMenu is reset because an earlier pop-up may have set it. Ids from 0xF000 up
            // are system commands, which Windows carries out without a handler, so a missing
            // handler must not grey them.
            state.DoUpdate(target, disableIfNoHandler && state.m_nID < 0xF000);
        }
        // Handlers may have removed items.
        UINT count = popup->GetMenuItemCount();
        if (count < state.m_nIndexMax)
        {
            // Steps back by the number of items removed, so that the loop's increment lands on the
            // next unseen one. With 5 items, if the handler at index 2 removes its own item, the
            // count is 4 and the index becomes 1; the increment then gives 2, where the former
            // item 3 now stands.
            state.m_nIndex -= state.m_nIndexMax - count;
            while (state.m_nIndex < count &&
                   popup->GetMenuItemID(int(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        // Also covers a menu that has grown: the walk goes on to its new end.
        state.m_nIndexMax = count;
    }
}

// ---- bar toggles --------------------------------------------------------------------------------

BOOL CFrameWnd::OnBarCheck(UINT id)
{
    CControlBar* bar = GetControlBar(id);
    // FALSE from an ON_COMMAND_EX handler lets the command travel on to other handlers.
    if (!bar)
        return FALSE;
    ShowControlBar(bar, !bar->IsVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* cmdUI)
{
    CControlBar* bar = GetControlBar(cmdUI->m_nID);
    if (!bar)
    {
        // No such bar here, so another handler further along the route may still update the item.
        cmdUI->ContinueRouting();
        return;
    }
    cmdUI->SetCheck(bar->IsVisible() ? 1 : 0);
}

// ---- dock state ---------------------------------------------------------------------------------

namespace
{
// The mini frame around a floating bar, or null when the bar is docked, has no dock bar, or its
// dock bar has no window.
CMiniDockFrameWnd* MiniFrameOf(CControlBar* bar)
{
    if (!bar->m_pDockBar || !bar->m_pDockBar->m_bFloating || !bar->m_pDockBar->m_hWnd)
        return nullptr;
    return dynamic_cast<CMiniDockFrameWnd*>(bar->m_pDockBar->GetParent());
}

void Put32(CArchive& ar, uint32_t v)
{
    ar << static_cast<unsigned int>(v);
}

uint32_t Get32(CArchive& ar)
{
    unsigned int v = 0;
    ar >> v;
    return v;
}

// Brings back the sign of values stored as unsigned: -1 is written as 0xFFFFFFFF and read as -1
// again. Coordinates need this, as a window can lie left of or above the main screen.
int GetInt(CArchive& ar)
{
    return int(int32_t(Get32(ar)));
}

// Profile section names: "Main" with "Summary" gives "Main-Summary", and with "Bar" and 0 gives
// "Main-Bar0". SaveState and LoadState both build their sections here, so the names agree.
CString Key(LPCSTR profile, LPCSTR what, int n = -1)
{
    CString key;
    if (n < 0)
        key.Format("%s-%s", profile, what);
    else
        key.Format("%s-%s%d", profile, what, n);
    return key;
}
} // namespace

void CDockState::Clear()
{
    // Drops the bar records only; the screen size and version stay.
    m_arrBarInfo.clear();
}

// Writing and reading must keep the same order and the same 32-bit and 16-bit widths, as nothing
// in the stream names a field. Any change to the fields needs a new version number and a reader
// that knows it.
void CDockState::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        Put32(ar, m_dwVersion);
        Put32(ar, uint32_t(m_sizeScreen.cx));
        Put32(ar, uint32_t(m_sizeScreen.cy));
        ar << static_cast<unsigned short>(m_arrBarInfo.size());
        for (const CControlBarInfo& info : m_arrBarInfo)
        {
            for (uint32_t v :
                 {uint32_t(info.m_nBarID), uint32_t(info.m_bVisible), uint32_t(info.m_bFloating),
                  uint32_t(info.m_bHorz), uint32_t(info.m_bDockBar), uint32_t(info.m_pointPos.x),
                  uint32_t(info.m_pointPos.y), uint32_t(info.m_nMRUWidth),
                  uint32_t(info.m_bDocking)})
                Put32(ar, v);
            // These eight values exist only for bars that may dock. The flag is the last of the
            // nine before them, so the reader knows it in time to decide whether to expect them.
            if (info.m_bDocking)
                for (uint32_t v :
                     {uint32_t(info.m_uMRUDockID), uint32_t(info.m_rectMRUDockPos.left),
                      uint32_t(info.m_rectMRUDockPos.top), uint32_t(info.m_rectMRUDockPos.right),
                      uint32_t(info.m_rectMRUDockPos.bottom), uint32_t(info.m_dwMRUFloatStyle),
                      uint32_t(info.m_ptMRUFloatPos.x), uint32_t(info.m_ptMRUFloatPos.y)})
                    Put32(ar, v);
            ar << static_cast<unsigned short>(info.m_arrBarID.size());
            for (UINT id : info.m_arrBarID)
                Put32(ar, id);
        }
        return;
    }
    uint32_t version = Get32(ar);
    // Checked before anything else is read, because the layout of another version's fields is
    // unknown here.
    if (version != 2)
        AfxThrowArchiveException(CArchiveException::badSchema);
    CDockState read;
    read.m_sizeScreen.cx = GetInt(ar);
    read.m_sizeScreen.cy = GetInt(ar);
    unsigned short count = 0;
    ar >> count;
    for (unsigned short i = 0; i < count; ++i)
    {
        CControlBarInfo info;
        info.m_nBarID = Get32(ar);
        info.m_bVisible = Get32(ar) != 0;
        info.m_bFloating = Get32(ar) != 0;
        info.m_bHorz = Get32(ar) != 0;
        info.m_bDockBar = Get32(ar) != 0;
        info.m_pointPos.x = GetInt(ar);
        info.m_pointPos.y = GetInt(ar);
        info.m_nMRUWidth = GetInt(ar);
        info.m_bDocking = Get32(ar) != 0;
        if (info.m_bDocking)
        {
            info.m_uMRUDockID = Get32(ar);
            info.m_rectMRUDockPos.left = GetInt(ar);
            info.m_rectMRUDockPos.top = GetInt(ar);
            info.m_rectMRUDockPos.right = GetInt(ar);
            info.m_rectMRUDockPos.bottom = GetInt(ar);
            info.m_dwMRUFloatStyle = Get32(ar);
            info.m_ptMRUFloatPos.x = GetInt(ar);
            info.m_ptMRUFloatPos.y = GetInt(ar);
        }
        unsigned short ids = 0;
        ar >> ids;
        for (unsigned short k = 0; k < ids; ++k)
            info.m_arrBarID.push_back(Get32(ar));
        read.m_arrBarInfo.push_back(std::move(info));
    }
    // Places taken on another screen are scaled to this one.
    CSize screen(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    // The size tests keep a zero out of MulDiv's divisor. A bar floating at x = 400 on a screen
    // 800 wide moves to x = 800 on one 1600 wide; docked rectangles and widths are not scaled.
    if (read.m_sizeScreen.cx > 0 && read.m_sizeScreen.cy > 0 && read.m_sizeScreen != screen)
        for (CControlBarInfo& info : read.m_arrBarInfo)
        {
            info.m_pointPos.x = MulDiv(info.m_pointPos.x, screen.cx, read.m_sizeScreen.cx);
            info.m_pointPos.y = MulDiv(info.m_pointPos.y, screen.cy, read.m_sizeScreen.cy);
            info.m_ptMRUFloatPos.x =
                MulDiv(info.m_ptMRUFloatPos.x, screen.cx, read.m_sizeScreen.cx);
            info.m_ptMRUFloatPos.y =
                MulDiv(info.m_ptMRUFloatPos.y, screen.cy, read.m_sizeScreen.cy);
        }
    read.m_sizeScreen = screen;
    // Only a whole record replaces what was there.
    m_arrBarInfo = std::move(read.m_arrBarInfo);
    // The places are now in this screen's units, so its size is stored with them; with the old
    // size the next reading would scale them again.
    m_sizeScreen = screen;
    m_dwVersion = version;
}

void CDockState::SaveState(LPCSTR profile)
{
    CWinApp* app = AfxGetApp();
    if (!app || !profile)
        return;
    CString summary = Key(profile, "Summary");
    // LoadState reads just this many sections. After a save of five bars and then one of three,
    // the sections for bars 3 and 4 remain in the profile but are not read.
    app->WriteProfileInt(summary, "Bars", int(m_arrBarInfo.size()));
    app->WriteProfileInt(summary, "ScreenCX", int(m_sizeScreen.cx));
    app->WriteProfileInt(summary, "ScreenCY", int(m_sizeScreen.cy));
    for (size_t i = 0; i < m_arrBarInfo.size(); ++i)
    {
        const CControlBarInfo& info = m_arrBarInfo[i];
        CString section = Key(profile, "Bar", int(i));
        app->WriteProfileInt(section, "BarID", int(info.m_nBarID));
        app->WriteProfileInt(section, "Visible", info.m_bVisible);
        app->WriteProfileInt(section, "Horz", info.m_bHorz);
        app->WriteProfileInt(section, "Floating", info.m_bFloating);
        app->WriteProfileInt(section, "DockBar", info.m_bDockBar);
        app->WriteProfileInt(section, "XPos", int(info.m_pointPos.x));
        app->WriteProfileInt(section, "YPos", int(info.m_pointPos.y));
        app->WriteProfileInt(section, "MRUWidth", info.m_nMRUWidth);
        app->WriteProfileInt(section, "Docking", info.m_bDocking);
        app->WriteProfileInt(section, "MRUDockID", int(info.m_uMRUDockID));
        app->WriteProfileInt(section, "Bars", int(info.m_arrBarID.size()));
        for (size_t k = 0; k < info.m_arrBarID.size(); ++k)
        {
            CString entry;
            entry.Format("Bar#%d", int(k));
            app->WriteProfileInt(section, entry, int(info.m_arrBarID[k]));
        }
    }
}

void CDockState::LoadState(LPCSTR profile)
{
    CWinApp* app = AfxGetApp();
    if (!app || !profile)
        return;
    CString summary = Key(profile, "Summary");
    int count = int(app->GetProfileInt(summary, "Bars", 0));
    // A damaged profile holds no more bars than a frame can have.
    count = std::clamp(count, 0, 0x10000);
    m_arrBarInfo.clear();
    m_sizeScreen.cx = LONG(int(app->GetProfileInt(summary, "ScreenCX", 0)));
    m_sizeScreen.cy = LONG(int(app->GetProfileInt(summary, "ScreenCY", 0)));
    for (int i = 0; i < count; ++i)
    {
        CString section = Key(profile, "Bar", i);
        CControlBarInfo info;
        info.m_nBarID = app->GetProfileInt(section, "BarID", 0);
        // The defaults apply to entries missing from the section: a shown, horizontal, docked bar
        // with no position.
        info.m_bVisible = app->GetProfileInt(section, "Visible", TRUE) != 0;
        info.m_bHorz = app->GetProfileInt(section, "Horz", TRUE) != 0;
        info.m_bFloating = app->GetProfileInt(section, "Floating", FALSE) != 0;
        info.m_bDockBar = app->GetProfileInt(section, "DockBar", FALSE) != 0;
        info.m_pointPos.x = LONG(int(app->GetProfileInt(section, "XPos", -1)));
        info.m_pointPos.y = LONG(int(app->GetProfileInt(section, "YPos", -1)));
        info.m_nMRUWidth = int(app->GetProfileInt(section, "MRUWidth", 32767));
        info.m_bDocking = app->GetProfileInt(section, "Docking", FALSE) != 0;
        info.m_uMRUDockID = app->GetProfileInt(section, "MRUDockID", 0);
        int ids = std::clamp(int(app->GetProfileInt(section, "Bars", 0)), 0, 0x10000);
        for (int k = 0; k < ids; ++k)
        {
            CString entry;
            entry.Format("Bar#%d", k);
            // A missing entry reads as 0, which SetDockState takes for the end of a row.
            info.m_arrBarID.push_back(app->GetProfileInt(section, entry, 0));
        }
        m_arrBarInfo.push_back(std::move(info));
    }
}

void CFrameWnd::GetDockState(CDockState& state) const
{
    state.Clear();
    state.m_sizeScreen = CSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    // The sides with their rows.
    for (CDockBar* dock : m_dockBars)
    {
        // A side whose window is gone has no control id to record.
        if (!dock->m_hWnd)
            continue;
        CControlBarInfo info;
        info.m_nBarID = UINT(dock->GetDlgCtrlID());
        info.m_bDockBar = TRUE;
        info.m_bVisible = dock->IsVisible();
        info.m_bHorz = dock->IsHorizontal();
        // A null in the list ends a row and is stored as id 0: bars 10 | 11, 12 become 10, 0, 11,
        // 12, 0. A bar whose own id is 0 is left out because it would read as a row end.
        for (CControlBar* bar : dock->m_arrBars)
            if (!bar || (bar->m_hWnd && bar->GetDlgCtrlID() != 0))
                info.m_arrBarID.push_back(bar ? UINT(bar->GetDlgCtrlID()) : 0);
        state.m_arrBarInfo.push_back(std::move(info));
    }
    // Every bar: shown or not, floating where.
    for (CControlBar* bar : m_listControlBars)
    {
        // Dock bars were recorded above as sides; a second record without m_bDockBar would
        // describe them as ordinary bars.
        if (!bar->m_hWnd || dynamic_cast<CDockBar*>(bar))
            continue;
        CControlBarInfo info;
        info.m_nBarID = UINT(bar->GetDlgCtrlID());
        info.m_bVisible = bar->IsVisible();
        info.m_bFloating = bar->IsFloating();
        info.m_bHorz = (bar->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
        info.m_nMRUWidth = bar->m_nMRUWidth;
        info.m_bDocking = bar->m_dwDockStyle != 0;
        info.m_uMRUDockID = bar->m_nLastDockId;
        if (CMiniDockFrameWnd* mini = MiniFrameOf(bar))
        {
            // The mini frame is measured, not the bar inside it, because SetDockState moves the
            // mini frame to this point.
            CRect r;
            mini->GetWindowRect(&r);
            info.m_pointPos = r.TopLeft();
            info.m_ptMRUFloatPos = r.TopLeft();
        }
        else
        {
            CRect r;
            bar->GetWindowRect(&r);
            info.m_rectMRUDockPos = r;
        }
        state.m_arrBarInfo.push_back(std::move(info));
    }
}

// Works in two passes: sides first, then each bar's width, floating place and visibility. Ids
// without a bar or side in this frame are skipped, and an empty state changes no bar and only
// renews the layout. A floating bar that no side names and whose record says docked stays where it
// floats.
void CFrameWnd::SetDockState(const CDockState& state)
{
    // Docked bars first, row by row, on the side they were on.
    for (const CControlBarInfo& side : state.m_arrBarInfo)
    {
        if (!side.m_bDockBar)
            continue;
        CDockBar* dock = nullptr;
        for (CDockBar* d : m_dockBars)
            if (d->m_hWnd && UINT(d->GetDlgCtrlID()) == side.m_nBarID)
                dock = d;
        if (!dock)
            continue;
        // Rebuilds the rows without empty ones, since skipped bars can leave row ends behind. The
        // ids 0, 10, 0, 0, 11 become 10, null, 11, null: a row end counts only after a bar, and
        // the last row is closed below. A bar named twice on a side keeps its first place.
        std::vector<CControlBar*> rows;
        bool rowOpen = false;
        for (UINT id : side.m_arrBarID)
        {
            if (id == 0)
            {
                if (rowOpen)
                    rows.push_back(nullptr);
                rowOpen = false;
                continue;
            }
            CControlBar* bar = GetControlBar(id);
            if (!bar || dynamic_cast<CDockBar*>(bar) ||
                std::find(rows.begin(), rows.end(), bar) != rows.end())
                continue;
            rows.push_back(bar);
            rowOpen = true;
        }
        if (rowOpen)
            rows.push_back(nullptr);
        // Floating frames left empty go once their bars are out.
        std::vector<HWND> minis;
        for (CControlBar* bar : rows)
        {
            if (!bar)
                continue;
            // Noted before the bar leaves its dock bar, since MiniFrameOf finds the frame through
            // it. Handles are kept, not pointers, because a frame object deletes itself with its
            // window.
            if (CMiniDockFrameWnd* mini = MiniFrameOf(bar))
                minis.push_back(mini->m_hWnd);
            if (bar->m_pDockBar)
                bar->m_pDockBar->RemoveControlBar(bar);
        }
        // The side keeps bars not named in the state after the named ones.
        std::vector<CControlBar*> kept;
        for (CControlBar* bar : dock->m_arrBars)
            kept.push_back(bar);
        dock->m_arrBars = rows;
        // The named rows end with a null, so the kept bars start on a row of their own.
        dock->m_arrBars.insert(dock->m_arrBars.end(), kept.begin(), kept.end());
        for (CControlBar* bar : rows)
        {
            if (!bar)
                continue;
            bar->m_pDockBar = dock;
            bar->m_pDockSite = this;
            bar->m_nLastDockId = side.m_nBarID;
            // The bar takes over the alignment of its new side and stops counting as floating; its
            // other style bits stay.
            bar->m_dwStyle = (bar->m_dwStyle & ~DWORD(CBRS_ALIGN_ANY | CBRS_FLOATING)) |
                             (dock->m_dwStyle & CBRS_ALIGN_ANY);
            if (bar->GetParent() != dock)
                bar->SetParent(dock);
            if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) ==
                m_listControlBars.end())
                m_listControlBars.push_back(bar);
        }
        // This must follow SetParent, as destroying a window destroys its children, and the bars
        // were children inside these frames. Two bars from one mini frame list it twice, and
        // IsWindow skips the second.
        for (HWND mini : minis)
            if (::IsWindow(mini))
                ::DestroyWindow(mini);
    }
    // Then the floating ones and what is shown.
    for (const CControlBarInfo& info : state.m_arrBarInfo)
    {
        if (info.m_bDockBar)
            continue;
        CControlBar* bar = GetControlBar(info.m_nBarID);
        if (!bar || dynamic_cast<CDockBar*>(bar))
            continue;
        bar->m_nMRUWidth = info.m_nMRUWidth;
        // 0 means no side was recorded, so the one set in the first pass stays.
        if (info.m_uMRUDockID)
            bar->m_nLastDockId = info.m_uMRUDockID;
        bar->ShowWindow(info.m_bVisible ? SW_SHOWNA : SW_HIDE);
        if (info.m_bFloating)
        {
            // A bar that already floats has its frame moved without a change of size, order or
            // activation; otherwise a new floating frame is made at the stored point.
            if (CMiniDockFrameWnd* mini = MiniFrameOf(bar))
            {
                mini->SetWindowPos(nullptr, info.m_pointPos.x, info.m_pointPos.y, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                mini->ShowWindow(info.m_bVisible ? SW_SHOWNA : SW_HIDE);
            }
            else
                FloatControlBar(bar, info.m_pointPos,
                                info.m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
        }
        // Delayed, because the one RecalcLayout after the loop arranges the bars together.
        ShowControlBar(bar, info.m_bVisible, TRUE);
    }
    RecalcLayout();
}

void CFrameWnd::SaveBarState(LPCSTR profileName) const
{
    CDockState state;
    GetDockState(state);
    state.SaveState(profileName);
}

// Call it once the bars and dock sides exist, as those not found are skipped. With nothing saved
// under the name the state is empty and the bars stay as they were created.
void CFrameWnd::LoadBarState(LPCSTR profileName)
{
    CDockState state;
    state.LoadState(profileName);
    SetDockState(state);
}
