#include "plugins/Greenfetch/PlantEngine/ScriptProcess.h"

#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"
#include "plugins/Greenfetch/PlantEngine/PlantFile.h"

#include "base/pstream.h"
#include "platform/fileapi.h"
#include "platform/kernel.h"
#include "platform/processes.h"
#include "platform/sandbox.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plantscripts
{
namespace
{
/// How long a child whose input closed gets to end before it is killed.
constexpr DWORD kEndingBound = 10000;
/// The exit status of a child that a refused call ended.
constexpr int kRefusedStatus = 4;

uint32_t ReadWord(const unsigned char* b)
{
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

/// Reads exactly `length` bytes; false when the pipe ends first.
bool ReadAll(HANDLE pipe, char* bytes, size_t length)
{
    while (length > 0)
    {
        DWORD n = 0;
        if (!ReadFile(pipe, bytes, DWORD(std::min<size_t>(length, 1u << 30)), &n, nullptr) ||
            n == 0)
            return false;
        bytes += n;
        length -= n;
    }
    return true;
}
} // namespace

void PutString(opstream& out, const std::string& text)
{
    out.writeDWord(uint32_t(text.size()));
    out.writeBytes(text.data(), text.size());
}

std::string GetString(ipstream& in)
{
    const uint32_t n = in.readDWord();
    in.checkCount(n);
    std::string text(n, '\0');
    if (n)
        in.readBytes(text.data(), n);
    in.check();
    return text;
}

void PutError(opstream& out, const PlantError& e)
{
    for (const std::string* text :
         {&e.type, &e.message, &e.file, &e.text, &e.engineMessage, &e.engineFile})
        PutString(out, *text);
    out << int(e.line) << int(e.offset) << int(e.engineLine);
}

PlantError GetError(ipstream& in)
{
    PlantError e;
    for (std::string* text :
         {&e.type, &e.message, &e.file, &e.text, &e.engineMessage, &e.engineFile})
        *text = GetString(in);
    int line = 0, offset = 0, engineLine = 0;
    in >> line >> offset >> engineLine;
    in.check();
    e.line = line;
    e.offset = offset;
    e.engineLine = engineLine;
    return e;
}

void PutOutcome(opstream& out, const Outcome& o)
{
    out << int(o.ok) << int(o.state) << int(o.model);
    PutError(out, o.error);
}

Outcome GetOutcome(ipstream& in)
{
    Outcome o;
    int ok = 0, state = 0, model = 0;
    in >> ok >> state >> model;
    // A state of no engine: what follows is no answer either.
    if (state < PlantEngine::State_None || state > PlantEngine::State_GeometryRead)
        in.setstate(pstream::failbit);
    o.ok = ok != 0;
    o.state = state;
    o.model = model != 0;
    o.error = GetError(in);
    return o;
}

std::string Frame(const char* payload, size_t length)
{
    std::string frame(8, '\0');
    for (int i = 0; i < 4; ++i)
    {
        frame[size_t(i)] = char((kFrameMark >> (8 * i)) & 0xFF);
        frame[size_t(4 + i)] = char((uint32_t(length) >> (8 * i)) & 0xFF);
    }
    frame.append(payload, length);
    return frame;
}

// ---- the application's side ----

ScriptProcess::ScriptProcess(std::string program) : m_program(std::move(program)) {}

ScriptProcess::~ScriptProcess()
{
    if (!m_process)
        return;
    // Its input closed, the child ends by itself.
    CloseHandle(m_toChild);
    m_toChild = nullptr;
    if (WaitForSingleObject(m_process, kEndingBound) != WAIT_OBJECT_0)
        TerminateProcess(m_process, 1);
    forget();
}

bool ScriptProcess::start(std::string& why)
{
    if (m_process)
        return true;
    HANDLE childIn = nullptr, childOut = nullptr;
    if (!CreatePipe(&childIn, &m_toChild, nullptr, 0) ||
        !CreatePipe(&m_fromChild, &childOut, nullptr, 0))
    {
        why = "no pipe to it";
        for (HANDLE h : {childIn, childOut, m_toChild, m_fromChild})
            if (h)
                CloseHandle(h);
        m_toChild = m_fromChild = nullptr;
        return false;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    PROCESS_INFORMATION process{};
    std::string line = "\"" + m_program + "\"";
    const bool started = CreateProcessA(m_program.c_str(), line.data(), nullptr, nullptr, FALSE,
                                        NORMAL_PRIORITY_CLASS | MRV_OWN_PROCESS_GROUP, nullptr,
                                        nullptr, &startup, &process) != FALSE;
    // The child holds its ends now; with ours closed its end of output is
    // the only writer, so its ending is seen.
    CloseHandle(childIn);
    CloseHandle(childOut);
    if (!started)
    {
        why = m_program + " could not be started";
        CloseHandle(m_toChild);
        CloseHandle(m_fromChild);
        m_toChild = m_fromChild = nullptr;
        return false;
    }
    if (process.hThread)
        CloseHandle(process.hThread);
    m_process = process.hProcess;
    m_processId = process.dwProcessId;
    m_ended = m_oversized = m_stopping = false;
    m_frames.clear();
    m_queued = 0;
    m_answerLimit = kLargestFrame;
    m_reader = std::thread([this] { readFrames(); });
    std::string ready;
    if (receive(ready, std::chrono::steady_clock::now() + kReadyBound) != Got ||
        ready.size() != 1 || uint8_t(ready[0]) != Ready)
    {
        why = m_program + " did not get ready";
        kill();
        return false;
    }
    // What runs beside it now is its run-time's (a sanitiser's symboliser):
    // no script has run yet.
    m_spared = MrvProcessGroup(m_processId);
    return true;
}

void ScriptProcess::beginRequest(std::uint64_t bytes)
{
    if (!m_process)
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_answerLimit = std::min<std::uint64_t>(bytes, kLargestFrame);
    }
    m_taken.notify_all();
    m_bytes = bytes;
    MrvLimitProcessMemory(m_process, bytes);
    m_residentStart = MrvProcessResidentBytes(m_process);
}

bool ScriptProcess::pastMemory()
{
    if (!m_process)
        return false;
    const std::uint64_t resident = MrvProcessResidentBytes(m_process);
    return resident > m_residentStart &&
           resident - m_residentStart > m_bytes + MrvRuntimeMemoryMargin();
}

void ScriptProcess::endRequest()
{
    if (m_process)
        MrvEndOtherGroupMembers(m_process, m_spared);
}

bool ScriptProcess::send(const std::string& payload)
{
    if (!m_process)
        return false;
    const std::string frame = Frame(payload.data(), payload.size());
    size_t done = 0;
    while (done < frame.size())
    {
        DWORD written = 0;
        if (!WriteFile(m_toChild, frame.data() + done, DWORD(frame.size() - done), &written,
                       nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

ScriptProcess::Received ScriptProcess::receive(std::string& payload,
                                               std::chrono::steady_clock::time_point until)
{
    std::unique_lock<std::mutex> hold(m_lock);
    if (!m_arrived.wait_until(hold, until, [this] { return !m_frames.empty() || m_ended; }))
        return TimedOut;
    if (m_frames.empty())
        return m_oversized ? Oversized : Ended;
    payload = std::move(m_frames.front());
    m_frames.pop_front();
    m_queued -= std::min<std::uint64_t>(m_queued, payload.size());
    m_taken.notify_all();
    return Got;
}

void ScriptProcess::kill()
{
    if (!m_process)
        return;
    MrvEndProcessGroup(m_process, 1);
    WaitForSingleObject(m_process, kEndingBound);
    forget();
}

void ScriptProcess::forget()
{
    if (m_toChild)
        CloseHandle(m_toChild);
    m_toChild = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_taken.notify_all();
    // The child is gone: its output ends, and the reader with it.
    if (m_reader.joinable())
        m_reader.join();
    if (m_fromChild)
        CloseHandle(m_fromChild);
    m_fromChild = nullptr;
    CloseHandle(m_process);
    m_process = nullptr;
    m_processId = 0;
    std::lock_guard<std::mutex> hold(m_lock);
    m_frames.clear();
    m_ended = true;
}

void ScriptProcess::readFrames()
{
    for (;;)
    {
        unsigned char head[8];
        // Output that is no frame: the child is of no more use.
        if (!ReadAll(m_fromChild, reinterpret_cast<char*>(head), sizeof head) ||
            ReadWord(head) != kFrameMark)
            break;
        const uint32_t length = ReadWord(head + 4);
        {
            std::unique_lock<std::mutex> hold(m_lock);
            // Refused before a byte of it is read.
            if (length > m_answerLimit)
            {
                m_oversized = true;
                break;
            }
            // The frames not yet taken hold no more than the limit.
            m_taken.wait(
                hold,
                [&] { return m_stopping || m_queued == 0 || m_queued + length <= m_answerLimit; });
            if (m_stopping)
                break;
            m_queued += length;
        }
        std::string frame(length, '\0');
        if (length && !ReadAll(m_fromChild, frame.data(), length))
            break;
        std::lock_guard<std::mutex> hold(m_lock);
        m_frames.push_back(std::move(frame));
        m_arrived.notify_all();
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_ended = true;
    m_arrived.notify_all();
}

// ---- the child's side ----

namespace
{
/// The frames read from the application, in order; a cancellation is
/// seen at once.
class Requests
{
public:
    explicit Requests(std::FILE* in) : m_in(in), m_reader([this] { read(); }) {}
    ~Requests()
    {
        // A reader still waiting for input goes with the process.
        std::unique_lock<std::mutex> hold(m_lock);
        const bool ended = m_ended;
        hold.unlock();
        if (ended)
            m_reader.join();
        else
            m_reader.detach();
    }
    Requests(const Requests&) = delete;
    Requests& operator=(const Requests&) = delete;

    /// The next request; false once the input ended.
    bool next(std::string& payload)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_arrived.wait(hold, [this] { return !m_frames.empty() || m_ended; });
        if (m_frames.empty())
            return false;
        payload = std::move(m_frames.front());
        m_frames.pop_front();
        return true;
    }
    std::atomic<bool> cancelled{false};

private:
    void read()
    {
        for (;;)
        {
            unsigned char head[8];
            if (std::fread(head, 1, 8, m_in) != 8 || ReadWord(head) != kFrameMark ||
                ReadWord(head + 4) > kLargestFrame)
                break;
            std::string frame(ReadWord(head + 4), '\0');
            if (!frame.empty() && std::fread(frame.data(), 1, frame.size(), m_in) != frame.size())
                break;
            if (!frame.empty() && uint8_t(frame[0]) == Cancel)
            {
                cancelled = true;
                continue;
            }
            // A cancellation read from here on is this build's.
            if (!frame.empty() && uint8_t(frame[0]) == Build)
                cancelled = false;
            std::lock_guard<std::mutex> hold(m_lock);
            m_frames.push_back(std::move(frame));
            m_arrived.notify_all();
        }
        std::lock_guard<std::mutex> hold(m_lock);
        m_ended = true;
        m_arrived.notify_all();
    }

    std::FILE* m_in;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<std::string> m_frames;
    bool m_ended = false;
    std::thread m_reader;
};

/// Ends the child once a script has run this far past its limit, whatever
/// the application does: a watch for each call.
class OwnWatch
{
public:
    OwnWatch() : m_thread([this] { watch(); }) {}
    ~OwnWatch()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_closing = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    OwnWatch(const OwnWatch&) = delete;
    OwnWatch& operator=(const OwnWatch&) = delete;

    void arm(double seconds)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_until = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(seconds)) +
                  kChildOwnGrace;
        m_armed = true;
        m_changed.notify_all();
    }
    void disarm()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_armed = false;
        m_changed.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        while (!m_closing)
        {
            if (!m_armed)
                m_changed.wait(hold);
            else if (!m_changed.wait_until(hold, m_until, [this] { return !m_armed || m_closing; }))
                std::_Exit(3);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::chrono::steady_clock::time_point m_until;
    bool m_armed = false;
    bool m_closing = false;
    std::thread m_thread;
};

/// A build's progress as frames to the application, its cancellation
/// from there.
class ProgressFrames final : public IBuildProgress
{
public:
    ProgressFrames(std::FILE* out, Requests& requests) : m_out(out), m_requests(requests) {}
    void begin() override { send(Begin); }
    void progress(int done, int total, const std::string& text) override
    {
        ompstream os;
        os.writeByte(Progress);
        os << done << total;
        PutString(os, text);
        write(os);
    }
    void stop() override { send(Stop); }
    bool isCancelled() override { return m_requests.cancelled.load(); }

    void send(uint8_t code)
    {
        ompstream os;
        os.writeByte(code);
        write(os);
    }
    void write(const ompstream& os)
    {
        const std::string frame = Frame(os.buffer(), size_t(os.length()));
        std::fwrite(frame.data(), 1, frame.size(), m_out);
        std::fflush(m_out);
    }

private:
    std::FILE* m_out;
    Requests& m_requests;
};

void PutState(opstream& out, PlantEngine& engine)
{
    out << engine.state() << int(engine.model() != nullptr);
}

/// The outcome of a call on the engine.
void PutOutcome(opstream& out, bool ok, PlantEngine& engine)
{
    PutOutcome(out, Outcome{ok, engine.state(), engine.model() != nullptr, *engine.getError()});
}

/// The parameter at that place of the tree (child indices from the root),
/// or null.
PlantParam* ParamAt(PlantParam* root, const std::vector<int32_t>& place)
{
    PlantParam* p = root;
    for (int32_t i : place)
    {
        auto* group = dynamic_cast<PlantParamDir*>(p);
        if (!group || i < 0 || size_t(i) >= group->children.size())
            return nullptr;
        p = group->children[size_t(i)].get();
    }
    return p;
}

void Limits(ipstream& in, PlantEngine& engine, double& seconds)
{
    in >> seconds;
    const uint64_t bytes = in.readQWord();
    in.check();
    engine.setLimits(seconds, size_t(bytes));
}

/// What the requests of one run are served with.
struct Served
{
    PlantEngine& engine;
    Requests& requests;
    OwnWatch& watch;
    ProgressFrames& frames;
    double seconds = 0; // the time limit of the request at hand
};

/// Compiles the record's plant; on success answers with the plant and its bound parameters.
void ServeCompile(impstream& is, ompstream& os, Served& s)
{
    const std::string fileName = GetString(is), path = GetString(is);
    const std::string record = GetString(is);
    bool ok = s.engine.loadFromMemory(record.data(), int(record.size()), kPlantDefaultKey);
    s.engine.setSearchPath(path);
    s.watch.arm(s.seconds);
    ok = ok && s.engine.compile(fileName);
    s.watch.disarm();
    PutOutcome(os, ok, s.engine);
    if (ok)
    {
        // The plant with its parts, and the whole of the bound
        // parameters.
        ompstream plant;
        s.engine.save(plant, kPlantDefaultKey);
        PutString(os, std::string(plant.buffer(), size_t(plant.length())));
        writeWholePlantParam(os, s.engine.params());
    }
}

/// Builds the plant; answers with what a failed check said and the geometry.
void ServeBuild(impstream& is, ompstream& os, Served& s)
{
    const bool withSkeleton = is.readByte() != 0;
    // Cancelled before it began, the build stops at its first look.
    if (is.readByte() != 0)
        s.requests.cancelled = true;
    s.watch.arm(s.seconds);
    bool ok = false, threw = false;
    VerifyException failure("", "", 0);
    try
    {
        ok = s.engine.build(&s.frames, withSkeleton);
    }
    catch (const VerifyException& e)
    {
        threw = true;
        failure = e;
    }
    s.watch.disarm();
    PutOutcome(os, ok, s.engine);
    os << int(threw);
    PutString(os, failure.message);
    PutString(os, failure.file);
    os << int(failure.line);
    PlantGeom* geometry = ok ? s.engine.takeGeometry(false) : nullptr;
    os.writeByte(geometry ? 1 : 0);
    if (geometry)
    {
        os << double(geometry->size);
        geometry->write(os, false);
    }
}

/// Reads a changed parameter's value into its place; answers with the materials kept.
void ServeParamChanged(impstream& is, ompstream& os, Served& s)
{
    const uint32_t depth = is.readDWord();
    is.checkCount(depth, 4);
    std::vector<int32_t> place(depth);
    for (int32_t& i : place)
        i = int32_t(is.readDWord());
    const std::string bytes = GetString(is);
    PlantParam* param = ParamAt(s.engine.params().get(), place);
    bool ok = false;
    if (param)
    {
        impstream value(bytes.data(), long(bytes.size()));
        param->asInterface()->read(value);
        value.check();
        s.watch.arm(s.seconds);
        ok = s.engine.paramChanged(param->asInterface());
        s.watch.disarm();
    }
    PutOutcome(os, ok, s.engine);
    PlantGeom* geometry = s.engine.takeGeometry(false);
    const bool kept = ok && s.engine.state() >= PlantEngine::State_Built && geometry;
    os.writeByte(kept ? 1 : 0);
    if (kept)
    {
        os << int(geometry->materials.size());
        for (const PlantMaterial& m : geometry->materials)
            geometry->writeMaterial(os, m);
    }
}

/// Sets the seeds that differ from the engine's.
void ServeSeeds(impstream& is, ompstream& os, Served& s)
{
    int generation = 0, variation = 0;
    float range = 0;
    is >> generation >> variation >> range;
    is.check();
    s.watch.arm(s.seconds);
    if (generation != s.engine.getGenerationSeed())
        s.engine.setGenerationSeed(generation);
    if (variation != s.engine.getVariationSeed())
        s.engine.setVariationSeed(variation);
    if (range != s.engine.getVariationRange())
        s.engine.setVariationRange(range);
    s.watch.disarm();
    PutState(os, s.engine);
}

/// Invalidates, clears or takes the geometry, as the code asks.
void ServeLifecycle(uint8_t code, impstream& is, ompstream& os, Served& s)
{
    const bool take = code == TakeGeometry && is.readByte() != 0;
    s.watch.arm(s.seconds);
    if (code == Invalidate)
        s.engine.invalidate();
    else if (code == Clear)
        s.engine.clear();
    else if (take)
        delete s.engine.takeGeometry(true);
    s.watch.disarm();
    PutState(os, s.engine);
}

/// Answers one request into os; false for a request of no known kind.
bool ServeRequest(uint8_t code, impstream& is, ompstream& os, Served& s)
{
    switch (code)
    {
    case Compile:
        ServeCompile(is, os, s);
        return true;
    case Build:
        ServeBuild(is, os, s);
        return true;
    case ParamChanged:
        ServeParamChanged(is, os, s);
        return true;
    case Seeds:
        ServeSeeds(is, os, s);
        return true;
    case Invalidate:
    case Clear:
    case TakeGeometry:
        ServeLifecycle(code, is, os, s);
        return true;
    default:
        return false;
    }
}

/// The frame that tells the application why a refused call ended the
/// child.
std::string RefusalFrame(const char* why)
{
    ompstream os;
    os.writeByte(Refused);
    PutString(os, why);
    return Frame(os.buffer(), size_t(os.length()));
}

/// Confines the child once its interpreter has started. A plant script may
/// still read the engine folder (the package and the example plants) and
/// the interpreter's own installation (its standard library and
/// extensions); the libraries the program loaded are added.
bool Confine(const std::string& engineFolder, bool& leakCheckAtExit, std::string& why)
{
    MrvConfinement rules;
    rules.readable = PlantEngine::InterpreterFolders();
    rules.readable.push_back(engineFolder);
    rules.reports[MrvRefusedProgram] =
        RefusalFrame("The plant script tried to start a program; plant scripts may not");
    rules.reports[MrvRefusedSignal] =
        RefusalFrame("The plant script tried to signal another program; plant scripts may not");
    rules.reports[MrvRefusedConnection] =
        RefusalFrame("The plant script tried to open a connection; plant scripts may not");
    rules.reports[MrvRefusedTrace] =
        RefusalFrame("The plant script tried to reach into another program; plant scripts may not");
    // The standard output, where the answers go.
    rules.reportDescriptor = 1;
    rules.refusedExitCode = kRefusedStatus;
    MrvConfined got;
    if (!MrvConfine(rules, got, why))
        return false;
    leakCheckAtExit = got.leakCheckAtExit;
    return true;
}

/// Answers the requests until the input ends; the exit status.
int AnswerRequests(std::FILE* in, std::FILE* out)
{
    PlantEngine& engine = PlantEngine::instance();
    Requests requests(in);
    OwnWatch watch;
    ProgressFrames frames(out, requests);
    Served served{engine, requests, watch, frames};
    frames.send(Ready);
    std::string payload;
    while (requests.next(payload))
    {
        impstream is(payload.data(), long(payload.size()));
        ompstream os;
        os.writeByte(Done);
        try
        {
            const uint8_t code = is.readByte();
            Limits(is, engine, served.seconds);
            if (!ServeRequest(code, is, os, served))
                return 2;
        }
        catch (...)
        {
            // A request this side cannot read: the application is told by
            // the end of the child.
            return 2;
        }
        frames.write(os);
    }
    return 0;
}
} // namespace

int Serve(std::FILE* in, std::FILE* out, const std::string& engineFolder)
{
    PlantEngine::ScriptOutputToErrors();
    // Python runs before the first request, whose time limit counts from
    // the ready frame, and before the confinement: its start reads and
    // maps what it needs.
    PlantEngine::instance().startInterpreterNow();
    bool leakCheckAtExit = true;
    std::string why;
    if (!Confine(engineFolder, leakCheckAtExit, why))
    {
        std::fprintf(stderr, "plantscripts: not confined, so no script runs: %s\n", why.c_str());
        return 2;
    }
    const int status = AnswerRequests(in, out);
    if (!leakCheckAtExit)
    {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
} // namespace plantscripts
