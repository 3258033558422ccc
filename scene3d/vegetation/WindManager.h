// WindManager: the wind of one plant as the user sees it. One deformer in
// the plant's list that owns a set of oscillations and passes every call on
// to them, with four overall controls (strength, time scale, direction,
// volatility) laid over them while a walk lasts and never written into
// them. Its wizard builds the set for a kind of wind: a trunk deformer
// calibrated by animating the trunk alone so that its tip swings by a set
// share of its length, and one cell deformer per kind of small part.
//
// `WindManager` is the one deformer of a plant's wind: it passes every call to its owned
// oscillations and lays its strength, time scale, volatility and direction over them only while a
// walk lasts (`WindScaling`, read where the values are used), so a strength of 0 leaves nothing
// infinite and frames do not drift; its wizard (`build_animation`: 0 nothing, 1 and 2 wind in
// flexible and rigid trees, 3 and 4 underwater currents) calibrates a trunk deformer on the trunk
// alone (1000 steps a pass, at most three passes) until the tip swings by 15 % of the trunk (3.75 %
// when rigid), drops a trunk deformer that moves nothing, then level by level calibrates a deformer
// for the main branch (the largest by length and rise above the root, of the shallowest depth
// below) on a pruned copy of the path to it, so that its own swing over the motion it already had
// reaches 15 % of its length below the trunk and more further down, and adds one cell oscillation
// for the first leaf, tape and (currents of flexible plants) stump in order of branch depth and
// length; the wind preview's plant (`get_preview_plant_for`) is a copy of the path down the main
// branches with a copy of the plant's deformers of its own; one needle oscillation is set up from
// the first needle cell met, unless that cell draws needles along itself; records of version 1
// (version 0 without wind type and roots flag), other classes refused with the stream error.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GCollection.h"
#include "base/InstalledHook.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"
#include "scene3d/vegetation/CellDeformer.h"
#include "scene3d/vegetation/OscillationsDeformer.h"

#include <cstdint>
#include <vector>

class WindManager : public CellDeformer
{
public:
    static constexpr uint8_t version = 1;
    /// The kinds of wind the wizard builds.
    enum WindType : int32_t
    {
        NoWind = 0,
        FlexibleTrees = 1,
        RigidTrees = 2,
        FlexibleCurrent = 3,
        RigidCurrent = 4,
    };
    /// The share of its length by which a calibrated trunk's tip swings;
    /// a rigid trunk's is a quarter of it.
    static constexpr double TrunkSwing = 0.15;
    static constexpr double RigidTrunkDivisor = 4.0;
    /// The steps a calibration animates.
    static constexpr int CalibrationSteps = 1000;

    WindManager();
    ~WindManager() override;

    /// The same call on every oscillation while the manager is on.
    void apply(CellSuite* suite) override;
    void apply(CellData& data) override;
    /// Lays the controls over the oscillations (and the preview's clock
    /// into them), then prepares them.
    void prepare(CellTree* tree) override;
    /// Takes the controls off again and relaxes the oscillations.
    void relax() override;

    /// Stores the flag and gives it to every oscillation.
    void use_local_time(int flag);
    /// Every oscillation's clock := t.
    void set_local_time(double t);

    /// Empties the set and builds the wind of the type: 1 (0 builds
    /// nothing); 0 for an unknown type.
    unsigned char build_animation(CellTree* tree, long type);
    unsigned char build_wind_in_trees_for(CellTree* tree, long type);
    unsigned char build_current_for(CellTree* tree, long type);
    /// A calibrated trunk deformer for the root branch; a trunk that does
    /// not move keeps none. 0 without a root branch.
    unsigned char build_trunk_oscillations(CellTree* tree, bool rigid);
    /// A calibrated deformer for the main branch below the branch, whose
    /// own swing over the motion it already has reaches 15 % of its length
    /// (more for deeper levels); then the next level down. 0 when no
    /// branch is found or the branch does not move.
    unsigned char build_subbranch_oscillations(CellSuite* suite);
    /// One cell deformer for the first leaf, tape and (when asked) stump of
    /// the tree's branches in order of depth and length, and for its
    /// needle cells unless they draw needles along themselves.
    void animate_cells_in_wind(CellTree* tree, bool stumps);

    /// A reduced copy of the plant for the animated wind preview: the path
    /// from the root down the main branches only, with a copy of the
    /// plant's deformers of its own (so freeing the preview leaves the
    /// plant's), and the plant's undisturbed box. Null for a plant without
    /// cells. The caller owns it.
    CellTree* get_preview_plant_for(CellTree* tree);
    /// The oscillation of a trunk for the branch, not yet calibrated; null
    /// when the branch has no tree or no length.
    TrunkOscillations* make_trunk_deformer(CellSuite* suite);
    /// The branch and every branch below it, by depth, then shorter first.
    static std::vector<CellSuite*> sorted_branches(CellSuite* suite);
    /// 0 for an empty branch or, unless the roots count, one below the
    /// root; else its length plus its rise.
    double branch_measure(CellSuite* suite) const;
    /// Below the depth of the list's first branch, the branch of largest
    /// measure of the shallowest depth that has one; null for a list of
    /// fewer than two branches.
    CellSuite* main_branch(const std::vector<CellSuite*>& sorted) const;

    GDoubleAnimationTrack& amplitude_track() { return m_amplitude_track; }
    GDoubleAnimationTrack& time_scale_track() { return m_time_scale_track; }
    GDoubleAnimationTrack& azimuth_track() { return m_azimuth_track; }
    GDoubleAnimationTrack& volatility_track() { return m_volatility_track; }

    /// Version 1: the deformer's block, the controls and their tracks, the
    /// oscillations, the wind type and the roots flag (not in version 0).
    void write(opstream& os) override;
    void read(ipstream& is) override;

    unsigned char on = 1;
    double amplitude = 1.0;
    double time_scale = 1.0;
    double azimuth = 0.0;
    double volatility = 1.0;
    int32_t wind_type = NoWind;
    unsigned char to_roots = 0;
    TGCollection<OscillationsDeformer> oscillations{5, 5, true};
    double local_time = 0;
    int32_t m_use_local_time = 0;

    G_DECLARE_META()

private:
    /// The largest swing of the tip of `branch` over the calibration's
    /// steps, measured from `reference` (one position per step, or one for
    /// all); `record` (when given) receives the tip's positions.
    double largest_swing(CellTree* tree, CellSuite* branch, const char* text,
                         const std::vector<Vector3D>& reference, std::vector<Vector3D>* record);
    /// Scales the deformer's strength until the swing is `target`; false
    /// when nothing moves.
    bool calibrate(CellTree* tree, CellSuite* branch, OscillationsDeformer* deformer,
                   const char* text, const std::vector<Vector3D>& reference, double target);

    WindScaling m_scaling;

    OwnerBoundTrack<GDoubleAnimationTrack, WindManager> m_amplitude_track{
        *this, "WindManager_m_amplitude_track",
        TrackAccessors<&WindManager::amplitude, &WindManager::amplitude>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, WindManager> m_time_scale_track{
        *this, "WindManager_m_time_scale_track",
        TrackAccessors<&WindManager::time_scale, &WindManager::time_scale>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, WindManager> m_azimuth_track{
        *this, "WindManager_m_azimuth_track",
        TrackAccessors<&WindManager::azimuth, &WindManager::azimuth>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, WindManager> m_volatility_track{
        *this, "WindManager_m_volatility_track",
        TrackAccessors<&WindManager::volatility, &WindManager::volatility>{}};
};

/// Told by a wind manager before it goes, so that what plays a copy of it
/// can stop first; installed by the editors.
class WindManagerGuard : public GInstalledHook<WindManagerGuard>
{
public:
    virtual void wind_going(WindManager& wind) = 0;

protected:
    ~WindManagerGuard() = default;
};
