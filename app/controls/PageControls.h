// The controls of property pages. Each subclasses a plain control (through
// the page's DDX_Control) and turns one user edit into one undoable command
// of its kind (ControlCommands.h): it makes the command, with the value the
// control shows, when an edit may begin, and when the edit ends it runs the
// command if the value changed, else deletes it.
//
//   control          edit begins                 edit ends
//   GEditCtrl        focus gained; after Enter   focus lost; Enter
//   GNumEditCtrl     focus gained; after commits its commit points (setMode)
//   GCheckBoxCtrl    focus gained; after a click a click
//   GRadioButtonCtrl focus on an unchecked button a click
//   GColorButtonCtrl (made and run at once)      a new colour picked or pasted
//   GComboBoxCtrl    list dropped down           list closed up
//   GSliderCtrl      left button pressed         left button released
//   GListBoxCtrl     left button pressed         left button released
//
// A command begun while a command puts a value into the control (undo,
// redo) starts frozen and never runs, unless a key press unfreezes it. The
// two text controls draw an entry that is not applied yet on light yellow.
#pragma once

#include "app/editor/PEPage.h"
#include "app/module/Forward.h"
#include "base/BitSet.h"
#include "gui/dialogs/GNumEdit.h"
#include "gui/pickers/GColorPicker.h"
#include "image/Colors.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxctrl.h"

/// The background of an entry not yet applied.
inline constexpr RGB_Color kUnappliedEntryColor{249, 248, 183};

/// What a command raises while it puts a value into a text control.
class SetByCommandFlag
{
public:
    virtual ~SetByCommandFlag() = default;
    void set_by_command(bool on) { m_setByCommand = on; }
    bool is_set_by_command() const { return m_setByCommand; }

private:
    bool m_setByCommand = false;
};

/// A group of radio buttons: from the first button with WS_GROUP (the
/// control itself or the nearest previous sibling) through the next
/// siblings of a radio style (any of the style bits 0xD) until the next
/// WS_GROUP. At most 32 buttons.
namespace RadioGroup
{
/// Bit i for the checked button at position i; 0 when none is checked.
unsigned State(CWnd& button);
/// Checks the buttons whose bit is set and unchecks the others; false
/// when the button has no group.
bool SetState(CWnd& button, unsigned state);
} // namespace RadioGroup

/// A text entry.
class GEditCtrl : public CEdit, public SetByCommandFlag
{
    DECLARE_DYNAMIC(GEditCtrl)
    DECLARE_MESSAGE_MAP()
public:
    GEditCtrl();
    ~GEditCtrl() override;
    bool is_modified() const { return m_modified; }
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnUpdate();
    LRESULT OnCommitRequest(WPARAM, LPARAM);
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    BOOL OnEraseBkgnd(CDC* dc);

private:
    void create_command(bool frozen);
    void end_edit();
    void refresh_modified();

    GEditCommand* m_pending = nullptr;
    bool m_modified = false;
};

/// A numeric field. Its mode says where an entry is committed (13 =
/// spin + focus lost + Enter by default).
class GNumEditCtrl : public GNumEdit, public SetByCommandFlag
{
    DECLARE_DYNAMIC(GNumEditCtrl)
    DECLARE_MESSAGE_MAP()
public:
    enum Mode : uint32_t
    {
        CommitOnSpin = 1,   ///< spin pressed and released; each step live
        CommitOnChange = 2, ///< every change of the text, live
        CommitOnFocusLost = 4,
        CommitOnEnter = 8,
        DefaultMode = CommitOnSpin | CommitOnFocusLost | CommitOnEnter,
    };

    GNumEditCtrl();
    ~GNumEditCtrl() override;
    void setMode(uint32_t mode) { m_mode = mode; }
    uint32_t getMode() const { return m_mode; }
    bool is_modified() const { return m_modified; }

    void set_modified(bool on) override;
    /// The step, then a live commit when the mode commits on the spin.
    void step_by(int delta) override;
    /// Any text that strtod reads whole, with only blanks and tabs around
    /// it, within get_min..get_max. With `messages` a refusal shows the
    /// standard prompt (61713, or 61715 naming the bounds) and gives the
    /// control the focus again.
    bool isValidValue(bool messages);
    /// Commits the live (or the pending) command: runs it when the entry
    /// is valid, changed and not frozen, else deletes it; false for an
    /// invalid entry (the command stays pending).
    bool execute_command(bool live);

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnUpdate();
    LRESULT OnCommitRequest(WPARAM, LPARAM);
    LRESULT OnSpinPressed(WPARAM, LPARAM);
    LRESULT OnSpinReleased(WPARAM, LPARAM);
    LRESULT OnSetModified(WPARAM, LPARAM);
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    BOOL OnEraseBkgnd(CDC* dc);

private:
    void create_command(bool frozen, bool live, bool keepMask);
    void show_prompt(const CString& text, UINT type, UINT helpId);

    uint32_t m_mode = DefaultMode;
    bool m_modified = false;
    double m_prevLive = 0.0; ///< the value the object has during a live edit
    GNumEditCommand* m_pending = nullptr;
    GNumEditCommand* m_live = nullptr;
};

/// A check box; its state 0, 1 or 2.
class GCheckBoxCtrl : public CButton
{
    DECLARE_DYNAMIC(GCheckBoxCtrl)
    DECLARE_MESSAGE_MAP()
public:
    GCheckBoxCtrl();
    ~GCheckBoxCtrl() override;

protected:
    void OnSetFocus(CWnd* old);
    BOOL OnClicked();

private:
    void create_command();
    void end_edit();
    GCheckBoxCommand* m_pending = nullptr;
};

/// A button of a radio group; the group's state is a bit mask.
class GRadioButtonCtrl : public CButton
{
    DECLARE_DYNAMIC(GRadioButtonCtrl)
    DECLARE_MESSAGE_MAP()
public:
    GRadioButtonCtrl();
    ~GRadioButtonCtrl() override;
    unsigned get_state() const;
    void set_state(unsigned state);

protected:
    void OnSetFocus(CWnd* old);
    BOOL OnClicked();

private:
    GRadioButtonCommand* m_pending = nullptr;
};

/// A colour button whose new colour is one undoable change.
class GColorButtonCtrl : public GColorButton
{
    DECLARE_DYNAMIC(GColorButtonCtrl)
public:
    /// Nothing for the colour the button has; else a command sets it.
    void change_color(const RGB_Color& colour) override;
};

/// A combo box: a change through its list is one command.
class GComboBoxCtrl : public CComboBox
{
    DECLARE_DYNAMIC(GComboBoxCtrl)
    DECLARE_MESSAGE_MAP()
public:
    GComboBoxCtrl();
    ~GComboBoxCtrl() override;

protected:
    BOOL OnDropDown();
    BOOL OnCloseUp();

private:
    GComboBoxCommand* m_pending = nullptr;
};

/// A slider: a drag with the mouse is one command.
class GSliderCtrl : public CSliderCtrl
{
    DECLARE_DYNAMIC(GSliderCtrl)
    DECLARE_MESSAGE_MAP()
public:
    GSliderCtrl();
    ~GSliderCtrl() override;

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);

private:
    GSliderCtrlCommand* m_pending = nullptr;
};

/// A list box: a change of the selection with the mouse is one command.
class GListBoxCtrl : public CListBox
{
    DECLARE_DYNAMIC(GListBoxCtrl)
    DECLARE_MESSAGE_MAP()
public:
    GListBoxCtrl();
    ~GListBoxCtrl() override;
    /// One bit per item, set for the selected ones.
    BitSet selection();

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);

private:
    GListBoxCtrlCommand* m_pending = nullptr;
};
