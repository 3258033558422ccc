// Editor handlers: the object that edits one object in the property
// editor. A handler builds its object's property page, moves values
// between object and page, binds page controls to the object's tracks,
// lists its child handlers (the nodes below it in the editor's tree), offers
// its menu, takes part in drag and drop and switches its object on and off.
//
// Which handler class edits which object class is registered, not coded:
// a static GEditorRegistrator of the library or plug-in that defines the
// handler binds it to an object class and, through it, to every class
// derived from it that has no binding nearer in its chain.
//
// Everything the user edits is edited through an editor handler (`GEditorHandler`, a command target
// and a `GObject`): it builds its object's page, moves values between object and page, binds page
// controls to the object's tracks, lists its child handlers, offers its menu (loaded from the
// module of its class, else the resource chain, else menu 14026) and routes the commands it does
// not handle to its parent ("Delete property" 37050 arrives as "delete this child" 37135, which
// goes no further).
//
// Static `GEditorRegistrator`s bind a handler class to an object class in the meta-data of the
// class (`GMetaIndex`), so the nearest bound class up the chain decides and a plug-in's binding
// lives as long as the plug-in; a registrator that goes removes only its own binding.
// `CreateEditorHandlerFor` follows at most 16 handlers that redirect to another object, and deletes
// each on the way. Children are built by `fill_subnodes` (null entries dropped, a child without
// object edits its parent's; the old list is condemned); visited places (object and handler class)
// tell which node a rebuilt tree selects.
#pragma once

#include "app/module/Forward.h"
#include "base/GClassRegistry.h"
#include "base/GCollection.h"
#include "base/GObject.h"
#include "platform/mfc/afxcmd.h"
#include "platform/mfc/afxstring.h"
#include "scene3d/module/Forward.h"

class CCmdUI;
class CMenu;
class CWnd;
class DraggedObjectsIterator;
class GMover;
class GObjectPlace;
class GToolBarLoader;
typedef struct _TREEITEM* HTREEITEM;

class GEditorHandler : public CCmdTarget, public GObject
{
public:
    GEditorHandler();
    ~GEditorHandler() override;
    GEditorHandler(const GEditorHandler&) = delete;
    GEditorHandler& operator=(const GEditorHandler&) = delete;

    // ---- what a handler class answers ---------------------------------------------------
    /// The object's property page, created as a child of `parent`: the
    /// base makes the page "No editable properties for this item".
    virtual PEPage* get_editor(CWnd* parent);
    /// The context menu's resource: the base's has one greyed item.
    virtual unsigned get_menu_idr();
    /// The context menu: get_menu_idr from the module of the handler's
    /// class, else from the resource chain, else the base's menu.
    virtual void load_menu(CMenu& menu);
    /// Fills the editor's command tool bar; nothing in the base.
    virtual void load_toolbar(GToolBarLoader& loader);
    /// Page to object: the page's data exchange in the saving direction.
    /// Overrides copy the page's members into the object; 0 refuses.
    virtual int get_data(PEPage& page);
    /// Object to page: overrides fill the page's members first, then the
    /// base loads the controls.
    virtual void set_data(PEPage& page);
    /// The label of a scene object, else the object's class name; empty
    /// without object.
    virtual CString get_caption();
    /// Appends "  :ON" or "  :OFF" when turn_off(1) answers 0 or 1.
    virtual void modify_caption(CString& caption);
    /// Binds page controls to the object's tracks (PEPage::wnd_track_pair).
    virtual void map_controls_to_tracks(PEPage& page);
    /// Adds the object's animatable tracks for the curve editor.
    virtual void map_tracks_to_dividers(TrackServiceCollection* tracks);
    /// Whether the curve editor lists the node.
    virtual bool add_to_track_editor();
    /// Re-points the edited object; an override may edit another object
    /// instead (see CreateEditorHandlerFor).
    virtual void set_object(GObject* object);
    /// Mode 1 asks, any other mode toggles first. 1: off, 0: on, -2: not
    /// now, anything else: the object has no such state (the base: 2).
    virtual int turn_off(int mode);
    /// The handler that takes the drag: the parent's answer in the base.
    virtual GEditorHandler* candrop(DraggedObjectsIterator& dragged);
    virtual int catchdrop(const GMover* mover);
    virtual void catchdrag(GMover& mover);
    /// Adds the child handlers (null entries allowed); none in the base.
    virtual void collect_subnodes(GEditorHandlerCollection& children);
    /// Opens an object-database entry for editing; false in the base.
    virtual bool edit_object(const GObjectPlace& where);
    /// Whether an update request refreshes the page; always in the base.
    virtual int check_before_update(PE_Extension* extension);

    /// Own map first; what is not handled goes to the parent, "Delete
    /// property" (37050) as "delete this child" (37135), which a parent
    /// keeps to itself.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    // ---- finding handlers --------------------------------------------------------------
    /// The handler class bound to the object class (or to its nearest
    /// bound base class); null for null or an unbound chain.
    static const GMetaClass* SelectEditorClassFor(const GMetaClass* objectClass);
    /// A new handler of the class bound to the object class, or null.
    static GEditorHandler* CreateEditorHandlerFor(const GMetaClass* objectClass);
    /// A new handler (the caller's) bound to the object, or to the object
    /// its handler redirected to, or null. Redirections are followed at
    /// most kMaxRedirections times; a handler that redirects further gives
    /// null, and every handler made on the way is deleted.
    static GEditorHandler* CreateEditorHandlerFor(const GObject* object);
    static constexpr int kMaxRedirections = 16;
    /// A new handler of the named class (one a later library may bring)
    /// given the object when there is one; null while the class is unknown
    /// or builds no handler.
    static GEditorHandler* CreateByClassName(const char* name, GObject* object);
    /// A new handler of the class; null when it builds none, and an object
    /// of another kind it built is destroyed again.
    static GEditorHandler* BuildHandler(const GMetaClass* handlerClass);
    /// The registry of the handler classes by object class.
    static GClassRegistry& Registrations();

    // ---- the tree of handlers ----------------------------------------------------------
    GObject* get_object() const { return m_object.get(); }
    void set_parent(GEditorHandler* parent) { m_parent = parent; }
    GEditorHandler* get_parent() const { return m_parent.get(); }
    /// The child handlers, null when there are none.
    GEditorHandlerCollection* get_subnodes() const { return m_children; }
    /// The handler's node in the editor's tree; null while not shown.
    HTREEITEM get_tree_item() const { return m_item; }
    void set_tree_item(HTREEITEM item) { m_item = item; }
    /// The display name of the handler's class (without one, the class
    /// name as words), through modify_caption.
    CString get_node_text();
    /// A class name as a person reads it: the class prefix and the handler
    /// ending dropped, words parted at capitals ("GObjectColorHandler":
    /// "Object Color").
    static CString ReadableClassName(const char* name);

    /// Rebuilds the child list: the old one is condemned; null entries are
    /// dropped; every child gets this handler as parent, and a child without
    /// object edits this handler's object; only null entries leave none.
    void fill_subnodes();
    /// Condemns the child list.
    void free_subnodes();
    /// `handler` is this handler's parent, or the parent's parent, ...
    bool is_subobject(const GEditorHandler& handler) const;
    /// Depth first from this handler, children from the last: the first
    /// handler for which `visit` answers false, or null.
    GEditorHandler* traverse_handlers_tree(bool (*visit)(GEditorHandler& handler, void* data),
                                           void* data);
    /// The context menu offers Copy (37053).
    bool can_copy();

    // ---- the editor that shows the handler ---------------------------------------------
    PropertiesEditor* get_property_editor();
    /// The page that editor shows (not necessarily this handler's).
    PEPage* get_active_editor();
    GEditorHandler* get_current_handler();
    void update_toolbar();
    /// Writes the node text into the handler's tree item.
    void update_item_name();
    void refresh_subtree();
    void delayed_refresh_subtree();
    void expand(bool open);

    // ---- the preview window ----------------------------------------------------------------
    /// The shared preview window; with `create` made when there is none.
    /// Null when there is none (never made, or closed by the user).
    static GProjection* GetPreviewWnd(int create);
    /// Brings the preview window up and redraws its view port (waiting for
    /// the rendering with `wait`); this handler's object becomes the last
    /// previewed one. Nothing without a preview window.
    void draw_preview(bool wait);
    static GObject* LastPreviewedObject();

    // ---- visited places --------------------------------------------------------------------
    /// Records (this object, this handler class) as the newest place.
    void set_last_visited_place();
    /// Records (the object, the class bound to its class).
    static void SetLastVisitedPlace(GObject& object);
    /// The index of this handler's place among the records (newer places
    /// have higher indexes), -1 when it has none.
    long get_visited_place_index() const;
    /// The number of records (places whose objects still live are kept).
    static long VisitedPlacesCount();

    void OnUpdatePeTurnoff(CCmdUI* ui);
    void OnUpdatePeCopy(CCmdUI* ui);
    void OnUpdatePeModificationCommands(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    static void RecordVisitedPlace(GObject* object, const GMetaClass* handlerClass);

    HTREEITEM m_item = nullptr;
    GEditorHandlerCollection* m_children = nullptr;
    GPointer m_object;
    TGPointer<GEditorHandler> m_parent;
};

/// The child handlers of a handler; the tree builds it owning, and an
/// owned handler is deleted when it is freed.
class GEditorHandlerCollection : public GCollection
{
public:
    explicit GEditorHandlerCollection(bool owning);
    ~GEditorHandlerCollection() override;

    GEditorHandler* at(long i) const { return static_cast<GEditorHandler*>(GCollection::at(i)); }
    long insert(GEditorHandler* handler) { return GCollection::insert(handler); }

    void freeItem(void* item) override;
};

/// A handler whose menu offers Copy and Paste.
class CopyPasteHandler : public GEditorHandler
{
public:
    unsigned get_menu_idr() override;
};

/// Binds a handler class (first) to an object class while it lives (a
/// static of the library that defines the handler). Going, it removes the
/// binding it made; a binding another registrator put in its place stays.
using GEditorRegistrator = GClassRegistrator<&GEditorHandler::Registrations>;
extern template class GClassRegistrator<&GEditorHandler::Registrations>;
