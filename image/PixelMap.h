// PixelMap: the raster image of the system. Pixels lie in the memory layout
// of a Windows device-independent bitmap: rows bottom-up, each padded to
// 4 bytes (32-bit rows need no padding); row 0 is the top row. Drawing,
// row transfers, copies and output to device contexts are here too.
#pragma once

#include "base/GObject.h"
#include "base/GObjectPlace.h"
#include "base/Geometry.h"
#include "image/AbstractImage.h"
#include "image/Colors.h"

#include "base/GString.h"

class GPalette;
class GStreamable;

class PixelMap : public GStreamable, public AbstractImage
{
public:
    /// The value of PixelMap in the shared buffer-format numbering.
    static constexpr int BufferFormatPixelMap = 2;

    PixelMap(int width = 0, int height = 0, MapFormat format = RGBAlpha,
             const GPalette* palette = nullptr);
    PixelMap(const PixelMap& src);
    /// An empty map of the format, then load(file).
    PixelMap(const char* file, MapFormat format);
    PixelMap(ipstream& s, MapFormat format);
    ~PixelMap() override;

    /// copy(src).
    PixelMap& operator=(const PixelMap& src);
    /// The pixels of a map of the same size; nothing otherwise.
    void copy(const PixelMap& src);

    /// New size (or format); the pixels are not kept unless nothing changes.
    void resize(int w, int h) { init(w, h, m_format, nullptr); }
    void resize_and_reformat(int w, int h, MapFormat f) { init(w, h, f, nullptr); }
    void set_format(MapFormat f) { init(m_width, m_height, f, nullptr); }
    /// For index maps: takes a copy of the palette, remapping the pixels to
    /// it when `remap`; 0 (nothing done) for other maps or a null palette.
    unsigned char set_palette(const GPalette* p, unsigned char remap);

    virtual bool isValid() const { return m_valid; }
    virtual void setValid(bool valid) { m_valid = valid; }
    /// 2, the PixelMap value of the buffer-format numbering.
    virtual int get_buffer_format() const { return BufferFormatPixelMap; }
    /// A new copy.
    virtual GStreamable* clone() const;
    GStreamable* clone(bool deep) const override;

    int get_width() const override { return m_width; }
    int get_height() const override { return m_height; }
    MapFormat get_format() const override { return m_format; }
    const GPalette* get_palette() const override { return m_palette; }
    /// Bytes per row and of the whole pixel buffer.
    long get_stride() const { return m_stride; }
    long get_size() const { return m_size; }
    bool has_pixels() const { return m_buffer != nullptr; }

    bool contains(int x, int y) const
    {
        return m_buffer && x >= 0 && y >= 0 && x < m_width && y < m_height;
    }
    /// The start of the pixel buffer (the bottom row); marks the pixels changed.
    unsigned char* get_pixels_address();
    /// The start of a row (null outside); marks the pixels changed.
    unsigned char* get_pixels_address(int row);
    /// Read-only row access without the change mark.
    const unsigned char* row_address(int row) const
    {
        return m_buffer + static_cast<long>(m_height - 1 - row) * m_stride;
    }

    /// The bitmap handle (a heap map makes a cached copy first).
    HBITMAP get_handle();
    operator HBITMAP() { return get_handle(); }

    // Checked pixel access (outside the map: ignored, black, 0).
    RGB_Color get_pixel(int x, int y) const;
    RGBA_Color get_rgba(int x, int y) const;
    unsigned char get_index(int x, int y) const;
    /// How a checked write meets the pixel there.
    enum class PixelWrite
    {
        Set,
        Xor,
    };
    /// The colour becomes the palette's nearest entry in index maps; an
    /// index is written to index maps only.
    void write_pixel(int x, int y, const RGB_Color& c, PixelWrite how);
    void write_pixel(int x, int y, const RGBA_Color& c, PixelWrite how);
    void write_pixel(int x, int y, unsigned char index, PixelWrite how);
    void set_pixel(int x, int y, const RGB_Color& c) { write_pixel(x, y, c, PixelWrite::Set); }
    void set_pixel(int x, int y, const RGBA_Color& c) { write_pixel(x, y, c, PixelWrite::Set); }
    void set_pixel(int x, int y, unsigned char index) { write_pixel(x, y, index, PixelWrite::Set); }
    void xor_pixel(int x, int y, const RGB_Color& c) { write_pixel(x, y, c, PixelWrite::Xor); }
    void xor_pixel(int x, int y, const RGBA_Color& c) { write_pixel(x, y, c, PixelWrite::Xor); }
    void xor_pixel(int x, int y, unsigned char index) { write_pixel(x, y, index, PixelWrite::Xor); }
    void get_hline(unsigned char* out, int x, int y, int n) const;
    void get_hline(RGB_Color* out, int x, int y, int n) const;
    void get_hline(RGBA_Color* out, int x, int y, int n) const;

    // Unchecked access for inner loops: no bounds test, no change mark; the
    // caller knows the format.
    RGBA_Color* rgba_ptr(int x, int y)
    {
        return reinterpret_cast<RGBA_Color*>(m_buffer +
                                             static_cast<long>(m_height - 1 - y) * m_stride) +
               x;
    }
    RGB_Color* rgb_ptr(int x, int y)
    {
        return reinterpret_cast<RGB_Color*>(m_buffer +
                                            static_cast<long>(m_height - 1 - y) * m_stride) +
               x;
    }
    unsigned char* index_ptr(int x, int y)
    {
        return m_buffer + static_cast<long>(m_height - 1 - y) * m_stride + x;
    }
    void set_rgba_direct(int x, int y, const RGBA_Color& c) { *rgba_ptr(x, y) = c; }
    void set_rgb_direct(int x, int y, const RGB_Color& c) { *rgb_ptr(x, y) = c; }
    void set_index_direct(int x, int y, unsigned char i) { *index_ptr(x, y) = i; }
    void xor_rgba_direct(int x, int y, const RGBA_Color& c) { *rgba_ptr(x, y) ^= c; }
    void xor_rgb_direct(int x, int y, const RGB_Color& c) { *rgb_ptr(x, y) ^= c; }
    void xor_index_direct(int x, int y, unsigned char i) { *index_ptr(x, y) ^= i; }
    const RGBA_Color& get_rgba_direct(int x, int y) const
    {
        return *(reinterpret_cast<const RGBA_Color*>(row_address(y)) + x);
    }
    const RGB_Color& get_rgb_direct(int x, int y) const
    {
        return *(reinterpret_cast<const RGB_Color*>(row_address(y)) + x);
    }
    unsigned char get_index_direct(int x, int y) const { return row_address(y)[x]; }
    void set_pixel_direct(int x, int y, const RGB_Color& c) { set_pixel(x, y, c); }
    void xor_pixel_direct(int x, int y, const RGB_Color& c) { xor_pixel(x, y, c); }

    // Files and streams.
    /// Reads an image file through the codecs. Throws FileIsAbsent_Exception
    /// when it cannot be opened, InvalidFileFormat_Exception when no codec
    /// reads it.
    void load(const char* file);
    void load(ipstream& s);
    static bool IsReadableFile(const char* file);
    static bool IsReadableFile(ipstream& s);
    /// Writes the map with the codec the file name calls for; false (and an
    /// existing file untouched) when none fits or writing fails.
    bool save(const char* file) const;
    /// Writes the map into the stream as a bitmap (BMP) image.
    bool save(opstream& s) const;

    /// Flat block: format, width, height (32 bits each), then the pixel
    /// buffer as it lies in memory. No palette.
    long SizeOf() const { return m_size + 12; }
    long Pack(char* out) const;
    long Unpack(char* in);
    /// The same, refusing a block longer than `available` bytes (0 then).
    long Unpack(const char* in, long available);

    static class GObjectPixelMapFormat& PixelMapFormat();

    // AbstractImage: a reader sets the size and palette; the map keeps its
    // own format and the helper converts the lines to it.
    void start_read(MapFormat format, int width, int height, const GPalette* palette) override;
    void set_color_line(int x, int y, int count, unsigned char* pixels) override;
    void get_color_line(int x, int y, int count, unsigned char* pixels) const override;

    // Persistent form: version 3, format, palette object, marker 0, the
    // image as a bitmap (BMP).
    void read(ipstream& is) override;
    void write(opstream& os) override;

    // Drawing (the colour becomes an index for index maps).
    void hline(int x1, int y, int x2, RGB_Color c, unsigned char xor_mode);
    void vline(int x, int y1, int y2, RGB_Color c, unsigned char xor_mode);
    void line(int x1, int y1, int x2, int y2, RGB_Color c, unsigned char xor_mode);
    void bar(int x1, int y1, int x2, int y2, RGB_Color c, unsigned char xor_mode);
    void fill_triangle(int x1, int y1, int x2, int y2, int x3, int y3, RGB_Color c,
                       unsigned char xor_mode);
    /// Every pixel; 32-bit maps get alpha 255.
    void full_fill(RGB_Color c);

    // Row transfers (clipped; a negative x skips source pixels).
    void put_hline(const unsigned char* src, int x, int y, int n);
    void put_hline(const RGB_Color* src, int x, int y, int n);
    void put_hline(const RGBA_Color* src, int x, int y, int n);
    /// Source pixels equal to the key leave their destination unchanged.
    void put_hline(const unsigned char* src, int x, int y, int n, unsigned char key);
    void put_hline(const RGB_Color* src, int x, int y, int n, RGB_Color key);
    void put_hline(const RGBA_Color* src, int x, int y, int n, RGBA_Color key);

    void put_map(int x, int y, const PixelMap& src);
    void put_map(int x, int y, const PixelMap& src, GRect r);
    void put_map(int x, int y, const PixelMap& src, RGB_Color key);
    void put_map(int x, int y, const PixelMap& src, RGB_Color key, GRect r);

    // Output to a device context.
    void draw(HDC dc, int xs, int ys, int xd, int yd, int w, int h) const;
    void draw(HDC dc, int x, int y) const;
    void draw(HDC dc, int xd, int yd, int w, int h) const;
    void draw(HDC dc, int xs, int ys, const GRect& d) const;
    void draw(HDC dc, const GRect& d) const;
    void stretch(HDC dc, int xs, int ys, int ws, int hs, int xd, int yd, int wd, int hd) const;
    void stretch(HDC dc, int xd, int yd, int wd, int hd) const;
    void stretch(HDC dc, const GRect& d) const;
    void stretch(HDC dc, const GRect& s, const GRect& d) const;
    void stretch(HDC dc, int xs, int ys, int ws, int hs, int xd, int yd, int wd, int hd, int,
                 int) const;

    G_DECLARE_META()

protected:
    /// The one place where the pixel store is built.
    void init(int width, int height, MapFormat format, const GPalette* palette);
    /// Releases pixels, handle and palette; the map becomes empty.
    void done();
    /// Drops the cached bitmap of a heap map after its pixels changed.
    void image_modified();
    /// Makes the cached device-dependent bitmap of a heap map.
    void create_handle();

private:
    bool clip_run(int& x, int y, int& n, int& skip) const;
    template <class Pixel, class Store>
    void put_run(const Pixel* src, int x, int y, int n, Store store);
    /// A run of colours in the map's format; those `accept` refuses leave
    /// their destination as it is.
    template <class Pixel, class Accept>
    void put_colors(const Pixel* src, int x, int y, int n, Accept accept);

    bool m_valid = true;
    unsigned char* m_buffer = nullptr;
    int m_width = 0;
    int m_height = 0;
    long m_stride = 0;
    long m_size = 0;
    MapFormat m_format = None;
    GPalette* m_palette = nullptr;
    bool m_ownBuffer = true;
    HBITMAP m_handle = nullptr;
};

/// Opens an image file as a stored object (a PixelMap, or the class the
/// file's codec names).
class GObjectPixelMapFormat : public GObjectFileFormat
{
public:
    ~GObjectPixelMapFormat() override;
    /// Stores nothing: 0.
    unsigned char write_object(const char* file, GStreamable* object) const override;
    /// A new image object read from the file, or null.
    GStreamable* read_object(const char* file) const override;
    /// The class read_object would build; empty when the file is unreadable.
    GString read_object_class_name(const char* file) const override;
};
