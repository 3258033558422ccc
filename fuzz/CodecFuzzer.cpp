// Pictures through an image codec plug-in, found by the image library's codec
// framework as the program finds it: the header, the whole picture, then a
// part of it. Each target names the file its codec takes
// (MRV_FUZZ_CODEC_FILE); MRV_FUZZ_DEPTH_WHOLE reads the whole picture into a
// depth buffer, MRV_FUZZ_ALPHA_PART the part into a picture with alpha.
#include "base/Check.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "fuzz/FuzzSupport.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#if MRV_FUZZ_DEPTH_WHOLE
#include "render/Z_Buffer.h"
#endif

#include <cstdlib>
#include <memory>

namespace
{
using Codec = std::unique_ptr<AbstractImageReaderWriter, void (*)(AbstractImageReaderWriter*)>;

Codec PluginCodec()
{
    // The codec whose pattern takes the name: the plug-in's.
    return Codec(AbstractImageReaderWriter::GetWriter(GFile(MRV_FUZZ_CODEC_FILE)),
                 [](AbstractImageReaderWriter* c) { GStreamable::destroy(c); });
}

#if MRV_FUZZ_DEPTH_WHOLE
using Whole = Z_Buffer;
#else
using Whole = PixelMap;
#endif

PixelMap PartPicture()
{
#if MRV_FUZZ_ALPHA_PART
    return PixelMap(0, 0, AbstractImage::RGBAlpha, nullptr);
#else
    return PixelMap();
#endif
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LoadPlugins(MRV_FUZZ_PLUGINS);
    // The plug-in loaded offers a reader of the file.
    MRV_CHECK(PluginCodec());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Codec codec = PluginCodec();
    try
    {
        {
            impstream s(data, long(size));
            std::unique_ptr<FileImageInfo> info(codec->read_info(s));
        }
        {
            impstream s(data, long(size));
            Whole whole;
            codec->read_image(s, whole);
        }
        if (codec->can_read_part())
        {
            impstream s(data, long(size));
            PixelMap part = PartPicture();
            codec->read_part(s, part, GPoint(1, 1), GPoint(9, 7));
        }
    }
    catch (const GException&)
    {
    }
    return 0;
}
