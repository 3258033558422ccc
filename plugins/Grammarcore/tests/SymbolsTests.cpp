// Parameter values are state: occurrences store their arguments into the
// declared symbol; duplicates save and restore values; scopes resolve names.
#include "plugins/Grammarcore/tests/GrammarTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using SymbolB = GrammarBuilder;

// Evaluating a call stores its arguments in the declared A, not only in the copy it returns.
// withFive is evaluated first and leaves 5 in x, so the call without arguments gives 5 and not the
// declared 1. With the two evaluations swapped, the second expectation would fail.
TEST(LsysSymbols, AnOmittedArgumentReadsTheLastStoredValue)
{
    TestCommands commands;
    SymbolB b;
    b.member("A", {{"x", 1}});
    std::unique_ptr<Symbol> withFive(b.call("A", {SymbolB::num(5)}));
    std::unique_ptr<Symbol> without(b.call("A"));
    std::unique_ptr<Symbol> first(static_cast<Symbol*>(withFive->evaluate()));
    std::unique_ptr<Symbol> second(static_cast<Symbol*>(without->evaluate()));
    EXPECT_EQ(first->valueAt(0), 5);
    EXPECT_EQ(second->valueAt(0), 5);
}

TEST(LsysSymbols, ALaterArgumentSeesTheValueJustStored)
{
    TestCommands commands;
    SymbolB b;
    b.member("A", {{"x", 1}, {"y", 0}});
    // Arguments are evaluated and stored from left to right. x is 1 at first, so x + 1 stores 2,
    // and the second argument then reads that 2 for y.
    Expression* xPlusOne = new Expression;
    *xPlusOne += *b.var("A", "x");
    *xPlusOne += *SymbolB::num(1);
    std::unique_ptr<Symbol> call(b.call("A", {xPlusOne, b.var("A", "x")}));
    std::unique_ptr<Symbol> copy(static_cast<Symbol*>(call->evaluate()));
    EXPECT_EQ(copy->valueAt(0), 2);
    EXPECT_EQ(copy->valueAt(1), 2);
}

TEST(LsysSymbols, SameNameCopyTouchesSharedNamesOnly)
{
    MetaSymbol from(1), to(2);
    from.newSlot("a", 1);
    from.newSlot("b", 2);
    to.newSlot("b", 20);
    to.newSlot("c", 30);
    // Slots pair up by name, not by position: b is slot 1 in from and slot 0 in to.
    to.copySameNameValuesFrom(&from);
    EXPECT_EQ(to.valueAt(0), 2);
    EXPECT_EQ(to.valueAt(1), 30);
}

TEST(LsysSymbols, DuplicateThenCopyRestores)
{
    MetaSymbol declared(3);
    declared.newSlot("a", 1);
    declared.newSlot("b", 2);
    std::unique_ptr<Symbol> saved(declared.duplicate());
    declared.changeSlotValue(0, 10);
    declared.changeSlotValue(1, 20);
    declared.copyValuesFrom(saved.get());
    EXPECT_EQ(declared.valueAt(0), 1);
    EXPECT_EQ(declared.valueAt(1), 2);
}

TEST(LsysSymbols, ScopesResolveToTheInnermost)
{
    MetaSymbol outer(1), inner(2), other(3);
    outer.newSlot("x", 0);
    inner.newSlot("y", 0);
    inner.newSlot("x", 0);
    other.newSlot("z", 0);
    ScopeStack scopes;
    scopes.push(&outer);
    scopes.push(&inner);
    scopes.push(&other);
    // The search starts at the scope pushed last. other has no x, so inner answers although outer
    // has an x too.
    EXPECT_EQ(scopes.findScopeOf("x"), &inner);
    EXPECT_EQ(scopes.found_slot, 1);
    EXPECT_EQ(scopes.findScopeOf("x", 2), &outer);
    EXPECT_EQ(scopes.found_slot, 0);
    // A failed search resets found_slot to -1, so the slot must be read before the next lookup.
    EXPECT_EQ(scopes.findScopeOf("w"), nullptr);
    EXPECT_EQ(scopes.found_slot, -1);
    // Depth counts down from the top of the stack, where other is 0.
    EXPECT_EQ(scopes.getAtDepth(1), &inner);
    EXPECT_EQ(scopes.pop(), &other);
    EXPECT_EQ(scopes.get(), &inner);
}

TEST(LsysSymbols, AssignmentsAndLocalVariables)
{
    TestCommands commands;
    SymbolB b;
    Text* body = b.text({});
    Symbol* holder = body->getScope();
    ASSERT_NE(holder, nullptr);
    EXPECT_STREQ(b.grammar().names->at(holder->id)->c_str(), "var(s)");
    EXPECT_EQ(b.grammar().symbols->at(holder->id), holder->prototype);
    const long slot = holder->prototype->newSlot("k", 0);
    AssignmentOperator set(holder, slot, SymbolB::num(7));
    set.expandWith(&b.grammar());
    LocalVariable local(slot, holder, &b.grammar());
    EXPECT_EQ(local.value(), 7);
    // LocalVariable is given the holder itself, while Variable goes by the symbol's id through the
    // grammar. Both must see the 7 that the assignment stored.
    Variable declared(slot, holder->id, &b.grammar());
    EXPECT_EQ(declared.value(), 7);
    delete body;
}
} // namespace
