// The "Contents Viewer": a small MDI child that shows the areas of one
// terrain in a combo box on a dialog bar and the contents of the current
// area in a list below it. It belongs to one area-editing behaviour and
// shows that behaviour's collection; at most one lives at a time.
//
// It keeps the current area in step with the rest of the program through
// the areas' call-backs: it announces the area picked (reason 1), takes
// areas added to its own collection (4), follows removals from it (5),
// closes when its terrain is deleted and is greyed while a rendering runs
// or a tool holds the input. Its commands hide, lock, create, cut, copy,
// paste, load and save areas and choose the map's drawing.
//
// It runs one at a time, on the GUI thread. On the areas' class-wide list it raises reason 0
// (activated; `AreaPickInfo`: current area, window), 1 (made current: area, window), 9 (a contents
// picked in its list: area, contents) and 11 (closed); it takes reason 4 (an area inserted) and 5
// (removed) only for its own collection, so areas of temporary collections (a list being read, a
// copy being saved) never become current; after a removal the area before it is current, or none,
// and an emptied collection empties the contents list. New areas ("Area %d", n from count + 1 up to
// the first free name) and pasted ones go into its collection, which announces them.
#pragma once

#include "app/module/Forward.h"
#include "base/CallBack.h"
#include "base/GObject.h"
#include "gui/GIdler.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxframe.h"
#include "scene3d/module/Forward.h"

#include <memory>

class PixelMap;

/// The dialog bar (template 12005) with the areas' names.
class CAreaList : public CDialogBar
{
    DECLARE_MESSAGE_MAP()
public:
    /// The most characters of a name typed into the box.
    static constexpr int kNameLimit = 80;
    /// The notification the window hears when an area was picked.
    static constexpr unsigned kAreaPicked = 4001;

    CAreaList();
    ~CAreaList() override;

    /// The bar and its combo box in the frame; false when it cannot be made.
    bool insert(CFrameWnd* parent, bool draggable);
    /// Shows the collection's names with nothing selected.
    void set_collection(AreaCollection* areas);
    /// Every name in collection order, the area selected.
    void update_list(Area* select);
    void select_area(Area* area);
    Area* get_select_area() const;
    /// The remembered area's name in the box's text, all of it selected.
    void OnNeedUpdateSelection();

    CComboBox& combo() { return m_combo; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);

private:
    int index_of(Area* area) const;

    CComboBox m_combo;
    GPointer m_selected;
    AreaCollection* m_areas = nullptr;
    bool m_draggable = false;
};

class CAreaEditorWindow : public CMDIChildWnd, public GIdler
{
    DECLARE_MESSAGE_MAP()
public:
    /// The posted messages: the editing state again, and a redraw (35041).
    static constexpr UINT kDetermineStateMessage = 0x04C9;
    static constexpr UINT kRedrawMessage = 0x04CA;
    /// The smallest client area.
    static constexpr int kMinClientWidth = 260, kMinClientHeight = 120;

    explicit CAreaEditorWindow(AreaEditBehaviour* behaviour);
    ~CAreaEditorWindow() override;
    CAreaEditorWindow(const CAreaEditorWindow&) = delete;
    CAreaEditorWindow& operator=(const CAreaEditorWindow&) = delete;

    BOOL Create(const char* title, CMDIFrameWnd* parent, const CRect& rect);
    static CAreaEditorWindow* Get();

    AreaEditBehaviour* get_behavior() const;
    RenderableMesh* get_mesh() const;
    /// None once the area is gone.
    Area* get_current_area() const;
    AreaCollection* get_collection() const { return m_areas; }
    /// The shader the behaviour's mesh holds; none without a mesh.
    Shader* get_landscape_shaders() const;
    CAreaList& get_area_list() { return m_bar; }
    CContentsList& get_contents_list() { return *m_contents; }

    void set_collection(AreaCollection* areas);
    void select_area(Area* area);
    void add_area(Area* area);
    /// Removed from the collection and destroyed unless locked.
    void remove_area(Area* area);
    void OnAreaRemoved(AreaCollection* areas, Area* area, long index);
    void change_map(bool rebuild);
    void set_map(PixelMap*) {}
    void need_change_map(bool on) { m_mapOutdated = on; }
    void change_contents_representation(Contents* contents);
    void idle() override;

    // The commands.
    void OnMapType(UINT id);
    void OnUpdateMapType(CCmdUI* ui);
    void OnRedraw();
    void OnUpdateWhenNotRendering(CCmdUI* ui);
    void OnHideAll();
    void OnShowAll();
    void OnLockAll();
    void OnUnlockAll();
    void OnHideArea();
    void OnUpdateHideArea(CCmdUI* ui);
    void OnLockArea();
    void OnUpdateLockArea(CCmdUI* ui);
    void OnNewArea();
    void OnFullArea();
    void OnCopyArea();
    void OnUpdateCopyArea(CCmdUI* ui);
    void OnCutArea();
    void OnUpdateCutArea(CCmdUI* ui);
    void OnPasteArea();
    void OnUpdatePasteArea(CCmdUI* ui);
    void OnLoadAreas();
    void OnSaveAreas();
    void OnUpdateSaveAreas(CCmdUI* ui);
    void OnNoAction() {}
    void OnNoActionIn(UINT) {}
    void OnUpdateWithArea(CCmdUI* ui);
    void OnUpdateDeleteArea(CCmdUI* ui);

    BOOL PreTranslateMessage(MSG* msg) override;
    void OnMDIActivate(BOOL activate, CWnd* activateWnd, CWnd* deactivateWnd) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnContextMenu(CWnd*, CPoint) {}
    LRESULT OnDetermineState(WPARAM, LPARAM);
    LRESULT OnRedrawMessage(WPARAM, LPARAM);
    void PostNcDestroy() override;

private:
    static void OnAreaCall(GCallBackReason reason, void* info, void* data);
    static void OnViewportCall(GCallBackReason reason, void* info, void* data);
    static void OnTerrainCall(GCallBackReason reason, void* info, void* data);
    static void OnObjectCall(GCallBackReason reason, void* info, void* data);
    /// A new area on the outline, named "Area n" with the first free n.
    void new_area(bool full);
    void determine_state();
    bool editing_allowed() const;
    int combo_height() const;

    CAreaList m_bar;
    std::unique_ptr<CContentsList> m_contents;
    AreaCollection* m_areas = nullptr;
    GPointer m_current;
    GPointer m_behaviour;
    GPointer m_mesh;
    bool m_mapOutdated = false;
    bool m_laidOut = false;
    static CAreaEditorWindow* s_live;
    static CSize s_minTrack;
};
