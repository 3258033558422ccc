// lsysrun: parses an L-system source file with the trace grammar and prints
// what its derivation does, one line per command ("%.9g" values), "[" and
// "]" per branch and "NAME <object>" at the end. A source that does not
// parse prints its message and exits with 1.
//
//   lsysrun [--max-depth N] file.l
#include "plugins/Grammarcore/tools/TraceGrammar.h"

#include "base/GObjectPlace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: lsysrun [--max-depth N] file.l\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    TraceOptions options;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--max-depth") == 0 && i + 1 < argc)
        {
            char* end = nullptr;
            options.max_depth = std::strtol(argv[++i], &end, 10);
            if (!end || *end || options.max_depth < 0)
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
    return 0;
}
