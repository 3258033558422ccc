// The four kinds of perturbation sets, each giving an item's contribution
// at a point of the water and a time (z a height, x and y slopes):
// - ForkTraceOnRiver: a V-shaped wake downstream of a standing object, its
//   opening oscillating and its arms modulated;
// - CircularWavesOnRiver: rings running out from the item's centre at a
//   phase speed, carried by the flow, in bursts of generation and
//   relaxation; the waterfall and rain plug-ins feed them;
// - IrregularWavesOnRiver: a cavity in the water behind an object;
// - WavesFromStretchedSource: circular waves from sources spread along an
//   oblong object.
#pragma once

#include "plugins/Vevuz/RiverPerturbations.h"

#include <array>

class ForkTraceOnRiver : public RiverPerturbations
{
public:
    static constexpr uint8_t kForkRecordVersion = 2;
    static constexpr int kModulations = 3;

    ForkTraceOnRiver();
    ~ForkTraceOnRiver() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;
    void rescale(double f) override;
    void setDefault() override;
    Vector3D add_perturbation(PerturbationItem* item, const Vector2D& point, const Vector2D& uv,
                              double time) override;

    /// Angles in degrees; a change of 0.01 radians or less stores nothing.
    double get_fork_angle() const;
    void set_fork_angle(double degrees);
    double get_oscillation_amp() const;
    void set_oscillation_amp(double degrees);
    double get_fork_width() const { return m_forkWidth; }
    void set_fork_width(double width);
    int get_enable_modulations() const { return m_enableModulations; }
    void set_enable_modulations(int enable);
    double get_modulation_amp() const { return m_modulationAmp; }
    void set_modulation_amp(double amplitude);
    /// In frames and lengths (2 pi over the stored rates); index 0 to 2.
    double get_mod_period(int i) const;
    void set_mod_period(int i, double period);
    double get_mod_wave_len(int i) const;
    void set_mod_wave_len(int i, double length);

    G_DECLARE_META()

private:
    double m_forkAngle = 0;
    double m_forkWidth = 0;
    double m_oscillationAmp = 0;
    int32_t m_enableModulations = 1;
    double m_modulationAmp = 0;
    std::array<double, kModulations> m_modOmega{};
    std::array<double, kModulations> m_modWaveNumber{};
};

class CircularWavesOnRiver : public RiverPerturbations
{
public:
    static constexpr uint8_t kCircularRecordVersion = 1;

    CircularWavesOnRiver();
    /// As the other plug-ins make them: not switched on.
    CircularWavesOnRiver(double amplitude, double phase_speed, double wave_length, int gen_period,
                         int relax_period, int ignore_flow);
    ~CircularWavesOnRiver() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;
    void rescale(double f) override;
    void setDefault() override;
    Vector3D add_perturbation(PerturbationItem* item, const Vector2D& point, const Vector2D& uv,
                              double time) override;
    /// The share of the radius the rings need before they start.
    virtual double time_delay_coeff() { return 0.5; }

    /// Where the flow carries the ring through d from the centre.
    Vector2D getShift(const Vector2D& d, const Vector2D& dir) const;
    /// The ring at d (rho = |d|), amplitude a, wave time tau.
    Vector3D getCircularWave(const Vector2D& d, double rho, double a, double tau) const;

    int get_ignore_flow_flag() const { return m_ignoreFlow; }
    void set_ignore_flow_flag(int flag);
    double get_phase_speed() const { return m_phaseSpeed; }
    void set_phase_speed(double speed);
    int get_gen_period() const { return m_genPeriod; }
    void set_gen_period(int frames);
    int get_relax_period() const { return m_relaxPeriod; }
    void set_relax_period(int frames);

    G_DECLARE_META()

protected:
    /// The river's greatest flow speed; 0 without a river.
    double river_max_speed() const;

private:
    int32_t m_ignoreFlow = 0;
    double m_phaseSpeed = 0;
    int32_t m_genPeriod = 0;
    int32_t m_relaxPeriod = 0;
};

class IrregularWavesOnRiver : public RiverPerturbations
{
public:
    static constexpr uint8_t kCavityRecordVersion = 0;

    IrregularWavesOnRiver();
    ~IrregularWavesOnRiver() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;
    void setDefault() override;
    Vector3D add_perturbation(PerturbationItem* item, const Vector2D& point, const Vector2D& uv,
                              double time) override;
    /// -6.75 x / (x + 1)^3: 0 at the object, -1 at x = 0.5.
    static double getCavityDepth(double x);

    double get_trace_length() const { return m_traceLength; }
    void set_trace_length(double length);
    double get_cavity_depth() const { return m_cavityDepth; }
    void set_cavity_depth(double depth);
    /// In degrees.
    double get_trace_raster() const;
    void set_trace_raster(double degrees);

    G_DECLARE_META()

private:
    double m_traceLength = 0;
    double m_cavityDepth = 0;
    double m_traceRaster = 0;
};

class WavesFromStretchedSource : public CircularWavesOnRiver
{
public:
    static constexpr uint8_t kStretchedRecordVersion = 1;

    WavesFromStretchedSource();
    ~WavesFromStretchedSource() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;
    void setDefault() override;
    Vector3D add_perturbation(PerturbationItem* item, const Vector2D& point, const Vector2D& uv,
                              double time) override;
    double time_delay_coeff() override { return 1.0; }
    int get_sources_number() override { return m_sourcesNumber; }
    int get_frames_number() override { return m_framesNumber; }
    void set_sources_number(int n);
    void set_frames_number(int n);
    /// Sources along the object's axis when it lies, else scattered inside
    /// the cut polygon.
    bool find_perturbation_center(const GBox& box, const Matrix3D& m, double& radius, double& area,
                                  Vector2D* centres, int count) override;

    G_DECLARE_META()

private:
    int32_t m_sourcesNumber = 1;
    int32_t m_framesNumber = 1;
};
