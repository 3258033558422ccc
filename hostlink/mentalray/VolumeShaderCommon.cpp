// What the two volume shaders share; both shader libraries build this
// source.
#include "hostlink/mentalray/VolumeShaderCommon.h"

#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/UnitSupport.h"
#include "platform/standalone/ModuleSymbols.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace linkshader
{
namespace
{
// Indexes both kFunctionNames and g_bindings, so a new conversion needs its name at the same place
// in the list. kFunctionCount stays last, since it sizes both arrays.
enum FunctionIndex
{
    kToWorld,
    kToCamera,
    kToRaster,
    kFunctionCount
};

const char* const kFunctionNames[kFunctionCount] = {"mi_point_to_world", "mi_point_to_camera",
                                                    "mi_point_to_raster"};

/// A conversion's binding: unbound, bound, or failed (and told) for the
/// current module handle.
struct Binding
{
    // Atomic because Bind() reads both members before it takes the lock.
    std::atomic<void*> function{nullptr};
    std::atomic<bool> failed{false};
};

std::atomic<void*> g_module{nullptr};
Binding g_bindings[kFunctionCount];

/// The shader library's scene units: those of the link, a factor of 1.0.
const comm::SUSSupport g_units;

// Returns the function's address, or null once binding has failed. The first two tests take no
// lock, so samples after the first pay only for an atomic load.
void* Bind(FunctionIndex i)
{
    Binding& b = g_bindings[i];
    if (void* f = b.function.load())
        return f;
    if (b.failed.load())
        return nullptr;
    std::lock_guard<std::mutex> guard(Lock());
    // Looked at again under the lock: another thread may have bound the function, or failed to,
    // while this one waited. Without the second look a failure could be told more than once.
    if (void* f = b.function.load())
        return f;
    if (b.failed.load())
        return nullptr;
    void* module = g_module.load();
    if (!module)
        std::fputs("DYNLOAD: dl_handle null\n", stderr);
    else
    {
        int error = 0;
        if (void* f = mrv::FindModuleFunction(module, kFunctionNames[i], &error))
        {
            b.function = f;
            return f;
        }
        std::fprintf(stderr, "dlsym failed on \"%s\" (handle: %p error: %d)\n", kFunctionNames[i],
                     module, error);
    }
    // Set for a null module as well as for a missing name, so later samples give up at once until
    // miSetModuleHandle() resets it.
    b.failed = true;
    return nullptr;
}

/// The projection with its axes 1 and 2 exchanged: element (i, j) becomes
/// element (p(i), p(j)).
comm::uniMatrix3D ExchangeAxes(const comm::uniMatrix3D& m)
{
    // Exchanges rows and columns alike: m[1][3] lands in out[2][3], and m[1][2] in out[2][1].
    static const int p[4] = {0, 2, 1, 3};
    comm::uniMatrix3D out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[p[i]][p[j]] = m[i][j];
    return out;
}
} // namespace

std::mutex& Lock()
{
    // Not recursive: Bind(), Served() and ProcessedPixels::Clear() take it themselves, so they
    // must not be called while it is held.
    static std::mutex lock;
    return lock;
}

bool BindConversions(Conversions* conversions)
{
    // Each is bound (or its failure told) whatever became of the others.
    void* world = Bind(kToWorld);
    void* camera = Bind(kToCamera);
    void* raster = Bind(kToRaster);
    if (!world || !camera || !raster)
        return false;
    // Written only when all three are bound; on false the caller's struct is untouched.
    conversions->toWorld = reinterpret_cast<miPointConversion>(world);
    conversions->toCamera = reinterpret_cast<miPointConversion>(camera);
    conversions->toRaster = reinterpret_cast<miPointConversion>(raster);
    return true;
}

void HandOver::Clear()
{
    // renderType keeps its value; the emptied applicationSets alone make Darkens() return false.
    params.viewport.Block().Clear();
    params.lights.clear();
    params.shadowInfos.clear();
    clientSets.clear();
    applicationSets.clear();
}

bool HandOver::Darkens(const miVector& world) const
{
    if (params.renderType != comm::kRenderWithShadowMaps || applicationSets.empty())
        return false;
    for (const comm::CShadowProjParamSet& set : clientSets)
        if (Shadows(set, world, 0.99, -1.0))
            return false;
    for (const comm::CShadowProjParamSet& set : applicationSets)
        if (Shadows(set, world, 0.98, 1.0))
            return true;
    return false;
}

void HandOver::Darken(const miVector& world, double* red, double* green, double* blue) const
{
    if (!Darkens(world))
        return;
    *red *= 0.5;
    *green *= 0.5;
    *blue *= 0.5;
}

std::unique_ptr<std::uint8_t[]> EndRendering(const comm::CStreamable* buffer,
                                             ProcessedPixels& processed, HandOver& handOver)
{
    processed.Clear();
    // Stays null without a buffer, which tells the caller that there is no answer to write.
    std::unique_ptr<std::uint8_t[]> block;
    if (buffer)
    {
        comm::CMessageArchive archive;
        archive.WriteObject(*buffer);
        block = archive.TakeBlock();
    }
    handOver.Clear();
    return block;
}

bool ReadHandOver(const char* mapping, mrv::SharedMemoryView& view, HandOver& handOver,
                  const std::function<void(comm::CMessageArchive&)>& readBuffer)
{
    // Comes before Open() so that a missing mapping does not leave the sets of an earlier
    // rendering in use.
    handOver.Clear();
    if (!view.Open(mapping, true))
        return false;
    try
    {
        comm::CMessageArchive block(view.Data(), view.Size());
        readBuffer(block);
        block.ReadObject(handOver.params);
        // Both values are read only to bring the archive to the set count behind them.
        double focalFactor = 0;
        comm::uniMatrix3D cameraTransform;
        block.ReadDouble(focalFactor).ReadObject(cameraTransform);
        if (handOver.params.renderType == comm::kRenderWithShadowMaps)
        {
            const std::int32_t n = block.ReadInt32();
            // The count comes from the mapping and is checked before it sizes the vector: a
            // negative one would turn into a huge size_t.
            block.CheckCount(n, comm::kShadowProjParamSetBytes);
            handOver.clientSets.assign(std::size_t(n), comm::CShadowProjParamSet());
            for (comm::CShadowProjParamSet& set : handOver.clientSets)
                block.ReadObject(set);
            for (const comm::CShadowInfo& info : handOver.params.shadowInfos)
                for (const comm::CShadowProjParamSet& set : info.sets)
                {
                    // Works on a copy, so params.shadowInfos keeps the projections as they were
                    // read. The client's sets are used without the exchange.
                    handOver.applicationSets.push_back(set);
                    handOver.applicationSets.back().projection = ExchangeAxes(set.projection);
                }
        }
        return true;
    }
    catch (const comm::ESceneException&)
    {
        handOver.Clear();
        view.Close();
        return false;
    }
}

bool Shadows(const comm::CShadowProjParamSet& set, const miVector& world, double k, double s)
{
    // A row vector multiplied from the left: q[j] sums over the matrix's rows. q[0] and q[2] give
    // the place on the map, q[1] the depth.
    const double p[4] = {world.x, -world.z, world.y, 1.0};
    double q[4];
    for (int j = 0; j < 4; ++j)
    {
        q[j] = 0;
        for (int i = 0; i < 4; ++i)
            q[j] += p[i] * set.projection[i][j];
    }
    const double u = q[3] != 0 ? q[0] / q[3] : q[0];
    const double v = q[3] != 0 ? q[2] / q[3] : q[2];
    const double e = -q[1];
    // With offset 1 and e 50, the application's k 0.98 and s 1 give 0.98 * 51 = 49.98; the
    // client's 0.99 and -1 give 0.99 * -49 = -48.51.
    const double t = k * (set.depthOffset + s * e);
    const int w = set.map.Width(), h = set.map.Height();
    // Truncated toward zero; a place off the map is not shadowed.
    if (!(u > -1.0 && u < double(w)) || !(v > -1.0 && v < double(h)))
        return false;
    // The test above also turns away NaN and keeps both casts in range. The one below still
    // matters for an empty map: with w 0, u -0.5 passes above and gives i 0.
    const int i = int(u), j = int(v);
    if (i < 0 || i >= w || j < 0 || j >= h)
        return false;
    // In the last column or row the neighbour is the element itself, and the divisions below are
    // skipped.
    const int i1 = std::min(i + 1, w - 1), j1 = std::min(j + 1, h - 1);
    const double d00 = -set.map.At(i, j), d10 = -set.map.At(i1, j);
    const double d01 = -set.map.At(i, j1), d11 = -set.map.At(i1, j1);
    double top = d00, bottom = d01;
    if (i1 != i)
    {
        // With u 2.25, d00 10 and d10 14, top is 10 + 0.25 * 4 = 11.
        top = d00 + (u - i) * (d10 - d00) / (i1 - i);
        bottom = d01 + (u - i) * (d11 - d01) / (i1 - i);
    }
    // In the last row top equals bottom, so their mean is that same value.
    const double depth =
        j1 - j >= 1 ? top + (v - j) * (bottom - top) / (j1 - j) : (top + bottom) * 0.5;
    return depth < t;
}

int RoundHalfUp(double v)
{
    // 2.5 gives 3 and -2.5 gives -2. NaN fails the comparison below and ends as -1000000000, which
    // Clamp() makes 0.
    const double r = std::floor(v + 0.5);
    // Far off the picture (or no number) either way; the callers clamp.
    if (!(r >= -1e9))
        return -1000000000;
    return r > 1e9 ? 1000000000 : int(r);
}

int Clamp(int v, int count)
{
    // A count of 0 gives 0, so callers still have to compare the result with their buffer's size.
    return std::max(0, std::min(v, count - 1));
}

std::uint32_t ColourWord(double red, double green, double blue, double fourth)
{
    const auto channel = [](double c)
    {
        // 0.5 gives 127.5 and so 127. NaN fails both comparisons and becomes 0.
        const double scaled = 255.0 * c;
        return scaled >= 255.0 ? 255u : scaled > 0.0 ? unsigned(scaled) : 0u;
    };
    return comm::MakeColourWord(channel(red), channel(green), channel(blue), channel(fourth));
}

bool ProcessedPixels::Served(std::int64_t key, bool take)
{
    // Lookup and insertion share one hold of the lock, so of several threads that take the same
    // pixel at once just one gets false.
    std::lock_guard<std::mutex> guard(Lock());
    if (m_keys.count(key))
        return true;
    if (take)
        m_keys.insert(key);
    return false;
}

void ProcessedPixels::Clear()
{
    std::lock_guard<std::mutex> guard(Lock());
    m_keys.clear();
}
} // namespace linkshader

MRV_SHADER_EXPORT int miSetModuleHandle(void* module)
{
    linkshader::g_module = module;
    // A kept address would still point into the former module; clearing `failed` lets a function
    // be looked up, and its failure told, anew.
    for (linkshader::Binding& b : linkshader::g_bindings)
    {
        b.function = nullptr;
        b.failed = false;
    }
    return 0;
}
