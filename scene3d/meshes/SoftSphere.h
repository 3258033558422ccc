// SoftSphere: a fuzzy ellipsoid drawn as a tessellated surface or as a
// cloud of shaded points scattered through its volume. Not stored: it
// lives while its owner (a fuzzy plant cell, a material preview, a cloud
// puff) draws it. SoftSphereRenderer enumerates the seeded samples of one
// point-cloud pass for one renderer; equal seeds give equal clouds on any
// thread, and a pass leaves the thread's random generator alone.
//
// `SoftSphere` is drawn as a tessellation or as a point cloud through a `SoftSphereRenderer` pass
// that keeps its own generator (the library's recurrence, seeded with the sphere's seed), so equal
// seeds give equal clouds on every thread and the thread's generator is left alone; its points are
// opaque or clear by `FuzzyCell::NoTransparency`, which the plants' room answers through
// `SoftSphere::PointsWithoutTransparency` (`vegetation/FuzzyCell.cpp`).
#pragma once

#include "math/Vector3D.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <atomic>
#include <cstdint>

class Projector;
class SurfaceLocalParameters;

class SoftSphere : public NonScenicRenderableObject
{
public:
    /// The colour of the box of the bounding-box drawing.
    static const RGB_Color kBoxColor;

    /// Densities 1, not a mesh, 16 segments and 8 bands.
    SoftSphere(Vector3D centre, float radius, long density, Axis axes, long seed);
    ~SoftSphere() override;

    void set_mesh_density(int segments, int bands);
    /// centre + radius·(sin θ cos φ X + sin θ sin φ Y + cos θ Z) with
    /// φ = 2π u, θ = π v: v = 0 the pole on +Z.
    Vector3D get_pos(float u, float v) const;
    /// From centre − radius·(X + Y + Z), edges 2·radius·X, Y, Z.
    GBox bounding_box() override;
    /// The tessellation to the renderer: one triangle per segment in the
    /// pole bands, two in the others.
    void export_to_3ds(GRenderer& renderer, bool flag1, bool flag2);
    /// Nothing outside the clipping volume; a surface without an output,
    /// as a mesh, or for a preview without evaluator at preview density 1;
    /// otherwise (not in wire frames) the point cloud.
    void draw(GRenderer& renderer, RendererType type) override;
    /// A pass for the renderer; null when it has no output. The caller owns it.
    virtual SoftSphereRenderer* create_renderer(GRenderer& renderer, RendererType type);
    /// For a material preview: the projector's camera looks at the centre
    /// from a side the first light lights at an angle, and the sphere's
    /// axes turn with it; nothing without a light or with one at the centre.
    void BestSpherePreview(Projector& projector);

    const Axis& get_axes() const { return m_axes; }
    const Vector3D& get_centre() const { return m_centre; }
    double get_radius() const { return m_radius; }
    long get_density() const { return m_density; }
    void set_density(long d) { m_density = d; }
    long get_seed() const { return m_seed; }
    double get_preview_density() const { return m_previewDensity; }
    void set_preview_density(double d) { m_previewDensity = d; }
    double get_final_density() const { return m_finalDensity; }
    void set_final_density(double d) { m_finalDensity = d; }
    bool get_as_mesh() const { return m_asMesh != 0; }
    void set_as_mesh(bool on) { m_asMesh = on ? 1 : 0; }
    /// The last answer of the clipping test: 0 outside, 2 inside.
    int get_clip_state() const { return m_clipState.load(std::memory_order_relaxed); }

    /// Whether cloud points are wholly opaque or clear; the plants' needle
    /// settings answer (defined with them).
    static bool PointsWithoutTransparency();

    G_DECLARE_RTTI()

private:
    friend class SoftSphereRenderer;
    void draw_points(GRenderer& renderer, RendererType type, int clip);

    Axis m_axes;
    Vector3D m_centre;
    double m_radius;
    double m_previewDensity = 1.0;
    double m_finalDensity = 1.0;
    long m_density;
    long m_seed;
    // Several rendering threads may draw one sphere: each pass keeps its
    // own state, and this only records the last answer.
    std::atomic<int> m_clipState{1};
    int m_asMesh = 0;
    int m_segments = 16;
    int m_bands = 8;
};

class SoftSphereRenderer
{
public:
    /// All zero until initialize.
    SoftSphereRenderer(SoftSphere* sphere, GRenderer& renderer);

    /// The sample count from the sphere's box on the screen and its
    /// density, at most half the picture's pixels; seeds the pass.
    void initialize();
    /// The next visible sample, shader input filled; false when the pass
    /// is over.
    bool nextPixel(SurfaceLocalParameters& sample);
    /// In the clipping volume (unless wholly inside) and on the picture.
    bool pixelVisible(SurfaceLocalParameters& sample);
    void fillShaderGlobals(SurfaceLocalParameters& sample);

    int get_remaining() const { return m_remaining; }
    void set_remaining(int n) { m_remaining = n; }
    double get_threshold() const { return m_threshold; }
    int pixel_x() const { return m_pixelX; }
    int pixel_y() const { return m_pixelY; }
    double screen_x() const { return m_screenX; }
    double screen_y() const { return m_screenY; }
    void set_clip_state(int state) { m_clip = state; }

private:
    /// The pass's own generator: the library's recurrence on a local state.
    double rand();

    double m_threshold = 0;
    int m_remaining = 0;
    double m_screenX = 0, m_screenY = 0;
    int m_pixelX = 0, m_pixelY = 0;
    int m_width = 0, m_height = 0;
    double m_radial = 0;
    Vector3D m_unitX, m_unitY, m_unitZ;
    double m_theta = 0, m_phi = 0;
    double m_sinTheta = 0, m_cosTheta = 0, m_sinPhi = 0, m_cosPhi = 0;
    SoftSphere* m_sphere;
    GRenderer* m_renderer;
    int32_t m_state = 0;
    int m_clip = 1;
};
