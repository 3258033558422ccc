// POS, LIGHT and PLOT: commands whose values are computed from the build
// in progress when the language reads them: the turtle's apex, a scene
// light at the turtle, and a function plot of the object library.
#include "plugins/Sproutgram/FunctionOnGrid.h"
#include "plugins/Sproutgram/PlantTerminals.h"
#include "plugins/Sproutgram/SproutgramModule.h"

#include "base/GObjectPlace.h"
#include "image/GTools.h"
#include "math/VectorAxis.h"
#include "plugins/Grammarcore/Scanning.h"
#include "render/GRenderer.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/Plant.h"

#include <cstring>

PLANT_IMPLEMENT_TERMINAL(ExternalPlantTerminal::Pos, "PosTerminal", "ExternalPlantTerminal::Pos")
PLANT_IMPLEMENT_TERMINAL(ExternalPlantTerminal::LightQuery, "LightQueryTerminal",
                         "ExternalPlantTerminal::LightQuery")
PLANT_IMPLEMENT_TERMINAL(ExternalPlantTerminal::FunctionPlot, "FunctionPlotTerminal",
                         "ExternalPlantTerminal::FunctionPlot")

namespace
{
/// Below it the turtle is already at the point.
constexpr double kSamePoint = 1e-12;
/// PLOT's name when it names no plot.
constexpr float kNoPlot = -1.0f;

// The numbers follow the order in which LIGHT declares its parameters. The slots without a name
// here, 2 (dirY) and 5 (green), are reached by range checks and as the remaining case, so
// reordering the declaration breaks valueAt.
enum LightSlot : long
{
    LightName = 0,
    LightDirX = 1,
    LightDirZ = 3,
    LightRed = 4,
    LightBlue = 6,
};

enum PlotSlot : long
{
    PlotName = 0,
    PlotX = 1,
    PlotY = 2,
};

const char kInvalidLight[] = "Invalid light source index: %ld";
const char kNoLight[] = "No light with name: %s";
const char kInvalidPlot[] = "Invalid function plot index: %ld";

/// The first switched-on uniform light with exactly that label.
UniformLightSource3D* UniformLightNamed(const GString& name)
{
    for (int i = 0; i < ShadingLight::getCount(); ++i)
    {
        // Lights of other kinds and lights without a label are passed over. The comparison is
        // case-sensitive, and of two lights sharing a label the lower index wins.
        auto* light = dynamic_cast<UniformLightSource3D*>(LightSource::at(i));
        if (light && light->get_label() && std::strcmp(light->get_label(), name.c_str()) == 0)
            return light;
    }
    return nullptr;
}

} // namespace

// ---- POS -----------------------------------------------------------------------------------

void ExternalPlantTerminal::Pos::initialize(Grammar* g)
{
    declare(g, {{"x", 0}, {"y", 0}, {"z", 0}}, false);
}

// Lays one JumpCell from the turtle's apex to the absolute point, then leaves the turtle there
// with its resting direction. With the apex at (0,0,1) and a target of (0,0,4), the cell's x axis
// is (0,0,3), and origin and apex both end at (0,0,4).
void ExternalPlantTerminal::Pos::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    if (!run)
        return;
    CellData& turtle = run->tree->state;
    turtle.origin = turtle.apex;
    // Saved before the jump overwrites both sets of axes. Restoring it to both at the end keeps
    // the jump's direction out of the next cell, and also drops any difference between axes and
    // rest_axes.
    const Axis rest = turtle.rest_axes;
    const Vector3D target(symbol->valueAt(0), symbol->valueAt(1), symbol->valueAt(2));
    const Vector3D d = target - turtle.apex;
    // A jump to the present place appends no cell, which avoids an axis of no length. The origin
    // has already moved up to the apex by then.
    if (d.length() < kSamePoint)
        return;
    turtle.axes.x = d;
    turtle.rest_axes = turtle.axes;
    turtle.apex = target;
    run->append(new JumpCell(turtle, 1));
    turtle.origin = target;
    turtle.apex = target;
    turtle.axes = rest;
    turtle.rest_axes = rest;
}

// Reading gives the turtle's current apex, not the x, y and z the command was given. Outside a
// build each slot reads 0.
float ExternalPlantTerminal::Pos::valueAt(long index)
{
    CellTreeTranslator* run = running_build();
    if (!run || index < 0 || index > 2)
        return 0.0f;
    return float(AxisValue(run->tree->state.apex, int(index)));
}

// ---- LIGHT ---------------------------------------------------------------------------------

void ExternalPlantTerminal::LightQuery::initialize(Grammar* g)
{
    declare(
        g,
        {{"name", 0}, {"dirX", 0}, {"dirY", 0}, {"dirZ", 0}, {"red", 0}, {"green", 0}, {"blue", 0}},
        false);
}

float ExternalPlantTerminal::LightQuery::valueAt(long index)
{
    // Comes before the name lookup, so a scene without lights reads 0 in every slot, with no
    // message and no stopped build.
    if (ShadingLight::getCount() == 0)
        return 0.0f;
    if (index == LightName)
        return MetaSymbol::valueAt(LightName);
    CellTreeTranslator* run = running_build();
    if (!run || index < LightDirX || index > LightBlue)
        return 0.0f;
    const float stored = MetaSymbol::valueAt(LightName);
    const GString* name = String(*run, stored);
    if (!name)
    {
        // A value that names no string is only reported and the build goes on, unlike a name that
        // matches no light.
        run->report(GString::Format(kInvalidLight, long(Whole(stored))));
        return 0.0f;
    }
    UniformLightSource3D* light = UniformLightNamed(*name);
    if (!light)
    {
        run->report(GString::Format(kNoLight, name->c_str()));
        // A drawing stops only its own build, never the whole rendering.
        if (run->rendering_running())
            run->stop_build();
        else
            GTools::Interrupt();
        return 0.0f;
    }
    Plant& plant = *run->tree;
    // The light is asked in world coordinates, so the apex is converted first. The direction is
    // brought back into the plant's own coordinates below, where slot 3 (dirZ) becomes axis 2.
    const Vector3D world = plant.make_global() * plant.state.apex;
    if (index <= LightDirZ)
        return float(AxisValue(plant.make_local() & light->direction_to_light(world),
                               int(index - LightDirX)));
    GRenderer renderer;
    const GFColor c = light->get_intensity(renderer, world);
    // Only slots 4 to 6 get this far, so what is neither red nor blue is green.
    return index == LightRed ? c.red : index == LightBlue ? c.blue : c.green;
}

// ---- PLOT ----------------------------------------------------------------------------------

void ExternalPlantTerminal::FunctionPlot::initialize(Grammar* g)
{
    declare(g, {{"name", kNoPlot}, {"x", 0}, {"y", 0}});
}

float ExternalPlantTerminal::FunctionPlot::valueAt(long index)
{
    // Until a plot is named, x reads 0 too, whatever value is stored for it.
    if (!grammar || MetaSymbol::valueAt(PlotName) == kNoPlot)
        return index == PlotName ? kNoPlot : 0.0f;
    if (index == PlotName || index == PlotX)
        return MetaSymbol::valueAt(index);
    CellTreeTranslator* run = running_build();
    if (!run || index != PlotY)
        return 0.0f;
    const float stored = MetaSymbol::valueAt(PlotName);
    const GString* where = String(*run, stored);
    if (!where)
    {
        run->report(GString::Format(kInvalidPlot, long(Whole(stored))));
        return 0.0f;
    }
    GObjectPlace place(Scaner::makeFromString(*where));
    if (!Reachable(place, *where))
        return 0.0f;
    // An object of another type fails the cast, and y then reads 0 without a message from here.
    auto* plot = g_cast<FunctionOnGrid>(place.get(true));
    return plot ? plot->value_at(MetaSymbol::valueAt(PlotX)) : 0.0f;
}
