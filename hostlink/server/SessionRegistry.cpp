// The registry of sessions.
#include "hostlink/server/SessionRegistry.h"

#include <algorithm>

namespace hostlink
{
CSession* CSessionRegistry::Find(const std::string& name)
{
    for (CSession& s : m_sessions)
        if (s.name == name)
            return &s;
    return nullptr;
}

const CSession* CSessionRegistry::Find(const std::string& name) const
{
    return const_cast<CSessionRegistry*>(this)->Find(name);
}

bool CSessionRegistry::IsClientOf(const CSession& session, std::int32_t cookie)
{
    return std::any_of(session.clients.begin(), session.clients.end(),
                       [cookie](const CClientEntry& c) { return c.cookie == cookie; });
}

const CSession* CSessionRegistry::SessionOf(std::int32_t cookie) const
{
    for (const CSession& s : m_sessions)
        if (s.ui == cookie || IsClientOf(s, cookie))
            return &s;
    return nullptr;
}

RegistryResult CSessionRegistry::Create(const std::string& name, const std::string& password)
{
    if (name.empty())
        return RegistryResult::kNoSuchSession;
    if (Find(name))
        return RegistryResult::kDuplicateSession;
    m_sessions.push_back(CSession{name, password, {}, 0});
    return RegistryResult::kOk;
}

RegistryResult CSessionRegistry::AttachClient(std::int32_t cookie, const std::string& name,
                                              const std::string& password,
                                              const CClientEntry& client)
{
    CSession* session = Find(name);
    if (!session)
        return RegistryResult::kNoSuchSession;
    if (session->password != password)
        return RegistryResult::kWrongPassword;
    for (const CSession& s : m_sessions)
        if (IsClientOf(s, cookie))
            return RegistryResult::kAlreadyClient;
    for (const CClientEntry& c : session->clients)
        if (c.uid == client.uid)
            return RegistryResult::kDuplicateUID;
    CClientEntry entry = client;
    entry.cookie = cookie;
    session->clients.push_back(entry);
    return RegistryResult::kOk;
}

RegistryResult CSessionRegistry::DetachClient(std::int32_t cookie)
{
    for (auto s = m_sessions.begin(); s != m_sessions.end(); ++s)
    {
        auto c = std::find_if(s->clients.begin(), s->clients.end(),
                              [cookie](const CClientEntry& e) { return e.cookie == cookie; });
        if (c == s->clients.end())
            continue;
        s->clients.erase(c);
        if (s->clients.empty() && s->ui == 0)
            m_sessions.erase(s);
        return RegistryResult::kOk;
    }
    return RegistryResult::kNotFound;
}

RegistryResult CSessionRegistry::AttachUI(std::int32_t cookie, const std::string& name,
                                          const std::string& password)
{
    CSession* session = Find(name);
    if (!session)
        return RegistryResult::kNoSuchSession;
    if (session->password != password)
        return RegistryResult::kWrongPassword;
    if (session->ui != 0 || std::any_of(m_sessions.begin(), m_sessions.end(),
                                        [cookie](const CSession& s) { return s.ui == cookie; }))
        return RegistryResult::kUIAttached;
    session->ui = cookie;
    return RegistryResult::kOk;
}

RegistryResult CSessionRegistry::DetachUI(std::int32_t cookie)
{
    for (auto s = m_sessions.begin(); s != m_sessions.end(); ++s)
    {
        if (s->ui != cookie)
            continue;
        s->ui = 0;
        if (s->clients.empty())
            m_sessions.erase(s);
        return RegistryResult::kOk;
    }
    return RegistryResult::kNotFound;
}

RegistryResult CSessionRegistry::ListSessions(std::vector<std::string>& names) const
{
    names.clear();
    if (m_sessions.empty())
        return RegistryResult::kNoSessions;
    for (const CSession& s : m_sessions)
        names.push_back(s.name);
    return RegistryResult::kOk;
}

RegistryResult CSessionRegistry::Enumerate(const std::string& name,
                                           std::vector<CClientEntry>& clients) const
{
    const CSession* session = Find(name);
    if (!session)
        return RegistryResult::kNoSuchSession;
    clients = session->clients;
    return RegistryResult::kOk;
}

RegistryResult CSessionRegistry::UIOfSession(const std::string& name, std::int32_t& ui) const
{
    const CSession* session = Find(name);
    if (!session)
        return RegistryResult::kNoSuchSession;
    if (session->ui == 0)
        return RegistryResult::kNotFound;
    ui = session->ui;
    return RegistryResult::kOk;
}

RegistryResult CSessionRegistry::UIForClient(std::int32_t cookie, std::int32_t& ui) const
{
    const CSession* session = SessionOf(cookie);
    if (!session)
        return RegistryResult::kNotFound;
    ui = session->ui;
    return RegistryResult::kOk;
}

RegistryResult CSessionRegistry::UIDOfClient(std::int32_t cookie, std::string& uid) const
{
    for (const CSession& s : m_sessions)
        for (const CClientEntry& c : s.clients)
            if (c.cookie == cookie)
            {
                uid = c.uid;
                return RegistryResult::kOk;
            }
    return RegistryResult::kNotFound;
}
} // namespace hostlink
