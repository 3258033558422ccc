/*
 * Applies the water commands and takes them back by writing stored values or links into the river,
 * wake or surf, then handing over to GeneralCommand's own Undo or Redo. The shore commands share
 * RiverShores::Rebuild to lay the river's mesh again and RiverShores::RefreshPage to bring an open
 * property page up to date. The wake and surf commands write a whole set of values through one
 * helper, which serves the first run, undo and redo alike, and a failed write stops the undo or
 * redo before the base class is reached. The caller fills the public old and new fields before a
 * command runs.
 */
#include "plugins/Vevuz/RiverCommands.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/SurfOnSea.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/WakeTraceOnRiver.h"
#include "plugins/Vevuz/WaterDroppletManager.h"
#include "plugins/Vevuz/WaterWizard.h"
#include "plugins/Vevuz/WaterWizardDialogs.h"
#include "plugins/Vevuz/WetSandBesideRiver.h"

#include "app/commands/ActionFrame.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"
#include "gui/GHelp.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

#include <cmath>
#include <vector>

G_IMPLEMENT_META(AssignRiverShoreCommand, GeneralCommand, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(AssignRiverShoreCommand)
G_IMPLEMENT_META(ClearRiverShoresCommand, GeneralCommand, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(ClearRiverShoresCommand)
G_IMPLEMENT_META(ReverseFlowCommand, GeneralCommand, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(ReverseFlowCommand)
G_IMPLEMENT_META(WakeWizardCommand, GeneralCommand, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(WakeWizardCommand)
G_IMPLEMENT_META(WakeTraceBoatCommand, GeneralCommand, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(WakeTraceBoatCommand)
G_IMPLEMENT_META(SurfWizardCommand, GeneralCommand, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(SurfWizardCommand)
G_IMPLEMENT_META(SurfParametersCommand, GeneralCommand, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(SurfParametersCommand)
G_IMPLEMENT_META(StartWaterWizardCommand, GeneralCommand, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(StartWaterWizardCommand)

namespace
{
constexpr unsigned long kShoreMask = AssignRiverShoreCommand::kMask;

const GHelpObject gStartWaterWizardHelp(&g_hVevuzModule, StartWaterWizardCommand::kHelpId);
} // namespace

// The modifiers are told even when the mesh cannot be built, so they learn of the changed shores
// in either case.
void RiverShores::Rebuild(RiverSurface& river)
{
    river.notifyModifiers();
    int nx = 0, ny = 0;
    // The mesh is laid only for a river that passes the check, with the grid size nx by ny handed
    // on from it; otherwise the former mesh and areas stay.
    if (river.check_validity(nx, ny, false, false))
    {
        river.BuildRiverMesh(nx, ny);
        // Comes after the mesh, so that the areas are rebuilt on the new grid and not on the
        // former one.
        river.rebuild_areas();
    }
}

// Does nothing without an open editor, handler or page, so undo and redo can call it
// unconditionally.
void RiverShores::RefreshPage(RiverSurface& river)
{
    PropertiesEditor* editor = PropertiesEditor::get_editor();
    if (!editor)
        return;
    GEditorHandler* handler = editor->get_current_handler();
    PEPage* page = editor->get_current_page();
    // The page may belong to another object; comparing addresses keeps that page from being
    // refilled.
    if (!handler || !page || handler->get_object() != &river)
        return;
    // Two steps are needed: set_data fills the page's members, and UpdateData(FALSE) then moves
    // them into the controls on screen.
    handler->set_data(*page);
    page->UpdateData(FALSE);
}

// --- AssignRiverShoreCommand -------------------------------------------------------------

AssignRiverShoreCommand::AssignRiverShoreCommand(int side_) : side(side_)
{
    set_mask(kShoreMask);
}

AssignRiverShoreCommand::~AssignRiverShoreCommand() = default;

// Shared by the first run, undo and redo, which differ only in the line they pass. The line may be
// null, as when undoing on a side that had no shore before. A side other than left or right
// returns before anything is touched.
void AssignRiverShoreCommand::assign(ProjectableBrokenLine3D* line)
{
    RiverSurface* r = river.get();
    if (!r || (side != RiverSurface::kLeftSide && side != RiverSurface::kRightSide))
        return;
    ProjectableBrokenLine3D* own =
        side == RiverSurface::kLeftSide ? r->get_left_shore() : r->get_right_shore();
    ProjectableBrokenLine3D* other =
        side == RiverSurface::kLeftSide ? r->get_right_shore() : r->get_left_shore();
    // A line that is both shores stays linked through the other side.
    if (own != other)
        RiverSurface::set_links(r, own, false);
    // Linking comes after unlinking: if the new line is the one already on this side, the reverse
    // order would end with it unlinked while still in use.
    RiverSurface::set_links(r, line, true);
    if (side == RiverSurface::kLeftSide)
        r->set_left_shore(line);
    else
        r->set_right_shore(line);
    // Needs the new shore in place, and must itself be done before Rebuild lays the mesh.
    r->AssignSplines(side);
    RiverShores::Rebuild(*r);
}

bool AssignRiverShoreCommand::execute_command()
{
    assign(new_shore.get());
    return true;
}

// The old shore goes through the same path as a new one, so links, splines and mesh follow. The
// page is refreshed here and in Redo, but not on the first run.
bool AssignRiverShoreCommand::Undo()
{
    assign(old_shore.get());
    if (RiverSurface* r = river.get())
        RiverShores::RefreshPage(*r);
    return GeneralCommand::Undo();
}

bool AssignRiverShoreCommand::Redo()
{
    assign(new_shore.get());
    if (RiverSurface* r = river.get())
        RiverShores::RefreshPage(*r);
    return GeneralCommand::Redo();
}

// --- ClearRiverShoresCommand -------------------------------------------------------------

ClearRiverShoresCommand::ClearRiverShoresCommand()
{
    set_mask(kShoreMask);
}

ClearRiverShoresCommand::~ClearRiverShoresCommand() = default;

// Takes each side off by itself, so a river with one shore or none is handled too. Rebuild is not
// called, as there are no shores left to lay a mesh between.
void ClearRiverShoresCommand::clear()
{
    RiverSurface* r = river.get();
    if (!r)
        return;
    if (ProjectableBrokenLine3D* left = r->get_left_shore())
    {
        // The link is dropped while the line is still at hand; the river's pointer is emptied
        // afterwards.
        RiverSurface::set_links(r, left, false);
        r->set_left_shore(nullptr);
    }
    if (ProjectableBrokenLine3D* right = r->get_right_shore())
    {
        RiverSurface::set_links(r, right, false);
        r->set_right_shore(nullptr);
    }
}

// Puts back only the sides whose line was stored and still exists; the other side is left as it
// stands. The single Rebuild waits for both sides, so the mesh is not laid with just one of them
// restored.
void ClearRiverShoresCommand::restore()
{
    RiverSurface* r = river.get();
    if (!r)
        return;
    if (ProjectableBrokenLine3D* left = old_left.get())
    {
        RiverSurface::set_links(r, left, true);
        r->set_left_shore(left);
        r->AssignSplines(RiverSurface::kLeftSide);
    }
    if (ProjectableBrokenLine3D* right = old_right.get())
    {
        RiverSurface::set_links(r, right, true);
        r->set_right_shore(right);
        r->AssignSplines(RiverSurface::kRightSide);
    }
    RiverShores::Rebuild(*r);
}

bool ClearRiverShoresCommand::execute_command()
{
    clear();
    return true;
}

bool ClearRiverShoresCommand::Undo()
{
    restore();
    if (RiverSurface* r = river.get())
        RiverShores::RefreshPage(*r);
    return GeneralCommand::Undo();
}

// Clears again from the river's present shores, not from old_left and old_right, which serve undo
// alone.
bool ClearRiverShoresCommand::Redo()
{
    clear();
    if (RiverSurface* r = river.get())
        RiverShores::RefreshPage(*r);
    return GeneralCommand::Redo();
}

// --- ReverseFlowCommand ------------------------------------------------------------------

ReverseFlowCommand::ReverseFlowCommand()
{
    set_mask(kShoreMask);
}

ReverseFlowCommand::~ReverseFlowCommand() = default;

// Its own inverse, so the command stores no earlier state. With line A left and B right, both
// flags 1, one call gives B left and A right, both flags 0; a second call gives back A left, B
// right and both flags 1. The links need no change, since the same two lines remain shores of the
// same river.
void ReverseFlowCommand::reverse()
{
    RiverSurface* r = river.get();
    if (!r || !r->get_left_shore() || !r->get_right_shore())
        return;
    // Kept aside because the next line overwrites the left shore.
    ProjectableBrokenLine3D* left = r->get_left_shore();
    r->set_left_shore(r->get_right_shore());
    r->set_right_shore(left);
    r->set_left_forward(r->get_left_forward() ? 0 : 1);
    // The splines of a side are assigned only once its new shore and its new direction flag are
    // both set.
    r->AssignSplines(RiverSurface::kLeftSide);
    r->set_right_forward(r->get_right_forward() ? 0 : 1);
    r->AssignSplines(RiverSurface::kRightSide);
    RiverShores::Rebuild(*r);
}

bool ReverseFlowCommand::execute_command()
{
    reverse();
    return true;
}

bool ReverseFlowCommand::Undo()
{
    reverse();
    return GeneralCommand::Undo();
}

bool ReverseFlowCommand::Redo()
{
    reverse();
    return GeneralCommand::Redo();
}

// --- WakeWizardCommand -------------------------------------------------------------------

WakeWizardCommand::WakeWizardCommand()
{
    set_mask(0);
}

WakeWizardCommand::~WakeWizardCommand() = default;

// Checks the wake before the first setter, so the three values are written together or not at all.
bool WakeWizardCommand::write(double speed, double length, int period)
{
    WakeTraceOnRiver* w = wake.get();
    if (!w)
        return false;
    w->set_wave_length(length);
    w->set_wave_speed(speed);
    w->set_generation_period(period);
    return true;
}

bool WakeWizardCommand::execute_command()
{
    return write(new_wave_speed, new_wave_length, new_generation_period);
}

bool WakeWizardCommand::Undo()
{
    // The mask is 0 from the constructor through the first run and becomes kPageMask from the
    // first undo or redo on.
    set_mask(kPageMask);
    return write(old_wave_speed, old_wave_length, old_generation_period) && GeneralCommand::Undo();
}

bool WakeWizardCommand::Redo()
{
    set_mask(kPageMask);
    return write(new_wave_speed, new_wave_length, new_generation_period) && GeneralCommand::Redo();
}

// --- WakeTraceBoatCommand ----------------------------------------------------------------

WakeTraceBoatCommand::WakeTraceBoatCommand()
{
    set_mask(WakeWizardCommand::kPageMask);
}

WakeTraceBoatCommand::~WakeTraceBoatCommand() = default;

// Returns false only when the wake is gone; the boat may be null and is passed on as it is.
bool WakeTraceBoatCommand::set_boat(G3D_Object* boat)
{
    WakeTraceOnRiver* w = wake.get();
    if (!w)
        return false;
    w->set_boat(boat);
    return true;
}

bool WakeTraceBoatCommand::execute_command()
{
    return set_boat(new_boat.get());
}

bool WakeTraceBoatCommand::Undo()
{
    return set_boat(old_boat.get()) && GeneralCommand::Undo();
}

bool WakeTraceBoatCommand::Redo()
{
    return set_boat(new_boat.get()) && GeneralCommand::Redo();
}

// --- SurfWizardCommand -------------------------------------------------------------------

void SurfManagerValues::read(SurfOnRiverSurface& s, RiverSurface& r)
{
    average_amp = s.get_average_amp();
    amp_var = s.get_amp_var();
    breakers_appear = s.get_breakers_appear();
    overturn_dist = s.get_overturn_dist();
    front_width = s.get_front_width();
    quiet_width = s.get_quiet_width();
    garm_number = s.get_garm_number();
    wave_form = s.get_wave_form();
    // Reduced to 0 or 1, whatever non-zero value the surf reports.
    overturn_wave_flag = s.get_overturn_wave_flag() ? 1 : 0;
    wave_length = s.get_wave_length();
    wave_period = s.get_wave_period();
    // A surf without wet sand leaves the three backward values as they were, which is zero in a
    // fresh snapshot; write skips them under the same condition.
    if (WetSandBesideRiver* sand = s.get_wet_sand())
    {
        backward_on = sand->get_enabled();
        backward_speed = sand->get_speed();
        backward_speed_var = sand->get_speed_var();
    }
    max_speed = r.get_max_speed();
    ripples_amp = r.get_ripples_amp();
    ripples_period = r.get_ripples_period();
    river_mesh_step = r.get_river_mesh_step();
}

void SurfManagerValues::write(SurfOnRiverSurface& s, RiverSurface& r) const
{
    s.set_average_amp(average_amp);
    s.set_amp_var(amp_var);
    s.set_wave_period(wave_period);
    s.set_wave_length(wave_length);
    s.set_breakers_appear(breakers_appear);
    s.set_overturn_dist(overturn_dist);
    s.set_front_width(front_width);
    s.set_quiet_width(quiet_width);
    s.set_garm_number(garm_number);
    s.set_wave_form(wave_form);
    s.set_overturn_wave_flag(overturn_wave_flag);
    if (WetSandBesideRiver* sand = s.get_wet_sand())
    {
        sand->set_enabled(backward_on);
        sand->set_speed(backward_speed);
        sand->set_speed_var(backward_speed_var);
    }
    r.set_max_speed(max_speed);
    r.set_ripples_amp(ripples_amp);
    r.set_ripples_period(ripples_period);
    r.set_river_mesh_step(river_mesh_step);
    // Marked last, when the surf's and the river's values are all in place.
    r.set_mesh_changed();
}

SurfWizardCommand::SurfWizardCommand()
{
    set_mask(0);
}

SurfWizardCommand::SurfWizardCommand(RiverSurface* river_, SurfOnRiverSurface* surf_)
    : river(river_), surf(surf_)
{
    set_mask(0);
    if (!river_ || !surf_)
        return;
    before.read(*surf_, *river_);
    // Starting from a copy means that values the caller does not replace are written back
    // unchanged.
    after = before;
    // Set only after a real reading. Without this flag a command built by the default constructor
    // would hold all-zero snapshots, and running it could write those zeros into a surf and river.
    filled = true;
}

SurfWizardCommand::~SurfWizardCommand() = default;

bool SurfWizardCommand::execute_command()
{
    RiverSurface* r = river.get();
    SurfOnRiverSurface* s = surf.get();
    if (!filled || !r || !s)
        return false;
    after.write(*s, *r);
    return true;
}

bool SurfWizardCommand::Undo()
{
    RiverSurface* r = river.get();
    SurfOnRiverSurface* s = surf.get();
    if (!filled || !r || !s)
        return false;
    // Set only once both objects are known to exist; the first run keeps the constructor's mask of
    // 0.
    set_mask(kResetMask);
    before.write(*s, *r);
    return GeneralCommand::Undo();
}

bool SurfWizardCommand::Redo()
{
    set_mask(kResetMask);
    // Writes the `after` snapshot through the first run's path, including its checks; the base
    // class is reached only if that succeeds.
    return execute_command() && GeneralCommand::Redo();
}

// --- SurfParametersCommand --------------------------------------------------------------

namespace
{
// The period limit keeps the division by it in write from blowing up. The two steps are tolerances
// in radians, for frequency and angle: converting to period or degrees and back rounds, and an
// exact comparison could report a change where none was made.
constexpr double kLeastPeriod = 1e-12, kFrequencyStep = 0.001, kAngleStep = 0.001;
constexpr double kFullTurn = 2 * M_PI, kDegree = M_PI / 180;

// Keeps the order of the river's modifiers and skips other kinds, for which the cast gives null.
// The pointers are borrowed, so the list is for immediate use.
std::vector<SurfOnSea*> SurfsOf(RiverSurface& sea)
{
    std::vector<SurfOnSea*> out;
    for (RiverSurfaceModifier* m : sea.river_modifiers())
        if (auto* surf = g_cast<SurfOnSea>(m))
            out.push_back(surf);
    return out;
}
} // namespace

void SurfParameters::read(RiverSurface* sea)
{
    *this = SurfParameters();
    // The fields have just been reset to zero, so a null sea or one without surfs leaves no values
    // from an earlier reading.
    const std::vector<SurfOnSea*> surfs = sea ? SurfsOf(*sea) : std::vector<SurfOnSea*>();
    if (surfs.empty())
        return;
    // The last surf met gives the values.
    SurfOnSea& surf = *surfs.back();
    amplitude = surf.get_amplitude();
    wave_length = surf.wave_length;
    // The surf holds a frequency and the page a period: 2 pi / frequency. A frequency of 0 is
    // shown as period 0, which write takes as "leave the frequency alone".
    wave_period = surf.angular_frequency != 0 ? kFullTurn / surf.angular_frequency : 0;
    // Radians to degrees: an azimuth of pi / 2 becomes 90.
    wave_angle = surf.azimuth / kDegree;
    wave_decay = surf.seaward_decay;
    front_width = surf.get_front_width();
    quiet_width = surf.get_quiet_width();
    WaterDroppletManager& m = surf.manager();
    particle_size = m.droplet_size;
    particle_density = m.droplets_per_emission;
    particle_gravity = m.ground_acceleration;
    particle_lifetime = m.droplet_life;
    if (WaterDroppletShader* shader = m.shader())
    {
        particle_opacity = shader->base_opacity;
        particle_color[0] = shader->color.red;
        particle_color[1] = shader->color.green;
        particle_color[2] = shader->color.blue;
    }
}

// Writes only what differs, so that unchanged values do not cause a new mesh or restart the
// droplets. True means that a surf was found, not that something changed.
bool SurfParameters::write(RiverSurface& water) const
{
    const std::vector<SurfOnSea*> surfs = SurfsOf(water);
    if (surfs.empty())
        return false;
    // The first surf takes the values.
    SurfOnSea& surf = *surfs.front();
    // Without a bound sea the wave values are skipped, while the droplet and shader values below
    // are still written.
    RiverSurface* sea = surf.bind_sea();
    WaterDroppletManager& m = surf.manager();
    // A changed wave needs both: a new mesh for the sea and a restart of the surf's droplets.
    auto changed = [&]
    {
        if (sea)
            sea->set_mesh_changed();
        m.restart = true;
    };
    auto store = [&](auto current, auto value, auto set)
    {
        if (sea && current != value)
        {
            set(value);
            changed();
        }
    };
    store(surf.get_amplitude(), amplitude, [&](double v) { surf.set_amplitude(v); });
    store(surf.wave_length, wave_length, [&](double v) { surf.wave_length = v; });
    store(surf.seaward_decay, wave_decay, [&](double v) { surf.seaward_decay = v; });
    store(surf.get_front_width(), front_width, [&](double v) { surf.set_front_width(v); });
    store(surf.get_quiet_width(), quiet_width, [&](double v) { surf.set_quiet_width(v); });
    // With a stored frequency of 2 pi / 10, about 0.6283, a period of 10.01 differs by about
    // 0.0006 and is ignored, while 10.02 differs by about 0.00125 and is stored.
    if (sea && wave_period >= kLeastPeriod &&
        std::fabs(kFullTurn / wave_period - surf.angular_frequency) > kFrequencyStep)
    {
        surf.angular_frequency = kFullTurn / wave_period;
        changed();
    }
    // The tolerance is 0.001 radian, about 0.06 degree; smaller turns are ignored.
    if (sea && std::fabs(wave_angle * kDegree - surf.azimuth) > kAngleStep)
    {
        surf.azimuth = wave_angle * kDegree;
        changed();
    }
    // Like store, but independent of the sea: it asks for a restart of the droplets and leaves the
    // mesh to the test below.
    auto particle = [&](auto& field, auto value)
    {
        if (field != value)
        {
            field = value;
            m.restart = true;
        }
    };
    particle(m.droplet_size, particle_size);
    // The page's density is a double and loses its fraction before the comparison: 12.9 is
    // compared and stored as 12.
    particle(m.droplets_per_emission, int32_t(particle_density));
    particle(m.ground_acceleration, particle_gravity);
    particle(m.droplet_life, particle_lifetime);
    // Tests the flag itself, so a restart asked for by the wave values, or still pending from
    // before this call, marks the water too.
    if (m.restart)
        water.set_mesh_changed();
    // Opacity and colour are assigned without comparison and ask for neither a restart nor a new
    // mesh.
    if (WaterDroppletShader* shader = m.shader())
    {
        shader->base_opacity = particle_opacity;
        shader->color = GFColor(particle_color[0], particle_color[1], particle_color[2]);
    }
    return true;
}

// Without a wizard, or when its water is not a RiverSurface, water stays null, both snapshots are
// zero and every later write fails. The wizard is held by a plain pointer, so it must outlive the
// command.
SurfParametersCommand::SurfParametersCommand(SeaCreationWizard* wizard_) : wizard(wizard_)
{
    set_mask(0);
    water = wizard_ ? g_cast<RiverSurface>(wizard_->get_water()) : nullptr;
    before.read(water.get());
    after = before;
}

SurfParametersCommand::~SurfParametersCommand() = default;

// The values go in first, so that the refreshed page and preview show them. The first run passes
// false and leaves the wizard's display alone.
bool SurfParametersCommand::write(const SurfParameters& values, bool refresh)
{
    RiverSurface* sea = water.get();
    if (!wizard || !sea || !values.write(*sea))
        return false;
    if (refresh)
    {
        wizard->update_curr_page();
        wizard->preview(false);
    }
    return true;
}

bool SurfParametersCommand::execute_command()
{
    return write(after, false);
}

bool SurfParametersCommand::Undo()
{
    return write(before, true) && GeneralCommand::Undo();
}

bool SurfParametersCommand::Redo()
{
    return write(after, true) && GeneralCommand::Redo();
}

// --- StartWaterWizardCommand -------------------------------------------------------------

StartWaterWizardCommand::StartWaterWizardCommand()
{
    SetEnableUndo(false);
}

StartWaterWizardCommand::~StartWaterWizardCommand() = default;

bool StartWaterWizardCommand::execute_command()
{
    // The cast also gives null when there is no main window, so one test covers both cases.
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!main)
        return false;
    WaterCreationWizardDialog::Open(main);
    return true;
}

unsigned long StartWaterWizardCommand::GetHelpID() const
{
    return gStartWaterWizardHelp.GetHelpID();
}

// This and the two getters below build their wizard on the first call and return that same object
// afterwards, so its state carries over from one use to the next.
RiverCreationWizard& StartWaterWizardCommand::get_river_wizard()
{
    static RiverCreationWizard wizard;
    return wizard;
}

LakeCreationWizard& StartWaterWizardCommand::get_lake_wizard()
{
    static LakeCreationWizard wizard;
    return wizard;
}

SeaCreationWizard& StartWaterWizardCommand::get_sea_wizard()
{
    static SeaCreationWizard wizard;
    return wizard;
}
