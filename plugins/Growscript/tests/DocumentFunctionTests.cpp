// RUN, SUBSTRING and MSGBOX inside scripts: the results of RUN, the source
// window and box of a failed one, fields of texts and shown messages.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "gui/RegistryManager.h"
#include "gui/application/ScriptConsent.h"
#include "plugins/lsystem/LSystemDocTemplate.h"
#include "plugins/lsystem/LSystemFunctions.h"
#include "plugins/lsystem/LSystemModule.h"
#include "plugins/lsystem/LSystemSource.h"
#include "plugins/lsystem/LSystemView.h"

#include <fstream>
#include <vector>

namespace
{
// Runs scripts that start other scripts, cut strings and show messages, and checks the numbers
// answered, the source windows opened and the boxes shown. Source writes a script file and
// registers consent for its text, which comes before a RUN of that file. Values then runs a
// calling script and returns its numbers as one trimmed line. A failing RUN opens a document in
// the registered template, so the tests count and inspect the documents there, and the destructor
// closes what is left.
class ScriptDocumentFunctions : public scripttest::ScriptScene
{
protected:
    ScriptDocumentFunctions()
    {
        sources = new LSystemDocTemplate(g_hLsystemModule);
        app.AddDocTemplate(sources);
        RegistryManager::get().Initialize("Velmark", "ScriptDocuments");
    }
    ~ScriptDocumentFunctions() override
    {
        // Walks a copy of the list, because closing a document takes it out of the template's own
        // list.
        for (CDocument* open : std::vector<CDocument*>(sources->Documents()))
        {
            // With the flag cleared, no document counts as having unsaved changes when it closes.
            open->SetModifiedFlag(FALSE);
            open->OnCloseDocument();
        }
    }
    /// A trusted source file of that text.
    std::string Source(const std::string& name, const std::string& text)
    {
        std::ofstream(File(name), std::ios::binary) << text;
        // Consent goes to the text and not to the file name, so both lines must use the same text.
        ScriptConsent::Trust(GString(text));
        return File(name);
    }
    // The count is passed in because the values may be calls with commas of their own, such as RUN
    // with two arguments.
    std::string Values(const std::string& setup, const std::string& values, int count)
    {
        std::string format = "%d";
        for (int i = 1; i < count; ++i)
            format += " %d";
        const scripttest::ScriptResult run = RunWriting(
            setup + " WRITELN id = f, string = FORMAT(\"" + format + "\", " + values + ");");
        EXPECT_TRUE(run.ran) << run.error_message;
        std::string written = Written();
        while (!written.empty() && (written.back() == '\n' || written.back() == ' '))
            written.pop_back();
        return written;
    }
    LSystemDocTemplate* sources = nullptr;
};

TEST_F(ScriptDocumentFunctions, RunAnswersWhatWentWrong)
{
    const std::string ok = Source("ok.l", "//TARGET=LS_SCRIPT\nOBJECT Ok END");
    const std::string fails =
        Source("fails.l", "//TARGET=LS_SCRIPT\nOBJECT F CONSTRUCTOR\n [DRAW] END END");
    std::ofstream(File("plain.bmp"), std::ios::binary) << "no picture";
    // In order: a script that runs gives -1, the same file with the second argument "WRITELN"
    // gives 0, a missing file -3, a number that is no string -2, and a file that is no picture -4.
    EXPECT_EQ(Values("",
                     "RUN(\"" + ok + "\"), RUN(\"" + ok + "\", \"WRITELN\"), RUN(\"" +
                         File("none.l") + "\"), RUN(999), RUN(\"" + File("plain.bmp") + "\")",
                     5),
              "-1 0 -3 -2 -4");
    // A failing entry, three times: one window with the error, one box.
    EXPECT_EQ(Values("VAR r = 0; FOR i = 1, 3 DO r = r + RUN(\"" + fails + "\"); END", "r", 1),
              "-15");
    ASSERT_EQ(sources->Documents().size(), 1u);
    auto* source = dynamic_cast<CLSystemSource*>(sources->Documents()[0]);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->error_line, 3);
    EXPECT_EQ(source->error_token.str(), "DRAW]");
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("unknown name"), std::string::npos);
    auto* view = dynamic_cast<CLSystemView*>(source->getFirstView());
    ASSERT_NE(view, nullptr);
    int start = 0, end = 0;
    view->GetEditCtrl().GetSel(start, end);
    // A selection that is not empty shows that the window marks a place in the text.
    EXPECT_GT(end, start);
}

TEST_F(ScriptDocumentFunctions, ARunThatReachesItselfEndsAtTheNestingLimit)
{
    // The path is needed before the file exists, since the script has its own path in its text.
    const std::string self = File("self.l");
    Source("self.l",
           "//TARGET=LS_SCRIPT\nOBJECT S CONSTRUCTOR VAR r = RUN(\"" + self + "\"); END END");
    // The outermost run still answers -1, as a successful one does: the refusal deep inside does
    // not travel up through the nested calls.
    EXPECT_EQ(Values("", "RUN(\"" + self + "\")", 1), "-1");
    // The run beyond the limit says so; the failed place is shown once.
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.texts()[0], "Scripts nested too deeply: a script was not run.");
    EXPECT_EQ(sources->Documents().size(), 1u);
}

TEST_F(ScriptDocumentFunctions, SubstringCutsFields)
{
    // A null field stands for the answer -1: an index past the end or below 0, an empty field, or
    // a separator that is no string.
    const struct
    {
        const char* call;
        const char* field;
    } cases[] = {
        {"SUBSTRING(\"a|b|c\", 1)", "b"},    {"SUBSTRING(\"a;b\", 1, \";\")", "b"},
        {"SUBSTRING(\"a|b\", 5)", nullptr},  {"SUBSTRING(\"|a\", 0)", nullptr},
        {"SUBSTRING(\"a|b\", -1)", nullptr}, {"SUBSTRING(\"a,b\", 1, 999)", nullptr},
    };
    for (const auto& c : cases)
    {
        // The script tells the two kinds of answer apart itself: a negative one is written as a
        // number, any other is a string to write as it is.
        const scripttest::ScriptResult run =
            RunWriting(std::string("VAR s = ") + c.call +
                       "; IF (s < 0) THEN WRITELN id = f, string = FORMAT(\"%d\", s); ELSE "
                       "WRITELN id = f, string = s; ENDIF");
        ASSERT_TRUE(run.ran) << run.error_message;
        EXPECT_EQ(Written(), std::string(c.field ? c.field : "-1") + "\n") << c.call;
    }
    // Text without a separator is one field, so index 0 gives all of it.
    EXPECT_EQ(ExtractSubstringFunction::substring("x", 0, "|").str(), "x");
    // A wrong number of arguments does not parse.
    EXPECT_FALSE(RunBody("VAR s = SUBSTRING(\"a\");").ran);
    EXPECT_FALSE(RunBody("VAR s = RUN(\"a\", 1, 2);").ran);
}

TEST_F(ScriptDocumentFunctions, MsgBoxShowsTwoLines)
{
    ASSERT_TRUE(RunBody("MSGBOX text = \"x\\ny\"; MSGBOX text = 999;").ran);
    // Just one box is expected, since 999 is no string and shows nothing.
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"x \ny"});
}
} // namespace
