// Control bars and docking. A control bar (CControlBar) is a child of a
// frame that takes a strip of the frame's client area: the frame's
// RecalcLayout sends WM_SIZEPARENT to its control bars (ids up to
// AFX_IDW_CONTROLBAR_LAST) and gives what is left to the view
// (AFX_IDW_PANE_FIRST).
//
// Docking: CFrameWnd::EnableDocking makes dock bars (AFX_IDW_DOCKBAR_TOP,
// _LEFT, _RIGHT, _BOTTOM) on the chosen sides; DockControlBar moves a bar
// into one of them (a new row at its end), FloatControlBar into a floating
// mini frame of its own. A double click on a bar's free area floats it or
// docks it back.
//
// CToolBar is a tool-bar control as a control bar: it lays out its buttons
// by CalcFixedLayout / CalcDynamicLayout, wrapping them into rows for the
// width or height it is given (the classic wrapping: at the last plain
// separator before the overflow, else before the button that overflowed).
#pragma once

#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxframe.h"

#include <vector>

// Control-bar styles.
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_FLOATING 0x0001L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ORIENT_ANY (CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT)
#define CBRS_ALL 0x0040FFFFL
#define CBRS_NOALIGN 0x00000000L
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// Layout modes of CalcDynamicLayout.
#define LM_STRETCH 0x01
#define LM_HORZ 0x02
#define LM_MRUWIDTH 0x04
#define LM_HORZDOCK 0x08
#define LM_VERTDOCK 0x10
#define LM_LENGTHY 0x20
#define LM_COMMIT 0x40

/// lParam of WM_SIZEPARENT: the free part of the parent's client area,
/// which each bar takes its strip from (rect shrinks).
struct AFX_SIZEPARENTPARAMS
{
    void* hDWP; // unused: bars move at once
    RECT rect;
    SIZE sizeTotal;
    BOOL bStretch;
};

class CDockBar;

class CControlBar : public CWnd
{
    DECLARE_DYNAMIC(CControlBar)
    DECLARE_MESSAGE_MAP()
public:
    CControlBar();
    ~CControlBar() override;

    /// The bar's size when docked: stretched along its side, 0 across.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
    /// The bar's size for a length (-1: none) and LM_* mode; here the fixed one.
    virtual CSize CalcDynamicLayout(int length, DWORD mode);
    /// The client rectangle less the bar's borders (and gripper).
    virtual void CalcInsideRect(CRect& rect, BOOL horizontal) const;

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style);
    /// CBRS_ALIGN_* sides the bar may dock at (0: none).
    void EnableDocking(DWORD dockStyle);
    BOOL IsFloating() const;
    BOOL IsVisible() const;
    int GetCount() const { return m_nCount; }
    CFrameWnd* GetDockingFrame() const;

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
    CDockBar* m_pDockBar = nullptr;
    UINT m_nLastDockId = 0; // where a floating bar docks back
    int m_cxLeftBorder = 6, m_cxRightBorder = 2, m_cyTopBorder = 2, m_cyBottomBorder = 2;
    int m_nMRUWidth = 32767;
    int m_nCount = 0;

protected:
    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    /// Draws the borders and gripper around the inside rectangle.
    void DrawBorders(HDC dc, const RECT& client);
    friend class CFrameWnd;
    friend class CDockBar;
};

/// A side of a frame that holds docked bars in rows (or the inside of a
/// floating mini frame).
class CDockBar : public CControlBar
{
    DECLARE_DYNAMIC(CDockBar)
    DECLARE_MESSAGE_MAP()
public:
    explicit CDockBar(BOOL floating = FALSE);
    BOOL Create(CWnd* parent, DWORD style, UINT id);
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    /// Takes the bar in a new row at the end (or the row it was in).
    void DockControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    int GetDockedCount() const;
    BOOL IsHorizontal() const;
    /// Places the bars inside `size` (committing their layouts).
    void LayoutBars();

    BOOL m_bFloating;
    BOOL m_bAutoDelete = FALSE;
    /// Bars by row: a null entry ends a row.
    std::vector<CControlBar*> m_arrBars;
    CSize m_lastSize{0, 0};

protected:
    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
};

/// The floating frame of one bar: a tool window owned by the dock site.
class CMiniDockFrameWnd : public CWnd
{
    DECLARE_DYNAMIC(CMiniDockFrameWnd)
    DECLARE_MESSAGE_MAP()
public:
    CMiniDockFrameWnd();
    BOOL Create(CFrameWnd* site, DWORD barStyle);
    /// Sizes the frame to its bar.
    void RecalcLayout();
    CDockBar m_wndDockBar{TRUE};
    CFrameWnd* m_pSite = nullptr;

protected:
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    void PostNcDestroy() override;
};

class CToolBar : public CControlBar
{
    DECLARE_DYNAMIC(CToolBar)
    DECLARE_MESSAGE_MAP()
public:
    CToolBar();
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT id = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  CRect borders = CRect(0, 0, 0, 0), UINT id = AFX_IDW_TOOLBAR);
    /// A tool-bar resource (RT_TOOLBAR) and its bitmap of the same id,
    /// through the framework's resource search.
    BOOL LoadToolBar(UINT id);
    BOOL LoadToolBar(LPCSTR name);
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(LPCSTR name);
    /// Buttons for the ids (ID_SEPARATOR for separators); null ids: that
    /// many empty buttons.
    BOOL SetButtons(const UINT* ids, int count);
    void SetSizes(SIZE button, SIZE image);
    void SetHeight(int height);

    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, LPRECT rect) const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
    void SetButtonInfo(int index, UINT id, UINT style, int image);
    BOOL SetButtonText(int index, LPCSTR text);
    CString GetButtonText(int index) const;
    CToolBarCtrl& GetToolBarCtrl() const;

    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    CSize CalcDynamicLayout(int length, DWORD mode) override;
    /// The button under the point: its command id (-1 for none or a
    /// separator), with a tool whose text is asked for.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* info) const override;

    /// The buttons' total size when wrapped as their TBSTATE_WRAP flags say.
    CSize CalcSize(TBBUTTON* buttons, int count);
    /// Sets the wrap flags for a width; returns the number of rows.
    int WrapToolBar(TBBUTTON* buttons, int count, int width);
    /// Wraps for a length (a width, or a height when vertical).
    void SizeToolBar(TBBUTTON* buttons, int count, int length, BOOL vertical = FALSE);
    CSize CalcLayout(DWORD mode, int length = -1);

    CSize m_sizeButton{23, 22};
    CSize m_sizeImage{16, 15};
    HBITMAP m_hbmImageWell = nullptr;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnNcPaint();
    std::vector<int> Widths(TBBUTTON* buttons, int count) const;

private:
    CImageList m_images;
};
