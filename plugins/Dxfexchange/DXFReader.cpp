/*
 * Reads the text of a DXF drawing into records, one or more per layer, and builds lines, grids and
 * face meshes from them. One group at a time is held in m_group; each entity reader starts at the
 * first group after its keyword and stops with the next code 0 group held, which is where the
 * scanning loops go on. Inserts replay a block by moving the read position back to it and
 * restoring it afterwards. Layers and blocks are looked up while entities are read, so they must
 * come earlier in the text. Reading ends by exception, and the records made until then are still
 * built.
 */
#include "plugins/Dxfexchange/DXFReader.h"

#include "app/external/ImportReport.h"
#include "app/preferences/UnitsPreference.h"
#include "base/FileSystem.h"
#include "base/GSUSInfo.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "plugins/Dxfexchange/DXFPalette.h"
#include "plugins/Dxfexchange/DxfexchangeModule.h"
#include "plugins/Dxfexchange/DxfexchangeResource.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

G_IMPLEMENT_META(DXFExportImportModule::DXFImporter, G3D_Importer, &g_hDxfexchangeModule)

namespace DXFExportImportModule
{
namespace
{
/// A line holds at most this many characters; the rest is the next line.
constexpr size_t kLongestLine = 1023;
/// Below this share of the extrusion's length in x and y, the world's y
/// axis is the reference of the arbitrary axes.
constexpr double kArbitraryAxisLimit = 1.0 / 64.0;
constexpr uint32_t kComment = 999;
constexpr double kPi = 3.14159265358979323846;
/// A triangle whose doubled area is below this share of its longest side
/// squared has no area.
constexpr double kFlatFace = 1e-12;

bool Within(uint32_t code, uint32_t first, uint32_t last)
{
    return code >= first && code <= last;
}

// The code alone decides how the value is read. A code outside these ranges is reported through
// `known`, and its value is then kept as text only.
DXFGroup::Kind KindOf(uint32_t code, bool& known)
{
    known = true;
    if (Within(code, 0, 9) || Within(code, 1000, 1009))
        return DXFGroup::Text;
    if (Within(code, 10, 59) || Within(code, 140, 147) || Within(code, 210, 239) ||
        Within(code, 1010, 1059))
        return DXFGroup::Real;
    if (Within(code, 60, 79) || Within(code, 170, 175) || Within(code, 1060, 1079))
        return DXFGroup::Integer;
    known = false;
    return DXFGroup::Text;
}

/// The text after leading blanks and a plus sign.
const char* NumberStart(const std::string& text)
{
    // std::from_chars takes neither leading blanks nor a plus sign, so both are passed over here.
    // "+-5" keeps its plus and is therefore refused rather than read as -5.
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p == '+' && p[1] != '-' ? p + 1 : p;
}

/// A group that does not read: the reading ends there.
struct DXF_BadGroup
{
};

// Reads with a decimal point whatever the locale, and ignores text after the number. A number too
// large for a double, such as 1e999, is no error here: from_chars leaves the value at 0.
double RealOf(const std::string& text)
{
    const char* p = NumberStart(text);
    double value = 0;
    const auto [end, error] = std::from_chars(p, text.c_str() + text.size(), value);
    if (end == p || error == std::errc::invalid_argument)
        throw DXF_BadGroup();
    return value;
}

// strtol skips blanks and stops at the first character that does not fit, so "12.0" reads as 12.
// Only text with no digits to read is a bad group.
long IntegerOf(const std::string& text)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        throw DXF_BadGroup();
    return value;
}

// Spreads each vector over one column, with the shift in the fourth, so that the matrix takes
// local coordinates along x, y and z to the outer space.
Matrix3D Columns(const Vector3D& x, const Vector3D& y, const Vector3D& z, const Vector3D& shift)
{
    return Matrix3D(x.x, y.x, z.x, shift.x, x.y, y.y, z.y, shift.y, x.z, y.z, z.z, shift.z, 0, 0, 0,
                    1);
}

// A vector of no length is returned as it is, which avoids dividing by zero.
Vector3D Normalised(const Vector3D& v)
{
    const double length = std::sqrt(v.sqlength());
    return length > 0 ? v * (1.0 / length) : v;
}

// The comparison is exact; this is the extrusion assumed when a file gives none, and it needs no
// axes of its own.
bool IsWorldZ(const Vector3D& n)
{
    return n.x == 0 && n.y == 0 && n.z == 1;
}

/// Codes first, first + 10 and first + 20 are a point's x, y and z, each
/// multiplied by the scale; whether the group was one of them.
bool ReadPoint(const DXFGroup& group, uint32_t first, Vector3D& p, double scale)
{
    // With first 11, the codes are 11, 21 and 31. A coordinate the file does not give keeps the
    // value the caller put in p.
    double* axes[3] = {&p.x, &p.y, &p.z};
    for (uint32_t k = 0; k < 3; ++k)
        if (group.code == first + 10 * k)
        {
            *axes[k] = group.real_value * scale;
            return true;
        }
    return false;
}

/// The layer (8), colour (62) and flags (70) of an entity.
struct EntityHead
{
    // An entity without a group 8 stays on the layer handed in, which inside an insert is the
    // layer of the insert or its block.
    explicit EntityHead(const GString& default_layer) : layer(default_layer) {}
    /// Whether the group was one of them.
    bool read(const DXFGroup& group)
    {
        switch (group.code)
        {
        case 8:
            layer = group.text.c_str();
            return true;
        case 62:
            colour = group.int_value;
            return true;
        case 70:
            flags = group.int_value;
            return true;
        default:
            return false;
        }
    }
    GString layer;
    int32_t colour = kColourByLayer;
    int32_t flags = 0;
};

/// The layer or block of the name, made when absent and `make` is set.
template <class T>
T* FindNamed(std::vector<std::unique_ptr<T>>& table, const std::string& name, bool make)
{
    // Names match exactly, case included. Entries are held by pointer, so a pointer returned here
    // stays good when the table grows.
    for (const auto& entry : table)
        if (name == entry->name.c_str())
            return entry.get();
    if (!make)
        return nullptr;
    table.push_back(std::make_unique<T>());
    table.back()->name = name.c_str();
    return table.back().get();
}

GString ModuleText(unsigned id)
{
    return GString(g_hDxfexchangeModule, id);
}

/// Whether the file begins as a binary drawing does.
bool IsBinaryDrawing(const char* path)
{
    static const char kSentinel[] = "AutoCAD Binary DXF";
    std::ifstream in(path, std::ios::binary);
    std::string head(sizeof kSentinel - 1, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    // A file shorter than the sentinel gives a smaller count and is taken as text.
    return in.gcount() == std::streamsize(head.size()) && head == kSentinel;
}
} // namespace

// Builds the axes that an extrusion direction implies. The reference w is switched near the z axis
// because the cross product of z with a nearly parallel n would be close to zero. For n = (1, 0,
// 0), w is z, so x becomes (0, 1, 0) and y becomes (0, 0, 1).
Matrix3D ArbitraryAxes(const Vector3D& n)
{
    const bool nearZ = std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit;
    const Vector3D w = nearZ ? Vector3D(0, 1, 0) : Vector3D(0, 0, 1);
    const Vector3D ax = Normalised(w * n);
    const Vector3D ay = Normalised(n * ax);
    return Columns(ax, ay, n, Vector3D(0, 0, 0));
}

DXFReader::DXFReader(double units) : m_units(units) {}

DXFReader::~DXFReader() = default;

// --- groups ---------------------------------------------------------------------------

bool DXFReader::read_line(std::string& line)
{
    if (m_position >= m_text.size())
        return false;
    // The search for a newline stops at the limit, so a line of 1500 characters comes out as one
    // of 1023 and one of 477.
    const size_t rest = std::min(m_text.size() - m_position, kLongestLine);
    const char* start = m_text.data() + m_position;
    const void* newline = std::memchr(start, '\n', rest);
    size_t length = newline ? size_t(static_cast<const char*>(newline) - start) : rest;
    // The newline is consumed but is not part of the line; a line cut at the limit has none to
    // consume.
    m_position += length + (newline ? 1 : 0);
    if (newline && length > 0 && start[length - 1] == '\r')
        --length;
    line.assign(start, length);
    return true;
}

// Reads the next group and turns a bad one into the same exception as the end of the text, so that
// read_text needs to catch only that. The offset noted is where this call began, so comments
// skipped before the bad group lie after it.
void DXFReader::read_group()
{
    const size_t start = m_position;
    try
    {
        read_group_at();
    }
    catch (const DXF_BadGroup&)
    {
        if (m_damagedAt == NoDamage)
            m_damagedAt = start;
        throw DXF_EndOfFile();
    }
}

// Takes two lines per group, the code and its value, and converts the value by the kind of the
// code.
void DXFReader::read_group_at()
{
    std::string codeLine;
    for (;;)
    {
        if (!read_line(codeLine))
            throw DXF_EndOfFile();
        const char* p = codeLine.c_str();
        while (*p == ' ' || *p == '\t')
            ++p;
        char* end = nullptr;
        const unsigned long code = std::strtoul(p, &end, 10);
        if (end == p)
            throw DXF_BadGroup();
        // A code without its value line is the end of the text, not damage.
        if (!read_line(m_group.text))
            throw DXF_EndOfFile();
        // Comments are dropped together with their text, so no reader ever sees one.
        if (code == kComment)
            continue;
        m_group.code = uint32_t(code);
        break;
    }
    // Both numbers start at 0, so a reader that asks a text group for its number gets 0 and not
    // the value of the group before.
    m_group.int_value = 0;
    m_group.real_value = 0;
    bool known = false;
    const DXFGroup::Kind kind = KindOf(m_group.code, known);
    if (!known)
        return;
    m_group.kind = kind;
    if (kind == DXFGroup::Real)
        m_group.real_value = RealOf(m_group.text);
    else if (kind == DXFGroup::Integer)
        m_group.int_value = int32_t(IntegerOf(m_group.text));
}

// Reads at least one group, so a code 0 group already held is left behind. The scanning loops need
// this to get past a keyword they do not know.
void DXFReader::skip_to_code0()
{
    do
        read_group();
    while (m_group.code != 0);
}

// --- reading --------------------------------------------------------------------------

bool DXFReader::read_file(const char* path)
{
    // Opened as binary so that positions in the text are byte offsets in the file; carriage
    // returns are taken off by read_line.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    read_text(bytes.str());
    // True says only that the file was opened; damage and empty drawings are found through the
    // reader's other results.
    return true;
}

void DXFReader::read_text(std::string text)
{
    m_text = std::move(text);
    m_position = 0;
    m_records.clear();
    // This points into the records just cleared.
    m_current = nullptr;
    m_damagedAt = NoDamage;
    m_flatFaces = 0;
    m_unread.clear();
    try
    {
        // section_loop expects a group to be held already.
        read_group();
        section_loop();
    }
    catch (const DXF_EndOfFile&)
    {
    }
    // Block positions are offsets into this text, so no insert can be expanded after this.
    m_text.clear();
    if (m_expansionSpent)
        MsgBox::PutInfo(ModuleText(IDS_DXF_EXPANSION_SPENT).c_str(), int(m_expanded));
}

// Has no exit of its own: it runs until read_group throws at the end of the text or at a bad
// group.
void DXFReader::section_loop()
{
    for (;;)
    {
        while (!m_group.is(0, "SECTION"))
            read_group();
        read_group();
        if (m_group.kind != DXFGroup::Text)
            continue;
        // Copied because the next read_group overwrites the held group.
        const std::string name = m_group.text;
        // Other sections are not stepped through by a reader; the search for the next "SECTION"
        // simply runs over them.
        if (name != "TABLES" && name != "BLOCKS" && name != "ENTITIES")
            continue;
        read_group();
        if (name == "TABLES")
            scan_tables();
        else if (name == "BLOCKS")
            scan_blocks();
        else
            scan_entities();
    }
}

// Runs the reader of the first step whose keyword matches the held group, up to the end of the
// section. Groups matching no step are skipped as far as the next code 0.
void DXFReader::scan(std::initializer_list<Step> steps)
{
    while (!m_group.is(0, "ENDSEC"))
    {
        const Step* step = std::find_if(steps.begin(), steps.end(),
                                        [this](const Step& s) { return m_group.is(s.keyword); });
        if (step == steps.end())
        {
            skip_to_code0();
            continue;
        }
        // Readers start behind their keyword. A step with no reader only moves on by this one
        // group.
        read_group();
        if (step->reader)
            (this->*step->reader)();
    }
}

void DXFReader::scan_tables()
{
    // "TABLE" goes on to the table's name group, so that "LAYER" there reads
    // the table's header through the layer entry reader.
    scan({{"TABLE", nullptr}, {"LAYER", &DXFReader::read_layer_entry}});
}

// Name and colour may come in either order, so both are gathered first and the colour is set at
// the end. A second entry of the same name replaces the first one's colour.
void DXFReader::read_layer_entry()
{
    DXFLayer* layer = nullptr;
    int32_t colour = kDefaultColour;
    while (m_group.code != 0)
    {
        if (m_group.code == 2 && !m_group.text.empty())
            layer = FindNamed(m_layers, m_group.text, true);
        else if (m_group.code == 62)
            colour = m_group.int_value;
        read_group();
    }
    // The table's header has no further name group once its own name is passed, so it makes no
    // layer.
    if (layer)
        layer->colour = colour;
}

void DXFReader::scan_blocks()
{
    scan({{"BLOCK", &DXFReader::read_block_header}});
}

// Notes where a block's entities begin, its base point and its layer, without reading the
// entities. They are read anew for each insert, by expand.
void DXFReader::read_block_header()
{
    DXFBlock* block = nullptr;
    const DXFLayer* layer = nullptr;
    Vector3D base(0, 0, 0);
    size_t before = m_position;
    for (;;)
    {
        if (m_group.code == 0)
            break;
        ReadPoint(m_group, 10, base, 1.0);
        switch (m_group.code)
        {
        case 2:
        case 3:
            block = FindNamed(m_blocks, m_group.text, true);
            break;
        case 8:
            // Looked up but not made: a layer missing from the table leaves the block without one.
            layer = FindNamed(m_layers, m_group.text, false);
            break;
        default:
            break;
        }
        // Noted before each read, so that after the loop it is the start of the code 0 group that
        // ended the header. expand can then read that keyword again as the block's first entity.
        before = m_position;
        read_group();
    }
    if (block)
    {
        block->position = before;
        // Scaled by the units, as the points of the entities are, because the two are subtracted
        // from each other when the block is placed.
        block->base_point = base * m_units;
        block->layer = layer;
    }
    // Passes over the block's contents and its end mark, leaving the next "BLOCK" or "ENDSEC" for
    // scan.
    while (!m_group.is(0, "BLOCK") && !m_group.is(0, "ENDSEC"))
        read_group();
}

// Serves both the entities section and the contents of a block; "ENDBLK" ends the second.
void DXFReader::scan_entities()
{
    while (!m_group.is(0, "ENDSEC") && !m_group.is(0, "ENDBLK"))
    {
        const bool entity = m_group.is("POLYLINE") || m_group.is("VERTEX") ||
                            m_group.is("3DFACE") || m_group.is("INSERT");
        // Entities are counted against the budget only inside inserts, so the drawing's own are
        // read without limit. Returning in mid-block is harmless to the position, as read_insert
        // puts back position and group.
        if (entity && m_nesting > 0 && !charge())
            return;
        if (m_group.is("POLYLINE"))
        {
            read_group();
            read_polyline();
        }
        else if (m_group.is("VERTEX"))
        {
            read_group();
            read_vertex();
        }
        else if (m_group.is("3DFACE"))
        {
            read_group();
            read_3dface();
        }
        else if (m_group.is("INSERT"))
        {
            read_group();
            read_insert();
        }
        else if (m_group.is("SEQEND"))
        {
            // Numbers in later face records on this record count from here: with 8 vertices
            // present, number 1 then means index 8.
            if (m_current)
                m_current->vertex_base = int32_t(m_current->vertices.size());
            // The axes belong to one polyline and must not turn the points of the next.
            m_ocsActive = false;
            read_group();
        }
        else
        {
            // Each entity name is noted once, in order of appearance, for the message given when
            // nothing is imported.
            if (m_group.code == 0 && m_group.kind == DXFGroup::Text && !m_group.text.empty() &&
                std::find(m_unread.begin(), m_unread.end(), m_group.text) == m_unread.end())
                m_unread.push_back(m_group.text);
            skip_to_code0();
        }
    }
}

// Empty outside inserts. An entity whose layer is still empty after its groups are read is dropped
// by the readers.
GString DXFReader::default_layer() const
{
    return m_currentLayer ? m_currentLayer->name : GString();
}

// Resolves a colour while reading, since the insert it may depend on is known only then. By block
// takes the colour of the insert being expanded; by layer takes the layer's.
int32_t DXFReader::entity_colour(int32_t colour, const GString& layer) const
{
    if (colour == kColourByBlock)
        return PaletteNumber(m_currentColour);
    // Must be tested before PaletteNumber, which would turn 256 into white.
    if (colour == kColourByLayer)
    {
        for (const auto& l : m_layers)
            if (l->name == layer)
                return PaletteNumber(l->colour);
        return kDefaultColour;
    }
    return PaletteNumber(colour);
}

// The order matters: the entity's own axes first, then the placing of the insert, which holds all
// enclosing inserts too.
Vector3D DXFReader::placed(const Vector3D& p, bool with_ocs) const
{
    Vector3D q = with_ocs && m_ocsActive ? m_ocs * p : p;
    return m_nesting > 0 ? m_insert * q : q;
}

// Reads only the polyline's header. Its points follow as VERTEX entities and find the record again
// through the layer.
void DXFReader::read_polyline()
{
    EntityHead head(default_layer());
    int32_t m = 0, n = 0;
    Vector3D extrusion(0, 0, 1);
    while (m_group.code != 0)
    {
        head.read(m_group);
        ReadPoint(m_group, 210, extrusion, 1.0);
        switch (m_group.code)
        {
        case 71:
            m = m_group.int_value;
            break;
        case 72:
            n = m_group.int_value;
            break;
        default:
            break;
        }
        read_group();
    }
    if (head.layer.isEmpty())
        return;
    // Only a polyline with none of the flags 8, 16 and 64 takes axes from its extrusion; they hold
    // for its vertices until "SEQEND".
    if ((head.flags & (8 | 16 | 64)) == 0)
    {
        m_ocsActive = !IsWorldZ(extrusion);
        m_ocs = m_ocsActive ? ArbitraryAxes(extrusion) : Matrix3D();
    }
    // Closes the layer's open record, so that this polyline's vertices are not joined to an
    // earlier one's.
    if (DXFEntityRecord* current = find_record(head.layer, false))
        current->finished = true;
    const bool closed = (head.flags & (1 | 32)) != 0;
    // An open polyline without flag 16 makes no record here; its first vertex does.
    if (closed || (head.flags & 16))
    {
        DXFEntityRecord* record = find_record(head.layer, true);
        record->closed = closed;
        record->colour = entity_colour(head.colour, head.layer);
        if (head.flags & 16)
        {
            record->kind = DXFEntityRecord::PolygonMesh;
            record->m_count = m;
            record->n_count = n;
        }
    }
}

// A vertex is either a position or a face made of up to four vertex numbers. Which one it is
// depends on its flags and on the kind its record already has.
void DXFReader::read_vertex()
{
    EntityHead head(default_layer());
    Vector3D p(0, 0, 0);
    int32_t numbers[4] = {};
    while (m_group.code != 0)
    {
        head.read(m_group);
        ReadPoint(m_group, 10, p, m_units);
        switch (m_group.code)
        {
        case 71:
        case 72:
        case 73:
        case 74:
            numbers[m_group.code - 71] = m_group.int_value;
            break;
        default:
            break;
        }
        read_group();
    }
    if (head.layer.isEmpty())
        return;
    DXFEntityRecord* record = find_record(head.layer, true);
    if (head.flags & 128)
        record->kind = DXFEntityRecord::FaceMesh;
    // In a face mesh, flags 192 (128 and 64) give a position and 128 alone gives a face. In a
    // record of another kind each vertex is a position.
    if ((head.flags & 64) || record->kind != DXFEntityRecord::FaceMesh)
    {
        record->vertices.push_back(placed(p, true));
        return;
    }
    // A face record: negative numbers mark the edge from that corner hidden;
    // a number 0 names no vertex, and its face is dropped.
    const auto add = [&](int32_t a, int32_t b, int32_t c)
    {
        DXFFace face;
        const int32_t corners[3] = {a, b, c};
        for (int k = 0; k < 3; ++k)
        {
            if (corners[k] == 0)
                return;
            // Numbers count from 1. With base 8, the number -3 gives index 10 and a hidden edge.
            // The index is not checked against the vertices here; build_faces drops faces that
            // reach outside them.
            face.vertex[k] = record->vertex_base + std::abs(corners[k]) - 1;
            face.invisible[k] = corners[k] < 0;
        }
        face.colour = entity_colour(head.colour, head.layer);
        record->faces.push_back(face);
    };
    add(numbers[0], numbers[1], numbers[2]);
    // Four corners become two triangles that share the line from the first to the third.
    if (numbers[3] != 0)
        add(numbers[0], numbers[2], numbers[3]);
}

// Turns one face of three or four corners into at most two triangles and adds them to the layer's
// open record, so that the faces of a layer gather in one mesh.
void DXFReader::read_3dface()
{
    EntityHead head(default_layer());
    Vector3D corners[4] = {};
    bool fourth = false;
    while (m_group.code != 0)
    {
        // Corner k has the codes 10 + k, 20 + k and 30 + k, so the third is 12, 22 and 32. Any
        // coordinate of the last corner marks it as given.
        if (!head.read(m_group))
            for (uint32_t k = 0; k < 4; ++k)
                if (ReadPoint(m_group, 10 + k, corners[k], m_units))
                    fourth |= k == 3;
        read_group();
    }
    if (head.layer.isEmpty())
        return;
    // Corners at the place of one before them are that corner: a face of
    // three places is a triangle (LightWave repeats the first, others the
    // last), and a triangle of no area is left out.
    const int count = fourth ? 4 : 3;
    // Holds the file's numbers of the corners that differ. The triangles below index this array,
    // not the corners directly.
    int kept[4];
    int n = 0;
    for (int k = 0; k < count; ++k)
        if (std::none_of(kept, kept + n, [&](int j) { return corners[j] == corners[k]; }))
            kept[n++] = k;
    DXFFace faces[2];
    int made = 0;
    if (n == 4)
    {
        // Edges 0 to 2 of the first half, the diagonal hidden on the second.
        faces[0].vertex[0] = 0, faces[0].vertex[1] = 1, faces[0].vertex[2] = 2;
        for (int k = 0; k < 3; ++k)
            faces[0].invisible[k] = (head.flags >> k) & 1;
        faces[1].vertex[0] = 0, faces[1].vertex[1] = 2, faces[1].vertex[2] = 3;
        faces[1].invisible[0] = true;
        faces[1].invisible[1] = (head.flags & 4) != 0;
        faces[1].invisible[2] = (head.flags & 8) != 0;
        made = 2;
    }
    else if (n == 3)
    {
        // Each edge takes the flag of the edge of the file that ends at
        // its end.
        for (int k = 0; k < 3; ++k)
        {
            faces[0].vertex[k] = k;
            // When the fourth corner repeats the third, kept is 0, 1, 2: the edges end at 1, 2 and
            // 0 and take the flag bits 0, 1 and 3.
            const int end = kept[(k + 1) % 3];
            faces[0].invisible[k] = (head.flags >> ((end + count - 1) % count)) & 1;
        }
        made = 1;
    }
    const auto flat = [&](const DXFFace& f)
    {
        // The cross product's length is twice the area, and longest is already a square, so the
        // test does not depend on the drawing's scale. Three corners at one place compare 0 with 0
        // and count as flat.
        const Vector3D a = corners[kept[f.vertex[0]]], b = corners[kept[f.vertex[1]]],
                       c = corners[kept[f.vertex[2]]];
        const double longest =
            std::max({(b - a).sqlength(), (c - b).sqlength(), (a - c).sqlength()});
        // A corner that is no number is the import checks' to put right.
        return std::isfinite(longest) && !(((b - a) * (c - a)).length() > kFlatFace * longest);
    };
    // Moves the triangles with an area to the front of the array, keeping their order.
    int left = 0;
    for (int f = 0; f < made; ++f)
        if (!flat(faces[f]))
            faces[left++] = faces[f];
    // A face that made no triangle counts as one. A face of four corners with one flat half also
    // counts as one, and its other half is kept.
    m_flatFaces += std::max(made, 1) - left;
    if (left == 0)
        return;
    DXFEntityRecord* record = find_record(head.layer, true);
    record->kind = DXFEntityRecord::FaceMesh;
    // The corners the faces left use, in the order they use them.
    int32_t local[4] = {-1, -1, -1, -1};
    const int32_t resolved = entity_colour(head.colour, head.layer);
    for (int f = 0; f < left; ++f)
    {
        DXFFace face = faces[f];
        face.colour = resolved;
        for (int32_t& v : face.vertex)
        {
            if (local[v] < 0)
            {
                local[v] = int32_t(record->vertices.size());
                // No extrusion axes are applied to these corners, only the placing of an insert.
                record->vertices.push_back(placed(corners[kept[v]], false));
            }
            v = local[v];
        }
        record->faces.push_back(face);
    }
}

// Reads an insert and at once replays its block for each column and row. State that the block's
// entities depend on is set before the replay and put back after it.
void DXFReader::read_insert()
{
    DXFBlock* block = nullptr;
    const DXFLayer* layer = nullptr;
    Vector3D at(0, 0, 0), scale(1, 1, 1), extrusion(0, 0, 1);
    float columnSpacing = 0, rowSpacing = 0, rotation = 0;
    int32_t colour = kColourByLayer, columns = 1, rows = 1;
    while (m_group.code != 0)
    {
        const double r = m_group.real_value;
        ReadPoint(m_group, 10, at, m_units);
        ReadPoint(m_group, 210, extrusion, 1.0);
        switch (m_group.code)
        {
        case 2:
            block = FindNamed(m_blocks, m_group.text, false);
            break;
        case 8:
            layer = FindNamed(m_layers, m_group.text, false);
            break;
        case 41:
            scale.x = r;
            break;
        case 42:
            scale.y = r;
            break;
        case 43:
            scale.z = r;
            break;
        case 44:
            columnSpacing = float(r * m_units);
            break;
        case 45:
            rowSpacing = float(r * m_units);
            break;
        case 50:
            rotation = float(r);
            break;
        case 62:
            colour = m_group.int_value;
            break;
        case 70:
            columns = m_group.int_value;
            break;
        case 71:
            rows = m_group.int_value;
            break;
        default:
            break;
        }
        read_group();
    }
    // The groups have been read by now, so returning here leaves the next entity held and the
    // insert is simply passed over.
    if (!block || m_nesting >= kMostNesting || m_expansionSpent)
        return;
    // A block already being expanded is not expanded again inside itself.
    if (std::find(m_expanding.begin(), m_expanding.end(), block) != m_expanding.end())
        return;
    // The block's entities coloured by block take this. An insert itself coloured by block takes
    // the colour of the insert around it.
    const int32_t insertColour = colour == kColourByLayer
                                     ? (layer ? PaletteNumber(layer->colour) : kDefaultColour)
                                     : entity_colour(colour, layer ? layer->name : GString());
    const int32_t savedColour = m_currentColour;
    const DXFLayer* savedLayer = m_currentLayer;
    // Replaying moves the reader into the block, so the group after this insert and its position
    // are kept for going on.
    const DXFGroup savedGroup = m_group;
    const size_t savedPosition = m_position;
    m_currentColour = insertColour;
    // Entities of the block without a layer go to the insert's layer, or to the block's own when
    // the insert names none that is known.
    m_currentLayer = layer ? layer : block->layer;
    const double angle = double(rotation) * kPi / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const Matrix3D turn(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const Matrix3D frame = IsWorldZ(extrusion) ? Matrix3D() : ArbitraryAxes(extrusion);
    // Applied from right to left, after the base point is taken off: scale, turn, shift, then the
    // extrusion's axes. With base (1, 0, 0), scale 2, 90 degrees and insertion point (10, 0, 0),
    // the point (3, 0, 0) goes to (2, 0, 0), (4, 0, 0), (0, 4, 0) and (10, 4, 0).
    const Matrix3D placing = frame * Matrix3D::shift(at) * turn * Matrix3D::scale(scale);
    m_expanding.push_back(block);
    for (int32_t column = 0; column < columns && !m_expansionSpent; ++column)
        for (int32_t row = 0; row < rows && !m_expansionSpent; ++row)
        {
            // The origin is later subtracted, so taking the cell's offset from it moves the copy
            // forward: column 2 at spacing 5 moves by 10 along x.
            const Vector3D origin = block->base_point - Vector3D(double(column) * columnSpacing,
                                                                 double(row) * rowSpacing, 0);
            // Each copy costs one even if its block holds nothing that is read, which bounds huge
            // counts of columns and rows.
            if (charge())
                expand(*block, placing * Matrix3D::shift(-1.0 * origin));
        }
    m_expanding.pop_back();
    m_position = savedPosition;
    m_group = savedGroup;
    m_currentColour = savedColour;
    m_currentLayer = savedLayer;
}

// Reads the block's entities under the placing of this copy. Multiplying onto the matrix in force
// makes nested blocks follow the inserts around them.
void DXFReader::expand(const DXFBlock& block, const Matrix3D& instance)
{
    const Matrix3D saved = m_insert;
    m_insert = saved * instance;
    m_position = block.position;
    ++m_nesting;
    read_group();
    scan_entities();
    --m_nesting;
    m_insert = saved;
}

// Takes one from the budget shared by copies and the entities inside them. Once it is spent, each
// later call refuses, and the loops in read_insert and scan_entities stop.
bool DXFReader::charge()
{
    if (m_expansionSpent)
        return false;
    if (++m_expanded > m_budget)
    {
        // Held at the budget, so the message in read_text names the number that was allowed and
        // not one more.
        m_expanded = m_budget;
        m_expansionSpent = true;
        return false;
    }
    return true;
}

// --- tables ---------------------------------------------------------------------------

DXFEntityRecord* DXFReader::find_record(const GString& layer, bool create)
{
    // Finds the layer's open record, the current one first and then from the newest back; finished
    // ones are passed over. A record found becomes the current one even when none was to be made,
    // and "SEQEND" works on that.
    if (m_current && !m_current->finished && m_current->layer_name == layer)
        return m_current;
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it)
        if (!(*it)->finished && (*it)->layer_name == layer)
            return m_current = it->get();
    if (!create)
        return nullptr;
    m_records.push_back(std::make_unique<DXFEntityRecord>());
    m_current = m_records.back().get();
    m_current->layer_name = layer;
    return m_current;
}

// --- building -------------------------------------------------------------------------

void DXFReader::build_objects(G3D_Object_List& objects)
{
    G3D_Object_List made;
    for (const auto& record : m_records)
    {
        // A polyline header may have no vertices after it; build_faces also needs at least one for
        // its box.
        if (record->vertices.empty())
            continue;
        G3D_Object* object = nullptr;
        switch (record->kind)
        {
        case DXFEntityRecord::Polyline:
            object = build_line(*record);
            break;
        case DXFEntityRecord::PolygonMesh:
            object = build_grid(*record);
            break;
        case DXFEntityRecord::FaceMesh:
            object = build_faces(*record);
            break;
        }
        if (!object)
            continue;
        // group_by_layer recognises objects of one layer by this label, so it has to be set
        // before.
        object->set_label(record->layer_name.c_str());
        made.insert(object);
    }
    group_by_layer(made);
    for (long i = 0; i < made.getCount(); ++i)
        objects.insert(made.at(i));
}

G3D_Object* DXFReader::build_line(const DXFEntityRecord& record)
{
    auto* line = new ProjectableBrokenLine3D(0);
    for (const Vector3D& p : record.vertices)
        line->insert_last(p);
    if (record.closed)
        line->set_closed(true);
    return line;
}

G3D_Object* DXFReader::build_grid(const DXFEntityRecord& record)
{
    // A record with fewer vertices than its counts promise is built from
    // the whole rows it has.
    const long n = record.n_count;
    // The mesh takes its counts as unsigned short. This test also comes before the division by n
    // below, so a count of 0 never reaches it.
    if (n < 2 || n > 0xFFFF)
        return nullptr;
    // With counts of 4 rows by 3 and only 10 vertices, 3 rows are built and the tenth vertex is
    // left out.
    const long rows = std::min<long>(record.m_count, long(record.vertices.size()) / n);
    if (rows < 2 || rows > 0xFFFF)
        return nullptr;
    auto* mesh = new BilinearMesh((unsigned short)rows, (unsigned short)n);
    // Vertices lie row after row: with n 3, k 7 is row 2, column 1.
    for (long k = 0; k < rows * n; ++k)
        mesh->set_vertex((unsigned short)(k / n), (unsigned short)(k % n),
                         record.vertices[size_t(k)]);
    mesh->collect_triangles();
    if (record.closed)
        mesh->set_closedv(1);
    auto* material = new Shader(Shader::MaterialShader);
    material->insert(new ConstantColorShader(PaletteColour(record.colour)));
    mesh->attach_shader(material);
    AreaEditBehaviour::convert_into_areaeditable(mesh);
    return mesh;
}

G3D_Object* DXFReader::build_faces(const DXFEntityRecord& record)
{
    const long nv = long(record.vertices.size());
    // Faces naming a vertex the record does not have are dropped before the face count is set, so
    // the mesh has no gaps.
    std::vector<const DXFFace*> faces;
    faces.reserve(record.faces.size());
    for (const DXFFace& face : record.faces)
        if (std::all_of(std::begin(face.vertex), std::end(face.vertex),
                        [nv](int32_t v) { return v >= 0 && v < nv; }))
            faces.push_back(&face);
    auto* mesh = new Emulated3DSMesh;
    mesh->set_vertex_count(nv);
    for (long v = 0; v < nv; ++v)
        mesh->ivector(v) = record.vertices[size_t(v)];
    mesh->set_face_count(long(faces.size()));
    auto* material = new EmulatedMaterial3DS();
    // Runs parallel to the material's entries: place i holds the colour number entry i was made
    // for.
    std::vector<int32_t> entryColours;
    for (size_t f = 0; f < faces.size(); ++f)
    {
        const DXFFace& face = *faces[f];
        for (short k = 0; k < 3; ++k)
        {
            mesh->ivertex(long(f), k, face.vertex[k]);
            mesh->edge_visible(long(f), k, !face.invisible[k]);
        }
        // Entries are told apart by their colour, the newest looked at first.
        const RGB_Color rgb = PaletteColour(face.colour);
        // The comparison is by RGB, so two numbers of the same colour share an entry, named after
        // the number that came first. The search ends at -1 when a new one is needed.
        long entry = long(entryColours.size()) - 1;
        while (entry >= 0 && !(PaletteColour(entryColours[size_t(entry)]) == rgb))
            --entry;
        if (entry < 0)
        {
            auto* mat = new MatEntry();
            const GString name = GString::Format("ACI_%d", int(face.colour));
            mat->set_name(name.c_str());
            mat->set_label(name.c_str());
            mat->m_ambient = GFColor(rgb);
            mat->m_diffuse = GFColor(rgb);
            material->add_mat_entry(mat);
            entryColours.push_back(face.colour);
            entry = long(entryColours.size()) - 1;
        }
        mesh->set_material_index(long(f), short(entry));
    }
    mesh->attach_shader(material);
    // The texture space spans the two longest sides of the box.
    Vector3D low = record.vertices.front(), high = low;
    for (const Vector3D& p : record.vertices)
    {
        low = Vector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    const Vector3D size = high - low;
    // Sorted by length, longest first; equal sides keep the order x, y, z. A box of 2 by 5 by 3
    // gives 1, 2, 0, so u runs along y and v along z.
    int axes[3] = {0, 1, 2};
    const double sides[3] = {size.x, size.y, size.z};
    std::stable_sort(std::begin(axes), std::end(axes),
                     [&sides](int a, int b) { return sides[a] > sides[b]; });
    const auto share = [&](const Vector3D& p, int axis)
    {
        const double from[3] = {p.x - low.x, p.y - low.y, p.z - low.z};
        // Runs from 0 to 1 over the side. A side of no length gives 0 and not a division by zero.
        return sides[axis] > 0 ? float(from[axis] / sides[axis]) : 0.0f;
    };
    for (long v = 0; v < nv; ++v)
    {
        const Vector3D& p = record.vertices[size_t(v)];
        mesh->set_parametric_coordinates(v, share(p, axes[0]), share(p, axes[1]));
    }
    AreaEditBehaviour::convert_into_areaeditable(mesh);
    return mesh;
}

// Empties the list and fills it again, with objects that share a label put under one new parent.
// An object alone on its label goes back as it was.
void DXFReader::group_by_layer(G3D_Object_List& objects)
{
    const GString part = ModuleText(IDS_DXF_PART);
    G3D_Object_List grouped;
    while (objects.getCount() > 0)
    {
        G3D_Object* first = objects.at(0);
        const std::string label = first->get_label() ? first->get_label() : "";
        std::vector<G3D_Object*> same{first};
        // Runs backwards because removing an object shifts only those after it, which have been
        // looked at already.
        for (long i = objects.getCount() - 1; i > 0; --i)
        {
            G3D_Object* other = objects.at(i);
            if (label == (other->get_label() ? other->get_label() : ""))
            {
                same.push_back(other);
                objects.at_remove(i);
            }
        }
        objects.at_remove(0);
        if (same.size() == 1)
        {
            grouped.insert(first);
            continue;
        }
        auto* group = new G3D_Object;
        group->set_options(1, true);
        group->set_label(label.c_str());
        // For A, B, C of one layer, same holds A, C, B. They are inserted from the back as B, C, A
        // and numbered 3, 2 and 1.
        for (size_t i = same.size(); i-- > 0;)
        {
            const GString suffix = GString::Format(part.c_str(), int(i + 1));
            same[i]->set_label((label + suffix.c_str()).c_str());
            group->insert(same[i]);
        }
        grouped.insert(group);
    }
    for (long i = 0; i < grouped.getCount(); ++i)
        objects.insert(grouped.at(i));
}

// --- the importer ---------------------------------------------------------------------

namespace
{
/// The entities a drawing may hold that the reader does not read, as its
/// messages name them.
struct UnreadKind
{
    const char* entity;
    const char* what;
};
constexpr UnreadKind kUnreadKinds[] = {
    {"LWPOLYLINE", "2-D polylines"},
    {"CIRCLE", "circles"},
    {"ARC", "arcs"},
    {"LINE", "lines"},
    {"POINT", "points"},
    {"ELLIPSE", "ellipses"},
    {"SPLINE", "splines"},
    {"SOLID", "2-D solids"},
    {"TRACE", "traces"},
    {"TEXT", "texts"},
    {"MTEXT", "texts"},
    {"HATCH", "hatches"},
    {"DIMENSION", "dimensions"},
    {"VIEWPORT", "viewports"},
    {"3DSOLID", "solids"},
    {"REGION", "regions"},
    {"MESH", "meshes"},
    {"ATTDEF", "attribute definitions"},
};

/// "2-D polylines (LWPOLYLINE), circles (CIRCLE) and FOO entities (FOO)".
std::string UnreadKinds(const std::vector<std::string>& entities)
{
    std::string text;
    for (size_t i = 0; i < entities.size(); ++i)
    {
        const auto known =
            std::find_if(std::begin(kUnreadKinds), std::end(kUnreadKinds),
                         [&](const UnreadKind& k) { return entities[i] == k.entity; });
        // The last of several names is joined by " and ", the others by commas; a name missing
        // from the table is called "entities".
        if (i > 0)
            text += i + 1 == entities.size() ? " and " : ", ";
        text += known != std::end(kUnreadKinds) ? known->what : "entities";
        text += " (" + entities[i] + ")";
    }
    return text;
}
} // namespace

void DXFImporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_DXF_FILTER);
}

void DXFImporter::import_objects(const char* path, G3D_Object_List& objects)
{
    double ratio = 1.0;
    // Without a ratio the import ends here, with nothing read and nothing reported.
    if (!GSUSImportExportDialog::GetImportExportRatio(ratio))
        return;
    // The scale the file is read in is given back afterwards.
    GInputScaleScope scale(ratio);
    // Made after the scope above, because the reader takes the scale once, at construction, and
    // multiplies points by it while reading.
    DXFReader reader(GSUSInfo::InputScale());
    GWaitCursor wait;
    const bool read = reader.read_file(path);
    if (read)
        reader.build_objects(objects);
    // Reported whether or not objects came, as faces without area may be missing from an import
    // that otherwise worked.
    ImportReport::Current().counted(reader.flat_faces(), ModuleText(IDS_DXF_FLAT_FACE).c_str(),
                                    ModuleText(IDS_DXF_FLAT_FACES).c_str());
    if (objects.getCount() > 0)
        return;
    // Why nothing came.
    std::string reason;
    // The first reason that fits is given, so the order counts. A binary drawing also stops the
    // reader as damaged, since its first line is no group code, and so it is tested before damage.
    if (!read)
        reason = ModuleText(IDS_DXF_NOT_OPENED).c_str();
    else if (FileSystem::GetFileSize(path) == 0)
        reason = ModuleText(IDS_DXF_EMPTY_FILE).c_str();
    else if (IsBinaryDrawing(path))
        reason = ModuleText(IDS_DXF_BINARY).c_str();
    else if (reader.damaged_at() != DXFReader::NoDamage)
        reason = GString::Format(ModuleText(IDS_DXF_DAMAGED_AT).c_str(),
                                 (unsigned long)reader.damaged_at())
                     .c_str();
    else if (reader.flat_faces() > 0)
        reason = ModuleText(IDS_DXF_ONLY_FLAT).c_str();
    else if (!reader.unread_entities().empty())
        reason = GString::Format(ModuleText(IDS_DXF_ONLY_UNREAD).c_str(),
                                 UnreadKinds(reader.unread_entities()).c_str())
                     .c_str();
    else
        reason = ModuleText(IDS_DXF_NO_GEOMETRY).c_str();
    ImportReport::Current().nothing_imported(reason);
}
} // namespace DXFExportImportModule
