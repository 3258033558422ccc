// Reader3DS: the 3DS exchange plug-in's reader of 3DS files. It builds,
// outside any scene, the file's triangle meshes (each with its own 3DS
// material holding clones of the materials its faces name), materials,
// uniform and spot lights (with the names of the meshes they leave unlit),
// cameras, the ambient colour and the frames of the animation; with
// Keyframes, the keyframer section becomes nodes whose tracks are bound to
// the objects of their names (Keyframer3DS.h).
//
// Files are untrusted: every chunk is bounded by its parent, counts are
// checked against the bytes of their chunk, faces naming missing vertices
// are dropped, and a file is read as far as it is valid. The walk's state
// belongs to the reader; one reader reads one file at a time.
#pragma once

#include "base/GString.h"
#include "image/Colors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Camera;
class Emulated3DSMesh;
class G3D_Object;
class MatEntry;
class MAT_MASK;
class MAT_MAP;
class Projector_Manager;
class UniformLightSource3D;
class ipstream;

namespace _3DSExportImport
{
class ChunkReader;
class KeyframerNode;
class NodeTracks;

class Reader3DS
{
public:
    /// What is read.
    enum Flags : uint32_t
    {
        Materials = 0x01,
        Ambient = 0x02,
        Keyframes = 0x04,
        Meshes = 0x10,
        LightSources = 0x20,
        Cameras = 0x40,
        /// Values that are not animated are taken at the file's frame.
        FrameCount = 0x80,
        Everything = 0xF7,
    };
    /// find_material's answer for a name not there.
    static constexpr int NoMaterial = 0xFFFF;

    Reader3DS();
    /// Reads the file; one that cannot be opened or read leaves the reader
    /// empty.
    Reader3DS(const char* path, uint32_t flags);
    ~Reader3DS();
    Reader3DS(const Reader3DS&) = delete;
    Reader3DS& operator=(const Reader3DS&) = delete;

    /// The rest of the stream as a 3DS file; false, with the reader empty,
    /// when it does not begin with the main chunk.
    bool read(ipstream& is, uint32_t flags);
    bool read(const void* data, size_t size, uint32_t flags);
    /// Destroys everything held; frames -1, ambient (-1, -1, -1).
    void clear();

    // Items by index (null out of range); with remove the item leaves the
    // reader and belongs to the caller.
    int mesh_count() const { return int(m_meshes.size()); }
    Emulated3DSMesh* mesh(int i, bool remove = false);
    int material_count() const { return int(m_materials.size()); }
    MatEntry* material(int i, bool remove = false);
    int light_count() const { return int(m_lights.size()); }
    UniformLightSource3D* light(int i, bool remove = false);
    int camera_count() const { return int(m_cameras.size()); }
    Camera* camera(int i, bool remove = false);
    int node_count() const { return int(m_nodes.size()); }
    KeyframerNode* node(int i, bool remove = false);

    /// The first material of the name, or NoMaterial.
    int find_material(const char* name) const;
    /// The last mesh of the label, or null.
    Emulated3DSMesh* find_mesh(const char* label) const;
    /// The last node of the identifier; null for KeyframerNode::NoId.
    KeyframerNode* find_node(uint16_t id) const;
    /// The last node bound to the object.
    KeyframerNode* find_node(const G3D_Object* object) const;
    /// The last node of the name and (unless 0) the kind.
    KeyframerNode* find_node(const char* name, int kind) const;
    /// Appends the node (taken over); one without an identifier gets index.
    void add_node(KeyframerNode* node, uint16_t index);

    /// Moves each position key of a camera or spot light's track to where
    /// the object stands once placed towards its target at that frame.
    void correct_position_keys(Projector_Manager& object);

    /// How far the last read went: whether the file opened, its bytes,
    /// whether they begin with the main chunk, where the first damaged
    /// header lay (NoDamage: none) and the length the main chunk gives
    /// itself.
    struct Walk
    {
        static constexpr size_t NoDamage = size_t(-1);
        bool opened = false;
        size_t size = 0;
        bool main_chunk = false;
        size_t damaged_at = NoDamage;
        size_t main_length = 0;
    };
    const Walk& walk() const { return m_walk; }

    /// The file's ambient light colour; -1s without one.
    GFColor m_ambient{0, 0, 0};
    /// The ticks of a frame in the time of 3ds Max.
    static constexpr long TicksPerFrame = 160;
    /// Frames of the keyframer header chunks; -1 when absent. The current
    /// frame lies in the segment once the keyframer is read.
    long m_animation_length = -1;
    long m_segment_start = -1;
    long m_segment_end = -1;
    long m_current_frame = -1;
    /// Points of the meshes read that no face uses, which are left out,
    /// and whether any of them lay far from the points the faces use.
    long m_unused_points = 0;
    bool m_far_unused_points = false;

private:
    Walk m_walk;
    /// The folder of the file read, for picture names without one.
    GString m_folder;
    uint32_t m_flags = 0;
    ChunkReader* m_in = nullptr;
    /// Per face of the face list being read, its index in the mesh, or -1
    /// when it was dropped.
    std::vector<long> m_face_numbers;

    // The editor section.
    void editor();
    void named_object();
    void triangle_mesh(const GString& name);
    void face_array(Emulated3DSMesh& mesh);
    /// Leaves out the points no face uses, renumbering the faces' and the
    /// mapping coordinates with the points kept (a mesh without faces
    /// keeps its points).
    void drop_unused_points(Emulated3DSMesh& mesh);
    void material_group(Emulated3DSMesh& mesh);
    void read_material();
    /// The current chunk of a material read into the field it gives
    /// (chunk3ds::MaterialFlag and its kin); false for another chunk.
    bool read_material_field(MatEntry& entry);
    /// The current chunk of the name, the falloff and its direction, the
    /// wire size, the shading or the reflection map read, or a chunk of the
    /// material passed over; false for a chunk that ends the material.
    bool read_material_value(MatEntry& entry, bool& inward);
    void read_reflection_map(MatEntry& entry);
    /// A map or mask chunk; tinted is the same map when it takes tints,
    /// bump when it is the bump map.
    void map(MAT_MASK& map, MAT_MAP* tinted, bool bump);
    void read_light(const GString& name);
    void spot(UniformLightSource3D& light);
    void read_camera(const GString& name);
    GFColor color();
    long percentage();
    /// The percentage of the chunk the reader stands on (a word or a
    /// number), 0 for a chunk of another kind.
    long percent_here();
    GString picture_name(const GString& name) const;
    void bind_exclusions();

    // The keyframer section (Keyframer3DS.cpp).
    void keyframer();
    void read_node(int kind, uint16_t counter, bool keep);
    void read_track(NodeTracks& tracks, uint16_t id);
    void bind_nodes();
    /// The object of the node's name and kind (a copy for an instance),
    /// or null.
    G3D_Object* bound_object(KeyframerNode& node);
    /// The node's placement tracks onto the mesh, composed with those of
    /// the parents above it that bind nothing.
    void apply_tracks(KeyframerNode& node, G3D_Object& object);
    long static_frame() const;
    /// The current time within the keyframer segment (or 0 to the
    /// animation length); a time past it that is a whole frame of the
    /// segment in ticks is taken as that frame.
    void settle_current_frame();

    /// A camera or spot light moved along its line of sight by its focus
    /// distance, towards its target or away.
    static void place(Projector_Manager& object, bool towards);

    std::vector<Emulated3DSMesh*> m_meshes;
    std::vector<MatEntry*> m_materials;
    std::vector<UniformLightSource3D*> m_lights;
    std::vector<std::vector<GString>> m_exclusions;
    std::vector<Camera*> m_cameras;
    std::vector<std::unique_ptr<KeyframerNode>> m_nodes;
};
} // namespace _3DSExportImport
