/*
 * Shows a tree and a property editor in a dock bar, stacked in a two-row splitter while the bar is
 * narrow and side by side when it is wide enough. The bar owns both windows and the splitter; a
 * layout pass picks the arrangement from the new width and moves the two windows between splitter
 * and bar by changing their parent. Empty views stand in for the splitter's panes while the real
 * ones are away. When stacked, the splitter's size handler shares a change of height between the
 * rows.
 */
#include "app/browsers/PropertiesDockBar.h"

#include "app/viewports/MainSplitter.h"

#include <algorithm>

namespace
{
/// The ids of the empty views while the tree and the editor fill the rows:
/// none of them is a pane id of a one-column splitter.
constexpr UINT kParkedPlaceholderIds[2] = {AFX_IDW_PANE_FIRST + 1, AFX_IDW_PANE_FIRST + 2};
/// Side by side, the editor takes its width and this much more, and a
/// pixel parts it from the tree.
constexpr int kPropertiesEditorExtra = 4;
constexpr int kPropertiesPaneGap = 1;

// Measures the whole window including its borders, not the client area.
SIZE WindowSizeOf(CWnd& window)
{
    CRect r;
    window.GetWindowRect(&r);
    return SIZE{r.Width(), r.Height()};
}

// Compares in the parent's client coordinates, the ones MoveWindow takes for a child, and leaves a
// window already in place alone, so it gets no needless move or repaint.
void MoveIfChanged(CWnd& window, const CRect& wanted)
{
    CRect now;
    window.GetWindowRect(&now);
    if (CWnd* parent = window.GetParent())
        parent->ScreenToClient(&now);
    if (now != wanted)
        window.MoveWindow(&wanted);
}
} // namespace

// ---------------------------------------------------------- GPropertiesSplitter

BEGIN_MESSAGE_MAP(GPropertiesSplitter, CSplitterWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

GPropertiesSplitter::GPropertiesSplitter() = default;
GPropertiesSplitter::~GPropertiesSplitter() = default;

// Needs the editor's window to exist, because its size sets the column width. The tree and editor
// are only remembered here; attach_panes puts them into the rows.
bool GPropertiesSplitter::create(CWnd* parent, CWnd* tree, PropertiesEditor* editor)
{
    m_tree = tree;
    m_editor = editor;
    // Marks the splitter as not laid out yet, so size messages sent during creation go straight to
    // the base class and no split is kept from half-built rows.
    m_last = SIZE{-1, -1};
    m_kept = Kept{};
    if (!CreateStatic(parent, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return false;
    for (int row = 0; row < 2; ++row)
    {
        if (!CreateView(row, 0, RUNTIME_CLASS(GEmptyWnd), SIZE{0, 0}, nullptr))
            return false;
        m_placeholders[row] = GetPane(row, 0);
    }
    const SIZE e = WindowSizeOf(*editor);
    CRect here;
    GetWindowRect(&here);
    parent->ScreenToClient(&here);
    SetWindowPos(nullptr, here.left, here.top, e.cx + m_cxBorder,
                 e.cy + m_cyBorder + kTreeRowHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SetColumnInfo(0, e.cx, e.cx);
    SetRowInfo(0, kTreeRowHeight, 0);
    CRect client;
    GetClientRect(&client);
    m_last = SIZE{client.Width(), client.Height()};
    return true;
}

// Does nothing when already attached, so each layout pass may call it. The splitter finds a pane
// by its control id, so the empty views give up the ids before the tree and editor take them. A
// one-column splitter uses the first pane id and the one 16 above it, which the parked ids, 1 and
// 2 above, don't touch.
void GPropertiesSplitter::attach_panes()
{
    if (m_attached || !m_tree || !m_editor)
        return;
    for (int row = 0; row < 2; ++row)
    {
        m_placeholders[row]->ShowWindow(SW_HIDE);
        m_placeholders[row]->SetDlgCtrlID(kParkedPlaceholderIds[row]);
    }
    CWnd* panes[2] = {m_tree, m_editor};
    for (int row = 0; row < 2; ++row)
    {
        panes[row]->SetParent(this);
        panes[row]->SetDlgCtrlID(IdFromRowCol(row, 0));
        panes[row]->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    }
    m_attached = true;
}

// The reverse of attach_panes: the empty views get the pane ids back, so the hidden splitter still
// finds a window for both rows when it lays itself out.
void GPropertiesSplitter::detach_panes(CWnd* parent)
{
    if (!m_attached)
        return;
    for (CWnd* pane : {m_tree, static_cast<CWnd*>(m_editor)})
    {
        pane->SetParent(parent);
        pane->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
        pane->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    }
    for (int row = 0; row < 2; ++row)
    {
        m_placeholders[row]->SetDlgCtrlID(IdFromRowCol(row, 0));
        m_placeholders[row]->ShowWindow(SW_SHOW);
    }
    m_attached = false;
}

void GPropertiesSplitter::OnSize(UINT type, int cx, int cy)
{
    if (type == SIZE_MINIMIZED || cx == 0 || cy == 0)
        return;
    if (!GetSafeHwnd())
        m_last = SIZE{-1, -1};
    if (m_last.cx == -1 && m_last.cy == -1)
    {
        CSplitterWnd::OnSize(type, cx, cy);
        return;
    }
    // The rows are shared out from the split as it was first laid out, or
    // as the person last moved it: a window restored and maximised again
    // shows the split where it was.
    const int tree = m_pRowInfo ? m_pRowInfo[0].nIdealSize : 0;
    // An ideal height other than the one set here last means the split was moved, so the kept
    // split starts again from the sizes before this message.
    if (m_kept.height < 0 || tree != m_kept.set)
    {
        int editorRow = 0, editorMin = 0;
        GetRowInfo(1, editorRow, editorMin);
        m_kept = Kept{m_last.cy, tree, editorRow, tree};
    }
    // Measured from the kept height, not the last one, so roundings don't add up. With 400 kept, a
    // tree row of 150 and an editor row of 240 needing 260, growing to 460 gives the tree 40 of
    // the 60, so 190; shrinking to 370 takes all 30 from it.
    const int change = cy - m_kept.height;
    const int needed = m_editor ? m_editor->get_height_withoutree() : 0;
    // A growth first gives the editor's row what it needs; the tree's row
    // takes the rest.
    const int share = m_kept.editor > needed ? change / 2
                      : change < 0           ? change
                                             : std::max(0, change - (needed - m_kept.editor));
    int treeRow = 0, treeMin = 0;
    GetRowInfo(0, treeRow, treeMin);
    m_kept.set = std::max(treeMin, m_kept.tree + share);
    SetRowInfo(0, m_kept.set, treeMin);
    m_last = SIZE{cx, cy};
    // SetRowInfo only records the wanted height; the base class's layout applies it.
    CSplitterWnd::OnSize(type, cx, cy);
}

// ----------------------------------------------------------- GPropertiesDockBar

GPropertiesDockBar::GPropertiesDockBar() = default;

GPropertiesDockBar::~GPropertiesDockBar()
{
    if (m_editor.GetSafeHwnd())
        m_editor.DestroyWindow();
    if (m_treeDialog.GetSafeHwnd())
        m_treeDialog.DestroyWindow();
    if (m_splitter.GetSafeHwnd())
        m_splitter.DestroyWindow();
}

BOOL GPropertiesDockBar::CreateBar(CWnd* frame, GDockBar* owner)
{
    return GDockBar::CreateBar(frame, owner, kRight, m_cellSize.cx + 2 * m_margin.cy,
                               2 * (m_cellSize.cy + m_margin.cy));
}

BOOL GPropertiesDockBar::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                                CWnd* parent, UINT id, CCreateContext* context)
{
    if (!GDockBar::Create(className, windowName, style, rect, parent, id, context))
        return FALSE;
    if (!m_treeDialog.Create(this))
        return FALSE;
    m_treeSize = WindowSizeOf(m_treeDialog);
    if (!m_editor.CreateEditorWindow(this))
        return FALSE;
    PropertiesEditor::set_editor(&m_editor);
    // Taken before the splitter stretches the editor, since LayoutBar needs its natural width to
    // choose the arrangement.
    m_editorSize = WindowSizeOf(m_editor);
    if (!m_splitter.create(this, &m_treeDialog, &m_editor))
        return FALSE;
    m_splitter.attach_panes();
    // Both dialogs are made hidden; the bar shows them wherever they sit.
    m_treeDialog.ShowWindow(SW_SHOW);
    m_editor.ShowWindow(SW_SHOW);
    m_splitter.RecalcLayout();
    setWidth(WindowSizeOf(m_splitter).cx + 2 * m_margin.cx);
    return TRUE;
}

SIZE GPropertiesDockBar::get_editor_size()
{
    return SIZE{m_editorSize.cx, m_editor.get_height_withoutree()};
}

void GPropertiesDockBar::LayoutBar(UINT type, int cx, int cy)
{
    if (type == SIZE_MINIMIZED || cx == 0 || cy == 0 || !m_splitter.GetSafeHwnd())
        return;
    if (cx < m_editorSize.cx + kSideBySideMargin)
    {
        m_splitter.attach_panes();
        m_splitter.ShowWindow(SW_SHOW);
    }
    else if (m_splitter.is_attached())
    {
        m_splitter.detach_panes(this);
        m_splitter.ShowWindow(SW_HIDE);
    }
    const CRect area = getInnerRect();
    if (m_splitter.is_attached())
    {
        MoveIfChanged(m_splitter, area);
        // Laid out even if the splitter did not move, because panes just attached would otherwise
        // keep their side-by-side positions.
        m_splitter.RecalcLayout();
        return;
    }
    // For an area from 0 to 700 and an editor 300 wide, the editor spans 396 to 700 and the tree
    // ends at 395.
    const int editorLeft = std::max(0, int(area.right - m_editorSize.cx - kPropertiesEditorExtra));
    MoveIfChanged(m_editor, CRect(editorLeft, area.top, area.right, area.bottom));
    MoveIfChanged(m_treeDialog, CRect(area.left, area.top,
                                      std::max(0, editorLeft - kPropertiesPaneGap), area.bottom));
}
