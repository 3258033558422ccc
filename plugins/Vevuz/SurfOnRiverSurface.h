// SurfOnRiverSurface: the surf of a river, a modifier that displaces the
// river's flat mesh every frame into planar waves coming from an azimuth,
// steepening, curling over and breaking towards both shores, optionally
// bunched into finite fronts by a truncated Fourier series of a box.
//
// Its record is version 8 (versions 0 to 8 are read, later ones as 8 with
// a log line): the ExternalObjectModifier part, the version byte, the
// RiverSurfaceModifier part (from version 8), the wave fields, the wet sand
// (written empty) and the surf wizard as pointers, the wave form, the six
// tracks and the wave decay factor.
//
// `SurfOnRiverSurface`, bound to rivers by a `GModifierRegistrator` and never offered to a class
// derived from "SeaSurface", displaces the river's grid in place in the rebuild, on the GUI thread:
// planar waves from its azimuth, their amplitude swinging over nine waves, weighted near each shore
// by the angle between the waves and the shore's normal (vertices of weight below 0.01 are not
// written) and decaying beyond the breaking zone, where the crest leans (sharp: peak 5/9, dull:
// 0.56, at U = 0.58335) and may curl; finite fronts come from a truncated Fourier series of a box
// seeded from the surf's seed. Without a landscape it warns (string 21) through the river's sink
// and moves nothing; Esc stops a frame and the frame is not counted. Its record (version 8,
// versions 0 to 8 read, later ones as 8 with a log line, hostile harmonic counts refused) holds its
// six tracks, its wet sand and its owned `SurfWizard`.
#pragma once

#include "plugins/Vevuz/RiverSurfaceModifier.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"

#include <array>
#include <memory>
#include <vector>

class Polyangle;
class SurfWizard;
class WetSandBesideRiver;
class ZMatrix;

class SurfOnRiverSurface : public RiverSurfaceModifier
{
public:
    static constexpr uint8_t kRecordVersion = 8;
    /// Wave forms: a sharp and a dull crest; others shift nothing.
    enum WaveForm
    {
        kSharpWave = 0,
        kDullWave = 1,
    };

    SurfOnRiverSurface();
    ~SurfOnRiverSurface() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;
    /// Never for a class derived from "SeaSurface".
    int need_attach(const GMetaClass& objectClass) override;
    /// One frame of surf on the river's mesh.
    void do_apply() override;
    /// A river with a landscape (its default one is picked first); warning
    /// 21 through the module's sink otherwise.
    int valid() override;
    /// The angular frequency slows by the factor.
    void rescale(double factor) override;

    // --- setters: each binds the river, and marks it only on a change ---------------
    void set_average_amp(double amplitude);
    void set_amp_var(double variation);
    void set_wave_length(double length);
    void set_front_width(double width);
    void set_quiet_width(double width);
    void set_breakers_appear(double fraction);
    void set_overturn_dist(double fraction);
    void set_wave_decay_factor(double factor);
    void set_garm_number(int harmonics);
    void set_random_seed(int seed);
    void set_wave_form(int form);
    void set_overturn_wave_flag(int flag);
    /// Ignores periods below 1e-12; marks only for a change of the angular
    /// frequency above 0.01.
    void set_wave_period(double frames);
    /// Degrees; marks only for a change above 0.01 radian.
    void set_azimuth(double degrees);

    double get_average_amp() const { return m_averageAmp; }
    double get_amp_var() const { return m_ampVar; }
    double get_wave_length() const { return m_waveLength; }
    double get_front_width() const { return m_frontWidth; }
    double get_quiet_width() const { return m_quietWidth; }
    double get_breakers_appear() const { return m_breakersAppear; }
    double get_overturn_dist() const { return m_overturnDist; }
    double get_wave_decay_factor() const { return m_waveDecayFactor; }
    int get_garm_number() const { return m_garmNumber; }
    int get_random_seed() const { return m_randomSeed; }
    int get_wave_form() const { return m_waveForm; }
    int get_overturn_wave_flag() const { return m_overturnWaveFlag; }
    double get_angular_frequency() const { return m_angularFrequency; }
    double get_wave_period() const;
    double get_azimuth() const;
    long get_last_computed_frame() const { return m_lastComputedFrame; }
    /// The Surf Manager of this surf, which it owns.
    SurfWizard* get_surf_wizard() const { return m_wizard.get(); }
    // The animated values, for the pages.
    GAnimationTrack& average_amp_track() { return m_averageAmpTrack; }
    GAnimationTrack& amp_var_track() { return m_ampVarTrack; }
    GAnimationTrack& breakers_appear_track() { return m_breakersAppearTrack; }
    GAnimationTrack& overturn_track() { return m_overturnTrack; }
    GAnimationTrack& front_width_track() { return m_frontWidthTrack; }
    GAnimationTrack& quiet_width_track() { return m_quietWidthTrack; }

    // --- the wave's shape -----------------------------------------------------------------
    /// The horizontal shift of the crest's front at phase U (above 0.1667).
    double get_horizontal_displacement(double u) const;
    /// -0.5 (1 - U^2)^2.
    static double get_hor_vert_shift(double u);
    /// c^4 + x^3 (4 - 3x)(1 - c^4).
    static double get_amplitude_modulation(double x, double c);
    /// The decay beyond the breaking zone.
    double get_wave_decay(double f, double h2, double j) const;
    /// The harmonics of the fronts; false for endless fronts.
    bool compute_fourier_coeff();
    /// The front pattern at t, 0 below 0.01.
    double get_front_amplitude(double t) const;
    /// The offset of the fronts of wave i (0 to 9) that the last frame drew.
    double get_front_offset(int i) const { return m_frontOffsets[size_t(i)]; }
    /// The wave's number of whole turns, 0 to 9.
    static int get_front_number(double phi);
    /// One frame of waves on every vertex (in intermediate mode only the
    /// surf bands); false on Esc (the vertices done so far stay moved) or
    /// a river of no width.
    bool surf(long frame, int nx, int ny, bool intermediate = false);

    // --- the backward flow -----------------------------------------------------------------
    /// The wet sand, or null.
    WetSandBesideRiver* get_wet_sand() const;
    /// Whether the backward flow is on (a wet sand that is enabled).
    bool backward_flow_enabled() const;
    /// The next pass starts the water lines afresh.
    void set_reset() { m_reset = true; }
    /// Keeps the highest run-up of each row on both shores and rebuilds
    /// the wet sand from it.
    void build_backward_flow(ZMatrix* land, int nx, int ny, long frame);
    /// The four columns bounding the two shore bands, from seven sample
    /// rows.
    void get_limits(int nx, int ny);
    bool inside_region(int i) const;
    const std::array<int, 4>& get_surf_limits() const { return m_limits; }
    /// The first and last wet columns of a row at a water level; false
    /// when a vertex falls outside the landscape.
    bool cross_section(int row, double level, int nx, int& first, int& last);
    /// 1 wet, 0 dry, -1 outside the landscape.
    int try_point(const Vector3D& p) const;
    /// The channel as a polygon in the landscape's normalised grid.
    bool get_river_region(Polyangle& region);
    /// Evens out the landscape under the channel by a 3 x 3 mean, as one
    /// undoable step.
    bool smooth_surf_area();

    G_DECLARE_META()

private:
    using LengthTrack = OwnerBoundTrack<GSUSDoubleAnimationTrack, SurfOnRiverSurface>;
    using FractionTrack = OwnerBoundTrack<GDoubleAnimationTrack, SurfOnRiverSurface>;

    /// The owner as the river when none is bound yet.
    RiverSurface* bind_river();
    template <class T> void change(T& field, T value);
    void set_constants();
    /// The unnormalised normal of the nearer shore at (m, w).
    Vector2D get_normal_to_bank(double m, double w);

    double m_averageAmp = 2.0;
    double m_ampVar = 0.0;
    double m_breakersAppear = 0.2;
    double m_overturnDist = 0.1;
    double m_frontWidth = 100.0;
    double m_quietWidth = 150.0;
    int32_t m_garmNumber = 4;
    int32_t m_randomSeed = 15021991;
    int32_t m_waveForm = kSharpWave;
    int32_t m_overturnWaveFlag = 0;
    double m_waveLength = 30.0;
    double m_angularFrequency;
    double m_azimuth = 0.0;
    double m_waveDecayFactor = 10.0;
    long m_lastComputedFrame;
    Vector2D m_k;
    Vector3D m_axis;
    double m_frontQ = 0.0;
    std::array<double, 10> m_frontOffsets{};
    std::vector<double> m_a, m_b;
    LengthTrack m_ampVarTrack;
    LengthTrack m_averageAmpTrack;
    FractionTrack m_breakersAppearTrack;
    FractionTrack m_overturnTrack;
    LengthTrack m_frontWidthTrack;
    LengthTrack m_quietWidthTrack;
    std::unique_ptr<SurfWizard, GStreamableDestroyer> m_wizard;
    TGPointer<WetSandBesideRiver> m_wetSand;
    /// Held until the wet sand goes under the landscape.
    std::unique_ptr<WetSandBesideRiver, GStreamableDestroyer> m_ownedSand;
    bool m_reset = true;
    std::array<int, 4> m_limits{};
    long m_cycleBase = 0;
    long m_cycleCount = 1;
};
