// BUILD_SKIN, SET_SKIN_PARAMETERS, SET_LAND_VERTEX, SET_VISIBILITY,
// SET_LAND_NODES and GET_LAND_NODES on terrains, and the terrain NEW makes.
#include "plugins/Growscript/ScriptCommands.h"

#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>

namespace
{
/// The grid exponents of a script's terrain.
constexpr int kLeastNewTerrainPower = 2;
constexpr int kGreatestTerrainPower = 11;
/// The display step of a regridded terrain: this over its exponent.
constexpr int kTerrainStepNumerator = 100;

/// "evolution" is given in tenths of the scale time, "roughness" in
/// hundredths of the dispersion.
constexpr float kEvolutionPerScaleTime = 10;
constexpr float kRoughnessPerDispersion = 100;

enum SkinMode
{
    kSkinFlatten = 0,
    kSkinSmooth = 1,
    kSkinRebuild = 2,
};
} // namespace

// ---- creator of NEW ------------------------------------------------------------------------

GObject* ScriptTranslator::new_terrain(RealSuite& arguments)
{
    if (arguments.getCount() < 3)
        return nullptr;
    const int power =
        std::clamp(Whole(arguments.valueAt(1)), kLeastNewTerrainPower, kGreatestTerrainPower);
    const int size = Whole(arguments.valueAt(2));
    // Whole units apart: the remainder of the division is dropped.
    const auto spacing = float(size / (1 << power));
    const float origin = -float(size) * 0.5f;
    auto* terrain =
        new ZMatrix(static_cast<unsigned short>(power), origin, origin, spacing, spacing);
    // The behaviour first: the mesh shader then finds it and adds no other.
    terrain->attach_behaviour(new MeshAreaBehaviour);
    terrain->attach_shader(new MeshShader);
    return terrain;
}

// ---- BUILD_SKIN ----------------------------------------------------------------------------

class MakeSkinTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("land", -1);
        newSlot("flag", kSkinSmooth);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        auto* terrain = ChangedScriptObjectAt<ZMatrix>(translator, symbol, 0, "BUILD_SKIN");
        if (!terrain)
            return;
        switch (ScriptTranslator::Whole(symbol->valueAt(1)))
        {
        case kSkinFlatten:
            terrain->clear();
            break;
        case kSkinSmooth:
            terrain->smoothing();
            break;
        case kSkinRebuild:
            terrain->rebuild_skin();
            break;
        default:
            break;
        }
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(MakeSkinTerminal, "MakeSkinTerminal")
const GTerminalRegistrator gScriptBuildSkin("BUILD_SKIN", &MakeSkinTerminal::gMetaClass_,
                                            &ScriptGrammar::gMetaClass_);

// ---- SET_SKIN_PARAMETERS -------------------------------------------------------------------

class SetSkinParametersTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("land", -1);
        newSlot("evolution", 0);
        newSlot("roughness", 1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        auto* terrain =
            ChangedScriptObjectAt<ZMatrix>(translator, symbol, 0, "SET_SKIN_PARAMETERS");
        if (!terrain)
            return;
        terrain->set_scale_time(symbol->valueAt(1) / kEvolutionPerScaleTime);
        terrain->set_dispersion(symbol->valueAt(2) / kRoughnessPerDispersion);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetSkinParametersTerminal, "SetSkinParametersTerminal")
const GTerminalRegistrator gScriptSkinParameters("SET_SKIN_PARAMETERS",
                                                 &SetSkinParametersTerminal::gMetaClass_,
                                                 &ScriptGrammar::gMetaClass_);

// ---- SET_LAND_VERTEX -----------------------------------------------------------------------

class SetLandVertexTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("land", -1);
        newSlot("s", 0);
        newSlot("t", 0);
        newSlot("z", 1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        // The mesh leaves indexes outside its grid alone.
        if (auto* mesh =
                ChangedScriptObjectAt<ProjectableMesh>(translator, symbol, 0, "SET_LAND_VERTEX"))
            mesh->set(ScriptTranslator::Whole(symbol->valueAt(1)),
                      ScriptTranslator::Whole(symbol->valueAt(2)), symbol->valueAt(3));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetLandVertexTerminal, "SetLandVertexTerminal")
const GTerminalRegistrator gScriptLandVertex("SET_LAND_VERTEX", &SetLandVertexTerminal::gMetaClass_,
                                             &ScriptGrammar::gMetaClass_);

// ---- SET_VISIBILITY ------------------------------------------------------------------------

class LandVisibilityTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("land", -1);
        newSlot("flag", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        if (auto* terrain = ChangedScriptObjectAt<ZMatrix>(translator, symbol, 0, "SET_VISIBILITY"))
            terrain->set_visible(symbol->valueAt(1) != 0);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(LandVisibilityTerminal, "LandVisibility")
const GTerminalRegistrator gScriptLandVisibility("SET_VISIBILITY",
                                                 &LandVisibilityTerminal::gMetaClass_,
                                                 &ScriptGrammar::gMetaClass_);

// ---- SET_LAND_NODES ------------------------------------------------------------------------

class SetLandNodesTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("land", -1);
        newSlot("n", 4);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        auto* terrain = ChangedScriptObjectAt<ZMatrix>(translator, symbol, 0, "SET_LAND_NODES");
        if (!terrain)
            return;
        const int power = std::clamp(ScriptTranslator::Whole(symbol->valueAt(1)),
                                     ZMatrix::get_min_power(), kGreatestTerrainPower);
        if (terrain->get_power_two() == power)
            return;
        terrain->changeNumberPoints(short(power));
        terrain->change_mesh_step(short(kTerrainStepNumerator / power));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetLandNodesTerminal, "SetLandNodes")
const GTerminalRegistrator gScriptSetLandNodes("SET_LAND_NODES", &SetLandNodesTerminal::gMetaClass_,
                                               &ScriptGrammar::gMetaClass_);

// ---- GET_LAND_NODES ------------------------------------------------------------------------

class GetLandNodesFunction : public ScriptFunction
{
public:
    GetLandNodesFunction() { arity = 1; }
    float value() override
    {
        auto* terrain = ScriptArgumentAt<ZMatrix>(*this, 0);
        return terrain ? float(terrain->get_power_two()) : -1.0f;
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(GetLandNodesFunction, "GET_LAND_NODES")
