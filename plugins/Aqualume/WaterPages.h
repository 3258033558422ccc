// The Fresnel water shader in the property editor: the environment map's
// node extended by the components mixing (with the lighting at shallows
// under it) and the colours and depth. Every change redraws the open
// water preview.
//
// Its editors: `FrenselWaterHandler` (on `EnvironmentMapHandler`, bound to the shader; the map's
// children, then "Components Mixing" on dialog 14371 with "Lighting at Shallows" on 14372 under it,
// and "Colors/Depth" on the application's `WaterColors`), each change redrawing the open water
// preview.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/materials/EnvironmentMapHandlers.h"
#include "app/shader_nodes/WaterShaderPages.h"
#include "gui/dialogs/GNumEdit.h"

class WaterPhotometryShader;

/// Dialog 14371: the weights of the light components, stored as they are.
class ComponentsMixingPage : public PEPage
{
public:
    explicit ComponentsMixingPage(CWnd* parent);

    GDouble m_phong, m_reflection, m_polarization, m_saturation, m_value, m_snell;
    GNumEditCtrl* edit(int id);

    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_phongEdit, m_reflectionEdit, m_polarizationEdit, m_saturationEdit, m_valueEdit,
        m_snellEdit;
};

/// Dialog 14372: the light spots on the bottom and their colour.
class ShallowLightingPage : public PEPage
{
public:
    explicit ShallowLightingPage(CWnd* parent);

    int m_enable = 0;
    RGB_Color m_color;
    GColorButtonCtrl& color_button() { return m_colorButton; }

    void DoDataExchange(CDataExchange* dx) override;

private:
    GCheckBoxCtrl m_enableBox;
    GColorButtonCtrl m_colorButton;
};

class FrenselWaterHandler : public EnvironmentMapHandler
{
public:
    /// Keeps a Fresnel water shader, else none.
    void set_object(GObject* object) override;
    /// The environment map's children, then the mixing and the colours.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// "Preview": renders the preview, opening it when needed.
    void OnPreview();

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

class WaterPhotometryHandler : public AdjustWaterShadersPreviewHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    unsigned get_menu_idr() override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;
    /// The lighting at shallows.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    G_DECLARE_META()
};

class WaterColorsHandler : public AdjustWaterShadersPreviewHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    unsigned get_menu_idr() override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};

class ShallowLightingHandler : public AdjustWaterShadersPreviewHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};
