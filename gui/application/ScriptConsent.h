// The gate of scripts that arrive from elsewhere: a script text runs only
// when its SHA-256 is on the trusted list of the settings store (section
// "Scripts"), which holds the texts typed or saved in this program's source
// windows, shipped with it or approved once by the user. Any other text is
// shown first with the question "Run" or "Don't run"; an unattended run
// asks nothing, refuses and logs one line.
//
// It gates every plug-in's scripts. A script text runs only when its SHA-256 is on the trusted list
// (settings section "Scripts", entry "Trusted", the hashes as `sha256sum` prints them): a text
// compiled or saved from a source window joins it, the program's own new-script text too, and a
// text the user approved with "Run" in the question that names the object, the file it came from
// and the text's first lines. "Don't run" leaves a script object passive and makes `RUN` answer -5;
// refusals are recorded, and an unattended run asks nothing, refuses and logs one line.
//
// Objects that run their scripts while a scene is drawn answer `ScriptCarrier` (label, text,
// place), through which one question covers all the carriers of a project; "AllowInJobs" in the
// same section is the switch for `morvane -job`.
//
// Every source the L-system parser reads from a place (an ancestor of `INHERITS`, a file of
// `IMPORT`) passes the gate too (`LParser::SetSourceGate`; the trace grammar's tests and tools let
// their own sources pass), and a carrier counts as trusted only with every source its text reaches:
// the parser module installs the finder (`ScriptConsent::SetSourceFinder`,
// `LParser::SourcesReachedBy`: the quoted places after `INHERITS` and `IMPORT` file =, followed
// through their texts), so the project's question lists those sources and `morvane -job` refuses a
// carrier that reads an untrusted file. What a job allowed through "AllowInJobs" runs without a
// question for the rest of the process. The question is kept as
// `build/screenshots/script-consent.png`, a script's question over the information line it wrote as
// `build/screenshots/growscript-dialogs.png` (both on Xvfb).
#pragma once

#include "base/GString.h"
#include "base/InstalledHook.h"

#include <string>
#include <vector>

/// An object that runs its script while a scene is drawn; the project read
/// and the job runner find such objects through this interface.
class ScriptCarrier
{
public:
    virtual ~ScriptCarrier();
    virtual GString carrier_label() const = 0;
    virtual GString carrier_text() const = 0;
    /// False for a carrier that holds no script at all (it runs nothing and
    /// is never asked about).
    virtual bool carries_script() const { return true; }
    /// The file or library place the script came from.
    virtual GString carrier_place() const = 0;
    /// Refused (false), the object stays passive: it runs nothing until a
    /// later approval allows it again.
    virtual void set_script_allowed(bool allowed) = 0;
};

class GResponder;

class ScriptConsent
{
public:
    /// A source that a script text reads from a place (an ancestor or an
    /// import): the place and its text.
    struct ReachedSource
    {
        GString place;
        GString text;
    };
    /// Lists the sources a text reaches, those reached through them too.
    /// The language module installs it; without one a text reaches none.
    using SourceFinder = std::vector<ReachedSource> (*)(const GString& text);
    using SourceFinderHook = GHook<SourceFinder, ScriptConsent>;
    static std::vector<ReachedSource> ReachedSources(const GString& text);

    /// The settings section and its entries.
    static constexpr const char* kSection = "Scripts";
    static constexpr const char* kTrustedEntry = "Trusted";
    static constexpr const char* kAllowInJobsEntry = "AllowInJobs";
    /// The question shows this many lines of the text at most.
    static constexpr int kShownLines = 8;

    /// The SHA-256 of the text's bytes, as sha256sum prints it.
    static std::string Hash(const GString& text);
    static bool IsTrusted(const GString& text);
    /// The carrier's text and every source it reaches are trusted.
    static bool IsTrusted(const ScriptCarrier& carrier);
    /// Puts the text's hash on the trusted list.
    static void Trust(const GString& text);
    /// A text that ships with the program (a source beside a module):
    /// trusted until the process ends, never put on the stored list.
    static void TrustShipped(const GString& text);

    /// `morvane -job` runs carriers whose scripts are not trusted.
    static bool AllowInJobs();
    static void SetAllowInJobs(bool allow);

    /// True when the text may run: a trusted text (or one a job allowed) at
    /// once; any other after the user answered "Run" (the text is trusted
    /// from then on). A refusal is recorded; unattended, nothing is asked
    /// and the refusal is logged.
    static bool Approve(const GString& object, const GString& from, const GString& text);
    /// One question for several carriers (a project read): true when every
    /// text, and every source one reaches, is trusted or the user answered
    /// "Run", which trusts them all.
    static bool ApproveAll(const std::vector<const ScriptCarrier*>& carriers);

    /// The carriers among the responders below `root`, depth first.
    static std::vector<ScriptCarrier*> CarriersIn(GResponder* root);
    /// A project read with a user: one question for its untrusted
    /// carriers, which stay passive after "Don't run"; false then.
    static bool ApproveProject(const std::vector<ScriptCarrier*>& carriers);
    /// A job's project: true when its carriers may run (every script
    /// trusted, or "AllowInJobs" set: then `line` names the objects run
    /// because of it); false with `line` naming the project and the objects
    /// whose scripts are not trusted. Allowed, their texts and the sources
    /// they reach run without a question until the process ends.
    static bool ApproveForJob(const std::vector<ScriptCarrier*>& carriers, const GString& project,
                              GString& line);

    /// The question itself: true for "Run". Tests replace it; null restores
    /// the dialog. Answers the one it replaced.
    using Question = bool (*)(const GString& object, const GString& from, const GString& shown);
    static Question SetQuestion(Question question);
    /// The text the question shows: its first lines, "..." when cut.
    static GString FirstLines(const GString& text);

    /// What was refused since the start (or the last clear), one line each.
    static std::vector<GString> Refusals();
    static void ClearRefusals();
};
