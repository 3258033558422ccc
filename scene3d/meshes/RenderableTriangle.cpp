/*
 * Hands a triangle of borrowed corner arrays to the renderer as one polygon, with its own facing
 * and clipping decisions. clipAndDraw instead cuts the triangle by the clipping volume first and
 * draws the remainder as a fan of temporary triangles flagged as inside, so that draw does not
 * test them again. Temporary lines and triangles use this triangle's shaders only while a Lend
 * lives.
 */
#include "scene3d/meshes/RenderableTriangle.h"

#include "math/GClippingVolume.h"
#include "math/PolygonClipping.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lines/RenderableLine.h"

#include <cmath>

namespace
{
/// Singular below these (squared pixel lengths and the Gram determinant).
constexpr float kLeastEdge2 = 2.0f;
constexpr float kLeastGram = 0.0005f;

/// Lends a root shader to an object for one drawing.
class Lend
{
public:
    Lend(RenderableObject& to, Shader* shader) : m_to(to) { to.borrow_shaders(shader); }
    ~Lend() { m_to.borrow_shaders(nullptr); }
    // A copy would take the shader back twice, the first time possibly in mid-drawing. Declare a
    // Lend after the object it serves, so that it is destroyed first.
    Lend(const Lend&) = delete;
    Lend& operator=(const Lend&) = delete;

private:
    RenderableObject& m_to;
};
} // namespace

const RGB_Color RenderableTriangle::kOutlineColor(100, 100, 100);

// Keeps the three pointers without copying, so arrays of at least three entries must outlive the
// triangle and its copies.
RenderableTriangle::RenderableTriangle(const Vector3D* points, const Vector3D* normals,
                                       const Vector2D* texture_coordinates, const RGB_Color& color,
                                       bool double_sided, bool inside)
    : m_double_sided(double_sided), m_points(points), m_normals(normals),
      m_texture_coordinates(texture_coordinates), m_color(color), m_inside(inside)
{
}

RenderableTriangle::RenderableTriangle(const RenderableTriangle& other)
    : RenderableObject(other), m_double_sided(other.m_double_sided), m_points(other.m_points),
      m_normals(other.m_normals), m_texture_coordinates(other.m_texture_coordinates),
      m_color(other.m_color), m_inside(other.m_inside)
{
}

RenderableTriangle::~RenderableTriangle() = default;

void RenderableTriangle::draw(GRenderer& renderer, RendererType type)
{
    // Tested at the corners by the sign of a dot product: one corner turned to the eye is enough
    // to draw, which keeps triangles on a curved silhouette. Returning here, before begin_render,
    // keeps begin_render and end_render paired.
    if (renderer.getIO() && !m_double_sided)
    {
        bool facing = false;
        for (int k = 0; k < 3 && !facing; ++k)
            facing = (renderer.fromLocalPointToEye(m_points[k]) & m_normals[k]) >= 0;
        if (!facing)
            return;
    }
    if (IsSoftware(type))
        begin_render(renderer, true);
    bool clip = false;
    if (!m_inside)
    {
        const GClippingVolume& volume = renderer.clipping_volume();
        // One corner outside is enough to request clipping. Triangles flagged as inside skip the
        // test and are put unclipped.
        clip = !(volume.contains(m_points[0]) && volume.contains(m_points[1]) &&
                 volume.contains(m_points[2]));
    }
    GRenderablePolygon polygon(3);
    for (int k = 0; k < 3; ++k)
    {
        SurfaceLocalParameters& s = *polygon.at(k);
        s.position = m_points[k];
        s.normal = m_normals[k];
        s.u = float(m_texture_coordinates[k].x);
        s.v = float(m_texture_coordinates[k].y);
    }
    {
        UnitIncrease unit(renderer);
        renderer.putPolygon(polygon, clip, GRenderer::kBothSides);
    }
    if (IsSoftware(type))
        end_render(renderer);
}

// c * c - a * b is minus the square of twice the pixel area. Edges (3, 0) and (0, 2) give 36 and
// pass; (2, 0) and (4, 0) lie on one line, give 0 and are singular. Edge (1, 1) has squared length
// 2, which is not above the limit. The third edge is not measured, and the negated test makes NaN
// singular.
bool RenderableTriangle::singular(GRenderer& renderer)
{
    const GPoint p0 = renderer.getPixel(m_points[0]);
    const GPoint p1 = renderer.getPixel(m_points[1]);
    const GPoint p2 = renderer.getPixel(m_points[2]);
    const float e1x = float(p1.x - p0.x), e1y = float(p1.y - p0.y);
    const float e2x = float(p2.x - p0.x), e2y = float(p2.y - p0.y);
    const float a = e1x * e1x + e1y * e1y;
    const float b = e2x * e2x + e2y * e2y;
    const float c = e1x * e2x + e1y * e2y;
    return !(std::fabs(c * c - a * b) >= kLeastGram && a > kLeastEdge2 && b > kLeastEdge2);
}

void RenderableTriangle::drawAsLines(GRenderer& renderer, RendererType type)
{
    if (type != RendererType::SoftwarePixel)
        return;
    for (int k = 0; k < 3; ++k)
    {
        const int j = (k + 1) % 3;
        const Vector3D points[2] = {m_points[k], m_points[j]};
        const Vector3D normals[2] = {m_normals[k], m_normals[j]};
        const Vector2D coordinates[2] = {m_texture_coordinates[k], m_texture_coordinates[j]};
        RenderableLine line(points, normals, coordinates, kOutlineColor, m_inside);
        Lend lend(line, get_shaders());
        line.draw(renderer, type);
    }
}

void RenderableTriangle::clipAndDraw(GRenderer& renderer, RendererType type)
{
    // Copies, so that clipping does not touch the borrowed arrays.
    Vector3D points[3] = {m_points[0], m_points[1], m_points[2]};
    Vector3D normals[3] = {m_normals[0], m_normals[1], m_normals[2]};
    Vector2D coordinates[3] = {m_texture_coordinates[0], m_texture_coordinates[1],
                               m_texture_coordinates[2]};
    Vertex8DCollection piece(points, normals, coordinates, 3, 1);
    const long n = piece.clipByVolume(renderer.clipping_volume());
    if (n <= 0)
        return;
    // A fan about the centre gives as many triangles as the piece has corners: cutting off one
    // corner leaves four corners and so four triangles.
    const Vertex8D centre = piece.massCenter();
    for (long i = 0; i < n; ++i)
    {
        const Vertex8D* a = piece.at(i);
        const Vertex8D* b = piece.at((i + 1) % n);
        const Vector3D p[3] = {centre.position, a->position, b->position};
        const Vector3D q[3] = {centre.normal, a->normal, b->normal};
        const Vector2D c[3] = {centre.uv, a->uv, b->uv};
        // The fan triangle borrows p, q and c, which live until the end of this pass of the loop.
        RenderableTriangle fan(p, q, c, m_color, m_double_sided, true);
        Lend lend(fan, get_shaders());
        drawAsLines(renderer, type);
        fan.draw(renderer, type);
    }
}
