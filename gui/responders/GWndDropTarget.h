// Any window as a drop target, with automatic scrolling when a drag rests
// near the border of its client area.
#pragma once

#include "platform/mfc/afxole.h"

class GWndDropTarget;

/// The framework's drop target bound to a GWndDropTarget: callbacks for the
/// registered window go to it, others get the framework's behaviour.
class GOleDropTarget : public COleDropTarget
{
public:
    explicit GOleDropTarget(GWndDropTarget& owner) : m_owner(owner) {}
    HWND GetHwnd() const { return m_hWnd; }

    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dropDefault,
                        DROPEFFECT dropList, CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
    /// Near the border (nScrollInset) the window scrolls through
    /// GWndDropTarget::OnScrollByDrag, after nScrollDelay ms and then every
    /// nScrollInterval ms.
    DROPEFFECT OnDragScroll(CWnd* wnd, DWORD keyState, CPoint point) override;

private:
    bool Mine(const CWnd* wnd) const;

    GWndDropTarget& m_owner;
};

class GWndDropTarget
{
public:
    GWndDropTarget();
    GWndDropTarget(const GWndDropTarget&) = delete;
    GWndDropTarget& operator=(const GWndDropTarget&) = delete;
    virtual ~GWndDropTarget();

    /// False without a window or when it has another target.
    bool Register(CWnd* wnd);
    virtual void Revoke();
    HWND GetHwnd() const { return m_target.GetHwnd(); }

    /// No effect.
    virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point);
    /// Not dropped.
    virtual BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point);
    /// (DROPEFFECT)-1: OnDrop decides.
    virtual DROPEFFECT OnDropEx(COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                CPoint point);
    virtual void OnDragLeave();
    /// DROPEFFECT_SCROLL alone: scroll by the border rule; anything else is
    /// returned to the drag as it is.
    virtual DROPEFFECT OnDragScroll(DWORD keyState, CPoint point);
    /// Whether the window can scroll by the code (low byte horizontal, high
    /// byte vertical; SB_LINEUP, SB_LINEDOWN or 0xFF for none), and with
    /// doScroll sends it WM_HSCROLL / WM_VSCROLL for the bars that can.
    virtual bool OnScrollByDrag(unsigned scrollCode, bool doScroll);

private:
    GOleDropTarget m_target;
};
