// Numbers in dialogs: GDouble (a displayed number, optionally a length in
// view units), its exchange with edit controls, and GNumEdit, the edit
// control for numbers with limits, a stepping spinner and a global snap.
#pragma once

#include "base/GSUSInfo.h"
#include "platform/mfc/afxdlg.h"
#include "platform/mfc/afxwin.h"

class GDouble
{
public:
    /// The printf format of numbers without a format of their own; "%lf"
    /// until the dialog preference sets the digits.
    static CString DefaultFormat;

    GDouble(double v = 0.0) : m_value(v) {}
    GDouble(TGSNumber<double, 1> n);
    GDouble(TGSNumber<float, 1> n);
    GDouble(const GDouble&) = default;
    GDouble& operator=(const GDouble&) = default;
    GDouble& operator=(double v);
    GDouble& operator=(TGSNumber<double, 1> n);
    GDouble& operator=(TGSNumber<float, 1> n);

    void set(double v) { m_value = v; }
    double get() const { return m_value; }
    /// The stored value: the displayed one times the view scale to the power.
    operator double() const;
    double power() const { return m_power; }
    BOOL edited() const { return m_edited; }
    void edited(BOOL e) { m_edited = e; }
    const CString& format() const { return m_format; }
    void format(const char* f) { m_format = f ? f : ""; }

    /// The text shown for the value: formatted, trailing fraction zeros cut.
    CString DisplayText() const;

private:
    CString m_format;
    double m_power = 0.0;
    double m_value = 0.0;
    BOOL m_edited = FALSE;
};

void DDX_Double(CDataExchange* dx, int controlId, GDouble& value);
/// A plain number shown as a GDouble is (with the digits the dialog
/// preference sets); taken back only when its text was edited.
void DDX_Double(CDataExchange* dx, int controlId, double& value);

/// Parses a number typed by the user; false for anything but one number
/// with optional blanks around it.
bool GParseNumberText(const char* text, double& value);

extern const UINT WM_MV_WM_LBUTTONDOWN;
extern const UINT WM_MV_WM_LBUTTONUP;
extern const UINT WM_MV_WM_GNE_SET_MODIFIED;

class GNumSpinCtrl : public CSpinButtonCtrl
{
    DECLARE_MESSAGE_MAP()
public:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnDeltaPos(NMHDR* notice, LRESULT* result);
};

class GNumEdit : public CEdit
{
    DECLARE_DYNAMIC(GNumEdit)
    DECLARE_MESSAGE_MAP()
public:
    GNumEdit() = default;

    static double get_double(CWnd& edit);
    static void set_double(CWnd& edit, double v);
    static bool validation_routine() { return s_validating; }
    static void validation_routine(bool on) { s_validating = on; }
    static double Snap() { return s_snap; }
    static void Snap(double step) { s_snap = step; }
    static int UseSnap() { return s_useSnap; }
    static void UseSnap(int on) { s_useSnap = on; }

    int floating_number() const { return m_floating; }
    void floating_number(int on) { m_floating = on; }
    double get_min() const { return m_min; }
    void set_min(double v) { m_min = v; }
    double get_max() const { return m_max; }
    void set_max(double v) { m_max = v; }
    GNumSpinCtrl& spinner() { return m_spinner; }
    bool UseSpinner() const { return m_useSpinner != FALSE; }
    void UseSpinner(int on);

    virtual void set_modified(bool) {}
    virtual void step_by(int delta);

    void OnEnable(BOOL enable);
    void OnShowWindow(BOOL show, UINT status);

protected:
    void PreSubclassWindow() override;

private:
    BOOL m_useSpinner = TRUE;
    GNumSpinCtrl m_spinner;
    BOOL m_floating = TRUE;
    double m_min = -1.7976931348623157e308;
    double m_max = 1.7976931348623157e308;

    static bool s_validating;
    static double s_snap;
    static int s_useSnap;
};

void DDV_MinMaxNumEdit(CDataExchange* dx, GNumEdit& edit, double min, double max);
