// What a derivation under way keeps (its open expansions, cap, budgets and
// the member being expanded) and how a rule is expanded within them; shared
// by the items' own expansion and the compiled derivation.
#pragma once

#include "plugins/Grammarcore/Grammar.h"

#include <string>

struct CopyPool;

/// The derivation running on a thread: its open expansions, its cap, the
/// lowest stack address an expansion may start at and the thread's pooled
/// copies. Its grammars reach it without thread-local look-ups.
struct DerivationState
{
    long open = 0;
    long cap = 0;
    const char* stackLimit = nullptr;
    CopyPool* copies = nullptr;
    Grammar::Budget budget;
    /// The modules handed to the translator so far.
    long modules = 0;
    /// The innermost member being expanded.
    const Rule* member = nullptr;
    /// Why the derivation stopped at its budget; empty while it runs.
    std::string stop;

    /// The state of expansions made outside any derivation (the thread's
    /// own stack: a small cap).
    static DerivationState& Loose();
    /// Stops the derivation at its budget, naming what it passed and where:
    /// every expansion and loop after this ends at once.
    void stopAtBudget(const Grammar& grammar, bool passedModules);
    bool beyondTheCap() const
    {
        char here = 0;
        return open >= cap || (stackLimit && &here < stackLimit);
    }
};

inline DerivationState& Grammar::state()
{
    return m_state ? *m_state : DerivationState::Loose();
}

inline bool Grammar::admitModule()
{
    DerivationState& s = state();
    if (!s.stop.empty())
        return false;
    if (s.budget.modules >= 0 && ++s.modules > s.budget.modules)
    {
        s.stopAtBudget(*this, true);
        return false;
    }
    return true;
}

template <class Expand> void Rule::expandAs(Grammar* g, Expand&& expand)
{
    if (g->m_maxDepth >= 0 && running >= g->m_maxDepth)
        return;
    if (g->interrupted())
        return;
    DerivationState& state = g->state();
    if (state.budget.depth >= 0 && state.open >= state.budget.depth)
    {
        const Rule* outer = state.member;
        state.member = this;
        state.stopAtBudget(*g, false);
        state.member = outer;
        return;
    }
    if (state.beyondTheCap())
    {
        g->m_capReached = true;
        return;
    }
    // The counters and the member come back when the expansion ends, also
    // by an exception.
    struct Open
    {
        int& running;
        DerivationState& state;
        const Rule* outer;
        Open(int& r, DerivationState& s, const Rule* rule) : running(r), state(s), outer(s.member)
        {
            ++running;
            ++state.open;
            state.member = rule;
        }
        ~Open()
        {
            --running;
            --state.open;
            state.member = outer;
        }
    } open(running, state, this);
    expand();
}
