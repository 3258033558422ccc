// The 3DS reader against files written here chunk by chunk: meshes with
// their materials, mapping coordinates, groups and mesh matrix; materials
// and their maps; lights; cameras; the ambient colour; and damaged files
// (cut short, lengths below a header's or past their parent, counts and
// indices past their arrays), which read as far as they are valid.
#include "scene3d/meshes/3ds/IFile3DS.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/3ds/tests/Chunks3DS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace chunks3ds;

namespace
{
const double kPi3DS = std::acos(-1.0);

void Parse(IFile3DS& file, const std::string& bytes)
{
    file.parse(bytes.data(), bytes.size());
}

void ExpectVector3DS(const Vector3D& a, const Vector3D& b, double tolerance = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(IFile3DS, AFileNotStartingWithTheMainChunkGivesNothing)
{
    std::string bytes = SceneFile();
    bytes[0] = 0x4C;
    IFile3DS file;
    Parse(file, bytes);
    EXPECT_EQ(file.mesh_object_count(), 0);
    EXPECT_EQ(file.material_count(), 0);
    EXPECT_EQ(file.light_source_count(), 0);
    EXPECT_EQ(file.camera_count(), 0);
    EXPECT_EQ(file.ambient().red, -1);
    EXPECT_EQ(file.ambient().green, -1);
    EXPECT_EQ(file.ambient().blue, -1);
}

TEST(IFile3DS, MeshesTakeTheirFacesMappingGroupsAndAClonePerMaterialGroup)
{
    IFile3DS file;
    Parse(file, SceneFile());
    ASSERT_EQ(file.mesh_object_count(), 3);
    ASSERT_EQ(file.material_count(), 3);
    Emulated3DSMesh& box = *file.mesh_object(0);
    EXPECT_STREQ(box.get_label(), "Box");
    ASSERT_EQ(box.get_vertices_count(), 4);
    ASSERT_EQ(box.get_faces_count(), 2);
    ExpectVector3DS(box.get_vertex(2), Vector3D(2, 3, 0));
    EXPECT_EQ(box.ivertex(1, 2), 3);
    // Flags 7: all edges; 3: edge 0 (bit 2) hidden.
    EXPECT_TRUE(box.edge_visible(0, 0) && box.edge_visible(0, 1) && box.edge_visible(0, 2));
    EXPECT_FALSE(box.edge_visible(1, 0));
    EXPECT_TRUE(box.edge_visible(1, 2));
    float s, t;
    box.get_parametric_coordinates(2, s, t);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(t, 1);
    EXPECT_TRUE(box.is_smooth_as3ds());
    EXPECT_EQ(box.get_smooth_group()[1], 2u);
    // Two meshes on one material: each holds a clone of its own, and the
    // reader keeps its entry.
    Emulated3DSMesh& mirror = *file.mesh_object(1);
    MatEntry* first = box.native_material()->get_mat_entry(0);
    MatEntry* second = mirror.native_material()->get_mat_entry(0);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_NE(first, file.material(0));
    EXPECT_STREQ(first->get_name(), "Red");
    EXPECT_EQ(box.get_material_index(0), 0);
    EXPECT_EQ(box.get_material_index(1), 0);
    // A group naming no material of the file leaves its faces without one.
    Emulated3DSMesh& lost = *file.mesh_object(2);
    EXPECT_EQ(lost.get_material_index(0), -1);
    EXPECT_EQ(lost.native_material()->entryCount(), 0);
}

TEST(IFile3DS, AMirroredMeshMatrixIsUndoneAndItsXNegated)
{
    IFile3DS file;
    Parse(file, SceneFile());
    Emulated3DSMesh& box = *file.mesh_object(0);
    Emulated3DSMesh& mirror = *file.mesh_object(1);
    // Without a mesh matrix the points stay as read.
    ExpectVector3DS(box.get_vertex(1), Vector3D(2, 0, 0));
    // (2, 3, 0) through the inverse of (x -> -x, then + (1, 2, 3)) is
    // (-1, 1, -3); the mirror negates x.
    ExpectVector3DS(mirror.get_vertex(2), Vector3D(1, 1, -3));
    ExpectVector3DS(mirror.get_loc_matr().get_shift(), Vector3D(1, 2, 3));
    EXPECT_EQ(mirror.get_keyframer_matrix().elem(0, 0), -1);
}

TEST(IFile3DS, MaterialsAndMapsTakeTheirChunks)
{
    IFile3DS file;
    Parse(file, SceneFile());
    const MatEntry& red = *file.material(0);
    EXPECT_STREQ(red.get_name(), "Red");
    EXPECT_FLOAT_EQ(red.m_diffuse.red, 1);
    EXPECT_FLOAT_EQ(red.m_diffuse.green, 0);
    EXPECT_EQ(red.m_two_sided, 1);
    EXPECT_EQ(red.m_texture1_map.get_strength(), 50);
    EXPECT_TRUE(std::string(red.m_texture1_map.get_picture_filename()).ends_with("bark.tga"));
    EXPECT_NEAR(red.m_texture1_map.get_rotangle(), kPi3DS / 2, 1e-6);
    EXPECT_NEAR(red.m_texture1_map.get_uscale(), 2, 1e-6);
    // Mask strengths below 10 are tenths; others are full.
    EXPECT_EQ(red.m_texture1_mask.get_strength(), 70);
    EXPECT_EQ(red.m_texture2_mask.get_strength(), 100);
    // The inward fall-off turns it negative whichever chunk comes first.
    EXPECT_EQ(file.material(1)->m_xpfall, -40);
    EXPECT_EQ(file.material(2)->m_xpfall, -30);
    EXPECT_EQ(file.material_index("Blue"), 2);
    EXPECT_EQ(file.material_index("Nothing"), -1);
}

TEST(IFile3DS, ColourChunksLongerThanOneColourTakeTheSecond)
{
    struct Case
    {
        const char* name;
        std::vector<Chunk> colours;
        float ambient;
        float diffuse;
    };
    const Chunk a{0x0010, Floats({0.25f, 0, 0}), {}}, b{0x0013, Floats({0.75f, 0, 0}), {}};
    const Chunk c{0x0011, Rgb(51, 0, 0), {}}, d{0x0012, Rgb(204, 0, 0), {}};
    for (const Case& k :
         {Case{"one each", {a, c}, 0.25f, 0.2f}, Case{"two each", {a, b, c, d}, 0.75f, 0.8f}})
    {
        SCOPED_TRACE(k.name);
        const bool two = k.colours.size() == 4;
        std::vector<Chunk> ambient(k.colours.begin(), k.colours.begin() + (two ? 2 : 1));
        std::vector<Chunk> diffuse(k.colours.begin() + (two ? 2 : 1), k.colours.end());
        IFile3DS file;
        Parse(file, File({{0x2100, "", ambient},
                          {0xAFFF, "", {{0xA000, Str("M"), {}}, {0xA020, "", diffuse}}}}));
        EXPECT_FLOAT_EQ(file.ambient().red, k.ambient);
        ASSERT_EQ(file.material_count(), 1);
        EXPECT_FLOAT_EQ(file.material(0)->m_diffuse.red, k.diffuse);
    }
}

TEST(IFile3DS, LightsComeOutAsOmniOrSpotLights)
{
    IFile3DS file;
    Parse(file, SceneFile());
    ASSERT_EQ(file.light_source_count(), 2);
    auto* omni = g_cast<UniformLightSource3D>(file.light_source(0));
    auto* spot = g_cast<UniformLightSource3D>(file.light_source(1));
    ASSERT_TRUE(omni && spot);
    EXPECT_STREQ(omni->get_label(), "Omni");
    EXPECT_EQ(omni->getLightType(), UniformLightSource3D::Point);
    const RGB_Color c = omni->getLightColor();
    EXPECT_EQ(int(c.red), 255);
    EXPECT_EQ(int(c.green), 128);
    EXPECT_EQ(int(c.blue), 0);
    EXPECT_DOUBLE_EQ(omni->getIntensity(), 2.5);
    ExpectVector3DS(omni->get_center(), Vector3D(4, 5, 6));
    EXPECT_EQ(spot->getLightType(), UniformLightSource3D::Spot);
    ExpectVector3DS(spot->get_target(), Vector3D(0, 0, 0));
    EXPECT_NEAR(spot->getHotspot(), 20 * kPi3DS / 180, 1e-6);
    EXPECT_NEAR(spot->getFalloff(), 40 * kPi3DS / 180, 1e-6);
}

TEST(IFile3DS, CamerasWithoutRangesSeeTo1000)
{
    IFile3DS file;
    Parse(file, SceneFile());
    ASSERT_EQ(file.camera_count(), 2);
    const Camera3DS& cam = *file.camera(0);
    EXPECT_STREQ(cam.name, "Cam");
    ExpectVector3DS(cam.eye, Vector3D(1, 2, 3));
    ExpectVector3DS(cam.target, Vector3D(4, 5, 6));
    EXPECT_EQ(cam.roll, 7);
    EXPECT_EQ(cam.lens, 35);
    EXPECT_FALSE(cam.show_cone);
    EXPECT_EQ(cam.far_range, 1000);
    const Camera3DS& ranged = *file.camera(1);
    EXPECT_TRUE(ranged.show_cone);
    EXPECT_EQ(ranged.near_range, 2);
    EXPECT_EQ(ranged.far_range, 500);
}

TEST(IFile3DS, TheImportScaleHoldsForTheParseOnly)
{
    const double saved = GSUSInfo::InputScale();
    // A project being read at half scale when the file comes in.
    GSUSInfo::InputScale(0.5 * GSUSInfo::Scale());
    IFile3DS file;
    Parse(file, SceneFile());
    const double afterwards = GSUSInfo::InputScale();
    GSUSInfo::InputScale(saved * GSUSInfo::Scale());
    EXPECT_DOUBLE_EQ(afterwards, 0.5);
    const double import = GSUSInfo::ImportScale() / GSUSInfo::Scale();
    ExpectVector3DS(file.mesh_object(0)->get_vertex(2), Vector3D(2, 3, 0) * import);
}

TEST(IFile3DS, TakenItemsBelongToTheCaller)
{
    IFile3DS file;
    Parse(file, SceneFile());
    Emulated3DSMesh* mesh = file.mesh_object(0, true);
    G3D_Object* light = file.light_source(1, true);
    EXPECT_EQ(file.mesh_object_count(), 2);
    EXPECT_EQ(file.light_source_count(), 1);
    EXPECT_STREQ(file.mesh_object(0)->get_label(), "Mirror");
    GStreamable::destroy(mesh);
    GStreamable::destroy(light);
}

// The file cut inside every chunk header and just after it, and every
// chunk's length replaced by 0, 5, one byte past its parent or far past the
// end: each reads cleanly, never more than the whole file holds, and what
// it reads stays usable.
TEST(IFile3DS, DamagedFilesReadAsFarAsTheyAreValid)
{
    std::vector<size_t> headers;
    const std::string whole = SceneFile(&headers);
    std::vector<std::string> damaged;
    for (size_t at : headers)
    {
        for (size_t cut : {at + 3, at + 7})
            damaged.push_back(whole.substr(0, std::min(cut, whole.size())));
        uint32_t length;
        std::memcpy(&length, &whole[at + 2], 4);
        for (uint32_t value : {0u, 5u, length + 1, 0xFFFFFFFFu})
        {
            std::string b = whole;
            b.replace(at + 2, 4, DWord(value));
            damaged.push_back(b);
        }
    }
    // Counts and indices past their arrays.
    const auto mesh = [](std::string data) {
        return File({Material("Red"), {0x4000, Str("M"), {{0x4100, "", {{0x4110, data, {}}}}}}});
    };
    damaged.push_back(mesh(Word(0xFFFF) + Floats({1, 2, 3})));
    damaged.push_back(File(
        {{0x4000,
          Str("M"),
          {{0x4100,
            "",
            {{0x4110, Word(3) + Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}), {}},
             {0x4140, Word(900) + Floats({0.5f, 0.5f}), {}},
             {0x4120,
              Word(3) + Words({0, 1, 2, 0, 0, 2, 9, 0, 1, 2, 0, 0}),
              {{0x4130, Str("Red") + Words({40000, 5, 0}), {}}, {0x4150, DWord(1), {}}}}}}}}}));
    const size_t badFace = damaged.size() - 1;
    // Lights whose numbers cannot place them: not numbers, or a spot light
    // standing on its target.
    const float nan = std::nanf("");
    damaged.push_back(File({{0x4000, Str("L"), {{0x4600, Floats({nan, 0, 0}), {}}}}}));
    damaged.push_back(File({{0x4000, Str("L"), {{0x4600, Floats({0, 0, 1}), {}}}}}));
    damaged.push_back(
        File({{0x4000,
               Str("L"),
               {{0x4600, Floats({1, 1, 1}), {{0x4610, Floats({1, 1, 1, 20, 40}), {}}}}}}}));
    for (const std::string& bytes : damaged)
    {
        IFile3DS file;
        Parse(file, bytes);
        ASSERT_LE(file.mesh_object_count(), 3);
        for (int i = 0; i < file.mesh_object_count(); ++i)
        {
            Emulated3DSMesh& m = *file.mesh_object(i);
            for (long f = 0; f < m.get_faces_count(); ++f)
                for (short k = 0; k < 3; ++k)
                {
                    ASSERT_GE(m.ivertex(f, k), 0);
                    ASSERT_LT(m.ivertex(f, k), m.get_vertices_count());
                    (void)m.get_normal(f, k);
                }
        }
    }
    // The face naming vertex 9 ends the faces: the first stays.
    IFile3DS file;
    Parse(file, damaged[badFace]);
    ASSERT_EQ(file.mesh_object_count(), 1);
    EXPECT_EQ(file.mesh_object(0)->get_faces_count(), 1);
}
} // namespace
