/*
 * Takes the samples, lines, clears and maps of a renderer and puts them into a view port's
 * picture, depth buffer or A-buffer, telling the view port which window pixels changed. The
 * constructor picks the route once, from the buffers the port has. Coordinates arrive relative to
 * m_origin and are shifted here, except where they go on to the A-buffer's own sink, which has the
 * same origin. After set_strip_columns a sink keeps to its own columns and can write many samples
 * without the port's lock. Such changes collect in m_pending until flush_pending hands them on.
 */
#include "scene3d/viewports/GRendererViewportInputOutput.h"

#include "base/Check.h"

#include "render/ABE.h"
#include "render/A_Buffer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/Pyramidal_Z_Buffer.h"
#include "render/RasterLines.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <type_traits>
#include <typeinfo>

// ---- window mirrors ------------------------------------------------------------------------

void WVP_ScreenSurface::put_pixel(long x, long y, const RGB_Color&)
{
    // The colour is not used: the surface just reports the changed pixel. With the put-pixel
    // switch off, single pixels are not reported at all.
    if (ViewPortSettings::GetUsePutPixel())
        m_port.mark_dirty(GRect(int32_t(x), int32_t(y), 1, 1));
}

void WVP_ScreenSurface::xor_pixel(long x, long y, const RGB_Color& c)
{
    put_pixel(x, y, c);
}

void WVP_ScreenSurface::hline(long x, long y, long count, const RGB_Color&)
{
    // Runs are reported whatever the put-pixel switch says; an empty or negative count reports
    // nothing.
    if (count > 0)
        m_port.mark_dirty(GRect(int32_t(x), int32_t(y), int32_t(count), 1));
}

void WVP_CompressedScreenSurface::put_pixel(long x, long y, const RGB_Color&)
{
    // Several picture pixels share one window pixel: at ratio 4, picture column 10 falls on window
    // column 2.
    if (ViewPortSettings::GetUsePutPixel())
        m_port.mark_dirty(GRect(int32_t(x / m_ratio), int32_t(y / m_ratio), 1, 1));
}

void WVP_CompressedScreenSurface::xor_pixel(long x, long y, const RGB_Color& c)
{
    put_pixel(x, y, c);
}

void WVP_CompressedScreenSurface::hline(long x, long y, long count, const RGB_Color&)
{
    if (count <= 0)
        return;
    // Both ends are divided, not the count. At ratio 4 a run of 5 from column 6 covers 6 to 10,
    // that is window columns 1 to 2; dividing the count would give a width of 1 and miss the
    // second.
    const long first = x / m_ratio, last = (x + count - 1) / m_ratio;
    m_port.mark_dirty(GRect(int32_t(first), int32_t(y / m_ratio), int32_t(last - first + 1), 1));
}

// ---- the sink ------------------------------------------------------------------------------

const ::type_info GRendererViewportInputOutput::gTypeInfo_("GRendererViewportInputOutput");

GRendererViewportInputOutput::GRendererViewportInputOutput(WorldViewPort& port)
    : m_port(port), m_picture(port.getBuffer()), m_depth(port.get_depth_buffer()),
      m_abuffer(port.get_a_buffer()), m_lock(port.rendering_critical_section()),
      m_perspective(port.getProjectorInfo().isPerspective())
{
    // Compares the exact class, not the derivation: a pyramid or an A-buffer is also a Z_Buffer
    // but must not take the direct route of plain_points, which would go past what the derived
    // class keeps.
    m_plainZ = m_depth && m_depth->getMetaClass() == &Z_Buffer::gMetaClass_;
    // An off-screen port has no window to refresh, so the sink gathers and marks no sample changes
    // for it.
    m_marks = !port.off_screen();
    if (port.pixel_compressing_ratio() > 1)
        m_surface = new WVP_CompressedScreenSurface(port, port.pixel_compressing_ratio());
    else
        m_surface = new WVP_ScreenSurface(port);
    // A plain depth buffer and an A-buffer are mirrored by the sink itself
    // (a strip writes its own columns without the lock); the others draw
    // through the surface.
    if (m_depth && !m_plainZ && !m_abuffer)
        m_depth->set_draw_surface(m_surface, false);
    if (m_abuffer)
    {
        // The A-buffer's sink gets the buffer, the current tell mode and the port's projector
        // here. Changes made to the port's projector later are not followed.
        m_abSink = new GRendererABufferInputOutput(*m_abuffer);
        m_tellMode = A_Buffer::getTellDepthMode();
        m_abuffer->getProjector().setProjectorInfo(port.getProjectorInfo());
    }
}

// The order matters: gathered changes are handed on first, then the surface is taken off the depth
// buffer, and then it is deleted. The depth buffer is the port's and outlives this sink, so it
// would otherwise keep a pointer to a deleted surface. A surface set by someone else is left in
// place.
GRendererViewportInputOutput::~GRendererViewportInputOutput()
{
    flush_pending();
    if (m_depth && m_depth->get_draw_surface() == m_surface)
        m_depth->set_draw_surface(nullptr, false);
    delete m_surface;
    delete m_abSink;
}

void GRendererViewportInputOutput::set_origin(const GPoint& origin)
{
    GRendererInputOutput::set_origin(origin);
    // The inner sink receives samples unshifted and adds the origin itself, so both must hold the
    // same one.
    if (m_abSink)
        m_abSink->set_origin(origin);
}

void GRendererViewportInputOutput::set_field_info(const GFieldRenderingInfo& info)
{
    GRendererInputOutput::set_field_info(info);
    // Passed on because samples for the A-buffer go through the inner sink, which has to know the
    // same rows.
    if (m_abSink)
        m_abSink->set_field_info(info);
}

void GRendererViewportInputOutput::set_strip_columns(long first, long count)
{
    m_stripFirst = first;
    // The end is exclusive, and a negative count makes the strip empty: first 100 with count -5
    // gives 100 to 100.
    m_stripEnd = first + std::max(0L, count);
    // Remembers that the strip writes into an A-buffer, which sends set_point and set_points
    // through strip_points.
    m_stripA = m_abuffer != nullptr;
}

// To be called when a strip's columns are complete; last is inclusive. Without an A-buffer it
// returns at once, and changes gathered for a plain depth buffer wait for the 64th run, a mode
// change or the destructor.
void GRendererViewportInputOutput::flush_caches(long first, long last)
{
    if (!m_abuffer)
        return;
    m_abuffer->flushCaches(first, last);
    // Every pixel of the columns is drawn now.
    if (last >= first && m_marks && ViewPortSettings::GetUsePutPixel())
        gather(first, 0, last, m_abuffer->get_height() - 1);
    flush_pending();
}

void GRendererViewportInputOutput::set_XOR_mode(bool on)
{
    // In XOR mode set_points leaves the gathering routes and marks its changes directly, so what
    // was gathered in the old mode is handed on first.
    flush_pending();
    m_xor = on;
}

void GRendererViewportInputOutput::update_view()
{
    if (!m_picture)
        return;
    // clear_color and put_map call this while they hold the same lock, so it has to be one that
    // its owner can take again.
    GSingleLock lock(m_lock);
    const long r = long(m_port.pixel_compressing_ratio());
    m_port.mark_dirty(
        GRect(0, 0, int32_t(m_picture->get_width() / r), int32_t(m_picture->get_height() / r)));
}

RGB_Color GRendererViewportInputOutput::get_color(int x, int y)
{
    x += m_origin.x;
    y += m_origin.y;
    // Coordinates outside the picture give a default colour instead of an error.
    if (!m_picture || !m_picture->contains(x, y))
        return RGB_Color();
    if (in_strip())
    {
        // The strip's own column: no other strip writes it.
        if (!own_column(x))
            return RGB_Color();
        return m_picture->get_pixel(x, y);
    }
    // Outside a strip other threads may be writing the picture, so a single read takes the lock as
    // well.
    GSingleLock lock(m_lock);
    return m_picture->get_pixel(x, y);
}

RGBA_Color GRendererViewportInputOutput::get_alpha_color(int x, int y)
{
    x += m_origin.x;
    y += m_origin.y;
    if (!m_picture || !m_picture->contains(x, y) || (in_strip() && !own_column(x)))
        return RGBA_Color();
    if (in_strip())
        return m_picture->get_rgba(x, y);
    GSingleLock lock(m_lock);
    return m_picture->get_rgba(x, y);
}

bool GRendererViewportInputOutput::get_color_alone(int x, int y, float depth, const RGB_Color& c,
                                                   RGB_Color* out)
{
    // The shifted values serve the tests only. The inner sink is given x and y as they came,
    // because it adds the origin itself; passing X and Y would shift twice.
    const int X = x + m_origin.x, Y = y + m_origin.y;
    // The sky's samples go into the A-buffer that is the picture, as put.
    if (!m_abSink || m_xor || m_picture != static_cast<PixelMap*>(m_abuffer) ||
        m_depth != static_cast<Z_Buffer*>(m_abuffer) || !m_picture->contains(X, Y))
        return false;
    // A column of another strip answers false, the same as when this route does not apply.
    if (in_strip())
        return own_column(X) && m_abSink->get_color_alone(x, y, depth, c, out);
    GSingleLock lock(m_lock);
    return m_abSink->get_color_alone(x, y, depth, c, out);
}

float GRendererViewportInputOutput::get_depth(int x, int y)
{
    if (!m_depth)
        return Z_Buffer::EmptyDepth;
    // A plain buffer is read without the lock, like it is written in plain_points. Columns outside
    // the strip read as empty, since another strip may be changing them.
    if (m_plainZ)
    {
        const long X = long(x) + m_origin.x;
        return own_column(X) ? m_depth->GetDepth(X, long(y) + m_origin.y) : Z_Buffer::EmptyDepth;
    }
    if (m_stripA && !own_column(long(x) + m_origin.x))
        return Z_Buffer::EmptyDepth;
    GSingleLock lock(m_lock);
    if (m_abSink)
    {
        // Unshifted coordinates again, while the direct read below adds the origin.
        return m_abSink->get_depth(x, y);
    }
    return m_depth->GetDepth(long(x) + m_origin.x, long(y) + m_origin.y);
}

void GRendererViewportInputOutput::set_color(int x, int y, const RGB_Color& c)
{
    x += m_origin.x;
    y += m_origin.y;
    if (!m_picture || !m_picture->contains(x, y) || (in_strip() && !own_column(x)))
        return;
    // Taken even inside a strip, unlike the sample routes. The method changes the colour alone and
    // marks nothing itself.
    GSingleLock lock(m_lock);
    m_picture->set_pixel(x, y, c);
}

void GRendererViewportInputOutput::set_depth(int x, int y, float depth)
{
    if (!m_depth || (in_strip() && !own_column(long(x) + m_origin.x)))
        return;
    GSingleLock lock(m_lock);
    m_depth->SetDepth(long(x) + m_origin.x, long(y) + m_origin.y, depth);
}

void GRendererViewportInputOutput::set_pixel(int x, int y, float depth, const RGB_Color& c)
{
    const long X = long(x) + m_origin.x, Y = long(y) + m_origin.y;
    // A pixel outside the own columns is dropped without a message, as it would touch memory that
    // another strip writes unlocked.
    if (in_strip() && !own_column(X))
        return;
    if (in_strip() && told_columns())
    {
        // A strip's own column, without the lock as its samples go; the
        // pixel is gathered with theirs.
        if (m_xor)
            m_depth->XorPixel(X, Y, depth, c);
        else
            m_depth->PutPixel(X, Y, depth, c);
        if (m_marks && ViewPortSettings::GetUsePutPixel())
            gather(X, Y, X, Y);
        return;
    }
    GSingleLock lock(m_lock);
    if (m_depth)
    {
        if (m_xor)
            m_depth->XorPixel(X, Y, depth, c);
        else
            m_depth->PutPixel(X, Y, depth, c);
        // These two kinds got no draw surface in the constructor, so the change is reported here.
        // Other depth buffers report through the surface they were given, and a mark here would
        // come on top of theirs.
        if (m_plainZ || m_abuffer)
            m_surface->put_pixel(X, Y, c);
        return;
    }
    // Without a depth buffer nothing compares depths: the last pixel drawn stays. The picture's
    // borders are tested here.
    if (!m_picture || !m_picture->contains(int(X), int(Y)))
        return;
    if (m_xor)
    {
        m_picture->xor_pixel(int(X), int(Y), c);
        m_surface->xor_pixel(X, Y, c);
    }
    else
    {
        m_picture->set_pixel(int(X), int(Y), c);
        m_surface->put_pixel(X, Y, c);
    }
}

// Puts one sample and returns true only if it went into the A-buffer, so that the caller knows
// what to mark. Every way through settles s.element: it is taken by the A-buffer's sink or given
// back with deleteThis, so the caller must not use it afterwards. The callers hold the lock or own
// the column.
bool GRendererViewportInputOutput::point(const SurfaceOutputParameters& s)
{
    if (in_strip() && !own_column(long(s.x) + m_origin.x))
    {
        if (s.element)
            s.element->deleteThis(m_abuffer ? m_abuffer->getPMR() : nullptr);
        return false;
    }
    // The simple case: no A-buffer, no element, full coverage, and not a translucent sample for a
    // depth buffer whose picture has alpha. As a float the literal rounds to 1, so a coverage of
    // 0.99 already leaves this route.
    if (!m_abuffer && !s.element && !(s.coverage < 0.999999999999f) &&
        !(m_depth && m_picture && m_picture->get_format() == AbstractImage::RGBAlpha &&
          s.opacity < 1.0f))
    {
        GRendererInputOutput::set_point(s);
        return false;
    }
    if (m_abuffer)
    {
        // An element that covers nothing goes back to the pool; the
        // A-buffer's own sink takes over the others.
        if (s.element && !(s.coverage > 0.0f))
        {
            s.element->deleteThis(m_abuffer->getPMR());
            return false;
        }
        m_abSink->set_point(s);
        return true;
    }
    if (s.element)
    {
        // Nothing here stores elements: back to where they came from.
        s.element->deleteThis(nullptr);
        return false;
    }
    // Written as negated comparisons so that a NaN is dropped like zero.
    if (!(s.opacity > 0.0f) || !(s.coverage > 0.0f) || !m_depth)
        return false;
    // The farthest depth of the sample counts if its range is valid: min 2 and max 3 give 3. A
    // range with max below min is taken as not set, and the sample's own depth is used.
    const float d = s.max_depth >= s.min_depth ? s.max_depth : s.depth;
    m_depth->PutGFPixel(long(s.x) + m_origin.x, long(s.y) + m_origin.y, d, s.color, s.opacity);
    return false;
}

void GRendererViewportInputOutput::set_point(const SurfaceOutputParameters& s)
{
    // A single sample is handled as a run of one, so that it goes without the lock and its change
    // is gathered with the others.
    if (m_stripA && !m_xor)
    {
        strip_points(&s, 1);
        return;
    }
    GSingleLock lock(m_lock);
    // The colour is a dummy, as the surfaces read just the position.
    if (point(s) && m_marks && ViewPortSettings::GetUsePutPixel())
        m_surface->put_pixel(long(s.x) + m_origin.x, long(s.y) + m_origin.y, RGB_Color());
}

namespace
{
// Both values are shared by all sinks of the process, hence atomic: strips on several threads add
// to one sum.
std::atomic<bool> gMeasureLock{false};
std::atomic<long long> gLockNanos{0};

/// Adds the time from its making to its end when measuring.
class LockTimer
{
public:
    // The switch is read once, here. If it is turned over while a timer lives, the destructor
    // still matches the start, and no time is counted from an unset start.
    LockTimer() : m_on(gMeasureLock.load(std::memory_order_relaxed))
    {
        if (m_on)
            m_start = std::chrono::steady_clock::now();
    }
    ~LockTimer()
    {
        if (m_on)
            gLockNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now() - m_start)
                              .count();
    }

private:
    bool m_on;
    std::chrono::steady_clock::time_point m_start;
};
} // namespace

void GRendererViewportInputOutput::MeasureLockTime(bool on)
{
    gMeasureLock = on;
}

double GRendererViewportInputOutput::TakeLockSeconds()
{
    // Reading and clearing happen in one step, so nothing that another thread adds in between is
    // lost. 1500000000 nanoseconds give 1.5.
    return double(gLockNanos.exchange(0)) * 1e-9;
}

void GRendererViewportInputOutput::set_points(const SurfaceOutputParameters* s, long count)
{
    // The choice between three routes: a plain depth buffer and a strip of an A-buffer work
    // without the lock, the rest, and anything in XOR mode, works under it.
    if (m_plainZ && !m_xor)
    {
        plain_points(s, count);
        return;
    }
    if (m_stripA && !m_xor)
    {
        strip_points(s, count);
        return;
    }
    // Declared before the lock and therefore destroyed after it: the measured time holds the
    // waiting, the work and the release.
    LockTimer timer;
    GSingleLock lock(m_lock);
    long x0, y0, x1, y1;
    // The A-buffer's pixels of the run (its redraws stay in them).
    if (points(s, count, x0, y0, x1, y1) && m_marks && ViewPortSettings::GetUsePutPixel())
        m_port.mark_dirty(
            window_rect(x0 + m_origin.x, y0 + m_origin.y, x1 + m_origin.x, y1 + m_origin.y));
}

bool GRendererViewportInputOutput::points(const SurfaceOutputParameters* s, long count, long& x0,
                                          long& y0, long& x1, long& y1)
{
    // An impossible range to start with, which the first stored sample replaces. If no sample goes
    // into the A-buffer the limits stay like this and the result is false; the caller must not use
    // them then.
    x0 = y0 = LONG_MAX;
    x1 = y1 = LONG_MIN;
    for (long i = 0; i < count; ++i)
        if (point(s[i]))
        {
            // The limits are inclusive and without the origin, which the callers add.
            x0 = std::min(x0, long(s[i].x)), x1 = std::max(x1, long(s[i].x));
            y0 = std::min(y0, long(s[i].y)), y1 = std::max(y1, long(s[i].y));
        }
    return x1 >= x0;
}

void GRendererViewportInputOutput::strip_points(const SurfaceOutputParameters* s, long count)
{
    // Without the lock, as into a plain depth buffer (plain_points): the
    // A-buffer's lists, caches and pixels of a column are only touched by
    // the strip that owns it, and its pools and bodies serve threads.
    long x0, y0, x1, y1;
    // Samples that were dropped or given back do not widen the limits, so a run lying wholly
    // outside the strip gathers nothing.
    if (points(s, count, x0, y0, x1, y1) && m_marks && ViewPortSettings::GetUsePutPixel())
    {
        // What went in lies in the strip's own columns.
        MRV_CHECK(own_column(x0 + m_origin.x) && own_column(x1 + m_origin.x));
        gather(x0 + m_origin.x, y0 + m_origin.y, x1 + m_origin.x, y1 + m_origin.y);
    }
}

// Turns inclusive picture corners into a window rectangle. At ratio 3, columns 5 to 12 lie in
// window columns 1 to 4, so x is 1 and the width 4 / 1 - 1 + 1 = 4. Dividing each end keeps window
// pixels that are covered only in part.
GRect GRendererViewportInputOutput::window_rect(long x0, long y0, long x1, long y1) const
{
    const long r = long(m_port.pixel_compressing_ratio());
    if (r == 1) // the window's pixels are the picture's: no division
        return GRect(int32_t(x0), int32_t(y0), int32_t(x1 - x0 + 1), int32_t(y1 - y0 + 1));
    return GRect(int32_t(x0 / r), int32_t(y0 / r), int32_t(x1 / r - x0 / r + 1),
                 int32_t(y1 / r - y0 / r + 1));
}

// Widens the pending rectangle to cover one more run, given by inclusive picture corners with the
// origin already added. No lock guards m_pending, so a sink that works on a strip must stay with
// one thread.
void GRendererViewportInputOutput::gather(long x0, long y0, long x1, long y1)
{
    const GRect run = window_rect(x0, y0, x1, y1);
    // No width means nothing is pending; joining with such a rectangle would pull the result
    // towards 0, 0.
    if (m_pending.w <= 0)
        m_pending = run;
    else
    {
        const int32_t l = std::min(m_pending.x, run.x), t = std::min(m_pending.y, run.y);
        // Right and bottom are exclusive: a pending x of 2 with width 3 and a run at 10 with width
        // 1 join to 2 up to 11, a width of 9.
        const int32_t rr = std::max(m_pending.x + m_pending.w, run.x + run.w);
        const int32_t b = std::max(m_pending.y + m_pending.h, run.y + run.h);
        m_pending = GRect(l, t, rr - l, b - t);
    }
    // Counts runs, not pixels. The limit lets the window follow the rendering while the port is
    // called far less often than once for each run.
    if (++m_pendingRuns >= 64)
        flush_pending();
}

void GRendererViewportInputOutput::plain_points(const SurfaceOutputParameters* s, long count)
{
    // Without the lock: a strip's sink writes only its own columns (the
    // renderer clips its samples to the strip's raster, and anything that
    // strays is dropped here), and no other sink writes or reads them
    // while the strips run. Distinct pixels are distinct bytes and
    // distinct depth floats, so strips never touch the same memory; the
    // shared members read here (format, sizes, the row table, the
    // picture's screen handle, which a rendering buffer never gets) do
    // not change during a rendering. The lock then only guards the
    // changed rectangle.
    const bool alpha = m_picture->get_format() == AbstractImage::RGBAlpha;
    long x0 = LONG_MAX, y0 = LONG_MAX, x1 = LONG_MIN, y1 = LONG_MIN;
    // PutPixelsPlain asks for the samples one by one. True means that position, depth and colour
    // are filled in and the pixel is to be put; false means that the sample was dropped or has
    // already been written here.
    const auto sample = [&](long i, long& x, long& y, float& depth, RGB_Color& c)
    {
        const SurfaceOutputParameters& p = s[i];
        if (p.element)
        {
            // A plain depth buffer stores no elements, so this one is given back and its sample
            // ends here.
            p.element->deleteThis(nullptr);
            return false;
        }
        if (!(p.coverage > 0.0f) || !(p.opacity > 0.0f))
            return false;
        x = p.x + m_origin.x;
        y = p.y + m_origin.y;
        // Tested before the limits are widened, so a stray sample cannot stretch the gathered
        // rectangle into another strip.
        if (!own_column(x))
            return false;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
        // Partly covered samples, and translucent ones for a picture with alpha, are written at
        // once by PutGFPixelPlain at their farthest depth, the same rule as in point. The
        // put-pixel step must then skip them.
        if (p.coverage < 0.999999999999f || (alpha && p.opacity < 1.0f))
        {
            const float d = p.max_depth >= p.min_depth ? p.max_depth : p.depth;
            m_depth->PutGFPixelPlain(x, y, d, p.color, p.opacity);
            return false;
        }
        depth = p.depth;
        if (p.opacity < 1.0f)
        {
            // GetPixel is about to read the old colour, so the position has to lie inside the
            // buffer. Opaque samples need no such read and pass without this test.
            if (!m_depth->inside(x, y))
                return false;
            const GFColor old(m_depth->GetPixel(x, y));
            // Without alpha the mixing happens here: an opacity of 0.25 gives three quarters of
            // the old colour and one quarter of the new.
            c = RGB_Color(old * (1.0f - p.opacity) + p.color * p.opacity);
        }
        else
            c = RGB_Color(p.color);
        return true;
    };
    m_depth->PutPixelsPlain(count, sample);
    // Changed pixels are gathered here and handed on every few runs.
    if (x1 >= x0 && m_marks && ViewPortSettings::GetUsePutPixel())
        gather(x0, y0, x1, y1);
}

// Lets a renderer write its rows straight into the plain depth buffer. Null means that the samples
// must go through set_points, and the three results are then not set. Otherwise the writer has to
// stay from first up to, but not including, end, and report what it wrote through rows_written.
Z_Buffer* GRendererViewportInputOutput::row_buffer(long& first, long& end, bool& ranges)
{
    if (!m_plainZ || m_xor || !m_picture)
        return nullptr;
    first = m_stripFirst;
    end = m_stripEnd;
    // A picture with alpha puts a translucent sample at its farthest depth.
    ranges = m_picture->get_format() == AbstractImage::RGBAlpha;
    return m_depth;
}

void GRendererViewportInputOutput::rows_written(long x0, long x1, long y)
{
    // The corners are taken as buffer positions, so no origin is added; x1 is inclusive, and a row
    // with x1 below x0 wrote nothing.
    if (x1 >= x0 && m_marks && ViewPortSettings::GetUsePutPixel())
        gather(x0, y, x1, y);
}

// Hands the pending rectangle to the port and starts anew. The counter is reset too, so the next
// 64 runs count from here. The port's lock is not taken by this method itself; the timer counts
// the call as lock time.
void GRendererViewportInputOutput::flush_pending()
{
    if (m_pending.w > 0)
    {
        LockTimer timer;
        m_port.mark_dirty(m_pending);
    }
    m_pending = GRect();
    m_pendingRuns = 0;
}

// Draws a line for both colour types. Inside a strip it walks the pixels itself, limited to the
// own columns and without the lock; otherwise the whole line goes to the depth buffer, or to the
// picture if there is none, under the lock.
template <class Color>
void GRendererViewportInputOutput::line(int x1, int y1, float z1, int x2, int y2, float z2,
                                        const Color& c)
{
    // In a perspective view one end with a negative depth drops the whole line; it is not cut at
    // depth 0.
    if (m_perspective && (z1 < 0 || z2 < 0))
        return;
    if (!m_fieldInfo.all_rows())
    {
        // The routes below would draw into every row, so with a limited set of rows the base class
        // takes over. It gets the coordinates before the shift.
        GRendererInputOutput::put_line(x1, y1, z1, x2, y2, z2, c);
        return;
    }
    const long X1 = long(x1) + m_origin.x, Y1 = long(y1) + m_origin.y;
    const long X2 = long(x2) + m_origin.x, Y2 = long(y2) + m_origin.y;
    if (in_strip())
    {
        // The line's pixels in the strip's own columns, without the lock as
        // samples are (strip_points, plain_points); the changed rectangle
        // is gathered and handed over with theirs.
        const int64_t clip[4] = {std::max(0L, m_stripFirst), 0,
                                 std::min(long(m_depth->getRows()), m_stripEnd),
                                 m_depth->getCols()};
        // A row of one depth into the A-buffer itself: its pixels as the
        // walk visits them, with the depth it gives them (z1 + 0).
        bool row = false;
        // The shortcut needs the exact class A_Buffer, since a derived one may treat single pixels
        // differently. Colours with alpha stay with the walk, which keeps their alpha.
        if constexpr (std::is_same_v<Color, RGB_Color>)
            row = Y1 == Y2 && z1 == z2 && !m_xor && m_abuffer &&
                  m_depth == static_cast<Z_Buffer*>(m_abuffer) &&
                  &typeid(*m_abuffer) == &typeid(A_Buffer);
        if (row)
        {
            // The ends may come in either order. The clip's end is exclusive: a line from 5 to 50
            // in a strip of columns 10 up to 20 becomes 10 to 19.
            const long first = std::max<long>(std::min(X1, X2), long(clip[0]));
            const long last = std::min<long>(std::max(X1, X2), long(clip[2]) - 1);
            if (Y1 >= clip[1] && Y1 < clip[3] && last >= first)
                m_abuffer->HLine(first, Y1, z1, last, z1, RGB_Color(c.red, c.green, c.blue), false);
        }
        else
            mrv_raster::WalkLine(X1, Y1, z1, X2, Y2, z2, clip,
                                 [&](int64_t x, int64_t y, float z)
                                 {
                                     // XOR is asked first and drops the alpha. The colour type is
                                     // settled at compile time, so each version contains just the
                                     // put call that fits it.
                                     if (m_xor)
                                         m_depth->XorPixel(long(x), long(y), z,
                                                           RGB_Color(c.red, c.green, c.blue));
                                     else if constexpr (std::is_same_v<Color, RGBA_Color>)
                                         m_depth->PutRGBAPixel(long(x), long(y), z, c);
                                     else
                                         m_depth->PutPixel(long(x), long(y), z, c);
                                 });
        // Only the strip's share of the line is gathered, so that one strip does not report
        // columns another is still drawing. A line that misses the strip leaves r below l.
        const long l = std::max({std::min(X1, X2), m_stripFirst, 0L});
        const long r = std::min(std::max(X1, X2), m_stripEnd - 1);
        if (r >= l && m_marks)
            gather(l, std::min(Y1, Y2), r, std::max(Y1, Y2));
        return;
    }
    GSingleLock lock(m_lock);
    if (m_depth)
        m_depth->Line(X1, Y1, z1, X2, Y2, z2, c, m_xor);
    else if (m_picture)
    {
        // A picture alone has no depths, so z1 and z2 are ignored here and the line is drawn over
        // what is there.
        const RGB_Color rgb(c.red, c.green, c.blue);
        m_picture->line(int(X1), int(Y1), int(X2), int(Y2), rgb, m_xor);
        m_port.mark_dirty(GRect(int32_t(std::min(X1, X2)), int32_t(std::min(Y1, Y2)),
                                int32_t(std::labs(X2 - X1) + 1), int32_t(std::labs(Y2 - Y1) + 1)));
    }
}

void GRendererViewportInputOutput::put_line(int x1, int y1, float z1, int x2, int y2, float z2,
                                            const RGBA_Color& c)
{
    // Passing the colour on with its own type is what selects the version of line that keeps the
    // alpha.
    line(x1, y1, z1, x2, y2, z2, c);
}

void GRendererViewportInputOutput::put_line(int x1, int y1, float z1, int x2, int y2, float z2,
                                            const RGB_Color& c)
{
    line(x1, y1, z1, x2, y2, z2, c);
}

void GRendererViewportInputOutput::clear_color(const RGB_Color& c)
{
    // The fill covers the whole buffer. A sink with an origin draws just a part of the picture,
    // and clearing from there would wipe out the rest.
    if (m_origin.x != 0 || m_origin.y != 0 || !m_picture)
        return;
    GSingleLock lock(m_lock);
    if (m_depth)
        m_depth->FillColor(c);
    else
        m_picture->full_fill(c);
    update_view();
}

void GRendererViewportInputOutput::clear_depth(float depth)
{
    // Ignored with an origin for the same reason as in clear_color. The colours stay as they are.
    if (!m_depth || m_origin.x != 0 || m_origin.y != 0)
        return;
    GSingleLock lock(m_lock);
    m_depth->FillDepth(depth);
}

void GRendererViewportInputOutput::put_map(const PixelMap& map)
{
    // The map has to match the picture exactly, as nothing is scaled or cut; otherwise the call
    // has no effect.
    if (!m_picture || m_origin.x != 0 || m_origin.y != 0 ||
        map.get_width() != m_picture->get_width() || map.get_height() != m_picture->get_height())
        return;
    GSingleLock lock(m_lock);
    if (m_abSink)
        m_abSink->put_map(map);
    else if (m_depth)
    {
        const Z_Buffer* z = dynamic_cast<const Z_Buffer*>(&map);
        // The pyramid is looked up by its own type so that its own assignment is chosen; through
        // the base type the one of Z_Buffer would be named.
        auto* pyramid = dynamic_cast<Pyramidal_Z_Buffer*>(m_depth);
        if (z && pyramid)
            *pyramid = *z;
        else if (z)
            *m_depth = *z;
        else
        {
            // A map without depths gives colours only. The depths are emptied after the copying,
            // so that the map lies behind whatever is drawn next.
            for (int y = 0; y < map.get_height(); ++y)
                for (int x = 0; x < map.get_width(); ++x)
                    m_depth->set_pixel(x, y, map.get_pixel(x, y));
            m_depth->FillDepth(Z_Buffer::EmptyDepth);
        }
    }
    else
        for (int y = 0; y < map.get_height(); ++y)
            for (int x = 0; x < map.get_width(); ++x)
                m_picture->set_pixel(x, y, map.get_pixel(x, y));
    update_view();
}

bool GRendererViewportInputOutput::is_clip_by_z_buffer(const GRect& rect, float nearest_depth) const
{
    auto* pyramid = dynamic_cast<Pyramidal_Z_Buffer*>(m_depth);
    // False means no more than "not known to be hidden": without a pyramid the caller has to draw.
    if (!pyramid)
        return false;
    // A shifted copy; the caller's rectangle stays relative to the origin.
    GRect r = rect;
    r.x += m_origin.x;
    r.y += m_origin.y;
    GSingleLock lock(m_lock);
    return pyramid->clipped_by_depth(r, nearest_depth);
}

bool GRendererViewportInputOutput::is_clip_by_z_buffer(const GRenderablePolygon& poly) const
{
    // Tested first, so that the corners are not walked for a buffer that cannot answer, and no
    // empty rectangle is built from a polygon without corners.
    if (!dynamic_cast<Pyramidal_Z_Buffer*>(m_depth) || poly.getCount() == 0)
        return false;
    long x0 = LONG_MAX, y0 = LONG_MAX, x1 = LONG_MIN, y1 = LONG_MIN;
    float nearest = Z_Buffer::EmptyDepth;
    for (long i = 0; i < poly.getCount(); ++i)
    {
        const SurfaceOutputParameters& o = poly.at(i)->output;
        x0 = std::min(x0, long(o.x));
        x1 = std::max(x1, long(o.x));
        y0 = std::min(y0, long(o.y));
        y1 = std::max(y1, long(o.y));
        // Smaller depths are nearer: corners at 5, 3 and 8 give 3. If the whole bounding rectangle
        // is hidden even at the nearest depth, so is the polygon inside it; the test can miss a
        // hidden polygon but errs on the side of drawing.
        nearest = std::min(nearest, o.depth);
    }
    // The corners are passed without the origin, because the other overload adds it.
    return is_clip_by_z_buffer(
        GRect(int32_t(x0), int32_t(y0), int32_t(x1 - x0 + 1), int32_t(y1 - y0 + 1)), nearest);
}

bool GRendererViewportInputOutput::can_clip_by_z_buffer() const
{
    return dynamic_cast<Pyramidal_Z_Buffer*>(m_depth) != nullptr;
}

long GRendererViewportInputOutput::PutABS(ABS_C* element)
{
    // Without an A-buffer the element is not taken: -1 is returned and it stays with the caller.
    if (!m_abSink)
        return -1;
    GSingleLock lock(m_lock);
    return m_abSink->PutABS(element);
}

bool GRendererViewportInputOutput::HasABuffer()
{
    return m_abuffer != nullptr;
}

GRendererInputOutput::DepthMode GRendererViewportInputOutput::getTellDepthMode()
{
    // The answer comes from the sink's own copy, which began with the A-buffer's class-wide mode,
    // so a later change of that mode does not show here.
    return m_abSink ? m_tellMode : NoDepthMode;
}

void GRendererViewportInputOutput::setTellDepthMode(DepthMode mode)
{
    if (m_abSink)
    {
        // The copy and the inner sink are set together, so that the answer above matches what the
        // samples meet. Without an A-buffer the call is ignored.
        m_tellMode = mode;
        m_abSink->setTellDepthMode(mode);
    }
}

A_Buffer* GRendererViewportInputOutput::getABuffer()
{
    return m_abuffer;
}

const ::type_info& GRendererViewportInputOutput::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* GRendererViewportInputOutput::cast_to_(const ::type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<GRendererViewportInputOutput*>(this);
    return GRendererInputOutput::cast_to_(type);
}
