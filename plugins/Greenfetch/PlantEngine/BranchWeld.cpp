// The junction weld of a child branch attached with dist 2: the parent casts
// rays from the child's base ring along the child's direction onto its own
// surface, inserts the hits into its mesh (re-triangulating the ranges they
// fall in) and hands them to the child, which bends the start of its tube
// so that its base ring lands on them. Only the adaptive surface welds; the
// tube mode and the tape take no part.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/Branch.h"

#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"

#include <algorithm>
#include <cmath>

namespace PE
{
namespace
{
/// Below this sine the child runs along the parent: test the whole parent.
constexpr float kParallel = 1e-6f;
/// Rays nearly parallel to a triangle's plane miss it.
constexpr double kGrazing = 1e-12;
/// A singular least-squares system places the hit at the first corner.
constexpr double kSingular = 1e-12;
/// Barycentric coordinates this close to a corner mean the corner itself.
constexpr double kCorner = 1e-6;
/// The attachment mode that asks for the weld.
constexpr float kWeldMode = 2;

struct Vec3d
{
    double x, y, z;
    explicit Vec3d(const Vec3f& v) : x(v.x), y(v.y), z(v.z) {}
    Vec3d(double x, double y, double z) : x(x), y(y), z(z) {}
    Vec3d operator-(const Vec3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3d operator+(const Vec3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3d operator*(double s) const { return {x * s, y * s, z * s}; }
};

double dotd(const Vec3d& a, const Vec3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3d crossd(const Vec3d& a, const Vec3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool opposite(double a, double b)
{
    return (a < 0 && b > 0) || (a > 0 && b < 0);
}

/// Where the ray Q + lambda D (lambda >= 0) meets the triangle, if it does.
bool hitTriangle(const Vec3d& Q, const Vec3d& D, const PlantVertex& a, const PlantVertex& b,
                 const PlantVertex& c, Vec3d& H)
{
    const Vec3d V0(a.position()), V1(b.position()), V2(c.position());
    const Vec3d n = crossd(V1 - V0, V2 - V0);
    const double nd = dotd(n, D);
    if (std::fabs(nd) < kGrazing)
        return false;
    const double lambda = dotd(n, V0 - Q) / nd;
    if (lambda < 0)
        return false;
    H = Q + D * lambda;
    const double s0 = dotd(n, crossd(V0 - H, V1 - H));
    const double s1 = dotd(n, crossd(V1 - H, V2 - H));
    const double s2 = dotd(n, crossd(V2 - H, V0 - H));
    return !opposite(s0, s1) && !opposite(s1, s2) && !opposite(s0, s2);
}
} // namespace

void Branch::castChild(Branch& child, const PlantMesh& mesh, std::vector<PlantVertex>& extra)
{
    const PlantMatrix M = child.localMatrix();
    const Ring ring0 = child.ringAt(0);
    std::vector<Vec3f> points;
    for (float w = 0; w < 1; w = child.nextRingStep(w, ring0.b))
        points.push_back(M.transformPoint(child.ringPoint(ring0, w, false)));
    const Vec3f D = M.transformDirection(ring0.T);
    Vec3f Z;
    for (const Vec3f& p : points)
        Z = Z + p;
    if (!points.empty())
        Z = Z * (1.0f / float(points.size()));

    // The stretch of this branch's path the child can meet.
    const float s = child.attachment.a;
    float lo = 0, hi = 1;
    const float a = angle(pathCurve.tangent(tau(s)), D);
    if (std::sin(a) >= kParallel)
    {
        const float d = shapeAt(s) * float(radius) / (pathCurve.length() * float(length));
        lo = std::max(0.0f, s - 2 * d * (1 - std::cos(a)) / std::sin(a));
        hi = std::min(1.0f, s + 2 * d * (1 + std::cos(a)) / std::sin(a));
    }
    std::vector<size_t> window;
    for (size_t i = 0; i < mesh.triangles.size(); ++i)
    {
        const PlantTriangle& t = mesh.triangles[i];
        const float v0 = mesh.vertices[t.a].v, v1 = mesh.vertices[t.b].v, v2 = mesh.vertices[t.c].v;
        const bool reaches = v0 >= lo || v1 >= lo || v2 >= lo;
        const bool beyond = v0 > hi && v1 > hi && v2 > hi;
        if (reaches && !beyond)
            window.push_back(i);
    }

    const Vec3d Dd(D);
    size_t previous = SIZE_MAX;
    for (const Vec3f& q : points)
    {
        const Vec3d Q(q);
        Vec3d H(0, 0, 0);
        size_t hit = SIZE_MAX;
        auto test = [&](size_t i)
        {
            ++weldTriangleTests;
            const PlantTriangle& t = mesh.triangles[i];
            return hitTriangle(Q, Dd, mesh.vertices[t.a], mesh.vertices[t.b], mesh.vertices[t.c],
                               H);
        };
        if (previous != SIZE_MAX && test(previous))
            hit = previous;
        for (size_t k = 0; hit == SIZE_MAX && k < window.size(); ++k)
            if (window[k] != previous && test(window[k]))
                hit = window[k];
        if (hit == SIZE_MAX)
            continue;
        previous = hit;

        const PlantTriangle& t = mesh.triangles[hit];
        const PlantVertex &A = mesh.vertices[t.a], &B = mesh.vertices[t.b], &C = mesh.vertices[t.c];
        const Vec3d e1 = Vec3d(B.position()) - Vec3d(A.position());
        const Vec3d e2 = Vec3d(C.position()) - Vec3d(A.position());
        const Vec3d h = H - Vec3d(A.position());
        const double a11 = dotd(e1, e1), a12 = dotd(e1, e2), a22 = dotd(e2, e2);
        const double det = a11 * a22 - a12 * a12;
        double alpha = 0, beta = 0;
        if (std::fabs(det) > kSingular)
        {
            const double b1 = dotd(e1, h), b2 = dotd(e2, h);
            alpha = (b1 * a22 - b2 * a12) / det;
            beta = (a11 * b2 - a12 * b1) / det;
        }
        PlantVertex v;
        v.setPosition(Vec3f(float(H.x), float(H.y), float(H.z)));
        v.u = float(A.u + alpha * (B.u - A.u) + beta * (C.u - A.u));
        v.v = float(A.v + alpha * (B.v - A.v) + beta * (C.v - A.v));
        child.junctionPoints.push_back(v);
        const bool atCorner = (alpha < kCorner && (beta < kCorner || beta > 1 - kCorner)) ||
                              (beta < kCorner && alpha > 1 - kCorner);
        if (!atCorner)
            extra.push_back(v);
    }
    child.shift = M.inverse().transformPoint(Z);
}

void Branch::weldChildren(PlantMesh& mesh, std::vector<BuiltRange>& built)
{
    weldTriangleTests = 0;
    std::vector<PlantVertex> extra;
    for (const RCPtr<Component>& c : children)
    {
        Branch* child = dynamic_cast<Branch*>(c.get());
        if (child && child->attachment.b == kWeldMode)
            castChild(*child, mesh, extra);
    }
    if (extra.empty())
        return;

    // Re-triangulate every range with the hits that fall in it; a hit on the
    // boundary of two ranges goes into both.
    mesh.triangles.clear();
    for (BuiltRange& b : built)
    {
        const MaterialRange& range = materialRanges[b.range];
        const uint32_t shiftBy = uint32_t(mesh.vertices.size()) - b.count;
        Triangulation2D& R = *b.triangulation;
        for (const PlantVertex& v : extra)
        {
            if (v.v < range.from || v.v > range.to)
                continue;
            mesh.vertices.push_back(v);
            R.points.emplace_back(v.u, (v.v - range.from) / (range.to - range.from));
            R.insertPoint(int(R.points.size()) - 1);
        }
        auto meshIndexOf = [&](int32_t a)
        { return uint32_t(a) < b.count ? b.base + uint32_t(a) : uint32_t(a) + shiftBy; };
        for (const TriangleRec* t : R.triangles)
            mesh.triangles.push_back({meshIndexOf(t->corners[0]), meshIndexOf(t->corners[1]),
                                      meshIndexOf(t->corners[2]), int32_t(b.range)});
    }
}

void Branch::bendBase(PlantMesh& mesh)
{
    if (baseRing.size() < 2 || baseRing.size() != junctionPoints.size() + 1)
        return;
    const PlantMatrix K = localMatrix().inverse();
    baseOffsets.clear();
    baseOffsetU.clear();
    for (size_t i = 0; i < baseRing.size(); ++i)
    {
        const size_t from = i + 1 == baseRing.size() ? 0 : i;
        baseOffsets.push_back(K.transformPoint(junctionPoints[from].position()) -
                              baseRing[from].position());
        baseOffsetU.push_back(baseRing[i].u);
    }
    size_t interval = 0;
    for (PlantVertex& v : mesh.vertices)
    {
        if (v.v >= 0.5f)
            continue;
        const float fade = 4 * (v.v - 0.5f) * (v.v - 0.5f);
        // The interval of u, starting from the previous vertex's.
        if (interval + 1 >= baseOffsetU.size() || v.u < baseOffsetU[interval])
            interval = 0;
        while (interval + 2 < baseOffsetU.size() && v.u > baseOffsetU[interval + 1])
            ++interval;
        const float u0 = baseOffsetU[interval], u1 = baseOffsetU[interval + 1];
        const float t = u1 > u0 ? std::clamp((v.u - u0) / (u1 - u0), 0.0f, 1.0f) : 0.0f;
        const Vec3f offset = baseOffsets[interval] * (1 - t) + baseOffsets[interval + 1] * t;
        v.setPosition(v.position() + offset * fade);
    }
}
} // namespace PE
