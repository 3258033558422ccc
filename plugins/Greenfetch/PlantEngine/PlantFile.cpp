/*
 * Turns a plant file into a PlantFileRecord and back, and rests the engine's load, save and insert
 * operations on that pair. Reading branches on the leading tag; older wrappers are stepped over
 * field by field until the same main content is reached. From version 2 the script is stored with
 * a checksum and disguised by one or two XOR passes. The engine operations work under a Session,
 * fill a local record and take its content over only once the whole read has succeeded. A
 * VerifyException becomes a recorded error and a false result.
 */
#include "plugins/Greenfetch/PlantEngine/PlantFile.h"

#include "base/pstream.h"
#include "platform/rpc.h"
#include "plugins/Greenfetch/PlantEngine/PlantRecords.h"

#include <cstring>

using namespace plantrecords;

namespace
{
// The plant file's checks belong to the engine's unit.
const char* const kSource = "PlantEngine/PlantEngineImpl";
constexpr int kLineBadVersion = 701;
constexpr int kLineBadCrc = 704;
constexpr int kLineBadFormat = 764;

constexpr int32_t kTagQxt3 = plantTag("QXT3");
constexpr int32_t kTagQxt2 = plantTag("QXT2");
constexpr int32_t kTagProt = plantTag("PROT");
constexpr int32_t kTagScript = plantTag("PLNT");
constexpr int32_t kTagGeometry = plantTag("VLO1");

// Our built-in protection key ("MRVG") and the keystream constants of the
// two passes (Knuth's multiplicative hash and a 32-bit xorshift).
constexpr uint32_t kBuiltInKey = 0x4D525647;
constexpr uint32_t kPositionMultiplier = 2654435761u;
constexpr uint32_t kAdlerModulus = 65521;

// The legacy block's class names are shorter than this.
constexpr uint32_t kMaxLegacyClassName = 64;
// Escape values of the length prefix: 255 in the byte announces a 16-bit length, and 65535 there
// announces a 32-bit one.
const uint8_t kShortStringWide = 255;
const uint16_t kShortStringWider = 65535;
const int16_t kClassMarkLong = 32767;
const int16_t kClassMarkNamed = -1;

// Smallest sizes of legacy elements, for the count checks.
constexpr uint64_t kMinClassMarkAndRecord = 2 + 4 + 4 + 1 + 1 + 1 + 4 + 22 + 8;
constexpr uint64_t kMinTableEntry = 1 + 4;
// Two empty strings of one length byte each and two groups of four words: 34 bytes.
constexpr uint64_t kMinTableItem = 1 + 16 + 1 + 16;
// A bare class mark, five empty strings and seven words: 35 bytes.
constexpr uint64_t kMinSubRecord = 2 + 5 + 28;
// Counts only what a version 0 part has, a key and a parameter record; names and seeds came with
// later versions.
constexpr uint64_t kMinPart = 4 + 4;

const char* const kCarriageReturn = "\r";

// ---- the legacy block, skipped ----

void skipShortString(PlantRecordReader& in)
{
    // A length of 300 does not fit the byte, so it is stored as 255 followed by a 16-bit 300. The
    // widest form is reached only through both escapes.
    uint64_t n = in.u8(__LINE__);
    if (n == kShortStringWide)
    {
        n = in.u16(__LINE__);
        if (n == kShortStringWider)
            n = in.u32(__LINE__);
    }
    in.skip(n, __LINE__);
}

void skipClassMark(PlantRecordReader& in)
{
    // The mark decides what follows it: 32767 brings a 32-bit value, -1 brings a 16-bit value and
    // a counted name, and any other value stands alone.
    const int16_t m = in.i16(__LINE__);
    if (m == kClassMarkLong)
        in.u32(__LINE__);
    else if (m == kClassMarkNamed)
    {
        in.u16(__LINE__);
        const uint16_t k = in.u16(__LINE__);
        if (k >= kMaxLegacyClassName)
            in.fail(__LINE__, "A class name of the legacy block is too long");
        in.skip(k, __LINE__);
    }
}

void skipWords(PlantRecordReader& in, int n)
{
    in.skip(uint64_t(n) * 4, __LINE__);
}

void skipArrayBlock(PlantRecordReader& in)
{
    in.u16(__LINE__);
    // The payload size is the product of two fields that lie apart: e = 12 and c = 10 skip 120
    // bytes after the header.
    const uint64_t e = in.u32(__LINE__);
    in.u16(__LINE__);
    skipWords(in, 2);
    const uint64_t c = in.u32(__LINE__);
    in.skip(e * c, __LINE__); // both below 2^32: the product fits
}

void skipTableBlock(PlantRecordReader& in)
{
    const uint32_t count = in.count(in.i32(__LINE__), kMinTableEntry, __LINE__);
    for (uint32_t i = 0; i < count; ++i)
    {
        skipShortString(in);
        const uint32_t n = in.count(in.i32(__LINE__), kMinTableItem, __LINE__);
        for (uint32_t j = 0; j < n; ++j)
        {
            skipShortString(in);
            skipWords(in, 4);
            skipShortString(in);
            skipWords(in, 4);
        }
    }
}

void skipRecord(PlantRecordReader& in)
{
    // The record's own number r shapes the rest: below 3 there are two more strings and one more
    // word, and exactly 1 also adds a list of sub-records. The values are dropped, but each length
    // must still be read, as it alone tells where the next field starts.
    const int32_t r = in.i32(__LINE__);
    in.u32(__LINE__);
    skipShortString(in);
    if (r < 3)
        skipShortString(in);
    skipShortString(in);
    skipShortString(in);
    if (r < 3)
        in.u32(__LINE__);
    in.u32(__LINE__);
    if (r == 1)
    {
        const uint32_t count = in.count(in.i32(__LINE__), kMinSubRecord, __LINE__);
        for (uint32_t i = 0; i < count; ++i)
        {
            skipClassMark(in);
            for (int s = 0; s < 5; ++s)
                skipShortString(in);
            skipWords(in, 7);
        }
    }
    skipArrayBlock(in);
    if (r < 3)
        skipShortString(in);
    skipWords(in, 2);
}

void skipLegacyBlock(PlantRecordReader& in)
{
    // v governs only the tail of the block: from 2 on two words follow, and from 3 on five tables
    // as well. A misjudged tail would make the main content start at the wrong byte.
    const int32_t v = in.i32(__LINE__);
    const uint32_t count = in.count(in.i32(__LINE__), kMinClassMarkAndRecord, __LINE__);
    for (uint32_t i = 0; i < count; ++i)
    {
        skipClassMark(in);
        skipRecord(in);
    }
    // Each entry is four short strings, so at least four length bytes.
    const uint32_t m = in.count(in.i32(__LINE__), 4, __LINE__);
    for (uint32_t i = 0; i < m; ++i)
        for (int s = 0; s < 4; ++s)
            skipShortString(in);
    if (v >= 2)
        skipWords(in, 2);
    if (v >= 3)
        for (int t = 0; t < 5; ++t)
            skipTableBlock(in);
}

// ---- the main content ----

std::string readProtectedScript(PlantRecordReader& in, int key)
{
    const uint32_t length = in.u32(__LINE__);
    const uint32_t stored = in.u32(__LINE__);
    // The checksum is that of the plain text, so it tells which passes were used. The position
    // pass alone is tried first, which lets a script written with key 0 open under whatever key
    // the caller gives. Only then is the key pass added; a wrong key ends in the CRC error.
    std::string text = in.bytes(length, __LINE__);
    plantfile::positionPass(text);
    if (plantfile::adler32(text) == stored)
        return text;
    if (key != 0)
    {
        plantfile::keyPass(text, key);
        if (plantfile::adler32(text) == stored)
            return text;
    }
    throw VerifyException("Bad CRC", kSource, kLineBadCrc);
}

void writeProtectedScript(opstream& out, const std::string& script, int key)
{
    writeU32(out, uint32_t(script.size()));
    // Taken before the passes, because the reader compares it with the restored text. The passes
    // change bytes in place, so the length written above holds for the stored form too.
    const uint32_t checksum = plantfile::adler32(script);
    std::string text = script;
    plantfile::positionPass(text);
    if (key != 0)
        plantfile::keyPass(text, key);
    writeU32(out, checksum);
    out.writeBytes(text.data(), text.size());
}

void readMainContent(PlantRecordReader& in, int key, PlantFileRecord& into)
{
    // Version 0 holds script, parameters and parts; 1 adds seeds and range, 2 the names and the
    // protected script, 3 the thumbnail. Fields a version lacks keep the record's initial values.
    const int32_t version = in.i32(__LINE__);
    if (version < 0 || version > kPlantFileVersion)
        throw VerifyException("Bad plant file version", kSource, kLineBadVersion);
    into.script = version < 2 ? in.string(__LINE__) : readProtectedScript(in, key);
    // Must come after the checksum test, which covers the text with its carriage returns.
    // Replacing rather than removing keeps the length: "a\r\n" becomes "a \n".
    for (char& c : into.script)
        if (c == kCarriageReturn[0])
            c = ' ';
    if (version >= 2)
        into.name = in.string(__LINE__);
    if (version >= 1)
    {
        into.generationSeed = in.i32(__LINE__);
        into.variationSeed = in.i32(__LINE__);
        into.variationRange = in.f32(__LINE__);
    }
    readPlantParamRecord(in.stream(), into.params, nullptr);
    const uint32_t parts = in.count(in.i32(__LINE__), kMinPart, __LINE__);
    for (uint32_t i = 0; i < parts; ++i)
    {
        // A key that occurs twice reaches the same entry again, and the names and seeds read later
        // replace the earlier ones.
        PlantPart& part = into.parts[in.string(__LINE__)];
        if (version >= 2)
            part.name = in.string(__LINE__);
        if (version >= 1)
        {
            part.generationSeed = in.i32(__LINE__);
            part.variationSeed = in.i32(__LINE__);
            part.variationRange = in.f32(__LINE__);
        }
        readPlantParamRecord(in.stream(), part.params, nullptr);
    }
    if (version >= 3)
    {
        into.thumbnail.read(in.stream());
        // Set only after the read succeeded; without it the engine operations leave their current
        // thumbnail alone.
        into.hasThumbnail = true;
    }
}
} // namespace

namespace plantfile
{
// The usual Adler-32. The single byte 97 gives a = 98 and b = 98, hence 0x00620062. Both sums are
// reduced at each step, so they stay below 65521 and cannot overflow.
uint32_t adler32(const std::string& bytes)
{
    uint32_t a = 1, b = 0;
    for (unsigned char c : bytes)
    {
        a = (a + c) % kAdlerModulus;
        b = (b + a) % kAdlerModulus;
    }
    return (b << 16) | a;
}

// Its own inverse, since XOR with the same bytes restores the text. The mask depends on the
// position alone: the product wraps at 32 bits and its top byte is used, 0x9E for the first byte
// and 0x3C for the second.
void positionPass(std::string& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const uint32_t h = uint32_t(i + 1) * kPositionMultiplier;
        bytes[i] = char(uint8_t(bytes[i]) ^ uint8_t(h >> 24));
    }
}

// Also its own inverse: the same key replays the same keystream. As both passes are XORs, reader
// and writer may apply them in the same order. kPlantDefaultKey selects the built-in key.
void keyPass(std::string& bytes, int key)
{
    uint32_t state = key == kPlantDefaultKey ? kBuiltInKey : uint32_t(key);
    if (state == 0)
        state = kBuiltInKey; // xorshift needs a state other than 0
    for (char& c : bytes)
    {
        // A state of 1 becomes 0x2001, stays so at the right shift, then becomes 0x42021; the byte
        // is XORed with 0x21. The state carries over, so bytes must be handled in order from the
        // first.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = char(uint8_t(c) ^ uint8_t(state));
    }
}
} // namespace plantfile

// Any tag but kPlantTagStub means the caller has already consumed the tag from the stream. An
// exception can leave `into` partly filled, so callers pass a fresh record and discard it on
// failure.
void readPlantFile(ipstream& stream, int key, int32_t tag, PlantFileRecord& into)
{
    PlantRecordReader in(stream, kSource);
    if (tag == kPlantTagStub)
        tag = in.i32(__LINE__);
    if (tag == kPlantTagMain)
        readMainContent(in, key, into);
    else if (tag == kTagQxt3)
    {
        skipWords(in, 3);
        readMainContent(in, key, into);
    }
    else if (tag == kTagQxt2)
    {
        skipWords(in, 2);
        skipLegacyBlock(in);
        skipWords(in, 1);
        readMainContent(in, key, into);
    }
    else if (tag == kTagProt)
    {
        skipLegacyBlock(in);
        skipWords(in, 1);
        readMainContent(in, key, into);
    }
    else if (tag == kTagScript)
    {
        // This form has a plain script and parameters only: no version, checksum, key, seeds or
        // parts.
        into.script = in.string(__LINE__);
        readPlantParamRecord(stream, into.params, nullptr);
    }
    else if (tag == kTagGeometry)
    {
        auto geometry = std::make_unique<PlantGeom>();
        geometry->read(stream, false);
        into.geometry = std::move(geometry);
    }
    else
        throw VerifyException("Bad plant file format", kSource, kLineBadFormat);
}

// The field order must mirror readMainContent at version 3, since nothing in the stream labels the
// fields.
void writePlantFile(opstream& out, int key, int32_t tag, const PlantFileRecord& from)
{
    writeI32(out, tag);
    writeI32(out, kPlantFileVersion);
    writeProtectedScript(out, from.script, key);
    writeString(out, from.name);
    writeI32(out, from.generationSeed);
    writeI32(out, from.variationSeed);
    writeF32(out, from.variationRange);
    writePlantParamRecord(out, from.params);
    writeI32(out, int32_t(from.parts.size()));
    for (const auto& [partKey, part] : from.parts) // a map: ascending keys
    {
        writeString(out, partKey);
        writeString(out, part.name);
        writeI32(out, part.generationSeed);
        writeI32(out, part.variationSeed);
        writeF32(out, part.variationRange);
        writePlantParamRecord(out, part.params);
    }
    const_cast<PlantThumbnail&>(from.thumbnail).write(out);
}

// ---- the engine's plant-file operations ----

namespace
{
constexpr int kLineFailedUuid = 870;
const char* const kInsertBegin = "##### insert begin #####\n";
// The leading line break ends a script whose last line has none, so the call starts on a line of
// its own. The marker lines are Python comments.
const char* const kInsertCall = "\nPE.insertPart(model, '";
const char* const kInsertCallEnd = "')\n";
const char* const kInsertEnd = "##### insert end #####\n\n";

/// A new part key: a UUID in its string form.
std::string newPartKey()
{
    UUID id;
    if (UuidCreate(&id) != RPC_S_OK)
        throw VerifyException("Failed to create UUID", kSource, kLineFailedUuid);
    RPC_CSTR text = nullptr;
    if (UuidToStringA(&id, &text) != RPC_S_OK || !text)
        throw VerifyException("Failed to create UUID", kSource, kLineFailedUuid);
    // Copied first because the RPC runtime allocated the text, which has to go back through
    // RpcStringFreeA.
    std::string key(reinterpret_cast<const char*>(text));
    RpcStringFreeA(&text);
    return key;
}
} // namespace

bool PlantEngine::readChunk(ipstream& in, int key, int32_t tag)
{
    Session session;
    clear();
    try
    {
        PlantFileRecord record;
        readPlantFile(in, key, tag, record);
        m_script = std::move(record.script);
        m_name = std::move(record.name);
        m_generationSeed = record.generationSeed;
        m_variationSeed = record.variationSeed;
        m_variationRange = record.variationRange;
        m_params = record.params;
        m_parts = std::move(record.parts);
        if (record.hasThumbnail)
            m_thumbnail = record.thumbnail;
        if (record.geometry)
        {
            // A geometry file carries no script, so the mesh itself is the result and the state
            // says so.
            m_geometry = std::move(record.geometry);
            m_state = State_GeometryRead;
        }
        return true;
    }
    catch (const VerifyException& e)
    {
        recordError(e, true);
        clear();
        return false;
    }
}

bool PlantEngine::writeChunk(opstream& out, int key, int32_t tag)
{
    Session session;
    try
    {
        PlantFileRecord record;
        record.script = m_script;
        record.name = m_name;
        record.generationSeed = m_generationSeed;
        record.variationSeed = m_variationSeed;
        record.variationRange = m_variationRange;
        record.params = m_params;
        record.parts = m_parts;
        record.thumbnail = m_thumbnail;
        writePlantFile(out, key, tag, record);
        return true;
    }
    catch (const VerifyException& e)
    {
        recordError(e, true);
        return false;
    }
}

bool PlantEngine::save(opstream& out, int key)
{
    return writeChunk(out, key, kPlantTagMain);
}

bool PlantEngine::saveToMemory(char*& block, unsigned& length, int key)
{
    ompstream out;
    if (!save(out, key))
        return false;
    const size_t n = size_t(out.length());
    // At least one byte is allocated, and the array passes to the caller. When saving fails,
    // `block` and `length` are left untouched.
    block = new char[n ? n : 1];
    std::memcpy(block, out.buffer(), n);
    length = unsigned(n);
    return true;
}

bool PlantEngine::load(ipstream& in, int key)
{
    return readChunk(in, key, kPlantTagStub);
}

bool PlantEngine::loadFromMemory(const char* block, int length, int key)
{
    // Ends like any failed read, with the engine cleared and an error recorded. A length of 0 is
    // let through and left to the reader.
    if (!block || length < 0)
    {
        Session session;
        clear();
        recordError(VerifyException("Bad plant file format", kSource, kLineBadFormat), true);
        return false;
    }
    impstream in(block, long(length));
    return load(in, key);
}

bool PlantEngine::insertPart(ipstream& in)
{
    Session session;
    try
    {
        // Key creation and reading both come before the first change to a member, so a failure in
        // either leaves the current plant as it was. Unlike readChunk, nothing is cleared here.
        const std::string key = newPartKey();
        PlantFileRecord record;
        readPlantFile(in, kPlantDefaultKey, kPlantTagStub, record);
        if (record.hasThumbnail)
            m_thumbnail = record.thumbnail;
        if (record.geometry)
        {
            m_geometry = std::move(record.geometry);
            m_state = State_GeometryRead;
        }
        PlantPart part;
        part.name = record.name;
        part.generationSeed = record.generationSeed;
        part.variationSeed = record.variationSeed;
        part.variationRange = record.variationRange;
        part.params = record.params;
        m_parts.emplace(key, std::move(part)); // an existing key keeps its part
        // The inserted plant's own parts keep their keys, because its script refers to them by
        // key. Inserting the same plant twice gives two outer keys, while the inner parts already
        // present stay and serve both.
        for (auto& [partKey, inner] : record.parts)
            m_parts.emplace(partKey, std::move(inner));
        // The new text goes in front, so the latest insertion runs first and the plant's earlier
        // script last. The key in the call is the one the part was just stored under, which ties
        // the script to its parameters.
        m_script = kInsertBegin + record.script + kInsertCall + key + kInsertCallEnd + kInsertEnd +
                   m_script;
        return true;
    }
    catch (const VerifyException& e)
    {
        recordError(e, true);
        return false;
    }
}
