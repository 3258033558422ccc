/*
 * Reads a 3DS file, a tree of chunks that each state their length, into meshes, materials, lights,
 * cameras and an ambient colour. parse takes the bytes into memory, switches the input scale and
 * starts Parser, whose methods walk the tree with nested Cursors, one bounded to each chunk.
 * Results go straight into the lists of IFile3DS, so what was read before a damaged or unknown
 * chunk stays. Materials have to stand before the meshes that name them, because names are looked
 * up among those read so far. IFile3DS owns the results until a caller takes them or clear
 * destroys them.
 */
#include "scene3d/meshes/3ds/IFile3DS.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/GString.h"
#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/ChunkIds3DS.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
using chunk3ds::kHeader;

// An ambient chunk whose header says more than this holds a second colour.
constexpr size_t kOneFloatColorChunk = 30;
// The marker of a point stored in doubles.
constexpr uint32_t kDoublePointMarker = 0x7F810000;
constexpr double kDegree = 3.14159265358979323846 / 180.0;
// Below this a mesh matrix counts as flat.
constexpr double kLeastDeterminant = 1e-12;

// The walks below use it for the ids they may step over; an id outside the list ends that walk.
bool Among(uint16_t id, std::initializer_list<uint16_t> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

/// A bounded view of a chunk's data: reads past its end fail and read
/// nothing.
class Cursor
{
public:
    // begin must not exceed end, since left() subtracts without a sign. The data stays the
    // caller's and must outlive the cursor. A null pointer with an empty range serves as a
    // placeholder for next to fill.
    Cursor(const uint8_t* data, size_t begin, size_t end) : m_data(data), m_pos(begin), m_end(end)
    {
    }
    // Once a read has failed this stays false and later reads give zeros, so a caller can make
    // several reads and test once before it stores anything.
    bool ok() const { return m_ok; }
    size_t pos() const { return m_pos; }
    size_t end() const { return m_end; }
    size_t left() const { return m_end - m_pos; }

    bool bytes(void* out, size_t n)
    {
        // A read is whole or not at all: with three bytes left, a dword fails and the position
        // does not move.
        if (!m_ok || left() < n)
            return m_ok = false;
        std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    uint8_t byte()
    {
        uint8_t b[1] = {0};
        bytes(b, 1);
        return b[0];
    }
    uint16_t word()
    {
        // The low byte comes first, whatever the machine's own order: the bytes 34 12 give 0x1234.
        // The zeros are the result when the read fails.
        uint8_t b[2] = {0, 0};
        bytes(b, 2);
        return uint16_t(b[0] | b[1] << 8);
    }
    uint32_t dword()
    {
        uint8_t b[4] = {0, 0, 0, 0};
        bytes(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    /// Numbers that are not finite fail.
    float single()
    {
        const uint32_t w = dword();
        float f;
        std::memcpy(&f, &w, 4);
        if (!std::isfinite(f))
        {
            m_ok = false;
            return 0;
        }
        return f;
    }
    double real()
    {
        // The low half comes first in the file; the two declarators are evaluated in the order
        // written.
        const uint32_t lo = dword(), hi = dword();
        const uint64_t w = uint64_t(hi) << 32 | lo;
        double d;
        std::memcpy(&d, &w, 8);
        if (!std::isfinite(d))
        {
            m_ok = false;
            return 0;
        }
        return d;
    }
    /// Bytes up to a zero byte (taken); fails without one.
    GString string()
    {
        if (!m_ok)
            return GString();
        // The search is held to this chunk, so a name without its zero byte cannot run on into the
        // next one.
        const void* zero = std::memchr(m_data + m_pos, 0, left());
        if (!zero)
        {
            m_ok = false;
            return GString();
        }
        const size_t n = size_t(static_cast<const uint8_t*>(zero) - (m_data + m_pos));
        GString text(std::string(reinterpret_cast<const char*>(m_data + m_pos), n).c_str());
        // The zero byte is taken too: "abc" moves the position by four, to the data behind the
        // name.
        m_pos += n + 1;
        return text;
    }
    /// A point, scaled by the input scale.
    Vector3D point()
    {
        // The first four bytes decide the form. If they are the marker, three doubles follow, 28
        // bytes in all; otherwise they are already x as a float, 12 bytes in all. Read as a float
        // the marker is not a number, so no finite coordinate can be mistaken for it.
        const uint32_t first = dword();
        double v[3];
        if (first == kDoublePointMarker)
            for (double& x : v)
                x = real();
        else
        {
            float f0;
            std::memcpy(&f0, &first, 4);
            if (!std::isfinite(f0))
                m_ok = false;
            v[0] = m_ok ? f0 : 0;
            v[1] = single();
            v[2] = single();
        }
        return Vector3D(v[0], v[1], v[2]) * GSUSInfo::InputScale();
    }
    /// The next sub-chunk: its id and a cursor on its data. False at the
    /// end of this chunk or at a header whose length is below a header's or
    /// runs past this chunk's end.
    bool next(uint16_t& id, Cursor& inner)
    {
        // Too few bytes for a header is the normal end and leaves ok() true; a bad length below
        // sets it to false. Callers that need to tell the two apart can ask ok().
        if (!m_ok || left() < kHeader)
            return false;
        id = word();
        const uint32_t length = dword();
        // The stated length counts the header itself: 18 with a six-byte header means 12 bytes of
        // data. The first test keeps the unsigned subtraction in the second from wrapping.
        if (length < kHeader || length - kHeader > left())
            return m_ok = false;
        // The inner cursor starts with its own failure flag, and this one moves past the whole
        // chunk at once. A handler may thus read too little or fail inside its chunk, and the walk
        // still goes on at the next header.
        inner = Cursor(m_data, m_pos, m_pos + (length - kHeader));
        m_pos += length - kHeader;
        return true;
    }
    /// The chunk's length as its header gave it.
    size_t chunk_length() const { return m_end - m_begin + kHeader; }

private:
    const uint8_t* m_data;
    size_t m_pos;
    size_t m_end;
    // Must be declared after m_pos: members are initialised in order of declaration, and this one
    // copies the starting position.
    size_t m_begin = m_pos;
    bool m_ok = true;
};

GFColor ByteColor(Cursor& c)
{
    // 255 becomes 1 and 51 becomes 0.2. Missing bytes read as 0, so the caller has to test the
    // cursor before it uses the colour.
    const uint8_t r = c.byte(), g = c.byte(), b = c.byte();
    return GFColor(r / 255.0f, g / 255.0f, b / 255.0f);
}

RGB_Color ToRGB(float r, float g, float b)
{
    // Clamped before the conversion, so 1.5 gives 255 instead of wrapping round in the byte; 0.5
    // gives 128.
    auto channel = [](float x)
    { return (unsigned char)(std::lround(std::clamp(x, 0.0f, 1.0f) * 255.0f)); };
    return RGB_Color(channel(r), channel(g), channel(b));
}

template <class T> void Destroy(T* object)
{
    if (object)
        GStreamable::destroy(object);
}

/// A scene object being read, shut down and destroyed unless released.
struct Destroyer
{
    // Frees through GStreamable::destroy, as clear does, when an exception leaves a reading method
    // before release().
    void operator()(GStreamable* object) const { GStreamable::destroy(object); }
};
template <class T> using Owned = std::unique_ptr<T, Destroyer>;
} // namespace

/// The walk over one file's chunks.
class IFile3DS::Parser
{
public:
    // Results are added to this file as they are read, and its materials are searched while meshes
    // are read.
    explicit Parser(IFile3DS& file) : m_file(file) {}

    /// The whole file: the main chunk, its version chunk, then the editor
    /// section.
    void file(const uint8_t* data, size_t size)
    {
        Cursor all(data, 0, size);
        uint16_t id = all.word();
        const uint32_t length = all.dword();
        // Past this test both size and length cover at least a header, so the view made below
        // cannot begin after its end. Data shorter than a header fails in the reads above and
        // leaves the file empty.
        if (!all.ok() || id != chunk3ds::kMain || length < kHeader)
            return;
        // A file cut short is read as far as it goes.
        Cursor main(data, kHeader, std::min<size_t>(size, length));
        // The editor chunk wherever it stands: writers put the version
        // chunk before it, or none.
        Cursor part(data, 0, 0);
        while (main.next(id, part))
            if (id == chunk3ds::kEditor)
            {
                mdata(part);
                return;
            }
    }

private:
    void mdata(Cursor& c)
    {
        uint16_t id;
        // An empty placeholder; next puts the real sub-chunk in it before a handler sees it.
        Cursor in(nullptr, 0, 0);
        while (c.next(id, in))
        {
            switch (id)
            {
            case chunk3ds::kAmbientLight:
                ambient(in);
                break;
            case chunk3ds::kNamedObject:
                named_object(in);
                break;
            case chunk3ds::kMaterial:
                // Kept in file order; msh_mat_group finds them by name when a later mesh refers to
                // them.
                m_file.m_materials.push_back(material(in));
                break;
            default:
                // These chunks are stepped over without being read. Any other id ends the editor
                // section, and what was gathered up to there is kept.
                if (!Among(id, {0x0001,
                                0x1100,
                                0x1101,
                                0x1200,
                                0x1201,
                                0x1300,
                                0x1301,
                                0x1400,
                                0x1410,
                                0x1420,
                                0x1430,
                                0x1440,
                                0x1450,
                                0x1460,
                                0x1470,
                                0x1500,
                                0x2200,
                                0x2201,
                                0x2300,
                                0x2301,
                                0x2302,
                                0x2303,
                                0x3000,
                                0x7001,
                                chunk3ds::kMasterScale,
                                chunk3ds::kMeshVersion}))
                    return;
            }
        }
    }

    void ambient(Cursor& c)
    {
        const size_t length = c.chunk_length();
        GFColor color = float_color(c);
        // One colour makes a chunk of 6 + 6 + 12 = 24 bytes, two make 42. The second, when
        // present, replaces the first.
        if (length > kOneFloatColorChunk)
            color = float_color(c);
        // A chunk cut short changes nothing, so the NoAmbient set by parse stays unless an earlier
        // chunk was whole.
        if (c.ok())
            m_file.m_ambient = color;
    }

    /// A sub-chunk header whose id is not checked, then three floats.
    static GFColor float_color(Cursor& c)
    {
        // The header is read past by hand instead of through next, so its length is not checked
        // either; the floats are bounded by the outer chunk.
        c.word();
        c.dword();
        const float r = c.single(), g = c.single(), b = c.single();
        return GFColor(r, g, b);
    }
    /// The colour of a material's colour chunk: its float or byte colour
    /// chunks in any order, the last of them (the gamma-corrected second
    /// when there are two); false without one.
    static bool material_color(Cursor& c, GFColor& out)
    {
        // out is written just for a whole colour, and found is never taken back, so a second
        // colour cut short leaves the first one in force.
        uint16_t id;
        Cursor in(nullptr, 0, 0);
        bool found = false;
        while (c.next(id, in))
        {
            if (id == chunk3ds::kColorFloat || id == chunk3ds::kColorFloatGamma)
            {
                const float r = in.single(), g = in.single(), b = in.single();
                if (in.ok())
                    out = GFColor(r, g, b);
                found = found || in.ok();
            }
            else if (id == chunk3ds::kColor24 || id == chunk3ds::kColor24Gamma)
            {
                const GFColor color = ByteColor(in);
                if (in.ok())
                    out = color;
                found = found || in.ok();
            }
        }
        return found;
    }
    static int16_t percentage(Cursor& c)
    {
        // Steps over a sub-chunk header unchecked, then takes a signed 16-bit value. A short chunk
        // gives 0, so callers test the cursor before storing.
        c.word();
        c.dword();
        return int16_t(c.word());
    }

    void named_object(Cursor& c)
    {
        // The name stands before the sub-chunks and labels every mesh, light and camera in them.
        // Without its zero byte the cursor has failed and the loop below does not start.
        const GString name = c.string();
        uint16_t id;
        Cursor in(nullptr, 0, 0);
        while (c.ok() && c.next(id, in))
        {
            switch (id)
            {
            case chunk3ds::kTriangleMesh:
            {
                // n_tri_object gives up ownership on return; from the push_back on, the file's
                // list owns the mesh.
                Emulated3DSMesh* mesh = n_tri_object(in);
                mesh->set_label(name);
                m_file.m_meshes.push_back(mesh);
                break;
            }
            case chunk3ds::kLight:
                // A light the numbers of the file cannot place is left out.
                try
                {
                    // this-> is needed because the new variable hides the method of the same name.
                    // When a GException is thrown nothing has been added, and c already stands
                    // behind this chunk, so the walk goes on.
                    G3D_Object* light = this->light(in);
                    light->set_label(name);
                    m_file.m_lights.push_back(light);
                }
                catch (const GException&)
                {
                }
                break;
            case chunk3ds::kCamera:
                camera(in, name);
                break;
            default:
                if (!Among(id, {0x4010, 0x4011, 0x4012, 0x4013, 0x4014, chunk3ds::kHiddenObject,
                                0x4016, 0x4017}))
                    return;
            }
        }
    }

    Emulated3DSMesh* n_tri_object(Cursor& c)
    {
        Owned<Emulated3DSMesh> mesh(new Emulated3DSMesh);
        // The material has to be attached before the chunks are read, because msh_mat_group adds
        // its entries to native_material().
        mesh->attach(new EmulatedMaterial3DS());
        uint16_t id;
        Cursor in(nullptr, 0, 0);
        bool done = false;
        while (!done && c.next(id, in))
        {
            switch (id)
            {
            case chunk3ds::kPointArray:
            {
                // The stated count is held to what the bytes could contain as float points: 100
                // stated with room for ten gives ten vertices. Points in doubles take more room,
                // which the test of in.ok() in the loop covers. Faces and texture coordinates are
                // checked against this count, so points must come first.
                const long n = std::min<long>(in.word(), long(in.left() / (3 * sizeof(float))));
                mesh->set_vertex_count(n);
                for (long i = 0; i < n && in.ok(); ++i)
                    mesh->ivector(i) = in.point();
                break;
            }
            case chunk3ds::kFaceArray:
                face_array(in, *mesh);
                break;
            case chunk3ds::kMaterialGroup:
                msh_mat_group(in, *mesh);
                break;
            case chunk3ds::kTextureVertices:
            {
                // Pairs beyond the mesh's vertices are ignored, and a pair cut short leaves its
                // vertex as it was.
                const long n = std::min<long>(in.word(), mesh->get_vertices_count());
                for (long i = 0; i < n && in.ok(); ++i)
                {
                    const float s = in.single(), t = in.single();
                    if (in.ok())
                        mesh->set_parametric_coordinates(i, s, t);
                }
                break;
            }
            case chunk3ds::kMeshMatrix:
            {
                float f[12];
                for (float& x : f)
                    x = in.single();
                if (!in.ok())
                    break;
                // Only the origin is a length, so the nine axis components are left unscaled.
                const double scale = GSUSInfo::InputScale();
                // Axes X, Y, Z as the first three columns, the origin as the
                // fourth, scaled as the points are.
                mesh->set_keyframer_matrix(Matrix3D(f[0], f[3], f[6], f[9] * scale, f[1], f[4],
                                                    f[7], f[10] * scale, f[2], f[5], f[8],
                                                    f[11] * scale, 0, 0, 0, 1));
                break;
            }
            default:
                // A break here would leave just the switch, so done ends the loop. The matrix step
                // below still runs on what was read.
                done = !Among(id, {chunk3ds::kPointFlags, chunk3ds::kMeshColor,
                                   chunk3ds::kMeshTextureInfo, chunk3ds::kProcedureData,
                                   chunk3ds::kProcedureName});
            }
        }
        const Matrix3D& m = mesh->get_keyframer_matrix();
        // The determinant of the upper 3x3 part, expanded along the first row. Its size tells
        // whether the matrix can be inverted, its sign whether it mirrors: axes of 1, 1 and -1
        // give -1.
        const double det =
            m.elem(0, 0) * (m.elem(1, 1) * m.elem(2, 2) - m.elem(1, 2) * m.elem(2, 1)) -
            m.elem(0, 1) * (m.elem(1, 0) * m.elem(2, 2) - m.elem(1, 2) * m.elem(2, 0)) +
            m.elem(0, 2) * (m.elem(1, 0) * m.elem(2, 1) - m.elem(1, 1) * m.elem(2, 0));
        // A matrix that cannot be undone (flat, or not numbers) is left out.
        if (!(std::fabs(det) > kLeastDeterminant))
            return mesh.release();
        Matrix3D inverse;
        try
        {
            // If this throws, the mesh is returned with its vertices and its placing still
            // untouched, so the two agree.
            inverse = m.inversed();
        }
        catch (const GException&)
        {
            return mesh.release();
        }
        for (long i = 0; i < mesh->get_vertices_count(); ++i)
        {
            // Takes the file's point into the mesh's own axes; without mirroring, m applied to the
            // result gives the point back. Under a mirroring matrix the local x changes sign as
            // well, so (2, 1, 0) is stored as (-2, 1, 0).
            Vector3D v = inverse * mesh->ivector(i);
            if (det < 0)
                v.x = -v.x;
            mesh->ivector(i) = v;
        }
        // Set once all vertices are local; doing it on the early returns above would place the
        // mesh twice.
        mesh->set_loc_matr(m);
        return mesh.release();
    }

    void face_array(Cursor& c, Emulated3DSMesh& mesh)
    {
        // The stated count is kept beside the bounded one, because a difference between them later
        // decides whether the sub-chunks are read. A face record is four words, 8 bytes.
        const long stated = c.word();
        const long n = std::min<long>(stated, long(c.left() / 8));
        const long nv = mesh.get_vertices_count();
        // Faces up to the first that names a missing vertex.
        std::vector<std::array<uint16_t, 4>> faces;
        faces.reserve(size_t(n));
        for (long f = 0; f < n; ++f)
        {
            // A braced list is evaluated from left to right, so the words arrive in file order:
            // three corners, then the flags.
            std::array<uint16_t, 4> r = {c.word(), c.word(), c.word(), c.word()};
            if (r[0] >= nv || r[1] >= nv || r[2] >= nv)
                break;
            faces.push_back(r);
        }
        // The mesh gets room for the accepted faces alone, which is why they were gathered in a
        // vector first.
        mesh.set_face_count(long(faces.size()));
        for (size_t f = 0; f < faces.size(); ++f)
        {
            const auto& r = faces[f];
            for (short k = 0; k < 3; ++k)
                mesh.ivertex(long(f), k, r[size_t(k)]);
            // The edge bits run opposite to the edge numbers: flags of 6 show edges 0 and 1 and
            // hide edge 2. Bits 8 and 16 are the wraps in s and t.
            const uint16_t flags = r[3];
            mesh.edge_visible(long(f), 0, flags & 0x4);
            mesh.edge_visible(long(f), 1, flags & 0x2);
            mesh.edge_visible(long(f), 2, flags & 0x1);
            mesh.wrap_s(long(f), flags & 0x8);
            mesh.wrap_t(long(f), flags & 0x10);
        }
        // Past a refused face or a count beyond the chunk nothing more of
        // it is trusted.
        if (faces.size() != size_t(stated))
            return;
        // With all stated records read, the cursor stands on the first sub-chunk. After an early
        // stop it would stand among the face records, and next would take their words for a
        // header.
        uint16_t id;
        Cursor in(nullptr, 0, 0);
        while (c.next(id, in))
        {
            if (id == chunk3ds::kMaterialGroup)
                msh_mat_group(in, mesh);
            else if (id == chunk3ds::kSmoothingGroups)
            {
                const long nf = mesh.get_faces_count();
                // At least one element, all set to zero, so faces for which the chunk holds no
                // value keep group 0. The array is handed to the mesh below and not freed here.
                auto* groups = new uint32_t[size_t(std::max(nf, 1L))]();
                for (long f = 0; f < nf && in.left() >= 4; ++f)
                    groups[f] = in.dword();
                mesh.set_smooth_group(groups, true);
            }
            else if (id != chunk3ds::kMeshBoxMap)
                return;
        }
    }

    void msh_mat_group(Cursor& c, Emulated3DSMesh& mesh)
    {
        const GString name = c.string();
        if (!c.ok())
            return;
        // First the material's place in the file's list, then, after cloning, its index in this
        // mesh. The mesh gets its own copy, so taking or destroying the file's material does not
        // touch it. An unknown name gives -1, which the faces below then receive.
        int m = m_file.material_index(name);
        EmulatedMaterial3DS* native = mesh.native_material();
        if (m >= 0 && native)
        {
            auto* copy = g_cast<MatEntry>(m_file.m_materials[size_t(m)]->clone());
            m = copy ? native->add_mat_entry(copy) : -1;
        }
        const long n = c.word();
        const long nf = mesh.get_faces_count();
        for (long i = 0; i < n && c.ok(); ++i)
        {
            const long face = c.word();
            // A failed read returns 0, so without the test of ok() a list cut short would give
            // this material to face 0. Faces the mesh does not have are passed over.
            if (c.ok() && face < nf)
                mesh.set_material_index(face, short(m));
        }
    }

    MatEntry* material(Cursor& c)
    {
        Owned<MatEntry> entry(new MatEntry());
        // Carried from chunk to chunk, since the falloff and its direction may come in either
        // order.
        bool inward = false;
        uint16_t id;
        Cursor in(nullptr, 0, 0);
        // The readers are tried in turn and the first that knows the id takes it. An id that none
        // of them knows ends the material, which is still returned with the fields read so far.
        while (c.next(id, in))
            if (!material_field(id, in, *entry) && !material_value(id, in, *entry, inward) &&
                !IgnoredMaterialChunk(id))
                return entry.release();
        return entry.release();
    }

    /// A chunk of one field (chunk3ds::MaterialFlag and its kin) read into
    /// it; false for another chunk. A value the chunk does not hold whole is
    /// left as it was.
    bool material_field(uint16_t id, Cursor& in, MatEntry& entry)
    {
        // The lookups return a pointer to the member that belongs to the id, or null for another
        // kind of chunk. For a flag, the presence of the chunk is enough and its data is not read.
        if (const auto flag = chunk3ds::MaterialFlag(id))
            entry.*flag = 1;
        else if (const auto field = chunk3ds::MaterialPercentage(id))
        {
            const int16_t p = percentage(in);
            if (in.ok())
                entry.*field = p;
        }
        else if (const auto colour = chunk3ds::MaterialColour(id))
        {
            GFColor read;
            if (material_color(in, read))
                entry.*colour = read;
        }
        else if (const chunk3ds::MaterialMapField* m = chunk3ds::MaterialMap(id))
        {
            // A tinted map is passed twice, as the mask for the common settings and as the map for
            // its tints. The null for a plain one makes map stop at a tint chunk.
            if (m->tinted)
                map(in, entry.*m->tinted, &(entry.*m->tinted));
            else
                map(in, entry.*m->plain, nullptr);
        }
        else
            return false;
        return true;
    }

    /// A chunk of the name, the falloff and its direction, the wire size,
    /// the shading or the reflection map read into its field; false for
    /// another chunk.
    bool material_value(uint16_t id, Cursor& in, MatEntry& entry, bool& inward)
    {
        switch (id)
        {
        case chunk3ds::kMaterialName:
            entry.m_name = in.string();
            return true;
        case chunk3ds::kTransparencyFalloff:
        {
            // An inward falloff is stored as a negative number: 40 becomes -40 if the direction
            // chunk came first.
            const int16_t p = percentage(in);
            if (in.ok())
                entry.m_xpfall = inward && p > 0 ? int16_t(-p) : p;
            return true;
        }
        case chunk3ds::kFalloffInward:
            inward = true;
            // The falloff came first and is turned now. The test for a positive value keeps a
            // repeated chunk from turning it back.
            if (entry.m_xpfall > 0)
                entry.m_xpfall = int16_t(-entry.m_xpfall);
            return true;
        case chunk3ds::kWireSize:
        {
            const float w = in.single();
            if (in.ok())
                entry.m_wire_size = w;
            return true;
        }
        case chunk3ds::kShading:
        {
            const uint16_t s = in.word();
            if (in.ok())
                entry.m_shading = s;
            return true;
        }
        case chunk3ds::kReflectionMap:
        {
            // Fixed layout: a percentage sub-chunk, then the header of the name, stepped over
            // unchecked, then the name. Strength and name are stored together or not at all.
            const int16_t strength = percentage(in);
            in.word();
            in.dword();
            const GString picture = in.string();
            if (in.ok())
            {
                entry.m_reflection_map.set_strength(strength);
                entry.m_reflection_map.set_picture_filename(picture);
            }
            return true;
        }
        default:
            return false;
        }
    }

    /// A material chunk that is read past: the self-illumination flag, the
    /// second shininess strength, automatic cubic maps and the map chunks
    /// of the range not read here.
    static bool IgnoredMaterialChunk(uint16_t id)
    {
        // Asked after material_field and material_value have declined the id. In the range, 0xA322
        // is then passed over, while 0xA323 ends the material.
        return id == chunk3ds::kSelfIllumFlag || id == chunk3ds::kShininessStrength2 ||
               id == chunk3ds::kAutoCubic ||
               (id >= 0xA320 && id <= 0xA338 && id != 0xA323 && id != 0xA327 && id != 0xA329 &&
                id != 0xA32B && id != 0xA32D && id != 0xA32F && id != 0xA331 && id != 0xA333 &&
                id != 0xA335 && id != 0xA337);
    }

    /// A map or mask; tinted is the same map when it takes tint colours.
    void map(Cursor& c, MAT_MASK& m, MAT_MAP* tinted)
    {
        uint16_t id;
        Cursor in(nullptr, 0, 0);
        // Starts from the map's present tints, because set_tints takes all three at once and the
        // file gives them one per chunk.
        GFColor tints[3] = {tinted ? tinted->get_tint_r() : GFColor(),
                            tinted ? tinted->get_tint_g() : GFColor(),
                            tinted ? tinted->get_tint_b() : GFColor()};
        bool done = false;
        while (!done && c.next(id, in))
        {
            switch (id)
            {
            case chunk3ds::kPercentWord:
            {
                const uint16_t w = in.word();
                if (in.ok())
                    m.set_strength(w);
                break;
            }
            case chunk3ds::kMapStrength:
            {
                // For a tinted map this chunk ends the reading, and the settings made so far stay.
                if (tinted)
                {
                    done = true;
                    break;
                }
                // Steps of ten per cent: 3 gives 30, and 10 or more gives 100.
                const uint16_t w = in.word();
                if (in.ok())
                    m.set_strength(w < 10 ? w * 10 : 100);
                break;
            }
            case chunk3ds::kMapFileName:
            {
                const GString name = in.string();
                if (in.ok())
                    m.set_picture_filename(name);
                break;
            }
            case chunk3ds::kMapTiling:
            {
                const uint16_t w = in.word();
                if (in.ok())
                    m.set_tiling(w);
                break;
            }
            case chunk3ds::kMapBlur:
            case chunk3ds::kMapUScale:
            case chunk3ds::kMapVScale:
            case chunk3ds::kMapUOffset:
            case chunk3ds::kMapVOffset:
            case chunk3ds::kMapRotation:
            {
                // These six chunks hold one float each, so they share the read and the test; a
                // value cut short leaves its setting alone.
                const float v = in.single();
                if (!in.ok())
                    break;
                if (id == chunk3ds::kMapBlur)
                    m.set_blur(v);
                else if (id == chunk3ds::kMapUScale)
                    m.set_uscale(v);
                else if (id == chunk3ds::kMapVScale)
                    m.set_vscale(v);
                else if (id == chunk3ds::kMapUOffset)
                    m.set_uoffset(v);
                else if (id == chunk3ds::kMapVOffset)
                    m.set_voffset(v);
                else
                    m.set_rotangle(v * kDegree);
                break;
            }
            case chunk3ds::kMapTint1:
            case chunk3ds::kMapTint2:
            case chunk3ds::kMapRedTint:
            case chunk3ds::kMapGreenTint:
            case chunk3ds::kMapBlueTint:
            {
                // A plain mask has no tint colours, so such a chunk ends its reading.
                if (!tinted)
                {
                    done = true;
                    break;
                }
                const GFColor color = ByteColor(in);
                if (!in.ok())
                    break;
                // set_mix_colors takes both colours, so the one not in this chunk is passed back
                // unchanged.
                if (id == chunk3ds::kMapTint1)
                    tinted->set_mix_colors(color, tinted->get_mix_c2());
                else if (id == chunk3ds::kMapTint2)
                    tinted->set_mix_colors(tinted->get_mix_c1(), color);
                else
                {
                    tints[id == chunk3ds::kMapRedTint     ? 0
                          : id == chunk3ds::kMapGreenTint ? 1
                                                          : 2] = color;
                    tinted->set_tints(tints[0], tints[1], tints[2]);
                }
                break;
            }
            default:
                done = true;
            }
        }
        // Runs after the loop however it ended, so it follows the setters of scale, offset and
        // angle in whatever order their chunks came.
        m.set_rot_matrix();
    }

    G3D_Object* light(Cursor& c)
    {
        const Vector3D position = c.point();
        // Whether the light is a spot shows only when a spot chunk turns up, perhaps after its
        // colour. Both kinds are therefore built, and settings they share go to both until one is
        // dropped.
        Owned<UniformLightSource3D> spot(new UniformLightSource3D(
            UniformLightSource3D::Spot, Vector3D(), Vector3D::gEz, RGB_Color(), 1.0));
        Owned<UniformLightSource3D> omni(new UniformLightSource3D(
            UniformLightSource3D::Point, Vector3D(), Vector3D(), RGB_Color(), 1.0));
        spot->set_center(position);
        omni->set_center(position);
        double outer = FLT_MAX;
        uint16_t id;
        Cursor in(nullptr, 0, 0);
        bool done = false;
        while (!done && c.next(id, in))
        {
            switch (id)
            {
            case chunk3ds::kColorFloat:
            {
                const float r = in.single(), g = in.single(), b = in.single();
                if (!in.ok())
                    break;
                spot->setLightColor(ToRGB(r, g, b));
                if (omni)
                    omni->setLightColor(ToRGB(r, g, b));
                break;
            }
            case chunk3ds::kSpotLight:
            {
                // The chunk's presence makes the light a spot, so the point light goes before the
                // data is read; if that is cut short, the spot keeps its initial direction. From
                // here on omni may be null.
                omni.reset();
                const Vector3D target = in.point();
                const float hotspot = in.single(), falloff = in.single();
                if (!in.ok())
                    break;
                spot->set_target(target);
                // Both cone angles come in degrees and are stored in radians: 45 gives about
                // 0.785.
                spot->setHotspot(hotspot * kDegree);
                spot->setFalloff(falloff * kDegree);
                break;
            }
            case chunk3ds::kLightOff:
                spot->powerOn(false);
                if (omni)
                    omni->powerOn(false);
                break;
            case chunk3ds::kLightAttenuate:
                // Takes the outer range read so far, which is FLT_MAX until a range chunk has
                // come.
                spot->setRadius(outer);
                break;
            case chunk3ds::kLightRangeOuter:
            {
                const float v = in.single();
                if (in.ok())
                    outer = v;
                break;
            }
            case chunk3ds::kLightMultiplier:
            {
                const float v = in.single();
                if (!in.ok())
                    break;
                spot->setIntensity(v);
                if (omni)
                    omni->setIntensity(v);
                break;
            }
            default:
                done = !(id == chunk3ds::kLightExclude || id == chunk3ds::kLightRangeInner);
            }
        }
        // A point light still here means no spot chunk came. Owned destroys whichever of the two
        // is not returned.
        if (omni)
            return omni.release();
        return spot.release();
    }

    void camera(Cursor& c, const GString& name)
    {
        Camera3DS record;
        record.name = name;
        // Values for a camera whose optional cone and range chunks are absent.
        record.show_cone = false;
        record.far_range = 1000.0f;
        record.eye = c.point();
        record.target = c.point();
        record.roll = c.single();
        record.lens = c.single();
        // One test covers the eight numbers above; a camera cut short among them is not added.
        if (!c.ok())
            return;
        uint16_t id;
        Cursor in(nullptr, 0, 0);
        while (c.next(id, in))
        {
            // This is an if chain and no switch, so the break at its end leaves the loop itself,
            // and the camera is still stored.
            if (id == chunk3ds::kCameraCone)
                record.show_cone = true;
            else if (id == chunk3ds::kCameraRanges)
            {
                const float n = in.single(), f = in.single();
                if (in.ok())
                {
                    record.near_range = n;
                    record.far_range = f;
                }
            }
            else
                break;
        }
        m_file.m_cameras.push_back(record);
    }

    IFile3DS& m_file;
};

IFile3DS::IFile3DS() = default;

IFile3DS::IFile3DS(const char* path)
{
    // A file that cannot be opened leaves the object empty; the counts are then zero.
    ifpstream is(path, IO_Read | IO_MustExist);
    if (is.good())
        parse(is);
}

IFile3DS::~IFile3DS()
{
    clear();
}

// Destroys what the file still owns; objects taken by a caller are no longer in the lists.
// Emptying the lists afterwards lets the destructor follow an explicit call without destroying
// anything twice.
void IFile3DS::clear()
{
    for (Emulated3DSMesh* m : m_meshes)
        Destroy(m);
    for (MatEntry* m : m_materials)
        Destroy(m);
    for (G3D_Object* l : m_lights)
        Destroy(l);
    m_meshes.clear();
    m_materials.clear();
    m_lights.clear();
    m_cameras.clear();
}

std::vector<uint8_t> chunk3ds::ReadRest(ipstream& is)
{
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    for (;;)
    {
        // A read shorter than the block marks the end: 70,000 bytes come as 65,536 and 4,464. A
        // length that is an exact multiple of the block takes one more read, which returns
        // nothing.
        const size_t n = is.readBytes(block, sizeof block);
        bytes.insert(bytes.end(), block, block + n);
        if (n < sizeof block)
            return bytes;
    }
}

void IFile3DS::parse(ipstream& is)
{
    // The cursors point into this buffer, so it has to live until parse returns.
    const std::vector<uint8_t> bytes = chunk3ds::ReadRest(is);
    parse(bytes.data(), bytes.size());
}

void IFile3DS::parse(const void* data, size_t size)
{
    // Only the ambient colour starts afresh. The lists are not emptied, so a second parse adds to
    // them unless clear is called first.
    m_ambient = NoAmbient;
    // Lengths read take the import scale for this parse only.
    const double saved = GSUSInfo::InputScale();
    GSUSInfo::InputScale(GSUSInfo::ImportScale());
    Parser parser(*this);
    try
    {
        // Null data counts as an empty file, whatever size says.
        parser.file(static_cast<const uint8_t*>(data), data ? size : 0);
    }
    catch (...)
    {
        // The input scale is shared state outside this object, so it has to be put back when an
        // exception passes through as well as on the normal way out.
        GSUSInfo::InputScale(saved * GSUSInfo::Scale());
        throw;
    }
    GSUSInfo::InputScale(saved * GSUSInfo::Scale());
}

// Returns null for an index out of range. Without take the file keeps the mesh, and the pointer
// holds until clear or the destructor. With take the caller becomes the owner and later meshes
// move down: after taking 0, the former 1 is 0, so a loop that takes them all asks for 0 again and
// again.
Emulated3DSMesh* IFile3DS::mesh_object(int i, bool take)
{
    if (i < 0 || i >= mesh_object_count())
        return nullptr;
    Emulated3DSMesh* m = m_meshes[size_t(i)];
    if (take)
        m_meshes.erase(m_meshes.begin() + i);
    return m;
}

// Index and take work as in mesh_object. Meshes hold clones, so taking a material does not change
// them, but material_index then gives the new places.
MatEntry* IFile3DS::material(int i, bool take)
{
    if (i < 0 || i >= material_count())
        return nullptr;
    MatEntry* m = m_materials[size_t(i)];
    if (take)
        m_materials.erase(m_materials.begin() + i);
    return m;
}

// Follows the same rule of ownership and shifting indices as mesh_object.
G3D_Object* IFile3DS::light_source(int i, bool take)
{
    if (i < 0 || i >= light_source_count())
        return nullptr;
    G3D_Object* l = m_lights[size_t(i)];
    if (take)
        m_lights.erase(m_lights.begin() + i);
    return l;
}

// Points into the vector itself, so a later parse that adds cameras, or clear, can leave the
// pointer dangling; copy the record to keep it.
const Camera3DS* IFile3DS::camera(int i) const
{
    return i < 0 || i >= camera_count() ? nullptr : &m_cameras[size_t(i)];
}

// Compares names exactly, case included. Of several materials with one name the first is found,
// and a null or unknown name gives -1.
int IFile3DS::material_index(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_materials.size(); ++i)
        if (std::strcmp(m_materials[i]->get_name().c_str(), name) == 0)
            return int(i);
    return -1;
}
