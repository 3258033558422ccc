/*
 * Turns edits made in page controls into undoable commands. When an edit begins (focus gained,
 * list dropped down, mouse pressed) a control builds a command holding the value from before the
 * edit and keeps it in `m_pending`; when the edit ends it compares the present value with that
 * one, then either runs the command or deletes it. Until then the control owns the command, and
 * the pointer is cleared before `Do`, because running writes into controls and can lead back into
 * the same handlers. Numeric fields keep a second slot, `m_live`, for steps applied at once
 * without undo entries. Colour buttons need no pending command, since old and new colour are known
 * together.
 */
#include "app/controls/PageControls.h"

#include "app/AppModule.h"
#include "app/controls/ControlCommands.h"
#include "base/CLog.h"
#include "platform/gdi_draw.h"
#include "platform/mfc/afxdlg.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxmt.h"
#include "platform/mfc/afxstring.h"
#include "platform/windows_ui.h"

#include <cstdio>
#include <cstdlib>

namespace
{
/// Radio-style bits of a button (radio, auto radio, and the owner-drawn
/// bits that share them).
constexpr DWORD kRadioStyleBits = 0xD;
/// Standard prompts of the framework: "enter a number", "enter a number
/// between %1 and %2".
constexpr UINT kPromptNumber = 61713;
constexpr UINT kPromptNumberRange = 61715;
/// Digits of the bounds named in the range prompt.
constexpr int kBoundDigits = 15;
/// How long a commit waits for the control's lock.
constexpr DWORD kCommitLockMs = 300;

// The brushes are handed to Windows as the result of `CtlColor` and are used after that call
// returns, so they must outlive it. One set serves the text and numeric entries alike.
struct EntryBrushes
{
    COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    COLORREF window = ::GetSysColor(COLOR_WINDOW);
    COLORREF unapplied =
        RGB(kUnappliedEntryColor.red, kUnappliedEntryColor.green, kUnappliedEntryColor.blue);
    HBRUSH windowBrush = ::CreateSolidBrush(window);
    HBRUSH unappliedBrush = ::CreateSolidBrush(unapplied);
};

const EntryBrushes& Brushes()
{
    // Built on the first call, so the system colours are read then and kept.
    static const EntryBrushes brushes;
    return brushes;
}

/// The colours of a text entry; the brush of its state.
HBRUSH EntryColors(CDC* dc, bool modified)
{
    const EntryBrushes& b = Brushes();
    dc->SetTextColor(b.text);
    dc->SetBkColor(modified ? b.unapplied : b.window);
    // Transparent mode leaves the brush's colour visible behind the characters.
    dc->SetBkMode(TRANSPARENT);
    return modified ? b.unappliedBrush : b.windowBrush;
}

/// Fills the client area with the brush of the state; the paint that
/// erases goes on to draw the text (invalidating here would paint forever).
BOOL EraseEntry(CWnd& control, CDC* dc, bool modified)
{
    CRect r;
    control.GetClientRect(&r);
    ::FillRect(dc->GetSafeHdc(), &r, modified ? Brushes().unappliedBrush : Brushes().windowBrush);
    // TRUE tells Windows the background is done, so the default erase does not paint over it.
    return TRUE;
}

CString TextOf(CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    return text;
}

bool StartsGroup(HWND button)
{
    return (::GetWindowLong(button, GWL_STYLE) & WS_GROUP) != 0;
}

// One shared bit is enough: an auto radio button has style 9, and 9 & 0xD is 9, while a plain push
// button has style 0 and fails.
bool IsRadioStyled(HWND button)
{
    return (::GetWindowLong(button, GWL_STYLE) & kRadioStyleBits) != 0;
}

// Walks back through the sibling windows, starting with `button` itself, to the nearest one
// carrying WS_GROUP. Returns null when no sibling before it has that style.
HWND FirstOfGroup(HWND button)
{
    for (HWND h = button; h; h = ::GetWindow(h, GW_HWNDPREV))
        if (StartsGroup(h))
            return h;
    return nullptr;
}

/// Calls visit(button, position) for the buttons of the group of `button`.
template <class Visit> bool WalkGroup(HWND button, Visit visit)
{
    HWND h = FirstOfGroup(button);
    if (!h)
        return false;
    // The limit of 32 matches the bits of the state mask, so the callers' shifts by `i` stay in
    // range.
    for (unsigned i = 0; h && i < 32; ++i)
    {
        if (!visit(h, i))
            break;
        // The group ends before the next window that starts a group of its own or has none of the
        // radio bits. The first button is visited without this test.
        h = ::GetWindow(h, GW_HWNDNEXT);
        if (h && (!IsRadioStyled(h) || StartsGroup(h)))
            break;
    }
    // True means a group was found, even when `visit` stopped the walk early.
    return true;
}

// Takes the pointer by reference so that the owner's slot is null afterwards; an empty slot is
// fine, as deleting null does nothing.
template <class Command> void Forget(Command*& command)
{
    delete command;
    command = nullptr;
}
} // namespace

namespace
{
// Registered when the library loads, as the pages' background click sends it.
const UINT g_numEditUpdate = GNumEditUpdateMessage();
} // namespace

// ---- radio groups -------------------------------------------------------------------------

unsigned RadioGroup::State(CWnd& button)
{
    // Stays 0 when no button is checked or no group start is found. With the third button checked
    // the result is 1u << 2, which is 4.
    unsigned state = 0;
    WalkGroup(button.m_hWnd,
              [&](HWND h, unsigned i)
              {
                  if (::SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
                  {
                      state = 1u << i;
                      return false;
                  }
                  return true;
              });
    return state;
}

// Visits every button of the group, so the old check is cleared as well as the new one set: state
// 4 unchecks positions 0 and 1 and checks position 2. BM_SETCHECK sends no BN_CLICKED, so this
// starts no command. False when the group has no start.
bool RadioGroup::SetState(CWnd& button, unsigned state)
{
    return WalkGroup(button.m_hWnd,
                     [&](HWND h, unsigned i)
                     {
                         ::SendMessage(h, BM_SETCHECK,
                                       (state >> i) & 1u ? BST_CHECKED : BST_UNCHECKED, 0);
                         return true;
                     });
}

// ---- GEditCtrl -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GEditCtrl, CEdit)

BEGIN_MESSAGE_MAP(GEditCtrl, CEdit)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_KEYDOWN()
ON_CONTROL_REFLECT(EN_UPDATE, OnUpdate)
ON_REGISTERED_MESSAGE(g_numEditUpdate, OnCommitRequest)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

GEditCtrl::GEditCtrl() = default;

// An edit still pending when the control goes away is dropped without being run.
GEditCtrl::~GEditCtrl()
{
    Forget(m_pending);
}

// Begins an edit with the present text as the value undo returns to. A frozen command is thrown
// away by `end_edit` even if the text differs, unless a key press has unfrozen it first.
void GEditCtrl::create_command(bool frozen)
{
    Forget(m_pending);
    auto* command = new GEditCommand(frozen);
    command->make_undo_data(this);
    command->set_prev_val(TextOf(*this));
    command->set_control_id(unsigned(GetDlgCtrlID()));
    m_pending = command;
}

void GEditCtrl::end_edit()
{
    if (m_pending)
    {
        GEditCommand* command = m_pending;
        // Emptied before `Do`: the command writes into this control, and the update notifications
        // that follow must not find a command that is already running.
        m_pending = nullptr;
        const CString now = TextOf(*this);
        if (now != command->get_prev_value() && !command->get_frozen())
        {
            command->set_curr_val(now);
            command->Do();
        }
        else
            delete command;
    }
    // Running the command refreshes the page, so the window is checked again before it is painted.
    if (::IsWindow(m_hWnd))
    {
        m_modified = false;
        Invalidate();
    }
}

// Compares texts instead of noting that something was typed, so typing the old text back removes
// the unapplied colour. With no pending command the flag keeps its value.
void GEditCtrl::refresh_modified()
{
    if (m_pending)
        m_modified = !m_pending->get_frozen() && TextOf(*this) != m_pending->get_prev_value();
    Invalidate();
}

void GEditCtrl::OnSetFocus(CWnd* old)
{
    CEdit::OnSetFocus(old);
    // Focus given by a command that is putting its value back starts a frozen edit; focus given by
    // the user starts a normal one.
    create_command(is_set_by_command());
}

void GEditCtrl::OnKillFocus(CWnd* next)
{
    CEdit::OnKillFocus(next);
    end_edit();
}

void GEditCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // A key press means the user is now editing, so the command counts from here on. This comes
    // before the base handles the key and the text can change.
    if (m_pending)
        m_pending->set_frozen(false);
    CEdit::OnKeyDown(key, repeat, flags);
}

void GEditCtrl::OnUpdate()
{
    refresh_modified();
}

// A text field only refreshes its colour on this request; its text is applied on Enter or when
// focus is lost.
LRESULT GEditCtrl::OnCommitRequest(WPARAM, LPARAM)
{
    refresh_modified();
    return 0;
}

HBRUSH GEditCtrl::CtlColor(CDC* dc, UINT)
{
    return EntryColors(dc, m_modified);
}

BOOL GEditCtrl::OnEraseBkgnd(CDC* dc)
{
    return EraseEntry(*this, dc, m_modified);
}

BOOL GEditCtrl::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == m_hWnd)
    {
        // Enter applies the text while focus stays here, so a new edit must begin at once. It
        // starts from the text just applied, and leaving the field without further typing then
        // runs nothing.
        end_edit();
        create_command(false);
    }
    return CEdit::PreTranslateMessage(msg);
}

// ---- GNumEditCtrl ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GNumEditCtrl, GNumEdit)

BEGIN_MESSAGE_MAP(GNumEditCtrl, GNumEdit)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_KEYDOWN()
ON_CONTROL_REFLECT(EN_UPDATE, OnUpdate)
ON_REGISTERED_MESSAGE(g_numEditUpdate, OnCommitRequest)
ON_REGISTERED_MESSAGE(WM_MV_WM_LBUTTONDOWN, OnSpinPressed)
ON_REGISTERED_MESSAGE(WM_MV_WM_LBUTTONUP, OnSpinReleased)
ON_REGISTERED_MESSAGE(WM_MV_WM_GNE_SET_MODIFIED, OnSetModified)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace
{
// One lock shared by all numeric fields, not one for each.
CCriticalSection& CommitLock()
{
    static CCriticalSection lock;
    return lock;
}
} // namespace

GNumEditCtrl::GNumEditCtrl() = default;

GNumEditCtrl::~GNumEditCtrl()
{
    Forget(m_pending);
    Forget(m_live);
}

// Changes only the flag; the colour follows at the next paint.
void GNumEditCtrl::set_modified(bool on)
{
    m_modified = on;
}

void GNumEditCtrl::step_by(int delta)
{
    // The base steps first, so the live command below reads the new number from the field.
    GNumEdit::step_by(delta);
    if (m_mode & CommitOnSpin)
    {
        create_command(false, true, true);
        execute_command(true);
    }
}

// Fills one of two slots. The pending command spans the whole edit and gives the undo entry; a
// live one covers a single step. With a start of 5 and spin steps to 6 and 7, the live commands
// run 5 to 6 and 6 to 7, and the pending one, run on release, goes from 5 to 7. Unless `keepMask`
// is set, the update mask becomes 0.
void GNumEditCtrl::create_command(bool frozen, bool live, bool keepMask)
{
    // While the field's prompt is open no new pending command is made, so the existing one keeps
    // the value from before the refused entry.
    if (GNumEdit::validation_routine() && !live)
        return;
    auto* command = new GNumEditCommand(frozen);
    command->make_undo_data(this);
    command->set_control_id(unsigned(GetDlgCtrlID()));
    if (!keepMask)
        command->set_mask(0);
    if (live)
    {
        // Applied at once, without an undo entry: the pending command
        // spans the edit.
        command->SetEnableUndo(false);
        // The field already shows the new number here, so the previous value comes from the last
        // one applied.
        command->set_prev_val(m_prevLive);
        Forget(m_live);
        m_live = command;
    }
    else
    {
        command->set_prev_val(GNumEdit::get_double(*this));
        // Each new pending edit also restarts the chain of live steps from its own starting value.
        m_prevLive = command->get_prev_val();
        Forget(m_pending);
        m_pending = command;
    }
}

void GNumEditCtrl::show_prompt(const CString& text, UINT type, UINT helpId)
{
    // The message box takes the focus away and `SetFocus` brings it back. The flag keeps the first
    // from committing again and the second from replacing the pending command, so it is lowered
    // only after the focus has returned.
    GNumEdit::validation_routine(true);
    AfxMessageBox(text, type, helpId);
    if (::IsWindow(m_hWnd))
        SetFocus();
    GNumEdit::validation_routine(false);
}

// Checks the text as it stands, with both bounds included. With `messages` false it refuses
// silently; otherwise it prompts and puts the focus back into the field.
bool GNumEditCtrl::isValidValue(bool messages)
{
    if (!::IsWindow(m_hWnd))
        return false;
    const CString text = TextOf(*this);
    double value = 0.0;
    if (!GParseNumberText(text, value))
    {
        if (messages)
        {
            CString prompt;
            prompt.LoadString(kPromptNumber);
            show_prompt(prompt, MB_OK, kPromptNumber);
        }
        return false;
    }
    // A NaN fails both comparisons and so is refused.
    if (value >= get_min() && value <= get_max())
        return true;
    if (messages)
    {
        // Fifteen significant digits need at most 22 characters, as in -1.23456789012345e-308, so
        // 40 leaves room.
        char low[40], high[40];
        std::snprintf(low, sizeof low, "%.*g", kBoundDigits, get_min());
        std::snprintf(high, sizeof high, "%.*g", kBoundDigits, get_max());
        CString prompt;
        AfxFormatString2(prompt, kPromptNumberRange, low, high);
        show_prompt(prompt, MB_ICONEXCLAMATION, kPromptNumberRange);
    }
    return false;
}

// Applies the command of one slot. True means the slot is now empty and the caller may begin a new
// edit; false means the lock, the window or the value stood in the way, and the caller must leave
// the slot as it is.
bool GNumEditCtrl::execute_command(bool live)
{
    CSingleLock lock(&CommitLock());
    if (!lock.Lock(kCommitLockMs))
    {
        if (CLog::getEnabled() && CLog::setFileName("PEPageControlCommands", 842))
            CLog::output("ERROR: GNumEditCtrl::execute_command called twice");
        return false;
    }
    // A reference, so clearing `slot` below clears the member itself.
    GNumEditCommand*& slot = live ? m_live : m_pending;
    if (!::IsWindow(m_hWnd))
        return false;
    GNumEditCommand* command = slot;
    // With nothing to run the field counts as applied, and success lets the caller create a fresh
    // command.
    if (!command || command->get_executed())
    {
        slot = nullptr;
        m_modified = false;
        Invalidate();
        return true;
    }
    // A refused value leaves the command in its slot. After a correction, undo therefore still
    // returns to the value from before the first attempt.
    if (!isValidValue(true))
    {
        m_modified = true;
        if (::IsWindow(m_hWnd))
            Invalidate();
        return false;
    }
    const double value = GNumEdit::get_double(*this);
    slot = nullptr;
    m_modified = false;
    if (!command->get_frozen() && value != command->get_prev_val())
    {
        command->set_curr_val(value);
        command->set_executed(true);
        // Moved on before `Do`, so the next live step starts from this value: after 5 to 6 it is
        // 6.
        if (live)
            m_prevLive = value;
        command->Do();
    }
    else
        delete command;
    // The window may have gone while the command ran.
    if (::IsWindow(m_hWnd))
        Invalidate();
    return true;
}

void GNumEditCtrl::OnSetFocus(CWnd* old)
{
    GNumEdit::OnSetFocus(old);
    // Focus coming back from the prompt continues the old edit instead of starting another.
    if (!GNumEdit::validation_routine())
        create_command(is_set_by_command(), false, true);
}

void GNumEditCtrl::OnKillFocus(CWnd* next)
{
    GNumEdit::OnKillFocus(next);
    // Focus lost to the field's own prompt is not a commit. After a successful commit the new
    // command is frozen, so nothing runs from it until a key is pressed or another edit replaces
    // it.
    if (::IsWindow(m_hWnd) && !GNumEdit::validation_routine() && (m_mode & CommitOnFocusLost))
        if (execute_command(false))
            create_command(true, false, true);
}

void GNumEditCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (m_pending)
        m_pending->set_frozen(false);
    GNumEdit::OnKeyDown(key, repeat, flags);
}

void GNumEditCtrl::OnUpdate()
{
    // Set at each text update without comparing values, unlike in `GEditCtrl`. With
    // `CommitOnChange`, a successful live commit clears it again straight away.
    m_modified = true;
    if (m_mode & CommitOnChange)
    {
        create_command(false, true, true);
        execute_command(true);
    }
    Invalidate();
}

LRESULT GNumEditCtrl::OnCommitRequest(WPARAM, LPARAM)
{
    // One commit at a time: while its prompt is open the request waits.
    if (GNumEdit::validation_routine())
        return 0;
    // The new command is not frozen, so further changes in the field count at once.
    if (execute_command(false))
        create_command(false, false, true);
    return 0;
}

// Typed text is committed before the spin starts. The spin then gets its own undo entry, beginning
// at the committed value.
LRESULT GNumEditCtrl::OnSpinPressed(WPARAM, LPARAM)
{
    if (m_mode & CommitOnSpin)
    {
        if (execute_command(false))
            create_command(false, false, true);
    }
    return 0;
}

// Runs the pending command over all steps since the press, giving them one undo entry, then leaves
// a frozen command behind.
LRESULT GNumEditCtrl::OnSpinReleased(WPARAM, LPARAM)
{
    if (m_mode & CommitOnSpin)
        if (execute_command(false))
            create_command(true, false, true);
    return 0;
}

LRESULT GNumEditCtrl::OnSetModified(WPARAM wParam, LPARAM)
{
    set_modified(wParam != 0);
    return 0;
}

HBRUSH GNumEditCtrl::CtlColor(CDC* dc, UINT)
{
    return EntryColors(dc, m_modified);
}

BOOL GNumEditCtrl::OnEraseBkgnd(CDC* dc)
{
    return EraseEntry(*this, dc, m_modified);
}

BOOL GNumEditCtrl::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd)
    {
        // Enter commits only in modes with `CommitOnEnter`; a refused value keeps the pending
        // command. The key still goes on to the base.
        if (msg->wParam == VK_RETURN && (m_mode & CommitOnEnter))
            if (execute_command(false))
                create_command(true, false, true);
        Invalidate();
    }
    return GNumEdit::PreTranslateMessage(msg);
}

// ---- GCheckBoxCtrl ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GCheckBoxCtrl, CButton)

BEGIN_MESSAGE_MAP(GCheckBoxCtrl, CButton)
ON_WM_SETFOCUS()
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

GCheckBoxCtrl::GCheckBoxCtrl() = default;

GCheckBoxCtrl::~GCheckBoxCtrl()
{
    Forget(m_pending);
}

void GCheckBoxCtrl::create_command()
{
    Forget(m_pending);
    auto* command = new GCheckBoxCommand;
    command->make_undo_data(this);
    // The state is 0, 1 or 2, so a mixed box is remembered as mixed.
    command->set_prev_state(int(SendMessage(BM_GETCHECK, 0, 0)));
    command->set_control_id(unsigned(GetDlgCtrlID()));
    m_pending = command;
}

void GCheckBoxCtrl::end_edit()
{
    if (!m_pending)
        return;
    GCheckBoxCommand* command = m_pending;
    m_pending = nullptr;
    const int now = int(SendMessage(BM_GETCHECK, 0, 0));
    if (now != command->get_prev_state())
    {
        command->set_curr_state(now);
        command->Do();
    }
    else
        delete command;
}

// A click gives the box the focus before it changes the check, so the state recorded here is the
// one from before the click.
void GCheckBoxCtrl::OnSetFocus(CWnd* old)
{
    CButton::OnSetFocus(old);
    create_command();
}

BOOL GCheckBoxCtrl::OnClicked()
{
    end_edit();
    // Focus stays on the box after a click and the next click brings no new focus message, so the
    // next command must be made here, provided running the last one left the window alive.
    if (::IsWindow(m_hWnd))
        create_command();
    return FALSE; // the page hears the click too
}

// ---- GRadioButtonCtrl ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GRadioButtonCtrl, CButton)

BEGIN_MESSAGE_MAP(GRadioButtonCtrl, CButton)
ON_WM_SETFOCUS()
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

GRadioButtonCtrl::GRadioButtonCtrl() = default;

GRadioButtonCtrl::~GRadioButtonCtrl()
{
    Forget(m_pending);
}

unsigned GRadioButtonCtrl::get_state() const
{
    // `State` takes a non-const window, though it only reads the checks.
    return RadioGroup::State(const_cast<GRadioButtonCtrl&>(*this));
}

void GRadioButtonCtrl::set_state(unsigned state)
{
    RadioGroup::SetState(*this, state);
}

void GRadioButtonCtrl::OnSetFocus(CWnd* old)
{
    CButton::OnSetFocus(old);
    // Clicking a radio button that is already checked changes nothing in its group, so no command
    // is begun.
    if ((GetStyle() & kRadioStyleBits) && SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED)
        return;
    Forget(m_pending);
    auto* command = new GRadioButtonCommand;
    command->make_undo_data(this);
    // Records the whole group, not this button alone, so undo knows which button to check again.
    // If the first was checked and the third is clicked, this is 1 and the state after the click
    // is 4.
    command->set_prev_state(get_state());
    command->set_control_id(unsigned(GetDlgCtrlID()));
    m_pending = command;
}

BOOL GRadioButtonCtrl::OnClicked()
{
    // No new command follows a click, unlike the check box: this button is now checked, and
    // another button begins its own command when it gets the focus.
    if (m_pending)
    {
        GRadioButtonCommand* command = m_pending;
        m_pending = nullptr;
        const unsigned now = get_state();
        if (now != command->get_prev_state())
        {
            command->set_curr_state(now);
            command->Do();
        }
        else
            delete command;
    }
    return FALSE;
}

// ---- GColorButtonCtrl ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GColorButtonCtrl, GColorButton)

void GColorButtonCtrl::change_color(const RGB_Color& colour)
{
    // Choosing the same colour leaves no undo entry.
    if (colour == get_color())
        return;
    auto* command = new GColorButtonCommand;
    command->make_undo_data(this);
    command->set_control_id(unsigned(GetDlgCtrlID()));
    // The button still shows its old colour here; running the command sets the new one.
    command->store_undo_colors(get_color(), colour);
    command->Do();
}

// ---- GComboBoxCtrl ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GComboBoxCtrl, CComboBox)

BEGIN_MESSAGE_MAP(GComboBoxCtrl, CComboBox)
ON_CONTROL_REFLECT_EX(CBN_DROPDOWN, OnDropDown)
ON_CONTROL_REFLECT_EX(CBN_CLOSEUP, OnCloseUp)
END_MESSAGE_MAP()

GComboBoxCtrl::GComboBoxCtrl() = default;

GComboBoxCtrl::~GComboBoxCtrl()
{
    Forget(m_pending);
}

// Remembers the selection before the user can change it in the open list. With nothing selected
// the index is negative and the item data is stored as 0, since there is no item to ask.
BOOL GComboBoxCtrl::OnDropDown()
{
    Forget(m_pending);
    auto* command = new GComboBoxCommand;
    command->make_undo_data(this);
    const int sel = GetCurSel();
    command->set_prev_sel(sel);
    command->set_prev_item(sel >= 0 ? (unsigned long)GetItemData(sel) : 0ul);
    command->set_control_id(unsigned(GetDlgCtrlID()));
    m_pending = command;
    return FALSE;
}

BOOL GComboBoxCtrl::OnCloseUp()
{
    if (!m_pending)
        return FALSE;
    GComboBoxCommand* command = m_pending;
    m_pending = nullptr;
    const int sel = GetCurSel();
    // Closing the list on the same item runs nothing. Going from no selection to the third item
    // gives -1 and 2, which differ, so the command runs.
    if (sel != command->get_prev_sel())
    {
        command->set_curr_sel(sel);
        command->set_curr_item(sel >= 0 ? (unsigned long)GetItemData(sel) : 0ul);
        command->Do();
    }
    else
        delete command;
    return FALSE;
}

// ---- GSliderCtrl -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GSliderCtrl, CSliderCtrl)

BEGIN_MESSAGE_MAP(GSliderCtrl, CSliderCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

GSliderCtrl::GSliderCtrl() = default;

GSliderCtrl::~GSliderCtrl()
{
    Forget(m_pending);
}

void GSliderCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    Forget(m_pending);
    auto* command = new GSliderCtrlCommand;
    command->make_undo_data(this);
    // Read before the base handles the press, which can already move the thumb.
    command->set_prev_pos(GetPos());
    command->set_control_id(unsigned(GetDlgCtrlID()));
    m_pending = command;
    CSliderCtrl::OnLButtonDown(flags, point);
}

void GSliderCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_pending)
    {
        GSliderCtrlCommand* command = m_pending;
        m_pending = nullptr;
        // The drag has moved the thumb by now, so its position is final. A whole drag gives one
        // command, however many positions it passed.
        const int now = GetPos();
        if (now != command->get_prev_pos())
        {
            command->set_curr_pos(now);
            command->Do();
        }
        else
            delete command;
    }
    CSliderCtrl::OnLButtonUp(flags, point);
}

// ---- GListBoxCtrl ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GListBoxCtrl, CListBox)

BEGIN_MESSAGE_MAP(GListBoxCtrl, CListBox)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

GListBoxCtrl::GListBoxCtrl() = default;

GListBoxCtrl::~GListBoxCtrl()
{
    Forget(m_pending);
}

// One bit per item: with items 1 and 3 of four selected, bits 1 and 3 are set. A failed count is
// negative and gives an empty set, and an error from LB_GETSEL is negative too and counts as not
// selected.
BitSet GListBoxCtrl::selection()
{
    const int count = GetCount();
    BitSet bits(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i)
        bits.set(i, SendMessage(LB_GETSEL, WPARAM(i), 0) > 0);
    return bits;
}

void GListBoxCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    Forget(m_pending);
    auto* command = new GListBoxCtrlCommand;
    command->make_undo_data(this);
    // Taken before the base handles the press, which changes the selection.
    command->set_prev_sel(selection());
    command->set_control_id(unsigned(GetDlgCtrlID()));
    m_pending = command;
    CListBox::OnLButtonDown(flags, point);
}

void GListBoxCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    // The base goes first here, unlike in the slider, so the selection read below includes
    // whatever the release changes.
    CListBox::OnLButtonUp(flags, point);
    if (!m_pending)
        return;
    GListBoxCtrlCommand* command = m_pending;
    m_pending = nullptr;
    const BitSet now = selection();
    if (now != command->get_prev_sel())
    {
        command->set_curr_sel(now);
        command->Do();
    }
    else
        delete command;
}
