// The landscape painter: the one window in which the user shapes a terrain
// by painting greyscale layers. It follows the layers of its terrain (held
// by weak reference, as are the layers), turns the heights below the
// current layer into a canvas of cells (column c along the terrain's x,
// row r against its y, so the bottom-left cell is grid point (0, 0)), and
// keeps the palettes the canvas is drawn in. Commands refresh it through
// its refresh entry; every undoable change of a layer goes through a
// BaseGreyscaleModifyCommand.
//
// `GLandscapePainter` is one static window object (`getPainter`, built at library load), carried by
// the "Landscape Painter" container. It holds its terrain and the terrain's
// `LandscapePictureProfileNew` layers by weak reference, so a deleted terrain leaves it without
// landscape. The canvas (`getLandscapeGreyscale`, 512 × 512 cells or the current layer's
// resolution) is the heights below the current layer (its saved heights) resampled bilinearly,
// column c along the terrain's x and row r against its y, as a layer adds its cells: the
// bottom-left cell is grid point (0, 0).
//
// Three palettes of 256 colours: the scheme palette (five schemes, with a colour shift), the
// heights-map palette (sea level in the middle of a six-stretch gradient, half-open stretches) and
// the interface brush palette (named colours "LandscapePainter" 1 to 2). Layers are made,
// duplicated and deleted through `AddRemoveBehaviourCommand`, so each is one undo step, and the
// painter's refresh entry (`CommandRefresh::LandscapePainter`, mask bits 0x10000 or 0x1000)
// recollects the layers from the terrain after every refresh, hidden or not: the current layer
// stays while the terrain has it, else the last one takes over.
//
// Every undoable change of a layer goes through `BaseGreyscaleModifyCommand`: `Set(layer)`
// snapshots the layer state (canvas, position, cells with their range, saved heights) before the
// change, `Do` after it; undo and redo exchange snapshot and layer
// (`LandscapePictureProfileNew::swapLayerState`). With the painter shown the command re-applies
// only that layer (mask 0x1003D) and has the terrain's colour map of heights, which the views
// straight down show, made again; closed, it rebuilds the terrain's skin (0x3D).
//
// Such long work (and the skin rebuilt when the landscape or the current layer changes) runs inside
// a `PainterLongWork`: the wait cursor and, while the terrain reports its progress on the status
// line ("Skin done ..."), the painter repainted at every report on its thread.
#pragma once

#include "app/module/Forward.h"
#include "app/painter/PainterBrush.h"
#include "base/GObject.h"
#include "gui/GLongTask.h"
#include "image/Colors.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/module/Forward.h"
#include "scene3d/terrain/GreyscaleMap.h"

#include <array>
#include <memory>
#include <vector>

class GCallBackReason;

class GLandscapePainter : public CWnd
{
    DECLARE_DYNCREATE(GLandscapePainter)
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int kPaletteSize = 256;
    /// The command ids of actions.
    static constexpr UINT kFirstActionId = 2024;
    static constexpr UINT kLastActionId = 4072;
    /// The canvas without a layer: cells a side.
    static constexpr int kCanvasSide = 512;
    /// The named colours of the painter.
    static constexpr const char* kNamedColors = "LandscapePainter";
    enum NamedColor
    {
        BackgroundColor = 0,
        BrushPaletteStart = 1,
        BrushPaletteEnd = 2,
        BrushPreviewText = 3,
    };
    /// The named colour of the painter's group; the colour built in for
    /// it when the selector has none.
    static RGB_Color NamedColorOf(NamedColor which);
    /// The colour schemes; UserScheme keeps the scheme colours.
    enum ColorScheme
    {
        GreyScheme = 0,
        RedScheme = 1,
        GreenScheme = 2,
        BlueScheme = 3,
        UserScheme = 4,
    };
    using Palette = std::array<RGB_Color, kPaletteSize>;

    GLandscapePainter();
    ~GLandscapePainter() override;

    /// The single painter, built when the library loads.
    static GLandscapePainter* getPainter();

    /// Once at start-up: the brush, the effects, the interface palette and
    /// the painter's refresh entry.
    void Init();
    /// The window, its tool bars and its draw area; FALSE at the first part
    /// that cannot be made.
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;

    ZMatrix* getLandscape() const;
    /// Nothing for the landscape in hand; else collects its layers, asks
    /// for a first one while the painter shows (string 64517) and zooms.
    void setLandscape(ZMatrix* landscape, bool zoom);
    LandscapePictureProfileNew* getProfile() const;
    void setProfile(LandscapePictureProfileNew* layer);
    /// The layers of the landscape that are still alive, in list order.
    std::vector<LandscapePictureProfileNew*> getProfileCollection() const;
    /// The first layer whose rectangle holds the canvas point; null if none.
    LandscapePictureProfileNew* getProfileByPos(int x, int y) const;
    /// The layers from the landscape's post-process modifiers; the current
    /// one stays current while the landscape has it, else the last.
    void collectProfiles();
    void createNewGreyscale(const CRect& rect);
    void deleteGreyscale();
    void duplicateGreyscale();
    /// The landscape greyscale and the three height intervals.
    void calculateLandHeights();
    /// The reaction to a command (null: a refresh of no command). Hidden,
    /// the layers are only recollected.
    void updateByCommand(unsigned long mask, AbstractCommand* command);
    void updateCanvas();
    void updateDialogsAndControls();
    void zoomExtents();

    GPainterBrush* getBrush() { return &m_brush; }
    /// One object of every effect class, in the registry's order.
    const std::vector<std::unique_ptr<AbstractPainterEffect>>& getEffects() const
    {
        return m_effects;
    }
    GreyscaleMap* getLandscapeGreyscale() { return &m_landGreyscale; }
    GPainterDrawArea* getDrawArea() const { return m_drawArea.get(); }
    const RGB_Color* getPalette() const { return m_schemePalette.data(); }
    const RGB_Color* getHeightsMapPalette() const { return m_heightsPalette.data(); }
    const RGB_Color* getInterfaceBrushPalette() const { return m_brushPalette.data(); }

    int getColorScheme() const { return m_colorScheme; }
    void setColorScheme(int scheme);
    void setColorScheme(RGB_Color low, RGB_Color high);
    float getColorShift() const { return m_colorShift; }
    void setColorShift(float shift);
    RGB_Color getColorFromScheme(float value, float low, float high) const;
    RGB_Color getColorFromScheme(float height) const;

    bool getShowAsHeightsMap() const { return m_showAsHeightsMap; }
    void setShowAsHeightsMap(bool on) { m_showAsHeightsMap = on; }
    void toggleShowAsHeightsMap() { m_showAsHeightsMap = !m_showAsHeightsMap; }
    bool getShowProfileBounds() const { return m_showProfileBounds; }
    void setShowProfileBounds(bool on) { m_showProfileBounds = on; }
    void toggleShowProfileBounds() { m_showProfileBounds = !m_showProfileBounds; }
    bool getApplyInRealtime() const { return m_applyInRealtime; }
    void setApplyInRealtime(bool on) { m_applyInRealtime = on; }
    void toggleApplyInRealtime() { m_applyInRealtime = !m_applyInRealtime; }

    void getGreyHeightInterval(float* minimum, float* maximum) const;
    void setGreyHeightInterval(float minimum, float maximum);
    void getBaseHeightInterval(float* minimum, float* maximum) const;
    void setBaseHeightInterval(float minimum, float maximum);
    void getSumHeightInterval(float* minimum, float* maximum) const;
    float getAspect() const { return m_aspect; }

    int getLBMouseAction() const { return m_lbAction; }
    void setLBMouseAction(int action) { m_lbAction = action; }
    int getRBMouseAction() const { return m_rbAction; }
    void setRBMouseAction(int action) { m_rbAction = action; }
    int getPressureMode() const { return m_pressureMode; }
    void setPressureMode(int mode) { m_pressureMode = mode; }
    /// The draw area exists and has an open tablet context.
    bool isTabletPresent() const;
    bool isPainterVisible() const { return m_visible; }

    /// Each shows its dialog (once the window exists); the effects,
    /// merging and options dialogs then refresh from the painter, and the
    /// priorities dialog first takes the landscape.
    void showColorFiler();
    void showEffects();
    void showMerging();
    void showOptions();
    void showPriorities();
    void showBrushTune();

    GPainterBrushBar* getBrushBar() const { return m_brushBar.get(); }
    GPainterColorFilterDialog* getColorFilterDialog() const { return m_colorFilter.get(); }
    GPainterEffectsDialog* getEffectsDialog() const { return m_effectsDialog.get(); }
    GPainterMergingDialog* getMergingDialog() const { return m_merging.get(); }
    GPainterBrushTuneDialog* getBrushTuneDialog() const { return m_brushTune.get(); }
    GPainterOptionsDialog* getOptionsDialog() const { return m_options.get(); }
    GLandPrioritiesDialog* getPrioritiesDialog() const { return m_priorities.get(); }

    /// The terrain call-back the painter registers while it shows.
    static void TerrainChanged(GCallBackReason reason, void* info, void* data);

protected:
    /// Adds the layer to the landscape or takes it out, as an undoable step.
    void AddRemoveGreyscale(LandscapePictureProfileNew* layer, bool add);

    void OnShowWindow(BOOL show, UINT status);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    /// The least width is the one at which the main bar's buttons make one
    /// row and the brush bar's colour scale can be used.
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnBrushButton();
    /// Action ids of the tool bars go to the painter's context manager.
    void OnActionCommand(UINT id);
    void OnUpdateActionCommand(CCmdUI* ui);

private:
    void rebuildHeightsMapPalette();
    void rebuildBrushPalette();
    void updateProfileControls();
    void layoutChildren(int cx, int cy);
    /// The canvas rectangle of a whole layer: its position on the canvas.
    static CRect LayerRect(const LandscapePictureProfileNew& layer);
    void appendAndSelect(LandscapePictureProfileNew* layer);
    /// The six tool dialogs, in the order their visibility is kept; empty
    /// unless all six exist.
    std::array<GPainterToolDialog*, 6> toolDialogs() const;

    std::unique_ptr<GActionToolBarCtrl> m_mainBar;
    std::unique_ptr<GActionToolBarCtrl> m_toolsBar;
    std::unique_ptr<GPainterBrushBar> m_brushBar;
    std::unique_ptr<GPainterColorFilterDialog> m_colorFilter;
    std::unique_ptr<GPainterEffectsDialog> m_effectsDialog;
    std::unique_ptr<GPainterMergingDialog> m_merging;
    std::unique_ptr<GPainterBrushTuneDialog> m_brushTune;
    std::unique_ptr<GPainterOptionsDialog> m_options;
    std::unique_ptr<GLandPrioritiesDialog> m_priorities;
    /// Which tool dialogs showed when the painter was last hidden.
    std::array<bool, 6> m_dialogsShown{};
    std::unique_ptr<GPainterDrawArea> m_drawArea;
    bool m_showProfileBounds = true;
    bool m_showAsHeightsMap = false;
    bool m_applyInRealtime = false;
    float m_colorShift = 0;
    GPainterBrush m_brush;
    std::vector<std::unique_ptr<AbstractPainterEffect>> m_effects;
    Palette m_schemePalette{};
    Palette m_heightsPalette{};
    Palette m_brushPalette{};
    int m_lbAction = int(BrushAction::Elevation);
    int m_rbAction = int(BrushAction::Digging);
    TGPointer<ZMatrix> m_landscape;
    std::vector<TGPointer<LandscapePictureProfileNew>> m_profiles;
    TGPointer<LandscapePictureProfileNew> m_profile;
    int m_colorScheme = GreyScheme;
    RGB_Color m_lowColor;
    RGB_Color m_highColor;
    GreyscaleMap m_landGreyscale;
    float m_aspect = 1.0f;
    float m_greyMin = 0, m_greyMax = 0;
    float m_baseMin = 0, m_baseMax = 0;
    float m_sumMin = 0, m_sumMax = 0;
    bool m_visible = false;
    bool m_stripDragging = false;
    CPoint m_lastMouse;
    int m_pressureMode = 0;
    /// Off around the painter's own rebuilds of the terrain.
    bool m_notify = true;
    bool m_callbackRegistered = false;
};

/// What long work on the painter's terrain (re-applying a layer, rebuilding
/// the skin) shows for its scope: the wait cursor and, while the terrain
/// reports its progress on the status line, the painter repainted at every
/// report.
class PainterLongWork
{
public:
    PainterLongWork();
    ~PainterLongWork();
    PainterLongWork(const PainterLongWork&) = delete;
    PainterLongWork& operator=(const PainterLongWork&) = delete;

private:
    GWaitCursor m_wait;
};
