// SET_LOCATION, GET_LOCATION, ROTATE, SET_SIZE, GET_SIZE, SET_ANCHOR and
// SHOW: where scene objects stand, how they turn and measure, their pivot
// and whether they are seen.
#include "plugins/Growscript/AreaOperations.h"
#include "plugins/Growscript/ScriptCommands.h"

#include "math/GBox.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/areas/Area.h"

#include <cmath>

namespace
{
/// The smallest magnitude a size takes.
constexpr double kPlacementFloor = 1e-10;

double PlacementFloor(double v)
{
    return std::max(std::fabs(v), kPlacementFloor);
}

/// The scene object of the command's first slot, in a script's run; null
/// too when the command `changing` it is refused in a drawing.
G3D_Object* PlacedScriptObject(LSystemTranslator* translator, Symbol* symbol,
                               const char* changing = nullptr)
{
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    auto* object =
        run ? g_cast<G3D_Object>(run->object_at(ScriptTranslator::Whole(symbol->valueAt(0))))
            : nullptr;
    return changing && run && run->refused_while_drawing(changing, object) ? nullptr : object;
}

/// The lengths of the box's edges in scene coordinates, each at least the
/// floor.
Vector3D SceneSizeOf(G3D_Object& object)
{
    GBox box = object.bounding_box();
    box.modify(object.make_global());
    return Vector3D(PlacementFloor(box.getXlen()), PlacementFloor(box.getYlen()),
                    PlacementFloor(box.getZlen()));
}

Vector3D PlacementPoint(Symbol* symbol, long first)
{
    return Vector3D(symbol->valueAt(first), symbol->valueAt(first + 1), symbol->valueAt(first + 2));
}

void WritePlacementPoint(Symbol* symbol, long first, const Vector3D& p)
{
    symbol->changeSlotValue(first, float(p.x));
    symbol->changeSlotValue(first + 1, float(p.y));
    symbol->changeSlotValue(first + 2, float(p.z));
}

/// "id" with its default, then "x", "y", "z".
void DeclarePlacementSlots(Symbol* symbol, float id)
{
    symbol->newSlot("id", id);
    for (const char* name : {"x", "y", "z"})
        symbol->newSlot(name, 0);
}
} // namespace

// ---- SET_LOCATION and GET_LOCATION ---------------------------------------------------------

class PlaceObjectTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclarePlacementSlots(this, 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        if (G3D_Object* object = PlacedScriptObject(translator, symbol, "SET_LOCATION"))
            object->locate(PlacementPoint(symbol, 1), Vector3D(0, 0, 0));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(PlaceObjectTerminal, "PlaceObject")
const GTerminalRegistrator gScriptSetLocation("SET_LOCATION", &PlaceObjectTerminal::gMetaClass_,
                                              &ScriptGrammar::gMetaClass_);

class LocationOfObjectTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclarePlacementSlots(this, -1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        if (G3D_Object* object = PlacedScriptObject(translator, symbol))
            WritePlacementPoint(symbol, 1, object->location());
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(LocationOfObjectTerminal, "LocationOfObject")
const GTerminalRegistrator gScriptGetLocation("GET_LOCATION",
                                              &LocationOfObjectTerminal::gMetaClass_,
                                              &ScriptGrammar::gMetaClass_);

// ---- ROTATE --------------------------------------------------------------------------------

class RotateObjectTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclarePlacementSlots(this, 0);
        newSlot("angle", 0);
        newSlot("method", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        G3D_Object* object = PlacedScriptObject(translator, symbol, "ROTATE");
        if (!object)
            return;
        const long kAngleSlot = 4, kMethodSlot = 5;
        const Matrix3D turn = Matrix3D::rot(PlacementPoint(symbol, 1), symbol->valueAt(kAngleSlot));
        const Matrix3D m = object->get_loc_matr();
        Matrix3D undo; // the identity
        // Method 1 first undoes the present rotation.
        if (symbol->valueAt(kMethodSlot) == 1)
        {
            double angle = 0;
            const Vector3D axis = Matrix3D::getRotationAxis(m, angle);
            undo = Matrix3D::rot(axis, -angle);
        }
        const Vector3D w = m * object->get_center();
        object->set_loc_matr(Matrix3D::shift(w) * turn * undo * Matrix3D::shift(-w) * m);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(RotateObjectTerminal, "RotateObject")
const GTerminalRegistrator gScriptRotate("ROTATE", &RotateObjectTerminal::gMetaClass_,
                                         &ScriptGrammar::gMetaClass_);

// ---- SET_SIZE and GET_SIZE -----------------------------------------------------------------

class ScaleObjectTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclarePlacementSlots(this, 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        G3D_Object* object = PlacedScriptObject(translator, symbol, "SET_SIZE");
        if (!object)
            return;
        const Vector3D size = SceneSizeOf(*object);
        const Matrix3D m = object->get_loc_matr();
        const Vector3D s = m.get_scale();
        const Vector3D wanted = PlacementPoint(symbol, 1);
        const double x = s.x * PlacementFloor(wanted.x) / size.x;
        const double y = s.y * PlacementFloor(wanted.y) / size.y;
        const double z = s.z * PlacementFloor(wanted.z) / size.z;
        const Vector3D c = object->get_center();
        object->set_loc_matr(Matrix3D::shift(object->get_shift_vector()) * m.get_rotate() *
                             Matrix3D::scale(x, y, z) * Matrix3D::shift(-c));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(ScaleObjectTerminal, "ScaleObject")
const GTerminalRegistrator gScriptSetSize("SET_SIZE", &ScaleObjectTerminal::gMetaClass_,
                                          &ScriptGrammar::gMetaClass_);

class SizeOfObjectTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclarePlacementSlots(this, 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        if (G3D_Object* object = PlacedScriptObject(translator, symbol))
            WritePlacementPoint(symbol, 1, SceneSizeOf(*object));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SizeOfObjectTerminal, "SizeOfObject")
const GTerminalRegistrator gScriptGetSize("GET_SIZE", &SizeOfObjectTerminal::gMetaClass_,
                                          &ScriptGrammar::gMetaClass_);

// ---- SET_ANCHOR ----------------------------------------------------------------------------

class SetAnchorPointTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("id", -1);
        newSlot("at", 0);
        for (const char* name : {"x", "y", "z"})
            newSlot(name, 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        G3D_Object* object = PlacedScriptObject(translator, symbol, "SET_ANCHOR");
        if (!object)
            return;
        const float at = symbol->valueAt(1);
        // The tests in this order; any other value changes nothing.
        const GBox box = object->bounding_box();
        if (at < 0)
            object->set_center(PlacementPoint(symbol, 2));
        else if (at == 2)
            object->set_center(box.getOrigin() + box.getX() / 2 + box.getY() / 2);
        else if (at == 1)
            object->set_center(box.getCenter());
        else if (at == 0)
            object->set_center(Vector3D(0, 0, 0));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetAnchorPointTerminal, "SetAnchorPoint")
const GTerminalRegistrator gScriptSetAnchor("SET_ANCHOR", &SetAnchorPointTerminal::gMetaClass_,
                                            &ScriptGrammar::gMetaClass_);

// ---- SHOW ----------------------------------------------------------------------------------

class ShowObjectTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("id", -1);
        newSlot("on", 1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        ScriptTranslator* run = ScriptTranslator::Running(translator);
        GObject* object =
            run ? run->object_at(ScriptTranslator::Whole(symbol->valueAt(0))) : nullptr;
        const bool on = symbol->valueAt(1) != 0;
        if (!run || run->refused_while_drawing("SHOW", object))
            return;
        if (auto* placed = g_cast<G3D_Object>(object))
        {
            if (!run->resident)
            {
                if (on)
                    placed->show();
                else
                    placed->hide();
                return;
            }
            // Resident: the flags alone, without the show or hide step.
            placed->set_state(GResponder::sfShown, on);
            placed->set_state(GResponder::sfVisible, on);
        }
        else if (auto* area = g_cast<Area>(object))
            show_area(area, on);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(ShowObjectTerminal, "ShowObject")
const GTerminalRegistrator gScriptShow("SHOW", &ShowObjectTerminal::gMetaClass_,
                                       &ScriptGrammar::gMetaClass_);
