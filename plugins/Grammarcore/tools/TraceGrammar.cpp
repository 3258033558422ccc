/*
 * Runs an L-system source through a grammar whose commands only write text, so that a derivation
 * can be checked line by line. RunTraceSource gives the text or place to a parser; RunTraceParser
 * then connects grammar, string table and translator, parses, derives within the limits and
 * gathers the outcome in a TraceRun. During the derivation each command sends its line to the
 * translator's record(), which ends the run with an exception once the budget is spent. A
 * TestCommands must already be alive, because the commands are collected from the registry before
 * parsing.
 */
#include "plugins/Grammarcore/tools/TraceGrammar.h"

#include "plugins/Grammarcore/Parser.h"

#include "scene3d/G3D_Scene.h"

#include <cstdio>

G_IMPLEMENT_META(GcTestGrammar, Grammar, nullptr)
G_IMPLEMENT_META(GcDerivedTestGrammar, GcTestGrammar, nullptr)

namespace
{
/// A command without parameters: records its keyword.
class GcPlainCommand : public Terminal
{
public:
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};

/// EMIT v w: records its keyword and both values.
class GcEmitCommand : public GcPlainCommand
{
public:
    void initialize(Grammar* g) override
    {
        // The base class goes first; v and w then become slots 0 and 1, the order in which
        // arguments are matched and values printed.
        GcPlainCommand::initialize(g);
        newSlot("v", 0);
        newSlot("w", 0);
    }
    G_DECLARE_META()
};

void GcPlainCommand::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    // With any other kind of translator the command does nothing.
    auto* recorder = g_cast<RecordingTranslator>(translator);
    if (!recorder)
        return;
    std::string line = name ? name->c_str() : "?";
    for (long i = 0; i < symbol->nSlots(); ++i)
    {
        char value[32];
        // Nine significant digits are enough to tell any two floats apart, while 4 still prints as
        // "4".
        std::snprintf(value, sizeof value, " %.9g", double(symbol->valueAt(i)));
        line += value;
    }
    recorder->record(line);
}

/// Sets MaxRecursionDepth for one run.
class TraceDepth
{
public:
    // The limit is a program-wide preference, so the old value is kept and put back by the
    // destructor, also when the derivation ends in an exception.
    explicit TraceDepth(long limit) : m_previous(PE_options::data.number)
    {
        if (limit >= 0)
            PE_options::data.number = limit;
    }
    ~TraceDepth() { PE_options::data.number = m_previous; }
    TraceDepth(const TraceDepth&) = delete;
    TraceDepth& operator=(const TraceDepth&) = delete;

private:
    long m_previous;
};

TraceRun RunTraceParser(LParser& parser, const TraceOptions& options)
{
    TraceRun run;
    GStringSuite strings;
    RecordingTranslator translator;
    translator.strings = &strings;
    // Takes over the grammar that RunTraceSource created. It is declared after strings and
    // translator and so destroyed before them, while its pointer to the translator is still valid.
    std::unique_ptr<Grammar> grammar(parser.grammar);
    // Must come before parse(), so that the keywords in the source are known as commands.
    Grammar::CollectTerminalsFor(grammar.get());
    grammar->translator = &translator;
    translator.grammar = grammar.get();
    parser.setGStringTable(&strings);
    run.parsed = parser.parse();
    if (!run.parsed)
    {
        run.message = parser.get_error_message().str();
        run.code = parser.error_code;
        run.position = parser.error_position;
        run.line = parser.error_line;
        run.token = parser.error_token.str();
        return run;
    }
    TraceDepth depth(options.max_depth);
    translator.budget = options.budget;
    grammar->limitSteps(options.steps);
    grammar->limitDerivation(options.derivation);
    grammar->interpretDerivations(options.interpret);
    // Only the spent budget is handled here; other exceptions go on to the caller. The lines
    // recorded up to the stop are kept.
    try
    {
        grammar->derive();
    }
    catch (const TraceBudgetSpent&)
    {
        run.budget_spent = true;
    }
    run.stopped = grammar->budgetError();
    if (!options.report.empty())
        grammar->Report(options.report.c_str());
    run.lines = std::move(translator.lines);
    // Added directly and not through record(), so the name costs no budget and is there even after
    // a derivation that was stopped.
    run.lines.push_back("NAME " + grammar->object_name.str());
    return run;
}
} // namespace

G_IMPLEMENT_META(GcPlainCommand, Terminal, nullptr)
G_IMPLEMENT_META(GcEmitCommand, GcPlainCommand, nullptr)

void RecordingTranslator::record(const std::string& line)
{
    // With a budget of 2, two commands bring it to 0 and the third throws before its line is
    // stored. A negative budget is never counted down. Brackets do not pass through here and cost
    // nothing.
    if (budget == 0)
        throw TraceBudgetSpent{};
    if (budget > 0)
        --budget;
    lines.push_back(line);
}

std::string RecordingTranslator::trace() const
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

long RecordingTranslator::count(const std::string& line) const
{
    long n = 0;
    // Whole lines are compared, so "EMIT" does not count "EMIT 4 2".
    for (const std::string& l : lines)
        n += l == line;
    return n;
}

namespace
{
bool TraceSourcesPass(const GString&, const GString&)
{
    return true;
}
} // namespace

// SetSourceGate returns the gate it replaces, which the destructor puts back. Objects of this
// class must therefore end in the reverse order of their creation.
TestCommands::TestCommands() : m_gate(LParser::SetSourceGate(&TraceSourcesPass))
{
    // Registered out of keyword order on purpose.
    for (const char* keyword : {"R", "EMIT", "DRAW", "L", "EB", "EA"})
        m_registrations.push_back(std::make_unique<GTerminalRegistrator>(
            keyword,
            std::string(keyword) == "EMIT" ? &GcEmitCommand::gMetaClass_
                                           : &GcPlainCommand::gMetaClass_,
            &GcTestGrammar::gMetaClass_));
    m_registrations.push_back(std::make_unique<GTerminalRegistrator>(
        "ED", &GcPlainCommand::gMetaClass_, &GcDerivedTestGrammar::gMetaClass_));
}

TestCommands::~TestCommands()
{
    LParser::SetSourceGate(m_gate);
}

std::string TraceRun::output() const
{
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

TraceRun RunTraceSource(const GString& text, const TraceOptions& options)
{
    LParser parser(text, new GcTestGrammar);
    return RunTraceParser(parser, options);
}

TraceRun RunTraceSource(const GObjectPlace& place, const TraceOptions& options)
{
    LParser parser(place, new GcTestGrammar);
    return RunTraceParser(parser, options);
}
