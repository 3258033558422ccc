// What the two volume shaders of the link share: the entry points that
// mental ray calls besides the shader itself, the run-time binding of
// mental ray's point conversions, the hand-over block, the bookkeeping of
// the pixels served, the shadow test and the library's lock. One source
// (VolumeShaderCommon.cpp) holds it, and both shader libraries build it.
//
// The hand-over block is a message block at the start of a named mapping
// that the link client fills before mental ray renders:
//   1. the application's buffer (coverage or depth)
//   2. the render parameters
//   3. a double, the focal factor of the client's camera (not used)
//   4. a matrix, the client's camera transform (not used)
//   5. for render type 1: int32 n, n projection sets of the client's own
//      lights
// A block whose length runs past the mapping, or whose records do not
// hold, is refused: the shader then serves no sample, as when there is
// no mapping.
//
// Threads: init and exit run alone; samples run on mental ray's threads at
// once, and the test-and-add of a pixel and every change of a buffer that
// samples share run under the library's lock.
//
// Plain shared objects with C-linkage exports, exactly five each (a version script keeps the rest
// local): `<Shader>`, `<Shader>_version`, `_init`, `_exit` and `miSetModuleHandle`. They link the
// link library statically and nothing else of ours; of the platform they include only its
// header-only part (`platform/standalone/`). What they share (the entry points besides the shader,
// the binding of mental ray's point conversions by name in the module mental ray hands them, the
// hand-over block, the pixels served, the shadow test, the lock) is `VolumeShaderCommon.cpp`, which
// both build.
//
// The link client puts the hand-over block into the named mapping "CommABufferMemoryMappedFileName"
// (coverage) or "CommZBufferMemoryMappedFileName" (depth): the buffer, the render parameters, the
// focal factor, the camera, and for render type 1 the client's own projection sets. A block whose
// length runs past the mapping is refused at init, and the shader then serves nothing.
//
// The coverage shader writes its answer to "XsiABuffer" in the user's private temporary folder
// (`mrv::PrivateTemporaryFolder()`: "mrv-<user id>/", mode 0700; written through an exclusive new
// file, mode 0600, renamed over the old one); the depth shader writes the buffer back into the
// mapping, when it still fits what the mapping holds. Named mappings are the platform's
// (`platform/filemap.h`): a name becomes the per-user name of `platform/standalone/SharedMemory.h`
// (with the mark of the window session when one is named), memory is made exclusive with mode 0600,
// memory under a name that is not private to the user is refused, and the last holder of a name
// removes it.
#pragma once

#include "hostlink/comm/RenderParams.h"
#include "hostlink/mentalray/standin/interface/mi_standin.h"
#include "platform/standalone/SharedMemory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

/// An entry point of a shader library: C linkage, exported by name.
#define MRV_SHADER_EXPORT extern "C" __attribute__((visibility("default")))

namespace linkshader
{
constexpr int kShaderVersion = 1;
constexpr const char* kCoverageMapping = "CommABufferMemoryMappedFileName";
constexpr const char* kDepthMapping = "CommZBufferMemoryMappedFileName";
/// The coverage shader's answer, in the user's private temporary folder.
constexpr const char* kCoverageFile = "XsiABuffer";
/// The depth of a sample whose ray hit nothing.
constexpr float kNoHitDepth = -1.0e30f;

/// mental ray's point conversions, as bound.
struct Conversions
{
    miPointConversion toWorld;
    miPointConversion toCamera;
    miPointConversion toRaster;
};

/// Binds the conversions, each on its first use, by name in the module that
/// miSetModuleHandle gave, and keeps them bound. False when one cannot be
/// bound; each failure is told on the standard error stream, once for each
/// function until the next module handle.
bool BindConversions(Conversions* conversions);

/// What the hand-over block holds besides the buffer.
struct HandOver
{
    comm::CClientRenderParams params;
    /// Item 5: the sets of the link client's own lights.
    std::vector<comm::CShadowProjParamSet> clientSets;
    /// The sets of the render parameters' shadow infos, their projections'
    /// axes 1 and 2 exchanged.
    std::vector<comm::CShadowProjParamSet> applicationSets;

    /// Empties the render parameters' lists and both set lists.
    void Clear();
    /// Whether a world point is darkened: with render type 1, when no set
    /// of the client shadows it and some set of the application does.
    bool Darkens(const miVector& world) const;
    /// Halves a sample's colour where its world point is darkened.
    void Darken(const miVector& world, double* red, double* green, double* blue) const;
};

/// Maps all of the named mapping into `view` and reads the hand-over block,
/// the buffer through `readBuffer`. False, with nothing kept and the view
/// closed, when there is no mapping or the block is refused.
bool ReadHandOver(const char* mapping, mrv::SharedMemoryView& view, HandOver& handOver,
                  const std::function<void(comm::CMessageArchive&)>& readBuffer);

class ProcessedPixels;

/// The first steps of exit: no pixel is served any more, the buffer (if the
/// rendering has one) becomes the answer's block, and the render
/// parameters' lists and the sets are emptied.
std::unique_ptr<std::uint8_t[]> EndRendering(const comm::CStreamable* buffer,
                                             ProcessedPixels& processed, HandOver& handOver);

/// Whether the projection set shadows a world point: its map's depth at the
/// point's place is nearer than k times (its depth offset + s times the
/// point's depth). The client's sets take k 0.99 and s -1, the
/// application's k 0.98 and s +1.
bool Shadows(const comm::CShadowProjParamSet& set, const miVector& world, double k, double s);

/// The nearest whole number, halves rounded up.
int RoundHalfUp(double v);
/// `v` brought into 0 ... count - 1.
int Clamp(int v, int count);
/// A colour word of channels from 0 to 1, each 255 times its value cut to a
/// whole number (and kept within 0 to 255).
std::uint32_t ColourWord(double red, double green, double blue, double fourth);

/// The library's one lock.
std::mutex& Lock();

/// The pixels that samples have served in this rendering.
class ProcessedPixels
{
public:
    /// column x 30000 + row, in 64 bits so that no column wraps.
    static std::int64_t Key(int column, int row) { return std::int64_t(column) * 30000 + row; }
    /// Whether the pixel was served already; when not and `take` is set, it
    /// is served from now on. Takes the lock.
    bool Served(std::int64_t key, bool take);
    void Clear();

private:
    std::set<std::int64_t> m_keys;
};
} // namespace linkshader
