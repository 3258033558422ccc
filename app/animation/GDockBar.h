// Bars docked to one side of their parent frame. A bar may name an owner
// bar; it then docks to the side of what the owner (and the owner's own
// chain) leaves of the parent's client area. A bar takes its thickness plus
// one pixel; the frame's layout pass (WM_SIZEPARENT) replaces the free area
// by what the chain leaves and moves the bar to its rectangle. Derived bars
// place their children in LayoutBar, which runs only once Create is done.
#pragma once

#include "platform/mfc/afxwin.h"

class GDockBar : public CWnd
{
    DECLARE_DYNCREATE(GDockBar)
    DECLARE_MESSAGE_MAP()
public:
    /// Flag bits: docked to the left or right side (else top or bottom),
    /// and to the right or bottom side (else left or top).
    static constexpr int kVertical = 1;
    static constexpr int kFarSide = 2;
    static constexpr int kTop = 0;
    static constexpr int kLeft = kVertical;
    static constexpr int kBottom = kFarSide;
    static constexpr int kRight = kVertical | kFarSide;

    /// The cell size and margin every bar starts with.
    static SIZE s_defaultCellSize;
    static SIZE s_defaultMargin;

    GDockBar();
    ~GDockBar() override;

    /// Stores the sizes, owner and flags, makes the window a visible child
    /// of `parent` and places it at its rectangle; FALSE when the window
    /// cannot be made.
    BOOL CreateBar(CWnd* parent, GDockBar* owner, int flags, int width, int height);
    /// The window, as the bar's class when none is given; the bar counts
    /// as created once it returns.
    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;

    /// What this bar and its owner chain leave of the parent's client area;
    /// false without owner and parent.
    bool ShrinkClientRect(CRect& rect, CWnd* parent) const;
    /// This bar's own rectangle in the parent; false without an area. The
    /// size across the bar follows the area.
    bool CalcBarRect(CRect& rect, CWnd* parent);

    bool isCreated() const { return m_created; }
    /// A bar that is not docked, or not visible, takes no room.
    bool isDocked() const { return m_docked; }
    void setDocked(bool docked) { m_docked = docked; }
    int getWidth() const { return m_width; }
    void setWidth(int width) { m_width = width; }
    int getHeight() const { return m_height; }
    void setHeight(int height) { m_height = height; }
    SIZE getCellSize() const { return m_cellSize; }
    SIZE getMargin() const { return m_margin; }
    GDockBar* getOwner() const { return m_owner; }
    int getFlags() const { return m_flags; }
    bool isVertical() const { return (m_flags & kVertical) != 0; }
    bool isFarSide() const { return (m_flags & kFarSide) != 0; }
    /// Whether the bar paints a raised edge (on by default).
    bool getBorder() const { return m_border; }
    void setBorder(bool on) { m_border = on; }
    /// The client area less the margin on every side.
    CRect getInnerRect() const;

    /// Places the children; runs after creation and on every resize once
    /// created (type as WM_SIZE's).
    virtual void LayoutBar(UINT type, int cx, int cy);

protected:
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;

    bool m_created = false;
    bool m_docked = true;
    int m_width = 0;
    int m_height = 0;
    SIZE m_cellSize;
    SIZE m_margin;
    GDockBar* m_owner = nullptr;
    int m_flags = kTop;
    bool m_border = true;
};
