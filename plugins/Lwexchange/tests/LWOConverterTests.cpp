// LightWave objects to meshes and back: the axes and the faces' order,
// layers and their filter, surfaces read after the layers on every layer,
// polygons with bridged holes cut whole and those ear cutting cannot cut
// as fans, counted, surfaces to material entries with their maps (pictures
// found beside the object file) and projections, and meshes written as
// "LWOB" again, every polygon on a surface the file lists.
#include "plugins/Lwexchange/tests/LWMeshTestSupport.h"
#include "plugins/Lwexchange/tests/LWTestSupport.h"

#include "plugins/Lwexchange/LWOConverter.h"
#include "plugins/testsupport/OutsideReaders.h"

#include "plugins/mappers/UVModifierShader.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

using namespace LightWave;
using lwtest::Bytes;
using lwtest::Form;
using lwtest::RecordingFile;

namespace
{
using OwnedMesh = GOwned<Emulated3DSMesh>;

using Face = std::array<long, 3>;

// Checks compare the last part of a picture's path, because reading an object may put a folder
// before the stored name, as the picture test further down shows.
std::string FileName(const GString& path)
{
    return std::filesystem::path(path.c_str()).filename().string();
}

// Each triple keeps the corners in their stored order, so a face turned round is a different
// member: {0, 5, 4} does not match {4, 5, 0}. Two equal faces count once here, so the number of
// faces has to be taken from the mesh.
std::set<Face> Faces(Emulated3DSMesh& mesh)
{
    std::set<Face> faces;
    for (long f = 0; f < mesh.get_faces_count(); ++f)
        faces.insert({mesh.ivertex(f, 0), mesh.ivertex(f, 1), mesh.ivertex(f, 2)});
    return faces;
}

/// A converter whose record is filled by hand, one layer converted.
class Layer : public LWOConverter
{
public:
    /// A box of the extents (10, 8, 6) in application axes (LightWave
    /// (10, 6, 8)), one quad on it per surface name.
    explicit Layer(std::vector<std::string> names = {"Stone"})
    {
        // The points are in LightWave axes and come out as (x, z, y). Points 0 to 3 are the
        // corners of the quad at z = 0; 4 and 5 give the box its depth of 8.
        points = {{0, 0, 0}, {10, 0, 0}, {10, 6, 0}, {0, 6, 0}, {0, 0, 8}, {10, 6, 8}};
        for (size_t i = 0; i < names.size(); ++i)
        {
            surface_names.append(names[i]);
            // Surface numbers in a polygon start at 1, so name i is surface i + 1 and becomes
            // material index i. The quads all use corners 0 to 3, so several names give quads
            // lying on top of one another.
            polygons.push_back({{0, 1, 2, 3}, uint16_t(i + 1), 0});
        }
        // This triangle ties points 4 and 5 into the mesh. It adds one face to what the quads
        // give, on the first surface, and the tests' face counts include it.
        polygons.push_back({{4, 5, 0}, 1, 0});
    }
    // The order matters: end_layer() makes the mesh from the record, so clear_all() may empty the
    // record only afterwards. Passing true to take_object() hands the mesh over to the caller's
    // GOwned. The count in fanned_polygons outlives the clearing, and a test reads it after this
    // call.
    OwnedMesh convert()
    {
        end_layer();
        clear_all();
        return OwnedMesh(take_object(0, true));
    }
};

/// The triangle (0, 0, 0), (1, 3, 2), (0, 1, 0) without a material.
OwnedMesh Triangle()
{
    // These are application axes, unlike the points of Layer. The three coordinates of the second
    // corner differ, so a wrong exchange of axes shows in the written file.
    return lwtest::TriangleMesh(Vector3D(0, 0, 0), Vector3D(1, 3, 2), Vector3D(0, 1, 0));
}

// Fields not set here keep the defaults of LWTexture; a test that needs an axis, a size or a
// disabled texture changes them on the shared pointer before or after listing it.
std::shared_ptr<LWTexture> ImageTexture(int mapping, const char* image)
{
    auto t = std::make_shared<LWTexture>();
    t->mapping = mapping;
    t->image = image;
    return t;
}
} // namespace

TEST(LWObjectConversion, PointsSwapYAndZAndFacesTurnRound)
{
    // Three names make three quads on the same four corners, one a surface, so each of the three
    // surfaces is in use and gets a material entry.
    Layer layer({"A", "B", "C"});
    layer.points[1] = {10, 0, 0};
    // A triangle on surface 3, one naming a point beyond the list.
    layer.polygons.push_back({{0, 1, 4}, 3, 0});
    // Point 99 is beyond the seven points the list ends with. The polygon is dropped whole while
    // its neighbours stay: 3 quads * 2 + the box's triangle + {0, 1, 4} = 8 faces.
    layer.polygons.push_back({{0, 1, 99}, 1, 0});
    // No polygon names this point, number 6, yet it is still expected as vertex 6: vertices keep
    // the numbers of the points, so polygon indices need no translation.
    layer.points.push_back({1, 2, 3});
    OwnedMesh mesh = layer.convert();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->ivector(6), Vector3D(1, 3, 2));
    // Three quads of two triangles each, and the two good triangles.
    ASSERT_EQ(mesh->get_faces_count(), 8);
    const std::set<Face> faces = Faces(*mesh);
    // The quads lie in LightWave's XY plane facing +Z: their triangles
    // cover them facing the application's +Y, the mirror undone by the
    // reversed order.
    double area = 0;
    // For vectors, * is the cross product, whose length is twice the triangle's area; hence the
    // half below. The quad's edges (10, 0, 0) and (10, 0, 6) give y = -60 in the file's order and
    // +60 once the order is reversed. The limit of 4 on the corners keeps the other triangles out
    // of the sum.
    for (long f = 0; f < mesh->get_faces_count(); ++f)
    {
        const Vector3D a = mesh->ivector(f, 0), b = mesh->ivector(f, 1), c = mesh->ivector(f, 2);
        const Vector3D n = (b - a) * (c - a);
        if (n.x == 0 && n.z == 0 &&
            std::max({mesh->ivertex(f, 0), mesh->ivertex(f, 1), mesh->ivertex(f, 2)}) < 4)
        {
            EXPECT_GT(n.y, 0) << f;
            area += n.y / 2;
        }
    }
    // A quad is 10 by 6, so 60, and three of them lie on each other. A lost or doubled triangle
    // would change the sum by 30.
    EXPECT_DOUBLE_EQ(area, 3 * 60.0);
    // The box's triangle {4, 5, 0} read backwards. In the same way {0, 1, 4} becomes {4, 1, 0},
    // which is how the loop below picks it out; its surface 3 is material index 2.
    EXPECT_TRUE(faces.count({0, 5, 4}));
    for (long f = 0; f < mesh->get_faces_count(); ++f)
        if (mesh->ivertex(f, 0) == 4 && mesh->ivertex(f, 2) == 0)
            EXPECT_EQ(mesh->get_material_index(f), 2) << "surface 3";
    // The record holds surface names but no surface definitions, so a name alone is enough to get
    // a material entry.
    EXPECT_EQ(mesh->native_material()->entryCount(), 3);
}

TEST(LWObjectConversion, LayersBecomeMeshesOrTheOneTheFilterNames)
{
    const Bytes points0 = Bytes().vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0);
    const Bytes points1 = Bytes().vec(5, 0, 0).vec(6, 0, 0).vec(5, 1, 0);
    const Bytes triangle = Bytes().id("FACE").u2(3).u2s({0, 1, 2});
    // The fields of a LAYR chunk in file order: number, flags, pivot and name. The number is what
    // the filter is compared with, not the layer's place in the file.
    auto layer = [](unsigned number, float pivot)
    { return Bytes().u2(number).u2(0).vec(pivot, 0, 0).s0("layer"); };
    const std::string file = Form("LWO2", Bytes()
                                              .chunk("TAGS", Bytes().s0("Rock"))
                                              .chunk("LAYR", layer(0, 0))
                                              .chunk("PNTS", points0)
                                              .chunk("POLS", triangle)
                                              .chunk("LAYR", layer(1, 7))
                                              .chunk("PNTS", points1)
                                              .chunk("POLS", triangle));
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("two.lwo");
    mrvtest::WriteText(path, file);
    // Filter 0 picks the layer numbered 0 and does not mean all of them. The second layer has its
    // points at x = 5 and its pivot at x = 7, which tells the two apart in the results.
    const struct
    {
        int filter;
        std::vector<double> first_x, centre_x;
    } cases[] = {{LWOConverter::AllLayers, {0, 5}, {0, 7}}, {1, {5}, {7}}, {0, {0}, {0}}};
    for (const auto& c : cases)
    {
        LWOConverter lwo;
        ASSERT_TRUE(lwo.read_objects(path.c_str(), c.filter));
        std::vector<double> first_x, centre_x;
        for (int i = 0; i < lwo.object_count(); ++i)
        {
            // With false the converter keeps the mesh, so the same index can be asked for again on
            // the next line. The first vertex stays at 5 although the pivot is 7: the pivot sets
            // the centre and does not move the points.
            first_x.push_back(lwo.take_object(i, false)->ivector(0).x);
            centre_x.push_back(lwo.take_object(i, false)->get_center().x);
        }
        EXPECT_EQ(first_x, c.first_x) << "filter " << c.filter;
        // Each layer keeps the pivot it was read under.
        EXPECT_EQ(centre_x, c.centre_x) << "filter " << c.filter;
    }
}

TEST(LWObjectConversion, SurfacesAfterTheLayersColourEveryLayerAndLayersKeepTheirNames)
{
    const Bytes triangle = Bytes().id("FACE").u2(3).u2s({0, 1, 2});
    auto points = [](float x) { return Bytes().vec(x, 0, 0).vec(x + 1, 0, 0).vec(x, 1, 0); };
    auto layer = [](unsigned number, const char* name)
    { return Bytes().u2(number).u2(0).vec(0, 0, 0).s0(name); };
    // A PTAG chunk of kind SURF pairs a polygon with a tag: polygon 0 of the layer before it gets
    // the name at that place in TAGS, counted from 0. Tag 1 is therefore "Leaf".
    auto tagged = [](unsigned tag) { return Bytes().id("SURF").u2(0).u2(tag); };
    auto surface = [](const char* name, float red)
    { return Bytes().s0(name).s0("").sub("COLR", Bytes().vec(red, 0.5f, 0.25f).u2(0)); };
    // As LightWave writes them: the surfaces follow every layer.
    const std::string file = Form("LWO2", Bytes()
                                              .chunk("TAGS", Bytes().s0("Bark").s0("Leaf"))
                                              .chunk("LAYR", layer(0, "Trunk"))
                                              .chunk("PNTS", points(0))
                                              .chunk("POLS", triangle)
                                              .chunk("PTAG", tagged(0))
                                              .chunk("LAYR", layer(1, "Crown"))
                                              .chunk("PNTS", points(5))
                                              .chunk("POLS", triangle)
                                              .chunk("PTAG", tagged(1))
                                              .chunk("SURF", surface("Bark", 0.75f))
                                              .chunk("SURF", surface("Leaf", 0.125f)));
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("tree.lwo");
    mrvtest::WriteText(path, file);
    LWOConverter lwo;
    ASSERT_TRUE(lwo.read_objects(path.c_str(), LWOConverter::AllLayers));
    ASSERT_EQ(lwo.object_count(), 2);
    const struct
    {
        const char* label;
        const char* surface;
        float red;
    } expected[] = {{"Trunk", "Bark", 0.75f}, {"Crown", "Leaf", 0.125f}};
    // Both meshes were complete before the first SURF chunk was read, so their colours must have
    // been filled in later. One entry a mesh means that a layer lists the surface its own polygon
    // uses and not the other layer's.
    for (int i = 0; i < 2; ++i)
    {
        Emulated3DSMesh& mesh = *lwo.take_object(i, false);
        EXPECT_STREQ(mesh.get_label(), expected[i].label);
        ASSERT_EQ(mesh.native_material()->entryCount(), 1) << i;
        const MatEntry& entry = *mesh.native_material()->get_mat_entry(0);
        EXPECT_STREQ(entry.get_name(), expected[i].surface);
        // The tolerance is one step of a colour byte, since 0.75 * 255 = 191.25 has no exact byte.
        EXPECT_NEAR(entry.m_diffuse.red, expected[i].red, 1 / 255.0) << expected[i].label;
        EXPECT_NEAR(entry.m_diffuse.green, 0.5, 1 / 255.0) << expected[i].label;
    }
}

TEST(LWObjectConversion, PolygonsThatEarCuttingCannotCutWholeBecomeFansAndAreCounted)
{
    // A square with a square hole, the hole joined to the rim by a cut
    // whose two sides share their corners (as letters with holes are
    // written), cut into triangles that cover it; a bow tie, and a quad
    // bent out of its plane, cut as fans.
    const struct
    {
        std::vector<LWVector> outline;
        long fans;
        /// The area the triangles cover (0: not looked at).
        double area;
    } cases[] = {
        {{{0, 0, 0},
          {10, 0, 0},
          {10, 10, 0},
          {0, 10, 0},
          {0, 5, 0},
          {3, 5, 0},
          {3, 7, 0},
          {7, 7, 0},
          {7, 3, 0},
          {3, 3, 0},
          {3, 5, 0},
          {0, 5, 0}},
         0,
         84},
        {{{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}, {2, 6, 0}}, 1, 0},
        {{{0, 0, 0}, {4, 0, 0}, {4, 4, 3}, {0, 4, -3}, {-1, 2, 5}}, 1, 0},
    };
    for (const auto& c : cases)
    {
        const auto& outline = c.outline;
        Layer layer;
        layer.points = outline;
        // The box's own quad and triangle have to go, as they name points by number and would
        // otherwise be cut from the new outline's points and counted as well.
        layer.polygons.clear();
        LWPolygon polygon{{}, 1, 0};
        // Corners at the same place keep different numbers. The first outline names (0, 5) and (3,
        // 5) twice, once for each side of the cut, and its 12 corners must stay 12 vertices.
        for (uint32_t i = 0; i < outline.size(); ++i)
            polygon.vertices.push_back(i);
        layer.polygons.push_back(polygon);
        OwnedMesh mesh = layer.convert();
        // A polygon of n corners gives n - 2 triangles whether it is cut or fanned: 12 corners
        // give 10, and 5 give 3.
        ASSERT_TRUE(mesh) << outline.size();
        // Every corner ends in a triangle: none of the polygon is lost.
        EXPECT_EQ(mesh->get_faces_count(), long(outline.size()) - 2) << outline.size();
        std::set<long> corners;
        double area = 0;
        for (long f = 0; f < mesh->get_faces_count(); ++f)
        {
            for (short k = 0; k < 3; ++k)
                corners.insert(mesh->ivertex(f, k));
            const Vector3D a = mesh->ivector(f, 0), b = mesh->ivector(f, 1),
                           d = mesh->ivector(f, 2);
            // Exchanging two axes leaves lengths and areas alone, so the sum can be compared with
            // the outline's: 10 * 10 for the square less 4 * 4 for the hole is 84.
            area += ((b - a) * (d - a)).length() / 2;
        }
        EXPECT_EQ(corners.size(), outline.size()) << outline.size();
        EXPECT_EQ(layer.fanned_polygons, c.fans) << outline.size();
        if (c.area > 0)
            EXPECT_NEAR(area, c.area, 1e-9) << outline.size();
    }
    // A polygon ear cutting cuts is no fan.
    Layer plain;
    // The default box, a quad and a triangle, is the plain case: its conversion must leave the
    // count at 0.
    EXPECT_TRUE(plain.convert());
    EXPECT_EQ(plain.fanned_polygons, 0);
}

TEST(LWObjectConversion, PicturesAreFoundBesideTheObjectFile)
{
    // tree.lwo in Objects/, its pictures named as another system had them.
    mrvtest::ScratchFolder folder;
    const std::filesystem::path root(folder.path());
    std::filesystem::create_directories(root / "Objects");
    std::filesystem::create_directories(root / "Images");
    // The capitals are deliberate: the object file asks for "bark.png", so the match has to ignore
    // case even where the file system does not.
    mrvtest::WriteText((root / "Objects" / "BARK.png").string(), "picture");
    mrvtest::WriteText((root / "Images" / "leaf.png").string(), "picture");
    mrvtest::WriteText((root / "Objects" / "here.png").string(), "picture");
    // The table below keeps a bare pointer into this string, so the string has to live as long as
    // the table.
    const std::string here = (root / "Objects" / "here.png").string();
    // CTEX opens a colour texture and the sub-chunks after it belong to that texture, so it has to
    // come first.
    auto texture = [](const char* image)
    {
        return Bytes()
            .sub("CTEX", Bytes().s0("Planar Image Map"))
            .sub("TFLG", Bytes().u2(1))
            .sub("TIMG", Bytes().s0(image));
    };
    // In order: a full path from another system, of which the file name is found beside the
    // object; a relative path found from the folder above the object's; an existing full path,
    // used as it is; and a picture found nowhere, which keeps its name.
    const struct
    {
        const char* stored;
        std::string found;
    } cases[] = {
        {"C:\\LightWave\\Images\\bark.png", (root / "Objects" / "BARK.png").string()},
        {"Images/leaf.png", (root / "Objects" / ".." / "Images" / "leaf.png").string()},
        {here.c_str(), here},
        {"missing.png", "missing.png"},
    };
    for (const auto& c : cases)
    {
        // In an "LWOB" file a polygon is its corner count, its corners and then its surface,
        // numbered from 1 in the SRFS list. The SURF chunk is matched to that list by the name
        // "Bark".
        const std::string file =
            Form("LWOB", Bytes()
                             .chunk("PNTS", Bytes().vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0))
                             .chunk("SRFS", Bytes().s0("Bark"))
                             .chunk("POLS", Bytes().u2(3).u2s({0, 1, 2}).u2(1))
                             .chunk("SURF", Bytes().s0("Bark").raw(texture(c.stored).str())));
        const std::string path = (root / "Objects" / "tree.lwo").string();
        mrvtest::WriteText(path, file);
        LWOConverter lwo;
        ASSERT_TRUE(lwo.read_objects(path.c_str(), LWOConverter::AllLayers));
        ASSERT_EQ(lwo.object_count(), 1);
        const MatEntry& e = *lwo.take_object(0, false)->native_material()->get_mat_entry(0);
        const std::filesystem::path got(e.m_texture1_map.get_picture_filename().c_str());
        // For a picture that was not found only the name is promised, so its folder is not
        // compared. The others go through weakly_canonical, which resolves the ".." in
        // Objects/../Images.
        if (c.found == "missing.png")
            EXPECT_EQ(got.filename(), "missing.png");
        else
            EXPECT_EQ(std::filesystem::weakly_canonical(got),
                      std::filesystem::weakly_canonical(c.found))
                << c.stored;
    }
}

TEST(LWObjectConversion, SurfaceValuesBecomePercentages)
{
    Layer layer;
    LWSurface s;
    // The name ties these values to the layer's surface "Stone", and so to entry 0.
    s.name = "Stone";
    s.diffuse = 0.8;
    s.luminosity = 1.3;
    s.specular = -0.2;
    s.glossiness = 0.4;
    s.bump = 2.5;
    s.sidedness = 3;
    layer.surfaces.push_back(s);
    OwnedMesh mesh = layer.convert();
    const MatEntry* e = mesh->native_material()->get_mat_entry(0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->get_name(), "Stone");
    // Fractions become whole percentages by adding a half and cutting off: 0.8 gives 80.5, so 80.
    // Luminosity 1.3 stops at 100, while bump 2.5 goes through as 250. The specular value -0.2
    // gives -20 + 0.5 = -19.5, and its sign is gone in the result.
    EXPECT_EQ(e->m_texture2_map.get_strength(), 80);
    EXPECT_EQ(e->get_self_illum_pct(), 100);
    // trunc(-19.5) is -19.
    EXPECT_EQ(e->get_shin2pct(), 19);
    EXPECT_EQ(e->get_shininess(), 40);
    EXPECT_EQ(e->m_bump_map.get_strength(), 250);
    EXPECT_EQ(e->m_two_sided, 1);
}

TEST(LWObjectConversion, TexturesGiveMapParametersAndAProjection)
{
    // Planar scales are the box's extent over the texture's size, in LightWave axes: along X, 8 /
    // 4 = 2 and 6 / 2 = 3; along Z, 10 / 1 = 10 and 6 / 2 = 3. The spherical case takes its wrap
    // amounts 2 and 1 as they are. The directions are in application axes, so LightWave's Y is (0,
    // 0, 1).
    const struct
    {
        int mapping;
        uint16_t axis;
        double wraps[2];
        float us, vs, uo, vo, angle;
        int uv_type;
        Vector3D z_dir;
    } cases[] = {
        {LWTexture::Planar, LWTexture::X, {1, 1}, 2, 3, 0, 0, float(M_PI / 2), 0, {1, 0, 0}},
        {LWTexture::Spherical, LWTexture::Y, {2, 1}, 2, 1, 0, 0, 0, 3, {0, 0, 1}},
        {LWTexture::Planar, LWTexture::Z, {1, 1}, 10, 3, 0, 0, 0, 0, {0, -1, 0}},
    };
    for (const auto& c : cases)
    {
        Layer layer;
        LWSurface s;
        s.name = "Stone";
        auto t = ImageTexture(c.mapping, "rock.png");
        t->axis = c.axis;
        t->size = {1, 2, 4};
        t->center = {1, 2, 3};
        t->width_wrap_amount = c.wraps[0];
        t->height_wrap_amount = c.wraps[1];
        s.textures[LWSurface::Colour] = {t};
        layer.surfaces.push_back(s);
        OwnedMesh mesh = layer.convert();
        const MatEntry& e = *mesh->native_material()->get_mat_entry(0);
        const MAT_MASK& m = e.m_texture1_map;
        EXPECT_EQ(FileName(m.get_picture_filename()), "rock.png");
        EXPECT_FLOAT_EQ(float(m.get_uscale()), c.us) << c.mapping << " " << c.axis;
        EXPECT_FLOAT_EQ(float(m.get_vscale()), c.vs) << c.mapping << " " << c.axis;
        EXPECT_FLOAT_EQ(float(m.get_uoffset()), c.uo);
        EXPECT_FLOAT_EQ(float(m.get_voffset()), c.vo);
        EXPECT_FLOAT_EQ(float(m.get_rotangle()), c.angle);
        // The projection is a child shader of the material entry. g_cast gives null for a child of
        // another type, so the loop goes on to the first UVModifierShader and leaves null if there
        // is none.
        Shader* entry = mesh->native_material()->get_entry(0);
        UVModifierShader* uv = nullptr;
        for (long i = 0; i < entry->getCount() && !uv; ++i)
            uv = g_cast<UVModifierShader>(static_cast<Shader*>(entry->at(i)));
        ASSERT_TRUE(uv) << c.mapping;
        EXPECT_EQ(uv->get_mapping_type(), c.uv_type);
        EXPECT_EQ(uv->get_z_dir(), c.z_dir);
        // The texture's centre (1, 2, 3) goes through the same exchange of Y and Z as the points.
        EXPECT_EQ(uv->get_center(), Vector3D(1, 3, 2));
        EXPECT_FALSE(uv->get_use_st_coord());
        EXPECT_FALSE(uv->get_use_curr_viewport());
    }
}

TEST(LWObjectConversion, TheLastUsableTextureOfAListAndClipChainsThatEnd)
{
    Layer layer;
    LWSurface s;
    s.name = "Stone";
    auto enabled = ImageTexture(LWTexture::Planar, "first.png");
    auto disabled = ImageTexture(LWTexture::Planar, "second.png");
    disabled->enabled = 0;
    // The disabled texture stands last, so taking the end of the list without a look at its flag
    // would give "second.png".
    s.textures[LWSurface::Colour] = {enabled, disabled};
    // A bump texture on clip 1, whose references go 1 -> 2 -> 3 -> 2.
    auto clipped = ImageTexture(LWTexture::Planar, "");
    clipped->image_clip = 1;
    s.textures[LWSurface::Bump] = {clipped};
    layer.clips.resize(3);
    for (uint32_t i = 0; i < 3; ++i)
    {
        layer.clips[i].index = i + 1;
        // Clips are numbered from 1: i = 0 refers to 2, i = 1 to 3 and i = 2 back to 2. Following
        // the references must end all the same, and the picture expected is that of clip 3, the
        // last one reached before the chain returns to clip 2.
        layer.clips[i].xref = i == 2 ? 2 : i + 2;
        layer.clips[i].still = "clip" + std::to_string(i + 1) + ".png";
    }
    layer.surfaces.push_back(s);
    OwnedMesh mesh = layer.convert();
    const MatEntry& e = *mesh->native_material()->get_mat_entry(0);
    EXPECT_EQ(FileName(e.m_texture1_map.get_picture_filename()), "first.png");
    EXPECT_EQ(FileName(e.m_bump_map.get_picture_filename()), "clip3.png");
}

TEST(LWObjectConversion, AUVMapGivesTheBoxItsCoordinates)
{
    // The object comes from the model files and is not built here, so this check stands before the
    // first read.
    LW_REQUIRE_MODELS();
    LWOConverter lwo;
    ASSERT_TRUE(lwo.read_objects(lwtest::Model("LWO/LWO2/boxuv.lwo").c_str(), -1));
    ASSERT_EQ(lwo.object_count(), 1);
    // The reference is good only while lwo lives, as false leaves the mesh with the converter.
    Emulated3DSMesh& mesh = *lwo.take_object(0, false);
    EXPECT_TRUE(mesh.has_parametric_coordinates());
    EXPECT_EQ(
        FileName(mesh.native_material()->get_mat_entry(0)->m_texture1_map.get_picture_filename()),
        "boxuv.png");
}

TEST(LWObjectConversion, MeshesAreWrittenBackWithTheirSurfaces)
{
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("box.lwo");
    OwnedMesh mesh = Triangle();
    // Material index 2 is the third entry, "Leaf", and comes out as surface 3, since the file
    // counts from 1.
    mesh->set_material_index(0, 2);
    auto* material = new EmulatedMaterial3DS();
    mesh->attach_shader(material);
    for (const char* name : {"Bark", "", "Leaf"})
    {
        if (!*name)
        {
            // An entry that is no 3DS material and has no label.
            material->add_material(new Shader());
            continue;
        }
        auto* entry = new MatEntry();
        entry->set_name(name);
        // The surface's colour in the file is taken from the ambient colour: the green read back
        // below is this 0.25.
        entry->m_ambient = GFColor(0.5f, 0.25f, 1.0f);
        material->add_mat_entry(entry);
    }
    // The plain shader counts as entry 1, so "Leaf" is entry 2 and not 1. The same place gives the
    // unnamed entry its surface name, "Material_1".
    material->get_mat_entry(2)->m_texture1_map.set_picture_filename("leaf.png");
    LWOConverter writer;
    writer.scale = 0.5;
    ASSERT_TRUE(writer.write_object(path.c_str(), *mesh));

    RecordingFile read;
    ASSERT_TRUE(read.read_file(path.c_str()));
    const lwtest::SeenLayer& seen = read.seen_layers.back();
    ASSERT_EQ(seen.points.size(), 3u);
    // The corner (1, 3, 2) with Y and Z exchanged is (1, 2, 3), and the scale 0.5 makes it (0.5,
    // 1, 1.5). Its face 0, 1, 2 is written as 2, 1, 0, the reverse of what reading does, so a
    // round trip keeps the facing.
    EXPECT_EQ(seen.points[1], (LWVector{0.5, 1, 1.5}));
    EXPECT_EQ(seen.surface_names, (std::vector<std::string>{"Bark", "Material_1", "Leaf"}));
    ASSERT_EQ(seen.polygons.size(), 1u);
    EXPECT_EQ(seen.polygons[0].vertices, (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_EQ(seen.polygons[0].surface, 3);
    ASSERT_EQ(read.last_surfaces.size(), 3u);
    // Colours go as bytes.
    EXPECT_NEAR(read.last_surfaces[0].green, 0.25, 1 / 255.0);
    // The picture of m_texture1_map goes out as a single texture in the colour list, with planar
    // mapping.
    const auto& colour = read.last_surfaces[2].textures[LWSurface::Colour];
    ASSERT_EQ(colour.size(), 1u);
    EXPECT_EQ(FileName(colour.front()->image.c_str()), "leaf.png");
    EXPECT_EQ(colour.front()->mapping, LWTexture::Planar);

    EXPECT_EQ(exchangetest::LWOBProblems(path), "");

    // Without a material, or with one of no entries: one surface "Default"
    // for every polygon.
    for (bool entries : {false, true})
    {
        SCOPED_TRACE(entries ? "a material without entries" : "no material");
        OwnedMesh bare = Triangle();
        if (entries)
            bare->attach_shader(new EmulatedMaterial3DS());
        // This replaces the file written before at the same path, so what is read next belongs to
        // this round. A polygon has to name a surface from the list, counted from 1, which is why
        // a mesh without entries still needs a name there.
        ASSERT_TRUE(LWOConverter().write_object(path.c_str(), *bare));
        RecordingFile plain;
        ASSERT_TRUE(plain.read_file(path.c_str()));
        EXPECT_EQ(plain.seen_layers.back().surface_names, std::vector<std::string>{"Default"});
        EXPECT_EQ(plain.seen_layers.back().polygons.front().surface, 1);
        EXPECT_EQ(exchangetest::LWOBProblems(path), "");
    }
}
