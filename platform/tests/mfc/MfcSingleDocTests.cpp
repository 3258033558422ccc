// The single-document side: a template whose one document and frame serve
// every opening, and the status bar's panes.
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxids.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
// Initialising this constant calls MrvSetHeadless, so the mode is set before a test body here
// creates its first window.
const bool kSingleDocHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

constexpr UINT IDR_SINGLE = 0x7200;
// Raised by the document's constructor, so a test can tell a reused document from a second one.
int gSingleDocsMade = 0;

class CSingleTestDoc : public CDocument
{
    DECLARE_DYNCREATE(CSingleTestDoc)
public:
    CSingleTestDoc() { ++gSingleDocsMade; }
    void Serialize(CArchive& ar) override
    {
        // Loading reads back the raw int that TempFileWith wrote; storing writes nothing.
        if (!ar.IsStoring())
            ar >> value;
    }
    int value = 0;
};
IMPLEMENT_DYNCREATE(CSingleTestDoc, CDocument)

class CSingleTestView : public CView
{
    DECLARE_DYNCREATE(CSingleTestView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CSingleTestView, CView)

class CSingleTestFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CSingleTestFrame)
};
IMPLEMENT_DYNCREATE(CSingleTestFrame, CFrameWnd)

std::string TempFileWith(int value)
{
    char path[] = "/tmp/mrvsdiXXXXXX";
    // mkstemp creates the file and overwrites the six X's in place, so path must be a writable
    // array and holds the real name only after this call. The caller removes the file.
    const int fd = mkstemp(path);
    if (fd >= 0)
    {
        const ssize_t n = write(fd, &value, sizeof value);
        (void)n;
        close(fd);
    }
    return path;
}
} // namespace

TEST(MfcSingleDoc, EveryOpeningReusesTheOneDocumentAndFrameAndAFailedOneKeepsThem)
{
    CWinApp app("SingleDocTest");
    auto* tmpl =
        new CSingleDocTemplate(IDR_SINGLE, RUNTIME_CLASS(CSingleTestDoc),
                               RUNTIME_CLASS(CSingleTestFrame), RUNTIME_CLASS(CSingleTestView));
    app.AddDocTemplate(tmpl);
    // Zeroed so that the count checked below covers this test's openings alone.
    gSingleDocsMade = 0;

    // A null path asks for a new, untitled document, which arrives with its view and frame already
    // made.
    CDocument* doc = app.OpenDocumentFile(nullptr);
    ASSERT_TRUE(doc);
    EXPECT_EQ(CString("Untitled"), doc->GetTitle()) << "one document: not numbered";
    ASSERT_EQ(1u, doc->Views().size());
    CFrameWnd* frame = doc->Views()[0]->GetParentFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame, app.m_pMainWnd) << "the frame is the main window";

    // Two different values, so reading 42 later proves the second file was really loaded into the
    // reused document.
    const std::string first = TempFileWith(41), second = TempFileWith(42);
    // The caption: the document's name, then the program's.
    frame->m_strTitle = "SingleDocTest";
    EXPECT_EQ(doc, app.OpenDocumentFile(first.c_str()));
    EXPECT_EQ(41, static_cast<CSingleTestDoc*>(doc)->value);
    CString caption;
    frame->GetWindowText(caption);
    // Cutting after the last slash drops the directory: /tmp/mrvsdiAbC123 gives "mrvsdiAbC123 -
    // SingleDocTest".
    EXPECT_EQ(CString((first.substr(first.rfind('/') + 1) + " - SingleDocTest").c_str()), caption);
    EXPECT_EQ(doc, app.OpenDocumentFile(second.c_str()));
    EXPECT_EQ(42, static_cast<CSingleTestDoc*>(doc)->value);
    // Three openings so far, one construction.
    EXPECT_EQ(1, gSingleDocsMade);
    EXPECT_EQ(frame, doc->Views()[0]->GetParentFrame());

    // A file that cannot be opened: no document, the old one as it was.
    EXPECT_EQ(nullptr, app.OpenDocumentFile("/nonexistent/mrv/none.dat"));
    EXPECT_EQ(1u, tmpl->Documents().size());
    // The path is still the second file's, so the failed opening did not overwrite it.
    EXPECT_EQ(CString(second.c_str()), doc->GetPathName());

    // Closing the frame takes the document with it: the template's list empties and m_pOnlyDoc
    // returns to null, so doc and frame must not be used from here on.
    frame->DestroyWindow();
    app.m_pMainWnd = nullptr;
    EXPECT_TRUE(tmpl->Documents().empty());
    EXPECT_EQ(nullptr, tmpl->m_pOnlyDoc);
    std::remove(first.c_str());
    std::remove(second.c_str());
}

TEST(MfcSingleDoc, TheStatusBarShowsItsMessageFirstAndItsIndicatorsAtTheRight)
{
    // A frame deletes itself when it goes.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Status", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(frame));
    const UINT ids[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    // Positions in ids become pane indexes: the separator is message pane 0, CAPS is 1 and NUM is
    // 2.
    ASSERT_TRUE(bar.SetIndicators(ids, 3));
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_STATUS_BAR), &bar);
    // The layout places the bar within the frame, which the rectangle checks below depend on.
    frame->RecalcLayout();

    EXPECT_EQ(CString("Ready"), bar.GetPaneText(0));
    EXPECT_EQ(2, bar.CommandToIndex(ID_INDICATOR_NUM));
    EXPECT_EQ(-1, bar.CommandToIndex(ID_INDICATOR_SCRL));
    // The bar's window text and the text of pane 0 are the same thing.
    bar.SetWindowText("Loading");
    EXPECT_EQ(CString("Loading"), bar.GetPaneText(0));
    EXPECT_TRUE(bar.SetPaneText(1, "CAP"));
    // Three panes have indexes 0 to 2, so 3 is one past the end and is refused.
    EXPECT_FALSE(bar.SetPaneText(3, "none"));

    // The panes stand side by side, the message taking what is left.
    CRect client;
    bar.GetClientRect(&client);
    RECT message{}, caps{}, num{};
    bar.GetItemRect(0, &message);
    bar.GetItemRect(1, &caps);
    bar.GetItemRect(2, &num);
    EXPECT_LT(message.right, caps.left);
    EXPECT_LT(caps.right, num.left);
    EXPECT_LE(num.right, client.right);
    EXPECT_GT(caps.right - caps.left, 0);
    // Along the frame's bottom.
    CRect barRect, frameClient;
    bar.GetWindowRect(&barRect);
    // GetWindowRect answers in screen coordinates; they are converted so both bottoms are measured
    // from the frame's client origin.
    frame->ScreenToClient(&barRect);
    frame->GetClientRect(&frameClient);
    EXPECT_EQ(barRect.bottom, frameClient.bottom);
    frame->DestroyWindow();
}
