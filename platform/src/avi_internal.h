// Internals of the AVI layer: the RIFF reader and writer under the
// AVIFile objects, and small helpers shared by the codecs.
#pragma once

#include "platform/vfw.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace mrv::avi
{
inline uint16_t Get16(const BYTE* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t Get32(const BYTE* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void Put16(std::string& s, uint32_t v)
{
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}
inline void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

/// The number of rows of a DIB height (negative: top-down), without
/// overflow for the most negative value.
inline LONG Rows(LONG height)
{
    return height < 0 ? (height == INT32_MIN ? INT32_MAX : -height) : height;
}

/// Runs f, turning an exception into an error code: nothing escapes the
/// C interface.
template <class F> HRESULT Guarded(F&& f)
{
    try
    {
        return f();
    }
    catch (const std::bad_alloc&)
    {
        return AVIERR_MEMORY;
    }
    catch (...)
    {
        return AVIERR_INTERNAL;
    }
}

/// Largest width or height we decode or encode.
constexpr LONG kMaxDimension = 32767;

/// Bytes of one DIB row of that width and depth, padded to 4 bytes; 0 when
/// out of range.
inline uint64_t DibStride(LONG width, int bits)
{
    if (width <= 0 || width > kMaxDimension || bits <= 0 || bits > 32)
        return 0;
    return ((uint64_t(width) * uint64_t(bits) + 31) / 32) * 4;
}

/// Colours that follow a header of that depth (0 above 8 bits).
inline DWORD DibColours(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8)
        return h.biClrUsed <= 256 ? h.biClrUsed : 0;
    DWORD most = 1u << h.biBitCount;
    return h.biClrUsed == 0 || h.biClrUsed > most ? most : h.biClrUsed;
}

/// One chunk of a stream in the file.
struct Sample
{
    uint32_t offset; // of the data in the file
    uint32_t size;
    bool key;
};

struct StreamData
{
    bool valid = false;
    AVISTREAMINFOA info{};
    std::vector<BYTE> format;
    std::vector<Sample> samples;
    std::vector<LONG> keys;          // sample numbers of key frames, ascending
    std::vector<uint64_t> byteStart; // fixed-size samples: bytes before each chunk
    uint64_t totalBytes = 0;
    uint32_t largest = 0;
    // Writing.
    std::vector<BYTE> indexFlags;
    bool video() const { return info.fccType == streamtypeVIDEO; }
};

class Container
{
public:
    virtual ~Container() = default;
    virtual bool writable() const = 0;
    virtual size_t streamCount() const = 0;
    virtual StreamData* stream(size_t n) = 0;
    virtual AVIFILEINFOA fileInfo() = 0;
    // Reading.
    virtual HRESULT readSample(size_t stream, size_t sample, BYTE* buffer, uint32_t size) = 0;
    // Writing.
    virtual HRESULT createStream(const AVISTREAMINFOA& info, size_t* number) = 0;
    virtual HRESULT setFormat(size_t stream, const BYTE* format, size_t size) = 0;
    virtual HRESULT setName(size_t stream, const char* name) = 0;
    virtual HRESULT writeSample(size_t stream, const BYTE* data, uint32_t size, DWORD flags) = 0;
    virtual HRESULT finish() = 0;
};

/// Parses the file behind an open mmio handle; the handle is the
/// container's from then on, also on failure.
HRESULT OpenReader(HMMIO file, std::unique_ptr<Container>* container);
/// A new file to write into the open handle.
std::unique_ptr<Container> NewWriter(HMMIO file);

/// The AVIFile objects.
PAVISTREAM NewFileStream(PAVIFILE file, Container* container, size_t number);
PAVIFILE NewFile(std::unique_ptr<Container> container);

/// Built-in compressors.
LRESULT CALLBACK DibDriver(DWORD_PTR id, HDRVR driver, UINT message, LPARAM lParam1,
                           LPARAM lParam2);
LRESULT CALLBACK MjpgDriver(DWORD_PTR id, HDRVR driver, UINT message, LPARAM lParam1,
                            LPARAM lParam2);

/// A copy of a FOURCC with letters turned to upper case, for comparing
/// handler codes.
DWORD UpperFourcc(DWORD code);
} // namespace mrv::avi
