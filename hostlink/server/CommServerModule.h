// The link server module's exported interface: start, stop and state of
// the server, which runs on a thread of its own with a message loop.
#pragma once

#include "hostlink/server/CommServer.h"

class CommServerModule
{
public:
    CommServerModule() = default;
    CommServerModule(const CommServerModule&) = default;
    CommServerModule& operator=(const CommServerModule&) = default;
    virtual ~CommServerModule() = default;

    /// Starts the server thread unless one exists; true in every case.
    static bool StartModule();
    /// Ends the server thread: every connection is shut down and every
    /// thread joined before the table and the registry go. True.
    static bool StopModule();
    /// Whether the server listens.
    static bool ServerStarted();
    /// Whether a server thread has tried to open its listener and waits for
    /// the quit message.
    static bool ServerThreadWaiting();
    /// Waits at most `milliseconds` until the server thread has tried to
    /// open its listener; false when it has not by then (or none runs).
    static bool WaitUntilTried(DWORD milliseconds);
    /// The socket error with which the last listener failed to open; 0 when
    /// it opened, or none was tried.
    static int ListenError();
    /// The clients attached to the application's session "session".
    static int ClientCount();
    /// Runs the calling thread's messages until the quit message.
    static void MessageLoop();

    /// What the next start uses; the module reads them from the
    /// application's settings when it loads.
    static void SetSettings(const hostlink::CServerSettings& settings);
    static hostlink::CServerSettings Settings();
    /// Reads the port and the deadlines from the application's settings.
    static hostlink::CServerSettings SettingsFromProfile();
    /// The port listened on; 0 while the server does not listen.
    static int Port();

private:
    static DWORD WINAPI MainThreadFunction(LPVOID);
};
