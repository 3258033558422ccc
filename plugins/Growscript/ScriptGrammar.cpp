/*
 * Parses and runs script sources. build_from creates a grammar and a translator that refer to each
 * other, lets the parser fill the grammar, derives it and takes the output object from the
 * translator. Script functions find the translator through their grammar, so that link has to last
 * until the derivation is over. The remaining code supplies grammars, stored or dragged script
 * objects and the view manager to the L-system framework.
 */
#include "plugins/Growscript/ScriptGrammar.h"

#include "plugins/Growscript/GrowscriptModule.h"
#include "plugins/Growscript/ScriptObjects.h"
#include "plugins/Growscript/ScriptTranslator.h"

#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "plugins/Grammarcore/Parser.h"
#include "plugins/Grammarcore/Scanning.h"

#include <cctype>
#include <memory>

G_IMPLEMENT_META(ScriptGrammar, Grammar, &g_hGrowscriptModule)
G_IMPLEMENT_RTTI(ScriptLSystemTarget, LSystemTarget)
const GMetaClass ScriptLSystemTarget::gMetaClass_(&g_hGrowscriptModule,
                                                  ScriptLSystemTarget::gTypeInfo_,
                                                  "LS_SCRIPT::Builder",
                                                  &GDefaultBuilder<ScriptLSystemTarget>,
                                                  &GDefaultDestroyer<ScriptLSystemTarget>,
                                                  &LSystemTarget::gMetaClass_);
const GMetaClass* ScriptLSystemTarget::getMetaClass() const
{
    return &gMetaClass_;
}
G_IMPLEMENT_META(ScriptManager, CLSystemViewManager, &g_hGrowscriptModule)

namespace
{
const char kScriptReportFile[] = "lobject.rep";
/// A string table's growth step: 0 grows it by half its size.
constexpr long kScriptTableGrowth = 0;

bool ScriptNamesObjectAndEnd(const std::string& text)
{
    std::string upper(text);
    // The cast to unsigned char is required: toupper is undefined for negative values, which a
    // plain char above 127 can have.
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // Both words are looked for as substrings and in either order, so "Render object" qualifies
    // too: its "RENDER" contains "END".
    return upper.find("OBJECT") != std::string::npos && upper.find("END") != std::string::npos;
}
} // namespace

// ---- grammar -------------------------------------------------------------------------------

ScriptGrammar::ScriptGrammar()
{
    Grammar::CollectTerminalsFor(this);
}

ScriptGrammar::ScriptGrammar(bool collect)
{
    // With `collect` false this constructor gathers no commands.
    if (collect)
        Grammar::CollectTerminalsFor(this);
}

ScriptGrammar::ScriptGrammar(Grammar* parent) : Grammar(parent) {}

Grammar* ScriptGrammar::makeNew(Grammar* owner)
{
    // The child goes through the parent constructor and skips the collecting, unlike the overload
    // without an owner, which builds a complete grammar of its own.
    return new ScriptGrammar(owner);
}

Grammar* ScriptGrammar::makeNew()
{
    return new ScriptGrammar;
}

// ---- functions -----------------------------------------------------------------------------

ScriptTranslator* ScriptFunction::get_translator() const
{
    // Null when the function has no grammar or the grammar runs under another kind of translator;
    // callers have to test for it.
    return grammar ? g_cast<ScriptTranslator>(grammar->translator) : nullptr;
}

const GString* ScriptFunction::string_argument(long index) const
{
    ScriptTranslator* translator = get_translator();
    // An index past the last argument gives null, so a function can probe for optional arguments.
    if (!translator || !arguments || index >= arguments->getCount())
        return nullptr;
    return translator->string_at(arguments->valueAt(index));
}

// ---- target --------------------------------------------------------------------------------

bool ScriptLSystemTarget::build_from(const CString& text, Symbol* start, GStringSuite* strings)
{
    // The depth is tested before this run adds its own level, which the NestingLevel object holds
    // until build_from returns. A refused run leaves the previous output untouched.
    if (refused_as_too_deep())
        return false;
    NestingLevel level;
    GWaitCursor wait;
    GTools::ResetInterrupt();
    output.reset();

    auto* grammar = new ScriptGrammar;
    // The two are tied together before parsing, since functions may ask for the translator while
    // their arguments are being read.
    grammar->translator = new ScriptTranslator(grammar, component);
    LParser parser(GString(text.str()), grammar);
    // A table of the run's own grows by halves, so that a run that reads
    // many lines does not copy it at every tenth.
    std::unique_ptr<GStringSuite> ownStrings;
    if (!strings)
        ownStrings = std::make_unique<GStringSuite>(kScriptTableGrowth);
    parser.setGStringTable(strings ? strings : ownStrings.get());
    // The functions' arities may depend on string arguments.
    grammar->translator->strings = parser.strings;
    if (!parser.parse())
    {
        // The error details are copied out before freeOnFailure, while the parser's state is still
        // intact. `start` has not been touched at this point.
        error_position = parser.error_position;
        error_line = parser.error_line;
        error_token = parser.error_token;
        error_message = parser.get_error_message().c_str();
        error_place = parser.error_place.length()
                          ? GObjectPlace(Scaner::makeFromString(parser.error_place))
                          : parser.place;
        parser.freeOnFailure();
        return false;
    }
    // Ownership is taken only after a successful parse; on the failure path above, the clean-up is
    // left to the parser.
    std::unique_ptr<Grammar> owned(grammar);
    std::unique_ptr<ScriptTranslator> translator(
        static_cast<ScriptTranslator*>(grammar->translator));
    translator->strings = parser.strings;
    // `start` carries values both ways: those with matching names enter the grammar before the
    // derivation, and the results return to it afterwards.
    if (start)
        grammar->copySameNameValuesFrom(start);
    grammar->Report(kScriptReportFile);
    grammar->derive();
    if (start)
        start->copySameNameValuesFrom(grammar);
    // The results must be fetched while the translator lives; it is destroyed a few steps below.
    resident = translator->resident;
    output = translator->get_output_object();
    // The table goes before the translator that names it.
    translator->strings = nullptr;
    parser.freeGStringTable();
    ownStrings.reset();
    // The grammar outlives the translator by one step, so its pointer is cleared first and cannot
    // dangle while the grammar is destroyed.
    grammar->translator = nullptr;
    translator.reset();
    owned.reset();
    return true;
}

GStreamable* ScriptLSystemTarget::make_object_to_store(const CString& text)
{
    // The cast through G3D_Object settles which base part of the component the returned pointer
    // addresses.
    return static_cast<G3D_Object*>(new LScriptComponent(GString(text.str())));
}

CLSystemViewManager* ScriptLSystemTarget::make_view_manager()
{
    return new ScriptManager;
}

// ---- view manager --------------------------------------------------------------------------

LSystemComponent* ScriptManager::make_dragged_object(const CString& text)
{
    // Text that does not look like a script goes to the base class, which makes the raw source
    // object.
    if (!ScriptNamesObjectAndEnd(text.str()))
        return CLSystemViewManager::make_dragged_object(text);
    return static_cast<LObject*>(new LScriptComponent(GString(text.str())));
}
