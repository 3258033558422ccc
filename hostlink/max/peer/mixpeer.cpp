// mixpeer: the application's side of the 3ds Max link as a small program
// on the MIX files. It answers the plug-in's broadcast and takes the data
// exchange; once the plug-in says MIX_OK it lists the cameras, fetches the
// animation of the camera named on its command line over frames 0 to 9,
// moves the plug-in's time to frame 7, and ends at the first time change
// that comes from 3ds Max, or when 3ds Max goes. Each step is one line on its standard output.
// The camera's name comes from MIXPEER_CAMERA (the plug-in starts the
// program without a command line); without it the program only answers.
// With MIXPEER_RENDER it instead asks 3ds Max to render 320 x 240 through
// its camera, from (0, -100, 0) at the origin, with its own blue ground 50
// units before the eye over the left half of the frame, and says
// "rendered <error>" when the answer comes.
#include "hostlink/max/peer/GroundImage.h"
#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MRV_Interface.h"

#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
    Peer(std::string camera, bool render) : m_camera(std::move(camera)), m_render(render) {}

    void OnConnectioOK() override
    {
        std::printf("ok\n");
        std::fflush(stdout);
        if (!m_camera.empty() || m_render)
            PostThreadMessageA(GetCurrentThreadId(), kAsk, 0, 0);
    }
    void OnAfterRender(FileMapStream& stream) override
    {
        std::int32_t error = -1;
        stream.Seek(0, 0);
        stream.ReadInt32(error);
        std::printf("rendered %d\n", int(error));
        std::fflush(stdout);
        m_image.reset();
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

    void AskRendering()
    {
        constexpr int kWidth = 320, kHeight = 240;
        ZBuffer_Info described;
        m_image = mixpeer::GroundImage(kWidth, kHeight, described);
        if (!m_image)
            return (void)std::printf("no image\n");
        MXC_RenderData request;
        request.m_MapFormat = 3;
        request.m_Width = request.m_Raster[0] = kWidth;
        request.m_Height = request.m_Raster[1] = kHeight;
        request.m_Eye = Vector3D(0, -100, 0);
        request.m_ViewDirection = Vector3D(0, 100, 0);
        request.m_Up = Vector3D(0, 0, 1);
        request.m_PlaneWidth = 100.0f;
        request.m_PlaneHeight = 75.0f;
        // The application's unit is 3ds Max's (inches).
        request.m_UnitScale = float(kInch);
        if (!BeforeRender(request, &described))
            std::printf("not asked\n");
        std::fflush(stdout);
    }

    void Ask()
    {
        if (m_render)
            return AskRendering();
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
    static constexpr double kInch = 0.0254;
    std::string m_camera;
    bool m_render;
    std::unique_ptr<ZBF_ImageStream> m_image;
};
} // namespace

int main()
{
    MrvInitModules();
    const char* camera = std::getenv("MIXPEER_CAMERA");
    Peer peer(camera ? camera : "", std::getenv("MIXPEER_RENDER") != nullptr);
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
