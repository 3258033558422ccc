#include "Translator.h"

#include "GrammarcoreModule.h"
#include "Scanning.h"

G_IMPLEMENT_META(LSystemTranslator, GRTTIObject, &g_hGrammarcoreModule)

TranslatorStackData::~TranslatorStackData() = default;

LSystemTranslator::~LSystemTranslator() = default;

void LSystemTranslator::stack_push(TranslatorStackData* state)
{
    stack.insert(state);
}

TranslatorStackData* LSystemTranslator::stack_pop()
{
    const long n = stack.getCount();
    if (n == 0)
        return nullptr;
    TranslatorStackData* state = stack.at(n - 1);
    stack.at_remove(n - 1);
    return state;
}

int LSystemTranslator::add_string(const GString& text)
{
    if (!strings)
        return -1;
    const long found = strings->indexOf(text.c_str());
    if (found >= 0)
        return int(found);
    return int(strings->insert(new GString(text)));
}
