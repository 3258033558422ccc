// The OBJ import on small files written here, its options set as a user
// sets them in "OBJ Import": polygons cut by ear cutting or as fans (the
// face count against assimp's), a polygon the ear cutting cannot cut,
// counted, one whose hole a bridge joins to its rim cut whole, names of
// materials and libraries with blanks, flipped faces, the rotation of the
// model and the normals' options, the materials in order of use from the
// library named last or as grey defaults, the labels of one object and of
// one object per group, shared faces, a file without normals, and
// pictures looked for as the library is.
#include "base/GFile.h"
#include "base/GSUSInfo.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "plugins/Objexchange/OBJImport.h"
#include "plugins/Objexchange/tests/AssimpExport.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace OBJExportImport;
namespace fs = std::filesystem;

namespace
{
/// The import with the dialog's answer set by the test instead of a user.
class AnsweredFile : public GOBJFile
{
public:
    std::function<void(GOBJImportDlg&)> answer;
    bool asked = false;
    bool init_import_dialog() override
    {
        asked = true;
        m_dialog.m_groupNames = group_names();
        m_dialog.m_normals = m_hasNormals ? 1 : 0;
        m_dialog.m_textureCoordinates = m_hasTexture ? 1 : 0;
        m_dialog.DisableControls(GOBJImportDlg::Normals, !m_hasNormals);
        m_dialog.DisableControls(GOBJImportDlg::TextureCoordinates, !m_hasTexture);
        m_dialog.m_rotateModel = 0;
        if (answer)
            answer(m_dialog);
        return true;
    }
    long fanned() const { return m_fanned; }
};

using Meshes = std::vector<std::unique_ptr<Emulated3DSMesh>>;

struct OBJImport : ::testing::Test
{
    mrvtest::ScratchFolder folder{"mrv-obj-import-"};
    mrvtest::MessageBoxAnswer boxes{IDNO};

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = folder.file(name);
        mrvtest::WriteText(path, text);
        return path;
    }
    /// Imports the text as `name` with the answer; the meshes made.
    Meshes Import(const std::string& text, std::function<void(GOBJImportDlg&)> answer = {},
                  const std::string& name = "x.obj", GOBJImportDlg* seen = nullptr)
    {
        AnsweredFile file;
        file.answer = std::move(answer);
        Meshes meshes;
        if (file.parse(Write(name, text).c_str()))
            while (Emulated3DSMesh* mesh = file.getMesh(0, true))
                meshes.emplace_back(mesh);
        if (seen)
        {
            seen->m_normals = file.m_dialog.m_normals;
            seen->DisableControls(file.m_dialog.DisableControls(0, true), true);
        }
        return meshes;
    }
};

std::vector<long> Corners(Emulated3DSMesh& mesh)
{
    std::vector<long> corners;
    for (long f = 0; f < mesh.get_faces_count(); ++f)
        for (short k = 0; k < 3; ++k)
            corners.push_back(mesh.ivertex(f, k));
    return corners;
}

const std::string kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
} // namespace

TEST_F(OBJImport, PolygonsAreCutByEarsOrAsFansAndAnUncuttableOneAsAFan)
{
    const std::string quads = kSquare + "v 2 0 0\nv 2 1 0\nf 1 2 3 4\nf 2 5 6 3\n";
    Meshes ears = Import(quads);
    ASSERT_EQ(ears.size(), 1u);
    EXPECT_EQ(ears[0]->get_faces_count(), 4);
    const std::string path = Write("quads.obj", quads);
    ASSERT_TRUE(mrvtest::HaveTool("assimp") || !mrvtest::InContinuousIntegration());
    if (mrvtest::HaveTool("assimp"))
    {
        std::string info;
        ASSERT_TRUE(mrvtest::RunCommand("assimp info " + mrvtest::QuoteArgument(path), &info));
        EXPECT_NE(info.find("Faces:              4"), std::string::npos) << info;
    }
    Meshes fans = Import(quads, [](GOBJImportDlg& o) { o.m_fanOut = 1; });
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(Corners(*fans[0]), (std::vector<long>{0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2}));
    // A polygon crossing itself: an ear, the rest a fan, counted.
    AnsweredFile file;
    ASSERT_TRUE(file.parse(Write("crossed.obj", kSquare + "f 1 3 2 4\nf 1 2 3\n").c_str()));
    GOwned<Emulated3DSMesh> crossed(file.getMesh(0, true));
    ASSERT_TRUE(crossed);
    EXPECT_EQ(Corners(*crossed), (std::vector<long>{2, 1, 3, 0, 2, 3, 0, 1, 2}));
    EXPECT_EQ(file.fanned(), 1);
}

TEST_F(OBJImport, APolygonWithAHoleJoinedByABridgeIsCutWholeUnlessFansAreAskedFor)
{
    // A square of side 10 with a hole of side 4 (area 84), the hole joined
    // to the rim by a bridge of two repeated corners.
    const std::string text = "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv 0 5 0\nv 3 5 0\n"
                             "v 3 7 0\nv 7 7 0\nv 7 3 0\nv 3 3 0\nf 1 2 3 4 5 6 7 8 9 10 6 5\n";
    AnsweredFile file;
    ASSERT_TRUE(file.parse(Write("holed.obj", text).c_str()));
    GOwned<Emulated3DSMesh> cut(file.getMesh(0, true));
    ASSERT_TRUE(cut);
    EXPECT_EQ(file.fanned(), 0);
    double area = 0;
    for (long f = 0; f < cut->get_faces_count(); ++f)
    {
        const Vector3D a = cut->ivector(f, 0), b = cut->ivector(f, 1), c = cut->ivector(f, 2);
        const double signed_area = ((b - a) * (c - a)).z / 2;
        EXPECT_GT(signed_area, 0) << f;
        area += signed_area;
    }
    EXPECT_NEAR(area, 84, 1e-9);
    // "Fan out triangulation" keeps its fan.
    Meshes fans = Import(text, [](GOBJImportDlg& o) { o.m_fanOut = 1; });
    ASSERT_EQ(fans.size(), 1u);
    std::vector<long> fan;
    for (long i = 2; i < 12; ++i)
        fan.insert(fan.end(), {0, i - 1, i});
    std::vector<long> indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 5, 4};
    for (long& k : fan)
        k = indices[size_t(k)];
    EXPECT_EQ(Corners(*fans[0]), fan);
}

TEST_F(OBJImport, NamesOfMaterialsAndTheirLibraryKeepTheirBlanks)
{
    // Two materials whose names share their first word stay two.
    Write("My Materials.mtl", "newmtl Hard Shiny Plastic White\nKd 1 1 1\n"
                              "newmtl Hard Shiny Plastic Black\nKd 0 0 0\n");
    Meshes meshes = Import(kSquare + "mtllib My Materials.mtl\no Toy Box\n"
                                     "usemtl Hard Shiny Plastic White\nf 1 2 3\n"
                                     "usemtl Hard Shiny Plastic Black\nf 1 3 4\n");
    ASSERT_EQ(meshes.size(), 1u);
    EmulatedMaterial3DS* material = meshes[0]->native_material();
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->entryCount(), 2);
    EXPECT_STREQ(material->get_mat_entry(0)->get_name().c_str(), "Hard Shiny Plastic White");
    EXPECT_STREQ(material->get_mat_entry(1)->get_name().c_str(), "Hard Shiny Plastic Black");
    EXPECT_FLOAT_EQ(material->get_mat_entry(0)->m_diffuse.red, 1.0f);
    EXPECT_FLOAT_EQ(material->get_mat_entry(1)->m_diffuse.red, 0.0f);
}

TEST_F(OBJImport, PicturesAreLookedForAsTheLibraryIsWithBackslashesAsFolders)
{
    // The model in obj/, its library in lib/ named by its whole path.
    fs::create_directories(fs::path(folder.path()) / "obj");
    fs::create_directories(fs::path(folder.path()) / "lib" / "textures");
    const std::string written = folder.file("written.tga");
    for (const std::string& picture :
         {written, folder.file("obj/SpiderTex.jpg"), folder.file("lib/textures/bark.tga"),
          folder.file("lib/spec.tga")})
        Write(picture.substr(folder.path().size() + 1), "picture");
    Write("lib/pack.mtl", "newmtl skin\nmap_Kd .\\SpiderTex.jpg\nmap_Ks textures\\bark.tga\n"
                          "map_Ns spec.tga\nbump gone.tga\nnewmtl other\nmap_Kd " +
                              written + "\n");
    Meshes meshes = Import(kSquare + "mtllib " + folder.file("lib/pack.mtl") +
                               "\nusemtl skin\nf 1 2 3\nusemtl other\nf 1 3 4\n",
                           {}, "obj/spider.obj");
    ASSERT_EQ(meshes.size(), 1u);
    EmulatedMaterial3DS* material = meshes[0]->native_material();
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->entryCount(), 2);
    const MatEntry& skin = *material->get_mat_entry(0);
    const auto same = [](const MAT_MASK& map, const std::string& file)
    {
        const std::string found = map.get_picture_filename().c_str();
        std::error_code ec;
        return fs::equivalent(found, file, ec) ? std::string() : found;
    };
    // Beside the model, by the library's path from its own folder and by
    // name beside it; one found nowhere stays as written, one where it is
    // written stays there.
    EXPECT_EQ(same(skin.m_texture1_map, folder.file("obj/SpiderTex.jpg")), "");
    EXPECT_EQ(same(skin.m_specular_map, folder.file("lib/textures/bark.tga")), "");
    EXPECT_EQ(same(skin.m_shininess_map, folder.file("lib/spec.tga")), "");
    EXPECT_STREQ(GFile(skin.m_bump_map.get_picture_filename()).get_name().c_str(), "gone.tga");
    EXPECT_EQ(same(material->get_mat_entry(1)->m_texture1_map, written), "");
}

TEST_F(OBJImport, FlippedFacesTurnTheirTextureAndNormalIndicesWithThem)
{
    const std::string text = kSquare + "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nvn 0 0 2\nvn 0 0 3\n"
                                       "f 1/1/1 2/2/2 3/3/3\n";
    Meshes meshes = Import(text, [](GOBJImportDlg& o) { o.m_flipFaces = 1; });
    ASSERT_EQ(meshes.size(), 1u);
    Emulated3DSMesh& m = *meshes[0];
    EXPECT_EQ(Corners(m), (std::vector<long>{2, 1, 0}));
    EXPECT_EQ(m.itexvert(0, 0), 2);
    EXPECT_EQ(m.itexvert(0, 2), 0);
    // Normal slot 0 is the mesh's own; the file's normal j stands in j + 1.
    EXPECT_EQ(m.get_inormal(0, 0), 3);
    EXPECT_EQ(m.get_inormal(0, 2), 1);
    EXPECT_EQ(m.get_normals_count(), 4);
}

TEST_F(OBJImport, TheModelTurnsAndNormalsAreFlippedAndUnified)
{
    const std::string text = "v 1 2 3\nv 0 0 0\nv 1 0 0\nvn 0 1 0\nvn 0 0 2\nf 1//1 2//2 3//1\n";
    Meshes turned = Import(text, [](GOBJImportDlg& o) { o.m_rotateModel = 1; });
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_EQ(turned[0]->ivector(0), Vector3D(1, -3, 2));
    EXPECT_EQ(turned[0]->get_vnormal(1), Vector3D(0, 0, 1));
    Meshes flipped = Import(text,
                            [](GOBJImportDlg& o)
                            {
                                o.m_unifyNormals = 1;
                                o.m_flipNormals = 1;
                            });
    ASSERT_EQ(flipped.size(), 1u);
    EXPECT_EQ(flipped[0]->ivector(0), Vector3D(1, 2, 3));
    EXPECT_EQ(flipped[0]->get_vnormal(2), Vector3D(0, 0, -1));
}

// Materials in the order of first use; a name in two libraries comes from
// the one named last, a name in none becomes a grey default.
TEST_F(OBJImport, MaterialsComeInOrderOfUseFromTheLibraryNamedLast)
{
    Write("one.mtl", "newmtl b\nKd 1 0 0\nNs 35\n");
    Write("two.mtl", "newmtl b\nKd 0 1 0\nNs 120\nd 0.25\nbump -bm 2 b.tga\nmap_Kd wood.tif\n");
    Meshes meshes = Import(kSquare + "mtllib one.mtl two.mtl\n"
                                     "usemtl b\nf 1 2 3\nusemtl a\nf 1 3 4\nusemtl b\nf 2 3 4\n");
    ASSERT_EQ(meshes.size(), 1u);
    Emulated3DSMesh& m = *meshes[0];
    EXPECT_EQ(m.get_material_index(0), 0);
    EXPECT_EQ(m.get_material_index(1), 1);
    EXPECT_EQ(m.get_material_index(2), 0);
    EmulatedMaterial3DS* material = m.native_material();
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->entryCount(), 2);
    const MatEntry* b = material->get_mat_entry(0);
    const MatEntry* a = material->get_mat_entry(1);
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(b->get_name().c_str(), "b");
    EXPECT_FLOAT_EQ(b->m_diffuse.green, 1.0f);
    EXPECT_EQ(b->get_shininess(), 12);
    EXPECT_EQ(b->get_transparency(), 75);
    EXPECT_EQ(b->m_bump_map.get_strength(), 100);
    EXPECT_STREQ(GFile(b->m_texture1_map.get_picture_filename().c_str()).get_name().c_str(),
                 "wood.tif");
    EXPECT_STREQ(a->get_name().c_str(), "a");
    EXPECT_FLOAT_EQ(a->m_diffuse.red, 0.8f);
    EXPECT_FLOAT_EQ(a->m_ambient.red, 0.2f);
    EXPECT_EQ(a->get_shininess(), 6);
    EXPECT_EQ(a->get_shin2pct(), 100);
    EXPECT_EQ(a->m_bump_map.get_strength(), 50);
}

// One object is labelled with the file's name, one a group with the name
// and the group's; a face of two selected groups is in each of their
// meshes, and once in one object.
TEST_F(OBJImport, LabelsAndSharedFacesFollowTheObjectsMade)
{
    const std::string text = kSquare + "g g\nf 1 2 3\ng g h\nf 1 3 4\ng h\nf 2 3 4\n";
    Meshes whole = Import(text, {}, "b.obj");
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_STREQ(whole[0]->get_label(), "b.obj");
    const auto groups = [](int multiple)
    {
        return [multiple](GOBJImportDlg& o)
        {
            o.m_entireObject = 0;
            o.m_multiple = multiple;
            o.m_selectedGroups = {1, 0};
        };
    };
    Meshes each = Import(text, groups(1), "b.obj");
    ASSERT_EQ(each.size(), 2u);
    EXPECT_STREQ(each[0]->get_label(), "b.obj.h");
    EXPECT_STREQ(each[1]->get_label(), "b.obj.g");
    EXPECT_EQ(each[0]->get_faces_count(), 2);
    EXPECT_EQ(each[1]->get_faces_count(), 2);
    Meshes one = Import(text, groups(0), "b.obj");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->get_faces_count(), 3);
    // No group chosen: nothing.
    EXPECT_TRUE(Import(text,
                       [](GOBJImportDlg& o)
                       {
                           o.m_entireObject = 0;
                           o.m_selectedGroups.clear();
                       })
                    .empty());
}

TEST_F(OBJImport, AFileWithoutNormalsLeavesNormalsUncheckedAndDisabled)
{
    GOBJImportDlg seen(nullptr, nullptr);
    Meshes meshes = Import(kSquare + "vn 0 0 1\nf 1 2 3\n", {}, "x.obj", &seen);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(seen.m_normals, 0);
    EXPECT_NE(seen.DisableControls(0, true) & GOBJImportDlg::Normals, 0u);
    EXPECT_EQ(meshes[0]->get_normals_count(), 0);
}

// A file assimp writes from one of its models: the mesh's box is the one
// assimp reports for the file, and so is its face count.
TEST_F(OBJImport, AnAssimpExportGivesTheBoxAndFacesAssimpReports)
{
    if (const std::string missing = objtest::AssimpMissing(objtest::kAssimpCube); !missing.empty())
        MRV_SKIP_UNLESS_CI(missing);
    const std::string path = folder.file("cube.obj");
    ASSERT_TRUE(objtest::AssimpExport(objtest::kAssimpCube, path));
    std::string info;
    ASSERT_TRUE(mrvtest::RunCommand("assimp info " + mrvtest::QuoteArgument(path), &info));
    double low[3] = {}, high[3] = {};
    int faces = 0;
    const size_t min = info.find("Minimum point"), max = info.find("Maximum point"),
                 count = info.find("Faces:");
    ASSERT_TRUE(min != std::string::npos && max != std::string::npos && count != std::string::npos)
        << info;
    ASSERT_EQ(
        std::sscanf(info.c_str() + min, "Minimum point (%lf %lf %lf)", &low[0], &low[1], &low[2]),
        3);
    ASSERT_EQ(std::sscanf(info.c_str() + max, "Maximum point (%lf %lf %lf)", &high[0], &high[1],
                          &high[2]),
              3);
    ASSERT_EQ(std::sscanf(info.c_str() + count, "Faces: %d", &faces), 1);
    AnsweredFile file;
    ASSERT_TRUE(file.parse(path.c_str()));
    std::unique_ptr<Emulated3DSMesh> mesh(file.getMesh(0, true));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->get_faces_count(), faces);
    Vector3D lo = mesh->ivector(0), hi = lo;
    for (long v = 1; v < mesh->get_vertices_count(); ++v)
    {
        const Vector3D& p = mesh->ivector(v);
        lo = Vector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    const double mine[2][3] = {{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(mine[0][k], low[k], 1e-5) << k;
        EXPECT_NEAR(mine[1][k], high[k], 1e-5) << k;
    }
}
