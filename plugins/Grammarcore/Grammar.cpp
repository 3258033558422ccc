/*
 * Derives a grammar depth first: derive() sets up a DerivationState and enters deriveHere() on a
 * stack of its own, which runs the compiled rules or, where these do not serve, walks the axiom's
 * items. An occurrence is evaluated into a copy that either goes to the translator as a command or
 * selects the first matching rule, whose body is expanded in the same way. The result is therefore
 * the sequence of translator calls. Expansions write into the shared symbol table, so saveValues()
 * and restoreValues() must pair up around a branch.
 */
#include "plugins/Grammarcore/Grammar.h"

#include "plugins/Grammarcore/CompiledDerivation.h"
#include "plugins/Grammarcore/Derivation.h"
#include "plugins/Grammarcore/GrammarcoreModule.h"
#include "plugins/Grammarcore/Terminals.h"
#include "plugins/Grammarcore/Translator.h"

#include "base/CLog.h"
#include "gui/RegistryManager.h"
#include "image/GTools.h"
#include "math/Math.h"
#include "platform/stack.h"
#include "scene3d/G3D_Scene.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <typeinfo>

G_IMPLEMENT_RTTI(Grammar, EditableSymbol)
const GMetaClass Grammar::gMetaClass_(&g_hGrammarcoreModule, Grammar::gTypeInfo_, "Grammar",
                                      &GDefaultBuilder<Grammar>, &GDefaultDestroyer<Grammar>,
                                      &MetaSymbol::gMetaClass_);
const GMetaClass* Grammar::getMetaClass() const
{
    return &gMetaClass_;
}

namespace
{
const float kDefaultNoiseSeed = 768956.0f;
/// The stack a derivation runs on: room for the open expansions of the cap.
const size_t kDerivationStack = size_t(256) << 20;
/// Below this much free stack an expansion counts as beyond the cap.
const size_t kStackReserve = size_t(4) << 20;
/// A derivation that could not get its own stack keeps to this cap.
const long kInlineExpansionCap = 1000;
/// The interruption is looked at about this often.
const auto kPollPeriod = std::chrono::milliseconds(1);
// A key poll needs both conditions: the 64th call since the last clock read, and a millisecond
// since the last poll.
const unsigned kCallsPerClockRead = 64;
/// "GenerateLObjectReport" in the flags of the L-system preferences.
const unsigned short kReportBit = 0x2;

} // namespace

/// Evaluated copies of plain occurrences, kept per thread for the next
/// expansion: a copy lives only while one occurrence is expanded.
struct CopyPool
{
    std::vector<Symbol*> free;
    // Only idle copies are in the pool; one in use belongs to its EvaluatedCopy.
    ~CopyPool()
    {
        for (Symbol* copy : free)
            delete copy;
    }
};

namespace
{
thread_local CopyPool tCopies;
// Null outside a derivation. A derive() started during one finds it here and joins it.
thread_local DerivationState* tActive = nullptr;

const char* const kBudgetSection = "Flora for 3DS";

/// The name of the member being expanded, "?" outside any.
std::string MemberName(const DerivationState& state, const Grammar& g)
{
    // A head's id is also its position among the names, where padding entries are null.
    const Symbol* head = state.member ? state.member->head : nullptr;
    const long id = head ? head->id : -1;
    if (id < 0 || id >= g.names->getCount() || !g.names->at(id))
        return "?";
    return g.names->at(id)->str();
}

// Takes the grammar to RunDerivation and brings an exception back from it.
struct DeriveCall
{
    Grammar* grammar;
    std::exception_ptr error;
};
} // namespace

// Its budget keeps the negative defaults, so neither the module nor the depth budget applies here;
// the cap on open expansions does.
DerivationState& DerivationState::Loose()
{
    thread_local DerivationState loose{0, kInlineExpansionCap, nullptr, &tCopies};
    return loose;
}

void DerivationState::stopAtBudget(const Grammar& g, bool passedModules)
{
    // The first reason stands. The text is also the stop signal: interrupted() and admitModule()
    // test whether it is empty.
    if (!stop.empty())
        return;
    const std::string inMember = " (member " + MemberName(*this, g);
    stop = passedModules
               ? "the derivation passed " + std::to_string(budget.modules) + " modules" + inMember +
                     ", depth " + std::to_string(open) + ")"
               : "the derivation passed depth " + std::to_string(budget.depth) + inMember + ")";
}

// ---- Text --------------------------------------------------------------------

Text::Text(Grammar* g) : TGCollection<LItem>(0, 20, true), grammar(g) {}

Text::~Text()
{
    shut_down();
    // Only the occurrence goes; the holder it was made from is an entry of the grammar's symbols.
    delete scope;
}

void Text::concat(LItem* item)
{
    if (!item)
        return;
    if (item->isText())
    {
        Text* text = static_cast<Text*>(item);
        const long n = text->getCount();
        for (long i = 0; i < n; ++i)
            insert(text->at(i));
        // Its items belong to this text now, so the other must let go of them before it is
        // destroyed.
        text->remove_all();
        delete text;
        return;
    }
    // The item is taken over either way: one that is not a symbol is destroyed, and the caller
    // must not use it again.
    if (item->isSymbol())
        insert(item);
    else
        delete item;
}

void Text::expandWith(Grammar* g)
{
    const long n = getCount();
    for (long i = 0; i < n; ++i)
    {
        LItem* item = static_cast<LItem*>(items()[i]);
        if (!item->isText())
        {
            item->expandWith(g);
            continue;
        }
        // Values are saved in the grammar the text was made for, which may be an ancestor, while
        // the branch is marked through the expanding grammar.
        Grammar* owner = grammar ? grammar : g;
        owner->saveValues();
        g->start_text();
        item->expandWith(g);
        g->end_text();
        owner->restoreValues();
    }
}

LItem* Text::evaluate()
{
    Text* result = new Text(grammar);
    Grammar* owner = grammar;
    const long n = getCount();
    for (long i = 0; i < n; ++i)
    {
        LItem* item = at(i);
        if (item->isText())
        {
            SymbolSuite* saved = owner ? owner->symbols->duplicate() : nullptr;
            // Inserted whole to stay a branch; concat() would dissolve it into its items. The
            // table's values are put back afterwards, so the branch's changes do not reach the
            // items behind it.
            result->insert(item->evaluate());
            if (saved)
            {
                owner->symbols->copyValuesFrom(saved);
                delete saved;
            }
            continue;
        }
        LItem* value = item->evaluate();
        // An item that evaluates to itself still belongs to this text and must not be given to the
        // result as well.
        if (value != item)
            result->concat(value);
    }
    return result;
}

void Text::updateArity(Grammar* g)
{
    const long n = getCount();
    for (long i = 0; i < n; ++i)
        at(i)->updateArity(g);
}

Symbol* Text::getScope()
{
    // Without a grammar there are no tables to enter a holder in, and the answer is null.
    if (scope || !grammar)
        return scope;
    const long position = grammar->symbols->getCount();
    MetaSymbol* holder = new MetaSymbol(position);
    grammar->symbols->insert(holder);
    // An id indexes both tables, so the names are padded up to the holder's position: with 12
    // symbols and 10 names, two nulls go in and "var(s)" lands at 12.
    while (grammar->names->getCount() < position)
        grammar->names->insert(nullptr);
    grammar->names->insert(new GString("var(s)"));
    holder->name = grammar->names->at(position);
    scope = new Symbol(holder);
    return scope;
}

// ---- Rule --------------------------------------------------------------------

Rule::Rule(Symbol* h, Real* c, Text* b) : head(h), condition(c ? c : new RealConst(1)), body(b) {}

Rule::~Rule()
{
    delete head;
    delete condition;
    delete body;
}

bool Rule::matchesAt(Symbol* copy)
{
    if (!copy || copy->id != head->id)
        return false;
    // A constant condition reads no parameters, so the table can be left alone.
    if (&typeid(*condition) == &typeid(RealConst))
        return condition->booleanValue();
    SymbolSuite* table = grammar->symbols;
    if (copy->id < 0 || copy->id >= table->getCount())
        return condition->booleanValue();
    // The condition finds its parameters through the table, so the evaluated copy takes the
    // declared symbol's place during the test: for an entry 5 and a copy holding 3, the condition
    // sees 3. The destructor puts the declared symbol back, also when the condition throws.
    void** entry = table->items() + copy->id;
    void* declared = *entry;
    struct PutBack
    {
        void** entry;
        void* declared;
        ~PutBack() { *entry = declared; }
    } putBack{entry, declared};
    *entry = copy;
    return condition->booleanValue();
}

void Rule::expandWith(Grammar* g)
{
    // When a limit refuses the expansion the body is skipped and the occurrence adds nothing.
    expandAs(g, [this, g] { body->expandWith(g); });
}

// ---- control items -----------------------------------------------------------

Sequence::Sequence(const GString& counter, Real* f, Real* t, Text* b, Grammar* g)
    : Symbol(0L), from(f), to(t), body(b), grammar(g)
{
    addSlot(counter);
    storeConstant(0, 0.0f);
}

Sequence::~Sequence()
{
    delete from;
    delete to;
    delete body;
}

void Sequence::expandWith(Grammar* g)
{
    // Both bounds are read once, before the first round; what the body changes does not move them.
    // Bounds 1 and 3 give three rounds, 3 and 1 none.
    const long first = LSys::Truncate(from->value());
    const long last = LSys::Truncate(to->value());
    // Truncate saturates at 32 bits; a 64-bit counter can pass the largest bound, where a 32-bit
    // one would overflow.
    for (int64_t i = first; i <= last; ++i)
    {
        if (g->interrupted())
            return;
        // Written anew each round, so a body that changes the counter does not change the number
        // of rounds.
        changeSlotValue(0, float(i));
        body->expandWith(g);
    }
}

void Sequence::updateArity(Grammar* g)
{
    Symbol::updateArity(g);
    body->updateArity(g);
}

WhileDoSequence::WhileDoSequence(Real* c, Text* b, Grammar* g)
    : Symbol(0L), condition(c), body(b), grammar(g)
{
}

WhileDoSequence::~WhileDoSequence()
{
    delete condition;
    delete body;
}

void WhileDoSequence::expandWith(Grammar* g)
{
    // Evaluated again before each round. Zero, a negative value and NaN all end the loop, unlike
    // in OperatorIF, where -1 and NaN choose the first text.
    while (condition->value() > 0)
    {
        if (g->interrupted())
            return;
        body->expandWith(g);
    }
}

void WhileDoSequence::updateArity(Grammar* g)
{
    Symbol::updateArity(g);
    body->updateArity(g);
}

OperatorIF::OperatorIF(Real* c, Text* t, Text* e, Grammar* g)
    : Symbol(0L), condition(c), then_text(t), else_text(e), grammar(g)
{
}

OperatorIF::~OperatorIF()
{
    delete condition;
    delete then_text;
    delete else_text;
}

void OperatorIF::expandWith(Grammar* g)
{
    if (condition->value() != 0)
        then_text->expandWith(g);
    else if (else_text)
        else_text->expandWith(g);
}

void OperatorIF::updateArity(Grammar* g)
{
    Symbol::updateArity(g);
    then_text->updateArity(g);
    if (else_text)
        else_text->updateArity(g);
}

// ---- occurrences -------------------------------------------------------------

namespace
{
/// An evaluated copy, back to the pool when it goes.
class EvaluatedCopy
{
public:
    EvaluatedCopy(Symbol& occurrence, CopyPool& pool) : m_pool(pool)
    {
        // Pointer identity: one type record, made by this module.
        if (&typeid(occurrence) != &typeid(Symbol))
        {
            // A derived class makes its own result, which is deleted after use; the pool is for
            // plain symbols only.
            m_copy = static_cast<Symbol*>(occurrence.evaluate());
            m_pooled = false;
            return;
        }
        if (m_pool.free.empty())
            m_copy = new Symbol;
        else
        {
            m_copy = m_pool.free.back();
            m_pool.free.pop_back();
        }
        // A pooled copy comes with the contents of its last use, so evaluateInto must leave
        // nothing of them behind.
        occurrence.evaluateInto(*m_copy);
    }
    ~EvaluatedCopy() { release(); }
    EvaluatedCopy(const EvaluatedCopy&) = delete;
    EvaluatedCopy& operator=(const EvaluatedCopy&) = delete;

    Symbol* get() const { return m_copy; }
    void release()
    {
        if (!m_copy)
            return;
        if (m_pooled)
            m_pool.free.push_back(m_copy);
        else
            delete m_copy;
        // Cleared so that the destructor, after an early release(), does not return the copy a
        // second time.
        m_copy = nullptr;
    }

private:
    CopyPool& m_pool;
    Symbol* m_copy = nullptr;
    bool m_pooled = true;
};
} // namespace

void Symbol::expandWith(Grammar* g)
{
    if (!g)
        return;
    EvaluatedCopy copy(*this, *g->state().copies);
    if (!copy.get())
        return;
    SymbolSuite* table = g->symbols;
    // An id outside the table is no command and goes on to the rules.
    Symbol* declared = id >= 0 && id < table->getCount() ? table->at(id) : nullptr;
    if (declared)
        if (Terminal* terminal = declared->asTerminal())
        {
            if (g->admitModule())
                terminal->pumpThrough(copy.get(), g->translator);
            // A command ends here even when the budget refused it; rules are not tried for it.
            return;
        }
    // The cast gives the first rule index allowed: with 4, rules 0 to 3 are passed over.
    Rule* rule = g->firstMatchingRule(copy.get(), cast ? *cast : 0);
    // Returned before the body runs, so nested occurrences can reuse it and the number of copies
    // does not grow with the recursion. Without a matching rule the occurrence yields nothing.
    copy.release();
    if (rule)
        rule->expandWith(g);
}

// ---- Grammar -----------------------------------------------------------------

namespace
{
std::atomic<long> gGrammarsAlive{0};
} // namespace

long Grammar::Alive()
{
    return gGrammarsAlive.load();
}

Grammar::Grammar() : m_ownsTables(true)
{
    ++gGrammarsAlive;
    names = new GStringSuite;
    symbols = new SymbolSuite;
    rules = new RulesList;
    ancestors = new AncestorsList(this);
    // Needs both tables in place, and must come before other entries, since it gives this grammar
    // position 0.
    Grammar::predefined();
}

Grammar::Grammar(Grammar* o) : owner(o)
{
    ++gGrammarsAlive;
    rules = new RulesList;
    if (!o)
        return;
    // Borrowed from the owner: m_ownsTables stays false, and the destructor leaves them alone.
    names = o->names;
    symbols = o->symbols;
    ancestors = o->ancestors;
    depth = o->depth + 1;
    translator = o->translator;
}

Grammar::~Grammar()
{
    --gGrammarsAlive;
    if (m_ownsTables)
    {
        // The grammar is an entry of its own table; it is taken out first, or the table would
        // destroy it again.
        if (symbols->getCount() > 0 && symbols->at(0) == this)
            symbols->at_put(0, nullptr);
        // The ancestors go before the tables that their grammars share.
        delete ancestors;
        delete symbols;
        delete names;
    }
    if (m_ownsRules)
        delete rules;
    delete axiom;
    delete m_compiled;
}

Grammar* Grammar::makeNew(Grammar* o)
{
    return new Grammar(o);
}

Grammar* Grammar::makeNew()
{
    // A grammar of this one's class, so that it collects the same commands.
    if (Grammar* made = g_cast<Grammar>(getMetaClass()->buildObject()))
        return made;
    return new Grammar;
}

void Grammar::start_text()
{
    if (translator)
        translator->start_branch();
}

void Grammar::end_text()
{
    if (translator)
        translator->end_branch();
}

void Grammar::addRule(Rule* rule)
{
    rule->grammar = this;
    rules->insert(rule);
}

void Grammar::setAxiom(Text* text)
{
    axiom = text;
}

void Grammar::predefined()
{
    names->insert(new GString("IMPORT"));
    // Names and symbols are entered in step: IMPORT and this grammar at 0, NOISE at 1.
    symbols->insert(this);
    const long noisePosition = names->insert(new GString("NOISE"));
    MetaSymbol* noise = new MetaSymbol(noisePosition);
    noise->name = names->at(noisePosition);
    noise->newSlot("seed", kDefaultNoiseSeed);
    symbols->insert(noise);
}

void Grammar::setRandomSeed()
{
    // Without a "seed" parameter the random sequence and the object's name stay as they are.
    const long slot = slot_names ? slot_names->indexOf("seed") : -1;
    if (slot < 0)
        return;
    const long seed = LSys::Truncate(valueAt(slot));
    Math::SetRand(seed);
    object_name += GString::Format("_%ld", seed);
}

Symbol* Grammar::get_by_name(const GString& text) const
{
    const long index = names->indexOf(text.c_str());
    return index >= 0 && index < symbols->getCount() ? symbols->at(index) : nullptr;
}

LItem* Grammar::evaluate()
{
    derive();
    return this;
}

void Grammar::expandWith(Grammar* g)
{
    // As an item of another grammar, this one sends its commands to that grammar's translator.
    if (g)
        translator = g->translator;
    derive();
}

bool Grammar::interrupted()
{
    // Negative means no step limit, and zero is final: after limitSteps(3) three calls pass and
    // the fourth returns true, in later derivations too.
    if (m_stepsLeft == 0 || (m_state && !m_state->stop.empty()))
        return true;
    if (m_stepsLeft > 0)
        --m_stepsLeft;
    if (GTools::GetFlag())
        return true;
    if (++m_pollCount % kCallsPerClockRead != 0)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPoll < kPollPeriod)
        return false;
    m_lastPoll = now;
    return GTools::InterruptedByKey();
}

Grammar::Budget Grammar::SettingsBudget()
{
    RegistryManager& settings = RegistryManager::get();
    Budget budget;
    GString refused;
    budget.modules = settings.GetProfileLimit(kBudgetSection, "ModuleBudget",
                                              long(kDefaultModuleBudget), 1, &refused);
    if (!refused.isEmpty())
        CLog::output("%s", refused.c_str());
    // Cleared so that a message about the first entry is not logged again for the second.
    refused.clear();
    budget.depth = settings.GetProfileLimit(kBudgetSection, "DepthBudget",
                                            long(kDefaultDepthBudget), 1, &refused);
    if (!refused.isEmpty())
        CLog::output("%s", refused.c_str());
    return budget;
}

bool Grammar::ReportWanted()
{
    return (PE_options::data.bits & kReportBit) != 0;
}

void Grammar::derive()
{
    m_maxDepth = PE_options::data.number;
    DerivationState* const previous = m_state;
    // The outer state's budget and counts apply to the nested derivation; this grammar's own
    // m_budget is not consulted.
    if (tActive)
    {
        // Inside a derivation on this thread: on its stack, within its cap.
        m_state = tActive;
        try
        {
            deriveHere();
        }
        catch (...)
        {
            m_state = previous;
            throw;
        }
        m_state = previous;
        return;
    }
    DerivationState state{0, kExpansionCap, nullptr, &tCopies};
    state.budget = m_budget;
    m_budgetError.clear();
    // Set before the run, because RunDerivation writes the stack limit through m_state.
    tActive = m_state = &state;
    DeriveCall call{this, nullptr};
    if (!MrvRunOnOwnStack(kDerivationStack, &RunDerivation, &call))
    {
        // No stack of our own: a small cap keeps to the thread's.
        state.cap = kInlineExpansionCap;
        RunDerivation(&call);
    }
    // RunDerivation catches everything, so this point is reached after a failure too, and no
    // pointer to the local state outlives it. The error is thrown on only after that.
    tActive = nullptr;
    m_state = previous;
    m_budgetError = state.stop;
    if (call.error)
        std::rethrow_exception(call.error);
}

void Grammar::RunDerivation(void* data)
{
    auto& call = *static_cast<DeriveCall*>(data);
    const size_t left = MrvOwnStackLeft();
    if (left > kStackReserve)
    {
        char here = 0;
        // The stack grows downwards: with 256 MB left, expansions are refused once they start more
        // than 252 MB below here. With no more than the reserve left, the limit stays null and
        // only the cap counts.
        call.grammar->m_state->stackLimit = &here - (left - kStackReserve);
    }
    try
    {
        call.grammar->deriveHere();
    }
    catch (...)
    {
        call.error = std::current_exception();
    }
}

void Grammar::deriveHere()
{
    LSys::SetEvaluationOk(true);
    m_capReached = false;
    m_pollCount = 0;
    m_lastPoll = std::chrono::steady_clock::now();
    // An exception skips the restores of open branches; their values must not be popped by this
    // derivation.
    m_saved.clear();
    setRandomSeed();
    // A false answer means nothing was derived, so walking the items cannot repeat output.
    if (axiom && !deriveCompiled())
        axiom->expandWith(this);
}

bool Grammar::deriveCompiled()
{
    if (m_interpret)
        return false;
    // Built on first use and kept for later derivations; run() compiles again when the grammar
    // changed.
    if (!m_compiled)
        m_compiled = new CompiledDerivation(*this);
    return m_compiled->run(*this);
}

void Grammar::indexRules()
{
    m_rulesByName.clear();
    const long n = rules->getCount();
    for (long i = 0; i < n; ++i)
    {
        Rule* rule = rules->at(i);
        const long name = rule->head ? rule->head->id : -1;
        if (name < 0)
            continue;
        if (size_t(name) >= m_rulesByName.size())
            m_rulesByName.resize(size_t(name) + 1);
        // Rules keep their list order within a name, which decides the first match.
        m_rulesByName[size_t(name)].emplace_back(i, rule);
    }
    // The rule count alone marks the index as current; a change that keeps the count must also
    // reset this.
    m_indexedRules = n;
}

Rule* Grammar::firstMatchingRule(Symbol* copy, long start)
{
    if (m_indexedRules != rules->getCount())
        indexRules();
    if (copy->id < 0 || size_t(copy->id) >= m_rulesByName.size())
        return nullptr;
    // With rules 2, 5 and 9 for a name and a start of 5, rules 5 and 9 are tried. The condition
    // comes last, after the cheaper tests.
    for (const auto& [index, rule] : m_rulesByName[size_t(copy->id)])
        if (index >= start && (!copy->cast_restricted || visibleTo(rule, copy)) &&
            rule->matchesAt(copy))
            return rule;
    return nullptr;
}

void Grammar::saveValues()
{
    const long n = symbols->getCount();
    // The list is rebuilt when the table's size has changed, as getScope() may add holders.
    if (n != m_restorableFor)
    {
        m_restorable.clear();
        for (long i = 0; i < n; ++i)
        {
            Symbol* entry = static_cast<Symbol*>(symbols->items()[i]);
            if (entry && entry->restorable)
                m_restorable.push_back(entry);
        }
        m_restorableFor = n;
    }
    // Each symbol's values are followed by their count, and the number of symbols comes last.
    // Symbols holding (1, 2) and (7) push 1, 2, 2, 7, 1, 2.
    for (Symbol* entry : m_restorable)
    {
        const long slots = entry->nSlots();
        for (long j = 0; j < slots; ++j)
            m_saved.push_back(entry->valueAt(j));
        m_saved.push_back(float(slots));
    }
    m_saved.push_back(float(m_restorable.size()));
}

void Grammar::restoreValues()
{
    if (m_saved.empty())
        return;
    const size_t n = size_t(m_saved.back());
    m_saved.pop_back();
    // Read from the top, hence backwards through symbols and slots; the inner branch's values must
    // be gone before the outer's are popped.
    for (size_t i = std::min(n, m_restorable.size()); i-- > 0;)
    {
        Symbol* entry = m_restorable[i];
        const long slots = long(m_saved.back());
        m_saved.pop_back();
        for (long j = slots - 1; j >= 0; --j)
        {
            entry->changeSlotValue(j, m_saved.back());
            m_saved.pop_back();
        }
    }
}
