/*
 * Runs the layout chooser on its own copy of a LayoutStruct, m_layout, which the caller fills
 * before DoModal and reads after IDOK. A click on a layout button goes through OnCommand and
 * select_layout to RefreshPreview, which moves the view buttons over the panes of the new kind.
 * The view buttons hold the pane choices while the dialog is open; OnInitDialog copies them in
 * from m_layout and OnOK copies them back. The geometry of both the small drawings and the preview
 * comes from LayoutStruct::get_pane_rects.
 */
#include "app/frame/LayoutDialog.h"
#include "base/Check.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "base/GString.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/mfc/afxgdi.h"

namespace
{
// The position in this table is the layout kind, so the order must not change.
const UINT kLayoutButtonIds[LayoutStruct::kKinds] = {
    IDC_LAYOUT_KIND_0,  IDC_LAYOUT_KIND_1, IDC_LAYOUT_KIND_2,  IDC_LAYOUT_KIND_3,
    IDC_LAYOUT_KIND_4,  IDC_LAYOUT_KIND_5, IDC_LAYOUT_KIND_6,  IDC_LAYOUT_KIND_7,
    IDC_LAYOUT_KIND_8,  IDC_LAYOUT_KIND_9, IDC_LAYOUT_KIND_10, IDC_LAYOUT_KIND_11,
    IDC_LAYOUT_KIND_12, IDC_LAYOUT_KIND_13};
// In pane order: entry i is the button that RefreshPreview puts over pane i.
const UINT kViewTypeIds[CLayoutDialog::kViewTypeButtons] = {
    IDC_LAYOUT_VIEW_TOP, IDC_LAYOUT_VIEW_LEFT, IDC_LAYOUT_VIEW_RIGHT, IDC_LAYOUT_VIEW_USER};
/// The message box of an error with an OK button.
constexpr unsigned long kErrorOk = 0x405;
const COLORREF kPaneFill = RGB(128, 128, 128), kFrame = RGB(0, 0, 0),
               kSelection = RGB(255, 255, 255);
} // namespace

// ---------------------------------------------------------------- buttons

void LayoutButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect area(item->rcItem);
    dc->FillSolidRect(&area, ::GetSysColor(COLOR_BTNFACE));
    // The selected button gets a white frame two pixels thick. The area shrinks by one more pixel,
    // so its panes start 3 pixels from the edge instead of 2.
    if (selected)
    {
        dc->Draw3dRect(&area, kSelection, kSelection);
        CRect inner = area;
        inner.InflateRect(-1, -1);
        dc->Draw3dRect(&inner, kSelection, kSelection);
        area.InflateRect(-1, -1);
    }
    area.InflateRect(-2, -2);
    RECT panes[LayoutStruct::kMaxPanes];
    const int n = LayoutStruct::get_pane_rects(kind, area, panes);
    for (int i = 0; i < n; ++i)
    {
        CRect pane(panes[i]);
        dc->Draw3dRect(&pane, kFrame, kFrame);
        pane.InflateRect(-1, -1);
        dc->FillSolidRect(&pane, kPaneFill);
    }
}

BEGIN_MESSAGE_MAP(ViewTypeButton, CButton)
ON_MESSAGE(GFrameViewType::kChangedMessage, OnViewChanged)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

ViewTypeButton::ViewTypeButton() : m_view(this) {}

LRESULT ViewTypeButton::OnViewChanged(WPARAM, LPARAM)
{
    // The caption is not kept up by itself: it is set again whenever the changed message arrives,
    // as OnInitDialog also sends it.
    SetWindowText(m_view.GetString());
    return 0;
}

void ViewTypeButton::OnLButtonDown(UINT, CPoint point)
{
    // The menu is placed in screen coordinates. The base handler is not called, so the button
    // neither goes down nor reports a click.
    ClientToScreen(&point);
    m_view.CallPopUpMenu(point);
}

// ---------------------------------------------------------------- dialog

BEGIN_MESSAGE_MAP(CLayoutDialog, GDialog)
END_MESSAGE_MAP()

CLayoutDialog::CLayoutDialog(CWnd* parent) : GDialog(g_hAppModule, unsigned(IDD_LAYOUT), parent)
{
    // A LayoutStruct starts as the quad kind; the dialog starts as a single pane unless its caller
    // sets another kind.
    m_layout.kind = 0;
    for (int i = 0; i < LayoutStruct::kKinds; ++i)
        m_layoutButtons[i].kind = i;
}

UINT CLayoutDialog::LayoutButtonId(int index)
{
    return index >= 0 && index < LayoutStruct::kKinds ? kLayoutButtonIds[index] : 0;
}

void CLayoutDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    // The controls are attached on the first exchange only; later ones, such as the one that saves
    // on OK, just move the switches.
    if (!m_bound)
    {
        for (int i = 0; i < LayoutStruct::kKinds; ++i)
            DDX_Control(dx, int(kLayoutButtonIds[i]), m_layoutButtons[i]);
        for (int i = 0; i < kViewTypeButtons; ++i)
            DDX_Control(dx, int(kViewTypeIds[i]), m_viewTypeButtons[i]);
        m_bound = true;
    }
    DDX_Check(dx, IDC_LAYOUT_WINDOWS_CAPTION, m_windowsCaption);
    DDX_Check(dx, IDC_LAYOUT_TRACK_EDITOR, m_trackEditor);
    DDX_Check(dx, IDC_LAYOUT_ANIMATION_CONTROLS, m_animationControls);
    DDX_Check(dx, IDC_LAYOUT_PROPERTY_EDITOR, m_propertyEditor);
    DDX_Check(dx, IDC_LAYOUT_CREATION_TOOLBAR, m_creationToolbar);
    // Only when data goes to the controls: by then the buttons are attached and can be placed.
    if (!dx->m_bSaveAndValidate)
        RefreshPreview();
}

BOOL CLayoutDialog::OnInitDialog()
{
    // The preview area runs from the top left corner of the first view button to the bottom right
    // corner of the last one in the dialog resource. It has to be measured before the base call
    // below, because the first exchange already moves these buttons.
    CWnd* first = GetDlgItem(int(IDC_LAYOUT_VIEW_TOP));
    CWnd* last = GetDlgItem(int(IDC_LAYOUT_VIEW_USER));
    if (first && last)
    {
        CRect a, b;
        first->GetWindowRect(&a);
        last->GetWindowRect(&b);
        // MoveWindow places child windows in client coordinates of the dialog, so the screen
        // rectangles are converted.
        ScreenToClient(&a);
        ScreenToClient(&b);
        m_preview = CRect(a.left, a.top, b.right, b.bottom);
    }
    for (int i = 0; i < kViewTypeButtons; ++i)
        m_viewTypeButtons[i].view() = m_layout.panes[i];
    const BOOL result = GDialog::OnInitDialog();
    const GString user(g_hAppModule, IDS_LAYOUT_USER);
    // Comes after the base call, since a message can be sent only once the buttons have their
    // windows.
    for (ViewTypeButton& button : m_viewTypeButtons)
    {
        button.view().UpdateString(CString(user.c_str()));
        button.SendMessage(GFrameViewType::kChangedMessage, WPARAM(&button.view()), 0);
    }
    return result;
}

void CLayoutDialog::RefreshPreview()
{
    const int n = LayoutStruct::get_pane_count(m_layout.kind);
    RECT panes[LayoutStruct::kMaxPanes] = {};
    LayoutStruct::get_pane_rects(m_layout.kind, m_preview, panes);
    for (int i = 0; i < kViewTypeButtons; ++i)
    {
        ViewTypeButton& button = m_viewTypeButtons[i];
        // Not attached yet, so there is no window to move or show.
        if (!button.m_hWnd)
            continue;
        if (i < n)
        {
            button.MoveWindow(&panes[i]);
            button.ShowWindow(SW_SHOW);
        }
        else
            button.ShowWindow(SW_HIDE);
    }
    for (LayoutButton& button : m_layoutButtons)
    {
        const bool selected = button.kind == m_layout.kind;
        // Only buttons whose state changes are redrawn, at most the old and the new choice.
        if (selected != button.selected)
        {
            button.selected = selected;
            if (button.m_hWnd)
                button.Invalidate();
        }
    }
}

void CLayoutDialog::select_layout(int index)
{
    MRV_ENSURE(index >= 0 && index < LayoutStruct::kKinds);
    if (m_layoutButtons[index].kind == m_layout.kind)
        return;
    m_layout.kind = m_layoutButtons[index].kind;
    RefreshPreview();
}

BOOL CLayoutDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED)
        for (int i = 0; i < LayoutStruct::kKinds; ++i)
            if (kLayoutButtonIds[i] == id)
            {
                // The click is used up here; other commands, OK among them, go on to the base
                // class.
                select_layout(i);
                return TRUE;
            }
    return GDialog::OnCommand(wParam, lParam);
}

void CLayoutDialog::OnOK()
{
    // Only the panes in use are counted: with kind 0 a library choice left in a hidden button does
    // not matter. All four choices are stored below all the same.
    const int n = LayoutStruct::get_pane_count(m_layout.kind);
    int libraries = 0;
    for (int i = 0; i < n; ++i)
        libraries += m_viewTypeButtons[i].view().kind() == GFrameViewType::Library ? 1 : 0;
    if (libraries > 1)
    {
        const GString text(g_hAppModule, IDS_LAYOUT_ONE_LIBRARY);
        MsgBox::message_box(text.c_str(), kErrorOk);
        return;
    }
    for (int i = 0; i < kViewTypeButtons; ++i)
        m_layout.panes[i] = m_viewTypeButtons[i].view();
    // The switches are read and the dialog ends.
    CDialog::OnOK();
}
