// LWOConverter: LightWave objects to the application's 3DS-style meshes and
// back. A read makes one Emulated3DSMesh of every finished layer (or of the
// layer the filter names), with one material entry per surface, its texture
// maps, and a texture-coordinate modifier or the mesh's own coordinates
// from the surface's projection; a write fills the record from one mesh
// before the "LWOB" writer runs.
//
// LightWave's Y axis is up and the application's Z axis: every vector
// passes with Y and Z exchanged, which mirrors the geometry, so the
// vertices of every face are taken in reverse order both ways.
#pragma once

#include "plugins/Lwexchange/lightwave/LWOFile.h"

#include <cstdint>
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

    void end_layer() override;
    void collect_surface_names() override;
    void collect_points() override;
    void collect_polygons() override;
    void collect_surfaces() override;

    /// The factor of vectors written and of texture sizes and centres.
    double scale = 1.0;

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
    /// The layer whose points are being read: its number and pivot.
    struct LayerInForce
    {
        int number = 0;
        LWVector pivot;
        bool any = false;
    };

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
    /// The texture whose projection the surface being converted takes.
    const LWTexture* m_mapping_texture = nullptr;
    /// Clips whose file data came from the end of their chain.
    std::vector<LWClip> m_resolved_clips;
};
} // namespace LightWave
