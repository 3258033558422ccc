/*
 * Ties the plant commands registered for this class to the script grammar: a root grammar collects
 * them, a child takes its parent's tables instead.
 */
#include "plugins/Sproutgram/PlantsGrammar.h"

#include "plugins/Sproutgram/SproutgramModule.h"

G_IMPLEMENT_META(PlantsGrammar, ScriptGrammar, &g_hSproutgramModule)

PlantsGrammar::PlantsGrammar() : ScriptGrammar(false)
{
    Grammar::CollectTerminalsFor(this);
}

PlantsGrammar::PlantsGrammar(Grammar* parent) : ScriptGrammar(parent) {}

Grammar* PlantsGrammar::makeNew(Grammar* parent)
{
    return new PlantsGrammar(parent);
}

Grammar* PlantsGrammar::makeNew()
{
    return new PlantsGrammar;
}
