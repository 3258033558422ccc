// What the rain's drawing works out apart from the renderer: the axes of a
// flake, the order in which the particles are drawn (farthest first, ties
// in cache order) and the measures of the view at a point.
#pragma once

#include "plugins/Cataract/psys/PSys.h"

#include "math/Vector3D.h"

#include <vector>

class GRenderer;

/// A particle of the current cache and its depth.
struct ZivaDepthPair
{
    const ZivaParticle* particle = nullptr;
    float depth = 0;
};

namespace ZivaDraw
{
/// The images of the local x, y and z axes under the rotation of a unit
/// quaternion (scalar first).
struct Axes
{
    Vector3D x, y, z;
};
Axes AxesOf(const float orientation[4]);

/// Orders the pairs farthest first (greatest depth first); pairs of equal
/// depth keep their order. A radix sort over the depths' bits.
void FarthestFirst(std::vector<ZivaDepthPair>& pairs);

/// The scene length of one pixel at p and the width of the whole view
/// there (the whole picture's, whatever strip the renderer draws).
struct ViewMeasures
{
    double pixel = 0;
    double width = 0;
};
/// What the measures take from the renderer once for every point: its
/// own pixel width and the whole view's width.
struct ViewScale
{
    double own_pixel = 0;
    double whole_width = 0;
};
ViewScale ScaleOf(const GRenderer& renderer);
ViewMeasures MeasuresAt(const GRenderer& renderer, const ViewScale& scale, const Vector3D& p);
ViewMeasures MeasuresAt(const GRenderer& renderer, const Vector3D& p);
} // namespace ZivaDraw
