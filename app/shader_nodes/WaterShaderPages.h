// The water shaders' editing in the property editor: the base of every
// handler whose changes are judged on the water preview window, the
// colours page of a water body (surface colour, deep colour and the
// thickness at which the deep colour is reached, over a live gradient),
// the refraction page with its table of known materials, the ripples page
// and the animated previews of the ripples and of wind-blown grass.
//
// The water preview is one window of 240 x 180 pixels for the whole
// process. It renders the mesh that carries the water, found from the
// handler's place in the tree (the mesh of the first line on a mesh among
// its parents), over a picture of the rest of the scene, from a camera
// above the mesh. The rest of the scene is rendered again only when the
// preview's camera moved since the last preview; otherwise the mesh alone
// is drawn over the stored background. preview(false) redraws an open
// window and opens none; preview(true) is the "Preview" command.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/CAnimatedPreviewPlayer.h"
#include "app/editor/PEPage.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "gui/dialogs/GNumEdit.h"
#include "image/Colors.h"
#include "math/ViewportRecords.h"
#include "scene3d/module/Forward.h"

class GColorButton;

class AdjustWaterShadersPreviewHandler : public ShaderEditorHandler
{
public:
    /// The preview window's size in pixels.
    static constexpr int kPreviewWidth = 240, kPreviewHeight = 180;
    /// Cameras closer than this are the same camera.
    static constexpr double kSameCamera = 1e-6;

    /// The camera of a newly opened preview window: above the previewed
    /// mesh (which must be set), looking at its centre.
    virtual CameraParameters_Info adjust_preview();
    /// The preview window, or null while there is none.
    static GProjection* get_preview_window();
    /// Makes `frame` the preview window (null: none).
    static void set_preview_window(GProjection* frame);
    /// The camera of the last preview.
    static const CameraParameters_Info& last_camera();

    /// The mesh that get_water_shader found last, or null.
    RenderableMesh* previewed_mesh() const { return m_mesh; }

    G_DECLARE_META()

protected:
    /// Renders the preview; without a window, nothing unless `force`,
    /// which opens one.
    void preview(bool force);
    /// The environment-map shader of the water mesh's last area that has
    /// one (areas, their contents and the materials' shaders searched from
    /// the last); the mesh is kept, null as well.
    EnvironMapShader* get_water_shader();
    /// The water shader's maps from the preview's camera.
    void prepare_env_map();
    /// The camera differs from the last one by more than kSameCamera.
    static bool diff_cameras(const CameraParameters_Info& camera);

private:
    RenderableMesh* m_mesh = nullptr;
};

/// A static control painting a vertical gradient from the colour of its
/// top button to that of its bottom button.
class GradientRectangle : public CStatic
{
    DECLARE_MESSAGE_MAP()
public:
    GradientRectangle(GColorButton* top, GColorButton* bottom);
    void set_top_color(GColorButton* top) { m_top = top; }
    void set_bottom_color(GColorButton* bottom) { m_bottom = bottom; }
    /// The colour of row `row` of `height` rows; a single row is the top's.
    RGB_Color color_at(int row, int height) const;
    void OnPaint();

private:
    GColorButton* m_top;
    GColorButton* m_bottom;
};

/// Dialog 14064: the surface and deep colour buttons, the "Deep at" length
/// and the gradient between the two colours.
class WaterColors : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit WaterColors(CWnd* parent);

    RGB_Color m_surface, m_deep;
    GDouble m_depth;

    GColorButtonCtrl& surface_button() { return m_surfaceButton; }
    GColorButtonCtrl& deep_button() { return m_deepButton; }
    GNumEditCtrl& depth_edit() { return m_depthEdit; }
    GradientRectangle& gradient() { return m_gradient; }
    /// Repaints the gradient.
    void repaint_preview();
    void OnWaterDeepColor() { repaint_preview(); }
    void OnWaterSurfaceColor() { repaint_preview(); }

    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_depthEdit;
    GradientRectangle m_gradient;
    GColorButtonCtrl m_surfaceButton, m_deepButton;
};

/// Dialog 14090: the refraction coefficient and the reflection intensity,
/// 0 to 10, and "Samples" for the table of known materials.
class WaterRefraction : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit WaterRefraction(CWnd* parent);

    GDouble m_intensity, m_refraction;
    GNumEditCtrl& refraction_edit() { return m_refractionEdit; }
    GNumEditCtrl& intensity_edit() { return m_intensityEdit; }

    /// The table's choice into the refraction edit, as a typed entry.
    void OnRefractionLibrary();
    /// Runs the table; the chosen index (-1: none or cancelled). Tests
    /// put their own choice here.
    using ExampleChooser = int (*)(CWnd* parent);
    static ExampleChooser SetExampleChooser(ExampleChooser chooser);
    /// The refraction of each material of the table.
    static const float kExamples[7];

    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_refractionEdit, m_intensityEdit;
    GBitmapStretcher m_picture;
    bool m_bound = false;
};

/// Dialog 14065: the known materials and their refraction.
class RefractionExamples : public CDialog
{
public:
    explicit RefractionExamples(CWnd* parent);
    int m_index = -1;
    void DoDataExchange(CDataExchange* dx) override;

private:
    CListBox m_list;
    bool m_filled = false;
};

/// Dialog 14044: period, wave length, amplitude, sources, seed and
/// supersampling over the picture that names them.
class RipplesPage : public PEPage
{
public:
    explicit RipplesPage(CWnd* parent);

    GDouble m_seed, m_amplitude, m_length, m_period;
    UINT m_sources = 0;
    int m_supersampling = 0;

    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_periodEdit, m_lengthEdit, m_amplitudeEdit, m_sourcesEdit, m_seedEdit,
        m_supersamplingEdit;
    GBitmapStretcher m_picture;
    bool m_bound = false;
};

/// "Colors": the colours page of the water node.
class WaterColorHandler : public AdjustWaterShadersPreviewHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    unsigned get_menu_idr() override;
    /// The colours and depth, then the open preview redrawn.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// "Surface " and "Deep " each in red, green and blue, "Water Depth".
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

/// "Refraction": the refraction page of the water node.
class WaterRefractionHandler : public AdjustWaterShadersPreviewHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    unsigned get_menu_idr() override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// "Refraction" and "Reflection", 0 to 10.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

/// "Ripples": the ripples shader, with its animated preview.
class RipplesEditorHandler : public AdjustWaterShadersPreviewHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// A period of frames is stored as a velocity (15 / period), the wave
    /// length in thousandths, the amplitude in ten-thousandths, the seed
    /// truncated towards zero; then the open preview redrawn.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// "Amplitude" and "Wave Length" in the page's units.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;
    /// The still preview when none is shown, then the ripples played.
    void OnPePreview();
    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

/// Plays the ripples in the water preview: the shader's own time is off
/// while the preview time runs, and only the water is drawn.
class RipplesPreviewPlayer : public CAnimatedPreviewPlayer
{
public:
    RipplesPreviewPlayer(RenderableMesh* water, RipplesShader* shader, GProjection* preview);
    bool conditions_valid() override;
    bool initialize() override;
    void finalize() override;

private:
    TGPointer<RipplesShader> m_shader;
    TGPointer<RenderableMesh> m_water;
};

/// Plays a wind in the grass: its global time is off while its local time
/// runs. The wind belongs to `owner` (the preview's own copy of the grass)
/// and is used only while the owner lives.
class BlowingGrassPreviewPlayer : public CAnimatedPreviewPlayer
{
public:
    BlowingGrassPreviewPlayer(GObject* owner, WindInTheGrass* wind, GProjection* preview);
    bool conditions_valid() override;
    bool initialize() override;
    void finalize() override;
    const WindInTheGrass* wind() const { return m_wind; }

private:
    /// The wind while its owner lives, else null.
    WindInTheGrass* live_wind() const { return m_owner.get() ? m_wind : nullptr; }

    TGPointer<GObject> m_owner;
    WindInTheGrass* m_wind;
};
