// The framework's window classes on the window layer, headless.

#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/Headless.h"

#include "platform/program/MessageBoxAnswer.h"
#include "platform/tests/mfc/data/MfcTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Shared by the window, dialog and application classes below. Tests clear it just before the step
// they check, so lines from creating windows don't mix with the expected ones.
std::vector<std::string> gLog;
void Log(const std::string& s)
{
    gLog.push_back(s);
}

UINT RegisteredRedraw()
{
    return RegisterWindowMessageA("WM_MFC_TEST_REDRAW");
}
// The system hands out the number of a registered message at run time, so it is fetched once
// during static initialization and not written as a literal.
const UINT kRegistered = RegisteredRedraw();

// Empties the queue and returns without waiting. It calls the system functions directly, so
// messages pumped here don't pass through the framework's PreTranslateMessage chain.
void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// Presses and releases the key. The caller has to see that messages are then processed, either
// with Pump or through the loop of a running modal dialog.
void Key(UINT vk)
{
    MrvInjectKey(vk, TRUE);
    MrvInjectKey(vk, FALSE);
}

void Type(const char* text)
{
    // The cast keeps bytes above 127 positive where char is signed: 0xE9 is passed as 233 and not
    // as -23.
    for (const char* p = text; *p; ++p)
        MrvInjectChar((unsigned char)*p);
}

std::string TextOf(HWND hwnd)
{
    // Longer texts are cut to 255 characters. The buffer starts zeroed, so a window without text
    // gives an empty string.
    char buffer[256] = {0};
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}
} // namespace

// ---- typed handlers of a window ----

class CLogWnd : public CWnd
{
    DECLARE_DYNAMIC(CLogWnd)
    DECLARE_MESSAGE_MAP()
public:
    explicit CLogWnd(std::string name = "wnd") : m_name(std::move(name)) {}
    int OnCreate(LPCREATESTRUCT cs)
    {
        Log(m_name + " create " + (cs->lpszName ? cs->lpszName : ""));
        // The base result is passed on because -1 from WM_CREATE would make the creation fail.
        return CWnd::OnCreate(cs);
    }
    void OnSize(UINT type, int cx, int cy)
    {
        Log(m_name + " size " + std::to_string(type) + " " + std::to_string(cx) + "x" +
            std::to_string(cy));
    }
    void OnLButtonDown(UINT flags, CPoint p)
    {
        Log(m_name + " click " + std::to_string(flags) + " " + std::to_string(p.x) + "," +
            std::to_string(p.y));
    }
    void OnKeyDown(UINT ch, UINT repeat, UINT flags)
    {
        // Reduces the flags to one bit, printed as 0 or 1, so the expected line doesn't depend on
        // the scan code and the other bits.
        Log(m_name + " key " + std::to_string(ch) + " " + std::to_string(repeat) + " " +
            std::to_string(flags & 0x2000 ? 1 : 0));
    }
    void OnDestroy()
    {
        Log(m_name + " destroy");
        CWnd::OnDestroy();
    }
    // The last call a window object gets, after OnDestroy. It only logs and doesn't delete,
    // because the tests keep these objects on the stack.
    void PostNcDestroy() override { Log(m_name + " gone"); }
    void OnEnterIdle(UINT why, CWnd* who)
    {
        // Counts only idle messages that come from a dialog and name a window. The modal dialog
        // test reads the count from the owner.
        if (why == MSGF_DIALOGBOX && who)
            ++m_idle;
    }
    // The result depends on the parameter, so 21 coming back as 42 shows that both the argument
    // and the return value pass through the map.
    LRESULT OnRedraw(WPARAM w, LPARAM) { return LRESULT(w * 2); }
    LRESULT OnRegistered(WPARAM, LPARAM) { return 77; }
    void OnChildUpdate() { Log(m_name + " saw update"); }
    void OnSpinNotify(NMHDR*, LRESULT* result)
    {
        Log(m_name + " saw spin");
        *result = 0;
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_USER + 5)
            Log(m_name + " pre");
        // TRUE means that the message is used up. That happens only for WM_USER + 6 in the window
        // named "stopper"; other messages go on to the next window in the chain.
        return msg->message == WM_USER + 6 && m_name == "stopper";
    }
    std::string m_name;
    int m_idle = 0;
};

// In the map below, ids 1001 and 1002 share one parent handler, as do 1003 and 1004. Whether the
// parent logs a notification therefore depends only on what the child did with the reflected one.
IMPLEMENT_DYNAMIC(CLogWnd, CWnd)

BEGIN_MESSAGE_MAP(CLogWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_DESTROY()
ON_WM_ENTERIDLE()
ON_MESSAGE(1026, OnRedraw)
ON_REGISTERED_MESSAGE(kRegistered, OnRegistered)
ON_EN_UPDATE(1001, OnChildUpdate)
ON_EN_UPDATE(1002, OnChildUpdate)
ON_NOTIFY(UDN_DELTAPOS, 1003, OnSpinNotify)
ON_NOTIFY(UDN_DELTAPOS, 1004, OnSpinNotify)
END_MESSAGE_MAP()

/// An edit that takes its own EN_UPDATE; the _EX one lets the parent see it too.
class CSelfEdit : public CEdit
{
    DECLARE_DYNAMIC(CSelfEdit)
    DECLARE_MESSAGE_MAP()
public:
    void PreSubclassWindow() override { Log("edit subclassed"); }
    // A handler without a result always counts as having taken the notification, so the parent's
    // EN_UPDATE handler isn't called.
    void OnUpdate() { Log("edit took update"); }
};

IMPLEMENT_DYNAMIC(CSelfEdit, CEdit)

BEGIN_MESSAGE_MAP(CSelfEdit, CEdit)
ON_CONTROL_REFLECT(EN_UPDATE, OnUpdate)
END_MESSAGE_MAP()

class CSharingEdit : public CEdit
{
    DECLARE_DYNAMIC(CSharingEdit)
    DECLARE_MESSAGE_MAP()
public:
    BOOL OnUpdate()
    {
        Log("edit shared update");
        // FALSE says that the notification is not used up, so after this handler the parent's one
        // runs too.
        return FALSE;
    }
};

IMPLEMENT_DYNAMIC(CSharingEdit, CEdit)

BEGIN_MESSAGE_MAP(CSharingEdit, CEdit)
ON_CONTROL_REFLECT_EX(EN_UPDATE, OnUpdate)
END_MESSAGE_MAP()

/// An up-down control that steps its own buddy, as numeric edits do.
class CStepper : public CSpinButtonCtrl
{
    DECLARE_DYNAMIC(CStepper)
    DECLARE_MESSAGE_MAP()
public:
    void OnDelta(NMHDR* header, LRESULT* result)
    {
        // NMHDR is the first member of NMUPDOWN, so the header pointer of a UDN_DELTAPOS is also a
        // pointer to the whole structure.
        auto* ud = reinterpret_cast<NMUPDOWN*>(header);
        Log("stepper delta " + std::to_string(ud->iDelta));
        *result = 0;
    }
};

IMPLEMENT_DYNAMIC(CStepper, CSpinButtonCtrl)

BEGIN_MESSAGE_MAP(CStepper, CSpinButtonCtrl)
ON_NOTIFY_REFLECT(UDN_DELTAPOS, OnDelta)
END_MESSAGE_MAP()

namespace
{
TEST(WindowTest, TypedHandlersAndLifetime)
{
    gLog.clear();
    CLogWnd wnd("main");
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Main", WS_POPUP, 10, 20, 200, 100, nullptr, nullptr));
    HWND h = wnd.m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &wnd);
    EXPECT_EQ(CWnd::FromHandle(h), &wnd);
    // Only the first line is compared, since creating the window may log more after it, such as a
    // size.
    EXPECT_EQ(gLog.front(), "main create Main");

    gLog.clear();
    wnd.SendMessage(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(300, 40));
    // Coordinates travel as 16-bit halves. WORD(-5) is 65531, and the handler must get it back
    // sign-extended as -5, as happens with a click left of the client area during mouse capture.
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(-5), 7));
    EXPECT_EQ(wnd.SendMessage(1026, 21, 0), 42);
    EXPECT_EQ(wnd.SendMessage(kRegistered, 0, 0), 77);
    EXPECT_EQ(gLog, (std::vector<std::string>{"main size 2 300x40", "main click 1 -5,7"}));

    // Real input: a key goes to the focus window with its repeat count and flags.
    wnd.ShowWindow(SW_SHOW);
    wnd.SetFocus();
    gLog.clear();
    MrvInjectKey(VK_F7, TRUE);
    Pump();
    // VK_F7 is 118, the repeat count is 1 and the tested flag bit is clear. The key is released
    // afterwards so that it doesn't stay down for later input.
    EXPECT_EQ(gLog, std::vector<std::string>{"main key 118 1 0"});
    MrvInjectKey(VK_F7, FALSE);
    Pump();

    // A temporary object for a window nobody owns, freed at idle time.
    HWND plain =
        CreateWindowExA(0, "Static", "x", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    // Creates a wrapper that only the temporary map knows, so the permanent lookup still finds
    // nothing, while a second FromHandle returns the same wrapper.
    CWnd* temp = CWnd::FromHandle(plain);
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    EXPECT_EQ(CWnd::FromHandle(plain), temp);
    // Frees the temporary wrappers, so temp must not be used from here on. The window itself is
    // not touched and has to be destroyed on its own.
    CWnd::DeleteTempMap();
    DestroyWindow(plain);

    gLog.clear();
    EXPECT_TRUE(wnd.DestroyWindow());
    // The order matters: WM_DESTROY reaches the handler while the object is still attached, and
    // PostNcDestroy comes last. After that, handle and map entry are gone.
    EXPECT_EQ(gLog, (std::vector<std::string>{"main destroy", "main gone"}));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_FALSE(IsWindow(h));
}

TEST(WindowTest, ReflectedNotifications)
{
    gLog.clear();
    CLogWnd parent("parent");
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "P", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    CSelfEdit self;
    CSharingEdit sharing;
    CEdit plain;
    gLog.clear();
    ASSERT_TRUE(self.Create(WS_VISIBLE | WS_BORDER, CRect(0, 0, 100, 20), &parent, 1001));
    ASSERT_TRUE(sharing.Create(WS_VISIBLE | WS_BORDER, CRect(0, 30, 100, 50), &parent, 1002));
    // Made with the plain system call, so no framework object belongs to it until SubclassWindow
    // attaches one below.
    HWND other = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 60, 100, 20,
                                 parent.m_hWnd, HMENU(UINT_PTR(1005)), nullptr, nullptr);
    // Only CSelfEdit overrides PreSubclassWindow, so one line is expected for the two edits. It
    // also shows that the hook runs for controls made with Create and not just for subclassed
    // ones.
    EXPECT_EQ(gLog, std::vector<std::string>{"edit subclassed"});

    // Typing sends real EN_UPDATE notifications to the parent.
    gLog.clear();
    self.SetFocus();
    Type("a");
    Pump();
    EXPECT_EQ(gLog, std::vector<std::string>{"edit took update"});
    gLog.clear();
    sharing.SetFocus();
    Type("b");
    Pump();
    EXPECT_EQ(gLog, (std::vector<std::string>{"edit shared update", "parent saw update"}));
    gLog.clear();
    ASSERT_TRUE(plain.SubclassWindow(other));
    plain.SetFocus();
    Type("c");
    Pump();
    EXPECT_TRUE(gLog.empty()); // no handler anywhere for 1005
    // Gives the handle back and removes the object from the permanent map. The edit window lives
    // on as a child and goes away with its parent.
    EXPECT_EQ(plain.UnsubclassWindow(), other);
    EXPECT_EQ(CWnd::FromHandlePermanent(other), nullptr);

    // WM_NOTIFY from an up-down control: reflected to its own class first.
    CStepper stepper;
    ASSERT_TRUE(stepper.Create(WS_VISIBLE, CRect(110, 0, 130, 20), &parent, 1003));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_VISIBLE, CRect(110, 30, 130, 50), &parent, 1004));
    gLog.clear();
    // The cast gives both list elements the same pointer type, which the initializer list needs.
    for (CSpinButtonCtrl* s : {static_cast<CSpinButtonCtrl*>(&stepper), &spin})
    {
        NMUPDOWN ud{};
        ud.hdr.hwndFrom = s->m_hWnd;
        ud.hdr.idFrom = UINT_PTR(s->GetDlgCtrlID());
        ud.hdr.code = UDN_DELTAPOS;
        ud.iDelta = -1;
        // Sent to the parent, as a real control does. The parent's side first reflects it to the
        // sender, found through the header: stepper takes it, while spin has no handler and leaves
        // it to the parent.
        parent.SendMessage(WM_NOTIFY, ud.hdr.idFrom, LPARAM(&ud));
    }
    EXPECT_EQ(gLog, (std::vector<std::string>{"stepper delta -1", "parent saw spin"}));
    parent.DestroyWindow();
    EXPECT_EQ(self.m_hWnd, nullptr); // children detached with their windows
}

TEST(WindowTest, CommandsAndUpdateOfDialogControls)
{
    // Answers two commands by hand instead of through a map, to show how the framework asks for a
    // handler, updates an item and runs a command through the same OnCmdMsg call.
    struct CCommandWnd : public CLogWnd
    {
        using CLogWnd::CLogWnd;
        BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
        {
            if (id == ID_SNAP && code == CN_UPDATE_COMMAND_UI)
            {
                // Only for CN_UPDATE_COMMAND_UI is extra a CCmdUI, so the code is tested before
                // the cast. This branch also has to stand before the next one, which accepts
                // ID_SNAP with any code.
                static_cast<CCmdUI*>(extra)->Enable(FALSE);
                return TRUE;
            }
            if (id == ID_SNAP || id == ID_SHOW_GRID)
            {
                // A call with info only asks whether a handler exists. It names the target and
                // returns without running the command, so a query leaves no line in the log.
                if (info)
                {
                    info->pTarget = this;
                    return TRUE;
                }
                if (code == CN_COMMAND)
                    Log("command " + std::to_string(id));
                // An update request for ID_SHOW_GRID also ends here: it counts as handled without
                // changing the state, so the item stays enabled.
                return TRUE;
            }
            return CLogWnd::OnCmdMsg(id, code, extra, info);
        }
    } wnd("cmd");
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "C", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    gLog.clear();
    // A menu command runs; one that its update handler disables is dropped.
    wnd.SendMessage(WM_COMMAND, ID_SHOW_GRID, 0);
    // The update handler disables ID_SNAP, so the command is dropped before it gets to the log.
    // The one line expected is from ID_SHOW_GRID, whose id is 32800.
    wnd.SendMessage(WM_COMMAND, ID_SNAP, 0);
    EXPECT_EQ(gLog, std::vector<std::string>{"command 32800"});

    // Update of dialog controls: push buttons without a handler are disabled.
    CButton withHandler, without;
    withHandler.Create("Grid", BS_PUSHBUTTON, CRect(0, 0, 50, 20), &wnd, ID_SHOW_GRID);
    // No class handles id 32900, so both the update and the query for a handler come back empty
    // and the button is disabled.
    without.Create("Other", BS_PUSHBUTTON, CRect(0, 30, 50, 50), &wnd, 32900);
    wnd.UpdateDialogControls(&wnd, TRUE);
    EXPECT_TRUE(withHandler.IsWindowEnabled());
    EXPECT_FALSE(without.IsWindowEnabled());

    // Menus: the update object applies the state to the item by position.
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_MAIN_MENU));
    CMenu* view = menu.GetSubMenu(0);
    ASSERT_NE(view, nullptr);
    CCmdUI ui;
    ui.m_pMenu = view;
    ui.m_nIndexMax = view->GetMenuItemCount();
    // Index and limit live in the update object because it finds the menu item by position. The id
    // is set anew on each turn, since DoUpdate sends that id to the target.
    for (ui.m_nIndex = 0; ui.m_nIndex < ui.m_nIndexMax; ++ui.m_nIndex)
    {
        ui.m_nID = view->GetMenuItemID(int(ui.m_nIndex));
        ui.DoUpdate(&wnd, TRUE);
    }
    EXPECT_FALSE(view->GetMenuState(ID_SHOW_GRID, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(view->GetMenuState(ID_SNAP, MF_BYCOMMAND) & MF_GRAYED);
    // The loop left the index behind the last item. It has to point at a real item again before
    // SetCheck and SetText, which change the item at that position.
    ui.m_nIndex = 0;
    ui.m_nID = ID_SHOW_GRID;
    ui.SetCheck(1);
    ui.SetText("&Grid lines");
    EXPECT_TRUE(view->GetMenuState(ID_SHOW_GRID, MF_BYCOMMAND) & MF_CHECKED);
    CString text;
    view->GetMenuString(ID_SHOW_GRID, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "&Grid lines");
    wnd.DestroyWindow();
}

// ---- pre-translation chain ----

class CLogThread : public CWinThread
{
    DECLARE_MESSAGE_MAP()
public:
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_USER + 5 || msg->message == WM_USER + 7)
            Log("thread pre");
        // The base call walks the windows, so the thread's own line always comes before theirs.
        return CWinThread::PreTranslateMessage(msg);
    }
    void OnWork(WPARAM, LPARAM) { Log("thread message"); }
};

BEGIN_MESSAGE_MAP(CLogThread, CWinThread)
ON_THREAD_MESSAGE(WM_USER + 7, OnWork)
END_MESSAGE_MAP()

TEST(WindowTest, PreTranslateMessageChain)
{
    // The local thread object takes the place of the current one during the test. The old one has
    // to be put back before the local object goes out of scope.
    CWinThread* saved = AfxGetThread();
    CLogThread thread;
    thread.m_bAutoDelete = FALSE;
    AfxSetThread(&thread);
    // child lies in main, and grandchild and stopper lie in child. tool is a popup of its own, so
    // main is not among its parents.
    CLogWnd main("main"), child("child"), grandchild("grandchild"), tool("tool"),
        stopper("stopper");
    ASSERT_TRUE(main.CreateEx(0, nullptr, "M", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
    ASSERT_TRUE(child.Create(nullptr, "c", 0, CRect(0, 0, 100, 100), &main, 1));
    ASSERT_TRUE(grandchild.Create(nullptr, "g", 0, CRect(0, 0, 50, 50), &child, 2));
    ASSERT_TRUE(tool.CreateEx(0, nullptr, "T", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    ASSERT_TRUE(stopper.Create(nullptr, "s", 0, CRect(0, 0, 50, 50), &child, 3));
    // The walk ends at the main window. For a window outside it, such as tool, the main window is
    // asked as an extra last step.
    thread.m_pMainWnd = &main;

    gLog.clear();
    grandchild.PostMessage(WM_USER + 5);
    ASSERT_TRUE(thread.PumpMessage());
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"thread pre", "grandchild pre", "child pre", "main pre"}));
    // Outside the main window: its own chain, then the main window last.
    gLog.clear();
    tool.PostMessage(WM_USER + 5);
    ASSERT_TRUE(thread.PumpMessage());
    EXPECT_EQ(gLog, (std::vector<std::string>{"thread pre", "tool pre", "main pre"}));
    // A thread message goes to the thread's map.
    gLog.clear();
    // This object never started a thread, so its id is filled in by hand with that of the running
    // one.
    thread.m_nThreadID = GetCurrentThreadId();
    PostThreadMessageA(GetCurrentThreadId(), WM_USER + 7, 0, 0);
    ASSERT_TRUE(thread.PumpMessage());
    EXPECT_EQ(gLog, (std::vector<std::string>{"thread pre", "thread message"}));
    // A window that takes the message ends the walk.
    stopper.PostMessage(WM_USER + 6);
    ASSERT_TRUE(thread.PumpMessage());

    // Cleared before main is destroyed, because in MFC the end of a thread's main window posts a
    // quit message. The children go away together with main.
    thread.m_pMainWnd = nullptr;
    for (CLogWnd* w : {&tool, &main})
        w->DestroyWindow();
    AfxSetThread(saved);
}

// ---- dialogs and data exchange ----

class CNumbersDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CNumbersDlg() : CDialog(IDD_NUMBERS) {}
    // Runs in both directions, from members to controls and back. Each check must directly follow
    // the exchange of its control, because a failure puts the focus on the control exchanged last.
    // A failure also leaves the function at once, so the fields after it keep their values.
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Text(dx, IDC_COUNT, m_count);
        DDV_MinMaxInt(dx, m_count, 1, 100);
        DDX_Text(dx, IDC_SCALE, m_scale);
        DDV_MinMaxDouble(dx, m_scale, 0.5, 2.5);
        DDX_Text(dx, IDC_NAME, m_name);
        DDV_MaxChars(dx, m_name, 5);
        DDX_Check(dx, IDC_SMOOTH, m_smooth);
        // The value is the position in the group, counted from 0: 2 stands for the third button,
        // IDC_RADIO3.
        DDX_Radio(dx, IDC_RADIO1, m_radio);
        DDX_LBIndex(dx, IDC_LIST, m_listIndex);
        DDX_Control(dx, IDC_LIST, m_list);
    }
    LRESULT OnKickIdle(WPARAM, LPARAM count)
    {
        // One step runs per idle round, at count 0, so the messages a step causes are handled
        // before the next one starts. The index moves on before the step is called, so a nested
        // call couldn't run the same step twice.
        if (count == 0 && m_step < m_script.size())
            m_script[m_step++](this);
        return FALSE;
    }
    // The defaults lie within the limits checked above, so an untouched dialog passes its checks.
    int m_count = 10;
    double m_scale = 1.5;
    CString m_name = "oak";
    int m_smooth = 1;
    int m_radio = 2;
    int m_listIndex = 1;
    CListBox m_list;
    std::vector<std::function<void(CNumbersDlg*)>> m_script;
    size_t m_step = 0;
};

BEGIN_MESSAGE_MAP(CNumbersDlg, CDialog)
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

TEST(DialogTest, DataExchangeRoundTripAndFailures)
{
    // Answers message boxes with OK for as long as it lives and keeps their texts, so a failed
    // check doesn't wait for a user.
    mrvtest::MessageBoxAnswer boxes(IDOK);
    CNumbersDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_NUMBERS));
    HWND count = ::GetDlgItem(dlg, IDC_COUNT);
    // OnInitDialog filled the list from the template's data and loaded the members.
    EXPECT_EQ(dlg.m_list.GetCount(), 2);
    EXPECT_EQ(TextOf(count), "10");
    EXPECT_EQ(TextOf(::GetDlgItem(dlg, IDC_SCALE)), "1.5");
    EXPECT_EQ(TextOf(::GetDlgItem(dlg, IDC_NAME)), "oak");
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SMOOTH), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO3), 1u);
    EXPECT_EQ(dlg.m_list.GetCurSel(), 1);

    // Blanks around the number are accepted, and "birch" has exactly the 5 characters allowed, so
    // this pass also covers the edge of the length check.
    dlg.SetDlgItemText(IDC_COUNT, " 42 ");
    dlg.SetDlgItemText(IDC_SCALE, "2.25");
    dlg.SetDlgItemText(IDC_NAME, "birch");
    dlg.CheckDlgButton(IDC_SMOOTH, 0);
    dlg.CheckRadioButton(IDC_RADIO1, IDC_RADIO3, IDC_RADIO1);
    dlg.m_list.SetCurSel(0);
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_count, 42);
    EXPECT_EQ(dlg.m_scale, 2.25);
    EXPECT_EQ(dlg.m_name, "birch");
    EXPECT_EQ(dlg.m_smooth, 0);
    EXPECT_EQ(dlg.m_radio, 0);
    EXPECT_EQ(dlg.m_listIndex, 0);
    EXPECT_EQ(boxes.count(), 0u);

    struct Case
    {
        int control;
        const char* text;
        const char* message;
    };
    // The first group of texts can't be read as an int: a trailing letter, nothing at all, and a
    // value beyond 32 bits. 150 and 3 can be read but break their limits, and "sequoia" has 7
    // characters where 5 are allowed.
    const Case cases[] = {
        {IDC_COUNT, "12x", "Please enter an integer."},
        {IDC_COUNT, "", "Please enter an integer."},
        {IDC_COUNT, "99999999999", "Please enter an integer."},
        {IDC_COUNT, "150", "Please enter an integer between 1 and 100."},
        {IDC_SCALE, "1,5", "Please enter a number."},
        {IDC_SCALE, "nan", "Please enter a number."},
        {IDC_SCALE, "3", "Please enter a number between 0.5 and 2.5."},
        {IDC_NAME, "sequoia", "Please enter no more than 5 characters."},
    };
    for (const Case& c : cases)
    {
        boxes.clear();
        // Starts each case with valid members and writes them to the controls, so only the text
        // set next can fail. A value refused for its range may already be stored in the member and
        // would spoil the following case.
        dlg.m_count = 42;
        dlg.m_scale = 2.25;
        dlg.m_name = "birch";
        dlg.UpdateData(FALSE);
        dlg.SetDlgItemText(c.control, c.text);
        dlg.m_smooth = 7; // after the failing control: must stay untouched
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << c.text;
        // Exactly one message is expected, which shows that the exchange stops at the first
        // failure.
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.message}) << c.text;
        // The focus is back on the control, its whole text selected.
        HWND control = ::GetDlgItem(dlg, c.control);
        EXPECT_EQ(::GetFocus(), control) << c.text;
        // start begins at 1, a wrong value, so the check for 0 can't pass without an answer. For
        // "150" the selection must run from 0 to 3.
        DWORD start = 1, end = 0;
        ::SendMessageA(control, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        EXPECT_EQ(start, 0u) << c.text;
        EXPECT_EQ(end, DWORD(strlen(c.text))) << c.text;
        EXPECT_EQ(dlg.m_smooth, 7) << c.text;
        // 7 is no state of a check box, so it is replaced before the next case loads the members
        // into the controls.
        dlg.m_smooth = 0;
    }
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_list.m_hWnd, nullptr);
}

TEST(DialogTest, DoModalWithScriptedInput)
{
    mrvtest::MessageBoxAnswer boxes(IDOK);
    CLogWnd owner("owner");
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr,
                               nullptr));
    bool ownerDisabled = false;

    // Typed digits replace the selected text; Enter presses OK.
    CNumbersDlg dlg;
    // The owner is set directly because the dialog's constructor takes none. It has to be in place
    // before DoModal, which disables it during the run.
    dlg.m_pParentWnd = &owner;
    dlg.m_script = {
        [&](CNumbersDlg* d)
        {
            // Has to be recorded inside the script: when DoModal returns, the owner is enabled
            // again.
            ownerDisabled = !owner.IsWindowEnabled();
            EXPECT_EQ(::GetFocus(), ::GetDlgItem(*d, IDC_COUNT));
            Type("77");
        },
        [](CNumbersDlg*) { Key(VK_RETURN); },
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The members outlive the window. OK copied the controls into them before the window was
    // destroyed, so the result can be read here.
    EXPECT_EQ(dlg.m_count, 77);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_GT(owner.m_idle, 0); // WM_ENTERIDLE while the dialog waited
    EXPECT_EQ(dlg.m_hWnd, nullptr);

    // A bad number keeps the dialog open on the control; then Esc cancels.
    CNumbersDlg again;
    again.m_pParentWnd = &owner;
    again.m_script = {
        [](CNumbersDlg*) { Type("x"); },
        [](CNumbersDlg*) { Key(VK_RETURN); },
        [&](CNumbersDlg* d)
        {
            EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Please enter an integer."});
            // Focus is still on the count field, so the failed OK has not closed the dialog. Esc
            // then leaves without reading the controls, and the member keeps its 10.
            EXPECT_EQ(::GetFocus(), ::GetDlgItem(*d, IDC_COUNT));
            Key(VK_ESCAPE);
        },
    };
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(again.m_count, 10);
    // Three steps ran, so the dialog did stay open after Enter. Had it closed there, the count
    // would have stopped at 2.
    EXPECT_EQ(again.m_step, 3u);
    owner.DestroyWindow();
}

TEST(DialogTest, TemplatesFromAGivenModule)
{
    HMODULE a = LoadLibraryA("mfc_test_ext_A.so");
    ASSERT_NE(a, nullptr);
    // The program comes first in the search; a given module is used as it is.
    CDialog searched;
    ASSERT_TRUE(searched.Create(IDD_FROM_MODULE));
    EXPECT_EQ(TextOf(searched), "From the program");
    CDialog fromA;
    // Must be set before Create, which loads the template. Both libraries of templates use the
    // same id, so the title and the label tell which one was taken.
    fromA.m_hTemplateModule = a;
    ASSERT_TRUE(fromA.Create(IDD_FROM_MODULE));
    EXPECT_EQ(TextOf(fromA), "From library A");
    EXPECT_EQ(TextOf(::GetDlgItem(fromA, IDC_WHO)), "library A");
    // The dialogs are destroyed before the library is released, as one of them was built from its
    // resources.
    searched.DestroyWindow();
    fromA.DestroyWindow();
    FreeLibrary(a);

    // A template that does not exist: the modal run fails with -1.
    CDialog missing(4711);
    EXPECT_EQ(missing.DoModal(), -1);
}

/// A dialog that makes a window of its own while it is being made.
class CMakesChildDlg : public CDialog
{
public:
    CMakesChildDlg() : CDialog(IDD_FROM_MODULE) {}
    BOOL OnInitDialog() override
    {
        // The base call comes first, so the dialog is fully set up when the child is made. m_hWnd
        // is already valid here and serves as the parent.
        CDialog::OnInitDialog();
        return m_child.CreateEx(0, nullptr, "child", WS_CHILD, 0, 0, 5, 5, m_hWnd, nullptr);
    }
    CWnd m_child;
};

TEST(DialogTest, WindowsMadeWhileTheDialogIsMadeAreAttached)
{
    CMakesChildDlg dialog;
    // Create returns after OnInitDialog has run, so two objects were attached in a nested way: the
    // child while its parent was still being created. Each handle must lead to its own object and
    // not to the other.
    ASSERT_TRUE(dialog.Create(IDD_FROM_MODULE));
    ASSERT_NE(dialog.m_child.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_child.m_hWnd), &dialog.m_child);
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_hWnd), &dialog);
    dialog.DestroyWindow();
}

// ---- the application ----

/// A main window that deletes itself when its window is gone.
class CMainWnd : public CWnd
{
public:
    void PostNcDestroy() override
    {
        Log("main window deleted");
        // Needs an object made with new, and has to be the last statement, since no member may be
        // touched after it.
        delete this;
    }
};

class CRunApp : public CWinApp
{
public:
    CRunApp() : CWinApp("MfcRunTest") {}
    BOOL InitInstance() override
    {
        auto* main = new CMainWnd;
        if (!main->CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                            nullptr))
            return FALSE;
        // The framework watches this pointer: when the window it names is destroyed, the message
        // loop ends, and the test expects the pointer to be null afterwards.
        m_pMainWnd = main;
        return TRUE;
    }
    BOOL OnIdle(LONG count) override
    {
        m_counts.push_back(count);
        BOOL more = CWinApp::OnIdle(count);
        // The first time the queue runs dry the user closes the main window.
        if (count == 1 && m_pMainWnd)
            m_pMainWnd->PostMessage(WM_CLOSE);
        return more;
    }
    // Adds 100 to the quit code, so a result of 100 from AfxWinMain means code 0 and also proves
    // that this override was run.
    int ExitInstance() override { return CWinApp::ExitInstance() + 100; }
    std::vector<LONG> m_counts;
};

TEST(ApplicationTest, StartsRunsIdlesAndEndsWithItsMainWindow)
{
    gLog.clear();
    // Constructing the application makes it the current one, so the thread object in place before
    // is saved and put back at the end.
    CWinThread* saved = AfxGetThread();
    {
        CRunApp app;
        EXPECT_EQ(AfxGetApp(), &app);
        char arg0[] = "prog", arg1[] = "-job", arg2[] = "a b";
        char* argv[] = {arg0, arg1, arg2};
        EXPECT_EQ(AfxWinMain(3, argv), 100);
        // Calls 0 and 1 make up a single round. The close request posted at 1 ends the loop before
        // a second round could start at 0.
        EXPECT_EQ(app.m_counts, (std::vector<LONG>{0, 1}));
        EXPECT_EQ(gLog, std::vector<std::string>{"main window deleted"});
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        EXPECT_STREQ(app.m_pszAppName, "MfcRunTest");
        EXPECT_STREQ(AfxGetAppName(), "MfcRunTest");
        // The command line is put together again without the program name, and the argument with a
        // blank gets quotes. m_args holds the same arguments without them.
        EXPECT_STREQ(app.m_lpCmdLine, "-job \"a b\"");
        EXPECT_EQ(app.m_args, (std::vector<CString>{"-job", "a b"}));
        EXPECT_STREQ(app.m_pszExeName, "mfc_tests");
        EXPECT_STREQ(app.m_pszProfileName, "mfc_tests.ini");

        // Message boxes go through the application: its name as the caption,
        // an icon chosen by the buttons.
        std::vector<mrvtest::MessageBoxSeen> boxes;
        {
            mrvtest::MessageBoxAnswer answer(
                [](const mrvtest::MessageBoxSeen& box)
                { return box.type == MB_YESNO + MB_ICONQUESTION ? IDNO : IDOK; });
            EXPECT_EQ(AfxMessageBox("Save?", MB_YESNO), IDNO);
            EXPECT_EQ(AfxMessageBox(AFX_IDP_FAILED_TO_LAUNCH_HELP), IDOK);
            boxes = answer.boxes();
        }
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].caption, "MfcRunTest");
        EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(boxes[1].text, "Failed to launch help.");
        EXPECT_EQ(boxes[1].type, UINT(MB_OK | MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    AfxSetThread(saved);
}

/// An application whose documents are only logged; a path with "missing"
/// in it does not open.
class CMruApp : public CWinApp
{
public:
    CMruApp() : CWinApp("MfcMruTest") {}
    CDocument* OpenDocumentFile(LPCSTR fileName) override
    {
        Log(std::string("open ") + fileName);
        if (strstr(fileName, "missing"))
            return nullptr;
        // Adding a file that is already listed moves it to the top. A failed open returns earlier
        // and so doesn't get here.
        AddToRecentFileList(fileName);
        static char document; // stands for the opened document
        // Only the fact that it is not null counts, as a sign of success. The address must not be
        // used as a document.
        return reinterpret_cast<CDocument*>(&document);
    }
};

TEST(ApplicationTest, RecentFilesFillTheFileMenuAndOpenByCommand)
{
    CWinThread* saved = AfxGetThread();
    {
        CMruApp app;
        // Keeps up to 4 files, with command ids that count up from ID_FILE_MRU_FILE1. The menu
        // needs just one item with that first id, which the update replaces by an item for each
        // file.
        app.m_pRecentFileList =
            new CRecentFileList(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 4);
        CMenu file;
        ASSERT_TRUE(file.CreatePopupMenu());
        file.AppendMenu(MF_STRING, ID_FILE_OPEN, "&Open...");
        file.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
        file.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
        // The update pass a pop-up menu gets before it shows.
        auto update = [&]
        {
            CCmdUI ui;
            ui.m_pMenu = &file;
            ui.m_nIndexMax = file.GetMenuItemCount();
            // Both values are read from ui on each turn and not kept in locals, because the
            // handler for the recent files changes the number of items while the loop is running.
            for (ui.m_nIndex = 0; ui.m_nIndex < ui.m_nIndexMax; ++ui.m_nIndex)
            {
                ui.m_nID = file.GetMenuItemID(int(ui.m_nIndex));
                ui.DoUpdate(&app, FALSE);
            }
            std::vector<std::string> items;
            for (UINT i = 0; i < file.GetMenuItemCount(); ++i)
            {
                CString text;
                file.GetMenuString(i, text, MF_BYPOSITION);
                UINT id = file.GetMenuItemID(int(i));
                bool grayed = file.GetMenuState(i, MF_BYPOSITION) & MF_GRAYED;
                // Builds text, an optional " (off)" and a number. Ids of recent files are shown as
                // an offset from the first one, so the second file reads "&2 /scenes/a.mrv 1";
                // other items show their full id.
                items.push_back(std::string(text) + (grayed ? " (off)" : "") + " " +
                                std::to_string(id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE16
                                                   ? id - ID_FILE_MRU_FILE1
                                                   : id));
            }
            return items;
        };
        // No files: the original item, disabled.
        EXPECT_EQ(update(), (std::vector<std::string>{"&Open... " + std::to_string(ID_FILE_OPEN),
                                                      "Recent File (off) 0",
                                                      "E&xit " + std::to_string(ID_APP_EXIT)}));
        app.AddToRecentFileList("/scenes/a.mrv");
        app.AddToRecentFileList("/scenes/b&c.mrv");
        // The newest file comes first. The ampersand in the name is doubled because a single one
        // would mark an access key, as the one before the digit does.
        const std::vector<std::string> two = {"&Open... " + std::to_string(ID_FILE_OPEN),
                                              "&1 /scenes/b&&c.mrv 0", "&2 /scenes/a.mrv 1",
                                              "E&xit " + std::to_string(ID_APP_EXIT)};
        EXPECT_EQ(update(), two);
        EXPECT_EQ(update(), two); // a second pass replaces the items, it adds none

        // A command opens its file, which moves to the top.
        gLog.clear();
        // The second id stands for index 1, which is a.mrv at this point. Opening it adds it
        // again, so it moves from index 1 to 0.
        EXPECT_TRUE(app.OnCmdMsg(ID_FILE_MRU_FILE2, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(gLog, std::vector<std::string>{"open /scenes/a.mrv"});
        EXPECT_EQ((*app.m_pRecentFileList)[0], "/scenes/a.mrv");
        // A file that fails to open leaves the list; an id without a file is
        // not handled.
        app.AddToRecentFileList("/scenes/missing.mrv");
        // The list is now missing, a, b. The open fails and its entry is removed, which leaves a,
        // b and an empty place at index 2. The result is still TRUE, because the command was
        // handled.
        EXPECT_TRUE(app.OnCmdMsg(ID_FILE_MRU_FILE1, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ((*app.m_pRecentFileList)[0], "/scenes/a.mrv");
        EXPECT_TRUE((*app.m_pRecentFileList)[2].IsEmpty());
        // The third id belongs to the empty place at index 2, and the id after it is beyond the
        // range, so neither opens anything or adds to the log.
        EXPECT_FALSE(app.OnCmdMsg(ID_FILE_MRU_FILE3, CN_COMMAND, nullptr, nullptr));
        EXPECT_FALSE(app.OnCmdMsg(ID_FILE_MRU_FILE16 + 1, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(gLog,
                  (std::vector<std::string>{"open /scenes/a.mrv", "open /scenes/missing.mrv"}));
        EXPECT_EQ(update()[1], "&1 /scenes/a.mrv 0");
        EXPECT_EQ(file.GetMenuItemCount(), 4u);
    }
    AfxSetThread(saved);
}

// ---- painting ----

/// Erases to white, then paints a red disc with a black outline and a
/// blue line, or (once `m_fill` is set) green over everything.
class CPaintWnd : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    BOOL OnEraseBkgnd(CDC* dc)
    {
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, RGB(255, 255, 255));
        // TRUE says that the background is done, so no default erasing follows.
        return TRUE;
    }
    void OnPaint()
    {
        // Its constructor begins the paint and its destructor ends it, which marks the area as
        // valid. Without it the window would go on asking to be painted.
        CPaintDC dc(this);
        m_painted.push_back(dc.m_ps.rcPaint);
        if (m_fill)
        {
            // Covers the whole client area on purpose: the test then checks that clipping lets
            // only the invalid part change.
            dc.FillSolidRect(0, 0, 60, 40, RGB(0, 128, 0));
            return;
        }
        CBrush red(RGB(255, 0, 0));
        CBrush* oldBrush = dc.SelectObject(&red);
        dc.Ellipse(10, 5, 50, 35);
        // The old brush goes back in before red is destroyed, because a GDI object must not be
        // deleted while it is selected. The pen below follows the same order.
        dc.SelectObject(oldBrush);
        CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
        CPen* oldPen = dc.SelectObject(&blue);
        dc.MoveTo(0, 38);
        dc.LineTo(60, 38);
        dc.SelectObject(oldPen);
    }
    std::vector<CRect> m_painted;
    bool m_fill = false;
};

BEGIN_MESSAGE_MAP(CPaintWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(WindowTest, AnImageListAControlHandedOutIsDestroyedOnce)
{
    HWND list = ::CreateWindowExA(0, WC_LISTVIEW, "", WS_POPUP | LVS_ICON, 0, 0, 200, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    CListCtrl control;
    ASSERT_TRUE(control.SubclassWindow(list));
    auto* owned = new CImageList;
    ASSERT_TRUE(owned->Create(16, 16, ILC_COLOR24, 0, 4));
    control.SetImageList(owned, LVSIL_NORMAL);
    // The control hands the list out as a temporary object of the thread;
    // deleting the owner leaves that object without the list.
    CImageList* handed = control.SetImageList(nullptr, LVSIL_NORMAL);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(HIMAGELIST(*handed), HIMAGELIST(*owned));
    // Destroys the list itself, so handed has nothing left to free when the temporary objects are
    // cleaned up. Both pointers are finished with here.
    delete owned;
    control.UnsubclassWindow();
    ::DestroyWindow(list);
}

TEST(PaintTest, PaintHandlersDrawIntoTheWindowAndOnlyWhereInvalid)
{
    CPaintWnd wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, nullptr, "Paint", WS_POPUP | WS_VISIBLE, 20, 20, 60, 40, nullptr, nullptr));
    // Sends the paint message at once if something is invalid, so the test needs no message loop
    // between the steps.
    wnd.UpdateWindow();
    ASSERT_EQ(wnd.m_painted.size(), 1u);
    EXPECT_EQ(wnd.m_painted[0], CRect(0, 0, 60, 40));
    const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0), black = RGB(0, 0, 0),
                   blue = RGB(0, 0, 255), green = RGB(0, 128, 0);
    struct Pixel
    {
        int x, y;
        COLORREF color;
    };
    auto check = [&](std::initializer_list<Pixel> pixels)
    {
        // Takes a new device context for each check, so the pixels are read from the window as the
        // last paint left it.
        CClientDC dc(&wnd);
        for (Pixel p : pixels)
            EXPECT_EQ(dc.GetPixel(p.x, p.y), p.color) << p.x << "," << p.y;
    };
    // Right and bottom edges of the ellipse are left out: from (10,5) to (50,35) the outline runs
    // through x 10 and 49 and y 5 and 34. The blue line fills row 38 from 0 to 59.
    check({{30, 20, red},
           {2, 2, white},
           {57, 20, white},
           {10, 20, black},
           {49, 20, black},
           {30, 5, black},
           {30, 34, black},
           {0, 38, blue},
           {59, 38, blue},
           {30, 39, white}});
    // Nothing invalid: no paint.
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.m_painted.size(), 1u);
    // Only the invalid part is painted again.
    wnd.m_fill = true;
    CRect part(0, 0, 20, 10);
    wnd.InvalidateRect(&part);
    wnd.UpdateWindow();
    ASSERT_EQ(wnd.m_painted.size(), 2u);
    EXPECT_EQ(wnd.m_painted[1], part);
    // The invalid part covers x 0 to 19 and y 0 to 9. (19,9) is its last pixel and turns green,
    // while (21,2) and (3,11) lie just outside and keep the earlier picture.
    check({{0, 0, green}, {19, 9, green}, {21, 2, white}, {3, 11, white}, {30, 20, red}});
    // The screen shows the window's pixels at its place.
    HDC screen = ::GetDC(nullptr);
    // The window stands at (20,20) on the screen, so screen point (50,40) is client point (30,20)
    // in the disc, and (25,25) is (5,5) in the green part.
    EXPECT_EQ(::GetPixel(screen, 20 + 30, 20 + 20), red);
    EXPECT_EQ(::GetPixel(screen, 20 + 5, 20 + 5), green);
    ::ReleaseDC(nullptr, screen);
    wnd.DestroyWindow();
}

// ---- drawing ----

TEST(DrawingTest, DeviceContextWrappers)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    {
        // Compatible with the screen (a memory DC would give monochrome).
        CClientDC screen(nullptr);
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 20, 20));
    }
    // The earlier bitmap is kept so that it can be selected back at the end, which frees bitmap
    // from the device context.
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    ASSERT_NE(oldBitmap, nullptr);
    EXPECT_EQ(bitmap.GetBitmapDimension(), CSize(20, 20));
    const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0), blue = RGB(0, 0, 255),
                   green = RGB(0, 128, 0);
    dc.FillSolidRect(0, 0, 20, 20, white);
    // Position 2 and size 10 cover pixels 2 to 11. Red runs along the top and left, blue along the
    // right and bottom, and blue also takes the corners (11,2) and (2,11).
    dc.Draw3dRect(2, 2, 10, 10, red, blue);
    struct Pixel
    {
        int x, y;
        COLORREF color;
    };
    for (Pixel p :
         {Pixel{2, 2, red}, Pixel{10, 2, red}, Pixel{2, 10, red}, Pixel{11, 2, blue},
          Pixel{11, 11, blue}, Pixel{2, 11, blue}, Pixel{5, 5, white}, Pixel{12, 2, white}})
        EXPECT_EQ(dc.GetPixel(p.x, p.y), p.color) << p.x << "," << p.y;

    CPen pen(PS_SOLID, 1, green);
    CPen* oldPen = dc.SelectObject(&pen);
    ASSERT_NE(oldPen, nullptr);
    // A new device context holds the stock black pen, so the wrapper returned for it must carry
    // that handle.
    EXPECT_EQ(oldPen->m_hObject, GetStockObject(BLACK_PEN));
    dc.MoveTo(0, 15);
    dc.LineTo(5, 15);
    EXPECT_EQ(dc.GetPixel(4, 15), green);
    EXPECT_EQ(dc.GetPixel(5, 15), white); // lines leave out their last point
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(5, 15));
    CBrush brush(RGB(10, 20, 30));
    // Right and bottom are not part of the rectangle: pixels 14 to 17 are filled and 18 stays
    // white.
    CRect r(14, 14, 18, 18);
    dc.FillRect(&r, &brush);
    EXPECT_EQ(dc.GetPixel(14, 14), RGB(10, 20, 30));
    EXPECT_EQ(dc.GetPixel(18, 18), white);
    // Has to come before the deletion below, since pen and bitmap must not be deleted while they
    // are selected.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBitmap);
    // Objects selected out can be deleted with their owners.
    EXPECT_TRUE(pen.DeleteObject());
    EXPECT_EQ(pen.m_hObject, nullptr);
    // oldPen and oldBitmap are temporary wrappers, so they can't be used after these two calls.
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
}
} // namespace
