/*
 * Draws a box as six faces of triangles and turns a projector towards its best-lit face. Both jobs
 * start from the table that Faces() makes of the box's edges. draw() checks a sphere around the
 * box against the clipping volume and passes each face to DrawCubeFace(), which leaves out
 * triangles turned away from the eye. BestCubePreview() scores the faces by the first light and
 * sets the camera from the winner.
 */
#include "scene3d/meshes/Cube.h"

#include "math/GClippingVolume.h"
#include "math/Projector.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/Shader.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kHalfPi = 1.5707963267948966;
// Points of the preview's face: its first edge at 0.67, its second at 0.33
// and 0.67.
constexpr double kAlong = 0.67;
constexpr double kAcross = 0.33;

struct Face
{
    int corner;
    Vector3D u, v, normal;
    /// The edge from the box origin to the face's corner.
    Vector3D lead;
};

/// The face table from the box's edges.
void Faces(const GBox& b, Face (&f)[Cube::kFaces])
{
    // With right-handed edges, v cross u points outward on each face, along normal. The eye test
    // in DrawCubeFace() relies on this, so u and v cannot be swapped in one row. lead must reach
    // the same corner that the number names.
    const Vector3D e1 = b.getX(), e2 = b.getY(), e3 = b.getZ();
    f[0] = {0, e3, e1, -e2.normalized(), Vector3D()};
    f[1] = {1, e3, e2, e1.normalized(), e1};
    f[2] = {2, e3, -e1, e2.normalized(), e1 + e2};
    f[3] = {3, e3, -e2, -e1.normalized(), e2};
    f[4] = {4, e2, e1, e3.normalized(), e3};
    f[5] = {0, e1, e2, -e3.normalized(), Vector3D()};
}

double Angle(const Vector3D& a, const Vector3D& b)
{
    const double la = a.length(), lb = b.length();
    if (la == 0 || lb == 0)
        return 0;
    // Rounding can push the quotient just past 1, where acos gives NaN and the caller's comparison
    // would drop the triangle.
    return std::acos(std::clamp((a & b) / (la * lb), -1.0, 1.0));
}
} // namespace

G_IMPLEMENT_RTTI(Cube, RenderableObject)

Cube::Cube(GBox box) : m_box(box)
{
    // The longest edge is radius enough around the centre: half the diagonal of a right-angled box
    // is at most 0.866 of it.
    m_radius = std::max({box.getZlen(), box.getXlen(), box.getYlen()});
}

Cube::Cube(const Cube& other)
    : RenderableObject(other), m_box(other.m_box), m_radius(other.m_radius),
      m_visibility(other.get_visibility())
{
}

Cube::~Cube() = default;

void Cube::draw(GRenderer& renderer, RendererType type)
{
    const int visibility = renderer.clipping_volume().check_sphere(m_box.getCenter(), m_radius);
    // Stored before the early return, so that an outside result is recorded too.
    m_visibility.store(visibility, std::memory_order_relaxed);
    if (visibility == GClippedSphereOutside)
        return;
    const bool software = IsSoftware(type);
    if (software)
        begin_render(renderer, true);
    // Displacement needs points inside a face to move; without it two triangles per face are
    // enough.
    const int cells =
        get_shaders() && get_shaders()->displacement_shaders_exist() ? kDisplacedCells : 1;
    Face faces[kFaces];
    Faces(m_box, faces);
    for (const Face& f : faces)
    {
        DrawCubeFace(renderer, m_box.get_vertex(f.corner), f.u, f.v, f.normal, cells, cells,
                     visibility == GClippedSphereCrossing);
        // Leaves the loop rather than the method, so that end_render() still matches
        // begin_render().
        if (renderer.interrupted())
            break;
    }
    if (software)
        end_render(renderer);
}

void Cube::DrawCubeFace(GRenderer& renderer, const Vector3D& O, const Vector3D& U,
                        const Vector3D& V, const Vector3D& N, int a, int b, bool clip)
{
    const Vector3D centre = m_box.getCenter();
    GRenderablePolygon triangle(3);
    const auto put = [&](const SurfaceLocalParameters& a, const SurfaceLocalParameters& b,
                         const SurfaceLocalParameters& c)
    {
        triangle.assign_triangle(a, b, c);
        renderer.putPolygon(triangle, clip, GRenderer::kBothSides);
    };
    auto corner = [&](SurfaceLocalParameters& p, double s, double t)
    {
        p.position = O + U * s + V * t;
        // A divided face takes normals pointing away from the centre. Neighbouring faces then
        // agree on the normal at the edge they share, where their own flat normals would differ.
        p.normal = a == 1 && b == 1 ? N : (p.position - centre).normalized();
        p.u = float(t);
        p.v = float(s);
        p.dPdu = V;
        p.dPdv = U;
    };
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j)
        {
            const double s0 = double(i) / a, s1 = double(i + 1) / a;
            const double t0 = double(j) / b, t1 = double(j + 1) / b;
            SurfaceLocalParameters P00, P01, P11, P10;
            corner(P00, s0, t0);
            corner(P01, s0, t1);
            corner(P11, s1, t1);
            corner(P10, s1, t0);
            if (renderer.interrupted())
                return;
            // The cross products below give the outward normal, and a triangle is drawn if that is
            // within 90 degrees of the direction to the eye. Angle() returns 0 for a vector of no
            // length, so such a case is drawn.
            const Vector3D eye = renderer.fromLocalPointToEye(P00.position);
            const Vector3D& p00 = P00.position;
            if (Angle((P01.position - p00) * (P11.position - p00), eye) <= kHalfPi)
                put(P00, P01, P11);
            if (Angle((P11.position - p00) * (P10.position - p00), eye) <= kHalfPi)
                put(P00, P11, P10);
        }
}

void Cube::BestCubePreview(Projector& projector)
{
    const Vector3D Q = m_box.getCenter() - m_box.getOrigin();
    Face faces[kFaces];
    Faces(m_box, faces);
    const LightSource* light = ShadingLight::getCount() > 0 ? LightSource::at(0) : nullptr;
    int best = 0;
    double bestValue = -1;
    for (int k = 0; k < kFaces; ++k)
    {
        const Face& f = faces[k];
        // The face's true centre, from the corner it starts at.
        const Vector3D centre = f.lead + f.u * 0.5 + f.v * 0.5;
        // Without a light each face scores 1, and the strict comparison keeps face 0. Equal scores
        // likewise keep the earlier face.
        const double value = light ? light->cos_light(m_box.getOrigin() + centre, f.normal) : 1;
        if (value > bestValue)
        {
            bestValue = value;
            best = k;
        }
    }
    // Two points on the winning face: 0.67 of its first spanning edge and
    // 0.33 or 0.67 of the second, from the corner that leads to it.
    const Vector3D e1 = m_box.getX(), e2 = m_box.getY(), e3 = m_box.getZ();
    // The same faces as in Faces(), but spanned by positive edges: face 2 starts at e2 and runs
    // along e1, not from e1 + e2 back along -e1.
    const Vector3D first[kFaces] = {e3, e3, e3, e3, e2, e1};
    const Vector3D second[kFaces] = {e1, e2, e1, e2, e1, e2};
    const Vector3D shifts[kFaces] = {Vector3D(), e1, e2, Vector3D(), e3, Vector3D()};
    const Vector3D& shift = shifts[best];
    const Vector3D A = shift + first[best] * kAlong + second[best] * kAcross;
    const Vector3D B = shift + first[best] * kAlong + second[best] * kAlong;
    // Directions from the box's centre. For a unit cube and face 0, A - Q is (-0.17, -0.5, 0.17),
    // so the view is slanted and shows more than the one face.
    const Vector3D a = (A - Q).normalized(), b = (B - Q).normalized();
    const bool flipped = best == 1 || best == 5;
    const Vector3D up = flipped ? (-a) * (-b) : a * (-b);
    const CameraParameters_Info now = projector.getCameraInfo();
    projector.setCameraInfo(CameraParameters_Info(
        a, -a, up, now.height, float(projector.getViewportInfo().getRasterAngle())));
}
