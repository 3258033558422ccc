// Wind in plants: deformers that sample one moving field of circular waves
// at the horizontal place of a branch or a cell and turn the cells' frames
// by its slope. OscillationsDeformer holds the field and what every kind
// shares; TrunkOscillations bends whole branches of chosen depths like a
// trunk, the tip most; CellOscillations turns single cells of one class
// (and material) towards the steady wind and the gusts.
//
// Wind (`OscillationsDeformer.h`): `OscillationsDeformer` holds a seeded `Ripples` field (made anew
// only when its seed, count, wave length or speed changed), the steady wind turned by the azimuth
// and the clock (its own or the animation's); `TrunkOscillations` bends the stumps of branches of
// chosen depths above the root onto the field's slope at the branch's foot, by the square of their
// share of the branch plus a weighted faster sway, and turns their side branches with them;
// `CellOscillations` turns cells of one class (and material) towards the steady wind and the gusts,
// each turn saturating below the angle to the wind (π for gusts), a plant without height feeling
// the gust at once; records of version 1 (version 0 without the roots flag).
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GString.h"
#include "math/Vector2D.h"
#include "scene3d/module/Forward.h"
#include "scene3d/vegetation/CellDeformer.h"

#include <cstdint>
#include <memory>

/// What a wind manager lays over its oscillations while a walk of the tree
/// lasts: it is read where the values are used, never written into them.
struct WindScaling
{
    double amplitude = 1.0;
    double time_scale = 1.0;
    /// Divides the wave length; 0 or less leaves it.
    double volatility = 1.0;
    double azimuth = 0.0;
};

class OscillationsDeformer : public CellDeformer
{
public:
    static constexpr uint8_t version = 1;

    OscillationsDeformer();
    ~OscillationsDeformer() override;

    /// A new field when its seed, wave length, speed or count are no
    /// longer those it was made with.
    virtual void reset_wind_field();
    /// The steady wind: (bias, 0) turned by the azimuth about the vertical.
    virtual void make_const_wind();
    /// The steady wind, then the field.
    virtual void reset();
    /// The local time or the animation's, times the time scale.
    virtual double get_time();
    void prepare(CellTree* tree) override;

    bool is_on() const { return on == 1; }
    void switch_on(unsigned char flag) { on = flag ? 1 : 0; }
    double get_azimuth() const { return azimuth; }
    void set_azimuth(double a) { azimuth = a; }
    double get_length() const { return length; }
    void set_length(double l) { length = l; }
    double get_velocity() const { return velocity; }
    void set_velocity(double v) { velocity = v; }
    void set_time_scale(double s) { time_scale = s; }
    void set_seed(long s) { seed = int32_t(s); }
    void set_n_sources(long n) { n_sources = int32_t(n); }
    bool apply_to_roots() const { return to_roots != 0; }
    void apply_to_roots(bool on_roots) { to_roots = on_roots ? 1 : 0; }

    /// The values as a walk uses them: the manager's scaling over the
    /// deformer's own.
    double effective_amplitude() const;
    double effective_time_scale() const;
    double effective_length() const;
    double effective_azimuth() const;
    /// The manager's scaling for the walk that is starting; null ends it.
    void set_scaling(const WindScaling* scaling) { m_scaling = scaling; }

    GDoubleAnimationTrack& amplitude_track() { return m_amplitude_track; }
    GDoubleAnimationTrack& length_track() { return m_length_track; }
    GDoubleAnimationTrack& velocity_track() { return m_velocity_track; }
    GDoubleAnimationTrack& time_scale_track() { return m_time_scale_track; }
    GDoubleAnimationTrack& azimuth_track() { return m_azimuth_track; }
    GDoubleAnimationTrack& bias_track() { return m_bias_track; }

    /// True without a cell or tree; else whether the cell's apex lies below
    /// the tree's root point.
    static bool below_root(Cell* cell);
    /// True for a missing or empty branch or one whose first cell has no
    /// tree; else whether its last cell lies below the root.
    static bool below_root(CellSuite* suite);

    /// Version 1: the deformer's block, the settings, the six tracks, the
    /// roots flag (not in version 0).
    void write(opstream& os) override;
    void read(ipstream& is) override;

    double local_time = 0;
    int32_t use_local_time = 0;
    double bias = 0.1;
    Vector2D const_wind{1, 0};
    unsigned char on = 1;
    double amplitude = 1.0;
    int32_t n_sources = 5;
    double length = 0.5;
    double velocity = 0.1;
    int32_t seed = 21071963;
    double time_scale = 1.0;
    double azimuth = 1.0;
    unsigned char to_roots = 0;

    G_DECLARE_META()

protected:
    /// The field's slope at p and time t; (0, 0) without a field.
    Vector2D gradient_at(const Vector2D& p, double t);

    std::unique_ptr<Ripples> wind_field;

private:
    struct FieldKey
    {
        int32_t seed, count;
        double length, velocity;
    };
    FieldKey m_field{};
    const WindScaling* m_scaling = nullptr;

    OwnerBoundTrack<GDoubleAnimationTrack, OscillationsDeformer> m_amplitude_track{
        *this, "OscillationsDeformer_m_amplitude_track",
        TrackAccessors<&OscillationsDeformer::amplitude, &OscillationsDeformer::amplitude>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, OscillationsDeformer> m_length_track{
        *this, "OscillationsDeformer_m_length_track",
        TrackAccessors<&OscillationsDeformer::length, &OscillationsDeformer::length>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, OscillationsDeformer> m_velocity_track{
        *this, "OscillationsDeformer_m_velocity_track",
        TrackAccessors<&OscillationsDeformer::velocity, &OscillationsDeformer::velocity>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, OscillationsDeformer> m_time_scale_track{
        *this, "OscillationsDeformer_m_time_scale_track",
        TrackAccessors<&OscillationsDeformer::time_scale, &OscillationsDeformer::time_scale>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, OscillationsDeformer> m_azimuth_track{
        *this, "OscillationsDeformer_m_azimuth_track",
        TrackAccessors<&OscillationsDeformer::azimuth, &OscillationsDeformer::azimuth>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, OscillationsDeformer> m_bias_track{
        *this, "OscillationsDeformer_m_bias_track",
        TrackAccessors<&OscillationsDeformer::bias, &OscillationsDeformer::bias>{}};
};

class TrunkOscillations : public OscillationsDeformer
{
public:
    TrunkOscillations();
    ~TrunkOscillations() override;

    /// Bends the stumps of a branch of the chosen depths by the field at
    /// the branch's foot, more towards its tip; the side branches follow.
    void apply(CellSuite* suite) override;
    using OscillationsDeformer::apply;

    double get_weight1() const { return weight1; }
    void set_weight1(double w) { weight1 = w; }
    long get_start_depth() const { return start_depth; }
    void set_start_depth(long d) { start_depth = int32_t(d); }
    long get_end_depth() const { return end_depth; }
    void set_end_depth(long d) { end_depth = int32_t(d); }
    GDoubleAnimationTrack& weight1_track() { return m_weight1_track; }

    /// Version 0: the oscillation block, weight, its track, the depths.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    double weight1 = 0.6;
    int32_t start_depth = 0;
    int32_t end_depth = 1000;

    G_DECLARE_META()

private:
    OwnerBoundTrack<GDoubleAnimationTrack, TrunkOscillations> m_weight1_track{
        *this, "TrunkOscillations_m_weight1_track",
        TrackAccessors<&TrunkOscillations::weight1, &TrunkOscillations::weight1>{}};
};

class CellOscillations : public OscillationsDeformer
{
public:
    CellOscillations() = default;
    ~CellOscillations() override;

    /// Turns a cell it applies to by the wind at its place.
    void apply(CellData& data) override;
    using OscillationsDeformer::apply;
    /// On, a cell of exactly the class, above the root unless the roots
    /// count, and of the material unless any.
    virtual unsigned char is_applicable_to(CellData& data);
    /// The steady bend, then the gust at p; each turn grows with the wind
    /// and saturates below the angle to the wind (π for gusts).
    virtual void do_apply_at(const Vector2D& p, CellData& data);

    /// Version 0: the oscillation block, the class name, the material.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    GString cell_class{"StumpCell"};
    int32_t cell_material = -1;

    G_DECLARE_META()
};
