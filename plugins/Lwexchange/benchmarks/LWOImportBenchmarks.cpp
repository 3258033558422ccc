// The object import on a file of 500,000 quads in 8 surfaces into
// triangulated meshes with their material entries, beside assimp's import
// of the same file with triangulation; the ratio (quads per second, ours
// over assimp's) is printed after the run. The file is an "LWO2" object:
// Debian's assimp (5.2) builds no mesh of an "LWOB" file.
#include "base/Check.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/program/TestSupport.h"
#include "plugins/Lwexchange/LWOConverter.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr int kSurfaces = 8;
// Each surface covers one grid of 250 x 250 quads on the shared points.
constexpr int kSide = 250;
// 251 points a side make 63,001 points, below kLongIndex, so each corner index takes two bytes;
// polygon numbers run to 499,999 and take four bytes from 65,280 on.
constexpr int kPointsASide = kSide + 1;
constexpr double kQuads = double(kSurfaces) * kSide * kSide;
/// Indices from here on take four bytes.
constexpr uint32_t kLongIndex = 0xFF00;

// A growing big-endian buffer. A chunk states its size before its data, so the data is built in a
// Bytes of its own and then appended by chunk().
class Bytes
{
public:
    void u1(unsigned v) { m_b.push_back(char(v)); }
    void u2(unsigned v) { u1(v >> 8), u1(v); }
    void u4(uint32_t v) { u2(v >> 16), u2(v & 0xFFFF); }
    void f4(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        u4(bits);
    }
    // 65,279 is written as FE FF and 65,280 as FF 00 FF 00: the leading FF marks the long form,
    // which leaves 24 bits for the index.
    void vx(uint32_t v) { v < kLongIndex ? u2(v) : u4(0xFF000000u | v); }
    void id(const char* s) { m_b.append(s, 4); }
    // The NUL is always written, and a second zero evens the length where needed: "grid" takes 6
    // bytes, the empty string 2.
    void s0(const std::string& s)
    {
        m_b += s;
        u1(0);
        if (s.size() % 2 == 0)
            u1(0);
    }
    void chunk(const char* name, const Bytes& data)
    {
        id(name);
        // The stated size leaves out the padding byte, which follows odd data so that the next
        // chunk starts at an even offset.
        u4(uint32_t(data.m_b.size()));
        m_b += data.m_b;
        if (data.m_b.size() % 2)
            u1(0);
    }
    const std::string& str() const { return m_b; }

private:
    std::string m_b;
};

// The folder is declared before the path, whose initializer uses it, and both are ready when the
// constructor body writes the file.
struct File
{
    mrvtest::ScratchFolder folder{"mrv-bench-lwo-"};
    std::string path = folder.file("grid.lwo");

    File()
    {
        Bytes tags, layer, points, polygons, surfaces, body, form;
        for (int s = 0; s < kSurfaces; ++s)
            tags.s0("stone" + std::to_string(s));
        layer.u2(0), layer.u2(0), layer.f4(0), layer.f4(0), layer.f4(0), layer.s0("grid");
        // Points go row by row, so point (i, j) has the index j * 251 + i that the polygons below
        // count on.
        for (int j = 0; j < kPointsASide; ++j)
            for (int i = 0; i < kPointsASide; ++i)
                points.f4(float(i)), points.f4(0.1f * float((i * j) % 7)), points.f4(float(j));
        polygons.id("FACE");
        surfaces.id("SURF");
        // Runs on through all surfaces, since a tag pair names a polygon by its place in the whole
        // POLS chunk.
        uint32_t polygon = 0;
        for (int s = 0; s < kSurfaces; ++s)
            for (int j = 0; j < kSide; ++j)
                for (int i = 0; i < kSide; ++i, ++polygon)
                {
                    // The quad at i = 1, j = 1 has a = 252 and the corners 252, 503, 504 and 253.
                    const uint32_t a = uint32_t(j * kPointsASide + i);
                    polygons.u2(4);
                    for (uint32_t v : {a, a + kPointsASide, a + kPointsASide + 1, a + 1})
                        polygons.vx(v);
                    surfaces.vx(polygon);
                    surfaces.u2(unsigned(s));
                }
        body.id("LWO2");
        body.chunk("TAGS", tags);
        body.chunk("LAYR", layer);
        body.chunk("PNTS", points);
        body.chunk("POLS", polygons);
        body.chunk("PTAG", surfaces);
        for (int s = 0; s < kSurfaces; ++s)
        {
            Bytes surface;
            surface.s0("stone" + std::to_string(s));
            surface.s0("");
            surface.id("COLR");
            // Three four-byte floats and the two-byte zero after them make 14.
            surface.u2(14);
            surface.f4(0.5f), surface.f4(0.1f * float(s)), surface.f4(0.3f), surface.u2(0);
            body.chunk("SURF", surface);
        }
        form.chunk("FORM", body);
        mrvtest::WriteText(path, form.str());
    }
};

// The file is built at the first call and kept until the program ends; both benchmarks call this
// before their timed loop, so writing it is not measured.
const File& TheFile()
{
    static File file;
    return file;
}

void Rate(benchmark::State& state)
{
    state.counters["quads/s"] =
        benchmark::Counter(kQuads * double(state.iterations()), benchmark::Counter::kIsRate);
}

/// Same work as ImportAssimp: the same file read, every quad cut into two
/// triangles of a mesh with one material a surface.
void ImportOurs(benchmark::State& state)
{
    const std::string& path = TheFile().path;
    for (auto _ : state)
    {
        LightWave::LWOConverter lwo;
        MRV_CHECK(lwo.read_objects(path.c_str(), LightWave::LWOConverter::AllLayers));
        Emulated3DSMesh* mesh = lwo.take_object(0, false);
        MRV_CHECK(mesh);
        MRV_CHECK_EQ(mesh->get_faces_count(), long(2 * kQuads));
        MRV_CHECK_EQ(mesh->native_material()->entryCount(), kSurfaces);
    }
    Rate(state);
}
BENCHMARK(ImportOurs)->Unit(benchmark::kMillisecond);

void ImportAssimp(benchmark::State& state)
{
    const std::string& path = TheFile().path;
    for (auto _ : state)
    {
        // The importer owns the scene it returns, so freeing the scene is part of each timed
        // iteration.
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate);
        MRV_CHECK(scene);
        MRV_CHECK_GT(scene->mNumMeshes, 0u);
        MRV_CHECK_GE(scene->mNumMaterials, unsigned(kSurfaces));
    }
    Rate(state);
}
BENCHMARK(ImportAssimp)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("quads/s");
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    // A ratio of 0 prints nothing.
    if (const double r = reporter.ratio("ImportOurs", "ImportAssimp"))
        std::printf("importing against assimp's import: %.2fx\n", r);
    return 0;
}
