// Little-endian record fields of the plant files and the geometry chunk.
// The reader trusts nothing: every length and count is checked against the
// bytes the stream still holds before anything is allocated, and every
// shortfall is a VerifyException of the unit that reads.
//
// Every reader goes through `PlantRecordReader`: counts against the bytes left (64-bit products),
// texts cut at a zero byte, and a shortfall a `VerifyException`; the geometry chunk checks vertex,
// material, mesh-parent and joint indices (parents below their children, children naming their
// parent) before `finish` or `deform` use them, and legacy class names of 64 bytes or more are
// damage. A failed read leaves the engine cleared (`readChunk` clears first and again).
//
// The script text of versions 2 and 3 is disguised by two self-inverse XOR passes of our own (a
// position pass from Knuth's multiplicative hash, a key pass from a 32-bit xorshift; -1 is the
// built-in key "MRVG", 0 no key pass) and guarded by an Adler-32: a disguise, not a protection.
// Protected files of another writer do not read here; versions 0 and 1, "PLNT" and "VLO1" do. Any
// "PCOB" reading turns carriage returns into blanks, as the format's readers always did; a "PLNT"
// script keeps them. `insertPart` keys each part with a new UUID and puts the part's script in
// front; a key that exists keeps its part.
//
// `fuzz_plant_file` reads its bytes as every tag, as a plant block and as a geometry chunk and
// checks that what loads writes and reads back the same; `tests/data/PlantFiles.py` is an
// independent Python writer and reader of the layout (with `zlib.adler32`). `plantengine --load`,
// `--save` and `--dump-geometry` read, write and dump plant files and chunks and report the
// geometry's counts.
#pragma once

#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"

#include <cstdint>
#include <string>

class ipstream;
class opstream;

class PlantRecordReader
{
public:
    PlantRecordReader(ipstream& in, const char* source) : m_in(in), m_source(source) {}

    uint8_t u8(int line);
    uint16_t u16(int line);
    uint32_t u32(int line);
    int32_t i32(int line) { return int32_t(u32(line)); }
    int16_t i16(int line) { return int16_t(u16(line)); }
    float f32(int line);
    /// `count` raw bytes (the count checked first).
    std::string bytes(uint64_t count, int line);
    /// Skips `count` bytes.
    void skip(uint64_t count, int line);
    /// A u32 length and its bytes, cut at the first zero byte.
    std::string string(int line);
    /// Refuses `count` records of `size` bytes that the rest cannot hold;
    /// answers the count for sizing. Negative counts are refused too.
    uint32_t count(int64_t count, uint64_t size, int line);

    [[noreturn]] void fail(int line, const char* message) const;
    const char* source() const { return m_source; }
    ipstream& stream() { return m_in; }

private:
    /// The bytes left, or -1 when the stream cannot tell.
    int64_t left();

    ipstream& m_in;
    const char* m_source;
};

namespace plantrecords
{
void writeU32(opstream& out, uint32_t v);
inline void writeI32(opstream& out, int32_t v)
{
    writeU32(out, uint32_t(v));
}
void writeF32(opstream& out, float v);
void writeU8(opstream& out, uint8_t v);
/// A u32 length and the bytes.
void writeString(opstream& out, const std::string& text);
} // namespace plantrecords
