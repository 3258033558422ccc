// RiverSurface: the river object of the scene, a mesh whose vertices are
// built from two shore lines rather than edited by hand. It keeps weak
// references to the shores, a spline through each shore in its own
// coordinates, the flow and ripple settings, a speed profile across the
// channel and the landscape it belongs to, and two change marks: the shore
// sampling must be recomputed (shore_changed) and the mesh must be rebuilt
// before the next rendering (mesh_changed).
//
// Its record is version 13; every older version is read, and later ones are
// read as 13 and logged.
//
// `RiverSurface` (an `Emulated3DSMesh`): its flow and ripple settings with the change marks
// `shore_changed` and `mesh_changed`, its speed profile, `rescale`, its record of version 13 with
// every older version read as stored (later ones read as 13 and logged; non-finite numbers and a
// step that is not positive refused), the grid of nx x ny vertices laid between the sampled shore
// rows with (s, t) and triangles wound by the shores' orientation (progress in the status line,
// string 5; Escape leaves the mesh empty), and the channel queries (position at (s, t) clamped into
// [0, 1], widths, length, flow direction, channel membership by band and cell, rays on the water
// plane); the rebuild of a river from its shore lines (`AssignSplines` in river coordinates and the
// line's order, `check_validity` pairing the shore ends and orienting the shores, warnings 22-25
// when asked and 40 always, `getNxNyNumber` sampling once per shore change, `PrepareRiverMesh` with
// areas and normals turned by the orientation, `getPos` with the mesh's height), its call-backs
// (rendering hooks, a command done on a shore, a change of the speed profile; registering twice
// adds nothing), the steps after reading (splines, a silent check, the material of records before
// version 7 moved into an area "Area1" with a forest, an "AreasConvertor" built by name when one is
// registered, the river left out of environment maps).
//
// A river's mesh is brought up to date on the thread that starts a rendering, in the view ports'
// rendering hooks (`ViewPortSettings::RegisterRenderingHook`, reasons 1 and 2), before the strips
// start: the plain call-backs would be posted to the window's thread and run too late. At the start
// of a rendering of type 2 and above of a shown, visible river (previews excepted) the river takes
// the view port as its projector and runs `PrepareRiverMesh` while its warnings are held; at the
// end it asks for the held warnings to be shown. A command done on a shore (object reason 9) and a
// change of the speed profile stay ordinary call-backs.
//
// Every warning of a river goes through one sink, `RiverWarnings`: a warning is shown once for each
// change of its river (`get_warning_epoch`: new shores, a new mesh step, validity gained or lost),
// only on the GUI thread (the main window's, else the one that loaded the module) and never while a
// thread holds the sink (reading a river's record, preparing a rendering); held or raised on
// another thread, it waits in a queue that the rendering window's thread shows afterwards
// (`ViewPortSettings::CallOnRenderingWindowThread`). In unattended runs the message box writes its
// answer line instead.
#pragma once

#include "plugins/Vevuz/Splines.h"

#include "base/CallBack.h"
#include "base/GObject.h"
#include "math/Vector2D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <memory>
#include <vector>

class GRenderer;
class RenderingProgress;
class GPoint;
class MeshBuilder;
class RiverInternalArrays;
class RiverPerturbations;
class RiverSurfaceModifier;
class SurfOnRiverSurface;

class Area;
class ProjectableBrokenLine3D;
class WorldViewPort;
class SimpleSpline;
class ZMatrix;

class RiverSurface : public Emulated3DSMesh
{
public:
    static constexpr uint8_t kRecordVersion = 13;
    /// The perturbation types: waves displace the mesh, or wave shaders
    /// draw them during a software rendering.
    static constexpr int kMeshWaves = 0;
    static constexpr int kShaderWaves = 1;
    /// The shore sides.
    static constexpr int kLeftSide = 0, kRightSide = 1;

    RiverSurface();
    explicit RiverSurface(StreamableInit init);
    ~RiverSurface() override;

    // --- plain accessors -------------------------------------------------------------
    double* get_time_ptr() { return &m_time; }
    /// The movie controller's procedural time, or the river's own time.
    double get_time() const;
    bool get_use_movie_ctrl() const { return m_useMovieCtrl; }
    void set_use_movie_ctrl(bool use) { m_useMovieCtrl = use; }
    ZMatrix* get_land() const;
    void set_land(ZMatrix* land);
    Area* get_land_area() const;
    void set_land_area(Area* area);
    ProjectableBrokenLine3D* get_left_shore() const;
    ProjectableBrokenLine3D* get_right_shore() const;
    /// Plain: the splines follow at the next AssignSplines.
    void set_left_shore(ProjectableBrokenLine3D* line);
    void set_right_shore(ProjectableBrokenLine3D* line);
    /// The view port that prepared the mesh last.
    WorldViewPort* get_projector() const;
    void set_projector(WorldViewPort* viewport);
    SimpleSpline* get_speed_profile() const { return m_speedProfile.get(); }
    double get_frame_rate() const { return m_frameRate; }
    void set_frame_rate(double rate) { m_frameRate = rate; }
    int get_level_of_details() const { return m_levelOfDetails; }
    void set_level_of_details(int level) { m_levelOfDetails = level; }
    bool get_auto_details() const { return m_autoDetails; }
    void set_auto_details(bool automatic) { m_autoDetails = automatic; }
    bool get_draw_in_wire() const { return m_drawInWire; }
    void set_draw_in_wire(bool wire) { m_drawInWire = wire; }
    int get_perturbations_type() const { return m_perturbationsType; }
    void set_perturbations_type(int type) { m_perturbationsType = type; }
    int get_random_seed() const { return m_randomSeed; }
    int get_invisible_flag() const { return m_invisibleFlag; }
    double get_ripples_period() const { return m_ripplesPeriod; }
    double get_x_wave_length() const { return m_xWaveLength; }
    double get_y_wave_length() const { return m_yWaveLength; }
    double get_max_speed() const { return m_maxSpeed; }
    double get_ripples_amp() const { return m_ripplesAmp; }
    double get_ripples_smoothing() const { return m_ripplesSmoothing; }
    double get_river_mesh_step() const { return m_riverMeshStep; }
    int get_spline_segments() const { return m_splineSegments; }
    void set_spline_segments(int segments) { m_splineSegments = segments; }
    int get_left_forward() const { return m_leftForward; }
    int get_right_forward() const { return m_rightForward; }
    /// Plain: the splines follow at the next AssignSplines.
    void set_left_forward(int forward) { m_leftForward = forward; }
    void set_right_forward(int forward) { m_rightForward = forward; }
    int get_reserved_word() const { return m_reservedWord; }
    bool get_shore_changed() const { return m_shoreChanged; }
    bool get_mesh_changed() const { return m_meshChanged; }
    /// Counts the changes of shores, step and validity: a warning of the
    /// river is shown once per change (RiverWarnings).
    unsigned get_warning_epoch() const { return m_warningEpoch; }
    CubicSpline& get_left_spline() { return m_leftSpline; }
    CubicSpline& get_right_spline() { return m_rightSpline; }

    // --- setters that raise the marks (only for a value that differs) ----------------
    void set_max_speed(double speed);
    void set_ripples_amp(double amplitude);
    void set_ripples_period(double period);
    void set_ripples_smoothing(double smoothing);
    void set_x_wave_length(double length);
    void set_y_wave_length(double length);
    void set_random_seed(int seed);
    /// Raises both marks.
    void set_river_mesh_step(double step);
    void set_invisible_flag(int flag) { m_invisibleFlag = flag; }
    void set_shore_changed();
    void set_mesh_changed() { m_meshChanged = true; }

    /// The time scale changed by factor: the flow slows and the ripples
    /// lengthen by it, and the modifiers are rescaled.
    void rescale(double factor);

    // --- the modifiers of the mesh ------------------------------------------------------
    /// A surf (class "SurfOnRiverSurface") goes first, and a second one is
    /// refused with warning 20; every other modifier is appended. Either
    /// raises mesh_changed.
    void attach_modifier(ExternalObjectModifier* modifier) override;
    /// Raises river_mesh_changed of every river modifier.
    void notifyModifiers();
    /// post_draw of every river modifier in list order, enabled or not.
    void post_draw(GRenderer* renderer);

    // --- drawing (RiverDrawing.cpp); reads only what the rendering hook prepared -------
    /// Box (0) and skeleton (1): the shores with flow arrows; wire frame
    /// (2): the thinned grid, or the shores when the river is not drawn in
    /// wire; software types: the mesh's triangles in culled 25 x 25 patches
    /// with progress (string 9), stopped by the renderer's interruption
    /// (then no post_draw).
    void draw(GRenderer& renderer, RendererType type) override;
    /// The two shores at z = 0 joined at their ends, an arrow head at every
    /// 8th of the spline_segments pieces of each.
    virtual void draw_shores(GRenderer& renderer);
    /// With a surf, dashed lines where its breakers appear (every second
    /// piece) and where its waves overturn (every third), measured from
    /// each shore.
    void draw_aux_lines(GRenderer& renderer);
    /// Every step-th row and column of the grid, step = 100 / the level.
    void draw_wire(GRenderer& renderer);
    /// level_of_details, or with auto_details a tenth of the renderer's
    /// adaptive level held to 10 ... 100.
    int get_adaptive_lod() const;
    /// The two triangles of every cell of the patch [from, to) with full
    /// surface parameters; false when the progress reports cancellation.
    bool draw_patch(GRenderer& renderer, RenderingProgress& progress, const GPoint& from,
                    const GPoint& to, int nx, int ny);
    /// The patch's vertices' x and y range and the mesh's z range (as the
    /// last rebuild left it) against the renderer's view.
    bool patch_is_visible(GRenderer& renderer, const GPoint& from, const GPoint& to, int nx);
    /// The OpenGL preview: a flat translucent strip of 25 cross-sections
    /// between the shore splines at the river's height; checked silently.
    void gl_draw(GRenderer& renderer) override;
    /// The river modifiers in list order.
    std::vector<RiverSurfaceModifier*> river_modifiers();
    /// The river's surf (first in its list), or null.
    SurfOnRiverSurface* get_surf();
    /// The wet sand of every surf shown while the river is visible and
    /// hidden while it is not.
    void setVisibilityForWetSand();

    // --- the perturbation sets ----------------------------------------------------------
    /// The live sets in their order; the river does not own them (they are
    /// its behaviours).
    std::vector<RiverPerturbations*> get_perturbation_sets() const;
    /// Appends the set unless it is there already.
    void add_perturbation_set(RiverPerturbations* set);
    void remove_perturbation_set(RiverPerturbations* set);
    /// The river's own list of sets, read by the perturbations shader.
    const std::vector<TGPointer<RiverPerturbations>>& perturbation_set_list() const
    {
        return m_perturbations;
    }
    /// Whether one of the live sets is switched on.
    bool checkExternalPerturbations() const;
    /// Puts the wave shaders into the materials of the river's flora
    /// contents (add) or takes them out and condemns them. A material that
    /// holds a foam shader gets none and loses any; one already holding
    /// the river's shaders gets no second; a shader of the material's own
    /// with the same type word is kept, and the wave shader left out.
    void add_rem_perturbation_shaders(bool add);

    // --- the mesh's answers -------------------------------------------------------------
    bool gl_list_enabled(RendererType type) override;
    bool is_closed() override { return false; }
    bool need_subdivide(const GRenderablePolygon&, int&) override { return false; }
    Vector3D v_get_center() override { return Vector3D(); }
    /// The least and greatest vertex z; 0 and 0 without vertices or faces.
    void get_heights_range(float& min, float& max) override;
    /// The mesh is rebuilt for every frame.
    void go_to_frame(long frame, GAnimationTrack::Field field) override;

    /// Shows (flag) or removes the link between a shore line and its river
    /// in the scene tree; nothing when either is missing.
    static void set_links(RiverSurface* river, G3D_Object* line, bool flag);
    /// The first landscape of the scene; unchanged when there is none.
    void setDefaultLandscape();
    /// Registers (true) or unregisters the river's call-backs: the command
    /// notices of objects and splines, and the rendering hooks that rebuild
    /// the mesh before a view port's strips start. Registering twice adds
    /// nothing.
    void attach_river_callbacks(bool attach);
    /// Both shores' boxes in river coordinates, centred at z = 0; empty
    /// without both shores.
    GBox bounding_box() override;

    // --- the grid between the shores ---------------------------------------------------
    /// Rebuilds the left (0) or right (1) shore spline from its line, in
    /// river coordinates and in the order its direction flag gives; close
    /// points are dropped. Nothing without that shore.
    virtual void AssignSplines(int side);
    /// True with the grid size when the river can be built. Warnings 22 to
    /// 25 only with messages; warning 40 (a grid under 5 x 5) always. Pairs
    /// the shore ends and orients the shores on the way.
    virtual bool check_validity(int& nx, int& ny, bool messages, bool rough);
    /// The grid size after sampling the shores (cached until the shores
    /// change).
    virtual void getNxNyNumber(int& nx, int& ny);
    /// 1 when the right shore starts on the right-hand side of the left
    /// shore's first segment (seen from above), else -1.
    int check_directions() const;
    /// Drops every point closer to its predecessor than 1 % of the mean
    /// segment length (the later of the two).
    static void removeClosePoints(CommonSpline& spline);
    /// The grid size from the mean width and length, without sampling.
    virtual void getRoughNxNyNumber(int& nx, int& ny);
    /// One row of shore points per parameter pair of the builder.
    void compute_left_shore(const MeshBuilder& builder);
    void compute_right_shore(const MeshBuilder& builder);
    const TGVector<Vector3D>& get_left_points() const { return m_leftPoints; }
    const TGVector<Vector3D>& get_right_points() const { return m_rightPoints; }
    /// Lays an nx x ny grid between the sampled shore points, showing its
    /// progress in the status line; Escape stops it. 1 when built, else 0
    /// (the mesh is then empty).
    virtual int BuildRiverMesh(int nx, int ny);
    /// Vertex normals turned by the orientation; false on an error.
    virtual bool calculate_normals();
    /// Fits the line of every area of the mesh to the new grid.
    virtual void rebuild_areas();
    /// Brings the mesh up to date before a rendering of the given type:
    /// validity, grid, areas, the enabled modifiers' do_apply in list order,
    /// normals, the perturbations, the ripples in the mesh, normals again;
    /// clears mesh_changed on success. The wire view needs only the grid.
    void PrepareRiverMesh(RendererType type);

    // --- the ripples in the mesh -------------------------------------------------------
    /// The drifting ripples of every inner column into the arrays' heights,
    /// smoothed, with the external perturbations, then added to the mesh.
    void rectangular_stream(double time, RiverInternalArrays& arrays);
    /// Adds the switched-on sets' wave heights; nothing for shader waves or
    /// with every set off. Esc stops after the current column.
    void addExternalPerturbations(double time, RiverInternalArrays& arrays);
    /// Raises every inner vertex whose normal points up by its height.
    void recalculate(const RiverInternalArrays& arrays);

    // --- channel measures -------------------------------------------------------------
    /// Mean and least distance between the shores at t = 0, 0.1 ... 0.9.
    virtual double getAverageWidth();
    virtual double getMinimalWidth();
    /// The mean length of the two shore splines.
    virtual double getAverageLength();
    /// The channel's point at (s, t) (clamped into [0, 1]) between the
    /// sampled rows, z = 0; gNoPoint with fewer than two rows.
    Vector3D getPosAtRiver(double s, double t) const;
    /// The same point with the mesh's height there: the height between the
    /// rows of column (nx - 1) s averaged with the column's heights of the
    /// two rows on each side; gNoPoint for a river that cannot be built.
    Vector3D getPos(double s, double t);
    /// pos = getPosAtRiver (s, t), normal up.
    void get_pos_and_norm(float s, float t, Vector3D& pos, Vector3D& normal,
                          bool with_normal) override;
    /// The horizontal distance across the channel at t.
    double getWidth(double t);
    /// The unit horizontal flow direction at (s, t).
    Vector2D getVelocityDir(double s, double t);
    /// The signed angle from dir (a unit vector) to the flow at (s, t):
    /// positive when the flow turns counter-clockwise from dir.
    double getAngle(double s, double t, const Vector2D& dir);
    /// Unit directions across (u, left to right shore) and along (v) the
    /// channel at row j (clamped into the rows); zero without rows.
    void get_st_dir(int j, Vector2D& u, Vector2D& v) const;
    /// The landscape's height under (x, y) of the river; the largest float
    /// without a landscape.
    double getHeightOfLand(double x, double y);
    /// The speed profile at x across the channel; 0 outside [0, 1].
    virtual double getSpeedCoefficient(double x);
    /// 1 with the channel coordinates of p (x and y) when p lies in the built
    /// grid (edges included), else 0.
    virtual int PointBelongsToTheChannel(const Vector3D& p, float& s, float& t);
    /// Where a ray meets the water plane z = 0 inside the channel.
    bool ray_intersects_mesh(const Vector3D& origin, const Vector3D& dir, Vector3D& hit, float& s,
                             float& t) override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// Every perturbation set collects its items.
    virtual void collect_perturbations();
    /// The ripples laid into the mesh when they are shown there: the
    /// rectangular stream at the river's time on the built grid.
    virtual void add_mesh_ripples();

private:
    void setDefaultFlowParameters();
    /// The work that follows every complete record of version v.
    void finish_read(int v);
    /// Records before version 7: the river's shaders go into a "Material"
    /// contents of one area over the whole surface.
    void moveShadersToFloraContent();
    /// Keeps the vertices' height range for the drawing's patch boxes.
    void keep_heights_range();
    /// Shows warning id through the module's sink.
    void warn(unsigned id);
    static void RenderingHook(GCallBackReason reason, void* info, void* data);
    /// A software rendering in the port starts or ends: the wave shaders
    /// come in with the first and leave with the last.
    void begin_wave_shaders(const WorldViewPort* port);
    void end_wave_shaders(const WorldViewPort* port);
    static void ObjectCallback(GCallBackReason reason, void* info, void* data);
    static void SplineCallback(GCallBackReason reason, void* info, void* data);
    /// A new shore, step or validity: warnings may be shown again.
    void new_warning_epoch() { ++m_warningEpoch; }
    /// Stores value when it differs and raises the mesh mark.
    template <class T> void change(T& field, T value);

    double m_time = 0.0;
    bool m_useMovieCtrl = true;
    TGPointer<ProjectableBrokenLine3D> m_leftShore;
    CubicSpline m_leftSpline;
    int m_leftForward = 1;
    TGPointer<ProjectableBrokenLine3D> m_rightShore;
    CubicSpline m_rightSpline;
    int m_rightForward = 1;
    int m_splineSegments = 30;
    TGPointer<ZMatrix> m_land;
    TGPointer<Area> m_landArea;
    TGPointer<WorldViewPort> m_projector;
    double m_riverMeshStep = 15.0;
    double m_maxSpeed = 0.8;
    double m_ripplesAmp = 0.1;
    double m_ripplesPeriod = 30.0;
    double m_xWaveLength = 5.0;
    double m_yWaveLength = 4.0;
    double m_ripplesSmoothing = 0.1;
    int m_randomSeed = 2718282;
    int m_levelOfDetails = 10;
    int m_reservedWord = 1;
    int m_invisibleFlag = 0;
    double m_frameRate = 1.0;
    bool m_autoDetails = true;
    bool m_drawInWire = false;
    int m_perturbationsType = 1;
    bool m_shoreChanged = true;
    bool m_meshChanged = true;
    std::unique_ptr<SimpleSpline, GStreamableDestroyer> m_speedProfile;
    int m_cachedNx = 0;
    int m_cachedNy = 0;
    bool m_lastValid = false;
    unsigned m_warningEpoch = 0;
    // The grid size of the mesh last built.
    int m_builtNx = 0;
    int m_builtNy = 0;
    // The height range of the mesh as the rendering hook left it.
    float m_builtZMin = 0.0f;
    float m_builtZMax = 0.0f;
    TGVector<Vector3D> m_leftPoints;
    TGVector<Vector3D> m_rightPoints;
    std::vector<TGPointer<RiverPerturbations>> m_perturbations;
    // The view ports whose software rendering holds the river's wave
    // shaders; the last one to end takes them out.
    std::vector<const WorldViewPort*> m_waveShaderPorts;
};
