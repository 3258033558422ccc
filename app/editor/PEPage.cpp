/*
 * Ties the controls of a page to the animation tracks they edit. wnd_track_pair builds the list of
 * pairs; UpdateData(TRUE) leads to DoDataExchange, which fills m_current in the order of that
 * list, and store_control_values copies it to m_stored as the baseline for get_changed_pairs.
 * idle() follows the focus, picks the current track and redraws the corner marks when something
 * they show has changed. The current editor, the published track and the remembered pair indexes
 * are static, so all pages share them.
 */
#include "app/editor/PEPage.h"

#include "animation/GAnimatableObject.h"
#include "animation/MovieController.h"
#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PropertiesEditor.h"
#include "base/CLog.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/selection/ObjectSelector.h"

#include <utility>
#include <vector>

namespace
{
/// How long a background click waits for the focused control to commit.
constexpr UINT kCommitTimeout = 3000;

TGPointer<PropertiesEditor>& CurrentEditor()
{
    static TGPointer<PropertiesEditor> editor;
    return editor;
}

struct CurrentTrackState
{
    TGPointer<GAnimationTrack> track;
    // While set, GetCurrentTrack returns the stored track and does not look at the pages.
    bool fixed = false;
};

CurrentTrackState& CurrentTrack()
{
    static CurrentTrackState state;
    return state;
}

/// Per handler class, the pair index whose track was current last.
std::vector<std::pair<const GMetaClass*, long>>& RememberedTracks()
{
    static std::vector<std::pair<const GMetaClass*, long>> remembered;
    return remembered;
}

// The control is asked for its dialog code, so this does not depend on its window class name or on
// its style bits.
bool IsRadioButton(HWND window)
{
    return window && (::SendMessageA(window, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}
} // namespace

IMPLEMENT_DYNAMIC(PEPage, GDialog)

BEGIN_MESSAGE_MAP(PEPage, GDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

const type_info PEPage::gTypeInfo_("PEPage");

const type_info& PEPage::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* PEPage::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<PEPage*>(this);
    return GDialog::cast_to_(type);
}

RGB_Color PEPage::MarkColorOf(MarkColor which)
{
    // The order must follow MarkColor, whose values index this table and also serve as the indexes
    // of the named colours.
    static const RGB_Color defaults[] = {RGB_Color(0, 0, 255), RGB_Color(255, 0, 0),
                                         RGB_Color(192, 128, 0), RGB_Color(0, 128, 192),
                                         RGB_Color(255, 0, 0)};
    constexpr int count = int(sizeof defaults / sizeof defaults[0]);
    // The named colours are looked up once for each selector.
    static ObjectSelector* lookedUpIn = nullptr;
    static NamedColorItem* items[count] = {};
    ObjectSelector* selector = ObjectSelector::Get();
    if (which < 0 || which >= count)
        return RGB_Color();
    if (!selector)
        return defaults[which];
    // The items come from one particular selector, so they are fetched again when Get() returns a
    // different one. Until there is a selector, the defaults above are used and nothing is cached.
    if (selector != lookedUpIn)
    {
        lookedUpIn = selector;
        for (int i = 0; i < count; ++i)
            items[i] = selector->get_named_color_index("PEPage", i);
    }
    return selector->get_named_color(items[which], defaults[which]);
}

PEPage::PEPage() : GIdler(true) {}

PEPage::PEPage(unsigned dialogId, CWnd* parent) : GDialog(dialogId, parent), GIdler(true) {}

PEPage::~PEPage()
{
    // Idle calls are turned off before the pairs and pointers that idle() reads are destroyed.
    allow_idle(false);
}

void PEPage::set_editor(PropertiesEditor* editor)
{
    m_editor = editor;
}

PropertiesEditor* PEPage::get_editor() const
{
    return m_editor.get();
}

void PEPage::set_handler(GEditorHandler* handler)
{
    m_handler = handler;
}

GEditorHandler* PEPage::get_handler() const
{
    return m_handler.get();
}

// ---- controls and tracks --------------------------------------------------------------------

void PEPage::wnd_track_pair(CWnd& control, GAnimationTrack& track, GAnimationTrack* second)
{
    // A disabled track changes nothing: a control that was bound earlier keeps its old pair.
    if (!track.is_enabled())
        return;
    if (second && !second->is_enabled())
        second = nullptr;
    // Rebinding edits the existing pair in place, so its index stays the same. The snapshots and
    // the remembered index refer to pairs by position.
    if (CWndTrackPair* pair = m_pairs.find(&control))
    {
        pair->track = &track;
        pair->second = second;
        return;
    }
    m_pairs.insert(new CWndTrackPair(&control, &track, second));
}

bool PEPage::store_control_values()
{
    // UpdateData(TRUE) runs DoDataExchange, which refills m_current; the copy below is therefore
    // the state of the controls at this moment.
    if (!UpdateData(TRUE))
        return false;
    m_stored = m_current;
    return true;
}

void PEPage::get_changed_pairs(CWndTrackPairList& out)
{
    out.empty();
    // The pairs still belong to m_pairs; an owning list would delete them when the caller's list
    // goes away.
    out.setOwner(false);
    if (!UpdateData(TRUE))
        return;
    // Values and pairs are matched by position. With 5 pairs, 5 current values and 3 stored ones,
    // pairs 0 to 2 are compared, while 3 and 4 are reported without a comparison.
    const long n = std::min(m_current.getCount(), m_pairs.getCount());
    for (long i = 0; i < n; ++i)
        if (i >= m_stored.getCount() || m_current.at(i) != m_stored.at(i))
            out.insert(m_pairs.at(i));
}

void PEPage::get_changed_tracks(GAnimationTrackList& out)
{
    out.remove_all();
    CWndTrackPairList changed;
    get_changed_pairs(changed);
    for (long i = 0; i < changed.getCount(); ++i)
        for (GAnimationTrack* track :
             {changed.at(i)->get_track(), changed.at(i)->get_second_track()})
            if (track && !out.contains(track))
                out.insert(track);
}

bool PEPage::can_copy_clipboard()
{
    return true;
}

CWndTrackPair* PEPage::pair_of_window(HWND window) const
{
    // A null window would match a bound control that has no window yet, so the caller must rule
    // out null first.
    for (long i = 0; i < m_pairs.getCount(); ++i)
        if (m_pairs.at(i)->control && m_pairs.at(i)->control->GetSafeHwnd() == window)
            return m_pairs.at(i);
    return nullptr;
}

GAnimationTrack* PEPage::get_active_track(CWnd* control)
{
    if (!control)
        return nullptr;
    HWND w = control->GetSafeHwnd();
    // Before the window exists only the control object can identify the pair. Afterwards the
    // handle is used, because CWnd::FromHandle may supply a temporary object that is not the one
    // that was bound.
    if (!w)
    {
        CWndTrackPair* pair = m_pairs.find(control);
        return pair ? pair->get_track() : nullptr;
    }
    // A radio group is bound through its first button.
    if (IsRadioButton(w))
        while (w && !(::GetWindowLongA(w, GWL_STYLE) & WS_GROUP))
            w = ::GetWindow(w, GW_HWNDPREV);
    // In a group of three buttons where the first has WS_GROUP, focus on the third steps back
    // twice and finds the pair of the first. If no earlier sibling has the style, the walk ends at
    // null and there is no track.
    CWndTrackPair* pair = w ? pair_of_window(w) : nullptr;
    return pair ? pair->get_track() : nullptr;
}

GAnimationTrack* PEPage::get_current_track()
{
    return m_currentTrack.get();
}

GAnimationTrack* PEPage::GetCurrentTrack()
{
    CurrentTrackState& state = CurrentTrack();
    if (state.fixed)
        return state.track.get();
    PropertiesEditor* editor = CurrentEditor().get();
    PEPage* page = editor ? editor->get_current_page() : nullptr;
    // With no page to ask, the last published track stays current.
    if (!page)
        return state.track.get();
    GAnimationTrack* track = page->get_current_track();
    if (track != state.track.get())
        state.track = track;
    return track;
}

void PEPage::SetCurrentTrack(GAnimationTrack* track, bool fixed)
{
    CurrentTrack().track = track;
    CurrentTrack().fixed = fixed;
}

PropertiesEditor* PEPage::GetCurrentEditor()
{
    return CurrentEditor().get();
}

bool PEPage::is_current_page() const
{
    PropertiesEditor* editor = m_editor.get();
    return editor && editor->get_current_page() == this;
}

void PEPage::remember_track(GAnimationTrack* track)
{
    GEditorHandler* handler = m_handler.get();
    if (!handler || !is_current_page())
        return;
    long index = -1;
    // Only first tracks are compared, not second ones. If several pairs share the track, the one
    // with the highest index is remembered.
    for (long i = m_pairs.getCount() - 1; i >= 0 && index < 0; --i)
        if (m_pairs.at(i)->get_track() == track)
            index = i;
    if (index < 0)
        return;
    const GMetaClass* meta = handler->getMetaClass();
    auto& remembered = RememberedTracks();
    for (size_t i = remembered.size(); i-- > 0;)
        if (remembered[i].first == meta)
        {
            remembered[i].second = index;
            return;
        }
    remembered.emplace_back(meta, index);
}

GAnimationTrack* PEPage::remembered_track()
{
    GEditorHandler* handler = m_handler.get();
    if (!handler || !is_current_page())
        return nullptr;
    const GMetaClass* meta = handler->getMetaClass();
    const auto& remembered = RememberedTracks();
    // The index was stored for the handler class, perhaps by another page with more pairs, so it
    // is checked first: index 4 on a page with 4 pairs gives null. The pair's track may also be
    // gone, which gives null too.
    for (size_t i = remembered.size(); i-- > 0;)
        if (remembered[i].first == meta)
            return remembered[i].second < m_pairs.getCount()
                       ? m_pairs.at(remembered[i].second)->get_track()
                       : nullptr;
    return nullptr;
}

// ---- idle time and marks --------------------------------------------------------------------

void PEPage::idle()
{
    PEPage* focusPage = nullptr;
    HWND focus = ::GetFocus();
    // Only the direct parent of the focus window is examined, and only if it already has a
    // permanent CWnd. Focus in a window nested deeper than a page's own controls does not count as
    // focus on the page.
    if (focus)
        if (CWnd* parent = CWnd::FromHandlePermanent(::GetParent(focus)))
            focusPage = dynamic_cast<PEPage*>(parent);
    PropertiesEditor* focusEditor = focusPage ? focusPage->get_editor() : nullptr;

    // The choice goes from the focused control of this page to the track already current, then to
    // the one remembered for the handler class. The current track thus survives when the focus
    // moves to an unbound control or out of the page.
    GAnimationTrack* candidate =
        get_active_track(focusPage == this ? CWnd::FromHandle(focus) : nullptr);
    MovieController* controller = MovieController::Get();
    const bool animate = controller && controller->isAnimate();
    const bool manualKey = controller && controller->getManualKey();
    if (!candidate)
        candidate = m_currentTrack.get();
    if (!candidate)
        candidate = remembered_track();
    // Focus outside every page leaves the current editor as it was.
    if (focusEditor && focusEditor != CurrentEditor().get())
        CurrentEditor() = focusEditor;
    PropertiesEditor* currentEditor = CurrentEditor().get();

    // Starting from the drawn value makes the comparison below equal when the key is not looked
    // up, so no redraw follows from it.
    bool keyAtFrame = m_drawnKeyAtFrame;
    if (manualKey && candidate && controller)
        keyAtFrame = candidate->get_key(controller->getCurrentFrame()) != nullptr;

    // Idle calls come again and again, so the marks are drawn only if the modes, the track, the
    // key state or the current editor differ from the last drawing, or if a paint has erased them.
    if (!m_marksNeeded && animate == m_drawnAnimate && manualKey == m_drawnManualKey &&
        (!candidate || candidate == m_currentTrack.get()) && keyAtFrame == m_drawnKeyAtFrame &&
        currentEditor == m_drawnEditor)
        return;
    m_marksNeeded = false;
    if (candidate)
    {
        m_currentTrack = candidate;
        remember_track(candidate);
    }
    // DrawCurrentTrack picks its pens from these members, so they must be set before the call.
    m_drawnAnimate = animate;
    m_drawnManualKey = manualKey;
    m_drawnKeyAtFrame = keyAtFrame;
    m_drawnEditor = currentEditor;
    DrawCurrentTrack();
}

void PEPage::DrawCurrentTrack(CDC* dc)
{
    if (!dc)
    {
        if (!GetSafeHwnd())
            return;
        CClientDC client(this);
        DrawCurrentTrack(&client);
        return;
    }
    // Indexed by MarkColor, so the array and the loop must cover all its values.
    CPen pens[5];
    for (int i = 0; i < 5; ++i)
    {
        const RGB_Color c = MarkColorOf(MarkColor(i));
        pens[i].CreatePen(PS_SOLID, kMarkPenWidth, RGB(c.red, c.green, c.blue));
    }
    // A pair whose track is gone has no mark: its corner takes the face.
    CPen face;
    face.CreatePen(PS_SOLID, kMarkPenWidth, ::GetSysColor(COLOR_BTNFACE));
    GAnimationTrack* current = m_currentTrack.get();
    for (long i = m_pairs.getCount() - 1; i >= 0; --i)
    {
        const CWndTrackPair* pair = m_pairs.at(i);
        GAnimationTrack* track = pair->get_track();
        CPen* pen = &face;
        // The current track gets a current mark only if this page's editor was the current one at
        // the last idle drawing; in another editor it is marked as keyed or unkeyed. Animate mode
        // goes before manual key: with both on and a key at the frame, the mark is
        // MarkCurrentAnimate.
        if (track && track == current && get_editor() == m_drawnEditor)
            pen = &pens[m_drawnAnimate                          ? MarkCurrentAnimate
                        : m_drawnManualKey && m_drawnKeyAtFrame ? MarkCurrentKeyAtFrame
                                                                : MarkCurrent];
        else if (track)
            pen = &pens[track->getCount() > 0 ? MarkKeyed : MarkUnkeyed];
        // The old pen is put back before the local pens are destroyed, since GDI cannot properly
        // delete a pen that is still selected.
        CPen* old = dc->SelectObject(pen);
        DrawRectRoundCWnd(dc, pair->control);
        dc->SelectObject(old);
    }
}

void PEPage::DrawRectRoundCWnd(CDC* dc, CWnd* control)
{
    if (!dc || !control || !control->GetSafeHwnd() || !control->IsWindowVisible())
        return;
    CRect r;
    control->GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, while the device context draws in those of the page.
    ScreenToClient(&r);
    // For a control with left 10, top 20, right 110 and bottom 40, the line runs from (110, 18) to
    // (8, 18) and down to (8, 40).
    dc->MoveTo(r.right, r.top - kMarkOffset);
    dc->LineTo(r.left - kMarkOffset, r.top - kMarkOffset);
    dc->LineTo(r.left - kMarkOffset, r.bottom);
}

void PEPage::replace_static_bitmap(unsigned controlId, HBITMAP bitmap)
{
    if (!bitmap)
        return;
    HWND control = GetSafeHwnd() ? ::GetDlgItem(m_hWnd, int(controlId)) : nullptr;
    if (!control)
    {
        // The page was given the bitmap: without its control it goes.
        ::DeleteObject(bitmap);
        return;
    }
    // STM_SETIMAGE returns the bitmap shown before, which is now ours to delete. Setting the same
    // bitmap again returns that very handle, and deleting it would destroy the picture in use.
    auto old = reinterpret_cast<HBITMAP>(
        ::SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    if (old && old != bitmap)
        ::DeleteObject(old);
}

// ---- dialog -----------------------------------------------------------------------------------

void PEPage::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    if (!dx->m_bSaveAndValidate)
        return;
    CWndList controls;
    // The controls are collected in pair order, so value i in the snapshot belongs to pair i.
    for (long i = 0; i < m_pairs.getCount(); ++i)
        controls.insert(m_pairs.at(i)->control);
    m_current.get_values(controls);
}

BOOL PEPage::PreTranslateMessage(MSG* msg)
{
    // Both keys are consumed here, because normal dialog handling would turn them into IDOK and
    // IDCANCEL. A disabled page leaves them to the base class.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && GetSafeHwnd() &&
        IsWindowEnabled() && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
    {
        if (HWND parent = ::GetParent(m_hWnd))
            ::SendMessageA(parent, WM_COMMAND,
                           msg->wParam == VK_ESCAPE ? ID_PE_RESTORE : ID_PE_APPLY, 0);
        return TRUE;
    }
    return GDialog::PreTranslateMessage(msg);
}

BOOL PEPage::OnInitDialog()
{
    GDialog::OnInitDialog();
    return FALSE;
}

void PEPage::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    // The fill has wiped the marks, and the next idle call would otherwise see no change and leave
    // them missing.
    m_marksNeeded = true;
}

UINT GNumEditUpdateMessage()
{
    // Registering the same string gives the same number everywhere in the session, so a control in
    // another module can recognise the message by registering the name itself.
    static const UINT message = ::RegisterWindowMessageA("WM_GNUMEDIT_UPDATE");
    return message;
}

namespace
{
// Registered when the library loads.
const UINT g_commitRequest = GNumEditUpdateMessage();
} // namespace

void PEPage::CommitFocusedEntry()
{
    HWND focus = ::GetFocus();
    // Only a window of this thread: a send to another thread's window
    // could wait on that thread while it waits on this one.
    if (focus && ::GetWindowThreadProcessId(focus, nullptr) == ::GetCurrentThreadId())
    {
        DWORD_PTR result = 0;
        if (!::SendMessageTimeoutA(focus, g_commitRequest, 0, 0, SMTO_BLOCK, kCommitTimeout,
                                   &result))
        {
            if (CLog::getEnabled() && CLog::setFileName("propertieseditor", 1244))
                CLog::output("SendMessage failed");
        }
    }
    ::Sleep(0);
}

void PEPage::OnLButtonDown(UINT, CPoint)
{
    CommitFocusedEntry();
}
