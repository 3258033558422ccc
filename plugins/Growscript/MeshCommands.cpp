// MESH_SIZE, GET_VERTEX, SET_VERTEX, GET_NORMAL, GET_TOPOLOGY and
// SET_TOPOLOGY on grid meshes, and the grid and polygon meshes NEW makes.
#include "plugins/Growscript/ScriptCommands.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/ViewportRecords.h"
#include "plugins/Grammarcore/Scanning.h"
#include "plugins/Grammarcore/Values.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/poly/PolyMesh.h"

#include <cstdint>

namespace
{
/// The grid indexes of slots 1 and 2 as the low 16 bits of their whole
/// values; true when the vertex exists.
bool ScriptGridIndex(ParametricMesh& mesh, Symbol* symbol, unsigned short& s, unsigned short& t)
{
    // A whole value beyond 16 bits wraps: 65537 addresses the same row as 1. A value of -1 becomes
    // 65535 and fails the range test below unless the mesh is larger than that.
    s = static_cast<unsigned short>(uint32_t(ScriptTranslator::Whole(symbol->valueAt(1))));
    t = static_cast<unsigned short>(uint32_t(ScriptTranslator::Whole(symbol->valueAt(2))));
    // Valid indexes run from 0 to get_nu() - 1 and get_nv() - 1. The callers must not use s and t
    // when this is false, though both have been set.
    return s < mesh.get_nu() && t < mesh.get_nv();
}

// Uses three consecutive slots starting at first, so a command that calls this has to declare x, y
// and z side by side in that order.
void WriteScriptVector(Symbol* symbol, long first, const Vector3D& v)
{
    symbol->changeSlotValue(first, float(v.x));
    symbol->changeSlotValue(first + 1, float(v.y));
    symbol->changeSlotValue(first + 2, float(v.z));
}

/// "id", "s", "t", "cs", "x", "y", "z": the slots of the point readers.
void DeclareScriptPointSlots(Symbol* symbol)
{
    // The position in this list is the slot index: "cs" is 3 and "x" is 4, as the two constants
    // below state. A name added before them would shift both.
    for (const char* name : {"id", "s", "t", "cs", "x", "y", "z"})
        symbol->newSlot(name, 0);
}
constexpr long kPointCsSlot = 3;
constexpr long kPointXSlot = 4;
} // namespace

// ---- creators of NEW -----------------------------------------------------------------------

GObject* ScriptTranslator::new_mesh(RealSuite& arguments)
{
    // Argument 0 is the class name given to NEW, so the two sizes are arguments 1 and 2 and three
    // arguments are needed.
    if (arguments.getCount() < 3)
        return nullptr;
    // Kept to the low 16 bits like the grid indexes: a size of 65540 makes a grid of 4.
    const auto nS = static_cast<unsigned short>(uint32_t(Whole(arguments.valueAt(1))));
    const auto nT = static_cast<unsigned short>(uint32_t(Whole(arguments.valueAt(2))));
    auto* mesh = new BilinearMesh(nS, nT);
    mesh->change_mesh_step(1);
    return mesh;
}

// Gives a mesh only if the file exists, opens and is read to the end without an error. In each
// other case the result is null, which NEW turns into -1.
GObject* ScriptTranslator::new_poly_mesh(RealSuite& arguments)
{
    // The count is tested before argument 1 is touched; a missing argument and a number that names
    // no string both end as a null path.
    const GString* path = arguments.getCount() >= 2 ? string_at(arguments.valueAt(1)) : nullptr;
    if (!path || !GFile(path->c_str()).exists())
        return nullptr;
    ifpstream is(path->c_str(), 1, 0, 1);
    if (!is.good())
        return nullptr;
    auto* mesh = new PolyMesh;
    // Reading can fail in two ways, by an exception or by leaving the stream in a bad state. Both
    // end at the Destroy below, so a half-filled mesh never reaches the script.
    try
    {
        // The checked reader: counts beyond the file's bytes are refused.
        mesh->read_raw_data(is);
        if (is.good())
            return mesh;
    }
    catch (const GException&)
    {
    }
    // The mesh has neither a handle nor a place in the run's garbage yet, since
    // PlaceNewScriptObject comes later, so it must be destroyed here.
    Destroy(mesh);
    return nullptr;
}

// ---- MESH_SIZE -----------------------------------------------------------------------------

class GetMeshSizeTerminal : public Terminal
{
public:
    // The defaults of nS and nT are never results: pumpThrough overwrites both slots on every
    // call.
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("id", 0);
        newSlot("nS", 4);
        newSlot("nT", 4);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        // Zeroed before the lookup, so a handle that names no BilinearMesh gives the size 0 by 0
        // and not the values passed in.
        symbol->changeSlotValue(1, 0);
        symbol->changeSlotValue(2, 0);
        if (auto* mesh = ScriptObjectAt<BilinearMesh>(translator, symbol, 0))
        {
            symbol->changeSlotValue(1, float(mesh->get_nu()));
            symbol->changeSlotValue(2, float(mesh->get_nv()));
        }
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetMeshSizeTerminal, "GetMeshSizeTerminal")
const GTerminalRegistrator gScriptMeshSize("MESH_SIZE", &GetMeshSizeTerminal::gMetaClass_,
                                           &ScriptGrammar::gMetaClass_);

// ---- GET_VERTEX ----------------------------------------------------------------------------

class GetMeshVertexTerminal : public Terminal
{
public:
    // The shared layout also serves GET_NORMAL, so a script passes the same arguments to both
    // commands.
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareScriptPointSlots(this);
    }
    // Answers in the slots x, y and z. A failed call leaves 0, 0, 0 there, which cannot be told
    // from a vertex at the origin; a script that needs to know compares its indexes with MESH_SIZE
    // first.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        // Done before the lookup, so that each early exit leaves zeros and not the script's own
        // input.
        WriteScriptVector(symbol, kPointXSlot, Vector3D(0, 0, 0));
        auto* mesh = ScriptObjectAt<ParametricMesh>(translator, symbol, 0);
        unsigned short s = 0, t = 0;
        if (!mesh || !ScriptGridIndex(*mesh, symbol, s, t))
            return;
        Vector3D p = mesh->get_vertex(s, t);
        // With cs = 0, the default, the point is taken through the mesh's global transformation;
        // any other whole value gives it in the mesh's own coordinates.
        if (ScriptTranslator::Whole(symbol->valueAt(kPointCsSlot)) == 0)
            p = mesh->make_global() * p;
        WriteScriptVector(symbol, kPointXSlot, p);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetMeshVertexTerminal, "GetMeshVertexTerminal")
const GTerminalRegistrator gScriptGetVertex("GET_VERTEX", &GetMeshVertexTerminal::gMetaClass_,
                                            &ScriptGrammar::gMetaClass_);

// ---- SET_VERTEX ----------------------------------------------------------------------------

class SetMeshVertexTerminal : public Terminal
{
public:
    // The order differs from the point readers: here x, y and z are slots 3 to 5 and cs comes
    // last, as slot 6. The constants kPointCsSlot and kPointXSlot therefore do not apply to this
    // command.
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        for (const char* name : {"id", "s", "t", "x", "y", "z", "cs"})
            newSlot(name, 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        // The writing commands look their mesh up through ChangedScriptObjectAt, which also gets
        // the command's name; the readers use ScriptObjectAt.
        auto* mesh = ChangedScriptObjectAt<ParametricMesh>(translator, symbol, 0, "SET_VERTEX");
        unsigned short s = 0, t = 0;
        if (!mesh || !ScriptGridIndex(*mesh, symbol, s, t))
            return;
        Vector3D p(symbol->valueAt(3), symbol->valueAt(4), symbol->valueAt(5));
        const long kCsSlot = 6;
        G3D_Scene* scene = G3D_Object::Scene();
        // The reverse of the step in GET_VERTEX: a scene point is brought into the mesh's
        // coordinates, the ones set_vertex stores. Without a scene there is nothing to transform
        // from, and the point is stored as given even for cs = 0.
        if (ScriptTranslator::Whole(symbol->valueAt(kCsSlot)) == 0 && scene)
            p = scene->transform_to(*mesh) * p;
        mesh->set_vertex(s, t, p);
        // The vertex just moved may lie outside the box computed before, so the box is reset after
        // each change.
        mesh->reset_bounding_box();
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetMeshVertexTerminal, "SetMeshVertexTerminal")
const GTerminalRegistrator gScriptSetVertex("SET_VERTEX", &SetMeshVertexTerminal::gMetaClass_,
                                            &ScriptGrammar::gMetaClass_);

// ---- GET_NORMAL ----------------------------------------------------------------------------

class GetMeshNormalTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareScriptPointSlots(this);
    }
    // Works like GET_VERTEX, including the zeros for a failed call, but asks for a BilinearMesh
    // where that command accepts any ParametricMesh.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        WriteScriptVector(symbol, kPointXSlot, Vector3D(0, 0, 0));
        auto* mesh = ScriptObjectAt<BilinearMesh>(translator, symbol, 0);
        unsigned short s = 0, t = 0;
        if (!mesh || !ScriptGridIndex(*mesh, symbol, s, t))
            return;
        Vector3D n = mesh->Normal(s, t);
        // A normal cannot be multiplied by the matrix as a point is. If x is stretched by 2, a
        // surface with the normal (1, 1) gets one along (0.5, 1), while the plain product would
        // give (2, 1) and tilt it off the surface; a shift must not affect it at all.
        if (ScriptTranslator::Whole(symbol->valueAt(kPointCsSlot)) == 0)
            n = GTransformation(mesh->make_global()).normalToTransformedCS(n);
        WriteScriptVector(symbol, kPointXSlot, n);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetMeshNormalTerminal, "GetMeshNormalTerminal")
const GTerminalRegistrator gScriptGetNormal("GET_NORMAL", &GetMeshNormalTerminal::gMetaClass_,
                                            &ScriptGrammar::gMetaClass_);

// ---- GET_TOPOLOGY and SET_TOPOLOGY ---------------------------------------------------------

namespace
{
// Here "s" and "t" are not grid indexes but tell whether the mesh is closed in that direction.
// Getter and setter share the list, so the slots of one fit the other.
void DeclareScriptTopologySlots(Symbol* symbol)
{
    for (const char* name : {"id", "s", "t", "twoSided", "smooth"})
        symbol->newSlot(name, 0);
}
} // namespace

class GetMeshTopologyTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareScriptTopologySlots(this);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        // Slots 1 to 4 get -1 first. A real answer is 0 or 1, so a script can tell a handle that
        // names no BilinearMesh from a mesh with all four flags off.
        for (long slot = 1; slot <= 4; ++slot)
            symbol->changeSlotValue(slot, -1);
        auto* mesh = ScriptObjectAt<BilinearMesh>(translator, symbol, 0);
        if (!mesh)
            return;
        symbol->changeSlotValue(1, mesh->get_closedu() ? 1.0f : 0.0f);
        symbol->changeSlotValue(2, mesh->get_closedv() ? 1.0f : 0.0f);
        symbol->changeSlotValue(3, mesh->get_double_sided() ? 1.0f : 0.0f);
        symbol->changeSlotValue(4, mesh->get_smoothed() ? 1.0f : 0.0f);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetMeshTopologyTerminal, "GetMeshTopologyTerminal")
const GTerminalRegistrator gScriptGetTopology("GET_TOPOLOGY", &GetMeshTopologyTerminal::gMetaClass_,
                                              &ScriptGrammar::gMetaClass_);

class SetMeshTopologyTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareScriptTopologySlots(this);
    }
    // Sets all four flags on every call, so a slot left at 0 turns its flag off. To change one,
    // read the others with GET_TOPOLOGY first.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        auto* mesh = ChangedScriptObjectAt<BilinearMesh>(translator, symbol, 0, "SET_TOPOLOGY");
        if (!mesh)
            return;
        // Any value but 0 switches a flag on, and that includes the -1 which GET_TOPOLOGY leaves
        // after a failed lookup.
        mesh->set_closedu(symbol->valueAt(1) != 0);
        mesh->set_closedv(symbol->valueAt(2) != 0);
        mesh->set_double_sided(symbol->valueAt(3) != 0);
        mesh->set_smoothed(symbol->valueAt(4) != 0);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetMeshTopologyTerminal, "SetMeshTopologyTerminal")
const GTerminalRegistrator gScriptSetTopology("SET_TOPOLOGY", &SetMeshTopologyTerminal::gMetaClass_,
                                              &ScriptGrammar::gMetaClass_);
