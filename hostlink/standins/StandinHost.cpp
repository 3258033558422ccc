// standin_host: stands in for the Maya, XSI and LightWave plug-ins, which
// cannot run here. A host client of our own on the shared link client: it
// attaches with a given UID and answers notifications from a small script
// read from its standard input (never from its command line, which holds
// no password):
//
//   port <n>               the server's port
//   session <name>         the session to attach to
//   password <text>        its password
//   uid <text>             the client's unique identifier
//   application <text>     the client's application name
//   rendertype <n>         the answer to Get Render Type
//   object <type> <name>   an object of the host (lights too)
//   described <type> <name> <first> <last>
//                          an object with its standard parameters, placed at
//                          the origin, over the host's frames first to last
//   colour <hex> depth <d> what it renders into every pixel of a buffer
//   silent <code>          never answers this notification
//   go                     connects and attaches
//
// It then writes "attached" (or "refused <code>") and one line for each
// notification it gets. Each line it reads then is a request of its own:
//
//   copy <uid> <name> create|update
//                          sends its object to the client of that UID with
//                          Set Object (Copy Object) and writes "copied <code>"
//   remove <uid> <name>    Remove Object of the client's object (the name is
//                          the rest of the line): "removed <code>"
//
// It detaches when its standard input ends.
#include "hostlink/client/LinkClient.h"
#include "hostlink/comm/protocol/Payloads.h"

#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::mutex g_output;

void Say(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_output);
    std::cout << line << std::endl;
}

/// "<type> <name> <first> <last>": the object with its standard
/// parameters at the origin.
comm::CSceneObjectNode Described(std::istream& in)
{
    comm::CSceneObjectNode node;
    std::int32_t type = 0;
    std::string name;
    in >> type >> name >> node.firstFrame >> node.lastFrame;
    node.desc = comm::SceneObjectDesc(type, name);
    node.desc.DefineObject();
    comm::uniMatrix3D identity;
    identity.SetIdentity();
    if (node.desc.Block().Find("WCSMatrix"))
        node.desc.Block().Param("WCSMatrix").ValueAt(0) = comm::MultiValue::OfMatrix(identity);
    return node;
}

/// The cookies of the session's clients by UID.
std::int32_t CookieOf(hostlink::CLinkClient& client, const std::string& session,
                      const std::string& uid)
{
    comm::CEnumConnectionsRequest request;
    request.session = session;
    comm::CReceivedMessages reply;
    comm::CConnectionList list;
    if (client.Request(comm::kEnumConnections, {}, {request}, &reply))
        list.Read(*reply[0]);
    for (const auto& c : list.clients)
        if (c.uid == uid)
            return c.cookie;
    return -1;
}

/// Runs one request line; false for a line it does not know.
bool RunRequest(hostlink::CLinkClient& client, const std::string& session,
                const std::string& ownUid, const std::string& line)
{
    std::istringstream in(line);
    std::string word, uid, name, how;
    in >> word >> uid;
    if (word == "remove") // the name may hold blanks: the rest of the line
        std::getline(in >> std::ws, name);
    else
        in >> name >> how;
    const std::int32_t target = CookieOf(client, session, uid);
    if (word == "copy")
    {
        comm::CCopyObjectRequest copy;
        copy.source.names = {name};
        copy.target = {name};
        copy.create = how == "create";
        client.Request(comm::kCopyObject, {CookieOf(client, session, ownUid), target}, {copy});
        Say("copied " + std::to_string(client.State().lastReturnCode));
        return true;
    }
    if (word == "remove")
    {
        client.Request(comm::kRemoveObject, {target}, {comm::CNameList{name}});
        Say("removed " + std::to_string(client.State().lastReturnCode));
        return true;
    }
    return false;
}

std::string Names(const comm::CSceneObjectNode& node)
{
    std::string names = node.desc.Name();
    for (const comm::CSceneObjectNode& child : node.children)
        names += "," + Names(child);
    return names;
}

class StandinHost : public comm::CCommClientItf
{
public:
    std::string uid = "host";
    std::string application = "standin";
    std::int32_t renderType = 0;
    std::vector<comm::CSceneObjectNode> objects;
    std::uint32_t colour = 0x11223300;
    float depth = 1.0f;
    std::set<std::int32_t> silent;

    std::string ComputerName() const override { return hostlink::MachineName(); }
    std::string ClientName() const override { return application; }

    void Quit()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_quit = true;
        m_quitting.notify_all();
    }

    void OnSessionChanged() override { Say("114"); }
    bool OnGetObjectList(comm::CSceneObjectNode& root) override
    {
        Say("107");
        if (Silent(comm::kGetObjectList))
            return false;
        for (const comm::CSceneObjectNode& o : objects)
        {
            comm::CSceneObjectNode node;
            node.desc = o.desc;
            root.children.push_back(node);
        }
        return true;
    }
    bool OnGetObject(const comm::CNameList& names, comm::CSceneObjectNode& node, bool, std::int32_t,
                     std::int32_t) override
    {
        Say("108 " + (names.names.empty() ? std::string() : names.names.back()));
        if (Silent(comm::kGetObject) || names.names.empty())
            return false;
        for (const comm::CSceneObjectNode& o : objects)
            if (o.desc.Name() == names.names.back())
            {
                node = o;
                return true;
            }
        return false;
    }
    bool OnSetObject(const comm::CSceneObjectNode& node, const comm::CNameList&,
                     bool create) override
    {
        Say("109 " + Names(node) + (create ? " create" : ""));
        return !Silent(comm::kSetObject);
    }
    bool OnRemoveObject(const comm::CNameList& names) override
    {
        Say("110 " + (names.names.empty() ? std::string() : names.names.back()));
        return !Silent(comm::kRemoveObject);
    }
    bool OnRenderZBuffer(const comm::CClientRenderParams& params, comm::CZBuffer& buffer) override
    {
        std::ostringstream line;
        line << "112 type " << params.renderType << Shadows(params);
        if (buffer.FrameCount() > 0 && buffer.Width() > 0 && buffer.Height() > 0)
            line << " got " << std::hex << buffer[0].At(0, 0).colour;
        Say(line.str());
        if (Silent(comm::kRenderZBuffer))
            return false;
        for (std::int32_t f = 0; f < buffer.FrameCount(); ++f)
            for (comm::ZBufferElement& e : buffer[f].Elements())
                e = comm::ZBufferElement{colour, depth};
        return true;
    }
    bool OnRenderABuffer(const comm::CClientRenderParams& params, comm::CABuffer& buffer) override
    {
        Say("113 type " + std::to_string(params.renderType) + Shadows(params));
        if (Silent(comm::kRenderABuffer))
            return false;
        for (std::int32_t f = 0; f < buffer.FrameCount(); ++f)
            for (comm::CABufferPixel& p : buffer[f].Pixels())
            {
                p.Clear();
                p.Append(comm::CABufferElement{colour, depth, -1});
            }
        return true;
    }
    bool OnRenderShadow(const comm::CClientRenderParams& params,
                        std::vector<comm::CShadowProjParamSet>& sets) override
    {
        std::string lights;
        for (const comm::SceneObjectDesc& d : params.lights)
            lights += " " + d.Name();
        Say("116 " + std::to_string(params.firstShadowValue) + " " +
            std::to_string(params.secondShadowValue) + lights);
        if (Silent(comm::kRenderShadow))
            return false;
        if (renderType == comm::kAllLightsPerRequest)
            for (std::size_t j = 0; j < params.lights.size(); ++j)
            {
                comm::CShadowProjParamSet set;
                set.value = std::int32_t(j);
                sets.push_back(set);
            }
        else
        {
            comm::CShadowProjParamSet set;
            set.value = params.firstShadowValue;
            set.secondValue = params.secondShadowValue;
            sets.push_back(set);
        }
        return true;
    }
    bool OnGetRenderType(std::int32_t& type) override
    {
        Say("115");
        type = renderType;
        return !Silent(comm::kGetRenderType);
    }
    bool OnSetKeyFrame(comm::CSceneObjectNode& node, std::int32_t frame) override
    {
        Say("208 " + node.desc.Name() + " " + std::to_string(frame));
        return !Silent(comm::kSetKeyFrameCommand);
    }
    void OnSetAnimation(const comm::CSceneObjectNode& node) override
    {
        Say("209 " + node.desc.Name());
    }

private:
    /// A silent host keeps the notification until it quits, and fails it.
    bool Silent(std::int32_t code)
    {
        if (!silent.count(code))
            return false;
        std::unique_lock<std::mutex> lock(m_lock);
        m_quitting.wait(lock, [this] { return m_quit; });
        return true;
    }

    static std::string Shadows(const comm::CClientRenderParams& params)
    {
        std::string text;
        for (const comm::CShadowInfo& info : params.shadowInfos)
            text += " shadow " + info.name + " " + std::to_string(info.sets.size());
        return text;
    }

    std::mutex m_lock;
    std::condition_variable m_quitting;
    bool m_quit = false;
};
} // namespace

int main()
{
    StandinHost host;
    int port = comm::kLinkPort;
    std::string session, password, word;
    std::string line;
    while (std::getline(std::cin, line))
    {
        std::istringstream in(line);
        if (!(in >> word) || word == "go")
            break;
        if (word == "port")
            in >> port;
        else if (word == "session")
            in >> session;
        else if (word == "password")
            in >> password;
        else if (word == "uid")
            in >> host.uid;
        else if (word == "application")
            in >> host.application;
        else if (word == "rendertype")
            in >> host.renderType;
        else if (word == "object")
        {
            std::int32_t type = 0;
            std::string name;
            in >> type >> name;
            host.objects.emplace_back();
            host.objects.back().desc = comm::SceneObjectDesc(type, name);
        }
        else if (word == "described")
            host.objects.push_back(Described(in));
        else if (word == "colour")
        {
            std::string d;
            in >> std::hex >> host.colour >> std::dec >> d >> host.depth;
        }
        else if (word == "silent")
        {
            std::int32_t code = 0;
            in >> code;
            host.silent.insert(code);
        }
    }
    hostlink::CLinkClient client(host);
    try
    {
        if (!client.Connect("local_host", port))
        {
            Say("refused connect");
            return 1;
        }
    }
    catch (const hostlink::CSockException& e)
    {
        Say(std::string("refused ") + e.what());
        return 1;
    }
    if (!client.AttachClient(session, password, host.uid))
    {
        Say("refused " + std::to_string(client.State().lastReturnCode));
        return 1;
    }
    Say("attached");
    while (std::getline(std::cin, line))
        RunRequest(client, session, host.uid, line);
    host.Quit();
    client.Disconnect();
    Say("detached");
    return 0;
}
