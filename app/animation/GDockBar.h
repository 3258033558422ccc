// Strips along the edges of a frame: a dock bar takes its side's strip of
// what the bars before it left of the frame's client area when the frame
// lays out its bars (WM_SIZEPARENT), and lays out its own children.
#pragma once

#include "platform/mfc/afxwin.h"

class GDockBar : public CWnd
{
public:
    enum Side
    {
        Top = 0,
        Left = 1,
        Bottom = 2,
        Right = 3
    };
    /// The unit of the bars' rows and columns, and their border.
    static constexpr SIZE kUnit{24, 24};
    static constexpr SIZE kBorder{2, 2};

    GDockBar(Side side, int thickness);
    ~GDockBar() override;

    /// A visible child of `parent` after `previous` (null: the first).
    BOOL Create(CWnd* parent, UINT id, GDockBar* previous = nullptr);

    Side getSide() const { return m_side; }
    int getThickness() const { return m_thickness; }
    /// The strip's new thickness; the frame lays out again on its next pass.
    void setThickness(int thickness) { m_thickness = thickness; }
    /// Whether a visible bar takes its strip.
    bool takesSpace() const { return m_takesSpace; }
    void setTakesSpace(bool on) { m_takesSpace = on; }
    GDockBar* getPrevious() const { return m_previous; }
    /// Whether Create has made the window; sizes before that lay out nothing.
    bool isCreated() const { return m_created; }
    /// Whether the bar paints a raised edge (on by default).
    void setBorder(bool on) { m_border = on; }
    bool getBorder() const { return m_border; }
    /// The client area less the border on every side.
    CRect getInnerRect() const;

protected:
    /// Places the children in the bar; called on every size change once
    /// the window is made.
    virtual void Layout() {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Side m_side;
    int m_thickness;
    bool m_takesSpace = true;
    GDockBar* m_previous = nullptr;
    bool m_created = false;
    bool m_border = true;
};
