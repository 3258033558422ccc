// The stand-in 3ds Max's custom controls: spinners with their edits,
// colour swatches, custom buttons and status texts, windows of classes of
// their own that resource scripts name ("SpinnerControl", "CustEdit",
// "ColorSwatch", "CustButton", "CustStatus"). A plug-in takes a handle on
// a control's window with the Get function of its kind and gives it back
// with the Release function; a handle outlives its window harmlessly.
#pragma once

#include "platform/windows_ui.h"

struct MrvImageList;
typedef MrvImageList* HIMAGELIST;

#define SPINNERWINDOWCLASS "SpinnerControl"
#define CUSTEDITWINDOWCLASS "CustEdit"
#define COLORSWATCHWINDOWCLASS "ColorSwatch"
#define CUSTBUTTONWINDOWCLASS "CustButton"
#define CUSTSTATUSWINDOWCLASS "CustStatus"

// What the controls send to the dialog that holds them.
/// A spinner's value changed: LOWORD(wParam) its id, HIWORD(wParam) true
/// while its arrows are held, lParam its window.
#define CC_SPINNER_CHANGE (WM_USER + 600)
/// An arrow of a spinner was pressed, or let go (HIWORD(wParam) true).
#define CC_SPINNER_BUTTONDOWN (WM_USER + 601)
#define CC_SPINNER_BUTTONUP (WM_USER + 602)
/// A swatch's colour changed: LOWORD(wParam) its id, HIWORD(wParam) true
/// for the final change, lParam its window.
#define CC_COLOR_CHANGE (WM_USER + 603)
/// Return was typed in a custom edit that no spinner is linked to.
#define WM_CUSTEDIT_ENTER (WM_USER + 685)

enum EditSpinnerType
{
    EDITTYPE_INT = 1,
    EDITTYPE_FLOAT = 2
};

enum CustButType
{
    CBT_PUSH = 1,
    CBT_CHECK = 2
};

enum StatusTextFormat
{
    STATUSTEXT_LEFT,
    STATUSTEXT_CENTERED,
    STATUSTEXT_RIGHT
};

/// What every custom control offers.
class ICustomControl
{
public:
    virtual ~ICustomControl() = default;
    virtual HWND GetHwnd() = 0;
    virtual void Enable(BOOL onOff = TRUE) = 0;
    virtual void Disable() = 0;
    virtual BOOL IsEnabled() = 0;
    /// A tip shown when the mouse rests on the control (onOff true), or none.
    virtual void SetTooltip(BOOL onOff, LPCSTR text) = 0;
};

/// An edit field; linked to a spinner, Return or leaving it gives the
/// spinner the typed value.
class ICustEdit : public ICustomControl
{
public:
    virtual void GetText(char* text, int size) = 0;
    virtual void SetText(LPCSTR text) = 0;
    virtual void SetText(int value) = 0;
    virtual void SetText(float value, int precision = 3) = 0;
    virtual int GetInt(BOOL* valid = nullptr) = 0;
    virtual float GetFloat(BOOL* valid = nullptr) = 0;
};

/// Two arrows that step a value within limits, shown in a linked edit. A
/// value typed into the edit is taken as typed, so that the dialog can
/// judge it; the arrows keep within the limits.
class ISpinnerControl : public ICustomControl
{
public:
    virtual float GetFVal() = 0;
    virtual int GetIVal() = 0;
    virtual void SetAutoScale(BOOL on = TRUE) = 0;
    /// How much an arrow's press changes the value.
    virtual void SetScale(float scale) = 0;
    /// Sets the value (and the edit); the dialog hears of it when notify.
    virtual void SetValue(float value, int notify) = 0;
    virtual void SetValue(int value, int notify) = 0;
    /// The limits; limitCurValue brings the value within them.
    virtual void SetLimits(int min, int max, int limitCurValue = TRUE) = 0;
    virtual void SetLimits(float min, float max, int limitCurValue = TRUE) = 0;
    virtual void LinkToEdit(HWND edit, EditSpinnerType type) = 0;
    virtual void SetIndeterminate(BOOL on = TRUE) = 0;
    virtual BOOL IsIndeterminate() = 0;
};

/// A patch of colour. A click opens the colour picker, titled by the
/// swatch's name, whose OK tells the dialog of a final change; setting its
/// colour with notify does so too.
class IColorSwatch : public ICustomControl
{
public:
    virtual COLORREF GetColor() = 0;
    virtual COLORREF SetColor(COLORREF color, int notify = FALSE) = 0;
    /// The title of the picker it opens.
    virtual void SetName(LPCSTR name) = 0;
};

/// A push or check button showing its text or images of an image list; a
/// click sends WM_COMMAND with BN_CLICKED to the dialog.
class ICustButton : public ICustomControl
{
public:
    virtual void GetText(char* text, int size) = 0;
    virtual void SetText(LPCSTR text) = 0;
    /// The images of the list shown out (up) and in (pressed), enabled and
    /// disabled, each w x h.
    virtual void SetImage(HIMAGELIST images, int outEnabled, int inEnabled, int outDisabled,
                          int inDisabled, int w, int h) = 0;
    virtual void SetType(CustButType type) = 0;
    virtual void SetCheck(BOOL checked) = 0;
    virtual BOOL IsChecked() = 0;
};

/// A sunken line of text.
class ICustStatus : public ICustomControl
{
public:
    virtual void SetText(LPCSTR text) = 0;
    virtual void GetText(char* text, int size) = 0;
    virtual void SetTextFormat(StatusTextFormat format) = 0;
};

/// Handles on the control windows of each kind; null for another window.
ISpinnerControl* GetISpinner(HWND control);
void ReleaseISpinner(ISpinnerControl* spinner);
ICustEdit* GetICustEdit(HWND control);
void ReleaseICustEdit(ICustEdit* edit);
/// The swatch shows `color`; its picker is titled `name` (a null name
/// keeps the title it has).
IColorSwatch* GetIColorSwatch(HWND control, COLORREF color, LPCSTR name);
void ReleaseIColorSwatch(IColorSwatch* swatch);
ICustButton* GetICustButton(HWND control);
void ReleaseICustButton(ICustButton* button);
ICustStatus* GetICustStatus(HWND control);
void ReleaseICustStatus(ICustStatus* status);

/// Spinner `spin` of the dialog linked to its edit `edit`, with limits,
/// value and (for floats) scale.
ISpinnerControl* SetupIntSpinner(HWND dialog, int spin, int edit, int min, int max, int value);
ISpinnerControl* SetupFloatSpinner(HWND dialog, int spin, int edit, float min, float max,
                                   float value, float scale = 0.1f);

/// Registers the controls' window classes (InitCustomControls does too).
void RegisterCustomControls();
