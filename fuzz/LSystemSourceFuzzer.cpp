// Fuzz target of L-system sources: the bytes are a source text and, as an
// object record (its CRC made right first), an L-object whose source is
// parsed in turn. A refused source must have its message; an accepted one
// is derived through the trace commands under a small per-rule limit, the
// expansion cap and budgets of commands and steps, through the compiled
// rules and again walking its items, which must give the same trace. An
// L-object read is written again and must read back with the same source.
#include "base/Check.h"
#include "base/GObject.h"
#include "fuzz/FuzzSupport.h"
#include "math/Math.h"
#include "plugins/Grammarcore/LSystemItems.h"
#include "plugins/Grammarcore/tools/TraceGrammar.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
const long kFuzzRuleDepth = 6;
const long kFuzzCommandBudget = 20000;
const long kFuzzStepBudget = 200000;
/// Both derivations draw the same random numbers.
const long kFuzzSeed = 12345;

/// Ancestors and imports read the files they name, which the fuzzer must
/// not choose (a device would never end).
bool NamesOtherSources(std::string text)
{
    if (text.find("IMPORT") != std::string::npos)
        return true;
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text.find("INHERITS") != std::string::npos ||
           text.find("ANCESTORS") != std::string::npos;
}

void RunSource(const std::string& text)
{
    if (NamesOtherSources(text))
        return;
    TraceOptions options;
    options.max_depth = kFuzzRuleDepth;
    options.budget = kFuzzCommandBudget;
    options.steps = kFuzzStepBudget;
    Math::SetRand(kFuzzSeed);
    const TraceRun run = RunTraceSource(GString(text), options);
    MRV_CHECK(run.parsed || !run.message.empty());
    if (!run.parsed)
        return;
    options.interpret = true;
    Math::SetRand(kFuzzSeed);
    const TraceRun walked = RunTraceSource(GString(text), options);
    MRV_CHECK(walked.lines == run.lines);
    MRV_CHECK_EQ(walked.stopped, run.stopped);
    MRV_CHECK_EQ(walked.budget_spent, run.budget_spent);
}

bool IsSource(const GStreamable& read)
{
    return g_cast<RawLSource>(const_cast<GStreamable*>(&read)) != nullptr;
}

bool SameSource(const GStreamable& read, const GStreamable& back)
{
    auto* a = g_cast<RawLSource>(const_cast<GStreamable*>(&read));
    auto* b = g_cast<RawLSource>(const_cast<GStreamable*>(&back));
    return a && b && a->get_string() == b->get_string();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TestCommands commands;
    RunSource(std::string(reinterpret_cast<const char*>(data), size));
    if (GStreamable* object = fuzz::ReadResealedObject(data, size))
    {
        if (auto* source = g_cast<RawLSource>(object))
            RunSource(source->get_string().str());
        GStreamable::destroy(object);
    }
    fuzz::CheckObjectRewrite(data, size, &IsSource, &SameSource);
    return 0;
}
