// The property page base: snapshots that tell which tracks changed, the
// corner marks painted at idle time (read back from the page's pixels),
// the current and remembered tracks, radio groups bound through their
// first button, Enter and Esc, and the commit request of a background
// click.
#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"
#include "app/editor/tests/data/EditorTests.h"

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/MovieController.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
/// The window that holds the pages: the editor's place, which records the
/// commands the pages send it.
struct EditorWindow : CWnd
{
    // The window is made visible because the tests set the focus to the pages' controls and read
    // painted pixels back, and neither works on a hidden window.
    EditorWindow()
    {
        EXPECT_TRUE(CreateEx(0, nullptr, "editor", WS_POPUP | WS_VISIBLE, 10, 10, 500, 400, nullptr,
                             nullptr));
    }
    ~EditorWindow() override { DestroyWindow(); }
    std::vector<UINT> commands;

protected:
    // Notes the command identifier of each WM_COMMAND, which is the low word of wParam, and then
    // passes every message on, so the window behaves as it would without the recording.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(UINT(LOWORD(wParam)));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

/// An edit that notes the registered messages it receives.
struct NotingEdit : CEdit
{
    std::vector<UINT> messages;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Identifiers from 0xC000 up are those RegisterWindowMessage hands out, so ordinary window
        // messages and WM_USER or WM_APP messages are left out of the list.
        if (message >= 0xC000)
            messages.push_back(message);
        return CEdit::WindowProc(message, wParam, lParam);
    }
};

/// Three numeric edits, bound to the three tracks of an object.
struct NumbersPage : PEPage
{
    explicit NumbersPage(CWnd* parent) : PEPage(IDD_TEST_NUMBERS, parent)
    {
        // The dialog must exist before its edits can be subclassed. From then on their messages
        // pass through NotingEdit.
        EXPECT_TRUE(Create(unsigned(IDD_TEST_NUMBERS), parent));
        edit[0].SubclassDlgItem(IDC_TEST_NUMBER1, this);
        edit[1].SubclassDlgItem(IDC_TEST_NUMBER2, this);
        edit[2].SubclassDlgItem(IDC_TEST_NUMBER3, this);
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        PEPage::DoDataExchange(dx);
        // Fail leaves the exchange by an exception. It is raised only in the saving direction, so
        // a test can make a snapshot fail while loading the page still works.
        if (failSave && dx->m_bSaveAndValidate)
            dx->Fail();
    }
    /// The colour of the page pixel two pixels above a control's top-left
    /// corner.
    COLORREF MarkOf(CWnd& control)
    {
        // GetWindowRect gives screen coordinates, while the device context counts from the page's
        // client corner, hence the conversion. The pixel is read from what is already painted, so
        // a test calls idle() first to have the marks drawn.
        CRect r;
        control.GetWindowRect(&r);
        ScreenToClient(&r);
        HDC dc = ::GetDC(m_hWnd);
        const COLORREF c = ::GetPixel(dc, r.left, r.top - kMarkOffset);
        ::ReleaseDC(m_hWnd, dc);
        return c;
    }
    NotingEdit edit[3];
    bool failSave = false;
};

struct Thing : GAnimatableObject
{
    GDoubleAnimationTrack track[3] = {GDoubleAnimationTrack(*this), GDoubleAnimationTrack(*this),
                                      GDoubleAnimationTrack(*this)};
};

// A track that reports itself disabled, used to show that wnd_track_pair does not bind such a
// track and leaves the control's earlier binding in place.
class DisabledTrack : public GDoubleAnimationTrack
{
public:
    bool is_enabled() const override { return false; }
};

class NumbersHandler : public GEditorHandler
{
};

// Turns a mark colour into the form GetPixel returns, so the two can be compared directly.
COLORREF Ref(const RGB_Color& c)
{
    return RGB(c.red, c.green, c.blue);
}

/// An editor showing a numbers page of a handler, with the global movie
/// controller of the test.
struct PageFixture : ::testing::Test
{
    // The controller is made global before any page exists. The page is handed to the editor first
    // and its edits are bound afterwards, edit i to track i, an order the tests count on when they
    // compare positions.
    PageFixture()
    {
        MovieController::Set(&controller);
        page = new NumbersPage(&window);
        handler = new NumbersHandler;
        editor.set_root_handler(handler);
        editor.set_current(handler, page);
        for (int i = 0; i < 3; ++i)
            page->wnd_track_pair(page->edit[i], thing.track[i]);
    }
    ~PageFixture() override
    {
        // The editor lets go of the page while the window and the tracks are still alive. The
        // global controller and the static current track are cleared next, because both may point
        // at members that end with this fixture.
        editor.set_current(nullptr, nullptr);
        MovieController::Set(nullptr);
        PEPage::SetCurrentTrack(nullptr, false);
    }
    void Focus(CWnd& control)
    {
        ::SetFocus(control.m_hWnd);
        // A failed ASSERT leaves only this helper. The test itself goes on, so later mark checks
        // may fail as well when the focus could not be set.
        ASSERT_EQ(::GetFocus(), control.m_hWnd);
    }

    // Members are destroyed from the last to the first, so the editor goes before the window, and
    // the tracks and the controller outlive both.
    MovieController controller;
    Thing thing;
    EditorWindow window;
    PropertiesEditor editor;
    NumbersPage* page = nullptr;
    NumbersHandler* handler = nullptr;
};
} // namespace

TEST_F(PageFixture, AChangedEditReportsExactlyItsTrack)
{
    const char* texts[] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i)
        page->edit[i].SetWindowText(texts[i]);
    ASSERT_TRUE(page->store_control_values());
    GAnimationTrackList changed;
    page->get_changed_tracks(changed);
    EXPECT_EQ(changed.getCount(), 0);

    // The stored text is "1". As a number "1.0" is equal to it, yet the edit counts as changed,
    // because the text is what is compared.
    page->edit[0].SetWindowText("1.0");
    page->get_changed_tracks(changed);
    ASSERT_EQ(changed.getCount(), 1);
    EXPECT_EQ(changed.at(0), &thing.track[0]);
    CWndTrackPairList pairs;
    page->get_changed_pairs(pairs);
    ASSERT_EQ(pairs.getCount(), 1);
    EXPECT_EQ(pairs.at(0)->control, &page->edit[0]);
    // The list only refers to the pairs, which stay with the page, so the list may go out of scope
    // without deleting them.
    EXPECT_FALSE(pairs.isOwner());

    // Two controls on one track give it once.
    page->wnd_track_pair(page->edit[1], thing.track[0]);
    // Now edits 0 and 1 both differ from their stored texts and both lead to track 0: two changed
    // pairs, but one changed track.
    page->edit[1].SetWindowText("2.0");
    page->get_changed_tracks(changed);
    EXPECT_EQ(changed.getCount(), 1);

    // A failed save keeps the snapshot and reports nothing.
    page->failSave = true;
    EXPECT_FALSE(page->store_control_values());
    // Looking for changes saves the page too, so with failSave set it finds nothing. Once the flag
    // is cleared, both pairs show up again, measured against the snapshot taken before the
    // failure.
    page->get_changed_pairs(pairs);
    EXPECT_EQ(pairs.getCount(), 0);
    page->failSave = false;
    page->get_changed_pairs(pairs);
    EXPECT_EQ(pairs.getCount(), 2);
}

// The snapshot is taken with one pair bound, so it holds one value. The two edits bound later have
// nothing stored to compare with and are reported although their text was never touched, while
// edit 0 is not.
TEST_F(PageFixture, APairBoundAfterTheSnapshotCountsAsChanged)
{
    PropertiesEditor other;
    auto* fresh = new NumbersPage(&window);
    other.set_current(nullptr, fresh);
    fresh->wnd_track_pair(fresh->edit[0], thing.track[0]);
    ASSERT_TRUE(fresh->store_control_values());
    fresh->wnd_track_pair(fresh->edit[1], thing.track[1]);
    fresh->wnd_track_pair(fresh->edit[2], thing.track[2]);
    EXPECT_EQ(fresh->stored_values().getCount(), 1);
    CWndTrackPairList pairs;
    fresh->get_changed_pairs(pairs);
    EXPECT_EQ(pairs.getCount(), 2);
    EXPECT_EQ(pairs.find(&fresh->edit[0]), nullptr);
}

TEST_F(PageFixture, MarksShowTheCurrentTheKeyedAndTheUnkeyedControl)
{
    // A key on track 1 alone gives each edit a different state: edit 0 has the focus, edit 1 has
    // keys and edit 2 has none.
    thing.track[1].insert_key(new GDoubleAnimatableParameter(5, 1.0));
    controller.setAnimate(true);
    Focus(page->edit[0]);
    page->idle();
    EXPECT_EQ(page->get_current_track(), &thing.track[0]);
    EXPECT_EQ(PEPage::GetCurrentEditor(), &editor);
    EXPECT_EQ(page->MarkOf(page->edit[0]), RGB(255, 0, 0));
    EXPECT_EQ(page->MarkOf(page->edit[1]), RGB(192, 128, 0));
    EXPECT_EQ(page->MarkOf(page->edit[2]), RGB(0, 128, 192));
    EXPECT_EQ(PEPage::GetCurrentTrack(), &thing.track[0]);

    // Outside animation mode the current mark takes colour 0; the focus on
    // another control moves it.
    controller.setAnimate(false);
    // The focus changes but nothing is redrawn until idle() runs. Edit 0 then loses the current
    // mark and gets the one for a track without keys.
    Focus(page->edit[2]);
    page->idle();
    EXPECT_EQ(page->MarkOf(page->edit[2]), Ref(PEPage::MarkColorOf(PEPage::MarkCurrent)));
    EXPECT_EQ(page->MarkOf(page->edit[0]), RGB(0, 128, 192));
    EXPECT_EQ(PEPage::GetCurrentTrack(), &thing.track[2]);

    // A fixed current track stays whatever the page says.
    PEPage::SetCurrentTrack(&thing.track[1], true);
    // With true as second argument the track is pinned and the page's own current track is
    // ignored. Passing null and false lifts the pin, and the page's track 2 is seen again.
    EXPECT_EQ(PEPage::GetCurrentTrack(), &thing.track[1]);
    PEPage::SetCurrentTrack(nullptr, false);
    EXPECT_EQ(PEPage::GetCurrentTrack(), &thing.track[2]);
}

TEST_F(PageFixture, InManualKeyModeTheCurrentMarkShowsAKeyAtTheFrame)
{
    thing.track[0].insert_key(new GDoubleAnimatableParameter(3, 1.0));
    controller.setManualKey(true);
    const COLORREF plain = Ref(PEPage::MarkColorOf(PEPage::MarkCurrent));
    const COLORREF keyed = Ref(PEPage::MarkColorOf(PEPage::MarkCurrentKeyAtFrame));
    // If both marks had the same colour, the steps below would pass without showing anything.
    ASSERT_NE(plain, keyed);
    Focus(page->edit[0]);
    struct Step
    {
        // The key lies at frame 3. Going 0, 3, 4, 3 checks that the mark appears on reaching the
        // key, disappears one frame later and comes back when the movie steps backwards.
        long frame;
        COLORREF mark;
    } steps[] = {{0, plain}, {3, keyed}, {4, plain}, {3, keyed}};
    for (const Step& s : steps)
    {
        controller.setCurrentFrame(s.frame, GAnimationTrack::first_field);
        page->idle();
        EXPECT_EQ(page->MarkOf(page->edit[0]), s.mark) << s.frame;
    }
}

TEST_F(PageFixture, AGoneTrackHasNoMarkAndNeverBecomesCurrent)
{
    auto* doomed = new GDoubleAnimationTrack;
    DisabledTrack disabled;
    page->wnd_track_pair(page->edit[1], disabled); // not bound: the old track stays
    // This replaces the binding of edit 0 to track 0, so after the track is destroyed there is no
    // older track to fall back on.
    page->wnd_track_pair(page->edit[0], *doomed);
    EXPECT_EQ(page->get_active_track(&page->edit[1]), &thing.track[1]);
    Focus(page->edit[1]);
    page->idle();
    EXPECT_EQ(page->get_current_track(), &thing.track[1]);
    EXPECT_EQ(page->MarkOf(page->edit[0]), RGB(0, 128, 192));

    GStreamable::destroy(doomed);
    // The focus is now on a control whose track is gone. The page finds no active track for it and
    // keeps track 1 as the current one.
    Focus(page->edit[0]);
    page->idle();
    EXPECT_EQ(page->get_active_track(&page->edit[0]), nullptr);
    EXPECT_EQ(page->get_current_track(), &thing.track[1]);
    // The next drawing leaves its corner plain.
    controller.setAnimate(true);
    page->idle();
    EXPECT_EQ(page->MarkOf(page->edit[0]), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(page->MarkOf(page->edit[1]), RGB(255, 0, 0));
}

// The position is remembered, not the track: edit 1 was current on the first page, so the second
// page starts with its own track 1, which belongs to another object.
TEST_F(PageFixture, AFreshPageOfAHandlerClassStartsAtTheRememberedPosition)
{
    Focus(page->edit[1]);
    page->idle();
    ASSERT_EQ(page->get_current_track(), &thing.track[1]);

    // The same kind of handler shows another object's page; nothing of it
    // has the focus.
    Thing other;
    auto* next = new NumbersPage(&window);
    editor.set_current(handler, next);
    for (int i = 0; i < 3; ++i)
        next->wnd_track_pair(next->edit[i], other.track[i]);
    // The fixture's pointer follows the page now shown, since the editor has replaced the earlier
    // one.
    page = next;
    ::SetFocus(window.m_hWnd);
    next->idle();
    EXPECT_EQ(next->get_current_track(), &other.track[1]);
}

TEST(PageRadioGroup, AnyButtonOfAGroupMakesTheFirstButtonsTrackCurrent)
{
    EditorWindow window;
    PropertiesEditor editor;
    struct RadioPage : PEPage
    {
        explicit RadioPage(CWnd* parent)
        {
            EXPECT_TRUE(Create(unsigned(IDD_TEST_CONTROL_KINDS), parent));
            a1.SubclassDlgItem(IDC_TEST_RADIO_A1, this);
            a3.SubclassDlgItem(IDC_TEST_RADIO_A3, this);
            b1.SubclassDlgItem(IDC_TEST_RADIO_B1, this);
            b2.SubclassDlgItem(IDC_TEST_RADIO_B2, this);
        }
        CButton a1, a3, b1, b2;
    };
    auto* page = new RadioPage(&window);
    editor.set_current(nullptr, page);
    GDoubleAnimationTrack groupA, groupB;
    page->wnd_track_pair(page->a1, groupA);
    // The third button was never bound itself. Its track is found through the first button of its
    // group.
    EXPECT_EQ(page->get_active_track(&page->a3), &groupA);
    EXPECT_EQ(page->get_active_track(&page->a1), &groupA);
    // A group whose first button is not bound has no track.
    EXPECT_EQ(page->get_active_track(&page->b2), nullptr);
    EXPECT_EQ(page->get_active_track(nullptr), nullptr);

    ::SetFocus(page->a3.m_hWnd);
    page->idle();
    EXPECT_EQ(page->get_current_track(), &groupA);
    // Focus without a bound track keeps the current one.
    ::SetFocus(page->b2.m_hWnd);
    page->idle();
    EXPECT_EQ(page->get_current_track(), &groupA);
    // The focus stays on the second button of group B. Binding the group's first button is enough
    // for the next idle() to make the track current.
    page->wnd_track_pair(page->b1, groupB);
    page->idle();
    EXPECT_EQ(page->get_current_track(), &groupB);
}

TEST_F(PageFixture, EnterAndEscReachTheEditorAsApplyAndRestore)
{
    Focus(page->edit[0]);
    struct Key
    {
        UINT message;
        WPARAM key;
    } keys[] = {{WM_KEYDOWN, VK_RETURN},
                {WM_KEYDOWN, VK_ESCAPE},
                {WM_SYSKEYDOWN, VK_RETURN},
                {WM_KEYUP, VK_RETURN},
                {WM_KEYDOWN, 'A'}};
    for (const Key& k : keys)
    {
        // The message is only handed to PreTranslateMessage and never dispatched, so the edit does
        // not see the key.
        MSG msg{page->edit[0].m_hWnd, k.message, k.key, 0, 0, {0, 0}};
        const bool taken = page->PreTranslateMessage(&msg) != FALSE;
        if (k.key == VK_RETURN || k.key == VK_ESCAPE)
        {
            EXPECT_TRUE(taken || k.message == WM_KEYUP) << k.message << " " << k.key;
        }
    }
    // Five messages give three commands: Enter applies with or without Alt, Esc restores, and the
    // released key and the letter send nothing. No messages are pumped in between, so the commands
    // have to arrive by the time each call returns.
    EXPECT_EQ(window.commands, (std::vector<UINT>{ID_PE_APPLY, ID_PE_RESTORE, ID_PE_APPLY}));

    // A disabled page leaves the keys alone.
    window.commands.clear();
    page->EnableWindow(FALSE);
    MSG msg{page->edit[0].m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    page->PreTranslateMessage(&msg);
    EXPECT_TRUE(window.commands.empty());
}

TEST_F(PageFixture, ABackgroundClickAsksTheFocusedControlToCommit)
{
    Focus(page->edit[2]);
    page->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    // Registering the same name again yields the same identifier, so this is the number the page
    // sent.
    const UINT commit = ::RegisterWindowMessageA("WM_GNUMEDIT_UPDATE");
    EXPECT_EQ(page->edit[2].messages, std::vector<UINT>{commit});
    EXPECT_TRUE(page->edit[0].messages.empty());
}
