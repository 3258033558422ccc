// What the engine's tests share beside the trace grammar: a builder that
// makes members, occurrences, texts and rules, and the recursion limit.
#pragma once

#include "plugins/Grammarcore/tools/TraceGrammar.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
