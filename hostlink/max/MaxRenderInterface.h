// The part of the link that drives the 3ds Max renderer for one render
// request of the application: the render time, the bitmap with its depth
// channel, the progress call-back, the Liaison atmospheric put into the
// scene, the renderer opened with the view of the request, the requested
// region rendered and the renderer closed again.
#pragma once

#include "hostlink/mix/MixObjects.h"

#include "hostsdk/max/include/MaxPlugin.h"
#include "hostsdk/max/include/MaxRender.h"

#include <atomic>
#include <memory>

namespace mix
{
class FileMapStream;
class ZBF_ImageStream;
class ABF_ImageStream;
} // namespace mix
class MRVComm25;
class A_Buffer;

/// A point of the application's records as 3ds Max takes it.
inline Point3 ToMaxPoint(const Vector3D& v)
{
    return Point3(float(v.x), float(v.y), float(v.z));
}

class RenderInterface
{
public:
    explicit RenderInterface(Interface* core);
    virtual ~RenderInterface();
    RenderInterface(const RenderInterface&) = delete;
    RenderInterface& operator=(const RenderInterface&) = delete;

    virtual RendProgressCallback* InitProgressCallBack();
    virtual void ReleaseProgressCallBack();
    /// A bitmap with 16-bit channels and a depth channel that reads -1e30;
    /// none is kept when the bitmap manager cannot make it.
    virtual void CreateBitmap(int width, int height, float aspect);
    virtual int Prepare() { return 1; }
    /// 1 when the renderer is ready to render.
    virtual int BeforeRendering();
    virtual void AfterRendering();
    virtual int CallRenderer() { return 0; }
    virtual int RenderCallback(float) { return m_Continue.load(); }

    /// The render time of a frame, half a frame later for the second field.
    void SetTime(int frame, int secondField);
    TimeValue RenderTime() const { return m_RenderTime; }
    /// While 3ds Max renders for the link, the scene is not touched.
    bool IsRendering() const { return m_IsRendering.load() != 0; }
    Bitmap* RenderedBitmap() const { return m_Bitmap; }

protected:
    /// Deletes the bitmap and its channels.
    void DropBitmap();

    std::unique_ptr<RendProgressCallback> m_Progress;
    std::atomic<int> m_IsRendering{0};
    std::atomic<int> m_Cancel{0};
    std::atomic<int> m_Continue{1};
    Bitmap* m_Bitmap = nullptr;
    BitmapInfo m_BitmapInfo;
    TimeValue m_RenderTime = 0;
    Interface* m_Interface;
    MRVComm25* m_Atmospheric = nullptr;
    /// Where the atmospheric was added for this rendering; -1 when it was
    /// in the scene already.
    int m_AtmosphericIndex = -1;
};

class MaxRenderInterface : public RenderInterface
{
public:
    MaxRenderInterface();
    ~MaxRenderInterface() override;

    int BeforeRendering() override;
    int Prepare() override;
    int CallRenderer() override;
    void AfterRendering() override;
    /// The link's renderings run to their end.
    int RenderCallback(float) override { return 1; }

    virtual mix::ZBF_ImageStream* DepthStream() { return nullptr; }
    virtual mix::ABF_ImageStream* ABufferStream() { return nullptr; }
    /// Asks the application for A-buffer line `y`, which arrives in the
    /// band row the next row names; false when it could not be asked.
    virtual bool RequestABufferLine(int) { return false; }

    /// The A-buffer band: 65 rows of the request's width, a ring.
    static constexpr int kBandRows = 65;
    A_Buffer* Band() const { return m_Band.get(); }
    /// The image line held by band row `row`, -1 when none.
    int RowLine(int row) const { return m_RowTable[row]; }
    int FilledRows() const { return m_FilledRows.load(); }
    int NextRow() const { return m_NextRow.load(); }
    int RenderType() const { return m_RenderType; }
    void SetRenderType(int type) { m_RenderType = type; }
    int RequestWidth() const { return m_RenderRequest.m_Width; }
    const mix::MXC_RenderData& Request() const { return m_RenderRequest; }

    /// The view of a request: the camera from its position, target,
    /// direction and up, and its projection.
    static ViewParams ViewOf(const mix::MXC_RenderData& request);
    /// The pixel aspect of a request (view width / width) / (view height /
    /// height).
    static float AspectOf(const mix::MXC_RenderData& request);
    /// The frame a request's region lies in: its full size, or the
    /// region's own when the request gives none.
    static int FullWidth(const mix::MXC_RenderData& request);
    static int FullHeight(const mix::MXC_RenderData& request);

protected:
    /// A perspective request of 320 x 240 from (0, -150, 0) to (0, -50, 0).
    void SetRequestDefaults();

    int m_RenderType = 0;
    std::atomic<int> m_RenderInProgress{0};
    mix::MXC_RenderData m_RenderRequest;
    std::unique_ptr<A_Buffer> m_Band;
    int m_RowTable[kBandRows];
    std::atomic<int> m_NextRow{0};
    std::atomic<int> m_FilledRows{0};
    std::unique_ptr<mix::FileMapStream> m_LineStream;
    std::int32_t m_LineSize = 0;
    /// Set when a requested line has arrived; made for each line asked.
    std::atomic<HANDLE> m_LineEvent{nullptr};

    friend class MRVComm25;
};
