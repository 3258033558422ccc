// Window messages and named mutexes between two processes of one user, and
// a process of another user refused (platform_window_peer is the other
// process).
#include "platform/program/TestSupport.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Its own namespace: batched with other test sources, its names stay apart.
namespace windowbroker
{
constexpr uid_t kNobody = 65534;
constexpr DWORD kSendBound = 10000;

struct Heard
{
    HWND peer = nullptr;
    DWORD peerProcess = 0;
    UINT peerHelloId = 0;
    LPARAM posted = 0;
    std::string copied;
    ULONG_PTR copiedValue = 0;
    int strangers = 0;
    int texts = 0;
};
Heard g_Heard;
UINT g_Hello = 0;
UINT g_Double = 0;
UINT g_Posted = 0;
UINT g_Stranger = 0;
HWND g_Own = nullptr;

LRESULT CALLBACK OwnProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the peer this test started: other programs of the session (other
    // tests' peers) hear the broadcast too.
    DWORD from = 0;
    if (message == g_Hello && reinterpret_cast<HWND>(wParam) != hwnd &&
        GetWindowThreadProcessId(reinterpret_cast<HWND>(wParam), &from) != 0 &&
        from == g_Heard.peerProcess)
    {
        g_Heard.peer = reinterpret_cast<HWND>(wParam);
        g_Heard.peerHelloId = UINT(lParam);
        return 0;
    }
    if (message == g_Posted)
    {
        g_Heard.posted = lParam;
        return 0;
    }
    if (message == g_Stranger)
    {
        ++g_Heard.strangers;
        return 0;
    }
    if (message == WM_SETTEXT)
    {
        ++g_Heard.texts;
        return TRUE;
    }
    if (message == WM_COPYDATA)
    {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        g_Heard.copied.assign(static_cast<const char*>(copy->lpData), copy->cbData);
        g_Heard.copiedValue = copy->dwData;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

/// Runs this process's messages until `ready` holds, within the tests' bound.
template <class Ready> bool PumpUntil(Ready ready)
{
    return mrvtest::WaitUntil(
        [&]
        {
            Pump();
            return ready();
        });
}

class WindowBroker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Heard = Heard{};
        g_Hello = RegisterWindowMessageA("MrvPeerHello");
        g_Double = RegisterWindowMessageA("MrvPeerDouble");
        g_Posted = RegisterWindowMessageA("MrvPeerPosted");
        g_Stranger = RegisterWindowMessageA("MrvPeerStranger");
        WNDCLASSA wc{};
        wc.lpfnWndProc = OwnProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "MrvWindowBrokerTest";
        RegisterClassA(&wc);
        g_Own = CreateWindowExA(0, "MrvWindowBrokerTest", "own", 0, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
        ASSERT_TRUE(g_Own);
    }
    void TearDown() override
    {
        DestroyWindow(g_Own);
        for (PROCESS_INFORMATION& p : started)
        {
            if (WaitForSingleObject(p.hProcess, 0) != WAIT_OBJECT_0)
                TerminateProcess(p.hProcess, 9);
            CloseHandle(p.hProcess);
        }
    }

    /// Starts the peer with its arguments without waiting for it.
    PROCESS_INFORMATION StartPeer(const std::string& arguments)
    {
        std::string line = mrvtest::QuoteArgument(MRV_WINDOW_PEER) + " " + arguments;
        PROCESS_INFORMATION p{};
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &p));
        started.push_back(p);
        return p;
    }

    /// Starts the peer's window and finds it by broadcast; null when it was
    /// not found in time.
    HWND StartWindowPeer(PROCESS_INFORMATION* started = nullptr)
    {
        const PROCESS_INFORMATION peer = StartPeer("window");
        if (started)
            *started = peer;
        g_Heard.peerProcess = peer.dwProcessId;
        // The peer answers the broadcast while this thread is still in it.
        PumpUntil(
            [&]
            {
                SendMessageTimeoutA(HWND_BROADCAST, g_Hello, WPARAM(g_Own), 0, SMTO_ABORTIFHUNG,
                                    1000, nullptr);
                return g_Heard.peer != nullptr;
            });
        return g_Heard.peer;
    }

    static DWORD ExitCode(HANDLE process)
    {
        DWORD code = 99;
        if (WaitForSingleObject(process, 20000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process, &code);
        return code;
    }

    std::vector<PROCESS_INFORMATION> started;
};

TEST_F(WindowBroker, MessagesReachAWindowOfAnotherProcessAndAnswersComeBack)
{
    PROCESS_INFORMATION peer{};
    const HWND other = StartWindowPeer(&peer);
    ASSERT_TRUE(other);
    EXPECT_EQ(g_Heard.peerHelloId, g_Hello) << "registered ids differ between the processes";
    EXPECT_TRUE(IsWindow(other));
    DWORD pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(other, &pid), 0u);
    EXPECT_EQ(pid, peer.dwProcessId);

    EXPECT_EQ(SendMessageA(other, g_Double, 21, 0), 43);
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutA(other, g_Double, 100, 0, SMTO_BLOCK, kSendBound, &answer));
    EXPECT_EQ(answer, 201u);

    ASSERT_TRUE(PostMessageA(other, g_Posted, WPARAM(g_Own), 77));
    EXPECT_TRUE(PumpUntil([] { return g_Heard.posted == 77; }));

    const char block[] = "MRV_MAX_DataEx\0\0with a NUL inside";
    COPYDATASTRUCT copy{5, DWORD(sizeof block), const_cast<char*>(block)};
    answer = 0;
    ASSERT_TRUE(SendMessageTimeoutA(other, WM_COPYDATA, WPARAM(g_Own),
                                    reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL, kSendBound,
                                    &answer));
    EXPECT_EQ(answer, sizeof block * 1000 + 5);
    EXPECT_EQ(g_Heard.copied, std::string(block, sizeof block));
    EXPECT_EQ(g_Heard.copiedValue, 5u);

    // A message that takes a pointer does not cross; the window still answers.
    EXPECT_FALSE(SendMessageTimeoutA(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("text"),
                                     SMTO_BLOCK, kSendBound, &answer));
    EXPECT_EQ(SendMessageA(other, g_Double, 1, 0), 3);

    // The handle stays valid while the window lives, and no longer.
    ASSERT_TRUE(PostMessageA(other, WM_CLOSE, 0, 0));
    EXPECT_EQ(ExitCode(peer.hProcess), 0u);
    EXPECT_FALSE(IsWindow(other));
    EXPECT_FALSE(SendMessageTimeoutA(other, g_Double, 1, 0, SMTO_BLOCK, kSendBound, &answer));
    EXPECT_FALSE(PostMessageA(other, g_Double, 1, 0));
}

TEST_F(WindowBroker, ASendEndsWhenTheProcessOfItsWindowEndsWhileRunningIt)
{
    PROCESS_INFORMATION peer{};
    const HWND other = StartWindowPeer(&peer);
    ASSERT_TRUE(other);
    std::atomic<bool> returned{false};
    std::thread sender(
        [&]
        {
            EXPECT_EQ(SendMessageA(other, RegisterWindowMessageA("MrvPeerEnd"), 0, 0), 0);
            returned = true;
        });
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return returned.load(); }));
    if (returned)
        sender.join();
    else
        sender.detach();
    EXPECT_EQ(ExitCode(peer.hProcess), 3u);
    EXPECT_FALSE(IsWindow(other));
}

TEST_F(WindowBroker, ANamedMutexIsSharedAndItsAbandonmentIsSeenByTheNextWaiter)
{
    const std::string name = "MrvBrokerTest-" + std::to_string(GetCurrentProcessId());
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_TRUE(mutex);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    HANDLE peer = StartPeer("wait " + name).hProcess;
    // The peer found the mutex taken and now waits for it.
    HANDLE ready = nullptr;
    ASSERT_TRUE(mrvtest::WaitUntil(
        [&] { return (ready = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, (name + "-ready").c_str())); }));
    CloseHandle(ready);
    ASSERT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(ExitCode(peer), 0u);
    // It ended holding the mutex.
    EXPECT_EQ(WaitForSingleObject(mutex, kSendBound), WAIT_ABANDONED);
    ASSERT_TRUE(ReleaseMutex(mutex));
    // Released, it is taken plainly, and it still exists for the other process.
    std::string output;
    ASSERT_TRUE(
        mrvtest::RunCommand(mrvtest::QuoteArgument(MRV_WINDOW_PEER) + " try " + name, &output));
    EXPECT_EQ(output, "183 0\n");
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    EXPECT_FALSE(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str()));
}

/// Makes the capability to pass by folder and file modes effective again
/// after the change of user (the permitted set was kept).
bool KeepAccessToFiles()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    data[0].effective = data[0].permitted = 1u << CAP_DAC_OVERRIDE;
    return ::syscall(SYS_capset, &header, data) == 0;
}

/// In a child: becomes nobody (keeping access to the files when asked),
/// connects to the broker's socket, writes the request and ends with 0 when
/// the broker answered, 1 when it closed without answering, 2 when the
/// socket could not be reached and 3 when the change of user failed. Only
/// calls that are safe after a fork.
[[noreturn]] void PostAsStranger(bool becomeNobody, bool keepAccess, const sockaddr_un& address,
                                 const std::vector<char>& request)
{
    if (becomeNobody)
    {
        if (keepAccess && ::prctl(PR_SET_KEEPCAPS, 1) != 0)
            ::_exit(3);
        if (::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(3);
        if (keepAccess && !KeepAccessToFiles())
            ::_exit(3);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ::_exit(2);
    // The broker may have closed the connection already.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
        ::_exit(1);
    char reply[64];
    ::_exit(::recv(fd, reply, sizeof reply, 0) > 0 ? 0 : 1);
}

TEST_F(WindowBroker, ARequestOfAnotherUserOrWithAPointerNeverReachesAWindow)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_TRUE(
        MrvBrokerSocketPath(GetCurrentProcessId(), address.sun_path, sizeof address.sun_path));
    auto request = [](UINT message, LPARAM lParam)
    {
        std::vector<char> bytes(256);
        bytes.resize(MrvBrokerPostRequest(g_Own, message, 0, lParam, bytes.data(), bytes.size()));
        return bytes;
    };

    struct Case
    {
        const char* what;
        UINT message;
        bool becomeNobody;
        bool keepAccess;
        int exitCode;
        int reached;
    };
    const Case cases[] = {
        // The same user's raw request reaches the window: the request is sound.
        {"the same user", g_Stranger, false, false, 0, 1},
        // An address of another process is never handed to a window.
        {"a message that takes a pointer", WM_SETTEXT, false, false, 1, 0},
        // The session's folder is closed to another user.
        {"another user", g_Stranger, true, false, 2, 0},
        // One that passes the folder anyway is refused by its credentials.
        {"another user past the folder", g_Stranger, true, true, 1, 0},
    };
    for (const Case& c : cases)
    {
        if (c.becomeNobody && ::geteuid() != 0)
        {
            if (mrvtest::InContinuousIntegration())
                ADD_FAILURE() << c.what << ": only root can start a process of another user";
            continue;
        }
        g_Heard.strangers = g_Heard.texts = 0;
        const std::vector<char> bytes = request(c.message, 0x1234);
        ASSERT_FALSE(bytes.empty());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            PostAsStranger(c.becomeNobody, c.keepAccess, address, bytes);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.what;
        // Whatever was posted has arrived once this process's own post has.
        PostMessageA(g_Own, g_Posted, 0, 1);
        EXPECT_TRUE(PumpUntil([] { return g_Heard.posted == 1; })) << c.what;
        g_Heard.posted = 0;
        EXPECT_EQ(g_Heard.strangers + g_Heard.texts, c.reached) << c.what;
    }
}
} // namespace windowbroker
