// The reader: the first directory through libtiff. Palettes of 1 to 8 bits
// come as indices and RGB with 8- or 16-bit samples (with or without alpha)
// as the stored samples, line by line; every other layout the library
// knows comes as RGB through its RGBA interface, band by band.
#include "plugins/Tiffcodec/TiffCoding.h"
#include "plugins/Tiffcodec/TiffLibrary.h"

#include "base/pstream.h"
#include "image/ImageReaderWriter.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
/// Bytes of one band of the RGBA interface.
constexpr long long kBandBytes = 1LL << 22;
constexpr int kMaxIndexedBits = 8;

// Chosen by ReadDirectory; it decides which of the three readers TiffReadPart runs.
enum class Layout
{
    Indexed,   // palette samples, one per pixel, lines
    Samples,   // RGB(A) samples of 8 or 16 bits, lines
    RgbaBands, // anything else the library's RGBA interface reads
};

// What ReadDirectory learns about the image. Layout and format are set together, and the palette
// is filled for Indexed alone.
struct Directory
{
    uint32_t width = 0, height = 0;
    uint16_t photometric = 0, bits = 0, samples = 0, planar = 0, orientation = 1;
    // The predictor is asked for with certain codecs only; for the others this 1, meaning none,
    // has to stand.
    uint16_t compression = 0, predictor = 1;
    Layout layout = Layout::RgbaBands;
    AbstractImage::MapFormat format = AbstractImage::RGB;
    GPalette palette;
    bool flipH = false, flipV = false;
};

// Rows and columns to reverse for a picture shown from the top left; the
// orientations with swapped axes read unswapped, as the library reads them.
void Orient(Directory& d)
{
    // Orientation 3, for example, starts in the lower right corner and needs both flips.
    // Orientations 1 and 5 and unknown values fall to the default and stay as stored.
    switch (d.orientation)
    {
    case ORIENTATION_TOPRIGHT:
    case ORIENTATION_RIGHTTOP:
        d.flipH = true;
        break;
    case ORIENTATION_BOTRIGHT:
    case ORIENTATION_RIGHTBOT:
        d.flipH = d.flipV = true;
        break;
    case ORIENTATION_BOTLEFT:
    case ORIENTATION_LEFTBOT:
        d.flipV = true;
        break;
    default:
        break;
    }
}

bool ReadPalette(TIFF* tif, Directory& d)
{
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    // The three arrays belong to the library and hold 2^bits entries each, so they are copied from
    // and not freed.
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b)
        return false;
    const int n = 1 << d.bits;
    // Old writers stored 8-bit maps; the library tells them by their range.
    bool wide = false;
    // The whole map is searched before anything is scaled, so dark entries of a 16-bit map are
    // treated like the rest. In a wide map 0xC800 becomes 200; in a narrow one 200 stays 200.
    for (int i = 0; i < n; ++i)
        wide = wide || r[i] > 255 || g[i] > 255 || b[i] > 255;
    const int shift = wide ? 8 : 0;
    std::vector<RGB_Color> colors(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        colors[size_t(i)] = RGB_Color(static_cast<unsigned char>(r[i] >> shift),
                                      static_cast<unsigned char>(g[i] >> shift),
                                      static_cast<unsigned char>(b[i] >> shift));
    d.palette.set(colors.data(), n, 0);
    return true;
}

/// Reads the first directory; false when it is refused.
bool ReadDirectory(TiffHandle& h, Directory& d)
{
    TIFF* tif = h.get();
    if (h.failed())
        return false;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &d.width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &d.height) ||
        !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &d.photometric))
        return false;
    // The product is formed in 64 bits, because 65536 by 65536 would wrap to 0 in 32 bits and
    // pass. The limit also keeps each side within an int, which the readers' casts rely on.
    if (d.width == 0 || d.height == 0 ||
        static_cast<long long>(d.width) * d.height > kTiffMaxPixels)
        return false;
    // Unlike the three tags above, these may be absent; the library then supplies the TIFF
    // default, such as 1 bit and 1 sample.
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &d.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &d.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &d.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &d.orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &d.compression);
    // Only the codecs that know predictors answer for the tag.
    if (d.compression == COMPRESSION_LZW || d.compression == COMPRESSION_ADOBE_DEFLATE ||
        d.compression == COMPRESSION_DEFLATE || d.compression == COMPRESSION_LZMA ||
        d.compression == COMPRESSION_ZSTD)
        TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &d.predictor);
    // A codec the library was built without would fail only at the first strip; refusing it here
    // comes before the image is touched.
    if (!TIFFIsCODECConfigured(d.compression) || d.predictor > 2)
        return false;
    Orient(d);
    // The library has no scanline access to tiled files, and with separate planes a line would
    // hold one sample of each pixel. The size matters because both line readers allocate a buffer
    // of it.
    const bool lines = !TIFFIsTiled(tif) && d.planar == PLANARCONFIG_CONTIG &&
                       TIFFScanlineSize64(tif) <= static_cast<uint64_t>(kTiffMaxAllocation);
    // ReadIndexed unpacks a whole number of pixels from each byte, so only depths that divide 8
    // may pass.
    if (d.photometric == PHOTOMETRIC_PALETTE && d.samples == 1 && d.bits <= kMaxIndexedBits &&
        (d.bits == 1 || d.bits == 2 || d.bits == 4 || d.bits == 8) && lines)
    {
        if (!ReadPalette(tif, d))
            return false;
        d.layout = Layout::Indexed;
        d.format = AbstractImage::Index;
        return true;
    }
    // A fourth sample is delivered as alpha, and ReadSamples steps over any beyond it.
    if (d.photometric == PHOTOMETRIC_RGB && d.samples >= 3 && (d.bits == 8 || d.bits == 16) &&
        lines)
    {
        d.layout = Layout::Samples;
        d.format = d.samples > 3 ? AbstractImage::RGBAlpha : AbstractImage::RGB;
        return true;
    }
    // The remaining layouts, such as grey or tiled images, depend on what the library can convert.
    // It is asked now, so that a refusal comes before any pixel is delivered.
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tif, message))
    {
        h.m_error = message;
        return false;
    }
    d.layout = Layout::RgbaBands;
    d.format = AbstractImage::RGB;
    return true;
}

// Swaps whole pixels from both ends inwards, so the bytes within a pixel keep their order and the
// middle pixel of an odd width stays. With 3 pixels of 3 bytes, bytes 0 to 2 change places with
// bytes 6 to 8.
void Mirror(std::vector<unsigned char>& row, int width, int bytes)
{
    for (int a = 0, b = width - 1; a < b; ++a, --b)
        std::swap_ranges(row.begin() + a * bytes, row.begin() + (a + 1) * bytes,
                         row.begin() + b * bytes);
}

bool ReadIndexed(TiffHandle& h, const Directory& d, ImageReadHelper& helper)
{
    const int width = int(d.width);
    std::vector<unsigned char> line(static_cast<size_t>(TIFFScanlineSize64(h.get())));
    std::vector<unsigned char> row(static_cast<size_t>(width));
    const int perByte = 8 / d.bits;
    const unsigned mask = (1u << d.bits) - 1;
    for (uint32_t y = 0; y < d.height; ++y)
    {
        // Lines are read in file order even for a picture stored bottom up, since compressed
        // strips decode forwards; the target line is turned instead. The check of failed() also
        // catches an error that was reported although the call succeeded.
        if (TIFFReadScanline(h.get(), line.data(), y, 0) < 0 || h.failed())
            return false;
        for (int x = 0; x < width; ++x)
        {
            // The leftmost pixel sits in the highest bits. With 2 bits, pixel 5 is the second in
            // byte 1 and is shifted by 8 - 2 * 2 = 4; with 8 bits the shift is 0.
            const int shift = 8 - d.bits * (x % perByte + 1);
            row[size_t(x)] =
                static_cast<unsigned char>((line[size_t(x / perByte)] >> shift) & mask);
        }
        if (d.flipH)
            Mirror(row, width, 1);
        helper.set_line(0, d.flipV ? int(d.height - 1 - y) : int(y), width, row.data());
    }
    return true;
}

/// Pixels of 8-bit red, green, blue (and alpha) samples as blue, green,
/// red (and the alpha turned round): the common line, in a loop of its own.
void SwapSamples(const unsigned char* __restrict in, int width, int bytes,
                 unsigned char* __restrict out)
{
    if (bytes == 3)
        for (int x = 0; x < width; ++x, in += 3, out += 3)
        {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    else
        for (int x = 0; x < width; ++x, in += 4, out += 4)
        {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            // The file stores opacity and the image transparency, so an opaque 255 becomes 0.
            out[3] = static_cast<unsigned char>(255 - in[3]);
        }
}

bool ReadSamples(TiffHandle& h, const Directory& d, ImageReadHelper& helper)
{
    const int width = int(d.width);
    const int out = d.format == AbstractImage::RGBAlpha ? 4 : 3;
    std::vector<unsigned char> line(static_cast<size_t>(TIFFScanlineSize64(h.get())));
    std::vector<unsigned char> row(static_cast<size_t>(width) * out);
    const bool wide = d.bits == 16;
    for (uint32_t y = 0; y < d.height; ++y)
    {
        if (TIFFReadScanline(h.get(), line.data(), y, 0) < 0 || h.failed())
            return false;
        const unsigned char* p = line.data();
        const uint16_t* q = reinterpret_cast<const uint16_t*>(line.data());
        // The quick loop fits only when a pixel has as many bytes in the file as in the image.
        // With 5 samples per pixel the general loop has to step over the fifth: pixel 2's green is
        // sample 2 * 5 + 1 = 11.
        if (!wide && d.samples == out)
            SwapSamples(p, width, out, row.data());
        else
            for (int x = 0; x < width; ++x)
            {
                unsigned char s[4];
                for (int c = 0; c < out; ++c)
                {
                    const size_t at = size_t(x) * d.samples + size_t(c);
                    // 16-bit samples come in the machine's order; their high byte.
                    s[c] = wide ? static_cast<unsigned char>(q[at] >> 8) : p[at];
                }
                unsigned char* o = &row[size_t(x) * out];
                o[0] = s[2];
                o[1] = s[1];
                o[2] = s[0];
                if (out == 4)
                    o[3] = static_cast<unsigned char>(255 - s[3]);
            }
        if (d.flipH)
            Mirror(row, width, out);
        helper.set_line(0, d.flipV ? int(d.height - 1 - y) : int(y), width, row.data());
    }
    return true;
}

bool ReadRgbaBands(TiffHandle& h, const Directory& d, ImageReadHelper& helper)
{
    char message[1024] = "";
    TIFFRGBAImage img;
    // The 0 tells the library to carry on past bad data, but an error it reports still sets
    // m_failed, and the band loop stops on that.
    if (!TIFFRGBAImageBegin(&img, h.get(), 0, message))
    {
        h.m_error = message;
        return false;
    }
    // Releases what the begin call allocated on each way out from here, a failed band included.
    std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> end(&img, TIFFRGBAImageEnd);
    // Must follow the begin call, which sets bottom left. The library then turns rows and columns
    // within a band itself, so Mirror is not needed here and just the band's place in the picture
    // remains to be worked out.
    img.req_orientation = ORIENTATION_TOPLEFT;
    const int width = int(d.width), height = int(d.height);
    // A raster pixel takes 4 bytes: a width of 1000 gives 4194304 / 4000 = 1048 rows, or the
    // height if that is less. A row larger than the whole budget still gets a band of 1.
    const int band =
        int(std::max<long long>(1, std::min<long long>(height, kBandBytes / (4LL * width))));
    std::vector<uint32_t> raster(size_t(width) * size_t(band));
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int first = 0; first < height; first += band)
    {
        const int rows = std::min(band, height - first);
        img.row_offset = first;
        img.col_offset = 0;
        if (!TIFFRGBAImageGet(&img, raster.data(), uint32_t(width), uint32_t(rows)) || h.failed())
            return false;
        // Bands of files stored bottom up arrive from the picture's end.
        const int top = d.flipV ? height - first - rows : first;
        // For 100 flipped rows in bands of 40, top is 60, then 20, then 0 for the last 20 rows.
        // Inside a band the rows already run downwards.
        for (int r = 0; r < rows; ++r)
        {
            const uint32_t* p = &raster[size_t(r) * size_t(width)];
            for (int x = 0; x < width; ++x)
            {
                row[size_t(x) * 3] = static_cast<unsigned char>(TIFFGetB(p[x]));
                row[size_t(x) * 3 + 1] = static_cast<unsigned char>(TIFFGetG(p[x]));
                row[size_t(x) * 3 + 2] = static_cast<unsigned char>(TIFFGetR(p[x]));
            }
            helper.set_line(0, top + r, width, row.data());
        }
    }
    return true;
}
} // namespace

// Takes four bytes and does not put the stream back, so reading the image afterwards needs a
// return to the start. The bytes I, I, 42, 0 give 42 | 0 << 8 = 42, classic TIFF; a stream shorter
// than four bytes is none.
bool TiffIs(ipstream& s)
{
    unsigned char b[4] = {};
    if (s.readBytes(b, 4) != 4)
        return false;
    if (b[0] == 'I' && b[1] == 'I')
        return (b[2] | b[3] << 8) == TIFF_VERSION_CLASSIC || (b[2] | b[3] << 8) == TIFF_VERSION_BIG;
    if (b[0] == 'M' && b[1] == 'M')
        return (b[3] | b[2] << 8) == TIFF_VERSION_CLASSIC || (b[3] | b[2] << 8) == TIFF_VERSION_BIG;
    return false;
}

// Shares ReadDirectory with TiffReadPart, so the size and format announced here are the ones a
// read delivers.
FileImageInfo* TiffReadInfo(ipstream& s)
{
    TiffHandle h(s);
    Directory d;
    if (!ReadDirectory(h, d))
        return nullptr;
    return new FileImageInfo(int(d.width), int(d.height), d.format,
                             d.layout == Layout::Indexed ? &d.palette : nullptr);
}

bool TiffReadPart(ipstream& s, AbstractImage& image, const GPoint& origin, const GPoint& size)
{
    TiffHandle h(s);
    Directory d;
    if (!ReadDirectory(h, d))
        return false;
    // From here on the image may change, so the directory has to be accepted first. The readers
    // hand over every line of the picture at full width; picking out the window is left to the
    // helper.
    ImageReadHelper helper(&image, d.format, int(d.width), int(d.height),
                           d.layout == Layout::Indexed ? &d.palette : nullptr, origin, size);
    switch (d.layout)
    {
    case Layout::Indexed:
        return ReadIndexed(h, d, helper);
    case Layout::Samples:
        return ReadSamples(h, d, helper);
    case Layout::RgbaBands:
        break;
    }
    return ReadRgbaBands(h, d, helper);
}
