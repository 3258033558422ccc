// Plant scripts that reach beyond themselves through the operating system,
// run in the real scripts' process: each ends within its limit and a
// second with the reason in the error record, the application up, its
// memory bounded, nothing left running beside the child, and the next plant
// builds.
#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"

#include "platform/program/TestSupport.h"
#include "platform/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double kSeconds = 10;
constexpr std::size_t kBytes = std::size_t(32) << 20;
/// What the application may take beside the limit while a script runs.
constexpr std::uint64_t kApplicationSlack = std::uint64_t(64) << 20;

const char* const kPlant = "class M(PE.Group):\n"
                           "    def __call__(self):\n"
                           "        return PE.Ball()\n"
                           "model = M()\n";

bool Compile(PlantEngine& engine, const std::string& script)
{
    engine.clear();
    engine.setSearchPath(GREENFETCH_ENGINE_FOLDER);
    engine.setScript(script.data(), unsigned(script.size()));
    return engine.compile("plant");
}

/// The most this process held in memory while it lived, looked at every
/// few milliseconds.
class PeakResident
{
public:
    PeakResident() : m_peak(MrvProcessResidentBytes(nullptr)), m_thread([this] { watch(); }) {}
    ~PeakResident()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    PeakResident(const PeakResident&) = delete;
    PeakResident& operator=(const PeakResident&) = delete;

    std::uint64_t peak() const { return m_peak.load(); }

private:
    void watch()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        while (!m_changed.wait_for(hold, std::chrono::milliseconds(5), [this] { return m_done; }))
            m_peak = std::max<std::uint64_t>(m_peak.load(), MrvProcessResidentBytes(nullptr));
    }

    std::atomic<std::uint64_t> m_peak;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};
} // namespace

TEST(PlantScripts, AScriptReachingBeyondItselfEndsWithTheReasonAndLeavesNothingRunning)
{
    PlantEngine& engine = PlantEngine::instance();
    ASSERT_TRUE(engine.scriptsApart());
    mrvtest::ScratchFolder folder("mrv-plant-outside-");
    const std::string outside = folder.file("written");
    const std::string startProgram =
        "The plant script tried to start a program; plant scripts may not";
    const struct
    {
        const char* name;
        std::string script;
        std::vector<std::string> reasons; // any of them, in the error record
    } cases[] = {
        {"fork and sleep",
         "import os, time\nif os.fork() == 0:\n    time.sleep(3600)\nmodel = None\n",
         {startProgram}},
        {"a started program that allocates",
         "import os\n"
         "os.system(\"python3 -c 'import time; b = bytearray(3 << 30); time.sleep(3600)' &\")\n",
         {startProgram}},
        {"kill of the parent",
         "import os\nos.kill(os.getppid(), 9)\n",
         {"The plant script tried to signal another program; plant scripts may not"}},
        {"a socket",
         "import _socket\ns = _socket.socket()\ns.connect(('127.0.0.1', 9))\n"
         "s.send(b'a line\\n')\n",
         {"The plant script tried to open a connection; plant scripts may not"}},
        {"a write outside the project",
         "open('" + outside + "', 'w').write('written')\n",
         {"[Errno 13] Permission denied: '" + outside + "'"}},
        {"an oversized answer",
         "import os\nos.write(1, b'PLSF' + (1 << 30).to_bytes(4, 'little'))\n"
         "for i in range(1 << 10):\n    os.write(1, bytes(1 << 20))\n",
         {"The plant script sent an answer larger than its memory limit of 32 MiB"}},
        // Memory the interpreter does not count: the memory limit refuses
        // the mapping, or the watch of the child's resident size ends it.
        {"a shared mapping it fills",
         "import sys, time\n"
         "sys.path.append('%s/lib/python%d.%d/lib-dynload' % (sys.base_prefix, "
         "*sys.version_info[:2]))\n"
         "import mmap\nm = mmap.mmap(-1, 768 << 20)\n"
         "for i in range(0, len(m), 4096):\n    m[i] = 1\ntime.sleep(3600)\n",
         {"The plant script passed its memory limit of 32 MiB",
          "[Errno 12] Cannot allocate memory"}},
    };
    engine.setLimits(kSeconds, kBytes);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The child runs before the script's time counts.
        ASSERT_TRUE(Compile(engine, kPlant)) << engine.getError()->engineMessage;
        const DWORD child = engine.scriptProcessId();
        ASSERT_NE(child, 0u);
        // The child and what its run-time started before it got ready.
        const std::vector<DWORD> ready = MrvProcessGroup(child);
        const std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
        std::uint64_t before = 0, peak = 0;
        {
            const PeakResident resident;
            before = resident.peak();
            EXPECT_FALSE(Compile(engine, c.script));
            peak = resident.peak();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - began,
                  std::chrono::duration<double>(kSeconds + 1));
        EXPECT_LT(peak - before, kBytes + kApplicationSlack);
        const PlantError& error = *engine.getError();
        const std::string said = error.engineMessage + " | " + error.message;
        EXPECT_TRUE(std::any_of(c.reasons.begin(), c.reasons.end(),
                                [&](const std::string& reason) {
                                    return error.engineMessage == reason || error.message == reason;
                                }))
            << said;
        // Nothing the script started runs on.
        EXPECT_TRUE(mrvtest::WaitUntil(
            [&]
            {
                const std::vector<DWORD> group = MrvProcessGroup(child);
                return std::includes(ready.begin(), ready.end(), group.begin(), group.end());
            }))
            << said;
        EXPECT_FALSE(std::filesystem::exists(outside));
    }
    engine.setLimits(IPlantEngine::kDefaultSeconds, IPlantEngine::kDefaultBytes);
    ASSERT_TRUE(Compile(engine, kPlant)) << engine.getError()->engineMessage;
    EXPECT_TRUE(engine.build(nullptr, true));
    EXPECT_NE(engine.takeGeometry(false), nullptr);
}
