// The reader: libjpeg decodes; the rules for what is accepted (the JFIF and
// Adobe segments, the colour space from the components) and the budgets are
// ours, checked before the library allocates anything large.
#include "plugins/Jpegcodec/JpegCoding.h"
#include "plugins/Jpegcodec/JpegLibrary.h"

#include "base/pstream.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace
{
enum class ColorSpace
{
    None,
    Grey,
    RGB,
    YCbCr,
    YIQ,
    CMYK,
    YCCK,
};

// Rows read from the library at once.
constexpr int kBandRows = 16;

struct Decoder
{
    JpegError error;
    jpeg_decompress_struct info;
    JpegSource source;
    jpeg_progress_mgr progress;
    bool created = false;
    bool jfif = false;
    bool adobe = false;
    int transform = 0;
    ColorSpace space = ColorSpace::None;

    Decoder()
    {
        std::memset(&info, 0, sizeof info);
        std::memset(&progress, 0, sizeof progress);
    }
    ~Decoder()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool start(ipstream& s);
    void prepare_output();
};

Decoder& Of(j_decompress_ptr info)
{
    return *static_cast<Decoder*>(info->client_data);
}

[[noreturn]] void Refuse(j_decompress_ptr info, const char* why)
{
    JpegFail(reinterpret_cast<j_common_ptr>(info), why);
}

int NextByte(j_decompress_ptr info)
{
    jpeg_source_mgr* src = info->src;
    if (src->bytes_in_buffer == 0)
        (*src->fill_input_buffer)(info);
    --src->bytes_in_buffer;
    return *src->next_input_byte++;
}

long NextWord(j_decompress_ptr info)
{
    const long high = NextByte(info);
    return (high << 8) | NextByte(info);
}

void Skip(j_decompress_ptr info, long count)
{
    if (count > 0)
        (*info->src->skip_input_data)(info, count);
}

// APP0: a JFIF segment of version 1.00 to 1.02 or a JFIF extension, before
// the frame header; any other kind makes the file unreadable.
boolean ReadApp0(j_decompress_ptr info)
{
    if (info->comp_info)
        Refuse(info, "An APP0 segment follows the frame header.");
    const long n = NextWord(info) - 2;
    if (n < 5)
        Refuse(info, "An APP0 segment is too short.");
    unsigned char id[5];
    for (unsigned char& b : id)
        b = static_cast<unsigned char>(NextByte(info));
    long rest = n - 5;
    if (n >= 14 && std::memcmp(id, "JFIF", 5) == 0)
    {
        unsigned char v[9];
        for (unsigned char& b : v)
            b = static_cast<unsigned char>(NextByte(info));
        rest -= 9;
        if (v[0] != 1 || v[1] > 2)
            Refuse(info, "Unsupported JFIF version.");
        if (rest != long(v[7]) * v[8] * 3)
            Refuse(info, "The JFIF thumbnail does not fill its segment.");
        Decoder& d = Of(info);
        d.jfif = true;
        info->saw_JFIF_marker = TRUE;
        info->JFIF_major_version = v[0];
        info->JFIF_minor_version = v[1];
        info->density_unit = v[2];
        info->X_density = static_cast<UINT16>((v[3] << 8) | v[4]);
        info->Y_density = static_cast<UINT16>((v[5] << 8) | v[6]);
    }
    else if (std::memcmp(id, "JFXX", 5) != 0)
        Refuse(info, "Unknown APP0 segment.");
    Skip(info, rest);
    return TRUE;
}

// APP14: an Adobe segment before the frame header; its transform byte
// tells RGB from YCbCr.
boolean ReadApp14(j_decompress_ptr info)
{
    if (info->comp_info)
        Refuse(info, "An APP14 segment follows the frame header.");
    const long n = NextWord(info) - 2;
    const long got = std::clamp(n, 0L, 12L);
    unsigned char b[12] = {};
    for (long i = 0; i < got; ++i)
        b[i] = static_cast<unsigned char>(NextByte(info));
    if (got < 12 || std::memcmp(b, "Adobe", 5) != 0)
    {
        std::puts("Unsupported APP14 revision number");
        std::fflush(stdout);
        Refuse(info, "Unsupported APP14 segment.");
    }
    Decoder& d = Of(info);
    d.adobe = true;
    d.transform = b[11];
    info->saw_Adobe_marker = TRUE;
    info->Adobe_transform = b[11];
    Skip(info, n - 12);
    return TRUE;
}

void Progress(j_common_ptr common)
{
    if (!common->is_decompressor)
        return;
    j_decompress_ptr info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > kJpegMaxScans)
        Refuse(info, "The file has too many scans.");
}

ColorSpace Classify(const jpeg_decompress_struct& i, const Decoder& d)
{
    switch (i.num_components)
    {
    case 1:
        return ColorSpace::Grey;
    case 3:
    {
        if (d.jfif)
            return ColorSpace::YCbCr;
        if (d.adobe)
            return d.transform ? ColorSpace::YCbCr : ColorSpace::RGB;
        const int a = i.comp_info[0].component_id, b = i.comp_info[1].component_id,
                  c = i.comp_info[2].component_id;
        if (a == 1 && b == 4 && c == 5)
            return ColorSpace::YIQ;
        if (a == 'R' && b == 'G' && c == 'B')
            return ColorSpace::RGB;
        return ColorSpace::YCbCr;
    }
    case 4:
        return d.adobe && d.transform ? ColorSpace::YCCK : ColorSpace::CMYK;
    default:
        return ColorSpace::None;
    }
}

// Whether the pixels and, for files decoded through a whole-image store,
// the coefficients stay within the budgets.
bool WithinBudget(jpeg_decompress_struct& i)
{
    if ((long long)i.image_width * i.image_height > kJpegMaxPixels)
        return false;
    if (!jpeg_has_multiple_scans(&i))
        return true;
    long long bytes = 0;
    for (int c = 0; c < i.num_components; ++c)
    {
        const jpeg_component_info& comp = i.comp_info[c];
        const long long h = comp.h_samp_factor, v = comp.v_samp_factor;
        const long long across = (comp.width_in_blocks + h - 1) / h * h;
        const long long down = (comp.height_in_blocks + v - 1) / v * v;
        bytes += across * down * (long long)sizeof(JBLOCK);
    }
    return bytes <= kJpegMaxCoefficientBytes;
}

// Reads the headers up to the first scan and decides whether the file is
// taken; errors of the library jump to the caller's setjmp.
bool Decoder::start(ipstream& s)
{
    info.err = JpegInitError(error);
    jpeg_create_decompress(&info);
    created = true;
    info.client_data = this;
    JpegAttachSource(&info, source, s);
    jpeg_set_marker_processor(&info, JPEG_APP0, ReadApp0);
    jpeg_set_marker_processor(&info, JPEG_APP0 + 14, ReadApp14);
    progress.progress_monitor = Progress;
    info.progress = &progress;
    // A net under the budgets: the library's whole-image stores cannot grow
    // past them.
    info.mem->max_memory_to_use = long(kJpegMaxCoefficientBytes + (64LL << 20));

    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info.data_precision != 8)
        return false;
    space = Classify(info, *this);
    if (space != ColorSpace::Grey && space != ColorSpace::RGB && space != ColorSpace::YCbCr &&
        space != ColorSpace::YIQ)
        return false;
    return WithinBudget(info);
}

// The library's accurate integer transform, chroma replicated (no
// smoothing), lines as blue, green, red.
void Decoder::prepare_output()
{
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = FALSE;
    switch (space)
    {
    case ColorSpace::Grey:
        info.jpeg_color_space = JCS_GRAYSCALE;
        info.out_color_space = JCS_EXT_BGR;
        break;
    case ColorSpace::RGB:
        info.jpeg_color_space = JCS_RGB;
        info.out_color_space = JCS_EXT_BGR;
        break;
    case ColorSpace::YIQ:
        // The library knows no YIQ: its components come as they are.
        info.jpeg_color_space = JCS_UNKNOWN;
        info.out_color_space = JCS_UNKNOWN;
        break;
    default:
        info.jpeg_color_space = JCS_YCbCr;
        info.out_color_space = JCS_EXT_BGR;
        break;
    }
}

unsigned char Clamp(int v)
{
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Y, I, Q samples (I and Q centred on 128) into blue, green, red, in place.
void ConvertYIQ(unsigned char* p, int n)
{
    for (int x = 0; x < n; ++x, p += 3)
    {
        const int y = p[0], i = p[1] - 128, q = p[2] - 128;
        const int r = y + i * 979 / 1024 + q * 638 / 1024;
        const int g = y - i * 279 / 1024 - q * 664 / 1024;
        const int b = y - i * 1132 / 1024 + q * 1746 / 1024;
        p[0] = Clamp(b);
        p[1] = Clamp(g);
        p[2] = Clamp(r);
    }
}

int ClampTo(long long v, int high)
{
    return int(std::clamp<long long>(v, 0, high));
}
} // namespace

FileImageInfo* JpegReadInfo(ipstream& s)
{
    Decoder d;
    if (setjmp(d.error.jump))
        return nullptr;
    if (!d.start(s))
        return nullptr;
    return new FileImageInfo(int(d.info.image_width), int(d.info.image_height), AbstractImage::RGB,
                             nullptr);
}

bool JpegReadPart(ipstream& s, AbstractImage& image, const GPoint& origin, const GPoint& size)
{
    Decoder d;
    std::optional<ImageReadHelper> helper;
    std::vector<unsigned char> band;
    if (setjmp(d.error.jump))
        return false;
    if (!d.start(s))
        return false;
    d.prepare_output();
    jpeg_decompress_struct& info = d.info;
    const int width = int(info.image_width), height = int(info.image_height);
    // The whole picture is decoded, whatever part is kept.
    AbstractImageReaderWriter::CheckPixelBudget(width, height, uint64_t(kJpegMaxPixels));
    helper.emplace(&image, AbstractImage::RGB, width, height, nullptr, origin, size);

    jpeg_start_decompress(&info);
    const GPoint o = helper->get_origin(), n = helper->get_size();
    const int x0 = ClampTo(o.x, width), x1 = ClampTo((long long)o.x + n.x, width);
    const int y0 = ClampTo(o.y, height), y1 = ClampTo((long long)o.y + n.y, height);
    if (x1 > x0 && y1 > y0)
    {
        JDIMENSION left = JDIMENSION(x0), across = JDIMENSION(width);
        if (x0 > 0 || x1 < width)
        {
            // The library widens the columns to whole blocks; the helper
            // drops what lies outside the window.
            across = JDIMENSION(x1 - x0);
            jpeg_crop_scanline(&info, &left, &across);
        }
        if (y0 > 0)
            jpeg_skip_scanlines(&info, JDIMENSION(y0));
        // Whole rows of a picture in the file's own layout are decoded in
        // place; others go through the helper.
        PixelMap* map = static_cast<PixelMap*>(image.cast_to_(PixelMap::gTypeInfo_));
        const bool direct = map && !helper->needs_convert() &&
                            AbstractImage::Layout(map->get_format()) == AbstractImage::RGB &&
                            left == 0 && int(info.output_width) == width && o.x == 0 &&
                            map->get_width() == width && o.y == 0 && map->get_height() == n.y;
        const size_t rowBytes = size_t(info.output_width) * 3;
        if (!direct)
            band.resize(rowBytes * kBandRows);
        JSAMPROW rows[kBandRows];
        for (int r = 0; r < kBandRows && !direct; ++r)
            rows[r] = band.data() + rowBytes * r;
        while (int(info.output_scanline) < y1)
        {
            const int first = int(info.output_scanline);
            const JDIMENSION want = JDIMENSION(std::min(kBandRows, y1 - first));
            for (int r = 0; r < int(want) && direct; ++r)
                rows[r] = map->get_pixels_address(first + r);
            const int got = int(jpeg_read_scanlines(&info, rows, want));
            for (int r = 0; r < got; ++r)
            {
                if (d.space == ColorSpace::YIQ)
                    ConvertYIQ(rows[r], int(info.output_width));
                if (!direct)
                    helper->set_line(int(left), first + r, int(info.output_width), rows[r]);
            }
            if (got == 0)
                break;
        }
    }
    if (info.output_scanline < info.output_height)
        jpeg_skip_scanlines(&info, info.output_height - info.output_scanline);
    jpeg_finish_decompress(&info);
    JpegReturnUnread(d.source);
    return true;
}
