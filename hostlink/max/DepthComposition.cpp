#include "hostlink/max/DepthComposition.h"

#include "hostlink/mix/ImageStreams.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace
{
/// The float nearest to 1 / 65535.
constexpr float kPerChannel = 1.52590219e-05f;
constexpr unsigned kByteToChannel = 256;
constexpr unsigned kOpaqueByte = 255;
constexpr float kFarDepth = 1.0e20f;

/// b moved towards a by the coverage c (16-bit values).
WORD Lerp(float a, float b, float c)
{
    return WORD(std::trunc((1.0f - c * kPerChannel) * b + (c * kPerChannel) * a));
}
} // namespace

bool ComposeDepthImage(Bitmap& bitmap, mix::ZBF_ImageStream& image, int fieldMode, int fieldOrder)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    std::vector<BMM_Color_64> row;
    try
    {
        row.resize(static_cast<std::size_t>(w));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    ULONG type = 0;
    auto* depth = static_cast<float*>(bitmap.GetChannel(BMM_CHAN_Z, type));
    if (!depth && bitmap.CreateChannels(BMM_CHAN_Z))
        depth = static_cast<float*>(bitmap.GetChannel(BMM_CHAN_Z, type));
    if (!depth || !image.SeekToPixel(0, 0))
        return false;
    for (int i = 0; i < h; ++i)
    {
        const bool write = !fieldMode || ((i % 2 == 1) == (fieldOrder != 0));
        bitmap.GetPixels(0, i, w, row.data());
        float* z = depth + std::size_t(i) * std::size_t(w);
        for (int j = 0; j < w; ++j)
        {
            mix::ZBF_Pixel record;
            if (!image.ReadRecord(record))
                return false;
            const float d = record.depth + 1.0f;
            BMM_Color_64& p = row[std::size_t(j)];
            const float r = float(record.red * kByteToChannel);
            const float g = float(record.green * kByteToChannel);
            const float b = float(record.blue * kByteToChannel);
            // The fourth byte is the transparency, 255 - alpha, as the
            // application writes it.
            const float a = float((kOpaqueByte - record.transparency) * kByteToChannel);
            if (std::fabs(d) < std::fabs(z[j]))
            {
                z[j] = -std::fabs(d);
                p = BMM_Color_64{Lerp(r, p.r, a), Lerp(g, p.g, a), Lerp(b, p.b, a),
                                 Lerp(a, p.a, a)};
            }
            else
            {
                const float f = p.a;
                p = BMM_Color_64{Lerp(p.r, r, f), Lerp(p.g, g, f), Lerp(p.b, b, f),
                                 Lerp(p.a, a, f)};
            }
        }
        if (write)
            bitmap.PutPixels(0, i, w, row.data());
    }
    return true;
}

bool CopyBitmapToDepthImage(const Bitmap& bitmap, mix::ZBF_ImageStream& image, double sign,
                            double unitOverMetres)
{
    ULONG type = 0;
    const auto* depth =
        static_cast<const float*>(const_cast<Bitmap&>(bitmap).GetChannel(BMM_CHAN_Z, type));
    const int w = bitmap.Width();
    std::vector<BMM_Color_64> row(static_cast<std::size_t>(w));
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        bitmap.GetPixels(0, y, w, row.data());
        if (!depth || !image.SeekToPixel(0, y))
            return false;
        const float* z = depth + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x)
        {
            const float written = float(std::min(sign * z[x] / unitOverMetres, double(kFarDepth)));
            const BMM_Color_64& p = row[std::size_t(x)];
            image.WriteRecord(mix::ZBF_Pixel{written, std::uint8_t(p.r >> 8),
                                             std::uint8_t(p.g >> 8), std::uint8_t(p.b >> 8),
                                             std::uint8_t(kOpaqueByte - (p.a >> 8))});
        }
    }
    return true;
}
