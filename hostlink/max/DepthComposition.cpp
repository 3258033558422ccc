/*
 * Blends depth-and-colour records into a 3ds Max bitmap by depth, and writes a bitmap with its
 * depth channel out as such records. ComposeDepthImage seeks once and then reads the records in
 * sequence, so Compose changes a pixel in the row buffer and its depth directly in the bitmap's
 * channel. CopyBitmapToDepthImage seeks to the start of a row and builds its records with
 * RecordOf. Both directions use RunAt with PassRecords when a whole row lies in the view, and
 * otherwise go record by record.
 */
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
// A byte is widened by 256, so 255 becomes 65280 and not 65535. Full coverage is then about 0.996,
// and a trace of what lies behind stays in the result.
constexpr unsigned kByteToChannel = 256;
constexpr unsigned kOpaqueByte = 255;
constexpr float kFarDepth = 1.0e20f;

/// b moved towards a by the coverage c (16-bit values).
WORD Lerp(float a, float b, float c)
{
    // The fraction is cut off, not rounded: a = 40000, b = 20000 and c = 32768 give about
    // 30000.15, stored as 30000.
    return WORD(std::trunc((1.0f - c * kPerChannel) * b + (c * kPerChannel) * a));
}
} // namespace

namespace
{
/// One record composed into the pixel and its depth.
[[gnu::always_inline]] inline void Compose(const mix::ZBF_Pixel& record, BMM_Color_64& p, float& z)
{
    const float d = record.depth + 1.0f;
    const float r = float(record.red * kByteToChannel);
    const float g = float(record.green * kByteToChannel);
    const float b = float(record.blue * kByteToChannel);
    // The fourth byte is the transparency, 255 - alpha, as the application
    // writes it.
    const float a = float((kOpaqueByte - record.transparency) * kByteToChannel);
    // Only magnitudes are compared, and the channel receives the negative value. A record depth of
    // 9 gives d = 10; against z = -20 the record is in front and z becomes -10.
    if (std::fabs(d) < std::fabs(z))
    {
        z = -std::fabs(d);
        p = BMM_Color_64{Lerp(r, p.r, a), Lerp(g, p.g, a), Lerp(b, p.b, a), Lerp(a, p.a, a)};
    }
    else
    {
        // Equal depths come here too: the bitmap's pixel stays in front, covers the record by its
        // own alpha and keeps its depth.
        const float f = p.a;
        p = BMM_Color_64{Lerp(p.r, r, f), Lerp(p.g, g, f), Lerp(p.b, b, f), Lerp(p.a, a, f)};
    }
}

/// The record of a depth and a pixel.
[[gnu::always_inline]] inline mix::ZBF_Pixel RecordOf(float z, const BMM_Color_64& p, double sign,
                                                      double unitOverMetres)
{
    // Only the upper side is capped; a large negative product passes as it is. The cap is applied
    // in double, before the narrowing to float.
    const float written = float(std::min(sign * z / unitOverMetres, double(kFarDepth)));
    return mix::ZBF_Pixel{written, std::uint8_t(p.r >> 8), std::uint8_t(p.g >> 8),
                          std::uint8_t(p.b >> 8), std::uint8_t(kOpaqueByte - (p.a >> 8))};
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
        // In field mode a field order of 0 puts back rows 0, 2, 4 and so on. The other rows are
        // still composed, because their records must be consumed for the next row to start at its
        // own.
        const bool write = !fieldMode || ((i % 2 == 1) == (fieldOrder != 0));
        bitmap.GetPixels(0, i, w, row.data());
        float* z = depth + std::size_t(i) * std::size_t(w);
        // A row's records read in place where the view holds them all.
        if (const unsigned char* run = image.RunAt(std::uint32_t(w)))
        {
            for (int j = 0; j < w; ++j, run += mix::ImageStream::kZbfRecordBytes)
                Compose(mix::ZBF_Pixel{comm::LoadFloat(run), run[4], run[5], run[6], run[7]},
                        row[std::size_t(j)], z[j]);
            // RunAt was used only to look at the records; this moves the stream past them, as
            // ReadRecord does in the other branch.
            image.PassRecords(std::uint32_t(w));
        }
        else
            for (int j = 0; j < w; ++j)
            {
                mix::ZBF_Pixel record;
                // A failure here leaves the rows already put back in the bitmap, and the depths
                // already changed in this row stay changed.
                if (!image.ReadRecord(record))
                    return false;
                Compose(record, row[std::size_t(j)], z[j]);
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
        // A row's records written in place where the view holds them all.
        if (unsigned char* run = image.RunAt(std::uint32_t(w)))
        {
            for (int x = 0; x < w; ++x, run += mix::ImageStream::kZbfRecordBytes)
            {
                const mix::ZBF_Pixel p = RecordOf(z[x], row[std::size_t(x)], sign, unitOverMetres);
                comm::StoreFloat(run, p.depth);
                run[4] = p.red;
                run[5] = p.green;
                run[6] = p.blue;
                run[7] = p.transparency;
            }
            image.PassRecords(std::uint32_t(w));
        }
        else
            for (int x = 0; x < w; ++x)
                image.WriteRecord(RecordOf(z[x], row[std::size_t(x)], sign, unitOverMetres));
    }
    return true;
}
