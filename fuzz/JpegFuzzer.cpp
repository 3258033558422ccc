// JPEG files through the codec plug-in, found by the image library's codec
// framework as the program finds it: the header, the whole picture, then a
// part of it.
#include "base/GException.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "fuzz/FuzzSupport.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"

#include <cstdlib>
#include <memory>

namespace
{
using Codec = std::unique_ptr<AbstractImageReaderWriter, void (*)(AbstractImageReaderWriter*)>;

Codec JpegCodec()
{
    // The codec whose pattern takes the name: the plug-in's.
    return Codec(AbstractImageReaderWriter::GetWriter(GFile("picture.jpg")),
                 [](AbstractImageReaderWriter* c) { GStreamable::destroy(c); });
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LoadPlugins(MRV_FUZZ_PLUGINS);
    if (!JpegCodec())
        std::abort(); // the plug-in loaded but offers no JPEG reader
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Codec codec = JpegCodec();
    try
    {
        {
            impstream s(data, long(size));
            std::unique_ptr<FileImageInfo> info(codec->read_info(s));
        }
        {
            impstream s(data, long(size));
            PixelMap whole;
            codec->read_image(s, whole);
        }
        if (codec->can_read_part())
        {
            impstream s(data, long(size));
            PixelMap part;
            codec->read_part(s, part, GPoint(1, 1), GPoint(9, 7));
        }
    }
    catch (const GException&)
    {
    }
    return 0;
}
