// Changes made on property pages as undoable steps. The page command
// records, before the change, the editor, the handler's class and object,
// a page filled with the object's values, the keys of the page's tracks
// and, for a placement page, the object's location matrix; its first run
// records the same after the change. Undo and redo write one record back
// through a fresh handler of the recorded class. The paste of copied page
// values is the same command with the "after" record given by the caller.
//
// `GeneralPEPageCommand` (`editor/PageCommands.h`, mask 0x28, in the editor's undo buffer) records,
// before and after a page change, a windowless page filled by the handler, the keys of the page's
// tracks with weak references to those very tracks, and the local matrix of a placement page (move,
// scale, rotate and, so that its undo gives the matrix back, height); undo and redo write one
// record through a fresh handler of the recorded class (redo the matrix and page only while the
// editor has a root handler); keys go back only onto the tracks they came from, and a replaced
// track makes the step answer false. `CopyPastePEPageCommand` (paste of page values, with or
// without keys) is the same command with the "after" record given; it has no frame of its own and
// so no texts, like `TurnoffHandlerCommand` (`controls/ControlCommands.h`), which switches the
// editor's node off and on.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "app/editor/PropertiesEditor.h"
#include "app/module/Forward.h"
#include "math/Matrix3D.h"

#include <memory>
#include <vector>

class GAnimationTrack;
class GMetaClass;

class GeneralPEPageCommand : public GeneralCommand
{
public:
    /// The property page and the context layer.
    static constexpr unsigned long kUpdateMask = 0x28;

    GeneralPEPageCommand();
    ~GeneralPEPageCommand() override;

    /// Binds the command to the editor and its undo buffer (undo on when
    /// the editor has one) and records the state before the change; called
    /// before the change is made.
    void set_editor(PropertiesEditor* editor);
    /// The editor, null once it is gone.
    PropertiesEditor* get_editor() const;

    /// Records the state after the change; false without editor, current
    /// handler or object. Without a page nothing is recorded.
    bool execute_command() override;
    /// Writes the state before back; false when the object, the editor or
    /// the record is gone, when the handler refuses the values or when the
    /// recorded tracks are no longer the object's.
    bool Undo() override;
    /// Writes the state after back; the matrix and the page only while the
    /// editor has a root handler.
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    /// The keys of `saved` back onto the tracks they were taken from: false
    /// (nothing written) when a track is gone or no longer of its type.
    bool change_tracks(const CTrackAndTypeList& saved);
    /// A new handler of the recorded class on the object, or null.
    GEditorHandler* fresh_handler(GObject& object) const;
    /// The editor's page refreshed when its handler edits `object` and the
    /// page is of the kind of `values` (any kind with null).
    void refresh_shown_page(GObject& object, const PEPage* values);
    bool placement_page() const { return placement; }

    GPointer editor_ref;
    const GMetaClass* handler_class = nullptr;
    GPointer edited_object;
    /// The pages before and after the change; the command's own.
    std::unique_ptr<PEPage> before_page;
    std::unique_ptr<PEPage> after_page;
    CTrackAndTypeList before_tracks;
    CTrackAndTypeList after_tracks;
    /// The tracks of the page's pairs when the state before was recorded.
    std::vector<TGPointer<GAnimationTrack>> track_pairs;
    bool tracks_recorded = false;
    Matrix3D before_matrix;
    Matrix3D after_matrix;
    bool placement = false;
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
    void set_curr_loc_matr(const Matrix3D& matrix) { after_matrix = matrix; }
    /// The keys to paste onto the page's tracks (copies are kept).
    void set_curr_tracks(const CTrackAndTypeList& tracks);

    /// Writes the pasted state; fails without editor, current handler or
    /// object, or when the handler refuses the values.
    bool execute_command() override;
    bool Redo() override;

    G_DECLARE_META()

private:
    bool with_tracks = false;
};
