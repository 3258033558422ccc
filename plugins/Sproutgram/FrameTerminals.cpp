// AXIS, FORCE, MATERIAL and BACK_MATERIAL: the commands that turn and scale
// the growth frame, bend it toward a field and choose the materials of the
// cells.
#include "plugins/Sproutgram/PlantTerminals.h"
#include "plugins/Sproutgram/SproutgramModule.h"
#include "plugins/Sproutgram/SproutgramResource.h"

#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/GrowthFrame.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/ShadedCell.h"

PLANT_IMPLEMENT_TERMINAL(AxisTerminal, "AxisTerminal", "AxisTerminal")
PLANT_IMPLEMENT_TERMINAL(MaterialTerminal, "MaterialTerminal", "MaterialTerminal")
PLANT_IMPLEMENT_TERMINAL(BackMaterialTerminal, "BackMaterialTerminal", "BackMaterialTerminal")
PLANT_IMPLEMENT_TERMINAL(ExternalPlantTerminal::Force, "ForceTerminal",
                         "ExternalPlantTerminal::Force")

namespace
{
/// Registers the pair of strings the two values name and answers its index;
/// -1 after keeping the message of the first invalid one.
long RegisterNamedMaterial(CellTreeTranslator& run, float file, float resource)
{
    // The file is looked up first, so when both values are invalid only the file's message is
    // kept.
    const GString* f = PlantTerminal::String(run, file);
    if (!f)
    {
        // The number goes into the text, so a derivation that repeats one bad number keeps one
        // message, while different numbers keep one each.
        run.report(GString::Format(GString(g_hSproutgramModule, IDS_INVALID_MATERIAL_FILE).c_str(),
                                   long(PlantTerminal::Whole(file))));
        return -1;
    }
    const GString* r = PlantTerminal::String(run, resource);
    if (!r)
    {
        run.report(
            GString::Format(GString(g_hSproutgramModule, IDS_INVALID_MATERIAL_RESOURCE).c_str(),
                            long(PlantTerminal::Whole(resource))));
        return -1;
    }
    return run.register_material(*f, *r);
}
} // namespace

// ---- AXIS ----------------------------------------------------------------------------------

void AxisTerminal::initialize(Grammar* g)
{
    // The order fixes the indices that pumpThrough reads: 0 to 2 are the scale, 3 to 5 the
    // rotation. The defaults are a scale of 1 and no rotation.
    declare(g,
            {{"scaleX", 1}, {"scaleY", 1}, {"scaleZ", 1}, {"rotX", 0}, {"rotY", 0}, {"rotZ", 0}});
}

void AxisTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    if (!run)
        return;
    // A reference, so the turn changes the turtle's own frame and affects the cells that follow.
    Axis& frame = run->tree->state.axes;
    GrowthFrame::TurnAndScale(frame,
                              Vector3D(symbol->valueAt(0), symbol->valueAt(1), symbol->valueAt(2)),
                              Vector3D(symbol->valueAt(3), symbol->valueAt(4), symbol->valueAt(5)));
    // The rest frame is set to the turned one, so that both describe the same orientation when the
    // next cell starts.
    run->tree->state.rest_axes = frame;
}

// ---- FORCE ---------------------------------------------------------------------------------

void ExternalPlantTerminal::Force::initialize(Grammar* g)
{
    declare(
        g, {{"fieldType", 0}, {"dirX", 0}, {"dirY", 0}, {"dirZ", 0}, {"strength", 0}, {"axis", 0}});
}

void ExternalPlantTerminal::Force::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    if (!run)
        return;
    CellData& turtle = run->tree->state;
    const int field = Whole(symbol->valueAt(0));
    const Vector3D direction(symbol->valueAt(1), symbol->valueAt(2), symbol->valueAt(3));
    const double strength = symbol->valueAt(4);
    const int reference = Whole(symbol->valueAt(5));
    // Naming itself as previous cuts the link to the cell before, as in CellTreeTranslator::step.
    turtle.previous = &turtle;
    // Has to come before the field is read, since FieldAt works at the origin. With origin 0 and
    // apex 5 the field is taken at 5, where growth goes on. The apex does not move, so the two
    // coincide until the next step.
    turtle.origin = turtle.apex;
    Axis& frame = turtle.axes;
    // The strength is used twice, once for the field at the point and once for the bend itself.
    GrowthFrame::BendToward(frame, GrowthFrame::FieldAt(field, direction, strength, turtle.origin),
                            strength, reference);
    turtle.rest_axes = frame;
}

// ---- MATERIAL, BACK_MATERIAL ---------------------------------------------------------------

void MaterialTerminal::initialize(Grammar* g)
{
    // Value 0 is reserved and not read below, so the file and the resource are values 1 and 2; in
    // BACK_MATERIAL they are 0 and 1.
    declare(g, {{"reserved space for name index", 0}, {"file", 0}, {"resource", 0}});
}

void MaterialTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    if (!run)
        return;
    const long index = RegisterNamedMaterial(*run, symbol->valueAt(1), symbol->valueAt(2));
    // An index of -1 leaves the current material in force. A valid one goes into the turtle's
    // state and so reaches cells made from it later, not those already appended.
    if (index >= 0)
        run->tree->state.material = int32_t(index);
}

void BackMaterialTerminal::initialize(Grammar* g)
{
    declare(g, {{"file", 0}, {"resource", 0}});
}

// Unlike MATERIAL, this changes a cell that already exists: the last one in the current suite. At
// the start of a branch the suite is still empty and the command does nothing.
void BackMaterialTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    CellSuite* suite = run ? run->tree->current_suite : nullptr;
    // The count is tested first because the last index below is the count less one.
    if (!suite || suite->getCount() == 0)
        return;
    // The last cell can be of another kind, for instance the plain joint that a branch has just
    // left behind; it is passed over.
    auto* last = g_cast<ShadedCell>(suite->at(suite->getCount() - 1));
    if (!last)
        return;
    // The strings are looked up only once a cell can take the result, so a command without one
    // reports nothing and adds no material.
    const long index = RegisterNamedMaterial(*run, symbol->valueAt(0), symbol->valueAt(1));
    if (index >= 0)
        last->backMaterial = int32_t(index);
}
