/*
 * Shows one key of an animation track and writes edits back to it. It works in two modes: the key
 * view, run modally on a track handed in, and the curve-editor mode, a modeless window that takes
 * its track from the editor's selected item. Both share the key index, which reload turns into
 * field values and the spin steps through. Apply reads the fields, changes the track and passes
 * the change to a command; nothing reaches the track before that, except by removing all keys.
 */
#include "app/animation/CKeyParametersDialog.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GMatrix3DAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "animation/PixelMapLocationAnimation.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/AnimationCommands.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/InterpolationKind.h"
#include "app/animation/TrackService.h"
#include "platform/controls.h"
#include "platform/mfc/afxctrl.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CKeyParametersDialog, GDialog)
ON_BN_CLICKED(IDC_KP_APPLY, OnApply)
ON_BN_CLICKED(IDC_KP_REMOVE_ALL, OnRemoveAllKeys)
ON_CBN_SELCHANGE(IDC_KP_INTERPOLATOR, OnKindChanged)
ON_NOTIFY(UDN_DELTAPOS, IDC_KP_KEY_SPIN, OnKeySpin)
END_MESSAGE_MAP()

namespace
{
/// The list's texts in kind order.
const char* const kKeyParameterKinds[] = {"None", "Linear", "Spline"};
/// The spin reports one step a click from the middle of this range.
constexpr int kKeySpinLow = 0, kKeySpinMiddle = 1, kKeySpinHigh = 2;

/// The step, linear or Hermite-spline interpolator of one value type.
template <class Step, class Linear, class Spline>
GAnimationInterpolator* KeyParametersInterpolator(int kind)
{
    // The caller gets a new object, or null for a kind outside the three, such as -1 when the list
    // has no selection.
    switch (kind)
    {
    case CKeyParametersDialog::KindNone:
        return new Step;
    case CKeyParametersDialog::KindLinear:
        return new Linear;
    case CKeyParametersDialog::KindSpline:
        return new Spline;
    default:
        return nullptr;
    }
}

bool KeyParametersValueTrack(const GAnimationTrack* track)
{
    // These are the track types that can take each of the three kinds; a pixel-map location track
    // is left out because it has only the linear one.
    return dynamic_cast<const GDoubleAnimationTrack*>(track) ||
           dynamic_cast<const GVector3DAnimationTrack*>(track) ||
           dynamic_cast<const GFColorAnimationTrack*>(track) ||
           dynamic_cast<const GMatrix3DAnimationTrack*>(track);
}

/// The curve editor's selected item in curve-editor mode, else null.
TrackServiceItem* KeyParametersItem(bool curveEditorMode)
{
    return curveEditorMode ? GCurveEditor::getEditor().getSelectedService() : nullptr;
}

/// The dialog reaches the curve editor: open beside it, or follow it.
void KeyParametersFromCurveEditor(GCurveEditor& editor, bool open)
{
    CKeyParametersDialog& dialog = CKeyParametersDialog::Get();
    if (open)
    {
        // Without a selected item the track is null and the index -1, and the dialog still opens,
        // with no key shown.
        TrackServiceItem* item = editor.getSelectedService();
        GAnimationTrack* track = item ? item->get_track() : nullptr;
        dialog.open(track, track ? track->find_frame(editor.getSelectedFrame()) : -1, true,
                    &editor);
    }
    dialog.refresh_from_curve_editor();
}

// The constructor of this static object registers the entry during program start, so the curve
// editor can reach the dialog through a function pointer.
struct KeyParametersAtLoad
{
    KeyParametersAtLoad() { GCurveEditor::SetKeyDialogEntry(&KeyParametersFromCurveEditor); }
} gKeyParametersAtLoad;
} // namespace

CKeyParametersDialog::CKeyParametersDialog()
    : GDialog(g_hAppModule, unsigned(IDD_KEY_PARAMETERS), nullptr)
{
}

CKeyParametersDialog::~CKeyParametersDialog()
{
    // The window goes while this object is still whole, so messages sent during its destruction
    // still find the class's handlers and fields.
    if (GetSafeHwnd())
        DestroyWindow();
}

CKeyParametersDialog& CKeyParametersDialog::Get()
{
    // The one dialog is made on the first call and lives until the program ends, so mode, track
    // and key index carry over from one opening to the next.
    static CKeyParametersDialog dialog;
    return dialog;
}

int CKeyParametersDialog::get_interpolation_kind(const GAnimationTrack* track)
{
    // The casts fail on a null track too, which therefore counts as having no interpolation.
    if (dynamic_cast<const PixelMapLocationAnimationTrack*>(track))
        return KindLinear;
    if (!KeyParametersValueTrack(track))
        return KindNone;
    // The number is handed on unchanged, so the kinds of InterpolationKind.h and this dialog's
    // Kind values must keep the same numbering.
    const int kind = GetInterpolationKind(*track);
    return kind == OtherInterpolation ? KindNone : kind;
}

void CKeyParametersDialog::set_interpolation_kind(GAnimationTrack* track, int kind)
{
    // Stays null for a null track, a track type not listed or an unknown kind, and the track then
    // keeps the interpolator it has. A pixel-map location track gets a linear one whatever kind is
    // asked for.
    GAnimationInterpolator* made = nullptr;
    if (dynamic_cast<PixelMapLocationAnimationTrack*>(track))
        made = new GLinearPixelMapLocationInterpolator;
    else if (dynamic_cast<GDoubleAnimationTrack*>(track))
        made = KeyParametersInterpolator<GStepDoubleInterpolator, GLinearDoubleInterpolator,
                                         GHermitSplineDoubleInterpolator>(kind);
    else if (dynamic_cast<GVector3DAnimationTrack*>(track))
        made = KeyParametersInterpolator<GStepVector3DInterpolator, GLinearVector3DInterpolator,
                                         GHermitSplineVector3DInterpolator>(kind);
    else if (dynamic_cast<GFColorAnimationTrack*>(track))
        made = KeyParametersInterpolator<GStepFColorInterpolator, GLinearFColorInterpolator,
                                         GHermitSplineFColorInterpolator>(kind);
    else if (dynamic_cast<GMatrix3DAnimationTrack*>(track))
        made = KeyParametersInterpolator<GStepMatrix3DInterpolator, GLinearMatrix3DInterpolator,
                                         GHermitSplineMatrix3DInterpolator>(kind);
    if (made)
        track->set_interpolator(made);
}

INT_PTR CKeyParametersDialog::open(GAnimationTrack* track, long index, bool curveEditorMode,
                                   CWnd* parent)
{
    // A modal window cannot turn modeless or the reverse, so a change of mode destroys the old
    // window and makes a new one.
    const bool switched = curveEditorMode != m_curveEditorMode;
    if (switched && GetSafeHwnd())
        DestroyWindow();
    // Mode, index and track must be set before the window is made, because OnInitDialog reads them
    // through reload.
    m_curveEditorMode = curveEditorMode;
    m_keyIndex = index;
    m_track = track;
    if (switched || !GetSafeHwnd())
    {
        if (!curveEditorMode)
        {
            m_pParentWnd = parent;
            // Blocks until the dialog is closed and returns its result; the modeless path below
            // returns at once, with IDOK or with -1 when the window cannot be made.
            return DoModal();
        }
        if (!Create(g_hAppModule, unsigned(IDD_KEY_PARAMETERS), parent))
            return -1;
    }
    else
        reload();
    ShowWindow(SW_SHOW);
    return IDOK;
}

void CKeyParametersDialog::refresh_from_curve_editor()
{
    if (!m_curveEditorMode || !GetSafeHwnd())
        return;
    GCurveEditor& editor = GCurveEditor::getEditor();
    // With no item selected the old track and index stay, but shownKey asks the editor itself and
    // finds no key, so reload clears the key's fields.
    if (TrackServiceItem* item = editor.getSelectedService())
    {
        m_track = item->get_track();
        m_frame = editor.getSelectedFrame();
        m_keyIndex = m_track ? m_track->find_frame(m_frame) : -1;
        m_value = item->get_divider()->get_value(m_track, m_frame);
    }
    reload();
}

void CKeyParametersDialog::set_track(GAnimationTrack* track)
{
    // The key index is kept: the new track shows its key at the same position, or no key if it has
    // fewer. A hidden dialog only stores the track.
    m_track = track;
    if (GetSafeHwnd() && IsWindowVisible())
        reload();
}

GAnimatableParameter* CKeyParametersDialog::shownKey() const
{
    GAnimationTrack* track = m_track;
    if (m_curveEditorMode)
    {
        TrackServiceItem* item = KeyParametersItem(true);
        track = item ? item->get_track() : nullptr;
    }
    // The index may be out of date, since keys can be removed while the dialog is open; it is
    // checked against the present count on each call. With 3 keys, 0 to 2 are valid.
    if (!track || m_keyIndex < 0 || m_keyIndex >= track->getCount())
        return nullptr;
    return track->key_at(m_keyIndex);
}

BOOL CKeyParametersDialog::OnInitDialog()
{
    // The item is a plain window here: the list is spoken to by messages.
    if (CWnd* kinds = GetDlgItem(IDC_KP_INTERPOLATOR))
        for (const char* kind : kKeyParameterKinds)
            kinds->SendMessage(CB_ADDSTRING, 0, LPARAM(kind));
    // The base comes after the list is filled, so that a data exchange made there finds entries to
    // select.
    const BOOL result = GDialog::OnInitDialog();
    const int show = m_curveEditorMode ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_KP_VALUE, IDC_KP_VALUE_LABEL})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show);
    reload();
    return result;
}

void CKeyParametersDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    // The key number is for display: a number typed here lands in m_shownIndex and does not choose
    // another key. The spin does that through m_keyIndex.
    DDX_Text(dx, IDC_KP_KEY, m_shownIndex);
    // The list position is the kind itself, so the order of the list's texts must match the Kind
    // values.
    DDX_CBIndex(dx, IDC_KP_INTERPOLATOR, m_kind);
    DDX_Double(dx, IDC_KP_TENSION, m_tension);
    DDX_Double(dx, IDC_KP_CONTINUITY, m_continuity);
    DDX_Double(dx, IDC_KP_BIAS, m_bias);
    DDX_Double(dx, IDC_KP_EASE_TO, m_easeTo);
    DDX_Double(dx, IDC_KP_EASE_FROM, m_easeFrom);
    DDX_Text(dx, IDC_KP_FRAME, m_frame);
    DDX_Double(dx, IDC_KP_VALUE, m_value);
}

void CKeyParametersDialog::reload()
{
    if (!GetSafeHwnd())
        return;
    GAnimatableParameter* key = shownKey();
    if (m_curveEditorMode)
    {
        TrackServiceItem* item = KeyParametersItem(true);
        m_value = item && key ? item->get_divider()->get_value(item->get_track(), key->frame) : 0;
    }
    m_frame = key ? key->frame : 0;
    m_easeTo = key ? key->ease_to : 0;
    m_easeFrom = key ? key->ease_from : 0;
    m_tension = key ? key->tension : 0;
    m_continuity = key ? key->continuity : 0;
    m_bias = key ? key->bias : 0;
    // Without a track the list keeps the kind it last showed.
    if (m_track)
        m_kind = get_interpolation_kind(m_track);
    m_shownIndex = int(std::max(m_keyIndex, 0L));
    // Must come before enableControls, which reads the selection back from the list.
    UpdateData(FALSE);
    if (CWnd* spin = GetDlgItem(IDC_KP_KEY_SPIN))
    {
        // UDM_SETRANGE takes the upper end in the low word and the lower end in the high word,
        // hence high before low.
        spin->SendMessage(UDM_SETRANGE, 0, MAKELPARAM(kKeySpinHigh, kKeySpinLow));
        spin->SendMessage(UDM_SETPOS, 0, MAKELPARAM(kKeySpinMiddle, 0));
    }
    enableControls();
}

void CKeyParametersDialog::enableControls()
{
    if (!GetSafeHwnd())
        return;
    const bool key = shownKey() != nullptr;
    const bool item = KeyParametersItem(m_curveEditorMode) != nullptr;
    CWnd* kinds = GetDlgItem(IDC_KP_INTERPOLATOR);
    // The list is asked rather than m_kind, so choosing Spline enables tension, continuity and
    // bias at once, before anything is applied.
    const bool spline = kinds && int(kinds->SendMessage(CB_GETCURSEL, 0, 0)) == KindSpline;
    const auto enable = [this](int id, bool on)
    {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    };
    enable(IDC_KP_EASE_TO, key);
    enable(IDC_KP_EASE_FROM, key);
    // A key shown in the key view can always be moved.
    enable(IDC_KP_FRAME, key && (item || !m_curveEditorMode));
    enable(IDC_KP_VALUE, key && item);
    for (int id : {IDC_KP_TENSION, IDC_KP_CONTINUITY, IDC_KP_BIAS})
        enable(id, key && spline);
    enable(IDC_KP_VALUE_LABEL, m_track && m_track->getCount() > 0);
}

void CKeyParametersDialog::OnKindChanged()
{
    enableControls();
}

void CKeyParametersDialog::OnKeySpin(tagNMHDR* header, LRESULT* result)
{
    *result = 0; // the spin's own position change is allowed
    const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
    TrackServiceItem* item = KeyParametersItem(m_curveEditorMode);
    GAnimationTrack* track = m_curveEditorMode ? (item ? item->get_track() : nullptr) : m_track;
    // The step may leave the track's range and is then pulled back: with 3 keys, one step up from
    // 2 gives 3 and ends at 2. From -1 a step either way ends at the first key.
    m_keyIndex += change->iDelta;
    if (track && track->getCount() > 0)
        m_keyIndex = std::clamp(m_keyIndex, 0L, track->getCount() - 1);
    else
        m_keyIndex = -1;
    reload();
    // An index of 0 or more also proves that track is not null here. The editor's selection then
    // moves to the key's frame.
    if (item && m_keyIndex >= 0)
    {
        GCurveEditor& editor = GCurveEditor::getEditor();
        editor.setSelectedFrame(track->key_at(m_keyIndex)->frame);
        editor.updateControlsAndDialogs();
    }
}

void CKeyParametersDialog::OnApply()
{
    TrackServiceItem* item = KeyParametersItem(m_curveEditorMode);
    // In curve-editor mode without a selected item this falls back to m_track; shownKey is null
    // then, so only the interpolator is set and no key is touched.
    GAnimationTrack* track = m_curveEditorMode && item ? item->get_track() : m_track;
    if (!track)
        return;
    const bool keyShown = shownKey() != nullptr;
    // Must be taken before UpdateData, which overwrites m_frame with the entered frame. It is how
    // the key is found until it has moved.
    const long before = m_frame;
    // Text that is no number is refused: the fields show the key again.
    if (!UpdateData(TRUE))
    {
        reload();
        return;
    }
    TGSortedCollection<GAnimationTrack> tracks(1, 1, false);
    tracks.insert(track);
    auto* command = new ModifyTracksSetCommand;
    // The command gets the track before the first edit, and Do follows the last one, as in
    // OnRemoveAllKeys. A further edit belongs between the two.
    command->Set(&tracks);
    if (keyShown)
    {
        // The value is set at the old frame, then the key moves. For a key at 10 with 20 and a new
        // value entered, the value goes in at 10, the key moves to 20, and get_key(20) finds it
        // below.
        if (item)
            item->get_divider()->set_value(track, before, m_value);
        // The track's own move: a key on the entered frame gives way.
        track->move_key(before, m_frame);
        if (item)
            GCurveEditor::getEditor().setSelectedFrame(m_frame);
    }
    // The interpolator belongs to the track, so the chosen kind applies to all its keys, not just
    // the one shown.
    set_interpolation_kind(track, m_kind);
    // The numbers go into the key where it now stands.
    if (GAnimatableParameter* key = keyShown ? track->get_key(m_frame) : nullptr)
    {
        key->ease_to = m_easeTo.get();
        key->ease_from = m_easeFrom.get();
        key->tension = m_tension.get();
        key->continuity = m_continuity.get();
        key->bias = m_bias.get();
        // The move can change the key's position: with keys at 0, 10 and 20, moving the first to
        // 15 puts it second. The index is looked up again so that reload shows the same key.
        m_keyIndex = track->find_frame(m_frame);
    }
    command->Do();
    if (item)
        GCurveEditor::getEditor().updateControlsAndDialogs();
    reload();
}

void CKeyParametersDialog::OnRemoveAllKeys()
{
    TrackServiceItem* item = KeyParametersItem(m_curveEditorMode);
    GAnimationTrack* track = m_curveEditorMode ? (item ? item->get_track() : nullptr) : m_track;
    if (!track)
        return;
    TGSortedCollection<GAnimationTrack> tracks(1, 1, false);
    tracks.insert(track);
    auto* command = new ModifyTracksSetCommand;
    command->Set(&tracks);
    track->empty();
    command->Do();
    // Listeners are told only after the keys are gone and the command is done, so they see the
    // emptied track.
    GAnimationTrack::Reason_BaseInfo info{track, nullptr};
    GAnimationTrack::EvokeCallback(GAnimationTrack::track_changed, &info);
    // No key is left to show; -1 makes shownKey return null, and reload zeroes and disables the
    // key's fields.
    m_keyIndex = -1;
    reload();
}
