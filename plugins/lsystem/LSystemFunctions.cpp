/*
 * Implements two grammar functions, RUN and SUBSTRING, and the terminal MSGBOX. They exchange text
 * by number: an argument is a position in the translator's string table, and SUBSTRING adds its
 * result there and returns the new position. RUN loads a source from a place, builds it and
 * inserts the output. Since a source may itself call RUN, thread-local state tracks the nesting
 * and which failures were already shown.
 */
#include "plugins/lsystem/LSystemFunctions.h"

#include "plugins/lsystem/LSystemDocTemplate.h"
#include "plugins/lsystem/LSystemModule.h"
#include "plugins/lsystem/LSystemSource.h"
#include "plugins/lsystem/LSystemTarget.h"
#include "plugins/lsystem/LSystemView.h"

#include "base/GObjectPlace.h"
#include "gui/application/ScriptConsent.h"
#include "gui/dialogs/MsgBox.h"
#include "plugins/Grammarcore/Grammar.h"
#include "plugins/Grammarcore/LSystemItems.h"
#include "plugins/Grammarcore/Scanning.h"
#include "plugins/Grammarcore/Translator.h"

#include <memory>
#include <set>
#include <string>

LSYS_IMPLEMENT_FUNCTION(RunLSystemFunction, "RUN", &g_hLsystemModule)
LSYS_IMPLEMENT_FUNCTION(ExtractSubstringFunction, "SUBSTRING", &g_hLsystemModule)
G_IMPLEMENT_RTTI(MsgBoxTerminal, Terminal)
const GMetaClass MsgBoxTerminal::gMetaClass_(&g_hLsystemModule, MsgBoxTerminal::gTypeInfo_,
                                             "WinTerminals::MsgBox",
                                             &GDefaultBuilder<MsgBoxTerminal>,
                                             &GDefaultDestroyer<MsgBoxTerminal>,
                                             &Terminal::gMetaClass_);
const GMetaClass* MsgBoxTerminal::getMetaClass() const
{
    return &gMetaClass_;
}

namespace
{
const GTerminalRegistrator gMsgBoxKeyword("MSGBOX", &MsgBoxTerminal::gMetaClass_,
                                          &Grammar::gMetaClass_);

const char kDefaultSeparators[] = "|";
/// The arity of a call with a count the function does not take: no call
/// has no arguments, so the parser refuses it (-1 would accept any count).
constexpr int kRefusedArity = 0;
/// A warning with an OK button.
const unsigned long kFunctionWarningOk = 0x400;

// What RUN returns to the grammar, as a float. `kRunNoStart` does not stop the run: the source is
// then built with a null start symbol.
enum RunResult
{
    kRunStartFound = 0,
    kRunNoStart = -1,
    kRunNoString = -2,
    kRunNoPlace = -3,
    kRunNoLObject = -4,
    kRunFailed = -5,
};

/// The places whose failure this run of the caller showed already.
struct RunErrorsShown
{
    // Kept only to compare with the next caller and never dereferenced, so they may outlive the
    // objects they point to.
    const LSystemTranslator* run = nullptr;
    const Grammar* grammar = nullptr;
    std::set<std::string> places;
};
thread_local RunErrorsShown tRunErrorsShown;
/// The RUN calls open on this thread: the nested ones belong to the run of
/// the outermost.
thread_local int tRunDepth = 0;

// Counts one RUN call for as long as it lives, so every way out of the function lowers the depth
// again.
class RunDepthLevel
{
public:
    explicit RunDepthLevel(const LSystemTranslator* run)
    {
        RunErrorsShown& shown = tRunErrorsShown;
        const Grammar* grammar = run ? run->grammar : nullptr;
        // Only the outermost call may clear the list, and only for a new translator or grammar.
        // Nested calls have translators of their own and would otherwise wipe it, showing the same
        // failure repeatedly.
        if (tRunDepth++ == 0 && (shown.run != run || shown.grammar != grammar))
        {
            shown.run = run;
            shown.grammar = grammar;
            shown.places.clear();
        }
    }
    ~RunDepthLevel() { --tRunDepth; }
    RunDepthLevel(const RunDepthLevel&) = delete;
    RunDepthLevel& operator=(const RunDepthLevel&) = delete;
};

/// The string of an argument in the table, or null.
const GString* LsysStringArgument(GStringSuite* strings, RealSuite* arguments, long index)
{
    if (!strings || !arguments || index >= arguments->getCount())
        return nullptr;
    // Arguments are real numbers, so the position is truncated to an integer and then checked
    // against the table before use.
    const long position = LSys::Truncate(arguments->valueAt(index));
    return strings->indexValid(position) ? strings->at(position) : nullptr;
}

/// The source window of the place: the open one, else a new one.
CLSystemSource* LsysSourceFor(const GObjectPlace& place)
{
    for (CLSystemSource* source : CLSystemSource::all_lsystem_sources)
        if (source->place == place)
            return source;
    return LSystemDocTemplate::open_editor_for(place);
}

/// Shows a failed build of the place once per place and outermost run.
void ShowRunFailure(const GObjectPlace& place, const LSystemTarget& target)
{
    // `insert` reports false for a place already in the set, so a RUN repeated a hundred times on
    // a broken source shows one message.
    if (!tRunErrorsShown.places.insert(place.get_string().str()).second)
        return;
    CLSystemSource* source = LsysSourceFor(place);
    const GString message = place.get_string() + "\n" + GString(target.error_message.str());
    if (source)
    {
        // The error is copied into the source document first, because the highlighting is given
        // nothing but that document.
        source->error_position = target.error_position;
        source->error_line = target.error_line;
        source->error_token = target.error_token;
        source->error_message = message;
        source->error_place = place;
        CLSystemView::highlight_error_at(source);
    }
    MsgBox::message_box(message.c_str(), MsgBox::ErrorFlags);
}
} // namespace

// ---- RUN -----------------------------------------------------------------------------------

int RunLSystemFunction::get_arity() const
{
    const long n = arguments ? arguments->getCount() : 0;
    // One argument is the place, two add the name of the start symbol.
    return n == 1 || n == 2 ? int(n) : kRefusedArity;
}

float RunLSystemFunction::value()
{
    LSystemTranslator* run = grammar ? grammar->translator : nullptr;
    GStringSuite* strings = run ? run->strings : nullptr;
    float result = kRunNoStart;
    Symbol* start = nullptr;
    // An unknown start name is not an error by itself; `start` stays null and the result stays -1
    // unless something later fails.
    if (const GString* name = LsysStringArgument(strings, arguments, 1))
        if (run->grammar)
            if ((start = run->grammar->get_by_name(*name)) != nullptr)
                result = kRunStartFound;
    const GString* where = LsysStringArgument(strings, arguments, 0);
    if (!where)
        return kRunNoString;
    GObjectPlace place(Scaner::makeFromString(*where));
    if (place.is_empty() || !place.exists())
        return kRunNoPlace;
    // The object read from the place is owned here and freed on return; the text is copied out of
    // it below.
    std::unique_ptr<GObject> read(place.get(false));
    auto* object = g_cast<LObject>(read.get());
    if (!object)
        return kRunNoLObject;
    const GString text = object->get_string();
    // A text read from a place runs only when it is trusted or approved.
    if (!ScriptConsent::Approve(place.get_string(), place.get_string(), text))
        return kRunFailed;
    std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(text));
    if (!target)
        return result;
    // Must exist before the build, which may evaluate further RUN calls, and stay until the
    // failure is shown, since that uses the same list.
    RunDepthLevel level(run);
    if (!target->build_from(CString(text.c_str()), start, strings))
    {
        // A failed build replaces the result about the start symbol, so 0 and -1 are not reported
        // for it.
        result = kRunFailed;
        ShowRunFailure(place, *target);
    }
    CLSystemSource::InsertBuilt(target->output.get());
    target->output.reset();
    return result;
}

// ---- SUBSTRING -----------------------------------------------------------------------------

int ExtractSubstringFunction::get_arity() const
{
    const long n = arguments ? arguments->getCount() : 0;
    return n == 2 || n == 3 ? int(n) : kRefusedArity;
}

// Fields count from 0, and each character of `separators` splits by itself. From "a|b|c" field 1
// is "b"; from "a||c" it is empty, and a number past the last field gives an empty string too.
GString ExtractSubstringFunction::substring(const GString& text, int n, const GString& separators)
{
    int field = 0;
    std::string current;
    for (char c : text.str())
    {
        if (separators.str().find(c) == std::string::npos)
        {
            if (field == n)
                current += c;
            continue;
        }
        // The wanted field has just ended, so the rest of the text need not be scanned.
        if (field == n)
            return GString(current);
        ++field;
    }
    // The last field has no separator after it, so it is returned here: "a|b" ends with `field` at
    // 1.
    return field == n ? GString(current) : GString();
}

float ExtractSubstringFunction::value()
{
    LSystemTranslator* run = grammar ? grammar->translator : nullptr;
    GStringSuite* strings = run ? run->strings : nullptr;
    const GString* text = LsysStringArgument(strings, arguments, 0);
    // A missing field number becomes -1 and is refused together with negative ones.
    const long n =
        arguments && arguments->getCount() > 1 ? LSys::Truncate(arguments->valueAt(1)) : -1;
    if (!text || n < 0)
        return -1;
    const GString* given = LsysStringArgument(strings, arguments, 2);
    const GString field = substring(*text, int(n), given ? *given : GString(kDefaultSeparators));
    // An empty field gives the same -1 as a missing one, so the grammar cannot tell them apart.
    if (field.length() == 0)
        return -1;
    // `run` cannot be null here, since `text` was found in its string table.
    return float(run->add_string(field));
}

// ---- MSGBOX --------------------------------------------------------------------------------

void MsgBoxTerminal::initialize(Grammar* g)
{
    Terminal::initialize(g);
    // This is the slot that `pumpThrough` reads as value 0, so it must remain the first one added
    // here.
    newSlot("text", 0);
}

void MsgBoxTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    // No box appears while rendering is running; the symbol is then passed over silently.
    if (!translator || !translator->strings || translator->rendering_running())
        return;
    const long position = LSys::Truncate(symbol->valueAt(0));
    if (!translator->strings->indexValid(position))
        return;
    const std::string text = LineBreaks(translator->strings->at(position)->str());
    MsgBox::message_box(text.c_str(), kFunctionWarningOk);
}

// Turns the two typed characters backslash and n into a space and a real line break. Both are two
// characters long, so the search can go on at `at + 2`. It works on its own copy, leaving the
// table's string unchanged.
std::string MsgBoxTerminal::LineBreaks(std::string text)
{
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 2))
        text.replace(at, 2, " \n");
    return text;
}
