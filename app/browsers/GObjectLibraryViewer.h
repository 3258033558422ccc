// The object library browser's viewer: one open library, at the same time
// the icon list of its current folder and the object database that holds
// the library open. Its contents follow the library's call-backs; rereading
// and flushing are deferred through posted messages and coalesced. Objects
// are created through the plug-in creators (ODBCreator), renamed by label
// editing, deleted, arranged, and dragged between libraries, into the scene
// and onto pages (ODB_DraggedObject, ODB_DraggedTree).
//
// `GObjectLibraryViewer` is at once the icon list, a drop target and the `ObjectDatabase` holding
// the library open: it follows the resource file's call-backs of its own file, rereads on message
// 1126 and flushes on 1125, each coalesced, and composes every icon once per validation (the
// default picture, resource 150, for objects without one; the 11 x 11 shortcut mark, resource 261,
// at the bottom left of references).
//
// Its own call-back reasons (`Reason_ViewerActivated`, `Reason_GainedFocus`, `Reason_ItemClicked`,
// the contents' invalidation and validation) go through `ResourceFile::EvokeCallback` with a
// `LibraryViewerNotice` (the file's server, then the viewer or mediator); the tree, the main
// window's caption and the shell's clicked-object hook (`ItemClickedHook`,
// `GFlashPlayer::FlashCallBackFunc`, which needs the absent Flash control) listen to them. Library
// names come from the application's library menu through `GLibraryMainWindow::LibraryNameHook`, set
// by the shell side. Drags carry `ODB_DraggedObject` (an entry) and `ODB_DraggedTree` (a folder) in
// a `GMover`; `drag_objects_over` decides by key state and source, the copy, move and link
// operations ask the option's question and `GReplaceObjectDialog` for existing entries, and a move
// deletes from its source only what was really copied.
//
// Files from the desktop arrive as `WM_DROPFILES` and are named by their names without folders; a
// symbolic link is followed only to a regular file. The project's window block (version 5) ends
// with the browser's record (`GLibraryMainWindow::save`), read back with option 0x10 only. The
// platform's list view places icons at positions of their own (`LVM_SETITEMPOSITION`) for the
// viewer's arranging. A display test shows four objects beside the tree
// (`build/screenshots/library-browser.png`).
#pragma once

#include "app/browsers/ODBCreator.h"
#include "app/module/Forward.h"
#include "base/CallBack.h"
#include "base/InstalledHook.h"
#include "gui/GIdler.h"
#include "gui/objectdb/ODBFilters.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "gui/responders/GMover.h"
#include "gui/responders/GWndDropTarget.h"
#include "platform/mfc/afxcmn.h"

#include <memory>
#include <vector>

class GObjectPlace;
class PixelMap;
template <class T> class TGVector;

/// What the viewer's own call-back reasons receive: the identity of the
/// library file and, by reason, a viewer or a mediator.
struct LibraryViewerNotice
{
    ResourceFileServer* identity = nullptr;
    void* subject = nullptr;
};

class GObjectLibraryViewer : public CListCtrl, public GWndDropTarget, public ObjectDatabase
{
    DECLARE_DYNAMIC(GObjectLibraryViewer)
    DECLARE_MESSAGE_MAP()
public:
    /// Bits of the browser's options.
    enum Option : unsigned
    {
        ConfirmDelete = 1,
        ConfirmReplace = 2,
        ConfirmCopy = 4,
        ConfirmMove = 8,
        OpenWithProject = 16,
        ShowSubtrees = 32,
        ConfirmShortcut = 64,
        OpenReadOnly = 128,
    };
    static constexpr int OptionCount = 8;
    /// Every confirmation and both opening options, no subtrees.
    static inline unsigned gOptions = 223;
    static unsigned int Options() { return gOptions; }
    static void Options(unsigned int options) { gOptions = options; }

    /// The commands and messages of a viewer.
    enum : unsigned
    {
        CmdPack = 37048,
        CmdDelete = 37049,
        CmdArrange = 37119,
        CmdFirstCreator = 38684,
        MsgDelayedSaving = 1125,
        MsgValidateContent = 1126,
        MsgDeleteItems = 1159,
    };
    /// Ids of the creator menu entries.
    static constexpr int MenuRange = 32;
    static constexpr int IconSide = 64;

    static const GCallBackReason Reason_ViewerActivated;
    static const GCallBackReason Reason_GainedFocus;
    static const GCallBackReason Reason_ItemClicked;
    static const GCallBackReason Reason_ContentInvalidated;
    static const GCallBackReason Reason_ContentValidated;

    /// No file, read-write; the default icon and the shortcut overlay.
    GObjectLibraryViewer();
    ~GObjectLibraryViewer() override;

    bool open(const char* name, int mode) override;
    void close() override;
    /// Under the wait cursor.
    bool pack() override;

    void set_filter(ODB_ContentsFilter* filter);
    /// Validated first when invalid.
    const ODB_MediatorsArray* get_current_contents();
    void select_item(int index, bool);
    void get_selected_items(ODB_MediatorsArray& result);
    void get_selected_names(TGVector<GResourceFullName>& names);

    void reread() { invalidate_content(); }
    void invalidate_content();
    void validate_content();
    bool content_valid() const { return m_contents != nullptr; }
    void delayed_saving();
    void set_item_size(const CSize& size);
    const CSize& item_size() const { return m_iconSize; }
    /// Removes the selected objects, asking first with option 0x01.
    void delete_selected_items();
    void adjustItemPositions();
    void on_gained_focus();

    /// The picture composed for list item i (null before it is loaded).
    const PixelMap* composed_icon(int i) const;
    /// Composes the picture of item i into the image list once.
    void load_icon(int i);
    /// The library window this viewer lives in, or null.
    GLibraryWindow* library_window() const;

    /// Creator `index` of the library window makes a new entry in the
    /// current folder; label editing starts on it.
    void OnCreateObject(UINT id);

    // Drag and drop.
    DROPEFFECT drag_objects_over(const GResourcePath& target, COleDataObject* data,
                                 unsigned long keys);
    bool drop_objects(const GResourcePath& target, COleDataObject* data, DROPEFFECT effect);
    void copy_dropped_items_from(const GResourcePath& target, ObjectDatabase& source,
                                 const TGVector<GResourceFullName>& names);
    void move_dropped_items_from(const GResourcePath& target, GObjectLibraryViewer& source,
                                 const TGVector<GResourceFullName>& names);
    void link_dropped_items_from(const GResourcePath& target, ObjectDatabase& source,
                                 const TGVector<GResourceFullName>& names);
    void copy_dropped_directory_from(const GResourcePath& target, ObjectDatabase& source,
                                     const GResourcePath& folder);
    void move_dropped_directory_from(const GResourcePath& target, ObjectDatabase& source,
                                     const GResourcePath& folder);
    /// Files from the desktop: each is read (copy, move) or referred to
    /// (link) under its name without folders, made unique.
    void drop_files(const GResourcePath& target, const std::vector<GString>& files,
                    DROPEFFECT effect);
    void drop_files(const GResourcePath& target, HDROP files, DROPEFFECT effect);
    /// Makes the names unique in the current folder and lets the user edit
    /// them; false when the user refuses.
    bool build_unique_names(TGVector<GString>& names);

    /// The effect for a key state and a default: Ctrl+Shift link, Ctrl
    /// copy, Shift move, none the default.
    static DROPEFFECT EffectForKeys(unsigned long keys, DROPEFFECT fallback);
    /// Where arranging puts item k of n: cells of `cell`, icons
    /// `iconWidth` wide, in a client area of `area`.
    static CPoint ItemPosition(int k, int n, CSize cell, int iconWidth, CSize area);
    /// Called after Reason_ItemClicked with the same reason and notice and
    /// the viewer (the help movie of the clicked object).
    using ItemClickedHook = GHook<GCallBackFunction, struct ItemClickedSeam>;
    /// The viewer of a library window holding this database, or null.
    static GObjectLibraryViewer* ViewerOf(const ObjectDatabase* database);

    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnSetFocus(CWnd* old);
    void OnDropFiles(HDROP drop);
    LRESULT OnDelayedSaving(WPARAM, LPARAM);
    LRESULT OnValidateContent(WPARAM, LPARAM);
    LRESULT OnDeleteItems(WPARAM, LPARAM);
    void OnODBPack();
    void OnUpdateODBPack(CCmdUI* ui);
    void OnODBDelete();
    void OnUpdateODBDelete(CCmdUI* ui);
    void OnODBArrange();
    void OnUpdateCreateObject(CCmdUI* ui);
    void OnBeginLabelEdit(NMHDR* notice, LRESULT* result);
    void OnEndLabelEdit(NMHDR* notice, LRESULT* result);
    void OnDblClk(NMHDR* notice, LRESULT* result);
    void OnKeyDown(NMHDR* notice, LRESULT* result);
    void OnGetDispInfo(NMHDR* notice, LRESULT* result);
    void OnBeginDrag(NMHDR* notice, LRESULT* result);

private:
    /// An item of this file's folder is shown now.
    bool shown(const GResourcePath& folder) const;
    void item_clicked();
    void copy_items_from(const GResourcePath& target, ObjectDatabase& source,
                         const TGVector<GResourceFullName>& names);
    /// Pair by pair; false when the replace dialog was cancelled. `done`
    /// gets the source names really copied.
    bool copy_items_from(const TGVector<GResourceFullName>& targets, ObjectDatabase& source,
                         const TGVector<GResourceFullName>& names,
                         TGVector<GResourceFullName>* done = nullptr);
    void delete_items(const TGVector<GResourceFullName>& names);
    void mark_items(const TGVector<GResourceFullName>& names);
    void drop_non_DB_object(const GResourcePath& target, const GMover& mover);
    void drop_one_object(const GResourceFullName& name, const GObjectPlace& place,
                         const PixelMap* icon, DROPEFFECT effect);
    /// The Yes/No box of an option's string; true without the option.
    bool confirm(unsigned option, unsigned text, const GResourcePath& target);
    static void ResourceFileCallBackFunc(GCallBackReason reason, void* info, void* data);

    std::unique_ptr<ODB_ContentsFilter> m_filter;
    std::unique_ptr<ODB_MediatorsArray> m_contents;
    CSize m_iconSize{IconSide, IconSide};
    std::unique_ptr<PixelMap> m_defaultIcon;
    std::unique_ptr<PixelMap> m_overlay;
    std::vector<bool> m_loadedIcons;
    std::vector<std::unique_ptr<PixelMap>> m_composed;
    CImageList m_images;
    GAccelerators m_accelerators;
    /// The replace question's state during one operation: 1 ask, 2 all.
    int m_replaceMode = 1;
};

/// A dragged object seen as T, or null.
template <class T> T* g_cast_dragged(const DraggedObject* object)
{
    return object ? static_cast<T*>(object->cast_to_(T::gTypeInfo_)) : nullptr;
}

/// A library entry in a drag.
class ODB_DraggedObject : public DraggedObject
{
public:
    explicit ODB_DraggedObject(ODB_Mediator* mediator);
    ~ODB_DraggedObject() override;

    ODB_Mediator* get_mediator() const { return m_mediator; }
    const GMetaClass* get_object_class_id() override;
    PixelMap* get_icon() override;

    static const type_info gTypeInfo_;
    const type_info& getTypeInfo_() const override { return gTypeInfo_; }
    void* cast_to_(const type_info& type) const override;

protected:
    GObject* copy_object() override;

private:
    ODB_Mediator* m_mediator;
};

/// A library folder in a drag.
class ODB_DraggedTree : public DraggedObject
{
public:
    ODB_DraggedTree(ObjectDatabase& database, const GResourcePath& folder);
    ~ODB_DraggedTree() override;

    ObjectDatabase& get_DB() const { return m_database; }
    const GResourcePath& get_path() const { return m_folder; }

    static const type_info gTypeInfo_;
    const type_info& getTypeInfo_() const override { return gTypeInfo_; }
    void* cast_to_(const type_info& type) const override;

private:
    ObjectDatabase& m_database;
    GResourcePath m_folder;
};
