// The line-transfer interface through which codecs fill and read images.
#pragma once

#include "base/GRTTIObject.h"

class GPalette;

class AbstractImage
{
public:
    /// Pixel format: the two low bits give the layout, the value 4 keeps
    /// the pixels in plain heap memory instead of a DIB section. A format
    /// whose layout bits are 0 has no pixels.
    typedef int MapFormat;
    enum : int
    {
        None = 0,
        Index = 1,    // 1 byte, an index into the palette; rows padded to 4 bytes
        RGB = 2,      // 3 bytes blue, green, red; rows padded to 4 bytes
        RGBAlpha = 3, // 4 bytes blue, green, red, alpha
        InMemory = 4,
    };
    /// The layout part of a format (0 to 3).
    static int Layout(int format) { return format & 3; }
    /// Bytes per pixel of a layout (0 for none).
    static int BytesPerPixel(int format)
    {
        return Layout(format) == 0 ? 0 : Layout(format) == 3 ? 4 : Layout(format) == 2 ? 3 : 1;
    }
    /// Row stride in bytes of a format and width (padded to 4 bytes).
    static long Stride(int format, int width)
    {
        return width <= 0 ? 0 : ((static_cast<long>(width) * BytesPerPixel(format) + 3) & ~3L);
    }

    virtual ~AbstractImage();

    /// A reader is about to deliver an image of this size, format and palette.
    virtual void start_read(MapFormat format, int width, int height, const GPalette* palette) = 0;
    virtual void stop_read();
    virtual void start_write() const;
    virtual void stop_write() const;
    virtual int get_width() const = 0;
    virtual int get_height() const = 0;
    virtual MapFormat get_format() const = 0;
    virtual const GPalette* get_palette() const = 0;
    /// Stores count pixels of row y from column x, in the image's format.
    virtual void set_color_line(int x, int y, int count, unsigned char* pixels) = 0;
    /// Copies count pixels of row y from column x, in the image's format.
    virtual void get_color_line(int x, int y, int count, unsigned char* pixels) const = 0;
    virtual const ::type_info& getTypeInfo_() const;
    virtual void* cast_to_(const ::type_info& type) const;

    static const ::type_info gTypeInfo_;
};
