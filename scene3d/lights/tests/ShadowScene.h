// Boxes on a ground plane, lit by lights whose shadow masks are rendered
// in software, and the ray cast that tells which ground points they shade.
#pragma once

#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/ShadowsCollection.h"

#include "math/Projector.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace shadowscene
{
using scenetest::Tree;

/// An axis-aligned solid box drawn as twelve triangles in world space.
class SolidBox : public RenderableObject
{
public:
    // Both hit and over need lo <= hi on each axis, since neither puts the corners in order.
    SolidBox(const Vector3D& lo, const Vector3D& hi) : lo(lo), hi(hi) {}

    void draw(GRenderer& r, RendererType) override
    {
        // Corners 0 to 3 go round the bottom and corner i + 4 stands directly above corner i; the
        // index table below relies on this numbering.
        const Vector3D c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                               {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                               {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        static const int quads[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                        {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        // One polygon serves all twelve triangles, so its count, positions and normals are set
        // again before each put.
        GRenderablePolygon poly(3);
        for (const auto& q : quads)
            for (int t = 0; t < 2; ++t)
            {
                // Fans the quad from its first corner, which needs the corners listed in order
                // round the edge: {1, 2, 6, 5} gives 1, 2, 6 and then 1, 6, 5.
                const int k[3] = {q[0], q[1 + t], q[2 + t]};
                poly.setCount(3);
                for (int i = 0; i < 3; ++i)
                {
                    poly.at(i)->position = c[k[i]];
                    poly.at(i)->normal = Vector3D(0, 0, 1);
                }
                // The quads are not wound alike with respect to the outside: bottom and top run
                // the same way round seen from above. Drawing both sides keeps the winding from
                // mattering.
                r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
            }
    }
    GBox bounding_box() override { return GBox(GBasicBox(lo, hi)); }

    /// The ray from p along d (t > 1e-9) meets the box.
    bool hit(const Vector3D& p, const Vector3D& d) const
    {
        // Clips the ray to the slab between the box's two planes on each axis; what is left of
        // [t0, t1] lies inside the box. From (0, 0, 0) along (-3, 0, 3) to the box (-6, -2,
        // 0)..(-3, 2, 4), x leaves 1..2 and z cuts it to 1..1.33, a hit. The start just above 0
        // keeps a ray that leaves a face outwards from hitting that face.
        double t0 = 1e-9, t1 = 1e300;
        const double o[3] = {p.x, p.y, p.z}, v[3] = {d.x, d.y, d.z};
        const double a[3] = {lo.x, lo.y, lo.z}, b[3] = {hi.x, hi.y, hi.z};
        for (int i = 0; i < 3; ++i)
        {
            // Parallel to this pair of planes: dividing would give infinities, or NaN for an
            // origin on a plane, so the origin alone decides.
            if (v[i] == 0.0)
            {
                if (o[i] < a[i] || o[i] > b[i])
                    return false;
                continue;
            }
            double u0 = (a[i] - o[i]) / v[i], u1 = (b[i] - o[i]) / v[i];
            if (u0 > u1)
                std::swap(u0, u1);
            t0 = std::max(t0, u0);
            t1 = std::min(t1, u1);
        }
        return t0 <= t1;
    }
    // Looks at the footprint only, borders included; the height plays no part.
    bool over(double x, double y) const { return x >= lo.x && x <= hi.x && y >= lo.y && y <= hi.y; }

    Vector3D lo, hi;
};

/// A light of the spot kind: a perspective view from its position towards
/// its target.
class TestSpot : public LightSource
{
public:
    // The angle is the full opening in radians and must lie strictly between 0 and pi, as the
    // camera distance divides by the tangent of its half.
    TestSpot(const Vector3D& position, const Vector3D& target, float angle)
        : LightSource(true), position(position), target(target), angle(angle)
    {
    }
    Kind kind() const override { return Kind::Spot; }
    Vector3D direction_to_light(const Vector3D& p) const override { return position - p; }
    // Returns the shadow answer alone as a grey, with no cone or distance fall-off. The using
    // declaration below keeps other overloads of the name visible, which this override would hide.
    GFColor get_intensity(GRenderer& r, const Vector3D& p, const Vector3D& n) override
    {
        const float s = float(get_shadows_intensity(r, p, n));
        return GFColor(s, s, s);
    }
    using LightSource::get_intensity;
    CameraParameters_Info get_camera_info() const override
    {
        const Vector3D dir = (target - position).normalized();
        // Within about 8 degrees of vertical the z axis has almost no part across the view, so y
        // takes its place as the reference for up.
        const Vector3D z = std::fabs(dir.z) > 0.99 ? Vector3D(0, 1, 0) : Vector3D(0, 0, 1);
        // Removes the part of z along dir, leaving up perpendicular to the view.
        const Vector3D up = (z - (z & dir) * dir).normalized();
        const float h = 0.1f;
        // The distance at which a window of height h fills the angle; at an angle of pi / 2 it is
        // 0.05. Moving the window forward by d puts the apex of the view at position.
        const double d = h / 2.0 / std::tan(angle / 2.0);
        return CameraParameters_Info(position + d * dir, dir, up, h, angle);
    }

    Vector3D position, target;
    float angle;
};

/// A current scene with a ground plane and boxes.
struct BoxesScene
{
    // Makes this scene the current one for all G3D_Object code, so two BoxesScene objects should
    // not live at the same time.
    BoxesScene(const std::vector<std::pair<Vector3D, Vector3D>>& boxes)
    {
        G3D_Object::SetScene(&scene);
        // The top face is at z = 0, where GroundPoints puts its points. The ground stays out of
        // boxes, so the ray cast never counts it as a caster.
        ground = new SolidBox(Vector3D(-20, -20, -1), Vector3D(20, 20, 0));
        scene.insert(ground);
        for (const auto& b : boxes)
        {
            auto* box = new SolidBox(b.first, b.second);
            scene.insert(box);
            this->boxes.push_back(box);
        }
    }
    // The body runs before the members are destroyed, so the current scene is cleared while it
    // still exists.
    ~BoxesScene() { G3D_Object::SetScene(nullptr); }

    bool shadowed(const Vector3D& p, const Vector3D& toLight) const
    {
        for (const SolidBox* b : boxes)
            if (b->hit(p, toLight))
                return true;
        return false;
    }
    bool under_box(double x, double y) const
    {
        for (const SolidBox* b : boxes)
            if (b->over(x, y))
                return true;
        return false;
    }

    Tree<G3D_Scene> scene;
    SolidBox* ground;
    std::vector<SolidBox*> boxes;
};

// Sets the global thread count for a scope and restores it on exit, also when a failed ASSERT
// returns early from the test.
struct ThreadCount
{
    explicit ThreadCount(int n) : saved(GForkRendering::m_CPUNumber)
    {
        GForkRendering::m_CPUNumber = n;
    }
    ~ThreadCount() { GForkRendering::m_CPUNumber = saved; }
    int saved;
};

/// The mask of the light's collection that sees p (null when none).
inline const ShadowMaskCommon* MaskSeeing(const LightSource& light, const Vector3D& p)
{
    // The first mask in collection order wins, even if a later one sees p at a finer scale.
    const ShadowsCollection& c = light.get_shadows();
    for (long i = 0; i < c.getCount(); ++i)
        if (c.at(i)->sees(p))
            return c.at(i);
    return nullptr;
}

/// Ground points farther than 2.5 map pixels from any shadow edge (by the
/// ray cast at 16 points around each, offsets mapped through the local
/// Jacobian of the map's projection), within the map.
struct Agreement
{
    long checked = 0, agreed = 0, seamChecked = 0, seamShadowed = 0, seamAgreed = 0;
};

// Points must lie on the ground, because the neighbours are reached by horizontal offsets. Points
// under a box, outside the maps or near a shadow edge are left uncounted, so checked may be far
// below the number of points.
inline Agreement CompareWithRayCast(const BoxesScene& s, LightSource& light,
                                    const std::vector<Vector3D>& points)
{
    Agreement a;
    const Vector3D N(0, 0, 1);
    for (const Vector3D& p : points)
    {
        if (s.under_box(p.x, p.y))
            continue;
        const ShadowMaskCommon* mask = MaskSeeing(light, p);
        if (!mask)
            continue;
        const Projector& prj = mask->getProjector();
        const double eps = 1e-3;
        const Vector2D c = prj.getPoint(p), cx = prj.getPoint(p + Vector3D(eps, 0, 0)),
                       cy = prj.getPoint(p + Vector3D(0, eps, 0));
        // J maps ground offsets to pixel offsets; its inverse the reverse.
        const double j11 = (cx.x - c.x) / eps, j21 = (cx.y - c.y) / eps, j12 = (cy.x - c.x) / eps,
                     j22 = (cy.y - c.y) / eps;
        const double det = j11 * j22 - j12 * j21;
        // The projection squeezes the ground to a line here, so there is no inverse to map pixels
        // back with.
        if (std::fabs(det) < 1e-12)
            continue;
        const bool ray = s.shadowed(p, light.direction_to_light(p));
        bool far = true;
        for (int k = 0; k < 16 && far; ++k)
        {
            const double ang = k * M_PI / 8, du = 2.5 * std::cos(ang), dv = 2.5 * std::sin(ang);
            // Applies the inverse Jacobian: at 10 pixels per unit without rotation, du = 2.5 gives
            // gx = 10 * 2.5 / 100 = 0.25.
            const double gx = (j22 * du - j12 * dv) / det, gy = (-j21 * du + j11 * dv) / det;
            const Vector3D q = p + Vector3D(gx, gy, 0);
            // A neighbour under a box counts as an edge too. The first one that differs ends the
            // loop.
            far = !s.under_box(q.x, q.y) && s.shadowed(q, light.direction_to_light(q)) == ray;
        }
        if (!far)
            continue;
        // Asks the whole collection, not just the mask found above. As ray is true in shadow, lit
        // != ray means agreement.
        const bool lit = light.get_shadows().get_intensity(p, N) > 0.5;
        ++a.checked;
        a.agreed += lit != ray;
        const int w = mask->size() - 1;
        // Within one pixel of the map's border: with a size of 64, w is 63 and c.x = 62.3 counts.
        if (std::min({c.x, w - c.x, c.y, w - c.y}) <= 1.0)
        {
            ++a.seamChecked;
            a.seamShadowed += ray;
            a.seamAgreed += lit != ray;
        }
    }
    return a;
}

// The same seed repeats the same points with a given standard library; the distribution's exact
// output may differ between libraries.
inline std::vector<Vector3D> GroundPoints(int n, double half, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-half, half);
    std::vector<Vector3D> v;
    for (int i = 0; i < n; ++i)
    {
        // y drawn before x, one a statement: arguments have no order.
        const double y = u(rng), x = u(rng);
        v.emplace_back(x, y, 0.0);
    }
    return v;
}

// Opposite corners, low one first. The boxes stand on z = 0 with separate footprints, well within
// the ground plane.
inline const std::vector<std::pair<Vector3D, Vector3D>> kBoxes = {
    {{-6, -2, 0}, {-3, 2, 4}}, {{3, 1, 0}, {7, 4, 2.5}}, {{-2, -8, 0}, {1, -5, 3}}};

// Set the masks' size and view before this call: the maps are made at its end, after each mask has
// been switched on and told to generate.
inline void Render(LightSource& light, double range)
{
    for (long i = 0; i < light.get_shadows().getCount(); ++i)
    {
        ShadowMaskCommon* m = light.get_shadows().at(i);
        m->set_range(range);
        m->use_shadow(1);
        m->setGenerateMap(ShadowMaskCommon::GenerateOnce);
    }
    Projector view;
    light.initShadowMap(view);
}
} // namespace shadowscene
