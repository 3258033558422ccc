// The 3DS writer: unique names (a cut one told), shared materials written
// once, the chunks of maps, grid meshes cut into
// tiles, counts capped at 65,535, files without materials, chunk lengths,
// and its fixture read back by the plug-in's own reader.
#include "plugins/3dsexchange/tests/Scenes3DS.h"

#include "base/GCollection.h"
#include "base/GException.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/BilinearMesh.h"

#include <gtest/gtest.h>

using namespace scenes3ds;
using _3DSExportImport::Reader3DS;
using _3DSExportImport::Writer3DS;

namespace
{
// The Node holds offsets and lengths, not the bytes. A test that needs a chunk's contents reads
// the file itself and keeps the bytes beside the tree.
Node ParseFile(const std::string& path)
{
    return Parse(mrvtest::ReadText(path), 0);
}

/// The names the object chunks of the file carry, in order.
std::vector<std::string> ObjectNames(const std::string& path)
{
    const std::string bytes = mrvtest::ReadText(path);
    std::vector<std::string> names;
    const Node file = Parse(bytes, 0);
    // An object chunk (0x4000) starts with a header of 6 bytes, a 2-byte id and a 4-byte length.
    // Its name follows at once and ends with a zero byte, so it can be read as a C string.
    for (const Node* n : file.all(0x4000))
        names.push_back(bytes.c_str() + n->at + 6);
    return names;
}

TEST(Writer3DS, NamesAreCutAndMadeUniqueWithinTheirKind)
{
    // The limit counts characters without the closing zero: "LongObject" fills all 10. A name
    // already taken gives up its end for digits, so the second one becomes "LongOb0000", again 10
    // long. An empty label takes the fallback, whose own number counts up when it is taken.
    struct Case
    {
        const char* label;
        const char* fallback;
        size_t limit;
        const char* written;
    };
    // One collection: each line sees the names of the lines above.
    const Case objects[] = {
        {"Box", "Object0000", 10, "Box"},
        {"Box", "Object0000", 10, "Box0000"},
        {"Box", "Object0000", 10, "Box0000001"},
        {"LongObjectName", "Object0000", 10, "LongObject"},
        {"LongObjectName", "Object0000", 10, "LongOb0000"},
        {"", "Light0000", 10, "Light0000"},
        {"", "Object0000", 10, "Object0000"},
        {"", "Light0000", 10, "Light0001"},
    };
    // make_unique_name adds each name it gives to this collection. The loop adds nothing itself,
    // and the order of the cases matters.
    GStringCollection names;
    for (const Case& c : objects)
        EXPECT_STREQ(Writer3DS::make_unique_name(names, c.label, c.fallback, c.limit).c_str(),
                     c.written)
            << c.label;
    GStringCollection materials;
    EXPECT_STREQ(Writer3DS::make_unique_name(materials, "Material0000", "Material0000", 15).c_str(),
                 "Material0000");
    // A null label is treated like an empty one. The fallback Material0000 is taken by the call
    // above, so the next number is used.
    EXPECT_STREQ(Writer3DS::make_unique_name(materials, nullptr, "Material0000", 15).c_str(),
                 "Material0001");
}

TEST(Writer3DS, ObjectsAndMaterialsOfOneLabelGetUniqueNamesInTheFile)
{
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("names.3ds");
    Owned<Emulated3DSMesh> a = BoxMesh("Box", MaterialEntry("Material0000"));
    // The empty material name falls back to Material0000, which the first mesh's material already
    // has, so it is written as Material0001. The remaining meshes have no material and add none.
    Owned<Emulated3DSMesh> b = BoxMesh("Box", MaterialEntry(""));
    Owned<Emulated3DSMesh> c = BoxMesh("Box", nullptr);
    Owned<Emulated3DSMesh> d = BoxMesh("LongObjectName", nullptr);
    Owned<Emulated3DSMesh> e = BoxMesh("LongObjectName", nullptr);
    Write(path, {a.get(), b.get(), c.get(), d.get(), e.get()}, {}, true);
    EXPECT_EQ(ObjectNames(path), (std::vector<std::string>{"Box", "Box0000", "Box0000001",
                                                           "LongObject", "LongOb0000"}));
    Reader3DS back;
    const std::string bytes = mrvtest::ReadText(path);
    Read(back, bytes);
    ASSERT_EQ(back.material_count(), 2);
    EXPECT_STREQ(back.material(0)->m_name.c_str(), "Material0000");
    EXPECT_STREQ(back.material(1)->m_name.c_str(), "Material0001");
}

TEST(Writer3DS, AMaterialSharedByMeshesIsWrittenOnceAndACutNameIsTold)
{
    // Three meshes of the same three materials, as a file read gives them:
    // each mesh its own copies of the entries.
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("shared.3ds");
    std::vector<Owned<Emulated3DSMesh>> meshes;
    // The second label is also the name of a material below. Objects are cut to 10 characters and
    // materials to 15, each kind with its own set of names, so the two do not clash.
    for (const char* label : {"Hard Shiny Plastic", "Hard Shiny Plastic White", "Rock"})
    {
        Owned<Emulated3DSMesh> box = BoxMesh(label, MaterialEntry("Bark"));
        EmulatedMaterial3DS& native = *box->native_material();
        native.add_mat_entry(MaterialEntry("Moss"));
        native.add_mat_entry(MaterialEntry("Hard Shiny Plastic White"));
        // Bark, Moss and the long name are entries 0, 1 and 2, and each gets 4 of the 12 faces.
        for (long f = 0; f < 12; ++f)
            box->set_material_index(f, short(f % 3));
        meshes.push_back(std::move(box));
    }
    std::ostringstream log;
    Write(path, {meshes[0].get(), meshes[1].get(), meshes[2].get()}, {}, true, &log);
    Reader3DS back;
    Read(back, mrvtest::ReadText(path));
    // Nine entries go in, three for each mesh, and three materials come out.
    ASSERT_EQ(back.material_count(), 3);
    EXPECT_STREQ(back.material(0)->m_name.c_str(), "Bark");
    EXPECT_STREQ(back.material(1)->m_name.c_str(), "Moss");
    EXPECT_STREQ(back.material(2)->m_name.c_str(), "Hard Shiny Plas");
    // Both long labels cut to "Hard Shiny"; the second finds it taken and ends in digits instead.
    EXPECT_EQ(ObjectNames(path), (std::vector<std::string>{"Hard Shiny", "Hard S0000", "Rock"}));
    // The log must name the final form, digits included. The last text is the material's message,
    // searched without its beginning.
    for (const char* told :
         {"The name 'Hard Shiny Plastic' is longer than 3DS allows: it is written as 'Hard Shiny'",
          "The name 'Hard Shiny Plastic White' is longer than 3DS allows: it is written as "
          "'Hard S0000'",
          "'Hard Shiny Plastic White' is longer than 3DS allows: it is written as "
          "'Hard Shiny Plas'"})
        EXPECT_NE(log.str().find(told), std::string::npos) << told << "\n" << log.str();
    // "Rock" fits the limit, so nothing is said about it.
    EXPECT_EQ(log.str().find("'Rock'"), std::string::npos);
    ASSERT_EQ(back.mesh_count(), 3);
    // Sharing in the file does not reduce what a mesh refers to: each one read back has its three
    // entries again.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back.mesh(i)->native_material()->entryCount(), 3) << i;
}

TEST(Writer3DS, ABumpMapWritesItsStrengthAndItsTenths)
{
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("bump.3ds");
    MatEntry* rough = MaterialEntry("Rough");
    rough->m_bump_map.set_picture_filename("stones.tga");
    rough->m_bump_map.set_strength(800);
    Owned<Emulated3DSMesh> box = BoxMesh("Box", rough);
    Write(path, {box.get()}, {}, true);
    const std::string bytes = mrvtest::ReadText(path);
    const Node file = Parse(bytes, 0);
    // 0xA230 is the bump map chunk. Its children come in a fixed order here: the strength first,
    // then its tenths.
    const auto bumps = file.all(0xA230);
    ASSERT_EQ(bumps.size(), 1u);
    ASSERT_GE(bumps[0]->kids.size(), 3u);
    EXPECT_EQ(bumps[0]->kids[0].id, 0x0030);
    // The word stands right after the child's 6-byte header.
    EXPECT_EQ(WordAt(bytes, bumps[0]->kids[0].at + 6), 800);
    EXPECT_EQ(bumps[0]->kids[1].id, 0xA252);
    // 800 / 10 = 80. The reader multiplies this word by ten, so writing 800 here would read back
    // as 8000.
    EXPECT_EQ(WordAt(bytes, bumps[0]->kids[1].at + 6), 80);
    // Read back, 0xA252 gives ten times its word.
    Reader3DS back;
    Read(back, bytes);
    ASSERT_EQ(back.material_count(), 1);
    EXPECT_EQ(back.material(0)->m_bump_map.get_strength(), 800);
}

TEST(Writer3DS, AGridMeshWithoutMaterialsIsWrittenAsTilesOfAtMost16384Faces)
{
    // nu and nv count grid points, one more than the faces along each side. tile_faces counts
    // four-sided faces, not triangles.
    struct Case
    {
        unsigned short nu, nv;
        size_t tiles;
        long tile_faces;
    };
    // 256 * 128 = 32768 faces make two full tiles of 16384. 200 * 100 = 20000 faces are also too
    // many for one tile and are cut into two halves of 10000.
    for (const Case& c : {Case{257, 129, 2, 128 * 128}, Case{201, 101, 2, 100 * 100}})
    {
        SCOPED_TRACE(c.nu);
        mrvtest::ScratchFolder folder;
        const std::string path = folder.file("grid.3ds");
        Owned<BilinearMesh> grid(new BilinearMesh(c.nu, c.nv));
        grid->set_label("Grid");
        // Checks the table against the mesh itself, so that a wrong count of faces is not mistaken
        // for a wrong cut.
        ASSERT_EQ(long(grid->get_u_faces()) * grid->get_v_faces(), long(c.tiles) * c.tile_faces);
        Write(path, {grid.get()}, {}, false);
        // Both tiles come from one label, so the second gets a unique name like any other object.
        EXPECT_EQ(ObjectNames(path), (std::vector<std::string>{"Grid", "Grid0000"}));
        Reader3DS back;
        Read(back, mrvtest::ReadText(path));
        ASSERT_EQ(size_t(back.mesh_count()), c.tiles);
        // Each four-sided face is written as two triangles: a full tile of 16384 reads back as
        // 32768 faces.
        for (int i = 0; i < back.mesh_count(); ++i)
            EXPECT_EQ(back.mesh(i)->get_faces_count(), 2 * c.tile_faces);
    }
}

TEST(Writer3DS, AMeshOfMoreThan65535VerticesIsCutWithAWarning)
{
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("big.3ds");
    Owned<Emulated3DSMesh> big(new Emulated3DSMesh);
    // 3DS stores vertex and face counts in 16-bit words, so 65535 is the most a mesh can have;
    // 70000 exceeds it for vertices and, with 69998, for faces.
    const long n = 70000;
    big->set_vertex_count(n);
    for (long i = 0; i < n; ++i)
        big->ivector(i) = Vector3D(double(i), 0, 0);
    // A strip: face i names vertices i, i + 1 and i + 2.
    big->set_face_count(n - 2);
    for (long f = 0; f < n - 2; ++f)
        for (short k = 0; k < 3; ++k)
            big->ivertex(f, k, f + k);
    big->set_label("Ribbon");
    std::ostringstream log;
    Write(path, {big.get()}, {}, false, &log);
    // The warning gives the count before the cut and ends in a carriage return and line feed.
    EXPECT_NE(log.str().find("Too many vertices (70000) at 'Ribbon'\r\n"), std::string::npos)
        << log.str();
    Reader3DS back;
    Read(back, mrvtest::ReadText(path));
    ASSERT_EQ(back.mesh_count(), 1);
    const Emulated3DSMesh& ribbon = *back.mesh(0);
    // The getters are not const, hence the casts. Vertices 0 to 65534 remain, and face f needs
    // vertex f + 2, so the last face that fits is 65532: 65533 faces in all.
    EXPECT_EQ(const_cast<Emulated3DSMesh&>(ribbon).get_vertices_count(), 65535);
    // The faces up to the last vertex written stay; none was dropped by
    // the reader.
    EXPECT_EQ(const_cast<Emulated3DSMesh&>(ribbon).get_faces_count(), 65533);
    const std::string bytes = mrvtest::ReadText(path);
    const Node file = Parse(bytes, 0);
    // The mapping chunk (0x4140) has its own count, which must be cut along with the vertices.
    const auto mapping = file.all(0x4140);
    ASSERT_EQ(mapping.size(), 1u);
    EXPECT_EQ(WordAt(bytes, mapping[0]->at + 6), 65535);
    // Header, count word and two 4-byte floats for each vertex: 6 + 2 + 524280 = 524288 bytes.
    EXPECT_EQ(mapping[0]->length, 6u + 2 + 65535 * 8);
}

TEST(Writer3DS, WithoutMaterialsNoMaterialOrGroupIsWritten)
{
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("plain.3ds");
    // The mesh does have a material, so its absence from the file comes from the false passed to
    // Write.
    Owned<Emulated3DSMesh> box = BoxMesh("Box", MaterialEntry("Meadow"));
    Write(path, {box.get()}, {}, false);
    const Node file = ParseFile(path);
    // 0xAFFF is a material and 0x4130 a group of faces that use one. The face list, 0x4120, must
    // still be there. 0xB000 is the keyframe section.
    EXPECT_TRUE(file.all(0xAFFF).empty());
    EXPECT_TRUE(file.all(0x4130).empty());
    EXPECT_EQ(file.all(0x4120).size(), 1u);
    EXPECT_TRUE(file.all(0xB000).empty());
}

TEST(Writer3DS, ChunkLengthsCountTheirHeadersAndFlagChunksAreEmpty)
{
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("fixture.3ds");
    WriteFixture(path);
    const std::string bytes = mrvtest::ReadText(path);
    const Node file = Parse(bytes, 0);
    EXPECT_EQ(file.id, 0x4D4D);
    // A chunk's length includes its own header and everything nested in it, so the root's length
    // is the size of the file.
    EXPECT_EQ(file.length, bytes.size());
    // The spot's shadow flag, the two-sided flag and the like.
    const auto shadowed = file.all(0x4630);
    ASSERT_EQ(shadowed.size(), 1u);
    // A flag is set by its chunk being there: the length of 6 is the header alone.
    EXPECT_EQ(shadowed[0]->length, 6u);
    for (const Node* f : file.all(0xA08A))
        EXPECT_EQ(f->length, 6u);
    // Every chunk ends within its parent, the last child at its end.
    std::function<void(const Node&)> check = [&](const Node& n)
    {
        for (const Node& k : n.kids)
        {
            // Offsets count from the start of the file for parents and children alike, so the two
            // ends can be compared directly.
            EXPECT_LE(k.at + k.length, n.at + n.length) << std::hex << k.id;
            // The check calls itself by name, which is why it is a std::function and not an auto
            // lambda.
            check(k);
        }
    };
    check(file);
}

TEST(Writer3DS, AFileThatCannotBeMadeThrows)
{
    // The file is opened in the constructor, so the failure shows before anything is written. The
    // log is optional and may be null.
    EXPECT_THROW(Writer3DS("/nonexistent/folder/scene.3ds", nullptr), InvalidPStream_Exception);
}

TEST(Writer3DS, ShadingModesAbove4AreWrittenAsPhong)
{
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("shading.3ds");
    MatEntry* plain = MaterialEntry("Plain");
    // 5 is the first value above the range; it is written as 3.
    plain->m_shading = 5;
    Owned<Emulated3DSMesh> box = BoxMesh("Box", plain);
    Write(path, {box.get()}, {}, true);
    const std::string bytes = mrvtest::ReadText(path);
    const Node file = Parse(bytes, 0);
    const auto shading = file.all(0xA100);
    ASSERT_EQ(shading.size(), 1u);
    EXPECT_EQ(WordAt(bytes, shading[0]->at + 6), 3);
}

TEST(Writer3DS, TheFixtureReadsBackAsWritten)
{
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("fixture.3ds");
    std::ostringstream log;
    WriteFixture(path, &log);
    // A picture name longer than 8.3 is cut, and the log names both.
    EXPECT_EQ(log.str(),
              "Non 8.3 bitmap filename [meadowgrass.jpeg] has been renamed to [meadowgr.jpe]\r\n");
    Reader3DS back;
    // Keyframes are masked out, so the checks below see only what the other sections of the file
    // hold.
    Read(back, mrvtest::ReadText(path), Reader3DS::Everything & ~Reader3DS::Keyframes);
    ASSERT_EQ(back.mesh_count(), 1);
    Emulated3DSMesh& box = *back.mesh(0);
    EXPECT_STREQ(box.get_label(), "Box");
    ASSERT_EQ(box.get_vertices_count(), 8);
    ASSERT_EQ(box.get_faces_count(), 12);
    // Built by the same helper as the fixture's box, to supply the expected points and corners; it
    // needs no material.
    Owned<Emulated3DSMesh> made = BoxMesh("Box", nullptr);
    for (long i = 0; i < 8; ++i)
    {
        // World positions: the box stood at (2, 3, 4).
        const Vector3D expected = made->ivector(i) + Vector3D(2, 3, 4);
        // Exact comparison: the coordinates must come through the file without rounding.
        EXPECT_EQ(box.ivector(i).x, expected.x);
        EXPECT_EQ(box.ivector(i).y, expected.y);
        EXPECT_EQ(box.ivector(i).z, expected.z);
    }
    for (long f = 0; f < 12; ++f)
    {
        for (short k = 0; k < 3; ++k)
            EXPECT_EQ(box.ivertex(f, k), made->ivertex(f, k));
        // The flags of all three edges must survive separately: the first two are drawn, the third
        // is hidden.
        EXPECT_TRUE(box.edge_visible(f, 0) && box.edge_visible(f, 1));
        EXPECT_FALSE(box.edge_visible(f, 2));
        // The single material of the file is index 0, and every face must refer to it.
        EXPECT_EQ(box.get_material_index(f), 0);
    }
    ASSERT_EQ(back.material_count(), 1);
    const MatEntry& meadow = *back.material(0);
    EXPECT_STREQ(meadow.m_name.c_str(), "Meadow");
    EXPECT_EQ(RGB_Color(meadow.m_ambient), RGB_Color(10, 20, 30));
    EXPECT_EQ(RGB_Color(meadow.m_diffuse), RGB_Color(200, 100, 50));
    EXPECT_EQ(RGB_Color(meadow.m_specular), RGB_Color(255, 255, 255));
    EXPECT_EQ(meadow.m_shininess, 35);
    EXPECT_EQ(meadow.m_shin2pct, 12);
    EXPECT_EQ(meadow.m_transparency, 40);
    // A negative falloff must keep its sign through the file.
    EXPECT_EQ(meadow.m_xpfall, -20);
    EXPECT_EQ(meadow.m_self_illum_pct, 7);
    // The name read back may carry a folder, so only its last part is compared, and that is the
    // cut name from the log.
    EXPECT_STREQ(GFile(meadow.m_texture1_map.get_picture_filename()).just_name().c_str(),
                 "meadowgr.jpe");
    ASSERT_EQ(back.light_count(), 1);
    UniformLightSource3D& spot = *back.light(0);
    EXPECT_EQ(spot.getLightType(), UniformLightSource3D::Spot);
    // Set by the empty shadow chunk alone, which has no value to read.
    EXPECT_TRUE(spot.isShadow());
    EXPECT_EQ(spot.getLightColor(), RGB_Color(255, 200, 100));
    ASSERT_EQ(back.camera_count(), 1);
    EXPECT_STREQ(back.camera(0)->get_label(), "Cam");
}
} // namespace
