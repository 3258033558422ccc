/*
 * Gives MEL sources their own grammar class, whose two factories return a MELGrammar again, so a
 * derived grammar keeps the MEL commands.
 */
#include "plugins/Scriptflora/MELGrammar.h"

#include "plugins/Scriptflora/ScriptfloraModule.h"

G_IMPLEMENT_META(MELGrammar, Grammar, &g_hScriptfloraModule)

MELGrammar::MELGrammar()
{
    Grammar::CollectTerminalsFor(this);
}

MELGrammar::MELGrammar(Grammar* owner) : Grammar(owner) {}

Grammar* MELGrammar::makeNew(Grammar* owner)
{
    return new MELGrammar(owner);
}

Grammar* MELGrammar::makeNew()
{
    return new MELGrammar;
}
