// A compiled L-system object and its depth-first derivation: texts, rules,
// loops and choices. Commands are executed at once by the translator; a
// member is replaced by the body of its first rule whose condition holds.
//
// `Grammar::interpretDerivations` makes a grammar walk its items instead; the tests
// (`LsysCompiledDerivation`) derive every source of the tree both ways. Escape is polled about once
// a millisecond at rule expansions and inside `FOR` and `WHILE` bodies. What a derivation changes
// lives in its grammar or in thread-local data (the evaluation flag, set again at every derivation,
// and the pointer to the derivation under way; the open-expansion count lives in that derivation's
// state, reached through its grammars), so two grammars derive on two threads at once. Whole
// numbers taken from values (positions, counts, bounds, seeds) go through `LSys::Truncate` (NaN 0,
// 32-bit saturation); `FORMAT` reads each piece's conversion itself and formats only "f" and "d"
// through a format it builds, within 512 bytes a piece.
#pragma once

#include "plugins/Grammarcore/Symbols.h"

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class GObjectPlace;
class CompiledDerivation;
class LSystemTranslator;
class Rule;
class Grammar;
struct DerivationState;

/// A sequence of items; a text standing in a text is a branch.
class Text : public TGCollection<LItem>, public LItem
{
public:
    explicit Text(Grammar* grammar = nullptr);
    ~Text() override;

    virtual LItem* at(long index) const { return TGCollection<LItem>::at(index); }
    virtual long insert(LItem* item) { return TGCollection<LItem>::insert(item); }
    /// A text's items move to the end of this one and the text is
    /// destroyed; another item is appended when it is a symbol; null is
    /// ignored.
    virtual void concat(LItem* item);

    bool isText() const override { return true; }
    LItem* evaluate() override;
    void expandWith(Grammar* grammar) override;
    void updateArity(Grammar* grammar) override;

    /// The holder of the text's local variables, made on first use.
    Symbol* getScope();

    Grammar* grammar;
    Symbol* scope = nullptr;
};

class Rule
{
public:
    /// Takes the head occurrence, the condition (null: always) and the body.
    Rule(Symbol* head, Real* condition, Text* body);
    ~Rule();
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;

    /// The evaluated occurrence has the head's name and the condition holds
    /// for its values.
    bool matchesAt(Symbol* copy);
    void expandWith(Grammar* grammar);
    /// Runs `expand()` as an expansion of this rule, within the derivation's
    /// recursion limit, budgets, cap and interruption (Derivation.h).
    template <class Expand> void expandAs(Grammar* grammar, Expand&& expand);

    int running = 0;
    Symbol* head;
    Real* condition;
    Text* body;
    Grammar* grammar = nullptr;
};

class RulesList : public TGCollection<Rule>
{
public:
    RulesList() : TGCollection<Rule>(0, 10, true) {}
    virtual Rule* at(long index) const { return TGCollection<Rule>::at(index); }
};

/// FOR counter = from TO to DO body.
class Sequence : public Symbol
{
public:
    /// Takes the bounds and the body; the counter is the one value slot.
    Sequence(const GString& counter, Real* from, Real* to, Text* body, Grammar* grammar);
    ~Sequence() override;
    void expandWith(Grammar* grammar) override;
    void updateArity(Grammar* grammar) override;

    Real* from;
    Real* to;
    Text* body;
    Grammar* grammar;
};

/// WHILE condition > 0 DO body.
class WhileDoSequence : public Symbol
{
public:
    WhileDoSequence(Real* condition, Text* body, Grammar* grammar);
    ~WhileDoSequence() override;
    void expandWith(Grammar* grammar) override;
    void updateArity(Grammar* grammar) override;

    Real* condition;
    Text* body;
    Grammar* grammar;
};

/// IF condition != 0 THEN text ELSE text.
class OperatorIF : public Symbol
{
public:
    OperatorIF(Real* condition, Text* then_text, Text* else_text, Grammar* grammar);
    ~OperatorIF() override;
    void expandWith(Grammar* grammar) override;
    void updateArity(Grammar* grammar) override;

    Real* condition;
    Text* then_text;
    Text* else_text;
    Grammar* grammar;
};

/// One ancestor named by a source: where its source lives and its grammar.
class AncestorHandle
{
public:
    /// Makes the ancestor's grammar with the declaring grammar's makeNew.
    AncestorHandle(const GString& name, const GObjectPlace& place, Grammar* owner);
    ~AncestorHandle();
    AncestorHandle(const AncestorHandle&) = delete;
    AncestorHandle& operator=(const AncestorHandle&) = delete;

    /// Appends the ancestor's rules to its owner's list, which the ancestor
    /// uses from then on.
    void mergeWithOwner();

    GString name;
    GObjectPlace place;
    int depth;
    long rank;
    long rule_start = 0;
    Grammar* ancestor;
    Grammar* owner;
};

/// The ancestors of a whole family of grammars, by depth, then creation.
class AncestorsList : public GSortedCollection
{
public:
    explicit AncestorsList(Grammar* owner = nullptr) : GSortedCollection(0, 20, true), owner(owner)
    {
    }
    ~AncestorsList() override;

    int compare(const void* key1, const void* key2) const override;
    void freeItem(void* item) override;

    AncestorHandle* at(long index) const
    {
        return static_cast<AncestorHandle*>(GSortedCollection::at(index));
    }
    /// The grammar of the first handle of that name, or null.
    Grammar* getAncestorByName(const GString& name) const;
    AncestorHandle* getHandleFor(const GString& name) const;

    Grammar* owner;
};

/// One compiled L-system object; itself the declared symbol of the object
/// (name index 0), its parameters its slots.
class Grammar : public EditableSymbol
{
public:
    /// At most this many rule expansions are open at once in one
    /// derivation; beyond it an occurrence is consumed without output.
    static constexpr long kExpansionCap = 100000;

    /// A root grammar with its own tables and the predefined names.
    Grammar();
    /// An ancestor sharing the owner's tables.
    explicit Grammar(Grammar* owner);
    ~Grammar() override;

    virtual Grammar* makeNew(Grammar* owner);
    virtual Grammar* makeNew();
    virtual Grammar* makeAncestor(const GString& name, const GObjectPlace& place);
    virtual void merge();
    virtual void start_text();
    virtual void end_text();
    /// Expands the axiom, on a stack sized for the expansion cap.
    virtual void derive();
    virtual void addRule(Rule* rule);
    /// Replaces the axiom pointer (the old text is not destroyed).
    virtual void setAxiom(Text* text);
    virtual void predefined();
    virtual void setRandomSeed();

    /// The symbol-table entry of a name, or null.
    Symbol* get_by_name(const GString& name) const;
    /// Enters the terminals registered for the grammar's class and its
    /// bases into its names and symbols.
    static void CollectTerminalsFor(Grammar* grammar);

    LItem* evaluate() override;
    void expandWith(Grammar* grammar) override;
    void updateArity(Grammar*) override {}

    /// The L-system preferences ask for the object report.
    static bool ReportWanted();
    /// Writes the object report to the file when the preferences ask for it.
    virtual void Report(const GString& fileName);
    /// One line per item of the text, each behind the prefix.
    static void reportOnText(Text* text, std::ostream& out, const GString& prefix);

    /// The outermost grammar of the family.
    Grammar* root();
    /// The number of grammars alive (a creation stamp of ancestors).
    static long Alive();

    /// The last derivation met the expansion cap.
    bool capReached() const { return m_capReached; }
    /// True (and stays so) once the user interrupted the derivation.
    bool interrupted();
    /// The derivations of this grammar stop after this many rule
    /// expansions and loop rounds in all; negative: no limit.
    void limitSteps(long steps) { m_stepsLeft = steps; }
    /// Derivations walk the items themselves instead of running the rules
    /// and expressions compiled once (the same result, more slowly).
    void interpretDerivations(bool interpret) { m_interpret = interpret; }

    /// The bounds of a derivation: the commands it hands its translator
    /// (its modules) and the members open at once (its depth); negative:
    /// no bound.
    struct Budget
    {
        long modules = -1;
        long depth = -1;
    };
    /// The budget of plant derivations in the settings (section "Flora for
    /// 3DS", entries "ModuleBudget" and "DepthBudget"); by default a plant
    /// of a few hundred megabytes, and a depth far beyond the samples'.
    static Budget SettingsBudget();
    static constexpr long kDefaultModuleBudget = 100000;
    static constexpr long kDefaultDepthBudget = 5000;
    /// The derivations of this grammar stop, with budgetError(), where they
    /// pass the budget.
    void limitDerivation(const Budget& budget) { m_budget = budget; }
    /// Why the last derivation stopped at its budget ("the derivation
    /// passed N modules (member M, depth D)"); empty when it did not.
    const std::string& budgetError() const { return m_budgetError; }

    GStringSuite* names = nullptr;
    SymbolSuite* symbols = nullptr;
    RulesList* rules = nullptr;
    Text* axiom = nullptr;
    Grammar* owner = nullptr;
    int depth = 0;
    AncestorsList* ancestors = nullptr;
    LSystemTranslator* translator = nullptr;

    G_DECLARE_META()

private:
    friend class AncestorHandle;
    friend class CompiledDerivation;
    friend class Rule;
    friend class Symbol;
    friend class Text;

    void deriveHere();
    /// The derivation this grammar is part of (the loose one outside;
    /// Derivation.h).
    inline DerivationState& state();
    static void RunDerivation(void* call);
    /// The rules of a name at or after `start`, in order.
    Rule* firstMatchingRule(Symbol* copy, long start);
    /// A rule an occurrence restricted to an ancestor may use: one of the
    /// grammars from the rule's up to the root was declared by that handle.
    bool visibleTo(const Rule* rule, const Symbol* copy) const;
    void indexRules();
    /// Pushes the values of every restorable symbol; restore pops them.
    void saveValues();
    void restoreValues();
    /// A command may be handed to the translator: the derivation has not
    /// stopped, and this one stays within the module budget (else it stops;
    /// Derivation.h).
    inline bool admitModule();
    /// Expands the axiom through the compiled rules when they serve.
    bool deriveCompiled();

    DerivationState* m_state = nullptr;
    long m_maxDepth = 0;
    long m_open = 0;
    bool m_capReached = false;
    bool m_interrupted = false;
    unsigned m_pollCount = 0;
    long m_stepsLeft = -1;
    Budget m_budget;
    std::string m_budgetError;
    std::chrono::steady_clock::time_point m_lastPoll;
    std::vector<float> m_saved;
    /// The restorable symbols of the table, and the count they were taken at.
    std::vector<Symbol*> m_restorable;
    long m_restorableFor = -1;
    std::vector<std::vector<std::pair<long, Rule*>>> m_rulesByName;
    long m_indexedRules = -1;
    bool m_ownsTables = false;
    bool m_ownsRules = true;
    bool m_interpret = false;
    CompiledDerivation* m_compiled = nullptr;
};
