// The DXF reader on drawings ezdxf writes: faces of two colours on one
// layer, four- and three-cornered faces, faces with corners at one place
// and faces of no area, polylines grouped by layer,
// hidden polyface edges, an extrusion pointing down, an array insertion
// and the unit ratio, a file cut before "EOF" and with comments, and the
// triangle counts against assimp's. Then the limits: a block inserting
// itself, an array past the budget, and records that promise more than
// they hold.
#include "gui/dialogs/MsgBox.h"
#include "platform/program/TestSupport.h"
#include "plugins/Dxfexchange/DXFReader.h"
#include "plugins/Dxfexchange/tests/DxfTools.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/BilinearMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace DXFExportImportModule;

namespace
{
/// The objects of one import, destroyed with it.
struct Imported
{
    // Raw pointers that the destructor hands to GStreamable::destroy one by one, so a test must
    // not destroy them itself or keep one beyond this struct.
    G3D_Object_List objects;
    // Set by Read alone. ReadText leaves it false, whatever the reader did.
    bool spent = false;
    Imported() = default;
    // A copy would hold the same pointers, and both destructors would then destroy each object.
    Imported(const Imported&) = delete;
    ~Imported()
    {
        for (long i = 0; i < objects.getCount(); ++i)
            GStreamable::destroy(objects.at(i));
    }
    long count() const { return objects.getCount(); }
    G3D_Object& at(long i) const { return *objects.at(i); }
};

// The i-th child as a T, or null both when the group is shorter and when the child is of another
// type, so callers assert the result before using it.
template <class T> T* Member(G3D_Object& group, long i)
{
    return i < group.getCount() ? g_cast<T>(group.at(i)) : nullptr;
}

// Walks the whole tree below the object, so groups and a bare mesh can be counted with one call.
// Children that are neither meshes nor parents of meshes add 0.
long Triangles(G3D_Object& object)
{
    long faces = 0;
    for (long i = 0; i < object.getCount(); ++i)
        if (auto* member = g_cast<G3D_Object>(object.at(i)))
            faces += Triangles(*member);
    if (auto* mesh = g_cast<Emulated3DSMesh>(&object))
        faces += mesh->get_faces_count();
    return faces;
}

// Names in entry order, the order get_material_index refers to. A mesh without a native material
// gives an empty list rather than a crash.
std::vector<std::string> EntryNames(Emulated3DSMesh& mesh)
{
    std::vector<std::string> names;
    EmulatedMaterial3DS* material = mesh.native_material();
    for (int i = 0; material && i < material->entryCount(); ++i)
        names.push_back(material->get_mat_entry(i)->get_name().c_str());
    return names;
}

// The tolerance is absolute, and EXPECT rather than ASSERT lets a wrong x still report y and z.
void ExpectNear(const Vector3D& a, const Vector3D& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

// GoogleTest builds a fresh fixture for each test, so each has its own scratch folder and the
// drawings of two tests cannot mix.
struct DXFImport : ::testing::Test
{
    mrvtest::ScratchFolder folder{"mrv-dxf-import-"};

    // Runs before every test of the fixture, so the ones that feed hand-written text through
    // ReadText depend on ezdxf being there too.
    void SetUp() override
    {
        const std::string missing = dxftest::EzdxfMissing();
        if (!missing.empty())
            MRV_SKIP_UNLESS_CI(missing);
    }
    /// The file ezdxf's script saves as `name` (an R12 drawing `doc` with
    /// its model space `msp`).
    std::string Fixture(const std::string& name, const std::string& body)
    {
        // The saving line is appended directly to the body, so the body must end with a newline.
        // The name sits between single quotes in Python and must not hold one.
        const std::string script = "doc = ezdxf.new('R12')\nmsp = doc.modelspace()\n" + body +
                                   "doc.saveas(path('" + name + "'))\n";
        std::string output;
        // ASSERT needs a function returning void, hence EXPECT. After a failed script the path is
        // still returned, and the test goes on to Read.
        EXPECT_TRUE(dxftest::Ezdxf(folder, script, &output)) << output;
        return folder.file(name);
    }
    // A failing ASSERT in here leaves only this helper. The test itself continues with no objects,
    // which is why callers assert the count next.
    void Read(const std::string& path, Imported& into, double units = 1.0, long budget = 0)
    {
        DXFReader reader(units);
        // Zero stands for not given and keeps the reader's own budget. The budget must be set
        // before build_objects, where the test expects insertions to be expanded.
        if (budget)
            reader.set_expansion_budget(budget);
        ASSERT_TRUE(reader.read_file(path.c_str()));
        reader.build_objects(into.objects);
        into.spent = reader.expansion_spent();
    }
    // Takes the DXF text from memory, with the reader's default units and budget.
    void ReadText(const std::string& text, Imported& into)
    {
        DXFReader reader;
        reader.read_text(text);
        reader.build_objects(into.objects);
    }
};

// Three quads on a layer of colour 2. The first two bring their own colours 1 and 5, and the third
// names none, so it has to fall back on the layer. Each line ends with a newline, so more script
// can follow.
const char* const kColouredFaces =
    "doc.layers.new('Faces', dxfattribs={'color': 2})\n"
    "msp.add_3dface([(0,0,0),(1,0,0),(1,1,0),(0,1,0)], dxfattribs={'layer':'Faces','color':1})\n"
    "msp.add_3dface([(2,0,0),(3,0,0),(3,1,1),(2,1,1)], dxfattribs={'layer':'Faces','color':5})\n"
    "msp.add_3dface([(4,0,0),(5,0,0),(5,1,0),(4,1,0)], dxfattribs={'layer':'Faces'})\n";
} // namespace

TEST_F(DXFImport, FacesOfOneLayerMakeOneMeshWithAnEntryAColourAndTwoTrianglesAQuad)
{
    Imported drawing;
    Read(Fixture("faces.dxf", kColouredFaces), drawing);
    // Colour does not divide a layer: three faces of three colours are still one object.
    ASSERT_EQ(drawing.count(), 1);
    auto* mesh = g_cast<Emulated3DSMesh>(&drawing.at(0));
    ASSERT_TRUE(mesh);
    EXPECT_STREQ(mesh->get_label(), "Faces");
    // The third face takes its layer's colour.
    EXPECT_EQ(EntryNames(*mesh), (std::vector<std::string>{"ACI_1", "ACI_5", "ACI_2"}));
    // Three quads make 3 x 2 triangles. Triangles 0 and 1 use entry 0, 2 and 3 use entry 1, 4 and
    // 5 use entry 2, so the checks below touch each entry once.
    ASSERT_EQ(mesh->get_faces_count(), 6);
    EXPECT_EQ(mesh->get_material_index(0), 0);
    EXPECT_EQ(mesh->get_material_index(2), 1);
    EXPECT_EQ(mesh->get_material_index(5), 2);
    // The quad's two triangles share its diagonal.
    EXPECT_EQ(mesh->ivertex(0, 0), 0);
    EXPECT_EQ(mesh->ivertex(0, 2), 2);
    // The quad 0, 1, 2, 3 is cut into 0, 1, 2 and 0, 2, 3, so both halves keep the direction of
    // the file's corners.
    EXPECT_EQ(mesh->ivertex(1, 0), 0);
    EXPECT_EQ(mesh->ivertex(1, 1), 2);
    EXPECT_EQ(mesh->ivertex(1, 2), 3);
    EmulatedMaterial3DS* material = mesh->native_material();
    ASSERT_TRUE(material);
    // Entry 0 is ACI_1, whose palette colour is (250, 0, 0) rather than full red. The material
    // keeps it as shares of 255.
    const GFColor red = material->get_mat_entry(0)->m_diffuse;
    EXPECT_NEAR(red.red, 250 / 255.0, 1e-6);
    EXPECT_EQ(red.green, 0);

    // A face written without a fourth corner is one triangle.
    Imported three;
    // Codes 10, 20, 30 carry the first corner, 11, 21, 31 the second and 12, 22, 32 the third. The
    // codes 13, 23 and 33 of a fourth corner are absent.
    ReadText("0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\nT\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
             "12\n1\n22\n1\n32\n0\n0\nENDSEC\n0\nEOF\n",
             three);
    ASSERT_EQ(three.count(), 1);
    EXPECT_EQ(Triangles(three.at(0)), 1);
}

TEST_F(DXFImport, FacesWithCornersAtOnePlaceAreTrianglesAndFacesOfNoAreaAreLeftOut)
{
    // The corners of one 3DFACE (a fourth only when given), its hidden-edge
    // flags, and what it becomes: triangles of corners (by number) with
    // the edges hidden (a bit an edge), and the faces left out for having
    // no area.
    const Vector3D a(0, 0, 0), b(2, 0, 0), c(2, 2, 0), d(0, 2, 0), mid(1, 1, 0);
    // In the first case the file's edge 0 runs from a to a and vanishes, and its edge 1, hidden by
    // flag 2, joins a and b. That edge becomes edge 0 of the triangle, so the hidden bit expected
    // is 1, not 2.
    const struct
    {
        const char* what;
        std::vector<Vector3D> corners;
        // The value of code 70, where bit k hides the edge that starts at corner k.
        int flags;
        std::vector<std::vector<Vector3D>> triangles;
        // One number a triangle, holding just the bit of its first edge. For the plain quad it is
        // 0 and then 1, because the second triangle starts with the diagonal a to c, which no edge
        // of the file matches.
        std::vector<int> hidden;
        // Counts halves as well as whole faces: with the corners a, b, c and mid the half a, c,
        // mid lies on one line, giving one triangle and one flat face.
        long flat;
    } cases[] = {
        {"LightWave's triangle: the first corner repeated", {a, a, b, c}, 2, {{a, b, c}}, {1}, 0},
        {"the fourth corner repeating the third", {a, b, c, c}, 1, {{a, b, c}}, {1}, 0},
        {"the third repeating the first", {a, b, a, c}, 0, {{a, b, c}}, {0}, 0},
        {"a quad", {a, b, c, d}, 0, {{a, b, c}, {a, c, d}}, {0, 1}, 0},
        {"a quad whose second half has no area", {a, b, c, mid}, 0, {{a, b, c}}, {0}, 1},
        {"three corners on a line", {a, mid, c}, 0, {}, {}, 1},
        {"two places", {a, a, b, b}, 0, {}, {}, 1},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.what);
        std::string text =
            "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\nF\n70\n" + std::to_string(t.flags) + "\n";
        // The group code is 10 times the axis number plus the corner number, so y of the third
        // corner is 10 * 2 + 2 = 22. With three corners no code ending in 3 is written.
        for (size_t k = 0; k < t.corners.size(); ++k)
            for (int axis = 0; axis < 3; ++axis)
                text += std::to_string(10 * (axis + 1) + k) + "\n" +
                        std::to_string(axis == 0   ? t.corners[k].x
                                       : axis == 1 ? t.corners[k].y
                                                   : t.corners[k].z) +
                        "\n";
        text += "0\nENDSEC\n0\nEOF\n";
        DXFReader reader;
        reader.read_text(text);
        Imported drawing;
        reader.build_objects(drawing.objects);
        // Asked after build_objects and before the early exit, so the cases that give no triangle
        // have their flat face checked as well.
        EXPECT_EQ(reader.flat_faces(), t.flat);
        // A layer whose faces are all left out yields no object at all, not an empty mesh.
        if (t.triangles.empty())
        {
            EXPECT_EQ(drawing.count(), 0);
            continue;
        }
        ASSERT_EQ(drawing.count(), 1);
        auto* mesh = g_cast<Emulated3DSMesh>(&drawing.at(0));
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->get_faces_count(), long(t.triangles.size()));
        // One triangle needs 3 vertices and two sharing a diagonal need 4, so the count is the
        // triangles plus 2. A repeated or dropped corner left in the mesh would raise it.
        EXPECT_EQ(mesh->get_vertices_count(), long(t.triangles.size()) + 2) << "corners unused";
        for (long f = 0; f < mesh->get_faces_count(); ++f)
        {
            // Gathers bit k for each hidden edge k. The comparison after the loop uses bit 0
            // alone.
            int hidden = 0;
            for (short k = 0; k < 3; ++k)
            {
                ExpectNear(mesh->ivector(f, k), t.triangles[size_t(f)][size_t(k)]);
                // edge_visible answers the opposite of the flag, so a visible edge adds nothing.
                hidden |= mesh->edge_visible(f, k) ? 0 : 1 << k;
            }
            // Each face's first edge, and for a quad's second half the
            // diagonal, as the file's flags hide them.
            EXPECT_EQ(hidden & 1, t.hidden[size_t(f)]) << f;
        }
    }
}

TEST_F(DXFImport, TwoPolylinesOfOneLayerAreGroupedUnderItsName)
{
    Imported drawing;
    // Both polylines have three points, but the second is closed, so the flag must be read for
    // each polyline and not for the layer.
    Read(Fixture("lines.dxf", "msp.add_polyline3d([(0,0,0),(1,0,0),(1,1,1)], "
                              "dxfattribs={'layer':'Paths'})\n"
                              "p = msp.add_polyline3d([(5,0,0),(6,0,0),(6,1,0)], "
                              "dxfattribs={'layer':'Paths'})\np.close(True)\n"),
         drawing);
    ASSERT_EQ(drawing.count(), 1);
    G3D_Object& group = drawing.at(0);
    EXPECT_STREQ(group.get_label(), "Paths");
    ASSERT_EQ(group.getCount(), 2);
    auto* first = Member<ProjectableBrokenLine3D>(group, 0);
    auto* second = Member<ProjectableBrokenLine3D>(group, 1);
    ASSERT_TRUE(first && second);
    // The parts are numbered from 1 in the order of the file, while the children of the group are
    // counted from 0.
    EXPECT_STREQ(first->get_label(), "Paths - part #1");
    EXPECT_STREQ(second->get_label(), "Paths - part #2");
    EXPECT_EQ(first->points_number(), 3);
    ExpectNear(first->get_vertex(2), Vector3D(1, 1, 1));
    EXPECT_FALSE(first->get_closed());
    EXPECT_TRUE(second->get_closed());
}

TEST_F(DXFImport, NegativePolyfaceNumbersHideTheirEdges)
{
    Imported drawing;
    // Records with flags 128 are the faces of the polyface. ezdxf counts vtx0, vtx1 and so on from
    // zero, so vtx1 is the second corner of the second face, and its minus sign hides the edge
    // that starts there.
    Read(Fixture("polyface.dxf", "pf = msp.add_polyface(dxfattribs={'layer':'PF'})\n"
                                 "pf.append_face([(0,0,0),(1,0,0),(1,1,0)])\n"
                                 "pf.append_face([(1,0,0),(2,0,0),(1,1,0)])\n"
                                 "faces = [v for v in pf.vertices if v.dxf.flags == 128]\n"
                                 "faces[1].dxf.vtx1 = -faces[1].dxf.vtx1\n"),
         drawing);
    ASSERT_EQ(drawing.count(), 1);
    auto* mesh = g_cast<Emulated3DSMesh>(&drawing.at(0));
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->get_faces_count(), 2);
    // The first face has no negative number, so a sign that leaked from one face to another would
    // show here.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(mesh->edge_visible(0, k)) << k;
    EXPECT_TRUE(mesh->edge_visible(1, 0));
    // Edge 1 of face 1 is the one from (2,0,0) to (1,1,0). Its neighbours must stay visible.
    EXPECT_FALSE(mesh->edge_visible(1, 1));
    EXPECT_TRUE(mesh->edge_visible(1, 2));
}

TEST_F(DXFImport, AnExtrusionDownMirrorsXAndZAndOneUpLeavesThePointsAsTheyAre)
{
    Imported drawing;
    // The location of vertex 0 is set afterwards to give it a height of 3. The other vertex stays
    // at height 0, so the sign of z is tested on the first alone.
    Read(Fixture("extrusion.dxf",
                 "for layer, n in (('Down', (0,0,-1)), ('Up', (0,0,1))):\n"
                 "    p = msp.add_polyline2d([(1,2),(4,5)], dxfattribs={'layer':layer,"
                 "'extrusion':n})\n"
                 "    p.vertices[0].dxf.location = (1,2,3)\n"),
         drawing);
    // One polyline on a layer is the object itself, without the group that two of them get. The
    // objects come in the order of the file, Down before Up.
    ASSERT_EQ(drawing.count(), 2);
    auto* down = g_cast<ProjectableBrokenLine3D>(&drawing.at(0));
    auto* up = g_cast<ProjectableBrokenLine3D>(&drawing.at(1));
    ASSERT_TRUE(down && up);
    // For the normal (0,0,-1) the drawing's axis rule gives an x axis of (-1,0,0) and leaves y as
    // it is, so (1,2,3) becomes (-1,2,-3).
    ExpectNear(down->get_vertex(0), Vector3D(-1, 2, -3));
    ExpectNear(down->get_vertex(1), Vector3D(-4, 5, 0));
    ExpectNear(up->get_vertex(0), Vector3D(1, 2, 3));
}

TEST_F(DXFImport, AnArrayInsertionGivesACopyACellAndTheUnitRatioScalesEveryCoordinate)
{
    const std::string path = Fixture(
        "array.dxf", "b = doc.blocks.new('B', base_point=(1,1,0))\n"
                     "b.add_3dface([(1,1,0),(2,1,0),(2,2,0)], dxfattribs={'layer':'Blk'})\n"
                     "msp.add_blockref('B', (5,5,0), dxfattribs={'column_count':2,"
                     "'row_count':3,'column_spacing':10,'row_spacing':20,'layer':'Ins'})\n");
    // The same file is read twice. A ratio of 2 must scale the base point, the spacing and the
    // corners alike, or the copies would drift from the places expected.
    for (const double units : {1.0, 2.0})
    {
        SCOPED_TRACE(units);
        Imported drawing;
        Read(path, drawing, units);
        ASSERT_EQ(drawing.count(), 1);
        auto* mesh = g_cast<Emulated3DSMesh>(&drawing.at(0));
        ASSERT_TRUE(mesh);
        // The face keeps the layer it has inside the block, not the layer Ins of the insertion.
        EXPECT_STREQ(mesh->get_label(), "Blk");
        // ezdxf writes the block's face with four corners, the last twice:
        // one triangle.
        ASSERT_EQ(mesh->get_faces_count(), 6);
        // Column c, row r: the block's base point lands on the insertion
        // point moved by (10 c, 20 r).
        int cell = 0;
        // Rows run fastest, so cell 5 is column 1, row 2. At a ratio of 2 its first corner lies at
        // (5 + 10, 5 + 40, 0) * 2 = (30, 90, 0).
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 3; ++r, ++cell)
                ExpectNear(mesh->ivector(mesh->ivertex(cell, 0)),
                           Vector3D(5 + 10 * c, 5 + 20 * r, 0) * units);
    }
}

TEST_F(DXFImport, AFileCutBeforeEofAndFullOfCommentsReadsAsTheWholeOne)
{
    const std::string whole = mrvtest::ReadText(Fixture("whole.dxf", kColouredFaces));
    std::string cut = whole.substr(0, whole.rfind("EOF"));
    // The text now ends with the code line that belonged to EOF. Searching from size - 2 steps
    // over the final newline and finds the one before, so this line goes too and no code is left
    // without its value.
    cut = cut.substr(0, cut.rfind('\n', cut.size() - 2) + 1);
    std::string commented;
    size_t pairs = 0, start = 0;
    for (size_t end; (end = cut.find('\n', start)) != std::string::npos; start = end + 1)
    {
        if (pairs++ % 6 == 0)
            commented += "999\nmade by a test\n";
        commented += cut.substr(start, end - start + 1);
    }
    ASSERT_EQ(commented.find("EOF"), std::string::npos);
    Imported a, b;
    // The text as ezdxf wrote it, with its EOF, is the measure for the other reading.
    ReadText(whole, a);
    ReadText(commented, b);
    ASSERT_EQ(a.count(), 1);
    ASSERT_EQ(b.count(), 1);
    auto* ma = g_cast<Emulated3DSMesh>(&a.at(0));
    auto* mb = g_cast<Emulated3DSMesh>(&b.at(0));
    ASSERT_TRUE(ma && mb);
    ASSERT_EQ(ma->get_faces_count(), mb->get_faces_count());
    for (long v = 0; v < ma->get_vertices_count(); ++v)
        ExpectNear(ma->ivector(v), mb->ivector(v));
    EXPECT_EQ(EntryNames(*ma), EntryNames(*mb));
}

TEST_F(DXFImport, TriangleCountsAreThoseAssimpReads)
{
    if (!mrvtest::HaveTool("assimp"))
        MRV_SKIP_UNLESS_CI("assimp is missing");
    const std::string path =
        Fixture("counted.dxf", std::string(kColouredFaces) +
                                   "pf = msp.add_polyface(dxfattribs={'layer':'PF'})\n"
                                   "pf.append_face([(0,0,5),(1,0,5),(1,1,5),(0,1,5)])\n"
                                   "pf.append_face([(1,0,5),(2,0,5),(1,1,5)])\n"
                                   "b = doc.blocks.new('B')\n"
                                   "b.add_3dface([(0,0,0),(1,0,0),(1,1,0),(0,1,0)], "
                                   "dxfattribs={'layer':'Blk'})\n"
                                   "msp.add_blockref('B', (9,9,0), dxfattribs={'layer':'Ins'})\n"
                                   "msp.add_3dface([(7,0,0),(8,0,0),(8,1,0)], "
                                   "dxfattribs={'layer':'Tri'})\n");
    Imported drawing;
    Read(path, drawing);
    long ours = 0;
    // Sums over every object, since the layers Faces, PF, Blk and Tri become objects of their own.
    for (long i = 0; i < drawing.count(); ++i)
        ours += Triangles(drawing.at(i));
    // A face whose fourth corner repeats its third is one triangle.
    EXPECT_EQ(ours, 6 + 3 + 2 + 1);
    // AssimpFaces gives -1 for a file assimp cannot read, which cannot equal the count here.
    EXPECT_EQ(dxftest::AssimpFaces(path), ours);
}

// --- limits ---------------------------------------------------------------------------

namespace
{
// Joins the pieces without adding newlines, so each must begin with a code line and end with a
// newline. Empty blocks leave a valid, empty section.
std::string Entities(const std::string& blocks, const std::string& entities)
{
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}

// One face with three corners on layer F, and so one triangle for each time it is expanded.
const std::string kFace = "0\n3DFACE\n8\nF\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
                          "12\n1\n22\n1\n32\n0\n";

// The base point is the origin, so a copy lands on the insertion point unmoved. The body may hold
// insertions, even of the same name.
std::string Block(const std::string& name, const std::string& body)
{
    return "0\nBLOCK\n8\n0\n2\n" + name + "\n10\n0\n20\n0\n30\n0\n" + body + "0\nENDBLK\n";
}

// Codes 70 and 71 give the columns and rows, 44 and 45 their spacing of 2. With the default of one
// by one the spacing has no effect.
std::string Insert(const std::string& name, int columns = 1, int rows = 1)
{
    return "0\nINSERT\n8\n0\n2\n" + name + "\n10\n0\n20\n0\n30\n0\n70\n" + std::to_string(columns) +
           "\n71\n" + std::to_string(rows) + "\n44\n2\n45\n2\n";
}
} // namespace

TEST_F(DXFImport, ABlockInsertingItselfEndsAtTheCycleCheck)
{
    Imported direct, through;
    // The outer insertion gives the face of A. The insertion of A met while A is being expanded
    // adds nothing, so one triangle remains.
    ReadText(Entities(Block("A", kFace + Insert("A")), Insert("A")), direct);
    ASSERT_EQ(direct.count(), 1);
    EXPECT_EQ(Triangles(direct.at(0)), 1);
    // A inserts B, which inserts A: each expands once along the chain.
    ReadText(Entities(Block("A", kFace + Insert("B")) + Block("B", kFace + Insert("A")),
                      Insert("A") + Insert("B")),
             through);
    ASSERT_EQ(through.count(), 1);
    // Inserting A gives the faces of A and B and stops at the inner A. Inserting B gives the same
    // two the other way round, so 2 + 2 = 4, in one mesh of layer F.
    EXPECT_EQ(Triangles(through.at(0)), 4);
}

TEST_F(DXFImport, ALargeArrayStopsAtTheBudgetKeepsWhatItMadeAndSaysSo)
{
    // Empties the information line first, so the message found below must come from this import.
    MsgBox::PutInfo("%s", "");
    const std::string path = folder.file("large.dxf");
    // 30000 x 30000 is 900 million copies, so the test ends in reasonable time only if expansion
    // stops at the budget.
    mrvtest::WriteText(path, Entities(Block("A", kFace), Insert("A", 30000, 30000)));
    Imported drawing;
    constexpr long kBudget = 20000;
    Read(path, drawing, 1.0, kBudget);
    EXPECT_TRUE(drawing.spent);
    // Spending the budget is not a failure of the import: read_file has succeeded and the copies
    // made so far are kept.
    ASSERT_EQ(drawing.count(), 1);
    // Each copy costs its own expansion and its face.
    EXPECT_EQ(Triangles(drawing.at(0)), kBudget / 2);
    EXPECT_NE(std::string(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str())
                  .find("stopped after 20000 entities"),
              std::string::npos)
        << MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str();
}

TEST_F(DXFImport, RecordsThatPromiseMoreThanTheyHoldAreBuiltFromWhatTheyHave)
{
    // A face naming vertex 0 or one past the record, a polygon mesh of
    // 3 x 3 with seven vertices, and colours of a switched-off layer.
    const std::string vertex = "0\nVERTEX\n8\nP\n70\n192\n10\n1\n20\n2\n30\n3\n";
    const auto face = [](const char* a, const char* b, const char* c)
    {
        // The colour -3 stands for colour 3 on a layer switched off, so the entry is expected to
        // be named by the magnitude, ACI_3.
        return std::string("0\nVERTEX\n8\nP\n70\n128\n62\n-3\n71\n") + a + "\n72\n" + b + "\n73\n" +
               c + "\n";
    };
    // Flag 16 makes the polyline a polygon mesh, and codes 71 and 72 promise 3 x 3 vertices.
    std::string grid = "0\nPOLYLINE\n8\nG\n70\n16\n71\n3\n72\n3\n";
    for (int i = 0; i < 7; ++i)
        grid += "0\nVERTEX\n8\nG\n70\n64\n10\n" + std::to_string(i) + "\n20\n0\n30\n0\n";
    Imported drawing;
    // Vertex numbers count from 1 and the record holds three. The face 1, 2, 3 can be built, while
    // number 0 and number 9 name no vertex, so those two faces drop out.
    ReadText(Entities("", "0\nPOLYLINE\n8\nP\n70\n64\n" + vertex + vertex + vertex +
                              face("1", "2", "3") + face("0", "2", "3") + face("1", "2", "9") +
                              "0\nSEQEND\n" + grid + "0\nSEQEND\n"),
             drawing);
    ASSERT_EQ(drawing.count(), 2);
    auto* mesh = g_cast<Emulated3DSMesh>(&drawing.at(0));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->get_faces_count(), 1);
    EXPECT_EQ(EntryNames(*mesh), std::vector<std::string>{"ACI_3"});
    auto* bilinear = g_cast<BilinearMesh>(&drawing.at(1));
    ASSERT_TRUE(bilinear);
    // Seven vertices fill two rows of three. The seventh begins a row that cannot be finished and
    // is dropped.
    EXPECT_EQ(bilinear->get_nu(), 2);
    EXPECT_EQ(bilinear->get_nv(), 3);
}
