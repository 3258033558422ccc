// The probe that tells whether a point of a scene lies on a road. No road
// kind exists yet, so every point is off the roads.
#pragma once

class Vector3D;

class RoadDetector
{
public:
    /// 0 off every road; otherwise the road's number.
    int probe(const Vector3D&) const { return 0; }
};
