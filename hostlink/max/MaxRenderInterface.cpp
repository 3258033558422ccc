// The host rendering interface: render time, bitmap, progress, the Liaison
// atmospheric in the scene, and the current renderer with the request's
// view.
#include "hostlink/max/MaxRenderInterface.h"
#include "hostlink/max/MaxLinkGlobals.h"

#include "hostlink/max/MRVComm25.h"

#include "hostlink/mix/FileMapStream.h"

#include "base/CLog.h"
#include "platform/windows_ui.h"
#include "render/A_Buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/// The depth of a pixel nothing was rendered into.
constexpr float kEmptyDepth = -1.0e30f;
// Clip distances handed to the renderer: a perspective view runs from 1 to 1e20 in front of the
// eye, a parallel one 1e21 to either side of the target, so that what lies before the view plane
// is kept too.
constexpr float kHither = 1.0f;
constexpr float kYon = 1.0e20f;
constexpr float kParallelDepth = 1.0e21f;
/// A parallel view's zoom per unit of view width.
constexpr float kZoomPerWidth = 0.0025f;

// Turns the renderer's done and total counts into a fraction for the owner's virtual
// RenderCallback, whose answer goes back to the renderer. It refers to its owner without owning
// it, so it must not outlive it.
class ProgressCallback : public RendProgressCallback
{
public:
    explicit ProgressCallback(RenderInterface& owner) : m_owner(owner) {}
    int Progress(int done, int total) override
    {
        // A total of zero would divide by zero; it answers 1 instead, the value m_Continue starts
        // with.
        return total == 0 ? 1 : m_owner.RenderCallback(float(done) / float(total));
    }

private:
    RenderInterface& m_owner;
};
} // namespace

// ---- RenderInterface -------------------------------------------------------------------

RenderInterface::RenderInterface(Interface* core) : m_Interface(core)
{
    MaxLinkTrace("ctor RenderInterface");
}

RenderInterface::~RenderInterface()
{
    MaxLinkTrace("dtor RenderInterface");
    if (IsRendering())
    {
        MaxLinkTrace("dtor RenderInterface but IsRendering() have returned true");
        MessageBoxA(nullptr, "Attempt to delete Rendering object while rendering", "Error",
                    MB_OK | MB_ICONERROR);
    }
    DropBitmap();
}

// The returned pointer stays owned by m_Progress: it is good until ReleaseProgressCallBack or the
// next call here.
RendProgressCallback* RenderInterface::InitProgressCallBack()
{
    MaxLinkTrace("RenderInterface::InitProgressCallBack");
    m_Progress = std::make_unique<ProgressCallback>(*this);
    m_Continue = 1;
    return m_Progress.get();
}

void RenderInterface::ReleaseProgressCallBack()
{
    m_Progress.reset();
}

void RenderInterface::SetTime(int frame, int secondField)
{
    MaxLinkTrace("RenderInterface::SetTime");
    // Times are whole ticks. At 160 ticks a frame, frame 10 starts at 1600 and its second field at
    // 1600 + 80 = 1680.
    m_RenderTime = frame * GetTicksPerFrame() + (secondField ? GetTicksPerFrame() / 2 : 0);
}

void RenderInterface::CreateBitmap(int width, int height, float aspect)
{
    MaxLinkTrace("RenderInterface::CreateBitmap");
    // The earlier bitmap goes first, since m_Bitmap is its one owner and is overwritten below.
    DropBitmap();
    m_BitmapInfo = BitmapInfo();
    m_BitmapInfo.SetAspect(aspect);
    m_BitmapInfo.SetName("");
    m_BitmapInfo.SetWidth(width);
    m_BitmapInfo.SetHeight(height);
    m_BitmapInfo.SetType(BMM_TRUE_64);
    m_BitmapInfo.SetFlags(MAP_HAS_ALPHA);
    m_BitmapInfo.SetCustomWidth(width);
    m_BitmapInfo.SetCustomHeight(height);
    m_BitmapInfo.SetCustomX(0);
    m_BitmapInfo.SetCustomY(0);
    m_Bitmap = TheManager->Create(&m_BitmapInfo);
    if (!m_Bitmap)
        return;
    ULONG type = 0;
    // The depth channel is needed for the result, so a bitmap that cannot have one is dropped
    // whole. Callers learn of either failure by m_Bitmap being null.
    auto* depth = m_Bitmap->CreateChannels(BMM_CHAN_Z)
                      ? static_cast<float*>(m_Bitmap->GetChannel(BMM_CHAN_Z, type))
                      : nullptr;
    if (!depth)
    {
        DropBitmap();
        return;
    }
    std::fill_n(depth, std::size_t(width) * std::size_t(height), kEmptyDepth);
}

// The pointer is cleared after the deletion, so a repeated call does nothing; several end and
// refusal paths rely on that.
void RenderInterface::DropBitmap()
{
    if (!m_Bitmap)
        return;
    m_Bitmap->DeleteChannels(BMM_CHAN_Z);
    m_Bitmap->DeleteThis();
    m_Bitmap = nullptr;
}

int RenderInterface::BeforeRendering()
{
    MaxLinkTrace("RenderInterface::BeforeRendering");
    // The progress object must exist before the renderer runs, because CallRenderer passes its raw
    // pointer on. Prepare is virtual, so the derived class's preparation runs here.
    InitProgressCallBack();
    return Prepare() ? 1 : 0;
}

// The renderer is closed before the progress object it was given is freed. m_IsRendering drops to
// 0 here, while a derived class may still have its result to write.
void RenderInterface::AfterRendering()
{
    MaxLinkTrace("RenderInterface::AfterRendering");
    MaxLinkTrace("RenderInterface::ReleaseRenderer");
    if (m_Interface)
        m_Interface->CloseCurRenderer();
    m_IsRendering = 0;
    ReleaseProgressCallBack();
}

// ---- MaxRenderInterface ----------------------------------------------------------------

MaxRenderInterface::MaxRenderInterface() : RenderInterface(GetCOREInterface())
{
    std::fill(std::begin(m_RowTable), std::end(m_RowTable), -1);
    SetRequestDefaults();
    MaxLinkTrace("ctor MaxRenderInterface");
}

MaxRenderInterface::~MaxRenderInterface()
{
    MaxLinkTrace("dtor MaxRenderInterface");
}

void MaxRenderInterface::SetRequestDefaults()
{
    m_RenderRequest = mix::MXC_RenderData();
    m_RenderRequest.m_Width = 320;
    m_RenderRequest.m_Height = 240;
    m_RenderRequest.m_Perspective = 1;
    m_RenderRequest.m_Eye = Vector3D(0, -150, 0);
    m_RenderRequest.m_ViewPlaneCentre = Vector3D(0, -50, 0);
    m_RenderRequest.m_Up = Vector3D(0, 0, 1);
    m_RenderRequest.m_PlaneWidth = 300.0f;
    m_RenderRequest.m_PlaneHeight = 200.0f;
    m_RenderRequest.m_UnitScale = 0.0f;
    m_RenderRequest.m_Marker = 0;
}

float MaxRenderInterface::AspectOf(const mix::MXC_RenderData& r)
{
    // With the default request: (300 / 320) / (200 / 240) = 0.9375 / 0.8333 = 1.125. Width, height
    // and plane height must not be zero.
    return (r.m_PlaneWidth / float(r.m_Width)) / (r.m_PlaneHeight / float(r.m_Height));
}

int MaxRenderInterface::FullWidth(const mix::MXC_RenderData& r)
{
    // m_Raster holds full width, full height, left and top. With {1920, 1080, 100, 50} and a width
    // of 320 the frame is 1920 wide and the region covers columns 100 to 419; a full width of 0
    // gives 320.
    return r.m_Raster[0] > 0 ? r.m_Raster[0] : r.m_Width;
}

int MaxRenderInterface::FullHeight(const mix::MXC_RenderData& r)
{
    return r.m_Raster[1] > 0 ? r.m_Raster[1] : r.m_Height;
}

ViewParams MaxRenderInterface::ViewOf(const mix::MXC_RenderData& r)
{
    const Point3 position = ToMaxPoint(r.m_Eye), target = ToMaxPoint(r.m_ViewPlaneCentre);
    Matrix3 camera;
    camera.IdentityMatrix();
    // The rows of the camera matrix are right, up, back and position. 3ds Max cameras look down
    // their negative z axis, hence the negated direction in row 2. Looking along (0, 1, 0) with up
    // (0, 0, 1) gives right = (1, 0, 0). The axes are at right angles only if the request's up is
    // perpendicular to its direction.
    camera.SetRow(3, r.m_Perspective ? position : target);
    camera.SetRow(2, Normalize(-ToMaxPoint(r.m_ViewDirection)));
    camera.SetRow(1, Normalize(ToMaxPoint(r.m_Up)));
    camera.SetRow(0, CrossProd(camera.GetRow(1), camera.GetRow(2)));
    ViewParams view;
    // The view wants world to camera, the matrix above is camera to world.
    view.affineTM = Inverse(camera);
    view.distance = 0.0f;
    if (r.m_Perspective)
    {
        view.projType = PROJ_PERSPECTIVE;
        view.hither = kHither;
        view.yon = kYon;
        view.zoom = 0.0f;
        // The horizontal angle in radians that spans the plane width at the target's distance: 300
        // wide at distance 100 gives 2 * atan(1.5), about 1.97. Eye and target must differ.
        view.fov = float(
            2.0 * std::atan(double(r.m_PlaneWidth) / (2.0 * double((target - position).Length()))));
    }
    else
    {
        view.projType = PROJ_PARALLEL;
        view.hither = -kParallelDepth;
        view.yon = kParallelDepth;
        view.zoom = r.m_PlaneWidth * kZoomPerWidth;
        view.fov = 0.0f;
    }
    return view;
}

int MaxRenderInterface::BeforeRendering()
{
    MaxLinkTrace("MaxRenderInterface::BeforeRendering");
    // Time and bitmap come first, since the base call ends in Prepare, which opens the renderer.
    SetTime(m_RenderRequest.m_FirstFrame, m_RenderRequest.m_SecondField);
    CreateBitmap(m_RenderRequest.m_Width, m_RenderRequest.m_Height, AspectOf(m_RenderRequest));
    // No rendering without a bitmap to render into.
    if (!m_Bitmap)
        return 0;
    return RenderInterface::BeforeRendering();
}

int MaxRenderInterface::Prepare()
{
    MaxLinkTrace("MaxRenderInterface::Prepare Renderer");
    if (!m_Interface)
        return 0;
    MRVComm25* found = nullptr;
    // The count taken before adding is also the index the new effect gets: with two effects in the
    // scene ours becomes number 2, and AfterRendering deletes that one. Nothing may add or remove
    // effects in between.
    const int n = m_Interface->NumAtmospheric();
    for (int i = 0; i < n && !found; ++i)
        if (Atmospheric* a = m_Interface->GetAtmospheric(i);
            a && std::strcmp(a->GetName(), MRVComm25::Name()) == 0)
            found = dynamic_cast<MRVComm25*>(a);
    m_Atmospheric = found ? found : &MRVComm25::GetCreate();
    m_AtmosphericIndex = found ? -1 : n;
    // The mode and its stream are set before the effect joins the scene and the renderer opens, so
    // it does not meet the renderer with an earlier request's settings.
    if (m_RenderType == 3)
        m_Atmospheric->SetMode(*this, 3, DepthStream(), nullptr);
    else if (m_RenderType == mix::MXC_RenderData::kABufferFormat)
        m_Atmospheric->SetMode(*this, 5, nullptr, ABufferStream());
    else
        // An earlier request's stream is gone: nothing to compose.
        m_Atmospheric->SetMode(*this, 0, nullptr, nullptr);
    if (!found)
        m_Interface->AddAtmosphere(m_Atmospheric);
    ViewParams view = ViewOf(m_RenderRequest);
    // The renderer is opened with the full frame's size though the bitmap has the region's, so
    // that the view spans the frame and the region is cut from it.
    m_Interface->OpenCurRenderer(&view, RENDTYPE_REGIONCROP, FullWidth(m_RenderRequest),
                                 FullHeight(m_RenderRequest));
    MaxLinkTrace("MaxRenderInterface::Prepare Renderer end");
    return 1;
}

int MaxRenderInterface::CallRenderer()
{
    MaxLinkTrace("MaxRenderInterface::Call Renderer");
    if (!m_Interface || !m_Bitmap)
        return 0;
    m_Bitmap->Display(nullptr, 5, FALSE, TRUE, nullptr, nullptr);
    ViewParams view = ViewOf(m_RenderRequest);
    // Right and bottom are exclusive: left 100 and width 320 give 100 to 420. The region's size
    // must equal the bitmap's, which was made from the same width and height.
    RECT region{m_RenderRequest.m_Raster[2], m_RenderRequest.m_Raster[3],
                m_RenderRequest.m_Raster[2] + m_RenderRequest.m_Width,
                m_RenderRequest.m_Raster[3] + m_RenderRequest.m_Height};
    m_Interface->CurRendererRenderFrame(m_RenderTime, m_Bitmap, m_Progress.get(), 1.0f, &view,
                                        &region);
    MaxLinkTrace("MaxRenderInterface::Call Renderer end");
    return 1;
}

void MaxRenderInterface::AfterRendering()
{
    MaxLinkTrace("MaxRenderInterface::After Renderering");
    // The renderer is closed first, so it no longer uses the effect when its streams are taken
    // away and it leaves the scene.
    RenderInterface::AfterRendering();
    // The request's streams end with it.
    if (m_Atmospheric)
        m_Atmospheric->SetMode(*this, 0, nullptr, nullptr);
    if (m_AtmosphericIndex != -1 && m_Interface)
    {
        // The scene may free the effect with this, so the pointer is dropped. An effect that was
        // in the scene before keeps its pointer.
        m_Interface->DeleteAtmosphere(m_AtmosphericIndex);
        m_Atmospheric = nullptr;
    }
    m_AtmosphericIndex = -1;
    MaxLinkTrace("MaxRenderInterface::After Rendering end");
}
