// View-port frames: MDI children that may drop their window caption. A
// frame without caption draws a thin bevelled border of its own and is
// moved by the small caption its view draws (GMRVView).
//
// Frames derive from `GChildFrame`: without a caption they draw a bevelled border in the named
// colours of "WorldViewPort_Border", hit-test a 3-pixel band with 23-pixel corners, and move by the
// view's in-view caption, never past the MDI client.
#pragma once

#include "gui/GIdler.h"
#include "platform/mfc/afxframe.h"

class GChildFrame : public CMDIChildWnd, public GIdler
{
    DECLARE_DYNCREATE(GChildFrame)
    DECLARE_MESSAGE_MAP()
public:
    GChildFrame();
    ~GChildFrame() override;

    /// New frames get a caption when set.
    static void SetCreateWithCaption(int on);
    static int IsCreateWithCaption();

    /// Neither minimised nor maximised, and no caption style.
    bool WithOutCaption() const;
    void SetCaptionStyle(int withCaption);

    // Moving the frame by the in-view caption (screen coordinates).
    virtual int StartDraging(CPoint point);
    virtual void DuringDrag(CPoint point);
    virtual void StopDraging();
    bool IsDragging() const { return m_dragging; }

    virtual void GetCaptionText(CString& text);
    virtual COLORREF GetCaptionColor();
    virtual int CallCaptionPopUpMenu(CPoint point);
    virtual int OnCaptionDoubleClick(unsigned flags, CPoint point);

    void idle() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    /// The hit code of a frame without caption (window rectangle and point
    /// in screen coordinates).
    static LRESULT BorderHitTest(const RECT& window, POINT point);
    /// The border colour: 0 inactive, 1 active, 2 animation, 4 manual keys.
    static COLORREF BorderColor(int index);
    /// The three shades of the border: full, three quarters, half.
    static void BorderShades(COLORREF c, COLORREF& threeQuarters, COLORREF& half);
    /// Whether animation and manual-key modes are on (set by the
    /// application).
    static void SetModes(bool animation, bool manualKeys);

protected:
    void OnNcRButtonDown(UINT hitTest, CPoint point);
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    void OnNcPaint();
    LRESULT OnNcHitTest(CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnCaption();

private:
    void PaintBorder();
    bool IsActiveChild() const;

    bool m_dragging = false;
    CRect m_limit;
    CPoint m_last;
    bool m_paintedActive = false;
    bool m_paintedAnimation = false;
    bool m_paintedManual = false;
};
