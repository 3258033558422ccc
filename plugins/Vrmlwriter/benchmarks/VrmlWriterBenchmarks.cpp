// The node writers on a face set of 1,000,000 points and 2,000,000
// triangles with texture coordinates, in bytes a second, beside a plain
// fprintf loop that writes the same text in the same layout.
#include "plugins/Vrmlwriter/vrml/QvLibrary.h"

#include "platform/program/BenchmarkRatios.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace
{
constexpr int kSide = 1000;
// PrintList walks the point arrays as one run of floats, so padding inside a vector type would put
// stray values into its text.
static_assert(sizeof(QvVec3f) == 3 * sizeof(float) && sizeof(QvVec2f) == 2 * sizeof(float));
constexpr int kPoints = kSide * kSide;
constexpr int kTriangles = 2000000;
const char kOutput[] = "/dev/null";

/// The grid mesh as the exporter lays it out: coordinates, texture
/// coordinates and a face set indexing both.
struct Mesh
{
    // The library is started before the first node is made, and the root is referenced at once, so
    // the mesh holds it until the destructor.
    Mesh()
    {
        QvLibrary::init();
        root = new QvSeparator;
        root->ref();
        auto* coordinates = new QvCoordinate3;
        auto* texture = new QvTextureCoordinate2;
        faces = new QvIndexedFaceSet;
        root->getChildren()->append(coordinates);
        root->getChildren()->append(texture);
        root->getChildren()->append(faces);
        std::vector<QvVec3f> points(kPoints);
        std::vector<QvVec2f> uv(kPoints);
        for (int i = 0; i < kPoints; ++i)
        {
            const float x = float(i % kSide), y = float(i / kSide);
            // The product is taken in long long because 999999 * 7919 is beyond a 32-bit int. The
            // heights run from 0 to 249.75; point 1 gets 7919 % 1000 = 919, so 229.75.
            points[size_t(i)] = {x * 0.731f, y * 1.317f, 0.25f * float((i * 7919LL) % 1000)};
            uv[size_t(i)] = {x / kSide, y / kSide};
        }
        coordinates->point.setValues(std::move(points));
        texture->point.setValues(std::move(uv));
        std::vector<int32_t> index;
        index.reserve(size_t(kTriangles) * 4);
        for (int t = 0; t < kTriangles; ++t)
        {
            // Two triangles in a row share one k. It wraps at 998999, so the largest corner,
            // 998998 + 1001 = 999999, is still the last point. Row ends are not skipped: k = 999
            // joins points of neighbouring rows, which is valid as an index.
            const int k = (t / 2) % (kPoints - kSide - 1);
            const bool upper = t % 2 != 0;
            // Triangle 0 becomes 0, 1001, 1000, -1 and triangle 1 becomes 0, 1001, 1, -1: the two
            // halves of the first cell.
            index.insert(index.end(), {k, k + kSide + 1, upper ? k + 1 : k + kSide, -1});
        }
        // The index list is needed twice, so it is moved from only in the second call.
        faces->coordIndex.setValues(index);
        faces->textureCoordIndex.setValues(std::move(index));
    }
    ~Mesh()
    {
        // The nodes are given up while the library is still running; finishing it first would
        // leave them to be released afterwards.
        root->unref();
        QvLibrary::finish();
    }

    QvSeparator* root;
    QvIndexedFaceSet* faces;
};

const Mesh& TheMesh()
{
    // Built at the first call and shared by both benchmarks. TextLength makes that call ahead of
    // the timed loops, so building the mesh is not measured.
    static const Mesh mesh;
    return mesh;
}

void PrintList(std::FILE* out, const char* name, const float* values, long long count,
               int perElement, int perLine, const char* indent)
{
    std::fprintf(out, "%s%s\t[", indent, name);
    for (long long i = 0; i < count; ++i)
    {
        // A comma follows each whole element and a line break each perLine values. For points (3
        // and 9) value 3 comes after a comma, value 9 after a comma and a new line. perLine has to
        // be a multiple of perElement, or a line would break inside an element.
        if (i > 0 && i % perElement == 0)
            std::fputs(",\t", out);
        if (i > 0 && i % perLine == 0)
            std::fprintf(out, "\n%s\t", indent);
        std::fprintf(out, " %g", double(values[i]));
    }
    std::fputs("]\n", out);
}

void PrintIndices(std::FILE* out, const char* name, const int32_t* values, long long count)
{
    std::fprintf(out, "\t\t%s\t[", name);
    for (long long i = 0; i < count; ++i)
    {
        // Six indices stand on a line: before index 6 the comma and the break are written
        // together, before index 4 just the comma and a tab.
        if (i > 0)
            std::fputs(i % 6 == 0 ? ",\t\n\t\t\t" : ",\t", out);
        std::fprintf(out, " %d", values[i]);
    }
    std::fputs("]\n", out);
}

/// The anchor: the same text through fprintf, straight from the arrays.
void PrintMesh(std::FILE* out, const Mesh& mesh)
{
    // The child numbers follow the order in which the constructor of Mesh appends them; the casts
    // are unchecked, so both places change together.
    const auto* coordinates = static_cast<const QvCoordinate3*>(mesh.root->getChild(0));
    const auto* texture = static_cast<const QvTextureCoordinate2*>(mesh.root->getChild(1));
    std::fputs("#VRML V1.0 ascii\n\nSeparator {\n\tCoordinate3 {\n", out);
    PrintList(out, "point", coordinates->point.values()->data(), 3LL * kPoints, 3, 9, "\t\t");
    std::fputs("\t\t}\n\tTextureCoordinate2 {\n", out);
    PrintList(out, "point", texture->point.values()->data(), 2LL * kPoints, 2, 6, "\t\t");
    std::fputs("\t\t}\n\tIndexedFaceSet {\n", out);
    PrintIndices(out, "coordIndex", mesh.faces->coordIndex.values(), 4LL * kTriangles);
    PrintIndices(out, "textureCoordIndex", mesh.faces->textureCoordIndex.values(),
                 4LL * kTriangles);
    std::fputs("\t\t}\n\t}\n", out);
}

/// The text's length, once both writers gave the same text.
size_t TextLength()
{
    // Runs once, at the first call, and gives 0 when the two texts differ; both benchmarks take 0
    // as a reason to stop.
    static const size_t length = []
    {
        std::ostringstream ours;
        writeVrml(ours, TheMesh().root);
        std::FILE* file = std::tmpfile();
        PrintMesh(file, TheMesh());
        // The position after printing is the end of the text, hence its length, so it is read
        // before the rewind.
        std::string plain(size_t(std::ftell(file)), '\0');
        std::rewind(file);
        const size_t got = std::fread(plain.data(), 1, plain.size(), file);
        std::fclose(file);
        return got == plain.size() && plain == ours.str() ? plain.size() : 0;
    }();
    return length;
}

void BM_WriteFaceSet(benchmark::State& state)
{
    const size_t length = TextLength();
    // An error set before the loop keeps the timed loop from running, so no rate is given for
    // texts that differ.
    if (!length)
        state.SkipWithError("the writers and the plain loop give different texts");
    for (auto _ : state)
        if (!writeVrmlFile(TheMesh().root, kOutput))
            state.SkipWithError("writeVrmlFile failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(length));
}

void BM_PlainFprintf(benchmark::State& state)
{
    const size_t length = TextLength();
    if (!length)
        state.SkipWithError("the writers and the plain loop give different texts");
    for (auto _ : state)
    {
        // Opening and closing are inside the timed part, as writeVrmlFile is also given just a
        // name in the other benchmark.
        std::FILE* out = std::fopen(kOutput, "wb");
        PrintMesh(out, TheMesh());
        std::fclose(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(length));
}

// Same work: one thread writes the same text of the same arrays into the
// same device, each number formatted as "%g" formats it.
BENCHMARK(BM_WriteFaceSet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainFprintf)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("bytes_per_second");
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    // The names carry the "/iterations:3" that the library appends for Iterations(3); changing the
    // count above means changing both names here.
    std::printf("\nVRML face set written: ours / plain fprintf loop = %.3f (goal >= 0.5)\n",
                reporter.ratio("BM_WriteFaceSet/iterations:3", "BM_PlainFprintf/iterations:3"));
    benchmark::Shutdown();
    return 0;
}
