/*
 * Starts and stops the link and gives the rest of the code its window, texts and deadline.
 * StartModule makes the main-thread window first and then the link thread, which owns the link
 * object and pumps its messages; StopModule goes the other way round. The event g_Stopped lets the
 * stopping thread wait for the link thread while still answering messages sent to its own window.
 */
#include "hostlink/maxlink/MrvMaxModule.h"

#include "hostlink/maxlink/GMainThreadCommunicaionWnd.h"
#include "hostlink/maxlink/MaxLinkLog.h"
#include "hostlink/maxlink/MaxLinkResource.h"
#include "hostlink/maxlink/MrvMaxInterface.h"

#include "gui/RegistryManager.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/module.h"

#include <atomic>
#include <memory>
#include <thread>

HINSTANCE g_hMaxLinkCore = nullptr;

namespace
{
constexpr const char* kSection = "3ds Max link";
/// How long the starting thread waits for the link thread's queue.
constexpr DWORD kStartBound = 30000;
/// Room for the longest text, the name table.
constexpr int kTextLength = 1024;

HINSTANCE g_Module = nullptr;
std::unique_ptr<GMainThreadCommunicaionWnd> g_Window;
std::thread g_Thread;
std::atomic<DWORD> g_ThreadId{0};
/// Manual reset, signalled while no link thread runs.
HANDLE g_Stopped = nullptr;
std::atomic<DWORD> g_Deadline{mix::MRV_Interface::kDefaultDeadline};

void LinkThread(HANDLE started)
{
    MSG msg;
    // Makes the system create this thread's message queue; before that, a WM_QUIT posted by
    // StopModule would be lost. The thread id is stored before the start is signalled for the same
    // reason.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    g_ThreadId = GetCurrentThreadId();
    if (!mix::MRV_Interface::RegisterLinkClass())
    {
        SetEvent(started);
        SetEvent(g_Stopped);
        return;
    }
    MAXLINK_LOG(kLogInterface, "Thread start");
    {
        auto link = std::make_unique<MrvMaxInterface>();
        link->CreateLinkWindow();
        SetEvent(started);
        // WM_QUIT gives 0 and an error gives -1; both end the loop. The enclosing scope then
        // destroys the link object before its window class is unregistered.
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
    }
    mix::MRV_Interface::UnregisterLinkClass();
    SetEvent(g_Stopped);
}
} // namespace

namespace MrvMaxModule
{
bool StartModule(HINSTANCE module)
{
    MAXLINK_LOG(kLogInterface, "StartModule begin");
    g_Module = module;
    g_hMaxLinkCore = module;
    g_Deadline = DWORD(RegistryManager::get().GetProfileInt(
        kSection, "Deadline", int(mix::MRV_Interface::kDefaultDeadline)));
    // Created signalled, since no link thread runs yet; it is reset just before one starts.
    if (!g_Stopped)
        g_Stopped = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    if (!g_Window)
    {
        g_Window = std::make_unique<GMainThreadCommunicaionWnd>();
        if (!g_Window->Create(module))
            MAXLINK_LOG(kLogInterface, "the main-thread window cannot be made");
    }
    // A thread already started is kept, so a repeated call does not make a second link.
    if (!g_Thread.joinable())
    {
        ResetEvent(g_Stopped);
        HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        g_Thread = std::thread(LinkThread, started);
        WaitForSingleObject(started, kStartBound);
        CloseHandle(started);
    }
    MAXLINK_LOG(kLogInterface, "StartModule end");
    return true;
}

void StopModule()
{
    if (g_Thread.joinable())
    {
        PostThreadMessageA(g_ThreadId, WM_QUIT, 0, 0);
        // The link thread may be waiting on this thread's window meanwhile.
        while (MsgWaitForMultipleObjects(1, &g_Stopped, FALSE, INFINITE, QS_SENDMESSAGE) !=
               WAIT_OBJECT_0)
        {
            MSG msg;
            // Looking at the queue is what delivers messages sent from other threads; posted ones
            // stay in place. A plain join would leave both threads waiting on each other if the
            // link thread was in a request to this window.
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        }
        g_Thread.join();
    }
    // Destroyed only after the join, because the link object still announces its disconnection to
    // the window while it is taken down.
    if (g_Window)
        g_Window->Destroy();
    g_Window.reset();
}

GMainThreadCommunicaionWnd* Window()
{
    return g_Window.get();
}

HINSTANCE Instance()
{
    return g_Module;
}

std::string Text(unsigned id)
{
    char text[kTextLength] = {};
    // LoadStringA cuts a text at 1023 characters, the last place being the terminator.
    return g_Module && LoadStringA(g_Module, id, text, kTextLength) > 0 ? text : "";
}

std::string NameOf(const char* className)
{
    // "Class=(Name) Other=(Name) ...".
    const std::string table = Text(IDS_MAX_NAMES);
    const std::string key = std::string(className) + "=(";
    for (std::size_t at = table.find(key); at != std::string::npos; at = table.find(key, at + 1))
        if (at == 0 || table[at - 1] == ' ')
        {
            const std::size_t from = at + key.size();
            const std::size_t to = table.find(')', from);
            return to == std::string::npos ? std::string() : table.substr(from, to - from);
        }
    return {};
}

void SetDeadline(DWORD milliseconds)
{
    g_Deadline = milliseconds;
    // A link object made later takes the stored value in its constructor.
    if (MrvMaxInterface* link = MrvMaxInterface::GetInterface())
        link->SetDeadline(milliseconds);
}

DWORD Deadline()
{
    return g_Deadline;
}
} // namespace MrvMaxModule
