// The water shaders' editing in the property editor: the base of every
// handler whose changes are judged on the water preview window, and the
// colours page of a water body (surface colour, deep colour and the
// thickness at which the deep colour is reached).
//
// The preview window is one for the whole process. preview(false) redraws
// it when it is open and opens none; preview(true) is the "Preview"
// command. Opening the window and its two-pass rendering of the scene and
// the water mesh come with the water-shader node.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/handlers/ShaderHandlers.h"
#include "gui/GNumEdit.h"
#include "image/Colors.h"

class EnvironMapShader;
class GProjection;

class AdjustWaterShadersPreviewHandler : public ShaderEditorHandler
{
public:
    /// The preview window, or null while there is none.
    static GProjection* get_preview_window();
    /// Makes `frame` the preview window (null: none).
    static void set_preview_window(GProjection* frame);

    G_DECLARE_META()

protected:
    /// Renders the preview window again; without one, nothing unless
    /// `force` (which the window's opening will serve).
    void preview(bool force);
};

/// Dialog 14064: the surface and deep colour buttons, the "Deep at" length
/// and the colours' preview area.
class WaterColors : public PEPage
{
public:
    explicit WaterColors(CWnd* parent);

    RGB_Color m_surface, m_deep;
    GDouble m_depth;

    GColorButtonCtrl& surface_button() { return m_surfaceButton; }
    GColorButtonCtrl& deep_button() { return m_deepButton; }
    GNumEditCtrl& depth_edit() { return m_depthEdit; }
    /// Repaints the colours' preview area.
    void repaint_preview();

    void DoDataExchange(CDataExchange* dx) override;

private:
    GColorButtonCtrl m_surfaceButton, m_deepButton;
    GNumEditCtrl m_depthEdit;
};
