// The ocean ripples and the caustics in the property editor: one ripples
// page for the function both shaders embed, the caustics' depth page with
// its light list, and the ripples played in the water preview window.
//
// `SharpRipplesHandler` and `CausticsHandler` (on `AdjustWaterShadersPreviewHandler`) sharing
// `OceanRipplesPage` (dialog 111, in the page's units, the azimuth on a `GArrowEdit`) with their
// nine curves (the wave lengths through length dividers, since their tracks are length tracks),
// `CausticsDepthHandler` (the caustics' child node, `CausticsDepthPage`, dialog 112: the light list
// from `LightSource`'s switched-on lights, the water level as a length), and
// `RipplesAnimatedPreview` (a `CAnimatedPreviewPlayer` on the function's own time that gives the
// movie time back however the run ends, a closed window included); `patterna_page_app` shows the
// ripples page beside the water preview and the cracks page on an Xvfb screen
// (`patterna-ripples-page.png`, `patterna-cracks-page.png`), and a rendering of ripples and
// caustics is kept as `patterna-ripples-caustics.png`.
#pragma once

#include "app/controls/ArrowEdit.h"
#include "app/controls/PageControls.h"
#include "app/editor/CAnimatedPreviewPlayer.h"
#include "app/editor/PEPage.h"
#include "app/shader_nodes/WaterShaderPages.h"
#include "gui/dialogs/GNumEdit.h"

class CausticsShader;
class RenderableMesh;
class SharpRipplesFunction;
class SharpRipplesShader;

/// Dialog 111: the ripple function's values in the page's units.
class OceanRipplesPage : public PEPage
{
public:
    explicit OceanRipplesPage(CWnd* parent);

    GDouble m_seed, m_supersampling, m_amplitude, m_sharpness, m_turbulence, m_wave_length_x,
        m_wave_length_y, m_wind_azimuth, m_wind_speed, m_energy, m_spatial_factor, m_timing_factor;
    /// The edit of a control id, or null.
    GNumEditCtrl* edit(unsigned id);

    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_seedEdit, m_supersamplingEdit, m_amplitudeEdit, m_sharpnessEdit,
        m_turbulenceEdit, m_waveLengthXEdit, m_waveLengthYEdit, m_windSpeedEdit, m_energyEdit,
        m_spatialFactorEdit, m_timingFactorEdit;
    GArrowEdit m_azimuthEdit;
};

/// Dialog 112: the light, the water level and depth, refraction and
/// dispersion.
class CausticsDepthPage : public PEPage
{
public:
    explicit CausticsDepthPage(CWnd* parent);

    /// The index of the chosen light in the light list; -1: none.
    int m_light = -1;
    GDouble m_water_level, m_max_depth, m_refraction, m_dispersion;
    GComboBoxCtrl& light_list() { return m_lightList; }
    GNumEditCtrl* edit(unsigned id);

    void DoDataExchange(CDataExchange* dx) override;

private:
    GComboBoxCtrl m_lightList;
    GNumEditCtrl m_waterLevelEdit, m_maxDepthEdit, m_refractionEdit, m_dispersionEdit;
};

/// "Ocean Ripples", with the ripples played in the water preview.
class SharpRipplesHandler : public AdjustWaterShadersPreviewHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The page into the function, then the open preview redrawn.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;
    /// The still preview when none is shown, then the ripples played.
    void OnPePreview();
    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

/// "Caustics": the caustics' ripples, with the depth page below.
class CausticsHandler : public AdjustWaterShadersPreviewHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// "Depth & Dispersion".
class CausticsDepthHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The light at the chosen index of the light list, or none.
    int get_data(PEPage& page) override;
    /// The light list filled from the scene's lights.
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// The depth's curves are not listed.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

/// Plays the ripples in the water preview: the function follows its own
/// time while the preview's time runs, and only the water is drawn. The
/// function follows the movie time again however the run ends.
class RipplesAnimatedPreview : public CAnimatedPreviewPlayer
{
public:
    RipplesAnimatedPreview(RenderableMesh* water, SharpRipplesShader* shader, GProjection* preview);
    bool conditions_valid() override;
    bool initialize() override;
    void run() override;
    void finalize() override;

private:
    /// The function follows the movie time again, when the shader lives.
    void restore_global_time();

    TGPointer<SharpRipplesShader> m_shader;
    TGPointer<RenderableMesh> m_water;
};
