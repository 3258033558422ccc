// The plant scripts' own process. A plant script runs in Python until it
// returns, and no check of Python's reaches into one long C-level call
// (time.sleep, a huge power), so the engine of a program with windows runs
// no script itself: its child program (plantscripts, in the program
// folder) holds the interpreter and the engine's Python half, and is ended
// by the operating system when a script passes its time limit. What
// crosses between the two are the engine's own calls: the plant as its
// plant record, the limits and the search path; the build's progress and
// its cancellation; the answers (state, error record, bound parameters,
// geometry). The script's calls into the engine (the PE module, curves,
// parts) stay inside the child.
//
// The child is confined (platform/sandbox.h): it runs in a process group
// of its own, which the application ends whole at a limit and rids of any
// other member after each request; its memory is bounded and watched; once
// its interpreter has started, a script that starts a program, signals or
// traces another process or opens a socket ends it with the reason, its
// opens for writing fail, and where the kernel offers it only the engine
// folder, the interpreter's installation and the loaded libraries can be
// read.
//
// A frame is the mark "PLSF", a 32-bit length and that many bytes: a
// request's code and its arguments, or an answer's. The application reads
// no frame longer than the request's memory limit.
#pragma once

#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"

#include "platform/windef.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ipstream;
class opstream;

namespace plantscripts
{
/// The engine's calls that cross to the child; each begins with its code
/// and the limits (seconds as a double, bytes in 64 bits).
enum Request : uint8_t
{
    Compile = 1,      ///< file name, search path, the plant record
    Build = 2,        ///< with the skeleton, cancelled before it began
    ParamChanged = 3, ///< the parameter's place in the tree, its payload
    Invalidate = 4,
    Clear = 5,
    TakeGeometry = 6, ///< whether the geometry is taken
    Seeds = 7,        ///< generation seed, variation seed, range
    Cancel = 8,       ///< the build under way stops (no answer)
};

/// The child's frames: that it is ready (its interpreter started), the
/// answer to a request, and a build's progress.
enum Answer : uint8_t
{
    Done = 1,
    Begin = 2,
    Progress = 3, ///< done, total, text
    Stop = 4,
    Ready = 5,
    Refused = 6, ///< a call the script may not make ended the child: why
};

/// The frame mark.
constexpr uint32_t kFrameMark = 0x46534C50;
/// A frame's bytes may not pass this.
constexpr uint32_t kLargestFrame = 1u << 30;
/// The child ends itself this long after a script's limit when the
/// application has not ended it by then (the application is gone, say).
constexpr std::chrono::seconds kChildOwnGrace{2};
/// A child has this long to start and be ready (a loaded machine, a
/// sanitised build); a script's limit counts from then.
constexpr std::chrono::seconds kReadyBound{120};

/// What the answers to a compile, a build and an edit begin with: whether
/// the call succeeded, the engine's state, whether it holds a model, and
/// its error record.
struct Outcome
{
    bool ok = false;
    int32_t state = 0;
    bool model = false;
    PlantError error;
};
void PutOutcome(opstream& out, const Outcome& outcome);
Outcome GetOutcome(ipstream& in);

void PutString(opstream& out, const std::string& text);
std::string GetString(ipstream& in);
void PutError(opstream& out, const PlantError& error);
PlantError GetError(ipstream& in);
/// The frame of a payload.
std::string Frame(const char* payload, size_t length);

/// The application's side: the child program, started when first needed,
/// and the frames it sends.
class ScriptProcess
{
public:
    explicit ScriptProcess(std::string program);
    /// Closes the child's input (it ends) and waits a bounded time for it.
    ~ScriptProcess();
    ScriptProcess(const ScriptProcess&) = delete;
    ScriptProcess& operator=(const ScriptProcess&) = delete;

    const std::string& program() const { return m_program; }
    bool running() const { return m_process != nullptr; }
    /// The child's process id while it runs, else 0.
    DWORD processId() const { return m_processId; }
    /// Starts the child unless it runs and waits until it is ready; false,
    /// with the reason, when it cannot be started or does not get ready.
    bool start(std::string& why);
    /// A request under the memory limit `bytes` begins: the child may
    /// take that much more, the frames it sends are refused past it, and
    /// its resident size is watched from here.
    void beginRequest(std::uint64_t bytes);
    /// Whether the child holds more than the request's limit beyond what
    /// it held when the request began (and its run-time's margin).
    bool pastMemory();
    /// The request has been answered: any other process of the child's
    /// group is ended (but its run-time's own, started before it got
    /// ready).
    void endRequest();
    /// Sends one frame; false when the child is gone.
    bool send(const std::string& payload);
    enum Received
    {
        Got,
        TimedOut,
        Ended,
        Oversized, ///< it sent a frame longer than the request's limit
    };
    /// The next frame the child sent, waiting until `until` at most.
    Received receive(std::string& payload, std::chrono::steady_clock::time_point until);
    /// Ends the child and every process of its group at once (its script
    /// with it) and forgets it.
    void kill();

private:
    void readFrames();
    void forget();

    std::string m_program;
    HANDLE m_process = nullptr;
    DWORD m_processId = 0;
    HANDLE m_toChild = nullptr;
    HANDLE m_fromChild = nullptr;
    std::vector<DWORD> m_spared; // its group's members when it got ready
    std::uint64_t m_bytes = 0;
    std::uint64_t m_residentStart = 0;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::condition_variable m_taken;
    std::deque<std::string> m_frames;
    std::uint64_t m_answerLimit = kLargestFrame;
    std::uint64_t m_queued = 0; // bytes of the frames not yet taken
    bool m_ended = false;
    bool m_oversized = false;
    bool m_stopping = false;
};

/// The child's side: confines the process (the engine folder stays
/// readable), then answers the engine's calls read from `in` on `out`
/// (the standard output, where a refused call's report goes too) until
/// `in` ends; the exit status.
int Serve(std::FILE* in, std::FILE* out, const std::string& engineFolder);
} // namespace plantscripts
