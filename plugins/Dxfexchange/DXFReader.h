// The DXF reader: the text form of a drawing read group by group, its layer
// table, its blocks and the entities that make geometry (3D polylines,
// polygon and polyface meshes, 3D faces and block insertions, which are
// expanded where they stand). The geometry is gathered per layer into
// records and then built into scene objects: broken lines, bilinear meshes
// and triangle meshes with one material entry per drawing colour, grouped
// by layer. DXFImporter puts it into File > Import.
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "base/GString.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace DXFExportImportModule
{
/// Ends the parse: the end of the file, or a group that does not read.
class DXF_EndOfFile
{
};

struct DXFGroup
{
    enum Kind : uint8_t
    {
        Integer = 0,
        Real = 1,
        Text = 2
    };
    uint32_t code = 0;
    Kind kind = Text;
    int32_t int_value = 0;
    double real_value = 0;
    std::string text;

    bool is(const char* keyword) const { return kind == Text && text == keyword; }
    bool is(uint32_t c, const char* keyword) const { return code == c && is(keyword); }
};

struct DXFLayer
{
    GString name;
    int32_t colour = 7;
};

struct DXFBlock
{
    GString name;
    /// Where the block's first entity starts.
    size_t position = 0;
    Vector3D base_point;
    const DXFLayer* layer = nullptr;
};

struct DXFFace
{
    int32_t vertex[3] = {};
    bool invisible[3] = {};
    int32_t colour = 7;
};

struct DXFEntityRecord
{
    enum Kind : uint8_t
    {
        Polyline = 0,
        PolygonMesh = 1,
        FaceMesh = 2
    };
    Kind kind = Polyline;
    bool closed = false;
    GString layer_name;
    std::vector<Vector3D> vertices;
    std::vector<DXFFace> faces;
    int32_t m_count = 0, n_count = 0;
    int32_t vertex_base = 0;
    bool finished = false;
    int32_t colour = 7;
};

class DXFReader
{
public:
    /// Insertions nest at most this deep.
    static constexpr int kMostNesting = 32;
    /// Block copies and the entities read inside them, for one import.
    static constexpr long kExpansionBudget = 1000000;

    /// Coordinates are multiplied by the units.
    explicit DXFReader(double units = 1.0);
    ~DXFReader();

    /// Reads the file (read only); false when it cannot be opened.
    bool read_file(const char* path);
    /// Reads the drawing's text; a bad group ends it quietly.
    void read_text(std::string text);
    /// The objects of the records, grouped by layer, into the list.
    void build_objects(G3D_Object_List& objects);

    const std::vector<std::unique_ptr<DXFEntityRecord>>& records() const { return m_records; }
    /// Whether insertions stopped at the budget.
    bool expansion_spent() const { return m_expansionSpent; }
    /// Of the last read: where the group lay that did not read (a code or
    /// a number that is none), NoDamage when the text read to its end.
    static constexpr size_t NoDamage = size_t(-1);
    size_t damaged_at() const { return m_damagedAt; }
    /// Of the last read: the 3D faces (or halves of them) left out for
    /// having no area, and the kinds of entity met that are not read, by
    /// name, in the order first met.
    long flat_faces() const { return m_flatFaces; }
    const std::vector<std::string>& unread_entities() const { return m_unread; }
    /// A smaller budget (for tests of what the budget does).
    void set_expansion_budget(long budget) { m_budget = budget; }

private:
    // --- groups ---
    /// One line of at most 1023 characters; false at the end of the file.
    bool read_line(std::string& line);
    /// The next group; at one that does not read (noted as the damage) or
    /// at the end of the text it throws DXF_EndOfFile.
    void read_group();
    void read_group_at();
    void skip_to_code0();

    // --- scanners ---
    /// A keyword and the reader that runs after the group that follows it.
    struct Step
    {
        const char* keyword;
        void (DXFReader::*reader)();
    };
    /// Until "ENDSEC": a step's keyword reads on and runs its reader, any
    /// other group is skipped to the next code 0.
    void scan(std::initializer_list<Step> steps);
    void section_loop();
    void scan_tables();
    void read_layer_entry();
    void scan_blocks();
    void read_block_header();
    void scan_entities();
    void read_polyline();
    void read_vertex();
    void read_3dface();
    void read_insert();
    void expand(const DXFBlock& block, const Matrix3D& instance);
    /// One more block copy or entity made by expansion; false once spent.
    bool charge();

    // --- tables ---
    DXFEntityRecord* find_record(const GString& layer, bool create);
    /// The colour of an entity: by block, by layer, or its own.
    int32_t entity_colour(int32_t colour, const GString& layer) const;
    GString default_layer() const;
    Vector3D placed(const Vector3D& p, bool with_ocs) const;

    // --- building ---
    G3D_Object* build_line(const DXFEntityRecord& record);
    G3D_Object* build_grid(const DXFEntityRecord& record);
    G3D_Object* build_faces(const DXFEntityRecord& record);
    static void group_by_layer(G3D_Object_List& objects);

    std::string m_text;
    size_t m_position = 0;
    DXFGroup m_group;

    std::vector<std::unique_ptr<DXFEntityRecord>> m_records;
    std::vector<std::unique_ptr<DXFBlock>> m_blocks;
    std::vector<std::unique_ptr<DXFLayer>> m_layers;
    DXFEntityRecord* m_current = nullptr;
    double m_units;
    Matrix3D m_ocs;
    bool m_ocsActive = false;
    Matrix3D m_insert;
    int m_nesting = 0;
    int32_t m_currentColour = 7;
    const DXFLayer* m_currentLayer = nullptr;
    /// The blocks being expanded, outermost first.
    std::vector<const DXFBlock*> m_expanding;
    long m_budget = kExpansionBudget;
    long m_expanded = 0;
    bool m_expansionSpent = false;
    size_t m_damagedAt = NoDamage;
    long m_flatFaces = 0;
    std::vector<std::string> m_unread;
};

/// The frame of the DXF arbitrary axis algorithm for an extrusion
/// direction: x and y go onto its axes, z onto the direction.
Matrix3D ArbitraryAxes(const Vector3D& extrusion);

class DXFImporter : public G3D_Importer
{
public:
    /// "DXF...|DXF file (*.dxf)|*.dxf".
    void file_filter(GString& filter) const override;
    /// Asks for the unit ratio and reads the file's objects into the list;
    /// the input scale is given back as it was found. An import that
    /// brings nothing says why in the import's message.
    void import_objects(const char* file, G3D_Object_List& objects) override;

    G_DECLARE_META()
};
} // namespace DXFExportImportModule
