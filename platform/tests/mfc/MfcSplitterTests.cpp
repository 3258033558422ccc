// Splitter windows: the row and column rule, hit codes, dragging the bars
// with the mouse, pane ids, activation and dynamic rows.
//
// The expected places are worked out by hand from the rule: the splitter's
// client area less a border of 2 on each side is shared out, every column
// but the last taking its ideal width and a gap of 7 after it, the last
// taking the rest.
#include "platform/mfc/afxdoc.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afximpl.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const bool kSplitterHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

void PumpSplitter()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE))
        AfxPumpMessage(&m);
}

class CPaneView : public CView
{
    DECLARE_DYNCREATE(CPaneView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

/// A splitter of rows x cols filling a borderless frame whose client area
/// is width x height.
struct SplitFrame
{
    SplitFrame(int rows, int cols, int width, int height, std::vector<int> colIdeal,
               std::vector<int> rowIdeal)
    {
        frame = new CFrameWnd;
        EXPECT_TRUE(frame->Create(nullptr, "Split", WS_POPUP | WS_VISIBLE,
                                  CRect(100, 100, 100 + width, 100 + height)));
        EXPECT_TRUE(split.CreateStatic(frame, rows, cols));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                EXPECT_TRUE(split.CreateView(r, c, RUNTIME_CLASS(CPaneView),
                                             CSize(colIdeal[size_t(c)], rowIdeal[size_t(r)]),
                                             nullptr));
        frame->RecalcLayout();
        PumpSplitter();
    }
    ~SplitFrame()
    {
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        PumpSplitter();
    }
    void Resize(int width, int height)
    {
        frame->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        PumpSplitter();
    }
    /// The pane's rectangle in the splitter's client area.
    CRect Pane(int r, int c)
    {
        CRect rect;
        split.GetPane(r, c)->GetWindowRect(&rect);
        split.ScreenToClient(&rect);
        return rect;
    }
    std::vector<int> ColumnSizes()
    {
        std::vector<int> sizes;
        for (int c = 0; c < split.GetColumnCount(); ++c)
        {
            int cur = 0, min = 0;
            split.GetColumnInfo(c, cur, min);
            sizes.push_back(cur);
        }
        return sizes;
    }
    std::vector<int> RowSizes()
    {
        std::vector<int> sizes;
        for (int r = 0; r < split.GetRowCount(); ++r)
        {
            int cur = 0, min = 0;
            split.GetRowInfo(r, cur, min);
            sizes.push_back(cur);
        }
        return sizes;
    }
    /// Presses at one point of the splitter, moves and lets go at another.
    void Drag(CPoint from, CPoint to, bool escape = false)
    {
        split.ClientToScreen(&from);
        split.ClientToScreen(&to);
        MrvInjectMouse(WM_MOUSEMOVE, from.x, from.y, 0);
        MrvInjectMouse(WM_LBUTTONDOWN, from.x, from.y, 0);
        PumpSplitter();
        MrvInjectMouse(WM_MOUSEMOVE, (from.x + to.x) / 2, (from.y + to.y) / 2, 0);
        MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, 0);
        PumpSplitter();
        if (escape)
        {
            MrvInjectKey(VK_ESCAPE, TRUE);
            MrvInjectKey(VK_ESCAPE, FALSE);
            PumpSplitter();
        }
        MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
        PumpSplitter();
    }
    CFrameWnd* frame;
    CSplitterWnd split;
};

using Sizes = std::vector<int>;

TEST(MfcSplitter, PanesOfATwoByThreeSplitterFollowTheRowAndColumnRule)
{
    // Ideal widths 100 and 120 (the last column's is ignored), heights 120.
    SplitFrame f(2, 3, 400, 300, {100, 120, 50}, {120, 40});
    // Pane ids run from AFX_IDW_PANE_FIRST, 16 per row.
    EXPECT_EQ(f.split.GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(f.split.GetPane(0, 0)->GetDlgCtrlID(), 59648);
    EXPECT_EQ(f.split.GetPane(0, 2)->GetDlgCtrlID(), 59650);
    EXPECT_EQ(f.split.GetPane(1, 1)->GetDlgCtrlID(), 59665);
    EXPECT_EQ(f.split.GetPane(2, 0), nullptr);
    EXPECT_FALSE(f.split.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(1, 1), nullptr));
    int row = -1, col = -1;
    EXPECT_TRUE(f.split.IsChildPane(f.split.GetPane(1, 2), &row, &col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 2);

    struct Case
    {
        int width, height;
        Sizes cols, rows;
    } cases[] = {
        // 396 inside: 100 + 7 + 120 + 7 leave 162; 296: 120 + 7 leave 169.
        {400, 300, {100, 120, 162}, {120, 169}},
        {300, 200, {100, 120, 62}, {120, 69}},
        // 196 inside: 89 after the first gap; the second column takes it all
        // less (gap - 2) and the last has nothing.
        {200, 150, {100, 84, 0}, {120, 19}},
        // Smaller than the first column: it shrinks to the space less 5.
        {20, 20, {11, 0, 0}, {11, 0}},
    };
    for (const Case& c : cases)
    {
        f.Resize(c.width, c.height);
        EXPECT_EQ(f.ColumnSizes(), c.cols) << c.width;
        EXPECT_EQ(f.RowSizes(), c.rows) << c.height;
    }
    // Places at 400 x 300: columns at 2, 109, 236; rows at 2, 129.
    f.Resize(400, 300);
    EXPECT_EQ(f.Pane(0, 0), CRect(2, 2, 102, 122));
    EXPECT_EQ(f.Pane(0, 2), CRect(236, 2, 398, 122));
    EXPECT_EQ(f.Pane(1, 1), CRect(109, 129, 229, 298));
    EXPECT_EQ(f.Pane(1, 2), CRect(236, 129, 398, 298));
}

TEST(MfcSplitter, AColumnBelowItsMinimumLeavesItsRoomToTheOneBefore)
{
    SplitFrame f(2, 3, 300, 200, {100, 120, 50}, {120, 40});
    // At 296 the last column would get 62: below 80 it is not shown, and
    // the one before takes its room and the gap less 5.
    f.split.SetColumnInfo(2, 0, 80);
    f.split.RecalcLayout();
    EXPECT_EQ(f.ColumnSizes(), (Sizes{100, 184, 0}));
    // An ideal below the minimum hides a column until it is set again.
    f.split.SetColumnInfo(2, 0, 0);
    f.split.SetColumnInfo(0, 30, 40);
    f.split.RecalcLayout();
    EXPECT_EQ(f.ColumnSizes(), (Sizes{0, 120, 162}));
    int cur = 0, min = 0;
    f.split.GetColumnInfo(0, cur, min);
    EXPECT_EQ(min, 40);
}

TEST(MfcSplitter, HitCodesOfBarsAndIntersections)
{
    SplitFrame f(2, 3, 400, 300, {100, 120, 50}, {120, 40});
    // Bars between columns at x 102..108 and 229..235, between rows at
    // y 122..128; the outer border is no bar.
    struct Case
    {
        int x, y, code;
    } cases[] = {
        {50, 50, 0},    {102, 50, 201}, {108, 50, 201}, {109, 50, 0},    {232, 200, 202},
        {50, 122, 101}, {50, 128, 101}, {50, 129, 0},   {105, 125, 301}, {232, 125, 302},
        {1, 125, 0},    {399, 125, 0},  {105, 1, 0},    {300, 299, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.split.HitTest(CPoint(c.x, c.y)), c.code) << c.x << "," << c.y;
    // In a 3 x 3 splitter the second row's bar by the second column is
    // 301 + 15 + 1.
    SplitFrame g(3, 3, 400, 300, {100, 100, 50}, {100, 100, 50});
    EXPECT_EQ(g.split.HitTest(CPoint(211, 211)), 317);
    EXPECT_EQ(g.split.HitTest(CPoint(50, 211)), 102);
}

TEST(MfcSplitter, DraggedBarsSetTheIdealSizes)
{
    // Each drag starts from the layout at 400 x 300 (cols 100, 120, 162;
    // rows 120, 169). The bar follows the mouse: a pane's new ideal size is
    // the distance the mouse moved added to it, within the inside area.
    struct Case
    {
        CPoint from, to;
        Sizes cols, rows;
    } cases[] = {
        {{105, 50}, {155, 60}, {150, 120, 112}, {120, 169}},
        {{50, 125}, {50, 60}, {100, 120, 162}, {55, 234}},
        {{105, 125}, {80, 200}, {75, 120, 187}, {195, 94}},
        // Past the right end: the tracker stops 4 short of the inside's
        // end, and the last column has no room left.
        {{232, 50}, {500, 50}, {100, 284, 0}, {120, 169}},
        // Past the left end: the tracker stops at the pane's left, the
        // column's ideal becomes 0 and it is hidden.
        {{232, 50}, {0, 50}, {100, 0, 282}, {120, 169}},
        // A press that does not move leaves everything as it was.
        {{105, 50}, {105, 50}, {100, 120, 162}, {120, 169}},
        // A press off the bars tracks nothing.
        {{50, 50}, {150, 150}, {100, 120, 162}, {120, 169}},
    };
    for (const Case& c : cases)
    {
        SplitFrame f(2, 3, 400, 300, {100, 120, 50}, {120, 40});
        f.Drag(c.from, c.to);
        EXPECT_EQ(f.ColumnSizes(), c.cols) << c.from.x << "," << c.from.y;
        EXPECT_EQ(f.RowSizes(), c.rows) << c.from.x << "," << c.from.y;
        EXPECT_EQ(::GetCapture(), nullptr);
        // The panes are where the sizes say.
        EXPECT_EQ(f.Pane(1, 2).left, 2 + c.cols[0] + 7 + c.cols[1] + 7);
        EXPECT_EQ(f.Pane(1, 2).top, 2 + c.rows[0] + 7);
    }
    // A drag and then a resize: the dragged sizes stay ideal.
    SplitFrame f(2, 3, 400, 300, {100, 120, 50}, {120, 40});
    f.Drag({105, 50}, {155, 60});
    f.Resize(350, 300);
    EXPECT_EQ(f.ColumnSizes(), (Sizes{150, 120, 62}));
    // Esc during a drag puts it back.
    f.Drag({232, 50}, {300, 50}, true);
    EXPECT_EQ(f.ColumnSizes(), (Sizes{150, 120, 62}));
}

TEST(MfcSplitter, AClickActivatesAPaneAndNextPaneWalksThemInRows)
{
    SplitFrame f(2, 3, 400, 300, {100, 120, 50}, {120, 40});
    CPoint p(300, 200);
    f.split.ClientToScreen(&p);
    MrvInjectMouse(WM_LBUTTONDOWN, p.x, p.y, 0);
    MrvInjectMouse(WM_LBUTTONUP, p.x, p.y, 0);
    PumpSplitter();
    int row = -1, col = -1;
    EXPECT_EQ(f.split.GetActivePane(&row, &col), f.split.GetPane(1, 2));
    EXPECT_EQ(f.frame->GetActiveView(), f.split.GetPane(1, 2));
    // ID_NEXT_PANE wraps to the first; ID_PREV_PANE comes back.
    f.split.SendMessage(WM_COMMAND, ID_NEXT_PANE);
    EXPECT_EQ(f.split.GetActivePane(), f.split.GetPane(0, 0));
    f.split.SendMessage(WM_COMMAND, ID_PREV_PANE);
    f.split.SendMessage(WM_COMMAND, ID_PREV_PANE);
    EXPECT_EQ(f.split.GetActivePane(), f.split.GetPane(1, 1));
    EXPECT_EQ(::GetFocus(), f.split.GetPane(1, 1)->m_hWnd);
}

TEST(MfcSplitter, ADynamicSplitterSplitsAndLosesRowsDraggedAway)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Dyn", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 400)));
    CSplitterWnd split;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CPaneView);
    ASSERT_TRUE(split.Create(frame, 2, 2, CSize(20, 20), &context));
    frame->RecalcLayout();
    PumpSplitter();
    EXPECT_EQ(split.GetRowCount(), 1);
    EXPECT_TRUE(split.GetStyle() & SPLS_DYNAMIC_SPLIT);
    // Splitting at 102 keeps 100 above (the border is 2): the new row gets
    // what is left below the bar.
    ASSERT_TRUE(split.SplitRow(102));
    EXPECT_EQ(split.GetRowCount(), 2);
    ASSERT_NE(split.GetPane(1, 0), nullptr);
    int cur = 0, min = 0;
    split.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 100);
    split.GetRowInfo(1, cur, min);
    EXPECT_EQ(cur, 296 - 100 - 7);
    EXPECT_FALSE(split.SplitRow(50)); // at most two rows
    ASSERT_TRUE(split.SplitColumn(150));
    EXPECT_EQ(split.GetColumnCount(), 2);
    EXPECT_NE(split.GetPane(1, 1), nullptr);
    // Dragging the row bar up past the minimum deletes the first row; the
    // second one moves up with its id.
    CWnd* lower = split.GetPane(1, 1);
    CPoint from(50, 105), to(50, 3);
    split.ClientToScreen(&from);
    split.ClientToScreen(&to);
    MrvInjectMouse(WM_LBUTTONDOWN, from.x, from.y, 0);
    PumpSplitter(); // the capture, then the moves
    MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, 0);
    MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
    PumpSplitter();
    EXPECT_EQ(split.GetRowCount(), 1);
    EXPECT_EQ(split.GetPane(0, 1), lower);
    EXPECT_EQ(lower->GetDlgCtrlID(), AFX_IDW_PANE_FIRST + 1);
    // Splitting where either pane would be below its minimum is refused.
    EXPECT_FALSE(split.SplitRow(10));
    frame->DestroyWindow();
    PumpSplitter();
}
} // namespace

TEST(MfcSplitter, AClickOnAPaneActivatesTheDocumentWindowAroundIt)
{
    auto* main = new CMDIFrameWnd;
    ASSERT_TRUE(
        main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 650, 500)));
    auto* split = new CMDIChildWnd;
    ASSERT_TRUE(split->Create(nullptr, "Split", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                              CRect(0, 0, 300, 250), main));
    CSplitterWnd splitter;
    ASSERT_TRUE(splitter.CreateStatic(split, 1, 2));
    ASSERT_TRUE(splitter.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(100, 0), nullptr));
    ASSERT_TRUE(splitter.CreateView(0, 1, RUNTIME_CLASS(CPaneView), CSize(0, 0), nullptr));
    split->RecalcLayout();
    auto* other = new CMDIChildWnd;
    ASSERT_TRUE(other->Create(nullptr, "Other", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                              CRect(320, 0, 580, 250), main));
    PumpSplitter();
    ASSERT_EQ(main->MDIGetActive(), other);
    CRect pane;
    splitter.GetPane(0, 1)->GetWindowRect(&pane);
    CPoint p = pane.CenterPoint();
    MrvInjectMouse(WM_LBUTTONDOWN, p.x, p.y, 0);
    MrvInjectMouse(WM_LBUTTONUP, p.x, p.y, 0);
    PumpSplitter();
    EXPECT_EQ(main->MDIGetActive(), split);
    EXPECT_EQ(split->GetActiveView(), splitter.GetPane(0, 1));
    main->DestroyWindow();
    PumpSplitter();
}
