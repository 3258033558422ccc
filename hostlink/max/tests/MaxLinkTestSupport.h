// What the tests of maxlink60 share: the stand-in 3ds Max with a copy of
// the plug-in loaded from a folder of the test's own (with its settings
// beside it), and the application's side of the link played on a thread
// of its own while this thread is 3ds Max's main thread.
//
// `tests/` (`maxlink60_tests`) loads a copy of the plug-in (with its own `maxlink60.ini`) into the
// stand-in 3ds Max in the test process, with the application's side of the link on a thread of its
// own (which also lists objects, answers animations, units and frames for the Liaison panels'
// tests), and runs `maxsim` with the plug-in, which starts `mixpeer` as the application: two
// processes through the platform's broker.
//
// The display test runs `maxsim` on an X screen and keeps the busy dialog, taken while the
// application reads the scene, and the About dialog as `build/screenshots/max-busy.png` and
// `max-about.png`, and a plane under a support spot light exported by `mixpeer` with the shadow-map
// file of the application's writer (`maxshmwriter`, `hostlink/maxlink/tests/shm/`) as
// `max-support-light-shadow.png`, the modify panel of a spot light created by a drag, with its
// three rollups and the values typed into them, as `max-light-panels.png`, and the environment
// window with the Liaison panels, connected to `mixpeer` listing two cameras, as
// `max-liaison-panels.png`.
#pragma once

#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MRV_Interface.h"
#include "hostlink/mix/tests/LinkThread.h"
#include "hostsdk/max/src/MaxHost.h"

#include "base/CLog.h"
#include "platform/kernel.h"
#include "platform/program/MessageBoxAnswer.h"
#include "render/A_Buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace maxtest
{
constexpr DWORD kBound = 10000;
constexpr int kConnectButton = 1031;
constexpr int kCancelButton = 1032;

/// A new, empty folder of this test program's own.
inline std::filesystem::path TestFolder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                         (name + "-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

/// The plug-in's trace lines, kept in a file of the test's own while one
/// lives.
class TraceLog
{
public:
    explicit TraceLog(std::filesystem::path path) : m_path(std::move(path))
    {
        CLog::setPath(m_path.string().c_str());
        CLog::setEnabled(true);
    }
    ~TraceLog() { End(); }
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;
    /// Ends the log; each line that holds `part`, from `from` on.
    std::vector<std::string> Lines(const std::string& from, const std::string& part)
    {
        End();
        std::vector<std::string> lines;
        std::ifstream in(m_path);
        for (std::string line; std::getline(in, line);)
            if (const size_t at = line.find(from);
                at != std::string::npos && line.find(part) != std::string::npos)
            {
                while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                    line.pop_back();
                lines.push_back(line.substr(at));
            }
        return lines;
    }

private:
    void End()
    {
        if (!m_on)
            return;
        CLog::close();
        CLog::setEnabled(false);
        m_on = false;
    }
    std::filesystem::path m_path;
    bool m_on = true;
};

/// The application's side: counts what the plug-in tells it.
class Peer : public mix::MRV_Interface
{
public:
    bool OnPartnerFound(HWND partner) override
    {
        ++found;
        return MRV_Interface::OnPartnerFound(partner);
    }
    void OnTimeChanged(int frame) override
    {
        if (onTime)
            onTime(*this);
        lastFrame = frame;
        ++timeChanges;
    }
    void OnConnectioOK() override { ++oks; }
    void OnCancelConnection() override
    {
        ++cancels;
        MRV_Interface::OnCancelConnection();
    }
    /// Sends a raw code; the answer.
    std::uint32_t SendCode(std::uint32_t code, LPARAM value) { return Send(code, value); }
    void OnPercentDone(int percentage) override
    {
        std::lock_guard<std::mutex> held(lock);
        percents.push_back(percentage);
    }
    void OnAfterRender(mix::FileMapStream& stream) override
    {
        std::int32_t error = -1;
        stream.Seek(0, 0);
        stream.ReadInt32(error);
        std::lock_guard<std::mutex> held(lock);
        afterRenders.push_back(error);
    }
    ~Peer() override
    {
        if (m_answer.joinable())
            m_answer.join();
    }
    /// A rendering 3ds Max asks for: each pixel's record goes into its
    /// image (none: the pixel stays), then the answer with its error word
    /// from a thread of its own, as the application answers; a silent
    /// peer never answers.
    int OnBeforeRender(mix::FileMapStream& stream) override
    {
        mix::MXC_RenderData data;
        mix::ZBuffer_Info info;
        if (!data.ExtractFrom(stream) || !info.ExtractFrom(stream))
            return 1;
        int error = renderError.load();
        {
            std::lock_guard<std::mutex> held(lock);
            asked.push_back(data);
            if (asked.size() <= renderErrors.size())
                error = renderErrors[asked.size() - 1];
        }
        if (silent)
            return 0;
        if (m_answer.joinable())
            m_answer.join();
        m_answer = std::thread(
            [this, image = info.m_Info, error]
            {
                {
                    mix::ZBF_ImageStream stream(image, mix::FileMapStream::OpenShared);
                    if (stream.Create() == 0 && pixel)
                        for (int y = 0; y < stream.Height(); ++y)
                            for (int x = 0; x < stream.Width(); ++x)
                                if (const auto p = pixel(x, y); p && stream.SeekToPixel(x, y))
                                    stream.WriteRecord(*p);
                }
                AfterRender(error);
            });
        return 0;
    }
    /// A line of the application's A-buffer that 3ds Max asks for: packed
    /// into the line stream and announced from a thread of its own, unless
    /// it is the line withheld.
    void OnGetABufferLine(int line) override
    {
        {
            std::lock_guard<std::mutex> held(lock);
            linesAsked.push_back(line);
        }
        if (!coverage || line == withheldLine)
            return;
        if (m_answer.joinable())
            m_answer.join();
        m_answer = std::thread(
            [this, line]
            {
                mix::FileMapStream lines(nullptr, mix::FileMapStream::OpenShared,
                                         std::uint32_t(lineSize), mix::kABufferLineStreamName);
                if (lines.Create() == mix::FileMapStream::NoError)
                {
                    std::vector<char> packed(std::size_t(coverage->sizeOfHLine(line)) + 1);
                    const long n = coverage->packHLine(line, packed.data());
                    lines.Seek(0, 0);
                    lines.WriteInt32(std::int32_t(n));
                    lines.WriteBlock(packed.data(), std::uint32_t(n));
                }
                Send(mix::MIX_SET_ABUFFER_LINE, 0);
            });
    }
    std::vector<int> LinesAsked()
    {
        std::lock_guard<std::mutex> held(lock);
        return linesAsked;
    }
    std::vector<mix::MXC_RenderData> Asked()
    {
        std::lock_guard<std::mutex> held(lock);
        return asked;
    }
    /// A render request written into the exchange and sent, not posted.
    void SendRenderRequest(const mix::MXC_RenderData& data, const mix::ZBuffer_Info* image)
    {
        mix::FileMapStream* s = ExchangeForWriting();
        ASSERT_NE(s, nullptr);
        data.WriteTo(*s);
        if (image)
            image->WriteTo(*s);
        SendWritten(*s, mix::MIX_BEFORE_RENDER, 0);
    }
    std::vector<int> Percents()
    {
        std::lock_guard<std::mutex> held(lock);
        return percents;
    }
    std::vector<int> AfterRenders()
    {
        std::lock_guard<std::mutex> held(lock);
        return afterRenders;
    }

    // The application's objects, units and frames, as 3ds Max's panels
    // ask for them.
    /// An object of the application: its name and the record of its frame
    /// 0; frame f moves its position f units along x.
    struct AppObject
    {
        std::string name;
        std::shared_ptr<mix::MIX_Object> record;
    };
    int OnGetObjectList(int objectType) override
    {
        std::lock_guard<std::mutex> held(lock);
        ++listRequests;
        // A peer without objects of its own does not answer, as before.
        if (!answerLists || objects.empty())
            return 1;
        mix::MIX_ObjectList list;
        for (const AppObject& o : objects)
            if (o.record->m_TypeId == objectType)
                list.m_ObjPtrArr.push_back(
                    std::make_unique<mix::MIX_ObjectEntry>(o.record->Clone(), o.name.c_str()));
        DataStream()->Seek(mix::kAnswerOffset, 0);
        list.WriteTo(*DataStream());
        return 0;
    }
    int OnGetObjectAnim(mix::FileMapStream& stream) override
    {
        mix::MIX_ObjectEntry request;
        if (!request.ExtractFrom(stream) || !request.m_Object || !request.m_Name.get())
            return 1;
        std::lock_guard<std::mutex> held(lock);
        animRequests.push_back(std::shared_ptr<mix::MIX_Object>(request.m_Object->Clone()));
        const AppObject* found = nullptr;
        for (const AppObject& o : objects)
            if (o.name == request.m_Name.get())
                found = &o;
        if (!found || found->name == unanswered)
            return 1;
        mix::MIX_ObjectList frames;
        for (int f = request.m_Object->m_FirstFrame; f <= request.m_Object->m_LastFrame; ++f)
        {
            auto record = found->record->Clone();
            record->m_FirstFrame = record->m_LastFrame = f;
            const double moved = f - request.m_Object->m_FirstFrame;
            if (auto* camera = dynamic_cast<mix::MIX_Camera*>(record.get()))
                camera->m_Eye.x += moved;
            if (auto* light = dynamic_cast<mix::MIX_UniLight*>(record.get()))
                light->m_Position.x += moved;
            frames.m_ObjPtrArr.push_back(
                std::make_unique<mix::MIX_ObjectEntry>(std::move(record), found->name.c_str()));
        }
        const std::string name = "MRV_MAX_TestAnim " + std::to_string(++animStreams);
        animStream = std::make_unique<mix::FileMapStream>(nullptr, mix::FileMapStream::CreateShared,
                                                          kAnimRoom, name.c_str());
        if (animStream->Create() != mix::FileMapStream::NoError || !frames.WriteTo(*animStream))
            return 1;
        stream.Seek(mix::kAnswerOffset, 0);
        stream.WriteInt32(std::int32_t(kAnimRoom));
        stream.WriteString(name.c_str());
        return 0;
    }
    void OnGetSUS(int* unit, float* scale, bool) override
    {
        std::lock_guard<std::mutex> held(lock);
        if (unit)
            *unit = unitId;
        if (scale)
            *scale = unitScale;
    }
    void OnSetSUS(const int* unit, const float* scale, bool) override
    {
        std::lock_guard<std::mutex> held(lock);
        if (unit)
            unitId = *unit;
        if (scale)
            unitScale = *scale;
    }
    void OnGetTimeRange(int& first, int& last) override
    {
        std::lock_guard<std::mutex> held(lock);
        first = firstFrame;
        last = finalFrame;
    }
    void OnSetTimeRange(int first, int last) override
    {
        std::lock_guard<std::mutex> held(lock);
        firstFrame = first;
        finalFrame = last;
    }
    static constexpr std::uint32_t kAnimRoom = 1 << 16;
    std::vector<AppObject> objects;
    /// The name whose animation the application does not give.
    std::string unanswered;
    bool answerLists = true;
    int listRequests = 0;
    std::vector<std::shared_ptr<mix::MIX_Object>> animRequests;
    std::unique_ptr<mix::FileMapStream> animStream;
    int animStreams = 0;
    int unitId = 0;
    float unitScale = 0.0f;
    int firstFrame = 0, finalFrame = 0;

    /// What the peer does when 3ds Max's time changes, before it answers.
    std::function<void(Peer&)> onTime;
    std::atomic<int> found{0}, oks{0}, cancels{0}, timeChanges{0}, lastFrame{-1};
    std::mutex lock;
    std::vector<int> percents;
    std::vector<int> afterRenders;
    std::function<std::optional<mix::ZBF_Pixel>(int, int)> pixel;
    std::atomic<int> renderError{0};
    /// The error word of the first requests, one each.
    std::vector<int> renderErrors;
    std::atomic<bool> silent{false};
    std::vector<mix::MXC_RenderData> asked;
    /// The application's A-buffer whose lines 3ds Max asks for, and the
    /// size the request gave each.
    A_Buffer* coverage = nullptr;
    std::int32_t lineSize = 0;
    int withheldLine = -1;
    std::vector<int> linesAsked;

private:
    std::thread m_answer;
};

/// 3ds Max with maxlink60, copied into `folder` with `settings` as its
/// maxlink60.ini, and the peer, which was there first.
class MaxWithLink
{
public:
    explicit MaxWithLink(const std::string& name, const std::string& settings = "",
                         bool withPeer = true)
        : peerThread(withPeer ? std::make_unique<mixtest::LinkThread<Peer>>(kBound) : nullptr),
          folder(TestFolder(name))
    {
        std::filesystem::copy_file(MAXLINK60, folder / "maxlink60.so");
        if (!settings.empty())
            std::ofstream(folder / "maxlink60.ini") << "[maxlink]\n" << settings;
        std::string error;
        loaded = host.Load((folder / "maxlink60.so").string(), info, error);
        EXPECT_TRUE(loaded) << error;
        if (loaded)
            EXPECT_TRUE(host.OpenUtility(0, error)) << error;
    }
    ~MaxWithLink() { host.Unload(); }

    /// Presses Connect of the Communication Panel.
    void Connect() { EXPECT_TRUE(host.Press(0, kConnectButton)); }
    bool Connected() { return peerThread && peer().link().PartnerWindow() != nullptr; }
    mixtest::LinkThread<Peer>& peer() { return *peerThread; }

    /// Runs `call` on the peer's thread while this thread serves 3ds Max's
    /// messages, as its main thread does.
    void Ask(const std::function<void(Peer&)>& call)
    {
        std::atomic<bool> done{false};
        std::thread asker(
            [&]
            {
                peerThread->Run(call);
                done = true;
            });
        EXPECT_TRUE(host.Serve(kBound, [&] { return done.load(); })) << "the peer's call hung";
        asker.join();
    }

    mrvtest::MessageBoxAnswer boxes{IDOK};
    std::unique_ptr<mixtest::LinkThread<Peer>> peerThread;
    std::filesystem::path folder;
    maxsim::Host host;
    maxsim::PluginInfo info;
    bool loaded = false;
};
} // namespace maxtest
