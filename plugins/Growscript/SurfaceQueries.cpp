// ALTITUDE_OF, ALTITUDE_AT, MIN_H, MAX_H and NORMAL: heights, height ranges
// and normals of the surface of one projectable mesh.
#include "plugins/Growscript/ScriptCommands.h"

#include "plugins/Growscript/GrowscriptModule.h"

#include "plugins/Grammarcore/Values.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/water/SurfaceDetector.h"

namespace
{
/// The surface point under p on the one mesh; height 0 beyond it.
Vector3D SurfaceUnder(ProjectableMesh& mesh, const Vector3D& p)
{
    const SurfaceDetector::MeshList meshes{TGPointer<ProjectableMesh>(&mesh)};
    return SurfaceDetector::put_on_surface(meshes, p);
}
} // namespace

// ---- ALTITUDE_OF ---------------------------------------------------------------------------

class AltitudeOfObjectFunction : public ScriptFunction
{
public:
    AltitudeOfObjectFunction() { arity = 2; }
    float value() override
    {
        auto* object = ScriptArgumentAt<G3D_Object>(*this, 0);
        auto* mesh = ScriptArgumentAt<ProjectableMesh>(*this, 1);
        if (!object || !mesh)
            return 0;
        const Vector3D p = object->location();
        return float(p.z - SurfaceUnder(*mesh, p).z);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(AltitudeOfObjectFunction, "ALTITUDE_OF")

// ---- ALTITUDE_AT ---------------------------------------------------------------------------

class AltitudeFunction : public ScriptFunction
{
public:
    AltitudeFunction() { arity = 3; }
    float value() override
    {
        auto* mesh = ScriptArgumentAt<ProjectableMesh>(*this, 0);
        if (!mesh || arguments->getCount() < 3)
            return 0;
        const Vector3D p(arguments->valueAt(1), arguments->valueAt(2), 0);
        return float(SurfaceUnder(*mesh, p).z);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(AltitudeFunction, "ALTITUDE_AT")

// ---- MIN_H and MAX_H -----------------------------------------------------------------------

/// Keeps the range of its last successful call.
class MinAltitudeFunction : public ScriptFunction
{
public:
    MinAltitudeFunction() { arity = 1; }
    float value() override
    {
        if (!ScriptTranslator::Running(get_translator()))
            return 0;
        keep_range();
        return m_min;
    }
    G_DECLARE_META()

protected:
    void keep_range()
    {
        if (auto* mesh = ScriptArgumentAt<ProjectableMesh>(*this, 0))
            mesh->getHeightRange(m_min, m_max);
    }
    float m_min = 0;
    float m_max = 0;
};
SCRIPT_IMPLEMENT_FUNCTION(MinAltitudeFunction, "MIN_H")

class MaxAltitudeFunction : public MinAltitudeFunction
{
public:
    /// The kept maximum, also without a running program.
    float value() override
    {
        keep_range();
        return m_max;
    }
    G_DECLARE_META()
};
G_IMPLEMENT_RTTI(MaxAltitudeFunction, MinAltitudeFunction)
const GMetaClass MaxAltitudeFunction::gMetaClass_(&g_hGrowscriptModule,
                                                  MaxAltitudeFunction::gTypeInfo_,
                                                  "LSysFunction::MAX_H",
                                                  &GDefaultBuilder<MaxAltitudeFunction>,
                                                  &GDefaultDestroyer<MaxAltitudeFunction>,
                                                  &MinAltitudeFunction::gMetaClass_);
const GMetaClass* MaxAltitudeFunction::getMetaClass() const
{
    return &gMetaClass_;
}

// ---- NORMAL --------------------------------------------------------------------------------

class NormalToLandTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("land", -1);
        newSlot("atX", 0);
        newSlot("atY", 0);
        newSlot("x", 0);
        newSlot("y", 0);
        newSlot("z", 1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        const long kX = 3;
        Vector3D n(0, 0, 1);
        ScriptTranslator* run = ScriptTranslator::Running(translator);
        auto* mesh = run ? g_cast<ProjectableMesh>(
                               run->object_at(ScriptTranslator::Whole(symbol->valueAt(0))))
                         : nullptr;
        if (mesh)
        {
            SurfaceDetector detector(false);
            detector.copy_from({TGPointer<ProjectableMesh>(mesh)});
            n = detector.get_normal_at(Vector3D(symbol->valueAt(1), symbol->valueAt(2), 0));
        }
        symbol->changeSlotValue(kX, float(n.x));
        symbol->changeSlotValue(kX + 1, float(n.y));
        symbol->changeSlotValue(kX + 2, float(n.z));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(NormalToLandTerminal, "NormalToLand")
const GTerminalRegistrator gScriptNormal("NORMAL", &NormalToLandTerminal::gMetaClass_,
                                         &ScriptGrammar::gMetaClass_);
