// LWOFile: a LightWave object file in memory. Files of the three form
// types "LWOB", "LWLO" and "LWO2" are read into it, and it is written as an
// "LWOB" file. It knows nothing of the application's scene: a derived class
// turns each finished layer into what it needs in `end_layer`, and fills
// the record in the four collect hooks before a write.
//
// The file is one big-endian IFF "FORM": top-level chunks are an ID, a
// 32-bit size and the data, padded to even length; sub-chunks (in "SURF",
// "CLIP" and texture blocks) have a 16-bit size. Files are untrusted: every
// read is bounded by its chunk and by the file, counts are checked against
// the bytes left before anything is allocated, and each chunk and sub-chunk
// loop ends when its count would go below zero, when a read takes nothing,
// or at the end of the file. A sub-chunk larger than what is left of its
// chunk ends that chunk, and reading goes on after the chunk's stated end.
//
// Every vector read (points, pivots, texture centres, sizes, falloffs and
// velocities) is multiplied by GSUSInfo::InputScale(); colours and plain
// floats are not. The writer writes vectors as they stand.
//
// A record is reused: every read and write ends with clear_all, so between
// operations it is empty and its data lives only while the hooks run. One
// record serves one thread.
//
// Rules every reader keeps, since its input is untrusted:
//
// Object files are read from memory; every read is bounded by its chunk and by the file. A count
// (points, polygon vertices, vertex-map entries, tag pairs) is checked against the bytes left
// before anything is allocated; what a damaged chunk holds before the damage is kept, and reading
// goes on after the chunk's stated end. A sub-chunk larger than what is left of its chunk ends that
// chunk; a string without its NUL ends with its chunk. The ordinal of a texture block is read as
// the string it is, so the block's sub-chunks stay in step whatever its length.
//
// Scene text is read from memory. Key counts are checked against the text left (each key needs its
// tokens) and keys are added as they are read; a negative or impossible count is refused as
// "'Correct Key Count' expected", like the channel counts and indices. Reals are finite decimal
// numbers ("inf", "nan" and hexadecimal forms are words).
//
// A surface copied from its source shares the source's texture entries (`std::shared_ptr`).
//
// Writers write the whole file through a temporary file beside the target, so a target is replaced
// whole or left as it was: an object of 65,536 points or more shows message 12 and writes nothing;
// a target that cannot be written shows "Can't open file" (objects) or goes to the scene's error
// hook. Scene text has CR LF line ends; readers take LF and CR LF.
//
// Kept as the original has it: `strtol` with base detection ("010" is 8), colours of version 1
// written as whole numbers (after evaluating the channel before its keys), "%.8g" for reals, the
// "LWOB" writer only, and the messages shown by the file layer itself. Motion keys of version 1 are
// written at their nearest frame, also before frame 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace LightWave
{
/// Four ASCII characters as one number, the first in the high byte.
using ID4 = uint32_t;

constexpr ID4 MakeID(const char (&s)[5])
{
    return ID4(uint8_t(s[0])) << 24 | ID4(uint8_t(s[1])) << 16 | ID4(uint8_t(s[2])) << 8 |
           ID4(uint8_t(s[3]));
}

struct LWVector
{
    double x = 0, y = 0, z = 0;
    bool operator==(const LWVector&) const = default;
};

/// A growable list of strings (names and tags).
class LWStringList
{
public:
    /// Appends and answers the new entry's index.
    int append(const std::string& s);
    /// The index of the last entry equal to `s`, -1 when none.
    int find_last(const std::string& s) const;
    /// Sorts in place: `less` answers whether a goes before b.
    void sort(bool (*less)(const std::string& a, const std::string& b));
    void clear() { m_items.clear(); }
    int count() const { return int(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    const std::string& operator[](int i) const { return m_items[size_t(i)]; }
    const std::vector<std::string>& items() const { return m_items; }

private:
    std::vector<std::string> m_items;
};

struct LWLayer
{
    uint16_t number = 0;
    uint16_t flags = 0;
    LWVector pivot;
    std::string name;
    /// The parent layer's number, -1 when the file gives none.
    int16_t parent = -1;
};

struct LWVertexMap
{
    /// "TXUV", "WGHT", "MORF", ...: maps of every type are read.
    ID4 type = 0;
    uint16_t dimension = 0;
    std::string name;
    /// One point index per entry, and `dimension` values per entry.
    std::vector<uint32_t> points;
    std::vector<double> values;
    int entry_count() const { return int(points.size()); }
};

struct LWClip
{
    uint32_t index = 0;
    std::string still;
    uint8_t digits = 0;
    uint8_t sequence_flags = 0;
    int16_t offset = 0;
    int16_t loop_length = 0;
    std::string prefix, suffix;
    /// The clip this one refers to, 0 when none.
    uint32_t xref = 0;
    uint32_t alpha = 0;
    double gamma = 1.0;

    /// The still image's name when there is one, else prefix + one "0" per
    /// digit of the sequence + suffix.
    std::string file_name() const;
    /// Takes over the file data of another clip: the still name, the four
    /// sequence numbers, prefix and suffix; not the index, cross-reference,
    /// alpha clip or gamma.
    void take_file_of(const LWClip& other);
};

struct LWPolygon
{
    /// Indices into the points, as read (not checked against their count).
    std::vector<uint32_t> vertices;
    /// 1-based index into the surface names; 0 none.
    uint16_t surface = 0;
    /// 1-based index into the smoothing groups; 0 none.
    uint32_t smoothing_group = 0;
};

/// One texture layer of a surface channel.
struct LWTexture
{
    enum Mapping : int32_t
    {
        NotImageMap = 0,
        Planar = 1,
        Cylindrical = 2,
        Spherical = 3,
        Cubic = 4,
        FrontProjection = 5,
        UV = 6,
    };
    enum Axis : uint16_t
    {
        X = 0,
        Y = 1,
        Z = 2,
    };

    uint32_t unused = 0;
    int32_t mapping = NotImageMap;
    uint16_t enabled = 1;
    uint16_t opacity_type = 0;
    double opacity = 1.0;
    uint16_t flags = 0;
    uint16_t axis = X;
    LWVector center, size, rotation, velocity;
    uint16_t falloff_type = 0;
    LWVector falloff;
    std::string image, alpha_image;
    uint16_t width_wrap = 0, height_wrap = 0;
    double width_wrap_amount = 1.0, height_wrap_amount = 1.0;
    uint32_t image_clip = 0;
    std::string uv_map;
};

struct LWSurface
{
    /// The texture lists, one per channel.
    enum Channel
    {
        Colour = 0,
        Diffuse = 1,
        Luminosity = 2,
        Specular = 3,
        Reflection = 4,
        Transparency = 5,
        /// A list that nothing fills.
        Unused = 6,
        Bump = 7,
        ChannelCount = 8,
    };
    /// Texture entries are shared by a surface copied from its source.
    using TextureList = std::vector<std::shared_ptr<LWTexture>>;

    std::string name;
    /// "LWO2" only: the surface this one starts as a copy of.
    std::string source;
    double red = 200.0 / 255, green = 200.0 / 255, blue = 200.0 / 255;
    double diffuse = 1.0;
    double luminosity = 0, specular = 0, reflection = 0, transparency = 0, translucency = 0;
    double bump = 0;
    /// The "LWOB" "FLAG" word.
    uint16_t flags = 0;
    double glossiness = 0.4;
    /// 1 front only, 3 double-sided.
    uint16_t sidedness = 1;
    double max_smoothing_angle = 0;
    std::array<TextureList, ChannelCount> textures;

    /// Every field after the two names, the texture entries shared.
    void take_fields_of(const LWSurface& source);
};

class LWOFile
{
public:
    static constexpr ID4 LWOB = MakeID("LWOB");
    static constexpr ID4 LWLO = MakeID("LWLO");
    static constexpr ID4 LWO2 = MakeID("LWO2");
    /// Points an "LWOB" file can index with its 16-bit vertex numbers.
    static constexpr int MaxPoints = 65535;

    LWOFile();
    virtual ~LWOFile();
    LWOFile(const LWOFile&) = delete;
    LWOFile& operator=(const LWOFile&) = delete;

    /// Reads a file; false (after its message) when it cannot be opened, is
    /// no LightWave object or the user stops at a question.
    virtual bool read_file(const char* path);
    /// Writes the record the fill hooks make as an "LWOB" file; false
    /// (after its message) when the target cannot be written or the record
    /// has more points than the format can number. The target is replaced
    /// whole or left as it was.
    virtual bool write_lwob(const char* path);
    /// Frees the points, the tags, the five collections and both name lists.
    virtual void clear_all();
    /// Called at every "PNTS" chunk, before its points replace those read
    /// before (so also on the empty layer before the first), and once at the
    /// end of a good read. Here it frees the points and the polygons, and of
    /// an "LWO2" file also the vertex maps, the surface names and the
    /// smoothing groups.
    virtual void end_layer();
    /// The writer's fill hooks, called in this order; empty here.
    virtual void collect_surface_names() {}
    virtual void collect_points() {}
    virtual void collect_polygons() {}
    virtual void collect_surfaces() {}

    /// Reads the bytes of an object file as read_file reads the file's;
    /// `path` names it in messages.
    bool read_data(const uint8_t* data, size_t size, const char* path);
    /// The bytes write_lwob writes for the record as it stands (no hook is
    /// called).
    std::vector<uint8_t> lwob_bytes() const;

    ID4 form_type = 0;
    std::vector<LWVector> points;
    /// The tags of the last "TAGS" chunk.
    LWStringList tags;
    std::vector<LWLayer> layers;
    std::vector<LWVertexMap> vertex_maps;
    std::vector<LWClip> clips;
    std::vector<LWSurface> surfaces;
    std::vector<LWPolygon> polygons;
    /// "LWOB" and "LWLO": the "SRFS" names; "LWO2": the "SURF" tags of the
    /// "PTAG" chunks. A polygon's surface number indexes it from 1.
    LWStringList surface_names;
    /// The "SMGP" tags of the "PTAG" chunks.
    LWStringList smoothing_groups;
    /// Of the last read: the "LWO2" patches ("PTCH", "SUBD") read as their
    /// control polygons.
    long patch_polygons = 0;

private:
    class Reader;
};
} // namespace LightWave
