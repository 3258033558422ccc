// NEW, HANDLE, CLONE, DELETE and SET_OUTPUT: the life of the objects a
// script makes, finds, copies and hands back.
#include "plugins/Growscript/AreaOperations.h"
#include "plugins/Growscript/ScriptCommands.h"

#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/viewports/GProjection.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
/// A row of NEW's class table; a null creator is one a later module adds.
struct NewObjectRow
{
    // Two spellings for the same class; the second is null where there is only one.
    const char* names[2];
    /// The arity; kNewArityByCall takes 3 with three arguments, else 2.
    int arity;
    // Gets all of NEW's arguments, so index 0 is still the class name and the creator's own ones
    // start at 1. Null as a result means that nothing was made and nothing is left to free.
    GObject* (*create)(ScriptTranslator& run, RealSuite& arguments);
    /// What it makes belongs to another object, not to the run.
    bool owned_elsewhere;
};

// A marker and not a count: get_arity compares with it and never returns it.
constexpr int kNewArityByCall = -2;
constexpr int kNewDefaultArity = 1;

// The creators are member functions, and this and the following small functions give them the one
// plain signature the table can hold.
GObject* NewSkeletonRow(ScriptTranslator& run, RealSuite&)
{
    return run.new_skeleton();
}

GObject* NewLightRow(ScriptTranslator& run, RealSuite& arguments)
{
    return run.new_light_source(arguments);
}

GObject* NewMeshRow(ScriptTranslator& run, RealSuite& arguments)
{
    return run.new_mesh(arguments);
}

GObject* NewPolyMeshRow(ScriptTranslator& run, RealSuite& arguments)
{
    return run.new_poly_mesh(arguments);
}

GObject* NewPolygonRow(ScriptTranslator& run, RealSuite& arguments)
{
    return run.new_polygon(arguments);
}

GObject* NewPictureRow(ScriptTranslator& run, RealSuite& arguments)
{
    return run.new_pixel_map(arguments);
}

GObject* NewAreaRow(ScriptTranslator& run, RealSuite& arguments)
{
    return run.new_area(arguments);
}

GObject* NewTerrainRow(ScriptTranslator& run, RealSuite& arguments)
{
    return run.new_terrain(arguments);
}

// A class belongs here if it takes arguments or is not a scene object; other scene-object classes
// are built by their class name in NewObjectFunction::value. An entry is found before that lookup,
// so a name listed here hides a class of the same name.
const NewObjectRow kNewObjectRows[] = {
    {{"ProjectableBrokenLine3D", "Skeleton"}, 1, &NewSkeletonRow, false},
    {{"BilinearMesh", "Mesh"}, 3, &NewMeshRow, false},
    {{"ZMatrix", "Terrain"}, 3, &NewTerrainRow, false},
    {{"Light", nullptr}, 2, &NewLightRow, false},
    {{"PolyMesh", nullptr}, 2, &NewPolyMeshRow, false},
    {{"PixelMap", "Z_Buffer"}, kNewArityByCall, &NewPictureRow, false},
    {{"Area", nullptr}, 3, &NewAreaRow, true},
    {{"PolygonHandle", nullptr}, 2, &NewPolygonRow, false},
};

const NewObjectRow* FindNewObjectRow(const GString& name)
{
    // rowName is tested first because rows with a single name hold a null, which must not be
    // compared as a string. The pointer returned leads into the constant table and stays valid.
    for (const NewObjectRow& row : kNewObjectRows)
        for (const char* rowName : row.names)
            if (rowName && name.str() == rowName)
                return &row;
    return nullptr;
}
} // namespace

// Walked in place: a search of a large scene makes no list of its nodes.
G3D_Object* FirstLabelled(GResponder* root, const char* name)
{
    if (!root)
        return nullptr;
    // The stack holds the nodes from the root down to the present one, each with the index of its
    // next child. The walk is depth first, parents before children: for a root with A, which holds
    // B, and then C, the order is A, B, C. The root's own label is not compared.
    std::vector<std::pair<GResponder*, short>> path{{root, short(0)}};
    while (!path.empty())
    {
        auto& [node, next] = path.back();
        // All children of this node are done, so the walk goes back to its parent, whose index
        // already points to the next sibling.
        if (next >= node->getCount())
        {
            path.pop_back();
            continue;
        }
        // The index moves on before anything is pushed. emplace_back below may reallocate the
        // vector, after which node and next would refer to freed memory, so neither is used after
        // it.
        GResponder* child = node->at(next++);
        auto* object = g_cast<G3D_Object>(child);
        // A condemned object is never the answer, but its children are still searched.
        const char* label = object && !object->isCondemned() ? object->get_label() : nullptr;
        if (label && std::strcmp(label, name) == 0)
            return object;
        if (child->getCount() > 0)
            path.emplace_back(child, short(0));
    }
    return nullptr;
}

// The common end of NEW and CLONE: gives the object a handle and settles who owns it. That is the
// scene if it accepts a scene object, otherwise the run, through its garbage. The owned flag
// counts only for objects that are not a G3D_Object.
int PlaceNewScriptObject(ScriptTranslator* run, GObject* object, bool owned)
{
    // Asked before the new object has a handle: a renderable object made
    // by an ordinary run goes into the scene like any other.
    const bool rendering = run->rendering_running();
    const int h = run->add_handle(object);
    if (auto* sceneObject = g_cast<G3D_Object>(object))
    {
        G3D_Scene* scene = G3D_Object::Scene();
        // A run that draws never inserts into the scene, so what it makes goes to its garbage. A
        // resident run uses silent_insert and an ordinary one insert; a false result from either
        // is treated like having no scene.
        const bool placed =
            scene && !rendering &&
            (run->resident ? scene->silent_insert(sceneObject, true) : scene->insert(sceneObject));
        // What the scene does not take belongs to the run.
        if (!placed)
            run->add_to_garbage(object);
    }
    else if (object && !owned)
        run->add_to_garbage(object);
    return h;
}

// ---- NEW -----------------------------------------------------------------------------------

class NewObjectFunction : public ScriptFunction
{
public:
    NewObjectFunction() { arity = kNewDefaultArity; }
    // Overridden because the number of arguments depends on the class named by the first one:
    // "Light" takes 2 and "Mesh" 3.
    int get_arity() const override;
    float value() override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(NewObjectFunction, "NEW")

int NewObjectFunction::get_arity() const
{
    const GString* name = string_argument(0);
    const NewObjectRow* row = name ? FindNewObjectRow(*name) : nullptr;
    // With no name, or one that is not in the table, the default of 1 applies: a class built by
    // name takes nothing but its name.
    if (!row)
        return arity;
    if (row->arity == kNewArityByCall)
        return arguments->getCount() == 3 ? 3 : 2;
    return row->arity;
}

float NewObjectFunction::value()
{
    // Each failure from here on returns -1, before any handle is made.
    ScriptTranslator* run = ScriptTranslator::Running(get_translator());
    const GString* name = string_argument(0);
    if (!run || !name)
        return -1;
    GObject* made = nullptr;
    bool owned = false;
    if (const NewObjectRow* row = FindNewObjectRow(*name))
    {
        // What another object owns (an area of a mesh) changes that object.
        if (!row->create || (row->owned_elsewhere && run->refused_while_drawing("NEW")))
            return -1;
        made = row->create(*run, *arguments);
        owned = row->owned_elsewhere;
    }
    else
    {
        // Only scene-object classes are built by name: no other class's
        // constructor runs on a script's word.
        const GMetaClass* meta = GMetaClass::FindByName(name->c_str());
        if (!meta || !meta->isKindOf(G3D_Object::gMetaClass_))
            return -1;
        // If the built object is not a GObject it can have no handle, and it is given back to the
        // same meta class that built it.
        GRTTIObject* built = meta->buildObject();
        made = g_cast<GObject>(built);
        if (!made)
        {
            if (built)
                meta->destroyObject(built);
            return -1;
        }
    }
    if (!made)
        return -1;
    return float(PlaceNewScriptObject(run, made, owned));
}

// ---- HANDLE --------------------------------------------------------------------------------

class GetObjectFunction : public ScriptFunction
{
public:
    GetObjectFunction() { arity = 1; }
    float value() override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(GetObjectFunction, "HANDLE")

float GetObjectFunction::value()
{
    ScriptTranslator* run = ScriptTranslator::Running(get_translator());
    const GString* name = string_argument(0);
    if (!run || !name)
        return -1;
    // Without a scene the root is null and the search finds nothing, which also gives -1. If
    // several objects share the label, the first in the walk's order wins.
    G3D_Object* found = FirstLabelled(G3D_Object::Scene(), name->c_str());
    return found ? float(run->get_handle_for(found)) : -1;
}

// ---- CLONE ---------------------------------------------------------------------------------

class CloneObjectFunction : public ScriptFunction
{
public:
    CloneObjectFunction() { arity = 1; }
    float value() override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(CloneObjectFunction, "CLONE")

float CloneObjectFunction::value()
{
    ScriptTranslator* run = ScriptTranslator::Running(get_translator());
    if (!run)
        return -1;
    // A call without an argument is looked up as -1, so it takes the same path as a handle that
    // names nothing.
    auto* original = g_cast<GStreamable>(run->object_at(
        ScriptTranslator::Whole(arguments->getCount() ? arguments->valueAt(0) : -1.0f)));
    if (!original)
        return -1;
    // The copy is placed like an object made by NEW: in the scene when possible, otherwise with
    // the run.
    return float(PlaceNewScriptObject(run, original->clone(true)));
}

// ---- DELETE --------------------------------------------------------------------------------

class DelObjectTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("id", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(DelObjectTerminal, "DelObject")
const GTerminalRegistrator gScriptDelete("DELETE", &DelObjectTerminal::gMetaClass_,
                                         &ScriptGrammar::gMetaClass_);

// Each kind of object ends in its own way: a projection closes its window, areas and contents go
// through their own delete functions, and the rest is condemned. The special cases return, so
// condemn is reached only by what none of them took.
void DelObjectTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    GObject* object = run ? run->object_at(ScriptTranslator::Whole(symbol->valueAt(0))) : nullptr;
    // A non-null object implies a non-null run, so run can be used in the second half of the test
    // and below.
    if (!object || run->refused_while_drawing("DELETE", object))
        return;
    // Comes before any of the endings, so the run's garbage does not keep a pointer to an object
    // that is about to go.
    run->remove_from_garbage(object);
    if (auto* frame = g_cast<GProjection>(object))
    {
        frame->DestroyWindow();
        return;
    }
    if (auto* area = g_cast<Area>(object))
    {
        delete_area(area);
        return;
    }
    if (auto* contents = g_cast<Contents>(object))
    {
        // Contents of a mesh the run holds outside the scene leave it too.
        delete_contents(contents, run->garbage);
        return;
    }
    // The scene itself can have a handle but is never condemned by a script.
    if (object == static_cast<GObject*>(G3D_Object::Scene()))
        return;
    auto* sceneObject = g_cast<G3D_Object>(object);
    // Only for scene objects of a resident run, and set before condemn so that the mark is there
    // when the object is condemned.
    if (run->resident && sceneObject)
        sceneObject->auxiliary(true);
    object->condemn();
}

// ---- SET_OUTPUT ----------------------------------------------------------------------------

class SetOutputObjectTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("id", -1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetOutputObjectTerminal, "SetOutputObject")
const GTerminalRegistrator gScriptSetOutput("SET_OUTPUT", &SetOutputObjectTerminal::gMetaClass_,
                                            &ScriptGrammar::gMetaClass_);

// Makes the object the result of a resident run and takes it from whoever held it, so that it is
// not also kept by a group or by the run's garbage. In a run that is not resident the command does
// nothing.
void SetOutputObjectTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    GObject* object = run ? run->object_at(ScriptTranslator::Whole(symbol->valueAt(0))) : nullptr;
    if (!object || !run->resident || run->refused_while_drawing("SET_OUTPUT"))
        return;
    // The object that is the output already stays it.
    if (run->output.get() == object)
        return;
    // There is one output at a time, and setting another destroys the former one. The reference is
    // cleared and the garbage entry removed before Destroy, so neither still points to it when it
    // goes. The test above keeps a repeated call from destroying the very object it names.
    if (GObject* previous = run->output.get())
    {
        run->output.reset();
        run->remove_from_garbage(previous);
        ScriptTranslator::Destroy(previous);
    }
    run->output = object;
    auto* sceneObject = g_cast<G3D_Object>(object);
    // An object inside a group or the scene is taken out of its owner. One without an owner may be
    // in the run's garbage, and is released there so that the run's clean-up leaves the output
    // alone.
    if (sceneObject && sceneObject->get_owner())
        static_cast<GResponder*>(sceneObject->get_owner())->remove(sceneObject);
    else
        run->release_from_garbage(object);
}
