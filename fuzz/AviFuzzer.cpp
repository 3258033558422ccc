// AVI movies: opened from a file (the reader goes through mmio and the
// platform's RIFF parser), then the first frames decoded, the last one too.
#include "fuzz/FuzzSupport.h"

#include "image/AVIFile.h"
#include "image/PixelMap.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzz::ScratchFolder() + "/movie.avi";
    fuzz::WriteWholeFile(path, data, size);
    GInputAVIFile movie;
    if (!movie.open(path.c_str()))
        return 0;
    const long count = movie.get_frame_count();
    for (long n : {0L, 1L, 2L, count - 1, count})
    {
        std::unique_ptr<PixelMap> frame(movie.get_map(n));
        movie.read_compressed_frame(n);
    }
    movie.close();
    return 0;
}
