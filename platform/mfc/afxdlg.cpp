/*
 * Moves values between dialog controls and variables, checks them, and creates and runs dialog
 * windows, modal or modeless. Both kinds pass through CreateDlgIndirect; the WM_INITDIALOG that
 * follows reaches HandleInitDialog, then AfxDlgProc through Default, then OnInitDialog, which
 * loads the controls with UpdateData(FALSE). OnOK runs the same exchange in the other direction
 * and ends the dialog only when it succeeds. The exchange functions share a CDataExchange that
 * remembers the last prepared control, so a check must directly follow the transfer of the value
 * it checks. A rejected value leaves the exchange by exception, after the prompt has been shown.
 */
#include "platform/mfc/afximpl.h"

#include "platform/mfc/afxdlg.h"
#include "platform/mfc/afxgdi.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

// ---- data exchange --------------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog), m_hWndLastControl(nullptr),
      m_bEditLastControl(FALSE)
{
}

// Both fields change only once the control is found. The edit flag is cleared here so that a list
// or button prepared after an edit is not sent edit messages by Fail or DDV_MaxChars.
HWND CDataExchange::PrepareCtrl(int id)
{
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    if (!control)
        AfxThrowNotSupportedException();
    m_hWndLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND control = PrepareCtrl(id);
    // Must come after PrepareCtrl, which resets the flag.
    m_bEditLastControl = TRUE;
    return control;
}

// Never returns, so callers need no return after it and whatever they assign further down keeps
// its old value. When loading it throws without moving the focus.
void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_hWndLastControl)
    {
        // Back to the control in error, its text selected.
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

namespace
{
// The length is asked for first to size the buffer, and the + 1 makes room for the terminating
// null. The string is then cut to the count really copied, which may be smaller than the length
// announced.
CString TextOf(HWND control)
{
    CString text;
    int n = ::GetWindowTextLengthA(control);
    int got = ::GetWindowTextA(control, text.GetBuffer(n), n + 1);
    text.ReleaseBuffer(got < 0 ? 0 : got);
    return text;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

/// A whole number: blanks, an optional sign, digits, blanks; within [min, max].
bool ParseInteger(const char* text, long long min, long long max, long long* value)
{
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    // The sign is consumed here and applied after the digits. " -12 " gives negative = true, v =
    // 12 and s = -12, which an int accepts and a BYTE (0 to 255) refuses.
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    // At least one digit is required, so an empty text, blanks alone or a lone sign fail.
    if (*p < '0' || *p > '9')
        return false;
    unsigned long long v = 0;
    while (*p >= '0' && *p <= '9')
    {
        v = v * 10 + unsigned(*p++ - '0');
        if (v > (1ull << 62))
            return false;
    }
    while (IsBlank(*p))
        ++p;
    // Anything left after the trailing blanks rejects the whole text: "12abc" or "1,000" is an
    // error, not 12 or 1. The output is written only after this and the range test.
    if (*p)
        return false;
    long long s = negative ? -(long long)v : (long long)v;
    if (s < min || s > max)
        return false;
    *value = s;
    return true;
}

/// A real number in the C library's syntax, finite, with blanks around it.
bool ParseReal(const char* text, double* value)
{
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    if (!*p)
        return false;
    char* end = nullptr;
    errno = 0;
    double v = strtod(p, &end);
    // end == p means strtod found no number. The finite test refuses "inf" and "nan", which strtod
    // accepts, and also "1e999", which it turns into infinity.
    if (end == p || !std::isfinite(v))
        return false;
    while (IsBlank(*end))
        ++end;
    if (*end)
        return false;
    *value = v;
    return true;
}

// Shared by the integer DDX_Text overloads, which supply the limits of their type and the prompt.
// The control is prepared in both directions, because a DDV_ call that follows relies on it when
// loading as well as when saving.
template <class T>
void TextInteger(CDataExchange* dx, int id, T& value, long long min, long long max, UINT prompt)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
    {
        CString text = TextOf(control);
        long long v = 0;
        if (!ParseInteger(text, min, max, &v))
        {
            // The prompt comes before Fail because Fail throws, and so that the focus Fail sets is
            // not taken by the box.
            AfxMessageBox(prompt);
            dx->Fail();
        }
        value = T(v);
    }
    else
    {
        char text[32];
        // A negative lower limit marks a signed type. Unsigned ones use %llu, so a UINT of
        // 4000000000 is shown as such.
        if (min < 0)
            snprintf(text, sizeof text, "%lld", (long long)value);
        else
            snprintf(text, sizeof text, "%llu", (unsigned long long)value);
        AfxSetWindowText(control, text);
    }
}

// Loading writes at most `digits` significant digits in %g form, so large or tiny values appear
// with an exponent: 1234567 at 6 digits becomes "1.23457e+06".
void TextReal(CDataExchange* dx, int id, double& value, int digits)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
    {
        CString text = TextOf(control);
        double v = 0;
        if (!ParseReal(text, &v))
        {
            AfxMessageBox(AFX_IDP_PARSE_REAL);
            dx->Fail();
        }
        value = v;
    }
    else
    {
        char text[64];
        snprintf(text, sizeof text, "%.*g", digits, value);
        AfxSetWindowText(control, text);
    }
}

// The prompt id serves twice: as the string whose two placeholders take the limits, and as the
// help id of the box.
[[noreturn]] void FailRange(CDataExchange* dx, UINT prompt, const char* min, const char* max)
{
    CString text;
    AfxFormatString2(text, prompt, min, max);
    AfxMessageBox(text, MB_ICONEXCLAMATION, prompt);
    dx->Fail();
}

// Both limits are inclusive, and nothing is checked when loading, so a member outside its range
// can still be displayed. T decides how the limits are printed in the prompt.
template <class T> void CheckInteger(CDataExchange* dx, T value, T min, T max)
{
    if (!dx->m_bSaveAndValidate || (value >= min && value <= max))
        return;
    char a[32], b[32];
    if (std::is_signed_v<T>)
    {
        snprintf(a, sizeof a, "%lld", (long long)min);
        snprintf(b, sizeof b, "%lld", (long long)max);
    }
    else
    {
        snprintf(a, sizeof a, "%llu", (unsigned long long)min);
        snprintf(b, sizeof b, "%llu", (unsigned long long)max);
    }
    FailRange(dx, AFX_IDP_PARSE_INT_RANGE, a, b);
}

void CheckReal(CDataExchange* dx, double value, double min, double max, int digits)
{
    // Written as "inside, so return" rather than "outside, so fail": a NaN compares false with
    // both limits and is therefore refused.
    if (!dx->m_bSaveAndValidate || (value >= min && value <= max))
        return;
    char a[64], b[64];
    snprintf(a, sizeof a, "%.*g", digits, min);
    snprintf(b, sizeof b, "%.*g", digits, max);
    FailRange(dx, AFX_IDP_PARSE_REAL_RANGE, a, b);
}
} // namespace

void DDX_Text(CDataExchange* dx, int id, BYTE& value)
{
    TextInteger(dx, id, value, 0, 255, AFX_IDP_PARSE_BYTE);
}

void DDX_Text(CDataExchange* dx, int id, short& value)
{
    TextInteger(dx, id, value, SHRT_MIN, SHRT_MAX, AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    TextInteger(dx, id, value, INT_MIN, INT_MAX, AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    TextInteger(dx, id, value, 0, UINT_MAX, AFX_IDP_PARSE_UINT);
}

void DDX_Text(CDataExchange* dx, int id, long& value)
{
    TextInteger(dx, id, value, LONG_MIN, LONG_MAX, AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* dx, int id, unsigned long& value)
{
    TextInteger(dx, id, value, 0, LLONG_MAX, AFX_IDP_PARSE_UINT);
}

// Goes through a double so that TextReal can be shared. FLT_DIG hides the noise of the widening:
// 0.1f becomes 0.10000000149 as a double, yet 6 digits show "0.1".
void DDX_Text(CDataExchange* dx, int id, float& value)
{
    double v = value;
    TextReal(dx, id, v, FLT_DIG);
    if (dx->m_bSaveAndValidate)
    {
        // TextReal accepts the whole double range. A text such as "1e39" is finite there but too
        // large for a float, so it is refused before the conversion.
        if (std::fabs(v) > FLT_MAX)
        {
            AfxMessageBox(AFX_IDP_PARSE_REAL);
            dx->Fail();
        }
        value = float(v);
    }
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    TextReal(dx, id, value, DBL_DIG);
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = TextOf(control);
    else
        AfxSetWindowText(control, value);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = int(::SendMessageA(control, BM_GETCHECK, 0, 0));
    else
    {
        // A value other than the three button states is reset to 0 in the caller's variable too,
        // since `value` is a reference.
        if (value < 0 || value > 2)
            value = 0;
        ::SendMessageA(control, BM_SETCHECK, WPARAM(value), 0);
    }
}

// Walks the sibling windows from the first button in their z-order, which for a dialog is the
// template's order. Only radio buttons are counted: with a radio, a label and a second radio in
// the group, checking the last gives index 1, not 2.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = -1;
    // The group runs from the first button up to the next WS_GROUP control.
    int index = 0;
    for (HWND c = control; c; c = ::GetWindow(c, GW_HWNDNEXT))
    {
        // The first button normally carries WS_GROUP itself, so it is exempt; otherwise the walk
        // would stop before it began.
        if (c != control && (GetWindowLongA(c, GWL_STYLE) & WS_GROUP))
            break;
        if (::SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
        {
            if (dx->m_bSaveAndValidate)
            {
                // Since value starts at -1, the test for a negative value keeps the first checked
                // button if several are checked.
                if (::SendMessageA(c, BM_GETCHECK, 0, 0) && value < 0)
                    value = index;
            }
            else
                ::SendMessageA(c, BM_SETCHECK, index == value, 0);
            ++index;
        }
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // The exchange runs once to load and again for each save, while a window may be attached only
    // once. On this early return no control is prepared, so the exchange still points at the one
    // before.
    if (control.m_hWnd)
        return;
    HWND h = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(h))
        AfxThrowNotSupportedException();
}

// With no selection LB_GETCURSEL yields -1, and loading -1 clears the selection, so -1 stands for
// "none" both ways.
void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = int(::SendMessageA(control, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(control, LB_SETCURSEL, WPARAM(index), 0);
}

void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
    {
        int i = int(::SendMessageA(control, LB_GETCURSEL, 0, 0));
        if (i < 0)
        {
            value.Empty();
            return;
        }
        int n = int(::SendMessageA(control, LB_GETTEXTLEN, WPARAM(i), 0));
        int got = int(::SendMessageA(control, LB_GETTEXT, WPARAM(i), LPARAM(value.GetBuffer(n))));
        value.ReleaseBuffer(got < 0 ? 0 : got);
    }
    else if (::SendMessageA(control, LB_SELECTSTRING, WPARAM(-1), LPARAM(LPCSTR(value))) == LB_ERR)
        ::SendMessageA(control, LB_SETCURSEL, WPARAM(-1), 0);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = int(::SendMessageA(control, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(control, CB_SETCURSEL, WPARAM(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
    {
        // A drop-down list has no text of its own: the selected item.
        if ((GetWindowLongA(control, GWL_STYLE) & 3) == CBS_DROPDOWNLIST)
        {
            int i = int(::SendMessageA(control, CB_GETCURSEL, 0, 0));
            if (i < 0)
            {
                value.Empty();
                return;
            }
            int n = int(::SendMessageA(control, CB_GETLBTEXTLEN, WPARAM(i), 0));
            int got =
                int(::SendMessageA(control, CB_GETLBTEXT, WPARAM(i), LPARAM(value.GetBuffer(n))));
            value.ReleaseBuffer(got < 0 ? 0 : got);
        }
        else
            value = TextOf(control);
    }
    else if (::SendMessageA(control, CB_SELECTSTRING, WPARAM(-1), LPARAM(LPCSTR(value))) == CB_ERR)
        AfxSetWindowText(control, value);
}

void DDV_MinMaxByte(CDataExchange* dx, BYTE value, BYTE min, BYTE max)
{
    CheckInteger<int>(dx, value, min, max);
}
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max)
{
    CheckInteger(dx, value, min, max);
}
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min, UINT max)
{
    CheckInteger(dx, value, min, max);
}
void DDV_MinMaxLong(CDataExchange* dx, long value, long min, long max)
{
    CheckInteger(dx, value, min, max);
}
void DDV_MinMaxDWord(CDataExchange* dx, DWORD value, DWORD min, DWORD max)
{
    CheckInteger(dx, value, min, max);
}

void DDV_MinMaxFloat(CDataExchange* dx, float value, float min, float max)
{
    CheckReal(dx, value, min, max, FLT_DIG);
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double min, double max)
{
    CheckReal(dx, value, min, max, DBL_DIG);
}

// When loading, this works on the last prepared control and not on one passed in, so it has to
// stand right after the DDX_Text of the same edit. EM_LIMITTEXT restricts typing only; a longer
// text already set stays, and the length is tested again on saving.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count)
{
    if (dx->m_bSaveAndValidate)
    {
        if (value.GetLength() > count)
        {
            char n[16];
            snprintf(n, sizeof n, "%d", count);
            CString text;
            AfxFormatString1(text, AFX_IDP_PARSE_STRING_SIZE, n);
            AfxMessageBox(text, MB_ICONEXCLAMATION, AFX_IDP_PARSE_STRING_SIZE);
            dx->Fail();
        }
    }
    else if (dx->m_hWndLastControl && dx->m_bEditLastControl)
        ::SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT, WPARAM(count), 0);
}

// ---- dialogs -------------------------------------------------------------------------------

namespace
{
// Handles just the initialisation; FALSE for the rest leaves messages to the dialog manager's
// default handling. The result of OnInitDialog goes back to the dialog manager, which sets the
// default focus itself only when it is TRUE.
INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG)
    {
        CDialog* dialog = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(hwnd));
        return dialog ? dialog->OnInitDialog() : TRUE;
    }
    return FALSE;
}
} // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_MESSAGE(WM_SETFONT, HandleSetFont)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

void CDialog::CommonConstruct()
{
    // These members have no initialisers of their own, so each constructor has to come through
    // here before it sets anything; a new plain member belongs in this list too.
    m_lpszTemplateName = nullptr;
    m_nIDHelp = 0;
    m_lpDialogTemplate = nullptr;
    m_hDialogTemplate = nullptr;
    m_lpDialogInit = nullptr;
    m_pParentWnd = nullptr;
    m_hTemplateModule = nullptr;
}

CDialog::CDialog()
{
    CommonConstruct();
}

CDialog::CDialog(LPCSTR templateName, CWnd* parent)
{
    CommonConstruct();
    m_pParentWnd = parent;
    // A template name can be a number packed into the pointer, which must not be read as text.
    // MAKEINTRESOURCE(130) takes the other branch, and 130 also becomes the help id; a text name
    // is copied and leaves the help id 0.
    if (templateName && !IS_INTRESOURCE(templateName))
    {
        m_strTemplateName = templateName;
        m_lpszTemplateName = m_strTemplateName;
    }
    else
    {
        m_lpszTemplateName = templateName;
        m_nIDHelp = UINT(reinterpret_cast<ULONG_PTR>(templateName));
    }
}

CDialog::CDialog(UINT templateId, CWnd* parent) : CDialog(MAKEINTRESOURCE(templateId), parent) {}

CDialog::~CDialog()
{
    // Destroys the window only while the handle map still ties it to this object. At this point
    // overrides in derived classes no longer run, so a class needing its own handlers during
    // destruction must destroy the window earlier.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

HINSTANCE CDialog::TemplateModule(LPCSTR name) const
{
    if (m_hTemplateModule)
        return m_hTemplateModule;
    return name ? AfxFindResourceHandle(name, RT_DIALOG) : AfxGetResourceHandle();
}

// The name is stored before the lookup, not just used for it: OnInitDialog needs it again, during
// creation, to find the initialisation data.
BOOL CDialog::Create(LPCSTR templateName, CWnd* parent)
{
    if (templateName && !IS_INTRESOURCE(templateName))
    {
        m_strTemplateName = templateName;
        m_lpszTemplateName = m_strTemplateName;
    }
    else
    {
        m_lpszTemplateName = templateName;
        if (templateName)
            m_nIDHelp = UINT(reinterpret_cast<ULONG_PTR>(templateName));
    }
    if (!m_lpszTemplateName)
        return FALSE;
    HINSTANCE module = TemplateModule(m_lpszTemplateName);
    HRSRC resource = FindResourceA(module, m_lpszTemplateName, RT_DIALOG);
    if (!resource)
        return FALSE;
    auto dialogTemplate = static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(module, resource)));
    if (!dialogTemplate)
        return FALSE;
    m_pParentWnd = parent;
    return CreateDlgIndirect(dialogTemplate, parent, module);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    return Create(MAKEINTRESOURCE(templateId), parent);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent, void* dialogInit,
                             HINSTANCE module)
{
    m_lpDialogInit = dialogInit;
    m_pParentWnd = parent;
    return CreateDlgIndirect(dialogTemplate, parent, module);
}

BOOL CDialog::CreateIndirect(HGLOBAL dialogTemplate, CWnd* parent, HINSTANCE module)
{
    auto t = static_cast<LPCDLGTEMPLATE>(LockResource(dialogTemplate));
    return t ? CreateIndirect(t, parent, nullptr, module) : FALSE;
}

// Only the pointers are kept, not the template's contents, so the memory must stay valid until
// DoModal has used it. A template name, or a handle from the other overload, takes precedence over
// this pointer in DoModal.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent, void* dialogInit)
{
    m_lpDialogTemplate = dialogTemplate;
    m_lpDialogInit = dialogInit;
    m_pParentWnd = parent;
    return dialogTemplate != nullptr;
}

BOOL CDialog::InitModalIndirect(HGLOBAL dialogTemplate, CWnd* parent)
{
    m_hDialogTemplate = dialogTemplate;
    m_pParentWnd = parent;
    return dialogTemplate != nullptr;
}

// Common end of the modal and modeless paths. Refuses an object that already has a window.
// OnInitDialog runs inside the create call, so members it uses must be set before coming here.
BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent, HINSTANCE module)
{
    if (!dialogTemplate || m_hWnd)
        return FALSE;
    if (!module)
        module = m_hTemplateModule ? m_hTemplateModule : AfxGetResourceHandle();
    m_nModalResult = -1;
    HWND hwnd;
    bool attached;
    {
        AfxWindowCreation creation(this);
        hwnd = ::CreateDialogIndirectParamA(module, dialogTemplate, AfxGetSafeHwnd(parent),
                                            &AfxDlgProc, 0);
        attached = creation.Attached(this);
    }
    if (!attached)
    {
        if (!hwnd)
        {
            // The object never received a window, so no window message will bring its final
            // cleanup; it is called directly. An override may delete the object, hence the
            // immediate return without touching a member.
            PostNcDestroy();
            return FALSE;
        }
        SubclassWindow(hwnd);
    }
    return hwnd != nullptr;
}

// Finds the window that will own the dialog and be disabled for it, starting from the outermost
// owner of the parent. May return null when there is neither a parent nor a main window.
HWND CDialog::PreModal()
{
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND top = AfxGetSafeHwnd(parent);
    for (HWND up = AfxGetParentOwner(top); up; up = AfxGetParentOwner(top))
        top = up;
    // A dialog opened while a modal window runs over the main one belongs to
    // that window, the one the user works in (as the last active popup of
    // the main window): ending, it then gives that window back, and the main
    // window stays held off. The window is the innermost modal loop's, also
    // while a box that holds every window off has disabled it; without one,
    // and without a parent given, the active window.
    if (top && !::IsWindowEnabled(top))
    {
        HWND over = AfxInnermostModalWindow();
        if (!over && !m_pParentWnd)
            over = ::GetActiveWindow();
        // Accepted only if its owner chain leads to `top`. Example: main window M is disabled by
        // dialog A, which M owns, and A opens B with M as parent; the chain A, M matches, so A is
        // returned and B disables A while M stays disabled.
        if (over && over != top && ::IsWindow(over))
            for (HWND owner = ::GetWindow(over, GW_OWNER); owner;
                 owner = ::GetWindow(owner, GW_OWNER))
                if (owner == top)
                    return over;
    }
    return top;
}

void CDialog::PostModal() {}

// A template name wins over a memory handle, and a handle over a pointer. A name that is not found
// does not fall back to the others: the run ends with -1 before any window is disabled.
INT_PTR CDialog::DoModal()
{
    LPCDLGTEMPLATE dialogTemplate = m_lpDialogTemplate;
    HINSTANCE module = m_hTemplateModule;
    if (m_lpszTemplateName)
    {
        module = TemplateModule(m_lpszTemplateName);
        HRSRC resource = FindResourceA(module, m_lpszTemplateName, RT_DIALOG);
        dialogTemplate =
            resource ? static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(module, resource)))
                     : nullptr;
    }
    else if (m_hDialogTemplate)
        dialogTemplate = static_cast<LPCDLGTEMPLATE>(LockResource(m_hDialogTemplate));
    if (!dialogTemplate)
        return -1;

    HWND parent = PreModal();
    BOOL enableParent = FALSE;
    // Only a parent disabled here is noted for enabling again. One that was already disabled
    // belongs to another run, and enabling it on the way out would let the user into it too early.
    if (parent && ::IsWindowEnabled(parent))
    {
        ::EnableWindow(parent, FALSE);
        enableParent = TRUE;
    }
    // Whatever ends the run (an exception included), the parent comes back
    // and the dialog window goes.
    struct Restore
    {
        CDialog* dialog;
        HWND parent;
        BOOL enableParent;
        // The order matters: the parent is enabled and activated before the dialog window is
        // destroyed. Otherwise the system would find the parent disabled and might activate
        // another application's window. Activation moves only if the dialog still has it.
        ~Restore()
        {
            dialog->m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
            if (enableParent)
                ::EnableWindow(parent, TRUE);
            if (parent && ::GetActiveWindow() == dialog->m_hWnd)
                ::SetActiveWindow(parent);
            dialog->DestroyWindow();
        }
    } restore{this, parent, enableParent};
    try
    {
        // Set before creation because OnInitDialog may already call EndDialog, which goes to
        // EndModalLoop only when one of the modal flags is set. If the flag is gone after
        // creation, the loop is skipped.
        m_nFlags |= WF_CONTINUEMODAL;
        if (CreateDlgIndirect(dialogTemplate, CWnd::FromHandle(parent), module))
        {
            if (m_nFlags & WF_CONTINUEMODAL)
            {
                DWORD flags = MLF_SHOWONIDLE;
                if (GetStyle() & DS_NOIDLEMSG)
                    flags |= MLF_NOIDLEMSG;
                RunModalLoop(flags);
            }
            // The handle can be null here if a handler destroyed the window during the run.
            // Otherwise the dialog is hidden at once but still exists until Restore destroys it.
            if (m_hWnd)
                SetWindowPos(nullptr, 0, 0, 0, 0,
                             SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE |
                                 SWP_NOZORDER);
        }
    }
    catch (CException* e)
    {
        // Framework exceptions are thrown as pointers and freed with Delete. Other exception types
        // pass through to the caller, with Restore still doing its work.
        e->Delete();
        m_nModalResult = -1;
    }
    PostModal();
    // The result is read before Restore's destructor runs, so destroying the window cannot alter
    // what the caller gets.
    return m_nModalResult;
}

// Ends the run but does not destroy the window; for a modal dialog that is left to Restore.
// Testing both flags covers a call from OnInitDialog, before the loop has started, as well as one
// from inside it.
void CDialog::EndDialog(int result)
{
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(result);
    ::EndDialog(m_hWnd, result);
}

// Initialisation data is applied before UpdateData(FALSE), because it can fill list and combo
// boxes whose items the exchange then selects. An override that uses members bound by DDX_Control
// must call this first, as they get their windows here.
BOOL CDialog::OnInitDialog()
{
    BOOL init = TRUE;
    if (m_lpDialogInit)
        init = ExecuteDlgInit(m_lpDialogInit);
    else if (m_lpszTemplateName)
    {
        // The initialisation data of the module the template came from.
        HINSTANCE module = TemplateModule(m_lpszTemplateName);
        // A template without such a resource is normal: init stays TRUE and the exchange goes
        // ahead.
        HRSRC resource = FindResourceA(module, m_lpszTemplateName, RT_DLGINIT);
        if (resource)
            if (const void* data = LockResource(LoadResource(module, resource)))
                init = MrvApplyDialogInit(m_hWnd, data, SizeofResource(module, resource));
    }
    if (!init)
    {
        EndDialog(-1);
        return FALSE;
    }
    if (!UpdateData(FALSE))
    {
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnSetFont(CFont*) {}

// If a field is refused, the dialog stays open with the focus on it. OnCancel never reads the
// controls, so members keep what they had.
void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    // Style and position are taken before OnInitDialog runs, so that afterwards it can be seen
    // whether it showed or moved the dialog.
    const DWORD styleBefore = GetStyle();
    CRect before;
    GetWindowRect(&before);
    // The dialog manager's own handling calls OnInitDialog (AfxDlgProc).
    const LRESULT result = Default();
    // A modal dialog (no owner, or one it disabled) that stayed hidden and
    // in place opens centred on its owner.
    CRect after;
    GetWindowRect(&after);
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    // Only the top left corner is compared, so a dialog that merely changed its size is still
    // centred. An enabled owner means a modeless dialog, which stays where the template put it.
    if (!(styleBefore & WS_VISIBLE) && !(GetStyle() & (WS_VISIBLE | WS_CHILD)) &&
        after.TopLeft() == before.TopLeft() && !(owner && ::IsWindowEnabled(owner)))
        CenterWindow();
    return result;
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM)
{
    OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)));
    return Default();
}

// A context passed in lParam is used as it is; with 0 the dialog's own id is taken. A dialog with
// a text name has none, so FALSE leaves the request unhandled.
LRESULT CDialog::OnCommandHelp(WPARAM, LPARAM lParam)
{
    if (lParam == 0 && m_nIDHelp != 0)
        lParam = LPARAM(HID_BASE_RESOURCE + m_nIDHelp);
    if (lParam != 0)
    {
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(DWORD_PTR(lParam), 1);
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialog::OnHelpHitTest(WPARAM, LPARAM)
{
    return m_nIDHelp ? LRESULT(HID_BASE_RESOURCE + m_nIDHelp) : 0;
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (CWnd::PreTranslateMessage(msg))
        return TRUE;
    // Esc in a multi-line edit would be taken by the edit: it cancels here.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_CANCEL) &&
        (GetWindowLongA(msg->hwnd, GWL_STYLE) & ES_MULTILINE))
    {
        char cls[16] = {0};
        ::GetClassNameA(msg->hwnd, cls, sizeof cls);
        // The ES_MULTILINE bit means something else in other window classes, so the class name has
        // to confirm it. A longer name is cut to fit the buffer and cannot equal "Edit".
        if (strcmp(cls, "Edit") == 0)
        {
            HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
            // A dialog without a Cancel button can still be cancelled, but a disabled button
            // blocks it; the key then goes on to IsDialogMessage.
            if (!cancel || ::IsWindowEnabled(cancel))
            {
                SendMessage(WM_COMMAND, IDCANCEL, 0);
                return TRUE;
            }
        }
    }
    // Keys and mouse messages for the dialog or its controls.
    if ((msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) &&
        (msg->message < WM_MOUSEFIRST || msg->message > WM_MOUSELAST))
        return FALSE;
    return IsDialogMessage(msg);
}

BOOL CDialog::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    // Commands (not control notifications or system commands) go on to the
    // thread object.
    if ((code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI) || id < 0x8000 || id >= 0xF000)
        return FALSE;
    // Control ids such as IDOK (1) lie below 0x8000 and have stopped above, so they never reach
    // the thread object; system commands start at 0xF000.
    CWinThread* thread = AfxGetThread();
    return thread && thread->OnCmdMsg(id, code, extra, handlerInfo);
}

void CDialog::NextDlgCtrl() const
{
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}
void CDialog::PrevDlgCtrl() const
{
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    // The last argument, 1, tells the dialog that the first is a window handle. With 0, as in
    // NextDlgCtrl and PrevDlgCtrl, it is a direction.
    if (control)
        ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, WPARAM(control->m_hWnd), 1);
}

void CDialog::SetDefID(UINT id)
{
    ::SendMessageA(m_hWnd, DM_SETDEFID, id, 0);
}
DWORD CDialog::GetDefID() const
{
    // The id is in the low word; the high word holds DC_HASDEFID when a default button exists, and
    // the whole result is 0 when there is none. Callers must take LOWORD before comparing ids.
    return DWORD(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0));
}
void CDialog::MapDialogRect(LPRECT rect) const
{
    ::MapDialogRect(m_hWnd, rect);
}
