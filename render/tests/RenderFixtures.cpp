/*
 * Implements the recording sink, the two evaluators and the pixel-aligned camera that the renderer
 * tests draw with. A write to the sink first appends a SinkRecord; colour, depth and 8-bit pixel
 * writes then also go into the raster when they fall inside it, and reads answer from that raster.
 * Points and float pixels reach the base class only with blending on, while lines go there
 * regardless. TestRenderer joins the parts by setting the view and then handing over a sink it
 * owns.
 */
#include "RenderFixtures.h"

#include <algorithm>

namespace rendertest
{
namespace
{
// Depth answered for pixels outside the raster and for those not written yet.
constexpr float kEmpty = 3.4028235e38f;
}

// --- RecordingSink -----------------------------------------------------------------------

RecordingSink::RecordingSink(int width, int height, bool blend)
    : m_width(std::max(0, width)), m_height(std::max(0, height)), m_blend(blend),
      m_colors(size_t(m_width) * size_t(m_height)), m_depths(m_colors.size(), kEmpty)
{
}

RecordingSink::~RecordingSink() = default;

RGB_Color RecordingSink::get_color(int x, int y)
{
    // Rows are stored one after another: with a width of 10, pixel (3, 2) is entry 2 * 10 + 3 =
    // 23. Widening before the multiplication keeps large rasters from overflowing int.
    return inside(x, y) ? m_colors[size_t(y) * size_t(m_width) + size_t(x)] : RGB_Color();
}

float RecordingSink::get_depth(int x, int y)
{
    return inside(x, y) ? m_depths[size_t(y) * size_t(m_width) + size_t(x)] : kEmpty;
}

void RecordingSink::set_color(int x, int y, const RGB_Color& c)
{
    // Only the kind is given; the other members start from the defaults in SinkRecord.
    SinkRecord r{SinkRecord::Color};
    r.x = x;
    r.y = y;
    r.rgb = c;
    // Logged before the bounds test, so writes outside the raster, or to a sink without one, still
    // show up in the records.
    records.push_back(r);
    if (inside(x, y))
        m_colors[size_t(y) * size_t(m_width) + size_t(x)] = c;
}

void RecordingSink::set_depth(int x, int y, float depth)
{
    SinkRecord r{SinkRecord::Depth};
    r.x = x;
    r.y = y;
    r.depth = depth;
    records.push_back(r);
    if (inside(x, y))
        m_depths[size_t(y) * size_t(m_width) + size_t(x)] = depth;
}

void RecordingSink::set_pixel(int x, int y, float depth, const GFColor& c, float opacity)
{
    SinkRecord r{SinkRecord::FloatPixel};
    r.x = x;
    r.y = y;
    r.depth = depth;
    r.color = c;
    r.opacity = opacity;
    records.push_back(r);
    // Without blending the raster stays as it was, and get_color does not show this write.
    if (m_blend)
        GRendererInputOutput::set_pixel(x, y, depth, c, opacity);
}

void RecordingSink::set_pixel(int x, int y, float depth, const RGB_Color& c)
{
    SinkRecord r{SinkRecord::Pixel};
    r.x = x;
    r.y = y;
    r.depth = depth;
    r.rgb = c;
    records.push_back(r);
    if (inside(x, y))
    {
        m_colors[size_t(y) * size_t(m_width) + size_t(x)] = c;
        m_depths[size_t(y) * size_t(m_width) + size_t(x)] = depth;
    }
}

void RecordingSink::set_point(const SurfaceOutputParameters& s)
{
    SinkRecord r{SinkRecord::Point};
    r.x = s.x;
    r.y = s.y;
    r.depth = s.depth;
    r.color = s.color;
    r.opacity = s.opacity;
    r.sample = s;
    records.push_back(r);
    if (m_blend)
        GRendererInputOutput::set_point(s);
}

void RecordingSink::put_line(int x1, int y1, float z1, int x2, int y2, float z2,
                             const RGB_Color& c)
{
    SinkRecord r{SinkRecord::Line};
    r.x = x1;
    r.y = y1;
    r.depth = z1;
    r.x2 = x2;
    r.y2 = y2;
    r.depth2 = z2;
    r.rgb = c;
    // The record has to go in before the base walks the line, or the pixels of the walk would
    // precede it in the log.
    records.push_back(r);
    GRendererInputOutput::put_line(x1, y1, z1, x2, y2, z2, c);
}

void RecordingSink::clear_color(const RGB_Color& c)
{
    SinkRecord r{SinkRecord::ClearColor};
    r.rgb = c;
    records.push_back(r);
    std::fill(m_colors.begin(), m_colors.end(), c);
}

void RecordingSink::clear_depth(float depth)
{
    SinkRecord r{SinkRecord::ClearDepth};
    r.depth = depth;
    records.push_back(r);
    std::fill(m_depths.begin(), m_depths.end(), depth);
}

std::vector<SinkRecord> RecordingSink::of(SinkRecord::Kind kind) const
{
    // The result holds copies, so a test can keep it across forget() and compare it with a later
    // drawing.
    std::vector<SinkRecord> out;
    for (const SinkRecord& r : records)
        if (r.kind == kind)
            out.push_back(r);
    return out;
}

std::set<std::pair<long, long>> RecordingSink::pixels(SinkRecord::Kind kind) const
{
    // A set keeps a pixel once however often it was written; use of() where the number of writes
    // matters.
    std::set<std::pair<long, long>> out;
    for (const SinkRecord& r : records)
        if (r.kind == kind)
            out.insert({r.x, r.y});
    return out;
}

std::set<long> RecordingSink::rows(SinkRecord::Kind kind) const
{
    std::set<long> out;
    for (const SinkRecord& r : records)
        if (r.kind == kind)
            out.insert(r.y);
    return out;
}

// --- evaluators --------------------------------------------------------------------------

void ConstantEvaluator::calculate_color(SurfaceLocalParameters& s, GRenderer&)
{
    ++calls;
    s.output.color = color;
    s.output.opacity = opacity;
    // Copied after the output is filled in, so the stored sample includes its colour and opacity.
    shaded.push_back(s);
}

LambertEvaluator::LambertEvaluator(const GFColor& albedo, const Vector3D& toLight, float ambient,
                                   float opacity)
    : albedo(albedo), toLight(toLight.normalized()), ambient(ambient), opacity(opacity)
{
}

void LambertEvaluator::calculate_color(SurfaceLocalParameters& s, GRenderer&)
{
    ++calls;
    // The operator & is the dot product. Cutting it off at 0 leaves a surface turned away from the
    // light at the ambient level; with ambient 0.2 and a 45 degree angle the factor is 0.2 + 0.8 *
    // 0.707 = 0.766.
    const double lit = std::max(0.0, s.normal.normalized() & toLight);
    s.output.color = albedo * float(ambient + (1.0 - ambient) * lit);
    s.output.opacity = opacity;
}

// --- cameras -------------------------------------------------------------------------------

ProjectorInfo PixelAlignedView(int width, int height)
{
    // Looking along +z with up -y: viewport x is world x, viewport y is
    // -world y, and the window's left-top corner (0, 0) is pixel (0, 0).
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(0, -1, 0)),
                    GViewportWindowInfo(Vector2D(0, -height), Vector2D(width, height)), 0, 0.0f);
    // The eye of a parallel view only gives the direction: straight at the
    // window's centre, one unit in front of the plane.
    v.setEyePosition(Vector3D(width / 2.0, -height / 2.0, 1.0));
    // Window and raster have the same size, so one unit is one pixel. In a 20 x 10 view the point
    // (3.5, 2.25) has viewport y -2.25, which is 2.25 below the window's top edge at 0.
    return ProjectorInfo(v, GPoint(width, height));
}

TestRenderer::TestRenderer(int width, int height, bool sinkRaster)
{
    setProjectorInfo(PixelAlignedView(width, height));
    // The flag passes ownership to the renderer. sink() casts the output without a check, so it
    // may be called only while the output is a RecordingSink.
    setIO(sinkRaster ? new RecordingSink(width, height) : new RecordingSink(), true);
}
} // namespace rendertest
