// The shell, templates and MDI: dropped files and DDE opening documents by
// the template of their extension, the MDI frame's menu following the
// active child with the list of children, an MDI client that draws its own
// border, a child kept at the bottom, children's placement and icons.
#include "platform/dde.h"
#include "platform/dlgs.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/TestSupport.h"
#include "platform/tests/mfc/data/MfcShell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The initialiser runs while the program's globals are set up, so headless mode is on before a
// test body can create its first window. The constant exists to carry that call.
const bool kShellHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

// Drains the thread's queue and returns as soon as it is empty, without waiting. The null window
// filter takes messages for all of the thread's windows, so work that was posted, such as a drop
// or a DDE command, has been carried out when this returns.
void PumpShell()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

class CShellDoc : public CDocument
{
    DECLARE_DYNCREATE(CShellDoc)
public:
    // One method serves both directions, and the whole file is this one integer. COldDoc inherits
    // it, which is why files written through a CShellDoc can be read back by either template.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
    int value = 0;
};
IMPLEMENT_DYNCREATE(CShellDoc, CDocument)

class COldDoc : public CShellDoc
{
    // Nothing but the runtime class differs from the base. It gives the second template a document
    // class of its own, while a cast to CShellDoc still works for documents of both.
    DECLARE_DYNCREATE(COldDoc)
};
IMPLEMENT_DYNCREATE(COldDoc, CShellDoc)

class CShellView : public CView
{
    DECLARE_DYNCREATE(CShellView)
public:
    // CView leaves OnDraw pure virtual, so an empty body is needed before the template can create
    // the view.
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CShellView, CView)

class CShellChild : public CMDIChildWnd
{
    DECLARE_DYNCREATE(CShellChild)
};
IMPLEMENT_DYNCREATE(CShellChild, CMDIChildWnd)

/// A frame that will not leave the bottom of the z-order.
class CBottomChild : public CMDIChildWnd
{
    DECLARE_DYNCREATE(CBottomChild)
    DECLARE_MESSAGE_MAP()
public:
    // Runs before the new position takes effect, so editing the structure changes the outcome.
    // Adding SWP_NOZORDER drops just the reordering: a call with HWND_TOP and the rectangle 5, 6,
    // 300, 200 still moves and sizes the window. The flag has to be set before the base class sees
    // the structure.
    void OnWindowPosChanging(WINDOWPOS* pos)
    {
        if (pos->hwndInsertAfter != HWND_BOTTOM)
            pos->flags |= SWP_NOZORDER;
        CMDIChildWnd::OnWindowPosChanging(pos);
    }
};
IMPLEMENT_DYNCREATE(CBottomChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CBottomChild, CMDIChildWnd)
ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

/// A folder of its own for the files of one test.
struct TempDir
{
    /// A document file holding `value`.
    std::string Write(const char* name, int value)
    {
        std::string f = path + "/" + name;
        CShellDoc doc;
        doc.value = value;
        // A failed save is reported but does not stop the test, so the caller still receives the
        // path.
        EXPECT_TRUE(doc.OnSaveDocument(f.c_str()));
        return f;
    }
    mrvtest::ScratchFolder scratch{"mrvshell"};
    // Initialised from `scratch`, so it has to stay declared after it: members are built in the
    // order of their declaration.
    const std::string path = scratch.path();
};

/// An application with an MDI main frame and two templates: old scenes
/// (only opened; first) and scenes.
struct ShellApp
{
    ShellApp() : app("ShellTest")
    {
        main = new CMDIFrameWnd;
        EXPECT_TRUE(main->LoadFrame(IDR_SHELL_MAIN, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        main->MoveWindow(20, 20, 640, 480);
        // The handle is kept apart from the object because the frame deletes itself when its
        // window is destroyed. After that `main` dangles, and only the handle can still be asked
        // whether the window exists.
        mainWnd = main->m_hWnd;
        app.m_pMainWnd = main;
        old = new CMultiDocTemplate(IDR_SHELL_OLD, RUNTIME_CLASS(COldDoc),
                                    RUNTIME_CLASS(CShellChild), RUNTIME_CLASS(CShellView));
        scene = new CMultiDocTemplate(IDR_SHELL_SCENE, RUNTIME_CLASS(CShellDoc),
                                      RUNTIME_CLASS(CShellChild), RUNTIME_CLASS(CShellView));
        // The order of adding matters. Where both templates rate a file equally, as with a .txt
        // file, the first one added opens it.
        app.AddDocTemplate(old);
        app.AddDocTemplate(scene);
    }
    ~ShellApp()
    {
        // The frame object goes with its window.
        if (::IsWindow(mainWnd))
            main->DestroyWindow();
        // The application object outlives the window here, so it must not keep a pointer to a
        // frame that has been deleted.
        app.m_pMainWnd = nullptr;
        // The main window's end asked the thread to quit: not the next test's.
        MSG m;
        while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
    }
    HWND mainHwnd() const { return mainWnd; }
    // Gives the whole window rectangle of the MDI client in screen coordinates, any border
    // included, and not its client area. The border test relies on this: the rectangle stays the
    // same while the border's width changes.
    CRect ClientOnScreen() const
    {
        CRect r;
        ::GetWindowRect(main->m_hWndMDIClient, &r);
        return r;
    }
    // Declared first, so the application exists before the constructor body makes the frame and
    // templates, and it is destroyed after the destructor body has taken the window down.
    CWinApp app;
    CMDIFrameWnd* main = nullptr;
    HWND mainWnd = nullptr;
    CMultiDocTemplate* old = nullptr;
    CMultiDocTemplate* scene = nullptr;
};

// Goes by the document's first view, so with two frames on one document it returns the frame of
// the first. A null document, or one without views, gives null.
CFrameWnd* FrameOf(CDocument* doc)
{
    return doc && !doc->Views().empty() ? doc->Views().front()->GetParentFrame() : nullptr;
}

std::string MenuText(HMENU menu, int position)
{
    // The empty start value is what the caller gets if the item can't be read. The buffer's size
    // is passed in `cch`, so a longer text is cut to fit.
    char text[128] = "";
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text;
    GetMenuItemInfoA(menu, UINT(position), TRUE, &info);
    return text;
}

/// The texts of the items of a menu, "-" for separators, "*" before checked ones.
std::vector<std::string> Items(HMENU menu)
{
    std::vector<std::string> items;
    // GetMenuItemCount returns -1 for an invalid menu, in which case the loop does not run and the
    // list is empty.
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i)
    {
        UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR)
            items.push_back("-");
        else
            items.push_back(std::string(state & MF_CHECKED ? "*" : "") + MenuText(menu, i));
    }
    return items;
}

// ---- templates ------------------------------------------------------------------------------

TEST(MfcShell, TemplatesTellTheirStringsAndMatchFilesByExtension)
{
    ShellApp s;
    struct Part
    {
        CDocTemplate::DocStringIndex index;
        BOOL found;
        const char* text;
    } parts[] = {
        {CDocTemplate::windowTitle, FALSE, ""},
        {CDocTemplate::docName, TRUE, "Scene"},
        {CDocTemplate::fileNewName, TRUE, "Scene"},
        {CDocTemplate::filterName, TRUE, "Scene files (*.scn)"},
        {CDocTemplate::filterExt, TRUE, ".scn"},
        {CDocTemplate::regFileTypeId, TRUE, "Shell.Scene"},
        {CDocTemplate::regFileTypeName, TRUE, "Shell Scene"},
    };
    for (const Part& p : parts)
    {
        // Filled beforehand, so the windowTitle row proves that a lookup returning FALSE also
        // clears the string rather than leaving the old text in it.
        CString text = "stale";
        EXPECT_EQ(p.found, s.scene->GetDocString(text, p.index)) << p.index;
        EXPECT_EQ(CString(p.text), text) << p.index;
    }
    CString text;
    // Having no fileNewName is what marks this template as one that only opens files; File New
    // passes over it for that reason.
    EXPECT_FALSE(s.old->GetDocString(text, CDocTemplate::fileNewName));
    EXPECT_FALSE(s.old->GetDocString(text, CDocTemplate::regFileTypeName));

    // The rows fix the rules of matching: case is ignored, a filter may list several extensions
    // (.old and .ol1), only the last extension counts (a.scn.txt is no scene), and a name without
    // a dot has none. A file of another extension is still a possible foreign attempt, while an
    // empty path is not attempted at all.
    struct Match
    {
        const char* path;
        CDocTemplate::Confidence scene, old;
    } matches[] = {
        {"/x/a.scn", CDocTemplate::yesAttemptNative, CDocTemplate::yesAttemptForeign},
        {"/x/A.SCN", CDocTemplate::yesAttemptNative, CDocTemplate::yesAttemptForeign},
        {"/x/b.old", CDocTemplate::yesAttemptForeign, CDocTemplate::yesAttemptNative},
        {"/x/b.ol1", CDocTemplate::yesAttemptForeign, CDocTemplate::yesAttemptNative},
        {"/x/scn", CDocTemplate::yesAttemptForeign, CDocTemplate::yesAttemptForeign},
        {"/x/a.scn.txt", CDocTemplate::yesAttemptForeign, CDocTemplate::yesAttemptForeign},
        {"", CDocTemplate::noAttempt, CDocTemplate::noAttempt},
    };
    for (const Match& m : matches)
    {
        // A non-null marker that is only compared and not dereferenced. It shows that MatchDocType
        // writes null itself when none of its documents has the path open.
        CDocument* doc = reinterpret_cast<CDocument*>(1);
        EXPECT_EQ(m.scene, s.scene->MatchDocType(m.path, doc)) << m.path;
        EXPECT_EQ(nullptr, doc);
        EXPECT_EQ(m.old, s.old->MatchDocType(m.path, doc)) << m.path;
    }

    // The server's menus and keys come from their resources; a missing one
    // stays null.
    s.scene->SetServerInfo(IDR_SHELL_EMBED, IDR_SHELL_INPLACE, RUNTIME_CLASS(CShellChild));
    ASSERT_TRUE(s.scene->m_hMenuEmbedding);
    EXPECT_EQ(ID_SHELL_EMBED_CMD, GetMenuItemID(GetSubMenu(s.scene->m_hMenuEmbedding, 0), 0));
    EXPECT_TRUE(s.scene->m_hAccelEmbedding);
    EXPECT_EQ(nullptr, s.scene->m_hMenuInPlaceServer);
    EXPECT_EQ(RUNTIME_CLASS(CShellChild), s.scene->m_pOleFrameClass);
    EXPECT_TRUE(COleObjectFactory::RegisterAll());
}

TEST(MfcShell, FilesOpenThroughTheTemplateOfTheirExtensionByTheirFullPath)
{
    TempDir dir;
    ShellApp s;
    std::string scn = dir.Write("a.scn", 1);
    std::string old = dir.Write("b.OLD", 2);
    std::string other = dir.Write("c.txt", 3);
    dir.Write("d.scn", 4);

    struct Case
    {
        std::string path;
        CMultiDocTemplate* docTemplate;
        int value;
    } cases[] = {{scn, s.scene, 1}, {old, s.old, 2}, {other, s.old, 3}};
    // The third file, c.txt, has neither template's extension. Both rate it as a foreign attempt,
    // so it goes to the old scenes' template, which was added first.
    for (const Case& c : cases)
    {
        CDocument* doc = s.app.OpenDocumentFile(c.path.c_str());
        ASSERT_TRUE(doc) << c.path;
        EXPECT_EQ(c.docTemplate, doc->GetDocTemplate()) << c.path;
        EXPECT_EQ(c.value, static_cast<CShellDoc*>(doc)->value);
        EXPECT_EQ(CString(c.path.c_str()), doc->GetPathName());
    }
    // A relative name is made full; the same file by another name is the
    // document already open.
    char cwd[4096];
    // The working directory belongs to the whole process. It is put back before the results are
    // checked, so a failed open can't leave later tests in the scratch folder.
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, chdir(dir.path.c_str()));
    // This test makes no folder named sub, so the path has to be shortened as text:
    // "./sub/../d.scn" becomes d.scn in the scratch folder.
    CDocument* d = s.app.OpenDocumentFile("./sub/../d.scn");
    CDocument* again = s.app.OpenDocumentFile("d.scn");
    ASSERT_EQ(0, chdir(cwd));
    ASSERT_TRUE(d);
    EXPECT_EQ(CString((dir.path + "/d.scn").c_str()), d->GetPathName());
    EXPECT_EQ(d, again);
    // These are a.scn and d.scn. The second open of d.scn added nothing.
    EXPECT_EQ(2u, s.scene->Documents().size());

    // File names differ by case: another file, another document.
    std::string upper = dir.Write("A.scn", 5);
    CDocument* u = s.app.OpenDocumentFile(upper.c_str());
    ASSERT_TRUE(u);
    // Opening a.scn again returns the document that is already open, so the count below goes from
    // 2 to 3 with A.scn and no further. The check needs a file system that tells names apart by
    // case.
    EXPECT_NE(u, s.app.OpenDocumentFile(scn.c_str()));
    EXPECT_EQ(5, static_cast<CShellDoc*>(u)->value);
    EXPECT_EQ(3u, s.scene->Documents().size());

    // File New skips the template that only opens files.
    size_t olds = s.old->Documents().size();
    // Only the scene template has a name for File New, so there is nothing to choose between and
    // the document is made without a dialog.
    s.app.OnFileNew();
    EXPECT_EQ(olds, s.old->Documents().size());
    EXPECT_EQ(4u, s.scene->Documents().size());
}

/// What the file dialog offered, and the name to answer it with (none: Cancel).
struct DialogScript
{
    std::vector<std::string> filters;
    std::string answer;
};
// Global because a timer callback is given no argument of the test's own. The callback appends to
// `filters`, so the whole script has to be replaced before another dialog is shown.
DialogScript gDialog;

// Runs from the dialog's own message loop while the test is blocked in the call that opened it.
// Until the active window has the filter combo box the dialog isn't ready, so the callback returns
// and lets the timer fire again. Once the box is found, the timer is stopped, so the dialog is
// answered a single time.
void CALLBACK AnswerFileDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND frame = GetActiveWindow();
    HWND combo = GetDlgItem(frame, cmb1);
    if (!combo)
        return;
    KillTimer(nullptr, id);
    for (LRESULT i = 0, n = SendMessageA(combo, CB_GETCOUNT, 0, 0); i < n; ++i)
    {
        char text[128] = "";
        SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        gDialog.filters.push_back(text);
    }
    if (!gDialog.answer.empty())
        SetDlgItemTextA(frame, edt1, gDialog.answer.c_str());
    int button = gDialog.answer.empty() ? IDCANCEL : IDOK;
    // Posted rather than sent, so this callback has returned before the dialog handles the button
    // and starts to close.
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 LPARAM(GetDlgItem(frame, button)));
}

TEST(MfcShell, TheFileDialogOffersTheTemplatesFilters)
{
    TempDir dir;
    ShellApp s;
    std::string pick = dir.Write("pick.scn", 9);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, chdir(dir.path.c_str()));

    // Every template's filter, then all files.
    gDialog = {};
    // The timer has to be started first: DoPromptFileName does not return until the dialog is
    // closed, and only the callback closes it.
    SetTimer(nullptr, 0, 10, AnswerFileDialog);
    CString name;
    EXPECT_FALSE(s.app.m_pDocManager->DoPromptFileName(name, AFX_IDS_OPENFILE, 0, TRUE, nullptr));
    EXPECT_EQ((std::vector<std::string>{"Old scene files (*.old;*.ol1)", "Scene files (*.scn)",
                                        "All Files (*.*)"}),
              gDialog.filters);

    // One template's, whose extension completes a name typed without one.
    gDialog = {{}, "pick"};
    SetTimer(nullptr, 0, 10, AnswerFileDialog);
    EXPECT_TRUE(s.app.m_pDocManager->DoPromptFileName(name, AFX_IDS_OPENFILE, 0, TRUE, s.scene));
    EXPECT_EQ((std::vector<std::string>{"Scene files (*.scn)", "All Files (*.*)"}),
              gDialog.filters);
    EXPECT_EQ(CString(pick.c_str()), name);
    ASSERT_EQ(0, chdir(cwd));
}

// ---- the shell ------------------------------------------------------------------------------

TEST(MfcShell, FilesDroppedOnTheFrameAreOpened)
{
    TempDir dir;
    ShellApp s;
    std::string scn = dir.Write("drop.scn", 7);
    std::string old = dir.Write("drop.old", 8);
    const char* paths[] = {scn.c_str(), old.c_str()};

    CRect client = s.ClientOnScreen();
    // Not yet accepting files: nothing is posted.
    EXPECT_FALSE(MrvInjectDropFiles(client.CenterPoint().x, client.CenterPoint().y, paths, 2));
    s.main->DragAcceptFiles();
    EXPECT_TRUE(GetWindowLongA(s.main->m_hWnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // Dropped on the MDI client, the frame (its nearest accepting parent) takes them.
    EXPECT_TRUE(MrvInjectDropFiles(client.CenterPoint().x, client.CenterPoint().y, paths, 2));
    // A successful injection only queues the drop; the files are opened while the queue is
    // drained.
    PumpShell();
    ASSERT_EQ(1u, s.scene->Documents().size());
    ASSERT_EQ(1u, s.old->Documents().size());
    EXPECT_EQ(7, static_cast<CShellDoc*>(s.scene->Documents().front())->value);
    EXPECT_EQ(CString(old.c_str()), s.old->Documents().front()->GetPathName());
    // The files are opened in the order of the list, so the last one, drop.old, ends up active.
    EXPECT_EQ(FrameOf(s.old->Documents().front()), s.main->MDIGetActive());

    // Dropped again on the first document's view: that document comes to the front.
    CFrameWnd* first = FrameOf(s.scene->Documents().front());
    CRect view;
    first->GetActiveView()->GetWindowRect(&view);
    s.main->MDIActivate(first);
    CRect top;
    FrameOf(s.old->Documents().front())->GetWindowRect(&top);
    // The other child is made active again, so that the change of active child after the drop can
    // only come from the drop.
    s.main->MDIActivate(FrameOf(s.old->Documents().front()));
    EXPECT_TRUE(MrvInjectDropFiles(view.left + 3, view.top + 3, paths, 1));
    PumpShell();
    EXPECT_EQ(1u, s.scene->Documents().size());
    EXPECT_EQ(first, s.main->MDIGetActive());
}

class CDdeClient : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DDE_ACK || message == WM_DDE_TERMINATE)
        {
            // The answer to WM_DDE_INITIATE is not packed.
            UINT_PTR low = LOWORD(lParam), high = HIWORD(lParam);
            // The answer to WM_DDE_INITIATE carries two atoms straight in lParam, whereas a later
            // WM_DDE_ACK carries a packed pair that has to be unpacked before its halves mean
            // anything.
            if (!initiating)
                UnpackDDElParam(message, lParam, &low, &high);
            // Under the DDE protocol the command block comes back to the client with the
            // acknowledgement, and the client frees it. The size test picks out a real memory
            // block. The handle recorded below is therefore already freed and may only be
            // compared.
            if (message == WM_DDE_ACK && high && GlobalSize(reinterpret_cast<HGLOBAL>(high)))
            {
                FreeDDElParam(message, lParam);
                GlobalFree(reinterpret_cast<HGLOBAL>(high));
            }
            acks.push_back({message, reinterpret_cast<HWND>(wParam), low, high});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    struct Ack
    {
        UINT message;
        HWND from;
        UINT_PTR low, high;
    };
    std::vector<Ack> acks;
    // Set by the test around its WM_DDE_INITIATE calls. Those are sent, so their answers arrive
    // while the flag is still up.
    bool initiating = false;
};

TEST(MfcShell, TheShellsDdeConversationOpensAFile)
{
    TempDir dir;
    ShellApp s;
    std::string scn = dir.Write("dde.scn", 5);
    CDdeClient client;
    ASSERT_TRUE(client.CreateEx(0, nullptr, "dde", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));

    s.app.m_pszExeName = "shelltest";
    // The executable name has to be set first, as the application's atom is made from it. Atom
    // names ignore case, so "SHELLTEST" finds the same atom below.
    s.app.EnableShellOpen();
    ASSERT_TRUE(s.app.m_atomApp && s.app.m_atomSystemTopic);
    char name[64];
    GlobalGetAtomNameA(s.app.m_atomSystemTopic, name, sizeof name);
    EXPECT_STREQ("system", name);
    EXPECT_EQ(s.app.m_atomApp, GlobalFindAtomA("SHELLTEST"));

    // Another topic is ignored; the application's and the system topic are answered.
    client.initiating = true;
    ATOM otherTopic = GlobalAddAtomA("Other");
    // Sent and not posted: a server answers before SendMessage returns, so an empty list straight
    // afterwards proves there was no answer.
    s.main->SendMessage(WM_DDE_INITIATE, WPARAM(client.m_hWnd),
                        MAKELPARAM(s.app.m_atomApp, otherTopic));
    EXPECT_TRUE(client.acks.empty());
    s.main->SendMessage(WM_DDE_INITIATE, WPARAM(client.m_hWnd),
                        MAKELPARAM(s.app.m_atomApp, s.app.m_atomSystemTopic));
    client.initiating = false;
    ASSERT_EQ(1u, client.acks.size());
    EXPECT_EQ(s.main->m_hWnd, client.acks[0].from);
    EXPECT_EQ(s.app.m_atomApp, client.acks[0].low);
    EXPECT_EQ(s.app.m_atomSystemTopic, client.acks[0].high);
    // The answer's atoms are the client's: deleting them leaves the application's.
    GlobalDeleteAtom(ATOM(client.acks[0].low));
    GlobalDeleteAtom(ATOM(client.acks[0].high));
    GlobalDeleteAtom(otherTopic);
    EXPECT_EQ(s.app.m_atomApp, GlobalFindAtomA("shelltest"));

    std::string command = "[open(\"" + scn + "\")]";
    // One byte more than the text, for the terminating null that c_str() supplies to the copy.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, command.size() + 1);
    std::memcpy(GlobalLock(block), command.c_str(), command.size() + 1);
    GlobalUnlock(block);
    s.main->PostMessage(WM_DDE_EXECUTE, WPARAM(client.m_hWnd),
                        PackDDElParam(WM_DDE_EXECUTE, 0, UINT_PTR(block)));
    // Posted behind the command, so the command is carried out and acknowledged before the
    // conversation ends. That fixes the order of the answers: initiate, execute, terminate.
    s.main->PostMessage(WM_DDE_TERMINATE, WPARAM(client.m_hWnd), 0);
    PumpShell();
    ASSERT_EQ(1u, s.scene->Documents().size());
    EXPECT_EQ(5, static_cast<CShellDoc*>(s.scene->Documents().front())->value);
    ASSERT_EQ(3u, client.acks.size());
    EXPECT_EQ(UINT(WM_DDE_ACK), client.acks[1].message);
    EXPECT_EQ(UINT_PTR(DDE_FACK), client.acks[1].low);
    EXPECT_EQ(UINT_PTR(block), client.acks[1].high);
    EXPECT_EQ(UINT(WM_DDE_TERMINATE), client.acks[2].message);

    // Commands: only a well-formed open of an existing file is carried out.
    struct Case
    {
        std::string text;
        BOOL done;
    } cases[] = {
        {"  [open(\"" + scn + "\")] ", TRUE},  {"[OPEN(" + scn + ")]", TRUE},
        {"[print(\"" + scn + "\")]", FALSE},   {"[open(\"" + dir.path + "/missing.scn\")]", FALSE},
        {"[open(\"" + scn + ")]", FALSE},      {"[open(\"" + scn + "\")", FALSE},
        {"open(\"" + scn + "\")", FALSE},      {"[open()]", FALSE},
        {"[open(\"a\")][open(\"b\")]", FALSE}, {"", FALSE},
    };
    // The loop variable is not const, because data() then yields the writable buffer that
    // OnDDECommand is given.
    for (Case& c : cases)
        EXPECT_EQ(c.done, s.app.OnDDECommand(c.text.data())) << c.text;
    // The accepted commands name a file that is already open, so they add no document, and the
    // refused ones leave none behind.
    EXPECT_EQ(1u, s.scene->Documents().size());
    client.DestroyWindow();
}

// ---- MDI ------------------------------------------------------------------------------------

TEST(MfcShell, TheFramesMenuFollowsTheActiveChildAndListsTheChildren)
{
    TempDir dir;
    ShellApp s;
    std::string scn = dir.Write("a.scn", 1);
    std::string old = dir.Write("b.old", 2);
    HMENU defaultMenu = s.main->m_hMenuDefault;
    ASSERT_TRUE(defaultMenu);
    ASSERT_TRUE(s.scene->m_hMenuShared && s.old->m_hMenuShared);
    // The Window popup sits at a different position in the two menus: third in the scene menu,
    // second in the old one.
    HMENU sceneWindows = GetSubMenu(s.scene->m_hMenuShared, 2);
    HMENU oldWindows = GetSubMenu(s.old->m_hMenuShared, 1);
    EXPECT_EQ(GetMenu(s.mainHwnd()), defaultMenu);

    CDocument* a = s.app.OpenDocumentFile(scn.c_str());
    ASSERT_TRUE(a);
    EXPECT_EQ(s.scene->m_hMenuShared, GetMenu(s.mainHwnd()));
    EXPECT_EQ((std::vector<std::string>{"&New Window", "&Tile", "-", "*&1 a.scn"}),
              Items(sceneWindows));

    CDocument* b = s.app.OpenDocumentFile(old.c_str());
    ASSERT_TRUE(b);
    EXPECT_EQ(s.old->m_hMenuShared, GetMenu(s.mainHwnd()));
    EXPECT_EQ((std::vector<std::string>{"&New Window", "-", "&1 a.scn", "*&2 b.old"}),
              Items(oldWindows));
    // The list goes with the active template's menu. When b.old took over, the children and their
    // separator were removed from the scene menu, leaving its own items.
    EXPECT_EQ((std::vector<std::string>{"&New Window", "&Tile"}), Items(sceneWindows));

    // The list's commands activate their child.
    s.main->SendMessage(WM_COMMAND, AFX_IDM_FIRST_MDICHILD);
    EXPECT_EQ(FrameOf(a), s.main->MDIGetActive());
    EXPECT_EQ(s.scene->m_hMenuShared, GetMenu(s.mainHwnd()));
    EXPECT_EQ((std::vector<std::string>{"&New Window", "&Tile", "-", "*&1 a.scn", "&2 b.old"}),
              Items(sceneWindows));

    // Window > New: a second frame on the active document; a new title is listed.
    s.main->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    EXPECT_EQ(2u, a->Views().size());
    CMDIChildWnd* second = s.main->MDIGetActive();
    ASSERT_TRUE(second && second != FrameOf(a));
    second->SetWindowText("a.scn:2");
    EXPECT_EQ((std::vector<std::string>{"&New Window", "&Tile", "-", "&1 a.scn", "&2 b.old",
                                        "*&3 a.scn:2"}),
              Items(sceneWindows));

    // Closing: the ids close up; with the last child gone, the default menu.
    b->OnCloseDocument();
    EXPECT_EQ(s.scene->m_hMenuShared, GetMenu(s.mainHwnd()));
    EXPECT_EQ((std::vector<std::string>{"&New Window", "&Tile", "-", "&1 a.scn", "*&2 a.scn:2"}),
              Items(sceneWindows));
    EXPECT_EQ(AFX_IDM_FIRST_MDICHILD + 1, GetMenuItemID(sceneWindows, 4));
    a->OnCloseDocument();
    EXPECT_EQ(nullptr, s.main->MDIGetActive());
    EXPECT_EQ(defaultMenu, GetMenu(s.mainHwnd()));
    EXPECT_EQ((std::vector<std::string>{"&New Window", "&Tile"}), Items(sceneWindows));

    // Closing the frame with a child's menu up leaves the template's menu whole.
    ASSERT_TRUE(s.app.OpenDocumentFile(scn.c_str()));
    EXPECT_EQ(s.scene->m_hMenuShared, GetMenu(s.mainHwnd()));
    // The default menu dies with the frame, while the shared menu belongs to the template. The
    // fixture's destructor then finds the window gone and leaves the deleted frame alone.
    s.main->DestroyWindow();
    EXPECT_TRUE(IsMenu(s.scene->m_hMenuShared));
    EXPECT_FALSE(IsMenu(defaultMenu));
}

/// The MDI client of an application: a border of its own width and colour.
class CBorderClient : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    void SetBorder(int w, COLORREF c)
    {
        width = w;
        colour = c;
        // Nothing is moved, sized or reordered. SWP_FRAMECHANGED alone makes the system ask for
        // the client area again through WM_NCCALCSIZE, without which the new width would have no
        // effect.
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params)
    {
        ++calcs;
        // On entry the first rectangle is the proposed window, and on return it is the client
        // area. A width of 2 takes 2 pixels from each side, so the client area is 4 narrower and 4
        // lower.
        InflateRect(&params->rgrc[0], -width, -width);
    }
    void OnNcPaint()
    {
        ++paints;
        CWindowDC dc(this);
        CRect r;
        GetWindowRect(&r);
        // A window DC has its origin at the window's top left corner, so the screen rectangle is
        // shifted to start at 0, 0. FrameRect draws a line one pixel wide, so a width of 2 takes
        // two rings, the second one pixel further in.
        r.OffsetRect(-r.left, -r.top);
        CBrush brush(colour);
        for (int i = 0; i < width; ++i, r.DeflateRect(1, 1))
            dc.FrameRect(&r, &brush);
    }
    LRESULT OnMdiDestroy(WPARAM wParam, LPARAM lParam)
    {
        // Hidden first, so that no other child shows through while it goes.
        ::ShowWindow(reinterpret_cast<HWND>(wParam), SW_HIDE);
        // Recorded before the default handling, which destroys the child and makes its handle
        // invalid.
        destroyed.push_back(::IsWindowVisible(reinterpret_cast<HWND>(wParam)) ? "shown" : "hidden");
        return DefWindowProc(WM_MDIDESTROY, wParam, lParam);
    }
    int width = 0;
    COLORREF colour = 0;
    int calcs = 0, paints = 0;
    std::vector<std::string> destroyed;
};
BEGIN_MESSAGE_MAP(CBorderClient, CWnd)
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_MESSAGE(WM_MDIDESTROY, OnMdiDestroy)
END_MESSAGE_MAP()

COLORREF ScreenPixel(int x, int y)
{
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

TEST(MfcShell, AnMdiClientSubclassedByTheApplicationDrawsItsOwnBorder)
{
    ShellApp s;
    CBorderClient client;
    ASSERT_TRUE(client.SubclassWindow(s.main->m_hWndMDIClient));
    CRect window = s.ClientOnScreen();
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF back = GetSysColor(COLOR_APPWORKSPACE);
    struct Case
    {
        int width;
    } cases[] = {{2}, {1}, {0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        int calcs = client.calcs, paints = client.paints;
        client.SetBorder(c.width, red);
        // Carries out pending painting at once, so that the pixels read below show the new border.
        s.main->UpdateWindow();
        client.UpdateWindow();
        EXPECT_GT(client.calcs, calcs);
        // With a width of 0 there is no border to draw, so a repaint is not required.
        if (c.width)
        {
            EXPECT_GT(client.paints, paints);
        }
        CRect inside;
        client.GetClientRect(&inside);
        EXPECT_EQ(CSize(window.Width() - 2 * c.width, window.Height() - 2 * c.width),
                  inside.Size());
        CPoint origin(0, 0);
        client.ClientToScreen(&origin);
        EXPECT_EQ(window.TopLeft() + CSize(c.width, c.width), origin);
        for (int i = 0; i < c.width; ++i)
        {
            EXPECT_EQ(red, ScreenPixel(window.left + i, window.top + 40));
            EXPECT_EQ(red, ScreenPixel(window.right - 1 - i, window.bottom - 40));
        }
        EXPECT_EQ(back, ScreenPixel(window.left + c.width, window.top + 40));
        EXPECT_EQ(back, ScreenPixel(window.right - 1 - c.width, window.bottom - 40));
    }

    // A maximised child fills what the border leaves; going, it is hidden
    // first by the client, whether closed or destroyed with its document.
    client.SetBorder(2, red);
    CDocument* doc = s.app.OpenDocumentFile(nullptr);
    ASSERT_TRUE(doc);
    CMDIChildWnd* child = s.main->MDIGetActive();
    child->MDIMaximize();
    CRect area;
    child->GetClientRect(&area);
    EXPECT_EQ(CSize(window.Width() - 4, window.Height() - 4), area.Size());
    // Gives the document two frames, one for each way of going: the first is closed by WM_CLOSE,
    // the other goes with OnCloseDocument. Hence two entries in `destroyed`.
    s.main->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    ASSERT_EQ(2u, doc->Views().size());
    s.main->MDIGetActive()->SendMessage(WM_CLOSE);
    EXPECT_EQ(1u, doc->Views().size());
    doc->OnCloseDocument();
    EXPECT_EQ((std::vector<std::string>{"hidden", "hidden"}), client.destroyed);
    EXPECT_EQ(nullptr, s.main->MDIGetActive());
}

// Maps the rectangle's two corners as points from the screen to the parent's client area, the
// coordinates in which MDI children are placed.
CRect InShellClient(CWnd* wnd)
{
    CRect r;
    wnd->GetWindowRect(&r);
    ::MapWindowPoints(nullptr, ::GetParent(wnd->m_hWnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(MfcShell, AChildFrameOfItsOwnClassStaysAtTheBottom)
{
    ShellApp s;
    // The template's frame class can change from one frame to the next.
    s.scene->m_pFrameClass = RUNTIME_CLASS(CBottomChild);
    CDocument* doc = s.app.OpenDocumentFile(nullptr);
    s.scene->m_pFrameClass = RUNTIME_CLASS(CShellChild);
    ASSERT_TRUE(doc);
    auto* bottom = dynamic_cast<CBottomChild*>(s.main->MDIGetActive());
    ASSERT_TRUE(bottom);
    s.main->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    CMDIChildWnd* other = s.main->MDIGetActive();
    ASSERT_TRUE(dynamic_cast<CShellChild*>(other));

    HWND client = s.main->m_hWndMDIClient;
    // GW_CHILD returns the topmost child in the z-order.
    EXPECT_EQ(other->m_hWnd, ::GetWindow(client, GW_CHILD));
    // Activated, moved and raised, it stays below the other one.
    s.main->MDIActivate(bottom);
    // Being active and being on top are separate here: the child becomes active although its
    // z-order is held.
    EXPECT_EQ(bottom, s.main->MDIGetActive());
    ::SetWindowPos(bottom->m_hWnd, HWND_TOP, 5, 6, 300, 200, SWP_NOACTIVATE);
    EXPECT_EQ(CRect(5, 6, 305, 206), InShellClient(bottom));
    EXPECT_EQ(other->m_hWnd, ::GetWindow(client, GW_CHILD));
    EXPECT_EQ(bottom->m_hWnd, ::GetWindow(other->m_hWnd, GW_HWNDNEXT));
    // Only a move to the bottom is let through.
    ::SetWindowPos(other->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The order changed because the other child moved down past this one; the bottom child itself
    // was not raised.
    EXPECT_EQ(bottom->m_hWnd, ::GetWindow(client, GW_CHILD));
}

TEST(MfcShell, ChildrenArePlacedInClientCoordinatesAndArrangedAsIcons)
{
    ShellApp s;
    CDocument* doc = s.app.OpenDocumentFile(nullptr);
    ASSERT_TRUE(doc);
    CMDIChildWnd* one = s.main->MDIGetActive();
    s.main->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    CMDIChildWnd* two = s.main->MDIGetActive();
    ASSERT_TRUE(one && two && one != two);
    CRect area;
    ::GetClientRect(s.main->m_hWndMDIClient, &area);

    one->MoveWindow(30, 40, 200, 150);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ASSERT_TRUE(one->GetWindowPlacement(&wp));
    EXPECT_EQ(UINT(SW_SHOWNORMAL), wp.showCmd);
    EXPECT_EQ(CRect(30, 40, 230, 190), CRect(wp.rcNormalPosition));
    one->MDIMaximize();
    ASSERT_TRUE(one->GetWindowPlacement(&wp));
    EXPECT_EQ(UINT(SW_SHOWMAXIMIZED), wp.showCmd);
    // While the child is maximised, the normal position still holds the rectangle it will return
    // to: 30 + 200 = 230 and 40 + 150 = 190.
    EXPECT_EQ(CRect(30, 40, 230, 190), CRect(wp.rcNormalPosition));
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = CRect(50, 60, 250, 200);
    ASSERT_TRUE(one->SetWindowPlacement(&wp));
    EXPECT_FALSE(one->IsZoomed());
    EXPECT_EQ(CRect(50, 60, 250, 200), InShellClient(one));

    // Minimised, children line up along the bottom; Arrange Icons puts a
    // moved one back; restored, a child has its place again.
    two->MoveWindow(10, 10, 300, 200);
    // The order of minimising decides the places: the first child takes the slot at the left edge,
    // and the second starts one icon width further right.
    one->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    two->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    ASSERT_TRUE(one->IsIconic() && two->IsIconic());
    CRect icon = InShellClient(one);
    EXPECT_EQ(CPoint(0, area.bottom - icon.Height()), icon.TopLeft());
    EXPECT_EQ(CPoint(icon.Width(), icon.top), InShellClient(two).TopLeft());
    ASSERT_TRUE(one->GetWindowPlacement(&wp));
    EXPECT_EQ(UINT(SW_SHOWMINIMIZED), wp.showCmd);
    EXPECT_EQ(CRect(50, 60, 250, 200), CRect(wp.rcNormalPosition));
    two->MoveWindow(100, 100, icon.Width(), icon.Height());
    s.main->SendMessage(WM_COMMAND, ID_WINDOW_ARRANGE);
    EXPECT_EQ(CPoint(icon.Width(), icon.top), InShellClient(two).TopLeft());
    s.main->MDIRestore(two);
    EXPECT_FALSE(two->IsIconic());
    // Moving the icon did not touch the normal position, so the child returns to 10, 10 with its
    // size of 300 by 200.
    EXPECT_EQ(CRect(10, 10, 310, 210), InShellClient(two));
}
} // namespace
