// LinkUI's side of the socket link: the user-interface connection of one
// session, and the requests a person makes through it. The window and the
// scripted runner both work through it; it shows nothing itself and says
// every outcome in words.
//
// Requests wait for the server's reply on the calling thread; the server
// serves one request at a time, so a window makes them from a thread of
// its own. The session's changes come on the link's reader thread.
#pragma once

#include "hostlink/client/LinkClient.h"
#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/protocol/Payloads.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace linkui
{
/// A client of the session as Enum Connections lists it, and the name a
/// person knows it by.
struct SessionClient
{
    std::int32_t cookie = 0;
    std::string computer;
    std::string application;
    std::string uid;
    std::string name; // "Morvane", "Maya", ...
    bool operator==(const SessionClient&) const = default;
};

/// The name a person knows a client application by: "Morvane" for the
/// application's "mv4", "Maya" for "MAYA", "XSI" for "SoftImageXSI"; any
/// other as it names itself.
std::string ReadableName(const std::string& application);
/// Each client's name; clients of one application are told apart by their
/// UIDs ("Maya (maya2)").
void NameClients(std::vector<SessionClient>& clients);

/// An object of a client's object list: its name, type and parent, and
/// the path of names from the top that names it on the link.
struct ListedObject
{
    std::string name;
    std::int32_t type = 0;
    std::string parent;
    std::vector<std::string> path;
};

/// The words of an object type ("Mesh", "Camera", ...).
std::string TypeText(std::int32_t type);

/// A request's result in words.
struct Outcome
{
    bool ok = false;
    std::string text;
};

/// How a rendering is asked for.
enum class RenderKind
{
    kDepth,            // a depth buffer
    kDepthWithShadows, // a depth buffer, the lights' shadow maps gathered first
    kCoverage,         // a coverage buffer
};
const char* RenderKindText(RenderKind kind);

/// A rendering: through the camera of a client, at a frame, of a size.
struct RenderOrder
{
    std::int32_t cameraOwner = 0; // cookie
    std::vector<std::string> cameraPath;
    std::int32_t frame = 1;
    std::int32_t width = 320;
    std::int32_t height = 240;
    RenderKind kind = RenderKind::kDepth;
};

/// A rendering's result as a picture: rows from the top, 0xRRGGBB each.
struct RenderedPicture
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

/// "Invalid password", "The session already has a user interface", ...:
/// the words for a server's return code.
std::string ReturnWords(std::int32_t code);

// What a relayed answer holds, read where its request was made: a reply
// that does not hold what it should is a failure in words ("The host
// "Maya" sent an answer LinkUI could not read (...)"), never an exception,
// and the session goes on.

/// The clients of an Enum Connections reply, named.
Outcome ReadClientList(const comm::CReceivedMessages& reply, std::vector<SessionClient>& clients);
/// The objects of a Get Object List answer of the host.
Outcome ReadObjectList(const comm::CReceivedMessages& reply, const std::string& host,
                       std::vector<ListedObject>& objects);
/// The object node of a Get Object answer of the host.
Outcome ReadObjectNode(const comm::CReceivedMessages& reply, const std::string& host,
                       comm::CSceneObjectNode& node);
/// The first frame of a rendering's buffer, of the size asked for.
Outcome ReadRendering(const comm::CReceivedMessages& reply, bool coverage, std::int32_t width,
                      std::int32_t height, RenderedPicture& picture);

/// Where a link server is: "HOST" or "HOST:PORT"; without a port the
/// link's (MRV_LINK_PORT, else 9966). False for a port that is no number
/// from 1 to 65535.
bool ParseServer(const std::string& text, std::string& host, int& port);

class LinkSession
{
public:
    LinkSession();
    ~LinkSession();
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    /// Connects to the server and attaches as the session's user
    /// interface; the failure in words.
    Outcome Open(const std::string& server, const std::string& session,
                 const std::string& password);
    /// Detaches and closes.
    void Close();
    bool Attached() const;
    /// The server ended the connection after it was attached.
    bool ClosedByServer() const;
    const std::string& SessionName() const { return m_session; }
    /// The server's return code of the last request.
    std::int32_t LastReturnCode() const { return m_link->State().lastReturnCode; }
    const std::string& ServerText() const { return m_server; }

    /// Called on the link's reader thread at every change of the
    /// session's clients, and once when the server ends the connection.
    void OnChange(std::function<void()> changed);
    /// How many changes the server told of.
    int Changes() const { return m_changes.load(); }

    Outcome Clients(std::vector<SessionClient>& clients);
    Outcome Objects(std::int32_t cookie, std::vector<ListedObject>& objects);
    /// Copy Object of each object to the target, tagged with the source's
    /// UID, or losing the target's own tag when it goes back home; an
    /// object of that name the target already has is updated.
    Outcome Copy(const SessionClient& source, const std::vector<ListedObject>& objects,
                 const SessionClient& target, const std::vector<ListedObject>& targetObjects);
    Outcome Remove(const SessionClient& owner, const std::vector<ListedObject>& objects);
    /// Set Key Frame Command of each object at the frame: the owner is to
    /// get the keyed objects back.
    Outcome SetKeyFrame(const SessionClient& owner, const std::vector<ListedObject>& objects,
                        std::int32_t frame);
    /// Every client of the session renders in turn, the application last,
    /// each into what the one before it left.
    Outcome Render(const RenderOrder& order, const std::vector<SessionClient>& clients,
                   RenderedPicture& picture);
    /// Ends the request under way: it fails at once, and a rendering's
    /// session is attached again once the server lets the old connection
    /// go (unless `attachAgain` is false: the program ends).
    void Cancel(bool attachAgain = true);
    bool Cancelled() const { return m_cancelled.load(); }

private:
    class Handlers;
    /// The words of the last request's failure.
    Outcome Failed(const std::string& what);
    /// The name of a client of the last list, by its cookie.
    std::string NameOf(std::int32_t cookie) const;
    bool Reattach();

    std::unique_ptr<Handlers> m_handlers;
    std::unique_ptr<hostlink::CLinkClient> m_link;
    std::string m_server;
    std::string m_host;
    int m_port = comm::kLinkPort;
    std::string m_session;
    std::string m_password;
    std::atomic<int> m_changes{0};
    std::atomic<bool> m_attached{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_attachAgain{true};
    mutable std::mutex m_linkLock; // the link object itself, against Cancel
    mutable std::mutex m_namesLock;
    std::vector<SessionClient> m_named; // the clients of the last list
};
} // namespace linkui
