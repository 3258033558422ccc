/*
 * PolygonCrossings reduces a boundary to one sign per seam, and the rest works from these signs.
 * Drawing shifts the polygon by minus the sign, back into the unit square, while searches and hit
 * tests shift the query by plus the sign, out to where the points are stored. When both seams are
 * crossed, a diagonal copy is needed as well. The point array takes the signs once, in its
 * constructor, so it describes the polygon as it was then.
 */
#include "plugins/Meshpatch/ClosedMeshAreas.h"

#include <cmath>
#include <memory>
#include <vector>

void PolygonCrossings(const GPolyline& polygon, int& crossing_s, int& crossing_t)
{
    crossing_s = crossing_t = 0;
    // Each scan stops at the first point outside, so s values of 0.4, 1.2, -0.1 give 1 and the
    // -0.1 is never looked at. Exactly 0 and exactly 1 count as inside.
    for (int i = 0; i < polygon.count() && crossing_s == 0; ++i)
    {
        const double s = polygon.get_point_data(i).x;
        crossing_s = s < 0 ? -1 : s > 1 ? 1 : 0;
    }
    for (int i = 0; i < polygon.count() && crossing_t == 0; ++i)
    {
        const double t = polygon.get_point_data(i).y;
        crossing_t = t < 0 ? -1 : t > 1 ? 1 : 0;
    }
}

AreaOnClosedMesh::~AreaOnClosedMesh() = default;

void AreaOnClosedMesh::draw_area(CDC* dc, const GPoint& size, bool markers)
{
    Area::draw_area(dc, size, markers);
    auto* region = dynamic_cast<PolyangleOnClosedMesh*>(get_region());
    if (!region)
        return;
    int cs = 0, ct = 0;
    PolygonCrossings(*region, cs, ct);
    std::vector<Vector2D> shifts;
    // A point at s = 1.2 gives cs = 1 and is drawn again at 0.2. With both seams crossed, (1.2,
    // 1.1) also needs the diagonal copy to appear at (0.2, 0.1).
    if (cs != 0)
        shifts.emplace_back(-cs, 0);
    if (ct != 0)
        shifts.emplace_back(0, -ct);
    if (cs != 0 && ct != 0)
        shifts.emplace_back(-cs, -ct);
    for (const Vector2D& shift : shifts)
    {
        Polyangle copy(RGB_Color(255, 255, 255), 0);
        for (int i = 0; i < region->count(); ++i)
            copy.add_point_data(region->get_point_data(i) + shift);
        copy.Polyangle::draw(dc, size, markers);
    }
}

PolyangleOnClosedMesh::~PolyangleOnClosedMesh() = default;

// With the old point at (1.2, 0.5) and the flag set, a new (0.3, 0.4) is stored as (1.3, 0.4), so
// the point stays beyond the seam and the outline does not jump across the square. The base gets
// false because the shift is already in q. An index out of range is passed on unshifted.
void PolyangleOnClosedMesh::set_point_data(int i, const Vector2D& p, bool keep_copy)
{
    Vector2D q = p;
    if (keep_copy && i >= 0 && i < count())
    {
        const Vector2D old = get_point_data(i);
        q.x += old.x > 1 ? 1 : old.x < 0 ? -1 : 0;
        q.y += old.y > 1 ? 1 : old.y < 0 ? -1 : 0;
    }
    GPolyline::set_point_data(i, q, false);
}

int PolyangleOnClosedMesh::nearest_point_data(const Vector2D& q, Vector2D& out)
{
    int best = GPolyline::nearest_point_data(q, out);
    if (best < 0)
        return best;
    double distance = std::sqrt((out - q).sqlength());
    int cs = 0, ct = 0;
    PolygonCrossings(*this, cs, ct);
    std::vector<Vector2D> shifts;
    if (cs != 0)
        shifts.emplace_back(cs, 0);
    if (ct != 0)
        shifts.emplace_back(0, ct);
    if (cs != 0 && ct != 0)
        shifts.emplace_back(cs, ct);
    for (const Vector2D& shift : shifts)
    {
        const Vector2D shifted = q + shift;
        Vector2D found;
        const int i = GPolyline::nearest_point_data(shifted, found);
        if (i >= 0 && std::sqrt((found - shifted).sqlength()) < distance)
        {
            distance = std::sqrt((found - shifted).sqlength());
            best = i;
            // The result is moved back next to the query: for s = 0.1 and cs = 1 the search runs
            // at 1.1, may find 1.15, and returns 0.15. The index still names the stored point, so
            // out can differ from its stored position by a whole square.
            out = found - shift;
        }
    }
    return best;
}

PointArray* PolyangleOnClosedMesh::get_point_array()
{
    return new ClosedMeshPointArray(this);
}

// An empty or null polygon leaves both crossings 0 and closure -1.
ClosedMeshPointArray::ClosedMeshPointArray(Polyangle* polygon) : PointArray(polygon)
{
    if (!polygon || polygon->count() == 0)
        return;
    PolygonCrossings(*polygon, crossing_s, crossing_t);
    const int n = polygon->count();
    const Vector2D f = polygon->get_point_data(0);
    const Vector2D l = polygon->get_point_data(n - 1);
    const double du = l.x - f.x, dv = l.y - f.y;
    // The centroid; a boundary of two points or fewer closes towards the
    // border on the side of its first point.
    Vector2D c = f;
    if (n >= 3)
    {
        c = Vector2D(0, 0);
        for (int i = 0; i < n; ++i)
            c = c + polygon->get_point_data(i);
        c = c / double(n);
    }
    std::vector<Vector2D> detour;
    // First and last point more than half a square apart mean that the boundary runs around the
    // mesh, so a straight closing edge would cut back across the square. With f = (0.1, 0.3), last
    // point (0.9, 0.3) and centroid t = 0.3, the detour is (1.1, 0.3), (1.1, 0), (0.1, 0), which
    // encloses the band down to the border t = 0. The s direction is tested first, and t only if s
    // does not qualify.
    if (std::fabs(du) > 0.5)
    {
        const double e = c.y > 0.5 ? 1.0 : 0.0, k = du > 0 ? 1 : -1;
        detour = {Vector2D(f.x + k, f.y), Vector2D(f.x + k, e), Vector2D(f.x, e)};
        closure = 1;
    }
    else if (std::fabs(dv) > 0.5)
    {
        const double e = c.x > 0.5 ? 1.0 : 0.0, k = dv > 0 ? 1 : -1;
        detour = {Vector2D(f.x, f.y + k), Vector2D(e, f.y + k), Vector2D(e, f.y)};
        closure = 0;
    }
    if (detour.empty())
        return;
    // The detour is added to a local copy, so the polygon being edited keeps its own points. The
    // bounding rectangle is set again after the points have changed.
    Polyangle closed(polygon->get_color(), polygon->check());
    for (int i = 0; i < n; ++i)
        closed.add_point_data(polygon->get_point_data(i));
    for (const Vector2D& p : detour)
        closed.add_point_data(p);
    re_set(&closed);
    set_bounding_rect();
}

ClosedMeshPointArray::~ClosedMeshPointArray() = default;

bool ClosedMeshPointArray::contains(const GPoint& p)
{
    if (PointArray::contains(p))
        return true;
    std::vector<GPoint> shifts;
    // One whole square is GridSize in these integer coordinates, so each shift moves the point by
    // exactly one copy.
    if (crossing_s != 0)
        shifts.emplace_back(crossing_s * GridSize, 0);
    if (crossing_t != 0)
        shifts.emplace_back(0, crossing_t * GridSize);
    if (crossing_s != 0 && crossing_t != 0)
        shifts.emplace_back(crossing_s * GridSize, crossing_t * GridSize);
    for (const GPoint& shift : shifts)
    {
        const GPoint q(p.x + shift.x, p.y + shift.y);
        if (PointArray::contains(q))
        {
            // The caller's own point takes the copy it was found in.
            const_cast<GPoint&>(p) = q;
            return true;
        }
    }
    return false;
}

// Tests the same copies as the integer version, but the caller's values stay unchanged: with
// crossing_s = 1, s = 0.1 is also tried at 1.1.
bool ClosedMeshPointArray::contains(float s, float t)
{
    if (PointArray::contains(s, t))
        return true;
    if (crossing_s != 0 && PointArray::contains(s + float(crossing_s), t))
        return true;
    if (crossing_t != 0 && PointArray::contains(s, t + float(crossing_t)))
        return true;
    return crossing_s != 0 && crossing_t != 0 &&
           PointArray::contains(s + float(crossing_s), t + float(crossing_t));
}

bool ClosedMeshPointArray::points_on_boundary(int i, int)
{
    if (closure == -1)
        return false;
    const int n = count();
    // The detour points were appended last: a boundary of 5 points becomes 8, and indices 5, 6 and
    // 7 give true. The second index plays no part.
    return n == i + 1 || n == i + 2 || n == i + 3;
}
