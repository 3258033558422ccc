// 3DS files across programs: what the writer writes is read by lib3ds's
// 3dsdump and by assimp; the real files of assimp's test models, and files
// assimp exports from OBJ files written here, are read by this plug-in's
// reader and by the library's own (IFile3DS) with the names and counts the
// outside tools give.
#include "plugins/3dsexchange/tests/Scenes3DS.h"

#include "base/FileSystem.h"
#include "base/GFile.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/meshes/3ds/IFile3DS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <set>

using namespace scenes3ds;
using _3DSExportImport::Reader3DS;

namespace
{
// Runs 3dsdump and assimp as separate programs, picks names and counts out of the text they print,
// and compares these with what the plug-in writes and reads. The three paths come in as macros, so
// a test starts with REQUIRE_3DS_TOOL for what it needs, which skips the test when the path is
// missing, or fails it under CI. Files made here go into the test's scratch folder. DumpedMeshes
// and both ReadMeshes give the same Counts list, so one equality between a tool and a reader
// covers names, numbers and order.
const std::string kAssimp = MRV_ASSIMP_TOOL;
const std::string k3dsdump = MRV_3DSDUMP_TOOL;
const std::string kModels = MRV_ASSIMP_MODELS;

std::string Quoted(const std::string& path)
{
    return mrvtest::QuoteArgument(path);
}

/// Mesh name, vertices and faces, in file order.
using Counts = std::vector<std::tuple<std::string, long, long>>;

/// The meshes 3dsdump prints ("  name vertices=8 faces=12").
Counts DumpedMeshes(const std::string& path)
{
    // RunTool gives an empty string when the tool did not run, and the result is then an empty
    // list, not an error; callers must not take two empty lists for agreement.
    const std::string out = RunTool(k3dsdump + " -t " + Quoted(path));
    // The name group is greedy and runs to the last " vertices=", so names with spaces stay whole.
    // The match stops at the digits and leaves the next newline for the following mesh.
    static const std::regex line("\n  (\\S.*) vertices=(\\d+) faces=(\\d+)");
    Counts counts;
    for (std::sregex_iterator i(out.begin(), out.end(), line), end; i != end; ++i)
        counts.emplace_back((*i)[1], std::stol((*i)[2]), std::stol((*i)[3]));
    return counts;
}

Counts ReadMeshes(Reader3DS& reader)
{
    Counts counts;
    for (int i = 0; i < reader.mesh_count(); ++i)
    {
        Emulated3DSMesh& m = *reader.mesh(i);
        counts.emplace_back(m.get_label(), m.get_vertices_count(), m.get_faces_count());
    }
    return counts;
}

// The same list from the library's reader, whose accessors have other names; both overloads must
// fill the tuple in the order DumpedMeshes does.
Counts ReadMeshes(IFile3DS& file)
{
    Counts counts;
    for (int i = 0; i < file.mesh_object_count(); ++i)
    {
        Emulated3DSMesh& m = *file.mesh_object(i);
        counts.emplace_back(m.get_label(), m.get_vertices_count(), m.get_faces_count());
    }
    return counts;
}

TEST(OutsideReaders3DS, LibThreeDSReadsTheWrittenFixture)
{
    REQUIRE_3DS_TOOL(k3dsdump);
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("fixture.3ds");
    WriteFixture(path);
    // The chunk tree: version, then the editor section with the mesh
    // version, the material, the master scale, the ambient light and the
    // objects; no keyframer section.
    const std::string tree = "\n" + RunTool(k3dsdump + " -s " + Quoted(path));
    // Takes lines indented by exactly two or four spaces; deeper chunks have a further space where
    // LIB3DS_ must stand. The newline put before the tree lets its first line match too. A
    // four-space line with 0x3D3E becomes "  3D3E" in the outline.
    static const std::regex top("\n( {2}| {4})LIB3DS_(\\w+) \\(0x([0-9A-F]+)\\)");
    std::vector<std::string> outline;
    for (std::sregex_iterator i(tree.begin(), tree.end(), top), end; i != end; ++i)
        outline.push_back(((*i)[1].length() == 2 ? "" : "  ") + (*i)[3].str());
    // The whole list is compared, so an extra, missing or reordered chunk at these two depths
    // fails. The three 4000 objects are the box, the spot and the camera.
    EXPECT_EQ(outline, (std::vector<std::string>{"2", "3D3D", "  3D3E", "  AFFF", "  100", "  2100",
                                                 "  4000", "  4000", "  4000"}))
        << tree;
    EXPECT_EQ(tree.find("0xB000"), std::string::npos);
    // The fixture's picture is meadowgrass.jpeg; the written name is cut to eight characters and
    // the extension to three, which gives meadowgr.jpe.
    EXPECT_NE(tree.find("NAME=meadowgr.jpe\n"), std::string::npos);
    EXPECT_EQ(DumpedMeshes(path), (Counts{{"Box", 8, 12}}));
    const std::string lights = RunTool(k3dsdump + " -l " + Quoted(path));
    const std::string cameras = RunTool(k3dsdump + " -c " + Quoted(path));
    // Counts the entries by their name lines. Empty output gives 0, so the checks for 1 also fail
    // when the tool did not run.
    const auto names = [](const std::string& text)
    {
        size_t n = 0;
        for (size_t at = text.find("  name:"); at != std::string::npos;
             at = text.find("  name:", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(names(lights), 1u);
    EXPECT_NE(lights.find("shadowed:         yes"), std::string::npos) << lights;
    EXPECT_EQ(names(cameras), 1u);
}

TEST(OutsideReaders3DS, AssimpFindsTheFixturesBoundingBox)
{
    REQUIRE_3DS_TOOL(kAssimp);
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("fixture.3ds");
    WriteFixture(path);
    const std::string info = RunTool(kAssimp + " info " + Quoted(path));
    // The box spans (2, 3, 4) to (3, 4, 5); assimp turns the file's z up
    // into its y up: (x, z, -y).
    EXPECT_NE(info.find("Minimum point      (2.000000 4.000000 -4.000000)"), std::string::npos)
        << info;
    // Turning z up into y up maps corner (2, 3, 4) to (2, 4, -3) and (3, 4, 5) to (3, 5, -4). The
    // sign change swaps the ends of the last axis, so the maximum there is -3, from the file's
    // smaller y.
    EXPECT_NE(info.find("Maximum point      (3.000000 5.000000 -3.000000)"), std::string::npos);
    EXPECT_NE(info.find("Cameras:            1"), std::string::npos);
    EXPECT_NE(info.find("Lights:             1"), std::string::npos);
    EXPECT_NE(info.find("'Meadow'"), std::string::npos);
}

TEST(OutsideReaders3DS, BothReadersReadTheTestModelsAs3dsdumpDoes)
{
    REQUIRE_3DS_TOOL(k3dsdump);
    REQUIRE_3DS_TOOL(kModels);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kModels))
    {
        const std::string path = entry.path().string();
        std::string extension = entry.path().extension().string();
        // The extension is lowered first, so files ending in .3DS are taken as well.
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (extension != ".3ds")
            continue;
        SCOPED_TRACE(path);
        ++files;
        const Counts dumped = DumpedMeshes(path);
        // Without this, a dump that failed would give an empty list, and a reader that found
        // nothing would agree with it.
        ASSERT_FALSE(dumped.empty());
        Reader3DS reader(path.c_str(), Reader3DS::Meshes | Reader3DS::Materials);
        // Reader3DS leaves out points no face uses, while 3dsdump prints the count it finds; a
        // model with such points would differ here.
        EXPECT_EQ(ReadMeshes(reader), dumped);
        IFile3DS file(path.c_str());
        EXPECT_EQ(ReadMeshes(file), dumped);
    }
    // Guards against a loop that passes because the folder held no 3DS files; more models than
    // nine are fine.
    EXPECT_GE(files, 9u);
}

TEST(OutsideReaders3DS, APictureNamedInAnotherLetterCaseIsFoundBesideTheFile)
{
    REQUIRE_3DS_TOOL(kModels);
    Reader3DS reader((kModels + "/cube_with_diffuse_texture.3DS").c_str(), Reader3DS::Everything);
    ASSERT_EQ(reader.material_count(), 1);
    EXPECT_STREQ(reader.material(0)->m_name.c_str(), "01 - Default");
    const GString picture = reader.material(0)->m_texture1_map.get_picture_filename();
    // The file names TEST.PNG; test.png lies beside it.
    EXPECT_EQ(GFile(picture).just_name().compareNoCase("TEST.PNG"), 0);
    // The name check above ignores case, so this one shows that the path given back really opens
    // where file names are case sensitive.
    EXPECT_TRUE(FileSystem::Exists(picture.c_str())) << picture.c_str();
    ASSERT_EQ(reader.mesh_count(), 1);
    EXPECT_EQ(reader.mesh(0)->native_material()->entryCount(), 1);
}

TEST(OutsideReaders3DS, TheCameraRollAnimationGivesTheRollTrack)
{
    REQUIRE_3DS_TOOL(kModels);
    Reader3DS reader((kModels + "/CameraRollAnim.3ds").c_str(), Reader3DS::Everything);
    ASSERT_EQ(reader.camera_count(), 1);
    Camera& camera = *reader.camera(0);
    EXPECT_STREQ(camera.get_label(), "Camera01");
    GDoubleAnimationTrack& roll = camera.careen_track();
    ASSERT_EQ(roll.getCount(), 2);
    EXPECT_EQ(roll.key_at(0)->frame, 0);
    EXPECT_GT(roll.key_at(1)->frame, 0);
    // key_at gives the general key type, so the cast is needed to reach the value. Different
    // values at the two keys show that the roll changes.
    EXPECT_NE(static_cast<GDoubleAnimatableParameter*>(roll.key_at(1))->value,
              static_cast<GDoubleAnimatableParameter*>(roll.key_at(0))->value);
    // The nodes: the box, the camera and its target.
    ASSERT_EQ(reader.node_count(), 3);
    // Pointers are compared, not names: the nodes must refer to the very camera the reader holds
    // and to that camera's own target.
    EXPECT_EQ(reader.node(1)->m_object, &camera);
    EXPECT_EQ(reader.node(2)->m_object, camera.target());
}

/// The (u, v) pairs of an OBJ file's texture vertices.
std::multiset<std::pair<float, float>> TexturePairs(const std::string& obj)
{
    std::multiset<std::pair<float, float>> pairs;
    std::istringstream in(obj);
    for (std::string line; std::getline(in, line);)
    {
        float u, v;
        // Two values are read only from lines that start with vt; "v 1 2 3" and "vn 0 0 1" stop at
        // the second letter and give no pair. The multiset keeps repeated pairs and makes their
        // order irrelevant.
        if (std::sscanf(line.c_str(), "vt %f %f", &u, &v) == 2)
            pairs.emplace(u, v);
    }
    return pairs;
}

TEST(OutsideReaders3DS, FilesAssimpMakesFromObjFilesReadAsAssimpReadsThem)
{
    REQUIRE_3DS_TOOL(kAssimp);
    mrvtest::ScratchFolder folder;
    mrvtest::WriteText(folder.file("scene.mtl"), "newmtl Grass\nKd 0.2 0.8 0.1\nmap_Kd grass.tga\n"
                                                 "newmtl Stone\nKd 0.5 0.5 0.5\n");
    // OBJ indices start at 1 and run on through the whole file, so Roof's corners are 5 to 7 after
    // Plate's four.
    mrvtest::WriteText(folder.file("scene.obj"), "mtllib scene.mtl\n"
                                                 "o Plate\nv 0 0 0\nv 2 0 0\nv 2 3 0\nv 0 3 0\n"
                                                 "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                                 "usemtl Grass\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n"
                                                 "o Roof\nv 0 0 1\nv 1 0 1\nv 0 1 1\n"
                                                 "vt 0.5 0.5\nvt 0.25 0.75\nvt 0.125 0.5\n"
                                                 "usemtl Stone\nf 5/5 6/6 7/7\n");
    const std::string path = folder.file("scene.3ds");
    RunTool(kAssimp + " export " + Quoted(folder.file("scene.obj")) + " " + Quoted(path));
    // RunTool hands back output and no status, so the file itself is the proof that the export
    // worked.
    ASSERT_TRUE(std::filesystem::exists(path));
    // What assimp reads of its own file: per mesh its vertices and faces,
    // the materials the meshes use, and (written out as OBJ) the mapping.
    const std::string info = RunTool(kAssimp + " info " + Quoted(path));
    // The bracket holds three numbers; the first is taken as vertices and the third as faces, and
    // the middle one is skipped.
    static const std::regex mesh("\n    \\d+ \\(\\d+\\): \\[(\\d+) / \\d+ / (\\d+) \\|");
    std::vector<std::pair<long, long>> expected;
    for (std::sregex_iterator i(info.begin(), info.end(), mesh), end; i != end; ++i)
        expected.emplace_back(std::stol((*i)[1]), std::stol((*i)[2]));
    static const std::regex material("\n    '([^']+)' \\(prop\\)");
    std::set<std::string> used;
    for (std::sregex_iterator i(info.begin(), info.end(), material), end; i != end; ++i)
        used.insert((*i)[1]);
    // The mapping is taken from the 3DS file turned back into OBJ, not from scene.obj, so both
    // sides describe the same file.
    RunTool(kAssimp + " export " + Quoted(path) + " " + Quoted(folder.file("back.obj")));
    const auto mapped = TexturePairs(mrvtest::ReadText(folder.file("back.obj")));
    ASSERT_EQ(expected.size(), 2u) << info;
    ASSERT_EQ(used.size(), 2u) << info;

    Reader3DS reader(path.c_str(), Reader3DS::Everything);
    // Must stop the test on a mismatch, because the loop below indexes expected by mesh number.
    ASSERT_EQ(size_t(reader.mesh_count()), expected.size());
    std::set<std::string> named;
    std::multiset<std::pair<float, float>> ours;
    for (int i = 0; i < reader.mesh_count(); ++i)
    {
        Emulated3DSMesh& m = *reader.mesh(i);
        EXPECT_EQ(m.get_vertices_count(), expected[size_t(i)].first);
        EXPECT_EQ(m.get_faces_count(), expected[size_t(i)].second);
        EXPECT_TRUE(m.has_parametric_coordinates());
        EmulatedMaterial3DS& native = *m.native_material();
        for (int e = 0; e < native.entryCount(); ++e)
            named.insert(native.get_mat_entry(e)->m_name.c_str());
        for (long v = 0; v < m.get_vertices_count(); ++v)
        {
            float s, t;
            m.get_parametric_coordinates(v, s, t);
            ours.emplace(s, t);
        }
    }
    EXPECT_EQ(named, used);
    // Exact comparison of floats works because the coordinates, such as 0.125 and 0.75, are exact
    // in binary and short as text.
    EXPECT_EQ(ours, mapped);
    // The name is matched by its beginning, so a longer name that assimp gives the material is
    // accepted too.
    const auto grass_name = std::find_if(
        used.begin(), used.end(), [](const std::string& n) { return n.rfind("Grass", 0) == 0; });
    ASSERT_NE(grass_name, used.end());
    const int grass = reader.find_material(grass_name->c_str());
    ASSERT_NE(grass, Reader3DS::NoMaterial);
    EXPECT_STREQ(
        GFile(reader.material(grass)->m_texture1_map.get_picture_filename()).just_name().c_str(),
        "grass.tga");
}
} // namespace
