// Z_Buffer: a colour picture with one float depth per pixel. Depth grows
// away from the eye; a pixel takes a depth nearer than or equal to the
// stored one (and not below the minimum allowed depth). The depth matrix
// has one row per picture column, so a depth is addressed [x][y]. A draw
// surface, when set, mirrors every colour change (a view port's window).
//
// Every depth change goes through the virtual SetDepth and every fill
// through FillDepth, so derived buffers (the pyramid, the A-buffer) follow
// the drawing operations of this class.
#pragma once

#include "math/FMatrix.h"

#include "image/PixelMap.h"

#include <algorithm>

class Z_BufferDrawSurface
{
public:
    Z_BufferDrawSurface() = default;
    Z_BufferDrawSurface(const Z_BufferDrawSurface&) = default;
    Z_BufferDrawSurface& operator=(const Z_BufferDrawSurface&) = default;
    virtual ~Z_BufferDrawSurface();

    virtual void put_pixel(long x, long y, const RGB_Color& c) = 0;
    virtual void xor_pixel(long x, long y, const RGB_Color& c) = 0;
    /// put_pixel for x ... x + count - 1.
    virtual void hline(long x, long y, long count, const RGB_Color& c);
};

class Z_Buffer : public PixelMap, public FMatrix
{
public:
    static constexpr float EmptyDepth = 3.4028235e38f;

    /// The picture and depths of that size, then ClearBuffer(black).
    explicit Z_Buffer(long width = 0, long height = 0, AbstractImage::MapFormat format = RGB);
    /// Picture, depths and allowed depths; no draw surface.
    Z_Buffer(const Z_Buffer& other);
    /// Picture (size and format taken over) and depths; not the allowed
    /// depths, not the surface.
    Z_Buffer& operator=(const Z_Buffer& other);
    ~Z_Buffer() override;

    /// A new size (when it differs): picture and depths, contents not kept.
    virtual void resize(long width, long height);
    /// The picture's pixel; no depth involved.
    virtual void SetPixel(long x, long y, const RGB_Color& c);
    /// The picture's pixel with its fourth byte; the surface gets the RGB.
    virtual void SetRGBAPixel(long x, long y, const RGBA_Color& c);
    /// The stored depth; -3.4028235e38 outside the buffer.
    virtual float GetDepth(long x, long y) const;
    /// Ignored outside the buffer.
    virtual void SetDepth(long x, long y, float depth);
    /// Depth-tested: writes the depth and the colour, mirrors the colour.
    virtual void PutPixel(long x, long y, float depth, const RGB_Color& c);
    /// PutPixel as this class does it on `count` pixels, without virtual
    /// calls: for writers that know the buffer is a plain Z_Buffer (by its
    /// meta class). `pixel(i, x, y, depth, colour)` gives pixel i; false
    /// skips it.
    template <class Pixel> void PutPixelsPlain(long count, Pixel&& pixel)
    {
        const int layout = Layout(get_format());
        Z_BufferDrawSurface* const surface = m_drawSurface;
        bool written = false;
        for (long i = 0; i < count; ++i)
        {
            long x, y;
            float depth;
            RGB_Color c;
            if (!pixel(i, x, y, depth, c) || !inside(x, y) || !passes(x, y, depth))
                continue;
            (*this)[x][y] = depth;
            if (putColor(layout, x, y, c))
                written = true;
            if (surface)
                surface->put_pixel(x, y, c);
        }
        if (written)
            image_modified();
    }
    /// PutPixelsPlain on one pixel.
    void PutPixelPlain(long x, long y, float depth, const RGB_Color& c)
    {
        if (!inside(x, y) || !passes(x, y, depth))
            return;
        (*this)[x][y] = depth;
        if (putColor(Layout(get_format()), x, y, c))
            image_modified();
        if (m_drawSurface)
            m_drawSurface->put_pixel(x, y, c);
    }
    /// PutPixelsPlain on the pixels x0 ... x0 + count - 1 of row y, with the
    /// row's checks made once: `pixel(i, depth, colour)` gives pixel x0 + i
    /// (every one is asked for, in order); false skips it. Inlined, so that
    /// what `pixel` reads stays in registers across the pixels.
    template <class Pixel>
    [[gnu::always_inline]] inline void PutRowPlain(long y, long x0, long count, Pixel&& pixel)
    {
        const bool rowIn = y >= 0 && y < getCols() && y < PixelMap::get_height();
        const long width = std::min<long>(getRows(), PixelMap::get_width());
        const int layout = Layout(get_format());
        const bool three = rowIn && layout == RGB && contains(0, int(y));
        const bool four = rowIn && layout == RGBAlpha && contains(0, int(y));
        RGB_Color* row = three ? rgb_ptr(0, int(y)) : nullptr;
        RGBA_Color* row4 = four ? rgba_ptr(0, int(y)) : nullptr;
        char* const* table = getRowTable();
        // Held here: the colour bytes written below could be any member.
        const float nearest = m_minAllowedDepth;
        Z_BufferDrawSurface* const surface = m_drawSurface;
        bool written = false;
        // The pixels in the row's columns are [inFirst, inEnd); the others
        // are asked for too, in order, and dropped.
        const long inFirst = rowIn ? std::clamp(-x0, 0L, std::max(count, 0L)) : std::max(count, 0L);
        const long inEnd =
            rowIn ? std::clamp(width - x0, inFirst, std::max(count, inFirst)) : inFirst;
        const auto ask = [&](long from, long to) __attribute__((always_inline))
        {
            for (long i = from; i < to; ++i)
            {
                float depth;
                RGB_Color c;
                pixel(i, depth, c);
            }
        };
        // The pixels in the columns, the colour put by `store(x, c)`.
        const auto put = [&](auto&& store) __attribute__((always_inline))
        {
            for (long i = inFirst; i < inEnd; ++i)
            {
                float depth;
                RGB_Color c;
                if (!pixel(i, depth, c))
                    continue;
                const long x = x0 + i;
                float& stored = reinterpret_cast<float*>(table[x])[y];
                if (!(depth >= nearest && depth <= stored))
                    continue;
                stored = depth;
                if (store(x, c))
                    written = true;
                if (surface)
                    surface->put_pixel(x, y, c);
            }
        };
        ask(0, inFirst);
        if (three)
            put([&](long x, const RGB_Color& c) __attribute__((always_inline)) {
                // Byte by byte: the colour stays in registers.
                row[x].blue = c.blue;
                row[x].green = c.green;
                row[x].red = c.red;
                return true;
            });
        else if (four)
            put([&](long x, const RGB_Color& c) __attribute__((always_inline)) {
                row4[x] = RGBA_Color(c);
                return true;
            });
        else
            put([&](long x, const RGB_Color& c) { return putColor(layout, x, y, c); });
        ask(inEnd, count);
        if (written)
            image_modified();
    }
    /// Depth-tested blend; the fourth byte is a transparency (0 opaque).
    virtual void PutRGBAPixel(long x, long y, float depth, const RGBA_Color& c);
    /// Depth-tested blend with an opacity; the depth is written even when
    /// the colour is translucent.
    virtual void PutGFPixel(long x, long y, float depth, const GFColor& c, float opacity);
    /// PutGFPixel as this class does it, without virtual calls: for writers
    /// that know the buffer is a plain Z_Buffer (by its meta class).
    void PutGFPixelPlain(long x, long y, float depth, const GFColor& c, float opacity)
    {
        if (!inside(x, y) || !passes(x, y, depth))
            return;
        const int layout = Layout(get_format());
        if (!contains(int(x), int(y)) || (layout != RGB && layout != RGBAlpha))
        {
            Z_Buffer::PutGFPixel(x, y, depth, c, opacity);
            return;
        }
        RGBA_Color* four = layout == RGBAlpha ? rgba_ptr(int(x), int(y)) : nullptr;
        RGB_Color* three = four ? nullptr : rgb_ptr(int(x), int(y));
        const RGBA_Color result = Blend(four ? *four : RGBA_Color(*three), c, opacity);
        (*this)[x][y] = depth;
        if (four)
            *four = result;
        else
            *three = RGB_Color(result);
        image_modified();
        if (m_drawSurface)
            m_drawSurface->put_pixel(x, y, RGB_Color(result));
    }
    /// Depth-tested XOR of the colour; the depth is not written.
    virtual void XorPixel(long x, long y, float depth, const RGB_Color& c);
    virtual void Line(long x1, long y1, float z1, long x2, long y2, float z2, const RGBA_Color& c,
                      bool xor_mode);
    virtual void Line(long x1, long y1, float z1, long x2, long y2, float z2, const RGB_Color& c,
                      bool xor_mode);
    /// A depth-tested row from x1 to x2 (depths linear between the ends).
    virtual void HLine(long x1, long y, float z1, long x2, float z2, const RGB_Color& c,
                       bool xor_mode);
    virtual void FillTriangle(long x1, long y1, float z1, long x2, long y2, float z2, long x3,
                              long y3, float z3, RGB_Color c, bool xor_mode);
    /// FillDepth, then FillColor.
    virtual void FillBuffer(const RGB_Color& c, float depth);
    /// FillBuffer(c, maximum allowed depth).
    virtual void ClearBuffer(const RGB_Color& c);
    /// Every pixel, opaque (fourth byte 0).
    virtual void FillColor(const RGB_Color& c);
    virtual void FillDepth(float depth);

    /// A copy of the whole buffer (picture, depths, allowed depths).
    GStreamable* clone() const override;
    GStreamable* clone(bool deep) const override;
    /// 3, the depth buffer in the buffer-format numbering.
    int get_buffer_format() const override;
    /// The picture's reading hook; the depths get the picture's size, every
    /// depth empty.
    void start_read(MapFormat format, int width, int height, const GPalette* palette) override;
    /// Version 3: the picture, the depth matrix (width rows of height
    /// floats), the two allowed depths.
    void write(opstream& os) override;
    /// Versions 0 to 3. A stream whose depth counts disagree with the
    /// picture, or that cannot hold what it claims, is refused
    /// (InvalidPStream_Exception) before anything is allocated for it.
    void read(ipstream& is) override;

    RGB_Color GetPixel(long x, long y) const { return get_pixel(int(x), int(y)); }
    GFColor GetGFColor(long x, long y) const { return GFColor(GetPixel(x, y)); }
    void SetGFColor(long x, long y, const GFColor& c) { set_pixel(int(x), int(y), RGB_Color(c)); }
    float GetOldDepth(long x, long y) const { return GetDepth(x, y); }
    float get_min_allowed_depth() const { return m_minAllowedDepth; }
    void set_min_allowed_depth(float d) { m_minAllowedDepth = d; }
    float get_max_allowed_depth() const { return m_maxAllowedDepth; }
    void set_max_allowed_depth(float d) { m_maxAllowedDepth = d; }
    /// The present surface is deleted first when it was owned.
    void set_draw_surface(Z_BufferDrawSurface* surface, bool owns);
    Z_BufferDrawSurface* get_draw_surface() const { return m_drawSurface; }

    bool inside(long x, long y) const
    {
        return x >= 0 && y >= 0 && x < getRows() && y < getCols() && x < PixelMap::get_width() &&
               y < PixelMap::get_height();
    }

    /// The picture's packed form, the depths (x-major), the two allowed
    /// depths, as raw little-endian values.
    long SizeOf() const;
    long Pack(char* out) const;
    long Unpack(char* in);
    /// The same, refusing data shorter than it claims: 0 then, and the
    /// buffer unchanged.
    long Unpack(const char* in, long available);

    G_DECLARE_META()

protected:
    /// The depth test of every depth-tested write (position already
    /// checked).
    bool passes(long x, long y, float depth) const
    {
        return depth >= m_minAllowedDepth && depth <= (*this)[x][y];
    }

private:
    /// PutGFPixel's colour: `c` over `old` with the opacity; the fourth
    /// byte (a transparency) kept in proportion.
    static RGBA_Color Blend(const RGBA_Color& old, const GFColor& c, float opacity)
    {
        const float keep = 1.0f - opacity;
        auto mix = [&](float n, unsigned char o)
        { return GFColor::FloatToUChar(keep * (o / 255.0f) + opacity * n); };
        return RGBA_Color(mix(c.red, old.red), mix(c.green, old.green), mix(c.blue, old.blue),
                          GFColor::FloatToUChar(keep * (old.alpha / 255.0f)));
    }
    /// set_pixel's write of a colour, straight into a picture of three or
    /// four bytes a pixel (true: the caller then calls image_modified once
    /// for its pixels), else through set_pixel itself (false).
    bool putColor(int layout, long x, long y, const RGB_Color& c)
    {
        if (contains(int(x), int(y)))
        {
            if (layout == RGB)
            {
                // Byte by byte: the colour stays in registers.
                RGB_Color* p = rgb_ptr(int(x), int(y));
                p->blue = c.blue;
                p->green = c.green;
                p->red = c.red;
                return true;
            }
            if (layout == RGBAlpha)
            {
                *rgba_ptr(int(x), int(y)) = RGBA_Color(c);
                return true;
            }
        }
        set_pixel(int(x), int(y), c);
        return false;
    }
    void readDepths(ipstream& is, uint32_t rows, uint32_t cols);
    void copyPicture(const PixelMap& picture);

    Z_BufferDrawSurface* m_drawSurface = nullptr;
    bool m_ownsDrawSurface = false;
    float m_minAllowedDepth = 0.0f;
    float m_maxAllowedDepth = EmptyDepth;
};
