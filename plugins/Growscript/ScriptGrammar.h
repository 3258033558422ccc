// The script language on the L-system machinery: the grammar that knows the
// script's commands, the base of its functions, the build target
// "LS_SCRIPT::Builder" that parses and runs a script source, and the
// manager of a script source's window.
//
// The script language: `ScriptGrammar` (collects every command registered for it and its bases),
// `ScriptFunction` (functions that reach the running `ScriptTranslator`), `ScriptLSystemTarget`
// ("LS_SCRIPT::Builder": parse, object report, derivation; 32 nested runs per thread at most),
// `ScriptManager` (a dragged text with `OBJECT` and `END` becomes a script object).
#pragma once

#include "plugins/Grammarcore/Grammar.h"
#include "plugins/Grammarcore/Values.h"
#include "plugins/lsystem/LSystemTarget.h"
#include "plugins/lsystem/LSystemViewManager.h"

class LScriptComponent;
class ScriptTranslator;

class ScriptGrammar : public Grammar
{
public:
    /// Collects every command registered for this class and its bases.
    ScriptGrammar();
    explicit ScriptGrammar(bool collect);
    /// A child sharing the parent's tables; collects nothing.
    explicit ScriptGrammar(Grammar* parent);

    Grammar* makeNew(Grammar* owner) override;
    Grammar* makeNew() override;

    G_DECLARE_META()
};

/// An expression function of the script.
class ScriptFunction : public AppSpecificFunction
{
public:
    /// The translator of the grammar the function was parsed in, when it is
    /// a script translator.
    ScriptTranslator* get_translator() const;
    /// The string of a string argument, or null.
    const GString* string_argument(long index) const;
};

/// Registers a script function under "LSysFunction::<name>" with the base
/// `ScriptFunction` for casts.
#define SCRIPT_IMPLEMENT_FUNCTION(Class, name)                                                     \
    G_IMPLEMENT_RTTI(Class, ScriptFunction)                                                        \
    const ::GMetaClass Class::gMetaClass_(                                                         \
        &g_hGrowscriptModule, Class::gTypeInfo_, "LSysFunction::" name, &::GDefaultBuilder<Class>, \
        &::GDefaultDestroyer<Class>, &AppSpecificFunction::gMetaClass_);                           \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }

class ScriptLSystemTarget : public LSystemTarget
{
public:
    ScriptLSystemTarget() = default;
    explicit ScriptLSystemTarget(LScriptComponent* component) : component(component) {}

    /// Parses and runs the script; true when it ran. What the run made
    /// belongs to the scene, to the run (destroyed at its end) or, as the
    /// output object, to the caller.
    bool build_from(const CString& text, Symbol* start, GStringSuite* strings) override;
    /// A new script object holding the text; the caller owns it.
    GStreamable* make_object_to_store(const CString& text) override;
    CLSystemViewManager* make_view_manager() override;

    unsigned char resident = 0;
    LScriptComponent* component = nullptr;

    G_DECLARE_META()
};

class ScriptManager : public CLSystemViewManager
{
public:
    /// A script object for a text with "OBJECT" and "END" (in any case), a
    /// raw source otherwise; the caller owns it.
    LSystemComponent* make_dragged_object(const CString& text) override;

    G_DECLARE_META()
};
