#include "tools/linkui/session/LinkSession.h"

#include "hostlink/comm/protocol/RenderRequest.h"
#include "hostlink/comm/protocol/SceneObjectNode.h"
#include "platform/kernel.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace linkui
{
namespace
{
constexpr const char* kClientName = "LinkUI";
/// Get Object's frames that mean "the client's own range".
constexpr std::int32_t kOwnRange = -1;
/// How long a broken request waits to see the server end the connection.
constexpr auto kClosingSeen = std::chrono::milliseconds(300);
/// How long a cancelled request waits for the server to let the old
/// connection go before the session is attached again.
constexpr auto kReattachBound = std::chrono::seconds(20);
constexpr auto kReattachStep = std::chrono::milliseconds(100);
constexpr long kHighestPort = 65535;

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

/// The objects of a tree, depth first, with their parents and paths.
void Flatten(const comm::CSceneObjectNode& node, const std::string& parent,
             std::vector<std::string> path, std::vector<ListedObject>& out)
{
    for (const comm::CSceneObjectNode& child : node.children)
    {
        ListedObject object;
        object.name = child.desc.Name();
        object.type = child.desc.Type();
        object.parent = parent;
        object.path = path;
        object.path.push_back(object.name);
        out.push_back(object);
        Flatten(child, object.name, object.path, out);
    }
}

/// Whether an ancestor of the object is among the objects too.
bool UnderAnother(const ListedObject& object, const std::vector<ListedObject>& objects)
{
    return std::any_of(objects.begin(), objects.end(),
                       [&](const ListedObject& other)
                       {
                           return other.path.size() < object.path.size() &&
                                  std::equal(other.path.begin(), other.path.end(),
                                             object.path.begin());
                       });
}

bool IsLight(std::int32_t type)
{
    return type == comm::kOmniLight || type == comm::kSpotlight || type == comm::kParallelLight;
}

bool IsApplication(const SessionClient& client)
{
    return client.application == comm::kApplicationClientName;
}

std::string Several(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

/// A picture of a frame's colours.
RenderedPicture PictureOf(const comm::CZBufferFrame& frame)
{
    RenderedPicture p{frame.Width(), frame.Height(), {}};
    p.pixels.reserve(frame.Elements().size());
    for (const comm::ZBufferElement& e : frame.Elements())
        p.pixels.push_back(comm::RedOf(e.colour) << 16 | comm::GreenOf(e.colour) << 8 |
                           comm::BlueOf(e.colour));
    return p;
}

/// The fragments of each pixel laid over each other in their order, each
/// covering what lies behind it by its opacity.
RenderedPicture PictureOf(const comm::CABufferFrame& frame)
{
    constexpr double kFull = 255.0;
    RenderedPicture p{frame.Width(), frame.Height(), {}};
    for (std::int32_t y = 0; y < frame.Height(); ++y)
        for (std::int32_t x = 0; x < frame.Width(); ++x)
        {
            double r = 0, g = 0, b = 0, through = 1;
            for (const comm::CABufferElement& f : frame.At(x, y))
            {
                r += through * comm::RedOf(f.colour);
                g += through * comm::GreenOf(f.colour);
                b += through * comm::BlueOf(f.colour);
                through *= comm::FourthOf(f.colour) / kFull;
            }
            auto byte = [](double v) { return std::uint32_t(std::clamp(v, 0.0, 255.0)); };
            p.pixels.push_back(byte(r) << 16 | byte(g) << 8 | byte(b));
        }
    return p;
}
} // namespace

std::string TypeText(std::int32_t type)
{
    switch (type)
    {
    case comm::kMesh:
        return "Mesh";
    case comm::kCamera:
        return "Camera";
    case comm::kOmniLight:
        return "Omni light";
    case comm::kSpotlight:
        return "Spotlight";
    case comm::kParallelLight:
        return "Parallel light";
    case comm::kBoundingBox:
        return "Box";
    case comm::kViewport:
        return "View";
    case comm::kNullObject:
        return "Null";
    default:
        return "Object " + std::to_string(type);
    }
}

const char* RenderKindText(RenderKind kind)
{
    switch (kind)
    {
    case RenderKind::kDepth:
        return "Depth buffer";
    case RenderKind::kDepthWithShadows:
        return "Depth buffer with shadow maps";
    case RenderKind::kCoverage:
        return "Coverage buffer";
    }
    return "";
}

std::string ReturnWords(std::int32_t code)
{
    switch (code)
    {
    case comm::kOk:
        return "Done";
    case comm::kWeirdError:
        return "The request failed: a client refused it or did not answer in time";
    case comm::kInvalidSessionName:
        return "There is no session of that name";
    case comm::kUIAlreadyAttached:
        return "The session already has a user interface";
    case comm::kCookieNotFound:
        return "The client is no longer attached";
    case comm::kNoAvailableSessions:
        return "The server has no session";
    default:
        return comm::ReturnCodeText(code);
    }
}

bool ParseServer(const std::string& text, std::string& host, int& port)
{
    const std::size_t colon = text.rfind(':');
    host = text.substr(0, colon);
    port = hostlink::LinkServerPort();
    if (colon == std::string::npos)
        return true;
    const std::string digits = text.substr(colon + 1);
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || value < 1 || value > kHighestPort)
        return false;
    port = int(value);
    return true;
}

std::string ReadableName(const std::string& application)
{
    static const std::pair<const char*, const char*> kNames[] = {
        {comm::kApplicationClientName, "Morvane"},
        {"MAYA", "Maya"},
        {"SoftImageXSI", "XSI"},
    };
    for (const auto& [sent, readable] : kNames)
        if (application == sent)
            return readable;
    return application;
}

void NameClients(std::vector<SessionClient>& clients)
{
    for (SessionClient& c : clients)
    {
        c.name = ReadableName(c.application);
        const auto same = std::count_if(clients.begin(), clients.end(),
                                        [&](const SessionClient& o)
                                        { return ReadableName(o.application) == c.name; });
        if (same > 1)
            c.name += " (" + c.uid + ")";
    }
}

namespace
{
/// Reads the reply's first message into the record; the failure in words.
Outcome ReadAnswer(const comm::CReceivedMessages& reply, comm::CStreamable& record,
                   const std::string& from)
{
    try
    {
        if (reply.empty() || !reply[0])
            throw std::runtime_error("no message came");
        reply[0]->ReadObject(record);
        return {true, std::string()};
    }
    catch (const std::exception& e)
    {
        return {false, from + " sent an answer LinkUI could not read (" + e.what() + ")"};
    }
}

std::string HostText(const std::string& host)
{
    return "The host " + Quoted(host);
}
} // namespace

Outcome ReadClientList(const comm::CReceivedMessages& reply, std::vector<SessionClient>& clients)
{
    comm::CConnectionList list;
    Outcome read = ReadAnswer(reply, list, "The server");
    if (!read.ok)
        return read;
    clients.clear();
    for (const auto& c : list.clients)
        clients.push_back({c.cookie, c.computer, c.application, c.uid, std::string()});
    NameClients(clients);
    return {true, Several(clients.size(), "client", "clients") + " in the session"};
}

Outcome ReadObjectList(const comm::CReceivedMessages& reply, const std::string& host,
                       std::vector<ListedObject>& objects)
{
    comm::CObjectList list;
    Outcome read = ReadAnswer(reply, list, HostText(host));
    if (!read.ok)
        return read;
    objects.clear();
    Flatten(list.root, std::string(), {}, objects);
    return {true, Several(objects.size(), "object", "objects")};
}

Outcome ReadObjectNode(const comm::CReceivedMessages& reply, const std::string& host,
                       comm::CSceneObjectNode& node)
{
    return ReadAnswer(reply, node, HostText(host));
}

namespace
{
/// The first frame of a buffer the rendering came back in, of the size
/// asked for, as a picture.
template <class Buffer>
Outcome ReadPicture(const comm::CReceivedMessages& reply, std::int32_t width, std::int32_t height,
                    RenderedPicture& picture)
{
    Buffer buffer;
    if (Outcome o = ReadAnswer(reply, buffer, "A client of the rendering"); !o.ok)
        return o;
    if (buffer.FrameCount() < 1)
        return {false, "The rendering came back without a frame"};
    // The picture shows as asked, or not at all.
    const std::int32_t w = buffer[0].Width(), h = buffer[0].Height();
    if (w != width || h != height)
        return {false, "The rendering came back " + std::to_string(w) + " x " + std::to_string(h) +
                           " instead of " + std::to_string(width) + " x " + std::to_string(height)};
    RenderedPicture read = PictureOf(buffer[0]);
    if (read.pixels.size() != std::size_t(width) * std::size_t(height))
        return {false, "The rendering came back with " + std::to_string(read.pixels.size()) +
                           " pixels instead of " + std::to_string(width * height)};
    picture = std::move(read);
    return {true, std::string()};
}
} // namespace

Outcome ReadRendering(const comm::CReceivedMessages& reply, bool coverage, std::int32_t width,
                      std::int32_t height, RenderedPicture& picture)
{
    return coverage ? ReadPicture<comm::CABuffer>(reply, width, height, picture)
                    : ReadPicture<comm::CZBuffer>(reply, width, height, picture);
}

// ---- the session's handlers -----------------------------------------------------------------

class LinkSession::Handlers : public comm::CCommClientItf
{
public:
    explicit Handlers(std::atomic<int>& changes) : m_changes(changes) {}
    std::string ComputerName() const override { return hostlink::MachineName(); }
    std::string ClientName() const override { return kClientName; }
    void OnSessionChanged() override
    {
        ++m_changes;
        Tell();
    }
    void Tell()
    {
        std::function<void()> changed;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            changed = m_changed;
        }
        if (changed)
            changed();
    }
    void Set(std::function<void()> changed)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_changed = std::move(changed);
    }

private:
    std::atomic<int>& m_changes;
    std::mutex m_lock;
    std::function<void()> m_changed;
};

LinkSession::LinkSession()
    : m_handlers(std::make_unique<Handlers>(m_changes)),
      m_link(std::make_unique<hostlink::CLinkClient>(*m_handlers))
{
}

LinkSession::~LinkSession()
{
    Close();
}

void LinkSession::OnChange(std::function<void()> changed)
{
    m_handlers->Set(std::move(changed));
}

bool LinkSession::Attached() const
{
    return m_attached.load() && m_link->Reading();
}

bool LinkSession::ClosedByServer() const
{
    return m_attached.load() && !m_cancelled.load() && !m_link->Reading();
}

Outcome LinkSession::Open(const std::string& server, const std::string& session,
                          const std::string& password)
{
    Close();
    m_server = server.empty() ? comm::kLinkAddress : server;
    m_session = session;
    m_password = password;
    if (session.empty())
        return {false, "Type the name of the session"};
    if (!ParseServer(m_server, m_host, m_port))
        return {false, "The server's port is no number from 1 to 65535: " + m_server};
    try
    {
        if (!m_link->Connect(m_host, m_port))
            return {false, "The server host " + Quoted(m_host) + " is not known"};
    }
    catch (const hostlink::CSockException&)
    {
        return {false, "No link server answers at " + m_host + " port " + std::to_string(m_port)};
    }
    if (!m_link->AttachUI(session, password))
    {
        Outcome failed = Failed("The session could not be opened");
        m_link->Disconnect();
        return failed;
    }
    m_attached = true;
    return {true, "Attached to the session " + Quoted(session) + " on " + m_server};
}

void LinkSession::Close()
{
    std::lock_guard<std::mutex> lock(m_linkLock);
    m_attached = false;
    m_link->Disconnect();
}

Outcome LinkSession::Failed(const std::string& what)
{
    const std::int32_t code = m_link->State().lastReturnCode;
    if (m_cancelled.load())
        return {false, what + ": cancelled"};
    // A reply that never came: the server may have ended the connection.
    if (code == comm::kWeirdError)
    {
        const auto until = std::chrono::steady_clock::now() + kClosingSeen;
        while (m_link->Reading() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!m_link->Reading())
            return {false, "The server closed the connection"};
    }
    return {false, what + ": " + ReturnWords(code)};
}

Outcome LinkSession::Clients(std::vector<SessionClient>& clients)
{
    comm::CEnumConnectionsRequest request;
    request.session = m_session;
    comm::CReceivedMessages reply;
    if (!m_link->Request(comm::kEnumConnections, {}, {request}, &reply))
        return Failed("The session's clients could not be listed");
    std::vector<SessionClient> listed;
    Outcome read = ReadClientList(reply, listed);
    if (!read.ok)
        return read;
    clients = listed;
    std::lock_guard<std::mutex> lock(m_namesLock);
    m_named = std::move(listed);
    return read;
}

std::string LinkSession::NameOf(std::int32_t cookie) const
{
    std::lock_guard<std::mutex> lock(m_namesLock);
    for (const SessionClient& c : m_named)
        if (c.cookie == cookie)
            return c.name;
    return "client " + std::to_string(cookie);
}

Outcome LinkSession::Objects(std::int32_t cookie, std::vector<ListedObject>& objects)
{
    comm::CReceivedMessages reply;
    if (!m_link->Request(comm::kGetObjectList, {cookie}, {}, &reply))
        return Failed("The object list could not be fetched");
    std::vector<ListedObject> read;
    Outcome outcome = ReadObjectList(reply, NameOf(cookie), read);
    if (outcome.ok)
        objects = std::move(read);
    return outcome;
}

Outcome LinkSession::Copy(const SessionClient& source, const std::vector<ListedObject>& objects,
                          const SessionClient& target,
                          const std::vector<ListedObject>& targetObjects)
{
    if (objects.empty())
        return {false, "Select the objects to copy"};
    if (source.cookie == target.cookie)
        return {false, "Objects are copied to another client"};
    std::size_t copied = 0;
    std::string last;
    for (const ListedObject& object : objects)
    {
        if (UnderAnother(object, objects))
            continue; // it goes with its parent
        comm::CCopyObjectRequest copy;
        copy.source.names.names = object.path;
        copy.source.includeChildren = true;
        copy.source.firstFrame = copy.source.lastFrame = kOwnRange;
        const bool home = object.name.rfind("[" + target.uid + "]", 0) == 0;
        copy.direction = home ? comm::kRemoveTargetTag : comm::kTagWithSource;
        last = home ? comm::UntaggedName(object.name, target.uid)
                    : comm::TaggedName(object.name, source.uid);
        const auto there =
            std::find_if(targetObjects.begin(), targetObjects.end(),
                         [&](const ListedObject& o) { return o.parent.empty() && o.name == last; });
        copy.create = there == targetObjects.end();
        if (!copy.create)
            copy.target.names = there->path;
        comm::CReceivedMessages reply;
        if (!m_link->Request(comm::kCopyObject, {source.cookie, target.cookie}, {copy}, &reply))
            return Failed("The copy of " + Quoted(object.name) + " from " + source.name + " to " +
                          target.name + " failed" +
                          (copied ? " (" + Several(copied, "object", "objects") + " copied)"
                                  : std::string()));
        ++copied;
    }
    if (copied == 1)
        return {true, "Copied to " + target.name + " as " + Quoted(last)};
    return {true, "Copied " + Several(copied, "object", "objects") + " from " + source.name +
                      " to " + target.name};
}

Outcome LinkSession::Remove(const SessionClient& owner, const std::vector<ListedObject>& objects)
{
    if (objects.empty())
        return {false, "Select the objects to remove"};
    std::size_t removed = 0;
    for (const ListedObject& object : objects)
    {
        if (UnderAnother(object, objects))
            continue; // it goes with its parent
        comm::CNameList names;
        names.names = object.path;
        comm::CReceivedMessages reply;
        if (!m_link->Request(comm::kRemoveObject, {owner.cookie}, {names}, &reply))
            return Failed(owner.name + " did not remove " + Quoted(object.name));
        ++removed;
    }
    return {true, "Removed " + Several(removed, "object", "objects") + " from " + owner.name};
}

Outcome LinkSession::SetKeyFrame(const SessionClient& owner,
                                 const std::vector<ListedObject>& objects, std::int32_t frame)
{
    if (objects.empty())
        return {false, "Select the objects to key"};
    for (const ListedObject& object : objects)
    {
        comm::CGetObjectRequest get;
        get.names.names = object.path;
        get.firstFrame = get.lastFrame = frame;
        comm::CReceivedMessages reply;
        if (!m_link->Request(comm::kGetObject, {owner.cookie}, {get}, &reply))
            return Failed(owner.name + " did not describe " + Quoted(object.name));
        comm::CSetKeyFrameRequest key;
        key.application = owner.application;
        key.uid = owner.uid;
        if (Outcome read = ReadObjectNode(reply, owner.name, key.node); !read.ok)
            return read;
        key.frame = frame;
        if (!m_link->Send(comm::kSetKeyFrameCommand, {key}))
            return Failed("The key frame of " + Quoted(object.name) + " was not sent");
    }
    return {true, "Key frame " + std::to_string(frame) + " set for " +
                      Several(objects.size(), "object", "objects") + " of " + owner.name};
}

Outcome LinkSession::Render(const RenderOrder& order, const std::vector<SessionClient>& clients,
                            RenderedPicture& picture)
{
    m_cancelled = false;
    if (order.width <= 0 || order.height <= 0)
        return {false, "A rendering needs a width and a height above 0"};
    if (clients.empty())
        return {false, "The session has no client to render"};
    comm::CGetObjectRequest get;
    get.names.names = order.cameraPath;
    get.firstFrame = get.lastFrame = order.frame;
    comm::CReceivedMessages reply;
    if (!m_link->Request(comm::kGetObject, {order.cameraOwner}, {get}, &reply))
        return Failed("The camera could not be fetched");
    comm::CSceneObjectNode camera;
    if (Outcome read = ReadObjectNode(reply, NameOf(order.cameraOwner), camera); !read.ok)
        return read;
    if (camera.desc.Type() != comm::kCamera && camera.desc.Type() != comm::kViewport)
        return {false, Quoted(camera.desc.Name()) + " is no camera"};

    comm::CRenderRequest request;
    request.renderType = order.kind == RenderKind::kDepthWithShadows
                             ? std::int32_t(comm::kRenderWithShadowMaps)
                             : std::int32_t(comm::kRenderPicture);
    request.firstFrame = request.lastFrame = order.frame;
    request.viewport = comm::SceneObjectDesc(comm::kViewport, camera.desc.Name());
    request.viewport.DefineObject();
    for (const char* name : {"WCSMatrix", "FOV", "Hither", "Yon", "Ortho", "Target"})
        if (const comm::SceneObjectParam* param = camera.desc.Block().Find(name))
            request.viewport.SetParam(name, *param);
    for (const auto& [name, size] :
         {std::pair{"XRes", order.width}, std::pair{"YRes", order.height},
          std::pair{"XShadowRes", order.width}, std::pair{"YShadowRes", order.height}})
        request.viewport.SetParam(name, comm::MultiValue::OfInt(size));
    // The hosts first, the application last over what they left.
    std::vector<SessionClient> ordered = clients;
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const SessionClient& c) { return !IsApplication(c); });
    for (const SessionClient& c : ordered)
        request.targets.push_back(c.cookie);
    if (order.kind == RenderKind::kDepthWithShadows)
        for (const SessionClient& c : ordered)
        {
            std::vector<ListedObject> objects;
            if (Outcome listed = Objects(c.cookie, objects); !listed.ok)
                return listed;
            for (const ListedObject& o : objects)
                if (IsLight(o.type))
                {
                    request.owners.push_back(c.cookie);
                    comm::CNameList names;
                    names.names = o.path;
                    request.objects.push_back(names);
                }
        }

    const bool coverage = order.kind == RenderKind::kCoverage;
    bool sent = false;
    if (coverage)
        sent = m_link->Request(comm::kRenderABuffer, {},
                               {request, comm::CABuffer(order.width, order.height, 1)}, &reply);
    else
        sent = m_link->Request(comm::kRenderZBuffer, {},
                               {request, comm::CZBuffer(order.width, order.height, 1)}, &reply);
    if (!sent)
    {
        Outcome failed = Failed("The rendering failed");
        if (m_cancelled.load())
        {
            const bool again = m_attachAgain.load() && Reattach();
            m_cancelled = false;
            return {false, again ? "Rendering cancelled"
                                 : "Rendering cancelled; the session could not be opened again"};
        }
        return failed;
    }
    if (Outcome read = ReadRendering(reply, coverage, order.width, order.height, picture); !read.ok)
        return read;
    return {true, std::string("Rendered ") + RenderKindText(order.kind) + " of " +
                      std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                      " at frame " + std::to_string(order.frame) + " by " +
                      Several(ordered.size(), "client", "clients")};
}

void LinkSession::Cancel(bool attachAgain)
{
    m_attachAgain = attachAgain;
    m_cancelled = true;
    // The request waiting on the reply connection ends at once.
    shutdown(m_link->CallSocket(), SD_BOTH);
    shutdown(m_link->AnswerSocket(), SD_BOTH);
}

bool LinkSession::Reattach()
{
    std::lock_guard<std::mutex> lock(m_linkLock);
    m_link->Disconnect();
    const auto until = std::chrono::steady_clock::now() + kReattachBound;
    while (std::chrono::steady_clock::now() < until)
    {
        try
        {
            if (m_link->Connect(m_host, m_port) && m_link->AttachUI(m_session, m_password))
                return true;
        }
        catch (const hostlink::CSockException&)
        {
            return false;
        }
        // The server still holds the old connection as the session's UI.
        if (m_link->State().lastReturnCode != comm::kUIAlreadyAttached)
            return false;
        m_link->Disconnect();
        std::this_thread::sleep_for(kReattachStep);
    }
    return false;
}
} // namespace linkui
