/*
 * Turns a light's shadow maps into the layout the header describes and reads that layout back.
 * Prepare serialises the projections and adds up the exact size, which a caller needs to create a
 * stream before Write fills it; SaveToFile runs this sequence for a file. Prepared only points at
 * the light's masks, so the light and its maps must stay unchanged between Prepare and Write.
 */
#include "hostlink/maxlink/ShadowMapFile.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/FMatrix.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/ShadowMaskCommon.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace shm
{
namespace
{
constexpr std::uint64_t kLengthBytes = 4;
constexpr std::uint64_t kFloatBytes = 4;
/// The largest size a mapping takes.
constexpr std::uint64_t kLargestLayout = 0xFFFFFFFFu;
} // namespace

bool Header::Write(mix::FileMapStream& s) const
{
    for (char c : magic)
        s.WriteByte(std::uint8_t(c));
    s.WriteInt32(version);
    s.WriteInt32(size);
    return !s.Failed();
}

bool Header::Read(mix::FileMapStream& s)
{
    for (char& c : magic)
    {
        std::uint8_t b = 0;
        if (!s.ReadByte(b))
            return false;
        c = char(b);
    }
    return s.ReadInt32(version) && s.ReadInt32(size);
}

bool Header::Check() const
{
    // Compares four bytes with memcmp because the magic has no terminating zero.
    return std::memcmp(magic, kMagic, sizeof kMagic) == 0 && version == kVersion;
}

Prepared Prepare(const LightSource& light)
{
    Prepared p;
    const ShadowsCollection& masks = light.get_shadows();
    for (long i = 0; i < masks.getCount(); ++i)
    {
        const ShadowMaskCommon* mask = masks.at(i);
        // Empty places are skipped, so the count written is that of the blocks, not of the
        // collection.
        if (!mask)
            continue;
        ompstream os;
        os << mask->getProjector().getProjectorInfo();
        Prepared::Block block{std::string(os.buffer(), std::size_t(os.length())), mask};
        const FMatrix* depths = mask->getDepthBuffer();
        const std::uint64_t n = depths ? std::uint64_t(depths->getRows()) : 0;
        // A map without depths, or one that is not square, still gets a block, but marks the whole
        // light as incomplete.
        if (!depths || depths->getRows() != depths->getCols())
            p.complete = false;
        // Computed in 64 bits. A projection of 100 bytes with a 512 x 512 map adds 4 + 100 + 4 +
        // 1048576 = 1048684 bytes to the 24 of the head.
        p.size += kLengthBytes + block.projection.size() + kLengthBytes + n * n * kFloatBytes;
        p.blocks.push_back(std::move(block));
    }
    if (p.blocks.empty())
        p.complete = false;
    return p;
}

bool Write(mix::FileMapStream& s, const Prepared& prepared)
{
    s.Seek(0, 0);
    Header().Write(s);
    s.WriteDouble(GSUSInfo::Scale());
    s.WriteInt32(std::int32_t(prepared.blocks.size()));
    // Checked after the head is written, so a reader of the mapping still finds the scale and the
    // number of maps. Past this point every block has a depth buffer, which the loop dereferences
    // untested.
    if (!prepared.complete || prepared.size > kLargestLayout)
        return false;
    for (const Prepared::Block& block : prepared.blocks)
    {
        const FMatrix& m = *block.mask->getDepthBuffer();
        const int n = int(m.getRows());
        s.WriteInt32(std::int32_t(block.projection.size()));
        s.WriteBlock(block.projection.data(), std::uint32_t(block.projection.size()));
        s.WriteInt32(n);
        for (int j = 0; j < n && !s.Failed(); ++j)
            for (int i = 0; i < n; ++i)
                s.WriteFloat(m[i][j]);
    }
    return !s.Failed();
}

// On failure the maps read so far and the scale may already be stored, so the results count only
// when it returns true.
bool Read(mix::FileMapStream& s, std::vector<Map>& maps, double& unitScale)
{
    maps.clear();
    s.Seek(0, 0);
    Header header;
    std::int32_t count = 0;
    if (!header.Read(s) || !header.Check() || !s.ReadDouble(unitScale) || !s.ReadInt32(count) ||
        count < 0 || std::uint64_t(count) * 2 * kLengthBytes > s.Left())
        return false;
    for (std::int32_t k = 0; k < count; ++k)
    {
        std::int32_t length = 0;
        if (!s.ReadInt32(length) || length < 0 || std::uint64_t(length) > s.Left())
            return false;
        std::string bytes(std::size_t(length), '\0');
        if (!s.ReadBlock(bytes.data(), std::uint32_t(length)))
            return false;
        Map map;
        try
        {
            impstream is(bytes.data(), long(bytes.size()));
            is >> map.projector;
        }
        catch (...)
        {
            return false;
        }
        // Moved only now, because the persistent stream above reads from this buffer.
        map.record = std::move(bytes);
        if (!s.ReadInt32(map.n) || map.n < 0 ||
            std::uint64_t(map.n) * std::uint64_t(map.n) * kFloatBytes > s.Left())
            return false;
        map.depths.assign(std::size_t(map.n) * std::size_t(map.n), 0.0f);
        for (int j = 0; j < map.n; ++j)
            for (int i = 0; i < map.n; ++i)
                if (!s.ReadFloat(map.depths[std::size_t(i) * std::size_t(map.n) + std::size_t(j)]))
                    return false;
        maps.push_back(std::move(map));
    }
    return true;
}

Saved SaveToFile(const LightSource& light, const std::string& path)
{
    const Prepared prepared = Prepare(light);
    if (!prepared.complete)
        return Saved::kNotComputed;
    // Tested before the size is narrowed to 32 bits for the stream.
    if (prepared.size > kLargestLayout)
        return Saved::kCannotWrite;
    const std::string temporary = path + ".part";
    bool written = false;
    {
        mix::FileMapStream s(temporary.c_str(), mix::FileMapStream::ReplaceFile,
                             std::uint32_t(prepared.size), nullptr);
        if (s.Create() != mix::FileMapStream::NoError)
            return Saved::kCannotWrite;
        written = Write(s, prepared);
        s.Flush();
    }
    std::error_code error;
    if (written)
        std::filesystem::rename(temporary, path, error);
    if (!written || error)
    {
        // The outcome of the removal is ignored: the answer is kCannotWrite either way.
        std::filesystem::remove(temporary, error);
        return Saved::kCannotWrite;
    }
    return Saved::kSaved;
}
} // namespace shm
