// The VRML exporter on small scenes: the fixed skeleton in its order, a
// terrain's grid without normals and with its picture named, a 3DS mesh's
// material, a billboard's bitmaps beside the file with their origins, the
// matrices in VRML 1.0's order (read back by a python3 check and by
// tovrmlx3d), file names from labels kept inside the target folder, the
// same bytes from two exports, the files that could not be written listed
// in one message box, and a terrain's top view in its own colours the way
// round a VRML viewer shows it.
#include "app/commands/tests/CommandTestScene.h"
#include "base/GDynamicLinkLibrary.h"
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"
#include "plugins/Vrmlwriter/VrmlConversion.h"
#include "plugins/Vrmlwriter/Vrmlwriter.h"
#include "plugins/Vrmlwriter/vrml/QvLibrary.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/shaders/FogShaders.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
/// A triangle mesh of the unit cube's eight corners, with a material of
/// shininess 35 and no picture.
Emulated3DSMesh* Box(const char* label)
{
    auto* box = new Emulated3DSMesh;
    box->set_vertex_count(8);
    for (long i = 0; i < 8; ++i)
        box->ivector(i) = Vector3D(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    box->set_face_count(2);
    const int faces[2][3] = {{0, 2, 1}, {4, 5, 6}};
    auto* native = new EmulatedMaterial3DS();
    box->attach_shader(native);
    auto* entry = new MatEntry();
    entry->m_name = "Shiny";
    entry->m_diffuse = GFColor(RGB_Color(200, 100, 50));
    entry->m_shininess = 35;
    const int index = native->add_mat_entry(entry);
    for (long f = 0; f < 2; ++f)
    {
        for (short k = 0; k < 3; ++k)
            box->ivertex(f, k, faces[f][k]);
        box->set_material_index(f, short(index));
    }
    box->set_label(label);
    return box;
}

/// A billboard of `count` pictures 64 wide and 100 high.
FlipBoard* Board(const char* label, int count)
{
    TGCollection<MemoryPMSequence::Item> items(count, 1, true);
    for (int i = 0; i < count; ++i)
        items.insert(new MemoryPMSequence::Item(new PixelMap(64, 100), true));
    auto* board = new FlipBoard;
    board->set_picture_location(PixelMapLocation(new MemoryPMSequence(items)));
    board->set_label(label);
    return board;
}

/// The position of `needle` in the text, or npos.
size_t At(const std::string& text, const std::string& needle, size_t from = 0)
{
    return text.find(needle, from);
}

struct VrmlExport : ::testing::Test
{
    scenetest::Tree<G3D_Scene> scene;
    mrvtest::ScratchFolder folder{"mrv-vrml-export-"};
    mrvtest::MessageBoxAnswer boxes{IDOK};

    VrmlExport() { G3D_Object::SetScene(&scene); }
    ~VrmlExport() override { G3D_Object::SetScene(nullptr); }

    /// Exports the objects (given to the scene) into the folder's file.
    std::string Export(const std::vector<G3D_Object*>& objects, const std::string& name = "x.wrl")
    {
        G3D_Object_List list;
        for (G3D_Object* o : objects)
        {
            if (!o->get_owner())
                scene.insert(o);
            list.insert(o);
        }
        Vrmlwriter exporter;
        const std::string file = folder.file(name);
        exporter.export_objects_list(file.c_str(), list);
        return file;
    }
};
} // namespace

TEST_F(VrmlExport, AnEmptyListWritesTheWholeSkeletonInItsOrder)
{
    const std::string text = mrvtest::ReadText(Export({}));
    ASSERT_EQ(text.rfind("#VRML V1.0 ascii\n\n", 0), 0u) << text;
    size_t at = 0;
    for (const char* part :
         {"DEF Root Group", "DEF Types Switch", "DEF Cameras Group", "DEF Lights Group",
          "DEF MeshObjects Group", "DEF Decals Group", "DEF Behaviors Group",
          "DEF QuilletObjects Group", "DEF Scene Separator", "DEF Meshs Group",
          "DEF Quillets Group", "DEF Sprites Group"})
    {
        const size_t next = At(text, part, at);
        EXPECT_NE(next, std::string::npos) << part << " in order\n" << text;
        at = next == std::string::npos ? at : next;
    }
    EXPECT_EQ(At(text, "whichChild"), std::string::npos);
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(VrmlExport, ATestSceneWritesItsNodesAndPicturesAndTheSameBytesTwice)
{
    auto* land = new ZMatrix(2, 0, 0, 10, 10);
    auto* grid = new BilinearMesh(3, 2);
    grid->set_label("Grid");
    Emulated3DSMesh* box = Box("Box");
    FlipBoard* tree = Board("Tree", 3);
    const std::string file = Export({land, grid, box, tree});
    const std::string text = mrvtest::ReadText(file);

    // The bitmaps beside the file, each read by identify.
    ASSERT_TRUE(mrvtest::HaveTool("identify") || !mrvtest::InContinuousIntegration())
        << "identify (ImageMagick) is missing";
    for (const char* bitmap : {"DecTree0000.bmp", "DecTree0001.bmp", "DecTree0002.bmp"})
    {
        SCOPED_TRACE(bitmap);
        ASSERT_TRUE(fs::exists(folder.file(bitmap)));
        if (mrvtest::HaveTool("identify"))
        {
            std::string size;
            mrvtest::RunCommand("identify -format %wx%h " + folder.file(bitmap), &size);
            EXPECT_EQ(size, "64x100");
        }
        EXPECT_NE(At(text, std::string("\"") + bitmap + "\""), std::string::npos);
    }
    EXPECT_NE(At(text, "views_num\t3"), std::string::npos) << text;
    EXPECT_NE(At(text, "x_origin\t[ 32,\t 32,\t 32]"), std::string::npos) << text;
    EXPECT_NE(At(text, "y_origin\t[ 99,\t 99,\t 99]"), std::string::npos) << text;
    EXPECT_NE(At(text, "shininess\t[ 0.35]"), std::string::npos) << text;
    EXPECT_NE(At(text, "DEF MeshGrid Separator"), std::string::npos);
    EXPECT_NE(At(text, "DEF MeshBox Separator"), std::string::npos);
    EXPECT_NE(At(text, "filename\t\"x.jpg\""), std::string::npos) << "the terrain's picture";
    // "USE MeshLand" is the last child of "Scene", after "Sprites".
    const size_t sprites = At(text, "DEF Sprites Group"), use = At(text, "USE MeshLand");
    ASSERT_NE(use, std::string::npos) << text;
    EXPECT_GT(use, sprites);
    EXPECT_EQ(At(text, "Separator", use), std::string::npos) << "nothing after it";
    // The terrain: nu x nv points, 8 (nu - 1)(nv - 1) indices, no normals.
    const size_t landAt = At(text, "DEF MeshLand Separator");
    const size_t landEnd = At(text, "DEF MeshGrid Separator");
    ASSERT_LT(landAt, landEnd);
    const std::string landText = text.substr(landAt, landEnd - landAt);
    EXPECT_EQ(At(landText, "Normal"), std::string::npos);
    EXPECT_EQ(At(landText, "normalIndex"), std::string::npos);

    // Two exports in one run give the same bytes.
    const std::string again = Export({land, grid, box, tree}, "y.wrl");
    std::string second = mrvtest::ReadText(again);
    const size_t jpg = second.find("\"y.jpg\"");
    ASSERT_NE(jpg, std::string::npos);
    second.replace(jpg, 7, "\"x.jpg\"");
    EXPECT_EQ(second, text);
}

TEST_F(VrmlExport, ATerrainOfNuByNvGivesItsPointsAndTwoTrianglesACell)
{
    vrmlexport::Export out;
    auto* land = new ZMatrix(2, 0, 0, 10, 10);
    scene.insert(land);
    QvLibrary::init();
    out.root = vrmlexport::BuildSkeleton();
    out.path = folder.file("t.wrl");
    out.root->ref();
    ASSERT_TRUE(vrmlexport::ExportLand(out, land));
    auto* points = static_cast<QvCoordinate3*>(findNode(out.root, nullptr, "QvCoordinate3"));
    auto* faces = static_cast<QvIndexedFaceSet*>(findNode(out.root, nullptr, "QvIndexedFaceSet"));
    ASSERT_TRUE(points && faces);
    const int nu = land->get_nu(), nv = land->get_nv();
    EXPECT_EQ(points->point.getNum(), nu * nv);
    EXPECT_EQ(faces->coordIndex.getNum(), 8 * (nu - 1) * (nv - 1));
    EXPECT_EQ(faces->textureCoordIndex.getNum(), faces->coordIndex.getNum());
    EXPECT_EQ(findNode(out.root, nullptr, "QvNormal"), nullptr);
    EXPECT_EQ(faces->coordIndex[0], 0);
    EXPECT_EQ(faces->coordIndex[1], nv);
    EXPECT_EQ(faces->coordIndex[2], nv + 1);
    EXPECT_EQ(faces->coordIndex[3], -1);
    out.root->unref();
    EXPECT_TRUE(QvLibrary::finish());
}

TEST_F(VrmlExport, MatricesStandInVrmlOrderSoVerticesLieAtTheirWorldPositions)
{
    if (!mrvtest::HaveTool("python3") && mrvtest::InContinuousIntegration())
        FAIL() << "python3 is missing";
    if (!mrvtest::HaveTool("python3"))
        MRV_SKIP_UNLESS_CI("python3 is missing");
    Emulated3DSMesh* box = Box("Turned");
    box->set_loc_matr(Matrix3D::shift(Vector3D(10, 20, 30)) *
                      Matrix3D::rot(Vector3D(0, 0, 1), M_PI / 2));
    const std::string file = Export({box});
    // VRML 1.0: points are row vectors, p' = p M, the translation in the
    // fourth row.
    const std::string check = folder.file("check.py");
    mrvtest::WriteText(check, R"(import re, sys
text = open(sys.argv[1]).read()
m = [float(v) for v in re.search(r'matrix\s+([-\d.e\s]+)', text).group(1).split()[:16]]
block = re.search(r'point\s+\[([^\]]*)\]', text).group(1)
nums = [float(v) for v in re.findall(r'-?[\d.]+(?:e-?\d+)?', block)]
for i in range(0, len(nums), 3):
    x, y, z = nums[i:i + 3]
    w = [x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c] for c in range(3)]
    print('%.3f %.3f %.3f' % tuple(w))
)");
    std::string out;
    ASSERT_TRUE(mrvtest::RunCommand("python3 " + check + " " + file, &out)) << out;
    std::string expected;
    for (int i = 0; i < 8; ++i)
    {
        // Turned 90 degrees about z: (x, y) -> (-y, x), then moved.
        char line[64];
        std::snprintf(line, sizeof line, "%.3f %.3f %.3f\n", 10.0 - ((i >> 1) & 1), 20.0 + (i & 1),
                      30.0 + ((i >> 2) & 1));
        expected += line;
    }
    EXPECT_EQ(out, expected);
}

TEST_F(VrmlExport, TovrmlxThreeDReadsTheFileWithTheDecalWarningOnly)
{
    const std::string tool = mrvtest::FindTool("tovrmlx3d");
    if (tool.empty() && mrvtest::InContinuousIntegration())
        FAIL() << "tovrmlx3d (view3dscene) is missing";
    if (tool.empty())
        MRV_SKIP_UNLESS_CI("tovrmlx3d (view3dscene) is missing");
    const std::string file = Export({new BilinearMesh(3, 3), Box("Box"), Board("Tree", 1)});
    std::string output;
    DWORD code = 1;
    const std::string errors = folder.file("errors.txt");
    ASSERT_TRUE(mrvtest::RunProgram(
        mrvtest::QuoteArgument(tool) + " " + mrvtest::QuoteArgument(file), &output, &code, errors));
    EXPECT_EQ(code, 0u);
    const std::string warnings = mrvtest::ReadText(errors);
    EXPECT_NE(warnings.find("Decal"), std::string::npos) << warnings;
    std::string others;
    for (size_t start = 0; start < warnings.size();)
    {
        const size_t end = warnings.find('\n', start);
        const std::string line = warnings.substr(start, end - start);
        if (!line.empty() && line.find("Decal") == std::string::npos)
            others += line + "\n";
        start = end == std::string::npos ? warnings.size() : end + 1;
    }
    EXPECT_EQ(others, "");
    EXPECT_NE(output.find("IndexedFaceSet"), std::string::npos);
}

TEST_F(VrmlExport, LabelsMakeNoFileOutsideTheTargetFolderAndEachTerrainGetsItsPicture)
{
    fs::create_directories(folder.file("out"));
    auto* a = new ZMatrix(2, 0, 0, 10, 10);
    a->set_label("a/b");
    auto* b = new ZMatrix(2, 0, 0, 10, 10);
    const std::string file = Export({Board("../evil", 1), a, b}, "out/x.wrl");
    const std::string text = mrvtest::ReadText(file);
    EXPECT_FALSE(fs::exists(folder.file("evil0000.bmp")));
    EXPECT_FALSE(fs::exists(folder.file("Dec..")));
    // "Dec../evil": its separator became '_', and the name's extension
    // "._evil" went before the index was appended.
    EXPECT_TRUE(fs::exists(folder.file("out/Dec.0000.bmp"))) << text;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_TRUE(entry.path().filename() == "out") << entry.path();
    // Two terrains, two pictures.
    EXPECT_NE(At(text, "\"x.jpg\""), std::string::npos);
    EXPECT_NE(At(text, "\"x_1.jpg\""), std::string::npos) << text;
}

TEST_F(VrmlExport, PicturesThatCannotBeWrittenAreListedInOneMessageBox)
{
    // No view port renders here, so the terrain's top view is not made.
    Export({new ZMatrix(2, 0, 0, 10, 10), new ZMatrix(2, 0, 0, 10, 10)});
    const auto texts = boxes.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("These files could not be written:"), std::string::npos);
    EXPECT_NE(texts[0].find("x.jpg"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("x_1.jpg"), std::string::npos) << texts[0];
}

/// A scene document whose view-port frames render.
using VrmlExportRendering = commandtest::SceneFixture;

namespace
{
const RGB_Color kCornerRed(220, 60, 40), kRestBlue(40, 60, 220);

/// A gently sloped terrain of 40 x 40 painted as the program paints one:
/// the quarter of small x and small y red, the rest blue.
ZMatrix* PaintedTerrain()
{
    auto* land = new ZMatrix(2, 0, 0, 10, 10);
    for (unsigned short i = 0; i < 5; ++i)
        for (unsigned short j = 0; j < 5; ++j)
            (*land)[i][j] = float(i);
    land->attach(new MeshShader("Areas"));
    auto* behaviour = new MeshAreaBehaviour;
    land->attach_behaviour(behaviour);
    const std::vector<Vector2D> corner{{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}};
    const std::vector<Vector2D> rest{{0.5, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5}, {0.5, 0.5}};
    for (const auto& [outline, colour] :
         {std::pair{corner, kCornerRed}, std::pair{rest, kRestBlue}})
    {
        auto* contents = new FloraContents("Paint");
        contents->add_shader(new PhongPhotometricShader);
        contents->add_shader(new ConstantColorShader(colour));
        auto* region = new Polyangle(RGB_Color(255, 255, 255), 0);
        for (const Vector2D& p : outline)
            region->add_point_data(p);
        behaviour->get_areas()->insert_area(new Area(contents, region));
    }
    return land;
}

/// The colour of a pixel of a picture as ImageMagick reads it.
RGB_Color PixelOf(const std::string& picture, int x, int y)
{
    const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}.";
    const std::string said =
        mrvtest::IdentifyPicture(picture, "%[fx:round(255*" + at + "r)] %[fx:round(255*" + at +
                                              "g)] %[fx:round(255*" + at + "b)]");
    int r = -1, g = -1, b = -1;
    std::sscanf(said.c_str(), "%d %d %d", &r, &g, &b);
    return RGB_Color(uint8_t(r), uint8_t(g), uint8_t(b));
}

::testing::AssertionResult Near(const RGB_Color& seen, const RGB_Color& expected, int tolerance)
{
    const int d =
        std::max({std::abs(seen.red - expected.red), std::abs(seen.green - expected.green),
                  std::abs(seen.blue - expected.blue)});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << int(seen.red) << ", " << int(seen.green) << ", " << int(seen.blue)
           << ") is not (" << int(expected.red) << ", " << int(expected.green) << ", "
           << int(expected.blue) << ")";
}

/// Points inside the quarters of a picture, clear of the seams: the
/// columns of the left and right quarters, the rows of the bottom and top.
struct Quarters
{
    int left, right, bottom, top;
};
} // namespace

// The top view shows the terrain's own colours, without the scene's fog,
// with its first grid row at the picture's bottom as a VRML texture wants;
// view3dscene, showing the file from above, sees the red quarter at small x
// and small y.
TEST_F(VrmlExportRendering, ATerrainWithoutTextureGetsItsTopViewAsATextureBesideTheFile)
{
    static GDynamicLinkLibrary codec(mrvtest::InProgramFolder("Jpegcodec.mxi").c_str());
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(mrvtest::HaveTool("identify") || !mrvtest::InContinuousIntegration())
        << "identify (ImageMagick) is missing";
    if (!mrvtest::HaveTool("identify"))
        MRV_SKIP_UNLESS_CI("identify (ImageMagick) is missing");
    mrvtest::ScratchFolder folder{"mrv-vrml-render-"};
    mrvtest::MessageBoxAnswer boxes{IDOK};
    ZMatrix* land = PaintedTerrain();
    doc->insert(land);
    G3D_Object* root = G3D_Object::Scene();
    ASSERT_NE(root, nullptr);
    root->set_loc_matr(Matrix3D::shift(Vector3D(1, 2, 3)));
    const Matrix3D rootBefore = root->get_loc_matr();
    const bool phongBefore = PhongPhotometricShader::Enabled();
    G3D_Object_List list;
    list.insert(land);
    // A thick white fog, which is the viewer's business and not the texture's.
    auto* fog = new FogShader(5.0, 5000.0, GFColor(1.0f, 1.0f, 1.0f));
    Shader::InsertGlobalShader(fog);
    Vrmlwriter exporter;
    const std::string file = folder.file("x.wrl");
    exporter.export_objects_list(file.c_str(), list);
    Shader::RemoveGlobalShader(fog);
    GStreamable::destroy(fog);
    EXPECT_TRUE(boxes.texts().empty()) << (boxes.texts().empty() ? "" : boxes.texts()[0]);
    // The scene root's matrix and the Phong switch are given back.
    EXPECT_TRUE(root->get_loc_matr() == rootBefore);
    EXPECT_EQ(PhongPhotometricShader::Enabled(), phongBefore);

    const std::string picture = folder.file("x.jpg");
    ASSERT_EQ(mrvtest::IdentifyPicture(picture), "128 128");
    // The bottom left quarter is red.
    const Quarters q{32, 96, 96, 32};
    EXPECT_TRUE(Near(PixelOf(picture, q.left, q.bottom), kCornerRed, 8));
    for (const auto& [x, y] : {std::pair{q.left, q.top}, {q.right, q.top}, {q.right, q.bottom}})
        EXPECT_TRUE(Near(PixelOf(picture, x, y), kRestBlue, 8)) << x << ", " << y;

    // view3dscene's default view of the file looks down the z axis, x to
    // the right and y up.
    const std::string viewer = mrvtest::FindTool("view3dscene");
    ASSERT_TRUE(!viewer.empty() || !mrvtest::InContinuousIntegration()) << "view3dscene is missing";
    if (viewer.empty())
        return;
    mrvtest::XServer x{"320x240x24"};
    ASSERT_TRUE(x.skip.empty() || !mrvtest::InContinuousIntegration()) << x.skip;
    if (!x.skip.empty())
        return;
    const std::string shot = folder.file("shot.png");
    HANDLE shown =
        mrvtest::Spawn({viewer, file, "--geometry", "200x200", "--screenshot", "0", shot}, x.env,
                       x.devnull, x.devnull, x.devnull);
    ASSERT_NE(shown, nullptr);
    const bool ended = WaitForSingleObject(shown, 120000) == WAIT_OBJECT_0;
    mrvtest::Stop(shown);
    ASSERT_TRUE(ended && fs::exists(shot)) << "view3dscene made no screenshot";
    // The terrain's box on the dark background.
    int w = 0, h = 0, left = 0, top = 0;
    ASSERT_EQ(std::sscanf(mrvtest::IdentifyPicture(shot, "%@").c_str(), "%dx%d+%d+%d", &w, &h,
                          &left, &top),
              4);
    ASSERT_GT(w, 40);
    ASSERT_GT(h, 40);
    const Quarters s{left + w / 4, left + 3 * w / 4, top + 3 * h / 4, top + h / 4};
    const auto reddish = [](const RGB_Color& c) { return c.red > 2 * c.blue; };
    const auto bluish = [](const RGB_Color& c) { return c.blue > 2 * c.red; };
    EXPECT_TRUE(reddish(PixelOf(shot, s.left, s.bottom)));
    for (const auto& [x, y] : {std::pair{s.left, s.top}, {s.right, s.top}, {s.right, s.bottom}})
        EXPECT_TRUE(bluish(PixelOf(shot, x, y))) << x << ", " << y;
}
