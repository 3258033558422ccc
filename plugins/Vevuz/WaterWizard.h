// The water wizards: a few steps in a small frame window that build a whole
// water scene (landscape, water body, sky, camera and the water's look)
// while a preview window shows the result. GeneralWaterWizard holds what the
// three share: the run and its steps, the landscape, sky and camera found or
// created by class name, the water-surface values as coefficients in [0, 1]
// and the replacement of out-of-date water and ripple shaders. Each wizard
// is one object for the module's life (StartWaterWizardCommand owns them);
// a run starts when a water object is handed over and `initialize` runs, and
// ends through `finish`. Every edit is an undoable command.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "base/CallBack.h"
#include "base/GObject.h"
#include "gui/GIdler.h"
#include "image/Colors.h"
#include "math/Vector3D.h"

class Camera;
class CWnd;
class G3D_Object;
class GDialog;
class GeneralWaterWizard;
class GProjection;
class ProjectableBrokenLine3D;
class RenderableMesh;
class RiverSurface;
class Shader;
class SharpRipplesShader;
class SurfOnSea;
class WaterPhotometryShader;
class WaterWizardFrame;
class WaterWizardPage;
class ZMatrix;

/// A colour into the three floats of a snapshot.
inline void StoreColor(const RGB_Color& color, float (&out)[3])
{
    const GFColor c(color);
    out[0] = c.red;
    out[1] = c.green;
    out[2] = c.blue;
}

/// What the water-surface step edits, as a plain value.
struct WaterParameters
{
    double level = 0;
    double ripple_amplitude = 0;
    /// A river's own wave lengths; a thousand times a ripple shader's.
    double wave_length_x = 0, wave_length_y = 0;
    double reflection_coeff = 0, phong_coeff = 0, depth = 0;
    double ambient = 0, diffuse = 0, specular = 0, power = 0;
    float surface_color[3] = {0, 0, 0};

    /// All zero without a wizard or water; the shader's values stay zero
    /// without a water shader, the ripples' without ripples.
    void read(GeneralWaterWizard* wizard);
    /// False without a water shader.
    bool write(GeneralWaterWizard& wizard) const;
};

/// One water-surface value changed: the water, its ripples and its shader.
class FlowParametersCommand : public GeneralCommand
{
public:
    /// Both snapshots read from the wizard's water now.
    explicit FlowParametersCommand(GeneralWaterWizard* wizard = nullptr);
    ~FlowParametersCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    TGPointer<RenderableMesh> water;
    GeneralWaterWizard* wizard = nullptr;
    WaterParameters before;
    WaterParameters after;

    APP_ACTION_FRAME()

private:
    bool write(const WaterParameters& values, bool refresh);
};

class GeneralWaterWizard : public GObject, public GIdler
{
public:
    /// Heights and depths as coefficients: 5 depth / land radius.
    static constexpr double kDepthScale = 5;
    static constexpr double kNoLandRadius = 1000;
    static constexpr double kDefaultCameraHeight = 0.1;
    /// The frame window's place on the main frame.
    static constexpr int kFrameX = 300, kFrameY = 200, kFrameExtraHeight = 25;
    /// Where a step page sits inside the frame.
    static constexpr int kPageX = 6, kPageY = 4;
    /// The window message by which a view port renders.
    static constexpr unsigned kRenderMessage = 1026;

    GeneralWaterWizard();
    ~GeneralWaterWizard() override;
    GeneralWaterWizard(const GeneralWaterWizard&) = delete;
    GeneralWaterWizard& operator=(const GeneralWaterWizard&) = delete;

    // The run.
    virtual void initialize();
    virtual void finish();
    virtual void next_step();
    virtual void previous_step();
    virtual void update_curr_page() {}
    virtual bool valid() { return false; }
    virtual void animated_preview() {}
    virtual void top_preview(bool) {}
    virtual void enable_buttons() = 0;
    virtual void display_curr_page() = 0;
    virtual bool optimal_camera_pos(Vector3D& eye, Vector3D& target) = 0;
    void idle() override;

    RenderableMesh* get_water() const;
    virtual void set_water(RenderableMesh* water);
    bool get_created_anew() const { return m_createdAnew; }
    void set_created_anew(bool on) { m_createdAnew = on; }
    int get_step() const { return m_step; }
    /// The frame while a run shows it.
    WaterWizardFrame* get_frame() const { return m_frame; }
    GDialog* get_page() const { return m_page; }
    /// A page of the current step is being filled from the objects.
    bool filling() const { return m_filling; }

    // The landscape.
    bool check_land();
    void create_land();
    void build_land_surface();
    ZMatrix* get_land() const;
    /// Half the horizontal diagonal of the landscape; 1000 without one.
    double land_radius() const;

    // The sky.
    bool check_sky();
    void create_sky();
    G3D_Object* get_sky() const;

    // The camera.
    bool check_camera();
    void create_camera(bool create);
    /// `set_height`: a camera just made goes to the default height.
    virtual void set_camera(Camera* camera, bool set_height);
    Camera* get_camera() const;
    double get_camera_height();
    /// Into `macro` when given, else as a step of its own.
    void set_camera_height(double coeff, GeneralCommand* macro);
    void set_camera_pos();
    void set_camera_changed(bool on) { m_cameraChanged = on; }

    // The water surface, each value in [0, 1].
    double get_height_above_surface_coeff();
    void set_height_above_surface_coeff(double coeff);
    double get_wave_amplitude_coeff();
    void set_wave_amplitude_coeff(double coeff);
    double get_x_wave_len_coeff();
    void set_x_wave_len_coeff(double coeff);
    double get_y_wave_len_coeff();
    void set_y_wave_len_coeff(double coeff);
    double get_ambient();
    void set_ambient(double value);
    double get_diffuse();
    void set_diffuse(double value);
    double get_specular();
    void set_specular(double value);
    double get_power();
    void set_power(double value);
    double get_phong_coeff();
    void set_phong_coeff(double value);
    double get_reflection_coeff();
    void set_reflection_coeff(double value);
    double get_opacity_coeff();
    void set_opacity_coeff(double value);
    RGB_Color get_surface_color();
    void set_surface_color(const RGB_Color& color);

    // The shaders on the water's areas, made or replaced when missing.
    WaterPhotometryShader* get_water_shader();
    SharpRipplesShader* get_ripples_shader();

    // The preview.
    virtual void preview(bool all);
    void prepare_env_map();
    static GProjection* get_preview_window();
    static void close_preview_window();
    /// Closes a frame window: at once on its own thread, else by a posted
    /// close.
    static void close_window(GProjection* frame);

    /// 0.2 land radius times the coefficient, and back.
    double coeff2depth(double coeff) const;
    double depth2coeff(double depth) const;

    G_DECLARE_META()

protected:
    void fast_finish();
    void destroy_water();
    /// A running wizard's windows go before the code that handles them.
    void end_for_good();
    /// The frame's texts: caption and the two step buttons (string ids).
    void show_page(GDialog* page, unsigned caption, unsigned back, unsigned next);
    /// The shared steps' pages shown and filled: sky and camera, and the
    /// water surface with "Next" reading `next` (a string id).
    void show_sky_and_camera_page();
    void show_water_surface_page(unsigned next);
    /// The page of the current step is being filled (set_data-like).
    void set_filling(bool on) { m_filling = on; }
    /// The value of a water-surface setter through one command.
    template <class Change> void change_water(Change change, bool needs_shader);
    /// The water-surface page shows the wizard's values.
    void fill_surface_page();
    void enable_frame(bool animation, bool next, bool back = true);
    /// One step forward (+1) or back (-1): the run ends once its water is
    /// gone or past either end; a landscape page is passed over while the
    /// scene has a landscape; the sky is looked for on `sky_step`.
    void move_step(int delta, int last_step, int sky_step, bool skip_land);
    /// The sky-and-camera step's controls; whether "Next" may go on.
    bool enable_sky_and_camera();
    /// Enables or disables the control `id` of a page (none without one).
    static void EnableItem(CWnd* page, int id, bool on);
    /// A light source is in the scene; otherwise the warning, and false.
    static bool light_found();
    /// Where the first light shines at the point, as a unit vector.
    static Vector3D light_direction(const Vector3D& at);

    Shader* get_shader(int kind);
    Shader* replace(Shader* old, Shader* collection, int kind);

    int m_step = 0;
    TGPointer<RenderableMesh> m_water;
    bool m_createdAnew = false;
    TGPointer<ZMatrix> m_land;
    TGPointer<G3D_Object> m_sky;
    TGPointer<Camera> m_camera;
    bool m_cameraChanged = false;
    WaterWizardFrame* m_frame = nullptr;
    GDialog* m_page = nullptr;
    bool m_finished = false;
    uint16_t m_savedGenerate = 0;
    bool m_filling = false;

private:
    void hook_camera(bool on);
    static void CameraChanged(GCallBackReason reason, void* info, void* data);

    bool m_cameraHooked = false;
};

/// The river wizard: shores, a bottom line and its depth, sky and camera,
/// the water's look.
class RiverCreationWizard : public GeneralWaterWizard
{
public:
    /// The steps the river and the sea share: the landscape, the water's
    /// lines, the sky and camera, the water's look.
    static constexpr int kLandStep = 0, kLinesStep = 1, kSkyStep = 2, kSurfaceStep = 3;
    static constexpr int kLastStep = kSurfaceStep;
    static constexpr double kDefaultLineDepth = 0.3;
    static constexpr int kAutoLinePoints = 16;

    RiverCreationWizard();
    ~RiverCreationWizard() override;

    void initialize() override;
    void next_step() override;
    void previous_step() override;
    void update_curr_page() override;
    bool valid() override;
    void animated_preview() override;
    void enable_buttons() override;
    void display_curr_page() override;
    bool optimal_camera_pos(Vector3D& eye, Vector3D& target) override;

    void clear_shores();
    void reverse_flow();
    void assign_left_shore(bool create);
    void assign_right_shore(bool create);
    void assign_bottom_line(bool create);
    /// `set_depth`: a line just made goes to the default depth.
    virtual void set_bottom_line(ProjectableBrokenLine3D* line, bool set_depth);
    ProjectableBrokenLine3D* get_bottom_line() const;
    void auto_bottom_line();
    double get_line_depth();
    void set_line_depth(double coeff);

    G_DECLARE_META()

protected:
    RiverSurface* river() const;
    void assign_shore(int side, bool create);
    /// The step after which the run ends (the sea has more).
    virtual int last_step() const { return kLastStep; }
    // What differs on the shared steps: the page of the water's lines and
    // its caption (a string id), the pages from the water's look on, the
    // values of a page of the wizard's own and its controls (whether
    // "Next" may go on).
    virtual GDialog* make_lines_page(CWnd* frame);
    virtual unsigned lines_caption() const;
    virtual void show_later_step();
    virtual void fill_own_page(WaterWizardPage& page);
    virtual bool enable_own_page(CWnd* page);
    /// The river's own time played in the preview window; with `frames`,
    /// for that many frames, its mesh rebuilt for each.
    void play(int frames);

private:
    TGPointer<ProjectableBrokenLine3D> m_bottomLine;
};

/// The lake wizard: a flat water surface in the hollows of a landscape,
/// default skeletons that dig a hollow into a flat one, a top view and the
/// ripples played in the preview.
class LakeCreationWizard : public GeneralWaterWizard
{
public:
    static constexpr int kLastStep = 2, kSkyStep = 1;
    /// A landscape whose box is at most this high is flat.
    static constexpr double kFlatHeight = 10;
    static constexpr long kSkeletonSeed = 20000225;

    LakeCreationWizard();
    ~LakeCreationWizard() override;

    void initialize() override;
    void finish() override;
    void next_step() override;
    void previous_step() override;
    void update_curr_page() override;
    bool valid() override;
    void animated_preview() override;
    void top_preview(bool all) override;
    void enable_buttons() override;
    void display_curr_page() override;
    bool optimal_camera_pos(Vector3D& eye, Vector3D& target) override;

    void create_default_skeletons();
    static void close_top_preview_wnd();
    static GProjection* get_top_preview_window();
    void set_land_changed() { m_landChanged = true; }
    /// The landscape's box is higher than flat.
    bool land_has_relief() const;

    G_DECLARE_META()

protected:
    /// The lowest point of the landscape (the mean grid place of several).
    Vector3D default_target_pos();

private:
    void hook_scene(bool on);
    static void SceneObjectChanged(GCallBackReason reason, void* info, void* data);

    bool m_landChanged = false;
    bool m_sceneHooked = false;
};

/// The sea wizard ("Ocean"): a river surface without flow between a near
/// shore and a far shore drawn as a wide arc, a sea bed carved into the
/// landscape, and surf. It shares the river wizard's shore operations,
/// `valid` and `previous_step`.
class SeaCreationWizard : public RiverCreationWizard
{
public:
    static constexpr int kLastStep = 4;
    static constexpr double kDefaultSeaDepth = 0.1;
    static constexpr int kArcPoints = 16;
    /// The animated preview of the surf stops after this many frames.
    static constexpr int kPreviewFrames = 100;

    SeaCreationWizard();
    ~SeaCreationWizard() override;

    void initialize() override;
    void animated_preview() override;
    void display_curr_page() override;
    bool optimal_camera_pos(Vector3D& eye, Vector3D& target) override;

    void automatic_far_shore();
    void create_sea_bed(bool create);
    void set_sea_depth_coeff(double coeff);
    double get_sea_depth_coeff() const { return 2 * m_seaDepth; }
    bool get_enable_auto_bed() const { return m_enableAutoBed; }
    void set_enable_auto_bed(bool on) { m_enableAutoBed = on; }
    void add_surf_modifier();

    // The surf, each value in [0, 1] (not clamped when read).
    double get_wave_amp_coeff();
    void set_wave_amp_coeff(double c);
    double get_wave_len_coeff();
    void set_wave_len_coeff(double c);
    double get_wave_period_coeff();
    void set_wave_period_coeff(double c);
    double get_wave_angle_coeff();
    void set_wave_angle_coeff(double c);
    double get_wave_decay_coeff();
    void set_wave_decay_coeff(double c);
    double get_front_width_coeff();
    void set_front_width_coeff(double c);
    double get_quiet_width_coeff();
    void set_quiet_width_coeff(double c);
    double get_particle_size_coeff();
    void set_particle_size_coeff(double c);
    double get_particle_dens_coeff();
    void set_particle_dens_coeff(double c);
    double get_particle_gravity_coeff();
    void set_particle_gravity_coeff(double c);
    double get_particle_lifetime_coeff();
    void set_particle_lifetime_coeff(double c);
    double get_particle_ops_coeff();
    void set_particle_ops_coeff(double c);
    RGB_Color get_particle_color();
    void set_particle_color(const RGB_Color& color);

    G_DECLARE_META()

protected:
    int last_step() const override { return kLastStep; }
    GDialog* make_lines_page(CWnd* frame) override;
    unsigned lines_caption() const override;
    void show_later_step() override;
    void fill_own_page(WaterWizardPage& page) override;
    bool enable_own_page(CWnd* page) override;
    SurfOnSea* get_surf();
    /// The centre of the circle through the near shore's ends and its mean.
    Vector3D focus_pos();

private:
    template <class Change> void change_surf(Change change);

    double m_seaDepth = kDefaultSeaDepth;
    bool m_enableAutoBed = true;
    /// The step whose page was shown last; -1 before the first.
    int m_shownStep = -1;
};
