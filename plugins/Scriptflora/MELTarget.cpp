#include "plugins/Scriptflora/MELTarget.h"

#include "plugins/Scriptflora/MELGrammar.h"
#include "plugins/Scriptflora/MELTranslator.h"
#include "plugins/Scriptflora/ScriptfloraModule.h"

#include "gui/GLongTask.h"
#include "image/GTools.h"
#include "plugins/Grammarcore/LSystemItems.h"
#include "plugins/Grammarcore/Parser.h"
#include "plugins/Grammarcore/Scanning.h"

#include <memory>

G_IMPLEMENT_RTTI(MELTarget, LSystemTarget)
const GMetaClass MELTarget::gMetaClass_(&g_hScriptfloraModule, MELTarget::gTypeInfo_,
                                        "MEL::Builder", &GDefaultBuilder<MELTarget>,
                                        &GDefaultDestroyer<MELTarget>, &LSystemTarget::gMetaClass_);
const GMetaClass* MELTarget::getMetaClass() const
{
    return &gMetaClass_;
}
G_IMPLEMENT_META(MELManager, CLSystemViewManager, &g_hScriptfloraModule)

bool MELTarget::build_from(const CString& text, Symbol*, GStringSuite* strings)
{
    // A source that runs itself through RUN stops at the limit of runs.
    if (refused_as_too_deep())
        return false;
    NestingLevel level;
    GWaitCursor wait;
    GTools::ResetInterrupt();
    auto* grammar = new MELGrammar;
    auto* translator = new MELTranslator(grammar);
    grammar->translator = translator;
    LParser parser(GString(text.str()), grammar);
    // A table handed in (a RUN from another source) is shared, as by the
    // other targets; its strings are declared too.
    parser.newGStringTable(strings);
    if (!parser.parse())
    {
        error_position = parser.error_position;
        error_line = parser.error_line;
        error_token = parser.error_token;
        error_message = parser.get_error_message().c_str();
        error_place = parser.error_place.length()
                          ? GObjectPlace(Scaner::makeFromString(parser.error_place))
                          : parser.place;
        // The parser frees the grammar and its translator.
        parser.freeOnFailure();
        return false;
    }
    std::unique_ptr<Grammar> ownedGrammar(grammar);
    std::unique_ptr<MELTranslator> ownedTranslator(translator);
    translator->strings = parser.strings;
    grammar->derive();
    GString failure;
    const bool written = translator->write_file(failure);
    if (!written)
    {
        // Shown by the source's window (or RUN) as a build error.
        error_position = 0;
        error_line = 0;
        error_token.clear();
        error_message = failure.c_str();
    }
    // The table goes before the translator that names it.
    translator->strings = nullptr;
    parser.freeGStringTable();
    grammar->translator = nullptr;
    return written;
}

GStreamable* MELTarget::make_object_to_store(const CString& text)
{
    auto* object = new LObject;
    object->set_string(GString(text.str()));
    return object;
}

CLSystemViewManager* MELTarget::make_view_manager()
{
    return new MELManager;
}
