// Dialogs of the framework inside a frame: the frame's keys while a
// modeless dialog has the focus, F1 and Shift+F1 help through the frame to
// the help layer, and the dialogs' tool hit test. Headless.
#include "gui/tests/GuiTestSupport.h"
#include "gui/tests/data/GuiTest.h"

#include "gui/GHelp.h"
#include "gui/application/GWinApp.h"
#include "gui/dialogs/GDialog.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The accelerator for ID_TEST_RUN ends in OnRun, so `runs` counts how often a key got through to
// the frame as a command.
class TestFrame : public CFrameWnd
{
    DECLARE_MESSAGE_MAP()
public:
    void OnRun() { ++runs; }
    int runs = 0;
};

// Both help commands go to the base class's own handlers, so the tests run the framework's help
// code and see its results in GHelp's request list.
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
ON_COMMAND(ID_TEST_RUN, OnRun)
ON_COMMAND(ID_HELP, CFrameWnd::OnHelp)
ON_COMMAND(ID_CONTEXT_HELP, CFrameWnd::OnContextHelp)
END_MESSAGE_MAP()

void FrameDialogKey(UINT vk)
{
    // The press and the release are only queued here; nothing reacts until a message loop takes
    // them. The Esc case relies on this, as it queues its keys before help mode starts.
    MrvInjectKey(vk, TRUE);
    MrvInjectKey(vk, FALSE);
}

/// The application's main window is a frame with the keys IDR_TEST_KEYS and
/// a modeless dialog that it owns; help requests are only recorded.
struct FrameWithDialog
{
    // The frame must exist before the dialog, which is created with it as parent, and it becomes
    // m_pMainWnd so that the application's pre-translation and help can find it.
    FrameWithDialog()
    {
        frame = new TestFrame;
        EXPECT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CRect(0, 0, 400, 300)));
        EXPECT_TRUE(frame->LoadAccelTable(MAKEINTRESOURCE(IDR_TEST_KEYS)));
        app.m_pMainWnd = frame;
        EXPECT_TRUE(dialog.Create(unsigned(IDD_TEST_MODAL), frame));
        dialog.ShowWindow(SW_SHOW);
        edit = ::GetDlgItem(dialog, IDC_TEST_EDIT);
        app.m_pszHelpFilePath = "/opt/morvane/Morvane.hlp";
        // WinHelp mode keeps the commands in the form the tests compare, such as HELP_CONTEXT. The
        // viewer accepts each request and opens nothing.
        GHelp::UseHTML(false);
        GHelp::SetViewer([](const char*) { return true; });
        // Messages from creating and showing the windows are handled first and the request list is
        // emptied after that, so a test starts with no help request on record.
        Pump();
        GHelp::ClearRequests();
    }
    // The dialog goes before the frame that owns it, and m_pMainWnd is cleared before the frame is
    // destroyed so that the application keeps no pointer to it. The frame is not deleted here
    // because a CFrameWnd deletes itself when its window is gone. The last pump uses the plain
    // loop, which also takes a WM_QUIT off the queue.
    ~FrameWithDialog()
    {
        GHelp::SetViewer(nullptr);
        GHelp::ClearRequests();
        dialog.DestroyWindow();
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        guitest::Pump();
    }
    /// The application's loop (pre-translation included) until the queue is empty.
    void Pump()
    {
        // The peek leaves the message queued because PumpMessage fetches it itself and would block
        // on an empty queue. WM_QUIT ends the loop and is not handed to PumpMessage.
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT)
            app.PumpMessage();
    }

    // Declared first and so destroyed last: message boxes are answered with IDOK for as long as
    // the application and the dialog live.
    mrvtest::MessageBoxAnswer boxes{IDOK};
    GWinApp app;
    TestFrame* frame = nullptr;
    GDialog dialog;
    HWND edit = nullptr;
};
} // namespace

TEST(GDialog, FrameKeysWorkWhileAModelessDialogHasTheFocusButNotInHelpMode)
{
    FrameWithDialog f;
    ::SetFocus(f.edit);
    ASSERT_EQ(::GetFocus(), f.edit);
    // F7 belongs to the frame's table while the edit in the dialog has the focus, so the key gets
    // there only through the dialog's pre-translation. Press and release together count as one
    // run.
    FrameDialogKey(VK_F7);
    f.Pump();
    EXPECT_EQ(f.frame->runs, 1);
    // The dialog's own keys still work.
    FrameDialogKey(VK_TAB);
    f.Pump();
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(f.dialog, IDOK));

    // These messages skip the queue and go straight to PreTranslateMessage, so its return value
    // can be checked.
    MSG f7 = {f.edit, WM_KEYDOWN, VK_F7, 0, 0, {0, 0}};
    MSG tab = {f.edit, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    // In help mode the dialog must leave both keys alone: F7 runs no command and Tab does not move
    // the focus from the OK button.
    f.frame->m_bHelpMode = TRUE;
    EXPECT_FALSE(f.dialog.PreTranslateMessage(&f7));
    EXPECT_FALSE(f.dialog.PreTranslateMessage(&tab));
    EXPECT_EQ(f.frame->runs, 1);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(f.dialog, IDOK));
    f.frame->m_bHelpMode = FALSE;
    // The same message is taken again once the mode is off, which shows that the refusal came from
    // m_bHelpMode and not from the message.
    EXPECT_TRUE(f.dialog.PreTranslateMessage(&f7));
    EXPECT_EQ(f.frame->runs, 2);
}

TEST(GDialog, ShiftF1OverAControlGivesItsHelpAndEscGivesNone)
{
    FrameWithDialog f;
    f.dialog.support_context_help(true);
    RECT r;
    ::GetWindowRect(f.edit, &r);
    // The centre of the edit in screen coordinates, as GetWindowRect gives them.
    const POINT inEdit = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    struct Case
    {
        const char* name;
        std::function<void()> input;
        // Expected help contexts in order: 0x50000 plus the control's id for the click, none for
        // Esc.
        std::vector<unsigned long> contexts;
    } cases[] = {
        {"a click on the edit",
         [&]
         {
             MrvInjectMouse(WM_LBUTTONDOWN, inEdit.x, inEdit.y, 0);
             MrvInjectMouse(WM_LBUTTONUP, inEdit.x, inEdit.y, 0);
         },
         {0x50000 + IDC_TEST_EDIT}},
        {"Esc", [] { FrameDialogKey(VK_ESCAPE); }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GHelp::ClearRequests();
        // The input has to be queued before the command is sent. SendMessage returns only when the
        // handler has finished, and the handler ends its help mode on the input it finds waiting.
        c.input();
        f.frame->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
        std::vector<unsigned long> contexts;
        for (const GHelpRequest& request : GHelp::Requests())
        {
            EXPECT_EQ(request.command, unsigned(HELP_CONTEXTPOPUP));
            EXPECT_STREQ(request.file, "/opt/morvane/Morvane.hlp");
            contexts.push_back(request.data);
        }
        // This comparison also covers Esc, where the loop above has nothing to visit and both
        // lists must be empty.
        EXPECT_EQ(contexts, c.contexts);
        // Either way out must clear both flags and release the mouse capture, or later input would
        // still be treated as a request for help.
        EXPECT_FALSE(f.frame->m_bHelpMode);
        EXPECT_FALSE(f.app.m_bHelpMode);
        EXPECT_EQ(::GetCapture(), nullptr);
        // Takes what is left in the queue, so that it can't end the help mode of the next case.
        f.Pump();
    }
}

TEST(GWinApp, F1InAFrameEndsInTheHelpLayerAndHelpEndsHelpMode)
{
    FrameWithDialog f;
    // The frame's context is 0x20000 plus this id: 0x20000 + 0x123 = 0x20123.
    f.frame->m_nIDHelp = 0x123;
    struct Case
    {
        const char* name;
        HWND focus;
        unsigned long context;
    } cases[] = {
        {"the frame", f.frame->m_hWnd, 0x20123},
        {"the dialog's edit (the dialog's help)", f.edit, 0x20000 + IDD_TEST_MODAL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GHelp::ClearRequests();
        ::SetFocus(c.focus);
        FrameDialogKey(VK_F1);
        f.Pump();
        auto requests = GHelp::Requests();
        // An assertion and not an expectation, because the next lines read requests[0].
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].command, unsigned(HELP_CONTEXT));
        EXPECT_EQ(requests[0].data, c.context);
    }
    EXPECT_EQ(f.boxes.count(), 2u); // no pages installed: the failure prompt each time

    // A help request ends the frame's help mode.
    f.frame->m_bHelpMode = f.app.m_bHelpMode = TRUE;
    // The capture is taken by hand to stand for a frame in the middle of help mode; WinHelp has to
    // release it as well as clear the two flags.
    f.frame->SetCapture();
    f.app.WinHelp(0x20123, HELP_CONTEXT);
    EXPECT_FALSE(f.frame->m_bHelpMode);
    EXPECT_FALSE(f.app.m_bHelpMode);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST(GDialog, ToolHitTestGivesTheControlWithTheOlderToolSize)
{
    FrameWithDialog f;
    RECT r;
    ::GetWindowRect(f.edit, &r);
    ::ScreenToClient(f.dialog, reinterpret_cast<POINT*>(&r.left));
    // The layout up to the application's value: 44 bytes with 32-bit pointers.
    static_assert(TTTOOLINFOA_V2_SIZE == offsetof(TOOLINFOA, lpReserved));
    // Two UINTs (8 bytes), a RECT (16) and five pointer-sized members; with 64-bit pointers that
    // makes 8 + 16 + 40 = 64.
    static_assert(TTTOOLINFOA_V2_SIZE == 2 * sizeof(UINT) + sizeof(RECT) + 5 * sizeof(void*));
    TOOLINFOA info{};
    // The full size goes in, and the hit test is expected to write the older, smaller size back.
    info.cbSize = sizeof info;
    // One pixel inside the edit's corner, in the dialog's client coordinates. Only left and top of
    // `r` were converted, so right and bottom must not be used here.
    EXPECT_EQ(f.dialog.OnToolHitTest(CPoint(r.left + 1, r.top + 1), &info), IDC_TEST_EDIT);
    EXPECT_EQ(info.cbSize, UINT(TTTOOLINFOA_V2_SIZE));
    // The tool is identified by the control's window handle, while the return value carries its
    // control id.
    EXPECT_EQ(reinterpret_cast<HWND>(info.uId), f.edit);
    EXPECT_EQ(info.hwnd, f.dialog.m_hWnd);
    EXPECT_EQ(info.lpszText, LPSTR_TEXTCALLBACK);
    // A miss, two pixels left of and above the edit: the result is -1 and uId stays zero, but the
    // size is still lowered.
    TOOLINFOA none{};
    none.cbSize = sizeof none;
    EXPECT_EQ(f.dialog.OnToolHitTest(CPoint(r.left - 2, r.top - 2), &none), -1);
    EXPECT_EQ(none.cbSize, UINT(TTTOOLINFOA_V2_SIZE));
    EXPECT_EQ(none.uId, 0u);
}
