// Drag and drop inside the process: data source, data object, drop targets
// and the drag loop.
#include "platform/mfc/afxole.h"

#include "platform/mfc/afxdoc.h"

#include "platform/controls.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/windows_ui.h"

#include <cstring>

int COleDropTarget::nScrollInset = 11;
UINT COleDropTarget::nScrollDelay = 50;
UINT COleDropTarget::nScrollInterval = 50;

namespace
{
constexpr UINT kRestPoll = 20; // ms between DragOver calls while the mouse rests
// Equals MAKEWORD(0xFF, 0xFF), the code of a point in no border band on either axis, so no code
// that can scroll collides with it.
constexpr UINT kNotScrolling = 0xFFFF;

// A function-local static, so the map exists on first use even when a static object registers
// early. It borrows the targets and never deletes them.
std::map<HWND, COleDropTarget*>& Targets()
{
    static std::map<HWND, COleDropTarget*> targets;
    return targets;
}

HGLOBAL CopyBlock(HGLOBAL block)
{
    size_t size = GlobalSize(block);
    const void* from = GlobalLock(block);
    if (!from)
        return nullptr;
    // GlobalAlloc of zero movable bytes gives a discarded block that cannot be locked, so an empty
    // source block is copied into a block of one byte.
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (void* to = copy ? GlobalLock(copy) : nullptr)
    {
        std::memcpy(to, from, size);
        GlobalUnlock(copy);
    }
    GlobalUnlock(block);
    return copy;
}

// One scroll bar of a drag-scroll code byte: can it move that way (and move it)?
bool ScrollBar(HWND hwnd, int bar, BYTE code, bool doScroll)
{
    // 0xFF marks an axis on which the mouse is not near a border, and it ends here.
    if (code != SB_LINEUP && code != SB_LINEDOWN)
        return false;
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    if (!(style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)))
        return false;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(hwnd, bar, &info))
        return false;
    // The last reachable position leaves a full page visible. With nMax 99 and nPage 10 it is 99 -
    // 9 = 90, so at position 90 a line down would give 91 and the bar reports that it cannot move.
    int last = info.nMax - (info.nPage > 0 ? int(info.nPage) - 1 : 0);
    int pos = info.nPos + (code == SB_LINEDOWN ? 1 : -1);
    if (pos < info.nMin || pos > last)
        return false;
    // The bar itself is not moved here. The window gets the same message as from a click on the
    // arrow and does its own scrolling.
    if (doScroll)
        SendMessageA(hwnd, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, pos), 0);
    return true;
}

bool ScrollByCode(HWND hwnd, UINT code, bool doScroll)
{
    // Both axes are worked out before they are combined. Calling them inside the || would skip the
    // vertical bar whenever the horizontal one moved, and a corner could not scroll diagonally.
    bool h = ScrollBar(hwnd, SB_HORZ, LOBYTE(code), doScroll);
    bool v = ScrollBar(hwnd, SB_VERT, HIBYTE(code), doScroll);
    return h || v;
}

// The scroll bit passes whatever the source allows, because it reports a state and is no choice of
// the source. COPY|SCROLL against an allowed MOVE gives SCROLL alone.
DROPEFFECT FilterEffect(DROPEFFECT effect, DWORD allowed)
{
    return effect & (allowed | DROPEFFECT_SCROLL);
}

// The window's user data holds the address of the loop's m_lostCapture flag. It is zero while the
// window is being created and again during clean-up, and messages at those times change nothing.
LRESULT CALLBACK TrackerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CAPTURECHANGED || message == WM_CANCELMODE)
    {
        if (auto* lost = reinterpret_cast<bool*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)))
            *lost = true;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

const char* TrackerClass()
{
    // The lambda runs once, when the static is initialised, so the class is registered a single
    // time however many drags follow.
    static const char* name = []
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = TrackerProc;
        wc.lpszClassName = "MrvDragTracker";
        RegisterClassA(&wc);
        return "MrvDragTracker";
    }();
    return name;
}

// One object serves one drag: m_lostCapture is never reset. Callbacks and dispatched messages can
// revoke or destroy the target at many points, so the loop keeps its window handle and looks the
// target up again after such calls.
class DragLoop
{
public:
    DragLoop(const COleDataSource& source, DWORD allowed) : m_allowed(allowed)
    {
        m_data.Attach(&source);
    }

    DROPEFFECT Run()
    {
        // Where the message that started the drag happened.
        DWORD at = GetMessagePos();
        // The casts to short keep the sign for monitors left of or above the primary one: a low
        // word of 0xFFF6 is -10, not 65526.
        POINT cursor{short(LOWORD(at)), short(HIWORD(at))};
        // Has to be read before the tracker takes the capture below, or the source would be the
        // tracker itself.
        m_source = GetCapture();
        if (!m_source)
            m_source = WindowFromPoint(cursor);
        // The right button counts only when it is down and the left is not; with both or neither
        // down, the left button is assumed.
        m_button =
            (GetKeyState(VK_RBUTTON) < 0 && GetKeyState(VK_LBUTTON) >= 0) ? VK_RBUTTON : VK_LBUTTON;
        HWND tracker = CreateWindowExA(0, TrackerClass(), "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                       nullptr, nullptr, nullptr);
        if (!tracker)
            return DROPEFFECT_NONE;
        SetCapture(tracker);
        SetWindowLongPtrA(tracker, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_lostCapture));

        DROPEFFECT result = DROPEFFECT_NONE;
        // Tells the window already under the mouse about the drag without waiting for a first
        // move.
        Over(cursor, Keys(true));
        for (;;)
        {
            // Checked before each message, since the previous one may have run code that closed a
            // window or took the capture. GetCapture also notices a loss that happened before the
            // tracker had its flag address.
            if (!Alive() || m_lostCapture || GetCapture() != tracker)
            {
                Leave();
                break;
            }
            MSG m;
            if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            {
                // With an empty queue this sleeps until input arrives or kRestPoll passes. New
                // input goes back to the top; a timeout means that the mouse rests, and the Over
                // call below then gives OnDragScroll its clock.
                if (MsgWaitForMultipleObjects(0, nullptr, FALSE, kRestPoll, QS_ALLINPUT) !=
                    WAIT_TIMEOUT)
                    continue;
                GetCursorPos(&cursor);
                // Asks for the button's current state, so a release whose message never reached
                // this thread still ends the drag.
                if (GetAsyncKeyState(m_button) >= 0)
                {
                    result = Drop(cursor, Keys(false));
                    break;
                }
                Over(cursor, Keys(true));
                continue;
            }
            if (m.message == WM_QUIT)
            {
                // PeekMessage has removed the quit message, so it is posted again for the message
                // loop outside the drag.
                PostQuitMessage(int(m.wParam));
                Leave();
                break;
            }
            if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                (m.message >= WM_NCMOUSEMOVE && m.message <= 0x00A9))
            {
                cursor = m.pt;
                UINT up = m_button == VK_LBUTTON ? WM_LBUTTONUP : WM_RBUTTONUP;
                UINT ncUp = m_button == VK_LBUTTON ? WM_NCLBUTTONUP : WM_NCRBUTTONUP;
                // Releasing the button that did not start the drag is swallowed and the drag goes
                // on.
                if (m.message == up || m.message == ncUp)
                {
                    result = Drop(cursor, Keys(false));
                    break;
                }
                if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE)
                    Over(cursor, Keys(true));
                continue;
            }
            if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
            {
                if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) &&
                    m.wParam == VK_ESCAPE)
                {
                    Leave();
                    break;
                }
                // Pressing or releasing a modifier asks the target again at the same point, so the
                // effect can change, say from move to copy, while the mouse stands still.
                if (m.wParam == VK_SHIFT || m.wParam == VK_CONTROL || m.wParam == VK_MENU)
                    Over(cursor, Keys(true));
                continue;
            }
            // Paint, timer and other messages still reach their windows, so the program stays
            // alive during the drag.
            DispatchMessageA(&m);
        }
        // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED
        // to the tracker, which would write through this address.
        SetWindowLongPtrA(tracker, GWLP_USERDATA, 0);
        if (GetCapture() == tracker)
            ReleaseCapture();
        DestroyWindow(tracker);
        m_data.Release();
        return result;
    }

private:
    // The button bit follows the argument, not the keyboard state. A left drag with Ctrl held
    // passes MK_CONTROL|MK_LBUTTON, 8 + 1 = 9, while moving and 8 at the drop.
    DWORD Keys(bool buttonDown) const
    {
        DWORD keys = 0;
        if (buttonDown)
            keys |= m_button == VK_LBUTTON ? MK_LBUTTON : MK_RBUTTON;
        if (GetKeyState(VK_SHIFT) < 0)
            keys |= MK_SHIFT;
        if (GetKeyState(VK_CONTROL) < 0)
            keys |= MK_CONTROL;
        if (GetKeyState(VK_MENU) < 0)
            keys |= 0x20; // MK_ALT
        return keys;
    }

    // The registered window under the point or its nearest registered parent.
    static HWND TargetAt(POINT pt)
    {
        // Climbs only from child windows: for a popup GetParent returns the owner, and a drag over
        // a dialog must not land in the window behind it.
        for (HWND h = WindowFromPoint(pt); h;
             h = (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr)
            if (COleDropTarget::FromHandle(h))
                return h;
        return nullptr;
    }

    // A missing source window is no failure, only one that has been destroyed. A target that is
    // revoked during the drag ends it just as a destroyed one does.
    bool Alive() const
    {
        if (m_source && !IsWindow(m_source))
            return false;
        return !m_target || (IsWindow(m_target) && COleDropTarget::FromHandle(m_target));
    }

    COleDropTarget* Target() const
    {
        return m_target && IsWindow(m_target) ? COleDropTarget::FromHandle(m_target) : nullptr;
    }

    static CPoint ClientPoint(HWND hwnd, POINT pt)
    {
        ScreenToClient(hwnd, &pt);
        return CPoint(pt.x, pt.y);
    }

    void Over(POINT pt, DWORD keys)
    {
        HWND hwnd = TargetAt(pt);
        bool entering = hwnd != m_target;
        if (entering)
        {
            // Leave resets m_target, so it has to come before the new handle is stored.
            Leave();
            m_target = hwnd;
        }
        COleDropTarget* target = Target();
        if (!target)
        {
            m_effect = DROPEFFECT_NONE;
            return;
        }
        CWnd* wnd = CWnd::FromHandle(m_target);
        CPoint c = ClientPoint(m_target, pt);
        if (entering)
        {
            // Set before OnDragScroll runs, which reads both fields and passes the data object on
            // to OnDragOver.
            target->m_lpDataObject = &m_data;
            target->m_nTimerID = kNotScrolling;
        }
        // Scrolling is asked first. When it answers with the scroll bit it has already called
        // OnDragOver itself, so the enter or over call is skipped; it is also skipped when the
        // target went away meanwhile.
        DROPEFFECT effect = target->OnDragScroll(wnd, keys, c);
        if (!(effect & DROPEFFECT_SCROLL) && Target() == target)
            effect = entering ? target->OnDragEnter(wnd, &m_data, keys, c)
                              : target->OnDragOver(wnd, &m_data, keys, c);
        m_effect = FilterEffect(effect, m_allowed);
    }

    void Leave()
    {
        if (COleDropTarget* target = Target())
        {
            // OnDragScroll sends OnDragLeave when scrolling starts, so a target that is scrolling
            // is not told a second time.
            if (target->m_nTimerID == kNotScrolling)
                target->OnDragLeave(CWnd::FromHandle(m_target));
            // OnDragLeave may have revoked or deleted the target; its fields are written only if
            // the lookup still finds it.
            if (Target() == target)
            {
                target->m_lpDataObject = nullptr;
                target->m_nTimerID = kNotScrolling;
            }
        }
        m_target = nullptr;
        m_effect = DROPEFFECT_NONE;
    }

    DROPEFFECT Drop(POINT pt, DWORD keys)
    {
        if (!Alive())
        {
            Leave();
            return DROPEFFECT_NONE;
        }
        // The button can go up over a window that has seen no move yet. That window is entered
        // first, so m_effect is its own answer.
        if (TargetAt(pt) != m_target)
            Over(pt, keys);
        COleDropTarget* target = Target();
        if (!target || !(m_effect & ~DROPEFFECT_SCROLL))
        {
            Leave();
            return DROPEFFECT_NONE;
        }
        CWnd* wnd = CWnd::FromHandle(m_target);
        CPoint c = ClientPoint(m_target, pt);
        // Asks once more with the final point and keys, so the modifiers held at release decide
        // the default effect.
        DROPEFFECT dropDefault =
            FilterEffect(target->OnDragOver(wnd, &m_data, keys, c), m_allowed) & ~DROPEFFECT_SCROLL;
        DROPEFFECT result = DROPEFFECT_NONE;
        if (Target() == target)
        {
            result = target->OnDropEx(wnd, &m_data, dropDefault, m_allowed, c);
            // Tested before filtering, which would turn -1 into every allowed effect: with
            // COPY|MOVE allowed, -1 & 3 gives 3. OnDrop then runs only if the default effect is
            // not none, and its FALSE cancels the result.
            if (result == DROPEFFECT(-1))
            {
                result = dropDefault;
                if (result != DROPEFFECT_NONE && Target() == target &&
                    !target->OnDrop(wnd, &m_data, result, c))
                    result = DROPEFFECT_NONE;
            }
            else
                result = FilterEffect(result, m_allowed) & ~DROPEFFECT_SCROLL;
        }
        // OnDragLeave does not follow a drop, so the drag state is cleared by hand, after a new
        // lookup because the drop may have closed the window.
        if (COleDropTarget* still = Target())
        {
            still->m_lpDataObject = nullptr;
            still->m_nTimerID = kNotScrolling;
        }
        m_target = nullptr;
        return result;
    }

    COleDataObject m_data;
    DWORD m_allowed;
    HWND m_source = nullptr;
    HWND m_target = nullptr;
    DROPEFFECT m_effect = DROPEFFECT_NONE;
    int m_button = VK_LBUTTON;
    bool m_lostCapture = false;
};
} // namespace

// ---- COleDataSource ---------------------------------------------------------------------

COleDataSource::~COleDataSource()
{
    Empty();
}

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block)
{
    auto it = m_blocks.find(format);
    if (it != m_blocks.end())
    {
        // Caching the same handle again must not free it, since the map goes on holding it. A
        // block belongs under one format only, because Empty frees once per entry.
        if (it->second != block)
            GlobalFree(it->second);
        it->second = block;
    }
    else
        m_blocks.emplace(format, block);
}

void COleDataSource::Empty()
{
    for (auto& [format, block] : m_blocks)
        GlobalFree(block);
    m_blocks.clear();
}

BOOL COleDataSource::HasFormat(CLIPFORMAT format) const
{
    return m_blocks.count(format) != 0;
}

HGLOBAL COleDataSource::CopyGlobalData(CLIPFORMAT format) const
{
    auto it = m_blocks.find(format);
    // A format cached with a null block counts as present in HasFormat but yields null here.
    return it == m_blocks.end() || !it->second ? nullptr : CopyBlock(it->second);
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD effects)
{
    // An unattended run reports the drag and returns as if nothing was dropped, without entering
    // the modal loop.
    if (MrvIsUnattended())
    {
        MrvUnattendedAnswer("", "drag", "none");
        return DROPEFFECT_NONE;
    }
    return DragLoop(*this, effects).Run();
}

// ---- COleDataObject ---------------------------------------------------------------------

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const
{
    return m_source && m_source->HasFormat(format);
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format) const
{
    return m_source ? m_source->CopyGlobalData(format) : nullptr;
}

// ---- COleDropTarget ---------------------------------------------------------------------

COleDropTarget::~COleDropTarget()
{
    // The qualified name makes plain that a Revoke overridden in a derived class does not run from
    // here.
    COleDropTarget::Revoke();
}

BOOL COleDropTarget::Register(CWnd* wnd)
{
    HWND hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
    if (!hwnd || !IsWindow(hwnd))
        return FALSE;
    auto& targets = Targets();
    auto it = targets.find(hwnd);
    // Checked before the old window is given up, so a refused call leaves an existing registration
    // as it was. Registering again with the same window succeeds.
    if (it != targets.end() && it->second != this)
        return FALSE;
    if (m_hWnd && m_hWnd != hwnd)
        Revoke();
    targets[hwnd] = this;
    m_hWnd = hwnd;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (!m_hWnd)
        return;
    auto& targets = Targets();
    auto it = targets.find(m_hWnd);
    if (it != targets.end() && it->second == this)
        targets.erase(it);
    m_hWnd = nullptr;
    // Stops OnDragScroll from passing on the drag's data if the target is revoked inside one of
    // its callbacks.
    m_lpDataObject = nullptr;
}

COleDropTarget* COleDropTarget::FromHandle(HWND hwnd)
{
    auto& targets = Targets();
    auto it = targets.find(hwnd);
    return it == targets.end() ? nullptr : it->second;
}

// A view registered as target answers through its own overridables.

DROPEFFECT COleDropTarget::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState,
                                       CPoint point)
{
    // A window that is not a CView, or null, fails the cast and refuses the drag; a target for
    // other windows has to override these callbacks.
    auto* view = dynamic_cast<CView*>(wnd);
    return view ? view->OnDragEnter(data, keyState, point) : DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point)
{
    auto* view = dynamic_cast<CView*>(wnd);
    return view ? view->OnDragOver(data, keyState, point) : DROPEFFECT_NONE;
}

BOOL COleDropTarget::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    auto* view = dynamic_cast<CView*>(wnd);
    return view ? view->OnDrop(data, effect, point) : FALSE;
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dropDefault,
                                    DROPEFFECT dropList, CPoint point)
{
    auto* view = dynamic_cast<CView*>(wnd);
    // For other windows -1 sends the drop on to OnDrop, so a derived target need override only
    // that.
    return view ? view->OnDropEx(data, dropDefault, dropList, point) : DROPEFFECT(-1);
}

void COleDropTarget::OnDragLeave(CWnd* wnd)
{
    if (auto* view = dynamic_cast<CView*>(wnd))
        view->OnDragLeave();
}

DROPEFFECT COleDropTarget::OnDragScroll(CWnd* wnd, DWORD keyState, CPoint point)
{
    HWND hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
    if (!hwnd)
        return DROPEFFECT_NONE;
    RECT client;
    GetClientRect(hwnd, &client);
    RECT inner = client;
    // Negative amounts shrink the rectangle. A client area of 200 by 100 with inset 11 leaves
    // 11..189 by 11..89; the point (195, 50) then gives SB_LINEDOWN across and 0xFF down, code
    // 0xFF01.
    InflateRect(&inner, -nScrollInset, -nScrollInset);
    UINT code = kNotScrolling;
    if (PtInRect(&client, point) && !PtInRect(&inner, point))
    {
        BYTE x = point.x < inner.left ? SB_LINEUP : point.x >= inner.right ? SB_LINEDOWN : 0xFF;
        BYTE y = point.y < inner.top ? SB_LINEUP : point.y >= inner.bottom ? SB_LINEDOWN : 0xFF;
        code = MAKEWORD(x, y);
    }
    // A trial without moving: once the bar has reached its end, the border band acts as ordinary
    // client area again.
    if (code != kNotScrolling && ScrollByCode(hwnd, code, false))
    {
        DWORD now = GetTickCount();
        // A new direction restarts the waiting time, so the pass that starts scrolling never moves
        // anything yet.
        if (code != m_nTimerID)
        {
            m_dwLastTick = now;
            m_nScrollDelay = nScrollDelay;
        }
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x30
        // is 64 ms.
        if (now - m_dwLastTick > m_nScrollDelay)
        {
            ScrollByCode(hwnd, code, true);
            // Read again because the window may take long to scroll; the interval counts from the
            // end of that work.
            m_dwLastTick = GetTickCount();
            m_nScrollDelay = nScrollInterval;
        }
        if (m_nTimerID == kNotScrolling)
            OnDragLeave(wnd);
        m_nTimerID = code;
        DROPEFFECT effect =
            m_lpDataObject ? OnDragOver(wnd, m_lpDataObject, keyState, point) : DROPEFFECT_NONE;
        return DROPEFFECT_SCROLL | effect;
    }
    // Scrolling has ended. The target was told to leave when it began, so it is entered again; the
    // answer is dropped because the loop calls OnDragOver right after.
    if (m_nTimerID != kNotScrolling)
    {
        m_nTimerID = kNotScrolling;
        if (m_lpDataObject)
            OnDragEnter(wnd, m_lpDataObject, keyState, point);
    }
    return DROPEFFECT_NONE;
}

void AfxRevokeDropTarget(HWND hwnd)
{
    if (COleDropTarget* target = COleDropTarget::FromHandle(hwnd))
        target->Revoke();
}
