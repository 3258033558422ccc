// The 3DS reader's own rules, on files written here chunk by chunk: what
// the import flags choose, points no face uses, mesh axes, colours,
// percentages and map chunks, lights with spots, shadows, ranges and
// exclusions, cameras, and how the walk ends.
#include "plugins/3dsexchange/tests/Scenes3DS.h"

#include "base/GSUSInfo.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/ShadowMaskCommon.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace scenes3ds;
using namespace chunks3ds;
using _3DSExportImport::Reader3DS;

namespace
{
// Builds small 3DS files in memory as trees of chunks and checks what Reader3DS makes of their
// bytes. Light and Spot supply the nested light records, File wraps the objects and materials, and
// Read passes the bytes and flags to the reader, whose counts, lookups and objects are then
// examined. Most inputs put two or more variants side by side, so that a rule shows in the
// difference. The order of sibling chunks matters in many of them and is part of the test. The
// import scale is state outside the reader, so the test that changes it puts it back.
Chunk Light(const char* name, std::vector<Chunk> kids, std::string position = Floats({0, 0, 10}))
{
    return {0x4000, Str(name), {{0x4600, position, kids}}};
}

// The first three floats put the target at the origin, so with Light's default position of (0, 0,
// 10) the spot points straight down.
Chunk Spot(std::vector<Chunk> kids)
{
    return {0x4610, Floats({0, 0, 0, 30, 40}), kids};
}

TEST(Reader3DS, TheFlagsChooseWhatIsRead)
{
    // One string serves all three readers, so the differences below come from the flags alone.
    const std::string bytes = SceneFile();
    Reader3DS all;
    Read(all, bytes);
    EXPECT_EQ(all.mesh_count(), 3);
    EXPECT_EQ(all.material_count(), 3);
    EXPECT_EQ(all.light_count(), 2);
    EXPECT_EQ(all.camera_count(), 2);
    EXPECT_FLOAT_EQ(all.m_ambient.green, 0.2f);
    // Materials without meshes: nothing refers to them.
    Reader3DS materials;
    Read(materials, bytes, Reader3DS::Materials);
    EXPECT_EQ(materials.mesh_count(), 0);
    EXPECT_EQ(materials.material_count(), 3);
    EXPECT_EQ(materials.light_count(), 0);
    EXPECT_EQ(materials.camera_count(), 0);
    // The -1 marks an ambient light that was not read; the same file gives a green of 0.2 when
    // everything is read.
    EXPECT_EQ(materials.m_ambient.red, -1);
    // Meshes without materials: their groups find none.
    Reader3DS meshes;
    Read(meshes, bytes, Reader3DS::Meshes);
    ASSERT_EQ(meshes.mesh_count(), 3);
    EXPECT_EQ(meshes.mesh(0)->native_material()->entryCount(), 0);
    EXPECT_EQ(meshes.mesh(0)->get_material_index(0), -1);
}

TEST(Reader3DS, PointsNoFaceUsesAreLeftOutAndTheRestRenumbered)
{
    // Six points, each mapped at (its number, 0); the faces use 1, 2, 4
    // and 5. The other two lie near the rest or, with `far`, one of them
    // at 6.2e35 as a real model has them.
    for (bool far : {false, true})
    {
        SCOPED_TRACE(far ? "far" : "near");
        const float away = far ? 6.2e35f : 3;
        // Both payloads start with the number of points, and the six entries are appended in the
        // loop.
        std::string points = Word(6), mapping = Word(6);
        const float where[6][3] = {{away, 0, 0}, {0, 0, 0}, {1, 0, 0},
                                   {2, 2, 0},    {1, 1, 0}, {0, 1, 1}};
        for (int i = 0; i < 6; ++i)
        {
            points += Floats({where[i][0], where[i][1], where[i][2]});
            // The u coordinate carries the point's original number, so it still tells which point
            // a vertex was after the renumbering.
            mapping += Floats({float(i), 0});
        }
        const Chunk mesh{
            0x4000,
            Str("Sparse"),
            {{0x4100,
              "",
              {{0x4110, points, {}},
               {0x4120,
                Word(2) + Words({1, 2, 4, 0x7, 1, 4, 5, 0x3}),
                {{0x4130, Str("Red") + Words({1, 1}), {}}, {0x4150, DWord(3) + DWord(4), {}}}},
               {0x4140, mapping, {}}}}}};
        Reader3DS reader;
        Read(reader, File({Material("Red"), mesh}));
        ASSERT_EQ(reader.mesh_count(), 1);
        Emulated3DSMesh& m = *reader.mesh(0);
        ASSERT_EQ(m.get_vertices_count(), 4);
        ASSERT_EQ(m.get_faces_count(), 2);
        // Points 1, 2, 4 and 5 become vertices 0 to 3, so face (1, 2, 4) turns into (0, 1, 2) and
        // face (1, 4, 5) into (0, 2, 3).
        const long corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (long f = 0; f < 2; ++f)
            for (short k = 0; k < 3; ++k)
                EXPECT_EQ(m.ivertex(f, k), corners[f][k]) << f << ", " << k;
        const int kept[4] = {1, 2, 4, 5};
        for (long v = 0; v < 4; ++v)
        {
            float u = -1, t = -1;
            m.get_parametric_coordinates(v, u, t);
            EXPECT_EQ(u, float(kept[v])) << v;
            EXPECT_EQ(m.ivector(v),
                      Vector3D(where[kept[v]][0], where[kept[v]][1], where[kept[v]][2]));
        }
        // What the faces carry stays with them.
        EXPECT_EQ(m.get_material_index(0), -1);
        // The group "Red" lists one face, number 1, so face 0 stays without a material.
        EXPECT_EQ(m.get_material_index(1), 0);
        // The first edge is bit 4 of the face's flags: 0x7 has it and 0x3 does not.
        EXPECT_TRUE(m.edge_visible(0, 0));
        EXPECT_FALSE(m.edge_visible(1, 0));
        ASSERT_NE(m.get_smooth_group(), nullptr);
        EXPECT_EQ(m.get_smooth_group()[1], 4u);
        // The kept points span (0, 0, 0) to (1, 1, 1), a diagonal of about 1.73. Even the near
        // variant would reach about 3.74 if points 0 and 3 still counted, so both passes prove
        // they are gone.
        EXPECT_LE(m.bounding_box().bounds().size().length(), 3);
        EXPECT_EQ(reader.m_unused_points, 2);
        EXPECT_EQ(reader.m_far_unused_points, far);
    }
}

TEST(Reader3DS, MeshAxesUndoTheVerticesOnlyWithKeyframesAndAMirrorNegatesX)
{
    // "Mirror" has axes x -> -x at (1, 2, 3); its vertex 2 is (2, 3, 0).
    const std::string bytes = SceneFile();
    struct Case
    {
        uint32_t flags;
        Vector3D vertex;
        bool placed;
    };
    // With keyframes, taking the position off (2, 3, 0) leaves (1, 1, -3); the inverse axes turn x
    // into -1, and the negation for a mirror turns it back into 1. Without the flag the vertex
    // stays as the file has it.
    for (const Case& c :
         {Case{Reader3DS::Everything, Vector3D(1, 1, -3), true},
          Case{Reader3DS::Everything & ~Reader3DS::Keyframes, Vector3D(2, 3, 0), false}})
    {
        Reader3DS reader;
        Read(reader, bytes, c.flags);
        Emulated3DSMesh* mirror = reader.find_mesh("Mirror");
        ASSERT_TRUE(mirror);
        EXPECT_NEAR(mirror->ivector(2).x, c.vertex.x, 1e-6);
        EXPECT_NEAR(mirror->ivector(2).y, c.vertex.y, 1e-6);
        EXPECT_NEAR(mirror->ivector(2).z, c.vertex.z, 1e-6);
        // What was taken off the vertices must appear in the matrix, or the mesh would move: a
        // shift of 3 in z when placed, else none.
        EXPECT_EQ(mirror->get_loc_matr().get_shift().z, c.placed ? 3 : 0);
    }
}

TEST(Reader3DS, ColoursPercentagesAndMapChunksReadAsTheFormatSays)
{
    // Here the preferred colour 0x0012 comes last, and in the next chunk the preferred 0x0013
    // comes first. Both must win, so the reader can follow neither a first nor a last rule.
    const Chunk word_then_preferred{
        0xA010, "", {{0x0011, Rgb(51, 0, 0), {}}, {0x0012, Rgb(204, 0, 0), {}}}};
    const Chunk preferred_then_float{
        0xA020, "", {{0x0013, Floats({0.25f, 0, 0}), {}}, {0x0010, Floats({0.75f, 0, 0}), {}}}};
    const auto bump = [](std::vector<Chunk> kids) { return Chunk{0xA230, "", kids}; };
    const std::string bytes = File({
        Material("Percent", {word_then_preferred,
                             preferred_then_float,
                             {0xA040, "", {{0x0031, Floats({55.9f}), {}}}}}),
        Material("Bump20", {bump({{0x0030, Word(20), {}}})}),
        Material("Bump21", {bump({{0x0030, Word(21), {}}})}),
        Material("Tenths", {bump({{0xA252, Word(25), {}}})}),
        Material("Tiling", {{0xA200, "", {{0xA350, Word(0x0001), {}}}},
                            {0xA33A, "", {{0xA351, Word(0x0001), {}}}}}),
        {0xFFFF, Str("passed over"), {}},
        Material("Decal", {{0xA082, "", {}}, {0xA200, "", {{0xA351, Word(0x0002), {}}}}}),
        // An unknown child ends the editor section.
        {0x2210, "", {}},
        Material("Never"),
    });
    Reader3DS reader;
    Read(reader, bytes);
    // The six are Percent, both Bumps, Tenths, Tiling and Decal. Decal counts because 0xFFFF is
    // passed over, while Never lies behind the chunk that ends the section.
    ASSERT_EQ(reader.material_count(), 6);
    const MatEntry& percent = *reader.material(0);
    EXPECT_EQ(RGB_Color(percent.m_ambient), RGB_Color(204, 0, 0));
    EXPECT_FLOAT_EQ(percent.m_diffuse.red, 0.25f);
    // The percentage 55.9 is cut to 55, not rounded to 56.
    EXPECT_EQ(percent.m_shininess, 55);
    // The strength jumps: 20 gives 800, but 21 already gives 1000. The value in 0xA252 is simply
    // multiplied by ten, so 25 gives 250.
    EXPECT_EQ(reader.material(1)->m_bump_map.get_strength(), 800);
    EXPECT_EQ(reader.material(2)->m_bump_map.get_strength(), 1000);
    EXPECT_EQ(reader.material(3)->m_bump_map.get_strength(), 250);
    // Both maps hold the word 0x0001; as 0xA350 it also gains bit 0x0010, as 0xA351 it does not.
    EXPECT_EQ(reader.material(4)->m_texture1_map.get_tiling(), 0x0011);
    EXPECT_EQ(reader.material(4)->m_texture2_map.get_tiling(), 0x0001);
    // A decal material's maps do not tile.
    EXPECT_EQ(reader.material(5)->m_texture1_map.get_tiling(), 0x0013);
    EXPECT_EQ(reader.find_material("Never"), Reader3DS::NoMaterial);
}

TEST(Reader3DS, ASpotsShadowMapSizeReachesItsMaskWithinItsBounds)
{
    struct Case
    {
        std::vector<Chunk> shadow;
        int size;
    };
    // A size of -1 stands for the size a newly made spot has. The map size 8 in the second case is
    // not taken over, so that spot keeps its own.
    const Case cases[] = {
        {{{0x4630, "", {}}, {0x4641, Floats({1, 2}) + Word(1024), {}}}, 1024},
        {{{0x4630, "", {}}, {0x4640, Floats({1, 2}) + Words({8, 0, 0}), {}}}, -1},
        {{}, 512},
    };
    for (const Case& c : cases)
    {
        Reader3DS reader;
        Read(reader, File({Light("Spot", {Spot(c.shadow)})}));
        ASSERT_EQ(reader.light_count(), 1);
        UniformLightSource3D& spot = *reader.light(0);
        EXPECT_EQ(spot.getLightType(), UniformLightSource3D::Spot);
        ASSERT_GT(spot.get_shadows().getCount(), 0);
        // A spot made directly supplies the default size, so the test need not spell it out.
        Owned<UniformLightSource3D> plain(new UniformLightSource3D(
            UniformLightSource3D::Spot, Vector3D(), Vector3D(1, 0, 0), RGB_Color(), 1.0));
        EXPECT_EQ(spot.shadowMap(0)->size(), c.size > 0 ? c.size : plain->shadowMap(0)->size());
        // Both cases with shadow chunks contain 0x4630, so a filled list stands for a spot that
        // casts shadows and shows its cone.
        EXPECT_EQ(spot.isShadow(), !c.shadow.empty());
        EXPECT_EQ(spot.get_show_cone(), !c.shadow.empty());
    }
}

TEST(Reader3DS, AttenuationTakesTheOuterRangeReadBeforeIt)
{
    Reader3DS reader;
    // The two lights hold the same chunks in opposite order. For Far the range 50 comes after
    // 0x4625 and is too late to count.
    Read(reader, File({Light("Far", {{0x4625, "", {}}, {0x465A, Floats({50}), {}}}),
                       Light("Near", {{0x465A, Floats({50}), {}}, {0x4625, "", {}}})}));
    ASSERT_EQ(reader.light_count(), 2);
    // This is the largest float written as a double, the radius of a light for which no outer
    // range was known yet.
    EXPECT_EQ(reader.light(0)->getRadius(), 3.4028234663852886e38);
    EXPECT_EQ(reader.light(1)->getRadius(), 50);
}

TEST(Reader3DS, ExclusionsFindMeshesReadAfterTheirLight)
{
    Reader3DS reader;
    Read(reader, File({Material("Red"),
                       Light("Omni", {{0x4654, Str("Box"), {}}, {0x4654, Str("Gone"), {}}}),
                       QuadMesh("Box", "Red")}));
    ASSERT_EQ(reader.light_count(), 1);
    const std::vector<G3D_Object*> excluded = reader.light(0)->get_excluded_objects();
    // "Gone" names no mesh in the file and leaves no entry, not even a null one. The name "Box" is
    // resolved although its mesh follows the light.
    ASSERT_EQ(excluded.size(), 1u);
    EXPECT_EQ(excluded[0], reader.find_mesh("Box"));
}

TEST(Reader3DS, CamerasEndWhereTheirRecordPutsThemAndSpotsMoveTowardsTheirTarget)
{
    Reader3DS reader;
    Read(reader,
         File({Light("Spot", {Spot({})}, Floats({0, 0, 10})),
               {0x4000, Str("Cam"), {{0x4700, Floats({1, 2, 3, 4, 5, 6, 7, 35}), {}}}}}),
         Reader3DS::Everything & ~Reader3DS::Keyframes);
    ASSERT_EQ(reader.camera_count(), 1);
    // The eight floats above are eye, target, roll and lens. A camera built from the same record
    // supplies the expected centre, so the test does not repeat the camera's own arithmetic.
    Camera3DS record;
    record.eye = Vector3D(1, 2, 3);
    record.target = Vector3D(4, 5, 6);
    record.roll = 7;
    record.lens = 35;
    Owned<Camera> made(new Camera(&record));
    const Vector3D c = reader.camera(0)->get_center(), m = made->get_center();
    EXPECT_NEAR(c.x, m.x, 1e-4);
    EXPECT_NEAR(c.y, m.y, 1e-4);
    EXPECT_NEAR(c.z, m.z, 1e-4);
    ASSERT_EQ(reader.light_count(), 1);
    UniformLightSource3D& spot = *reader.light(0);
    // The light stands at z 10 and aims at the origin, so a move towards the target lowers z by
    // the focus distance.
    EXPECT_NEAR(spot.get_center().z, 10 - spot.get_focus_distance(), 1e-4);
}

TEST(Reader3DS, TwoObjectsOfOneNameGiveTwoMeshesAndTheLaterIsFound)
{
    Reader3DS reader;
    Read(reader, File({Material("Red"), QuadMesh("Twin", "Red"), QuadMesh("Twin", "Red")}));
    ASSERT_EQ(reader.mesh_count(), 2);
    EXPECT_STREQ(reader.mesh(0)->get_label(), "Twin");
    EXPECT_STREQ(reader.mesh(1)->get_label(), "Twin");
    // Pointers are compared because the labels are equal and cannot tell the two meshes apart.
    EXPECT_EQ(reader.find_mesh("Twin"), reader.mesh(1));
}

TEST(Reader3DS, WhatCannotBeReadLeavesTheReaderEmpty)
{
    // A path that cannot be opened: nothing read, not even the marks of
    // absence.
    Reader3DS missing("/nonexistent/folder/scene.3ds", Reader3DS::Everything);
    EXPECT_EQ(missing.mesh_count(), 0);
    EXPECT_EQ(missing.m_animation_length, -1);
    EXPECT_EQ(missing.m_current_frame, -1);
    EXPECT_EQ(missing.m_segment_start, -1);
    EXPECT_EQ(missing.m_ambient.red, 0);
    EXPECT_EQ(missing.m_ambient.blue, 0);
    // Not a 3DS file.
    std::string bytes = SceneFile();
    // The identifier is stored low byte first, so this turns 0x4D4D into 0x4D4C.
    bytes[0] = 0x4C;
    Reader3DS other;
    EXPECT_FALSE(other.read(bytes.data(), bytes.size(), Reader3DS::Everything));
    EXPECT_EQ(other.mesh_count() + other.material_count() + other.light_count(), 0);
    // Here the marks of absence are set although the read fails, unlike for the path that cannot
    // be opened, where red stays 0.
    EXPECT_EQ(other.m_ambient.red, -1);
    // A keyframer section where the editor section should be: its first
    // child ends the section at once.
    const std::string swapped =
        Chunk{0x4D4D,
              "",
              {{0x0002, DWord(3), {}},
               {0xB000, "", {{0xB00A, Word(5) + Str("") + DWord(100), {}}, QuadMesh("Box", "")}}}}
            .bytes();
    Reader3DS early;
    // The result is true although no mesh was read, so callers must look at the counts to learn
    // whether anything was found.
    EXPECT_TRUE(early.read(swapped.data(), swapped.size(), Reader3DS::Everything));
    EXPECT_EQ(early.mesh_count(), 0);
}

TEST(Reader3DS, PointsTakeTheImportScale)
{
    const double saved = GSUSInfo::InputScale();
    GSUSInfo::InputScale(2.5);
    Reader3DS reader;
    Read(reader, File({QuadMesh("Box", "")}));
    // Put back before the first ASSERT, which would leave the test on failure and let the scale of
    // 2.5 reach later tests.
    GSUSInfo::InputScale(saved);
    ASSERT_EQ(reader.mesh_count(), 1);
    // The quad's corner lies at x 2 and y 3 in the file, and times 2.5 that gives 5 and 7.5.
    EXPECT_DOUBLE_EQ(reader.mesh(0)->ivector(2).x, 5);
    EXPECT_DOUBLE_EQ(reader.mesh(0)->ivector(2).y, 7.5);
}
} // namespace
