// The plug-ins' verdict file: whatever it holds, reading it ends, keeps
// exactly the lines a line-by-line reading with string streams keeps (six
// fields split at tabs, an empty last one no field, a missing text empty,
// numbers and a verdict of 0 or 1), and answers for a file that cannot be
// read without a trial.
#include "base/Check.h"
#include "fuzz/FuzzSupport.h"

#include "gui/application/PluginVerdicts.h"

#include <sstream>
#include <string>
#include <vector>

namespace
{
/// The lines a reading by getline keeps.
size_t KeptByStreams(const std::string& text)
{
    size_t kept = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.size() == 5)
            fields.emplace_back();
        if (fields.size() != 6 || (fields[4] != "0" && fields[4] != "1"))
            continue;
        try
        {
            (void)std::stoull(fields[1]);
            (void)std::stoll(fields[2]);
            (void)std::stoul(fields[3]);
        }
        catch (const std::exception&)
        {
            continue;
        }
        ++kept;
    }
    return kept;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::ScratchFolder() + "/plugins.verdicts";
    fuzz::WriteWholeFile(path, data, size);
    PluginVerdicts verdicts(path);
    MRV_CHECK_EQ(verdicts.kept(),
                 KeptByStreams(std::string(reinterpret_cast<const char*>(data), size)));
    // A file that is not there is answered without a child process.
    const PluginVerdicts::Verdict missing = verdicts.of(fuzz::ScratchFolder() + "/no-such.mxm");
    MRV_CHECK(!missing.loads);
    MRV_CHECK_EQ(verdicts.trials(), 0);
    return 0;
}
