// The constant-opacity page: the opacity in percent, a ramp from opaque
// (left) to transparent (right) that a click on it sets the opacity from,
// as one undoable step, and a sample of the checker board seen through
// the current opacity.
#pragma once

#include "app/controls/ControlCommands.h"
#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "gui/dialogs/GPixelMapView.h"
#include "image/Colors.h"
#include "scene3d/module/Forward.h"

#include <memory>

class PixelMap;

/// The pictures every opacity page shows, made on the first page shown
/// and kept until exit: a white checker board with black cells, the ramp
/// (the board faded to the ramp colour from left to right) and the sample
/// (the board mixed with the ramp colour by the current opacity).
class OpacityRamp
{
public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 32;
    static constexpr int kCellWidth = 16;
    static constexpr int kCellHeight = 4;

    static OpacityRamp& Get();
    /// The colour the ramp fades to: white.
    static GFColor& RampColor();

    PixelMap& checker_board();
    PixelMap& ramp();
    PixelMap& sample();
    /// The sample for `opacity` (0 to 1): board x opacity + ramp colour x
    /// (1 - opacity), per component.
    void compute_sample(double opacity);

private:
    void build();
    std::unique_ptr<PixelMap> m_checker, m_ramp, m_sample;
};

/// Dialog 14062.
class ConstantOpacityPEPage : public PEPage
{
    DECLARE_DYNAMIC(ConstantOpacityPEPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit ConstantOpacityPEPage(CWnd* parent);
    ~ConstantOpacityPEPage() override;

    /// The opacity in percent (validated to 0 to 100 when saved).
    double opacity = 0.0;

    GPixelMapView& ramp_view() { return m_ramp; }
    GPixelMapView& sample_view() { return m_sample; }

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// A click on the ramp sets the opacity of the clicked column (left
    /// edge 100, right edge 0) by a ConstOpacityCtrlCommand; elsewhere the
    /// page's own handling.
    void OnLButtonDown(UINT flags, CPoint point);

private:
    GNumEditCtrl m_edit;
    GPixelMapView m_ramp, m_sample;
    bool m_bound = false;
    bool m_exchanging = false;
};

/// An opacity set from the ramp: put into the opacity edit and read by the
/// handler, so that undo and redo go the way every page edit goes.
class ConstOpacityCtrlCommand : public GeneralControlCommand
{
public:
    ConstOpacityCtrlCommand();
    ConstOpacityCtrlCommand(const ConstOpacityCtrlCommand& other);
    ConstOpacityCtrlCommand& operator=(const ConstOpacityCtrlCommand& other);

    void set_curr_opacity(float v) { m_curr = v; }
    void set_prev_opacity(float v) { m_prev = v; }
    float get_prev_opacity() const { return m_prev; }

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    /// The page found again, `v` in the opacity edit, the handler's
    /// get_data, the page refreshed; false when any step fails.
    bool set_opacity(float v);

private:
    static constexpr float kUnset = 100.0f;
    float m_curr = kUnset;
    float m_prev = kUnset;
};

class ConstantOpacityEditorHandler : public ShaderEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// Opacity = page value x 0.01; 0 when the page or object is not ours
    /// or the value is refused.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// "Opacity": shown in percent, 0 to 100.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()

private:
    ConstantOpacityShader* shader() const;
};
