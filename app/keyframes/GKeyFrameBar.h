// The key-frame bar: a dock bar under the main frame holding the key-frame
// dialog, whose two tool bars, frame and key hints and scroll bar serve the
// key view of the property editor's current track.
#pragma once

#include "app/animation/GDockBar.h"
#include "app/module/Forward.h"
#include "gui/GIdler.h"
#include "gui/toolbars/GToolBar.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxdlg.h"

/// A text that shows what lies under the cursor in the watched window and
/// empties itself once the cursor has left it.
class GHintStatic : public CStatic, public GIdler
{
public:
    GHintStatic() : GIdler(false) {}
    void setWatched(CWnd* window);
    void idle() override;

private:
    CWnd* m_watched = nullptr;
};

class CKeyFrameDialog : public CDialog, public GIdler
{
public:
    CKeyFrameDialog();
    ~CKeyFrameDialog() override;

    /// Made from its template as a child of the bar, with the key view in
    /// the place of its placeholder; false when a part fails.
    BOOL Create(CWnd* bar);
    void idle() override {}

    CKeyFrameView* getView() const { return m_view; }
    GToolBarCtrl& getUpperBar() { return m_upperBar; }
    GToolBarCtrl& getLowerBar() { return m_lowerBar; }
    CScrollBar& getScrollBar() { return m_scrollBar; }
    GHintStatic& getFrameHint() { return m_frameHint; }
    GHintStatic& getKeyHint() { return m_keyHint; }
    /// Places the tool bars, hints, scroll bar and view in the dialog.
    void Layout(int margin);

protected:
    /// The bar takes no focus from the frame when it is made.
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// The tool bars' idle update asks the key view for its buttons' states.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    GToolBarCtrl m_upperBar;
    GToolBarCtrl m_lowerBar;
    CButtonsControl m_buttons;
    CScrollBar m_scrollBar;
    GHintStatic m_frameHint;
    GHintStatic m_keyHint;
    CKeyFrameView* m_view = nullptr;
};

class GKeyFrameBar : public GDockBar
{
public:
    GKeyFrameBar();
    ~GKeyFrameBar() override;

    using GDockBar::CreateBar;
    /// The bar at the bottom of `frame`, docked to what `owner` leaves.
    BOOL CreateBar(CWnd* frame, GDockBar* owner = nullptr);
    /// The window and its dialog; the bar is as high as the dialog and
    /// both margins.
    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;
    CKeyFrameDialog& getDialog() { return m_dialog; }
    /// The dialog fills the bar less the margins.
    void LayoutBar(UINT type, int cx, int cy) override;

private:
    CKeyFrameDialog m_dialog;
};
