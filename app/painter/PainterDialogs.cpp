/*
 * Runs the landscape painter's tool dialogs, which share a base class that creates the window,
 * centres it at its first showing and offers helpers for controls. State flows from the painter,
 * its brush or its current layer into the members and controls through updateDialog, and handlers
 * carry the user's input back. Edits of a layer go through changeLayer, which hands the layer to a
 * modify command before touching it. The effects and merging dialogs work on copies of the layer's
 * map until Apply. The dialogs reach the painter through a static getter, so it has to exist
 * before they use it.
 */
#include "app/painter/PainterDialogs.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/painter/LandPriorities.h"
#include "app/painter/LandscapePainter.h"
#include "app/painter/PainterBrush.h"
#include "app/painter/PainterCommands.h"
#include "app/painter/PainterEffects.h"
#include "base/GFile.h"
#include "base/GString.h"
#include "gui/GLongTask.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "platform/mfc/afxcmn.h"
#include "scene3d/terrain/LandscapePictureProfileNew.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace
{
// The pointer is dereferenced unchecked, so a painter must exist at each call.
// GPainterBrushTuneDialog calls this as early as its constructor.
GLandscapePainter& DialogPainter()
{
    return *GLandscapePainter::getPainter();
}

// The string comes back by value. Callers pass its c_str() straight into a call, which works
// because the temporary lives to the end of that full expression; the pointer must not be stored.
GString DialogText(unsigned id)
{
    GString text;
    text.loadString(g_hAppModule, id);
    return text;
}

/// Slider positions of values that run 0..1.
constexpr double kSliderUnits = 100.0;
// The inverse of kSliderUnits, so both must change together: position 37 stands for 0.37.
constexpr double kFromSliderUnits = 0.01;
/// A full turn in degrees; the brush keeps its rotation as a fraction.
constexpr double kBrushFullTurn = 360.0;
// The inverse of kBrushFullTurn: 90 degrees become a fraction of 0.25.
constexpr double kPerDegree = 0.002777777777777778;
/// The size of the maps of a dialog without a layer.
constexpr int kEmptyMapSide = 10;
/// The largest common resolution of a layer.
constexpr int kLayerMaxResolution = 1024;

/// A 10 x 10 map of zeros with range [0, 1].
GreyscaleMap EmptyDialogMap()
{
    GreyscaleMap map(kEmptyMapSide, kEmptyMapSide, 0.0f, 1.0f);
    for (long r = 0; r < map.getRows(); ++r)
        for (long c = 0; c < map.getCols(); ++c)
            map[r][c] = 0;
    return map;
}

/// Every value of `from` into `to`, which has its size.
void CopyValues(const GreyscaleMap& from, GreyscaleMap& to)
{
    // With different sizes the target stays as it is, since the loop indexes both maps by the
    // target's bounds. The OnApply handlers renew their map first when the layer was resized.
    if (from.getRows() != to.getRows() || from.getCols() != to.getCols())
        return;
    for (long r = 0; r < to.getRows(); ++r)
        for (long c = 0; c < to.getCols(); ++c)
            to[r][c] = from[r][c];
}

/// The map sized to the layer's map with its range; the values are kept
/// (resampled) when it had some.
void SizeToLayer(GreyscaleMap& map, const GreyscaleMap& layer)
{
    // The two calls take their sizes in opposite order: resizeImage wants columns first, resize
    // wants rows first. An empty map has no pixels to resample and is only given its size. The
    // range is set even when the sizes already agree.
    if (map.getRows() != layer.getRows() || map.getCols() != layer.getCols())
    {
        if (map.getRows() > 0 && map.getCols() > 0)
            map.resizeImage(int(layer.getCols()), int(layer.getRows()));
        else
            map.resize(layer.getRows(), layer.getCols(), false);
    }
    map.setColorRange(layer.getMinColor(), layer.getMaxColor(), false);
}

/// The number an edit shows, or `fallback` for a text that is none.
double TypedNumber(CWnd& dialog, UINT id, double fallback)
{
    CString text;
    dialog.GetDlgItemText(int(id), text);
    // strtod reads the longest numeric start of the text, so "12abc" gives 12. An empty edit or a
    // lone "-" moves `end` nowhere and gives the fallback, as do "inf", "nan" and an overflowing
    // "1e999", which are not finite.
    const char* start = text;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    return end == start || !std::isfinite(value) ? fallback : value;
}

/// Typed values stay where their arithmetic cannot overflow.
constexpr double kTypedIntegerLimit = 1e6;

// The clamp comes before the cast, because converting a double outside the range of int is
// undefined. Fractions are cut off, so "2.7" gives 2. With both at the limit, a sum such as x plus
// width reaches 2,000,000 and still fits.
int TypedInteger(CWnd& dialog, UINT id, int fallback)
{
    return int(
        std::clamp(TypedNumber(dialog, id, fallback), -kTypedIntegerLimit, kTypedIntegerLimit));
}

// A typed 1e300 is a finite double but too large for a float, so it ends at FLT_MAX instead of an
// undefined conversion.
float TypedFloat(CWnd& dialog, UINT id, float fallback)
{
    return float(std::clamp(TypedNumber(dialog, id, fallback), double(-FLT_MAX), double(FLT_MAX)));
}
} // namespace

// It has no entries of its own, but the derived dialogs name this class as their base map, so
// messages they don't handle pass through here to GDialog.
BEGIN_MESSAGE_MAP(GPainterToolDialog, GDialog)
END_MESSAGE_MAP()

GPainterToolDialog::GPainterToolDialog(unsigned templateId) : m_templateId(templateId) {}

// By now the members of a derived dialog are gone. A dialog whose window needs them while closing
// therefore destroys the window in its own destructor, after which the handle is null and this
// does nothing.
GPainterToolDialog::~GPainterToolDialog()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL GPainterToolDialog::CreateFor(CWnd* painter)
{
    return Create(g_hAppModule, m_templateId, painter) != 0;
}

// The handle is tested first because IsWindowVisible needs a window. The result is also false
// while a parent of the dialog is hidden.
bool GPainterToolDialog::isShown() const
{
    return GetSafeHwnd() && IsWindowVisible();
}

// Centres the dialog once, so later showings leave it where the user moved it. The flag is set
// only when `over` has a window; otherwise the next call tries again.
void GPainterToolDialog::showOver(CWnd& over)
{
    if (!m_placed && over.GetSafeHwnd())
    {
        // Over the window the painter lies in, when it floats.
        CWnd* frame = (over.GetStyle() & WS_CHILD) ? over.GetParent() : nullptr;
        CenterWindow(frame ? frame : &over);
        m_placed = true;
    }
    ShowWindow(SW_SHOW);
}

// A dialog embedded as a child takes GDialog's handling; a floating one skips GDialog and goes
// straight to CDialog. There EndDialog hides a modeless window without destroying it, so showOver
// can bring it back.
void GPainterToolDialog::OnCancel()
{
    if (GetStyle() & WS_CHILD)
        GDialog::OnCancel();
    else
        CDialog::OnCancel();
}

// Gives the placeholder's rectangle in this dialog's client coordinates and frees its id for the
// control that takes its place. The rectangle has to be read before the window is destroyed. If
// there is no such control, `where` is left unchanged.
bool GPainterToolDialog::takePlaceholder(UINT id, CRect& where)
{
    CWnd* placeholder = GetDlgItem(int(id));
    if (!placeholder)
        return false;
    placeholder->GetWindowRect(&where);
    ScreenToClient(&where);
    placeholder->DestroyWindow();
    return true;
}

// The order matters: Set receives the layer in its old state, then `change` edits it, then Do
// runs. `change` is called before this returns and is not kept, so callers may capture locals by
// reference. Without a layer no command is made and the result is false.
bool GPainterToolDialog::changeLayer(const std::function<void(LandscapePictureProfileNew&)>& change)
{
    LandscapePictureProfileNew* layer = DialogPainter().getProfile();
    if (!layer)
        return false;
    auto* command = new BaseGreyscaleModifyCommand;
    command->Set(layer);
    change(*layer);
    return command->Do();
}

// Ids without a control are passed over, so a list may name controls that a template lacks.
void GPainterToolDialog::enableControls(const UINT* ids, size_t count, bool on)
{
    for (size_t i = 0; i < count; ++i)
        if (CWnd* control = GetDlgItem(int(ids[i])))
            control->EnableWindow(on);
}
namespace
{
/// The items of the action lists, in the order of BrushAction.
const char* const kBrushBarActions[] = {"Drawing", "Elevation", "Digging", "Eraser"};
/// The items of the scheme list, in the order of the painter's schemes.
const char* const kBrushBarSchemes[] = {"Greyscale", "Redscale", "Greenscale", "Bluescale",
                                        "User defined"};
/// Each control's tip.
const struct
{
    UINT control, text;
} kBrushBarTips[] = {{IDC_PAINTER_BRUSH, IDS_PAINTER_TIP_BRUSH},
                     {IDC_PAINTER_LEFT_ACTION, IDS_PAINTER_TIP_LEFT},
                     {IDC_PAINTER_RIGHT_ACTION, IDS_PAINTER_TIP_RIGHT},
                     {IDC_PAINTER_SCHEME, IDS_PAINTER_TIP_SCHEME},
                     {IDC_PAINTER_COLOR, IDS_PAINTER_TIP_COLOR}};
/// The scheme list's room at the bar's right and top edges, and the colour
/// scale's above and below.
constexpr int kBrushBarSchemeRight = 2, kBrushBarSchemeTop = 1, kBrushBarScaleMargin = 2;

/// The bar's lists are reached by their windows' messages.
HWND BrushBarList(const CWnd& bar, UINT id)
{
    // A bar without a window gives null, which the functions taking a list accept.
    return bar.GetSafeHwnd() ? ::GetDlgItem(bar.m_hWnd, int(id)) : nullptr;
}

/// The selected item; -1 without one or without the list.
int BrushBarChoice(HWND list)
{
    return list ? int(::SendMessageA(list, CB_GETCURSEL, 0, 0)) : -1;
}

// The list is emptied first, because DoDataExchange can run more than once and would otherwise
// append the items again. Selections are exchanged as plain indexes, so the items must stay in the
// order they are added; a sorting list would break the match with the painter's numbers.
void FillBrushBarList(HWND list, const char* const* items, size_t count, int selected)
{
    if (!list)
        return;
    ::SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < count; ++i)
        ::SendMessageA(list, CB_ADDSTRING, 0, LPARAM(items[i]));
    ::SendMessageA(list, CB_SETCURSEL, WPARAM(selected), 0);
}
} // namespace

BEGIN_MESSAGE_MAP(GPainterBrushBar, GPainterToolDialog)
ON_COMMAND(IDC_PAINTER_BRUSH, OnBrushButton)
ON_CBN_CLOSEUP(IDC_PAINTER_LEFT_ACTION, OnActionsClosed)
ON_CBN_CLOSEUP(IDC_PAINTER_RIGHT_ACTION, OnActionsClosed)
ON_CBN_CLOSEUP(IDC_PAINTER_SCHEME, OnSchemeClosed)
ON_WM_SIZE()
END_MESSAGE_MAP()

GPainterBrushBar::GPainterBrushBar() : GPainterToolDialog(IDD_PAINTER_BRUSH_BAR) {}

GPainterBrushBar::~GPainterBrushBar()
{
    // The window goes while its preview and scale still live.
    if (GetSafeHwnd())
        DestroyWindow();
}

void GPainterBrushBar::DoDataExchange(CDataExchange* dx)
{
    GPainterToolDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAINTER_BRUSH, m_brushView);
    DDX_Control(dx, IDC_PAINTER_COLOR, m_scale);
    // Only the direction towards the window fills the lists. The user's choices go to the painter
    // through the close-up handlers, not through UpdateData(TRUE).
    if (dx->m_bSaveAndValidate)
        return;
    const GLandscapePainter* painter = GLandscapePainter::getPainter();
    FillBrushBarList(BrushBarList(*this, IDC_PAINTER_LEFT_ACTION), kBrushBarActions,
                     std::size(kBrushBarActions), painter->getLBMouseAction());
    FillBrushBarList(BrushBarList(*this, IDC_PAINTER_RIGHT_ACTION), kBrushBarActions,
                     std::size(kBrushBarActions), painter->getRBMouseAction());
    FillBrushBarList(BrushBarList(*this, IDC_PAINTER_SCHEME), kBrushBarSchemes,
                     std::size(kBrushBarSchemes), painter->getColorScheme());
}

BOOL GPainterBrushBar::OnInitDialog()
{
    GPainterToolDialog::OnInitDialog();
    // Makes the framework send TTN_NEEDTEXT for the controls, which OnNotify answers.
    EnableToolTips(TRUE);
    return TRUE;
}

// The scale's colour is updated even when the controls aren't attached yet; the rest needs them.
// Setting the list's selection by message sends no close-up notice, so this does not come back
// through OnSchemeClosed.
void GPainterBrushBar::updateDialog()
{
    m_scale.updateColor();
    HWND scheme = BrushBarList(*this, IDC_PAINTER_SCHEME);
    if (!m_brushView.GetSafeHwnd() || !scheme)
        return;
    m_brushView.Invalidate(FALSE);
    ::SendMessageA(scheme, CB_SETCURSEL, WPARAM(GLandscapePainter::getPainter()->getColorScheme()),
                   0);
}

// Serves both lists and reads both, whichever of them closed. A list without a selection gives -1
// and leaves the painter's action alone.
void GPainterBrushBar::OnActionsClosed()
{
    GLandscapePainter* painter = GLandscapePainter::getPainter();
    if (const int left = BrushBarChoice(BrushBarList(*this, IDC_PAINTER_LEFT_ACTION)); left >= 0)
        painter->setLBMouseAction(left);
    if (const int right = BrushBarChoice(BrushBarList(*this, IDC_PAINTER_RIGHT_ACTION)); right >= 0)
        painter->setRBMouseAction(right);
}

// The index in the list is the scheme's number in the painter. The scale is redrawn after the
// scheme is set, so that it paints with the new one.
void GPainterBrushBar::OnSchemeClosed()
{
    const int scheme = BrushBarChoice(BrushBarList(*this, IDC_PAINTER_SCHEME));
    if (scheme < 0)
        return;
    GLandscapePainter::getPainter()->setColorScheme(scheme);
    if (m_scale.GetSafeHwnd())
        m_scale.Invalidate(FALSE);
}

void GPainterBrushBar::OnSize(UINT, int cx, int cy)
{
    // WM_SIZE can arrive before the controls exist, in which case there is nothing to lay out.
    CWnd* scheme = GetDlgItem(IDC_PAINTER_SCHEME);
    CWnd* scale = GetDlgItem(IDC_PAINTER_COLOR);
    if (!scheme || !scale)
        return;
    CRect list, colors;
    scheme->GetWindowRect(&list);
    scale->GetWindowRect(&colors);
    ScreenToClient(&colors);
    // The list sticks to the right edge at its present width, and the scale fills the room between
    // its own left edge and the list. With cx = 600, a list 100 wide and the scale at 250, the
    // list starts at 600 - 2 - 100 = 498 and the scale is 498 - 1 - 250 = 247 wide.
    const int schemeLeft = cx - kBrushBarSchemeRight - list.Width();
    scheme->MoveWindow(schemeLeft, kBrushBarSchemeTop, list.Width(), cy - 1);
    scale->MoveWindow(colors.left, kBrushBarScaleMargin, schemeLeft - 1 - colors.left,
                      cy - 2 * kBrushBarScaleMargin);
}

// Turns the arithmetic of OnSize round, so the two must change together. With the scale at 250 and
// a list 100 wide it gives 250 + 200 + 1 + 100 + 2 = 553, and OnSize at that width leaves the
// scale exactly 200. Before the controls exist the result is 0.
int GPainterBrushBar::leastWidth()
{
    // A scale as wide as this has a gradient of some hundred pixels.
    constexpr int kLeastScaleWidth = 200;
    CWnd* scheme = GetDlgItem(IDC_PAINTER_SCHEME);
    CWnd* scale = GetDlgItem(IDC_PAINTER_COLOR);
    if (!scheme || !scale)
        return 0;
    CRect list, colors;
    scheme->GetWindowRect(&list);
    scale->GetWindowRect(&colors);
    ScreenToClient(&colors);
    return colors.left + kLeastScaleWidth + 1 + list.Width() + kBrushBarSchemeRight;
}

// An id without an entry gives an empty string, which tipByHandle takes as having no tip.
CString GPainterBrushBar::TipOf(UINT controlId)
{
    for (const auto& tip : kBrushBarTips)
        if (tip.control == controlId)
        {
            GString text;
            text.loadString(g_hAppModule, tip.text);
            return CString(text.c_str());
        }
    return CString();
}

BOOL GPainterBrushBar::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result)
{
    // Tips go by window handle, which no range of control ids holds.
    auto* notice = reinterpret_cast<NMHDR*>(lp);
    // The code is tested before tipByHandle is called, because only a TTN_NEEDTEXT notice is the
    // larger tooltip structure that function casts to.
    if (notice && notice->code == TTN_NEEDTEXT && tipByHandle(notice, result))
        return TRUE;
    return GPainterToolDialog::OnNotify(wp, lp, result);
}

// With TTF_IDISHWND set, idFrom holds a window handle instead of an id, so the control's id is
// asked from the window. The text is kept in m_tip because the tooltip reads lpszText after this
// returns; a local string would be gone by then. False leaves the notice to the base class.
bool GPainterBrushBar::tipByHandle(NMHDR* notice, LRESULT* result)
{
    auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(notice);
    if (!(tip->uFlags & TTF_IDISHWND))
        return false;
    m_tip = TipOf(UINT(::GetDlgCtrlID(reinterpret_cast<HWND>(notice->idFrom))));
    if (m_tip.IsEmpty())
        return false;
    tip->lpszText = const_cast<LPSTR>(LPCSTR(m_tip));
    *result = 0;
    return true;
}

// The bar's own handlers come first; a command they leave goes on to the parent window, so the bar
// can hold controls that its parent serves.
BOOL GPainterBrushBar::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (GPainterToolDialog::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    CWnd* parent = GetParent();
    return parent ? parent->OnCmdMsg(id, code, extra, handlerInfo) : FALSE;
}

// The bar's message map takes the click, so the parent gets it as a new WM_COMMAND. Its
// notification code is 0, as for a click, and its LPARAM is the bar's window, not the button's.
void GPainterBrushBar::OnBrushButton()
{
    if (CWnd* painter = GetParent())
        painter->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PAINTER_BRUSH, 0), LPARAM(GetSafeHwnd()));
}

// ------------------------------------------------------------ colour filter

BEGIN_MESSAGE_MAP(GPainterColorFilterDialog, GPainterToolDialog)
ON_BN_CLICKED(IDC_PFILTER_APPLY, OnApply)
ON_BN_CLICKED(IDC_PFILTER_RESET, OnReset)
ON_BN_CLICKED(IDC_PFILTER_SMOOTH, OnSmooth)
END_MESSAGE_MAP()

GPainterColorFilterDialog::GPainterColorFilterDialog()
    : GPainterToolDialog(IDD_PAINTER_COLOR_FILTER)
{
}

BOOL GPainterColorFilterDialog::OnInitDialog()
{
    GPainterToolDialog::OnInitDialog();
    placeControl(m_curve, IDC_PFILTER_CURVE);
    updateDialog();
    return TRUE;
}

// Only Apply needs a layer. Reset and Smooth change nothing but the curve and stay usable without
// one.
void GPainterColorFilterDialog::updateDialog()
{
    const UINT apply = IDC_PFILTER_APPLY;
    enableControls(&apply, 1, DialogPainter().getProfile() != nullptr);
}

// Replaces each value by the curve's height at the index pickColor gives for it, spread over the
// map's range: with a range of -10 to 30, a height of 0.25 gives -10 + 40 * 0.25 = 0. The range is
// read once, before any value is written. pickColor takes the column first, while the map is
// indexed by row first.
void GPainterColorFilterDialog::OnApply()
{
    const float* curve = m_curve.getHeights();
    changeLayer(
        [curve](LandscapePictureProfileNew& layer)
        {
            GreyscaleMap& map = layer.getGreyscaleMap();
            const float low = map.getMinColor(), high = map.getMaxColor();
            for (long r = 0; r < map.getRows(); ++r)
                for (long c = 0; c < map.getCols(); ++c)
                    map[r][c] = low + (high - low) * curve[map.pickColor(int(c), int(r))];
        });
}

void GPainterColorFilterDialog::OnReset()
{
    m_curve.resetHeights();
}

void GPainterColorFilterDialog::OnSmooth()
{
    m_curve.smoothHeights();
}

// ------------------------------------------------------------------ effects

BEGIN_MESSAGE_MAP(GPainterEffectsDialog, GPainterToolDialog)
ON_WM_HSCROLL()
ON_LBN_SELCHANGE(IDC_PEFFECTS_LIST, OnEffectChanged)
ON_BN_CLICKED(IDC_PEFFECTS_APPLY, OnApply)
END_MESSAGE_MAP()

namespace
{
const UINT kEffectsControls[] = {IDC_PEFFECTS_LIST, IDC_PEFFECTS_STRENGTH, IDC_PEFFECTS_APPLY};
}

GPainterEffectsDialog::GPainterEffectsDialog()
    : GPainterToolDialog(IDD_PAINTER_EFFECTS), m_preview(EmptyDialogMap())
{
}

BOOL GPainterEffectsDialog::OnInitDialog()
{
    GPainterToolDialog::OnInitDialog();
    m_strength.SubclassDlgItem(IDC_PEFFECTS_STRENGTH, this);
    m_list.SubclassDlgItem(IDC_PEFFECTS_LIST, this);
    m_strength.SetRange(0, int(kSliderUnits));
    placeControl(m_view, IDC_PEFFECTS_PREVIEW);
    // The view gets the map's address once; preview() later assigns new contents to the same
    // object and only has to invalidate the view.
    m_view.setGreyscale(&m_preview);
    for (const auto& effect : DialogPainter().getEffects())
    {
        // AddString returns where the item landed, which in a sorting list need not be the end, so
        // the effect's pointer is attached to that index.
        const int item = m_list.AddString(NamesMapper::user_name_for(effect->getMetaClass()));
        m_list.SetItemDataPtr(item, effect.get());
    }
    enableControls(kEffectsControls, std::size(kEffectsControls), false);
    return TRUE;
}

// Setting the position by code sends no WM_HSCROLL, so the preview has to be asked for explicitly.
void GPainterEffectsDialog::updateDialog()
{
    m_strength.SetPos(0);
    preview();
}

void GPainterEffectsDialog::OnEffectChanged()
{
    m_strength.SetPos(0);
    preview();
}

void GPainterEffectsDialog::OnHScroll(UINT, UINT, CScrollBar*)
{
    preview();
}

// Starts from a fresh copy of the layer's map each time, so strengths don't add up: moving the
// slider to 40 and then to 60 shows the effect run once at 0.6. The layer itself stays untouched
// until OnApply.
void GPainterEffectsDialog::preview()
{
    LandscapePictureProfileNew* layer = DialogPainter().getProfile();
    enableControls(kEffectsControls, std::size(kEffectsControls), layer != nullptr);
    m_preview = layer ? layer->getGreyscaleMap() : EmptyDialogMap();
    const int chosen = m_list.GetSafeHwnd() ? m_list.GetCurSel() : LB_ERR;
    if (layer && chosen != LB_ERR)
    {
        // Only an effect the painter still holds is run.
        auto* effect = static_cast<AbstractPainterEffect*>(m_list.GetItemDataPtr(chosen));
        // The stored pointer is only compared by address here; it is not dereferenced unless the
        // painter's list contains it.
        const auto& effects = DialogPainter().getEffects();
        const bool held = std::any_of(effects.begin(), effects.end(),
                                      [effect](const auto& e) { return e.get() == effect; });
        if (held)
        {
            GWaitCursor wait;
            effect->applyEffect(&m_preview, float(m_strength.GetPos() * kFromSliderUnits));
        }
    }
    if (m_view.GetSafeHwnd())
        m_view.Invalidate(FALSE);
}

// Copies the finished preview into the layer instead of running the effect again, so the layer
// gets the values that were shown.
void GPainterEffectsDialog::OnApply()
{
    LandscapePictureProfileNew* layer = DialogPainter().getProfile();
    if (!layer)
        return;
    // A layer resized since the preview was made gets a preview of its own.
    if (m_preview.getRows() != layer->getGreyscaleMap().getRows() ||
        m_preview.getCols() != layer->getGreyscaleMap().getCols())
        preview();
    const GreyscaleMap& result = m_preview;
    changeLayer([&result](LandscapePictureProfileNew& l)
                { CopyValues(result, l.getGreyscaleMap()); });
}

// ------------------------------------------------------------------ merging

BEGIN_MESSAGE_MAP(GPainterMergingDialog, GPainterToolDialog)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_PMERGE_LOAD, OnLoad)
ON_BN_CLICKED(IDC_PMERGE_APPLY, OnApply)
END_MESSAGE_MAP()

namespace
{
const UINT kMergingControls[] = {IDC_PMERGE_BLEND, IDC_PMERGE_LOAD, IDC_PMERGE_APPLY};
}

GPainterMergingDialog::GPainterMergingDialog()
    : GPainterToolDialog(IDD_PAINTER_MERGING), m_layer(EmptyDialogMap()),
      m_picture(EmptyDialogMap()), m_result(EmptyDialogMap())
{
}

BOOL GPainterMergingDialog::OnInitDialog()
{
    GPainterToolDialog::OnInitDialog();
    m_blend.SubclassDlgItem(IDC_PMERGE_BLEND, this);
    m_blend.SetRange(0, int(kSliderUnits));
    placeControl(m_layerView, IDC_PMERGE_LAYER);
    placeControl(m_pictureView, IDC_PMERGE_PICTURE);
    placeControl(m_resultView, IDC_PMERGE_RESULT);
    m_layerView.setGreyscale(&m_layer);
    m_pictureView.setGreyscale(&m_picture);
    m_resultView.setGreyscale(&m_result);
    enableControls(kMergingControls, std::size(kMergingControls), false);
    return TRUE;
}

// The loaded picture outlives a change of layer and is resampled to the new size. Without a layer
// all three maps become the empty one, and the picture is dropped. The sizes must agree before
// blend() runs, so it comes last.
void GPainterMergingDialog::updateDialog()
{
    LandscapePictureProfileNew* layer = DialogPainter().getProfile();
    enableControls(kMergingControls, std::size(kMergingControls), layer != nullptr);
    if (layer)
    {
        const GreyscaleMap& map = layer->getGreyscaleMap();
        m_layer = map;
        SizeToLayer(m_picture, map);
        SizeToLayer(m_result, map);
    }
    else
        m_layer = m_picture = m_result = EmptyDialogMap();
    // The result's view is missing here because blend() invalidates it.
    for (GPainterGreyscaleView* view : {&m_layerView, &m_pictureView})
        if (view->GetSafeHwnd())
            view->Invalidate(FALSE);
    blend();
}

// Position 25 gives t = 0.25; a slider without a window counts as 0. The result is computed anew
// from the two source maps, so moving the slider back and forth loses nothing.
void GPainterMergingDialog::blend()
{
    const float t = float((m_blend.GetSafeHwnd() ? m_blend.GetPos() : 0) * kFromSliderUnits);
    m_result.blendImages(&m_picture, &m_layer, t);
    if (m_resultView.GetSafeHwnd())
        m_resultView.Invalidate(FALSE);
}

void GPainterMergingDialog::OnHScroll(UINT, UINT, CScrollBar*)
{
    blend();
}

// Without a layer, or when the user cancels the file choice, nothing changes. A file that can't be
// read is reported by name and the blend stays as it was.
void GPainterMergingDialog::OnLoad()
{
    if (!DialogPainter().getProfile())
        return;
    GFile file;
    if (!GStandardDialog::SelectPixelMapFile(DialogText(IDS_PAINTER_LOAD_TITLE).c_str(), file,
                                             true))
        return;
    // The picture takes the layer's size; one no codec reads leaves it.
    if (!m_picture.loadImage(file, false))
    {
        MsgBox::message_box(MsgBox::ErrorFlags, DialogText(IDS_PAINTER_CANT_LOAD).c_str(),
                            file.c_str());
        return;
    }
    blend();
    if (m_pictureView.GetSafeHwnd())
        m_pictureView.Invalidate(FALSE);
}

void GPainterMergingDialog::OnApply()
{
    LandscapePictureProfileNew* layer = DialogPainter().getProfile();
    if (!layer)
        return;
    // After a resize of the layer the three maps are brought to its new size and blended again;
    // otherwise CopyValues would refuse the result and Apply would do nothing.
    if (m_result.getRows() != layer->getGreyscaleMap().getRows() ||
        m_result.getCols() != layer->getGreyscaleMap().getCols())
        updateDialog();
    const GreyscaleMap& result = m_result;
    changeLayer([&result](LandscapePictureProfileNew& l)
                { CopyValues(result, l.getGreyscaleMap()); });
}

// ---------------------------------------------------------- brush properties

BEGIN_MESSAGE_MAP(GPainterBrushTuneDialog, GPainterToolDialog)
ON_WM_HSCROLL()
ON_EN_KILLFOCUS(IDC_PTUNE_SIZE, OnEditCommitted)
ON_EN_KILLFOCUS(IDC_PTUNE_HARDNESS, OnEditCommitted)
ON_EN_KILLFOCUS(IDC_PTUNE_ROUNDNESS, OnEditCommitted)
ON_EN_KILLFOCUS(IDC_PTUNE_ROTATION, OnEditCommitted)
ON_BN_CLICKED(IDC_PTUNE_LIBRARY, OnShapeChanged)
ON_BN_CLICKED(IDC_PTUNE_LOAD, OnLoadImage)
ON_COMMAND_RANGE(IDC_PTUNE_PRESSURE_SIZE, IDC_PTUNE_PRESSURE_BOTH, OnTabletMode)
ON_COMMAND_RANGE(IDC_PTUNE_PRESSURE_COLOR, IDC_PTUNE_PRESSURE_NONE, OnTabletMode)
END_MESSAGE_MAP()

namespace
{
/// The tablet's radio buttons in the order of the pressure modes.
const UINT kPressureButtons[] = {IDC_PTUNE_PRESSURE_SIZE, IDC_PTUNE_PRESSURE_COLOR,
                                 IDC_PTUNE_PRESSURE_BOTH, IDC_PTUNE_PRESSURE_NONE};
const UINT kTabletControls[] = {IDC_PTUNE_TABLET, IDC_PTUNE_PRESSURE_SIZE, IDC_PTUNE_PRESSURE_COLOR,
                                IDC_PTUNE_PRESSURE_BOTH, IDC_PTUNE_PRESSURE_NONE};
} // namespace

// m_view is built from m_brush. Members are initialised in the order of their declaration, so
// m_brush has to be declared before m_view in the class.
GPainterBrushTuneDialog::GPainterBrushTuneDialog()
    : GPainterToolDialog(IDD_PAINTER_BRUSH_TUNE), m_brush(DialogPainter().getBrush()),
      m_view(m_brush)
{
}

GPainterBrushTuneDialog::~GPainterBrushTuneDialog()
{
    // The window goes while its library and brush view still live.
    if (GetSafeHwnd())
        DestroyWindow();
}

// The values are loaded before the base call, because the base exchange writes the members into
// the edits. The ranges are set before any position, since a trackbar holds its position within
// its range: in the default range of 0 to 100 a rotation of 270 would stop at 100.
BOOL GPainterBrushTuneDialog::OnInitDialog()
{
    m_sizeSlider.SubclassDlgItem(IDC_PTUNE_SIZE_SLIDER, this);
    m_hardnessSlider.SubclassDlgItem(IDC_PTUNE_HARDNESS_SLIDER, this);
    m_roundnessSlider.SubclassDlgItem(IDC_PTUNE_ROUNDNESS_SLIDER, this);
    m_rotationSlider.SubclassDlgItem(IDC_PTUNE_ROTATION_SLIDER, this);
    m_sizeSlider.SetRange(GPainterBrush::kMinSize, GPainterBrush::kMaxSize);
    m_hardnessSlider.SetRange(0, int(kSliderUnits));
    m_roundnessSlider.SetRange(0, int(kSliderUnits));
    m_rotationSlider.SetRange(0, int(kBrushFullTurn));
    loadFromBrush();
    slidersFromValues();
    GPainterToolDialog::OnInitDialog();
    placeControl(m_library, IDC_PTUNE_LIBRARY);
    showLibrary();
    placeControl(m_view, IDC_PTUNE_VIEW);
    m_view.setShowSize(false);
    updateDialog();
    return TRUE;
}

void GPainterBrushTuneDialog::showLibrary()
{
    m_library.setBrushCollection(&m_brush->getBrushCollection());
    m_library.updateControl();
}

// Each check stands right after its exchange, because a failing check puts the focus on the
// control exchanged last. A failure ends the exchange midway, with earlier members already
// overwritten, which is why OnEditCommitted reloads them from the brush. Hardness and roundness
// are fractions, rotation is in degrees.
void GPainterBrushTuneDialog::DoDataExchange(CDataExchange* dx)
{
    GPainterToolDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_PTUNE_SIZE, m_size);
    DDV_MinMaxInt(dx, m_size, GPainterBrush::kMinSize, GPainterBrush::kMaxSize);
    DDX_Text(dx, IDC_PTUNE_HARDNESS, m_hardness);
    DDV_MinMaxDouble(dx, m_hardness, 0.0, 1.0);
    DDX_Text(dx, IDC_PTUNE_ROUNDNESS, m_roundness);
    DDV_MinMaxDouble(dx, m_roundness, 0.0, 1.0);
    DDX_Text(dx, IDC_PTUNE_ROTATION, m_rotation);
    DDV_MinMaxDouble(dx, m_rotation, 0.0, kBrushFullTurn);
}

// The brush is the source: its values go to the members first, then from there to the sliders and
// edits. It can be called before the window exists and then does nothing.
void GPainterBrushTuneDialog::updateDialog()
{
    if (!GetSafeHwnd())
        return;
    loadFromBrush();
    slidersFromValues();
    UpdateData(FALSE);
    // The mode is an index into kPressureButtons. A number outside the table leaves all four
    // buttons unchecked.
    const int mode = DialogPainter().getPressureMode();
    for (size_t i = 0; i < std::size(kPressureButtons); ++i)
        CheckDlgButton(int(kPressureButtons[i]), int(i) == mode ? BST_CHECKED : BST_UNCHECKED);
    enableControls(kTabletControls, std::size(kTabletControls), DialogPainter().isTabletPresent());
    m_library.selectShape(m_brush->getBrushShape());
    if (m_view.GetSafeHwnd())
        m_view.Invalidate(FALSE);
}

// The members stand between the brush, the sliders and the edits. Only the rotation changes its
// unit on the way: 0.25 in the brush is 90 here.
void GPainterBrushTuneDialog::loadFromBrush()
{
    m_size = m_brush->getSize();
    m_hardness = m_brush->getHardness();
    m_roundness = m_brush->getRoundness();
    m_rotation = m_brush->getRotation() * kBrushFullTurn;
}

// The reverse of loadFromBrush, with 90 degrees going back as 0.25. The members must already be in
// range, from the sliders or from a successful UpdateData(TRUE).
void GPainterBrushTuneDialog::storeIntoBrush()
{
    m_brush->setSize(m_size);
    m_brush->setHardness(m_hardness);
    m_brush->setRoundness(m_roundness);
    m_brush->setRotation(m_rotation * kPerDegree);
}

void GPainterBrushTuneDialog::slidersFromValues()
{
    m_sizeSlider.SetPos(m_size);
    m_hardnessSlider.SetPos(int(m_hardness * kSliderUnits));
    m_roundnessSlider.SetPos(int(m_roundness * kSliderUnits));
    m_rotationSlider.SetPos(int(m_rotation));
}

void GPainterBrushTuneDialog::valuesFromSliders()
{
    m_size = m_sizeSlider.GetPos();
    m_hardness = m_hardnessSlider.GetPos() * kFromSliderUnits;
    m_roundness = m_roundnessSlider.GetPos() * kFromSliderUnits;
    m_rotation = m_rotationSlider.GetPos();
}

// To be called once the brush holds the new values, as the preview draws the brush and the
// painter's other dialogs are refreshed here.
void GPainterBrushTuneDialog::brushChanged()
{
    if (m_view.GetSafeHwnd())
        m_view.Invalidate(FALSE);
    DialogPainter().updateDialogsAndControls();
}

// All four sliders send their messages here. The arguments are ignored and every slider is read,
// so it doesn't matter which one moved.
void GPainterBrushTuneDialog::OnHScroll(UINT, UINT, CScrollBar*)
{
    valuesFromSliders();
    storeIntoBrush();
    UpdateData(FALSE);
    brushChanged();
}

// A failed check shows a message box, which takes the focus from the edit and sends another
// EN_KILLFOCUS while UpdateData is still running. m_committing stops that nested call, which would
// check the same text again. After a failure the members return to the brush's values and the
// brush is left as it was.
void GPainterBrushTuneDialog::OnEditCommitted()
{
    if (m_committing)
        return;
    m_committing = true;
    if (UpdateData(TRUE))
    {
        slidersFromValues();
        storeIntoBrush();
        brushChanged();
    }
    else
        loadFromBrush();
    m_committing = false;
}

// Enter commits the typed values. The base handler is not called, so the dialog stays open.
void GPainterBrushTuneDialog::OnOK()
{
    OnEditCommitted();
}

void GPainterBrushTuneDialog::OnShapeChanged()
{
    updateDialog();
    brushChanged();
}

void GPainterBrushTuneDialog::OnLoadImage()
{
    GFile file;
    if (!GStandardDialog::SelectPixelMapFile(DialogText(IDS_PAINTER_LOAD_TITLE).c_str(), file,
                                             true))
        return;
    // A shape that fails to load is freed with this pointer. One that loads is moved into the
    // brush's collection, and what addBrushShape returns becomes the current shape.
    auto shape = std::make_unique<BitmapBrushShape>();
    if (shape->loadBitmap(file))
    {
        m_brush->setBrushShape(m_brush->addBrushShape(std::move(shape)));
        // The new shape shows in the library at once.
        showLibrary();
    }
    else
        MsgBox::message_box(MsgBox::ErrorFlags, DialogText(IDS_PAINTER_CANT_LOAD).c_str(),
                            file.c_str());
    OnShapeChanged();
}

// The mode is the button's place in kPressureButtons, not a difference of ids, so the numbering of
// the resources doesn't matter: the last button gives 3. An id that isn't in the table is ignored.
void GPainterBrushTuneDialog::OnTabletMode(UINT id)
{
    const auto* at = std::find(std::begin(kPressureButtons), std::end(kPressureButtons), id);
    if (at != std::end(kPressureButtons))
        DialogPainter().setPressureMode(int(at - std::begin(kPressureButtons)));
}

// ------------------------------------------------------------------ options

BEGIN_MESSAGE_MAP(GPainterOptionsDialog, GPainterToolDialog)
ON_BN_CLICKED(IDC_POPT_APPLY, OnApply)
ON_EN_CHANGE(IDC_POPT_MIN_OFFSET, OnHeightsChanged)
ON_EN_CHANGE(IDC_POPT_MAX_OFFSET, OnHeightsChanged)
ON_EN_CHANGE(IDC_POPT_RES_WIDTH, OnResolutionChanged)
ON_EN_CHANGE(IDC_POPT_RES_HEIGHT, OnResolutionChanged)
ON_EN_CHANGE(IDC_POPT_X, OnPositionChanged)
ON_EN_CHANGE(IDC_POPT_Y, OnPositionChanged)
ON_EN_CHANGE(IDC_POPT_WIDTH, OnPositionChanged)
ON_EN_CHANGE(IDC_POPT_HEIGHT, OnPositionChanged)
END_MESSAGE_MAP()

namespace
{
const UINT kOptionsLayerControls[] = {IDC_POPT_MIN_OFFSET, IDC_POPT_MAX_OFFSET, IDC_POPT_RES_WIDTH,
                                      IDC_POPT_RES_HEIGHT, IDC_POPT_X,          IDC_POPT_Y,
                                      IDC_POPT_WIDTH,      IDC_POPT_HEIGHT,     IDC_POPT_APPLY};
const UINT kOptionsOffsets[] = {IDC_POPT_MIN_OFFSET, IDC_POPT_MAX_OFFSET};
const UINT kOptionsResolution[] = {IDC_POPT_RES_WIDTH, IDC_POPT_RES_HEIGHT};
const UINT kOptionsPosition[] = {IDC_POPT_X, IDC_POPT_Y, IDC_POPT_WIDTH, IDC_POPT_HEIGHT};
} // namespace

GPainterOptionsDialog::GPainterOptionsDialog() : GPainterToolDialog(IDD_PAINTER_OPTIONS) {}

void GPainterOptionsDialog::DoDataExchange(CDataExchange* dx)
{
    GPainterToolDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_POPT_BASE_MAX, m_baseMax);
    // The upper offset is exchanged before the lower one, whose limit is taken from it; the other
    // way round the check would use the previous maximum. The limit is the next float below it, so
    // equal offsets are refused too.
    DDX_Text(dx, IDC_POPT_MAX_OFFSET, m_maxOffset);
    DDX_Text(dx, IDC_POPT_MAX_SUM, m_maxSum);
    DDX_Text(dx, IDC_POPT_BASE_MIN, m_baseMin);
    DDX_Text(dx, IDC_POPT_MIN_OFFSET, m_minOffset);
    // The layer's range must not be empty or inverted.
    DDV_MinMaxFloat(dx, m_minOffset, -FLT_MAX, std::nextafter(m_maxOffset, -FLT_MAX));
    DDX_Text(dx, IDC_POPT_MIN_SUM, m_minSum);
    DDX_Text(dx, IDC_POPT_RES_WIDTH, m_resolutionWidth);
    DDV_MinMaxInt(dx, m_resolutionWidth, 1, kLayerMaxResolution);
    DDX_Text(dx, IDC_POPT_RES_HEIGHT, m_resolutionHeight);
    DDV_MinMaxInt(dx, m_resolutionHeight, 1, kLayerMaxResolution);
    DDX_Text(dx, IDC_POPT_X, m_x);
    DDX_Text(dx, IDC_POPT_Y, m_y);
    DDX_Text(dx, IDC_POPT_WIDTH, m_width);
    DDX_Text(dx, IDC_POPT_HEIGHT, m_height);
}

// A sum is the offset plus the base height: a base of -20 to 100 with offsets of -5 and 10 shows
// -25 and 110. Without a layer the offsets are 0 and the sums equal the base, while resolution and
// position keep their last values.
void GPainterOptionsDialog::updateDialog()
{
    if (!GetSafeHwnd())
        return;
    GLandscapePainter& painter = DialogPainter();
    LandscapePictureProfileNew* layer = painter.getProfile();
    enableControls(kOptionsLayerControls, std::size(kOptionsLayerControls), layer != nullptr);
    m_minOffset = layer ? layer->getMinHeight() : 0;
    m_maxOffset = layer ? layer->getMaxHeight() : 0;
    if (layer)
    {
        const GPoint resolution = layer->getResolution();
        m_resolutionWidth = resolution.x;
        m_resolutionHeight = resolution.y;
        const GRect p = layer->getPosition();
        m_x = p.x;
        m_y = p.y;
        m_width = p.w;
        m_height = p.h;
    }
    painter.getBaseHeightInterval(&m_baseMin, &m_baseMax);
    m_minSum = m_minOffset + m_baseMin;
    m_maxSum = m_maxOffset + m_baseMax;
    show();
}

// Writing an edit sends EN_CHANGE at once, just as typing does. The flag makes the change handlers
// return; without it they would read a half-filled dialog, and two of them would call show()
// again.
void GPainterOptionsDialog::show()
{
    m_showing = true;
    UpdateData(FALSE);
    m_showing = false;
}

// Reads only the edits asked for and without the exchange, whose checks would raise a message box
// over a half-typed number. Text that is no number leaves the member as it was.
void GPainterOptionsDialog::readTyped(const UINT* ids, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        switch (ids[i])
        {
        case IDC_POPT_MIN_OFFSET:
            m_minOffset = TypedFloat(*this, ids[i], m_minOffset);
            break;
        case IDC_POPT_MAX_OFFSET:
            m_maxOffset = TypedFloat(*this, ids[i], m_maxOffset);
            break;
        case IDC_POPT_RES_WIDTH:
            m_resolutionWidth = TypedInteger(*this, ids[i], m_resolutionWidth);
            break;
        case IDC_POPT_RES_HEIGHT:
            m_resolutionHeight = TypedInteger(*this, ids[i], m_resolutionHeight);
            break;
        case IDC_POPT_X:
            m_x = TypedInteger(*this, ids[i], m_x);
            break;
        case IDC_POPT_Y:
            m_y = TypedInteger(*this, ids[i], m_y);
            break;
        case IDC_POPT_WIDTH:
            m_width = TypedInteger(*this, ids[i], m_width);
            break;
        case IDC_POPT_HEIGHT:
            m_height = TypedInteger(*this, ids[i], m_height);
            break;
        default:
            break;
        }
}

// Only the sums are written back. The edit being typed in is left alone, so an unfinished "1." or
// "-" isn't replaced under the caret.
void GPainterOptionsDialog::OnHeightsChanged()
{
    if (m_showing)
        return;
    readTyped(kOptionsOffsets, std::size(kOptionsOffsets));
    m_minSum = m_minOffset + m_baseMin;
    m_maxSum = m_maxOffset + m_baseMax;
    m_showing = true;
    SetDlgItemText(IDC_POPT_MIN_SUM, GString::Format("%g", double(m_minSum)).c_str());
    SetDlgItemText(IDC_POPT_MAX_SUM, GString::Format("%g", double(m_maxSum)).c_str());
    m_showing = false;
}

// Scales from the layer's stored position, not from the members, so the steps of typing don't add
// up their rounding. With a width of 256 and a position of x 64, w 128, the first "5" of 512 gives
// x 1, w 2, yet the finished 512 gives x 128, w 256.
void GPainterOptionsDialog::OnResolutionChanged()
{
    LandscapePictureProfileNew* layer = DialogPainter().getProfile();
    if (m_showing || !layer)
        return;
    readTyped(kOptionsResolution, std::size(kOptionsResolution));
    // The position of the layer as it is, scaled to the typed resolution.
    const GPoint old = layer->getResolution();
    const GRect p = layer->getPosition();
    // The old resolution is the divisor below; if it isn't positive, the position is left alone.
    if (old.x <= 0 || old.y <= 0)
        return;
    // Multiplies as double, so the product can't overflow an int, and multiplies before dividing,
    // so the ratio isn't cut to a whole number.
    const auto scaled = [](int v, int now, int before) { return int(double(v) * now / before); };
    m_x = scaled(p.x, m_resolutionWidth, old.x);
    m_width = scaled(p.w, m_resolutionWidth, old.x);
    m_y = scaled(p.y, m_resolutionHeight, old.y);
    m_height = scaled(p.h, m_resolutionHeight, old.y);
    show();
}

void GPainterOptionsDialog::OnPositionChanged()
{
    if (m_showing || !DialogPainter().getProfile())
        return;
    // The resolution is read along with the position because it sets the limits below.
    readTyped(kOptionsResolution, std::size(kOptionsResolution));
    readTyped(kOptionsPosition, std::size(kOptionsPosition));
    // The inner max keeps the upper bound at 0 or more when a resolution of 0 or less is typed;
    // std::clamp is undefined for bounds that cross.
    m_x = std::clamp(m_x, 0, std::max(0, m_resolutionWidth - 1));
    m_y = std::clamp(m_y, 0, std::max(0, m_resolutionHeight - 1));
    // Cuts the far edge at the resolution and keeps the start: with 512, x = 500 and a typed width
    // of 100 it gives min(512, 600) - 500 = 12. A width of 0 or less counts as 1.
    m_width = std::min(m_resolutionWidth, m_x + std::max(1, m_width)) - m_x;
    m_height = std::min(m_resolutionHeight, m_y + std::max(1, m_height)) - m_y;
    show();
}

// UpdateData(TRUE) runs the range checks, which the handlers for typing leave out; if one fails,
// the layer is not touched. Afterwards updateDialog shows what the layer really holds.
void GPainterOptionsDialog::OnApply()
{
    if (!DialogPainter().getProfile() || !UpdateData(TRUE))
        return;
    changeLayer(
        [this](LandscapePictureProfileNew& layer)
        {
            layer.setHeightsRange(m_minOffset, m_maxOffset, true);
            layer.setResolution(GPoint(m_resolutionWidth, m_resolutionHeight));
            // Set after the resolution, because the position is given in cells of the new one.
            layer.setPosition(GRect(m_x, m_y, m_width, m_height));
        });
    updateDialog();
}

BEGIN_MESSAGE_MAP(GLandPrioritiesDialog, GPainterToolDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

GLandPrioritiesDialog::GLandPrioritiesDialog()
    : GPainterToolDialog(IDD_LAND_PRIORITIES), m_priorities(std::make_unique<GPrioritiesListBox>())
{
}

GLandPrioritiesDialog::~GLandPrioritiesDialog()
{
    // The window goes while its list still lives.
    if (GetSafeHwnd())
        DestroyWindow();
}

// The landscape is kept by the list alone, which exists from the constructor on, so it can be set
// before the window is created.
void GLandPrioritiesDialog::setLandscape(ZMatrix* landscape)
{
    m_priorities->setLandscape(landscape);
}

ZMatrix* GLandPrioritiesDialog::getLandscape() const
{
    return m_priorities->getLandscape();
}

void GLandPrioritiesDialog::DoDataExchange(CDataExchange* dx)
{
    GPainterToolDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LAND_PRIORITIES, *m_priorities);
}

BOOL GLandPrioritiesDialog::OnInitDialog()
{
    GPainterToolDialog::OnInitDialog();
    // Comes after the base call, whose exchange attaches the list to its window.
    m_priorities->init();
    return TRUE;
}

void GLandPrioritiesDialog::OnDestroy()
{
    // A parent gets WM_DESTROY before its children are destroyed, so the list still has its window
    // while it is taken down.
    m_priorities->deinit();
    GPainterToolDialog::OnDestroy();
}
