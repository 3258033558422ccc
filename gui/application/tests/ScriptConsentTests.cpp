// The script gate: trusted texts run at once, others after "Run", and an
// unattended run refuses without asking.
#include "gui/application/ScriptConsent.h"

#include "gui/GuiResource.h"
#include "gui/RegistryManager.h"
#include "platform/program/DialogUser.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
struct ConsentAsked
{
    GString object, from, shown;
};
std::vector<ConsentAsked> gConsentAsked;
// SetUp does not reset this, so a test whose result depends on the answer sets it first.
bool gConsentAnswer = false;

// Records the question before answering, so refused questions are counted as well.
bool RecordingQuestion(const GString& object, const GString& from, const GString& shown)
{
    gConsentAsked.push_back({object, from, shown});
    return gConsentAnswer;
}

std::vector<std::string> gConsentLogged;
void RecordingLog(LPCSTR line)
{
    gConsentLogged.push_back(line);
}

class ScriptConsentGate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistryManager::get().Initialize("Velmark", "ScriptConsent");
        // The null entry stands for the whole section, so the trusted list and AllowInJobs both
        // start out empty in each test. The shipped texts and those a job allowed live in memory
        // until the process ends and are not reset here.
        RegistryManager::get().WriteProfileString(ScriptConsent::kSection, nullptr, nullptr);
        m_old = ScriptConsent::SetQuestion(&RecordingQuestion);
        gConsentAsked.clear();
        ScriptConsent::ClearRefusals();
    }
    void TearDown() override
    {
        // The question, the unattended mode and its log are state of the process; left in place
        // they would change how later tests are answered.
        ScriptConsent::SetQuestion(m_old);
        MrvSetUnattended(FALSE);
        MrvSetUnattendedLog(nullptr);
    }
    ScriptConsent::Question m_old = nullptr;
};

// A carrier with fixed texts and one common place. It inherits carries_script(), which answers
// true, so its text is always examined.
struct TestCarrier : ScriptCarrier
{
    TestCarrier(const char* label, const char* text) : label(label), text(text) {}
    GString carrier_label() const override { return label; }
    GString carrier_text() const override { return text; }
    GString carrier_place() const override { return "demo.mrv"; }
    void set_script_allowed(bool on) override { allowed = on; }
    GString label, text;
    // Starts as true, so a false seen later must come from a call of set_script_allowed.
    bool allowed = true;
};
} // namespace

TEST_F(ScriptConsentGate, AsksOnceThenTrustsAndStoresTheHashSha256sumGives)
{
    const GString text = "//TARGET=LS_SCRIPT\nOBJECT A END\n";
    gConsentAnswer = false;
    EXPECT_FALSE(ScriptConsent::Approve("Script", "trees.odb", text));
    ASSERT_EQ(gConsentAsked.size(), 1u);
    EXPECT_EQ(gConsentAsked[0].object.str(), "Script");
    EXPECT_EQ(gConsentAsked[0].from.str(), "trees.odb");
    // Two lines are fewer than the eight shown, so the question gets the full text without "...".
    EXPECT_EQ(gConsentAsked[0].shown.str(), text.str());
    ASSERT_EQ(ScriptConsent::Refusals().size(), 1u);
    EXPECT_EQ(ScriptConsent::Refusals()[0].str(),
              "\"Script\" from \"trees.odb\" was not run: not approved");
    // "Don't run" trusts nothing: the next run asks again.
    gConsentAnswer = true;
    EXPECT_TRUE(ScriptConsent::Approve("Script", "trees.odb", text));
    EXPECT_TRUE(ScriptConsent::Approve("Script", "trees.odb", text));
    // Three calls made two questions: the refusal, then the approval. The last call found the hash
    // on the stored list.
    EXPECT_EQ(gConsentAsked.size(), 2u);

    mrvtest::ScratchFolder folder("mrv-consent-");
    // Binary mode writes the text's bytes unchanged, so sha256sum reads what Hash was given.
    std::ofstream(folder.file("text"), std::ios::binary) << text.str();
    std::string printed;
    ASSERT_TRUE(mrvtest::RunProgram("sha256sum " + folder.file("text"), &printed, nullptr));
    const CString stored = RegistryManager::get().GetProfileString(
        ScriptConsent::kSection, ScriptConsent::kTrustedEntry, "");
    // sha256sum prints 64 hex digits before the file name. Comparing them with the entire entry
    // also shows that one hash is stored, with no separator around it.
    EXPECT_EQ(std::string(stored.str()), printed.substr(0, 64));
}

TEST_F(ScriptConsentGate, AShippedTextRunsWithoutAQuestionAndIsNeverStored)
{
    const GString shipped = "OBJECT Shipped { from beside the module }\nEND\n";
    ScriptConsent::TrustShipped(shipped);
    gConsentAnswer = false;
    EXPECT_TRUE(ScriptConsent::Approve("startup", "startup0.l", shipped));
    EXPECT_TRUE(gConsentAsked.empty());
    // Approval came from the set in memory; an entry here would outlast the process.
    EXPECT_EQ(
        std::string(RegistryManager::get()
                        .GetProfileString(ScriptConsent::kSection, ScriptConsent::kTrustedEntry, "")
                        .str()),
        "");
    // A changed copy is asked about like any other text.
    EXPECT_FALSE(ScriptConsent::Approve("startup", "startup0.l", shipped + "X"));
    // The added "X" gives another hash, and this is the only question of the test: the unchanged
    // text caused none.
    EXPECT_EQ(gConsentAsked.size(), 1u);
}

TEST_F(ScriptConsentGate, ShowsTheFirstLinesOnly)
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "line " + std::to_string(i) + "\n";
    const std::string shown = ScriptConsent::FirstLines(GString(text)).str();
    EXPECT_EQ(shown.substr(0, 7), "line 0\n");
    EXPECT_NE(shown.find("line 7\n..."), std::string::npos);
    EXPECT_EQ(shown.find("line 8"), std::string::npos);
}

TEST_F(ScriptConsentGate, UnattendedRunsAskNothingAndLogTheRefusal)
{
    MrvSetUnattended(TRUE);
    gConsentLogged.clear();
    MrvSetUnattendedLog(&RecordingLog);
    // Set to "Run" so that the refusal below can only come from the unattended mode and not from
    // the question.
    gConsentAnswer = true;
    EXPECT_FALSE(ScriptConsent::Approve("Script", "trees.odb", "OBJECT B END"));
    EXPECT_TRUE(gConsentAsked.empty());
    ASSERT_EQ(gConsentLogged.size(), 1u);
    EXPECT_NE(gConsentLogged[0].find("\"Script\" from \"trees.odb\" was not run"),
              std::string::npos);
    // A trusted text still runs.
    ScriptConsent::Trust("OBJECT C END");
    // Approve looks at trust before it considers asking, so the unattended mode does not stop this
    // text.
    EXPECT_TRUE(ScriptConsent::Approve("Script", "trees.odb", "OBJECT C END"));
}

TEST_F(ScriptConsentGate, AProjectAsksOnceForAllItsUntrustedCarriers)
{
    ScriptConsent::Trust("OBJECT Known END");
    TestCarrier known("Known", "OBJECT Known END"), first("Fir", "OBJECT F END"),
        second("Oak", "OBJECT O END");
    gConsentAnswer = false;
    EXPECT_FALSE(ScriptConsent::ApproveAll({&known, &first, &second}));
    ASSERT_EQ(gConsentAsked.size(), 1u);
    // Known is missing from the names because its text was trusted beforehand.
    EXPECT_EQ(gConsentAsked[0].object.str(), "Fir, Oak");
    // Both carriers answer the same place, which is listed once.
    EXPECT_EQ(gConsentAsked[0].from.str(), "demo.mrv");
    gConsentAnswer = true;
    EXPECT_TRUE(ScriptConsent::ApproveAll({&known, &first, &second}));
    EXPECT_TRUE(ScriptConsent::ApproveAll({&first, &second}));
    // The second question trusted both texts, so the call for first and second alone asked
    // nothing.
    EXPECT_EQ(gConsentAsked.size(), 2u);
    EXPECT_FALSE(ScriptConsent::AllowInJobs());
    ScriptConsent::SetAllowInJobs(true);
    EXPECT_TRUE(ScriptConsent::AllowInJobs());
}

TEST_F(ScriptConsentGate, TheQuestionNamesTheObjectAndPlaceAndShowsTheFirstLines)
{
    // Null brings back the built-in dialog, which this test fills, reads and answers; TearDown
    // puts the earlier question back.
    ScriptConsent::SetQuestion(nullptr);
    MrvSetHeadless(TRUE);
    std::string about, lines, run, dontRun;
    const mrvtest::DialogRun answered = mrvtest::ActInDialog(
        [&](HWND dialog)
        {
            char text[512] = {};
            GetDlgItemTextA(dialog, IDC_GV_SCRIPT_ABOUT, text, sizeof text);
            about = text;
            GetDlgItemTextA(dialog, IDC_GV_SCRIPT_LINES, text, sizeof text);
            lines = text;
            GetDlgItemTextA(dialog, IDOK, text, sizeof text);
            run = text;
            GetDlgItemTextA(dialog, IDCANCEL, text, sizeof text);
            dontRun = text;
            // Posted rather than sent, so the call returns without waiting for the dialog to
            // handle it. IDOK with a zero high word is what a click on that button sends.
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        },
        []
        {
            return ScriptConsent::Approve("Growing fence", "/home/user/fences.odb",
                                          "//TARGET=LS_SCRIPT\nOBJECT Fence\nCONSTRUCTOR\n"
                                          "  VAR f = FILE(\"posts.txt\", 0, 2);\nEND\nEND\n");
        });
    EXPECT_TRUE(answered.opened);
    EXPECT_TRUE(answered.result);
    EXPECT_NE(about.find("\"Growing fence\" from \"/home/user/fences.odb\""), std::string::npos)
        << about;
    // The text was passed with bare LF line ends; the CR LF found here was added while the dialog
    // was set up.
    EXPECT_NE(lines.find("OBJECT Fence\r\nCONSTRUCTOR"), std::string::npos) << lines;
    EXPECT_EQ(run, "Run");
    EXPECT_EQ(dontRun, "Don't run");
}

TEST_F(ScriptConsentGate, AJobRefusesUntrustedCarriersUnlessAllowedInJobs)
{
    ScriptConsent::Trust("OBJECT Known END");
    TestCarrier known("Known", "OBJECT Known END"), fir("Fir", "OBJECT F END");
    GString line;
    EXPECT_FALSE(ScriptConsent::ApproveForJob({&known, &fir}, "demo.mrv", line));
    EXPECT_EQ(line.str(), "Project demo.mrv holds scripts that are not approved: Fir");
    EXPECT_FALSE(fir.allowed);
    // The job as a whole is refused, yet a carrier with a trusted text keeps its permission.
    EXPECT_TRUE(known.allowed);
    ScriptConsent::SetAllowInJobs(true);
    EXPECT_TRUE(ScriptConsent::ApproveForJob({&known, &fir}, "demo.mrv", line));
    EXPECT_EQ(line.str(), "Scripts not approved run because AllowInJobs is set: Fir");
    EXPECT_TRUE(fir.allowed);
    EXPECT_TRUE(gConsentAsked.empty());
    EXPECT_TRUE(ScriptConsent::ApproveForJob({&known}, "demo.mrv", line));
    // The string still held the message about Fir; a job with only trusted scripts empties it.
    EXPECT_EQ(line.str(), "");
    // A project whose every script is trusted runs them.
    TestCarrier again("Known again", "OBJECT Known END");
    // Starts as false, so the true expected below must have been set by ApproveForJob.
    again.allowed = false; // as read with a project
    EXPECT_TRUE(ScriptConsent::ApproveForJob({&again}, "demo.mrv", line));
    EXPECT_TRUE(again.allowed);
    // Nothing the job allowed is trusted from it.
    EXPECT_FALSE(ScriptConsent::IsTrusted("OBJECT F END"));

    gConsentAnswer = false;
    EXPECT_FALSE(ScriptConsent::ApproveProject({&known, &fir}));
    EXPECT_FALSE(fir.allowed);
    EXPECT_TRUE(known.allowed);
    // Fir is asked about although the job had allowed it, since that allowance does not count as
    // trust. It is the first question of the test: the job calls asked none.
    EXPECT_EQ(gConsentAsked.size(), 1u);
}

namespace
{
// Stands in for the language module's finder: a text with the word "IMPORT" reaches one fixed
// source, any other text reaches none.
std::vector<ScriptConsent::ReachedSource> PostsReached(const GString& text)
{
    if (text.str().find("IMPORT") == std::string::npos)
        return {};
    return {{"/home/user/posts.l", "OBJECT Posts END"}};
}
} // namespace

TEST_F(ScriptConsentGate, ACarrierIsTrustedOnlyWithEverySourceItReaches)
{
    // The hook outlives the test and the fixture does not restore it, so the earlier finder is
    // kept and installed again at the end.
    const ScriptConsent::SourceFinder before =
        ScriptConsent::SourceFinderHook::Install(&PostsReached);
    // The fence's own text is trusted, which leaves the imported posts as the sole reason for the
    // refusals below.
    ScriptConsent::Trust("OBJECT Fence IMPORT END");
    ScriptConsent::Trust("OBJECT Plain END");
    TestCarrier fence("Fence", "OBJECT Fence IMPORT END"), plain("Plain", "OBJECT Plain END");
    EXPECT_FALSE(ScriptConsent::IsTrusted(fence));
    EXPECT_TRUE(ScriptConsent::IsTrusted(plain));
    GString line;
    EXPECT_FALSE(ScriptConsent::ApproveForJob({&fence, &plain}, "demo.mrv", line));
    EXPECT_EQ(line.str(), "Project demo.mrv holds scripts that are not approved: Fence");

    // The question names the source that is not trusted and shows it.
    gConsentAnswer = true;
    EXPECT_TRUE(ScriptConsent::ApproveProject({&fence, &plain}));
    ASSERT_EQ(gConsentAsked.size(), 1u);
    EXPECT_EQ(gConsentAsked[0].object.str(), "Fence");
    // The place is the imported file's and not the carrier's demo.mrv, as only the import is
    // untrusted.
    EXPECT_EQ(gConsentAsked[0].from.str(), "/home/user/posts.l");
    EXPECT_EQ(gConsentAsked[0].shown.str(), "// Fence: /home/user/posts.l\nOBJECT Posts END\n");
    // "Run" put the imported text on the trusted list, which was all the fence lacked.
    EXPECT_TRUE(ScriptConsent::IsTrusted(fence));
    ScriptConsent::SourceFinderHook::Install(before);
}
