/*
 * Edits 2D and 3D noise through two dialogs whose whole-number sliders a NoiseSliderCurve turns
 * into the noise's floats. A handler fills the page's fields from the noise in set_data and reads
 * them back in get_data, with the same curve for both directions. The names differ between the two
 * sides: a page's tiling is the reciprocal of a frequency, its density is the noise's m_shift, and
 * its shifts are the noise's origins. The density also depends on type, details and amplitude, so
 * these must be in the noise before m_shift is computed from the slider.
 */
#include "app/nature/NoisePages.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/controls/TablePages.h"
#include "base/GString.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/shaders/NewNoiseData.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kMinDetails = 1;
constexpr int kMaxDetails = 7;
/// The share each further detail adds to the noise's sum.
constexpr float kDetailRatio = 0.527733f;
/// Fractal noise reaches this share of its amplitude at most.
constexpr float kFractalTop = 0.95f;

/// The sum of the noise over its details: a (1 + r + ... + r^(n-1)).
float DetailSum(const NewNoiseData& noise)
{
    // A detail count of 0 is taken as 1. With amplitude 1 and 3 details the sum is 1 + 0.5277 +
    // 0.2785, about 1.806.
    float sum = 0.0f, term = 1.0f;
    for (int i = 0; i < std::max<int>(noise.m_octaves, 1); ++i, term *= kDetailRatio)
        sum += term;
    return noise.m_amplitude * sum;
}

/// The shift's text on a page.
void NoiseShiftExchange(CDataExchange* dx, int id, GDouble& value, int low, int high)
{
    // The check has to follow its own exchange directly, since MFC's DDV routines act on the
    // control exchanged last. The float copy serves the check alone; the value itself is not
    // narrowed.
    DDX_Double(dx, id, value);
    DDV_MinMaxFloat(dx, float(double(value)), float(low), float(high));
}

// The range comes as floats because a curve's ends are floats; the casts cut the fraction, which
// loses nothing for whole ends such as -50 and 50.
void NoiseIntExchange(CDataExchange* dx, int id, int& value, float low, float high)
{
    DDX_Text(dx, id, value);
    DDV_MinMaxInt(dx, value, int(low), int(high));
}

// The label is the shift text followed directly by the axis text, so a gap between them has to be
// in the string resources. Callers pass the new item straight to the collection's append and keep
// no pointer to it.
TrackServiceItem* NoiseShiftItem(GAnimationTrack& track, unsigned axisName, const RGB_Color& colour,
                                 int low, int high)
{
    GString shift, axis;
    shift.loadString(g_hAppModule, IDS_CURVE_SHIFT);
    axis.loadString(g_hAppModule, axisName);
    return new TrackServiceItem(&track, new DoubleTrackDivider(low, high, 1.0, 0.0),
                                GString(shift + axis), colour);
}

// A caller gets either a page whose window exists or null, as a page that fails to be created is
// deleted here. The dialog number repeats the one the page's constructor gives to PEPage, so both
// have to change together.
template <class Page> Page* MakeNoisePage(CWnd* parent, unsigned dialog)
{
    auto* page = new Page(parent);
    if (!page->Create(g_hAppModule, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}
} // namespace

// ---- the curves -------------------------------------------------------------------------------

float NoiseSliderCurve::unit_of(float slider) const
{
    // Maps a position to -1..1 by the square of its distance from the middle, which makes steps
    // fine near the middle and coarse at the ends. With lo -50 and hi 50, position 25 is half way
    // out and gives 0.25, -25 gives -0.25, and positions beyond an end give -1 or 1.
    const float mid = (lo + hi) / 2.0f;
    // An empty or reversed range has no middle strictly inside it; leaving here also avoids a
    // division by zero when lo equals hi.
    if (!(lo < mid && mid < hi))
        return 0.0f;
    float t = std::fabs(mid - slider) * 2.0f / (hi - lo);
    t = std::min(t * t, 1.0f);
    return slider <= mid ? -t : t;
}

int NoiseSliderCurve::slider_of(float unit) const
{
    // Undoes unit_of with a square root and rounds to the nearest position: between -50 and 50,
    // 0.25 has the root 0.5 and gives 25.
    const float mid = (lo + hi) / 2.0f;
    const float e = std::sqrt(std::fabs(unit));
    float s = unit < 0.0f ? mid - e * (hi - lo) / 2.0f : mid + e * (hi - lo) / 2.0f;
    // Limited before it becomes an integer: infinities and NaN stay out.
    s = std::floor(s + 0.5f);
    // Negated on purpose: every ordered comparison with NaN is false, so NaN becomes lo here,
    // while s < lo would let it through to the cast.
    if (!(s >= lo))
        s = lo;
    if (s > hi)
        s = hi;
    return int(s);
}

float NoiseSliderCurve::factor_of(float unit) const
{
    // Units of equal size and opposite sign give reciprocal factors, and -1..1 covers
    // 1/limit..limit. With limit 100, 0.25 gives 1 + 99 * 0.25 = 25.75 and -0.25 gives 1 / 25.75.
    const float r = (limit - 1.0f) * unit;
    return r >= 0.0f ? 1.0f + r : 1.0f / (1.0f - r);
}

float NoiseSliderCurve::unit_of_factor(float factor) const
{
    // The inverse of factor_of, split at factor 1, where the unit is 0. With limit 100, 25.75
    // gives 24.75 / 99 = 0.25. A limit of 1 would divide by zero.
    if (factor >= 1.0f)
        return (factor - 1.0f) / (limit - 1.0f);
    return (1.0f - 1.0f / factor) / (limit - 1.0f);
}

float NoiseSliderCurve::frequency_of(int slider) const
{
    // Moving the slider up lowers the frequency: with limit 100 the top gives 0.01, the middle 1
    // and the bottom 100.
    return 1.0f / factor_of(unit_of(float(slider)));
}

int NoiseSliderCurve::tiling_of(float frequency) const
{
    // The nearest whole position is returned, so a frequency need not come back exactly: with ends
    // -50 and 50 and limit 100, 0.04 gives position 25, which frequency_of turns into about
    // 0.0388. A frequency of 0 becomes an infinite factor and ends at hi.
    return slider_of(unit_of_factor(1.0f / frequency));
}

void NoiseSliderCurve::DensityBounds(const NewNoiseData& noise, float& low, float& high)
{
    // The bounds are the m_shift values at the slider's two ends. For amplitude 1 and one detail
    // they are -0.5 and 0.5 when the type is not 0, and -0.05 and 0.95 when it is. More details
    // lower the low bound and leave the high one alone.
    const float sum = DetailSum(noise);
    if (noise.m_noise_type != 0)
    {
        low = -sum / 2.0f;
        high = noise.m_amplitude / 2.0f;
    }
    else
    {
        high = kFractalTop * noise.m_amplitude;
        low = high - sum;
    }
}

float NoiseSliderCurve::shift_of(int slider, const NewNoiseData& noise) const
{
    float low, high;
    DensityBounds(noise, low, high);
    // Brings the unit from -1..1 to 0..1 and places it between the bounds. With bounds -0.05 and
    // 0.95, a unit of 0.25 becomes 0.625 and the shift 0.575.
    const float u = (unit_of(float(slider)) + 1.0f) / 2.0f;
    return low + (high - low) * u;
}

int NoiseSliderCurve::density_of(const NewNoiseData& noise) const
{
    float low, high;
    DensityBounds(noise, low, high);
    // With amplitude 0 both bounds are 0; the slider then goes to the middle instead of dividing
    // by zero.
    if (!(high != low))
        return slider_of(0.0f);
    // The inverse of shift_of: 0.575 between -0.05 and 0.95 gives 2 * 0.625 - 1 = 0.25. A stored
    // shift outside the bounds is held at the nearer end of the slider.
    const float o = std::clamp(2.0f * (noise.m_shift - low) / (high - low) - 1.0f, -1.0f, 1.0f);
    return slider_of(o);
}

// ---- the pages --------------------------------------------------------------------------------

const NoiseSliderCurve C2DNoiseParametersDialog::kCurve{-50.0f, 50.0f, 100.0f};
// Each figure is ten times that of the 2D curve, so a position means something different on the
// two pages; a handler has to use its own page's curve.
const NoiseSliderCurve C3DNoiseParametersDialog::kCurve{-500.0f, 500.0f, 1000.0f};

IMPLEMENT_DYNAMIC(C2DNoiseParametersDialog, PEPage)
MRV_EMPTY_MESSAGE_MAP(C2DNoiseParametersDialog, PEPage)

C2DNoiseParametersDialog::C2DNoiseParametersDialog(CWnd* parent) : PEPage(IDD_NOISE_2D, parent) {}

C2DNoiseParametersDialog::~C2DNoiseParametersDialog() = default;

void C2DNoiseParametersDialog::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The controls are bound together on the first exchange, and the details edit's window shows
    // whether that has happened.
    if (!m_detailsEdit.GetSafeHwnd())
    {
        DDX_Control(dx, IDC_NOISE2_FRACTAL, m_fractal);
        DDX_Control(dx, IDC_NOISE2_TURBULENT, m_turbulent);
        DDX_Control(dx, IDC_NOISE2_DETAILS, m_detailsEdit);
        DDX_Control(dx, IDC_NOISE2_DENSITY, m_densityEdit);
        DDX_Control(dx, IDC_NOISE2_TILING_X, m_tilingXEdit);
        DDX_Control(dx, IDC_NOISE2_TILING_Y, m_tilingYEdit);
        DDX_Control(dx, IDC_NOISE2_SHIFT_X, m_shiftXEdit);
        DDX_Control(dx, IDC_NOISE2_SHIFT_Y, m_shiftYEdit);
    }
    // These limits are set at every exchange and use the same constants as the text checks below,
    // so the two ranges stay equal.
    DDV_MinMaxNumEdit(dx, m_detailsEdit, kMinDetails, kMaxDetails);
    for (GNumEditCtrl* slider : {&m_densityEdit, &m_tilingXEdit, &m_tilingYEdit})
        DDV_MinMaxNumEdit(dx, *slider, kCurve.lo, kCurve.hi);
    for (GNumEditCtrl* shift : {&m_shiftXEdit, &m_shiftYEdit})
        DDV_MinMaxNumEdit(dx, *shift, kMinShift, kMaxShift);
    // DDX_Radio stores the index of the checked button within its group: 0 is the fractal button,
    // the first of the group.
    DDX_Radio(dx, IDC_NOISE2_FRACTAL, m_radio);
    NoiseIntExchange(dx, IDC_NOISE2_DETAILS, m_details, kMinDetails, kMaxDetails);
    NoiseIntExchange(dx, IDC_NOISE2_DENSITY, m_density, kCurve.lo, kCurve.hi);
    NoiseIntExchange(dx, IDC_NOISE2_TILING_X, m_tilingX, kCurve.lo, kCurve.hi);
    NoiseIntExchange(dx, IDC_NOISE2_TILING_Y, m_tilingY, kCurve.lo, kCurve.hi);
    NoiseShiftExchange(dx, IDC_NOISE2_SHIFT_X, m_shiftX, kMinShift, kMaxShift);
    NoiseShiftExchange(dx, IDC_NOISE2_SHIFT_Y, m_shiftY, kMinShift, kMaxShift);
}

IMPLEMENT_DYNAMIC(C3DNoiseParametersDialog, PEPage)
MRV_EMPTY_MESSAGE_MAP(C3DNoiseParametersDialog, PEPage)

C3DNoiseParametersDialog::C3DNoiseParametersDialog(CWnd* parent) : PEPage(IDD_NOISE_3D, parent) {}

C3DNoiseParametersDialog::~C3DNoiseParametersDialog() = default;

void C3DNoiseParametersDialog::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // A further control needs an entry in this block, in one of the limit loops and among the text
    // exchanges below.
    if (!m_detailsEdit.GetSafeHwnd())
    {
        DDX_Control(dx, IDC_NOISE3_FRACTAL, m_fractal);
        DDX_Control(dx, IDC_NOISE3_TURBULENT, m_turbulent);
        DDX_Control(dx, IDC_NOISE3_DETAILS, m_detailsEdit);
        DDX_Control(dx, IDC_NOISE3_DENSITY, m_densityEdit);
        DDX_Control(dx, IDC_NOISE3_TILING_X, m_tilingXEdit);
        DDX_Control(dx, IDC_NOISE3_TILING_Y, m_tilingYEdit);
        DDX_Control(dx, IDC_NOISE3_TILING_Z, m_tilingZEdit);
        DDX_Control(dx, IDC_NOISE3_SHIFT_X, m_shiftXEdit);
        DDX_Control(dx, IDC_NOISE3_SHIFT_Y, m_shiftYEdit);
        DDX_Control(dx, IDC_NOISE3_SHIFT_Z, m_shiftZEdit);
    }
    DDV_MinMaxNumEdit(dx, m_detailsEdit, kMinDetails, kMaxDetails);
    for (GNumEditCtrl* slider : {&m_densityEdit, &m_tilingXEdit, &m_tilingYEdit, &m_tilingZEdit})
        DDV_MinMaxNumEdit(dx, *slider, kCurve.lo, kCurve.hi);
    for (GNumEditCtrl* shift : {&m_shiftXEdit, &m_shiftYEdit, &m_shiftZEdit})
        DDV_MinMaxNumEdit(dx, *shift, kMinShift, kMaxShift);
    DDX_Radio(dx, IDC_NOISE3_FRACTAL, m_radio);
    NoiseIntExchange(dx, IDC_NOISE3_DETAILS, m_details, kMinDetails, kMaxDetails);
    NoiseIntExchange(dx, IDC_NOISE3_DENSITY, m_density, kCurve.lo, kCurve.hi);
    NoiseIntExchange(dx, IDC_NOISE3_TILING_X, m_tilingX, kCurve.lo, kCurve.hi);
    NoiseIntExchange(dx, IDC_NOISE3_TILING_Y, m_tilingY, kCurve.lo, kCurve.hi);
    NoiseIntExchange(dx, IDC_NOISE3_TILING_Z, m_tilingZ, kCurve.lo, kCurve.hi);
    NoiseShiftExchange(dx, IDC_NOISE3_SHIFT_X, m_shiftX, kMinShift, kMaxShift);
    NoiseShiftExchange(dx, IDC_NOISE3_SHIFT_Y, m_shiftY, kMinShift, kMaxShift);
    NoiseShiftExchange(dx, IDC_NOISE3_SHIFT_Z, m_shiftZ, kMinShift, kMaxShift);
}

// ---- the handlers -----------------------------------------------------------------------------

G_IMPLEMENT_META(Noise2DParametresHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(Noise3DParametresHandler, GEditorHandler, &g_hAppModule)

PEPage* Noise2DParametresHandler::get_editor(CWnd* parent)
{
    return MakeNoisePage<C2DNoiseParametersDialog>(parent, IDD_NOISE_2D);
}

void Noise2DParametresHandler::set_object(GObject* object)
{
    // An object of another class is replaced by null, after which the other methods here return
    // without touching the page or a noise.
    GEditorHandler::set_object(g_cast<NewNoiseData2D>(object) ? object : nullptr);
}

int Noise2DParametresHandler::get_data(PEPage& page)
{
    auto* p = dynamic_cast<C2DNoiseParametersDialog*>(&page);
    auto* noise = g_cast<NewNoiseData2D>(get_object());
    // The base call stands last, so it runs only for a matching page and noise; when it fails,
    // none of the assignments below is made.
    if (!p || !noise || !GEditorHandler::get_data(page))
        return 0;
    const NoiseSliderCurve& c = C2DNoiseParametersDialog::kCurve;
    noise->m_noise_type = p->m_radio != 0 ? 1 : 0;
    noise->m_octaves = uint16_t(p->m_details);
    noise->m_amplitude = float(p->m_amplitude);
    // shift_of reads the type, details and amplitude from the noise, so the three lines above must
    // come first; otherwise the slider would be measured against the old bounds.
    noise->m_shift = c.shift_of(p->m_density, *noise);
    noise->m_x_frequency = c.frequency_of(p->m_tilingX);
    noise->m_y_frequency = c.frequency_of(p->m_tilingY);
    noise->m_x_origin = float(double(p->m_shiftX));
    noise->m_y_origin = float(double(p->m_shiftY));
    return 1;
}

void Noise2DParametresHandler::set_data(PEPage& page)
{
    auto* p = dynamic_cast<C2DNoiseParametersDialog*>(&page);
    auto* noise = g_cast<NewNoiseData2D>(get_object());
    if (!p || !noise)
        return;
    const NoiseSliderCurve& c = C2DNoiseParametersDialog::kCurve;
    p->m_radio = noise->m_noise_type != 0 ? 1 : 0;
    p->m_details = noise->m_octaves;
    p->m_shiftX = double(noise->m_x_origin);
    p->m_shiftY = double(noise->m_y_origin);
    // The amplitude travels through the page unchanged by any control bound in DoDataExchange, and
    // get_data puts it back.
    p->m_amplitude = noise->m_amplitude;
    p->m_tilingX = c.tiling_of(noise->m_x_frequency);
    p->m_tilingY = c.tiling_of(noise->m_y_frequency);
    p->m_density = c.density_of(*noise);
    // The base call comes after all the fields are filled, the reverse of get_data, where it
    // precedes reading them.
    GEditorHandler::set_data(page);
}

void Noise2DParametresHandler::map_controls_to_tracks(PEPage& page)
{
    auto* p = dynamic_cast<C2DNoiseParametersDialog*>(&page);
    auto* noise = g_cast<NewNoiseData2D>(get_object());
    // One window stands for all the edits, as DoDataExchange binds them together; before that
    // there is nothing to pair.
    if (!p || !noise || !p->m_densityEdit.GetSafeHwnd())
        return;
    p->wnd_track_pair(p->m_densityEdit, noise->shift_track());
    p->wnd_track_pair(p->m_tilingXEdit, noise->x_frequency_track());
    p->wnd_track_pair(p->m_tilingYEdit, noise->y_frequency_track());
    p->wnd_track_pair(p->m_shiftXEdit, noise->x_origin_track());
    p->wnd_track_pair(p->m_shiftYEdit, noise->y_origin_track());
}

void Noise2DParametresHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* noise = g_cast<NewNoiseData2D>(get_object());
    if (!noise || !tracks)
        return;
    // Only the origin tracks get curve items, with the range that the page allows for its shift
    // fields.
    const int low = C2DNoiseParametersDialog::kMinShift, high = C2DNoiseParametersDialog::kMaxShift;
    tracks->append(
        NoiseShiftItem(noise->x_origin_track(), IDS_CURVE_X, GCurveEditor::getRColor(), low, high));
    tracks->append(
        NoiseShiftItem(noise->y_origin_track(), IDS_CURVE_Y, GCurveEditor::getGColor(), low, high));
}

PEPage* Noise3DParametresHandler::get_editor(CWnd* parent)
{
    return MakeNoisePage<C3DNoiseParametersDialog>(parent, IDD_NOISE_3D);
}

void Noise3DParametresHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<NewNoiseData3D>(object) ? object : nullptr);
}

int Noise3DParametresHandler::get_data(PEPage& page)
{
    auto* p = dynamic_cast<C3DNoiseParametersDialog*>(&page);
    auto* noise = g_cast<NewNoiseData3D>(get_object());
    if (!p || !noise || !GEditorHandler::get_data(page))
        return 0;
    const NoiseSliderCurve& c = C3DNoiseParametersDialog::kCurve;
    noise->m_noise_type = p->m_radio != 0 ? 1 : 0;
    noise->m_octaves = uint16_t(p->m_details);
    // Unlike the 2D handler, this one sets the amplitude to 1 whatever the noise held, and does so
    // before shift_of uses it.
    noise->m_amplitude = 1.0f;
    noise->m_shift = c.shift_of(p->m_density, *noise);
    noise->m_x_frequency = c.frequency_of(p->m_tilingX);
    noise->m_y_frequency = c.frequency_of(p->m_tilingY);
    noise->m_z_frequency = c.frequency_of(p->m_tilingZ);
    noise->m_x_origin = float(double(p->m_shiftX));
    noise->m_y_origin = float(double(p->m_shiftY));
    noise->m_z_origin = float(double(p->m_shiftZ));
    return 1;
}

void Noise3DParametresHandler::set_data(PEPage& page)
{
    auto* p = dynamic_cast<C3DNoiseParametersDialog*>(&page);
    auto* noise = g_cast<NewNoiseData3D>(get_object());
    if (!p || !noise)
        return;
    const NoiseSliderCurve& c = C3DNoiseParametersDialog::kCurve;
    p->m_radio = noise->m_noise_type != 0 ? 1 : 0;
    p->m_details = noise->m_octaves;
    p->m_shiftX = double(noise->m_x_origin);
    p->m_shiftY = double(noise->m_y_origin);
    p->m_shiftZ = double(noise->m_z_origin);
    p->m_tilingX = c.tiling_of(noise->m_x_frequency);
    p->m_tilingY = c.tiling_of(noise->m_y_frequency);
    p->m_tilingZ = c.tiling_of(noise->m_z_frequency);
    // Taken from the noise itself, not from the page fields set above, so the bounds follow the
    // stored type, details and amplitude.
    p->m_density = c.density_of(*noise);
    GEditorHandler::set_data(page);
}

void Noise3DParametresHandler::map_controls_to_tracks(PEPage& page)
{
    auto* p = dynamic_cast<C3DNoiseParametersDialog*>(&page);
    auto* noise = g_cast<NewNoiseData3D>(get_object());
    if (!p || !noise || !p->m_densityEdit.GetSafeHwnd())
        return;
    // The density slider is paired with the track of m_shift, and the shift edits below with the
    // origin tracks.
    p->wnd_track_pair(p->m_densityEdit, noise->shift_track());
    p->wnd_track_pair(p->m_tilingXEdit, noise->x_frequency_track());
    p->wnd_track_pair(p->m_tilingYEdit, noise->y_frequency_track());
    p->wnd_track_pair(p->m_tilingZEdit, noise->z_frequency_track());
    p->wnd_track_pair(p->m_shiftXEdit, noise->x_origin_track());
    p->wnd_track_pair(p->m_shiftYEdit, noise->y_origin_track());
    p->wnd_track_pair(p->m_shiftZEdit, noise->z_origin_track());
}

void Noise3DParametresHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* noise = g_cast<NewNoiseData3D>(get_object());
    if (!noise || !tracks)
        return;
    const int low = C3DNoiseParametersDialog::kMinShift, high = C3DNoiseParametersDialog::kMaxShift;
    tracks->append(
        NoiseShiftItem(noise->x_origin_track(), IDS_CURVE_X, GCurveEditor::getRColor(), low, high));
    tracks->append(
        NoiseShiftItem(noise->y_origin_track(), IDS_CURVE_Y, GCurveEditor::getGColor(), low, high));
    // The z curve is the one addition to the 2D list; its colour follows the red and green of x
    // and y.
    tracks->append(
        NoiseShiftItem(noise->z_origin_track(), IDS_CURVE_Z, GCurveEditor::getBColor(), low, high));
}

namespace
{
// Constructing these objects ties each handler class to its noise class; the classes match the
// ones set_object accepts.
const GEditorRegistrator gNoise2DRegistration(&Noise2DParametresHandler::gMetaClass_,
                                              &NewNoiseData2D::gMetaClass_);
const GEditorRegistrator gNoise3DRegistration(&Noise3DParametresHandler::gMetaClass_,
                                              &NewNoiseData3D::gMetaClass_);
} // namespace
