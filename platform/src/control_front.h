// The front the common controls' procedures share. A control describes
// itself in a `ControlFront`: how it paints, what a new font does to it,
// what it asks of the dialog manager and how the focus shows. `ControlProc`
// answers those messages alike for every control, then hands the rest to
// the control's own routing switch, whose named handlers do the work.
//
// Label editing by a slow second click and the right click that falls back to the context menu are
// shared by `ControlProc` too. A handler that sends a notification fetches the control's data again
// afterwards: the parent may have closed it.
#pragma once

#include "platform/src/win_internal.h"

#include <cstdlib>

namespace mrv
{
/// How a control shows that it gained or lost the focus.
enum class FocusShow
{
    AsAnyWindow, ///< nothing of its own: the default window's answer
    Redrawn,     ///< drawn anew
    Notified,    ///< drawn anew, and the parent hears NM_SETFOCUS or NM_KILLFOCUS
};

/// What a control tells the shared front about itself.
template <typename Data> struct ControlFront
{
    /// Draws the whole client area; the background is never erased apart.
    void (*paint)(HWND h, HDC dc, Data* d);
    /// The control's own messages: a switch that calls its handlers and
    /// gives DefWindowProcA the messages it does not know.
    LRESULT (*route)(HWND h, Data* d, UINT m, WPARAM wp, LPARAM lp);
    /// Lays the control out anew after the default took a WM_SETFONT;
    /// null: the default alone.
    void (*fontChanged)(HWND h, Data* d) = nullptr;
    /// The answer to WM_GETDLGCODE; 0: the default window's.
    LRESULT dialogCode = 0;
    FocusShow focus = FocusShow::AsAnyWindow;
};

/// The window procedure of the control that `front` describes. A window
/// whose data is gone (or of another type) gets the default procedure.
template <typename Data, const ControlFront<Data>& front>
LRESULT CALLBACK ControlProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Data* d = ControlDataOf<Data>(h);
    if (!d)
        return DefWindowProcA(h, m, wp, lp);
    switch (m)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        front.paint(h, dc, d);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        if constexpr (front.dialogCode != 0)
            return front.dialogCode;
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if constexpr (front.focus != FocusShow::AsAnyWindow)
        {
            InvalidateRect(h, nullptr, TRUE);
            if (front.focus == FocusShow::Notified)
                SendNotify(h, m == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, nullptr);
            return 0;
        }
        break;
    case WM_SETFONT:
        if constexpr (front.fontChanged != nullptr)
        {
            DefWindowProcA(h, m, wp, lp);
            if ((d = ControlDataOf<Data>(h)) != nullptr)
                front.fontChanged(h, d);
            return 0;
        }
        break;
    default:
        break;
    }
    return front.route(h, d, m, wp, lp);
}

/// The client point of a mouse message.
inline POINT PointOf(LPARAM lp)
{
    return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
}

/// True once the mouse has gone from `from` to `to` past the drag distance.
inline bool PastDragDistance(POINT from, POINT to)
{
    return std::abs(to.x - from.x) > GetSystemMetrics(SM_CXDRAG) ||
           std::abs(to.y - from.y) > GetSystemMetrics(SM_CYDRAG);
}

/// A right click the parent does not take (NM_RCLICK answered 0) asks for
/// the control's context menu: first of the control's own window procedure
/// (a subclass may answer it), which leaves it to the parent otherwise.
inline void RightClick(HWND h, NMHDR* hdr)
{
    if (!SendNotify(h, NM_RCLICK, hdr))
        SendMessageA(h, WM_CONTEXTMENU, WPARAM(h), LPARAM(GetMessagePos()));
}
// ---- label editing ---------------------------------------------------------------------------

/// A click on the label of an item that was selected already edits the
/// label once the double-click time has passed without a second click;
/// this timer waits for that.
constexpr UINT_PTR kLabelEditTimer = 0x4D53;

inline void StartLabelEditTimer(HWND h)
{
    SetTimer(h, kLabelEditTimer, GetDoubleClickTime(), nullptr);
}

/// True when timer `id` is the label-edit timer, which then stops: it
/// fires once.
inline bool LabelEditTimerFired(HWND h, WPARAM id)
{
    if (id != kLabelEditTimer)
        return false;
    KillTimer(h, kLabelEditTimer);
    return true;
}

/// A press first ends a label edit, open or waiting on the timer, and
/// takes the focus. The control's data afterwards; null when it is gone
/// (the parent hears of the edit's end and of the focus, and may close it).
template <typename Data> Data* EndEditAndTakeFocus(HWND h, void (*endEdit)(HWND h, bool cancel))
{
    KillTimer(h, kLabelEditTimer);
    endEdit(h, false);
    if (!ControlDataOf<Data>(h))
        return nullptr;
    if (GetFocus() != h)
        SetFocus(h);
    return ControlDataOf<Data>(h);
}
} // namespace mrv
