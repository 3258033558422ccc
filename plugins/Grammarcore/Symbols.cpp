/*
 * Keeps parameter values and moves them between the places that hold them. An occurrence points to
 * its prototype, typically a MetaSymbol, where the chain ends: reads fall back along that pointer
 * and writes pass along it, so evaluating an occurrence also sets the declared symbol's current
 * values. Variables read those values back through the grammar's symbol table, and SymbolSuite
 * saves and restores them. Prototypes and their name lists are borrowed by pointer, so they must
 * live as long as the occurrences that use them.
 */
#include "plugins/Grammarcore/Symbols.h"

#include "plugins/Grammarcore/Grammar.h"
#include "plugins/Grammarcore/GrammarcoreModule.h"

#include "math/Math.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

G_IMPLEMENT_META(Symbol, RealSuite, &g_hGrammarcoreModule)
G_IMPLEMENT_META(MetaSymbol, Symbol, &g_hGrammarcoreModule)
G_IMPLEMENT_RTTI(EditableSymbol, MetaSymbol)

// ---- LItem -------------------------------------------------------------------

LItem::~LItem() = default;

LItem* LItem::evaluate()
{
    std::printf("Call of LItem::evaluate().");
    return nullptr;
}

void LItem::expandWith(Grammar*) {}
void LItem::updateArity(Grammar*) {}

// ---- Symbol ------------------------------------------------------------------

Symbol::Symbol() : RealSuite(0, 4) {}

Symbol::Symbol(long index) : RealSuite(0, 4), Name(index) {}

// Borrows the prototype's name list, so the destructor must leave it alone. The null entries make
// each argument read as the prototype's value until one is stored: two parameters give two nulls.
Symbol::Symbol(Symbol* proto) : RealSuite(proto ? proto->nSlots() : 0, 4)
{
    prototype = proto;
    if (!proto)
        return;
    id = proto->id;
    name = proto->name;
    slot_names = proto->slot_names;
    const long n = proto->nSlots();
    for (long i = 0; i < n; ++i)
        RealSuite::insert(nullptr);
}

Symbol::~Symbol()
{
    if (m_ownsSlotNames)
        delete slot_names;
}

float Symbol::valueAt(long index)
{
    if (index < getCount())
        if (Real* own = static_cast<Real*>(items()[index]))
            return own->value();
    return prototype ? prototype->valueAt(index) : 0.0f;
}

void Symbol::storeConstant(long index, float value)
{
    // Missing entries up to the index are filled with null: storing at index 2 in an empty symbol
    // leaves null, null, constant. The index must not be negative.
    while (getCount() <= index)
        RealSuite::insert(nullptr);
    Real*& entry = reinterpret_cast<Real*&>(items()[index]);
    // Pointer identity: one type record, made by this module.
    if (entry && &typeid(*entry) == &typeid(RealConst))
        static_cast<RealConst*>(entry)->constant = value;
    else
    {
        // An entry of another type, such as an argument expression, is destroyed here and cannot
        // be evaluated again.
        delete entry;
        entry = new RealConst(value);
    }
}

void Symbol::changeSlotValue(long index, float value)
{
    storeConstant(index, value);
    if (prototype)
        prototype->changeSlotValue(index, value);
}

long Symbol::newSlot(const GString& slotName, float value)
{
    const long index = addSlot(slotName);
    changeSlotValue(index, value);
    return index;
}

long Symbol::nSlots() const
{
    return slot_names ? slot_names->getCount() : 0;
}

Symbol* Symbol::duplicate()
{
    return nullptr;
}

void Symbol::copyValuesFrom(Symbol*) {}

void Symbol::copySameNameValuesFrom(Symbol* source)
{
    if (!source || !slot_names || !source->slot_names)
        return;
    const long n = nSlots();
    for (long i = 0; i < n; ++i)
    {
        const GString* slotName = slot_names->at(i);
        if (!slotName)
            continue;
        const long there = source->slot_names->indexOf(slotName->c_str());
        if (there >= 0)
            changeSlotValue(i, source->valueAt(there));
    }
}

void Symbol::report()
{
    std::printf("<Symbol>%s\n", name ? name->c_str() : "");
    for (long i = 0; i < nSlots(); ++i)
        std::printf("  %s = %g\n", slot_names->at(i) ? slot_names->at(i)->c_str() : "",
                    double(valueAt(i)));
}

long Symbol::addSlot(const GString& slotName)
{
    if (!slot_names)
    {
        slot_names = new GStringSuite;
        m_ownsSlotNames = true;
    }
    // On an occurrence, slot_names is the prototype's list, so the name is added there as well,
    // while the empty value goes only into this symbol.
    slot_names->addNewName(slotName);
    return RealSuite::insert(nullptr);
}

LItem* Symbol::evaluate()
{
    Symbol* copy = new Symbol(prototype);
    evaluateInto(*copy);
    return copy;
}

// The copy must not own a name list: its pointer is overwritten here, and its destructor would
// then delete the list it now shares.
void Symbol::evaluateInto(Symbol& copy)
{
    copy.prototype = prototype;
    copy.slot_names = slot_names;
    copy.cast = cast;
    copy.cast_restricted = cast_restricted;
    copy.name = name;
    copy.id = id;
    const long n = nSlots();
    // Each value is computed and written through to the prototype before the next is read. If the
    // prototype is the table entry the arguments read, and its slot 0 is x = 3, the arguments (x +
    // 1, x * 2) give 4 and then 8, not 6.
    for (long i = 0; i < n; ++i)
        copy.changeSlotValue(i, valueAt(i));
}

void Symbol::updateArity(Grammar* grammar)
{
    if (!prototype || !grammar || !grammar->symbols)
        return;
    if (id < 0 || id >= grammar->symbols->getCount())
        return;
    Symbol* declared = grammar->symbols->at(id);
    const long wanted = declared ? declared->getCount() : 0;
    while (getCount() < wanted)
        RealSuite::insert(nullptr);
}

// ---- MetaSymbol --------------------------------------------------------------

MetaSymbol::MetaSymbol(long index) : Symbol(index)
{
    slot_names = new GStringSuite;
    m_ownsSlotNames = true;
}

float MetaSymbol::valueAt(long index)
{
    Real* own = index < getCount() ? static_cast<Real*>(items()[index]) : nullptr;
    return own ? own->value() : 0.0f;
}

void MetaSymbol::changeSlotValue(long index, float value)
{
    storeConstant(index, value);
}

Symbol* MetaSymbol::duplicate()
{
    Symbol* copy = new Symbol(this);
    const long n = nSlots();
    // storeConstant keeps the snapshot from writing back: changeSlotValue would follow the
    // prototype pointer to this symbol and replace its entries.
    for (long i = 0; i < n; ++i)
        copy->storeConstant(i, valueAt(i));
    return copy;
}

void MetaSymbol::copyValuesFrom(Symbol* source)
{
    if (!source)
        return;
    const long n = nSlots();
    // A parameter added after a snapshot has no entry in it, so valueAt falls back to the
    // snapshot's prototype. That is this symbol if duplicate made the snapshot here, and the
    // current value stays.
    for (long i = 0; i < n; ++i)
        changeSlotValue(i, source->valueAt(i));
}

void MetaSymbol::report()
{
    std::printf("<MetaSymbol>\n");
    for (long i = 0; i < nSlots(); ++i)
        std::printf("  %s = %g\n", slot_names->at(i) ? slot_names->at(i)->c_str() : "",
                    double(valueAt(i)));
}

void MetaSymbol::updateArity(Grammar*)
{
    std::printf("Error: updating MetaSymbol arity");
}

EditableSymbol::EditableSymbol() : MetaSymbol(0)
{
    // The name is the object's own member and occurrences copy the pointer, so it dies with this
    // object.
    name = &object_name;
}

// ---- SymbolSuite -------------------------------------------------------------

SymbolSuite* SymbolSuite::duplicate()
{
    SymbolSuite* saved = new SymbolSuite;
    const long n = getCount();
    for (long i = 0; i < n; ++i)
    {
        Symbol* entry = at(i);
        // Nulls keep each saved set of values at its symbol's position, which copyValuesFrom
        // relies on.
        saved->insert(entry && entry->restorable ? entry->duplicate() : nullptr);
    }
    return saved;
}

void SymbolSuite::copyValuesFrom(SymbolSuite* saved)
{
    if (!saved)
        return;
    const long n = std::min(getCount(), saved->getCount());
    for (long i = 0; i < n; ++i)
        if (Symbol* values = saved->at(i))
            if (Symbol* entry = at(i))
                entry->copyValuesFrom(values);
}

void SymbolSuite::report()
{
    for (long i = 0; i < getCount(); ++i)
        if (Symbol* entry = at(i))
            entry->report();
}

// ---- assignments -------------------------------------------------------------

AssignmentOperator::AssignmentOperator(Symbol* t, long s, Real* e)
    : target(t), slot(s), expression(e)
{
}

AssignmentOperator::~AssignmentOperator()
{
    delete expression;
}

LItem* AssignmentOperator::evaluate()
{
    // The value is fixed now while the target is shared: x = x + 1 evaluated at x = 3 yields an
    // item that stores 4 whenever it is expanded.
    return new AssignmentOperator(target, slot, new RealConst(expression->value()));
}

void AssignmentOperator::expandWith(Grammar*)
{
    if (target)
        target->changeSlotValue(slot, expression->value());
}

ByNameAssignmentOperator::ByNameAssignmentOperator(Symbol* t, Symbol* s, bool ownsTarget)
    : target(t), source(s), owns_target(ownsTarget)
{
}

ByNameAssignmentOperator::~ByNameAssignmentOperator()
{
    if (owns_target)
        delete target;
    delete source;
}

LItem* ByNameAssignmentOperator::evaluate()
{
    // The new item points to the same target, so it must not own it; otherwise both destructors
    // could delete it.
    return new ByNameAssignmentOperator(target, static_cast<Symbol*>(source->evaluate()), false);
}

void ByNameAssignmentOperator::expandWith(Grammar* grammar)
{
    source->expandWith(grammar);
    if (target)
        target->copySameNameValuesFrom(source->prototype);
}

void RandomSeed::expandWith(Grammar*)
{
    Symbol* copy = static_cast<Symbol*>(evaluate());
    const float seed = copy->nSlots() > 0 ? copy->valueAt(0) : 0.0f;
    delete copy;
    Math::SetRand(LSys::Truncate(seed));
}

// ---- variables ---------------------------------------------------------------

Variable::Variable(long s, long symbolIndex, Grammar* g)
    : Name(s), slot(s), symbol_index(symbolIndex), grammar(g)
{
}

float Variable::value()
{
    // Looked up on each read, so a replaced table entry or restored values are seen at once.
    Symbol* declared = grammar->symbols->at(symbol_index);
    return declared ? declared->valueAt(slot) : 0.0f;
}

VariableWithInPlaceCall::VariableWithInPlaceCall(long s, long symbolIndex, Grammar* g, Symbol* call)
    : Variable(s, symbolIndex, g), occurrence(call)
{
}

VariableWithInPlaceCall::~VariableWithInPlaceCall()
{
    delete occurrence;
}

float VariableWithInPlaceCall::value()
{
    // Each read expands the occurrence again, so reading twice repeats its side effects.
    occurrence->expandWith(grammar);
    return Variable::value();
}

LocalVariable::LocalVariable(long s, Symbol* h, Grammar* g)
    : Name(s), slot(s), holder(h), grammar(g)
{
}

float LocalVariable::value()
{
    return holder->valueAt(slot);
}

// ---- ScopeStack --------------------------------------------------------------

void ScopeStack::push(Symbol* scope)
{
    insert(scope);
    depth = int(getCount());
}

Symbol* ScopeStack::pop()
{
    if (getCount() == 0)
        return nullptr;
    Symbol* top = at(getCount() - 1);
    at_remove(getCount() - 1);
    depth = int(getCount());
    return top;
}

Symbol* ScopeStack::get() const
{
    return getCount() ? at(getCount() - 1) : nullptr;
}

Symbol* ScopeStack::getAtDepth(long k) const
{
    // With three entries, k = 0 gives index 2, k = 2 gives 0 and k = 3 gives -1, hence null.
    const long i = getCount() - 1 - k;
    return i >= 0 && i < getCount() ? at(i) : nullptr;
}

Symbol* ScopeStack::findScopeOf(const GString& slotName, long skip)
{
    found_slot = -1;
    // Inner scopes hide outer ones. With three scopes and skip 1 the search starts at index 1;
    // found_slot belongs to the latest search only.
    for (long i = getCount() - 1 - skip; i >= 0; --i)
    {
        Symbol* scope = at(i);
        if (!scope || !scope->slot_names)
            continue;
        const long slot = scope->slot_names->indexOf(slotName.c_str());
        if (slot >= 0)
        {
            found_slot = slot;
            return scope;
        }
    }
    return nullptr;
}
