// The plant commands' keywords, registered for the plant grammar in this
// order while the module is loaded.
#include "plugins/Sproutgram/PlantTerminals.h"
#include "plugins/Sproutgram/PlantsGrammar.h"

namespace
{
// Holds just the address of the class record, which is a constant, so it is ready before the
// registrators below run, whatever the order in which other source files set up their globals.
const GMetaClass* const kPlantsGrammarClass = &PlantsGrammar::gMetaClass_;

// The constructors run from top to bottom when the module loads and the destructors in reverse
// when it unloads, so moving a line changes the registration order. The first argument is the
// keyword and the second the class record of the command behind it.
const GTerminalRegistrator gPlantStump("STUMP", &StumpTerminal::gMetaClass_, kPlantsGrammarClass);
const GTerminalRegistrator gPlantAxis("AXIS", &AxisTerminal::gMetaClass_, kPlantsGrammarClass);
const GTerminalRegistrator gPlantMaterial("MATERIAL", &MaterialTerminal::gMetaClass_,
                                          kPlantsGrammarClass);
// Keyword and class name need not agree: HERMITLEAF leads to LeafTerminal, as PRIMITIVE leads to
// GeomPrimTerminal.
const GTerminalRegistrator gPlantLeaf("HERMITLEAF", &LeafTerminal::gMetaClass_,
                                      kPlantsGrammarClass);
const GTerminalRegistrator gPlantFill("FILL", &FillTerminal::gMetaClass_, kPlantsGrammarClass);
const GTerminalRegistrator gPlantLine("LINE", &LineTerminal::gMetaClass_, kPlantsGrammarClass);
const GTerminalRegistrator gPlantTape("TAPE", &TapeTerminal::gMetaClass_, kPlantsGrammarClass);
const GTerminalRegistrator gPlantJump("JUMP", &JumpTerminal::gMetaClass_, kPlantsGrammarClass);
const GTerminalRegistrator gPlantBackMaterial("BACK_MATERIAL", &BackMaterialTerminal::gMetaClass_,
                                              kPlantsGrammarClass);
// Force, like Pos, LightQuery and FunctionPlot further down, is nested in ExternalPlantTerminal
// but registers like the rest.
const GTerminalRegistrator gPlantForce("FORCE", &ExternalPlantTerminal::Force::gMetaClass_,
                                       kPlantsGrammarClass);
const GTerminalRegistrator gPlantFlipBoard("FLIPBOARD", &FlipBoardTerminal::gMetaClass_,
                                           kPlantsGrammarClass);
const GTerminalRegistrator gPlantPrimitive("PRIMITIVE", &GeomPrimTerminal::gMetaClass_,
                                           kPlantsGrammarClass);
const GTerminalRegistrator gPlantPos("POS", &ExternalPlantTerminal::Pos::gMetaClass_,
                                     kPlantsGrammarClass);
const GTerminalRegistrator gPlantLight("LIGHT", &ExternalPlantTerminal::LightQuery::gMetaClass_,
                                       kPlantsGrammarClass);
const GTerminalRegistrator gPlantPlot("PLOT", &ExternalPlantTerminal::FunctionPlot::gMetaClass_,
                                      kPlantsGrammarClass);
} // namespace
