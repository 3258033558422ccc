/*
 * Passes a renderer's samples, lines and clears on to a shared A_Buffer, which does the storing.
 * The per-pixel and line calls add m_origin, so a renderer works in the coordinates of its own
 * strip, while the clears and put_map act on the whole buffer. Shaded samples come in through
 * set_point, which drops those without opacity and hands the rest over as elements or antialiased
 * pixels. Lines go to the buffer in one call, unless just some rows belong to the current field.
 */
#include "render/GRendererABufferInputOutput.h"

#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"

G_IMPLEMENT_RTTI(GRendererABufferInputOutput, GRendererInputOutput)

GRendererABufferInputOutput::GRendererABufferInputOutput(A_Buffer& buffer)
    : m_buffer(&buffer), m_tellMode(A_Buffer::getTellDepthMode())
{
}

GRendererABufferInputOutput::~GRendererABufferInputOutput() = default;

RGB_Color GRendererABufferInputOutput::get_color(int x, int y)
{
    return m_buffer->GetPixel(x + m_origin.x, y + m_origin.y);
}

bool GRendererABufferInputOutput::get_color_alone(int x, int y, float depth, const RGB_Color& c,
                                                  RGB_Color* out)
{
    return m_buffer->ResolveAlone(long(x) + m_origin.x, long(y) + m_origin.y, depth, c, out);
}

float GRendererABufferInputOutput::get_depth(int x, int y)
{
    return m_buffer->GetDepth(long(x) + m_origin.x, long(y) + m_origin.y,
                              A_Buffer::DepthMode(m_tellMode));
}

void GRendererABufferInputOutput::set_color(int x, int y, const RGB_Color& c)
{
    m_buffer->SetPixel(long(x) + m_origin.x, long(y) + m_origin.y, c);
}

void GRendererABufferInputOutput::set_depth(int x, int y, float depth)
{
    m_buffer->SetDepth(long(x) + m_origin.x, long(y) + m_origin.y, depth);
}

void GRendererABufferInputOutput::set_pixel(int x, int y, float depth, const RGB_Color& c)
{
    m_buffer->PutPixel(long(x) + m_origin.x, long(y) + m_origin.y, depth, c);
}

void GRendererABufferInputOutput::set_point(const SurfaceOutputParameters& s)
{
    const long x = s.x + m_origin.x, y = s.y + m_origin.y;
    // Written as a negation so that a NaN opacity is dropped too. Coverage is not tested here but
    // handed to the buffer.
    if (!(s.opacity > 0.0f))
    {
        // The sink has taken the element over, so a dropped sample must still return it to the
        // pools it came from.
        if (s.element)
            s.element->deleteThis(m_buffer->getPMR());
        return;
    }
    // A ready-made element already holds its own data: of the sample just the position is used.
    if (s.element)
    {
        m_buffer->PutABV(x, y, s.element);
        return;
    }
    FixedAlloc::PoolManagerRegistry* pmr = m_buffer->getPMR();
    // The sign alone chooses the form: -1 gives an ABV_GrassRoots, 2 an ABV_Cover, 0 a pixel
    // without an element made here.
    if (s.element_kind < 0)
        m_buffer->PutABV(x, y,
                         ABV_GrassRoots::create(pmr, s.min_depth, s.max_depth, s.opacity, s.color,
                                                s.surface_id, s.mask, s.coverage, s.depth));
    else if (s.element_kind > 0)
        m_buffer->PutABV(x, y,
                         ABV_Cover::create(pmr, s.min_depth, s.max_depth, s.opacity, s.color,
                                           s.surface_id, s.mask, s.coverage, s.depth));
    else
        m_buffer->PutAAPixel(x, y, s.depth, s.color, s.opacity, s.min_depth, s.max_depth,
                             s.coverage, s.mask, s.surface_id);
}

void GRendererABufferInputOutput::put_line(int x1, int y1, float z1, int x2, int y2, float z2,
                                           const RGBA_Color& c)
{
    // With a field set, the base drops the alpha and calls the RGB overload below, which walks the
    // line and skips rows outside the field.
    if (m_fieldInfo.all_rows())
        m_buffer->Line(long(x1) + m_origin.x, long(y1) + m_origin.y, z1, long(x2) + m_origin.x,
                       long(y2) + m_origin.y, z2, c, false);
    else
        GRendererInputOutput::put_line(x1, y1, z1, x2, y2, z2, c);
}

void GRendererABufferInputOutput::put_line(int x1, int y1, float z1, int x2, int y2, float z2,
                                           const RGB_Color& c)
{
    if (m_fieldInfo.all_rows())
        m_buffer->Line(long(x1) + m_origin.x, long(y1) + m_origin.y, z1, long(x2) + m_origin.x,
                       long(y2) + m_origin.y, z2, c, false);
    else
        GRendererInputOutput::put_line(x1, y1, z1, x2, y2, z2, c);
}

void GRendererABufferInputOutput::clear_color(const RGB_Color& c)
{
    m_buffer->FillColor(c);
}

void GRendererABufferInputOutput::clear_depth(float depth)
{
    m_buffer->FillDepth(depth);
}

void GRendererABufferInputOutput::put_map(const PixelMap& map)
{
    // Assigning a buffer to itself or taking another size is refused silently, leaving the
    // contents as they were.
    if (&map == static_cast<const PixelMap*>(m_buffer) ||
        map.get_width() != m_buffer->PixelMap::get_width() ||
        map.get_height() != m_buffer->PixelMap::get_height())
        return;
    if (const A_Buffer* a = dynamic_cast<const A_Buffer*>(&map))
        *m_buffer = *a;
    else
    {
        m_buffer->copy(map);
        m_buffer->FMatrix::fill(3.4028235e38f);
    }
}

long GRendererABufferInputOutput::PutABS(ABS_C* element)
{
    // Called on the class, not on m_buffer, so the result does not depend on which buffer this
    // sink writes to.
    return A_Buffer::PutABS(element);
}

bool GRendererABufferInputOutput::HasABuffer()
{
    return true;
}

GRendererInputOutput::DepthMode GRendererABufferInputOutput::getTellDepthMode()
{
    return m_tellMode;
}

void GRendererABufferInputOutput::setTellDepthMode(DepthMode mode)
{
    m_tellMode = mode;
}

A_Buffer* GRendererABufferInputOutput::getABuffer()
{
    return m_buffer;
}
