// The scene as a tree view: one item per scene object that is not
// auxiliary, nested as the objects are grouped, the scene at the root. The
// items follow the scene through the class-wide call-backs of G3D_Object;
// the tree changes the scene only through undoable commands. The main tree
// (GMainSceneTreeControl) marks the scene's selection and selects what the
// user marks.
//
// `GSceneTreeControl` (`SceneTreeControl.h`, a `GTreeCtrl` with marks) shows one item per scene
// object that is not auxiliary, nested as the objects are grouped, the scene at the root; an item's
// text is the label, else "Scene" for the scene, else the class name, bold while the object is
// shown.
//
// It follows the scene through the class-wide call-backs of `G3D_Object` (inserted, removed, label,
// display) and the selector's focus call-back, registered with a typed user datum
// (`SCTCallbackUserData`), and changes the scene only through commands: Group (a new group named
// `GroupNN`, the first free, with the moves in one `GeneralCommand` batch), Ungroup and moves
// (`InsertCommand`s, refused moves shown and leaving nothing), Rename (one batch of
// `RenameCommand`s; empty labels refused), Delete (asked, then one `DeleteCommand`), Hide and Show
// (`HideShowCommand`, which takes the selection when given no list and undoes by the reverse
// operation).
//
// Options switch the influence on the scene off for passive trees. `GMainSceneTreeControl` marks
// the scene's selection: the commands' refresh entry `CommandRefresh::SceneTreeSelection` reaches
// the newest one, and a click selects the marks with a `SelectionCommand` that runs without the
// scene-tree bit and keeps mask 0x303D in the undo buffer; the platform's tree view moves its caret
// on the button's release, so the selection follows then.
#pragma once

#include "app/module/Forward.h"
#include "base/CallBack.h"
#include "base/GObject.h"
#include "gui/GIdler.h"
#include "gui/dialogs/GTreeCtrl.h"
#include "gui/responders/GWndDropTarget.h"
#include "scene3d/module/Forward.h"

#include <vector>

class GMover;
class GStringCollection;

/// The user data of the tree's call-back registrations, so that a call-back
/// can tell by type that the data is a tree's.
class SCTCallbackUserData : public GObject
{
public:
    explicit SCTCallbackUserData(GSceneTreeControl* control = nullptr) : control(control) {}
    SCTCallbackUserData(const SCTCallbackUserData& other) = default;
    SCTCallbackUserData& operator=(const SCTCallbackUserData& other) = default;
    ~SCTCallbackUserData() override;

    GSceneTreeControl* control;

    G_DECLARE_META()
};

class GSceneTreeControl : public GTreeCtrl, public GWndDropTarget
{
    DECLARE_DYNAMIC(GSceneTreeControl)
    DECLARE_MESSAGE_MAP()
public:
    enum Option : unsigned char
    {
        InfluenceOnScene = 1,      ///< menu, label editing, drags and bold states
        InfluenceFocusOnScene = 2, ///< the marks mirror the scene's selection
        AllowMarkScene = 4,        ///< kept for the users of the control
        AllowPopupMenu = 8,
    };
    /// The menu commands.
    enum Command : unsigned
    {
        CmdHide = 35070,
        CmdShow = 35071,
        CmdDelete = 35072,
        CmdRename = 35073,
        CmdGroup = 35074,
        CmdUngroup = 35076,
        CmdTagAll = 35077,
        CmdUntagAll = 35078,
        CmdInvertAll = 35080,
    };

    GSceneTreeControl();
    ~GSceneTreeControl() override;

    /// Called after the user changed the marks; nothing here.
    virtual void select_marked_objects() {}
    /// The object exists and is not auxiliary.
    virtual bool should_show_object(G3D_Object* object) const;

    /// Without a root item, inserts the scene and its shown sub-objects.
    void initial_update();
    /// The first item in pre-order showing the object (the tree is built
    /// first); null for a null object or before the window exists.
    HTREEITEM find_item(G3D_Object* object) const;
    G3D_Object* find_object(HTREEITEM item) const;
    G3D_Object* getRootObject() const;
    G3D_Object* getCurrentObject();

    /// Appends the marked objects (in no set order) to a list made
    /// non-owning; the list is not emptied first.
    void get_marked_objects(G3D_Object_List& list);
    /// Marks exactly the listed objects' items and clears the caret.
    void set_marked_objects(const G3D_Object_List& list);
    void mark_object(G3D_Object* object, bool on);
    void invert_mark_object(G3D_Object* object);
    bool object_marked(G3D_Object* object) const;
    /// With both influence options, the scene's selection becomes the marks.
    void update_selection();

    void influenceOnScene(bool on) { set_option(InfluenceOnScene, on); }
    bool influenceOnScene() const { return (options & InfluenceOnScene) != 0; }
    void influenceFocusOnScene(bool on) { set_option(InfluenceFocusOnScene, on); }
    bool influenceFocusOnScene() const { return (options & InfluenceFocusOnScene) != 0; }
    void allowMarkScene(bool on) { set_option(AllowMarkScene, on); }
    bool allowMarkScene() const { return (options & AllowMarkScene) != 0; }
    void allowPopupMenu(bool on) { set_option(AllowPopupMenu, on); }
    bool allowPopupMenu() const { return (options & AllowPopupMenu) != 0; }

    /// Without commands: hides the marked objects (and with `others` shows
    /// every other one); shows them.
    void hide_marked(bool others);
    void show_marked();

    /// Asks, then deletes the marked objects in one undo step.
    void delete_marked();
    /// Asks for the new labels, then renames in one undo step.
    void rename_marked();
    /// Renames the marked objects to the labels, in the order
    /// get_marked_objects gives them, in one undo step; refused (no step,
    /// nothing changed) when a label is empty or the counts differ.
    bool rename_marked_to(const std::vector<GString>& labels);
    /// Asks for a group name (proposing default_group_name), then groups.
    void merge_marked();
    /// A new group labelled `label` takes the marked objects, with its
    /// insertion in one undo step; false (nothing changed) when refused.
    bool group_marked(const char* label);
    /// "Group" and a two-digit counter from 00: the first no object of the
    /// scene has as its label.
    GString default_group_name() const;
    /// The marked objects move to the top level of the scene.
    void unmerge_marked();
    /// The marked objects move under the caret's object.
    void make_marked_as_subobjects();
    /// Moves the objects to the start of the target in their order; the
    /// moves go into `batch` (left to the caller), else they are run as one
    /// step. A refused move is shown and changes nothing.
    bool make_as_subobjects(G3D_Object& target, const G3D_Object_List& objects,
                            GeneralCommand* batch);

    /// The objects a drag from `item` takes: the marked ones when the item
    /// is marked, else its own; only the scene when the scene is among them.
    void get_dragged_objects(HTREEITEM item, G3D_Object_List& list);
    /// The item that takes objects dragged inside the tree over `item`: the
    /// item itself when it can take them, else the root when that can, else
    /// null.
    HTREEITEM move_target_for(const G3D_Object_List& dragged, HTREEITEM item);

    // The reactions to the scene's call-backs.
    void object_inserted(G3D_Object* object);
    void object_removed_from(G3D_Object* owner, G3D_Object* object);
    void object_label_changed(G3D_Object* object);
    void object_exposed_state_changed(G3D_Object* object);
    /// A project was read whole: the tree shows it, filled once.
    void project_read();

    /// The item's text for the object: its label, else "Scene" for the
    /// scene, else its class name.
    static GString ItemText(G3D_Object* object);

    // Message handlers.
    void OnHideMarkedObjects();
    void OnShowMarkedObjects();
    void OnMarkAll();
    void OnUnmarkAll();
    void OnInvertMarking();
    void OnUpdatePopupCmds(CCmdUI* ui);
    void OnUpdateHideCmd(CCmdUI* ui);
    void OnUpdateShowCmd(CCmdUI* ui);
    void OnSelectionChanging(NMHDR* notice, LRESULT* result);
    void OnEndLabelEdit(NMHDR* notice, LRESULT* result);
    void OnBeginlabeledit(NMHDR* notice, LRESULT* result);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnContextMenu(CWnd* wnd, CPoint point);
    /// With influence on the scene, drags the objects get_dragged_objects
    /// names (a line whose area has contents stands for its area), copy and
    /// move allowed.
    void OnBegindrag(NMHDR* notice, LRESULT* result);

    /// The effect of a drop on the item under the point, else on the root:
    /// a move of objects dragged inside this tree that the item can take; a
    /// copy of dragged entries from elsewhere of which one fits the item's
    /// object. The item that fits is drop-highlighted.
    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    /// Moves the objects dragged inside the tree under the highlighted
    /// item's object in one undo step, or creates the entries dragged from
    /// elsewhere under it, a scene going to the scene's assign_scene.
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    void OnDragLeave() override;

    /// Opens the menu at a screen point.
    void open_popup_menu(CPoint screen);

protected:
    void PreSubclassWindow() override;
    /// Shift+F10 and a posted context-menu message open the menu at the
    /// client origin plus (5, 5).
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

    /// Menu commands that change the scene may run.
    bool scene_commands_enabled();
    void insert_tree_of_object(G3D_Object* object);
    void insert_object_and_its_subnodes(G3D_Object* object, HTREEITEM parent, HTREEITEM after);
    HTREEITEM insert_tree_item(G3D_Object* object, HTREEITEM parent, HTREEITEM after);

private:
    void set_option(Option bit, bool on);
    /// The item itself when its object fits, else the root when that fits,
    /// else null.
    HTREEITEM target_for(HTREEITEM item, bool (*fits)(G3D_Object*, const void*), const void* what);
    /// Whether an entry dragged from elsewhere fits the object.
    static bool drop_fits(const GMover& mover, G3D_Object* object);
    /// The area of an object that is a line on a mesh; null otherwise.
    static Area* area_of_line(G3D_Object* object);
    bool drop_into_area(COleDataObject* data, Area* area);
    static void SceneCallback(GCallBackReason reason, void* info, void* data);
    static void FocusCallback(GCallBackReason reason, void* info, void* data);
    static void LoadingCallback(GCallBackReason reason, void* info, void* data);

    unsigned char options = InfluenceOnScene | InfluenceFocusOnScene | AllowPopupMenu;
    GAccelerators accelerators;
    SCTCallbackUserData callback_data;
};

/// The scene tree of the main window: its marks are the scene's selection.
class GMainSceneTreeControl : public GSceneTreeControl
{
    DECLARE_DYNAMIC(GMainSceneTreeControl)
    DECLARE_MESSAGE_MAP()
public:
    /// The selection command's mask while it runs (no scene-tree bit, so
    /// that the tree does not mirror its own change) and the one it keeps.
    static constexpr unsigned long kSelectionMask = 0x203D;
    static constexpr unsigned long kKeptMask = 0x303D;

    /// The scene-tree entry of the commands' refresh reaches the newest one.
    GMainSceneTreeControl();
    ~GMainSceneTreeControl() override;
    /// The most recently made main tree; null when there is none.
    static GMainSceneTreeControl* Get();

    /// Replaces the selection by the marked objects in one undo step, which
    /// keeps the scene-tree bit in its mask.
    void select_marked_objects() override;

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);

private:
    bool click_on_item = false;
};
