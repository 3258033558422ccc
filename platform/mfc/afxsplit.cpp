// Panes are children with ids AFX_IDW_PANE_FIRST + 16 x row + column (59648 on; AFX_IDW_PANE_SAVE,
// 59904, is the parking id); a splitter is itself a pane of its parent (nested splitters).
// `CreateStatic` (1 to 16 rows and columns) expects every pane from `CreateView`, which sets the
// pane's row and column ideal sizes; `Create` is the dynamic kind (at most 2 x 2, the context's
// view as first pane, `SplitRow`/`SplitColumn` add views of that class, a bar dragged past a pane's
// minimum deletes its row or column).
//
// Layout, per direction, over the client area less a border of 2: every row but the last takes its
// ideal size (an ideal below the minimum becomes 0: hidden until set again), the last the rest;
// walking down the space, a row with nothing left gets 0, one below its minimum gets 0 and its
// space plus 2 goes to the row before, one larger than the rest shrinks to it; between rows a gap
// of 7 is taken while more than 7 is left, else the row keeps the remainder less 5. Panes with a
// client edge and nested splitters are grown by 2 on every side.
//
// `HitTest` gives 101 + row for the bar below a row, 201 + column for the bar right of a column,
// 301 + 15 x row + column where they cross, 0 elsewhere (the outer border included). A press on a
// bar tracks it with the capture: the tracker (4 wide, centred on the mouse) stays between the
// pane's start and 4 short of the inside's end; on release `TrackRowSize`/`TrackColumnSize` make
// the pane's new ideal size its distance from the pane's start, Esc or a lost capture drop it. A
// click on a pane activates it (the frame's active view and the focus); ID_NEXT_PANE / ID_PREV_PANE
// walk the panes by rows. Commands and notifications of the panes go on to the splitter's parent.
// `RecalcLayout`, `HitTest`, `TrackRowSize`, `TrackColumnSize`, `DrawAllSplitBars`,
// `OnDrawSplitter`, `DeleteView` and the rest are virtual. The bars are the button face; each pane
// has a two-pixel sunken border.
#include "platform/mfc/afxdoc.h"
#include "platform/mfc/afxext.h"

#include <algorithm>
#include <climits>

IMPLEMENT_DYNCREATE(CSplitterWnd, CWnd)

namespace
{
constexpr int kBorder2 = 2; // the 3-D border a pane may have
constexpr int kTrackBorder = 1;

/// Lays out `count` rows (columns) over `size` with `gap` between them.
void LayoutRowCol(CSplitterWnd::CRowColInfo* info, int count, int size, int gap)
{
    if (size < 0)
        size = 0;
    for (int i = 0; i < count - 1; ++i)
    {
        if (info[i].nIdealSize < info[i].nMinSize)
            info[i].nIdealSize = 0; // hidden until asked for again
        info[i].nCurSize = info[i].nIdealSize;
    }
    info[count - 1].nCurSize = INT_MAX; // the last takes the rest
    for (int i = 0; i < count; ++i)
    {
        CSplitterWnd::CRowColInfo& p = info[i];
        if (size == 0)
        {
            p.nCurSize = 0;
            continue;
        }
        if (size < p.nMinSize && i != 0)
        {
            // Too small to show: the rest goes to the one before, which
            // already has room for the gap.
            p.nCurSize = 0;
            info[i - 1].nCurSize += size + kBorder2;
            size = 0;
        }
        else if (p.nCurSize == 0)
        {
            // hidden
        }
        else if (size < p.nCurSize)
        {
            p.nCurSize = size;
            size = 0;
        }
        else
            size -= p.nCurSize;
        if (i != count - 1)
        {
            if (size > gap)
                size -= gap;
            else
            {
                p.nCurSize += size;
                if (p.nCurSize > gap - kBorder2)
                    p.nCurSize -= gap - kBorder2;
                size = 0;
            }
        }
    }
}

/// Splitting pane `before` at `beforeSize`: the new pane's size, -1 when
/// either would be below its minimum.
int CanSplitRowCol(CSplitterWnd::CRowColInfo* before, int beforeSize, int gap)
{
    if (beforeSize < before->nMinSize)
        return -1;
    int newSize = before->nCurSize - beforeSize - gap;
    if (newSize < (before + 1)->nMinSize)
        return -1;
    before->nIdealSize = beforeSize;
    return newSize;
}

/// Moves a pane unless it is there already; panes with a 3-D edge and
/// splitters (whose borders are their own) are grown by that edge.
void PlacePane(CWnd* wnd, int x, int y, int cx, int cy)
{
    if (!wnd || !wnd->m_hWnd)
        return;
    CRect rect(x, y, x + cx, y + cy);
    if ((wnd->GetExStyle() & WS_EX_CLIENTEDGE) || wnd->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
        rect.InflateRect(kBorder2, kBorder2);
    CRect old;
    wnd->GetWindowRect(&old);
    wnd->GetParent()->ScreenToClient(&old);
    if (rect != old)
        wnd->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                          SWP_NOZORDER | SWP_NOACTIVATE);
}
} // namespace

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_CANCELMODE()
ON_WM_KEYDOWN()
ON_WM_MOUSEACTIVATE()
ON_COMMAND(ID_NEXT_PANE, OnNextPane)
ON_COMMAND(ID_PREV_PANE, OnPrevPane)
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd()
{
    delete[] m_pRowInfo;
    delete[] m_pColInfo;
}

BOOL CSplitterWnd::Create(CWnd* parent, int maxRows, int maxCols, SIZE minSize,
                          CCreateContext* context, DWORD style, UINT id)
{
    if (!parent || !context || !context->m_pNewViewClass || maxRows < 1 || maxRows > 2 ||
        maxCols < 1 || maxCols > 2 || m_hWnd)
        return FALSE;
    style |= SPLS_DYNAMIC_SPLIT;
    m_nRows = m_nCols = 1;
    m_nMaxRows = maxRows;
    m_nMaxCols = maxCols;
    // Dynamic panes need a size to split from.
    minSize.cx = std::max(LONG(1), minSize.cx);
    minSize.cy = std::max(LONG(1), minSize.cy);
    if (!CreateCommon(parent, minSize, style, id))
        return FALSE;
    m_pDynamicViewClass = context->m_pNewViewClass;
    if (!CreateView(0, 0, m_pDynamicViewClass, CSize(0, 0), context))
    {
        DestroyWindow();
        return FALSE;
    }
    m_pColInfo[0].nIdealSize = m_pColInfo[0].nMinSize;
    m_pRowInfo[0].nIdealSize = m_pRowInfo[0].nMinSize;
    return TRUE;
}

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    if (!parent || rows < 1 || rows > 16 || cols < 1 || cols > 16 || (style & SPLS_DYNAMIC_SPLIT) ||
        m_hWnd)
        return FALSE;
    m_nRows = m_nMaxRows = rows;
    m_nCols = m_nMaxCols = cols;
    return CreateCommon(parent, CSize(0, 0), style, id);
}

BOOL CSplitterWnd::CreateCommon(CWnd* parent, SIZE minSize, DWORD style, UINT id)
{
    delete[] m_pColInfo;
    delete[] m_pRowInfo;
    m_pColInfo = new CRowColInfo[size_t(m_nMaxCols)];
    for (int c = 0; c < m_nMaxCols; ++c)
        m_pColInfo[c] = CRowColInfo{int(minSize.cx), int(minSize.cx), -1};
    m_pRowInfo = new CRowColInfo[size_t(m_nMaxRows)];
    for (int r = 0; r < m_nMaxRows; ++r)
        m_pRowInfo[r] = CRowColInfo{int(minSize.cy), int(minSize.cy), -1};
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), nullptr);
    DWORD createStyle = (style & ~(WS_HSCROLL | WS_VSCROLL)) | WS_CLIPCHILDREN;
    if (!CreateEx(0, cls, nullptr, createStyle, CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    return TRUE;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    if (row < 0 || row >= m_nMaxRows || !m_pRowInfo)
    {
        cyCur = cyMin = 0;
        return;
    }
    cyCur = m_pRowInfo[row].nCurSize;
    cyMin = m_pRowInfo[row].nMinSize;
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    if (row < 0 || row >= m_nMaxRows || !m_pRowInfo)
        return;
    m_pRowInfo[row].nIdealSize = std::max(0, cyIdeal);
    m_pRowInfo[row].nMinSize = std::max(0, cyMin);
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    if (col < 0 || col >= m_nMaxCols || !m_pColInfo)
    {
        cxCur = cxMin = 0;
        return;
    }
    cxCur = m_pColInfo[col].nCurSize;
    cxMin = m_pColInfo[col].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    if (col < 0 || col >= m_nMaxCols || !m_pColInfo)
        return;
    m_pColInfo[col].nIdealSize = std::max(0, cxIdeal);
    m_pColInfo[col].nMinSize = std::max(0, cxMin);
}

DWORD CSplitterWnd::GetScrollStyle() const
{
    return (m_bHasHScroll ? WS_HSCROLL : 0) | (m_bHasVScroll ? WS_VSCROLL : 0);
}

void CSplitterWnd::SetScrollStyle(DWORD)
{
    // Panes keep their own scroll bars: none are shared.
    m_bHasHScroll = m_bHasVScroll = FALSE;
}

int CSplitterWnd::IdFromRowCol(int row, int col) const
{
    return AFX_IDW_PANE_FIRST + row * 16 + col;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (!m_hWnd || row < 0 || col < 0 || row >= m_nRows || col >= m_nCols)
        return nullptr;
    return GetDlgItem(IdFromRowCol(row, col));
}

BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* col)
{
    if (!wnd || !wnd->m_hWnd || ::GetParent(wnd->m_hWnd) != m_hWnd)
        return FALSE;
    int id = wnd->GetDlgCtrlID();
    int r = (id - AFX_IDW_PANE_FIRST) / 16, c = (id - AFX_IDW_PANE_FIRST) % 16;
    if (id < AFX_IDW_PANE_FIRST || r >= m_nRows || c >= m_nCols)
        return FALSE;
    if (row)
        *row = r;
    if (col)
        *col = c;
    return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* viewClass, SIZE sizeInit,
                              CCreateContext* context)
{
    if (!m_hWnd || !viewClass || row < 0 || col < 0 || row >= m_nRows || col >= m_nCols ||
        GetDlgItem(IdFromRowCol(row, col)))
        return FALSE;
    m_pColInfo[col].nIdealSize = int(sizeInit.cx);
    m_pRowInfo[row].nIdealSize = int(sizeInit.cy);

    CCreateContext made;
    bool initialUpdate = false;
    if (!context)
    {
        // The new view shows the active pane's document.
        if (auto* old = dynamic_cast<CView*>(GetActivePane()))
        {
            made.m_pLastView = old;
            made.m_pCurrentDoc = old->GetDocument();
            if (made.m_pCurrentDoc)
                made.m_pNewDocTemplate = made.m_pCurrentDoc->GetDocTemplate();
        }
        context = &made;
        initialUpdate = true;
    }
    auto* wnd = dynamic_cast<CWnd*>(viewClass->CreateObject());
    if (!wnd)
        return FALSE;
    // A view that fails deletes itself (PostNcDestroy).
    if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(CPoint(0, 0), sizeInit), this,
                     UINT(IdFromRowCol(row, col)), context))
        return FALSE;
    if (initialUpdate)
        wnd->SendMessage(WM_INITIALUPDATE);
    return TRUE;
}

// ---- activation ---------------------------------------------------------------------------------

CWnd* CSplitterWnd::GetActivePane(int* row, int* col)
{
    CWnd* pane = nullptr;
    if (CFrameWnd* frame = GetParentFrame())
        pane = frame->GetActiveView();
    if (!pane)
        pane = GetFocus();
    if (pane && !IsChildPane(pane, row, col))
        pane = nullptr;
    return pane;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* wnd)
{
    CWnd* pane = wnd ? wnd : GetPane(row, col);
    if (!pane)
        return;
    if (auto* view = dynamic_cast<CView*>(pane))
        if (CFrameWnd* frame = GetParentFrame())
            frame->SetActiveView(view);
    pane->SetFocus();
}

BOOL CSplitterWnd::CanActivateNext(BOOL)
{
    return m_nRows * m_nCols > 1 && GetActivePane() != nullptr;
}

void CSplitterWnd::ActivateNext(BOOL prev)
{
    int row = 0, col = 0;
    if (!GetActivePane(&row, &col))
        return;
    // Rows first, then columns; hidden panes are passed over.
    for (int tries = m_nRows * m_nCols; tries > 0; --tries)
    {
        if (prev)
        {
            if (--col < 0)
            {
                col = m_nCols - 1;
                if (--row < 0)
                    row = m_nRows - 1;
            }
        }
        else if (++col >= m_nCols)
        {
            col = 0;
            if (++row >= m_nRows)
                row = 0;
        }
        if (m_pRowInfo[row].nCurSize > 0 && m_pColInfo[col].nCurSize > 0)
            break;
    }
    SetActivePane(row, col);
}

void CSplitterWnd::OnNextPane()
{
    ActivateNext(FALSE);
}

void CSplitterWnd::OnPrevPane()
{
    ActivateNext(TRUE);
}

int CSplitterWnd::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message)
{
    // A click on a pane makes it the active one.
    DWORD pos = ::GetMessagePos();
    POINT pt{short(LOWORD(pos)), short(HIWORD(pos))};
    ScreenToClient(&pt);
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
        {
            CWnd* pane = GetPane(r, c);
            if (!pane || !pane->IsWindowVisible())
                continue;
            CRect rect;
            pane->GetWindowRect(&rect);
            ScreenToClient(&rect);
            if (rect.PtInRect(pt) && GetActivePane() != pane)
                SetActivePane(r, c);
        }
    (void)desktop;
    (void)hitTest;
    (void)message;
    // The frames around hear of the click too.
    return int(Default());
}

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    CWnd* parent = GetParent();
    return parent && parent->SendMessage(WM_COMMAND, wParam, lParam) != 0;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (CWnd::OnNotify(wParam, lParam, result))
        return TRUE;
    CWnd* parent = GetParent();
    if (!parent)
        return FALSE;
    *result = parent->SendMessage(WM_NOTIFY, wParam, lParam);
    return TRUE;
}

// ---- layout -------------------------------------------------------------------------------------

void CSplitterWnd::GetInsideRect(CRect& rect) const
{
    GetClientRect(&rect);
    rect.InflateRect(-m_cxBorder, -m_cyBorder);
    if (m_bHasVScroll)
        rect.right -= ::GetSystemMetrics(SM_CXVSCROLL);
    if (m_bHasHScroll)
        rect.bottom -= ::GetSystemMetrics(SM_CYHSCROLL);
}

void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd || m_nRows < 1 || m_nCols < 1)
        return;
    CRect client;
    GetClientRect(&client);
    client.InflateRect(-m_cxBorder, -m_cyBorder);
    CRect inside;
    GetInsideRect(inside);
    LayoutRowCol(m_pColInfo, m_nCols, inside.Width(), m_cxSplitterGap);
    LayoutRowCol(m_pRowInfo, m_nRows, inside.Height(), m_cySplitterGap);
    int x = client.left;
    for (int col = 0; col < m_nCols; ++col)
    {
        int cx = m_pColInfo[col].nCurSize;
        int y = client.top;
        for (int row = 0; row < m_nRows; ++row)
        {
            int cy = m_pRowInfo[row].nCurSize;
            PlacePane(GetPane(row, col), x, y, cx, cy);
            y += cy + m_cySplitterGap;
        }
        x += cx + m_cxSplitterGap;
    }
    DrawAllSplitBars(nullptr, inside.right, inside.bottom);
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy)
{
    if (type != SIZE_MINIMIZED && cx > 0 && cy > 0)
        RecalcLayout();
    Default();
}

// ---- dynamic rows and columns -------------------------------------------------------------------

BOOL CSplitterWnd::SplitRow(int cyBefore)
{
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || !m_pDynamicViewClass || m_nRows >= m_nMaxRows)
        return FALSE;
    cyBefore -= m_cyBorder;
    int rowNew = m_nRows;
    int cyNew = CanSplitRowCol(&m_pRowInfo[rowNew - 1], cyBefore, m_cySplitter);
    if (cyNew == -1)
        return FALSE;
    ++m_nRows;
    for (int col = 0; col < m_nCols; ++col)
        if (!CreateView(rowNew, col, m_pDynamicViewClass, CSize(m_pColInfo[col].nCurSize, cyNew),
                        nullptr))
        {
            while (col > 0)
                DeleteView(rowNew, --col);
            --m_nRows;
            return FALSE;
        }
    RecalcLayout();
    return TRUE;
}

BOOL CSplitterWnd::SplitColumn(int cxBefore)
{
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || !m_pDynamicViewClass || m_nCols >= m_nMaxCols)
        return FALSE;
    cxBefore -= m_cxBorder;
    int colNew = m_nCols;
    int cxNew = CanSplitRowCol(&m_pColInfo[colNew - 1], cxBefore, m_cxSplitter);
    if (cxNew == -1)
        return FALSE;
    ++m_nCols;
    for (int row = 0; row < m_nRows; ++row)
        if (!CreateView(row, colNew, m_pDynamicViewClass, CSize(cxNew, m_pRowInfo[row].nCurSize),
                        nullptr))
        {
            while (row > 0)
                DeleteView(--row, colNew);
            --m_nCols;
            return FALSE;
        }
    RecalcLayout();
    return TRUE;
}

void CSplitterWnd::DeleteRow(int rowDelete)
{
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_nRows <= 1 || rowDelete < 0 || rowDelete >= m_nRows)
        return;
    int activeRow = 0, activeCol = 0;
    if (GetActivePane(&activeRow, &activeCol) && activeRow == rowDelete)
    {
        if (++activeRow >= m_nRows)
            activeRow = 0;
        SetActivePane(activeRow, activeCol);
    }
    for (int col = 0; col < m_nCols; ++col)
    {
        DeleteView(rowDelete, col);
        for (int row = rowDelete + 1; row < m_nRows; ++row)
            if (CWnd* pane = GetPane(row, col))
                pane->SetDlgCtrlID(IdFromRowCol(row - 1, col));
    }
    // The rows below move up with their sizes.
    for (int row = rowDelete; row + 1 < m_nRows; ++row)
        m_pRowInfo[row] = m_pRowInfo[row + 1];
    --m_nRows;
    RecalcLayout();
}

void CSplitterWnd::DeleteColumn(int colDelete)
{
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_nCols <= 1 || colDelete < 0 || colDelete >= m_nCols)
        return;
    int activeRow = 0, activeCol = 0;
    if (GetActivePane(&activeRow, &activeCol) && activeCol == colDelete)
    {
        if (++activeCol >= m_nCols)
            activeCol = 0;
        SetActivePane(activeRow, activeCol);
    }
    for (int row = 0; row < m_nRows; ++row)
    {
        DeleteView(row, colDelete);
        for (int col = colDelete + 1; col < m_nCols; ++col)
            if (CWnd* pane = GetPane(row, col))
                pane->SetDlgCtrlID(IdFromRowCol(row, col - 1));
    }
    for (int col = colDelete; col + 1 < m_nCols; ++col)
        m_pColInfo[col] = m_pColInfo[col + 1];
    --m_nCols;
    RecalcLayout();
}

void CSplitterWnd::DeleteView(int row, int col)
{
    CWnd* pane = GetPane(row, col);
    if (!pane)
        return;
    if (GetActivePane() == pane)
        ActivateNext(FALSE);
    if (GetActivePane() == pane)
        if (CFrameWnd* frame = GetParentFrame())
            if (frame->GetActiveView() == pane)
                frame->SetActiveView(nullptr, FALSE);
    // Views delete themselves as their windows go.
    pane->DestroyWindow();
}

// ---- drawing ------------------------------------------------------------------------------------

BOOL CSplitterWnd::OnEraseBkgnd(CDC*)
{
    return TRUE; // the bars and borders cover everything the panes leave
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect inside;
    GetInsideRect(inside);
    CRect client;
    GetClientRect(&client);
    // The corners the bars leave (a border around hidden panes, the last
    // row's or column's remainder) are the bars' colour too.
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    DrawAllSplitBars(&dc, inside.right, inside.bottom);
}

void CSplitterWnd::DrawAllSplitBars(CDC* dc, int cxInside, int cyInside)
{
    CRect rect;
    GetClientRect(&rect);
    rect.left += m_cxBorder;
    for (int col = 0; col < m_nCols - 1; ++col)
    {
        rect.left += m_pColInfo[col].nCurSize + m_cxBorderShare;
        rect.right = rect.left + m_cxSplitter;
        if (rect.left > cxInside)
            break;
        OnDrawSplitter(dc, splitBar, rect);
        rect.left = rect.right + m_cxBorderShare;
    }
    GetClientRect(&rect);
    rect.top += m_cyBorder;
    for (int row = 0; row < m_nRows - 1; ++row)
    {
        rect.top += m_pRowInfo[row].nCurSize + m_cyBorderShare;
        rect.bottom = rect.top + m_cySplitter;
        if (rect.top > cyInside)
            break;
        OnDrawSplitter(dc, splitBar, rect);
        rect.top = rect.bottom + m_cyBorderShare;
    }
    // A sunken border around every pane.
    GetClientRect(&rect);
    int x = rect.left;
    for (int col = 0; col < m_nCols; ++col)
    {
        int cx = m_pColInfo[col].nCurSize + 2 * m_cxBorder;
        if (col == m_nCols - 1 && m_bHasVScroll)
            cx += ::GetSystemMetrics(SM_CXVSCROLL) - kTrackBorder;
        int y = rect.top;
        for (int row = 0; row < m_nRows; ++row)
        {
            int cy = m_pRowInfo[row].nCurSize + 2 * m_cyBorder;
            if (row == m_nRows - 1 && m_bHasHScroll)
                cy += ::GetSystemMetrics(SM_CYHSCROLL) - kTrackBorder;
            OnDrawSplitter(dc, splitBorder, CRect(x, y, x + cx, y + cy));
            y += cy + m_cySplitterGap - 2 * m_cyBorder;
        }
        x += cx + m_cxSplitterGap - 2 * m_cxBorder;
    }
}

void CSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rectArg)
{
    if (!dc)
    {
        RedrawWindow(&rectArg, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    CRect rect = rectArg;
    switch (type)
    {
    case splitBorder:
        dc->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        rect.InflateRect(-kTrackBorder, -kTrackBorder);
        dc->Draw3dRect(&rect, ::GetSysColor(COLOR_WINDOWFRAME), ::GetSysColor(COLOR_BTNFACE));
        return;
    case splitBox:
        dc->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOWFRAME));
        rect.InflateRect(-kTrackBorder, -kTrackBorder);
        dc->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
        rect.InflateRect(-kTrackBorder, -kTrackBorder);
        break;
    case splitBar:
    case splitIntersection:
        break;
    }
    dc->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
}

void CSplitterWnd::OnInvertTracker(const CRect& rect)
{
    // Over the bars only: the panes are children and clip it.
    HDC dc = ::GetDC(m_hWnd);
    ::PatBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), DSTINVERT);
    ::ReleaseDC(m_hWnd, dc);
}

// ---- hit testing and tracking ------------------------------------------------------------------

int CSplitterWnd::HitTest(CPoint pt) const
{
    CRect client;
    GetClientRect(&client);
    client.InflateRect(-m_cxBorder, -m_cyBorder);
    CRect inside;
    GetInsideRect(inside);
    if (m_bHasVScroll && m_nRows < m_nMaxRows &&
        CRect(inside.right, client.top, client.right, client.top + m_cySplitter - kBorder2)
            .PtInRect(pt))
        return vSplitterBox;
    if (m_bHasHScroll && m_nCols < m_nMaxCols &&
        CRect(client.left, inside.bottom, client.left + m_cxSplitter - kBorder2, client.bottom)
            .PtInRect(pt))
        return hSplitterBox;
    // The bars with the pane borders beside them.
    CRect rect = client;
    int col;
    for (col = 0; col < m_nCols - 1; ++col)
    {
        rect.left += m_pColInfo[col].nCurSize;
        rect.right = rect.left + m_cxSplitterGap;
        if (rect.PtInRect(pt))
            break;
        rect.left = rect.right;
    }
    rect = client;
    int row;
    for (row = 0; row < m_nRows - 1; ++row)
    {
        rect.top += m_pRowInfo[row].nCurSize;
        rect.bottom = rect.top + m_cySplitterGap;
        if (rect.PtInRect(pt))
            break;
        rect.top = rect.bottom;
    }
    if (col != m_nCols - 1)
        return row != m_nRows - 1 ? splitterIntersection1 + row * 15 + col : hSplitterBar1 + col;
    if (row != m_nRows - 1)
        return vSplitterBar1 + row;
    return noHit;
}

void CSplitterWnd::GetHitRect(int ht, CRect& rectHit)
{
    CRect client;
    GetClientRect(&client);
    client.InflateRect(-m_cxBorder, -m_cyBorder);
    int cx = client.Width(), cy = client.Height();
    int x = client.left, y = client.top;
    m_ptTrackOffset = CPoint(0, 0);
    if (ht == vSplitterBox)
    {
        cy = m_cySplitter - (2 * m_cyBorder - 1);
        m_ptTrackOffset.y = -(cy / 2);
        m_rectLimit.bottom -= cy;
    }
    else if (ht == hSplitterBox)
    {
        cx = m_cxSplitter - (2 * m_cxBorder - 1);
        m_ptTrackOffset.x = -(cx / 2);
        m_rectLimit.right -= cx;
    }
    else if (ht >= vSplitterBar1 && ht <= vSplitterBar15)
    {
        cy = m_cySplitter - (2 * m_cyBorder - 1);
        m_ptTrackOffset.y = -(cy / 2);
        int row;
        for (row = 0; row < ht - vSplitterBar1; ++row)
            y += m_pRowInfo[row].nCurSize + m_cySplitterGap;
        m_rectLimit.top = y;
        y += m_pRowInfo[row].nCurSize + m_cyBorderShare + 1;
        m_rectLimit.bottom -= cy;
    }
    else if (ht >= hSplitterBar1 && ht <= hSplitterBar15)
    {
        cx = m_cxSplitter - (2 * m_cxBorder - 1);
        m_ptTrackOffset.x = -(cx / 2);
        int col;
        for (col = 0; col < ht - hSplitterBar1; ++col)
            x += m_pColInfo[col].nCurSize + m_cxSplitterGap;
        m_rectLimit.left = x;
        x += m_pColInfo[col].nCurSize + m_cxBorderShare + 1;
        m_rectLimit.right -= cx;
    }
    rectHit = CRect(x, y, x + cx, y + cy);
}

void CSplitterWnd::StartTracking(int ht)
{
    if (ht == noHit || m_bTracking)
        return;
    GetInsideRect(m_rectLimit);
    if (ht >= splitterIntersection1 && ht <= splitterIntersection225)
    {
        int row = (ht - splitterIntersection1) / 15;
        int col = (ht - splitterIntersection1) % 15;
        GetHitRect(row + vSplitterBar1, m_rectTracker);
        int yOffset = m_ptTrackOffset.y;
        m_bTracking2 = TRUE;
        GetHitRect(col + hSplitterBar1, m_rectTracker2);
        m_ptTrackOffset.y = yOffset;
    }
    else if (ht == bothSplitterBox)
    {
        GetHitRect(vSplitterBox, m_rectTracker);
        int yOffset = m_ptTrackOffset.y;
        m_bTracking2 = TRUE;
        GetHitRect(hSplitterBox, m_rectTracker2);
        m_ptTrackOffset.y = yOffset;
        m_rectTracker.OffsetRect(0, m_rectLimit.Height() / 2);
        m_rectTracker2.OffsetRect(m_rectLimit.Width() / 2, 0);
    }
    else
        GetHitRect(ht, m_rectTracker);
    SetCapture();
    SetFocus();
    RedrawWindow(nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
    m_bTracking = TRUE;
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2)
        OnInvertTracker(m_rectTracker2);
    m_htTrack = ht;
    SetSplitCursor(ht);
}

void CSplitterWnd::StopTracking(BOOL accept)
{
    if (!m_bTracking)
        return;
    // Off first: releasing the capture comes back here (WM_CANCELMODE).
    m_bTracking = FALSE;
    BOOL two = m_bTracking2;
    m_bTracking2 = FALSE;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    OnInvertTracker(m_rectTracker);
    if (two)
        OnInvertTracker(m_rectTracker2);
    CWnd* oldActive = GetActivePane();
    // The tracker's top-left, where the pane's border will be.
    m_rectTracker.OffsetRect(-kTrackBorder, -kTrackBorder);
    m_rectTracker2.OffsetRect(-kTrackBorder, -kTrackBorder);
    if (accept)
    {
        int ht = m_htTrack;
        if (ht == vSplitterBox)
            SplitRow(m_rectTracker.top);
        else if (ht >= vSplitterBar1 && ht <= vSplitterBar15)
        {
            TrackRowSize(m_rectTracker.top, ht - vSplitterBar1);
            RecalcLayout();
        }
        else if (ht == hSplitterBox)
            SplitColumn(m_rectTracker.left);
        else if (ht >= hSplitterBar1 && ht <= hSplitterBar15)
        {
            TrackColumnSize(m_rectTracker.left, ht - hSplitterBar1);
            RecalcLayout();
        }
        else if (ht >= splitterIntersection1 && ht <= splitterIntersection225)
        {
            TrackRowSize(m_rectTracker.top, (ht - splitterIntersection1) / 15);
            TrackColumnSize(m_rectTracker2.left, (ht - splitterIntersection1) % 15);
            RecalcLayout();
        }
        else if (ht == bothSplitterBox)
        {
            SplitRow(m_rectTracker.top);
            SplitColumn(m_rectTracker2.left);
        }
    }
    if (oldActive && oldActive == GetActivePane())
        SetActivePane(-1, -1, oldActive);
}

void CSplitterWnd::TrackRowSize(int y, int row)
{
    if (row < 0 || row + 1 >= m_nRows)
        return;
    CPoint pt(0, y);
    ClientToScreen(&pt);
    if (CWnd* pane = GetPane(row, 0))
        pane->ScreenToClient(&pt);
    m_pRowInfo[row].nIdealSize = int(pt.y);
    if (pt.y < m_pRowInfo[row].nMinSize)
    {
        m_pRowInfo[row].nIdealSize = 0; // too small: it goes
        if (GetStyle() & SPLS_DYNAMIC_SPLIT)
            DeleteRow(row);
    }
    else if (m_pRowInfo[row].nCurSize + m_pRowInfo[row + 1].nCurSize <
             pt.y + m_pRowInfo[row + 1].nMinSize)
    {
        // no room left for the next one
        if (GetStyle() & SPLS_DYNAMIC_SPLIT)
            DeleteRow(row + 1);
    }
}

void CSplitterWnd::TrackColumnSize(int x, int col)
{
    if (col < 0 || col + 1 >= m_nCols)
        return;
    CPoint pt(x, 0);
    ClientToScreen(&pt);
    if (CWnd* pane = GetPane(0, col))
        pane->ScreenToClient(&pt);
    m_pColInfo[col].nIdealSize = int(pt.x);
    if (pt.x < m_pColInfo[col].nMinSize)
    {
        m_pColInfo[col].nIdealSize = 0;
        if (GetStyle() & SPLS_DYNAMIC_SPLIT)
            DeleteColumn(col);
    }
    else if (m_pColInfo[col].nCurSize + m_pColInfo[col + 1].nCurSize <
             pt.x + m_pColInfo[col + 1].nMinSize)
    {
        if (GetStyle() & SPLS_DYNAMIC_SPLIT)
            DeleteColumn(col + 1);
    }
}

void CSplitterWnd::SetSplitCursor(int ht)
{
    LPCSTR cursor = IDC_ARROW;
    if (ht == vSplitterBox || (ht >= vSplitterBar1 && ht <= vSplitterBar15))
        cursor = IDC_SIZENS;
    else if (ht == hSplitterBox || (ht >= hSplitterBar1 && ht <= hSplitterBar15))
        cursor = IDC_SIZEWE;
    else if (ht == bothSplitterBox ||
             (ht >= splitterIntersection1 && ht <= splitterIntersection225))
        cursor = IDC_SIZEALL;
    ::SetCursor(::LoadCursorA(nullptr, cursor));
}

BOOL CSplitterWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (wnd == this && hitTest == HTCLIENT && !m_bTracking)
        return TRUE; // set by OnMouseMove
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    if (!m_bTracking)
        StartTracking(HitTest(point));
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint)
{
    StopTracking(TRUE);
}

void CSplitterWnd::OnMouseMove(UINT, CPoint pt)
{
    if (m_bTracking && ::GetCapture() != m_hWnd)
        StopTracking(FALSE);
    if (!m_bTracking)
    {
        SetSplitCursor(HitTest(pt));
        return;
    }
    pt.Offset(m_ptTrackOffset);
    pt.y = std::clamp(pt.y, m_rectLimit.top, std::max(m_rectLimit.top, m_rectLimit.bottom));
    pt.x = std::clamp(pt.x, m_rectLimit.left, std::max(m_rectLimit.left, m_rectLimit.right));
    bool rows =
        m_htTrack == vSplitterBox || (m_htTrack >= vSplitterBar1 && m_htTrack <= vSplitterBar15);
    bool cols =
        m_htTrack == hSplitterBox || (m_htTrack >= hSplitterBar1 && m_htTrack <= hSplitterBar15);
    bool both = m_htTrack == bothSplitterBox ||
                (m_htTrack >= splitterIntersection1 && m_htTrack <= splitterIntersection225);
    if ((rows || both) && m_rectTracker.top != pt.y)
    {
        OnInvertTracker(m_rectTracker);
        m_rectTracker.OffsetRect(0, pt.y - m_rectTracker.top);
        OnInvertTracker(m_rectTracker);
    }
    CRect& across = both ? m_rectTracker2 : m_rectTracker;
    if ((cols || both) && across.left != pt.x)
    {
        OnInvertTracker(across);
        across.OffsetRect(pt.x - across.left, 0);
        OnInvertTracker(across);
    }
    SetSplitCursor(m_htTrack);
}

void CSplitterWnd::OnCancelMode()
{
    StopTracking(FALSE);
    Default();
}

void CSplitterWnd::OnKeyDown(UINT ch, UINT repeat, UINT flags)
{
    if (m_bTracking && ch == VK_ESCAPE)
    {
        StopTracking(FALSE);
        return;
    }
    if (m_bTracking && ch == VK_RETURN)
    {
        StopTracking(TRUE);
        return;
    }
    CWnd::OnKeyDown(ch, repeat, flags);
}
