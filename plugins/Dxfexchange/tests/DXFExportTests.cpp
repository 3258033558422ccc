// The DXF writer: a flat grid's polyface numbers, closed and open lines,
// "Noname" layers across exports, labels made layer names of the version
// written, a terrain as the meshes the builder
// makes of it, files ezdxf reads and audits and assimp counts as we do,
// our reader reading them back at their global positions, each face's
// colour number written and read back, and a mesh too large for one
// polyface split into three.
#include "platform/program/TestSupport.h"
#include "plugins/Dxfexchange/DXFReader.h"
#include "plugins/Dxfexchange/DXFWriter.h"
#include "plugins/Dxfexchange/tests/DxfTools.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/GCreating3DSMeshRenderer.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace DXFExportImportModule;

namespace
{
using Groups = std::vector<std::pair<int, std::string>>;

// Exports small scenes built by the helpers below and checks the text written, mostly as a flat
// list of group code and value pairs, which this function makes by reading two lines at a time.
// Values then picks one code out of the entities of one name, in file order and across all such
// entities, so expected lists run on from one polyline to the next. Further checks hand the file
// to ezdxf, to assimp and to the plug-in's own reader. A scene's objects must outlive the export,
// and the writer must be closed before its file is read.
Groups ReadGroups(const std::string& path)
{
    std::istringstream in(mrvtest::ReadText(path));
    Groups groups;
    for (std::string code, value; std::getline(in, code) && std::getline(in, value);)
        groups.emplace_back(std::stoi(code), value);
    return groups;
}

/// The values of the groups of this code after each entity of this name.
std::vector<std::string> Values(const Groups& groups, const char* entity, int code)
{
    std::vector<std::string> values;
    bool inside = false;
    for (const auto& [c, v] : groups)
    {
        // A group of code 0 starts the next entity and so ends the one before. Its own value is
        // only compared, which is why asking for code 0 gives an empty list.
        if (c == 0)
            inside = v == entity;
        else if (inside && c == code)
            values.push_back(v);
    }
    return values;
}

/// The objects of the test, destroyed with it.
struct Scene
{
    G3D_Object_List objects;
    // Being a destructor, this also runs when an ASSERT leaves the test early.
    ~Scene()
    {
        for (long i = 0; i < objects.getCount(); ++i)
            GStreamable::destroy(objects.at(i));
    }
    // Returns the object's own type, so that a test can go on to set what only a BilinearMesh or
    // an Emulated3DSMesh has.
    template <class T> T* add(T* object)
    {
        objects.insert(object);
        return object;
    }
};

// Vertex (u, v) lies at x = u, y = v, so nu x nv vertices make (nu - 1) * (nv - 1) quads of two
// triangles each. The triangles are collected once all vertices are in place.
BilinearMesh* FlatGrid(long nu, long nv)
{
    auto* grid = new BilinearMesh((unsigned short)nu, (unsigned short)nv);
    for (long u = 0; u < nu; ++u)
        for (long v = 0; v < nv; ++v)
            grid->set_vertex((unsigned short)u, (unsigned short)v,
                             Vector3D(double(u), double(v), 0));
    grid->collect_triangles();
    return grid;
}

// Three points in the plane z = 0, with the first not repeated at the end: closing is told by the
// flag alone. A null label leaves the line without one.
ProjectableBrokenLine3D* Line(bool closed, const char* label)
{
    auto* line = new ProjectableBrokenLine3D(0);
    for (const Vector3D& p : {Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(1, 2, 0)})
        line->insert_last(p);
    line->set_closed(closed);
    if (label)
        line->set_label(label);
    return line;
}

/// Separate triangles, three vertices each.
Emulated3DSMesh* Triangles(long faces, const char* label)
{
    auto* mesh = new Emulated3DSMesh;
    mesh->set_label(label);
    mesh->set_vertex_count(3 * faces);
    mesh->set_face_count(faces);
    for (long f = 0; f < faces; ++f)
        for (short k = 0; k < 3; ++k)
        {
            // Neighbouring triangles touch at corners but do not share vertices: corner 1 of face
            // 0 and corner 0 of face 1 both lie at (1, 0), as vertices 1 and 3.
            mesh->ivector(3 * f + k) =
                Vector3D(double(f % 100) + (k == 1), double(f / 100) + (k == 2), 0);
            mesh->ivertex(f, k, 3 * f + k);
            mesh->edge_visible(f, k, true);
        }
    return mesh;
}

/// A grid of columns x rows quads cut into triangles sharing vertices.
Emulated3DSMesh* Strips(long columns, long rows, const char* label)
{
    auto* mesh = new Emulated3DSMesh;
    mesh->set_label(label);
    mesh->set_vertex_count((columns + 1) * (rows + 1));
    // Vertices are numbered row by row, columns + 1 to a row: with 250 columns vertex 252 is at
    // (1, 1).
    for (long v = 0; v < mesh->get_vertices_count(); ++v)
        mesh->ivector(v) = Vector3D(double(v % (columns + 1)), double(v / (columns + 1)), 0);
    mesh->set_face_count(2 * columns * rows);
    long f = 0;
    for (long r = 0; r < rows; ++r)
        for (long c = 0; c < columns; ++c)
        {
            // a is the quad's lower left corner and b the one above it. For the first quad of 250
            // columns a = 0 and b = 251, which gives the triangles 0, 1, 252 and 0, 252, 251, both
            // turning the same way round.
            const long a = r * (columns + 1) + c, b = a + columns + 1;
            const long corners[2][3] = {{a, a + 1, b + 1}, {a, b + 1, b}};
            for (const auto& t : corners)
            {
                for (short k = 0; k < 3; ++k)
                {
                    mesh->ivertex(f, k, t[k]);
                    mesh->edge_visible(f, k, true);
                }
                ++f;
            }
        }
    return mesh;
}

// Each test gets a fixture, and with it a scratch folder, of its own. Write runs a whole export
// there and gives back the path.
struct DXFExport : ::testing::Test
{
    mrvtest::ScratchFolder folder{"mrv-dxf-export-"};

    std::string Write(const G3D_Object_List& objects, const std::string& name = "out.dxf")
    {
        const std::string path = folder.file(name);
        DXFWriter writer;
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and so cannot
        // stand in a function that returns a string.
        EXPECT_TRUE(writer.open(path.c_str()));
        WriteObjects(writer, objects);
        // Closing writes the section's end and "EOF"; the callers read the file straight after.
        writer.close();
        return path;
    }
};
} // namespace

TEST_F(DXFExport, AFlatGridIsOnePolyfaceWithTheDiagonalsHidden)
{
    Scene scene;
    scene.add(FlatGrid(2, 2))->set_label("Grid");
    const Groups groups = ReadGroups(Write(scene.objects));
    // On a POLYLINE the codes 71 and 72 count the vertices and the faces; on a VERTEX they are the
    // first two corner indices of a face.
    EXPECT_EQ(Values(groups, "POLYLINE", 71), std::vector<std::string>{"4"});
    EXPECT_EQ(Values(groups, "POLYLINE", 72), std::vector<std::string>{"2"});
    EXPECT_EQ(Values(groups, "POLYLINE", 8), std::vector<std::string>{"Grid"});
    const std::vector<std::string> flags = Values(groups, "VERTEX", 70);
    // The four positions come first, flagged 192 (128 + 64), then the two face records, flagged
    // 128.
    EXPECT_EQ(flags, (std::vector<std::string>{"192", "192", "192", "192", "128", "128"}));
    // Read downwards, the faces are 1, 3, -4 and -1, 4, 2. Indices count from 1, and a minus sign
    // hides the edge starting at that corner: 4 to 1 in the first face and 1 to 4 in the second,
    // which is the shared diagonal.
    EXPECT_EQ(Values(groups, "VERTEX", 71), (std::vector<std::string>{"1", "-1"}));
    EXPECT_EQ(Values(groups, "VERTEX", 72), (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(Values(groups, "VERTEX", 73), (std::vector<std::string>{"-4", "2"}));
    EXPECT_EQ(groups.front(), (std::pair<int, std::string>(0, "SECTION")));
    EXPECT_EQ(groups.back(), (std::pair<int, std::string>(0, "EOF")));
}

TEST_F(DXFExport, LinesCarryTheirClosingFlagAndUnlabelledObjectsNumberedNonameLayers)
{
    Scene scene;
    scene.add(Line(true, "Closed"));
    scene.add(Line(false, "Open"));
    scene.add(Triangles(1, nullptr));
    scene.add(Triangles(1, nullptr));
    const Groups groups = ReadGroups(Write(scene.objects));
    // 8 marks a 3D polyline and 1 a closed one, so the closed line has 9. 64 marks a polyface
    // mesh.
    EXPECT_EQ(Values(groups, "POLYLINE", 70), (std::vector<std::string>{"9", "8", "64", "64"}));
    const std::vector<std::string> layers = Values(groups, "POLYLINE", 8);
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0], "Closed");
    // The name has to start with "Noname" before the number is cut off behind those six letters.
    ASSERT_EQ(layers[2].rfind("Noname", 0), 0u);
    // The starting number depends on the exports made earlier in the same process, so the test
    // takes it from the file and compares the later ones with it.
    const int first = std::stoi(layers[2].substr(6));
    EXPECT_EQ(layers[3], "Noname" + std::to_string(first + 1));
    const std::vector<std::string> flags = Values(groups, "VERTEX", 70);
    EXPECT_EQ(std::vector<std::string>(flags.begin(), flags.begin() + 6),
              std::vector<std::string>(6, "32"));
    // The numbers go on in the next export of the run.
    Scene again;
    again.add(Triangles(1, nullptr));
    // The first export used up two numbers, so the single object of this one gets the third.
    EXPECT_EQ(Values(ReadGroups(Write(again.objects, "again.dxf")), "POLYLINE", 8),
              std::vector<std::string>{"Noname" + std::to_string(first + 2)});
}

TEST_F(DXFExport, LayerNamesAreThoseTheVersionWrittenTakesKeptApartAndListed)
{
    // Each label and the layer it gets; labels that become one name (in
    // any letter case) are kept apart, and two objects of one label share
    // their layer.
    const std::string longest(31, 'L');
    // A character the version does not take becomes an underscore. "A_B" is valid but differs from
    // "a_b" only in case, and "a_b_1" is taken as well, so it ends as "A_B_2". Names stop at 31
    // characters: the second long label is cut to 29 so that "_1" still fits.
    const std::vector<std::pair<std::string, std::string>> labels = {
        {"Spruce Tree #1", "Spruce_Tree__1"},
        {"a*b", "a_b"},
        {"a b", "a_b_1"},
        {"A_B", "A_B_2"},
        {"Good-Name$_1", "Good-Name$_1"},
        {longest + "xyz", longest},
        {longest + "uvw", std::string(29, 'L') + "_1"},
        {"Good-Name$_1", "Good-Name$_1"},
    };
    Scene scene;
    // One triangle for each label gives one POLYLINE for each, so the layers in the file line up
    // with the table.
    for (const auto& [label, layer] : labels)
        scene.add(Triangles(1, label.c_str()));
    const std::string path = folder.file("names.dxf");
    DXFWriter writer;
    ASSERT_TRUE(writer.open(path.c_str()));
    // Calls the writer directly, since the fixture's Write drops the list of renamed labels that
    // is checked here.
    const auto renamed = WriteObjects(writer, scene.objects);
    writer.close();
    std::vector<std::string> wanted, changed;
    for (const auto& [label, layer] : labels)
    {
        wanted.push_back(layer);
        // The expected list holds a label only if its layer differs, once, in the order of first
        // appearance. Six of the eight entries qualify; "Good-Name$_1" is in the table twice and
        // changed neither time.
        if (label != layer &&
            std::find(changed.begin(), changed.end(), label + " " + layer) == changed.end())
            changed.push_back(label + " " + layer);
    }
    EXPECT_EQ(Values(ReadGroups(path), "POLYLINE", 8), wanted);
    std::vector<std::string> told;
    for (const auto& [label, layer] : renamed)
        told.push_back(label + " " + layer);
    EXPECT_EQ(told, changed);

    // The checks that need no outside tool come first, so they have run even where ezdxf is
    // missing.
    const std::string missing = dxftest::EzdxfMissing();
    if (!missing.empty())
        MRV_SKIP_UNLESS_CI(missing);
    std::string seen;
    ASSERT_TRUE(dxftest::Ezdxf(folder,
                               "from ezdxf.lldxf import validator\n"
                               "doc = ezdxf.readfile(path('names.dxf'))\n"
                               "layers = [e.dxf.layer for e in doc.modelspace()]\n"
                               "print(doc.dxfversion, len(doc.audit().errors), len(layers),\n"
                               "      all(validator.is_valid_layer_name(n) for n in layers))\n",
                               &seen))
        << seen;
    // The script prints the version, the audit's errors, the number of entities and whether ezdxf
    // takes all the layer names, here "AC1009 0 8 True".
    EXPECT_EQ(seen, "AC1009 0 " + std::to_string(labels.size()) + " True\n");
}

TEST_F(DXFExport, ATerrainIsWrittenAsTheMeshesTheBuilderMakesOfIt)
{
    Scene scene;
    scene.add(new ZMatrix(2, 0, 0, 10, 10))->set_label("Land");
    long built = 0;
    {
        // The expected number comes from running the mesh-collecting renderer on the terrain
        // directly, in a scope of its own that ends before the export.
        GCreating3DSMeshRenderer builder(true);
        builder.setEvaluator(nullptr, true);
        builder.put_object(*scene.objects.at(0));
        for (int i = 0; i < builder.meshes_count(); ++i)
            built += builder.mesh_at(i)->get_faces_count();
    }
    // If the builder made nothing, an export of nothing would satisfy the comparison below.
    ASSERT_GT(built, 0);
    const Groups groups = ReadGroups(Write(scene.objects));
    long written = 0;
    // The terrain may come out as several polyfaces, so their face counts are added up.
    for (const std::string& count : Values(groups, "POLYLINE", 72))
        written += std::stol(count);
    EXPECT_EQ(written, built);
    // The layer is repeated on the vertex and face records, and these are checked here, not just
    // the head of the polyline.
    for (const std::string& layer : Values(groups, "VERTEX", 8))
        EXPECT_EQ(layer, "Land");
}

TEST_F(DXFExport, OutsideToolsReadWhatIsWrittenAndOurReaderFindsItAtItsGlobalPlace)
{
    Scene scene;
    BilinearMesh* grid = scene.add(FlatGrid(3, 4));
    grid->set_label("Grid");
    // The grid's own points stay at z = 0; only its matrix moves it. The file must hold the moved
    // points, as the check on vertex 11 below shows.
    grid->set_loc_matr(Matrix3D::shift(Vector3D(100, 0, 5)));
    scene.add(Triangles(3, "Mesh"));
    // assimp takes a line's segments for faces: the meshes go alone to the
    // outside tools.
    const std::string meshes = Write(scene.objects, "meshes.dxf");
    scene.add(Line(true, "Path"));
    const std::string path = Write(scene.objects);
    // The 3 x 4 grid has 2 * 3 quads of two triangles, 12 in all, and the mesh adds 3, so both
    // outside tools must count 15.
    const long ours = 2 * 2 * 3 + 3;

    const std::string missing = dxftest::EzdxfMissing();
    if (!missing.empty())
        MRV_SKIP_UNLESS_CI(missing);
    std::string audit;
    ASSERT_TRUE(dxftest::Ezdxf(folder,
                               "doc = ezdxf.readfile(path('meshes.dxf'))\n"
                               "auditor = doc.audit()\n"
                               "faces = sum(len(list(e.faces())) for e in doc.modelspace() "
                               "if e.dxftype() == 'POLYLINE' and e.is_poly_face_mesh)\n"
                               "print(len(auditor.errors), faces)\n",
                               &audit))
        << audit;
    EXPECT_EQ(audit, "0 " + std::to_string(ours) + "\n");
    if (!mrvtest::HaveTool("assimp"))
        MRV_SKIP_UNLESS_CI("assimp is missing");
    EXPECT_EQ(dxftest::AssimpFaces(meshes), ours);

    DXFReader reader;
    ASSERT_TRUE(reader.read_file(path.c_str()));
    // The records come back in the order written: the grid, the mesh, then the line. The number is
    // asserted because they are indexed next.
    ASSERT_EQ(reader.records().size(), 3u);
    const DXFEntityRecord& back = *reader.records()[0];
    EXPECT_EQ(back.layer_name, GString("Grid"));
    ASSERT_EQ(back.vertices.size(), 12u);
    // The grid's last vertex, (2, 3, 0), shifted by (100, 0, 5).
    EXPECT_EQ(back.vertices[11], Vector3D(102, 3, 5));
    EXPECT_EQ(back.faces.size(), 12u);
    EXPECT_TRUE(reader.records()[2]->closed);
}

TEST_F(DXFExport, EachFaceCarriesTheColourNumberOfItsMaterialAndReadsBackWithIt)
{
    Scene scene;
    Emulated3DSMesh* mesh = scene.add(Triangles(3, "Two"));
    auto* native = new EmulatedMaterial3DS();
    mesh->attach_shader(native);
    // Neither colour is an exact palette entry, so the nearest has to be found: 250, 0, 0 becomes
    // number 1 (red) and 0, 0, 240 number 5 (blue).
    for (const RGB_Color& c : {RGB_Color(250, 0, 0), RGB_Color(0, 0, 240)})
    {
        auto* entry = new MatEntry();
        entry->m_diffuse = GFColor(c);
        native->add_mat_entry(entry);
    }
    // Faces 0 and 2 take the first entry and face 1 the second, which makes red the majority.
    for (long f = 0; f < 3; ++f)
        mesh->set_material_index(f, short(f == 1 ? 1 : 0));
    BilinearMesh* grid = scene.add(FlatGrid(2, 2));
    grid->set_label("Grid");
    auto* yellow = new Shader(Shader::MaterialShader);
    yellow->insert(new ConstantColorShader(RGB_Color(250, 250, 0)));
    grid->attach_shader(yellow);
    const std::string path = Write(scene.objects);
    const Groups groups = ReadGroups(path);
    // The polyface takes the colour of most of its faces.
    EXPECT_EQ(Values(groups, "POLYLINE", 62), (std::vector<std::string>{"1", "2"}));
    // Three faces of the mesh, then two of the grid in yellow, number 2. The 13 vertex positions
    // add nothing to the list, as only the face records carry a colour.
    EXPECT_EQ(Values(groups, "VERTEX", 62), (std::vector<std::string>{"1", "5", "1", "2", "2"}));

    DXFReader reader;
    ASSERT_TRUE(reader.read_file(path.c_str()));
    G3D_Object_List objects;
    reader.build_objects(objects);
    // Each layer holds a single polyface, so each object is the mesh itself and not a group around
    // it.
    ASSERT_EQ(objects.getCount(), 2);
    auto* back = g_cast<Emulated3DSMesh>(objects.at(0));
    ASSERT_TRUE(back);
    // The two colours used become two material entries, named after their numbers, and face 1 must
    // point at the second.
    ASSERT_EQ(back->native_material()->entryCount(), 2);
    EXPECT_STREQ(back->native_material()->get_mat_entry(0)->get_name().c_str(), "ACI_1");
    EXPECT_STREQ(back->native_material()->get_mat_entry(1)->get_name().c_str(), "ACI_5");
    EXPECT_EQ(back->get_material_index(1), 1);
    for (long i = 0; i < objects.getCount(); ++i)
        GStreamable::destroy(objects.at(i));

    const std::string missing = dxftest::EzdxfMissing();
    if (!missing.empty())
        MRV_SKIP_UNLESS_CI(missing);
    std::string seen;
    ASSERT_TRUE(dxftest::Ezdxf(folder,
                               "doc = ezdxf.readfile(path('out.dxf'))\n"
                               "print(len(doc.audit().errors), [e.dxf.color for e in "
                               "doc.modelspace().query('POLYLINE')])\n",
                               &seen))
        << seen;
    EXPECT_EQ(seen, "0 [1, 2]\n");
}

TEST_F(DXFExport, AMeshOfSeventyThousandFacesIsWrittenAsThreePolyfaces)
{
    Scene scene;
    // 250 x 140 quads make 70,000 triangles on 251 * 141 = 35,391 shared vertices, so both counts
    // pass 32,767 and the mesh cannot go out whole.
    scene.add(Strips(250, 140, "Big"));
    const std::string path = Write(scene.objects);
    const Groups groups = ReadGroups(path);
    const std::vector<std::string> faces = Values(groups, "POLYLINE", 72);
    // Three is the fewest possible, as two polyfaces hold at most 65,534 faces.
    ASSERT_EQ(faces.size(), 3u);
    long total = 0;
    for (size_t i = 0; i < faces.size(); ++i)
    {
        EXPECT_LE(std::stol(faces[i]), DXFWriter::kMostPolyfaceItems);
        EXPECT_LE(std::stol(Values(groups, "POLYLINE", 71)[i]), DXFWriter::kMostPolyfaceItems);
        total += std::stol(faces[i]);
    }
    // The sum shows that the split neither loses a face nor writes one twice.
    EXPECT_EQ(total, 70000);
    for (const std::string& layer : Values(groups, "POLYLINE", 8))
        EXPECT_EQ(layer, "Big");
    // Read back, the three polyfaces are the parts of the layer's group.
    DXFReader reader;
    ASSERT_TRUE(reader.read_file(path.c_str()));
    G3D_Object_List objects;
    reader.build_objects(objects);
    // The three polyfaces share a layer, so the reader gives back one object, labelled with the
    // layer's name, with the meshes as its members.
    ASSERT_EQ(objects.getCount(), 1);
    G3D_Object& group = *objects.at(0);
    EXPECT_STREQ(group.get_label(), "Big");
    long read = 0;
    for (long i = 0; i < group.getCount(); ++i)
        if (auto* mesh = g_cast<Emulated3DSMesh>(group.at(i)))
            read += mesh->get_faces_count();
    EXPECT_EQ(read, 70000);
    GStreamable::destroy(objects.at(0));
}
