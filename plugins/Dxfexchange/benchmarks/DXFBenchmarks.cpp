// The DXF reader on a drawing of 200,000 3D faces on 20 layers with 50
// insertions of a block, beside assimp's import of the same file; and the
// DXF writer on a mesh of 200,000 faces, beside a plain fprintf loop that
// writes the same groups. The ratios (faces per second, ours over the
// anchor's) are printed after the run.
#include "base/Check.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/program/TestSupport.h"
#include "plugins/Dxfexchange/DXFReader.h"
#include "plugins/Dxfexchange/DXFWriter.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace DXFExportImportModule;

namespace
{
// Times four runs in two pairs, each pair doing comparable work so that its ratio means something:
// two imports of one generated drawing, and two writes of equal generated meshes. The drawing and
// the meshes are made before the timed loops, while opening, reading or writing and releasing the
// results happen inside them. Each run reports its speed through the same counter, and main prints
// one ratio for each pair. The face count sizes the drawing, the meshes and the counter together,
// so changing it keeps the two sides of a pair alike.
constexpr int kLayers = 20;
constexpr int kInsertions = 50;
constexpr int kBlockFaces = 20;
constexpr int kFaces = 200000;
// The insertions supply 50 * 20 = 1,000 of the 200,000 faces, so 199,000 are written directly. The
// total is reached only when the insertions are expanded.
constexpr int kDirectFaces = kFaces - kInsertions * kBlockFaces;
constexpr int kRow = 100;

// Corner k goes out under the codes 1k, 2k and 3k, so corner 2 uses 12, 22 and 32. The height
// comes from the face's origin, not from the corner, which keeps the four corners level: x = 3, y
// = 2 gives 23 % 11 = 1 and so 0.01 for all four.
void Face(FILE* out, const char* layer, int colour, double x, double y)
{
    std::fprintf(out, "0\n3DFACE\n8\n%s\n62\n%d\n", layer, colour);
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k)
        std::fprintf(out, "1%d\n%g\n2%d\n%g\n3%d\n%g\n", k, x + corners[k][0], k, y + corners[k][1],
                     k, 0.01 * ((int(x) * 7 + int(y)) % 11));
}

struct Drawing
{
    mrvtest::ScratchFolder folder{"mrv-bench-dxf-"};
    // Must stay declared after the folder it is built from, as members are initialised in the
    // order of their declaration.
    std::string path = folder.file("scene.dxf");

    Drawing()
    {
        FILE* out = std::fopen(path.c_str(), "w");
        MRV_CHECK(out);
        std::fprintf(out, "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n%d\n", kLayers);
        for (int l = 0; l < kLayers; ++l)
            std::fprintf(out, "0\nLAYER\n2\nL%d\n70\n0\n62\n%d\n6\nCONTINUOUS\n", l, l + 1);
        std::fprintf(out, "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n");
        std::fprintf(out, "0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n");
        for (int f = 0; f < kBlockFaces; ++f)
            Face(out, "L0", 3, f, 0);
        std::fprintf(out, "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n");
        for (int f = 0; f < kDirectFaces; ++f)
        {
            const int layer = f % kLayers;
            const std::string name = "L" + std::to_string(layer);
            // Colour 256 means "by layer" in DXF, so these faces depend on the layer table above.
            // Each layer fills rows of 100 cells, and the layers start 200 units apart so that
            // they do not overlap: face 2,045 is on layer 5 in cell 102, at x = 2 and y = 1 +
            // 1,000.
            Face(out, name.c_str(), 256, (f / kLayers) % kRow, (f / kLayers) / kRow + 200 * layer);
        }
        // The block is 20 units wide and inserted every 30, in a row at y = -50, clear of the
        // direct faces, which start at y = 0.
        for (int i = 0; i < kInsertions; ++i)
            std::fprintf(out, "0\nINSERT\n8\nL%d\n2\nB\n10\n%d\n20\n-50\n30\n0\n", i % kLayers,
                         30 * i);
        std::fprintf(out, "0\nENDSEC\n0\nEOF\n");
        std::fclose(out);
    }
};

const Drawing& TheDrawing()
{
    // Built by the first call and kept for the run. The importing runs call this before their
    // loops, so the generation is not timed, and a run of the writers alone does not pay for it.
    static Drawing drawing;
    return drawing;
}

void Rate(benchmark::State& state)
{
    // Counts the faces of the source, not the triangles made of them, so both sides of a pair are
    // measured in one unit. kIsRate divides the total by the time taken.
    state.counters["faces/s"] = benchmark::Counter(double(kFaces) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

long CountFaces(G3D_Object& object)
{
    long faces = 0;
    // The members are counted first and then the object itself, so a mesh below a group is found
    // at any depth.
    for (long i = 0; i < object.getCount(); ++i)
        if (auto* member = g_cast<G3D_Object>(object.at(i)))
            faces += CountFaces(*member);
    if (auto* mesh = g_cast<Emulated3DSMesh>(&object))
        faces += mesh->get_faces_count();
    return faces;
}

/// Same work as ImportAssimp: the same file read, its block insertions
/// expanded and every four-cornered face made two triangles of a mesh, one
/// mesh a layer with one material a colour.
void ImportOurs(benchmark::State& state)
{
    const std::string& path = TheDrawing().path;
    for (auto _ : state)
    {
        DXFReader reader;
        G3D_Object_List objects;
        MRV_CHECK(reader.read_file(path.c_str()));
        reader.build_objects(objects);
        long faces = 0;
        for (long i = 0; i < objects.getCount(); ++i)
        {
            faces += CountFaces(*objects.at(i));
            // Released inside the timed loop, as assimp's scene is when its importer goes out of
            // scope.
            GStreamable::destroy(objects.at(i));
        }
        // Each four-cornered face becomes two triangles, so 400,000 are expected. Without the
        // check, a reader that dropped faces would just look faster.
        MRV_CHECK_EQ(faces, 2L * kFaces);
    }
    Rate(state);
}
BENCHMARK(ImportOurs)->Unit(benchmark::kMillisecond);

void ImportAssimp(benchmark::State& state)
{
    const std::string& path = TheDrawing().path;
    for (auto _ : state)
    {
        Assimp::Importer importer;
        // The scene belongs to the importer and is valid only within this iteration.
        const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate);
        MRV_CHECK(scene);
        MRV_CHECK_GT(scene->mNumMeshes, 0u);
    }
    Rate(state);
}
BENCHMARK(ImportAssimp)->Unit(benchmark::kMillisecond);

/// Separate triangles, so that each polyface of the written mesh holds the
/// same numbers of vertices and faces in both writers.
std::unique_ptr<Emulated3DSMesh> Triangles()
{
    auto mesh = std::make_unique<Emulated3DSMesh>();
    mesh->set_label("Mesh");
    mesh->set_vertex_count(3L * kFaces);
    mesh->set_face_count(kFaces);
    for (long f = 0; f < kFaces; ++f)
        for (short k = 0; k < 3; ++k)
        {
            // Face 1,234 has its corner 2 at x = 234 + 0.5 and y = 1 + 0.5. Vertex 3 * f + k
            // belongs to that one corner alone.
            mesh->ivector(3 * f + k) =
                Vector3D(f % 1000 + 0.25 * k, f / 1000 + 0.5 * (k == 2), 0.125);
            mesh->ivertex(f, k, 3 * f + k);
            mesh->edge_visible(f, k, true);
        }
    return mesh;
}

const std::string& OutputPath()
{
    static mrvtest::ScratchFolder folder("mrv-bench-dxf-out-");
    static const std::string path = folder.file("out.dxf");
    return path;
}

/// Same work as WritePlain: the mesh's 600,000 vertices and 200,000 faces
/// written as polyface meshes of 10,922 faces, every group a line pair.
void WriteOurs(benchmark::State& state)
{
    std::unique_ptr<Emulated3DSMesh> mesh = Triangles();
    G3D_Object_List objects;
    objects.insert(mesh.get());
    for (auto _ : state)
    {
        DXFWriter writer;
        MRV_CHECK(writer.open(OutputPath().c_str()));
        WriteObjects(writer, objects);
        writer.close();
    }
    Rate(state);
}
BENCHMARK(WriteOurs)->Unit(benchmark::kMillisecond);

void WritePlain(benchmark::State& state)
{
    std::unique_ptr<Emulated3DSMesh> mesh = Triangles();
    // With three vertices to a face the vertex limit is met first: 32767 / 3 = 10,922 faces use
    // 32,766 vertices. The 200,000 faces thus make 19 polyfaces, the last of 3,404 faces.
    const long share = DXFWriter::kMostPolyfaceItems / 3;
    for (auto _ : state)
    {
        FILE* out = std::fopen(OutputPath().c_str(), "wb");
        MRV_CHECK(out);
        std::fprintf(out, "0\nSECTION\n2\nENTITIES\n");
        for (long first = 0; first < kFaces; first += share)
        {
            const long n = std::min<long>(share, kFaces - first);
            std::fprintf(out, "0\nPOLYLINE\n8\nMesh\n66\n1\n70\n64\n71\n%ld\n72\n%ld\n", 3 * n, n);
            for (long v = 3 * first; v < 3 * (first + n); ++v)
            {
                const Vector3D& p = mesh->ivector(v);
                std::fprintf(out, "0\nVERTEX\n8\nMesh\n10\n%g\n20\n%g\n30\n%g\n70\n192\n", p.x, p.y,
                             p.z);
            }
            // The indices count from 1 and start again in each polyface, so they come from f
            // within the share and not from the face's number in the mesh.
            for (long f = 0; f < n; ++f)
                std::fprintf(out,
                             "0\nVERTEX\n8\nMesh\n10\n0\n20\n0\n30\n0\n70\n128\n71\n%ld\n72\n%ld\n"
                             "73\n%ld\n",
                             3 * f + 1, 3 * f + 2, 3 * f + 3);
            std::fprintf(out, "0\nSEQEND\n8\nMesh\n");
        }
        std::fprintf(out, "0\nENDSEC\n0\nEOF\n");
        std::fclose(out);
    }
    Rate(state);
}
BENCHMARK(WritePlain)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("faces/s");
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    // A ratio of 0 prints nothing.
    if (const double r = reporter.ratio("ImportOurs", "ImportAssimp"))
        std::printf("importing against assimp's import: %.2fx\n", r);
    if (const double r = reporter.ratio("WriteOurs", "WritePlain"))
        std::printf("writing against a plain fprintf loop: %.2fx\n", r);
    return 0;
}
