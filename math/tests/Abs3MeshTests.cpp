/*
 * Tests a triangle mesh: its byte layout in streams and files, border detection, joining,
 * flipping, mirroring, smoothing, blending and copying. The meshes are small enough to know the
 * answers by hand and mostly come from makeTetrahedron and makeGrid. bytesOf turns a mesh into
 * stream bytes, which the stream tests pick apart with word and dword, or damage before reading
 * them back. Each test builds its own meshes and depends on no other test.
 */
#include "math/Abs3Mesh.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A closed tetrahedron with outward faces.
void makeTetrahedron(Abs3Mesh& m)
{
    // Allocate returns 0 on success. A failed ASSERT leaves only this helper, and the calling test
    // goes on.
    ASSERT_EQ(m.Allocate(4, 4), 0);
    m.vector(0, Vector3D(0, 0, 0));
    m.vector(1, Vector3D(1, 0, 0));
    m.vector(2, Vector3D(0, 1, 0));
    m.vector(3, Vector3D(0, 0, 1));
    // Corners run counterclockwise seen from outside. Face 0, 2, 1 has the normal (0, 1, 0) x (1,
    // 0, 0) = (0, 0, -1), away from vertex 3.
    const long tri[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (long t = 0; t < 4; ++t)
        for (short k = 0; k < 3; ++k)
            m.vertex(t, k, tri[t][k]);
}

// An n x n grid of vertices in the plane z = 0, two triangles per cell,
// facing +z.
void makeGrid(Abs3Mesh& m, int n)
{
    // For n = 3 this is 9 vertices and 8 triangles. Vertex i * n + j lies at x = j, y = i.
    ASSERT_EQ(m.Allocate(n * n, 2 * (n - 1) * (n - 1)), 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m.vector(i * n + j, Vector3D(j, i, 0));
    long t = 0;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j)
        {
            // The first cell of a 3 x 3 grid has a = 0, b = 1, c = 3, d = 4 and gives the
            // triangles 0, 1, 4 and 0, 4, 3, which share the diagonal from a to d. Tests that rely
            // on who neighbours whom depend on this split.
            long a = i * n + j, b = a + 1, c = a + n, d = c + 1;
            m.vertex(t, 0, a), m.vertex(t, 1, b), m.vertex(t, 2, d), ++t;
            m.vertex(t, 0, a), m.vertex(t, 1, d), m.vertex(t, 2, c), ++t;
        }
}

std::vector<unsigned char> bytesOf(const Abs3Mesh& m)
{
    ompstream os;
    os << m;
    return std::vector<unsigned char>(os.buffer(), os.buffer() + os.length());
}

// Reads the lowest byte first. The top byte is widened before the shift, because a byte of 0x80 or
// more moved up by 24 does not fit in an int.
uint32_t dword(const std::vector<unsigned char>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t word(const std::vector<unsigned char>& b, size_t at)
{
    return uint16_t(b[at] | (b[at + 1] << 8));
}

// The process id keeps test runs that go on at the same time from using one file.
std::string tempPath(const char* name)
{
    return std::string(::testing::TempDir()) + name + std::to_string(GetCurrentProcessId());
}
} // namespace

TEST(Abs3MeshStream, HeaderBytes)
{
    Abs3Mesh m;
    // 1025 is the smallest count that needs a second block of 1024.
    ASSERT_EQ(m.Allocate(1025, 0), 0);
    m.vector(0, Vector3D(1.5, -2, 3));
    std::vector<unsigned char> b = bytesOf(m);
    EXPECT_EQ(word(b, 0), 2);             // blocks of 1024 vertices
    EXPECT_EQ(word(b, 2), 1024);          // block size
    EXPECT_EQ(dword(b, 4), 1025u);        // count
    EXPECT_EQ(word(b, 8), 24);            // record size
    EXPECT_EQ(dword(b, 10), 0x7F810000u); // first vertex in the double layout
    double x;
    std::memcpy(&x, &b[14], 8);
    EXPECT_EQ(x, 1.5);
    // Each vertex takes 28 bytes, a 4-byte mark and three doubles, although the record size field
    // says 24. With the 10-byte header the triangle part starts at 28710.
    size_t tri = 10 + 1025 * 28;
    ASSERT_EQ(b.size(), tri + 10);
    // Without triangles their 10-byte header is still written, with zero blocks and a zero count.
    EXPECT_EQ(word(b, tri), 0);
    EXPECT_EQ(word(b, tri + 2), 1024);
    EXPECT_EQ(dword(b, tri + 4), 0u);
    EXPECT_EQ(word(b, tri + 8), 12);

    impstream is(b.data(), long(b.size()));
    Abs3Mesh r;
    is >> r;
    EXPECT_TRUE(is.good());
    EXPECT_EQ(r.n_vertices(), 1025);
    EXPECT_EQ(r.n_triangles(), 0);
    EXPECT_EQ(r.vector(0), Vector3D(1.5, -2, 3));
    // The vertices come back in full, yet good() is 0 for a mesh that has no triangles.
    EXPECT_EQ(r.good(), 0);
}

TEST(Abs3MeshStream, RoundTripAndTriangleBytes)
{
    Abs3Mesh m;
    makeTetrahedron(m);
    std::vector<unsigned char> b = bytesOf(m);
    // 10 + 4 * 28 = 122. Triangles carry no mark, just three 4-byte indices each, so the whole
    // stream is 122 + 10 + 48 = 180 bytes.
    size_t tri = 10 + 4 * 28;
    EXPECT_EQ(word(b, tri), 1);
    EXPECT_EQ(dword(b, tri + 4), 4u);
    EXPECT_EQ(dword(b, tri + 10), 0u); // first triple 0, 2, 1
    EXPECT_EQ(dword(b, tri + 14), 2u);
    EXPECT_EQ(dword(b, tri + 18), 1u);
    ASSERT_EQ(b.size(), tri + 10 + 4 * 12);

    impstream is(b.data(), long(b.size()));
    Abs3Mesh r;
    is >> r;
    ASSERT_EQ(r.good(), 1);
    for (long i = 0; i < 4; ++i)
        EXPECT_EQ(r.vector(i), m.vector(i));
    for (long t = 0; t < 4; ++t)
        for (short k = 0; k < 3; ++k)
            EXPECT_EQ(r.vertex(t, k), m.vertex(t, k));
}

TEST(Abs3MeshStream, BadStreamsAreRefused)
{
    Abs3Mesh m;
    makeTetrahedron(m);
    const std::vector<unsigned char> good = bytesOf(m);
    const size_t tri = 10 + 4 * 28;
    // One way to spoil a good stream: the low width bytes of value are written at offset at, then
    // the stream is shortened to cut bytes. A width of 0 changes no byte.
    struct Damage
    {
        const char* what;
        size_t at;
        uint32_t value;
        int width;
        size_t cut; // keep this many bytes (0: all)
    };
    // Index 4 is the first one past vertices 0 to 3. A cut at 60 falls in the second vertex, which
    // covers bytes 38 to 65, and a cut at tri + 6 falls in the middle of the triangle count.
    const Damage cases[] = {
        {"vertex record size 20", 8, 20, 2, 0},
        {"vertex count beyond the data", 4, 0x7FFFFFF0u, 4, 0},
        {"triangle record size", tri + 8, 16, 2, 0},
        {"triangle count beyond the data", tri + 4, 5000000, 4, 0},
        {"index past the vertices", tri + 14, 4, 4, 0},
        {"negative index", tri + 18, 0xFFFFFFFFu, 4, 0},
        {"cut inside the vertices", 0, 0, 0, 60},
        {"cut inside the triangles", 0, 0, 0, good.size() - 5},
        {"cut inside the triangle header", 0, 0, 0, tri + 6},
    };
    for (const Damage& d : cases)
    {
        SCOPED_TRACE(d.what);
        std::vector<unsigned char> b = good;
        for (int i = 0; i < d.width; ++i)
            b[d.at + i] = uint8_t(d.value >> (8 * i));
        if (d.cut)
            b.resize(d.cut);
        impstream is(b.data(), long(b.size()));
        Abs3Mesh r;
        // The target starts with a valid mesh, so the checks below show that a refused read
        // empties it and does not leave the old contents.
        makeTetrahedron(r);
        EXPECT_THROW(is >> r, InvalidPStream_Exception);
        EXPECT_TRUE(is.fail());
        EXPECT_EQ(r.n_vertices(), 0);
        EXPECT_EQ(r.n_triangles(), 0);
        EXPECT_EQ(r.good(), 0);
    }
}

// Read and ReadVertices report bad data through a return value of 1, where the stream operator
// throws; 0 means success.
TEST(Abs3MeshStream, FilesReadThroughTheReturnCode)
{
    Abs3Mesh m;
    makeTetrahedron(m);
    std::vector<unsigned char> b = bytesOf(m);
    std::string path = tempPath("mesh");
    auto put = [&](const std::vector<unsigned char>& data)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    };
    put(b);
    Abs3Mesh r;
    EXPECT_EQ(r.Read(path.c_str()), 0);
    EXPECT_EQ(r.good(), 1);
    EXPECT_EQ(r.vertex(3, 2), 3);

    // Only the vertices: the triangles stay.
    m.vector(3, Vector3D(0, 0, 7));
    put(bytesOf(m));
    // Normals are made first so that the test can see ReadVertices drop them: they belong to the
    // old positions.
    ASSERT_EQ(r.Normals(), 0);
    EXPECT_EQ(r.ReadVertices(path.c_str()), 0);
    EXPECT_EQ(r.vector(3), Vector3D(0, 0, 7));
    EXPECT_EQ(r.n_triangles(), 4);
    EXPECT_FALSE(r.has_normals());

    // Vertices too few for the kept triangles are refused.
    Abs3Mesh small;
    // The kept triangles use index 3, which a set of three vertices does not have.
    ASSERT_EQ(small.Allocate(3, 0), 0);
    put(bytesOf(small));
    EXPECT_EQ(r.ReadVertices(path.c_str()), 1);
    EXPECT_EQ(r.n_vertices(), 0);

    // Byte 8 is the low byte of the vertex record size, changed here from 24 to 20.
    b[8] = 20;
    put(b);
    EXPECT_EQ(r.Read(path.c_str()), 1);
    EXPECT_EQ(r.n_vertices(), 0);
    std::remove(path.c_str());
    // With the file gone, both readers return 1 as they do for bad contents.
    EXPECT_EQ(r.Read(path.c_str()), 1);
    EXPECT_EQ(r.ReadVertices(path.c_str()), 1);
    EXPECT_EQ(m.Write(path.c_str()), 1);
}

TEST(Abs3Mesh, BordersOfClosedAndOpenMeshes)
{
    Abs3Mesh tet;
    makeTetrahedron(tet);
    // In a closed mesh every edge belongs to two triangles, so there is no border.
    EXPECT_EQ(tet.HasBorders(), 0);

    Abs3Mesh tri;
    ASSERT_EQ(tri.Allocate(3, 1), 0);
    tri.vertex(0, 1, 1);
    tri.vertex(0, 2, 2);
    // Given null, Interior allocates the mask itself, one byte per vertex with 1 for interior. The
    // caller frees it with delete[].
    unsigned char* mask = tri.Interior(nullptr);
    EXPECT_EQ(mask[0], 0);
    EXPECT_EQ(mask[1], 0);
    EXPECT_EQ(mask[2], 0);
    delete[] mask;
    EXPECT_EQ(tri.HasBorders(), 1);

    // In a 3 x 3 grid only the centre is interior.
    Abs3Mesh grid;
    makeGrid(grid, 3);
    mask = grid.Interior(nullptr);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(mask[i], i == 4 ? 1 : 0) << i;
    delete[] mask;
}

TEST(Abs3Mesh, JoinFlipAndNormals)
{
    Abs3Mesh a, b;
    ASSERT_EQ(a.Allocate(3, 1), 0);
    a.vertex(0, 0, 0), a.vertex(0, 1, 1), a.vertex(0, 2, 2);
    makeTetrahedron(b);
    ASSERT_EQ(a.Normals(), 0);
    // The joined vertices go behind the three already there, so their indices move up by 3: face
    // 0, 2, 1 becomes 3, 5, 4 and the tetrahedron's vertex 3 becomes vertex 6.
    ASSERT_EQ(a.Join(&b), 0);
    EXPECT_EQ(a.n_vertices(), 7);
    EXPECT_EQ(a.n_triangles(), 5);
    EXPECT_EQ(a.vertex(1, 0), 3);
    EXPECT_EQ(a.vertex(1, 1), 5);
    EXPECT_EQ(a.vertex(1, 2), 4);
    EXPECT_EQ(a.vector(6), Vector3D(0, 0, 1));
    EXPECT_FALSE(a.has_normals()); // the old normals no longer fit

    Abs3Mesh c(b);
    // Flip swaps the first two corners, 0, 2, 1 to 2, 0, 1, which turns the face round; a second
    // call restores the order exactly.
    c.Flip();
    EXPECT_EQ(c.vertex(0, 0), 2);
    EXPECT_EQ(c.vertex(0, 1), 0);
    c.Flip();
    for (long t = 0; t < 4; ++t)
        for (short k = 0; k < 3; ++k)
            EXPECT_EQ(c.vertex(t, k), b.vertex(t, k));

    Abs3Mesh grid;
    makeGrid(grid, 4);
    ASSERT_EQ(grid.Normals(), 0);
    ASSERT_EQ(grid.Facets(), 0);
    for (long i = 0; i < 16; ++i)
        EXPECT_EQ(grid.normal(i), Vector3D(0, 0, 1));
    // A 4 x 4 grid has 18 triangles, so 17 is the last facet.
    EXPECT_EQ(grid.facet(17), Vector3D(0, 0, 1));
    // Face 1, 2, 3 lies in the plane x + y + z = 1, so its unit normal has three equal parts.
    Vector3D n = b.normal_to_triangle(3);
    EXPECT_NEAR(n.x, 1 / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(n.y, 1 / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(n.z, 1 / std::sqrt(3.0), 1e-15);
}

TEST(Abs3Mesh, MirrorAboutTheXZPlane)
{
    Abs3Mesh below;
    makeTetrahedron(below);
    for (long i = 0; i < 4; ++i)
        below.vector(i, below.vector(i) - Vector3D(0, 5, 0));
    // The whole mesh lies at y = -4 or lower, so nothing is left to mirror: the result is 0 and
    // the vertices stay.
    EXPECT_EQ(below.SymmY(0.0f), 0);
    EXPECT_EQ(below.n_vertices(), 4);

    Abs3Mesh above;
    makeTetrahedron(above);
    for (long i = 0; i < 4; ++i)
        above.vector(i, above.vector(i) + Vector3D(0, 1, 0));
    ASSERT_EQ(above.SymmY(0.0f), 1);
    ASSERT_EQ(above.n_vertices(), 8);
    ASSERT_EQ(above.n_triangles(), 8);
    for (long i = 0; i < 4; ++i)
    {
        Vector3D v = above.vector(i), w = above.vector(4 + i);
        EXPECT_EQ(w, Vector3D(v.x, -v.y, v.z));
    }
    for (long t = 0; t < 4; ++t)
    {
        // A reflection reverses the winding, so corners 1 and 2 change places to keep the copy
        // facing outward: face 0, 2, 1 gets the mirror 4, 5, 6.
        EXPECT_EQ(above.vertex(4 + t, 0), above.vertex(t, 0) + 4);
        EXPECT_EQ(above.vertex(4 + t, 1), above.vertex(t, 2) + 4);
        EXPECT_EQ(above.vertex(4 + t, 2), above.vertex(t, 1) + 4);
        // The mirrored face normal is the mirror image of the original.
        Vector3D n = above.normal_to_triangle(t), m = above.normal_to_triangle(4 + t);
        EXPECT_NEAR(m.x, n.x, 1e-15);
        EXPECT_NEAR(m.y, -n.y, 1e-15);
        EXPECT_NEAR(m.z, n.z, 1e-15);
    }

    // A mesh straddling the plane keeps only the triangles reaching above
    // -tolerance and the vertices they use.
    Abs3Mesh strip;
    // Triangle 0 goes no higher than y = -1 and is dropped; triangle 1 reaches y = 0.5 and stays.
    // Old vertices 1, 2, 3 become 0, 1, 2 and their mirrors 3, 4, 5, so vector(4) is the mirror of
    // old vertex 2.
    ASSERT_EQ(strip.Allocate(5, 2), 0);
    strip.vector(0, Vector3D(0, -3, 0));
    strip.vector(1, Vector3D(1, -3, 0));
    strip.vector(2, Vector3D(0, -1, 0));
    strip.vector(3, Vector3D(1, 0.5, 0));
    strip.vector(4, Vector3D(5, -9, 0)); // unused
    strip.vertex(0, 0, 0), strip.vertex(0, 1, 1), strip.vertex(0, 2, 2);
    strip.vertex(1, 0, 1), strip.vertex(1, 1, 3), strip.vertex(1, 2, 2);
    ASSERT_EQ(strip.SymmY(-0.5f), 1);
    EXPECT_EQ(strip.n_vertices(), 6); // vertices 1, 2, 3 and mirrors
    EXPECT_EQ(strip.n_triangles(), 2);
    EXPECT_EQ(strip.vector(0), Vector3D(1, -3, 0));
    EXPECT_EQ(strip.vector(4), Vector3D(0, 1, 0));
}

TEST(Abs3Mesh, SmoothingKeepsPlanesAndMasks)
{
    Abs3Mesh grid;
    makeGrid(grid, 5);
    // Tilt into the plane z = 0.3 x - 0.2 y and jiggle inside it.
    for (long i = 0; i < 25; ++i)
    {
        Vector3D v = grid.vector(i);
        v.x += 0.1 * std::sin(3.0 * i);
        v.y += 0.1 * std::cos(5.0 * i);
        // z is computed after x and y have moved, so each vertex is back on the plane. A weighted
        // mean of points in a plane stays in it, which is what the check after smoothing relies
        // on.
        v.z = 0.3 * v.x - 0.2 * v.y;
        grid.vector(i, v);
    }
    Abs3Mesh original(grid);
    // Static, because a lambda without captures can still reach these and can be passed as a plain
    // function pointer.
    static int lastDone, lastSteps;
    grid.Smooth(3, 1, 1, nullptr,
                [](short done, short steps)
                {
                    lastDone = done;
                    lastSteps = steps;
                });
    EXPECT_EQ(lastDone, 3);
    EXPECT_EQ(lastSteps, 3);
    bool moved = false;
    for (long i = 0; i < 25; ++i)
    {
        Vector3D v = grid.vector(i);
        EXPECT_NEAR(v.z, 0.3 * v.x - 0.2 * v.y, 1e-12) << i;
        moved = moved || !(v == original.vector(i));
    }
    EXPECT_TRUE(moved);

    // A mask of zeros moves nothing; without borders the border stays.
    Abs3Mesh still(original);
    std::vector<unsigned char> zeros(25, 0);
    still.Smooth(4, 0, 1, zeros.data(), nullptr);
    still.Blend(4, 1, zeros.data(), nullptr);
    for (long i = 0; i < 25; ++i)
        EXPECT_EQ(still.vector(i), original.vector(i));
    Abs3Mesh inner(original);
    inner.Smooth(4, 1, 0, nullptr, nullptr);
    for (long i = 0; i < 25; ++i)
    {
        // The outer rows and columns of the 5 x 5 grid. The 9 vertices inside must all have moved.
        bool border = i % 5 == 0 || i % 5 == 4 || i < 5 || i >= 20;
        if (border)
        {
            EXPECT_EQ(inner.vector(i), original.vector(i)) << i;
        }
        else
        {
            EXPECT_NE(inner.vector(i), original.vector(i)) << i;
        }
    }
}

TEST(Abs3Mesh, BlendFillsHollowsAndKeepsPeaks)
{
    Abs3Mesh dent;
    makeGrid(dent, 3);
    dent.vector(4, Vector3D(1, 1, -1));
    dent.Blend(1, 0, nullptr, nullptr); // borders fixed
    // The hollow is pulled up to the mean of its neighbours, all at z = 0;
    // the centre of the symmetric fan stays where it was in the plane.
    EXPECT_NEAR(dent.vector(4).z, 0.0, 1e-15);
    // The centre's neighbours are vertices 0, 1, 3, 5, 7 and 8. Their x values add up to 6, and so
    // do their y values, which puts the mean at (1, 1).
    EXPECT_NEAR(dent.vector(4).x, 1.0, 1e-15);
    EXPECT_NEAR(dent.vector(4).y, 1.0, 1e-15);
    EXPECT_EQ(dent.vector(0), Vector3D(0, 0, 0));

    Abs3Mesh peak;
    makeGrid(peak, 3);
    peak.vector(4, Vector3D(1, 1, 1));
    peak.Blend(1, 0, nullptr, nullptr);
    EXPECT_EQ(peak.vector(4), Vector3D(1, 1, 1)); // all neighbours below
    EXPECT_FALSE(peak.has_normals());
}

TEST(Abs3Mesh, CopiesAreDeep)
{
    Abs3Mesh a;
    makeTetrahedron(a);
    ASSERT_EQ(a.Normals(), 0);
    ASSERT_EQ(a.Facets(), 0);
    Abs3Mesh b(a);
    Abs3Mesh c;
    c = a;
    // Assigning a mesh to itself must not free the data it is about to copy.
    c = c;
    // The source is changed and then freed, so a copy that shared its arrays would show it below.
    a.vector(0, Vector3D(9, 9, 9));
    a.vertex(0, 0, 3);
    a.Free();
    for (const Abs3Mesh* m : {&b, &c})
    {
        EXPECT_EQ(m->vector(0), Vector3D(0, 0, 0));
        EXPECT_EQ(m->vertex(0, 0), 0);
        EXPECT_TRUE(m->has_normals());
        EXPECT_TRUE(m->has_facets());
        EXPECT_EQ(m->good(), 1);
    }
    Abs3Mesh d;
    // Copy takes the geometry without the normals, unlike the copy constructor and the assignment
    // above.
    d.Copy(&b);
    EXPECT_EQ(d.good(), 1);
    EXPECT_FALSE(d.has_normals());
    b.TakeVectors(&d);
    d.Swap(&c);
    // a was freed above and holds no vertices while d has four, and swapping vectors between them
    // must throw.
    EXPECT_THROW(d.SwapVectors(&a), GLibraryException);
}
