// The variations wizard: a modeless dialog that shows an object as it was
// (Initial), the chosen variant (Current) and up to eight samples mutated
// from the current one or crossbred from chosen variants, all through the
// object's Variator, which it owns. Its channel tree switches channels on
// and off; the slider sets how far they vary. Variants leave the wizard
// only as objects dragged out of it. Slots: 0 Initial, 1 to 8 the samples,
// 9 Current.
//
// The variations wizard (`VariationsWizard`, dialog 112) is opened by the plug-ins that vary their
// objects, on a `Variator` subclass it then owns: slot 0 Initial, 1 to 8 the samples, 9 Current. A
// step mutates all eight samples from Current and renders pictures only up to the samples box's
// count, held within 0 to 8 whatever is typed; Escape ends a step after the slot being rendered.
// The channel tree's marks become the channels' enabled flags before a step (its check boxes turn
// after the click is heard, so the wizard posts itself a command to read them), the diversity
// slider sets every channel's level when released, and crossbreeding takes two selected variants at
// least. Two screenshots show both windows: `build/screenshots/material-editor.png` (the editor
// with its tool bars and three rendered icons) and `build/screenshots/variations-wizard.png` (the
// wizard on a test variator after one step).
//
// The variations wizard (`VariationsWizard`, dialog 112 and menu 124): Initial, Current and eight
// sample pictures of a variator's variants, steps of mutation and crossbreeding, the channel tree,
// the diversity slider, larger renderings, variants dragged out and objects dropped in.
#pragma once

#include "app/module/Forward.h"
#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/GPixelMapView.h"
#include "gui/responders/GWndDropTarget.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxctrl.h"

class PixelMap;

class VariationsWizard : public GDialog, public GWndDropTarget
{
public:
    static constexpr int kSlots = 10;
    static constexpr int kSamples = 8;
    static constexpr int kCurrent = 9;
    /// The standard picture size of a variant.
    static constexpr int kPictureWidth = 167;
    static constexpr int kPictureHeight = 165;

    /// Dialog 112 of the application library, or of `module`; takes the
    /// variator. The caller then creates the modeless window.
    VariationsWizard(Variator* variator, CWnd* parent);
    VariationsWizard(Variator* variator, HINSTANCE module, CWnd* parent);
    /// Deletes the variator.
    ~VariationsWizard() override;
    VariationsWizard(const VariationsWizard&) = delete;
    VariationsWizard& operator=(const VariationsWizard&) = delete;

    Variator* variator() const { return m_variator; }
    GPixelMapView& view(int slot) { return m_views[slot]; }
    CTreeCtrl& channel_tree() { return m_tree; }
    CComboBox& samples_box() { return m_samplesBox; }
    CSliderCtrl& diversity_slider() { return m_slider; }

    /// Slots outside 0 to 9 and slots without a picture are never selected;
    /// `toggle` (Ctrl) adds or removes, else the slot alone is selected.
    void select_sample(int slot, bool toggle);
    bool is_selected(int slot) const { return slot >= 0 && slot < kSlots && m_selected[slot]; }
    int n_selected() const;
    /// The lowest selected slot, or -1.
    int first_selected() const;
    /// The number in the samples box, held within 0 to 8.
    int get_n_active_samples();
    int get_rendering_type();
    /// Makes the slot current (unless it is Current already) and mutates
    /// the samples from it; nothing below slot 1.
    void make_step_from(int slot);
    /// Every channel's enabled flag takes its check mark.
    void get_check_states();
    /// Renders the slot when it is not above `active`, else shows "No image".
    void update_image(int slot, int active);
    /// Whether the pop-up menu opens over the slot: a slot up to the
    /// active samples' count plus one that shows a picture.
    bool menu_opens_for(int slot);
    void run_menu_for(int slot, CPoint point);
    /// The first slot whose view holds the point (dialog coordinates); it
    /// becomes the last view. -1 without one.
    int view_by_point(CPoint point);
    int last_view() const { return m_lastView; }
    /// Crossbreeds the selected slots into Current; two at least.
    void crossbreed();
    /// A larger rendering of the last view's variant (the wizard keeps no
    /// picture of it): 2, 3 or 4 times the standard size, 0 the custom one.
    void render_larger(int factor);
    void set_custom_size(int width, int height);
    int custom_width() const { return m_customWidth; }
    int custom_height() const { return m_customHeight; }

    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    /// "Close" and Escape: asks first when a sample shows a picture.
    void OnCancel() override;
    void OnOK() override {}
    void PostNcDestroy() override;

    void OnViewChanged();
    void OnAllOn();
    void OnAllOff();
    void OnInvert();
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    void OnTreeClick(NMHDR* notice, LRESULT* result);
    void OnTakeChecks();
    void OnCurrentClicked();
    void OnCustomOptions();
    void OnRunMutation();
    void OnCrossbreed();
    void OnUpdateCrossbreed(CCmdUI* ui);
    void OnRenderX2() { render_larger(2); }
    void OnRenderX3() { render_larger(3); }
    void OnRenderX4() { render_larger(4); }
    void OnRenderCustom() { render_larger(0); }
    void OnSetCustomResolution();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    void construct();
    /// The first data exchange towards the controls: lists, slider,
    /// initial pictures, channel tree.
    void initiate();
    /// Mutates slots 1 to 8 from Current; pictures up to the active count.
    void repeat_step();
    void build_channel_tree();
    void add_node_items(VariatorNode* node);
    void set_all_checks(int mode);
    /// The view takes its own copy of the picture and is repainted.
    void show_copy(int slot, const PixelMap* picture);
    void repaint_slot(int slot);
    bool any_sample_shown();
    CString text_of(unsigned id) const;
    static CString selected_text(CComboBox& combo);

    Variator* m_variator = nullptr;
    GPixelMapView m_views[kSlots];
    bool m_selected[kSlots] = {};
    CTreeCtrl m_tree;
    CComboBox m_samplesBox;
    CComboBox m_viewBox;
    CComboBox m_renderingBox;
    CSliderCtrl m_slider;
    CImageList m_states;
    CString m_viewName;
    CString m_rendererName;
    CString m_samplesText;
    int m_diversity = 0;
    BOOL m_fitToView = FALSE;
    int m_lastView = -1;
    bool m_dragging = false;
    bool m_initiated = false;
    int m_customWidth = 300;
    int m_customHeight = 300;
};
