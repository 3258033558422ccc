#include "render/GFilledPolygonRenderer.h"

#include "render/A_Buffer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/Z_Buffer.h"

#include "base/Processor.h"
#include "math/GBox.h"
#include "math/GeometryExceptions.h"
#include "math/Math.h"
#include "math/PolygonClipping.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
constexpr double Huge = 3.4028235e38;

/// The depth-report mode an A-buffer output uses while the rasteriser asks
/// it for the stored depth of a pixel.
constexpr GRendererInputOutput::DepthMode kTellNearestDepth = A_Buffer::DepthOpaque;

/// Edges flatter than this (in pixels of height) bound the polygon only
/// through its top and bottom.
constexpr double kFlatEdge = 1e-9;

/// Wholly covered samples handed to the evaluator in one call.
constexpr size_t kRowSamples = 64;

/// A pixel coordinate as an integer, held far outside any raster.
long PixelIndex(double v)
{
    return long(std::clamp(v, -1e9, 1e9));
}

/// RGB_Color(c) without branches: GFColor::FloatToUChar on each channel
/// held to [0, 1] first (NaN to 0) gives the same byte, 1 * 255 + 0.5
/// truncating to 255.
#if defined(__SSE2__)
inline RGB_Color ColorBytes(const GFColor& c)
{
    // The three channels at once: maxps(v, 0) is v > 0 ? v : 0 and
    // minps(1, v) is 1 < v ? 1 : v, as std::min takes them.
    const __m128 v = _mm_set_ps(0.0f, c.blue, c.green, c.red);
    const __m128 held = _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(v, _mm_setzero_ps()));
    const __m128i bytes =
        _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(held, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bytes, bytes), bytes);
    const unsigned rgb = unsigned(_mm_cvtsi128_si32(packed));
    return RGB_Color(static_cast<unsigned char>(rgb), static_cast<unsigned char>(rgb >> 8),
                     static_cast<unsigned char>(rgb >> 16));
}
#else
inline unsigned char ChannelByte(float v)
{
    const float held = std::min(v > 0.0f ? v : 0.0f, 1.0f);
    return static_cast<unsigned char>(static_cast<int>(held * 255.0f + 0.5f));
}

inline RGB_Color ColorBytes(const GFColor& c)
{
    return RGB_Color(ChannelByte(c.red), ChannelByte(c.green), ChannelByte(c.blue));
}
#endif

/// Where pixel (x, y) of a picture of three or four bytes a pixel starts,
/// for fetching its line.
inline const char* PixelAddress(Z_Buffer& z, int x, int y)
{
    if (AbstractImage::Layout(z.get_format()) == AbstractImage::RGBAlpha)
        return reinterpret_cast<const char*>(z.rgba_ptr(x, y));
    return reinterpret_cast<const char*>(z.rgb_ptr(x, y));
}

/// The set bits of a pixel's subsample mask, in the word's own operations:
/// std::popcount is a library call on processors the build does not assume
/// have the instruction.
inline int SetBits(uint64_t v)
{
    v -= (v >> 1) & 0x5555555555555555ull;
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return int((v * 0x0101010101010101ull) >> 56);
}

/// Vertex i of a polygon, i known to be in range: no index check.
inline SurfaceLocalParameters* Vertex(const GRenderablePolygon& poly, long i)
{
    return static_cast<SurfaceLocalParameters*>(poly.items()[i]);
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

GFilledPolygonRenderer::GFilledPolygonRenderer()
    : m_work(std::make_unique<GRenderablePolygon>()), m_run(64)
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
    const auto clampInt = [](double v) { return int32_t(std::clamp(Math::Floor(v), -1e9, 1e9)); };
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
    putPolygon(w, kClipToView, kBothSides);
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
    // Clipped to the whole picture's volume, not to this renderer's part of
    // it: every part then scans the same polygon.
    if (use_3D_clipping() && clip &&
        poly.clipByVolumeAsPolygon(picture_projector().clipping_volume()) <= 0)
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
    // Projected into the whole picture's raster: every value of a pixel is
    // reckoned there, and only this renderer's pixels of it are drawn.
    const Projector& view = picture_projector();
    m_ox = picture_origin().x;
    m_oy = picture_origin().y;
    m_proj.resize(size_t(n));
    m_minX = m_minY = m_minZ = Huge;
    m_maxX = m_maxY = m_maxZ = -Huge;
    m_topIndex = m_bottomIndex = 0;
    for (long i = 0; i < n; ++i)
    {
        SurfaceLocalParameters& v = *Vertex(poly, i);
        const Vector2D q = view.getPoint(v.position);
        const double z = view.getDepth(v.position);
        // A vertex without an image (not a number, as at the eye itself):
        // the polygon is skipped, as for one in the eye's plane.
        if (std::isnan(q.x) || std::isnan(q.y) || std::isnan(z))
            throw VectorInFocus3D_Exception("a vertex has no image");
        m_proj[size_t(i)] = Projected{q.x, q.y, z};
        // The vertex's pixel, also left of or above this part: rounded
        // down, so that every part places a vertex in the same pixel.
        v.output.x = PixelIndex(Math::Floor(q.x)) - m_ox;
        v.output.y = PixelIndex(Math::Floor(q.y)) - m_oy;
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
}

void GFilledPolygonRenderer::findDirectBuffer()
{
    // Unshaded opaque samples into a plain depth buffer are written a row
    // run at a time, straight into it: what its sink's set_points does (or
    // its set_pixel, for plain-coloured polygons).
    m_zDirect = nullptr;
    m_zRows = nullptr;
    m_fetched = m_depthsFetched = false;
    GRendererInputOutput* io = getIO();
    if (io && typeid(*io) == typeid(GRendererZBufferInputOutput))
    {
        Z_Buffer* zb = static_cast<GRendererZBufferInputOutput*>(io)->get_buffer();
        if (zb && zb->getMetaClass() == &Z_Buffer::gMetaClass_)
            m_zDirect = zb;
    }
    else if (io)
    {
        m_zRowsRanged = false;
        m_zRows = io->row_buffer(m_zRowsFirst, m_zRowsEnd, m_zRowsRanged);
    }
    if (m_zDirect || m_zRows)
    {
        m_zOriginX = io->get_origin().x;
        m_zOriginY = io->get_origin().y;
        m_zShiftX = m_zOriginX - m_ox;
        m_zShiftY = m_zOriginY - m_oy;
    }
    Z_Buffer* const ahead = m_zDirect ? m_zDirect : m_zRows;
    if (!ahead)
        return;
    // The depth lines of a narrow polygon's columns (its top and bottom
    // ones) and the colours of its first rows are fetched while its set-up
    // runs; a small polygon's colours all are, and it needs no row fetches.
    const long x0 = PixelIndex(Math::Floor(m_minX)) + m_zShiftX;
    const long x1 = PixelIndex(Math::Ceil(m_maxX)) - 1 + m_zShiftX;
    const long y0 = PixelIndex(Math::Floor(m_minY)) + m_zShiftY;
    const long y1 = PixelIndex(Math::Ceil(m_maxY)) - 1 + m_zShiftY;
    constexpr long kSmall = 4, kNarrow = 24;
    if (x1 < x0 || y1 < y0 || x1 - x0 >= kNarrow)
        return;
    m_fetched = x1 - x0 < kSmall && y1 - y0 < kSmall;
    // Depths of one column lie together: a line holds 16 of them, so its
    // top and bottom ones take in every row of a short polygon.
    constexpr long kLineDepths = 16;
    m_depthsFetched = y1 - y0 < kLineDepths;
    Z_Buffer& z = *ahead;
    const long ya = std::max(y0, 0L), yb = std::min(y1, long(z.getCols()) - 1);
    if (ya <= yb)
        for (long x = std::max(x0, 0L); x <= x1 && x < z.getRows(); ++x)
        {
            __builtin_prefetch(z[x] + ya, 1);
            __builtin_prefetch(z[x] + yb, 1);
        }
    const long rows = m_fetched ? y1 : std::min(y0 + 1, y1);
    for (long y = y0; y <= rows; ++y)
    {
        if (z.contains(int(x0), int(y)))
            __builtin_prefetch(PixelAddress(z, int(x0), int(y)), 1);
        if (z.contains(int(x1), int(y)))
            __builtin_prefetch(PixelAddress(z, int(x1) + 1, int(y)), 1);
    }
}

void GFilledPolygonRenderer::put_clipped_polygon(GRenderablePolygon& poly)
{
    const long n = poly.getCount();
    if (n < 3 || long(m_proj.size()) != n)
        return;
    // A polygon wholly beside this renderer's part of the picture (a strip)
    // has no pixel in it: the rows' bounds reach a pixel past the vertices'
    // columns at most.
    const double firstColumn = double(m_ox), endColumn = double(m_ox + long(m_rasterWidth));
    if (m_maxX <= firstColumn - 1.0 || m_minX >= endColumn + 1.0 || m_maxY <= double(m_oy) ||
        m_minY >= double(m_oy + long(m_rasterHeight)))
        return;
    findDirectBuffer();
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
            const double cross =
                ex * (m_proj[size_t(j)].y - p0.y) - ey * (m_proj[size_t(j)].x - p0.x);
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
    prepareWeights();

    // Plane normal, in the world's orientation.
    const Vector3D& q0 = Vertex(poly, 0)->position;
    Vector3D normal = (Vertex(poly, bi)->position - q0) * (Vertex(poly, bj)->position - q0);
    normal = fromLocalToWorld().forward().dir_product(normal);
    normal.normalize();
    m_planeNormal = normal;
    for (long i = 0; i < n; ++i)
        Vertex(poly, i)->geometric_normal = normal;

    // Surface identity: negative when the polygon faces away. Pixel rows run
    // downwards, so a polygon turning counter-clockwise as the eye sees it
    // (its normal towards the eye) has a negative cross product here; a
    // mirrored local system turns every winding round.
    long id = getEvaluator() ? getEvaluator()->get_surface_ID() : 1;
    if (GetLocalCSMatrixParity() != (bestCross > 0))
        id = -id;
    Vertex(poly, 0)->output.surface_id = id;

    // Edges of the whole polygon, oriented by its signed area.
    double area2 = 0.0;
    for (long i = 0; i < n; ++i)
    {
        const Projected& a = m_proj[size_t(i)];
        const Projected& b = m_proj[size_t(i + 1 == n ? 0 : i + 1)];
        area2 += a.x * b.y - b.x * a.y;
    }
    m_orientation = area2 != 0.0 ? (area2 > 0 ? 1.0 : -1.0) : (m_refArea > 0 ? 1.0 : -1.0);
    m_leftEdges.clear();
    m_rightEdges.clear();
    m_cuts.clear();
    // Edges of a polygon a few pixels across mostly meet inside its pixels:
    // only a wider one's pixels are worked out edge by edge.
    m_byEdges = m_maxX - m_minX > 3.0 || m_maxY - m_minY > 3.0;
    for (long i = 0; i < n; ++i)
    {
        const Projected& a = m_proj[size_t(i)];
        const Projected& b = m_proj[size_t(i + 1 == n ? 0 : i + 1)];
        const double A = -m_orientation * (b.y - a.y), B = m_orientation * (b.x - a.x);
        m_cuts.push_back(
            Cut{A,
                B,
                a.x,
                a.y,
                m_byEdges ? 1.0 / A : 0.0,
                m_byEdges ? 1.0 / B : 0.0,
                {0.0, A, A + B, B},
                {A * 0.0 + B * 0.0, A * 1.0 + B * 0.0, A * 1.0 + B * 1.0, A * 0.0 + B * 1.0},
                std::fabs(A) + std::fabs(B),
                {std::min(A, 0.0), std::min(B, 0.0)},
                {std::max(A, 0.0), std::max(B, 0.0)}});
        if (std::fabs(b.y - a.y) < kFlatEdge)
            continue;
        // The same edge of two polygons gives the same numbers in either
        // direction: from its upper end.
        const Projected& t = a.y < b.y ? a : b;
        const Projected& u = a.y < b.y ? b : a;
        const Edge e{t.x, t.y, (u.x - t.x) / (u.y - t.y)};
        (m_orientation * (b.y - a.y) < 0 ? m_leftEdges : m_rightEdges).push_back(e);
    }
    m_cutRows.resize(m_cuts.size());
    const bool hasLeft = !m_leftEdges.empty(), hasRight = !m_rightEdges.empty();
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

namespace
{
/// The evaluator's colour of a sample; a mirrored surface (negative id)
/// of an environment rendering is seen along the mirrored eye direction.
inline void Evaluate(GRendererEvaluator& evaluator, SurfaceLocalParameters& s, GRenderer& renderer,
                     const Matrix3D* mirror)
{
    if (!mirror || s.output.surface_id >= 0)
    {
        evaluator.calculate_color(s, renderer);
        return;
    }
    const Vector3D eye = s.eye_direction;
    const long id = s.output.surface_id;
    s.eye_direction = mirror->dir_product(eye);
    s.output.surface_id = -id;
    evaluator.calculate_color(s, renderer);
    s.eye_direction = eye;
    s.output.surface_id = id;
}
} // namespace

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
    Evaluate(*evaluator, s, *this, m_envRendering ? &m_envMirror : nullptr);
}

namespace
{
/// Vectors this long or shorter are made zero, not unit.
constexpr double kZeroLength = Vector3D::ZeroLength;

/// Normalize on one vector given by its components: divided in any case,
/// then chosen, so that a loop of them has no branch.
inline void NormalizeComponents(double& x, double& y, double& z)
{
    const double l = std::sqrt(x * x + y * y + z * z);
    const bool zero = l <= kZeroLength;
    const double ux = x / l, uy = y / l, uz = z / l;
    x = zero ? 0.0 : ux;
    y = zero ? 0.0 : uy;
    z = zero ? 0.0 : uz;
}

#if defined(__x86_64__)
/// NormalizeComponents on four vectors at once, the same operations in the
/// same order: square roots and divisions round alike at any width, and
/// without FMA no multiply and add are fused.
__attribute__((target("avx"))) void NormalizeFourAtOnce(double* __restrict x, double* __restrict y,
                                                        double* __restrict z, size_t count)
{
    const __m256d tiny = _mm256_set1_pd(kZeroLength);
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m256d vx = _mm256_loadu_pd(x + i), vy = _mm256_loadu_pd(y + i);
        const __m256d vz = _mm256_loadu_pd(z + i);
        const __m256d l = _mm256_sqrt_pd(_mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(vx, vx), _mm256_mul_pd(vy, vy)), _mm256_mul_pd(vz, vz)));
        const __m256d zero = _mm256_cmp_pd(l, tiny, _CMP_LE_OQ);
        _mm256_storeu_pd(x + i, _mm256_andnot_pd(zero, _mm256_div_pd(vx, l)));
        _mm256_storeu_pd(y + i, _mm256_andnot_pd(zero, _mm256_div_pd(vy, l)));
        _mm256_storeu_pd(z + i, _mm256_andnot_pd(zero, _mm256_div_pd(vz, l)));
    }
    for (; i < count; ++i)
        NormalizeComponents(x[i], y[i], z[i]);
}
#endif

/// Normalize on `count` vectors given by their components: four at once on
/// processors with AVX, the results bit for bit those of one at a time.
[[gnu::noinline]] void NormalizeAll(double* __restrict x, double* __restrict y,
                                    double* __restrict z, size_t count)
{
#if defined(__x86_64__)
    if (ProcessorHasAvx())
    {
        NormalizeFourAtOnce(x, y, z, count);
        return;
    }
#endif
    for (size_t i = 0; i < count; ++i)
        NormalizeComponents(x[i], y[i], z[i]);
}
} // namespace

GRendererEvaluator* GFilledPolygonRenderer::readyForEvaluator(SurfaceLocalParameters& s)
{
    GRendererEvaluator* evaluator = getEvaluator();
    if (!evaluator)
        return nullptr;
    s.output.opacity = 1.0f;
    if (m_eyePerspective)
    {
        // fromLocalPointToEye with the polygon's eye point.
        Vector3D e = m_eyeLocal - s.position;
        e.normalize();
        s.eye_direction = e;
    }
    else
        s.eye_direction = m_eyeParallel;
    return evaluator;
}

GRendererEvaluator*
GFilledPolygonRenderer::readyRowForEvaluator(SurfaceLocalParameters* const* samples, size_t count)
{
    GRendererEvaluator* evaluator = getEvaluator();
    if (!evaluator)
        return nullptr;
    if (!m_eyePerspective)
    {
        for (size_t i = 0; i < count; ++i)
        {
            samples[i]->output.opacity = 1.0f;
            samples[i]->eye_direction = m_eyeParallel;
        }
        return evaluator;
    }
    double ex[kRowSamples], ey[kRowSamples], ez[kRowSamples];
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3D e = m_eyeLocal - samples[i]->position;
        ex[i] = e.x;
        ey[i] = e.y;
        ez[i] = e.z;
    }
    NormalizeAll(ex, ey, ez, count);
    for (size_t i = 0; i < count; ++i)
    {
        samples[i]->output.opacity = 1.0f;
        samples[i]->eye_direction = Vector3D(ex[i], ey[i], ez[i]);
    }
    return evaluator;
}

void GFilledPolygonRenderer::applyRendererType(GRenderablePolygon& poly)
{
    if (!m_shading)
        return;
    const long n = poly.getCount();
    if (m_type == Flat)
    {
        SurfaceLocalParameters& v0 = *Vertex(poly, 0);
        compute_color(v0, false);
        for (long i = 1; i < n; ++i)
        {
            Vertex(poly, i)->output.color = v0.output.color;
            Vertex(poly, i)->output.opacity = v0.output.opacity;
        }
    }
    else if (m_type == PerVertex)
        for (long i = 0; i < n; ++i)
            compute_color(*Vertex(poly, i), false);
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
        m_rowSamples.resize(2 * kRowSamples);
        m_row.resize(2 * kRowSamples);
        m_rowDepths.resize(2 * kRowSamples);
        for (size_t i = 0; i < 2 * kRowSamples; ++i)
        {
            m_rowSamples[i].reset(poly.newVertex());
            m_row[i] = m_rowSamples[i].get();
        }
        m_sampleClass = poly.getVertexClass();
        m_plainSamples = m_sampleClass == &SurfaceLocalParameters::gMetaClass_;
    }
    const SurfaceLocalParameters& v0 = *Vertex(poly, 0);
    m_v0 = &v0;
    if (m_plainSamples)
    {
        // Only the interpolated set is read from the differences.
        for (auto [d, v] : {std::pair{m_d1.get(), Vertex(poly, m_ref1)},
                            std::pair{m_d2.get(), Vertex(poly, m_ref2)}})
        {
            d->position = v->position - v0.position;
            d->normal = v->normal - v0.normal;
            d->u = v->u - v0.u;
            d->v = v->v - v0.v;
            d->dPdu = v->dPdu - v0.dPdu;
            d->dPdv = v->dPdv - v0.dPdv;
            d->output.depth = v->output.depth - v0.output.depth;
            d->output.color = v->output.color - v0.output.color;
            d->output.opacity = v->output.opacity - v0.output.opacity;
        }
        // A normal the same at every corner: v0's plus zeros is v0's (no
        // component -0, which a +0 would turn into +0), so its unit
        // vector is the same for every sample with finite weights.
        const auto zero = [](const Vector3D& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; };
        const auto negativeZero = [](double c) { return c == 0.0 && std::signbit(c); };
        const Vector3D& n = v0.normal;
        m_constNormal = m_shading && m_type == PerPixel && getEvaluator() && zero(m_d1->normal) &&
                        zero(m_d2->normal) && std::isfinite(n.x) && std::isfinite(n.y) &&
                        std::isfinite(n.z) && !negativeZero(n.x) && !negativeZero(n.y) &&
                        !negativeZero(n.z);
        if (m_constNormal)
        {
            m_unitNormal = n;
            m_unitNormal.normalize();
        }
        // Other sets the same at every corner, finite and without -0: a
        // sample with finite weights takes v0's as they are.
        const auto same = [&](double c, double d1, double d2)
        { return d1 == 0.0 && d2 == 0.0 && std::isfinite(c) && !negativeZero(c); };
        const auto sameVector = [&](const Vector3D& c, const Vector3D& d1, const Vector3D& d2)
        { return same(c.x, d1.x, d2.x) && same(c.y, d1.y, d2.y) && same(c.z, d1.z, d2.z); };
        const SurfaceLocalParameters &e1 = *m_d1, &e2 = *m_d2;
        const bool shaded = m_shading && getEvaluator();
        m_constUV = shaded && same(v0.u, e1.u, e2.u) && same(v0.v, e1.v, e2.v);
        m_constFrame = shaded && sameVector(v0.dPdu, e1.dPdu, e2.dPdu) &&
                       sameVector(v0.dPdv, e1.dPdv, e2.dPdv);
        const GFColor &c = v0.output.color, &c1 = e1.output.color, &c2 = e2.output.color;
        m_constColor = shaded && same(c.red, c1.red, c2.red) && same(c.green, c1.green, c2.green) &&
                       same(c.blue, c1.blue, c2.blue);
        return;
    }
    m_constNormal = false;
    m_d1->assign(*Vertex(poly, m_ref1));
    *m_d1 -= v0;
    m_d2->assign(*Vertex(poly, m_ref2));
    *m_d2 -= v0;
}

// --- interpolation -----------------------------------------------------------------------

void GFilledPolygonRenderer::prepareWeights()
{
    // Affine weights l1, l2 of corners 1 and 2, linear over the raster.
    const double ex1 = m_r1.x - m_r0.x, ey1 = m_r1.y - m_r0.y;
    const double ex2 = m_r2.x - m_r0.x, ey2 = m_r2.y - m_r0.y;
    m_l1 = Form{ey2 / m_refArea, -ex2 / m_refArea, 0.0};
    m_l2 = Form{-ey1 / m_refArea, ex1 / m_refArea, 0.0};
    m_dz1 = m_r1.z - m_r0.z;
    m_dz2 = m_r2.z - m_r0.z;
    if (m_focusDistance == 0.0)
    {
        m_q1 = m_l1;
        m_q2 = m_l2;
        m_s = Form{0.0, 0.0, 1.0};
        return;
    }
    // b_i = (l_i / w_i) / sum (l_k / w_k), written without the divisions:
    // numerators q_i = l_i w_j w_k and their sum, all linear as well.
    const double F = m_focusDistance;
    const double w0 = F + m_r0.z, w1 = F + m_r1.z, w2 = F + m_r2.z;
    const double k0 = w1 * w2, k1 = w0 * w2, k2 = w0 * w1;
    m_q1 = Form{m_l1.a * k1, m_l1.b * k1, 0.0};
    m_q2 = Form{m_l2.a * k2, m_l2.b * k2, 0.0};
    m_s =
        Form{m_l1.a * (k1 - k0) + m_l2.a * (k2 - k0), m_l1.b * (k1 - k0) + m_l2.b * (k2 - k0), k0};
}

double GFilledPolygonRenderer::leftAt(double y) const
{
    double x = -Huge;
    for (const Edge& e : m_leftEdges)
        x = std::max(x, e.x_at(y));
    return x;
}

double GFilledPolygonRenderer::rightAt(double y) const
{
    double x = Huge;
    for (const Edge& e : m_rightEdges)
        x = std::min(x, e.x_at(y));
    return x;
}

namespace
{
constexpr double kSquare[8] = {0, 0, 1, 0, 1, 1, 0, 1};

/// The convex part `a` of M vertices cut by a half-plane whose values at
/// the vertices are `f`, `In` saying which vertices lie inside: the clip of
/// coverPixel with every choice made at compile time. The vertices go to
/// `b`; returns their count.
template <size_t M, unsigned In> size_t ClipPart(const double* a, const double* f, double* b)
{
    size_t out = 0;
    [&]<size_t... K>(std::index_sequence<K...>)
    {
        (
            [&]
            {
                constexpr size_t k1 = K + 1 == M ? 0 : K + 1;
                constexpr bool in0 = (In >> K) & 1, in1 = (In >> k1) & 1;
                const double x0 = a[2 * K], y0 = a[2 * K + 1];
                if constexpr (in0)
                {
                    b[out] = x0;
                    b[out + 1] = y0;
                    out += 2;
                }
                if constexpr (in0 != in1)
                {
                    const double den = f[K] - f[k1];
                    const double t = den != 0.0 ? f[K] / den : 0.0;
                    b[out] = x0 + t * (a[2 * k1] - x0);
                    b[out + 1] = y0 + t * (a[2 * k1 + 1] - y0);
                    out += 2;
                }
            }(),
            ...);
    }
    (std::make_index_sequence<M>());
    return out / 2;
}

using ClipFunction = size_t (*)(const double*, const double*, double*);

template <size_t M, size_t... I>
constexpr std::array<ClipFunction, sizeof...(I)> ClipTable(std::index_sequence<I...>)
{
    return {&ClipPart<M, unsigned(I)>...};
}

constexpr auto kClip3 = ClipTable<3>(std::make_index_sequence<8>());
constexpr auto kClip4 = ClipTable<4>(std::make_index_sequence<16>());
constexpr auto kClip5 = ClipTable<5>(std::make_index_sequence<32>());
constexpr auto kClip6 = ClipTable<6>(std::make_index_sequence<64>());
/// Parts of up to this many vertices are cut by the unrolled clips.
constexpr size_t kUnrolled = 6;
constexpr const ClipFunction* kClip[kUnrolled + 1] = {
    nullptr, nullptr, nullptr, kClip3.data(), kClip4.data(), kClip5.data(), kClip6.data()};

/// Side k -> k1 of the part `a` added to twice its signed area and the
/// sums of its centroid.
inline void AddSideMoments(const double* a, size_t k, size_t k1, double& twice, double& sx,
                           double& sy)
{
    const double x0 = a[2 * k], y0 = a[2 * k + 1];
    const double x1 = a[2 * k1], y1 = a[2 * k1 + 1];
    const double c = x0 * y1 - x1 * y0;
    twice += c;
    sx += (x0 + x1) * c;
    sy += (y0 + y1) * c;
}

/// Twice the signed area of the part `a` of M vertices and the sums of its
/// centroid, in the order of coverPixel's loop.
template <size_t M> void Moments(const double* a, double& twice, double& sx, double& sy)
{
    [&]<size_t... K>(std::index_sequence<K...>)
    {
        (AddSideMoments(a, K, K + 1 == M ? 0 : K + 1, twice, sx, sy), ...);
    }
    (std::make_index_sequence<M>());
}
/// The part of the unit square where a line's values at the corners
/// (0, 0), (1, 0), (1, 1), (0, 1) are `f` are not negative, for a line
/// crossing two sides: with Kind 1 only corner K inside, 2 only corner K
/// outside, 3 corners K and K + 1 inside. Its area, the first moments of
/// its area and the two crossings (x, y, x, y).
template <unsigned Kind, unsigned K>
void KeptShape(const double* f, double iA, double iB, double& area, double& mx, double& my,
               double* q)
{
    constexpr double kX[4] = {0, 1, 1, 0}, kY[4] = {0, 0, 1, 1};
    constexpr unsigned K1 = (K + 1) & 3, K2 = (K + 2) & 3, K3 = (K + 3) & 3;
    // 1 / (f[I] - f[J]) for neighbouring corners: f changes by A along x
    // and by B along y.
    const auto inv = [&]<unsigned I, unsigned J>()
    {
        if constexpr (kX[I] != kX[J])
            return (kX[I] - kX[J]) * iA;
        else
            return (kY[I] - kY[J]) * iB;
    };
    if constexpr (Kind == 3)
    {
        // A trapezoid on side K, K + 1 of heights t0 and t1 towards K + 3.
        const double t0 = f[K] * inv.template operator()<K, K3>();
        const double t1 = f[K1] * inv.template operator()<K1, K2>();
        constexpr double ux = kX[K1] - kX[K], uy = kY[K1] - kY[K];
        constexpr double vx = kX[K3] - kX[K], vy = kY[K3] - kY[K];
        area = 0.5 * (t0 + t1);
        const double ms = (t0 + 2.0 * t1) * (1.0 / 6.0);
        const double mh = (t0 * t0 + t0 * t1 + t1 * t1) * (1.0 / 6.0);
        mx = area * kX[K] + ms * ux + mh * vx;
        my = area * kY[K] + ms * uy + mh * vy;
        q[0] = kX[K] + t0 * vx;
        q[1] = kY[K] + t0 * vy;
        q[2] = kX[K1] + t1 * vx;
        q[3] = kY[K1] + t1 * vy;
    }
    else
    {
        // The right triangle at corner K, legs ta and tb along its sides.
        const double ta = f[K] * inv.template operator()<K, K1>();
        const double tb = f[K] * inv.template operator()<K, K3>();
        q[0] = kX[K] + ta * (kX[K1] - kX[K]);
        q[1] = kY[K] + ta * (kY[K1] - kY[K]);
        q[2] = kX[K] + tb * (kX[K3] - kX[K]);
        q[3] = kY[K] + tb * (kY[K3] - kY[K]);
        const double t = 0.5 * ta * tb;
        const double tx = t * (kX[K] + q[0] + q[2]) * (1.0 / 3.0);
        const double ty = t * (kY[K] + q[1] + q[3]) * (1.0 / 3.0);
        if constexpr (Kind == 1)
        {
            area = t;
            mx = tx;
            my = ty;
        }
        else
        {
            area = 1.0 - t;
            mx = 0.5 - tx;
            my = 0.5 - ty;
        }
    }
}

/// The corners (0, 0), (1, 0), (1, 1), (0, 1) of a pixel on an edge's
/// side (bit k: corner k), its value at the first being c and `steps` its
/// changes to each (0, A, A + B, B): c + step >= 0, a pair at a time.
/// With `values` the four values steps + c are kept there too.
inline unsigned CornersInside(double c, const double* steps, double* values = nullptr)
{
#if defined(__SSE2__)
    const __m128d v = _mm_set1_pd(c), zero = _mm_setzero_pd();
    const __m128d lo = _mm_add_pd(_mm_loadu_pd(steps), v);
    const __m128d hi = _mm_add_pd(_mm_loadu_pd(steps + 2), v);
    if (values)
    {
        _mm_storeu_pd(values, lo);
        _mm_storeu_pd(values + 2, hi);
    }
    return unsigned(_mm_movemask_pd(_mm_cmpge_pd(lo, zero)) |
                    _mm_movemask_pd(_mm_cmpge_pd(hi, zero)) << 2);
#else
    double f[4];
    for (int k = 0; k < 4; ++k)
        f[k] = steps[k] + c;
    if (values)
        std::copy(f, f + 4, values);
    return unsigned(f[0] >= 0) | unsigned(f[1] >= 0) << 1 | unsigned(f[2] >= 0) << 2 |
           unsigned(f[3] >= 0) << 3;
#endif
}

/// KeptShape for the pattern `in` of corners inside (bit k: corner k);
/// false for the patterns a line makes only through rounding.
[[gnu::always_inline]] inline bool KeptPart(const double* f, double iA, double iB, unsigned in,
                                            double& area, double& mx, double& my, double* q)
{
    switch (in)
    {
    case 1:
        KeptShape<1, 0>(f, iA, iB, area, mx, my, q);
        return true;
    case 2:
        KeptShape<1, 1>(f, iA, iB, area, mx, my, q);
        return true;
    case 4:
        KeptShape<1, 2>(f, iA, iB, area, mx, my, q);
        return true;
    case 8:
        KeptShape<1, 3>(f, iA, iB, area, mx, my, q);
        return true;
    case 14:
        KeptShape<2, 0>(f, iA, iB, area, mx, my, q);
        return true;
    case 13:
        KeptShape<2, 1>(f, iA, iB, area, mx, my, q);
        return true;
    case 11:
        KeptShape<2, 2>(f, iA, iB, area, mx, my, q);
        return true;
    case 7:
        KeptShape<2, 3>(f, iA, iB, area, mx, my, q);
        return true;
    case 3:
        KeptShape<3, 0>(f, iA, iB, area, mx, my, q);
        return true;
    case 6:
        KeptShape<3, 1>(f, iA, iB, area, mx, my, q);
        return true;
    case 12:
        KeptShape<3, 2>(f, iA, iB, area, mx, my, q);
        return true;
    case 9:
        KeptShape<3, 3>(f, iA, iB, area, mx, my, q);
        return true;
    default:
        return false;
    }
}

/// The part a (m vertices, x and y pairs) cut by the half-plane f >= 0 (f
/// at each vertex), into b: its vertex count.
size_t CutPart(const double* a, const double* f, size_t m, double* b)
{
    // A vertex is written and kept by moving on past it; the crossing of a
    // side is worked out only where the side crosses.
    size_t out = 0;
    for (size_t k = 0; k < m; ++k)
    {
        const size_t k1 = k + 1 == m ? 0 : k + 1;
        const double x0 = a[2 * k], y0 = a[2 * k + 1];
        const double f0 = f[k], f1 = f[k1];
        const bool in0 = f0 >= 0, in1 = f1 >= 0;
        b[out] = x0;
        b[out + 1] = y0;
        out += in0 ? 2 : 0;
        if (in0 != in1)
        {
            const double den = f0 - f1;
            const double t = den != 0.0 ? f0 / den : 0.0;
            b[out] = x0 + t * (a[2 * k1] - x0);
            b[out + 1] = y0 + t * (a[2 * k1 + 1] - y0);
            out += 2;
        }
    }
    return out / 2;
}

/// Twice the signed area of the part a (m vertices) and its first moments.
void PartMoments(const double* a, size_t m, double& twice, double& sx, double& sy)
{
    switch (m)
    {
    case 3:
        Moments<3>(a, twice, sx, sy);
        break;
    case 4:
        Moments<4>(a, twice, sx, sy);
        break;
    case 5:
        Moments<5>(a, twice, sx, sy);
        break;
    case 6:
        Moments<6>(a, twice, sx, sy);
        break;
    default:
        for (size_t k = 0; k < m; ++k)
            AddSideMoments(a, k, k + 1 == m ? 0 : k + 1, twice, sx, sy);
    }
}
} // namespace

bool GFilledPolygonRenderer::coverPixelByEdges(long px, long py, double& area, double& cx,
                                               double& cy, double& zmin, double& zmax,
                                               bool depthRange)
{
    // One edge crossing the square, or two whose cut-off parts do not
    // meet: the covered part is the square less those parts, each a
    // triangle or a trapezoid worked out in closed form.
    const double X = double(px), Y = double(py);
    double a[2] = {}, mx[2] = {}, my[2] = {}, q[2][4];
    // Each edge's value at the pixel's corner (X, Y) and which corners lie
    // on its side; the two edges that cross it, in order.
    const Cut* const cuts = m_cuts.data();
    const double* const rowB = m_cutRows.data();
    const size_t count = m_cuts.size();
    double c[2];
    unsigned in[2];
    const Cut* crossed[2];
    int crossing = 0;
    for (size_t k = 0; k < count; ++k)
    {
        const Cut& e = cuts[k];
        const double ck = -(e.A * (e.px - X) + rowB[k]);
        const unsigned bits = CornersInside(ck, e.steps);
        if (bits == 15)
            continue;
        if (crossing == 2)
            return false;
        // A corner outside two edges: they may meet inside the pixel.
        if (crossing == 1 && (~in[0] & ~bits & 15) != 0)
            return false;
        in[crossing] = bits;
        c[crossing] = ck;
        crossed[crossing++] = &e;
    }
    if (crossing == 0)
        return false;
    for (int i = 0; i < crossing; ++i)
    {
        const Cut& e = *crossed[i];
        const double f[4] = {c[i], e.A + c[i], e.steps[2] + c[i], e.B + c[i]};
        if (!KeptPart(f, e.iA, e.iB, in[i], a[i], mx[i], my[i], q[i]))
            return false;
    }
    double s = a[0], sx = mx[0], sy = my[0];
    unsigned kept = in[0];
    if (crossing == 2)
    {
        // The part the first edge cuts off lies inside the second's
        // half-plane: its corners (above) and both its crossings.
        const Cut& e = *crossed[1];
        if (!(e.A * q[0][0] + e.B * q[0][1] + c[1] >= 0.0) ||
            !(e.A * q[0][2] + e.B * q[0][3] + c[1] >= 0.0))
            return false;
        s = a[0] + a[1] - 1.0;
        sx = mx[0] + mx[1] - 0.5;
        sy = my[0] + my[1] - 0.5;
        kept &= in[1];
    }
    // Small parts go to the clip, which places their centroids exactly.
    if (!(s > 1e-4))
        return false;
    zmin = Huge;
    zmax = -Huge;
    if (depthRange)
    {
        const auto at = [&](double x, double y)
        {
            const double z = depthAt(X + x, Y + y);
            zmin = std::min(zmin, z);
            zmax = std::max(zmax, z);
        };
        for (unsigned k = 0; k < 4; ++k)
            if ((kept >> k) & 1)
                at(kSquare[2 * k], kSquare[2 * k + 1]);
        for (int i = 0; i < crossing; ++i)
        {
            at(q[i][0], q[i][1]);
            at(q[i][2], q[i][3]);
        }
    }
    area = s;
    const double inv = 1.0 / s;
    cx = std::clamp(sx * inv, 0.0, 1.0);
    cy = std::clamp(sy * inv, 0.0, 1.0);
    return true;
}

void GFilledPolygonRenderer::coverPixel(long px, long py, double& area, double& cx, double& cy,
                                        double& zmin, double& zmax, bool depthRange)
{
    if (m_byEdges && coverPixelByEdges(px, py, area, cx, cy, zmin, zmax, depthRange))
        return;
    // The pixel square (relative to its corner) cut by the half-plane of
    // every edge crossing it: the covered part of the pixel, exactly. The
    // vertices sit in stack arrays, moved to the kept buffers only when a
    // cut could outgrow them (a cut adds one vertex, at most doubles them
    // when rounding makes a nearly straight run zigzag).
    constexpr size_t kStack = 64;
    double stackA[kStack], stackB[kStack], stackF[kStack / 2];
    double* a = stackA;
    double* b = stackB;
    double* f = stackF;
    size_t room = kStack;
    std::copy(kSquare, kSquare + 8, a);
    size_t m = 4;
    const double X = double(px), Y = double(py);
    const size_t cuts = m_cuts.size();
    size_t next = 0;
    // While the part is still the square, the signs at its corners decide
    // what an edge does to it; the first edge crossing it cuts it without
    // loops or branches.
    while (next < cuts)
    {
        const Cut& e = m_cuts[next];
        const double C = -(e.A * (e.px - X) + m_cutRows[next++]);
        double fc[4];
        const unsigned in = CornersInside(C, e.corners, fc);
        if (in == 15)
            continue;
        m = kClip4[in](kSquare, fc, a);
        break;
    }
    for (; m > 0 && next < cuts; ++next)
    {
        const Cut& e = m_cuts[next];
        if (4 * m > room)
        {
            room = 8 * m;
            std::vector<double> kept(a, a + 2 * m);
            m_clipA.resize(room);
            m_clipB.resize(room + room / 2);
            std::copy(kept.begin(), kept.end(), m_clipA.begin());
            a = m_clipA.data();
            b = m_clipB.data();
            f = b + room;
        }
        // f(x, y) >= 0 on the polygon's side of the edge.
        const double C = -(e.A * (e.px - X) + m_cutRows[next]);
        // An edge with the whole square on one side, by a margin far above
        // the rounding of the clipped vertices, keeps or empties the part
        // without looking at its vertices.
        const double margin = 1e-9 * (e.size + std::fabs(C));
        if (C + e.low[0] + e.low[1] > margin)
            continue;
        if (C + e.high[0] + e.high[1] < -margin)
        {
            m = 0;
            break;
        }
        if (m >= 3 && m <= kUnrolled)
        {
            unsigned in = 0;
            for (size_t k = 0; k < m; ++k)
            {
                f[k] = e.A * a[2 * k] + e.B * a[2 * k + 1] + C;
                in |= unsigned(f[k] >= 0) << k;
            }
            if (in == (1u << m) - 1)
                continue;
            m = kClip[m][in](a, f, b);
            std::swap(a, b);
            continue;
        }
        size_t inside = 0;
        for (size_t k = 0; k < m; ++k)
        {
            f[k] = e.A * a[2 * k] + e.B * a[2 * k + 1] + C;
            inside += f[k] >= 0;
        }
        if (inside == m)
            continue;
        if (inside == 0)
        {
            m = 0;
            break;
        }
        m = CutPart(a, f, m, b);
        std::swap(a, b);
    }
    double twice = 0.0, sx = 0.0, sy = 0.0;
    PartMoments(a, m, twice, sx, sy);
    zmin = Huge;
    zmax = -Huge;
    if (depthRange)
        for (size_t k = 0; k < m; ++k)
        {
            const double z = depthAt(X + a[2 * k], Y + a[2 * k + 1]);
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

bool GFilledPolygonRenderer::countRowSample(bool& stop)
{
    if (stop)
        return false;
    if (!countSample())
    {
        stop = true;
        return false;
    }
    return true;
}

void GFilledPolygonRenderer::flushRun()
{
    if (m_runCount == 0)
        return;
    if (GRendererInputOutput* io = getIO())
        io->set_points(m_run.data(), long(m_runCount));
    m_runCount = 0;
}

void GFilledPolygonRenderer::putDirect(long x, long y, float coverage, float opacity,
                                       const GFColor& color, float depth)
{
    if (!(coverage > 0.0f))
        return;
    if (!(opacity >= 1.0f))
    {
        SurfaceOutputParameters p;
        p.x = x;
        p.y = y;
        p.depth = depth;
        p.color = color;
        p.opacity = opacity;
        p.coverage = coverage;
        getIO()->GRendererInputOutput::set_point(p);
        return;
    }
    m_zDirect->PutPixelPlain(x + m_zOriginX, y + m_zOriginY, depth, ColorBytes(color));
}

SurfaceLocalParameters& GFilledPolygonRenderer::makeSample(SurfaceLocalParameters& s, long x,
                                                           long y, double coverage, float f1,
                                                           float f2, double depth,
                                                           unsigned long mask, double zlo,
                                                           double zhi)
{
    const SurfaceLocalParameters& v0 = *m_v0;
    const bool finite = std::isfinite(f1) && std::isfinite(f2);
    const bool unitNormal = m_constNormal && finite;
    if (m_plainSamples)
    {
        // Plain samples: assign and the same sums as below, without the
        // virtual calls; what is set again further on is not copied, and
        // a set the same everywhere is v0's (what the sum would give).
        const SurfaceLocalParameters &d1 = *m_d1, &d2 = *m_d2;
        s.output.surface_id = v0.output.surface_id;
        s.output.element_kind = v0.output.element_kind;
        s.position = v0.position + (d1.position * f1 + d2.position * f2);
        if (!unitNormal)
            s.normal = v0.normal + (d1.normal * f1 + d2.normal * f2);
        if (finite && m_constUV)
        {
            s.u = v0.u;
            s.v = v0.v;
        }
        else
        {
            s.u = v0.u + (d1.u * f1 + d2.u * f2);
            s.v = v0.v + (d1.v * f1 + d2.v * f2);
        }
        if (finite && m_constFrame)
        {
            s.dPdu = v0.dPdu;
            s.dPdv = v0.dPdv;
        }
        else
        {
            s.dPdu = v0.dPdu + (d1.dPdu * f1 + d2.dPdu * f2);
            s.dPdv = v0.dPdv + (d1.dPdv * f1 + d2.dPdv * f2);
        }
        s.output.color = v0.output.color;
        if (!(finite && m_constColor))
            s.output.color += d1.output.color * f1 + d2.output.color * f2;
        s.output.opacity = v0.output.opacity + (d1.output.opacity * f1 + d2.output.opacity * f2);
    }
    else
    {
        s.assign(v0);
        m_tmp->assign(*m_d1);
        *m_tmp *= f1;
        s += *m_tmp;
        m_tmp->assign(*m_d2);
        *m_tmp *= f2;
        s += *m_tmp;
    }
    // The element a shader made for the sample last time went with it to
    // the sink: a new sample starts without one.
    s.output.element = nullptr;
    s.output.depth = float(depth);
    s.output.x = x - m_ox;
    s.output.y = y - m_oy;
    s.output.coverage = float(coverage);
    s.output.mask = mask;
    s.output.min_depth = float(std::min(depth, zlo));
    s.output.max_depth = float(std::max(depth, zhi));
    return s;
}

GRendererEvaluator* GFilledPolygonRenderer::readyForShading(SurfaceLocalParameters& s, float f1,
                                                            float f2)
{
    if (m_type != PerPixel)
        return nullptr;
    if (m_constNormal && std::isfinite(f1) && std::isfinite(f2))
        s.normal = m_unitNormal;
    else
        s.normal.normalize();
    s.geometric_normal = m_planeNormal;
    return readyForEvaluator(s);
}

void GFilledPolygonRenderer::shadePixel(SurfaceLocalParameters& s, float f1, float f2)
{
    if (GRendererEvaluator* evaluator = readyForShading(s, f1, f2))
        Evaluate(*evaluator, s, *this, m_envRendering ? &m_envMirror : nullptr);
}

bool GFilledPolygonRenderer::emitSample(GRenderablePolygon& poly, long x, long y, double cx,
                                        double cy, double coverage, double b1, double b2,
                                        unsigned long mask, bool boundary, double zlo, double zhi)
{
    if (!(coverage > 0.0))
        return true;
    if (!countSample())
        return false;
    if (boundary && poly.getCount() == 3)
    {
        b1 = std::clamp(b1, 0.0, 1.0);
        b2 = std::clamp(b2, 0.0, 1.0 - b1);
    }
    const float f1 = float(b1), f2 = float(b2);
    const double unclamped = depthOf(b1, b2);
    const double depth = std::clamp(unclamped, m_minZ, m_maxZ);
    const double centre =
        cx == 0.5 && cy == 0.5 ? unclamped : depthAt(double(x) + 0.5, double(y) + 0.5);
    const SurfaceLocalParameters& v0 = *m_v0;
    if (m_fastSamples)
    {
        // Nothing shades the sample: only its output is made.
        GFColor color = v0.output.color;
        color += m_d1->output.color * f1 + m_d2->output.color * f2;
        if (!m_shading)
        {
            // What putPixel does through the depth buffer's sink.
            if (m_zDirect)
                m_zDirect->PutPixelPlain(x + m_zShiftX, y + m_zShiftY, float(depth),
                                         RGB_Color(color));
            else
                putPixel(x - m_ox, y - m_oy, float(depth), RGB_Color(color));
            return true;
        }
        if (m_zDirect)
        {
            float opacity = v0.output.opacity;
            opacity += m_d1->output.opacity * f1 + m_d2->output.opacity * f2;
            putDirect(x - m_ox, y - m_oy, float(coverage), opacity, color, float(centre));
            return true;
        }
        if (m_runCount == m_run.size())
            flushRun();
        SurfaceOutputParameters& o = m_run[m_runCount++];
        o = v0.output;
        // Nothing shaded it, so no element rides with it.
        o.element = nullptr;
        o.color = color;
        o.opacity += m_d1->output.opacity * f1 + m_d2->output.opacity * f2;
        o.depth = float(centre);
        o.x = x - m_ox;
        o.y = y - m_oy;
        o.coverage = float(coverage);
        o.mask = mask;
        o.min_depth = float(std::min(depth, zlo));
        o.max_depth = float(std::max(depth, zhi));
        return true;
    }
    SurfaceLocalParameters& s =
        makeSample(*m_sample, x, y, coverage, f1, f2, depth, mask, zlo, zhi);
    if (!m_shading)
    {
        putPixel(s.output.x, s.output.y, float(depth), RGB_Color(s.output.color));
        return true;
    }
    shadePixel(s, f1, f2);
    s.output.depth = float(centre);
    if (m_zDirect)
    {
        const SurfaceOutputParameters& o = s.output;
        putDirect(o.x, o.y, o.coverage, o.opacity, o.color, o.depth);
        return true;
    }
    if (m_runCount == m_run.size())
        flushRun();
    m_run[m_runCount++] = s.output;
    return true;
}

// --- coverage scan conversion ------------------------------------------------------------

namespace
{
/// A row's perspective weights: the numerators' and the denominator's
/// forms along the row (a dx + c) and the affine weights (a dx + b dy + c)
/// that stand in where the denominator is zero.
struct PolygonRowForms
{
    double n1a, n1c, n2a, n2c, sa, sc;
    double l1a, l1b, l1c, l2a, l2b, l2c;
};

/// The weights b1, b2 of the row's pixels x0 + i (i < count) at
/// dx = x0 + i + offset - originX, one pixel's operations after another's
/// in a loop without branches, so that the divisions go several at once;
/// with `dz` (depth at corner 0, its changes towards corners 1 and 2) the
/// depth at each point instead, into b1.
[[gnu::noinline]] void PolygonRowWeights(const PolygonRowForms& f, long x0, double offset,
                                         double originX, double dy, size_t count,
                                         double* __restrict b1, double* __restrict b2,
                                         const double* dz = nullptr)
{
    const PolygonRowForms g = f;
    for (size_t i = 0; i < count; ++i)
    {
        const double dx = double(x0 + long(i)) + offset - originX;
        const double sum = g.sa * dx + g.sc;
        const double inv = 1.0 / sum;
        const double p1 = (g.n1a * dx + g.n1c) * inv, p2 = (g.n2a * dx + g.n2c) * inv;
        const double a1 = g.l1a * dx + g.l1b * dy + g.l1c, a2 = g.l2a * dx + g.l2b * dy + g.l2c;
        b1[i] = sum == 0.0 ? a1 : p1;
        b2[i] = sum == 0.0 ? a2 : p2;
    }
    if (dz)
        for (size_t i = 0; i < count; ++i)
            b1[i] = dz[0] + b1[i] * dz[1] + b2[i] * dz[2];
}

/// What a run of a row's wholly covered samples needs before any is made:
/// the weights at their centres, the depths there, those depths held in
/// the polygon's range, and the depths of the buffer that may hide them
/// (+inf where it hides nothing).
struct RunDepths
{
    alignas(32) double b1[kRowSamples];
    alignas(32) double b2[kRowSamples];
    alignas(32) double centre[kRowSamples];
    alignas(32) double held[kRowSamples];
    alignas(32) float stored[kRowSamples];
};

/// The forms of a run's depths: z + b1 dz1 + b2 dz2, held in [lo, hi] as
/// std::clamp holds it; with `linear` the weights too, b = a dx + c at
/// dx = x + i + 0.5 - originX (InteriorRow::along's, without perspective).
struct RunDepthForm
{
    double z, dz1, dz2, lo, hi;
    bool linear;
    long x;
    double originX, a1, c1, a2, c2;
};

/// One sample of RunCentres: 1 when it is hidden.
inline uint64_t RunCentre(RunDepths& d, size_t i, const RunDepthForm& f, bool hiding)
{
    if (f.linear)
    {
        const double dx = double(f.x + long(i)) + 0.5 - f.originX;
        d.b1[i] = f.a1 * dx + f.c1;
        d.b2[i] = f.a2 * dx + f.c2;
    }
    const double c = f.z + d.b1[i] * f.dz1 + d.b2[i] * f.dz2;
    const double held = std::clamp(c, f.lo, f.hi);
    d.centre[i] = c;
    d.held[i] = held;
    return hiding && float(c) > d.stored[i] && float(held) > d.stored[i];
}

#if defined(__x86_64__)
/// RunCentres four samples a step: each lane's operations are the scalar
/// ones in their order (no multiply and add fused), and the comparisons
/// the ordered ones.
__attribute__((target("avx"))) uint64_t RunCentresFour(RunDepths& d, size_t count,
                                                       const RunDepthForm& f, bool hiding)
{
    const __m256d z = _mm256_set1_pd(f.z), dz1 = _mm256_set1_pd(f.dz1);
    const __m256d dz2 = _mm256_set1_pd(f.dz2), lo = _mm256_set1_pd(f.lo);
    const __m256d hi = _mm256_set1_pd(f.hi);
    const __m256d lanes = _mm256_set_pd(3.5, 2.5, 1.5, 0.5), origin = _mm256_set1_pd(f.originX);
    const __m256d a1 = _mm256_set1_pd(f.a1), c1 = _mm256_set1_pd(f.c1);
    const __m256d a2 = _mm256_set1_pd(f.a2), c2 = _mm256_set1_pd(f.c2);
    uint64_t hidden = 0;
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        if (f.linear)
        {
            // x + k + 0.5 is exact, as (x + k) + 0.5 is.
            const __m256d at = _mm256_add_pd(_mm256_set1_pd(double(f.x + long(i))), lanes);
            const __m256d dx = _mm256_sub_pd(at, origin);
            _mm256_store_pd(d.b1 + i, _mm256_add_pd(_mm256_mul_pd(a1, dx), c1));
            _mm256_store_pd(d.b2 + i, _mm256_add_pd(_mm256_mul_pd(a2, dx), c2));
        }
        const __m256d c =
            _mm256_add_pd(_mm256_add_pd(z, _mm256_mul_pd(_mm256_load_pd(d.b1 + i), dz1)),
                          _mm256_mul_pd(_mm256_load_pd(d.b2 + i), dz2));
        const __m256d above = _mm256_blendv_pd(c, hi, _mm256_cmp_pd(hi, c, _CMP_LT_OQ));
        const __m256d held = _mm256_blendv_pd(above, lo, _mm256_cmp_pd(c, lo, _CMP_LT_OQ));
        _mm256_store_pd(d.centre + i, c);
        _mm256_store_pd(d.held + i, held);
        if (!hiding)
            continue;
        const __m128 stored = _mm_loadu_ps(d.stored + i);
        const __m128 behind = _mm_and_ps(_mm_cmpgt_ps(_mm256_cvtpd_ps(c), stored),
                                         _mm_cmpgt_ps(_mm256_cvtpd_ps(held), stored));
        hidden |= uint64_t(unsigned(_mm_movemask_ps(behind))) << i;
    }
    for (; i < count; ++i)
        hidden |= RunCentre(d, i, f, hiding) << i;
    return hidden;
}
#endif

/// The depths at the run's `count` centres and held, and with `hiding` bit
/// i of the answer set where the buffer's depth lies before both (the
/// sample would fail its depth test at either): four samples a step on
/// processors with AVX, the same bits as one at a time.
uint64_t RunCentres(RunDepths& d, size_t count, const RunDepthForm& f, bool hiding)
{
#if defined(__x86_64__)
    if (ProcessorHasAvx())
        return RunCentresFour(d, count, f, hiding);
#endif
    uint64_t hidden = 0;
    for (size_t i = 0; i < count; ++i)
        hidden |= RunCentre(d, i, f, hiding) << i;
    return hidden;
}
} // namespace

void GFilledPolygonRenderer::setRowCuts(long y)
{
    const Cut* const cuts = m_cuts.data();
    double* const rows = m_cutRows.data();
    for (size_t k = 0, n = m_cuts.size(); k < n; ++k)
        rows[k] = cuts[k].B * (cuts[k].py - double(y));
}

bool GFilledPolygonRenderer::bareRun(long y, long from, long to)
{
    // What emitSample does with a sample nothing shades, written with the
    // row's checks made once.
    bool stop = false;
    const bool triangle = m_proj.size() == 3;
    const SurfaceLocalParameters &v0 = *m_v0, &d1 = *m_d1, &d2 = *m_d2;
    m_zDirect->PutRowPlain(
        y + m_zShiftY, from + m_zShiftX,
        to - from + 1, [&](long i, float& depth, RGB_Color& c) __attribute__((always_inline)) {
            if (stop)
                return false;
            const long x = from + i;
            double area, cx, cy, zlo, zhi;
            coverPixel(x, y, area, cx, cy, zlo, zhi, false);
            if (!(area > 0.0))
                return false;
            if (!countSample())
            {
                stop = true;
                return false;
            }
            double b1, b2;
            weights(double(x) + cx, double(y) + cy, b1, b2);
            if (triangle)
            {
                b1 = std::clamp(b1, 0.0, 1.0);
                b2 = std::clamp(b2, 0.0, 1.0 - b1);
            }
            const float f1 = float(b1), f2 = float(b2);
            const double unclamped = depthOf(b1, b2);
            GFColor color = v0.output.color;
            color += d1.output.color * f1 + d2.output.color * f2;
            if (!m_shading)
            {
                depth = float(std::clamp(unclamped, m_minZ, m_maxZ));
                c = RGB_Color(color);
                return true;
            }
            const double centre =
                cx == 0.5 && cy == 0.5 ? unclamped : depthAt(double(x) + 0.5, double(y) + 0.5);
            float opacity = v0.output.opacity;
            opacity += d1.output.opacity * f1 + d2.output.opacity * f2;
            if (!(opacity >= 1.0f) || !(float(area) > 0.0f))
            {
                putDirect(x - m_ox, y - m_oy, float(area), opacity, color, float(centre));
                return false;
            }
            depth = float(centre);
            c = ColorBytes(color);
            return true;
        });
    return !stop;
}

/// What the stages of one polygon's coverage scan share.
struct GFilledPolygonRenderer::CoverageScan
{
    explicit CoverageScan(GRenderablePolygon& p) : poly(p) {}
    GRenderablePolygon& poly;
    // This renderer's pixels of the whole raster: [colStart, colEnd) by
    // [m_oy, m_oy + height), and the polygon's rows in them.
    long colStart = 0, colEnd = 0, rowFirst = 0, rowLast = -1;
    const GFieldRenderingInfo* field = nullptr;
    // The depth buffer unshaded interior samples go straight into, if any.
    Z_Buffer* spanBuffer = nullptr;
    // Shaded boundary samples go to the evaluator a run at a time: made as
    // emitSample makes them, into their own samples, shaded when the row's
    // pixels end or the samples are full, with the row's runs of wholly
    // covered samples where it has them (the left ones with its first run,
    // before it, the right ones with its last, after it: one call a row
    // of a few pixels), then handed on in order.
    bool edgeRows = false;
    // The row's right boundary pixels were queued with its last run.
    bool rightQueued = false;
    SurfaceLocalParameters* const* edgeSamples = nullptr;
    float* edgeCentres = nullptr;
    size_t edgeCount = 0;
    GRendererEvaluator* edgeEvaluator = nullptr;
    // The plain depth buffer shaded samples go into (m_zDirect or
    // m_zRows) and its columns [hideFirst, hideEnd) where every way into it
    // writes a sample only where it passes its depth test: a sample that
    // would fail it is neither made nor shaded. Null: none.
    Z_Buffer* hideBuffer = nullptr;
    long hideFirst = 0, hideEnd = 0;
};

/// The row being scanned.
struct GFilledPolygonRenderer::CoverageRow
{
    long y = 0;
    // The polygon's ends at the row's top and bottom.
    double la = 0, lb = 0, ra = 0, rb = 0;
    // Its pixels, and of them the wholly covered ones (none when
    // inFirst > inLast).
    long colFirst = 0, colLast = -1, inFirst = 1, inLast = 0;
    // A plain depth buffer keeps neither masks nor depth ranges: with the
    // 8 x 4 scheme its boundary pixels need only their covered part.
    bool bare = false;
    // Else the row's sub-row spans, for the masks of its boundary pixels.
    double subL[4] = {}, subR[4] = {};
    bool subOn[4] = {};
    // The scan's hiding buffer's column table and its row, and the
    // pixels [hideFirst, hideEnd) of the whole raster it hides in (none
    // when the table is null).
    char* const* hideTable = nullptr;
    long hideRow = 0, hideFirst = 0, hideEnd = 0, hideShift = 0;
    /// Whether pixel x's sample, which every way into the buffer tests at
    /// depth `a` or `b`, fails both tests: behind the depth it holds.
    bool hides(long x, float a, float b) const
    {
        if (x < hideFirst || x >= hideEnd)
            return false;
        const float stored = reinterpret_cast<const float*>(hideTable[x + hideShift])[hideRow];
        return a > stored && b > stored;
    }
};

/// The wholly covered pixels of a row: the weights at their centres and the
/// depths at their corners follow linear forms along the row (a division
/// each in perspective); every corner is computed once.
template <bool P> struct GFilledPolygonRenderer::InteriorRow
{
    InteriorRow(GFilledPolygonRenderer& renderer, const CoverageScan& scan,
                const CoverageRow& coverage)
        : r(renderer), poly(scan.poly), row(coverage), y(coverage.y), inFirst(coverage.inFirst),
          inLast(coverage.inLast), dyT(double(y) - r.m_r0.y), dyB(double(y + 1) - r.m_r0.y),
          dyC(double(y) + 0.5 - r.m_r0.y), rowT{Along(r.m_q1, dyT), Along(r.m_q2, dyT),
                                                Along(r.m_s, dyT)},
          rowB{Along(r.m_q1, dyB), Along(r.m_q2, dyB), Along(r.m_s, dyB)}, rowC{Along(r.m_q1, dyC),
                                                                                Along(r.m_q2, dyC),
                                                                                Along(r.m_s, dyC)},
          spanBuffer(scan.spanBuffer), direct(r.m_fastSamples && r.m_shading),
          // Which of the ways into the sinks keeps depth ranges (and needs
          // the depths at the pixels' corners).
          ranged(!(spanBuffer && (!r.m_shading || direct)) &&
                 !(r.m_shading && !direct && (r.m_zDirect || (r.m_zRows && !r.m_zRowsRanged)))),
          samples(r.m_row.data())
    {
        if constexpr (P)
            weighRow();
        // The output of an unshaded sample, all but what varies.
        base = poly.at(0)->output;
        base.element = nullptr;
        base.y = y - r.m_oy;
        base.coverage = 1.0f;
        base.mask = r.m_fullMask;
        dc1 = r.m_d1->output.color;
        dc2 = r.m_d2->output.color;
        dop1 = r.m_d1->output.opacity;
        dop2 = r.m_d2->output.opacity;
    }

    static Form Along(const Form& f, double dy) { return Form{f.a, 0.0, f.b * dy + f.c}; }

    /// In perspective the row's weights are worked out before its pixels
    /// are, the divisions of the row together.
    void weighRow()
    {
        const size_t span = size_t(inLast - inFirst + 1);
        if (r.m_rowWeights.size() < 5 * (span + 1))
            r.m_rowWeights.resize(5 * (span + 1));
        centreB1 = r.m_rowWeights.data();
        centreB2 = centreB1 + span + 1;
        depthT = centreB2 + span + 1;
        depthB = depthT + span + 1;
        double* const scratch = depthB + span + 1;
        const auto forms = [&](const Form* f)
        {
            return PolygonRowForms{f[0].a,   f[0].c,   f[1].a,   f[1].c,   f[2].a,   f[2].c,
                                   r.m_l1.a, r.m_l1.b, r.m_l1.c, r.m_l2.a, r.m_l2.b, r.m_l2.c};
        };
        PolygonRowWeights(forms(rowC), inFirst, 0.5, r.m_r0.x, dyC, span, centreB1, centreB2);
        if (ranged)
        {
            const double dz[3] = {r.m_r0.z, r.m_dz1, r.m_dz2};
            PolygonRowWeights(forms(rowT), inFirst, 0.0, r.m_r0.x, dyT, span + 1, depthT, scratch,
                              dz);
            PolygonRowWeights(forms(rowB), inFirst, 0.0, r.m_r0.x, dyB, span + 1, depthB, scratch,
                              dz);
        }
    }
    /// The weights at the centre of pixel x.
    void along(long x, double& b1, double& b2) const
    {
        if constexpr (P)
        {
            b1 = centreB1[x - inFirst];
            b2 = centreB2[x - inFirst];
        }
        else
        {
            const double dx = double(x) + 0.5 - r.m_r0.x;
            b1 = rowC[0].a * dx + rowC[0].c;
            b2 = rowC[1].a * dx + rowC[1].c;
        }
    }
    /// The depth at the left corner of pixel x on the row's top or bottom.
    double corner(long x, bool top) const
    {
        if constexpr (P)
            return (top ? depthT : depthB)[x - inFirst];
        const Form* f = top ? rowT : rowB;
        const double dx = double(x) - r.m_r0.x;
        return r.depthOf(f[0].a * dx + f[0].c, f[1].a * dx + f[1].c);
    }
    static void Span(double t0, double t1, double b0, double b1, double& zlo, double& zhi)
    {
        zlo = std::min(std::min(t0, t1), std::min(b0, b1));
        zhi = std::max(std::max(t0, t1), std::max(b0, b1));
    }
    /// The depth range of pixel x from its corners, the pixels taken in
    /// order: each corner is worked out once, as the previous pixel's
    /// right one.
    void range(long x, double& zlo, double& zhi)
    {
        const double zT1 = corner(x + 1, true), zB1 = corner(x + 1, false);
        Span(zT, zT1, zB, zB1, zlo, zhi);
        zT = zT1;
        zB = zB1;
    }
    void startRanges()
    {
        zT = ranged ? corner(inFirst, true) : 0.0;
        zB = ranged ? corner(inFirst, false) : 0.0;
    }
    /// The run of `count` samples from x: the depths RunDepths holds, and
    /// as bits (bit i for pixel x + i) which of them the hiding buffer hides.
    uint64_t depths(long x, size_t count, RunDepths& d) const;
    /// The depth range shadeInteriorRun would have given pixel x's sample.
    void rangeOf(long x, SurfaceOutputParameters& o) const
    {
        double b1, b2, zlo, zhi;
        along(x, b1, b2);
        const double depth = std::clamp(r.depthOf(b1, b2), r.m_minZ, r.m_maxZ);
        Span(corner(x, true), corner(x + 1, true), corner(x, false), corner(x + 1, false), zlo,
             zhi);
        o.min_depth = float(std::min(depth, zlo));
        o.max_depth = float(std::max(depth, zhi));
    }

    GFilledPolygonRenderer& r;
    GRenderablePolygon& poly;
    const CoverageRow& row;
    const long y, inFirst, inLast;
    const double dyT, dyB, dyC;
    const Form rowT[3], rowB[3], rowC[3];
    Z_Buffer* const spanBuffer;
    const bool direct;
    const bool ranged;
    // In perspective, the row's weights at the centres and depths at the
    // corners.
    double *centreB1 = nullptr, *centreB2 = nullptr;
    double *depthT = nullptr, *depthB = nullptr;
    SurfaceOutputParameters base;
    GFColor dc1, dc2;
    float dop1 = 0, dop2 = 0;
    // The corners of the pixel range() is at.
    double zT = 0, zB = 0;
    // Into the sink's row buffer only the samples handed on to the sink
    // read their depth ranges: they get them there.
    bool lateRanges = false;
    SurfaceLocalParameters* const* const samples;
    // The depths hiding samples (none when null: nothing hidden), and
    // which samples of the last run they hid (bit i: its sample i).
    const CoverageRow* hiding = nullptr;
    uint64_t hidden = 0;
    // The scan whose queued boundary samples the row's first run shades
    // with its own (none when null), and the scan whose right boundary
    // pixels the last run queues to shade with its own.
    CoverageScan* edges = nullptr;
    CoverageScan* right = nullptr;
};

void GFilledPolygonRenderer::setUpCoverageScan(CoverageScan& scan)
{
    scan.colStart = m_ox;
    scan.colEnd = m_ox + m_rasterWidth;
    scan.rowFirst = std::max(m_oy, PixelIndex(Math::Floor(m_minY)));
    scan.rowLast = std::min(m_oy + long(m_rasterHeight) - 1, PixelIndex(Math::Ceil(m_maxY)) - 1);
    scan.field = &get_field_info();
    m_fastSamples = m_plainSamples && !(m_shading && m_type == PerPixel && getEvaluator());
    if (m_shading && m_type == PerPixel && getEvaluator())
    {
        m_eyePerspective = isPerspective();
        if (m_eyePerspective)
            m_eyeLocal = focusLocalPoint();
        else
            m_eyeParallel = -getDir();
    }
    scan.spanBuffer = m_fastSamples ? m_zDirect : nullptr;
    scan.edgeRows = m_shading && !m_fastSamples && m_type == PerPixel && getEvaluator();
    scan.hideBuffer = nullptr;
    if (m_shading && !m_fastSamples && (m_zDirect || m_zRows))
    {
        // Into m_zDirect opaque samples go by PutRowPlain, the others by
        // its sink's set_point; into m_zRows as row_buffer says.
        Z_Buffer& z = m_zDirect ? *m_zDirect : *m_zRows;
        scan.hideBuffer = &z;
        scan.hideFirst = m_zDirect ? 0 : std::max(m_zRowsFirst, 0L);
        scan.hideEnd = std::min(long(z.getRows()), long(z.PixelMap::get_width()));
        if (!m_zDirect)
            scan.hideEnd = std::min(scan.hideEnd, m_zRowsEnd);
    }
    scan.edgeSamples = m_row.data() + kRowSamples;
    scan.edgeCentres = m_rowDepths.data() + kRowSamples;
}

bool GFilledPolygonRenderer::setUpCoverageRow(const CoverageScan& scan, CoverageRow& row, long y)
{
    if (!scan.field->row_in_field(y - m_oy))
        return false;
    const double ya = std::max(double(y), m_minY), yb = std::min(double(y + 1), m_maxY);
    if (ya > yb)
        return false;
    row.y = y;
    setRowCuts(y);
    row.la = leftAt(ya);
    row.lb = leftAt(yb);
    row.ra = rightAt(ya);
    row.rb = rightAt(yb);
    double xmin = std::min(row.la, row.lb);
    double xmax = std::max(row.ra, row.rb);
    for (const Projected& v : m_proj)
        if (v.y >= ya && v.y <= yb)
        {
            xmin = std::min(xmin, v.x);
            xmax = std::max(xmax, v.x);
        }
    if (!(xmin < xmax))
        return false;
    row.colFirst = PixelIndex(Math::Floor(std::max(xmin, double(scan.colStart) - 1.0)));
    row.colLast = PixelIndex(Math::Ceil(std::min(xmax, double(scan.colEnd) + 1.0))) - 1;
    row.colFirst = std::max(scan.colStart, row.colFirst);
    row.colLast = std::min(scan.colEnd - 1, row.colLast);
    fetchRowAhead(row, scan.rowLast);
    // Wholly covered columns: all four corners inside (the row's ends
    // are then at y and y + 1).
    row.inFirst = 1;
    row.inLast = 0;
    if (double(y) >= m_minY && double(y + 1) <= m_maxY)
    {
        const double l = std::max(row.la, row.lb);
        const double r = std::min(row.ra, row.rb);
        if (l < r)
        {
            row.inFirst =
                std::max(row.colFirst, long(Math::Ceil(std::max(l, double(scan.colStart) - 1.0))));
            row.inLast = std::min(row.colLast,
                                  long(Math::Floor(std::min(r, double(scan.colEnd) + 1.0))) - 1);
        }
    }
    row.bare = scan.spanBuffer && m_scheme != 0;
    if (!row.bare)
    {
        const double rows = double(m_yAA);
        const int kTop =
            int(std::clamp(Math::Floor((m_minY - double(y)) * rows + 0.5), -1.0, rows + 1));
        const int kBottom =
            int(std::clamp(Math::Floor((m_maxY - double(y)) * rows + 0.5), -1.0, rows + 1));
        for (int k = 0; k < m_yAA; ++k)
        {
            row.subOn[k] = k >= kTop && k < kBottom;
            const double ys = double(y) + (k + 0.5) / m_yAA;
            row.subL[k] = row.subOn[k] ? leftAt(ys) : 0.0;
            row.subR[k] = row.subOn[k] ? rightAt(ys) : 0.0;
        }
    }
    row.hideTable = nullptr;
    if (Z_Buffer* z = scan.hideBuffer)
    {
        const long zy = y + m_zShiftY;
        if (zy >= 0 && zy < z->getCols() && zy < z->PixelMap::get_height())
        {
            row.hideTable = z->getRowTable();
            row.hideRow = zy;
            row.hideShift = m_zShiftX;
            row.hideFirst = scan.hideFirst - m_zShiftX;
            row.hideEnd = scan.hideEnd - m_zShiftX;
        }
    }
    return true;
}

void GFilledPolygonRenderer::fetchRowAhead(const CoverageRow& row, long rowLast)
{
    Z_Buffer* const ahead = m_zDirect ? m_zDirect : m_zRows;
    if (!ahead)
        return;
    const long y = row.y, colFirst = row.colFirst, colLast = row.colLast;
    // The depths of the row's first and last twelve pixels (its boundary
    // pixels but on long flat edges), fetched while their coverage is
    // worked out (the next rows share their lines).
    const long zy = y + m_zShiftY;
    const auto fetch = [&](long from, long to, long at)
    {
        for (long x = from; x <= to; ++x)
        {
            const long zx = x + m_zShiftX;
            if (zx >= 0 && zx < ahead->getRows())
                __builtin_prefetch((*ahead)[zx] + at, 1);
        }
    };
    if (!m_depthsFetched && zy >= 0 && zy < ahead->getCols())
    {
        fetch(colFirst, std::min(colFirst + 11, colLast), zy);
        fetch(std::max(colFirst + 12, colLast - 11), colLast, zy);
        // And the next row's beyond each end, where its edges may move out
        // to (more columns than these measured no faster).
        constexpr long kBeyond = 8;
        if (y < rowLast && zy + 1 < ahead->getCols())
        {
            fetch(colFirst - kBeyond, colFirst - 1, zy + 1);
            fetch(colLast + 1, colLast + kBeyond, zy + 1);
        }
    }
    // The colours of the next row, a line of their own, about as wide as
    // this one (a small polygon's are fetched already).
    Z_Buffer& z = *ahead;
    const long cy = zy + 1;
    const long ca = std::max(colFirst - 1 + m_zShiftX, 0L);
    const long cb = std::min(colLast + 1 + m_zShiftX, long(z.PixelMap::get_width()) - 1);
    if (!m_fetched && y < rowLast && ca <= cb && z.contains(int(ca), int(cy)))
    {
        const char* p = PixelAddress(z, int(ca), int(cy));
        const char* e = PixelAddress(z, int(cb) + 1, int(cy));
        for (; p < e; p += 64)
            __builtin_prefetch(p, 1);
        __builtin_prefetch(e - 1, 1);
    }
}

void GFilledPolygonRenderer::shadeEdges(CoverageScan& scan)
{
    const size_t count = scan.edgeCount;
    if (count == 0)
        return;
    SurfaceLocalParameters* const* const samples = scan.edgeSamples;
    if (scan.edgeEvaluator && m_envRendering)
        for (size_t i = 0; i < count; ++i)
            Evaluate(*scan.edgeEvaluator, *samples[i], *this, &m_envMirror);
    else if (scan.edgeEvaluator)
        scan.edgeEvaluator->calculate_colors(samples, long(count), *this);
    handOnEdges(scan);
}

void GFilledPolygonRenderer::handOnEdges(CoverageScan& scan)
{
    const size_t count = scan.edgeCount;
    SurfaceLocalParameters* const* const samples = scan.edgeSamples;
    for (size_t i = 0; i < count; ++i)
    {
        SurfaceOutputParameters& o = samples[i]->output;
        o.depth = scan.edgeCentres[i];
        if (m_zDirect)
            putDirect(o.x, o.y, o.coverage, o.opacity, o.color, o.depth);
        else
        {
            if (m_runCount == m_run.size())
                flushRun();
            m_run[m_runCount++] = o;
        }
    }
    scan.edgeCount = 0;
    scan.edgeEvaluator = nullptr;
}

bool GFilledPolygonRenderer::queueEdge(CoverageScan& scan, const CoverageRow& row, long x,
                                       double cx, double cy, double coverage, double b1, double b2,
                                       unsigned long mask, double zlo, double zhi)
{
    const long y = row.y;
    // What emitSample does with a shaded sample but its shading and output.
    if (!(coverage > 0.0))
        return true;
    if (!countSample())
    {
        shadeEdges(scan);
        return false;
    }
    if (scan.poly.getCount() == 3)
    {
        b1 = std::clamp(b1, 0.0, 1.0);
        b2 = std::clamp(b2, 0.0, 1.0 - b1);
    }
    const float f1 = float(b1), f2 = float(b2);
    const double unclamped = depthOf(b1, b2);
    const double depth = std::clamp(unclamped, m_minZ, m_maxZ);
    const double centre =
        cx == 0.5 && cy == 0.5 ? unclamped : depthAt(double(x) + 0.5, double(y) + 0.5);
    if (row.hideTable)
    {
        // Into m_zDirect a sample is tested at its depth; through the
        // row buffer's sink also at the far end of its range, when it has
        // one (makeSample's).
        const float at = float(centre);
        const float lo = float(std::min(depth, zlo)), hi = float(std::max(depth, zhi));
        if (row.hides(x, at, m_zDirect || !(hi >= lo) ? at : hi))
            return true;
    }
    SurfaceLocalParameters& s = makeSample(*scan.edgeSamples[scan.edgeCount], x, y, coverage, f1,
                                           f2, depth, mask, zlo, zhi);
    scan.edgeEvaluator = readyForShading(s, f1, f2);
    scan.edgeCentres[scan.edgeCount++] = float(centre);
    if (scan.edgeCount == kRowSamples)
        shadeEdges(scan);
    return true;
}

bool GFilledPolygonRenderer::boundaryPixel(CoverageScan& scan, const CoverageRow& row, long x)
{
    const long y = row.y;
    const bool bare = row.bare;
    unsigned long mask = 0;
    for (int k = 0; !bare && k < m_yAA; ++k)
    {
        if (!row.subOn[k])
            continue;
        const double cols = double(m_xAA);
        // Clamped first, so truncation is the floor.
        const int cl = int(std::clamp((row.subL[k] - double(x)) * cols + 0.5, 0.0, cols));
        const int cr = int(std::clamp((row.subR[k] - double(x)) * cols + 0.5, 0.0, cols));
        mask |= (unsigned long)(m_leftMask[cl] & m_rightMask[cr]) << (8 * k);
    }
    if (m_scheme == 0 && !(mask & 1))
        return true;
    double area, cx, cy, zlo, zhi;
    coverPixel(x, y, area, cx, cy, zlo, zhi, !bare);
    if (m_scheme != 0 && !(area > 0.0))
        return true;
    const double coverage = m_scheme != 0 ? area : double(SetBits(mask)) / double(m_xAA * m_yAA);
    double b1, b2;
    weights(double(x) + cx, double(y) + cy, b1, b2);
    if (scan.edgeRows)
        return queueEdge(scan, row, x, cx, cy, coverage, b1, b2, mask, zlo, zhi);
    return emitSample(scan.poly, x, y, cx, cy, coverage, b1, b2, mask, true, zlo, zhi);
}

bool GFilledPolygonRenderer::boundaryRun(CoverageScan& scan, const CoverageRow& row, long from,
                                         long to)
{
    if (row.bare)
        return from > to || bareRun(row.y, from, to);
    for (long x = from; x <= to; ++x)
        if (!boundaryPixel(scan, row, x))
            return false;
    return true;
}

template <bool P> bool GFilledPolygonRenderer::interiorPlain(InteriorRow<P>& in)
{
    // Plain colour at the centres, as emitSample puts it.
    bool stop = false;
    const GFColor c0 = m_v0->output.color;
    in.spanBuffer->PutRowPlain(
        in.y + m_zShiftY, in.inFirst + m_zShiftX, in.inLast - in.inFirst + 1,
        [&](long i, float& depth, RGB_Color& c) __attribute__((always_inline)) {
            if (!countRowSample(stop))
                return false;
            double b1, b2;
            in.along(in.inFirst + i, b1, b2);
            const float f1 = float(b1), f2 = float(b2);
            GFColor color = c0;
            color += in.dc1 * f1 + in.dc2 * f2;
            depth = float(std::clamp(depthOf(b1, b2), m_minZ, m_maxZ));
            c = RGB_Color(color);
            return true;
        });
    return !stop;
}

template <bool P> bool GFilledPolygonRenderer::interiorDirect(InteriorRow<P>& in)
{
    // The depth buffer keeps no depth range: only the centres.
    flushRun();
    bool stop = false;
    GRendererInputOutput* io = getIO();
    in.spanBuffer->PutRowPlain(
        in.y + m_zShiftY, in.inFirst + m_zShiftX, in.inLast - in.inFirst + 1,
        [&](long i, float& depth, RGB_Color& c) __attribute__((always_inline)) {
            if (!countRowSample(stop))
                return false;
            const long x = in.inFirst + i;
            double b1, b2;
            in.along(x, b1, b2);
            const float f1 = float(b1), f2 = float(b2);
            GFColor color = in.base.color;
            color += in.dc1 * f1 + in.dc2 * f2;
            float opacity = in.base.opacity;
            opacity += in.dop1 * f1 + in.dop2 * f2;
            depth = float(depthOf(b1, b2));
            if (!(opacity >= 1.0f))
            {
                // Blended with what is there, as the sink does.
                SurfaceOutputParameters o = in.base;
                o.color = color;
                o.opacity = opacity;
                o.depth = depth;
                o.x = x - m_ox;
                io->GRendererInputOutput::set_point(o);
                return false;
            }
            c = ColorBytes(color);
            return true;
        });
    return !stop;
}

size_t GFilledPolygonRenderer::countRun(size_t want, bool& stop)
{
    size_t taken = 0;
    if ((m_pixelCount & 511) == 0)
    {
        ++m_pixelCount;
        if (interrupted())
        {
            stop = true;
            return 0;
        }
        taken = 1;
    }
    const size_t more = std::min(want - taken, size_t(512 - (m_pixelCount & 511)));
    m_pixelCount += long(more);
    return taken + more;
}

template <bool P>
uint64_t GFilledPolygonRenderer::InteriorRow<P>::depths(long x, size_t count, RunDepths& d) const
{
    if constexpr (P)
    {
        std::copy_n(centreB1 + (x - inFirst), count, d.b1);
        std::copy_n(centreB2 + (x - inFirst), count, d.b2);
    }
    if (hiding)
    {
        // The buffer's depths where it hides, +inf around them.
        const CoverageRow& h = *hiding;
        const long first = std::clamp(h.hideFirst - x, 0L, long(count));
        const long end = std::clamp(h.hideEnd - x, first, long(count));
        constexpr float kNothing = std::numeric_limits<float>::infinity();
        std::fill(d.stored, d.stored + first, kNothing);
        std::fill(d.stored + end, d.stored + count, kNothing);
        char* const* const table = h.hideTable + (x + h.hideShift);
        for (long i = first; i < end; ++i)
            d.stored[i] = reinterpret_cast<const float*>(table[i])[h.hideRow];
    }
    const RunDepthForm form{r.m_r0.z, r.m_dz1,  r.m_dz2,   r.m_minZ,  r.m_maxZ,  !P,
                            x,        r.m_r0.x, rowC[0].a, rowC[0].c, rowC[1].a, rowC[1].c};
    return RunCentres(d, count, form, hiding != nullptr);
}

/// The visible samples of a run of wholly covered ones: the weights at their
/// centres, their held depths, pixels and depth ranges (with `ranged`).
struct GFilledPolygonRenderer::VisibleRun
{
    SurfaceLocalParameters* samples[kRowSamples];
    float f1[kRowSamples], f2[kRowSamples];
    double depth[kRowSamples], zlo[kRowSamples], zhi[kRowSamples];
    long x[kRowSamples];
    size_t count = 0;
    bool ranged = false;
};

namespace
{
/// The sums of a vector of a run's samples, a + (b f1 + c f2) in the
/// vectors' operators' order, made unit as NormalizeAll makes them when
/// `unit`.
struct RunVector
{
    double ax, ay, az, bx, by, bz, cx, cy, cz;
    RunVector(const Vector3D& a, const Vector3D& b, const Vector3D& c)
        : ax(a.x), ay(a.y), az(a.z), bx(b.x), by(b.y), bz(b.z), cx(c.x), cy(c.y), cz(c.z)
    {
    }
};

inline void InterpolateOne(const RunVector& v, float f1, float f2, double& x, double& y, double& z,
                           bool unit)
{
    const double g1 = f1, g2 = f2;
    x = v.ax + (v.bx * g1 + v.cx * g2);
    y = v.ay + (v.by * g1 + v.cy * g2);
    z = v.az + (v.bz * g1 + v.cz * g2);
    if (unit)
        NormalizeComponents(x, y, z);
}

#if defined(__x86_64__)
/// InterpolateRun four samples a step, each lane's operations the scalar
/// ones in their order (no multiply and add fused).
__attribute__((target("avx"))) void InterpolateFour(const RunVector& v, const float* f1,
                                                    const float* f2, size_t count, double* x,
                                                    double* y, double* z, bool unit)
{
    const __m256d ax = _mm256_set1_pd(v.ax), ay = _mm256_set1_pd(v.ay);
    const __m256d az = _mm256_set1_pd(v.az), bx = _mm256_set1_pd(v.bx);
    const __m256d by = _mm256_set1_pd(v.by), bz = _mm256_set1_pd(v.bz);
    const __m256d cx = _mm256_set1_pd(v.cx), cy = _mm256_set1_pd(v.cy);
    const __m256d cz = _mm256_set1_pd(v.cz), tiny = _mm256_set1_pd(kZeroLength);
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m256d g1 = _mm256_cvtps_pd(_mm_loadu_ps(f1 + i));
        const __m256d g2 = _mm256_cvtps_pd(_mm_loadu_ps(f2 + i));
        __m256d vx = _mm256_add_pd(ax, _mm256_add_pd(_mm256_mul_pd(bx, g1), _mm256_mul_pd(cx, g2)));
        __m256d vy = _mm256_add_pd(ay, _mm256_add_pd(_mm256_mul_pd(by, g1), _mm256_mul_pd(cy, g2)));
        __m256d vz = _mm256_add_pd(az, _mm256_add_pd(_mm256_mul_pd(bz, g1), _mm256_mul_pd(cz, g2)));
        if (unit)
        {
            const __m256d l = _mm256_sqrt_pd(
                _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(vx, vx), _mm256_mul_pd(vy, vy)),
                              _mm256_mul_pd(vz, vz)));
            const __m256d zero = _mm256_cmp_pd(l, tiny, _CMP_LE_OQ);
            vx = _mm256_andnot_pd(zero, _mm256_div_pd(vx, l));
            vy = _mm256_andnot_pd(zero, _mm256_div_pd(vy, l));
            vz = _mm256_andnot_pd(zero, _mm256_div_pd(vz, l));
        }
        _mm256_storeu_pd(x + i, vx);
        _mm256_storeu_pd(y + i, vy);
        _mm256_storeu_pd(z + i, vz);
    }
    for (; i < count; ++i)
        InterpolateOne(v, f1[i], f2[i], x[i], y[i], z[i], unit);
}
#endif

/// A vector of each of a run's samples from its weights, into components
/// (made unit with `unit`): four samples a step on processors with AVX, the
/// same bits as one at a time.
void InterpolateRun(const RunVector& v, const float* f1, const float* f2, size_t count, double* x,
                    double* y, double* z, bool unit)
{
#if defined(__x86_64__)
    if (ProcessorHasAvx())
    {
        InterpolateFour(v, f1, f2, count, x, y, z, unit);
        return;
    }
#endif
    for (size_t i = 0; i < count; ++i)
        InterpolateOne(v, f1[i], f2[i], x[i], y[i], z[i], unit);
}

/// Whether every weight of a run is finite: a float is unless all its
/// exponent bits are set.
bool AllFinite(const float* f1, const float* f2, size_t count)
{
    constexpr uint32_t kExponent = 0x7f800000u;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i exponent = _mm_set1_epi32(int(kExponent));
    __m128i bad = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4)
    {
        const __m128i a = _mm_and_si128(_mm_castps_si128(_mm_loadu_ps(f1 + i)), exponent);
        const __m128i b = _mm_and_si128(_mm_castps_si128(_mm_loadu_ps(f2 + i)), exponent);
        bad = _mm_or_si128(
            bad, _mm_or_si128(_mm_cmpeq_epi32(a, exponent), _mm_cmpeq_epi32(b, exponent)));
    }
    if (_mm_movemask_epi8(bad) != 0)
        return false;
#endif
    for (; i < count; ++i)
        if (!std::isfinite(f1[i]) || !std::isfinite(f2[i]))
            return false;
    return true;
}
} // namespace

GRendererEvaluator* GFilledPolygonRenderer::makeVisibleRun(VisibleRun& run, long y, bool together)
{
    const size_t made = run.count;
    SurfaceLocalParameters* const* const shaded = run.samples;
    if (m_plainSamples && AllFinite(run.f1, run.f2, made))
        return makePlainRun(run, y, together);
    // One by one, as emitSample makes them.
    double nx[kRowSamples], ny[kRowSamples], nz[kRowSamples];
    GRendererEvaluator* evaluator = nullptr;
    for (size_t i = 0; i < made; ++i)
    {
        const double depth = run.depth[i];
        SurfaceLocalParameters& s =
            makeSample(*shaded[i], run.x[i], y, 1.0, run.f1[i], run.f2[i], depth, m_fullMask,
                       run.ranged ? run.zlo[i] : depth, run.ranged ? run.zhi[i] : depth);
        if (together)
        {
            nx[i] = s.normal.x;
            ny[i] = s.normal.y;
            nz[i] = s.normal.z;
        }
        else
            evaluator = readyForShading(s, run.f1[i], run.f2[i]);
    }
    if (!together || made == 0)
        return evaluator;
    NormalizeAll(nx, ny, nz, made);
    for (size_t i = 0; i < made; ++i)
    {
        shaded[i]->normal = Vector3D(nx[i], ny[i], nz[i]);
        shaded[i]->geometric_normal = m_planeNormal;
    }
    return readyRowForEvaluator(shaded, made);
}

GRendererEvaluator* GFilledPolygonRenderer::makePlainRun(VisibleRun& run, long y, bool together)
{
    // makeSample's plain sums, each vector's over the run first (the normals
    // of a run made unit together made so there), then every field of each
    // sample set in one pass with what is the same for the run held apart,
    // readyForShading's fields too when they are the same for every sample.
    const size_t made = run.count;
    SurfaceLocalParameters* const* const shaded = run.samples;
    const SurfaceLocalParameters &v0 = *m_v0, &d1 = *m_d1, &d2 = *m_d2;
    double px[kRowSamples], py[kRowSamples], pz[kRowSamples];
    double nx[kRowSamples], ny[kRowSamples], nz[kRowSamples];
    InterpolateRun(RunVector(v0.position, d1.position, d2.position), run.f1, run.f2, made, px, py,
                   pz, false);
    const bool normals = !m_constNormal;
    if (normals)
        InterpolateRun(RunVector(v0.normal, d1.normal, d2.normal), run.f1, run.f2, made, nx, ny, nz,
                       together);
    GRendererEvaluator* const evaluator = m_type == PerPixel ? getEvaluator() : nullptr;
    // readyForEvaluator sets every shaded sample's opacity to 1, and the
    // same eye direction to each without perspective.
    const bool opaque = evaluator != nullptr;
    const bool sameEye = together && evaluator && !m_eyePerspective;
    const long surface = v0.output.surface_id, kind = v0.output.element_kind;
    const float u0 = v0.u, v0v = v0.v, u1 = d1.u, v1 = d1.v, u2 = d2.u, v2 = d2.v;
    const float op0 = v0.output.opacity, op1 = d1.output.opacity, op2 = d2.output.opacity;
    const Vector3D du0 = v0.dPdu, dv0 = v0.dPdv, du1 = d1.dPdu, dv1 = d1.dPdv;
    const Vector3D du2 = d2.dPdu, dv2 = d2.dPdv;
    const GFColor c0 = v0.output.color, c1 = d1.output.color, c2 = d2.output.color;
    const Vector3D plane = m_planeNormal, eye = m_eyeParallel;
    const bool constUV = m_constUV, constFrame = m_constFrame, constColor = m_constColor;
    const unsigned long mask = m_fullMask;
    const long ox = m_ox, oy = y - m_oy;
    // The loop apart for the run most runs are: normals made unit together,
    // the other sets the same everywhere, shaded with the parallel eye and
    // without depth ranges.
    const bool ranged = run.ranged;
    const auto fill = [&](auto common) __attribute__((always_inline))
    {
        constexpr bool kCommon = decltype(common)::value;
        for (size_t i = 0; i < made; ++i)
        {
            SurfaceLocalParameters& s = *shaded[i];
            const float f1 = run.f1[i], f2 = run.f2[i];
            s.output.surface_id = surface;
            s.output.element_kind = kind;
            s.position = Vector3D(px[i], py[i], pz[i]);
            if (kCommon || normals)
                s.normal = Vector3D(nx[i], ny[i], nz[i]);
            if (kCommon || together)
                s.geometric_normal = plane;
            if (kCommon || sameEye)
                s.eye_direction = eye;
            const bool sameUV = kCommon || constUV, sameFrame = kCommon || constFrame;
            s.u = sameUV ? u0 : u0 + (u1 * f1 + u2 * f2);
            s.v = sameUV ? v0v : v0v + (v1 * f1 + v2 * f2);
            s.dPdu = sameFrame ? du0 : du0 + (du1 * f1 + du2 * f2);
            s.dPdv = sameFrame ? dv0 : dv0 + (dv1 * f1 + dv2 * f2);
            s.output.color = kCommon || constColor ? c0 : c0 + (c1 * f1 + c2 * f2);
            s.output.opacity = kCommon || opaque ? 1.0f : op0 + (op1 * f1 + op2 * f2);
            const double depth = run.depth[i];
            s.output.element = nullptr;
            s.output.depth = float(depth);
            s.output.x = run.x[i] - ox;
            s.output.y = oy;
            s.output.coverage = 1.0f;
            s.output.mask = mask;
            const bool spread = !kCommon && ranged;
            s.output.min_depth = float(spread ? std::min(depth, run.zlo[i]) : depth);
            s.output.max_depth = float(spread ? std::max(depth, run.zhi[i]) : depth);
        }
    };
    if (sameEye && constUV && constFrame && constColor && !ranged)
        fill(std::true_type());
    else
        fill(std::false_type());
    if (!together)
    {
        GRendererEvaluator* last = nullptr;
        for (size_t i = 0; i < made; ++i)
            last = readyForShading(*shaded[i], run.f1[i], run.f2[i]);
        return last;
    }
    if (made == 0 || sameEye)
        return made == 0 ? nullptr : evaluator;
    return readyRowForEvaluator(shaded, made);
}

template <bool P>
size_t GFilledPolygonRenderer::shadeInteriorRun(InteriorRow<P>& in, long& x, bool& stop)
{
    // From x on, up to a row's worth made as emitSample makes them (a plain
    // depth buffer keeps no depth range: none is worked out for it), their
    // normals not known to be unit made so together, then shaded by one
    // call of the evaluator. `stop` when the polygon is to be abandoned
    // after them.
    // The run's depths and the hide test come first, four samples a step:
    // samples hidden behind the buffer (in.hiding: its depth test fails at
    // their depth and at their held depth) are counted but neither made
    // nor shaded: `in.hidden` tells them, a bit a sample. The samples left
    // are gathered, then made together.
    SurfaceLocalParameters* const* const samples = in.samples;
    const bool together = m_type == PerPixel && !m_constNormal;
    VisibleRun run;
    float* const centres = m_rowDepths.data();
    RunDepths d;
    size_t count = 0, made = 0;
    in.hidden = 0;
    run.ranged = in.ranged && !in.lateRanges;
    while (count < kRowSamples && x <= in.inLast)
    {
        const size_t n = countRun(std::min(kRowSamples - count, size_t(in.inLast - x + 1)), stop);
        if (n == 0)
            break;
        const uint64_t hidden = in.depths(x, n, d);
        in.hidden |= hidden << count;
        // The depth ranges, each pixel's corners after the last one's.
        double zlo[kRowSamples], zhi[kRowSamples];
        for (size_t i = 0; run.ranged && i < n; ++i)
            in.range(x + long(i), zlo[i], zhi[i]);
        for (uint64_t shown = ~hidden & (~uint64_t(0) >> (64 - n)); shown != 0; shown &= shown - 1)
        {
            const size_t i = size_t(std::countr_zero(shown));
            run.f1[made] = float(d.b1[i]);
            run.f2[made] = float(d.b2[i]);
            run.depth[made] = d.held[i];
            run.x[made] = x + long(i);
            if (run.ranged)
            {
                run.zlo[made] = zlo[i];
                run.zhi[made] = zhi[i];
            }
            centres[made] = float(d.centre[i]);
            run.samples[made++] = samples[count + i];
        }
        count += n;
        x += long(n);
    }
    run.count = made;
    // On the row's last run its right boundary pixels are queued, when
    // the queue holds them all, to be shaded after the run's samples.
    size_t left = in.edges ? in.edges->edgeCount : 0;
    if (in.right && x > in.inLast && !stop && !m_envRendering &&
        in.right->edgeCount + size_t(in.row.colLast - in.inLast) <= kRowSamples)
    {
        CoverageScan& scan = *in.right;
        left = scan.edgeCount;
        scan.rightQueued = true;
        stop = !boundaryRun(scan, in.row, in.inLast + 1, in.row.colLast);
        in.edges = &scan;
    }
    in.right = nullptr;
    GRendererEvaluator* const evaluator = makeVisibleRun(run, in.y, together);
    if (CoverageScan* const edges = std::exchange(in.edges, nullptr); edges && edges->edgeCount)
    {
        // The boundary samples queued (before the run, and on the last run
        // the row's right ones), shaded by the same call when they have the
        // same evaluator, and handed on first (into the buffers before the
        // row, as the ways into them flush the run first).
        const size_t queued = edges->edgeCount;
        const bool flush = m_zDirect || m_zRows;
        if (evaluator && !m_envRendering && edges->edgeEvaluator == evaluator)
        {
            SurfaceLocalParameters* both[2 * kRowSamples];
            SurfaceLocalParameters* const* const queue = edges->edgeSamples;
            std::copy(queue, queue + left, both);
            std::copy(run.samples, run.samples + made, both + left);
            std::copy(queue + left, queue + queued, both + left + made);
            evaluator->calculate_colors(both, long(queued + made), *this);
            handOnEdges(*edges);
            if (flush)
                flushRun();
            for (size_t i = 0; i < made; ++i)
                run.samples[i]->output.depth = centres[i];
            return count;
        }
        shadeEdges(*edges);
        if (flush)
            flushRun();
    }
    if (evaluator && m_envRendering)
        for (size_t i = 0; i < made; ++i)
            Evaluate(*evaluator, *run.samples[i], *this, &m_envMirror);
    else if (evaluator)
        evaluator->calculate_colors(run.samples, long(made), *this);
    for (size_t i = 0; i < made; ++i)
        run.samples[i]->output.depth = centres[i];
    return count;
}

template <bool P> bool GFilledPolygonRenderer::interiorIntoDepthBuffer(InteriorRow<P>& in)
{
    // The row's checks once a row of samples; translucent ones blend as
    // the sink's.
    flushRun();
    SurfaceLocalParameters* const* const samples = in.samples;
    in.hiding = in.row.hideTable ? &in.row : nullptr;
    for (long x = in.inFirst; x <= in.inLast;)
    {
        const long first = x;
        bool stop = false;
        const size_t count = shadeInteriorRun(in, x, stop);
        m_zDirect->PutRowPlain(
            in.y + m_zShiftY, first + m_zShiftX,
            long(count), [&](long i, float& depth, RGB_Color& c) __attribute__((always_inline)) {
                if ((in.hidden >> i) & 1)
                    return false;
                const SurfaceOutputParameters& o = samples[i]->output;
                if (!(o.opacity >= 1.0f))
                {
                    putDirect(o.x, o.y, o.coverage, o.opacity, o.color, o.depth);
                    return false;
                }
                depth = o.depth;
                c = ColorBytes(o.color);
                return true;
            });
        if (stop)
            return false;
    }
    return true;
}

template <bool P> bool GFilledPolygonRenderer::interiorIntoRowBuffer(InteriorRow<P>& in)
{
    // Opaque samples without elements in its columns straight, the rest
    // through the sink in order; the row's span is reported.
    flushRun();
    SurfaceLocalParameters* const* const samples = in.samples;
    GRendererInputOutput* io = getIO();
    const long zy = in.y + m_zShiftY;
    const long stripFirst = m_zRowsFirst, stripEnd = m_zRowsEnd;
    in.lateRanges = in.ranged;
    in.hiding = in.row.hideTable ? &in.row : nullptr;
    for (long x = in.inFirst; x <= in.inLast;)
    {
        const long first = x + m_zShiftX;
        bool stop = false;
        const size_t count = shadeInteriorRun(in, x, stop);
        // The samples the row's span covers, a bit each: hidden ones in the
        // strip's columns as opaque ones.
        uint64_t spanned = in.hidden;
        const long stripFrom = stripFirst - first, stripTo = stripEnd - first;
        m_zRows->PutRowPlain(
            zy, first,
            long(count), [&](long i, float& depth, RGB_Color& c) __attribute__((always_inline)) {
                if ((in.hidden >> i) & 1)
                    return false;
                const SurfaceOutputParameters& o = samples[i]->output;
                if (!(o.opacity >= 1.0f) || o.element)
                {
                    if (m_runCount == m_run.size())
                        flushRun();
                    SurfaceOutputParameters& q = m_run[m_runCount++];
                    q = o;
                    if (in.lateRanges)
                        in.rangeOf(first - m_zShiftX + i, q);
                    return false;
                }
                if (i < stripFrom || i >= stripTo)
                    return false;
                spanned |= uint64_t(1) << i;
                depth = o.depth;
                c = ColorBytes(o.color);
                return true;
            });
        flushRun();
        long w0 = LONG_MAX, w1 = LONG_MIN;
        if (spanned != 0)
        {
            w0 = first + std::countr_zero(spanned);
            w1 = first + 63 - std::countl_zero(spanned);
        }
        io->rows_written(w0, w1, zy);
        if (stop)
            return false;
    }
    return true;
}

template <bool P> bool GFilledPolygonRenderer::interiorIntoSink(InteriorRow<P>& in)
{
    // Handed on in order.
    for (long x = in.inFirst; x <= in.inLast;)
    {
        bool stop = false;
        const size_t count = shadeInteriorRun(in, x, stop);
        for (size_t i = 0; i < count; ++i)
        {
            if (m_runCount == m_run.size())
                flushRun();
            m_run[m_runCount++] = in.samples[i]->output;
        }
        if (stop)
            return false;
    }
    return true;
}

template <bool P> bool GFilledPolygonRenderer::interiorSamples(InteriorRow<P>& in)
{
    // Sample by sample with their depth ranges: unshaded ones straight
    // into the run, others as emitSample makes them.
    const long y = in.y;
    for (long x = in.inFirst; x <= in.inLast; ++x)
    {
        double zlo, zhi;
        in.range(x, zlo, zhi);
        double b1, b2;
        in.along(x, b1, b2);
        if (!in.direct)
        {
            if (!emitSample(in.poly, x, y, 0.5, 0.5, 1.0, b1, b2, m_fullMask, false, zlo, zhi))
                return false;
            continue;
        }
        if (!countSample())
            return false;
        const float f1 = float(b1), f2 = float(b2);
        const double centre = depthOf(b1, b2);
        const double depth = std::clamp(centre, m_minZ, m_maxZ);
        if (m_runCount == m_run.size())
            flushRun();
        SurfaceOutputParameters& o = m_run[m_runCount++];
        o = in.base;
        o.color += in.dc1 * f1 + in.dc2 * f2;
        o.opacity += in.dop1 * f1 + in.dop2 * f2;
        o.depth = float(centre);
        o.x = x - m_ox;
        o.min_depth = float(std::min(depth, zlo));
        o.max_depth = float(std::max(depth, zhi));
    }
    return true;
}

template <bool P>
bool GFilledPolygonRenderer::scanInterior(CoverageScan& scan, const CoverageRow& row)
{
    InteriorRow<P> in(*this, scan, row);
    // The ways by shaded runs take the queued boundary samples with their
    // first run; the others come after them.
    if (!in.direct && m_shading)
    {
        in.edges = &scan;
        if (scan.edgeRows && !row.bare)
            in.right = &scan;
    }
    else
        shadeEdges(scan);
    if (!m_shading && in.spanBuffer)
        return interiorPlain(in);
    if (in.direct && in.spanBuffer)
        return interiorDirect(in);
    in.startRanges();
    if (!in.direct && m_shading && m_zDirect)
        return interiorIntoDepthBuffer(in);
    if (!in.direct && m_shading && m_zRows)
        return interiorIntoRowBuffer(in);
    if (!in.direct && m_shading)
        return interiorIntoSink(in);
    return interiorSamples(in);
}

void GFilledPolygonRenderer::scanCoverage(GRenderablePolygon& poly)
{
    CoverageScan scan(poly);
    setUpCoverageScan(scan);
    CoverageRow row;
    for (long y = scan.rowFirst; y <= scan.rowLast; ++y)
    {
        if (!setUpCoverageRow(scan, row, y))
            continue;
        const bool interior = row.inFirst <= row.inLast;
        scan.rightQueued = false;
        if (!boundaryRun(scan, row, row.colFirst, interior ? row.inFirst - 1 : row.colLast))
            return flushRun();
        if (interior)
        {
            if (!(m_focusDistance != 0.0 ? scanInterior<true>(scan, row)
                                         : scanInterior<false>(scan, row)))
            {
                shadeEdges(scan);
                return flushRun();
            }
            if (!scan.rightQueued && !boundaryRun(scan, row, row.inLast + 1, row.colLast))
                return flushRun();
        }
        shadeEdges(scan);
        flushRun();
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
    const long rowFirst = std::max(m_oy, PixelIndex(Math::Ceil(m_minY - 0.5)));
    const long rowLast =
        std::min(m_oy + long(m_rasterHeight) - 1, PixelIndex(Math::Floor(m_maxY - 0.5)));
    if (rowFirst > rowLast)
        return;
    const GFieldRenderingInfo& field = get_field_info();
    const double F = m_focusDistance;
    for (long y = rowFirst; y <= rowLast; ++y)
    {
        if (!field.row_in_field(y - m_oy))
            continue;
        const double yc = double(y) + 0.5;
        End left{32767, 0, 0, 0}, right{-32767, 0, 0, 0};
        for (long i = 0; i < n; ++i)
        {
            const long j = i + 1 == n ? 0 : i + 1;
            const Projected& a = m_proj[size_t(i)];
            const Projected& b = m_proj[size_t(j)];
            const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            if (b.y == a.y || yc < lo || yc > hi)
                continue;
            const double s = (yc - a.y) / (b.y - a.y);
            const long x = PixelIndex(Math::Floor(a.x + s * (b.x - a.x) + 0.5));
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
        const auto onEdge = [&](SurfaceLocalParameters& s, const End& e)
        {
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
        const long x0 = std::max(m_ox, left.x);
        const long x1 = std::min(m_ox + long(m_rasterWidth) - 1, right.x);
        for (long x = x0; x <= x1; ++x)
        {
            if (!countSample())
                return;
            SurfaceLocalParameters& s = *m_tmp;
            s.assign(L);
            s.output.element = nullptr;
            if (right.x > left.x)
            {
                const double u = double(x - left.x) / double(right.x - left.x);
                const double t = u / (u + r * (1.0 - u));
                m_d1->assign(R);
                *m_d1 -= L;
                *m_d1 *= float(t);
                s += *m_d1;
            }
            s.output.x = x - m_ox;
            s.output.y = y - m_oy;
            if (!m_shading)
            {
                putPixel(s.output.x, s.output.y, s.output.depth, RGB_Color(s.output.color));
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
