// The Video Post image filter that composes the application's scene into
// 3ds Max renderings: for each frame it sends the application the 3ds Max
// camera, waits for the application's depth-and-colour rendering and
// composes it into the image pixel by pixel, by depth.
#pragma once

#include "hostlink/mix/MixObjects.h"

#include "hostsdk/max/include/MaxPlugin.h"
#include "hostsdk/max/include/MaxRender.h"

#include <atomic>

namespace mix
{
class FileMapStream;
class ZBF_ImageStream;
} // namespace mix

class MRV_MAXFilter : public ImageFilter
{
public:
    MRV_MAXFilter();
    ~MRV_MAXFilter() override;
    MRV_MAXFilter(const MRV_MAXFilter&) = delete;
    MRV_MAXFilter& operator=(const MRV_MAXFilter&) = delete;

    const char* Description() override { return "MRV MAX Communication"; }
    DWORD Capability() override { return IMGFLT_CONTROL | IMGFLT_FILTER; }
    void ShowAbout(HWND window) override;
    /// The connection dialog 126.
    BOOL ShowControl(HWND window) override;
    /// FALSE when the frame could not be composed (no partner, no camera,
    /// no stream, an error of the application, an abort).
    BOOL Render(HWND window) override;
    DWORD EvaluateConfigure() override { return sizeof(std::int32_t); }
    BOOL LoadConfigure(void* data) override;
    BOOL SaveConfigure(void* data) override;
    DWORD ChannelsRequired() override { return BMM_CHAN_Z; }

    /// The application's answer (on the link thread).
    void OnAfterRender(mix::FileMapStream& stream);
    /// The request for field `index` of the frame `info` describes.
    void GetRenderData(mix::MXC_RenderData& request, const RenderInfo& info, int index) const;
    /// Waits for the answer, asking the window every 3 s whether the user
    /// aborted; false after an abort.
    bool WaitRender(HWND window);
    /// The stream's records into the source bitmap by depth; in field mode
    /// only the rows of the field are put back. False when no row buffer
    /// could be had.
    bool CompozeZBuffer(mix::ZBF_ImageStream& stream, int fieldMode, int fieldOrder);

    int Antialias() const { return m_antialias; }
    void SetAntialias(int on) { m_antialias = on; }

private:
    /// Sends the request of field `index` and waits; the error word, or
    /// -1 after an abort.
    int Ask(HWND window, const RenderInfo& info, int index, const mix::ZBuffer_Info& image);

    HANDLE m_done = nullptr;
    std::atomic<int> m_error{0};
    int m_antialias = 1;
};

/// The filter's class descriptor (class index 1).
ClassDesc* MRV_MAXFilterDesc();
