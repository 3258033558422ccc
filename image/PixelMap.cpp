/*
 * Holds a picture in one block of pixel rows and moves it between memory, image files, flat blocks
 * and object streams. The store is either a DIB section, whose handle owns the pixels, or a malloc
 * buffer, beside which a handle may be held that image_modified drops when pixels change. init
 * builds the store and done returns the map to the empty state, so the two must agree on who owns
 * what. Loading hands the map to a codec, and start_read then sizes it. The map's own format has
 * to be set before that, because start_read keeps it in place of the file's.
 */
#include "image/PixelMap.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "image/GPalette.h"
#include "image/GdiBridge.h"
#include "image/GrphModule.h"
#include "image/ImageReaderWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Gives the meta-class an empty map to build; read then sets its format, palette and pixels from
// the stream.
GRTTIObject* BuildPixelMap()
{
    return new PixelMap(0, 0, AbstractImage::RGBAlpha, nullptr);
}

// The version write puts first. In read, version 1 and later carry a codec marker, 2 and later a
// full format byte, and 3 and later a palette pointer.
constexpr uint8_t kPixelMapVersion = 3;
// Pixel buffers above this size are refused rather than attempted.
constexpr int64_t kMaxPixelBytes = int64_t(1) << 34;

// Lets CodecPtr release the codecs that GetReader, GetWriter and ReadInfo hand over to the caller.
struct CodecDeleter
{
    void operator()(AbstractImageReaderWriter* c) const { GStreamable::destroy(c); }
};
typedef std::unique_ptr<AbstractImageReaderWriter, CodecDeleter> CodecPtr;
} // namespace

G_IMPLEMENT_RTTI2(PixelMap, GStreamable, AbstractImage)
const ::GMetaClass PixelMap::gMetaClass_(&g_hGrphModule, PixelMap::gTypeInfo_, "PixelMap",
                                         &BuildPixelMap, &::GDefaultDestroyer<PixelMap>,
                                         &GStreamable::gMetaClass_);
const ::GMetaClass* PixelMap::getMetaClass() const
{
    return &gMetaClass_;
}

// ---------------------------------------------------------------- construction

PixelMap::PixelMap(int width, int height, MapFormat format, const GPalette* palette)
{
    init(width, height, format, palette);
}

// Makes a deep copy: init creates a separate store and palette of the same shape, then put_map
// brings the pixels over.
PixelMap::PixelMap(const PixelMap& src) : GStreamable(src), AbstractImage(), m_valid(src.m_valid)
{
    init(src.m_width, src.m_height, src.m_format, src.m_palette);
    put_map(0, 0, src);
}

PixelMap::PixelMap(const char* file, MapFormat format)
{
    // Must come before load, since start_read builds the store in m_format whatever format the
    // file has.
    m_format = format;
    load(file);
}

PixelMap::PixelMap(ipstream& s, MapFormat format)
{
    m_format = format;
    load(s);
}

PixelMap::~PixelMap()
{
    done();
}

PixelMap& PixelMap::operator=(const PixelMap& src)
{
    copy(src);
    return *this;
}

// Overwrites pixels only between maps of equal width and height; otherwise this map stays as it
// is. Format and palette are not taken over here.
void PixelMap::copy(const PixelMap& src)
{
    if (&src == this || src.m_width != m_width || src.m_height != m_height)
        return;
    put_map(0, 0, src);
}

GStreamable* PixelMap::clone() const
{
    return new PixelMap(*this);
}

GStreamable* PixelMap::clone(bool) const
{
    return clone();
}

// Frees the store and palette and leaves an empty map of format None. It can be called repeatedly,
// since each pointer is cleared after it is released.
void PixelMap::done()
{
    if (m_handle)
    {
        GrphDeleteGdiObject(m_handle); // frees a DIB section's pixels
        m_handle = nullptr;
    }
    // A section's pixels went with its handle above, so only a buffer from malloc may be passed to
    // free.
    if (m_ownBuffer)
        std::free(m_buffer);
    m_buffer = nullptr;
    m_ownBuffer = true;
    delete m_palette;
    m_palette = nullptr;
    m_width = m_height = 0;
    m_stride = m_size = 0;
    m_format = None;
}

// Gives the map a store of the requested shape, reusing the present one where possible. New malloc
// memory is not cleared, and a reused store keeps its old pixels. An empty size or unknown layout
// leaves a map with the format set but no buffer and no palette. When memory is refused, the map
// is emptied before the exception leaves.
void PixelMap::init(int width, int height, MapFormat format, const GPalette* palette)
{
    // The map's own palette (or none given) is taken off and serves as the
    // palette of the new store.
    std::unique_ptr<GPalette> own;
    const GPalette* source = palette;
    if (!palette || palette == m_palette)
    {
        // Taking the palette off protects it from the delete in done. set_palette copies it into
        // the new store, and own frees the original on every way out, exceptions included.
        own.reset(m_palette);
        m_palette = nullptr;
        source = own.get();
    }

    // An indexed DIB section is excluded because its colour table is fixed into the section here;
    // set_palette would have to call init again to replace it.
    if (m_buffer && width == m_width && height == m_height && format == m_format &&
        (m_ownBuffer || Layout(format) != Index))
    {
        set_palette(source, 0);
        return;
    }

    done();
    m_format = format;
    if (width <= 0 || height <= 0 || Layout(format) == None)
        return;
    // Must follow done, which clears the palette, and the assignment of m_format, which
    // set_palette tests. As m_buffer is still null, this only stores a copy of the palette, which
    // the colour table below then reads.
    set_palette(source, 0);

    const long stride = Stride(format, width);
    const int64_t size = int64_t(stride) * height;
    if (size > kMaxPixelBytes)
    {
        done();
        throw OutOfMemory_Exception(BASE_MSG_OUT_OF_MEMORY);
    }

    unsigned char* bits = nullptr;
    HBITMAP section = nullptr;
    // Formats with the InMemory bit go straight to malloc, as does everything when no section
    // function is available. A failed section also falls through to malloc, so it is not an error.
    if (!(format & InMemory) && g_grphCreateDIBSection)
    {
        // The section gets this table only at 8 bits per pixel. Without a palette it is a grey
        // ramp: index 128 shows as 128, 128, 128.
        GPaletteEntry table[256];
        for (int i = 0; i < 256; ++i)
        {
            if (m_palette)
                table[i] = m_palette->get_palette_entry(static_cast<unsigned char>(i));
            else
                table[i] =
                    GPaletteEntry{static_cast<unsigned char>(i), static_cast<unsigned char>(i),
                                  static_cast<unsigned char>(i), 0};
        }
        const int bpp = BytesPerPixel(format) * 8;
        void* p = nullptr;
        section = g_grphCreateDIBSection(width, height, bpp, bpp == 8 ? table : nullptr, &p);
        bits = section ? static_cast<unsigned char*>(p) : nullptr;
        if (!bits && section)
        {
            GrphDeleteGdiObject(section);
            section = nullptr;
        }
    }
    if (bits)
    {
        m_handle = section;
        // The section owns these pixels, so done must not free them and image_modified must not
        // delete the handle.
        m_ownBuffer = false;
    }
    else
    {
        bits = static_cast<unsigned char*>(std::malloc(size_t(size)));
        if (!bits)
        {
            done();
            throw OutOfMemory_Exception(BASE_MSG_OUT_OF_MEMORY);
        }
        m_ownBuffer = true;
    }
    m_buffer = bits;
    m_width = width;
    m_height = height;
    m_stride = stride;
    m_size = long(size);
}

// Replaces the palette of an indexed map and returns 1, also when the colours are already equal
// and nothing changes. Other layouts or a null palette give 0. With remap set, each pixel is
// translated to an index of the new palette to keep its look; with 0 the indices stay and the
// colours they show may change.
unsigned char PixelMap::set_palette(const GPalette* p, unsigned char remap)
{
    if (Layout(m_format) != Index || !p)
        return 0;
    if (GPalette::CompareRGB(p, m_palette))
        return 1;
    if (m_buffer && !m_ownBuffer)
    {
        // The colour table lives in the section: build a new one and move
        // the pixels over.
        HBITMAP oldHandle = m_handle;
        GPalette* oldPalette = m_palette;
        unsigned char* oldBits = m_buffer;
        const long size = m_size;
        // The old store is detached before init runs. Otherwise done, called inside init, would
        // delete the section and palette that are still needed below.
        m_handle = nullptr;
        m_palette = nullptr;
        m_buffer = nullptr;
        const int w = m_width, h = m_height;
        const MapFormat f = m_format;
        m_width = m_height = 0;
        init(w, h, f, p);
        if (m_buffer && m_size == size)
        {
            if (remap)
            {
                unsigned char table[256];
                // The table is indexed by old pixel value and yields the new one: if table[7] is
                // 2, a pixel of 7 becomes 2. The other branch uses the same order of arguments,
                // new palette first.
                GPalette::ConstructDecodeTable(m_palette, oldPalette, table);
                for (long i = 0; i < size; ++i)
                    m_buffer[i] = table[oldBits[i]];
            }
            else
                std::memcpy(m_buffer, oldBits, size_t(size));
        }
        // Released only now, because the pixels were read from the old section and the decode
        // table was built from the old palette.
        delete oldPalette;
        GrphDeleteGdiObject(oldHandle);
    }
    else
    {
        if (remap && m_buffer && m_palette)
        {
            unsigned char table[256];
            GPalette::ConstructDecodeTable(p, m_palette, table);
            for (long i = 0; i < m_size; ++i)
                m_buffer[i] = table[m_buffer[i]];
        }
        // Copied before the old palette is deleted, so p is still readable at this point even if
        // it depends on the old one.
        GPalette* copy = new GPalette(*p);
        delete m_palette;
        m_palette = copy;
    }
    image_modified();
    return 1;
}

// Drops a handle held beside an own buffer, as it no longer matches the pixels. A DIB section's
// handle stays, because it is the store itself.
void PixelMap::image_modified()
{
    if (m_ownBuffer && m_handle)
    {
        GrphDeleteGdiObject(m_handle);
        m_handle = nullptr;
    }
}

// The handle is dropped now because the caller may write through the pointer. Later writes through
// a kept pointer are not noticed, so call this or image_modified again after them.
unsigned char* PixelMap::get_pixels_address()
{
    image_modified();
    return m_buffer;
}

unsigned char* PixelMap::get_pixels_address(int row)
{
    if (!m_buffer || row < 0 || row >= m_height)
        return nullptr;
    image_modified();
    // Rows are stored bottom first: with a height of 4, row 0 starts at 3 strides and row 3 at the
    // start of the buffer.
    return m_buffer + static_cast<long>(m_height - 1 - row) * m_stride;
}

// ---------------------------------------------------------------- pixels

RGB_Color PixelMap::get_pixel(int x, int y) const
{
    if (!contains(x, y))
        return RGB_Color();
    const unsigned char* p = row_address(y);
    switch (Layout(m_format))
    {
    case Index:
        return m_palette ? m_palette->get_color(p[x]) : RGB_Color();
    case RGB:
        return reinterpret_cast<const RGB_Color*>(p)[x];
    case RGBAlpha:
        return RGB_Color(reinterpret_cast<const RGBA_Color*>(p)[x]);
    default:
        return RGB_Color();
    }
}

// Reads alpha only from an RGBAlpha map; other layouts go through get_pixel and the conversion
// from RGB_Color.
RGBA_Color PixelMap::get_rgba(int x, int y) const
{
    if (Layout(m_format) == RGBAlpha)
        return contains(x, y) ? get_rgba_direct(x, y) : RGBA_Color();
    return RGBA_Color(get_pixel(x, y));
}

unsigned char PixelMap::get_index(int x, int y) const
{
    if (Layout(m_format) != Index || !contains(x, y))
        return 0;
    return get_index_direct(x, y);
}

namespace
{
// With Xor, writing the same value twice restores the pixel: index 5 with 6 gives 3, and 3 with 6
// gives 5 again.
template <class Pixel> void Write(Pixel& at, const Pixel& v, PixelMap::PixelWrite how)
{
    if (how == PixelMap::PixelWrite::Xor)
        at ^= v;
    else
        at = v;
}
} // namespace

void PixelMap::write_pixel(int x, int y, const RGB_Color& c, PixelWrite how)
{
    if (!contains(x, y))
        return;
    switch (Layout(m_format))
    {
    case Index:
        if (!m_palette)
            return;
        // Xor here combines palette indices, not colours, so the colour shown depends on the entry
        // that the resulting index selects.
        Write(*index_ptr(x, y), m_palette->nearest_entry(c), how);
        break;
    case RGB:
        Write(*rgb_ptr(x, y), c, how);
        break;
    case RGBAlpha:
        Write(*rgba_ptr(x, y), RGBA_Color(c), how);
        break;
    default:
        return;
    }
    image_modified();
}

void PixelMap::write_pixel(int x, int y, const RGBA_Color& c, PixelWrite how)
{
    if (Layout(m_format) != RGBAlpha)
    {
        // The colour loses its alpha here, as the other layouts have no place for it.
        write_pixel(x, y, RGB_Color(c), how);
        return;
    }
    if (!contains(x, y))
        return;
    Write(*rgba_ptr(x, y), c, how);
    image_modified();
}

void PixelMap::write_pixel(int x, int y, unsigned char index, PixelWrite how)
{
    if (Layout(m_format) != Index || !contains(x, y))
        return;
    Write(*index_ptr(x, y), index, how);
    image_modified();
}

namespace
{
/// Reads the n pixels of a run from x on one row as the pixel calls read
/// them (what lies outside the map as they give it, `outside`), the row's
/// part inside the map by `inside(first out, first x, count)` at once.
template <class Pixel, class Inside>
void ReadRun(Pixel* out, int x, int n, int width, bool row, const Pixel& outside, Inside inside)
{
    if (n <= 0)
        return;
    // When the row cannot be read, both bounds become x + n, so begin and end equal n and the
    // whole run is filled with outside. Otherwise, for width 10, x = -3 and n = 15, the bounds are
    // 0 and 10, begin is 3 and end 13: three pixels are filled, ten read from column 0, and two
    // filled.
    const long first = row ? std::clamp(long(x), 0L, long(width)) : long(x) + n;
    const long last = row ? std::clamp(long(x) + n, 0L, long(width)) : long(x) + n;
    const int begin = int(std::clamp(first - x, 0L, long(n)));
    const int end = int(std::clamp(last - x, long(begin), long(n)));
    std::fill(out, out + begin, outside);
    if (end > begin)
        inside(out + begin, x + begin, end - begin);
    std::fill(out + end, out + n, outside);
}
} // namespace

void PixelMap::get_hline(unsigned char* out, int x, int y, int n) const
{
    const bool indexed = Layout(m_format) == Index;
    // The row test is passed in rather than returned on, so that a bad row or a map that is not
    // indexed still yields n zeros.
    ReadRun(out, x, n, m_width, indexed && m_buffer && y >= 0 && y < m_height,
            static_cast<unsigned char>(0),
            [&](unsigned char* to, int from, int count)
            { std::memcpy(to, row_address(y) + from, size_t(count)); });
}

void PixelMap::get_hline(RGB_Color* out, int x, int y, int n) const
{
    const int layout = Layout(m_format);
    const bool known = layout == Index || layout == RGB || layout == RGBAlpha;
    ReadRun(out, x, n, m_width, known && m_buffer && y >= 0 && y < m_height, RGB_Color(),
            [&](RGB_Color* to, int from, int count)
            {
                const unsigned char* p = row_address(y);
                if (layout == RGB)
                    std::memcpy(static_cast<void*>(to),
                                reinterpret_cast<const RGB_Color*>(p) + from,
                                size_t(count) * sizeof(RGB_Color));
                else if (layout == RGBAlpha)
                    for (int i = 0; i < count; ++i)
                        to[i] = RGB_Color(reinterpret_cast<const RGBA_Color*>(p)[from + i]);
                else
                    for (int i = 0; i < count; ++i)
                        to[i] = m_palette ? m_palette->get_color(p[from + i]) : RGB_Color();
            });
}

void PixelMap::get_hline(RGBA_Color* out, int x, int y, int n) const
{
    if (Layout(m_format) != RGBAlpha)
    {
        // Goes through the RGB overload, which also handles the pixels outside the map. A negative
        // n makes an empty row, and nothing is written.
        std::vector<RGB_Color> row(size_t(std::max(n, 0)));
        get_hline(row.data(), x, y, n);
        for (int i = 0; i < n; ++i)
            out[i] = RGBA_Color(row[size_t(i)]);
        return;
    }
    ReadRun(out, x, n, m_width, m_buffer && y >= 0 && y < m_height, RGBA_Color(),
            [&](RGBA_Color* to, int from, int count)
            {
                std::memcpy(static_cast<void*>(to),
                            reinterpret_cast<const RGBA_Color*>(row_address(y)) + from,
                            size_t(count) * sizeof(RGBA_Color));
            });
}

// ---------------------------------------------------------------- AbstractImage

void PixelMap::start_read(MapFormat, int width, int height, const GPalette* palette)
{
    init(width, height, m_format, palette);
}

// Cuts a run to the map and tells in skip how many leading pixels of the caller's line fall left
// of it. For width 10, x = -3 and n = 15, skip becomes 3, x 0 and n 10. False means that nothing
// of the run lies inside.
bool PixelMap::clip_run(int& x, int y, int& n, int& skip) const
{
    skip = 0;
    if (!m_buffer || y < 0 || y >= m_height || n <= 0)
        return false;
    if (x < 0)
    {
        skip = -x;
        if (skip >= n)
            return false;
        n -= skip;
        x = 0;
    }
    if (x >= m_width)
        return false;
    if (n > m_width - x)
        n = m_width - x;
    return n > 0;
}

// The pixels must already be in the map's format. Parts of the run outside the map are dropped.
void PixelMap::set_color_line(int x, int y, int count, unsigned char* pixels)
{
    int skip;
    const int bpp = BytesPerPixel(m_format);
    if (!bpp || !clip_run(x, y, count, skip))
        return;
    std::memcpy(index_ptr(0, y) + long(x) * bpp, pixels + long(skip) * bpp, size_t(count) * bpp);
    image_modified();
}

// Unlike get_hline, this leaves the caller's bytes for pixels outside the map untouched, so the
// buffer must be set beforehand if they matter.
void PixelMap::get_color_line(int x, int y, int count, unsigned char* pixels) const
{
    int skip;
    const int bpp = BytesPerPixel(m_format);
    if (!bpp || !clip_run(x, y, count, skip))
        return;
    std::memcpy(pixels + long(skip) * bpp, row_address(y) + long(x) * bpp, size_t(count) * bpp);
}

// ---------------------------------------------------------------- files

void PixelMap::load(ipstream& s)
{
    if (!AbstractImageReaderWriter::Read(s, *this))
        throw InvalidFileFormat_Exception();
}

void PixelMap::load(const char* file)
{
    ifpstream s;
    if (!file || !s.open(file, IO_Read | IO_MustExist))
        throw FileIsAbsent_Exception(file);
    try
    {
        load(s);
    }
    catch (const InvalidFileFormat_Exception&)
    {
        // A .cel file that no codec can read gets its own message; for other extensions the
        // exception goes on unchanged.
        GString extension = GFile(file).get_extension();
        extension.toLower();
        if (extension == ".cel")
            throw InvalidFileFormat_Exception(GString(unsigned(BASE_MSG_CEL_FILE)).c_str());
        throw;
    }
}

bool PixelMap::IsReadableFile(ipstream& s)
{
    // GetReader puts the stream back after its tests, so the caller can go on to load from the
    // same stream.
    CodecPtr codec(AbstractImageReaderWriter::GetReader(s));
    return codec != nullptr;
}

bool PixelMap::IsReadableFile(const char* file)
{
    ifpstream s;
    if (!file || !s.open(file, IO_Read | IO_MustExist))
        return false;
    return IsReadableFile(s);
}

bool PixelMap::save(const char* file) const
{
    return AbstractImageReaderWriter::WriteFile(file, *this, false);
}

bool PixelMap::save(opstream& s) const
{
    // GetWriter matches a name against the codecs' filters, so a bare pattern is enough to pick
    // the bitmap writer.
    CodecPtr codec(AbstractImageReaderWriter::GetWriter(GFile("*.bmp")));
    return codec && codec->write_image(s, *this);
}

// ---------------------------------------------------------------- flat block

long PixelMap::Pack(char* out) const
{
    const int32_t head[3] = {int32_t(m_format), int32_t(m_width), int32_t(m_height)};
    std::memcpy(out, head, 12);
    if (m_buffer)
        std::memcpy(out + 12, m_buffer, size_t(m_size));
    return m_size + 12;
}

// Takes the head at its word, so the block must be complete; use the overload with a length when
// that is not known. Returns the number of bytes the block takes.
long PixelMap::Unpack(char* in)
{
    int32_t head[3];
    std::memcpy(head, in, 12);
    resize_and_reformat(head[1], head[2], head[0]);
    if (m_buffer)
    {
        std::memcpy(m_buffer, in + 12, size_t(m_size));
        image_modified();
    }
    return m_size + 12;
}

// Returns 0, leaving the map unchanged, when the block is shorter than its head claims.
long PixelMap::Unpack(const char* in, long available)
{
    if (available < 12)
        return 0;
    int32_t head[3];
    std::memcpy(head, in, 12);
    // Compared by rows, so that no product of hostile sizes can overflow.
    const int64_t row =
        head[1] > 0 && head[2] > 0 && Layout(head[0]) ? int64_t(Stride(head[0], head[1])) : 0;
    // Dividing rounds down, which keeps the test exact: with rows of 8 bytes and a height of 4, 44
    // available bytes give 32 / 4 = 8 and pass, while 43 give 31 / 4 = 7 and are refused.
    if (row > 0 && row > (int64_t(available) - 12) / head[2])
        return 0;
    // The cast is sound because the other overload only reads from the block.
    return Unpack(const_cast<char*>(in));
}

// ---------------------------------------------------------------- persistent form

void PixelMap::write(opstream& os)
{
    os.writeByte(kPixelMapVersion);
    os.writeByte(static_cast<uint8_t>(m_format));
    os.writeStreamablePointer(Layout(m_format) == Index ? m_palette : nullptr, false);
    // The codec marker: read takes 1 as JPEG and other values as bitmap, which is what save writes
    // next.
    os.writeByte(0);
    if (!save(os))
        throw InvalidFileFormat_Exception("No bitmap codec can write the image.");
}

// Reads the head completely before touching the map, so a bad version or a stream that fails there
// leaves the old picture in place. A failure in the codec comes after the map has been emptied.
void PixelMap::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    if (is.fail())
        throw InvalidFileFormat_Exception();
    if (version == 66 || version > kPixelMapVersion)
        throw OldVersionOfClass_Exception(version, "PixelMap");
    uint8_t format = is.readByte();
    // Older streams tell only indexed from colour: 2 in the low two bits means Index, anything
    // else RGB.
    if (version < 2)
        format = (format & 3) == 2 ? Index : RGB;
    std::unique_ptr<GPalette> palette;
    if (version >= 3)
        palette.reset(is.readPointer<GPalette>());
    uint8_t marker = 0;
    if (version >= 1)
        marker = is.readByte();
    if (is.fail())
        throw InvalidFileFormat_Exception();

    // Has to precede the two assignments, since done resets the format and deletes the palette.
    // Both must be in place before read_image, so that start_read builds the right store.
    done();
    m_format = format;
    if (palette && Layout(format) == Index)
        m_palette = palette.release();

    // The codec follows from the marker instead of the content. A writer is looked up because that
    // search goes by file name; it is then used to read.
    CodecPtr codec(AbstractImageReaderWriter::GetWriter(GFile(marker == 1 ? "*.jpg" : "*.bmp")));
    if (!codec)
        throw InvalidFileFormat_Exception();
    if (!codec->read_image(is, *this))
        throw InvalidFileFormat_Exception();
}

// ---------------------------------------------------------------- object files

GObjectPixelMapFormat& PixelMap::PixelMapFormat()
{
    // Built on first use, so the reference initialised at load below gets a finished object.
    static GObjectPixelMapFormat format;
    return format;
}

namespace
{
// Registered with the object places at load, so that places open image
// files as stored objects.
const GObjectPixelMapFormat& gPixelMapFormatAtLoad = PixelMap::PixelMapFormat();
} // namespace

GObjectPixelMapFormat::~GObjectPixelMapFormat() = default;

// Storing is not supported through this format; 0 is returned whatever the object.
unsigned char GObjectPixelMapFormat::write_object(const char*, GStreamable*) const
{
    return 0;
}

// Builds the object the file's information calls for and lets the codec fill it. The caller
// receives ownership. A file that cannot be opened or recognised, or that raises one of the two
// caught exceptions, gives null.
GStreamable* GObjectPixelMapFormat::read_object(const char* file) const
{
    ifpstream s;
    if (!file || !s.open(file, IO_Read | IO_MustExist))
        return nullptr;
    AbstractImageReaderWriter* found = nullptr;
    std::unique_ptr<FileImageInfo> info(AbstractImageReaderWriter::ReadInfo(s, &found));
    CodecPtr codec(found);
    if (!info || !codec)
        return nullptr;
    GStreamable* object = nullptr;
    try
    {
        if (info->meta)
        {
            GRTTIObject* built = info->meta->buildObject();
            object = g_cast<GStreamable>(built);
            // A built object that is not a GStreamable cannot be returned, so its own meta-class
            // destroys it and a PixelMap takes its place.
            if (!object && built)
                info->meta->destroyObject(built);
        }
        if (!object)
            object = new PixelMap(0, 0, info->format == AbstractImage::RGBAlpha ? 3 : 2, nullptr);
        AbstractImage* image = g_cast<AbstractImage>(object);
        if (image)
            codec->read_image(s, *image);
    }
    catch (const InvalidPStream_Exception&)
    {
        GStreamable::destroy(object);
        return nullptr;
    }
    catch (const InvalidFileFormat_Exception&)
    {
        GStreamable::destroy(object);
        return nullptr;
    }
    return object;
}

// Names the class read_object would start from, using the file's information without decoding the
// picture. An empty string means the file could not be opened or recognised.
GString GObjectPixelMapFormat::read_object_class_name(const char* file) const
{
    ifpstream s;
    if (!file || !s.open(file, IO_Read | IO_MustExist))
        return GString();
    AbstractImageReaderWriter* found = nullptr;
    std::unique_ptr<FileImageInfo> info(AbstractImageReaderWriter::ReadInfo(s, &found));
    // Not used further, but it takes ownership of the codec so that it is released on return.
    CodecPtr codec(found);
    if (!info)
        return GString();
    return info->meta ? GString(info->meta->getName()) : GString("PixelMap");
}
