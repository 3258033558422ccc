/*
 * Measures distances from a point to a polygon's edges and vertices, and blends between two values
 * with a cubic. Coordinates are widened to double before they are subtracted, and an empty or null
 * polygon gives NoDistance.
 */
#include "scene3d/areas/AreaTools.h"

#include "math/Vector2D.h"
#include "scene3d/lines/GPolyline.h"

#include <algorithm>
#include <cmath>

double AreaTools::rdist(float x1, float y1, float x2, float y2)
{
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    return std::sqrt(dx * dx + dy * dy);
}

double AreaTools::distance_to_segment(float px, float py, float ax, float ay, float bx, float by)
{
    const double ex = double(bx) - ax, ey = double(by) - ay;
    const double len2 = ex * ex + ey * ey;
    // Two equal ends would make the division below one by zero.
    if (len2 == 0)
        return rdist(px, py, ax, ay);
    // Position of the foot of the perpendicular along the edge. For (1, 3) and the edge (0, 0) to
    // (4, 0), t = 4 / 16 = 0.25, the foot is (1, 0) and the distance 3.
    const double t = ((double(px) - ax) * ex + (double(py) - ay) * ey) / len2;
    if (t < 0)
        return rdist(px, py, ax, ay);
    if (t > 1)
        return rdist(px, py, bx, by);
    return rdist(px, py, float(ax * (1 - t) + bx * t), float(ay * (1 - t) + by * t));
}

double AreaTools::distance_to_bound(const Vector2D& point, Polyangle* polygon)
{
    const int n = polygon ? polygon->count() : 0;
    if (n == 0)
        return NoDistance;
    const float px = float(point.x), py = float(point.y);
    auto edge = [&](int i, int j)
    {
        const Vector2D a = polygon->get_point_data(i), b = polygon->get_point_data(j);
        return distance_to_segment(px, py, float(a.x), float(a.y), float(b.x), float(b.y));
    };
    // The closing edge. With a single vertex it has no length and gives the distance to that
    // vertex.
    double best = edge(0, n - 1);
    for (int k = 1; k < n; ++k)
        best = std::min(best, edge(k - 1, k));
    return best;
}

double AreaTools::distance_to_vertice(const Vector2D& point, Polyangle* polygon)
{
    const int n = polygon ? polygon->count() : 0;
    if (n == 0)
        return NoDistance;
    double best = HUGE_VAL;
    for (int i = 0; i < n; ++i)
    {
        const Vector2D v = polygon->get_point_data(i);
        best = std::min(best, rdist(float(point.x), float(point.y), float(v.x), float(v.y)));
    }
    return best;
}

float AreaTools::smoothing_polynom(float x0, float x1, float y0, float y1, float d0, float d1,
                                   float x)
{
    if (x > x1)
        return y1;
    const double D = double(x1) - x0;
    if (D == 0)
        return y0;
    const double u = double(x) - x0, w = double(x) - x1;
    const double slope = (double(y1) - y0) / D;
    // The cubic meets y0 with slope d0 at x0, and y1 with slope d1 at x1. From 0 to 1 over 0 to 1
    // with flat ends, x = 0.25 gives 0.15625.
    return float(y0 + slope * u + (u * w / (D * D)) * (u * (d1 - slope) + w * (d0 - slope)));
}
