// Grid and polygon meshes of NEW, and the commands that read and write a
// grid mesh's size, vertices, normals and topology.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "base/pstream.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/terrain/ZMatrix.h"

#include <fstream>
#include <string>

namespace
{
// Runs short script bodies that make or look up a mesh, and compares the one line they write with
// the expected text. Values joins a setup, a FORMAT call and a list of values into one body, has
// RunWriting run it and takes the result from Written. Script variables do not carry over between
// calls, so the setup is repeated for each one. Objects put in the scene from C++ are found by
// their label, and the polygon mesh travels through files on disk.
class ScriptMeshes : public scripttest::ScriptScene
{
protected:
    /// The written line of the values (a comma-separated list) after
    /// `setup`, each in the format `one` ("%d" or "%f").
    std::string Values(const std::string& setup, const std::string& values,
                       const std::string& one = "%d")
    {
        // The format gets one specifier more than the list has commas: "a, b, c" gives "%d %d %d".
        // A comma inside a value would be counted too.
        std::string format = one;
        for (char c : values)
            if (c == ',')
                format += " " + one;
        const scripttest::ScriptResult run = RunWriting(
            setup + " WRITELN id = f, string = FORMAT(\"" + format + "\", " + values + ");");
        EXPECT_TRUE(run.ran) << run.error_message;
        std::string written = Written();
        while (!written.empty() && written.back() == '\n')
            written.pop_back();
        return written;
    }
};

TEST_F(ScriptMeshes, AGridMeshKeepsItsSizeVerticesAndTopology)
{
    const std::string mesh = "VAR m = NEW(\"Mesh\", 5, 7);";
    EXPECT_EQ(Values(mesh + " MESH_SIZE id = m;", "MESH_SIZE.nS, MESH_SIZE.nT"), "5 7");
    EXPECT_EQ(Values(mesh + " SET_VERTEX id = m, s = 2, t = 3, x = 1.5, y = -2, z = 4;"
                            " GET_VERTEX id = m, s = 2, t = 3;",
                     "GET_VERTEX.x, GET_VERTEX.y, GET_VERTEX.z", "%f"),
              "1.500000 -2.000000 4.000000");
    // Outside the grid nothing is read: zeros.
    for (const char* s : {"-1", "5"})
        EXPECT_EQ(Values(mesh +
                             " SET_VERTEX id = m, s = 0, t = 0, x = 1, y = 1, z = 1;"
                             " GET_VERTEX id = m, s = " +
                             s + ", t = 0;",
                         "GET_VERTEX.x, GET_VERTEX.y, GET_VERTEX.z", "%f"),
                  "0.000000 0.000000 0.000000")
            << s;
    // Neighbouring settings differ, so swapping s with t, or twoSided with smooth, would change
    // the line.
    EXPECT_EQ(Values(mesh + " SET_TOPOLOGY id = m, s = 1, t = 0, twoSided = 1, smooth = 0;"
                            " GET_TOPOLOGY id = m;",
                     "GET_TOPOLOGY.s, GET_TOPOLOGY.t, GET_TOPOLOGY.twoSided, GET_TOPOLOGY.smooth"),
              "1 0 1 0");
    // Not a grid mesh: all four stay -1.
    EXPECT_EQ(Values("VAR k = NEW(\"Skeleton\"); GET_TOPOLOGY id = k;",
                     "GET_TOPOLOGY.s, GET_TOPOLOGY.t, GET_TOPOLOGY.twoSided, GET_TOPOLOGY.smooth"),
              "-1 -1 -1 -1");
}

TEST_F(ScriptMeshes, ATerrainGivesItsVerticesButNoSizeOrNormals)
{
    auto* terrain = new ZMatrix(2, 0, 0, 1, 1);
    terrain->set_label("land");
    G3D_Object::Scene()->insert(terrain);
    const Vector3D vertex = terrain->get_vertex(1, 2);
    // The C++ coordinates pass through the same "%d" formatting as the script's, so both sides
    // treat fractions alike.
    const std::string expected =
        Values("", std::to_string(vertex.x) + ", " + std::to_string(vertex.y) + ", " +
                       std::to_string(vertex.z));
    EXPECT_EQ(Values("VAR h = HANDLE(\"land\"); GET_VERTEX id = h, s = 1, t = 2, cs = 1;",
                     "GET_VERTEX.x, GET_VERTEX.y, GET_VERTEX.z"),
              expected);
    EXPECT_EQ(Values("VAR h = HANDLE(\"land\"); MESH_SIZE id = h;"
                     " GET_NORMAL id = h, s = 1, t = 1;",
                     "MESH_SIZE.nS, MESH_SIZE.nT, GET_NORMAL.x, GET_NORMAL.y, GET_NORMAL.z"),
              "0 0 0 0 0");
}

TEST_F(ScriptMeshes, APolygonMeshComesFromAWrittenFileAndNothingFromABrokenOne)
{
    PolyMesh written;
    written.vertices().append(Vector3D(0, 0, 0));
    written.vertices().append(Vector3D(1, 0, 0));
    written.vertices().append(Vector3D(0, 1, 0));
    PolygonData triangle;
    triangle.m_normal = Vector3D(0, 0, 1);
    for (unsigned corner = 0; corner < 3; ++corner)
        triangle.add_corner(corner, 0, Vector2D(0, 0));
    written.normals().append(Vector3D(0, 0, 1));
    written.polygons().append(triangle);
    ompstream os;
    written.write_raw_data(os);
    // The length is passed explicitly because the raw data may hold zero bytes.
    const std::string bytes(os.buffer(), size_t(os.length()));
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // script opens it.
    std::ofstream(File("mesh.raw"), std::ios::binary) << bytes;
    std::ofstream(File("short.raw"), std::ios::binary) << bytes.substr(0, bytes.size() - 7);

    const long before = G3D_Object::Scene()->getCount();
    const struct
    {
        // The whole file gives handle 3, the first one free after the scene, the script object and
        // the written file; the other two give -1.
        const char* file;
        const char* handle;
    } cases[] = {{"mesh.raw", "3"}, {"missing.raw", "-1"}, {"short.raw", "-1"}};
    for (const auto& c : cases)
        EXPECT_EQ(Values("VAR p = NEW(\"PolyMesh\", \"" + File(c.file) + "\");", "p"), c.handle)
            << c.file;
    // Three runs add one object, so the two failed reads leave nothing in the scene.
    ASSERT_EQ(G3D_Object::Scene()->getCount(), before + 1);
    PolyMesh* read = nullptr;
    for (long i = 0; i < G3D_Object::Scene()->getCount() && !read; ++i)
        read = g_cast<PolyMesh>(G3D_Object::Scene()->at(i));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->get_vertices().getCount(), 3);
}
} // namespace
