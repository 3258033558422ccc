// The drawing of a cloud: its puffs level by level as soft ellipsoids, each
// with a copy of the cloud's shader, or its root puffs as boxes and wire
// spheres in previews.
#include "plugins/Cloudform/CloudEllipsoid.h"
#include "plugins/Cloudform/CloudformModule.h"
#include "plugins/Cloudform/CloudformResource.h"
#include "plugins/Cloudform/CloudsShader.h"
#include "plugins/Cloudform/G3DCloud.h"

#include "base/GString.h"
#include "gui/dialogs/MsgBox.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "scene3d/shaders/Shader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

// Turns a cloud into a list of puffs and renders them one at a time through short-lived
// ellipsoids. G3DCloud::draw grows the puffs, orders them and fixes the height range for the
// contrast; draw_ellipsoids walks the list pass by pass, and draw_ellipsoid places one
// CloudEllipsoid, gives it a shader copy and lets it draw itself. What must outlast a puff sits in
// a CloudCoverage in the renderer's local storage, next to one process-wide count of renderings.
// An ellipsoid's coverage is valid only between start_coverage and stop_coverage, and the
// renderer's local matrix must be set before the ellipsoid draws.
G_IMPLEMENT_RTTI(CloudEllipsoid, SoftSphere)

/// What one renderer keeps for the puffs it draws: a stamp per pixel (the
/// pixel was coloured for the puff of that stamp) and the rendering in which
/// it last brightened its picture.
struct CloudCoverage : GRendererLocalStorageItem
{
    // Stored row by row. The value 0 means that no puff has coloured the pixel yet, which is why
    // start_coverage never hands out 0 as a stamp.
    std::vector<uint32_t> stamps;
    /// The pixels of the puff being drawn and the depths they held.
    std::vector<std::pair<size_t, float>> kept_depths;
    uint32_t last_stamp = 0;
    // The largest value differs from the counter's initial 0, so the first brightening also
    // happens when CloudformRenderingStarted has not been called yet.
    uint64_t brightened_in = std::numeric_limits<uint64_t>::max();
};

namespace
{
/// The passes of a software rendering: levels 0, 2, 3, then 1.
constexpr std::array<int, 4> kCloudPassOrder = {0, 2, 3, 1};
/// A colour brightened halfway to white.
constexpr float kCloudWhitening = 0.5f;
/// The clipping test keeps puffs whose tenfold sphere is partly inside.
constexpr double kCloudClipReach = 10.0;

std::atomic<uint64_t> gCloudRenderings{0};

const GRenderer::LocalStorageIndex& CloudCoverageSlot()
{
    // A function-local static is built at first use and only once, even when several threads
    // arrive together.
    static const GRenderer::LocalStorageIndex slot;
    return slot;
}

CloudCoverage& CloudCoverageOf(GRenderer& renderer)
{
    // The first puff drawn through a renderer creates the item and later puffs find it again, so
    // the stamp buffer is reused. The cast relies on this slot holding nothing but a
    // CloudCoverage.
    auto* item = static_cast<CloudCoverage*>(CloudCoverageSlot().get(renderer));
    if (!item)
    {
        item = new CloudCoverage;
        CloudCoverageSlot().set(renderer, item);
    }
    return *item;
}

/// The geodesic sphere of the wire drawings: directions rounded to one
/// decimal and the 80 triangles between them.
struct CloudWireSphere
{
    std::vector<Vector3D> directions;
    std::vector<std::array<int, 3>> triangles;

    CloudWireSphere()
    {
        // The icosahedron: the poles and two rings of five, turned by 36
        // degrees against each other.
        const double z = 1 / std::sqrt(5.0), ring = 2 / std::sqrt(5.0);
        // The face table below depends on this vertex order: 0 is the top pole, 1 to 5 the upper
        // ring, 6 to 10 the lower ring and 11 the bottom pole. With z about 0.447 and ring about
        // 0.894, z² + ring² is 1, so the vertices lie on the unit sphere.
        std::vector<Vector3D> v = {Vector3D(0, 0, 1)};
        for (int k = 0; k < 5; ++k)
        {
            const double a = 2 * std::numbers::pi * k / 5;
            v.emplace_back(ring * std::cos(a), ring * std::sin(a), z);
        }
        for (int k = 0; k < 5; ++k)
        {
            const double a = 2 * std::numbers::pi * (k + 0.5) / 5;
            v.emplace_back(ring * std::cos(a), ring * std::sin(a), -z);
        }
        v.emplace_back(0, 0, -1);
        std::vector<std::array<int, 3>> faces;
        for (int k = 0; k < 5; ++k)
        {
            // The modulo closes the rings: for k = 4, u0 is 5 and u1 wraps to 1, while l0 is 10
            // and l1 wraps to 6. Four faces per step make the 20 of the icosahedron.
            const int u0 = 1 + k, u1 = 1 + (k + 1) % 5, l0 = 6 + k, l1 = 6 + (k + 1) % 5;
            faces.push_back({0, u0, u1});
            faces.push_back({u0, l0, u1});
            faces.push_back({u1, l0, l1});
            faces.push_back({11, l1, l0});
        }
        std::map<std::pair<int, int>, int> middles;
        auto middle = [&](int a, int b)
        {
            // The smaller index comes first, so the two faces sharing an edge find the same
            // middle. That keeps the 30 edges at 30 new vertices, 42 with the first 12, instead of
            // 60 new ones.
            const auto key = std::minmax(a, b);
            const auto found = middles.find(key);
            if (found != middles.end())
                return found->second;
            v.push_back((v[size_t(a)] + v[size_t(b)]).normalized());
            return middles[key] = int(v.size()) - 1;
        };
        for (const auto& f : faces)
        {
            const int ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            triangles.push_back({f[0], ab, ca});
            triangles.push_back({ab, f[1], bc});
            triangles.push_back({ca, bc, f[2]});
            triangles.push_back({ab, bc, ca});
        }
        // Rounding comes last, so that the middles are computed from exact directions. The results
        // are no longer quite unit vectors: (0.894, 0, 0.447) becomes (0.9, 0, 0.4), of length
        // about 0.985.
        for (Vector3D& d : v)
            d = Vector3D(std::round(d.x * 10) / 10, std::round(d.y * 10) / 10,
                         std::round(d.z * 10) / 10);
        directions = std::move(v);
    }
};

/// Every pixel of the renderer's raster halfway to white, from the last row
/// and column to the first.
void CloudBrightenRaster(GRenderer& renderer)
{
    for (long y = renderer.raster_height() - 1; y >= 0; --y)
        for (long x = renderer.raster_width() - 1; x >= 0; --x)
        {
            const GFColor c(renderer.getOldColor(x, y));
            // A channel of 0.2 becomes 0.2 * 0.5 + 0.5 = 0.6, and a channel of 1 stays 1.
            // Repeating this would wash the picture out further, hence the once-per-rendering
            // check in the caller.
            renderer.putColor(x, y, RGB_Color(c * kCloudWhitening + kCloudWhitening));
        }
    renderer.update_view();
}

/// The clouds shader among the first of a root shader's list.
CloudsShader* CloudsShaderOf(Shader* root)
{
    if (!root)
        return nullptr;
    // The root itself is tried first, then only its first child. A null result is normal for a
    // cloud with another shader, and the caller then leaves the contrast alone.
    if (auto* s = static_cast<CloudsShader*>(root->cast_to_(CloudsShader::gTypeInfo_)))
        return s;
    if (root->getCount() == 0)
        return nullptr;
    return static_cast<CloudsShader*>(root->at(0)->cast_to_(CloudsShader::gTypeInfo_));
}
} // namespace

void CloudformRenderingStarted()
{
    // Relaxed order is enough because the number is only compared for equality and guards no other
    // data.
    gCloudRenderings.fetch_add(1, std::memory_order_relaxed);
}

// ------------------------------------------------------------ ellipsoid

CloudEllipsoid::CloudEllipsoid(GRenderer& renderer, G3DCloud* cloud, double radius, uint8_t pass)
    : SoftSphere(Vector3D(0, 0, 0), float(radius), kSphereDensity, Axis(), kSphereSeed),
      m_pass(pass), m_cloud(cloud), m_renderer(&renderer)
{
    set_as_mesh(true);
}

CloudEllipsoid::~CloudEllipsoid() = default;

bool CloudEllipsoid::covered(long x, long y) const
{
    if (!m_coverage || x < 0 || y < 0 || x >= m_renderer->raster_width() ||
        y >= m_renderer->raster_height())
        return false;
    const size_t i = size_t(y) * size_t(m_renderer->raster_width()) + size_t(x);
    return i < m_coverage->stamps.size() && m_coverage->stamps[i] == m_stamp;
}

void CloudEllipsoid::cover(long x, long y, float depth)
{
    if (!m_coverage || x < 0 || y < 0 || x >= m_renderer->raster_width() ||
        y >= m_renderer->raster_height())
        return;
    const size_t i = size_t(y) * size_t(m_renderer->raster_width()) + size_t(x);
    // Only the first call for a pixel gets through, so the depth kept is the one from before this
    // puff. A second entry would put back a depth that the puff's own mesh may have written.
    if (i < m_coverage->stamps.size() && m_coverage->stamps[i] != m_stamp)
    {
        m_coverage->stamps[i] = m_stamp;
        m_coverage->kept_depths.emplace_back(i, depth);
    }
}

void CloudEllipsoid::draw(GRenderer& renderer, RendererType type)
{
    const Axis& a = get_axes();
    // The longest axis decides: axis lengths 1, 2 and 1 with radius 3 give a reach of 6, and the
    // clipping test then uses a sphere of radius 60.
    const double reach = std::max({a.x.length(), a.y.length(), a.z.length()}) * get_radius();
    const GBox box = bounding_box();
    if (renderer.use_3D_clipping() &&
        renderer.clipping_volume().check_sphere(box.getCenter(), reach * kCloudClipReach) ==
            GClippedSphereOutside)
        return;
    switch (type)
    {
    case RendererType::BoundingBoxes:
    case RendererType::Skeleton:
        renderer.putBox(box);
        return;
    case RendererType::Wireframe:
        draw_wire_sphere(renderer, get_centre(), float(get_radius()));
        return;
    case RendererType::OpenGL:
    case RendererType::SoftwareVertex:
        return;
    default:
        break;
    }
    // The preview types have returned by now, so only software drawings take a stamp. From here on
    // the function must reach stop_coverage.
    start_coverage();
    // A parallel view has no eye point that could be inside, so it takes the mesh path.
    const bool eyeInside = renderer.isPerspective() &&
                           (renderer.focusLocalPoint() - box.getCenter()).length() < get_radius();
    if (!eyeInside || type != RendererType::SoftwarePixel)
    {
        set_mesh_density(kMeshSegments, kMeshBands);
        begin_render(renderer, false);
        // Taken while m_edge_view_kept is still false, since edge_view would otherwise return the
        // stored copy. Setting the flag next spares the shader a fresh computation per sample;
        // clearing it after the export stops later calls from seeing an outdated view.
        m_edge_view = edge_view(renderer);
        m_edge_view_kept = true;
        export_to_3ds(renderer, false, true);
        m_edge_view_kept = false;
        end_render(renderer);
        GRendererInputOutput* io = renderer.getIO();
        if (io && !io->HasABuffer())
        {
            // Splits the index back into column and row: with a width of 640, i = 1285 gives x = 5
            // and y = 2. A raster of width 0 keeps no depths, so the division is not reached.
            const size_t w = size_t(renderer.raster_width());
            for (const auto& [i, depth] : m_coverage->kept_depths)
                renderer.putDepth(long(i % w), long(i / w), depth);
        }
    }
    else
    {
        const uint64_t rendering = gCloudRenderings.load(std::memory_order_relaxed);
        // The mark is kept per renderer, so several puffs around the eye brighten this renderer's
        // raster once, not once per puff.
        if (m_coverage->brightened_in != rendering)
        {
            m_coverage->brightened_in = rendering;
            CloudBrightenRaster(renderer);
        }
    }
    stop_coverage();
}

CloudEdgeView CloudEllipsoid::edge_view(GRenderer& renderer) const
{
    if (m_edge_view_kept && &renderer == m_renderer)
        return m_edge_view;
    CloudEdgeView view;
    view.perspective = renderer.isPerspective();
    view.eye = view.perspective ? renderer.focusLocalPoint() : renderer.getCenter();
    view.parallel = -renderer.getDir();
    view.centre = get_centre();
    view.radius = get_radius();
    view.centre_to_eye = renderer.fromLocalPointToEye(view.centre);
    view.distance = (view.eye - view.centre).length();
    return view;
}

void CloudEllipsoid::start_coverage()
{
    CloudCoverage& coverage = CloudCoverageOf(*m_renderer);
    const size_t pixels = size_t(std::max(m_renderer->raster_width(), 0)) *
                          size_t(std::max(m_renderer->raster_height(), 0));
    // A changed pixel count resets the stamps to 0, while the stamp counter simply runs on.
    if (coverage.stamps.size() != pixels)
        coverage.stamps.assign(pixels, 0);
    // Without the refill, a pixel last stamped long ago could match a reused number and count as
    // already coloured. Restarting at 1 keeps 0 free for untouched pixels.
    if (++coverage.last_stamp == 0) // after 2^32 puffs every old stamp goes
    {
        std::fill(coverage.stamps.begin(), coverage.stamps.end(), 0);
        coverage.last_stamp = 1;
    }
    coverage.kept_depths.clear();
    m_coverage = &coverage;
    m_stamp = coverage.last_stamp;
}

void draw_wire_sphere(GRenderer& renderer, const Vector3D& centre, float radius)
{
    // Built on the first call and shared afterwards. The loops below emit 80 * 3 = 240 lines per
    // puff.
    static const CloudWireSphere sphere;
    for (const auto& t : sphere.triangles)
        for (int k = 0; k < 3; ++k)
            renderer.putLine(centre + sphere.directions[size_t(t[size_t(k)])] * radius,
                             centre + sphere.directions[size_t(t[size_t((k + 1) % 3)])] * radius);
}

// ---------------------------------------------------------------- cloud

void G3DCloud::draw(GRenderer& renderer, RendererType type)
{
    if (type == RendererType::Skeleton)
    {
        renderer.putBox(bounding_box());
        return;
    }
    // The drift goes into the drawing matrix alone; the plain local matrix is what the renderer
    // gets back at the end.
    const Matrix3D local = renderer.fromLocalToWorld().forward();
    const Matrix3D drawing = Matrix3D::shift(drift_offset()) * local;
    GBox box = bounding_box();
    box.modify(local);
    // The vertical spread narrows or widens the range around the box centre: a height of 10, a
    // spread of 0.8 and a centre at 100 give a bottom of 96 and a top of 104.
    const double half = box.getZlen() * m_spread_z * 0.5;
    const double bottom = box.getCenter().z - half, top = box.getCenter().z + half;
    // The order holds pointers into this container, so it must be fully grown before the first
    // address is taken and stay unchanged until drawing ends.
    CloudPuffs puffs;
    CloudPuffOrder order;
    if (type < RendererType::SoftwarePixel)
    {
        // Previews draw the roots alone; the stored details stay untouched
        // for the other threads that draw this cloud.
        grow_puffs(puffs, 0);
        for (const CloudPuff& p : puffs)
            order.push_back(&p);
        draw_ellipsoids(renderer, type, drawing, order, bottom, top);
    }
    else
    {
        build_ellipsoids(&renderer, puffs);
        // Depths are read before any puff is drawn, because draw_ellipsoid replaces the renderer's
        // local matrix.
        std::vector<std::pair<double, const CloudPuff*>> byDepth;
        byDepth.reserve(puffs.size());
        for (const CloudPuff& p : puffs)
            byDepth.emplace_back(renderer.getDepth(p.centre), &p);
        // Greatest depth first; puffs of equal depth keep the order in which they were built, so
        // the result is repeatable.
        std::stable_sort(byDepth.begin(), byDepth.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& p : byDepth)
            order.push_back(p.second);
        auto* materials = static_cast<ShaderRendererEvaluator*>(
            renderer.getEvaluator()
                ? renderer.getEvaluator()->cast_to_(ShaderRendererEvaluator::gTypeInfo_)
                : nullptr);
        // The evaluator's setting is remembered and switched off only for the puffs. An
        // interrupted drawing returns normally from draw_ellipsoids, so the setting is restored
        // then too.
        const bool withGlobals = materials && materials->get_WithGlobals();
        if (materials)
            materials->set_WithGlobals(false);
        draw_ellipsoids(renderer, type, drawing, order, bottom, top);
        if (materials)
            materials->set_WithGlobals(withGlobals);
    }
    // Each drawn puff leaves its own matrix in the renderer, so the cloud's is put back for
    // whatever is drawn next.
    renderer.setLocalCSMatrix(local);
}

void G3DCloud::draw_ellipsoids(GRenderer& renderer, RendererType type, Matrix3D drawing,
                               const CloudPuffOrder& puffs, double bottom, double top)
{
    if (type < RendererType::SoftwarePixel)
    {
        for (size_t i = 0; i < puffs.size() && !renderer.interrupted(); ++i)
            draw_ellipsoid(renderer, type, i, drawing, puffs, 0, bottom, top);
        return;
    }
    GString status;
    status.loadString(g_hCloudformModule, IDS_CLOUDFORM_DRAWING);
    MsgBox::put_information("%s", status.c_str());
    // The whole list is walked for each pass and draw_ellipsoid skips other levels, so the depth
    // order holds within a pass, not across passes.
    for (const int pass : kCloudPassOrder)
        for (size_t i = 0; i < puffs.size(); ++i)
        {
            if (renderer.interrupted())
                return;
            draw_ellipsoid(renderer, type, i, drawing, puffs, pass, bottom, top);
        }
}

void G3DCloud::draw_ellipsoid(GRenderer& renderer, RendererType type, size_t index,
                              Matrix3D drawing, const CloudPuffOrder& puffs, int pass,
                              double bottom, double top)
{
    const CloudPuff& p = *puffs[index];
    if (type == RendererType::SoftwareVertex && !renderer.getEvaluator() &&
        (p.level == 0 || p.level == 2))
        return;
    if (p.level != pass)
        return;
    CloudEllipsoid e(renderer, this, p.radius, uint8_t(pass));
    CloudsShader* shader = nullptr;
    // Each puff needs its own copy because the contrast set below differs from puff to puff;
    // writing it into the cloud's shader would leak into other puffs and threads.
    if (type >= RendererType::SoftwarePixel && get_shaders())
    {
        // Cloning passes the cloud's own shader through a stream, which
        // touches it: one strip at a time.
        static std::mutex cloning;
        Shader* copy = nullptr;
        {
            const std::lock_guard<std::mutex> one(cloning);
            copy = static_cast<Shader*>(get_shaders()->clone(true));
        }
        e.new_shaders(copy, true);
        shader = CloudsShaderOf(e.get_shaders());
    }
    // The scale and centre must be assigned before the bounding box is read for the contrast.
    e.assign_loc_matr(
        e.construct_loc_matr(Matrix3D::scale(p.scale[0], p.scale[1], p.scale[2]), p.centre));
    const Matrix3D placed = puff_matrix(p, drawing);
    if (shader)
    {
        // Puffs near the top get the greatest contrast, those near the
        // bottom the least; a flat cloud gives every puff the least.
        const double z = (placed * e.bounding_box().getCenter()).z;
        const double height = std::abs(top - bottom);
        // With a bottom of 96 and a top of 104, a puff at z = 102 gets t = 0.75; contrasts from 1
        // to 3 then give 0.75 * 2 + 1 = 2.5. The height test also avoids a division by zero.
        const double t = height > 0 ? std::abs(z - bottom) / height : 0.0;
        shader->m_contrast = t * (m_max_contrast - m_min_contrast) + m_min_contrast;
    }
    // The ellipsoid asks the renderer for the eye in local coordinates, so the puff's matrix has
    // to be in place before draw.
    renderer.setLocalCSMatrix(placed);
    e.draw(renderer, type);
}
