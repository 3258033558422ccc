// STUMP, LINE, TAPE, JUMP, FILL, HERMITLEAF, FLIPBOARD and PRIMITIVE: the
// commands that grow the cells of a plant.
#include "plugins/Sproutgram/PlantCells.h"
#include "plugins/Sproutgram/PlantTerminals.h"
#include "plugins/Sproutgram/SproutgramModule.h"

#include "gui/dialogs/MsgBox.h"
#include "plugins/Grammarcore/Grammar.h"
#include "plugins/Grammarcore/Scanning.h"
#include "plugins/Grammarcore/Values.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"
#include "scene3d/vegetation/TapeCell.h"

#include <numbers>

// Each command here keeps a pair of methods in step: initialize declares the parameters with their
// defaults, and pumpThrough reads them back by position. Reordering a list in declare therefore
// means renumbering the valueAt calls of the same class.
PLANT_IMPLEMENT_TERMINAL(StumpTerminal, "StumpTerminal", "StumpTerminal")
PLANT_IMPLEMENT_TERMINAL(LineTerminal, "LineTerminal", "LineTerminal")
PLANT_IMPLEMENT_TERMINAL(TapeTerminal, "TapeTerminal", "TapeTerminal")
PLANT_IMPLEMENT_TERMINAL(JumpTerminal, "JumpTerminal", "JumpTerminal")
PLANT_IMPLEMENT_TERMINAL(FillTerminal, "FillTerminal", "FillTerminal")
PLANT_IMPLEMENT_TERMINAL(LeafTerminal, "LeafTerminal", "LeafTerminal")
PLANT_IMPLEMENT_TERMINAL(FlipBoardTerminal, "FlipBoardTerminal", "FlipBoardTerminal")
PLANT_IMPLEMENT_TERMINAL(GeomPrimTerminal, "GeomPrimTerminal", "GeomPrimTerminal")

namespace
{
/// The float nearest to π/3, the needles' default spread.
constexpr float kFillAngle = float(std::numbers::pi / 3);
// The %ld needs a long argument, so the caller widens the int from Whole before formatting it.
const char kInvalidPrimitive[] = "Invalid geometric primitive index: %ld";
} // namespace

// ---- shared --------------------------------------------------------------------------------

int PlantTerminal::Whole(float value)
{
    // Grammar values are floats; indices, seeds and flags all pass through this one conversion, so
    // they follow the same rounding rule.
    return int(LSys::Truncate(value));
}

unsigned char PlantTerminal::Flag(float value)
{
    // Going through unsigned keeps the low eight bits of a negative number well defined: -1
    // becomes 255, 2 stays 2 and 256 becomes 0.
    return static_cast<unsigned char>(static_cast<unsigned>(Whole(value)) & 0xFFu);
}

// Strings travel through the grammar as numbers that index the run's string table. The answer is
// null when the run has no table or the index is outside it, so callers must test it before use.
const GString* PlantTerminal::String(CellTreeTranslator& run, float value)
{
    const int i = Whole(value);
    return run.strings && run.strings->indexValid(i) ? run.strings->at(i) : nullptr;
}

bool PlantTerminal::Reachable(const GObjectPlace& place, const GString& where)
{
    // The message is shown only on failure, and the caller is left to drop its cell; nothing is
    // thrown.
    if (place.exists())
        return true;
    MsgBox::put_information("Location does not exists: %s", where.c_str());
    return false;
}

// Null without a grammar, and otherwise whatever Building makes of the grammar's translator, so
// the result has to be tested.
CellTreeTranslator* PlantTerminal::running_build() const
{
    return grammar ? CellTreeTranslator::Building(grammar->translator) : nullptr;
}

// Slots are created in list order, and that order is the index valueAt takes later: for STUMP, 0
// is length, 1 tension and 2 twoSided. The base initialize runs before the first slot is added. An
// empty list is valid and leaves the command without parameters of its own.
void PlantTerminal::declare(Grammar* g, std::initializer_list<PlantParameter> parameters,
                            bool perBranch)
{
    Terminal::initialize(g);
    restorable = perBranch;
    for (const PlantParameter& p : parameters)
        newSlot(GString(p.name), p.value);
}

// ---- STUMP, LINE, TAPE, JUMP ---------------------------------------------------------------

void StumpTerminal::initialize(Grammar* g)
{
    declare(g, {{"length", 1}, {"tension", 1}, {"twoSided", 0}});
}

void StumpTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    // Every pumpThrough here starts with this test and does nothing when the translator is not one
    // that builds a cell tree.
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    if (!run)
        return;
    const float length = symbol->valueAt(0);
    // The step comes before the cell is made, because the constructor takes the tree's state as
    // the step leaves it. Swapping the two would hand the cell the state of the preceding command.
    run->step(length);
    run->append(
        new StumpCell(run->tree->state, length, symbol->valueAt(1), Flag(symbol->valueAt(2))));
}

void LineTerminal::initialize(Grammar* g)
{
    declare(g, {{"length", 1}, {"tension", 1}});
}

void LineTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    if (!run)
        return;
    const float length = symbol->valueAt(0);
    // Same order as STUMP: step first, then build from the state. A line cell takes no two-sided
    // flag.
    run->step(length);
    run->append(new LineCell(run->tree->state, length, symbol->valueAt(1)));
}

void TapeTerminal::initialize(Grammar* g)
{
    // Kept as the command has always read: tension 0 and two-sided.
    declare(g, {{"length", 1}, {"tension", 0}, {"twoSided", 1}});
}

void TapeTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    if (!run)
        return;
    const float length = symbol->valueAt(0);
    run->step(length);
    // Unlike STUMP, a TAPE written without arguments passes 0 as tension and 1 as the flag, since
    // the defaults in initialize differ.
    run->append(
        new TapeCell(run->tree->state, length, symbol->valueAt(1), Flag(symbol->valueAt(2))));
}

void JumpTerminal::initialize(Grammar* g)
{
    declare(g, {{"length", 1}});
}

void JumpTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    if (!run)
        return;
    const float length = symbol->valueAt(0);
    // The cell gets a length only; there is no tension to pass on.
    run->step(length);
    run->append(new JumpCell(run->tree->state, length));
}

// ---- FILL ----------------------------------------------------------------------------------

void FillTerminal::initialize(Grammar* g)
{
    declare(g, {{"length", 1},
                {"fillType", 2},
                {"density", 10},
                {"seed", 0},
                {"tension", 1},
                {"angle", kFillAngle}});
}

void FillTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    if (!run)
        return;
    const float length = symbol->valueAt(0);
    run->step(length);
    // FuzzyCell is filled field by field after construction, so a new FILL parameter needs both a
    // slot in initialize and an assignment here.
    auto* fill = new FuzzyCell(run->tree->state);
    fill->length = length;
    fill->needleKind = Flag(symbol->valueAt(1));
    // The density stays a float, while the kind is cut to a byte and the seed to an int.
    fill->needleCount = symbol->valueAt(2);
    fill->seed = Whole(symbol->valueAt(3));
    fill->tension = symbol->valueAt(4);
    fill->needleAngle = symbol->valueAt(5);
    // The apex is worked out again from the cell's own origin and X axis. With the origin at (0,
    // 0, 0), X at (0, 0, 1) and a length of 2, it lies at (0, 0, 2).
    fill->data.apex = fill->data.origin + fill->data.axes.x * double(length);
    run->append(fill);
}

// ---- HERMITLEAF ----------------------------------------------------------------------------

void LeafTerminal::initialize(Grammar* g)
{
    declare(g, {{"Tz", 0},
                {"Tx", 1},
                {"Vox", 1},
                {"Voz", 1},
                {"Vtx", 1},
                {"Vtz", 1},
                {"Wox", 1},
                {"Woy", 1},
                {"Woz", 1},
                {"Wtx", 1},
                {"Wty", -1},
                {"Wtz", 1}});
}

void LeafTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    if (!run)
        return;
    CellData& turtle = run->tree->state;
    // This command does not call step. It moves the state itself, so that the leaf starts where
    // the last cell ended.
    turtle.origin = turtle.apex;
    turtle.previous = &turtle;
    auto* leaf = new HermitLeaf(turtle);
    // The order must match the names in initialize exactly, Tz before Tx included, because the
    // loop below pairs entry i with parameter i. A swapped pair would still compile and would bend
    // the leaf differently.
    float* shape[] = {&leaf->Tz,  &leaf->Tx,  &leaf->Vox, &leaf->Voz, &leaf->Vtx, &leaf->Vtz,
                      &leaf->Wox, &leaf->Woy, &leaf->Woz, &leaf->Wtx, &leaf->Wty, &leaf->Wtz};
    for (long i = 0; i < long(std::size(shape)); ++i)
        *shape[i] = symbol->valueAt(i);
    // The tip lies in the plane of the X and Z axes. The defaults Tx 1 and Tz 0 put it one X axis
    // from the origin; Tx 2 and Tz 0.5 put it at origin + 2X + 0.5Z.
    const Vector3D tip = leaf->data.origin + leaf->data.axes.x * double(leaf->Tx) +
                         leaf->data.axes.z * double(leaf->Tz);
    leaf->data.apex = tip;
    // The state gets the tip too, so a following HERMITLEAF, which starts at the state's apex,
    // grows from this one's tip.
    turtle.apex = tip;
    run->append(leaf);
}

// ---- FLIPBOARD, PRIMITIVE ------------------------------------------------------------------

void FlipBoardTerminal::initialize(Grammar* g)
{
    declare(g, {});
}

void FlipBoardTerminal::pumpThrough(Symbol*, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    if (!run)
        return;
    // With no length parameter, the step is fixed at 1.
    run->step(1);
    run->append(new FlipBoardCell(run->tree->state));
}

void GeomPrimTerminal::initialize(Grammar* g)
{
    declare(g, {{"name", -1}, {"x", 0}, {"y", 0}, {"z", 0}});
}

void GeomPrimTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    if (!run)
        return;
    // The step is taken before the name is checked, so a command that ends in one of the early
    // returns below has still advanced the state.
    run->step(1);
    const GString* where = String(*run, symbol->valueAt(0));
    if (!where)
    {
        // The default name of -1 takes this path when the string table does not accept it as an
        // index; the index is then put into the report.
        run->report(GString::Format(kInvalidPrimitive, long(Whole(symbol->valueAt(0)))));
        return;
    }
    const GObjectPlace place(Scaner::makeFromString(*where));
    if (!Reachable(place, *where))
        return;
    auto* primitive = new GeomPrimCell(run->tree->state);
    // The tree must be set before set_place, which registers the place in the cache under
    // data.tree as its owner.
    primitive->data.tree = run->tree;
    if (!primitive->set_place(place))
    {
        // The cell was never appended, so it is still owned here. Its destructor gives back the
        // registration that set_place made.
        primitive->terminate();
        return;
    }
    primitive->offset = Vector3D(symbol->valueAt(1), symbol->valueAt(2), symbol->valueAt(3));
    run->append(primitive);
}
