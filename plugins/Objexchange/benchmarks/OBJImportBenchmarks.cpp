// The OBJ import on a file of 500,000 quads in 20 groups, each with its
// material from an MTL library, into triangulated meshes with their
// materials, beside assimp's import of the same file with triangulation;
// the ratio (quads per second, ours over assimp's) is printed after the run.
#include "base/Check.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/program/TestSupport.h"
#include "plugins/Objexchange/OBJImport.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using OBJExportImport::GOBJFile;

namespace
{
constexpr int kGroups = 20;
// A grid of 250 x 100 quads a group.
constexpr int kColumns = 250;
constexpr int kRows = 100;
constexpr double kQuads = double(kGroups) * kColumns * kRows;

struct File
{
    mrvtest::ScratchFolder folder{"mrv-bench-obj-"};
    std::string path = folder.file("scene.obj");

    File()
    {
        std::string mtl;
        for (int g = 0; g < kGroups; ++g)
            mtl += "newmtl stone" + std::to_string(g) + "\nKd 0.5 0.4 0." + std::to_string(g % 10) +
                   "\nNs 20\n";
        mrvtest::WriteText(folder.file("scene.mtl"), mtl);
        FILE* out = std::fopen(path.c_str(), "w");
        MRV_CHECK(out);
        std::fprintf(out, "mtllib scene.mtl\n");
        const int perGroup = (kColumns + 1) * (kRows + 1);
        for (int g = 0; g < kGroups; ++g)
        {
            for (int j = 0; j <= kRows; ++j)
                for (int i = 0; i <= kColumns; ++i)
                    std::fprintf(out, "v %d %d %.3f\n", i + 300 * g, j, 0.1 * ((i * j) % 7));
            std::fprintf(out, "g group%d\nusemtl stone%d\n", g, g);
            const int first = g * perGroup + 1;
            for (int j = 0; j < kRows; ++j)
                for (int i = 0; i < kColumns; ++i)
                {
                    const int a = first + j * (kColumns + 1) + i;
                    std::fprintf(out, "f %d %d %d %d\n", a, a + 1, a + kColumns + 2,
                                 a + kColumns + 1);
                }
        }
        std::fclose(out);
    }
};

const File& TheFile()
{
    static File file;
    return file;
}

/// The import as a user leaves "OBJ Import" at its defaults: the whole
/// file as one object, its materials read.
class Unattended : public GOBJFile
{
public:
    bool init_import_dialog() override
    {
        m_dialog.m_groupNames = group_names();
        return true;
    }
};

void Rate(benchmark::State& state)
{
    state.counters["quads/s"] =
        benchmark::Counter(kQuads * double(state.iterations()), benchmark::Counter::kIsRate);
}

/// Same work as ImportAssimp: the same file and its library read, every
/// quad cut into two triangles of a mesh with the file's materials.
void ImportOurs(benchmark::State& state)
{
    const std::string& path = TheFile().path;
    for (auto _ : state)
    {
        Unattended file;
        MRV_CHECK(file.parse(path.c_str()));
        std::unique_ptr<Emulated3DSMesh> mesh(file.getMesh(0, true));
        MRV_CHECK(mesh);
        MRV_CHECK_EQ(mesh->get_faces_count(), long(2 * kQuads));
    }
    Rate(state);
}
BENCHMARK(ImportOurs)->Unit(benchmark::kMillisecond);

void ImportAssimp(benchmark::State& state)
{
    const std::string& path = TheFile().path;
    for (auto _ : state)
    {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate);
        MRV_CHECK(scene);
        MRV_CHECK_GT(scene->mNumMeshes, 0u);
        MRV_CHECK_GE(scene->mNumMaterials, unsigned(kGroups));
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
    if (const double r = reporter.ratio("ImportOurs", "ImportAssimp"))
        std::printf("importing against assimp's import: %.2fx\n", r);
    return 0;
}
