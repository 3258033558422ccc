// The session commands of the link server: Get Session List, Enum
// Connections, Create Session, Attach and Detach of clients and UIs.
#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/server/CommServer.h"

namespace hostlink
{
namespace
{
using comm::ReturnCode;

ReturnCode CreateCode(RegistryResult r)
{
    return r == RegistryResult::kOk                 ? comm::kOk
           : r == RegistryResult::kDuplicateSession ? comm::kDuplicateSessionName
                                                    : comm::kWeirdError;
}

ReturnCode AttachCode(RegistryResult r)
{
    switch (r)
    {
    case RegistryResult::kOk:
        return comm::kOk;
    case RegistryResult::kNoSuchSession:
        return comm::kInvalidSessionName;
    case RegistryResult::kWrongPassword:
        return comm::kInvalidPassword;
    case RegistryResult::kAlreadyClient:
        return comm::kClientAlreadyAttached;
    case RegistryResult::kUIAttached:
        return comm::kUIAlreadyAttached;
    case RegistryResult::kDuplicateUID:
        return comm::kUIDAlreadyExists;
    default:
        return comm::kWeirdError;
    }
}

/// Whether an attach got past the password: a wrong one, or a right one
/// refused for another reason or taken.
bool PasswordChecked(RegistryResult r)
{
    return r != RegistryResult::kNoSuchSession;
}

/// Reads the record of a request message; false when it does not hold one.
bool ReadRecord(comm::CMessageArchive& message, comm::CStreamable& record)
{
    try
    {
        record.Read(message);
        return true;
    }
    catch (const comm::ESceneException&)
    {
        return false;
    }
}
} // namespace

bool CCommServer::NotifySessionChanged(std::int32_t ui)
{
    const PairPtr pair = PairOf(ui);
    return pair && pair->Queue(FramedNotification(comm::kSessionChanged));
}

bool CCommServer::OnGetSessionList(int entry)
{
    std::lock_guard<std::mutex> lock(m_lock);
    comm::CSessionList list;
    const RegistryResult r = m_registry.ListSessions(list.names);
    if (r == RegistryResult::kOk)
        return Reply(entry, FramedReply(comm::kGetSessionList, comm::kOk, {list}));
    return Reply(entry, FramedReply(comm::kGetSessionList, r == RegistryResult::kNoSessions
                                                               ? comm::kNoAvailableSessions
                                                               : comm::kWeirdError));
}

bool CCommServer::OnEnumConnections(int entry, comm::CReceivedCommand& command)
{
    comm::CEnumConnectionsRequest request;
    if (!ReadRecord(*command.messages[0], request))
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<CClientEntry> clients;
    const RegistryResult r = m_registry.Enumerate(request.session, clients);
    if (r != RegistryResult::kOk)
        return Reply(entry, FramedReply(comm::kEnumConnections, comm::kInvalidSessionName));
    // Only the sender's own session is listed.
    const CSession* own = m_registry.SessionOf(CookieOf(entry));
    if (!own || own->name != request.session)
        return Reply(entry, FramedReply(comm::kEnumConnections, comm::kWeirdError));
    comm::CConnectionList list;
    for (const CClientEntry& c : clients)
        list.clients.push_back({c.cookie, c.computer, c.application, c.uid});
    return Reply(entry, FramedReply(comm::kEnumConnections, comm::kOk, {list}));
}

bool CCommServer::OnCreateSession(int entry, comm::CReceivedCommand& command)
{
    comm::CCreateSessionRequest request;
    const bool read = ReadRecord(*command.messages[0], request);
    std::lock_guard<std::mutex> lock(m_lock);
    const ReturnCode code =
        read ? CreateCode(m_registry.Create(request.session, request.password)) : comm::kWeirdError;
    return Reply(entry, FramedReply(comm::kCreateSession, code));
}

bool CCommServer::OnAttachClient(int entry, comm::CReceivedCommand& command)
{
    comm::CAttachClientRequest request;
    std::int32_t code = comm::kWeirdError;
    if (!ReadRecord(*command.messages[0], request))
        code = comm::kWeirdError;
    else if (request.version != comm::kClientVersion)
        code = comm::kWrongClientVersion;
    else if (!WaitForGuess(entry, request.session))
        return false;
    else
    {
        std::lock_guard<std::mutex> lock(m_lock);
        CClientEntry client{request.computer, request.application, request.uid, 0};
        const RegistryResult r =
            m_registry.AttachClient(CookieOf(entry), request.session, request.password, client);
        if (PasswordChecked(r))
            NotePassword(entry, request.session, r != RegistryResult::kWrongPassword);
        code = AttachCode(r);
        PublishCounts(); // before the client hears it attached
        std::int32_t ui = 0;
        if (code == comm::kOk &&
            m_registry.UIOfSession(request.session, ui) == RegistryResult::kOk &&
            !NotifySessionChanged(ui))
            code = comm::kWeirdError; // attached all the same
    }
    return Reply(entry, FramedReply(comm::kAttachClient, code));
}

bool CCommServer::OnDetachClient(int entry)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const std::int32_t cookie = CookieOf(entry);
    std::int32_t ui = 0;
    const bool hasUI =
        m_registry.UIForClient(cookie, ui) == RegistryResult::kOk && ui != 0 && ui != cookie;
    if (m_registry.DetachClient(cookie) == RegistryResult::kOk && hasUI)
        NotifySessionChanged(ui);
    PublishCounts();
    MarkEnded(entry); // its reader closes the pair
    return true;
}

bool CCommServer::OnAttachUI(int entry, comm::CReceivedCommand& command)
{
    comm::CAttachUIRequest request;
    std::int32_t code = comm::kWeirdError;
    if (!ReadRecord(*command.messages[0], request))
        code = comm::kWeirdError;
    else if (request.version != comm::kClientVersion)
        code = comm::kWrongClientVersion;
    else if (!WaitForGuess(entry, request.session))
        return false;
    else
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const RegistryResult r =
            m_registry.AttachUI(CookieOf(entry), request.session, request.password);
        if (PasswordChecked(r))
            NotePassword(entry, request.session, r != RegistryResult::kWrongPassword);
        code = AttachCode(r);
    }
    return Reply(entry, FramedReply(comm::kAttachUI, code));
}

bool CCommServer::OnDetachUI(int entry)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_registry.DetachUI(CookieOf(entry));
    PublishCounts();
    MarkEnded(entry);
    return true;
}
} // namespace hostlink
