// The link client that every client of the socket link shares: the host
// plug-ins' stand-ins, the application's link object and later the host
// plug-ins themselves.
//
// A client holds one connection pair: it sends its requests on the
// request connection and reads their replies on the reply connection,
// from the thread that asks; a reader thread of its own reads the
// server's notifications from the request connection and hands each to
// the client interface's Dispatch, which answers on the reply connection.
// The two directions of a connection never mix, so the client answers
// notifications while it waits for a reply.
//
// The reader serves every notification it read whole and reads on,
// whatever the handler answered; it drops both connections after a code
// it does not know or a block that breaks the receive limits, and ends
// when a connection closes. Each client object keeps its own connections
// and link lock; the library's symbols stay inside the module that links
// it, so each module has its own.
#pragma once

#include "hostlink/client/SocketTransport.h"
#include "hostlink/comm/protocol/CommClientItf.h"
#include "hostlink/comm/protocol/Exchange.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace hostlink
{
/// What a client knows of its connection.
struct CClientState
{
    std::string host; // the dotted address the connections were opened to
    std::int32_t port = comm::kLinkPort;
    std::string session;
    std::string password;
    std::string uid;
    std::string application;
    bool connected = false;
    bool uiAttached = false;
    bool attachedAsClient = false;
    /// The reader still reads notifications: the server has not ended the
    /// connection.
    bool reading = false;
    /// A render answer is owed: a handler deferred it and it is not sent.
    bool replyDeferred = false;
    /// The server's return code of the last request; the command's code
    /// when its message could not be sent; 1 on a socket failure.
    std::int32_t lastReturnCode = 0;
    /// The socket error of the last request that failed on its connection
    /// (WSAETIMEDOUT: it missed its deadline; 0: the server ended the
    /// connection, or none).
    int lastSocketError = 0;
};

/// A server on this machine whose port another user's program holds:
/// nothing was sent to it, and its connections are closed.
class CStrangerServer : public CSockException
{
public:
    CStrangerServer(SOCKET socket, DWORD user, int port);
    DWORD User() const { return m_user; }

private:
    DWORD m_user;
};

/// "LOCAL_HOST", "local_host", the empty name and "127.0.0.1" give the
/// host "LOCAL_HOST" and the address "127.0.0.1"; another name is looked
/// up, stays as it is, and gives its first address. False when the
/// look-up fails. The address is written last, so host and address may be
/// one string, which then holds the address.
bool ResolveLinkHost(std::string& host, std::string& address);

/// Opens the call connection and then the answer connection to the dotted
/// address, each connect waiting at most `deadline` milliseconds (0: the
/// system's own wait). Throws CSockException: (0, 0) when StartupSockets
/// has not run, else the failing socket and its error (WSAETIMEDOUT past
/// the deadline); nothing stays open then.
std::pair<SOCKET, SOCKET> OpenLinkSockets(const std::string& address, int port,
                                          std::uint32_t deadline = 0);

/// Whether the other end of a connection to this machine is a program of
/// this process's user; throws CStrangerServer when it is not, or when
/// who holds it cannot be found.
void CheckServerOwner(SOCKET connection, int port);

/// The machine's name, whole (up to 255 characters).
std::string MachineName();

/// The port a host plug-in connects to: the link's 9966, or the port
/// MRV_LINK_PORT names (1 to 65535), with which tests serve on free ports
/// of their own.
int LinkServerPort();

class CLinkClient
{
public:
    /// How long the client waits for a connection and for the whole of a
    /// request and its reply (a second more for every `rateFloor` bytes
    /// that moved); renders wait longer.
    struct Deadlines
    {
        std::uint32_t connect = 30000;
        std::uint32_t reply = 30000;
        std::uint32_t render = 3600000;
        std::uint32_t rateFloor = 1 << 20;
    };

    explicit CLinkClient(comm::CCommClientItf& handlers) : m_handlers(handlers) {}
    ~CLinkClient();
    CLinkClient(const CLinkClient&) = delete;
    CLinkClient& operator=(const CLinkClient&) = delete;

    /// Opens the request and then the reply connection and starts reading
    /// notifications. Throws CSockException when a connection cannot be
    /// opened, and CStrangerServer (nothing sent, nothing open) when the
    /// port of this machine is another user's; false when the host cannot
    /// be resolved, and on a client that is connected already, whose
    /// connections stay as they are. A client whose server ended its
    /// connection connects anew. A host other than the local machine is
    /// used as named, with one warning in the log: the session's password
    /// travels unencrypted.
    bool Connect(const std::string& host, int port = comm::kLinkPort);
    /// Sends Detach Client and closes the pair once the server closed it,
    /// or after 30 ms; true when the command word was sent.
    bool DetachClient();
    /// The same with Detach UI.
    bool DetachUI();
    /// Detaches what is attached and closes the pair; the result of the
    /// last detach sent (true when none was).
    bool Disconnect();

    bool CreateSession(const std::string& session, const std::string& password);
    /// Attaches with the handlers' computer and application names.
    bool AttachClient(const std::string& session, const std::string& password,
                      const std::string& uid);
    bool AttachUI(const std::string& session, const std::string& password);

    /// Sends a command and reads its reply; true when the server returned
    /// 0. The return code is the state's last result.
    bool Request(std::int32_t code, std::initializer_list<std::int32_t> operands,
                 std::initializer_list<comm::COutgoingMessage> messages,
                 comm::CReceivedMessages* reply = nullptr);
    /// Sends a command that gets no reply (Set Key Frame Command).
    bool Send(std::int32_t code, std::initializer_list<comm::COutgoingMessage> messages);

    /// Deferred answers, sent from any thread once the handler that
    /// deferred has returned; each waits while a notification is handled,
    /// so answers never interleave. False, sending nothing, when that
    /// answer is not owed; else false only when it could not be written.
    /// A null buffer answers 1.
    bool ReplyRenderZBuffer(const comm::CZBuffer* buffer);
    bool ReplyRenderABuffer(const comm::CABuffer* buffer);
    /// Always answers 0 with the sets.
    bool ReplyRenderShadow(const std::vector<comm::CShadowProjParamSet>& sets);

    /// Runs the work under the link lock, after the notification being
    /// handled (or within it, on the reader's own thread): a host that
    /// sends deferred answers with SendOwedAnswer itself decides under it
    /// whether an answer is still to be sent.
    void WithLinkLock(const std::function<void()>& work);

    CClientState State() const;
    /// The sockets of the pair, from any thread (a cancel shuts them down).
    SOCKET CallSocket() const;
    SOCKET AnswerSocket() const;
    void SetDeadlines(const Deadlines& deadlines) { m_deadlines = deadlines; }
    /// Whether the reader still reads notifications.
    bool Reading() const;

private:
    void ReadNotifications();
    /// Waits until the server closed the pair after a detach, or 30 ms;
    /// shuts both connections down, ends the reader and closes the
    /// sockets that are open, each once.
    void ClosePair(bool waitForServer);
    bool Detach(std::int32_t code, bool& flag);
    bool SendOwed(std::int32_t code, bool succeeded, const comm::CStreamable* answer);
    /// The state changes under the link lock, which State reads it under.
    void SetLastReturnCode(std::int32_t code, int socketError = 0);

    comm::CCommClientItf& m_handlers;
    CClientState m_state;
    Deadlines m_deadlines;
    CSocketTransport m_request;
    CSocketTransport m_reply;
    // The link lock: a dispatch against deferred answers, connect and
    // close. Recursive, so a handler that answers too early is refused
    // rather than locked out.
    mutable std::recursive_mutex m_lock;
    // The state's own lock, never held while another is taken: a handler
    // that waits on the asking thread while the link lock is held must not
    // find that thread waiting to note a return code or read the state.
    mutable std::mutex m_stateLock;
    std::mutex m_requests; // one request of this client at a time
    std::thread m_reader;
    bool m_reading = false;
};
} // namespace hostlink
