// Actions that own controls on tool bars: identifiers, the controls' windows
// and the routing of their messages.
#include "gui/application/GWinApp.h"
#include "gui/toolbars/GToolBar.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxframe.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/AbstractCtrlOwner.h"
#include "scene3d/actions/ActionManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Runs while the program's static objects are set up, so headless mode is on before the first test
// opens a window. The constant only gives the lambda a place to run.
const bool kCtrlOwnerHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

// Counts the C++ objects, not their windows, so a test can see that an object was deleted after
// its window had gone. Compare it with a value taken at the start of the test.
int gLiveCombos = 0;

class OwnedCombo : public CComboBox
{
public:
    OwnedCombo() { ++gLiveCombos; }
    ~OwnedCombo() override { --gLiveCombos; }
};

/// A combo box of choices "alpha", "beta", "gamma" that shows the owner's
/// choice everywhere.
class ChoiceOwner : public AbstractCtrlOwner
{
public:
    // One call of OnCmdMsg, kept in order of arrival. The control pointer is not owned and may
    // outlive its box, so tests only compare it.
    struct Message
    {
        CWnd* control;
        int code;
        bool notify;
    };

    // Returns null when the window cannot be made. The box is deleted on that path before
    // InsertCtrl, so the owner never lists a control without a window.
    CWnd* CreateCtrl(CWnd* parent, bool, CPoint position, unsigned ctrlId) override
    {
        auto* combo = new OwnedCombo;
        CSize size = getCtrlSize(false);
        // The height given to a drop-down combo box includes its opened list, hence 120 here and
        // not the 22 of getCtrlSize.
        if (!combo->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST,
                           CRect(position, CSize(size.cx, 120)), parent, ctrlId))
        {
            delete combo;
            return nullptr;
        }
        for (const char* text : {"alpha", "beta", "gamma"})
            combo->AddString(text);
        InsertCtrl(combo);
        // A box made after a choice was taken shows that choice from the start, not an empty
        // selection.
        UpdateCtrl(combo);
        return combo;
    }
    // Every message is recorded, but only a selection change sent as a command alters the choice.
    // Notification codes are a separate set of numbers, so `notify` has to be tested with the
    // code. The result 1 reports the message as handled, which keeps it from the frame's normal
    // processing.
    int OnCmdMsg(CWnd* control, int code, bool notify, WPARAM, LPARAM, LRESULT*) override
    {
        messages.push_back({control, code, notify});
        if (code == CBN_SELCHANGE && !notify)
        {
            // The choice is stored before the boxes are updated, because UpdateCtrl reads it from
            // the member and not from the box that changed.
            choice = static_cast<CComboBox*>(control)->GetCurSel();
            UpdateCtrls(control, false);
        }
        return 1;
    }
    void UpdateCtrl(CWnd* control) override
    {
        // Showing the state must not come back as a choice of the user.
        CtrlOwnerNotifyLocker lock(this, control);
        static_cast<CComboBox*>(control)->SetCurSel(choice);
        ++updates;
    }
    // Selects "alpha" in the box but leaves `choice` alone, so a reset box can differ from the
    // owner until the next UpdateCtrl.
    void ResetCtrl(CWnd* control) override
    {
        ++resets;
        static_cast<CComboBox*>(control)->SetCurSel(0);
    }
    CSize getCtrlSize(bool) override { return CSize(90, 22); }

    int choice = 0;
    int updates = 0;
    int resets = 0;
    std::vector<Message> messages;

    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};
G_IMPLEMENT_META(ChoiceOwner, AbstractCtrlOwner, nullptr)
ACTION_IMPLEMENT_INFO(ChoiceOwner)

/// The application's frame: control messages go to their owners first.
class Frame : public CFrameWnd
{
public:
    // TRUE ends the command here. Only commands that no owner took are noted in `passedOn` and go
    // on to CFrameWnd, so an empty list means the owners caught everything.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        LRESULT result = 0;
        if (AbstractCtrlOwner::ProcessCmdMsg(false, wParam, lParam, &result))
            return TRUE;
        passedOn.push_back(LOWORD(wParam));
        return CFrameWnd::OnCommand(wParam, lParam);
    }
    std::vector<unsigned> passedOn;
};

class CtrlOwnerTest : public ::testing::Test
{
protected:
    // The static window with identifier 90 is made before the bar, which is created with the same
    // identifier. The owner's identifiers start at 3000, well away from it.
    void SetUp() override
    {
        frame = new Frame;
        ASSERT_TRUE(frame->Create(nullptr, "Owners"));
        frame->SetWindowPos(nullptr, 50, 50, 500, 200, SWP_NOZORDER);
        app.m_pMainWnd = frame;
        ASSERT_TRUE(::CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 30,
                                      frame->m_hWnd, HMENU(UINT_PTR(90)), nullptr, nullptr));
        ASSERT_TRUE(bar.Create(frame, 90u));
        owner.set_ID(3000);
    }
    // Controls are removed while their parent windows still exist; index 0 is taken each time
    // because the list shrinks. The application lets go of the frame before it is destroyed. The
    // locked control is shared by all owners and would otherwise carry over into the next test.
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        while (owner.getCtrlCount())
            owner.RemoveCtrl(0);
        frame->DestroyWindow();
        AbstractCtrlOwner::setLockedCtrl(nullptr);
    }
    /// A separator of the control's width holding the owner's identifier,
    /// and the owner's combo box on it.
    CComboBox* PlaceCombo()
    {
        TBBUTTON holder{};
        holder.fsStyle = TBSTYLE_SEP;
        holder.idCommand = int(owner.get_ID());
        // For a separator, iBitmap is the width in pixels, so this leaves a gap of 90 for the box.
        holder.iBitmap = owner.getCtrlSize(false).cx;
        bar.AddButtons(1, &holder);
        // The separator was added last, so its index is the count minus one. Its rectangle is in
        // the bar's client coordinates, which suit a child of the bar.
        RECT r{};
        ::SendMessageA(bar.m_hWnd, TB_GETITEMRECT, WPARAM(bar.GetButtonCount() - 1), LPARAM(&r));
        return static_cast<CComboBox*>(
            owner.CreateCtrl(&bar, false, CPoint(r.left, r.top), owner.getNextCtrlID(&bar)));
    }

    GWinApp app;
    Frame* frame = nullptr;
    GToolBarCtrl bar;
    ChoiceOwner owner;
};

TEST(CtrlOwnerIds, TenIdentifiersAfterTheActionBefore)
{
    ActionManager manager;
    EXPECT_EQ(manager.get_next_command_id(1), 2025u);
    ChoiceOwner owner;
    // Asking for ten identifiers returns the first, 2026, and reserves up to 2035. The next
    // request therefore gets 2036, and 2031 in the middle still finds this owner.
    owner.set_ID(manager.get_next_command_id(owner.getIDCount()));
    EXPECT_EQ(owner.get_ID(), 2026u);
    EXPECT_FALSE(owner.isAcceptID(2025));
    EXPECT_TRUE(owner.isAcceptID(2026));
    EXPECT_TRUE(owner.isAcceptID(2035));
    EXPECT_FALSE(owner.isAcceptID(2036));
    EXPECT_EQ(manager.get_next_command_id(1), 2036u);
    EXPECT_EQ(AbstractCtrlOwner::GetByID(2031), &owner);
    EXPECT_EQ(AbstractCtrlOwner::GetByName("ChoiceOwner"), &owner);
    EXPECT_EQ(AbstractCtrlOwner::GetByName("AbstractCtrlOwner"), nullptr);
    EXPECT_EQ(AbstractCtrlOwner::GetAt(AbstractCtrlOwner::GetCount()), nullptr);
    EXPECT_EQ(owner.GetHelpID(), 10031ul);

    // The locks are counted and each call returns the new count. An unlock without a lock stays at
    // 0, so it cannot cancel a later lock.
    EXPECT_EQ(owner.UnlockNotify(), 0);
    EXPECT_EQ(owner.NotifyLocked(), 0);
    EXPECT_EQ(owner.LockNotify(), 1);
    EXPECT_EQ(owner.LockNotify(), 2);
    EXPECT_EQ(owner.UnlockNotify(), 1);

    CFont* normal = AbstractCtrlOwner::getFont(false);
    CFont* medium = AbstractCtrlOwner::getFont(true);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(medium, nullptr);
    EXPECT_NE(normal, medium);
    EXPECT_NE(HFONT(*normal), nullptr);
    // The same font object comes back on each call, so callers share it and must not delete it.
    EXPECT_EQ(AbstractCtrlOwner::getFont(false), normal);
}

TEST_F(CtrlOwnerTest, ComboOnThePlaceHolderGetsItsCommands)
{
    CComboBox* first = PlaceCombo();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetParent()->m_hWnd, bar.m_hWnd);
    EXPECT_EQ(unsigned(first->GetDlgCtrlID()), owner.get_ID());
    CComboBox* second = PlaceCombo();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(unsigned(second->GetDlgCtrlID()), owner.get_ID() + 1);
    EXPECT_EQ(AbstractCtrlOwner::GetByHWND(second->m_hWnd), &owner);

    // The user picks "gamma" in the first box: the owner hears it through
    // the bar and the frame, and the second box follows without a message
    // of its own reaching the owner.
    first->SendMessage(WM_CHAR, 'g');
    // Stops the test here if nothing arrived, since the next lines index the list.
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].control, first);
    EXPECT_EQ(owner.messages[0].code, CBN_SELCHANGE);
    EXPECT_EQ(owner.choice, 2);
    EXPECT_EQ(second->GetCurSel(), 2);
    EXPECT_TRUE(frame->passedOn.empty());

    // The locked control's messages are swallowed, and so are all of the
    // owner's while its notifications are locked.
    const HWND other = second->m_hWnd;
    AbstractCtrlOwner::setLockedCtrl(other);
    {
        // With no owner given, the locker still locks the control. It replaces the lock on the
        // second box and puts it back when the scope ends.
        CtrlOwnerNotifyLocker lock(nullptr, first);
        EXPECT_EQ(AbstractCtrlOwner::getLockedCtrl(), first->m_hWnd);
        first->SendMessage(WM_CHAR, 'a');
        EXPECT_EQ(owner.messages.size(), 1u);
        // Only the owner is kept from hearing the change: the box now shows "alpha" while `choice`
        // is still 2.
        EXPECT_EQ(first->GetCurSel(), 0) << "the box itself changed";
    }
    EXPECT_EQ(AbstractCtrlOwner::getLockedCtrl(), other) << "the earlier lock is back";
    AbstractCtrlOwner::setLockedCtrl(nullptr);
    // This lock covers all boxes of the owner, whichever window is the locked one.
    owner.LockNotify();
    first->SendMessage(WM_CHAR, 'b');
    EXPECT_EQ(owner.messages.size(), 1u);
    owner.UnlockNotify();
    first->SendMessage(WM_CHAR, 'g');
    EXPECT_EQ(owner.messages.size(), 2u);

    // Notifications name their sender in the header.
    NMHDR header{second->m_hWnd, UINT_PTR(second->GetDlgCtrlID()), UINT(NM_SETFOCUS)};
    LRESULT result = 0;
    // For a notification the sender is read from the header, so the first message parameter can be
    // 0.
    EXPECT_EQ(AbstractCtrlOwner::ProcessCmdMsg(true, 0, LPARAM(&header), &result), 1);
    EXPECT_EQ(owner.messages.back().control, second);
    EXPECT_EQ(owner.messages.back().code, int(NM_SETFOCUS));
    EXPECT_TRUE(owner.messages.back().notify);

    // Messages of windows no owner knows take the normal way.
    EXPECT_EQ(
        AbstractCtrlOwner::ProcessCmdMsg(false, MAKEWPARAM(90, 0), LPARAM(bar.m_hWnd), nullptr), 0);
    // A command without a window handle, such as one from a menu, has no control to look up. The
    // null result pointer is fine because no owner handles these messages.
    EXPECT_EQ(AbstractCtrlOwner::ProcessCmdMsg(false, MAKEWPARAM(5, 0), 0, nullptr), 0);
    header.hwndFrom = frame->m_hWnd;
    EXPECT_EQ(AbstractCtrlOwner::ProcessCmdMsg(true, 0, LPARAM(&header), nullptr), 0);
}

TEST_F(CtrlOwnerTest, ControlsWhoseWindowsAreGoneAreFlushed)
{
    const int before = gLiveCombos;
    CComboBox* first = PlaceCombo();
    CComboBox* second = PlaceCombo();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(gLiveCombos, before + 2);

    owner.choice = 1;
    EXPECT_TRUE(AbstractCtrlOwner::UpdateByName("ChoiceOwner", false));
    EXPECT_EQ(first->GetCurSel(), 1);
    const int resets = owner.resets;
    AbstractCtrlOwner::UpdateAll(true);
    // Each of the two boxes is reset once.
    EXPECT_EQ(owner.resets, resets + 2);
    EXPECT_FALSE(AbstractCtrlOwner::UpdateByName("NoSuchOwner", false));

    ::DestroyWindow(first->m_hWnd);
    const int updates = owner.updates;
    // The first window was destroyed behind the owner's back. This update drops its entry and
    // deletes its object, so only the second box is updated and it moves up to index 0.
    owner.UpdateCtrls(nullptr, false);
    ASSERT_EQ(owner.getCtrlCount(), 1);
    EXPECT_EQ(owner.getCtrl(0), second);
    EXPECT_EQ(owner.updates, updates + 1);
    EXPECT_EQ(gLiveCombos, before + 1) << "the window object of the dead control is deleted";
    EXPECT_EQ(owner.FindCtrl(second->m_hWnd), 0);
    EXPECT_EQ(owner.FindCtrl(nullptr), -1);
}

TEST_F(CtrlOwnerTest, IdentifierRangeOnOneParent)
{
    EXPECT_EQ(owner.getNextCtrlID(frame), 3000u);
    // Each pass takes one more identifier on the frame. At 3004 the four before it are in use, so
    // that is the lowest free one.
    for (unsigned id = 3000; id < 3010; ++id)
    {
        if (id == 3004)
        {
            EXPECT_EQ(owner.getNextCtrlID(frame), 3004u);
        }
        ASSERT_TRUE(::CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 5, 5, frame->m_hWnd,
                                      HMENU(UINT_PTR(id)), nullptr, nullptr));
    }
    // 0 means that no identifier is available, either because the range is full or because there
    // is no parent.
    EXPECT_EQ(owner.getNextCtrlID(frame), 0u) << "all ten taken";
    EXPECT_EQ(owner.getNextCtrlID(nullptr), 0u);
}
} // namespace
