// The property editor's page of L-system sources kept in object libraries:
// it compiles the entry's open source window and opens one on the entry.
// The library window's creators make new source entries.
//
// `CLSystemSource` (the document: its place, the error record of its last failed build,
// `all_lsystem_sources` in order of creation, `save_source`, `compile`, a ".l" file byte for byte,
// a library place stored as a `RawLSource` or as the target's `make_object_to_store`, "Save … to
// the Data Base?" before a modified library source closes); the library page
// `ODBInPlaceLsystemPage` (dialog 262: "Run L-System" compiles the entry's open source window,
// "Edit L-System" opens one on the entry the property editor shows) of `LObjectEditorHandler` (a
// `GEditorHandler` and an `ODBObjectInPlaceEditor`: `edit_object` opens a source window on the
// entry, `save_object` saves the open one, so "Save changes" of the library pages reaches it), the
// editor bound to `RawLSource` and so to `LObject` ("L-Object Editor" by string 64500); the library
// window's creators "lsystem::LObjectODBCreator" ("L-System": an `LObject` "OBJECT Name END") and
// "lsystem::RawLSourceODBCreator" ("L-System component": a `RawLSource` "//L-System component"),
// whose entries take the name of their class.
#pragma once

#include "app/browsers/ODBCreator.h"
#include "app/browsers/ODBObjectInPlaceEditor.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "base/GObjectPlace.h"

class LObjectEditorHandler;

/// Dialog 262: "Run L-System" and "Edit L-System".
class ODBInPlaceLsystemPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    ODBInPlaceLsystemPage(LObjectEditorHandler* owner, CWnd* parent);

    /// "Run L-System": compiles the entry when its window is open.
    void OnCompile();
    /// "Edit L-System": opens a source window on the library entry the
    /// property editor shows.
    void OnEditLsystem();

    LObjectEditorHandler* handler;
};

/// The editor of raw sources and L-objects in libraries; it saves the entry
/// itself, through the open source window of its place.
class LObjectEditorHandler : public GEditorHandler, public ODBObjectInPlaceEditor
{
public:
    LObjectEditorHandler();
    ~LObjectEditorHandler() override;

    /// The page on dialog 262 of the module, a child of `parent`.
    PEPage* get_editor(CWnd* parent) override;
    /// Keeps the place and opens a source window on it; true when opened.
    bool edit_object(const GObjectPlace& where) override;
    /// Saves the open source of the edited place; false when none is open.
    bool save_object() override;
    /// Compiles the open source of the edited place, if there is one.
    void compile();

    /// The place of the edited entry (the mix-in's place).
    GObjectPlace& edited_place;

    G_DECLARE_META()

private:
    class CLSystemSource* open_source() const;
};

/// "L-System": a new L-object holding "OBJECT Name END".
class LObjectODBCreator : public ODBCreator
{
public:
    void create_object(ObjectDatabase* database, GResourceFullName& name, GObject*& object,
                       GString& proposed) override;
    bool get_menu_text(GString& text) override;
    G_DECLARE_META()
};

/// "L-System component": a new raw source holding "//L-System component".
class RawLSourceODBCreator : public ODBCreator
{
public:
    void create_object(ObjectDatabase* database, GResourceFullName& name, GObject*& object,
                       GString& proposed) override;
    bool get_menu_text(GString& text) override;
    G_DECLARE_META()
};
