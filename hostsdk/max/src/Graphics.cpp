// The stand-in 3ds Max's view-port drawing.
#include "hostsdk/max/include/MaxGraphics.h"
#include "hostsdk/max/include/MaxPlugin.h"

#include <cmath>

void MakeHitRegion(HitRegion& hr, int type, int crossing, int epsilon, const IPoint2* p)
{
    hr.type = type;
    hr.crossing = crossing;
    hr.epsilon = epsilon;
    hr.x = p ? p->x : 0;
    hr.y = p ? p->y : 0;
}

void GraphicsWindow::setColor(int which, float r, float g, float b)
{
    if (which == LINE_COLOR)
        m_colour = Color(r, g, b);
}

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

IPoint2 GraphicsWindow::ToScreen(const Point3& world) const
{
    if (!view)
        return IPoint2{};
    const Point3 v = world * Inverse(view->viewToWorld);
    return IPoint2{int(std::lround(v.x / view->worldPerPixel + float(view->width) / 2)),
                   int(std::lround(float(view->height) / 2 - v.y / view->worldPerPixel))};
}

void Mesh::render(GraphicsWindow* gw, Material*, RECT*, int)
{
    if (!gw)
        return;
    GraphicsWindow::Drawn mesh{GraphicsWindow::Drawn::kMesh, gw->Current(), {}, 0, false};
    const Matrix3 tm = gw->getTransform();
    for (const Face& f : faces)
        for (DWORD v : f.v)
            mesh.points.push_back(verts[size_t(v)] * tm);
    gw->drawn.push_back(std::move(mesh));
}

namespace
{
double Side(const IPoint2& a, const IPoint2& b, double x, double y)
{
    return double(b.x - a.x) * (y - a.y) - double(b.y - a.y) * (x - a.x);
}
} // namespace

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

Point3 ViewExp::SnapPoint(const IPoint2& m, IPoint2& out, const Matrix3*, DWORD)
{
    Ray ray;
    MapScreenToWorldRay(float(m.x), float(m.y), ray);
    out = m;
    if (std::fabs(ray.dir.z) < 1e-6f)
        return ray.p;
    return ray.p + ray.dir * (-ray.p.z / ray.dir.z);
}
