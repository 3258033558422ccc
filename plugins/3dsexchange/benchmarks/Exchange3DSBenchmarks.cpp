// The 3DS reader and writer on a scene of 200,000 triangles in 50 meshes
// with a material each, beside assimp's 3DS import and export of the same
// file and scene; the ratios (triangles per second, ours over assimp's)
// are printed after the run.
#include "base/Check.h"
#include "base/GCollection.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/program/TestSupport.h"
#include "plugins/3dsexchange/3ds/Reader3DS.h"
#include "plugins/3dsexchange/3ds/Writer3DS.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using _3DSExportImport::Reader3DS;
using _3DSExportImport::Writer3DS;

namespace
{
constexpr int kMeshes = 50;
// A grid of 51 x 41 vertices: 4,000 triangles a mesh.
constexpr int kColumns = 51;
// The grid has 50 x 40 cells of two triangles, so a mesh has 4,000.
constexpr int kRows = 41;
// 50 meshes x 50 x 40 cells x 2 triangles gives 200,000, the work credited to each iteration.
constexpr double kTriangles = double(kMeshes) * (kColumns - 1) * (kRows - 1) * 2;

// Holds the meshes and the 3DS file written from them once, which the reading benchmarks and the
// assimp export start from. `folder` must stay declared before `file`, whose initializer asks it
// for a path.
struct Scene
{
    mrvtest::ScratchFolder folder{"mrv-bench-3ds-"};
    std::vector<Emulated3DSMesh*> meshes;
    std::string file = folder.file("scene.3ds");

    Scene()
    {
        for (int m = 0; m < kMeshes; ++m)
        {
            auto* mesh = new Emulated3DSMesh;
            mesh->set_vertex_count(kColumns * kRows);
            for (int j = 0; j < kRows; ++j)
                for (int i = 0; i < kColumns; ++i)
                {
                    const long v = j * kColumns + i;
                    // The meshes stand 60 apart in x and are 50 wide, so they do not overlap; z
                    // runs through 0 to 0.6 in steps of 0.1.
                    mesh->ivector(v) = Vector3D(i + 60.0 * m, j, 0.1 * ((i * j) % 7));
                    mesh->set_parametric_coordinates(v, float(i) / kColumns, float(j) / kRows);
                }
            // This must equal the number of faces the loop below fills, since `f` ends at 2 x 50 x
            // 40 = 4,000.
            mesh->set_face_count(2L * (kColumns - 1) * (kRows - 1));
            auto* native = new EmulatedMaterial3DS();
            mesh->attach_shader(native);
            auto* material = new MatEntry();
            material->m_name = ("Stone" + std::to_string(m)).c_str();
            material->m_diffuse = GFColor(0.5f, 0.4f, 0.3f);
            const short entry = short(native->add_mat_entry(material));
            long f = 0;
            for (int j = 0; j + 1 < kRows; ++j)
                for (int i = 0; i + 1 < kColumns; ++i)
                {
                    // The corners of a cell, counted along the rows: the first cell has a = 0, b =
                    // 1, c = 52 and d = 51, giving the triangles (0, 1, 52) and (0, 52, 51), which
                    // share a diagonal and turn the same way.
                    const long a = j * kColumns + i, b = a + 1, c = a + kColumns + 1,
                               d = a + kColumns;
                    for (auto [p, q, r] : {std::tuple{a, b, c}, std::tuple{a, c, d}})
                    {
                        mesh->ivertex(f, 0, p);
                        mesh->ivertex(f, 1, q);
                        mesh->ivertex(f, 2, r);
                        // `f` advances only here, after the three corners of the face are set.
                        mesh->set_material_index(f++, entry);
                    }
                }
            mesh->set_label(("Rock" + std::to_string(m)).c_str());
            meshes.push_back(mesh);
        }
        write(file);
    }
    ~Scene()
    {
        for (Emulated3DSMesh* m : meshes)
            GStreamable::destroy(m);
    }
    void write(const std::string& path) const
    {
        // The list is built anew for each write and ends with it, while the meshes stay for the
        // next write and are destroyed with the scene.
        G3D_Object_List list;
        for (Emulated3DSMesh* m : meshes)
            list.insert(m);
        Writer3DS writer(path.c_str(), nullptr);
        writer.write(list, {}, true);
    }
};

Scene& TheScene()
{
    // Built at the first call and shared by all benchmarks. Each one takes it before its timed
    // loop, so building the meshes and writing the file are not measured.
    static Scene scene;
    return scene;
}

void Rate(benchmark::State& state)
{
    // The library divides a `kIsRate` counter by the measured time: 10 iterations in 2 seconds
    // give 1,000,000 triangles/s. The name must be the one `main` gives the reporter.
    state.counters["triangles/s"] =
        benchmark::Counter(kTriangles * double(state.iterations()), benchmark::Counter::kIsRate);
}

/// Same work as ImportAssimp: the same file read into meshes with their
/// materials.
void ReadOurs(benchmark::State& state)
{
    const std::string& file = TheScene().file;
    for (auto _ : state)
    {
        // The reader is made and destroyed inside the loop, so freeing its meshes is timed too, as
        // it is with the importer of `ImportAssimp`.
        Reader3DS reader(file.c_str(), Reader3DS::Meshes | Reader3DS::Materials);
        MRV_CHECK_EQ(reader.mesh_count(), kMeshes);
    }
    Rate(state);
}
BENCHMARK(ReadOurs)->Unit(benchmark::kMillisecond);

void ImportAssimp(benchmark::State& state)
{
    const std::string& file = TheScene().file;
    for (auto _ : state)
    {
        Assimp::Importer importer;
        // Flags of 0 ask for no post-processing, so only the import itself is timed.
        const aiScene* scene = importer.ReadFile(file, 0);
        MRV_CHECK(scene);
        MRV_CHECK_EQ(scene->mNumMeshes, unsigned(kMeshes));
    }
    Rate(state);
}
BENCHMARK(ImportAssimp)->Unit(benchmark::kMillisecond);

/// Same work as ExportAssimp: the same scene, meshes with a material each,
/// written as a 3DS file.
void WriteOurs(benchmark::State& state)
{
    const Scene& scene = TheScene();
    const std::string out = scene.folder.file("ours.3ds");
    for (auto _ : state)
        scene.write(out);
    Rate(state);
}
BENCHMARK(WriteOurs)->Unit(benchmark::kMillisecond);

void ExportAssimp(benchmark::State& state)
{
    const Scene& ours = TheScene();
    // The importer owns the scene it returns, so it has to outlive the export loop.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(ours.file, 0);
    MRV_CHECK(scene);
    const std::string out = ours.folder.file("assimp.3ds");
    Assimp::Exporter exporter;
    for (auto _ : state)
        MRV_CHECK_EQ(exporter.Export(scene, "3ds", out), AI_SUCCESS);
    Rate(state);
}
BENCHMARK(ExportAssimp)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("triangles/s");
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    // The names are those of the functions registered with `BENCHMARK`, so renaming one means
    // changing it here as well. A ratio of 0 prints no line.
    for (auto [label, ours, anchor] :
         {std::tuple{"reading against assimp's import", "ReadOurs", "ImportAssimp"},
          std::tuple{"writing against assimp's export", "WriteOurs", "ExportAssimp"}})
        if (const double r = reporter.ratio(ours, anchor))
            std::printf("%s: %.2fx\n", label, r);
    return 0;
}
