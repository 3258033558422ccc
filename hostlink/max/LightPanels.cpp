// The support lights' rollups in the modify panel.
#include "hostlink/max/LightPanels.h"

#include "hostlink/max/MaxLinkResource.h"
#include "hostlink/max/RollupMouse.h"
#include "hostlink/max/SupportLights.h"

#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/module.h"

#include <cmath>

namespace
{
// The light keeps its colour parts as fractions, with 1.0 as full, while the spinners and the
// swatch work in 0 to 255. Values are multiplied by this on the way to the controls and divided by
// it on the way back.
constexpr float kByte = 255.0f;
/// The multiplier's range and step.
constexpr float kMostIntensity = 50.0f, kIntensityStep = 0.01f;
// Upper limits of the shadow map's bias, size and range spinners; the lower limit is 0 for all
// three.
constexpr float kMostBias = 10000.0f, kMostSize = 4096.0f, kMostRange = 100.0f;
/// The cone's spinners: the hotspot's limit, the falloff's, the largest
/// falloff typed that is taken, and the least gap between the two.
constexpr float kMostHotspot = 177.0f, kMostFalloffSpinner = 178.0f, kMostFalloff = 179.0f;
constexpr float kConeGap = 2.0f;
/// What an arrow press adds to an angle, a bias or a range.
constexpr float kSpinnerStep = 0.1f;

// The control ids of one colour part: the spinner's arrows and the edit field linked to them.
struct ColourSpinner
{
    int spin, edit;
};
// The order must stay red, green, blue, because OnInit pairs entry i with part i of the light's
// colour.
constexpr ColourSpinner kRgb[3] = {
    {IDC_RED_SPIN, IDC_RED_EDIT}, {IDC_GREEN_SPIN, IDC_GREEN_EDIT}, {IDC_BLUE_SPIN, IDC_BLUE_EDIT}};
// Hue, saturation, value, in the order of x, y and z in the light's HSV colour.
constexpr ColourSpinner kHsv[3] = {{IDC_HUE_SPIN, IDC_HUE_EDIT},
                                   {IDC_SATURATION_SPIN, IDC_SATURATION_EDIT},
                                   {IDC_VALUE_SPIN, IDC_VALUE_EDIT}};

// Finds the module through the address of a function inside it, so that the dialog templates are
// looked up in the module holding this code and not in the host program.
HINSTANCE PanelModule()
{
    return HINSTANCE(MrvModuleOfAddress(reinterpret_cast<const void*>(&PanelModule)));
}

// Clamps before rounding, so the cast cannot wrap: 306 gives 255, -3 gives 0 and 127.5 gives 128.
// A NaN ends as 0, since fmax returns its other argument.
BYTE ToByte(float value)
{
    return BYTE(std::lround(std::fmin(std::fmax(value, 0.0f), kByte)));
}

// Takes fractions, not bytes. A part above 1.0 shows as full: 1.2 becomes 306 and is clamped to
// 255.
COLORREF SwatchColour(const Point3& rgb)
{
    return RGB(ToByte(rgb.x * kByte), ToByte(rgb.y * kByte), ToByte(rgb.z * kByte));
}

bool Checked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}
} // namespace

// ---- what the panels share --------------------------------------------------------------

LightParamsPanel::~LightParamsPanel()
{
    Close();
}

// Must be called from the derived class's constructor, not the base's: the page sends
// WM_INITDIALOG before AddRollupPage returns, and DialogProc then calls the derived OnInit.
void LightParamsPanel::Open(int dialog, const char* title)
{
    m_rollup = m_ip->AddRollupPage(PanelModule(), MAKEINTRESOURCE(dialog), DialogProc, title,
                                   LPARAM(this), 0, ROLLUP_CAT_STANDARD);
    // Without a page m_rollup stays null, and Close then has no page to unregister or delete.
    if (m_rollup)
        m_ip->RegisterDlgWnd(m_rollup);
}

// May run more than once: handles are nulled and the list emptied, so the call from the base
// destructor after a derived one finds nothing left to do.
void LightParamsPanel::Close()
{
    if (m_rollup)
    {
        // The dialog hears nothing more of this panel while it goes.
        SetWindowLongPtrA(m_rollup, DWLP_USER, 0);
        m_ip->UnRegisterDlgWnd(m_rollup);
        m_ip->DeleteRollupPage(m_rollup);
        m_rollup = nullptr;
    }
    for (ISpinnerControl* spinner : m_spinners)
        ReleaseISpinner(spinner);
    m_spinners.clear();
    if (m_swatch)
        ReleaseIColorSwatch(m_swatch);
    m_swatch = nullptr;
}

// Links one spinner to its edit field and keeps it in m_spinners, which Close releases; callers
// must not release the returned pointer themselves. Gives null, and adds nothing to the list, if
// the dialog has no such control, so loops over the list need no null test.
ISpinnerControl* LightParamsPanel::Spinner(int spin, int edit, EditSpinnerType type, float min,
                                           float max, float value, float scale)
{
    ISpinnerControl* s = GetISpinner(GetDlgItem(m_rollup, spin));
    if (!s)
        return nullptr;
    s->LinkToEdit(GetDlgItem(m_rollup, edit), type);
    s->SetLimits(min, max, FALSE);
    s->SetScale(scale);
    // FALSE suppresses the change message, so filling a control from the light does not come back
    // through OnSpinner as an edit.
    s->SetValue(value, FALSE);
    m_spinners.push_back(s);
    return s;
}

INT_PTR CALLBACK LightParamsPanel::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                              LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        auto* panel = reinterpret_cast<LightParamsPanel*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        // AddRollupPage has not returned yet, so Open has not stored the handle. OnInit needs it
        // to find its controls.
        panel->m_rollup = dialog;
        panel->OnInit();
        return TRUE;
    }
    auto* panel = reinterpret_cast<LightParamsPanel*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // The pointer is null for messages that arrive before WM_INITDIALOG and again once Close has
    // cleared it.
    if (!panel)
        return FALSE;
    if (PassRollupMouse(panel->m_ip, dialog, message, wParam, lParam))
        return FALSE;
    switch (message)
    {
    case WM_COMMAND:
        panel->OnCommand(LOWORD(wParam));
        return TRUE;
    case CC_SPINNER_CHANGE:
        panel->OnSpinner(LOWORD(wParam));
        return TRUE;
    case CC_COLOR_CHANGE:
        panel->OnColour(HIWORD(wParam) != 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- General parameters -----------------------------------------------------------------

GeneralParamsPanel::GeneralParamsPanel(Interface* ip, MRVBaseLight* light)
    : LightParamsPanel(ip, light)
{
    Open(IDD_GENERAL_PARAMS, "General parameters");
    Update(1);
}

GeneralParamsPanel::~GeneralParamsPanel()
{
    Close();
}

// Fills the controls from the light at the current time. The colour spinners come before the
// swatch, whose first colour is read back from them.
void GeneralParamsPanel::OnInit()
{
    const TimeValue t = m_ip->GetTime();
    SendMessageA(m_rollup, WM_SETFONT, WPARAM(m_ip->GetAppHFont()), FALSE);
    CheckDlgButton(m_rollup, IDC_LIGHT_ON, m_light->GetUseLight() ? BST_CHECKED : BST_UNCHECKED);
    const Point3 rgb = m_light->GetRGBColor(t);
    const float colour[3] = {rgb.x, rgb.y, rgb.z};
    for (int i = 0; i < 3; ++i)
        Spinner(kRgb[i].spin, kRgb[i].edit, EDITTYPE_INT, 0.0f, kByte, colour[i] * kByte, 1.0f);
    // The spinners already hold 0 to 255, so their values go to ToByte without the scaling that
    // SwatchColour applies.
    m_swatch = GetIColorSwatch(GetDlgItem(m_rollup, IDC_LIGHT_COLOR),
                               RGB(ToByte(Value(IDC_RED_SPIN)), ToByte(Value(IDC_GREEN_SPIN)),
                                   ToByte(Value(IDC_BLUE_SPIN))),
                               "Select Light Color");
    const Point3 hsv = m_light->GetHSVColor(t);
    const float shade[3] = {hsv.x, hsv.y, hsv.z};
    for (int i = 0; i < 3; ++i)
        Spinner(kHsv[i].spin, kHsv[i].edit, EDITTYPE_INT, 0.0f, kByte, shade[i] * kByte, 1.0f);
    Spinner(IDC_MULTIPLIER_SPIN, IDC_MULTIPLIER_EDIT, EDITTYPE_FLOAT, 0.0f, kMostIntensity,
            m_light->GetIntensity(t), kIntensityStep);
}

// Finds the spinner by its window's control id. A missing one reads as 0, which a caller cannot
// tell from a real zero.
float GeneralParamsPanel::Value(int spin) const
{
    for (ISpinnerControl* s : m_spinners)
        if (GetDlgCtrlID(s->GetHwnd()) == spin)
            return s->GetFVal();
    return 0.0f;
}

void GeneralParamsPanel::SetValue(int spin, float value)
{
    for (ISpinnerControl* s : m_spinners)
        if (GetDlgCtrlID(s->GetHwnd()) == spin)
            s->SetValue(value, FALSE);
}

void GeneralParamsPanel::OnCommand(int id)
{
    if (id == IDC_LIGHT_ON)
        m_light->SetUseLight(Checked(m_rollup, IDC_LIGHT_ON));
    else if (id == IDC_EXCLUDE)
        m_ip->DoExclusionListDialog(&m_light->GetExclList());
}

// A change to one colour part sends all three of its set, since the light takes a whole colour.
// Spinners at 255, 102 and 0 give 1.0, 0.4 and 0.
void GeneralParamsPanel::OnSpinner(int id)
{
    const TimeValue t = m_ip->GetTime();
    if (id == IDC_RED_SPIN || id == IDC_GREEN_SPIN || id == IDC_BLUE_SPIN)
        m_light->SetRGBColor(
            t, Point3(Value(IDC_RED_SPIN), Value(IDC_GREEN_SPIN), Value(IDC_BLUE_SPIN)) / kByte);
    else if (id == IDC_HUE_SPIN || id == IDC_SATURATION_SPIN || id == IDC_VALUE_SPIN)
        m_light->SetHSVColor(
            t,
            Point3(Value(IDC_HUE_SPIN), Value(IDC_SATURATION_SPIN), Value(IDC_VALUE_SPIN)) / kByte);
    else if (id == IDC_MULTIPLIER_SPIN)
        m_light->SetIntensity(t, Value(IDC_MULTIPLIER_SPIN));
}

void GeneralParamsPanel::OnColour(bool final)
{
    // Colour changes that are not final are ignored; the light is set once, when the choice is
    // finished.
    if (!final || !m_swatch)
        return;
    const TimeValue t = m_ip->GetTime();
    const COLORREF c = m_swatch->GetColor();
    m_light->SetRGBColor(t, Point3(float(GetRValue(c)), float(GetGValue(c)), float(GetBValue(c))) /
                                kByte);
    m_ip->RedrawViews(t);
    // Comes after the colour is stored, so that a refresh of the panel reads the new one.
    m_light->UpdateUI(t);
}

// Only flag 1, a reload from the light, does anything here. There is no write-back to do for other
// flags, as each edit goes to the light when it happens.
void GeneralParamsPanel::Update(int flag)
{
    if (flag != 1 || !m_rollup)
        return;
    const TimeValue t = m_ip->GetTime();
    const Point3 rgb = m_light->GetRGBColor(t);
    SetValue(IDC_RED_SPIN, rgb.x * kByte);
    SetValue(IDC_GREEN_SPIN, rgb.y * kByte);
    SetValue(IDC_BLUE_SPIN, rgb.z * kByte);
    if (m_swatch)
        m_swatch->SetColor(SwatchColour(rgb), FALSE);
    const Point3 hsv = m_light->GetHSVColor(t);
    SetValue(IDC_HUE_SPIN, hsv.x * kByte);
    SetValue(IDC_SATURATION_SPIN, hsv.y * kByte);
    SetValue(IDC_VALUE_SPIN, hsv.z * kByte);
    SetValue(IDC_MULTIPLIER_SPIN, m_light->GetIntensity(t));
    const BOOL on = m_light->GetUseLight();
    CheckDlgButton(m_rollup, IDC_LIGHT_ON, on ? BST_CHECKED : BST_UNCHECKED);
    m_light->SetUseLight(on);
}

// ---- Shadow Parameters ------------------------------------------------------------------

ShadowParamsPanel::ShadowParamsPanel(Interface* ip, MRVBaseLight* light)
    : LightParamsPanel(ip, light)
{
    Open(IDD_SHADOW_PARAMS, "Shadow Parameters");
}

ShadowParamsPanel::~ShadowParamsPanel()
{
    // Writes the controls' values to the light before Close removes the page and the spinners. The
    // light must therefore still exist when the panel is destroyed.
    Update(0);
    Close();
}

void ShadowParamsPanel::OnInit()
{
    const TimeValue t = m_ip->GetTime();
    Spinner(IDC_MAP_BIAS_SPIN, IDC_MAP_BIAS_EDIT, EDITTYPE_FLOAT, 0.0f, kMostBias,
            m_light->GetMapBias(t), kSpinnerStep);
    Spinner(IDC_MAP_SIZE_SPIN, IDC_MAP_SIZE_EDIT, EDITTYPE_INT, 0.0f, kMostSize,
            float(m_light->GetMapSize(t)), 1.0f);
    Spinner(IDC_MAP_RANGE_SPIN, IDC_MAP_RANGE_EDIT, EDITTYPE_FLOAT, 0.0f, kMostRange,
            m_light->GetMapRange(t), kSpinnerStep);
    // Sets the two check boxes and enables the buttons to match, which the spinners' creation
    // above does not do.
    Update(1);
}

float ShadowParamsPanel::Value(int spin) const
{
    for (ISpinnerControl* s : m_spinners)
        if (GetDlgCtrlID(s->GetHwnd()) == spin)
            return s->GetFVal();
    return 0.0f;
}

// Flag 1 copies the light into the controls; any other flag copies the controls into the light. In
// both cases the enabled states are worked out again from the check boxes.
void ShadowParamsPanel::Update(int flag)
{
    if (!m_rollup)
        return;
    const TimeValue t = m_ip->GetTime();
    if (flag == 1)
        CheckDlgButton(m_rollup, IDC_USE_SHADOW,
                       m_light->GetShadow() ? BST_CHECKED : BST_UNCHECKED);
    // With flag 1 the box has just been set from the light, so this stores the same state;
    // otherwise it carries the user's choice into the light.
    const bool shadow = Checked(m_rollup, IDC_USE_SHADOW);
    m_light->SetShadow(shadow);
    EnableWindow(GetDlgItem(m_rollup, IDC_LOAD_FROM_FILE), shadow);
    if (flag == 1)
        CheckDlgButton(m_rollup, IDC_LOAD_FROM_FILE,
                       m_light->GetLoadFromFile() ? BST_CHECKED : BST_UNCHECKED);
    else
        m_light->SetLoadFromFile(Checked(m_rollup, IDC_LOAD_FROM_FILE));
    // Loading needs both boxes ticked, so this line must follow the code that settles the second
    // one.
    EnableWindow(GetDlgItem(m_rollup, IDC_LOAD), shadow && Checked(m_rollup, IDC_LOAD_FROM_FILE));
    if (flag == 1)
    {
        // Whatever is neither bias nor size gets the range, so a fourth spinner in this panel
        // would need its own case.
        for (ISpinnerControl* s : m_spinners)
        {
            const int id = GetDlgCtrlID(s->GetHwnd());
            s->SetValue(id == IDC_MAP_BIAS_SPIN   ? m_light->GetMapBias(t)
                        : id == IDC_MAP_SIZE_SPIN ? float(m_light->GetMapSize(t))
                                                  : m_light->GetMapRange(t),
                        FALSE);
        }
        return;
    }
    const float bias = Value(IDC_MAP_BIAS_SPIN), range = Value(IDC_MAP_RANGE_SPIN);
    // Rounds instead of truncating, so a float slightly under a whole number, such as 511.9998,
    // still gives 512.
    const int size = int(std::lround(Value(IDC_MAP_SIZE_SPIN)));
    m_light->SetMapBias(t, bias);
    m_light->SetMapRange(t, range);
    m_light->SetMapSize(t, size);
}

void ShadowParamsPanel::OnCommand(int id)
{
    switch (id)
    {
    case IDC_USE_SHADOW:
    {
        const bool on = Checked(m_rollup, IDC_USE_SHADOW);
        // Must precede Update: ticking the box leads to Update(1), which sets the box from the
        // light and would undo the click if the light still held the old state.
        m_light->SetShadow(on);
        EnableWindow(GetDlgItem(m_rollup, IDC_LOAD), on);
        EnableWindow(GetDlgItem(m_rollup, IDC_LOAD_FROM_FILE), on);
        // Ticking reloads the panel from the light, while unticking stores the spinners' values in
        // it. Update also narrows the load button's state, which depends on the second box too.
        Update(on ? 1 : 0);
        break;
    }
    case IDC_LOAD_FROM_FILE:
        // Kept in the light at once, so that a reload from the light does
        // not clear the box again.
        m_light->SetLoadFromFile(Checked(m_rollup, IDC_LOAD_FROM_FILE));
        // The shadow box need not be tested here, because this box is disabled while shadows are
        // off.
        EnableWindow(GetDlgItem(m_rollup, IDC_LOAD), Checked(m_rollup, IDC_LOAD_FROM_FILE));
        break;
    case IDC_LOAD:
        m_light->SetShadowMaps(LoadShadowMapFile(m_light->IsSpot() != FALSE));
        break;
    default:
        break;
    }
}

void ShadowParamsPanel::OnSpinner(int id)
{
    const TimeValue t = m_ip->GetTime();
    if (id == IDC_MAP_BIAS_SPIN)
        m_light->SetMapBias(t, Value(id));
    else if (id == IDC_MAP_SIZE_SPIN)
        m_light->SetMapSize(t, int(std::lround(Value(id))));
    else if (id == IDC_MAP_RANGE_SPIN)
        m_light->SetMapRange(t, Value(id));
}

// ---- Spot light -------------------------------------------------------------------------

SpotParamsPanel::SpotParamsPanel(Interface* ip, MRVSpotLight* light) : LightParamsPanel(ip, light)
{
    Open(IDD_SPOT_PARAMS, "Spot light");
}

SpotParamsPanel::~SpotParamsPanel()
{
    Close();
}

// The cast holds because the constructor accepts only an MRVSpotLight, which the base stores as
// its general light pointer.
MRVSpotLight* SpotParamsPanel::Spot() const
{
    return static_cast<MRVSpotLight*>(m_light);
}

void SpotParamsPanel::OnInit()
{
    const TimeValue t = m_ip->GetTime();
    SendMessageA(m_rollup, WM_SETFONT, WPARAM(m_ip->GetAppHFont()), FALSE);
    // Both pointers are also in m_spinners and are released from there. Either may be null, which
    // OnSpinner and Update test before doing anything.
    m_hotspot = Spinner(IDC_HOTSPOT_SPIN, IDC_HOTSPOT_EDIT, EDITTYPE_FLOAT, 0.0f, kMostHotspot,
                        Spot()->GetHotspot(t), kSpinnerStep);
    m_falloff = Spinner(IDC_FALLOFF_SPIN, IDC_FALLOFF_EDIT, EDITTYPE_FLOAT, 0.0f,
                        kMostFalloffSpinner, Spot()->GetFallsize(t), kSpinnerStep);
}

// Keeps the cone's two angles apart by moving the falloff, never the hotspot, whichever of the two
// was edited.
void SpotParamsPanel::OnSpinner(int id)
{
    if (!m_hotspot || !m_falloff)
        return;
    const TimeValue t = m_ip->GetTime();
    if (id == IDC_HOTSPOT_SPIN)
    {
        const float h = m_hotspot->GetFVal();
        // A hotspot over the limit only puts the spinner back; the light is left as it was and the
        // views are not redrawn.
        if (h > kMostHotspot)
            return m_hotspot->SetValue(kMostHotspot, FALSE);
        // With the falloff at 41, a hotspot of 40 leaves a gap of 1, so the falloff goes to 42 in
        // both the light and its spinner.
        if (std::fabs(Spot()->GetFallsize(t) - h) < kConeGap)
        {
            Spot()->SetFallsize(t, h + kConeGap);
            m_falloff->SetValue(h + kConeGap, FALSE);
        }
        Spot()->SetHotspot(t, h);
    }
    else if (id == IDC_FALLOFF_SPIN)
    {
        const float f = m_falloff->GetFVal();
        if (f > kMostFalloff)
            return m_falloff->SetValue(kMostFalloff, FALSE);
        const float hotspot = Spot()->GetHotspot(t);
        // The same rule from the other side: with the hotspot at 40, a typed falloff of 41 is
        // replaced by 42.
        if (std::fabs(hotspot - f) < kConeGap)
        {
            Spot()->SetFallsize(t, hotspot + kConeGap);
            m_falloff->SetValue(hotspot + kConeGap, FALSE);
        }
        else
            Spot()->SetFallsize(t, f);
    }
    else
        return;
    // Reached only after a hotspot or falloff was stored, since other ids have returned above.
    m_ip->RedrawViews(t);
}

// Flag 1 shows the light's angles; any other flag stores the spinners' angles as they stand,
// without the gap adjustment that OnSpinner makes.
void SpotParamsPanel::Update(int flag)
{
    if (!m_hotspot || !m_falloff)
        return;
    const TimeValue t = m_ip->GetTime();
    if (flag == 1)
    {
        m_hotspot->SetValue(Spot()->GetHotspot(t), FALSE);
        m_falloff->SetValue(Spot()->GetFallsize(t), FALSE);
        return;
    }
    Spot()->SetHotspot(t, m_hotspot->GetFVal());
    Spot()->SetFallsize(t, m_falloff->GetFVal());
}
