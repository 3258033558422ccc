// ENABLE_AREAS, GET_AREA, GET_AREAS_NUMBER and the areas of NEW: areas drawn
// on projectable meshes, reached by their handles.
#include "plugins/Growscript/AreaOperations.h"
#include "plugins/Growscript/ScriptCommands.h"

#include "app/editor/PropertiesEditor.h"
#include "plugins/Grammarcore/Values.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/ProjectableMesh.h"

namespace
{
/// The area collection of a function's projectable mesh argument.
AreaCollection* ScriptAreasArgument(ScriptTranslator* run, RealSuite* arguments)
{
    // The result is null both when the handle names no projectable mesh and when the mesh has no
    // area collection; callers test just this one pointer.
    return area_collection_of(g_cast<ProjectableMesh>(ScriptHandleArgument(run, arguments, 0)));
}
} // namespace

// ---- NEW("Area", mesh, line) ---------------------------------------------------------------

GObject* ScriptTranslator::new_area(RealSuite& arguments)
{
    // Argument 0 is the class name "Area", so the mesh and the line are arguments 1 and 2 and at
    // least three are needed.
    if (arguments.getCount() < 3)
        return nullptr;
    auto* mesh = g_cast<ProjectableMesh>(object_at(Whole(arguments.valueAt(1))));
    auto* line = g_cast<ProjectableBrokenLine3D>(object_at(Whole(arguments.valueAt(2))));
    // A null mesh gives a null collection, so the test of areas below also covers the mesh before
    // it is dereferenced.
    AreaCollection* areas = area_collection_of(mesh);
    if (!line || !areas)
        return nullptr;
    // The contour is made before the area, so a mesh whose grid spans no extent leaves the
    // collection unchanged.
    Polyangle* contour = line_to_area_contour(*line, *mesh);
    if (!contour)
        return nullptr;
    auto* area = new Area(contour);
    area->set_name("area");
    areas->insert_area(area);
    // The mesh's pages show the new area; a drawing leaves the editor to
    // its own thread.
    G3D_Scene* scene = G3D_Object::Scene();
    // Only the topmost object's pages need the reset; an area added to another mesh leaves the
    // editor as it is.
    if (!rendering_running() && scene && scene->topmost() == static_cast<GResponder*>(mesh))
        if (PropertiesEditor* editor = PropertiesEditor::get_editor())
            editor->reset_object();
    return area;
}

// ---- ENABLE_AREAS --------------------------------------------------------------------------

class ConvertIntoAreaEditableTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("id", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        ScriptTranslator* run = ScriptTranslator::Running(translator);
        // Without a running script translator the object stays null, and the cast further down
        // then finds nothing to convert.
        GObject* object =
            run ? run->object_at(ScriptTranslator::Whole(symbol->valueAt(0))) : nullptr;
        // Asked before the conversion, so a refused command leaves the object untouched.
        if (run && run->refused_while_drawing("ENABLE_AREAS", object))
            return;
        // A handle to something other than a renderable object is ignored without an answer, as a
        // terminal has no value to return.
        if (auto* renderable = g_cast<RenderableObject>(object))
            AreaEditBehaviour::convert_into_areaeditable(renderable);
    }
    G_DECLARE_META()
};
// The grammar knows the command by the name given to the registrator below, not by this class
// name.
SCRIPT_IMPLEMENT_TERMINAL(ConvertIntoAreaEditableTerminal, "ConvertIntoAreaEditableTerminal")
const GTerminalRegistrator gScriptEnableAreas("ENABLE_AREAS",
                                              &ConvertIntoAreaEditableTerminal::gMetaClass_,
                                              &ScriptGrammar::gMetaClass_);

// ---- GET_AREA and GET_AREAS_NUMBER ---------------------------------------------------------

class GetAreaFunction : public ScriptFunction
{
public:
    // The two arguments are the mesh's handle and the area's index.
    GetAreaFunction() { arity = 2; }
    /// The first handle of the area, else a new one.
    float value() override
    {
        ScriptTranslator* run = ScriptTranslator::Running(get_translator());
        AreaCollection* areas = ScriptAreasArgument(run, arguments);
        if (!areas || arguments->getCount() < 2)
            return -1;
        const int index = ScriptTranslator::Whole(arguments->valueAt(1));
        // Indices count from zero: with three areas, 0 to 2 are accepted, while -1 and 3 are
        // answered with -1.
        if (index < 0 || index >= areas->getCount())
            return -1;
        return float(run->get_handle_for(areas->area_at(index)));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(GetAreaFunction, "GET_AREA")

class GetAreaCountFunction : public ScriptFunction
{
public:
    GetAreaCountFunction() { arity = 1; }
    float value() override
    {
        AreaCollection* areas =
            ScriptAreasArgument(ScriptTranslator::Running(get_translator()), arguments);
        // A mesh that can hold areas but has none answers 0; -1 means there was no collection to
        // count.
        return areas ? float(areas->getCount()) : -1;
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(GetAreaCountFunction, "GET_AREAS_NUMBER")
