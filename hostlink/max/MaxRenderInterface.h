// The part of the link that drives the 3ds Max renderer for one render
// request of the application: the render time, the bitmap with its depth
// channel, the progress call-back, the Liaison atmospheric put into the
// scene, the renderer opened with the view of the request, the requested
// region rendered and the renderer closed again.
//
// When the application asks maxlink60 (`hostlink/max/`) to render a frame (MIX_BEFORE_RENDER), the
// link thread reads the request under the data mutex, refuses what cannot be rendered (a depth unit
// that is not positive, a size or region outside a frame of at most 16384 × 16384, a camera that
// does not point, an image it names that cannot be opened, an A-buffer line size beyond 64 MiB, a
// scene-globals block beyond its image, a line stream that cannot be made) with MIX_AFTER_RENDER
// error 1, posted to its own thread so that it goes once the handler has returned, and otherwise
// prepares the rendering (`MaxRenderInterface`: render time, a bitmap with a depth channel, the
// Liaison atmospheric `MRVComm25` put into the scene unless one is there, the renderer opened with
// the request's view), parks 3ds Max's main thread with the locker (bounded; a main thread that
// does not come gets error 1 and nothing rendered) and starts the render thread.
//
// The render thread renders the region with progress reports (MIX_PERCENT_DONE 10 … 100), then
// closes the renderer, takes an atmospheric it added out of the scene again, writes the result into
// the application's depth image (depths in the application's units, 255 minus alpha), answers
// MIX_AFTER_RENDER (error 1 after a cancel) and frees the main thread. While it renders, the scene
// requests answer 1 and a further request is ignored. The atmospheric composes the application's
// depth-and-colour samples into each shaded segment and runs the scene's other atmospheric effects
// itself, which stay disabled between its calls.
//
// In A-buffer mode the request's scene globals are unpacked once into a band of 65 rows of the
// request's width, a ring: the atmospheric asks the application for each scan line the first time a
// sample of it is shaded (MIX_GET_ABUFFER_LINE), the link thread unpacks the answer from the one
// line stream "MRV_MAX_ABufLineStream" into the band's next row, and the atmospheric composes the
// line's samples with the scene's effects on the stretches they leave free (`A_Buffer::lookAt`);
// the application's A-buffer depths count in its unit from its view plane (the target of a
// perspective request), and the result image carries 3ds Max's own camera depths.
//
// Its wait for a line is bounded by the link's deadline; a line that does not come cancels the
// rendering, which answers error 1. No wait of the render road is without a bound. The other way
// round, the Video Post filter `MRV_MAXFilter` runs on 3ds Max's main thread: it sends the
// application the frame's camera, waits for the answer (asking 3ds Max every 3 s whether the user
// aborted; an abort composes nothing) and composes the application's depth-and-colour stream into
// the frame by depth; while it waits, a rendering the application asks for does not park the main
// thread again.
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
