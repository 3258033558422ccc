// The main frame's own bars: the top bar with three action tool bars, the
// bottom bar with the six status lines, the frame slider, the animator bar
// and the control panel (three rows expanded, one collapsed), and the left
// bar with the creation tool bar. The top and left bars scroll by dragging
// when their buttons do not fit. While the tool-bar manager has bars, the
// top and left bars are hidden; the bottom bar always stays.
#pragma once

#include "app/animation/CAnimatorBar.h"
#include "app/animation/GDockBar.h"
#include "app/animation/GFrameSlider.h"
#include "app/frame/ActionToolBar.h"
#include "app/frame/CreationToolBar.h"

#include <array>

/// Scrolling a bar by dragging: the movement allowed from `offset` (0 or
/// negative) when the buttons, `extent` long, lie in `inner` pixels.
int AllowedScroll(int offset, int movement, int inner, int extent);
/// Width of a tool-bar control's buttons.
int ButtonsWidth(CToolBarCtrl& ctrl);
int ButtonsHeight(CToolBarCtrl& ctrl);

/// A dock bar whose children scroll by dragging along it.
class GScrollingDockBar : public GDockBar
{
public:
    int getScrollOffset() const { return m_offset; }
    bool isDragging() const { return m_dragging; }
    int getExtent() const { return m_extent; }
    bool isScrollable() const;
    /// The mouse moved to `position` (along the bar) while dragging.
    void DragTo(int position);

protected:
    /// Lays the children out again at the bar's present size.
    void Relayout();
    /// The inner length along the bar.
    virtual int InnerLength() const = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    /// Shows the cursor of hovering or dragging.
    void ShowScrollCursor();

    int m_offset = 0;
    int m_extent = 0;
    bool m_dragging = false;
    int m_last = 0;
    /// Over a bar that scrolls, and while it is dragged (loaded on first use).
    HCURSOR m_hoverCursor = nullptr;
    HCURSOR m_dragCursor = nullptr;
};

class GMainToolBarTop : public GScrollingDockBar
{
public:
    using GDockBar::CreateBar;
    /// The bar at the top of `frame`, one cell and both margins high.
    BOOL CreateBar(CWnd* frame, GDockBar* owner = nullptr);
    /// The window and its three tool bars (the third left empty for the
    /// properties editor's commands).
    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;
    GActionToolBarCtrl& getToolBar(int index) { return m_bars[size_t(index)]; }
    void LayoutBar(UINT type, int cx, int cy) override;

protected:
    int InnerLength() const override { return getInnerRect().Width(); }
    /// A bar that goes takes its third tool bar from the editor.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::array<GActionToolBarCtrl, 3> m_bars;
};

class GMainToolBarBottom : public GDockBar
{
public:
    static constexpr UINT kControlPanelId = 113;
    static constexpr UINT kSliderId = 114;
    static constexpr int kStatusLines = 6;
    /// Rows of cells when expanded and when collapsed.
    static constexpr int kExpandedRows = 3;
    static constexpr int kCollapsedRows = 1;
    /// Widths of lines 2 to 5 in units.
    static constexpr int kLineUnits[kStatusLines] = {0, 0, 3, 3, 3, 4};
    static constexpr int kThumbUnits = 5;

    ~GMainToolBarBottom() override;

    using GDockBar::CreateBar;
    /// The bar at the bottom of `frame`, expanded.
    BOOL CreateBar(CWnd* frame, GDockBar* owner = nullptr);
    /// The window, its status lines, control panel, animator bar and frame
    /// slider.
    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;
    /// Three rows with the animation controls, or one row without; the
    /// frame lays out again.
    void set_expanded(bool expanded);
    bool is_expanded() const { return m_expanded; }
    /// Bars that follow this one's height (the properties and track bars).
    void addDependentBar(CWnd* bar) { m_dependents.push_back(bar); }

    CWnd& getStatusLine(int line) { return m_lines[size_t(line)]; }
    GFrameSlider& getFrameSlider() { return m_slider; }
    GActionToolBarCtrl& getControlPanel() { return m_controlPanel; }
    CAnimatorBar& getAnimatorBar() { return m_animator; }
    void LayoutBar(UINT type, int cx, int cy) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    /// The height of `rows` cells and both margins.
    int RowsHeight(int rows) const { return rows * m_cellSize.cy + 2 * m_margin.cy; }

    std::array<CWnd, kStatusLines> m_lines;
    GFrameSlider m_slider;
    GActionToolBarCtrl m_controlPanel;
    CAnimatorBar m_animator;
    bool m_expanded = true;
    std::vector<CWnd*> m_dependents;
};

class GMainToolBarLeft : public GScrollingDockBar
{
public:
    using GDockBar::CreateBar;
    /// The bar at the left of `frame`, one cell and both margins wide.
    BOOL CreateBar(CWnd* frame, GDockBar* owner = nullptr);
    /// The window and its creation tool bar.
    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;
    GCreationToolBarCtrl& getToolBar() { return m_bar; }
    void LayoutBar(UINT type, int cx, int cy) override;

protected:
    int InnerLength() const override { return getInnerRect().Height(); }

private:
    GCreationToolBarCtrl m_bar;
};
