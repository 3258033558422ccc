// Depth-first derivation against a plain string-rewriting loop over the
// same productions: a bracketed plant and a Koch curve at depths 4 to 8;
// and against a plain recursive loop that writes the same module string
// for the same source (checked equal to the derivation's before timing):
// the same modules in the same order, without rules or expressions.
// Prints modules per second of both, their ratio and the nanoseconds per
// module of the derivation at each depth (it should stay flat: the cost
// grows with the derived length, not faster), and beside it the same
// derivation walking its items without the compiled form.
#include "plugins/Grammarcore/Grammar.h"
#include "plugins/Grammarcore/Terminals.h"
#include "plugins/Grammarcore/Translator.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
/// The grammar class of the benchmark's commands.
class BenchGrammar : public Grammar
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(BenchGrammar, Grammar, nullptr)

/// Counts the commands it executes, and writes them when asked.
class CountingTranslator : public LSystemTranslator
{
public:
    long modules = 0;
    bool writing = false;
    std::string written;
    G_DECLARE_META()
};
G_IMPLEMENT_META(CountingTranslator, LSystemTranslator, nullptr)

/// A command that counts itself, and writes its letter when asked.
class CountedCommand : public Terminal
{
public:
    void pumpThrough(Symbol*, LSystemTranslator* translator) override
    {
        auto* t = static_cast<CountingTranslator*>(translator);
        ++t->modules;
        if (t->writing)
            t->written += letter();
    }
    virtual char letter() const = 0;
};

#define MRV_BENCH_COMMAND(Class, Letter)                                                           \
    class Class : public CountedCommand                                                            \
    {                                                                                              \
    public:                                                                                        \
        char letter() const override { return Letter; }                                            \
        G_DECLARE_META()                                                                           \
    };                                                                                             \
    G_IMPLEMENT_META(Class, CountedCommand, nullptr)
MRV_BENCH_COMMAND(DrawCommand, 'D')
MRV_BENCH_COMMAND(LeftCommand, 'L')
MRV_BENCH_COMMAND(RightCommand, 'R')
#undef MRV_BENCH_COMMAND

GTerminalRegistrator gDraw("DRAW", &DrawCommand::gMetaClass_, &BenchGrammar::gMetaClass_);
GTerminalRegistrator gLeft("L", &LeftCommand::gMetaClass_, &BenchGrammar::gMetaClass_);
GTerminalRegistrator gRight("R", &RightCommand::gMetaClass_, &BenchGrammar::gMetaClass_);

/// One production: the successor as the text of a rule, with the
/// sub-texts that are branches written in brackets.
const char* const kPlant = "[F][LF][F][RF]F";
const char* const kKoch = "[F]L[F]R[F]R[F]LF";

/// F(d): d > 0 -> the production with F(d - 1); otherwise DRAW.
struct DepthGrammar
{
    std::unique_ptr<BenchGrammar> grammar = std::make_unique<BenchGrammar>();
    CountingTranslator translator;
    long f = 0;

    Symbol* call(const char* name) { return new Symbol(grammar->get_by_name(name)); }
    Symbol* lessF()
    {
        Expression* less = new Expression;
        *less += *new Variable(0, f, grammar.get());
        *less -= *new RealConst(1);
        Symbol* occurrence = call("F");
        occurrence->at_put(0, less);
        return occurrence;
    }
    Text* parse(const char*& p)
    {
        Text* text = new Text(grammar.get());
        for (; *p && *p != ']'; ++p)
        {
            if (*p == '[')
            {
                ++p;
                text->insert(parse(p));
            }
            else if (*p == 'F')
                text->insert(lessF());
            else
                text->insert(call(*p == 'L' ? "L" : "R"));
        }
        return text;
    }

    DepthGrammar(const char* production, int depth)
    {
        Grammar::CollectTerminalsFor(grammar.get());
        f = grammar->names->addNewName("F");
        MetaSymbol* member = new MetaSymbol(f);
        member->name = grammar->names->at(f);
        member->newSlot("d", 0);
        grammar->symbols->insert(member);
        const char* p = production;
        grammar->addRule(new Rule(call("F"),
                                  new Comparison(new Variable(0, f, grammar.get()),
                                                 new RealConst(0), Comparison::Greater),
                                  parse(p)));
        Text* draw = new Text(grammar.get());
        draw->insert(call("DRAW"));
        grammar->addRule(new Rule(call("F"), nullptr, draw));
        Text* axiom = new Text(grammar.get());
        Symbol* start = call("F");
        start->at_put(0, new RealConst(float(depth)));
        axiom->insert(start);
        grammar->setAxiom(axiom);
        grammar->translator = &translator;
    }
};

void Derive(benchmark::State& state, const char* production, bool interpret = false)
{
    DepthGrammar g(production, int(state.range(0)));
    g.grammar->interpretDerivations(interpret);
    long modules = 0;
    for (auto _ : state)
    {
        g.translator.modules = 0;
        g.grammar->derive();
        modules = g.translator.modules;
    }
    state.counters["modules"] = double(modules);
    state.counters["modules_per_second"] =
        benchmark::Counter(double(modules), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ns_per_module"] =
        benchmark::Counter(double(modules) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

/// Generation by generation: F becomes the production n times, then DRAW
/// ('D'); the modules are the commands of the last string.
void Rewrite(benchmark::State& state, const char* production)
{
    const int depth = int(state.range(0));
    long modules = 0;
    for (auto _ : state)
    {
        std::string current = "F", next;
        for (int generation = 0; generation <= depth; ++generation)
        {
            next.clear();
            for (char c : current)
                if (c != 'F')
                    next += c;
                else if (generation < depth)
                    next += production;
                else
                    next += 'D';
            current.swap(next);
        }
        modules = 0;
        for (char c : current)
            modules += c == 'D' || c == 'L' || c == 'R';
        benchmark::DoNotOptimize(modules);
    }
    state.counters["modules"] = double(modules);
    state.counters["modules_per_second"] =
        benchmark::Counter(double(modules), benchmark::Counter::kIsIterationInvariantRate);
}

/// A plain recursive loop writing the same module string: F(d) writes the
/// production's commands in order with F(d - 1) in place of each F while
/// d > 0, else DRAW ('D'). Branches need no saved values: d is the loop's
/// argument.
void Expand(const char* production, int d, std::string& out)
{
    if (d <= 0)
    {
        out += 'D';
        return;
    }
    for (const char* p = production; *p; ++p)
        if (*p == 'F')
            Expand(production, d - 1, out);
        else if (*p == 'L' || *p == 'R')
            out += *p;
}

/// The derivation's module string, written once, is the plain loop's.
bool SameModules(const char* production, int depth)
{
    DepthGrammar g(production, depth);
    g.translator.writing = true;
    g.grammar->derive();
    std::string plain;
    Expand(production, depth, plain);
    return g.translator.written == plain;
}

void Recurse(benchmark::State& state, const char* production)
{
    const int depth = int(state.range(0));
    if (!SameModules(production, depth))
    {
        state.SkipWithError("the derivation wrote other modules");
        return;
    }
    std::string out;
    for (auto _ : state)
    {
        out.clear();
        Expand(production, depth, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["modules"] = double(out.size());
    state.counters["modules_per_second"] =
        benchmark::Counter(double(out.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void RecursePlant(benchmark::State& state)
{
    Recurse(state, kPlant);
}
void RecurseKoch(benchmark::State& state)
{
    Recurse(state, kKoch);
}

void DerivePlant(benchmark::State& state)
{
    Derive(state, kPlant);
}
void RewritePlant(benchmark::State& state)
{
    Rewrite(state, kPlant);
}
void DeriveKoch(benchmark::State& state)
{
    Derive(state, kKoch);
}
void InterpretPlant(benchmark::State& state)
{
    Derive(state, kPlant, true);
}
void InterpretKoch(benchmark::State& state)
{
    Derive(state, kKoch, true);
}
void RewriteKoch(benchmark::State& state)
{
    Rewrite(state, kKoch);
}

BENCHMARK(DerivePlant)->DenseRange(4, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK(RewritePlant)->DenseRange(4, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK(DeriveKoch)->DenseRange(4, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK(RewriteKoch)->DenseRange(4, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK(RecursePlant)->DenseRange(4, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK(RecurseKoch)->DenseRange(4, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK(InterpretPlant)->DenseRange(4, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK(InterpretKoch)->DenseRange(4, 8)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("modules_per_second");
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    for (const char* grammar : {"Plant", "Koch"})
    {
        double first = 0;
        for (int depth = 4; depth <= 8; ++depth)
        {
            const std::string ours = std::string("Derive") + grammar + "/" + std::to_string(depth);
            const std::string anchor =
                std::string("Rewrite") + grammar + "/" + std::to_string(depth);
            const double rate = reporter.rate(ours);
            if (rate <= 0)
                continue;
            const double ns = 1e9 / rate;
            if (first == 0)
                first = ns;
            const std::string plain =
                std::string("Recurse") + grammar + "/" + std::to_string(depth);
            const std::string walked =
                std::string("Interpret") + grammar + "/" + std::to_string(depth);
            std::printf(
                "%-5s depth %d: %12.0f modules/s derived, %12.0f rewritten, %5.2f x the "
                "rewriting loop; %12.0f written by the plain recursive loop, %5.3f x it (goal "
                "0.25 x); %6.1f ns per module (%+.0f %% from depth 4); the items walked "
                "without the compiled form: %5.3f x the plain loop\n",
                grammar, depth, rate, reporter.rate(anchor), reporter.ratio(ours, anchor),
                reporter.rate(plain), reporter.ratio(ours, plain), ns, (ns / first - 1) * 100,
                reporter.ratio(walked, plain));
        }
    }
    benchmark::Shutdown();
    return 0;
}
