// Windows Sockets over the system's TCP sockets (socket_sys.cpp).
#include "platform/winsock2.h"

#include "platform/src/socket_sys.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Calls on an existing socket take one path: Descriptor turns the handle into a system descriptor,
// Started checks the start count, a function of mrv::sys does the work, and a failure's errno
// becomes a Winsock code for WSAGetLastError. A SOCKET is the descriptor's own number, so there is
// no table of sockets to keep in step. WSAStartup has to succeed before sockets or host look-ups
// work; the byte-order and address-text functions need no start. The start count is shared by all
// threads, while the last error and the returned host and text buffers belong to the calling
// thread.
std::atomic<int> g_starts{0};
// Set on failure and not cleared by a later success, so it tells something only straight after a
// call that failed.
thread_local int t_lastError = 0;

int WinsockError(int error)
{
    switch (error)
    {
    case EINTR:
        return WSAEINTR;
    case EBADF:
        return WSAENOTSOCK;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EFAULT:
        return WSAEFAULT;
    case EMFILE:
    case ENFILE:
        return WSAEMFILE;
    case EAGAIN:
        return WSAETIMEDOUT; // a wait of SO_RCVTIMEO or SO_SNDTIMEO elapsed
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return WSAENETDOWN;
    case ECONNABORTED:
        return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE:
        return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return WSAENOBUFS;
    case ENOTCONN:
        return WSAENOTCONN;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case EINPROGRESS:
        return WSAETIMEDOUT; // a connect outlasted SO_SNDTIMEO
    // Codes without a case of their own end here, so a raw system number never reaches the caller.
    default:
        return WSAEINVAL;
    }
}

int Fail(int error)
{
    t_lastError = error;
    return SOCKET_ERROR;
}

// Call it straight after the failed system call: anything run in between may overwrite errno.
int FailFromSystem()
{
    return Fail(WinsockError(errno));
}

bool Started()
{
    if (g_starts.load() > 0)
        return true;
    t_lastError = WSANOTINITIALISED;
    return false;
}

/// The descriptor of a socket, or -1 (with WSAENOTSOCK).
int Descriptor(SOCKET s)
{
    // The upper bound is the largest int; a greater handle would change its value in the cast
    // below. Whether the number is an open socket is left to the system call, whose EBADF or
    // ENOTSOCK also becomes WSAENOTSOCK.
    if (s == INVALID_SOCKET || s > SOCKET(0x7fffffff))
    {
        t_lastError = WSAENOTSOCK;
        return -1;
    }
    return int(s);
}

// For calls that only succeed or fail: a positive result becomes 0, so send and recv, which return
// byte counts, do without it.
int Checked(int result)
{
    return result < 0 ? FailFromSystem() : 0;
}

// The value must hold at least a DWORD, which setsockopt checks first. The copy avoids reading
// through a pointer that may not be aligned.
std::uint32_t TimeoutOf(const char* value, int length)
{
    DWORD milliseconds = 0;
    std::memcpy(&milliseconds, value, sizeof milliseconds);
    return milliseconds;
}
} // namespace

// Errors are returned directly and leave the thread's last error alone. Each success adds one
// start, to be matched by one WSACleanup.
int WSAStartup(WORD version, LPWSADATA data)
{
    if (!data)
        return WSAEFAULT;
    // The low byte is the major version: 0x0101 is 1.1, the lowest accepted, and 0x0001 is 1.0,
    // which is refused.
    const int major = version & 0xff, minor = (version >> 8) & 0xff;
    if (major < 1 || (major == 1 && minor < 1))
        return WSAVERNOTSUPPORTED;
    std::memset(data, 0, sizeof *data);
    // A request above 2.2 is answered with 2.2, a lower one with itself: 0x0003 (3.0) gives
    // 0x0202, while 0x0101 stays.
    data->wVersion = major > 2 || (major == 2 && minor > 2) ? MAKEWORD(2, 2) : version;
    data->wHighVersion = MAKEWORD(2, 2);
    std::snprintf(data->szDescription, sizeof data->szDescription, "TCP sockets");
    std::snprintf(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
    data->iMaxSockets = 0;
    ++g_starts;
    return 0;
}

int WSACleanup()
{
    int starts = g_starts.load();
    // A failed exchange reloads starts, so the test runs again on the fresh count. Threads
    // cleaning up together thus can't take the count below zero, as a plain decrement could.
    while (starts > 0 && !g_starts.compare_exchange_weak(starts, starts - 1))
    {
    }
    if (starts <= 0)
        return Fail(WSANOTINITIALISED);
    return 0;
}

int WSAGetLastError()
{
    return t_lastError;
}
void WSASetLastError(int error)
{
    t_lastError = error;
}

SOCKET socket(int family, int type, int protocol)
{
    if (!Started())
        return INVALID_SOCKET;
    if (family != AF_INET || type != SOCK_STREAM || (protocol != 0 && protocol != IPPROTO_TCP))
    {
        t_lastError = WSAEINVAL;
        return INVALID_SOCKET;
    }
    int fd = mrv::sys::SocketOpen(family, type, protocol);
    if (fd < 0)
    {
        // Called for the error code alone; its SOCKET_ERROR is dropped because this function
        // reports failure as INVALID_SOCKET.
        FailFromSystem();
        return INVALID_SOCKET;
    }
    return SOCKET(fd);
}

int bind(SOCKET s, const struct sockaddr* address, int length)
{
    int fd = Descriptor(s);
    // The handle is tested first, so a bad handle gives WSAENOTSOCK even before WSAStartup.
    if (fd < 0 || !Started())
        return SOCKET_ERROR;
    return Checked(mrv::sys::SocketBind(fd, address, length));
}

int listen(SOCKET s, int backlog)
{
    int fd = Descriptor(s);
    if (fd < 0 || !Started())
        return SOCKET_ERROR;
    return Checked(mrv::sys::SocketListen(fd, backlog));
}

SOCKET accept(SOCKET s, struct sockaddr* address, int* length)
{
    int fd = Descriptor(s);
    if (fd < 0 || !Started())
        return INVALID_SOCKET;
    int accepted = mrv::sys::SocketAccept(fd, address, length);
    if (accepted < 0)
    {
        FailFromSystem();
        return INVALID_SOCKET;
    }
    return SOCKET(accepted);
}

int connect(SOCKET s, const struct sockaddr* address, int length)
{
    int fd = Descriptor(s);
    if (fd < 0 || !Started())
        return SOCKET_ERROR;
    return Checked(mrv::sys::SocketConnect(fd, address, length));
}

int send(SOCKET s, const char* bytes, int length, int flags)
{
    int fd = Descriptor(s);
    if (fd < 0 || !Started())
        return SOCKET_ERROR;
    if (length < 0)
        return Fail(WSAEINVAL);
    long sent = mrv::sys::SocketSend(fd, bytes, std::size_t(length));
    return sent < 0 ? FailFromSystem() : int(sent);
}

int recv(SOCKET s, char* bytes, int length, int flags)
{
    int fd = Descriptor(s);
    if (fd < 0 || !Started())
        return SOCKET_ERROR;
    if (length < 0)
        return Fail(WSAEINVAL);
    long received = mrv::sys::SocketReceive(fd, bytes, std::size_t(length));
    // A count of 0 is passed on as a result, not as an error.
    return received < 0 ? FailFromSystem() : int(received);
}

int shutdown(SOCKET s, int how)
{
    int fd = Descriptor(s);
    if (fd < 0 || !Started())
        return SOCKET_ERROR;
    return Checked(mrv::sys::SocketShutdown(fd, how));
}

int closesocket(SOCKET s)
{
    int fd = Descriptor(s);
    if (fd < 0 || !Started())
        return SOCKET_ERROR;
    mrv::sys::SocketShutdown(fd, SD_BOTH); // wakes a thread that waits on it
    // Only the close decides the result; the shutdown may fail, as on a socket that was never
    // connected. Afterwards the system may give the same number to a new socket, so the handle
    // must not be used again.
    return Checked(mrv::sys::SocketClose(fd));
}

int setsockopt(SOCKET s, int level, int name, const char* value, int length)
{
    int fd = Descriptor(s);
    if (fd < 0 || !Started())
        return SOCKET_ERROR;
    if (!value || length < int(sizeof(DWORD)))
        return Fail(WSAEFAULT);
    // The options handled here all read one DWORD: zero or not for the switches, milliseconds for
    // the timeouts.
    DWORD flag = 0;
    std::memcpy(&flag, value, sizeof flag);
    if (level == SOL_SOCKET && name == SO_REUSEADDR)
        return Checked(mrv::sys::SocketReuseAddress(fd, flag != 0));
    if (level == SOL_SOCKET && name == SO_RCVTIMEO)
        return Checked(mrv::sys::SocketReceiveTimeout(fd, TimeoutOf(value, length)));
    if (level == SOL_SOCKET && name == SO_SNDTIMEO)
        return Checked(mrv::sys::SocketSendTimeout(fd, TimeoutOf(value, length)));
    if (level == IPPROTO_TCP && name == TCP_NODELAY)
        return Checked(mrv::sys::SocketNoDelay(fd, flag != 0));
    return Fail(WSAEINVAL);
}

int getsockname(SOCKET s, struct sockaddr* address, int* length)
{
    int fd = Descriptor(s);
    if (fd < 0 || !Started())
        return SOCKET_ERROR;
    if (!address || !length)
        return Fail(WSAEFAULT);
    return Checked(mrv::sys::SocketName(fd, address, length));
}

int getpeername(SOCKET s, struct sockaddr* address, int* length)
{
    int fd = Descriptor(s);
    if (fd < 0 || !Started())
        return SOCKET_ERROR;
    if (!address || !length)
        return Fail(WSAEFAULT);
    return Checked(mrv::sys::SocketPeerName(fd, address, length));
}

struct hostent* gethostbyname(const char* name)
{
    struct Record
    {
        hostent entry{};
        std::string name;
        std::vector<in_addr> addresses;
        std::vector<char*> list;
        char* noAliases = nullptr;
    };
    // The returned entry points into this record, so it holds only until the same thread's next
    // successful look-up.
    thread_local Record record;
    if (!Started())
        return nullptr;
    std::vector<std::uint32_t> found;
    if (!name || !mrv::sys::LookUpHost(name, found))
    {
        t_lastError = WSAHOST_NOT_FOUND;
        return nullptr;
    }
    record.name = name;
    record.addresses.clear();
    for (std::uint32_t a : found)
        record.addresses.push_back(in_addr{a});
    record.list.clear();
    // A second pass, because adding to addresses may move its elements; pointers into it are taken
    // only once it is full.
    for (in_addr& a : record.addresses)
        record.list.push_back(reinterpret_cast<char*>(&a));
    // The null ends the list for callers and must be in place before list.data() is taken.
    record.list.push_back(nullptr);
    record.entry.h_name = record.name.data();
    record.entry.h_aliases = &record.noAliases;
    record.entry.h_addrtype = AF_INET;
    record.entry.h_length = int(sizeof(in_addr));
    record.entry.h_addr_list = record.list.data();
    return &record.entry;
}

int gethostname(char* name, int length)
{
    if (!Started())
        return SOCKET_ERROR;
    if (!name || length <= 0)
        return Fail(WSAEFAULT);
    char whole[256] = {};
    // The last byte is kept out of the call and stays zero, so strlen always finds an end.
    if (mrv::sys::HostName(whole, sizeof whole - 1) < 0)
        return FailFromSystem();
    // The name is copied whole or not at all: "host" needs a length of 5.
    if (std::strlen(whole) + 1 > std::size_t(length))
        return Fail(WSAEFAULT);
    std::strcpy(name, whole);
    return 0;
}

unsigned long inet_addr(const char* dotted)
{
    if (!dotted)
        return INADDR_NONE;
    unsigned parts[4];
    char rest = 0;
    if (std::sscanf(dotted, "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &rest) !=
        4)
        return INADDR_NONE;
    std::uint32_t host = 0;
    for (unsigned part : parts)
    {
        if (part > 255)
            return INADDR_NONE;
        host = (host << 8) | part;
    }
    return htonl(host);
}

char* inet_ntoa(struct in_addr address)
{
    thread_local char text[16];
    const std::uint32_t host = std::uint32_t(ntohl(address.s_addr));
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", host >> 24, (host >> 16) & 0xff,
                  (host >> 8) & 0xff, host & 0xff);
    return text;
}

unsigned short htons(unsigned short value)
{
    // The shift works on an int, and the cast drops what passes 16 bits: 0x1234 becomes 0x3412.
    // The swap is unconditional, so it gives network order on little-endian machines only.
    return static_cast<unsigned short>((value >> 8) | (value << 8));
}
unsigned short ntohs(unsigned short value)
{
    return htons(value);
}

unsigned long htonl(unsigned long value)
{
    // Cut to 32 bits first, since unsigned long may have 64.
    std::uint32_t v = std::uint32_t(value);
    return ((v & 0xff) << 24) | ((v & 0xff00) << 8) | ((v >> 8) & 0xff00) | (v >> 24);
}
unsigned long ntohl(unsigned long value)
{
    return htonl(value);
}

namespace
{
// Results are written only on success; on failure the last error is set, by the two name calls
// themselves or below.
BOOL PeerOwner(SOCKET s, DWORD* userId, DWORD* processId)
{
    sockaddr_in ours{}, theirs{};
    int n = sizeof ours;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&ours), &n) != 0)
        return FALSE;
    n = sizeof theirs;
    if (getpeername(s, reinterpret_cast<sockaddr*>(&theirs), &n) != 0)
        return FALSE;
    // The top byte in host order is the first part of the address, so all of 127.x.x.x passes. The
    // owner of a peer on another machine can't be found here.
    if ((ntohl(theirs.sin_addr.s_addr) >> 24) != 127)
    {
        t_lastError = WSAEACCES;
        return FALSE;
    }
    std::uint32_t user = 0, process = 0;
    // The peer's address goes first because its own socket is sought, and that one has our address
    // as its far end.
    if (!mrv::sys::LoopbackSocketOwner(theirs.sin_addr.s_addr, theirs.sin_port,
                                       ours.sin_addr.s_addr, ours.sin_port, user,
                                       processId ? &process : nullptr))
    {
        t_lastError = WSAENOTCONN;
        return FALSE;
    }
    if (userId)
        *userId = user;
    if (processId)
        *processId = process;
    return TRUE;
}

} // namespace

BOOL MrvLoopbackPeerOwner(SOCKET s, DWORD* userId, DWORD* processId)
{
    // The process is looked for only when asked: it costs a walk over
    // the processes' descriptors.
    return PeerOwner(s, userId, processId);
}

BOOL MrvLoopbackPeerIsThisUser(SOCKET s)
{
    DWORD user = 0;
    // The look-up must succeed before the ids are compared: user starts as 0, which is also root's
    // id. FALSE therefore means either another user or a failed look-up.
    return PeerOwner(s, &user, nullptr) && user == mrv::sys::CurrentUser();
}

int MrvSendWithoutWaiting(SOCKET s, const char* bytes, int length)
{
    int fd = Descriptor(s);
    if (fd < 0 || !Started())
        return SOCKET_ERROR;
    if (length < 0)
        return Fail(WSAEINVAL);
    long sent = mrv::sys::SocketSendNow(fd, bytes, std::size_t(length));
    // Tested before FailFromSystem, which would report EAGAIN as WSAETIMEDOUT.
    if (sent < 0 && errno == EAGAIN)
        return Fail(WSAEWOULDBLOCK); // no room now: nothing waited for
    return sent < 0 ? FailFromSystem() : int(sent);
}

DWORD MrvCurrentUserId()
{
    return mrv::sys::CurrentUser();
}

DWORD MrvUserName(DWORD userId, LPSTR buffer, DWORD size)
{
    std::string name = mrv::sys::UserName(userId);
    // A user without a name is shown by number, so id 1000 gives "1000".
    if (name.empty())
        name = std::to_string(userId);
    // The end mark must fit too: "1000" needs a size of 5, though 4 is returned. On 0 the buffer
    // is untouched.
    if (!buffer || name.size() + 1 > size)
        return 0;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return DWORD(name.size());
}
