// CloudEllipsoid: one puff of a cloud while it is drawn, a soft sphere
// rendered as a coarse mesh through its own copy of the cloud's shader.
// It lives for one puff. In software renderings it keeps, in its
// renderer's storage, which pixels the shader has coloured for it, so that
// no pixel is coloured twice for one puff.
#pragma once

#include "scene3d/meshes/SoftSphere.h"

#include <cstdint>

class G3DCloud;
struct CloudCoverage;

/// What the soft edge of a puff takes from its renderer: the same for every
/// sample while one mesh of the puff is drawn.
struct CloudEdgeView
{
    bool perspective = false;
    /// The eye (the focus, or the centre of a parallel view), local.
    Vector3D eye;
    /// Towards the eye in a parallel view.
    Vector3D parallel;
    Vector3D centre;
    double radius = 0;
    /// From the puff's centre towards the eye, unit.
    Vector3D centre_to_eye;
    /// The eye's distance from the centre.
    double distance = 0;
};

class CloudEllipsoid : public SoftSphere
{
public:
    /// The segment count and the last value the sphere is built with.
    static constexpr long kSphereDensity = 200;
    static constexpr long kSphereSeed = 210763;
    /// The mesh of a puff: segments around, bands from pole to pole.
    static constexpr int kMeshSegments = 12;
    static constexpr int kMeshBands = 6;

    /// A unit-axis sphere of the radius about the origin, drawn as a mesh.
    CloudEllipsoid(GRenderer& renderer, G3DCloud* cloud, double radius, uint8_t pass);
    ~CloudEllipsoid() override;

    /// Types 0 and 1: its box; type 2: a wire sphere; types 3 and 4:
    /// nothing; software types: its mesh through its shader, or, with the
    /// eye inside it in a type-5 rendering, the picture brightened halfway
    /// to white once per rendering.
    void draw(GRenderer& renderer, RendererType type) override;

    /// From here to stop_coverage the shader colours each pixel of the
    /// renderer's raster once for this puff (a new stamp in the renderer's
    /// own buffer, nothing allocated per puff).
    void start_coverage();
    void stop_coverage() { m_coverage = nullptr; }
    /// The pixel of the renderer's raster was coloured for this puff;
    /// false outside a software drawing and outside the raster.
    bool covered(long x, long y) const;
    /// Marks the pixel as coloured for this puff, keeping the depth it held
    /// before: the rasteriser writes its own depths, and the puff gives
    /// these back once its mesh is drawn.
    void cover(long x, long y, float depth);
    /// The edge view of the puff in the renderer: kept while its mesh is
    /// drawn through that renderer, else taken afresh.
    CloudEdgeView edge_view(GRenderer& renderer) const;

    /// The pass it is drawn in, 0 to 3.
    uint8_t m_pass;
    G3DCloud* m_cloud;
    GRenderer* m_renderer;

    G_DECLARE_RTTI()

private:
    /// The renderer's stamps, while a software drawing runs.
    CloudCoverage* m_coverage = nullptr;
    uint32_t m_stamp = 0;
    /// The edge view while the mesh is drawn.
    CloudEdgeView m_edge_view;
    bool m_edge_view_kept = false;
};

/// The wireframe of one puff: an icosahedron whose faces are each split in
/// four (42 vertices, 80 triangles), every triangle's three edges drawn as
/// lines, so shared edges are drawn twice.
void draw_wire_sphere(GRenderer& renderer, const Vector3D& centre, float radius);

/// The counters of a rendering: a new rendering may brighten the picture
/// for an eye inside a puff again. The module's rendering hook calls it.
void CloudformRenderingStarted();
