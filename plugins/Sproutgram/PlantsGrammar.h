// The grammar of plant sources: the script grammar with the plant
// commands, which the module registers for this class.
//
// Plant L-systems: `PlantsGrammar` (the script grammar with the plant commands),
// `CellTreeTranslator` (the plant's walking state as the turtle, `CellTreeStackData` and a joint
// cell per branch, the material list of (file, resource) pairs, the build's messages kept and shown
// once each after the derivation), the commands `STUMP`, `LINE`, `TAPE`, `JUMP`, `FILL`,
// `HERMITLEAF`, `FLIPBOARD`, `PRIMITIVE`, `AXIS`, `FORCE`, `MATERIAL` and BACK_MATERIAL, and the
// queries `POS` (a jump to an absolute point; read, the turtle's apex), `LIGHT` (a named uniform
// scene light's direction and colour at the turtle; a name of no light stops the build through the
// global interruption) and `PLOT` (a library plot's value at `x`), whose values are computed as the
// language reads them.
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
