// A scene object of seeded triangles shaded by the renderer's Lambert
// fixture, for the rendering tests of the view port and the strips.
#pragma once

#include "render/GFilledPolygonRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Object.h"

#include <random>
#include <vector>

namespace scenetest
{
struct Tri
{
    Vector3D p[3];
    Vector3D n[3];
};

/// Seeded triangles inside a width x height raster of a pixel-aligned
/// view, depths 1 to 100.
inline std::vector<Tri> SeededTriangles(int count, int width, int height, unsigned seed,
                                        double maxSize = 40)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Tri> v(static_cast<size_t>(count));
    for (Tri& t : v)
    {
        // One draw a statement: the order of a call's arguments is the
        // compiler's, and every build draws the same triangles.
        const double cx = u(rng) * width;
        const double cy = u(rng) * height;
        for (int k = 0; k < 3; ++k)
        {
            const double x = cx + (u(rng) - 0.5) * maxSize;
            const double y = cy + (u(rng) - 0.5) * maxSize;
            const double z = 1 + 99 * u(rng);
            t.p[k] = Vector3D(x, y, z);
            const double nx = u(rng) - 0.5;
            const double ny = u(rng) - 0.5;
            t.n[k] = Vector3D(nx, ny, -1);
        }
    }
    return v;
}

/// Draws its triangles with a Lambert evaluator of its own per drawing, or
/// with the evaluator it is given.
class TriangleObject : public G3D_Object
{
public:
    explicit TriangleObject(std::vector<Tri> tris, float opacity = 1.0f,
                            const GFColor& albedo = GFColor(0.9f, 0.7f, 0.5f))
        : m_tris(std::move(tris)), m_opacity(opacity), m_albedo(albedo)
    {
    }

    void draw(GRenderer& r, RendererType) override { DrawInto(r); }

    /// Draws into any renderer (also one outside a view port).
    void DrawInto(GRenderer& r) const
    {
        rendertest::LambertEvaluator lambert(m_albedo, Vector3D(0.3, -0.4, -1).normalized(), 0.2f,
                                             m_opacity);
        r.setEvaluator(m_evaluator ? m_evaluator : &lambert, false);
        GRenderablePolygon poly(3);
        for (const Tri& t : m_tris)
        {
            if (r.interrupted())
                break;
            poly.setCount(3);
            for (int k = 0; k < 3; ++k)
            {
                SurfaceLocalParameters* v = poly.at(k);
                v->position = t.p[k];
                v->normal = t.n[k];
                v->output.opacity = m_opacity;
            }
            r.putPolygon(poly, true, false);
        }
        r.setEvaluator(nullptr, false);
    }

    /// Shades with `evaluator` (not owned) instead; null: the Lambert one.
    void set_evaluator(GRendererEvaluator* evaluator) { m_evaluator = evaluator; }

private:
    GRendererEvaluator* m_evaluator = nullptr;
    std::vector<Tri> m_tris;
    float m_opacity;
    GFColor m_albedo;
};
} // namespace scenetest
