// The plant commands: what they share (parameters declared from a table,
// values kept per branch, whole numbers and flags from values) and their
// classes, whose keywords the module registers for the plant grammar.
#pragma once

#include "plugins/Sproutgram/CellTreeTranslator.h"

#include "plugins/Grammarcore/Terminals.h"

#include <initializer_list>

class GObjectPlace;

struct PlantParameter
{
    const char* name;
    float value;
};

class PlantTerminal : public Terminal
{
public:
    /// A value as a whole number, truncated toward zero.
    static int Whole(float value);
    /// A value as a flag or small code: the low 8 bits of its whole number.
    static unsigned char Flag(float value);
    /// The string a value names in the translator's table, or null.
    static const GString* String(CellTreeTranslator& run, float value);
    /// Whether the place of that location exists; when not, says so on the
    /// information line.
    static bool Reachable(const GObjectPlace& place, const GString& where);
    /// The plant build the command's grammar runs now, or null.
    CellTreeTranslator* running_build() const;

protected:
    /// Records the grammar, keeps the values per branch unless told, and
    /// declares the parameters in order.
    void declare(Grammar* grammar, std::initializer_list<PlantParameter> parameters,
                 bool perBranch = true);
};

/// The meta-class of a command: its type name and its registered name.
#define PLANT_IMPLEMENT_TERMINAL(Class, typeName, className)                                       \
    GRAMMAR_IMPLEMENT_TERMINAL(Class, Terminal, &g_hSproutgramModule, typeName, className)

#define PLANT_DECLARE_TERMINAL(Class)                                                              \
    class Class : public PlantTerminal                                                             \
    {                                                                                              \
    public:                                                                                        \
        void initialize(Grammar* grammar) override;                                                \
        void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;                  \
        G_DECLARE_META()                                                                           \
    };

PLANT_DECLARE_TERMINAL(StumpTerminal)
PLANT_DECLARE_TERMINAL(LineTerminal)
PLANT_DECLARE_TERMINAL(TapeTerminal)
PLANT_DECLARE_TERMINAL(JumpTerminal)
PLANT_DECLARE_TERMINAL(FillTerminal)
PLANT_DECLARE_TERMINAL(LeafTerminal)
PLANT_DECLARE_TERMINAL(FlipBoardTerminal)
PLANT_DECLARE_TERMINAL(GeomPrimTerminal)
PLANT_DECLARE_TERMINAL(AxisTerminal)
PLANT_DECLARE_TERMINAL(MaterialTerminal)
PLANT_DECLARE_TERMINAL(BackMaterialTerminal)

/// A command whose values are read from the build as they are asked for.
#define PLANT_DECLARE_QUERY(Class, ...)                                                            \
    class Class : public PlantTerminal                                                             \
    {                                                                                              \
    public:                                                                                        \
        void initialize(Grammar* grammar) override;                                                \
        float valueAt(long index) override;                                                        \
        __VA_ARGS__                                                                                \
        G_DECLARE_META()                                                                           \
    };

namespace ExternalPlantTerminal
{
PLANT_DECLARE_TERMINAL(Force)
/// POS: jumps to a point; reads the turtle's apex.
PLANT_DECLARE_QUERY(Pos, void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;)
/// LIGHT: the direction and colour of a named scene light at the turtle.
PLANT_DECLARE_QUERY(LightQuery)
/// PLOT: a library function plot's value.
PLANT_DECLARE_QUERY(FunctionPlot)
} // namespace ExternalPlantTerminal
