// The chunk layer of 3DS files (identifiers in scene3d/meshes/3ds/ChunkIds3DS.h).
//
// ChunkReader walks a file held in memory. It keeps the current header
// (identifier and length) and a stack of the ends of the chunks being read;
// a header whose length is below a header's, or that runs past the chunk
// it lies in, reads as identifier 0 (kNone), which no level knows, so that
// level ends there and the walk goes on after it. At or past the end of the
// main chunk every level ends. Chunks 0xFFFF are passed over wherever they
// stand. Values are read within the innermost chunk being read: a read past
// its end gives zeros and stops at that end.
//
// ChunkWriter writes chunks into an output stream: each open chunk keeps
// where its length goes, and closing it writes its length (from its
// identifier to its end). Bytes go out in large blocks.
#pragma once

#include "base/GString.h"
#include "math/Vector3D.h"
#include "scene3d/meshes/3ds/ChunkIds3DS.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class opstream;

namespace _3DSExportImport
{
/// Angles in 3DS files are degrees.
constexpr double RadiansPerDegree = 3.14159265358979323846 / 180.0;
/// The shadow map size of a spot light whose file gives none.
constexpr int DefaultShadowSize = 512;

class ChunkReader
{
public:
    ChunkReader(const uint8_t* data, size_t size);

    uint16_t id() const { return m_id; }
    uint32_t length() const { return m_length; }
    /// Reads the main chunk's header; its end (or the end of the data, when
    /// that comes first) becomes the end of the walk.
    void start();
    /// Reads the header at the position, within the chunk being read.
    void next();
    /// Passes over the current chunk by its length and reads the next header.
    void skip();
    /// Reads the next header at once, where the current chunk's payload
    /// would begin (chunks read without their length).
    void next_at_once() { next(); }
    /// The current chunk is read from now on: its payload, then its
    /// children.
    void enter();
    /// Goes to the end of the chunk being read, back to its parent, and
    /// reads the header that follows.
    void leave();
    /// Bytes of the current chunk after the position.
    size_t left_in_chunk() const;
    /// Bytes of the chunk being read after the position.
    size_t left() const;
    /// Where the first header lay that runs past its chunk or is shorter
    /// than a header; NoDamage when none was met.
    static constexpr size_t NoDamage = size_t(-1);
    size_t damaged_at() const { return m_damaged_at; }
    /// The length the main chunk gives itself (past the data for a file cut
    /// short).
    size_t main_length() const { return m_main_length; }

    uint8_t byte();
    uint16_t word();
    uint32_t dword();
    float single();
    /// Bytes up to a zero byte, which is taken too; at the end of the chunk
    /// being read without one, the bytes up to there.
    GString string();
    /// Three floats, each times the import scale.
    Vector3D point();
    /// Three floats as they are.
    Vector3D floats3();

private:
    bool take(void* out, size_t n);
    size_t end() const { return m_ends.empty() ? m_main_end : m_ends.back(); }
    void end_state(bool all);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    size_t m_main_end;
    std::vector<size_t> m_ends;
    uint16_t m_id = chunk3ds::kNone;
    uint32_t m_length = chunk3ds::kHeader;
    size_t m_body = 0;
    bool m_ended = false;
    size_t m_damaged_at = NoDamage;
    size_t m_main_length = 0;
};

class ChunkWriter
{
public:
    /// Writes into the stream, which stays the caller's.
    explicit ChunkWriter(opstream& os);
    /// Writes out what is buffered; chunks still open keep their lengths
    /// unwritten.
    ~ChunkWriter();
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    void open(uint16_t id);
    void close();
    int open_count() const { return int(m_open.size()); }
    /// A chunk with an empty body.
    void flag(uint16_t id)
    {
        open(id);
        close();
    }

    void byte(uint8_t b) { m_buffer.push_back(char(b)); }
    void word(uint16_t w);
    void dword(uint32_t d);
    void single(float f);
    /// The text and its zero byte.
    void string(const char* text);
    void floats3(const Vector3D& v);
    /// Writes out the buffered bytes.
    void flush();

private:
    /// Writes the length of a chunk whose length field lies at the offset.
    void patch(uint64_t at, uint32_t length);

    opstream& m_os;
    std::string m_buffer;
    /// The offset of the buffer's first byte in the stream.
    uint64_t m_base;
    std::vector<uint64_t> m_open;
};
} // namespace _3DSExportImport
