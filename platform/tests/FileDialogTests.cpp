// The file dialog driven through its control ids from its hook: file types,
// multiple selection in the caller's buffer layout, the checks before a name
// is accepted, a child template, the folder buttons and a replaced frame
// procedure.
#include "platform/program/MessageBoxAnswer.h"
#include "platform/tests/WinTestUtil.h"

#include "platform/commdlg.h"
#include "platform/tests/data/WinTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Each test fills an OPENFILENAMEA and a list of steps, then calls the dialog function, which
// blocks in its modal loop. From inside that loop Hook runs the steps one at a time, each started
// by a kStep message posted to the hook's child window. Steps act on the frame through small
// helpers that send messages synchronously, so a result can be read on the next line. The hook
// finds its script through the global gDriver, which the fixture must set before a dialog opens.
// Checks on the buffer and on the recorded notifications follow once the call returns.
constexpr UINT kStep = WM_APP + 7;

using Step = std::function<void(HWND frame, HWND child)>;

/// Runs the steps one posted message after another once the dialog is up,
/// and records the notifications the hook gets.
struct Driver
{
    std::vector<Step> steps;
    // Index of the step to run next; equal to steps.size() once the script is used up.
    size_t next = 0;
    std::vector<std::string> seen;
    std::vector<LRESULT> fileOkAnswers; // one per CDN_FILEOK, then 0
    // The lParam of WM_INITDIALOG, kept so a test can check that the hook was handed the caller's
    // own structure.
    LPARAM initParam = 0;
    // Set when a kStep arrives with no step left, which means the dialog was still open after the
    // script. Tests that expect a step to close the dialog check that it stayed false.
    bool ranOut = false;
};
Driver* gDriver = nullptr;

const char* CodeName(UINT code)
{
    switch (code)
    {
    case CDN_INITDONE:
        return "initdone";
    case CDN_SELCHANGE:
        return "selchange";
    case CDN_FOLDERCHANGE:
        return "folderchange";
    case CDN_TYPECHANGE:
        return "typechange";
    case CDN_FILEOK:
        return "fileok";
    case CDN_HELP:
        return "help";
    default:
        return "other";
    }
}

// Serves as the hook for the dialogs with and without a child template. It dereferences gDriver
// unchecked, so it may run only between SetUp and TearDown.
UINT_PTR CALLBACK Hook(HWND child, UINT message, WPARAM, LPARAM lParam)
{
    Driver& d = *gDriver;
    if (message == WM_INITDIALOG)
    {
        d.initParam = lParam;
        return TRUE;
    }
    if (message == WM_NOTIFY)
    {
        auto* n = reinterpret_cast<OFNOTIFYA*>(lParam);
        // Recorded before the CDN_FILEOK branch below, which counts on the current notification
        // already being in the list.
        d.seen.push_back(CodeName(n->hdr.code));
        if (n->hdr.code == CDN_INITDONE)
            PostMessageA(child, kStep, 0, 0);
        if (n->hdr.code == CDN_FILEOK)
        {
            // The number of "fileok" entries so far, less one, is the index of this answer. With
            // answers {1, 0} the first CDN_FILEOK takes index 0 and is refused, the second takes
            // index 1 and is accepted; a third would be past the end and get 0.
            size_t i = size_t(std::count(d.seen.begin(), d.seen.end(), "fileok")) - 1;
            LRESULT answer = i < d.fileOkAnswers.size() ? d.fileOkAnswers[i] : 0;
            // A dialog procedure returns its real result through DWLP_MSGRESULT, and TRUE tells
            // the dialog manager to use it. A nonzero result keeps the dialog open.
            SetWindowLongPtrA(child, DWLP_MSGRESULT, answer);
            return TRUE;
        }
        return FALSE;
    }
    if (message == kStep)
    {
        if (d.next < d.steps.size())
        {
            // The index moves on before the step is called. The next kStep is posted after the
            // step returns, so messages the step itself posted are queued ahead of the following
            // step.
            d.steps[d.next++](GetParent(child), child);
            PostMessageA(child, kStep, 0, 0);
        }
        else
        {
            // Nothing more to do: never leave a headless modal loop waiting.
            d.ranOut = true;
            // Cancel makes the dialog call return FALSE, so a script that fails to close the
            // dialog ends in a failed check instead of a hang.
            PostMessageA(GetParent(child), WM_COMMAND, IDCANCEL, 0);
        }
        return TRUE;
    }
    return FALSE;
}

// The list view is not a direct child of the frame: lst2 is its container, and the list is the
// child with id 1 inside it.
HWND List(HWND frame)
{
    return GetDlgItem(GetDlgItem(frame, lst2), 1);
}

// Returns the names in display order, so the tests that compare whole lists also check the
// sorting.
std::vector<std::string> Names(HWND frame)
{
    HWND list = List(frame);
    std::vector<std::string> out;
    int n = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
    {
        char text[MAX_PATH] = {};
        // Zeroed, so iSubItem is 0 and the text comes from the first column.
        LVITEMA it{};
        it.pszText = text;
        it.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(i), LPARAM(&it));
        out.push_back(text);
    }
    return out;
}

std::string Text(HWND frame, int id)
{
    char text[1024] = {};
    GetDlgItemTextA(frame, id, text, sizeof text);
    return text;
}

// Sends the command a button click would produce straight to the frame. It returns after the frame
// has handled it, and it passes through whatever window procedure the frame has at that moment.
void Press(HWND frame, int id)
{
    SendMessageA(frame, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(frame, id)));
}

void Type(HWND frame, const char* text)
{
    SetDlgItemTextA(frame, edt1, text);
}

// The index counts from 0 in the combo box, while nFilterIndex counts from 1: index 0 ends up as
// nFilterIndex 1.
void ChooseType(HWND frame, int index)
{
    HWND combo = GetDlgItem(frame, cmb1);
    SendMessageA(combo, CB_SETCURSEL, WPARAM(index), 0);
    // CB_SETCURSEL does not notify the parent, so the selection change has to be sent by hand or
    // the dialog would not relist.
    SendMessageA(frame, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), LPARAM(combo));
}

// Makes the selection exactly the given names: rows not named are deselected too. A name that is
// not in the list is skipped without an error, so a misspelt one shows up only in later checks.
void Select(HWND frame, const std::vector<std::string>& names)
{
    HWND list = List(frame);
    std::vector<std::string> all = Names(frame);
    for (size_t i = 0; i < all.size(); ++i)
    {
        bool on = std::find(names.begin(), names.end(), all[i]) != names.end();
        LVITEMA st{};
        // The mask limits the change to the selected bit and leaves the focus state of the row
        // alone.
        st.stateMask = LVIS_SELECTED;
        st.state = on ? LVIS_SELECTED : 0;
        SendMessageA(list, LVM_SETITEMSTATE, WPARAM(i), LPARAM(&st));
    }
}

std::string FolderOf(HWND frame)
{
    char path[MAX_PATH] = {};
    SendMessageA(frame, CDM_GETFOLDERPATH, sizeof path, LPARAM(path));
    return path;
}

/// Message boxes answered from a list (then OK).
std::vector<int> gBoxAnswers;
// Takes answers from the front, so they are used in the order the boxes appear. An empty list
// gives IDOK, which keeps an unexpected box from blocking; the tests catch such a box by counting.
int NextAnswer(const mrvtest::MessageBoxSeen&)
{
    if (gBoxAnswers.empty())
        return IDOK;
    int a = gBoxAnswers.front();
    gBoxAnswers.erase(gBoxAnswers.begin());
    return a;
}

// Gives every test its own folder of known files and a ready structure. The structure points into
// buffer and initialDir, and gDriver points at driver, so these members must stay in place while a
// dialog runs.
struct FileDialogTest : ::testing::Test
{
    fs::path dir;
    std::string cwd;
    // Owns the characters lpstrInitialDir points to; the temporary from dir.string() would be gone
    // before the dialog opened.
    std::string initialDir;
    Driver driver;
    mrvtest::MessageBoxAnswer boxes{&NextAnswer};
    // The starting text is a marker: finding it again afterwards shows that the dialog wrote
    // nothing.
    char buffer[MAX_PATH] = "untouched";
    OPENFILENAMEA ofn{};

    void SetUp() override
    {
        MrvSetHeadless(TRUE);
        char here[4096] = {};
        GetCurrentDirectoryA(sizeof here, here);
        cwd = here;
        // The process id and the test name in the folder name keep parallel runs and different
        // tests out of each other's files.
        dir = fs::temp_directory_path() /
              ("mrv_filedlg_" + std::to_string(GetCurrentProcessId()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
        // The mix covers a mask that differs in case (c.BMP) and a dot file, which the expected
        // lists leave out. Each file contains its own name.
        for (const char* name : {"a.txt", "b.bmp", "c.BMP", "notes.txt", ".hidden.txt"})
            std::ofstream(dir / name) << name;
        gDriver = &driver;
        gBoxAnswers.clear();
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = sizeof buffer;
        initialDir = dir.string();
        ofn.lpstrInitialDir = initialDir.c_str();
        ofn.lpfnHook = Hook;
        ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_NOCHANGEDIR;
    }
    void TearDown() override
    {
        // Goes back to the starting directory before the folder is deleted, so the process is not
        // left standing in a removed one.
        SetCurrentDirectoryA(cwd.c_str());
        gDriver = nullptr;
        fs::remove_all(dir);
    }
    std::string Dir() const { return dir.string(); }
    // Copies exactly n bytes, embedded nulls included, where a plain string conversion would stop
    // at the first null. The count must not exceed MAX_PATH.
    std::string Buffer(size_t n) { return std::string(buffer, n); }
};

TEST_F(FileDialogTest, TypesAndMasksChooseTheFilesListed)
{
    // Pairs of label and masks, each ended by a null. The literal's own terminator supplies the
    // extra null that closes the list.
    ofn.lpstrFilter = "Text files\0*.txt\0Pictures\0*.bmp;*.dib\0All files\0*.*\0";
    // Counted from 1, so 2 starts the dialog on "Pictures".
    ofn.nFilterIndex = 2;
    std::vector<std::vector<std::string>> lists;
    std::vector<DWORD> indices;
    driver.steps = {[&](HWND f, HWND)
                    {
                        lists.push_back(Names(f));
                        // Read while the dialog is still open: the caller's structure has to
                        // follow the type at once, not only after OK.
                        indices.push_back(ofn.nFilterIndex);
                        EXPECT_EQ(Text(f, cmb1), "Pictures");
                        EXPECT_EQ(FolderOf(f), Dir());
                        MrvPaintPendingWindows();
                        if (HBITMAP shot = MrvCaptureWindow(f))
                        {
                            // For looking at the layout.
                            wintest::WritePng(shot, "/tmp/mrv_filedialog.png");
                            DeleteObject(shot);
                        }
                        ChooseType(f, 0);
                        lists.push_back(Names(f));
                        indices.push_back(ofn.nFilterIndex);
                        ChooseType(f, 2);
                        lists.push_back(Names(f));
                        Type(f, "*.b*");
                        Press(f, IDOK); // a typed mask lists, it does not end the dialog
                        lists.push_back(Names(f));
                        EXPECT_EQ(Text(f, edt1), "*.b*");
                    },
                    [&](HWND f, HWND) { Press(f, IDCANCEL); }};
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_FALSE(driver.ranOut);
    EXPECT_EQ(std::string(buffer), "untouched"); // Cancel leaves the buffer as it was
    ASSERT_EQ(lists.size(), 4u);
    // Folders come first and are listed whatever the mask. "c.BMP" matches "*.bmp", so masks
    // ignore case.
    EXPECT_EQ(lists[0], (std::vector<std::string>{"sub", "b.bmp", "c.BMP"}));
    EXPECT_EQ(lists[1], (std::vector<std::string>{"sub", "a.txt", "notes.txt"}));
    EXPECT_EQ(lists[2], (std::vector<std::string>{"sub", "a.txt", "b.bmp", "c.BMP", "notes.txt"}));
    EXPECT_EQ(lists[3], (std::vector<std::string>{"sub", "b.bmp", "c.BMP"}));
    EXPECT_EQ(indices, (std::vector<DWORD>{2, 1}));
    // Two type changes for the two ChooseType calls. Neither the initial type nor the typed mask
    // reports one, and the mask raises no "fileok" either.
    EXPECT_EQ(driver.seen,
              (std::vector<std::string>{"initdone", "folderchange", "typechange", "typechange"}));
}

// Picks or types several names and compares the buffer byte by byte with the layout expected for
// the flags, from the folder up to the closing nulls.
TEST_F(FileDialogTest, MultipleSelectionFillsTheBufferLayout)
{
    // The expected strings carry an explicit length because they contain nulls.
    // "\0a.txt\0notes.txt\0\0" is 1+5+1+9+1+1 = 18 bytes. With OFN_EXPLORER nulls separate folder
    // and names, without it spaces do, and a single name gives an ordinary full path.
    struct Case
    {
        DWORD flags;
        std::vector<std::string> select; // picked in the list
        const char* typed;               // or typed
        std::string expected;            // after the folder
    } cases[] = {
        {OFN_EXPLORER, {"a.txt", "notes.txt"}, nullptr, std::string("\0a.txt\0notes.txt\0\0", 18)},
        {OFN_EXPLORER,
         {},
         "\"b.bmp\" \"a.txt\" \"c.BMP\"",
         std::string("\0b.bmp\0a.txt\0c.BMP\0\0", 20)},
        {0, {}, "\"b.bmp\" \"a.txt\"", std::string(" b.bmp a.txt\0", 13)},
        {OFN_EXPLORER, {"a.txt"}, nullptr, std::string("/a.txt\0\0", 8)},
    };
    for (const Case& c : cases)
    {
        // Assigning over the member keeps its address, so gDriver stays valid while the steps and
        // recorded notifications of the previous case are dropped.
        driver = Driver{};
        std::strcpy(buffer, "");
        ofn.Flags =
            c.flags | OFN_ENABLEHOOK | OFN_NOCHANGEDIR | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
        std::string edit;
        // Selecting and pressing OK are separate steps, so the edit box is read after the dialog
        // has had a turn of its message loop to fill it from the selection.
        driver.steps = {[&](HWND f, HWND)
                        {
                            if (c.typed)
                                Type(f, c.typed);
                            else
                                Select(f, c.select);
                        },
                        [&](HWND f, HWND)
                        {
                            edit = Text(f, edt1);
                            Press(f, IDOK);
                        }};
        ASSERT_TRUE(GetOpenFileNameA(&ofn)) << CommDlgExtendedError();
        std::string want = Dir() + c.expected;
        EXPECT_EQ(Buffer(want.size()), want);
        // The first name starts one character after the folder, whether that character is a null,
        // a space or a slash.
        EXPECT_EQ(ofn.nFileOffset, Dir().size() + 1);
        // Applies to the case that picks two rows: the edit box must show both names, quoted and
        // in list order.
        if (c.select.size() > 1)
        {
            EXPECT_EQ(edit, "\"a.txt\" \"notes.txt\"");
        }
        EXPECT_EQ(boxes.count(), 0u);
    }
}

// Runs a table of names through the save and open dialogs. Each row gives the answers for the
// message boxes and says whether the name is accepted or the dialog stays open.
TEST_F(FileDialogTest, NamesAreCheckedBeforeTheyAreAccepted)
{
    // In the row with "notes" and the default extension "txt", the overwrite question appears only
    // because the name became notes.txt, which exists. In the same way "b" with "bmp" passes the
    // must-exist check as b.bmp.
    struct Case
    {
        bool save;
        DWORD flags;
        const char* defExt;
        const char* typed;
        std::vector<int> answers; // to the boxes, in order
        int boxes;                // boxes shown
        const char* result;       // name in the folder, null: still open (then cancelled)
    } cases[] = {
        {true, OFN_OVERWRITEPROMPT, nullptr, "a.txt", {IDNO}, 1, nullptr},
        {true, OFN_OVERWRITEPROMPT, nullptr, "a.txt", {IDYES}, 1, "a.txt"},
        {true, OFN_OVERWRITEPROMPT, nullptr, "new.txt", {}, 0, "new.txt"},
        {true, 0, nullptr, "a.txt", {}, 0, "a.txt"},
        {true, OFN_OVERWRITEPROMPT, "txt", "notes", {IDNO}, 1, nullptr},
        {true, 0, "txt", "fresh", {}, 0, "fresh.txt"},
        {false, OFN_FILEMUSTEXIST, nullptr, "missing.txt", {IDOK}, 1, nullptr},
        {false, OFN_FILEMUSTEXIST, "bmp", "b", {}, 0, "b.bmp"},
        {false, OFN_CREATEPROMPT, nullptr, "missing.txt", {IDYES}, 1, "missing.txt"},
        {false, 0, nullptr, "nowhere/x.txt", {IDOK}, 1, nullptr},
        {false, OFN_NOVALIDATE, nullptr, "nowhere/x.txt", {}, 0, "nowhere/x.txt"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        driver = Driver{};
        std::strcpy(buffer, "untouched");
        gBoxAnswers = c.answers;
        boxes.clear();
        ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_NOCHANGEDIR | c.flags;
        ofn.lpstrDefExt = c.defExt;
        // Set by the second step, which gets to run only if OK in the first step did not close the
        // dialog.
        bool stillOpen = false;
        driver.steps = {[&](HWND f, HWND)
                        {
                            Type(f, c.typed);
                            Press(f, IDOK);
                        },
                        [&](HWND f, HWND)
                        {
                            stillOpen = true;
                            Press(f, IDCANCEL);
                        }};
        BOOL ok = c.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
        // Catches both a missing question and an extra one that NextAnswer would have answered
        // with OK.
        EXPECT_EQ(int(boxes.count()), c.boxes);
        if (c.result)
        {
            EXPECT_TRUE(ok);
            EXPECT_FALSE(stillOpen);
            EXPECT_EQ(std::string(buffer), Dir() + "/" + c.result);
        }
        else
        {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(stillOpen);
            // Neither the refused name nor the cancel after it may write to the caller's buffer.
            EXPECT_EQ(std::string(buffer), "untouched");
        }
    }
}

TEST_F(FileDialogTest, TooSmallBufferIsReportedWithTheSizeNeeded)
{
    // Eight bytes cannot hold the folder path, let alone the file name, so accepting any file must
    // fail.
    char small[8] = "keep";
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    driver.steps = {[&](HWND f, HWND)
                    {
                        Type(f, "notes.txt");
                        Press(f, IDOK);
                    }};
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    // Folder, separator with name, and terminator: a folder path of 40 characters would need 40 +
    // 10 + 1 = 51.
    size_t need = Dir().size() + std::strlen("/notes.txt") + 1;
    // The size comes back in the first two bytes of the buffer, low byte first, in place of the
    // old text.
    EXPECT_EQ(size_t(BYTE(small[0]) | (BYTE(small[1]) << 8)), need);
    EXPECT_FALSE(driver.ranOut);

    // A dialog that cannot start reports why.
    OPENFILENAMEA bad = ofn;
    bad.lpstrFile = buffer;
    bad.nMaxFile = sizeof buffer;
    // No hook flag here: the call is expected to fail before there is a dialog to drive.
    bad.Flags = OFN_EXPLORER | OFN_ENABLETEMPLATE;
    bad.hInstance = GetModuleHandle(nullptr);
    bad.lpTemplateName = "NO_SUCH_TEMPLATE";
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_FINDRESFAILURE));
    // The missing template is still set, so getting CDERR_STRUCTSIZE shows that the structure size
    // is checked first.
    bad.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

TEST_F(FileDialogTest, ChildTemplateSitsBelowAndMayRefuseTheName)
{
    ofn.Flags |= OFN_ENABLETEMPLATE | OFN_HIDEREADONLY;
    ofn.hInstance = GetModuleHandle(nullptr);
    ofn.lpTemplateName = MAKEINTRESOURCE(IDD_FILE_CHILD);
    // The hook refuses the first OK and lets the second through.
    driver.fileOkAnswers = {1, 0};
    RECT childRect{}, frameClient{}, okRect{};
    bool childIsChild = false, checkFound = false, readOnlyHidden = false;
    std::string afterRefusal;
    driver.steps = {[&](HWND f, HWND child)
                    {
                        childIsChild =
                            GetParent(child) == f && (GetWindowLongA(child, GWL_STYLE) & WS_CHILD);
                        checkFound = GetDlgItem(child, IDC_PREVIEW) != nullptr;
                        readOnlyHidden = !IsWindowVisible(GetDlgItem(f, chx1));
                        GetWindowRect(child, &childRect);
                        // Converts from screen to the frame's client coordinates. The count of 2
                        // treats the rectangle as its two corner points.
                        MapWindowPoints(nullptr, f, reinterpret_cast<POINT*>(&childRect), 2);
                        GetClientRect(f, &frameClient);
                        // The rectangle kept in okRect is that of the pshHelp button; the child's
                        // top edge is compared with its bottom.
                        GetWindowRect(GetDlgItem(f, pshHelp), &okRect);
                        MapWindowPoints(nullptr, f, reinterpret_cast<POINT*>(&okRect), 2);
                        SendMessageA(f, CDM_SETCONTROLTEXT, IDOK, LPARAM("&Take"));
                        Type(f, "a.txt");
                        Press(f, IDOK); // refused by the hook
                    },
                    [&](HWND f, HWND)
                    {
                        // Taken between the two presses, to show that a refused name has not
                        // reached the caller's buffer.
                        afterRefusal = buffer;
                        EXPECT_EQ(Text(f, IDOK), "&Take");
                        Press(f, IDOK);
                    }};
    ASSERT_TRUE(GetOpenFileNameA(&ofn)) << CommDlgExtendedError();
    EXPECT_EQ(driver.initParam, LPARAM(&ofn));
    EXPECT_TRUE(childIsChild);
    EXPECT_TRUE(checkFound);
    EXPECT_TRUE(readOnlyHidden);
    // Below the standard controls, the frame grown by the child's height.
    EXPECT_GT(childRect.top, okRect.bottom);
    EXPECT_EQ(childRect.left, 0);
    EXPECT_EQ(childRect.bottom, frameClient.bottom);
    EXPECT_EQ(afterRefusal, "untouched");
    EXPECT_EQ(std::string(buffer), Dir() + "/a.txt");
    EXPECT_EQ(ofn.nFileOffset, Dir().size() + 1);
    // nFileExtension is the index of the first character after the dot.
    EXPECT_EQ(std::string(buffer + ofn.nFileExtension), "txt");
    EXPECT_EQ(driver.seen,
              (std::vector<std::string>{"initdone", "folderchange", "fileok", "fileok"}));
}

// The procedure the frame had before the first step replaced it; it must be stored before
// ReplacedFrameProc can pass messages on.
WNDPROC gOldFrameProc = nullptr;
std::vector<HWND> gFocusAtOk;
// Moves the focus to the file name box before the dialog sees OK, and records where the focus
// went. Everything is then passed on, so the dialog must still work with its frame procedure
// replaced from outside.
LRESULT CALLBACK ReplacedFrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_COMMAND && LOWORD(wp) == IDOK)
    {
        SetFocus(GetDlgItem(h, edt1));
        gFocusAtOk.push_back(GetFocus());
    }
    // The old procedure must go through CallWindowProcA, because the value SetWindowLongPtrA
    // returned may be a handle and not a callable address.
    return CallWindowProcA(gOldFrameProc, h, m, wp, lp);
}

TEST_F(FileDialogTest, FolderButtonsNewFolderAndAReplacedFrameProcedure)
{
    gFocusAtOk.clear();
    std::vector<std::string> afterNew, inSub;
    std::string folderInSub, folderUp;
    HWND editOfLabel = nullptr;
    driver.steps = {[&](HWND f, HWND)
                    {
                        gOldFrameProc = reinterpret_cast<WNDPROC>(
                            SetWindowLongPtrA(f, GWLP_WNDPROC, LONG_PTR(&ReplacedFrameProc)));
                        // By the time this returns, the folder is in the list and its label is
                        // open for editing.
                        Press(f, FCIDM_TB_NEWFOLDER);
                        afterNew = Names(f);
                        editOfLabel = HWND(SendMessageA(List(f), LVM_GETEDITCONTROL, 0, 0));
                        // A failed ASSERT leaves only this lambda, so the remaining steps would
                        // still run.
                        ASSERT_NE(editOfLabel, nullptr);
                        SetWindowTextA(editOfLabel, "Renders");
                        // Enter ends the label edit and renames the new folder on disk from "New
                        // Folder" to "Renders".
                        SendMessageA(editOfLabel, WM_KEYDOWN, VK_RETURN, 0);
                    },
                    [&](HWND f, HWND)
                    {
                        Type(f, "sub");
                        Press(f, IDOK); // a folder's name opens it
                        folderInSub = FolderOf(f);
                        inSub = Names(f);
                        Press(f, FCIDM_TB_UPFOLDER);
                        folderUp = FolderOf(f);
                        Select(f, {"notes.txt"});
                    },
                    [&](HWND f, HWND)
                    {
                        // Puts the focus on the list, so the replaced procedure really has to move
                        // it when OK arrives.
                        SetFocus(List(f));
                        Press(f, IDOK);
                    }};
    ASSERT_TRUE(GetOpenFileNameA(&ofn)) << CommDlgExtendedError();
    EXPECT_EQ(std::string(buffer), Dir() + "/notes.txt");
    EXPECT_EQ(afterNew, (std::vector<std::string>{"New Folder", "sub", "a.txt", "b.bmp", "c.BMP",
                                                  "notes.txt"}));
    EXPECT_TRUE(fs::is_directory(dir / "Renders"));
    EXPECT_FALSE(fs::exists(dir / "New Folder"));
    EXPECT_EQ(folderInSub, Dir() + "/sub");
    EXPECT_TRUE(inSub.empty());
    EXPECT_EQ(folderUp, Dir());
    // One for opening "sub" and one for the final OK. The Enter that ended the label edit must not
    // reach the frame as an OK.
    ASSERT_EQ(gFocusAtOk.size(), 2u);
    // The starting folder, the step into "sub" and the step back up.
    EXPECT_EQ(std::count(driver.seen.begin(), driver.seen.end(), "folderchange"), 3);
    EXPECT_EQ(std::count(driver.seen.begin(), driver.seen.end(), "selchange"), 2);
}
} // namespace
