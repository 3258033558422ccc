// The reader of LightWave object files (see LWOFile.h).
#include "plugins/Lwexchange/lightwave/LWFiles.h"
#include "plugins/Lwexchange/lightwave/LWMessages.h"
#include "plugins/Lwexchange/lightwave/LWOFile.h"

#include "base/GSUSInfo.h"
#include "gui/dialogs/MsgBox.h"

#include <algorithm>
#include <cstring>

namespace LightWave
{
namespace
{
// The IDs are compile-time constants, so chunk() can use them as case labels. U4 puts the first
// character of an ID in the top byte, so an ID read from the file compares with them as a plain
// number.
constexpr ID4 FORM = MakeID("FORM");
constexpr ID4 PNTS = MakeID("PNTS");
constexpr ID4 POLS = MakeID("POLS");
constexpr ID4 FACE = MakeID("FACE");
constexpr ID4 PCHS = MakeID("PCHS");
constexpr ID4 PACH = MakeID("PACH");
constexpr ID4 PTCH = MakeID("PTCH");
constexpr ID4 SUBD = MakeID("SUBD");
constexpr ID4 CRVS = MakeID("CRVS");
constexpr ID4 CURV = MakeID("CURV");
constexpr ID4 SRFS = MakeID("SRFS");
constexpr ID4 TAGS = MakeID("TAGS");
constexpr ID4 LAYR = MakeID("LAYR");
constexpr ID4 VMAP = MakeID("VMAP");
constexpr ID4 PTAG = MakeID("PTAG");
constexpr ID4 CLIP = MakeID("CLIP");
constexpr ID4 SURF = MakeID("SURF");
constexpr ID4 SMGP = MakeID("SMGP");

/// The bytes a chunk has left: never more than the file holds.
struct Span
{
    const uint8_t* p = nullptr;
    size_t left = 0;

    // A step either succeeds whole or changes nothing, so a caller can test the result and stop
    // without having moved past the end. A step of zero bytes succeeds even at the end.
    bool take(size_t n)
    {
        if (left < n)
            return false;
        p += n;
        left -= n;
        return true;
    }
};

// Like the other number readers below, it leaves v untouched when the bytes run out. Callers lean
// on this: they set a default first and often ignore the result.
bool U1(Span& s, uint8_t& v)
{
    if (s.left < 1)
        return false;
    v = s.p[0];
    return s.take(1);
}

bool U2(Span& s, uint16_t& v)
{
    if (s.left < 2)
        return false;
    // The file stores the high byte first, whatever the machine: the bytes 01 02 give 0x0102,
    // which is 258.
    v = uint16_t(s.p[0] << 8 | s.p[1]);
    return s.take(2);
}

bool I2(Span& s, int16_t& v)
{
    uint16_t u = 0;
    if (!U2(s, u))
        return false;
    v = int16_t(u);
    return true;
}

bool U4(Span& s, uint32_t& v)
{
    if (s.left < 4)
        return false;
    // Each byte is widened before its shift, because a byte of 0x80 or more moved up 24 bits would
    // not fit a signed int.
    v = uint32_t(s.p[0]) << 24 | uint32_t(s.p[1]) << 16 | uint32_t(s.p[2]) << 8 | s.p[3];
    return s.take(4);
}

// Reads a 32-bit IEEE float through U4, so that the byte order is settled before the bits are
// taken as a float: 3F 80 00 00 gives 1.0. Copying with memcpy avoids reading an integer through a
// float pointer, which the language does not allow.
bool F4(Span& s, double& v)
{
    uint32_t bits = 0;
    if (!U4(s, bits))
        return false;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    v = f;
    return true;
}

/// Three floats, multiplied by `scale`.
bool Vec12(Span& s, LWVector& v, double scale)
{
    // All twelve bytes are tested for at once, so the three results below need no check and a
    // short vector leaves v as it was, neither half read nor scaled.
    if (s.left < 12)
        return false;
    F4(s, v.x), F4(s, v.y), F4(s, v.z);
    v.x *= scale, v.y *= scale, v.z *= scale;
    return true;
}

/// A string up to its NUL and its pad byte, bounded by the chunk: an
/// unterminated one ends with the chunk.
bool S0(Span& s, std::string& v)
{
    // Only an empty span fails. A lone NUL is a valid empty string, so a loop over S0 ends at the
    // end of the chunk and not at the first empty name.
    if (s.left < 1)
        return false;
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(s.p, 0, s.left));
    const size_t length = end ? size_t(end - s.p) : s.left;
    v.assign(reinterpret_cast<const char*>(s.p), length);
    const size_t taken = end ? length + 1 : length;
    // String and NUL together take an even number of bytes: "ab" with its NUL is 3, so 4 are
    // skipped, while "abc" with its NUL is 4 and has no pad. The minimum covers a chunk that ends
    // before the pad byte. At least one byte is taken each time, so loops over strings finish.
    s.take(std::min(s.left, taken + (taken & 1)));
    return true;
}

/// A vertex index: two bytes, or four when the first is 0xFF (the low 24
/// bits then being the index).
bool VX(Span& s, uint32_t& v)
{
    if (s.left < 2)
        return false;
    // The short form reaches 0xFEFF at most, as a first byte of 0xFF marks the long one. So 00 05
    // is index 5, and FF 01 02 03 is 0x010203, or 66051.
    if (s.p[0] != 0xFF)
    {
        uint16_t u = 0;
        U2(s, u);
        v = u;
        return true;
    }
    uint32_t u = 0;
    if (!U4(s, u))
        return false;
    v = u & 0xFFFFFF;
    return true;
}

/// The sub-chunks of a chunk: `read(id, data)` reads each; it answers true
/// for a sub-chunk whose size counts as zero, so that what it holds is read
/// by this loop in turn. A sub-chunk larger than what is left ends the loop.
template <class Read> void SubChunks(Span& chunk, Read read)
{
    // Six bytes are the smallest header, four of ID and two of size, so the two reads in the loop
    // cannot fail.
    while (chunk.left >= 6)
    {
        uint32_t id = 0;
        uint16_t size = 0;
        U4(chunk, id), U2(chunk, size);
        if (size > chunk.left)
            return;
        // The reader gets its own span over the data, so however much or little it reads, the
        // position in the chunk does not depend on it.
        Span data{chunk.p, size};
        // On true only the six header bytes have been passed, so the next turn reads the first
        // sub-chunk inside this one as if it stood at the outer level.
        if (read(id, data))
            continue;
        chunk.take(size);
        // An odd size is followed by a pad byte that the size does not count: a size of 5 takes 6
        // + 5 + 1 = 12 bytes in all.
        if ((size & 1) && !chunk.take(1))
            return;
    }
}

/// A character of an ID as a message shows it.
int Shown(ID4 id, int i)
{
    const uint8_t c = uint8_t(id >> (24 - 8 * i));
    return c < 0x20 || c == 0x7F ? '?' : c;
}

/// The mapping of an old-style texture's type name.
int32_t MappingOfName(const std::string& name)
{
    static const char* const names[] = {"Planar Image Map", "Cylindrical Image Map",
                                        "Spherical Image Map", "Cubic Image Map",
                                        "Front Projection Image Map"};
    // The mappings count from 1 in the order of the table, so "Cubic Image Map" gives 4. block()
    // reaches the same numbering by adding 1 to the projection it reads, so the order here must
    // stay. The comparison is exact, case included.
    for (int i = 0; i < 5; ++i)
        if (name == names[i])
            return i + 1;
    return LWTexture::NotImageMap;
}

/// The glossiness of an old-style "GLOS" value.
double GlossinessOfOld(int16_t g)
{
    // The limits are inclusive: 64 gives 0.4 and 65 gives 0.6. Negative values fall in the lowest
    // step.
    return g <= 16 ? 0.2 : g <= 64 ? 0.4 : g <= 256 ? 0.6 : g <= 1024 ? 0.8 : 1.0;
}
} // namespace

// ---- records ------------------------------------------------------------------------------

int LWStringList::append(const std::string& s)
{
    // Adds without looking for duplicates and returns the new string's place, counted from zero.
    m_items.push_back(s);
    return int(m_items.size()) - 1;
}

// Searches from the end, so of several equal strings the latest one is found; -1 means there is
// none.
int LWStringList::find_last(const std::string& s) const
{
    for (int i = count() - 1; i >= 0; --i)
        if (m_items[size_t(i)] == s)
            return i;
    return -1;
}

// Sorting moves strings to other places, so an index obtained earlier from append or find_last
// need not name the same string afterwards.
void LWStringList::sort(bool (*less)(const std::string& a, const std::string& b))
{
    std::sort(m_items.begin(), m_items.end(), less);
}

// A still name wins over a sequence. For a sequence the frame number is written as all zeros:
// prefix "sky", 3 digits and suffix ".tga" give "sky000.tga".
std::string LWClip::file_name() const
{
    return !still.empty() ? still : prefix + std::string(digits, '0') + suffix;
}

// Copies just what names the image and describes its sequence. The clip keeps its own index, xref,
// alpha and gamma.
void LWClip::take_file_of(const LWClip& other)
{
    still = other.still;
    digits = other.digits;
    sequence_flags = other.sequence_flags;
    offset = other.offset;
    loop_length = other.loop_length;
    prefix = other.prefix;
    suffix = other.suffix;
}

void LWSurface::take_fields_of(const LWSurface& from)
{
    // Both strings are copied before the assignment, which overwrites the whole surface, these two
    // included.
    const std::string keptName = name, keptSource = source;
    *this = from;
    name = keptName;
    source = keptSource;
}

LWOFile::LWOFile() = default;
LWOFile::~LWOFile() = default;

// form_type and patch_polygons are left alone, so both can still be looked at after a read has
// emptied the lists.
void LWOFile::clear_all()
{
    points.clear();
    tags.clear();
    layers.clear();
    vertex_maps.clear();
    clips.clear();
    surfaces.clear();
    polygons.clear();
    surface_names.clear();
    smoothing_groups.clear();
}

void LWOFile::end_layer()
{
    points.clear();
    polygons.clear();
    // In LWO2 polygon_tags builds the surface and smoothing names afresh for each layer's
    // polygons. In the older forms the surface names come from an SRFS chunk and go on serving
    // later layers, so they must stay. Tags, clips and surfaces are kept in both cases.
    if (form_type == LWO2)
    {
        vertex_maps.clear();
        surface_names.clear();
        smoothing_groups.clear();
    }
}

// ---- reading ------------------------------------------------------------------------------

class LWOFile::Reader
{
public:
    // The scale is fetched once per reader, so one file is scaled alike throughout. A null path
    // becomes an empty string, as the path is used for messages only.
    Reader(LWOFile& file, const char* path)
        : m_file(file), m_path(path ? path : ""), m_scale(GSUSInfo::InputScale())
    {
    }

    bool read(const uint8_t* data, size_t size);

private:
    /// Whether a chunk reader lets the file be read on.
    enum Next
    {
        // The chunk was read, skipped or ignored, and the next one follows.
        Go,
        // The user declined to go on; read() then ends without passing the current layer to
        // end_layer().
        Stop
    };

    Next chunk(ID4 id, Span data);
    /// The question for patches, curves and unknown polygons: true to go on
    /// without them.
    bool goes_on_without(ID4 id) const;
    void points(Span data);
    void old_polygons(Span data);
    Next new_polygons(Span data);
    void layer(Span data);
    void vertex_map(Span data);
    void polygon_tags(Span data);
    void clip(Span data);
    void old_surface(Span data);
    void new_surface(Span data);
    void block(LWSurface& surface, Span data);

    LWOFile& m_file;
    std::string m_path;
    double m_scale;
};

// Checks the header, hands each chunk to chunk(), then closes the last layer. The data is not
// copied, so the buffer must last for the whole call. Once the chunk loop has run the lists are
// empty again, so whatever needs their contents has to take them while reading is under way.
bool LWOFile::Reader::read(const uint8_t* data, size_t size)
{
    Span file{data, size};
    uint32_t id = 0, formSize = 0, type = 0;
    // The results are not checked: with too few bytes the ID stays 0 or the type does, and the
    // tests below refuse the file.
    U4(file, id), U4(file, formSize);
    if (id != FORM)
    {
        GMessageBox(ErrorOK, MessageModule(), InvalidFileHeader, m_path.c_str(), Shown(id, 0),
                    Shown(id, 1), Shown(id, 2), Shown(id, 3));
        return false;
    }
    U4(file, type);
    m_file.form_type = type;
    if (type != LWOB && type != LWLO && type != LWO2)
    {
        GMessageBox(ErrorOK, MessageModule(), InvalidFileType, m_path.c_str(), Shown(type, 0),
                    Shown(type, 1), Shown(type, 2), Shown(type, 3));
        return false;
    }
    // The form's size counts the four bytes of the type just read. In a signed 64-bit number a
    // size below 4 turns negative and the loop does not start, instead of wrapping to a huge
    // count.
    int64_t formLeft = int64_t(formSize) - 4;
    bool stopped = false;
    while (formLeft > 0 && file.left >= 8 && !stopped)
    {
        uint32_t chunkId = 0, chunkSize = 0;
        U4(file, chunkId), U4(file, chunkSize);
        // A chunk that claims more than the file holds is cut to what is there, and its reader
        // works with the shortened span.
        stopped = chunk(chunkId, Span{file.p, std::min<size_t>(chunkSize, file.left)}) == Stop;
        // Worked out in 64 bits, because a size of 0xFFFFFFFF plus its pad byte would wrap to 0 in
        // 32. The position moves by the declared size, not by what the chunk's reader used.
        const uint64_t padded = uint64_t(chunkSize) + (chunkSize & 1);
        file.take(size_t(std::min<uint64_t>(padded, file.left)));
        formLeft -= int64_t(padded) + 8;
    }
    // A new PNTS chunk ends the layer before it, but nothing follows the last layer, so it is
    // ended here. This has to come before clear_all(), or the layer would already be empty.
    if (!stopped)
        m_file.end_layer();
    m_file.clear_all();
    return !stopped;
}

// The ID picks the message, and its four characters are passed along for display. Any answer other
// than yes counts as a refusal.
bool LWOFile::Reader::goes_on_without(ID4 id) const
{
    const unsigned message = id == PCHS || id == PACH || id == PTCH ? ObjectHasPatches
                             : id == CRVS || id == CURV             ? ObjectHasCurves
                                                                    : UnknownPolygons;
    return GMessageBox(ErrorYesNo, MessageModule(), message, Shown(id, 0), Shown(id, 1),
                       Shown(id, 2), Shown(id, 3)) == AnswerYes;
}

// Chunks are handled in file order and some lean on earlier ones: PTAG needs the tags and the
// polygons it refers to, and an LWO2 surface can only take fields from a surface read before it.
// IDs without a case are passed over.
LWOFile::Reader::Next LWOFile::Reader::chunk(ID4 id, Span data)
{
    const ID4 form = m_file.form_type;
    switch (id)
    {
    case PNTS:
        points(data);
        break;
    case POLS:
        if (form != LWO2)
            old_polygons(data);
        else
            return new_polygons(data);
        break;
    case PCHS:
    case CRVS:
        return goes_on_without(id) ? Go : Stop;
    case SRFS:
    case TAGS:
    {
        LWStringList& list = id == SRFS ? m_file.surface_names : m_file.tags;
        // A second chunk of the same kind replaces the list, so its indices start from 0 again.
        list.clear();
        std::string s;
        // Empty strings are appended too. They hold a place in the numbering that polygons refer
        // to, and dropping one would shift every later index.
        while (S0(data, s))
            list.append(s);
        break;
    }
    case LAYR:
        if (form != LWOB)
            layer(data);
        break;
    case VMAP:
        vertex_map(data);
        break;
    case PTAG:
        polygon_tags(data);
        break;
    case CLIP:
        clip(data);
        break;
    case SURF:
        if (form != LWO2)
            old_surface(data);
        else
            new_surface(data);
        break;
    default:
        break;
    }
    return Go;
}

void LWOFile::Reader::points(Span data)
{
    // A new set of points opens a new layer, so the one gathered so far is ended before its points
    // are overwritten. At the first PNTS chunk this call finds no points yet.
    m_file.end_layer();
    // The chunk holds no more than the file has left, so the count never
    // outgrows the bytes.
    std::vector<LWVector>& points = m_file.points;
    // A point takes 12 bytes and a remainder is ignored: 30 bytes give 2 points.
    points.assign(data.left / 12, LWVector{});
    for (LWVector& p : points)
        Vec12(data, p, m_scale);
}

void LWOFile::Reader::old_polygons(Span data)
{
    std::vector<LWPolygon>& polygons = m_file.polygons;
    polygons.clear();
    uint16_t count = 0;
    while (U2(data, count))
    {
        // Tested before the resize, so the count alone cannot make the list larger than the bytes
        // behind it.
        if (size_t(count) * 2 > data.left)
            return; // more vertices than the chunk holds
        LWPolygon polygon;
        polygon.vertices.resize(count);
        for (uint32_t& v : polygon.vertices)
        {
            uint16_t index = 0;
            U2(data, index);
            v = index;
        }
        int16_t surface = 0;
        I2(data, surface);
        // A negative number carries the surface in its absolute value and says that detail
        // polygons follow: -3 means surface 3 with details. Negating as int keeps -32768 in range.
        polygon.surface = uint16_t(surface < 0 ? -int(surface) : surface);
        polygons.push_back(std::move(polygon));
        if (surface >= 0)
            continue;
        // Detail polygons follow; they are passed over.
        uint16_t details = 0;
        if (!U2(data, details))
            return;
        for (uint16_t d = 0; d < details; ++d)
        {
            uint16_t n = 0;
            // A detail polygon is its count, that many two-byte indices and a two-byte surface
            // number. With n = 4, 10 bytes are skipped after the count. Without this the next
            // polygon would be read from the middle of a detail.
            if (!U2(data, n) || !data.take(size_t(n) * 2 + 2))
                return;
        }
    }
}

LWOFile::Reader::Next LWOFile::Reader::new_polygons(Span data)
{
    uint32_t type = 0;
    if (!U4(data, type))
        return Go;
    // Subdivision patches come in as their control polygons.
    const bool patches = type == PTCH || type == SUBD;
    // The question comes before the list is cleared, so a polygon type that is passed over leaves
    // the polygons already read in place.
    if (type != FACE && !patches)
        return goes_on_without(type) ? Go : Stop;
    std::vector<LWPolygon>& polygons = m_file.polygons;
    polygons.clear();
    uint16_t count = 0;
    while (U2(data, count))
    {
        // Only the low ten bits are the vertex count; the upper six are ignored, so 0x0404 means 4
        // vertices.
        const size_t n = count & 0x3FF;
        // Two bytes is the least an index can take, so this bounds the resize. Four-byte indices
        // may still run out, which VX reports; the unfinished polygon is then dropped and the
        // earlier ones stay.
        if (n * 2 > data.left)
            return Go; // more vertices than the chunk holds
        LWPolygon polygon;
        polygon.vertices.resize(n);
        for (uint32_t& v : polygon.vertices)
            if (!VX(data, v))
                return Go;
        polygons.push_back(std::move(polygon));
        // Adds up over all layers of the file, since only read_data() sets it back to zero.
        m_file.patch_polygons += patches ? 1 : 0;
    }
    return Go;
}

void LWOFile::Reader::layer(Span data)
{
    LWLayer layer;
    U2(data, layer.number), U2(data, layer.flags);
    // The older layered form has no pivot between flags and name, so reading one there would
    // swallow the start of the name.
    if (m_file.form_type == LWO2)
        Vec12(data, layer.pivot, m_scale);
    S0(data, layer.name);
    // The parent is optional: without two more bytes the layer keeps its default. It is stored
    // signed, so 0xFFFF becomes -1.
    if (m_file.form_type == LWO2 && data.left >= 2)
    {
        uint16_t parent = 0;
        U2(data, parent);
        layer.parent = int16_t(parent);
    }
    m_file.layers.push_back(std::move(layer));
}

void LWOFile::Reader::vertex_map(Span data)
{
    LWVertexMap map;
    U4(data, map.type), U2(data, map.dimension), S0(data, map.name);
    // The smallest entry is a two-byte index and one float per dimension, 10 bytes for dimension
    // 2. It is at least 2 even for dimension 0, so the division below is always defined.
    const size_t entryBytes = size_t(map.dimension) * 4 + 2;
    const size_t room = data.left / entryBytes + 1;
    std::vector<double> values(map.dimension);
    while (data.left > 0 && map.points.size() < room)
    {
        uint32_t point = 0;
        if (!VX(data, point))
            break;
        bool whole = true;
        // An entry is read into a scratch list and joined to the map only when complete, so points
        // and values stay in step: the values of entry i begin at i * dimension. With dimension 0
        // there are points and no values.
        for (double& v : values)
            whole = whole && F4(data, v);
        if (!whole)
            break;
        map.points.push_back(point);
        map.values.insert(map.values.end(), values.begin(), values.end());
    }
    m_file.vertex_maps.push_back(std::move(map));
}

void LWOFile::Reader::polygon_tags(Span data)
{
    uint32_t type = 0;
    U4(data, type);
    struct Pair
    {
        uint32_t polygon;
        uint16_t tag;
    };
    std::vector<Pair> pairs;
    const size_t room = data.left / 4 + 1;
    Pair pair{};
    // A pair takes at least four bytes, and one cut short at the end of the chunk is not added.
    while (pairs.size() < room && VX(data, pair.polygon) && U2(data, pair.tag))
        pairs.push_back(pair);
    if (type != SURF && type != SMGP)
        return;
    LWStringList& names = type == SURF ? m_file.surface_names : m_file.smoothing_groups;
    for (const Pair& p : pairs)
    {
        // Pairs naming a tag or polygon that has not been read are skipped one by one; the rest
        // still apply.
        if (p.tag >= m_file.tags.count() || p.polygon >= m_file.polygons.size())
            continue;
        const std::string& tag = m_file.tags[p.tag];
        // The tag list mixes strings of several uses, so each used tag gets a place in the list
        // for its own kind. If tag 5 is the first surface used, it becomes name 0 and the polygon
        // gets surface 1. Later polygons with the same string find that entry again.
        int index = names.find_last(tag);
        if (index < 0)
            index = names.append(tag);
        LWPolygon& polygon = m_file.polygons[p.polygon];
        if (type == SURF)
            polygon.surface = uint16_t(index + 1);
        else
            polygon.smoothing_group = uint32_t(index + 1);
    }
}

void LWOFile::Reader::clip(Span data)
{
    LWClip clip;
    U4(data, clip.index);
    SubChunks(data,
              [&](ID4 id, Span& s)
              {
                  if (id == MakeID("STIL"))
                      S0(s, clip.still);
                  else if (id == MakeID("ISEQ"))
                  {
                      U1(s, clip.digits), U1(s, clip.sequence_flags);
                      I2(s, clip.offset), I2(s, clip.loop_length);
                      S0(s, clip.prefix), S0(s, clip.suffix);
                  }
                  else if (id == MakeID("XREF"))
                      U4(s, clip.xref);
                  else if (id == MakeID("ALPH"))
                      VX(s, clip.alpha);
                  else if (id == MakeID("GAMM"))
                      F4(s, clip.gamma);
                  // False for every ID: the contents of a clip's sub-chunks are not read as
                  // further sub-chunks, and unknown ones are stepped over.
                  return false;
              });
    m_file.clips.push_back(std::move(clip));
}

void LWOFile::Reader::old_surface(Span data)
{
    LWSurface surface;
    S0(data, surface.name);
    // The texture that the T... sub-chunks apply to: the latest one begun. The surface's list
    // shares ownership of it, so the pointer stays good while further textures are added.
    LWTexture* texture = nullptr;
    static const struct
    {
        ID4 id;
        LWSurface::Channel channel;
    } kTextures[] = {
        {MakeID("CTEX"), LWSurface::Colour},     {MakeID("DTEX"), LWSurface::Diffuse},
        {MakeID("LTEX"), LWSurface::Luminosity}, {MakeID("STEX"), LWSurface::Specular},
        {MakeID("RTEX"), LWSurface::Reflection}, {MakeID("TTEX"), LWSurface::Transparency},
        {MakeID("BTEX"), LWSurface::Bump}};
    // Runs parallel to kFixed and kFloat: entry i of each belongs to the same field, so the three
    // must keep one order. When a file has both forms of a value, the later one wins.
    double* const values[] = {&surface.luminosity, &surface.diffuse, &surface.specular,
                              &surface.reflection, &surface.transparency};
    static const ID4 kFixed[] = {MakeID("LUMI"), MakeID("DIFF"), MakeID("SPEC"), MakeID("REFL"),
                                 MakeID("TRAN")};
    static const ID4 kFloat[] = {MakeID("VLUM"), MakeID("VDIF"), MakeID("VSPC"), MakeID("VRFL"),
                                 MakeID("VTRN")};
    SubChunks(data,
              [&](ID4 id, Span& s)
              {
                  for (int i = 0; i < 5; ++i)
                  {
                      if (id == kFixed[i])
                      {
                          int16_t v = 0;
                          I2(s, v);
                          *values[i] = v * 0.00390625;
                          return false;
                      }
                      if (id == kFloat[i])
                      {
                          F4(s, *values[i]);
                          return false;
                      }
                  }
                  for (const auto& t : kTextures)
                      if (id == t.id)
                      {
                          auto made = std::make_shared<LWTexture>();
                          std::string type;
                          S0(s, type);
                          made->mapping = MappingOfName(type);
                          texture = made.get();
                          surface.textures[t.channel].push_back(std::move(made));
                          return false;
                      }
                  if (id == MakeID("COLR"))
                  {
                      const double unit = float(1.0 / 255);
                      double* const colour[] = {&surface.red, &surface.green, &surface.blue};
                      for (double* c : colour)
                      {
                          uint8_t byte = 0;
                          // A colour cut short changes only the components whose bytes are
                          // present.
                          if (U1(s, byte))
                              *c = byte * unit;
                      }
                  }
                  else if (id == MakeID("FLAG"))
                  {
                      // Sets the same field that a SIDE sub-chunk fills in an LWO2 surface, so
                      // both forms end up described alike.
                      if (U2(s, surface.flags) && (surface.flags & 0x100))
                          surface.sidedness = 3;
                  }
                  else if (id == MakeID("GLOS"))
                  {
                      // The starting value stands in when the sub-chunk is too short, and gives a
                      // glossiness of 0.4.
                      int16_t g = 64;
                      I2(s, g);
                      surface.glossiness = GlossinessOfOld(g);
                  }
                  else if (id == MakeID("SMAN"))
                      F4(s, surface.max_smoothing_angle);
                  else if (id == MakeID("TAMP"))
                      F4(s, surface.bump);
                  else if (!texture)
                      return false;
                  else if (id == MakeID("TFLG"))
                  {
                      uint16_t flags = 0;
                      if (U2(s, flags))
                      {
                          // The loop does not stop at the first match, so with several axis bits
                          // set the last one in X to Z order wins. With none set the axis keeps
                          // its value.
                          for (uint16_t axis = LWTexture::X; axis <= LWTexture::Z; ++axis)
                              if (flags & (1 << axis))
                                  texture->axis = axis;
                          texture->flags = uint16_t(flags >> 3);
                      }
                  }
                  else if (id == MakeID("TSIZ"))
                      Vec12(s, texture->size, m_scale);
                  else if (id == MakeID("TCTR"))
                      Vec12(s, texture->center, m_scale);
                  else if (id == MakeID("TFAL"))
                      Vec12(s, texture->falloff, m_scale);
                  else if (id == MakeID("TVEL"))
                      Vec12(s, texture->velocity, m_scale);
                  else if (id == MakeID("TIMG"))
                      S0(s, texture->image);
                  else if (id == MakeID("TALP"))
                      S0(s, texture->alpha_image);
                  else if (id == MakeID("TWRP"))
                      U2(s, texture->width_wrap), U2(s, texture->height_wrap);
                  else if (id == MakeID("TFP0"))
                      F4(s, texture->width_wrap_amount);
                  else if (id == MakeID("TFP1"))
                      F4(s, texture->height_wrap_amount);
                  else if (id == MakeID("TOPC"))
                      F4(s, texture->opacity);
                  return false;
              });
    m_file.surfaces.push_back(std::move(surface));
}

void LWOFile::Reader::new_surface(Span data)
{
    LWSurface surface;
    S0(data, surface.name), S0(data, surface.source);
    if (!surface.source.empty())
    {
        const std::vector<LWSurface>& read = m_file.surfaces;
        // Searches backwards, so the latest surface of that name serves as the source. If none has
        // been read yet, the surface starts from its defaults.
        const auto from =
            std::find_if(read.rbegin(), read.rend(),
                         [&](const LWSurface& s) { return s.name == surface.source; });
        if (from != read.rend())
            surface.take_fields_of(*from);
    }
    static const ID4 kFloat[] = {MakeID("DIFF"), MakeID("LUMI"), MakeID("SPEC"),
                                 MakeID("REFL"), MakeID("TRAN"), MakeID("TRNL"),
                                 MakeID("BUMP"), MakeID("GLOS"), MakeID("SMAN")};
    // Entry i belongs to ID i in kFloat, so a new field needs a place in both lists and in the
    // count of the loop below.
    double* const values[] = {
        &surface.diffuse,    &surface.luminosity,   &surface.specular,
        &surface.reflection, &surface.transparency, &surface.translucency,
        &surface.bump,       &surface.glossiness,   &surface.max_smoothing_angle};
    SubChunks(data,
              [&](ID4 id, Span& s)
              {
                  for (int i = 0; i < 9; ++i)
                      if (id == kFloat[i])
                      {
                          F4(s, *values[i]);
                          return false;
                      }
                  if (id == MakeID("COLR"))
                  {
                      // The colour is taken whole or not at all, so a short one cannot mix new
                      // components with inherited ones.
                      if (s.left >= 12)
                          F4(s, surface.red), F4(s, surface.green), F4(s, surface.blue);
                  }
                  else if (id == MakeID("SIDE"))
                      U2(s, surface.sidedness);
                  else if (id == MakeID("BLOK"))
                      block(surface, s);
                  return false;
              });
    m_file.surfaces.push_back(std::move(surface));
}

void LWOFile::Reader::block(LWSurface& surface, Span data)
{
    uint32_t type = 0;
    if (!U4(data, type) || type != MakeID("IMAP"))
        return;
    // The header's own size, then its ordinal: a string of any length.
    uint16_t headerSize = 0;
    std::string ordinal;
    // Both are read only to get past them. The sub-chunks of the header and those after it then
    // form one run for the loop below, and textures keep the order of the file, not that of their
    // ordinals.
    U2(data, headerSize), S0(data, ordinal);
    static const struct
    {
        ID4 id;
        LWSurface::Channel channel;
    } kChannels[] = {
        {MakeID("COLR"), LWSurface::Colour},     {MakeID("DIFF"), LWSurface::Diffuse},
        {MakeID("LUMI"), LWSurface::Luminosity}, {MakeID("SPEC"), LWSurface::Specular},
        {MakeID("REFL"), LWSurface::Reflection}, {MakeID("TRAN"), LWSurface::Transparency},
        {MakeID("BUMP"), LWSurface::Bump}};
    LWTexture* texture = nullptr;
    SubChunks(data,
              [&](ID4 id, Span& s)
              {
                  if (id == MakeID("CHAN"))
                  {
                      uint32_t channel = 0;
                      U4(s, channel);
                      // A channel outside the table leaves no current texture, so the settings
                      // that follow are dropped and do not land on the texture before. CHAN must
                      // therefore come ahead of the settings it governs.
                      texture = nullptr;
                      for (const auto& c : kChannels)
                          if (channel == c.id)
                          {
                              auto made = std::make_shared<LWTexture>();
                              texture = made.get();
                              surface.textures[c.channel].push_back(std::move(made));
                          }
                      return false;
                  }
                  if (!texture)
                      return false;
                  if (id == MakeID("TMAP"))
                      return true; // its own sub-chunks follow at this level
                  if (id == MakeID("ENAB"))
                      U2(s, texture->enabled);
                  else if (id == MakeID("OPAC"))
                      U2(s, texture->opacity_type), F4(s, texture->opacity);
                  else if (id == MakeID("AXIS"))
                      U2(s, texture->axis);
                  else if (id == MakeID("FLAG"))
                      U2(s, texture->flags);
                  else if (id == MakeID("CNTR"))
                      Vec12(s, texture->center, m_scale);
                  else if (id == MakeID("SIZE"))
                      Vec12(s, texture->size, m_scale);
                  else if (id == MakeID("ROTA"))
                      Vec12(s, texture->rotation, 1.0);
                  else if (id == MakeID("FALL"))
                      U2(s, texture->falloff_type), Vec12(s, texture->falloff, m_scale);
                  else if (id == MakeID("PROJ"))
                  {
                      uint16_t p = 0;
                      // Projections 0 to 5 become mappings 1 to 6, and larger ones count as no
                      // image map. The sum is an int, so 65535 gives 65536 and does not wrap to 0.
                      if (U2(s, p))
                          texture->mapping = p + 1 < 7 ? p + 1 : LWTexture::NotImageMap;
                  }
                  else if (id == MakeID("IMAG"))
                      VX(s, texture->image_clip);
                  else if (id == MakeID("WRAP"))
                      U2(s, texture->width_wrap), U2(s, texture->height_wrap);
                  else if (id == MakeID("WRPW"))
                      F4(s, texture->width_wrap_amount);
                  else if (id == MakeID("WRPH"))
                      F4(s, texture->height_wrap_amount);
                  else if (id == MakeID("VMAP"))
                      S0(s, texture->uv_map);
                  return false;
              });
}

bool LWOFile::read_data(const uint8_t* data, size_t size, const char* path)
{
    // Reset here because neither end_layer() nor clear_all() does it; otherwise the count would
    // carry over from the file read before.
    patch_polygons = 0;
    return Reader(*this, path).read(data, size);
}

bool LWOFile::read_file(const char* path)
{
    const char* name = path ? path : "";
    // Holds the whole file until read_data() returns, as the reader works directly on these bytes.
    std::string bytes;
    if (!ReadWholeFile(name, bytes))
    {
        GMessageBox(ErrorOK, MessageModule(), CantOpenFile, name);
        return false;
    }
    return read_data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name);
}
} // namespace LightWave
