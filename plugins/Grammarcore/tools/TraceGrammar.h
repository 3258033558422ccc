// A grammar that only records what its derivation does: the commands `DRAW`,
// L, R, `EA`, `EB` (no parameters) and `EMIT` (v, w), a translator that writes one
// line per command and "[" and "]" per branch, and the running of a source
// through them. The tests and the lsysrun tool share it.
#pragma once

#include "plugins/Grammarcore/Grammar.h"
#include "plugins/Grammarcore/Parser.h"
#include "plugins/Grammarcore/Terminals.h"
#include "plugins/Grammarcore/Translator.h"

#include <memory>
#include <string>
#include <vector>

/// The grammar class the trace commands are registered for.
class GcTestGrammar : public Grammar
{
public:
    G_DECLARE_META()
};

/// A class derived from it, with one command of its own ("ED").
class GcDerivedTestGrammar : public GcTestGrammar
{
public:
    G_DECLARE_META()
};

/// Writes one line per command with its values ("%.9g"), "[" and "]" per
/// branch. With a budget, the command after the last one it allows stops
/// the derivation (TraceBudgetSpent).
class RecordingTranslator : public LSystemTranslator
{
public:
    void start_branch() override { lines.push_back("["); }
    void end_branch() override { lines.push_back("]"); }
    virtual void record(const std::string& line);
    std::string trace() const;
    long count(const std::string& line) const;

    std::vector<std::string> lines;
    /// Commands left before the derivation stops; negative: no limit.
    long budget = -1;
};

/// Thrown by a recording translator whose budget is spent.
struct TraceBudgetSpent
{
};

/// Registers DRAW, L, R, EA, EB (no parameters) and EMIT (v, w) for
/// GcTestGrammar, and ED for GcDerivedTestGrammar, while it lives. The
/// sources that the engine's tests and tools read from places are their
/// own: they pass the source gate without a question meanwhile.
class TestCommands
{
public:
    TestCommands();
    ~TestCommands();

private:
    std::vector<std::unique_ptr<GTerminalRegistrator>> m_registrations;
    LParser::SourceGate m_gate = nullptr;
};

/// What running a source through the trace grammar gave.
struct TraceRun
{
    bool parsed = false;
    /// The derivation stopped at the budget of commands.
    bool budget_spent = false;
    /// The derivation stopped at its module or depth budget, and why.
    std::string stopped;
    /// The command lines, brackets and "NAME <object>".
    std::vector<std::string> lines;
    std::string output() const;

    std::string message;
    int code = 0;
    int position = 0;
    int line = 0;
    std::string token;
};

struct TraceOptions
{
    /// The per-rule recursion limit; negative keeps the preference's.
    long max_depth = -1;
    /// At most this many commands; negative: no limit.
    long budget = -1;
    /// At most this many rule expansions and loop rounds; negative: no limit.
    long steps = -1;
    /// The derivation's modules and depth, as a plant's are bounded.
    Grammar::Budget derivation{Grammar::kDefaultModuleBudget, Grammar::kDefaultDepthBudget};
    /// After the derivation, the object report goes to this file (when the
    /// preferences ask for it); empty: no report.
    std::string report;
    /// The derivation walks the items instead of the compiled rules.
    bool interpret = false;
};

/// Parses the text (or the source at the place) into a trace grammar and,
/// when it parses, derives it. The trace commands must be registered.
TraceRun RunTraceSource(const GString& text, const TraceOptions& options = {});
TraceRun RunTraceSource(const GObjectPlace& place, const TraceOptions& options = {});
