// The terrain's pages: settings (grid size, draw options, lines detail and
// the move of the placement's scale into the grid) and skin (the solution's
// evolution and roughness, when the skin is rebuilt, "Make Skin  now").
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "gui/GNumEdit.h"

class GEditorHandler;
class ZMatrix;

/// Carries the scale of the terrain's local matrix into its grid spacing
/// and heights, leaving a local matrix of scale 1; every vertex and child
/// stays where it was in the parent's space.
void ConvertScaleToSize(ZMatrix& terrain);

class MeshResolutionPage : public PEPage
{
public:
    /// The nine grid sizes, 32 to 8192 cells per side.
    static constexpr int kSizes = 9;

    explicit MeshResolutionPage(CWnd* parent);

    /// The terrain "Convert Scale to Size" works on (not owned).
    ZMatrix* terrain = nullptr;
    GDouble lines_detail;
    /// The grid size, -1 when none applies.
    int radio_index = -1;
    int cast_shadow = 0, invisible = 0, shielding = 0, auto_details = 0, levels_of_detail = 0;

    /// Shows the button the template hides.
    void show_convert();
    GCheckBoxCtrl& shielding_box() { return m_shielding; }
    /// The nine size buttons on or off together.
    void enable_sizes(bool on);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnAuto();
    void OnLevelsOfDetail();
    void OnConvert();
    DECLARE_MESSAGE_MAP()

private:
    GCheckBoxCtrl m_auto, m_shielding, m_invisible, m_castShadow, m_lod;
    GRadioButtonCtrl m_sizes[kSizes];
    CButton m_convert;
    GNumEditCtrl m_linesDetail;
};

class SkinPage : public PEPage
{
public:
    /// The handler that applies the page before "Make Skin  now" (not
    /// owned).
    SkinPage(GEditorHandler* handler, CWnd* parent);

    /// Ten times the scale time, a hundred times the dispersion.
    GDouble evolution, roughness;
    /// The rebuild option, -1 when none applies.
    int radio_index = -1;

    void enable_make_now(bool on);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnRebuildOption();
    void OnMakeNow();
    DECLARE_MESSAGE_MAP()

private:
    GRadioButtonCtrl m_never, m_smart, m_request;
    GNumEditCtrl m_roughness, m_evolution;
    CButton m_makeNow;
    GEditorHandler* m_handler;
};
