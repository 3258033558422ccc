// The server thread of the link server module.
#include "hostlink/server/CommServerModule.h"

#include "gui/RegistryManager.h"
#include "hostlink/server/ServerLog.h"
#include "platform/kernel.h"
#include "platform/messages.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
/// How long StopModule waits for the server thread, whose every wait is
/// bounded by the deadlines.
constexpr DWORD kStopDeadline = 60000;
constexpr const char* kSection = "Host link";

// Shared by the server thread and the callers of the module's methods. The lock is held just long
// enough to read or swap fields, never while the listener opens, the message loop runs or the
// server stops.
struct ModuleState
{
    std::mutex lock;
    HANDLE thread = nullptr;
    DWORD threadId = 0;
    HANDLE stopped = nullptr; // manual reset, signalled while no server thread runs
    // Null until the listener is open, after a failed open, and again as soon as stopping begins.
    std::unique_ptr<hostlink::CCommServer> server;
    bool waiting = false; // the thread is in its message loop
    std::condition_variable tried;
    int listenError = 0;
    hostlink::CServerSettings settings;
};

ModuleState& State()
{
    static ModuleState state;
    return state;
}
} // namespace

// The thread owns the server from construction to destruction and publishes it in the state only
// while it listens. It copies the settings once at the start, so a later SetSettings reaches only
// the next run.
DWORD WINAPI CommServerModule::MainThreadFunction(LPVOID)
{
    ModuleState& state = State();
    hostlink::CServerSettings settings;
    {
        std::lock_guard<std::mutex> lock(state.lock);
        settings = state.settings;
    }
    auto server = std::make_unique<hostlink::CCommServer>(settings, [](const std::string& line)
                                                          { hostlink::CServerLog::Write(line); });
    int error = 0;
    // Opened outside the lock, so that the methods that read the state don't wait for the socket
    // calls.
    if (!server->Open(&error))
    {
        hostlink::CServerLog::Write("The server could not listen: socket error " +
                                    std::to_string(error));
        // A failed open leaves no server, but the thread still enters its message loop, so
        // StopModule ends it the same way as a listening one.
        server.reset();
    }
    {
        std::lock_guard<std::mutex> lock(state.lock);
        state.server = std::move(server);
        state.listenError = state.server ? 0 : error;
        state.waiting = true;
        ResetEvent(state.stopped);
    }
    state.tried.notify_all();
    MessageLoop();
    std::unique_ptr<hostlink::CCommServer> ending;
    {
        std::lock_guard<std::mutex> lock(state.lock);
        // Taken out under the lock, so Port and ClientCount give 0 from here on and can't reach a
        // server being destroyed. Stop then joins its threads without holding up those callers.
        ending = std::move(state.server);
        state.waiting = false;
    }
    if (ending)
        ending->Stop();
    ending.reset();
    SetEvent(state.stopped);
    return 0;
}

void CommServerModule::MessageLoop()
{
    MSG message;
    // GetMessageA gives 0 for the quit message and -1 for an error; either ends the loop.
    while (GetMessageA(&message, nullptr, 0, 0) > 0 && message.message != WM_QUIT)
        DispatchMessageA(&message);
}

bool CommServerModule::StartModule()
{
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    // A thread whose open failed counts as running too: a new try, say on another port, needs
    // StopModule first.
    if (state.thread)
        return true;
    if (!state.stopped)
        state.stopped = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ResetEvent(state.stopped);
    // The new thread first takes the lock held here, so it can't go on before its handle and id
    // are stored.
    state.thread = CreateThread(nullptr, 0, MainThreadFunction, nullptr, 0, &state.threadId);
    if (!state.thread)
        SetEvent(state.stopped);
    return true;
}

bool CommServerModule::StopModule()
{
    ModuleState& state = State();
    HANDLE thread;
    DWORD id;
    {
        // The handle and id are copied and the lock let go before the wait, because the server
        // thread needs the same lock to publish and give up its server.
        std::lock_guard<std::mutex> lock(state.lock);
        thread = state.thread;
        id = state.threadId;
    }
    if (!thread)
        return true;
    // The thread makes its queue as it starts; post until it takes it.
    while (!PostThreadMessageA(id, WM_QUIT, 0, 0) && WaitForSingleObject(thread, 1) == WAIT_TIMEOUT)
    {
    }
    WaitForSingleObject(thread, kStopDeadline);
    CloseHandle(thread);
    std::lock_guard<std::mutex> lock(state.lock);
    state.thread = nullptr;
    state.threadId = 0;
    return true;
}

bool CommServerModule::ServerStarted()
{
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    return state.server != nullptr;
}

bool CommServerModule::ServerThreadWaiting()
{
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    return state.waiting;
}

// True once the open has been tried, even if it failed; ServerStarted and ListenError tell which.
// False at once when no thread was started, and false on a timeout.
bool CommServerModule::WaitUntilTried(DWORD milliseconds)
{
    ModuleState& state = State();
    std::unique_lock<std::mutex> lock(state.lock);
    return state.tried.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                [&] { return !state.thread || state.waiting; }) &&
           state.waiting;
}

int CommServerModule::ListenError()
{
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    return state.listenError;
}

int CommServerModule::ClientCount()
{
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    return state.server ? state.server->ClientCount(comm::kApplicationSessionName) : 0;
}

// The port in use, which differs from the setting when that is 0 and a free port was taken; 0
// while nothing listens.
int CommServerModule::Port()
{
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    return state.server ? state.server->Port() : 0;
}

void CommServerModule::SetSettings(const hostlink::CServerSettings& settings)
{
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    state.settings = settings;
}

hostlink::CServerSettings CommServerModule::Settings()
{
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    return state.settings;
}

// Hands each default in as the fallback, so "Deadline" starts from 30000. Fields not read here,
// such as the pairing deadline of 5000, keep their defaults. The result takes effect only once
// passed to SetSettings before a start.
hostlink::CServerSettings CommServerModule::SettingsFromProfile()
{
    hostlink::CServerSettings settings;
    RegistryManager& registry = RegistryManager::get();
    settings.port = int(registry.GetProfileInt(kSection, "Port", settings.port));
    settings.requestDeadline =
        registry.GetProfileInt(kSection, "Deadline", int(settings.requestDeadline));
    settings.renderDeadline =
        registry.GetProfileInt(kSection, "Render deadline", int(settings.renderDeadline));
    settings.attachDeadline =
        registry.GetProfileInt(kSection, "Attach deadline", int(settings.attachDeadline));
    settings.unattachedPairs =
        int(registry.GetProfileInt(kSection, "Unattached pairs", settings.unattachedPairs));
    return settings;
}
