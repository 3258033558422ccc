// Questions, file dialogs, the information line, Escape and the strings of
// a run: YESNO, FILEBOX, INFOLINE, CHECKESC, DELETE_STRING and STR2FLOAT.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "platform/dlgs.h"
#include "platform/messages.h"
#include "platform/program/DialogUser.h"
#include "platform/windows_ui.h"

#include <fstream>
#include <string>
#include <vector>

namespace
{
class ScriptDialogs : public scripttest::ScriptScene
{
protected:
    /// The written line of whole values after `setup`.
    std::string Values(const std::string& setup, const std::string& values)
    {
        // One %d is needed for each value, and they are counted by commas: "a, b, c, d" has three,
        // which gives four. A value must therefore hold no comma of its own, so calls with several
        // arguments belong in the setup.
        std::string format = "%d";
        for (char c : values)
            if (c == ',')
                format += " %d";
        const scripttest::ScriptResult run = RunWriting(
            setup + " WRITELN id = f, string = FORMAT(\"" + format + "\", " + values + ");");
        EXPECT_TRUE(run.ran) << run.error_message;
        std::string written = Written();
        while (!written.empty() && (written.back() == '\n' || written.back() == ' '))
            written.pop_back();
        return written;
    }
};

TEST_F(ScriptDialogs, QuestionsShowTheirLinesAndUnusableStringsAskNothing)
{
    mrvtest::MessageBoxAnswer yes(IDYES);
    // Only a is a usable question and gets 1 for Yes. The number -1 and the deleted string s give
    // -1, also from STR2FLOAT, and INFOLINE must accept s without failing the run.
    EXPECT_EQ(Values("VAR s = \"gone\", t = \"kept\"; DELETE_STRING string = s; "
                     "VAR a = YESNO(\"One.\\nTwo. A \\q stays\"), b = YESNO(-1), c = YESNO(s), "
                     "d = STR2FLOAT(s); INFOLINE text = s;",
                     "a, b, c, d"),
              "1 -1 -1 -1");
    ASSERT_EQ(yes.texts().size(), 1u);
    // The script's \n becomes a line break with a space before it, while the unknown \q keeps its
    // backslash.
    EXPECT_EQ(yes.texts()[0], "One. \nTwo. A \\q stays");
    EXPECT_EQ(yes.boxes()[0].type & MB_TYPEMASK, UINT(MB_YESNO));
    // The other strings keep their positions.
    const scripttest::ScriptResult kept = RunWriting(
        "VAR s = \"gone\", t = \"kept\"; DELETE_STRING string = s; WRITELN id = f, string = t;");
    ASSERT_TRUE(kept.ran) << kept.error_message;
    EXPECT_EQ(Written(), "kept\n");
    mrvtest::MessageBoxAnswer no(IDNO);
    EXPECT_EQ(Values("VAR a = YESNO(\"Go?\");", "a"), "0");
}

TEST_F(ScriptDialogs, TheInformationLineShowsTextLiterally)
{
    // The %d is the point here: text used as a format would lose it or print a stray number.
    ASSERT_TRUE(RunBody("INFOLINE text = \"100%d done\";").ran);
    EXPECT_EQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).str(), "100%d done");
}

TEST_F(ScriptDialogs, NumbersFromTextAndEscapeUntilTheFlagIsCleared)
{
    const scripttest::ScriptResult numbers = RunWriting(
        "WRITELN id = f, string = FORMAT(\"%f %f\", STR2FLOAT(\"-12.5\"), STR2FLOAT(\"3\"));");
    ASSERT_TRUE(numbers.ran) << numbers.error_message;
    EXPECT_EQ(Written(), "-12.500000 3.000000\n");

    // Two checks in one run show whether the first one uses up the answer: a holds the first, the
    // field holds the second.
    const std::string twice = "CHECKESC; VAR a = CHECKESC.pressed; CHECKESC;";
    EXPECT_EQ(Values(twice, "a, CHECKESC.pressed"), "0 0");
    // This thread stands for the main window's, with an Escape waiting.
    const GTools::MainWindowThreadFunction before =
        GTools::SetMainWindowThreadFunction([] { return GetCurrentThreadId(); });
    // The key is posted, not sent, so it stays in the queue until the script looks for it.
    PostMessageA(main->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Values(twice, "a, CHECKESC.pressed"), "1 1");
    // One key press gave 1 twice, so the flag outlasts both the message and the check. It has to
    // be reset here before the last run can read 0.
    GTools::ResetInterrupt();
    EXPECT_EQ(Values(twice, "a, CHECKESC.pressed"), "0 0");
    GTools::SetMainWindowThreadFunction(before);
}

TEST_F(ScriptDialogs, AFileBoxAnswersTheChosenPathAsOneString)
{
    MrvSetHeadless(TRUE);
    const std::string chosen = File("chosen.txt");
    // The file to open must exist, while new.txt is left uncreated because the third box asks
    // where to save.
    std::ofstream(chosen, std::ios::binary) << "x";
    std::vector<std::string> okTexts;
    auto choosing = [&](const std::string& path)
    {
        // The path is copied into the handler, which runs later, inside the dialog. The list of
        // button texts is shared by reference so that all three handlers add to it.
        return [&, path](HWND dialog)
        {
            char text[64] = {};
            // The button's text is read before it is pressed, as it tells an Open dialog from a
            // Save dialog.
            GetDlgItemTextA(dialog, IDOK, text, sizeof text);
            okTexts.push_back(text);
            SetDlgItemTextA(dialog, edt1, path.c_str());
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        };
    };
    std::string written;
    // The three handlers match the three FILEBOX calls of the script in order: two to open, one to
    // save.
    const mrvtest::DialogRun run = mrvtest::ActInDialogs(
        {choosing(chosen), choosing(chosen), choosing(File("new.txt"))},
        [&]
        {
            written = Values("VAR filter = \"Text|*.txt|\", a = FILEBOX(\"Pick\", filter, 0), "
                             "b = FILEBOX(\"Pick\", filter, 0), c = FILEBOX(\"Put\", filter, 1);",
                             "b - a, c - a");
            return true;
        });
    EXPECT_TRUE(run.opened);
    // The same path is the same string; a new one comes at the table's end.
    EXPECT_EQ(written, "0 1");
    ASSERT_EQ(okTexts.size(), 3u);
    EXPECT_EQ(okTexts[0], okTexts[1]);
    EXPECT_NE(okTexts[2], okTexts[0]) << "a Save dialog, not an Open one";
}
} // namespace

namespace
{
// Kept outside the test because the log takes a plain function, which cannot capture a local list.
std::vector<std::string> gDialogUnattended;
void RecordDialogUnattended(LPCSTR line)
{
    gDialogUnattended.push_back(line);
}

TEST_F(ScriptDialogs, UnattendedAQuestionTakesItsDefaultAndAFileBoxIsCancelled)
{
    MrvSetHeadless(TRUE);
    // The list outlives a single test, so lines of an earlier run must go before the count below.
    gDialogUnattended.clear();
    MrvSetUnattendedLog(&RecordDialogUnattended);
    MrvSetUnattended(TRUE);
    // Seen, but left to the platform's unattended answer.
    mrvtest::MessageBoxAnswer passed([](const mrvtest::MessageBoxSeen&) { return 0; });
    const std::string written =
        Values("VAR a = YESNO(\"Go?\"), b = FILEBOX(\"Pick\", \"Text|*.txt|\", 0);", "a, b");
    // Switched back before the checks, so the later tests find dialogs attended again whatever the
    // results.
    MrvSetUnattended(FALSE);
    MrvSetUnattendedLog(nullptr);
    EXPECT_EQ(written, "1 -1");
    EXPECT_EQ(gDialogUnattended.size(), 2u);
}
} // namespace
