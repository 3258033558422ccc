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
//
// `afxext.h` holds control bars and docking: `CFrameWnd::RecalcLayout` sends WM_SIZEPARENT to the
// frame's bars (`RepositionBars`, whose `hDWP` is non-null in a pass that places them and null in a
// query) and gives the rest to the view (AFX_IDW_PANE_FIRST); `EnableDocking` makes dock bars
// 59419–59422 on the chosen sides, `DockControlBar` puts a bar in a new row of one,
// `FloatControlBar` into a floating mini frame (dock bar 59423); a double click on a bar's free
// part or on the mini frame's caption toggles.
//
// `CToolBar` is the tool-bar control as a control bar, sized by
// `CalcFixedLayout`/`CalcDynamicLayout` with the classic wrapping (at the last plain separator
// before the overflow, else after the button before it). A `CDockBar` made by the application
// (`Create` on a frame) joins the frame's sides, and floating frames are made from the frame's
// `m_pFloatingFrameClass` (a `CMiniDockFrameWnd` or a class derived with `DECLARE_DYNCREATE`).
// `GetDockState` records each side's rows of bar ids (0 ends a row) and each bar's visibility,
// floating place and side to dock back to; `SetDockState` puts the bars that exist back in those
// rows, floats and shows or hides them.
//
// `CDockState::Serialize` keeps that in an archive (version 2, the screen size, then the records;
// places are scaled to another screen; a cut or foreign record throws and changes nothing),
// `SaveBarState` / `LoadBarState` in the profile ("<name>-Summary", "<name>-Bar<n>").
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
    void* hDWP; // non-null in a pass that places the bars; they move at once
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

    /// With CBRS_FLYBY, the prompt of the button under the mouse goes to
    /// the frame's message bar, and the idle text once it leaves.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    /// Draws the borders and gripper around the inside rectangle.
    void DrawBorders(HDC dc, const RECT& client);
    /// The command whose prompt the bar shows (-1: none); the frame is
    /// told when it changes.
    void SetFlyByPrompt(INT_PTR hit);
    INT_PTR m_nFlyByHit = -1;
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
    /// A side of a frame (it joins the frame's dock bars) or, with
    /// CBRS_FLOATING, the inside of a mini frame. `style` keeps its
    /// CBRS_* bits as the bar style; its window styles are added to the
    /// window's.
    virtual BOOL Create(CWnd* parent, DWORD style, UINT id);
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
    /// A docked bar's command that neither the bar nor this side takes goes
    /// on to the frame the bar serves (floating or not).
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
};

/// The floating frame of one bar: a tool window owned by the dock site.
/// The site makes it from its m_pFloatingFrameClass, so a derived class
/// (DECLARE_DYNCREATE) may stand in.
class CMiniDockFrameWnd : public CWnd
{
    DECLARE_DYNCREATE(CMiniDockFrameWnd)
    DECLARE_MESSAGE_MAP()
public:
    CMiniDockFrameWnd();
    virtual BOOL Create(CFrameWnd* site, DWORD barStyle);
    /// Sizes the frame to its bar.
    virtual void RecalcLayout();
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

/// The frame's status line along its bottom: panes for the ids of
/// SetIndicators, the first one (ID_SEPARATOR) stretched for the message
/// ("Ready" while idle, AFX_IDS_IDLEMESSAGE), the others as wide as their
/// string resource ("CAP", "NUM", "SCRL"), which the keyboard indicators
/// show while their key is locked.
class CStatusBar : public CControlBar
{
    DECLARE_DYNAMIC(CStatusBar)
    DECLARE_MESSAGE_MAP()
public:
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);
    BOOL SetIndicators(const UINT* ids, int count);
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    void GetItemRect(int index, LPRECT rect) const;

    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

protected:
    void OnPaint();
    LRESULT OnSetText(WPARAM, LPARAM text);
    LRESULT OnGetText(WPARAM size, LPARAM text);
    void OnTimer(UINT_PTR id);
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();

private:
    struct Pane
    {
        UINT id = 0;
        CString text;
        int width = 0;
    };
    /// The text a keyboard indicator shows now (empty while its key is off).
    CString IndicatorText(const Pane& pane) const;
    std::vector<Pane> m_panes;
    /// The locked keys as last drawn (caps, num, scroll in bits 0 to 2).
    SHORT m_keys = -1;
};

/// A control bar made from a dialog template: the template's controls, at
/// the template's size (m_sizeDefault), along the side its style names.
/// The controls' notifications reach the bar itself.
class CDialogBar : public CControlBar
{
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar();
    ~CDialogBar() override;

    /// The template as a child of `parent`: `style` gives the bar style
    /// (CBRS_*) and window styles added to the template's, `id` the bar's
    /// control id. FALSE when the template is missing or cannot be made.
    virtual BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
    virtual BOOL Create(CWnd* parent, LPCSTR templateName, UINT style, UINT id);
    /// The default size, stretched along the side when asked.
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

    CSize m_sizeDefault{0, 0};
};

// ---- splitter windows ---------------------------------------------------------------------------

// Splitter styles (besides the window styles).
#define SPLS_DYNAMIC_SPLIT 0x0100L
#define SPLS_INVERT_TRACKER 0x0200L

/// Panes in rows and columns, separated by bars that the mouse drags.
///
/// Static: every pane is made by CreateView after CreateStatic; dynamic
/// (Create): the first pane comes from the context's view class, further
/// rows and columns by SplitRow / SplitColumn, and a bar dragged past a
/// pane's minimum deletes that row or column.
///
/// Pane (row, column) has the id AFX_IDW_PANE_FIRST + 16 x row + column.
/// Layout along each direction: every row (column) but the last gets its
/// ideal size, or nothing when the ideal is below its minimum; the last
/// takes the rest; a pane that does not fit shrinks, one below its minimum
/// disappears and leaves its room to the one before. Panes are separated
/// by a gap of m_cxSplitterGap and kept m_cxBorder inside the client area.
class CSplitterWnd : public CWnd
{
    DECLARE_DYNCREATE(CSplitterWnd)
    DECLARE_MESSAGE_MAP()
public:
    /// Hit-test codes of HitTest.
    enum HitTestValue
    {
        noHit = 0,
        vSplitterBox = 1,
        hSplitterBox = 2,
        bothSplitterBox = 3,
        vSplitterBar1 = 101, // the bar below row 0; below row r: 101 + r
        vSplitterBar15 = 115,
        hSplitterBar1 = 201, // the bar right of column 0; of column c: 201 + c
        hSplitterBar15 = 215,
        splitterIntersection1 = 301, // below row r and right of column c: 301 + 15 r + c
        splitterIntersection225 = 525
    };
    enum ESplitType
    {
        splitBox,
        splitBar,
        splitIntersection,
        splitBorder
    };
    struct CRowColInfo
    {
        int nMinSize;   // below it the pane is not shown
        int nIdealSize; // what the user asked for
        int nCurSize;   // what the layout gave
    };

    CSplitterWnd();
    ~CSplitterWnd() override;

    /// A dynamic splitter with the context's view as pane (0, 0); `minSize`
    /// is every pane's minimum.
    BOOL Create(CWnd* parent, int maxRows, int maxCols, SIZE minSize, CCreateContext* context,
                DWORD style = WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT,
                UINT id = AFX_IDW_PANE_FIRST);
    /// A static splitter of rows x columns (1 to 16 each) without panes.
    BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                      UINT id = AFX_IDW_PANE_FIRST);
    /// Makes pane (row, col) from `viewClass` with `sizeInit` as its ideal
    /// width and height. Without a context, the active pane's document is
    /// used and the new view gets WM_INITIALUPDATE. FALSE when the pane is
    /// there already or the view cannot be made.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* viewClass, SIZE sizeInit,
                            CCreateContext* context);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetMaxRowCount() const { return m_nMaxRows; }
    int GetMaxColumnCount() const { return m_nMaxCols; }
    /// The current size and the minimum.
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    DWORD GetScrollStyle() const;
    void SetScrollStyle(DWORD style);

    CWnd* GetPane(int row, int col) const;
    /// TRUE when `wnd` is one of the panes (its place in row and col).
    BOOL IsChildPane(CWnd* wnd, int* row, int* col);
    int IdFromRowCol(int row, int col) const;

    /// The frame's active view when it is a pane, else the focused pane.
    virtual CWnd* GetActivePane(int* row = nullptr, int* col = nullptr);
    /// A view pane becomes the frame's active view and gets the focus.
    virtual void SetActivePane(int row, int col, CWnd* wnd = nullptr);
    /// The next (previous) pane in rows, then columns, wrapping round.
    virtual void ActivateNext(BOOL prev = FALSE);
    virtual BOOL CanActivateNext(BOOL prev = FALSE);

    /// Lays out rows and columns by the rule above and moves the panes.
    virtual void RecalcLayout();
    /// Dynamic: a new row below the last, the last keeping `cyBefore`.
    virtual BOOL SplitRow(int cyBefore);
    virtual BOOL SplitColumn(int cxBefore);
    virtual void DeleteRow(int row);
    virtual void DeleteColumn(int col);
    /// Destroys the pane (the next one is activated first when it was active).
    virtual void DeleteView(int row, int col);

    /// Draws one part; with a null DC the rectangle is invalidated instead.
    virtual void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect);
    virtual void OnInvertTracker(const CRect& rect);

    /// One of the HitTestValue codes for a point of the client area.
    virtual int HitTest(CPoint point) const;
    /// The client area less the borders (and the shared scroll bars).
    virtual void GetInsideRect(CRect& rect) const;

    int m_cxSplitter = 7, m_cySplitter = 7;       // bar width
    int m_cxBorderShare = 0, m_cyBorderShare = 0; // bar overlapping the panes
    int m_cxSplitterGap = 7, m_cySplitterGap = 7; // between panes
    int m_cxBorder = 2, m_cyBorder = 2;           // around the panes

protected:
    virtual void TrackRowSize(int y, int row);
    virtual void TrackColumnSize(int x, int col);
    virtual void DrawAllSplitBars(CDC* dc, int cxInside, int cyInside);
    virtual void StartTracking(int ht);
    virtual void StopTracking(BOOL accept);
    /// The tracking rectangle of a bar (limits m_rectLimit, sets m_ptTrackOffset).
    virtual void GetHitRect(int ht, CRect& rect);
    virtual void SetSplitCursor(int ht);
    BOOL CreateCommon(CWnd* parent, SIZE minSize, DWORD style, UINT id);

    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnCancelMode();
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    void OnNextPane();
    void OnPrevPane();
    /// Commands and notifications of the panes go on to the frame.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CRuntimeClass* m_pDynamicViewClass = nullptr;
    int m_nMaxRows = 0, m_nMaxCols = 0;
    int m_nRows = 0, m_nCols = 0;
    BOOL m_bHasHScroll = FALSE, m_bHasVScroll = FALSE;
    CRowColInfo* m_pColInfo = nullptr;
    CRowColInfo* m_pRowInfo = nullptr;

    BOOL m_bTracking = FALSE, m_bTracking2 = FALSE;
    CPoint m_ptTrackOffset{0, 0};
    CRect m_rectLimit{0, 0, 0, 0};
    CRect m_rectTracker{0, 0, 0, 0}, m_rectTracker2{0, 0, 0, 0};
    int m_htTrack = noHit;
};

// ---- dock state ---------------------------------------------------------------------------------

/// Where one bar (or one dock bar's rows) was.
struct CControlBarInfo
{
    UINT m_nBarID = 0;
    BOOL m_bVisible = FALSE;
    BOOL m_bFloating = FALSE;
    BOOL m_bHorz = FALSE;
    BOOL m_bDockBar = FALSE; // a frame's side: m_arrBarID holds its rows
    CPoint m_pointPos{0, 0}; // floating: the mini frame's screen place
    int m_nMRUWidth = 32767;
    BOOL m_bDocking = FALSE; // the bar docks somewhere when not floating
    UINT m_uMRUDockID = 0;   // the side it docks back to
    CRect m_rectMRUDockPos{0, 0, 0, 0};
    DWORD m_dwMRUFloatStyle = 0;
    CPoint m_ptMRUFloatPos{0, 0};
    /// Bar ids in rows, 0 ending a row.
    std::vector<UINT> m_arrBarID;
};

/// A frame's bar layout (CFrameWnd::GetDockState / SetDockState), kept
/// in an archive or the application's profile.
///
/// Archive form (little-endian): version (uint32, 2), the screen's width
/// and height (int32 each), the number of records (uint16), then per
/// record: id, visible, floating, horizontal, dock bar (uint32 each), x, y
/// (int32), MRU width (int32), docking (uint32); when docking: dock id
/// (uint32), dock rectangle (4 x int32), float style (uint32), float x, y
/// (int32); then the count of row ids (uint16) and the ids (uint32 each).
/// A place saved on a screen of another size is scaled to this one.
class CDockState : public CObject
{
    DECLARE_SERIAL(CDockState)
public:
    CDockState() = default;
    ~CDockState() override = default;
    /// Throws CArchiveException on a damaged or foreign record.
    void Serialize(CArchive& ar) override;
    /// Sections "<name>-Summary" and "<name>-Bar<n>" of the profile.
    void SaveState(LPCSTR profileName);
    void LoadState(LPCSTR profileName);
    void Clear();
    DWORD GetVersion() const { return m_dwVersion; }

    std::vector<CControlBarInfo> m_arrBarInfo;
    DWORD m_dwVersion = 2;
    CSize m_sizeScreen{0, 0}; // the screen the places were taken on
};
