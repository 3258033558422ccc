/*
 * Moves numbers between edit controls and variables and steps them with a spinner. DDX_Double
 * compares the control's text with what the old value would show, so an untouched field keeps its
 * full precision. GNumEdit's static get_double and set_double run that exchange through the
 * control's parent window, and step_by builds on them for floating numbers. A spinner click
 * arrives as a notification in GNumSpinCtrl, which calls step_by on its buddy. A static flag is
 * raised around these exchanges and lowered by a destructor, so an exception clears it too.
 */
#include "gui/dialogs/GNumEdit.h"

#include "platform/mfc/afxexcept.h"
#include "platform/windows_ui.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CString GDouble::DefaultFormat = "%lf";

const UINT WM_MV_WM_LBUTTONDOWN = RegisterWindowMessage("WM_MV_WM_LBUTTONDOWN");
const UINT WM_MV_WM_LBUTTONUP = RegisterWindowMessage("WM_MV_WM_LBUTTONUP");
const UINT WM_MV_WM_GNE_SET_MODIFIED = RegisterWindowMessage("WM_MV_WM_GNE_SET_MODIFIED");

bool GNumEdit::s_validating = false;
double GNumEdit::s_snap = 1.0;
int GNumEdit::s_useSnap = 0;

GDouble::GDouble(TGSNumber<double, 1> n) : m_power(1.0), m_value(n.view_value()) {}
GDouble::GDouble(TGSNumber<float, 1> n) : m_power(1.0), m_value(n.view_value()) {}

GDouble& GDouble::operator=(double v)
{
    m_value = v;
    // A plain double drops the view scaling, whereas set() changes the number and keeps the power.
    m_power = 0.0;
    return *this;
}

GDouble& GDouble::operator=(TGSNumber<double, 1> n)
{
    m_value = n.view_value();
    m_power = 1.0;
    return *this;
}

GDouble& GDouble::operator=(TGSNumber<float, 1> n)
{
    m_value = n.view_value();
    m_power = 1.0;
    return *this;
}

GDouble::operator double() const
{
    if (m_power == 0.0)
        return m_value;
    // With a shown value of 5, power 1 and a view scale of 2 the result is 10.
    return m_value * std::pow(GSUSInfo::GetViewScale(), m_power);
}

// Formats the shown value, not the scaled one. With "%lf", 2.5 becomes "2.500000" and then "2.5",
// while 3 ends as "3" because the point goes with the last zero.
CString GDouble::DisplayText() const
{
    const char* format = m_format.IsEmpty() ? (const char*)DefaultFormat : (const char*)m_format;
    char text[32];
    int n = snprintf(text, sizeof text, format, m_value);
    // snprintf returns the length it needed: 1e30 in "%lf" takes 38 characters, so it is shown as
    // "1e+30" instead.
    if (n < 0 || n >= int(sizeof text))
        snprintf(text, sizeof text, "%.15g", m_value); // too long: never cut a number
    // The C locale decides the decimal point, so a fixed '.' would miss the fraction where it is a
    // comma.
    const char point = *localeconv()->decimal_point;
    char* dot = std::strrchr(text, point);
    if (!dot)
        return CString(text);
    // Only the fraction digits right after the point are trimmed; an
    // exponent or other text after them stays.
    char* digitsEnd = dot + 1;
    while (std::isdigit((unsigned char)*digitsEnd))
        ++digitsEnd;
    char* cut = digitsEnd;
    while (cut > dot + 1 && cut[-1] == '0')
        --cut;
    if (cut == dot + 1)
        cut = dot;
    // Closes the gap together with the terminator: "1.500e+10" becomes "1.5e+10". The two ranges
    // can overlap, hence memmove.
    std::memmove(cut, digitsEnd, std::strlen(digitsEnd) + 1);
    return CString(text);
}

// The output is written only on success. " 1.5 " is accepted; an empty text and "12 mm" are
// refused.
bool GParseNumberText(const char* text, double& value)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    char* end = nullptr;
    // Whatever strtod reads is a number, zero written as "+0" or ".0" too.
    double v = std::strtod(p, &end);
    if (end == p)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end)
        return false;
    value = v;
    return true;
}

void DDX_Double(CDataExchange* dx, int controlId, GDouble& value)
{
    HWND control = dx->PrepareEditCtrl(controlId);
    CString shown = value.DisplayText();
    if (!dx->m_bSaveAndValidate)
    {
        AfxSetWindowText(control, shown);
        value.edited(FALSE);
        return;
    }
    char text[64] = {};
    ::GetWindowText(control, text, sizeof text);
    // 0.123456789 shows as "0.123457" in "%lf"; if that text is still there, the value keeps its
    // lost digits and its edited flag is not touched.
    if (shown == text)
        return;
    double v = 0.0;
    if (!GParseNumberText(text, v))
    {
        AfxMessageBox(AFX_IDP_PARSE_REAL, MB_OK);
        // Fail throws, so a text that is no number never reaches set().
        dx->Fail();
    }
    value.set(v);
    value.edited(TRUE);
}

void DDX_Double(CDataExchange* dx, int controlId, double& value)
{
    GDouble shown(value);
    DDX_Double(dx, controlId, shown);
    if (dx->m_bSaveAndValidate && shown.edited())
        value = shown.get();
}

namespace
{
// Clears the validation flag however the exchange ends.
struct Validating
{
    Validating() { GNumEdit::validation_routine(true); }
    ~Validating() { GNumEdit::validation_routine(false); }
};
} // namespace

// Starts from 0, so an unchanged "0" gives 0 without parsing. Text that is no number leaves by the
// exception from Fail, and the caller gets no value.
double GNumEdit::get_double(CWnd& edit)
{
    GDouble value(0.0);
    CDataExchange dx(edit.GetParent(), TRUE);
    Validating on;
    DDX_Double(&dx, edit.GetDlgCtrlID(), value);
    return value.get();
}

void GNumEdit::set_double(CWnd& edit, double v)
{
    // The inner block ends the exchange and clears the flag before the control is told. Setting
    // the text can run the parent's handlers, so the window is checked again; the message waits at
    // most 3 seconds.
    GDouble value(v);
    {
        CDataExchange dx(edit.GetParent(), FALSE);
        Validating on;
        DDX_Double(&dx, edit.GetDlgCtrlID(), value);
    }
    if (::IsWindow(edit.m_hWnd))
    {
        DWORD_PTR result = 0;
        ::SendMessageTimeout(edit.m_hWnd, WM_MV_WM_GNE_SET_MODIFIED, 0, 0, SMTO_BLOCK, 3000,
                             &result);
    }
}

IMPLEMENT_DYNAMIC(GNumEdit, CEdit)

BEGIN_MESSAGE_MAP(GNumEdit, CEdit)
ON_WM_ENABLE()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

void GNumEdit::PreSubclassWindow()
{
    CEdit::PreSubclassWindow();
    DWORD style = GetStyle();
    // ES_NUMBER marks an integer field but also blocks typing a minus sign, so it is noted in
    // m_floating and then removed.
    m_floating = (style & ES_NUMBER) ? FALSE : TRUE;
    if (style & ES_NUMBER)
        ModifyStyle(ES_NUMBER, 0);
    if (m_spinner.m_hWnd)
        return;
    DWORD spinStyle = WS_CHILD | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
    if (!IsWindowEnabled())
        spinStyle |= WS_DISABLED;
    if (m_useSpinner && (GetStyle() & WS_VISIBLE))
        spinStyle |= WS_VISIBLE;
    CRect empty(0, 0, 0, 0);
    if (!m_spinner.Create(spinStyle, empty, GetParent(), 0xFFFF))
        return;
    m_spinner.SetBuddy(this);
    // The number lives in the edit text; the spinner's own position is not read, just the step it
    // reports.
    m_spinner.SetRange(-1, 1);
    m_spinner.SetPos(0);
}

void GNumEdit::UseSpinner(int on)
{
    m_useSpinner = on ? TRUE : FALSE;
    // While the edit is hidden only the choice is stored; OnShowWindow applies it later.
    if (m_spinner.m_hWnd && (GetStyle() & WS_VISIBLE))
        m_spinner.ShowWindow(on ? SW_SHOWNA : SW_HIDE);
}

void GNumEdit::OnEnable(BOOL enable)
{
    CEdit::OnEnable(enable);
    if (m_spinner.m_hWnd)
        m_spinner.EnableWindow(enable);
}

void GNumEdit::OnShowWindow(BOOL show, UINT status)
{
    CEdit::OnShowWindow(show, status);
    if (m_spinner.m_hWnd && m_useSpinner)
        m_spinner.ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

// Without snap a floating step is one percent of the value, at least 0.01: 250 goes to 252.5, and
// 0.5 to 0.51. The lower limit is applied last and wins if the limits cross.
void GNumEdit::step_by(int delta)
{
    if (m_floating)
    {
        double v = get_double(*this);
        double s;
        if (s_useSnap)
            s = s_snap;
        else
        {
            s = std::fabs(v * 0.01);
            if (!(s > 0.01))
                s = 0.01;
        }
        double n = v + s * delta;
        if (!(n <= m_max))
            n = m_max;
        if (m_min > n)
            n = m_min;
        set_double(*this, n);
        return;
    }
    int current = 0;
    {
        CDataExchange dx(GetParent(), TRUE);
        DDX_Text(&dx, GetDlgCtrlID(), current);
    }
    // The limits are brought into int range before the cast, since the default of about 1.8e308
    // does not fit a long long. An upper limit of 9.7 becomes 9.
    long long upper = m_max >= 2147483647.0 ? 2147483647LL : (long long)std::trunc(m_max);
    long long lower = m_min <= -2147483648.0 ? -2147483648LL : (long long)std::trunc(m_min);
    long long n = (long long)current + delta; // no overflow at the bounds
    if (n > upper)
        n = upper;
    if (n < lower)
        n = lower;
    int value = int(n);
    CDataExchange dx(GetParent(), FALSE);
    Validating on;
    DDX_Text(&dx, GetDlgCtrlID(), value);
}

BEGIN_MESSAGE_MAP(GNumSpinCtrl, CSpinButtonCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_NOTIFY_REFLECT(UDN_DELTAPOS, OnDeltaPos)
END_MESSAGE_MAP()

void GNumSpinCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    if (CWnd* buddy = GetBuddy())
        buddy->SendMessage(WM_MV_WM_LBUTTONDOWN, 0, 0);
    CSpinButtonCtrl::OnLButtonDown(flags, point);
}

void GNumSpinCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    if (CWnd* buddy = GetBuddy())
        buddy->SendMessage(WM_MV_WM_LBUTTONUP, 0, 0);
    CSpinButtonCtrl::OnLButtonUp(flags, point);
}

// Passes the step to a GNumEdit buddy through the virtual step_by; another kind of buddy is
// ignored.
void GNumSpinCtrl::OnDeltaPos(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    auto* updown = reinterpret_cast<NMUPDOWN*>(notice);
    if (auto* edit = dynamic_cast<GNumEdit*>(GetBuddy()))
        edit->step_by(updown->iDelta);
}

void DDV_MinMaxNumEdit(CDataExchange* dx, GNumEdit& edit, double min, double max)
{
    if (!dx->m_bSaveAndValidate)
    {
        edit.set_min(min);
        edit.set_max(max);
        return;
    }
    // get_double works with its own CDataExchange, so this one must be told the control before a
    // range failure can put the focus there.
    dx->PrepareEditCtrl(edit.GetDlgCtrlID());
    Validating on;
    double v = GNumEdit::get_double(edit);
    GNumEdit::validation_routine(true); // get_double cleared it
    DDV_MinMaxDouble(dx, v, min, max);
}
