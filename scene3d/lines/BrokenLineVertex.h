// BrokenLineVertex: a vertex of a line whose position may be animated: the
// position with its key track, registered with the global movie controller
// while it is animated.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GVector3DAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

/// The track of a vertex position; it moves the vertex only while the
/// vertex is animated.
using BrokenLineVertexTrack = OwnerBoundTrack<GVector3DAnimationTrack, BrokenLineVertex>;

class BrokenLineVertex : public GStreamable, public GAnimatableObject
{
public:
    /// At (0, 0, 0).
    explicit BrokenLineVertex(bool animate = true);
    ~BrokenLineVertex() override;
    BrokenLineVertex(const BrokenLineVertex&) = delete;
    BrokenLineVertex& operator=(const BrokenLineVertex&) = delete;

    /// Joins (leaves) the global movie controller when the flag changes;
    /// reset empties the track.
    void animate(bool animate, bool reset);
    bool is_animate() const { return m_animated; }
    const Vector3D& get_vertex() const { return m_vertex; }
    /// Stores the position; an animated vertex keys it at the current frame.
    void set_vertex(const Vector3D& p);
    void set_vertex_direct(const Vector3D& p) { m_vertex = p; }
    /// Stores the position only while the vertex is animated.
    void set_vertex_special(const Vector3D& p);
    BrokenLineVertexTrack& track() { return m_track; }

    /// Version 1: the position, the track, the animated flag.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    BrokenLineVertexTrack m_track{
        *this, "BrokenLineVertex_m_vertex_track",
        TrackAccessors<&BrokenLineVertex::get_vertex, &BrokenLineVertex::set_vertex_special>()};
    Vector3D m_vertex;
    bool m_animated = true;
};
