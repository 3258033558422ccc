/*
 * Puts the key-frame dialog into a dock bar and passes its input on to the key view. The bar
 * creates the dialog, derives its own size from it and lays it out again whenever the bar is laid
 * out. The dialog swaps a placeholder for the view, builds two tool bars and hands scroll bar,
 * hints and buttons to the view through start(). Button commands, button states and scrolling are
 * then answered by the view, while the hints clear themselves in idle time.
 */
#include "app/keyframes/GKeyFrameBar.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/keyframes/CKeyFrameView.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/windows_ui.h"

namespace
{
/// The pictures of the tool bars' buttons.
constexpr SIZE kKeyFrameBarPicture{16, 15};

// The picture sizes are set before the bar is created and its buttons are loaded. False when
// either step fails.
bool MakeKeyFrameToolBar(GToolBarCtrl& bar, CWnd* dialog, UINT placeholder, const char* name,
                         unsigned resource)
{
    bar.getLoader()->setSizes(kKeyFrameBarPicture, SIZE{0, 0});
    return bar.Create(dialog, placeholder) &&
           bar.getLoader()->LoadToolBar(g_hAppModule, GString(name), resource);
}

/// A child's rectangle in its parent's client coordinates.
CRect KeyFrameChildRect(CWnd& child, CWnd& parent)
{
    CRect r;
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}
} // namespace

// Idle calls are switched on only while there is a window to watch; null stops them.
void GHintStatic::setWatched(CWnd* window)
{
    m_watched = window;
    allow_idle(window != nullptr);
}

void GHintStatic::idle()
{
    if (!GetSafeHwnd() || !m_watched || !m_watched->GetSafeHwnd())
        return;
    // Cursor position and window rectangle are both in screen coordinates, so they compare without
    // conversion.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    CRect watched;
    m_watched->GetWindowRect(&watched);
    if (watched.PtInRect(cursor))
        return;
    CString text;
    GetWindowText(text);
    // An empty text is not set again, which spares a repaint on each idle pass.
    if (!text.IsEmpty())
        SetWindowText("");
}

CKeyFrameDialog::CKeyFrameDialog() : CDialog(UINT(IDD_KEY_FRAME)), GIdler(false) {}

CKeyFrameDialog::~CKeyFrameDialog()
{
    // The windows go first, so the view object is deleted only after the dialog's window has been
    // destroyed.
    if (GetSafeHwnd())
        DestroyWindow();
    delete m_view;
}

// The steps build on each other: controls are attached once the template's window exists, and the
// view starts once all its partners are there. FALSE leaves the parts made so far in place for the
// destructor.
BOOL CKeyFrameDialog::Create(CWnd* bar)
{
    m_hTemplateModule = g_hAppModule;
    if (!CDialog::Create(UINT(IDD_KEY_FRAME), bar))
        return FALSE;
    if (!m_scrollBar.SubclassDlgItem(IDC_KF_SCROLL, this) ||
        !m_frameHint.SubclassDlgItem(IDC_KF_FRAME_HINT, this) ||
        !m_keyHint.SubclassDlgItem(IDC_KF_KEY_HINT, this))
        return FALSE;
    CWnd* placeholder = GetDlgItem(IDC_KF_VIEW);
    if (!placeholder)
        return FALSE;
    // The rectangle has to be read before the placeholder is destroyed. Its id is then free for
    // the view, which takes it over.
    const CRect viewRect = KeyFrameChildRect(*placeholder, *this);
    placeholder->DestroyWindow();
    m_view = new CKeyFrameView;
    if (!m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, viewRect, this, IDC_KF_VIEW))
        return FALSE;
    if (!MakeKeyFrameToolBar(m_upperBar, this, IDC_KF_UP_TOOLBAR, "KFCtrlUpToolbar",
                             IDR_KF_UP_TOOLBAR) ||
        !MakeKeyFrameToolBar(m_lowerBar, this, IDC_KF_DOWN_TOOLBAR, "KFCtrlDownToolbar",
                             IDR_KF_DOWN_TOOLBAR))
        return FALSE;
    m_upperBar.SentMessagesTo(this);
    m_lowerBar.SentMessagesTo(this);
    // Keeps the two bars from being added twice if Create runs again.
    if (m_buttons.getCount() == 0)
    {
        m_buttons.AddControl(&m_upperBar);
        m_buttons.AddControl(&m_lowerBar);
    }
    m_view->start(&m_scrollBar, &m_frameHint, &m_keyHint, &m_buttons);
    m_frameHint.setWatched(m_view);
    m_keyHint.setWatched(m_view);
    return TRUE;
}

BOOL CKeyFrameDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    return FALSE;
}

BOOL CKeyFrameDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A negative index means the bar has no button with this id. Ids found on neither bar go to
    // the base class.
    const UINT id = LOWORD(wParam);
    // The tool bars' buttons are the key view's commands.
    for (GToolBarCtrl* bar : {&m_upperBar, &m_lowerBar})
        if (m_view && bar->GetSafeHwnd() && int(bar->CommandToIndex(id)) >= 0)
        {
            m_view->SendMessage(WM_COMMAND, WPARAM(id), 0);
            return TRUE;
        }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CKeyFrameDialog::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // Answered here, the update agrees with the view's own, whichever of the
    // two runs last in an idle pass.
    int checked = -1;
    bool enabled = false;
    // With `handlerInfo` set, MFC is only asking who would handle the command, so that query goes
    // to the base class. `checked` stays at -1 for a button without a check state, and the mark is
    // then left alone.
    if (code == CN_UPDATE_COMMAND_UI && extra && !handlerInfo && m_view &&
        m_view->buttonState(id, &checked, &enabled))
    {
        auto* ui = static_cast<CCmdUI*>(extra);
        ui->Enable(enabled);
        if (checked >= 0)
            ui->SetCheck(checked);
        return TRUE;
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

LRESULT CKeyFrameDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A scroll bar control sends its own window handle in lParam, which tells it from other
    // sources of WM_HSCROLL.
    if (message == WM_HSCROLL && m_view && HWND(lParam) == m_scrollBar.GetSafeHwnd())
        return m_view->SendMessage(WM_HSCROLL, wParam, lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

// Tool bars stand in a left column, hints fill the gap beside the lower bar, and view and scroll
// bar take the rest. With margin 4, an upper bar 200 wide and a lower one 120 wide, the bars end
// at 204 and 124, the hints start at 125 with width 79, and the view starts at 209. The minimum of
// 1 keeps sizes positive in a narrow window.
void CKeyFrameDialog::Layout(int margin)
{
    if (!GetSafeHwnd() || !m_view || !m_upperBar.GetSafeHwnd() || !m_lowerBar.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    CRect upper = KeyFrameChildRect(m_upperBar, *this),
          lower = KeyFrameChildRect(m_lowerBar, *this);
    CRect buttons;
    for (GToolBarCtrl* bar : {&m_upperBar, &m_lowerBar})
    {
        // A reference, so the new rectangles are what the hint and view positions below are
        // computed from.
        CRect& r = bar == &m_upperBar ? upper : lower;
        bar->GetRectForAllBars(buttons);
        r = CRect(margin, r.top, margin + buttons.Width(), r.bottom);
        bar->MoveWindow(&r);
    }
    for (GHintStatic* hint : {&m_frameHint, &m_keyHint})
    {
        CRect r = KeyFrameChildRect(*hint, *this);
        hint->MoveWindow(lower.right + 1, r.top, std::max(1L, long(upper.right - lower.right - 1)),
                         r.Height());
    }
    CRect bar = KeyFrameChildRect(m_scrollBar, *this);
    const int left = upper.right + margin + 1;
    m_scrollBar.MoveWindow(left, bar.top, std::max(1, int(client.right - left)), bar.Height());
    m_view->MoveWindow(left, 0, std::max(1, int(client.right - left)),
                       std::max(1L, long(bar.top - 1)));
}

GKeyFrameBar::GKeyFrameBar() = default;

GKeyFrameBar::~GKeyFrameBar()
{
    if (m_dialog.GetSafeHwnd())
        m_dialog.DestroyWindow();
}

BOOL GKeyFrameBar::CreateBar(CWnd* frame, GDockBar* owner)
{
    return GDockBar::CreateBar(frame, owner, kBottom, getWidth(), getHeight());
}

BOOL GKeyFrameBar::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, CCreateContext* context)
{
    if (!GDockBar::Create(className, windowName, style, rect, parent, id, context) ||
        !m_dialog.Create(this))
        return FALSE;
    // The dialog still has its template size here; a later layout would have replaced it. A dialog
    // 90 high with a vertical margin of 2 makes the bar 94 high.
    CRect dialog;
    m_dialog.GetWindowRect(&dialog);
    setWidth(dialog.Width() + 2 * m_margin.cx);
    setHeight(dialog.Height() + 2 * m_margin.cy);
    m_dialog.ShowWindow(SW_SHOW);
    return TRUE;
}

void GKeyFrameBar::LayoutBar(UINT, int, int)
{
    if (!m_dialog.GetSafeHwnd())
        return;
    const CRect inner = getInnerRect();
    // Move first: Layout reads the dialog's new client rectangle.
    m_dialog.MoveWindow(&inner);
    m_dialog.Layout(m_margin.cx);
}
