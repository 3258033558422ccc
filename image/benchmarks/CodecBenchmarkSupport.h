// What the benchmarks of the image codec plug-ins share: the codec a plug-in
// offers for a file name, a photo-like test picture, and the bytes a codec
// writes of a picture.
#pragma once

#include "base/GDynamicLinkLibrary.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "platform/program/TestSupport.h"

#include <cmath>
#include <memory>
#include <string>

namespace codecbench
{
using CodecPtr = std::unique_ptr<AbstractImageReaderWriter, void (*)(AbstractImageReaderWriter*)>;

/// The codec that takes `file`, of the plug-in `plugin` in the program
/// folder (loaded once, kept), with its options read from `options`.
inline CodecPtr PluginCodec(const char* plugin, const char* file,
                            const unsigned char* options = nullptr, long size = 0)
{
    static GDynamicLinkLibrary* loaded =
        new GDynamicLinkLibrary(mrvtest::InProgramFolder(plugin).c_str());
    (void)loaded;
    CodecPtr codec(AbstractImageReaderWriter::GetWriter(GFile(file)),
                   [](AbstractImageReaderWriter* c) { GStreamable::destroy(c); });
    if (codec && options)
    {
        impstream in(options, size);
        codec->read(in);
    }
    return codec;
}

/// A side × side RGB picture of smooth shades with fine detail, as photos
/// have; made once.
inline const PixelMap& PhotoPicture(int side)
{
    static PixelMap* map = [side]
    {
        auto* m = new PixelMap(side, side, AbstractImage::RGB, nullptr);
        for (int y = 0; y < side; ++y)
        {
            unsigned char* row = m->get_pixels_address(y);
            for (int x = 0; x < side; ++x)
            {
                const double u = double(x) / side, v = double(y) / side;
                row[3 * x + 0] = static_cast<unsigned char>(100 + 70 * std::sin(29 * u * v + 1));
                row[3 * x + 1] = static_cast<unsigned char>(110 + 80 * std::cos(23 * v - 9 * u));
                row[3 * x + 2] =
                    static_cast<unsigned char>(120 + 90 * std::sin(31 * u + 7 * v) + ((x ^ y) & 7));
            }
        }
        return m;
    }();
    return *map;
}

/// The bytes `codec` writes of `picture`.
inline std::string Encode(AbstractImageReaderWriter& codec, const AbstractImage& picture)
{
    ompstream out;
    codec.write_image(out, picture);
    return std::string(out.buffer(), size_t(out.length()));
}
} // namespace codecbench
