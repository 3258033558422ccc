// Every change made in a page control as one undoable command.
//
// A GeneralControlCommand records where the change was made: the property
// editor, the object at the root of its handler tree, the edited object,
// the handler's class and the control's id. Undo and redo, however much
// later, bring that page back into the editor (showing the recorded root
// object again when the editor moved on), put the value into the control
// and let the handler copy the page into the object. Done in animation or
// manual-key mode, the command keys exactly the tracks of the controls
// whose snapshot changed (GeneralAnimationCommand).
//
// One class per control kind keeps the value before and after and knows
// how to put it into its control; the page controls (PageControls.h) make
// them when an edit begins and run them when it ends with a change.
//
// Running (`ControlCommands.h`) puts the value into the control, lets the handler's `get_data`
// write the whole page into the object and refreshes the page; `action_done` keys, in animation or
// manual-key mode, exactly the tracks whose control snapshot changed (`GeneralAnimationCommand`)
// and stores the new snapshot. Undo and redo find the page again: when the editor shows another
// object it is asked to show the recorded root object at once, the handler of the recorded class
// and object is searched in its tree and made current, and the value goes into the control there; a
// command whose object, editor or root is gone fails and changes nothing.
//
// A command begun while a command puts a value into a text control starts frozen, so undo puts the
// focus into the field and leaving it runs nothing. Numeric fields commit at the points of their
// mode (spin steps live without undo entries, focus lost, Enter, the commit request
// "WM_GNUMEDIT_UPDATE", which goes only to a focus window of the sender's thread and is ignored
// while the field's own prompt is open), accept whatever `strtod` reads whole within the range,
// refuse the rest with prompt 61713 or 61715 and stay light yellow (249, 248, 183) until applied.
// Control commands run on the user-interface thread and take no locks of their own besides the
// numeric field's commit lock. `CStringCommand` and `CCheckListBoxCommand` (one bit per item) serve
// controls that a dialog, not typing, changes.
#pragma once

#include "app/commands/GeneralAnimationCommand.h"
#include "app/module/Forward.h"
#include "base/BitSet.h"
#include "base/GObject.h"
#include "image/Colors.h"
#include "platform/mfc/afxstring.h"

#include <functional>

class CWnd;
class GMetaClass;

class GeneralControlCommand : public GeneralAnimationCommand
{
public:
    GeneralControlCommand();
    ~GeneralControlCommand() override;

    /// Records the editor, handler class, edited object and root object of
    /// the page that holds `control`; the editor's undo buffer becomes the
    /// command's, and undo is on exactly when that buffer exists.
    void make_undo_data(CWnd* control);
    /// The same from an editor and a handler given directly (either null).
    void make_undo_data(PropertiesEditor* editor, GEditorHandler* handler);
    /// The recorded editor while it lives.
    PropertiesEditor* get_editor() const;
    GObject* get_edited_object() const { return edited_object.get(); }

    void set_control_id(unsigned id) { control_id = id; }
    unsigned get_control_id() const { return control_id; }
    /// Set by a control that has already run the command.
    void set_executed(bool on) { executed = on; }
    bool get_executed() const { return executed; }

    /// Keys the page's changed tracks after the first do (in animation or
    /// manual-key mode), takes the page's new snapshot, then the base.
    void action_done(unsigned long cmd_mask, ActionType type) override;
    /// "Change Properties Of " and the edited object's label; empty when
    /// the object is gone or has no label.
    GString get_name(unsigned id) const override;

    APP_ACTION_FRAME()

protected:
    /// A copy's part of this class: the recorded page, the control, the
    /// undo buffer and switch and the update masks of `other` (commands
    /// are copied by their own classes; the base cannot be).
    void copy_recorded(const GeneralControlCommand& other);
    /// Makes the recorded handler current in the recorded editor (showing
    /// the recorded root object at once when the editor shows another)
    /// and finds its page; false when any of them is gone.
    bool check_pe_conditions(bool unused = true);
    /// The first part of it: the recorded handler made current again.
    bool find_recorded_handler();
    /// The common road of every setter: the page found again, the control
    /// of the recorded id on it, `put` the value into the control, the
    /// handler's get_data, the page refreshed from its members.
    bool put_into_control(const std::function<bool(CWnd&)>& put);

    GEditorHandler* handler = nullptr; ///< found by the last check_pe_conditions
    PEPage* page = nullptr;            ///< found by the last check_pe_conditions

private:
    TGPointer<PropertiesEditor> editor;
    GPointer root_object;
    GPointer edited_object;
    const GMetaClass* handler_class = nullptr;
    unsigned control_id = 0;
    bool executed = false;
};

/// A text typed into an edit control.
class GEditCommand : public GeneralControlCommand
{
public:
    explicit GEditCommand(bool frozen = false);
    void set_curr_val(const CString& text) { curr = text; }
    void set_prev_val(const CString& text) { prev = text; }
    const CString& get_prev_value() const { return prev; }
    bool get_frozen() const { return frozen; }
    void set_frozen(bool on) { frozen = on; }

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    bool set_text(const CString& text);

private:
    CString curr, prev;
    bool interactive = true;
    bool frozen;
};

/// A number entered in a numeric field. Its update mask is the preference
/// "ViewportUpdateMode" (61 unless the user chose otherwise).
class GNumEditCommand : public GeneralControlCommand
{
public:
    explicit GNumEditCommand(bool frozen = false);
    void set_curr_val(double v) { curr = v; }
    void set_prev_val(double v) { prev = v; }
    double get_prev_val() const { return prev; }
    double get_curr_val() const { return curr; }
    bool get_frozen() const { return frozen; }
    void set_frozen(bool on) { frozen = on; }

    /// The preference's value, the update mask of every new command;
    /// defined beside the preference (preferences/ViewportPreference.cpp).
    static unsigned long ViewportUpdateMode();

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    bool set_double(double v);

private:
    double curr = 0.0, prev = 0.0;
    bool interactive = true;
    bool frozen;
};

/// A check box's state: 0, 1 or 2 (mixed), so a three-state box comes
/// back mixed.
class GCheckBoxCommand : public GeneralControlCommand
{
public:
    int get_prev_state() const { return prev; }
    void set_prev_state(int state) { prev = state; }
    void set_curr_state(int state) { curr = state; }

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    bool set_control_state(int state);

private:
    int prev = 0, curr = 0;
};

/// The checked button of a radio group as a bit mask (bit i: the i-th
/// button of the group).
class GRadioButtonCommand : public GeneralControlCommand
{
public:
    unsigned get_prev_state() const { return prev; }
    void set_prev_state(unsigned state) { prev = state; }
    void set_curr_state(unsigned state) { curr = state; }

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    bool set_control_state(unsigned state);

private:
    unsigned curr = 0, prev = 0;
};

/// A colour chosen for a colour button.
class GColorButtonCommand : public GeneralControlCommand
{
public:
    void store_undo_colors(const RGB_Color& previous, const RGB_Color& current)
    {
        prev = previous;
        curr = current;
    }

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    bool set_button_color(const RGB_Color& colour);

private:
    RGB_Color curr, prev;
};

/// A combo box's selection and the selected item's data.
class GComboBoxCommand : public GeneralControlCommand
{
public:
    int get_prev_sel() const { return prev_sel; }
    void set_prev_sel(int sel) { prev_sel = sel; }
    void set_curr_sel(int sel) { curr_sel = sel; }
    void set_prev_item(unsigned long data) { prev_item = data; }
    void set_curr_item(unsigned long data) { curr_item = data; }

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    /// False when the index is not an item of the list.
    bool set_sel(int sel, unsigned long data);

private:
    int curr_sel = 0, prev_sel = 0;
    unsigned long curr_item = 0, prev_item = 0;
};

/// A slider's position.
class GSliderCtrlCommand : public GeneralControlCommand
{
public:
    int get_prev_pos() const { return prev; }
    void set_prev_pos(int pos) { prev = pos; }
    void set_curr_pos(int pos) { curr = pos; }

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    bool set_slider_pos(int pos);

private:
    int curr = 0, prev = 0;
};

/// The selected items of a list box, one bit per item.
class GListBoxCtrlCommand : public GeneralControlCommand
{
public:
    const BitSet& get_prev_sel() const { return prev; }
    void set_prev_sel(const BitSet& sel) { prev = sel; }
    void set_curr_sel(const BitSet& sel) { curr = sel; }

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    bool set_list(const BitSet& sel);

private:
    BitSet curr, prev;
};

/// A text the program put into a control (a path chosen in a file
/// dialog); its command mask is 0.
class CStringCommand : public GeneralControlCommand
{
public:
    CStringCommand();
    void set_curr_str(const CString& text) { curr = text; }
    void set_prev_str(const CString& text) { prev = text; }
    const CString& get_prev_str() const { return prev; }

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    bool set_string(const CString& text);

private:
    CString curr, prev;
};

/// The checks and the selection of a check-list box: one bit per item,
/// however many items the list has; its command mask is 0.
class CCheckListBoxCommand : public GeneralControlCommand
{
public:
    CCheckListBoxCommand();
    CCheckListBoxCommand(const BitSet& previousState, int previousSelection);
    void set_curr_state(const BitSet& state) { curr_state = state; }
    void set_prev_state(const BitSet& state) { prev_state = state; }
    const BitSet& get_prev_state() const { return prev_state; }
    void set_curr_sel(int sel) { curr_sel = sel; }
    void set_prev_sel(int sel) { prev_sel = sel; }
    int get_prev_sel() const { return prev_sel; }

    /// The checks of a check list, one bit per item.
    static BitSet ChecksOf(CWnd& list);

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    bool set_state(const BitSet& state, int sel);

private:
    BitSet curr_state, prev_state;
    int curr_sel = -1, prev_sel = -1;
};

/// Switching the editor's current node off or on (37127): the handler
/// toggles (turn_off with 0) and its node text gets " :OFF" or " :ON";
/// undo and redo find the node again and toggle back.
class TurnoffHandlerCommand : public GeneralControlCommand
{
public:
    /// Toggles the recorded handler; false when it is gone. A result other
    /// than off (1) or on (0) leaves the label without a mark.
    bool turn_off();

    bool execute_command() override { return turn_off(); }
    bool Undo() override { return turn_off(); }
    bool Redo() override { return turn_off(); }

    APP_ACTION_FRAME()
};
