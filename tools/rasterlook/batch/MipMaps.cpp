/*
 * Writes square, reduced copies of one image, with transparency optionally made from a key colour.
 * Generate fixes the input's alpha once, then resizes, optionally removes the key colour's fringe,
 * names and saves each chosen size. Alpha has to be set before resizing, because the
 * half-transparent edges that Unpremultiply corrects arise from it.
 */
#include "tools/rasterlook/batch/MipMaps.h"

#include "image/PixelMap.h"
#include "image/PixelMapTools.h"

#include <algorithm>
#include <memory>
#include <string>

namespace
{
// The image library keeps the alpha byte as a transparency (0 opaque, 255
// clear), which the codecs turn into the files' opacity; here alpha is the
// opacity, as the files have it.
constexpr unsigned char kOpaque = 0, kClear = 255;

int Opacity(const unsigned char* pixel)
{
    return 255 - pixel[3];
}
} // namespace

GFile MipMaps::OutputName(const GFile& output, int place)
{
    GFile base = output;
    const GString extension = output.get_extension();
    base.remove_extension();
    // Place 0 gives 512, place 3 gives 512 >> 3 = 64.
    const std::string size = std::to_string(MipMapSettings::kLargest >> place);
    return GFile((base + "_" + size.c_str() + "." +
                  (extension.isEmpty() ? GString() : GString(extension.c_str() + 1)))
                     .c_str());
}

void MipMaps::SetAlpha(PixelMap& image, const MipMapSettings& settings)
{
    if (image.get_format() != AbstractImage::RGBAlpha)
        return;
    bool anyOpacity = false;
    for (int y = 0; y < image.get_height() && !anyOpacity; ++y)
    {
        const unsigned char* p = image.row_address(y);
        for (int x = 0; x < image.get_width() && !anyOpacity; ++x)
            anyOpacity = Opacity(p + 4 * x) != 0;
    }
    // Without the key, a single pixel that is not clear is enough to keep the image's alpha as it
    // is. With the key, the old alpha is overwritten.
    if (!settings.keyToAlpha && anyOpacity)
        return;
    const RGB_Color& key = settings.key;
    for (int y = 0; y < image.get_height(); ++y)
    {
        unsigned char* p = image.get_pixels_address(y);
        for (int x = 0; x < image.get_width(); ++x, p += 4)
            p[3] = settings.keyToAlpha && p[0] == key.blue && p[1] == key.green && p[2] == key.red
                       ? kClear
                       : kOpaque;
    }
}

void MipMaps::Unpremultiply(PixelMap& image, const RGB_Color& key)
{
    if (image.get_format() != AbstractImage::RGBAlpha)
        return;
    // In the pixels' byte order, so that one index serves both.
    const unsigned char keys[3] = {key.blue, key.green, key.red};
    for (int y = 0; y < image.get_height(); ++y)
    {
        unsigned char* p = image.get_pixels_address(y);
        for (int x = 0; x < image.get_width(); ++x, p += 4)
        {
            const int a = Opacity(p);
            if (a == 255)
                continue;
            // Solves p = f * colour + (1 - f) * key for the colour. With p = 100, key 0 and
            // opacity 128, f is about 0.502 and the result 199. Opacity 0 is handled apart, as it
            // would divide by zero.
            const double f = a / 255.0;
            for (int c = 0; c < 3; ++c)
                p[c] = a == 0
                           ? keys[c]
                           : (unsigned char)std::clamp(int((p[c] - (1 - f) * keys[c]) / f), 0, 255);
        }
    }
}

std::vector<GFile> MipMaps::Generate(PixelMap& input, const GFile& output,
                                     const MipMapSettings& settings, bool ask, GFile* failed)
{
    std::vector<GFile> written;
    SetAlpha(input, settings);
    for (int place = 0; place < MipMapSettings::kSizes; ++place)
    {
        if (!settings.sizes[size_t(place)])
            continue;
        const int size = MipMapSettings::kLargest >> place;
        // Each map is made from the full input rather than from the previous map, so resizing
        // losses do not add up.
        std::unique_ptr<PixelMap> map(PixelMapTools::Resize(input, size, size, false));
        if (settings.keyToAlpha && settings.unpremultiply)
            Unpremultiply(*map, settings.key);
        const GFile name = OutputName(output, place);
        // The codec's options are asked at the first place, checked or not.
        if (!PixelMapTools::SaveToFile(*map, name.c_str(), ask && place == 0))
        {
            if (failed)
                *failed = name;
            // Files saved before the failure stay on disk and in the returned list.
            return written;
        }
        written.push_back(name);
    }
    return written;
}
