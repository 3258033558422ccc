// mixpeer: the application's side of the 3ds Max link as a small program
// on the MIX files. It answers the plug-in's broadcast and takes the data
// exchange; once the plug-in says MIX_OK it lists the cameras, fetches the
// animation of the camera named on its command line over frames 0 to 9,
// moves the plug-in's time to frame 7, and ends at the first time change
// that comes from 3ds Max, or when 3ds Max goes. Each step is one line on its standard output.
// The camera's name comes from MIXPEER_CAMERA (the plug-in starts the
// program without a command line); without it the program only answers.
#include "hostlink/mix/MRV_Interface.h"

#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace mix;

namespace
{
constexpr UINT kAsk = WM_USER + 1;
constexpr int kLastFrame = 9;
constexpr int kFrameSent = 7;

class Peer : public MRV_Interface
{
public:
    explicit Peer(std::string camera) : m_camera(std::move(camera)) {}

    void OnConnectioOK() override
    {
        std::printf("ok\n");
        std::fflush(stdout);
        if (!m_camera.empty())
            PostThreadMessageA(GetCurrentThreadId(), kAsk, 0, 0);
    }
    /// 3ds Max went: so does the program.
    void OnCancelConnection() override
    {
        MRV_Interface::OnCancelConnection();
        PostQuitMessage(0);
    }

    /// Reads the scene before it answers: 3ds Max's main thread waits in
    /// its send meanwhile.
    void OnTimeChanged(int frame) override
    {
        std::printf("time %d cameras%s\n", frame, Cameras().c_str());
        std::fflush(stdout);
        PostQuitMessage(0);
    }

    std::string Cameras()
    {
        std::string names;
        if (GetObjectList(kTypeCamera))
        {
            MIX_ObjectList list;
            DataStream()->Seek(0, 0);
            list.ExtractFrom(*DataStream());
            for (const auto& entry : list.m_ObjPtrArr)
                names += std::string(" ") + entry->m_Name.get();
        }
        return names;
    }

    void Ask()
    {
        std::printf("cameras%s\n", Cameras().c_str());
        MIX_ObjectEntry request(std::make_unique<MIX_Camera>(), m_camera.c_str());
        request.m_Object->m_LastFrame = kLastFrame;
        MIX_ObjectList frames;
        if (GetObjectAnim(request) && frames.ExtractFrom(*AnimStream()))
            std::printf("anim %u bytes %zu records\n", unsigned(AnimStream()->Size()),
                        frames.m_ObjPtrArr.size());
        else
            std::printf("anim refused\n");
        std::fflush(stdout);
        TimeChanged(kFrameSent);
    }

private:
    std::string m_camera;
};
} // namespace

int main()
{
    MrvInitModules();
    const char* camera = std::getenv("MIXPEER_CAMERA");
    Peer peer(camera ? camera : "");
    if (!peer.CreateLinkWindow())
        return std::fprintf(stderr, "mixpeer: no link window\n"), 2;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
    {
        if (!msg.hwnd && msg.message == kAsk)
            peer.Ask();
        else
            DispatchMessageA(&msg);
    }
    return 0;
}
