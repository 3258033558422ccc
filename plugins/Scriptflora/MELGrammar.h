// The grammar of MEL sources: a plain grammar with the MEL commands, which
// the module registers for this class.
#pragma once

#include "plugins/Grammarcore/Grammar.h"

class MELGrammar : public Grammar
{
public:
    /// Collects the commands registered for this class and its bases.
    MELGrammar();
    /// An ancestor sharing the owner's tables; collects nothing.
    explicit MELGrammar(Grammar* owner);

    Grammar* makeNew(Grammar* owner) override;
    Grammar* makeNew() override;

    G_DECLARE_META()
};
