// The IFF chunk structure: chunks read within their enclosing groups and
// written with their sizes filled in afterwards, the registry of chunk
// handlers, the state one read or write shares, and the two run-length
// codings (ByteRun1 of ILBM, the per-plane coding of Maya `CIMG`).
#pragma once

#include "base/Geometry.h"
#include "image/GPalette.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class AbstractImage;
class ImageReadHelper;
class ipstream;
class opstream;
class Z_Buffer;

/// Pixels (and depths) a file may describe, checked before allocating.
constexpr long long kIffMaxPixels = 1LL << 28;
/// Groups inside groups a reader follows.
constexpr int kIffMaxNesting = 16;

constexpr uint32_t IffId(const char (&id)[5])
{
    return uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 |
           uint32_t(uint8_t(id[2])) << 8 | uint32_t(uint8_t(id[3]));
}

/// A chunk being read: its header, and how many of its bytes are unread.
class IffChunk
{
public:
    /// `alignment` is the level of the enclosing group: 1, 2 or 3 for 2, 4
    /// or 8 bytes.
    IffChunk(ipstream& s, IffChunk* parent, int alignment);

    /// The identifier and, when the enclosing chunk has room, the size.
    /// False when the stream ended.
    bool read_header();
    /// Skips the unread bytes and the padding; the enclosing chunk counts
    /// the whole chunk as read.
    void close();

    /// n bytes when so many are unread, else false (nothing read).
    bool read(void* data, size_t n);
    /// Big-endian numbers, read only while the chunk has them; a number
    /// that is missing keeps `value`.
    void get(uint8_t& value);
    void get(uint16_t& value);
    void get(uint32_t& value);
    void get(float& value);
    /// All unread bytes.
    bool read_rest(std::vector<uint8_t>& bytes);

    ipstream& stream() { return m_stream; }
    int alignment() const { return m_alignment; }
    uint32_t id() const { return m_id; }
    uint32_t size() const { return m_size; }
    long long left() const { return m_left; }
    /// The unread bytes the stream still holds: no more than left().
    long long available() const;

private:
    ipstream& m_stream;
    IffChunk* m_parent;
    int m_alignment;
    uint32_t m_id = 0;
    uint32_t m_size = 0;
    long long m_left = 0;
};

/// A chunk being written: its size is filled in when it is closed.
class IffChunkWriter
{
public:
    IffChunkWriter(opstream& s, int alignment, uint32_t id);
    /// A group: the chunk and its form type.
    IffChunkWriter(opstream& s, int alignment, uint32_t id, uint32_t type);
    /// Fills in the size and pads to the alignment.
    void close();

    opstream& stream() { return m_stream; }
    void put(uint8_t v);
    void put(uint16_t v);
    void put(uint32_t v);
    void put(float v);

private:
    opstream& m_stream;
    int m_alignment;
    long m_start;
};

/// The bitmap header of ILBM files.
struct IlbmHeader
{
    uint16_t w = 0, h = 0;
    uint16_t x = 0, y = 0;
    uint8_t planes = 0, masking = 0, compression = 0, pad = 0;
    uint16_t transparent = 0;
    uint8_t xAspect = 0, yAspect = 0;
    uint16_t pageWidth = 0, pageHeight = 0;
};

/// The tile header of CIMG files.
struct CimgHeader
{
    enum
    {
        HasRgb = 1,
        HasAlpha = 2,
        HasDepth = 4,
    };
    uint32_t width = 0, height = 0;
    uint16_t prnum = 1, prden = 1;
    uint32_t flags = 0;
    uint16_t bytes = 0, tiles = 0;
    uint32_t compression = 0;
    uint32_t reserved[2] = {0, 0};
};

/// What the handlers of one read or write share.
struct IffContext
{
    IffContext();
    ~IffContext();

    bool infoOnly = false;
    int depth = 0; // groups entered
    // Reading.
    AbstractImage* image = nullptr;
    std::unique_ptr<ImageReadHelper> reader;
    GPoint origin{0, 0};
    GPoint size{-1, -1};
    Z_Buffer* zbuffer = nullptr;
    // Writing.
    const AbstractImage* source = nullptr;
    const Z_Buffer* sourceDepth = nullptr;
    bool compress = true;
    uint16_t tile[4] = {}; // the tile written: x1, y1, x2, y2

    CimgHeader tiles;
    bool tilesRead = false;
    float nearPlane = 0.1f, farPlane = 1000.0f;
    IlbmHeader bitmap;
    bool bitmapRead = false;
    GPalette palette;
    double depthScale = 1.0;
    // Kept from tile to tile: a chunk's bytes, its planes, a line of
    // pixels, a band of depths and where its columns go.
    std::vector<uint8_t> chunkBytes;
    std::vector<uint8_t> planes;
    std::vector<uint8_t> line;
    std::vector<float> depthBand;
    std::vector<float*> depthColumns;
};

/// The handler of one chunk identifier; a null operation is not offered.
struct IffChunkHandler
{
    uint32_t id;
    bool (*read)(IffChunk& chunk, IffContext& context);
    bool (*write)(IffChunkWriter& chunk, IffContext& context);
};

/// The handler of an identifier, or null.
const IffChunkHandler* IffFindHandler(uint32_t id);
/// Runs the handler of a chunk whose header was read; an identifier
/// without a handler is skipped (success). The chunk is not closed.
bool IffReadChunk(IffChunk& chunk, IffContext& context);
/// Writes a chunk of this identifier with its handler's write.
bool IffWriteChunk(opstream& s, int alignment, uint32_t id, IffContext& context);

// The handlers of the two image forms.
extern const IffChunkHandler kIlbmHandlers[3];
extern const IffChunkHandler kCimgHandlers[5];

/// Writes the whole file of each form; false when the stream failed.
bool IffWriteCimg(opstream& s, IffContext& context);
bool IffWriteIlbm(opstream& s, IffContext& context);

/// Run-length coding modes.
enum class IffCoding
{
    Raw,
    ByteRun1,
    Maya,
};

/// Decodes n bytes from [p, end) into out; p moves past what was used.
/// False when the input ends or a packet would pass n (out then holds what
/// was decoded).
bool IffDecode(IffCoding coding, const uint8_t*& p, const uint8_t* end, uint8_t* out, size_t n);
/// The fewest coded bytes that can decode to n bytes: a file shorter than
/// this for its picture is refused before the picture is made.
long long IffLeastCodedBytes(IffCoding coding, long long n);
/// Appends the coded bytes of [data, data + n) to out.
void IffEncode(IffCoding coding, const uint8_t* data, size_t n, std::vector<uint8_t>& out);
