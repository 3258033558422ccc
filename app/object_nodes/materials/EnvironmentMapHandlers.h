// The editors of an environment (mirror) map shader: the map settings
// (when the map is made, from which buffer, at what quality; loading and
// saving it), with the shader's Phong photometry and the objects left out
// of the map as its child nodes. The water handlers derive from the map
// handler.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/module/Forward.h"
#include "app/shader_nodes/PhotometryHandlers.h"
#include "app/shader_nodes/WaterShaderPages.h"
#include "scene3d/module/Forward.h"

/// Dialog 14066.
class EnvironmentMapPEPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    EnvironmentMapPEPage(EnvironMapShader* shader, CWnd* parent);

    int m_generate = -1;
    int m_size = 256;
    double m_quality = 0.0;
    int m_buffer_kind = 0;

    void DoDataExchange(CDataExchange* dx) override;
    /// "Load Map": the shader asks for a file; "Save Map" is enabled when
    /// the load succeeded, and the generate mode shows the shader's.
    void OnLoadMap();
    void OnSaveMap();

private:
    GRadioButtonCtrl m_never, m_firstFrame, m_everyFrame;
    GRadioButtonCtrl m_depthBuffer, m_coverage, m_coverageAntialiased;
    GNumEditCtrl m_qualityEdit;
    CButton m_save;
    EnvironMapShader* m_shader;
};

class EnvironmentMapHandler : public AdjustWaterShadersPreviewHandler
{
public:
    EnvironmentMapHandler();
    ~EnvironmentMapHandler() override;

    PEPage* get_editor(CWnd* parent) override;
    unsigned get_menu_idr() override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// Keeps an environment map shader (else none) and hands the object
    /// to both children.
    void set_object(GObject* object) override;
    /// The photometry child, then the excluded objects, each made afresh.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    EnvironMapShader* shader() const;

    G_DECLARE_META()
};

/// Dialog 14008 with the power accepted up to 10000.
class PhongPhotometryPEPage : public PhotometryPEPage
{
public:
    explicit PhongPhotometryPEPage(CWnd* parent);
    static constexpr double kMostPower = 10000.0;
};

class EnvironmentPhotometryHandler : public AdjustWaterShadersPreviewHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    unsigned get_menu_idr() override;
    /// The factors, then the open water preview redrawn.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// "Ambient ", "Diffuse ", "Specular " from 0 to 1, "Power" to 10000.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    /// Only an environment map shader is taken; another object leaves the
    /// handler as it was.
    void set_object(GObject* object) override;

    G_DECLARE_META()
};
