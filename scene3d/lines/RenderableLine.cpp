/*
 * Draws a two-point line segment by the route that suits the renderer. draw() picks the route from
 * the renderer type, the presence of an output, the line's width and the presence of an A-buffer.
 * The software routes walk pixels or emit polygons between begin_render() and end_render(), while
 * the OpenGL route computes a single colour for the segment and leaves the drawing to the
 * renderer. Without an output the line is exported as a thin quadrilateral, with UnitIncrease
 * holding the renderer's increase at 1 meanwhile.
 */
#include "scene3d/lines/RenderableLine.h"

#include "math/GClippingVolume.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lines/LineRenderer.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/ShadingLight.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
/// Widths of a wide line in pixels at its ends, as shares of its width.
constexpr double kStartWidth = 2.0;
constexpr double kEndWidth = 0.3;
/// Coverage below this is not shaded.
constexpr float kLeastCoverage = 0.001f;
/// Half the thickness of an exported line, as a share of its length.
constexpr double kExportThickness = 0.05;

/// Whether the sample's row is drawn in the renderer's fields.
bool InField(GRenderer& renderer, const SurfaceLocalParameters& s)
{
    return renderer.get_field_info().row_in_field(s.output.y);
}

void Corner(SurfaceLocalParameters& s, const Vector3D& point, const Vector3D& normal,
            const Vector2D& uv)
{
    // Clears the whole record first, because draw_triangles() fills the same polygon twice. Fields
    // not listed here must be set after this call.
    s = SurfaceLocalParameters();
    s.position = point;
    s.normal = normal;
    s.u = float(uv.x);
    s.v = float(uv.y);
}
} // namespace

// The old increase is saved in the initialiser list, before the body overwrites it. The renderer
// must outlive this object.
UnitIncrease::UnitIncrease(GRenderer& renderer)
    : m_renderer(renderer), m_kept(renderer.get_increase())
{
    renderer.set_increase(1.0);
}

UnitIncrease::~UnitIncrease()
{
    // Running in the destructor, this also restores the value when drawing is left by an
    // exception.
    m_renderer.set_increase(m_kept);
}

// Entries 0 and 1 of each array describe the two ends of the segment. With inside set, the drawing
// routes skip their clipping.
RenderableLine::RenderableLine(const Vector3D* points, const Vector3D* normals,
                               const Vector2D* texture_coordinates, const RGB_Color& color,
                               bool inside)
    : m_points(points), m_normals(normals), m_texture_coordinates(texture_coordinates),
      m_color(color), m_inside(inside)
{
}

// Lists its members by hand, so a new field has to be added here or copies will miss it.
RenderableLine::RenderableLine(const RenderableLine& other)
    : NonScenicRenderableObject(other), m_points(other.m_points), m_normals(other.m_normals),
      m_texture_coordinates(other.m_texture_coordinates), m_color(other.m_color),
      m_inside(other.m_inside), m_width(other.m_width)
{
}

RenderableLine::~RenderableLine() = default;

void RenderableLine::draw(GRenderer& renderer, RendererType type)
{
    if (type == RendererType::Wireframe)
    {
        renderer.putLine(m_points[0], m_points[1], m_color);
        return;
    }
    const bool shaded = IsSoftware(type);
    if (shaded)
        begin_render(renderer, 0);
    // The order of the tests matters: a null output must be caught before HasABuffer() is called
    // on it, and OpenGL is tested before the width so that lines of zero width also go to
    // draw_flat().
    GRendererInputOutput* io = renderer.getIO();
    if (!io)
        export_to_3ds(renderer);
    else if (type == RendererType::OpenGL)
        draw_flat(renderer);
    else if (m_width == 0.0)
        draw_pixels(renderer);
    else if (!io->HasABuffer())
        draw_triangles(renderer);
    else
        draw_band(renderer);
    if (shaded)
        end_render(renderer);
}

void RenderableLine::gl_draw(GRenderer& renderer)
{
    renderer.putLine(m_points[0], m_points[1], m_color);
}

// The caller owns the result and must accept null, which is returned when the walker reports
// failure or the renderer has no output.
LineRenderer* RenderableLine::create_renderer(GRenderer& renderer, RendererType)
{
    auto walker = std::make_unique<LineRenderer>(m_points, m_normals, m_texture_coordinates,
                                                 renderer, m_inside);
    if (!walker->ok() || !renderer.getIO())
        return nullptr;
    return walker.release();
}

void RenderableLine::draw_pixels(GRenderer& renderer)
{
    std::unique_ptr<LineRenderer> walker(create_renderer(renderer, RendererType::SoftwarePixel));
    if (!walker)
        return;
    walker->initialize();
    // A reference to the walker's own sample, which each nextPixel() refills; initialize() has to
    // come before the first step.
    SurfaceLocalParameters& s = walker->sample();
    while (walker->nextPixel())
    {
        if (!InField(renderer, s))
            continue;
        // A line has no surface to take a geometric normal from, so the interpolated one stands
        // in.
        s.geometric_normal = s.normal;
        renderer.putPixel(s, false);
    }
}

void RenderableLine::draw_triangles(GRenderer& renderer)
{
    // The width here is a share of the segment's length: length 10 and m_width 0.05 move the far
    // edge 0.5 along the normals, which are normalised so that their own length has no effect.
    const double w = (m_points[0] - m_points[1]).length() * m_width;
    const Vector3D q[2] = {m_points[0] + m_normals[0].normalized() * w,
                           m_points[1] + m_normals[1].normalized() * w};
    // A: point 0, point 1, Q1; B: point 0, Q0, point 1.
    const Vector3D* corners[2][3] = {{&m_points[0], &m_points[1], &q[1]},
                                     {&m_points[0], &q[0], &m_points[1]}};
    // For each corner, the end whose normal and texture coordinate it takes; Q0 and Q1 share those
    // of points 0 and 1.
    const int ends[2][3] = {{0, 1, 1}, {0, 0, 1}};
    GRenderablePolygon polygon(3);
    for (int p = 0; p < 2; ++p)
    {
        // Set again for each triangle, since the polygon has been through putPolygon() by the
        // second round.
        polygon.setCount(3);
        for (int k = 0; k < 3; ++k)
        {
            SurfaceLocalParameters& s = *polygon.at(k);
            const int end = ends[p][k];
            Corner(s, *corners[p][k], m_normals[end], m_texture_coordinates[end]);
            // Must come after Corner(), which resets the sample.
            s.dPdu = s.dPdv = Vector3D(0, 0, 1);
        }
        renderer.putPolygon(polygon, !m_inside, GRenderer::kBothSides);
    }
}

void RenderableLine::draw_band(GRenderer& renderer)
{
    WideLineRenderer walker(m_points, m_normals, m_texture_coordinates, renderer, m_inside,
                            float(kStartWidth * m_width), float(kEndWidth * m_width));
    if (!walker.ok())
        return;
    walker.initialize();
    GRendererInputOutput* io = renderer.getIO();
    GRendererEvaluator* evaluator = renderer.getEvaluator();
    SurfaceLocalParameters& s = walker.sample();
    while (walker.nextPixel())
    {
        if (!InField(renderer, s))
            continue;
        s.geometric_normal = s.normal;
        // Taken before shading, because the evaluator works on the same sample and the fragment is
        // to carry the coverage of the line itself.
        const float coverage = s.output.opacity;
        if (coverage < kLeastCoverage)
            continue;
        if (evaluator)
            evaluator->calculate_color(s, renderer);
        // Stops a not-a-number coverage, which passes the test above because every comparison with
        // it is false.
        if (!(coverage > 0.0f))
            continue;
        A_Buffer* buffer = io->getABuffer();
        if (!buffer)
        {
            renderer.putPixel(s, false);
            continue;
        }
        // The sample's pixel is relative to this output, so its origin is added to find the place
        // in the buffer: x 5 with origin 100 goes to 105. When no fragment is obtained, the pixel
        // is left out.
        if (ABV_adh* e = ABV_adh::create(buffer->getPMR(), s.output.depth, coverage, s.output.color,
                                         kSurfaceId))
            buffer->PutABV(s.output.x + io->get_origin().x, s.output.y + io->get_origin().y, e);
    }
}

void RenderableLine::draw_flat(GRenderer& renderer)
{
    float w0 = float(kStartWidth * m_width), w1 = float(kEndWidth * m_width);
    float opacity = 1.0f;
    // Computed before clipping, so the colour does not change with the part of the line in view.
    // The call also sets opacity, which selects the branch below.
    const GFColor color =
        calculate_color_at(renderer, m_points[1], m_normals[1],
                           (m_texture_coordinates[0] + m_texture_coordinates[1]) * 0.5, opacity);
    Vector3D a = m_points[0], b = m_points[1];
    if (!m_inside)
    {
        double t0 = 0.0, t1 = 1.0;
        if (renderer.clipping_volume().clip_segment(a, b, t0, t1) == GClippedSegmentOutside)
            return;
        // Both new widths need the original pair, and w0 is overwritten first. Widths 2.0 and 0.3
        // clipped to t0 = 0.5 and t1 = 1 become 1.15 and 0.3.
        const float w0_given = w0, w1_given = w1;
        w0 = w0_given + (w1_given - w0_given) * float(t0);
        w1 = w0_given + (w1_given - w0_given) * float(t1);
    }
    GRendererInputOutput* io = renderer.getIO();
    if (io && io->HasABuffer())
    {
        // Clipped above already. The ends go in raster coordinates rounded
        // as in the whole picture, so that the strips of one picture draw
        // what a single renderer draws.
        const GPoint o = renderer.get_origin_in_full_viewport(GRenderer::FullViewport);
        auto raster = [&](const Vector3D& p, float& x, float& y)
        {
            const Vector2D q = renderer.getPoint(p);
            x = float(q.x + o.x) - float(o.x); // exact: o is whole
            y = float(q.y + o.y) - float(o.y);
        };
        float xa, ya, xb, yb;
        raster(a, xa, ya);
        raster(b, xb, yb);
        renderer.putAALine(xa, ya, float(renderer.getDepth(a)), xb, yb, float(renderer.getDepth(b)),
                           w0, w1, color, opacity);
    }
    else if (opacity > 0.999999f && opacity < 1.000001f)
        renderer.putLine(a, b, RGB_Color(color));
    else
    {
        // The colour is already weighted by the opacity, and the fourth component holds
        // transparency: opacity 0.25 gives 191, full opacity 0.
        const RGB_Color rgb(color * opacity);
        const int clear = int(std::clamp((1.0f - opacity) * 255.0f, 0.0f, 255.0f));
        renderer.putLine(a, b, RGBA_Color(rgb.red, rgb.green, rgb.blue, (unsigned char)clear));
    }
}

GFColor RenderableLine::calculate_color_at(GRenderer& renderer, Vector3D point, Vector3D normal,
                                           Vector2D texture_coordinate, float& opacity)
{
    SurfaceLocalParameters s;
    s.eye_direction = renderer.fromLocalPointToEye(point);
    const GPoint pixel = renderer.getPixel(point);
    s.output.x = pixel.x;
    s.output.y = pixel.y;
    s.output.depth = float(renderer.getDepth(point));
    s.position = point;
    s.normal = normal;
    s.u = float(texture_coordinate.x);
    s.v = float(texture_coordinate.y);
    // Colour and opacity start as the line's own, so without a shader the function returns them
    // unchanged.
    s.output.color = GFColor(m_color);
    s.output.opacity = 1.0f;
    if (Shader* shader = get_shaders())
    {
        // Seen through a view of this renderer: the lights themselves are
        // shared by every rendering thread and stay as they are.
        ShadingLight::AllVisibleView all(renderer);
        shader->apply(s, renderer, true);
    }
    opacity = s.output.opacity;
    return s.output.color;
}

void RenderableLine::export_to_3ds(GRenderer& renderer)
{
    const double length = (m_points[1] - m_points[0]).length();
    // Half the thickness, along the normal of point 0 at both ends so that the sides stay
    // parallel. With a unit normal and length 10 the offset is 0.5 and the strip is 1 thick.
    const Vector3D o = m_normals[0] * (kExportThickness * length);
    GRenderablePolygon polygon(4);
    // The corners run round the strip, out along one side and back along the other; another order
    // would make the outline cross itself.
    Corner(*polygon.at(0), m_points[0] - o, m_normals[0], m_texture_coordinates[0]);
    Corner(*polygon.at(1), m_points[0] + o, m_normals[0], m_texture_coordinates[0]);
    Corner(*polygon.at(2), m_points[1] + o, m_normals[1], m_texture_coordinates[1]);
    Corner(*polygon.at(3), m_points[1] - o, m_normals[1], m_texture_coordinates[1]);
    SetShaders(renderer, get_shaders());
    // Has to stay alive until putPolygon() returns, as the increase goes back to its old value
    // when it is destroyed.
    UnitIncrease unit(renderer);
    renderer.putPolygon(polygon, GRenderer::kClipToView, GRenderer::kBothSides);
}
