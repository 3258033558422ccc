/*
 * Turns a grammar's axiom and the rules it can reach into blocks of steps and small expression
 * programs, and runs those in place of the item trees. A run compiles first when the kept form no
 * longer fits the grammar, then executes the axiom's block; branches, loops and rule bodies are
 * further blocks called by index. Values stay in the grammar's own symbols, often reached by raw
 * pointer, and a list of checks records what those pointers rely on. Items without a compiled form
 * are called as they are, and so work on the same symbols.
 */
#include "plugins/Grammarcore/CompiledDerivation.h"

#include "plugins/Grammarcore/Derivation.h"
#include "plugins/Grammarcore/Grammar.h"
#include "plugins/Grammarcore/Terminals.h"

#include <cstdint>
#include <typeinfo>

namespace
{
/// Deeper expressions are left to their own trees.
const int kMaxStack = 64;

/// The truth of a value as a condition's (Real::booleanValue).
bool Holds(float value)
{
    // Just the low byte of the truncated value counts: 1 and 257 are true, 256 is false, and -1 is
    // true because its low byte is 255.
    return (LSys::Truncate(value) & 0xff) != 0;
}

// Asks for exactly T. An object of a derived class fails, as it may override behaviour that the
// compiled form would bypass; null fails too.
template <class T, class U> bool Is(U* object)
{
    return object && typeid(*object) == typeid(T);
}

/// The value reads nothing but values and changes no symbol.
bool Pure(Real* real)
{
    if (!real)
        return true;
    const std::type_info& type = typeid(*real);
    if (type == typeid(RealConst) || type == typeid(Variable) || type == typeid(LocalVariable))
        return true;
    // A Product keeps its factors and divisors in the two lists of an Expression, hence the shared
    // cast.
    if (type == typeid(Expression) || type == typeid(Product))
    {
        auto* sum = static_cast<Expression*>(real);
        for (long i = 0; i < sum->added.getCount(); ++i)
            if (!Pure(sum->added.at(i)))
                return false;
        for (long i = 0; i < sum->subtracted.getCount(); ++i)
            if (!Pure(sum->subtracted.at(i)))
                return false;
        return true;
    }
    if (type == typeid(Comparison))
    {
        auto* comparison = static_cast<Comparison*>(real);
        return Pure(comparison->first) && Pure(comparison->second);
    }
    if (type == typeid(Concatenation) || type == typeid(StringFormat))
    {
        RealSuite* arguments = static_cast<AnyArityFunction*>(real)->arguments;
        for (long i = 0; arguments && i < arguments->getCount(); ++i)
            if (!Pure(arguments->at(i)))
                return false;
        return true;
    }
    // For the function families any derived class will do: the function itself is taken to be
    // pure, so its arguments decide.
    if (auto* three = dynamic_cast<RealTernaryFunction*>(real))
        return Pure(three->arg1) && Pure(three->arg2) && Pure(three->arg3);
    if (auto* two = dynamic_cast<RealBinaryFunction*>(real))
        return Pure(two->arg1) && Pure(two->arg2);
    if (auto* one = dynamic_cast<RealUnaryFunction*>(real))
        return Pure(one->arg1);
    // Unlisted kinds count as impure. compileExpression() then marks the block as unknown, and
    // compileRule() refuses a rule with such a condition.
    return false;
}
} // namespace

// One instruction for the stack machine in runCode(), in postfix order: operands push, combining
// ops fold the top value into the one below. The sum x + y - z becomes SumBegin, x, Add, y, Add,
// z, Subtract. What `pointer` means depends on the kind: the float for Load, the symbol table for
// LoadEntry, the holder for LoadSymbol, the tree for Opaque.
struct CompiledDerivation::ExprOp
{
    enum Kind : uint8_t
    {
        Const,
        Load,
        LoadEntry,
        LoadSymbol,
        Opaque,
        SumBegin,
        ProductBegin,
        Add,
        Subtract,
        Multiply,
        Divide,
        CompareBegin,
        Compare,
        Invalid
    };
    Kind kind = Const;
    int op = 0;
    /// Where a sum, product or comparison ends, for the neutral answer.
    int end = 0;
    float constant = 0;
    void* pointer = nullptr;
    long index = 0;
    long slot = 0;
};

/// A value read where it lies, or a sum or product of such values (the
/// terms after `firstSubtracted` subtracted or divided by).
struct CompiledDerivation::Operand
{
    // With more terms than this, operand() gives up and the expression runs through the op loop.
    static constexpr int kMaxTerms = 4;
    enum Kind : uint8_t
    {
        Value,
        Sum,
        Product
    };
    Kind kind = Value;
    int count = 0;
    int firstSubtracted = 0;
    // Read afresh at each evaluation, so the floats pointed at have to stay in place as long as
    // the compiled form is used.
    const float* terms[kMaxTerms] = {};
};

struct CompiledDerivation::Expr
{
    /// The operand's kind for a single one, kComparing + 3 a + b for a
    /// comparison of two, kCode for the op loop.
    static constexpr int kComparing = 3;
    // Comparisons take the numbers from 3 to 11: a sum against a product is 3 + 3 * 1 + 2 = 8. The
    // code for the op loop has to lie outside that range, so another operand kind would change all
    // of these numbers.
    static constexpr int kCode = 12;
    int first = 0;
    int count = 0;
    int shape = kCode;
    int op = 0;
    Operand a;
    Operand b;
};

// One action of a block; the sense of a, b and c depends on the kind. `a` is the occurrence of a
// Command or Member, the inner block of a branch, or else an expression. `b` is the save list of a
// SavingBranch, the upper bound of a For or the first text of an If. `c` is a loop's body or the
// second text of an If. -1 stands for none.
struct CompiledDerivation::Step
{
    enum Kind : uint8_t
    {
        Command,
        Member,
        Branch,
        SavingBranch,
        Assign,
        For,
        While,
        If,
        Interpret
    };
    Kind kind = Interpret;
    int a = -1;
    int b = -1;
    int c = -1;
    void* pointer = nullptr;
    // The loop variable's own float, or null when For has to go through changeSlotValue().
    float* slot = nullptr;
    long index = 0;
};

/// One argument of an occurrence: its expression (-1: omitted) and where
/// its value goes besides the declared symbol's slot (null: the slot is
/// reached through the symbol).
struct CompiledDerivation::Arg
{
    int expression = -1;
    float* into = nullptr;
    float* copy = nullptr;
};

// A symbol as it stands in a text, prepared for repeated running. With a terminal it is a command
// and uses `copy`; without one it is a member and uses `rules`. The arguments lie in slot order,
// one per slot, and running takes the slot number from an argument's place in the vector.
struct CompiledDerivation::Occurrence
{
    Symbol* occurrence = nullptr;
    Symbol* prototype = nullptr;
    Terminal* terminal = nullptr;
    std::vector<Arg> args;
    /// The rules it may expand, in order (compiled rule indices).
    std::vector<int> rules;
    /// The evaluated copy a command is handed, reused.
    std::unique_ptr<Symbol> copy;
    // Set while the command executes, so that a nested run of the same occurrence leaves the
    // shared copy alone.
    bool busy = false;
};

struct CompiledDerivation::CompiledRule
{
    Rule* rule = nullptr;
    /// -1: a constant condition, whose truth is `holds`.
    int condition = -1;
    bool holds = true;
    int body = -1;
};

// One slot that a branch puts back. `direct` is null when the value has to go through the symbol's
// valueAt() and changeSlotValue().
struct CompiledDerivation::Saved
{
    Symbol* symbol;
    long slot;
    float* direct;
};

/// A pointer the compiled form keeps, or a count it relies on.
struct CompiledDerivation::Check
{
    const GCollection* collection;
    // -1 asks for the collection's count alone. With another index the item there must still be
    // the same object, compared by address.
    long index;
    const void* item;
    long count;
};

// A text or a rule's body. Running needs just the steps; the other fields serve analyseWrites(),
// which works out what a branch around the block has to save.
struct CompiledDerivation::Block
{
    std::vector<Step> steps;
    std::vector<int> children;
    /// Compiled rules its occurrences may expand.
    std::vector<int> calls;
    /// The restorable slots it may change (by slot index), or any.
    std::vector<char> writes;
    // Set when the block runs something whose writes can't be listed, an item's own tree or an
    // impure value. It outweighs `writes`.
    bool unknown = false;
};

CompiledDerivation::CompiledDerivation(Grammar& grammar) : m_grammar(&grammar) {}

// Defaulted here because the nested types are complete only from this point on, and destroying the
// containers that hold them needs that.
CompiledDerivation::~CompiledDerivation() = default;

bool CompiledDerivation::valid(const Grammar& g) const
{
    // The table and the axiom are compared by address and the lists by length, so a replaced table
    // or an added rule is noticed before the checks are walked.
    if (!m_compiled || m_grammar != &g || m_table != g.symbols || m_axiomText != g.axiom ||
        m_symbolCount != g.symbols->getCount() || m_ruleCount != g.rules->getCount())
        return false;
    // The bound is tested before the item is read, so a collection that has become shorter fails
    // the check and isn't read past its end.
    for (const Check& check : m_checks)
        if (check.index < 0 ? check.collection->getCount() != check.count
                            : check.index >= check.collection->getCount() ||
                                  check.collection->items()[check.index] != check.item)
            return false;
    return true;
}

bool CompiledDerivation::run(Grammar& g)
{
    // Only the outermost run may compile. A run started from inside a step would replace the
    // blocks being executed, so it returns false when the form no longer fits, with nothing run.
    // It also leaves m_values alone, where outer branches may hold saved values.
    if (m_running == 0)
    {
        if (!valid(g))
            compile(g);
        m_values.clear();
    }
    else if (!valid(g))
        return false;
    // -1 when the grammar has no axiom: nothing runs, and the caller learns it from the result.
    if (m_axiom < 0)
        return false;
    // Counts down in its destructor, so the depth is right again even when a step throws.
    struct Running
    {
        int& depth;
        explicit Running(int& d) : depth(d) { ++depth; }
        ~Running() { --depth; }
    } running(m_running);
    runBlock(m_axiom);
    return true;
}

// ---- compiling ---------------------------------------------------------------

void CompiledDerivation::compile(Grammar& g)
{
    m_grammar = &g;
    m_table = g.symbols;
    m_axiomText = g.axiom;
    m_symbolCount = g.symbols->getCount();
    m_ruleCount = g.rules->getCount();
    m_code.clear();
    m_expressions.clear();
    m_constants.clear();
    m_blocks.clear();
    m_occurrences.clear();
    m_rules.clear();
    m_saves.clear();
    m_checks.clear();
    m_axiom = -1;
    // compileOccurrence() looks rules up in m_rulesByName, so that index is brought up to date
    // first if it covers another number of rules.
    if (g.m_indexedRules != g.rules->getCount())
        g.indexRules();
    m_ruleOf.assign(size_t(g.rules->getCount()), kNotCompiled);
    m_slotBase.assign(size_t(m_symbolCount), -1);
    m_slotCount = 0;
    // Gives the slots of all restorable symbols consecutive numbers for Block::writes. Two such
    // symbols with 2 and 3 slots get the bases 0 and 2, and m_slotCount ends at 5; other entries
    // keep -1. This must come before the first newBlock(), which sizes `writes` by the total.
    for (long i = 0; i < m_symbolCount; ++i)
        if (Symbol* entry = m_table->at(i); entry && entry->restorable)
        {
            m_slotBase[size_t(i)] = m_slotCount;
            m_slotCount += int(entry->nSlots());
        }
    // Set before the axiom is looked at, so a grammar without one isn't compiled again at each
    // run.
    m_compiled = true;
    if (!g.axiom)
        return;
    m_axiom = compileText(g.axiom);
    // Has to wait for all blocks, since a branch may expand rules whose bodies are compiled after
    // it.
    analyseWrites();
    // The occurrences stay where they are from now on.
    for (Block& block : m_blocks)
        for (Step& step : block.steps)
            if (step.kind == Step::Command || step.kind == Step::Member)
                step.pointer = &m_occurrences[size_t(step.a)];
}

// Gives an index and not a reference: compiling a nested text appends more blocks, so callers look
// their block up again each time.
int CompiledDerivation::newBlock()
{
    m_blocks.emplace_back();
    m_blocks.back().writes.assign(size_t(m_slotCount), 0);
    return int(m_blocks.size()) - 1;
}

int CompiledDerivation::compileText(Text* text)
{
    const int block = newBlock();
    // The text must not be null. Its length is recorded, so that items added or removed later make
    // the form stale.
    m_checks.push_back({text, -1, nullptr, text->getCount()});
    const long n = text->getCount();
    for (long i = 0; i < n; ++i)
        compileItem(text->at(i), block);
    return block;
}

void CompiledDerivation::addStep(int block, const Step& step)
{
    m_blocks[size_t(block)].steps.push_back(step);
}

// Recorded for analyseWrites(), which counts what the inner block changes as changed by the outer
// one too.
void CompiledDerivation::addChild(int block, int child)
{
    if (child >= 0)
        m_blocks[size_t(block)].children.push_back(child);
}

// Keeps the item as it is, to expand itself at run time. What it writes isn't known here, so the
// branches around it save all their grammar's values.
void CompiledDerivation::interpret(LItem* item, int block)
{
    Step step;
    step.kind = Step::Interpret;
    step.pointer = item;
    addStep(block, step);
    m_blocks[size_t(block)].unknown = true;
}

void CompiledDerivation::compileItem(LItem* item, int block)
{
    if (!item)
        return;
    const std::type_info& type = typeid(*item);
    if (item->isText())
    {
        // A branch: a text of another kind expands itself inside it.
        Text* text = static_cast<Text*>(item);
        // A text without a grammar of its own belongs to the one being compiled. The owner is the
        // grammar whose values a plain Branch saves and restores.
        Grammar* owner = text->grammar ? text->grammar : m_grammar;
        Step step;
        step.kind = Step::Branch;
        step.pointer = owner;
        // Only an exact Text is compiled item by item. A derived one gets a block with a single
        // Interpret step, which marks that block as unknown.
        if (type == typeid(Text))
            step.a = compileText(text);
        else
            interpret(item, step.a = newBlock());
        addChild(block, step.a);
        // Slot numbers exist for this table alone, so a branch over another one stays a plain
        // Branch. The step is provisional: analyseWrites() gives it a save list or turns it back.
        // The pair names the place the step is about to take, so it has to be noted before
        // addStep().
        if (owner->symbols == m_table)
        {
            step.kind = Step::SavingBranch;
            m_branches.emplace_back(block, m_blocks[size_t(block)].steps.size());
        }
        addStep(block, step);
        return;
    }
    if (type == typeid(Symbol))
    {
        const int occurrence = compileOccurrence(static_cast<Symbol*>(item), block);
        // The symbol has no compiled form and expands itself.
        if (occurrence < 0)
            return interpret(item, block);
        Step step;
        step.kind = m_occurrences[size_t(occurrence)].terminal ? Step::Command : Step::Member;
        step.a = occurrence;
        addStep(block, step);
        return;
    }
    if (type == typeid(AssignmentOperator))
    {
        auto* assignment = static_cast<AssignmentOperator*>(item);
        if (!assignment->target)
            return;
        Step step;
        step.kind = Step::Assign;
        step.pointer = assignment->target;
        step.index = assignment->slot;
        step.a = compileExpression(assignment->expression, block);
        noteWrite(block, assignment->target, assignment->slot);
        addStep(block, step);
        return;
    }
    if (type == typeid(Sequence))
    {
        auto* loop = static_cast<Sequence*>(item);
        Step step;
        step.kind = Step::For;
        step.pointer = loop;
        // Slot 0 holds the running value. A LocalVariable in the body whose holder is this loop
        // loads the same float, so a store by For reaches it without a call.
        step.slot = directSlot(loop, 0);
        step.a = compileExpression(loop->from, block);
        step.b = compileExpression(loop->to, block);
        step.c = compileText(loop->body);
        addChild(block, step.c);
        addStep(block, step);
        return;
    }
    if (type == typeid(WhileDoSequence))
    {
        auto* loop = static_cast<WhileDoSequence*>(item);
        Step step;
        step.kind = Step::While;
        step.a = compileExpression(loop->condition, block);
        step.c = compileText(loop->body);
        addChild(block, step.c);
        addStep(block, step);
        return;
    }
    if (type == typeid(OperatorIF))
    {
        auto* choice = static_cast<OperatorIF*>(item);
        Step step;
        step.kind = Step::If;
        step.a = compileExpression(choice->condition, block);
        step.b = compileText(choice->then_text);
        addChild(block, step.b);
        if (choice->else_text)
        {
            step.c = compileText(choice->else_text);
            addChild(block, step.c);
        }
        addStep(block, step);
        return;
    }
    interpret(item, block);
}

float* CompiledDerivation::directSlot(Symbol* symbol, long slot)
{
    // Finds the float behind a slot. Null means it can't be kept by address: the slot is out of
    // range, the symbol is of another kind, or the slot holds something other than a plain
    // constant.
    if (!symbol || slot < 0 || slot >= symbol->getCount())
        return nullptr;
    const std::type_info& type = typeid(*symbol);
    const bool declared = type == typeid(MetaSymbol);
    if (!declared && type != typeid(Symbol) && type != typeid(Sequence))
        return nullptr;
    // A declared symbol's empty slot reads 0, as a constant 0 does.
    if (declared && !symbol->items()[slot])
        symbol->storeConstant(slot, 0.0f);
    Real* value = static_cast<Real*>(symbol->items()[slot]);
    if (!Is<RealConst>(value))
        return nullptr;
    // The pointer is good only while this very RealConst sits in the slot, so each success leaves
    // a check behind.
    m_checks.push_back({symbol, slot, value, 0});
    return &static_cast<RealConst*>(value)->constant;
}

Symbol* CompiledDerivation::entry(SymbolSuite* table, long index)
{
    if (!table || index < 0 || index >= table->getCount())
        return nullptr;
    Symbol* symbol = table->at(index);
    // A null entry is recorded as well: if a symbol is put there later, the form is stale.
    m_checks.push_back({table, index, symbol, 0});
    return symbol;
}

int CompiledDerivation::compileExpression(Real* real, int block)
{
    // An impure value may change symbols while it is evaluated, so no list of the block's writes
    // would be complete.
    if (!Pure(real))
        m_blocks[size_t(block)].unknown = true;
    const int first = int(m_code.size());
    int depth = 0, deepest = 0;
    if (!emit(real, depth, deepest) || deepest > kMaxStack)
    {
        // The ops written before the failure are cut off, and the whole expression becomes one
        // Opaque op that asks the tree for its value. The caller gets a usable index either way.
        m_code.resize(size_t(first));
        ExprOp op;
        op.kind = ExprOp::Opaque;
        op.pointer = real;
        m_code.push_back(op);
    }
    Expr expression;
    expression.first = first;
    expression.count = int(m_code.size()) - first;
    classify(expression);
    m_expressions.push_back(expression);
    return int(m_expressions.size()) - 1;
}

bool CompiledDerivation::operand(int& pc, int end, Operand& into)
{
    // Gives the address to read a plain value from. A literal has none in the symbols, so it is
    // stored in m_constants, which must keep its elements in place while more are added.
    auto value = [&](const ExprOp& op) -> const float*
    {
        if (op.kind == ExprOp::Load)
            return static_cast<const float*>(op.pointer);
        if (op.kind != ExprOp::Const)
            return nullptr;
        m_constants.push_back(op.constant);
        return &m_constants.back();
    };
    // Reads one operand and moves pc behind it. For x + y - z the terms are x, y, z with
    // firstSubtracted 2. After a false result pc and `into` may be half changed, so the caller
    // starts again from a known place.
    if (pc >= end)
        return false;
    const ExprOp& head = m_code[size_t(pc)];
    if (head.kind != ExprOp::SumBegin && head.kind != ExprOp::ProductBegin)
    {
        into.kind = Operand::Value;
        into.count = 1;
        into.terms[0] = value(head);
        ++pc;
        return into.terms[0] != nullptr;
    }
    into.kind = head.kind == ExprOp::SumBegin ? Operand::Sum : Operand::Product;
    const int stop = head.end;
    into.count = 0;
    bool subtracting = false;
    // Terms come in pairs, a value and the op that combines it. A nested sum has no address to
    // read, so it ends the attempt.
    for (++pc; pc < stop; pc += 2)
    {
        if (pc + 1 >= stop || into.count == Operand::kMaxTerms)
            return false;
        const float* term = value(m_code[size_t(pc)]);
        const ExprOp::Kind combine = m_code[size_t(pc + 1)].kind;
        const bool subtracts = combine == ExprOp::Subtract || combine == ExprOp::Divide;
        // One boundary can only describe added terms followed by subtracted ones, so any other
        // order is refused.
        if (!term || (subtracting && !subtracts))
            return false;
        if (subtracts && !subtracting)
            into.firstSubtracted = into.count;
        subtracting = subtracts;
        into.terms[into.count++] = term;
    }
    // With nothing subtracted the boundary lies at the end, and the second loop of ValueOf() has
    // no terms.
    if (!subtracting)
        into.firstSubtracted = into.count;
    return pc == stop;
}

void CompiledDerivation::classify(Expr& e)
{
    // Tries the code as a single operand, then as a comparison of two, and otherwise leaves the
    // shape at kCode. For x > 5 the ops are CompareBegin, x, 5, Compare: both sides are plain
    // values, so the shape is 3 + 3 * 0 + 0 = 3.
    const int end = e.first + e.count;
    int pc = e.first;
    Operand a;
    if (operand(pc, end, a) && pc == end)
    {
        e.shape = a.kind;
        e.a = a;
        return;
    }
    const ExprOp& head = m_code[size_t(e.first)];
    if (head.kind != ExprOp::CompareBegin || head.end != end)
        return;
    pc = e.first + 1;
    Operand b;
    if (!operand(pc, end, a) || !operand(pc, end, b) || pc != end - 1)
        return;
    e.shape = Expr::kComparing + 3 * a.kind + b.kind;
    e.op = m_code[size_t(end - 1)].op;
    e.a = a;
    e.b = b;
}

bool CompiledDerivation::emit(Real* real, int& depth, int& deepest)
{
    // Counts the stack places the program will need. An emitted value raises the depth by exactly
    // one in the end, however large its tree; compileExpression() compares the deepest point with
    // kMaxStack.
    auto push = [&](const ExprOp& op)
    {
        m_code.push_back(op);
        if (++depth > deepest)
            deepest = depth;
    };
    if (!real)
        return false;
    const std::type_info& type = typeid(*real);
    ExprOp op;
    if (type == typeid(RealConst))
    {
        op.constant = static_cast<RealConst*>(real)->constant;
        push(op);
        return true;
    }
    if (type == typeid(Variable))
    {
        auto* variable = static_cast<Variable*>(real);
        SymbolSuite* table = variable->grammar ? variable->grammar->symbols : nullptr;
        if (!table)
            return false;
        // A declared symbol with a constant in the slot is loaded by address. Otherwise the table
        // is asked at each evaluation, and a null entry then reads as 0.
        Symbol* declared = entry(table, variable->symbol_index);
        if (Is<MetaSymbol>(declared))
            if (float* slot = directSlot(declared, variable->slot))
            {
                op.kind = ExprOp::Load;
                op.pointer = slot;
                push(op);
                return true;
            }
        op.kind = ExprOp::LoadEntry;
        op.pointer = table;
        op.index = variable->symbol_index;
        op.slot = variable->slot;
        push(op);
        return true;
    }
    if (type == typeid(LocalVariable))
    {
        auto* variable = static_cast<LocalVariable*>(real);
        if (!variable->holder)
            return false;
        if (float* slot = directSlot(variable->holder, variable->slot))
        {
            op.kind = ExprOp::Load;
            op.pointer = slot;
        }
        else
        {
            op.kind = ExprOp::LoadSymbol;
            op.pointer = variable->holder;
            op.slot = variable->slot;
        }
        push(op);
        return true;
    }
    if (type == typeid(Expression) || type == typeid(Product))
    {
        const bool product = type == typeid(Product);
        auto* sum = static_cast<Expression*>(real);
        // Kept as an index because m_code grows meanwhile. The begin op learns its end once all
        // terms are written, and uses it to jump over them when evaluation has already failed.
        const size_t begin = m_code.size();
        op.kind = product ? ExprOp::ProductBegin : ExprOp::SumBegin;
        push(op);
        ExprOp combine;
        combine.kind = product ? ExprOp::Multiply : ExprOp::Add;
        // Each term is combined as soon as it is written, so a flat sum of plain values needs two
        // stack places whatever its length.
        for (long i = 0; i < sum->added.getCount(); ++i)
        {
            if (!emit(sum->added.at(i), depth, deepest))
                return false;
            m_code.push_back(combine);
            --depth;
        }
        combine.kind = product ? ExprOp::Divide : ExprOp::Subtract;
        for (long i = 0; i < sum->subtracted.getCount(); ++i)
        {
            if (!emit(sum->subtracted.at(i), depth, deepest))
                return false;
            m_code.push_back(combine);
            --depth;
        }
        m_code[begin].end = int(m_code.size());
        return true;
    }
    if (type == typeid(Comparison))
    {
        auto* comparison = static_cast<Comparison*>(real);
        // An unknown operator still compiles. When reached, its op clears the evaluation flag and
        // gives 0, with neither side evaluated.
        if (comparison->op < Comparison::Equal || comparison->op > Comparison::LessOrEqual)
        {
            op.kind = ExprOp::Invalid;
            push(op);
            return true;
        }
        const size_t begin = m_code.size();
        op.kind = ExprOp::CompareBegin;
        // Pushes nothing in the normal case, so no depth is counted: the result takes the place of
        // the first value.
        m_code.push_back(op);
        if (!emit(comparison->first, depth, deepest) || !emit(comparison->second, depth, deepest))
            return false;
        ExprOp compare;
        compare.kind = ExprOp::Compare;
        compare.op = comparison->op;
        m_code.push_back(compare);
        --depth;
        m_code[begin].end = int(m_code.size());
        return true;
    }
    // Any other kind becomes one op calling the tree's value(), so it can stand inside a sum or
    // comparison that is otherwise compiled.
    op.kind = ExprOp::Opaque;
    op.pointer = real;
    push(op);
    return true;
}

int CompiledDerivation::compileOccurrence(Symbol* symbol, int block)
{
    Grammar& g = *m_grammar;
    Symbol* declared = entry(m_table, symbol->id);
    Terminal* terminal = declared ? declared->asTerminal() : nullptr;
    Symbol* prototype = symbol->prototype;
    const long n = symbol->nSlots();
    Occurrence occurrence;
    occurrence.occurrence = symbol;
    occurrence.prototype = prototype;
    occurrence.terminal = terminal;
    auto own = [&](long i) -> Real*
    { return i < symbol->getCount() ? static_cast<Real*>(symbol->items()[i]) : nullptr; };
    if (terminal)
    {
        auto copy = std::make_unique<Symbol>();
        copy->prototype = prototype;
        copy->slot_names = symbol->slot_names;
        copy->cast = symbol->cast;
        copy->cast_restricted = symbol->cast_restricted;
        copy->name = symbol->name;
        copy->id = symbol->id;
        // The constant is stored first so that its float can be pointed at. The address lies
        // inside the RealConst object, not in the slot array, so it survives the later slots and
        // the move of `copy`.
        for (long i = 0; i < n; ++i)
        {
            copy->storeConstant(i, 0.0f);
            Arg arg;
            if (Real* value = own(i))
                arg.expression = compileExpression(value, block);
            arg.copy = &static_cast<RealConst*>(copy->items()[i])->constant;
            occurrence.args.push_back(arg);
            // Noted for omitted arguments too, because runCommand() writes each slot back to the
            // prototype.
            noteWrite(block, prototype, i);
        }
        occurrence.copy = std::move(copy);
        m_occurrences.push_back(std::move(occurrence));
        return int(m_occurrences.size()) - 1;
    }
    // A member: its arguments go into the declared symbol, which the rules'
    // conditions then read as they would read the evaluated copy.
    if (!declared || prototype != declared || typeid(*declared) != typeid(MetaSymbol))
        return -1;
    // A cast names the first rule to consider: with 3, the rules 0 to 2 are passed over. A
    // restricted cast also drops the rules that aren't visible to the symbol.
    const long start = symbol->cast ? *symbol->cast : 0;
    if (symbol->id >= 0 && size_t(symbol->id) < g.m_rulesByName.size())
        for (const auto& [index, rule] : g.m_rulesByName[size_t(symbol->id)])
        {
            if (index < start || (symbol->cast_restricted && !g.visibleTo(rule, symbol)))
                continue;
            // One rule that can't be compiled sends the whole occurrence back to its tree. Leaving
            // just that rule out would let a later one be chosen in its place.
            const int compiled = compileRule(index);
            if (compiled < 0)
                return -1;
            occurrence.rules.push_back(compiled);
        }
    for (long i = 0; i < n; ++i)
    {
        Arg arg;
        // An omitted argument compiles to nothing: the declared slot already holds its value, and
        // no write is noted.
        if (Real* value = own(i))
        {
            arg.expression = compileExpression(value, block);
            arg.into = directSlot(declared, i);
            noteWrite(block, declared, i);
        }
        occurrence.args.push_back(arg);
    }
    Block& here = m_blocks[size_t(block)];
    here.calls.insert(here.calls.end(), occurrence.rules.begin(), occurrence.rules.end());
    m_occurrences.push_back(std::move(occurrence));
    return int(m_occurrences.size()) - 1;
}

int CompiledDerivation::compileRule(long index)
{
    int& known = m_ruleOf[size_t(index)];
    if (known != kNotCompiled)
        return known;
    Rule* rule = m_grammar->rules->at(index);
    // A condition that may change symbols isn't compiled. The verdict is kept in m_ruleOf, and its
    // negative value tells compileOccurrence() to give up.
    if (!rule || !Pure(rule->condition))
        return known = kNotCompilable;
    const int compiled = int(m_rules.size());
    // Entered before the body is compiled: a rule that expands itself finds its own index there,
    // where it would otherwise recurse without end.
    known = compiled;
    m_rules.emplace_back();
    m_rules.back().rule = rule;
    // The body's block comes first: the condition is an expression of its own.
    const int body = newBlock();
    int condition = -1;
    bool holds = true;
    // A constant condition is decided once, here. A false one still has its body compiled, and
    // runMember() passes over it.
    if (typeid(*rule->condition) == typeid(RealConst))
        holds = rule->condition->booleanValue();
    else
        condition = compileExpression(rule->condition, body);
    m_checks.push_back({rule->body, -1, nullptr, rule->body->getCount()});
    for (long i = 0; i < rule->body->getCount(); ++i)
        compileItem(rule->body->at(i), body);
    // Looked up again by index, as rules met in the body have been added to m_rules since.
    CompiledRule& made = m_rules[size_t(compiled)];
    made.condition = condition;
    made.holds = holds;
    made.body = body;
    return compiled;
}

void CompiledDerivation::noteWrite(int block, const Symbol* target, long slot)
{
    // A write is taken to reach the symbols along the prototype chain as well. Only this table's
    // own entries count, the same object at its id, and of those only the restorable ones: slot 1
    // of a symbol with base 2 marks writes[3].
    for (const Symbol* s = target; s; s = s->prototype)
    {
        const long id = s->id;
        if (id < 0 || id >= m_symbolCount || m_table->at(id) != s)
            continue;
        const int base = m_slotBase[size_t(id)];
        if (base >= 0 && slot >= 0 && slot < s->nSlots())
            m_blocks[size_t(block)].writes[size_t(base + slot)] = 1;
    }
}

void CompiledDerivation::analyseWrites()
{
    // What a block may change: its own writes, its nested texts' and the
    // bodies of every rule its occurrences may expand, to a fixed point.
    for (bool changed = true; changed;)
    {
        // Rules may expand each other in circles, so one pass isn't enough. Marks are set and not
        // cleared, so the passes come to an end.
        changed = false;
        for (Block& block : m_blocks)
        {
            auto merge = [&](const Block& other)
            {
                if (other.unknown && !block.unknown)
                    block.unknown = changed = true;
                for (size_t i = 0; i < block.writes.size(); ++i)
                    if (other.writes[i] && !block.writes[i])
                        block.writes[i] = changed = true;
            };
            for (int child : block.children)
                merge(m_blocks[size_t(child)]);
            for (int rule : block.calls)
                merge(m_blocks[size_t(m_rules[size_t(rule)].body)]);
        }
    }
    // The marks are final now. A branch whose inside is unknown goes back to saving through its
    // owner; another gets the list of just the slots its inside may change. An empty list is
    // valid, and then nothing is saved.
    for (const auto& [where, index] : m_branches)
    {
        Step& step = m_blocks[size_t(where)].steps[index];
        const Block& inside = m_blocks[size_t(step.a)];
        if (inside.unknown)
        {
            step.kind = Step::Branch;
            continue;
        }
        std::vector<Saved> saved;
        for (long id = 0; id < m_symbolCount; ++id)
        {
            const int base = m_slotBase[size_t(id)];
            if (base < 0)
                continue;
            Symbol* symbol = m_table->at(id);
            for (long slot = 0; slot < symbol->nSlots(); ++slot)
                if (inside.writes[size_t(base + slot)])
                {
                    float* direct =
                        typeid(*symbol) == typeid(MetaSymbol) ? directSlot(symbol, slot) : nullptr;
                    saved.push_back({symbol, slot, direct});
                }
        }
        step.b = int(m_saves.size());
        m_saves.push_back(std::move(saved));
    }
    m_branches.clear();
}

// ---- running -----------------------------------------------------------------

namespace
{
using Kind = CompiledDerivation::Operand::Kind;

// The kind is a template argument, so each shape gets its own code without a test of the kind at
// run time. After a failed evaluation a sum or product gives 1 without reading its terms, as
// SumBegin and ProductBegin do in runCode(); a plain value is still read.
template <Kind kind> inline float ValueOf(const CompiledDerivation::Operand& o)
{
    if constexpr (kind == Kind::Value)
        return *o.terms[0];
    if (!LSys::tEvaluationOk)
        return 1.0f;
    if constexpr (kind == Kind::Sum)
    {
        float sum = 0;
        for (int i = 0; i < o.firstSubtracted; ++i)
            sum += *o.terms[i];
        for (int i = o.firstSubtracted; i < o.count; ++i)
            sum -= *o.terms[i];
        return sum;
    }
    float product = 1;
    for (int i = 0; i < o.firstSubtracted; ++i)
        product *= *o.terms[i];
    for (int i = o.firstSubtracted; i < o.count; ++i)
        product /= *o.terms[i];
    return product;
}

// The default stands for LessOrEqual, as emit() lets no operator outside the known range through.
// With a NaN on either side only NotEqual is true.
inline bool Compare(int op, float a, float b)
{
    switch (op)
    {
    case Comparison::Equal:
        return a == b;
    case Comparison::NotEqual:
        return a != b;
    case Comparison::Greater:
        return a > b;
    case Comparison::GreaterOrEqual:
        return a >= b;
    case Comparison::Less:
        return a < b;
    default:
        return a <= b;
    }
}
} // namespace

template <Kind a, Kind b>
inline float Compared(const CompiledDerivation::Operand& x, const CompiledDerivation::Operand& y,
                      int op)
{
    // After a failure a comparison answers 0 where a sum or product answers 1, just as
    // CompareBegin does in the op loop.
    if (!LSys::tEvaluationOk)
        return 0.0f;
    const float first = ValueOf<a>(x);
    return Compare(op, first, ValueOf<b>(y)) ? 1.0f : 0.0f;
}

// Takes an index into m_expressions. The callers sort out -1, an omitted argument or a constant
// condition, beforehand.
__attribute__((always_inline)) inline float CompiledDerivation::evaluate(int expression) const
{
    // Tests in turn rather than a table of jumps: each place that evaluates
    // meets mostly one shape, which the tests predict.
    const Expr& e = m_expressions[size_t(expression)];
    const int shape = e.shape;
    if (shape == Kind::Value)
        return ValueOf<Kind::Value>(e.a);
    if (shape == Kind::Sum)
        return ValueOf<Kind::Sum>(e.a);
    if (shape == Expr::kComparing + 3 * Kind::Value + Kind::Value)
        return Compared<Kind::Value, Kind::Value>(e.a, e.b, e.op);
    if (shape == Expr::kComparing + 3 * Kind::Sum + Kind::Value)
        return Compared<Kind::Sum, Kind::Value>(e.a, e.b, e.op);
    if (shape == Expr::kCode)
        return runCode(e);
    return evaluateOther(e);
}

__attribute__((always_inline)) inline bool CompiledDerivation::holds(int expression) const
{
    // A comparison gives 1 or 0, whose truth is the comparison's own.
    const Expr& e = m_expressions[size_t(expression)];
    if (e.shape == Expr::kComparing + 3 * Kind::Value + Kind::Value)
        return LSys::tEvaluationOk && Compare(e.op, *e.a.terms[0], *e.b.terms[0]);
    return Holds(evaluate(expression));
}

// Covers all nine comparisons and the three single operands, including those evaluate() tests for
// itself, so the choice of quick tests there can change without touching this.
float CompiledDerivation::evaluateOther(const Expr& e) const
{
    switch (e.shape)
    {
#define MRV_COMPARED(A, B)                                                                         \
    case Expr::kComparing + 3 * Kind::A + Kind::B:                                                 \
        return Compared<Kind::A, Kind::B>(e.a, e.b, e.op);
        MRV_COMPARED(Value, Value)
        MRV_COMPARED(Value, Sum)
        MRV_COMPARED(Value, Product)
        MRV_COMPARED(Sum, Value)
        MRV_COMPARED(Sum, Sum)
        MRV_COMPARED(Sum, Product)
        MRV_COMPARED(Product, Value)
        MRV_COMPARED(Product, Sum)
        MRV_COMPARED(Product, Product)
#undef MRV_COMPARED
    case Kind::Value:
        return ValueOf<Kind::Value>(e.a);
    case Kind::Sum:
        return ValueOf<Kind::Sum>(e.a);
    case Kind::Product:
        return ValueOf<Kind::Product>(e.a);
    default:
        return runCode(e);
    }
}

float CompiledDerivation::runCode(const Expr& e) const
{
    const int first = e.first, count = e.count;
    const ExprOp* code = m_code.data();
    // Large enough because compileExpression() admits no program deeper than kMaxStack. For x - 2
    // with x = 5 the top goes 0, then 5 is pushed and added to give 5, then 2 is pushed and
    // subtracted to leave 3.
    float stack[kMaxStack + 1];
    int top = -1;
    for (int pc = first, end = first + count; pc < end; ++pc)
    {
        const ExprOp& op = code[pc];
        switch (op.kind)
        {
        case ExprOp::Const:
            stack[++top] = op.constant;
            break;
        case ExprOp::Load:
            stack[++top] = *static_cast<const float*>(op.pointer);
            break;
        case ExprOp::LoadEntry:
        {
            Symbol* declared = static_cast<SymbolSuite*>(op.pointer)->at(op.index);
            stack[++top] = declared ? declared->valueAt(op.slot) : 0.0f;
            break;
        }
        case ExprOp::LoadSymbol:
            stack[++top] = static_cast<Symbol*>(op.pointer)->valueAt(op.slot);
            break;
        case ExprOp::Opaque:
            stack[++top] = static_cast<Real*>(op.pointer)->value();
            break;
        case ExprOp::SumBegin:
        case ExprOp::ProductBegin:
            // The flag is tested here and not once at the start, because an op earlier in the same
            // expression may have cleared it.
            if (!LSys::tEvaluationOk)
            {
                stack[++top] = 1.0f;
                // One short of the end, as the loop's own step then lands on the op behind the
                // sum.
                pc = op.end - 1;
            }
            else
                stack[++top] = op.kind == ExprOp::SumBegin ? 0.0f : 1.0f;
            break;
        case ExprOp::Add:
            --top;
            stack[top] += stack[top + 1];
            break;
        case ExprOp::Subtract:
            --top;
            stack[top] -= stack[top + 1];
            break;
        case ExprOp::Multiply:
            --top;
            stack[top] *= stack[top + 1];
            break;
        case ExprOp::Divide:
            --top;
            stack[top] /= stack[top + 1];
            break;
        case ExprOp::CompareBegin:
            if (!LSys::tEvaluationOk)
            {
                stack[++top] = 0.0f;
                pc = op.end - 1;
            }
            break;
        case ExprOp::Compare:
        {
            const float b = stack[top--];
            stack[top] = Compare(op.op, stack[top], b) ? 1.0f : 0.0f;
            break;
        }
        case ExprOp::Invalid:
            LSys::SetEvaluationOk(false);
            stack[++top] = 0.0f;
            break;
        }
    }
    return stack[top];
}

void CompiledDerivation::runCommand(Occurrence& o)
{
    Grammar& g = *m_grammar;
    // The copy is in use further up the call stack, so its slots must not be overwritten.
    if (o.busy)
        return runCommandAgain(o);
    // The evaluated copy: each argument (or the declared value it omits)
    // into the copy and the declared symbol, in order.
    for (const Arg& arg : o.args)
    {
        const long i = long(&arg - o.args.data());
        const float value = arg.expression >= 0 ? evaluate(arg.expression)
                            : o.prototype       ? o.prototype->valueAt(i)
                                                : 0.0f;
        *arg.copy = value;
        // Stored at once, so an argument further right that reads this slot sees the new value.
        if (o.prototype)
            o.prototype->changeSlotValue(i, value);
    }
    // Asked after the arguments are stored: a module that is refused still leaves its values in
    // the declared symbol.
    if (!g.admitModule())
        return;
    // Cleared in a destructor, so that a command that throws doesn't leave the occurrence marked
    // as busy.
    struct Busy
    {
        bool& busy;
        ~Busy() { busy = false; }
    } busy{o.busy};
    o.busy = true;
    o.terminal->pumpThrough(o.copy.get(), g.translator);
}

void CompiledDerivation::runCommandAgain(Occurrence& o)
{
    // The command runs inside its own execution: a copy of its own.
    Grammar& g = *m_grammar;
    Symbol copy;
    o.occurrence->evaluateInto(copy);
    if (g.admitModule())
        o.terminal->pumpThrough(&copy, g.translator);
}

void CompiledDerivation::runMember(const Occurrence& o)
{
    // The declared symbol takes the arguments before a condition is tested, since the conditions
    // and the rule's body read them there.
    for (const Arg& arg : o.args)
    {
        if (arg.expression < 0)
            continue;
        const float value = evaluate(arg.expression);
        if (arg.into)
            *arg.into = value;
        else
            o.prototype->changeSlotValue(long(&arg - o.args.data()), value);
    }
    // The first rule whose condition holds is expanded and ends the search. When none holds, only
    // the stored arguments remain.
    for (int index : o.rules)
    {
        const CompiledRule& rule = m_rules[size_t(index)];
        if (rule.condition >= 0 ? !holds(rule.condition) : !rule.holds)
            continue;
        const int body = rule.body;
        // The rule is handed the compiled body as a call, so expandAs() stays in charge of what
        // surrounds it. The index is captured by value.
        rule.rule->expandAs(m_grammar, [this, body] { runBlock(body); });
        return;
    }
}

// Walks the block in place, which relies on run() not compiling while m_running is above 0.
__attribute__((always_inline)) inline void CompiledDerivation::runSteps(const Block& block)
{
    // Commands, members and branches here; the rest, met less often, apart.
    for (const Step& step : block.steps)
        if (step.kind == Step::Command)
            runCommand(*static_cast<Occurrence*>(step.pointer));
        else if (step.kind == Step::Member)
            runMember(*static_cast<const Occurrence*>(step.pointer));
        else if (step.kind == Step::SavingBranch && m_saves[size_t(step.b)].size() <= kFewSaved)
            runBranch(step);
        else
            runOther(step);
}

void CompiledDerivation::runBlock(int index)
{
    runSteps(m_blocks[size_t(index)]);
}

void CompiledDerivation::runBranch(const Step& step)
{
    Grammar& g = *m_grammar;
    const std::vector<Saved>& saved = m_saves[size_t(step.b)];
    // Room for kFewSaved values on the call stack; runSteps() sends longer lists to runOther().
    // Being local, the array also keeps nested branches apart.
    float values[kFewSaved];
    for (size_t i = 0; i < saved.size(); ++i)
        values[i] = saved[i].direct ? *saved[i].direct : saved[i].symbol->valueAt(saved[i].slot);
    g.start_text();
    runSteps(m_blocks[size_t(step.a)]);
    g.end_text();
    // Only the slots the inside may change are put back, in the reverse order of saving.
    for (size_t i = saved.size(); i-- > 0;)
        if (saved[i].direct)
            *saved[i].direct = values[i];
        else
            saved[i].symbol->changeSlotValue(saved[i].slot, values[i]);
}

void CompiledDerivation::runOther(const Step& step)
{
    Grammar& g = *m_grammar;
    switch (step.kind)
    {
    // Handled in runSteps() and not sent here.
    case Step::Command:
    case Step::Member:
        break;
    case Step::Branch:
    {
        // Values are saved and restored by the text's owner, while the text is opened and closed
        // in the grammar being run; the two may differ.
        Grammar* owner = static_cast<Grammar*>(step.pointer);
        owner->saveValues();
        g.start_text();
        runBlock(step.a);
        g.end_text();
        owner->restoreValues();
        break;
    }
    case Step::SavingBranch:
    {
        // The counterpart of runBranch() for longer lists. m_values is one stack shared by nested
        // branches, so each has to pop exactly what it pushed, last value first.
        const std::vector<Saved>& saved = m_saves[size_t(step.b)];
        for (const Saved& s : saved)
            m_values.push_back(s.direct ? *s.direct : s.symbol->valueAt(s.slot));
        g.start_text();
        runBlock(step.a);
        g.end_text();
        for (size_t i = saved.size(); i-- > 0;)
        {
            const Saved& s = saved[i];
            if (s.direct)
                *s.direct = m_values.back();
            else
                s.symbol->changeSlotValue(s.slot, m_values.back());
            m_values.pop_back();
        }
        break;
    }
    case Step::Assign:
        static_cast<Symbol*>(step.pointer)->changeSlotValue(step.index, evaluate(step.a));
        break;
    case Step::For:
    {
        auto* loop = static_cast<Sequence*>(step.pointer);
        // Both bounds are evaluated once, before the first pass, so a body that changes them
        // doesn't alter the number of passes. Bounds of 2 and 4 give three passes; a last below
        // the first gives none.
        const long first = LSys::Truncate(evaluate(step.a));
        const long last = LSys::Truncate(evaluate(step.b));
        // The counter is apart from the loop variable, so an assignment to that in the body
        // doesn't steer the loop. 64 bits let it step past `last` even at the top of a 32-bit
        // long.
        for (int64_t i = first; i <= last; ++i)
        {
            if (g.interrupted())
                break;
            if (step.slot)
                *step.slot = float(i);
            else
                loop->changeSlotValue(0, float(i));
            runBlock(step.c);
        }
        break;
    }
    case Step::While:
        // Truth differs by place: While asks for more than 0, If for anything but 0, and a rule's
        // condition for a low byte other than 0. So -1 ends a While but takes an If's first text,
        // and 256 keeps a While going but fails as a rule's condition.
        while (evaluate(step.a) > 0)
        {
            if (g.interrupted())
                break;
            runBlock(step.c);
        }
        break;
    case Step::If:
        if (evaluate(step.a) != 0)
            runBlock(step.b);
        else if (step.c >= 0)
            runBlock(step.c);
        break;
    case Step::Interpret:
        // The item works on the same symbols that the kept pointers lead to, so the steps after it
        // see what it changed.
        static_cast<LItem*>(step.pointer)->expandWith(&g);
        break;
    }
}
