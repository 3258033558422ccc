/*
 * Draws the wire figures of light symbols as single lines through a GRenderer. The polyline and
 * beam functions scale constant corner tables by a size the caller gives, while the cones take
 * their circle from one shared sine and cosine table and pass it on to the ring and outline
 * functions. These work in whatever local system the renderer has at the time. The cylinders are
 * the exception: they install a frame of their own and put the previous one back.
 */
#include "scene3d/lights/LightGizmos.h"

#include "math/ViewportRecords.h"
#include "render/GRenderer.h"

#include <cmath>

namespace LightGizmos
{
// The points form one continuous line that walks each of the 12 edges exactly once and ends where
// it began, so their order matters.
const Vector3D kOctahedron[13] = {
    {0, 0, 8},  {-8, 0, 0}, {0, 8, 0}, {0, 0, 8},  {8, 0, 0},  {0, -8, 0}, {-8, 0, 0},
    {0, 0, -8}, {0, 8, 0},  {8, 0, 0}, {0, 0, -8}, {0, -8, 0}, {0, 0, 8},
};

// Also one continuous line, with the tip at (0, -16, 0). The edge between (8, 0, 0) and (0, 0, -8)
// is walked twice to reach the last one.
const Vector3D kArrow[18] = {
    {-8, 0, 0},  {0, 0, 8},   {0, -8, 8},  {0, -16, 0}, {-8, -8, 0}, {0, -8, 8},
    {8, -8, 0},  {0, -16, 0}, {0, -8, -8}, {8, -8, 0},  {8, 0, 0},   {0, 0, -8},
    {0, -8, -8}, {-8, -8, 0}, {-8, 0, 0},  {0, 0, -8},  {8, 0, 0},   {0, 0, 8},
};

const Vector3D kBeamCorners[4] = {{-8, 0, 0}, {0, 0, -8}, {8, 0, 0}, {0, 0, 8}};

namespace
{
constexpr int kCircleSegments = 36;
// Must equal a full turn divided by kCircleSegments, or the circles will not close.
constexpr double kCircleStep = 0.17453292519943295; // 10 degrees

/// A unit vector, or (1, 0, 0) for a vector shorter than 1e-12.
Vector3D UnitOrX(const Vector3D& v)
{
    const double l = v.length();
    return l < 1e-12 ? Vector3D(1, 0, 0) : v / l;
}
} // namespace

const CircleTable& Circle()
{
    static const CircleTable table = []
    {
        CircleTable t;
        for (int i = 0; i < kCirclePoints; ++i)
        {
            t.sines[i] = std::sin(2 * M_PI * i / kCirclePoints);
            t.cosines[i] = std::cos(2 * M_PI * i / kCirclePoints);
        }
        return t;
    }();
    return table;
}

void DrawRing(GRenderer& renderer, const Vector3D* c, const RGB_Color& color)
{
    renderer.putLine(c[kCirclePoints - 1], c[0], color);
    for (int i = 1; i < kCirclePoints; ++i)
        renderer.putLine(c[i - 1], c[i], color);
}

void DrawConeOutline(GRenderer& renderer, const Vector3D& apex, const Vector3D* c,
                     const RGB_Color& color)
{
    DrawRing(renderer, c, color);
    for (int i = 0; i < kCirclePoints; i += kCirclePoints / 4)
        renderer.putLine(apex, c[i], color);
}

void DrawFan(GRenderer& renderer, const Vector3D& o, const Matrix3D& M, const Vector3D* v, int n,
             const RGB_Color& color, double s)
{
    if (n < 2)
        return;
    // The scale applies to the figure alone, not to the origin o; M then transforms the sum.
    Vector3D a = M * (o + s * v[0]);
    for (int i = 1; i < n; ++i)
    {
        const Vector3D b = M * (o + s * v[i]);
        renderer.putLine(a, b, color);
        a = b;
    }
}

void DrawCone(GRenderer& renderer, const Vector3D& axis, const Vector3D& q, const Vector3D& r,
              double angle, const RGB_Color& color, bool tick)
{
    const CircleTable& t = Circle();
    // An axis of length 10 and an angle of 90 degrees give a radius of 10. The angle must stay
    // below 180 degrees, where the tangent has no finite value.
    const double rho = axis.length() * std::tan(angle / 2);
    Vector3D c[kCirclePoints];
    for (int i = 0; i < kCirclePoints; ++i)
        c[i] = axis + rho * (t.cosines[i] * q + t.sines[i] * r);
    DrawConeOutline(renderer, Vector3D(0, 0, 0), c, color);
    if (tick)
        renderer.putLine(axis + rho * r, axis + 1.1 * rho * r, color);
}

void DrawBeamBox(GRenderer& renderer, const Vector3D& T, const Matrix3D& R, const RGB_Color& color,
                 double s)
{
    Vector3D c[4];
    for (int k = 0; k < 4; ++k)
    {
        c[k] = s * (R * kBeamCorners[k]);
        renderer.putLine(c[k], T + c[k], color);
    }
    for (int k = 0; k < 4; ++k)
        renderer.putLine(T + c[k], T + c[(k + 1) % 4], color);
}

void DrawCylinders(GRenderer& renderer, const Vector3D& E, const Vector3D& Tw, double radius,
                   double hot_radius)
{
    const double L = (Tw - E).length();
    if (L < 1e-12)
        return;
    const Vector3D a = (Tw - E) / L;
    // The cross product vanishes for a vertical axis; the fallback (1, 0, 0) is then still
    // perpendicular to it.
    const Vector3D x = UnitOrX(Vector3D(0, 1, 0) * a);
    const Matrix3D saved = renderer.fromLocalToWorld().forward();
    // With E as origin and a as z axis, the circles lie at z = 0 and z = L.
    renderer.setLocalCSMatrix(Matrix3D::hmtr(x, a, E));
    for (const double rho : {radius, hot_radius})
    {
        for (int i = 0; i < kCircleSegments; ++i)
        {
            const double a0 = i * kCircleStep, a1 = (i + 1) * kCircleStep;
            const Vector3D p0(rho * std::cos(a0), rho * std::sin(a0), 0);
            const Vector3D p1(rho * std::cos(a1), rho * std::sin(a1), 0);
            const Vector3D far(0, 0, L);
            renderer.putLine(p0, p1);
            renderer.putLine(p0 + far, p1 + far);
            if (i % (kCircleSegments / 4) == 0)
                renderer.putLine(p0, p0 + far);
        }
    }
    renderer.setLocalCSMatrix(saved);
}
} // namespace LightGizmos
