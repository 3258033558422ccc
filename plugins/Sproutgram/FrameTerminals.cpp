// AXIS, FORCE, MATERIAL and BACK_MATERIAL: the commands that turn and scale
// the growth frame, bend it toward a field and choose the materials of the
// cells.
#include "PlantTerminals.h"
#include "SproutgramModule.h"
#include "SproutgramResource.h"

#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/ShadedCell.h"

#include <cmath>

PLANT_IMPLEMENT_TERMINAL(AxisTerminal, "AxisTerminal", "AxisTerminal")
PLANT_IMPLEMENT_TERMINAL(MaterialTerminal, "MaterialTerminal", "MaterialTerminal")
PLANT_IMPLEMENT_TERMINAL(BackMaterialTerminal, "BackMaterialTerminal", "BackMaterialTerminal")
PLANT_IMPLEMENT_TERMINAL(ExternalPlantTerminal::Force, "ForceTerminal",
                         "ExternalPlantTerminal::Force")

namespace
{
/// The least scale a frame vector keeps.
constexpr double kLeastScale = 1e-12;
/// Beyond it, directions without a cross product are opposite.
constexpr double kQuarterTurn = 1.5707963267948966;

enum ForceField
{
    AboutVerticalAxis = 1,
    AboutOrigin = 2,
};

enum ForceReference
{
    ReferenceY = 1,
    ReferenceZ = 2,
};

double FrameScale(float value)
{
    return std::abs(double(value)) < kLeastScale ? kLeastScale : double(value);
}

/// Registers the pair of strings the two values name and answers its index;
/// -1 after keeping the message of the first invalid one.
long RegisterNamedMaterial(CellTreeTranslator& run, float file, float resource)
{
    const GString* f = PlantTerminal::String(run, file);
    if (!f)
    {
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
    declare(g,
            {{"scaleX", 1}, {"scaleY", 1}, {"scaleZ", 1}, {"rotX", 0}, {"rotY", 0}, {"rotZ", 0}});
}

void AxisTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    if (!run)
        return;
    Axis& frame = run->tree->state.axes;
    frame.normalise();
    frame.XRot(symbol->valueAt(3));
    frame.YRot(symbol->valueAt(4));
    frame.ZRot(symbol->valueAt(5));
    frame.x *= FrameScale(symbol->valueAt(0));
    frame.y *= FrameScale(symbol->valueAt(1));
    frame.z *= FrameScale(symbol->valueAt(2));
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
    const int field = Whole(symbol->valueAt(0)) & 0xFFFF;
    const double dx = symbol->valueAt(1), dy = symbol->valueAt(2), dz = symbol->valueAt(3);
    const double strength = symbol->valueAt(4);
    const int reference = Whole(symbol->valueAt(5));
    turtle.previous = &turtle;
    turtle.origin = turtle.apex;
    const Vector3D p = turtle.origin;

    Vector3D f;
    if (field == AboutVerticalAxis)
        f = Vector3D(p.x, p.y, 0).normalized() * dx + Vector3D(-p.y, p.x, 0).normalized() * dy +
            Vector3D(0, 0, 1) * dz;
    else if (field == AboutOrigin)
    {
        const Vector3D a = p.normalized(), b = Vector3D(-p.y, p.x, 0).normalized();
        f = a * dx + b * dy + (a * b) * dz;
    }
    else
        f = Vector3D(dx, dy, dz).normalized();
    if (strength < 0)
        f = -f;

    Axis& frame = turtle.axes;
    const Vector3D r = (reference == ReferenceY   ? frame.y
                        : reference == ReferenceZ ? frame.z
                                                  : frame.x)
                           .normalized();
    const double theta = f ^ r;
    const double k = std::abs(strength) / (std::abs(strength) + 1);
    Vector3D about = f * r;
    if (about.length() == 0 && theta > kQuarterTurn)
    {
        // Opposite directions: any axis square to the reference turns it;
        // the frame's next vector is one.
        about = reference == ReferenceY ? frame.z : reference == ReferenceZ ? frame.x : frame.y;
    }
    if (about.length() > 0)
        frame.Rotate(Matrix3D::rot(about, -k * theta));
    turtle.rest_axes = frame;
}

// ---- MATERIAL, BACK_MATERIAL ---------------------------------------------------------------

void MaterialTerminal::initialize(Grammar* g)
{
    declare(g, {{"reserved space for name index", 0}, {"file", 0}, {"resource", 0}});
}

void MaterialTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    if (!run)
        return;
    const long index = RegisterNamedMaterial(*run, symbol->valueAt(1), symbol->valueAt(2));
    if (index >= 0)
        run->tree->state.material = int32_t(index);
}

void BackMaterialTerminal::initialize(Grammar* g)
{
    declare(g, {{"file", 0}, {"resource", 0}});
}

void BackMaterialTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    CellTreeTranslator* run = CellTreeTranslator::Building(translator);
    CellSuite* suite = run ? run->tree->current_suite : nullptr;
    if (!suite || suite->getCount() == 0)
        return;
    auto* last = g_cast<ShadedCell>(suite->at(suite->getCount() - 1));
    if (!last)
        return;
    const long index = RegisterNamedMaterial(*run, symbol->valueAt(0), symbol->valueAt(1));
    if (index >= 0)
        last->backMaterial = int32_t(index);
}
