// The command line: words to a shell command, file name and switches, and
// what the application does for each command.
#include "platform/mfc/afxwin.h"
#include "platform/processes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Stands in for a real application: both ways a shell command can act, File New and opening a
// document, end in a line of the log, so a test can compare what ran, and in what order, with
// plain strings.
class CShellApp : public CWinApp
{
    DECLARE_MESSAGE_MAP()
public:
    CShellApp() : CWinApp("CommandLineTest") {}
    CDocument* OpenDocumentFile(LPCSTR name) override
    {
        log.push_back(std::string("open ") + name);
        // No document is ever returned, so to the caller each open looks like a failed one; the
        // test of FileOpen below relies on this for its FALSE.
        return nullptr;
    }
    void OnNew() { log.push_back("new"); }
    std::vector<std::string> log;
};
// File New has no override to catch; it reaches OnNew as the command ID_FILE_NEW through this map,
// and without the entry "new" would not be logged.
BEGIN_MESSAGE_MAP(CShellApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, OnNew)
END_MESSAGE_MAP()

struct Parsed
{
    int command;
    std::string file, printer, port;
    BOOL splash, embedded, automated, userControl;
};

// Puts the words and the raw line into the application, parses them into a fresh CCommandLineInfo
// and copies out the results. The line counts only when the word list is empty.
Parsed Parse(CWinApp& app, const std::vector<const char*>& words, LPSTR line = nullptr)
{
    app.m_args.assign(words.begin(), words.end());
    app.m_lpCmdLine = line;
    // The user-control flag lives outside the info object and some switches clear it. Without this
    // reset the "-unregserver" row would still see the FALSE left by "-Dde" before it.
    AfxOleSetUserCtrl(TRUE);
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    return {info.m_nShellCommand,
            std::string(info.m_strFileName),
            std::string(info.m_strPrinterName),
            std::string(info.m_strPortName),
            info.m_bShowSplash,
            info.m_bRunEmbedded,
            info.m_bRunAutomated,
            AfxOleGetUserCtrl()};
}
} // namespace

TEST(MfcCommandLine, WordsChooseTheShellCommand)
{
    CShellApp app;
    using C = CCommandLineInfo;
    // The mixed spellings "-P", "-EMBEDDING" and "-RegServer" show that case is ignored. With
    // "-job" the next word is still taken as the file, and of two file names the first wins.
    const struct
    {
        std::vector<const char*> words;
        int command;
        const char* file;
        BOOL splash, embedded, automated, userControl;
    } cases[] = {
        {{}, C::FileNew, "", TRUE, FALSE, FALSE, TRUE},
        {{"scene.mrv"}, C::FileOpen, "scene.mrv", TRUE, FALSE, FALSE, TRUE},
        // "/" starts a path, never a flag.
        {{"/home/ann/p.mrv"}, C::FileOpen, "/home/ann/p.mrv", TRUE, FALSE, FALSE, TRUE},
        {{"-P", "scene.mrv"}, C::FilePrint, "scene.mrv", TRUE, FALSE, FALSE, TRUE},
        {{"-EMBEDDING"}, C::FileNew, "", FALSE, TRUE, FALSE, FALSE},
        {{"-automation"}, C::FileNew, "", FALSE, FALSE, TRUE, FALSE},
        {{"-Dde"}, C::FileDDE, "", TRUE, FALSE, FALSE, FALSE},
        {{"-unregserver"}, C::AppUnregister, "", TRUE, FALSE, FALSE, TRUE},
        {{"-RegServer"}, C::AppRegister, "", TRUE, FALSE, FALSE, TRUE},
        // Unknown flags are left to a derived ParseParam.
        {{"-job", "demo.job"}, C::FileOpen, "demo.job", TRUE, FALSE, FALSE, TRUE},
        {{"a.mrv", "b.mrv"}, C::FileOpen, "a.mrv", TRUE, FALSE, FALSE, TRUE},
    };
    for (const auto& c : cases)
    {
        Parsed p = Parse(app, c.words);
        // The first row has no words, and indexing an empty vector is undefined, so it gets a
        // label of its own.
        std::string name = c.words.empty() ? "(none)" : c.words[0];
        EXPECT_EQ(p.command, c.command) << name;
        EXPECT_EQ(p.file, c.file) << name;
        EXPECT_EQ(p.splash, c.splash) << name;
        EXPECT_EQ(p.embedded, c.embedded) << name;
        EXPECT_EQ(p.automated, c.automated) << name;
        EXPECT_EQ(p.userControl, c.userControl) << name;
    }

    // After "-pt" the words are taken by position: file, printer, driver, port. The driver has no
    // field in Parsed and goes unchecked.
    Parsed to = Parse(app, {"-pt", "a.mrv", "Printer", "Driver", "Port"});
    EXPECT_EQ(to.command, C::FilePrintTo);
    EXPECT_EQ(to.printer, "Printer");
    EXPECT_EQ(to.port, "Port");

    // Without the words, the line is cut as the shell would.
    char line[] = R"(-job "my scenes/a b.mrv" say\"hi)";
    // The literal is raw, so its backslash is part of the line. The quotes keep "my scenes/a
    // b.mrv" one word, and the escaped quote stays in the last word as a plain character.
    Parsed quoted = Parse(app, {}, line);
    EXPECT_EQ(quoted.file, "my scenes/a b.mrv");
    EXPECT_EQ(MrvSplitCommandLine(line).back(), "say\"hi");
}

TEST(MfcCommandLine, ProcessShellCommandDoesWhatTheLineAsks)
{
    CShellApp app;
    CCommandLineInfo info;
    // New file: the application's handler; no main window means failure.
    EXPECT_FALSE(app.ProcessShellCommand(info));
    // The window is never created; ProcessShellCommand succeeds here with only a non-null main
    // window pointer.
    CWnd main;
    app.m_pMainWnd = &main;
    EXPECT_TRUE(app.ProcessShellCommand(info));
    // Open: the document or failure.
    info.m_nShellCommand = CCommandLineInfo::FileOpen;
    info.m_strFileName = "missing.mrv";
    EXPECT_FALSE(app.ProcessShellCommand(info));
    // Print: the document opens hidden and the program ends.
    info.m_nShellCommand = CCommandLineInfo::FilePrint;
    EXPECT_FALSE(app.ProcessShellCommand(info));
    EXPECT_EQ(app.m_nCmdShow, SW_HIDE);
    info.m_nShellCommand = CCommandLineInfo::FileNothing;
    EXPECT_TRUE(app.ProcessShellCommand(info));
    // The first FileNew ran its handler although it returned FALSE, hence two "new" entries.
    // FileOpen and FilePrint each add an open of the same name, and FileNothing adds none.
    const std::vector<std::string> log = {"new", "new", "open missing.mrv", "open missing.mrv"};
    EXPECT_EQ(app.log, log);
    // The window is declared after the application and so is destroyed first; clearing the pointer
    // keeps the application's destructor from seeing a dead window.
    app.m_pMainWnd = nullptr;
}

namespace
{
// Global because the log hook is given a plain function, which cannot carry a test's local state.
std::vector<std::string> gAnswers;
void NoteAnswer(LPCSTR line)
{
    gAnswers.emplace_back(line);
}
} // namespace

TEST(MfcCommandLine, FileOpenAsksThroughTheFileDialog)
{
    CShellApp app;
    CDocManager manager;
    gAnswers.clear();
    MrvSetUnattendedLog(NoteAnswer);
    MrvSetUnattended(TRUE);
    manager.OnFileOpen(); // the dialog titled "Open" is cancelled: nothing opens
    // The name goes in and out by reference, so this value shows that a cancelled prompt leaves it
    // as it was.
    CString name = "kept.mrv";
    EXPECT_FALSE(manager.DoPromptFileName(name, AFX_IDS_SAVEFILE, 0, FALSE, nullptr));
    MrvSetUnattended(FALSE);
    MrvSetUnattendedLog(nullptr);
    EXPECT_EQ(name, CString("kept.mrv"));
    ASSERT_EQ(gAnswers.size(), 2u);
    // Finding the prefix with rfind at position 0 means "starts with"; the rest of the line may
    // vary.
    EXPECT_EQ(gAnswers[0].rfind("unattended: \"Open\"", 0), 0u) << gAnswers[0];
    EXPECT_EQ(gAnswers[1].rfind("unattended: \"Save As\"", 0), 0u) << gAnswers[1];
    EXPECT_TRUE(app.log.empty());
}
