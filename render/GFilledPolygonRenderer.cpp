#include "render/GFilledPolygonRenderer.h"

#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"

#include "math/GBox.h"
#include "math/GeometryExceptions.h"
#include "math/PolygonClipping.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace
{
constexpr double Huge = 3.4028235e38;
/// The depth-report mode an A-buffer output uses while the rasteriser asks
/// it for the stored depth of a pixel.
constexpr GRendererInputOutput::DepthMode kTellNearestDepth = 79;

/// Edges flatter than this (in pixels of height) bound the polygon only
/// through its top and bottom.
constexpr double kFlatEdge = 1e-9;

/// A pixel coordinate as an integer, held far outside any raster.
long PixelIndex(double v)
{
    return long(std::clamp(v, -1e9, 1e9));
}
} // namespace

const ::type_info GFilledPolygonRenderer::gTypeInfo_("GFilledPolygonRenderer");

const ::type_info& GFilledPolygonRenderer::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* GFilledPolygonRenderer::cast_to_(const ::type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<GFilledPolygonRenderer*>(this);
    return GRenderer::cast_to_(type);
}

GFilledPolygonRenderer::GFilledPolygonRenderer() : m_work(std::make_unique<GRenderablePolygon>())
{
    set_antialiasing_scheme(0);
    m_focusDistance = getProjectorInfo().focus_distance();
    m_rasterWidth = raster_width();
    m_rasterHeight = raster_height();
}

GFilledPolygonRenderer::~GFilledPolygonRenderer() = default;

void GFilledPolygonRenderer::viewport_location_changed()
{
    GRenderer::viewport_location_changed();
    m_focusDistance = getProjectorInfo().focus_distance();
}

void GFilledPolygonRenderer::resolution_changed()
{
    GRenderer::resolution_changed();
    m_rasterWidth = raster_width();
    m_rasterHeight = raster_height();
    m_focusDistance = getProjectorInfo().focus_distance();
}

void GFilledPolygonRenderer::piece_drawn(bool flag)
{
    GRenderer::piece_drawn(flag);
}

void GFilledPolygonRenderer::set_antialiasing_scheme(int scheme)
{
    m_scheme = scheme;
    if (scheme != 0)
    {
        m_xAA = 8;
        m_yAA = 4;
        for (int k = 0; k <= 8; ++k)
        {
            m_leftMask[k] = (unsigned char)(0xFFu >> k);
            m_rightMask[k] = (unsigned char)(0xFF00u >> k);
        }
        m_fullMask = 0xFFFFFFFFul;
    }
    else
    {
        m_xAA = m_yAA = 1;
        std::fill(std::begin(m_leftMask), std::end(m_leftMask), 0);
        std::fill(std::begin(m_rightMask), std::end(m_rightMask), 0);
        m_leftMask[0] = 1;
        m_rightMask[1] = 1;
        m_fullMask = 1;
    }
}

void GFilledPolygonRenderer::setEnvMirrorMatrix(const Matrix3D* m)
{
    if (m)
        m_envMirror = *m;
}

// --- visibility --------------------------------------------------------------------------

bool GFilledPolygonRenderer::isBoxVisible(const GBox& box) const
{
    GRendererInputOutput* io = getIO();
    if (!io || !io->can_clip_by_z_buffer())
        return GRenderer::isBoxVisible(box);
    GPolygonFor3DClipping faces[6];
    if (!is_box_visible(box, faces))
        return false;
    double minX = Huge, minY = Huge, maxX = -Huge, maxY = -Huge, nearest = Huge;
    for (const GPolygonFor3DClipping& face : faces)
        for (long i = 0; i < face.getCount(); ++i)
        {
            const Vector3D p = face.position(i);
            const Vector2D q = getPoint(p);
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
            nearest = std::min(nearest, getDepth(p));
        }
    if (minX > maxX)
        return true;
    const auto clampInt = [](double v) { return int32_t(std::clamp(std::floor(v), -1e9, 1e9)); };
    GRect rect;
    rect.set(clampInt(minX), clampInt(minY), clampInt(maxX), clampInt(maxY));
    return !io->is_clip_by_z_buffer(rect, float(nearest));
}

// --- the pipeline ------------------------------------------------------------------------

void GFilledPolygonRenderer::putTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c,
                                         const RGB_Color& color)
{
    GRenderablePolygon& w = *m_work;
    w.setCount(3);
    const Vector3D* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i)
    {
        SurfaceLocalParameters* v = w.at(i);
        v->assign(SurfaceLocalParameters());
        v->position = *corners[i];
        v->output.color = GFColor(color);
    }
    const bool shading = m_shading;
    const PolygonRendererType type = m_type;
    m_shading = false;
    m_type = Flat;
    putPolygon(w, true, false);
    m_shading = shading;
    m_type = type;
}

void GFilledPolygonRenderer::putPolygon(GRenderablePolygon& poly, bool clip, bool cull)
{
    GRendererEvaluator* evaluator = getEvaluator();
    if (m_shading && evaluator)
    {
        GRenderablePolygonArray parts;
        GBox bounds;
        if (evaluator->subdivide_polygon(poly, parts, *this, bounds))
        {
            if (!isBoxVisible(bounds))
                return;
            for (long i = 0; i < parts.getCount(); ++i)
            {
                if (interrupted())
                    return;
                processPolygon(*parts.at(i), true, cull);
            }
            return;
        }
    }
    processPolygon(poly, clip, cull);
}

void GFilledPolygonRenderer::processPolygon(GRenderablePolygon& poly, bool clip, bool cull)
{
    GRendererEvaluator* evaluator = getEvaluator();
    const long n = poly.getCount();
    if (m_shading && evaluator && n > 0)
    {
        bool all = true;
        for (long i = 0; i < n; ++i)
            if (!evaluator->modify_position(*poly.at(i), *this))
            {
                all = false;
                break;
            }
        if (all)
            clip = true;
    }
    if (cull && use_3D_clipping() && !m_envRendering)
    {
        const double threshold = isPerspective() ? -0.1 : 0.0;
        bool keep = false;
        for (long i = 0; i < n && !keep; ++i)
        {
            const SurfaceLocalParameters& v = *poly.at(i);
            keep = (v.normal & fromLocalPointToEye(v.position)) >= threshold;
        }
        if (!keep)
            return;
    }
    if (use_3D_clipping() && clip && poly.clipByVolumeAsPolygon(clipping_volume()) <= 0)
        return;
    if (poly.getCount() == 0)
        return;
    try
    {
        project_vertices(poly);
    }
    catch (const VectorInFocus3D_Exception&)
    {
        // A vertex in the eye's plane (possible without 3-D clipping) has
        // no image: the polygon is skipped.
        return;
    }
    if (GRendererInputOutput* io = getIO(); io && io->is_clip_by_z_buffer(poly))
        return;
    put_clipped_polygon(poly);
}

void GFilledPolygonRenderer::project_vertices(GRenderablePolygon& poly)
{
    const long n = poly.getCount();
    m_proj.resize(size_t(n));
    m_minX = m_minY = m_minZ = Huge;
    m_maxX = m_maxY = m_maxZ = -Huge;
    m_topIndex = m_bottomIndex = 0;
    for (long i = 0; i < n; ++i)
    {
        SurfaceLocalParameters& v = *poly.at(i);
        const Vector2D q = getPoint(v.position);
        const double z = getDepth(v.position);
        m_proj[size_t(i)] = Projected{q.x, q.y, z};
        v.output.x = long(std::clamp(q.x, -1e9, 1e9));
        v.output.y = long(std::clamp(q.y, -1e9, 1e9));
        v.output.depth = float(z);
        m_minX = std::min(m_minX, q.x);
        m_maxX = std::max(m_maxX, q.x);
        if (q.y < m_minY)
        {
            m_minY = q.y;
            m_topIndex = i;
        }
        if (q.y > m_maxY)
        {
            m_maxY = q.y;
            m_bottomIndex = i;
        }
        m_minZ = std::min(m_minZ, z);
        m_maxZ = std::max(m_maxZ, z);
    }
    m_edges.reserve(size_t(n));
}

void GFilledPolygonRenderer::put_clipped_polygon(GRenderablePolygon& poly)
{
    const long n = poly.getCount();
    if (n < 3 || long(m_proj.size()) != n)
        return;
    // Reference triangle: vertex 0 and the pair spanning the largest area.
    const Projected& p0 = m_proj[0];
    double best = 0.0, bestCross = 0.0;
    int bi = -1, bj = -1;
    for (int i = 1; i < n; ++i)
    {
        const double ex = m_proj[size_t(i)].x - p0.x, ey = m_proj[size_t(i)].y - p0.y;
        if (ex * ex + ey * ey <= 1e-12)
            continue;
        for (int j = i + 1; j < n; ++j)
        {
            const double cross = ex * (m_proj[size_t(j)].y - p0.y) - ey * (m_proj[size_t(j)].x - p0.x);
            if (std::fabs(cross) > best)
            {
                best = std::fabs(cross);
                bestCross = cross;
                bi = i;
                bj = j;
            }
        }
    }
    if (bi < 0 || best <= 1e-12)
        return;
    m_ref1 = bi;
    m_ref2 = bj;
    m_r0 = p0;
    m_r1 = m_proj[size_t(bi)];
    m_r2 = m_proj[size_t(bj)];
    m_refArea = (m_r1.x - m_r0.x) * (m_r2.y - m_r0.y) - (m_r2.x - m_r0.x) * (m_r1.y - m_r0.y);

    // Plane normal, in the world's orientation.
    const Vector3D& q0 = poly.at(0)->position;
    Vector3D normal = (poly.at(bi)->position - q0) * (poly.at(bj)->position - q0);
    normal = fromLocalToWorld().forward().dir_product(normal);
    normal.normalize();
    m_planeNormal = normal;
    for (long i = 0; i < n; ++i)
        poly.at(i)->geometric_normal = normal;

    // Surface identity: negative when the polygon faces away.
    long id = getEvaluator() ? getEvaluator()->get_surface_ID() : 1;
    if (GetLocalCSMatrixParity() == (bestCross > 0))
        id = -id;
    poly.at(0)->output.surface_id = id;

    // Edges of the whole polygon, oriented by its signed area.
    double area2 = 0.0;
    for (long i = 0; i < n; ++i)
    {
        const Projected& a = m_proj[size_t(i)];
        const Projected& b = m_proj[size_t((i + 1) % n)];
        area2 += a.x * b.y - b.x * a.y;
    }
    m_orientation = area2 != 0.0 ? (area2 > 0 ? 1.0 : -1.0) : (m_refArea > 0 ? 1.0 : -1.0);
    m_edges.clear();
    bool hasLeft = false, hasRight = false;
    for (long i = 0; i < n; ++i)
    {
        const Projected& a = m_proj[size_t(i)];
        const Projected& b = m_proj[size_t((i + 1) % n)];
        if (std::fabs(b.y - a.y) < kFlatEdge)
            continue;
        // The same edge of two polygons gives the same numbers in either
        // direction: from its upper end.
        const Projected& t = a.y < b.y ? a : b;
        const Projected& u = a.y < b.y ? b : a;
        Edge e;
        e.xt = t.x;
        e.yt = t.y;
        e.slope = (u.x - t.x) / (u.y - t.y);
        e.left = m_orientation * (b.y - a.y) < 0;
        (e.left ? hasLeft : hasRight) = true;
        m_edges.push_back(e);
    }
    if (!hasLeft || !hasRight)
        return;

    applyRendererType(poly);
    prepareWorkingSamples(poly);
    if (m_increase == 0.0 || m_scheme != 0)
        scanCoverage(poly);
    else
        scanPoints(poly);
}

// --- shading -----------------------------------------------------------------------------

void GFilledPolygonRenderer::compute_color(SurfaceLocalParameters& s, bool depth_test)
{
    GRendererEvaluator* evaluator = getEvaluator();
    if (!evaluator)
        return;
    if (depth_test)
    {
        GRendererInputOutput* io = getIO();
        float stored;
        if (io && io->HasABuffer())
        {
            // The mode lives in this renderer's own output, so renderers
            // of other threads are not disturbed.
            const GRendererInputOutput::DepthMode old = io->getTellDepthMode();
            io->setTellDepthMode(kTellNearestDepth);
            stored = getOldDepth(s.output.x, s.output.y);
            io->setTellDepthMode(old);
        }
        else
            stored = getOldDepth(s.output.x, s.output.y);
        if (stored < s.output.depth)
            return;
    }
    s.output.opacity = 1.0f;
    s.eye_direction = fromLocalPointToEye(s.position);
    if (m_envRendering && s.output.surface_id < 0)
    {
        const Vector3D eye = s.eye_direction;
        const long id = s.output.surface_id;
        s.eye_direction = m_envMirror.dir_product(eye);
        s.output.surface_id = -id;
        evaluator->calculate_color(s, *this);
        s.eye_direction = eye;
        s.output.surface_id = id;
    }
    else
        evaluator->calculate_color(s, *this);
}

void GFilledPolygonRenderer::applyRendererType(GRenderablePolygon& poly)
{
    if (!m_shading)
        return;
    const long n = poly.getCount();
    if (m_type == Flat)
    {
        SurfaceLocalParameters& v0 = *poly.at(0);
        compute_color(v0, false);
        for (long i = 1; i < n; ++i)
        {
            poly.at(i)->output.color = v0.output.color;
            poly.at(i)->output.opacity = v0.output.opacity;
        }
    }
    else if (m_type == PerVertex)
        for (long i = 0; i < n; ++i)
            compute_color(*poly.at(i), false);
}

void GFilledPolygonRenderer::prepareWorkingSamples(const GRenderablePolygon& poly)
{
    if (!m_sample || m_sampleClass != poly.getVertexClass())
    {
        m_sample.reset(poly.newVertex());
        m_d1.reset(poly.newVertex());
        m_d2.reset(poly.newVertex());
        m_tmp.reset(poly.newVertex());
        m_sampleR.reset(poly.newVertex());
        m_sampleClass = poly.getVertexClass();
        m_plainSamples = m_sampleClass == &SurfaceLocalParameters::gMetaClass_;
    }
    const SurfaceLocalParameters& v0 = *poly.at(0);
    m_d1->assign(*poly.at(m_ref1));
    *m_d1 -= v0;
    m_d2->assign(*poly.at(m_ref2));
    *m_d2 -= v0;
}

// --- interpolation -----------------------------------------------------------------------

void GFilledPolygonRenderer::weights(double X, double Y, double& b1, double& b2) const
{
    const double l1 = ((X - m_r0.x) * (m_r2.y - m_r0.y) - (m_r2.x - m_r0.x) * (Y - m_r0.y)) / m_refArea;
    const double l2 = ((m_r1.x - m_r0.x) * (Y - m_r0.y) - (X - m_r0.x) * (m_r1.y - m_r0.y)) / m_refArea;
    if (m_focusDistance == 0.0)
    {
        b1 = l1;
        b2 = l2;
        return;
    }
    const double F = m_focusDistance;
    const double w0 = F + m_r0.z, w1 = F + m_r1.z, w2 = F + m_r2.z;
    // b_i = (l_i / w_i) / sum (l_k / w_k), written without the divisions.
    const double q0 = (1.0 - l1 - l2) * w1 * w2, q1 = l1 * w0 * w2, q2 = l2 * w0 * w1;
    const double sum = q0 + q1 + q2;
    if (sum == 0.0)
    {
        b1 = l1;
        b2 = l2;
        return;
    }
    b1 = q1 / sum;
    b2 = q2 / sum;
}

double GFilledPolygonRenderer::depthAt(double X, double Y) const
{
    double b1, b2;
    weights(X, Y, b1, b2);
    return m_r0.z + b1 * (m_r1.z - m_r0.z) + b2 * (m_r2.z - m_r0.z);
}

double GFilledPolygonRenderer::leftAt(double y) const
{
    double x = -Huge;
    for (const Edge& e : m_edges)
        if (e.left)
            x = std::max(x, e.x_at(y));
    return x;
}

double GFilledPolygonRenderer::rightAt(double y) const
{
    double x = Huge;
    for (const Edge& e : m_edges)
        if (!e.left)
            x = std::min(x, e.x_at(y));
    return x;
}

void GFilledPolygonRenderer::coverPixel(long px, long py, double& area, double& cx, double& cy,
                                        double& zmin, double& zmax)
{
    // The pixel square (relative to its corner) cut by every edge's
    // half-plane: the covered part of the pixel, exactly. The vertices sit
    // in stack arrays, moved to the kept buffers only when a cut could
    // outgrow them (a cut adds one vertex, at most doubles them when
    // rounding makes a nearly straight run zigzag).
    const long n = long(m_proj.size());
    double stackA[64], stackB[64];
    double* a = stackA;
    double* b = stackB;
    size_t room = std::size(stackA);
    static constexpr double kSquare[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    std::copy(kSquare, kSquare + 8, a);
    size_t m = 4;
    for (long i = 0; i < n && m > 0; ++i)
    {
        if (4 * m > room)
        {
            room = 8 * m;
            std::vector<double> kept(a, a + 2 * m);
            m_clipA.resize(room);
            m_clipB.resize(room);
            std::copy(kept.begin(), kept.end(), m_clipA.begin());
            a = m_clipA.data();
            b = m_clipB.data();
        }
        const Projected& p = m_proj[size_t(i)];
        const Projected& q = m_proj[size_t((i + 1) % n)];
        // f(x, y) >= 0 on the polygon's side of the edge.
        const double A = -m_orientation * (q.y - p.y);
        const double B = m_orientation * (q.x - p.x);
        const double C = -(A * (p.x - double(px)) + B * (p.y - double(py)));
        bool allIn = true;
        for (size_t k = 0; k < m && allIn; ++k)
            allIn = A * a[2 * k] + B * a[2 * k + 1] + C >= 0;
        if (allIn)
            continue;
        size_t out = 0;
        for (size_t k = 0; k < m; ++k)
        {
            const size_t k1 = k + 1 == m ? 0 : k + 1;
            const double x0 = a[2 * k], y0 = a[2 * k + 1];
            const double x1 = a[2 * k1], y1 = a[2 * k1 + 1];
            const double f0 = A * x0 + B * y0 + C, f1 = A * x1 + B * y1 + C;
            if (f0 >= 0)
            {
                b[out++] = x0;
                b[out++] = y0;
            }
            if ((f0 >= 0) != (f1 >= 0))
            {
                const double t = f0 / (f0 - f1);
                b[out++] = x0 + t * (x1 - x0);
                b[out++] = y0 + t * (y1 - y0);
            }
        }
        std::swap(a, b);
        m = out / 2;
    }
    double twice = 0.0, sx = 0.0, sy = 0.0;
    zmin = Huge;
    zmax = -Huge;
    for (size_t k = 0; k < m; ++k)
    {
        const size_t k1 = k + 1 == m ? 0 : k + 1;
        const double x0 = a[2 * k], y0 = a[2 * k + 1];
        const double x1 = a[2 * k1], y1 = a[2 * k1 + 1];
        const double c = x0 * y1 - x1 * y0;
        twice += c;
        sx += (x0 + x1) * c;
        sy += (y0 + y1) * c;
        const double z = depthAt(double(px) + x0, double(py) + y0);
        zmin = std::min(zmin, z);
        zmax = std::max(zmax, z);
    }
    area = std::fabs(twice) * 0.5;
    if (area > 1e-6)
    {
        cx = sx / (3.0 * twice);
        cy = sy / (3.0 * twice);
    }
    else if (m > 0)
    {
        // Too small for a centroid: a point of the boundary inside the pixel.
        cx = a[0];
        cy = a[1];
    }
    else
    {
        const Projected& v = m_proj[size_t(m_topIndex)];
        cx = v.x - double(px);
        cy = v.y - double(py);
    }
    cx = std::clamp(cx, 0.0, 1.0);
    cy = std::clamp(cy, 0.0, 1.0);
}

bool GFilledPolygonRenderer::countSample()
{
    const bool poll = (m_pixelCount & 511) == 0;
    ++m_pixelCount;
    return !(poll && interrupted());
}

bool GFilledPolygonRenderer::emitSample(GRenderablePolygon& poly, long x, long y, double cx,
                                        double cy, double area, unsigned long mask,
                                        bool boundary, double zlo, double zhi)
{
    const double coverage =
        m_scheme != 0 ? area : double(std::popcount(mask)) / double(m_xAA * m_yAA);
    if (!(coverage > 0.0))
        return true;
    if (!countSample())
        return false;
    double b1, b2;
    weights(double(x) + cx, double(y) + cy, b1, b2);
    if (boundary && poly.getCount() == 3)
    {
        b1 = std::clamp(b1, 0.0, 1.0);
        b2 = std::clamp(b2, 0.0, 1.0 - b1);
    }
    SurfaceLocalParameters& s = *m_sample;
    const float f1 = float(b1), f2 = float(b2);
    if (m_plainSamples)
    {
        // Plain samples: the same sums as below, without the virtual calls.
        const SurfaceLocalParameters &d1 = *m_d1, &d2 = *m_d2;
        s.SurfaceLocalParameters::assign(*poly.at(0));
        s.position += d1.position * f1 + d2.position * f2;
        s.normal += d1.normal * f1 + d2.normal * f2;
        s.u += d1.u * f1 + d2.u * f2;
        s.v += d1.v * f1 + d2.v * f2;
        s.dPdu += d1.dPdu * f1 + d2.dPdu * f2;
        s.dPdv += d1.dPdv * f1 + d2.dPdv * f2;
        s.output.depth += d1.output.depth * f1 + d2.output.depth * f2;
        s.output.color += d1.output.color * f1 + d2.output.color * f2;
        s.output.opacity += d1.output.opacity * f1 + d2.output.opacity * f2;
    }
    else
    {
        s.assign(*poly.at(0));
        m_tmp->assign(*m_d1);
        *m_tmp *= f1;
        s += *m_tmp;
        m_tmp->assign(*m_d2);
        *m_tmp *= f2;
        s += *m_tmp;
    }
    const double depth = std::clamp(m_r0.z + b1 * (m_r1.z - m_r0.z) + b2 * (m_r2.z - m_r0.z),
                                    m_minZ, m_maxZ);
    s.output.depth = float(depth);
    s.output.x = x;
    s.output.y = y;
    s.output.coverage = float(coverage);
    s.output.mask = mask;
    s.output.min_depth = float(std::min(depth, zlo));
    s.output.max_depth = float(std::max(depth, zhi));
    if (!m_shading)
    {
        putPixel(x, y, float(depth), RGB_Color(s.output.color));
        return true;
    }
    if (m_type == PerPixel)
    {
        s.normal.normalize();
        s.geometric_normal = m_planeNormal;
        compute_color(s, false);
    }
    const double centre = cx == 0.5 && cy == 0.5
                              ? m_r0.z + b1 * (m_r1.z - m_r0.z) + b2 * (m_r2.z - m_r0.z)
                              : depthAt(double(x) + 0.5, double(y) + 0.5);
    s.output.depth = float(centre);
    putPoint(s.output);
    return true;
}

// --- coverage scan conversion ------------------------------------------------------------

void GFilledPolygonRenderer::scanCoverage(GRenderablePolygon& poly)
{
    const long n = long(m_proj.size());
    const long rowFirst = std::max(0L, PixelIndex(std::floor(m_minY)));
    const long rowLast = std::min(long(m_rasterHeight) - 1, PixelIndex(std::ceil(m_maxY)) - 1);
    const GFieldRenderingInfo& field = get_field_info();
    double subL[4], subR[4];
    bool subOn[4];
    for (long y = rowFirst; y <= rowLast; ++y)
    {
        if (!field.row_in_field(y))
            continue;
        const double ya = std::max(double(y), m_minY), yb = std::min(double(y + 1), m_maxY);
        if (ya > yb)
            continue;
        double xmin = std::min(leftAt(ya), leftAt(yb));
        double xmax = std::max(rightAt(ya), rightAt(yb));
        for (long i = 0; i < n; ++i)
        {
            const Projected& v = m_proj[size_t(i)];
            if (v.y >= ya && v.y <= yb)
            {
                xmin = std::min(xmin, v.x);
                xmax = std::max(xmax, v.x);
            }
        }
        if (!(xmin < xmax))
            continue;
        long colFirst = PixelIndex(std::floor(std::max(xmin, -1.0)));
        long colLast = PixelIndex(std::ceil(std::min(xmax, double(m_rasterWidth) + 1.0))) - 1;
        colFirst = std::max(0L, colFirst);
        colLast = std::min(long(m_rasterWidth) - 1, colLast);
        // Wholly covered columns: all four corners inside.
        long inFirst = 1, inLast = 0;
        if (double(y) >= m_minY && double(y + 1) <= m_maxY)
        {
            const double l = std::max(leftAt(double(y)), leftAt(double(y + 1)));
            const double r = std::min(rightAt(double(y)), rightAt(double(y + 1)));
            if (l < r)
            {
                inFirst = std::max(colFirst, long(std::ceil(std::max(l, -1.0))));
                inLast = std::min(colLast, long(std::floor(std::min(r, double(m_rasterWidth) + 1.0))) - 1);
            }
        }
        // The row's sub-row spans, for the masks of its boundary pixels.
        const double rows = double(m_yAA);
        const int kTop = int(std::clamp(std::floor((m_minY - double(y)) * rows + 0.5), -1.0, rows + 1));
        const int kBottom = int(std::clamp(std::floor((m_maxY - double(y)) * rows + 0.5), -1.0, rows + 1));
        for (int k = 0; k < m_yAA; ++k)
        {
            subOn[k] = k >= kTop && k < kBottom;
            const double ys = double(y) + (k + 0.5) / m_yAA;
            subL[k] = subOn[k] ? leftAt(ys) : 0.0;
            subR[k] = subOn[k] ? rightAt(ys) : 0.0;
        }
        // Depths at the corners of the wholly covered pixels, each corner
        // computed once.
        if (inFirst <= inLast)
        {
            m_cornerTop.resize(size_t(inLast - inFirst + 2));
            m_cornerBottom.resize(size_t(inLast - inFirst + 2));
            for (long x = inFirst; x <= inLast + 1; ++x)
            {
                m_cornerTop[size_t(x - inFirst)] = depthAt(double(x), double(y));
                m_cornerBottom[size_t(x - inFirst)] = depthAt(double(x), double(y + 1));
            }
        }
        for (long x = colFirst; x <= colLast; ++x)
        {
            if (x >= inFirst && x <= inLast)
            {
                const size_t i = size_t(x - inFirst);
                const double z0 = m_cornerTop[i], z1 = m_cornerTop[i + 1], z2 = m_cornerBottom[i],
                             z3 = m_cornerBottom[i + 1];
                const double zlo = std::min(std::min(z0, z1), std::min(z2, z3));
                const double zhi = std::max(std::max(z0, z1), std::max(z2, z3));
                if (!emitSample(poly, x, y, 0.5, 0.5, 1.0, m_fullMask, false, zlo, zhi))
                    return;
                continue;
            }
            unsigned long mask = 0;
            for (int k = 0; k < m_yAA; ++k)
            {
                if (!subOn[k])
                    continue;
                const double cols = double(m_xAA);
                const int cl = int(std::clamp(std::floor((subL[k] - double(x)) * cols + 0.5), 0.0, cols));
                const int cr = int(std::clamp(std::floor((subR[k] - double(x)) * cols + 0.5), 0.0, cols));
                mask |= (unsigned long)(m_leftMask[cl] & m_rightMask[cr]) << (8 * k);
            }
            if (m_scheme == 0 && !(mask & 1))
                continue;
            double area, cx, cy, zlo, zhi;
            coverPixel(x, y, area, cx, cy, zlo, zhi);
            if (m_scheme != 0 && !(area > 0.0))
                continue;
            if (!emitSample(poly, x, y, cx, cy, area, mask, true, zlo, zhi))
                return;
        }
    }
}

// --- point-sampled scan conversion -------------------------------------------------------

void GFilledPolygonRenderer::scanPoints(GRenderablePolygon& poly)
{
    struct End
    {
        long x;
        double t;
        long from, to;
    };
    const long n = long(m_proj.size());
    const long rowFirst = std::max(0L, PixelIndex(std::ceil(m_minY - 0.5)));
    const long rowLast = std::min(long(m_rasterHeight) - 1, PixelIndex(std::floor(m_maxY - 0.5)));
    if (rowFirst > rowLast)
        return;
    const GFieldRenderingInfo& field = get_field_info();
    const double F = m_focusDistance;
    for (long y = rowFirst; y <= rowLast; ++y)
    {
        if (!field.row_in_field(y))
            continue;
        const double yc = double(y) + 0.5;
        End left{32767, 0, 0, 0}, right{-32767, 0, 0, 0};
        for (long i = 0; i < n; ++i)
        {
            const long j = (i + 1) % n;
            const Projected& a = m_proj[size_t(i)];
            const Projected& b = m_proj[size_t(j)];
            const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            if (b.y == a.y || yc < lo || yc > hi)
                continue;
            const double s = (yc - a.y) / (b.y - a.y);
            const long x = PixelIndex(std::floor(a.x + s * (b.x - a.x) + 0.5));
            const double r = F != 0.0 ? (b.z + F) / (F + a.z) : 1.0;
            const double t = s / (s + r * (1.0 - s));
            if (x < left.x)
                left = End{x, t, i, j};
            if (x > right.x)
                right = End{x, t, i, j};
        }
        if (left.x > right.x)
            continue;
        // The two end samples on their edges.
        SurfaceLocalParameters& L = *m_sample;
        SurfaceLocalParameters& R = *m_sampleR;
        const auto onEdge = [&](SurfaceLocalParameters& s, const End& e) {
            s.assign(*poly.at(e.to));
            s -= *poly.at(e.from);
            s *= float(e.t);
            s += *poly.at(e.from);
            s.output.surface_id = poly.at(0)->output.surface_id;
        };
        onEdge(L, left);
        onEdge(R, right);
        const double zl = L.output.depth, zr = R.output.depth;
        const double r = F != 0.0 ? (F + zr) / (F + zl) : 1.0;
        const long x0 = std::max(0L, left.x), x1 = std::min(long(m_rasterWidth) - 1, right.x);
        for (long x = x0; x <= x1; ++x)
        {
            if (!countSample())
                return;
            SurfaceLocalParameters& s = *m_tmp;
            s.assign(L);
            if (right.x > left.x)
            {
                const double u = double(x - left.x) / double(right.x - left.x);
                const double t = u / (u + r * (1.0 - u));
                m_d1->assign(R);
                *m_d1 -= L;
                *m_d1 *= float(t);
                s += *m_d1;
            }
            s.output.x = x;
            s.output.y = y;
            if (!m_shading)
            {
                putPixel(x, y, s.output.depth, RGB_Color(s.output.color));
                continue;
            }
            if (m_type == PerPixel)
            {
                s.normal.normalize();
                s.geometric_normal = m_planeNormal;
                compute_color(s, true);
            }
            s.output.min_depth = s.output.max_depth = s.output.depth;
            s.output.mask = m_fullMask;
            putPoint(s.output);
        }
    }
    // The difference samples were used as scratch: rebuild them.
    prepareWorkingSamples(poly);
}
