/*
 * Gives renderers one interface for writing samples, with sinks for a picture, a bare depth matrix
 * and a Z_Buffer. The base class supplies neutral answers and builds the larger operations from
 * small ones: set_points calls set_point, which blends and calls set_pixel, and lines are walked
 * into set_pixel as well. A sink therefore mainly has to supply set_pixel and the reads. Callers
 * pass coordinates without the origin; each sink adds m_origin at the moment it touches its
 * target, so shared base code must not add it. Clears and put_map ignore the origin and act on the
 * whole target.
 */
#include "render/GRendererInputOutput.h"

#include "render/RasterLines.h"
#include "render/Z_Buffer.h"

#include "math/FMatrix.h"

#include "image/PixelMap.h"

#include <algorithm>

namespace
{
// The largest finite float stands for "nothing drawn yet": smaller depths are nearer, so any
// finite sample passes the depth test against it.
constexpr float kLargestDepth = 3.4028235e38f;

/// A picture filled with an opaque colour (the fourth byte of 32-bit
/// pictures is a transparency for the renderer).
void FillPicture(PixelMap& map, const RGB_Color& c)
{
    if (AbstractImage::Layout(map.get_format()) != AbstractImage::RGBAlpha)
    {
        map.full_fill(c);
        return;
    }
    // Rows are addressed directly below, so a picture without pixel storage has to leave here.
    if (!map.has_pixels())
        return;
    const RGBA_Color v(c);
    for (int y = 0; y < map.get_height(); ++y)
    {
        // The address is asked for anew on each row, so nothing is assumed about the spacing
        // between rows. The cast relies on the RGBAlpha layout checked above.
        RGBA_Color* row = reinterpret_cast<RGBA_Color*>(map.get_pixels_address(y));
        std::fill(row, row + map.get_width(), v);
    }
}
} // namespace

// --- GRendererInputOutput ----------------------------------------------------------------

const ::type_info GRendererInputOutput::gTypeInfo_("GRendererInputOutput");

GRendererInputOutput::~GRendererInputOutput() = default;

void GRendererInputOutput::set_XOR_mode(bool) {}
void GRendererInputOutput::update_view() {}

RGB_Color GRendererInputOutput::get_color(int, int)
{
    return RGB_Color(0, 0, 0);
}

RGBA_Color GRendererInputOutput::get_alpha_color(int, int)
{
    return RGBA_Color(0, 0, 0, 0);
}

// False tells the caller that there is no result; out is left untouched.
bool GRendererInputOutput::get_color_alone(int, int, float, const RGB_Color&, RGB_Color*)
{
    return false;
}

float GRendererInputOutput::get_depth(int, int)
{
    return kLargestDepth;
}

void GRendererInputOutput::set_color(int, int, const RGB_Color&) {}
void GRendererInputOutput::set_depth(int, int, float) {}

// Fields not set here keep what SurfaceOutputParameters starts with. Coverage is one of them, and
// set_point reads it.
void GRendererInputOutput::set_pixel(int x, int y, float depth, const GFColor& c, float opacity)
{
    SurfaceOutputParameters s;
    s.x = x;
    s.y = y;
    s.depth = depth;
    s.color = c;
    s.opacity = opacity;
    set_point(s);
}

// Reduces a sample to one colour and one depth for set_pixel. Coverage only decides whether the
// sample counts; it does not weight the colour. Position is passed on without the origin, because
// get_color and set_pixel of the sinks add it themselves.
void GRendererInputOutput::set_point(const SurfaceOutputParameters& s)
{
    if (!(s.coverage > 0.0f))
        return;
    GFColor color = s.color;
    // The negated comparisons send a NaN opacity in here, where the next test drops it.
    if (!(s.opacity >= 1.0f))
    {
        if (!(s.opacity > 0.0f))
            return;
        // Mixes with what the sink holds now, so the order of samples matters. Opacity 0.25 with
        // 0.4 over an old 0.8 gives 0.8 * 0.75 + 0.4 * 0.25 = 0.7. In a sink that does not
        // override get_color the old colour is black.
        const GFColor old(get_color(int(s.x), int(s.y)));
        color = old * (1.0f - s.opacity) + s.color * s.opacity;
    }
    set_pixel(int(s.x), int(s.y), s.depth, RGB_Color(color));
}

void GRendererInputOutput::set_points(const SurfaceOutputParameters* s, long count)
{
    for (long i = 0; i < count; ++i)
        set_point(s[i]);
}

// Null means that this sink offers no direct access to rows; the three references are not written.
Z_Buffer* GRendererInputOutput::row_buffer(long&, long&, bool&)
{
    return nullptr;
}

void GRendererInputOutput::rows_written(long, long, long) {}

void GRendererInputOutput::put_line(int x1, int y1, float z1, int x2, int y2, float z2,
                                    const RGBA_Color& c)
{
    // Alpha is dropped. The call is virtual, so a sink that overrides the RGB overload also
    // receives these lines.
    put_line(x1, y1, z1, x2, y2, z2, RGB_Color(c.red, c.green, c.blue));
}

void GRendererInputOutput::put_line(int x1, int y1, float z1, int x2, int y2, float z2,
                                    const RGB_Color& c)
{
    // No clip box: the whole line is walked, and set_pixel has to deal with points outside the
    // target.
    walk_line(x1, y1, z1, x2, y2, z2, c, nullptr);
}

// Walks a line in the caller's coordinates and sends each point to the sink's set_pixel, where the
// origin is added and any depth test is made. The clip rectangle must be in those same
// coordinates, before the origin.
void GRendererInputOutput::walk_line(int x1, int y1, float z1, int x2, int y2, float z2,
                                     const RGB_Color& c, const GRect* clip)
{
    int64_t box[4];
    if (clip)
    {
        box[0] = clip->x;
        box[1] = clip->y;
        // Widened before adding, so that position plus size cannot overflow 32 bits. An x of -10
        // with a width of 100 gives 90.
        box[2] = int64_t(clip->x) + clip->w;
        box[3] = int64_t(clip->y) + clip->h;
    }
    mrv_raster::WalkLine(x1, y1, z1, x2, y2, z2, clip ? box : nullptr,
                         [&](int64_t x, int64_t y, float z)
                         {
                             // The field is tested on y before the origin is added.
                             if (m_fieldInfo.row_in_field(long(y)))
                                 set_pixel(int(x), int(y), z, c);
                         });
}

void GRendererInputOutput::clear_color(const RGB_Color&) {}
void GRendererInputOutput::clear_depth(float) {}
void GRendererInputOutput::put_map(const PixelMap&) {}

// The base keeps no depths to compare with, so neither overload ever reports something as hidden,
// in line with can_clip_by_z_buffer.
bool GRendererInputOutput::is_clip_by_z_buffer(const GRect&, float) const
{
    return false;
}

bool GRendererInputOutput::is_clip_by_z_buffer(const GRenderablePolygon&) const
{
    return false;
}

bool GRendererInputOutput::can_clip_by_z_buffer() const
{
    return false;
}

// Takes effect from the next access; what is already written does not move.
void GRendererInputOutput::set_origin(const GPoint& origin)
{
    m_origin = origin;
}

void GRendererInputOutput::set_field_info(const GFieldRenderingInfo& info)
{
    m_fieldInfo = info;
}

long GRendererInputOutput::PutABS(ABS_C*)
{
    return -1;
}

bool GRendererInputOutput::HasABuffer()
{
    return false;
}

GRendererInputOutput::DepthMode GRendererInputOutput::getTellDepthMode()
{
    return NoDepthMode;
}

// Ignored here: getTellDepthMode of the base keeps answering NoDepthMode.
void GRendererInputOutput::setTellDepthMode(DepthMode) {}

A_Buffer* GRendererInputOutput::getABuffer()
{
    return nullptr;
}

const ::type_info& GRendererInputOutput::getTypeInfo_() const
{
    return gTypeInfo_;
}

// Matches the base type alone and gives null for any other.
void* GRendererInputOutput::cast_to_(const ::type_info& type) const
{
    return type == gTypeInfo_ ? const_cast<GRendererInputOutput*>(this) : nullptr;
}

// --- GRendererPixelMapInputOutput --------------------------------------------------------

G_IMPLEMENT_RTTI(GRendererPixelMapInputOutput, GRendererInputOutput)

GRendererPixelMapInputOutput::GRendererPixelMapInputOutput(PixelMap& map, bool with_depth)
    : m_map(&map)
{
    // Without a depth matrix m_depth stays null, and each later write simply replaces the colour.
    // With one, the first index is x and the second y, hence width before height.
    if (with_depth)
    {
        m_depth = new FMatrix(map.get_width(), map.get_height());
        m_depth->fill(kLargestDepth);
    }
}

GRendererPixelMapInputOutput::~GRendererPixelMapInputOutput()
{
    // Only the depth matrix belongs to the sink; the picture stays with the caller.
    delete m_depth;
}

// Expects picture coordinates, with the origin already added.
bool GRendererPixelMapInputOutput::inside(int x, int y) const
{
    return x >= 0 && y >= 0 && x < m_map->get_width() && y < m_map->get_height();
}

RGB_Color GRendererPixelMapInputOutput::get_color(int x, int y)
{
    return m_map->get_pixel(x + m_origin.x, y + m_origin.y);
}

RGBA_Color GRendererPixelMapInputOutput::get_alpha_color(int x, int y)
{
    return m_map->get_rgba(x + m_origin.x, y + m_origin.y);
}

float GRendererPixelMapInputOutput::get_depth(int x, int y)
{
    x += m_origin.x;
    y += m_origin.y;
    // The bounds are those of the matrix, where getRows() is the extent in x and getCols() in y.
    if (!m_depth || x < 0 || y < 0 || x >= m_depth->getRows() || y >= m_depth->getCols())
        return kLargestDepth;
    return (*m_depth)[x][y];
}

void GRendererPixelMapInputOutput::set_color(int x, int y, const RGB_Color& c)
{
    m_map->set_pixel(x + m_origin.x, y + m_origin.y, c);
}

void GRendererPixelMapInputOutput::set_depth(int x, int y, float depth)
{
    x += m_origin.x;
    y += m_origin.y;
    if (m_depth && x >= 0 && y >= 0 && x < m_depth->getRows() && y < m_depth->getCols())
        (*m_depth)[x][y] = depth;
}

void GRendererPixelMapInputOutput::set_pixel(int x, int y, float depth, const RGB_Color& c)
{
    x += m_origin.x;
    y += m_origin.y;
    if (!inside(x, y))
        return;
    if (m_depth)
    {
        // The matrix keeps the size the picture had at construction, so its bounds are checked
        // apart from the picture's.
        if (x >= m_depth->getRows() || y >= m_depth->getCols())
            return;
        float& stored = (*m_depth)[x][y];
        // Equal depths pass, so the later sample wins a tie: against a stored 5.0, another 5.0 is
        // drawn and 5.1 is dropped. The depth must be settled before the colour is written.
        if (depth > stored)
            return;
        stored = depth;
    }
    m_map->set_pixel(x, y, c);
}

void GRendererPixelMapInputOutput::put_line(int x1, int y1, float z1, int x2, int y2, float z2,
                                            const RGB_Color& c)
{
    if (!m_fieldInfo.all_rows())
    {
        // The picture's own line call knows nothing of fields, so the base walks the line and
        // leaves out the other rows.
        GRendererInputOutput::put_line(x1, y1, z1, x2, y2, z2, c);
        return;
    }
    // With no depths to test, z1 and z2 are not used.
    if (!m_depth)
    {
        m_map->line(x1 + m_origin.x, y1 + m_origin.y, x2 + m_origin.x, y2 + m_origin.y, c, 0);
        return;
    }
    // Every pixel depth-tested; only pixels that can land in the picture
    // are visited (a horizontal line is clipped to the columns with its
    // first depth moved along).
    const GRect target(-m_origin.x, -m_origin.y, m_map->get_width(), m_map->get_height());
    // The target is shifted back by the origin because set_pixel adds it again: with origin x 20
    // and a picture 100 wide it starts at -20, which lands on column 0.
    walk_line(x1, y1, z1, x2, y2, z2, c, &target);
}

void GRendererPixelMapInputOutput::clear_color(const RGB_Color& c)
{
    // Depths are left alone, so a fresh frame also needs clear_depth.
    FillPicture(*m_map, c);
}

void GRendererPixelMapInputOutput::clear_depth(float depth)
{
    if (m_depth)
        m_depth->fill(depth);
}

void GRendererPixelMapInputOutput::put_map(const PixelMap& map)
{
    // Just colours are taken over; the depth matrix keeps its values. A picture of another size is
    // ignored.
    if (&map != m_map && map.get_width() == m_map->get_width() &&
        map.get_height() == m_map->get_height())
        m_map->copy(map);
}

// --- GRendererFMatrixInputOutput ---------------------------------------------------------

G_IMPLEMENT_RTTI(GRendererFMatrixInputOutput, GRendererInputOutput)

GRendererFMatrixInputOutput::GRendererFMatrixInputOutput(FMatrix& m) : m_matrix(&m)
{
    // Attaching the sink wipes the caller's matrix, so depths to be kept must be put in
    // afterwards.
    m.fill(kLargestDepth);
}

GRendererFMatrixInputOutput::~GRendererFMatrixInputOutput() = default;

float GRendererFMatrixInputOutput::get_depth(int x, int y)
{
    x += m_origin.x;
    y += m_origin.y;
    if (x < 0 || y < 0 || x >= m_matrix->getRows() || y >= m_matrix->getCols())
        return kLargestDepth;
    return (*m_matrix)[x][y];
}

void GRendererFMatrixInputOutput::set_depth(int x, int y, float depth)
{
    x += m_origin.x;
    y += m_origin.y;
    if (x >= 0 && y >= 0 && x < m_matrix->getRows() && y < m_matrix->getCols())
        (*m_matrix)[x][y] = depth;
}

void GRendererFMatrixInputOutput::set_pixel(int x, int y, float depth, const RGB_Color&)
{
    x += m_origin.x;
    y += m_origin.y;
    if (x < 0 || y < 0 || x >= m_matrix->getRows() || y >= m_matrix->getCols())
        return;
    float& stored = (*m_matrix)[x][y];
    // Keeps the nearest depth per position; the colour has no place in this sink and is ignored.
    if (!(depth > stored))
        stored = depth;
}

void GRendererFMatrixInputOutput::clear_depth(float depth)
{
    m_matrix->fill(depth);
}

void GRendererFMatrixInputOutput::put_map(const PixelMap& map)
{
    // Only a Z_Buffer brings depths along, so any other picture changes nothing.
    const Z_Buffer* z = g_cast<Z_Buffer>(&map);
    // Compared as matrices, because m_matrix may be the very depth part of this Z_Buffer.
    if (!z || static_cast<const FMatrix*>(z) == m_matrix)
        return;
    // Copies one x at a time, getCols() floats each, and only between matrices of equal extent.
    if (z->getRows() == m_matrix->getRows() && z->getCols() == m_matrix->getCols())
        for (long x = 0; x < m_matrix->getRows(); ++x)
            std::copy((*z)[x], (*z)[x] + m_matrix->getCols(), (*m_matrix)[x]);
}

// --- GRendererZBufferInputOutput ---------------------------------------------------------

G_IMPLEMENT_RTTI(GRendererZBufferInputOutput, GRendererInputOutput)

GRendererZBufferInputOutput::GRendererZBufferInputOutput(Z_Buffer& z) : m_buffer(&z) {}

GRendererZBufferInputOutput::~GRendererZBufferInputOutput() = default;

RGB_Color GRendererZBufferInputOutput::get_color(int x, int y)
{
    return m_buffer->GetPixel(x + m_origin.x, y + m_origin.y);
}

RGBA_Color GRendererZBufferInputOutput::get_alpha_color(int x, int y)
{
    return m_buffer->get_rgba(x + m_origin.x, y + m_origin.y);
}

float GRendererZBufferInputOutput::get_depth(int x, int y)
{
    return m_buffer->GetDepth(x + m_origin.x, y + m_origin.y);
}

void GRendererZBufferInputOutput::set_color(int x, int y, const RGB_Color& c)
{
    m_buffer->SetPixel(x + m_origin.x, y + m_origin.y, c);
}

void GRendererZBufferInputOutput::set_depth(int x, int y, float depth)
{
    m_buffer->SetDepth(x + m_origin.x, y + m_origin.y, depth);
}

void GRendererZBufferInputOutput::set_pixel(int x, int y, float depth, const RGB_Color& c)
{
    m_buffer->PutPixel(x + m_origin.x, y + m_origin.y, depth, c);
}

// Gives the same result per sample as set_point, but spares opaque ones the detour through
// blending.
void GRendererZBufferInputOutput::set_points(const SurfaceOutputParameters* s, long count)
{
    // Translucent samples blend through set_point; opaque ones go straight
    // to the buffer.
    const auto opaque = [&](long i, long& x, long& y, float& depth, RGB_Color& c)
    {
        const SurfaceOutputParameters& p = s[i];
        // Returning false tells the caller that nothing is left to write, either because the
        // sample was dropped or because it was blended already.
        if (!(p.coverage > 0.0f))
            return false;
        if (!(p.opacity >= 1.0f))
        {
            // Passes the original sample, not shifted coordinates, since the blend path adds the
            // origin itself.
            GRendererInputOutput::set_point(p);
            return false;
        }
        x = p.x + m_origin.x;
        y = p.y + m_origin.y;
        depth = p.depth;
        c = RGB_Color(p.color);
        return true;
    };
    // An exact match of class, not a cast: a buffer derived from Z_Buffer must go through its
    // PutPixel below.
    if (m_buffer->getMetaClass() == &Z_Buffer::gMetaClass_)
    {
        m_buffer->PutPixelsPlain(count, opaque);
        return;
    }
    long x, y;
    float depth;
    RGB_Color c;
    // The four variables are set only when opaque returns true. Each sample is finished before the
    // next is read, so a translucent one blends over earlier ones of the same batch.
    for (long i = 0; i < count; ++i)
        if (opaque(i, x, y, depth, c))
            m_buffer->PutPixel(x, y, depth, c);
}

void GRendererZBufferInputOutput::put_line(int x1, int y1, float z1, int x2, int y2, float z2,
                                           const RGB_Color& c)
{
    if (m_fieldInfo.all_rows())
        m_buffer->Line(long(x1) + m_origin.x, long(y1) + m_origin.y, z1, long(x2) + m_origin.x,
                       long(y2) + m_origin.y, z2, c, false);
    else
    {
        // In a Z_Buffer too, rows count x and columns count y, so getRows() is the width of the
        // target.
        const GRect target(-m_origin.x, -m_origin.y, int32_t(m_buffer->getRows()),
                           int32_t(m_buffer->getCols()));
        walk_line(x1, y1, z1, x2, y2, z2, c, &target);
    }
}

void GRendererZBufferInputOutput::clear_color(const RGB_Color& c)
{
    m_buffer->FillColor(c);
}

void GRendererZBufferInputOutput::clear_depth(float depth)
{
    m_buffer->FillDepth(depth);
}

void GRendererZBufferInputOutput::put_map(const PixelMap& map)
{
    // Compared through the PixelMap base, the type in which the source arrives. A different size
    // leaves the buffer unchanged.
    if (&map == static_cast<const PixelMap*>(m_buffer) ||
        map.get_width() != m_buffer->PixelMap::get_width() ||
        map.get_height() != m_buffer->PixelMap::get_height())
        return;
    // Another Z_Buffer brings its own depths, so it is assigned whole.
    if (const Z_Buffer* z = g_cast<Z_Buffer>(&map))
        *m_buffer = *z;
    else
    {
        m_buffer->copy(map);
        // The old depths belong to the replaced picture; reset, they let whatever is drawn next
        // appear over the new one.
        m_buffer->FillDepth(kLargestDepth);
    }
}
