// SurfOnSea ("Surf on Sea"): the surf of a sea, a modifier that raises the
// sea's mesh into waves running towards the shore. They appear where the
// ground under the water reaches the surface, grow over a breaking zone,
// lean forward as they overturn and die away seaward; fronts may be finite
// segments separated by quiet water. At breaking crests its breakers throw
// spray, simulated frame by frame (restarted 30 frames before frame 0
// after a change or a jump back) and drawn after the sea.
//
// Its record is version 0: the byte, the RiverSurfaceModifier part, the
// azimuth, amplitude and its variation, angular frequency, wave length,
// front and quiet widths, seaward decay, harmonics and seed, the four
// tracks and the breakers embedded.
//
// `SurfOnSea`, a second river modifier bound to rivers (a sea is a `RiverSurface`), raises the
// sea's rows into waves running to the shore side (column 0): the shore limit of each row is where
// the ground under the flat mesh rises out of the water (rows without one take the mean), the waves
// grow over a breaking zone beyond it, lean forward and decay seaward of the mean limit; finite
// fronts come from the same box series. Where a divisor (the cosine of the azimuth across the
// shore, the wave number across, the phase speed) falls below 1e-12 the nodes keep their heights,
// so no azimuth makes them non-finite.
//
// At breaking crests its embedded `WaterDroppletManager` throws spray: `WaterDropplet`s that fly
// under gravity, land 0.1 above the ground and slide, bounce, float at the water level and fade,
// emitted only within 200 units of the camera and inside its view widened by a fifth. The breaker
// simulation is continuous: after a change, a jump back or the first apply it restarts 30 frames
// before frame 0 and simulates every frame up to the current one (only the breaking zone's nodes,
// nothing written), then the frame in full; each simulated frame becomes `last_simulated_time`, so
// Esc in the catch-up never makes a later apply emit a frame twice.
#pragma once

#include "plugins/Vevuz/RiverSurfaceModifier.h"
#include "plugins/Vevuz/WaterDroppletManager.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"

#include <array>
#include <vector>

class SurfOnSea : public RiverSurfaceModifier
{
public:
    static constexpr uint8_t kRecordVersion = 0;
    /// The breakers restart this many frames before frame 0.
    static constexpr double kRunIn = 30.0;
    enum class Mode
    {
        kPast,
        kFull,
    };

    SurfOnSea();
    ~SurfOnSea() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;
    void attach_to_object(G3D_Object* object, int attach) override;
    /// One frame of surf, the breakers caught up to it first.
    void do_apply() override;
    /// A visible sea with a landscape (its default one picked first).
    int valid() override;
    void rescale(double factor) override;
    void set_area(Area* area) override;
    /// The breakers.
    void post_draw(GRenderer* renderer) override;

    // --- the steps of an apply -------------------------------------------------------------
    /// The frame's constants, the shore analysis after a mesh change, the
    /// module's surf state and the breakers' view.
    void prepare_surf();
    /// Per row the column fraction where the shore lies; returns the mean.
    double find_shore_limits();
    /// The harmonics of the fronts; false for endless fronts.
    bool front_coefficients();
    /// The front pattern at x, 0 below 0.01.
    double front_profile(double x) const;
    /// The wave's number of whole turns, 0 to 9.
    static int wave_index(double phase);
    /// The waves' horizontal direction at row i.
    Vector3D row_direction(int i) const;
    static bool is_breaking(double q, double front, double growth);
    /// One frame at t: the breakers advanced and emitted, and in full mode
    /// the mesh written; false when Esc stopped it.
    bool apply_at(double t, Mode mode);

    // --- settings --------------------------------------------------------------------------
    double get_amplitude() const { return m_amplitude; }
    double get_ampl_var() const { return m_amplVar; }
    double get_front_width() const { return m_frontWidth; }
    double get_quiet_width() const { return m_quietWidth; }
    void set_amplitude(double v);
    void set_ampl_var(double v);
    void set_front_width(double v);
    void set_quiet_width(double v);
    double angular_frequency = 0;
    double wave_length = 40;
    /// Radians.
    double azimuth = 0;
    double seaward_decay = 25;
    int32_t harmonics = 2;
    int32_t seed = 15021991;

    WaterDroppletManager& manager() { return m_manager; }
    /// Stores a differing value while the surf is bound to a sea, marking
    /// the sea and restarting the breakers; else nothing.
    void take(double& field, double value);
    void take(int32_t& field, int32_t value);
    // The animated values, for the pages.
    GAnimationTrack& amplitude_track() { return m_amplitudeTrack; }
    GAnimationTrack& ampl_var_track() { return m_amplVarTrack; }
    GAnimationTrack& front_width_track() { return m_frontWidthTrack; }
    GAnimationTrack& quiet_width_track() { return m_quietWidthTrack; }
    /// The owner as the sea when none is bound yet; the sea, or null.
    RiverSurface* bind_sea();
    const std::vector<double>& shore_limits() const { return m_shoreLimits; }
    double mean_shore_limit() const { return m_meanShoreLimit; }

    G_DECLARE_META()

protected:
    /// The user's Esc.
    virtual bool interrupted();

private:
    using LengthTrack = OwnerBoundTrack<GSUSDoubleAnimationTrack, SurfOnSea>;
    using PlainTrack = OwnerBoundTrack<GDoubleAnimationTrack, SurfOnSea>;
    template <class T> void take_value(T& field, T value);

    double m_amplitude = 2.0;
    double m_amplVar = 0.4;
    double m_frontWidth = 150;
    double m_quietWidth = 150;
    LengthTrack m_amplVarTrack;
    LengthTrack m_amplitudeTrack;
    PlainTrack m_frontWidthTrack;
    PlainTrack m_quietWidthTrack;
    WaterDroppletManager m_manager;

    // Derived per apply.
    double m_sin = 0, m_cos = 1;
    double m_width = 0, m_length = 0;
    double m_kAcross = 0, m_kAlong = 0;
    double m_frontPeriod = 1, m_frontScale = 0;
    double m_zone = 0, m_reach = 0;
    std::array<double, 10> m_phaseOffsets{};
    std::vector<double> m_a, m_b;
    std::vector<double> m_shoreLimits;
    double m_meanShoreLimit = 0;
    Matrix3D m_riverToGround;
    Matrix3D m_groundToRiver;
};
