// The broker of window messages between the processes of one user: the
// session folder, the handles, each process's listener and the requests it
// serves, the senders, the session's message ids and the files of named
// mutexes.
#include "platform/src/broker.h"

#include "platform/src/kernel_internal.h"
#include "platform/src/win_internal.h"

#include "platform/standalone/PrivateFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace mrv
{
namespace
{
constexpr const char* kSessionVariable = "MRV_WINDOW_SESSION";
constexpr const char* kPrivateSession = "private";
constexpr const char* kMessageFile = "messages";
constexpr UINT kFirstMessageId = 0xC000;
constexpr UINT kLastMessageId = 0xFFFF;
constexpr int kPidShift = 40;
constexpr int kMarkShift = 32;
/// Linux process ids stay below 2^22.
constexpr std::uint64_t kPidLimit = 1u << 22;
/// A request is written whole at once; its reader waits this long for it.
constexpr int kRequestBound = 5000;
/// A post or a question is answered at once; its sender waits this long.
constexpr int kQuickBound = 5000;
/// A sender that runs the messages sent to it looks at its queue this often.
constexpr int kQueueLook = 2;
/// WM_COPYDATA carries at most this many bytes.
constexpr std::uint32_t kMaxCopyData = 64u << 20;
/// Mutex names longer than this stay within the process.
constexpr std::size_t kMaxMutexName = 160;
constexpr std::uint32_t kMagic = 0x4256524D; // "MRVB"
constexpr DWORD kInvalidWindowHandle = 1400;

enum class Kind : std::uint32_t
{
    Send = 1,
    Post,
    BroadcastSend,
    BroadcastPost,
    Query,
    Last = Query
};

/// True for the messages that cross between processes: those whose values
/// are numbers (registered and application messages, WM_NULL, WM_CLOSE) and
/// WM_COPYDATA, which carries its block. A system message that takes a
/// pointer would hand over an address of another process.
bool Carried(UINT message)
{
    return message >= WM_USER || message == WM_NULL || message == WM_CLOSE ||
           message == WM_COPYDATA;
}

// Both ends are builds of this code on one machine: the records cross as
// they lie in memory, and every field is checked as it arrives.
struct Request
{
    std::uint32_t magic = kMagic;
    Kind kind = Kind::Send;
    std::uint64_t hwnd = 0;
    std::uint32_t message = 0;
    std::uint32_t flags = 0;
    std::uint64_t wParam = 0;
    std::uint64_t lParam = 0;
    std::uint32_t timeout = 0;
    std::uint32_t dataLength = 0; // WM_COPYDATA's bytes follow
    std::uint64_t dwData = 0;
};

struct Reply
{
    std::uint32_t magic = kMagic;
    std::uint32_t ok = 0;
    std::int64_t result = 0;
    std::uint32_t thread = 0;
    std::uint32_t reserved = 0;
};

// ---- the session folder -------------------------------------------------------------

bool IsPrivateFolder(const std::string& folder)
{
    struct stat st;
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

pid_t g_PrivateSessionOwner = 0;

void RemovePrivateSession()
{
    if (::getpid() != g_PrivateSessionOwner)
        return;
    const std::string& folder = WindowSessionFolder();
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                ::unlink((folder + entry->d_name).c_str());
        ::closedir(dir);
    }
    ::rmdir(folder.c_str());
}

std::string ResolveSessionFolder()
{
    const char* named = std::getenv(kSessionVariable);
    std::string folder;
    if (named && std::strcmp(named, kPrivateSession) == 0)
    {
        const std::string base = PrivateTemporaryFolder();
        if (base.empty())
            return std::string();
        std::string pattern = base + "session-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return std::string();
        // Its children join it.
        ::setenv(kSessionVariable, pattern.c_str(), 1);
        g_PrivateSessionOwner = ::getpid();
        std::atexit(RemovePrivateSession);
        folder = pattern;
    }
    else if (named && *named)
        folder = named;
    else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
             runtime && *runtime == '/' && IsPrivateFolder(runtime))
        folder = std::string(runtime) + "/morvane";
    else
    {
        const std::string base = PrivateTemporaryFolder();
        if (base.empty())
            return std::string();
        folder = base + "windows";
    }
    if (folder.empty() || folder[0] != '/')
        return std::string();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    return IsPrivateFolder(folder) ? folder + "/" : std::string();
}

// ---- handles --------------------------------------------------------------------------

std::uint64_t RunMark()
{
    static const std::uint64_t mark = []
    {
        unsigned char byte = 0;
        if (::getrandom(&byte, 1, 0) != 1)
            byte = static_cast<unsigned char>(::time(nullptr) ^ ::getpid());
        return std::uint64_t(byte);
    }();
    return mark;
}

std::uint64_t ProcessPrefix()
{
    return (std::uint64_t(CurrentProcessId()) << kPidShift) | (RunMark() << kMarkShift);
}

pid_t ProcessOf(HWND hwnd)
{
    const std::uint64_t value = reinterpret_cast<std::uintptr_t>(hwnd) >> kPidShift;
    return value > 0 && value < kPidLimit ? pid_t(value) : 0;
}

// ---- bytes on a socket ------------------------------------------------------------------

/// Counts what one send or receive moved; false when the socket ended or
/// failed (an interrupted call moved nothing).
bool Moved(ssize_t n, std::size_t& done)
{
    if (n < 0 && errno == EINTR)
        return true;
    if (n <= 0)
        return false;
    done += std::size_t(n);
    return true;
}

bool WriteAll(int fd, const void* bytes, std::size_t count)
{
    const char* at = static_cast<const char*>(bytes);
    for (std::size_t done = 0; done < count;)
        if (!Moved(::send(fd, at + done, count - done, MSG_NOSIGNAL), done))
            return false;
    return true;
}

/// Reads count bytes within milliseconds (-1: no limit). With runSends the
/// calling thread runs the messages sent to it meanwhile, as a sender does.
bool ReadAll(int fd, void* bytes, std::size_t count, int milliseconds, bool runSends)
{
    char* at = static_cast<char*>(bytes);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (std::size_t done = 0; done < count;)
    {
        int wait = -1;
        if (milliseconds >= 0)
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            wait = int(left.count());
        }
        if (runSends)
        {
            RunIncomingSends(Current());
            wait = wait < 0 ? kQueueLook : std::min(wait, kQueueLook);
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0 && !Moved(::recv(fd, at + done, count - done, 0), done))
            return false;
    }
    return true;
}

/// True when the other end of a connected local socket is a process of this
/// user (and, when pid is not 0, that process).
bool PeerIsOwnUser(int fd, pid_t pid)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return false;
    return cred.uid == ::geteuid() && (pid == 0 || cred.pid == pid);
}

std::string SocketPath(pid_t pid)
{
    const std::string& folder = WindowSessionFolder();
    return folder.empty() ? std::string() : folder + "w" + std::to_string(pid) + ".sock";
}

bool SocketAddress(pid_t pid, sockaddr_un& address)
{
    const std::string path = SocketPath(pid);
    if (path.empty())
        return false;
    if (path.size() >= sizeof address.sun_path)
        return false;
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// ---- the listener ---------------------------------------------------------------------------

std::atomic<pid_t> g_ListeningProcess{0};

void RemoveOwnSocket()
{
    sockaddr_un address;
    if (g_ListeningProcess == pid_t(CurrentProcessId()) &&
        SocketAddress(pid_t(CurrentProcessId()), address))
        ::unlink(address.sun_path);
}

void BroadcastHere(const Request& rq, LPARAM lParam)
{
    LocalBroadcast(rq.message, WPARAM(rq.wParam), lParam, rq.kind == Kind::BroadcastPost,
                   rq.flags & ~UINT(SMTO_BLOCK), rq.timeout);
}

Reply Run(const Request& rq, LPARAM lParam)
{
    Reply reply;
    const HWND hwnd = reinterpret_cast<HWND>(std::uintptr_t(rq.hwnd));
    const bool ours = !IsRemoteWindow(hwnd) && IsWindow(hwnd);
    switch (rq.kind)
    {
    case Kind::Send:
    {
        DWORD_PTR result = 0;
        reply.ok = ours && SendMessageTimeoutA(hwnd, rq.message, WPARAM(rq.wParam), lParam,
                                               rq.flags & ~UINT(SMTO_BLOCK), rq.timeout, &result);
        reply.result = std::int64_t(result);
        break;
    }
    case Kind::Post:
        reply.ok = ours && PostMessageA(hwnd, rq.message, WPARAM(rq.wParam), lParam);
        break;
    case Kind::BroadcastSend:
    case Kind::BroadcastPost:
        BroadcastHere(rq, lParam);
        reply.ok = 1;
        break;
    case Kind::Query:
        reply.thread = ours ? GetWindowThreadProcessId(hwnd, nullptr) : 0;
        reply.ok = reply.thread != 0;
        break;
    }
    return reply;
}

void Serve(int fd)
{
    Request rq;
    const bool read = ReadAll(fd, &rq, sizeof rq, kRequestBound, false) && rq.magic == kMagic &&
                      rq.kind >= Kind::Send && rq.kind <= Kind::Last &&
                      rq.dataLength <= kMaxCopyData;
    // A block lives only while its send runs: WM_COPYDATA is never posted.
    const bool posted = rq.kind == Kind::Post || rq.kind == Kind::BroadcastPost;
    if (!read || (rq.kind != Kind::Query && !Carried(rq.message)) ||
        (posted && rq.message == WM_COPYDATA))
    {
        ::close(fd);
        return;
    }
    std::vector<char> data;
    COPYDATASTRUCT copy{};
    LPARAM lParam = LPARAM(rq.lParam);
    if (rq.message == WM_COPYDATA && rq.kind != Kind::Query)
    {
        data.resize(rq.dataLength);
        if (!ReadAll(fd, data.data(), data.size(), kRequestBound, false))
        {
            ::close(fd);
            return;
        }
        copy.dwData = ULONG_PTR(rq.dwData);
        copy.cbData = rq.dataLength;
        copy.lpData = data.empty() ? nullptr : data.data();
        lParam = reinterpret_cast<LPARAM>(&copy);
    }
    const Reply reply = Run(rq, lParam);
    WriteAll(fd, &reply, sizeof reply);
    ::close(fd);
}

void Listen(int listener)
{
    for (;;)
    {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
        {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors or memory for now: the listener waits a
            // moment for some to come free.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            {
                ::poll(nullptr, 0, kQueueLook * 50);
                continue;
            }
            return;
        }
        // Only the user's own processes reach a window.
        if (!PeerIsOwnUser(fd, 0))
        {
            ::close(fd);
            continue;
        }
        // A request may wait for its window: each is served on its own.
        std::thread(Serve, fd).detach();
    }
}

// ---- the senders ------------------------------------------------------------------------

/// Connects to the listener of a process of this user; -1 when there is none.
int Connect(pid_t pid)
{
    sockaddr_un address;
    if (pid <= 0 || !SocketAddress(pid, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    {
        // What a process that ended left behind.
        if (errno == ECONNREFUSED && ::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlink(address.sun_path);
        ::close(fd);
        return -1;
    }
    if (!PeerIsOwnUser(fd, pid))
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

enum class Outcome
{
    Answered,
    Unreachable, // no such process in the session, or not of this user
    Unanswered
};

Outcome Exchange(pid_t pid, const Request& rq, const void* data, int bound, bool runSends,
                 Reply& reply)
{
    const int fd = Connect(pid);
    if (fd < 0)
        return Outcome::Unreachable;
    const bool done = WriteAll(fd, &rq, sizeof rq) &&
                      (rq.dataLength == 0 || WriteAll(fd, data, rq.dataLength)) &&
                      ReadAll(fd, &reply, sizeof reply, bound, runSends) && reply.magic == kMagic;
    ::close(fd);
    return done ? Outcome::Answered : Outcome::Unanswered;
}

Request MakeRequest(Kind kind, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                    DWORD timeout, const void** data)
{
    Request rq;
    rq.kind = kind;
    rq.hwnd = reinterpret_cast<std::uintptr_t>(hwnd);
    rq.message = message;
    rq.flags = flags;
    rq.wParam = wParam;
    rq.lParam = std::uint64_t(lParam);
    rq.timeout = timeout;
    *data = nullptr;
    if (message == WM_COPYDATA && lParam && kind != Kind::Query)
    {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        rq.dwData = copy->dwData;
        rq.dataLength = copy->lpData ? copy->cbData : 0;
        rq.lParam = 0;
        *data = copy->lpData;
    }
    return rq;
}

/// How long a sender waits for the answer: its time-out, and a moment more
/// for the way there and back.
int AnswerBound(DWORD timeout)
{
    return timeout == INFINITE
               ? -1
               : int(std::min<DWORD>(timeout, 0x7FFFFFFF - kQuickBound)) + kQuickBound;
}

/// The processes of the session with a listener, but this one.
std::vector<pid_t> SessionProcesses()
{
    std::vector<pid_t> out;
    const std::string& folder = WindowSessionFolder();
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir)
        return out;
    while (dirent* entry = ::readdir(dir))
    {
        unsigned long pid = 0;
        char tail[8] = {};
        if (std::sscanf(entry->d_name, "w%lu.%7s", &pid, tail) == 2 &&
            std::strcmp(tail, "sock") == 0 && pid != 0 && pid < kPidLimit &&
            pid_t(pid) != pid_t(CurrentProcessId()))
            out.push_back(pid_t(pid));
    }
    ::closedir(dir);
    return out;
}

// ---- files of the session ---------------------------------------------------------------

int OpenSessionFile(const std::string& name, bool create)
{
    const std::string& folder = WindowSessionFolder();
    if (folder.empty())
        return -1;
    const int fd = ::open((folder + name).c_str(),
                          O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// A mutex name as a file name: letters, digits, '_', '-' and '.' as they
/// are, every other byte as %XX.
std::string EscapedName(const std::string& name)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name)
        if (std::isalnum(c) || c == '_' || c == '-' || c == '.')
            out += char(c);
        else
        {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    return out;
}
} // namespace

const std::string& WindowSessionFolder()
{
    static const std::string* folder = new std::string(ResolveSessionFolder());
    return *folder;
}

namespace
{
// A new private session is made before anything is named in it.
[[maybe_unused]] const bool g_SessionAtStart = !WindowSessionFolder().empty();
} // namespace

HWND NewProcessWindowHandle()
{
    static std::atomic<std::uint32_t> next{0x10000};
    return reinterpret_cast<HWND>(std::uintptr_t(ProcessPrefix() | (next += 4)));
}

bool IsRemoteWindow(HWND hwnd)
{
    const pid_t pid = ProcessOf(hwnd);
    return pid != 0 && (reinterpret_cast<std::uintptr_t>(hwnd) >> kMarkShift) !=
                           (ProcessPrefix() >> kMarkShift);
}

DWORD WindowProcess(HWND hwnd)
{
    return DWORD(ProcessOf(hwnd));
}

void StartWindowBroker()
{
    static std::once_flag once;
    std::call_once(
        once,
        []
        {
            sockaddr_un address;
            if (!SocketAddress(::getpid(), address))
                return;
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return;
            ::unlink(address.sun_path);
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 64) != 0)
            {
                ::close(fd);
                return;
            }
            g_ListeningProcess = ::getpid();
            std::atexit(RemoveOwnSocket);
            std::thread(Listen, fd).detach();
        });
}

bool BrokerSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeout,
                LRESULT* result)
{
    const void* data = nullptr;
    const Request rq =
        MakeRequest(Kind::Send, hwnd, message, wParam, lParam, flags, timeout, &data);
    if (!Carried(message))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    Reply reply;
    const Outcome outcome = rq.dataLength > kMaxCopyData
                                ? Outcome::Unreachable
                                : Exchange(ProcessOf(hwnd), rq, data, AnswerBound(timeout),
                                           !(flags & SMTO_BLOCK), reply);
    if (outcome != Outcome::Answered || !reply.ok)
    {
        SetLastError(outcome == Outcome::Unanswered ? ERROR_TIMEOUT : kInvalidWindowHandle);
        return false;
    }
    if (result)
        *result = LRESULT(reply.result);
    return true;
}

bool BrokerPost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const void* data = nullptr;
    const Request rq = MakeRequest(Kind::Post, hwnd, message, wParam, lParam, 0, 0, &data);
    Reply reply;
    if (!Carried(message) || message == WM_COPYDATA ||
        Exchange(ProcessOf(hwnd), rq, data, kQuickBound, false, reply) != Outcome::Answered ||
        !reply.ok)
    {
        SetLastError(kInvalidWindowHandle);
        return false;
    }
    return true;
}

void BrokerBroadcast(UINT message, WPARAM wParam, LPARAM lParam, bool post, UINT flags,
                     DWORD timeout)
{
    const void* data = nullptr;
    const Request rq = MakeRequest(post ? Kind::BroadcastPost : Kind::BroadcastSend, nullptr,
                                   message, wParam, lParam, flags, timeout, &data);
    if (!Carried(message) || (post && message == WM_COPYDATA) || rq.dataLength > kMaxCopyData)
        return;
    for (pid_t pid : SessionProcesses())
    {
        Reply reply;
        Exchange(pid, rq, data, post ? kQuickBound : AnswerBound(timeout),
                 !post && !(flags & SMTO_BLOCK), reply);
    }
}

DWORD BrokerWindowThread(HWND hwnd)
{
    const void* data = nullptr;
    const Request rq = MakeRequest(Kind::Query, hwnd, 0, 0, 0, 0, 0, &data);
    Reply reply;
    return Exchange(ProcessOf(hwnd), rq, data, kQuickBound, false, reply) == Outcome::Answered &&
                   reply.ok
               ? reply.thread
               : 0;
}

UINT BrokerMessageId(const std::string& name)
{
    if (name.find('\n') != std::string::npos)
        return 0;
    const int fd = OpenSessionFile(kMessageFile, true);
    if (fd < 0)
        return 0;
    UINT id = 0;
    if (::flock(fd, LOCK_EX) == 0)
    {
        std::string text;
        char chunk[4096];
        for (ssize_t n; (n = ::pread(fd, chunk, sizeof chunk, off_t(text.size()))) > 0;)
            text.append(chunk, std::size_t(n));
        // Line i holds the name of id kFirstMessageId + i; a line a failed
        // writer cut short keeps its place.
        UINT index = 0;
        for (std::size_t at = 0; at < text.size() && id == 0; ++index)
        {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            if (text.compare(at, end - at, name) == 0)
                id = kFirstMessageId + index;
            at = end + 1;
        }
        const bool cut = !text.empty() && text.back() != '\n';
        const std::string line = (cut ? "\n" : "") + name + "\n";
        if (id == 0 && kFirstMessageId + index <= kLastMessageId &&
            ::pwrite(fd, line.data(), line.size(), off_t(text.size())) == ssize_t(line.size()))
            id = kFirstMessageId + index;
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return id;
}

int BrokerMutexFile(const std::string& name, bool create)
{
    if (name.empty() || name.size() > kMaxMutexName)
        return -1;
    return OpenSessionFile("mutex-" + EscapedName(name), create);
}
} // namespace mrv

BOOL MrvBrokerSocketPath(DWORD processId, char* path, size_t size)
{
    const std::string found = mrv::SocketPath(pid_t(processId));
    if (found.empty() || !path || found.size() >= size)
        return FALSE;
    std::memcpy(path, found.c_str(), found.size() + 1);
    return TRUE;
}

size_t MrvBrokerPostRequest(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void* bytes,
                            size_t capacity)
{
    const void* data = nullptr;
    const mrv::Request rq =
        mrv::MakeRequest(mrv::Kind::Post, hwnd, message, wParam, lParam, 0, 0, &data);
    if (!bytes || capacity < sizeof rq || rq.dataLength != 0)
        return 0;
    std::memcpy(bytes, &rq, sizeof rq);
    return sizeof rq;
}
