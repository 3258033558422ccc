/*
 * Gates script texts by their SHA-256: a text passes when its hash is in the shipped set or on the
 * list in the settings store, and otherwise a question, a refusal or a job's switch decides. A
 * carrier is split into its own text and the sources that text reaches, and each of these is
 * judged by itself. Consent given in a question goes to the stored list through Trust, while a
 * job's allowance stays in memory. The state below is shared by the whole process; its lock is
 * held for short accesses only, not while a question is open or the settings are read.
 */
#include "gui/application/ScriptConsent.h"

#include "gui/GuiModule.h"
#include "gui/GuiResource.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GDialog.h"
#include "gui/responders/GResponder.h"

#include "base/Sha256.h"
#include "platform/windows_ui.h"

#include <mutex>
#include <set>
#include <sstream>

namespace
{
const char kConsentCaption[] = "Script";
const char kConsentRefusedAnswer[] = "Don't run";

// Guards the refusals, the question and both hash sets. It is not recursive: code that holds it
// must not call IsTrusted, AllowedByJob or RecordRefusal, which take it themselves.
std::mutex gConsentLock;
std::vector<GString> gConsentRefusals;
// Null selects the built-in dialog; AskConsent makes that choice at each question.
ScriptConsent::Question gConsentQuestion = nullptr;
/// The hashes of texts a job allowed for the rest of the process.
std::set<std::string> gConsentJobAllowed;
/// The hashes of the texts the program ships.
std::set<std::string> gConsentShipped;

/// The question: the object and its place, the first lines, two buttons.
class ScriptConsentDialog : public GDialog
{
public:
    ScriptConsentDialog(const GString& object, const GString& from, const GString& shown)
        : GDialog(g_hGuiModule, unsigned(IDD_GV_SCRIPT_CONSENT), nullptr), m_object(object),
          m_from(from), m_shown(shown)
    {
    }

protected:
    BOOL OnInitDialog() override
    {
        GDialog::OnInitDialog();
        const GString about = "The script of \"" + m_object + "\" from \"" + m_from +
                              "\" has not been approved. It runs with your rights.";
        ::SetDlgItemTextA(m_hWnd, IDC_GV_SCRIPT_ABOUT, about.c_str());
        // The edit control shows CR LF line ends.
        std::string lines;
        for (char c : m_shown.str())
        {
            if (c == '\n')
                lines += '\r';
            lines += c;
        }
        ::SetDlgItemTextA(m_hWnd, IDC_GV_SCRIPT_LINES, lines.c_str());
        // The refusal has the focus; nothing of the text is selected.
        ::SetFocus(::GetDlgItem(m_hWnd, IDCANCEL));
        // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
        // focus to its default control.
        return FALSE;
    }

private:
    GString m_object;
    GString m_from;
    GString m_shown;
};

// Has the signature of ScriptConsent::Question, so AskConsent can use it in place of an installed
// one. Only IDOK is consent; every other result of the dialog refuses.
bool ConsentDialogQuestion(const GString& object, const GString& from, const GString& shown)
{
    ScriptConsentDialog dialog(object, from, shown);
    return dialog.DoModal() == IDOK;
}

// Reads the store afresh at each call, so a hash that Trust has just written counts at the next
// lookup. The entry is cut at white space: "aa  bb " gives "aa" and "bb", and a missing entry
// gives an empty list.
std::vector<std::string> TrustedHashes()
{
    const CString stored = RegistryManager::get().GetProfileString(
        ScriptConsent::kSection, ScriptConsent::kTrustedEntry, "");
    std::vector<std::string> hashes;
    std::istringstream words{std::string(stored.str())};
    for (std::string word; words >> word;)
        hashes.push_back(word);
    return hashes;
}

void RecordRefusal(const GString& object, const GString& from)
{
    const GString line = "\"" + object + "\" from \"" + from + "\" was not run: not approved";
    {
        // The lock ends with this block, so the log call below runs without it and a log function
        // may read Refusals().
        std::lock_guard<std::mutex> hold(gConsentLock);
        gConsentRefusals.push_back(line);
    }
    if (MrvIsUnattended())
        MrvUnattendedAnswer(kConsentCaption, line.c_str(), kConsentRefusedAnswer);
}

// Kept apart from IsTrusted on purpose of meaning: a text a job allowed passes Approve, yet still
// counts as untrusted for a carrier.
bool AllowedByJob(const std::string& hash)
{
    std::lock_guard<std::mutex> hold(gConsentLock);
    return gConsentJobAllowed.count(hash) != 0;
}

/// The texts of a carrier that are not trusted, each with its place: its
/// own first (with no place), then those of the sources it reaches.
std::vector<ScriptConsent::ReachedSource> UntrustedTextsOf(const ScriptCarrier& carrier)
{
    std::vector<ScriptConsent::ReachedSource> untrusted;
    // A carrier without a script runs nothing.
    if (!carrier.carries_script())
        return untrusted;
    const GString own = carrier.carrier_text();
    // The empty place marks the carrier's own text; ApproveAll tests for it and shows
    // carrier_place() instead.
    if (!ScriptConsent::IsTrusted(own))
        untrusted.push_back({GString(), own});
    // Sources are checked even when the carrier's own text is trusted, because that text can stay
    // the same while a file it reads changes.
    for (ScriptConsent::ReachedSource& reached : ScriptConsent::ReachedSources(own))
        if (!ScriptConsent::IsTrusted(reached.text))
            untrusted.push_back(std::move(reached));
    return untrusted;
}

bool AskConsent(const GString& object, const GString& from, const GString& shown)
{
    // Comes before the installed question is looked up, so an unattended run does not call that
    // one either.
    if (MrvIsUnattended())
        return false;
    ScriptConsent::Question question = nullptr;
    {
        std::lock_guard<std::mutex> hold(gConsentLock);
        // Copied under the lock and called after its release: a question can stay open for long,
        // and it may call back into this class.
        question = gConsentQuestion;
    }
    return question ? question(object, from, shown) : ConsentDialogQuestion(object, from, shown);
}
} // namespace

ScriptCarrier::~ScriptCarrier() = default;

// Hashes the bytes as they are, so one changed line end makes a different text that needs its own
// approval.
std::string ScriptConsent::Hash(const GString& text)
{
    return Sha256::Hex(text.c_str(), size_t(text.length()));
}

std::vector<ScriptConsent::ReachedSource> ScriptConsent::ReachedSources(const GString& text)
{
    const SourceFinder finder = SourceFinderHook::Get();
    return finder ? finder(text) : std::vector<ReachedSource>();
}

bool ScriptConsent::IsTrusted(const ScriptCarrier& carrier)
{
    return UntrustedTextsOf(carrier).empty();
}

bool ScriptConsent::IsTrusted(const GString& text)
{
    const std::string hash = Hash(text);
    {
        std::lock_guard<std::mutex> hold(gConsentLock);
        if (gConsentShipped.count(hash))
            return true;
    }
    for (const std::string& known : TrustedHashes())
        if (known == hash)
            return true;
    return false;
}

void ScriptConsent::TrustShipped(const GString& text)
{
    const std::string hash = Hash(text);
    std::lock_guard<std::mutex> hold(gConsentLock);
    gConsentShipped.insert(hash);
}

// The early return keeps a hash from being listed twice and keeps shipped texts off the stored
// list. The entry is rewritten whole: "h1 h2" becomes "h1 h2 h3", and the first hash stands
// without a separator.
void ScriptConsent::Trust(const GString& text)
{
    if (IsTrusted(text))
        return;
    std::string list;
    for (const std::string& known : TrustedHashes())
        list += known + " ";
    list += Hash(text);
    RegistryManager::get().WriteProfileString(kSection, kTrustedEntry, list.c_str());
}

bool ScriptConsent::AllowInJobs()
{
    return RegistryManager::get().GetProfileInt(kSection, kAllowInJobsEntry, 0) != 0;
}

void ScriptConsent::SetAllowInJobs(bool allow)
{
    RegistryManager::get().WriteProfileInt(kSection, kAllowInJobsEntry, allow ? 1 : 0);
}

GString ScriptConsent::FirstLines(const GString& text)
{
    const std::string& all = text.str();
    size_t end = 0;
    for (int line = 0; line < kShownLines && end != std::string::npos; ++line)
    {
        end = all.find('\n', end);
        // Steps past the line end so that the next search starts on the following line. The test
        // matters: npos plus one would wrap to 0.
        if (end != std::string::npos)
            ++end;
    }
    // With 20 lines the cut falls after the eighth line end and "..." follows. A text of exactly
    // eight lines ends where the search stops and is returned whole.
    if (end == std::string::npos || end >= all.size())
        return text;
    return GString(all.substr(0, end) + "...");
}

bool ScriptConsent::Approve(const GString& object, const GString& from, const GString& text)
{
    // Judges this text alone; the sources it reaches are looked up for carriers, in
    // UntrustedTextsOf.
    if (IsTrusted(text) || AllowedByJob(Hash(text)))
        return true;
    if (!AskConsent(object, from, FirstLines(text)))
    {
        RecordRefusal(object, from);
        return false;
    }
    Trust(text);
    return true;
}

bool ScriptConsent::ApproveAll(const std::vector<const ScriptCarrier*>& carriers)
{
    GString names, places, shown;
    std::vector<GString> texts;
    for (const ScriptCarrier* carrier : carriers)
    {
        if (!carrier)
            continue;
        const std::vector<ReachedSource> untrusted = UntrustedTextsOf(*carrier);
        if (untrusted.empty())
            continue;
        names += (names.length() ? ", " : "") + carrier->carrier_label();
        for (const ReachedSource& source : untrusted)
        {
            const bool own = !source.place.length();
            const GString place = own ? carrier->carrier_place() : source.place;
            // A place already listed is not added again, so two carriers from demo.mrv name it
            // once.
            if (places.str().find(place.str()) == std::string::npos)
                places += (places.length() ? ", " : "") + place;
            // Each excerpt gets a heading: "// Fir" for a carrier's own text, "// Fence:
            // /home/user/posts.l" for a source it reaches.
            shown += "// " + carrier->carrier_label() + (own ? GString() : ": " + place) + "\n" +
                     FirstLines(source.text) + "\n";
            texts.push_back(source.text);
        }
    }
    if (texts.empty())
        return true;
    if (!AskConsent(names, places, shown))
    {
        RecordRefusal(names, places);
        return false;
    }
    // Runs only after consent to the whole set. When two carriers share a text, the second Trust
    // finds it listed and returns.
    for (const GString& text : texts)
        Trust(text);
    return true;
}

std::vector<ScriptCarrier*> ScriptConsent::CarriersIn(GResponder* root)
{
    std::vector<ScriptCarrier*> carriers;
    for (GResponder_Traverser walk(root, true); walk(); ++walk)
        if (auto* carrier = dynamic_cast<ScriptCarrier*>(walk.object()))
            carriers.push_back(carrier);
    return carriers;
}

bool ScriptConsent::ApproveProject(const std::vector<ScriptCarrier*>& carriers)
{
    const bool approved =
        ApproveAll(std::vector<const ScriptCarrier*>(carriers.begin(), carriers.end()));
    // After a refusal each carrier is judged again by itself, so one whose texts are all trusted
    // still runs beside the refused ones.
    for (ScriptCarrier* carrier : carriers)
        carrier->set_script_allowed(approved || IsTrusted(*carrier));
    return approved;
}

bool ScriptConsent::ApproveForJob(const std::vector<ScriptCarrier*>& carriers,
                                  const GString& project, GString& line)
{
    GString names;
    std::vector<GString> texts;
    for (ScriptCarrier* carrier : carriers)
    {
        const std::vector<ReachedSource> untrusted = UntrustedTextsOf(*carrier);
        if (untrusted.empty())
            continue;
        names += (names.length() ? ", " : "") + carrier->carrier_label();
        for (const ReachedSource& source : untrusted)
            texts.push_back(source.text);
    }
    // Cleared first, so a caller that reuses its string does not see an earlier job's message when
    // every script is trusted.
    line = GString();
    if (!names.length())
    {
        // Every script is trusted: each runs, as it would after the
        // project's question.
        for (ScriptCarrier* carrier : carriers)
            carrier->set_script_allowed(true);
        return true;
    }
    const bool allowed = AllowInJobs();
    for (ScriptCarrier* carrier : carriers)
        carrier->set_script_allowed(allowed || IsTrusted(*carrier));
    if (allowed)
    {
        std::lock_guard<std::mutex> hold(gConsentLock);
        // Goes to the set in memory, not through Trust: Approve then lets these texts and sources
        // run, but the stored list does not change.
        for (const GString& text : texts)
            gConsentJobAllowed.insert(Hash(text));
    }
    line = allowed ? "Scripts not approved run because AllowInJobs is set: " + names
                   : "Project " + project + " holds scripts that are not approved: " + names;
    return allowed;
}

ScriptConsent::Question ScriptConsent::SetQuestion(Question question)
{
    std::lock_guard<std::mutex> hold(gConsentLock);
    Question old = gConsentQuestion;
    gConsentQuestion = question;
    return old;
}

std::vector<GString> ScriptConsent::Refusals()
{
    std::lock_guard<std::mutex> hold(gConsentLock);
    return gConsentRefusals;
}

void ScriptConsent::ClearRefusals()
{
    std::lock_guard<std::mutex> hold(gConsentLock);
    gConsentRefusals.clear();
}
