// The stand-in 3ds Max's rendering: bitmaps, the frame-buffer window, the
// atmosphere list and the current renderer, which casts one ray per pixel
// against the world boxes of the scene's visible geometry, shades the box
// it hits by its wire colour and the face it enters, and runs the enabled
// atmospheric effects on the segment from the eye to the hit or to the far
// plane.
//
// The scene's atmosphere list (`NumAtmospheric`, `GetAtmospheric`, `AddAtmosphere`,
// `DeleteAtmosphere`, which lets go of the effect it takes out with its `DeleteThis`: an object a
// plug-in made frees itself, the stand-in's own test effects stay with the test that made them) and
// the current renderer (`OpenCurRenderer`, `CurRendererRenderFrame` of a region,
// `CloseCurRenderer`), a small deterministic ray caster: one ray a pixel, from the eye
// (perspective, by the field of view) or from the view plane (parallel, by the zoom), against the
// world boxes of the visible, renderable geometry; a hit box is shaded flat in its node's wire
// colour by the face it is entered through or, when the scene has lights that make light
// descriptions (a plug-in's), in its wire colour times what each light's `Illuminate` lets reach it
// (colour times diffuse coefficient), and its camera-space depth goes to the depth channel.
//
// Every enabled atmospheric effect (`RenderBegin` and `Update` before, `RenderEnd` after) shades
// the segment from the eye to the hit, or to the far plane, with the pixel as `ScreenCoord`; the
// pixel's alpha is one minus the transparency left. Progress is reported after each row. A
// displayed bitmap is copied into the frame-buffer window "Rendered Frame Window", which belongs to
// the main thread (it takes the copy also while it is parked) and stays after the bitmap goes. For
// tests the renderer records what it rendered with (time, view, region, aspect, whether the depths
// were untouched, the answer to a progress report of no total) and calls a hook after each row.
#include "hostsdk/max/include/MaxRender.h"
#include "hostsdk/max/src/MaxHost.h"

#include "platform/gdi.h"
#include "platform/gdi_draw.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/// The largest bitmap the manager makes, per side.
constexpr int kLargestSide = 16384;
/// Where a segment without a hit ends, at most.
constexpr float kFarthest = 1.0e6f;
constexpr const char* kFrameBufferClass = "MaxSimFrameBuffer";
/// How long a renderer waits for the main thread to take its frame.
constexpr DWORD kFrameBound = 10000;
constexpr float kChannelTop = 65535.0f;
/// How much light each face of a box takes, by the axis it faces.
constexpr float kFaceLight[3] = {0.75f, 0.875f, 1.0f};

WORD Channel(float value)
{
    return WORD(std::lround(std::clamp(value, 0.0f, 1.0f) * kChannelTop));
}

/// The nearest entry of the ray into the box: its distance along the ray
/// and the axis of the face entered; false when it misses or starts inside.
bool EnterBox(const Point3& origin, const Point3& direction, const Box3& box, float& distance,
              int& axis)
{
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
    {
        if (direction[i] == 0.0f)
        {
            if (origin[i] < box.pmin[i] || origin[i] > box.pmax[i])
                return false;
            continue;
        }
        float a = (box.pmin[i] - origin[i]) / direction[i];
        float b = (box.pmax[i] - origin[i]) / direction[i];
        if (a > b)
            std::swap(a, b);
        if (a > enter)
        {
            enter = a;
            axis = i;
        }
        leave = std::min(leave, b);
    }
    if (enter > leave || enter <= 0.0f)
        return false;
    distance = enter;
    return true;
}

void VisibleGeometry(INode& node, TimeValue t, std::vector<std::pair<INode*, Box3>>& boxes)
{
    if (node.IsHidden())
        return;
    Object* object = node.EvalWorldState(t).obj;
    if (object && object->SuperClassID() == GEOMOBJECT_CLASS_ID && object->IsRenderable())
    {
        Box3 box;
        object->GetWorldBoundBox(t, &node, nullptr, box);
        if (!box.IsEmpty())
            boxes.emplace_back(&node, box);
    }
    for (int i = 0; i < node.NumberOfChildren(); ++i)
        VisibleGeometry(*node.GetChildNode(i), t, boxes);
}

/// The eye ray of full-frame pixel (x, y) in camera space.
void EyeRay(const ViewParams& view, int width, int height, int x, int y, Point3& origin,
            Point3& direction)
{
    const float u = (float(x) + 0.5f - float(width) / 2) / (float(width) / 2);
    const float v = -(float(y) + 0.5f - float(height) / 2) / (float(width) / 2);
    if (view.projType == PROJ_PARALLEL)
    {
        // zoom = view width x 0.0025
        const float half = view.zoom / 0.0025f / 2;
        origin = Point3(u * half, v * half, 0.0f);
        direction = Point3(0.0f, 0.0f, -1.0f);
        return;
    }
    const float half = std::tan(view.fov / 2);
    origin = Point3();
    direction = Normalize(Point3(u * half, v * half, -1.0f));
}
} // namespace

// ---- bitmaps --------------------------------------------------------------------------

using maxsim::Host;

Bitmap::Bitmap(int width, int height, float aspect)
    : m_width(width), m_height(height), m_aspect(aspect), m_pixels(size_t(width) * size_t(height))
{
}

void Bitmap::DeleteThis()
{
    delete this;
}

int Bitmap::GetPixels(int x, int y, int count, BMM_Color_64* pixels) const
{
    if (x < 0 || y < 0 || y >= m_height || count < 0 || x + count > m_width)
        return 0;
    std::copy_n(m_pixels.begin() + std::ptrdiff_t(size_t(y) * size_t(m_width) + size_t(x)), count,
                pixels);
    return 1;
}

int Bitmap::PutPixels(int x, int y, int count, const BMM_Color_64* pixels)
{
    if (x < 0 || y < 0 || y >= m_height || count < 0 || x + count > m_width)
        return 0;
    std::copy_n(pixels, count,
                m_pixels.begin() + std::ptrdiff_t(size_t(y) * size_t(m_width) + size_t(x)));
    return 1;
}

ULONG Bitmap::CreateChannels(ULONG channels)
{
    if ((channels & BMM_CHAN_Z) && m_depth.empty())
        m_depth.assign(m_pixels.size(), kNoDepth);
    return m_depth.empty() ? 0 : BMM_CHAN_Z;
}

void Bitmap::DeleteChannels(ULONG channels)
{
    if (channels & BMM_CHAN_Z)
        std::vector<float>().swap(m_depth);
}

void* Bitmap::GetChannel(ULONG channel, ULONG& type)
{
    type = channel;
    return channel == BMM_CHAN_Z && !m_depth.empty() ? m_depth.data() : nullptr;
}

int Bitmap::Display(const char*, int, BOOL, BOOL, void*, Bitmap*)
{
    Host* host = Host::current();
    if (!host)
        return 0;
    m_displayed = true;
    host->ShowFrame(*this);
    return 1;
}

RenderInfo& Bitmap::AllocRenderInfo()
{
    if (!m_renderInfo)
        m_renderInfo = std::make_unique<RenderInfo>();
    return *m_renderInfo;
}

Ray RenderInfo::MapScreenToCamRay(const Point2& p) const
{
    const float u = (p.x - float(width) / 2) / (float(width) / 2);
    const float v = -(p.y - float(height) / 2) / (float(width) / 2);
    Ray ray;
    if (projType == PROJ_PARALLEL)
    {
        ray.p = Point3(u * viewWidth / 2, v * viewWidth / 2, 0.0f);
        ray.dir = Point3(0.0f, 0.0f, -1.0f);
        return ray;
    }
    const float half = std::tan(fov / 2);
    ray.dir = Normalize(Point3(u * half, v * half, -1.0f));
    return ray;
}

Bitmap* BitmapManager::Create(BitmapInfo* info)
{
    if (!info || info->Width() <= 0 || info->Height() <= 0 || info->Width() > kLargestSide ||
        info->Height() > kLargestSide)
        return nullptr;
    return new Bitmap(info->Width(), info->Height(), info->Aspect());
}

namespace
{
BitmapManager g_manager;
} // namespace
BitmapManager* TheManager = &g_manager;

// ---- the test fog ---------------------------------------------------------------------

namespace maxsim
{
int TestFog::RenderBegin(TimeValue, ULONG)
{
    ++begins;
    return 1;
}

int TestFog::RenderEnd(TimeValue)
{
    ++ends;
    return 1;
}

void TestFog::Shade(ShadeContext&, const Point3& p0, const Point3& p1, Color& color, Color& trans,
                    BOOL)
{
    ++shades;
    if (TestAFlag(kDisabled))
        ++shadesWhileDisabled;
    const float share = std::min(1.0f, (p1 - p0).Length() * density);
    color = Color(color.r + (colour.r - color.r) * share, color.g + (colour.g - color.g) * share,
                  color.b + (colour.b - color.b) * share);
    trans = Color(trans.r * (1 - share), trans.g * (1 - share), trans.b * (1 - share));
}
namespace
{
/// Adds up the light of every step.
class StepSum : public LightRayTraversal
{
public:
    BOOL Step(float, float, Color illum, float distAtten) override
    {
        sum += illum * distAtten;
        return TRUE;
    }
    Color sum;
};
} // namespace

void VolumeLight::Shade(ShadeContext& sc, const Point3& p0, const Point3& p1, Color& color, Color&,
                        BOOL)
{
    const Point3 from = sc.PointTo(p0, REF_WORLD), to = sc.PointTo(p1, REF_WORLD);
    const float length = (to - from).Length();
    if (length <= 0.0f)
        return;
    const Ray ray{from, (to - from) * (1.0f / length)};
    for (INode* node : nodes)
        for (int i = 0; i < sc.nLights; ++i)
            if (ObjLightDesc* light = sc.Light(i); light && light->inode == node)
            {
                StepSum steps;
                light->TraverseVolume(sc, ray, samples, length, 1.0f, 1.0f, 0, &steps);
                color += steps.sum * fogColour * density;
            }
}
} // namespace maxsim

// ---- the frame-buffer window ----------------------------------------------------------

namespace maxsim
{
LRESULT CALLBACK Host::FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Host* host = Host::current();
    if (message != WM_PAINT || !host)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = host->m_frameWidth;
    info.bmiHeader.biHeight = -host->m_frameHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, 0, 0, host->m_frameWidth, host->m_frameHeight, 0, 0, host->m_frameWidth,
                  host->m_frameHeight, host->m_frame.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    EndPaint(hwnd, &ps);
    return 0;
}

void Host::TakeFrame(const Bitmap& bitmap)
{
    m_frameWidth = bitmap.Width();
    m_frameHeight = bitmap.Height();
    m_frame.assign(size_t(m_frameWidth) * size_t(m_frameHeight), 0);
    std::vector<BMM_Color_64> row(static_cast<size_t>(m_frameWidth));
    for (int y = 0; y < m_frameHeight; ++y)
    {
        bitmap.GetPixels(0, y, m_frameWidth, row.data());
        for (int x = 0; x < m_frameWidth; ++x)
        {
            const BMM_Color_64& p = row[size_t(x)];
            m_frame[size_t(y) * size_t(m_frameWidth) + size_t(x)] =
                DWORD(p.b >> 8) | DWORD(p.g >> 8) << 8 | DWORD(p.r >> 8) << 16;
        }
    }
    if (!m_frameWindow)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = FrameProc;
        wc.lpszClassName = kFrameBufferClass;
        wc.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
        RegisterClassA(&wc);
        RECT frame{0, 0, m_frameWidth, m_frameHeight};
        AdjustWindowRect(&frame, WS_OVERLAPPED | WS_CAPTION, FALSE);
        m_frameWindow = CreateWindowExA(
            0, kFrameBufferClass, "Rendered Frame Window", WS_OVERLAPPED | WS_CAPTION, 0, 0,
            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    }
    if (m_frameWindow)
    {
        ShowWindow(m_frameWindow, SW_SHOW);
        InvalidateRect(m_frameWindow, nullptr, FALSE);
    }
    ++m_framesShown;
}

void Host::ShowFrame(const Bitmap& bitmap)
{
    const DWORD main = GetWindowThreadProcessId(m_main, nullptr);
    if (main == GetCurrentThreadId())
    {
        TakeFrame(bitmap);
        return;
    }
    struct Job
    {
        Host* host;
        const Bitmap* bitmap;
    } job{this, &bitmap};
    LRESULT ignored = 0;
    MrvSendMessageToThread(
        main,
        [](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT
        {
            auto* j = reinterpret_cast<Job*>(lParam);
            j->host->TakeFrame(*j->bitmap);
            return 0;
        },
        nullptr, WM_NULL, 0, reinterpret_cast<LPARAM>(&job), 0, kFrameBound, &ignored);
}
} // namespace maxsim

// ---- the core interface's rendering ---------------------------------------------------

int Interface::NumAtmospheric()
{
    return int(Host::current()->Atmospheres().size());
}

Atmospheric* Interface::GetAtmospheric(int i)
{
    auto& list = Host::current()->Atmospheres();
    return i >= 0 && size_t(i) < list.size() ? list[size_t(i)] : nullptr;
}

void Interface::AddAtmosphere(Atmospheric* effect)
{
    if (effect)
        Host::current()->Atmospheres().push_back(effect);
}

void Interface::DeleteAtmosphere(int i)
{
    auto& list = Host::current()->Atmospheres();
    if (i < 0 || size_t(i) >= list.size())
        return;
    Atmospheric* effect = list[size_t(i)];
    list.erase(list.begin() + i);
    // The scene lets go of the effect.
    effect->DeleteThis();
}

int Interface::OpenCurRenderer(ViewParams*, int, int width, int height)
{
    Host::Renderer& r = Host::current()->CurrentRenderer();
    r.width = width;
    r.height = height;
    ++r.opened;
    return 1;
}

void Interface::CloseCurRenderer()
{
    Host::Renderer& r = Host::current()->CurrentRenderer();
    r.width = r.height = 0;
    ++r.closed;
}

// ---- lights -----------------------------------------------------------------------------

int ObjLightDesc::Update(TimeValue t, const RendContext&, RenderGlobalContext*, BOOL, BOOL)
{
    lightToWorld = inode ? inode->GetObjTMAfterWSM(t) : Matrix3();
    worldToLight = Inverse(lightToWorld);
    ls.tm = lightToWorld;
    if (inode)
        if (auto* light = AsLight(inode->EvalWorldState(t).obj))
        {
            Interval valid = FOREVER;
            const Matrix3 tm = ls.tm;
            light->EvalLightState(t, valid, &ls);
            ls.tm = tm;
        }
    return 1;
}

int ObjLightDesc::UpdateViewDepParams(const Matrix3& worldToCam)
{
    lightToCam = lightToWorld * worldToCam;
    camToLight = Inverse(lightToCam);
    lightPos = Point3(0, 0, 0) * lightToCam;
    return 1;
}

namespace
{
/// The descriptions of the scene's lights that make one.
void LightDescriptions(INode& node, TimeValue t, std::vector<ObjLightDesc*>& descs)
{
    if (!node.IsHidden())
        if (auto* light = AsLight(node.EvalWorldState(t).obj))
            if (ObjLightDesc* desc = light->CreateLightDesc(&node))
                descs.push_back(desc);
    for (int i = 0; i < node.NumberOfChildren(); ++i)
        LightDescriptions(*node.GetChildNode(i), t, descs);
}
} // namespace

int Interface::CurRendererRenderFrame(TimeValue t, Bitmap* bitmap, RendProgressCallback* progress,
                                      float, ViewParams* view, RECT* region)
{
    Host::Renderer& r = Host::current()->CurrentRenderer();
    if (!bitmap || !view || r.width <= 0)
        return 0;
    const RECT area = region ? *region : RECT{0, 0, r.width, r.height};
    r.time = t;
    r.view = *view;
    r.region = area;
    r.aspect = bitmap->Aspect();
    std::vector<std::pair<INode*, Box3>> boxes;
    VisibleGeometry(Host::current()->Root(), t, boxes);
    std::vector<Atmospheric*> effects = Host::current()->Atmospheres();
    const Matrix3 toWorld = Inverse(view->affineTM);
    // Lights of plug-ins shade what they reach; without them faces are
    // shaded flat.
    std::vector<ObjLightDesc*> lights;
    LightDescriptions(Host::current()->Root(), t, lights);
    for (ObjLightDesc* light : lights)
    {
        light->Update(t, RendContext(), nullptr, TRUE, TRUE);
        light->UpdateViewDepParams(view->affineTM);
    }
    ULONG type = 0;
    auto* depth = static_cast<float*>(bitmap->GetChannel(BMM_CHAN_Z, type));
    const int w = bitmap->Width(), h = bitmap->Height();
    r.depthsEmpty = depth && std::all_of(depth, depth + size_t(w) * size_t(h),
                                         [](float z) { return z == kNoDepth; });
    r.answerWithoutTotal = progress ? progress->Progress(5, 0) : -1;
    Interval valid = FOREVER;
    for (Atmospheric* effect : effects)
        if (effect->Active(t))
            effect->RenderBegin(t, 0);
    for (Atmospheric* effect : effects)
        if (effect->Active(t))
            effect->Update(t, valid);
    std::vector<BMM_Color_64> row(static_cast<size_t>(w));
    for (int by = 0; by < h; ++by)
    {
        for (int bx = 0; bx < w; ++bx)
        {
            Point3 origin, direction;
            EyeRay(*view, r.width, r.height, int(area.left) + bx, int(area.top) + by, origin,
                   direction);
            const Point3 worldOrigin = origin * toWorld;
            const Point3 worldDirection = VectorTransform(toWorld, direction);
            float nearest = std::numeric_limits<float>::infinity();
            const std::pair<INode*, Box3>* hit = nullptr;
            int face = 2;
            for (const auto& box : boxes)
            {
                float d = 0.0f;
                int axis = 2;
                if (EnterBox(worldOrigin, worldDirection, box.second, d, axis) && d < nearest)
                {
                    nearest = d;
                    hit = &box;
                    face = axis;
                }
            }
            Color colour, trans(1.0f, 1.0f, 1.0f);
            Point3 end = origin + direction * std::min(view->yon, kFarthest);
            if (hit)
            {
                end = origin + direction * nearest;
                const DWORD wire = hit->first->GetWireColor();
                const float light = kFaceLight[face] / 255.0f;
                colour = Color(float(wire & 0xFF) * light, float((wire >> 8) & 0xFF) * light,
                               float((wire >> 16) & 0xFF) * light);
                if (!lights.empty())
                {
                    Point3 normal;
                    normal[face] = worldDirection[face] > 0 ? -1.0f : 1.0f;
                    ShadeContext lit;
                    lit.m_point = end;
                    lit.m_normal = Normalize(VectorTransform(view->affineTM, normal));
                    lit.m_time = t;
                    Color sum;
                    for (ObjLightDesc* l : lights)
                    {
                        Color c;
                        Point3 n = lit.m_normal, dir;
                        float dotNL = 0.0f, diffuse = 0.0f;
                        if (l->Illuminate(lit, n, c, dir, dotNL, diffuse))
                            sum += c * diffuse;
                    }
                    colour = Color(float(wire & 0xFF) / 255.0f, float((wire >> 8) & 0xFF) / 255.0f,
                                   float((wire >> 16) & 0xFF) / 255.0f) *
                             sum;
                }
                trans = Color();
                if (depth)
                    depth[size_t(by) * size_t(w) + size_t(bx)] = end.z;
            }
            ShadeContext sc;
            sc.m_pixel = IPoint2{int(area.left) + bx, int(area.top) + by};
            sc.m_time = t;
            sc.m_camToWorld = toWorld;
            sc.nLights = int(lights.size());
            sc.m_lights = lights.data();
            for (Atmospheric* effect : effects)
                if (effect->Active(t))
                    effect->Shade(sc, origin, end, colour, trans, hit == nullptr);
            const float alpha = 1.0f - (trans.r + trans.g + trans.b) / 3.0f;
            row[size_t(bx)] = BMM_Color_64{Channel(colour.r), Channel(colour.g), Channel(colour.b),
                                           Channel(alpha)};
        }
        bitmap->PutPixels(0, by, w, row.data());
        if (r.onRow)
            r.onRow(by);
        if (progress && !progress->Progress(by + 1, h))
            break;
    }
    for (Atmospheric* effect : effects)
        if (effect->Active(t))
            effect->RenderEnd(t);
    for (ObjLightDesc* light : lights)
        light->DeleteThis();
    if (bitmap->Displayed())
        Host::current()->ShowFrame(*bitmap);
    return 1;
}
