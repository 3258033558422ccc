// The fake-shadow editors: the noise shadow shader's page (dialog 220),
// whose whole numbers from -50 to 50 map onto the shader's fields through
// fixed linear and exponential maps, and the shadow opacity shader's
// handler, which is the constant-opacity handler under its own name.
//
// Its editors: `GShadowShaderHandler` (dialog 220: whole numbers -50 to 50 mapped linearly or
// exponentially onto the pattern, cut toward zero on the way back; a frequence that is not above 0
// or not finite shows 50) and `ShadowOpacityHandler` (the constant-opacity page).
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/shader_nodes/OpacityPage.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "base/GObject.h"
#include "gui/dialogs/GNumEdit.h"

class ShadowShader;

/// The conversions between the page's whole numbers and the shader's
/// fields. None of them answers a value that is not a number.
struct ShadowPageMaps
{
    /// The page's range of the pattern parameters.
    static constexpr double kLow = -50.0;
    static constexpr double kHigh = 50.0;

    /// x in [kLow, kHigh] onto [lo, hi], clamped.
    static double lin(double x, double lo, double hi);
    static double inv_lin(double v, double lo, double hi);
    /// x in [kLow, kHigh] onto [lo, hi] evenly in the logarithm (lo taken
    /// as 1 / hi when it is 0).
    static double exp(double x, double lo, double hi);
    static double inv_exp(double v, double lo, double hi);

    /// The page's scale of a frequence: a frequence that is not above 0 or
    /// not finite shows as the end of the range.
    static double scale_of_frequence(double frequence);
    static double frequence_of_scale(double scale);
};

class GShadowShaderPage : public PEPage
{
public:
    explicit GShadowShaderPage(CWnd* parent);

    int m_scale = 0;
    int m_details = 1;
    int m_density = 0;
    int m_shadowness = 0;
    int m_contrast = 0;
    GDouble m_height;
    int m_angle = 0;

    /// The edit of a control id; null for another id.
    GNumEditCtrl* edit(int id);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_scaleEdit, m_detailsEdit, m_densityEdit, m_shadownessEdit, m_contrastEdit,
        m_heightEdit, m_angleEdit;
};

class GShadowShaderHandler : public ShaderEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// 0 when the page is not ours, no shadow shader is edited or the page
    /// refuses a value (nothing reaches the shader then).
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// Keeps the object when it is a shadow shader, else none.
    void set_object(GObject* object) override;
    /// Redraws the parent handler's preview.
    virtual void refresh_preview();

    ShadowShader* shader() const { return m_shader.get(); }

    G_DECLARE_META()

private:
    TGPointer<ShadowShader> m_shader;
};

class ShadowOpacityHandler : public ConstantOpacityEditorHandler
{
public:
    G_DECLARE_META()
};
