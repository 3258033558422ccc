// FILE, WRITELN, READLN, READ and READBYTE: text and byte files a script
// opens, held by stream-handle objects that the run closes at its end.
#include "plugins/Growscript/ScriptCommands.h"

#include "base/GFile.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "plugins/Grammarcore/Scanning.h"

#include <cstring>
#include <memory>

namespace
{
enum ScriptFileMode
{
    kFileRead = 0,
    kFileAskReplace = 1,
    kFileReplace = 2,
};
const char kFileLineSeparators[] = "\n\r";
const char kFileTokenSeparators[] = "\n\r\t";
const uint8_t kFileLineFeed = 10;
/// What the reading functions answer.
const float kFileNoStream = -1;
const float kFileNotGood = -2;
const float kFileBadSeparators = -3;
const float kFileNoToken = -1024;
} // namespace

class ofstreamHandle : public GObject
{
public:
    ofstreamHandle() = default;
    explicit ofstreamHandle(ofpstream* stream) : stream(stream) {}
    ~ofstreamHandle() override { delete stream; }
    ofstreamHandle(const ofstreamHandle&) = delete;
    ofstreamHandle& operator=(const ofstreamHandle&) = delete;
    ofpstream* stream = nullptr;
    G_DECLARE_META()
};

class ifstreamHandle : public GObject
{
public:
    ifstreamHandle() = default;
    explicit ifstreamHandle(ifpstream* stream) : stream(stream) {}
    ~ifstreamHandle() override { delete stream; }
    ifstreamHandle(const ifstreamHandle&) = delete;
    ifstreamHandle& operator=(const ifstreamHandle&) = delete;
    ifpstream* stream = nullptr;
    G_DECLARE_META()
};

G_IMPLEMENT_RTTI(ofstreamHandle, GObject)
const GMetaClass ofstreamHandle::gMetaClass_(&g_hGrowscriptModule, ofstreamHandle::gTypeInfo_,
                                             "ScriptTerminals::ofstreamHandle",
                                             &GDefaultBuilder<ofstreamHandle>,
                                             &GDefaultDestroyer<ofstreamHandle>,
                                             &GObject::gMetaClass_);
const GMetaClass* ofstreamHandle::getMetaClass() const
{
    return &gMetaClass_;
}
G_IMPLEMENT_RTTI(ifstreamHandle, GObject)
const GMetaClass ifstreamHandle::gMetaClass_(&g_hGrowscriptModule, ifstreamHandle::gTypeInfo_,
                                             "ScriptTerminals::ifstreamHandle",
                                             &GDefaultBuilder<ifstreamHandle>,
                                             &GDefaultDestroyer<ifstreamHandle>,
                                             &GObject::gMetaClass_);
const GMetaClass* ifstreamHandle::getMetaClass() const
{
    return &gMetaClass_;
}

// ---- FILE ----------------------------------------------------------------------------------

class NewFileFunction : public ScriptFunction
{
public:
    NewFileFunction() { arity = 3; }
    float value() override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(NewFileFunction, "FILE")

float NewFileFunction::value()
{
    ScriptTranslator* run = ScriptTranslator::Running(get_translator());
    const GString* name = string_argument(0);
    if (!run || !name)
        return -1;
    GFile file(*name);
    if (arguments->valueAt(1) != 0)
        file.redirect();
    GObject* handle = nullptr;
    switch (ScriptTranslator::Whole(arguments->valueAt(2)))
    {
    case kFileRead:
        handle = new ifstreamHandle(new ifpstream(file.c_str(), IO_Read, IO_OpenExisting, 1));
        break;
    case kFileAskReplace:
        if (file.exists() &&
            (run->rendering_running() ||
             MsgBox::message_box(
                 (GString("File \n") + file + "\nalready exists. Ovewrite?").c_str(),
                 kScriptWarningYesNo) != kScriptAnswerYes))
            return -1;
        [[fallthrough]];
    case kFileReplace:
        handle = new ofstreamHandle(new ofpstream(file.c_str(), IO_Write, 3, 0));
        break;
    default:
        return -1;
    }
    const int h = run->get_handle_for(handle);
    run->add_to_garbage(handle);
    return float(h);
}

// ---- WRITELN -------------------------------------------------------------------------------

class WriteLnToFileTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("id", 0);
        newSlot("string", 1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(WriteLnToFileTerminal, "WriteLnToFileTerminal")
const GTerminalRegistrator gScriptWriteLn("WRITELN", &WriteLnToFileTerminal::gMetaClass_,
                                          &ScriptGrammar::gMetaClass_);

void WriteLnToFileTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    auto* handle = g_cast<ofstreamHandle>(
        run ? run->object_at(ScriptTranslator::Whole(symbol->valueAt(0))) : nullptr);
    const GString* text = run ? run->string_at(symbol->valueAt(1)) : nullptr;
    if (!handle || !handle->stream || !text)
        return;
    for (char c : text->str())
        handle->stream->writeByte(uint8_t(c));
    handle->stream->writeByte(kFileLineFeed);
}

// ---- READLN, READ --------------------------------------------------------------------------

class ReadLnFromFileFunction : public ScriptFunction
{
public:
    ReadLnFromFileFunction() { arity = 1; }
    float value() override;
    /// The bytes that end a token; false when they cannot be made.
    virtual bool token_separators(std::string& separators);
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(ReadLnFromFileFunction, "READLN")

class ReadFromFileFunction : public ReadLnFromFileFunction
{
public:
    ReadFromFileFunction() { arity = 2; }
    bool token_separators(std::string& separators) override;
    G_DECLARE_META()
};
G_IMPLEMENT_RTTI(ReadFromFileFunction, ReadLnFromFileFunction)
const GMetaClass ReadFromFileFunction::gMetaClass_(&g_hGrowscriptModule,
                                                   ReadFromFileFunction::gTypeInfo_,
                                                   "LSysFunction::READ",
                                                   &GDefaultBuilder<ReadFromFileFunction>,
                                                   &GDefaultDestroyer<ReadFromFileFunction>,
                                                   &AppSpecificFunction::gMetaClass_);
const GMetaClass* ReadFromFileFunction::getMetaClass() const
{
    return &gMetaClass_;
}

namespace
{
/// The input stream of a handle argument, or null.
ifpstream* ScriptInputOf(ScriptTranslator* run, RealSuite* arguments)
{
    if (!run || !arguments || arguments->getCount() < 1)
        return nullptr;
    auto* handle =
        g_cast<ifstreamHandle>(run->object_at(ScriptTranslator::Whole(arguments->valueAt(0))));
    return handle ? handle->stream : nullptr;
}

/// A byte 0 counts as a separator, as the end of a zero-terminated set.
bool ScriptIsSeparator(const std::string& separators, uint8_t c)
{
    return c == 0 || separators.find(char(c)) != std::string::npos;
}
} // namespace

bool ReadLnFromFileFunction::token_separators(std::string& separators)
{
    separators = kFileLineSeparators;
    return true;
}

bool ReadFromFileFunction::token_separators(std::string& separators)
{
    const GString* extra = string_argument(1);
    if (!extra)
        return false;
    separators = std::string(kFileTokenSeparators) + extra->str();
    return true;
}

float ReadLnFromFileFunction::value()
{
    ScriptTranslator* run = ScriptTranslator::Running(get_translator());
    ifpstream* in = ScriptInputOf(run, arguments);
    if (!in)
        return kFileNoStream;
    if (!in->good())
        return kFileNotGood;
    std::string separators;
    if (!token_separators(separators))
        return kFileBadSeparators;
    uint8_t c = kFileLineFeed;
    while (!in->eof() && ScriptIsSeparator(separators, c))
        c = in->readByte();
    if (in->eof())
        return kFileNoToken;
    std::string token(1, char(c));
    for (;;)
    {
        c = in->readByte();
        if (in->eof() || ScriptIsSeparator(separators, c))
            break;
        token += char(c);
    }
    return float(run->add_string(GString(token)));
}

// ---- READBYTE ------------------------------------------------------------------------------

class ReadByteFromFileFunction : public ScriptFunction
{
public:
    ReadByteFromFileFunction() { arity = 1; }
    float value() override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(ReadByteFromFileFunction, "READBYTE")

float ReadByteFromFileFunction::value()
{
    ScriptTranslator* run = ScriptTranslator::Running(get_translator());
    ifpstream* in = ScriptInputOf(run, arguments);
    if (!in)
        return kFileNoStream;
    if (!in->good())
        return kFileNotGood;
    return float(in->readByte());
}
