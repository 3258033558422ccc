// Windows Sockets: the subset the host link uses, over the system's TCP
// sockets. Byte order, addresses and records are those of Winsock; errors
// are Winsock codes, read with WSAGetLastError.
//
// Differences from the desktop system this layer follows:
// - a socket is a descriptor of the process, closed on exec;
// - send never raises a signal on a broken connection: it fails with
//   WSAECONNRESET;
// - closesocket of a socket that another thread waits on (accept, recv)
//   wakes that thread first: shut down, then closed;
// - SO_RCVTIMEO and SO_SNDTIMEO take a `DWORD` of milliseconds, as there;
//   an elapsed wait fails with WSAETIMEDOUT, also for accept, and
//   SO_SNDTIMEO bounds connect as well.
//
// Of our own: MrvLoopbackPeerOwner tells which user (and, where the
// system tells it, which process) holds the other end of a loopback
// connection; MrvSendWithoutWaiting sends what a connection takes at once.
//
// The system's headers and the Winsock ones meet in no unit (`src/socket_sys.cpp` holds the
// system's side). `MrvLoopbackPeerOwner` reads the kernel's table of TCP sockets for the user that
// holds the other end, and the descriptors of the processes this user may see for its process.
#pragma once

#include "platform/windef.h"

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)

#define AF_INET 2
#define SOCK_STREAM 1
#define IPPROTO_TCP 6
#define INADDR_ANY ((unsigned long)0x00000000)
#define INADDR_LOOPBACK 0x7f000001
#define INADDR_NONE 0xffffffff

#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define TCP_NODELAY 0x0001

#define SD_RECEIVE 0x00
#define SD_SEND 0x01
#define SD_BOTH 0x02

#define WSAEINTR 10004L
#define WSAEBADF 10009L
#define WSAEACCES 10013L
#define WSAEFAULT 10014L
#define WSAEINVAL 10022L
#define WSAEMFILE 10024L
#define WSAEWOULDBLOCK 10035L
#define WSAENOTSOCK 10038L
#define WSAEADDRINUSE 10048L
#define WSAEADDRNOTAVAIL 10049L
#define WSAENETDOWN 10050L
#define WSAECONNABORTED 10053L
#define WSAECONNRESET 10054L
#define WSAENOBUFS 10055L
#define WSAENOTCONN 10057L
#define WSAESHUTDOWN 10058L
#define WSAETIMEDOUT 10060L
#define WSAECONNREFUSED 10061L
#define WSASYSNOTREADY 10091L
#define WSAVERNOTSUPPORTED 10092L
#define WSANOTINITIALISED 10093L
#define WSAHOST_NOT_FOUND 11001L

struct in_addr
{
    uint32_t s_addr; // network order
};

struct sockaddr
{
    unsigned short sa_family;
    char sa_data[14];
};

struct sockaddr_in
{
    unsigned short sin_family;
    unsigned short sin_port; // network order
    struct in_addr sin_addr;
    unsigned char sin_zero[8];
};

typedef struct sockaddr SOCKADDR;
typedef struct sockaddr_in SOCKADDR_IN;

struct hostent
{
    char* h_name;
    char** h_aliases;
    int h_addrtype;
    int h_length;
    char** h_addr_list;
};
#define h_addr h_addr_list[0]

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

typedef struct WSAData
{
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
} WSADATA, *LPWSADATA;

/// Starts the library for the caller (versions up to 2.2); every start
/// is matched by a WSACleanup. The calls below fail with
/// WSANOTINITIALISED while no start is in force.
int WSAStartup(WORD version, LPWSADATA data);
int WSACleanup();
/// The last error of the calling thread's socket calls.
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET socket(int family, int type, int protocol);
int bind(SOCKET s, const struct sockaddr* address, int length);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, struct sockaddr* address, int* length);
int connect(SOCKET s, const struct sockaddr* address, int length);
/// The bytes sent (perhaps fewer than asked), or SOCKET_ERROR.
int send(SOCKET s, const char* bytes, int length, int flags);
/// The bytes received, 0 when the peer ended the connection, or
/// SOCKET_ERROR.
int recv(SOCKET s, char* bytes, int length, int flags);
int shutdown(SOCKET s, int how);
int closesocket(SOCKET s);
int setsockopt(SOCKET s, int level, int name, const char* value, int length);
int getsockname(SOCKET s, struct sockaddr* address, int* length);
int getpeername(SOCKET s, struct sockaddr* address, int* length);

/// The IPv4 addresses of a name (dotted or looked up); the record lives
/// until the thread's next call. Null with WSAHOST_NOT_FOUND.
struct hostent* gethostbyname(const char* name);
/// The machine's name; SOCKET_ERROR with WSAEFAULT when it does not fit.
/// The length is an int: the system's own gethostname, which a standard
/// header may declare beside it, takes a size_t.
int gethostname(char* name, int length);

unsigned long inet_addr(const char* dotted);
/// The dotted form, in a buffer of the calling thread.
char* inet_ntoa(struct in_addr address);
unsigned short htons(unsigned short value);
unsigned short ntohs(unsigned short value);
unsigned long htonl(unsigned long value);
unsigned long ntohl(unsigned long value);

/// Who holds the other end of a connected loopback socket: the user (from
/// the system's table of sockets) and, when the system shows it to this
/// user, the process (else 0). FALSE when the peer is not on the loopback
/// address or its owner cannot be found.
BOOL MrvLoopbackPeerOwner(SOCKET s, DWORD* userId, DWORD* processId);
/// Whether the other end of a connected loopback socket belongs to the
/// user this process runs as.
BOOL MrvLoopbackPeerIsThisUser(SOCKET s);
/// Sends what the connection takes now, never waiting for room (whatever
/// SO_SNDTIMEO says): the bytes sent, or SOCKET_ERROR, WSAEWOULDBLOCK when
/// it takes none now.
int MrvSendWithoutWaiting(SOCKET s, const char* bytes, int length);
/// The user this process runs as, as MrvLoopbackPeerOwner names users.
DWORD MrvCurrentUserId();
/// The name of a user as MrvLoopbackPeerOwner names them, or the user's
/// number when the system knows no name; its length, 0 (nothing written)
/// when it does not fit the buffer with its end.
DWORD MrvUserName(DWORD userId, LPSTR buffer, DWORD size);
