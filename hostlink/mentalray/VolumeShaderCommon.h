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
