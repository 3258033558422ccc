/*
 * Walks the nested chunks of a 3DS file held in memory and builds meshes, materials, lights and
 * cameras, which stay in this reader's lists until taken out or cleared. The handlers share one
 * cursor, m_in: a handler is entered with its chunk's header current and, with few exceptions,
 * ends with the following header current, which is what its caller's loop tests next. Order in the
 * file matters, since faces find only materials already read. Links that may point forward, such
 * as the meshes a light excludes, are resolved after the editor section. An exception during the
 * walk drops whatever was built.
 */
#include "plugins/3dsexchange/3ds/Reader3DS.h"

#include "base/FileSystem.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "plugins/3dsexchange/3ds/Chunks3DS.h"
#include "plugins/3dsexchange/3ds/Keyframer3DS.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace _3DSExportImport
{
using namespace chunk3ds;

namespace
{
// The outer range of a light without one.
constexpr double kNoOuterRange = FLT_MAX;
// The shadow map sizes (exclusive) a file may set.
constexpr int kLeastShadowSize = 10;
constexpr int kMostShadowSize = 4096;
// The largest entry count a face's 16-bit material index reaches.
constexpr int kMostEntries = 32767;
// Bytes of the fixed payloads read.
constexpr size_t kPointBytes = 12;
// Three vertex indices and a flag word, 16 bits each.
constexpr size_t kFaceBytes = 8;
// One u and one v, both floats.
constexpr size_t kMappingBytes = 8;
// Three axes and an origin, 4 times 3 floats.
constexpr size_t kAxesBytes = 48;
// The target point, then hotspot and falloff: 12 + 4 + 4.
constexpr size_t kSpotBytes = 20;
// Eye, target, roll and lens: 12 + 12 + 4 + 4.
constexpr size_t kCameraBytes = 32;
constexpr size_t kLocalShadowBytes = 14;
constexpr size_t kLocalShadow2Bytes = 10;
// The size takes bytes 8 and 9, so even the shorter local shadow form of 10 bytes holds it.
constexpr size_t kShadowSizeOffset = 8;
// The bump map's strength per percent, up to the percent where it is full.
constexpr long kBumpPerPercent = 40;
constexpr long kBumpFullPercent = 20;
constexpr long kBumpFull = 1000;
constexpr long kStrengthPerTenth = 10;
// A point used by no face lies far when it is this many times the size of
// the box of the points used away from that box.
constexpr double kFarReach = 10;
// Old tiling: a decal does not tile.
constexpr uint16_t kOldTilingDecal = 0x01;
constexpr uint16_t kOldTilingNoTiling = 0x10;

bool Among(uint16_t id, std::initializer_list<uint16_t> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool Finite(const Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Keeps one bad colour component from spoiling the other two.
float FiniteOr0(float x)
{
    return std::isfinite(x) ? x : 0.0f;
}

// Gives null for an index out of range. With remove set, the pointer leaves the list, so clear()
// no longer destroys it and the caller must; the items behind it move down by one index. Without
// remove, the reader still owns the item.
template <class T> T* Take(std::vector<T*>& items, int i, bool remove)
{
    if (i < 0 || size_t(i) >= items.size())
        return nullptr;
    T* item = items[size_t(i)];
    if (remove)
        items.erase(items.begin() + i);
    return item;
}

/// An object being built, destroyed unless released.
template <class T> using Owned = std::unique_ptr<T, GStreamableDestroyer>;
} // namespace

Reader3DS::Reader3DS() = default;

// The folder is set before read(), because picture_name() looks there while materials are being
// read. If the file does not open, or the read fails, the lists are simply empty.
Reader3DS::Reader3DS(const char* path, uint32_t flags)
{
    ifpstream is(path, IO_Read, IO_OpenExisting, 1);
    if (!is.good())
        return;
    m_folder = GFile(path).get_directory();
    read(is, flags);
}

// Items taken out with remove set have left the lists by now, so they outlive the reader.
Reader3DS::~Reader3DS()
{
    clear();
}

// Runs at the start of a read as well as at the end of the reader's life. The lists of raw
// pointers own their objects, so these are destroyed before the lists are emptied; m_nodes holds
// smart pointers and needs no loop. The value -1 stands for "not given by the file". m_folder must
// stay untouched here, since the constructor sets it just before the read that calls this.
void Reader3DS::clear()
{
    for (Emulated3DSMesh* m : m_meshes)
        GStreamable::destroy(m);
    for (MatEntry* m : m_materials)
        GStreamable::destroy(m);
    for (UniformLightSource3D* l : m_lights)
        GStreamable::destroy(l);
    for (Camera* c : m_cameras)
        GStreamable::destroy(c);
    m_meshes.clear();
    m_materials.clear();
    m_lights.clear();
    m_cameras.clear();
    m_nodes.clear();
    m_exclusions.clear();
    m_animation_length = m_segment_start = m_segment_end = m_current_frame = -1;
    m_ambient = GFColor(-1, -1, -1);
    m_unused_points = 0;
    m_far_unused_points = false;
}

// Loads what is left of the stream first, so the walk itself works on memory. The buffer outlives
// the walk, and m_in is null again before it goes.
bool Reader3DS::read(ipstream& is, uint32_t flags)
{
    const std::vector<uint8_t> bytes = ReadRest(is);
    return read(bytes.data(), bytes.size(), flags);
}

// Returns false if the data does not begin with the main chunk or if the walk throws, and true
// otherwise, even when nothing was found to keep. The cursor is a local object, so m_in is valid
// only while this call runs.
bool Reader3DS::read(const void* data, size_t size, uint32_t flags)
{
    clear();
    m_flags = flags;
    ChunkReader in(static_cast<const uint8_t*>(data), size);
    m_in = &in;
    m_walk = Walk();
    m_walk.opened = true;
    m_walk.size = data ? size : 0;
    // Called on each of the three ways out: it saves where the walk got to and clears m_in before
    // the local cursor ends. The cursor is declared outside the try block so that the catch block
    // can still ask it.
    const auto walked = [&]
    {
        m_walk.damaged_at = in.damaged_at();
        m_walk.main_length = in.main_length();
        m_in = nullptr;
    };
    try
    {
        in.start();
        if (in.id() != kMain)
        {
            walked();
            return false;
        }
        m_walk.main_chunk = true;
        // The version chunk, then the editor section, whatever their
        // identifiers; files that begin with the editor section (as some
        // programs write them) have it read too.
        in.next();
        if (in.id() != kEditor)
            in.skip();
        editor();
        if (m_flags & Keyframes)
            keyframer();
        // read_camera() moved the camera away from its target by the focus distance; this moves it
        // the same way back, after the keyframes have been read. The position keys are corrected
        // from the object as placed here, so the two calls keep this order.
        for (size_t i = m_cameras.size(); i-- > 0;)
        {
            place(*m_cameras[i], true);
            correct_position_keys(*m_cameras[i]);
        }
        // Spots get only this one move, because read_light() puts them at the stored position
        // without a shift. Point lights are not aimed and stay where they are.
        for (size_t i = m_lights.size(); i-- > 0;)
            if (m_lights[i]->getLightType() == UniformLightSource3D::Spot)
            {
                place(*m_lights[i], true);
                correct_position_keys(*m_lights[i]);
            }
    }
    catch (...)
    {
        // No partial result is handed out: the lists are emptied, but clear() leaves m_walk alone,
        // so the caller can still see where the walk stopped.
        walked();
        clear();
        return false;
    }
    walked();
    return true;
}

// --- the editor section -----------------------------------------------------------------------

void Reader3DS::editor()
{
    // With no chunk left there is nothing to enter, and read() still reports success with empty
    // lists.
    if (m_in->id() == kNone)
        return;
    m_in->enter();
    m_in->next();
    // Each branch has to move the cursor on, or the loop would not end. A chunk whose flag is off
    // falls through to the list of known identifiers and is skipped. The first identifier not
    // known here ends the section, so objects behind it are not read.
    for (;;)
    {
        const uint16_t id = m_in->id();
        if (id == kAmbientLight && (m_flags & Ambient))
            m_ambient = color();
        else if (id == kNamedObject)
            named_object();
        else if (id == kMaterial && (m_flags & Materials))
            read_material();
        else if (Among(id, {kMeshVersion, kMasterScale, kAmbientLight, kMaterial,    0x0001, 0x1100,
                            0x1101,       0x1200,       0x1201,        0x1300,       0x1301, 0x1400,
                            0x1410,       0x1420,       0x1430,        0x1440,       0x1450, 0x1460,
                            0x1470,       0x1500,       0x2200,        0x2201,       0x2300, 0x2301,
                            0x2302,       0x2303,       0x3000,        kViewportData}))
            m_in->skip();
        else
            break;
    }
    // Waits for the end of the loop because a light may exclude a mesh that comes after it. The
    // names have then done their work and are dropped.
    bind_exclusions();
    m_exclusions.clear();
    m_in->leave();
}

// The name stands before the first inner chunk, so it has to be read before next(). It becomes the
// label of whatever mesh, light or camera the object holds.
void Reader3DS::named_object()
{
    m_in->enter();
    const GString name = m_in->string();
    m_in->next();
    // The hidden mark is passed with next_at_once(), which takes the header straight after it and
    // does not go by the mark's stated length.
    for (;;)
    {
        const uint16_t id = m_in->id();
        if (id == kTriangleMesh && (m_flags & Meshes))
            triangle_mesh(name);
        else if (id == kLight && (m_flags & LightSources))
            read_light(name);
        else if (id == kCamera && (m_flags & Cameras))
            read_camera(name);
        else if (id == kHiddenObject)
            m_in->next_at_once();
        else if (Among(id, {kTriangleMesh, kLight, kCamera, 0x4010, 0x4011, 0x4012, 0x4013, 0x4014,
                            0x4016, 0x4017}))
            m_in->skip();
        else
            break;
    }
    m_in->leave();
}

void Reader3DS::triangle_mesh(const GString& name)
{
    // Held by Owned until the end, so an exception from a damaged chunk destroys the half-built
    // mesh.
    Owned<Emulated3DSMesh> mesh(new Emulated3DSMesh);
    mesh->attach_shader(new EmulatedMaterial3DS());
    // Maps the file's face numbers to the mesh's, for the material groups inside or behind the
    // face list. Without this, a mesh lacking a face list would use the numbers of the mesh before
    // it.
    m_face_numbers.clear();
    bool has_axes = false;
    Matrix3D axes;
    m_in->enter();
    m_in->next();
    for (bool more = true; more;)
    {
        switch (m_in->id())
        {
        case kPointArray:
        {
            // A second list of points would leave the faces' indices behind.
            if (mesh->get_faces_count() == 0)
            {
                // The stated count is capped by what the payload can hold: 500 points stated with
                // 1200 bytes left give 100 points.
                const long n =
                    std::min<long>(m_in->word(), long(m_in->left_in_chunk() / kPointBytes));
                mesh->set_vertex_count(n);
                for (long i = 0; i < n; ++i)
                    mesh->ivector(i) = m_in->point();
            }
            m_in->skip();
            break;
        }
        case kFaceArray:
            face_array(*mesh);
            break;
        case kMaterialGroup:
            material_group(*mesh);
            m_in->skip();
            break;
        case kTextureVertices:
        {
            const long n =
                std::min<long>(m_in->word(), long(m_in->left_in_chunk() / kMappingBytes));
            // Pairs beyond the vertices are read and dropped, so mapping that stands before the
            // points has no effect.
            const long vertices = mesh->get_vertices_count();
            for (long i = 0; i < n; ++i)
            {
                const float u = m_in->single(), v = m_in->single();
                if (i < vertices)
                    mesh->set_parametric_coordinates(i, u, v);
            }
            m_in->skip();
            break;
        }
        case kMeshMatrix:
            if (m_in->left_in_chunk() >= kAxesBytes)
            {
                const Vector3D x = m_in->floats3(), y = m_in->floats3(), z = m_in->floats3();
                const Vector3D origin = m_in->point();
                // The axes become the columns and the origin the last column, so the matrix takes
                // a point from the mesh's own axes to the file's space.
                axes = Matrix3D(x.x, y.x, z.x, origin.x, x.y, y.y, z.y, origin.y, x.z, y.z, z.z,
                                origin.z, 0, 0, 0, 1);
                // One bad number makes the whole matrix unusable, and the mesh is then kept as if
                // it had none.
                has_axes = Finite(x) && Finite(y) && Finite(z) && Finite(origin);
            }
            m_in->skip();
            break;
        case kPointFlags:
        case kMeshColor:
        case kMeshTextureInfo:
        case kProcedureName:
        case kProcedureData:
            m_in->skip();
            break;
        default:
            more = false;
        }
    }
    // Has to follow the loop: the texture pairs name points by their place in the file, and this
    // call may renumber them.
    drop_unused_points(*mesh);
    // With keyframes wanted, the points are turned back into the mesh's own axes and the matrix is
    // kept beside them, so that motion can replace it. With plain unit axes and origin (10, 0, 0),
    // the point (12, 0, 0) becomes (2, 0, 0). Without keyframes the points stay as stored.
    if (has_axes && (m_flags & Keyframes))
    {
        // Axes that cannot be undone (flat) leave the points as they are.
        Matrix3D inverse;
        bool invertible = true;
        try
        {
            inverse = axes.inversed();
        }
        catch (...)
        {
            invertible = false;
        }
        if (invertible)
        {
            // Asked once, before the loop, since it depends on the axes alone; a mirrored set also
            // has the sign of x turned in each point.
            const bool mirrored = axes.isParity();
            for (long i = 0; i < mesh->get_vertices_count(); ++i)
            {
                Vector3D v = inverse * mesh->ivector(i);
                if (mirrored)
                    v.x = -v.x;
                mesh->ivector(i) = v;
            }
            mesh->set_loc_matr(axes);
            mesh->set_keyframer_matrix(axes);
        }
    }
    m_in->leave();
    mesh->set_label(name);
    m_meshes.push_back(mesh.release());
}

// Removes points that no face uses, keeping the order of the rest, and adds to the counts kept for
// the caller. A mesh without faces keeps its points, as they are all it has.
void Reader3DS::drop_unused_points(Emulated3DSMesh& mesh)
{
    const long points = mesh.get_vertices_count(), faces = mesh.get_faces_count();
    if (faces == 0)
        return;
    // Holds -1 for an unused point, 0 as a mere mark for a used one, and then its new number. With
    // 4 points and faces on 0, 2 and 3, it ends as 0, -1, 1, 2. The indices are in range because
    // face_array() drops faces with missing vertices and the points are not replaced once there
    // are faces.
    std::vector<long> to(size_t(points), -1);
    for (long f = 0; f < faces; ++f)
        for (short k = 0; k < 3; ++k)
            to[size_t(mesh.ivertex(f, k))] = 0;
    long used = 0;
    // The box starts inside out, so the first finite point sets both corners. A used point that is
    // not finite still gets a number but stays out of the box.
    Vector3D low(HUGE_VAL, HUGE_VAL, HUGE_VAL), high(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
    for (long i = 0; i < points; ++i)
    {
        if (to[size_t(i)] < 0)
            continue;
        to[size_t(i)] = used++;
        const Vector3D& p = mesh.ivector(i);
        if (Finite(p))
            low = Vector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)),
            high = Vector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    // Nothing to drop, so the mesh is not rebuilt.
    if (used == points)
        return;
    // Far: beyond the box of the points used by many times its size.
    const double reach = kFarReach * (high - low).length();
    for (long i = 0; i < points; ++i)
    {
        if (to[size_t(i)] >= 0)
            continue;
        const Vector3D& p = mesh.ivector(i);
        // How far the point lies outside the box along each axis, 0 where it is within. For a box
        // from 0 to 2 on each axis the diagonal is about 3.46 and the reach 34.6: a point at (40,
        // 1, 1) is 38 away and far, one at (30, 1, 1) is 28 away and not.
        const Vector3D out(std::max({low.x - p.x, p.x - high.x, 0.0}),
                           std::max({low.y - p.y, p.y - high.y, 0.0}),
                           std::max({low.z - p.z, p.z - high.z, 0.0}));
        // Once set, the mark stays for the rest of the read, whichever mesh set it. The negated
        // comparison makes a distance that is not a number count as far.
        m_far_unused_points = m_far_unused_points || !Finite(p) || !(out.length() <= reach);
    }
    // A total over the meshes of one read, reset by clear().
    m_unused_points += points - used;
    // The mesh again from what it holds, its points renumbered.
    struct Face
    {
        long v[3];
        uint8_t flags;
        short material;
    };
    // Faces, points, mapping and smoothing are copied out first, because the mesh's own lists are
    // sized anew below.
    std::vector<Face> kept(static_cast<size_t>(faces));
    for (long f = 0; f < faces; ++f)
    {
        Face& face = kept[size_t(f)];
        for (short k = 0; k < 3; ++k)
            face.v[k] = to[size_t(mesh.ivertex(f, k))];
        face.flags = mesh.get_face_flags(f);
        face.material = mesh.get_material_index(f);
    }
    std::vector<Vector3D> where;
    // Two floats per kept point, so point i has its u at 2 * i and its v at 2 * i + 1.
    std::vector<float> mapping;
    for (long i = 0; i < points; ++i)
        if (to[size_t(i)] >= 0)
        {
            float u = 0, v = 0;
            mesh.get_parametric_coordinates(i, u, v);
            where.push_back(mesh.ivector(i));
            mapping.insert(mapping.end(), {u, v});
        }
    std::unique_ptr<uint32_t[]> groups;
    // The array belongs to the mesh, so its values are copied before the mesh is resized. No face
    // is dropped or moved here, so the copy still fits face by face.
    if (const uint32_t* g = mesh.get_smooth_group())
        groups.reset(new uint32_t[size_t(faces)]), std::copy(g, g + faces, groups.get());
    const bool as3ds = mesh.is_smooth_as3ds();
    mesh.set_vertex_count(used);
    for (long i = 0; i < used; ++i)
    {
        mesh.ivector(i) = where[size_t(i)];
        mesh.set_parametric_coordinates(i, mapping[size_t(2 * i)], mapping[size_t(2 * i + 1)]);
    }
    mesh.set_face_count(faces);
    for (long f = 0; f < faces; ++f)
    {
        const Face& face = kept[size_t(f)];
        for (short k = 0; k < 3; ++k)
            mesh.ivertex(f, k, face.v[k]);
        // In the mesh's own flags edge e is bit e. The file's flag word runs the other way, as
        // face_array() shows: edge 0 is 0x04 and edge 2 is 0x01.
        for (int e = 0; e < 3; ++e)
            mesh.edge_visible(f, e, (face.flags >> e) & 1);
        mesh.wrap_s(f, face.flags & Emulated3DSMesh::WrapS);
        mesh.wrap_t(f, face.flags & Emulated3DSMesh::WrapT);
        mesh.set_material_index(f, face.material);
    }
    // The mesh takes over the array, hence release(); the smoothing mode saved above goes back
    // with it.
    if (groups)
        mesh.set_smooth_group(groups.release(), as3ds);
}

// Reads the faces, drops those that cannot be built, then handles the inner chunks, which still
// count faces as the file does. The points must have been read before: without vertices every face
// is dropped.
void Reader3DS::face_array(Emulated3DSMesh& mesh)
{
    m_in->enter();
    const long stated = m_in->word();
    // Capped by the bytes left, so a count too large cannot reserve more room than the data could
    // fill.
    const long n = std::min<long>(stated, long(m_in->left() / kFaceBytes));
    const long vertices = mesh.get_vertices_count();
    struct Face
    {
        uint16_t a, b, c, flags;
    };
    std::vector<Face> read;
    read.reserve(size_t(n));
    std::vector<long>& kept = m_face_numbers;
    // Entry f is the mesh's number for the file's face f, or -1 if it was dropped. If face 1 of
    // three is dropped, the entries are 0, -1, 1.
    kept.assign(size_t(n), -1);
    for (long f = 0; f < n; ++f)
    {
        Face face;
        face.a = m_in->word();
        face.b = m_in->word();
        face.c = m_in->word();
        face.flags = m_in->word();
        // A face naming a missing vertex is dropped.
        if (face.a >= vertices || face.b >= vertices || face.c >= vertices)
            continue;
        kept[size_t(f)] = long(read.size());
        read.push_back(face);
    }
    // The count must be known before the faces are set, which is why they were gathered in a list
    // first.
    mesh.set_face_count(long(read.size()));
    for (size_t f = 0; f < read.size(); ++f)
    {
        const Face& face = read[f];
        mesh.ivertex(long(f), 0, face.a);
        mesh.ivertex(long(f), 1, face.b);
        mesh.ivertex(long(f), 2, face.c);
        mesh.edge_visible(long(f), 0, face.flags & 0x04);
        mesh.edge_visible(long(f), 1, face.flags & 0x02);
        mesh.edge_visible(long(f), 2, face.flags & 0x01);
        mesh.wrap_s(long(f), face.flags & 0x08);
        mesh.wrap_t(long(f), face.flags & 0x10);
    }
    m_in->next();
    for (bool more = true; more;)
    {
        switch (m_in->id())
        {
        case kMaterialGroup:
            material_group(mesh);
            m_in->skip();
            break;
        case kSmoothingGroups:
        {
            const size_t count = std::min(kept.size(), m_in->left_in_chunk() / 4);
            // Zeroed by the trailing brackets, so a face the chunk has no value for belongs to no
            // group. It has at least one entry even when no face was kept.
            auto* groups = new uint32_t[std::max<size_t>(read.size(), 1)]();
            for (size_t f = 0; f < count; ++f)
            {
                // Read for dropped faces too, or the values after them would go to the wrong
                // faces.
                const uint32_t g = m_in->dword();
                if (kept[f] >= 0)
                    groups[kept[f]] = g;
            }
            mesh.set_smooth_group(groups, true);
            m_in->skip();
            break;
        }
        case kMeshBoxMap:
            m_in->skip();
            break;
        default:
            more = false;
        }
    }
    m_in->leave();
}

// Gives the listed faces the named material. The mesh gets its own clone, so taking the original
// out of the reader later does not touch it. If the name is not among the materials read so far,
// the faces get index -1. The cursor is left inside the chunk, and both callers skip the rest.
void Reader3DS::material_group(Emulated3DSMesh& mesh)
{
    const GString name = m_in->string();
    const int found = find_material(name.c_str());
    short index = -1;
    EmulatedMaterial3DS* native = mesh.native_material();
    // The limit keeps the new entry's index within the short that holds it.
    if (found != NoMaterial && native && native->entryCount() < kMostEntries)
        if (auto* copy = g_cast<MatEntry>(m_materials[size_t(found)]->clone(true)))
            index = short(native->add_mat_entry(copy));
    const long n = std::min<long>(m_in->word(), long(m_in->left_in_chunk() / 2));
    const std::vector<long>& kept = m_face_numbers;
    // A face named by two groups ends with the later one.
    for (long i = 0; i < n; ++i)
    {
        const uint16_t face = m_in->word();
        // Faces beyond the list, or dropped from it, are passed over.
        if (face < kept.size() && kept[face] >= 0)
            mesh.set_material_index(kept[face], index);
    }
}

// --- materials --------------------------------------------------------------------------------

GFColor Reader3DS::color()
{
    // Black, unless a colour form is found.
    GFColor c(0, 0, 0);
    m_in->enter();
    m_in->next();
    // A gamma form is kept only until something better follows: gamma then plain gives the plain
    // colour, while a plain form first ends the search at once.
    for (bool more = true; more;)
    {
        const uint16_t id = m_in->id();
        if (id == kColorFloat || id == kColorFloatGamma)
        {
            // Read into named values first, because C++ does not fix the order in which call
            // arguments are evaluated, and the file stores red, green, blue.
            const float r = m_in->single(), g = m_in->single(), b = m_in->single();
            c = GFColor(FiniteOr0(r), FiniteOr0(g), FiniteOr0(b));
        }
        else if (id == kColor24 || id == kColor24Gamma)
        {
            const uint8_t r = m_in->byte(), g = m_in->byte(), b = m_in->byte();
            c = GFColor(RGB_Color(r, g, b));
        }
        else
            break;
        // The preferred forms end the colour.
        more = id == kColorFloat || id == kColor24;
        m_in->skip();
    }
    m_in->leave();
    return c;
}

// Reads the first inner chunk only and steps past the whole outer one. Without a percentage there,
// the result is 0.
long Reader3DS::percentage()
{
    m_in->enter();
    m_in->next();
    const long value = percent_here();
    m_in->leave();
    return value;
}

// Leaves the cursor inside the percentage chunk, so the caller has to leave or skip it.
long Reader3DS::percent_here()
{
    if (m_in->id() == kPercentWord)
        return m_in->word();
    if (m_in->id() != kPercentFloat)
        return 0;
    const float f = m_in->single();
    // Clamped before the conversion, since turning a float beyond the range of the integer type
    // into one is undefined. 42.7 gives 42, and 1e9 gives 65535.
    return std::isfinite(f) ? long(std::clamp(f, -32768.0f, 65535.0f)) : 0;
}

void Reader3DS::read_material()
{
    Owned<MatEntry> entry(new MatEntry);
    bool inward = false;
    m_in->enter();
    m_in->next();
    // Either call steps past the chunk when it returns true. If both return false the chunk is not
    // theirs, and the material ends there.
    for (bool more = true; more;)
        more = read_material_field(*entry) || read_material_value(*entry, inward);
    // Done after the loop because the inward mark may come before or after the amount. An inward
    // falloff of 30 is stored as -30.
    if (inward && entry->m_xpfall > 0)
        entry->m_xpfall = int16_t(-entry->m_xpfall);
    // Also waits for the end of the loop, as maps may follow the decal mark. The bits are added to
    // the tiling read for each map, not put in its place. The casts give the list a single element
    // type.
    if (entry->m_decal)
        for (MAT_MASK* m :
             {static_cast<MAT_MASK*>(&entry->m_texture1_map), &entry->m_texture1_mask,
              static_cast<MAT_MASK*>(&entry->m_texture2_map), &entry->m_texture2_mask,
              static_cast<MAT_MASK*>(&entry->m_specular_map), &entry->m_specular_mask,
              &entry->m_opacity_map, &entry->m_opacity_mask, &entry->m_bump_map,
              &entry->m_bump_mask, &entry->m_shininess_map, &entry->m_shininess_mask,
              &entry->m_self_illum_map, &entry->m_self_illum_mask, &entry->m_reflection_mask})
            m->set_tiling(uint16_t(m->get_tiling() | kOldTilingDecal | kOldTilingNoTiling));
    m_in->leave();
    m_materials.push_back(entry.release());
}

// Handles the chunks that a lookup ties directly to one member of the entry; a lookup that does
// not know the identifier gives null and the next one is tried. Returns false with the cursor
// unmoved if none knows it.
bool Reader3DS::read_material_field(MatEntry& entry)
{
    const uint16_t id = m_in->id();
    if (const auto flag = MaterialFlag(id))
    {
        // The chunk's presence is the value; its payload is not read.
        entry.*flag = 1;
        m_in->skip();
    }
    else if (const auto field = MaterialPercentage(id))
        entry.*field = int16_t(percentage());
    else if (const auto colour = MaterialColour(id))
        entry.*colour = color();
    else if (const MaterialMapField* m = MaterialMap(id))
    {
        // A map with tints is passed twice, once for the common fields and once so that map() can
        // set its colours.
        if (m->tinted)
            map(entry.*m->tinted, &(entry.*m->tinted), m->bump);
        else
            map(entry.*m->plain, nullptr, m->bump);
    }
    else
        return false;
    return true;
}

// Handles the chunks that need more than a plain store. The inward mark is only noted here, and
// read_material() applies it.
bool Reader3DS::read_material_value(MatEntry& entry, bool& inward)
{
    switch (m_in->id())
    {
    case kMaterialName:
        entry.m_name = m_in->string();
        entry.set_label(entry.m_name.c_str());
        m_in->skip();
        return true;
    case kShininessStrength2:
        // Called only to step past the chunk; the value is not kept.
        percentage();
        return true;
    case kTransparencyFalloff:
        entry.m_xpfall = int16_t(percentage());
        return true;
    case kFalloffInward:
        inward = true;
        m_in->skip();
        return true;
    case kWireSize:
    {
        const float w = m_in->single();
        if (std::isfinite(w))
            entry.m_wire_size = w;
        m_in->skip();
        return true;
    }
    case kShading:
        entry.m_shading = m_in->word();
        m_in->skip();
        return true;
    case kReflectionMap:
        read_reflection_map(entry);
        return true;
    default:
        // Known identifiers without a use here are skipped, so that the fields behind them are
        // still read. Any other returns false and ends the material.
        if (!Among(m_in->id(),
                   {kSelfIllumFlag, kAutoCubic, 0xA320, 0xA321, 0xA322, 0xA324, 0xA325, 0xA326,
                    0xA328, 0xA32A, 0xA32C, 0xA32E, 0xA330, 0xA332, 0xA334, 0xA336, 0xA338}))
            return false;
        m_in->skip();
        return true;
    }
}

void Reader3DS::read_reflection_map(MatEntry& entry)
{
    // The strength, then the picture name straight after the next header,
    // whatever it is.
    m_in->enter();
    m_in->next();
    const long strength = percent_here();
    m_in->skip();
    // If nothing follows the strength, the strength is not stored either.
    if (m_in->id() != kNone)
    {
        entry.m_reflection_map.set_strength(strength);
        entry.m_reflection_map.set_picture_filename(picture_name(m_in->string()).c_str());
    }
    m_in->leave();
}

// Fills one map from its inner chunks, which may come in any order; a chunk that comes twice
// counts by its last value. For a map without tints, tinted is null.
void Reader3DS::map(MAT_MASK& m, MAT_MAP* tinted, bool bump)
{
    m_in->enter();
    m_in->next();
    for (bool more = true; more;)
    {
        const uint16_t id = m_in->id();
        switch (id)
        {
        case kPercentWord:
        case kPercentFloat:
        {
            long p = 0;
            if (id == kPercentWord)
                p = m_in->word();
            else
            {
                const float f = m_in->single();
                p = std::isfinite(f) ? long(std::clamp(f, -32768.0f, 65535.0f)) : 0;
            }
            m.set_strength(bump ? (p <= kBumpFullPercent ? kBumpPerPercent * p : kBumpFull) : p);
            m_in->skip();
            break;
        }
        case kMapStrength:
            // A stored 7 becomes a strength of 70.
            m.set_strength(kStrengthPerTenth * m_in->word());
            m_in->skip();
            break;
        case kMapFileName:
            m.set_picture_filename(picture_name(m_in->string()).c_str());
            m_in->skip();
            break;
        case kMapTilingOld:
        {
            // A stored 0x01 is kept as 0x11. The newer tiling chunk below is stored unchanged.
            uint16_t w = m_in->word();
            if (w & kOldTilingDecal)
                w |= kOldTilingNoTiling;
            m.set_tiling(w);
            m_in->skip();
            break;
        }
        case kMapTiling:
            m.set_tiling(m_in->word());
            m_in->skip();
            break;
        case kMapBlur:
        case kMapUScale:
        case kMapVScale:
        case kMapUOffset:
        case kMapVOffset:
        case kMapRotation:
        {
            const float v = m_in->single();
            // A bad number leaves the map's present value. The rotation is the one field here
            // converted, from degrees to radians.
            if (std::isfinite(v))
            {
                if (id == kMapBlur)
                    m.set_blur(v);
                else if (id == kMapUScale)
                    m.set_uscale(v);
                else if (id == kMapVScale)
                    m.set_vscale(v);
                else if (id == kMapUOffset)
                    m.set_uoffset(v);
                else if (id == kMapVOffset)
                    m.set_voffset(v);
                else
                    m.set_rotangle(v * RadiansPerDegree);
            }
            m_in->skip();
            break;
        }
        case kMapTint1:
        case kMapTint2:
        case kMapRedTint:
        case kMapGreenTint:
        case kMapBlueTint:
        {
            // In a map without tints these chunks end the map, just as an unknown identifier does.
            if (!tinted)
            {
                more = false;
                break;
            }
            const uint8_t r = m_in->byte(), g = m_in->byte(), b = m_in->byte();
            const GFColor c(RGB_Color(r, g, b));
            // Each setter takes its colours together, so those not in this chunk are passed back
            // as they are, and the tints may come in any order.
            if (id == kMapTint1)
                tinted->set_mix_colors(c, tinted->get_mix_c2());
            else if (id == kMapTint2)
                tinted->set_mix_colors(tinted->get_mix_c1(), c);
            else if (id == kMapRedTint)
                tinted->set_tints(c, tinted->get_tint_g(), tinted->get_tint_b());
            else if (id == kMapGreenTint)
                tinted->set_tints(tinted->get_tint_r(), c, tinted->get_tint_b());
            else
                tinted->set_tints(tinted->get_tint_r(), tinted->get_tint_g(), c);
            m_in->skip();
            break;
        }
        default:
            more = false;
        }
    }
    m_in->leave();
    // Follows the loop, when rotation, scales and offsets, which are separate chunks, have been
    // set.
    m.set_rot_matrix();
}

// Returns the name as the file has it when it is empty, holds a slash, no folder is known, or
// nothing is found beside the file.
GString Reader3DS::picture_name(const GString& name) const
{
    // A bare name is looked for beside the file read, in any letter case.
    if (name.isEmpty() || m_folder.isEmpty() || std::strchr(name.c_str(), '/'))
        return name;
    GString found;
    if (FileSystem::FindNoCase(GFile(m_folder.c_str(), name.c_str()).c_str(), found))
        return found;
    return name;
}

// --- lights and cameras -----------------------------------------------------------------------

void Reader3DS::read_light(const GString& name)
{
    // Too short to hold a position, so the light is passed over whole.
    if (m_in->left_in_chunk() < kPointBytes)
        return m_in->skip();
    m_in->enter();
    const Vector3D position = m_in->point();
    Owned<UniformLightSource3D> light(new UniformLightSource3D(
        UniformLightSource3D::Point, Vector3D(), Vector3D(), RGB_Color(0, 0, 0), 1.0));
    std::vector<GString> excluded;
    // A light the numbers of the file cannot place is left out.
    bool placeable = Finite(position);
    if (placeable)
        light->set_center(position);
    // Used only when the attenuation chunk arrives, and then with the value read so far. A range
    // without that chunk does not change the light's radius.
    double outer = kNoOuterRange;
    m_in->next();
    for (bool more = true; more;)
    {
        const uint16_t id = m_in->id();
        switch (id)
        {
        case kColorFloat:
        case kColorFloatGamma:
        {
            const float r = m_in->single(), g = m_in->single(), b = m_in->single();
            light->setLightColor(GFColor(r, g, b));
            m_in->skip();
            break;
        }
        case kColor24:
        case kColor24Gamma:
        {
            const uint8_t r = m_in->byte(), g = m_in->byte(), b = m_in->byte();
            light->setLightColor(RGB_Color(r, g, b));
            m_in->skip();
            break;
        }
        case kSpotLight:
            // Steps past the whole spot chunk itself, so no skip follows.
            spot(*light);
            break;
        case kLightOff:
            light->powerOn(false);
            m_in->skip();
            break;
        case kLightAttenuate:
            light->setRadius(outer);
            m_in->skip();
            break;
        case kLightExclude:
            excluded.push_back(m_in->string());
            m_in->skip();
            break;
        case kLightRangeInner:
            m_in->skip();
            break;
        case kLightRangeOuter:
        {
            const float v = m_in->single();
            if (std::isfinite(v))
                outer = v;
            m_in->skip();
            break;
        }
        case kLightMultiplier:
        {
            const float v = m_in->single();
            if (std::isfinite(v))
                light->setIntensity(v);
            m_in->skip();
            break;
        }
        default:
            more = false;
        }
    }
    m_in->leave();
    // Tested only after the chunk has been walked to its end, so that the next object is still
    // found.
    if (!placeable)
        return;
    light->set_label(name);
    m_lights.push_back(light.release());
    // Added even when empty: entry i of this list has to belong to light i, as bind_exclusions()
    // and light() pair them by index.
    m_exclusions.push_back(std::move(excluded));
}

// Turns the point light made by read_light() into a spot. A chunk too short for its fixed fields
// is skipped, and the light stays a point light.
void Reader3DS::spot(UniformLightSource3D& light)
{
    if (m_in->left_in_chunk() < kSpotBytes)
        return m_in->skip();
    m_in->enter();
    const Vector3D target = m_in->point();
    const float hotspot = m_in->single(), falloff = m_in->single();
    light.setLightType(UniformLightSource3D::Spot);
    // Made targeted before the target is asked for; the pointer is still tested, and a target that
    // is not finite is not set.
    light.set_targeted(true);
    if (ViewTarget* t = light.target(); t && Finite(target))
        t->set_target(target);
    if (std::isfinite(falloff))
        light.setFalloff(falloff * RadiansPerDegree);
    if (std::isfinite(hotspot))
        light.setHotspot(hotspot * RadiansPerDegree);
    int size = DefaultShadowSize;
    // Off by default, then switched on by either the shadow mark or the cone mark.
    light.set_show_cone(false);
    m_in->next();
    for (bool more = true; more;)
    {
        const uint16_t id = m_in->id();
        switch (id)
        {
        case kSpotShadowed:
            light.shadowOn(true);
            light.set_show_cone(true);
            m_in->skip();
            break;
        case kSpotSeeCone:
            light.set_show_cone(true);
            m_in->skip();
            break;
        case kSpotLocalShadow:
        case kSpotLocalShadow2:
        {
            // Read without the chunk's length: the next header follows the
            // fields.
            uint8_t fields[kLocalShadowBytes];
            const size_t n = id == kSpotLocalShadow ? kLocalShadowBytes : kLocalShadow2Bytes;
            for (size_t i = 0; i < n; ++i)
                fields[i] = m_in->byte();
            // Low byte first: the bytes 0x00 and 0x02 give 512.
            size = fields[kShadowSizeOffset] | fields[kShadowSizeOffset + 1] << 8;
            m_in->next_at_once();
            break;
        }
        default:
            if (Among(id, {kSpotRaytrace, kSpotRectangular, kSpotAspect, kSpotProjector, kSpotRoll,
                           kSpotOvershoot, kSpotRayBias}))
                m_in->skip();
            else
                more = false;
        }
    }
    // Applied after the loop because the size may be read before the shadow mark. Sizes from 11 to
    // 4095 are accepted; any other leaves the mask as it is.
    if (light.get_shadows().getCount() > 0 && size > kLeastShadowSize && size < kMostShadowSize)
        if (ShadowMaskCommon* mask = light.shadowMap(0))
            mask->size(size);
    m_in->leave();
}

// Gathers the values in a record first and builds the camera only once they are known to be
// finite. The record's name stays empty because the label is set on the finished camera.
void Reader3DS::read_camera(const GString& name)
{
    if (m_in->left_in_chunk() < kCameraBytes)
        return m_in->skip();
    m_in->enter();
    Camera3DS record;
    record.name = "";
    record.eye = m_in->point();
    record.target = m_in->point();
    record.roll = m_in->single();
    record.lens = m_in->single();
    record.show_cone = false;
    // These two stand when the file gives no ranges.
    record.near_range = 0;
    record.far_range = 1000;
    m_in->next();
    for (bool more = true; more;)
    {
        switch (m_in->id())
        {
        case kCameraCone:
            record.show_cone = true;
            m_in->skip();
            break;
        case kCameraRanges:
            record.near_range = m_in->single();
            record.far_range = m_in->single();
            m_in->skip();
            break;
        default:
            more = false;
        }
    }
    m_in->leave();
    // A camera the numbers of the file cannot place is left out.
    if (!Finite(record.eye) || !Finite(record.target) || !std::isfinite(record.roll) ||
        !std::isfinite(record.lens) || !std::isfinite(record.near_range) ||
        !std::isfinite(record.far_range))
        return;
    // Finite fields can still yield a focus distance or centre that is not, so the built camera is
    // tested too, and Owned destroys it on the early return.
    Owned<Camera> camera(new Camera(&record));
    if (!std::isfinite(camera->get_focus_distance()) || !Finite(camera->get_center()))
        return;
    // Moves the camera back from its target; read() moves it forward again at the end.
    place(*camera, false);
    camera->set_label(name);
    m_cameras.push_back(camera.release());
}

// Shifts the object by its focus distance along the line to its target. With centre (0, 0, 0),
// target (0, 0, 10) and focus 2, it goes to (0, 0, 2) when towards is set and to (0, 0, -2) when
// not. An object without a target is left alone.
void Reader3DS::place(Projector_Manager& object, bool towards)
{
    ViewTarget* target = object.target();
    if (!target)
        return;
    const Vector3D center = object.get_center();
    const Vector3D to = target->make_global().get_shift() - center;
    const double distance = to.length();
    const double focus = float(object.get_focus_distance());
    // Along no line of sight, or none in numbers, the object stays.
    if (!(distance > 0) || !std::isfinite(distance) || !std::isfinite(focus))
        return;
    const Vector3D step = to * (focus / distance);
    object.set_center(towards ? center + step : center - step);
}

// Turns the names each light excludes into meshes. A name that matches no mesh is passed over,
// which is the case for all of them when meshes were not wanted.
void Reader3DS::bind_exclusions()
{
    for (size_t l = std::min(m_lights.size(), m_exclusions.size()); l-- > 0;)
    {
        const std::vector<GString>& names = m_exclusions[l];
        if (names.empty())
            continue;
        std::vector<G3D_Object*> meshes;
        for (size_t i = names.size(); i-- > 0;)
            if (Emulated3DSMesh* m = find_mesh(names[i].c_str()))
                meshes.push_back(m);
        m_lights[l]->set_excluded_objects(meshes);
    }
}

// --- the collections --------------------------------------------------------------------------

Emulated3DSMesh* Reader3DS::mesh(int i, bool remove)
{
    return Take(m_meshes, i, remove);
}

MatEntry* Reader3DS::material(int i, bool remove)
{
    return Take(m_materials, i, remove);
}

// While exclusion names are held, their entry goes with the light, or later lights would be paired
// with the wrong names. After a finished read the list is empty and the range test skips this.
UniformLightSource3D* Reader3DS::light(int i, bool remove)
{
    if (remove && i >= 0 && size_t(i) < m_exclusions.size())
        m_exclusions.erase(m_exclusions.begin() + i);
    return Take(m_lights, i, remove);
}

Camera* Reader3DS::camera(int i, bool remove)
{
    return Take(m_cameras, i, remove);
}

// The nodes are held by smart pointers, so Take() does not fit. With remove set, ownership passes
// to the caller; otherwise the pointer is only lent.
KeyframerNode* Reader3DS::node(int i, bool remove)
{
    if (i < 0 || size_t(i) >= m_nodes.size())
        return nullptr;
    if (!remove)
        return m_nodes[size_t(i)].get();
    KeyframerNode* n = m_nodes[size_t(i)].release();
    m_nodes.erase(m_nodes.begin() + i);
    return n;
}

// The first material of that name wins, compared with case. A null name is taken as an empty one.
int Reader3DS::find_material(const char* name) const
{
    for (size_t i = 0; i < m_materials.size(); ++i)
        if (m_materials[i]->m_name == (name ? name : ""))
            return int(i);
    return NoMaterial;
}

// Searches from the end, so of several meshes with one label the last read is found. A missing
// label on either side counts as empty.
Emulated3DSMesh* Reader3DS::find_mesh(const char* label) const
{
    for (size_t i = m_meshes.size(); i-- > 0;)
    {
        const char* own = m_meshes[i]->get_label();
        if (std::strcmp(own ? own : "", label ? label : "") == 0)
            return m_meshes[i];
    }
    return nullptr;
}
} // namespace _3DSExportImport
