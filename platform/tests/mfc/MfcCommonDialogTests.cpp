// The colour dialog run from its custom template: the HLS and RGB edits
// follow each other and OK returns the colour typed. The file dialog's
// framework calls and results.
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Initialised before main, and so before a test can create a window, which puts the whole run in
// headless mode.
const bool kCommonDialogHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

TEST(ColorArithmetic, RgbToHlsAndBack)
{
    // Hue, lightness and saturation run up to 240, with red, green and blue a third of the circle
    // apart at 0, 80 and 160. Greys have no hue of their own and are given 160 with saturation 0.
    struct Case
    {
        COLORREF rgb;
        WORD h, l, s;
    } cases[] = {
        {RGB(255, 0, 0), 0, 120, 240},    {RGB(0, 255, 0), 80, 120, 240},
        {RGB(0, 0, 255), 160, 120, 240},  {RGB(255, 255, 255), 160, 240, 0},
        {RGB(0, 0, 0), 160, 0, 0},        {RGB(128, 128, 128), 160, 120, 0},
        {RGB(255, 255, 0), 40, 120, 240}, {RGB(0, 128, 128), 120, 60, 240},
    };
    for (const Case& c : cases)
    {
        WORD h, l, s;
        ColorRGBToHLS(c.rgb, &h, &l, &s);
        EXPECT_EQ(h, c.h) << std::hex << c.rgb;
        EXPECT_EQ(l, c.l) << std::hex << c.rgb;
        EXPECT_EQ(s, c.s) << std::hex << c.rgb;
        COLORREF back = ColorHLSToRGB(h, l, s);
        // The shifts pick red, green and blue, stored from the low byte up. One step of error is
        // allowed because the scales differ: 128 becomes lightness 60, which stands for 127.5 on
        // the way back.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((back >> shift) & 0xFF), int((c.rgb >> shift) & 0xFF), 1)
                << std::hex << c.rgb;
    }
}

// Types into the edits once the dialog is up, then presses OK.
class CTypingColorDialog : public CColorDialog
{
public:
    using CColorDialog::CColorDialog;
    // Control id and text, applied in this order; a later entry sees the edits as the earlier ones
    // left them.
    std::vector<std::pair<int, const char*>> typing;
    std::vector<std::string> seen; // hue, sat, lum, red, green, blue after typing
    // Starts as true so that the check for a hidden button fails if OnInitDialog never ran.
    bool helpVisible = true;

protected:
    // The base class goes first, so the typing changes a dialog already set up. Setting an edit's
    // text notifies the dialog before the call returns, so the other edits can be read right
    // after. OK is posted, not sent, and so is handled only after initialisation has finished.
    BOOL OnInitDialog() override
    {
        BOOL r = CColorDialog::OnInitDialog();
        for (auto [id, text] : typing)
            ::SetDlgItemTextA(m_hWnd, id, text);
        // Relies on the six edit ids being consecutive, from hue to blue, which also fixes the
        // order of the strings in seen.
        for (int id = COLOR_HUE; id <= COLOR_BLUE; ++id)
        {
            char text[16] = {};
            ::GetDlgItemTextA(m_hWnd, id, text, sizeof text);
            seen.push_back(text);
        }
        helpVisible = ::IsWindowVisible(::GetDlgItem(m_hWnd, pshHelp));
        ::PostMessageA(m_hWnd, WM_COMMAND, IDOK, 0);
        return r;
    }
};

TEST(MfcColorDialog, CustomTemplateEditsFollowEachOther)
{
    // Typing red 255 into black moves the hue from 160 to 0 and the lightness to 120. Typing hue
    // 80 into red keeps saturation and lightness and gives green. In the last row the hue reads
    // 160 because white is a grey.
    struct Case
    {
        COLORREF initial;
        std::vector<std::pair<int, const char*>> typing;
        std::vector<std::string> seen;
        COLORREF result;
    } cases[] = {
        {RGB(0, 128, 128), {}, {"120", "240", "60", "0", "128", "128"}, RGB(0, 128, 128)},
        {0, {{COLOR_RED, "255"}}, {"0", "240", "120", "255", "0", "0"}, RGB(255, 0, 0)},
        {RGB(255, 0, 0),
         {{COLOR_HUE, "80"}},
         {"80", "240", "120", "0", "255", "0"},
         RGB(0, 255, 0)},
        {RGB(9, 9, 9),
         {{COLOR_SAT, "0"}, {COLOR_LUM, "240"}},
         {"160", "0", "240", "255", "255", "255"},
         RGB(255, 255, 255)},
    };
    for (const Case& c : cases)
    {
        CTypingColorDialog dlg(c.initial, CC_FULLOPEN | CC_ENABLETEMPLATE);
        // The name is used together with CC_ENABLETEMPLATE; the dialog without a template further
        // down cannot run at all.
        dlg.m_cc.lpTemplateName = "IDD_CHOOSECOLOR";
        dlg.typing = c.typing;
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.seen, c.seen);
        EXPECT_EQ(dlg.GetColor(), c.result);
        EXPECT_FALSE(dlg.helpVisible); // no CC_SHOWHELP
    }
    CColorDialog plain(RGB(1, 2, 3));
    EXPECT_EQ(plain.DoModal(), -1); // no template, no layout
    EXPECT_EQ(plain.GetColor(), RGB(1, 2, 3));

    // With no user the dialog cancels at once and keeps its colour.
    MrvSetUnattended(TRUE);
    // The typing is there to expose a dialog that runs after all: it would change red to 255 and
    // end with IDOK.
    CTypingColorDialog unattended(RGB(4, 5, 6), CC_FULLOPEN | CC_ENABLETEMPLATE);
    unattended.m_cc.lpTemplateName = "IDD_CHOOSECOLOR";
    unattended.typing = {{COLOR_RED, "255"}};
    EXPECT_EQ(unattended.DoModal(), IDCANCEL);
    // The setting is global, and left on it would cancel the file dialogs of the later tests too.
    MrvSetUnattended(FALSE);
    EXPECT_EQ(unattended.GetColor(), RGB(4, 5, 6));
}
} // namespace

// ---- file dialog ------------------------------------------------------------------------

namespace
{
// A private message in the WM_APP range, shared by the scripted dialog and the modal box; each
// handles it in its own WindowProc.
constexpr UINT kStep = WM_APP + 9;

/// Runs its steps once the dialog is up and records the framework's calls.
class CScriptedFileDialog : public CFileDialog
{
public:
    using CFileDialog::CFileDialog;
    // Each step gets the frame, the window that holds the buttons and edits, not the dialog
    // object's own window.
    std::vector<std::function<void(HWND frame)>> steps;
    size_t next = 0;
    std::vector<std::string> calls;
    // How many times OnFileNameOK still turns the choice down.
    int refusals = 0;
    CString pathSeen, folderSeen;

protected:
    // The steps start from a posted message, so the first one runs from the dialog's message loop,
    // when initialisation is over.
    void OnInitDone() override
    {
        calls.push_back("initdone");
        PostMessage(kStep);
    }
    void OnTypeChange() override { calls.push_back("type " + std::to_string(m_ofn.nFilterIndex)); }
    void OnFolderChange() override { calls.push_back("folder"); }
    BOOL OnFileNameOK() override
    {
        calls.push_back("ok?");
        // Read while the dialog is still open; with several calls the last one's values remain.
        pathSeen = GetPathName();
        folderSeen = GetFolderPath();
        // A nonzero result keeps the dialog open. With refusals at 1 the first call returns TRUE
        // and the second, seeing 0, returns FALSE and lets the dialog close.
        return refusals-- > 0;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kStep)
            return CFileDialog::WindowProc(message, wParam, lParam);
        // The object's window is a child of the real dialog, so the commands must go to its
        // parent.
        HWND frame = ::GetParent(m_hWnd);
        if (next < steps.size())
        {
            // The index moves on before the step runs, so a step message arriving during the step
            // cannot repeat it. Once the steps are used up the dialog is cancelled, which keeps a
            // script that never closes it from hanging the test.
            steps[next++](frame);
            PostMessage(kStep);
        }
        else
            ::PostMessageA(frame, WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
};

struct MfcFileDialogTest : ::testing::Test
{
    std::filesystem::path dir;
    void SetUp() override
    {
        // The process id in the name keeps test processes running at the same time out of each
        // other's folder; the removal below clears what an earlier run with the same id may have
        // left.
        dir = std::filesystem::temp_directory_path() /
              ("mrv_mfcfiledlg_" + std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const char* name : {"hill.tga", "lake.tga", "sky.bmp"})
            std::ofstream(dir / name) << name;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

// Sends what a real button click sends its parent. Because it is sent and not posted, the command
// has been handled when Press returns.
void Press(HWND frame, int id)
{
    ::SendMessageA(frame, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(frame, id)));
}

TEST_F(MfcFileDialogTest, TypeChangeRefusalAndSeveralFiles)
{
    // Must outlive the dialog run, since m_ofn keeps only the raw pointer to its characters.
    std::string folder = dir.string();
    CScriptedFileDialog dlg(TRUE, "tga", nullptr,
                            OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_NOCHANGEDIR,
                            "Targa (*.tga)|*.tga|Bitmaps|*.bmp|All files|*.*||");
    dlg.m_ofn.lpstrInitialDir = folder.c_str();
    dlg.refusals = 1;
    dlg.steps = {[](HWND f)
                 {
                     // CB_SETCURSEL does not notify the parent, so the step sends CBN_SELCHANGE
                     // itself. The combo counts from 0 and nFilterIndex from 1: selection 2 is
                     // "type 3", all files, which covers both the .tga and the .bmp name typed
                     // next.
                     HWND combo = ::GetDlgItem(f, cmb1);
                     ::SendMessageA(combo, CB_SETCURSEL, 2, 0);
                     ::SendMessageA(f, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), LPARAM(combo));
                     ::SetDlgItemTextA(f, edt1, "\"lake.tga\" \"sky.bmp\"");
                     Press(f, IDOK); // refused once by OnFileNameOK
                 },
                 [](HWND f) { Press(f, IDOK); }};
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // "folder" comes before the type change because the starting folder is reported as the dialog
    // opens. The two "ok?" are the refused press and the accepted one.
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"initdone", "folder", "type 3", "ok?", "ok?"}));
    EXPECT_EQ(std::string(dlg.folderSeen), folder);
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 3u);
    std::vector<std::string> paths;
    // The position becomes null after the last file, which ends the loop; the paths come in the
    // order they were typed.
    for (POSITION pos = dlg.GetStartPosition(); pos;)
        paths.push_back(std::string(dlg.GetNextPathName(pos)));
    EXPECT_EQ(paths, (std::vector<std::string>{folder + "/lake.tga", folder + "/sky.bmp"}));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(MfcFileDialogTest, SaveCompletesTheNameOrCancelKeepsIt)
{
    std::string folder = dir.string();
    // A name without an extension gets the default "tga", one that has an extension keeps it even
    // if the filter does not match, and a cancelled dialog still reports the name it was given.
    struct Case
    {
        const char* typed;
        bool cancel;
        const char* name; // GetFileName afterwards
    } cases[] = {{"valley", false, "valley.tga"},
                 {"meadow.bmp", false, "meadow.bmp"},
                 {"ignored", true, "start.tga"}};
    for (const Case& c : cases)
    {
        CScriptedFileDialog dlg(FALSE, "tga", "start.tga", OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                                "Targa|*.tga||");
        dlg.m_ofn.lpstrInitialDir = folder.c_str();
        dlg.steps = {[&](HWND f)
                     {
                         ::SetDlgItemTextA(f, edt1, c.typed);
                         Press(f, c.cancel ? IDCANCEL : IDOK);
                     }};
        EXPECT_EQ(dlg.DoModal(), c.cancel ? IDCANCEL : IDOK);
        EXPECT_EQ(std::string(dlg.GetFileName()), c.name);
        if (!c.cancel)
        {
            EXPECT_EQ(std::string(dlg.GetPathName()), folder + "/" + c.name);
            // OnFileNameOK sees the path as typed: "valley" there, "valley.tga" only once the
            // dialog has returned.
            EXPECT_EQ(std::string(dlg.pathSeen), folder + "/" + c.typed);
        }
    }
}

/// A window that runs a modal loop of its own and, inside it, what the test
/// gives it.
class CModalBox : public CWnd
{
public:
    std::function<void()> inside;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kStep)
            return CWnd::WindowProc(message, wParam, lParam);
        // The work runs inside the box's modal loop, so a dialog opened by it nests a second loop.
        // Only after it returns is the outer loop told to end, which lets RunModalLoop return.
        inside();
        EndModalLoop(IDOK);
        return 0;
    }
};

TEST_F(MfcFileDialogTest, AFileBoxOpenedFromAModalBoxBelongsToItAndLeavesItModalAndActive)
{
    // The main window held off by a modal box of its own, as a property
    // dialog holds it while its Insert button opens a file box; the file
    // box given the main window as its parent, once as it stands and once
    // while every window is held off (as the program's file boxes hold
    // them).
    for (const bool holdEveryWindow : {false, true})
    {
        SCOPED_TRACE(holdEveryWindow ? "every window held off" : "the main window held off");
        HWND main = ::CreateWindowExA(0, "#32770", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                      400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(main);
        CModalBox box;
        ASSERT_TRUE(box.CreateEx(0, "#32770", "Options", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40,
                                 200, 150, main, nullptr));
        ::EnableWindow(main, FALSE);
        ::SetActiveWindow(box.m_hWnd);
        // These start with the opposite of what is expected, or null, so the checks fail if the
        // box's work or the dialog's step never runs.
        HWND owner = nullptr;
        bool mainEnabled = true, boxEnabled = false;
        HWND active = nullptr;
        // The parent passed is the disabled main window, yet the owner expected below is the box.
        CScriptedFileDialog dlg(TRUE, "tga", nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                                "Targa|*.tga||", CWnd::FromHandle(main));
        dlg.steps = {[&](HWND f)
                     {
                         // Read before the cancel, while the file dialog's window still exists.
                         owner = ::GetWindow(f, GW_OWNER);
                         Press(f, IDCANCEL);
                     }};
        box.inside = [&]
        {
            // With the box disabled as well, no enabled window is left to point to the right
            // owner; the box must still be found.
            if (holdEveryWindow)
                ::EnableWindow(box.m_hWnd, FALSE);
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
            if (holdEveryWindow)
                ::EnableWindow(box.m_hWnd, TRUE);
            // Recorded before the box's loop ends, so the values show what the file dialog left
            // behind. In the second pass the box is enabled by the call just above, so there the
            // telling values are the owner, the main window and the active window.
            mainEnabled = ::IsWindowEnabled(main);
            boxEnabled = ::IsWindowEnabled(box.m_hWnd);
            active = ::GetActiveWindow();
        };
        // Posted before the loop starts and picked up by it; the box's work therefore runs with
        // the loop already active.
        box.PostMessage(kStep);
        box.RunModalLoop(MLF_NOIDLEMSG);
        EXPECT_EQ(owner, box.m_hWnd);
        EXPECT_FALSE(mainEnabled);
        EXPECT_TRUE(boxEnabled);
        EXPECT_EQ(active, box.m_hWnd);
        box.DestroyWindow();
        ::DestroyWindow(main);
    }
}
} // namespace
