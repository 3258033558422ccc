// The stand-in 3ds Max's view-port drawing.
#include "hostsdk/max/include/MaxGraphics.h"
#include "hostsdk/max/include/MaxPlugin.h"
#include "hostsdk/max/src/MaxHost.h"

#include "platform/gdi_draw.h"

#include <algorithm>
#include <cmath>

// A null point puts the region at 0, 0.
void MakeHitRegion(HitRegion& hr, int type, int crossing, int epsilon, const IPoint2* p)
{
    hr.type = type;
    hr.crossing = crossing;
    hr.epsilon = epsilon;
    hr.x = p ? p->x : 0;
    hr.y = p ? p->y : 0;
}

// Other colour kinds are ignored. The colour is copied into each record as it is drawn, so a
// change affects later drawing only.
void GraphicsWindow::setColor(int which, float r, float g, float b)
{
    if (which == LINE_COLOR)
        m_colour = Color(r, g, b);
}

// Points are recorded after the current transform, in world space, so setting another transform
// later does not move them. They become pixels only in Host::ShowViewport.
void GraphicsWindow::marker(const Point3* p, int type)
{
    if (p)
        drawn.push_back(Drawn{Drawn::kMarker, m_colour, {*p * m_tm}, type, false});
}

void GraphicsWindow::polyline(int count, const Point3* points, const Point3*, int closed,
                              const int*)
{
    Drawn line{Drawn::kLine, m_colour, {}, 0, closed != 0};
    for (int i = 0; i < count; ++i)
        line.points.push_back(points[i] * m_tm);
    drawn.push_back(std::move(line));
}

// Goes back from world to view space, scales to pixels and counts from the middle of the port. At
// 0.5 units a pixel, a point 10 units right of the view's axis lands 20 pixels right of the
// centre. Screen y grows downwards, hence the subtraction. Without a view the answer is 0, 0.
IPoint2 GraphicsWindow::ToScreen(const Point3& world) const
{
    if (!view)
        return IPoint2{};
    const Point3 v = world * Inverse(view->viewToWorld);
    return IPoint2{int(std::lround(v.x / view->worldPerPixel + float(view->width) / 2)),
                   int(std::lround(float(view->height) / 2 - v.y / view->worldPerPixel))};
}

// Gathers the faces as loose triangles, three world points each, into one record. ShowViewport
// relies on that grouping when it draws the edges.
void Mesh::render(GraphicsWindow* gw, Material*, RECT* rect, int)
{
    if (!gw)
        return;
    GraphicsWindow::Drawn mesh{GraphicsWindow::Drawn::kMesh, gw->Current(), {}, 0, false};
    const Matrix3 tm = gw->getTransform();
    for (const Face& f : faces)
    {
        const Point3 corners[3] = {verts[size_t(f.v[0])] * tm, verts[size_t(f.v[1])] * tm,
                                   verts[size_t(f.v[2])] * tm};
        // With a rectangle, a face is dropped when its screen bounding box lies wholly outside.
        // The right and bottom sides are exclusive: a face starting at x = rect->right is out, one
        // ending at x = rect->left stays.
        if (rect)
        {
            IPoint2 low = gw->ToScreen(corners[0]), high = low;
            for (const Point3& c : corners)
            {
                const IPoint2 s = gw->ToScreen(c);
                low = IPoint2{std::min(low.x, s.x), std::min(low.y, s.y)};
                high = IPoint2{std::max(high.x, s.x), std::max(high.y, s.y)};
            }
            if (high.x < rect->left || low.x >= rect->right || high.y < rect->top ||
                low.y >= rect->bottom)
                continue;
        }
        mesh.points.insert(mesh.points.end(), corners, corners + 3);
    }
    // A rectangle that no face touches leaves no record, whereas a call without a rectangle
    // records even an empty mesh.
    if (!rect || !mesh.points.empty())
        gw->drawn.push_back(std::move(mesh));
}

// The corners are transformed before the box grows, so the result fits the turned mesh and is not
// a turned box. A null matrix leaves the box in the mesh's own space.
Box3 Mesh::getBoundingBox(Matrix3* tm) const
{
    Box3 box;
    for (const Point3& v : verts)
        box += tm ? v * *tm : v;
    return box;
}

namespace
{
// The cross product of the edge a to b with the way from a to the point; its sign tells the side
// and zero means on the line. For a = (0, 0), b = (10, 0) and the point (5, 3) it is 10 * 3 - 0 *
// 5 = 30.
double Side(const IPoint2& a, const IPoint2& b, double x, double y)
{
    return double(b.x - a.x) * (y - a.y) - double(b.y - a.y) * (x - a.x);
}
} // namespace

// Stops at the first face hit and sets the window's hit code. A miss leaves the code as it was, so
// the caller has to clear it before testing. Only the region's centre and epsilon are read here.
BOOL Mesh::select(GraphicsWindow* gw, Material*, HitRegion* hr, int)
{
    if (!gw || !hr)
        return FALSE;
    const Matrix3 tm = gw->getTransform();
    for (const Face& f : faces)
    {
        const IPoint2 a = gw->ToScreen(verts[size_t(f.v[0])] * tm);
        const IPoint2 b = gw->ToScreen(verts[size_t(f.v[1])] * tm);
        const IPoint2 c = gw->ToScreen(verts[size_t(f.v[2])] * tm);
        // The region's centre inside the face, or a corner within reach.
        const double s0 = Side(a, b, hr->x, hr->y), s1 = Side(b, c, hr->x, hr->y),
                     s2 = Side(c, a, hr->x, hr->y);
        // The centre is inside when it lies on the same side of all three edges. Both signs are
        // accepted, so faces turned away from the viewer can be picked too.
        bool hit = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
        for (const IPoint2& p : {a, b, c})
            hit = hit ||
                  (std::abs(p.x - hr->x) <= hr->epsilon && std::abs(p.y - hr->y) <= hr->epsilon);
        if (hit)
        {
            gw->setHitCode(true);
            return TRUE;
        }
    }
    return FALSE;
}

// The window needs the way back to its view, since ToScreen takes the matrix, scale and size from
// there. The view owns the window and deletes it.
ViewExp::ViewExp() : m_gw(new GraphicsWindow)
{
    m_gw->view = this;
}

ViewExp::~ViewExp()
{
    delete m_gw;
}

GraphicsWindow* ViewExp::getGW() const
{
    return m_gw;
}

// Follows the pixel's ray to the world plane z = 0. A ray starting at z = 346.4 with a z direction
// of -0.866 travels 400 units. A ray almost parallel to the plane would divide by nearly zero, so
// its start is returned instead.
Point3 ViewExp::SnapPoint(const IPoint2& m, IPoint2& out, const Matrix3*, DWORD)
{
    Ray ray;
    MapScreenToWorldRay(float(m.x), float(m.y), ray);
    out = m;
    if (std::fabs(ray.dir.z) < 1e-6f)
        return ray.p;
    return ray.p + ray.dir * (-ray.p.z / ray.dir.z);
}

// ---- command modes and the view port's window -------------------------------------------

using maxsim::Host;

void Interface::PushCommandMode(CommandMode* mode)
{
    if (!mode)
        return;
    // The mode is on the stack before it is entered, so GetCommandMode already names it inside
    // EnterMode. The stack only borrows the pointer.
    Host::current()->Modes().push_back(mode);
    mode->EnterMode();
}

void Interface::PopCommandMode()
{
    auto& modes = Host::current()->Modes();
    if (modes.empty())
        return;
    CommandMode* mode = modes.back();
    // Taken off first, so that the mode below is the current one while ExitMode runs.
    modes.pop_back();
    mode->ExitMode();
}

CommandMode* Interface::GetCommandMode()
{
    auto& modes = Host::current()->Modes();
    return modes.empty() ? nullptr : modes.back();
}

namespace maxsim
{
namespace
{
constexpr const char* kViewportClass = "MaxSimViewport";
constexpr DWORD kViewportBackground = 0x00707070;

// Packs the colour as 0x00RRGGBB, the layout of a 32-bit BI_RGB pixel. Components are clamped,
// then rounded: (1, 0.5, 0) gives 255, 128 and 0, that is 0x00FF8000.
DWORD Pixel(const Color& c)
{
    const auto byte = [](float f) { return DWORD(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// A hidden node, or one without an object, draws nothing itself, but its children are still
// walked.
void DrawAll(INode& node, TimeValue t, ViewExp& view)
{
    if (Object* object = node.EvalWorldState(t).obj; object && !node.IsHidden())
        object->Display(t, &node, &view, 0);
    for (int i = 0; i < node.NumberOfChildren(); ++i)
        DrawAll(*node.GetChildNode(i), t, view);
}
} // namespace

// Plays a press at one point, a move to the other and a second press there. Each step is sent only
// if the mode's callback answered nonzero to the one before. True means that a callback was found,
// not that the drag was finished.
bool Host::Drag(const IPoint2& from, const IPoint2& to)
{
    if (m_modes.empty())
        return false;
    int points = 0;
    MouseCallBack* mouse = m_modes.back()->MouseProc(&points);
    if (!mouse)
        return false;
    const HWND window = m_viewportWindow;
    if (mouse->proc(window, MOUSE_POINT, 0, 0, from) && mouse->proc(window, MOUSE_MOVE, 1, 0, to))
        mouse->proc(window, MOUSE_POINT, 1, 0, to);
    return true;
}

void Host::ShowViewport()
{
    GraphicsWindow* gw = m_viewport.getGW();
    // Display calls append to this list, so without clearing it the last picture would be drawn
    // again under the new one.
    gw->drawn.clear();
    DrawAll(m_root, Time(), m_viewport);
    const int w = m_viewport.width, h = m_viewport.height;
    m_viewportPixels.assign(size_t(w) * size_t(h), kViewportBackground);
    const auto plot = [&](int x, int y, DWORD c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            m_viewportPixels[size_t(y) * size_t(w) + size_t(x)] = c;
    };
    const auto line = [&](const Point3& a, const Point3& b, DWORD c)
    {
        const IPoint2 p = gw->ToScreen(a), q = gw->ToScreen(b);
        // One step for each pixel of the longer side, and at least one so that a single point does
        // not divide by zero. From (0, 0) to (4, 2) there are 4 steps, with y running 0, 0, 1, 1,
        // 2.
        const int steps = std::max({std::abs(q.x - p.x), std::abs(q.y - p.y), 1});
        for (int i = 0; i <= steps; ++i)
            plot(p.x + (q.x - p.x) * i / steps, p.y + (q.y - p.y) * i / steps, c);
    };
    for (const GraphicsWindow::Drawn& d : gw->drawn)
    {
        const DWORD c = Pixel(d.colour);
        const size_t n = d.points.size();
        switch (d.kind)
        {
        case GraphicsWindow::Drawn::kMarker:
        {
            const IPoint2 p = gw->ToScreen(d.points[0]);
            for (int k = -3; k <= 3; ++k)
            {
                plot(p.x + k, p.y + (d.markerType == 3 ? -3 : k), c);
                plot(p.x + k, p.y + (d.markerType == 3 ? 3 : -k), c);
            }
            break;
        }
        case GraphicsWindow::Drawn::kLine:
            for (size_t i = 0; i + 1 < n; ++i)
                line(d.points[i], d.points[i + 1], c);
            // Two points are already joined by the loop above, so closing needs at least three.
            if (d.closed && n > 2)
                line(d.points[n - 1], d.points[0], c);
            break;
        case GraphicsWindow::Drawn::kMesh:
            for (size_t i = 0; i + 2 < n; i += 3)
                for (size_t e = 0; e < 3; ++e)
                    line(d.points[i + e], d.points[i + (e + 1) % 3], c);
            break;
        }
    }
    if (!m_viewportWindow)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ViewportProc;
        wc.lpszClassName = kViewportClass;
        RegisterClassA(&wc);
        RECT frame{0, 0, w, h};
        // Grows the frame by the caption and borders, so that the client area is exactly the
        // picture's size.
        AdjustWindowRect(&frame, WS_OVERLAPPED | WS_CAPTION, FALSE);
        m_viewportWindow = CreateWindowExA(0, kViewportClass, "User", WS_OVERLAPPED | WS_CAPTION, 0,
                                           0, frame.right - frame.left, frame.bottom - frame.top,
                                           nullptr, nullptr, nullptr, nullptr);
    }
    if (m_viewportWindow)
    {
        ShowWindow(m_viewportWindow, SW_SHOW);
        InvalidateRect(m_viewportWindow, nullptr, FALSE);
    }
}

LRESULT CALLBACK Host::ViewportProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Host* host = Host::current();
    if (message != WM_PAINT || !host)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const int w = host->m_viewport.width, h = host->m_viewport.height;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, matching the pixel buffer, whose first row is
    // the top one.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // StretchDIBits reads w * h pixels, so a buffer of another size, such as one not yet filled,
    // is not drawn. BeginPaint and EndPaint still run, since otherwise Windows would keep sending
    // WM_PAINT.
    if (host->m_viewportPixels.size() == size_t(w) * size_t(h))
        StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, host->m_viewportPixels.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
    EndPaint(hwnd, &ps);
    return 0;
}
} // namespace maxsim
