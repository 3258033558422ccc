#include "image/BMPReaderWriter.h"

#include "base/pstream.h"
#include "image/GrphModule.h"
#include "image/PixelMap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

G_IMPLEMENT_META(BMPReaderWriter, AbstractImageReaderWriter, &g_hGrphModule)

namespace
{
enum Compression : uint32_t
{
    BI_RGB_ = 0,
    BI_RLE8_ = 1,
    BI_RLE4_ = 2,
    BI_BITFIELDS_ = 3,
    BI_ALPHABITFIELDS_ = 6,
};

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kV5HeaderSize = 124;
constexpr int32_t kMaxSide = 1 << 24;
// Pixels a run-length file may ask for: its data does not bound them, so
// they are held to what its bytes could reasonably describe.
constexpr int64_t kMaxRunLengthPixels = int64_t(1) << 26;
constexpr int64_t kRunLengthPixelsPerByte = 256;
// Bytes of pixel data read from a stream whose length is unknown.
constexpr int64_t kMaxUnknownBytes = int64_t(1) << 30;

bool g_writeTopDown = false;

struct BitField
{
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    void set(uint32_t m)
    {
        mask = m;
        shift = 0;
        max = 0;
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        max = m >> shift;
    }
    unsigned char get(uint32_t v) const
    {
        if (!max)
            return 0;
        const uint64_t x = (v & mask) >> shift;
        return static_cast<unsigned char>((x * 255 + max / 2) / max);
    }
};

struct BmpHeader
{
    long start = 0;
    uint32_t offBits = 0;
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool topDown = false;
    uint16_t bits = 0;
    uint32_t compression = BI_RGB_;
    uint32_t clrUsed = 0;
    BitField red, green, blue, alpha;
    GPalette palette;
    AbstractImage::MapFormat format = AbstractImage::None;
    int64_t stride = 0;
};

bool ValidHeaderSize(uint32_t size)
{
    return size == 12 || size == 16 || size == 40 || size == 52 || size == 56 || size == 64 ||
           size == 108 || size == 124;
}

// Reads the headers and the palette from the start of a bitmap; false for
// anything that is not a bitmap this codec can decode. Leaves the stream
// behind the palette.
bool ReadHeader(ipstream& s, BmpHeader& h)
{
    h.start = s.tellg();
    if (s.readByte() != 'B' || s.readByte() != 'M')
        return false;
    s.readDWord(); // file size, often wrong
    s.readDWord(); // reserved
    h.offBits = s.readDWord();
    h.headerSize = s.readDWord();
    if (s.fail() || !ValidHeaderSize(h.headerSize))
        return false;

    uint32_t masks[4] = {0, 0, 0, 0};
    bool haveMasks = false;
    int paletteEntrySize = 4;
    if (h.headerSize == 12)
    {
        h.width = s.readWord();
        h.height = int16_t(s.readWord());
        s.readWord(); // planes
        h.bits = s.readWord();
        paletteEntrySize = 3;
    }
    else
    {
        h.width = int32_t(s.readDWord());
        h.height = int32_t(s.readDWord());
        s.readWord(); // planes
        h.bits = s.readWord();
        if (h.headerSize >= 40)
        {
            h.compression = s.readDWord();
            s.readDWord(); // image size
            s.readDWord(); // horizontal resolution
            s.readDWord(); // vertical resolution
            h.clrUsed = s.readDWord();
            s.readDWord(); // important colours
        }
        uint32_t consumed = h.headerSize >= 40 ? 40 : 16;
        if (h.headerSize >= 52)
        {
            masks[0] = s.readDWord();
            masks[1] = s.readDWord();
            masks[2] = s.readDWord();
            consumed += 12;
            if (h.headerSize >= 56)
            {
                masks[3] = s.readDWord();
                consumed += 4;
            }
            haveMasks = h.headerSize != 64; // the OS/2 header holds other fields there
        }
        for (; consumed < h.headerSize; ++consumed)
            s.readByte();
        if (h.headerSize == 40 &&
            (h.compression == BI_BITFIELDS_ || h.compression == BI_ALPHABITFIELDS_))
        {
            masks[0] = s.readDWord();
            masks[1] = s.readDWord();
            masks[2] = s.readDWord();
            if (h.compression == BI_ALPHABITFIELDS_)
                masks[3] = s.readDWord();
            haveMasks = true;
        }
    }
    if (s.fail())
        return false;

    if (h.height == INT32_MIN || h.width <= 0 || h.height == 0 || h.width > kMaxSide)
        return false;
    h.topDown = h.height < 0;
    if (h.topDown)
        h.height = -h.height;
    if (h.height > kMaxSide)
        return false;

    switch (h.bits)
    {
    case 1:
    case 4:
    case 8:
        if (!(h.compression == BI_RGB_ || (h.compression == BI_RLE8_ && h.bits == 8) ||
              (h.compression == BI_RLE4_ && h.bits == 4)))
            return false;
        h.format = AbstractImage::Index;
        break;
    case 16:
    case 32:
        if (h.compression != BI_RGB_ && h.compression != BI_BITFIELDS_ &&
            h.compression != BI_ALPHABITFIELDS_)
            return false;
        if (h.compression == BI_RGB_ || !haveMasks)
        {
            if (h.bits == 16)
                masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
            else
                masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
            if (h.compression == BI_RGB_)
                masks[3] = 0;
        }
        if (h.bits == 16)
            for (uint32_t& m : masks)
                m &= 0xFFFF;
        h.red.set(masks[0]);
        h.green.set(masks[1]);
        h.blue.set(masks[2]);
        h.alpha.set(masks[3]);
        h.format = h.alpha.mask ? AbstractImage::RGBAlpha : AbstractImage::RGB;
        break;
    case 24:
        if (h.compression != BI_RGB_)
            return false;
        h.format = AbstractImage::RGB;
        break;
    default:
        return false;
    }
    if (h.topDown && (h.compression == BI_RLE8_ || h.compression == BI_RLE4_))
        return false;
    h.stride = ((int64_t(h.width) * h.bits + 31) / 32) * 4;

    if (h.format == AbstractImage::Index)
    {
        const uint32_t most = 1u << h.bits;
        uint32_t count = h.clrUsed ? h.clrUsed : most;
        if (count > most)
            count = most;
        unsigned char entries[256 * 4];
        if (s.readBytes(entries, size_t(count) * paletteEntrySize) !=
            size_t(count) * paletteEntrySize)
            return false;
        h.palette.resize(static_cast<unsigned short>(count), 0);
        for (uint32_t i = 0; i < count; ++i)
        {
            const unsigned char* e = entries + i * paletteEntrySize;
            h.palette.set_color(static_cast<unsigned char>(i), RGB_Color(e[2], e[1], e[0]));
        }
    }
    if (int64_t(h.offBits) < s.tellg() - h.start)
        return false;
    return !s.fail();
}

// Whether the stream still holds `bytes` bytes from the pixel data on.
bool DataAvailable(ipstream& s, const BmpHeader& h, int64_t bytes)
{
    const long here = s.tellg();
    const long left = s.bytesLeft();
    if (left < 0)
        return bytes <= kMaxUnknownBytes;
    const int64_t end = int64_t(here) + left;
    return int64_t(h.start) + h.offBits + bytes <= end;
}

// One file row into a line of the file's pixel format.
void DecodeRow(const BmpHeader& h, const unsigned char* row, unsigned char* line)
{
    const int w = h.width;
    switch (h.bits)
    {
    case 1:
        for (int x = 0; x < w; ++x)
            line[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        break;
    case 4:
        for (int x = 0; x < w; ++x)
            line[x] = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
        break;
    case 8:
    case 24:
        std::memcpy(line, row, size_t(w) * (h.bits / 8));
        break;
    case 16:
    case 32:
    {
        const int out = h.format == AbstractImage::RGBAlpha ? 4 : 3;
        for (int x = 0; x < w; ++x)
        {
            uint32_t v;
            if (h.bits == 16)
                v = uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
            else
                v = uint32_t(row[4 * x]) | (uint32_t(row[4 * x + 1]) << 8) |
                    (uint32_t(row[4 * x + 2]) << 16) | (uint32_t(row[4 * x + 3]) << 24);
            unsigned char* p = line + x * out;
            p[0] = h.blue.get(v);
            p[1] = h.green.get(v);
            p[2] = h.red.get(v);
            if (out == 4)
                p[3] = static_cast<unsigned char>(255 - h.alpha.get(v)); // opacity to transparency
        }
        break;
    }
    default:
        break;
    }
}

// Decodes run-length data into bottom-up rows of indices; false when the
// data ends before the end-of-bitmap code.
bool DecodeRunLength(ipstream& s, const BmpHeader& h, std::vector<unsigned char>& pixels)
{
    const int w = h.width, rows = h.height;
    pixels.assign(size_t(w) * size_t(rows), 0);
    const bool four = h.compression == BI_RLE4_;
    int x = 0, y = 0;
    auto put = [&](unsigned char v)
    {
        if (x < w && y < rows)
            pixels[size_t(y) * w + x] = v;
        ++x;
    };
    for (;;)
    {
        const unsigned n = s.readByte();
        const unsigned c = s.readByte();
        if (s.fail())
            return false;
        if (n > 0)
        {
            for (unsigned i = 0; i < n; ++i)
                put(four ? static_cast<unsigned char>((i & 1) ? (c & 0x0F) : (c >> 4))
                         : static_cast<unsigned char>(c));
            continue;
        }
        if (c == 0)
        {
            x = 0;
            ++y;
        }
        else if (c == 1)
            return true;
        else if (c == 2)
        {
            x += s.readByte();
            y += s.readByte();
            if (s.fail())
                return false;
        }
        else
        {
            const unsigned bytes = four ? (c + 1) / 2 : c;
            unsigned char data[256];
            if (s.readBytes(data, bytes) != bytes)
                return false;
            for (unsigned i = 0; i < c; ++i)
                put(four ? static_cast<unsigned char>((i & 1) ? (data[i / 2] & 0x0F)
                                                              : (data[i / 2] >> 4))
                         : data[i]);
            if (bytes & 1)
                s.readByte();
        }
        if (y > rows)
            return true; // past the last row: nothing more can land
    }
}
} // namespace

BMPReaderWriter::~BMPReaderWriter() = default;

unsigned int BMPReaderWriter::can_do() const
{
    return CanRead | CanWrite | CanReadPart | CanWritePart;
}

void BMPReaderWriter::file_name_filter(ImageFileFilter& f) const
{
    f = "Windows bitmap (*.bmp;*.dib)|*.bmp;*.dib|";
}

bool BMPReaderWriter::is(ipstream& s)
{
    if (s.readByte() != 'B' || s.readByte() != 'M')
        return false;
    for (int i = 0; i < 12; ++i)
        s.readByte();
    const uint32_t size = s.readDWord();
    return !s.fail() && ValidHeaderSize(size);
}

FileImageInfo* BMPReaderWriter::read_info(ipstream& s)
{
    BmpHeader h;
    if (!ReadHeader(s, h))
        return nullptr;
    return new FileImageInfo(h.width, h.height, h.format,
                             h.format == AbstractImage::Index ? &h.palette : nullptr);
}

bool BMPReaderWriter::read_part(ipstream& s, AbstractImage& image, const GPoint& origin,
                                const GPoint& size)
{
    BmpHeader h;
    if (!ReadHeader(s, h))
        return false;
    const bool runLength = h.compression == BI_RLE8_ || h.compression == BI_RLE4_;
    const int64_t dataBytes = h.stride * h.height;
    if (runLength)
    {
        const long left = s.bytesLeft();
        int64_t most = kMaxRunLengthPixels;
        if (left >= 0)
            most = std::min<int64_t>(most, (int64_t(left) + 256) * kRunLengthPixelsPerByte);
        if (int64_t(h.width) * h.height > most)
            return false;
    }
    else if (!DataAvailable(s, h, dataBytes))
        return false;
    s.seekg(long(h.start + h.offBits));
    if (s.fail())
        return false;

    std::vector<unsigned char> decoded;
    if (runLength && !DecodeRunLength(s, h, decoded))
        return false;
    const long end = runLength ? s.tellg() : long(h.start + h.offBits + dataBytes);

    const GPalette* palette = h.format == AbstractImage::Index ? &h.palette : nullptr;
    ImageReadHelper helper(&image, h.format, h.width, h.height, palette, origin, size);
    const int lineBytes = AbstractImage::BytesPerPixel(h.format);
    std::vector<unsigned char> row(size_t(h.stride));
    std::vector<unsigned char> line(size_t(h.width) * lineBytes);
    // Rows the part needs, in file order.
    const GPoint o = helper.get_origin(), n = helper.get_size();
    for (int r = 0; r < h.height; ++r)
    {
        const int y = h.topDown ? r : h.height - 1 - r;
        if (runLength)
        {
            if (y >= o.y && y < o.y + n.y)
                helper.set_line(0, y, h.width, decoded.data() + size_t(r) * h.width);
            continue;
        }
        if (s.readBytes(row.data(), row.size()) != row.size())
            return false;
        if (y < o.y || y >= o.y + n.y)
            continue;
        DecodeRow(h, row.data(), line.data());
        helper.set_line(0, y, h.width, line.data());
    }
    s.seekg(end);
    return true;
}

bool BMPReaderWriter::write_image(opstream& s, const AbstractImage& image)
{
    const int w = image.get_width(), hgt = image.get_height();
    const int layout = AbstractImage::Layout(image.get_format());
    if (w <= 0 || hgt <= 0 || layout == AbstractImage::None)
        return false;
    const GPalette* palette = image.get_palette();
    const AbstractImage::MapFormat format = layout;
    ImageWriteHelper helper(&image, format, w, hgt,
                            layout == AbstractImage::Index ? palette : nullptr);
    std::vector<unsigned char> line(size_t(w) * AbstractImage::BytesPerPixel(format));

    // Index maps: the fewest bits that hold every index used and the palette.
    int bits = layout == AbstractImage::Index ? 8 : layout == AbstractImage::RGB ? 24 : 32;
    unsigned colours = 0;
    if (layout == AbstractImage::Index)
    {
        unsigned highest = 0;
        for (int y = 0; y < hgt; ++y)
        {
            helper.get_line(0, y, w, line.data());
            for (int x = 0; x < w; ++x)
                highest = std::max<unsigned>(highest, line[x]);
        }
        colours = palette
                      ? std::max<unsigned>(palette->getFirst() + palette->getCount(), highest + 1)
                      : 256;
        bits = colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
    }
    const int64_t stride = ((int64_t(w) * bits + 31) / 32) * 4;
    const int64_t imageSize = stride * hgt;
    const uint32_t headerSize = bits == 32 ? kV5HeaderSize : kInfoHeaderSize;
    const uint32_t offBits = kFileHeaderSize + headerSize + colours * 4;
    if (imageSize + offBits > int64_t(UINT32_MAX))
        return false;

    s.writeByte('B').writeByte('M');
    s.writeDWord(uint32_t(offBits + imageSize));
    s.writeDWord(0);
    s.writeDWord(offBits);
    s.writeDWord(headerSize);
    s.writeDWord(uint32_t(w));
    s.writeDWord(uint32_t(g_writeTopDown ? -hgt : hgt));
    s.writeWord(1);
    s.writeWord(uint16_t(bits));
    s.writeDWord(bits == 32 ? BI_BITFIELDS_ : BI_RGB_);
    s.writeDWord(uint32_t(imageSize));
    s.writeDWord(2835); // 72 dots per inch
    s.writeDWord(2835);
    s.writeDWord(colours);
    s.writeDWord(0);
    if (bits == 32)
    {
        s.writeDWord(0x00FF0000)
            .writeDWord(0x0000FF00)
            .writeDWord(0x000000FF)
            .writeDWord(0xFF000000);
        s.writeDWord(0x73524742); // "sRGB"
        for (int i = 0; i < 12; ++i)
            s.writeDWord(0); // end points and gamma, unused with sRGB
        s.writeDWord(4);     // intent: pictures
        s.writeDWord(0).writeDWord(0).writeDWord(0);
    }
    for (unsigned i = 0; i < colours; ++i)
    {
        const RGB_Color c =
            palette ? palette->get_color(static_cast<unsigned char>(i))
                    : RGB_Color(static_cast<unsigned char>(i), static_cast<unsigned char>(i),
                                static_cast<unsigned char>(i));
        s.writeByte(c.blue).writeByte(c.green).writeByte(c.red).writeByte(0);
    }

    std::vector<unsigned char> row(static_cast<size_t>(stride));
    for (int r = 0; r < hgt; ++r)
    {
        const int y = g_writeTopDown ? r : hgt - 1 - r;
        helper.get_line(0, y, w, line.data());
        std::fill(row.begin(), row.end(), 0);
        switch (bits)
        {
        case 1:
            for (int x = 0; x < w; ++x)
                row[x >> 3] |= (line[x] & 1) << (7 - (x & 7));
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                row[x >> 1] |= (line[x] & 0x0F) << ((x & 1) ? 0 : 4);
            break;
        case 32:
            for (int x = 0; x < w; ++x)
            {
                std::memcpy(&row[4 * x], &line[4 * x], 3);
                row[4 * x + 3] = static_cast<unsigned char>(255 - line[4 * x + 3]);
            }
            break;
        default:
            std::memcpy(row.data(), line.data(), line.size());
            break;
        }
        s.writeBytes(row.data(), row.size());
    }
    return !s.fail();
}

bool BMPReaderWriter::write_info(opstream& s, const FileImageInfo& info)
{
    const int layout = AbstractImage::Layout(info.format);
    if (info.width <= 0 || info.height <= 0 ||
        (layout != AbstractImage::RGB && layout != AbstractImage::RGBAlpha))
        return false;
    PixelMap blank(info.width, info.height, AbstractImage::MapFormat(layout));
    if (!blank.has_pixels())
        return false;
    if (layout == AbstractImage::RGBAlpha)
    {
        // Clear where nothing has been written yet.
        unsigned char* p = blank.get_pixels_address();
        for (long i = 3; i < blank.get_size(); i += 4)
            p[i] = 255;
    }
    return write_image(s, blank);
}

bool BMPReaderWriter::write_part(opstream& s, const AbstractImage& image, const FileImageInfo&,
                                 const GPoint& origin)
{
    // The file's own layout, from its header.
    auto* in = dynamic_cast<ipstream*>(&s);
    if (!in)
        return false;
    in->seekg(s.tellp());
    BmpHeader h;
    if (!ReadHeader(*in, h) || !DataAvailable(*in, h, h.stride * h.height) ||
        (h.bits != 24 && h.bits != 32) ||
        (h.compression != BI_RGB_ && h.compression != BI_BITFIELDS_))
        return false;
    if (h.bits == 32 && h.compression == BI_BITFIELDS_ &&
        (h.red.mask != 0x00FF0000 || h.green.mask != 0x0000FF00 || h.blue.mask != 0x000000FF))
        return false;
    const AbstractImage::MapFormat format =
        h.bits == 24 ? AbstractImage::RGB : AbstractImage::RGBAlpha;
    const int bytes = AbstractImage::BytesPerPixel(format);
    const int left = std::max(0, int(origin.x)),
              right = std::min(h.width, int(origin.x) + image.get_width());
    if (right <= left)
        return true; // nothing of the image falls on the file's picture
    ImageWriteHelper helper(&image, format, image.get_width(), image.get_height(), nullptr);
    std::vector<unsigned char> line(size_t(image.get_width()) * bytes);
    for (int y = 0; y < image.get_height(); ++y)
    {
        const int fileY = int(origin.y) + y;
        if (fileY < 0 || fileY >= h.height)
            continue;
        helper.get_line(0, y, image.get_width(), line.data());
        if (format == AbstractImage::RGBAlpha)
            for (int x = 0; x < image.get_width(); ++x)
                line[size_t(4 * x + 3)] = static_cast<unsigned char>(255 - line[size_t(4 * x + 3)]);
        const int row = h.topDown ? fileY : h.height - 1 - fileY;
        s.seekp(long(h.start + h.offBits + int64_t(row) * h.stride + int64_t(left) * bytes));
        s.writeBytes(line.data() + size_t(left - int(origin.x)) * bytes,
                     size_t(right - left) * bytes);
        if (s.fail())
            return false;
    }
    return true;
}

GStreamable* BMPReaderWriter::clone(bool) const
{
    BMPReaderWriter* copy = new BMPReaderWriter;
    copy->set_scale(get_scale());
    return copy;
}

void BMPReaderWriter::SetWriteTopDown(bool topDown)
{
    g_writeTopDown = topDown;
}

bool BMPReaderWriter::GetWriteTopDown()
{
    return g_writeTopDown;
}
