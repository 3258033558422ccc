/*
 * Assembles small grammars from engine objects, so that a test can derive one without source text.
 * The constructor collects the commands first, because occurrences, variables and rules look names
 * up in the grammar; a member likewise has to be declared before it is used. Deriving sends the
 * commands through the builder's recorder, whose lines come back as one string. A separate guard
 * swaps the global recursion limit and puts the old value back when it goes out of scope.
 */
#include "plugins/Grammarcore/tests/GrammarTestSupport.h"

#include "scene3d/G3D_Scene.h"

#include <cstdio>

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
    // var() uses a name's index to find its symbol, so the name and the symbol have to be added
    // together, at the same position.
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
    // Without this a second derivation would return the first one's lines too.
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
