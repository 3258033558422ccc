/*
 * Turns the controls of a page into plain values that can be compared with an earlier reading.
 * CWndValueList::get_values walks a CWndList and lets each CWndValue read its own control;
 * comparing then works on the stored values and asks no window. Values are matched by index, so
 * both readings must use the same controls in the same order. The table of controls and tracks
 * stands apart: it is searched by the control pointer that keyOf supplies.
 */
#include "app/editor/CWndValue.h"

#include "animation/GAnimationTrack.h"
#include "gui/pickers/GColorPicker.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxwin.h"

namespace
{
// The window itself answers WM_GETDLGCODE, so no button style has to be decoded; a null window
// counts as no radio button.
bool IsRadioButtonWindow(HWND window)
{
    return window && (::SendMessageA(window, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

/// The position of the checked button of the group that starts at `first`
/// (counted among its radio buttons), 0 when none is checked.
int32_t CheckedRadioPosition(HWND first)
{
    int32_t state = 0, position = 0;
    for (HWND w = first; w;)
    {
        if (IsRadioButtonWindow(w))
        {
            // Other windows inside the group do not count: for radio, label, checked radio the
            // result is 1, not 2. A checked first button gives 0, the same as no checked button.
            if (::SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED)
                state = position;
            ++position;
        }
        w = ::GetWindow(w, GW_HWNDNEXT);
        // WS_GROUP marks the start of the next group. The test follows the step to the next
        // window, so the flag on `first` itself does not end the walk.
        if (w && (::GetWindowLongA(w, GWL_STYLE) & WS_GROUP))
            break;
    }
    return state;
}
} // namespace

// ---- CWndValue -------------------------------------------------------------------------------

CWndValue::CWndValue(const CWndValue& other)
    : text(other.text), state(other.state), colour(other.colour)
{
    gradient.copy(other.gradient);
}

CWndValue& CWndValue::operator=(const CWndValue& other)
{
    if (this != &other)
    {
        text = other.text;
        state = other.state;
        colour = other.colour;
        gradient.copy(other.gradient);
    }
    return *this;
}

CWndValue::~CWndValue() = default;

void CWndValue::reset()
{
    text.Empty();
    state = 0;
    colour = RGB_Color(0, 0, 0);
    gradient.free_all();
}

void CWndValue::get_value(CWnd* control)
{
    // Fields that the control has no use for keep their reset value, so they compare equal between
    // snapshots; the early returns below rely on this too.
    reset();
    if (!control)
        return;
    const HWND w = control->GetSafeHwnd();
    // The first matching branch wins. GColorButton is tried before CButton, so a control that is
    // both gives its colour and not a check state.
    if (control->IsKindOf(RUNTIME_CLASS(CEdit)) || control->IsKindOf(RUNTIME_CLASS(CComboBox)))
    {
        if (w)
            control->GetWindowText(text);
    }
    else if (auto* button = dynamic_cast<GColorButton*>(control))
        colour = button->get_color();
    else if (control->IsKindOf(RUNTIME_CLASS(CButton)))
    {
        // A radio button stands for the group from itself onwards, so the list should name the
        // first button of a group.
        if (IsRadioButtonWindow(w))
            state = CheckedRadioPosition(w);
        else if (w)
            state = int32_t(::SendMessageA(w, BM_GETCHECK, 0, 0));
    }
    else if (auto* list = dynamic_cast<CListBox*>(control))
    {
        if (!w)
            return;
        state = list->GetCurSel();
        if (state >= 0)
            list->GetText(state, text);
        else
            state = -1;
    }
    else if (auto* view = dynamic_cast<GradientControl*>(control))
        view->getGradient(gradient);
}

bool CWndValue::operator==(const CWndValue& other) const
{
    return text == other.text && state == other.state && colour.red == other.colour.red &&
           colour.green == other.colour.green && colour.blue == other.colour.blue &&
           gradient == other.gradient;
}

// ---- CWndValueList ---------------------------------------------------------------------------

void CWndValueList::get_values(const CWndList& controls)
{
    const long n = controls.getCount();
    // Values left from an earlier reading need no clearing, because get_value resets each one; a
    // null control leaves the reset value in its place.
    resize(n);
    for (long i = 0; i < n; ++i)
        at(i).get_value(controls.at(i));
}

bool CWndValueList::operator==(const CWndValueList& other) const
{
    // Equal counts make every index of this list valid in the other one.
    if (getCount() != other.getCount())
        return false;
    for (long i = getCount() - 1; i >= 0; --i)
        if (at(i) != other.at(i))
            return false;
    return true;
}

// ---- CWndList ------------------------------------------------------------------------------

CWndList::CWndList(const CWndList& other) : CWndList()
{
    *this = other;
}

CWndList& CWndList::operator=(const CWndList& other)
{
    // Without this test, assigning a list to itself would empty it before anything was copied.
    if (this != &other)
    {
        remove_all();
        for (long i = 0; i < other.getCount(); ++i)
            insert(other.at(i));
    }
    return *this;
}

CWndList::~CWndList()
{
    remove_all();
}

// ---- CWndTrackPair and its table -----------------------------------------------------------

CWndTrackPair::CWndTrackPair(CWnd* c, GAnimationTrack* t, GAnimationTrack* also)
    : control(c), track(t), second(also)
{
}

CWndTrackPair::~CWndTrackPair() = default;

GAnimationTrack* CWndTrackPair::get_track() const
{
    return track.get();
}

GAnimationTrack* CWndTrackPair::get_second_track() const
{
    return second.get();
}

CWndTrackPair* CWndTrackPairList::find(const CWnd* control) const
{
    long i = 0;
    // search() puts the index of the match into `i`, which is read only when it reports success.
    return control && search(control, i) ? at(i) : nullptr;
}

const void* CWndTrackPairList::keyOf(const void* item) const
{
    // The pointer itself is the key. Changing `control` of a pair already in the table would leave
    // it in the wrong place, and find could miss it.
    return static_cast<const CWndTrackPair*>(item)->control;
}
