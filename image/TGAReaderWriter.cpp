#include "image/TGAReaderWriter.h"

#include "base/pstream.h"
#include "image/GrphModule.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

G_IMPLEMENT_META(TGAReaderWriter, AbstractImageReaderWriter, &g_hGrphModule)

namespace
{
// Image types of the header; bit 3 marks run-length coding.
enum ImageKind : uint8_t
{
    ColourMapped = 1,
    TrueColour = 2,
    Grey = 3,
};
constexpr uint8_t kRunLengthBit = 8;

constexpr int kHeaderSize = 18;
// Descriptor byte: alpha bits, right-to-left columns, top-down rows, and
// the interleaving bits no reader supports any more.
constexpr uint8_t kAlphaBitsMask = 0x0F;
constexpr uint8_t kRightToLeft = 0x10;
constexpr uint8_t kTopDown = 0x20;
constexpr uint8_t kInterleaving = 0xC0;
// A run-length packet: the high bit says run, the rest is the count less 1.
constexpr uint8_t kRunPacket = 0x80;
constexpr int kMaxPacketPixels = 128;
// Pixels a run-length file may ask for when its length is unknown, and
// bytes of plain data read from such a stream.
constexpr int64_t kMaxUnknownPixels = int64_t(1) << 26;
constexpr int64_t kMaxUnknownBytes = int64_t(1) << 30;
constexpr unsigned kMaxSide = 0xFFFF;
// The TGA 2.0 footer: extension and developer offsets, then this text.
constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";

struct TgaHeader
{
    long start = 0;
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    uint8_t imageType = 0;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t bits = 0;
    uint8_t descriptor = 0;

    uint8_t kind() const { return imageType & 7; }
    bool runLength() const { return (imageType & kRunLengthBit) != 0; }
    int bytesPerPixel() const { return (bits + 7) / 8; }
    int mapEntryBytes() const { return (mapBits + 7) / 8; }
    int64_t mapBytes() const { return mapType ? int64_t(mapLength) * mapEntryBytes() : 0; }
    bool alpha() const
    {
        return kind() == TrueColour && (descriptor & kAlphaBitsMask) != 0 && bits != 24;
    }
    AbstractImage::MapFormat format() const
    {
        if (kind() != TrueColour)
            return AbstractImage::Index;
        return alpha() ? AbstractImage::RGBAlpha : AbstractImage::RGB;
    }
};

bool ValidPixelBits(uint8_t bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// The 18 bytes of the header with every field checked against the others.
bool ReadFixedHeader(ipstream& s, TgaHeader& h)
{
    h.start = s.tellg();
    uint8_t b[kHeaderSize];
    if (s.readBytes(b, sizeof b) != sizeof b)
        return false;
    auto word = [&](int at) { return uint16_t(b[at] | (b[at + 1] << 8)); };
    h.idLength = b[0];
    h.mapType = b[1];
    h.imageType = b[2];
    h.mapFirst = word(3);
    h.mapLength = word(5);
    h.mapBits = b[7];
    h.width = word(12);
    h.height = word(14);
    h.bits = b[16];
    h.descriptor = b[17];

    if (h.mapType > 1 || (h.imageType & ~(kRunLengthBit | 7)) != 0)
        return false;
    if (h.mapType == 1 ? (h.mapLength == 0 || !ValidPixelBits(h.mapBits))
                       : (h.mapFirst != 0 || h.mapLength != 0))
        return false;
    if (h.width == 0 || h.height == 0 || (h.descriptor & kInterleaving) != 0)
        return false;
    switch (h.kind())
    {
    case ColourMapped:
        return h.mapType == 1 && h.bits == 8;
    case TrueColour:
        return ValidPixelBits(h.bits);
    case Grey:
        return h.bits == 8;
    default:
        return false;
    }
}

// Whether `bytes` more can be read from here; a stream of unknown length
// is trusted up to a bound.
bool Available(ipstream& s, int64_t bytes)
{
    const long left = s.bytesLeft();
    return left < 0 ? bytes <= kMaxUnknownBytes : bytes <= left;
}

// Whether the pixel data that follows can describe the image: plain data
// must all be there, run-length data must be long enough for its pixels.
bool DataPlausible(ipstream& s, const TgaHeader& h)
{
    const int64_t pixels = int64_t(h.width) * h.height;
    if (!h.runLength())
        return Available(s, pixels * h.bytesPerPixel());
    const long left = s.bytesLeft();
    if (left < 0)
        return pixels <= kMaxUnknownPixels;
    // The densest packet, a run, gives 128 pixels for 1 + pixel bytes.
    const int64_t packets = (pixels + kMaxPacketPixels - 1) / kMaxPacketPixels;
    return packets * (1 + h.bytesPerPixel()) <= left;
}

// Five bits of a 15- or 16-bit pixel to eight, as other readers widen them.
unsigned char FiveBits(unsigned v)
{
    return static_cast<unsigned char>((v & 31) * 255 / 31);
}

RGB_Color MapEntry(const unsigned char* e, int bytes)
{
    if (bytes == 2)
    {
        const unsigned v = unsigned(e[0]) | (unsigned(e[1]) << 8);
        return RGB_Color(FiveBits(v >> 10), FiveBits(v >> 5), FiveBits(v));
    }
    return RGB_Color(e[2], e[1], e[0]);
}

// The header, the image identification and the colour map; leaves the
// stream at the pixel data. False for anything this codec cannot decode.
bool ReadHeader(ipstream& s, TgaHeader& h, GPalette& palette)
{
    if (!ReadFixedHeader(s, h) || !Available(s, h.idLength + h.mapBytes()))
        return false;
    for (int i = 0; i < h.idLength; ++i)
        s.readByte();
    if (h.mapType)
    {
        std::vector<unsigned char> map(size_t(h.mapBytes()));
        if (s.readBytes(map.data(), map.size()) != map.size())
            return false;
        if (h.kind() == ColourMapped)
        {
            const unsigned count = std::min<unsigned>(256, unsigned(h.mapFirst) + h.mapLength);
            palette.resize(static_cast<unsigned short>(count), 0);
            for (unsigned i = h.mapFirst; i < count; ++i)
                palette.set_color(
                    static_cast<unsigned char>(i),
                    MapEntry(&map[size_t(i - h.mapFirst) * h.mapEntryBytes()], h.mapEntryBytes()));
        }
    }
    if (h.kind() == Grey)
    {
        palette.resize(256, 0);
        for (int i = 0; i < 256; ++i)
            palette.set_color(static_cast<unsigned char>(i),
                              RGB_Color(static_cast<unsigned char>(i),
                                        static_cast<unsigned char>(i),
                                        static_cast<unsigned char>(i)));
    }
    return !s.fail() && DataPlausible(s, h);
}

// One file pixel into the line of the image's format.
void DecodePixel(const TgaHeader& h, const unsigned char* p, unsigned char* out)
{
    switch (h.bits)
    {
    case 8:
        out[0] = p[0];
        break;
    case 15:
    case 16:
    {
        const unsigned v = unsigned(p[0]) | (unsigned(p[1]) << 8);
        out[0] = FiveBits(v);
        out[1] = FiveBits(v >> 5);
        out[2] = FiveBits(v >> 10);
        if (h.alpha())
            out[3] = (v & 0x8000) ? 0 : 255; // the attribute bit is an opacity
        break;
    }
    default:
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        if (h.alpha())
            out[3] = static_cast<unsigned char>(255 - p[3]);
        break;
    }
}

// Pixels of the file in order, plain or from run-length packets, which may
// run on from one row into the next.
class PixelSource
{
public:
    PixelSource(ipstream& s, const TgaHeader& h) : m_s(s), m_h(h), m_bytes(h.bytesPerPixel()) {}

    // The next `n` pixels, each decoded into the line; false when the data
    // ends first.
    bool row(int n, unsigned char* line, int outBytes)
    {
        if (!m_h.runLength())
        {
            m_raw.resize(size_t(n) * m_bytes);
            if (m_s.readBytes(m_raw.data(), m_raw.size()) != m_raw.size())
                return false;
            for (int x = 0; x < n; ++x)
                DecodePixel(m_h, &m_raw[size_t(x) * m_bytes], line + size_t(x) * outBytes);
            return true;
        }
        for (int x = 0; x < n; ++x)
        {
            if (m_left == 0)
            {
                const uint8_t packet = m_s.readByte();
                if (m_s.fail())
                    return false;
                m_run = (packet & kRunPacket) != 0;
                m_left = (packet & ~kRunPacket) + 1;
                if (m_run && m_s.readBytes(m_pixel, size_t(m_bytes)) != size_t(m_bytes))
                    return false;
            }
            if (!m_run && m_s.readBytes(m_pixel, size_t(m_bytes)) != size_t(m_bytes))
                return false;
            DecodePixel(m_h, m_pixel, line + size_t(x) * outBytes);
            --m_left;
        }
        return true;
    }

private:
    ipstream& m_s;
    const TgaHeader& m_h;
    const int m_bytes;
    std::vector<unsigned char> m_raw;
    unsigned char m_pixel[4] = {0, 0, 0, 0};
    int m_left = 0;
    bool m_run = false;
};
} // namespace

TGAReaderWriter::~TGAReaderWriter() = default;

unsigned int TGAReaderWriter::can_do() const
{
    return CanRead | CanWrite | CanReadPart | NoSignature;
}

void TGAReaderWriter::file_name_filter(ImageFileFilter& f) const
{
    f = "Truevision Targa (*.tga)|*.tga|";
}

bool TGAReaderWriter::is(ipstream& s)
{
    TgaHeader h;
    GPalette palette;
    return ReadHeader(s, h, palette);
}

FileImageInfo* TGAReaderWriter::read_info(ipstream& s)
{
    TgaHeader h;
    GPalette palette;
    if (!ReadHeader(s, h, palette))
        return nullptr;
    return new FileImageInfo(h.width, h.height, h.format(),
                             h.format() == AbstractImage::Index ? &palette : nullptr);
}

bool TGAReaderWriter::read_part(ipstream& s, AbstractImage& image, const GPoint& origin,
                                const GPoint& size)
{
    TgaHeader h;
    GPalette palette;
    if (!ReadHeader(s, h, palette))
        return false;
    const AbstractImage::MapFormat format = h.format();
    ImageReadHelper helper(&image, format, h.width, h.height,
                           format == AbstractImage::Index ? &palette : nullptr, origin, size);
    const int outBytes = AbstractImage::BytesPerPixel(format);
    std::vector<unsigned char> line(size_t(h.width) * outBytes);
    std::vector<unsigned char> turned(line.size());
    const GPoint o = helper.get_origin(), n = helper.get_size();
    PixelSource pixels(s, h);
    for (int r = 0; r < h.height; ++r)
    {
        if (!pixels.row(h.width, line.data(), outBytes))
            return false;
        const int y = (h.descriptor & kTopDown) ? r : h.height - 1 - r;
        if (y < o.y || y >= o.y + n.y)
            continue;
        unsigned char* out = line.data();
        if (h.descriptor & kRightToLeft)
        {
            for (int x = 0; x < h.width; ++x)
                std::memcpy(&turned[size_t(x) * outBytes],
                            &line[size_t(h.width - 1 - x) * outBytes], size_t(outBytes));
            out = turned.data();
        }
        helper.set_line(0, y, h.width, out);
    }
    return true;
}

bool TGAReaderWriter::write_image(opstream& s, const AbstractImage& image)
{
    const int w = image.get_width(), hgt = image.get_height();
    const int layout = AbstractImage::Layout(image.get_format());
    if (w <= 0 || hgt <= 0 || unsigned(w) > kMaxSide || unsigned(hgt) > kMaxSide ||
        layout == AbstractImage::None)
        return false;
    const GPalette* palette = layout == AbstractImage::Index ? image.get_palette() : nullptr;
    ImageWriteHelper helper(&image, layout, w, hgt, palette);
    const int bytes = AbstractImage::BytesPerPixel(layout);
    std::vector<unsigned char> line(size_t(w) * bytes);

    // Index maps: a map long enough for the palette and every index used.
    unsigned entries = 0;
    if (layout == AbstractImage::Index)
    {
        unsigned highest = 0;
        for (int y = 0; y < hgt; ++y)
        {
            helper.get_line(0, y, w, line.data());
            for (int x = 0; x < w; ++x)
                highest = std::max<unsigned>(highest, line[x]);
        }
        entries = palette
                      ? std::max<unsigned>(palette->getFirst() + palette->getCount(), highest + 1)
                      : 256;
        entries = std::min(entries, 256u);
    }
    const uint8_t pixelBits = layout == AbstractImage::Index ? 8
                              : layout == AbstractImage::RGB ? 24
                                                             : 32;
    s.writeByte(0); // no image identification
    s.writeByte(entries ? 1 : 0);
    s.writeByte(entries ? ColourMapped : TrueColour);
    s.writeWord(0);
    s.writeWord(uint16_t(entries));
    s.writeByte(entries ? 24 : 0);
    s.writeWord(0).writeWord(0); // origin of the picture on a screen
    s.writeWord(uint16_t(w)).writeWord(uint16_t(hgt));
    s.writeByte(pixelBits);
    s.writeByte(layout == AbstractImage::RGBAlpha ? 8 : 0); // bottom-left origin
    for (unsigned i = 0; i < entries; ++i)
    {
        const RGB_Color c =
            palette ? palette->get_color(static_cast<unsigned char>(i))
                    : RGB_Color(static_cast<unsigned char>(i), static_cast<unsigned char>(i),
                                static_cast<unsigned char>(i));
        s.writeByte(c.blue).writeByte(c.green).writeByte(c.red);
    }
    for (int y = hgt - 1; y >= 0; --y)
    {
        helper.get_line(0, y, w, line.data());
        if (layout == AbstractImage::RGBAlpha)
            for (int x = 0; x < w; ++x)
                line[size_t(x) * 4 + 3] = static_cast<unsigned char>(255 - line[size_t(x) * 4 + 3]);
        s.writeBytes(line.data(), line.size());
    }
    s.writeDWord(0).writeDWord(0); // no extension area, no developer directory
    s.writeBytes(kFooterSignature, sizeof kFooterSignature);
    return !s.fail();
}

GStreamable* TGAReaderWriter::clone(bool) const
{
    TGAReaderWriter* copy = new TGAReaderWriter;
    copy->set_scale(get_scale());
    return copy;
}
