/*
 * Gives dialogs and property sheets thread-wide modality, templates from a chosen module and
 * per-control context help. DoModal holds a TrueModalMaker for the length of the modal loop. Help
 * requests end up as GV_HID_CONTROL_BASE plus a control id, whether they come from F1, the focus
 * or a hit test, and whatever isn't handled goes on to the framework. Modeless dialogs treat OK
 * and Cancel as the end of a tree label edit, so they close through OnClose instead.
 */
#include "gui/dialogs/GDialog.h"

#include "gui/GHelp.h"
#include "gui/GuiModule.h"
#include "gui/GuiResource.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxframe.h"
#include "platform/windows_ui.h"

#include <cstring>

namespace
{
const UINT kTreeEndEditLabelNow = 0x1100 + 22; // TVM_ENDEDITLABELNOW

// The comparison is exact and case-sensitive; if the class name can't be read, the buffer stays
// empty and no real class matches.
bool ClassIs(HWND hwnd, const char* name)
{
    char buffer[256] = {0};
    GetClassNameA(hwnd, buffer, sizeof buffer);
    return std::strcmp(buffer, name) == 0;
}

/// F1 on a control of `dialog`: places the help pop-up at the mouse when it
/// is over the control, else under the control's middle, and asks the dialog
/// for the control's help. False when the request is not for a control.
bool ShowControlHelp(CWnd* dialog, const HELPINFO* info)
{
    // A control without a positive id has no help id to derive, so the request is left to the
    // framework.
    if (!info || info->iContextType != HELPINFO_WINDOW || info->iCtrlId <= 0)
        return false;
    HWND control = static_cast<HWND>(info->hItemHandle);
    RECT r;
    if (!::IsWindow(control) || !::GetWindowRect(control, &r))
        return false;
    POINT at = info->MousePos;
    // For a control spanning 100 to 180 across with its bottom at 60, a mouse elsewhere puts the
    // pop-up at (140, 60).
    if (!::PtInRect(&r, at))
        at = POINT{(r.left + r.right) / 2, r.bottom};
    // The position goes first, because the command sent next is what asks for the help. Its LPARAM
    // is already filled in, so OnCommandHelpG doesn't replace it with the focused control.
    dialog->WinHelp(DWORD_PTR(DWORD(MAKELONG(WORD(at.x), WORD(at.y)))), HELP_SETPOPUP_POS);
    dialog->SendMessage(WM_COMMANDHELP, 0, LPARAM(GV_HID_CONTROL_BASE + info->iCtrlId));
    return true;
}
} // namespace

// ---- TrueModalMaker -----------------------------------------------------------------------

TrueModalMaker::TrueModalMaker()
{
    CWinThread* thread = AfxGetThread();
    CWnd* main = thread ? thread->GetMainWnd() : nullptr;
    if (!main || !main->m_hWnd)
        return;
    DWORD self = GetCurrentThreadId();
    for (HWND w = ::GetWindow(main->m_hWnd, GW_HWNDFIRST); w; w = ::GetWindow(w, GW_HWNDNEXT))
    {
        // Only windows that are enabled now are recorded, so one that was disabled earlier stays
        // disabled afterwards. This also lets guards nest: an inner one restores just what it
        // turned off itself. The dialog is created after the guard and so isn't caught by it.
        if (::IsWindowEnabled(w) && GetWindowThreadProcessId(w, nullptr) == self)
        {
            m_disabled.push_back(w);
            ::EnableWindow(w, FALSE);
        }
    }
}

TrueModalMaker::~TrueModalMaker()
{
    // A window may have been destroyed while the dialog ran, hence the check before enabling it.
    for (auto it = m_disabled.rbegin(); it != m_disabled.rend(); ++it)
        if (::IsWindow(*it))
            ::EnableWindow(*it, TRUE);
}

TrueModalMaker::TrueModalMaker(const TrueModalMaker& other) : m_disabled(other.m_disabled) {}

TrueModalMaker& TrueModalMaker::operator=(const TrueModalMaker& other)
{
    m_disabled = other.m_disabled;
    return *this;
}

// ---- GDialog ------------------------------------------------------------------------------

const type_info GDialog::gTypeInfo_("GDialog");

IMPLEMENT_DYNAMIC(GDialog, CDialog)

BEGIN_MESSAGE_MAP(GDialog, CDialog)
ON_WM_CLOSE()
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelpG)
ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTestG)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

GDialog::GDialog() = default;

GDialog::GDialog(const char* name, CWnd* parent) : CDialog(name, parent) {}

GDialog::GDialog(unsigned id, CWnd* parent) : CDialog(id, parent) {}

GDialog::GDialog(HINSTANCE module, const char* name, CWnd* parent) : CDialog(name, parent)
{
    init_module_based_dialog(module, name);
}

GDialog::GDialog(HINSTANCE module, unsigned id, CWnd* parent) : CDialog(id, parent)
{
    init_module_based_dialog(module, MAKEINTRESOURCE(id));
}

GDialog::~GDialog()
{
    // The window goes while the GDialog part still exists. Overrides in derived classes no longer
    // run at this point, so a class that needs them during destruction must destroy its window
    // earlier.
    if (m_hWnd)
        DestroyWindow();
}

void GDialog::init_module_based_dialog(HINSTANCE module, const char* name)
{
    // The framework's dialog takes the template and its initialisation
    // data from the given module, whatever the resource search order.
    m_module = module;
    m_hTemplateModule = module;
    // Only a numeric template doubles as the help id; a template given by name leaves m_nIDHelp
    // unchanged.
    if (IS_INTRESOURCE(name))
        m_nIDHelp = UINT(ULONG_PTR(name));
}

int GDialog::Create(CWnd* parent)
{
    return m_lpszTemplateName ? CDialog::Create(m_lpszTemplateName, parent) : 0;
}

int GDialog::Create(const char* name, CWnd* parent)
{
    return CDialog::Create(name, parent);
}

int GDialog::Create(unsigned id, CWnd* parent)
{
    m_nIDHelp = id;
    return CDialog::Create(id, parent);
}

int GDialog::Create(HINSTANCE module, CWnd* parent)
{
    // Needs a template from the constructor; without one the result is 0 and no module is
    // recorded.
    if (!m_lpszTemplateName)
        return 0;
    init_module_based_dialog(module, m_lpszTemplateName);
    return CDialog::Create(m_lpszTemplateName, parent);
}

int GDialog::Create(HINSTANCE module, unsigned id, CWnd* parent)
{
    // The module has to be recorded before the creation call, which takes the template from it.
    init_module_based_dialog(module, MAKEINTRESOURCE(id));
    return CDialog::Create(id, parent);
}

int GDialog::Create(HINSTANCE module, const char* name, CWnd* parent)
{
    init_module_based_dialog(module, name);
    return CDialog::Create(name, parent);
}

INT_PTR GDialog::DoModal()
{
    // The guard lives until the modal loop has returned, and its destructor re-enables the windows
    // even if an exception leaves the loop.
    TrueModalMaker maker;
    return CDialog::DoModal();
}

BOOL GDialog::PreTranslateMessage(MSG* msg)
{
    CFrameWnd* top = GetTopLevelFrame();
    // In help mode the message isn't translated here, so keys and clicks aren't consumed by dialog
    // navigation.
    if (top && top->m_bHelpMode)
        return FALSE;
    // The parent frames see the message first, from the nearest outwards; otherwise the dialog's
    // own key handling could swallow their accelerators.
    for (CFrameWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame())
        if (frame->PreTranslateMessage(msg))
            return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

INT_PTR GDialog::OnToolHitTest(CPoint point, TOOLINFOA* info) const
{
    // This size leaves out the structure's last reserved field, so older common controls accept it
    // too.
    if (info)
        info->cbSize = UINT(TTTOOLINFOA_V2_SIZE);
    return CDialog::OnToolHitTest(point, info);
}

bool GDialog::support_context_help() const
{
    return m_contextHelp || (m_hWnd && (GetExStyle() & WS_EX_CONTEXTHELP));
}

void* GDialog::cast_to_(const type_info& type) const
{
    // Matches the GDialog type alone. The result is a GDialog pointer held as void*, so it must be
    // cast back to exactly that type.
    return type == gTypeInfo_ ? const_cast<GDialog*>(this) : nullptr;
}

bool GDialog::end_label_edit(bool cancel)
{
    HWND focus = ::GetFocus();
    // A tree view edits a label in a child Edit control, so an edit is under way when the focus is
    // in an Edit whose parent is a tree inside this dialog. The return value tells whether one was
    // ended.
    if (!focus || !::IsChild(m_hWnd, focus) || !ClassIs(focus, "Edit"))
        return false;
    HWND tree = ::GetParent(focus);
    if (!tree || !ClassIs(tree, "SysTreeView32"))
        return false;
    ::SendMessageA(tree, kTreeEndEditLabelNow, WPARAM(cancel ? TRUE : FALSE), 0);
    return true;
}

void GDialog::OnOK()
{
    // In a modeless dialog Enter commits a label edit and otherwise does nothing; the dialog stays
    // open.
    if (IsModal())
        CDialog::OnOK();
    else
        end_label_edit(false);
}

void GDialog::OnCancel()
{
    if (IsModal())
        CDialog::OnCancel();
    else
        end_label_edit(true);
}

void GDialog::OnClose()
{
    // A modal dialog takes the default route to its cancel handling. A modeless one calls the base
    // OnCancel directly, since its own OnCancel would only end a label edit.
    if (IsModal())
        Default();
    else
        CDialog::OnCancel();
}

LRESULT GDialog::OnCommandHelpG(WPARAM wParam, LPARAM lParam)
{
    if (support_context_help())
    {
        GHelp::PointedWindow(m_hWnd);
        // A given help id is kept. Only a request without one falls back to the focus, and only
        // for a direct child with a positive id.
        if (lParam == 0)
        {
            HWND focus = ::GetFocus();
            if (focus && ::GetParent(focus) == m_hWnd && ::GetDlgCtrlID(focus) > 0)
                lParam = LPARAM(GV_HID_CONTROL_BASE + ::GetDlgCtrlID(focus));
        }
    }
    return OnCommandHelp(wParam, lParam);
}

LRESULT GDialog::OnHelpHitTestG(WPARAM wParam, LPARAM lParam)
{
    if (support_context_help())
    {
        GHelp::PointedWindow(m_hWnd);
        // The casts keep the sign of client coordinates: a low word of 0xFFFB is -5, not 65531.
        POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child;
             child = ::GetWindow(child, GW_HWNDNEXT))
        {
            // Hidden controls and those without a positive id, such as static labels with id -1,
            // are passed over. The search runs from the top of the z-order, so the frontmost
            // control wins where several overlap.
            if (!::IsWindowVisible(child) || ::GetDlgCtrlID(child) <= 0)
                continue;
            RECT r;
            ::GetWindowRect(child, &r);
            ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.left));
            ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.right));
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
                return LRESULT(GV_HID_CONTROL_BASE + ::GetDlgCtrlID(child));
        }
    }
    return OnHelpHitTest(wParam, lParam);
}

BOOL GDialog::OnHelpInfo(HELPINFO* info)
{
    if (support_context_help() && ShowControlHelp(this, info))
        return TRUE;
    return CDialog::OnHelpInfo(info);
}

// ---- GInputBoxDialog ----------------------------------------------------------------------

GInputBoxDialog::GInputBoxDialog(const char* caption, CWnd* parent)
    : GDialog(g_hGuiModule, unsigned(IDD_GV_INPUT_BOX), parent), m_caption(caption)
{
}

BOOL GInputBoxDialog::OnInitDialog()
{
    BOOL r = GDialog::OnInitDialog();
    SetWindowText(m_caption.c_str());
    return r;
}

void GInputBoxDialog::DoDataExchange(CDataExchange* dx)
{
    // The text box and m_text are exchanged in whichever direction dx asks for.
    GDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_GV_INPUT_TEXT, m_text);
}

// ---- GPropertySheet ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GPropertySheet, CPropertySheet)

GPropertySheet::GPropertySheet() = default;

GPropertySheet::GPropertySheet(unsigned captionId, CWnd* parent, unsigned startPage)
    : CPropertySheet(UINT(captionId), parent, startPage)
{
}

GPropertySheet::GPropertySheet(const char* caption, CWnd* parent, unsigned startPage)
    : CPropertySheet(caption, parent, startPage)
{
}

bool GPropertySheet::support_context_help() const
{
    return m_contextHelp || (m_hWnd && (GetExStyle() & WS_EX_CONTEXTHELP));
}

INT_PTR GPropertySheet::DoModal()
{
    TrueModalMaker maker;
    return CPropertySheet::DoModal();
}

// Handles a few messages ahead of the framework; all but an answered help request still reach the
// base class.
LRESULT GPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_NCCREATE:
    case WM_INITDIALOG: // also here: creation messages may pass before the sheet is attached
    {
        // The caption's question-mark button only with context help.
        LONG ex = ::GetWindowLongA(m_hWnd, GWL_EXSTYLE);
        ex = m_contextHelp ? (ex | WS_EX_CONTEXTHELP) : (ex & ~LONG(WS_EX_CONTEXTHELP));
        ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, ex);
        break;
    }
    case WM_HELP:
        if (support_context_help() &&
            ShowControlHelp(this, reinterpret_cast<const HELPINFO*>(lParam)))
            return TRUE;
        break;
    // Read before the base class handles the message, while the active page can still be asked
    // for; a negative index leaves the start page alone.
    case WM_DESTROY:
        // The next run opens on the page shown last.
        if (GetActiveIndex() >= 0)
            m_psh.nStartPage = UINT(GetActiveIndex());
        break;
    default:
        break;
    }
    return CPropertySheet::WindowProc(message, wParam, lParam);
}
