// Frames: prompts in the message bar (menu selection, set texts), the bar
// toggle commands and the dock state of the bars, kept and restored.
#include "platform/mfc/afxext.h"
#include "platform/mfc/afximpl.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/Headless.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
void Pump()
{
    // Peeking leaves the message in the queue for AfxPumpMessage to fetch, and it ends the loop
    // once nothing is waiting, so the pump does not block on an empty queue.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE))
        AfxPumpMessage(&m);
}

void Key(UINT vk)
{
    // The release follows at once, so no key is still held down when the next step runs.
    MrvInjectKey(vk, TRUE);
    MrvInjectKey(vk, FALSE);
}

// Serves both as the window id of a bar and as the command that toggles it; OnBarCheck relies on
// the two being equal.
constexpr UINT kCustomBar = 37070;
// Has neither an entry in the frame's map nor a prompt, so it stands for a command nobody knows.
constexpr UINT kNoHandler = 40001;

/// A frame that toggles a bar of its own id and runs a script while a menu
/// waits for input.
class CStateFrame : public CFrameWnd
{
    DECLARE_MESSAGE_MAP()
public:
    std::function<void()> onMenuIdle;
    /// Prompts of a range of generated commands share the first one's.
    void GetMessageString(UINT id, CString& message) const override
    {
        // The range is half open: 38005 gets the shared prompt, while 38032 already goes to the
        // base class.
        if (id >= 38000 && id < 38032)
        {
            message = "Open this library";
            return;
        }
        CFrameWnd::GetMessageString(id, message);
    }

protected:
    void OnEnterIdle(UINT why, CWnd*)
    {
        // The same message also arrives while a dialog is idle, hence the test for a menu. An
        // empty std::function would throw if called, so it is tested as well.
        if (why == MSGF_MENU && onMenuIdle)
            onMenuIdle();
    }
};

// ON_COMMAND_EX hands the command id to the handler, which is how one function can toggle
// whichever bar carries that id. The update entry sets the menu check from the bar's visibility.
BEGIN_MESSAGE_MAP(CStateFrame, CFrameWnd)
ON_WM_ENTERIDLE()
ON_COMMAND_EX(kCustomBar, OnBarCheck)
ON_UPDATE_COMMAND_UI(kCustomBar, OnUpdateControlBarMenu)
END_MESSAGE_MAP()

struct StatusFrame
{
    StatusFrame()
    {
        // Made on the heap because a frame window deletes its object when the window is destroyed.
        frame = new CStateFrame;
        EXPECT_TRUE(frame->Create(nullptr, "Status", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CRect(50, 50, 450, 350)));
        // The frame finds its message bar by this child id; with another id the prompts would have
        // nowhere to go.
        EXPECT_TRUE(
            status.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame, AFX_IDW_STATUS_BAR));
        Pump();
    }
    ~StatusFrame()
    {
        // The body of the destructor runs before the members are destroyed, so the status bar's
        // window goes with the frame while its object still exists.
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        Pump();
    }
    std::string Text() { return std::string(LPCSTR(status.GetText(0))); }
    CStateFrame* frame;
    CStatusBarCtrl status;
};

TEST(MfcFrameStatus, MenuSelectionShowsTheCommandsPrompt)
{
    StatusFrame f;
    EXPECT_EQ(f.frame->GetMessageBar(), static_cast<CWnd*>(&f.status));
    CString prompt;
    f.frame->GetMessageString(ID_FILE_OPEN, prompt);
    EXPECT_STREQ(prompt, "Open an existing document"); // the part before "\n"
    f.frame->GetMessageString(kNoHandler, prompt);
    EXPECT_STREQ(prompt, "");

    struct Case
    {
        // The two values become the low and high word of wParam. For MF_POPUP the item is a
        // position in the menu, not a command, so the row with 2 expects an empty text instead of
        // a prompt.
        UINT item, flags;
        const char* shown;
    } cases[] = {
        {ID_FILE_NEW, MF_STRING, "Create a new document"},
        {SC_CLOSE, MF_STRING, "Close the active window and ask to save the documents"},
        {SC_MAXIMIZE, MF_STRING, "Enlarge the window to full size"},
        {AFX_IDM_FIRST_MDICHILD + 3, MF_STRING, "Activate this window"},
        {38005, MF_STRING, "Open this library"}, // the frame's own prompts
        {2, MF_POPUP, ""},
        {0, MF_SEPARATOR, ""},
        {kNoHandler, MF_STRING, ""},
    };
    HMENU menu = ::CreatePopupMenu();
    for (const Case& c : cases)
    {
        // Sent directly, without a menu on screen, so each row checks just how the frame turns one
        // selection into a text.
        f.frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(c.item, c.flags), LPARAM(menu));
        EXPECT_EQ(f.Text(), c.shown) << c.item;
    }
    // The menu closing brings the idle text back.
    f.frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(f.Text(), "Ready");
    ::DestroyMenu(menu);

    f.frame->SetMessageText("Rendering frame 3");
    EXPECT_EQ(f.Text(), "Rendering frame 3");
    // Given an id instead of a string, the frame loads the text and also remembers the id, which
    // the last check reads.
    f.frame->SetMessageText(ID_FILE_SAVE);
    EXPECT_EQ(f.Text(), "Save the active document");
    EXPECT_EQ(f.frame->m_nIDLastMessage, UINT(ID_FILE_SAVE));
}

TEST(MfcFrameStatus, AMenuRunWithTheKeysPromptsEachItemItPasses)
{
    StatusFrame f;
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuA(menu, MF_STRING, ID_FILE_NEW, "&New");
    ::AppendMenuA(menu, MF_STRING, ID_FILE_OPEN, "&Open");
    std::vector<std::string> seen;
    // One key is played per idle call: the first call notes "Ready" and sends Down, the second
    // notes the prompt of New and sends Down, the third notes the prompt of Open and sends Escape.
    std::vector<UINT> script{VK_DOWN, VK_DOWN, VK_ESCAPE};
    size_t next = 0;
    f.frame->onMenuIdle = [&]
    {
        // Idle can be reported more than once for the same item, so a text equal to the last one
        // is not added again.
        if (seen.empty() || seen.back() != f.Text())
            seen.push_back(f.Text());
        // Once the script is used up no more keys are sent, and the index stays in range.
        if (next < script.size())
            Key(script[next++]);
    };
    f.frame->SetForegroundWindow();
    // Gives the bar a known text before the menu opens, so the first entry in the list is sure to
    // be "Ready".
    f.frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
    ::TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, f.frame->m_hWnd, nullptr);
    // TrackPopupMenu returns after Escape has closed the menu, so the list is complete here.
    EXPECT_EQ(seen, (std::vector<std::string>{"Ready", "Create a new document",
                                              "Open an existing document"}));
    EXPECT_EQ(f.Text(), "Ready");
    ::DestroyMenu(menu);
}

struct BarFrame
{
    BarFrame()
    {
        frame = new CStateFrame;
        EXPECT_TRUE(frame->Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CRect(50, 50, 650, 450)));
        // The id marks this child as the pane that takes the space the bars leave, so its 10 by 10
        // size is replaced at the next layout.
        EXPECT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame,
                                AFX_IDW_PANE_FIRST));
        // Makes the dock bars at the four sides, so it has to come before any DockControlBar.
        frame->EnableDocking(CBRS_ALIGN_ANY);
        const UINT ids[] = {101, 102, 103};
        // The ids must differ, since a dock state tells the bars apart by them. The first is the
        // one the standard toolbar command looks for.
        UINT barIds[3] = {AFX_IDW_TOOLBAR, kCustomBar, AFX_IDW_TOOLBAR + 5};
        const char* names[3] = {"Standard", "Render", "Create"};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(bars[i].Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, barIds[i]));
            bars[i].SetButtons(ids, 3);
            bars[i].SetWindowText(names[i]);
            // Docking needs the consent of both sides: the frame's call above and this one for
            // each bar.
            bars[i].EnableDocking(CBRS_ALIGN_ANY);
        }
        // No rectangle is given, so each bar gets a row of its own: Render ends up below Standard.
        frame->DockControlBar(&bars[0], AFX_IDW_DOCKBAR_TOP);
        frame->DockControlBar(&bars[1], AFX_IDW_DOCKBAR_TOP);
        frame->DockControlBar(&bars[2], AFX_IDW_DOCKBAR_LEFT);
        Pump();
    }
    ~BarFrame()
    {
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        Pump();
    }
    CRect Rect(CWnd& w)
    {
        CRect r;
        w.GetWindowRect(&r);
        return r;
    }
    // The parent of a docked bar is the dock bar, and that window's id names the side.
    int Side(CToolBar& bar) { return bar.GetParent()->GetDlgCtrlID(); }
    CStateFrame* frame;
    CWnd view;
    CToolBar bars[3];
};

/// Records the state an update handler gives.
struct CheckUI : CCmdUI
{
    // -1 means that no handler has set a check, which keeps that case apart from an unchecked 0.
    int check = -1;
    void SetCheck(int c) override { check = c; }
};

TEST(MfcFrameBars, ToggleCommandsShowAndHideTheBarOfTheirId)
{
    BarFrame f;
    CRect view;
    f.view.GetWindowRect(&view);
    // The standard toggle and one the frame's map adds for its own bar.
    for (UINT id : {UINT(ID_VIEW_TOOLBAR), kCustomBar})
    {
        // Each pass hides its bar and shows it again, so the second id starts from the same layout
        // as the first.
        CToolBar& bar = id == kCustomBar ? f.bars[1] : f.bars[0];
        CheckUI ui;
        ui.m_nID = id;
        // Asks for the command's state along the same route the command itself takes; the handler
        // answers through ui.
        EXPECT_TRUE(f.frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr));
        EXPECT_EQ(ui.check, 1);
        f.frame->SendMessage(WM_COMMAND, id);
        Pump();
        EXPECT_FALSE(bar.IsVisible());
        EXPECT_TRUE(f.frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr));
        EXPECT_EQ(ui.check, 0);
        f.frame->SendMessage(WM_COMMAND, id);
        Pump();
        EXPECT_TRUE(bar.IsVisible());
    }
    // With both top bars hidden the view starts at the top.
    f.frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    f.frame->SendMessage(WM_COMMAND, kCustomBar);
    Pump();
    CRect now;
    f.view.GetWindowRect(&now);
    // A smaller top means the view has moved up into the rows the hidden bars gave back.
    EXPECT_LT(now.top, view.top);
    // A menu opened shows the toggle's check and greys what nobody handles.
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuA(menu, MF_STRING, kCustomBar, "Render bar");
    ::AppendMenuA(menu, MF_STRING, kNoHandler, "Nothing");
    // Brings the Render bar back, so its menu item must now be checked.
    f.frame->SendMessage(WM_COMMAND, kCustomBar);
    // Sending the message alone makes the frame update every item; the menu does not have to open.
    f.frame->SendMessage(WM_INITMENUPOPUP, WPARAM(menu), 0);
    EXPECT_TRUE(::GetMenuState(menu, kCustomBar, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(::GetMenuState(menu, kNoHandler, MF_BYCOMMAND) & MF_GRAYED);
    ::DestroyMenu(menu);
}

TEST(MfcFrameBars, DockStateRestoresBarsThatWereMoved)
{
    BarFrame f;
    // Standard and Render on two rows at the top, Create on the left.
    CRect before[3] = {f.Rect(f.bars[0]), f.Rect(f.bars[1]), f.Rect(f.bars[2])};
    EXPECT_GT(before[1].top, before[0].top);
    CDockState saved;
    f.frame->GetDockState(saved);

    // Kept in an archive and read back.
    CMemFile file;
    {
        CArchive out(&file, CArchive::store);
        saved.Serialize(out);
        // Flushes the archive into the memory file, so that the length taken next counts the whole
        // record.
        out.Close();
    }
    ULONGLONG length = file.GetLength();
    // Storing left the position at the end; without this the load would find nothing to read.
    file.SeekToBegin();
    CDockState loaded;
    {
        CArchive in(&file, CArchive::load);
        loaded.Serialize(in);
    }
    EXPECT_EQ(loaded.m_arrBarInfo.size(), saved.m_arrBarInfo.size());

    // Moved about: Standard floats, Render goes left, Create is hidden.
    f.frame->FloatControlBar(&f.bars[0], CPoint(700, 120));
    f.frame->DockControlBar(&f.bars[1], AFX_IDW_DOCKBAR_LEFT);
    // The second FALSE asks for the change at once instead of at the next idle time.
    f.frame->ShowControlBar(&f.bars[2], FALSE, FALSE);
    Pump();
    EXPECT_TRUE(f.bars[0].IsFloating());
    // Taken before anything is restored, so the same arrangement can be brought back further down.
    CDockState moved;
    f.frame->GetDockState(moved);

    // Restores from the loaded copy, not from the saved one, so a field lost in the archive would
    // show up as a wrong place.
    f.frame->SetDockState(loaded);
    Pump();
    EXPECT_FALSE(f.bars[0].IsFloating());
    EXPECT_EQ(f.Side(f.bars[0]), AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(f.Side(f.bars[1]), AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(f.Side(f.bars[2]), AFX_IDW_DOCKBAR_LEFT);
    EXPECT_TRUE(f.bars[2].IsVisible());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.Rect(f.bars[i]), before[i]) << i;

    // And the moved state back again: floating where it was.
    f.frame->SetDockState(moved);
    Pump();
    EXPECT_TRUE(f.bars[0].IsFloating());
    EXPECT_EQ(f.Side(f.bars[1]), AFX_IDW_DOCKBAR_LEFT);
    EXPECT_FALSE(f.bars[2].IsVisible());
    CRect mini;
    // A floating bar sits in a dock bar, which sits in the mini frame, so the frame is two parents
    // up. Its corner must be the point given to FloatControlBar.
    f.bars[0].GetParent()->GetParent()->GetWindowRect(&mini);
    EXPECT_EQ(mini.TopLeft(), CPoint(700, 120));

    // A cut record is refused and leaves the state it was read into.
    std::vector<BYTE> bytes(static_cast<size_t>(length));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    CMemFile cut;
    cut.Write(bytes.data(), UINT(bytes.size() / 2));
    cut.SeekToBegin();
    CDockState kept;
    // Filled beforehand, so a read that emptied the array and then failed would show in the final
    // size.
    kept.m_arrBarInfo = moved.m_arrBarInfo;
    bool refused = false;
    try
    {
        CArchive in(&cut, CArchive::load);
        kept.Serialize(in);
    }
    catch (CArchiveException* e)
    {
        refused = true;
        // MFC throws its exceptions as pointers, and the handler that ends them has to free them.
        e->Delete();
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(kept.m_arrBarInfo.size(), moved.m_arrBarInfo.size());
}
} // namespace

namespace
{
int gMiniFramesMade = 0;

/// A floating frame of the application's own.
class CMyMiniFrame : public CMiniDockFrameWnd
{
    DECLARE_DYNCREATE(CMyMiniFrame)
public:
    // The frame makes these objects through their runtime class, so the constructor is where they
    // can be counted.
    CMyMiniFrame() { ++gMiniFramesMade; }
};
IMPLEMENT_DYNCREATE(CMyMiniFrame, CMiniDockFrameWnd)

/// A dock bar of the application's own, made by its frame's docking.
class CMyDockBar : public CDockBar
{
public:
    // Counts the layout passes, which shows that the frame works with this object and not with a
    // dock bar of its own.
    int layouts = 0;
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override
    {
        ++layouts;
        return CDockBar::CalcFixedLayout(stretch, horizontal);
    }
};

class COwnDockFrame : public CFrameWnd
{
public:
    CMyDockBar top;
    /// The application's docking: its own bars and floating frames.
    void EnableOwnDocking()
    {
        // Takes the place of EnableDocking: the class set here is the one created when a bar is
        // floated.
        m_pFloatingFrameClass = RUNTIME_CLASS(CMyMiniFrame);
        // DockControlBar looks up the dock bar by this id, so the application's own bar is found
        // like a standard one.
        top.Create(this, CBRS_ALIGN_TOP | CBRS_BORDER_ANY | CBRS_BORDER_3D | 0x56000000,
                   AFX_IDW_DOCKBAR_TOP);
    }
};

/// A window that makes its child window while it is being made.
class CMakesChild : public CWnd
{
public:
    CWnd child;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        // The base class has handled the message by now, so the window can already be a parent. A
        // result of -1 refuses the window, and then no child is made.
        if (message == WM_CREATE && r != -1)
            child.Create(nullptr, "inner", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), this, 5);
        return r;
    }
};
} // namespace

TEST(MfcFrameBars, DockBarsAndFloatingFramesOfTheApplicationsOwnClasses)
{
    auto* frame = new COwnDockFrame;
    ASSERT_TRUE(
        frame->Create(nullptr, "Own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 450, 350)));
    frame->EnableOwnDocking();
    EXPECT_EQ(frame->top.GetBarStyle() & CBRS_BORDER_ANY, DWORD(CBRS_BORDER_ANY));
    EXPECT_TRUE(frame->top.GetStyle() & WS_CLIPSIBLINGS);
    CToolBar bar;
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    const UINT ids[] = {101, 102};
    bar.SetButtons(ids, 2);
    bar.EnableDocking(CBRS_ALIGN_TOP);
    // Names no side; the bar allows the top alone, so it goes into the frame's own dock bar there.
    frame->DockControlBar(&bar);
    Pump();
    EXPECT_EQ(bar.GetParent(), static_cast<CWnd*>(&frame->top));
    EXPECT_GT(frame->top.layouts, 0);
    // Starts the count again, so that the check sees just the frame made by this float.
    gMiniFramesMade = 0;
    frame->FloatControlBar(&bar, CPoint(500, 200));
    Pump();
    EXPECT_EQ(gMiniFramesMade, 1);
    EXPECT_TRUE(bar.GetParent()->GetParent()->IsKindOf(RUNTIME_CLASS(CMyMiniFrame)));
    // The bar is a local object, so the frame's windows have to go while it still exists.
    frame->DestroyWindow();
    Pump();
}

TEST(MfcFrameBars, AWindowMadeWhileItsParentIsBeingMadeIsAttached)
{
    CMakesChild outer;
    ASSERT_TRUE(outer.CreateEx(0, nullptr, "outer", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    ASSERT_NE(outer.child.m_hWnd, nullptr);
    // The permanent map must lead from the handle to this very object, though the child was
    // created in the middle of its parent's creation.
    EXPECT_EQ(CWnd::FromHandlePermanent(outer.child.m_hWnd), &outer.child);
    EXPECT_EQ(::GetParent(outer.child.m_hWnd), outer.m_hWnd);
    // The next window is attached as usual.
    CWnd after;
    // Shows that the nested creation left nothing behind that would attach a later window to the
    // wrong object.
    ASSERT_TRUE(after.CreateEx(0, nullptr, "after", WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
    EXPECT_EQ(CWnd::FromHandlePermanent(after.m_hWnd), &after);
    after.DestroyWindow();
    outer.DestroyWindow();
}

TEST(MfcFrameBars, BarStateKeptInTheProfileComesBack)
{
    // The process id keeps test runs at the same time apart. The string is static because the
    // application holds just a pointer to its characters.
    static std::string ini = "/tmp/mrv_dock_state_" + std::to_string(getpid()) + ".ini";
    std::remove(ini.c_str());
    CWinApp app("DockStateTest");
    app.m_pszProfileName = ini.c_str();
    {
        // The inner block ends the frame and its bars while the application and its profile name
        // are still in place.
        BarFrame f;
        CRect before = f.Rect(f.bars[1]);
        f.frame->SaveBarState("Main");
        EXPECT_EQ(app.GetProfileInt("Main-Summary", "Bars", 0), 4u + 3u); // 4 sides, 3 bars
        // Moves one bar and hides another, so that loading has both a place and a visibility to
        // bring back.
        f.frame->DockControlBar(&f.bars[1], AFX_IDW_DOCKBAR_BOTTOM);
        f.frame->ShowControlBar(&f.bars[0], FALSE, FALSE);
        Pump();
        f.frame->LoadBarState("Main");
        Pump();
        EXPECT_EQ(f.Side(f.bars[1]), AFX_IDW_DOCKBAR_TOP);
        EXPECT_EQ(f.Rect(f.bars[1]), before);
        EXPECT_TRUE(f.bars[0].IsVisible());
        // A profile without the name leaves the bars as they are.
        f.frame->DockControlBar(&f.bars[1], AFX_IDW_DOCKBAR_BOTTOM);
        f.frame->LoadBarState("Nothing");
        Pump();
        EXPECT_EQ(f.Side(f.bars[1]), AFX_IDW_DOCKBAR_BOTTOM);
    }
    // The application merely borrowed the name from the string, so the pointer is cleared before
    // the application goes out of scope.
    app.m_pszProfileName = nullptr;
    std::remove(ini.c_str());
}
