/*
 * Keeps one temporary folder for each process and carries object records through a cycle of
 * reading, writing and reading again. Raw input is copied, its outermost checksums are recomputed,
 * and only then does the stream reader see it. A GException during that first reading means
 * refused input and gives null, whereas the later readings of records written here have no
 * handler. The two checks differ in what they compare: one asks the caller's predicate about two
 * objects, the other compares record bytes.
 */
#include "fuzz/FuzzSupport.h"
#include "base/Check.h"

#include "base/GException.h"
#include "base/GObject.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "platform/kernel.h"
#include "platform/module.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace fuzz
{
namespace
{
// The process id in the name keeps targets running side by side out of each other's files.
struct Scratch
{
    Scratch()
    {
        path = (fs::temp_directory_path() / ("mrv-fuzz-" + std::to_string(GetCurrentProcessId())))
                   .string();
        fs::create_directories(path);
    }
    ~Scratch()
    {
        std::error_code ignored;
        // The error code overload reports a failed removal without throwing, which would end the
        // process from a destructor.
        fs::remove_all(path, ignored);
    }
    std::string path;
};

uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
} // namespace

const std::string& ScratchFolder()
{
    // Built by the first call and destroyed at normal exit, so a target that never asks for the
    // folder creates none.
    static Scratch scratch;
    return scratch.path;
}

void ClearScratch()
{
    std::error_code ignored;
    for (const fs::directory_entry& e : fs::directory_iterator(ScratchFolder(), ignored))
        fs::remove_all(e.path(), ignored);
}

void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void ResealRecords(std::vector<uint8_t>& bytes)
{
    // A record: its tag, then for a reference the identity; for an object
    // the class name (length and bytes), identity, payload length, nested
    // count and payload. The CRC of all that follows.
    size_t at = 0;
    // Nine bytes are the shortest sealed record: a tag, four bytes of identity and four of CRC.
    while (at + 9 <= bytes.size())
    {
        size_t end = 0;
        if (bytes[at] == 0xB1 || bytes[at] == 0xB5)
            end = at + 5;
        else if (bytes[at] == 0x00)
        {
            // A zero tag stands alone, with no CRC after it.
            ++at;
            continue;
        }
        else
        {
            // Held in 64 bits, so that adding the header sizes to a length near the 32-bit limit
            // cannot wrap past the checks below.
            uint64_t name = Get32(bytes, at + 1);
            if (bytes.size() - at < 5 + name + 12)
                return;
            uint64_t length = Get32(bytes, size_t(at + 5 + name + 4));
            if (bytes.size() - at < 5 + name + 12 + length + 4)
                return;
            // With a name of 4 bytes and a payload of 10, a record at 0 ends at 5 + 4 + 12 + 10 =
            // 31; its CRC fills 31 to 34 and the next record starts at 35.
            end = size_t(at + 5 + name + 12 + length);
        }
        if (end + 4 > bytes.size())
            return;
        uint32_t crc = uint32_t(crc32(0, bytes.data() + at, uInt(end - at)));
        // Stored low byte first, the order Get32 reads.
        for (int k = 0; k < 4; ++k)
            bytes[end + size_t(k)] = uint8_t(crc >> (8 * k));
        at = end + 4;
    }
}
std::vector<HINSTANCE> LoadPlugins(const char* paths)
{
    std::vector<HINSTANCE> modules;
    std::istringstream list(paths ? paths : "");
    for (std::string path; std::getline(list, path, ',');)
    {
        // Empty items are skipped, so "a,,b" loads two modules and a null list none.
        if (path.empty())
            continue;
        HINSTANCE module = LoadLibraryA(path.c_str());
        if (!module)
        {
            std::fprintf(stderr, "%s: not loaded: %s\n", path.c_str(), MrvGetLoadError());
            std::exit(2);
        }
        modules.push_back(module);
    }
    return modules;
}

GStreamable* ReadResealedObject(const uint8_t* data, size_t size)
{
    // Resealing writes in place, so it works on a copy and leaves the caller's input as it was.
    std::vector<uint8_t> bytes(data, data + size);
    ResealRecords(bytes);
    impstream is(bytes.data(), long(bytes.size()));
    try
    {
        return is.readPointer();
    }
    catch (const GException&)
    {
        return nullptr;
    }
}

void CheckObjectRewrite(const uint8_t* data, size_t size, TakesObject takes, AlikeObjects alike)
{
    GStreamable* object = ReadResealedObject(data, size);
    if (!object)
        return;
    if (takes(*object))
    {
        ompstream os;
        os.writeStreamablePointer(object, true);
        impstream again(os.buffer(), os.length());
        GStreamable* back = again.readPointer();
        MRV_CHECK(back);
        MRV_CHECK(alike(*object, *back));
        GStreamable::destroy(back);
    }
    GStreamable::destroy(object);
}

namespace
{
std::string RecordOf(GStreamable* object)
{
    ompstream os;
    os.writeStreamablePointer(object, true);
    // The length is passed because a record may contain zero bytes.
    return std::string(os.buffer(), size_t(os.length()));
}

GStreamable* ReadBackLike(const std::string& bytes, const GStreamable& like)
{
    // Our own records are in the system's unit.
    GSUSInfo::InputScale(GSUSInfo::Scale());
    impstream again(bytes.data(), long(bytes.size()));
    GStreamable* back = again.readPointer();
    MRV_CHECK(back);
    MRV_CHECK_EQ(back->getMetaClass(), like.getMetaClass());
    return back;
}
} // namespace

void CheckRecordSettles(GStreamable& object)
{
    GStreamable* back = ReadBackLike(RecordOf(&object), object);
    // The first record is not compared, since reading it may still change values; the second,
    // written from an object already read back, is the one that must repeat.
    const std::string second = RecordOf(back);
    GStreamable* again = ReadBackLike(second, object);
    MRV_CHECK(RecordOf(again) == second);
    GStreamable::destroy(again);
    GStreamable::destroy(back);
}
} // namespace fuzz
