// The terrain's pages: settings (grid size, draw options, lines detail and
// the move of the placement's scale into the grid), skin (the solution's
// evolution and roughness, when the skin is rebuilt, "Make Skin  now") and
// footprints (the objects that press footprints in, which of their heights
// counts and whether earlier footprints are overwritten).
//
// The landscape's settings page (`MeshResolutionPage` on dialog 14040: grid size, draw options,
// lines detail), the move of a landscape's scale into its grid (`ConvertScaleToSize`) the skin page
// (`SkinPage` on dialog 14158: evolution, roughness, rebuild option, "Make Skin now") and the
// footprints page (`FootprintsPage` on dialog 14185: the candidate meshes held weakly, the height
// choice and the overwrite switch, both passing a mixed value through).
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/module/Forward.h"
#include "base/GObject.h"
#include "gui/dialogs/GNumEdit.h"
#include "scene3d/module/Forward.h"

#include <vector>

class BitSet;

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

class FootprintsPage : public PEPage
{
public:
    /// The height choice of objects that disagree, and their overwrite value.
    static constexpr int kMixedHeight = -1, kMixedOverwrite = 2;

    explicit FootprintsPage(CWnd* parent);

    /// 0 "Maximal height", 1 "Minimal height", -1 neither.
    int height_choice = kMixedHeight;
    /// 0 off, 1 on, 2 mixed.
    int overwrite = 0;

    /// One line per object, labelled, in order; line i selected when bit i
    /// is set. The objects are held weakly.
    void fill_list(const G3D_Object_List& objects, const BitSet& selected);
    /// The listed objects in order (null for one destroyed since) and which
    /// lines are selected.
    void get_selection(G3D_Object_List& objects, BitSet& selected);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GRadioButtonCtrl m_maximal, m_minimal;
    GCheckBoxCtrl m_overwrite;
    GListBoxCtrl m_list;
    std::vector<TGPointer<G3D_Object>> m_candidates;
};
