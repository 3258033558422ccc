/*
 * Draws a fuzzy ellipsoid either as bands of triangles or as seeded random points scattered
 * through its volume, each point put as a splat, a block or a single pixel. draw tests the sphere
 * against the clipping volume, chooses the way and hands the clip answer on to draw_points. There
 * a pass object is initialized first, since that sets the sample count and seeds the generator,
 * and is then asked for samples until the count runs out. The state of a pass lives in that
 * object; the sphere only records the last clip answer.
 */
#include "scene3d/meshes/SoftSphere.h"

#include "base/GException.h"
#include "math/GBox.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lights/LightSource.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <numbers>

G_IMPLEMENT_RTTI(SoftSphere, NonScenicRenderableObject)

const RGB_Color SoftSphere::kBoxColor(200, 120, 120);

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kTwoToMinus31 = 1.0 / 2147483648.0;
// Samples per picture area: the single-precision 0.04 of the count.
constexpr float kSamplesPerPixel = 0.04f;
constexpr double kPixelsMargin = 5;
// Splats of the A-buffer reach two pixels beyond the anti-aliasing factor
// and give half their opacity at the centre.
constexpr int kSplatReach = 2;
constexpr float kSplatOpacity = 0.5f;
constexpr float kPixelCentre2 = 0.25f;

// The tangents are the derivatives of get_pos by u and v, with 2π and π from the inner derivatives
// of φ and θ. dPdu shrinks to about zero at the poles, as sin θ does.
void FillSample(SurfaceLocalParameters& s, const SoftSphere& sphere, double u, double v)
{
    const Axis& a = sphere.get_axes();
    const double phi = 2 * kPi * u, theta = kPi * v;
    const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
    const double r = sphere.get_radius();
    s.position = sphere.get_pos(float(u), float(v));
    s.normal = (s.position - sphere.get_centre()).normalized();
    s.u = float(u);
    s.v = float(v);
    s.dPdu = (a.x * (-st * sp) + a.y * (st * cp)) * (2 * kPi * r);
    s.dPdv = (a.x * (ct * cp) + a.y * (ct * sp) - a.z * st) * (kPi * r);
}
} // namespace

SoftSphere::SoftSphere(Vector3D centre, float radius, long density, Axis axes, long seed)
    : m_axes(axes), m_centre(centre), m_radius(radius), m_density(density), m_seed(seed)
{
    set_mesh_density(16, 8);
}

SoftSphere::~SoftSphere() = default;

void SoftSphere::set_mesh_density(int segments, int bands)
{
    m_segments = segments;
    m_bands = bands;
}

Vector3D SoftSphere::get_pos(float u, float v) const
{
    const double phi = 2 * kPi * u, theta = kPi * v;
    return m_centre + (m_axes.x * (std::sin(theta) * std::cos(phi)) +
                       m_axes.y * (std::sin(theta) * std::sin(phi)) + m_axes.z * std::cos(theta)) *
                          m_radius;
}

GBox SoftSphere::bounding_box()
{
    return GBox(m_centre - (m_axes.x + m_axes.y + m_axes.z) * m_radius, m_axes.x * (2 * m_radius),
                m_axes.y * (2 * m_radius), m_axes.z * (2 * m_radius));
}

void SoftSphere::export_to_3ds(GRenderer& renderer, bool flag1, bool flag2)
{
    const int U = m_segments, V = m_bands;
    GRenderablePolygon triangle(3);
    const auto put = [&](const SurfaceLocalParameters& a, const SurfaceLocalParameters& b,
                         const SurfaceLocalParameters& c)
    {
        triangle.assign_triangle(a, b, c);
        renderer.putPolygon(triangle, flag1, flag2);
    };
    // At b = 1 corners C and D fall together on one pole, at b = V corners A and B on the other,
    // so the triangle without area is left out. 16 segments and 8 bands give 2·16·8 − 2·16 = 224
    // triangles; a single band gives none.
    for (int b = 1; b <= V; ++b)
    {
        if (renderer.interrupted())
            return;
        const double v0 = double(b - 1) / V, v1 = double(b) / V;
        for (int k = 0; k < U; ++k)
        {
            const double u0 = double(k) / U, u1 = double(k + 1) / U;
            SurfaceLocalParameters A, B, C, D;
            FillSample(A, *this, u0, v1);
            FillSample(B, *this, u1, v1);
            FillSample(C, *this, u1, v0);
            FillSample(D, *this, u0, v0);
            if (b != 1)
                put(A, C, D);
            if (b != V)
                put(A, B, C);
        }
    }
}

SoftSphereRenderer* SoftSphere::create_renderer(GRenderer& renderer, RendererType)
{
    return renderer.getIO() ? new SoftSphereRenderer(this, renderer) : nullptr;
}

void SoftSphere::draw(GRenderer& renderer, RendererType type)
{
    const double R = std::max({m_axes.x.length(), m_axes.y.length(), m_axes.z.length()});
    // Without 3D clipping the last recorded answer goes on to the pass; it starts at 1, which
    // makes the pass test each point.
    int clip = m_clipState.load(std::memory_order_relaxed);
    if (renderer.use_3D_clipping())
    {
        clip = renderer.clipping_volume().check_sphere(m_centre, R * m_radius);
        m_clipState.store(clip, std::memory_order_relaxed);
        if (clip == GClippedSphereOutside)
            return;
    }
    if (type == RendererType::BoundingBoxes)
        renderer.putBox(bounding_box(), kBoxColor);
    // A preview density of exactly 1.0 means the mesh; any other value, even a larger one, lets
    // the preview go on to the points.
    const bool preview = type <= RendererType::SoftwareVertex && !renderer.getEvaluator();
    if (!renderer.getIO() || m_asMesh || (preview && m_previewDensity == 1.0))
    {
        const bool software = IsSoftware(type);
        if (software)
            begin_render(renderer, false);
        export_to_3ds(renderer, false, true);
        if (software)
            end_render(renderer);
        return;
    }
    if (type == RendererType::Wireframe)
        return;
    try
    {
        draw_points(renderer, type, clip);
    }
    catch (const GException& e)
    {
        std::cout << e.what() << std::endl;
    }
}

void SoftSphere::draw_points(GRenderer& renderer, RendererType type, int clip)
{
    std::unique_ptr<SoftSphereRenderer> pass(create_renderer(renderer, type));
    if (!pass)
        return;
    const bool software = IsSoftware(type);
    if (software)
        begin_render(renderer, false);
    GRendererEvaluator* evaluator = renderer.getEvaluator();
    SurfaceLocalParameters sample;
    // nextPixel never writes dPdv, so it is set once for the pass.
    sample.dPdv = m_axes.x;
    pass->set_clip_state(clip);
    pass->initialize();
    const bool preview = type <= RendererType::SoftwareVertex && !evaluator;
    // Must follow initialize, which overwrites the count. The fraction is cut off: 201 samples at
    // density 0.5 leave 100.
    pass->set_remaining(int(pass->get_remaining() * (preview ? m_previewDensity : m_finalDensity)));
    int a = 1;
    if (GFilledPolygonRenderer* filled = dynamic_cast<GFilledPolygonRenderer*>(&renderer))
        a = std::max(filled->get_antialiasing(), 1);
    const bool solid = PointsWithoutTransparency();
    const GFieldRenderingInfo& field = renderer.get_field_info();
    const int W = renderer.raster_width(), H = renderer.raster_height();
    auto shade = [&](SurfaceLocalParameters& s, bool opacityRule)
    {
        if (evaluator)
            evaluator->calculate_color(s, renderer);
        // An opacity of 0.6 becomes 1 under a threshold of 0.25 and 0 under 0.7. The threshold is
        // drawn anew for each sample, so points of equal opacity can differ.
        if (opacityRule && solid)
            s.output.opacity = s.output.opacity > pass->get_threshold() ? 1.0f : 0.0f;
    };
    if (renderer.getIO()->HasABuffer())
    {
        // A splat covers many pixels, so fewer samples are needed: with a = 1, g is 4 and 200
        // samples become 50.
        const int g = (a + 1) * (a + 1);
        pass->set_remaining(pass->get_remaining() / g);
        while (pass->nextPixel(sample))
        {
            shade(sample, false);
            const float opacity = sample.output.opacity;
            // The pixel is the screen position with its fraction cut off, up to one pixel short of
            // it; a reach of a + 2 makes up for that, so the square holds the whole disc.
            const int reach = a + kSplatReach;
            for (int y = pass->pixel_y() - reach; y <= pass->pixel_y() + reach; ++y)
                for (int x = pass->pixel_x() - reach; x <= pass->pixel_x() + reach; ++x)
                {
                    if (x < 0 || y < 0 || x >= W || y >= H || !field.row_in_field(y))
                        continue;
                    const double dy = y - pass->screen_y(), dx = x - pass->screen_x();
                    // Squared distance from the exact screen position, less a quarter so that all
                    // within half a pixel counts as the centre. With a = 1 and a squared distance
                    // of 2.25, d2 is 2 and the pixel gets (1 − 2/4) · 0.5, a quarter of the
                    // sample's opacity.
                    const float d2 = std::max(float(dy * dy + dx * dx) - kPixelCentre2, 0.0f);
                    if (d2 > float(g))
                        continue;
                    SurfaceOutputParameters out = sample.output;
                    out.x = x;
                    out.y = y;
                    out.opacity = (1 - d2 / float(g)) * opacity * kSplatOpacity;
                    renderer.putPoint(out);
                }
        }
    }
    else if (a > 1)
    {
        // Each sample fills a block of a x a pixels: with a = 3, 900 samples become 100.
        pass->set_remaining(pass->get_remaining() / (a * a));
        while (pass->nextPixel(sample))
        {
            shade(sample, true);
            for (int y = pass->pixel_y(); y < pass->pixel_y() + a; ++y)
                for (int x = pass->pixel_x(); x < pass->pixel_x() + a; ++x)
                    if (field.row_in_field(y))
                    {
                        SurfaceOutputParameters out = sample.output;
                        out.x = x;
                        out.y = y;
                        renderer.putPoint(out);
                    }
        }
    }
    else
    {
        while (pass->nextPixel(sample))
        {
            // Rows outside the field are dropped before shading, which saves the evaluator's work;
            // the sample still counts as used.
            if (!field.row_in_field(pass->pixel_y()))
                continue;
            shade(sample, true);
            renderer.putPoint(sample.output);
        }
    }
    if (software)
        end_render(renderer);
}

// ---------------------------------------------------------------- pass

SoftSphereRenderer::SoftSphereRenderer(SoftSphere* sphere, GRenderer& renderer)
    : m_sphere(sphere), m_renderer(&renderer)
{
}

double SoftSphereRenderer::rand()
{
    // The state as a signed 32-bit number times 2^-31 lies in [−1, 1), not in [0, 1); the callers'
    // formulas must allow for that.
    m_state = int32_t(Math::RandomStep(m_state));
    return double(m_state) * kTwoToMinus31;
}

void SoftSphereRenderer::initialize()
{
    const GRect screen = m_renderer->onScreenRect(m_sphere->bounding_box());
    m_width = m_renderer->raster_width();
    m_height = m_renderer->raster_height();
    // An empty rectangle counts as area 0, and the margin still gives one sample at density 1: 5 ·
    // 0.5 · 0.04 = 0.1, rounded up. A rectangle of 100 x 100 gives 200.1, so 201.
    const double area = double(std::max(screen.w, 0)) * double(std::max(screen.h, 0));
    const double count = std::ceil((area + kPixelsMargin) * 0.5 * double(m_sphere->get_density()) *
                                   double(kSamplesPerPixel));
    // Multiplied in 64 bits so that a large raster does not overflow; 1920 x 1080 gives 1036800.
    // The cap also replaces a negative count.
    const int cap = int((long long)m_width * m_height / 2);
    m_remaining = count < 0 || count > double(cap) ? cap : int(count);
    const Axis& a = m_sphere->get_axes();
    m_unitX = a.x.normalized();
    m_unitY = a.y.normalized();
    m_unitZ = a.z.normalized();
    m_state = int32_t(m_sphere->get_seed());
}

bool SoftSphereRenderer::nextPixel(SurfaceLocalParameters& sample)
{
    const Axis& a = m_sphere->get_axes();
    bool visible;
    do
    {
        // Four draws per try in a fixed order: threshold, radius, v, u. Another order or an extra
        // draw would change the cloud of every seed.
        m_threshold = rand();
        m_radial = (rand() + 1) * 0.5;
        const double t = rand(), s = rand();
        sample.u = float(s);
        sample.v = float(t);
        // θ runs over [−3π/2, π/2) and φ over [−2π, 2π). The poles lie on X here, not on Z as in
        // get_pos: t = 0.5 and s = 0.25 give θ = 0, φ = π/2 and the direction Z.
        m_theta = t * kPi - kPi / 2;
        m_phi = s * 2 * kPi;
        m_sinTheta = std::sin(m_theta);
        m_cosTheta = std::cos(m_theta);
        m_sinPhi = std::sin(m_phi);
        m_cosPhi = std::cos(m_phi);
        const Vector3D w =
            a.x * m_sinTheta + a.y * (m_cosTheta * m_cosPhi) + a.z * (m_cosTheta * m_sinPhi);
        sample.position = m_sphere->get_centre() + w * (m_sphere->get_radius() * m_radial);
        sample.dPdu = a.y * (m_cosTheta * m_sinPhi) + a.z * (m_cosTheta * m_cosPhi);
        // Tries that miss the picture count too, so the loop ends even when no point of the sphere
        // can be seen.
        --m_remaining;
        visible = pixelVisible(sample);
    } while (!visible && m_remaining > 0);
    if (m_remaining < 1)
        return false;
    fillShaderGlobals(sample);
    return true;
}

bool SoftSphereRenderer::pixelVisible(SurfaceLocalParameters& sample)
{
    if (m_clip != GClippedSphereInside && !m_renderer->clipping_volume().contains(sample.position))
        return false;
    const Vector2D p = m_renderer->getPoint(sample.position);
    m_screenX = p.x;
    m_screenY = p.y;
    // Written as a negation so that a NaN coordinate is refused too; the casts below then get
    // values within the raster.
    if (!(p.x >= 0 && p.y >= 0 && p.x < m_width && p.y < m_height))
        return false;
    m_pixelX = int(p.x);
    m_pixelY = int(p.y);
    sample.output.depth = float(m_renderer->getDepth(sample.position));
    return true;
}

void SoftSphereRenderer::fillShaderGlobals(SurfaceLocalParameters& sample)
{
    sample.output.x = m_pixelX;
    sample.output.y = m_pixelY;
    sample.output.opacity = 1.0f;
    // Unit axes, unlike the stretched ones behind the position, so with perpendicular axes the
    // normal has length 1 whatever the ellipsoid's proportions.
    sample.normal = m_unitX * m_sinTheta + m_unitY * (m_cosTheta * m_cosPhi) +
                    m_unitZ * (m_cosTheta * m_sinPhi);
}

void SoftSphere::BestSpherePreview(Projector& projector)
{
    if (ShadingLight::getCount() == 0)
        return;
    const Vector3D d = LightSource::at(0)->direction_to_light(m_centre);
    if (d.length() < 1e-12)
        return;
    // The eye turned from the light by a third of a half turn about y and x.
    constexpr double kTurn = std::numbers::pi / 3;
    const Matrix3D M =
        Matrix3D::rot(Vector3D(0, 1, 0), kTurn) * Matrix3D::rot(Vector3D(1, 0, 0), kTurn);
    const Vector3D V = M * d.normalized();
    // The product of two vectors is their cross product, so U is at right angles to both the view
    // and the light.
    const Vector3D U = ((-V) * d).normalized();
    CameraParameters_Info info = projector.getCameraInfo();
    info.position = V;
    info.normal = -V;
    info.up = U;
    info.height = 0.1f;
    info.angle = 0.0f;
    projector.setCameraInfo(info);
    // The axes are replaced, not turned in place: x becomes the view direction and y the camera's
    // up, and any earlier stretch of the sphere is lost.
    m_axes.x = -V;
    m_axes.y = U;
    m_axes.z = m_axes.x * m_axes.y;
}
