// The strip a road presses into the terrain: cross-section segments and
// filling triangles at the road's mound half-width, optionally stepped in
// height. Points are in the road's local coordinates.
//
// Its `RoadFootprint` (a `LandscapeModificator` of segments) cuts each cell into 2 (density + 1)
// cross-sections and twice as many triangles at the mound half-width, optionally on terraces of the
// steps height truncated toward zero; the terrain presses them in like any skeleton line.
#pragma once

#include "base/GObject.h"
#include "gui/responders/GBehaviour.h"
#include "scene3d/module/Forward.h"
#include "scene3d/terrain/LandscapeModificator.h"

#include <cstdint>

class RoadFootprint : public LandscapeModificator
{
public:
    static constexpr uint8_t kVersion = 0;

    RoadFootprint();
    ~RoadFootprint() override;

    Road* get_road() const;
    /// Parts each road cell is cut into: 2 (density + 1); 1 without a road.
    int parts_per_cell() const;
    /// The strip's edge on side 0 (left, -L) or 1 (right, +L) at t.
    Vector3D edge_point(const RoadCell& cell, int side, double t) const;

    int getSegmentsCount() override;
    int getTrianglesCount() override;
    void getSegment(int i, Vector3D& a, Vector3D& b) override;
    void getTriangle(int i, Vector3D& a, Vector3D& b, Vector3D& c) override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};

/// The road a camera keeps to: data only, streamed with the camera.
class CameraAboveRoadBehavior : public GBehaviour
{
public:
    static constexpr uint8_t kVersion = 0;

    CameraAboveRoadBehavior() = default;
    explicit CameraAboveRoadBehavior(Road* road);
    ~CameraAboveRoadBehavior() override;

    Road* get_road() const;
    void set_road(Road* road);

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    TGPointer<GObject> m_road;
};
