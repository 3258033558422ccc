// Bars docked to one side of their parent frame. A bar may name an owner
// bar; it then docks to the side of what the owner (and the owner's own
// chain) leaves of the parent's client area. A bar takes its thickness plus
// one pixel; the frame's layout pass (WM_SIZEPARENT) replaces the free area
// by what the chain leaves and moves the bar to its rectangle. Derived bars
// place their children in LayoutBar, which runs only once Create is done.
//
// The frame's own bars are `GDockBar`s chained in creation order, each owned by the one before: the
// top bar with three action tool bars and the left bar with the creation control (both scrolled by
// dragging, hidden while the manager has bars), and the bottom bar with the six status lines of
// `MsgBox` (message, information, X, Y, Z, grid), the frame slider, the animator bar and the
// control panel: three rows (76 pixels and the bar's pixel) expanded, one (28) collapsed with the
// message and information lines halving the row; a status text set on another thread reaches its
// line through message 1361 on the GUI thread.
//
// The frame's bars and the skeleton-line and landscape bars take 16 x 15 pictures from bitmaps of
// our own (`app/res/*Toolbar.pix`, text pictures that the resource compiler takes wider than 256
// pixels for bitmaps), registered under their strings' ids and given to the buttons in the order of
// the actions found; the plant strip is an action strip, whose pictures
// `GActionToolBarLoader::ConvertActionStrips` gives, at the first build once any of its actions is
// known, to the actions it names (separators take none, "Button" one unused), before each action's
// first resource picture. A bar that scrolls shows cursor 14000, and 14001 while dragged.
//
// The editor's commands fill the top bar's third tool bar until the manager's "Object" bar takes
// them, and return to it when the manager goes; a top bar that goes takes its bar from the editor.
// The frame slider follows the global movie controller's frame and range through its call-backs: on
// its own thread at once, from a player thread through a posted message (the numbers atomic), and
// it stops listening when it goes. Actions still have no icons of their own, so the manager's bars
// show their texts.
//
// The dock bars (`GDockBar`) are strips along the frame's edges, each made by `CreateBar` (parent,
// owner, flags: bit 0 vertical, bit 1 the far side, width, height) with the cell size (24, 24) and
// margin (2, 2) every bar starts with. A bar takes its thickness and one pixel of what its owner
// chain leaves of the parent's client area (`ShrinkClientRect`, `CalcBarRect`); the frame's layout
// pass (WM_SIZEPARENT) replaces the free area by what the chain leaves and, when it places bars,
// moves the bar there; a hidden or undocked bar takes nothing.
//
// The main frame keeps its chain (top, bottom, left, properties, key-frame bar) first among its
// children, so the tool-bar manager's docked rows take theirs from what the chain leaves. The
// status area, the top and left bars, the property dock bar and the key-frame bar are built on it
// and lay out their children in `LayoutBar`, on every size change once the window is made. The main
// frame makes the key-frame bar (`GKeyFrameBar`) under itself as its track-bar window; the scene
// window's top layout takes it into the pane it keeps for the track bar (`GSplitterFrame`, like the
// property dock bar) and gives it back when it closes.
//
// The bar holds the key-frame dialog (template 14175): two tool bars (14072, 14073) whose buttons
// go to the key view, two hints that empty themselves once the cursor leaves the view, and the
// scroll bar that the key view takes as its own horizontal bar (`CScrollView::GetScrollBarCtrl`).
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
