// The edit view: its control, whole-text storage byte for byte, search up
// and down with and without case, and the character under a point.
#include "platform/mfc/afxeditview.h"
#include "platform/mfc/afxfile.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Each test gets a fresh pop-up parent filled by one edit view. The asserts in SetUp keep a test
// body from running on a view that has no window.
class MfcEditView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "P", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr,
                                    nullptr));
        view = new CEditView;
        ASSERT_TRUE(view->Create(nullptr, nullptr, CEditView::dwStyleDefault, CRect(0, 0, 400, 200),
                                 &parent, 1));
    }
    // The view's window goes with its parent, and that frees the view object, so a delete here
    // would free it a second time.
    void TearDown() override { parent.DestroyWindow(); }

    std::string text() const
    {
        CString t;
        view->GetWindowText(t);
        return t.str();
    }

    CWnd parent;
    CEditView* view = nullptr; // deletes itself with its window
};

TEST_F(MfcEditView, IsAMultiLineEditWithoutTheDefaultLimit)
{
    char className[16] = {};
    GetClassNameA(view->m_hWnd, className, sizeof className);
    EXPECT_STRCASEEQ(className, "Edit");
    EXPECT_TRUE(view->GetStyle() & ES_MULTILINE);
    EXPECT_EQ(view->GetEditCtrl().m_hWnd, view->m_hWnd);
    // 1u << 20 is 1,048,576 characters, far above what a Windows edit control accepts by default.
    EXPECT_GT(view->GetEditCtrl().GetLimitText(), 1u << 20);
    view->SetWindowText("one\r\ntwo");
    EXPECT_EQ(view->GetEditCtrl().GetLineCount(), 2);
    // "one" and "\r\n" take the indexes 0 to 4, so 5 to 8 selects exactly "two".
    view->GetEditCtrl().SetSel(5, 8);
    view->GetEditCtrl().ReplaceSel("TWO");
    EXPECT_EQ(text(), "one\r\nTWO");
}

TEST_F(MfcEditView, SerializeRawKeepsTheTextByteForByte)
{
    mrvtest::ScratchFolder folder("mfc-editview");
    const std::string in = folder.file("in.l"), out = folder.file("out.l");
    // Mixes CRLF with a lone LF, a tab and an empty last line, so any conversion of line ends
    // would show in the comparison. The streams are binary for the same reason.
    const std::string bytes = "OBJECT A\r\n// tab\there\nEND\r\n\r\n";
    std::ofstream(in, std::ios::binary) << bytes;
    {
        CFile file(in.c_str(), CFile::modeRead);
        // Declared after the file, so the archive is destroyed first, while the file it reads from
        // is still open.
        CArchive ar(&file, CArchive::load);
        view->SerializeRaw(ar);
    }
    EXPECT_EQ(text(), bytes);
    EXPECT_FALSE(view->GetEditCtrl().GetModify());
    {
        CFile file(out.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        view->SerializeRaw(ar);
        // Close writes out what the archive still buffers; the end of the block then closes the
        // file before it is read back.
        ar.Close();
    }
    std::ifstream back(out, std::ios::binary);
    std::stringstream read;
    read << back.rdbuf();
    EXPECT_EQ(read.str(), bytes);
}

TEST_F(MfcEditView, FindsUpAndDownWithAndWithoutCase)
{
    // Ignoring case, "abc" matches at 0, 4 and 8, and the text ends at 11; with case, 4 drops out.
    view->SetWindowText("abc ABC abc");
    CEdit& edit = view->GetEditCtrl();
    const struct
    {
        // The search starts from an empty selection at this index. Upward, a match may end right
        // at the caret: from 11 it finds 8 to 11.
        int caret;
        const char* what;
        BOOL next, matchCase;
        BOOL found;
        // Expected start of the selection; a search that fails, or one for an empty string, leaves
        // the caret where it was.
        int start;
    } cases[] = {
        {0, "abc", TRUE, TRUE, TRUE, 0},  {1, "abc", TRUE, TRUE, TRUE, 8},
        {1, "abc", TRUE, FALSE, TRUE, 4}, {11, "abc", FALSE, TRUE, TRUE, 8},
        {8, "abc", FALSE, TRUE, TRUE, 0}, {8, "abc", FALSE, FALSE, TRUE, 4},
        {9, "abc", TRUE, TRUE, TRUE, 0},  // round the end
        {0, "abc", FALSE, TRUE, TRUE, 8}, // round the start
        {0, "xyz", TRUE, TRUE, FALSE, 0}, {3, "", TRUE, TRUE, FALSE, 3},
    };
    for (const auto& c : cases)
    {
        // Collapses the selection left by the previous case, so the cases do not depend on their
        // order.
        edit.SetSel(c.caret, c.caret);
        EXPECT_EQ(view->FindText(c.what, c.next, c.matchCase), c.found) << c.caret << c.what;
        int start = -1, end = -1;
        edit.GetSel(start, end);
        EXPECT_EQ(start, c.start) << c.caret << c.what << c.next << c.matchCase;
        EXPECT_EQ(end, c.found ? c.start + int(std::string(c.what).size()) : c.start) << c.caret;
    }
}

TEST_F(MfcEditView, CharFromPointGivesTheIndexUnderAPoint)
{
    view->SetWindowText("an L-system source");
    CEdit& edit = view->GetEditCtrl();
    // The text has 18 characters, so 18 is the position just past the last one; 3 and 12 are the
    // "L" and the "s" of "source".
    for (int index : {0, 3, 12, 18})
    {
        const CPoint at = edit.PosFromChar(UINT(index));
        EXPECT_EQ(view->CharFromPoint(at), index);
    }
}
TEST_F(MfcEditView, LinesAreShownOneBelowTheOther)
{
    const std::string text = "OBJECT A\r\n  CONSTRUCTOR\nEND";
    view->SetWindowText(text.c_str());
    CEdit& edit = view->GetEditCtrl();
    EXPECT_EQ(edit.GetLineCount(), 3);
    // "OBJECT A" and its CRLF take 0 to 9, so the second line starts at 10; its 13 characters and
    // a lone LF put the third at 24.
    const int second = int(text.find("  CONSTRUCTOR")), third = int(text.find("END"));
    const struct
    {
        int line, start, length;
    } lines[] = {{0, 0, 8}, {1, second, 13}, {2, third, 3}};
    // Below any real position, so a first line at y 0 still passes the strict comparison.
    int previousTop = -1;
    for (const auto& l : lines)
    {
        EXPECT_EQ(edit.LineIndex(l.line), l.start);
        EXPECT_EQ(edit.LineLength(l.start), l.length);
        // One past the start is still inside the line, as the shortest line has three characters.
        EXPECT_EQ(edit.LineFromChar(l.start + 1), l.line);
        char buffer[32] = {};
        EXPECT_EQ(edit.GetLine(l.line, buffer, int(sizeof buffer)), l.length);
        EXPECT_EQ(std::string(buffer, size_t(l.length)),
                  text.substr(size_t(l.start), size_t(l.length)));
        // Each line starts at the left, below the one before; a point there
        // gives back its first character, and one past its end its end.
        const CPoint at = edit.PosFromChar(UINT(l.start));
        EXPECT_EQ(at.x, edit.PosFromChar(0).x);
        EXPECT_GT(at.y, previousTop);
        previousTop = at.y;
        EXPECT_EQ(view->CharFromPoint(at), l.start);
        // 380 pixels to the right is past the text but inside the 400 pixel wide view. For the
        // first line the result is 0 + 8, the index before the line break.
        EXPECT_EQ(view->CharFromPoint(CPoint(at.x + 380, at.y + 1)), l.start + l.length);
    }
    // The caret's line goes to the end of the text.
    edit.SetSel(third + 1, third + 1);
    // -1 asks for the line that holds the caret, here index 25 inside "END".
    EXPECT_EQ(edit.LineFromChar(-1), 2);
}
} // namespace
