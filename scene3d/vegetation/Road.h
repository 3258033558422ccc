// A road laid along a road template line: a plant whose cells are road
// cells, one tape per segment of the line, that bank in bends, lie on the
// surfaces under them and answer whether a point is on the carriageway.
//
// A `Road` is a `Plant` of `RoadCell`s (tape cells from a pool of their own), one per segment of
// its template line taken into the road's coordinates: the side vector is the width to the right of
// the heading (a vertical heading takes the x axis turned about it, so no NaN), leaned in a bend by
// atan(a v² / (S · 9.8)) about the heading, negative to the left; the new cell list is built aside
// and swapped in under the plant's lock, and a view port's rendering hook (reason 1) rebuilds a
// road marked dirty by its template line. Its carriageway (`RoadCell::detector`: the centre Hermite
// point at t = c / (c + d), inside (1 − sidewalk) half-widths, and the material's opacity above the
// critical opacity when that is not 0) and its distance answer under that lock, reading only.
//
// The road's record is version 11 (versions 0 to 10 read as stored; the camera-animation settings
// of records before 10 are kept on the road, `get_old_camera_settings`, and handed to a
// `CameraAlongRoadAnimator` on its camera once the project is read; later versions, cut records and
// numbers that are no numbers are refused with the stream error); a record keeps one footprint.
//
// Before a full rendering a road on a line that leaves the land alone is laid on its lands rebuilt
// without its own footprint (`rebuild_lands_without_road`), then presses it in again. Seeding and
// meadows place nothing on a carriageway (`ObjectSeedlings.NothingIsSeededOnARoad`; a meadow probes
// each clump, and each blade root when its grass avoids roads, unless its placing conditions hold
// `kMeadowRoadsAllowed`).
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/CallBack.h"
#include "base/InstalledHook.h"
#include "scene3d/meshes/water/SurfaceDetector.h"
#include "scene3d/module/Forward.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/TapeCell.h"

#include <cstdint>
#include <optional>

class RoadCell : public TapeCell
{
public:
    static constexpr uint8_t kVersion = 0;
    /// A point that lies on no cell: the answer of to_normal_coordinates.
    static constexpr double kOffCell = 2.0;

    RoadCell() = default;
    RoadCell(const CellData& data, float length_factor, float width_factor);
    ~RoadCell() override;

    MRV_DECLARE_CELL_POOL()

    Road* owner() const;
    double get_sidewalk_width() const;
    double get_careen_angle() const;
    void get_line_equation_data();
    /// (lateral, t, 0) of a road-local point; (0, 2, -1) off the cell.
    Vector3D to_normal_coordinates(const Vector3D& p) const;
    /// 1 on the carriageway (where the material is more opaque than
    /// `critical`), else 0. The point is road-local.
    virtual double detector(const Vector3D& p, double critical);
    virtual double distance_to(const Vector3D& p);

    void apply_deformers() override;
    void calcSegmentsNumber(GRenderer& renderer, RendererType type) override;
    void displace(GRenderer& renderer, int corner) override;
    void write(opstream& os) override;
    void read(ipstream& is) override;

    Matrix3D local_matrix;
    Vector3D previous_heading;
    Vector3D heading;

    G_DECLARE_META()
};

class Road : public Plant
{
public:
    static constexpr uint8_t kVersion = 11;
    /// distance_to's answer without cells.
    static constexpr double kNoDistance = 3.4028234663852886e38;
    /// The event code that asks for a rebuild.
    static constexpr unsigned long kRebuildCode = 19806;
    /// Smoothing bits: caps at the start and at the end.
    enum Smoothing : uint16_t
    {
        SmoothStart = 1,
        SmoothEnd = 2,
    };

    Road();
    explicit Road(RoadTemplateLine* line);
    ~Road() override;

    void clear();
    void build();
    bool must_align();
    void get_pos_and_normal(Vector3D& point, Vector3D& normal);
    void snap_template();
    RoadTemplateLine* get_template() const;
    ProjectorOnMultipleMeshes& get_surfaces() { return m_surfaces; }
    /// The attached footprint (attached first when there is none).
    RoadFootprint* footprint();
    void footprint_changed();
    /// The surfaces of the template's lands rebuilt without the road's own
    /// footprint (its skeleton width 0 meanwhile), so that the road is laid
    /// on the ground as it is without it.
    void rebuild_lands_without_road();
    /// The view port's rebuild before it draws: new cells, laid on the
    /// lands without the road for a full rendering of a line that leaves
    /// the land alone, then the footprint pressed in again.
    void rebuild_before_drawing(bool full);
    /// The road cells of the root suite, in order.
    int cells_count() const;
    RoadCell* cell_at(int i) const;

    void set_width(double w);
    void set_critical_opacity(double o);
    void set_skeleton_width(double w);
    void set_speed_limit(double v);
    void set_steps_height(double h);
    void set_sidewalk_width(double s);
    void set_height_above_surface(double h) { m_height = h; }
    void set_mesh_density(int32_t k) { m_density = k; }
    void set_smoothing(uint16_t bits) { m_smoothing = bits; }
    double get_width() const { return m_width; }
    double get_height_above_surface() const { return m_height; }
    double get_skeleton_width() const { return m_skeleton; }
    double get_sidewalk_width() const { return m_sidewalk; }
    double get_critical_opacity() const { return m_critical; }
    double get_speed_limit() const { return m_speed; }
    double get_steps_height() const { return m_steps; }
    int32_t get_mesh_density() const { return m_density; }
    uint16_t get_smoothing() const { return m_smoothing; }
    double get_minimal_patch_size() const { return m_patch; }
    bool is_dirty() const { return m_dirty; }
    /// Marked to be rebuilt, as a change of its template line marks it.
    void mark_changed() { m_dirty = true; }
    GSUSDoubleAnimationTrack& width_track() { return m_widthTrack; }
    GSUSDoubleAnimationTrack& height_track() { return m_heightTrack; }
    GDoubleAnimationTrack& skeleton_width_track() { return m_skeletonTrack; }
    GDoubleAnimationTrack& critical_opacity_track() { return m_opacityTrack; }
    /// The camera-animation settings a record before version 10 carried
    /// with its camera; none for later records.
    struct OldCameraSettings
    {
        int32_t first_frame = 0;
        int32_t point_step = 1;
        int32_t frames_per_point = 10;
        bool reverse = false;
        int32_t look_ahead = 5;
        double height = 1.0;
        bool use_vista_points = true;
        double tilt = 0.0;
        double reach = 10.0;
    };
    const std::optional<OldCameraSettings>& get_old_camera_settings() const { return m_oldCamera; }
    GObject* get_camera_object() const { return m_ownCamera ? m_camera.get() : nullptr; }
    /// The own camera when the road has one (may be null); else a new
    /// camera of its vista point, which the caller owns; else null.
    GObject* get_camera();
    /// With a template line, its vista point at its start (index 0) or its
    /// end (index -1), null for other indexes. Without one, the vista point
    /// near the start of cell `index`, or near the end of the last cell for
    /// an index out of range; null without cells.
    G3D_Object* get_vista_point_at(long index) const;
    /// Whether the road can answer vista points: it has a template line, or
    /// a vista point stands near its start or its end.
    bool has_vista_points() const;
    /// Whether a drawing of the list draws the road or a surface it lies on.
    bool affects_list(const G3D_Object_List& list) const;
    /// The camera room's part: a new camera of a vista point (null where it
    /// makes none).
    typedef G3D_Object* (*VistaCameraMaker)(GObject* vista);
    using VistaCameraHook = GHook<VistaCameraMaker, Road>;
    /// The camera room's part: the vista point near a world point (null
    /// where none is).
    typedef G3D_Object* (*VistaPointFinder)(const Vector3D& world);
    using VistaPointHook = GHook<VistaPointFinder, Road>;

    virtual double detector(const Vector3D& p);
    virtual double distance_to(const Vector3D& p);

    void handle_event(GEvent& event) override;
    bool in(const Projector& projector, const GPoint& mouse) override;
    GBox bounding_box() override;
    void updateBox() override;
    void drawBranch(CellSuite* suite, GRenderer& renderer, RendererType type) override;
    void go_to_frame(long frame, GAnimationTrack::Field field) override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    void mark_vegetation_for_reseeding();
    /// Swaps in a new cell list under the lock and frees the old one.
    void replace_cells(CellSuite* suite);
    static void TemplateChanged(GCallBackReason reason, void* info, void* data);
    static void ViewPortDrawing(GCallBackReason reason, void* info, void* data);

    bool m_align = true;
    bool m_second = true;
    bool m_dirty = false;
    bool m_snapTemplate = true;
    double m_height = 0.2;
    double m_width = 1.5;
    double m_sidewalk = 0.1;
    double m_skeleton = 0.0;
    double m_speed = 5.0;
    double m_steps = 0.0;
    double m_patch = 100.0;
    int32_t m_density = 10;
    double m_critical = 0.0;
    TGPointer<RoadTemplateLine> m_template;
    ProjectorOnMultipleMeshes m_surfaces{true};
    bool m_ownCamera = true;
    GPointer m_camera;
    GPointer m_vistaPoint;
    std::optional<OldCameraSettings> m_oldCamera;
    bool m_third = true;
    uint16_t m_smoothing = 0;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, Road> m_widthTrack{
        *this, "Road_m_width_track", TrackAccessors<&Road::m_width, &Road::set_width>{}};
    OwnerBoundTrack<GSUSDoubleAnimationTrack, Road> m_heightTrack{
        *this, "Road_m_height_above_surface_track",
        TrackAccessors<&Road::m_height, &Road::set_height_above_surface>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, Road> m_skeletonTrack{
        *this, "Road_m_skeleton_width_track",
        TrackAccessors<&Road::m_skeleton, &Road::set_skeleton_width>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, Road> m_sidewalkTrack{
        *this, "Road_m_sidewalk_width_track",
        TrackAccessors<&Road::m_sidewalk, &Road::set_sidewalk_width>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, Road> m_opacityTrack{
        *this, "Road_m_critical_opacity_track",
        TrackAccessors<&Road::m_critical, &Road::set_critical_opacity>{}};
};
