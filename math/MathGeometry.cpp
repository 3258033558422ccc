// Math's statics on vectors and polygons.
#include "math/Math.h"

#include "math/Matrix3D.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"

#include "base/GException.h"
#include "base/TGVector.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

bool Math::DifVect(const Vector3D& a, const Vector3D& b, double eps)
{
    double d = (a - b).length();
    if (d == 0.0)
        return false;
    double ratio = d / std::max(a.length(), b.length());
    return ratio >= eps; // false for a ratio that is not a number
}

Vector3D Math::Fract(const Vector3D& p, const Vector3D& a, const Vector3D& b, const Vector3D& c,
                     const Vector3D& d)
{
    double sw = 0.0, swz = 0.0;
    for (const Vector3D* q : {&a, &b, &c, &d})
    {
        double w = 1.0 / (p - *q).sqlength();
        sw += w;
        swz += w * q->z * q->z;
    }
    double r = std::sqrt(swz / sw);
    if (p.z < 0.0)
        r = -r;
    return Vector3D(p.x, p.y, r + Rand(r - p.z));
}

// --- polygons ------------------------------------------------------------------------

namespace
{
enum EdgeClass
{
    Misses,
    Crosses,
    On,
};

// The edge A-B against the ray from p towards +x, in single precision.
EdgeClass classify(float px, float py, float ax, float ay, float bx, float by)
{
    if (ay > by)
    {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (py == ay)
    {
        if (py == by)
        {
            if (ax > bx)
                std::swap(ax, bx);
            return ax <= px && px <= bx ? On : Misses;
        }
        return px == ax ? On : Misses;
    }
    if (py == by)
    {
        if (px == bx)
            return On;
        return px < bx ? Crosses : Misses;
    }
    if (ay < py && py < by)
    {
        float c = (py - ay) * (bx - ax) - (px - ax) * (by - ay);
        if (c == 0.0f)
            return On;
        return c > 0.0f ? Crosses : Misses;
    }
    return Misses;
}

double cross(const Vector2D& prev, const Vector2D& b, const Vector2D& next)
{
    Vector2D u = b - prev, v = next - prev;
    return u.x * v.y - u.y * v.x;
}
} // namespace

bool Math::PolygonContainsPoint(const Vector2D* points, int n, const Vector2D& p)
{
    bool inside = false;
    if (!points || n <= 0)
        return false;
    float px = float(p.x), py = float(p.y);
    for (int i = n - 1; i >= 0; --i)
    {
        const Vector2D& a = points[i];
        const Vector2D& b = points[i == 0 ? n - 1 : i - 1];
        switch (classify(px, py, float(a.x), float(a.y), float(b.x), float(b.y)))
        {
        case On:
            return true;
        case Crosses:
            inside = !inside;
            break;
        case Misses:
            break;
        }
    }
    return inside;
}

namespace
{
// The points of a 3-D polygon in a frame of its own plane; false when no
// frame can be built (out unchanged).
bool make2D(const Vector3D* v, int n, std::vector<Vector2D>& out)
{
    for (int a = 0; a < n; ++a)
    {
        int prev = a == 0 ? n - 1 : a - 1;
        int next = a == n - 1 ? 0 : a + 1;
        Vector3D e = (v[a] - v[prev]).normalized();
        Vector3D nrm = ((v[a] - v[prev]) * (v[next] - v[prev])).normalized();
        // No frame at this corner (zero edge or normal): try the next.
        if (!(e.sqlength() > 0) || !(nrm.sqlength() > 0))
            continue;
        // The frame (e, nrm x e, nrm) at v[a] is orthonormal: a point's
        // coordinates in it are its offset's projections on the axes.
        const Vector3D y = nrm * e;
        out.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
        {
            const Vector3D d = v[i] - v[a];
            out[size_t(i)] = Vector2D(d & e, d & y);
        }
        return true;
    }
    return false;
}

// Ear clipping: appends index triples; false when no ear is found before
// the polygon is used up, the rest then a fan on its first corner when
// `fanRest` is set.
bool triangulate(const Vector2D* points, int n, std::vector<long>& triangles, bool fanRest)
{
    if (n < 3)
        return n >= 0; // nothing to cut
    // Kept for the thread's next polygon, so that cutting allocates nothing
    // once they are large enough.
    thread_local std::vector<Vector2D> p;
    thread_local std::vector<long> index;
    p.assign(points, points + n);
    index.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        index[size_t(i)] = i;

    // The point of largest x is a convex corner: it fixes the orientation.
    int pick = n - 1;
    for (int i = n - 1; i >= 0; --i)
        if (p[size_t(i)].x > p[size_t(pick)].x)
            pick = i;

    auto isEar = [&](size_t b, double orientation)
    {
        size_t m = p.size();
        size_t prev = b == 0 ? m - 1 : b - 1, next = b + 1 == m ? 0 : b + 1;
        if (!(orientation * cross(p[prev], p[b], p[next]) > 0.0))
            return false;
        const Vector2D tri[3] = {p[prev], p[b], p[next]};
        for (size_t i = 0; i < m; ++i)
            if (i != prev && i != b && i != next && Math::PolygonContainsPoint(tri, 3, p[i]))
                return false;
        return true;
    };
    auto clip = [&](size_t b)
    {
        size_t m = p.size();
        size_t prev = b == 0 ? m - 1 : b - 1, next = b + 1 == m ? 0 : b + 1;
        triangles.push_back(index[prev]);
        triangles.push_back(index[b]);
        triangles.push_back(index[next]);
        p.erase(p.begin() + long(b));
        index.erase(index.begin() + long(b));
    };

    double orientation;
    {
        size_t b = size_t(pick);
        size_t prev = b == 0 ? size_t(n) - 1 : b - 1, next = b + 1 == size_t(n) ? 0 : b + 1;
        orientation = cross(p[prev], p[b], p[next]) >= 0.0 ? 1.0 : -1.0;
    }
    bool first = true;
    while (p.size() >= 3)
    {
        bool found = false;
        if (first && isEar(size_t(pick), orientation))
        {
            clip(size_t(pick));
            found = true;
        }
        for (size_t b = first ? 1 : 0; !found && b < p.size(); ++b)
            if (isEar(b, orientation))
            {
                clip(b);
                found = true;
            }
        first = false;
        if (!found)
        {
            for (size_t i = 1; fanRest && i + 1 < index.size(); ++i)
                for (long corner : {index[0], index[i], index[i + 1]})
                    triangles.push_back(corner);
            return false;
        }
    }
    return true;
}

// Ear cutting that takes polygons whose holes are joined to the rim by
// bridges of repeated corners: a point at the place of one of the ear's
// own corners does not stop the ear unless an edge of it runs into the
// ear. A corner without area (a spike, a point on a straight run) is
// dropped when no ear is left. Appends index triples; false, with the
// triangles appended so far, when neither is found.
bool triangulateBridged(const Vector2D* points, int n, std::vector<long>& triangles)
{
    if (n < 3)
        return n >= 0;
    thread_local std::vector<Vector2D> p;
    thread_local std::vector<long> index;
    p.assign(points, points + n);
    index.resize(static_cast<size_t>(n));
    double area = 0.0;
    for (int i = 0; i < n; ++i)
    {
        index[size_t(i)] = i;
        const Vector2D &a = p[size_t(i)], &b = p[size_t((i + 1) % n)];
        area += a.x * b.y - a.y * b.x;
    }
    if (!(area != 0.0) || !std::isfinite(area))
        return false;
    const double orientation = area > 0.0 ? 1.0 : -1.0;
    const auto at = [](const Vector2D& a, const Vector2D& b) { return a.x == b.x && a.y == b.y; };
    const auto neighbours = [](size_t b, size_t m)
    { return std::pair<size_t, size_t>(b == 0 ? m - 1 : b - 1, b + 1 == m ? 0 : b + 1); };

    auto isEar = [&](size_t b)
    {
        const size_t m = p.size();
        const auto [prev, next] = neighbours(b, m);
        const Vector2D corner[3] = {p[prev], p[b], p[next]};
        if (!(orientation * cross(corner[0], corner[1], corner[2]) > 0.0))
            return false;
        for (size_t i = 0; i < m; ++i)
        {
            if (i == prev || i == b || i == next)
                continue;
            const Vector2D& q = p[i];
            int k = 0;
            while (k < 3 && !at(q, corner[k]))
                ++k;
            if (k == 3)
            {
                // Inside the ear or on its edges.
                bool in = true;
                for (int e = 0; e < 3 && in; ++e)
                    in = orientation * cross(corner[e], corner[(e + 1) % 3], q) >= 0.0;
                if (in)
                    return false;
                continue;
            }
            // A bridge's corner: its edges may leave along the ear's edges
            // or away from it, not into it.
            const Vector2D &x = corner[k], &y = corner[(k + 1) % 3], &z = corner[(k + 2) % 3];
            const auto [before, after] = neighbours(i, m);
            for (const Vector2D* w : {&p[before], &p[after]})
                if (!at(*w, x) && orientation * cross(x, y, *w) > 0.0 &&
                    orientation * cross(x, *w, z) > 0.0)
                    return false;
        }
        return true;
    };
    auto remove = [&](size_t b, bool cut)
    {
        const auto [prev, next] = neighbours(b, p.size());
        if (cut)
            for (size_t k : {prev, b, next})
                triangles.push_back(index[k]);
        p.erase(p.begin() + long(b));
        index.erase(index.begin() + long(b));
    };

    while (p.size() >= 3)
    {
        bool found = false;
        for (size_t b = 0; !found && b < p.size(); ++b)
            if (isEar(b))
            {
                remove(b, true);
                found = true;
            }
        for (size_t b = 0; !found && b < p.size(); ++b)
        {
            const auto [prev, next] = neighbours(b, p.size());
            if (cross(p[prev], p[b], p[next]) == 0.0)
            {
                remove(b, false);
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

} // namespace

// --- vectors of polygons ------------------------------------------------------------

bool Math::Make2DPolygon(const TGVector<Vector3D>& in, TGVector<Vector2D>& out)
{
    std::vector<Vector2D> points;
    if (!make2D(in.data(), int(in.getCount()), points))
        return false;
    out.resize(long(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        out[long(i)] = points[i];
    return true;
}

namespace
{
/// The triangles of the points appended to `triangles`.
bool AppendTriangles(const Vector2D* points, int n, TGVector<long>& triangles, bool fanRest)
{
    thread_local std::vector<long> t;
    t.clear();
    bool ok = triangulate(points, n, t, fanRest);
    triangles.reserve(triangles.getCount() + long(t.size()));
    for (long index : t)
        triangles.append(index);
    return ok;
}
} // namespace

bool Math::TriangulatePolygon(const TGVector<Vector2D>& polygon, TGVector<long>& triangles)
{
    return AppendTriangles(polygon.data(), int(polygon.getCount()), triangles, false);
}

bool Math::TriangulatePolygon(const TGVector<Vector3D>& polygon, TGVector<long>& triangles)
{
    thread_local std::vector<Vector2D> flat;
    if (!make2D(polygon.data(), int(polygon.getCount()), flat))
        return false;
    return AppendTriangles(flat.data(), int(flat.size()), triangles, false);
}

bool Math::TriangulatePolygonOrFan(const TGVector<Vector3D>& polygon, TGVector<long>& triangles)
{
    thread_local std::vector<Vector2D> flat;
    if (make2D(polygon.data(), int(polygon.getCount()), flat))
    {
        const int n = int(flat.size());
        thread_local std::vector<long> t;
        t.clear();
        // Whole ear cutting, else ears that may hold a bridge's corners,
        // else as far as ears go and a fan for the rest.
        bool whole = triangulate(flat.data(), n, t, false);
        if (!whole)
        {
            t.clear();
            whole = triangulateBridged(flat.data(), n, t);
        }
        if (!whole)
        {
            t.clear();
            triangulate(flat.data(), n, t, true);
        }
        triangles.reserve(triangles.getCount() + long(t.size()));
        for (long index : t)
            triangles.append(index);
        return whole;
    }
    // No plane to cut it in: a fan of the whole outline.
    for (long i = 2; i < polygon.getCount(); ++i)
        for (long corner : {0L, i - 1, i})
            triangles.append(corner);
    return polygon.getCount() < 3;
}
