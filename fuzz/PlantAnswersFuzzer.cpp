// Fuzz target of what the plant scripts' process sends: the bytes are the
// answers of a child (fuzz/programs/PlantAnswersChild.cpp) to a compile,
// read by the application's side of the engine as it reads its own
// child's: frames, progress, refusals, frames past the memory limit, the
// compiled plant with its parameters. Whatever the bytes, the engine takes
// the plant or records an error with nothing compiled.
#include "base/Check.h"
#include "fuzz/FuzzSupport.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"

#include "platform/fileapi.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
/// A script's time: an answer that never comes costs this and half a
/// second.
constexpr double kSeconds = 0.05;
constexpr std::size_t kBytes = std::size_t(16) << 20;

const std::string& AnswersFile()
{
    static const std::string path = []
    {
        const std::string file = fuzz::ScratchFolder() + "/answers";
        SetEnvironmentVariableA("MRV_PLANT_ANSWERS", file.c_str());
        return file;
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteWholeFile(AnswersFile(), data, size);
    PlantEngine& engine = PlantEngine::instance();
    engine.runScriptsApart(MRV_PLANT_ANSWERS_CHILD);
    engine.clear();
    engine.setLimits(kSeconds, kBytes);
    const std::string script = "model = None\n";
    engine.setScript(script.data(), unsigned(script.size()));
    if (engine.compile("plant"))
        MRV_CHECK(engine.state() >= PlantEngine::State_Compiled);
    else
        MRV_CHECK(engine.state() == PlantEngine::State_None);
    // The next input meets a child of its own.
    engine.runScriptsApart(std::string());
    return 0;
}
