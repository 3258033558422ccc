// The "Wind in Trees" modifier of imported plants: it bends a plant's
// joints in a wind of one horizontal direction that changes over time as a
// sum of cosine waves, then deforms the vertices on the bent joints. It
// bends from the rest pose it captured and can put the plant back into it.
//
// `PyPlantWind` bends from the rest pose it captured (vertex positions and joint `local` matrices);
// phases come from a generator of its own (`Math::RandomStep` from `m_seed` at every application),
// so threads bending their own plants draw the same phases; it bends and restores only captured
// joints and captures again when the plant's joint or vertex count changed. Small plants (under 10
// joints) bend joint 0 too. Derived numbers (direction, amplitudes k x 0.1 x (1 - (s - 1)^2),
// frequencies k x omega, omega from the main period or the cycle of (period + 1) / 30 s times the
// controller's time scale) are held precomputed. After a project was read each wind builds its
// allowed plant, captures and applies. A second wind is refused with string 7.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/CallBack.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "plugins/Greenfetch/PlantEngine/Spline.h"
#include "scene3d/ExternalObjectModifier.h"

#include <cstdint>
#include <vector>

class PyPlantObject;
struct PlantJoint;

class PyPlantWind : public ExternalObjectModifier
{
public:
    PyPlantWind();
    PyPlantWind(const PyPlantWind& other);
    PyPlantWind& operator=(const PyPlantWind&) = delete;
    ~PyPlantWind() override;

    static constexpr int32_t kDefaultSeed = 15021991;
    static constexpr double kDefaultStrength = 0.2;
    static constexpr double kDefaultMainPeriod = 2.0;
    static constexpr int32_t kDefaultCyclePeriod = 50;
    /// Frames a second of the wind's clock.
    static constexpr double kFramesPerSecond = 30.0;
    /// The waves of the sums.
    static constexpr int kWaves = 5;
    /// Plants of fewer joints are small: their first joint bends too.
    static constexpr int kSmallPlantJoints = 10;
    /// The deepest joint level with waves of its own.
    static constexpr int kDeepestLevel = 4;

    /// The base's attaching; attached, the rest pose is captured.
    void attach_to_object(G3D_Object* object, int attach) override;
    /// Bends the plant at the present time; 1 when it did.
    int apply() override;

    // --- settings -----------------------------------------------------------------------
    int32_t seed() const { return m_seed; }
    void set_seed(int32_t seed) { m_seed = seed; }
    double azimuth() const { return m_azimuth; }
    void set_azimuth(double radians);
    double strength() const { return m_strength; }
    void set_strength(double strength);
    double main_period() const { return m_main_period; }
    void set_main_period(double seconds, bool update);
    bool cycle() const { return m_cycle != 0; }
    void set_cycle(bool on, bool update);
    int32_t cycle_period() const { return m_cycle_period; }
    void set_cycle_period(int32_t frames, bool update);
    int32_t branch_level() const { return m_branch_level; }
    void set_branch_level(int32_t level) { m_branch_level = level; }
    bool level_only() const { return m_level_only != 0; }
    void set_level_only(bool on) { m_level_only = on; }
    double time_offset() const { return m_time_offset; }
    void set_time_offset(double seconds) { m_time_offset = seconds; }
    /// The settings of another wind, with the derived numbers.
    void copy_settings(const PyPlantWind& other);

    // --- derived numbers ----------------------------------------------------------------
    double omega() const { return m_omega; }
    double amplitude_unit() const { return m_amplitude_unit; }
    const double* amplitudes() const { return m_amplitudes; }
    const double* frequencies() const { return m_frequencies; }
    const Vector3D& direction() const { return m_direction; }
    double cycle_duration() const { return m_cycle_duration; }
    void update_frequencies();

    // --- the pose -----------------------------------------------------------------------
    /// The plant's vertex positions and joint matrices as they are now.
    void capture_rest_pose();
    /// Every captured joint back to its rest matrix, the vertices deformed.
    void restore_rest_pose();
    size_t rest_joint_count() const { return m_rest_joints.size(); }
    /// The animation time in seconds.
    static double wind_time();

    /// The bend angle of a joint at time t; `phase` is the joint's draw
    /// of the wind's generator.
    double bend_angle(const PlantJoint& joint, double t, double phase, bool small) const;
    /// The rotation about d x wj by the share of b that the angle between
    /// d and wj gives: none along or against the wind, all across it.
    static Matrix3D bend_rotation(const Vector3D& d, const Vector3D& wj, double b);

    GDoubleAnimationTrack& wind_strength_track() { return m_wind_strength_track; }

    /// Version 0: the base part, azimuth, strength, main period, branch
    /// level, level-only flag, seed, cycle flag, cycle period, the track.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    PyPlantObject* plant() const;
    void update_direction();
    void update_amplitudes();
    void update_cycle_duration();
    static void ProjectRead(GCallBackReason reason, void* info, void* data);

    int32_t m_seed = kDefaultSeed;
    double m_azimuth = 0;
    double m_strength = kDefaultStrength;
    double m_main_period = kDefaultMainPeriod;
    uint8_t m_cycle = 0;
    int32_t m_cycle_period = kDefaultCyclePeriod;
    int32_t m_branch_level = 0;
    uint8_t m_level_only = 0;
    double m_omega = 0;
    double m_amplitude_unit = 0;
    Vector3D m_direction{0, 1, 0};
    double m_cycle_duration = 0;
    double m_time_offset = 0;
    double m_frequencies[kWaves] = {};
    double m_amplitudes[kWaves] = {};
    std::vector<Vec3f> m_rest_positions;
    std::vector<Matrix3D> m_rest_joints;
    OwnerBoundTrack<GDoubleAnimationTrack, PyPlantWind> m_wind_strength_track;
};
