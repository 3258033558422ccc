// What the engine's tests share: a grammar class with test commands
// registered for it, a translator that records what a derivation does, and
// a builder that makes members, occurrences, texts and rules.
#pragma once

#include "plugins/Grammarcore/Grammar.h"
#include "plugins/Grammarcore/Terminals.h"
#include "plugins/Grammarcore/Translator.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/// The grammar class the test commands are registered for.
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
/// branch.
class RecordingTranslator : public LSystemTranslator
{
public:
    void start_branch() override { lines.push_back("["); }
    void end_branch() override { lines.push_back("]"); }
    virtual void record(const std::string& line) { lines.push_back(line); }
    std::string trace() const;
    long count(const std::string& line) const;

    std::vector<std::string> lines;
};

/// Registers DRAW, L, R, EA, EB (no parameters) and EMIT (v, w) for
/// GcTestGrammar, and ED for GcDerivedTestGrammar, while it lives.
class TestCommands
{
public:
    TestCommands();
    ~TestCommands();

private:
    std::vector<std::unique_ptr<GTerminalRegistrator>> m_registrations;
};

/// Makes the parts of a grammar through the public classes.
class GrammarBuilder
{
public:
    /// A new grammar of the class (its commands collected) with a recording
    /// translator.
    explicit GrammarBuilder(const GMetaClass& grammarClass = GcTestGrammar::gMetaClass_);
    ~GrammarBuilder();

    Grammar& grammar() { return *m_grammar; }
    RecordingTranslator& translator() { return m_translator; }

    /// Declares a member with parameters and their defaults.
    MetaSymbol* member(const char* name,
                       std::initializer_list<std::pair<const char*, float>> parameters = {});
    /// An occurrence of a declared name; null arguments are omitted ones.
    Symbol* call(const char* name, std::initializer_list<Real*> arguments = {});
    /// The current value of a parameter of a declared name.
    Real* var(const char* name, const char* parameter);
    static Real* num(float value) { return new RealConst(value); }
    static Real* minus(Real* a, Real* b);
    static Real* compare(Real* a, int op, Real* b) { return new Comparison(a, b, op); }
    Text* text(std::initializer_list<LItem*> items);
    /// A rule of a member (condition null: ALWAYS).
    void rule(const char* name, Real* condition, Text* body);
    void axiom(Text* body) { m_grammar->setAxiom(body); }
    /// Derives and returns the trace.
    std::string derive();

private:
    std::unique_ptr<Grammar> m_grammar;
    RecordingTranslator m_translator;
};

/// Sets MaxRecursionDepth while it lives.
class RecursionLimit
{
public:
    explicit RecursionLimit(long limit);
    ~RecursionLimit();

private:
    long m_previous;
};
