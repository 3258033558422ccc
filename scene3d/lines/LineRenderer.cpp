/*
 * Turns a segment into a sequence of shaded pixels. The constructor clips the ends, initialize
 * projects them and sets up the integer walk, and each nextPixel skips unseen pixels, fills the
 * sample and then steps. The wide walker reuses the same walk but sweeps a row or column of pixels
 * across the line before each step along it. m_remaining drives both: it counts the steps left,
 * gives the blend between the ends and stops the walk.
 */
#include "scene3d/lines/LineRenderer.h"

#include "math/GClippingVolume.h"
#include "render/GRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
/// Walks longer than this (ends far outside the raster) are not walked.
constexpr int64_t kLongestWalk = int64_t(1) << 24;
// Two coordinates held to this limit differ by at most 2^31 - 2, so the int subtractions in
// initialize cannot overflow.
constexpr double kPixelLimit = 1073741823.0; // 2^30 - 1

/// A raster coordinate truncated towards zero, held to +-2^30.
int Truncated(double v)
{
    // Both tests are negated so that NaN, which fails every comparison, takes this branch and
    // never reaches the int conversion.
    if (!(v > -kPixelLimit))
        return -int(kPixelLimit);
    if (!(v < kPixelLimit))
        return int(kPixelLimit);
    return int(v);
}

int Sign(int d)
{
    return d < 0 ? -1 : 1;
}

template <class T> T Lerp(const T& a, const T& b, double t)
{
    return a + (b - a) * t;
}
} // namespace

// --- LineRenderer --------------------------------------------------------------------------

LineRenderer::LineRenderer(const Vector3D* points, const Vector3D* normals,
                           const Vector2D* texture_coordinates, GRenderer& renderer, bool inside)
    : m_renderer(&renderer)
{
    for (int i = 0; i < 2; ++i)
    {
        m_points[i] = points[i];
        m_normals[i] = normals[i];
        m_texture_coordinates[i] = texture_coordinates[i];
    }
    if (inside)
        return;
    double t0 = 0.0, t1 = 1.0;
    const GClippedSegmentType clipped =
        renderer.clipping_volume().clip_segment(m_points[0], m_points[1], t0, t1);
    if (clipped == GClippedSegmentOutside)
    {
        m_ok = false;
        return;
    }
    const Vector3D n0 = normals[0], n1 = normals[1];
    const Vector2D c0 = texture_coordinates[0], c1 = texture_coordinates[1];
    if (clipped == GClippedSegmentStartMoved || clipped == GClippedSegmentBothMoved)
    {
        // Both ends blend the values as given, not the already moved ones, so moving end 0 does
        // not disturb end 1.
        m_normals[0] = Lerp(n0, n1, t0);
        m_texture_coordinates[0] = Lerp(c0, c1, t0);
    }
    if (clipped == GClippedSegmentEndMoved || clipped == GClippedSegmentBothMoved)
    {
        m_normals[1] = Lerp(n0, n1, t1);
        m_texture_coordinates[1] = Lerp(c0, c1, t1);
    }
    m_t0 = float(t0);
    m_t1 = float(t1);
}

LineRenderer::~LineRenderer() = default;

void LineRenderer::initialize()
{
    GRenderer& r = *m_renderer;
    m_view_width = r.raster_width();
    m_view_height = r.raster_height();
    m_origin = r.get_origin_in_full_viewport(GRenderer::FullViewport);
    for (int i = 0; i < 2; ++i)
    {
        m_screen[i] = r.getPoint(m_points[i]) + Vector2D(m_origin.x, m_origin.y);
        m_depth[i] = float(r.getDepth(m_points[i]));
    }
    const int x0 = Truncated(m_screen[0].x), y0 = Truncated(m_screen[0].y);
    m_x1 = Truncated(m_screen[1].x);
    m_y1 = Truncated(m_screen[1].y);
    m_x = x0;
    m_y = y0;
    const int64_t dx = std::llabs(int64_t(m_x1) - x0), dy = std::llabs(int64_t(m_y1) - y0);
    m_step_x = Sign(m_x1 - x0);
    m_step_y = Sign(m_y1 - y0);
    // An exact diagonal counts as y-major; the step and the share must use the same axis, since
    // m_total is that axis's length.
    m_x_major = dy < dx;
    const int64_t total = std::max(dx, dy);
    const bool finite = std::isfinite(m_screen[0].x) && std::isfinite(m_screen[0].y) &&
                        std::isfinite(m_screen[1].x) && std::isfinite(m_screen[1].y);
    // NaN and infinite ends were truncated to ordinary integers above, so they have to be caught
    // on the unrounded values. Within the limit of 2^24 steps a float also holds every step count
    // exactly.
    if (!finite || total > kLongestWalk)
    {
        m_remaining = -1; // nothing to walk
        return;
    }
    m_dx = int(dx);
    m_dy = int(dy);
    m_total = m_remaining = int(total);
    // Starting at half places the minor steps evenly. With dx = 4 and dy = 2 the error starts at 2
    // and goes to 4, then 6, which exceeds 4, so y moves and the error returns to 2; y moves on
    // steps 2 and 4.
    m_error = m_total / 2;
    m_sample.output.x = x0 - m_origin.x;
    m_sample.output.y = y0 - m_origin.y;
}

void LineRenderer::inc_x()
{
    m_x += m_step_x;
    --m_remaining;
    m_error += m_dy;
    if (m_error > m_total)
    {
        m_error -= m_dx;
        m_y += m_step_y;
    }
}

void LineRenderer::inc_y()
{
    m_y += m_step_y;
    --m_remaining;
    m_error += m_dx;
    if (m_error > m_total)
    {
        m_error -= m_dy;
        m_x += m_step_x;
    }
}

bool LineRenderer::nextPixel()
{
    if (m_remaining < 0)
        return false;
    // Pixels outside the raster are walked over rather than jumped, so the error term is the same
    // whichever strip is being drawn.
    while (m_remaining > 0 && !pixelVisible(m_x, m_y))
        step();
    if (m_remaining > 0)
    {
        // The sample is filled before the step, because the step changes both the pixel and the
        // share.
        fillShaderData(remaining_share());
        step();
        return true;
    }
    // The walk ends on the last pixel.
    m_x = m_x1;
    m_y = m_y1;
    // The share is passed as 0 rather than computed: a line that starts and ends on one pixel has
    // no steps, and the division would be 0 by 0.
    fillShaderData(0.0f);
    m_remaining = -1;
    return pixelVisible(m_x, m_y);
}

void LineRenderer::fillShaderData(float a)
{
    const float b = 1.0f - a;
    GRenderer& r = *m_renderer;
    SurfaceLocalParameters& s = m_sample;
    s.output.x = m_x - m_origin.x;
    s.output.y = m_y - m_origin.y;
    s.position = m_points[0] * a + m_points[1] * b;
    s.output.depth = float(r.getDepth(s.position));
    s.eye_direction = r.fromLocalPointToEye(s.position);
    // A blend of two unit normals is shorter than 1 when they differ, hence the normalizing.
    s.normal = (m_normals[0] * a + m_normals[1] * b).normalized();
    s.u = float(a * m_texture_coordinates[0].x + b * m_texture_coordinates[1].x);
    s.v = float(a * m_texture_coordinates[0].y + b * m_texture_coordinates[1].y);
    s.output.opacity = 1.0f;
}

DepthPoint LineRenderer::get_point() const
{
    return DepthPoint{int32_t(m_sample.output.x), int32_t(m_sample.output.y),
                      m_sample.output.depth};
}

// --- WideLineRenderer ----------------------------------------------------------------------

WideLineRenderer::WideLineRenderer(const Vector3D* points, const Vector3D* normals,
                                   const Vector2D* texture_coordinates, GRenderer& renderer,
                                   bool inside, float width_start, float width_end)
    : LineRenderer(points, normals, texture_coordinates, renderer, inside),
      m_width_start(width_start), m_width_end(width_end)
{
    if (!inside && m_ok)
    {
        // Both widths come from the constructor's arguments, so the first assignment does not
        // affect the second. Widths 2 and 6 clipped to t0 = 0.25 and t1 = 0.5 become 3 and 4.
        m_width_start = width_start + (width_end - width_start) * m_t0;
        m_width_end = width_start + (width_end - width_start) * m_t1;
    }
}

void WideLineRenderer::initialize()
{
    // The base must run first: the band needs its screen ends, its start pixel and its choice of
    // major axis.
    LineRenderer::initialize();
    m_ddx = float(m_screen[1].x - m_screen[0].x);
    m_ddy = float(m_screen[1].y - m_screen[0].y);
    m_len2 = m_ddx * m_ddx + m_ddy * m_ddy;
    const float widest = std::max(m_width_start, m_width_end);
    // The band is the reach to each side of the walked pixel, so a widest width of 4 gives 5, or
    // 11 pixels per sweep. A width that is not finite leaves a single pixel.
    m_band = std::isfinite(widest) ? int(std::clamp(widest + 1.5f, 0.0f, 1e6f)) : 0;
    m_offset = -m_band;
    m_px = m_x_major ? m_x : m_x - m_band;
    m_py = m_x_major ? m_y - m_band : m_y;
}

void WideLineRenderer::inc_x()
{
    if (m_offset == m_band)
    {
        // The line advances only after the last offset of a sweep. The base method is named
        // explicitly, since a virtual call would come back here.
        LineRenderer::inc_x();
        m_offset = -m_band;
    }
    else
        ++m_offset;
    m_px = m_x;
    m_py = m_y + m_offset;
}

void WideLineRenderer::inc_y()
{
    if (m_offset == m_band)
    {
        LineRenderer::inc_y();
        m_offset = -m_band;
    }
    else
        ++m_offset;
    m_px = m_x + m_offset;
    m_py = m_y;
}

bool WideLineRenderer::nextPixel()
{
    // The walk ends where it would end for a view that sees every pixel,
    // so every strip of a picture draws the band the whole draws.
    if (m_remaining <= 0)
        return false;
    while (!pixelVisible(m_px, m_py))
    {
        step();
        if (m_remaining <= 0)
            return false;
    }
    // This override counts from end 0, the reverse of the base's share. The share changes only
    // between sweeps, so all pixels of one sweep blend the ends alike.
    fillShaderData(1.0f - remaining_share());
    step();
    return true;
}

void WideLineRenderer::fillShaderData(float t)
{
    GRenderer& r = *m_renderer;
    SurfaceLocalParameters& s = m_sample;
    const float u = 1.0f - t;
    s.output.x = m_px - m_origin.x;
    s.output.y = m_py - m_origin.y;
    const float e = float(m_px - m_screen[0].x), f = float(m_py - m_screen[0].y);
    const float p = m_ddx * e + m_ddy * f;
    m_dist2 = e * e + f * f - p * p / m_len2;
    s.position = m_points[0] * u + m_points[1] * t;
    // Depth is blended from the two projected ends, whereas the base walker projects the blended
    // position.
    s.output.depth = u * m_depth[0] + t * m_depth[1];
    s.eye_direction = r.fromLocalPointToEye(s.position);
    s.normal = (m_normals[0] * u + m_normals[1] * t).normalized();
    s.u = float(u * m_texture_coordinates[0].x + t * m_texture_coordinates[1].x);
    s.v = float(u * m_texture_coordinates[0].y + t * m_texture_coordinates[1].y);
    float w = u * m_width_start + t * m_width_end;
    float k = 1.0f;
    if (w < 1.0f)
    {
        // A width of 0.5 is drawn 1 wide at half strength, so a thin line fades instead of
        // breaking up.
        k = w;
        w = 1.0f;
    }
    // With w = 4, a squared distance of 1 gives 0.75 and one of 4 or more gives 0.
    s.output.opacity = w > m_dist2 ? (w - m_dist2) / w * k : 0.0f;
}
