// The application base, message boxes, information lines and dialogs on the
// headless window layer; a small application on an Xvfb screen.
#include "gui/tests/GuiTestSupport.h"
#include "gui/tests/data/GuiTest.h"

#include "base/GException.h"
#include "base/GObject.h"
#include "base/GRTTIObject.h"
#include "gui/GHelp.h"
#include "gui/GIdler.h"
#include "gui/GuiModule.h"
#include "gui/GuiResource.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "gui/application/PluginVerdicts.h"
#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/Vector3D.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
/// Every message box answered with `answer`, which a test may change.
struct BoxScript : mrvtest::MessageBoxAnswer
{
    // The base takes a lambda that reads `answer` before that member is constructed. This holds
    // because the lambda runs only when a box is shown, and it reads the value anew for each box,
    // so a test can change the answer between two boxes.
    explicit BoxScript(int initial)
        : MessageBoxAnswer([this](const mrvtest::MessageBoxSeen&) { return answer.load(); }),
          answer(initial)
    {
    }
    // Atomic because a box may be answered on a worker thread while the test's own thread sets the
    // value.
    std::atomic<int> answer;
};

// A plain top-level window that records what reaches it: information line notices and help
// commands. It also throws on request, so that a test can see how the message loop takes an
// exception out of a window procedure.
class Window : public CWnd
{
public:
    bool make(const char* title, DWORD style = WS_POPUP | WS_VISIBLE)
    {
        return CreateEx(0, nullptr, title, style, 10, 10, 200, 150, nullptr, nullptr) != FALSE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The exception leaves the window procedure on purpose; the message loop that dispatched
        // WM_USER + 1 has to deal with it.
        if (message == WM_USER + 1)
            throw GLibraryException("the library refused");
        // F1 that no dialog answers itself ends here as the ID_HELP command. Counting and
        // swallowing it lets the tests tell the standard way from control help.
        if (message == WM_COMMAND && LOWORD(wParam) == ID_HELP)
        {
            ++helpCommands;
            return 0;
        }
        // wParam is the number of the line. Passing it on to ProseedUpdateSBMessage is what brings
        // the text into the line's window, so without this call a line written from another thread
        // would not appear after pumping.
        if (message == WM_GV_UPDATE_INFO_LINE)
        {
            notices.push_back(int(wParam));
            MsgBox::ProseedUpdateSBMessage(unsigned(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Line numbers in the order of arrival, for instance 2, 3, 4 after one vector is put.
    std::vector<int> notices;
    int helpCommands = 0;
};

/// An idler that runs one step of a script per idle call.
struct Script : GIdler
{
    // Nothing here registers the object: constructing a GIdler is enough for the application's
    // idle processing to call it. The script must therefore exist before the modal loop it is to
    // drive starts.
    explicit Script(std::vector<std::function<void()>> steps) : steps(std::move(steps)) {}
    void idle() override
    {
        // `next` moves on before the step runs, so an idle call made from inside a step goes to
        // the following step instead of repeating this one. Once the steps are used up, further
        // idle calls do nothing and the loop may keep idling.
        if (next < steps.size())
            steps[next++]();
    }
    std::vector<std::function<void()>> steps;
    size_t next = 0;
};

/// An application with a main window whose procedure the application has
/// taken over (after the first message it retrieved).
struct AppWithWindow
{
    // The order matters: the main window must be known to the application before the posted
    // WM_NULL is retrieved, since that retrieval is the moment the application takes over its
    // procedure.
    AppWithWindow()
    {
        EXPECT_TRUE(main.make("main"));
        app.m_pMainWnd = &main;
        main.PostMessage(WM_NULL);
        guitest::Pump();
    }
    // The application lets go of the window before it is destroyed, and the last pump takes out
    // messages still queued so that they don't reach the next test.
    ~AppWithWindow()
    {
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
        guitest::Pump();
    }
    // Declared before `main` and so destroyed after it: the window object goes while the
    // application still exists.
    GWinApp app;
    Window main;
};

void Type(const char* text)
{
    // The cast keeps characters above 127 from being sign-extended into large values where char is
    // signed.
    for (const char* p = text; *p; ++p)
        MrvInjectChar((unsigned char)*p);
}

// Puts a press and a release into the input queue. Nothing is delivered until a message loop or
// guitest::Pump runs.
void Key(UINT vk)
{
    MrvInjectKey(vk, TRUE);
    MrvInjectKey(vk, FALSE);
}
} // namespace

// ---- message boxes ------------------------------------------------------------------------

TEST(MsgBox, FlagsGiveKindButtonsAndDefault)
{
    struct Case
    {
        unsigned long flags;
        UINT style;
        const char* caption;
    };
    // The rows show how the flags combine. In 0x0303 the low bits 3 give the question mark and
    // "Confirm", and 0x0300 gives Yes and No; 0x0100 alone already gives that pair. 0x0800 adds
    // Cancel, so 0x0B00 is Yes, No and Cancel. 0x0001 names no button and gets OK. 0x08 makes the
    // second button the default and 0x10 the third; with both, as in 0x0918, the second wins.
    const Case cases[] = {
        {0x0303, MB_TASKMODAL | MB_ICONQUESTION | MB_YESNO, "Confirm"},
        {0x0001, MB_TASKMODAL | MB_ICONERROR | MB_OK, "Error"},
        {0x0405, MB_TASKMODAL | MB_ICONERROR | MB_OK, "Error"},
        {0x0400, MB_TASKMODAL | MB_ICONWARNING | MB_OK, "Warning"},
        {0x0C00, MB_TASKMODAL | MB_ICONWARNING | MB_OKCANCEL, "Warning"},
        {0x0B00, MB_TASKMODAL | MB_ICONWARNING | MB_YESNOCANCEL, "Warning"},
        {0x0302, MB_TASKMODAL | MB_ICONINFORMATION | MB_YESNO, "Information"},
        {0x0108, MB_TASKMODAL | MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2, "Warning"},
        {0x0918, MB_TASKMODAL | MB_ICONWARNING | MB_YESNOCANCEL | MB_DEFBUTTON2, "Warning"},
        {0x0910, MB_TASKMODAL | MB_ICONWARNING | MB_YESNOCANCEL | MB_DEFBUTTON3, "Warning"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MsgBox::Style(c.flags), c.style) << std::hex << c.flags;
        EXPECT_STREQ(MsgBox::Caption(c.flags), c.caption) << std::hex << c.flags;
    }
}

TEST(MsgBox, WithoutApplicationTheKindIsTheCaptionAndAnswersMapToResults)
{
    // A precondition: with an application object left over from elsewhere, the test would no
    // longer cover the case it is named for.
    ASSERT_EQ(AfxGetApp(), nullptr);
    BoxScript script(IDYES);
    // This overload takes the flags first and then a printf format. Kind 2 gives the caption
    // "Information", and the result 6 is the value of IDYES.
    EXPECT_EQ(MsgBox::message_box(2ul | 0x0100, "%d trees\x03planted", 12), 6ul);
    ASSERT_EQ(script.count(), 1u);
    EXPECT_EQ(script.boxes()[0].caption, "Information");
    EXPECT_EQ(script.boxes()[0].text, "12 trees planted"); // code 3 becomes a blank
    // The results are the numbers of the Windows button ids, except that IDABORT (3) is folded
    // into the cancel result 2. Callers thus need no case for Abort.
    for (auto [answer, result] :
         {std::pair{IDOK, 1ul}, {IDNO, 7ul}, {IDCANCEL, 2ul}, {IDABORT, 2ul}})
    {
        script.answer = answer;
        EXPECT_EQ(GMessageBox(0x0B00, "%s", "answer"), result);
    }
}

TEST(MsgBox, AnIdleApplicationAnswersItsWorkers)
{
    // Nothing is retrieved between making the main window and the question:
    // the request must reach the main window all the same.
    GWinApp app;
    // Unlike AppWithWindow, no WM_NULL is posted and pumped here, so the application has not taken
    // over the window's procedure when the worker asks.
    Window main;
    ASSERT_TRUE(main.make("main"));
    app.m_pMainWnd = &main;
    BoxScript script(IDNO);
    // Static because the thread function is a lambda without captures. Both are set again below,
    // so a repeated run in the same process does not start with the old answer.
    static unsigned long result = 0;
    static DWORD gui = 0;
    result = 0;
    gui = GetCurrentThreadId();
    // Without CREATE_SUSPENDED the thread may run at once, so `gui` has to be set before this
    // line. No pointer is kept: the thread object deletes itself, which the GWinThread test has to
    // switch off.
    new GWinThread(
        [](void*) -> unsigned
        {
            result = MsgBox::message_box("Plant the trees?", 0x0303);
            // Ends app.Run below. It is posted after `result` is written, so the loop can't return
            // before the answer is there.
            PostThreadMessageA(gui, WM_QUIT, 0, 0);
            return 0;
        },
        nullptr);
    app.Run(); // idle until the worker has its answer
    EXPECT_EQ(result, 7ul);
    ASSERT_EQ(script.count(), 1u);
    EXPECT_EQ(script.boxes()[0].text, "Plant the trees?");
    EXPECT_EQ(script.boxes()[0].caption, "Confirm"); // the kind's, not the application's
    // The box was shown by the thread that runs the loop, although the worker asked for it.
    EXPECT_EQ(script.boxes()[0].thread, gui);
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

TEST(MsgBox, BoxesAskedFromAWorkerAreShownOnTheGuiThread)
{
    AppWithWindow a;
    BoxScript script(IDNO);
    std::atomic<bool> done{false};
    // A plain variable is enough: the worker writes it before setting `done`, and it is read only
    // after the join.
    unsigned long result = 0;
    std::thread worker(
        [&]
        {
            result = MsgBox::message_box("from the worker", 0x0303);
            done = true;
        });
    // The asking thread waits until this thread has shown the box, so messages must be pumped
    // here; joining straight away would leave both threads waiting for each other.
    while (!done)
    {
        // With no handles the call waits for input only. The limit of 50 ms makes the loop look at
        // `done` again even if the worker finishes without sending another message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        guitest::Pump();
    }
    worker.join();
    EXPECT_EQ(result, 7ul);
    ASSERT_EQ(script.count(), 1u);
    EXPECT_EQ(script.boxes()[0].text, "from the worker");
    EXPECT_EQ(script.boxes()[0].caption, "Confirm");
    EXPECT_EQ(script.boxes()[0].thread, GetCurrentThreadId());

    // Without a main window the box is shown on the asking thread.
    a.app.m_pMainWnd = nullptr;
    DWORD asker = 0;
    // The comma operator records the thread id before the box is asked for, so it can be compared
    // with the thread that showed the box.
    std::thread direct([&] { asker = GetCurrentThreadId(), MsgBox::message_box("direct", 0); });
    direct.join();
    ASSERT_EQ(script.count(), 2u);
    // Flags of 0 name no kind and get the caption "Warning".
    EXPECT_EQ(script.boxes()[1].caption, "Warning");
    EXPECT_EQ(script.boxes()[1].thread, asker);
    // The framework's own boxes keep the application's name.
    AfxMessageBox("framework");
    ASSERT_EQ(script.count(), 3u);
    EXPECT_EQ(script.boxes()[2].caption, AfxGetAppName());
    a.app.m_pMainWnd = &a.main;
}

// ---- information lines --------------------------------------------------------------------

TEST(MsgBox, InformationLinesReachTheirWindows)
{
    AppWithWindow a;
    Window x, info;
    // Made without WS_VISIBLE: a line's window only has to hold its text, which GetWindowText
    // returns for hidden windows too.
    ASSERT_TRUE(x.make("", WS_POPUP));
    ASSERT_TRUE(info.make("", WS_POPUP));
    MsgBox::SetInfoLine(MsgBox::XLine, &x);
    MsgBox::SetInfoLine(MsgBox::InformationLine, &info);
    // Writes three lines at once, one per coordinate. The numbers take seven places with two
    // decimals, so 1.5 becomes "   1.50" after "X: " and the decimal points of the three lines
    // stay aligned.
    MsgBox::PutVectorInfo(Vector3D(1.5, -2.25, 1000));
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::XLine), "X:    1.50");
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::YLine), "Y:   -2.25");
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::ZLine), "Z: 1000.00");
    char text[64] = {0};
    x.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "X:    1.50");
    // One notice per line, in the order X, Y, Z. Y and Z are reported although no window is set
    // for them, and setting the windows above caused no notice. No pump is needed as the writer is
    // on the main window's thread.
    EXPECT_EQ(a.main.notices, (std::vector<int>{2, 3, 4}));

    MsgBox::PutGridInfo(0.25);
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::GridLine), "Grid = 0.25");

    // Text that is too long is cut, not refused: 1023 of the 2000 characters are kept. Callers
    // must not count on longer lines coming back whole.
    std::string longText(2000, 'w');
    MsgBox::PutInfo("%s", longText.c_str());
    EXPECT_EQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).length(), 1023u);

    // A line written from another thread is posted, and shown once pumped.
    std::thread([] { MsgBox::PutInfo("from %s", "afar"); }).join();
    // The writing thread has already been joined, so the old text can only mean that the update is
    // still waiting in this thread's queue.
    info.GetWindowText(text, sizeof text);
    EXPECT_STRNE(text, "from afar");
    guitest::Pump();
    info.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "from afar");

    EXPECT_EQ(MsgBox::ProseedUpdateSBMessage(6), 0);
    EXPECT_EQ(MsgBox::ProseedUpdateSBMessage(MsgBox::GridLine), 0); // no window
    // Without a vector the coordinate lines are emptied.
    MsgBox::PutVectorInfo();
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::XLine), "");
    // The table of line windows is shared by the whole process and outlives this test. Both
    // entries must be cleared before these local windows go, or later lines would be written to
    // windows that no longer exist.
    MsgBox::SetInfoLine(MsgBox::XLine, nullptr);
    MsgBox::SetInfoLine(MsgBox::InformationLine, nullptr);
    x.DestroyWindow();
    info.DestroyWindow();
}

// ---- dialogs ------------------------------------------------------------------------------

TEST(GDialog, ModalRunsDisableExactlyTheEnabledTopLevelWindows)
{
    AppWithWindow a;
    Window tool, disabled;
    ASSERT_TRUE(tool.make("tool"));
    ASSERT_TRUE(disabled.make("disabled"));
    // Disabled before the dialog starts. A run that simply enabled all windows at its end would
    // wrongly wake this one, which the last check would show.
    disabled.EnableWindow(FALSE);
    bool toolDisabled = false, mainDisabled = false;
    GDialog dialog(unsigned(IDD_TEST_MODAL), nullptr);
    // The state can only be seen while the dialog's own loop runs, so the check is an idle step.
    // The Enter it sends afterwards closes the dialog with IDOK.
    Script script({[&]
                   {
                       toolDisabled = !tool.IsWindowEnabled();
                       mainDisabled = !a.main.IsWindowEnabled();
                       Key(VK_RETURN);
                   }});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(toolDisabled);
    EXPECT_TRUE(mainDisabled);
    EXPECT_TRUE(tool.IsWindowEnabled());
    EXPECT_TRUE(a.main.IsWindowEnabled());
    EXPECT_FALSE(disabled.IsWindowEnabled());
    tool.DestroyWindow();
    disabled.DestroyWindow();
}

TEST(GDialog, InputBoxShowsItsTemplateAndCutsTheAnswer)
{
    AppWithWindow a;
    // Rectangles in dialog units, written as position plus size: the text field is 251 by 12 at
    // (7, 8), and the two buttons are 50 by 14 each.
    RECT expected[3] = {
        {7, 8, 7 + 251, 8 + 12}, {151, 24, 151 + 50, 24 + 14}, {208, 24, 208 + 50, 24 + 14}};
    const int ids[3] = {IDC_GV_INPUT_TEXT, IDOK, IDCANCEL};
    std::string caption;
    std::vector<RECT> actual, mapped;
    Script script({[&]
                   {
                       // input_box hands out no dialog object, so the dialog is found as the
                       // parent of the control that has the focus.
                       HWND dlg = ::GetParent(::GetFocus());
                       char text[64] = {0};
                       ::GetWindowTextA(dlg, text, sizeof text);
                       caption = text;
                       for (int i = 0; i < 3; ++i)
                       {
                           // The dialog manager maps position and size apart.
                           RECT r = {expected[i].left, expected[i].top,
                                     expected[i].right - expected[i].left,
                                     expected[i].bottom - expected[i].top};
                           ::MapDialogRect(dlg, &r);
                           // After the mapping r.right and r.bottom hold a width and a height, so
                           // they are added to the position to get the far corner back. Mapping
                           // the corner itself could differ by a pixel through rounding.
                           mapped.push_back({r.left, r.top, r.left + r.right, r.top + r.bottom});
                           // The control's rectangle comes in screen coordinates. A RECT is laid
                           // out as two POINTs, so its two corners are converted to client
                           // coordinates in place, one after the other.
                           HWND control = ::GetDlgItem(dlg, ids[i]);
                           ::GetWindowRect(control, &r);
                           ::ScreenToClient(dlg, reinterpret_cast<POINT*>(&r.left));
                           ::ScreenToClient(dlg, reinterpret_cast<POINT*>(&r.right));
                           actual.push_back(r);
                       }
                       // Enter follows in a separate step: the next idle call comes after the loop
                       // has worked off the typed characters, so the edit field holds them all by
                       // then.
                       Type("abcdefghij");
                   },
                   [] { Key(VK_RETURN); }});
    // Five bytes with the terminating null leave room for four characters: of "abcdefghij" only
    // "abcd" comes back. The initial "xy" is replaced by the typing, not extended.
    char buffer[5] = "xy";
    EXPECT_EQ(MsgBox::input_box("Name of the ridge", nullptr, buffer, sizeof buffer), 1ul);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(caption, "Name of the ridge");
    // Stops here if the script did not get to run, as the loop below would otherwise index empty
    // vectors.
    ASSERT_EQ(actual.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(actual[i].left, mapped[i].left) << i;
        EXPECT_EQ(actual[i].top, mapped[i].top) << i;
        EXPECT_EQ(actual[i].right, mapped[i].right) << i;
        EXPECT_EQ(actual[i].bottom, mapped[i].bottom) << i;
    }

    // Cancel leaves the value alone.
    GString value("kept");
    // The first script still exists and is still called when idle, but its steps are used up, so
    // only this one acts on the second dialog.
    Script cancel({[] { Type("zzz"); }, [] { Key(VK_ESCAPE); }});
    EXPECT_EQ(MsgBox::InputBox("t", value), 2ul);
    EXPECT_STREQ(value, "kept");
}

TEST(GDialog, ModelessDialogsIgnoreEnterAndEscape)
{
    GDialog dialog;
    ASSERT_TRUE(dialog.Create(unsigned(IDD_TEST_MODAL), nullptr));
    dialog.ShowWindow(SW_SHOW);
    ::SetFocus(::GetDlgItem(dialog, IDC_TEST_EDIT));
    // The keys are only queued here; the pump below gives them to the dialog.
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    guitest::Pump();
    // Both checks are needed. The usual OK and Cancel handling of a dialog ends it by hiding the
    // window, and for a modeless dialog that leaves a window that exists but can't be seen.
    EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));
    // A null pointer is a valid argument to the cast and gives null.
    EXPECT_EQ(g_cast<GDialog>(nullptr), nullptr);
    EXPECT_EQ(dialog.cast_to_(GDialog::gTypeInfo_), &dialog);
}

TEST(GDialog, TemplatesComeFromTheGivenModule)
{
    // The program has no template 10009; our library has.
    GDialog fromUs(g_hGuiModule, unsigned(IDD_GV_INPUT_BOX), nullptr);
    ASSERT_TRUE(fromUs.Create(g_hGuiModule, unsigned(IDD_GV_INPUT_BOX), nullptr));
    EXPECT_NE(::GetDlgItem(fromUs, IDC_GV_INPUT_TEXT), nullptr);
    fromUs.DestroyWindow();
    // Constructing with an unknown template does not fail. DoModal reports it with -1, which
    // differs from both IDOK and IDCANCEL.
    GDialog missing(GetModuleHandleA(nullptr), unsigned(4711), nullptr);
    EXPECT_EQ(missing.DoModal(), -1);
}

// ---- F1 help on dialog controls ---------------------------------------------------------

namespace
{
/// A help file whose page for the test edit is installed, and a viewer that
/// only says yes: a request that fails would show a message box.
struct HelpPages
{
    explicit HelpPages(GWinApp& app)
    {
        app.m_pszHelpFilePath = "/opt/morvane/Morvane.hlp";
        // Pages are looked up as folder, base name of the help file, context number. For
        // Morvane.hlp and context 7 that is "Morvane/7.html" below the help folder.
        std::string folder = guitest::ConfigFolder() + "/control-help";
        std::filesystem::create_directories(folder + "/Morvane");
        // The name is the context in decimal. The temporary stream is closed at the end of the
        // statement, so the page is complete before any request looks for it.
        std::ofstream(folder + "/Morvane/" + std::to_string(kEditHelp) + ".html") << "<p>edit</p>";
        GHelp::SetHelpFolder(folder.c_str());
        GHelp::SetViewer([](const char*) { return true; });
        // Selects the HELP_ commands that ExpectControlHelp compares with; in HTML mode the
        // requests carry HH_ commands and a .chm file instead.
        GHelp::UseHTML(false);
        GHelp::ClearRequests();
    }
    // Viewer, folder and request list belong to GHelp, not to the application object, so they are
    // put back for the tests that follow.
    ~HelpPages()
    {
        GHelp::SetViewer(nullptr);
        GHelp::SetHelpFolder(nullptr);
        GHelp::ClearRequests();
    }
    // The help context of a control is its id added to 0x50000. Both the name of the installed
    // page and the expected requests use this value.
    static constexpr unsigned long kEditHelp = 0x50000 + IDC_TEST_EDIT;
};

/// F1 on `control` with the mouse at `mouse` (screen coordinates).
void F1On(HWND control, POINT mouse)
{
    ::SetFocus(control);
    // The mouse is moved before F1 because the place of the pop-up depends on where it is when the
    // key is handled.
    MrvInjectMouse(WM_MOUSEMOVE, mouse.x, mouse.y, 0);
    Key(VK_F1);
    guitest::Pump();
}

/// Checks that the requests are the pop-up placed at `at` and the control's help.
void ExpectControlHelp(POINT at, unsigned long context)
{
    auto requests = GHelp::Requests();
    // The position has to be the first request, as it applies to the pop-up opened by the second.
    // ASSERT leaves only this helper, not the calling test, but it keeps the accesses below in
    // range.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].command, unsigned(HELP_SETPOPUP_POS));
    // The point travels packed in one value, x in the low word and y in the high word. The casts
    // to WORD let negative coordinates match too: -20 compares as 0xFFEC.
    EXPECT_EQ(LOWORD(requests[0].data), WORD(at.x));
    EXPECT_EQ(HIWORD(requests[0].data), WORD(at.y));
    EXPECT_EQ(requests[1].command, unsigned(HELP_CONTEXTPOPUP));
    EXPECT_EQ(requests[1].data, context);
    EXPECT_STREQ(requests[1].file, "/opt/morvane/Morvane.hlp");
}

class HelpPage : public CPropertyPage
{
public:
    HelpPage() : CPropertyPage(IDD_TEST_PAGE) {}
};
} // namespace

TEST(GDialog, F1OnAControlGivesItsHelpInAPopUpAtTheMouseOrUnderTheControl)
{
    AppWithWindow a;
    // Not expected to be used: a help request that fails would show a box, and the count of 0 at
    // the end proves that none did.
    BoxScript boxes(IDOK);
    HelpPages pages(a.app);
    GDialog dialog;
    ASSERT_TRUE(dialog.Create(unsigned(IDD_TEST_MODAL), nullptr));
    dialog.support_context_help(true);
    dialog.ShowWindow(SW_SHOW);
    HWND edit = ::GetDlgItem(dialog, IDC_TEST_EDIT);
    RECT r;
    ::GetWindowRect(edit, &r);
    // The middle of the control's lower edge. A control from x 100 to 160 with its bottom at 50
    // gives (130, 50).
    const POINT below = {(r.left + r.right) / 2, r.bottom};
    struct Case
    {
        POINT mouse, popup;
    } cases[] = {
        {{r.left, r.top}, {r.left, r.top}},
        {{r.right - 1, r.bottom - 1}, {r.right - 1, r.bottom - 1}},
        {{r.right, r.top}, below}, // the right and bottom edges are outside
        {{r.left + 2, r.bottom}, below},
        {{r.left - 30, r.top - 20}, below},
    };
    for (const Case& c : cases)
    {
        // ExpectControlHelp wants exactly two requests, so those of the previous case must go
        // first.
        GHelp::ClearRequests();
        F1On(edit, c.mouse);
        SCOPED_TRACE(std::to_string(c.mouse.x) + "," + std::to_string(c.mouse.y));
        ExpectControlHelp(c.popup, HelpPages::kEditHelp);
    }
    // Control help is complete in the dialog: no F1 was also passed on to the main window.
    EXPECT_EQ(a.main.helpCommands, 0);
    EXPECT_TRUE(boxes.count() == 0);
}

TEST(GDialog, F1TakesTheStandardWayForMenusIdsBelowOneAndWithoutContextHelp)
{
    AppWithWindow a;
    BoxScript boxes(IDOK);
    HelpPages pages(a.app);
    GDialog dialog;
    ASSERT_TRUE(dialog.Create(unsigned(IDD_TEST_MODAL), nullptr));
    dialog.ShowWindow(SW_SHOW);
    HWND edit = ::GetDlgItem(dialog, IDC_TEST_EDIT);
    // For a child window the menu argument of CreateWindowEx carries the control id, hence the
    // cast.
    auto make = [&](int id)
    {
        return ::CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 40, 60, 12,
                                 dialog, reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
    };
    HWND zero = make(0), minusOne = make(-1);
    // Makes sure that the id comes back as -1 and not as 65535, which would be above zero and
    // would miss the case.
    ASSERT_EQ(::GetDlgCtrlID(minusOne), -1);

    // Context help off: the control is not asked for.
    F1On(edit, POINT{0, 0});
    EXPECT_TRUE(GHelp::Requests().empty());
    EXPECT_EQ(a.main.helpCommands, 1);

    dialog.support_context_help(true);
    for (HWND control : {zero, minusOne})
    {
        F1On(control, POINT{0, 0});
        EXPECT_TRUE(GHelp::Requests().empty());
    }
    // One command from the edit above and one each from the controls with ids 0 and -1, although
    // context help is on by now.
    EXPECT_EQ(a.main.helpCommands, 3);

    // Help on a menu item is not control help either.
    HELPINFO menuItem{sizeof(HELPINFO), HELPINFO_MENUITEM, IDC_TEST_EDIT, nullptr, 0, {0, 0}};
    EXPECT_EQ(dialog.SendMessage(WM_HELP, 0, LPARAM(&menuItem)), TRUE);
    EXPECT_TRUE(GHelp::Requests().empty());
    EXPECT_EQ(a.main.helpCommands, 4);

    // With the question mark in the caption the switch counts as on.
    dialog.support_context_help(false);
    dialog.ModifyStyleEx(0, WS_EX_CONTEXTHELP);
    F1On(edit, POINT{0, 0});
    // Two requests and an unchanged count of 4: the window style alone is enough, even with the
    // switch turned off.
    EXPECT_EQ(GHelp::Requests().size(), 2u);
    EXPECT_EQ(a.main.helpCommands, 4);
    EXPECT_TRUE(boxes.count() == 0);
}

TEST(GPropertySheet, F1OnAControlOfAPageGivesTheControlHelp)
{
    AppWithWindow a;
    BoxScript boxes(IDOK);
    HelpPages pages(a.app);
    // The page is declared before the sheet that holds a pointer to it, so it is destroyed later.
    HelpPage page;
    GPropertySheet sheet("Sheet", nullptr, 0);
    sheet.AddPage(&page);
    // Set on the sheet alone, yet the edit is a child of the page: the switch has to cover the
    // controls on the pages as well.
    sheet.support_context_help(true);
    ASSERT_TRUE(sheet.Create(nullptr));
    HWND edit = ::GetDlgItem(page, IDC_TEST_EDIT);
    ASSERT_NE(edit, nullptr);
    RECT r;
    ::GetWindowRect(edit, &r);
    F1On(edit, POINT{r.left + 1, r.top + 1});
    ExpectControlHelp(POINT{r.left + 1, r.top + 1}, HelpPages::kEditHelp);
    GHelp::ClearRequests();
    F1On(edit, POINT{r.right + 5, r.top});
    ExpectControlHelp(POINT{(r.left + r.right) / 2, r.bottom}, HelpPages::kEditHelp);
    EXPECT_EQ(a.main.helpCommands, 0);

    // Without context help the sheet takes the standard way.
    GHelp::ClearRequests();
    sheet.support_context_help(false);
    // The style must be taken away too, since WS_EX_CONTEXTHELP counts as switched on by itself.
    // The first argument lists what to remove, the second what to add.
    sheet.ModifyStyleEx(WS_EX_CONTEXTHELP, 0);
    F1On(edit, POINT{r.left + 1, r.top + 1});
    EXPECT_TRUE(GHelp::Requests().empty());
    EXPECT_EQ(a.main.helpCommands, 1);
    EXPECT_TRUE(boxes.count() == 0);
    sheet.DestroyWindow();
}

// ---- the application ----------------------------------------------------------------------

namespace
{
// One log written by both the idler and the destructor, so that their order can be compared. It
// lies outside the objects because one of them is gone by the time its entry is read.
std::vector<std::string> gIdleLog;

struct Counter : GIdler
{
    void idle() override
    {
        ++calls;
        gIdleLog.push_back("idler");
    }
    int calls = 0;
};

struct Doomed : GObject
{
    ~Doomed() override { gIdleLog.push_back("destroyed"); }
};
} // namespace

TEST(GWinApp, IdleDestroysSuspendedObjectsThenCallsIdlers)
{
    GWinApp app;
    // InitInstance switches suspended destruction on and ExitInstance switches it off again;
    // between the two, condemned objects wait for idle time.
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(SuspendedDestruction::IsEnabled());
    Counter counter;
    gIdleLog.clear();
    (new Doomed)->condemn();
    // The condemned object is still alive: condemn only hands it over, and the idle call below
    // deletes it.
    EXPECT_TRUE(gIdleLog.empty());
    EXPECT_TRUE(app.OnIdle(0));
    // Suspended objects go first, then the idle objects are called.
    EXPECT_EQ(gIdleLog, (std::vector<std::string>{"destroyed", "idler"}));
    EXPECT_EQ(counter.calls, 1);
    // Count 1 sleeps until input arrives; it has arrived already.
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
    EXPECT_TRUE(app.OnIdle(1));
    // The idlers are called at count 0 but not at count 1.
    EXPECT_EQ(counter.calls, 1);
    // Takes out the WM_USER posted above, which OnIdle only noticed and did not retrieve.
    guitest::Pump();
    app.ExitInstance();
    EXPECT_FALSE(SuspendedDestruction::IsEnabled());
}

TEST(GWinApp, WaitsOnTheMainWindowsThreadServeWhatWorkersSendToIt)
{
    {
        AppWithWindow a;
        ASSERT_TRUE(GTools::IsMainWindowThread());
        // A rendering thread tells the window before it signals: the wait
        // must run the sent message or neither side goes on.
        HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::thread worker(
            [&]
            {
                // SendMessage returns only after the main window's thread has run the handler, so
                // the event can't be set until the wait below serves the message.
                a.main.SendMessage(WM_GV_UPDATE_INFO_LINE, 7, 0);
                SetEvent(done);
            });
        // Serving a sent message does not end the wait: the result stands for the event itself.
        EXPECT_EQ(GTools::WaitForSingleObjectWithInterupt(done), WAIT_OBJECT_0);
        worker.join();
        CloseHandle(done);
        EXPECT_EQ(a.main.notices, std::vector<int>{7});
        std::thread([] { EXPECT_FALSE(GTools::IsMainWindowThread()); }).join();
        a.app.m_pMainWnd = nullptr;
        // The same thread as before, but without a main window it no longer counts as the main
        // window's thread.
        EXPECT_FALSE(GTools::IsMainWindowThread());
    }
    EXPECT_FALSE(GTools::IsMainWindowThread());
}

TEST(GWinApp, LibraryExceptionsAreShownAndTheLoopGoesOn)
{
    AppWithWindow a;
    BoxScript script(IDOK);
    // Two throwing messages, because the second box proves that the loop went on after the first.
    // WM_CLOSE then destroys the window and lets Run return.
    a.main.PostMessage(WM_USER + 1);
    a.main.PostMessage(WM_USER + 1);
    a.main.PostMessage(WM_CLOSE);
    a.app.Run();
    ASSERT_EQ(script.count(), 2u);
    EXPECT_EQ(script.boxes()[0].text, "the library refused");
    EXPECT_EQ(script.boxes()[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
    // Clearing the handle keeps the destructor of AppWithWindow from destroying the window a
    // second time.
    a.main.m_hWnd = nullptr; // gone with WM_CLOSE
}

TEST(GWinApp, RecentFilesAndPreviewPagesLiveInTheRegistryManager)
{
    RegistryManager::get().Initialize("Velmark", "RecentFiles");
    GWinApp app;
    // With a length of 0 no list is made, so code that uses m_pRecentFileList must expect null.
    app.LoadStdProfileSettings(0);
    EXPECT_EQ(app.m_pRecentFileList, nullptr);
    // Written before the next call, because LoadStdProfileSettings is what reads the number of
    // preview pages.
    RegistryManager::get().WriteProfileInt("Settings", "PreviewPages", 2);
    app.LoadStdProfileSettings(4);
    EXPECT_EQ(app.m_nNumPreviewPages, 2u);
    ASSERT_NE(app.m_pRecentFileList, nullptr);

    std::string file = guitest::ConfigFolder() + "/scene.mrv";
    std::ofstream(file) << "x";
    // A path without a file behind it is not taken up, and the stored list stays empty. That is
    // why the scene file is really created above.
    app.AddToRecentFileList((guitest::ConfigFolder() + "/missing.mrv").c_str());
    EXPECT_STREQ(RegistryManager::get().GetProfileString("Recent File List", "File1"), "");
    app.AddToRecentFileList(file.c_str());
    EXPECT_STREQ(RegistryManager::get().GetProfileString("Recent File List", "File1"),
                 file.c_str());

    // A second application object reads the list back, which shows that the entry was stored when
    // it was added and not when the first one ends. "File1" becomes index 0.
    GWinApp next;
    next.LoadStdProfileSettings(4);
    EXPECT_STREQ((*next.m_pRecentFileList)[0], file.c_str());
}

TEST(GWinApp, HelpRequestsGoToTheHelpLayer)
{
    GWinApp app;
    BoxScript script(IDOK);
    app.m_pszHelpFilePath = "/opt/morvane/Morvane.hlp";
    GHelp::ClearRequests();
    std::string folder = guitest::ConfigFolder() + "/help";
    GHelp::SetHelpFolder(folder.c_str());
    std::vector<std::string> opened;
    // The viewer lambda captures nothing and reaches the local vector through this static pointer.
    // The viewer is therefore removed at the end of the test, before `opened` goes.
    static std::vector<std::string>* sink = nullptr;
    sink = &opened;
    GHelp::SetViewer(
        [](const char* page)
        {
            sink->push_back(page);
            return true;
        });

    app.WinHelp(0x50010, HELP_CONTEXT);
    auto requests = GHelp::Requests();
    ASSERT_EQ(requests.size(), 1u);
    // HELP_CONTEXT is passed on as a pop-up request, with the context number unchanged.
    EXPECT_EQ(requests[0].command, unsigned(HELP_CONTEXTPOPUP));
    EXPECT_EQ(requests[0].data, 0x50010ul);
    EXPECT_STREQ(requests[0].file, "/opt/morvane/Morvane.hlp");
    // The request is recorded even though it could not be shown.
    EXPECT_EQ(script.count(), 1u); // no page installed: the failure prompt
    EXPECT_TRUE(opened.empty());

    // With HTML help the file becomes .chm; HELP_KEY has no HTML form.
    GHelp::UseHTML(true);
    app.WinHelp(7, HELP_KEY);
    // Still the one request from before: the key request was dropped without being recorded, and
    // the box count further down shows that it raised no prompt either.
    EXPECT_EQ(GHelp::Requests().size(), 1u);
    std::filesystem::create_directories(folder + "/Morvane");
    std::ofstream(folder + "/Morvane/7.html") << "<p>topic</p>";
    app.WinHelp(7, HELP_CONTEXT);
    requests = GHelp::Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].command, unsigned(HH_HELP_CONTEXT));
    // Only the extension changes. The page is still looked up under the base name "Morvane", so
    // one folder serves both modes.
    EXPECT_STREQ(requests[1].file, "/opt/morvane/Morvane.chm");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], folder + "/Morvane/7.html");
    EXPECT_EQ(script.count(), 1u);
    GHelp::UseHTML(false);
    GHelp::SetViewer(nullptr);
    GHelp::SetHelpFolder(nullptr);
    EXPECT_EQ(GHelpObject(nullptr, 77).GetHelpID(), 77ul);
}

TEST(GWinApp, PluginsAreFoundByMaskInTheFolderTreeAndBrokenOnesLogged)
{
    char self[260] = {0};
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string bin = std::string(self).substr(0, std::string(self).rfind('/'));
    std::string broken = bin + "/GVTESTS/broken.gvt";
    std::ofstream(broken) << "not a library";
    // An interrupted copy: the first 100 KB of a real library.
    std::string cut = bin + "/GVTESTS/cut.gvt";
    {
        std::ifstream in(mrvtest::InProgramFolder("libMRV_GV.so"), std::ios::binary);
        std::vector<char> head(100 * 1024);
        // A short read would fail here, so the cut file has exactly 100 * 1024 bytes.
        ASSERT_TRUE(in.read(head.data(), std::streamsize(head.size())));
        std::ofstream(cut, std::ios::binary).write(head.data(), std::streamsize(head.size()));
    }
    {
        GWinApp app;
        app.load_external_modules("*.gvt", "GVTESTS");
        app.load_external_modules("*.gvt", "NoSuchFolder");
        // Removed before the checks, so a failing ASSERT can't leave the two files behind for
        // other searches.
        std::remove(broken.c_str());
        std::remove(cut.c_str());

        std::vector<std::string> names;
        for (long i = 0; i < app.external_modules().getCount(); ++i)
        {
            std::string path = app.external_modules().at(i)->getPath().c_str();
            names.push_back(path.substr(path.rfind('/') + 1));
        }
        // The list covers both searches, and the first and third entries share a file name, so the
        // name alone can't serve as a key into it.
        EXPECT_EQ(names, (std::vector<std::string>{"gui_test_plugin_a.gvt", "gui_test_plugin_b.gvt",
                                                   "gui_test_plugin_a.gvt"}));
        ASSERT_EQ(app.module_failures().size(), 2u);
        std::vector<std::string> failures{app.module_failures()[0].c_str(),
                                          app.module_failures()[1].c_str()};
        // Both texts start with the path in the same folder, so sorting puts broken.gvt before
        // cut.gvt whatever order the search met them in.
        std::sort(failures.begin(), failures.end());
        EXPECT_NE(failures[0].find("broken.gvt: "), std::string::npos);
        EXPECT_NE(failures[0].find("not an ELF file"), std::string::npos) << failures[0];
        EXPECT_NE(failures[1].find("cut.gvt: "), std::string::npos);
        EXPECT_NE(failures[1].find("cut short"), std::string::npos) << failures[1];
        // The last search: the program folder and the missing subfolder.
        ASSERT_EQ(app.module_folders().size(), 2u);
        EXPECT_NE(std::string(app.module_folders()[1]).find("NoSuchFolder"), std::string::npos);

        // Loading a plug-in is enough to register its classes, which can then be found by name.
        ASSERT_NE(GMetaClass::FindByName("GvTestPluginShape"), nullptr);
        ASSERT_NE(GMetaClass::FindByName("GvTestDeepShape"), nullptr);
        NamesMapper::Reset();
        NamesMapper::InitializeFromMXM(app.external_modules().at(0)->getHandle(), 64500);
        const GMetaClass* shape = GMetaClass::FindByName("GvTestPluginShape");
        EXPECT_STREQ(NamesMapper::user_name_for(shape), "Plug-in Shape");
        EXPECT_STREQ(NamesMapper::category_name_for(shape), NamesMapper::hiddenClassesCategory);
        // The names were read from the plug-in's module, so they are dropped before ExitInstance.
        // `shape` must not be used after the modules are unloaded either.
        NamesMapper::Reset();
        app.ExitInstance();
    }
    EXPECT_EQ(GMetaClass::FindByName("GvTestDeepShape"), nullptr); // unloaded
}

// Each refused plug-in is named with its reason and never loaded here: one
// built against another version of the libraries, a second file of a loaded
// plug-in's name, and one whose loading ends the process (tried in a child).
TEST(GWinApp, PluginsOfAnotherVersionSecondCopiesAndCrashingOnesAreRefused)
{
    GWinApp app;
    app.load_external_modules("*.gvv", "GVVERSIONS");
    std::vector<std::string> loaded;
    for (long i = 0; i < app.external_modules().getCount(); ++i)
        loaded.push_back(app.external_modules().at(i)->getPath().c_str());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].substr(loaded[0].rfind('/')), "/twin.gvv");
    EXPECT_NE(GMetaClass::FindByName("GvTestTwin"), nullptr);
    EXPECT_EQ(GMetaClass::FindByName("GvTestOtherVersion"), nullptr);

    std::map<std::string, std::string> reasons; // by the file's folder and name
    for (const GString& failure : app.module_failures())
    {
        // A failure reads as path, colon and blank, reason. The key keeps the last two parts of
        // the path: ".../deeper/twin.gvv: a plug-in ..." is stored under "deeper/twin.gvv". The
        // folder is needed because two files are called twin.gvv.
        const std::string text = failure.c_str();
        const std::string path = text.substr(0, text.find(": "));
        const size_t name = path.rfind('/'), folder = path.rfind('/', name - 1);
        reasons[path.substr(folder + 1)] = text.substr(text.find(": ") + 2);
    }
    ASSERT_EQ(reasons.size(), 3u) << ::testing::PrintToString(reasons);
    EXPECT_EQ(reasons["GVVERSIONS/other.gvv"],
              std::string("built against version 0.0-other of the libraries, not ") +
                  GWinApp::library_version());
    EXPECT_EQ(reasons["deeper/twin.gvv"], "a plug-in of the same name is loaded from " + loaded[0]);
    EXPECT_NE(reasons["GVVERSIONS/crash.gvv"].find("ended the process"), std::string::npos)
        << reasons["GVVERSIONS/crash.gvv"];
    // Neither file is loaded in this process, so the crash was met in the child alone. The twin is
    // left out because a module of that name is rightly loaded.
    for (const char* name : {"other.gvv", "crash.gvv"})
        EXPECT_EQ(GetModuleHandleA(name), nullptr) << name;
    app.ExitInstance();
}

// A verdict is asked of a child process once per file: a file seen before
// by path, size and time, or touched without a change, is not tried again;
// a changed one is.
TEST(PluginVerdicts, AFileIsTriedOnceUntilItsContentChanges)
{
    mrvtest::ScratchFolder folder("mrv-verdicts-");
    const std::string kept = folder.file("verdicts");
    // A copy beside the original keeps the libraries' folder reachable; its
    // other extension keeps it out of the plug-in search another test runs.
    const std::string original = mrvtest::BesideProgram("GVVERSIONS/twin.gvv");
    std::vector<unsigned char> bytes = mrvtest::ReadBytes(original);
    ASSERT_FALSE(bytes.empty());
    const std::string copy = mrvtest::BesideProgram("GVVERSIONS/twin-copy.trial");
    mrvtest::WriteBytes(copy, bytes);
    // The copy lies beside the program and not in the scratch folder, so it needs its own removal,
    // also when the test ends early.
    struct Removed
    {
        std::string path;
        ~Removed() { std::remove(path.c_str()); }
    } removed{copy};

    PluginVerdicts::Verdict first;
    {
        // The block ends this object's life. The ones made later share nothing with it but the
        // file `kept`.
        PluginVerdicts verdicts(kept);
        first = verdicts.of(copy);
        EXPECT_EQ(verdicts.trials(), 1);
    }
    EXPECT_TRUE(first.loads) << first.text;
    // For a file that loads, the text of the verdict is the library version it reported.
    EXPECT_EQ(first.text, GWinApp::library_version());
    {
        PluginVerdicts verdicts(kept);
        EXPECT_EQ(verdicts.of(copy).text, first.text);
        // Written again with the same bytes: a new time, the same content.
        std::filesystem::last_write_time(copy, std::filesystem::last_write_time(copy) +
                                                   std::chrono::seconds(5));
        EXPECT_EQ(verdicts.of(copy).text, first.text);
        // Counts the trials of this object alone: neither the remembered file nor the one with the
        // new time needed a child process.
        EXPECT_EQ(verdicts.trials(), 0);
    }
    // A damaged verdict file is passed over, not trusted; the verdict of a
    // file gone since is let go when a new one is written.
    mrvtest::WriteText(kept, mrvtest::ReadText(kept) + "garbage\tline\n\t\t\n" +
                                 folder.file("gone.gvv") + "\t10\t20\t30\t1\tv\n");
    // The copy's own line and the well-formed one for gone.gvv are kept; the garbage line and the
    // line of tabs are dropped. A missing file does not matter yet at reading.
    EXPECT_EQ(PluginVerdicts(kept).kept(), 2u);
    // One flipped bit leaves the size as it was, so the change has to be found in the content.
    bytes[bytes.size() / 2] ^= 0x01;
    mrvtest::WriteBytes(copy, bytes);
    PluginVerdicts verdicts(kept);
    verdicts.of(copy);
    EXPECT_EQ(verdicts.trials(), 1);
    // What the verdict on the changed copy says is left open; a fresh reader only has to give the
    // same one.
    EXPECT_EQ(PluginVerdicts(kept).of(copy).text, verdicts.of(copy).text);
    EXPECT_EQ(PluginVerdicts(kept).kept(), 1u);
}

TEST(GWinThread, RunsItsFunctionAndShowsLibraryExceptions)
{
    BoxScript script(IDOK);
    struct Case
    {
        GWinThread::Function fn;
        DWORD code;
    };
    const Case cases[] = {
        {[](void* p) -> unsigned { return *static_cast<unsigned*>(p); }, 5},
        {[](void*) -> unsigned { throw GLibraryException("worker failed"); }, 0xFFFFFFFFu},
    };
    unsigned five = 5;
    for (const Case& c : cases)
    {
        // Started suspended so that m_bAutoDelete can be cleared before the thread runs. Otherwise
        // the object could delete itself while the test still uses the pointer.
        GWinThread* thread = new GWinThread(c.fn, &five, CREATE_SUSPENDED);
        ASSERT_NE(thread->m_hThread, nullptr);
        thread->m_bAutoDelete = FALSE;
        // A timeout of 0 only looks at the event: it is not set while the thread is suspended, and
        // it is set once the thread has run.
        EXPECT_EQ(WaitForSingleObject(thread->startEvent(), 0), DWORD(WAIT_TIMEOUT));
        thread->ResumeThread();
        EXPECT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), DWORD(WAIT_OBJECT_0));
        EXPECT_EQ(WaitForSingleObject(thread->startEvent(), 0), DWORD(WAIT_OBJECT_0));
        DWORD code = 0;
        GetExitCodeThread(thread->m_hThread, &code);
        // An exception that leaves the function ends the thread with 0xFFFFFFFF. The code is read
        // through m_hThread, so the object is deleted only afterwards.
        EXPECT_EQ(code, c.code);
        delete thread;
    }
    // Two threads ran but only the throwing one showed a box.
    ASSERT_EQ(script.count(), 1u);
    EXPECT_EQ(script.boxes()[0].text, "worker failed");
    EXPECT_EQ(script.boxes()[0].caption, "Error");
}
