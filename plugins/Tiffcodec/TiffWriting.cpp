// The writer: one little-endian directory through libtiff, strips of about
// 8 KB, raw or LZW; indexed images with their colour map, RGB images with
// an optional alpha sample (plain or premultiplied) and, from a Z_Buffer,
// an optional 16-bit depth sample beside 16-bit colours.
#include "plugins/Tiffcodec/TiffCoding.h"
#include "plugins/Tiffcodec/TiffLibrary.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "image/ImageReaderWriter.h"
#include "render/Z_Buffer.h"

#include <algorithm>
#include <cfloat>
#include <vector>

namespace
{
/// Bytes of pixel data a strip holds at most (at least one row).
constexpr long long kStripBytes = 8192;
// A depth of this value or more counts as background.
constexpr float kNoSurface = 1e20f;
constexpr int kColorMapEntries = 256;
constexpr float kResolution = 72.0f;

// A row of 3000 bytes gives 8192 / 3000 = 2 rows; one of 10000 bytes gives 0, which is raised to
// 1. The height must be at least 1 for the clamp to be valid, which TiffWrite ensures.
uint32_t RowsPerStrip(long long rowBytes, uint32_t height)
{
    const long long rows = kStripBytes / std::max(1LL, rowBytes);
    return uint32_t(std::clamp<long long>(rows, 1, height));
}

void CommonTags(TIFF* tif, uint32_t width, uint32_t height, const TiffWriteOptions& o)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, o.compressed ? COMPRESSION_LZW : COMPRESSION_NONE);
    // The predictor tag belongs to the LZW codec and is known only after the compression has been
    // set. Setting it for a raw file would report an error and so fail the write.
    if (o.compressed)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_NONE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, kResolution);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, kResolution);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

bool WriteIndexed(TiffHandle& h, const AbstractImage& image, const TiffWriteOptions& o)
{
    TIFF* tif = h.get();
    const GPalette* palette = image.get_palette();
    const uint32_t width = uint32_t(image.get_width()), height = uint32_t(image.get_height());
    CommonTags(tif, width, height, o);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, RowsPerStrip(width, height));
    std::vector<uint16_t> map(3 * kColorMapEntries, 0);
    // The map holds all reds, then all greens, then all blues, in 16 bits. Entries beyond the
    // palette stay black. A component of 200 is stored as 51200, which ReadPalette shifts back to
    // 200.
    for (int i = 0; i < palette->getCount() && i < kColorMapEntries; ++i)
    {
        const RGB_Color c = palette->get_color(static_cast<unsigned char>(i));
        map[size_t(i)] = uint16_t(c.red << 8);
        map[size_t(i + kColorMapEntries)] = uint16_t(c.green << 8);
        map[size_t(i + 2 * kColorMapEntries)] = uint16_t(c.blue << 8);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + kColorMapEntries,
                 map.data() + 2 * kColorMapEntries);
    ImageWriteHelper helper(&image, AbstractImage::Index, int(width), int(height), palette);
    std::vector<unsigned char> row(width);
    for (uint32_t y = 0; y < height && !h.failed(); ++y)
    {
        helper.get_line(0, int(y), int(width), row.data());
        if (TIFFWriteScanline(tif, row.data(), y, 0) < 0)
            return false;
    }
    return !h.failed();
}

/// The depth range of the surfaces a Z_Buffer holds.
void DepthRange(const Z_Buffer& z, float& nearest, float& farthest)
{
    // The range starts reversed. Without any surface it stays so, and the test farthest > nearest
    // in WriteRgb then leaves each depth sample at 0.
    nearest = kNoSurface;
    farthest = -kNoSurface;
    for (long y = 0; y < z.get_height(); ++y)
        for (long x = 0; x < z.get_width(); ++x)
        {
            const float d = z.GetDepth(x, y);
            nearest = std::min(nearest, d);
            if (d < kNoSurface)
                farthest = std::max(farthest, d);
        }
}

/// Blue, green, red pixels as red, green, blue samples: the common line,
/// in a loop of its own.
void SwapColors(const unsigned char* __restrict in, uint32_t width, unsigned char* __restrict out)
{
    for (uint32_t x = 0; x < width; ++x, in += 3, out += 3)
    {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

bool WriteRgb(TiffHandle& h, const AbstractImage& image, const TiffWriteOptions& o)
{
    TIFF* tif = h.get();
    const uint32_t width = uint32_t(image.get_width()), height = uint32_t(image.get_height());
    // Either option asks for the alpha sample, and premultiplying wins when both are set.
    const bool alpha = AbstractImage::Layout(image.get_format()) == AbstractImage::RGBAlpha &&
                       (o.saveAlpha || o.saveTrans);
    const bool premultiply = alpha && o.saveTrans;
    const Z_Buffer* z =
        o.saveDepth ? static_cast<const Z_Buffer*>(image.cast_to_(Z_Buffer::gTypeInfo_)) : nullptr;
    const int extra = int(alpha) + int(z != nullptr);
    const int samples = 3 + extra;
    // The bit depth is set once for all samples, so a 16-bit depth makes the colours 16 bits wide
    // too.
    const int bytes = z ? 2 : 1;

    CommonTags(tif, width, height, o);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bytes * 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // With alpha and depth, a width of 100 gives 100 * 5 * 2 = 1000 bytes, hence 8 rows per strip.
    const long long rowBytes = (long long)width * samples * bytes;
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, RowsPerStrip(rowBytes, height));
    if (extra)
    {
        // A depth sample without alpha is marked as the picture's alpha.
        const uint16_t kinds[2] = {
            uint16_t(premultiply ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA),
            EXTRASAMPLE_UNASSALPHA};
        // The library takes only the first extra entries of kinds. Premultiply requires alpha, so
        // a lone depth sample is never marked as premultiplied.
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, extra, kinds);
    }

    float nearest = 0, farthest = 0;
    if (z)
        DepthRange(*z, nearest, farthest);
    const double unit = GSUSInfo::Scale();

    const int in = alpha ? 4 : 3;
    ImageWriteHelper helper(&image, alpha ? AbstractImage::RGBAlpha : AbstractImage::RGB,
                            int(width), int(height), nullptr);
    std::vector<unsigned char> line(size_t(width) * in);
    std::vector<unsigned char> row(static_cast<size_t>(rowBytes));
    for (uint32_t y = 0; y < height && !h.failed(); ++y)
    {
        helper.get_line(0, int(y), int(width), line.data());
        if (!alpha && !z)
            SwapColors(line.data(), width, row.data());
        // Skipped as a whole when SwapColors has already filled the row.
        for (uint32_t x = 0; x < width && (alpha || z); ++x)
        {
            const unsigned char* p = &line[size_t(x) * in];
            // Room for three colours, alpha and depth; n counts the samples in use, in the order
            // the file stores them.
            unsigned v[5] = {p[2], p[1], p[0], 0, 0};
            int n = 3;
            if (alpha)
            {
                const unsigned a = 255u - p[3];
                // Opacity 128 turns a colour of 200 into 200 * 128 / 255 = 100. This has to come
                // before the shift to the high byte, while both factors are still 8-bit values.
                if (premultiply)
                    for (int c = 0; c < 3; ++c)
                        v[c] = v[c] * a / 255u;
                v[n++] = a;
            }
            // Done before the depth is appended, since that sample already spans 16 bits.
            if (z)
                for (int c = 0; c < n; ++c)
                    v[c] <<= 8; // the 8-bit value in the high byte
            if (z)
            {
                // Near surfaces get high values. With nearest 10, farthest 30 and unit 1, depth 10
                // gives 65535, depth 20 gives 32767 and depth 30 gives 0.
                const float d = z->GetDepth(long(x), long(y));
                long long sample = 0;
                // Background (no surface) stays 0, the farthest value.
                if (d < kNoSurface && farthest > nearest)
                    sample = (long long)((farthest - d) / (farthest - nearest) * unit * 65535.0);
                // A unit above 1 can push the sample past 65535, and without the clamp the cast to
                // 16 bits would wrap.
                v[n++] = unsigned(std::clamp<long long>(sample, 0, 65535));
            }
            if (bytes == 1)
                for (int c = 0; c < n; ++c)
                    row[size_t(x) * samples + size_t(c)] = static_cast<unsigned char>(v[c]);
            else
            {
                // Samples are stored in the machine's order; the library converts them to the
                // file's.
                uint16_t* q = reinterpret_cast<uint16_t*>(row.data()) + size_t(x) * samples;
                for (int c = 0; c < n; ++c)
                    q[c] = uint16_t(v[c]);
            }
        }
        // That conversion may happen inside row itself, so the buffer has to be filled anew for
        // every line.
        if (TIFFWriteScanline(tif, row.data(), y, 0) < 0)
            return false;
    }
    return !h.failed();
}
} // namespace

bool TiffWrite(opstream& s, const AbstractImage& image, const TiffWriteOptions& options)
{
    const int layout = AbstractImage::Layout(image.get_format());
    const long long width = image.get_width(), height = image.get_height();
    // These checks precede the handle, so a refused image leaves the stream untouched. TIFF keeps
    // width and height in 32 bits at most.
    if (layout == AbstractImage::None || width <= 0 || height <= 0 || width > 0xFFFFFFFFLL ||
        height > 0xFFFFFFFFLL)
        return false;
    // WriteIndexed uses the palette without testing it.
    if (layout == AbstractImage::Index && !image.get_palette())
        return false;
    TiffHandle h(s);
    if (h.failed())
        return false;
    const bool written = layout == AbstractImage::Index ? WriteIndexed(h, image, options)
                                                        : WriteRgb(h, image, options);
    // close() stands first because && would skip it after a failed write, and the stream is asked
    // last because closing still writes pending data.
    return h.close() && written && !s.fail();
}
