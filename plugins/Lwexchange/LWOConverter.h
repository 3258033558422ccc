// LWOConverter: LightWave objects to the application's 3DS-style meshes and
// back. A read makes one Emulated3DSMesh of every finished layer (or of the
// layer the filter names), labelled with the layer's name, once the whole
// file is read (its surfaces often follow the layers), with one material
// entry per surface, its texture maps (pictures looked for beside the file
// too), and a texture-coordinate modifier or the mesh's own coordinates
// from the surface's projection. A polygon that ear cutting cannot cut
// whole becomes a fan where it stops; such polygons are counted. A write
// fills the record from one mesh before the "LWOB" writer runs.
//
// LightWave's Y axis is up and the application's Z axis: every vector
// passes with Y and Z exchanged, which mirrors the geometry, so the
// vertices of every face are taken in reverse order both ways.
#pragma once

#include "plugins/Lwexchange/lightwave/LWOFile.h"

#include <cstdint>
#include <string>
#include <vector>

class Emulated3DSMesh;
class MAT_MASK;
class MatEntry;
class Vector3D;

namespace LightWave
{
class LWOConverter : public LWOFile
{
public:
    /// The layer filter that converts every layer.
    static constexpr int AllLayers = -1;

    LWOConverter();
    ~LWOConverter() override;

    /// Reads the layer numbered `layer` (AllLayers: every one).
    bool read_objects(const char* path, int layer);
    bool read_file(const char* path) override;
    /// Mesh i; with `remove` the caller owns it from then on. Null past the
    /// end.
    Emulated3DSMesh* take_object(int i, bool remove);
    int object_count() const { return int(m_objects.size()); }
    /// Writes the mesh as an "LWOB" file; the mesh stays the caller's.
    bool write_object(const char* path, Emulated3DSMesh& mesh);

    /// Keeps the finished layer; its mesh is made once the whole file is
    /// read, when every surface and clip is known.
    void end_layer() override;
    /// Makes the meshes of the layers kept, then frees the record.
    void clear_all() override;
    void collect_surface_names() override;
    void collect_points() override;
    void collect_polygons() override;
    void collect_surfaces() override;

    /// The factor of vectors written and of texture sizes and centres.
    double scale = 1.0;
    /// A mesh is written at its world place (else in its own axes, as a
    /// scene places it).
    bool world_place = false;
    /// Of the last read: polygons that ear cutting left to a fan.
    long fanned_polygons = 0;

    /// A fraction as a material percentage: rounded, its size, at most 100.
    static int16_t Percent(double fraction);
    /// A LightWave vector in application axes, and back.
    static Vector3D ToApplication(const LWVector& v);
    static LWVector ToLightWave(const Vector3D& v);

private:
    struct Triangle
    {
        uint32_t v[3];
        int16_t surface;
        uint32_t smoothing_group;
    };
    /// The layer whose points are being read: its number, pivot and name.
    struct LayerInForce
    {
        int number = 0;
        LWVector pivot;
        std::string name;
        bool any = false;
    };
    /// A finished layer's geometry, kept until the file is read.
    struct KeptLayer
    {
        LayerInForce layer;
        std::vector<LWVector> points;
        std::vector<LWPolygon> polygons;
        std::vector<LWVertexMap> vertex_maps;
        LWStringList surface_names, smoothing_groups;
    };
    /// Swaps the kept layer's geometry with the record's.
    void swap_geometry(KeptLayer& kept);
    /// The picture's file: as it stands when it is there, else looked for
    /// beside the object file (by its path from there, then by its name in
    /// any letter case).
    std::string picture_file(const std::string& stored) const;

    void make_mesh();
    void triangulate(std::vector<Triangle>& triangles);
    void convert_surface(const LWSurface& surface, MatEntry& entry, Emulated3DSMesh& mesh,
                         int index);
    const LWTexture* pick_texture(const LWSurface::TextureList& list) const;
    const LWClip* find_clip(uint32_t index) const;
    /// The clip of the index with the file data at the end of its chain.
    const LWClip* resolve_clip(uint32_t index);
    void texture_to_map(const LWTexture& texture, MAT_MASK& map, MAT_MASK& mask,
                        Emulated3DSMesh& mesh);
    void projection_to_coordinates(const LWTexture& texture, Emulated3DSMesh& mesh, int index);
    void uv_to_coordinates(const LWTexture& texture, Emulated3DSMesh& mesh, int index);
    void entry_to_surface(const MatEntry& entry, const Vector3D& extent);
    void map_to_texture(const MAT_MASK& map, const MAT_MASK& mask, LWSurface::TextureList& list,
                        const Vector3D& extent);

    std::vector<Emulated3DSMesh*> m_objects;
    int m_layer_filter = AllLayers;
    LayerInForce m_points_layer;
    std::vector<KeptLayer> m_kept;
    /// The folder of the object file being read.
    std::string m_folder;
    /// The texture whose projection the surface being converted takes.
    const LWTexture* m_mapping_texture = nullptr;
    /// Clips whose file data came from the end of their chain.
    std::vector<LWClip> m_resolved_clips;
};
} // namespace LightWave
