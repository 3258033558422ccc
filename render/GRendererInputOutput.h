// Renderer output sinks. A renderer never writes pixels itself: what it
// draws goes to its sink, which decides what a pixel means (a colour in a
// picture, a depth in a float matrix, a colour and depth in a depth
// buffer, an element in an A-buffer, a pixel of a window). Coordinates
// handed to a sink are relative to the renderer; the sink adds its origin,
// the renderer's place in a target that several renderers may share.
#pragma once

#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"

#include "base/Geometry.h"
#include "image/Colors.h"

class A_Buffer;
class ABS_C;
class FMatrix;
class GRenderablePolygon;
class PixelMap;
class Z_Buffer;

class GRendererInputOutput
{
public:
    /// How an A-buffer answers depth queries (the A-buffer's own modes,
    /// A_Buffer::DepthMode: 'I', 'O', 'A', 'F'); NoDepthMode for sinks
    /// without one.
    typedef int DepthMode;
    static constexpr DepthMode NoDepthMode = -1;

    GRendererInputOutput() = default;
    GRendererInputOutput(const GRendererInputOutput&) = default;
    GRendererInputOutput& operator=(const GRendererInputOutput&) = default;
    virtual ~GRendererInputOutput();

    virtual void set_XOR_mode(bool on);
    /// Shows what was drawn (window sinks).
    virtual void update_view();
    virtual RGB_Color get_color(int x, int y);
    virtual RGBA_Color get_alpha_color(int x, int y);
    /// Into `out` (when not null), what get_color would read once an opaque
    /// sample of `c` at `depth` were put at the pixel and drawn, where that
    /// sample alone decides it (an A-buffer's pixel that holds nothing);
    /// false (nothing told) where it does not or the sink cannot tell it
    /// without writing.
    virtual bool get_color_alone(int x, int y, float depth, const RGB_Color& c, RGB_Color* out);
    /// The largest float in the base.
    virtual float get_depth(int x, int y);
    virtual void set_color(int x, int y, const RGB_Color& c);
    virtual void set_depth(int x, int y, float depth);
    /// A default sample with this pixel, depth, colour and opacity, through
    /// set_point.
    virtual void set_pixel(int x, int y, float depth, const GFColor& c, float opacity);
    /// One pixel with its depth.
    virtual void set_pixel(int x, int y, float depth, const RGB_Color& c) = 0;
    /// A shaded sample: dropped without coverage or opacity, blended with
    /// the stored colour when translucent, written with set_pixel.
    virtual void set_point(const SurfaceOutputParameters& s);
    /// Samples in drawing order, as set_point would take them one by one
    /// (what the base does). A sink overriding set_point overrides this too
    /// when a sink it derives from has its own.
    virtual void set_points(const SurfaceOutputParameters* s, long count);
    /// A plain depth buffer that a renderer may write opaque, wholly
    /// covered samples without elements into a row at a time
    /// (Z_Buffer::PutRowPlain) as set_points would, in the buffer columns
    /// [first, end) only; every other sample still goes to set_points,
    /// with its depth range only when `ranges` is set. Null in the base:
    /// every sample goes to set_points.
    virtual Z_Buffer* row_buffer(long& first, long& end, bool& ranges);
    /// Buffer pixels x0 to x1 of row y were handed to row_buffer's buffer.
    virtual void rows_written(long x0, long x1, long y);
    /// The RGB line with the colour's first three bytes.
    virtual void put_line(int x1, int y1, float z1, int x2, int y2, float z2, const RGBA_Color& c);
    /// Midpoint walk from end to end (both included, ends ordered by x),
    /// depth linear per step, every pixel of a drawn row through set_pixel.
    virtual void put_line(int x1, int y1, float z1, int x2, int y2, float z2, const RGB_Color& c);
    virtual void clear_color(const RGB_Color& c);
    virtual void clear_depth(float depth);
    virtual void put_map(const PixelMap& map);
    /// True when every pixel of the rectangle already holds a depth nearer
    /// than `nearest_depth` (false in the base).
    virtual bool is_clip_by_z_buffer(const GRect& rect, float nearest_depth) const;
    /// True when the projected polygon is hidden (false in the base).
    virtual bool is_clip_by_z_buffer(const GRenderablePolygon& poly) const;
    /// Whether the rectangle test is available.
    virtual bool can_clip_by_z_buffer() const;
    virtual void set_origin(const GPoint& origin);
    virtual void set_field_info(const GFieldRenderingInfo& info);
    /// Hands a shared surface element to an A-buffer: -1 without one.
    virtual long PutABS(ABS_C* element);
    virtual bool HasABuffer();
    virtual DepthMode getTellDepthMode();
    virtual void setTellDepthMode(DepthMode mode);
    virtual A_Buffer* getABuffer();
    virtual const ::type_info& getTypeInfo_() const;
    virtual void* cast_to_(const ::type_info& type) const;

    static const ::type_info gTypeInfo_;

    const GPoint& get_origin() const { return m_origin; }
    const GFieldRenderingInfo& get_field_info() const { return m_fieldInfo; }

protected:
    /// The base line walk; `clip` (renderer coordinates), when given,
    /// limits the walk to pixels that can land in the target.
    void walk_line(int x1, int y1, float z1, int x2, int y2, float z2, const RGB_Color& c,
                   const GRect* clip);

    GPoint m_origin;
    GFieldRenderingInfo m_fieldInfo;
};

/// Into a picture, optionally with a depth matrix of its size ([x][y]).
class GRendererPixelMapInputOutput : public GRendererInputOutput
{
public:
    /// With depth: a matrix of the picture's size, every depth the largest
    /// float. The picture is not owned and must outlive the sink.
    GRendererPixelMapInputOutput(PixelMap& map, bool with_depth);
    GRendererPixelMapInputOutput(const GRendererPixelMapInputOutput&) = delete;
    GRendererPixelMapInputOutput& operator=(const GRendererPixelMapInputOutput&) = delete;
    ~GRendererPixelMapInputOutput() override;

    RGB_Color get_color(int x, int y) override;
    RGBA_Color get_alpha_color(int x, int y) override;
    float get_depth(int x, int y) override;
    void set_color(int x, int y, const RGB_Color& c) override;
    void set_depth(int x, int y, float depth) override;
    /// Outside ignored; with depths, a farther depth is rejected.
    void set_pixel(int x, int y, float depth, const RGB_Color& c) override;
    using GRendererInputOutput::set_pixel;
    void put_line(int x1, int y1, float z1, int x2, int y2, float z2, const RGB_Color& c) override;
    using GRendererInputOutput::put_line;
    void clear_color(const RGB_Color& c) override;
    void clear_depth(float depth) override;
    /// A picture of the same size is copied in; others change nothing.
    void put_map(const PixelMap& map) override;
    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;

    PixelMap* get_map() const { return m_map; }
    FMatrix* get_depth_matrix() const { return m_depth; }

private:
    bool inside(int x, int y) const;

    PixelMap* m_map;
    FMatrix* m_depth = nullptr;
};

/// Depths only, into a float matrix ([x][y]); colours are ignored.
class GRendererFMatrixInputOutput : public GRendererInputOutput
{
public:
    /// Fills the matrix with the largest float. Not owned.
    explicit GRendererFMatrixInputOutput(FMatrix& m);
    GRendererFMatrixInputOutput(const GRendererFMatrixInputOutput&) = delete;
    GRendererFMatrixInputOutput& operator=(const GRendererFMatrixInputOutput&) = delete;
    ~GRendererFMatrixInputOutput() override;

    float get_depth(int x, int y) override;
    void set_depth(int x, int y, float depth) override;
    /// Stores the depth when it is not farther than the stored one.
    void set_pixel(int x, int y, float depth, const RGB_Color& c) override;
    using GRendererInputOutput::set_pixel;
    void clear_depth(float depth) override;
    /// Takes the depths of a depth buffer of the matrix's size.
    void put_map(const PixelMap& map) override;
    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;

    FMatrix* get_matrix() const { return m_matrix; }

private:
    FMatrix* m_matrix;
};

/// Colours and depths into a depth buffer, depth-tested.
class GRendererZBufferInputOutput : public GRendererInputOutput
{
public:
    /// Not owned.
    explicit GRendererZBufferInputOutput(Z_Buffer& z);
    GRendererZBufferInputOutput(const GRendererZBufferInputOutput&) = default;
    GRendererZBufferInputOutput& operator=(const GRendererZBufferInputOutput&) = default;
    ~GRendererZBufferInputOutput() override;

    RGB_Color get_color(int x, int y) override;
    RGBA_Color get_alpha_color(int x, int y) override;
    float get_depth(int x, int y) override;
    void set_color(int x, int y, const RGB_Color& c) override;
    void set_depth(int x, int y, float depth) override;
    void set_pixel(int x, int y, float depth, const RGB_Color& c) override;
    using GRendererInputOutput::set_pixel;
    /// set_point on each, without a virtual call per sample.
    void set_points(const SurfaceOutputParameters* s, long count) override;
    void put_line(int x1, int y1, float z1, int x2, int y2, float z2, const RGB_Color& c) override;
    using GRendererInputOutput::put_line;
    void clear_color(const RGB_Color& c) override;
    void clear_depth(float depth) override;
    /// Same size only: a depth buffer is taken over whole, a plain picture
    /// gives its colours and resets every depth to the largest float.
    void put_map(const PixelMap& map) override;
    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;

    Z_Buffer* get_buffer() const { return m_buffer; }

private:
    Z_Buffer* m_buffer;
};
