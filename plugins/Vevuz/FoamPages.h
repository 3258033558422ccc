// The pages of the two foam shaders: the foam of the first version with its
// shore bands, colour mixing and placing conditions, and the current foam
// with its pattern style, whose sub-nodes follow the style, and a preview
// aimed at the foam's area.
#pragma once

#include "plugins/Vevuz/RiverPages.h"

#include "app/shader_nodes/ShaderHandlers.h"

/// Dialog 14373: the shore bands and the colour mixing of the old foam.
class FoamOnRiverPage : public PEPage
{
public:
    explicit FoamOnRiverPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;

    int enabled = 0;
    GDouble left, right, mixing;

private:
    GCheckBoxCtrl m_enabled;
    GNumEditCtrl m_left, m_right, m_mixing;
};

/// Dialog 14375: the foam's pattern style.
class FoamPatternStylePage : public PEPage
{
public:
    explicit FoamPatternStylePage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;

    int style = -1;
    int additional = 0;

private:
    GRadioButtonCtrl m_texture, m_noise;
    GCheckBoxCtrl m_additional;
};

/// "Foam Old Version": the shore bands, then its placing conditions,
/// photometry, gradient and noise.
class FoamEditorHandler : public ShaderEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;

    G_DECLARE_META()
};

/// "Placing Conditions" of the old foam, in degrees on the page.
class FoamPlacingConditionsHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};

/// "Foam": the pattern style; the noise style has a gradient, a noise and
/// a colour under it, the texture style a texture; both a photometry.
class FoamShaderHandler : public ShaderEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// The preview looks straight at the foam's area, showing only the
    /// object the area lies on.
    void OnShowPreview();

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};
