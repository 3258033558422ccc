// G3DCloud: a cloud of soft puffs. The object keeps parameters only; the
// tree of puffs is grown from its seed each time it is drawn, always the
// same way for the same parameters (the order of the random draws is part
// of the result), and the whole cloud drifts in whole seconds of animation
// time. Its record is version 3; versions 0 to 2 read with the defaults of
// what they lack.
#pragma once

#include "math/Vector3D.h"
#include "scene3d/RenderableObject.h"

#include <cstdint>
#include <deque>
#include <vector>

class Matrix3D;

/// One puff of the tree: a root's centre is in the cloud's local frame,
/// any other puff's is an offset from its parent's centre.
struct CloudPuff
{
    Vector3D centre;
    /// The radius of the puff's sphere before stretching.
    double radius = 0;
    /// The stretch along the local x, y and z axes.
    double scale[3] = {1, 1, 1};
    /// The puff still has to receive children.
    bool can_subdivide = false;
    /// 0 for a root, the parent's level + 1 otherwise.
    int32_t level = 0;
    CloudPuff* parent = nullptr;
};

/// The puffs of one build; a deque keeps the parent pointers valid while
/// children are appended.
using CloudPuffs = std::deque<CloudPuff>;
/// The order in which one drawing visits the puffs of a build.
using CloudPuffOrder = std::vector<const CloudPuff*>;

class G3DCloud : public RenderableObject
{
public:
    static constexpr uint8_t kRecordVersion = 3;
    /// The deepest puff level a cloud grows: no drawing pass shows deeper
    /// puffs, and each level multiplies the count.
    static constexpr int32_t kDeepestLevel = 3;
    /// The least and most children of a subdivided first-level puff.
    static constexpr int32_t kLeastDensity = 1;
    static constexpr int32_t kMostDensity = 100;
    /// The most root puffs a cloud grows (the options page's range).
    static constexpr uint32_t kMostClusters = 100;
    /// The queue kind of clouds and their fixed distance in it.
    static constexpr int kQueueKind = 4;
    static constexpr float kQueueDistance = -100000.0f;

    /// The defaults, a new clouds shader attached, a local scale of 100.
    G3DCloud();
    G3DCloud(const G3DCloud&) = delete;
    G3DCloud& operator=(const G3DCloud&) = delete;
    ~G3DCloud() override;

    /// Appends the puffs of the whole tree to out, seeded from m_seed on
    /// the calling thread under the module's build lock. The renderer is
    /// not used by the generation.
    virtual void build_ellipsoids(GRenderer* renderer, CloudPuffs& out);
    /// Puffs of level `pass` of the order, each as a soft ellipsoid with a
    /// copy of the cloud's shader in software renderings: passes 0, 2, 3
    /// and 1 there, pass 0 in previews; Esc ends the drawing between two
    /// puffs.
    virtual void draw_ellipsoids(GRenderer& renderer, RendererType type, Matrix3D drawing,
                                 const CloudPuffOrder& puffs, double bottom, double top);
    /// The puff at `index` when its level is `pass`, its shader copy's
    /// contrast set by its height between bottom and top.
    virtual void draw_ellipsoid(GRenderer& renderer, RendererType type, size_t index,
                                Matrix3D drawing, const CloudPuffOrder& puffs, int pass,
                                double bottom, double top);
    /// Type 1: the cloud's box. Lower types: the root puffs alone (boxes,
    /// wire spheres). Software types: the whole tree, farthest first
    /// within a level. The renderer's local matrix is given back.
    void draw(GRenderer& renderer, RendererType type) override;

    void set_drift_azimuth(double radians) { m_azimuth = radians; }
    /// (-sin a, cos a, 0) for the azimuth a, kept in m_direction.
    Vector3D drift_direction();
    /// The drift at the global movie controller's procedural time (the
    /// clock the sky drifts by), truncated toward zero to whole seconds: time x velocity along the
    /// direction when the drift is on, else (0, 0, 0).
    Vector3D drift_offset();
    /// The local-to-world matrix of a puff under the cloud's drawing matrix:
    /// its own stretch then its centre, moved (never stretched) by the
    /// centres of its ancestors.
    static Matrix3D puff_matrix(const CloudPuff& puff, const Matrix3D& drawing);

    /// One element of kind 4 at distance -100000.
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) override;

    void write(opstream& os) override;
    /// Refuses with the stream error a later version, and counts beyond
    /// the ranges the cloud grows (clusters, details, density).
    void read(ipstream& is) override;

    G_DECLARE_META()

    uint32_t m_clusters = 7;
    double m_spread_x = 1.0;
    double m_spread_y = 1.0;
    double m_spread_z = 0.7;
    int32_t m_seed = 23234;
    int32_t m_details = 1;
    int32_t m_density = 25;
    double m_max_contrast = 4.0;
    double m_min_contrast = 4.0;
    bool m_drift = false;
    double m_azimuth = 0.0;
    Vector3D m_direction{0, 0, 0};
    double m_velocity = 5.0;

private:
    /// The tree as build_ellipsoids grows it, with `details` levels below
    /// the roots.
    void grow_puffs(CloudPuffs& out, int32_t details);
    void make_root_puff(const Vector3D& edges, int32_t details, CloudPuffs& out) const;
    void subdivide_puff(CloudPuff& puff, int32_t details, CloudPuffs& out) const;
};
