/*
 * Edits the light breeze in the grass of meadow contents and plays a preview of it. Page values
 * pass through the bindings, which find the breeze from the contents at each call and convert wave
 * length, azimuth and period between shown and stored units. `edited` gives the table functions
 * null unless such a breeze exists, because the bindings dereference it unchecked. Applied values
 * are followed by a reset of the wind field. The preview builds a small meadow from the contents'
 * grass, hands it to the preview view port and starts a player on its wind.
 */
#include "app/object_nodes/nature/BlowingGrassHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/editor/PEExtensions.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/nature/ContentsEditorHandlers.h"
#include "app/object_nodes/nature/NaturePages.h"
#include "app/shader_nodes/WaterShaderPages.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/vegetation/GrassDialogData.h"
#include "scene3d/vegetation/MeadowContents.h"
#include "scene3d/vegetation/WindInTheGrass.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>

G_IMPLEMENT_META(BlowingGrassEditorHandler, ShaderPropertyEditorHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(BlowingGrassEditorHandler, ShaderPropertyEditorHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
END_MESSAGE_MAP()

namespace
{
/// The wave speed is this over the wave period in frames.
constexpr double kGrassWaveFrames = 15.0;
/// The longest and shortest period the page takes.
constexpr double kGrassLongestPeriod = 10000.0;
constexpr double kGrassShortestPeriod = 1.0;
// A stored wave length of 0.25 is shown as 250.
constexpr double kGrassPerMille = 1000.0;
constexpr double kGrassQuarterTurn = 90.0;
constexpr double kGrassHalfTurn = 180.0;
constexpr double kGrassFullTurn = 360.0;
// These bounds serve several curves: wave length and time scale run between the two, and the
// normal amplitude takes the longest with either sign.
constexpr double kGrassShortestWave = 0.0001;
constexpr double kGrassLongestWave = 10000.0;
constexpr double kGrassHighestBlade = 1000.0;
constexpr double kGrassStrongestBias = 1000.0;

/// The preview meadow: this many clump radii across, the blades within
/// this part of a clump radius of the origin, drawn from this seed.
constexpr double kGrassPreviewAcross = 5.0;
// With a clump radius of 0.5 the blades are placed with a spread of 0.2.
constexpr double kGrassPreviewSpread = 0.4;
constexpr long kGrassPreviewSeed = 314159265;
/// Its box: this many clump radii from the origin, this many mean heights
/// high.
constexpr double kGrassPreviewBoxRadius = 1.5;
constexpr double kGrassPreviewBoxHeight = 1.5;
/// The view port's configuration when the grass preview last ran.
int gGrassPreviewConfiguration = 0;

// Precondition: the object is meadow contents whose grass has a light breeze. Neither cast is
// checked here, so callers go through `edited` first.
LightBreezeInTheGrass& Breeze(GObject& object)
{
    return *g_cast<LightBreezeInTheGrass>(g_cast<MeadowContents>(&object)->get_grass().get_wind());
}

/// Compass degrees stored a quarter turn ahead, within (-180, 180].
double GrassStoredAzimuth(double shown)
{
    // Shown 0 is stored as 90 and shown 90 as 180, which is still in range; shown 180 gives 270
    // and wraps to -90.
    const double stored = shown + kGrassQuarterTurn;
    return stored > kGrassHalfTurn ? stored - kGrassFullTurn : stored;
}

double GrassShownAzimuth(double stored)
{
    // The inverse, brought back to [0, 360): stored 90 shows 0, while stored -90 gives -180 and
    // shows 180.
    const double shown = stored - kGrassQuarterTurn;
    return shown < 0.0 ? shown + kGrassFullTurn : shown;
}

/// The whole frames of a wave period; a still wave shows the longest.
double GrassPeriodOfSpeed(double speed)
{
    // Written as a negation so that a NaN speed takes this way out too, along with zero and
    // negative speeds; the division below then has a positive divisor.
    if (!(speed > 0.0))
        return kGrassLongestPeriod;
    // Speed 0.4 gives 37.5 and shows 37. Speed 20 gives 0.75, is cut to 0 and raised to 1; speed
    // 0.001 gives 15000 and is held at 10000.
    const double period = std::trunc(kGrassWaveFrames / speed);
    return period < kGrassShortestPeriod  ? kGrassShortestPeriod
           : period > kGrassLongestPeriod ? kGrassLongestPeriod
                                          : period;
}

std::function<TrackDivider*()> GrassDivider(double minimum, double maximum, double offset = 0.0)
{
    // The bounds are captured by value because the function runs after this call has returned. The
    // factor is fixed at 1, so the wave length, shown in thousandths, builds its own divider
    // instead.
    return [=] { return new DoubleTrackDivider(minimum, maximum, 1.0, offset); };
}
} // namespace

LightBreezeInTheGrass* BlowingGrassEditorHandler::breeze() const
{
    auto* contents = g_cast<MeadowContents>(get_object());
    // Null for another wind as well as for no contents; the wind is looked up at each call, so a
    // wind exchanged in the grass is noticed.
    return contents ? g_cast<LightBreezeInTheGrass>(contents->get_grass().get_wind()) : nullptr;
}

GObject* BlowingGrassEditorHandler::edited() const
{
    // Returns the contents and not the breeze, since the bindings and curves start from the
    // contents and find the breeze themselves.
    return breeze() ? get_object() : nullptr;
}

const PageTable& BlowingGrassEditorHandler::page_table() const
{
    return BlowingGrassPage::Table();
}

const std::vector<PageBinding>& BlowingGrassEditorHandler::bindings() const
{
    using Track = GAnimationTrack*;
    // One list serves every handler of this class, as the lambdas capture nothing and work on the
    // object passed in. Wave length, azimuth and period convert in both directions: a period of 30
    // is stored as speed 0.5 and reads back as 30. Their tracks are those of the stored values, so
    // the period control is tied to the velocity track. The switch, the source count and the seed
    // have no track, and the last two are truncated to whole numbers.
    static const std::vector<PageBinding> list{
        {IDC_BG_BLOW, [](GObject& o) { return Breeze(o).is_on() ? 1.0 : 0.0; },
         [](GObject& o, double v) { Breeze(o).switch_on(v != 0.0); }},
        {IDC_BG_STRENGTH, [](GObject& o) { return Breeze(o).get_bias(); },
         [](GObject& o, double v) { Breeze(o).set_bias(v); }, nullptr, nullptr,
         [](GObject& o) -> Track { return &Breeze(o).bias_track(); }},
        {IDC_BG_AMPLITUDE, [](GObject& o) { return Breeze(o).get_blade_amplitude(); },
         [](GObject& o, double v) { Breeze(o).set_blade_amplitude(v); }, nullptr, nullptr,
         [](GObject& o) -> Track { return &Breeze(o).blade_amplitude_track(); }},
        {IDC_BG_DEFLECTION, [](GObject& o) { return Breeze(o).get_normal_amplitude(); },
         [](GObject& o, double v) { Breeze(o).set_normal_amplitude(v); }, nullptr, nullptr,
         [](GObject& o) -> Track { return &Breeze(o).normal_amplitude_track(); }},
        {IDC_BG_TIME_SCALE, [](GObject& o) { return Breeze(o).get_time_scale(); },
         [](GObject& o, double v) { Breeze(o).set_time_scale(v); }, nullptr, nullptr,
         [](GObject& o) -> Track { return &Breeze(o).time_scale_track(); }},
        {IDC_BG_NOISE_SOURCES, [](GObject& o) { return double(Breeze(o).get_n_sources()); },
         [](GObject& o, double v) { Breeze(o).set_n_sources(PageConversions::TruncatedInt32(v)); }},
        {IDC_BG_SEED, [](GObject& o) { return double(Breeze(o).get_seed()); },
         [](GObject& o, double v) { Breeze(o).set_seed(PageConversions::TruncatedInt32(v)); }},
        {IDC_BG_WAVE_LENGTH, [](GObject& o) { return Breeze(o).get_length() * kGrassPerMille; },
         [](GObject& o, double v) { Breeze(o).set_length(v / kGrassPerMille); }, nullptr, nullptr,
         [](GObject& o) -> Track { return &Breeze(o).length_track(); }},
        {IDC_BG_AZIMUTH, [](GObject& o) { return GrassShownAzimuth(Breeze(o).get_azimuth()); },
         [](GObject& o, double v) { Breeze(o).set_azimuth(GrassStoredAzimuth(v)); }, nullptr,
         nullptr, [](GObject& o) -> Track { return &Breeze(o).azimuth_track(); }},
        {IDC_BG_PERIOD, [](GObject& o) { return GrassPeriodOfSpeed(Breeze(o).get_velocity()); },
         [](GObject& o, double v) { Breeze(o).set_velocity(kGrassWaveFrames / v); }, nullptr,
         nullptr, [](GObject& o) -> Track { return &Breeze(o).velocity_track(); }}};
    return list;
}

std::vector<PageCurve> BlowingGrassEditorHandler::curves() const
{
    using Track = GAnimationTrack*;
    // Fetched once per call, so the six curves share one colour. The velocity track has a control
    // on the page but no curve here. The azimuth curve passes an offset of minus a quarter turn,
    // the same shift that `GrassShownAzimuth` makes.
    const RGB_Color colour = GCurveEditor::getDColor();
    // The breeze's wave length is a plain number, not a length in scene
    // units: shown in the page's thousandths.
    return {{[](GObject& o) -> Track { return &Breeze(o).length_track(); },
             [] {
                 return new DoubleTrackDivider(kGrassShortestWave, kGrassLongestWave,
                                               kGrassPerMille, 0.0);
             },
             IDS_CURVE_WAVE_LENGTH, 0, colour},
            {[](GObject& o) -> Track { return &Breeze(o).blade_amplitude_track(); },
             GrassDivider(0.0, kGrassHighestBlade), IDS_CURVE_AMPLITUDE, 0, colour},
            {[](GObject& o) -> Track { return &Breeze(o).normal_amplitude_track(); },
             GrassDivider(-kGrassLongestWave, kGrassLongestWave), IDS_CURVE_NORMAL, 0, colour},
            {[](GObject& o) -> Track { return &Breeze(o).time_scale_track(); },
             GrassDivider(kGrassShortestWave, kGrassLongestWave), IDS_CURVE_TIME, IDS_CURVE_SCALE,
             colour},
            {[](GObject& o) -> Track { return &Breeze(o).bias_track(); },
             GrassDivider(-kGrassStrongestBias, kGrassStrongestBias), IDS_CURVE_STRENGTH, 0,
             colour},
            {[](GObject& o) -> Track { return &Breeze(o).azimuth_track(); },
             GrassDivider(0.0, kGrassFullTurn, -kGrassQuarterTurn), IDS_CURVE_AZIMUTH, 0, colour}};
}

PEPage* BlowingGrassEditorHandler::get_editor(CWnd* parent)
{
    return make_table_page(parent);
}

int BlowingGrassEditorHandler::get_data(PEPage& page)
{
    LightBreezeInTheGrass* wind = breeze();
    // Returns 0 with the wind field untouched when there is no light breeze or the table reports
    // nothing taken from the page.
    if (!wind || !table_get_data(edited(), page))
        return 0;
    // The reset has to follow the table's writes; done earlier, it would come before the new
    // values are in the breeze.
    wind->reset_wind_field();
    return 1;
}

void BlowingGrassEditorHandler::set_data(PEPage& page)
{
    table_set_data(edited(), page);
}

void BlowingGrassEditorHandler::map_controls_to_tracks(PEPage& page)
{
    table_map_controls(edited(), page);
}

void BlowingGrassEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    // The curve lambdas use `Breeze` unchecked, so contents with another kind of wind must go in
    // as null, which `edited` sees to.
    table_map_curves(edited(), tracks);
}

int BlowingGrassEditorHandler::check_before_update(PE_Extension* extension)
{
    // Viewport extensions get 0 and others 1; a null extension also gets 1, as the cast of null is
    // null.
    return dynamic_cast<Viewport_PE_Extension*>(extension) ? 0 : 1;
}

void BlowingGrassEditorHandler::set_object(GObject* object)
{
    // Meadow contents are kept whatever their wind is; whether it is a light breeze is decided
    // later, at each use, by `breeze`.
    ShaderPropertyEditorHandler::set_object(g_cast<MeadowContents>(object) ? object : nullptr);
}

void BlowingGrassEditorHandler::OnPePreview()
{
    PropertiesEditor* editor = PropertiesEditor::find_owner_for(this);
    // Needs both an owning editor and an open page; otherwise the command does nothing.
    if (!editor || !get_active_editor())
        return;
    // Asks first for a window already there and requests a new one only if there is none,
    // remembering which case it was.
    GProjection* window = GetPreviewWnd(0);
    const bool made = !window;
    if (made)
        window = GetPreviewWnd(1);
    WorldViewPort* port = window && window->GetSafeHwnd() ? window->get_viewport() : nullptr;
    if (!port)
        return;
    // Only a window made just now is turned to the front view; one already open keeps the view it
    // has.
    if (made)
        port->set_type(WorldViewPort::WVP_Front);
    // Noted before the rendering list is replaced, and given back to the port afterwards.
    gGrassPreviewConfiguration = port->get_type();
    auto* contents = g_cast<MeadowContents>(get_object());
    // Checked before the meadow is built, because its constructor takes the contents by reference
    // and the player is meant for a breeze.
    if (!contents || !breeze())
        return;
    // The running preview stops and its meadow goes before the new one.
    auto* meadow = new GrassPreviewMeadow(*contents);
    G3D_ObjectListToRender list;
    list.insert(meadow);
    // A rendering still under way may be using the present list, so it is waited for before the
    // list is exchanged.
    if (port->rendering_running())
        port->wait_rendering();
    port->set_rendering_list(list);
    port->set_type(gGrassPreviewConfiguration);
    port->set_renderer_type(RendererType::SoftwarePixel);
    port->setLocalCSMatrix(Matrix3D::gHI);
    // Aiming comes after the list, view type and local matrix are set, so that the view is fitted
    // to the new meadow under its final settings.
    port->look_at_object(meadow, false, true);
    window->BringWindowToTop();
    (new BlowingGrassPreviewPlayer(meadow, meadow->get_block()->get_wind(), window))->start();
}

// ---- GrassPreviewMeadow ------------------------------------------------------------------------

GrassPreviewMeadow::GrassPreviewMeadow(MeadowContents& contents)
    : Meadow(float(kGrassPreviewAcross * contents.get_grass().clumpsRadius), Vector2D(0, 0),
             &GrassEditorHandler::NewPreviewGrass(contents.get_grass()), nullptr),
      m_contents(&contents)
{
    draw_with_trajectory(false);
    isForPreview(1);
    // From here on the grass handler keeps the meadow, which is why `OnPePreview` never deletes
    // it. The base was built on a preview copy of the grass, five clump radii across.
    GrassEditorHandler::KeepPreviewMeadow(this);
    // Worked out ahead of the first frame, since `draw` passes a mean height to the clump and to
    // each blade.
    get_block()->calculate_mean_height();
}

void GrassPreviewMeadow::draw(GRenderer& renderer, RendererType type)
{
    // A contents gone leaves the copy drawable; the next preview or the
    // window frees it.
    GrassDialogData* block = get_block();
    // The comparison relies on the order of the enumerators: renderer types before
    // `SoftwareVertex` draw nothing.
    if (!m_contents.get() || !block || int(type) < int(RendererType::SoftwareVertex))
        return;
    block->check_antialiasing_scheme(&renderer);
    begin_render(renderer, 1);
    // The field is brought up for this renderer before any blade is drawn; a wind of another kind
    // skips the step and the blades are still drawn.
    if (auto* wind = dynamic_cast<LightBreezeInTheGrass*>(block->get_wind()))
        wind->wind_field(renderer);
    BladeData blade = get_blade_data();
    Clump clump(get_clump_data(), blade, get_color_data(), Vector2D(0, 0), get_mean_height());
    // Seeding before the colours are assigned gives the blades the same colours in each frame;
    // otherwise they would flicker while the preview plays.
    Math::SetRand(kGrassPreviewSeed);
    clump.assign_blade_colors(blade);
    const float steps = clump.get_n_steps(renderer);
    const double r = kGrassPreviewSpread * get_clump_data().clumpsRadius;
    // Seeded again so that the blade positions don't depend on how many random numbers the colours
    // and the step count used up.
    Math::SetRand(kGrassPreviewSeed);
    // An interruption is tested before each blade and merely ends the loop, so the closing calls
    // below still run.
    for (int32_t i = 0; i <= get_clump_data().clumpNBlades && !renderer.interrupted(); ++i)
    {
        // Drawn in two statements to fix the order, x before y; as arguments of one call their
        // order would be unspecified and the layout could differ between builds.
        const double x = Math::Rand(r);
        const double y = Math::Rand(r);
        Blade(blade, Vector2D(x, y), steps, get_mean_height()).draw_3d(renderer, type);
    }
    // Pairs with `begin_render` above; no path returns between the two.
    end_render(renderer);
    end_blades(renderer);
}

GBox GrassPreviewMeadow::bounding_box()
{
    // Without a block the box is flat, with height 0. The height is computed afresh at each call.
    const double h = get_block() ? get_block()->compute_mean_height() : 0.0;
    const double R = kGrassPreviewBoxRadius * get_clump_data().clumpsRadius;
    // One corner and three edge vectors, standing on the ground and centred on the origin. Clump
    // radius 2 and mean height 4 give R = 3: from (-3, -3, 0), 6 along each side and 6 high. That
    // reaches well past the 0.4 radii used to place the blades.
    return GBox(Vector3D(-R, -R, 0), Vector3D(2 * R, 0, 0), Vector3D(0, 2 * R, 0),
                Vector3D(0, 0, kGrassPreviewBoxHeight * h));
}
