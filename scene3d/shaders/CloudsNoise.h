// The noise that colours clouds: a 2-D colour deviation whose point drifts
// along a direction over time and is displaced by fractal noise so that
// the clouds change shape while they drift.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GSUSInfo.h"
#include "base/InstalledHook.h"
#include "scene3d/module/Forward.h"
#include "scene3d/shaders/ColorDeviation.h"

class CloudsNoise : public NewColorDeviation2D
{
public:
    CloudsNoise();
    explicit CloudsNoise(StreamableInit s);
    ~CloudsNoise() override;

    /// Version 1, the colour deviation, the blowing fields, five tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// The colour-deviation part only (sky data before version 10).
    void old_read(ipstream& is);

    using NewColorDeviation2D::deviation;
    double deviation(const VectorND& p) override;
    /// The global movie controller's procedural time, or the stored time.
    virtual double get_time();
    double getCurrentTime() { return get_time() * 0.05; }

    /// Blowing off, velocity 0.1, amplitude 0.15, frequency 0.25, scale
    /// 1.5; azimuth -pi/2 with its direction (0, -1).
    void setBlowingDefaultParams();
    void setBlowingParams(float azimuth, float velocity, float amplitude, float frequency,
                          float scale);
    void getBlowingParams(float& azimuth, float& velocity, float& amplitude, float& frequency,
                          float& scale) const;

    bool getBlowingEnableState() const { return blowing_enable_state != 0; }
    void setBlowingEnableState(bool on) { blowing_enable_state = on ? 1 : 0; }
    double getDriftAzimut() const { return drift_azimut; }
    void setDriftAzimut(double azimuth);
    const Vector2D& getDriftDirection() const { return drift_direction; }
    TGSNumber<double, 1> getDriftVelocity() const { return drift_velocity; }
    void setDriftVelocity(double v) { drift_velocity = v; }
    TGSNumber<double, 1> getDeformAmpl() const { return deform_ampl; }
    void setDeformAmpl(double v) { deform_ampl = v; }
    double getDeformFreq() const { return deform_freq; }
    void setDeformFreq(double v) { deform_freq = v; }
    double getDeformScale() const { return deform_scale; }
    void setDeformScale(double v) { deform_scale = v; }

    /// The private clock of a drift preview: used while the global time
    /// is off.
    void set_stored_time(double t) { stored_time = t; }
    void set_use_global_time(bool on) { use_global_time = on ? 1 : 0; }
    bool get_use_global_time() const { return use_global_time != 0; }
    /// The private clock itself, which a drift preview advances.
    double* stored_time_value() { return &stored_time; }
    /// The parameters of the 2-D noise the clouds are made of, or null.
    NewNoiseData2D* noise_parameters() const;

    GAnimationTrack& drift_azimut_track() { return m_drift_azimut_track; }
    GAnimationTrack& drift_velocity_track() { return m_drift_velocity_track; }
    GAnimationTrack& deform_ampl_track() { return m_deform_ampl_track; }
    GAnimationTrack& deform_freq_track() { return m_deform_freq_track; }
    GAnimationTrack& deform_scale_track() { return m_deform_scale_track; }

    /// The five tracks alone (azimuth, velocity, amplitude, frequency,
    /// scale), as sky data of version 9 hold them.
    void read_tracks(ipstream& is);

    static const Vector2D clouds_noise_offset;

    /// Tells the installed guard that the noise, or the object that holds
    /// it, is about to be destroyed; the first statement of their
    /// destructors.
    static void BeforeDestruction(CloudsNoise& noise);

    G_DECLARE_META()

private:
    uint8_t use_global_time = 1;
    double stored_time = 0.0;
    uint8_t blowing_enable_state = 0;
    double drift_azimut = 0.0;
    Vector2D drift_direction;
    double drift_velocity = 0.1;
    double deform_ampl = 0.15;
    double deform_freq = 0.25;
    double deform_scale = 1.5;

    OwnerBoundTrack<GSUSDoubleAnimationTrack, CloudsNoise> m_drift_velocity_track,
        m_deform_ampl_track;
    OwnerBoundTrack<GDoubleAnimationTrack, CloudsNoise> m_drift_azimut_track, m_deform_freq_track,
        m_deform_scale_track;
};

/// What happens before a cloud noise, or the sky or layer that holds one,
/// is destroyed: the application stops a drift preview that animates the
/// noise and waits for it, so the player thread never reads an object on
/// its way out. Installed by the nature editors; called on the GUI thread.
class CloudsNoiseGuard : public GInstalledHook<CloudsNoiseGuard>
{
public:
    virtual void noise_going(CloudsNoise& noise) = 0;

protected:
    ~CloudsNoiseGuard() = default;
};
