// Writer3DS: writes scene objects and camera records as a 3DS file.
// Objects that are not 3DS meshes are drawn into meshes first
// (GCreating3DSMeshRenderer); grid meshes written without materials are cut
// into tiles of at most 16,384 faces. Names are made unique within the file
// and cut to 10 characters (objects) and 15 (materials), picture names to
// 8.3 form, and counts to 65,535; each such change is told on the warning
// stream. A material is written once, however many meshes share it. No keyframer section, smoothing
// groups, light exclusions or camera ranges are written.
//
// `Writer3DS(path, warnings)` opens the file (its failures throw) and writes the head;
// `write(objects, cameras, with materials)` writes the materials of the meshes
// `GCreating3DSMeshRenderer` makes (or, without materials, 3DS meshes as they are and grid meshes
// as tiles of at most 16,384 faces), lights and camera records; `close` (also the destructor) ends
// the file. Names are unique within the file, 10 characters for objects and 15 for materials
// ("Box", "Box0000", "Box0000001"); a name cut to its length is told (warning 10).
//
// A material is written once: an entry made from a shader already written, or one whose record is
// byte for byte one written before (the copies of one material in several meshes), takes that
// material's name. Picture names longer than 12 characters become the first eight characters, a
// full stop and the first three of the extension, with warning 6. Above 65,535 vertices or faces
// the first 65,535 are written (warnings 7 and 8), and faces naming vertices not written are left
// out (warning 9). No keyframer section, smoothing groups, light exclusions or camera ranges are
// written.
#pragma once

#include "base/GString.h"
#include "scene3d/projection/Camera3DS.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Emulated3DSMesh;
class EmulatedMaterial3DS;
class G3D_Object_List;
class GStringCollection;
class MAT_MAP;
class MAT_MASK;
class MatEntry;
class ParametricMesh;
class Shader;
class Simple3DSMap;
class UniformLightSource3D;
class ofpstream;

namespace _3DSExportImport
{
class ChunkWriter;

class Writer3DS
{
public:
    /// The largest count a 3DS word holds.
    static constexpr long MostItems = 65535;
    /// A grid mesh's tile holds at most this many faces.
    static constexpr long MostTileFaces = 16384;
    static constexpr size_t ObjectNameLength = 10;
    static constexpr size_t MaterialNameLength = 15;
    /// Picture names longer than this are cut to 8.3 form.
    static constexpr size_t ShortNameLength = 12;

    /// Opens the file and writes its head; a file that cannot be opened
    /// throws the stream's exception. Warnings go to the stream, when given.
    Writer3DS(const char* path, std::ostream* warnings);
    /// Closes the file.
    ~Writer3DS();
    Writer3DS(const Writer3DS&) = delete;
    Writer3DS& operator=(const Writer3DS&) = delete;

    void write(const G3D_Object_List& objects, const std::vector<Camera3DS>& cameras,
               bool with_materials);
    /// Closes the open chunks and the file.
    void close();

    /// The name cut to limit characters (the default name, at its own
    /// length, for an empty one), made unique among names with a counter of
    /// four digits, and added to them.
    static GString make_unique_name(GStringCollection& names, const char* name,
                                    const char* default_name, size_t limit);

    /// Every point written is multiplied by it.
    double m_scale = 1.0;

private:
    /// make_unique_name, with a warning when the name was cut.
    GString unique_name(GStringCollection& names, const char* name, const char* default_name,
                        size_t limit);
    void write_materials(EmulatedMaterial3DS& native);
    GString write_material(MatEntry& entry);
    void write_map(uint16_t id, Simple3DSMap& map, MAT_MASK* placed, MAT_MAP* tinted);
    void write_picture_name(const GString& picture);
    void write_mesh(Emulated3DSMesh& mesh);
    void write_tiles(ParametricMesh& mesh);
    void write_light(UniformLightSource3D& light);
    void write_camera(const Camera3DS& camera);
    void percent(uint16_t id, long value);
    void float_chunk(uint16_t id, float value);
    void warn(unsigned id, ...);

    std::unique_ptr<ofpstream> m_os;
    std::unique_ptr<ChunkWriter> m_out;
    std::ostream* m_warnings;
    std::unique_ptr<GStringCollection> m_object_names;
    std::unique_ptr<GStringCollection> m_material_names;
    /// The name each source shader's material was written under.
    std::map<const Shader*, GString> m_materials_written;
    /// The name each material was written under, by its record's bytes.
    std::map<std::string, GString> m_materials_alike;
    /// The map chunk being written, 0 outside maps.
    uint16_t m_map_id = 0;
    bool m_wrote_materials = false;
};
} // namespace _3DSExportImport
