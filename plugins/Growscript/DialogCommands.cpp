// YESNO, FILEBOX, DELETE_STRING, INFOLINE, CHECKESC and STR2FLOAT: questions
// and file dialogs, the information line, the Escape key and the strings
// of a run.
#include "plugins/Growscript/ScriptCommands.h"

#include "base/GFile.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "plugins/Grammarcore/Scanning.h"
#include "plugins/lsystem/LSystemFunctions.h"

#include <memory>
#include <string>

namespace
{
/// The information line shows at most this many characters.
constexpr size_t kInfoLineLength = 1023;
} // namespace

// ---- YESNO ---------------------------------------------------------------------------------

class YesNoBoxFunction : public ScriptFunction
{
public:
    YesNoBoxFunction() { arity = 1; }
    float value() override
    {
        ScriptTranslator* run = ScriptTranslator::Asking(get_translator());
        const GString* question = run ? string_argument(0) : nullptr;
        if (!question)
            return -1;
        const std::string text = MsgBoxTerminal::LineBreaks(question->str());
        return MsgBox::message_box(text.c_str(), kScriptWarningYesNo) == kScriptAnswerYes ? 1.0f
                                                                                          : 0.0f;
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(YesNoBoxFunction, "YESNO")

// ---- FILEBOX -------------------------------------------------------------------------------

class FileBoxFunction : public ScriptFunction
{
public:
    FileBoxFunction() { arity = 3; }
    float value() override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(FileBoxFunction, "FILEBOX")

float FileBoxFunction::value()
{
    ScriptTranslator* run = ScriptTranslator::Asking(get_translator());
    const GString* title = run ? string_argument(0) : nullptr;
    const GString* filter = title ? string_argument(1) : nullptr;
    if (!filter || arguments->getCount() < 3)
        return -1;
    const bool save = arguments->valueAt(2) != 0;
    GFile chosen;
    const unsigned long kFileBoxChosen = 1;
    if (MsgBox::FileBox(filter->c_str(), title->c_str(), chosen, save ? 1 : 0) != kFileBoxChosen)
        return -1;
    // The chosen path is a string of the run like any other.
    const long known = run->strings->indexOf(chosen.c_str());
    return float(known >= 0 ? known : run->strings->insert(new GString(chosen.c_str())));
}

// ---- DELETE_STRING -------------------------------------------------------------------------

class DeleteStringTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("string", -1);
    }
    /// The entry is emptied; the other strings keep their positions.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        ScriptTranslator* run = ScriptTranslator::Running(translator);
        const long position = run ? ScriptTranslator::Whole(symbol->valueAt(0)) : -1;
        if (run && run->strings->indexValid(position))
            run->strings->emptyAt(position);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(DeleteStringTerminal, "DeleteString")
const GTerminalRegistrator gScriptDeleteString("DELETE_STRING", &DeleteStringTerminal::gMetaClass_,
                                               &ScriptGrammar::gMetaClass_);

// ---- INFOLINE ------------------------------------------------------------------------------

class PutInfoTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("text", 0);
    }
    /// The text literally: "%" sequences are not expanded.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        // The information line is the main window's.
        if (auto* any = ScriptTranslator::Running(translator);
            any && any->refused_while_drawing("INFOLINE"))
            return;
        ScriptTranslator* run = ScriptTranslator::Asking(translator);
        const GString* text = run ? run->string_at(symbol->valueAt(0)) : nullptr;
        if (text)
            MsgBox::put_information("%s", text->str().substr(0, kInfoLineLength).c_str());
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(PutInfoTerminal, "PutInfo")
const GTerminalRegistrator gScriptInfoLine("INFOLINE", &PutInfoTerminal::gMetaClass_,
                                           &ScriptGrammar::gMetaClass_);

// ---- CHECKESC ------------------------------------------------------------------------------

class CheckEscTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("pressed", 0);
    }
    /// Needs no script translator; the interruption stays noted.
    void pumpThrough(Symbol* symbol, LSystemTranslator*) override
    {
        symbol->changeSlotValue(0, GTools::InterruptedByKey() ? 1.0f : 0.0f);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(CheckEscTerminal, "CheckEsc")
const GTerminalRegistrator gScriptCheckEsc("CHECKESC", &CheckEscTerminal::gMetaClass_,
                                           &ScriptGrammar::gMetaClass_);

// ---- STR2FLOAT -----------------------------------------------------------------------------

class String2FloatFunction : public ScriptFunction
{
public:
    String2FloatFunction() { arity = 1; }
    /// The language's number reader, a leading minus read as a sign.
    float value() override
    {
        ScriptTranslator* run = ScriptTranslator::Running(get_translator());
        const GString* text = run ? string_argument(0) : nullptr;
        if (!text)
            return -1;
        std::string copy = text->str();
        float sign = 1;
        if (!copy.empty() && copy[0] == '-')
        {
            sign = -1;
            copy[0] = '0';
        }
        return sign * Scaner::make_float(GString(copy));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(String2FloatFunction, "STR2FLOAT")
