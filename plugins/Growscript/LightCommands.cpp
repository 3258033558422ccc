// AMBIENT and the light sources NEW makes: the scene's ambient light and
// parallel, point and spot lights.
#include "plugins/Growscript/ScriptCommands.h"

#include "plugins/Grammarcore/Values.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/shaders/ShadingLight.h"

// ---- AMBIENT -------------------------------------------------------------------------------

class AmbientTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("r", 0);
        newSlot("g", 0);
        newSlot("b", 0);
    }
    /// As a value: a component of the present ambient colour.
    float valueAt(long index) override
    {
        const GFColor& ambient = ShadingLight::Ambient();
        switch (index)
        {
        case 0:
            return ambient.red;
        case 1:
            return ambient.green;
        case 2:
            return ambient.blue;
        default:
            return 0;
        }
    }
    /// Needs no script translator and works while resident too; a drawing
    /// leaves the light that the other strips shade with.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        if (auto* run = g_cast<ScriptTranslator>(translator);
            run && run->refused_while_drawing("AMBIENT"))
            return;
        ShadingLight::Ambient(GFColor(symbol->valueAt(0), symbol->valueAt(1), symbol->valueAt(2)));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(AmbientTerminal, "Ambient")
const GTerminalRegistrator gScriptAmbient("AMBIENT", &AmbientTerminal::gMetaClass_,
                                          &ScriptGrammar::gMetaClass_);

// ---- lights of NEW -------------------------------------------------------------------------

GObject* ScriptTranslator::new_light_source(RealSuite& arguments)
{
    if (arguments.getCount() < 2)
        return nullptr;
    UniformLightSource3D::LightType type = UniformLightSource3D::Point;
    switch (Whole(arguments.valueAt(1)))
    {
    case 0:
        type = UniformLightSource3D::Parallel;
        break;
    case 1:
        type = UniformLightSource3D::Point;
        break;
    case 2:
        type = UniformLightSource3D::Spot;
        break;
    default:
        return nullptr;
    }
    const double kScriptLightIntensity = 1.0;
    return new UniformLightSource3D(type, Vector3D(0, 0, 1), Vector3D(0, 0, 0),
                                    RGB_Color(255, 255, 255), kScriptLightIntensity);
}
