// The shadow nodes of a light in the property editor, by its kind:
//
//   spot         GShadowCommonHandler (its first map), GShadowColorHandler
//   point        GOmniShadowHandler (every map at once), and under it
//                GOmniShadowExcludeObjectsHandler and GShadowColorHandler
//   parallel, 3  GShadowCommonOptionsHandler, and under it a
//                GShadowCommonHandler per map and GShadowColorHandler
//
// Every map node has the map's excluded objects below it. Maps are added
// and deleted from the options node and its map nodes as undo steps; a
// light keeps at least one map. "Disable all " switches every map off
// while any is on, else every map on, as one undo step.
//
// - spot (2) — the first map (`GShadowCommonHandler` made with 0: menu 14054, Add greyed) with its
//   "Excluded Objects", then "Shadow Color" (`GShadowColorHandler`); .; point (0);
//   `GOmniShadowHandler` (every map at once, the lock greyed; its switch turns every map), with
//   `GOmniShadowExcludeObjectsHandler` (the first map's list, given to every map) and "Shadow
//   Color" below it; .; parallel (1), 3; `GShadowCommonOptionsHandler` ("Choose by resolution",
//   greyed below two maps; menu 14353: "Disable all " turns every map off while any is on, else
//   every map on, one `GeneralCommand` of `TurnoffHandlerCommand`s for the maps that change; Add),
//   with a `GShadowCommonHandler` per map (menu 14057; Delete greyed on the last map; a map added
//   here is named from the light's label and the new count) and "Shadow Color" below it; .; every
//   kind; then the base's nodes (the external modifiers); .
//
// A map page (`CShadowParametersDialog`, 14156) takes range 0.5 to 10, bias 0.001 to 100 and size
// 10 to 4096; its button lends the map to the current view port of the main window's panes
// (`AttachWVPToObjectCommand`). `OmniShadowDialog` (15004) is kept as a page class that no handler
// shows.
#pragma once

#include "app/controls/PageControls.h"
#include "app/controls/TablePages.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/shader_nodes/TableObjectHandler.h"
#include "scene3d/module/Forward.h"

/// Dialog 14156: how one map (or every map of a point light) is made.
class CShadowParametersDialog : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CShadowParametersDialog(CWnd* parent);

    /// The map attached to the current view port by "Shadow View in
    /// Current Viewport", as an undo step; nothing for a point light's page
    /// or a view port outside the main window's panes, locked or disabled.
    void OnShadowViewInCurrViewport();

    CButton m_view;
    GCheckBoxCtrl m_lockCheck;
    GNumEditCtrl m_rangeEdit;
    GNumEditCtrl m_biasEdit;
    GRadioButtonCtrl m_never, m_firstFrame, m_everyFrame;
    GCheckBoxCtrl m_aBufferCheck;
    GNumEditCtrl m_sizeEdit;
    GDouble size = 0;
    int generate = 0;
    int a_buffer = 0;
    GDouble bias = 0;
    GDouble range = 0;
    int lock = 0;
    /// Not owned; none for a point light's page.
    ShadowMap* shadow_map = nullptr;

protected:
    CShadowParametersDialog(unsigned dialogId, CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
};

/// Dialog 15004: generation, size (10 to 4096) and the A-buffer only.
class OmniShadowDialog : public CShadowParametersDialog
{
public:
    explicit OmniShadowDialog(CWnd* parent);

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

/// Dialog 14729: the shadow's intensity (0 to 1000), opacity (0 to 1) and
/// colour.
MRV_DECLARE_TABLE_PAGE(CShadowColorDialog)

class GShadowCommonOptionsHandler : public GEditorHandler
{
public:
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// "Choose by resolution", greyed below two maps.
    void set_data(PEPage& page) override;
    int get_data(PEPage& page) override;
    /// A map node per map, then the shadow colour when there is a map.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// 14353.
    unsigned get_menu_idr() override;

    void OnDisableAll();
    void OnUpdateDisableAll(CCmdUI* ui);
    /// A new map for the light, perspective unless the light is parallel.
    void OnPeInsert();
    void OnUpdateAlways(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

class GShadowCommonHandler : public GEditorHandler
{
public:
    /// `underOptions` 0: the single map of a spot light; 1: a map node of
    /// the options node (and a handler built by class name).
    explicit GShadowCommonHandler(int underOptions = 1);

    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    int get_data(PEPage& page) override;
    /// The map's excluded objects.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// 14115 alone, 14054 for a light's only map, else 14057.
    unsigned get_menu_idr() override;
    /// Flips the map's use (1 asks); 1 when it is off.
    int turn_off(int mode) override;
    /// The map's name, then the on/off mark.
    void modify_caption(CString& caption) override;

    void OnPeInsert();
    void OnUpdatePeInsert(CCmdUI* ui);
    void OnPeDelete();
    void OnUpdatePeDelete(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    /// The light of the options node above, or null.
    UniformLightSource3D* options_light() const;
    int m_underOptions;
};

class GOmniShadowHandler : public GEditorHandler
{
public:
    /// Point lights only.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// From the first map; "Lock shadow view" greyed.
    void set_data(PEPage& page) override;
    /// The page's values into every map.
    int get_data(PEPage& page) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    unsigned get_menu_idr() override;
    /// Every map off while the first is on, else every map on; 1 when the
    /// first map is off.
    int turn_off(int mode) override;
    G_DECLARE_META()
};

class GShadowColorHandler : public TableObjectHandler<GEditorHandler, UniformLightSource3D>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override;
    G_DECLARE_META()
};
