// The layout chooser ("Customize Layout...", dialog 14022): fourteen
// buttons that draw their layout kinds, four buttons over a preview of the
// chosen kind that say and choose what each pane shows, and the switches
// of the tool areas.
#pragma once

#include "app/frame/LayoutStruct.h"
#include "gui/dialogs/GDialog.h"
#include "platform/mfc/afxctrl.h"

/// An owner-drawn button that draws the panes of its layout kind.
class LayoutButton : public CButton
{
public:
    int kind = 0;
    bool selected = false;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
};

/// A button over a pane of the preview; a click chooses what it shows.
class ViewTypeButton : public CButton
{
public:
    ViewTypeButton();
    GFrameViewType& view() { return m_view; }

protected:
    LRESULT OnViewChanged(WPARAM wParam, LPARAM lParam);
    void OnLButtonDown(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    GFrameViewType m_view;
};

class CLayoutDialog : public GDialog
{
public:
    static constexpr int kViewTypeButtons = LayoutStruct::kMaxPanes;

    explicit CLayoutDialog(CWnd* parent = nullptr);

    int m_trackEditor = 0;
    int m_windowsCaption = 0;
    int m_animationControls = 0;
    int m_propertyEditor = 0;
    int m_creationToolbar = 0;
    LayoutButton m_layoutButtons[LayoutStruct::kKinds];
    ViewTypeButton m_viewTypeButtons[kViewTypeButtons];
    LayoutStruct m_layout;
    CRect m_preview{0, 0, 0, 0};

    /// The kind of layout button `index` becomes the dialog's.
    void select_layout(int index);
    /// The control id of layout button `index`.
    static UINT LayoutButtonId(int index);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    /// At most one of the used panes may show the library.
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void RefreshPreview();

    DECLARE_MESSAGE_MAP()

private:
    bool m_bound = false;
};
