// The landscape painter's brush bar and its six tool dialogs: each is made
// once from its template as a window of the painter, shows and hides with
// it, and refreshes its controls from the painter when asked. The brush
// dialog tunes the painter's brush; the colour filter, effects, merging and
// options dialogs change the current layer, each Apply one undo step.
//
// The brush bar (dialog 14743: its data exchange binds the brush preview 14640, which opens the
// brush dialog, and the colour scale 14799 over the template's windows of those ids, the scale laid
// out as it takes its window over) and six tool dialogs (`GPainterToolDialog`: colour filter,
// effects, merging, brush tune, options, priorities) are made with the painter; they hide with it
// and those that showed come back with it. Escape hides a tool dialog as its close box does
// (`OnCancel`), but not the brush bar, a child of the painter. The priorities dialog holds the
// terrain by weak reference.
//
// A dialog's custom controls replace the placeholders of its template under the same id
// (`placeControl`), and every change of the layer goes through `changeLayer`: one
// `BaseGreyscaleModifyCommand` set before the change and done after it, nothing without a current
// layer.
//
// The effects and merging dialogs rebuild their maps from the layer at every refresh, so effects
// never accumulate in a preview; the brush dialog's library (`GBrushLibControl`, in placeholder
// 14821) is laid out over the brush's shapes at start and after a picture is loaded, and frames the
// brush's shape at every refresh; the brush dialog checks its edits with the framework's data
// exchange when they are committed (Enter, leaving a field) and reloads from the brush when one is
// refused; the options dialog ignores the change notices of the edits it fills itself, scales the
// position from the layer's own resolution and refuses an empty or inverted heights range with the
// framework's range message.
#pragma once

#include "app/module/Forward.h"
#include "app/painter/BrushLib.h"
#include "app/painter/PainterControls.h"
#include "base/GObject.h"
#include "gui/dialogs/GDialog.h"
#include "platform/mfc/afxcmn.h"
#include "scene3d/module/Forward.h"
#include "scene3d/terrain/GreyscaleMap.h"

#include <functional>
#include <memory>

/// A modeless dialog of the painter made from one template.
class GPainterToolDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    explicit GPainterToolDialog(unsigned templateId);
    ~GPainterToolDialog() override;

    /// The window from the template, with the painter as parent.
    BOOL CreateFor(CWnd* painter);
    unsigned getTemplateId() const { return m_templateId; }
    bool isShown() const;
    /// Shown; the first time centred over the window `over` lies in, later
    /// where it was left.
    void showOver(CWnd& over);
    /// Refreshes the controls from the painter.
    virtual void updateDialog() {}

protected:
    /// Escape hides a floating dialog, as its close box does; a bar inside
    /// the painter stays.
    void OnCancel() override;
    /// Puts `control` where the template's placeholder of `id` lies, under
    /// the same id.
    template <class Control> bool placeControl(Control& control, UINT id)
    {
        CRect where;
        if (!takePlaceholder(id, where))
            return false;
        return control.Create(where, this, id) != FALSE;
    }
    /// One undo step of the current layer: its state kept, `change` run on
    /// it, the command done. False, with nothing done, without a layer.
    bool changeLayer(const std::function<void(LandscapePictureProfileNew&)>& change);
    void enableControls(const UINT* ids, size_t count, bool on);

private:
    bool takePlaceholder(UINT id, CRect& where);

    unsigned m_templateId;
    bool m_placed = false;
};

/// The bar under the canvas: its brush preview asks the painter for the
/// brush tune dialog; its lists set the painter's left and right button
/// actions and its colour scheme; its colour scale sets the brush colour;
/// its controls tell their tips.
class GPainterBrushBar : public GPainterToolDialog
{
    DECLARE_MESSAGE_MAP()
public:
    GPainterBrushBar();
    ~GPainterBrushBar() override;

    GPainterBrushControl& getBrushView() { return m_brushView; }
    GColorScaleControl& getColorScale() { return m_scale; }

    /// Shows the painter's scheme and redraws the brush and colour scale.
    void updateDialog() override;
    /// Commands the bar does not take go on to the painter.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    /// The tip of a control of the bar; empty for others.
    static CString TipOf(UINT controlId);
    /// The width at which the colour scale's gradient can be clicked.
    int leastWidth();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnBrushButton();
    void OnActionsClosed();
    void OnSchemeClosed();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
    bool tipByHandle(NMHDR* notice, LRESULT* result);
    CString m_tip;
    GPainterBrushControl m_brushView;
    GColorScaleControl m_scale;
};

/// Maps the layer's grey levels through a curve drawn with the mouse.
class GPainterColorFilterDialog : public GPainterToolDialog
{
    DECLARE_MESSAGE_MAP()
public:
    GPainterColorFilterDialog();
    /// Apply enabled with a current layer only.
    void updateDialog() override;
    GPainterFilterControl& getCurve() { return m_curve; }

protected:
    BOOL OnInitDialog() override;
    void OnApply();
    void OnReset();
    void OnSmooth();

private:
    GPainterFilterControl m_curve;
};

/// One painter effect previewed on a copy of the layer and applied.
class GPainterEffectsDialog : public GPainterToolDialog
{
    DECLARE_MESSAGE_MAP()
public:
    GPainterEffectsDialog();
    /// The slider to 0, then a preview from the layer.
    void updateDialog() override;
    const GreyscaleMap& getPreview() const { return m_preview; }

protected:
    BOOL OnInitDialog() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnEffectChanged();
    void OnApply();

private:
    /// The layer copied into the preview with the chosen effect applied.
    void preview();

    GreyscaleMap m_preview;
    GPainterGreyscaleView m_view;
    CSliderCtrl m_strength;
    CListBox m_list;
};

/// The layer blended with a picture read from a file.
class GPainterMergingDialog : public GPainterToolDialog
{
    DECLARE_MESSAGE_MAP()
public:
    GPainterMergingDialog();
    /// The layer into A, B and the result sized to it, then a blend.
    void updateDialog() override;
    const GreyscaleMap& getResult() const { return m_result; }
    const GreyscaleMap& getPicture() const { return m_picture; }

protected:
    BOOL OnInitDialog() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnLoad();
    void OnApply();

private:
    void blend();

    GreyscaleMap m_layer;
    GreyscaleMap m_picture;
    GreyscaleMap m_result;
    GPainterGreyscaleView m_layerView, m_pictureView, m_resultView;
    CSliderCtrl m_blend;
};

/// The painter's brush: its shape chosen in the library, its size,
/// hardness, roundness, rotation and the tablet's pressure mode. The edits
/// are checked when committed (Enter or leaving them), a refused value
/// leaving the brush as it was.
class GPainterBrushTuneDialog : public GPainterToolDialog
{
    DECLARE_MESSAGE_MAP()
public:
    GPainterBrushTuneDialog();
    ~GPainterBrushTuneDialog() override;
    /// The controls from the brush; the library frames the brush's shape.
    void updateDialog() override;
    GBrushLibControl& getLibrary() { return m_library; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    /// Enter commits the edits; the dialog stays.
    void OnOK() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnEditCommitted();
    void OnShapeChanged();
    void OnLoadImage();
    void OnTabletMode(UINT id);

private:
    void loadFromBrush();
    void storeIntoBrush();
    void slidersFromValues();
    void valuesFromSliders();
    /// The brush view redrawn and the painter refreshed.
    void brushChanged();
    /// The library laid out again over the brush's shapes.
    void showLibrary();

    GPainterBrush* m_brush;
    GBrushLibControl m_library;
    GPainterBrushControl m_view;
    CSliderCtrl m_sizeSlider, m_hardnessSlider, m_roundnessSlider, m_rotationSlider;
    int m_size = 0;
    double m_hardness = 0;
    double m_roundness = 0;
    double m_rotation = 0;
    /// Set while a commit runs, so that the range message taking the focus
    /// commits nothing again.
    bool m_committing = false;
};

/// The layer's heights range, the canvas resolution and its position.
class GPainterOptionsDialog : public GPainterToolDialog
{
    DECLARE_MESSAGE_MAP()
public:
    GPainterOptionsDialog();
    void updateDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnApply();
    void OnHeightsChanged();
    void OnResolutionChanged();
    void OnPositionChanged();

private:
    /// The values into the edits, with their change notices ignored.
    void show();
    void readTyped(const UINT* ids, size_t count);

    float m_baseMax = 0, m_baseMin = 0;
    float m_minOffset = 0, m_maxOffset = 0;
    float m_minSum = 0, m_maxSum = 0;
    int m_resolutionWidth = 1, m_resolutionHeight = 1;
    int m_x = 0, m_y = 0, m_width = 1, m_height = 1;
    bool m_showing = false;
};

/// The painter's dialog of the priorities of its terrain's modifiers.
class GLandPrioritiesDialog : public GPainterToolDialog
{
    DECLARE_MESSAGE_MAP()
public:
    GLandPrioritiesDialog();
    ~GLandPrioritiesDialog() override;

    void setLandscape(ZMatrix* landscape);
    ZMatrix* getLandscape() const;
    GPrioritiesListBox& priorities() { return *m_priorities; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy();

private:
    std::unique_ptr<GPrioritiesListBox> m_priorities;
};
