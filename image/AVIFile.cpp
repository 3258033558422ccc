/*
 * Reads and writes video files through the Windows AVI and video compression libraries, one video
 * stream per file. The reader's open() sets up a decompressor and its buffers once; get_map() then
 * decodes forward from a key frame and turns the decoded rows into a new PixelMap. The compression
 * options own a source format block and a COMPVARS, which they deep-copy, store in and load from
 * persistent streams, and hand to the writer. The writer makes its stream only when the first
 * bitmap arrives, because that bitmap fixes the size, depth and colours. File and options objects
 * share a per-thread count that keeps the AVI library initialised while they live.
 */
#include "image/AVIFile.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "platform/globalmem.h"
#include "platform/standalone/FieldError.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Format blocks of this size are copied whole with memcpy, so a buffer handed over as a source
// format must have this many readable bytes even when it uses few colours or none.
constexpr long kBlock = GAVICompressionOptions::FormatBlockSize;
// Formats and compressor states above these sizes are refused.
constexpr long kMaxFormatBytes = 1L << 20;
// Checked in read() before memory is allocated for a state whose size comes from the stream.
constexpr long kMaxStateBytes = 16L << 20;
// Bounds the buffer for compressed samples, both when it is first allocated and when
// read_compressed_frame() grows it.
constexpr long kMaxSampleBytes = 1L << 30;

// Live objects of this file on the thread: the AVI library is initialised
// with the first and left with the last.
thread_local int tAviUsers = 0;

// Calls must be paired with AviLeave() on the same thread, because the count is thread-local: an
// object made on one thread has to be destroyed there too.
void AviEnter()
{
    if (tAviUsers++ == 0)
        AVIFileInit();
}

// The test for a positive count makes a surplus call do nothing instead of driving the count below
// zero, which would make a later AviEnter() skip the initialisation.
void AviLeave()
{
    if (tAviUsers > 0 && --tAviUsers == 0)
        AVIFileExit();
}

// Bytes per row, rounded up to whole 32-bit words as bitmaps require. Width 5 at 24 bits is 120
// bits; (120 + 31) / 32 gives 4 words, so 16 bytes.
long Stride(long width, int bits)
{
    return ((width * bits + 31) / 32) * 4;
}

// Returns the address of a zeroed, locked global block, or null on failure. The handle isn't kept,
// since FreeGlobal() finds it again from the address. Such blocks must not be passed to
// std::free().
LPVOID NewGlobal(size_t bytes)
{
    HGLOBAL block = GlobalAlloc(GHND, bytes);
    return block ? GlobalLock(block) : nullptr;
}

// Null is ignored and the caller's pointer is cleared, so a second call does nothing. Where a
// typed member is freed through a local LPVOID, only that local is cleared and the member has to
// be reset separately.
void FreeGlobal(LPVOID& p)
{
    if (p)
    {
        HGLOBAL block = GlobalHandle(p);
        GlobalUnlock(block);
        GlobalFree(block);
        p = nullptr;
    }
}

// Size of a header plus the colours it declares, capped at 256 entries. With biClrUsed 16 that is
// 40 + 64 = 104 bytes; with biClrUsed 0 it is the header alone, whatever the depth.
long OutputFormatBytes(const BITMAPINFO* format)
{
    DWORD colours = std::min<DWORD>(format->bmiHeader.biClrUsed, 256);
    return long(sizeof(BITMAPINFOHEADER) + 4 * colours);
}

/// A global block freed unless released.
struct GlobalHolder
{
    LPVOID p = nullptr;
    ~GlobalHolder() { FreeGlobal(p); }
    // Hands the block to the caller, who must free it from then on; the destructor finds null and
    // leaves it alone.
    LPVOID release()
    {
        LPVOID r = p;
        p = nullptr;
        return r;
    }
};
} // namespace

// ---------------------------------------------------------------- GAVIFile

GAVIFile::GAVIFile()
{
    AviEnter();
}

GAVIFile::~GAVIFile()
{
    // close() of the derived class has run; release what is left.
    GAVIFile::close();
    // Must come after close(): the stream and file have to be released while the library is still
    // initialised.
    AviLeave();
}

// An object that already has a file refuses another and keeps the one it has, so close() must come
// first. A null name is passed on as an empty string.
bool GAVIFile::open_file(const char* name, UINT mode)
{
    if (m_file)
        return false;
    PAVIFILE file = nullptr;
    if (AVIFileOpenA(&file, name ? name : "", mode, nullptr) != AVIERR_OK || !file)
        return false;
    m_file = file;
    return true;
}

// Releases the stream before the file it belongs to. Both pointers are cleared, so the call can be
// repeated, as happens when a derived destructor and then the base destructor run it.
void GAVIFile::close()
{
    if (m_stream)
    {
        AVIStreamRelease(m_stream);
        m_stream = nullptr;
    }
    if (m_file)
    {
        AVIFileRelease(m_file);
        m_file = nullptr;
    }
}

// ---------------------------------------------------------------- reader

GInputAVIFile::GInputAVIFile() : m_palette(256, 0) {}

// The result of open() is dropped here; a caller who needs to know whether it worked should use
// the default constructor and call open().
GInputAVIFile::GInputAVIFile(const char* name) : m_palette(256, 0)
{
    open(name);
}

// The reader's own close() has to run here, because the base destructor calls only
// GAVIFile::close(), which knows nothing of the decompressor and the buffers.
GInputAVIFile::~GInputAVIFile()
{
    close();
}

bool GInputAVIFile::open(const char* name)
{
    if (!open_file(name, OF_READ | OF_SHARE_DENY_WRITE))
        return false;
    if (!open_stream())
    {
        // open_stream() returns from the middle of its work on failure, with whatever it has
        // acquired so far stored in members. This call releases all of that, along with the file.
        close();
        return false;
    }
    // Means that nothing is decoded yet. It also makes frame 0 count as the next frame in
    // get_map(), so reading from the start needs no key frame search.
    m_currentFrame = -1;
    return true;
}

// Each resource goes into its member as soon as it is obtained, so that close() can release it
// after a failure at any later step. The function itself cleans up nothing and must be followed by
// close() when it returns false.
bool GInputAVIFile::open_stream()
{
    PAVISTREAM stream = nullptr;
    if (AVIFileGetStream(m_file, &stream, streamtypeVIDEO, 0) != AVIERR_OK || !stream)
        return false;
    m_stream = stream;
    AVISTREAMINFOA info{};
    if (AVIStreamInfo(m_stream, &info, sizeof info) != AVIERR_OK)
        return false;
    m_frameCount = long(info.dwLength);

    // The input format, in a block of at least header and 256 colours.
    LONG position = AVIStreamFindSample(m_stream, 0, FIND_FORMAT | FIND_FROM_START);
    if (position < 0)
        position = 0;
    // The first call passes no buffer and only asks for the size; the second, after the
    // allocation, fetches the format itself.
    LONG size = 0;
    if (AVIStreamReadFormat(m_stream, position, nullptr, &size) != AVIERR_OK ||
        size < LONG(sizeof(BITMAPINFOHEADER)) || size > kMaxFormatBytes)
        return false;
    // The block is zeroed and may be larger than the stored format, so colour entries the file
    // doesn't supply read as zero.
    const long blockSize = std::max<long>(size, kBlock);
    m_inFormat = static_cast<BITMAPINFOHEADER*>(std::calloc(size_t(blockSize), 1));
    if (!m_inFormat)
        return false;
    m_inFormatSize = blockSize;
    if (AVIStreamReadFormat(m_stream, position, m_inFormat, &size) != AVIERR_OK)
        return false;
    const long width = m_inFormat->biWidth;
    // A negative biHeight marks top-down rows, so the size checks use its absolute value while the
    // header keeps the sign.
    const long height = std::labs(long(m_inFormat->biHeight));
    if (width <= 0 || height <= 0)
        return false;

    m_decompressor =
        ICLocate(ICTYPE_VIDEO, info.fccHandler, m_inFormat, nullptr, ICMODE_DECOMPRESS);
    if (!m_decompressor)
        return false;

    // The output format: the decoder's suggestion when it is 8, 24 or 32
    // bits, else the first of 24, 32 and 8 that it takes.
    m_outFormat = static_cast<BITMAPINFOHEADER*>(std::calloc(size_t(kBlock), 1));
    if (!m_outFormat)
        return false;
    // Starts from an empty block, so that nothing of an earlier suggestion or colour table
    // survives. The positive height asks for bottom-up rows.
    auto reset = [&]()
    {
        std::memset(m_outFormat, 0, size_t(kBlock));
        m_outFormat->biSize = sizeof(BITMAPINFOHEADER);
        m_outFormat->biWidth = m_inFormat->biWidth;
        m_outFormat->biHeight = LONG(height);
        m_outFormat->biPlanes = 1;
        m_outFormat->biCompression = BI_RGB;
    };
    reset();
    // The result isn't tested: if the decoder writes nothing, biBitCount is still 0 from reset()
    // and the search below picks a depth.
    ICDecompressGetFormat(m_decompressor, m_inFormat, m_outFormat);
    bool forced = false;
    const int suggested = m_outFormat->biBitCount;
    if (suggested != 8 && suggested != 24 && suggested != 32)
    {
        // Only the depth and the image size change between attempts; the rest of the header stays
        // as the decoder suggested it. The first accepted depth wins.
        for (int bits : {24, 32, 8})
        {
            m_outFormat->biBitCount = WORD(bits);
            m_outFormat->biSizeImage = GAVICompressionOptions::ImageSize(*m_outFormat);
            if (ICDecompressExQuery(m_decompressor, 0, m_inFormat, nullptr, 0, 0, int(width),
                                    int(height), m_outFormat, nullptr, 0, 0, int(width),
                                    int(height)) == ICERR_OK)
            {
                forced = true;
                break;
            }
        }
        if (!forced)
        {
            // No preferred depth was accepted, so the header changed by the loop is put back to
            // the decoder's own suggestion. Depths of 1, 4 and 16 bits reach get_map() this way
            // and are converted there.
            reset();
            ICDecompressGetFormat(m_decompressor, m_inFormat, m_outFormat);
        }
    }
    const int bits = m_outFormat->biBitCount;
    // The later code takes the decoded frame to have exactly the input's width and height, so a
    // decoder that would scale is refused.
    if (bits <= 0 || bits > 32 || m_outFormat->biWidth != width ||
        std::labs(long(m_outFormat->biHeight)) != height)
        return false;

    // The decoded frame: the format's size, never less than the rows.
    m_decodedSize = std::max<long>(long(m_outFormat->biSizeImage), Stride(width, bits) * height);
    m_decoded = static_cast<unsigned char*>(std::calloc(size_t(m_decodedSize), 1));
    if (!m_decoded)
        return false;
    // biSizeImage may be 0 here. The minimum of 1 gives a real buffer to start with, and
    // read_compressed_frame() enlarges it when a sample needs more.
    m_compressedSize = std::max<long>(long(m_inFormat->biSizeImage), 1);
    if (m_compressedSize > kMaxSampleBytes)
        return false;
    m_compressed = static_cast<unsigned char*>(std::malloc(size_t(m_compressedSize)));
    if (!m_compressed)
        return false;

    if (bits <= 8)
    {
        // The depth was changed to 8 bits after the decoder had suggested something else, so its
        // colours must be requested for the new format.
        if (forced)
            ICDecompressGetPalette(m_decompressor, m_inFormat, m_outFormat);
        // A biClrUsed of 0 means the full table for the depth, for example 16 colours at 4 bits.
        // The cap at 256 keeps the loop inside both the table and entries.
        DWORD colours = m_outFormat->biClrUsed ? m_outFormat->biClrUsed : (1u << bits);
        colours = std::min<DWORD>(colours, 256);
        const auto* table = reinterpret_cast<const RGBQUAD*>(
            reinterpret_cast<const unsigned char*>(m_outFormat) + sizeof(BITMAPINFOHEADER));
        RGB_Color entries[256];
        for (DWORD i = 0; i < colours; ++i)
            entries[i] = RGB_Color(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
        m_palette.set(entries, static_cast<unsigned short>(colours), 0);
    }

    const LRESULT begun =
        ICDecompressExBegin(m_decompressor, 0, m_inFormat, nullptr, 0, 0, int(width), int(height),
                            m_outFormat, nullptr, 0, 0, int(width), int(height));
    // A decoder that doesn't support the begin message is still accepted. m_begun records which
    // case applied, so that close() sends the end message only after a successful begin.
    if (begun != ICERR_OK && begun != ICERR_UNSUPPORTED)
        return false;
    m_begun = begun == ICERR_OK;
    return true;
}

// Works on a partly opened reader as well, since std::free() accepts null and the pointers are
// cleared afterwards. The decompression is ended before its handle is closed, and the base class
// releases the stream and file last.
void GInputAVIFile::close()
{
    if (m_decompressor)
    {
        if (m_begun)
            ICDecompressExEnd(m_decompressor);
        ICClose(m_decompressor);
        m_decompressor = nullptr;
    }
    m_begun = false;
    std::free(m_inFormat);
    std::free(m_outFormat);
    std::free(m_compressed);
    std::free(m_decoded);
    m_inFormat = m_outFormat = nullptr;
    m_compressed = m_decoded = nullptr;
    m_inFormatSize = m_compressedSize = m_decodedSize = 0;
    m_frameCount = 0;
    GAVIFile::close();
}

int GInputAVIFile::get_width() const
{
    return m_outFormat ? int(m_outFormat->biWidth) : 0;
}

int GInputAVIFile::get_height() const
{
    return m_outFormat ? int(std::labs(long(m_outFormat->biHeight))) : 0;
}

// Finds the key frame at or before n without reading or decoding, so the position of get_map() is
// unaffected. Returns -1 when no stream is open.
long GInputAVIFile::get_nearest_key_frame(long n) const
{
    return m_stream ? AVIStreamFindSample(m_stream, LONG(n), FIND_KEY | FIND_PREV) : -1;
}

// Fetches sample n into m_compressed and records its size in the input header for the
// decompressor. It doesn't check n against the frame count; get_map() has done that.
bool GInputAVIFile::read_compressed_frame(long n)
{
    if (!m_stream || !m_compressed)
        return false;
    LONG bytes = 0;
    LONG samples = 0;
    HRESULT hr =
        AVIStreamRead(m_stream, LONG(n), 1, m_compressed, LONG(m_compressedSize), &bytes, &samples);
    if (hr == AVIERR_BUFFERTOOSMALL)
    {
        // A sample larger than the format promised: grow the buffer to it.
        LONG need = 0;
        if (AVIStreamRead(m_stream, LONG(n), 1, nullptr, 0, &need, nullptr) != AVIERR_OK ||
            need <= m_compressedSize || need > kMaxSampleBytes)
            return false;
        // Kept in a separate pointer because a failed realloc leaves the old block allocated:
        // m_compressed still owns it and close() will free it.
        auto* bigger = static_cast<unsigned char*>(std::realloc(m_compressed, size_t(need)));
        if (!bigger)
            return false;
        m_compressed = bigger;
        m_compressedSize = need;
        hr = AVIStreamRead(m_stream, LONG(n), 1, m_compressed, LONG(m_compressedSize), &bytes,
                           &samples);
    }
    if (hr != AVIERR_OK)
        return false;
    // ICDecompress() has no separate size argument and takes the length of the compressed data
    // from this field, so it must be updated for each sample.
    m_inFormat->biSizeImage = DWORD(bytes);
    return true;
}

// Returns a new map that the caller must destroy, or null on failure. Frames may depend on earlier
// ones, so only the frame right after the last decoded one can be decoded directly. After frame 4,
// asking for 5 decodes one frame; asking for 12 with a key frame at 10 decodes 10, 11 and 12.
// Asking for the same frame twice also goes back to its key frame.
PixelMap* GInputAVIFile::get_map(long n)
{
    if (!m_file || !m_stream || !m_decompressor || n < 0 || n >= m_frameCount)
        return nullptr;
    if (n != m_currentFrame + 1)
    {
        const LONG key = AVIStreamFindSample(m_stream, LONG(n), FIND_KEY | FIND_PREV);
        if (key < 0)
            return nullptr;
        // One before the key frame, because the loop below increments before it reads.
        m_currentFrame = long(key) - 1;
    }
    while (m_currentFrame < n)
    {
        ++m_currentFrame;
        if (!read_compressed_frame(m_currentFrame) ||
            ICDecompress(m_decompressor, ICDECOMPRESS_PREROLL, m_inFormat, m_compressed,
                         m_outFormat, m_decoded) != ICERR_OK)
            return nullptr;
    }

    const int width = get_width();
    const int height = get_height();
    const int bits = m_outFormat->biBitCount;
    // Only 8-bit output keeps its palette indices. Depths of 1, 4 and 16 bits get an RGB map,
    // which the converters below fill pixel by pixel.
    const int format = bits == 8    ? AbstractImage::Index
                       : bits == 32 ? AbstractImage::RGBAlpha
                                    : AbstractImage::RGB;
    // Running out of memory is reported as a null result, both when the object can't be allocated
    // and when it comes back without pixels.
    auto* map =
        new (std::nothrow) PixelMap(width, height, format, bits == 8 ? &m_palette : nullptr);
    if (!map || !map->has_pixels())
    {
        if (map)
            GStreamable::destroy(map);
        return nullptr;
    }
    switch (bits)
    {
    case 8:
    case 24:
    case 32:
    {
        // Both are bottom-up rows padded to 4 bytes; a top-down output is
        // turned over.
        const long stride = Stride(width, bits);
        if (m_outFormat->biHeight < 0)
        {
            for (int y = 0; y < height; ++y)
                std::memcpy(map->get_pixels_address(y), m_decoded + long(y) * stride,
                            size_t(std::min<long>(stride, map->get_stride())));
        }
        else
        {
            long bytes =
                m_outFormat->biSizeImage ? long(m_outFormat->biSizeImage) : stride * height;
            // Takes the smallest of the declared image size, the map's size and the decoded
            // buffer, so the copy can't run past either block.
            bytes = std::min({bytes, map->get_size(), m_decodedSize});
            std::memcpy(map->get_pixels_address(), m_decoded, size_t(bytes));
        }
        break;
    }
    case 1:
        convert_from_1_bit(*map);
        break;
    case 4:
        convert_from_4_bit(*map);
        break;
    case 16:
        convert_from_16_bit(*map);
        break;
    default:
        break;
    }
    return map;
}

// Expands packed palette indices into colours, with the leftmost pixel in the highest bits of each
// byte. At 4 bits, x = 2 reads byte 1 with shift 8 - 4 * 1 = 4, the high half, and x = 3 reads the
// same byte with shift 0. bits must divide 8 evenly.
void GInputAVIFile::convert_indexed(PixelMap& image, int bits) const
{
    const int width = image.get_width();
    const int height = image.get_height();
    const long stride = Stride(width, bits);
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (int row = 0; row < height; ++row)
    {
        // Turns a stored row into a row counted from the top. In a bottom-up frame of height 10,
        // stored row 0 is the lowest line, y = 9.
        const int y = m_outFormat->biHeight < 0 ? row : height - 1 - row;
        const unsigned char* line = m_decoded + long(row) * stride;
        for (int x = 0; x < width; ++x)
        {
            const int shift = 8 - bits * (x % perByte + 1);
            const unsigned index = (line[x / perByte] >> shift) & mask;
            // An index beyond the palette gives a default colour instead of reading past the
            // table.
            image.set_pixel(
                x, y, index < m_palette.getCount() ? m_palette.get_color(index) : RGB_Color());
        }
    }
}

void GInputAVIFile::convert_from_1_bit(PixelMap& image) const
{
    convert_indexed(image, 1);
}

void GInputAVIFile::convert_from_4_bit(PixelMap& image) const
{
    convert_indexed(image, 4);
}

// Reads each pixel as a little-endian word with five bits per channel, red highest, and ignores
// the top bit.
void GInputAVIFile::convert_from_16_bit(PixelMap& image) const
{
    const int width = image.get_width();
    const int height = image.get_height();
    const long stride = Stride(width, 16);
    // Widens five bits to eight by repeating the top bits at the bottom, so that full intensity
    // stays full: 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
    auto five = [](unsigned v) { return static_cast<unsigned char>((v << 3) | (v >> 2)); };
    for (int row = 0; row < height; ++row)
    {
        const int y = m_outFormat->biHeight < 0 ? row : height - 1 - row;
        const unsigned char* line = m_decoded + long(row) * stride;
        for (int x = 0; x < width; ++x)
        {
            const unsigned v = unsigned(line[2 * x]) | (unsigned(line[2 * x + 1]) << 8);
            image.set_pixel(x, y,
                            RGB_Color(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31)));
        }
    }
}

// ---------------------------------------------------------------- options

DWORD GAVICompressionOptions::ImageSize(const BITMAPINFOHEADER& h)
{
    const long long height = std::llabs((long long)h.biHeight);
    // Rounds the width up to a multiple of four pixels, so it can give more than Stride(): width 5
    // at 24 bits counts as 8 pixels, 24 bytes a row against 16. For 320 x 200 at 24 bits the
    // result is 192000.
    return DWORD(((long long)(h.biWidth + 3) / 4) * h.biBitCount * height * 4 / 8);
}

GAVICompressionOptions::GAVICompressionOptions()
{
    AviEnter();
    set_defaults();
}

// Leaves the AVI library alone: AviEnter() isn't called, and m_counted tells the destructor to
// skip AviLeave() as well.
GAVICompressionOptions::GAVICompressionOptions(NoInit) : m_counted(false)
{
    set_defaults();
}

// Expects an object that owns nothing yet, since m_source and m_vars are overwritten without being
// released. Throws std::bad_alloc when the format block can't be had.
void GAVICompressionOptions::set_defaults()
{
    m_frameRate = 15;
    m_source = static_cast<BITMAPINFO*>(std::calloc(size_t(kBlock), 1));
    if (!m_source)
        throw std::bad_alloc();
    BITMAPINFOHEADER& h = m_source->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = 320;
    h.biHeight = 200;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = ImageSize(h);
    std::memset(&m_vars, 0, sizeof m_vars);
    m_vars.cbSize = sizeof(COMPVARS);
    // Marks the fields as usable: without this flag get_options() returns an empty
    // AVICOMPRESSOPTIONS and CopyVars() opens no compressor.
    m_vars.dwFlags = ICMF_COMPVARS_VALID;
    m_vars.fccType = ICTYPE_VIDEO;
    m_vars.fccHandler = comptypeDIB;
    m_vars.lKey = 15;
    // In thousands of bytes per second, as get_options() multiplies it by 1000.
    m_vars.lDataRate = 300;
    m_vars.lQ = 7500;
}

GAVICompressionOptions::GAVICompressionOptions(const GAVICompressionOptions& o)
    : m_frameRate(o.m_frameRate)
{
    AviEnter();
    m_source = static_cast<BITMAPINFO*>(std::malloc(size_t(kBlock)));
    if (!m_source)
    {
        // The destructor doesn't run for an object whose constructor throws, so the count taken
        // above is given back here.
        AviLeave();
        throw std::bad_alloc();
    }
    std::memcpy(m_source, o.m_source, size_t(kBlock));
    std::memset(&m_vars, 0, sizeof m_vars);
    CopyVars(o.m_vars, m_vars);
}

// Both objects already own a source block of the same size, so the formats are copied in place and
// nothing needs allocating for them.
GAVICompressionOptions& GAVICompressionOptions::operator=(const GAVICompressionOptions& o)
{
    if (this == &o)
        return *this;
    std::memcpy(m_source, o.m_source, size_t(kBlock));
    set_options(o.m_vars);
    m_frameRate = o.m_frameRate;
    return *this;
}

GAVICompressionOptions::~GAVICompressionOptions()
{
    // Has to come before AviLeave(), so that the compressor and its memory are released while the
    // library is still in use.
    ICCompressorFree(&m_vars);
    std::free(m_source);
    if (m_counted)
        AviLeave();
}

// Makes a deep copy with its own compressor handle and memory blocks, so each side can be freed
// independently. The target's old pointers are overwritten, not released, so callers free it first
// or pass an empty one. If a block can't be allocated, its pointer stays null and the copy carries
// on without it.
void GAVICompressionOptions::CopyVars(const COMPVARS& from, COMPVARS& to)
{
    to = from;
    to.cbSize = sizeof(COMPVARS);
    to.hic = nullptr;
    to.lpbiIn = nullptr;
    to.lpbiOut = nullptr;
    to.lpBitsOut = nullptr;
    to.lpBitsPrev = nullptr;
    // The frame counters and work buffers belong to a compression run in progress, so the copy
    // starts without them.
    to.lFrame = 0;
    to.lKeyCount = 0;
    to.lpState = nullptr;
    to.cbState = 0;
    if (from.dwFlags & ICMF_COMPVARS_VALID)
        to.hic = ICOpen(from.fccType, from.fccHandler, ICMODE_COMPRESS);
    if (from.lpbiOut)
    {
        const long bytes = OutputFormatBytes(from.lpbiOut);
        if (LPVOID block = NewGlobal(size_t(bytes)))
        {
            std::memcpy(block, from.lpbiOut, size_t(bytes));
            // Must match the number of colours actually copied: a declared count of 300 is stored
            // as 256, which keeps later size calculations within the block.
            static_cast<BITMAPINFO*>(block)->bmiHeader.biClrUsed =
                std::min<DWORD>(from.lpbiOut->bmiHeader.biClrUsed, 256);
            to.lpbiOut = static_cast<LPBITMAPINFO>(block);
        }
    }
    if (from.lpState && from.cbState > 0)
    {
        if (LPVOID block = NewGlobal(size_t(from.cbState)))
        {
            std::memcpy(block, from.lpState, size_t(from.cbState));
            to.lpState = block;
            to.cbState = from.cbState;
        }
    }
}

// Copies a whole format block, not just a header, so format must point to a buffer of
// FormatBlockSize bytes. Null leaves the present format unchanged.
void GAVICompressionOptions::set_source_format(const BITMAPINFOHEADER* format)
{
    if (format)
        std::memcpy(m_source, format, size_t(kBlock));
}

// Takes over size, depth and planes only. The compression field and the colours stay as they were,
// which is why create_compressed_stream() sets them itself afterwards. A null or unusable handle
// changes nothing.
void GAVICompressionOptions::set_source_format(HBITMAP bitmap)
{
    BITMAP bm{};
    if (!bitmap || GetObject(bitmap, sizeof bm, &bm) == 0)
        return;
    BITMAPINFOHEADER& h = m_source->bmiHeader;
    h.biWidth = bm.bmWidth;
    h.biHeight = bm.bmHeight;
    h.biSizeImage = DWORD(bm.bmWidthBytes * bm.bmHeight);
    h.biPlanes = bm.bmPlanes;
    h.biBitCount = bm.bmBitsPixel;
}

// Replaces the output format with a private copy; null just removes it. The old block is gone
// before the new one is allocated, so running out of memory leaves no output format.
void GAVICompressionOptions::set_output_format(const BITMAPINFO* format)
{
    LPVOID old = m_vars.lpbiOut;
    FreeGlobal(old);
    m_vars.lpbiOut = nullptr;
    if (!format)
        return;
    const long bytes = OutputFormatBytes(format);
    if (LPVOID block = NewGlobal(size_t(bytes)))
    {
        std::memcpy(block, format, size_t(bytes));
        static_cast<BITMAPINFO*>(block)->bmiHeader.biClrUsed =
            std::min<DWORD>(format->bmiHeader.biClrUsed, 256);
        m_vars.lpbiOut = static_cast<LPBITMAPINFO>(block);
    }
}

void GAVICompressionOptions::set_options(const COMPVARS& vars)
{
    // Freeing first would destroy the very data that is about to be copied.
    if (&vars == &m_vars)
        return;
    ICCompressorFree(&m_vars);
    CopyVars(vars, m_vars);
}

// vars must be initialised, either zeroed or filled earlier, because whatever it holds is freed
// before the copy. The caller then owns the copy and releases it with ICCompressorFree().
void GAVICompressionOptions::get_options(COMPVARS& vars) const
{
    if (&vars == &m_vars)
        return;
    ICCompressorFree(&vars);
    CopyVars(m_vars, vars);
}

void GAVICompressionOptions::get_options(AVICOMPRESSOPTIONS& options) const
{
    std::memset(&options, 0, sizeof options);
    if (!(m_vars.dwFlags & ICMF_COMPVARS_VALID))
        return;
    options.fccType = m_vars.fccType;
    options.fccHandler = m_vars.fccHandler;
    options.dwKeyFrameEvery = DWORD(m_vars.lKey);
    options.dwQuality = DWORD(m_vars.lQ);
    // A data rate of 300 becomes 300000 bytes per second.
    options.dwBytesPerSecond = DWORD(m_vars.lDataRate) * 1000;
    options.dwFlags = AVICOMPRESSF_VALID | AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_DATARATE;
}

// The dialog edits m_vars directly. False means that it was cancelled or failed.
bool GAVICompressionOptions::choose_compressor(HWND parent)
{
    return ICCompressorChoose(parent, ICMF_CHOOSE_KEYFRAME | ICMF_CHOOSE_DATARATE, m_source,
                              nullptr, &m_vars, nullptr) != FALSE;
}

// The order is fixed by read(): version, record, optional output format, source format, optional
// state, frame rate. Each optional part is preceded by a byte of 0 or 1 and, when present, its
// size. A change of layout needs a new version number here and a branch for it in read().
void GAVICompressionOptions::write(opstream& os) const
{
    os.writeByte(3);
    // A shallow copy that still shares the pointers of m_vars, so it must never be passed to
    // ICCompressorFree().
    COMPVARS plain = m_vars;
    plain.lFrame = 0;
    plain.lKeyCount = 0;
    plain.cbState = 0;
    BYTE record[COMPVARS_RECORD_SIZE];
    MrvCompVarsToRecord(&plain, record);
    os.writeBytes(record, sizeof record);
    if (m_vars.lpbiOut)
    {
        const long bytes = OutputFormatBytes(m_vars.lpbiOut);
        os.writeByte(1);
        os.writeDWord(uint32_t(bytes));
        os.writeBytes(m_vars.lpbiOut, size_t(bytes));
    }
    else
        os.writeByte(0);
    // Written without a size, so the block size is part of the stored layout: changing
    // FormatBlockSize would make existing records unreadable.
    os.writeBytes(m_source, size_t(kBlock));
    if (m_vars.lpState && m_vars.cbState > 0)
    {
        os.writeByte(1);
        os.writeDWord(uint32_t(m_vars.cbState));
        os.writeBytes(m_vars.lpState, size_t(m_vars.cbState));
    }
    else
        os.writeByte(0);
    os.writeDWord(uint32_t(m_frameRate));
}

// Collects everything in local variables first and changes the object only when the whole record
// has been read. An exception on the way therefore leaves the options as they were, and the
// holders free what was allocated. Versions 0 to 3 are accepted; later versions add the source
// format (1), the state (2) and the frame rate (3).
void GAVICompressionOptions::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > 3)
        throw InvalidPStream_Exception(
            mrv::FieldError("The compression options", "version", version, "is unknown"));
    BYTE record[COMPVARS_RECORD_SIZE];
    if (is.readBytes(record, sizeof record) != sizeof record)
        throw InvalidPStream_Exception("The compression options are cut short");
    COMPVARS vars;
    std::memset(&vars, 0, sizeof vars);
    MrvCompVarsFromRecord(record, &vars);

    GlobalHolder output;
    const uint8_t hasOutput = is.readByte();
    is.check();
    if (hasOutput > 1)
        throw InvalidPStream_Exception("Damaged compression options");
    if (hasOutput)
    {
        const uint32_t bytes = is.readDWord();
        is.check();
        if (bytes < sizeof(BITMAPINFOHEADER) || bytes > uint32_t(kBlock))
            throw InvalidPStream_Exception(mrv::FieldError("The compressor's output format", "size",
                                                           bytes, "is out of range"));
        is.checkCount(bytes);
        // Allocated at full block size and zeroed although fewer bytes may follow, so a header
        // that declares more colours than were stored still finds zeroed entries behind it.
        output.p = NewGlobal(size_t(kBlock));
        if (!output.p)
            throw OutOfMemory_Exception();
        if (is.readBytes(output.p, bytes) != bytes)
            throw InvalidPStream_Exception("The compression options are cut short");
    }
    std::vector<unsigned char> source;
    if (version >= 1)
    {
        source.resize(size_t(kBlock));
        if (is.readBytes(source.data(), source.size()) != source.size())
            throw InvalidPStream_Exception("The compression options are cut short");
    }
    GlobalHolder state;
    uint32_t stateBytes = 0;
    bool hasState = false;
    if (version >= 2)
    {
        const uint8_t flag = is.readByte();
        is.check();
        if (flag > 1)
            throw InvalidPStream_Exception("Damaged compression options");
        if (flag)
        {
            hasState = true;
            stateBytes = is.readDWord();
            is.check();
            if (stateBytes == 0 || stateBytes > uint32_t(kMaxStateBytes))
                throw InvalidPStream_Exception("Damaged compressor state");
            is.checkCount(stateBytes);
            state.p = NewGlobal(stateBytes);
            if (!state.p)
                throw OutOfMemory_Exception();
            if (is.readBytes(state.p, stateBytes) != stateBytes)
                throw InvalidPStream_Exception("The compression options are cut short");
        }
    }
    // Records before version 3 carry no rate, so the present one stays in force.
    int rate = m_frameRate;
    if (version >= 3)
    {
        rate = int(is.readDWord());
        is.check();
    }

    // Older records keep the present state data.
    GlobalHolder kept;
    LONG keptBytes = 0;
    if (version < 2 && m_vars.lpState && m_vars.cbState > 0)
    {
        // set_options() below releases the present state together with the other compressor data,
        // so a copy has to be taken beforehand.
        kept.p = NewGlobal(size_t(m_vars.cbState));
        if (!kept.p)
            throw OutOfMemory_Exception();
        std::memcpy(kept.p, m_vars.lpState, size_t(m_vars.cbState));
        keptBytes = m_vars.cbState;
    }

    // Everything read: apply.
    set_options(vars);
    if (output.p)
        m_vars.lpbiOut = static_cast<LPBITMAPINFO>(output.release());
    if (version >= 1)
        std::memcpy(m_source, source.data(), size_t(kBlock));
    if (version >= 2)
    {
        // A record of version 2 or later decides about the state completely: without one, any
        // state left in m_vars is dropped. Pointer and size are set together so that they always
        // agree.
        LPVOID old = m_vars.lpState;
        FreeGlobal(old);
        m_vars.lpState = hasState ? state.release() : nullptr;
        m_vars.cbState = hasState ? LONG(stateBytes) : 0;
    }
    else if (kept.p)
    {
        m_vars.lpState = kept.release();
        m_vars.cbState = keptBytes;
    }
    m_frameRate = rate;
}

opstream& operator<<(opstream& os, const GAVICompressionOptions& options)
{
    options.write(os);
    return os;
}

ipstream& operator>>(ipstream& is, GAVICompressionOptions& options)
{
    options.read(is);
    return is;
}

// ---------------------------------------------------------------- writer

GAVICompressionOptions& GOutputAVIFile::DefaultOptions()
{
    // Built on first use. The NoInit form keeps this long-lived object out of the per-thread
    // library count, which it would otherwise hold above zero for the thread that first asked for
    // it.
    static GAVICompressionOptions options{GAVICompressionOptions::NoInit()};
    return options;
}

const GAVICompressionOptions& GOutputAVIFile::GetDefaultOptions()
{
    return DefaultOptions();
}

// Affects writers constructed afterwards; existing ones hold their own copy, taken in their
// constructor.
void GOutputAVIFile::SetDefaultOptions(const GAVICompressionOptions& options)
{
    DefaultOptions() = options;
}

GOutputAVIFile::GOutputAVIFile() : m_options(DefaultOptions()) {}

GOutputAVIFile::GOutputAVIFile(const char* name) : m_options(DefaultOptions())
{
    open(name);
}

GOutputAVIFile::~GOutputAVIFile()
{
    close();
}

// Creates the file but no stream, because the frame format isn't known before the first bitmap
// reaches put_map().
bool GOutputAVIFile::open(const char* name)
{
    m_currentFrame = 0;
    return open_file(name, OF_CREATE | OF_WRITE);
}

// Derives the stream's format from the first bitmap and stores it in m_options, where put_map()
// later compares each frame with it. m_stream is set only after every step has succeeded, so a
// failure leaves it null and the next put_map() tries again.
bool GOutputAVIFile::create_compressed_stream(HBITMAP bitmap)
{
    BITMAP bm{};
    if (!bitmap || GetObject(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    m_options.set_source_format(bitmap);
    BITMAPINFO* source = m_options.get_full_source_format();
    source->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    source->bmiHeader.biCompression = BI_RGB;
    if (bm.bmBitsPixel <= 8)
    {
        // The colours of the bitmap go with its format.
        RGBQUAD colours[256] = {};
        UINT count = 0;
        if (HDC dc = CreateCompatibleDC(nullptr))
        {
            HGDIOBJ old = SelectObject(dc, bitmap);
            // Returns 0 for a bitmap that has no colour table of its own; the format then gets the
            // zeroed entries and a biClrUsed of 0.
            count = GetDIBColorTable(dc, 0, 256, colours);
            // The bitmap must be deselected before the context is deleted.
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        std::memcpy(source->bmiColors, colours, sizeof colours);
        source->bmiHeader.biClrUsed = count;
    }
    else
        source->bmiHeader.biClrUsed = 0;

    AVICOMPRESSOPTIONS options;
    m_options.get_options(options);
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.fccHandler = options.fccHandler;
    // Rate divided by scale gives frames per second, so 15 over 1 is 15. The lower limit of 1
    // keeps a zero or negative frame rate out of the stream header.
    info.dwScale = 1;
    info.dwRate = DWORD(std::max(1, m_options.get_frame_rate()));
    info.dwSuggestedBufferSize = DWORD(bm.bmWidthBytes * bm.bmHeight);
    info.rcFrame.left = 0;
    info.rcFrame.top = 0;
    info.rcFrame.right = bm.bmWidth;
    info.rcFrame.bottom = bm.bmHeight;

    PAVISTREAM plain = nullptr;
    if (AVIFileCreateStream(m_file, &plain, &info) != AVIERR_OK || !plain)
        return false;
    PAVISTREAM compressed = nullptr;
    const HRESULT made = AVIMakeCompressedStream(&compressed, plain, &options, nullptr);
    // The compressed stream holds its own reference to the plain one, so ours is dropped at once,
    // whether or not the call succeeded.
    AVIStreamRelease(plain);
    if (made != AVIERR_OK || !compressed)
        return false;
    // The format has to be set before the first frame is written, and on the compressed stream,
    // which receives the uncompressed frames.
    if (AVIStreamSetFormat(compressed, 0, source, LONG(kBlock)) != AVIERR_OK)
    {
        AVIStreamRelease(compressed);
        return false;
    }
    m_stream = compressed;
    return true;
}

// Appends one bitmap as the next frame. The first call also creates the stream and thereby fixes
// the geometry; later bitmaps of another size or depth are refused and use up no frame number.
bool GOutputAVIFile::put_map(HBITMAP bitmap)
{
    if (!m_file || !bitmap)
        return false;
    if (!m_stream && !create_compressed_stream(bitmap))
        return false;
    BITMAP bm{};
    if (GetObject(bitmap, sizeof bm, &bm) == 0)
        return false;
    // The stream takes frames of its first frame's geometry only.
    const BITMAPINFOHEADER& format = m_options.get_full_source_format()->bmiHeader;
    if (bm.bmWidth != format.biWidth || bm.bmHeight != format.biHeight ||
        bm.bmBitsPixel != format.biBitCount)
        return false;
    long size = long(bm.bmWidthBytes) * bm.bmHeight;
    // Set for a bitmap whose pixels lie in memory, which are then written directly. Otherwise it
    // is null and the rows are fetched with GetDIBits() below.
    const void* bits = bm.bmBits;
    std::vector<unsigned char> buffer;
    if (!bits)
    {
        // Rows as GetDIBits delivers them, padded to 4 bytes.
        const long stride = Stride(bm.bmWidth, bm.bmBitsPixel);
        size = stride * bm.bmHeight;
        try
        {
            buffer.resize(size_t(std::max(size, long(bm.bmWidthBytes) * bm.bmHeight)));
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        // GetDIBits() writes to the header and colour table it is given, so it gets a copy and the
        // format in m_options stays as the stream was created with.
        std::vector<unsigned char> info(static_cast<size_t>(kBlock));
        std::memcpy(info.data(), m_options.get_full_source_format(), info.size());
        HDC screen = GetDC(nullptr);
        const int rows = GetDIBits(screen, bitmap, 0, UINT(bm.bmHeight), buffer.data(),
                                   reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        if (rows <= 0)
            return false;
        bits = buffer.data();
    }
    // Advances before the write, so a frame that fails to be written uses up its number too.
    const long frame = m_currentFrame++;
    try
    {
        return AVIStreamWrite(m_stream, LONG(frame), 1, const_cast<void*>(bits), LONG(size),
                              AVIIF_KEYFRAME, nullptr, nullptr) == AVIERR_OK;
    }
    catch (...)
    {
        return false;
    }
}
