// A snapshot of the roads of the scene that tells whether a point lies on
// a road's carriageway and which road is closest to a point. It holds
// plain pointers: make a fresh detector for each task, while its roads
// live. Its members are defined beside the roads (vegetation/).
//
// `RoadDetector`, declared in `lines/` for the seeding of `terrain/` and defined beside the roads,
// is a snapshot of the scene's roads (`probe`: 1 on a carriageway; `getClosestRoadTo`).
//
// `RoadDetector` (`lines/RoadDetector.h`) keeps seedlings and grass off the roads of the scene (see
// Roads below).
#pragma once

#include "base/GCollection.h"
#include "scene3d/module/Forward.h"

class Vector3D;

class RoadDetector
{
public:
    /// Every road of the current scene, in traversal order.
    RoadDetector();
    ~RoadDetector();
    RoadDetector(const RoadDetector&) = delete;
    RoadDetector& operator=(const RoadDetector&) = delete;

    long getRoadsCount() const { return m_roads.getCount(); }
    const GCollection& getRoadsCollection() const { return m_roads; }

    /// 0 off every road; the largest road answer (1 on a carriageway).
    float probe(const Vector3D& point) const;
    /// The road nearest the point, null with no road that answers.
    Road* getClosestRoadTo(const Vector3D& point) const;
    Road* road_at(long i) const { return static_cast<Road*>(m_roads.at(i)); }

private:
    GCollection m_roads{0, 10, false};
};
