// ILBM bitmaps: the bitmap header, the colour map and the interleaved bit
// planes of the body (1 to 8 planes indexed, 24 planes RGB; written with 24).
#include "plugins/iff/IffChunks.h"

#include "base/pstream.h"
#include "image/ImageReaderWriter.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kTruePlanes = 24;
constexpr int kMaxIndexedPlanes = 8;
constexpr int kMaxColors = 256;
constexpr uint8_t kMaskPlane = 1;

/// Bytes of one plane row: the bits of w in whole 16-bit words.
size_t PlaneRowBytes(int width)
{
    // Rounds the width up to a whole word: 16 pixels give 31 / 16 * 2 = 2 bytes, 17 pixels give 32
    // / 16 * 2 = 4.
    return size_t((width + 15) / 16 * 2);
}

// The fields are read in their stored order, which must stay in step with WriteHeader. The flag
// set at the end is what lets ReadBody use the header.
bool ReadHeader(IffChunk& c, IffContext& x)
{
    IlbmHeader& h = x.bitmap;
    c.get(h.w);
    c.get(h.h);
    c.get(h.x);
    c.get(h.y);
    c.get(h.planes);
    c.get(h.masking);
    c.get(h.compression);
    c.get(h.pad);
    c.get(h.transparent);
    c.get(h.xAspect);
    c.get(h.yAspect);
    c.get(h.pageWidth);
    c.get(h.pageHeight);
    x.bitmapRead = true;
    return true;
}

bool WriteHeader(IffChunkWriter& c, IffContext& x)
{
    const IlbmHeader& h = x.bitmap;
    c.put(h.w);
    c.put(h.h);
    c.put(h.x);
    c.put(h.y);
    c.put(h.planes);
    c.put(h.masking);
    c.put(h.compression);
    c.put(h.pad);
    c.put(h.transparent);
    c.put(h.xAspect);
    c.put(h.yAspect);
    c.put(h.pageWidth);
    c.put(h.pageHeight);
    return true;
}

bool ReadColorMap(IffChunk& c, IffContext& x)
{
    // Takes whole triples only and at most 256: 770 bytes left give 256 colours, 5 bytes give one.
    // The vector keeps at least one element so that data() points at something when the count is
    // zero.
    const int count = int(std::min<long long>(c.left() / 3, kMaxColors));
    std::vector<RGB_Color> colors(size_t(std::max(count, 1)));
    for (int i = 0; i < count; ++i)
    {
        uint8_t rgb[3] = {};
        c.read(rgb, 3);
        colors[size_t(i)] = RGB_Color(rgb[0], rgb[1], rgb[2]);
    }
    x.palette.set(colors.data(), static_cast<unsigned short>(count), 0);
    return true;
}

bool WriteColorMap(IffChunkWriter& c, IffContext& x)
{
    for (int i = 0; i < x.palette.getCount(); ++i)
    {
        const RGB_Color color = x.palette.get_color(static_cast<unsigned char>(i));
        c.put(uint8_t(color.red));
        c.put(uint8_t(color.green));
        c.put(uint8_t(color.blue));
    }
    return true;
}

bool ReadBody(IffChunk& c, IffContext& x)
{
    // When only information is wanted, this succeeds without checking the header or decoding a
    // pixel.
    if (x.infoOnly)
        return true;
    const IlbmHeader& h = x.bitmap;
    if (!x.bitmapRead || h.w == 0 || h.h == 0)
        return false;
    const bool rgb = h.planes == kTruePlanes;
    if (!rgb && (h.planes < 1 || h.planes > kMaxIndexedPlanes))
        return false;
    // The product is taken in 64 bits because 65535 x 65535 does not fit a 32-bit int.
    if (h.compression > 1 || (long long)h.w * h.h > kIffMaxPixels)
        return false;
    const IffCoding coding = h.compression ? IffCoding::ByteRun1 : IffCoding::Raw;
    const size_t rowBytes = PlaneRowBytes(h.w);
    // A mask plane follows the colour planes of each line. It is counted so that it gets decoded
    // and p moves past it: 8 planes with a mask take 9 steps a line.
    const int planes = h.planes + (h.masking == kMaskPlane ? 1 : 0);
    // Tested before the body is read and the image helper is made, so a tiny chunk claiming a
    // large picture is refused early.
    if (c.available() < (long long)h.h * planes * IffLeastCodedBytes(coding, (long long)rowBytes))
        return false; // too short to hold its lines
    std::vector<uint8_t> body;
    if (!c.read_rest(body))
        return false;
    ImageReadHelper helper(x.image, rgb ? AbstractImage::RGB : AbstractImage::Index, h.w, h.h,
                           rgb ? nullptr : &x.palette, x.origin, x.size);
    std::vector<uint8_t> plane(rowBytes);
    std::vector<uint8_t> row(size_t(h.w) * 3);
    const uint8_t* p = body.data();
    const uint8_t* end = p + body.size();
    for (int y = 0; y < h.h; ++y)
    {
        // The planes are or-ed in one by one, so each line must start at zero.
        std::fill(row.begin(), row.end(), 0);
        for (int j = 0; j < planes; ++j)
        {
            std::fill(plane.begin(), plane.end(), 0);
            IffDecode(coding, p, end, plane.data(), rowBytes);
            if (j >= h.planes)
                continue; // the mask
            for (int px = 0; px < h.w; ++px)
            {
                // The leftmost pixel is the top bit: pixel 10 lies in byte 1 under 0x80 >> 2 =
                // 0x20.
                if (!(plane[size_t(px >> 3)] & (0x80 >> (px & 7))))
                    continue;
                // Plane j gives bit j of the index. In RGB, plane 9 has 9 / 8 = 1 and so sets bit
                // 1 of the byte at offset 2 - 1 = 1, which is green.
                if (!rgb)
                    row[size_t(px)] |= uint8_t(1 << j);
                else // red bits first, then green, then blue; stored blue, green, red
                    row[size_t(px) * 3 + size_t(2 - j / 8)] |= uint8_t(1 << (j % 8));
            }
        }
        helper.set_line(0, y, h.w, row.data());
    }
    return true;
}

bool WriteBody(IffChunkWriter& c, IffContext& x)
{
    const AbstractImage& image = *x.source;
    const int w = image.get_width(), hgt = image.get_height();
    ImageWriteHelper helper(&image, AbstractImage::RGB, w, hgt, nullptr);
    const size_t rowBytes = PlaneRowBytes(w);
    std::vector<uint8_t> line(size_t(w) * 3), plane(rowBytes), out;
    const IffCoding coding = x.compress ? IffCoding::ByteRun1 : IffCoding::Raw;
    for (int y = 0; y < hgt; ++y)
    {
        helper.get_line(0, y, w, line.data());
        out.clear();
        for (int j = 0; j < kTruePlanes; ++j)
        {
            std::fill(plane.begin(), plane.end(), 0);
            // The same mapping as in ReadBody, turned round: planes 0 to 7 come from offset 2, 8
            // to 15 from offset 1, 16 to 23 from offset 0.
            const size_t channel = size_t(2 - j / 8);
            for (int px = 0; px < w; ++px)
                if (line[size_t(px) * 3 + channel] & (1 << (j % 8)))
                    plane[size_t(px >> 3)] |= uint8_t(0x80 >> (px & 7));
            // Each plane row is coded by itself because ReadBody decodes rowBytes at a time; a run
            // must not cross into the next row.
            IffEncode(coding, plane.data(), rowBytes, out);
        }
        c.stream().writeBytes(out.data(), out.size());
    }
    return true;
}
} // namespace

const IffChunkHandler kIlbmHandlers[3] = {
    {IffId("BMHD"), ReadHeader, WriteHeader},
    {IffId("BODY"), ReadBody, WriteBody},
    {IffId("CMAP"), ReadColorMap, WriteColorMap},
};

bool IffWriteIlbm(opstream& s, IffContext& x)
{
    const AbstractImage& image = *x.source;
    IlbmHeader& h = x.bitmap;
    h = IlbmHeader();
    h.w = h.pageWidth = uint16_t(image.get_width());
    h.h = h.pageHeight = uint16_t(image.get_height());
    h.planes = kTruePlanes;
    h.compression = x.compress ? 1 : 0;
    h.xAspect = h.yAspect = 1;
    constexpr int kAlign = 1; // two bytes
    IffChunkWriter form(s, kAlign, IffId("FORM"), IffId("ILBM"));
    // The header goes first because ReadBody fails until ReadHeader has run.
    IffWriteChunk(s, kAlign, IffId("BMHD"), x);
    IffWriteChunk(s, kAlign, IffId("BODY"), x);
    // Closed before the stream is tested, so that a failure while closing is reported too.
    form.close();
    return !s.fail();
}
