// The node of a painted area in the property editor: its page holds the
// feathering and the sticky options; its menu hides the area, adds and
// deletes contents, makes the outline cover the whole terrain, previews
// the placing conditions, renames the area and saves it as an area list.
// Contents dragged onto the node go into the area, each as one undo step.
//
// Two undoable commands change an outline: sticking it to the terrain's
// borders and making it the whole unit square; each keeps the points it
// had and gives them back on undo. Area_PE_Extension keeps every property
// editor in step with renames and contents changed elsewhere.
//
// An area's node (`AreaEditorHandler`, registered for `Area`) holds the feathering and sticky page
// (14364; "Modify Area Now" and the threshold only while "Stick to mesh bounds" is checked) and
// menu 14132; its outline changes are undo steps (`StickAreaCommand`, `MakeAreaFullCommand`: each
// keeps a copy of the points and gives them back in order, an empty outline staying empty), and
// contents go in and out through `AddRemoveContentsCommand`s, one step each (a replacement one
// compound step). The mesh shader's node (`MeshShaderEditorHandler`, registered for `MeshShader`)
// lists the areas only of a terrain outside the scene; for one in the scene they are in the
// "Contents Viewer", which `load_area_editor` opens, shows again for the behaviour it serves, or
// replaces in its place for another. "Rename" (14686) lies below the property editor's routed
// commands (0x8000 to 0xEFFF), so the node menu's entry reaches the node only when the routing
// passes it on.
//
// `Area_PE_Extension` refreshes a property editor's area node on reason 2, rebuilds its subtree on
// 6 and 8, selects the area's line and opens the contents' node on 9, and copies a new
// representation picture on 7. The viewer also hears view ports that finish a rendering above the
// automatic redraw (posting 1225, its editing state), terrains rebuilt (the height and grey maps
// outdated, remade at idle) and a removed object (its terrain: it closes). While a rendering runs
// or a tool holds the input its bar and list are greyed (`build/screenshots/contents-viewer.png`:
// three areas, the second current with its two contents).
//
// An area's node (`AreaEditorHandler`: the feathering and sticky page, contents added, deleted,
// replaced and dropped as undo steps, "Full Area", rename, "Save Area", the placing-conditions
// preview), the outline commands `StickAreaCommand` and `MakeAreaFullCommand` (undo gives back the
// saved points in order) and `Area_PE_Extension`, which keeps every property editor in step with
// area renames, contents changes and the contents picked in the "Contents Viewer".
#pragma once

#include "app/commands/GeneralCommand.h"
#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEExtensions.h"
#include "app/editor/PEPage.h"
#include "app/module/Forward.h"
#include "app/nature/ContentsDragDrop.h"
#include "base/GObject.h"
#include "gui/dialogs/GNumEdit.h"
#include "scene3d/module/Forward.h"

/// Dialog 14364.
class AreaPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    /// The ranges of the page's values.
    static constexpr double kMinThreshold = 0.0001, kMaxThreshold = 0.49;

    explicit AreaPage(CWnd* parent);
    ~AreaPage() override;

    GDouble soft_boundary = 0;
    GDouble altitude = 0;
    GDouble slope = 0;
    GDouble exposure = 0;
    int stick = 0;
    GDouble threshold = 0;
    GDouble opacity = 0;

    void DoDataExchange(CDataExchange* dx) override;
    /// "Modify Area Now": the outline stuck to the borders, undoable.
    void OnModifyNow();

private:
    GNumEditCtrl m_softEdit, m_altitudeEdit, m_slopeEdit, m_exposureEdit;
    GNumEditCtrl m_thresholdEdit, m_opacityEdit;
    GCheckBoxCtrl m_stickBox;
    CButton m_modify;
};

class AreaEditorHandler : public GEditorHandler, public ContentsDragDrop
{
public:
    AreaEditorHandler();
    ~AreaEditorHandler() override;

    Area* area() const;

    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    unsigned get_menu_idr() override;
    /// The area's name, then the base's rules.
    void modify_caption(CString& caption) override;
    GEditorHandler* candrop(DraggedObjectsIterator& dragged) override;
    int catchdrop(const GMover* mover) override;
    /// Only an area with contents is dragged.
    void catchdrag(GMover& mover) override;
    /// One node per contents, in order.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// The hidden bit; nothing changes.
    int turn_off(int mode) override;
    bool add_to_track_editor() override { return false; }

    bool add_contents(Area* area, Contents* contents) override;
    bool remove_contents(Area* area, Contents* contents);
    /// The removal of the old and the addition of the new as one step.
    bool replace_contents(Area* area, Contents* old, Contents* contents);

    void OnHideArea();
    void OnUpdateHideArea(CCmdUI* ui);
    void OnAddContents();
    void OnDeleteContents();
    void OnUpdateDeleteContents(CCmdUI* ui);
    void OnUpdateDelete(CCmdUI* ui);
    void OnFullArea();
    void OnUpdateFullArea(CCmdUI* ui);
    void OnSaveArea();
    void OnRename();
    void OnUpdateAreaCommand(CCmdUI* ui);
    void OnPreview();

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    static void OnAreaHidden(GCallBackReason reason, void* info, void* data);
};

/// Snaps the area's outline to the terrain's borders (Area::stick).
class StickAreaCommand : public GeneralCommand
{
public:
    /// The mask of "Modify Area Now".
    static constexpr unsigned long kUpdateMask = 0x3E;

    StickAreaCommand();
    ~StickAreaCommand() override;

    /// Keeps the area and a copy of its outline's points.
    void set_area(Area* area);
    Area* get_area() const;

    bool execute_command() override;
    /// The saved points back, in order, announced once.
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    /// The area when it lives and an outline was saved.
    Area* target() const;
    /// Labels the area's line with the area's name.
    void label_line() const;

    GPointer m_areaRef;
    Area* m_area = nullptr;
    Polyangle* m_saved = nullptr; ///< owned
};

/// Makes the outline the whole unit square.
class MakeAreaFullCommand : public StickAreaCommand
{
public:
    /// The mask of "Full Area".
    static constexpr unsigned long kUpdateMask = 0x203E;

    MakeAreaFullCommand();
    ~MakeAreaFullCommand() override;

    bool execute_command() override;
    bool Undo() override;

    APP_ACTION_FRAME()
};

/// Keeps a property editor in step with the areas.
class Area_PE_Extension : public PE_Extension
{
public:
    Area_PE_Extension();
    ~Area_PE_Extension() override;

    /// The node of the area in the editor's tree, or null.
    GEditorHandler* get_area_handler(Area* area);
    void area_name_changed(Area* area);
    void area_contents_changed(Area* area);
    /// Selects the area's line unless it is selected.
    void set_new_area(Area* area);
    void set_new_object(Area* area, CAreaEditorWindow* window);
    /// Makes the node of the contents current and opens it among its
    /// brothers.
    void set_new_contents(Area* area, Contents* contents);
    void remove_area(Area*) {}

    G_DECLARE_META()

private:
    static void OnArea(GCallBackReason reason, void* info, void* data);
};

/// Selects the line object outlining the area, undoably, unless it is
/// selected already; nothing for an area without one.
void SelectAreaLine(Area* area);
