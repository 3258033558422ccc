// The writer: baseline JFIF 1.01 through libjpeg, YCbCr sampled 2x2, 1x1,
// 1x1, one interleaved scan, the accurate integer transform; quantisation
// tables scaled from the quality and held to 8 bits.
#include "plugins/Jpegcodec/JpegCoding.h"
#include "plugins/Jpegcodec/JpegLibrary.h"

#include "base/pstream.h"
#include "image/ImageReaderWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Rows handed to the library at once.
constexpr int kWriteBandRows = 16;

struct Encoder
{
    JpegError error;
    jpeg_compress_struct info;
    JpegDestination destination;
    bool created = false;

    Encoder() { std::memset(&info, 0, sizeof info); }
    ~Encoder()
    {
        if (created)
            jpeg_destroy_compress(&info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};
} // namespace

bool JpegWrite(opstream& s, const AbstractImage& image, unsigned quality, bool optimize)
{
    const int width = image.get_width(), height = image.get_height();
    if (width <= 0 || height <= 0 || AbstractImage::Layout(image.get_format()) == 0 ||
        width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        return false;
    ImageWriteHelper helper(&image, AbstractImage::RGB, width, height, nullptr);
    std::vector<unsigned char> band(size_t(width) * 3 * kWriteBandRows);
    Encoder e;
    if (setjmp(e.error.jump))
        return false;

    jpeg_compress_struct& info = e.info;
    info.err = JpegInitError(e.error);
    jpeg_create_compress(&info);
    e.created = true;
    JpegAttachDestination(&info, e.destination, s);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    // The defaults give YCbCr with luminance sampled 2x2, JFIF 1.01 without
    // density; the tables are clamped to 8 bits, so the frame is SOF0.
    jpeg_set_colorspace(&info, JCS_YCbCr);
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    info.write_JFIF_header = TRUE;
    info.JFIF_major_version = 1;
    info.JFIF_minor_version = 1;
    info.density_unit = 0;
    info.X_density = 1;
    info.Y_density = 1;
    jpeg_set_quality(&info, int(std::min(quality, 100u)), TRUE);
    info.optimize_coding = optimize ? TRUE : FALSE;
    info.dct_method = JDCT_ISLOW;
    info.restart_interval = 0;
    info.restart_in_rows = 0;

    jpeg_start_compress(&info, TRUE);
    JSAMPROW rows[kWriteBandRows];
    const size_t rowBytes = size_t(width) * 3;
    for (int r = 0; r < kWriteBandRows; ++r)
        rows[r] = band.data() + rowBytes * r;
    while (int(info.next_scanline) < height)
    {
        const int first = int(info.next_scanline);
        const int count = std::min(kWriteBandRows, height - first);
        for (int r = 0; r < count; ++r)
            helper.get_line(0, first + r, width, rows[r]);
        jpeg_write_scanlines(&info, rows, JDIMENSION(count));
    }
    jpeg_finish_compress(&info);
    return !s.fail();
}
