// The stand-in Layout's render driver and views. "RenderFrame" opens
// "Render Status" and renders on the main thread once it serves its
// messages: one ray a sample through the render camera against the
// objects' polygons, the pixel filters on every sample, the volumetrics
// on every shadow ray towards a light with ray-traced shadows, and the
// image filters on the finished frame. Custom objects draw their lines
// into the view window.
//
// The command opens the top-level window "Render Status" (it keeps the keys and shows it gets;
// Escape stops a render that has not run, and a render under way closes it when it ends) and the
// render runs on the main thread when it serves its messages (a test may hold it and run it
// itself). One ray a sample from the render camera ("CameraView"; the first camera without one)
// through the frame ("FrameSize", the scene's pixel aspect), by its zoom factor, against the
// objects' face polygons; (level + 1)² samples a pixel for the "Antialiasing" level.
//
// A hit is its object's colour, lit by the lights (a spot within its cone); towards a light with
// ray-traced shadows while "RayTraceShadows" is on, a shadow ray that meets nothing goes to the
// volumetrics, whose samples take their opacity from the light. Handler servers applied with
// "ApplyServer" are activated with version 4 (custom objects 5) and get an instance: the pixel
// filters see every sample (`getVal`, `setRGBA`, `rayCast`, counted), the volumetrics every shadow
// ray (flags, origin, direction, far clip, `addSample`), the image filters the frame once (float
// lines 32 to 35 and the depth 12). The picture before and after the image filters is kept.
//
// Custom objects draw their lines (`line()`, world or item coordinates) into the window "Layout
// view (stand-in)", which looks at the origin from (0, 1.5, -6). "LW Scene Info 4" gives the render
// camera, the frame size and the pixel aspect; "LW Object Info 6" the objects' shadow options; the
// final positions of a mesh's points are the base ones in the world at the current time.
#include "hostsdk/lightwave/src/LayoutHost.h"

#include "platform/gdi_draw.h"
#include "platform/messages.h"
#include "platform/userdefs.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lwsim
{
namespace
{
constexpr const char* kStatusClass = "LWSimRenderStatus";
constexpr const char* kStatusTitle = "Render Status";
constexpr const char* kViewClass = "LWSimView";
constexpr const char* kViewTitle = "Layout view (stand-in)";
// StartRender posts this to the main window and HandleRenderMessage picks it up, which is what
// delays the render until messages are served.
constexpr UINT kRenderMessage = WM_APP + 7;
// Depth of a sample that hits nothing. It is huge so that taking the minimum over a pixel prefers
// any real hit nearer than this.
constexpr float kBackgroundDepth = 1.0e30f;
constexpr double kAmbient = 0.15;
// Serves twice: as the smallest distance Nearest accepts, and as the step that lifts a shadow
// ray's start off its surface.
constexpr double kSurfaceOffset = 1e-4;
constexpr double kParallel = 1e-12;
constexpr int kViewSize = 320;
constexpr const char* kPictureClass = "LWSimPicture";
constexpr const char* kPictureTitle = "Rendered frame (stand-in)";
constexpr int kPictureScale = 4;
/// The view looks at the origin from here, along +z.
constexpr double kViewEye[3] = {0, 1.5, -6};
constexpr double kViewZoom = 2.0;

// Window procedures and ViewLineTo receive no Layout, so they find it here. StartRender,
// RunRender, ShowPicture and DrawViews set it before they do anything else.
Layout* g_layout = nullptr;

struct Triangle
{
    Vector a, b, c, normal;
    Vector colour;
};

Vector Sub(const Vector& a, const Vector& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double Dot(const Vector& a, const Vector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vector Cross(const Vector& a, const Vector& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vector Scaled(const Vector& a, double s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}
// A vector of almost no length comes back unchanged, which avoids dividing by zero; callers cannot
// count on unit length then.
Vector Normalised(const Vector& a)
{
    const double l = std::sqrt(Dot(a, a));
    return l > kParallel ? Scaled(a, 1 / l) : a;
}
// In an item's world matrix rows 0 to 2 are its right, up and forward axes and row 3 is its
// position.
Vector Row(const Matrix& m, size_t row)
{
    return {m[row][0], m[row][1], m[row][2]};
}
// The point is a row vector multiplied from the left, with the translation taken from row 3.
Vector Transformed(const Matrix& m, const std::array<float, 3>& p)
{
    Vector v{};
    for (size_t j = 0; j < 3; ++j)
        v[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
    return v;
}

/// The distance along the ray to the nearest triangle; negative for none.
double Nearest(const std::vector<Triangle>& triangles, const Vector& o, const Vector& d,
               const Triangle** hit)
{
    // Negative stands for no hit, so callers test the sign. `hit` is written only when something
    // is found and must be set to null beforehand.
    double best = -1;
    for (const Triangle& t : triangles)
    {
        const Vector e1 = Sub(t.b, t.a), e2 = Sub(t.c, t.a);
        // This is the Möller–Trumbore test: u and v are the hit's weights along the two edges, and
        // the point lies inside when both are at least 0 and their sum is at most 1. The sign of
        // det is not looked at, so triangles are hit from either side.
        const Vector p = Cross(d, e2);
        const double det = Dot(e1, p);
        // The ray runs along the triangle's plane, or the triangle has no area; dividing by det
        // would blow up.
        if (std::fabs(det) < kParallel)
            continue;
        const Vector s = Sub(o, t.a);
        const double u = Dot(s, p) / det;
        if (u < 0 || u > 1)
            continue;
        const Vector q = Cross(s, e1);
        const double v = Dot(d, q) / det;
        if (v < 0 || u + v > 1)
            continue;
        const double distance = Dot(e2, q) / det;
        // Hits closer than the offset are dropped so that a ray starting on a surface does not
        // find that same surface.
        if (distance > kSurfaceOffset && (best < 0 || distance < best))
        {
            best = distance;
            if (hit)
                *hit = &t;
        }
    }
    return best;
}

// What the handlers' accesses reach during a render.
struct Rendering
{
    Layout* layout = nullptr;
    std::vector<Triangle> triangles;
    float sample[5] = {}; // red, green, blue, alpha, depth
    float output[4] = {};
    Picture* picture = nullptr;
    Picture* out = nullptr;
    double opacity = 0;
};
Rendering g_rendering;

// Fills `count` values for consecutive buffer types beginning at `type`. Types other than colour,
// alpha and depth read as 0.
void GetVal(int type, int count, float* values)
{
    for (int i = 0; i < count; ++i)
    {
        const int t = type + i;
        values[i] = t == kLWBufferDepth ? g_rendering.sample[4]
                    : t >= kLWBufferRed && t <= kLWBufferAlpha
                        ? g_rendering.sample[t - kLWBufferRed]
                        : 0.0f;
    }
}
void SetRGBA(const float rgba[4])
{
    // Only the output changes here; RunRender copies it back into the sample after the filter
    // returns.
    std::memcpy(g_rendering.output, rgba, sizeof g_rendering.output);
}
double RayCast(const double position[3], const double direction[3])
{
    ++g_rendering.layout->counts.rayCasts;
    const Vector o{position[0], position[1], position[2]};
    // The direction is normalised first so the result is a distance in world units whatever length
    // the handler passes. A miss is negative.
    return Nearest(g_rendering.triangles, o, Normalised({direction[0], direction[1], direction[2]}),
                   nullptr);
}
void AddSample(void*, const LWVolumeSample* sample)
{
    ++g_rendering.layout->counts.volumeSamples;
    // The three channels are averaged and the strongest sample wins, not the sum: opacities 0.2,
    // 0.4 and 0.6 give 0.4, which leaves an earlier 0.5 standing.
    const double o = (sample->opacity[0] + sample->opacity[1] + sample->opacity[2]) / 3;
    g_rendering.opacity = std::max(g_rendering.opacity, std::clamp(o, 0.0, 1.0));
}

// Hands out a pointer into the filter's input picture, or null for a row outside it or an unknown
// type. The pointer lasts only for that filter's process call.
const float* GetLine(int type, int y)
{
    Picture& p = *g_rendering.picture;
    if (y < 0 || y >= p.height)
        return nullptr;
    // The order must follow the buffer constants from red to alpha, as the type is turned into an
    // index by subtraction.
    std::vector<float>* planes[] = {&p.red, &p.green, &p.blue, &p.alpha};
    const size_t at = size_t(y) * size_t(p.width);
    if (type == kLWBufferDepth)
        return &p.depth[at];
    if (type >= kLWBufferRed && type <= kLWBufferAlpha)
        return &(*planes[type - kLWBufferRed])[at];
    return nullptr;
}
bool Inside(int x, int y)
{
    return x >= 0 && y >= 0 && x < g_rendering.out->width && y < g_rendering.out->height;
}
// Writes go to `out` while GetLine reads `picture`, so a filter can read neighbours it has already
// changed and still see their old values. Pixels outside the frame are ignored.
void SetRGB(int x, int y, const float rgb[3])
{
    if (!Inside(x, y))
        return;
    const size_t at = size_t(y) * size_t(g_rendering.out->width) + size_t(x);
    g_rendering.out->red[at] = rgb[0];
    g_rendering.out->green[at] = rgb[1];
    g_rendering.out->blue[at] = rgb[2];
}
void SetAlpha(int x, int y, float alpha)
{
    if (Inside(x, y))
        g_rendering.out->alpha[size_t(y) * size_t(g_rendering.out->width) + size_t(x)] = alpha;
}
void MonitorInit(void*, unsigned) {}
// Zero tells the filter that no abort is wanted.
int MonitorStep(void*, unsigned)
{
    return 0;
}
void MonitorDone(void*) {}

// Turns the meshes into world-space triangles for one moment in time. RunRender calls it once a
// frame, and camera, shadow and filter rays all use the result.
std::vector<Triangle> SceneTriangles(const Layout& layout, double time)
{
    std::vector<Triangle> triangles;
    for (const Item& item : layout.items)
    {
        if (item.type != kLWObject || !item.hasMesh)
            continue;
        const Matrix m = WorldOf(item, time);
        const auto position = [&](LWPointID id)
        {
            // A linear search by id; a corner whose id is not among the item's points lands at the
            // world origin.
            for (const auto& point : item.points)
                if (point.first == id)
                    return Transformed(m, point.second);
            return Vector{};
        };
        for (const Polygon& polygon : item.polygons)
        {
            if (polygon.type != kLWFacePolygon || polygon.corners.size() < 3)
                continue;
            const Vector a = position(polygon.corners[0]);
            // Polygons are cut as a fan around the first corner: corners 0, 1, 2, 3 become 0-1-2
            // and 0-2-3. This suits convex polygons.
            for (size_t i = 1; i + 1 < polygon.corners.size(); ++i)
            {
                Triangle t{a,
                           position(polygon.corners[i]),
                           position(polygon.corners[i + 1]),
                           {},
                           item.color};
                // The side the normal points to depends on corner order, which is why Shade turns
                // it towards the eye.
                t.normal = Normalised(Cross(Sub(t.b, t.a), Sub(t.c, t.a)));
                triangles.push_back(t);
            }
        }
    }
    return triangles;
}

/// How much light reaches the point: its lights' share through shadows
/// and the volumetrics' samples on the shadow rays.
Vector Shade(Layout& layout, const Triangle& t, const Vector& point, const Vector& eyeward,
             double time)
{
    // Flipping the normal towards the viewer lights both sides of a polygon alike.
    Vector normal = Dot(t.normal, eyeward) < 0 ? Scaled(t.normal, -1) : t.normal;
    double light = 0;
    // Without any light in the scene the object shows its full colour; with lights that all miss
    // the point, only the ambient share is left.
    bool anyLight = false;
    for (const Item& item : layout.items)
    {
        if (item.type != kLWLight)
            continue;
        anyLight = true;
        const Matrix m = WorldOf(item, time);
        const Vector forward = Normalised(Row(m, 2));
        Vector toLight;
        double far = 1e30;
        // A distant light has a direction but no position, so `far` keeps its huge value and any
        // hit along the ray blocks it.
        if (item.lightType == kLWDistantLight)
            toLight = Scaled(forward, -1);
        else
        {
            const Vector d = Sub(Row(m, 3), point);
            far = std::sqrt(Dot(d, d));
            toLight = Normalised(d);
            // The angle is measured from the light's axis, so coneRadius is half the cone's
            // opening, in radians. The clamp keeps rounding from pushing acos outside its domain.
            if (item.lightType == kLWSpotLight &&
                std::acos(std::clamp(-Dot(toLight, forward), -1.0, 1.0)) > item.coneRadius)
                continue;
        }
        const double facing = Dot(normal, toLight);
        // The light is behind the surface, so no shadow ray is spent or counted for it.
        if (facing <= 0)
            continue;
        double reach = 1;
        if (item.shadowType == 1 && (layout.sceneInfo.renderOptions & kLWRayTraceShadows))
        {
            ++layout.counts.shadowRays;
            // The two minus signs cancel: the start moves from the point towards the eye, to the
            // side being shaded.
            const Vector from = Sub(point, Scaled(eyeward, -kSurfaceOffset));
            const double blocked = Nearest(g_rendering.triangles, from, toLight, nullptr);
            // Something beyond the light casts no shadow on this point. A blocked light adds
            // nothing, and the volumetrics are not asked about it.
            if (blocked >= 0 && blocked < far)
                continue;
            // Cleared for each light; otherwise the opacity gathered for one would also dim the
            // next.
            g_rendering.opacity = 0;
            for (const auto& server : layout.renderServers)
                if (server->className == kLWVolumetricHandlerClass && server->volume.evaluate)
                {
                    LWVolumeAccess access{nullptr,
                                          kLWVolumeShadowRay,
                                          {point[0], point[1], point[2]},
                                          {toLight[0], toLight[1], toLight[2]},
                                          far,
                                          AddSample};
                    // The handler reports through AddSample during this call, and the strongest
                    // opacity over all volumetrics is then held in g_rendering.
                    server->volume.evaluate(server->instance, &access);
                }
            reach = 1 - g_rendering.opacity;
        }
        // For example, intensity 1, facing 0.5 and opacity 0.4 add 0.5 × 0.6 = 0.3, and with the
        // ambient 0.15 the level is 0.45.
        light += item.intensity * facing * reach;
    }
    const double level = anyLight ? kAmbient + light : 1.0;
    // The cap keeps several strong lights from brightening the surface beyond its own colour.
    return Scaled(t.colour, std::min(level, 1.0));
}

// The pointers are borrowed from renderServers and stay good only while no server is removed from
// it.
std::vector<RenderServer*> ServersOf(Layout& layout, const char* className)
{
    std::vector<RenderServer*> found;
    for (const auto& server : layout.renderServers)
        if (server->className == className && server->instance)
            found.push_back(server.get());
    return found;
}

// `data` is the server that DrawViews put into the access. Item coordinates are moved into the
// world here, so viewLines holds world positions; if the item is not found they are kept as given.
void ViewLineTo(void* data, const double a[3], const double b[3], int coordinates)
{
    auto* server = static_cast<RenderServer*>(data);
    Vector pa{a[0], a[1], a[2]}, pb{b[0], b[1], b[2]};
    if (coordinates == kLWCoordinatesObject)
        if (const Item* item = g_layout->Find(server->item))
        {
            const Matrix m = WorldOf(*item, g_layout->interfaceInfo.currentTime);
            pa = Transformed(m, {float(a[0]), float(a[1]), float(a[2])});
            pb = Transformed(m, {float(b[0]), float(b[1]), float(b[2])});
        }
    g_layout->viewLines.push_back({pa, pb, server->item});
}

POINT ViewPoint(const Vector& p)
{
    // Points level with or behind the eye are held at a tiny positive depth, which avoids dividing
    // by zero or mirroring them.
    const double z = std::max(p[2] - kViewEye[2], 1e-3);
    // The world origin lies 6 in front of the eye and 1.5 below it, so it lands at x = 160 and y =
    // 160 + 2 × 1.5 / 6 × 160 = 240.
    const double half = kViewSize / 2.0;
    return {LONG(half + kViewZoom * (p[0] - kViewEye[0]) / z * half),
            LONG(half - kViewZoom * (p[1] - kViewEye[1]) / z * half)};
}
} // namespace

void Picture::Resize(int w, int h)
{
    width = w;
    height = h;
    // A negative size counts as zero samples. The assigns below also wipe what an earlier frame
    // left, so an untouched pixel is black, transparent and at background depth.
    const size_t n = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
    for (std::vector<float>* plane : {&red, &green, &blue, &alpha})
        plane->assign(n, 0.0f);
    depth.assign(n, kBackgroundDepth);
}

// With no render camera chosen the first camera serves; with one chosen that is not among the
// items the result is 0.
LWItemID Layout::RenderCamera() const
{
    for (const Item& item : items)
        if (item.type == kLWCamera && (item.id == renderCamera || !renderCamera))
            return item.id;
    return 0;
}

LRESULT CALLBACK Layout::StatusProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Layout* layout = g_layout;
    if (layout && message == WM_SHOWWINDOW)
        layout->statusShows.push_back(wParam);
    if (layout && message == WM_KEYDOWN)
    {
        layout->statusKeys.push_back(wParam);
        // Only the low byte of the key is compared, so extra bits above it do not hide an Escape.
        if ((wParam & 0xFF) == VK_ESCAPE)
        {
            // While a render runs, for instance when a handler serves messages, the window must
            // stay; RunRender closes it at the end. Before the render starts, closing it is enough
            // to cancel.
            if (layout->m_rendering)
                layout->m_stopAfter = true;
            else
                layout->StopRender();
        }
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool Layout::StartRender()
{
    g_layout = this;
    // The status window's handle doubles as the mark of a pending render, so a second start is
    // refused until StopRender clears it.
    if (m_renderStatus)
        return false;
    RegisterWindows();
    m_renderStatus = CreateWindowExA(0, kStatusClass, kStatusTitle, WS_OVERLAPPED | WS_CAPTION, 60,
                                     60, 240, 80, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(m_renderStatus, SW_SHOW);
    // Posting instead of calling lets this return at once; the render follows when the main
    // window's messages are served.
    PostMessageA(m_main, kRenderMessage, 0, 0);
    return m_renderStatus != nullptr;
}

void Layout::RegisterWindows()
{
    // A window class can be registered once per process under its name, so the flag is shared by
    // all Layouts. One WNDCLASSA is reused, with only the procedure, name and brush changed
    // between calls.
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = StatusProc;
        wc.lpszClassName = kStatusClass;
        wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
        RegisterClassA(&wc);
        wc.lpfnWndProc = ViewProc;
        wc.lpszClassName = kViewClass;
        wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
        RegisterClassA(&wc);
        wc.lpfnWndProc = PictureProc;
        wc.lpszClassName = kPictureClass;
        wc.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
        RegisterClassA(&wc);
        registered = true;
    }
}

void Layout::StopRender()
{
    if (m_renderStatus)
        DestroyWindow(m_renderStatus);
    // With the handle gone, a render message still in the queue finds nothing to do, because
    // RunRender returns early.
    m_renderStatus = nullptr;
    m_stopAfter = false;
}

void Layout::RunRender()
{
    // Leaves when the render was cancelled, and also when a handler that serves messages causes a
    // second call during a render.
    if (!m_renderStatus || m_rendering)
        return;
    g_layout = this;
    m_rendering = true;
    ++counts.frames;
    const double time = currentFrame / sceneInfo.framesPerSecond;
    interfaceInfo.currentTime = time;
    const int w = std::max(sceneInfo.frameWidth, 0), h = std::max(sceneInfo.frameHeight, 0);
    rendered.Resize(w, h);
    g_rendering = Rendering{};
    g_rendering.layout = this;
    // The triangles must be ready before the first ray, since Shade and RayCast read them from the
    // global and not from a parameter.
    g_rendering.triangles = SceneTriangles(*this, time);
    const std::vector<RenderServer*> pixels = ServersOf(*this, kLWPixelFilterHandlerClass);
    // Handlers learn the frame and time before any sample is taken, with init ahead of newTime.
    // Custom objects are left out because they belong to DrawViews.
    for (const auto& server : renderServers)
        if (server->instance && server->className != kLWCustomObjHandlerClass &&
            server->rend.newTime)
        {
            if (server->rend.init)
                server->rend.init(server->instance, 0);
            server->rend.newTime(server->instance, currentFrame, time);
        }
    const Item* camera = Find(RenderCamera());
    // Level 0 gives one sample a pixel and level 2 a 3 by 3 grid, nine samples.
    const int grid = std::max(sceneInfo.antialiasing, 0) + 1;
    // Without a camera or with an empty frame no ray is cast, and the picture keeps the background
    // that Resize wrote. The image filters and cleanup still run.
    if (camera && w > 0 && h > 0)
    {
        const Matrix m = WorldOf(*camera, time);
        const Vector right = Row(m, 0), up = Row(m, 1), forward = Row(m, 2), eye = Row(m, 3);
        for (int iy = 0; iy < h; ++iy)
            for (int ix = 0; ix < w; ++ix)
            {
                float sum[4] = {}, nearest = kBackgroundDepth;
                for (int j = 0; j < grid * grid; ++j)
                {
                    // Samples sit at the centres of the grid's cells: with a grid of 2, j = 3
                    // falls in column 1, row 1, at 0.75 and 0.75 within the pixel.
                    const double sx = ix + (j % grid + 0.5) / grid,
                                 sy = iy + (j / grid + 0.5) / grid;
                    // Both axes are measured in half frame heights, so v runs from 1 at the top to
                    // -1 at the bottom. In a 320 by 240 frame with square pixels u is -160 / 120 =
                    // -1.33 at the left edge. The zoom factor is the distance to the picture plane
                    // in the same unit.
                    const double u = (sx - w / 2.0) * sceneInfo.pixelAspect / (h / 2.0);
                    const double v = 1 - sy / (h / 2.0);
                    const Vector d =
                        Normalised({camera->zoomFactor * forward[0] + v * up[0] + u * right[0],
                                    camera->zoomFactor * forward[1] + v * up[1] + u * right[1],
                                    camera->zoomFactor * forward[2] + v * up[2] + u * right[2]});
                    const Triangle* hit = nullptr;
                    const double distance = Nearest(g_rendering.triangles, eye, d, &hit);
                    float* s = g_rendering.sample;
                    s[0] = s[1] = s[2] = s[3] = 0;
                    s[4] = kBackgroundDepth;
                    if (hit)
                    {
                        const Vector point = {eye[0] + d[0] * distance, eye[1] + d[1] * distance,
                                              eye[2] + d[2] * distance};
                        const Vector c = Shade(*this, *hit, point, Scaled(d, -1), time);
                        s[0] = float(c[0]), s[1] = float(c[1]), s[2] = float(c[2]), s[3] = 1;
                        // Depth is measured along the camera's forward axis, not along the ray, so
                        // a flat wall facing the camera has one depth across the frame.
                        s[4] = float(distance * Dot(d, Normalised(forward)));
                    }
                    // The output starts as the shaded colour, so a filter that does not call
                    // SetRGBA, or having no filters, passes it through.
                    std::memcpy(g_rendering.output, s, sizeof g_rendering.output);
                    ++counts.samples;
                    for (RenderServer* server : pixels)
                    {
                        const LWPixelAccess access{sx, sy, GetVal, SetRGBA, RayCast};
                        server->pixel.evaluate(server->instance, &access);
                        // The result becomes the next filter's input, so filters chain in the
                        // order they were applied. Only the four colour values are copied; the
                        // depth stays that of the ray.
                        std::memcpy(s, g_rendering.output, sizeof g_rendering.output);
                    }
                    for (int c = 0; c < 4; ++c)
                        sum[c] += g_rendering.output[c];
                    // Depth takes the nearest sample, as an average with the background's 1e30
                    // would be useless at an object's edge.
                    nearest = std::min(nearest, s[4]);
                }
                const size_t at = size_t(iy) * size_t(w) + size_t(ix);
                const float n = float(grid * grid);
                rendered.red[at] = sum[0] / n;
                rendered.green[at] = sum[1] / n;
                rendered.blue[at] = sum[2] / n;
                rendered.alpha[at] = sum[3] / n;
                rendered.depth[at] = nearest;
            }
    }
    // `rendered` keeps the frame as it was before the image filters; from here on only `filtered`
    // changes.
    filtered = rendered;
    for (RenderServer* server : ServersOf(*this, kLWImageFilterHandlerClass))
    {
        // Each filter gets a fresh copy of the result so far to read, while its writes land in
        // `filtered`. Pixels it does not set therefore keep the previous filter's values.
        Picture input = filtered;
        g_rendering.picture = &input;
        g_rendering.out = &filtered;
        LWMonitor monitor{this, MonitorInit, MonitorStep, MonitorDone};
        const LWImageFilterAccess access{w,       h,      currentFrame, time,
                                         GetLine, SetRGB, SetAlpha,     &monitor};
        server->image.process(server->instance, &access);
    }
    for (const auto& server : renderServers)
        if (server->instance && server->className != kLWCustomObjHandlerClass &&
            server->rend.cleanup)
            server->rend.cleanup(server->instance);
    // `picture` pointed to a local of the loop that is gone by now.
    g_rendering.picture = g_rendering.out = nullptr;
    m_rendering = false;
    // Closes the status window, which also allows the next StartRender.
    StopRender();
}

void Layout::RemoveHandlers()
{
    // A pending render is cancelled first, so that it does not run once the handlers are gone.
    StopRender();
    // The plug-in's destroy has to see its instance before clear() frees the RenderServer that
    // holds the function table.
    for (const auto& server : renderServers)
        if (server->inst.destroy)
            server->inst.destroy(server->instance);
    renderServers.clear();
    viewLines.clear();
    if (m_view)
        DestroyWindow(m_view);
    if (m_picture)
        DestroyWindow(m_picture);
    m_view = m_picture = nullptr;
}

bool Layout::ApplyHandler(const std::string& className, const std::string& name, LWItemID item)
{
    auto server = std::make_unique<RenderServer>();
    server->className = className;
    server->name = name;
    server->item = item;
    void* local = nullptr;
    int version = kLWHandlerVersion;
    // The handler structs point at tables inside the same RenderServer. It lives on the heap, so
    // moving the unique_ptr into the list later leaves these addresses valid; a copied
    // RenderServer would still point into the old one.
    for (LWInstanceFuncs** inst :
         {&server->pixel.inst, &server->image.inst, &server->volume.inst, &server->custom.inst})
        *inst = &server->inst;
    server->pixel.item = server->image.item = server->volume.item = server->custom.item =
        &server->itemFuncs;
    server->pixel.rend = server->volume.rend = server->custom.rend = &server->rend;
    if (className == kLWPixelFilterHandlerClass)
        local = &server->pixel;
    else if (className == kLWImageFilterHandlerClass)
        local = &server->image;
    else if (className == kLWVolumetricHandlerClass)
        local = &server->volume;
    else if (className == kLWCustomObjHandlerClass)
        local = &server->custom, version = kLWCustomObjVersion;
    // An unknown class leaves `local` null and fails before activation. Activation is what fills
    // the tables, so create can be tested only after it.
    if (!local || Activate(className, name, version, local) != kLWActivateOk ||
        !server->inst.create)
        return false;
    LWError error = nullptr;
    LWItemID context = item;
    server->instance = server->inst.create(server->inst.priv, &context, &error);
    if (!server->instance)
    {
        // The plug-in's reason is passed on only if it gave one. The server is dropped without
        // destroy, as there is no instance.
        if (error)
            messages.push_back(std::string("error: ") + error);
        return false;
    }
    // Only servers with an instance reach the list.
    renderServers.push_back(std::move(server));
    return true;
}

// Repaints from the stored lines and calls no handler, so uncovering the window costs no
// evaluation. DrawViews is what refreshes the lines.
LRESULT CALLBACK Layout::ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT || !g_layout)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    for (const ViewLine& line : g_layout->viewLines)
    {
        const POINT a = ViewPoint(line.a), b = ViewPoint(line.b);
        MoveToEx(dc, int(a.x), int(a.y), nullptr);
        LineTo(dc, int(b.x), int(b.y));
    }
    EndPaint(hwnd, &paint);
    return 0;
}

LRESULT CALLBACK Layout::PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT || !g_layout)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    const Picture& p = g_layout->filtered;
    // Clamps and rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128, and anything above 1
    // becomes 255.
    const auto byte = [](float v) { return BYTE(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const size_t at = size_t(y) * size_t(p.width) + size_t(x);
            HBRUSH brush =
                CreateSolidBrush(RGB(byte(p.red[at]), byte(p.green[at]), byte(p.blue[at])));
            const RECT r{x * kPictureScale, y * kPictureScale, (x + 1) * kPictureScale,
                         (y + 1) * kPictureScale};
            FillRect(dc, &r, brush);
            // A brush is made for each pixel, so it has to be released here or a repaint would use
            // up the process's GDI handles.
            DeleteObject(brush);
        }
    EndPaint(hwnd, &paint);
    return 0;
}

bool Layout::ShowPicture()
{
    g_layout = this;
    if (filtered.width <= 0 || filtered.height <= 0)
        return false;
    RegisterWindows();
    if (!m_picture)
        m_picture = CreateWindowExA(0, kPictureClass, kPictureTitle, WS_OVERLAPPED | WS_CAPTION, 20,
                                    200, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // This is the client area, 4 by 4 screen pixels for one of the frame: 80 by 60 becomes 320 by
    // 240. AdjustWindowRect then adds the border and caption.
    RECT r{0, 0, filtered.width * kPictureScale, filtered.height * kPictureScale};
    AdjustWindowRect(&r, WS_OVERLAPPED | WS_CAPTION, FALSE);
    SetWindowPos(m_picture, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOMOVE);
    ShowWindow(m_picture, SW_SHOW);
    InvalidateRect(m_picture, nullptr, TRUE);
    // Sends the paint at once, so the picture is on screen before this returns.
    UpdateWindow(m_picture);
    return true;
}

void Layout::DrawViews()
{
    g_layout = this;
    // The handlers below add their lines again from scratch; without this the lines of earlier
    // calls would pile up.
    viewLines.clear();
    for (RenderServer* server : ServersOf(*this, kLWCustomObjHandlerClass))
        if (server->custom.evaluate)
        {
            // The server travels as the callback's data, which is how ViewLineTo knows whose item
            // the coordinates belong to.
            const LWCustomObjAccess access{0, 0, server, ViewLineTo};
            server->custom.evaluate(server->instance, &access);
        }
    if (!m_view)
    {
        RegisterWindows();
        m_view = CreateWindowExA(0, kViewClass, kViewTitle, WS_OVERLAPPED | WS_CAPTION, 320, 40,
                                 kViewSize, kViewSize + 24, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(m_view, SW_SHOW);
    }
    InvalidateRect(m_view, nullptr, TRUE);
    UpdateWindow(m_view);
}

bool Layout::HandleRenderMessage(UINT message)
{
    if (message != kRenderMessage)
        return false;
    // A held render still counts as handled. Its status window stays open, so a direct call of
    // RunRender can carry it out later.
    if (!holdRenders)
        RunRender();
    return true;
}
} // namespace lwsim
