// The sessions of the link server: named, password-protected, each with
// its clients in attach order and at most one user interface. Used only
// under the server lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostlink
{
/// What a registry operation found; the handlers map these to return
/// codes.
enum class RegistryResult
{
    kOk = 0,
    kNoSuchSession = 1, // or an empty name for create
    kWrongPassword = 2,
    kDuplicateSession = 3,
    kAlreadyClient = 4,
    kUIAttached = 5,
    kNotFound = 6,
    kNoSessions = 7,
    kDuplicateUID = 8,
};

struct CClientEntry
{
    std::string computer;
    std::string application;
    std::string uid;
    std::int32_t cookie = 0;
};

struct CSession
{
    std::string name;
    std::string password;
    std::vector<CClientEntry> clients;
    std::int32_t ui = 0; // 0: no user interface
};

class CSessionRegistry
{
public:
    RegistryResult Create(const std::string& name, const std::string& password);
    RegistryResult AttachClient(std::int32_t cookie, const std::string& name,
                                const std::string& password, const CClientEntry& client);
    /// Removes the session when it is left without clients and UI.
    RegistryResult DetachClient(std::int32_t cookie);
    RegistryResult AttachUI(std::int32_t cookie, const std::string& name,
                            const std::string& password);
    /// Removes the session when it has no clients.
    RegistryResult DetachUI(std::int32_t cookie);
    RegistryResult ListSessions(std::vector<std::string>& names) const;
    RegistryResult Enumerate(const std::string& name, std::vector<CClientEntry>& clients) const;
    RegistryResult UIOfSession(const std::string& name, std::int32_t& ui) const;
    /// The UI of the session the cookie is a client or the UI of.
    RegistryResult UIForClient(std::int32_t cookie, std::int32_t& ui) const;
    RegistryResult UIDOfClient(std::int32_t cookie, std::string& uid) const;

    /// The session whose client or UI the cookie is; null when none.
    const CSession* SessionOf(std::int32_t cookie) const;
    /// Whether the cookie is a client of the session.
    static bool IsClientOf(const CSession& session, std::int32_t cookie);

private:
    CSession* Find(const std::string& name);
    const CSession* Find(const std::string& name) const;

    std::vector<CSession> m_sessions; // in creation order
};
} // namespace hostlink
