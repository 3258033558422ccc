// The thunks of cracked messages: each unpacks a message's parameters into
// the arguments of one handler signature of the message maps and packs the
// handler's answer into the result.
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxwnd.h"

namespace
{
// Sig must match the signature the handler was declared with, because the call through the
// converted pointer passes its arguments accordingly.
template <class Sig> auto M(AFX_PMSG p)
{
    return AfxFromPmsg<Sig>(p);
}
// The macros extend the sign, as coordinates can be negative on a monitor left of or above the
// primary one. An lParam of 0x0010FFFB gives x = -5 and y = 16; LOWORD would give 65531.
CPoint PointOf(LPARAM l)
{
    return CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l));
}
CWnd* WndOf(WPARAM w)
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(w));
}
CWnd* WndOfL(LPARAM l)
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(l));
}
} // namespace

// The handler's answer travels in c.result, apart from the thunk's own return value, so TRUE comes
// back even when the handler reports failure.
BOOL AfxThunk_i_CREATE(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<int(LPCREATESTRUCT)>(p))(reinterpret_cast<LPCREATESTRUCT>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_b_CREATE(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<BOOL(LPCREATESTRUCT)>(p))(reinterpret_cast<LPCREATESTRUCT>(c.lParam));
    return TRUE;
}

// No answer is written, so c.result keeps whatever value the caller put there. The same goes for
// the other void thunks that do not set it.
BOOL AfxThunk_v_v_msg(CCmdTarget* t, AFX_PMSG p, AFX_CALL&)
{
    (t->*M<void()>(p))();
    return TRUE;
}

BOOL AfxThunk_b_DC(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<BOOL(CDC*)>(p))(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)));
    return TRUE;
}

// The two halves are taken as unsigned, which suits the width and height of WM_SIZE: 0x02580320
// gives 800 and 600. Positions need the signed variant.
BOOL AfxThunk_v_u_ii(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, int, int)>(p))(UINT(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_u_pRECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, LPRECT)>(p))(UINT(c.wParam), reinterpret_cast<LPRECT>(c.lParam));
    // The handler changes the rectangle in place and returns nothing, so the thunk reports it as
    // processed, as WM_SIZING and WM_MOVING expect.
    c.result = TRUE;
    return TRUE;
}

BOOL AfxThunk_v_ii_signed(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(int, int)>(p))(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam));
    return TRUE;
}

// Passed at full pointer width: a timer id may be as wide as a pointer on 64-bit platforms, and a
// UINT would cut it.
BOOL AfxThunk_v_timer(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT_PTR)>(p))(UINT_PTR(c.wParam));
    return TRUE;
}

BOOL AfxThunk_v_W_POINT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(CWnd*, CPoint)>(p))(WndOf(c.wParam), PointOf(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_u_POINT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, CPoint)>(p))(UINT(c.wParam), PointOf(c.lParam));
    return TRUE;
}

BOOL AfxThunk_b_wheel(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    // The cast to short restores the sign of the rotation. A wParam of 0xFF880008 gives flags 8
    // and a delta of -120.
    c.result = (t->*M<BOOL(UINT, short, CPoint)>(p))(LOWORD(c.wParam), short(HIWORD(c.wParam)),
                                                     PointOf(c.lParam));
    return TRUE;
}

BOOL AfxThunk_i_W_u_u(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result =
        (t->*M<int(CWnd*, UINT, UINT)>(p))(WndOf(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam));
    return TRUE;
}

BOOL AfxThunk_l_POINT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<LRESULT(CPoint)>(p))(PointOf(c.lParam));
    return TRUE;
}

// With a FALSE flag, WM_NCCALCSIZE passes only a RECT in lParam. It coincides with the first
// rectangle of the structure, so a handler must check the flag before reading further.
BOOL AfxThunk_v_b_NCCALC(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(BOOL, NCCALCSIZE_PARAMS*)>(p))(BOOL(c.wParam),
                                               reinterpret_cast<NCCALCSIZE_PARAMS*>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_b_b(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<BOOL(BOOL)>(p))(BOOL(c.wParam));
    return TRUE;
}

// The low half is the repeat count and the high half the flags, so bit 30 of lParam arrives as bit
// 14. 0x401E0003 gives a count of 3 and flags 0x401E.
BOOL AfxThunk_v_key(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, UINT, UINT)>(p))(UINT(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam));
    return TRUE;
}

// The position is widened through short so that a negative one survives: 0xFFF6 becomes
// 0xFFFFFFF6, which reads as -10 once cast to int. Only 16 bits travel in the message, so larger
// positions have to be queried from the bar. lParam is zero for a window's own scroll bars.
BOOL AfxThunk_v_scroll(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, UINT, CScrollBar*)>(p))(
        LOWORD(c.wParam), UINT(short(HIWORD(c.wParam))),
        CWnd::FromHandleAs<CScrollBar>(reinterpret_cast<HWND>(c.lParam)));
    return TRUE;
}

BOOL AfxThunk_v_M(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(CMenu*)>(p))(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)));
    return TRUE;
}

BOOL AfxThunk_v_M_u_b(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(CMenu*, UINT, BOOL)>(p))(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)),
                                         LOWORD(c.lParam), BOOL(HIWORD(c.lParam)));
    return TRUE;
}

// The menu is passed as a bare handle. When a menu closes, WM_MENUSELECT sends flags of 0xFFFF and
// a null handle.
BOOL AfxThunk_v_menuselect(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, UINT, HMENU)>(p))(LOWORD(c.wParam), HIWORD(c.wParam),
                                        reinterpret_cast<HMENU>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_b(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(BOOL)>(p))(BOOL(c.wParam));
    return TRUE;
}

BOOL AfxThunk_v_u_W(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, CWnd*)>(p))(UINT(c.wParam), WndOfL(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_b_u(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(BOOL, UINT)>(p))(BOOL(c.wParam), UINT(c.lParam));
    return TRUE;
}

// The only thunk here whose unpacking depends on c.message, because one handler signature serves
// messages with different layouts. Another message that carries its window in lParam needs its own
// case.
BOOL AfxThunk_v_W(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    // WM_CAPTURECHANGED names the window in lParam, focus messages in wParam.
    HWND h = c.message == WM_CAPTURECHANGED ? reinterpret_cast<HWND>(c.lParam)
                                            : reinterpret_cast<HWND>(c.wParam);
    (t->*M<void(CWnd*)>(p))(CWnd::FromHandle(h));
    return TRUE;
}

BOOL AfxThunk_b_W_u_u(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    // The hit-test code goes through short so that negative codes keep their value: HTERROR (-2)
    // arrives as 0xFFFE and becomes 0xFFFFFFFE, equal to UINT(HTERROR).
    c.result = (t->*M<BOOL(CWnd*, UINT, UINT)>(p))(WndOf(c.wParam), UINT(short(LOWORD(c.lParam))),
                                                   HIWORD(c.lParam));
    return TRUE;
}

// wParam holds two values, the activation state in the low half and the minimised flag in the high
// half; any non-zero high half counts as true.
BOOL AfxThunk_v_activate(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, CWnd*, BOOL)>(p))(LOWORD(c.wParam), WndOfL(c.lParam), BOOL(HIWORD(c.wParam)));
    return TRUE;
}

BOOL AfxThunk_v_b_dw(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(BOOL, DWORD)>(p))(BOOL(c.wParam), DWORD(c.lParam));
    return TRUE;
}

// wParam is cut to 32 bits, while lParam passes at full width and may hold a pointer or packed
// coordinates.
BOOL AfxThunk_v_u_l(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, LPARAM)>(p))(UINT(c.wParam), c.lParam);
    return TRUE;
}

BOOL AfxThunk_v_i_DRAW(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(int, LPDRAWITEMSTRUCT)>(p))(int(c.wParam),
                                            reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam));
    // The handler returns nothing, so TRUE is filled in as the answer Windows expects for a
    // processed WM_DRAWITEM. The measure and delete thunks do likewise.
    c.result = TRUE;
    return TRUE;
}

BOOL AfxThunk_v_i_MEASURE(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(int, LPMEASUREITEMSTRUCT)>(p))(int(c.wParam),
                                               reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}

// The sign of the answer carries the order of the two items, and widening int to LRESULT preserves
// it.
BOOL AfxThunk_i_i_COMPARE(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<int(int, LPCOMPAREITEMSTRUCT)>(p))(
        int(c.wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_i_DELETE(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(int, LPDELETEITEMSTRUCT)>(p))(int(c.wParam),
                                              reinterpret_cast<LPDELETEITEMSTRUCT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}

BOOL AfxThunk_h_CTLCOLOR(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    // The arguments come from c.pExtra, not from wParam and lParam, so the caller must have stored
    // an AFX_CTLCOLOR there. A null brush still returns TRUE here, unlike in the reflected
    // variant.
    auto* color = static_cast<AFX_CTLCOLOR*>(c.pExtra);
    HBRUSH brush = (t->*M<HBRUSH(CDC*, CWnd*, UINT)>(p))(
        CDC::FromHandle(color->hDC), CWnd::FromHandle(color->hWnd), color->nCtlType);
    c.result = reinterpret_cast<LRESULT>(brush);
    return TRUE;
}

BOOL AfxThunk_u_v(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = LRESULT((t->*M<UINT()>(p))());
    return TRUE;
}

// The handler answers by changing the structure behind lParam, which belongs to the sender;
// c.result is not touched.
BOOL AfxThunk_v_MINMAX(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(MINMAXINFO*)>(p))(reinterpret_cast<MINMAXINFO*>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_b_HELPINFO(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<BOOL(HELPINFO*)>(p))(reinterpret_cast<HELPINFO*>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_WINDOWPOS(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(WINDOWPOS*)>(p))(reinterpret_cast<WINDOWPOS*>(c.lParam));
    return TRUE;
}

// Reflected variants call the control itself, so the signature drops the window argument. Here the
// return value depends on the handler's answer, and c.result is set in both cases.
BOOL AfxThunk_h_CTLCOLOR_REFLECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    auto* color = static_cast<AFX_CTLCOLOR*>(c.pExtra);
    HBRUSH brush = (t->*M<HBRUSH(CDC*, UINT)>(p))(CDC::FromHandle(color->hDC), color->nCtlType);
    c.result = reinterpret_cast<LRESULT>(brush);
    // A null brush leaves the colours to the parent.
    return brush != nullptr;
}

BOOL AfxThunk_v_DRAW_REFLECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(LPDRAWITEMSTRUCT)>(p))(reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}

BOOL AfxThunk_v_MEASURE_REFLECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(LPMEASUREITEMSTRUCT)>(p))(reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}

// The id in wParam is dropped because the handler belongs to the control, but the comparison
// result still has to go back through c.result.
BOOL AfxThunk_i_COMPARE_REFLECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result =
        (t->*M<int(LPCOMPAREITEMSTRUCT)>(p))(reinterpret_cast<LPCOMPAREITEMSTRUCT>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_DELETE_REFLECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(LPDELETEITEMSTRUCT)>(p))(reinterpret_cast<LPDELETEITEMSTRUCT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}

// Same unpacking as for the parent's scroll handler, including the signed position, but without
// the scroll bar, which is the target itself.
BOOL AfxThunk_v_scroll_REFLECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, UINT)>(p))(LOWORD(c.wParam), UINT(short(HIWORD(c.wParam))));
    return TRUE;
}

BOOL AfxThunk_v_u_l_REFLECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, LPARAM)>(p))(UINT(c.wParam), c.lParam);
    return TRUE;
}
