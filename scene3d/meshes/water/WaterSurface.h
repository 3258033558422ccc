// WaterSurface: a flat square height-field mesh that carries the water's
// shaders. It is left out of its own environment maps and casts no shadow.
#pragma once

#include "scene3d/meshes/ProjectableMesh.h"

class WaterSurface : public ProjectableMesh
{
public:
    /// Built by class name.
    static constexpr unsigned short kDefaultPower = 5;
    static constexpr float kDefaultSize = 1000.0f;

    /// (2^power + 1)² points over size × size, centred on the local origin.
    /// Without a label the surface is named after its class and the count
    /// of surfaces made so far. The last argument is not used.
    WaterSurface(const char* label, unsigned short power, float size, float unused = 0.0f);
    explicit WaterSurface(StreamableInit init);
    ~WaterSurface() override;

    /// Above the other meshes.
    uint16_t Priority() override { return 16385; }
    /// Surfaces made so far.
    static int GetnInstance();

    /// The top view of the water as its shaders colour it, 128 x 128: the
    /// surface sampled at 512 x 512 points and scaled down. The Phong
    /// shaders of its areas' materials are off meanwhile and then as they
    /// were. False, leaving `out` alone, without an environment-map shader.
    bool create_global_texture(PixelMap& out) override;
    using ProjectableMesh::create_global_texture;

    /// Byte 4, then the projectable mesh.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    void name_by_count();
};
