// lsysrun: parses an L-system source file with the trace grammar and prints
// what its derivation does, one line per command ("%.9g" values), "[" and
// "]" per branch and "NAME <object>" at the end. A source that does not
// parse prints its message and exits with 1; a derivation that passes its
// budget of modules or depth (the program's settings, as plants have it,
// or the numbers given)
// prints what it did, says why it stopped on standard error and exits with 1.
//
//   lsysrun [--max-depth N] [--module-budget N] [--depth-budget N] file.l
#include "plugins/Grammarcore/tools/TraceGrammar.h"

#include "base/GObjectPlace.h"
#include "gui/RegistryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
int Usage()
{
    std::fprintf(stderr,
                 "usage: lsysrun [--max-depth N] [--module-budget N] [--depth-budget N] file.l\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    // The program's own settings: the budget of its plants.
    RegistryManager::get().Initialize("Velmark", "Morvane 4");
    TraceOptions options;
    options.derivation = Grammar::SettingsBudget();
    const char* file = nullptr;
    const struct
    {
        const char* option;
        long* value;
    } numbers[] = {{"--max-depth", &options.max_depth},
                   {"--module-budget", &options.derivation.modules},
                   {"--depth-budget", &options.derivation.depth}};
    for (int i = 1; i < argc; ++i)
    {
        long* number = nullptr;
        for (const auto& n : numbers)
            if (std::strcmp(argv[i], n.option) == 0 && i + 1 < argc)
                number = n.value;
        if (number)
        {
            char* end = nullptr;
            *number = std::strtol(argv[++i], &end, 10);
            if (!end || *end || *number < 0)
                return Usage();
        }
        else if (!file && argv[i][0] != '-')
            file = argv[i];
        else
            return Usage();
    }
    if (!file)
        return Usage();
    TestCommands commands;
    const TraceRun run = RunTraceSource(GObjectPlace(file, 1), options);
    if (!run.parsed)
    {
        std::printf("%s\n", run.message.c_str());
        return 1;
    }
    std::fputs(run.output().c_str(), stdout);
    if (!run.stopped.empty())
    {
        std::fprintf(stderr, "lsysrun: %s\n", run.stopped.c_str());
        return 1;
    }
    return 0;
}
