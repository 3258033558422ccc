// The road detector of lines/, defined beside the roads it asks.
#include "scene3d/lines/RoadDetector.h"

#include "gui/responders/GResponder.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/vegetation/Road.h"

#include <algorithm>

// Gathers the roads once, so a road added to the scene later is unknown to this detector. Without
// a scene the collection stays empty.
RoadDetector::RoadDetector()
{
    G3D_Scene* scene = G3D_Object::Scene();
    if (!scene)
        return;
    for (GResponder_Traverser it(scene, true); it(); ++it)
        if (auto* road = g_cast<Road>(static_cast<GObject*>(it.object())))
            m_roads.insert(road);
}

RoadDetector::~RoadDetector()
{
    m_roads.remove_all();
}

float RoadDetector::probe(const Vector3D& point) const
{
    // Starting from 0 keeps the answer from going negative and gives 0 when there are no roads.
    double best = 0;
    for (long i = 0; i < m_roads.getCount(); ++i)
        if (Road* road = road_at(i))
            best = std::max(best, road->detector(road->make_local() * point));
    return float(best);
}

Road* RoadDetector::getClosestRoadTo(const Vector3D& point) const
{
    Road* closest = nullptr;
    // A road must be strictly nearer than kNoDistance to be chosen; between equal distances the
    // one met first stays.
    double best = Road::kNoDistance;
    for (long i = 0; i < m_roads.getCount(); ++i)
        if (Road* road = road_at(i))
            if (const double d = road->distance_to(point); d < best)
                best = d, closest = road;
    return closest;
}
