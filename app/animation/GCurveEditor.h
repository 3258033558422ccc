// The curve editor: one window for the life of the library that plots the
// channels of the marked tracks over frames and edits their keys. It keeps
// the listed items (the channels the curves area draws and the tools edit),
// the selected key, the statistics flag, and the colours of channels that
// pages all over the application share. The key edits here change the
// tracks directly; the tools wrap them in undoable commands.
//
// One static `GCurveEditor` (a window the main frame's curve-editor container carries) keeps the
// listed channels (`TrackServiceItem`s owned by the track tree's nodes, each owning its divider),
// the selected key and the statistics flag; its fifteen named colours of group "CurveEditor" have
// their defaults in one table, 11 to 14 being the channel colours the pages share (`getRColor`
// ...). Its key edits, hit tests and zooms change tracks and the visible range directly; the zooms
// never leave an empty range.
#pragma once

#include "app/module/Forward.h"
#include "image/Colors.h"
#include "platform/mfc/afxwnd.h"
#include "scene3d/module/Forward.h"

class CCmdUI;
class CSplitterWnd;
struct NamedColorItem;

class GCurveEditor : public CWnd
{
    DECLARE_DYNCREATE(GCurveEditor)

public:
    /// The editor's named colours (group "CurveEditor"), by index.
    enum NamedColour
    {
        ZeroLine = 0,
        FilmBackground = 1,
        OutsideBackground = 2,
        GridLines = 3,
        RulerBackground = 4,
        CurrentFrameLine = 5,
        KeyLabels = 6,
        RulerLabels = 7,
        DeleteBand = 8,
        KeyFill = 9,
        SelectedKeyFill = 10,
        TrackR = 11,
        TrackG = 12,
        TrackB = 13,
        TrackD = 14,
        NamedColourCount = 15,
    };

    GCurveEditor();
    GCurveEditor(const GCurveEditor&) = delete;
    GCurveEditor& operator=(const GCurveEditor&) = delete;
    ~GCurveEditor() override;

    static GCurveEditor& getEditor();
    /// Takes the handles of the track colours R, G, B and D, and registers
    /// the refresh entries of the tree (masks 0x20000, 0x2000, 0x1000) and
    /// of the curves (0x40000).
    static void Init();

    /// Named colour `index` of the group, its default when the user has not
    /// defined it (and without an object selector).
    static RGB_Color getNamedColor(int index);
    static RGB_Color getRColor();
    static RGB_Color getGColor();
    static RGB_Color getBColor();
    static RGB_Color getDColor();

    /// The panes; null until the window made them.
    GCurveEditorTree* getTree() const { return m_tree; }
    GCurveEditorCurvesArea* getCurvesArea() const { return m_area; }
    /// Adopts the panes the window made (null: none).
    void setPanes(GCurveEditorTree* tree, GCurveEditorCurvesArea* area);

    /// The channels the tree has marked (not owned by this list).
    TrackServiceCollection* getTrackServices() const { return m_listed; }
    TrackServiceItem* getSelectedService() const { return m_selected; }
    void setSelectedService(TrackServiceItem* item) { m_selected = item; }
    long getSelectedFrame() const { return m_selectedFrame; }
    void setSelectedFrame(long frame) { m_selectedFrame = frame; }
    /// Takes an item out of the listed items and the selection, before the
    /// item is deleted.
    void forgetItem(TrackServiceItem* item);

    bool getShowStatistic() const { return m_showStatistic; }
    /// Stores the flag and repaints the curves area.
    void setShowStatistic(bool on);
    void toggleShowStatistic() { setShowStatistic(!m_showStatistic); }
    /// Opens the key parameters dialog through its entry (none: nothing).
    void showCrispDialog();
    /// Whether the precise value dialog is shown.
    bool isVisibleCrispDialog() const;
    /// The precise value dialog; null while the window does not exist.
    GCurveCrispValueDialog* getCrispValueDialog() const { return m_crispDialog; }
    /// What opens and refreshes the key parameters dialog: `open` true
    /// opens it, false refreshes it from the editor's selection.
    using KeyDialogEntry = void (*)(GCurveEditor& editor, bool open);
    static void SetKeyDialogEntry(KeyDialogEntry entry);

    /// What rebuilds the track tree (its own room registers it).
    using TreeRebuild = void (*)(GCurveEditorTree* tree);
    static void SetTreeRebuild(TreeRebuild rebuild);
    /// Rebuilds the track tree from the scene.
    void rebuildTree();

    /// The refresh entries of the undoable commands; nothing while the
    /// window is missing or hidden.
    void updateCanvasByCommand(unsigned mask, AbstractCommand* command);
    void updateTreeByCommand(unsigned mask, AbstractCommand* command);
    /// Repaints the curves area and refreshes the key parameters dialog.
    void updateControlsAndDialogs();

    /// The visible frames (left margin for the value ruler) and values
    /// (bottom margin for the time ruler) of the film and of the listed
    /// channels; nothing without panes.
    void zoomTimeExtents();
    void zoomValueExtents();

    /// The first listed item with a key in frame +- cx whose value lies in
    /// value +- cy; its key's frame goes into `keyFrame`.
    TrackServiceItem* getTrackServiceByPos(long frame, double value, CSize tolerance,
                                           long& keyFrame) const;
    /// The first listed item whose value at the frame lies in value +- tolerance.
    TrackServiceItem* getTrackServiceByValue(long frame, double value, long tolerance) const;

    /// A key of the item's track at the frame, its channel set to the value;
    /// the key becomes the selection. Nothing for a null item or a track
    /// that makes no key.
    void createKey(TrackServiceItem* item, long frame, double value);
    void createKeys(long frame, double value);
    void deleteKey(TrackServiceItem* item, long frame);
    void deleteKeys(long frame);
    /// Moves the key at `from` to `to`, stepping `to` on past keys standing
    /// in the way; `to` tells where it landed.
    void moveKey(TrackServiceItem* item, long from, long& to, double value);

    /// The window's parts: the tool bar's control and strings, the pane
    /// of the tree and its initial width, the commands of the tools.
    static constexpr UINT kToolBarId = 14767;
    static constexpr UINT kToolBarString = 64516;
    static constexpr int kTreeWidth = 200;
    static constexpr UINT kFirstContextId = 2024;
    static constexpr UINT kLastContextId = 4072;

    /// The window: the tool bar over a splitter of the tree and the curves.
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnShowWindow(BOOL show, UINT status);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnProcessContext(UINT id);
    void OnUpdateContext(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    void repaintArea();
    GActionToolBarCtrl* m_toolBar = nullptr;
    CSplitterWnd* m_splitter = nullptr;
    GCurveCrispValueDialog* m_crispDialog = nullptr;

    GCurveEditorTree* m_tree = nullptr;
    GCurveEditorCurvesArea* m_area = nullptr;
    bool m_showStatistic = false;
    TrackServiceCollection* m_listed;
    TrackServiceItem* m_selected = nullptr;
    long m_selectedFrame = 0;

    static NamedColorItem* gRClrIdx;
    static NamedColorItem* gGClrIdx;
    static NamedColorItem* gBClrIdx;
    static NamedColorItem* gDClrIdx;
};
