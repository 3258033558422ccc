/*
 * Keeps arrays of maximums, shares, flags and colours beside the row and column records of
 * CSplitterWnd, and lays out and paints the panes from both. Ideal sizes come from callers, from a
 * drag or from a resize and pass through one clamping rule; RecalcLayout turns them into current
 * sizes, moves the pane windows and has bars and borders drawn. Panes are found by control id, so
 * a window enters or leaves a cell by a change of id. CreateStatic has to run first: until it has
 * made the arrays, the row, column and pane setters do nothing.
 */
#include "app/viewports/MainSplitter.h"

#include "animation/MovieController.h"
#include "scene3d/SelectorServices.h"
#include "scene3d/viewports/GChildFrame.h"

#include <algorithm>
#include <climits>
#include <cmath>

IMPLEMENT_DYNCREATE(GMainSplitter, CSplitterWnd)
IMPLEMENT_DYNCREATE(GEmptyWnd, CWnd)

namespace
{
/// The 3-D border a pane may have, and what a pane that is cut short
/// keeps of the gap.
constexpr int kBorder2 = 2;
/// Hit-test codes of the bars (CSplitterWnd::HitTestValue).
constexpr int kRowBarFirst = 101, kRowBarLast = 115, kColBarFirst = 201, kColBarLast = 215,
              kCrossFirst = 301, kCrossLast = 525, kPerCrossRow = 15;
/// The view ports' border colours by their index in the named colours.
enum BorderIndex
{
    ActiveNormal = 1,
    ActiveAnimate = 2,
    Inactive = 3,
    ActiveManualKey = 4
};

// The crossings take 15 x 15 = 225 codes, one for each pair of a row bar and a column bar, hence
// 301 to 525.
bool OnBar(int hit)
{
    return (hit >= kRowBarFirst && hit <= kRowBarLast) ||
           (hit >= kColBarFirst && hit <= kColBarLast) || (hit >= kCrossFirst && hit <= kCrossLast);
}

/// The framework's row and column rule, run from the last record to the
/// first when `fromLast`: the record laid out last takes the rest.
void LayoutRowCol(CSplitterWnd::CRowColInfo* info, int count, int size, int gap, bool fromLast)
{
    if (count < 1)
        return;
    auto at = [&](int i) -> CSplitterWnd::CRowColInfo&
    { return info[fromLast ? count - 1 - i : i]; };
    size = std::max(size, 0);
    for (int i = 0; i < count - 1; ++i)
    {
        // An ideal size under the minimum collapses the record. The stored ideal itself becomes 0,
        // so the record stays collapsed in later layouts until a new ideal size is set.
        if (at(i).nIdealSize < at(i).nMinSize)
            at(i).nIdealSize = 0;
        at(i).nCurSize = at(i).nIdealSize;
    }
    // Stands for more than there can be: the loop below cuts it to what remains, so this record's
    // ideal size plays no part. With 100 pixels, a gap of 7 and an ideal of 60 for the first of
    // two, the sizes are 60 and 100 - 60 - 7 = 33.
    at(count - 1).nCurSize = INT_MAX;
    for (int i = 0; i < count; ++i)
    {
        CSplitterWnd::CRowColInfo& p = at(i);
        if (size == 0)
        {
            p.nCurSize = 0;
            continue;
        }
        // A rest below the minimum goes to the record before, together with 2 pixels of the gap.
        // With 70 pixels, a gap of 7, an ideal of 60 and then a minimum of 10, only 3 are left, so
        // the sizes become 65 and 0. The first record has no neighbour to give to and is cut short
        // instead.
        if (size < p.nMinSize && i != 0)
        {
            p.nCurSize = 0;
            at(i - 1).nCurSize += size + kBorder2;
            size = 0;
        }
        else if (p.nCurSize == 0)
        {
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
            // When the rest does not exceed the gap, the record takes it and gives up all but 2
            // pixels of a gap. With 65 pixels, an ideal of 60 and a gap of 7 that is 60 + 5 - 5 =
            // 60, and the records after it get 0.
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

COLORREF ViewportBorder(int index, COLORREF fallback)
{
    // Only the inactive colour depends on `fallback`; it comes back unchanged when there is no
    // selector.
    if (index != Inactive)
        return GChildFrame::BorderColor(index);
    RGB_Color dflt;
    dflt.set_color_ref(fallback);
    RGB_Color c = dflt;
    if (SelectorServices* selector = SelectorServices::Get())
        c = selector->get_named_color("WorldViewPort_Border", index, dflt);
    return RGB(c.red, c.green, c.blue);
}
} // namespace

BEGIN_MESSAGE_MAP(GMainSplitter, CSplitterWnd)
ON_WM_SIZE()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

GMainSplitter::GMainSplitter() = default;

GMainSplitter::~GMainSplitter()
{
    delete[] m_colExtra;
    delete[] m_rowExtra;
    delete[] m_paneFlags;
    delete[] m_borderColours;
}

BOOL GMainSplitter::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    const bool single = rows == 1 && cols == 1;
    // CSplitterWnd does not accept a static splitter of a single pane, so a 1 x 1 one is created
    // as 2 x 2 and its counts are set back to 1. The maximum counts stay at 2, and the arrays
    // below are sized by them.
    if (!CSplitterWnd::CreateStatic(parent, single ? 2 : rows, single ? 2 : cols, style, id))
        return FALSE;
    if (single)
        m_nRows = m_nCols = 1;
    // Reached only when the window exists, so a failed call leaves the earlier arrays alone. The
    // trailing () zeroes the new entries: no maximum, no share, no flags.
    delete[] m_colExtra;
    delete[] m_rowExtra;
    delete[] m_paneFlags;
    delete[] m_borderColours;
    m_colExtra = new Extra[size_t(m_nMaxCols)]();
    m_rowExtra = new Extra[size_t(m_nMaxRows)]();
    m_paneFlags = new unsigned[size_t(m_nMaxRows * m_nMaxCols)]();
    m_borderColours = new COLORREF[size_t(m_nMaxRows * m_nMaxCols)]();
    return TRUE;
}

void GMainSplitter::PostNcDestroy()
{
    CSplitterWnd::PostNcDestroy();
    // Deleting has to be the last step, since no member may be touched after it. With the flag set
    // the splitter must have been made with new, and nobody else may delete it.
    if (m_autoDelete)
        delete this;
}

// Tests against the maximum counts, not the current ones, so the spare cells of a 1 x 1 splitter
// are valid too. Both pane arrays are made together, so one pointer test covers both. Their index
// is row * m_nMaxCols + col: with room for two columns, cell (1, 0) is entry 2.
bool GMainSplitter::Cell(int row, int col) const
{
    return m_paneFlags && row >= 0 && col >= 0 && row < m_nMaxRows && col < m_nMaxCols;
}

CWnd* GMainSplitter::SetView(int row, int col, CWnd* window)
{
    CWnd* previous = GetPane(row, col);
    // The old window gives up its id before the new one takes it; otherwise two children would
    // share an id and GetPane could find the wrong one. The old window remains a child of this
    // splitter, so a caller who wants it to outlive the splitter has to move it to another parent.
    if (previous)
    {
        previous->ShowWindow(SW_HIDE);
        previous->SetDlgCtrlID(int(kParkedId));
    }
    if (window && window->m_hWnd)
    {
        window->SetParent(this);
        window->SetDlgCtrlID(IdFromRowCol(row, col));
        window->ShowWindow(SW_SHOW);
    }
    return previous;
}

void GMainSplitter::DeleteView(int row, int col)
{
    CWnd* pane = GetPane(row, col);
    if (!pane)
        return;
    // Activation moves on while the pane still has its cell's id, because the framework works out
    // the active row and column from that id.
    if (GetActivePane() == pane)
        ActivateNext(FALSE);
    pane->ShowWindow(SW_HIDE);
    pane->SetDlgCtrlID(int(kParkedId));
}

// ---------------------------------------------------------------- sizes

int GMainSplitter::SizeRule(const CRowColInfo& info, const Extra& extra, int size)
{
    // Zero is tested before the minimum, so a collapsed row or column is not forced open again.
    // With a minimum of 50 and a maximum of 200, 30 gives 50, 300 gives 200, and 0 or -5 gives 0.
    if (size <= 0)
        return 0;
    if (size < info.nMinSize)
        return info.nMinSize;
    if (extra.maximum > 0 && size > extra.maximum)
        return extra.maximum;
    return size;
}

int GMainSplitter::GetRowSize(int row, int size) const
{
    // An unknown row has no limits, so the size comes back as it was passed, even when negative.
    if (row < 0 || row >= m_nMaxRows || !m_rowExtra)
        return size;
    return SizeRule(m_pRowInfo[row], m_rowExtra[row], size);
}

int GMainSplitter::GetColSize(int col, int size) const
{
    if (col < 0 || col >= m_nMaxCols || !m_colExtra)
        return size;
    return SizeRule(m_pColInfo[col], m_colExtra[col], size);
}

void GMainSplitter::SetColInfo(int col, int ideal, int minimum, int maximum)
{
    if (col < 0 || col >= m_nMaxCols || !m_colExtra)
        return;
    // The limits are stored first, because GetColSize reads them to clamp the ideal size.
    m_pColInfo[col].nMinSize = minimum;
    m_colExtra[col].maximum = maximum;
    m_pColInfo[col].nIdealSize = GetColSize(col, ideal);
}

void GMainSplitter::SetRowInfo(int row, int ideal, int minimum, int maximum)
{
    if (row < 0 || row >= m_nMaxRows || !m_rowExtra)
        return;
    m_pRowInfo[row].nMinSize = minimum;
    m_rowExtra[row].maximum = maximum;
    m_pRowInfo[row].nIdealSize = GetRowSize(row, ideal);
}

int GMainSplitter::GetColInfo(int col, int& ideal, int& minimum, int& maximum) const
{
    if (col < 0 || col >= m_nMaxCols || !m_colExtra)
        return ideal = minimum = maximum = 0;
    ideal = m_pColInfo[col].nIdealSize;
    minimum = m_pColInfo[col].nMinSize;
    // The reported 65535 is not turned back into 0: handed to SetColInfo again, it is stored as a
    // real limit.
    maximum = m_colExtra[col].maximum > 0 ? m_colExtra[col].maximum : kNoMaximum;
    return m_pColInfo[col].nCurSize;
}

int GMainSplitter::GetRowInfo(int row, int& ideal, int& minimum, int& maximum) const
{
    if (row < 0 || row >= m_nMaxRows || !m_rowExtra)
        return ideal = minimum = maximum = 0;
    ideal = m_pRowInfo[row].nIdealSize;
    minimum = m_pRowInfo[row].nMinSize;
    maximum = m_rowExtra[row].maximum > 0 ? m_rowExtra[row].maximum : kNoMaximum;
    return m_pRowInfo[row].nCurSize;
}

// Adds up one direction for both GetWidthInfo and GetHeightInfo. A collapsed entry after the first
// adds no gap, except to the maximum, which counts every gap. With a border of 2, a gap of 7 and
// ideals of 100, 0 and 50, the ideal total is 4 + 100 + 7 + 50 = 161.
int GMainSplitter::TotalInfo(const CRowColInfo* info, const Extra* extra, int count, int border,
                             int gap, int& ideal, int& minimum, int& maximum) const
{
    ideal = minimum = maximum = 2 * border;
    int current = 2 * border;
    for (int i = 0; i < count; ++i)
    {
        const int max = extra[i].maximum > 0 ? extra[i].maximum : kNoMaximum;
        if (i > 0)
        {
            ideal += info[i].nIdealSize ? gap : 0;
            minimum += info[i].nMinSize ? gap : 0;
            maximum += gap;
            current += info[i].nCurSize > 0 ? gap : 0;
        }
        ideal += info[i].nIdealSize;
        minimum += info[i].nMinSize;
        maximum += max;
        current += std::max(info[i].nCurSize, 0);
    }
    return current;
}

int GMainSplitter::GetWidthInfo(int& ideal, int& minimum, int& maximum) const
{
    if (!m_colExtra)
        return ideal = minimum = maximum = 0;
    return TotalInfo(m_pColInfo, m_colExtra, m_nCols, m_cxBorder, m_cxSplitterGap, ideal, minimum,
                     maximum);
}

int GMainSplitter::GetHeightInfo(int& ideal, int& minimum, int& maximum) const
{
    if (!m_rowExtra)
        return ideal = minimum = maximum = 0;
    return TotalInfo(m_pRowInfo, m_rowExtra, m_nRows, m_cyBorder, m_cySplitterGap, ideal, minimum,
                     maximum);
}

void GMainSplitter::UpdateRelativeInfo()
{
    int width = 0, height = 0, minimum = 0, maximum = 0;
    GetWidthInfo(width, minimum, maximum);
    GetHeightInfo(height, minimum, maximum);
    // The totals are also 0 while the arrays are missing, so this return protects the loops below
    // from null pointers.
    if (width == 0 || height == 0)
        return;
    // The divisor includes borders and gaps, so the shares add up to less than 1. This suits
    // OnSize, which multiplies them by the whole client size. Ideals of 100 and 89 with a border
    // of 2 and a gap of 7 make 200, hence 0.5 and 0.445.
    for (int r = 0; r < m_nRows; ++r)
        m_rowExtra[r].relative = float(m_pRowInfo[r].nIdealSize) / float(height);
    for (int c = 0; c < m_nCols; ++c)
        m_colExtra[c].relative = float(m_pColInfo[c].nIdealSize) / float(width);
}

float GMainSplitter::GetColRelative(int col) const
{
    return col >= 0 && col < m_nMaxCols && m_colExtra ? m_colExtra[col].relative : 0.0f;
}

float GMainSplitter::GetRowRelative(int row) const
{
    return row >= 0 && row < m_nMaxRows && m_rowExtra ? m_rowExtra[row].relative : 0.0f;
}

// ---------------------------------------------------------------- flags

unsigned GMainSplitter::AddSplitterFlag(unsigned bits, bool set)
{
    m_flags = set ? (m_flags | bits) : (m_flags & ~bits);
    return m_flags;
}

void GMainSplitter::SetRowFlag(int row, unsigned flags)
{
    if (row >= 0 && row < m_nMaxRows && m_rowExtra)
        m_rowExtra[row].flags = flags;
}

unsigned GMainSplitter::AddRowFlag(int row, unsigned bits, bool set)
{
    if (row < 0 || row >= m_nMaxRows || !m_rowExtra)
        return 0;
    // The reference changes the stored flags in place. The caller gets the new value, and an
    // unknown row gives 0, just like a row without flags.
    unsigned& f = m_rowExtra[row].flags;
    f = set ? (f | bits) : (f & ~bits);
    return f;
}

unsigned GMainSplitter::GetRowFlag(int row) const
{
    return row >= 0 && row < m_nMaxRows && m_rowExtra ? m_rowExtra[row].flags : 0;
}

void GMainSplitter::SetColFlag(int col, unsigned flags)
{
    if (col >= 0 && col < m_nMaxCols && m_colExtra)
        m_colExtra[col].flags = flags;
}

unsigned GMainSplitter::AddColFlag(int col, unsigned bits, bool set)
{
    if (col < 0 || col >= m_nMaxCols || !m_colExtra)
        return 0;
    unsigned& f = m_colExtra[col].flags;
    f = set ? (f | bits) : (f & ~bits);
    return f;
}

unsigned GMainSplitter::GetColFlag(int col) const
{
    return col >= 0 && col < m_nMaxCols && m_colExtra ? m_colExtra[col].flags : 0;
}

void GMainSplitter::SetPaneFlag(int row, int col, unsigned flags)
{
    if (Cell(row, col))
        m_paneFlags[row * m_nMaxCols + col] = flags;
}

unsigned GMainSplitter::AddPaneFlag(int row, int col, unsigned bits, bool set)
{
    if (!Cell(row, col))
        return 0;
    unsigned& f = m_paneFlags[row * m_nMaxCols + col];
    f = set ? (f | bits) : (f & ~bits);
    return f;
}

unsigned GMainSplitter::GetPaneFlag(int row, int col) const
{
    return Cell(row, col) ? m_paneFlags[row * m_nMaxCols + col] : 0;
}

void GMainSplitter::SetBorderColor(int row, int col, COLORREF colour)
{
    if (Cell(row, col))
        m_borderColours[row * m_nMaxCols + col] = colour;
}

COLORREF GMainSplitter::GetBorderColor(int row, int col) const
{
    // An unknown cell gives 0, which is also the value for black, so the result does not tell the
    // two apart.
    return Cell(row, col) ? m_borderColours[row * m_nMaxCols + col] : 0;
}

// The comparison keeps the last splitter from being linked to itself, which would make this walk
// endless. The chain owns nothing: the destructor does not delete m_next.
void GMainSplitter::AddSplitterWnd(GMainSplitter* splitter)
{
    GMainSplitter* last = this;
    while (last->m_next)
        last = last->m_next;
    if (splitter != last)
        last->m_next = splitter;
}

// ---------------------------------------------------------------- layout

void GMainSplitter::RecalcLayout()
{
    // A size message can arrive while the base class is still creating the window, before the
    // arrays exist.
    if (!m_hWnd || m_nRows < 1 || m_nCols < 1 || !m_colExtra)
        return;
    CRect client;
    GetClientRect(&client);
    client.InflateRect(-m_cxBorder, -m_cyBorder);
    CRect inside;
    GetInsideRect(inside);
    // Sizes for both directions must be settled before any pane is moved, since every pane
    // rectangle needs one of each.
    LayoutRowCol(m_pColInfo, m_nCols, inside.Width(), m_cxSplitterGap,
                 (m_flags & ColumnsFromLast) != 0);
    LayoutRowCol(m_pRowInfo, m_nRows, inside.Height(), m_cySplitterGap,
                 (m_flags & RowsFromLast) != 0);
    int x = client.left;
    for (int col = 0; col < m_nCols; ++col)
    {
        const int cx = m_pColInfo[col].nCurSize;
        int y = client.top;
        for (int row = 0; row < m_nRows; ++row)
        {
            const int cy = m_pRowInfo[row].nCurSize;
            CWnd* pane = GetPane(row, col);
            if (pane && pane->m_hWnd)
            {
                CRect rect(x, y, x + cx, y + cy);
                // The pane is enlarged by 2 pixels on each side to cover the strip where its
                // border would be drawn. A collapsed borderless pane is not enlarged for that
                // flag, or its size of 0 would become 4.
                const bool grow = ((GetPaneFlag(row, col) & Borderless) && cx > 0 && cy > 0) ||
                                  (pane->GetExStyle() & WS_EX_CLIENTEDGE) ||
                                  pane->IsKindOf(RUNTIME_CLASS(CSplitterWnd));
                if (grow)
                    rect.InflateRect(kBorder2, kBorder2);
                CRect old;
                pane->GetWindowRect(&old);
                ScreenToClient(&old);
                // A pane already in place is not moved, which spares it needless window messages.
                // GetWindowRect gives screen coordinates, hence the conversion before comparing.
                if (!rect.EqualRect(&old))
                    pane->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                       SWP_NOZORDER | SWP_NOACTIVATE);
            }
            y += cy + m_cySplitterGap;
        }
        x += cx + m_cxSplitterGap;
    }
    // Without a device context nothing is painted here; the bars and borders are only invalidated
    // and appear with the next paint.
    DrawAllSplitBars(nullptr, inside.right, inside.bottom);
}

void GMainSplitter::OnSize(UINT type, int cx, int cy)
{
    if (type != SIZE_MINIMIZED && cx > 0 && cy > 0)
    {
        // New ideals come from the stored shares, which are not rewritten here, so rounding and
        // clamping do not add up over many resizes. A share of 0.445 in a height of 400 gives 178.
        // A share of 0 leaves the ideal size as it is.
        if ((m_flags & KeepRelative) && m_rowExtra)
        {
            for (int r = 0; r < m_nRows; ++r)
                if (m_rowExtra[r].relative > 0)
                    m_pRowInfo[r].nIdealSize =
                        GetRowSize(r, int(std::lround(double(cy) * m_rowExtra[r].relative)));
            for (int c = 0; c < m_nCols; ++c)
                if (m_colExtra[c].relative > 0)
                    m_pColInfo[c].nIdealSize =
                        GetColSize(c, int(std::lround(double(cx) * m_colExtra[c].relative)));
        }
        RecalcLayout();
    }
    // Goes straight to the default window procedure rather than to CSplitterWnd::OnSize, which
    // would run the layout a second time.
    Default();
}

// Moves the bar between entry `index` and the next one, for rows and columns alike. It sets only
// ideal sizes and shares; the panes move in the layout that the framework runs at the end of the
// drag. The last entry has no bar after it and is refused.
void GMainSplitter::Track(int position, int index, bool rows)
{
    const int count = rows ? m_nRows : m_nCols;
    if (index < 0 || index + 1 >= count || !m_rowExtra)
        return;
    CRowColInfo* info = rows ? m_pRowInfo : m_pColInfo;
    auto rule = [&](int i, int size) { return rows ? GetRowSize(i, size) : GetColSize(i, size); };
    CPoint pt = rows ? CPoint(0, position) : CPoint(position, 0);
    ClientToScreen(&pt);
    // Measured from the pane's own corner, the mouse position is the size the entry is to have.
    if (CWnd* pane = rows ? GetPane(index, 0) : GetPane(0, index))
        pane->ScreenToClient(&pt);
    CRowColInfo& me = info[index];
    CRowColInfo& next = info[index + 1];
    me.nIdealSize = rule(index, int(rows ? pt.y : pt.x));
    // The two entries must keep their common size. Entries of 100 and 80 with the first dragged to
    // 160 leave 20 for the second; if its minimum is 50, it gets 50 and the first is corrected to
    // 160 + (20 - 50) = 130. Dragging to 200 leaves -20, so the second collapses to 0 and the
    // first gets 180.
    const int wanted = next.nCurSize + me.nCurSize - me.nIdealSize;
    next.nIdealSize = rule(index + 1, wanted);
    if (next.nIdealSize != wanted)
    {
        int corrected = me.nIdealSize + (wanted - next.nIdealSize);
        if (next.nCurSize == 0)
            corrected -= 2;
        me.nIdealSize = rule(index, corrected);
        // When the limits of both entries cannot be met within the common size, the drag is
        // dropped and both keep their present sizes.
        if (me.nIdealSize + next.nIdealSize != me.nCurSize + next.nCurSize)
        {
            me.nIdealSize = me.nCurSize;
            next.nIdealSize = next.nCurSize;
        }
    }
    // Only a dynamic splitter removes an entry dragged to 0; a static one keeps it collapsed.
    if (GetStyle() & SPLS_DYNAMIC_SPLIT)
    {
        if (me.nIdealSize == 0)
            rows ? DeleteRow(index) : DeleteColumn(index);
        else if (next.nIdealSize == 0)
            rows ? DeleteRow(index + 1) : DeleteColumn(index + 1);
    }
    CRect client;
    GetClientRect(&client);
    const int extent = rows ? client.Height() : client.Width();
    if (extent != 0)
    {
        // The shares follow the drag, measured against the client size as in OnSize; otherwise the
        // next resize with KeepRelative would undo it.
        Extra* extra = rows ? m_rowExtra : m_colExtra;
        extra[index].relative = float(me.nIdealSize) / float(extent);
        if (index + 1 < count)
            extra[index + 1].relative = float(next.nIdealSize) / float(extent);
    }
}

void GMainSplitter::TrackRowSize(int y, int row)
{
    Track(y, row, true);
}

void GMainSplitter::TrackColumnSize(int x, int col)
{
    Track(x, col, false);
}

int GMainSplitter::HitTest(CPoint point) const
{
    const int hit = CSplitterWnd::HitTest(point);
    // Bar c lies between entries c and c + 1, so either of them being fixed locks it. A fixed
    // column 1 locks the bars with codes 201 and 202.
    auto fixedCols = [&](int c) { return ((GetColFlag(c) | GetColFlag(c + 1)) & Fixed) != 0; };
    auto fixedRows = [&](int r) { return ((GetRowFlag(r) | GetRowFlag(r + 1)) & Fixed) != 0; };
    if (hit >= kColBarFirst && hit <= kColBarLast && fixedCols(hit - kColBarFirst))
        return noHit;
    if (hit >= kRowBarFirst && hit <= kRowBarLast && fixedRows(hit - kRowBarFirst))
        return noHit;
    // A crossing moves two bars at once, so one locked bar is enough to refuse it. Code 317 is 16
    // past the first: 16 % 15 = 1 is the column bar and 16 / 15 = 1 the row bar.
    if (hit >= kCrossFirst && hit <= kCrossLast &&
        (fixedCols((hit - kCrossFirst) % kPerCrossRow) ||
         fixedRows((hit - kCrossFirst) / kPerCrossRow)))
        return noHit;
    return hit;
}

// ---------------------------------------------------------------- owner messages

bool GMainSplitter::ToOwner(UINT message, UINT flags, CPoint point)
{
    // Uses this class's HitTest, so a click on a locked bar is not reported to the owner either.
    if (!m_owner || !m_owner->m_hWnd || !OnBar(HitTest(point)))
        return false;
    // The first press of a double click may have started a drag; it is cancelled without being
    // applied before the owner acts.
    StopTracking(FALSE);
    CPoint screen = point;
    ClientToScreen(&screen);
    // Screen point (300, 200) is packed as 0x00C8012C. Left of or above the primary monitor
    // coordinates are negative, so the receiver must read each half as a signed 16-bit number.
    m_owner->SendMessage(message, flags,
                         LPARAM((DWORD(WORD(screen.y)) << 16) | DWORD(WORD(screen.x))));
    return true;
}

void GMainSplitter::OnRButtonDown(UINT flags, CPoint point)
{
    if (!ToOwner(WM_MRV_SPLITTER_RCLICK, flags, point))
        Default();
}

void GMainSplitter::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (!ToOwner(WM_MRV_SPLITTER_DBLCLK, flags, point))
        Default();
}

// ---------------------------------------------------------------- drawing

void GMainSplitter::DrawAllSplitBars(CDC* dc, int cxInside, int cyInside)
{
    CRect client;
    GetClientRect(&client);
    int x = m_cxBorder;
    for (int col = 0; col < m_nCols - 1; ++col)
    {
        // The bar leaves 2 pixels on either side for the borders of the neighbouring panes. With a
        // border of 2, a width of 60, and a gap and bar of 7, the gap runs from 62 to 69 and the
        // bar is painted from 64 to 67.
        const int left = x + m_pColInfo[col].nCurSize + kBorder2;
        if (left > cxInside)
            break;
        OnDrawSplitter(dc, splitBar,
                       CRect(left, client.top, left + m_cxSplitter - 2 * kBorder2, client.bottom));
        x += m_pColInfo[col].nCurSize + m_cxSplitterGap;
    }
    int y = m_cyBorder;
    for (int row = 0; row < m_nRows - 1; ++row)
    {
        const int top = y + m_pRowInfo[row].nCurSize + kBorder2;
        if (top > cyInside)
            break;
        OnDrawSplitter(dc, splitBar,
                       CRect(client.left, top, client.right, top + m_cySplitter - 2 * kBorder2));
        y += m_pRowInfo[row].nCurSize + m_cySplitterGap;
    }
    DrawAllSplitBorders(dc);
}

void GMainSplitter::DrawAllSplitBorders(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    int x = client.left;
    for (int col = 0; col < m_nCols; ++col)
    {
        int cx = std::max(m_pColInfo[col].nCurSize, 0) + 2 * m_cxBorder;
        // A shared scroll bar lies beyond the last column, and the border has to enclose it as
        // well.
        if (col == m_nCols - 1 && m_bHasVScroll)
            cx += ::GetSystemMetrics(SM_CXVSCROLL);
        int y = client.top;
        for (int row = 0; row < m_nRows; ++row)
        {
            int cy = std::max(m_pRowInfo[row].nCurSize, 0) + 2 * m_cyBorder;
            if (row == m_nRows - 1 && m_bHasHScroll)
                cy += ::GetSystemMetrics(SM_CYHSCROLL);
            DrawSplitBorder(dc, row, col, CRect(x, y, x + cx, y + cy));
            y += cy + m_cySplitterGap - 2 * m_cyBorder;
        }
        // The rectangles include both borders, so these are taken off the step again. With the
        // same numbers the first ends at 64 and the next starts at 64 + 7 - 4 = 67, right where
        // the bar ends.
        x += cx + m_cxSplitterGap - 2 * m_cxBorder;
    }
}

void GMainSplitter::DrawSplitBorder(CDC* dc, int row, int col, const CRect& rectArg)
{
    if (!dc)
    {
        RedrawWindow(&rectArg, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    CWnd* pane = GetPane(row, col);
    const unsigned flags = GetPaneFlag(row, col);
    // A nested splitter paints its own borders, and RecalcLayout has enlarged it over this strip.
    if (pane && pane->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
        return;
    if ((flags & Borderless) && m_pColInfo[col].nCurSize > 0 && m_pRowInfo[row].nCurSize > 0)
        return;
    CRect rect = rectArg;
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW),
                   light = ::GetSysColor(COLOR_BTNHIGHLIGHT),
                   frame = ::GetSysColor(COLOR_WINDOWFRAME), face = ::GetSysColor(COLOR_BTNFACE);
    // The order of the tests decides when several flags are set: Sunken wins over Raised, and both
    // win over the colour flags.
    if (flags & (Sunken | Raised))
    {
        const bool sunken = (flags & Sunken) != 0;
        dc->Draw3dRect(&rect, sunken ? shadow : light, sunken ? light : shadow);
        rect.InflateRect(-1, -1);
        dc->Draw3dRect(&rect, sunken ? frame : face, sunken ? face : frame);
        return;
    }
    if (flags & (OwnColour | ViewportColours))
    {
        COLORREF colour = GetBorderColor(row, col);
        if (flags & ViewportColours)
        {
            CWnd* main = AfxGetMainWnd();
            CFrameWnd* frameWnd = GetParentFrame();
            // Active means the active pane of the frame that is itself active in the main window,
            // so panes in other frames are drawn as inactive. The IsFrameWnd test must come before
            // the cast.
            const bool active = pane && const_cast<GMainSplitter*>(this)->GetActivePane() == pane &&
                                main && main->IsFrameWnd() && frameWnd &&
                                static_cast<CFrameWnd*>(main)->GetActiveFrame() == frameWnd;
            int index = Inactive;
            if (active)
            {
                const MovieController* movie = MovieController::Get();
                // Manual key mode is tested first and so hides the animation colour when both are
                // on.
                index = movie && movie->getManualKey() ? ActiveManualKey
                        : movie && movie->isAnimate()  ? ActiveAnimate
                                                       : ActiveNormal;
            }
            // The cell's own colour serves only as the fallback for an inactive pane.
            colour = ViewportBorder(index, colour);
        }
        dc->Draw3dRect(&rect, colour, colour);
        rect.InflateRect(-1, -1);
        dc->Draw3dRect(&rect, colour, colour);
        return;
    }
    OnDrawSplitter(dc, splitBorder, rect);
}

// ---------------------------------------------------------------- empty pane

BEGIN_MESSAGE_MAP(GEmptyWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

GEmptyWnd::GEmptyWnd() = default;
GEmptyWnd::~GEmptyWnd() = default;

BOOL GEmptyWnd::OnEraseBkgnd(CDC* dc)
{
    CRect rect;
    dc->GetClipBox(&rect);
    dc->FillSolidRect(&rect, ::GetSysColor(COLOR_APPWORKSPACE));
    // TRUE reports the background as erased, so no default erasing with another colour follows.
    return TRUE;
}

void GEmptyWnd::OnPaint()
{
    // CPaintDC must be created even for so plain a fill: it validates the damaged area, without
    // which Windows would keep sending paint messages.
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    dc.FillSolidRect(&rect, ::GetSysColor(COLOR_APPWORKSPACE));
}

// The object must therefore be made with new and be disposed of by destroying its window, not by
// delete.
void GEmptyWnd::PostNcDestroy()
{
    delete this;
}
