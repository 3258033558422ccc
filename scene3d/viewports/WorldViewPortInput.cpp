// Input of the view port (its window hands mouse and keys to the context
// manager): the position under the mouse, landing of dropped objects and
// the tablet.
#include "base/GSUSInfo.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/windows_ui.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GPicking.h"
#include "scene3d/viewports/VirtualTablet.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Shoots a ray from the pixel into the scene and puts the object where the ray meets the root's
// geometry, upright along the world's up direction. A null object is ignored.
void WorldViewPort::landing(const GPoint& point, G3D_Object* object)
{
    if (!object)
        return;
    const Vector3D w = pixelToWorld(point);
    const Vector3D d = -fromPixelToEye(point);
    Vector3D target;
    G3D_Object* root = getRootObject();
    if (!root || !GPicking::Intersection(*root, w, d, target))
    {
        // Empty sky: the point of the ray at the object's depth.
        const Vector3D v = getWorldDir();
        // Solves for the point of the ray in the plane that passes through the object's location
        // at right angles to the view direction. With v = (0, 1, 0), w at y = 0, the object at y =
        // 50 and d = (0, 0.5, 0), t is 50 / 0.5 = 100 and the target has y = 50.
        double t = ((object->location() - w) & v) / (d & v);
        // The negated test catches NaN too. A ray parallel to the plane divides by zero, and a
        // negative t lies behind the start; both fall back to w itself.
        if (!(t >= 0) || !std::isfinite(t))
            t = 0;
        target = w + d * t;
    }
    object->locate(target, getWorldUp());
}

// On failure the caller's pixel keeps its old value, so the result has to be tested first.
bool ViewPortSettings::CursorInFirstViewPort(GPoint& pixel)
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    POINT p;
    if (!port || !port->GetSafeHwnd() || !::GetCursorPos(&p) ||
        !::ScreenToClient(port->GetSafeHwnd(), &p))
        return false;
    pixel = GPoint(p.x, p.y);
    return true;
}

int WorldViewPort::getTabletPackets(int, void*)
{
    return 0;
}

namespace
{
/// The tests' pen; the view port is only compared, never reached through.
struct VirtualPen
{
    const WorldViewPort* port = nullptr;
    unsigned short handler = 0;
    double normal = 0, tangential = 0;
};
VirtualPen gVirtualPen;
} // namespace

void VirtualTablet::Set(WorldViewPort* port, unsigned short handler, double normal,
                        double tangential)
{
    // The cleared pen has a null port, which equals no view port's this, so afterwards every port
    // reports no tablet.
    if (!port || handler == 0)
        gVirtualPen = VirtualPen();
    else
        gVirtualPen = VirtualPen{port, handler, normal, tangential};
}

bool WorldViewPort::getCurrentTabletPressures(double& normal, double& tangential)
{
    normal = tangential = 0;
    const bool pen = gVirtualPen.port == this;
    m_tablet = pen ? gVirtualPen.handler : 0;
    if (pen)
    {
        normal = gVirtualPen.normal;
        tangential = gVirtualPen.tangential;
    }
    return m_tablet != 0;
}

bool WorldViewPort::put_mouse_info(const GPoint& screenPoint)
{
    if (G3D_Object::GetDragger())
        return true;
    if (ViewPortSettings::RenderingRunning())
        return false;
    CPoint p(screenPoint.x, screenPoint.y);
    if (GetSafeHwnd())
        ScreenToClient(&p);
    const GPoint pixel(p.x, p.y);
    const int type = get_type();
    // The normal of the coordinate plane the view looks at; other view types use the ground plane
    // z = 0.
    const Vector3D n = (type == WVP_Front || type == WVP_Back)   ? Vector3D(0, 1, 0)
                       : (type == WVP_Left || type == WVP_Right) ? Vector3D(1, 0, 0)
                                                                 : Vector3D(0, 0, 1);
    const Vector3D w = pixelToWorld(pixel);
    const Vector3D d = -fromPixelToEye(pixel);
    const double dn = d & n;
    // The ray meets the plane through the origin: with w = (0, 0, 100), d = (0, 0, -1) and n = (0,
    // 0, 1), the factor is -100 / -1 = 100 and z becomes 0. A ray nearly parallel to the plane
    // would divide by almost zero, so a far point along it is shown instead.
    const Vector3D onPlane =
        std::fabs(dn) < 1e-12 ? w + d.normalized() * 100000.0 : w + d * (-(w & n) / dn);
    MsgBox::PutVectorInfo(onPlane);
    const double s = GSUSInfo::GetViewScale();
    const Z_Buffer* z = get_depth_buffer();
    // The mouse may be outside the picture, so the pixel is checked against the buffer before its
    // depth is read.
    if (z && pixel.x >= 0 && pixel.y >= 0 && pixel.x < z->get_width() && pixel.y < z->get_height())
        MsgBox::PutVectorInfo(
            Vector3D(pixel.x / s, pixel.y / s, z->GetDepth(pixel.x, pixel.y) / s));
    else
        MsgBox::PutVectorInfo(w / s);
    return true;
}
