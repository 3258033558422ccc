// The MEL commands: the plant commands' keywords and parameters, which here
// write a MEL script through the MELTranslator instead of growing cells.
// The module registers them for MELGrammar.
#pragma once

#include "plugins/Grammarcore/Terminals.h"

#include <initializer_list>

class MELTranslator;

namespace MEL
{
struct Parameter
{
    const char* name;
    float value;
};

/// What the MEL commands share.
class Command : public Terminal
{
public:
    /// The script a symbol's command writes to now, or null.
    MELTranslator* writing() const;

protected:
    /// Records the grammar and declares the parameters in order.
    void declare(Grammar* grammar, std::initializer_list<Parameter> parameters);
};

#define MEL_DECLARE_COMMAND(Class, Base, ...)                                                      \
    class Class : public Base                                                                      \
    {                                                                                              \
    public:                                                                                        \
        void initialize(Grammar* grammar) override;                                                \
        void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;                  \
        __VA_ARGS__                                                                                \
        G_DECLARE_META()                                                                           \
    };

/// STUMP: one segment of a round branch; TAPE makes flat sections.
MEL_DECLARE_COMMAND(StumpTerminal, Command,
                    /** Writes the section at the current point when new. */
                    virtual void make_section(MELTranslator& run);
                    /** Ties the section to the path curve. */
                    virtual void connect_section(MELTranslator& run);)
class TapeTerminal : public StumpTerminal
{
public:
    void make_section(MELTranslator& run) override;
    G_DECLARE_META()
};
MEL_DECLARE_COMMAND(AxisTerminal, Command)
MEL_DECLARE_COMMAND(MaterialTerminal, Command)
MEL_DECLARE_COMMAND(LeafTerminal, Command)
MEL_DECLARE_COMMAND(FillTerminal, Command)
MEL_DECLARE_COMMAND(LineTerminal, Command)
MEL_DECLARE_COMMAND(ProcLeafTerminal, Command)
MEL_DECLARE_COMMAND(JumpTerminal, Command)
MEL_DECLARE_COMMAND(BackMaterialTerminal, Command)
MEL_DECLARE_COMMAND(Force, Command)
/// POS: moves to a point; reads the segment end.
MEL_DECLARE_COMMAND(Pos, Command, float valueAt(long index) override;)
/// LIGHT: accepted; its values read as 1.
MEL_DECLARE_COMMAND(LightQuery, Command, float valueAt(long index) override;)
/// PLOT: accepted; its values read as 0.
MEL_DECLARE_COMMAND(FunctionPlot, Command, float valueAt(long index) override;)
} // namespace MEL
