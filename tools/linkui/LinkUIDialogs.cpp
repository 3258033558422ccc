/*
 * Implements four modal dialogs that carry values between their public members and their controls.
 * The caller sets the members, runs DoModal and reads them back after IDOK; a choice from a list
 * comes back as an index into the vector given to the constructor. LoginDialog also acts on OK: it
 * opens the session it was lent and closes only when that worked, or with IDABORT when another
 * LinkUI took over.
 */
#include "tools/linkui/LinkUIDialogs.h"

#include "gui/GLongTask.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/commctrl.h"
#include "tools/linkui/LinkUIResource.h"
#include "tools/linkui/LinkUIWindow.h"

namespace
{
constexpr const char* kSection = "Log-in";
constexpr const char* kHostEntry = "Server";
constexpr const char* kSessionEntry = "Session";
constexpr int kMostFrame = 1000000;
constexpr int kMostSide = 32768;
/// Message-box flags: caption "Error" with the stop icon.
constexpr unsigned long kErrorBox = 1;
} // namespace

BOOL ControlTip(NMHDR* notice, LRESULT* result, std::string& tip)
{
    auto* text = reinterpret_cast<TOOLTIPTEXTA*>(notice);
    UINT_PTR id = notice->idFrom;
    // The notice may carry the control's window handle in place of its id, and the string table is
    // looked up by id.
    if (text->uFlags & TTF_IDISHWND)
        id = UINT_PTR(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
    CString loaded;
    if (id == 0 || !loaded.LoadString(UINT(id)))
        return FALSE;
    // The notice keeps only a pointer to the text, so the string must outlive this call. That is
    // why the caller passes in a member and not a local.
    tip = LPCSTR(loaded);
    text->lpszText = tip.data();
    *result = 0;
    return TRUE;
}

// ---- the log-in ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(LoginDialog, GDialog)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

LoginDialog::LoginDialog(linkui::LinkSession& session, CWnd* parent)
    : GDialog(IDD_LINKUI_LOGIN, parent), m_link(session)
{
    RegistryManager& settings = RegistryManager::get();
    // Starts from the host and session of the last successful log-in, or from the link's defaults
    // when none was stored.
    m_host = settings.GetProfileString(kSection, kHostEntry, comm::kLinkAddress);
    m_session = settings.GetProfileString(kSection, kSessionEntry, comm::kApplicationSessionName);
}

void LoginDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_LOGIN_HOST, m_host);
    DDX_Text(dx, IDC_LOGIN_SESSION, m_session);
    DDX_Text(dx, IDC_LOGIN_PASSWORD, m_password);
}

BOOL LoginDialog::OnInitDialog()
{
    GDialog::OnInitDialog();
    EnableToolTips(TRUE);
    // The password is what a person types first when the rest is known.
    const bool known = !m_host.IsEmpty() && !m_session.IsEmpty();
    if (CWnd* first = GetDlgItem(known ? IDC_LOGIN_PASSWORD : IDC_LOGIN_HOST))
    {
        // FALSE tells the framework that the focus is already set; with TRUE it would move it to
        // the first control in the tab order.
        GotoDlgCtrl(first);
        return FALSE;
    }
    return TRUE;
}

void LoginDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    GWaitCursor wait;
    // The session is opened on the dialog's own thread, so the dialog answers nothing until the
    // call returns. The return code is read right after it, while it still belongs to this
    // attempt.
    const linkui::Outcome opened =
        m_link.Open(LPCSTR(m_host), LPCSTR(m_session), LPCSTR(m_password));
    // The session's window is another LinkUI's: that one comes to the front.
    if (!opened.ok && m_link.LastReturnCode() == comm::kUIAlreadyAttached &&
        LinkUIWindow::RaiseRunning(LPCSTR(m_session), LPCSTR(m_host)))
    {
        // InitInstance takes IDABORT as a quiet end: no window and no error status.
        EndDialog(IDABORT);
        return;
    }
    if (!opened.ok)
    {
        MsgBox::message_box(opened.text.c_str(), kErrorBox);
        // The base OnOK is not reached, so the dialog stays open with the host and session as
        // typed.
        GotoDlgCtrl(GetDlgItem(IDC_LOGIN_PASSWORD));
        return;
    }
    RegistryManager& settings = RegistryManager::get();
    // Stored only after success, so a mistyped host does not become the next default. The password
    // is not stored.
    settings.WriteProfileString(kSection, kHostEntry, LPCSTR(m_host));
    settings.WriteProfileString(kSection, kSessionEntry, LPCSTR(m_session));
    // The window follows: the log-in's end is not the program's.
    if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd == this)
        thread->m_pMainWnd = nullptr;
    GDialog::OnOK();
}

BOOL LoginDialog::OnToolTipText(UINT, NMHDR* notice, LRESULT* result)
{
    return ControlTip(notice, result, m_tip);
}

// ---- copy to ------------------------------------------------------------------------------

CopyDialog::CopyDialog(const std::string& what, std::vector<linkui::SessionClient> targets,
                       CWnd* parent)
    : GDialog(IDD_LINKUI_COPY, parent), m_what(what), m_targets(std::move(targets))
{
}

void CopyDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_COPY_TARGETS, m_list);
    // The index is -1 when no target is selected, which OnCopy checks for.
    DDX_LBIndex(dx, IDC_COPY_TARGETS, m_target);
}

BOOL CopyDialog::OnInitDialog()
{
    // The targets go in by control id because m_list is attached only in the base call, and before
    // that call because it also selects the entry m_target. The box must not sort its entries, or
    // the index would no longer be a place in m_targets.
    SetDlgItemText(IDC_COPY_WHAT, m_what.c_str());
    for (const linkui::SessionClient& c : m_targets)
        ::SendDlgItemMessageA(m_hWnd, IDC_COPY_TARGETS, LB_ADDSTRING, 0,
                              LPARAM((c.name + " on " + c.computer).c_str()));
    GDialog::OnInitDialog();
    GotoDlgCtrl(&m_list);
    return FALSE;
}

// ---- render --------------------------------------------------------------------------------

RenderDialog::RenderDialog(std::vector<CameraChoice> cameras, CWnd* parent)
    : GDialog(IDD_LINKUI_RENDER, parent), m_cameras(std::move(cameras))
{
}

void RenderDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_CBIndex(dx, IDC_RENDER_CAMERA, m_camera);
    DDX_Text(dx, IDC_RENDER_FRAME, m_frame);
    // Each range check directly follows its field, since it reports on the control exchanged last.
    // A value outside the range keeps the dialog open: 1000000 passes, 1000001 does not. Frames
    // may be negative.
    DDV_MinMaxInt(dx, m_frame, -kMostFrame, kMostFrame);
    DDX_Text(dx, IDC_RENDER_WIDTH, m_width);
    DDV_MinMaxInt(dx, m_width, 1, kMostSide);
    DDX_Text(dx, IDC_RENDER_HEIGHT, m_height);
    DDV_MinMaxInt(dx, m_height, 1, kMostSide);
    DDX_CBIndex(dx, IDC_RENDER_KIND, m_kind);
}

BOOL RenderDialog::OnInitDialog()
{
    // The lists are filled before the fields take the values.
    for (const CameraChoice& c : m_cameras)
        ::SendDlgItemMessageA(m_hWnd, IDC_RENDER_CAMERA, CB_ADDSTRING, 0,
                              LPARAM((c.owner.name + ": " + c.camera.name).c_str()));
    // LinkUIWindow::OnRender casts the chosen index straight to RenderKind, so this order has to
    // match the values of the enum.
    for (linkui::RenderKind kind :
         {linkui::RenderKind::kDepth, linkui::RenderKind::kDepthWithShadows,
          linkui::RenderKind::kCoverage})
        ::SendDlgItemMessageA(m_hWnd, IDC_RENDER_KIND, CB_ADDSTRING, 0,
                              LPARAM(linkui::RenderKindText(kind)));
    GDialog::OnInitDialog();
    GotoDlgCtrl(GetDlgItem(IDC_RENDER_CAMERA));
    return FALSE;
}

// ---- key frame -----------------------------------------------------------------------------

KeyFrameDialog::KeyFrameDialog(const std::string& what, CWnd* parent)
    : GDialog(IDD_LINKUI_KEY, parent), m_what(what)
{
}

void KeyFrameDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_KEY_FRAME_NUMBER, m_frame);
    // Same limits as the frame of a rendering, negative numbers included.
    DDV_MinMaxInt(dx, m_frame, -kMostFrame, kMostFrame);
}

BOOL KeyFrameDialog::OnInitDialog()
{
    SetDlgItemText(IDC_KEY_WHAT, m_what.c_str());
    GDialog::OnInitDialog();
    GotoDlgCtrl(GetDlgItem(IDC_KEY_FRAME_NUMBER));
    return FALSE;
}
