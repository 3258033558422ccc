// What the script's commands share: the registration of a command class
// for the script grammar under "ScriptTerminals::<name>".
#pragma once

#include "plugins/Growscript/GrowscriptModule.h"
#include "plugins/Growscript/ScriptGrammar.h"
#include "plugins/Growscript/ScriptTranslator.h"

#include "plugins/Grammarcore/Terminals.h"

#define SCRIPT_IMPLEMENT_TERMINAL(Class, name)                                                     \
    GRAMMAR_IMPLEMENT_TERMINAL(Class, Terminal, &g_hGrowscriptModule, #Class,                      \
                               "ScriptTerminals::" name)

/// A message box of the script: a warning with the buttons Yes and No, and
/// the answer Yes.
inline constexpr unsigned long kScriptWarningYesNo = 0x300;
inline constexpr unsigned long kScriptAnswerYes = 6;

class G3D_Object;
class GResponder;
/// The first object below the root, depth first and each parent before its
/// children, that carries the label; null for none.
G3D_Object* FirstLabelled(GResponder* root, const char* name);

/// The object of a command's handle slot as that class, when the run is a
/// script's; else null.
template <class Kind> Kind* ScriptObjectAt(LSystemTranslator* translator, Symbol* symbol, long slot)
{
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    if (!run)
        return nullptr;
    return g_cast<Kind>(run->object_at(ScriptTranslator::Whole(symbol->valueAt(slot))));
}

/// ScriptObjectAt for a command that changes the object: null too when a
/// drawing may not change it (the run notes the refusal).
template <class Kind>
Kind* ChangedScriptObjectAt(LSystemTranslator* translator, Symbol* symbol, long slot,
                            const char* command)
{
    Kind* object = ScriptObjectAt<Kind>(translator, symbol, slot);
    return object && ScriptTranslator::Running(translator)->refused_while_drawing(command, object)
               ? nullptr
               : object;
}

/// The object of a function's handle argument as that class, when the run
/// is a script's; else null.
template <class Kind> Kind* ScriptArgumentAt(ScriptFunction& function, long index)
{
    ScriptTranslator* run = ScriptTranslator::Running(function.get_translator());
    if (!run || !function.arguments || index >= function.arguments->getCount())
        return nullptr;
    return g_cast<Kind>(
        run->object_at(ScriptTranslator::Whole(function.arguments->valueAt(index))));
}

/// Places a new object by the rule of NEW and CLONE: a fresh handle, then
/// the scene (a scene object), else the run's garbage unless `owned`
/// elsewhere. The handle.
int PlaceNewScriptObject(ScriptTranslator* run, GObject* object, bool owned = false);

/// The usable handle of a function's argument, else null.
GObject* ScriptHandleArgument(ScriptTranslator* run, RealSuite* arguments, long index);
