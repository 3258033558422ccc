// Reading LWO2 object files, all numbers big-endian.
#include "hostsdk/lightwave/src/ObjectFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace lwsim
{
namespace
{
// A chunk opens with a four-byte tag and a four-byte length. The length stored after FORM leaves
// out these same eight bytes.
constexpr std::size_t kChunkHead = 8;
constexpr std::size_t kMostBytes = std::size_t(1) << 30;

// A cursor over part of the file's bytes, which must outlive it. U2, U4, F4 and Tag check nothing,
// so callers ask Has first; VX and Text do their own checks and return false at the end.
struct Reader
{
    const std::vector<unsigned char>& bytes;
    std::size_t at;
    std::size_t end;

    // The subtraction is unsigned, so this holds only while `at` is not past `end`.
    bool Has(std::size_t n) const { return end - at >= n; }
    std::uint32_t U2()
    {
        const std::uint32_t v = std::uint32_t(bytes[at]) << 8 | bytes[at + 1];
        at += 2;
        return v;
    }
    std::uint32_t U4()
    {
        // The high half is read in a statement of its own because `|` does not fix which operand
        // is evaluated first, and each U2 moves the cursor.
        const std::uint32_t v = U2() << 16;
        return v | U2();
    }
    float F4()
    {
        const std::uint32_t v = U4();
        float f;
        std::memcpy(&f, &v, sizeof f);
        return f;
    }
    std::string Tag()
    {
        std::string t(reinterpret_cast<const char*>(&bytes[at]), 4);
        at += 4;
        return t;
    }
    /// A point index: two bytes, or four when the first is 0xFF.
    bool VX(std::uint32_t& index)
    {
        if (!Has(2))
            return false;
        // The bytes 00 05 give 5, and FF 01 00 00 give 65536 once the marker byte is masked off
        // below.
        if (bytes[at] != 0xFF)
            return index = U2(), true;
        if (!Has(4))
            return false;
        index = U4() & 0x00FFFFFFu;
        return true;
    }
    bool Text(std::string& text)
    {
        const std::size_t start = at;
        while (at < end && bytes[at] != 0)
            ++at;
        if (at == end)
            return false;
        text.assign(reinterpret_cast<const char*>(&bytes[start]), at - start);
        // "ab" takes two more bytes and "abc" one, so both fill four.
        at += (at - start) % 2 == 0 ? 2 : 1; // the terminator and the pad to even
        return at <= end;
    }
};

bool ReadPolygons(Reader r, ObjectFile& object, std::string& error)
{
    if (!r.Has(4) || r.Tag() != "FACE")
        return error = "POLS holds polygons other than faces", false;
    while (r.at < r.end)
    {
        if (!r.Has(2))
            return error = "POLS ends inside a polygon", false;
        // The low ten bits are the corner count and the upper six are flags: 0x0403 means three
        // corners.
        const std::uint32_t corners = r.U2() & 0x03FF;
        std::vector<std::uint32_t> polygon(corners);
        // Indices are checked against the points read so far, so PNTS has to come before POLS.
        for (std::uint32_t& index : polygon)
            if (!r.VX(index) || index >= object.points.size())
                return error = "POLS names a point the file lacks", false;
        object.polygons.push_back(std::move(polygon));
    }
    return true;
}

// The reader is a copy bounded to one chunk, so nothing read here moves the caller's cursor. An
// unknown tag falls through to true and is skipped.
bool ReadChunk(const std::string& tag, Reader r, ObjectFile& object, std::string& error)
{
    if (tag == "TAGS")
    {
        std::string text;
        while (r.at < r.end)
        {
            if (!r.Text(text))
                return error = "TAGS ends inside a name", false;
            object.tags.push_back(text);
        }
    }
    else if (tag == "PNTS")
    {
        if ((r.end - r.at) % 12 != 0)
            return error = "PNTS is no whole number of points", false;
        // Braces evaluate left to right, which keeps the three reads in x, y, z order.
        while (r.at < r.end)
            object.points.push_back({r.F4(), r.F4(), r.F4()});
    }
    else if (tag == "BBOX")
    {
        if (!r.Has(24))
            return error = "BBOX is short", false;
        for (float& v : object.box)
            v = r.F4();
    }
    else if (tag == "POLS")
        return ReadPolygons(r, object, error);
    else if (tag == "PTAG")
    {
        if (!r.Has(4) || r.Tag() != "SURF")
            return error = "PTAG tags other than surfaces", false;
        std::uint32_t polygon = 0;
        // The pairs are checked but not stored. Both limits come from earlier chunks, so TAGS and
        // POLS must precede PTAG.
        while (r.at < r.end)
            if (!r.VX(polygon) || polygon >= object.polygons.size() || !r.Has(2) ||
                r.U2() >= object.tags.size())
                return error = "PTAG names a polygon or tag the file lacks", false;
    }
    return true;
}
} // namespace

bool ReadObjectFile(const std::string& path, ObjectFile& object, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return error = "cannot open " + path, false;
    std::vector<unsigned char> bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Twelve bytes hold FORM, its length and LWO2, which lets the header be read below without
    // Has. A failed tellg gives -1 and ends here too.
    if (size < 12 || std::uint64_t(size) > kMostBytes)
        return error = path + " is no LWO2 file", false;
    in.seekg(0);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Reader form{bytes, 0, bytes.size()};
    if (form.Tag() != "FORM")
        return error = path + " is no LWO2 file", false;
    const std::uint32_t formSize = form.U4();
    if (form.Tag() != "LWO2" || formSize != bytes.size() - kChunkHead)
        return error = path + " is no LWO2 file or is cut short", false;
    // A failure before this point leaves the caller's object untouched; a later one leaves
    // whatever the chunks had filled in.
    object = {};
    while (form.at < form.end)
    {
        if (!form.Has(kChunkHead))
            return error = "a chunk head is cut short", false;
        const std::string tag = form.Tag();
        const std::uint32_t length = form.U4();
        if (!form.Has(length))
            return error = tag + " runs past the file's end", false;
        if (!ReadChunk(tag, Reader{bytes, form.at, form.at + length}, object, error))
            return false;
        // Chunks are padded to even length, so a length of 5 moves on by 6. The loop's `<` test
        // also copes with a last chunk whose pad byte is absent.
        form.at += length + length % 2;
    }
    return true;
}
} // namespace lwsim
