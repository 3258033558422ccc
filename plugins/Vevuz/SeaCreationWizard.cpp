/*
 * Builds a sea in steps on top of the river wizard: the near shore is the river's left shore, the
 * far shore its right one. The user can have the far shore made as an arc, after which the surface
 * step adds a bed to the landscape and the last step offers a surf. Scene edits such as a new
 * shore, bed or surf go through commands, while the depth and the bed's switch are set directly.
 * Sliders work with coefficients from 0 to 1 that are mapped to real ranges here. Helpers look up
 * the sea, bed and surf afresh instead of keeping pointers.
 */
#include "plugins/Vevuz/WaterWizard.h"

#include "plugins/Vevuz/RiverCommands.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/SeaBedModifier.h"
#include "plugins/Vevuz/SurfOnSea.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/VevuzResource.h"
#include "plugins/Vevuz/WaterDroppletManager.h"
#include "plugins/Vevuz/WaterWizardDialogs.h"

#include "app/commands/PropertyCommands.h"
#include "app/viewports/CreationCommands.h"
#include "gui/responders/GBehaviour.h"
#include "math/SimpleSpline.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

G_IMPLEMENT_META(SeaCreationWizard, RiverCreationWizard, &g_hVevuzModule)

namespace
{
constexpr int kShorePoints = 16;
// Compared with 1 - g * g, the squared sine of the angle between two directions; 1e-5 corresponds
// to about 0.18 degrees.
constexpr double kCollinear = 1e-5;
/// The focus of a straight near shore: just below 100000 away.
constexpr double kFarFocus = 99999.99999999999;
// The part of the land's two side lengths, added together, by which the far shore lies beyond the
// near one.
constexpr double kArcRadius = 0.25;
// Spline positions on the near shore that are tried as camera places.
constexpr double kFocusAt[] = {0.3, 0.4, 0.6, 0.7};

// The surf sliders' ranges.
constexpr double kMostAmplitude = 20;
// Each range is given as its least value and its span, so wave lengths run from 10 to 100, not to
// 90. In the same way periods run from 10 to 120 and angles from -30 to 30.
constexpr double kLeastWaveLength = 10, kWaveLengthSpan = 90;
constexpr double kLeastPeriod = 10, kPeriodSpan = 110;
constexpr double kLeastAngle = -30, kAngleSpan = 60;
constexpr double kMostDecay = 50, kMostWidth = 500;
constexpr double kMostDensity = 10, kMostGravity = 10, kMostLifetime = 100;
constexpr double kFullTurn = 2 * M_PI, kDegree = M_PI / 180;

Vector3D At(LinearSpline& spline, double t)
{
    int hint = 0;
    return spline.interpolate(t, hint);
}

Vector3D QuarterTurn(const Vector3D& v)
{
    // Turns v by 90 degrees counterclockwise in the ground plane and drops its height: (1, 0)
    // becomes (0, 1).
    return Vector3D(-v.y, v.x, 0).normalized();
}

SeaBedModifier* SeaBedOf(ZMatrix& land)
{
    // The first bed in the list counts; any later one is ignored.
    for (GBehaviour* b = land.get_behaviours(); b; b = b->get_next())
        if (auto* bed = g_cast<SeaBedModifier>(b))
            return bed;
    return nullptr;
}

} // namespace

SeaCreationWizard::SeaCreationWizard() = default;

SeaCreationWizard::~SeaCreationWizard()
{
    end_for_good();
}

void SeaCreationWizard::initialize()
{
    GeneralWaterWizard::initialize();
    if (!m_frame || m_finished)
        return;
    m_step = check_land() ? 1 : 0;
    // No page has been shown yet. Being below each real step, -1 makes the first visit to the
    // surface step count as coming from before it.
    m_shownStep = -1;
    m_seaDepth = kDefaultSeaDepth;
    if (RiverSurface* sea = river())
    {
        // No flow: the sea stands still.
        sea->set_max_speed(0);
        if (SimpleSpline* profile = sea->get_speed_profile())
        {
            profile->set_point(0, 0, 1);
            profile->set_point(2, 1, 1);
            profile->coeff();
        }
    }
    display_curr_page();
}

void SeaCreationWizard::display_curr_page()
{
    RiverCreationWizard::display_curr_page();
    // Recorded only after the base call, so code run during the page change still sees the step
    // shown before; show_later_step() relies on this to tell forward from back.
    m_shownStep = m_step;
}

GDialog* SeaCreationWizard::make_lines_page(CWnd* frame)
{
    return WaterWizardPage::Make<SeaShoresPage>(frame);
}

unsigned SeaCreationWizard::lines_caption() const
{
    return IDS_WIZARD_SEA_SHORES;
}

void SeaCreationWizard::show_later_step()
{
    if (m_step == kSurfaceStep)
    {
        show_water_surface_page(IDS_WIZARD_NEXT);
        // Entered from the steps before it, not on the way back from the
        // surf: a bed taken away meanwhile stays away.
        if (m_shownStep < kSurfaceStep)
            create_sea_bed(true);
        // Runs whichever way the page was reached, after the bed is settled and before the
        // preview.
        build_land_surface();
        preview(false);
        return;
    }
    CWnd* frame = get_frame();
    show_page(WaterWizardPage::Make<SurfOnSeaPage>(frame), IDS_WIZARD_SURF_ON_SEA, IDS_WIZARD_BACK,
              IDS_WIZARD_EXIT);
    update_curr_page();
}

void SeaCreationWizard::fill_own_page(WaterWizardPage& page)
{
    if (m_step == kLinesStep)
    {
        page.set_slider(SeaShoresPage::IDC_DEPTH, get_sea_depth_coeff());
        page.CheckDlgButton(SeaShoresPage::IDC_AUTO_BED, m_enableAutoBed ? 1 : 0);
    }
    else if (auto* surf = dynamic_cast<SurfOnSeaPage*>(&page))
        surf->fill(*this);
}

bool SeaCreationWizard::enable_own_page(CWnd* page)
{
    if (m_step == kLinesStep)
    {
        RiverSurface* sea = river();
        G3D_Object* near = sea ? sea->get_left_shore() : nullptr;
        G3D_Object* far = sea ? sea->get_right_shore() : nullptr;
        if (page)
        {
            // The names are written only when there is a page, but the result depends on the
            // shores alone: this step is complete once both are set.
            page->SetDlgItemText(SeaShoresPage::IDC_NEAR_NAME, near ? near->get_label() : "");
            page->SetDlgItemText(SeaShoresPage::IDC_FAR_NAME, far ? far->get_label() : "");
        }
        // Clearing needs either shore, the automatic far shore needs the near one, and reversing
        // is not offered for a sea.
        EnableItem(page, SeaShoresPage::IDC_CLEAR, near || far);
        EnableItem(page, SeaShoresPage::IDC_AUTO, near != nullptr);
        EnableItem(page, SeaShoresPage::IDC_REVERSE, false);
        return near && far;
    }
    if (m_step == kLastStep)
    {
        // The sliders and the "add" button exclude each other: the button is enabled only while
        // the sea has no surf.
        const bool surf = get_surf() != nullptr;
        for (int id = SurfOnSeaPage::IDC_FIRST_SLIDER; id <= SurfOnSeaPage::IDC_LAST_SLIDER; ++id)
            EnableItem(page, id, surf);
        EnableItem(page, SurfOnSeaPage::IDC_PARTICLE_COLOR, surf);
        EnableItem(page, SurfOnSeaPage::IDC_ADD_SURF, !surf);
    }
    return true;
}

// Finds the centre of the circle through the near shore's two ends and the mean of its samples, by
// crossing the perpendicular bisectors of the two chords. For ends (-1, 0) and (1, 0) with mean
// (0, 1) the result is (0, 0).
Vector3D SeaCreationWizard::focus_pos()
{
    RiverSurface* sea = river();
    if (!sea)
        return Vector3D();
    CubicSpline& near = sea->get_left_spline();
    const Vector3D p0 = At(near, 0), p1 = At(near, 1);
    Vector3D m;
    // Dividing by kShorePoints - 1 puts the first and last samples exactly on the ends, at 0 and
    // 1.
    for (int i = 0; i < kShorePoints; ++i)
        m += At(near, double(i) / (kShorePoints - 1));
    m = m / kShorePoints;
    // a and b are the chords' midpoints; w0 and w1 are unit vectors along their bisectors.
    const Vector3D a = (p0 + m) / 2, b = (p1 + m) / 2;
    const Vector3D w0 = QuarterTurn(p0 - m), w1 = QuarterTurn(m - p1);
    const double g = w0 & w1;
    // Parallel bisectors never meet and would make the divisor zero, so the crossing is computed
    // only when their directions differ enough.
    if (1 - g * g >= kCollinear)
    {
        const Vector3D h = a - b;
        return b + w1 * (((h & w1) - g * (h & w0)) / (1 - g * g));
    }
    // For a nearly straight shore the focus is put far off, to the right when going from p0 to p1.
    // The far shore, which lies away from the focus, then falls on the left, so the direction of
    // the near shore decides the sea's side.
    return m + w1 * kFarFocus;
}

void SeaCreationWizard::automatic_far_shore()
{
    RiverSurface* sea = river();
    ZMatrix* land = get_land();
    if (!sea || !land || !sea->get_left_shore())
        return;
    const Vector3D f = focus_pos();
    CubicSpline& near = sea->get_left_spline();
    const Vector3D p0 = At(near, 0), p1 = At(near, 1);
    GBox box = land->bounding_box();
    box.modify(land->make_global());
    // The distance to the near shore's first end plus a quarter of the land's side lengths: on
    // land of 1000 by 600 the arc lies 400 beyond that end.
    const double r = kArcRadius * (box.getX().length() + box.getY().length()) + (f - p0).length();
    const Vector3D d0 = (p0 - f).normalized(), d1 = (p1 - f).normalized();
    auto* line = new ProjectableBrokenLine3D(0);
    for (int i = 0; i < kArcPoints; ++i)
    {
        const double t = double(i) / (kArcPoints - 1);
        // Blending the two end directions and normalising before scaling by r keeps every point on
        // the circle; without that the arc would sag towards its chord.
        line->insert_last(f + (d1 * t + d0 * (1 - t)).normalized() * r);
    }
    // Both edits go into one command, with the line's creation ahead of its assignment as the
    // right shore. The previous shore is noted before anything runs.
    auto* macro = new GeneralCommand;
    auto* make = new CreateObjectCommand;
    make->set_object(line);
    macro->insert(make);
    auto* assign = new AssignRiverShoreCommand(RiverSurface::kRightSide);
    assign->river = sea;
    assign->old_shore = sea->get_right_shore();
    assign->new_shore = line;
    macro->insert(assign);
    AbstractCommand::Run(macro);
}

void SeaCreationWizard::create_sea_bed(bool create)
{
    RiverSurface* sea = river();
    ZMatrix* land = get_land();
    if (!sea || !land)
        return;
    SeaBedModifier* bed = SeaBedOf(*land);
    if (!create)
    {
        if (bed)
        {
            // Removal goes through a command; when there is no bed to remove, nothing runs.
            auto* remove = new AddRemoveBehaviourCommand(false);
            remove->set_object(land);
            remove->set_property(bed);
            AbstractCommand::Run(remove);
        }
        return;
    }
    // "Auto Sea Bed" is the modifier's own switch: off, the bed is kept
    // but not carved.
    if (bed)
    {
        bed->set_enabled(m_enableAutoBed);
        return;
    }
    // The new bed gets its sea, switch and depth before the command attaches it, so it is complete
    // when the landscape receives it.
    bed = new SeaBedModifier;
    bed->set_sea(sea);
    bed->set_enabled(m_enableAutoBed);
    bed->set_depth(coeff2depth(m_seaDepth));
    bed->set_changed(true);
    auto* add = new AddRemoveBehaviourCommand(true);
    add->set_object(land);
    add->set_property(bed);
    AbstractCommand::Run(add);
}

void SeaCreationWizard::set_sea_depth_coeff(double coeff)
{
    // The slider's 0 to 1 is stored as 0 to 0.5: 0.6 becomes 0.3, and 2 is clamped to 1 and
    // becomes 0.5.
    m_seaDepth = std::clamp(coeff, 0.0, 1.0) / 2;
    ZMatrix* land = get_land();
    SeaBedModifier* bed = land ? SeaBedOf(*land) : nullptr;
    // An existing bed is touched only when its depth really differs, so an unchanged slider does
    // not mark it for another carving.
    if (bed && bed->get_depth() != coeff2depth(m_seaDepth))
    {
        bed->set_depth(coeff2depth(m_seaDepth));
        bed->set_changed(true);
    }
}

bool SeaCreationWizard::optimal_camera_pos(Vector3D& eye, Vector3D& target)
{
    RiverSurface* sea = river();
    if (!sea || !light_found())
        return false;
    // The camera looks from the near shore at the middle of the far one. Of the four places, the
    // one whose view direction agrees best with the light's direction at the target wins; on a tie
    // the earlier place stays. When false is returned, eye and target are left as they were.
    target = At(sea->get_right_spline(), 0.5);
    const Vector3D d = light_direction(target);
    double best = -FLT_MAX;
    for (double t : kFocusAt)
    {
        const Vector3D candidate = At(sea->get_left_spline(), t);
        const double score = (target - candidate).normalized() & d;
        if (score > best)
        {
            best = score;
            eye = candidate;
        }
    }
    return true;
}

void SeaCreationWizard::animated_preview()
{
    play(kPreviewFrames);
}

// --- the surf ----------------------------------------------------------------------------

SurfOnSea* SeaCreationWizard::get_surf()
{
    RiverSurface* sea = river();
    if (!sea)
        return nullptr;
    for (RiverSurfaceModifier* m : sea->river_modifiers())
        if (auto* surf = g_cast<SurfOnSea>(m))
            return surf;
    return nullptr;
}

void SeaCreationWizard::add_surf_modifier()
{
    RiverSurface* sea = river();
    // A sea gets one surf from here; with one already present the call does nothing.
    if (!sea || get_surf())
        return;
    auto* add = new AddExternalModifierCommand(true);
    add->set_object(sea);
    add->set_property(new SurfOnSea);
    AbstractCommand::Run(add);
    sea->set_mesh_changed();
    // The page is updated after the command, so enable_own_page() finds the new surf and switches
    // the sliders on.
    update_curr_page();
    preview(false);
}

template <class Change> void SeaCreationWizard::change_surf(Change change)
{
    if (!get_surf())
        return;
    // The caller's change is written into the command's "after" values, not into the surf
    // directly. Without a surf no command is made.
    auto* command = new SurfParametersCommand(this);
    change(command->after);
    AbstractCommand::Run(command);
}

// Generates a getter and a setter that undo each other: a wave length of 55 reads as (55 - 10) /
// 90 = 0.5, and 0.5 writes 0.5 * 90 + 10 = 55. The setter clamps its coefficient; the getter does
// not, so a length of 190 reads as 2. Mind the argument order: the span comes before the least
// value.
#define MRV_SURF_VALUE(getter, setter, read, field, scale, least)                                  \
    double SeaCreationWizard::getter()                                                             \
    {                                                                                              \
        SurfOnSea* surf = get_surf();                                                              \
        return surf ? ((read) - (least)) / (scale) : 0;                                            \
    }                                                                                              \
    void SeaCreationWizard::setter(double c)                                                       \
    {                                                                                              \
        change_surf([&](SurfParameters& p)                                                         \
                    { p.field = (scale)*std::clamp(c, 0.0, 1.0) + (least); });                     \
    }

// Reading needs conversions where the surf keeps another unit: the period comes from the angular
// frequency, with zero read as period 0, and the angle from radians, so azimuth 0 gives the
// middle, 0.5.
MRV_SURF_VALUE(get_wave_amp_coeff, set_wave_amp_coeff, surf->get_amplitude(), amplitude,
               kMostAmplitude, 0.0)
MRV_SURF_VALUE(get_wave_len_coeff, set_wave_len_coeff, surf->wave_length, wave_length,
               kWaveLengthSpan, kLeastWaveLength)
MRV_SURF_VALUE(get_wave_period_coeff, set_wave_period_coeff,
               surf->angular_frequency != 0 ? kFullTurn / surf->angular_frequency : 0, wave_period,
               kPeriodSpan, kLeastPeriod)
MRV_SURF_VALUE(get_wave_angle_coeff, set_wave_angle_coeff, surf->azimuth / kDegree, wave_angle,
               kAngleSpan, kLeastAngle)
MRV_SURF_VALUE(get_wave_decay_coeff, set_wave_decay_coeff, surf->seaward_decay, wave_decay,
               kMostDecay, 0.0)
MRV_SURF_VALUE(get_front_width_coeff, set_front_width_coeff, surf->get_front_width(), front_width,
               kMostWidth, 0.0)
MRV_SURF_VALUE(get_quiet_width_coeff, set_quiet_width_coeff, surf->get_quiet_width(), quiet_width,
               kMostWidth, 0.0)
MRV_SURF_VALUE(get_particle_size_coeff, set_particle_size_coeff, surf->manager().droplet_size,
               particle_size, 1.0, 0.0)
MRV_SURF_VALUE(get_particle_dens_coeff, set_particle_dens_coeff,
               double(surf->manager().droplets_per_emission), particle_density, kMostDensity, 0.0)
MRV_SURF_VALUE(get_particle_gravity_coeff, set_particle_gravity_coeff,
               surf->manager().ground_acceleration, particle_gravity, kMostGravity, 0.0)
MRV_SURF_VALUE(get_particle_lifetime_coeff, set_particle_lifetime_coeff,
               surf->manager().droplet_life, particle_lifetime, kMostLifetime, 0.0)
MRV_SURF_VALUE(get_particle_ops_coeff, set_particle_ops_coeff,
               surf->manager().shader() ? surf->manager().shader()->base_opacity : 0,
               particle_opacity, 1.0, 0.0)
#undef MRV_SURF_VALUE

RGB_Color SeaCreationWizard::get_particle_color()
{
    SurfOnSea* surf = get_surf();
    // The surf or its shader may be absent; the colour then reads as black.
    WaterDroppletShader* shader = surf ? surf->manager().shader() : nullptr;
    return shader ? RGB_Color(shader->color) : RGB_Color(0, 0, 0);
}

void SeaCreationWizard::set_particle_color(const RGB_Color& color)
{
    change_surf([&](SurfParameters& p) { StoreColor(color, p.particle_color); });
}
