// Names and their parameters: declared symbols whose parameter values are
// state, occurrences with argument expressions, assignments, variables and
// the scopes the parser resolves names in.
#pragma once

#include "plugins/Grammarcore/Scanning.h"
#include "plugins/Grammarcore/Values.h"

class Grammar;
class Terminal;

/// The element of a text.
class LItem
{
public:
    virtual bool isText() const { return false; }
    virtual bool isSymbol() const { return false; }
    virtual ~LItem();
    /// A new item holding the values of this one now; null when it has none.
    virtual LItem* evaluate();
    virtual void expandWith(Grammar* grammar);
    virtual void updateArity(Grammar* grammar);
};

/// A name's identity: its position in the grammar's name list.
class Name
{
public:
    Name() = default;
    explicit Name(long index) : id(index) {}
    Name(GString* text, long index) : id(index), name(text) {}

    long id = -1;
    GString* name = nullptr;
};

/// A symbol: an occurrence (with a prototype, its arguments as values) or,
/// as a MetaSymbol, a declared symbol with its parameters' current values.
class Symbol : public RealSuite, public LItem, public Name
{
public:
    Symbol();
    explicit Symbol(long id);
    /// An occurrence of `prototype`: one empty value per parameter.
    explicit Symbol(Symbol* prototype);
    ~Symbol() override;

    /// The own value if there is one, else the prototype's.
    float valueAt(long index) override;
    /// Stores a constant into the own entry, then into the prototype.
    virtual void changeSlotValue(long index, float value);
    virtual long newSlot(const GString& name, float value);
    virtual long nSlots() const;
    virtual Symbol* duplicate();
    virtual void copyValuesFrom(Symbol* source);
    /// Only the parameters whose names both symbols have.
    virtual void copySameNameValuesFrom(Symbol* source);
    virtual void report();
    /// The symbol as a terminal, or null.
    virtual Terminal* asTerminal() { return nullptr; }

    /// Makes `copy` an evaluation of this occurrence (see evaluate); a copy
    /// that owns no parameter names is reused so.
    void evaluateInto(Symbol& copy);

    /// Adds a parameter name and an empty value; the value's index.
    long addSlot(const GString& name);

    bool isSymbol() const override { return true; }
    LItem* evaluate() override;
    void expandWith(Grammar* grammar) override;
    void updateArity(Grammar* grammar) override;

    bool restorable = true;
    Symbol* prototype = nullptr;
    GStringSuite* slot_names = nullptr;
    long* cast = nullptr;
    bool cast_restricted = false;

    /// Sets the own entry to a constant (overwriting a constant in place).
    void storeConstant(long index, float value);

    G_DECLARE_META()

protected:
    bool m_ownsSlotNames = false;
};

/// A declared symbol.
class MetaSymbol : public Symbol
{
public:
    MetaSymbol() = default;
    /// With its own, empty list of parameter names.
    explicit MetaSymbol(long id);

    float valueAt(long index) override;
    void changeSlotValue(long index, float value) override;
    Symbol* duplicate() override;
    void copyValuesFrom(Symbol* source) override;
    void report() override;
    LItem* evaluate() override { return nullptr; }
    void updateArity(Grammar* grammar) override;

    G_DECLARE_META()
};

/// The declared symbol of an object: its name, description, ranges and
/// prompts.
class EditableSymbol : public MetaSymbol
{
public:
    EditableSymbol();
    virtual void editParams() {}

    GString object_name;
    GString description;
    RealSuite minimums;
    RealSuite maximums;
    GStringSuite prompts;

    G_DECLARE_RTTI()
};

/// A grammar's symbol table: position = name index.
class SymbolSuite : public TGCollection<Symbol>
{
public:
    SymbolSuite() : TGCollection<Symbol>(0, 100, true) {}

    virtual long insert(Symbol* symbol) { return TGCollection<Symbol>::insert(symbol); }
    virtual Symbol* at(long index) const { return TGCollection<Symbol>::at(index); }
    /// Each restorable symbol's duplicate, null elsewhere.
    virtual SymbolSuite* duplicate();
    virtual void copyValuesFrom(SymbolSuite* saved);
    virtual void report();
};

/// `target` slot = expression.
class AssignmentOperator : public LItem
{
public:
    AssignmentOperator(Symbol* target, long slot, Real* expression);
    ~AssignmentOperator() override;
    bool isSymbol() const override { return true; }
    LItem* evaluate() override;
    void expandWith(Grammar* grammar) override;

    Symbol* target;
    long slot;
    Real* expression;
};

/// Derives the source occurrence, then copies its prototype's values into
/// the target's parameters of the same names.
class ByNameAssignmentOperator : public LItem
{
public:
    ByNameAssignmentOperator(Symbol* target, Symbol* source, bool ownsTarget = true);
    ~ByNameAssignmentOperator() override;
    bool isSymbol() const override { return true; }
    LItem* evaluate() override;
    void expandWith(Grammar* grammar) override;

    Symbol* target;
    Symbol* source;
    bool owns_target;
};

/// An occurrence of NOISE: reseeds the thread's generator.
class RandomSeed : public Symbol
{
public:
    explicit RandomSeed(Symbol* prototype) : Symbol(prototype) {}
    void expandWith(Grammar* grammar) override;
};

/// The current value of a parameter of a symbol-table entry.
class Variable : public Real, public Name
{
public:
    Variable(long slot, long symbolIndex, Grammar* grammar);
    float value() override;

    long slot;
    long symbol_index;
    Grammar* grammar;
};

/// Derives its occurrence there and then, and reads as a Variable.
class VariableWithInPlaceCall : public Variable
{
public:
    VariableWithInPlaceCall(long slot, long symbolIndex, Grammar* grammar, Symbol* occurrence);
    ~VariableWithInPlaceCall() override;
    float value() override;

    Symbol* occurrence;
};

/// A value of a text's holder of local variables.
class LocalVariable : public Real, public Name
{
public:
    LocalVariable(long slot, Symbol* holder, Grammar* grammar);
    float value() override;

    long slot;
    Symbol* holder;
    Grammar* grammar;
};

/// The scopes the parser resolves names in, innermost on top.
class ScopeStack : public TGCollection<Symbol>
{
public:
    ScopeStack() : TGCollection<Symbol>(16, 16, false) {}

    void push(Symbol* scope);
    Symbol* pop();
    Symbol* get() const;
    /// The entry k places below the top; null beyond the bottom.
    Symbol* getAtDepth(long k) const;
    /// From `skip` places below the top down, the first scope with a
    /// parameter of that name; found_slot is its index (or -1).
    Symbol* findScopeOf(const GString& name, long skip = 0);

    int depth = 0;
    long found_slot = -1;
};
