// What the link server's tests share: a server on a free loopback port
// with short deadlines, clients of the shared link client in this process
// that record what they are told, and stand-in hosts in processes of
// their own.
//
// `server/tests` (`server_tests`) runs the server in the test process with short deadlines and a
// free port, against clients of the shared client in the process, stand-in hosts and `rawpeer.py`:
// sessions, relays, renders over two hosts, the security decisions, slow and hostile senders (half
// a message, a trickle, a chunk that claims too much, 64 pairs that never attach, a thousand wrong
// passwords, a silent host in a relay), each beside a client that must be served within a second,
// and the module. `linkobject/tests` (`linkobject_tests`) runs `CCommMRV` against it. The
// platform's sockets have their own loopback tests (`platform_tests`, `Winsock.*`).
// `server/benchmarks` (`server_benchmarks`) sends a 1920 x 1080 depth buffer of two frames through
// the framing over loopback beside a plain send and receive loop of the same bytes (goal 0.7).
#pragma once

#include "hostlink/client/LinkClient.h"
#include "hostlink/client/SocketTransport.h"
#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/server/CommServer.h"
#include "platform/fileapi.h"
#include "platform/processes.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// For a test whose peer runs as another user ("nobody"), which only root
/// may start: skips it elsewhere and fails it in CI, which runs as root (its
/// install script needs to), so the test never passes unseen there.
#define LINKTEST_NEEDS_ANOTHER_USER()                                                              \
    do                                                                                             \
    {                                                                                              \
        std::string uid_;                                                                          \
        if (!::mrvtest::RunCommand("id -u", &uid_) || uid_ != "0\n")                               \
            MRV_SKIP_UNLESS_CI("only root can make a process of another user");                    \
    } while (0)

namespace linktest
{
/// A free port, and deadlines that a loaded machine meets but that end a
/// broken test soon.
inline hostlink::CServerSettings TestSettings()
{
    hostlink::CServerSettings settings;
    settings.port = 0;
    settings.requestDeadline = 10000;
    settings.renderDeadline = 10000;
    return settings;
}

/// A port that nothing listens on now: for a server in another process.
inline int FreePort()
{
    int port = 0;
    closesocket(hostlink::ListenOnLoopback(port, 1));
    return port;
}

/// Deadlines for the tests that wait for them to pass.
inline hostlink::CServerSettings ShortDeadlines()
{
    hostlink::CServerSettings settings = TestSettings();
    settings.requestDeadline = 3000;
    settings.renderDeadline = 3000;
    settings.pairingDeadline = 2000;
    return settings;
}

/// The server's log lines, shown with a test's failure.
inline void LogToStandardError(const std::string& line)
{
    std::fprintf(stderr, "server: %s\n", line.c_str());
}

/// A client that records the notifications it gets and answers them from
/// its objects.
class RecordingClient : public comm::CCommClientItf
{
public:
    std::string ComputerName() const override { return "tester"; }
    std::string ClientName() const override { return application; }

    void OnSessionChanged() override { Note(comm::kSessionChanged); }
    bool OnGetObjectList(comm::CSceneObjectNode& root) override
    {
        Note(comm::kGetObjectList);
        root.children = Objects();
        return true;
    }
    bool OnGetObject(const comm::CNameList& names, comm::CSceneObjectNode& node, bool, std::int32_t,
                     std::int32_t) override
    {
        Note(comm::kGetObject);
        for (const comm::CSceneObjectNode& o : Objects())
            if (!names.names.empty() && o.desc.Name() == names.names.back())
            {
                node = o;
                return true;
            }
        return false;
    }
    bool OnSetObject(const comm::CSceneObjectNode& node, const comm::CNameList&, bool) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_codes.push_back(comm::kSetObject);
        received.push_back(node);
        return true;
    }
    bool OnRemoveObject(const comm::CNameList&) override
    {
        Note(comm::kRemoveObject);
        return true;
    }
    bool OnSetKeyFrame(comm::CSceneObjectNode& node, std::int32_t) override
    {
        Note(comm::kSetKeyFrameCommand);
        return true;
    }
    void OnSetAnimation(const comm::CSceneObjectNode& node) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_codes.push_back(comm::kSetAnimationCommand);
        received.push_back(node);
    }

    std::vector<std::int32_t> Codes()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_codes;
    }
    int Count(std::int32_t code)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return int(std::count(m_codes.begin(), m_codes.end(), code));
    }
    std::vector<comm::CSceneObjectNode> Received()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return received;
    }

    /// The objects it answers with; the test's thread sets them, the
    /// reader reads them.
    void SetObjects(std::vector<comm::CSceneObjectNode> objects)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_objects = std::move(objects);
    }
    std::vector<comm::CSceneObjectNode> Objects()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_objects;
    }

    std::string application = "tester";

protected:
    void Note(std::int32_t code)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_codes.push_back(code);
    }

private:
    std::mutex m_lock;
    std::vector<std::int32_t> m_codes;
    std::vector<comm::CSceneObjectNode> received;
    std::vector<comm::CSceneObjectNode> m_objects;
};

/// The application in an end-to-end test: it takes every light's maps with
/// each request, renders no shadows of its own, answers a depth buffer
/// with its ground (one colour at one depth) and keeps the shadow maps the
/// host sent it.
class GroundClient : public RecordingClient
{
public:
    GroundClient(std::uint32_t colour, float depth) : m_ground{colour, depth}
    {
        application = "Morvane";
    }
    bool OnGetRenderType(std::int32_t& type) override
    {
        type = comm::kAllLightsPerRequest;
        return true;
    }
    bool OnRenderShadow(const comm::CClientRenderParams&,
                        std::vector<comm::CShadowProjParamSet>&) override
    {
        return true; // no lights of its own
    }
    bool OnRenderZBuffer(const comm::CClientRenderParams& params, comm::CZBuffer& buffer) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_infos = params.shadowInfos;
        for (std::int32_t f = 0; f < buffer.FrameCount(); ++f)
            for (comm::ZBufferElement& e : buffer[f].Elements())
                e = m_ground;
        return true;
    }
    std::vector<comm::CShadowInfo> Infos()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_infos;
    }

private:
    const comm::ZBufferElement m_ground;
    std::mutex m_lock;
    std::vector<comm::CShadowInfo> m_infos;
};

/// A recording client with its connection to the server.
struct Peer
{
    RecordingClient handlers;
    hostlink::CLinkClient link{handlers};

    explicit Peer(int port) { EXPECT_TRUE(link.Connect("local_host", port)); }
    std::int32_t Last() const { return link.State().lastReturnCode; }
};

inline comm::CSceneObjectNode Node(const std::string& name, std::int32_t type = 0,
                                   std::vector<comm::CSceneObjectNode> children = {})
{
    comm::CSceneObjectNode node;
    node.desc = comm::SceneObjectDesc(type, name);
    node.children = std::move(children);
    return node;
}

/// A server with the session "session" (password "pw") and its UI.
class SessionWithUI : public ::testing::Test
{
protected:
    explicit SessionWithUI(const hostlink::CServerSettings& settings = TestSettings(),
                           hostlink::CCommServer::LogLine log = LogToStandardError)
        : server(settings, std::move(log))
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(server.Open());
        ui = std::make_unique<Peer>(server.Port());
        ASSERT_TRUE(ui->link.CreateSession("session", "pw"));
        ASSERT_TRUE(ui->link.AttachUI("session", "pw"));
    }

    hostlink::CCommServer server;
    std::unique_ptr<Peer> ui;
};

/// The clients of a session as its Enum Connections lists them.
inline std::vector<comm::CConnectionList::Entry> Enumerate(hostlink::CLinkClient& link,
                                                           const std::string& session)
{
    comm::CEnumConnectionsRequest request;
    request.session = session;
    comm::CReceivedMessages reply;
    comm::CConnectionList list;
    if (link.Request(comm::kEnumConnections, {}, {request}, &reply))
        list.Read(*reply[0]);
    return list.clients;
}

/// A program of ours with its standard input and output on pipes.
class ChildProgram
{
public:
    explicit ChildProgram(const std::string& command)
    {
        HANDLE inRead = nullptr, outWrite = nullptr;
        if (!CreatePipe(&inRead, &m_input, nullptr, 0) ||
            !CreatePipe(&m_output, &outWrite, nullptr, 0))
            return;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = inRead;
        startup.hStdOutput = outWrite;
        std::string line = command;
        m_started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &m_child);
        CloseHandle(inRead);
        CloseHandle(outWrite);
    }
    ~ChildProgram() { Finish(); }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Started() const { return m_started; }
    void Write(const std::string& text)
    {
        DWORD written = 0;
        WriteFile(m_input, text.data(), DWORD(text.size()), &written, nullptr);
    }
    /// The next line of its output, without its end; empty when the
    /// output ended. The child bounds each of its own waits.
    std::string ReadLine()
    {
        std::string line;
        char c = 0;
        DWORD n = 0;
        while (m_started && ReadFile(m_output, &c, 1, &n, nullptr) && n == 1)
        {
            m_read += c;
            if (c == '\n')
                return line;
            line += c;
        }
        return line;
    }
    /// Ends its input, waits for its end and gives its output (the lines
    /// ReadLine took with it).
    std::string Finish()
    {
        if (m_input)
            CloseHandle(m_input);
        m_input = nullptr;
        if (!m_started)
            return m_text;
        m_text = m_read + mrvtest::ReadAll(m_output);
        CloseHandle(m_output);
        WaitForSingleObject(m_child.hProcess, DWORD(mrvtest::kWaitBound.count() * 1000));
        GetExitCodeProcess(m_child.hProcess, &m_exit);
        CloseHandle(m_child.hProcess);
        m_started = false;
        return m_text;
    }
    void Kill()
    {
        if (m_started)
            TerminateProcess(m_child.hProcess, 9);
    }
    DWORD ExitCode() const { return m_exit; }

private:
    HANDLE m_input = nullptr;
    HANDLE m_output = nullptr;
    PROCESS_INFORMATION m_child{};
    bool m_started = false;
    std::string m_read;
    std::string m_text;
    DWORD m_exit = 0;
};

#ifdef MRV_RAWPEER
/// rawpeer.py in a mode against the server on the port.
inline std::unique_ptr<ChildProgram> StartRawPeer(int port, const std::string& mode,
                                                  const std::string& more = "")
{
    const std::string python = mrvtest::FindTool("python3");
    EXPECT_FALSE(python.empty());
    auto peer =
        std::make_unique<ChildProgram>(python + " " + MRV_RAWPEER + " " + std::to_string(port) +
                                       " " + mode + (more.empty() ? "" : " " + more));
    EXPECT_TRUE(peer->Started());
    return peer;
}
#endif

/// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text)
        if (c == '\n')
            lines.push_back(std::exchange(line, std::string()));
        else
            line += c;
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

/// The lines that begin with a code.
inline std::vector<std::string> LinesOf(const std::string& text, const std::string& code)
{
    std::vector<std::string> found;
    for (const std::string& l : Lines(text))
        if (l.rfind(code, 0) == 0)
            found.push_back(l);
    return found;
}

/// The frame as a PNG, through a PPM that ImageMagick converts, when it is
/// there; false when it failed.
inline bool KeepFrame(const comm::CZBufferFrame& frame, const std::filesystem::path& folder,
                      const std::string& name)
{
    if (!mrvtest::HaveTool("convert"))
        return true;
    const std::filesystem::path ppm = folder / "frame.ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << frame.Width() << " " << frame.Height() << "\n255\n";
        for (const comm::ZBufferElement& e : frame.Elements())
            out << char(comm::RedOf(e.colour)) << char(comm::GreenOf(e.colour))
                << char(comm::BlueOf(e.colour));
    }
    const std::string shots = mrvtest::InProgramFolder("../screenshots");
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    return mrvtest::RunCommand(mrvtest::QuoteArgument(mrvtest::FindTool("convert")) + " " +
                               mrvtest::QuoteArgument(ppm.string()) + " " +
                               mrvtest::QuoteArgument(shots + "/" + name));
}
} // namespace linktest
