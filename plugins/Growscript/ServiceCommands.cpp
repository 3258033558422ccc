// GET_THIS, REGISTER_SERVICE, GET_RENDERER, SET_BOUNDS and RENDER_OBJECT:
// where a script runs, the services of a renderable object, its box and
// the drawing of other objects into a drawing in progress.
#include "plugins/Growscript/RenderableScripts.h"
#include "plugins/Growscript/ScriptCommands.h"
#include "plugins/Growscript/ScriptObjects.h"

#include "render/GRenderer.h"
#include "scene3d/RenderableObject.h"

namespace
{
/// The script translator of a command, string table or not.
ScriptTranslator* ServiceRun(LSystemTranslator* translator)
{
    // Null for a null translator or one of another kind; the terminals below test for that before
    // they use the run.
    return g_cast<ScriptTranslator>(translator);
}
} // namespace

// ---- GET_THIS ------------------------------------------------------------------------------

class GetThisTerminal : public Terminal
{
public:
    // The order of the `newSlot` calls fixes the indices `pumpThrough` works with, here 0 for the
    // id and 1 for the owner. The same holds for the other terminals, so a new slot belongs at the
    // end, or the indices have to move with it.
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("id", 0);
        newSlot("owner", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        // Both answers start at -1, so a script never takes a value left in the symbol for a
        // result when one of the steps below fails.
        symbol->changeSlotValue(0, -1);
        symbol->changeSlotValue(1, -1);
        ScriptTranslator* run = ServiceRun(translator);
        auto* script = run ? g_cast<LScriptComponent>(run->object_at(1)) : nullptr;
        if (!script)
            return;
        // The id is the constant 1 because the running script sits at handle 1, where the lookup
        // above has just found it. The owner gets a handle only when it is a 3D object; otherwise
        // its slot stays at -1 while the id is valid.
        symbol->changeSlotValue(0, 1);
        if (auto* owner = g_cast<G3D_Object>(script->G3D_Object::get_owner()))
            symbol->changeSlotValue(1, float(run->get_handle_for(owner)));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetThisTerminal, "GetThisTerminal")
const GTerminalRegistrator gScriptGetThis("GET_THIS", &GetThisTerminal::gMetaClass_,
                                          &ScriptGrammar::gMetaClass_);

// ---- REGISTER_SERVICE ----------------------------------------------------------------------

class ServicesRegistrationTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("name", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        ScriptTranslator* run = ServiceRun(translator);
        LSProceduralObject* object = run ? running_renderable_object(*run) : nullptr;
        // The order matters: an object implies a run, so `run` can be used without a further test
        // on the right-hand side.
        if (!object || run->refused_while_drawing("REGISTER_SERVICE"))
            return;
        // The service is known by a whole number, despite the slot's name, and is tied to the
        // script that issues the command.
        object->register_service(ScriptTranslator::Whole(symbol->valueAt(0)),
                                 g_cast<LScriptComponent>(run->object_at(1)));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(ServicesRegistrationTerminal, "ServicesRegistrationTerminal")
const GTerminalRegistrator gScriptRegisterService("REGISTER_SERVICE",
                                                  &ServicesRegistrationTerminal::gMetaClass_,
                                                  &ScriptGrammar::gMetaClass_);

// ---- GET_RENDERER --------------------------------------------------------------------------

class GetRenderParametersTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("id", 0);
        newSlot("shading", 0);
        newSlot("purpose", 0);
        newSlot("resX", 0);
        newSlot("resY", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        // Outside a drawing all five slots read -1, which is how a script can tell that it is not
        // being run to draw.
        for (long slot = 0; slot < 5; ++slot)
            symbol->changeSlotValue(slot, -1);
        ScriptTranslator* run = ServiceRun(translator);
        RenderingHandle* context = run ? find_rendering_handle(*run) : nullptr;
        if (!context)
            return;
        symbol->changeSlotValue(0, float(run->get_handle_for(context)));
        // The same number that RENDER_OBJECT turns back into a `RendererType` for the objects it
        // draws.
        symbol->changeSlotValue(1, float(context->draw_type));
        symbol->changeSlotValue(2, float(context->purpose));
        // A context without a renderer still reports its handle, shading and purpose; only the two
        // resolution slots stay at -1. With a renderer of 640 by 480 they become 640 and 480.
        if (!context->renderer)
            return;
        symbol->changeSlotValue(3, float(context->renderer->get_resolution().x));
        symbol->changeSlotValue(4, float(context->renderer->get_resolution().y));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetRenderParametersTerminal, "GetRenderParametersTerminal")
const GTerminalRegistrator gScriptGetRenderer("GET_RENDERER",
                                              &GetRenderParametersTerminal::gMetaClass_,
                                              &ScriptGrammar::gMetaClass_);

// ---- SET_BOUNDS ----------------------------------------------------------------------------

class SetBasicBoxTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("type", 0);
        newSlot("x", 0);
        newSlot("y", 0);
        newSlot("z", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        // Outside the run of a renderable object the command does nothing, and the script gets no
        // sign of it.
        ScriptTranslator* run = ServiceRun(translator);
        LSProceduralObject* object = run ? running_renderable_object(*run) : nullptr;
        if (!object)
            return;
        const Vector3D p(symbol->valueAt(1), symbol->valueAt(2), symbol->valueAt(3));
        // One call sets one half of the box, so a full box takes two. Type 0 with (1, 2, 3) puts
        // the origin there, and type 1 with (4, 4, 4) then gives the size; any other non-zero type
        // also means the size.
        if (ScriptTranslator::Whole(symbol->valueAt(0)) == 0)
            object->set_origin(p);
        else
            object->set_size(p);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetBasicBoxTerminal, "SetBasicBoxTerminal")
const GTerminalRegistrator gScriptSetBounds("SET_BOUNDS", &SetBasicBoxTerminal::gMetaClass_,
                                            &ScriptGrammar::gMetaClass_);

// ---- RENDER_OBJECT -------------------------------------------------------------------------

class RenderObjectTerminal : public Terminal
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
SCRIPT_IMPLEMENT_TERMINAL(RenderObjectTerminal, "RenderObjectTerminal")
const GTerminalRegistrator gScriptRenderObject("RENDER_OBJECT", &RenderObjectTerminal::gMetaClass_,
                                               &ScriptGrammar::gMetaClass_);

// Draws another object into the drawing in progress, with the renderer and shading of the current
// context. An id that is not a renderable object, or a call outside a drawing, leaves the renderer
// untouched.
void RenderObjectTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    ScriptTranslator* run = ServiceRun(translator);
    RenderingHandle* context = run ? find_rendering_handle(*run) : nullptr;
    if (!context || !context->renderer)
        return;
    auto* object =
        g_cast<RenderableObject>(run->object_at(ScriptTranslator::Whole(symbol->valueAt(0))));
    // The object being drawn does not draw itself again.
    if (!object || !run->rendering_running() ||
        static_cast<GObject*>(object) == running_renderable_object(*run))
        return;
    GRenderer& r = *context->renderer;
    // Held by value, because the next call replaces the renderer's own transformation.
    const GTransformation saved = r.fromLocalToWorld();
    // The object's matrix is applied first and the current one after it, so the object is placed
    // relative to what is being drawn. If the current system is shifted by (10, 0, 0) and the
    // object by (1, 0, 0), it appears at (11, 0, 0).
    r.setLocalCSMatrix(saved.forward() * object->get_loc_matr());
    object->draw(r, RendererType(context->draw_type));
    // Later drawing in the same context counts on the old coordinate system, so a return added
    // between the change and this line would have to restore it as well.
    r.setLocalCSTransform(saved);
}
