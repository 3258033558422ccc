// Shadow-map files (*.shm), also the layout of the light export's mapping:
//
//   "SHMP", int32 version 1, int32 header size 12, float64 unit scale of
//   the writer, int32 n; then n blocks of int32 L, the map's projection as
//   the persistent stream writes it (L bytes), int32 N and N x N float32
//   depths, column after column (row 0 .. N - 1 of column 0 first).
//
// Each projection is serialised before anything is sized, so a record of
// any length is kept whole. Little-endian, no padding.
#pragma once

#include "hostlink/mix/FileMapStream.h"
#include "math/ViewportRecords.h"

#include <cstdint>
#include <string>
#include <vector>

class LightSource;
class ShadowMaskCommon;

namespace shm
{
inline constexpr const char kMagic[4] = {'S', 'H', 'M', 'P'};
inline constexpr std::int32_t kVersion = 1;
inline constexpr std::int32_t kHeaderSize = 12;
/// The head: the 12-byte header, the unit scale and the map count.
inline constexpr std::uint32_t kHeadBytes = 24;

/// The 12-byte header of its own.
struct Header
{
    char magic[4] = {kMagic[0], kMagic[1], kMagic[2], kMagic[3]};
    std::int32_t version = kVersion;
    std::int32_t size = kHeaderSize;

    bool Write(mix::FileMapStream& s) const;
    bool Read(mix::FileMapStream& s);
    /// "SHMP" of version 1.
    bool Check() const;
};

/// One map as it stands in a file.
struct Map
{
    /// The projection's bytes as they stand, and what of them this reader
    /// knows (a longer record keeps its further bytes here).
    std::string record;
    ProjectorInfo projector;
    std::int32_t n = 0;
    /// m[i][j] at depths[i * n + j] (row i, column j).
    std::vector<float> depths;
};

/// The light's maps in order, each with its projection serialised.
struct Prepared
{
    struct Block
    {
        std::string projection;
        const ShadowMaskCommon* mask;
    };
    std::vector<Block> blocks;
    /// The bytes of the whole layout.
    std::uint64_t size = kHeadBytes;
    /// Every map has its depths.
    bool complete = true;
};
Prepared Prepare(const LightSource& light);

/// Writes the layout from offset 0; false for a light without maps, or with
/// a map not yet computed (only the head is written then), or a stream the
/// layout does not fit.
bool Write(mix::FileMapStream& s, const Prepared& prepared);

/// Reads a layout from offset 0; false for another header, a count or a
/// map that does not fit the bytes left, or a projection that cannot be
/// read. Nothing is allocated before its bytes are known to be there.
bool Read(mix::FileMapStream& s, std::vector<Map>& maps, double& unitScale);

/// What a save came to.
enum class Saved
{
    kSaved,
    /// The light has no map, or a map not yet computed.
    kNotComputed,
    /// The file could not be made or written.
    kCannotWrite,
};
/// Writes the light's maps to a file through a temporary file that then
/// replaces it: a failed save leaves an older file as it was.
Saved SaveToFile(const LightSource& light, const std::string& path);
} // namespace shm
