/*
 * Derives a matched set of water values from a river's average width and one strength, then writes
 * them into the river and its surf. RiverWizard::apply() places the water plane and refreshes the
 * smallest number the dialogs can show, which check_double() compares against. SurfWizard::apply()
 * runs that first, reaching its own get_zero_level() through the virtual call, then writes the
 * surf, the backward flow and the river's ripples, and brings the frame rate to 1 last. Sizes
 * scale with the width; the period and the breaker fractions depend on the strength alone.
 */
#include "plugins/Vevuz/RiverWizard.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWarnings.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/WetSandBesideRiver.h"

#include "base/GString.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GPreference.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

G_IMPLEMENT_META(RiverWizard, GStreamable, &g_hVevuzModule)
G_IMPLEMENT_META(SurfWizard, RiverWizard, &g_hVevuzModule)

namespace
{
// A marker for "no shore point", compared for equality in RiverWizard::apply(). It survives the
// subtraction in SurfWizard::get_zero_level(): near 3.4e38 neighbouring doubles lie about 4e22
// apart, so taking off an ordinary wave height leaves it unchanged.
constexpr double kNoZeroLevel = std::numeric_limits<float>::max();
constexpr const char* kDigitsEntry = "Digits in dialogs";
constexpr int kDefaultDigits = 2;
// The backward flow retreats at this part of the surf's phase speed, give
// or take this part of that.
constexpr double kBackwardSpeedPart = 0.8;
constexpr double kBackwardSpreadPart = 0.2;
// The Surf Manager's message when a value needs more digits than the
// dialogs show; %s names the dialog.
constexpr const char* kDigitsMessage =
    "Surf Manager failed to set correct numbers to some dialogs !\n At least one number in %s "
    "parameters dialog requires more \n digits after decimal point than it is established in "
    "your \n Preferences/Dialogs/\"Digits after decimal point\" window. \n Increase this "
    "parameter or scale up your river and try again.";
// The seed of the ripples the Surf Manager sets.
constexpr int kWizardRipplesSeed = 15071962;
constexpr int kWizardHarmonics = 2;

// (1 - s) calm + s strong.
double WizardMix(double s, double calm, double strong)
{
    // Nothing clamps s, so a strength outside 0 to 1 extrapolates. At the default 0.3 the wave
    // length is 0.7 * 0.04 + 0.3 * 0.1 = 0.058 of the width.
    return (1 - s) * calm + s * strong;
}
} // namespace

RiverWizard::RiverWizard(RiverSurface* river) : m_river(river) {}

RiverWizard::RiverWizard(const RiverWizard& other)
    : GStreamable(other), m_river(other.m_river.get()), m_strength(other.m_strength),
      m_minDialogNumber(other.m_minDialogNumber)
{
}

RiverWizard& RiverWizard::operator=(const RiverWizard& other)
{
    m_river = other.m_river.get();
    m_strength = other.m_strength;
    m_minDialogNumber = other.m_minDialogNumber;
    return *this;
}

RiverWizard::~RiverWizard() = default;

RiverSurface* RiverWizard::get_river() const
{
    return m_river.get();
}

void RiverWizard::set_river(RiverSurface* river)
{
    m_river = river;
}

double RiverWizard::get_zero_level()
{
    // Shore points are compared in world coordinates, because the two lines may have different
    // transforms. A missing shore is skipped, so one line is enough for a level.
    RiverSurface* river = get_river();
    double z = kNoZeroLevel;
    if (!river)
        return z;
    for (ProjectableBrokenLine3D* line : {river->get_left_shore(), river->get_right_shore()})
    {
        if (!line)
            continue;
        const Matrix3D global = line->make_global();
        for (unsigned short i = 0; i < line->points_number(); ++i)
            z = std::min(z, (global * line->get_vertex(i)).z);
    }
    return z;
}

double RiverWizard::get_min_dialog_number()
{
    const int n = int(RegistryManager::get().GetProfileInt(GPreference::AdvancedUserTopic,
                                                           kDigitsEntry, kDefaultDigits));
    // Two digits give 0.01, the smallest step such a dialog can show; zero digits give 1. The
    // result is kept for check_double(), which does not read the preference itself.
    m_minDialogNumber = n == 0 ? 1.0 : std::pow(0.1, n);
    return m_minDialogNumber;
}

bool RiverWizard::check_double(double value, bool flow)
{
    // Compares the magnitude, so negative values pass as well. With a limit of 0.01, 0.25 passes
    // while 0.004 and 0 are refused with a message.
    if (std::fabs(value) >= m_minDialogNumber)
        return true;
    char text[512];
    std::snprintf(text, sizeof text, kDigitsMessage, flow ? "FLOW" : "SURF");
    RiverWarnings::ShowNow(GString(text));
    return false;
}

int RiverWizard::apply()
{
    RiverSurface* river = get_river();
    int nx = 0, ny = 0;
    // The call fills nx and ny, but only its verdict is used here.
    if (!river || !river->check_validity(nx, ny, true, false))
        return 0;
    // The call is virtual: for a SurfWizard the level already lies below the shore by the surf's
    // reach. Without shore points the plane falls back to 0.
    double z0 = get_zero_level();
    if (z0 == kNoZeroLevel)
        z0 = 0;
    // The factors apply from right to left: the world point (0, 0, z0) goes through make_local()
    // first and get_loc_matr() after it.
    river->set_shift_vector(river->get_loc_matr() * river->make_local() * Vector3D(0, 0, z0));
    river->set_max_speed(get_flow_speed());
    river->set_mesh_changed();
    // Must come before any check_double(); otherwise the surf wizard's later steps would measure
    // against the limit of an earlier run or the initial 0.01.
    get_min_dialog_number();
    return 1;
}

void RiverWizard::write(opstream& os)
{
    // Only the strength is stored. The river is not part of the record and has to be bound again
    // after reading.
    os.writeByte(kRecordVersion);
    os << m_strength;
}

void RiverWizard::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    // A version 0 record holds no strength here, so the current value stays.
    if (v >= 1)
    {
        is >> m_strength;
        is.checkFinite({m_strength});
    }
}

// --- the Surf Manager -------------------------------------------------------------------------

SurfWizard::SurfWizard(SurfOnRiverSurface* surf)
    : RiverWizard(surf ? g_cast<RiverSurface>(surf->get_owner()) : nullptr), m_surf(surf)
{
}

SurfWizard::SurfWizard(const SurfWizard& other) : RiverWizard(other), m_surf(other.m_surf.get()) {}

SurfWizard& SurfWizard::operator=(const SurfWizard& other)
{
    RiverWizard::operator=(other);
    m_surf = other.m_surf.get();
    return *this;
}

SurfWizard::~SurfWizard() = default;

SurfOnRiverSurface* SurfWizard::get_surf() const
{
    return m_surf.get();
}

void SurfWizard::set_surf(SurfOnRiverSurface* surf)
{
    m_surf = surf;
}

double SurfWizard::width() const
{
    RiverSurface* river = get_river();
    return river ? river->getAverageWidth() : 0;
}

double SurfWizard::get_surf_wave_length() const
{
    return WizardMix(m_strength, 0.04, 0.1);
}

double SurfWizard::get_phase_speed() const
{
    return WizardMix(m_strength, 0.0015, 0.003);
}

double SurfWizard::get_surf_wave_period() const
{
    // Both factors are relative to the width, so it cancels out. At strength 0.3 this is 0.058 /
    // 0.00195, about 29.7 frames.
    return get_surf_wave_length() / get_phase_speed();
}

double SurfWizard::get_surf_amplitude()
{
    // At strength 0.3 and width 100 this is 5.8 * 0.045 = 0.261.
    return get_surf_wave_length() * width() * WizardMix(m_strength, 0.03, 0.08);
}

double SurfWizard::get_breakers_appear() const
{
    return WizardMix(m_strength, 0.2, 0.3);
}

double SurfWizard::get_overturn_wave() const
{
    return WizardMix(m_strength, 0.1, 0.2);
}

double SurfWizard::get_front_width()
{
    return get_surf_wave_length() * width() * WizardMix(m_strength, 2.5, 1.5);
}

double SurfWizard::get_quiet_water_width()
{
    return get_surf_wave_length() * width() * WizardMix(m_strength, 2.0, 1.0);
}

double SurfWizard::get_zero_level()
{
    // Lowers the plane by 3 amplitudes when calm and 1.2 when strong; at strength 0.3 that is 2.46
    // amplitudes.
    return RiverWizard::get_zero_level() - get_surf_amplitude() * WizardMix(m_strength, 3.0, 1.2);
}

int SurfWizard::need_to_refresh_handlers()
{
    SurfOnRiverSurface* surf = get_surf();
    if (!surf)
        return 0;
    // Without wet sand the answer is 1 at once and the river stays as bound. Otherwise the river
    // is bound anew to the surf's owner, and the answer tells whether that owner is a river.
    if (!surf->get_wet_sand())
        return 1;
    set_river(g_cast<RiverSurface>(surf->get_owner()));
    return get_river() ? 1 : 0;
}

void SurfWizard::set_backward_flow_parameters()
{
    SurfOnRiverSurface* surf = get_surf();
    WetSandBesideRiver* sand = surf ? surf->get_wet_sand() : nullptr;
    if (!sand)
        return;
    const double speed = get_phase_speed() * width() * kBackwardSpeedPart;
    sand->set_enabled(1);
    sand->set_speed(speed);
    sand->set_speed_var(kBackwardSpreadPart * speed);
}

void SurfWizard::set_surf_parameters()
{
    SurfOnRiverSurface* surf = get_surf();
    if (!surf)
        return;
    // Each value is checked before it is written, and those written before a refusal stay. For
    // strengths from 0 to 1 the amplitude is the smallest of the four checked values, at most 0.08
    // of the wave length, so the first check decides for all.
    const double amplitude = get_surf_amplitude();
    if (!check_double(amplitude, false))
        return;
    surf->set_average_amp(amplitude);
    surf->set_amp_var(0.2 * amplitude);
    surf->set_wave_period(get_surf_wave_period());
    const double length = get_surf_wave_length() * width();
    if (!check_double(length, false))
        return;
    surf->set_wave_length(length);
    surf->set_breakers_appear(get_breakers_appear());
    surf->set_overturn_dist(get_overturn_wave());
    const double front = get_front_width();
    if (!check_double(front, false))
        return;
    surf->set_front_width(front);
    const double quiet = get_quiet_water_width();
    if (!check_double(quiet, false))
        return;
    surf->set_quiet_width(quiet);
    surf->set_garm_number(kWizardHarmonics);
    surf->set_wave_form(SurfOnRiverSurface::kSharpWave);
    surf->set_overturn_wave_flag(1);
}

void SurfWizard::set_river_flow_parameters()
{
    RiverSurface* river = get_river();
    if (!river)
        return;
    river->set_max_speed(0);
    river->set_ripples_amp(0.5 * get_surf_amplitude());
    river->set_ripples_period(0.3 * get_surf_wave_period());
    // A fixed seed gives the same ripples each time the wizard is applied.
    river->set_random_seed(kWizardRipplesSeed);
    // 200 steps across the average width. A refused step keeps the river's current one, while the
    // speed and ripples above are already set.
    const double step = width() * 0.005;
    if (check_double(step, true))
        river->set_river_mesh_step(step);
}

void SurfWizard::set_unit_frame_rate()
{
    RiverSurface* river = get_river();
    if (!river || !(river->get_frame_rate() > 0))
        return;
    // Taken from the old rate before it is overwritten: a rate of 0.5 rescales the river by 2, and
    // a rate of 1 needs no rescaling.
    const double x = 1 / river->get_frame_rate();
    if (x != 1)
        river->rescale(x);
    river->set_frame_rate(1);
}

int SurfWizard::apply()
{
    SurfOnRiverSurface* surf = get_surf();
    // A wizard made with its surf meets the river once the surf is on one.
    if (surf && !get_river())
        set_river(g_cast<RiverSurface>(surf->get_owner()));
    // RiverWizard::apply() stands last in the condition because it writes to the river; a missing
    // or invalid surf stops the chain before that.
    if (!surf || !get_river() || !surf->valid() || !RiverWizard::apply())
        return 0;
    set_surf_parameters();
    set_backward_flow_parameters();
    set_river_flow_parameters();
    set_unit_frame_rate();
    return 1;
}

void SurfWizard::write(opstream& os)
{
    os.writeByte(kRecordVersion);
    RiverWizard::write(os);
}

void SurfWizard::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    RiverWizard::read(is);
    // In version 0 of this record the strength follows the base part, so it is read after
    // RiverWizard::read() and replaces whatever that left.
    if (v == 0)
    {
        is >> m_strength;
        is.checkFinite({m_strength});
    }
}
