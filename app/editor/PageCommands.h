// Changes made on property pages as undoable steps: the page command,
// which records the editor, the node and the page's values before the
// change, and the paste of copied page values (with or without the copied
// keys), which writes a page of values into the current node's object and
// on undo writes the values and keys from before back.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "app/editor/PropertiesEditor.h"
#include "math/Matrix3D.h"

#include <memory>

class GEditorHandler;
class GMetaClass;
class PEPage;

class GeneralPEPageCommand : public GeneralCommand
{
public:
    /// The property page and the context layer.
    static constexpr unsigned long kUpdateMask = 0x28;

    GeneralPEPageCommand();
    ~GeneralPEPageCommand() override;
    bool execute_command() override { return false; }

    /// Binds the command to the editor and its undo buffer (undo on when
    /// the editor has one) and records the state before: the current
    /// page's tracks, a moving handler's location matrix, the handler's
    /// class and object and a page filled with the present values.
    void set_editor(PropertiesEditor* editor);

    APP_ACTION_FRAME()

protected:
    /// The editor's current handler when it is the recorded one (found in
    /// the editor's tree otherwise); null when it is gone.
    GEditorHandler* recorded_handler();
    /// Writes a page of values (and, for a moving handler, the matrix)
    /// into the recorded handler's object, the keys of matching tracks
    /// replaced by `tracks`; then the page is refilled.
    bool write(PEPage* values, const Matrix3D& placement, const CTrackAndTypeList* tracks);

    GPointer editor_ref;
    PropertiesEditor* editor = nullptr;
    PropertiesEditor* editor_given = nullptr;
    const GMetaClass* handler_class = nullptr;
    GPointer object_ref;
    GObject* object = nullptr;
    GObject* object_given = nullptr;
    /// The pages before and after the change; the command's own.
    std::unique_ptr<PEPage> page_before;
    std::unique_ptr<PEPage> page_after;
    Matrix3D placement_before;
    Matrix3D placement_after;
    CTrackAndTypeList tracks_before;
    CTrackAndTypeList tracks_after;
    bool with_tracks = false;
};

/// The paste of copied page values. It has no texts of its own: those of
/// its base answer only for the base.
class CopyPastePEPageCommand : public GeneralPEPageCommand
{
public:
    CopyPastePEPageCommand();
    ~CopyPastePEPageCommand() override;

    /// Takes the page over as the page after the change.
    void set_curr_page(PEPage& page);
    void set_curr_loc_matr(const Matrix3D& matrix) { placement_after = matrix; }
    /// The keys to paste onto tracks of the same type (copies are kept).
    void set_curr_tracks(const CTrackAndTypeList& tracks);

    /// Fails without editor, current handler or object.
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    G_DECLARE_META()
};
