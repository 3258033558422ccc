// INSERT, NCHILDS, CHILD, PARENT, NAME, CLASS, IS_KIND_OF and RENAME: the
// trees of scene objects, of areas and their contents and of shaders.
#include "plugins/Growscript/AreaOperations.h"
#include "plugins/Growscript/ScriptCommands.h"

#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/shaders/Shader.h"

GObject* ScriptHandleArgument(ScriptTranslator* run, RealSuite* arguments, long index)
{
    if (!run || !arguments || index >= arguments->getCount())
        return nullptr;
    return run->object_at(ScriptTranslator::Whole(arguments->valueAt(index)));
}

namespace
{
/// The text as a string position of the run.
float ScriptStringResult(ScriptTranslator* run, const GString& text)
{
    return float(run->add_string(text));
}
} // namespace

// ---- INSERT --------------------------------------------------------------------------------

class FosterObjectTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("child", -1);
        newSlot("parent", -1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(FosterObjectTerminal, "FosterObject")
const GTerminalRegistrator gScriptInsert("INSERT", &FosterObjectTerminal::gMetaClass_,
                                         &ScriptGrammar::gMetaClass_);

void FosterObjectTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    if (!run)
        return;
    GObject* child = run->object_at(ScriptTranslator::Whole(symbol->valueAt(0)));
    GObject* parent = run->object_at(ScriptTranslator::Whole(symbol->valueAt(1)));
    if (!child || !parent || run->refused_while_drawing("INSERT", child) ||
        run->refused_while_drawing("INSERT", parent))
        return;
    auto* sceneChild = g_cast<G3D_Object>(child);
    auto* sceneParent = g_cast<G3D_Object>(parent);
    if (sceneChild && sceneParent)
    {
        GResponder* former = sceneChild->get_owner();
        if (!former || run->resident || sceneChild == sceneParent ||
            sceneParent->isSubobject(sceneChild))
            return;
        // Asked before the child leaves: a refused child stays where it was.
        if (!sceneParent->pre_insert_object(sceneChild))
            return;
        former->remove(sceneChild);
        if (!sceneParent->insert(sceneChild))
            former->insert(sceneChild);
        return;
    }
    auto* area = g_cast<Area>(parent);
    auto* contents = g_cast<Contents>(child);
    if (area && contents)
    {
        add_area_contents(area, g_cast<Contents>(contents->clone(true)));
        return;
    }
    auto* shader = g_cast<Shader>(parent);
    auto* childShader = g_cast<Shader>(child);
    if (shader && childShader)
        if (auto* copy = g_cast<Shader>(childShader->clone(true)))
            shader->v_insert(copy);
}

// ---- NCHILDS, CHILD, PARENT ----------------------------------------------------------------

class NOfSubObjectsFunction : public ScriptFunction
{
public:
    NOfSubObjectsFunction() { arity = 1; }
    float value() override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(NOfSubObjectsFunction, "NCHILDS")

float NOfSubObjectsFunction::value()
{
    ScriptTranslator* run = ScriptTranslator::Running(get_translator());
    GObject* object = ScriptHandleArgument(run, arguments, 0);
    if (!object)
        return -1;
    if (auto* responder = g_cast<GResponder>(object))
        return responder->getCount();
    if (auto* area = g_cast<Area>(object))
        return float(area_contents_count(area));
    if (auto* shader = g_cast<Shader>(object))
        return float(shader->getCount());
    return -1;
}

class GetSubObjectFunction : public ScriptFunction
{
public:
    GetSubObjectFunction() { arity = 2; }
    float value() override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(GetSubObjectFunction, "CHILD")

float GetSubObjectFunction::value()
{
    ScriptTranslator* run = ScriptTranslator::Running(get_translator());
    GObject* object = ScriptHandleArgument(run, arguments, 0);
    if (!object)
        return -1;
    const int index = ScriptTranslator::Whole(arguments->valueAt(1));
    if (auto* responder = g_cast<GResponder>(object))
    {
        if (index < 0 || index >= responder->getCount())
            return -1;
        return float(run->get_handle_for(responder->at(short(index))));
    }
    if (auto* area = g_cast<Area>(object))
        return float(run->get_handle_for(area_contents_at(area, index)));
    if (auto* shader = g_cast<Shader>(object))
    {
        if (index < 0 || index >= shader->getCount())
            return -1;
        return float(run->get_handle_for(g_cast<GObject>(shader->at(index))));
    }
    return -1;
}

class GetParentFunction : public ScriptFunction
{
public:
    GetParentFunction() { arity = 1; }
    float value() override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(GetParentFunction, "PARENT")

float GetParentFunction::value()
{
    ScriptTranslator* run = ScriptTranslator::Running(get_translator());
    auto* responder = g_cast<GResponder>(ScriptHandleArgument(run, arguments, 0));
    if (!responder)
        return -1;
    return float(run->get_handle_for(responder->get_owner()));
}

// ---- NAME, CLASS, IS_KIND_OF ---------------------------------------------------------------

class GetNameFunction : public ScriptFunction
{
public:
    GetNameFunction() { arity = 1; }
    float value() override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(GetNameFunction, "NAME")

float GetNameFunction::value()
{
    ScriptTranslator* run = ScriptTranslator::Running(get_translator());
    GObject* object = ScriptHandleArgument(run, arguments, 0);
    if (!object)
        return -1;
    if (auto* sceneObject = g_cast<G3D_Object>(object))
    {
        const char* label = sceneObject->get_label();
        return ScriptStringResult(run, label ? label : "");
    }
    if (auto* area = g_cast<Area>(object))
        return ScriptStringResult(run, area_name(area));
    if (auto* shader = g_cast<Shader>(object))
        return ScriptStringResult(run, shader->get_label());
    return -1;
}

class ClassNameFunction : public ScriptFunction
{
public:
    ClassNameFunction() { arity = 1; }
    float value() override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(ClassNameFunction, "CLASS")

float ClassNameFunction::value()
{
    ScriptTranslator* run = ScriptTranslator::Running(get_translator());
    auto* sceneObject = g_cast<G3D_Object>(ScriptHandleArgument(run, arguments, 0));
    if (!sceneObject)
        return -1;
    return ScriptStringResult(run, sceneObject->getClassName());
}

class IsKindOfFunction : public ScriptFunction
{
public:
    IsKindOfFunction() { arity = 2; }
    float value() override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(IsKindOfFunction, "IS_KIND_OF")

float IsKindOfFunction::value()
{
    ScriptTranslator* run = ScriptTranslator::Running(get_translator());
    const GString* name = string_argument(0);
    GObject* object = name ? ScriptHandleArgument(run, arguments, 1) : nullptr;
    if (!object)
        return -1;
    return object->isKindOf(name->c_str()) ? 1 : 0;
}

// ---- RENAME --------------------------------------------------------------------------------

class RenameTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("id", 0);
        newSlot("string", -1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(RenameTerminal, "Rename")
const GTerminalRegistrator gScriptRename("RENAME", &RenameTerminal::gMetaClass_,
                                         &ScriptGrammar::gMetaClass_);

void RenameTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    GObject* object = run ? run->object_at(ScriptTranslator::Whole(symbol->valueAt(0))) : nullptr;
    const GString* text = run ? run->string_at(symbol->valueAt(1)) : nullptr;
    if (!object || !text || run->refused_while_drawing("RENAME", object))
        return;
    if (auto* sceneObject = g_cast<G3D_Object>(object))
        sceneObject->set_label(text->c_str());
    else if (auto* area = g_cast<Area>(object))
        set_area_name(area, *text);
    else if (auto* shader = g_cast<Shader>(object))
        shader->set_label(text->c_str());
}
