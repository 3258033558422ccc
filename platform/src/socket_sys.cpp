// The system's TCP sockets for the Winsock layer (winsock.cpp).
#include "platform/src/socket_sys.h"
#include <atomic>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace mrv::sys
{
int SocketOpen(int family, int type, int protocol)
{
    // Close-on-exec is set as the socket is created, so no program started from another thread can
    // inherit it in between.
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

int SocketBind(int fd, const void* address, int length)
{
    return ::bind(fd, static_cast<const sockaddr*>(address), socklen_t(length));
}

int SocketListen(int fd, int backlog)
{
    return ::listen(fd, backlog);
}

int SocketAccept(int fd, void* address, int* length)
{
    // The address and its length are optional. The length goes in as the buffer's size and comes
    // back as the address's size, and is left alone when the accept fails.
    socklen_t n = length ? socklen_t(*length) : 0;
    int accepted =
        ::accept4(fd, static_cast<sockaddr*>(address), length ? &n : nullptr, SOCK_CLOEXEC);
    if (accepted >= 0 && length)
        *length = int(n);
    return accepted;
}

int SocketConnect(int fd, const void* address, int length)
{
    int result;
    do
        result = ::connect(fd, static_cast<const sockaddr*>(address), socklen_t(length));
    while (result < 0 && errno == EINTR);
    return result;
}

long SocketSend(int fd, const void* bytes, std::size_t length)
{
    long sent;
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE
    // that would end the process. Fewer bytes than asked may be sent, and the caller must send the
    // rest.
    do
        sent = ::send(fd, bytes, length, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

long SocketSendNow(int fd, const void* bytes, std::size_t length)
{
    long sent;
    // MSG_DONTWAIT applies to this one call, so the descriptor's own blocking mode is unchanged.
    do
        sent = ::send(fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (sent < 0 && errno == EINTR);
    return sent;
}

long SocketReceive(int fd, void* bytes, std::size_t length)
{
    long received;
    // Only an interrupted call is repeated. A result of 0 is passed on, which on a TCP stream
    // means the peer has finished sending, and an expired receive timeout comes back as -1 with
    // EAGAIN.
    do
        received = ::recv(fd, bytes, length, 0);
    while (received < 0 && errno == EINTR);
    return received;
}

int SocketShutdown(int fd, int how)
{
    // Any value other than 0 and 1 closes both directions.
    return ::shutdown(fd, how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR);
}

int SocketClose(int fd)
{
    return ::close(fd);
}

int SocketName(int fd, void* address, int* length)
{
    // The length must not be null here, unlike in SocketAccept: it is read before the call and
    // written after it.
    socklen_t n = socklen_t(*length);
    int result = ::getsockname(fd, static_cast<sockaddr*>(address), &n);
    *length = int(n);
    return result;
}

int SocketPeerName(int fd, void* address, int* length)
{
    socklen_t n = socklen_t(*length);
    int result = ::getpeername(fd, static_cast<sockaddr*>(address), &n);
    *length = int(n);
    return result;
}

int SocketReuseAddress(int fd, bool on)
{
    int value = on ? 1 : 0;
    return ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value);
}

int SocketNoDelay(int fd, bool on)
{
    int value = on ? 1 : 0;
    return ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

namespace
{
int SetTimeout(int fd, int option, std::uint32_t milliseconds)
{
    timeval wait{};
    // Splits into whole seconds and the rest in microseconds, which must stay below one million:
    // 2500 gives 2 s and 500000 µs. Zero gives an all-zero timeval, which turns the timeout off.
    wait.tv_sec = time_t(milliseconds / 1000);
    wait.tv_usec = suseconds_t(milliseconds % 1000) * 1000;
    return ::setsockopt(fd, SOL_SOCKET, option, &wait, sizeof wait);
}
} // namespace

int SocketReceiveTimeout(int fd, std::uint32_t milliseconds)
{
    return SetTimeout(fd, SO_RCVTIMEO, milliseconds);
}

int SocketSendTimeout(int fd, std::uint32_t milliseconds)
{
    return SetTimeout(fd, SO_SNDTIMEO, milliseconds);
}

bool LookUpHost(const std::string& name, std::vector<std::uint32_t>& addresses)
{
    addresses.clear();
    addrinfo hints{};
    // Asking for one family and one socket type keeps the resolver from listing the same address
    // once per socket type.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0)
        return false;
    for (addrinfo* a = found; a; a = a->ai_next)
        if (a->ai_family == AF_INET)
            addresses.push_back(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return !addresses.empty();
}

int HostName(char* name, std::size_t length)
{
    return ::gethostname(name, length);
}

std::uint32_t CurrentUser()
{
    return std::uint32_t(::geteuid());
}

std::string UserName(std::uint32_t user)
{
    passwd entry{};
    passwd* found = nullptr;
    char text[4096];
    // An unknown user is not an error to getpwuid_r: it returns 0 and leaves found null, so both
    // are tested. The strings of the entry lie in the local text buffer, so the name is copied
    // into the result before returning.
    if (::getpwuid_r(uid_t(user), &entry, text, sizeof text, &found) != 0 || !found ||
        !found->pw_name)
        return std::string();
    return found->pw_name;
}

namespace
{
/// Whether one of the process's descriptors is the socket of the inode.
bool ProcessHolds(const std::string& folder, const char* wanted)
{
    DIR* fds = ::opendir(folder.c_str());
    // A process that has ended or belongs to another user usually cannot be opened, and counts as
    // not holding the socket.
    if (!fds)
        return false;
    bool found = false;
    while (!found)
    {
        dirent* f = ::readdir(fds);
        if (!f)
            break;
        char target[64];
        const std::string link = folder + "/" + f->d_name;
        // readlink writes no terminator, so one byte is kept back for it. Entries that are not
        // links, such as "." and "..", fail here and are skipped.
        const long n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = 0;
        found = std::strcmp(target, wanted) == 0;
    }
    ::closedir(fds);
    return found;
}

/// The process found last: a client's connections come one after the
/// other.
std::atomic<std::uint32_t> g_lastOwner{0};

/// The inode's process among those this user may look into; 0 when none.
/// This process is looked at first (the application's own link client
/// lives in the server's process), then the one found last.
std::uint32_t ProcessOfSocket(unsigned long inode)
{
    char wanted[64];
    // This is the text Linux gives as the link target of a socket's descriptor; inode 4711 reads
    // "socket:[4711]".
    std::snprintf(wanted, sizeof wanted, "socket:[%lu]", inode);
    if (ProcessHolds("/proc/self/fd", wanted))
        return std::uint32_t(::getpid());
    // The remembered process is only a hint and its descriptors are checked afresh, so an ended
    // process or a reused number just leads on to the full search.
    const std::uint32_t last = g_lastOwner;
    if (last && ProcessHolds("/proc/" + std::to_string(last) + "/fd", wanted))
        return last;
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return 0;
    std::uint32_t found = 0;
    while (dirent* p = ::readdir(processes))
    {
        // Process folders are the ones named by a number; the other entries of /proc are passed
        // over.
        if (p->d_name[0] < '0' || p->d_name[0] > '9')
            continue;
        if (ProcessHolds(std::string("/proc/") + p->d_name + "/fd", wanted))
        {
            // When several processes share the socket, as after a fork, the first one listed is
            // taken.
            found = std::uint32_t(std::strtoul(p->d_name, nullptr, 10));
            break;
        }
    }
    ::closedir(processes);
    if (found)
        g_lastOwner = found;
    return found;
}
} // namespace

namespace
{
/// One pass over the system's table of TCP sockets.
bool FindInTable(std::uint32_t localAddress, std::uint16_t localPort, std::uint32_t remoteAddress,
                 std::uint16_t remotePort, std::uint32_t& user, unsigned long& inode)
{
    // The table prints each address as the number its four bytes make in
    // this machine's order, and each port in host order.
    FILE* table = std::fopen("/proc/net/tcp", "re");
    if (!table)
        return false;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, table))
    {
        unsigned slot, la, lp, ra, rp, state, uid;
        unsigned long ino;
        // Eight values are stored and the starred fields are skipped, so a line counts only when
        // all eight were read. The heading line fails at the first number and drops out here.
        if (std::sscanf(line, " %u: %8X:%4X %8X:%4X %2X %*X:%*X %*X:%*X %*X %u %*d %lu", &slot, &la,
                        &lp, &ra, &rp, &state, &uid, &ino) != 8)
            continue;
        if (la == localAddress && lp == ntohs(localPort) && ra == remoteAddress &&
            rp == ntohs(remotePort))
        {
            user = uid;
            inode = ino;
            found = true;
        }
    }
    std::fclose(table);
    return found;
}
} // namespace

bool LoopbackSocketOwner(std::uint32_t localAddress, std::uint16_t localPort,
                         std::uint32_t remoteAddress, std::uint16_t remotePort, std::uint32_t& user,
                         std::uint32_t* process)
{
    // The table is read in pieces, between which sockets come and go: a
    // line may be passed over once.
    constexpr int kPasses = 4;
    unsigned long inode = 0;
    bool found = false;
    // Stops at the first pass that finds the socket; one that is truly absent costs all four
    // passes.
    for (int pass = 0; pass < kPasses && !found; ++pass)
        found = FindInTable(localAddress, localPort, remoteAddress, remotePort, user, inode);
    if (!found)
        return false;
    // The search through /proc is costly, so it runs only when the caller wants the process. An
    // inode of 0 means no process can be matched, but the user is still reported and the call
    // succeeds.
    if (process)
        *process = inode ? ProcessOfSocket(inode) : 0;
    return true;
}
} // namespace mrv::sys
