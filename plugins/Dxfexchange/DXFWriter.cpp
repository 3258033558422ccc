/*
 * Turns scene objects into the ENTITIES section of a text DXF. WriteObjects gives each object a
 * layer name, then sends grids, 3DS-style meshes and broken lines to their own functions; other
 * objects go through a mesh-making renderer whose results are written last. Those functions move
 * points to global space and hand them to DXFWriter, which scales them and emits code and value
 * lines into a buffer flushed to disk in blocks. The layer and scale are writer state: open()
 * resets both, so they are set after it, and the layer stays the same from the start of an entity
 * to its SEQEND.
 */
#include "plugins/Dxfexchange/DXFWriter.h"

#include "app/preferences/UnitsPreference.h"
#include "base/GSUSInfo.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "plugins/Dxfexchange/DXFPalette.h"
#include "plugins/Dxfexchange/DxfexchangeModule.h"
#include "plugins/Dxfexchange/DxfexchangeResource.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/GCreating3DSMeshRenderer.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/ParametricMesh.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

G_IMPLEMENT_META(DXFExportImportModule::DXFExporter, G3D_Exporter, &g_hDxfexchangeModule)

namespace DXFExportImportModule
{
namespace
{
/// Reals keep six significant digits, as "%g" gives them.
constexpr int kRealDigits = 6;
/// The buffer goes to the file once it holds this much.
constexpr size_t kFlushSize = 1 << 20;
// The two kinds of VERTEX record in a polyface differ by these flags: 192 is 128 + 64 and marks a
// position, while 128 alone marks a face that refers to positions by number.
constexpr long kPolyfaceFlags = 64;
constexpr long kPolyfaceVertexFlags = 192;
constexpr long kPolyfaceFaceFlags = 128;
constexpr long kPolylineFlags = 8;
// The 3D polyline flag 8 with the closed bit 1 added.
constexpr long kClosedPolylineFlags = 9;
constexpr long kPolylineVertexFlags = 32;
/// An information with an OK button.
constexpr unsigned long kInformationBox = 2;

/// Numbers the layers of unlabelled objects for the whole run.
int gUnnamedCount = 0;

// Each call for an unlabelled object uses up a number, so two calls for the same object would give
// it two layers, such as Noname0 and Noname1. Callers ask once per object.
GString LayerOf(const G3D_Object& object)
{
    const char* label = object.get_label();
    if (label && *label)
        return label;
    return GString::Format("Noname%d", gUnnamedCount++);
}

/// The longest layer name of the version written (AC1009).
constexpr size_t kLongestLayerName = 31;

/// The layer names of the objects as the version written takes them:
/// letters, digits, "$", "-" and "_", at most 31; each other character
/// becomes "_", and a name that another label's layer has already (in any
/// letter case, as the version compares them) gets a number after it.
class LayerNames
{
public:
    // Maps a label to its layer name, the same label giving the same name for the life of this
    // table. The pointer returned refers to a string held in a map node, which later insertions do
    // not move, so it stays good as long as the table does.
    const char* of(const G3D_Object& object)
    {
        const std::string label = LayerOf(object).c_str();
        // The entry goes in with an empty name first and is filled at the end; finding it already
        // there means the label was settled earlier.
        const auto [at, fresh] = m_layers.try_emplace(label);
        if (!fresh)
            return at->second.c_str();
        std::string valid;
        // Each byte is judged alone. The test against 0x80 is needed because isalnum follows the C
        // locale and may accept bytes outside ASCII.
        for (char c : label)
            valid += std::isalnum(uint8_t(c)) && uint8_t(c) < 0x80 ? c
                     : c == '$' || c == '-' || c == '_'            ? c
                                                                   : '_';
        valid.resize(std::min(valid.size(), kLongestLayerName));
        std::string name = valid;
        // The insertion is both the test and the reservation: it fails while the folded name is
        // taken, and the first one to succeed claims it. With "Wall" present, "wall" becomes
        // "wall_1".
        for (int n = 1; !m_taken.insert(Folded(name)).second; ++n)
        {
            const std::string number = "_" + std::to_string(n);
            // The base is cut again to leave room for the number, so the limit still holds: a
            // taken name of 31 characters keeps its first 29 and gains "_1".
            name = valid.substr(0, kLongestLayerName - number.size()) + number;
        }
        // Cleaned, shortened and numbered names are all noted here, once per label, for the caller
        // to report.
        if (name != label)
            m_changed.emplace_back(label, name);
        at->second = name;
        return at->second.c_str();
    }
    const std::vector<std::pair<std::string, std::string>>& changed() const { return m_changed; }

private:
    // Used only as the key for comparing names; the name written keeps its own letter case.
    static std::string Folded(std::string name)
    {
        for (char& c : name)
            c = char(std::toupper(uint8_t(c)));
        return name;
    }
    std::map<std::string, std::string> m_layers;
    std::set<std::string> m_taken;
    std::vector<std::pair<std::string, std::string>> m_changed;
};

/// The colour number nearest the diffuse colour of a material: a 3DS
/// entry's own, any other shader's as a 3DS entry would take it; 0 (the
/// layer's) without one.
int ColourOf(Shader* shader)
{
    if (!shader)
        return 0;
    if (auto* entry = g_cast<MatEntry>(shader))
        return NearestColourNumber(RGB_Color(entry->m_diffuse));
    // A temporary entry is filled from the shader just to read its diffuse colour, so that both
    // kinds of shader are matched to the palette in the same way.
    GOwned<MatEntry> made(new MatEntry);
    if (!made->init_from_standard(shader))
        return 0;
    return NearestColourNumber(RGB_Color(made->m_diffuse));
}

/// The colour number of a face's material entry.
int FaceColour(Emulated3DSMesh& mesh, long face, std::map<int, int>& known)
{
    EmulatedMaterial3DS* native = mesh.native_material();
    const int index = mesh.get_material_index(face);
    if (!native || index < 0 || index >= native->entryCount())
        return 0;
    // The palette search runs once per material entry rather than once per face. The result 0 is
    // remembered too. The map belongs to a single mesh, since the indices mean nothing in another
    // one.
    const auto [at, fresh] = known.try_emplace(index, 0);
    if (fresh)
    {
        MatEntry* entry = native->get_mat_entry(index);
        // An entry that is not a MatEntry is fetched as a plain shader and converted by ColourOf,
        // which also takes null.
        at->second = ColourOf(entry ? entry : native->get_entry(index));
    }
    return at->second;
}

/// The polyface of a 3DS-style mesh at its global position; faces without
/// a colour of their own take `colour`.
void WriteMesh(DXFWriter& writer, Emulated3DSMesh& mesh, int colour = 0)
{
    std::map<int, int> colours;
    const Matrix3D global = mesh.make_global();
    std::vector<Vector3D> points(size_t(mesh.get_vertices_count()));
    for (size_t v = 0; v < points.size(); ++v)
        points[v] = global * mesh.ivector(long(v));
    std::vector<DXFWriter::Face> faces;
    faces.reserve(size_t(mesh.get_faces_count()));
    for (long f = 0; f < mesh.get_faces_count(); ++f)
    {
        DXFWriter::Face face;
        bool named = true;
        for (short k = 0; k < 3; ++k)
        {
            face.vertex[k] = int32_t(mesh.ivertex(f, k));
            face.visible[k] = mesh.edge_visible(f, k);
            // A face naming a vertex outside the mesh is dropped below, because polyface() uses
            // these numbers as indices without checking them.
            named &= face.vertex[k] >= 0 && size_t(face.vertex[k]) < points.size();
        }
        face.colour = FaceColour(mesh, f, colours);
        if (face.colour == 0)
            face.colour = colour;
        if (named)
            faces.push_back(face);
    }
    writer.polyface(points, faces);
}

/// The colour number of an object's material.
int ObjectColour(const G3D_Object& object)
{
    // Objects that are not renderable have no shaders to ask and get 0, the layer's colour.
    auto* renderable = dynamic_cast<const RenderableObject*>(&object);
    return renderable ? ColourOf(renderable->get_shaders()) : 0;
}

/// The polyface of a grid mesh: two faces a quad, the diagonal hidden, the
/// closing faces joining the last row or column to the first.
void WriteGrid(DXFWriter& writer, ParametricMesh& mesh)
{
    const Matrix3D global = mesh.make_global();
    const long nu = mesh.get_nu(), nv = mesh.get_nv();
    std::vector<Vector3D> points;
    points.reserve(size_t(nu * nv));
    for (long u = 0; u < nu; ++u)
        for (long v = 0; v < nv; ++v)
            points.push_back(global * mesh.get_vertex((unsigned short)u, (unsigned short)v));
    // Vertices were stored row by row with v running fastest, so with nv = 4 the vertex u = 1, v =
    // 2 is number 6. The loops above must keep that order.
    const auto at = [nv](long u, long v) { return int32_t(u * nv + v); };
    // An open direction has one quad fewer than it has vertices, a closed one has as many. A 3 by
    // 4 grid open both ways has 2 * 3 quads and 12 faces; closed in v it has 2 * 4 quads and 16
    // faces.
    const long lastJ = mesh.get_closedv() ? nv : nv - 1;
    const long lastI = mesh.get_closedu() ? nu : nu - 1;
    std::vector<DXFWriter::Face> faces;
    // An empty open grid gives -1 here; without the clamp to zero, the cast to size_t could ask
    // for an enormous reservation.
    faces.reserve(size_t(std::max(0L, lastI) * std::max(0L, lastJ) * 2));
    const int colour = ObjectColour(mesh);
    for (long j = 0; j < lastJ; ++j)
        for (long i = 0; i < lastI; ++i)
        {
            // The remainder matters only on the closing quads: with nv = 4 and j = 3, j1 wraps to
            // 0.
            const long i1 = (i + 1) % nu, j1 = (j + 1) % nv;
            // Flag k belongs to the edge from corner k to the next one. The diagonal is therefore
            // the third edge of this face and the first edge of the following one.
            faces.push_back({{at(i, j), at(i1, j), at(i1, j1)}, {true, true, false}, colour});
            faces.push_back({{at(i, j), at(i1, j1), at(i, j1)}, {false, true, true}, colour});
        }
    writer.polyface(points, faces);
}

// Writes one polyline sequence with no colour group, so the line takes the colour of its layer.
void WriteLine(DXFWriter& writer, ProjectableBrokenLine3D& line)
{
    const Matrix3D global = line.make_global();
    writer.polyline_begin(line.get_closed() != 0);
    for (unsigned short i = 0; i < line.points_number(); ++i)
        writer.polyline_vertex(global * line.get_vertex(i));
    writer.sequence_end();
}
} // namespace

// --- the writer -----------------------------------------------------------------------

DXFWriter::~DXFWriter()
{
    // A writer left open on an early return still gets its closing groups and its file handle
    // released.
    if (m_file)
        close();
}

// Returns false when the file cannot be created; groups sent afterwards are then dropped. Binary
// mode keeps each line end a single newline character on Windows.
bool DXFWriter::open(const char* path)
{
    m_file = std::fopen(path, "wb");
    if (!m_file)
        return false;
    m_layer = "Noname";
    m_scale = 1.0;
    group(0, "SECTION");
    group(2, "ENTITIES");
    return true;
}

// Ends the section and the file in that order, then flushes before the handle goes. Clearing
// m_file makes a second call, or the destructor after it, do nothing.
void DXFWriter::close()
{
    if (!m_file)
        return;
    group(0, "ENDSEC");
    group(0, "EOF");
    flush();
    std::fclose(m_file);
    m_file = nullptr;
}

// The buffer is emptied whether or not there is a file to take it.
void DXFWriter::flush()
{
    if (m_file && !m_buffer.empty())
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file);
    m_buffer.clear();
}

// Takes effect for the records that follow. Null or empty falls back to "Noname", so group 8 is
// not left blank.
void DXFWriter::set_layer(const char* name)
{
    m_layer = name && *name ? name : "Noname";
}

// The other two overloads end here, so this is the one place where text enters the buffer. A group
// is two lines, the code and then the value. The size is tested after both are in, so the buffer
// can pass the threshold by one group.
void DXFWriter::group(int code, const char* text)
{
    if (!m_file)
        return;
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, code).ptr;
    m_buffer.append(digits, end);
    m_buffer += '\n';
    m_buffer += text;
    m_buffer += '\n';
    if (m_buffer.size() >= kFlushSize)
        flush();
}

void DXFWriter::group(int code, long value)
{
    // Integer groups of the format are 16-bit.
    char digits[16];
    *std::to_chars(digits, digits + sizeof digits - 1, int16_t(value)).ptr = 0;
    group(code, digits);
}

void DXFWriter::group(int code, double value)
{
    // to_chars ignores the locale, so the decimal separator is always a point. 1234.5678 comes out
    // as 1234.57. The last byte of the array is kept back for the terminating zero.
    char digits[32];
    *std::to_chars(digits, digits + sizeof digits - 1, value, std::chars_format::general,
                   kRealDigits)
         .ptr = 0;
    group(code, digits);
}

void DXFWriter::entity_head(const char* name)
{
    group(0, name);
    group(8, m_layer.c_str());
}

// The scale is applied here and nowhere else, so callers pass unscaled scene coordinates. With k =
// 0 the codes are 10, 20 and 30.
void DXFWriter::point(int k, const Vector3D& p)
{
    group(10 + k, p.x * m_scale);
    group(20 + k, p.y * m_scale);
    group(30 + k, p.z * m_scale);
}

// Opens a sequence that must go on with exactly the announced number of polyface_vertex calls,
// then of polyface_face calls, and end with sequence_end. A colour of 0 writes no group 62, which
// leaves the entity to its layer's colour.
void DXFWriter::polyface_begin(long vertices, long faces, int colour)
{
    entity_head("POLYLINE");
    if (colour > 0)
        group(62, long(colour));
    // The suffix picks the long overload; a plain int would be ambiguous between long and double.
    group(66, 1L);
    group(70, kPolyfaceFlags);
    group(71, vertices);
    group(72, faces);
}

void DXFWriter::polyface_vertex(const Vector3D& p)
{
    entity_head("VERTEX");
    point(0, p);
    group(70, kPolyfaceVertexFlags);
}

// The corners are vertex numbers within the same polyface, counted from 1; a negative number hides
// the edge that starts at that corner.
void DXFWriter::polyface_face(long a, long b, long c, int colour)
{
    entity_head("VERTEX");
    if (colour > 0)
        group(62, long(colour));
    // A face record has no position of its own, but the point is written all the same, as zeros.
    point(0, Vector3D(0, 0, 0));
    group(70, kPolyfaceFaceFlags);
    group(71, a);
    group(72, b);
    group(73, c);
}

void DXFWriter::polyline_begin(bool closed)
{
    entity_head("POLYLINE");
    group(66, 1L);
    group(70, closed ? kClosedPolylineFlags : kPolylineFlags);
}

void DXFWriter::polyline_vertex(const Vector3D& p)
{
    entity_head("VERTEX");
    point(0, p);
    group(70, kPolylineVertexFlags);
}

void DXFWriter::sequence_end()
{
    entity_head("SEQEND");
}

// Writes faces first up to but not including last as one complete polyface. `used` lists the
// points in the order they are written, and `local` gives each point's place in that order; the
// two must agree, and every corner of these faces must have a place.
void DXFWriter::polyface_share(const std::vector<Vector3D>& points, const std::vector<Face>& faces,
                               size_t first, size_t last, const std::vector<int32_t>& local,
                               const std::vector<int32_t>& used)
{
    // The header takes the colour most of its faces share. The map runs in rising order and only a
    // larger count replaces the choice, so a tie goes to the lower number: colours 3, 3, 1, 1 give
    // 1.
    std::map<int32_t, size_t> counts;
    for (size_t f = first; f < last; ++f)
        ++counts[faces[f].colour];
    int32_t colour = 0;
    size_t most = 0;
    for (const auto& [c, n] : counts)
        if (n > most)
            colour = c, most = n;
    polyface_begin(long(used.size()), long(last - first), colour);
    for (int32_t v : used)
        polyface_vertex(points[size_t(v)]);
    for (size_t f = first; f < last; ++f)
    {
        long n[3];
        // Counting from 1 lets the sign carry the visibility, which zero could not: the first
        // vertex becomes 1 with a visible edge and -1 with a hidden one.
        for (int k = 0; k < 3; ++k)
            n[k] = (local[size_t(faces[f].vertex[k])] + 1L) * (faces[f].visible[k] ? 1 : -1);
        polyface_face(n[0], n[1], n[2], faces[f].colour);
    }
    sequence_end();
}

// Splits a mesh that is over the limit into several polyfaces. Faces stay in order, each is
// written once, and a point shared by two parts is written in both. When splitting, points that no
// face names are left out.
void DXFWriter::polyface(const std::vector<Vector3D>& points, const std::vector<Face>& faces)
{
    const size_t most = size_t(kMostPolyfaceItems);
    std::vector<int32_t> local(points.size(), -1);
    std::vector<int32_t> used;
    if (points.size() <= most && faces.size() <= most)
    {
        // A mesh that fits keeps its own vertex order.
        for (size_t v = 0; v < points.size(); ++v)
            local[v] = int32_t(v), used.push_back(int32_t(v));
        polyface_share(points, faces, 0, faces.size(), local, used);
        return;
    }
    // Each polyface numbers its own vertices in the order its faces name them.
    size_t first = 0;
    while (first < faces.size())
    {
        size_t last = first;
        used.clear();
        for (; last < faces.size() && last - first < most; ++last)
        {
            const Face& face = faces[last];
            // Counts the corners not yet numbered before taking the face, so a face is never cut
            // between two polyfaces. A new vertex named twice by one face counts twice, which can
            // only end a part early.
            size_t fresh = 0;
            for (int k = 0; k < 3; ++k)
                fresh += local[size_t(face.vertex[k])] < 0 ? 1 : 0;
            // An empty part must have room for three new vertices, otherwise first would not
            // advance and the outer loop would not end.
            if (used.size() + fresh > most)
                break;
            for (int k = 0; k < 3; ++k)
                if (local[size_t(face.vertex[k])] < 0)
                {
                    local[size_t(face.vertex[k])] = int32_t(used.size());
                    used.push_back(face.vertex[k]);
                }
        }
        polyface_share(points, faces, first, last, local, used);
        // Only the entries this part set are put back to -1, which avoids clearing the whole table
        // for each part.
        for (int32_t v : used)
            local[size_t(v)] = -1;
        first = last;
    }
}

// --- the objects ----------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> WriteObjects(DXFWriter& writer,
                                                              const G3D_Object_List& listed)
{
    // One table serves both loops below, so names stay distinct between objects written directly
    // and those drawn through the renderer.
    LayerNames layers;
    GCreating3DSMeshRenderer drawn(true);
    drawn.setEvaluator(nullptr, true);
    const G3D_Object_List objects = G3DTools::CollectTrees(listed);
    for (long i = 0; i < objects.getCount(); ++i)
    {
        G3D_Object* object = objects.at(i);
        if (!object)
            continue;
        if (auto* grid = g_cast<ParametricMesh>(object))
        {
            writer.set_layer(layers.of(*object));
            WriteGrid(writer, *grid);
        }
        else if (auto* mesh = g_cast<Emulated3DSMesh>(object))
        {
            writer.set_layer(layers.of(*object));
            WriteMesh(writer, *mesh);
        }
        else if (auto* line = g_cast<ProjectableBrokenLine3D>(object))
        {
            writer.set_layer(layers.of(*object));
            WriteLine(writer, *line);
        }
        else
            drawn.put_object(*object);
    }
    // A drawn mesh without materials of its own takes its object's.
    for (int i = 0; i < drawn.meshes_count(); ++i)
    {
        // The layer comes from the drawn mesh's own label, while the fallback colour comes from
        // the object it was drawn from, when there is one.
        writer.set_layer(layers.of(*drawn.mesh_at(i)));
        G3D_Object* source = drawn.source_at(i);
        WriteMesh(writer, *drawn.mesh_at(i), source ? ObjectColour(*source) : 0);
    }
    return layers.changed();
}

// --- the exporter ---------------------------------------------------------------------

void DXFExporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_DXF_FILTER);
}

void DXFExporter::export_objects_list(const char* path, const G3D_Object_List& objects)
{
    GWaitCursor wait;
    DXFWriter writer;
    writer.open(path);
    double ratio = 1.0;
    if (!GSUSImportExportDialog::GetImportExportRatio(ratio))
        return;
    // Coordinates are divided by the ratio the reader multiplies them by.
    GInputScaleScope scale(ratio);
    // This has to follow open(), which sets the scale back to 1. With an input scale of 25.4, a
    // coordinate of 254 is written as 10.
    writer.set_scale(1.0 / GSUSInfo::InputScale());
    const auto renamed = WriteObjects(writer, objects);
    // The file is finished before the message appears, so it is complete while the box waits for
    // an answer.
    writer.close();
    if (renamed.empty())
        return;
    std::string list;
    for (const auto& [label, layer] : renamed)
        list += "\n" + label + " -> " + layer;
    GMessageBox(kInformationBox, g_hDxfexchangeModule, IDS_DXF_LAYERS_RENAMED, list.c_str());
}
} // namespace DXFExportImportModule
