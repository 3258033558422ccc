// RiverWizard and SurfWizard: small persistent objects that compute one
// consistent set of water parameters from the size of a river and write it
// into the river (and its surf) in one step. The river wizard lays the
// water plane at the lowest shore point; the surf wizard, the "Surf
// Manager", derives the surf, the river's ripples and mesh step from one
// strength between calm (0) and strong (1) and brings the river's frame
// rate to 1.
#pragma once

#include "base/GObject.h"

class RiverSurface;
class SurfOnRiverSurface;

class RiverWizard : public GStreamable
{
public:
    static constexpr uint8_t kRecordVersion = 1;

    RiverWizard() = default;
    explicit RiverWizard(RiverSurface* river);
    RiverWizard(const RiverWizard& other);
    RiverWizard& operator=(const RiverWizard& other);
    ~RiverWizard() override;

    /// 1 when the river was set up: its water plane at the zero level and
    /// its flow speed; 0 without a river or when it cannot be built.
    virtual int apply();
    virtual int need_to_refresh_handlers() { return 0; }
    /// The lowest world z of the shore lines' points; the largest float
    /// without any.
    virtual double get_zero_level();
    virtual double get_flow_speed() { return 0; }

    RiverSurface* get_river() const;
    void set_river(RiverSurface* river);
    double get_strength() const { return m_strength; }
    void set_strength(double strength) { m_strength = strength; }
    /// 0.1 to the power of the "Digits in dialogs" preference.
    double get_min_dialog_number();
    /// True when the dialogs can show value; otherwise the Surf Manager's
    /// message naming the "FLOW" or "SURF" dialog, and false.
    bool check_double(double value, bool flow);

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    TGPointer<RiverSurface> m_river;
    double m_strength = 0.3;
    double m_minDialogNumber = 0.01;
};

class SurfWizard : public RiverWizard
{
public:
    SurfWizard() = default;
    explicit SurfWizard(SurfOnRiverSurface* surf);
    SurfWizard(const SurfWizard& other);
    SurfWizard& operator=(const SurfWizard& other);
    ~SurfWizard() override;

    /// 0 without surf or river, or when either fails its check; else the
    /// surf, the river's flow and the unit frame rate, and 1 (also when a
    /// value was refused on the way).
    int apply() override;
    int need_to_refresh_handlers() override;
    /// The shore's lowest point less the surf's reach below it.
    double get_zero_level() override;

    // In units of the river's average width W where so noted.
    double get_surf_amplitude();
    /// Relative to W.
    double get_surf_wave_length() const;
    /// Relative to W, per frame.
    double get_phase_speed() const;
    /// Frames.
    double get_surf_wave_period() const;
    double get_breakers_appear() const;
    double get_overturn_wave() const;
    double get_front_width();
    double get_quiet_water_width();

    /// Stops at the first value the dialogs cannot show.
    void set_surf_parameters();
    /// The backward flow on, retreating at 0.8 of the phase speed, give or
    /// take a fifth of that.
    void set_backward_flow_parameters();
    void set_river_flow_parameters();
    void set_unit_frame_rate();

    SurfOnRiverSurface* get_surf() const;
    void set_surf(SurfOnRiverSurface* surf);

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    /// The river's average width; 0 without a river.
    double width() const;

    TGPointer<SurfOnRiverSurface> m_surf;
};
