// MDI frames: children made through a document template, their activation
// and command routing, tiling and cascading, a child without a caption;
// views as drop targets; File Open through the document manager.
#include "platform/mfc/afxole.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The initialiser runs before any test body, so the windows of this file's tests are made in
// headless mode; the constant only carries that side effect.
const bool kMdiHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

constexpr UINT IDR_MDIDOC = 0x7200;
constexpr UINT ID_DOC_CMD = 0x7201;
constexpr UINT ID_VIEW_CMD = 0x7202;
constexpr UINT ID_CHILD_CMD = 0x7203;

// Shared by the document, view and child frame handlers, so one sequence shows their order
// relative to each other. Activation writes here too, which is why the test clears it before each
// stretch it checks.
std::vector<std::string> gLog;

std::string TitleOf(CWnd* wnd)
{
    CString text;
    wnd->GetWindowText(text);
    return std::string(LPCSTR(text));
}

class CMdiDoc : public CDocument
{
    DECLARE_DYNCREATE(CMdiDoc)
    DECLARE_MESSAGE_MAP()
public:
    void OnDocCmd() { gLog.push_back("doc"); }
    // Writes and reads the same single int, so a saved document gives its value back on load; the
    // File Open test depends on this symmetry.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
    int value = 0;
};
IMPLEMENT_DYNCREATE(CMdiDoc, CDocument)
BEGIN_MESSAGE_MAP(CMdiDoc, CDocument)
ON_COMMAND(ID_DOC_CMD, OnDocCmd)
END_MESSAGE_MAP()

class CMdiView : public CView
{
    DECLARE_DYNCREATE(CMdiView)
    DECLARE_MESSAGE_MAP()
public:
    void OnDraw(CDC*) override {}
    // Keeps every hint in order of arrival. The initial update of a new frame arrives as hint 0,
    // so the lists compared below start with 0.
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(int(hint)); }
    // The title is read at the moment of the call, so an entry names its frame only after the test
    // has set that frame's text.
    void OnActivateView(BOOL activate, CView*, CView*) override
    {
        gLog.push_back(std::string(activate ? "view on " : "view off ") +
                       TitleOf(GetParentFrame()));
    }
    void OnViewCmd() { gLog.push_back("view " + TitleOf(GetParentFrame())); }
    std::vector<int> hints;
};
IMPLEMENT_DYNCREATE(CMdiView, CView)
BEGIN_MESSAGE_MAP(CMdiView, CView)
ON_COMMAND(ID_VIEW_CMD, OnViewCmd)
END_MESSAGE_MAP()

class CChildFrame : public CMDIChildWnd
{
    DECLARE_DYNCREATE(CChildFrame)
    DECLARE_MESSAGE_MAP()
public:
    void OnChildCmd() { gLog.push_back("child " + TitleOf(this)); }
};
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
ON_COMMAND(ID_CHILD_CMD, OnChildCmd)
END_MESSAGE_MAP()

CMdiView* ViewOf(CFrameWnd* frame)
{
    // Gives null when the frame has no active view or one of another class, hence the assertion on
    // both views before they are used.
    return dynamic_cast<CMdiView*>(frame->GetActiveView());
}

// Gives the window's rectangle in its parent's client coordinates. The RECT is mapped as two
// points, its top left and bottom right corners, hence the count of 2.
CRect InClient(CWnd* wnd)
{
    CRect r;
    wnd->GetWindowRect(&r);
    ::MapWindowPoints(nullptr, ::GetParent(wnd->m_hWnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Empties the queue and returns instead of waiting for more, so a test can inject input, call this
// and then check the outcome.
void PumpMdi()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

TEST(MfcMdi, ATemplateMakesChildFramesThatActivateRouteCommandsAndArrange)
{
    CWinApp app("MdiTest");
    // On the heap because a frame window deletes itself once its window is destroyed;
    // DestroyWindow at the end of the test is its release.
    auto* main = new CMDIFrameWnd;
    ASSERT_TRUE(
        main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 650, 490)));
    app.m_pMainWnd = main;
    ASSERT_TRUE(main->m_hWndMDIClient);
    EXPECT_EQ(main->m_hWndMDIClient, main->GetDlgItem(AFX_IDW_PANE_FIRST)->m_hWnd);
    auto* tmpl = new CMultiDocTemplate(IDR_MDIDOC, RUNTIME_CLASS(CMdiDoc),
                                       RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CMdiView));
    app.AddDocTemplate(tmpl);

    gLog.clear();
    // A null name asks for a new, empty document. The template then also builds the child frame
    // and view, which is why an active child exists right after.
    auto* doc = dynamic_cast<CMdiDoc*>(app.OpenDocumentFile(nullptr));
    ASSERT_TRUE(doc);
    CMDIChildWnd* frame1 = main->MDIGetActive();
    ASSERT_TRUE(frame1);
    EXPECT_EQ(main->m_hWndMDIClient, ::GetParent(frame1->m_hWnd));
    EXPECT_EQ(main, frame1->GetMDIFrame());
    EXPECT_EQ(frame1, main->GetActiveFrame());
    frame1->SetWindowText("one");
    // A second frame on the same document, not a second document. InitialUpdateFrame below must
    // follow: it sends the view its first update and activates the frame.
    auto* frame2 = dynamic_cast<CMDIChildWnd*>(tmpl->CreateNewFrame(doc, frame1));
    ASSERT_TRUE(frame2);
    tmpl->InitialUpdateFrame(frame2, doc);
    frame2->SetWindowText("two");
    EXPECT_EQ(frame2, main->MDIGetActive());
    EXPECT_EQ(ViewOf(frame2)->m_hWnd, ::GetFocus());

    // Both views hear of the document's updates.
    CMdiView* view1 = ViewOf(frame1);
    CMdiView* view2 = ViewOf(frame2);
    ASSERT_TRUE(view1 && view2);
    doc->UpdateAllViews(nullptr, 7);
    // The view passed as sender is left out, so 8 reaches view1 alone, while 7, sent with no
    // sender, reached both.
    doc->UpdateAllViews(view2, 8);
    EXPECT_EQ((std::vector<int>{0, 7, 8}), view1->hints);
    EXPECT_EQ((std::vector<int>{0, 7}), view2->hints);

    // Commands to the main frame reach the active child's view, its document
    // and the child frame itself.
    gLog.clear();
    // Child "two" is active, so the main frame passes the command to its view. After MDIActivate
    // the same two commands end at "one".
    main->SendMessage(WM_COMMAND, ID_VIEW_CMD);
    main->SendMessage(WM_COMMAND, ID_CHILD_CMD);
    main->MDIActivate(frame1);
    main->SendMessage(WM_COMMAND, ID_VIEW_CMD);
    main->SendMessage(WM_COMMAND, ID_CHILD_CMD);
    main->SendMessage(WM_COMMAND, ID_DOC_CMD);
    EXPECT_EQ((std::vector<std::string>{"view two", "child two", "view off two", "view on one",
                                        "view one", "child one", "doc"}),
              gLog);
    EXPECT_EQ(doc, main->GetActiveDocument());

    // A click into the inactive child's view activates that child.
    gLog.clear();
    CRect r;
    // Screen coordinates, which the injected mouse events use.
    view2->GetWindowRect(&r);
    MrvInjectMouse(WM_LBUTTONDOWN, r.right - 5, r.bottom - 5, 0); // not under the first child
    MrvInjectMouse(WM_LBUTTONUP, r.right - 5, r.bottom - 5, 0);
    PumpMdi();
    EXPECT_EQ(frame2, main->MDIGetActive());
    EXPECT_EQ((std::vector<std::string>{"view off one", "view on two"}), gLog);

    // Tile and cascade through the Window menu's commands.
    CRect client;
    ::GetClientRect(main->m_hWndMDIClient, &client);
    // The active child comes first when tiling, so frame2 gets the left half and frame1 the right;
    // in the horizontal tiling frame2 gets the top half.
    main->SendMessage(WM_COMMAND, ID_WINDOW_TILE_VERT);
    EXPECT_EQ(CRect(0, 0, client.Width() / 2, client.Height()), InClient(frame2));
    EXPECT_EQ(CRect(client.Width() / 2, 0, client.Width(), client.Height()), InClient(frame1));
    main->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ);
    EXPECT_EQ(CRect(0, 0, client.Width(), client.Height() / 2), InClient(frame2));
    // Cascading works the other way round: the inactive frame1 goes to the origin and the active
    // frame2 ends one step further down and right.
    main->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE);
    EXPECT_EQ(CPoint(0, 0), InClient(frame1).TopLeft());
    // One step is a caption plus a frame edge, which keeps the title bar of the child behind
    // visible.
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(CPoint(step, step), InClient(frame2).TopLeft());

    // The second child loses its caption; its view takes the room.
    CRect before;
    frame2->GetClientRect(&before);
    // SWP_FRAMECHANGED makes the window recalculate its non-client area. Without it the style bit
    // would change but the client rectangle would keep its old height.
    frame2->ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    CRect after, viewRect;
    frame2->GetClientRect(&after);
    view2->GetClientRect(&viewRect);
    EXPECT_EQ(before.Height() + GetSystemMetrics(SM_CYCAPTION), after.Height());
    EXPECT_EQ(after.Size(), viewRect.Size());

    // Maximised, the child fills the client area; closing it passes the
    // activation (and the maximised state) on.
    frame2->MDIMaximize();
    BOOL maximized = FALSE;
    EXPECT_EQ(frame2, main->MDIGetActive(&maximized));
    EXPECT_TRUE(maximized);
    frame2->GetClientRect(&after);
    EXPECT_EQ(client.Size(), after.Size());
    // Sent, not posted, so the child is gone when the call returns. The document stays open
    // because frame1 still shows it, leaving one view.
    frame2->SendMessage(WM_CLOSE);
    EXPECT_EQ(frame1, main->MDIGetActive(&maximized));
    EXPECT_TRUE(maximized);
    EXPECT_EQ(1u, doc->Views().size());

    // Takes the last child along, and with its last view the document closes, so the template's
    // list is empty.
    main->DestroyWindow();
    EXPECT_TRUE(tmpl->Documents().empty());
    app.m_pMainWnd = nullptr;
}

// ---- views as drop targets ----------------------------------------------------------------

class CDropView : public CView
{
public:
    void OnDraw(CDC*) override {}
    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD, CPoint) override
    {
        log.push_back("enter");
        return data->IsDataAvailable(format) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD, CPoint) override
    {
        log.push_back("over");
        return data->IsDataAvailable(format) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    void OnDragLeave() override { log.push_back("leave"); }
    // DROPEFFECT_LINK settles the drop here. Otherwise the base class's answer makes the drop
    // target go on to OnDrop, which explains the two expected tails: "dropex" then "drop", or
    // "dropex" alone.
    DROPEFFECT OnDropEx(COleDataObject*, DROPEFFECT dropDefault, DROPEFFECT, CPoint) override
    {
        log.push_back("dropex");
        return takeDropEx ? DROPEFFECT_LINK : CView::OnDropEx(nullptr, dropDefault, 0, CPoint());
    }
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override
    {
        log.push_back("drop");
        HGLOBAL block = data->GetGlobalData(format);
        if (!block || effect != DROPEFFECT_COPY)
            return FALSE;
        // The block holds bare bytes without a terminator, so the length comes from the block. The
        // copy is made before the block is unlocked and freed.
        dropped.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
        GlobalUnlock(block);
        GlobalFree(block);
        dropPoint = point;
        return TRUE;
    }
    CLIPFORMAT format = 0;
    bool takeDropEx = false;
    std::vector<std::string> log;
    std::string dropped;
    CPoint dropPoint;
};

// Starts the drag from inside its own button-down handler. DoDragDrop runs a modal loop and
// returns only when the drag has ended, so result is filled in late.
class CDragSource : public CWnd
{
public:
    COleDataSource* data = nullptr;
    // The starting value means that no drag has returned yet; the test's message loop runs while
    // it is still there.
    DROPEFFECT result = 0xBAD;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONDOWN && data)
        {
            result = data->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_LINK);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(MfcMdi, AViewRegisteredAsDropTargetAnswersThroughItsOverridables)
{
    struct Case
    {
        bool takeDropEx;
        DROPEFFECT result;
        // The last log entries expected. How many "over" calls come before them is left open, so
        // only the tail is compared.
        std::vector<std::string> tail;
    } cases[] = {
        {false, DROPEFFECT_COPY, {"over", "dropex", "drop"}},
        {true, DROPEFFECT_LINK, {"over", "dropex"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.takeDropEx);
        CDragSource source;
        // Covers x from 0 to 100, while the holder covers 200 to 350. The points at 20 and 60
        // therefore hit the source, those at 250 and 260 the view.
        source.CreateEx(0, nullptr, "S", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr);
        CWnd holder;
        holder.CreateEx(0, nullptr, "H", WS_POPUP | WS_VISIBLE, 200, 0, 150, 150, nullptr, nullptr);
        auto* view = new CDropView; // deletes itself with its window
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 150),
                                 &holder, AFX_IDW_PANE_FIRST));
        view->format = CLIPFORMAT(RegisterClipboardFormatA("MrvViewDrop"));
        view->takeDropEx = c.takeDropEx;
        COleDropTarget target;
        ASSERT_TRUE(target.Register(view));
        COleDataSource data;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
        std::memcpy(GlobalLock(block), "scene", 5);
        GlobalUnlock(block);
        data.CacheGlobalData(view->format, block);
        source.data = &data;

        // The whole gesture is queued in advance, because dispatching the button press enters the
        // drag's modal loop, and that loop has to find the moves and the release waiting.
        MrvInjectMouse(WM_MOUSEMOVE, 20, 20, 0);
        MrvInjectMouse(WM_LBUTTONDOWN, 20, 20, 0);
        MrvInjectMouse(WM_MOUSEMOVE, 60, 60, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, 250, 60, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, 260, 70, MK_LBUTTON);
        MrvInjectMouse(WM_LBUTTONUP, 260, 70, 0);
        MSG m;
        // Ends when the drag has returned or the queue runs dry, so a drag that never starts fails
        // the check below instead of hanging.
        while (source.result == 0xBAD && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        EXPECT_EQ(c.result, source.result);
        // One more than the tail, for "enter": a tail of three needs four entries. It must be an
        // assertion, since the iterator arithmetic below would otherwise reach before the start of
        // the log.
        ASSERT_GE(view->log.size(), c.tail.size() + 1);
        EXPECT_EQ("enter", view->log.front());
        EXPECT_EQ(c.tail,
                  std::vector<std::string>(view->log.end() - long(c.tail.size()), view->log.end()));
        if (!c.takeDropEx)
        {
            EXPECT_EQ("scene", view->dropped);
            // The drop point is relative to the view: screen x 260 less the holder's 200 gives 60,
            // and y stays 70.
            EXPECT_EQ(CPoint(60, 70), view->dropPoint);
        }
        holder.DestroyWindow();
        source.DestroyWindow();
        // Clears leftover messages so that the next case starts with an empty queue.
        PumpMdi();
    }
}

// ---- File Open ------------------------------------------------------------------------------

class CNamingDocManager : public CDocManager
{
public:
    CString answer;
    // Stands in for the file dialog. FALSE means cancelled, and is also the answer to any request
    // that is not for opening.
    BOOL DoPromptFileName(CString& fileName, UINT, DWORD, BOOL open, CDocTemplate*) override
    {
        if (!open || answer.IsEmpty())
            return FALSE;
        fileName = answer;
        return TRUE;
    }
};

TEST(MfcMdi, FileOpenOpensTheNameTheDocumentManagerAsksFor)
{
    CWinApp app("MdiTest");
    auto* main = new CMDIFrameWnd;
    ASSERT_TRUE(
        main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 650, 490)));
    app.m_pMainWnd = main;
    auto* manager = new CNamingDocManager;
    // Installed before AddDocTemplate, because the templates are kept by the document manager; one
    // added earlier would go to a different manager.
    app.m_pDocManager = manager;
    auto* tmpl = new CMultiDocTemplate(IDR_MDIDOC, RUNTIME_CLASS(CMdiDoc),
                                       RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CMdiView));
    app.AddDocTemplate(tmpl);

    char path[] = "/tmp/mrvmdiXXXXXX";
    // mkstemp replaces the X characters in place, so the path must be a writable array. The
    // descriptor is closed at once because the document opens the file by name.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        // Belongs to no template, so it writes the file without appearing in the list checked
        // below.
        CMdiDoc source;
        source.value = 42;
        ASSERT_TRUE(source.OnSaveDocument(path));
    }
    // Nothing chosen: nothing opened.
    app.OnFileOpen();
    EXPECT_TRUE(tmpl->Documents().empty());
    manager->answer = path;
    app.OnFileOpen();
    ASSERT_EQ(1u, tmpl->Documents().size());
    auto* doc = dynamic_cast<CMdiDoc*>(tmpl->Documents().front());
    ASSERT_TRUE(doc);
    EXPECT_EQ(42, doc->value);
    EXPECT_EQ(CString(path), doc->GetPathName());
    EXPECT_TRUE(main->MDIGetActive());
    main->DestroyWindow();
    app.m_pMainWnd = nullptr;
    std::remove(path);
}
} // namespace
