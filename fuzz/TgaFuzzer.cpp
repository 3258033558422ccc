// TGA files: recognised or not, then the whole picture and a part of it,
// read by the codec.
#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "image/TGAReaderWriter.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TGAReaderWriter codec;
    try
    {
        {
            impstream s(data, long(size));
            codec.is(s);
        }
        {
            impstream s(data, long(size));
            std::unique_ptr<FileImageInfo> info(codec.read_info(s));
        }
        {
            impstream s(data, long(size));
            PixelMap whole;
            codec.read_image(s, whole);
        }
        {
            impstream s(data, long(size));
            PixelMap part;
            codec.read_part(s, part, GPoint(1, 1), GPoint(3, 2));
        }
    }
    catch (const GException&)
    {
    }
    return 0;
}
