// A grammar's texts, rules and expressions compiled once for its
// derivations: parameters read and written through their value slots,
// arguments evaluated in place into the declared symbols, expressions as
// flat code, and values saved around a branch only where the branch may
// change them. Items it cannot compile are left to the items themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

class GCollection;
class Grammar;
class LItem;
class Real;
class Rule;
class Symbol;
class SymbolSuite;
class Terminal;
class Text;

class CompiledDerivation
{
public:
    explicit CompiledDerivation(Grammar& grammar);
    ~CompiledDerivation();
    CompiledDerivation(const CompiledDerivation&) = delete;
    CompiledDerivation& operator=(const CompiledDerivation&) = delete;

    /// Expands the grammar's axiom; false when the compiled form does not
    /// serve (then nothing was derived). Compiles again when the grammar
    /// changed since.
    bool run(Grammar& grammar);

    struct ExprOp;
    struct Operand;
    struct Expr;
    struct Step;
    struct Arg;
    struct Occurrence;
    struct CompiledRule;
    struct Saved;
    struct Check;
    struct Block;

private:
    static constexpr int kNotCompiled = -2;
    static constexpr int kNotCompilable = -1;
    static constexpr size_t kFewSaved = 4;

    bool valid(const Grammar& grammar) const;
    void compile(Grammar& grammar);
    int newBlock();
    int compileText(Text* text);
    void compileItem(LItem* item, int block);
    void addStep(int block, const Step& step);
    void addChild(int block, int child);
    /// The item expands itself; what it changes is not known.
    void interpret(LItem* item, int block);
    int compileExpression(Real* real, int block);
    /// Recognises the code of the usual shapes (a value, a sum or product
    /// of values, a comparison of those), run without the op loop.
    void classify(Expr& expression);
    bool operand(int& pc, int end, Operand& into);
    float runCode(const Expr& expression) const;
    float evaluateOther(const Expr& expression) const;
    bool emit(Real* real, int& depth, int& deepest);
    /// An occurrence's index, or -1 when it must expand itself.
    int compileOccurrence(Symbol* occurrence, int block);
    int compileRule(long index);
    /// The table's entry (kept as checked), or null.
    Symbol* entry(SymbolSuite* table, long index);
    /// The constant a slot's value is read from and written to, or null.
    float* directSlot(Symbol* symbol, long slot);
    void noteWrite(int block, const Symbol* target, long slot);
    void analyseWrites();

    float evaluate(int expression) const;
    /// The expression's truth as a condition's.
    bool holds(int expression) const;
    void runBlock(int block);
    void runSteps(const Block& block);
    /// A branch saving at most kFewSaved values, on the stack.
    void runBranch(const Step& branch);
    __attribute__((noinline)) void runOther(const Step& step);
    void runCommand(Occurrence& command);
    __attribute__((noinline)) void runCommandAgain(Occurrence& command);
    void runMember(const Occurrence& member);

    Grammar* m_grammar = nullptr;
    SymbolSuite* m_table = nullptr;
    const Text* m_axiomText = nullptr;
    long m_symbolCount = -1;
    long m_ruleCount = -1;
    bool m_compiled = false;
    int m_axiom = -1;
    int m_running = 0;

    std::vector<ExprOp> m_code;
    std::vector<Expr> m_expressions;
    /// The constants the usual shapes read, at addresses that stay.
    std::deque<float> m_constants;
    std::vector<Block> m_blocks;
    std::vector<Occurrence> m_occurrences;
    std::vector<CompiledRule> m_rules;
    /// The compiled index of each rule of the grammar, or kNot...
    std::vector<int> m_ruleOf;
    /// The branches met while compiling: block and step.
    std::vector<std::pair<int, size_t>> m_branches;
    std::vector<std::vector<Saved>> m_saves;
    std::vector<Check> m_checks;
    /// Where each restorable symbol's slots start among all slots (-1: not
    /// restorable).
    std::vector<int> m_slotBase;
    int m_slotCount = 0;
    /// The values saved around the open branches.
    std::vector<float> m_values;
};
