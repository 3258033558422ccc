// The engine's calls that cross to the plant scripts' own process
// (ScriptProcess.h): the plant goes with each compile, and the child's
// answers come back into the engine here.
#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"

#include "plugins/Greenfetch/PlantEngine/PlantFile.h"
#include "plugins/Greenfetch/PlantEngine/PlantRecords.h"
#include "plugins/Greenfetch/PlantEngine/ScriptProcess.h"

#include "base/pstream.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace plantscripts;

namespace
{
const char* const kSource = "PlantEngine/PlantEngineApart";
// The child program could not be started, or stopped before it answered;
// a call it may not make ended it; it sent an answer past the memory limit.
constexpr int kLineNotStarted = 1104;
constexpr int kLineStopped = 1105;
constexpr int kLineRefused = 1106;
constexpr int kLineAnswerTooLarge = 1107;
constexpr double kBytesPerMebibyte = 1024.0 * 1024.0;
/// The child is ended this long after a script's time limit: time for
/// Python's own check to end a script in byte codes, with its traceback.
constexpr std::chrono::milliseconds kHardStopGrace{500};
/// A build's cancellation and the child's memory are looked at this often
/// while the child works.
constexpr std::chrono::milliseconds kLook{50};

/// Whatever ends a request, any process the script left beside the child
/// is ended with it.
class RequestScope
{
public:
    RequestScope(ScriptProcess& child, std::size_t bytes) : m_child(child)
    {
        m_child.beginRequest(bytes);
    }
    ~RequestScope() { m_child.endRequest(); }
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;

private:
    ScriptProcess& m_child;
};

VerifyException AnswerTooLarge(std::size_t bytes)
{
    // With a limit of 268435456 bytes the division gives 256 and the text ends in "256 MiB";
    // 1572864 bytes end in "1.5 MiB".
    char text[128];
    std::snprintf(text, sizeof text,
                  "The plant script sent an answer larger than its memory limit of %g MiB",
                  double(bytes) / kBytesPerMebibyte);
    return VerifyException(text, kSource, kLineAnswerTooLarge);
}

/// A request's code and the limits every request carries.
void Lead(opstream& os, uint8_t code, double seconds, std::size_t bytes)
{
    // The code byte comes first, then the seconds, then the bytes as 64 bits whatever the size of
    // size_t. A request's own arguments follow this head, so its order and widths belong to what
    // the child reads.
    os.writeByte(code);
    os << seconds;
    os.writeQWord(uint64_t(bytes));
}

std::string Bytes(const ompstream& os)
{
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

// Chooses where scripts run: with an empty program in this process, otherwise in a child. Asking
// for what is already set changes nothing, so a compiled plant survives it.
void PlantEngine::runScriptsApart(const std::string& program)
{
    Session session;
    if (program.empty() ? !m_child : m_child && m_child->program() == program)
        return;
    // Assigning drops the former ScriptProcess and the model it held, hence the flag cleared next.
    // askChild calls start before its first request.
    m_child = program.empty() ? nullptr : std::make_unique<ScriptProcess>(program);
    m_childModel = false;
    if (m_state == State_Compiled || m_state == State_Built)
    {
        // The compiled model lived where scripts ran before, so the plant has to be compiled
        // again. The state is lowered first, because reset(false) decides from m_state how much to
        // drop.
        m_state = State_None;
        reset(false);
    }
}

std::uint32_t PlantEngine::scriptProcessId() const
{
    return m_child ? m_child->processId() : 0;
}

// Puts the child's result in place of this engine's own. After a success m_error keeps what an
// earlier failure left, so it tells something only about a call that failed.
bool PlantEngine::takeOutcome(const Outcome& outcome)
{
    m_state = outcome.state;
    m_childModel = outcome.model;
    if (!outcome.ok)
        m_error = outcome.error;
    return outcome.ok;
}

bool PlantEngine::hasModel() const
{
    // With a child, the script's objects live over there and m_model says nothing about them.
    return m_child ? m_childModel : bool(m_model);
}

void PlantEngine::childStopped()
{
    m_child->kill();
    childLost(VerifyException("The plant engine's program stopped", kSource, kLineStopped));
}

bool PlantEngine::childEnded(const VerifyException& why)
{
    m_child->kill();
    childLost(why);
    return false;
}

// The state goes to none before reset(false), so that the script's objects are released along with
// anything built. The error is recorded without Python's part, since no exception was raised in
// this process.
void PlantEngine::childLost(const VerifyException& why)
{
    m_childModel = false;
    m_state = State_None;
    reset(false);
    recordError(why, true);
}

// Sends one request and waits for its Done frame, serving progress and cancellation meanwhile. On
// true, answer holds the frame without its code byte; on false the plant is no longer compiled and
// m_error tells why.
bool PlantEngine::askChild(const std::string& request, std::string& answer)
{
    std::string why;
    if (!m_child->start(why))
    {
        childLost(VerifyException("The plant engine's program could not be started: " + why,
                                  kSource, kLineNotStarted));
        return false;
    }
    const RequestScope scope(*m_child, m_bytes);
    if (!m_child->send(request))
    {
        childStopped();
        return false;
    }
    using Clock = std::chrono::steady_clock;
    // With a limit of 10 s the child gets 10.5 s from here, on a clock that a change of the
    // system's time does not move.
    const Clock::time_point deadline =
        Clock::now() +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_seconds)) +
        kHardStopGrace;
    bool cancelSent = false;
    for (;;)
    {
        std::string frame;
        // Waits for the next look or the deadline, whichever comes first: 20 ms before the
        // deadline it waits 20 ms, not 50.
        const ScriptProcess::Received got =
            m_child->receive(frame, std::min(deadline, Clock::now() + kLook));
        if (got == ScriptProcess::Ended)
        {
            childStopped();
            return false;
        }
        // The script is ended with its process group, whatever it runs.
        if (got == ScriptProcess::Oversized)
            return childEnded(AnswerTooLarge(m_bytes));
        // A timeout before the deadline only means that a look is due; it falls through to the
        // memory and cancellation checks.
        if (got == ScriptProcess::TimedOut && Clock::now() >= deadline)
            return childEnded(TimeLimitPassed(m_seconds));
        // Asked before the frame is looked at, so that an answer from a child above its limit is
        // not taken.
        if (m_child->pastMemory())
            return childEnded(MemoryLimitPassed(m_bytes));
        // Byte 0 is the message's code, the rest its arguments. Empty frames and codes without a
        // branch here are passed over, and the wait goes on.
        if (got == ScriptProcess::Got && !frame.empty())
        {
            const uint8_t code = uint8_t(frame[0]);
            if (code == Done)
            {
                // In place: a large answer is held once.
                answer = std::move(frame);
                answer.erase(0, 1);
                return true;
            }
            if (code == Refused)
            {
                impstream is(frame.data() + 1, long(frame.size() - 1));
                std::string why = "The plant script made a call plant scripts may not make";
                try
                {
                    why = GetString(is);
                }
                catch (...)
                {
                }
                return childEnded(VerifyException(why, kSource, kLineRefused));
            }
            if (m_progress && code == Begin)
                m_progress->begin();
            else if (m_progress && code == Stop)
                m_progress->stop();
            else if (m_progress && code == Progress)
            {
                impstream is(frame.data() + 1, long(frame.size() - 1));
                int done = 0, total = 0;
                is >> done >> total;
                std::string text;
                try
                {
                    text = GetString(is);
                }
                catch (...)
                {
                    childStopped();
                    return false;
                }
                m_progress->progress(done, total, text);
            }
        }
        // A cancellation does not end the wait: the loop still needs the Done frame of the running
        // request. A send that fails leaves cancelSent false, so it is tried again at the next
        // look.
        if (m_progress && !cancelSent && m_progress->isCancelled())
        {
            ompstream os;
            Lead(os, Cancel, m_seconds, m_bytes);
            cancelSent = m_child->send(Bytes(os));
        }
    }
}

bool PlantEngine::compileApart(const std::string& fileName)
{
    // The child's engine is made this plant, then compiles it.
    ompstream plant;
    if (!writeChunk(plant, kPlantDefaultKey, kPlantTagMain))
        return false;
    ompstream os;
    Lead(os, Compile, m_seconds, m_bytes);
    PutString(os, fileName);
    PutString(os, m_searchPath);
    PutString(os, Bytes(plant));
    std::string answer;
    if (!askChild(Bytes(os), answer))
        return false;
    try
    {
        impstream is(answer.data(), long(answer.size()));
        // A compile leaves the plant compiled, or nothing compiled.
        Outcome outcome = GetOutcome(is);
        outcome.state = outcome.ok ? State_Compiled : State_None;
        outcome.model = outcome.model && outcome.ok;
        // After a failure nothing more of the answer is read: the child's error is in m_error, and
        // reset(false) releases what is left of the plant.
        if (!takeOutcome(outcome))
        {
            reset(false);
            return false;
        }
        // The parts as the script bound them, and the whole of its
        // parameters.
        const std::string bound = GetString(is);
        impstream record(bound.data(), long(bound.size()));
        PlantFileRecord read;
        readPlantFile(record, kPlantDefaultKey, kPlantTagStub, read);
        RCPtr<PlantParam> params;
        readWholePlantParam(is, params, nullptr);
        // The whole answer is read and checked before setParams and m_parts change, so a broken
        // one leaves the old tree and parts in place and ends in childStopped.
        is.check();
        setParams(params);
        m_parts = std::move(read.parts);
        return true;
    }
    catch (...)
    {
        childStopped();
        return false;
    }
}

// Failure shows in two ways: a lost child or an exception from the child's build is thrown here,
// while an unsuccessful outcome without an exception returns false.
bool PlantEngine::buildApart(IBuildProgress* progress, bool withSkeleton)
{
    ompstream os;
    Lead(os, Build, m_seconds, m_bytes);
    os.writeByte(withSkeleton ? 1 : 0);
    os.writeByte(progress && progress->isCancelled() ? 1 : 0);
    m_progress = progress;
    std::string answer;
    const bool answered = askChild(Bytes(os), answer);
    // The pointer is the caller's and serves only askChild, so it is cleared before anything can
    // throw.
    m_progress = nullptr;
    if (!answered)
        throw VerifyException(m_error.engineMessage, m_error.engineFile, m_error.engineLine);
    Outcome outcome;
    int threw = 0, line = 0;
    std::string message, file;
    auto geometry = std::make_unique<PlantGeom>();
    bool withGeometry = false;
    try
    {
        impstream is(answer.data(), long(answer.size()));
        outcome = GetOutcome(is);
        is >> threw;
        message = GetString(is);
        file = GetString(is);
        is >> line;
        withGeometry = is.readByte() != 0;
        if (withGeometry)
        {
            double size = -1;
            is >> size;
            geometry->read(is, false);
            if (size >= 0)
                geometry->updateSize(true);
        }
        is.check();
    }
    catch (...)
    {
        childStopped();
        throw VerifyException(m_error.engineMessage, m_error.engineFile, m_error.engineLine);
    }
    if (threw)
    {
        outcome.ok = false;
        takeOutcome(outcome);
        reset(false);
        throw VerifyException(message, file, line);
    }
    takeOutcome(outcome);
    if (withGeometry)
        m_geometry = std::move(geometry);
    return outcome.ok;
}

bool PlantEngine::paramChangedApart(PlantParam& param)
{
    // Its place in the tree: the child's tree is the same.
    std::vector<int32_t> place;
    // Climbs from the parameter to the root and puts each index in front, so the path reads
    // downwards: the third child of the root's first child gives {0, 2}, the root itself an empty
    // path.
    PlantParam* at = &param;
    for (; at->parent; at = at->parent)
    {
        const auto& children = at->parent->children;
        const auto found = std::find_if(children.begin(), children.end(),
                                        [at](const RCPtr<PlantParam>& c) { return c.get() == at; });
        if (found == children.end())
            return false;
        place.insert(place.begin(), int32_t(found - children.begin()));
    }
    // The climb ended at another root, so the path would name an unrelated parameter in the
    // child's tree.
    if (at != m_params.get())
        return false;
    ompstream value;
    param.writePayload(value);
    ompstream os;
    Lead(os, ParamChanged, m_seconds, m_bytes);
    os.writeDWord(uint32_t(place.size()));
    for (int32_t i : place)
        os.writeDWord(uint32_t(i));
    PutString(os, Bytes(value));
    std::string answer;
    if (!askChild(Bytes(os), answer))
        return false;
    try
    {
        impstream is(answer.data(), long(answer.size()));
        const Outcome outcome = GetOutcome(is);
        std::vector<PlantMaterial> materials;
        if (is.readByte() != 0)
        {
            int count = 0;
            is >> count;
            // A negative count is taken as 0, and the count is put to checkCount before it sizes
            // the vector.
            is.checkCount(uint64_t(std::max(count, 0)));
            materials.resize(size_t(std::max(count, 0)));
            PlantRecordReader reader(is, kSource);
            PlantGeom reading;
            for (PlantMaterial& m : materials)
                reading.readMaterial(reader, m);
        }
        is.check();
        // Must come before reset(false), which goes by m_state: while the plant is still built
        // reset keeps the geometry, and back at compiled it drops the geometry but keeps the
        // parameters attached.
        takeOutcome(outcome);
        // A material edit keeps the geometry, in its new materials; any
        // other drops the built state.
        if (m_state >= State_Built && m_geometry &&
            materials.size() == m_geometry->materials.size())
            m_geometry->materials = std::move(materials);
        reset(false);
        return outcome.ok;
    }
    catch (...)
    {
        childStopped();
        return false;
    }
}

void PlantEngine::tellChild(uint8_t request, const std::string& arguments)
{
    // askChild would start a child that is not running, only to tell it about a plant it was never
    // given. Clearing the flag makes hasModel report that there is nothing to build from.
    if (!m_child || !m_child->running())
    {
        m_childModel = false;
        return;
    }
    ompstream os;
    Lead(os, request, m_seconds, m_bytes);
    os.writeBytes(arguments.data(), arguments.size());
    std::string answer;
    if (!askChild(Bytes(os), answer))
        return;
    impstream is(answer.data(), long(answer.size()));
    int state = 0, model = 0;
    is >> state >> model;
    m_childModel = !is.fail() && model != 0;
}

void PlantEngine::tellSeeds()
{
    if (!m_childModel)
        return;
    ompstream os;
    os << int(m_generationSeed) << int(m_variationSeed) << m_variationRange;
    tellChild(Seeds, Bytes(os));
}
