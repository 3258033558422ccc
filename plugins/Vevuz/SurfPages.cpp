/*
 * Connects the surf modifiers and their parts to the pages of the property editor. A handler holds
 * one object: set_data copies its values into a page, get_data stores them back, and
 * map_controls_to_tracks ties edits to animation tracks. The layout tables describe the plain
 * pages, while the Surf Manager has a page class of its own. Two handlers are registered for their
 * modifiers and create the handlers below them in collect_subnodes. Edits that change the water
 * have to reach the river as a mesh change, either through the setters or through the helpers
 * here.
 */
#include "plugins/Vevuz/SurfPages.h"

#include "plugins/Vevuz/ModifierPages.h"
#include "plugins/Vevuz/RiverCommands.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWizard.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/SurfOnSea.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/WaterDroppletManager.h"
#include "plugins/Vevuz/WetSandBesideRiver.h"

#include "app/editor/PropertiesEditor.h"
#include "app/shader_nodes/MaterialHandlers.h"
#include "platform/mfc/afxcmn.h"

#include <cmath>
#include <numbers>

using namespace RiverPageText;

G_IMPLEMENT_META(SurfOnRiverSurfaceHandler, AbstractExtModifierHandler, &g_hVevuzModule)
G_IMPLEMENT_META(FiniteFrontsHandler, GEditorHandler, &g_hVevuzModule)
G_IMPLEMENT_META(FoamParticlesHandler, GEditorHandler, &g_hVevuzModule)
G_IMPLEMENT_META(SurfWizardHandler, GEditorHandler, &g_hVevuzModule)
G_IMPLEMENT_META(SurfOnSeaHandler, AbstractExtModifierHandler, &g_hVevuzModule)
G_IMPLEMENT_META(WaveFrontHandler, GEditorHandler, &g_hVevuzModule)
G_IMPLEMENT_META(WaterDroppletsHandler, GEditorHandler, &g_hVevuzModule)
G_IMPLEMENT_META(DroppletVelocityHandler, GEditorHandler, &g_hVevuzModule)

namespace
{
enum SurfPageControl : int
{
    // Surf (2272).
    IDC_SURF_AMPLITUDE = 1056,
    IDC_SURF_LENGTH = 1057,
    IDC_SURF_PERIOD = 1058,
    IDC_SURF_AZIMUTH = 1059,
    IDC_SURF_BREAKERS = 1060,
    IDC_SURF_DESTROYED = 1061,
    IDC_SURF_VARIANCE = 1064,
    IDC_SURF_SPEED = 1065,
    IDC_SURF_OVERTURN = 1066,
    // Wave bunching (2273).
    IDC_FRONT_WIDTH = 1067,
    IDC_FRONT_QUIET = 1068,
    IDC_FRONT_SEED = 1069,
    IDC_FRONT_HARMONICS = 1070,
    IDC_FRONT_SHARP = 1119,
    IDC_FRONT_DECAY = 1140,
    // Backward flow (2274).
    IDC_FLOW_SPEED = 1072,
    IDC_FLOW_VARIATION = 1073,
    IDC_FLOW_ALLOW = 1074,
    IDC_FLOW_SMOOTH = 1128,
    // Surf Manager (14372).
    IDC_MANAGER_APPLY = 1129,
    IDC_MANAGER_SLIDER = 1130,
    // Surf on sea (14378).
    IDC_SEA_AMPLITUDE = 1155,
    IDC_SEA_VARIANCE = 1156,
    IDC_SEA_SPACING = 1157,
    IDC_SEA_PERIOD = 1158,
    IDC_SEA_PITCH = 1159,
    IDC_SEA_SPEED = 1160,
    IDC_SEA_DECAY = 1231,
    // Wave bunching of a sea (14395).
    IDC_SEA_SEED = 1232,
    IDC_SEA_HARMONICS = 1233,
    IDC_SEA_QUIET = 1234,
    IDC_SEA_FRONT = 1235,
    // Breakers (14396) and their velocities (14398).
    IDC_DROPS_ENABLE = 1236,
    IDC_DROPS_DENSITY = 1237,
    IDC_DROPS_SIZE = 1238,
    IDC_DROPS_GRAVITY = 1239,
    IDC_DROPS_OPACITY = 1240,
    IDC_DROPS_COLOR = 1241,
    IDC_DROPS_LIFE = 1242,
    IDC_DROPS_BLUR = 1243,
    IDC_DROPS_HORIZONTAL = 1248,
    IDC_DROPS_VERTICAL = 1249,
    IDC_DROPS_RANDOM = 1250,
};
enum SurfPageId : unsigned
{
    IDD_SURF = 2272,
    IDD_FINITE_FRONTS = 2273,
    IDD_BACKWARD_FLOW = 2274,
    IDD_SURF_MANAGER = 14372,
    IDD_SEA_SURF = 14378,
    IDD_SEA_FRONT = 14395,
    IDD_DROPLETS = 14396,
    IDD_DROPLET_VELOCITY = 14398,
};
constexpr double kSurfMost = 1000, kSurfMostWidth = 10000, kSeaMost = 100000;
// The largest int32_t. The seed ranges end here, and at -kMostSeed - 1 on the negative side, so
// that a seed from the page survives the cast to an integer.
constexpr double kMostSeed = 2147483647;
// The least difference, in radians per frame or radians, that counts as an edit of a sea's
// frequency or azimuth. Both are converted for display, and the way back need not give the very
// same double.
constexpr double kLeastSeaChange = 0.001;
constexpr double kTurn = 2 * std::numbers::pi;
// The manager's slider runs over these positions.
constexpr int kManagerSteps = 100;

using Layout = WaterNumbersPage::Layout;
// Each layout starts with its dialog, the numbers with their least and greatest values, and the
// check boxes. The speed has the range 0 to 0 because it is derived from length and period:
// set_data fills it in and get_data does not read it.
const Layout kSurfLayout{IDD_SURF,
                         {{IDC_SURF_AMPLITUDE, 0.0001, kSurfMost},
                          {IDC_SURF_VARIANCE, 0, kSurfMost, false, IDC_SURF_AMPLITUDE},
                          {IDC_SURF_LENGTH, 0.001, kSurfMost},
                          {IDC_SURF_PERIOD, 1, kSurfMost},
                          {IDC_SURF_AZIMUTH, 0, 360, false, 0, true},
                          {IDC_SURF_SPEED, 0, 0, true},
                          {IDC_SURF_BREAKERS, 0.01, 0.49},
                          {IDC_SURF_DESTROYED, 0.01, 0.49, false, IDC_SURF_BREAKERS}},
                         {IDC_SURF_OVERTURN},
                         0,
                         IDC_SURF_LENGTH,
                         IDC_SURF_PERIOD,
                         IDC_SURF_SPEED,
                         true};
const Layout kFrontsLayout{IDD_FINITE_FRONTS,
                           {{IDC_FRONT_WIDTH, 0.0001, kSurfMostWidth},
                            {IDC_FRONT_QUIET, 0.0001, kSurfMostWidth},
                            {IDC_FRONT_HARMONICS, 0, 10},
                            {IDC_FRONT_SEED, -kMostSeed - 1, kMostSeed},
                            {IDC_FRONT_DECAY, 0, kSurfMost}},
                           {},
                           IDC_FRONT_SHARP};
const Layout kBackwardLayout{
    IDD_BACKWARD_FLOW,
    {{IDC_FLOW_SPEED, 0, kSurfMost}, {IDC_FLOW_VARIATION, 0, kSurfMost, false, IDC_FLOW_SPEED}},
    {IDC_FLOW_ALLOW}};
// The pitch is in degrees. Its range keeps the cosine of the azimuth at 0.866 or more, well away
// from 0, where SurfOnSea::apply_at leaves the sea flat.
const Layout kSeaLayout{IDD_SEA_SURF,
                        {{IDC_SEA_AMPLITUDE, 0.01, kSeaMost},
                         {IDC_SEA_VARIANCE, 0, kSeaMost, false, IDC_SEA_AMPLITUDE},
                         {IDC_SEA_SPACING, 0.01, kSeaMost},
                         {IDC_SEA_PERIOD, 1, kSeaMost},
                         {IDC_SEA_PITCH, -30, 30},
                         {IDC_SEA_SPEED, 0, 0, true},
                         {IDC_SEA_DECAY, 0, kSurfMost}},
                        {},
                        0,
                        IDC_SEA_SPACING,
                        IDC_SEA_PERIOD,
                        IDC_SEA_SPEED,
                        true};
// Zeros have a meaning here. Harmonics 0, or both widths 0, gives endless fronts, while a front of
// 0 beside some quiet water makes the pattern 0 everywhere and so leaves no waves.
const Layout kSeaFrontLayout{IDD_SEA_FRONT,
                             {{IDC_SEA_FRONT, 0, kSurfMostWidth},
                              {IDC_SEA_QUIET, 0, kSurfMostWidth},
                              {IDC_SEA_HARMONICS, 0, 10},
                              {IDC_SEA_SEED, 0, kMostSeed}}};
const Layout kDropletsLayout{IDD_DROPLETS,
                             {{IDC_DROPS_SIZE, 0, 100},
                              {IDC_DROPS_DENSITY, 1, 50},
                              {IDC_DROPS_GRAVITY, 0, 10},
                              {IDC_DROPS_LIFE, 0, 100},
                              {IDC_DROPS_BLUR, 0, 5},
                              {IDC_DROPS_OPACITY, 0, 1}},
                             {IDC_DROPS_ENABLE},
                             0,
                             0,
                             0,
                             0,
                             false,
                             IDC_DROPS_COLOR};
const Layout kVelocityLayout{
    IDD_DROPLET_VELOCITY,
    {{IDC_DROPS_RANDOM, 0, 1}, {IDC_DROPS_HORIZONTAL, 0, 1}, {IDC_DROPS_VERTICAL, 0, 1}}};

WaterNumbersPage* NumbersOf(PEPage& base)
{
    return dynamic_cast<WaterNumbersPage*>(&base);
}

PEPage* TablePageOn(const Layout& layout, CWnd* parent)
{
    return PageOn(new WaterNumbersPage(layout, parent), layout.dialog, parent);
}

void Pair(WaterNumbersPage& page, int id, GAnimationTrack& track)
{
    // A page without an edit for this id is passed over, and the track then simply has no control.
    if (GNumEditCtrl* edit = page.edit(id))
        page.wnd_track_pair(*edit, track);
}

/// The speed of spacing over period, two decimals; 0 for a still period.
double PhaseSpeed(double spacing, double period)
{
    // Spacing 40 over period 30 shows 1.33. The test guards the division, since the sea's page
    // passes a period of 0 for a frequency of 0.
    return period > kLeastSpeed ? two_decimals(spacing / period) : 0.0;
}

/// Switching a disabled modifier of a river on marks the river first.
void MarkBeforeSwitchingOn(RiverSurfaceModifier* modifier, int query)
{
    // turn_off works in both directions, and a modifier found disabled is the one about to be
    // switched on. The handlers must call this before the base method, while isEnable still tells
    // the old state. A non-zero query marks nothing.
    if (query || !modifier || modifier->isEnable())
        return;
    if (auto* river = g_cast<RiverSurface>(modifier->get_owner()))
        river->set_mesh_changed();
}

/// The river of the nearest ancestor handler whose object is a river.
RiverSurface* AncestorRiver(GEditorHandler& handler)
{
    // The search starts at the parent and goes up. The breakers' handlers need it because their
    // object is the droplet manager, which is no river, while the river's own handler may stand
    // several levels above.
    for (GEditorHandler* h = handler.get_parent(); h; h = h->get_parent())
        if (auto* river = g_cast<RiverSurface>(h->get_object()))
            return river;
    return nullptr;
}

/// A value of the breakers; true when it changed (and was stored).
template <class T> bool Changed(T& field, T value)
{
    // Only reports the change, unlike SurfOnSea::take, which marks the sea at once. This lets
    // get_data store several values and restart the breakers once at the end.
    if (field == value)
        return false;
    field = value;
    return true;
}

/// A changed manager restarts, and its river rebuilds.
void MarkManager(GEditorHandler& handler, WaterDroppletManager& manager, bool changed)
{
    // Both marks matter. restart makes the next SurfOnSea::do_apply drop the droplets and run
    // again from frame -30, and the mesh change tells the river that there is something to
    // rebuild. With no river above, only the restart is set.
    if (!changed)
        return;
    manager.restart = true;
    if (RiverSurface* river = AncestorRiver(handler))
        river->set_mesh_changed();
}

/// Dialog 14372: the Surf Manager's slider and its button.
class SurfWizardPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit SurfWizardPage(CWnd* parent) : PEPage(IDD_SURF_MANAGER, parent) {}
    void DoDataExchange(CDataExchange* dx) override
    {
        PEPage::DoDataExchange(dx);
        // Binds the slider member to the dialog's control; until then its range and position have
        // no window to go to.
        DDX_Control(dx, IDC_MANAGER_SLIDER, slider);
    }
    void OnHScroll(UINT, UINT, CScrollBar*)
    {
        // The page keeps no strength itself and passes the event on. The handler reads the slider,
        // so events that arrive with no handler of this type change nothing.
        if (auto* handler = dynamic_cast<SurfWizardHandler*>(get_handler()))
            handler->OnSlider();
    }
    void OnApply()
    {
        if (auto* handler = dynamic_cast<SurfWizardHandler*>(get_handler()))
            handler->OnApply();
    }
    GSliderCtrl slider;
};

BEGIN_MESSAGE_MAP(SurfWizardPage, PEPage)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_MANAGER_APPLY, OnApply)
END_MESSAGE_MAP()
} // namespace

// --- the surf of a river -----------------------------------------------------------------

void SurfOnRiverSurfaceHandler::set_object(GObject* object)
{
    // An object of another class is refused and the handler keeps what it had. The remaining
    // methods cast get_object() again and return early when there is no surf.
    if (g_cast<SurfOnRiverSurface>(object))
        AbstractExtModifierHandler::set_object(object);
}

PEPage* SurfOnRiverSurfaceHandler::get_editor(CWnd* parent)
{
    auto* page = new WaterNumbersPage(kSurfLayout, parent);
    // Starting values for a page that set_data has not filled yet. They lie inside the ranges of
    // kSurfLayout, and the period is not 0.
    page->number(IDC_SURF_BREAKERS) = 0.2;
    page->number(IDC_SURF_DESTROYED) = 0.1;
    page->number(IDC_SURF_AMPLITUDE) = 1;
    page->number(IDC_SURF_LENGTH) = 10;
    page->number(IDC_SURF_PERIOD) = 10;
    return PageOn(page, kSurfLayout.dialog, parent);
}

void SurfOnRiverSurfaceHandler::set_data(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* surf = g_cast<SurfOnRiverSurface>(get_object());
    if (!page || !surf)
        return;
    page->number(IDC_SURF_AMPLITUDE) = surf->get_average_amp();
    page->number(IDC_SURF_VARIANCE) = surf->get_amp_var();
    page->number(IDC_SURF_LENGTH) = surf->get_wave_length();
    // The surf stores radians per frame and the page shows frames per wave, so a frequency of 2 pi
    // / 10 appears as 10.
    page->number(IDC_SURF_PERIOD) = kTurn / surf->get_angular_frequency();
    page->number(IDC_SURF_AZIMUTH) = surf->get_azimuth();
    page->number(IDC_SURF_SPEED) =
        PhaseSpeed(surf->get_wave_length(), kTurn / surf->get_angular_frequency());
    page->number(IDC_SURF_BREAKERS) = surf->get_breakers_appear();
    page->number(IDC_SURF_DESTROYED) = surf->get_overturn_dist();
    page->check(IDC_SURF_OVERTURN) = surf->get_overturn_wave_flag();
    GEditorHandler::set_data(base);
}

int SurfOnRiverSurfaceHandler::get_data(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* surf = g_cast<SurfOnRiverSurface>(get_object());
    // The base comes first: when it returns 0 the method stops before the first setter, so a
    // refused page leaves the surf wholly unchanged.
    if (!page || !surf || !GEditorHandler::get_data(base))
        return 0;
    surf->set_overturn_wave_flag(page->check(IDC_SURF_OVERTURN));
    surf->set_azimuth(page->number(IDC_SURF_AZIMUTH));
    surf->set_average_amp(page->number(IDC_SURF_AMPLITUDE));
    surf->set_amp_var(page->number(IDC_SURF_VARIANCE));
    surf->set_wave_period(page->number(IDC_SURF_PERIOD));
    surf->set_wave_length(page->number(IDC_SURF_LENGTH));
    surf->set_breakers_appear(page->number(IDC_SURF_BREAKERS));
    surf->set_overturn_dist(page->number(IDC_SURF_DESTROYED));
    return 1;
}

void SurfOnRiverSurfaceHandler::map_controls_to_tracks(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* surf = g_cast<SurfOnRiverSurface>(get_object());
    if (!page || !surf)
        return;
    Pair(*page, IDC_SURF_AMPLITUDE, surf->average_amp_track());
    Pair(*page, IDC_SURF_VARIANCE, surf->amp_var_track());
    Pair(*page, IDC_SURF_BREAKERS, surf->breakers_appear_track());
    Pair(*page, IDC_SURF_DESTROYED, surf->overturn_track());
}

int SurfOnRiverSurfaceHandler::turn_off(int query)
{
    MarkBeforeSwitchingOn(g_cast<RiverSurfaceModifier>(get_object()), query);
    return AbstractExtModifierHandler::turn_off(query);
}

void SurfOnRiverSurfaceHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* surf = g_cast<SurfOnRiverSurface>(get_object());
    if (!surf)
        return;
    // The order here is the order of the child nodes. Area, fronts and foam work on the surf
    // itself, whereas the manager's node gets the surf's wizard, since
    // SurfWizardHandler::set_object accepts nothing else.
    AppendChild(children, new SelectAreaOnMeshHandler, surf);
    AppendChild(children, new FiniteFrontsHandler, surf);
    AppendChild(children, new SurfWizardHandler, surf->get_surf_wizard());
    AppendChild(children, new FoamParticlesHandler, surf);
}

void FiniteFrontsHandler::set_object(GObject* object)
{
    if (g_cast<SurfOnRiverSurface>(object))
        GEditorHandler::set_object(object);
}

PEPage* FiniteFrontsHandler::get_editor(CWnd* parent)
{
    return TablePageOn(kFrontsLayout, parent);
}

void FiniteFrontsHandler::set_data(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* surf = g_cast<SurfOnRiverSurface>(get_object());
    if (!page || !surf)
        return;
    page->number(IDC_FRONT_WIDTH) = surf->get_front_width();
    page->number(IDC_FRONT_QUIET) = surf->get_quiet_width();
    page->number(IDC_FRONT_HARMONICS) = surf->get_garm_number();
    page->number(IDC_FRONT_SEED) = surf->get_random_seed();
    page->number(IDC_FRONT_DECAY) = surf->get_wave_decay_factor();
    page->radio = surf->get_wave_form();
    GEditorHandler::set_data(base);
}

int FiniteFrontsHandler::get_data(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* surf = g_cast<SurfOnRiverSurface>(get_object());
    if (!page || !surf || !GEditorHandler::get_data(base))
        return 0;
    surf->set_front_width(page->number(IDC_FRONT_WIDTH));
    surf->set_quiet_width(page->number(IDC_FRONT_QUIET));
    // The page holds the number as a double and the cast cuts the fraction, so 2.7 harmonics
    // become 2.
    surf->set_garm_number(int(double(page->number(IDC_FRONT_HARMONICS))));
    surf->set_random_seed(int(double(page->number(IDC_FRONT_SEED))));
    surf->set_wave_decay_factor(page->number(IDC_FRONT_DECAY));
    // A negative radio value means that no button is chosen; the surf then keeps its wave form.
    if (page->radio >= 0)
        surf->set_wave_form(page->radio);
    return 1;
}

void FiniteFrontsHandler::map_controls_to_tracks(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* surf = g_cast<SurfOnRiverSurface>(get_object());
    if (!page || !surf)
        return;
    Pair(*page, IDC_FRONT_WIDTH, surf->front_width_track());
    Pair(*page, IDC_FRONT_QUIET, surf->quiet_width_track());
}

BEGIN_MESSAGE_MAP(FoamParticlesHandler, GEditorHandler)
ON_COMMAND(IDC_FLOW_SMOOTH, OnSmooth)
END_MESSAGE_MAP()

void FoamParticlesHandler::set_object(GObject* object)
{
    if (g_cast<SurfOnRiverSurface>(object))
        GEditorHandler::set_object(object);
}

PEPage* FoamParticlesHandler::get_editor(CWnd* parent)
{
    return TablePageOn(kBackwardLayout, parent);
}

void FoamParticlesHandler::set_data(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* surf = g_cast<SurfOnRiverSurface>(get_object());
    if (!page || !surf)
        return;
    // The node's object is the surf, but the numbers belong to its wet sand. Without sand the page
    // keeps the values it has.
    if (WetSandBesideRiver* sand = surf->get_wet_sand())
    {
        page->number(IDC_FLOW_SPEED) = sand->get_speed();
        page->number(IDC_FLOW_VARIATION) = sand->get_speed_var();
        page->check(IDC_FLOW_ALLOW) = sand->get_enabled();
    }
    GEditorHandler::set_data(base);
}

int FoamParticlesHandler::get_data(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* surf = g_cast<SurfOnRiverSurface>(get_object());
    if (!page || !surf || !GEditorHandler::get_data(base))
        return 0;
    WetSandBesideRiver* sand = surf->get_wet_sand();
    if (!sand)
        return 1;
    const double speed = page->number(IDC_FLOW_SPEED), variation = page->number(IDC_FLOW_VARIATION);
    const int on = page->check(IDC_FLOW_ALLOW);
    // The comparison has to come before the setters below, or there would be no old values left to
    // compare with. The river is marked for a real difference only, so closing an untouched page
    // does not force a rebuild.
    if (speed != sand->get_speed() || variation != sand->get_speed_var() ||
        on != sand->get_enabled())
        if (auto* river = g_cast<RiverSurface>(surf->get_owner()))
            river->set_mesh_changed();
    sand->set_speed(speed);
    sand->set_speed_var(variation);
    sand->set_enabled(on);
    return 1;
}

void FoamParticlesHandler::map_controls_to_tracks(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* surf = g_cast<SurfOnRiverSurface>(get_object());
    WetSandBesideRiver* sand = surf ? surf->get_wet_sand() : nullptr;
    if (!page || !sand)
        return;
    Pair(*page, IDC_FLOW_SPEED, sand->speed_track());
    Pair(*page, IDC_FLOW_VARIATION, sand->speed_var_track());
}

void FoamParticlesHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* surf = g_cast<SurfOnRiverSurface>(get_object());
    WetSandBesideRiver* sand = surf ? surf->get_wet_sand() : nullptr;
    // The material gets a node of its own only when there is sand and the sand has a shader;
    // otherwise this branch has no children.
    if (Shader* material = sand ? sand->get_shaders() : nullptr)
        AppendChild(children, new MaterialEditorHandler, material);
}

void FoamParticlesHandler::OnSmooth()
{
    if (auto* surf = g_cast<SurfOnRiverSurface>(get_object()))
        surf->smooth_surf_area();
}

void SurfWizardHandler::set_object(GObject* object)
{
    if (g_cast<SurfWizard>(object))
        GEditorHandler::set_object(object);
}

PEPage* SurfWizardHandler::get_editor(CWnd* parent)
{
    auto* page = PageOn(new SurfWizardPage(parent), IDD_SURF_MANAGER, parent);
    // Set once the page exists, so that set_data and OnSlider find a range that is not empty. One
    // step of the slider is then 0.01 of the strength.
    if (page)
        page->slider.SetRange(0, kManagerSteps);
    return page;
}

void SurfWizardHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<SurfWizardPage*>(&base);
    auto* wizard = g_cast<SurfWizard>(get_object());
    if (!page || !wizard)
        return;
    GEditorHandler::set_data(base);
    // Strength 0 to 1 is spread over the slider's range: 0.5 on 0 to 100 gives position 50.
    // Reading the range back from the control keeps this the exact counterpart of OnSlider,
    // whatever kManagerSteps is.
    const int lo = page->slider.GetRangeMin(), hi = page->slider.GetRangeMax();
    page->slider.SetPos(lo + int((hi - lo) * wizard->get_strength()));
}

void SurfWizardHandler::OnSlider()
{
    PropertiesEditor* editor = get_property_editor();
    auto* page = editor ? dynamic_cast<SurfWizardPage*>(editor->get_current_page()) : nullptr;
    auto* wizard = g_cast<SurfWizard>(get_object());
    // Without a page both ends are 0, so the single test hi > lo below covers a missing page as
    // well as an empty range. It guards both the use of page and the division.
    const int lo = page ? page->slider.GetRangeMin() : 0,
              hi = page ? page->slider.GetRangeMax() : 0;
    if (wizard && hi > lo)
        wizard->set_strength(double(page->slider.GetPos() - lo) / (hi - lo));
}

void SurfWizardHandler::OnApply()
{
    auto* wizard = g_cast<SurfWizard>(get_object());
    if (!wizard)
        return;
    // Asked before the command runs, because the command works on the same surf and the answer
    // could differ afterwards.
    const bool refresh = wizard->need_to_refresh_handlers() != 0;
    auto* command = new SurfWizardCommand(wizard->get_river(), wizard->get_surf());
    if (!command->Do() || !refresh)
        return;
    // Climbs to the root handler, so the refresh covers the whole tree and not just the manager's
    // own branch. It is requested only after the command has succeeded.
    GEditorHandler* top = this;
    while (top->get_parent())
        top = top->get_parent();
    if (PropertiesEditor* editor = get_property_editor())
        editor->delayed_refresh_subtree_of(top);
}

// --- the surf of a sea -------------------------------------------------------------------

void SurfOnSeaHandler::set_object(GObject* object)
{
    if (g_cast<SurfOnSea>(object))
        AbstractExtModifierHandler::set_object(object);
}

PEPage* SurfOnSeaHandler::get_editor(CWnd* parent)
{
    return TablePageOn(kSeaLayout, parent);
}

void SurfOnSeaHandler::set_data(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* sea = g_cast<SurfOnSea>(get_object());
    if (!page || !sea)
        return;
    // A frequency of 0 is shown as period 0, and PhaseSpeed turns that into speed 0, so a still
    // sea causes no division by zero.
    const double period = sea->angular_frequency != 0 ? kTurn / sea->angular_frequency : 0;
    page->number(IDC_SEA_AMPLITUDE) = sea->get_amplitude();
    page->number(IDC_SEA_VARIANCE) = sea->get_ampl_var();
    page->number(IDC_SEA_SPACING) = sea->wave_length;
    page->number(IDC_SEA_PERIOD) = period;
    // The sea keeps its azimuth in radians and the page works in degrees; get_data divides by the
    // same factor.
    page->number(IDC_SEA_PITCH) = sea->azimuth * kDegreesPerRadian;
    page->number(IDC_SEA_SPEED) = PhaseSpeed(sea->wave_length, period);
    page->number(IDC_SEA_DECAY) = sea->seaward_decay;
    GEditorHandler::set_data(base);
}

int SurfOnSeaHandler::get_data(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* sea = g_cast<SurfOnSea>(get_object());
    if (!page || !sea || !GEditorHandler::get_data(base))
        return 0;
    sea->set_amplitude(page->number(IDC_SEA_AMPLITUDE));
    sea->set_ampl_var(page->number(IDC_SEA_VARIANCE));
    // The public fields have no setters, so they must go through take. A plain assignment would
    // neither mark the sea nor restart the breakers.
    sea->take(sea->wave_length, double(page->number(IDC_SEA_SPACING)));
    const double period = page->number(IDC_SEA_PERIOD);
    // The first test keeps the division sound. The second ignores tiny differences, which would
    // otherwise restart the spray from frame -30: from period 30, a change to 31 moves the
    // frequency by 0.0068 and is stored, while 30.1 moves it by 0.0007 and is not.
    if (period >= kLeastSpeed &&
        std::fabs(kTurn / period - sea->angular_frequency) >= kLeastSeaChange)
        sea->take(sea->angular_frequency, kTurn / period);
    const double pitch = page->number(IDC_SEA_PITCH) / kDegreesPerRadian;
    // The threshold of 0.001 radians is about 0.06 degrees, so a smaller turn of the waves is not
    // stored.
    if (std::fabs(pitch - sea->azimuth) >= kLeastSeaChange)
        sea->take(sea->azimuth, pitch);
    sea->take(sea->seaward_decay, double(page->number(IDC_SEA_DECAY)));
    return 1;
}

void SurfOnSeaHandler::map_controls_to_tracks(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* sea = g_cast<SurfOnSea>(get_object());
    if (!page || !sea)
        return;
    Pair(*page, IDC_SEA_AMPLITUDE, sea->amplitude_track());
    Pair(*page, IDC_SEA_VARIANCE, sea->ampl_var_track());
}

int SurfOnSeaHandler::turn_off(int query)
{
    MarkBeforeSwitchingOn(g_cast<RiverSurfaceModifier>(get_object()), query);
    return AbstractExtModifierHandler::turn_off(query);
}

void SurfOnSeaHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* sea = g_cast<SurfOnSea>(get_object());
    if (!sea)
        return;
    // The fronts are settings of the surf itself, so their node shares its object. The breakers'
    // node gets the address of the manager embedded in the surf, which therefore must not outlive
    // the surf.
    AppendChild(children, new WaveFrontHandler, sea);
    AppendChild(children, new WaterDroppletsHandler, &sea->manager());
}

void WaveFrontHandler::set_object(GObject* object)
{
    if (g_cast<SurfOnSea>(object))
        GEditorHandler::set_object(object);
}

PEPage* WaveFrontHandler::get_editor(CWnd* parent)
{
    return TablePageOn(kSeaFrontLayout, parent);
}

void WaveFrontHandler::set_data(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* sea = g_cast<SurfOnSea>(get_object());
    if (!page || !sea)
        return;
    page->number(IDC_SEA_FRONT) = sea->get_front_width();
    page->number(IDC_SEA_QUIET) = sea->get_quiet_width();
    page->number(IDC_SEA_HARMONICS) = sea->harmonics;
    page->number(IDC_SEA_SEED) = sea->seed;
    GEditorHandler::set_data(base);
}

int WaveFrontHandler::get_data(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* sea = g_cast<SurfOnSea>(get_object());
    if (!page || !sea || !GEditorHandler::get_data(base))
        return 0;
    sea->set_front_width(page->number(IDC_SEA_FRONT));
    sea->set_quiet_width(page->number(IDC_SEA_QUIET));
    // Fractions are cut off. The sea uses the count as the length of its front series, and 0
    // switches to endless fronts.
    sea->take(sea->harmonics, int32_t(double(page->number(IDC_SEA_HARMONICS))));
    sea->take(sea->seed, int32_t(double(page->number(IDC_SEA_SEED))));
    return 1;
}

void WaveFrontHandler::map_controls_to_tracks(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* sea = g_cast<SurfOnSea>(get_object());
    if (!page || !sea)
        return;
    Pair(*page, IDC_SEA_FRONT, sea->front_width_track());
    Pair(*page, IDC_SEA_QUIET, sea->quiet_width_track());
}

// --- the breakers ------------------------------------------------------------------------

void WaterDroppletsHandler::set_object(GObject* object)
{
    if (g_cast<WaterDroppletManager>(object))
        GEditorHandler::set_object(object);
}

PEPage* WaterDroppletsHandler::get_editor(CWnd* parent)
{
    return TablePageOn(kDropletsLayout, parent);
}

void WaterDroppletsHandler::set_data(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* manager = g_cast<WaterDroppletManager>(get_object());
    if (!page || !manager)
        return;
    page->check(IDC_DROPS_ENABLE) = manager->breakers_enabled;
    page->number(IDC_DROPS_SIZE) = manager->droplet_size;
    page->number(IDC_DROPS_DENSITY) = manager->droplets_per_emission;
    page->number(IDC_DROPS_GRAVITY) = manager->ground_acceleration;
    page->number(IDC_DROPS_LIFE) = manager->droplet_life;
    page->number(IDC_DROPS_BLUR) = manager->trail_length;
    // Opacity and colour live in the shader rather than in the manager, so they are filled in only
    // when there is one.
    if (WaterDroppletShader* shader = manager->shader())
    {
        page->number(IDC_DROPS_OPACITY) = shader->base_opacity;
        // The colour control can be used only once it has a window; get_data makes the same test
        // before it reads the colour back.
        if (page->colour.GetSafeHwnd())
            page->colour.set_color(RGB_Color(shader->color));
    }
    GEditorHandler::set_data(base);
}

int WaterDroppletsHandler::get_data(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* manager = g_cast<WaterDroppletManager>(get_object());
    if (!page || !manager || !GEditorHandler::get_data(base))
        return 0;
    bool changed = Changed(manager->breakers_enabled, int32_t(page->check(IDC_DROPS_ENABLE)));
    // The results are joined with |= and not with ||, because || would stop calling Changed after
    // the first difference and the later values would not be stored.
    changed |= Changed(manager->droplet_size, double(page->number(IDC_DROPS_SIZE)));
    changed |=
        Changed(manager->droplets_per_emission, int32_t(double(page->number(IDC_DROPS_DENSITY))));
    changed |= Changed(manager->ground_acceleration, double(page->number(IDC_DROPS_GRAVITY)));
    changed |= Changed(manager->droplet_life, double(page->number(IDC_DROPS_LIFE)));
    // Stored without being compared, so a new trail length alone does not restart the breakers.
    // The same holds for the opacity and colour below.
    manager->trail_length = page->number(IDC_DROPS_BLUR);
    MarkManager(*this, *manager, changed);
    WaterDroppletShader* shader = manager->shader();
    if (!shader)
        return 0;
    shader->base_opacity = page->number(IDC_DROPS_OPACITY);
    if (page->colour.GetSafeHwnd())
        shader->color = GFColor(page->colour.get_color());
    return 1;
}

void WaterDroppletsHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The child edits the same manager, only with other fields, so both pages restart the same
    // breakers.
    if (GObject* manager = get_object())
        AppendChild(children, new DroppletVelocityHandler, manager);
}

void DroppletVelocityHandler::set_object(GObject* object)
{
    if (g_cast<WaterDroppletManager>(object))
        GEditorHandler::set_object(object);
}

PEPage* DroppletVelocityHandler::get_editor(CWnd* parent)
{
    return TablePageOn(kVelocityLayout, parent);
}

void DroppletVelocityHandler::set_data(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* manager = g_cast<WaterDroppletManager>(get_object());
    if (!page || !manager)
        return;
    // The control names do not match the fields: RANDOM stands for lift_sine, HORIZONTAL for
    // slide_factor and VERTICAL for bounce_factor. get_data has to use the same pairs.
    page->number(IDC_DROPS_RANDOM) = manager->lift_sine;
    page->number(IDC_DROPS_HORIZONTAL) = manager->slide_factor;
    page->number(IDC_DROPS_VERTICAL) = manager->bounce_factor;
    GEditorHandler::set_data(base);
}

int DroppletVelocityHandler::get_data(PEPage& base)
{
    WaterNumbersPage* page = NumbersOf(base);
    auto* manager = g_cast<WaterDroppletManager>(get_object());
    if (!page || !manager || !GEditorHandler::get_data(base))
        return 0;
    bool changed = Changed(manager->lift_sine, double(page->number(IDC_DROPS_RANDOM)));
    changed |= Changed(manager->slide_factor, double(page->number(IDC_DROPS_HORIZONTAL)));
    changed |= Changed(manager->bounce_factor, double(page->number(IDC_DROPS_VERTICAL)));
    // One call after all three values, so several edits on the page cause a single restart. This
    // handler sits below the breakers' node, and AncestorRiver climbs past that node and the
    // surf's to find the river.
    MarkManager(*this, *manager, changed);
    return 1;
}

// These static objects tie a handler class to the class of object it edits. Only the two modifiers
// are registered here, because the handlers for their parts are created directly in
// collect_subnodes.
static const GEditorRegistrator gSurfEditor(&SurfOnRiverSurfaceHandler::gMetaClass_,
                                            &SurfOnRiverSurface::gMetaClass_);
static const GEditorRegistrator gSeaSurfEditor(&SurfOnSeaHandler::gMetaClass_,
                                               &SurfOnSea::gMetaClass_);
