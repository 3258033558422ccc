// The output of a view port's software renderer: writes every sample into
// the view port's buffer (A-buffer, depth buffer, pyramidal depth buffer or
// plain picture) under the view port's rendering critical section, and
// marks what changed for the window, which the user-interface thread
// presents. One sink per renderer, each with the origin of its strip.
// Into a plain depth buffer, and into an A-buffer once it is told its
// strip's columns, a strip's sink writes without the lock and keeps every
// write and read of the buffer inside those columns; it gathers what it
// changed and hands that to the view port now and then, so that the lock
// only guards the changed rectangle. A port off screen marks nothing.
#pragma once

#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"
#include "scene3d/module/Forward.h"

#include <climits>

class GCriticalSection;
class GRendererABufferInputOutput;

/// Mirrors written pixels as changed window pixels (ratio 1).
class WVP_ScreenSurface : public Z_BufferDrawSurface
{
public:
    explicit WVP_ScreenSurface(WorldViewPort& port) : m_port(port) {}
    /// Only while the class-wide UsePutPixel is on.
    void put_pixel(long x, long y, const RGB_Color& c) override;
    void xor_pixel(long x, long y, const RGB_Color& c) override;
    /// Whatever UsePutPixel says.
    void hline(long x, long y, long count, const RGB_Color& c) override;

protected:
    WorldViewPort& m_port;
};

/// The same for a picture rendered n times larger than the window: the
/// window pixel of the n by n block changes.
class WVP_CompressedScreenSurface : public WVP_ScreenSurface
{
public:
    WVP_CompressedScreenSurface(WorldViewPort& port, unsigned ratio)
        : WVP_ScreenSurface(port), m_ratio(long(ratio))
    {
    }
    void put_pixel(long x, long y, const RGB_Color& c) override;
    void xor_pixel(long x, long y, const RGB_Color& c) override;
    void hline(long x, long y, long count, const RGB_Color& c) override;

private:
    long m_ratio;
};

class GRendererViewportInputOutput : public GRendererInputOutput
{
public:
    explicit GRendererViewportInputOutput(WorldViewPort& port);
    GRendererViewportInputOutput(const GRendererViewportInputOutput&) = delete;
    GRendererViewportInputOutput& operator=(const GRendererViewportInputOutput&) = delete;
    /// Detaches its surface from the depth buffer.
    ~GRendererViewportInputOutput() override;

    void set_XOR_mode(bool on) override;
    /// Marks the whole picture changed.
    void update_view() override;
    RGB_Color get_color(int x, int y) override;
    RGBA_Color get_alpha_color(int x, int y) override;
    /// Through the A-buffer's sink when the picture is the A-buffer.
    bool get_color_alone(int x, int y, float depth, const RGB_Color& c, RGB_Color* out) override;
    /// The largest float without a depth buffer.
    float get_depth(int x, int y) override;
    void set_color(int x, int y, const RGB_Color& c) override;
    void set_depth(int x, int y, float depth) override;
    void set_pixel(int x, int y, float depth, const RGB_Color& c) override;
    using GRendererInputOutput::set_pixel;
    void set_point(const SurfaceOutputParameters& s) override;
    /// One lock for the run.
    void set_points(const SurfaceOutputParameters* s, long count) override;
    void put_line(int x1, int y1, float z1, int x2, int y2, float z2, const RGBA_Color& c) override;
    void put_line(int x1, int y1, float z1, int x2, int y2, float z2, const RGB_Color& c) override;
    /// Only the sink at origin (0, 0) clears.
    void clear_color(const RGB_Color& c) override;
    void clear_depth(float depth) override;
    /// A picture of the buffer's size, at origin (0, 0) only.
    void put_map(const PixelMap& map) override;
    bool is_clip_by_z_buffer(const GRect& rect, float nearest_depth) const override;
    bool is_clip_by_z_buffer(const GRenderablePolygon& poly) const override;
    bool can_clip_by_z_buffer() const override;
    void set_origin(const GPoint& origin) override;
    void set_field_info(const GFieldRenderingInfo& info) override;
    long PutABS(ABS_C* element) override;
    bool HasABuffer() override;
    DepthMode getTellDepthMode() override;
    void setTellDepthMode(DepthMode mode) override;
    A_Buffer* getABuffer() override;
    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;

    /// Measures the time runs of samples spend waiting for and holding the
    /// view port's lock (for measurements; off by default).
    static void MeasureLockTime(bool on);
    /// The seconds measured since the last call (and resets them).
    static double TakeLockSeconds();

    /// The columns [first, first + count) of the buffer that this sink's
    /// strip owns. A plain depth buffer is written only there, and read
    /// only there (elsewhere it answers as beyond the picture); so is an
    /// A-buffer once they are set.
    void set_strip_columns(long first, long count);
    /// Inserts and redraws what waits in the A-buffer's caches of columns
    /// first to last (the strip's), marks them changed and hands over what
    /// the sink gathered.
    void flush_caches(long first, long last);
    /// The plain depth buffer and the strip's columns, as plain_points
    /// writes them.
    Z_Buffer* row_buffer(long& first, long& end, bool& ranges) override;
    /// Gathers the row's span into the changed rectangle.
    void rows_written(long x0, long x1, long y) override;

    bool get_XOR_mode() const { return m_xor; }
    Z_Buffer* get_depth_buffer() const { return m_depth; }
    PixelMap* get_picture() const { return m_picture; }
    Z_BufferDrawSurface* get_surface() const { return m_surface; }

private:
    /// set_point without taking the lock; true when it went into the
    /// A-buffer.
    bool point(const SurfaceOutputParameters& s);
    /// point for each sample of a run; false when none went into the
    /// A-buffer, else the bounds of those that went in (the strip's raster).
    bool points(const SurfaceOutputParameters* s, long count, long& x0, long& y0, long& x1,
                long& y1);
    /// A run into a plain depth buffer.
    void plain_points(const SurfaceOutputParameters* s, long count);
    /// A run into the A-buffer's own columns of a strip.
    void strip_points(const SurfaceOutputParameters* s, long count);
    /// Gathers buffer pixels [x0, x1] x [y0, y1] into the changed
    /// rectangle, handed on every few runs.
    void gather(long x0, long y0, long x1, long y1);
    /// The window pixels of buffer pixels [x0, x1] x [y0, y1].
    GRect window_rect(long x0, long y0, long x1, long y1) const;
    /// Hands the gathered changed rectangle to the view port.
    void flush_pending();
    /// Column x (of the buffer) belongs to this sink's strip.
    bool own_column(long x) const { return x >= m_stripFirst && x < m_stripEnd; }
    /// Writes and reads stay in the strip's own columns, without the lock.
    bool in_strip() const { return m_plainZ || m_stripA; }
    /// The sink draws a strip of a rendering (set_strip_columns was called).
    bool told_columns() const { return m_stripFirst != LONG_MIN; }
    template <class Color>
    void line(int x1, int y1, float z1, int x2, int y2, float z2, const Color& c);

    WorldViewPort& m_port;
    PixelMap* m_picture;
    Z_Buffer* m_depth;
    A_Buffer* m_abuffer;
    GRendererABufferInputOutput* m_abSink = nullptr;
    GCriticalSection& m_lock;
    Z_BufferDrawSurface* m_surface;
    DepthMode m_tellMode = NoDepthMode;
    GRect m_pending;
    int m_pendingRuns = 0;
    bool m_xor = false;
    bool m_perspective;
    bool m_plainZ;
    bool m_stripA = false; // an A-buffer whose strip columns are set
    bool m_marks;          // the port shows what changes
    long m_stripFirst = LONG_MIN;
    long m_stripEnd = LONG_MAX;
};
