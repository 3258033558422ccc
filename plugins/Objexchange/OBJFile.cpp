/*
 * Reads an OBJ file into lists of points, names and faces. parse empties the object, and
 * read_statements then feeds it one split line at a time through parse_statement, which either
 * appends to a list or changes the current material, map, groups or smoothing. parse_face copies
 * that current state into each face it stores and checks the corner references against the entries
 * read so far, so the order of the lines matters. A file that cannot be opened, or a reading the
 * user stops, leaves the object empty.
 */
#include "plugins/Objexchange/OBJFile.h"

#include "app/external/ImportReport.h"
#include "base/GSUSInfo.h"
#include "gui/dialogs/MsgBox.h"
#include "plugins/Objexchange/ObjexchangeModule.h"
#include "plugins/Objexchange/ObjexchangeResource.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

namespace OBJExportImport
{
namespace
{
/// The faces' room grows by half when full (a step of 0), so that a large
/// file is not copied again every few thousand faces.
constexpr long kFaceStep = 0;
/// The boxes of the reader's messages: an error with OK, and one asking
/// whether to go on.
constexpr unsigned long kCantOpenBox = 1;
constexpr unsigned long kGoOnBox = 0x101;
/// The answer Yes of a message box.
constexpr unsigned long kYes = 6;

// Token tables hold pointers to writable text, so the empty token is an array and not a literal.
char gNoToken[1] = {0};

/// A whole number from the leading characters of the text, 0 without any.
long WholeNumber(const char* text)
{
    // strtol sets errno on failure and does not clear it on success, so an old value has to go
    // first. Reading stops at the first character that is no digit: "12/5/7" gives 12, and "off"
    // gives 0.
    errno = 0;
    const long n = std::strtol(text, nullptr, 10);
    return errno == ERANGE ? (n < 0 ? LONG_MIN : LONG_MAX) : n;
}

/// The zero-based index of a one-based or negative reference among
/// `count` entries.
bool Resolve(long reference, long count, long& index)
{
    if (reference == LONG_MIN)
        return false;
    // With 8 entries, 1 gives 0 and 8 gives 7, while -1 gives 7 and -8 gives 0. A reference of 0
    // becomes -1 and 9 becomes 8, and both are refused with the index left untouched.
    const long i = reference >= 0 ? reference - 1 : count + reference;
    if (i < 0 || i >= count)
        return false;
    index = i;
    return true;
}

bool CarriesTexture(const char* reference)
{
    // "3/4" and "3/4/5" carry one, "3//5" does not. "3/" counts as carrying one too, and texparse
    // then refuses it, since the missing number reads as 0.
    const char* slash = std::strchr(reference, '/');
    return slash && slash[1] != '/';
}

bool CarriesNormal(const char* reference)
{
    // "3//5" and "3/4/5" carry one; "3/4" and "3/4/" do not.
    const char* slash = std::strchr(reference, '/');
    const char* second = slash ? std::strchr(slash + 1, '/') : nullptr;
    return second && second[1] != '\0';
}

/// The name's index, searched from the last entry back; appended when new.
long IndexOf(std::vector<GString>& names, const GString& name)
{
    for (size_t i = names.size(); i-- > 0;)
        if (std::strcmp(names[i].c_str(), name.c_str()) == 0)
            return long(i);
    names.push_back(name);
    return long(names.size()) - 1;
}
} // namespace

// Negative counts are raised to 0 first, since turned into a size they would become huge.
OBJFace::OBJFace(long corners, long textureIndices, long normalIndices)
    : vertices(size_t(std::max(corners, 0L))), textures(size_t(std::max(textureIndices, 0L))),
      normals(size_t(std::max(normalIndices, 0L)))
{
}

OBJFile::OBJFile() : m_faces(0, kFaceStep, true) {}

OBJFile::~OBJFile() = default;

bool OBJFile::save(const char*)
{
    return false;
}

bool OBJFile::insert_face(OBJFace* face)
{
    // The collection takes over the face that parse_face releases.
    m_faces.insert(face);
    return true;
}

// Run before a reading and after a failed one. The current map and material are indices into the
// name lists cleared here, so they must go back to -1, meaning none, together with them.
void OBJFile::free()
{
    m_vertices.clear();
    m_textureVertices.clear();
    m_normals.clear();
    m_faces.free_all();
    m_groupNames.clear();
    m_smoothing = 0;
    m_objectName = GString();
    m_mapLibraries.clear();
    m_mapNames.clear();
    m_materialLibraries.clear();
    m_materialNames.clear();
    m_currentMap = -1;
    m_currentMaterial = -1;
    m_currentGroups.clear();
    m_linesAndPoints = 0;
    m_line = 0;
}

int OBJFile::insert_grp(const GString& name)
{
    const long i = IndexOf(m_groupNames, name);
    // The group joins those already current, so "g a b" leaves both; the caller clears the old
    // ones first.
    m_currentGroups.insert(i);
    return int(i);
}

int OBJFile::insert_mtl(const GString& name)
{
    m_currentMaterial = IndexOf(m_materialNames, name);
    return int(m_currentMaterial);
}

int OBJFile::insert_map(const GString& name)
{
    // "off" ends the current map and is not stored as a name.
    m_currentMap = std::strcmp(name.c_str(), "off") == 0 ? -1 : IndexOf(m_mapNames, name);
    return int(m_currentMap);
}

// The line is cut up in place and the tokens point into it, so they hold only until the next line
// is read into the same buffer.
int OBJFile::parse_string(char* line, char** tokens, int max)
{
    int count = 0;
    char* p = line;
    const auto endsLine = [](char c) { return c == '\0' || c == '\n' || c == '\r'; };
    while (count < max)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (endsLine(*p))
            break;
        // A quoted token keeps its blanks and loses its quotes: usemtl "dark wood" gives two
        // tokens. Without a closing quote it runs to the end of the line.
        const bool quoted = *p == '"';
        if (quoted)
            ++p;
        tokens[count++] = p;
        while (!endsLine(*p) && (quoted ? *p != '"' : (*p != ' ' && *p != '\t')))
            ++p;
        // Noted before the terminator is written, which would otherwise hide whether the line
        // ended here.
        const bool last = endsLine(*p);
        *p = '\0';
        if (last)
            break;
        ++p;
    }
    // With max tokens found this writes at tokens[max], so the table needs max + 1 places.
    tokens[count] = gNoToken;
    return count;
}

bool OBJFile::vertparse(char* token, long count, long& index)
{
    return Resolve(WholeNumber(token), count, index);
}

bool OBJFile::texparse(char* token, long count, long& index)
{
    const char* slash = std::strchr(token, '/');
    return slash && slash[1] != '/' && Resolve(WholeNumber(slash + 1), count, index);
}

bool OBJFile::normparse(char* token, long count, long& index)
{
    const char* slash = std::strchr(token, '/');
    const char* second = slash ? std::strchr(slash + 1, '/') : nullptr;
    return second && second[1] != '\0' && Resolve(WholeNumber(second + 1), count, index);
}

Vector3D OBJFile::numbers(char* const* tokens, int count, double third)
{
    // tokens[0] is the keyword, so a count above 3 means that a third number is there. "vt 0.5
    // 0.25" becomes (0.5, 0.25, 0).
    return Vector3D(std::strtod(token(tokens, count, 1), nullptr),
                    std::strtod(token(tokens, count, 2), nullptr),
                    count > 3 ? std::strtod(tokens[3], nullptr) : third);
}

GString OBJFile::rest_of_line(char* const* tokens, int count, int first)
{
    std::string rest;
    for (int i = first; i < count; ++i)
        rest += (i > first ? " " : "") + std::string(tokens[i]);
    return rest.c_str();
}

char* OBJFile::fn2dos(char* path)
{
    for (char* p = path; p && *p; ++p)
        if (*p == '/')
            *p = '\\';
    return path;
}

bool OBJFile::parse_face(char* const* tokens, int count)
{
    const int corners = count - 1;
    // Fewer than three corners make no face; the line is passed over and reading goes on.
    if (corners < 3)
        return true;
    // The first corner decides for the whole face. In "f 1/1 2 3" the second corner then fails for
    // want of a texture reference, while in "f 1 2/2 3" the one given is ignored.
    const bool textured = CarriesTexture(tokens[1]), normal = CarriesNormal(tokens[1]);
    auto face = std::make_unique<OBJFace>(corners, textured ? corners : 0, normal ? corners : 0);
    // A face ahead of the first material or group statement gets these names, which then stay
    // current for the faces that follow.
    if (m_currentMaterial < 0)
        insert_mtl("white");
    if (m_currentGroups.empty())
        insert_grp("default");
    face->smoothing = m_smoothing;
    face->map = m_currentMap;
    face->material = m_currentMaterial;
    face->groups = m_currentGroups;
    for (int k = 0; k < corners; ++k)
    {
        char* reference = tokens[k + 1];
        unsigned message = 0;
        // The counts are those at this point of the file. With 10 vertices read, -1 means index 9,
        // and a reference to a vertex further down is refused.
        if (!vertparse(reference, long(m_vertices.size()), face->vertices[size_t(k)]))
            message = IDS_OBJ_BAD_VERTEX;
        else if (textured &&
                 !texparse(reference, long(m_textureVertices.size()), face->textures[size_t(k)]))
            message = IDS_OBJ_BAD_TEXTURE_VERTEX;
        else if (normal && !normparse(reference, long(m_normals.size()), face->normals[size_t(k)]))
            message = IDS_OBJ_BAD_NORMAL;
        // On Yes the answer is true: this face is dropped and reading goes on. Another answer
        // stops the reading, and parse then empties the object.
        if (message)
            return GMessageBox(kGoOnBox, g_hObjexchangeModule, message, int(m_line)) == kYes;
    }
    insert_face(face.release());
    return true;
}

bool OBJFile::parse_statement(char** tokens, int count, double scale)
{
    const char* keyword = tokens[0];
    const auto is = [keyword](const char* word) { return std::strcmp(keyword, word) == 0; };
    // The statements of every line first.
    // Numbers that are not finite are no place the meshes can keep.
    if (is("v"))
        m_vertices.push_back(
            ImportReport::Current().coordinates(numbers(tokens, count, 0) * scale));
    else if (is("f"))
        return parse_face(tokens, count);
    else if (is("vt"))
        m_textureVertices.push_back(ImportReport::Current().coordinates(numbers(tokens, count, 0)));
    else if (is("vn"))
        m_normals.push_back(ImportReport::Current().coordinates(numbers(tokens, count, 1.0)));
    else if (is("o"))
        m_objectName = rest_of_line(tokens, count, 1);
    else if (is("g"))
    {
        // A bare "g" leaves no group current, so the next face falls back to "default".
        m_currentGroups.clear();
        for (int i = 1; i < count; ++i)
            insert_grp(tokens[i]);
    }
    else if (is("mtllib") || is("maplib"))
    {
        auto& libraries = is("mtllib") ? m_materialLibraries : m_mapLibraries;
        // Several libraries each end in the extension of the first; else
        // the rest of the line is one name with blanks.
        const char* dot = std::strrchr(token(tokens, count, 1), '.');
        // "a.mtl b.MTL" is two libraries, as case does not count. In "my file.mtl" the first token
        // has no extension, so the test fails and the line is kept as one name.
        const auto ends = [dot](const char* name)
        {
            const size_t n = std::strlen(name), e = dot ? std::strlen(dot) : 0;
            return e > 0 && n >= e && strcasecmp(name + n - e, dot) == 0;
        };
        // Without a name the range is empty and the test holds, but the loop then adds nothing.
        if (std::all_of(tokens + 1, tokens + count, ends))
            for (int i = 1; i < count && *tokens[i]; ++i)
                libraries.emplace_back(tokens[i]);
        else if (count > 1)
            libraries.emplace_back(rest_of_line(tokens, count, 1));
    }
    else if (is("usemtl") && count > 1)
        insert_mtl(rest_of_line(tokens, count, 1));
    else if (is("usemap") && count > 1)
        insert_map(rest_of_line(tokens, count, 1));
    else if (is("s"))
        m_smoothing = WholeNumber(OBJFile::token(tokens, count, 1));
    else if (is("l") || is("p"))
        ++m_linesAndPoints;
    // Unknown keywords also end here and are ignored; only a face can stop the reading.
    return true;
}

OBJFile::ReadEnd
OBJFile::read_statements(const char* path,
                         const std::function<bool(char** tokens, int count)>& statement)
{
    FILE* file = path ? std::fopen(path, "r") : nullptr;
    if (!file)
        return ReadEnd::NotOpened;
    ANSIDecimalPoint point;
    auto line = std::make_unique<char[]>(kLineBuffer);
    auto tokens = std::make_unique<char*[]>(kMaxTokens + 1);
    bool going = true;
    while (going && std::fgets(line.get(), kLineBuffer, file))
    {
        // Blank lines and comments count too, so the number in a message matches the line in the
        // file.
        ++m_line;
        const int count = parse_string(line.get(), tokens.get(), kMaxTokens);
        // A refusal ends the loop instead of returning, so the file is closed on that path as
        // well.
        if (count > 0 && tokens[0][0] != '#')
            going = statement(tokens.get(), count);
    }
    std::fclose(file);
    return going ? ReadEnd::Finished : ReadEnd::Stopped;
}

bool OBJFile::parse(const char* path)
{
    free();
    // Asked once, so that one reading uses a single scale. It is applied to "v" alone; texture
    // vertices and normals stay as written.
    const double scale = GSUSInfo::InputScale();
    const ReadEnd end = read_statements(path, [&](char** tokens, int count)
                                        { return parse_statement(tokens, count, scale); });
    // A stopped reading gets no second message, since the user has just answered one.
    if (end == ReadEnd::NotOpened)
        GMessageBox(kCantOpenBox, g_hObjexchangeModule, IDS_OBJ_CANT_OPEN, path ? path : "");
    if (end != ReadEnd::Finished)
        free();
    return end == ReadEnd::Finished;
}
} // namespace OBJExportImport
