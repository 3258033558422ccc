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
// "rendered <error>" when the answer comes. With MIXPEER_LIGHT naming a
// shadow-map file it first exports its light as a spot light 40 units
// above the origin with that file's maps in a named block ("exported"),
// standing for the host light "Lamp", which it asks to switch off
// ("exported"); a rendering (MIXPEER_RENDER) then looks down at the origin
// from 100 units above it, without a ground of its own, and the first time
// change from 3ds Max deletes the support lights again ("deleted").
// With MIXPEER_CAMERAS naming cameras (blank between) it lists them when
// 3ds Max asks for the application's cameras, and answers its unit
// (meters, scale 1) and its frames (0 to 99).
//
// The application's side of the link is played by `mixpeer` (`hostlink/max/peer/`, on the MIX
// files, which `hostsdk/` may not include); it also exports a spot light with the maps of a
// shadow-map file in a named block (`MIXPEER_LIGHT`), switching the host light "Lamp" off, and
// deletes it again at 3ds Max's next time change; with `MIXPEER_CAMERAS` it lists those cameras and
// answers its unit and frames to the Liaison panels.
#include "hostlink/max/peer/GroundImage.h"
#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MRV_Interface.h"

#include "base/GSUSInfo.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/module.h"

#include <algorithm>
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
constexpr double kInch = 0.0254;

class Peer : public MRV_Interface
{
public:
    Peer(std::string camera, bool render, std::string light, std::string listed)
        : m_camera(std::move(camera)), m_render(render), m_light(std::move(light)),
          m_listed(std::move(listed))
    {
    }

    /// The cameras of MIXPEER_CAMERAS, in order.
    int OnGetObjectList(int objectType) override
    {
        if (objectType != kTypeCamera || m_listed.empty())
            return 1;
        MIX_ObjectList list;
        std::int32_t id = 0;
        for (size_t at = 0; at < m_listed.size();)
        {
            const size_t end = std::min(m_listed.find(' ', at), m_listed.size());
            if (end > at)
                list.m_ObjPtrArr.push_back(std::make_unique<MIX_ObjectEntry>(
                    std::make_unique<MIX_Camera>(), m_listed.substr(at, end - at).c_str()));
            if (!list.m_ObjPtrArr.empty())
                list.m_ObjPtrArr.back()->m_Object->m_ObjectId = ++id;
            at = end + 1;
        }
        DataStream()->Seek(kAnswerOffset, 0);
        return list.WriteTo(*DataStream()) ? 0 : 1;
    }
    void OnGetSUS(int* unit, float* scale, bool) override
    {
        if (unit)
            *unit = kMeters;
        if (scale)
            *scale = 1.0f;
    }
    void OnGetTimeRange(int& first, int& last) override
    {
        first = 0;
        last = kRangeEnd;
    }

    void OnConnectioOK() override
    {
        std::printf("ok\n");
        std::fflush(stdout);
        if (!m_camera.empty() || m_render || !m_light.empty())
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
        if (!m_light.empty())
        {
            DeleteSupportObj();
            std::printf("deleted\n");
            std::fflush(stdout);
            return;
        }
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
            DataStream()->Seek(kAnswerOffset, 0);
            list.ExtractFrom(*DataStream());
            for (const auto& entry : list.m_ObjPtrArr)
                names += std::string(" ") + entry->m_Name.get();
        }
        return names;
    }

    /// The light with the file's maps in a block of its own.
    void ExportSpot()
    {
        FILE* f = std::fopen(m_light.c_str(), "rb");
        std::string bytes;
        for (int c = f ? std::fgetc(f) : EOF; c != EOF; c = std::fgetc(f))
            bytes += char(c);
        if (f)
            std::fclose(f);
        const std::string name = "MRV_MAX_LightMaps " + std::to_string(GetCurrentProcessId());
        m_maps = std::make_unique<FileMapStream>(nullptr, FileMapStream::CreateShared,
                                                 std::uint32_t(bytes.size() + 1), name.c_str());
        if (bytes.empty() || m_maps->Create() != 0 ||
            !m_maps->WriteBlock(bytes.data(), std::uint32_t(bytes.size())))
            return (void)std::printf("no maps\n");
        MIX_UniLight spot;
        spot.m_LightType = 2;
        spot.m_Color = Vector3D(1, 1, 1);
        spot.m_Position = Vector3D(0, 0, 40);
        spot.m_Direction = Vector3D(0, 0, -40);
        spot.m_HotSpot = 1.75f;
        spot.m_FallOff = 2.1f;
        spot.m_ShadowBias = 1.0f;
        spot.m_Reserved = 1;
        std::printf(ExportLight(spot, name.c_str(), "Lamp", std::int32_t(bytes.size()))
                        ? "exported\n"
                        : "not exported\n");
        std::fflush(stdout);
    }

    void AskRendering()
    {
        constexpr int kWidth = 320, kHeight = 240;
        ZBuffer_Info described;
        m_image = mixpeer::GroundImage(kWidth, kHeight, described, m_light.empty());
        if (!m_image)
            return (void)std::printf("no image\n");
        MXC_RenderData request;
        request.m_MapFormat = 3;
        request.m_Width = request.m_Raster[0] = kWidth;
        request.m_Height = request.m_Raster[1] = kHeight;
        request.m_Eye = Vector3D(0, -100, 0);
        request.m_ViewDirection = Vector3D(0, 100, 0);
        request.m_Up = Vector3D(0, 0, 1);
        if (!m_light.empty())
        {
            request.m_Eye = Vector3D(0, 0, 100);
            request.m_ViewDirection = Vector3D(0, 0, -100);
            request.m_Up = Vector3D(0, 1, 0);
        }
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
        if (!m_light.empty())
        {
            ExportSpot();
            if (m_render)
                AskRendering();
            return;
        }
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
    static constexpr int kMeters = 50;
    static constexpr int kRangeEnd = 99;
    std::string m_camera;
    bool m_render;
    std::string m_light;
    std::string m_listed;
    std::unique_ptr<ZBF_ImageStream> m_image;
    std::unique_ptr<FileMapStream> m_maps;
};
} // namespace

int main()
{
    MrvInitModules();
    // The application's unit is 3ds Max's: lengths go out in metres.
    GSUSInfo::SetInfo(SUSUnit::Metres, kInch, false);
    const char* camera = std::getenv("MIXPEER_CAMERA");
    const char* light = std::getenv("MIXPEER_LIGHT");
    const char* listed = std::getenv("MIXPEER_CAMERAS");
    Peer peer(camera ? camera : "", std::getenv("MIXPEER_RENDER") != nullptr, light ? light : "",
              listed ? listed : "");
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
