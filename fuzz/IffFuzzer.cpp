// IFF files (ILBM and Maya CIMG) through the codec plug-in, found by the
// image library's codec framework as the program finds it: the header, the
// whole picture into a depth buffer, then a part into a plain picture.
#include "base/GException.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "fuzz/FuzzSupport.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "render/Z_Buffer.h"

#include <cstdlib>
#include <memory>

namespace
{
using Codec = std::unique_ptr<AbstractImageReaderWriter, void (*)(AbstractImageReaderWriter*)>;

Codec IffCodec()
{
    return Codec(AbstractImageReaderWriter::GetWriter(GFile("picture.iff")),
                 [](AbstractImageReaderWriter* c) { GStreamable::destroy(c); });
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LoadPlugins(MRV_FUZZ_PLUGINS);
    if (!IffCodec())
        std::abort(); // the plug-in loaded but offers no IFF reader
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Codec codec = IffCodec();
    try
    {
        {
            impstream s(data, long(size));
            std::unique_ptr<FileImageInfo> info(codec->read_info(s));
        }
        {
            impstream s(data, long(size));
            Z_Buffer whole;
            codec->read_image(s, whole);
        }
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
