// The grammar of MEL sources: a plain grammar with the MEL commands, which
// the module registers for this class.
//
// The MEL export of plant sources: `MELGrammar` (a plain grammar with the MEL commands), the
// fourteen commands `AXIS`, `STUMP`, `MATERIAL`, `HERMITLEAF`, `FILL`, `LINE`, `TAPE`, `PROCLEAF`,
// `JUMP`, BACK_MATERIAL, `FORCE`, `POS`, `LIGHT` and `PLOT` ("MEL::..."; `FILL`, `LINE`,
// BACK_MATERIAL, `LIGHT` and `PLOT` write nothing, `LIGHT` reads 1 and `PLOT` 0, `POS` reads the
// segment end), `MELTarget` ("MEL::Builder": parse, derivation, one script file) and `MELManager`.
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
