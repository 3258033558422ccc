// The OBJ reader: Wavefront geometry files read line by line into tables
// of vertices, texture vertices, normals and faces, with the names of
// groups, materials, maps and libraries they use. Faces reference vertices
// by one-based or negative (from the last read) indices. Only reading is
// done: save answers false.
#pragma once

#include "base/GCollection.h"
#include "base/GString.h"
#include "math/Vector3D.h"

#include <functional>
#include <set>
#include <vector>

namespace OBJExportImport
{
/// One face as read: a vertex index per corner, and a texture and a normal
/// index per corner when the face carries them (all zero-based).
class OBJFace
{
public:
    OBJFace(long corners, long textureIndices, long normalIndices);
    OBJFace(const OBJFace&) = default;
    OBJFace& operator=(const OBJFace&) = default;

    long getCount() const { return long(vertices.size()); }
    long vtCount() const { return long(textures.size()); }
    long vnCount() const { return long(normals.size()); }

    std::vector<long> vertices;
    std::vector<long> textures;
    std::vector<long> normals;
    long smoothing = 0;
    long material = -1;
    long map = -1;
    std::set<long> groups;
};

class OBJFile
{
public:
    /// Tokens a line holds at most.
    static constexpr int kMaxTokens = 2048;
    /// The bytes of one read, its terminator included: a longer line is
    /// read as several.
    static constexpr int kLineBuffer = 8192;

    OBJFile();
    virtual ~OBJFile();
    OBJFile(const OBJFile&) = delete;
    OBJFile& operator=(const OBJFile&) = delete;

    /// Reads the whole file into the tables, after emptying them. False
    /// when the file cannot be opened (message 7) or the reading was
    /// stopped at a bad face; the tables are then empty.
    virtual bool parse(const char* path);
    /// Nothing is written: false.
    virtual bool save(const char* path);
    /// Takes the face over; here it joins the faces.
    virtual bool insert_face(OBJFace* face);

    /// Empties every table and resets the current state.
    void free();
    /// The group's index, appended when new; it joins the current groups.
    int insert_grp(const GString& name);
    /// The material name's index, appended when new; it becomes current.
    int insert_mtl(const GString& name);
    /// "off" gives -1; another name is found or appended. The result
    /// becomes the current map.
    int insert_map(const GString& name);
    /// One face statement; true when the reading goes on.
    bool parse_face(char* const* tokens, int count);

    /// Splits the line in place into at most `max` tokens; `tokens` holds
    /// max + 1 entries, the one after the last token being "". Quoted
    /// tokens may hold blanks.
    static int parse_string(char* line, char** tokens, int max);
    /// The vertex, texture and normal index of a face reference
    /// ("n", "n/t", "n/t/m", "n//m") among `count` entries read so far;
    /// false when there is none or it lies outside them.
    static bool vertparse(char* token, long count, long& index);
    static bool texparse(char* token, long count, long& index);
    static bool normparse(char* token, long count, long& index);
    /// Token i of a line of `count` tokens, or "" beyond its last.
    static const char* token(char* const* tokens, int count, int i)
    {
        return i < count ? tokens[i] : "";
    }
    /// Tokens `first` to the last joined by single blanks: a name that
    /// holds blanks ("" when there is none).
    static GString rest_of_line(char* const* tokens, int count, int first);
    /// Every "/" of the path becomes a backslash, in place.
    static char* fn2dos(char* path);
    /// Tokens 2 to 4 of a line as numbers; a missing one is 0, the third
    /// `third`.
    static Vector3D numbers(char* const* tokens, int count, double third);

    /// How a reading of statements ended.
    enum class ReadEnd
    {
        NotOpened,
        Stopped,
        Finished,
    };
    /// Opens the file as text and hands each statement (its tokens and
    /// their count; empty and "#" lines skipped) to `statement` until it
    /// answers false, "." the decimal point; the line number counts the
    /// lines read.
    ReadEnd read_statements(const char* path,
                            const std::function<bool(char** tokens, int count)>& statement);

    const std::vector<Vector3D>& vertices() const { return m_vertices; }
    const std::vector<Vector3D>& texture_vertices() const { return m_textureVertices; }
    const std::vector<Vector3D>& normals() const { return m_normals; }
    const TGCollection<OBJFace>& faces() const { return m_faces; }
    const std::vector<GString>& group_names() const { return m_groupNames; }
    long smoothing_group() const { return m_smoothing; }
    const GString& object_name() const { return m_objectName; }
    const std::vector<GString>& map_libraries() const { return m_mapLibraries; }
    const std::vector<GString>& map_names() const { return m_mapNames; }
    const std::vector<GString>& material_libraries() const { return m_materialLibraries; }
    const std::vector<GString>& material_names() const { return m_materialNames; }
    long current_map() const { return m_currentMap; }
    long current_material() const { return m_currentMaterial; }
    const std::set<long>& current_groups() const { return m_currentGroups; }
    long line_number() const { return m_line; }
    /// The line ("l") and point ("p") statements read, which make no faces.
    long lines_and_points() const { return m_linesAndPoints; }

protected:
    /// The faces read, for a reader that takes them over.
    TGCollection<OBJFace>& faces_read() { return m_faces; }

private:
    /// One statement of `count` tokens; false when the reading stops.
    bool parse_statement(char** tokens, int count, double scale);

    std::vector<Vector3D> m_vertices;
    std::vector<Vector3D> m_textureVertices;
    std::vector<Vector3D> m_normals;
    TGCollection<OBJFace> m_faces;
    std::vector<GString> m_groupNames;
    long m_smoothing = 0;
    GString m_objectName;
    std::vector<GString> m_mapLibraries;
    std::vector<GString> m_mapNames;
    std::vector<GString> m_materialLibraries;
    std::vector<GString> m_materialNames;
    long m_currentMap = -1;
    long m_currentMaterial = -1;
    std::set<long> m_currentGroups;
    long m_linesAndPoints = 0;
    long m_line = 0;
};
} // namespace OBJExportImport
