// The plant file: a 4-byte tag and the content it selects.
//
//   "PCOB" i32 version (0..3)
//          v0, v1: string script        v2, v3: u32 L, u32 Adler-32, L protected bytes
//          v2, v3: string name          v1..v3: i32 seed, i32 variation seed, f32 range
//          parameter record, i32 N, N x part { string key, v2+: string name,
//          v1+: i32, i32, f32, parameter record }, v3: thumbnail block
//   "QXT3" 3 x u32, PCOB content    "QXT2" 2 x u32, legacy block, u32, PCOB content
//   "PROT" legacy block, u32, PCOB content
//   "PLNT" string script, parameter record       "VLO1" geometry chunk
//
// The script text of versions 2 and 3 is disguised by two self-inverse XOR
// passes of our own (one by byte position, one by a 32-bit key; -1 is the
// built-in key, 0 none) and guarded by an Adler-32 of the plain text. The
// passes of other writers are unknown, so their protected files do not
// read here; versions 0 and 1, "PLNT" and "VLO1" read from any writer. The
// disguise is no guard against tampering.
//
// - `PlantFile` — the plant file: `readPlantFile`/`writePlantFile`, the script disguise, the
//   legacy-block skipper, and the engine's `readChunk`, `writeChunk`, `load`, `save`, their memory
//   forms and `insertPart`; .
//
// `PlantFile.h` shows the layout.
#pragma once

#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"

#include <cstdint>
#include <memory>
#include <string>

class ipstream;
class opstream;

constexpr int32_t plantTag(const char (&t)[5])
{
    return int32_t(uint32_t(uint8_t(t[0])) | (uint32_t(uint8_t(t[1])) << 8) |
                   (uint32_t(uint8_t(t[2])) << 16) | (uint32_t(uint8_t(t[3])) << 24));
}

constexpr int32_t kPlantTagStub = plantTag("STUB");
constexpr int32_t kPlantTagMain = plantTag("PCOB");
constexpr int32_t kPlantFileVersion = 3;
/// The protection key every caller passes: the built-in one.
constexpr int kPlantDefaultKey = -1;

/// What a plant file holds besides the engine's plant record.
struct PlantFileRecord
{
    std::string script;
    std::string name;
    int32_t generationSeed = 1;
    int32_t variationSeed = 1;
    float variationRange = 0;
    RCPtr<PlantParam> params;
    std::map<std::string, PlantPart> parts;
    /// A version-3 file's thumbnail.
    bool hasThumbnail = false;
    PlantThumbnail thumbnail;
    /// A "VLO1" file's geometry.
    std::unique_ptr<PlantGeom> geometry;
};

/// Reads a plant file (`tag` kPlantTagStub: the tag comes from the stream);
/// every damage is a VerifyException.
void readPlantFile(ipstream& in, int key, int32_t tag, PlantFileRecord& into);
/// Writes `tag` and the version-3 content.
void writePlantFile(opstream& out, int key, int32_t tag, const PlantFileRecord& from);

namespace plantfile
{
uint32_t adler32(const std::string& bytes);
/// The position pass and the key pass; each is its own inverse.
void positionPass(std::string& bytes);
void keyPass(std::string& bytes, int key);
} // namespace plantfile
