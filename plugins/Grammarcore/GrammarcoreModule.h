// The language engine's module handle: its meta-classes name it.
//
// The L-system language engine: stored sources (`LSystemComponent`, `RawLSource`, `LObject`, the
// ".l" file format), scanning (`GStringSuite`, `LexData`, `Token`, `PreProcessor`, `Scaner`),
// values (`Real` and its family, `CONCAT`, `FORMAT`, `AppSpecificFunction` found as
// "LSysFunction::" + name), symbols and scopes (`Symbol`, `MetaSymbol`, `EditableSymbol`,
// `SymbolSuite`, assignments, variables, `ScopeStack`), grammars and derivation (`Grammar`, `Text`,
// `Rule`, `Sequence`, `WhileDoSequence`, `OperatorIF`), the translator base (`LSystemTranslator`)
// and commands (`Terminal`, `GTerminalRegistrator`), the parser (`LParser`), inheritance
// (`AncestorHandle`, `AncestorsList`) and the object report; `tools/`: the trace grammar of the
// tests and fuzz target and `lsysrun`.
//
// One idea runs through the language: parameter values are state. Evaluating an occurrence stores
// each argument into its declared symbol (a later argument of the same occurrence sees the value
// just stored; an omitted one reads what the last occurrence left), and rules, conditions and later
// occurrences read those values.
//
// A derivation is depth first and never builds the derived string: a command (a `Terminal`) is
// executed at once through the grammar's translator, a member is replaced by the body of its first
// rule (in order of addition, indexed per name) whose condition holds for the occurrence's own
// values, and a sub-text is a branch: the values of every restorable symbol go onto a flat stack
// before it and come back after it, the translator hears `start_branch` and `end_branch`; commands
// are not restorable, so their values persist.
//
// The language has no commands of its own: modules register each keyword with a static
// `GTerminalRegistrator` for a grammar class (a keyword registered for two classes related by
// derivation is refused with a logged line), and `Grammar::CollectTerminalsFor` enters them, in
// byte order of their keywords, after "IMPORT" and "NOISE".
//
// Caps: "MaxRecursionDepth" of `PE_options` bounds each rule's open expansions (negative: no such
// bound); besides, one derivation keeps at most `Grammar::kExpansionCap` (10⁵) expansions open and
// runs on a stack of its own sized for that (`MrvRunOnOwnStack`, `platform/stack.h`: the same
// thread, 256 MB reserved; below 4 MB left an expansion also counts as beyond the cap); at a cap an
// occurrence is consumed without output and `capReached` tells the caller.
//
// A grammar derives through a form compiled once (`CompiledDerivation`, compiled again when its
// texts, rules or symbols change): an occurrence's arguments go straight into the declared symbol's
// value slots, sums, products and comparisons of values read those slots where they lie, a command
// is handed a copy kept with its occurrence, and a branch saves only the values that it, and every
// rule it may reach, may change (commands are taken to change only their own values).
//
// Items it does not compile (value copies, `NOISE`, imports, other kinds of items) and members
// whose rules' conditions call anything expand themselves as before, and a branch that holds one,
// or an expression that calls a member or another module's function, saves every restorable value.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hGrammarcoreModule;
