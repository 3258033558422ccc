// The grammar of plant sources: the script grammar with the plant
// commands, which the module registers for this class.
#pragma once

#include "plugins/Growscript/ScriptGrammar.h"

class PlantsGrammar : public ScriptGrammar
{
public:
    /// Collects the commands registered for this class and its bases once.
    PlantsGrammar();
    /// A child sharing the parent's tables, terminals and translator.
    explicit PlantsGrammar(Grammar* parent);

    Grammar* makeNew(Grammar* parent) override;
    Grammar* makeNew() override;

    G_DECLARE_META()
};
