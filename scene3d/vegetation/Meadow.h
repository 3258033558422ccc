// Meadows: one circular patch of grass. A Meadow lays a square grid of
// clump positions over the patch, keeps those inside the circle where the
// grass may grow, jitters them and draws each Clump; a clump picks how many
// blades to draw from its size on the screen and colours each Blade, the
// path of a point thrown up from its root and falling under unit gravity,
// drawn as an antialiased line narrowing to its tip. Every random choice
// comes from the calling thread's generator reseeded from the grid position
// and the blade's index, so a meadow drawn again from the same view, on any
// number of threads, gives the same blades.
//
// Each seedling draws a temporary `Meadow`: a square grid of at most 1001 positions a side, each
// reseeded from its grid place, kept inside the circle and the conditions, jittered, and drawn as a
// `Clump` (blade count from its size on the screen; line id from an atomic, wrapping counter) of
// `Blade`s, ballistic paths under unit gravity in ⌈N⌉ antialiased `putAALine2` segments narrowing
// to 0 (never below), plain lines without an A-buffer. The renderer's wind field is made before the
// clumps reseed the generator and segments in front of the eye go whole to the raster, so a meadow
// drawn on any number of strips is the same picture. `Blade::draw_3d` is the ribbon form (three
// rails, the side ones drawn into the tip over the upper half, four triangles a step); its polygon
// form through a per-renderer colour shader, the grass icon and representation pictures, and the
// mesh-export material are not built yet.
#pragma once

#include "base/GFile.h"
#include "render/SurfaceParameters.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/module/Forward.h"
#include "scene3d/vegetation/GrassDialogData.h"

#include <atomic>
#include <cstdint>
#include <memory>

/// The placing conditions' flag that lets clumps stand on roads.
inline constexpr int32_t kMeadowRoadsAllowed = 2;

class Meadow : public RenderableObject
{
public:
    /// The most clump positions along a side of the grid, less one.
    static int32_t max_number_of_clumps;
    /// The grass blades' texture and mask pictures of a 3DS export.
    static inline GFile DefaultTextureMap{"grasstxr.bmp"};
    static inline GFile DefaultBladesMask{"grassmsk.tif"};
    /// The grass material of a mesh export: the grass's Phong, the blades'
    /// texture and mask; made once, on the first call, and kept.
    static inline Shader* material_for_3ds = nullptr;
    static Shader* get_material_for_3ds(BladeData* blade);
    /// The renderer's colour shader of polygon blades (made, black, when
    /// missing).
    static ConstantColorShader& BladeColourShader(const GrassDialogData& block,
                                                  GRenderer& renderer);

    /// A patch of the radius (mesh parameters) about the centre. The block
    /// and the detector are not owned and only read while the meadow draws.
    Meadow(float radius, const Vector2D& centre, GrassDialogData* block, RoadDetector* detector);
    ~Meadow() override;

    /// Every clump of the grid inside the circle where the grass may grow.
    void draw(GRenderer& renderer, RendererType type) override;
    GBox bounding_box() override;
    /// The blades' colour shader handed to the renderer when they are
    /// polygons, and the lights prepared for the block's mesh.
    void begin_render(GRenderer& renderer, int flag) override;
    /// The renderer lets the blades' colour shader go.
    void end_blades(GRenderer& renderer);

    /// False when no blade of a clump at the grid position can reach the
    /// renderer's view.
    bool clump_may_show(const Vector2D& p, GRenderer& renderer) const;
    /// Jitters the position and draws the clump there unless it is on a road.
    void draw_clump(Vector2D p, GRenderer& renderer, RendererType type, long seed);
    /// The placing and distribution conditions at the parameters.
    bool check_conditions(double x, double y) const;
    /// True without an area; else whether the area's outline holds p.
    bool point_inside_area(const Vector2D& p);
    /// 0 without a mesh or detector; else the detector's answer at P.
    int on_the_road(const Vector3D& P) const;

    void set_area(Area* area) { m_area = area; }
    int32_t get_count() const { return m_count; }
    float get_spacing() const { return m_spacing; }
    float get_mean_height() const { return m_meanHeight; }
    const Vector2D& get_lower() const { return m_lower; }
    const Vector2D& get_upper() const { return m_upper; }
    const BladeData& get_blade_data() const { return m_blade; }
    const ClumpData& get_clump_data() const { return m_clump; }
    const GrassColorData& get_color_data() const { return m_colors; }
    GrassDialogData* get_block() const { return m_block; }

    /// The grid point (i, j) and its seed.
    Vector2D grid_point(int32_t i, int32_t j) const;
    long grid_seed(int32_t i, int32_t j) const { return long(m_count) * i + j + 13200; }

private:
    BladeData m_blade;
    ClumpData m_clump;
    GrassColorData m_colors;
    GrassDialogData* m_block;
    RoadDetector* m_detector;
    float m_radius;
    Vector2D m_centre;
    Area* m_area = nullptr;
    /// The area's outline, made on first need by this meadow alone.
    std::unique_ptr<PointArray> m_outline;
    bool m_outlineTried = false;
    Vector2D m_lower, m_upper;
    float m_spacing = 0;
    int32_t m_count = 0;
    /// Settled when the meadow is made, never written while it draws.
    float m_meanHeight = 0;
};

class Clump
{
public:
    Clump(const ClumpData& clump, const BladeData& blade, const GrassColorData& colors,
          const Vector2D& position, float mean_height);

    /// The blades of one clump from the seed; nothing without an output.
    void draw(GRenderer& renderer, RendererType type, long seed, Meadow* meadow);
    /// 0.2·size + 1 steps a blade, the size on the screen at most 500.
    float get_n_steps(GRenderer& renderer);
    /// Top colour 1 or 2, perturbed, faded towards the means with depth.
    void assign_blade_colors(BladeData& blade) const;
    /// Each channel moved by up to its variance; below 0 gives 0, above 1
    /// gives 0.8.
    static void color_perturbation(GFColor& c, const GFColor& variance);
    void export_to_3ds(GRenderer&) {}

    /// The number of clumps ever made (wrapping): the line id of the blades.
    static uint32_t get_id() { return s_id.load(std::memory_order_relaxed); }

    double get_size() const { return m_size; }

private:
    static std::atomic<uint32_t> s_id;

    Vector2D m_position;
    Vector3D m_root;
    const ClumpData& m_clump;
    BladeData m_blade;
    const GrassColorData& m_colors;
    float m_meanHeight;
    double m_size = 1;
    float m_depth = 0;
    uint32_t m_id;
};

class Blade : public SurfaceLocalParameters
{
public:
    Blade(BladeData& blade, const Vector2D& place, float steps, float mean_height);

    /// Lights the blade and root colours at the root (the wind tilts the
    /// normal).
    void get_phong_colors(GRenderer& renderer);
    /// Blade colour to root colour as x goes 1 to 0.
    GFColor GetDrawColor(double x) const;
    /// The ballistic path in ⌈steps⌉ segments, antialiased into an
    /// A-buffer, else as plain lines.
    void draw(GRenderer& renderer, RendererType type, long line_id);
    /// The ribbon form (the grass preview's): three rails along the path,
    /// the side ones drawn in to the centre over the upper half, four
    /// triangles a step.
    void draw_3d(GRenderer& renderer, RendererType type);

    const Vector3D& get_root() const { return m_root; }

    /// A triangle of a polygon blade through the renderer's blade shader.
    static void put_polygon(GRenderer& renderer, const Vector3D& a, const Vector3D& b,
                            const Vector3D& c);
    /// The size of a pixel at a point of the renderer's whole view.
    static double PixelSize(GRenderer& renderer, const Vector3D& p);

private:
    void light(GRenderer& renderer, GFColor& c);
    /// The step, the vertical speed and the sideways direction, drawn in
    /// this order from the generator.
    void start_flight(double N, double& tau, double& w, Vector3D& d) const;

    Vector2D m_place;
    Vector3D m_root;
    BladeData& m_data;
    GFColor m_drawColor;
    float m_steps;
    float m_meanHeight;
};
