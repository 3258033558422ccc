// Objects for the preview tests and the display program: a lit sphere and
// a flat triangle of triangles drawn with the renderer's Lambert fixture, in
// a pixel-aligned view (local (0, 0) lands on the centre of the picture,
// z > 0 lies in front of the camera), and an object whose drawing waits
// until it is let go.
#pragma once

#include "render/GFilledPolygonRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Object.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace previewtest
{
struct Triangle
{
    Vector3D p[3];
    Vector3D n[3];
};

/// Draws its triangles with a Lambert evaluator of its own per drawing.
class TriangleObject : public G3D_Object
{
public:
    TriangleObject(std::vector<Triangle> triangles, const GFColor& albedo)
        : m_triangles(std::move(triangles)), m_albedo(albedo)
    {
    }

    void draw(GRenderer& r, RendererType) override
    {
        r.setEvaluator(new rendertest::LambertEvaluator(
                           m_albedo, Vector3D(0.3, -0.4, -1).normalized(), 0.15f, 1.0f),
                       true);
        GRenderablePolygon polygon(3);
        for (const Triangle& t : m_triangles)
        {
            if (r.interrupted())
                break;
            polygon.setCount(3);
            for (int k = 0; k < 3; ++k)
            {
                SurfaceLocalParameters* v = polygon.at(k);
                v->position = t.p[k];
                v->normal = t.n[k];
                v->output.opacity = 1.0f;
            }
            r.putPolygon(polygon, GRenderer::kClipToView, GRenderer::kBothSides);
        }
    }

private:
    std::vector<Triangle> m_triangles;
    GFColor m_albedo;
};

/// A sphere of `radius` pixels around the centre of the picture.
inline TriangleObject* MakeSphere(double radius, const GFColor& albedo, int rings = 24)
{
    const double pi = 3.14159265358979323846, depth = radius + 10;
    auto at = [&](int ring, int sector)
    {
        const double theta = pi * ring / rings, phi = 2 * pi * sector / (2 * rings);
        return Vector3D(std::sin(theta) * std::cos(phi), std::cos(theta),
                        std::sin(theta) * std::sin(phi));
    };
    std::vector<Triangle> triangles;
    for (int ring = 0; ring < rings; ++ring)
        for (int sector = 0; sector < 2 * rings; ++sector)
        {
            const Vector3D a = at(ring, sector), b = at(ring + 1, sector),
                           c = at(ring + 1, sector + 1), d = at(ring, sector + 1);
            const Vector3D halves[2][3] = {{a, b, c}, {a, c, d}};
            for (const auto& tri : halves)
            {
                Triangle t;
                for (int k = 0; k < 3; ++k)
                {
                    t.n[k] = tri[k];
                    t.p[k] = Vector3D(0, 0, depth) + tri[k] * radius;
                }
                triangles.push_back(t);
            }
        }
    return new TriangleObject(std::move(triangles), albedo);
}

/// A triangle of one colour facing the viewer, with slanted edges.
inline TriangleObject* MakeFlatTriangle(double size, const GFColor& albedo)
{
    Triangle t;
    const Vector3D facing(0.3, -0.4, -1);
    t.p[0] = Vector3D(-size, -size * 0.7, 20);
    t.p[1] = Vector3D(size * 0.9, -size * 0.3, 20);
    t.p[2] = Vector3D(-size * 0.2, size, 20);
    for (Vector3D& n : t.n)
        n = facing.normalized();
    return new TriangleObject({t}, albedo);
}

/// Draws nothing and holds its rendering until let go (at most 20 s).
class HoldingObject : public G3D_Object
{
public:
    void draw(GRenderer&, RendererType type) override
    {
        if (!IsSoftware(type))
            return;
        entered = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!released && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> released{false};
};
} // namespace previewtest
