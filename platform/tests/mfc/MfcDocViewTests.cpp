// Documents and views: templates making frames with views, updates reaching
// every view, command routing through the active view and its document, and
// scroll views moving their DC origin.
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The initializer runs before any test body, so the headless setting is in force before the first
// window is made.
const bool kDocViewHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

constexpr UINT IDR_DOC = 0x7100;
constexpr UINT ID_DOC_CMD = 0x7101;
constexpr UINT ID_VIEW_CMD = 0x7102;

std::vector<std::string> gDocViewLog;
// Counts CTestDoc destructor runs over the whole process, so a test that reads it sets it to zero
// first.
int gDocsDeleted = 0;

class CTestDoc : public CDocument
{
    DECLARE_DYNCREATE(CTestDoc)
    DECLARE_MESSAGE_MAP()
public:
    ~CTestDoc() override { ++gDocsDeleted; }
    void OnDocCmd() { gDocViewLog.push_back("doc"); }
    // One int is all that is stored. Both branches must handle the same data in the same order,
    // and a file shorter than an int makes the loading branch fail, which the truncated file test
    // uses.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
    int value = 0;
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
ON_COMMAND(ID_DOC_CMD, OnDocCmd)
END_MESSAGE_MAP()

class CTestView : public CView
{
    DECLARE_DYNCREATE(CTestView)
    DECLARE_MESSAGE_MAP()
public:
    void OnDraw(CDC*) override { ++draws; }
    // Keeps only the hint, in order of arrival, so the list shows which updates reached this view.
    // The base handler is not called.
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(int(hint)); }
    // The control id is part of the entry: a view in a frame's first pane has 0xE900, which logs
    // as "view59648".
    void OnViewCmd() { gDocViewLog.push_back("view" + std::to_string(GetDlgCtrlID())); }
    int draws = 0;
    std::vector<int> hints;
};
IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
ON_COMMAND(ID_VIEW_CMD, OnViewCmd)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CTestFrame)
};
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)

CTestView* ViewOf(CFrameWnd* frame)
{
    // Gives null when the frame has no active view or one of another class; the frame itself must
    // not be null.
    return dynamic_cast<CTestView*>(frame->GetActiveView());
}

TEST(MfcDocView, TemplateFramesShareADocumentAndCommandsRouteThroughTheActiveView)
{
    CWinApp app("DocViewTest");
    auto* tmpl = new CMultiDocTemplate(IDR_DOC, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                                       RUNTIME_CLASS(CTestView));
    app.AddDocTemplate(tmpl);
    gDocsDeleted = 0;

    // A null path asks for a new, empty document together with its frame and view; nothing is
    // read.
    auto* doc = dynamic_cast<CTestDoc*>(app.OpenDocumentFile(nullptr));
    ASSERT_TRUE(doc);
    EXPECT_EQ(CString("Untitled1"), doc->GetTitle());
    ASSERT_EQ(1u, doc->Views().size());
    auto* view1 = static_cast<CTestView*>(doc->Views()[0]);
    EXPECT_EQ(std::vector<int>{0}, view1->hints); // the initial update
    CFrameWnd* frame1 = view1->GetParentFrame();
    ASSERT_TRUE(frame1);
    EXPECT_EQ(view1, frame1->GetActiveView());
    EXPECT_EQ(doc, frame1->GetActiveDocument());

    // A second frame on the same document.
    CFrameWnd* frame2 = tmpl->CreateNewFrame(doc, frame1);
    ASSERT_TRUE(frame2);
    // Sends the new view its first update. Without it view2 would lack the leading 0 in the hints
    // checked below.
    tmpl->InitialUpdateFrame(frame2, doc);
    CTestView* view2 = ViewOf(frame2);
    ASSERT_TRUE(view2);
    ASSERT_EQ(2u, doc->Views().size());

    // The first argument is the sender, which is skipped. Hint 7 has no sender and reaches both
    // views; hint 8 names view1 and reaches view2 alone.
    doc->UpdateAllViews(nullptr, 7);
    doc->UpdateAllViews(view1, 8);
    EXPECT_EQ((std::vector<int>{0, 7}), view1->hints);
    EXPECT_EQ((std::vector<int>{0, 7, 8}), view2->hints);

    // The view comes first, then its document, then the frame and the app.
    gDocViewLog.clear();
    // Each command goes to a frame and stops at the first handler. CTestView has no entry for
    // ID_DOC_CMD, so the second one passes on to the document. One log entry per command shows
    // that neither was handled twice.
    frame1->SendMessage(WM_COMMAND, ID_VIEW_CMD);
    frame2->SendMessage(WM_COMMAND, ID_DOC_CMD);
    EXPECT_EQ((std::vector<std::string>{"view59648", "doc"}), gDocViewLog);

    // Painting goes through OnDraw.
    view1->Invalidate();
    // Paints at once without a message loop. The count is checked as at least one because earlier
    // paints may have added to it.
    view1->UpdateWindow();
    EXPECT_GE(view1->draws, 1);

    // The document goes with its last frame; the second document is numbered.
    frame2->DestroyWindow();
    // view1 still holds the document, so losing frame2 must not delete it.
    EXPECT_EQ(0, gDocsDeleted);
    EXPECT_EQ(1u, doc->Views().size());
    auto* doc2 = app.OpenDocumentFile(nullptr);
    ASSERT_TRUE(doc2);
    EXPECT_EQ(CString("Untitled2"), doc2->GetTitle());
    // This was the document's last frame, so the document deletes itself; doc, view1 and frame1
    // must not be used from here on.
    frame1->DestroyWindow();
    EXPECT_EQ(1, gDocsDeleted);
    EXPECT_EQ(1u, tmpl->Documents().size());
    // Closing destroys the remaining frame and deletes the document, so doc2 is dangling
    // afterwards.
    doc2->OnCloseDocument();
    EXPECT_EQ(2, gDocsDeleted);
    EXPECT_TRUE(tmpl->Documents().empty());
}

TEST(MfcDocView, OpeningReadsTheFileAndAnOpenFileIsNotOpenedTwice)
{
    CWinApp app("DocViewTest");
    auto* tmpl = new CMultiDocTemplate(IDR_DOC, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                                       RUNTIME_CLASS(CTestView));
    app.AddDocTemplate(tmpl);
    // mkstemp overwrites the six X characters in place, so this has to be a writable array and not
    // a pointer to a literal.
    char path[] = "/tmp/mrvdocXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        CTestDoc doc;
        // This document lives on the stack, so the framework must not delete it.
        doc.m_bAutoDelete = FALSE;
        doc.value = 1234;
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    auto* doc = dynamic_cast<CTestDoc*>(app.OpenDocumentFile(path));
    ASSERT_TRUE(doc);
    EXPECT_EQ(1234, doc->value);
    EXPECT_EQ(CString(path), doc->GetPathName());
    // The second open finds the document by its path and returns the same object, so the template
    // still lists one.
    EXPECT_EQ(doc, app.OpenDocumentFile(path));
    EXPECT_EQ(1u, tmpl->Documents().size());
    // Has to come before the file is rewritten: while the document is open, opening its path would
    // return it instead of reading the file.
    doc->OnCloseDocument();

    // A truncated file is refused and leaves no document behind.
    FILE* f = fopen(path, "wb");
    // A single byte cannot fill the int that Serialize extracts, so loading fails.
    fputc(1, f);
    fclose(f);
    EXPECT_EQ(nullptr, app.OpenDocumentFile(path));
    EXPECT_TRUE(tmpl->Documents().empty());
    remove(path);
}

class CTestScrollView : public CScrollView
{
    DECLARE_DYNCREATE(CTestScrollView)
public:
    void OnDraw(CDC* dc) override { origin = dc->GetViewportOrg(); }
    // Starts at a value no case expects, since the expected origins are zero or negative; a paint
    // that never came would fail the comparison.
    CPoint origin{1, 1};
};
IMPLEMENT_DYNCREATE(CTestScrollView, CScrollView)

TEST(MfcDocView, AScrollViewsPositionMovesItsDcOrigin)
{
    CWinApp app("DocViewTest");
    auto* tmpl = new CMultiDocTemplate(IDR_DOC, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                                       RUNTIME_CLASS(CTestScrollView));
    app.AddDocTemplate(tmpl);
    CDocument* doc = app.OpenDocumentFile(nullptr);
    ASSERT_TRUE(doc);
    auto* view = static_cast<CTestScrollView*>(doc->Views()[0]);
    // Makes the view smaller than the 1000 by 800 scroll area. The client size is read after this
    // because the end positions in the table depend on it.
    view->GetParentFrame()->SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOZORDER);
    CRect client;
    view->GetClientRect(&client);
    view->SetScrollSizes(MM_TEXT, CSize(1000, 800), CSize(100, 100), CSize(10, 10));

    // The cases run in order on one view, and each starts where the last one ended: a line of 10
    // and a page of 100 give y 110, then x goes to 250 and a line back to 240. A thumb position of
    // 5000 is cut to 1000 less the client width.
    struct Case
    {
        UINT message, code, pos;
        CPoint expected;
    } cases[] = {
        {WM_VSCROLL, SB_LINEDOWN, 0, {0, 10}},
        {WM_VSCROLL, SB_PAGEDOWN, 0, {0, 110}},
        {WM_HSCROLL, SB_THUMBPOSITION, 250, {250, 110}},
        {WM_HSCROLL, SB_LINEUP, 0, {240, 110}},
        {WM_VSCROLL, SB_BOTTOM, 0, {240, 800 - client.Height()}},
        {WM_HSCROLL, SB_THUMBPOSITION, 5000, {1000 - client.Width(), 800 - client.Height()}},
        {WM_HSCROLL, SB_TOP, 0, {0, 800 - client.Height()}},
    };
    for (const Case& c : cases)
    {
        view->SendMessage(c.message, MAKEWPARAM(c.code, c.pos), 0);
        EXPECT_EQ(c.expected, view->GetScrollPosition()) << c.code;
        // OnDraw records the origin, so a repaint must come before the check. Position (240, 110)
        // gives origin (-240, -110).
        view->Invalidate();
        view->UpdateWindow();
        EXPECT_EQ(CPoint(-c.expected.x, -c.expected.y), view->origin);
    }
    doc->OnCloseDocument();
}

/// A scroll view whose horizontal bar is a scroll bar control beside it.
class CBarScrollView : public CTestScrollView
{
public:
    // Answers with the control only for the horizontal bar and only while it has a window. Before
    // the control is created, and for the vertical bar, null leaves the view with its own bar.
    CScrollBar* GetScrollBarCtrl(int bar) const override
    {
        return bar == SB_HORZ && control.GetSafeHwnd() ? &control : nullptr;
    }
    // Mutable because the const getter above hands out a non-const pointer to it.
    mutable CScrollBar control;
};

TEST(MfcDocView, AScrollBarControlCanStandForAScrollViewsOwnBar)
{
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Bars"));
    auto* owned = new CBarScrollView; // a view deletes itself with its window
    CBarScrollView& view = *owned;
    ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), frame, 1));
    ASSERT_TRUE(
        view.control.Create(SBS_HORZ | WS_CHILD | WS_VISIBLE, CRect(0, 100, 200, 112), frame, 2));
    // Must follow the creation of the control, or the range would not go to it. A width of 1000
    // gives the range 0 to 999.
    view.SetScrollSizes(MM_TEXT, CSize(1000, 100), CSize(100, 100), CSize(10, 10));
    int low = -1, high = -1;
    view.control.GetScrollRange(&low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 999);
    // The view's own horizontal bar is left alone.
    SCROLLINFO own{};
    own.cbSize = sizeof own;
    own.fMask = SIF_RANGE;
    ::GetScrollInfo(view.GetSafeHwnd(), SB_HORZ, &own);
    EXPECT_EQ(own.nMax, 0);

    // The control's handle in lParam marks the message as coming from a control and not from the
    // window's own bar. The view must scroll and also move the control's thumb.
    view.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 300), LPARAM(view.control.m_hWnd));
    EXPECT_EQ(view.GetScrollPosition().x, 300);
    EXPECT_EQ(view.control.GetScrollPos(), 300);
    // The control is a member of the view, and the view object is deleted with its window, so the
    // control's window goes first. Neither view nor owned may be used after the next line.
    view.control.DestroyWindow();
    view.DestroyWindow();
    frame->DestroyWindow();
}

} // namespace
