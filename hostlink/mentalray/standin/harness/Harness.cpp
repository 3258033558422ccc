// The harness of the stand-in renderer: it does for a link volume shader
// what the XSI link and mental ray do around a rendering.
//
//   mi_standin_harness [options]
//     --shader <library>     the shader library (LinkAVolumeShader or
//                            LinkZVolumeShader by its file name); none:
//                            the renderer's own picture only
//     --kind coverage|depth  the hand-over without a shader
//     --driver <library>     the renderer's module, handed to the shader
//     --module-handle none|self   hand no module, or this program's own
//     --block <file>         the hand-over block (a message block); else
//                            an empty buffer of the picture's size with
//                            render parameters of type 0
//     --mapping-size <n>     the size of the hand-over mapping (else the
//                            block's)
//     --size <w>x<h>         the picture (64x48)
//     --samples <n>          n x n eye samples a pixel (1)
//     --threads <n>          rendering threads (1)
//     --pane                 a half-transparent pane over the left half,
//                            seen through by transparent rays
//     --reflections          a reflection ray from every hit
//     --eye-volume-only      the shader is called for eye rays only
//     --shrink-mapping-to <n>  cut the mapping's memory before exit, as a
//                            client that changed it would
//     --temp-folder <dir>    the temporary folder (TMPDIR)
//     --picture <file.ppm>   the renderer's own picture
//     --output <file>        what the shader left: the coverage file, or
//                            the block in the mapping
//
// It makes the hand-over mapping, loads the shader and hands it the
// driver's module, runs init, samples the picture on its threads, runs exit
// and says what the shader left. See README.md for the scene.
#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/RenderParams.h"
#include "hostlink/mentalray/standin/driver/Pinhole.h"
#include "platform/filemap.h"
#include "platform/module.h"
#include "platform/standalone/PrivateFiles.h"
#include "platform/standalone/SharedMemory.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr const char* kCoverageMapping = "CommABufferMemoryMappedFileName";
constexpr const char* kDepthMapping = "CommZBufferMemoryMappedFileName";
constexpr const char* kCoverageFile = "XsiABuffer";
constexpr DWORD kRetryMilliseconds = 20;
constexpr DWORD kMostWaitMilliseconds = 60000;

// The scene, in camera space: a wall at depth 50 below the top sixth of
// the picture, where rays hit nothing, grey in its bottom band; a pane at
// depth 20 over the left half.
constexpr float kWallDistance = 50.0f;
constexpr float kPaneDistance = 20.0f;
constexpr float kReflectionLength = 10.0f;
const miColor kSky = {0.25f, 0.5f, 1.0f, 1.0f};
const miColor kPane = {0.75f, 0.75f, 0.25f, 0.5f};
const miColor kGrey = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr int kGreyRows = 4;

struct Options
{
    std::string shader, kind, driver, moduleHandle, block, picture, output, temp;
    long mappingSize = -1, shrinkTo = -1;
    int width = 64, height = 48, samples = 1, threads = 1;
    bool pane = false, reflections = false, eyeVolumeOnly = false;
};

bool Parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        const auto take = [&](std::string& into)
        {
            if (!value)
                return false;
            into = value;
            ++i;
            return true;
        };
        const auto number = [&](long& into)
        {
            if (!value)
                return false;
            char* end = nullptr;
            into = std::strtol(value, &end, 10);
            ++i;
            return end && !*end && into >= 0;
        };
        long n = 0;
        bool ok = true;
        if (a == "--shader")
            ok = take(o.shader);
        else if (a == "--kind")
            ok = take(o.kind);
        else if (a == "--driver")
            ok = take(o.driver);
        else if (a == "--module-handle")
            ok = take(o.moduleHandle);
        else if (a == "--block")
            ok = take(o.block);
        else if (a == "--picture")
            ok = take(o.picture);
        else if (a == "--output")
            ok = take(o.output);
        else if (a == "--temp-folder")
            ok = take(o.temp);
        else if (a == "--mapping-size")
            ok = number(o.mappingSize);
        else if (a == "--shrink-mapping-to")
            ok = number(o.shrinkTo);
        else if (a == "--samples")
            ok = number(n) && (o.samples = int(n)) > 0;
        else if (a == "--threads")
            ok = number(n) && (o.threads = int(n)) > 0;
        else if (a == "--size")
            ok = value && std::sscanf(value, "%dx%d", &o.width, &o.height) == 2 && o.width > 0 &&
                 o.height > 0 && ++i;
        else if (a == "--pane")
            o.pane = true;
        else if (a == "--reflections")
            o.reflections = true;
        else if (a == "--eye-volume-only")
            o.eyeVolumeOnly = true;
        else
            ok = false;
        if (!ok)
        {
            std::fprintf(stderr, "mi_standin_harness: cannot use %s\n", a.c_str());
            return false;
        }
    }
    if (!o.shader.empty())
    {
        const std::string file = o.shader.substr(o.shader.rfind('/') + 1);
        o.kind = file.rfind("LinkZVolumeShader", 0) == 0 ? "depth" : "coverage";
    }
    if (o.kind != "coverage" && o.kind != "depth")
    {
        std::fprintf(stderr, "mi_standin_harness: no --shader and no --kind\n");
        return false;
    }
    return true;
}

std::vector<std::uint8_t> ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

/// The hand-over block the XSI link makes when no block is given.
std::vector<std::uint8_t> DefaultBlock(const Options& o)
{
    comm::CMessageArchive archive;
    if (o.kind == "depth")
        archive.WriteObject(comm::CZBuffer(o.width, o.height, 1));
    else
        archive.WriteObject(comm::CABuffer(o.width, o.height, 1));
    comm::CClientRenderParams params;
    params.viewport.SetParam("XRes", comm::MultiValue::OfInt(o.width));
    params.viewport.SetParam("YRes", comm::MultiValue::OfInt(o.height));
    comm::uniMatrix3D camera;
    camera.SetIdentity();
    archive.WriteObject(params).WriteDouble(1.0).WriteObject(camera);
    std::unique_ptr<std::uint8_t[]> block = archive.TakeBlock();
    return std::vector<std::uint8_t>(block.get(), block.get() + comm::BlockSize(block.get()));
}

/// The shader library's entry points.
struct Shader
{
    miShaderVersion version = nullptr;
    miShaderInit init = nullptr;
    miVolumeShader shade = nullptr;
    miShaderExit exit = nullptr;
    miModuleHandleSetter setModuleHandle = nullptr;
};

template <class F> bool Entry(HMODULE module, const std::string& name, F* into)
{
    *into = reinterpret_cast<F>(GetProcAddress(module, name.c_str()));
    if (!*into)
        std::fprintf(stderr, "mi_standin_harness: the shader has no %s\n", name.c_str());
    return *into != nullptr;
}

class Renderer
{
public:
    Renderer(const Options& o, const Shader* shader) : m_o(o), m_shader(shader)
    {
        m_camera.x_resolution = o.width;
        m_camera.y_resolution = o.height;
        m_camera.position = {0.0f, 0.0f, 10.0f};
        m_camera.focal = float(o.width);
        m_picture.assign(std::size_t(o.width) * o.height * 3, 0.0);
    }

    /// Every sample of the picture: the threads take the passes of the
    /// samples over a row, row after row, so that several threads sample one
    /// pixel at once.
    void Render()
    {
        const int passes = m_o.samples * m_o.samples;
        std::atomic<int> next{0};
        const int items = passes * m_o.height;
        const auto work = [&]
        {
            for (int item; (item = next++) < items;)
            {
                const int row = item / passes, pass = item % passes;
                for (int column = 0; column < m_o.width; ++column)
                    Sample(column, row, pass);
            }
        };
        std::vector<std::thread> threads;
        for (int t = 1; t < m_o.threads; ++t)
            threads.emplace_back(work);
        work();
        for (std::thread& t : threads)
            t.join();
    }

    bool WritePicture(const std::string& path) const
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return false;
        std::fprintf(f, "P6\n%d %d\n255\n", m_o.width, m_o.height);
        const double n = double(m_o.samples) * m_o.samples;
        for (int y = m_o.height - 1; y >= 0; --y) // the top row first
            for (int x = 0; x < m_o.width; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    const double v = m_picture[(std::size_t(y) * m_o.width + x) * 3 + c] / n;
                    std::fputc(int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)), f);
                }
        return std::fclose(f) == 0;
    }

private:
    void Volume(miState& state, miColor& result, bool eye)
    {
        if (m_shader && (eye || !m_o.eyeVolumeOnly))
            m_shader->shade(&result, &state, nullptr);
    }

    miVector At(const miVector& direction, float t) const
    {
        const miVector& p = m_camera.position;
        return {p.x + direction.x * t, p.y + direction.y * t, p.z + direction.z * t};
    }

    static double Length(const miVector& a, const miVector& b)
    {
        const double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
        return std::sqrt(x * x + y * y + z * z);
    }

    /// A reflection ray from a hit; what it finds adds nothing.
    void Reflect(const miVector& from)
    {
        if (!m_o.reflections)
            return;
        miState state{miRAY_REFLECT,
                      &m_camera,
                      from,
                      kReflectionLength,
                      {from.x, from.y + kReflectionLength, from.z}};
        miColor result = kSky;
        Volume(state, result, false);
    }

    /// What a ray from `origin` along `direction` sees of the wall or the
    /// sky, its volume shader run as `type`; the state is left for an eye
    /// ray's own call.
    miColor Trace(int column, int row, const miVector& origin, const miVector& direction, int type,
                  miState& state)
    {
        state = miState{type, &m_camera, origin, 0.0, {}};
        const double rasterY = m_o.height * 0.5 + direction.y * m_camera.focal;
        miColor result;
        if (rasterY >= m_o.height * 5.0 / 6.0 - 0.5)
        {
            // Nothing is hit: the ray's length is 0 and its point lies along it.
            state.point = {origin.x + direction.x, origin.y + direction.y, origin.z + direction.z};
            result = kSky;
        }
        else
        {
            state.point = At(direction, kWallDistance);
            state.dist = Length(state.point, origin);
            result = row < kGreyRows
                         ? kGrey
                         : miColor{float(column % 8) / 8.0f, float(row % 8) / 8.0f, 0.25f, 1.0f};
            Reflect(state.point);
        }
        if (type != miRAY_EYE)
            Volume(state, result, false);
        return result;
    }

    void Sample(int column, int row, int pass)
    {
        // Pixel (column, row) has its centre at raster (column, row).
        const int n = m_o.samples;
        const double rx = column + (pass % n + 0.5) / n - 0.5;
        const double ry = row + (pass / n + 0.5) / n - 0.5;
        const miVector direction = mistandin::RayThrough(m_camera, rx, ry);
        miState eye;
        miColor result;
        // The pane's edge, as the sky's, falls between two columns of pixels.
        const double rasterX = m_o.width * 0.5 + direction.x * m_camera.focal;
        if (m_o.pane && rasterX < m_o.width * 0.5 - 0.5)
        {
            const miVector onPane = At(direction, kPaneDistance);
            Reflect(onPane);
            miState behind;
            const miColor seen = Trace(column, row, onPane, direction, miRAY_TRANSPARENT, behind);
            const float a = kPane.a;
            result = {a * kPane.r + (1 - a) * seen.r, a * kPane.g + (1 - a) * seen.g,
                      a * kPane.b + (1 - a) * seen.b, a + (1 - a) * seen.a};
            eye = miState{miRAY_EYE, &m_camera, m_camera.position,
                          Length(onPane, m_camera.position), onPane};
        }
        else
            result = Trace(column, row, m_camera.position, direction, miRAY_EYE, eye);
        Volume(eye, result, true);
        double* p = &m_picture[(std::size_t(row) * m_o.width + column) * 3];
        // Two passes over one pixel may run on two threads at once.
        std::lock_guard<std::mutex> guard(m_pictureLock);
        p[0] += result.r;
        p[1] += result.g;
        p[2] += result.b;
    }

    const Options& m_o;
    const Shader* m_shader;
    miCamera m_camera{};
    std::vector<double> m_picture;
    std::mutex m_pictureLock;
};

bool WriteFile(const std::string& path, const std::uint8_t* bytes, std::size_t n)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), std::streamsize(n));
    return bool(out);
}
} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!Parse(argc, argv, o))
        return 2;
    if (!o.temp.empty())
        SetEnvironmentVariableA("TMPDIR", o.temp.c_str());

    // The hand-over mapping, as the XSI link makes it.
    std::vector<std::uint8_t> block = o.block.empty() ? DefaultBlock(o) : ReadWhole(o.block);
    const std::size_t mappingSize = o.mappingSize >= 0 ? std::size_t(o.mappingSize) : block.size();
    const char* mappingName = o.kind == "depth" ? kDepthMapping : kCoverageMapping;
    // The name is the user's: another rendering that holds it (a harness of
    // another test) is waited for, up to a minute.
    HANDLE mapping = nullptr;
    for (DWORD waited = 0;; waited += kRetryMilliseconds)
    {
        mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     DWORD(std::max<std::size_t>(mappingSize, 1)), mappingName);
        if (!mapping || GetLastError() != ERROR_ALREADY_EXISTS)
            break;
        CloseHandle(mapping);
        mapping = nullptr;
        if (waited >= kMostWaitMilliseconds)
            break;
        Sleep(kRetryMilliseconds);
    }
    auto* view = mapping
                     ? static_cast<std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0))
                     : nullptr;
    if (!view)
    {
        std::fprintf(stderr, "mi_standin_harness: no hand-over mapping (%lu)\n",
                     (unsigned long)GetLastError());
        return 1;
    }
    std::memcpy(view, block.data(), std::min(block.size(), mappingSize));
    const std::string coverageFile = mrv::PrivateTemporaryFolder() + kCoverageFile;
    DeleteFileA(coverageFile.c_str());

    Shader shader;
    HMODULE library = nullptr;
    if (!o.shader.empty())
    {
        library = LoadLibraryA(o.shader.c_str());
        const std::string name = o.kind == "depth" ? "LinkZVolumeShader" : "LinkAVolumeShader";
        if (!library || !Entry(library, name + "_version", &shader.version) ||
            !Entry(library, name + "_init", &shader.init) || !Entry(library, name, &shader.shade) ||
            !Entry(library, name + "_exit", &shader.exit) ||
            !Entry(library, "miSetModuleHandle", &shader.setModuleHandle))
        {
            std::fprintf(stderr, "mi_standin_harness: cannot load %s: %s\n", o.shader.c_str(),
                         MrvGetLoadError());
            return 1;
        }
        if (o.moduleHandle == "self")
            shader.setModuleHandle(GetModuleHandleA(nullptr));
        else if (o.moduleHandle != "none")
        {
            HMODULE driver = LoadLibraryA(o.driver.c_str());
            if (!driver)
            {
                std::fprintf(stderr, "mi_standin_harness: cannot load the driver %s\n",
                             o.driver.c_str());
                return 1;
            }
            shader.setModuleHandle(driver);
        }
        std::printf("shader version %d\n", shader.version());
        shader.init(nullptr, nullptr, nullptr);
    }

    Renderer renderer(o, library ? &shader : nullptr);
    renderer.Render();
    if (o.shrinkTo >= 0)
        mrv::ResizePrivateSharedMemory(mappingName, std::size_t(o.shrinkTo));
    if (library)
        shader.exit(nullptr, nullptr);
    if (!o.picture.empty() && !renderer.WritePicture(o.picture))
        return 1;

    // What the shader left.
    std::vector<std::uint8_t> left;
    if (o.kind == "coverage")
    {
        left = ReadWhole(coverageFile);
        if (GetFileAttributesA(coverageFile.c_str()) == INVALID_FILE_ATTRIBUTES)
            std::printf("XsiABuffer: none\n");
        else
            std::printf("XsiABuffer: %zu bytes\n", left.size());
    }
    else
    {
        const std::size_t held =
            o.shrinkTo >= 0 ? std::min(mappingSize, std::size_t(o.shrinkTo)) : mappingSize;
        const std::size_t blockSize = held >= 4 ? comm::BlockSize(view) : 0;
        left.assign(view, view + std::min(held, blockSize));
        std::printf("mapping: block of %zu bytes\n", blockSize);
    }
    if (!o.output.empty() && !WriteFile(o.output, left.data(), left.size()))
        return 1;
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return 0;
}
