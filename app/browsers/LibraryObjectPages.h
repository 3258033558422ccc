// The property editor's pages of a library entry: a double-click in the
// library browser makes the entry's mediator the selection and installs a
// fresh copy of the stored object as the edited library object, in one
// undoable step. The entry's node shows its icon and movie pages and, for
// entries of writable libraries, the stored object's own pages with a page
// that writes the edited object back into the library.
//
// A double-click reaches the main editor's `ODB_PE_Extension` (a call-back of every resource file):
// one compound step installs a fresh copy of the stored object as
// `ODBObjectPropertiesHandler::editable_property` (a weak pointer, through
// `AssignODBPropertyCommand`, which condemns the object it left out of use when it goes) and,
// unless the entry is selected already, selects the entry's `ODB_MediatorSelectorItem`.
//
// The entry's node (`ODBMediatorMainHandler`, caption its object name) holds the icon page (a
// loaded picture is stored at once at 64 x 64), the movie page (the platform's movie window in the
// place of its static; the movie it shows is stored, or the attribute removed, when the page is
// left; the stored movie opens also for read-only entries, which refuse other files) and, for
// writable libraries and references into writable ones, the stored object's own handler below "Save
// changes", which hands the work to an `ODBObjectInPlaceEditor` (`ODBObjectInPlaceEditor.h`, the
// mix-in of plug-in handlers that save the entry themselves) or puts the object at the entry's
// place. The shown entry renamed changes the caption; removed, it resets the editor.
#pragma once

#include "app/browsers/ODBObjectInPlaceEditor.h"
#include "app/commands/GeneralCommand.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEExtensions.h"
#include "app/editor/PEPage.h"
#include "gui/dialogs/GPixelMapView.h"

class ODB_Mediator;
class PixelMap;

/// The node of a library entry; its caption is the entry's object name.
class ODBMediatorMainHandler : public GEditorHandler
{
public:
    CString get_caption() override;
    /// The icon and movie pages; the stored object's pages when the entry
    /// (and the library a reference points into) is writable.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class ODBMediatorIconHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

class ODBMediatorMovieHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// A changed movie name stores the new movie, an empty one removes it.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

/// The stored object's own pages below the entry, through the handler
/// registered for the object's class.
class ODBObjectPropertiesHandler : public GEditorHandler
{
public:
    ~ODBObjectPropertiesHandler() override;

    PEPage* get_editor(CWnd* parent) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;

    /// The handler of the edited library object, once; "Can't read object
    /// from library" without one.
    void edit_properties_of_object();
    /// "Save changes": the sub-handler saves itself, or its object replaces
    /// the stored one. False when nothing was stored.
    bool store_object_to_library();
    GEditorHandler* sub_handler() const { return m_sub.get(); }

    /// The object last read from a library for editing (weak).
    static TGPointer<GObject> editable_property;
    static void reset_editable_property();

    G_DECLARE_META()

private:
    TGPointer<GEditorHandler> m_sub;
    bool m_handedOver = false;
};

/// Dialog 14172: the entry's icon, "Load" and "Save".
class ODBIconPage : public PEPage
{
    DECLARE_DYNAMIC(ODBIconPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit ODBIconPage(CWnd* parent);
    ~ODBIconPage() override;

    void DoDataExchange(CDataExchange* dx) override;
    void OnLoad();
    void OnSave();
    /// Stores the picture (taken) resized to the icon side as the entry's
    /// icon and shows it; false without a writable entry.
    bool set_icon(PixelMap* loaded);
    /// Shows a copy of the picture (null: none).
    void show_icon(const PixelMap* icon);
    GPixelMapView& view() { return m_view; }

    ODB_Mediator* mediator = nullptr;

private:
    CButton m_load;
    GPixelMapView m_view;
    bool m_bound = false;
};

/// Dialog 14191: the entry's movie in a movie window, "Load" and "Save".
class ODBMoviePage : public PEPage
{
    DECLARE_DYNAMIC(ODBMoviePage)
    DECLARE_MESSAGE_MAP()
public:
    /// Child, visible, border, no automatic resizing.
    static constexpr unsigned long kMovieWindowStyle = 0x50800001;
    static constexpr int kMaxMovieName = 1024;

    explicit ODBMoviePage(CWnd* parent);
    ~ODBMoviePage() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnLoad();
    void OnSave();
    /// Leaving the page (the editor's current one) takes its movie first.
    void OnDestroy();
    /// Opens the file in the movie window and fits it.
    bool open_movie(const char* file);
    /// Writes the stored movie to the file; "Can't save AVI file" when
    /// that fails.
    bool save_movie(const char* file);
    HWND movie_window() const { return m_movie; }

    ODB_Mediator* mediator = nullptr;
    GString movie_name;

private:
    void fit_movie();

    CButton m_load;
    HWND m_movie = nullptr;
    bool m_bound = false;
};

/// Dialog 14193: "Save changes".
class ODBObjectPropertiesPage : public PEPage
{
    DECLARE_DYNAMIC(ODBObjectPropertiesPage)
    DECLARE_MESSAGE_MAP()
public:
    ODBObjectPropertiesPage(ODBObjectPropertiesHandler* owner, CWnd* parent);
    void OnSaveChanges();

    ODBObjectPropertiesHandler* handler;
};

/// The main editor follows the library browser: a clicked entry becomes
/// the selection with a fresh copy of its object, the shown entry's rename
/// changes the caption and its removal resets the editor.
class ODB_PE_Extension : public PE_Extension
{
public:
    ODB_PE_Extension();
    ~ODB_PE_Extension() override;

    /// The compound step of a click on the entry; false when the selector
    /// has no item for it.
    bool entry_clicked(ODB_Mediator& mediator);

    G_DECLARE_META()

private:
    static void LibraryCallBack(GCallBackReason reason, void* info, void* data);
};

/// Installs the object read from a library as the edited library object.
class AssignODBPropertyCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kUpdateMask = 0x303D;

    AssignODBPropertyCommand();
    /// Condemns the object the command left out of use.
    ~AssignODBPropertyCommand() override;

    void Set(GObject* oldObject, GObject* newObject);
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

private:
    TGPointer<GObject> m_old;
    TGPointer<GObject> m_new;
};
