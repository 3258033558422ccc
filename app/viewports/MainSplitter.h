// The splitter windows of the scene window's layouts: a static splitter
// with minimum, maximum and relative sizes per row and column, rows and
// columns the mouse cannot drag, bordered panes and layout from either
// end; and the empty pane that stands where a layout has no window.
//
// It makes a `GEmptyWnd` placeholder and four `SplitterViewPort`s (top, front, left, perspective),
// and owns fourteen `SplitterLayout`s ("Single" to "Quad") and the top layout. A layout is a name,
// a layout script ("C12 [C21 W0 W1] W2": a splitter's rows and columns, then its cells in row
// order, nested splitters by their own head; brackets and every other non-alphanumeric character
// are separators) and a parameter script ("W0=0.5,0.5 W4=0,0,X": a window's share of the whole area
// and its kind).
//
// The frame binds windows to the ten slots by kind (`UpdateAttachList`: view ports 0-3, "X" the
// view-port area in the top layout; the library, properties and track bars, which do not exist yet,
// leave empty panes), `AttachLayout` builds the `GMainSplitter` tree (each cell's ideal size from
// its fractions less its share of gaps and borders, merged upwards; limits and flags from the
// slot), and the tree takes the placeholder's cell in the top layout.
//
// `GMainSplitter` adds to `CSplitterWnd` minimum, maximum and relative sizes, fixed rows and
// columns (no hit on their bars), layout from the last row or column, bordered panes (the view
// ports' named border colours), and sends its owner 1224 and 1225 for a right click or double click
// on a bar (the frame's layout menu and reset); the splitters of a layout delete themselves with
// their windows, and a layout is detached (its windows moved back to the frame) before its tree is
// destroyed. Single mode attaches "Single" around one view and puts the view back to its parent, id
// and place.
//
// The frame's project block (version 2): active index, count, each layout's record (version 2:
// name, then kind, width, height and defined per slot), view types, view-port types, each view
// port's projector information and state, and the objects the view ports look through; every record
// is checked before the frame takes it (versions, fractions finite within 0 to 1, known kinds,
// counts within the stream) and stored layouts beyond the list are read and dropped
// (`fuzz/SplitterLayoutFuzzer.cpp`). Projector information is handed to a view port by message 1378
// only from `SplitterViewPort::PostProjectorInfo`, which keeps the addresses it posted; any other
// address is ignored. The registry value "Layout"/"Splitter" holds the active index, the view-port
// and view types and the top style.
#pragma once

#include "platform/mfc/afxext.h"

/// Messages to a splitter's owner: the right button and a double click on
/// a bar; wParam the mouse flags, lParam the screen point (y high, x low).
#define WM_MRV_SPLITTER_RCLICK 1224
#define WM_MRV_SPLITTER_DBLCLK 1225

class GMainSplitter : public CSplitterWnd
{
    DECLARE_DYNCREATE(GMainSplitter)
    DECLARE_MESSAGE_MAP()
public:
    /// The id a pane is parked under while it is out of its splitter.
    static constexpr UINT kParkedId = 59904;
    /// A maximum of 0 (none) as it is reported.
    static constexpr int kNoMaximum = 65535;

    /// Splitter flags.
    enum : unsigned
    {
        KeepRelative = 0x1,   ///< resizing keeps the relative sizes
        RowsFromLast = 0x2,   ///< the first row takes what is left
        ColumnsFromLast = 0x4 ///< the first column takes what is left
    };
    /// Row and column flags.
    enum : unsigned
    {
        Fixed = 0x1 ///< its bars cannot be dragged
    };
    /// Pane flags.
    enum : unsigned
    {
        Borderless = 0x1,
        Sunken = 0x2,
        Raised = 0x4,
        OwnColour = 0x8,       ///< two frames in the pane's border colour
        ViewportColours = 0x10 ///< two frames in the view ports' colours
    };

    GMainSplitter();
    ~GMainSplitter() override;

    BOOL IsFrameWnd() const override { return FALSE; }

    /// A static splitter; a 1 x 1 one keeps room for 2 x 2 panes.
    BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                      UINT id = AFX_IDW_PANE_FIRST);
    /// Puts `window` in the cell; the window there before is hidden,
    /// parked and returned.
    CWnd* SetView(int row, int col, CWnd* window);

    using CSplitterWnd::GetColumnInfo;
    using CSplitterWnd::GetRowInfo;
    using CSplitterWnd::SetColumnInfo;
    using CSplitterWnd::SetRowInfo;
    /// The ideal size clamped by the size rule; a maximum of 0 is none.
    void SetColInfo(int col, int ideal, int minimum, int maximum);
    void SetRowInfo(int row, int ideal, int minimum, int maximum);
    /// The current size; writes the ideal, the minimum and the maximum.
    int GetColInfo(int col, int& ideal, int& minimum, int& maximum) const;
    int GetRowInfo(int row, int& ideal, int& minimum, int& maximum) const;
    /// `size` held within the row's (column's) minimum and maximum; 0 for
    /// a size of 0 or less.
    int GetRowSize(int row, int size) const;
    int GetColSize(int col, int size) const;
    /// The current total width; writes the totals of the ideal widths, the
    /// minimums and the maximums, borders and gaps included.
    int GetWidthInfo(int& ideal, int& minimum, int& maximum) const;
    int GetHeightInfo(int& ideal, int& minimum, int& maximum) const;
    /// Relative sizes from the ideal ones.
    void UpdateRelativeInfo();
    float GetColRelative(int col) const;
    float GetRowRelative(int row) const;

    void SetSplitterFlag(unsigned flags) { m_flags = flags; }
    unsigned AddSplitterFlag(unsigned bits, bool set);
    unsigned GetSplitterFlag() const { return m_flags; }
    void SetRowFlag(int row, unsigned flags);
    unsigned AddRowFlag(int row, unsigned bits, bool set);
    unsigned GetRowFlag(int row) const;
    void SetColFlag(int col, unsigned flags);
    unsigned AddColFlag(int col, unsigned bits, bool set);
    unsigned GetColFlag(int col) const;
    void SetPaneFlag(int row, int col, unsigned flags);
    unsigned AddPaneFlag(int row, int col, unsigned bits, bool set);
    unsigned GetPaneFlag(int row, int col) const;
    void SetBorderColor(int row, int col, COLORREF colour);
    COLORREF GetBorderColor(int row, int col) const;

    /// The object is deleted with its window (splitters a layout makes).
    void SetAutoDelete(bool on) { m_autoDelete = on; }
    void SetOwner(CWnd* owner) { m_owner = owner; }
    CWnd* GetOwner() const { return m_owner; }
    GMainSplitter* GetNext() const { return m_next; }
    /// Appends a splitter at the end of the chain.
    void AddSplitterWnd(GMainSplitter* splitter);

    int GetColumnGap() const { return m_cxSplitterGap; }
    int GetRowGap() const { return m_cySplitterGap; }
    int GetXBorder() const { return m_cxBorder; }
    int GetYBorder() const { return m_cyBorder; }

    void RecalcLayout() override;
    /// Parks the pane (it is not destroyed).
    void DeleteView(int row, int col) override;
    /// No hit on a bar beside a fixed row or column.
    int HitTest(CPoint point) const override;

    virtual void DrawAllSplitBorders(CDC* dc);
    virtual void DrawSplitBorder(CDC* dc, int row, int col, const CRect& rect);

protected:
    void TrackRowSize(int y, int row) override;
    void TrackColumnSize(int x, int col) override;
    void DrawAllSplitBars(CDC* dc, int cxInside, int cyInside) override;

    void PostNcDestroy() override;
    void OnSize(UINT type, int cx, int cy);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);

private:
    struct Extra
    {
        float relative = 0;
        int maximum = 0;
        unsigned flags = 0;
    };
    bool ToOwner(UINT message, UINT flags, CPoint point);
    static int SizeRule(const CRowColInfo& info, const Extra& extra, int size);
    int TotalInfo(const CRowColInfo* info, const Extra* extra, int count, int border, int gap,
                  int& ideal, int& minimum, int& maximum) const;
    void Track(int position, int index, bool rows);
    bool Cell(int row, int col) const;

    bool m_autoDelete = false;
    CWnd* m_owner = nullptr;
    GMainSplitter* m_next = nullptr;
    unsigned m_flags = 0;
    Extra* m_colExtra = nullptr;
    Extra* m_rowExtra = nullptr;
    unsigned* m_paneFlags = nullptr;
    COLORREF* m_borderColours = nullptr;
};

/// A placeholder pane in the application-workspace colour; it deletes
/// itself with its window.
class GEmptyWnd : public CWnd
{
    DECLARE_DYNCREATE(GEmptyWnd)
    DECLARE_MESSAGE_MAP()
public:
    GEmptyWnd();
    ~GEmptyWnd() override;

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void PostNcDestroy() override;
};
