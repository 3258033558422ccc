// What the tests of the module's link objects share: a host end connected
// to the module's link with an open data exchange, and shadow-casting lights
// with computed maps.
#pragma once

#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MRV_Interface.h"
#include "hostlink/mix/tests/LinkThread.h"

#include "math/FMatrix.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace maxtest
{
/// How long a host end waits on the module.
constexpr DWORD kHostDeadline = 5000;

/// A host end of class Host on a thread of its own, connected to the
/// module's link (the module runs) with the data exchange open.
template <class Host> std::unique_ptr<mixtest::LinkThread<Host>> ConnectedHost()
{
    auto host = std::make_unique<mixtest::LinkThread<Host>>(kHostDeadline);
    host->Run(
        [](Host& h)
        {
            ASSERT_EQ(h.Connect(), 0);
            ASSERT_TRUE(h.PrepareDataExchange(mix::kDataExchangeName));
        });
    return host;
}

/// A host end that answers depth-image render requests: it counts them,
/// keeps the request's render data and the record the application wrote
/// at (0, 0), and, unless it is to stay silent, writes its pixels into the
/// image and answers from a thread of its own, as 3ds Max answers after
/// rendering. `pixel`(x, y, request) gives its pixel (none: the image's
/// stays); without it, `depth`(x, y) gives a depth (NaN: none) in black.
/// An A-buffer request is answered in an image of its own, as 3ds Max's
/// plug-in makes it: its file header and records only, of `answerRows`
/// rows when not 0.
class AnsweringHost : public mix::MRV_Interface
{
public:
    std::function<std::optional<mix::ZBF_Pixel>(int, int, const mix::MXC_RenderData&)> pixel;
    std::function<float(int, int)> depth;
    bool silent = false;
    /// The width the answer's header claims, when not 0.
    int claimedWidth = 0;
    int answerRows = 0;
    std::atomic<int> requests{0};
    mix::MXC_RenderData data;
    mix::ZBF_Pixel first;

    ~AnsweringHost() override
    {
        if (m_answer.joinable())
            m_answer.join();
    }
    int OnBeforeRender(mix::FileMapStream& s) override
    {
        if (!data.ExtractFrom(s))
            return 1;
        if (data.m_MapFormat == mix::MXC_RenderData::kABufferFormat)
        {
            mix::ABuffer_Info coverage;
            if (!coverage.ExtractFrom(s))
                return 1;
            ++requests;
            if (m_answer.joinable())
                m_answer.join();
            m_answer = std::thread([this] { AnswerCoverage(); });
            return 0;
        }
        auto info = std::make_unique<mix::ZBuffer_Info>();
        if (!info->ExtractFrom(s))
            return 1;
        {
            mix::ZBF_ImageStream image(info->m_Info, mix::FileMapStream::OpenShared);
            if (image.Create() == 0 && image.SeekToPixel(0, 0))
                image.ReadRecord(first);
        }
        ++requests;
        if (silent)
            return 0;
        if (m_answer.joinable())
            m_answer.join();
        m_answer = std::thread([this, info = std::move(info)] { Answer(info->m_Info); });
        return 0;
    }

private:
    std::optional<mix::ZBF_Pixel> PixelAt(int x, int y) const
    {
        if (pixel)
            return pixel(x, y, data);
        const float d = depth(x, y);
        if (std::isnan(d))
            return std::nullopt;
        return mix::ZBF_Pixel{d, 0, 0, 0, 0};
    }
    void Answer(const mix::Image_Info& info)
    {
        {
            mix::ZBF_ImageStream image(info, mix::FileMapStream::OpenShared);
            if (image.Create() == 0)
                for (int y = 0; y < image.Height(); ++y)
                    for (int x = 0; x < image.Width(); ++x)
                        if (const auto p = PixelAt(x, y); p && image.SeekToPixel(x, y))
                            image.WriteRecord(*p);
            if (claimedWidth)
            {
                image.Seek(mix::ImageStream::kFileHeaderBytes, 0);
                image.WriteInt32(claimedWidth);
            }
        }
        AfterRender(0);
    }
    void AnswerCoverage()
    {
        mix::Image_Info info;
        info.m_Width = data.m_Width;
        info.m_Height = answerRows ? answerRows : data.m_Height;
        info.m_MappingName = mix::CopyOf(mix::kExchangeStreamName);
        {
            mix::ZBF_ImageStream image(info, mix::FileMapStream::CreateShared);
            if (image.Create() == 0 && image.WriteFileHeader())
                for (int y = 0; y < image.Height(); ++y)
                    for (int x = 0; x < image.Width(); ++x)
                        if (const auto p = PixelAt(x, y); p && image.SeekToPixel(x, y))
                            image.WriteRecord(*p);
            AfterRender(0);
        }
    }
    std::thread m_answer;
};

/// A spot whose first map is n x n and computed, m[i][j] = i + 1000 j;
/// switched on or off, its map used or not.
inline UniformLightSource3D* MappedLight(const char* label, int n, bool on = true,
                                         bool shadow = true)
{
    auto* light = new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(0, 0, 10),
                                           Vector3D(0, 0, 0), RGB_Color(255, 0, 0), 0.5);
    light->set_label(label);
    ShadowMaskCommon* mask = light->shadowMap(0);
    mask->size(n);
    auto* depths = new FMatrix(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            (*depths)[i][j] = float(i + 1000 * j);
    mask->setDepthBuffer(depths);
    mask->use_shadow(shadow ? 1 : 0);
    light->powerOn(on);
    return light;
}

inline void DestroyLight(UniformLightSource3D* light)
{
    GStreamable::Destroy(static_cast<Projector_Manager*>(light));
}
} // namespace maxtest
