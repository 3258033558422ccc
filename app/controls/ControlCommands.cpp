/*
 * Carries out, undoes and redoes changes of single controls on property pages. A command first
 * records the editor, the root object, the edited object and the handler's class. Running it in
 * either direction then finds that handler again, writes the stored old or new value into the
 * control and lets the handler read the page back, so the object changes by the same path as when
 * a user edits the page. Page and handler are looked up on each run, because the editor may show
 * something else by then. Switching a handler off uses the same search but touches no control.
 */
#include "app/controls/ControlCommands.h"

#include "animation/GAnimatableObject.h"
#include "animation/GAnimationTrack.h"
#include "animation/MovieController.h"
#include "app/AppResource.h"
#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/GNumEdit.h"
#include "gui/pickers/GColorPicker.h"
#include "gui/responders/GResponder.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxdlg.h"

APP_ACTION_IMPLEMENT(GeneralControlCommand, GeneralAnimationCommand)
APP_ACTION_IMPLEMENT(GEditCommand, GeneralControlCommand)
APP_ACTION_IMPLEMENT(GNumEditCommand, GeneralControlCommand)
APP_ACTION_IMPLEMENT(GCheckBoxCommand, GeneralControlCommand)
APP_ACTION_IMPLEMENT(GRadioButtonCommand, GeneralControlCommand)
APP_ACTION_IMPLEMENT(GColorButtonCommand, GeneralControlCommand)
APP_ACTION_IMPLEMENT(GComboBoxCommand, GeneralControlCommand)
APP_ACTION_IMPLEMENT(GSliderCtrlCommand, GeneralControlCommand)
APP_ACTION_IMPLEMENT(GListBoxCtrlCommand, GeneralControlCommand)
APP_ACTION_IMPLEMENT(CStringCommand, GeneralControlCommand)
APP_ACTION_IMPLEMENT(CCheckListBoxCommand, GeneralControlCommand)
APP_ACTION_IMPLEMENT(TurnoffHandlerCommand, GeneralControlCommand)

namespace
{
// What the tree search compares. The object alone would not do, since a handler of another class
// for the same object would match too.
struct WantedHandler
{
    const GMetaClass* handlerClass;
    GObject* object;
};

// The sense is inverted: false marks the handler whose class and object both match, true any
// other. find_recorded_handler hands it to the traversal in this form.
bool IsNotWanted(GEditorHandler& handler, void* data)
{
    const auto* wanted = static_cast<const WantedHandler*>(data);
    return !(handler.getMetaClass() == wanted->handlerClass &&
             handler.get_object() == wanted->object);
}

/// The key frame of a change made now: the controller's frame in animation
/// or manual-key mode, else none.
long KeyFrameNow()
{
    const MovieController* controller = MovieController::Get();
    if (controller && (controller->isAnimate() || controller->getManualKey()))
        return controller->getCurrentFrame();
    // Frame 0 is a valid key frame, so "none" has to be negative; action_done tests for frame >=
    // 0.
    return -1;
}

/// Runs `body` with the text control's set-by-command flag raised, so that
/// a command the control starts meanwhile starts frozen.
template <class Body> void WhileSetByCommand(CWnd& control, Body body)
{
    // Only a control that already has a lasting C++ object can carry the flag. For others the cast
    // gives null and the body runs without it.
    auto* setter = dynamic_cast<SetByCommandFlag*>(CWnd::FromHandlePermanent(control.m_hWnd));
    if (setter)
        setter->set_by_command(true);
    body();
    // The body can move the focus and so may lead to the control being destroyed. The setter would
    // then point to a dead object, hence the window is checked before the flag is lowered.
    if (setter && ::IsWindow(control.m_hWnd))
        setter->set_by_command(false);
}
} // namespace

// ---- GeneralControlCommand ---------------------------------------------------------------

GeneralControlCommand::GeneralControlCommand() = default;

GeneralControlCommand::~GeneralControlCommand() = default;

// Goes from the control to its parent, which has to be a PEPage. The page's own handler is
// preferred to the editor's current one. If there is no control or no such page, both pointers
// stay null and the command is left without undo.
void GeneralControlCommand::make_undo_data(CWnd* control)
{
    PEPage* owner = nullptr;
    if (control)
        if (CWnd* parent = control->GetParent())
            owner = dynamic_cast<PEPage*>(CWnd::FromHandlePermanent(parent->m_hWnd));
    PropertiesEditor* pe = owner ? owner->get_editor() : nullptr;
    GEditorHandler* h = owner ? owner->get_handler() : nullptr;
    if (!h && pe)
        h = pe->get_current_handler();
    make_undo_data(pe, h);
}

// Records objects and a class instead of the handler itself, so that find_recorded_handler can
// look the handler up again later. Undo is enabled only if the editor has an undo buffer.
void GeneralControlCommand::make_undo_data(PropertiesEditor* pe, GEditorHandler* h)
{
    editor = pe;
    if (pe)
    {
        UndoBuffer* buffer = pe->getUndoBuffer();
        setUndoBuffer(buffer);
        SetEnableUndo(buffer != nullptr);
    }
    else
        SetEnableUndo(false);
    if (h)
    {
        handler_class = h->getMetaClass();
        edited_object = h->get_object();
    }
    if (pe && pe->get_root_handler())
        root_object = pe->get_root_handler()->get_object();
}

// Takes over where the change belongs and the masks, but no old or new values. The page and the
// handler are left out too, as they are found again on each run.
void GeneralControlCommand::copy_recorded(const GeneralControlCommand& other)
{
    editor = other.editor;
    root_object = other.root_object;
    edited_object = other.edited_object;
    handler_class = other.handler_class;
    control_id = other.control_id;
    undo_buffer = other.undo_buffer;
    enable_undo = other.enable_undo;
    mask = other.mask;
    cmd_mask = other.cmd_mask;
    override_mask = other.override_mask;
}

PropertiesEditor* GeneralControlCommand::get_editor() const
{
    return editor.get();
}

// Brings the editor back to the recorded handler. If the current handler already matches in class
// and object, the editor is left as it is; otherwise the tree is searched and the handler found is
// made current.
bool GeneralControlCommand::find_recorded_handler()
{
    PropertiesEditor* pe = editor.get();
    GObject* root = root_object.get();
    GObject* edited = edited_object.get();
    // An incomplete record fails before the editor is touched.
    if (!pe || !root || !edited || !handler_class)
        return false;
    GEditorHandler* current = pe->get_current_handler();
    if (!current || current->getMetaClass() != handler_class || current->get_object() != edited)
    {
        // The root is set again only if the editor shows another one, so undoing a change within
        // the same object keeps the present tree.
        GEditorHandler* shownRoot = pe->get_root_handler();
        if (!shownRoot || shownRoot->get_object() != root)
            pe->set_new_object(root, true, true); // at once: the search below needs the tree
        WantedHandler wanted{handler_class, edited};
        GEditorHandler* found = pe->traverse_handlers_tree(&IsNotWanted, &wanted);
        if (!found)
            return false;
        pe->make_current(found);
        current = found;
    }
    handler = current;
    return true;
}

// The page is asked for after the handler has been made current; asked for earlier, it could be
// the page of another handler. The argument has no effect.
bool GeneralControlCommand::check_pe_conditions(bool)
{
    if (!find_recorded_handler())
        return false;
    page = editor.get()->get_current_page();
    return page != nullptr;
}

// The common way of the control commands: find the page, let `put` write the control, then have
// the handler take its data from the page. If `put` returns false, the handler does not read the
// page. Each kind supplies only its own `put`.
bool GeneralControlCommand::put_into_control(const std::function<bool(CWnd&)>& put)
{
    if (!check_pe_conditions(true))
        return false;
    CWnd* control = page->GetDlgItem(int(control_id));
    if (!control || !put(*control))
        return false;
    // The control may have moved the editor on (a focus change, a prompt).
    if (!check_pe_conditions(true))
        return false;
    // The handler reads the controls first and the page is refreshed afterwards. The other way
    // round, the refresh could overwrite the value just put in before it was read.
    if (!handler->get_data(*page))
        return false;
    page->UpdateData(FALSE);
    return true;
}

// Notes the key frame and, on execution only, inserts the changed tracks. With animation on at
// frame 12, the frame is set to 12 and the tracks the page reports are inserted; with neither mode
// on, it is -1 and none are.
void GeneralControlCommand::action_done(unsigned long cmd_mask, ActionType type)
{
    const long frame = KeyFrameNow();
    set_frame(frame);
    if (type == Executed && frame >= 0 && page)
    {
        GAnimationTrackList changed;
        page->get_changed_tracks(changed);
        for (long i = 0; i < changed.getCount(); ++i)
            if (GAnimationTrack* track = changed.at(i))
                insert_track(*track);
    }
    if (page)
        page->store_control_values();
    GeneralAnimationCommand::action_done(cmd_mask, type);
}

// The text comes from the base class's name, so the kinds share one wording, followed by a space
// and the object's label. It is empty if the edited object is gone or is no responder.
GString GeneralControlCommand::get_name(unsigned) const
{
    auto* responder = g_cast<GResponder>(edited_object.get());
    if (!responder)
        return GString();
    CString name = NamesMapper::user_name_for(GeneralControlCommand::gMetaClass_);
    name += " ";
    name += responder->get_label();
    return GString((const char*)name);
}

// ---- the kinds -----------------------------------------------------------------------------

GEditCommand::GEditCommand(bool frozen_) : frozen(frozen_) {}

bool GEditCommand::set_text(const CString& text)
{
    return put_into_control(
        [&](CWnd& control)
        {
            WhileSetByCommand(control,
                              [&]
                              {
                                  // FALSE makes the exchange run from the variable to the control.
                                  // DDX_Text takes a modifiable reference, hence the copy of the
                                  // text.
                                  CDataExchange dx(page, FALSE);
                                  CString value = text;
                                  DDX_Text(&dx, int(get_control_id()), value);
                                  if (interactive)
                                  {
                                      // Windows sends no focus messages to a window that already
                                      // has the focus. Going by way of the page makes the control
                                      // lose it and gain it anew.
                                      page->SetFocus();
                                      control.SetFocus();
                                  }
                              });
            return true;
        });
}

bool GEditCommand::execute_command()
{
    // The first run leaves the focus where it is. The flag is raised again at once, so that a
    // later Undo or Redo takes the user to the changed control.
    interactive = false;
    const bool ok = set_text(curr);
    interactive = true;
    return ok;
}

bool GEditCommand::Undo()
{
    return set_text(prev);
}

bool GEditCommand::Redo()
{
    return set_text(curr);
}

GNumEditCommand::GNumEditCommand(bool frozen_) : frozen(frozen_)
{
    set_mask(ViewportUpdateMode());
}

bool GNumEditCommand::set_double(double v)
{
    return put_into_control(
        [&](CWnd& control)
        {
            WhileSetByCommand(control,
                              [&]
                              {
                                  // Written with the flag raised, like the text of GEditCommand,
                                  // but here the focus goes straight to the control.
                                  GNumEdit::set_double(control, v);
                                  if (interactive)
                                      control.SetFocus();
                              });
            return true;
        });
}

bool GNumEditCommand::execute_command()
{
    interactive = false;
    const bool ok = set_double(curr);
    interactive = true;
    return ok;
}

bool GNumEditCommand::Undo()
{
    return set_double(prev);
}

bool GNumEditCommand::Redo()
{
    return set_double(curr);
}

bool GCheckBoxCommand::set_control_state(int state)
{
    return put_into_control(
        [&](CWnd& control)
        {
            // The state is passed as the button knows it: 0 unchecked, 1 checked, 2 indeterminate.
            control.SendMessage(BM_SETCHECK, WPARAM(state), 0);
            return true;
        });
}

bool GCheckBoxCommand::execute_command()
{
    return set_control_state(curr);
}

bool GCheckBoxCommand::Undo()
{
    return set_control_state(prev);
}

bool GCheckBoxCommand::Redo()
{
    return set_control_state(curr);
}

bool GRadioButtonCommand::set_control_state(unsigned state)
{
    // A failure to set the group becomes the result of `put`, so the handler does not read a page
    // with the wrong button.
    return put_into_control([&](CWnd& control) { return RadioGroup::SetState(control, state); });
}

bool GRadioButtonCommand::execute_command()
{
    return set_control_state(curr);
}

bool GRadioButtonCommand::Undo()
{
    return set_control_state(prev);
}

bool GRadioButtonCommand::Redo()
{
    return set_control_state(curr);
}

bool GColorButtonCommand::set_button_color(const RGB_Color& colour)
{
    return put_into_control(
        [&](CWnd& control)
        {
            // The colour is set through the C++ object, not by a window message, so a control
            // without a GColorButton object makes the command fail.
            auto* button = dynamic_cast<GColorButton*>(CWnd::FromHandlePermanent(control.m_hWnd));
            if (!button)
                return false;
            button->set_color(colour);
            return true;
        });
}

bool GColorButtonCommand::execute_command()
{
    return set_button_color(curr);
}

bool GColorButtonCommand::Undo()
{
    return set_button_color(prev);
}

bool GColorButtonCommand::Redo()
{
    return set_button_color(curr);
}

bool GComboBoxCommand::set_sel(int sel, unsigned long data)
{
    return put_into_control(
        [&](CWnd& control)
        {
            const LRESULT count = control.SendMessage(CB_GETCOUNT, 0, 0);
            // With three entries, 2 is accepted and 3 refused, as the list may have shrunk since
            // the recording. -1 passes and clears the selection.
            if (sel >= count)
                return false;
            control.SendMessage(CB_SETCURSEL, WPARAM(sel), 0);
            // The recorded item data goes back to the entry as well, so the handler reads the
            // value that belonged to the selection then. With -1 there is no entry to hold it.
            if (sel >= 0)
                control.SendMessage(CB_SETITEMDATA, WPARAM(sel), LPARAM(data));
            return true;
        });
}

bool GComboBoxCommand::execute_command()
{
    return set_sel(curr_sel, curr_item);
}

bool GComboBoxCommand::Undo()
{
    return set_sel(prev_sel, prev_item);
}

bool GComboBoxCommand::Redo()
{
    return set_sel(curr_sel, curr_item);
}

bool GSliderCtrlCommand::set_slider_pos(int pos)
{
    return put_into_control(
        [&](CWnd& control)
        {
            // TRUE has the slider redrawn. A position beyond its range is brought to the nearest
            // end by the control itself.
            control.SendMessage(TBM_SETPOS, TRUE, LPARAM(pos));
            return true;
        });
}

bool GSliderCtrlCommand::execute_command()
{
    return set_slider_pos(curr);
}

bool GSliderCtrlCommand::Undo()
{
    return set_slider_pos(prev);
}

bool GSliderCtrlCommand::Redo()
{
    return set_slider_pos(curr);
}

bool GListBoxCtrlCommand::set_list(const BitSet& sel)
{
    return put_into_control(
        [&](CWnd& control)
        {
            // Only entries covered by the bit set are changed: with three bits and five entries,
            // the last two keep their selection. LB_SETSEL works on multiple-selection lists only.
            for (long i = 0; i < sel.size(); ++i)
                control.SendMessage(LB_SETSEL, sel.test(i) ? TRUE : FALSE, LPARAM(i));
            return true;
        });
}

bool GListBoxCtrlCommand::execute_command()
{
    return set_list(curr);
}

bool GListBoxCtrlCommand::Undo()
{
    return set_list(prev);
}

bool GListBoxCtrlCommand::Redo()
{
    return set_list(curr);
}

CStringCommand::CStringCommand()
{
    // The zero lasts until copy_recorded, which takes over the other command's mask.
    set_cmd_mask(0);
}

bool CStringCommand::set_string(const CString& text)
{
    // Unlike GEditCommand, this raises no set-by-command flag and leaves the focus alone.
    return put_into_control(
        [&](CWnd& control)
        {
            control.SetWindowText(text);
            return true;
        });
}

bool CStringCommand::execute_command()
{
    return set_string(curr);
}

bool CStringCommand::Undo()
{
    return set_string(prev);
}

bool CStringCommand::Redo()
{
    return set_string(curr);
}

CCheckListBoxCommand::CCheckListBoxCommand()
{
    set_cmd_mask(0);
}

// Takes the state before the change. The new state and selection have to be filled in before the
// command runs, since execute_command writes those.
CCheckListBoxCommand::CCheckListBoxCommand(const BitSet& previousState, int previousSelection)
    : prev_state(previousState), prev_sel(previousSelection)
{
    set_cmd_mask(0);
}

// One bit for each entry, in list order. An indeterminate entry counts as unchecked: checked,
// indeterminate, unchecked gives 1, 0, 0. A control that is no CCheckListBox gives an empty set.
BitSet CCheckListBoxCommand::ChecksOf(CWnd& control)
{
    BitSet checks;
    auto* list = dynamic_cast<CCheckListBox*>(CWnd::FromHandlePermanent(control.m_hWnd));
    if (!list)
        return checks;
    const int count = list->GetCount();
    // GetCount returns -1 on failure, which must not become a size.
    checks.resize(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i)
        checks.set(i, list->GetCheck(i) == BST_CHECKED);
    return checks;
}

bool CCheckListBoxCommand::set_state(const BitSet& state, int sel)
{
    return put_into_control(
        [&](CWnd& control)
        {
            auto* list = dynamic_cast<CCheckListBox*>(CWnd::FromHandlePermanent(control.m_hWnd));
            if (!list)
                return false;
            // The two styles of list need different calls: LB_SETSEL fails on a single-selection
            // list, and SetCurSel on a multiple-selection one.
            const bool multiple = (list->GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
            // Index -1 addresses all entries at once. The old selection is cleared first, so that
            // at most the entry `sel` is selected at the end.
            if (multiple)
                list->SendMessage(LB_SETSEL, FALSE, -1);
            else
                list->SetCurSel(-1);
            const int count = list->GetCount();
            for (int i = 0; i < count; ++i)
            {
                list->SetCheck(i, state.test(i) ? BST_CHECKED : BST_UNCHECKED);
                // A `sel` of -1, or one past the end, matches no entry and leaves the list without
                // a selection.
                if (i == sel)
                {
                    if (multiple)
                        list->SendMessage(LB_SETSEL, TRUE, LPARAM(i));
                    else
                        list->SetCurSel(i);
                }
            }
            return true;
        });
}

bool CCheckListBoxCommand::execute_command()
{
    return set_state(curr_state, curr_sel);
}

bool CCheckListBoxCommand::Undo()
{
    return set_state(prev_state, prev_sel);
}

bool CCheckListBoxCommand::Redo()
{
    return set_state(curr_state, curr_sel);
}

// Needs the handler but no page, so it calls the search directly instead of going through
// put_into_control.
bool TurnoffHandlerCommand::turn_off()
{
    if (!find_recorded_handler())
        return false;
    // Every switch is a step, also one that leaves no on/off state to
    // show (a list switched as a whole): its label then loses the mark.
    const int state = handler->turn_off(0);
    // The label is built anew from the class's name, so an earlier suffix cannot stay behind or
    // pile up. State 1 adds the "off" suffix, 0 the "on" suffix, and other values add none.
    CString text = NamesMapper::user_name_for(handler->getMetaClass());
    if (state == 0 || state == 1)
    {
        CString suffix;
        suffix.LoadString(state == 1 ? IDS_PE_NODE_OFF : IDS_PE_NODE_ON);
        text += suffix;
    }
    PropertiesEditor* pe = get_editor();
    // The handler is already switched here. A missing tree item or tree window only skips the
    // label and does not make the command fail.
    if (handler->get_tree_item() && pe && pe->handler_tree().GetSafeHwnd())
        pe->handler_tree().SetItemText(handler->get_tree_item(), text);
    return true;
}

// The editor's "Disable current property" runs the command of this room.
bool PropertiesEditor::RunTurnOff(PropertiesEditor& pe, GEditorHandler& node)
{
    // The record has to be made before Do, because turn_off finds its node only through it. The
    // command is not used again after Do.
    auto* command = new TurnoffHandlerCommand;
    command->make_undo_data(&pe, &node);
    return command->Do();
}
