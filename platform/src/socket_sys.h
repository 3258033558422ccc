// The system's sockets, behind names of our own, for winsock.cpp: the
// system's headers and the Winsock ones cannot meet in one unit. Every
// call answers -1 with errno set on failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mrv::sys
{
int SocketOpen(int family, int type, int protocol);
int SocketBind(int fd, const void* address, int length);
int SocketListen(int fd, int backlog);
int SocketAccept(int fd, void* address, int* length);
int SocketConnect(int fd, const void* address, int length);
long SocketSend(int fd, const void* bytes, std::size_t length);
/// The same without waiting for room: -1 with EAGAIN when none.
long SocketSendNow(int fd, const void* bytes, std::size_t length);
long SocketReceive(int fd, void* bytes, std::size_t length);
int SocketShutdown(int fd, int how); // 0 read, 1 write, 2 both
int SocketClose(int fd);
int SocketName(int fd, void* address, int* length);
int SocketPeerName(int fd, void* address, int* length);
int SocketReuseAddress(int fd, bool on);
int SocketNoDelay(int fd, bool on);
/// 0 waits without end.
int SocketReceiveTimeout(int fd, std::uint32_t milliseconds);
int SocketSendTimeout(int fd, std::uint32_t milliseconds);
/// The IPv4 addresses of a name, in network order; false when none.
bool LookUpHost(const std::string& name, std::vector<std::uint32_t>& addresses);
int HostName(char* name, std::size_t length);
/// The owner of the loopback socket bound to `local` (network order
/// address and port) and connected to `remote`: its user and, when this
/// user may see it and `process` is given, its process (else 0).
bool LoopbackSocketOwner(std::uint32_t localAddress, std::uint16_t localPort,
                         std::uint32_t remoteAddress, std::uint16_t remotePort, std::uint32_t& user,
                         std::uint32_t* process);
std::uint32_t CurrentUser();
/// The name of a user; empty when the system knows none.
std::string UserName(std::uint32_t user);
} // namespace mrv::sys
