// TurboJPEG for benchmark anchors: the system's library opened at run time
// (no development files are needed), with the few entry points its stable
// C interface declares.
#pragma once

#include <dlfcn.h>

#include <string>

namespace mrvbench
{
struct TurboJpeg
{
    using Init = void* (*)();
    using Decompress = int (*)(void*, const unsigned char*, unsigned long, unsigned char*, int, int,
                               int, int, int);
    using Destroy = int (*)(void*);
    static constexpr int PixelBGR = 1;       // TJPF_BGR
    static constexpr int FastUpsample = 256; // TJFLAG_FASTUPSAMPLE
    static constexpr int AccurateDct = 4096; // TJFLAG_ACCURATEDCT

    TurboJpeg()
    {
        library = dlopen("libturbojpeg.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        init = reinterpret_cast<Init>(dlsym(library, "tjInitDecompress"));
        decompress = reinterpret_cast<Decompress>(dlsym(library, "tjDecompress2"));
        destroy = reinterpret_cast<Destroy>(dlsym(library, "tjDestroy"));
    }
    ~TurboJpeg()
    {
        if (library)
            dlclose(library);
    }
    bool loaded() const { return init && decompress && destroy; }
    /// The whole picture into BGR rows in one call; false on an error.
    bool decode(const std::string& bytes, unsigned char* pixels, int width, int height) const
    {
        void* handle = init();
        if (!handle)
            return false;
        const int r = decompress(handle, reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<unsigned long>(bytes.size()), pixels, width, width * 3,
                                 height, PixelBGR, FastUpsample | AccurateDct);
        destroy(handle);
        return r == 0;
    }

    void* library = nullptr;
    Init init = nullptr;
    Decompress decompress = nullptr;
    Destroy destroy = nullptr;
};
} // namespace mrvbench
