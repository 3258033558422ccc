#include "GrammarTestSupport.h"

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
        GcPlainCommand::initialize(g);
        newSlot("v", 0);
        newSlot("w", 0);
    }
    G_DECLARE_META()
};

void GcPlainCommand::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    auto* recorder = g_cast<RecordingTranslator>(translator);
    if (!recorder)
        return;
    std::string line = name ? name->c_str() : "?";
    for (long i = 0; i < symbol->nSlots(); ++i)
    {
        char value[32];
        std::snprintf(value, sizeof value, " %.9g", double(symbol->valueAt(i)));
        line += value;
    }
    recorder->record(line);
}
} // namespace

G_IMPLEMENT_META(GcPlainCommand, Terminal, nullptr)
G_IMPLEMENT_META(GcEmitCommand, GcPlainCommand, nullptr)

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
    for (const std::string& l : lines)
        n += l == line;
    return n;
}

TestCommands::TestCommands()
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

TestCommands::~TestCommands() = default;

GrammarBuilder::GrammarBuilder(const GMetaClass& grammarClass)
    : m_grammar(g_cast<Grammar>(grammarClass.buildObject()))
{
    Grammar::CollectTerminalsFor(m_grammar.get());
    m_grammar->translator = &m_translator;
    m_translator.grammar = m_grammar.get();
}

GrammarBuilder::~GrammarBuilder() = default;

MetaSymbol* GrammarBuilder::member(const char* name,
                                   std::initializer_list<std::pair<const char*, float>> parameters)
{
    Grammar& g = *m_grammar;
    const long position = g.names->addNewName(name);
    MetaSymbol* symbol = new MetaSymbol(position);
    symbol->name = g.names->at(position);
    for (const auto& [parameter, value] : parameters)
        symbol->newSlot(parameter, value);
    g.symbols->insert(symbol);
    return symbol;
}

Symbol* GrammarBuilder::call(const char* name, std::initializer_list<Real*> arguments)
{
    Symbol* declared = m_grammar->get_by_name(name);
    Symbol* occurrence = new Symbol(declared);
    long i = 0;
    for (Real* argument : arguments)
        occurrence->at_put(i++, argument);
    return occurrence;
}

Real* GrammarBuilder::var(const char* name, const char* parameter)
{
    const long index = m_grammar->names->indexOf(name);
    Symbol* declared = m_grammar->symbols->at(index);
    return new Variable(declared->slot_names->indexOf(parameter), index, m_grammar.get());
}

Real* GrammarBuilder::minus(Real* a, Real* b)
{
    Expression* sum = new Expression;
    *sum += *a;
    *sum -= *b;
    return sum;
}

Text* GrammarBuilder::text(std::initializer_list<LItem*> items)
{
    Text* t = new Text(m_grammar.get());
    for (LItem* item : items)
        t->insert(item);
    return t;
}

void GrammarBuilder::rule(const char* name, Real* condition, Text* body)
{
    m_grammar->addRule(new Rule(call(name), condition, body));
}

std::string GrammarBuilder::derive()
{
    m_translator.lines.clear();
    m_grammar->derive();
    return m_translator.trace();
}

RecursionLimit::RecursionLimit(long limit) : m_previous(PE_options::data.number)
{
    PE_options::data.number = limit;
}

RecursionLimit::~RecursionLimit()
{
    PE_options::data.number = m_previous;
}
